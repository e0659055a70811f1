// The switch events kept in Alarm.db: they survive a restart of the
// connection, a save replaces them in one transaction, a failed save keeps
// them, and older tables gain their Status column.
#include "AlarmDbFixture.h"
#include "DeviceIteminfo.h"
#include "kvSwitchAlarmEventTable.h"

namespace {

// Builds switch events in memory, stores them through kvSwitchAlarmEventTable and checks what
// comes back, both as a loaded map and as raw rows. The maps are keyed by switch pointers while
// the table holds ids, so a load takes a lookup from id to pointer, and the fixture's list of
// known switches answers it. Taking a switch off that list is how a test plays a deleted device.
// Rows that a save would not write, such as a foreign id or a late extra row, go in as plain SQL,
// and triggers make chosen inserts fail.
EventHandling event(int port, const QString &content, int status, int checkState = 0)
{
    EventHandling e;
    e.checkState = checkState;
    e.port = port;
    // The port doubles as the seconds, padded to two digits: port 3 gives 10:00:03. A negative
    // port counts as 0 here, so port -1 gives 10:00:00 and not a text with a minus sign in it.
    e.time = QStringLiteral("05/06/2026 10:00:%1").arg(port < 0 ? 0 : port, 2, 10, QLatin1Char('0'));
    e.source = QStringLiteral("PoE-8");
    e.portInfo = QStringLiteral("Port %1").arg(port);
    e.eventContent = content;
    e.status = status;
    return e;
}

// Flattens a map into one string for each event so that two maps compare with one EXPECT_EQ and a
// mismatch prints readably. The switch appears by its id, and the ":checked" ending is added only
// for a check state other than 0.
QStringList describe(const kvSwitchAlarmEventTable::EventMap &events)
{
    QStringList out;
    for (auto it = events.cbegin(); it != events.cend(); ++it) {
        for (const EventHandling &e : it.value())
            out << QStringLiteral("%1:%2:%3:%4:%5:%6:%7")
                       .arg(it.key()->deviceId())
                       .arg(e.port)
                       .arg(e.time, e.source, e.portInfo, e.eventContent)
                       .arg(e.status)
                   + (e.checkState ? QStringLiteral(":checked") : QString());
    }
    return out;
}

class SwitchEventTable : public AlarmDbTest {
protected:
    void SetUp() override
    {
        AlarmDbTest::SetUp();
        switchA.m_id = 41;
        // An id above 2^63 must come back exactly.
        switchB.m_id = qint64(Q_UINT64_C(0x8000000000000007));
    }
    // Returns null for an id that is not in the known list; the load treats that as a switch to
    // skip.
    DeviceIteminfo *find(quint64 id)
    {
        for (DeviceIteminfo *d : known) {
            if (d->deviceId() == id)
                return d;
        }
        return nullptr;
    }
    // Reads through a table object made for this call, so the result cannot lean on members of the
    // object that did the saving.
    kvSwitchAlarmEventTable::EventMap load()
    {
        return kvSwitchAlarmEventTable().getAlarmEvent([this](quint64 id) { return find(id); });
    }
    // Drops the connection first and then names the same file again, so a load after this has to
    // find the events in Alarm.db itself.
    void restart()
    {
        DataBaseWrap::releaseDB(QStringLiteral("Alarm"));
        db()->setDBpath(dir.path() + QStringLiteral("/Alarm.db"));
    }

    DeviceIteminfo switchA;
    // The id 2^63 + 7 becomes -9223372036854775801 in the qint64 cast. The lookup takes a quint64,
    // so the sign has to be undone on the way back or find() would not match this switch.
    DeviceIteminfo switchB;
    // Holds addresses only. Removing one leaves the switch object alive, so maps already keyed by
    // it stay valid.
    QList<DeviceIteminfo *> known{&switchA, &switchB};
};

TEST_F(SwitchEventTable, events_survive_a_restart_grouped_by_switch_in_order)
{
    EXPECT_TRUE(load().isEmpty()) << "a missing table reads as no events";
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='TSwitchAlarmEvent'")),
              QStringList{"1"})
        << "the first load makes the empty table";
    kvSwitchAlarmEventTable::EventMap events;
    // The quotes in this text and the arrow in the next one would break or change if the text were
    // pasted into the SQL or lost its encoding. The check state 2 is there to be lost by the save.
    events[&switchA] = {event(3, QStringLiteral("PoE overload"), 2, 2), event(-1, QStringLiteral("fan 'stopped'"), 4)};
    events[&switchB] = {event(7, QString::fromUtf8("link down \xe2\x86\x93"), 1)};
    ASSERT_TRUE(kvSwitchAlarmEventTable().addAlarmEvent(events));
    restart();
    const QStringList loaded = describe(load());
    // Check marks are not stored.
    for (auto &list : events)
        for (EventHandling &e : list)
            e.checkState = 0;
    EXPECT_EQ(loaded, describe(events));
    // Two events of switch A and one of switch B make three rows.
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM TSwitchAlarmEvent")), QStringList{"3"});
}

TEST_F(SwitchEventTable, a_save_replaces_and_unknown_switches_are_skipped_then_dropped)
{
    kvSwitchAlarmEventTable table;
    ASSERT_TRUE(table.addAlarmEvent({{&switchA, {event(1, "a1", 2)}}, {&switchB, {event(2, "b1", 2)}}}));
    known.removeAll(&switchB); // switch B was deleted from the device list
    // Only switch A can be looked up now. The row of switch B is still in the table at this point;
    // the load leaves it out of the map without deleting it.
    const kvSwitchAlarmEventTable::EventMap loaded = load();
    EXPECT_EQ(describe(loaded), QStringList{"41:1:05/06/2026 10:00:01:PoE-8:Port 1:a1:2"});
    // A save writes the whole map in place of all rows, so saving what was just loaded is what
    // removes the row of switch B.
    ASSERT_TRUE(table.addAlarmEvent(loaded));
    EXPECT_EQ(rows(QStringLiteral("SELECT DeviceID, Port FROM TSwitchAlarmEvent")), QStringList{"41|1"});
    ASSERT_TRUE(table.addAlarmEvent({}));
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM TSwitchAlarmEvent")).isEmpty()) << "an empty save empties the table";
}

TEST_F(SwitchEventTable, rows_of_one_switch_apart_from_each_other_all_load)
{
    kvSwitchAlarmEventTable::CreateTable(nullptr);
    ASSERT_TRUE(kvSwitchAlarmEventTable().addAlarmEvent({{&switchA, {event(1, "a1", 2)}}}));
    // The table now reads 41, 999, 41 in insertion order, and no known switch has the id 999.
    ASSERT_TRUE(exec({QStringLiteral("INSERT INTO TSwitchAlarmEvent(DeviceID, Port, Time, Source, PortInfo, "
                                     "EventContent, Status) VALUES(999, 1, 't', 's', 'p', 'gone', 2)"),
                      QStringLiteral("INSERT INTO TSwitchAlarmEvent(DeviceID, Port, Time, Source, PortInfo, "
                                     "EventContent, Status) VALUES(41, 2, 't', 's', 'p', 'a2', 4)")}));
    const kvSwitchAlarmEventTable::EventMap loaded = load();
    ASSERT_EQ(loaded.size(), 1);
    // Consecutive rows of one switch are gathered into one list. The skipped row 999 must not
    // close that list: if it did, the second row of 41 would start a new run and replace the
    // first, leaving one event.
    ASSERT_EQ(loaded.value(&switchA).size(), 2) << "a skipped row does not end the run of its neighbours";
    EXPECT_EQ(loaded.value(&switchA).at(1).eventContent, QStringLiteral("a2"));
}

// Rows A, B, A: the second run of A is inserted under A after the first, and
// takes its place.
TEST_F(SwitchEventTable, a_later_run_of_a_switch_replaces_its_earlier_run)
{
    ASSERT_TRUE(kvSwitchAlarmEventTable().addAlarmEvent(
        {{&switchA, {event(1, "a1", 2), event(2, "a2", 2)}}, {&switchB, {event(3, "b1", 4)}}}));
    // The new row gets the highest ID and so comes after b1. The case needs the rows of A written
    // before those of B; otherwise a3 would follow a1 and a2 directly and join their run, giving a
    // list of three.
    ASSERT_TRUE(exec({QStringLiteral("INSERT INTO TSwitchAlarmEvent(DeviceID, Port, Time, Source, PortInfo, "
                                     "EventContent, Status) VALUES(41, 5, 't', 's', 'p', 'a3', 4)")}));
    const kvSwitchAlarmEventTable::EventMap loaded = load();
    ASSERT_EQ(loaded.size(), 2);
    ASSERT_EQ(loaded.value(&switchA).size(), 1);
    EXPECT_EQ(loaded.value(&switchA).at(0).eventContent, QStringLiteral("a3"));
    ASSERT_EQ(loaded.value(&switchB).size(), 1);
    EXPECT_EQ(loaded.value(&switchB).at(0).eventContent, QStringLiteral("b1"));
}

TEST_F(SwitchEventTable, a_save_that_fails_midway_keeps_the_stored_events)
{
    kvSwitchAlarmEventTable table;
    ASSERT_TRUE(table.addAlarmEvent({{&switchA, {event(1, "kept", 2), event(2, "kept too", 4)}}}));
    // The second insert of the next save fails.
    ASSERT_TRUE(exec({QStringLiteral("CREATE TRIGGER fail_port_9 BEFORE INSERT ON TSwitchAlarmEvent WHEN NEW.Port = 9 "
                                     "BEGIN SELECT RAISE(ABORT, 'disk full'); END")}));
    // By the time port 9 fails, the old rows are deleted and port 8 is inserted. ABORT undoes only
    // the failing statement and leaves the transaction open, so the save itself has to roll back
    // to bring the old rows back.
    EXPECT_FALSE(table.addAlarmEvent({{&switchA, {event(8, "new", 2), event(9, "new", 2)}}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Port, EventContent FROM TSwitchAlarmEvent ORDER BY ID")),
              (QStringList{"1|kept", "2|kept too"}));
    // The connection is usable afterwards: no transaction was left open.
    ASSERT_TRUE(table.addAlarmEvent({{&switchA, {event(8, "new", 2)}}}));
    // The trigger is still in place but fires for port 9 only, so this save goes through and
    // replaces both kept rows.
    EXPECT_EQ(rows(QStringLiteral("SELECT Port FROM TSwitchAlarmEvent")), QStringList{"8"});
}

// A save whose transaction ends after the delete (here an insert that rolls
// it back, as a full disk may) loses none of the stored events: the delete
// goes with it.
TEST_F(SwitchEventTable, a_save_whose_transaction_ends_after_the_delete_keeps_the_stored_events)
{
    kvSwitchAlarmEventTable table;
    ASSERT_TRUE(table.addAlarmEvent({{&switchA, {event(1, "kept", 2), event(2, "kept too", 4)}}}));
    // Unlike ABORT, RAISE(ROLLBACK) ends the whole transaction inside SQLite. Any statement run
    // after it would commit on its own.
    ASSERT_TRUE(exec({QStringLiteral("CREATE TRIGGER end_at_port_9 BEFORE INSERT ON TSwitchAlarmEvent WHEN NEW.Port = 9 "
                                     "BEGIN SELECT RAISE(ROLLBACK, 'disk full'); END")}));
    // The event for port 10 is the probe: a save that carried on after the failure would add it
    // outside a transaction, and it would show up next to the kept rows below.
    EXPECT_FALSE(table.addAlarmEvent({{&switchA, {event(9, "new", 2), event(10, "new too", 2)}}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Port, EventContent FROM TSwitchAlarmEvent ORDER BY ID")),
              (QStringList{"1|kept", "2|kept too"}));
}

TEST_F(SwitchEventTable, repair_adds_status_to_an_old_table_whose_rows_read_status_0)
{
    kvSwitchAlarmEventTable table;
    table.repairAlarmObjTable(); // no table: nothing is made
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='TSwitchAlarmEvent'")), QStringList{"0"});
    // The same columns as the current table except Status.
    ASSERT_TRUE(exec({QStringLiteral("CREATE TABLE TSwitchAlarmEvent(ID INTEGER PRIMARY KEY AUTOINCREMENT, DeviceID INT "
                                     "NOT NULL, Port INT, Time TEXT, Source TEXT, PortInfo TEXT, EventContent TEXT)"),
                      QStringLiteral("INSERT INTO TSwitchAlarmEvent(DeviceID, Port, Time, Source, PortInfo, EventContent) "
                                     "VALUES(41, 5, 't', 's', 'p', 'old')")}));
    table.repairAlarmObjTable();
    // SQLite refuses to add a column that already exists, so the repair has to look before it
    // alters.
    table.repairAlarmObjTable(); // a second repair changes nothing
    EXPECT_EQ(describe(load()), QStringList{"41:5:t:s:p:old:0"});
}

} // namespace
