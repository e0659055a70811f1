// Per-feature check states: limits, tri-state propagation, single-device and
// device-limited modes, and renaming a channel.
#include "tree_fixture.h"

using namespace treetest;

namespace {
class TreeCheckTest : public TreeFixture {
protected:
    bool set(kvItemData *n, int value, int role) { return model->setData(idx(n), value, role); }
    int state(kvItemData *n, int role) { return n->checkState(role); }
    // A recorder with many channels in its own group, for the limits.
    void addBigRecorder(int channels)
    {
        env.addDevice(9, 19, QStringLiteral("Big"), 5, channels);
        env.online << 9;
        env.storedGroups.append(groupRow(19, QStringLiteral("Big"), 1));
        for (int i = 0; i < channels; ++i)
            env.storedChannels.append(channelRow(900 + i, QStringLiteral("Big%1").arg(i), 19, 9, quint64(i)));
    }
};
} // namespace

TEST_F(TreeCheckTest, remote_playback_holds_at_most_the_playback_windows)
{
    addBigRecorder(17);
    load();
    QSignalSpy echo(model.get(), &kvTreeModel::SendCkBoxChangeToPB);
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(set(ch(900 + i), 2, kvTree::PlaybackRole)) << i;
    EXPECT_FALSE(set(ch(916), 2, kvTree::PlaybackRole));
    EXPECT_EQ(state(ch(916), kvTree::PlaybackRole), 0);
    EXPECT_EQ(env.messages, QStringList{"T282"});
    ASSERT_TRUE(set(ch(903), 0, kvTree::PlaybackRole));
    EXPECT_TRUE(set(ch(916), 2, kvTree::PlaybackRole));
    EXPECT_EQ(echo.count(), 18);
    EXPECT_EQ(model->getPlaybackCheckLs(false).last(), ch(916)); // order of ticking
    // The programmatic role changes the same state without the echo.
    EXPECT_TRUE(set(ch(916), 0, kvTree::PlaybackByProgramRole));
    EXPECT_EQ(echo.count(), 18);
    EXPECT_EQ(state(ch(916), kvTree::PlaybackRole), 0);
}

TEST_F(TreeCheckTest, mirad_edition_limit_of_four)
{
    env.windows = 4;
    load();
    for (quint64 id : {101, 102, 103, 104})
        ASSERT_TRUE(set(ch(id), 2, kvTree::LocalPlaybackRole));
    EXPECT_FALSE(set(ch(201), 2, kvTree::LocalPlaybackRole));
    EXPECT_EQ(model->getLocalPlaybackCheckLs().size(), 4);
}

TEST_F(TreeCheckTest, rights_tri_state_down_and_up)
{
    load();
    ASSERT_TRUE(set(grp(10), 2, kvTree::RightsRole));
    for (quint64 id : {101, 102, 103, 104})
        EXPECT_EQ(state(ch(id), kvTree::RightsRole), 2);
    EXPECT_EQ(state(grp(1), kvTree::RightsRole), 0); // never recomputed
    EXPECT_EQ(state(model->getRoot(), kvTree::RightsRole), 0); // above a device root without state
    ASSERT_TRUE(set(ch(102), 0, kvTree::RightsRole));
    EXPECT_EQ(state(grp(10), kvTree::RightsRole), 1);
    // The device root answers true and keeps no state.
    EXPECT_TRUE(set(grp(1), 2, kvTree::RightsRole));
    EXPECT_EQ(state(grp(1), kvTree::RightsRole), 0);
    EXPECT_EQ(state(ch(201), kvTree::RightsRole), 0);
    model->AllChannelCheck();
    EXPECT_EQ(state(grp(10), kvTree::RightsRole), 2);
    EXPECT_EQ(state(grp(20), kvTree::RightsRole), 2);
}

TEST_F(TreeCheckTest, parent_state_table_for_the_plain_rule)
{
    load();
    struct Case {
        QList<int> children;
        int expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0}, {{2, 2, 2, 2}, 2}, {{2, 0, 0, 0}, 1}, {{1, 0, 0, 0}, 1}, {{2, 2, 2, 1}, 1},
    };
    for (const Case &c : cases) {
        for (int i = 0; i < 4; ++i)
            ch(101 + quint64(i))->setCheckState(kvTree::AlarmConfigRole, c.children[i]);
        model->updateParentChkStateForAlarmConfigs(grp(10));
        EXPECT_EQ(state(grp(10), kvTree::AlarmConfigRole), c.expected);
    }
}

TEST_F(TreeCheckTest, alarm_configuration_strategy_follows_ticks)
{
    load();
    model->setCurAlarmStrategyID(7);
    ASSERT_TRUE(set(ch(101), 2, kvTree::AlarmConfigRole));
    EXPECT_EQ(ch(101)->getAlarmStrategyID(), 7);
    ASSERT_TRUE(set(ch(101), 0, kvTree::AlarmConfigRole));
    EXPECT_EQ(ch(101)->getAlarmStrategyID(), -1);
    ch(102)->setAlarmStrategyID(3);
    ASSERT_TRUE(set(grp(10), 1, kvTree::AlarmConfigRole)); // partial leaves them
    EXPECT_EQ(ch(102)->getAlarmStrategyID(), 3);
    ASSERT_TRUE(set(grp(10), 2, kvTree::AlarmConfigRole));
    EXPECT_EQ(ch(102)->getAlarmStrategyID(), 7);
    model->delTreeForAlarmStategyID(7);
    EXPECT_EQ(ch(102)->getAlarmStrategyID(), -1);
    EXPECT_EQ(state(ch(102), kvTree::AlarmConfigRole), 0);
}

TEST_F(TreeCheckTest, local_record_counts_only_channels_with_the_right)
{
    load();
    env.noLocalRecordRight << 104;
    ASSERT_TRUE(set(ch(101), 2, kvTree::LocalRecordRole));
    ASSERT_TRUE(set(ch(102), 2, kvTree::LocalRecordRole));
    ASSERT_TRUE(set(ch(103), 2, kvTree::LocalRecordRole));
    EXPECT_EQ(state(grp(10), kvTree::LocalRecordRole), 2); // 104 does not count
}

TEST_F(TreeCheckTest, local_record_skips_switch_channels)
{
    env.addDevice(3, 12, QStringLiteral("Switch"), 7);
    env.storedGroups.append(groupRow(12, QStringLiteral("Switch"), 1));
    env.storedChannels.append(channelRow(401, QStringLiteral("port"), 12, 3, 0));
    load();
    grp(12)->setCheckState(kvTree::LocalRecordRole, 1);
    ch(401)->setCheckState(kvTree::LocalRecordRole, 1);
    ASSERT_TRUE(set(grp(1), 2, kvTree::LocalRecordRole));
    EXPECT_EQ(state(grp(12), kvTree::LocalRecordRole), 1);
    EXPECT_EQ(state(ch(401), kvTree::LocalRecordRole), 1);
    EXPECT_EQ(state(ch(201), kvTree::LocalRecordRole), 2);
}

TEST_F(TreeCheckTest, event_playback_keeps_four_channels_of_one_device)
{
    addBigRecorder(6);
    load();
    QSignalSpy view(model.get(), &kvTreeModel::UpdataEventPlayView);
    ASSERT_TRUE(set(ch(101), 2, kvTree::EventPlaybackRole));
    ASSERT_TRUE(set(ch(102), 2, kvTree::EventPlaybackRole));
    ASSERT_TRUE(set(ch(900), 2, kvTree::EventPlaybackRole)); // another device
    EXPECT_EQ(state(ch(101), kvTree::EventPlaybackRole), 0);
    EXPECT_EQ(model->eventList(), QList<kvChannelData *>{ch(900)});
    for (int i = 1; i < 5; ++i)
        ASSERT_TRUE(set(ch(900 + i), 2, kvTree::EventPlaybackRole));
    EXPECT_EQ(model->eventList().size(), 4);
    EXPECT_EQ(state(ch(900), kvTree::EventPlaybackRole), 0); // the oldest dropped
    EXPECT_EQ(view.count(), 7);
    QList<kvChannelData *> listed;
    model->getEventChList(listed);
    EXPECT_EQ(listed, (QList<kvChannelData *>{ch(901), ch(902), ch(903), ch(904)}));
    EXPECT_NE(model->getSelEventDev(), nullptr);
    ch(101)->setCheckState(kvTree::EventPlaybackRole, 2); // ticked but not listed
    model->resetEventPlaybackCheckLs();
    EXPECT_EQ(state(ch(101), kvTree::EventPlaybackRole), 0);
    EXPECT_EQ(model->getSelEventDev(), nullptr);
}

TEST_F(TreeCheckTest, smart_playback_takes_exactly_one_channel)
{
    load();
    ASSERT_TRUE(set(ch(101), 2, kvTree::SmartPlaybackRole));
    EXPECT_FALSE(set(ch(102), 2, kvTree::SmartPlaybackRole));
    EXPECT_EQ(env.messages, QStringList{"T1273"});
    ASSERT_TRUE(set(ch(101), 0, kvTree::SmartPlaybackRole));
    EXPECT_TRUE(set(ch(102), 2, kvTree::SmartPlaybackRole));
    EXPECT_EQ(model->getSmartChannel(), QList<kvChannelData *>{ch(102)});
}

TEST_F(TreeCheckTest, channel_only_modes_need_a_device)
{
    load();
    env.devs.erase(2);
    EXPECT_FALSE(set(ch(201), 2, kvTree::SmartPlaybackRole));
    EXPECT_FALSE(set(ch(201), 2, kvTree::PicturePlaybackRole));
    EXPECT_FALSE(set(ch(201), 2, kvTree::EventPlaybackRole));
    EXPECT_FALSE(set(grp(10), 2, kvTree::PlaybackRole)); // a group has no box
}

TEST_F(TreeCheckTest, picture_playback_keeps_one_device)
{
    load();
    ASSERT_TRUE(set(ch(101), 2, kvTree::PicturePlaybackRole));
    ASSERT_TRUE(set(ch(102), 2, kvTree::PicturePlaybackRole));
    ASSERT_TRUE(set(ch(201), 2, kvTree::PicturePlaybackRole));
    QList<kvChannelData *> listed;
    model->getPicChNoList(listed);
    EXPECT_EQ(listed, QList<kvChannelData *>{ch(201)});
}

TEST_F(TreeCheckTest, repeat_visitors_select_one_device)
{
    load();
    QSignalSpy spy(model.get(), &kvTreeModel::UpdataRepeatVisitors);
    ch(201)->setCheckState(kvTree::RepeatVisitorsRole, 2);
    ASSERT_TRUE(set(grp(10), 2, kvTree::RepeatVisitorsRole));
    EXPECT_EQ(state(ch(201), kvTree::RepeatVisitorsRole), 0);
    EXPECT_EQ(model->repeatVisitorsList(), (QList<kvChannelData *>{ch(101), ch(102), ch(103), ch(104)}));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<DeviceIteminfo *>(), env.deviceById(1));
    ASSERT_TRUE(set(grp(10), 0, kvTree::RepeatVisitorsRole));
    EXPECT_EQ(spy.at(1).at(0).value<DeviceIteminfo *>(), nullptr);
    EXPECT_TRUE(model->repeatVisitorsList().isEmpty());
}

TEST_F(TreeCheckTest, offline_group_takes_no_ai_selection)
{
    load();
    grp(11)->setStatus(1);
    for (int role : {kvTree::AttendanceRole, kvTree::RepeatVisitorsRole, kvTree::FaceStatisticsRole,
                     kvTree::LicensePlateRole, kvTree::FaceDevRole, kvTree::HumanVehicleDevRole}) {
        EXPECT_TRUE(set(grp(11), 2, role)) << role;
        EXPECT_EQ(state(grp(11), role), 0) << role;
        EXPECT_TRUE(set(ch(201), 2, role)) << role;
        EXPECT_EQ(state(ch(201), role), 0) << role;
    }
    EXPECT_TRUE(env.messages.isEmpty());
}

TEST_F(TreeCheckTest, face_devices_at_most_three)
{
    for (quint64 d = 5; d <= 8; ++d) {
        env.addDevice(d, 40 + d, QStringLiteral("Cam%1").arg(d), 4, 1);
        env.online << d;
        env.storedGroups.append(groupRow(40 + d, QStringLiteral("Cam%1").arg(d), 1));
        env.storedChannels.append(channelRow(600 + d, QStringLiteral("c%1").arg(d), 40 + d, d, 0));
    }
    env.storedGroups.append(groupRow(60, QStringLiteral("Holder"), 1));
    env.storedGroups.append(groupRow(61, QStringLiteral("Inner"), 60));
    load();
    EXPECT_FALSE(set(grp(60), 2, kvTree::FaceDevRole));
    EXPECT_EQ(env.messages.last(), QStringLiteral("T712"));
    ASSERT_TRUE(set(grp(45), 2, kvTree::FaceDevRole));
    ASSERT_TRUE(set(grp(46), 2, kvTree::FaceDevRole));
    ASSERT_TRUE(set(grp(47), 2, kvTree::FaceDevRole));
    EXPECT_EQ(model->faceDevList().size(), 3);
    EXPECT_FALSE(set(grp(48), 2, kvTree::FaceDevRole));
    EXPECT_EQ(env.messages.last(), QStringLiteral("T711"));
    EXPECT_FALSE(set(ch(608), 2, kvTree::FaceDevRole));
    EXPECT_EQ(env.messages.last(), QStringLiteral("T713"));
    EXPECT_FALSE(set(ch(608), 0, kvTree::FaceDevRole)); // unticking too
    ASSERT_TRUE(set(ch(605), 0, kvTree::FaceDevRole));
    EXPECT_EQ(state(grp(45), kvTree::FaceDevRole), 0);
    model->ClearTreeForFaceOrVehicle(true);
    EXPECT_TRUE(model->faceDevList().isEmpty());
}

TEST_F(TreeCheckTest, alarm_link_left_and_right)
{
    load();
    ch(101)->setOnline(true);
    ch(102)->setOnline(true);
    // A group whose children are all offline and unflagged counts as complete on the left.
    model->updateParentChkStateForAlarmLinkLeft(grp(11));
    EXPECT_EQ(state(grp(11), kvTree::AlarmLinkLeftRole), 2);
    ASSERT_TRUE(set(grp(10), 0, kvTree::AlarmLinkLeftRole));
    for (quint64 id : {101, 102, 103, 104})
        EXPECT_EQ(state(ch(id), kvTree::AlarmLinkRightRole), 2);
    ASSERT_TRUE(set(grp(10), 2, kvTree::AlarmLinkLeftRole));
    EXPECT_EQ(state(ch(101), kvTree::AlarmLinkLeftRole), 2);
    EXPECT_EQ(state(ch(101), kvTree::AlarmLinkRightRole), 0);
    model->InitAlarmSetting({101, 103}); // 103 is offline
    EXPECT_TRUE(ch(101)->isAlarmSelected());
    EXPECT_FALSE(ch(103)->isAlarmSelected());
    EXPECT_TRUE(model->getSelectedAlarmLs().isEmpty());
    model->setSelectedAlarmLs();
    EXPECT_EQ(model->getSelectedAlarmLs(), QList<quint64>{101});
}

TEST_F(TreeCheckTest, speaker_selection_copies_the_speaker_state)
{
    load();
    ch(101)->setOnline(true);
    ch(101)->setCheckState(kvTree::AlarmSpeakerRole, 2);
    ch(103)->setCheckState(kvTree::AlarmSpeakerRole, 2);
    ASSERT_TRUE(set(ch(101), 0, kvTree::AlarmSpeakerSelRole));
    EXPECT_EQ(ch(101)->getSpeakerSelState(), 2);
    model->ClearInitTreeForSpeakerState({ch(102)});
    EXPECT_TRUE(ch(102)->isSpeakerBound());
    EXPECT_EQ(state(ch(102), kvTree::AlarmSpeakerRole), 2);
    EXPECT_EQ(state(ch(101), kvTree::AlarmSpeakerRole), 0);
    EXPECT_EQ(state(ch(103), kvTree::AlarmSpeakerRole), 2); // offline children are untouched
}

TEST_F(TreeCheckTest, log_search_list_follows_the_tree)
{
    load();
    ASSERT_TRUE(set(grp(11), 2, kvTree::LogSearchRole));
    EXPECT_EQ(model->logSearchList(), (QList<kvChannelData *>{ch(201), ch(202)}));
    EXPECT_EQ(state(grp(1), kvTree::LogSearchRole), 0); // stops below the device root
    model->clearChkForLogSearch();
    EXPECT_TRUE(model->logSearchList().isEmpty());
    EXPECT_EQ(state(grp(11), kvTree::LogSearchRole), 0);
}

TEST_F(TreeCheckTest, heat_map_is_free_with_one_signal_per_change)
{
    load();
    QSignalSpy heat(model.get(), &kvTreeModel::updataHeatMap);
    ASSERT_TRUE(set(ch(101), 2, kvTree::HeatMapRole));
    ASSERT_TRUE(set(ch(201), 2, kvTree::HeatMapRole));
    EXPECT_EQ(heat.count(), 2);
    model->updateHeatMapTree(ch(101));
    EXPECT_EQ(state(ch(101), kvTree::HeatMapRole), 0);
    model->updateHeatMapTree(nullptr);
}

TEST_F(TreeCheckTest, rename_rules)
{
    load();
    QSignalSpy closed(model.get(), &kvTreeModel::closeEdit);
    EXPECT_TRUE(model->setData(idx(ch(101)), QString(), Qt::EditRole));
    EXPECT_TRUE(model->setData(idx(ch(101)), QStringLiteral("A1"), Qt::EditRole));
    EXPECT_EQ(env.modChannelCalls, 0);
    EXPECT_EQ(closed.count(), 2);
    // A refused write restores the name and says so.
    env.failModChannel = true;
    EXPECT_TRUE(model->setData(idx(ch(101)), QStringLiteral("Door"), Qt::EditRole));
    EXPECT_EQ(ch(101)->itemName(), QStringLiteral("A1"));
    EXPECT_EQ(env.messages, QStringList{"T1061"});
    // With synchronisation on, only a reachable channel goes to the device.
    env.failModChannel = false;
    env.sync = true;
    EXPECT_TRUE(model->setData(idx(ch(101)), QStringLiteral("Door"), Qt::EditRole));
    EXPECT_TRUE(env.renamedOnDevice.isEmpty()); // status 0 offline
    ch(102)->setPreviewStatus(1, false);
    EXPECT_TRUE(model->setData(idx(ch(102)), QStringLiteral("Hall"), Qt::EditRole));
    EXPECT_EQ(env.renamedOnDevice, QList<kvChannelData *>{ch(102)});
    EXPECT_TRUE(env.log.contains("c3:102"));
    // Groups are not renamed this way.
    EXPECT_TRUE(model->setData(idx(grp(10)), QStringLiteral("X"), Qt::EditRole));
    EXPECT_EQ(grp(10)->itemName(), QStringLiteral("NVR-A"));
}

TEST_F(TreeCheckTest, local_record_strategies)
{
    load();
    auto plan = [](quint64 ch, qint64 s, bool checked, bool start) {
        auto *p = new KvLocalRecordPlan;
        p->ChannelID = ch;
        p->StrategyID = s;
        p->IsChecked = checked;
        p->IsStart = start;
        return p;
    };
    env.noLocalRecordRight << 102;
    QList<KvLocalRecordPlan *> plans{plan(101, 5, true, true), plan(102, 5, true, true), plan(4242, 5, true, true)};
    model->initTreeForRecordStategyIDs(plans);
    EXPECT_EQ(ch(101)->getLocalRecordStrategyID(), 5);
    EXPECT_EQ(ch(101)->getLocalRecordEnable(), Qt::Checked);
    EXPECT_EQ(ch(102)->getLocalRecordEnable(), Qt::Unchecked);
    EXPECT_FALSE(ch(102)->getIsStart());
    QList<KvLocalRecordPlan *> manual{plan(102, -1, true, false)};
    model->addAlarmManualTreeForRecordStategy(manual);
    EXPECT_TRUE(ch(102)->getHasRecord());
    EXPECT_EQ(ch(102)->getLocalRecordEnable(), Qt::Checked);
    qDeleteAll(plans);
    qDeleteAll(manual);

    model->updateTreeForLocalRecordStategyID(5);
    EXPECT_EQ(state(ch(101), kvTree::LocalRecordRole), 2);
    EXPECT_EQ(state(ch(103), kvTree::LocalRecordRole), 0);
    // Nothing ticked: every channel of the strategy changes and stops.
    ASSERT_TRUE(set(ch(101), 0, kvTree::LocalRecordRole));
    ASSERT_TRUE(set(ch(102), 0, kvTree::LocalRecordRole));
    QList<quint64> changed;
    QMap<quint64, kvChannelData *> chosen;
    model->SaveCurRecordStategy(changed, chosen);
    EXPECT_EQ(changed, (QList<quint64>{101, 102}));
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(env.stoppedRecords, (QList<quint64>{101, 102}));
    ch(103)->setLocalRecordStrategyID(8);
    ch(103)->setCheckState(kvTree::LocalRecordRole, 2);
    model->delTreeForLocalRecordStategyID(quint64(-1));
    EXPECT_EQ(ch(103)->getLocalRecordStrategyID(), 8);
    EXPECT_EQ(state(ch(103), kvTree::LocalRecordRole), 0);
}

TEST_F(TreeCheckTest, smart_and_tag_playback_list_the_checked_channel_numbers)
{
    load();
    ASSERT_TRUE(set(ch(103), 2, kvTree::TagPlaybackRole));
    QList<int> tags;
    model->getTagChNoList(tags);
    EXPECT_EQ(tags, QList<int>{2});
    ASSERT_TRUE(set(ch(202), 2, kvTree::SmartPlaybackRole));
    QList<int> smart;
    model->getSmartChNoList(smart);
    EXPECT_EQ(smart, QList<int>{1});
}

TEST_F(TreeCheckTest, each_playback_mode_names_the_device_of_its_first_ticked_channel)
{
    load();
    struct Row {
        const char *mode;
        int role;
        DeviceIteminfo *(kvTreeModel::*device)() const;
    } rows[] = {
        {"picture", kvTree::PicturePlaybackRole, &kvTreeModel::getSelPicDev},
        {"tag", kvTree::TagPlaybackRole, &kvTreeModel::getSelTagDev},
        {"smart", kvTree::SmartPlaybackRole, &kvTreeModel::getSelSmartDev},
        {"event", kvTree::EventPlaybackRole, &kvTreeModel::getSelEventDev},
        {"backup", kvTree::BackupPlaybackRole, &kvTreeModel::getSelBackupDev},
    };
    for (const Row &r : rows) {
        EXPECT_EQ((model.get()->*r.device)(), nullptr) << r.mode;
        ASSERT_TRUE(set(ch(202), 2, r.role)) << r.mode;
        EXPECT_EQ((model.get()->*r.device)(), env.deviceById(2)) << r.mode;
        // Only a full tick names the device.
        ch(202)->setCheckState(r.role, 1);
        EXPECT_EQ((model.get()->*r.device)(), nullptr) << r.mode;
        ch(202)->setCheckState(r.role, 0);
    }
}
