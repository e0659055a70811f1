// The event download dialog's own run of device records and local copies,
// over a real device session object whose library calls go to the recording
// fake of the device SDK wrapper: the test plays the library's reports and,
// as the library would, writes what reached the disk into the target; the
// disk is a real small one of the test's own.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FakeSdk.h"
#include "EventDownloadStart.h"
#include "KvEventDownloadWidget.h"
#include "KvSmallDisk.h"
#include "KvOneDeviceTree.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvTreeEnv.h"
#include "kv_sdk_wrapper.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr quint64 kDevice = 9;

// A device's storage error, or a local copy that ends short, after the file
// got 36 s of the two-minute record: on a full disk it is told as a full
// disk, on a disk that takes no writes as a file not written; both say how
// far it got, as the file holds it once its writer finished it.
struct StorageCase {
    const char *name;
    bool full; // else the disk is made read-only
    bool localCopy; // the workstation's own record, copied by the converter
    int text;
};

class EventDownloadDialogDisk : public ::testing::TestWithParam<StorageCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        FakeSdk::instance().reset();
        kvtest::installOneDevice(env, device, channel);
        // What the player reads of the file the library wrote. The writer
        // finishes the file only as its session ends (a download's worker, a
        // copy's converter close it then, however late): before that a
        // reader finds the first frame alone, as in an MP4 without its index.
        FakeSdk::instance().script("kv_get_file_time_v1", [](FakeCall &call) {
            auto *p = static_cast<get_file_time_v1_param *>(call.pointers.at(0));
            const bool finished =
                FakeSdk::instance().count("kv_stop_download") + FakeSdk::instance().count("kv_stop_convert_file") > 0;
            qstrncpy(p->out,
                     finished ? "{\"begin time\":\"2024-03-05 09:40:00\",\"end time\":\"2024-03-05 09:40:36\"}"
                              : "{\"begin time\":\"2024-03-05 09:40:00\",\"end time\":\"2024-03-05 09:40:00\"}",
                     size_t(p->size));
            return std::intptr_t(0);
        });
    }
    void TearDown() override
    {
        devBase *conn = device.m_conn;
        device.m_conn = nullptr;
        devBase::destroyDev(&conn);
        kvTreeEnv::install(nullptr);
    }
    QTemporaryDir dir;
    kvtest::OneDeviceTreeEnv env{kDevice};
    DeviceIteminfo device{nullptr};
    kvChannelData channel;
};

TEST_P(EventDownloadDialogDisk, a_device_record_whose_file_cannot_be_written_is_told_with_how_far_it_got)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    if (LoadStringFromID(4350).isEmpty())
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    const StorageCase &c = GetParam();
    const QString small = dir.path() + QStringLiteral("/small");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(small, 16LL << 20, &error)) << error.toStdString();

    recordInfo record;
    record.index = 3;
    record.dateText = QStringLiteral("05/03/2024");
    record.startTimeText = QStringLiteral("09:40:00");
    record.endTimeText = QStringLiteral("09:42:00");
    record.sizeBytes = 4 << 20;
    if (c.localCopy)
        record.localFilePath = dir.path() + QStringLiteral("/event.264");
    KvEventDownloadWidget dialog;
    dialog.m_bRemoteRecord = !c.localCopy;
    dialog.SetChanneInfo({&channel}, {record});
    kvtest::startMp4Download(dialog, small);
    ASSERT_TRUE(dialog.isTransferring());
    const std::vector<FakeCall> starts =
        FakeSdk::instance().callsOf(c.localCopy ? "kv_start_convert_file" : "kv_start_download_by_file");
    ASSERT_EQ(starts.size(), 1u);
    const QString target = QJsonDocument::fromJson(QByteArray(starts[0].texts.at(0).c_str()))
                               .object()
                               .value(c.localCopy ? "target file" : "file name")
                               .toString();
    ASSERT_TRUE(target.startsWith(small)) << target.toStdString();
    // The library's file, as far as the disk took it.
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray(64 * 1024, 'x')), 64 * 1024);
    }
    ASSERT_TRUE(c.full ? kvtest::fillDisk(small, 64 * 1024) : kvtest::setDiskReadOnly(small, true));
    // The library's report of the write failure (the converter's, of a copy
    // that ends short).
    const FakeCall &call = starts[0];
    const size_t cbAt = call.pointers.size() - 2;
    auto cb = reinterpret_cast<kv_status_callback>(call.pointers.at(cbAt));
    cb(c.localCopy ? "{\"progress\":-1}" : "{\"status\":\"storage record file err\"}", call.pointers.at(cbAt + 1));
    ASSERT_TRUE(kvtest::waitUntil([&] { return !dialog.isTransferring(); }, 10000));
    EXPECT_EQ(dialog.doneCount(), 0);
    ASSERT_TRUE(Msg()->popup() && Msg()->popup()->isVisible());
    EXPECT_EQ(Msg()->popup()->textLabel()->text(),
              LoadStringFromID(c.text).arg(QStringLiteral("0:00:36"), QStringLiteral("0:02:00")));
    kvtest::savePicture(Msg()->popup()->grab().toImage(),
                        QStringLiteral("event_download_storage_error_%1.png").arg(QLatin1String(c.name)));
    // The device session, or the conversion, was ended (and with it the file finished).
    EXPECT_EQ(FakeSdk::instance().count(c.localCopy ? "kv_stop_convert_file" : "kv_stop_download"), 1);
}

INSTANTIATE_TEST_SUITE_P(Disks, EventDownloadDialogDisk,
                         ::testing::Values(StorageCase{"full", true, false, 4350},
                                           StorageCase{"read_only", false, false, 4351},
                                           StorageCase{"full_local_copy", true, true, 4350},
                                           StorageCase{"read_only_local_copy", false, true, 4351}),
                         [](const ::testing::TestParamInfo<StorageCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
