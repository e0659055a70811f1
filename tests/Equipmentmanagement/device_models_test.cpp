// The device health table over real device objects of a device model, and
// the range text of recording channels.
#include "EquipmentModelAids.h"
#include "KvConnectionBurst.h"
#include "KvTestSupport.h"
#include "KvDeviceHealthModel.h"
#include "ModelTesterGuard.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

TEST(DeviceHealthRanges, recording_channels_read_as_runs)
{
    const struct {
        QList<int> statuses;
        const char *text;
    } cases[] = {
        {{1, 1, 0, 1, 0, 1, 1, 1}, "CH1~CH2; CH4; CH6~CH8; "},
        {{1, 1, 1, 1, 1, 1, 1, 1}, "CH1~CH8; "},
        {{0, 0, 0, 0, 0, 0, 0, 1}, "CH8; "},
        {{1, 0, 1, 0, 0, 0, 0, 0}, "CH1; CH3; "},
        {{0, 2, 5, 0}, "CH2~CH3; "},
        {{0, 0, 0}, ""},
        {{}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KvDeviceHealthModel::recordingRanges(c.statuses), QLatin1String(c.text)) << c.text;
}

class DeviceHealthModelTest : public EquipmentModelTest {};

QJsonObject diskReply(std::initializer_list<QJsonObject> disks)
{
    QJsonArray array;
    for (const QJsonObject &d : disks)
        array.append(d);
    return QJsonObject{{"data", QJsonObject{{"disk_info", array}}}};
}

TEST_F(DeviceHealthModelTest, rows_follow_device_ids_and_leave_switches_out)
{
    DeviceIteminfo *recorder = addDevice(9, "recorder");
    recorder->m_devType = 3;
    recorder->m_connectStatus = 1;
    recorder->getDisgStorageConfig(
        diskReply({QJsonObject{{"free_size", 2048}, {"total_size", 4096}, {"free_time", 7200}, {"total_time", 36000}},
                   QJsonObject{{"free_size", 1024}, {"total_size", 1024}, {"free_time", 0}, {"total_time", 3600}}}),
        0);
    DeviceIteminfo *camera = addDevice(3, "camera");
    camera->m_devType = 4;
    DeviceIteminfo *poe = addDevice(5, "switch");
    poe->m_devType = 7;

    KvDeviceHealthModel health(model.get(), nullptr);
    ModelTesterGuard guard(&health);
    EXPECT_EQ(health.rowCount(), 0); // rebuilt 3 s later or on a status change
    emit model->devConnectStatusChange(9);
    ASSERT_EQ(health.rowCount(), 2);
    EXPECT_EQ(health.columnCount(), 6);
    EXPECT_EQ(health.index(0, 1).data().toString(), QStringLiteral("camera"));
    EXPECT_EQ(health.index(0, 0).data().toInt(), 1);
    EXPECT_EQ(health.index(0, 2).data().toString(), LoadStringFromID(1006));
    EXPECT_EQ(health.index(0, 3).data().toString(), LoadStringFromID(155));
    EXPECT_EQ(health.index(0, 4).data().toString(), LoadStringFromID(155));
    EXPECT_EQ(health.index(1, 1).data().toString(), QStringLiteral("recorder"));
    EXPECT_EQ(health.index(1, 2).data().toString(), LoadStringFromID(1688));
    EXPECT_EQ(health.index(1, 4).data().toString(), QStringLiteral("2G/4G; 1G/1G; "));
    EXPECT_EQ(health.index(1, 5).data(Qt::ToolTipRole).toString(), QStringLiteral("2Hour/10Hour; 0Hour/1Hour; "));
    EXPECT_EQ(health.index(1, 5).data(Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_EQ(health.headerData(4, Qt::Horizontal).toString(), LoadStringFromID(2829) + QStringLiteral(" (G)"));
    EXPECT_EQ(health.headerData(5, Qt::Horizontal).toString(), LoadStringFromID(2829) + QStringLiteral(" (H)"));
    EXPECT_EQ(int(health.flags(health.index(1, 1))), 33);

    // A reply without disks keeps the texts; the first rebuild fires by itself.
    recorder->getDisgStorageConfig(QJsonObject{{"data", QJsonObject{}}}, 0);
    camera->m_connectStatus = 18;
    QSignalSpy reset(&health, &QAbstractItemModel::modelReset);
    ASSERT_TRUE(reset.wait(kvtest::deadlineMs(KvDeviceHealthModel::kFirstRebuildMs + 2000)));
    EXPECT_EQ(health.index(0, 2).data().toString(), LoadStringFromID(1688));
    EXPECT_EQ(health.index(1, 4).data().toString(), QStringLiteral("2G/4G; 1G/1G; "));
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

// A whole site coming back on line: a burst of status changes rebuilds the
// table at once and once more when the burst's window has passed, with the
// devices as they are then; not once per change.
TEST_F(DeviceHealthModelTest, a_burst_of_status_changes_rebuilds_the_table_twice_not_once_per_change)
{
    QList<DeviceIteminfo *> recorders;
    for (int id = 1; id <= 50; ++id) {
        DeviceIteminfo *d = addDevice(id, QStringLiteral("recorder %1").arg(id));
        d->m_devType = 3;
        recorders << d;
    }
    KvDeviceHealthModel health(model.get(), nullptr);
    ModelTesterGuard guard(&health);
    QSignalSpy resets(&health, &QAbstractItemModel::modelReset);
    // The first rebuild after construction comes by itself and shows every
    // change so far: the burst comes after it, so that only the rebuild
    // after the burst can show the burst's last change.
    ASSERT_TRUE(resets.wait(kvtest::deadlineMs(KvDeviceHealthModel::kFirstRebuildMs + 2000)));
    resets.clear();
    const auto change = kvtest::backOnLineInTurn(recorders);
    const kvtest::BurstRebuilds pageShows{
        [&] { return resets.count(); },
        [&] {
            ASSERT_EQ(health.rowCount(), 50);
            EXPECT_EQ(health.index(49, 2).data().toString(), LoadStringFromID(1006))
                << "the table as it was at the first change";
        },
        [&] { return health.index(49, 2).data().toString() == LoadStringFromID(1688); },
        KvDeviceHealthModel::kStatusWindowMs * 10};
    ASSERT_NO_FATAL_FAILURE(kvtest::expectBurstRebuilds(model.get(), change, pageShows));
    for (int r = 0; r < 50; ++r)
        EXPECT_EQ(health.index(r, 2).data().toString(), LoadStringFromID(1688)) << r;
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

TEST_F(DeviceHealthModelTest, only_switches_give_an_empty_table)
{
    addDevice(1)->m_devType = 7;
    KvDeviceHealthModel health(model.get(), nullptr);
    health.updateDevice();
    EXPECT_EQ(health.rowCount(), 0);
}

TEST_F(DeviceHealthModelTest, status_list_answers_only_its_own_role)
{
    kvDeviceStatusModel status;
    ModelTesterGuard guard(&status);
    ASSERT_EQ(status.rowCount(), 4);
    const int ids[] = {1950, 1963, 2015, 2016};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(status.index(r).data(kvDeviceStatusModel::kEntryRole).toString(), LoadStringFromID(ids[r]));
        EXPECT_FALSE(status.index(r).data(Qt::DisplayRole).isValid());
        EXPECT_EQ(status.index(r).data(Qt::TextAlignmentRole).toInt(), 132);
    }
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

} // namespace
