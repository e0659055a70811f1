// The relay alarms and relay-box commands of the external command page on a
// real encrypted base.db: template rows, reads handed over with their event,
// transactions, deletes that take an alarm's commands, and the repair.
#include "DataBaseWrap.h"
#include "DbTestSupport.h"
#include "KvDbSchema.h"
#include "KvQIVAlarmTable.h"
#include "KvTestSupport.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

QStringList base(const QString &sql) { return dbtest::baseRows(sql); }

void flush()
{
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](kvDataBase *) {});
}

// A receiver that records its events and what its lists held when each came.
class Page : public QObject {
public:
    QList<KvQIVAlarm *> alarms;
    QList<KvQIVAlarm *> commands;
    struct Seen {
        int type;
        quint64 value;
        bool result;
        int alarmsAtEvent;
        int commandsAtEvent;
    };
    QList<Seen> seen;
    ~Page() override
    {
        qDeleteAll(alarms);
        qDeleteAll(commands);
    }

protected:
    void customEvent(QEvent *e) override
    {
        auto *ev = dynamic_cast<QDataBaseEvent *>(e);
        if (!ev)
            return;
        seen << Seen{int(e->type()), ev->value(), ev->result(), alarms.size(), commands.size()};
    }
};

KvQIVAlarm *alarm(const QString &detail, int num, int type = 3)
{
    auto *a = new KvQIVAlarm;
    a->detail = detail;
    a->num = num;
    a->type = type;
    return a;
}

class RelayTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        ASSERT_TRUE(KvDbSchema::repairBaseDB());
    }
    dbtest::Databases dbs;
    KvQIVAlarmTable table;
};

TEST_F(RelayTables, the_template_holds_the_rows_the_page_fills)
{
    EXPECT_EQ(base("SELECT type, COUNT(*) FROM TQIValarm GROUP BY type"), (QStringList{"0 5", "1 8", "2 4"}));
    EXPECT_EQ(base("SELECT command FROM TQIValarm WHERE type = 0 ORDER BY id").first(), "sqplay01f0001");
}

TEST_F(RelayTables, reads_hand_their_rows_over_with_their_event_in_list_order)
{
    QList<KvQIVAlarm *> stored{alarm("c", 3), alarm("a", 1), alarm("b", 2)};
    int count = 0;
    ASSERT_TRUE(table.add_alarmTable(stored, count));
    EXPECT_EQ(count, 3);
    Page page;
    table.get_alarmTable(page.alarms, &page, 3);
    table.get_alarmTable(page.commands, &page, 1);
    EXPECT_TRUE(page.alarms.isEmpty()); // nothing before the event
    ASSERT_TRUE(kvtest::waitUntil([&] { return page.seen.size() == 2; }, 10000));
    EXPECT_EQ(page.seen.at(0).type, int(CustomEventType::RelayAlarmsLoaded));
    EXPECT_EQ(page.seen.at(0).value, 3u);
    EXPECT_TRUE(page.seen.at(0).result);
    EXPECT_EQ(page.seen.at(0).alarmsAtEvent, 3); // filled when the event came
    QStringList details;
    for (const KvQIVAlarm *a : page.alarms)
        details << a->detail;
    EXPECT_EQ(details, (QStringList{"a", "b", "c"})); // type 3 by num
    EXPECT_EQ(page.commands.size(), 8);
    EXPECT_EQ(page.commands.first()->detail, "Command 1"); // the others by id
    qDeleteAll(stored);
}

TEST_F(RelayTables, a_receiver_destroyed_before_its_read_ends_gets_nothing)
{
    auto page = std::make_unique<Page>();
    QPointer<Page> watch(page.get());
    table.get_alarmTable(page->alarms, page.get(), 0);
    table.get_kommandTable(page->commands, page.get(), 1);
    page.reset(); // its lists go with it; the read must not write into them
    flush();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(watch.isNull());
}

TEST_F(RelayTables, a_null_receiver_fills_the_list_before_the_call_returns)
{
    QList<KvQIVAlarm *> list;
    table.get_alarmTable(list, nullptr, 2);
    EXPECT_EQ(list.size(), 4);
    qDeleteAll(list);
}

TEST_F(RelayTables, commands_are_read_for_the_alarm_named_at_the_call)
{
    QList<KvQIVAlarm *> alarms{alarm("A", 1), alarm("B", 2)};
    int count = 0;
    ASSERT_TRUE(table.add_alarmTable(alarms, count));
    QList<KvQIVAlarm *> commands;
    for (int i = 0; i < 2; ++i) {
        auto *k = new KvQIVAlarm;
        k->command = QStringLiteral("SQ-AL0%1").arg(i);
        k->autoDescribe = i == 1;
        k->qivalarmid = alarms.at(i)->id;
        commands << k;
    }
    QSignalSpy stored(&table, &KvQIVAlarmTable::del_alarmList);
    table.add_commdTable(commands, count);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(stored.wait(kvtest::deadlineMs(5000)) || stored.count() == 1);
    Page page;
    qint64 id = alarms.at(0)->id;
    table.get_kommandTable(page.commands, &page, id);
    id = alarms.at(1)->id; // changing the caller's variable afterwards changes nothing
    ASSERT_TRUE(kvtest::waitUntil([&] { return page.seen.size() == 1; }, 10000));
    EXPECT_EQ(page.seen.at(0).type, int(CustomEventType::RelayCommandsLoaded));
    EXPECT_EQ(page.seen.at(0).value, 3u);
    ASSERT_EQ(page.commands.size(), 1);
    EXPECT_EQ(page.commands.at(0)->command, "SQ-AL00");
    EXPECT_FALSE(page.commands.at(0)->autoDescribe);
    // An alarm without commands still answers.
    Page empty;
    table.get_kommandTable(empty.commands, &empty, 999999);
    ASSERT_TRUE(kvtest::waitUntil([&] { return empty.seen.size() == 1; }, 10000));
    EXPECT_TRUE(empty.seen.at(0).result);
    EXPECT_TRUE(empty.commands.isEmpty());
    qDeleteAll(alarms);
    qDeleteAll(commands);
}

TEST_F(RelayTables, a_failed_insert_keeps_its_id_and_the_others_are_stored)
{
    ASSERT_EQ(base("CREATE TRIGGER refuse_b BEFORE INSERT ON TQIValarm WHEN NEW.detail = 'B' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              QStringList());
    QList<KvQIVAlarm *> alarms{alarm("A", 1), alarm("B", 2), alarm("C", 3)};
    int count = 0;
    EXPECT_FALSE(table.add_alarmTable(alarms, count));
    EXPECT_EQ(count, 2);
    EXPECT_GT(alarms.at(0)->id, 0);
    EXPECT_EQ(alarms.at(1)->id, 0);
    EXPECT_GT(alarms.at(2)->id, alarms.at(0)->id);
    EXPECT_EQ(table.get_alarmDefByID(alarms.at(2)->id), "C");
    EXPECT_EQ(table.get_alarmDefByID(123456), QString());
    qDeleteAll(alarms);
}

TEST_F(RelayTables, deleting_an_alarm_takes_its_commands_and_ids_are_never_reused)
{
    QList<KvQIVAlarm *> alarms{alarm("A", 1)};
    int count = 0;
    ASSERT_TRUE(table.add_alarmTable(alarms, count));
    const qint64 first = alarms.at(0)->id;
    QList<KvQIVAlarm *> commands;
    auto *k = new KvQIVAlarm;
    k->command = QStringLiteral("X");
    k->qivalarmid = first;
    commands << k;
    table.add_commdTable(commands, count);
    EXPECT_TRUE(table.del_alarmTable(alarms, count));
    flush();
    EXPECT_EQ(base(QStringLiteral("SELECT COUNT(*) FROM TQIVkommand WHERE qivalarmid = %1").arg(first)),
              QStringList{"0"});
    EXPECT_EQ(base(QStringLiteral("SELECT COUNT(*) FROM TQIValarm WHERE id = %1").arg(first)), QStringList{"0"});
    QList<KvQIVAlarm *> next{alarm("B", 1)};
    ASSERT_TRUE(table.add_alarmTable(next, count));
    EXPECT_GT(next.at(0)->id, first);
    qDeleteAll(alarms);
    qDeleteAll(commands);
    qDeleteAll(next);
}

TEST_F(RelayTables, updates_run_on_a_copy_and_command_deletes_count_their_statements)
{
    QList<KvQIVAlarm *> voice;
    table.get_alarmTable(voice, nullptr, 0);
    ASSERT_EQ(voice.size(), 5);
    voice.at(0)->detail = QStringLiteral("Lobby 'door'");
    voice.at(0)->command = QStringLiteral("sqplay01f0123");
    int count = -1;
    table.set_alarmTable(voice, count);
    EXPECT_EQ(count, 0);
    qDeleteAll(voice); // the write needs nothing of the caller's
    voice.clear();
    flush();
    EXPECT_EQ(base("SELECT detail, command FROM TQIValarm WHERE type = 0 ORDER BY id").first(),
              "Lobby 'door' sqplay01f0123");
    QList<KvQIVAlarm *> twoOfOne;
    for (int i = 0; i < 2; ++i) {
        auto *k = new KvQIVAlarm;
        k->qivalarmid = 42;
        twoOfOne << k;
    }
    EXPECT_TRUE(table.del_kommandTable(twoOfOne, count));
    EXPECT_EQ(count, 2);
    qDeleteAll(twoOfOne);
    QList<KvQIVAlarm *> none;
    table.add_commdTable(none, count);
    EXPECT_EQ(count, 0);
}

TEST_F(RelayTables, the_repair_adds_the_tables_with_their_rows_to_an_older_file_and_keeps_existing_ones)
{
    base("UPDATE TQIValarm SET detail = 'kept' WHERE type = 2");
    ASSERT_TRUE(KvDbSchema::repairBaseDB());
    EXPECT_EQ(base("SELECT COUNT(*) FROM TQIValarm WHERE detail = 'kept'"), QStringList{"4"});
    base("DROP TABLE TQIValarm");
    base("DROP TABLE TQIVkommand");
    ASSERT_TRUE(KvDbSchema::repairBaseDB());
    EXPECT_EQ(base("SELECT type, COUNT(*) FROM TQIValarm GROUP BY type"), (QStringList{"0 5", "1 8", "2 4"}));
    EXPECT_EQ(base("SELECT COUNT(*) FROM TQIVkommand"), QStringList{"0"});
}

} // namespace
