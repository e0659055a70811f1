// The relation cache and the alarm audio cache over the real tables: the
// start-up loads, replacing a speaker's relations, the alarm rows, the
// deletion of devices and what the alarm linkage asks of them.
#include "SpeakerFixture.h"

namespace {

using spktest::SpeakerTest;

// Checks that the class-wide maps in memory and the tables in base.db and Alarm.db stay in step
// through loading, saving, failed writes and deletions. Each test starts the two caches, changes
// them through their static functions or by emitting the equipment model's deletion signal, and
// then compares memory, stored rows and the calls recorded by the manager backend. A restart on
// the same files shows what was really stored. The caches have to be started before a test writes
// to their tables by hand, because loading creates them; the first test creates its table itself.
class SpeakerCaches : public SpeakerTest {
protected:
    // Keeps the order of the list, so the comparisons also check the order in which channels are
    // related.
    QList<quint64> ids(const QList<kvChannelData *> &channels)
    {
        QList<quint64> out;
        for (kvChannelData *c : channels)
            out << c->getID();
        return out;
    }
    // Starts from the speaker's current rows and overwrites only the first types.size() of them,
    // so the others keep what was saved before. A path that is empty or ends in ".wav" becomes a
    // file row (Type 1), anything else a text row (Type 2). The play count is the position plus
    // one: the fourth pair {2, "Leave now"} gives AlarmType 2, Type 2 and PlayCount 4. The speaker
    // must not be null and at most ten pairs fit, as the list has ten rows.
    QList<speakerAlarmConfig> rowsWith(DeviceIteminfo *speaker, const QList<QPair<int, QString>> &types)
    {
        QList<speakerAlarmConfig> rows = kvSpeakerAlarmConfig::getSpeakerAlarmConfig(speaker);
        for (int i = 0; i < types.size(); ++i) {
            rows[i].AlarmType = types.at(i).first;
            const QString &path = types.at(i).second;
            rows[i].Type = path.endsWith(QLatin1String(".wav")) || path.isEmpty() ? 1 : 2;
            rows[i].Path = path;
            rows[i].PlayCount = i + 1;
        }
        return rows;
    }
    // A fresh start on the same files: the class-wide maps emptied, new caches loaded.
    void restart()
    {
        // The maps are static and outlive the cache objects. Without emptying them, a test could
        // find its old entries in memory and pass although nothing was stored.
        kvSpeakerRelation::s_RelationMap.clear();
        kvSpeakerAlarmConfig::s_speakerAlarmConfigMap.clear();
        startCaches();
    }
};

TEST_F(SpeakerCaches, no_channel_has_a_speaker_before_the_load_answers)
{
    // The table is created by hand because the row must exist before load() runs, and load() is
    // what normally creates it.
    ASSERT_TRUE(exec(QStringLiteral("base"), {QStringLiteral("CREATE TABLE IF NOT EXISTS TSpeakerChannel(ID integer "
                                                             "PRIMARY KEY AUTOINCREMENT, DeviceID INTEGER NOT NULL, "
                                                             "ChannelID INTEGER NOT NULL)"),
                                              QStringLiteral("INSERT INTO TSpeakerChannel(DeviceID, ChannelID) "
                                                             "VALUES (9, 101)")}));
    relation = std::make_unique<kvSpeakerRelation>();
    relation->load();
    // An empty job on the same worker returns only after the load's query has run. Its answer is
    // then posted to the cache, but no event has been delivered yet.
    exec(QStringLiteral("base"), {});
    // The answer is queued, not yet delivered.
    EXPECT_EQ(kvSpeakerRelation::getIpcRelationSpeaker(channel(101)), nullptr);
    EXPECT_FALSE(kvSpeakerRelation::isRelationIPSpeaker(channel(101)));
    QCoreApplication::sendPostedEvents(relation.get());
    EXPECT_EQ(kvSpeakerRelation::getIpcRelationSpeaker(channel(101)), device(9));
    // The fixture's backend installs no function for this question, so the facade returns null
    // even though the cache now knows the speaker.
    EXPECT_EQ(IPSpeakerManager::relatedSpeaker(channel(101)), nullptr) << "the facade answers what is installed";
}

TEST_F(SpeakerCaches, rows_of_missing_devices_and_channels_stay_stored_but_unused)
{
    startCaches();
    // Device 77 and channel 999 get rows in the database but are not in the device tree. The
    // parent rows come first so that the relation rows refer to existing ones.
    ASSERT_TRUE(exec(QStringLiteral("base"), {QStringLiteral("INSERT INTO TDevice(ID, Name, DevType) VALUES (77, 'gone', 1000)"),
                                              QStringLiteral("INSERT INTO TGroupChannel(ID, Name, DeviceID) VALUES (999, 'x', 1)"),
                                              QStringLiteral("INSERT INTO TSpeakerChannel(DeviceID, ChannelID) VALUES "
                                                             "(77, 101), (9, 999), (9, 102)")}));
    restart();
    // Of the three stored relations only 9 with 102 has both ends in the tree. Device 77 gets no
    // map entry, and loading deletes none of the rows.
    EXPECT_EQ(ids(kvSpeakerRelation::getRelationChannel(device(9))), QList<quint64>{102});
    EXPECT_EQ(kvSpeakerRelation::s_RelationMap.size(), 1);
    EXPECT_EQ(relationRows(), (QStringList{"77|101", "9|999", "9|102"}));
}

TEST_F(SpeakerCaches, relations_are_stored_survive_a_restart_and_an_unchanged_list_writes_nothing)
{
    startCaches();
    QString message = QStringLiteral("untouched");
    // 201 is given before 101 on purpose: the rows and the reloaded list must keep the caller's
    // order instead of sorting by id. On success the message is left alone.
    ASSERT_TRUE(kvSpeakerRelation::setRelationChannel(device(9), {channel(201), channel(101)}, message));
    EXPECT_EQ(message, QStringLiteral("untouched"));
    EXPECT_EQ(relationRows(), (QStringList{"9|201", "9|101"}));
    restart();
    EXPECT_EQ(ids(kvSpeakerRelation::getRelationChannel(device(9))), (QList<quint64>{201, 101}));
    EXPECT_EQ(kvSpeakerRelation::getIpcRelationSpeaker(channel(201)), device(9));

    // The same list again: no row written (the ids keep counting otherwise).
    const QStringList before = rows(QStringLiteral("base"), QStringLiteral("SELECT ID FROM TSpeakerChannel"));
    EXPECT_TRUE(kvSpeakerRelation::setRelationChannel(device(9), {channel(201), channel(101)}, message));
    EXPECT_EQ(rows(QStringLiteral("base"), QStringLiteral("SELECT ID FROM TSpeakerChannel")), before);
    EXPECT_TRUE(log.calls.isEmpty());

    // One channel replaced: its queued alarm plays go too.
    EXPECT_TRUE(kvSpeakerRelation::setRelationChannel(device(9), {channel(201), channel(102)}, message));
    EXPECT_EQ(relationRows(), (QStringList{"9|201", "9|102"}));
    // Only the channel that left the list is cleared; 201 is in both lists and keeps its queued
    // plays.
    EXPECT_EQ(log.calls, QStringList{"clear 9 101"});
}

TEST_F(SpeakerCaches, an_empty_list_keeps_a_channel_in_intercom_names_it_and_stores_the_rest)
{
    startCaches();
    QString message;
    ASSERT_TRUE(kvSpeakerRelation::setRelationChannel(device(9), {channel(101), channel(201), channel(102)}, message));
    log.busy = {201};
    // False here does not mean that nothing changed: the free channels 101 and 102 are removed and
    // stored as such, and only the busy 201 stays. A caller has to read the list again after a
    // refusal.
    EXPECT_FALSE(kvSpeakerRelation::setRelationChannel(device(9), {}, message));
    // Each channel that was kept is named as channel name, device name in brackets and a trailing
    // space.
    EXPECT_EQ(message, LoadStringFromID(2873).arg(QStringLiteral("Cam-B ch1(Cam-B) ")));
    EXPECT_EQ(ids(kvSpeakerRelation::getRelationChannel(device(9))), QList<quint64>{201});
    EXPECT_EQ(relationRows(), QStringList{"9|201"});
    // Both removed channels go to the manager in one call, and the channel in intercom is not
    // among them.
    EXPECT_EQ(log.calls, QStringList{"clear 9 101,102"});
}

TEST_F(SpeakerCaches, a_failed_relation_write_changes_neither_memory_nor_table)
{
    startCaches();
    QString message;
    ASSERT_TRUE(kvSpeakerRelation::setRelationChannel(device(9), {channel(101)}, message));
    // Channel 103's row is gone from the database while the tree still shows it.
    ASSERT_TRUE(exec(QStringLiteral("base"), {QStringLiteral("DELETE FROM TGroupChannel WHERE ID = 103")}));
    // 102 could be stored on its own, but 103 has no parent row any more. The change is taken as a
    // whole, so 102 is not added and 101 is not removed, in memory or in the table.
    EXPECT_FALSE(kvSpeakerRelation::setRelationChannel(device(9), {channel(102), channel(103)}, message));
    EXPECT_EQ(message, LoadStringFromID(17));
    EXPECT_EQ(ids(kvSpeakerRelation::getRelationChannel(device(9))), QList<quint64>{101});
    EXPECT_EQ(relationRows(), QStringList{"9|101"});
    EXPECT_TRUE(log.calls.isEmpty()) << "no queued play dropped for an unsaved change";
}

TEST_F(SpeakerCaches, deleting_a_speaker_or_a_camera_updates_every_list_and_the_table_on_screen)
{
    startCaches();
    QString message;
    ASSERT_TRUE(kvSpeakerRelation::setRelationChannel(device(9), {channel(101), channel(201)}, message));
    // The wide channel's id is 2^32 + 201, so its low 32 bits equal those of channel 201. Cut to
    // 32 bits, the two channels would be mixed up.
    ASSERT_TRUE(kvSpeakerRelation::setRelationChannel(device(8), {channel(spktest::kWideChannel), channel(102)}, message));
    // Puts speaker 8's list into the model behind the table on screen, which has to lose the
    // deleted camera's channel as well.
    relationModel->setRelationChannel(kvSpeakerRelation::getRelationChannel(device(8)));
    // The signal alone stands for the deletion. Camera 2 owns channel 201 of speaker 9 and the
    // wide channel of speaker 8, so one deletion shortens both lists.
    emit equipment->delDevForVMSOpReq(2); // the camera
    EXPECT_EQ(ids(kvSpeakerRelation::getRelationChannel(device(9))), QList<quint64>{101});
    EXPECT_EQ(ids(kvSpeakerRelation::getRelationChannel(device(8))), QList<quint64>{102});
    EXPECT_EQ(ids(relationModel->getRelationChannel()), QList<quint64>{102});
    emit equipment->delDevForVMSOpReq(9); // a speaker
    EXPECT_FALSE(kvSpeakerRelation::s_RelationMap.contains(device(9)));
    EXPECT_EQ(kvSpeakerRelation::getIpcRelationSpeaker(channel(101)), nullptr);
    // Speaker 9 is already out of the map, so deleting it again reports 0; speaker 8 is still
    // there and reports 1.
    EXPECT_EQ(kvSpeakerRelation::deleteIpSpeaker(device(9)), 0);
    EXPECT_EQ(kvSpeakerRelation::deleteIpSpeaker(device(8)), 1);
}

TEST_F(SpeakerCaches, a_speaker_without_rows_has_ten_defaults_and_plays_nothing)
{
    startCaches();
    const QList<speakerAlarmConfig> rows = kvSpeakerAlarmConfig::getSpeakerAlarmConfig(device(9));
    // Fatal, because the loop below reads ten rows by index.
    ASSERT_EQ(rows.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(rows.at(i).DeviceID, 9);
        EXPECT_EQ(rows.at(i).number, i + 1);
        EXPECT_EQ(rows.at(i).AlarmType, -1);
        EXPECT_EQ(rows.at(i).Type, 1);
        EXPECT_TRUE(rows.at(i).Path.isEmpty());
        EXPECT_EQ(rows.at(i).PlayCount, 1);
    }
    EXPECT_TRUE(kvSpeakerAlarmConfig::getSpeakerAlarmConfig(nullptr).isEmpty());
    kvSpeakerAlarmConfig::AlarmAudio audio;
    // -1 is also the AlarmType of the default rows, so a plain comparison would find a match; an
    // unset row must still give no audio.
    for (int type : {-1, 0, 8, 47})
        EXPECT_FALSE(kvSpeakerAlarmConfig::speakerAlarmAudio(device(9), type, audio));
    // Deleting a speaker that has nothing stored is allowed. The empty table also shows that
    // reading the defaults did not write them.
    kvSpeakerAlarmConfig::deleteSpeakerAlarmConfig(device(9));
    EXPECT_TRUE(audioRows().isEmpty());
}

TEST_F(SpeakerCaches, the_first_save_inserts_the_second_updates_and_both_survive_a_restart)
{
    startCaches();
    ASSERT_TRUE(kvSpeakerAlarmConfig::updateSpeakerAlarmConfig(device(9), rowsWith(device(9), {{0, "a.wav"}})));
    // All ten rows are stored by the first save, including the nine still at their defaults.
    EXPECT_EQ(audioRows().size(), 10);
    // The fields are device, row number, alarm type, source type, path and play count.
    EXPECT_EQ(audioRows().first(), QStringLiteral("9|1|0|1|a.wav|1"));
    ASSERT_TRUE(kvSpeakerAlarmConfig::updateSpeakerAlarmConfig(device(9), rowsWith(device(9), {{8, "Intruder"}})));
    const QStringList stored = audioRows();
    // Still ten rows: the second save changed the existing ones instead of adding ten more.
    EXPECT_EQ(stored.size(), 10);
    EXPECT_EQ(stored.first(), QStringLiteral("9|1|8|2|Intruder|1"));
    restart();
    EXPECT_EQ(kvSpeakerAlarmConfig::getSpeakerAlarmConfig(device(9)).first().Path, QStringLiteral("Intruder"));
    // The restart only reads; the rows of a known speaker are left exactly as they were.
    EXPECT_EQ(audioRows(), stored);
}

TEST_F(SpeakerCaches, the_first_row_of_a_type_wins_and_empty_sources_play_nothing)
{
    startCaches();
    // The five pairs get play counts 1 to 5 in this order, which shows below which row an answer
    // came from.
    ASSERT_TRUE(kvSpeakerAlarmConfig::updateSpeakerAlarmConfig(
        device(9), rowsWith(device(9), {{8, "first.wav"}, {8, "second.wav"}, {1, ""}, {2, "Leave now"}, {5, "unspeakable"}})));
    // A text row with an empty text.
    QList<speakerAlarmConfig> rows = kvSpeakerAlarmConfig::getSpeakerAlarmConfig(device(9));
    // Index 5 is the first row the five pairs left untouched. It is set by hand because rowsWith
    // turns an empty path into a file row, not a text row.
    rows[5].AlarmType = 12;
    rows[5].Type = 2;
    rows[5].Path.clear();
    ASSERT_TRUE(kvSpeakerAlarmConfig::updateSpeakerAlarmConfig(device(9), rows));

    // The row's file, or its text to be spoken where it is queued; nothing
    // is spoken here.
    kvSpeakerAlarmConfig::AlarmAudio audio;
    ASSERT_TRUE(kvSpeakerAlarmConfig::speakerAlarmAudio(device(9), 8, audio));
    EXPECT_FALSE(audio.spoken);
    // Type 8 stands in rows 1 and 2; the file and the play count of 1 both come from the first.
    EXPECT_EQ(audio.source, QStringLiteral("first.wav"));
    EXPECT_EQ(audio.playCount, 1);
    EXPECT_FALSE(kvSpeakerAlarmConfig::speakerAlarmAudio(device(9), 1, audio)); // empty file path
    EXPECT_FALSE(kvSpeakerAlarmConfig::speakerAlarmAudio(device(9), 12, audio)); // empty text
    ASSERT_TRUE(kvSpeakerAlarmConfig::speakerAlarmAudio(device(9), 2, audio));
    EXPECT_TRUE(audio.spoken);
    EXPECT_EQ(audio.source, QStringLiteral("Leave now"));
    EXPECT_EQ(audio.playCount, 4);
    // The fixture's converter yields no file for this text, yet the lookup succeeds because it
    // hands out the text without converting it.
    ASSERT_TRUE(kvSpeakerAlarmConfig::speakerAlarmAudio(device(9), 5, audio));
    EXPECT_EQ(audio.source, QStringLiteral("unspeakable"));
    EXPECT_TRUE(log.spokenTexts.isEmpty());
    EXPECT_FALSE(kvSpeakerAlarmConfig::speakerAlarmAudio(device(8), 8, audio));
}

TEST_F(SpeakerCaches, a_changed_text_lets_the_old_spoken_file_go_unless_a_row_still_names_it)
{
    startCaches();
    ASSERT_TRUE(kvSpeakerAlarmConfig::updateSpeakerAlarmConfig(device(9), rowsWith(device(9), {{0, "A"}, {1, "C"}})));
    ASSERT_TRUE(kvSpeakerAlarmConfig::updateSpeakerAlarmConfig(device(8), rowsWith(device(8), {{0, "C"}})));
    // Texts are compared exactly, with regard to case, over the rows of all speakers; the empty
    // text counts as unused.
    EXPECT_TRUE(kvSpeakerAlarmConfig::existedAudioText(QStringLiteral("A")));
    EXPECT_FALSE(kvSpeakerAlarmConfig::existedAudioText(QStringLiteral("a")));
    EXPECT_FALSE(kvSpeakerAlarmConfig::existedAudioText(QString()));
    // A -> B and C -> D on speaker 9: C is still spoken by speaker 8.
    ASSERT_TRUE(kvSpeakerAlarmConfig::updateSpeakerAlarmConfig(device(9), rowsWith(device(9), {{0, "B"}, {1, "D"}})));
    // The rows held no use of the file: it goes unless a window, the page or
    // a queued alarm still has it.
    EXPECT_EQ(log.droppedTexts, QStringList{"A"});
    EXPECT_TRUE(log.removedTexts.isEmpty());
    // The empty texts of untouched rows never count as used.
    EXPECT_FALSE(kvSpeakerAlarmConfig::existedAudioText(QString()));
}

TEST_F(SpeakerCaches, a_failed_alarm_row_write_keeps_memory_and_files_as_they_were)
{
    startCaches();
    ASSERT_TRUE(kvSpeakerAlarmConfig::updateSpeakerAlarmConfig(device(9), rowsWith(device(9), {{0, "A"}})));
    // The first save has inserted the rows, so the next one is an UPDATE and meets this trigger.
    // Without that earlier save the trigger would not fire.
    ASSERT_TRUE(exec(QStringLiteral("Alarm"),
                     {QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON TSpeakerAlarmConfig BEGIN SELECT "
                                     "RAISE(ABORT, 'refused'); END")}));
    EXPECT_FALSE(kvSpeakerAlarmConfig::updateSpeakerAlarmConfig(device(9), rowsWith(device(9), {{0, "B"}})));
    // Memory still holds A, so its spoken file is still needed; that is why neither kind of
    // removal may have been asked for.
    EXPECT_EQ(kvSpeakerAlarmConfig::getSpeakerAlarmConfig(device(9)).first().Path, QStringLiteral("A"));
    EXPECT_TRUE(log.removedTexts.isEmpty());
    EXPECT_TRUE(log.droppedTexts.isEmpty());
    EXPECT_EQ(audioRows().first(), QStringLiteral("9|1|0|2|A|1"));
}

TEST_F(SpeakerCaches, orphan_rows_go_at_start_and_a_deleted_speaker_takes_its_rows_along)
{
    startCaches();
    ASSERT_TRUE(kvSpeakerAlarmConfig::updateSpeakerAlarmConfig(device(9), rowsWith(device(9), {{0, "a.wav"}})));
    ASSERT_TRUE(kvSpeakerAlarmConfig::updateSpeakerAlarmConfig(device(8), rowsWith(device(8), {{0, "b.wav"}})));
    // Device 66 does not exist in the tree. Unlike relation rows, which stay stored, such alarm
    // rows are deleted by the load.
    ASSERT_TRUE(exec(QStringLiteral("Alarm"), {QStringLiteral("INSERT INTO TSpeakerAlarmConfig(DeviceID, number, "
                                                              "AlarmType, Type, Path, PlayCount) VALUES (66, 1, 0, 1, 'x', 1)")}));
    restart();
    EXPECT_EQ(rows(QStringLiteral("Alarm"), QStringLiteral("SELECT COUNT(*) FROM TSpeakerAlarmConfig WHERE DeviceID = 66")),
              QStringList{"0"});
    emit equipment->delDevForVMSOpReq(1); // a recorder: nothing
    // Two speakers with ten rows each; deleting a device that is no speaker touches neither.
    EXPECT_EQ(audioRows().size(), 20);
    emit equipment->delDevForVMSOpReq(9);
    EXPECT_EQ(audioRows().size(), 10);
    EXPECT_FALSE(kvSpeakerAlarmConfig::s_speakerAlarmConfigMap.contains(device(9)));
}

// A deleted speaker's texts go as a changed row's do: the file of a text no
// other speaker's row names is given up (it stays only while a window, the
// page or a queued alarm still uses it); a text another speaker still names
// keeps it.
TEST_F(SpeakerCaches, a_deleted_speaker_gives_up_the_files_of_the_texts_only_it_named)
{
    startCaches();
    ASSERT_TRUE(kvSpeakerAlarmConfig::updateSpeakerAlarmConfig(device(9), rowsWith(device(9), {{0, "A"}, {1, "C"}, {2, "a.wav"}})));
    ASSERT_TRUE(kvSpeakerAlarmConfig::updateSpeakerAlarmConfig(device(8), rowsWith(device(8), {{0, "C"}})));
    // The saves above may have recorded calls of their own; only those caused by the deletion
    // count here.
    log.droppedTexts.clear();
    emit equipment->delDevForVMSOpReq(9);
    // C is still named by speaker 8, and a.wav is the path of a file row, not a text, so only A is
    // given up.
    EXPECT_EQ(log.droppedTexts, QStringList{"A"});
    EXPECT_TRUE(log.removedTexts.isEmpty());
    EXPECT_FALSE(kvSpeakerAlarmConfig::existedAudioText(QStringLiteral("A")));
    EXPECT_TRUE(kvSpeakerAlarmConfig::existedAudioText(QStringLiteral("C")));
}

TEST_F(SpeakerCaches, an_alarm_start_queues_the_configured_audio_on_an_online_related_speaker)
{
    startCaches();
    QString message;
    ASSERT_TRUE(kvSpeakerRelation::setRelationChannel(device(9), {channel(101)}, message));
    ASSERT_TRUE(kvSpeakerAlarmConfig::updateSpeakerAlarmConfig(
        device(9), rowsWith(device(9), {{0, "Motion here"}, {1, "/data/chime.wav"}})));
    // Playing needs three things: a speaker related to the channel, that speaker online, and a row
    // with a usable source for the alarm type. The three refusals at the end each take away one of
    // them.
    EXPECT_TRUE(kvspeakercfg::playAlarmOnSpeaker(channel(101), 0));
    EXPECT_TRUE(kvspeakercfg::playAlarmOnSpeaker(channel(101), 1));
    // The text's place is queued at once, in the alarms' order; the manager
    // speaks it there.
    EXPECT_EQ(log.calls, (QStringList{"queue 9 101 \"Motion here\" 1", "queue 9 101 chime.wav 2"}));
    EXPECT_TRUE(log.spokenTexts.isEmpty());
    EXPECT_FALSE(kvspeakercfg::playAlarmOnSpeaker(channel(101), 8)) << "no row for the type";
    EXPECT_FALSE(kvspeakercfg::playAlarmOnSpeaker(channel(102), 0)) << "no speaker";
    device(9)->m_connectStatus = 0;
    EXPECT_FALSE(kvspeakercfg::playAlarmOnSpeaker(channel(101), 0)) << "speaker offline";
    // Still the two entries from above, so none of the refused alarms reached the manager.
    EXPECT_EQ(log.calls.size(), 2);
}

} // namespace
