// Channel status from the device, the icon chosen for it, the debounced
// refresh, page selections read back, and the face device tree.
#include "tree_fixture.h"

#include <QJsonObject>

using namespace treetest;

namespace {
class TreeStatusTest : public TreeFixture {};

// One row gives the state to put on the channel, the role to ask for, and the icon request that
// should result. The meaning of index depends on statusIcon: when that is true it is the number of
// the status icon, otherwise 1 stands for the online icon and 0 for the offline one.
struct IconCase {
    const char *name;
    int previewStatus;
    bool online;
    bool onMap;
    // Stored with setReserve2 and expected back unchanged as the second value of the icon request.
    int dome;
    int role;
    // Expected request: status icon (index) or plain online/offline icon.
    bool statusIcon;
    int index;
};
} // namespace

TEST_F(TreeStatusTest, status_icon_choice)
{
    load();
    // The live and local playback roles ask for the preview status itself. The map role does so
    // only while the channel is not on the map; once it is, status 2 gives 9 when online, and
    // status 0 gives 10 when offline. The decoration role ignores the preview status: 4 is set in
    // both of its rows, and the online flag alone decides.
    const IconCase cases[] = {
        {"live offline", 0, false, false, 0, kvTree::LiveIconRole, true, 0},
        {"live online", 1, true, false, 0, kvTree::LiveIconRole, true, 1},
        {"live playing dome", 2, true, false, 1, kvTree::LiveIconRole, true, 2},
        {"live lost while playing", 3, false, false, 0, kvTree::LiveIconRole, true, 3},
        {"live alarm", 4, true, false, 0, kvTree::LiveIconRole, true, 4},
        {"live sleeping", 6, true, false, 0, kvTree::LiveIconRole, true, 6},
        {"local playback", 5, true, false, 0, kvTree::LocalPbIconRole, true, 5},
        {"emap without mark", 2, true, false, 0, kvTree::EmapIconRole, true, 2},
        {"emap online on map", 2, true, true, 0, kvTree::EmapIconRole, true, 9},
        {"emap offline on map", 0, false, true, 1, kvTree::EmapIconRole, true, 10},
        {"decoration online", 4, true, false, 0, Qt::DecorationRole, false, 1},
        {"decoration offline dome", 4, false, true, 1, Qt::DecorationRole, false, 0},
    };
    kvChannelData *c = ch(101);
    for (const IconCase &k : cases) {
        c->setPreviewStatus(k.previewStatus, false);
        c->setOnline(k.online);
        c->setOnMap(k.onMap);
        c->setReserve2(k.dome);
        // Cleared after the setters and before data(), so that the count of one below covers the
        // request made by data() alone.
        env.statusIconAsks.clear();
        env.plainIconAsks.clear();
        // The returned icon is ignored. What counts is the request the environment has noted.
        model->data(idx(c), k.role);
        if (k.statusIcon) {
            // Has to be an ASSERT, because first() must not be called on an empty list.
            ASSERT_EQ(env.statusIconAsks.size(), 1) << k.name;
            EXPECT_EQ(env.statusIconAsks.first(), qMakePair(k.index, k.dome)) << k.name;
            EXPECT_TRUE(env.plainIconAsks.isEmpty()) << k.name;
        } else {
            ASSERT_EQ(env.plainIconAsks.size(), 1) << k.name;
            EXPECT_EQ(env.plainIconAsks.first(), qMakePair(k.index == 1, k.dome)) << k.name;
        }
    }
    // Groups: their status, with roles 364 and 379 forcing online and offline.
    env.groupIconAsks.clear();
    // Here 0 is the online icon and 1 the offline one. The three requests give 1 from the group's
    // own status, 0 from the online role although the status is 1, and 1 from the offline role
    // although the status is 0 by then.
    grp(10)->setStatus(1);
    model->data(idx(grp(10)), Qt::DecorationRole);
    grp(10)->icon(kvTree::GroupOnlineIconRole); // asked of the node by the delegates
    grp(10)->setStatus(0);
    grp(10)->icon(kvTree::GroupOfflineIconRole);
    EXPECT_EQ(env.groupIconAsks, (QList<int>{1, 0, 1}));
}

TEST_F(TreeStatusTest, channel_state_from_the_channel_table)
{
    load();
    auto *dev = env.deviceById(1);
    struct Case {
        int chState;
        int before;
        int status;
        bool online;
    };
    // Table states 2 and 3 bring an offline channel to status 1, but a channel that is already
    // playing (2) stays at 2. State 6 is taken over as it is, and a later 2 leads from 6 back to
    // 1. State -1 turns playing into 3, while state 0 turns a channel that was merely online into
    // 0.
    const Case cases[] = {
        {2, 0, 1, true}, {3, 0, 1, true}, {2, 2, 2, true}, {6, 1, 6, true},
        {-1, 2, 3, false}, {0, 1, 0, false}, {2, 6, 1, true},
    };
    for (const Case &k : cases) {
        // The old status is part of the rule, so each row sets it again and does not depend on the
        // row before.
        ch(101)->setPreviewStatus(k.before, false);
        // The key holds the device ID above the low eight bits and the channel number in them:
        // device 1, number 0 gives 256.
        env.chStates[(1ull << 8) | 0] = k.chState;
        model->updateChStates(dev, 0, true, 0);
        EXPECT_EQ(ch(101)->getPreviewStatus(), k.status) << k.chState << "/" << k.before;
        EXPECT_EQ(ch(101)->getOnline(), k.online) << k.chState << "/" << k.before;
        EXPECT_EQ(ch(301)->getOnline(), k.online); // every placement of the channel
    }
    // Record-only reports change only the online flag.
    ch(101)->setPreviewStatus(2, false);
    // With 0 as the last argument, state -1 turned status 2 into 3 in the table above. With 1 the
    // status stays at 2 and only the online flag drops.
    env.chStates[(1ull << 8) | 0] = -1;
    model->updateChStates(dev, 0, true, 1);
    EXPECT_EQ(ch(101)->getPreviewStatus(), 2);
    EXPECT_FALSE(ch(101)->getOnline());
}

TEST_F(TreeStatusTest, login_state_and_live_windows)
{
    load();
    auto *dev = env.deviceById(1);
    // Offline but placed in a live window: shown as lost-while-playing, then online again.
    env.previewWindows[101] = 1;
    env.online.remove(1);
    ch(101)->setPreviewStatus(2, false);
    // The second argument is -1 here, where the tests on single states pass 0, and channel 101 is
    // updated all the same.
    model->updateChStates(dev, -1, false, 0);
    EXPECT_EQ(ch(101)->getPreviewStatus(), 3);
    // The device has to count as online before the next update, since updateChStates asks the
    // environment for the login state.
    env.online << 1;
    model->updateChStates(dev, -1, false, 0);
    // The second step after a login, run once the states are up to date. It has the streams
    // restarted: 101 and also 301, the other placement of the same channel, although this test
    // gives a window to 101 only.
    model->openPreviewForChLogin(dev);
    EXPECT_EQ(ch(101)->getPreviewStatus(), 1);
    EXPECT_TRUE(ch(101)->getOnline());
    EXPECT_TRUE(env.restarted.contains(101));
    EXPECT_TRUE(env.restarted.contains(301));
}

// A logout (the device's login result 1) leaves a channel a live window
// still holds off line and shown (3), as a new session follows in its place
// and the window waits for it; a channel no window holds is off line (0),
// whatever its state was. Lost (2) marks only a playing channel as shown.
TEST_F(TreeStatusTest, a_logout_keeps_a_channel_its_windows_hold_off_line_and_shown)
{
    load();
    auto *dev = env.deviceById(1);
    struct Case {
        int loginResult;
        int windows;
        int before;
        int status;
    };
    // Compare {1, 0, 2, 0} with {2, 0, 2, 3}: a playing channel without a window ends at 0 after a
    // logout, but at 3 after login result 2. With result 1 the window count decides, so even
    // status 5 becomes 3 when two windows hold the channel. With result 2 the earlier status
    // decides.
    const Case cases[] = {
        {1, 1, 2, 3}, {1, 1, 1, 3}, {1, 1, 3, 3}, {1, 2, 5, 3}, {1, 0, 2, 0}, {1, 0, 3, 0}, {1, 0, 1, 0},
        {2, 1, 2, 3}, {2, 0, 2, 3}, {2, 0, 1, 0},
    };
    // Done once for all rows: the device stays offline, so each row also expects the online flag
    // to be false.
    env.online.remove(1);
    for (const Case &k : cases) {
        // The checks below carry no message of their own, so this trace tells which row failed.
        SCOPED_TRACE(testing::Message() << "login result " << k.loginResult << ", windows " << k.windows
                                        << ", before " << k.before);
        dev->m_loginResult = k.loginResult;
        env.previewWindows[101] = k.windows;
        ch(101)->setPreviewStatus(k.before, false);
        model->updateChStates(dev, 0, false, 0);
        EXPECT_EQ(ch(101)->getPreviewStatus(), k.status);
        EXPECT_FALSE(ch(101)->getOnline());
    }
}

TEST_F(TreeStatusTest, refresh_is_debounced)
{
    load();
    QSignalSpy refresh(model.get(), &kvTreeModel::sendrefreshmodelsig);
    // The timer is reached through the test access class, so that the test can end the waiting
    // time itself.
    QTimer &timer = kvTreeModelTestAccess::refreshTimer(*model);
    model->refreshTreemodel();
    model->refreshTreemodel();
    model->refreshTreemodel();
    EXPECT_TRUE(model->isRefreshPending());
    EXPECT_EQ(timer.interval(), 2000);
    EXPECT_TRUE(timer.isSingleShot());
    EXPECT_EQ(refresh.count(), 0);
    // Stopping the timer keeps the test from waiting 2000 ms and rules out a second, real timeout.
    // The signal is then invoked by name, since QTimer does not let others emit it. The direct
    // connection runs its slots before the call returns, so the count can be checked at once.
    timer.stop();
    QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection);
    EXPECT_EQ(refresh.count(), 1);
    EXPECT_FALSE(model->isRefreshPending());
}

TEST_F(TreeStatusTest, device_going_offline_leaves_the_ai_selections)
{
    load();
    ASSERT_TRUE(model->setData(idx(grp(10)), 2, kvTree::FaceStatisticsRole));
    ASSERT_TRUE(model->setData(idx(grp(10)), 2, kvTree::RepeatVisitorsRole));
    ASSERT_TRUE(model->setData(idx(ch(101)), 2, kvTree::HeatMapRole));
    // Selecting the group selects its four channels. Without this check the empty list further
    // down would prove nothing.
    ASSERT_EQ(model->faceStatisticsList().size(), 4);
    QSignalSpy heat(model.get(), &kvTreeModel::updataHeatMap);
    // The model learns of the lost device only through the update call that follows; changing the
    // environment alone does nothing.
    env.online.remove(1);
    model->updateGrpIconStatusForDev(env.deviceById(1));
    // Group status 1 means offline, 0 online. The selections do not share one fate: face
    // statistics are emptied and the heat map choice is unchecked, but the repeat visitors stay.
    EXPECT_EQ(grp(10)->getStatus(), 1);
    EXPECT_TRUE(model->faceStatisticsList().isEmpty());
    EXPECT_EQ(model->repeatVisitorsList().size(), 4); // kept
    EXPECT_EQ(ch(101)->checkState(kvTree::HeatMapRole), 0);
    ASSERT_EQ(heat.count(), 1);
    // The heat map signal carries a null channel to say that none is selected any more, so
    // receivers have to accept null.
    EXPECT_EQ(heat.at(0).at(0).value<kvChannelData *>(), nullptr);
    // Online again: abilities copied, selections untouched.
    env.online << 1;
    // Changed only now, so that the flag found on the group must come from the update made on
    // coming online.
    env.abil[1].heatMap = true;
    model->updateGrpIconStatusForDev(env.deviceById(1));
    EXPECT_EQ(grp(10)->getStatus(), 0);
    EXPECT_TRUE(grp(10)->heatMapCapable);
}

TEST_F(TreeStatusTest, lookups_and_name_search)
{
    load();
    EXPECT_TRUE(model->getfilterIndex(QString()).isEmpty());
    const QMap<QModelIndex, int> found = model->getfilterIndex(QStringLiteral("a"));
    // "A1".."A4" of NVR-A and "Lobby A1" of the lobby.
    EXPECT_EQ(found.size(), 3);
    // value() gives 0 for a missing key, so the expected 1 and 3 also prove that both keys are
    // present.
    EXPECT_EQ(found.value(QModelIndex()), 1);
    EXPECT_EQ(found.value(grp(10)->getModelIndex()), 3);
    EXPECT_EQ(model->getAllGroup().size(), 5);
    // Channel 102 is left out of the list and must stay off the map.
    model->updateChannelInMap({101, 4242});
    EXPECT_TRUE(ch(101)->isOnMap());
    EXPECT_FALSE(ch(102)->isOnMap());
}

TEST_F(TreeStatusTest, online_report_is_distributed_in_one_edition_only)
{
    load();
    KvDevParamWrap wrap;
    // The channel table has a single entry, so 0 is its only valid channel number.
    wrap.m_chnInfoList.append(new ChnStatusInfo);
    wrap.m_chnInfoList.first()->state = 2;
    env.wraps.insert(env.deviceById(1), &wrap);
    // The online report of a channel whose table entry is 2 is distributed in one edition only.
    int distributed = 0;
    // Takes the place of the fixture's environment for a while and counts the online reports,
    // which are those of kind 16 with value 1. Other alarms pass uncounted.
    class Counting : public FakeEnv {
    public:
        explicit Counting(int *n) : m_n(n) {}
        bool hasMsgDistributor() override { return true; }
        void distributeAlarm(DeviceIteminfo *, int kind, int, int value, const QDateTime &) override
        {
            if (kind == 16 && value == 1)
                ++*m_n;
        }

    private:
        // Points to the test's local counter, which is declared before the environment and so
        // outlives it.
        int *m_n;
    };
    Counting counting(&distributed);
    // The devices move to the new environment and are swapped back at the end, so one environment
    // holds them at a time. The wraps are copied as plain pointers.
    counting.devs.swap(env.devs);
    counting.wraps = env.wraps;
    counting.ed.mirad = true;
    kvTreeEnv::install(&counting);
    ch(101)->synChnAndRecordStatus(0, 5);
    EXPECT_EQ(distributed, 1);
    // Number 1 is one past the last entry of the table, so there is no state to read and nothing
    // is distributed.
    ch(102)->synChnAndRecordStatus(0, 5); // NO 1 equals the table size
    EXPECT_EQ(distributed, 1);
    counting.ed.mirad = false;
    ch(101)->synChnAndRecordStatus(0, 18);
    EXPECT_EQ(distributed, 1);
    // The fixture's environment must be installed again before the local one goes out of scope, or
    // the installed pointer would dangle.
    kvTreeEnv::install(&env);
    env.devs.swap(counting.devs);
    env.wraps.clear();
    // The list holds plain pointers to an entry allocated here. It is cleared right after the
    // deletion so that no deleted pointer stays in the wrap.
    qDeleteAll(wrap.m_chnInfoList);
    wrap.m_chnInfoList.clear();
}

TEST_F(TreeStatusTest, selections_read_back_and_reset)
{
    load();
    EXPECT_EQ(model->getSelPicDev(), nullptr);
    EXPECT_TRUE(model->getSmartChannel().isEmpty());
    ASSERT_TRUE(model->setData(idx(ch(202)), 2, kvTree::PlaybackRole));
    ASSERT_TRUE(model->setData(idx(ch(101)), 2, kvTree::PlaybackRole));
    // The list keeps the order of selection: 202 was checked first and comes before 101.
    EXPECT_EQ(model->getPlaybackCheckLs(false), (QList<kvChannelData *>{ch(202), ch(101)}));
    // The channel is named by device and number here, not by its ID: device 2, number 1 is channel
    // 202. Leaving the list also unchecks the node.
    model->removePbCkChannel(2, 1);
    EXPECT_EQ(model->getPlaybackCheckLs(false), QList<kvChannelData *>{ch(101)});
    EXPECT_EQ(ch(202)->checkState(kvTree::PlaybackRole), 0);
    model->resetPlaybackCheckLs();
    EXPECT_TRUE(model->getPlaybackCheckLs(false).isEmpty());
    EXPECT_EQ(ch(101)->checkState(kvTree::PlaybackRole), 0);
    QList<kvChannelData *> lobby;
    // The channels are returned through the list passed in.
    model->getChnsByGroupID(lobby, 20);
    EXPECT_EQ(lobby, (QList<kvChannelData *>{ch(301), ch(302)}));
}

TEST_F(TreeStatusTest, face_device_tree)
{
    load();
    // Both devices share this local wrap, so the login state is the only thing that keeps device 2
    // out. The environment holds its address, which is why the wraps are cleared before the test
    // ends.
    KvDevParamWrap faceWrap;
    faceWrap.m_bApiDev = true;
    faceWrap.m_LoginRsp.insert(QStringLiteral("support_face_config"), true);
    env.wraps.insert(env.deviceById(1), &faceWrap);
    env.wraps.insert(env.deviceById(2), &faceWrap);
    env.online.remove(2); // offline: no group
    // Of the three libraries only the one under key 2 gets an entry. With the captured faces entry
    // in front, the group has two children.
    QMap<int, QJsonObject> libs;
    libs.insert(1, QJsonObject{{"Id", 11}, {"Name", "Stranger"}});
    libs.insert(2, QJsonObject{{"Id", 12}, {"Name", "Staff"}});
    libs.insert(4, QJsonObject{{"Id", 14}, {"Name", "Hidden"}});
    env.libs.insert(1, libs);
    // Attached before the tree is built, so that it sees the rows being inserted and removed. In
    // this mode it reports problems as warnings and does not fail the test.
    tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                        QAbstractItemModelTester::FailureReportingMode::Warning);
    model->initFaceDevModel();
    ASSERT_EQ(model->faceDeviceGroups().size(), 1);
    kvGroupData *g = model->faceDeviceGroups().value(1);
    EXPECT_EQ(g->getTreeItemType(), kvTree::FaceDevGroup);
    ASSERT_EQ(g->childCount(), 2);
    auto *captured = qobject_cast<kvChannelData *>(g->childAt(0));
    EXPECT_TRUE(captured->isCapturedFacesEntry());
    EXPECT_EQ(captured->itemName(), QStringLiteral("T913"));
    EXPECT_EQ(g->childAt(1)->itemName(), QStringLiteral("Staff"));
    // The number comes from the library's Id (12), not from its key in the map (2).
    EXPECT_EQ(qobject_cast<kvChannelData *>(g->childAt(1))->getNO(), 12u);
    model->initFaceDevModel(); // no second group
    // The two usual roots plus one face device group. A second call that added the group again
    // would give 4.
    EXPECT_EQ(model->rowCount(), 3);
    model->delFaceDevModel();
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_TRUE(model->faceDeviceGroups().isEmpty());
    env.wraps.clear();
}

// A node lists each alarm type once, so the one end of a type clears it even
// after repeated begins (video loss begins repeat while the signal stays lost).
TEST(ChannelAlarmList, one_entry_per_type_and_an_end_clears_it)
{
    // A channel on its own, without model or environment: the alarm list needs neither.
    kvChannelData ch;
    ch.updateAlarmList(2, true);
    ch.updateAlarmList(2, true);
    ch.updateAlarmList(0, true);
    // The types stand in the order of their first begin, so 2 comes before 0, and type 0 is an
    // alarm like the others.
    EXPECT_EQ(ch.alarmList(), QList<int>({2, 0}));
    ch.updateAlarmList(2, false);
    EXPECT_EQ(ch.alarmList(), QList<int>({0}));
    ch.updateAlarmList(2, false); // an end without begin changes nothing
    EXPECT_EQ(ch.alarmList(), QList<int>({0}));
}
