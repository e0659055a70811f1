// Record tags of a playback window reach the device role of http_peers.py
// on loopback as "/API/Playback/Tag/Set" requests: a quick tag named "Tag"
// without a dialog, a named one after the dialog, none after a cancel.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FakeSdk.h"
#include "KvDevParamWrap.h"
#include "KvDialogRunner.h"
#include "KvTagWidget.h"
#include "KvTestSupport.h"
#include "Model_ServiceLocator.h"
#include "PreviewHttpPeer.h"
#include "Widget_Playback_TimeCtrl.h"
#include "Widget_Playback_Video.h"
#include "devBase.h"
#include "kvChannelData.h"

#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

constexpr const char *kTagPath = "/API/Playback/Tag/Set";

class TagPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvTreeEnv::install(&env);
        FakeSdk::instance().reset();
        kvhttp::setSharedManager(&manager);
        ASSERT_TRUE(dir.isValid());
        logPath = dir.filePath(QStringLiteral("peer.log"));
        peer = std::make_unique<pvtest::HttpDevicePeer>(logPath);
        ASSERT_NE(peer->port(), 0);
        dev = std::make_unique<DeviceIteminfo>(nullptr);
        dev->m_id = 1;
        dev->m_devType = 1;
        dev->m_channelNum = 4;
        dev->m_connectStatus = 1;
        dev->m_logined = true;
        dev->m_conn = devBase::createDev(0);
        dev->m_paramWrap = new KvDevParamWrap(dev.get());
        pvtest::HttpDevicePeer::attach(dev.get(), peer->port());
        env.devs[1] = dev.get();
        channel = std::make_unique<kvChannelData>();
        channel->setID(101);
        channel->setDeviceID(1);
        channel->setNO(2);
        channel->setTreeItemName(QStringLiteral("gate camera"));
        dev->m_channels << channel.get();
        host = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(host.get());
        timeCtrl = new Widget_Playback_TimeCtrl(host.get(), 1);
        window = new Widget_Playback_Video(host.get(), &selection);
        column->addWidget(window, 1);
        column->addWidget(timeCtrl);
        window->setTimeControl(timeCtrl);
        window->setChannel(channel.get());
        window->setStartRecoedInfo(QStringLiteral("2024-03-05 00:00:00"), QStringLiteral("2024-03-05 23:59:59"),
                                   QStringLiteral("main stream"), 0xFFFFFFFFu, QJsonArray());
        timeCtrl->SetPointerPos(0, 8, 7, 9, false);
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        host.reset();
        channel.reset();
        dev.reset();
        peer.reset();
        kvhttp::setSharedManager(nullptr);
        kvTreeEnv::install(nullptr);
    }
    QList<QJsonObject> tags() const { return pvtest::HttpDevicePeer::logged(logPath, QLatin1String(kTagPath)); }

    pvtest::Env env;
    QNetworkAccessManager manager;
    QTemporaryDir dir;
    QString logPath;
    std::unique_ptr<pvtest::HttpDevicePeer> peer;
    KvIndexObject selection;
    std::unique_ptr<DeviceIteminfo> dev;
    std::unique_ptr<kvChannelData> channel;
    std::unique_ptr<QWidget> host;
    Widget_Playback_TimeCtrl *timeCtrl = nullptr;
    Widget_Playback_Video *window = nullptr;
};

TEST_F(TagPeer, quick_and_named_tags_are_posted_and_a_cancel_posts_nothing)
{
    struct Case {
        const char *name;
        bool quick;
        int dialogResult; // what the operator answers the tag dialog
        const char *typed;
        const char *posted; // null: nothing is posted
    };
    const Case cases[] = {
        {"cancelled dialog", false, ResultCancelled, "ignored", nullptr},
        {"quick tag", true, ResultCancelled, nullptr, "Tag"},
        {"named tag", false, ResultConfirmed, "back door", "back door"},
    };
    int expected = 0;
    for (const Case &c : cases) {
        int dialogs = 0;
        kvwidgets::setDialogRunner([&](Dialog_Base *d) {
            ++dialogs;
            auto *tag = qobject_cast<KvTagWidget *>(d->contentWidget());
            if (tag && c.typed)
                tag->nameEdit()->setText(QLatin1String(c.typed));
            return c.dialogResult;
        });
        window->AddTagPlayRecord(c.quick);
        EXPECT_EQ(dialogs, c.quick ? 0 : 1) << c.name;
        if (!c.posted)
            continue;
        ++expected;
        ASSERT_TRUE(kvtest::waitUntil([&] { return tags().size() == expected; }, pvtest::kPeerWaitMs)) << c.name;
        const QJsonObject body = pvtest::HttpDevicePeer::body(tags().last());
        const QJsonObject data = body.value(QStringLiteral("data")).toObject();
        EXPECT_EQ(body.value(QStringLiteral("version")).toString(), QStringLiteral("1.0")) << c.name;
        EXPECT_EQ(data.value(QStringLiteral("channel")).toArray(), QJsonArray{dev->getBoardChName(2)}) << c.name;
        EXPECT_EQ(data.value(QStringLiteral("Tag_name")).toString(), QLatin1String(c.posted)) << c.name;
        EXPECT_EQ(data.value(QStringLiteral("Tag_date")).toString(), QStringLiteral("03/05/2024")) << c.name;
        EXPECT_EQ(data.value(QStringLiteral("Tag_time")).toString(), QStringLiteral("08:07:09")) << c.name;
    }
    // The cancelled dialog left no request behind the others.
    EXPECT_EQ(tags().size(), 2);
}

} // namespace
