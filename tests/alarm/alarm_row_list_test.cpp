// The engine's row list: the display filter, the caps of 500, eviction of the
// oldest shown row, clearing while a snapshot runs and handling notes.
#include "DeviceIteminfo.h"
#include "KvAlarmEventModel.h"
#include "Model_ServiceLocator.h"
#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"
#include "kvChannelData.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Drives the alarm engine with rows built by hand and compares its two views of them: rows(),
// which holds shown and hidden rows, and eventModel()->rows(), which holds those the display
// filter passes. Both run newest first. A row belongs to the engine once added, and leaving the
// list deletes it unless m_capturePending is set; then releaseCapture() deletes it. The tests
// watch this through QPointer and run no event loop, so a deletion has to have happened by the
// time the call returns.
class QuietEnv : public KvAlarmRowEnv {
public:
    QString text(int id) override { return QString::number(id); }
    void refreshTable() override {}
    void addDeviceAlarmLog(DeviceIteminfo *, int, const QDateTime &, const QString &) override {}
};

class AlarmRowListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KvAlarmRowEnv::set(&env);
        Model_ServiceLocator::kv_nLoginType = 0;
        channel.setTreeItemName(QStringLiteral("Gate"));
    }
    // The installed pointer refers to a member of this fixture, so it is taken back before the
    // fixture is destroyed.
    void TearDown() override { KvAlarmRowEnv::set(nullptr); }

    // The row has no owner until it is passed to addAlarmRow(). The level is set after
    // construction, so it must be in place before the add, when the filter first looks at it.
    alarm_modelitem *row(int type, int level = 0)
    {
        AlarmCache a;
        a.type = type;
        a.state = 1;
        a.time = QDateTime::currentDateTime();
        auto *r = new alarm_modelitem(&device, a, &channel);
        r->m_level = level;
        return r;
    }

    QuietEnv env;
    DeviceIteminfo device;
    kvChannelData channel;
    // Declared last and so destroyed first, while the device and channel its rows were built with
    // still exist.
    alarm_tablemodel engine;
};

TEST_F(AlarmRowListTest, default_filter_shows_the_listed_classes_and_levels)
{
    struct Case {
        int type;
        int level;
        bool shown;
    };
    // A row needs both a passing class and a passing level: ALARM_MOTION shows at level 0 but not
    // at 4, while ALARM_SENSOR stays hidden even at level 0.
    const Case cases[] = {{ALARM_MOTION, 0, true},       {ALARM_PID, 3, true},          {ALARM_FIRE, 1, true},
                          {ALARM_PIR, 2, true},          {ALARM_OFFLINE, 0, true},      {ALARM_MOTION, 4, false},
                          {ALARM_SOUND_DETECT, 0, true}, {ALARM_SENSOR, 0, false},      {ALARM_FACE, 0, true},
                          {30, 0, false}};
    for (const Case &c : cases) {
        alarm_modelitem *r = row(c.type, c.level);
        engine.addAlarmRow(r);
        // m_inList follows membership of the full list, so it is true for hidden rows too.
        EXPECT_TRUE(r->m_inList);
        EXPECT_EQ(engine.eventModel()->rows().contains(r), c.shown) << c.type << " level " << c.level;
    }
    // Every row stays in the list, shown or not, newest first.
    ASSERT_EQ(engine.rows().size(), int(std::size(cases)));
    EXPECT_EQ(engine.rows().front()->m_type, 30);

    // Init(true) widens the filter: ALARM_SENSOR at level 0, hidden in the cases above, now
    // reaches the model.
    engine.Init(true);
    engine.addAlarmRow(row(ALARM_SENSOR));
    EXPECT_EQ(engine.eventModel()->rows().front()->m_type, ALARM_SENSOR);
}

TEST_F(AlarmRowListTest, filter_change_shows_rows_again_and_always_keeps_device_classes)
{
    alarm_modelitem *pir = row(ALARM_PIR);
    alarm_modelitem *motion = row(ALARM_MOTION);
    alarm_modelitem *hdd = row(ALARM_HDD);
    alarm_modelitem *offline = row(ALARM_OFFLINE);
    alarm_modelitem *chmode = row(ALARM_CHMODE);
    for (alarm_modelitem *r : {pir, motion, hdd, offline, chmode})
        engine.addAlarmRow(r);

    // With no class chosen, the three device classes still pass at level 0.
    engine.setShowAlarmType({}, {0});
    EXPECT_EQ(engine.eventModel()->rows(), (QList<alarm_modelitem *>{chmode, offline, hdd}));

    // The rows keep their list order when shown again: pir was added first, so it comes last
    // although it has only just reappeared.
    engine.setShowAlarmType({ALARM_PIR}, {0});
    EXPECT_EQ(engine.eventModel()->rows(), (QList<alarm_modelitem *>{chmode, offline, hdd, pir}));

    // The level test has no exception for device classes: an empty level set hides all five rows,
    // which still stay in the list.
    engine.setShowAlarmType({ALARM_PIR, ALARM_MOTION}, {});
    EXPECT_TRUE(engine.eventModel()->rows().isEmpty());
    EXPECT_EQ(engine.rows().size(), 5);
}

TEST_F(AlarmRowListTest, the_501st_shown_row_evicts_and_deletes_the_oldest)
{
    QPointer<alarm_modelitem> oldest = row(ALARM_MOTION);
    engine.addAlarmRow(oldest);
    // Counting starts at 1 because the oldest row is already in, so the model ends exactly full
    // with nothing evicted.
    for (int i = 1; i < KvAlarmEventModel::kMaxRows; ++i)
        engine.addAlarmRow(row(ALARM_MOTION));
    EXPECT_EQ(engine.eventModel()->rowCount(), KvAlarmEventModel::kMaxRows);
    ASSERT_FALSE(oldest.isNull());
    // The QPointer turns null on deletion, so the address is kept apart to check the signal's
    // second argument, the evicted row.
    alarm_modelitem *oldestRaw = oldest.data();

    QSignalSpy added(engine.eventModel(), &KvAlarmEventModel::addAlarm);
    alarm_modelitem *newest = row(ALARM_MOTION);
    engine.addAlarmRow(newest);
    EXPECT_EQ(engine.eventModel()->rowCount(), KvAlarmEventModel::kMaxRows);
    EXPECT_EQ(engine.eventModel()->rows().front(), newest);
    EXPECT_TRUE(oldest.isNull());
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.at(0).at(0).value<alarm_modelitem *>(), newest);
    // The removed row is gone by now: compare the pointer without touching it.
    EXPECT_EQ(*static_cast<alarm_modelitem *const *>(added.at(0).at(1).constData()), oldestRaw);
    EXPECT_EQ(engine.rows().size(), KvAlarmEventModel::kMaxRows);
    EXPECT_FALSE(engine.rows().contains(oldestRaw));
}

TEST_F(AlarmRowListTest, evicted_row_with_pending_snapshot_lives_until_its_snapshot_ends)
{
    QPointer<alarm_modelitem> oldest = row(ALARM_MOTION);
    oldest->m_capturePending = true;
    engine.addAlarmRow(oldest);
    // Starting at 0 adds one row more than the cap allows beside the oldest, so the last add
    // evicts it.
    for (int i = 0; i < KvAlarmEventModel::kMaxRows; ++i)
        engine.addAlarmRow(row(ALARM_MOTION));
    ASSERT_FALSE(oldest.isNull());
    EXPECT_FALSE(engine.rows().contains(oldest.data()));
    EXPECT_FALSE(oldest->m_inList);
    engine.releaseCapture(oldest);
    EXPECT_TRUE(oldest.isNull());
}

TEST_F(AlarmRowListTest, hidden_rows_are_trimmed_on_add_to_500)
{
    QList<QPointer<alarm_modelitem>> made;
    // Hidden rows are not counted by the model; the list still keeps only 500.
    for (int i = 0; i < alarm_tablemodel::kMaxListRows; ++i) {
        made << row(ALARM_MOTION, 4);
        engine.addAlarmRow(made.back());
    }
    // Set before the list overflows, since the next add already pushes this row out.
    made.front()->m_capturePending = true;
    for (int i = 0; i < 20; ++i) {
        made << row(ALARM_MOTION, 4);
        engine.addAlarmRow(made.back());
    }
    // 520 rows were added and 500 stay: indexes 0 to 19 leave and 20 is the oldest one kept, hence
    // the checks on both sides of that border.
    EXPECT_EQ(engine.rows().size(), alarm_tablemodel::kMaxListRows);
    EXPECT_EQ(engine.rows().front(), made.back().data());
    EXPECT_TRUE(made.at(1).isNull());
    EXPECT_TRUE(made.at(19).isNull());
    EXPECT_FALSE(made.at(20).isNull());
    // Its snapshot still runs: kept until released.
    ASSERT_FALSE(made.front().isNull());
    EXPECT_FALSE(made.front()->m_inList);
    engine.releaseCapture(made.front());
    EXPECT_TRUE(made.front().isNull());
}

TEST_F(AlarmRowListTest, trimmed_row_that_was_shown_leaves_the_model_first)
{
    // One shown row, then 500 hidden ones push it out of the list.
    QPointer<alarm_modelitem> shownRow = row(ALARM_MOTION);
    engine.addAlarmRow(shownRow);
    // The model holds a single row, far below its own cap, so it is the list's trimming that must
    // take the row out of the model before deleting it; otherwise the model would keep a dangling
    // pointer.
    for (int i = 0; i < alarm_tablemodel::kMaxListRows; ++i)
        engine.addAlarmRow(row(ALARM_MOTION, 4));
    EXPECT_TRUE(shownRow.isNull());
    EXPECT_EQ(engine.eventModel()->rowCount(), 0);
    EXPECT_EQ(engine.rows().size(), alarm_tablemodel::kMaxListRows);
}

TEST_F(AlarmRowListTest, refresh_shows_the_listed_rows_the_filter_lets_through)
{
    alarm_modelitem *pir = row(ALARM_PIR, 1);
    alarm_modelitem *deep = row(ALARM_MOTION, 3);
    engine.addAlarmRow(pir);
    engine.addAlarmRow(deep);
    engine.setShowAlarmType({ALARM_PIR}, {0, 1, 2});
    EXPECT_EQ(engine.eventModel()->rows(), QList<alarm_modelitem *>{pir});
    QSignalSpy widths(&engine, &alarm_tablemodel::SetTableColumnWidth);
    // Writing the fields does not refilter anything; RefreshTable() does. Both must change, as
    // ALARM_MOTION and level 3 each fail the current filter. The row was added after pir, so it
    // appears in front.
    deep->m_type = ALARM_PIR;
    deep->m_level = 2;
    engine.RefreshTable();
    EXPECT_EQ(engine.eventModel()->rows(), (QList<alarm_modelitem *>{deep, pir}));
    EXPECT_EQ(widths.size(), 1);
}

TEST_F(AlarmRowListTest, clear_list_deletes_rows_empties_the_model_and_tells_the_map)
{
    QPointer<alarm_modelitem> plain = row(ALARM_MOTION);
    QPointer<alarm_modelitem> snapping = row(ALARM_IO);
    snapping->m_capturePending = true;
    engine.addAlarmRow(plain);
    engine.addAlarmRow(snapping);
    QSignalSpy emap(&engine, &alarm_tablemodel::clearAllAlarmForEmap);

    engine.clearList();
    EXPECT_TRUE(engine.rows().isEmpty());
    EXPECT_EQ(engine.eventModel()->rowCount(), 0);
    // One signal for the whole clear, not one for each row.
    EXPECT_EQ(emap.size(), 1);
    EXPECT_TRUE(plain.isNull());
    // The snapshot job still writes into its row; it goes when the job ends.
    ASSERT_FALSE(snapping.isNull());
    EXPECT_FALSE(snapping->m_inList);
    engine.releaseCapture(snapping);
    EXPECT_TRUE(snapping.isNull());
}

TEST_F(AlarmRowListTest, released_snapshot_of_a_listed_row_keeps_the_row)
{
    QPointer<alarm_modelitem> r = row(ALARM_MOTION);
    r->m_capturePending = true;
    engine.addAlarmRow(r);
    // Releasing deletes only a row that has left the list; for a listed one it just clears the
    // pending flag.
    engine.releaseCapture(r);
    ASSERT_FALSE(r.isNull());
    EXPECT_FALSE(r->m_capturePending);
    EXPECT_TRUE(engine.rows().contains(r.data()));
}

TEST_F(AlarmRowListTest, handling_note_goes_to_the_row_with_that_identity)
{
    alarm_modelitem *a = row(ALARM_MOTION);
    alarm_modelitem *b = row(ALARM_IO);
    engine.addAlarmRow(a);
    engine.addAlarmRow(b);
    QSignalSpy req(&engine, &alarm_tablemodel::updateProcessReq);

    engine.updateProcess(a->m_id, {QStringLiteral("ann"), QStringLiteral("checked"), QStringLiteral("t")});
    ASSERT_EQ(req.size(), 1);
    EXPECT_EQ(req.at(0).at(0).toULongLong(), a->m_id);
    ASSERT_EQ(a->m_processRecords.size(), 1);
    EXPECT_EQ(a->m_processRecords.front().note, QStringLiteral("checked"));
    EXPECT_TRUE(b->m_processRecords.isEmpty());

    // No listed row has this id, so nothing is recorded and the spy still holds only the first
    // request.
    engine.updateProcess(b->m_id + 1000, {QStringLiteral("ann"), QStringLiteral("gone"), QStringLiteral("t")});
    EXPECT_EQ(req.size(), 1);
}

} // namespace
