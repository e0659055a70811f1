// The channel alarm settings: defaults, stored encodings, the table's add,
// save and delete, and the repair of older tables keeping every setting.
#include "AlarmDbFixture.h"
#include "KvChannelAlarmConfigTable.h"

#include <QMutex>

namespace {

using Table = KvChannelAlarmConfigTable;

// Stands in for the model that is told of the table's work and keeps every report for the tests to
// look at. It owns the records passed to addAlarmConfigs and deletes them with itself, so a test
// must not free them. The methods lock the mutex, but the tests read the fields without it: they
// do so only once a sendSqlexec call queued after the work has returned.
class RecordingSink : public KvChannelAlarmSink {
public:
    ~RecordingSink() override { qDeleteAll(added); }
    void addAlarmConfigs(const QList<KvChannelAlarmConfig *> &records) override
    {
        QMutexLocker lock(&mutex);
        added << records;
    }
    // Ids pile up over several calls while deletedLevel keeps only the last call's value, so a
    // test that checks a second delete clears the ids first.
    void delAlarmConfigs(const QList<quint64> &ids, bool isChannel) override
    {
        QMutexLocker lock(&mutex);
        deleted << ids;
        deletedLevel = isChannel;
    }
    void modifyAlarmConfigs(bool ok) override
    {
        QMutexLocker lock(&mutex);
        saves << ok;
    }
    QMutex mutex;
    QList<KvChannelAlarmConfig *> added;
    QList<quint64> deleted;
    bool deletedLevel = false;
    QList<bool> saves;
};

// Runs the table's code against the fixture's database with a recording sink. The helpers wrap the
// calls that need a kvDataBase in sendSqlexec and hand back results captured by reference, which
// relies on sendSqlexec returning only after the lambda has run.
class ChannelAlarmTest : public AlarmDbTest {
protected:
    void SetUp() override
    {
        AlarmDbTest::SetUp();
        // The repair flag is static and outlives a test; left set by the test before, it would
        // make the repairFlag checks meaningless.
        Table::resetRepairFlagForTest();
        Table::setSink(&sink);
    }
    void TearDown() override
    {
        // Sink, channel source and edition are static too. The sink is a member of this fixture
        // and has to be unhooked before the fixture is destroyed, or the table would keep a
        // dangling pointer.
        Table::setSink(nullptr);
        Table::setChannelSource(nullptr);
        KvChannelAlarmConfig::setEdition({});
        AlarmDbTest::TearDown();
    }
    static bool repair()
    {
        bool ok = false;
        db()->sendSqlexec([&](kvDataBase *d) { ok = Table::repairAlarmObjTable(d); });
        return ok;
    }
    // The caller owns the loaded records; the tests put them in an OwnedRecords.
    static QList<KvChannelAlarmConfig *> load()
    {
        QList<KvChannelAlarmConfig *> records;
        db()->sendSqlexec([&](kvDataBase *d) { records = Table::loadAll(d); });
        return records;
    }
    // A ChannelRef is the channel's id followed by its device's id: {11, 1} is channel 11 of
    // device 1. The result holds only the records newly added, and the tests leave freeing them to
    // the sink.
    static QList<KvChannelAlarmConfig *> addDefaults(const QList<Table::ChannelRef> &channels)
    {
        QList<KvChannelAlarmConfig *> added;
        db()->sendSqlexec([&](kvDataBase *d) { added = Table::addAlarmConfig(d, channels); });
        return added;
    }
    RecordingSink sink;
};

// One entry for each of the 58 alarm types, 0 to 57, the length that the per-type lists have after
// a load.
QList<quint8> repeated(quint8 value)
{
    QList<quint8> list;
    for (int i = 0; i < 58; ++i)
        list << value;
    return list;
}

// Frees the records on leaving the scope, also when a failing ASSERT returns from the test early.
struct OwnedRecords {
    QList<KvChannelAlarmConfig *> list;
    ~OwnedRecords() { qDeleteAll(list); }
};

} // namespace

TEST(ChannelAlarmEncoding, schedule_lists_levels_and_sets)
{
    struct Row {
        const char *text;
        QList<quint64> head; // first entries
        int defaultsFrom;    // entries from here on are the defaults
    };
    // An entry that is present but empty or not a number reads as 0; only entries past the end of
    // the text take the type's default. So "7,,9" gives 7, 0, 9 and defaults from type 3 on, and
    // the empty text still counts as one entry, giving 0 for type 0.
    const Row rows[] = {
        {"5,3", {5, 3}, 2},
        {"", {0}, 1},
        {"x", {0}, 1},
        {"7,,9", {7, 0, 9}, 3},
    };
    for (const Row &r : rows) {
        const QList<quint64> list = Table::StringToList(r.text);
        ASSERT_EQ(list.size(), 58) << r.text;
        EXPECT_EQ(list.mid(0, r.head.size()), r.head) << r.text;
        for (int t = r.defaultsFrom; t < 58; ++t)
            EXPECT_EQ(list[t], KvChannelAlarmConfig::defaultScheduleId(t)) << r.text << " type " << t;
    }
    QStringList parts;
    for (int i = 0; i < 59; ++i)
        parts << QString::number(i + 100);
    // The 59 ids run from 100 to 158; the list is cut to 58, so 158 is dropped and 157 is last.
    const QList<quint64> long59 = Table::StringToList(parts.join(','));
    ASSERT_EQ(long59.size(), 58);
    EXPECT_EQ(long59.last(), 157u);
    // The largest 64-bit value shows that ids are written unsigned: through a signed conversion it
    // would come out as -1.
    EXPECT_EQ(Table::ListToString({5, 3, 18446744073709551615ULL}), "5,3,18446744073709551615");
    EXPECT_EQ(Table::ListToString({}), "");

    const QList<quint8> levels = Table::StringToListByLevel("300,2");
    ASSERT_EQ(levels.size(), 58);
    // Levels are kept in 8 bits, so 300 wraps to 300 - 256 = 44. Missing levels are filled with 0
    // unless the second argument gives another value.
    EXPECT_EQ(levels[0], 44);
    EXPECT_EQ(levels[1], 2);
    EXPECT_EQ(levels[2], 0);
    // Shown flags that are missing or NULL read as shown.
    const QList<quint8> shown = Table::StringToListByLevel("0,1", 1);
    EXPECT_EQ(shown.mid(0, 3), (QList<quint8>{0, 1, 1}));
    // A null text, as a NULL column gives, takes the fill value for type 0 as well, so no type is
    // hidden by it.
    EXPECT_EQ(Table::StringToListByLevel(QString(), 1), repeated(1));

    big_uint set;
    set.set(0);
    set.set(17);
    // Type 0 is bit 0 of byte 0 (01); type 17 is byte 17 / 8 = 2, bit 17 % 8 = 1 (02).
    EXPECT_EQ(Table::uint128TobyteArray(set).toHex(' '), "01 00 02 00 00 00 00 00 00 00 00 00 00 00 00 00");
    big_uint high;
    high.set(64);
    high.set(127);
    EXPECT_EQ(Table::byteArrayTouint128(Table::uint128TobyteArray(high)), high);
    EXPECT_EQ(Table::byteArrayTouint128(QByteArray()), big_uint());
    // A blob shorter than 16 bytes is read as if the rest were zero; the old rows' one-byte X'02'
    // in the repair test depends on it.
    EXPECT_EQ(Table::byteArrayTouint128(QByteArray::fromHex("0100")).low, 1u);
}

// Bit n of a set is type n: in the stored 16 bytes, byte n / 8 and bit n % 8
// (low word first, both little-endian), across the word and byte edges.
TEST(ChannelAlarmSets, every_type_lands_on_its_own_byte_and_bit)
{
    // The values sit on both sides of the byte edge (7, 8), the 32-bit edge (31, 32) and the word
    // edge (63, 64), with the last alarm type (57) and the last bit (127). A shift done in 32 bits
    // would go wrong from 32 on.
    for (int type : {0, 7, 8, 31, 32, 57, 63, 64, 127}) {
        big_uint set;
        set.set(type);
        EXPECT_TRUE(set.test(type)) << type;
        EXPECT_FALSE(set.test(type == 0 ? 1 : type - 1)) << type;
        const QByteArray bytes = Table::uint128TobyteArray(set);
        ASSERT_EQ(bytes.size(), 16);
        // Checks all 16 bytes, so a stray bit elsewhere fails too. Type 57, for example, must give
        // 02 in byte 7 and 00 in the others.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(quint8(bytes.at(i)), i == type / 8 ? quint8(1u << (type % 8)) : 0u) << type << " byte " << i;
        EXPECT_EQ(Table::byteArrayTouint128(bytes), set) << type;
    }
    // Types outside the set's 128 bits neither set a bit nor read as held.
    big_uint none;
    none.set(-1);
    none.set(128);
    EXPECT_EQ(none, big_uint());
    EXPECT_FALSE(none.test(-1));
    EXPECT_FALSE(none.test(128));
}

TEST(ChannelAlarmDefaults, per_type_and_edition)
{
    struct Row {
        KvChannelAlarmConfig::Edition edition;
        bool faceAi; // types 34, 35 count as AI
        bool offlineEmail;
    };
    const Row rows[] = {{{false, false}, true, false}, {{true, false}, false, false}, {{false, true}, true, true}};
    for (const Row &r : rows) {
        // The edition is read when a record is built, so it has to be set before the constructor
        // runs.
        KvChannelAlarmConfig::setEdition(r.edition);
        const KvChannelAlarmConfig c(42, false);
        EXPECT_EQ(c.ChannelID, 42u);
        EXPECT_FALSE(c.isChannel);
        EXPECT_EQ(c.AIBit, 0x7FFu);
        ASSERT_EQ(c.ScheduleID.size(), 58);
        EXPECT_EQ(c.Checkbox, repeated(1));
        EXPECT_EQ(c.AlarmLevel, repeated(0));
        for (int t = 0; t < 58; ++t) {
            // Types 24 to 33 and 49 to 57 are AI types in each edition; 34 and 35 depend on it. AI
            // types start with capture on and schedule 2. Type 17 also gets schedule 2, but sound
            // instead of capture, and e-mail only in the third edition.
            const bool ai = (t >= 24 && t <= 33) || (t >= 49 && t <= 57) || ((t == 34 || t == 35) && r.faceAi);
            EXPECT_EQ(c.TriggerCapture.test(t), ai) << t;
            EXPECT_EQ(c.ScheduleID[t], ai || t == 17 ? 2u : 1u) << t;
            EXPECT_EQ(c.TriggerSound.test(t), t == 17) << t;
            EXPECT_EQ(c.TriggerEmail.test(t), t == 17 && r.offlineEmail) << t;
            EXPECT_FALSE(c.TriggerRecord.test(t) || c.TriggerPopup.test(t)) << t;
        }
        const KvChannelAlarmConfig parentOnly;
        EXPECT_TRUE(parentOnly.isChannel);
        EXPECT_EQ(parentOnly.ChannelID, 0u);
    }
    KvChannelAlarmConfig::setEdition({});
    QObject parent;
    auto *c = new KvChannelAlarmConfig(5, true, &parent);
    c->ID = 9;
    c->modified = true;
    c->chName = "cam";
    // The copy carries the id, the modified mark and the name but not the parent. It can therefore
    // live on the stack or in a shared pointer, as the save test keeps it, without the parent
    // deleting it a second time.
    const KvChannelAlarmConfig copy(*c);
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(copy.ID, 9u);
    EXPECT_TRUE(copy.modified);
    EXPECT_EQ(copy.chName, "cam");
}

// Owners with a stored row are skipped: a second device row, loaded before
// the saved one, would put the operator's device settings out of force.
TEST_F(ChannelAlarmTest, new_table_gets_defaults_once_per_owner)
{
    ASSERT_TRUE(repair());
    EXPECT_TRUE(Table::repairFlag());
    // Two channels of one device: two channel rows and one device row.
    QList<KvChannelAlarmConfig *> added = addDefaults({{11, 1}, {12, 1}});
    EXPECT_EQ(added.size(), 3);
    // A third channel later, and the first again: one new channel row, no second device row.
    added = addDefaults({{13, 1}, {11, 1}});
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0]->ChannelID, 13u);
    // A device row keeps the device's id in ChannelID and is told apart by isChannel 0. The order
    // by ID shows that a call writes its channel rows before the device row: 11, 12, then device
    // 1.
    EXPECT_EQ(rows("SELECT ChannelID, isChannel FROM TChannelAlarmConfig ORDER BY ID"),
              (QStringList{"11|1", "12|1", "1|0", "13|1"}));
    EXPECT_EQ(sink.added.size(), 4);
    OwnedRecords loaded{load()};
    ASSERT_EQ(loaded.list.size(), 4);
    EXPECT_EQ(loaded.list[0]->ScheduleID, KvChannelAlarmConfig(11, true).ScheduleID);
    EXPECT_EQ(loaded.list[0]->Checkbox, repeated(1));
    EXPECT_EQ(loaded.list[0]->TriggerCapture, KvChannelAlarmConfig(11, true).TriggerCapture);
    // The id the database assigned is put into the record before the sink gets it; saves later
    // find their row by that id.
    EXPECT_EQ(loaded.list[0]->ID, sink.added[0]->ID);
}

TEST_F(ChannelAlarmTest, save_writes_the_copies_and_reports_the_result)
{
    ASSERT_TRUE(repair());
    addDefaults({{11, 1}});
    // The save works on a copy, as the sink's own record stays with the sink. The copy keeps the
    // ID, which names the row to update.
    QSharedPointer<KvChannelAlarmConfig> copy(new KvChannelAlarmConfig(*sink.added[0]));
    copy->TriggerPopup.set(0);
    copy->ScheduleID[0] = 7;
    copy->AlarmLevel[1] = 3;
    copy->Checkbox[2] = 0;
    copy->AIFDAlarm = "4-5";
    Table table;
    table.modifyChannelAlarmConfig({copy});
    // modifyChannelAlarmConfig hands back no result, so an empty job is queued behind it: when
    // this call returns, the save and its report are done. The delete tests wait the same way.
    db()->sendSqlexec([](kvDataBase *) {});
    EXPECT_EQ(sink.saves, QList<bool>{true});
    OwnedRecords loaded{load()};
    const KvChannelAlarmConfig *back = nullptr;
    for (const KvChannelAlarmConfig *r : loaded.list) {
        if (r->ID == copy->ID)
            back = r;
    }
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->TriggerPopup.test(0));
    EXPECT_EQ(back->ScheduleID[0], 7u);
    EXPECT_EQ(back->AlarmLevel[1], 3);
    EXPECT_EQ(back->Checkbox[2], 0);
    EXPECT_EQ(back->AIFDAlarm, "4-5");
    // A failed statement reports false.
    ASSERT_TRUE(exec({"CREATE TRIGGER no_update BEFORE UPDATE ON TChannelAlarmConfig BEGIN SELECT RAISE(ABORT, 'x'); END"}));
    table.modifyChannelAlarmConfig({copy});
    db()->sendSqlexec([](kvDataBase *) {});
    EXPECT_EQ(sink.saves, (QList<bool>{true, false}));
}

// Only owners whose rows went are reported: told of a row that stayed, the
// model would drop a record the next start loads again.
TEST_F(ChannelAlarmTest, batch_delete_reports_only_the_owners_it_deleted)
{
    ASSERT_TRUE(repair());
    addDefaults({{11, 1}, {12, 1}, {13, 1}});
    // Only the delete of channel 12 fails. RAISE(FAIL) does not undo rows the statement has
    // already changed, and 13 going as well shows that the batch carries on after a failure.
    ASSERT_TRUE(exec({"CREATE TRIGGER keep_12 BEFORE DELETE ON TChannelAlarmConfig WHEN OLD.ChannelID = 12 "
                      "BEGIN SELECT RAISE(FAIL, 'kept'); END"}));
    Table table;
    // The explicit QList picks the batch overload; the calls with a bare id further down use the
    // one for a single owner.
    table.delChannelAlarmConfig(QList<quint64>{11, 12, 13}, true);
    db()->sendSqlexec([](kvDataBase *) {});
    EXPECT_EQ(sink.deleted, (QList<quint64>{11, 13}));
    EXPECT_TRUE(sink.deletedLevel);
    EXPECT_EQ(rows("SELECT ChannelID, isChannel FROM TChannelAlarmConfig ORDER BY ID"),
              (QStringList{"12|1", "1|0"}));
    // One owner that fails: the model is not told.
    sink.deleted.clear();
    table.delChannelAlarmConfig(12, true);
    db()->sendSqlexec([](kvDataBase *) {});
    EXPECT_TRUE(sink.deleted.isEmpty());
    // One owner; the device record goes with isChannel false only.
    table.delChannelAlarmConfig(1, false);
    db()->sendSqlexec([](kvDataBase *) {});
    EXPECT_EQ(sink.deleted, QList<quint64>{1});
    EXPECT_FALSE(sink.deletedLevel);
    EXPECT_EQ(rows("SELECT ChannelID, isChannel FROM TChannelAlarmConfig ORDER BY ID"), QStringList{"12|1"});
}

// Older tables, as earlier versions of the client left them: a restart keeps
// every setting they hold.
TEST_F(ChannelAlarmTest, repair_of_old_schemas_keeps_every_setting)
{
    struct Fixture {
        const char *name;
        QStringList setup;
        bool hadLevel; // rows carry isChannel (and keep their device rows)
    };
    // Byte 0 holds 01 and byte 2 holds 02: types 0 and 17, which the checks below look for after
    // the repair.
    const QString capture = "X'01000200000000000000000000000000'";
    const Fixture fixtures[] = {
        {"before the channel-level flag",
         {"CREATE TABLE TChannelAlarmConfig(ID INTEGER PRIMARY KEY AUTOINCREMENT, ChannelID INTEGER, "
          "TriggerCapture BLOB, TriggerRecord BLOB, TriggerPopup BLOB, TriggerSound BLOB, AlarmType INTEGER, "
          "IntelligentBit BIGINT, AIFDAlarm TEXT, AILPDAlarm TEXT, AIBit BIGINT, ScheduleID TEXT)",
          "INSERT INTO TChannelAlarmConfig(ChannelID, TriggerCapture, TriggerRecord, TriggerPopup, TriggerSound, "
          "AlarmType, IntelligentBit, AIFDAlarm, AILPDAlarm, AIBit, ScheduleID) VALUES(21, " + capture
              + ", X'02', NULL, NULL, 0, 0, '3-4', '', 2047, '5,3')"},
         false},
        {"before e-mail, levels and shown flags",
         {"CREATE TABLE TChannelAlarmConfig(ID INTEGER PRIMARY KEY AUTOINCREMENT, ChannelID INTEGER, "
          "TriggerCapture BLOB, TriggerRecord BLOB, TriggerPopup BLOB, TriggerSound BLOB, AlarmType INTEGER, "
          "IntelligentBit BIGINT, AIFDAlarm TEXT, AILPDAlarm TEXT, AIBit BIGINT, ScheduleID TEXT, isChannel INTEGER)",
          "INSERT INTO TChannelAlarmConfig(ChannelID, TriggerCapture, TriggerRecord, TriggerPopup, TriggerSound, "
          "AlarmType, IntelligentBit, AIFDAlarm, AILPDAlarm, AIBit, ScheduleID, isChannel) VALUES(21, " + capture
              + ", X'02', NULL, NULL, 0, 0, '3-4', '', 2047, '5,3', 1)"},
         true},
    };
    for (const Fixture &f : fixtures) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(exec(QStringList{"DROP TABLE IF EXISTS TChannelAlarmConfig"} + f.setup));
        // Both tables are repaired in one test, so the static flag must be cleared for each;
        // otherwise the first table's result would still stand for the second.
        Table::resetRepairFlagForTest();
        ASSERT_TRUE(repair());
        ASSERT_TRUE(repair()); // a second start changes nothing
        OwnedRecords loaded{load()};
        // Still one row: the repair itself adds no default records, not even the device row the
        // first table lacks.
        ASSERT_EQ(loaded.list.size(), 1);
        const KvChannelAlarmConfig *r = loaded.list[0];
        EXPECT_EQ(r->ChannelID, 21u);
        // In the first table the column did not exist; its old rows must come out as channel rows,
        // or the settings would be taken for a device's.
        EXPECT_TRUE(r->isChannel);
        EXPECT_TRUE(r->TriggerCapture.test(0));
        EXPECT_TRUE(r->TriggerCapture.test(17));
        EXPECT_TRUE(r->TriggerRecord.test(1));
        EXPECT_EQ(r->AIFDAlarm, "3-4");
        EXPECT_EQ(r->ScheduleID.mid(0, 2), (QList<quint64>{5, 3}));
        // Columns added to old rows: no e-mail, level 0, every type shown.
        EXPECT_EQ(r->TriggerEmail, big_uint());
        EXPECT_EQ(r->AlarmLevel, repeated(0));
        EXPECT_EQ(r->Checkbox, repeated(1));
        // Without the level flag the device records come from the defaults after the load.
        EXPECT_EQ(Table::repairFlag(), !f.hadLevel);
    }
}

TEST_F(ChannelAlarmTest, forty_schedule_ids_migrate_to_all_types)
{
    QStringList forty;
    for (int i = 0; i < 40; ++i)
        forty << QString::number(i < 2 ? 7 : 1);
    // Creates the table with today's columns; the rows with 40 ids are then put in by hand, one
    // with a capture set and one with NULL.
    ASSERT_TRUE(repair());
    ASSERT_TRUE(exec({QString("INSERT INTO TChannelAlarmConfig(ChannelID, TriggerCapture, ScheduleID, isChannel, "
                              "Checkbox) VALUES(31, X'01000000000000000000000000000000', '%1', 1, '0')")
                          .arg(forty.join(',')),
                      QString("INSERT INTO TChannelAlarmConfig(ChannelID, TriggerCapture, ScheduleID, isChannel) "
                              "VALUES(32, NULL, '%1', 1)")
                          .arg(forty.join(','))}));
    ASSERT_TRUE(repair());
    OwnedRecords loaded{load()};
    ASSERT_EQ(loaded.list.size(), 2);
    for (const KvChannelAlarmConfig *r : loaded.list) {
        EXPECT_EQ(r->ScheduleID[0], 7u);
        EXPECT_EQ(r->ScheduleID[39], 1u);
        // The 18 new types get the defaults of a new record: AI types schedule 2 and capture, the
        // others schedule 1 and no capture. The NULL capture set of channel 32 gets the same bits.
        for (int t = 40; t < 58; ++t) {
            const bool ai = KvChannelAlarmConfig::isAIType(t);
            EXPECT_EQ(r->ScheduleID[t], ai ? 2u : 1u) << t;
            EXPECT_EQ(r->TriggerCapture.test(t), ai) << t;
        }
        EXPECT_FALSE(r->TriggerCapture.test(30)); // types below 40 are left as stored
    }
    EXPECT_TRUE(loaded.list[0]->TriggerCapture.test(0));
    EXPECT_EQ(loaded.list[0]->Checkbox[0], 0);
    EXPECT_EQ(loaded.list[0]->Checkbox[1], 1);
    // Looks at the stored text because a load would hide a missing migration: StringToList fills
    // up a short list by itself.
    EXPECT_EQ(rows("SELECT ScheduleID FROM TChannelAlarmConfig WHERE ChannelID = 31")[0].split(',').size(), 58);
    // A table whose first row holds 58 ids is not changed.
    const QStringList before = rows("SELECT TriggerCapture, ScheduleID FROM TChannelAlarmConfig ORDER BY ID");
    ASSERT_TRUE(repair());
    EXPECT_EQ(rows("SELECT TriggerCapture, ScheduleID FROM TChannelAlarmConfig ORDER BY ID"), before);
}

TEST_F(ChannelAlarmTest, load_after_a_new_table_adds_defaults_and_tells_the_receiver)
{
    ASSERT_TRUE(repair());
    // The new table set the repair flag, so the load asks this source for the channels that need
    // default records; it must be in place before the load starts.
    Table::setChannelSource([] { return QList<Table::ChannelRef>{{41, 4}, {42, 4}}; });
    dbtest::Receiver receiver;
    Table table;
    table.getAllChannelAlarmConfigs(&receiver);
    // The load runs on its own and answers by a message, so the rows may be read only after the
    // reply has come.
    ASSERT_TRUE(receiver.waitFor(1));
    EXPECT_EQ(receiver.replies[0].type, 1061);
    EXPECT_EQ(receiver.replies[0].operation, 3);
    EXPECT_TRUE(receiver.replies[0].result);
    // Two channels of device 4 give two channel rows and a single device row, written after them.
    EXPECT_EQ(rows("SELECT ChannelID, isChannel FROM TChannelAlarmConfig ORDER BY ID"),
              (QStringList{"41|1", "42|1", "4|0"}));
}
