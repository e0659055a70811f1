// Record strategies and the channels' bindings in Local.db: what is stored
// comes back, a deleted strategy takes its bindings along, an older table
// gains the period columns, and the queued read hands its rows over in the
// answer.
#include "CXmlLanguage.h"
#include "DbTestSupport.h"
#include "KvCustomEvent.h"
#include "KvLocalRecordStrategy.h"
#include "KvLocalRecordTables.h"
#include "KvTestSupport.h"
#include "QDataBaseEvent.h"
#include "localrecordscheduleModelMng.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <memory>

namespace {

_KvPERIODTIME span(const char *start, const char *end)
{
    return {QTime::fromString(QLatin1String(start), QStringLiteral("hh:mm")),
            QTime::fromString(QLatin1String(end), QStringLiteral("hh:mm"))};
}

// Runs statements on the "Local" worker, inside a task as the engine does.
void inTask(const std::function<void(kvDataBase *)> &job) { DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec(job); }

std::string plansText(const QList<KvLocalRecordPlan> &plans)
{
    QStringList out;
    for (const KvLocalRecordPlan &p : plans)
        out << QStringLiteral("%1:%2:%3:%4").arg(p.ChannelID).arg(p.StrategyID).arg(int(p.IsChecked)).arg(int(p.IsStart));
    out.sort();
    return out.join(QLatin1Char(' ')).toStdString();
}

class RecordTables : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dbs.ok()); }
    void bind(const QList<KvLocalRecordPlan> &plans)
    {
        inTask([&](kvDataBase *db) { schedules.saveLocalRecordSchedule(plans, db); });
    }
    static KvLocalRecordPlan plan(quint64 ch, qint64 strategy, bool checked = true, bool start = false)
    {
        KvLocalRecordPlan p;
        p.ChannelID = ch;
        p.StrategyID = strategy;
        p.IsChecked = checked;
        p.IsStart = start;
        return p;
    }
    dbtest::Databases dbs;
    KvLocalRecordStrategyTable strategies;
    KvLocalRecordScheduleTable schedules;
};

TEST_F(RecordTables, a_stored_strategy_comes_back_with_every_field)
{
    KvLocalRecordStrategy s;
    s.name = QStringLiteral("Strategy-3");
    s.localRecordStreamType = 0;
    s.recordType = 1;
    s.templateType = 4;
    s.switchFileTime = 5;
    s.weekPlan[0] = 1;
    s.weekPlan[6 * 48 + 47] = 0xFF;
    s.weekPeriods.insert(1, {span("08:00", "12:00"), span("18:00", "23:59")});
    ASSERT_TRUE(strategies.addRecordStrategy(&s));
    EXPECT_NE(s.id, 0u);
    KvLocalRecordStrategy other;
    other.name = QStringLiteral("A-B-C");
    ASSERT_TRUE(strategies.addRecordStrategy(&other));
    KvLocalRecordStrategy unnamed;
    ASSERT_TRUE(strategies.addRecordStrategy(&unnamed));

    std::vector<std::unique_ptr<KvLocalRecordStrategy>> back;
    for (KvLocalRecordStrategy *p : strategies.getAllStrategys())
        back.emplace_back(p);
    ASSERT_EQ(back.size(), 3u);
    const KvLocalRecordStrategy &r = *back[0];
    EXPECT_EQ(r.id, s.id);
    // Stored names show the word in the current language.
    EXPECT_EQ(r.name, LoadStringFromID(271) + QStringLiteral("-3"));
    EXPECT_EQ(back[1]->name, LoadStringFromID(271) + QStringLiteral("-B"));
    EXPECT_TRUE(back[2]->name.isEmpty());
    EXPECT_EQ(r.localRecordStreamType, 0);
    EXPECT_EQ(r.recordType, 1);
    EXPECT_EQ(r.templateType, 4);
    EXPECT_EQ(r.switchFileTime, 5);
    EXPECT_EQ(r.weekPlan, s.weekPlan);
    EXPECT_EQ(r.weekPeriods.value(1), s.weekPeriods.value(1));
    EXPECT_TRUE(r.weekPeriods.value(0).isEmpty());

    s.switchFileTime = 60;
    s.weekPeriods.insert(1, {span("09:00", "10:00")});
    EXPECT_TRUE(strategies.modifyRecordStrategy(&s));
    for (KvLocalRecordStrategy *p : strategies.getAllStrategys()) {
        std::unique_ptr<KvLocalRecordStrategy> owned(p);
        if (p->id == s.id) {
            EXPECT_EQ(p->switchFileTime, 60);
            EXPECT_EQ(p->weekPeriods.value(1), s.weekPeriods.value(1));
        }
    }
    KvLocalRecordStrategy gone;
    gone.id = 9999; // no such row: nothing changes, no failure
    EXPECT_TRUE(strategies.modifyRecordStrategy(&gone));
}

TEST_F(RecordTables, a_deleted_strategy_takes_its_bindings_along)
{
    KvLocalRecordStrategy a;
    KvLocalRecordStrategy b;
    ASSERT_TRUE(strategies.addRecordStrategy(&a));
    ASSERT_TRUE(strategies.addRecordStrategy(&b));
    bool saved = false;
    QObject::connect(&schedules, &KvLocalRecordScheduleTable::dbSaveNotify,
                     [&saved](int operation, bool ok) { saved = operation == 0 && ok; });
    bind({plan(101, qint64(a.id)), plan(102, qint64(a.id), false, true), plan(103, qint64(b.id)), plan(104, -1)});
    EXPECT_TRUE(saved);
    ASSERT_TRUE(strategies.delRecordStrategy(a.id));
    EXPECT_EQ(plansText(schedules.getAllLocalRecordSchedules()),
              QStringLiteral("103:%1:1:0 104:-1:1:0").arg(b.id).toStdString());
    EXPECT_TRUE(schedules.getLocalRecordSchedules(a.id).isEmpty());
    std::vector<std::unique_ptr<KvLocalRecordStrategy>> left;
    for (KvLocalRecordStrategy *p : strategies.getAllStrategys())
        left.emplace_back(p);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->id, b.id);
}

// A save that finds no database saved nothing and says so, so that the
// schedule page's busy dialog ends with the failure, not a success.
TEST_F(RecordTables, a_save_without_a_database_reports_the_failure)
{
    std::vector<std::pair<int, bool>> told;
    QObject::connect(&schedules, &KvLocalRecordScheduleTable::dbSaveNotify,
                     [&told](int operation, bool ok) { told.emplace_back(operation, ok); });
    schedules.saveLocalRecordSchedule({plan(101, 1)}, nullptr);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], std::make_pair(0, false));
    EXPECT_TRUE(schedules.getAllLocalRecordSchedules().isEmpty());
}

TEST_F(RecordTables, bindings_are_saved_switched_deleted_and_read_queued)
{
    const quint64 big = quint64(1) << 62;
    bind({plan(big, 7, true, true), plan(5, -1, false, false), plan(6, 7)});
    EXPECT_EQ(plansText(schedules.getLocalRecordSchedules(7)),
              QStringLiteral("%1:7:1:1 6:7:1:0").arg(big).toStdString());
    EXPECT_TRUE(schedules.modifyLocalRecordSchedule({plan(5, -1, true, true), plan(6, 7, false, false)}));
    bool deleted = false;
    inTask([&](kvDataBase *db) { deleted = KvLocalRecordScheduleTable::delPartLocalRecodSchedules({big}, db); });
    EXPECT_TRUE(deleted);
    const std::string expected = "5:-1:1:1 6:7:0:0";
    EXPECT_EQ(plansText(schedules.getAllLocalRecordSchedules()), expected);

    // The queued read: the rows arrive in the answer; a receiver that is gone
    // by then gets nothing and nothing breaks.
    struct Answers : QObject {
        QList<QList<KvLocalRecordPlan>> lists;
        QList<quint64> ok;
        void customEvent(QEvent *e) override
        {
            if (int(e->type()) != kvevent::RecordSchedulesLoaded)
                return;
            auto *ev = static_cast<QLocalPbDataEvent *>(e);
            lists << ev->payload.value<QList<KvLocalRecordPlan>>();
            ok << ev->second;
        }
    };
    auto gone = std::make_unique<Answers>();
    schedules.getAllLocalRecordSchedules(gone.get());
    gone.reset();
    Answers answers;
    schedules.getAllLocalRecordSchedules(&answers);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !answers.lists.isEmpty(); }, 10000));
    EXPECT_EQ(plansText(answers.lists[0]), expected);
    EXPECT_EQ(answers.ok, QList<quint64>{1});
    EXPECT_TRUE(schedules.delAllLocalRecordSchedules());
    EXPECT_TRUE(schedules.getAllLocalRecordSchedules().isEmpty());
}

TEST_F(RecordTables, an_older_strategy_table_gains_exactly_the_missing_period_columns)
{
    QStringList columns;
    inTask([&](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE TLocalRecordStrategy")));
        ASSERT_TRUE(q.exec(QStringLiteral(
            "CREATE TABLE TLocalRecordStrategy(ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, LocalRecordStreamType "
            "INTEGER, RecordType INTEGER, TemplateType INTEGER, SundayPlan TEXT, MondayPlan TEXT, TuesdayPlan TEXT, "
            "WednesdayPlan TEXT, ThursdayPlan TEXT, FridayPlan TEXT, SaturdayPlan TEXT, switchFileTime INTEGER, "
            "SunStr TEXT, WedStr TEXT)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO TLocalRecordStrategy (Name, switchFileTime) VALUES ('old-1', 30)")));
    });
    // As the client's start-up runs it, twice.
    KvLocalRecordStrategyTable::repairLocalColumns();
    KvLocalRecordStrategyTable::repairLocalColumns();
    inTask([&](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA table_info(TLocalRecordStrategy)")));
        while (q.next())
            columns << q.value(1).toString();
    });
    EXPECT_EQ(columns.mid(13).join(QLatin1Char(',')).toStdString(), "SunStr,WedStr,MonStr,TuesStr,ThurStr,FriStr,SatStr");
    std::vector<std::unique_ptr<KvLocalRecordStrategy>> back;
    for (KvLocalRecordStrategy *p : strategies.getAllStrategys())
        back.emplace_back(p);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->switchFileTime, 30);
    EXPECT_EQ(back[0]->weekPeriods.size(), 7); // every day read, without periods
}

TEST_F(RecordTables, the_strategy_manager_finds_adds_and_deletes_strategies_and_reads_the_schedules)
{
    localrecordscheduleModelMng mng;
    KvLocalRecordStrategy *a = mng.addRecordStratrgy(QStringLiteral("Strategy-1"));
    KvLocalRecordStrategy *b = mng.addRecordStratrgy(QStringLiteral("Strategy-2"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(mng.SearchLocalRecordStrategyById(b->id), b);
    EXPECT_EQ(mng.SearchLocalRecordStrategyById(quint64(-1)), nullptr);
    EXPECT_EQ(mng.getLocalRecordStrategy(2), nullptr);
    EXPECT_EQ(mng.getLocalRecordStrategy(-1), nullptr);
    b->switchFileTime = 45;
    EXPECT_TRUE(mng.SaveLocalRecordConfig(b));
    bind({plan(201, qint64(a->id), true, true), plan(202, qint64(b->id))});
    mng.addAlarmManualStrategy(301, true);
    mng.addAlarmManualStrategy(301, true); // once only

    struct Loaded : QObject {
        int events = 0;
        void customEvent(QEvent *e) override
        {
            if (int(e->type()) == kvevent::RecordSchedulesLoaded && static_cast<QDataBaseEvent *>(e)->operation() == 3)
                ++events;
        }
    } loaded;
    const quint64 aId = a->id;
    EXPECT_FALSE(mng.delRecordStratrgy(5));
    ASSERT_TRUE(mng.delRecordStratrgy(0)); // a, with its binding
    EXPECT_EQ(mng.SearchLocalRecordStrategyById(aId), nullptr);
    mng.init(&loaded);
    ASSERT_TRUE(kvtest::waitUntil([&] { return loaded.events == 1; }, 10000));
    ASSERT_EQ(mng.strategyCount(), 1);
    EXPECT_EQ(mng.getLocalRecordStrategy(0)->switchFileTime, 45);
    QList<KvLocalRecordPlan> plans;
    for (KvLocalRecordPlan *p : mng.recordPlans())
        plans << *p;
    EXPECT_EQ(plansText(plans), QStringLiteral("202:%1:1:0").arg(b->id).toStdString());
    ASSERT_EQ(mng.alarmManualPlans().size(), 1);
    EXPECT_EQ(mng.alarmManualPlans()[0]->ChannelID, 301u);
    mng.addAlarmManualStrategy(301, true); // already read from the table
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT count(*) FROM TAlarmAndManualSchedule")),
              QStringList{QStringLiteral("1")});
}

} // namespace
