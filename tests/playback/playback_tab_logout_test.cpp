// The playback tab when a device logs out: that device's channels checked in
// the basic list are unchecked (without the check box's notice) and the
// basic calendar is searched again; other devices' channels stay checked.
#include "tree_fixture.h"

#include "CXmlLanguage.h"
#include "KvTestSupport.h"
#include "Model_ServiceLocator.h"
#include "Widget_Playback.h"
#include "kvItemData.h"

#include <QSignalSpy>

namespace {

using namespace treetest;

class PlaybackTabLogout : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvTreeEnv::install(&env);
        a = env.addDevice(1, 10, QStringLiteral("NVR-A"));
        env.addDevice(2, 11, QStringLiteral("NVR-B"));
        env.online << 1 << 2;
        env.storedGroups = {groupRow(1, QStringLiteral("Devices"), 0), groupRow(2, QStringLiteral("Custom"), 0, 10),
                            groupRow(10, QStringLiteral("NVR-A"), 1), groupRow(11, QStringLiteral("NVR-B"), 1)};
        for (quint64 i = 0; i < 3; ++i)
            env.storedChannels.append(channelRow(101 + i, QStringLiteral("A%1").arg(i + 1), 10, 1, i));
        env.storedChannels.append(channelRow(201, QStringLiteral("B1"), 11, 2, 0));
        Model_ServiceLocator::setTreeModelMaker([](QObject *parent) {
            auto *m = new kvTreeModel(parent);
            return Model_ServiceLocator::TreeModelParts{m, m, m};
        });
        services = std::make_unique<Model_ServiceLocator>();
        services->createServices();
        kvTreeEnv::install(&env);
        model = Model_ServiceLocator::getGroupModel();
        ASSERT_NE(model, nullptr);
        model->InitData(nullptr);
        model->copyGroupData(true);
        model->copyChannelData();
        model->initModel();
    }
    void TearDown() override
    {
        services.reset();
        Model_ServiceLocator::setTreeModelMaker(nullptr);
        kvTreeEnv::install(nullptr);
    }
    kvChannelData *ch(quint64 id) { return model->getmChannel().value(id, nullptr); }
    bool check(quint64 id)
    {
        kvChannelData *c = ch(id);
        return c && model->setData(model->getModelIndex(c), 2, kvTree::PlaybackRole);
    }

    FakeEnv env;
    DeviceIteminfo *a = nullptr;
    std::unique_ptr<Model_ServiceLocator> services;
    kvTreeModel *model = nullptr;
};

TEST_F(PlaybackTabLogout, a_logged_out_device_leaves_the_basic_list_and_others_stay)
{
    ASSERT_TRUE(check(101));
    ASSERT_TRUE(check(103));
    ASSERT_TRUE(check(201));
    Widget_Playback tab;
    QSignalSpy echo(model, &kvTreeModel::SendCkBoxChangeToPB);
    tab.searchRecFilesByMonth(a);
    EXPECT_EQ(ch(101)->checkState(kvTree::PlaybackRole), 0);
    EXPECT_EQ(ch(103)->checkState(kvTree::PlaybackRole), 0);
    EXPECT_EQ(ch(201)->checkState(kvTree::PlaybackRole), 2);
    EXPECT_EQ(echo.count(), 0); // unchecked by the program, not by a click
    EXPECT_EQ(model->getPlaybackCheckLs(false), QList<kvChannelData *>{ch(201)});
    // Again: nothing of that device is checked any more, nothing changes.
    tab.searchRecFilesByMonth(a);
    EXPECT_EQ(ch(201)->checkState(kvTree::PlaybackRole), 2);
    tab.searchRecFilesByMonth(nullptr);
}

} // namespace
