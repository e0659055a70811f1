// The recorder's clip of an ended alarm, fetched from the device simulator
// through the real device wrapper: the day search finds the recording, the
// download by time writes the local file (ffprobe reads its frames) and the
// file gets its row in the alarm record index.
#include "../database/DbTestSupport.h"
#include "DeviceIteminfo.h"
#include "DownloadRecordings.h"
#include "DownloadSim.h"
#include "KvAlarmRowEnv.h"
#include "KvAppSettings.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalAlarmTable.h"
#include "KvTestSupport.h"
#include "PreviewTestEnv.h"
#include "RecorderSim.h"
#include "WrapperTestDevice.h"
#include "alarmDownloadRec.h"
#include "alarm_modelitem.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "record/KvFrameHead.h"
#include "kvVendorDispatch.h"

#include <QFileInfo>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace downloadpeer {

// The record writer of downloaded files needs the codec libraries.
class CodecEnv : public ::testing::Environment {
public:
    void SetUp() override { ffmpeg_load::LoadDll(nullptr); }
};
KV_TEST_ENVIRONMENT(CodecEnv);

constexpr int kWaitMs = 60000;

class QuietRows : public KvAlarmRowEnv {
public:
    QString text(int id) override { return QStringLiteral("T%1").arg(id); }
    void refreshTable() override {}
};

// The client's sessions; the test's device object is not logged in through the tree.
class SessionDevice : public KvAlarmDownloadDevice {
public:
    bool canDownload(kvChannelData *node) override
    {
        DeviceIteminfo *d = node ? node->getDevice() : nullptr;
        return d && d->m_conn;
    }
};

TEST(AlarmDownloadPeer, the_clip_of_the_alarm_window_is_downloaded_probed_and_indexed)
{
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    KvAppSettings *s = KvAppSettings::instance();
    ASSERT_NE(s, nullptr);
    const QString savedVideo = s->file_video.defaultValue();
    // The video folder is there, as the client's start makes its own.
    QDir().mkpath(dir.path() + QStringLiteral("/video"));
    s->file_video.setDefaultValue(dir.path() + QStringLiteral("/video"));
    QuietRows rowsEnv;
    KvAlarmRowEnv::set(&rowsEnv);
    pvtest::Env env;
    kvTreeEnv::install(&env);

    // The recorder's catalogue: the recording on channel 1, a motion recording of 60 s.
    devsim::RecorderCatalog catalog;
    devsim::Recording kept;
    kept.begin_s = std::int64_t(devsim::fixture_base_time_us / 1000000);
    kept.end_s = kept.begin_s + 60;
    kept.types = 4;
    kept.size_bytes = 1 << 20;
    catalog.add(1, kept);
    kvwraptest::WrapperTestDevice sim;
    catalog.install(sim.sim()); // the catalogue outlives the simulator that calls it
    devsim::DownloadDevice dl(sim.sim());
    auto rec = kvwraptest::recording(2);
    // The simulator serves a download by time from the recording that ends where the window ends.
    rec.end = kvwraptest::record_time(devsim::fixture_base_time_us + 40ull * 1000000ull);
    dl.script({rec});
    DeviceIteminfo recorder(nullptr);
    recorder.m_id = 1;
    recorder.m_conn = devBase::createDev(0);
    // The session takes the simulator fixture's logged-in device in place of
    // the one it made: that one is ended here, not dropped.
    qt_destroy_device(0, recorder.m_conn->m_devHandle);
    recorder.m_conn->m_devHandle = sim.login();
    ASSERT_NE(recorder.m_conn->m_devHandle, nullptr) << sim.status().joined();
    env.devs[1] = &recorder;
    kvChannelData channel;
    channel.setID(101);
    channel.setDeviceID(1);
    channel.setNO(1);

    KvLocalAlarmRecordFileInfoTable index;
    KvLocalAlarmTable flags;
    SessionDevice sessions;
    {
        alarmDownloadRec downloader(&index, &flags, &sessions);
        QSignalSpy done(&downloader, &alarmDownloadRec::downloadFileSig);
        // The alarm ended 40 s into the recording; the window opens 10 s before its begin.
        const QDateTime recordBegin = QDateTime::fromMSecsSinceEpoch(qint64(devsim::fixture_base_time_us / 1000));
        AlarmCache alarm;
        alarm.type = 3;
        alarm.channel = 1;
        alarm.state = 1;
        alarm.time = recordBegin.addSecs(40);
        alarm_modelitem row(&recorder, alarm, &channel);
        downloader.startDownload(&channel, recordBegin.addSecs(10 - 10), alarm.time, row);
        ASSERT_TRUE(kvtest::waitUntil([&] { return done.size() == 1; }, kWaitMs))
            << "searching " << downloader.searching() << " downloading " << downloader.downloading();
        EXPECT_TRUE(done.at(0).at(1).toBool());
        const QString file = done.at(0).at(0).toString();
        EXPECT_EQ(row.m_recordPath, file);
        EXPECT_TRUE(row.m_recordStatus);
        EXPECT_TRUE(file.contains(QLatin1String("/video/")));

        QProcess p;
        p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                                            QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                            QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name,nb_read_frames"),
                                            QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
        ASSERT_TRUE(p.waitForFinished(kvtest::deadlineMs(kWaitMs)));
        EXPECT_EQ(p.exitCode(), 0) << file.toStdString();
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed().toStdString(),
                  "h264," + std::to_string(rec.frames.size()));

        QStringList got;
        DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([&](kvDataBase *db) {
            QSqlQuery q(*db->getDB());
            q.exec(QStringLiteral("SELECT filePath, ChannelId, AlarmType FROM %1")
                       .arg(KvLocalAlarmRecordFileInfoTable::getTableName(file)));
            while (q.next())
                got << QStringLiteral("%1|%2|%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        });
        EXPECT_EQ(got, QStringList{file + QStringLiteral("|101|3")});
        EXPECT_EQ(index.openRecordCount(), 0);
    }

    devBase *conn = recorder.m_conn;
    recorder.m_conn = nullptr;
    // The wrapper device belongs to the simulator's fixture, which ends it.
    conn->m_devHandle = nullptr;
    devBase::destroyDev(&conn);
    dl.stop();
    kvTreeEnv::install(nullptr);
    KvAlarmRowEnv::set(nullptr);
    s->file_video.setDefaultValue(savedVideo);
}

} // namespace downloadpeer
