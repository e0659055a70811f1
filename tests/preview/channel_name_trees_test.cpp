// A channel renamed through Video settings -> Apply against the demo's
// simulated recorder, over the real session layer, wrapper and network SDK,
// read back in every tree the client shows it in: the live view's, the
// e-map page's, a playback page's and the Add User dialog's, all over the one
// device tree model and all built before the rename. Apply names the channel
// on the recorder only, so every tree keeps the client's name; once the
// recorder's names come into the client (its name synchronization, as the
// live tree's button or a login with "synchronize" starts it), every tree
// shows the new name at once, the trees already open as the ones built later,
// as they do after a rename in the client. And the image tab's "Default":
// the recorder restores its colour defaults and the tab shows them.
#include "CXmlLanguage.h"
#include "DevicePagesParams.h"
#include "DeviceIteminfo.h"
#include "KvCustomEvent.h"
#include "KvDevParamWrap.h"
#include "KvDeviceOpsServices.h"
#include "KvPreviewEnv.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "KvVideoSink.h"
#include "Model_ServiceLocator.h"
#include "PreviewSimDevice.h"
#include "PreviewTestEnv.h"
#include "PreviewVideoSetting.h"
#include "WrapperTestDevice.h"
#include "Widget_Account_Add.h"
#include "KvTreeView.h"
#include "kvChannelData.h"
#include "kvChannelTreePane.h"
#include "kvCustomTreeWidget.h"
#include "kvDevThread.h"
#include "kvGroupData.h"
#include "kvLineEdit.h"
#include "kvBaseLineEdit.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The live view's and the e-map page's tree views, as their pages install them.
void kvpvInstallPreviewTree();
namespace kvemap {
void installDeviceTreeView();
}

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kWaitMs = 15000;
constexpr int kChannels = 4;
constexpr std::uint32_t kNameAndDisplay = 573;
constexpr std::uint32_t kImage = 508;
// The brightness byte of the image record.
constexpr std::size_t kBrightnessAt = 9;
constexpr int kTextSaved = 18;
constexpr quint64 kDeviceId = 1;
constexpr quint64 kDeviceGroup = 10;
const QString kClientName = QStringLiteral("Front door");
const QString kNewName = QStringLiteral("Gate");

// The channels of a device as start-up's tree hooks hand them to the device.
class TreeChannels : public KvDeviceChannelTree {
public:
    kvTreeModel *tree = nullptr;
    QMap<int, bool> updateChannels(quint64, int) override { return {}; }
    QList<kvChannelData *> getChsForDev(quint64 id) override
    {
        QList<kvChannelData *> out;
        tree->getChsForDev(id, out, -1, 0);
        return out;
    }
    QList<kvChannelData *> getChannelbyDevID(quint64 id) override { return tree->getChannelbyDevID(id); }
};

// The channel name of a record of the name and display message: 40 bytes
// from 16, up to the first zero.
QString nameOf(const std::vector<std::uint8_t> &record)
{
    constexpr std::size_t at = 16;
    constexpr std::size_t size = 40;
    if (record.size() < at + size)
        return QString();
    const char *p = reinterpret_cast<const char *>(record.data() + at);
    return QString::fromUtf8(p, int(qstrnlen(p, size)));
}

// Presses a button as the dialog is handed the recorder's answer to an image
// change, before the dialog reads it: the press falls while the answer is
// still on its way to the dialog.
class PressOnImageAnswer : public QObject {
public:
    explicit PressOnImageAnswer(QAbstractButton *button) : m_button(button) {}
    bool pressed = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!pressed && int(event->type()) == kvevent::ParamSetResult &&
            static_cast<QDevDataEvent *>(event)->value1 == int(kImage)) {
            pressed = true;
            m_button->click();
        }
        return false;
    }

private:
    QAbstractButton *m_button;
};

// One tree as a page shows it: its view and whether the view was told of a
// change of the channel's row since the last look.
struct Tree {
    const char *page;
    QTreeView *view;
    std::unique_ptr<QSignalSpy> changes;
};

class DemoRecorderVideoSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        kv::setVideoRendererFactory(&renderers);
        kvTreeEnv::install(&env);
        Model_ServiceLocator::kv_nLoginType = 0;
        device.login_json(); // starts the simulator
        std::string error;
        recorder = pagesim::installDemoRecorder(device.sim(), device.facts(), &error);
        ASSERT_TRUE(recorder) << error;
        ASSERT_TRUE(sim.login(device, kChannels, kWaitMs)) << device.status().joined();
        sim.dev->m_factoryType = 0; // a recorder of the line: the name tab is offered
        env.devs[kDeviceId] = sim.dev.get();
        env.groupDevs[kDeviceGroup] = sim.dev.get();

        Model_ServiceLocator::setTreeModelMaker([](QObject *parent) {
            auto *m = new kvTreeModel(parent);
            return Model_ServiceLocator::TreeModelParts{m, m, m};
        });
        services = std::make_unique<Model_ServiceLocator>();
        services->createServices();
        model = Model_ServiceLocator::getGroupModel();
        ASSERT_NE(model, nullptr);
        channels.tree = model;
        kvdeviceops::setChannelTree(&channels);
        group(1, 0, QStringLiteral("Devices"), kvTree::DeviceRoot);
        group(kDeviceGroup, 1, QStringLiteral("Simulated recorder"), kvTree::Group);
        for (int i = 0; i < kChannels; ++i) {
            auto *ch = new kvChannelData();
            ch->setID(quint64(101 + i));
            ch->setGroupID(kDeviceGroup);
            ch->setDeviceID(kDeviceId);
            ch->setNO(quint64(i));
            ch->setTreeItemType(kvTree::Channel);
            ch->setTreeItemName(i == 0 ? kClientName : QStringLiteral("camera %1").arg(i + 1));
            ch->setPreviewStatus(1, false);
            ASSERT_TRUE(model->addChannel(ch, false));
            nodes.push_back(ch);
        }
        kvTreeModelProxy::installForTreeWidgets();
        kvpvInstallPreviewTree();
        kvemap::installDeviceTreeView();
    }

    void TearDown() override
    {
        trees.clear();
        addUser.reset();
        playback.reset();
        emap.reset();
        live.reset();
        kvdeviceops::setChannelTree(nullptr);
        services.reset();
        Model_ServiceLocator::setTreeModelMaker(nullptr);
        settle();
        sim.channels.clear();
        sim.dev.reset();
        settle();
        KvPreviewEnv::setChannelLookup(nullptr);
        kvTreeEnv::install(nullptr);
        kv::setVideoRendererFactory(nullptr);
    }

    void group(quint64 id, quint64 parent, const QString &name, int itemType)
    {
        auto *g = new kvGroupData();
        g->setID(id);
        g->setParentID(parent);
        g->setTreeItemName(name);
        g->setGroupType(1);
        g->setTreeItemType(itemType);
        model->addGroup(g, false);
        if (itemType == kvTree::DeviceRoot)
            model->InitRootChild(g);
    }
    static void settle()
    {
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    static bool waitFor(const std::function<bool()> &condition) { return kvtest::waitUntil(condition, kWaitMs); }

    // The first channel's dialog on its image tab, once the recorder's values loaded.
    void openImageTab(std::unique_ptr<PreviewVideoSetting> &dialog)
    {
        KvDevParamWrap *wrap = sim.dev->m_paramWrap;
        wrap->m_bApiDev = true; // the recorder reports its channels' abilities
        while (wrap->m_chnInfoList.isEmpty())
            wrap->m_chnInfoList.append(new ChnStatusInfo);
        wrap->m_chnInfoList.at(0)->color = true;
        dialog = std::make_unique<PreviewVideoSetting>(nullptr);
        dialog->setChannel(sim.dev->m_conn, nodes[0]);
        dialog->show();
        const Ui_PreviewVideoSetting &u = *dialog->ui();
        ASSERT_NE(u.tabWidget->indexOf(u.tab_2), -1) << "no image tab";
        u.tabWidget->setCurrentWidget(u.tab_2);
        ASSERT_TRUE(waitFor([&] { return u.groupBox_rgb->isEnabled(); })) << "the image values never loaded";
    }
    // The first channel's ruvoziness as the recorder holds it.
    int brightness() const
    {
        const std::vector<std::uint8_t> r = pagesim::record(*recorder, kImage, 0);
        return r.size() > kBrightnessAt ? int(r[kBrightnessAt]) : -1;
    }

    // The four trees, as their pages build them.
    void buildTrees()
    {
        live = std::make_unique<kvCustomTreeWidget>(kvTreeModelProxy::rexLiveViewDevices,
                                                    kvCustomTreeWidget::PreviewTreeKind);
        emap = std::make_unique<kvCustomTreeWidget>(kvTreeModelProxy::rexCommonChannels,
                                                    kvCustomTreeWidget::EmapDeviceTreeKind);
        playback = std::make_unique<QWidget>();
        kvTreeModelProxy *playbackProxy = nullptr;
        QTreeView *playbackTree = kvpb::makeChannelTree(playback.get(), playback.get(), kvTree::PlaybackRole, &playbackProxy);
        addUser = std::make_unique<Widget_Account_Add>(true, nullptr, -1);
        QTreeView *userTree = addUser->tree();
        ASSERT_NE(userTree, nullptr);
        for (QWidget *w : {static_cast<QWidget *>(live.get()), static_cast<QWidget *>(emap.get()), playback.get(),
                           static_cast<QWidget *>(addUser.get())}) {
            w->resize(400, 500);
            w->show();
        }
        const std::pair<const char *, QTreeView *> views[] = {{"live view", live->getPreviewTree()},
                                                              {"e-map", emap->getEmapDevTreeView()},
                                                              {"playback", playbackTree},
                                                              {"Add User", userTree}};
        for (const auto &v : views) {
            ASSERT_NE(v.second, nullptr) << v.first;
            v.second->expandAll();
            trees.push_back(Tree{v.first, v.second,
                                 std::make_unique<QSignalSpy>(v.second->model(), &QAbstractItemModel::dataChanged)});
        }
    }
    // The row of the channel in a tree's view.
    QModelIndex rowOf(const Tree &t, kvChannelData *node) const
    {
        QModelIndex source = model->getModelIndex(node);
        QList<const QAbstractProxyModel *> chain;
        for (auto *m = qobject_cast<const QAbstractProxyModel *>(t.view->model()); m;
             m = qobject_cast<const QAbstractProxyModel *>(m->sourceModel()))
            chain.prepend(m);
        for (const QAbstractProxyModel *p : chain)
            source = p->mapFromSource(source);
        return source;
    }
    // Whether the view was told of a change of that row since the last look.
    static bool told(Tree &t, const QModelIndex &row)
    {
        bool hit = false;
        for (const QList<QVariant> &args : *t.changes) {
            const QModelIndex top = args.at(0).toModelIndex();
            const QModelIndex bottom = args.at(1).toModelIndex();
            if (top.parent() == row.parent() && top.row() <= row.row() && row.row() <= bottom.row())
                hit = true;
        }
        t.changes->clear();
        return hit;
    }

    kv::NullVideoRendererFactory renderers;
    pvtest::Env env;
    kvwraptest::WrapperTestDevice device{pvsim::recorderFacts(kChannels)};
    std::shared_ptr<devsim::DemoRecorder> recorder;
    pvsim::SimDevice sim;
    std::unique_ptr<Model_ServiceLocator> services;
    kvTreeModel *model = nullptr;
    TreeChannels channels;
    std::vector<kvChannelData *> nodes;
    std::unique_ptr<kvCustomTreeWidget> live;
    std::unique_ptr<kvCustomTreeWidget> emap;
    std::unique_ptr<QWidget> playback;
    std::unique_ptr<Widget_Account_Add> addUser;
    std::vector<Tree> trees;
};

TEST_F(DemoRecorderVideoSettings, apply_names_the_recorder_s_channel_and_every_tree_follows_the_names_it_brings)
{
    ASSERT_NO_FATAL_FAILURE(buildTrees());
    for (Tree &t : trees) {
        SCOPED_TRACE(t.page);
        const QModelIndex row = rowOf(t, nodes[0]);
        ASSERT_TRUE(row.isValid());
        EXPECT_EQ(row.data(Qt::DisplayRole).toString(), kClientName);
        t.changes->clear();
    }

    // Video settings of the first channel: its name on the recorder, applied.
    auto dialog = std::make_unique<PreviewVideoSetting>(nullptr);
    dialog->setChannel(sim.dev->m_conn, nodes[0]);
    dialog->show();
    const Ui_PreviewVideoSetting &u = *dialog->ui();
    ASSERT_TRUE(waitFor([&] { return !u.lineEdit_name->text().isEmpty(); })) << "the name never loaded";
    EXPECT_EQ(u.lineEdit_name->text(), QStringLiteral("Camera 1"));
    EXPECT_EQ(u.lineEdit_LocalName->text(), kClientName);
    u.lineEdit_name->setText(kNewName);
    u.m_pBtnApply->click();
    ASSERT_TRUE(waitFor([&] { return nameOf(pagesim::record(*recorder, kNameAndDisplay, 0)) == kNewName; }))
        << "the recorder holds " << nameOf(pagesim::record(*recorder, kNameAndDisplay, 0)).toStdString();
    ASSERT_TRUE(waitFor([&] { return u.m_pBtnApply->isEnabled(); }));
    settle();
    // Apply names the channel on the recorder, not in the client: every tree
    // keeps the client's name.
    EXPECT_EQ(nodes[0]->itemName(), kClientName);
    for (Tree &t : trees) {
        SCOPED_TRACE(t.page);
        EXPECT_EQ(rowOf(t, nodes[0]).data(Qt::DisplayRole).toString(), kClientName);
    }
    // Modify renames the channel in the client: every tree shows it at once.
    const QString local = QStringLiteral("Lobby");
    u.lineEdit_LocalName->setText(local);
    u.m_pModifyLoaclName->click();
    EXPECT_EQ(nodes[0]->itemName(), local);
    for (Tree &t : trees) {
        SCOPED_TRACE(t.page);
        const QModelIndex row = rowOf(t, nodes[0]);
        EXPECT_EQ(row.data(Qt::DisplayRole).toString(), local);
        EXPECT_TRUE(told(t, row));
    }
    dialog.reset();

    // The recorder's names come into the client: every tree shows the new
    // name, and the trees already open are told so that they repaint it.
    sim.dev->queryChName(true);
    ASSERT_TRUE(waitFor([&] { return nodes[0]->itemName() == kNewName; })) << nodes[0]->itemName().toStdString();
    settle();
    for (Tree &t : trees) {
        SCOPED_TRACE(t.page);
        const QModelIndex row = rowOf(t, nodes[0]);
        EXPECT_EQ(row.data(Qt::DisplayRole).toString(), kNewName);
        EXPECT_TRUE(told(t, row)) << "the open tree still paints the old name";
    }
    // The other channels took the recorder's names as well.
    EXPECT_EQ(nodes[1]->itemName(), QStringLiteral("Camera 2"));
}

// "Default" sends the restore key with the values on screen: the recorder
// gives the channel its default colours back, and the tab shows them.
TEST_F(DemoRecorderVideoSettings, default_gives_the_recorder_s_colours_back_and_the_tab_shows_them)
{
    std::unique_ptr<PreviewVideoSetting> dialog;
    ASSERT_NO_FATAL_FAILURE(openImageTab(dialog));
    const Ui_PreviewVideoSetting &u = *dialog->ui();
    EXPECT_EQ(u.mRuvozinessSpinBox->value(), 50);

    u.mRuvozinessSlider->setValue(80);
    ASSERT_TRUE(waitFor([&] { return brightness() == 80; })) << brightness();
    // The client has the recorder's answer to that change ("Saved").
    ASSERT_TRUE(waitFor([&] { return u.mInfoLabel->text() == LoadStringFromID(kTextSaved); }));
    u.m_pBtnDefault->click();
    EXPECT_TRUE(waitFor([&] { return brightness() == 50; })) << "the recorder kept " << brightness();
    EXPECT_TRUE(waitFor([&] { return u.m_pBtnDefault->isEnabled(); })) << "the restore never ended";
    EXPECT_EQ(u.mRuvozinessSpinBox->value(), 50) << "the tab does not show the restored value";
    EXPECT_EQ(brightness(), 50) << "the recorder holds at the end";
    // The other channels keep theirs.
    EXPECT_EQ(pagesim::record(*recorder, kImage, 1).at(kBrightnessAt), 50);
    dialog.reset();
    settle();
}

// Default pressed while the recorder's answer to a slider change is still on
// its way: the restore goes out only with the next send, so that answer must
// not load the values it is about to replace. The tab ends showing the
// recorder's defaults, and "Saved".
TEST_F(DemoRecorderVideoSettings, default_pressed_before_the_change_is_answered_ends_showing_the_recorder_s_colours)
{
    std::unique_ptr<PreviewVideoSetting> dialog;
    ASSERT_NO_FATAL_FAILURE(openImageTab(dialog));
    const Ui_PreviewVideoSetting &u = *dialog->ui();
    ASSERT_EQ(u.mRuvozinessSpinBox->value(), 50);
    PressOnImageAnswer press(u.m_pBtnDefault);
    dialog->installEventFilter(&press);

    u.mRuvozinessSlider->setValue(80);
    ASSERT_TRUE(waitFor([&] { return press.pressed; })) << "the change was never answered";
    EXPECT_EQ(brightness(), 80) << "the change had not reached the recorder";
    EXPECT_TRUE(waitFor([&] { return brightness() == 50 && u.m_pBtnDefault->isEnabled(); }))
        << "the recorder holds " << brightness() << ", Default enabled " << u.m_pBtnDefault->isEnabled();
    EXPECT_EQ(u.mRuvozinessSpinBox->value(), 50) << "the tab shows a value the recorder does not hold";
    EXPECT_EQ(u.mRuvozinessSlider->value(), 50);
    EXPECT_EQ(u.mInfoLabel->text().toStdString(), LoadStringFromID(kTextSaved).toStdString());
    EXPECT_EQ(brightness(), 50) << "the recorder holds at the end";
    dialog->removeEventFilter(&press);
    dialog.reset();
    settle();
}

} // namespace
