// The alarm schedule list against a real alarm schedule table in a temporary
// SQLite file: built-in rows, the check summary, adds, edits and deletes, and
// channels moved to schedule 1 when their schedule goes.
#include "ControlsFixture.h"
#include "KvScheduleModel.h"
#include "ModelTesterGuard.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

// The alarm area's store, reduced to what the list uses: the table
// TAlarmSchedule and the channels' schedule references.
class SqliteScheduleStore : public KvScheduleStore {
public:
    explicit SqliteScheduleStore(const QString &path)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("schedule_test"));
        m_db.setDatabaseName(path);
        m_db.open();
        exec("CREATE TABLE TAlarmSchedule (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, SundayPlan BIGINT, "
             "MondayPlan BIGINT, TuesdayPlan BIGINT, WednesdayPlan BIGINT, ThursdayPlan BIGINT, "
             "FridayPlan BIGINT, SaturdayPlan BIGINT)");
        exec("CREATE TABLE TChannelAlarm (ChannelID INTEGER, ScheduleID INTEGER)");
        ScheduleInfo off;
        off.name = "OFF";
        ScheduleInfo on;
        on.name = "ON";
        on.plan.fill(1);
        ScheduleInfo weekdays;
        weekdays.name = "5*24";
        for (int day = 1; day <= 5; ++day)
            weekdays.setDayBits(day, (qint64(1) << ScheduleInfo::kSlotsPerDay) - 1);
        for (ScheduleInfo *s : {&off, &on, &weekdays})
            addAlarmSchedule(s);
        for (ScheduleInfo *s : {&off, &on, &weekdays})
            m_loaded.push_back(std::make_unique<ScheduleInfo>(*s));
    }
    ~SqliteScheduleStore() override
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("schedule_test"));
    }

    QList<const ScheduleInfo *> loadedSchedules() const override
    {
        QList<const ScheduleInfo *> list;
        for (const auto &s : m_loaded)
            list << s.get();
        return list;
    }
    bool addAlarmSchedule(ScheduleInfo *info) override
    {
        QSqlQuery q(m_db);
        q.prepare("INSERT INTO TAlarmSchedule (Name, SundayPlan, MondayPlan, TuesdayPlan, WednesdayPlan, "
                  "ThursdayPlan, FridayPlan, SaturdayPlan) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        bindNameAndPlan(q, info);
        if (refuse || !q.exec())
            return false;
        info->id = q.lastInsertId().toULongLong();
        return true;
    }
    bool modifyAlarmSchedule(ScheduleInfo *info) override
    {
        QSqlQuery q(m_db);
        q.prepare("UPDATE TAlarmSchedule SET Name = ?, SundayPlan = ?, MondayPlan = ?, TuesdayPlan = ?, "
                  "WednesdayPlan = ?, ThursdayPlan = ?, FridayPlan = ?, SaturdayPlan = ? WHERE ID = ?");
        bindNameAndPlan(q, info);
        q.addBindValue(qint64(info->id));
        return !refuse && q.exec();
    }
    bool delAlarmSchedule(ScheduleInfo *info) override
    {
        if (refuse || refuseId == info->id)
            return false;
        QSqlQuery q(m_db);
        q.prepare("DELETE FROM TAlarmSchedule WHERE ID = ?");
        q.addBindValue(qint64(info->id));
        return q.exec();
    }
    void resetDelSchedule(const QList<quint64> &ids) override
    {
        for (quint64 id : ids) {
            QSqlQuery q(m_db);
            q.prepare("UPDATE TChannelAlarm SET ScheduleID = 1 WHERE ScheduleID = ?");
            q.addBindValue(qint64(id));
            q.exec();
        }
    }

    void exec(const QString &sql) { QSqlQuery(m_db).exec(sql); }
    QStringList names() const
    {
        QStringList out;
        QSqlQuery q(QStringLiteral("SELECT Name FROM TAlarmSchedule ORDER BY ID"), m_db);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    QList<int> channelSchedules() const
    {
        QList<int> out;
        QSqlQuery q(QStringLiteral("SELECT ScheduleID FROM TChannelAlarm ORDER BY ChannelID"), m_db);
        while (q.next())
            out << q.value(0).toInt();
        return out;
    }
    qint64 dayPlan(quint64 id, const char *column) const
    {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT %1 FROM TAlarmSchedule WHERE ID = ?").arg(QLatin1String(column)));
        q.addBindValue(qint64(id));
        q.exec();
        return q.next() ? q.value(0).toLongLong() : -1;
    }

    bool refuse = false;
    quint64 refuseId = 0;

private:
    // The name, then one 64-bit integer per day, Sunday first.
    static void bindNameAndPlan(QSqlQuery &q, const ScheduleInfo *info)
    {
        q.addBindValue(info->name);
        for (int day = 0; day < ScheduleInfo::kDays; ++day)
            q.addBindValue(info->dayBits(day));
    }

    QSqlDatabase m_db;
    std::vector<std::unique_ptr<ScheduleInfo>> m_loaded;
};

class ScheduleModelTest : public EnglishWidgetsFixture {
protected:
    void SetUp() override
    {
        EnglishWidgetsFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        store = std::make_unique<SqliteScheduleStore>(m_dir.filePath("Alarm.db"));
    }
    void TearDown() override
    {
        store.reset();
        EnglishWidgetsFixture::TearDown();
    }
    static std::array<quint8, ScheduleInfo::kPlanBytes> planWithSlot(int slot)
    {
        std::array<quint8, ScheduleInfo::kPlanBytes> plan{};
        plan[slot] = 1;
        return plan;
    }
    QTemporaryDir m_dir;
    std::unique_ptr<SqliteScheduleStore> store;
};

TEST_F(ScheduleModelTest, loads_the_three_first_schedules_with_titles_and_roles)
{
    KvScheduleModel model(store.get());
    ModelTesterGuard guard(&model);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 5);
    EXPECT_EQ(model.index(2, 1).data().toString(), QStringLiteral("5*24"));
    EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).toInt(), 0);
    EXPECT_EQ(model.index(1, 4).data(Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_EQ(model.index(1, 2).data(KvScheduleModel::kButtonStateRole).toInt(), 0);
    EXPECT_EQ(model.index(1, 2).internalPointer(), model.schedules().at(1));
    EXPECT_FALSE(model.index(3, 0).isValid());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral(" "));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), LoadStringFromID(919));
    EXPECT_EQ(model.headerData(4, Qt::Horizontal).toString(), QString());
    EXPECT_EQ(int(model.flags(model.index(0, 0))), int(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
    // "5*24": Monday to Friday every slot, weekend none.
    const ScheduleInfo *weekdays = model.schedules().at(2);
    EXPECT_EQ(weekdays->plan[ScheduleInfo::slotOf(1, 0, 0)], 1);
    EXPECT_EQ(weekdays->plan[ScheduleInfo::slotOf(5, 23, 45)], 1);
    EXPECT_EQ(weekdays->plan[ScheduleInfo::slotOf(6, 12, 0)], 0);
    EXPECT_EQ(store->dayPlan(3, "SaturdayPlan"), 0);
    EXPECT_EQ(store->dayPlan(2, "SaturdayPlan"), (qint64(1) << 48) - 1);
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

TEST_F(ScheduleModelTest, check_summary_ignores_the_two_built_in_rows)
{
    KvScheduleModel model(store.get());
    ModelTesterGuard guard(&model);
    QSignalSpy summary(&model, &KvScheduleModel::checkStateToHeaderView);
    // Only the built-in rows: ticking them counts nothing and deletes nothing.
    model.addSchInfo("extra", planWithSlot(0).data());
    model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(summary.last().at(0).toInt(), 0);
    model.setData(model.index(2, 3), Qt::Checked, Qt::CheckStateRole); // any column
    EXPECT_EQ(summary.last().at(0).toInt(), 1);
    model.setData(model.index(3, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(summary.last().at(0).toInt(), 2);
    model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(summary.last().at(0).toInt(), 2);
    model.setData(model.index(3, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(summary.last().at(0).toInt(), 1);

    const int before = summary.size();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(model.setData(model.index(2, 1), "name", Qt::DisplayRole));
    EXPECT_TRUE(changed.isEmpty());
    // The header's box ticks every row, the first two too, without a summary.
    model.onCheckStateChange(Qt::Checked);
    EXPECT_EQ(summary.size(), before);
    for (int r = 0; r < model.rowCount(); ++r)
        EXPECT_EQ(model.index(r, 0).data(Qt::CheckStateRole).toInt(), 2) << r;
    model.analyseDataChange();
    EXPECT_EQ(summary.last().at(0).toInt(), 2);
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

TEST_F(ScheduleModelTest, only_two_rows_tick_to_nothing_and_are_never_deleted)
{
    store->exec("DELETE FROM TAlarmSchedule WHERE ID = 3");
    KvScheduleModel full(store.get());
    full.deleteSchInfo(2); // "5*24" goes, leaving the built-in two
    ASSERT_EQ(full.rowCount(), 2);
    QSignalSpy summary(&full, &KvScheduleModel::checkStateToHeaderView);
    full.setData(full.index(0, 0), Qt::Checked, Qt::CheckStateRole);
    full.setData(full.index(1, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(summary.last().at(0).toInt(), 0);
    EXPECT_FALSE(full.deleteSelectInfo());
    full.deleteSchInfo(0);
    full.deleteSchInfo(1);
    EXPECT_EQ(full.rowCount(), 2);
    EXPECT_EQ(store->names(), (QStringList{"OFF", "ON"}));
}

TEST_F(ScheduleModelTest, deleting_used_schedules_moves_their_channels_to_schedule_one)
{
    KvScheduleModel model(store.get());
    ModelTesterGuard guard(&model);
    model.addSchInfo("night", planWithSlot(ScheduleInfo::slotOf(0, 22, 30)).data());
    model.addSchInfo("noon", planWithSlot(ScheduleInfo::slotOf(3, 12, 0)).data());
    ASSERT_EQ(model.rowCount(), 5);
    const quint64 night = model.schedules().at(3)->id;
    const quint64 noon = model.schedules().at(4)->id;
    EXPECT_EQ(store->dayPlan(night, "SundayPlan"), qint64(1) << 45);
    store->exec(QStringLiteral("INSERT INTO TChannelAlarm VALUES (1, %1), (2, 2), (3, %2), (4, 3)").arg(night).arg(noon));

    QSignalSpy summary(&model, &KvScheduleModel::checkStateToHeaderView);
    model.deleteSchInfo(3);
    EXPECT_EQ(store->names(), (QStringList{"OFF", "ON", "5*24", "noon"}));
    EXPECT_EQ(store->channelSchedules(), (QList<int>{1, 2, int(noon), 3}));
    EXPECT_EQ(summary.size(), 1);

    // Ticked rows go, the built-in ones stay even when ticked; a refused
    // delete keeps its row and the walk goes on.
    model.onCheckStateChange(Qt::Checked);
    store->refuseId = 3;
    EXPECT_TRUE(model.deleteSelectInfo());
    model.refresh();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(2, 1).data().toString(), QStringLiteral("5*24"));
    EXPECT_EQ(store->names(), (QStringList{"OFF", "ON", "5*24"}));
    EXPECT_EQ(store->channelSchedules(), (QList<int>{1, 2, 1, 3}));
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

TEST_F(ScheduleModelTest, refused_stores_change_nothing_but_a_modify_in_memory)
{
    KvScheduleModel model(store.get());
    ModelTesterGuard guard(&model);
    model.modifySchInfo(2, "weekdays", planWithSlot(7).data());
    EXPECT_EQ(store->names().at(2), QStringLiteral("weekdays"));
    EXPECT_EQ(store->dayPlan(3, "SundayPlan"), qint64(1) << 7);

    store->refuse = true;
    QSignalSpy summary(&model, &KvScheduleModel::checkStateToHeaderView);
    model.addSchInfo("lost", planWithSlot(0).data());
    EXPECT_EQ(model.rowCount(), 3);
    model.deleteSchInfo(2);
    EXPECT_EQ(model.rowCount(), 3);
    model.modifySchInfo(2, "kept in memory", planWithSlot(1).data());
    EXPECT_EQ(model.index(2, 1).data().toString(), QStringLiteral("kept in memory"));
    EXPECT_EQ(store->names().at(2), QStringLiteral("weekdays"));
    EXPECT_TRUE(summary.isEmpty());
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

TEST_F(ScheduleModelTest, button_states_signal_only_changes)
{
    KvScheduleModel model(store.get());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setIconState(model.index(1, 2), 1);
    model.setIconState(model.index(1, 2), 1);
    EXPECT_EQ(changed.size(), 1);
    model.setIconState(model.index(2, 3), 2);
    model.setIconState(model.index(2, 1), 2); // not a button
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(model.index(2, 3).data(KvScheduleModel::kButtonStateRole).toInt(), 2);
    changed.clear();
    model.clearIconState();
    EXPECT_EQ(changed.size(), 2);
    model.clearIconState();
    EXPECT_EQ(changed.size(), 2);
}

} // namespace
