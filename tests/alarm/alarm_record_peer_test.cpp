// An alarm recording on the real stack: the simulated recorder streams the
// H.264 fixture into a preview session that records into a temporary folder;
// ffprobe reads the file and its index row holds the file's own span.
#include "../database/DbTestSupport.h"
#include "DeviceIteminfo.h"
#include "KvAlarmRecorder.h"
#include "KvAlarmRowEnv.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvTestSupport.h"
#include "MediaSim.h"
#include "devBase.h"
#include "PreviewTestEnv.h"
#include "WrapperTestDevice.h"
#include "alarm_modelitem.h"
#include "kvChannelData.h"
#include "repairRecFile.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kWaitMs = 30000;

class QuietRows : public KvAlarmRowEnv {
public:
    QString text(int id) override { return QStringLiteral("T%1").arg(id); }
    void refreshTable() override {}
};

QString probe(const QStringList &args, int *rc)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), args);
    p.waitForFinished(kWaitMs);
    *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(AlarmRecordPeer, a_segment_of_the_simulated_stream_is_a_probed_file_with_its_span_in_the_index)
{
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    KvAppSettings *s = KvAppSettings::instance();
    ASSERT_NE(s, nullptr);
    const QString savedVideo = s->file_video.defaultValue();
    s->file_video.setDefaultValue(dir.path() + QStringLiteral("/video"));
    QuietRows rowsEnv;
    KvAlarmRowEnv::set(&rowsEnv);
    pvtest::Env env;
    kvTreeEnv::install(&env);
    KvLocalAlarmRecordFileInfoTable::setSpanReader(&repairRecFile::readSpan);

    kvwraptest::DeviceFacts facts;
    facts.channels = 1;
    facts.device_type = 1;
    kvwraptest::WrapperTestDevice device{facts};
    devsim::MediaDevice media{device.sim()};
    const std::vector<devsim::Frame> frames =
        devsim::load_video_fixture(devsim::fixture_path("quadrants.h264"), false, 320, 240);
    media.set_live_pace_us(devsim::fixture_frame_interval_us);
    media.script_live(frames, 1 << 20);
    DeviceIteminfo recorderObject(nullptr);
    recorderObject.m_id = 1;
    recorderObject.m_conn = devBase::createDev(0);
    recorderObject.m_conn->m_devHandle = device.login();
    ASSERT_NE(recorderObject.m_conn->m_devHandle, nullptr) << device.status().joined();
    env.devs[1] = &recorderObject;
    kvChannelData channel;
    channel.setID(101);
    channel.setDeviceID(1);
    channel.setNO(0);
    channel.setStreamType(0);
    kvChannelData *node = &channel;
    kv::setTimeScale(10); // the 30005 ms segment lasts 3 s

    KvLocalAlarmRecordFileInfoTable index;
    {
        KvAlarmRecorder recorder(&index);
        AlarmCache alarm;
        alarm.type = 3;
        alarm.channel = 0;
        alarm.state = 1;
        alarm.time = QDateTime::currentDateTime();
        alarm_modelitem row(&recorderObject, alarm, node);
        recorder.processAlarmRecord(node, &row);
        ASSERT_TRUE(recorder.isRecording(node));
        ASSERT_FALSE(row.m_recordPath.isEmpty());
        EXPECT_FALSE(row.m_recordStatus);
        ASSERT_TRUE(kvtest::waitUntil([&] { return !recorder.isRecording(node); }, kWaitMs));
        const QString file = row.m_recordPath;

        int rc = -1;
        const QStringList pts = probe({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                       QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("packet=pts_time"),
                                       QStringLiteral("-of"), QStringLiteral("csv=p=0"), file},
                                      &rc)
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(rc, 0) << file.toStdString();
        // 3 s of a 10 frames/s stream. The file's first two packets share
        // time 0 (the record writer's start); after them time rises.
        ASSERT_GE(pts.size(), 25) << file.toStdString();
        EXPECT_EQ(pts[0].toDouble(), 0.0);
        for (int i = 2; i < pts.size(); ++i)
            EXPECT_GT(pts[i].toDouble(), pts[i - 1].toDouble()) << i << ": " << pts.join(QLatin1Char(',')).toStdString();

        QDateTime begin;
        QDateTime end;
        ASSERT_TRUE(repairRecFile::readSpan(file, begin, end)) << file.toStdString();
        QStringList got;
        DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([&](kvDataBase *db) {
            QSqlQuery q(*db->getDB());
            q.exec(QStringLiteral("SELECT filePath, StartTime, EndTime, AlarmType FROM %1")
                       .arg(KvLocalAlarmRecordFileInfoTable::getTableName(file)));
            while (q.next())
                got << QStringLiteral("%1|%2|%3|%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                         q.value(3).toString());
        });
        EXPECT_EQ(got, QStringList{QStringLiteral("%1|%2|%3|3").arg(file, kvlocalrec::timeText(begin), kvlocalrec::timeText(end))});
    }

    devBase *conn = recorderObject.m_conn;
    recorderObject.m_conn = nullptr;
    // The wrapper device belongs to the simulator's fixture, which ends it.
    conn->m_devHandle = nullptr;
    devBase::destroyDev(&conn);
    media.stop();
    KvLocalAlarmRecordFileInfoTable::setSpanReader(nullptr);
    kvTreeEnv::install(nullptr);
    KvAlarmRowEnv::set(nullptr);
    kv::setTimeScale(1);
    s->file_video.setDefaultValue(savedVideo);
}

} // namespace
