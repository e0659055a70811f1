// The two speaker tables on the client's own connections: base.db
// (SQLCipher, foreign keys on) and Alarm.db, written all or nothing.
#include "SpeakerFixture.h"

#include "kvSpeakerTables.h"

namespace {

using spktest::SpeakerTest;

class SpeakerTables : public SpeakerTest {
protected:
    // Loads both tables into fresh containers through their events.
    void load()
    {
        relations.clear();
        loadedAudio.clear();
        dbtest::Receiver receiver;
        kvSpeakerChannelTable().getRelationData(relations, &receiver);
        kvSpeakerAlarmConfigTable().getSpeakerAlarmConfigData(loadedAudio, &receiver);
        ASSERT_TRUE(receiver.waitFor(2));
        ASSERT_EQ(receiver.replies.size(), 2);
        for (const dbtest::ReplyRecord &r : receiver.replies) {
            EXPECT_EQ(r.operation, 3);
            EXPECT_TRUE(r.result);
            EXPECT_EQ(r.user, &receiver);
        }
        // Two workers: the answers come in either order.
        QSet<int> types{receiver.replies.at(0).type, receiver.replies.at(1).type};
        EXPECT_EQ(types, (QSet<int>{kvevent::SpeakerRelationLoaded, kvevent::SpeakerAlarmConfigLoaded}));
    }
    static speakerAlarmConfig row(qint64 dev, qint64 number, qint64 type, int kind, const QString &path, qint64 count)
    {
        speakerAlarmConfig r;
        r.DeviceID = dev;
        r.number = number;
        r.AlarmType = type;
        r.Type = kind;
        r.Path = path;
        r.PlayCount = count;
        return r;
    }

    QMap<qint64, QList<qint64>> relations;
    QList<speakerAlarmConfig> loadedAudio;
};

TEST_F(SpeakerTables, empty_tables_load_empty_and_repeated_pairs_fold)
{
    load();
    EXPECT_TRUE(relations.isEmpty());
    EXPECT_TRUE(loadedAudio.isEmpty());
    ASSERT_TRUE(exec(QStringLiteral("base"), {QStringLiteral("INSERT INTO TSpeakerChannel(DeviceID, ChannelID) VALUES "
                                                             "(9, 201), (9, 101), (9, 201), (8, 101)")}));
    load();
    QMap<qint64, QList<qint64>> expected;
    expected[9] = {201, 101};
    expected[8] = {101};
    EXPECT_EQ(relations, expected);
}

TEST_F(SpeakerTables, deleting_a_device_or_a_channel_row_takes_its_relations_along)
{
    load();
    QMap<qint64, QList<qint64>> pairs;
    pairs[9] = {101, 201};
    pairs[8] = {102};
    ASSERT_TRUE(kvSpeakerChannelTable().addSpeakerRelation(pairs));
    EXPECT_EQ(relationRows(), (QStringList{"8|102", "9|101", "9|201"}));
    ASSERT_TRUE(exec(QStringLiteral("base"), {QStringLiteral("DELETE FROM TGroupChannel WHERE ID = 101")}));
    EXPECT_EQ(relationRows(), (QStringList{"8|102", "9|201"}));
    ASSERT_TRUE(exec(QStringLiteral("base"), {QStringLiteral("DELETE FROM TDevice WHERE ID = 9")}));
    EXPECT_EQ(relationRows(), (QStringList{"8|102"}));
}

// A save that fails is reported as failed and leaves the stored relations and
// audio settings as they were (never "saved" over a half-written batch).
TEST_F(SpeakerTables, a_batch_with_one_failing_statement_leaves_nothing)
{
    load();
    // Channel 7777 has no TGroupChannel row: its insert breaks the foreign key.
    QMap<qint64, QList<qint64>> pairs;
    pairs[9] = {101, 7777, 201};
    EXPECT_FALSE(kvSpeakerChannelTable().addSpeakerRelation(pairs));
    EXPECT_TRUE(relationRows().isEmpty());
    // A replacement whose insert fails keeps the rows it would have deleted.
    QMap<qint64, QList<qint64>> kept;
    kept[9] = {101};
    ASSERT_TRUE(kvSpeakerChannelTable().addSpeakerRelation(kept));
    QMap<qint64, QList<qint64>> bad;
    bad[9] = {7777};
    EXPECT_FALSE(kvSpeakerChannelTable().replaceSpeakerRelation(kept, bad));
    EXPECT_EQ(relationRows(), (QStringList{"9|101"}));

    // Alarm.db has no foreign key: a trigger refuses one row of the batch.
    const QList<speakerAlarmConfig> audio = {row(9, 1, 0, 1, "a.wav", 1), row(9, 2, 8, 2, "fire", 2)};
    ASSERT_TRUE(kvSpeakerAlarmConfigTable().addSpeakerAlarmConfig(audio));
    ASSERT_TRUE(exec(QStringLiteral("Alarm"),
                     {QStringLiteral("CREATE TRIGGER refuse_fire BEFORE UPDATE ON TSpeakerAlarmConfig WHEN "
                                     "NEW.Path = 'boom' BEGIN SELECT RAISE(ABORT, 'refused'); END")}));
    const QList<speakerAlarmConfig> update = {row(9, 1, 5, 1, "b.wav", 3), row(9, 2, 8, 2, "boom", 2)};
    EXPECT_FALSE(kvSpeakerAlarmConfigTable().updateSpeakerAlarmConfig(update));
    EXPECT_EQ(audioRows(), (QStringList{"9|1|0|1|a.wav|1", "9|2|8|2|fire|2"}));
}

TEST_F(SpeakerTables, empty_batches_are_true_and_change_nothing)
{
    load();
    ASSERT_TRUE(kvSpeakerAlarmConfigTable().addSpeakerAlarmConfig({row(9, 1, 0, 1, "a.wav", 1)}));
    EXPECT_TRUE(kvSpeakerChannelTable().addSpeakerRelation({}));
    EXPECT_TRUE(kvSpeakerChannelTable().deleteSpeakerRelation({}));
    EXPECT_TRUE(kvSpeakerAlarmConfigTable().addSpeakerAlarmConfig({}));
    EXPECT_TRUE(kvSpeakerAlarmConfigTable().updateSpeakerAlarmConfig({}));
    EXPECT_TRUE(kvSpeakerAlarmConfigTable().deleteSpeakerAlarmConfig({}));
    // An update of a row that does not exist changes nothing and is no failure.
    EXPECT_TRUE(kvSpeakerAlarmConfigTable().updateSpeakerAlarmConfig({row(4, 4, 1, 1, "x", 1)}));
    EXPECT_TRUE(relationRows().isEmpty());
    EXPECT_EQ(audioRows(), (QStringList{"9|1|0|1|a.wav|1"}));
}

TEST_F(SpeakerTables, alarm_rows_round_trip_with_no_alarm_type_and_an_empty_path)
{
    load();
    const QList<speakerAlarmConfig> stored = {row(9, 1, -1, 1, QString(), 1), row(9, 2, 47, 2, "Fire – leave now", 99),
                                              row(9, 3, 0, 1, "/tmp/it's \"quoted\".wav", 4)};
    ASSERT_TRUE(kvSpeakerAlarmConfigTable().addSpeakerAlarmConfig(stored));
    load();
    ASSERT_EQ(loadedAudio.size(), 3);
    EXPECT_EQ(loadedAudio, stored);
    EXPECT_EQ(loadedAudio.first().AlarmType, -1);
    ASSERT_TRUE(kvSpeakerAlarmConfigTable().deleteSpeakerAlarmConfig({stored.at(1)}));
    load();
    EXPECT_EQ(loadedAudio, (QList<speakerAlarmConfig>{stored.at(0), stored.at(2)}));
}

} // namespace
