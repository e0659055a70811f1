// An alarm recording on the real stack: the simulated recorder streams the
// H.264 fixture into a preview session that records into a temporary folder;
// ffprobe reads the file and its index row holds the file's own span, also
// when the disk fills up.
#include "../database/DbTestSupport.h"
#include "DeviceIteminfo.h"
#include "KvAlarmRecorder.h"
#include "KvAlarmRowEnv.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvSmallDisk.h"
#include "KvTestSupport.h"
#include "MediaSim.h"
#include "devBase.h"
#include "PreviewTestEnv.h"
#include "WrapperTestDevice.h"
#include "alarm_modelitem.h"
#include "kvChannelData.h"
#include "repairRecFile.h"
#include "kvVendorDispatch.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kWaitMs = 30000;

// A PNG file that ends with its IEND chunk.
bool pngComplete(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 12)
        return false;
    f.seek(f.size() - 8);
    return f.read(8) == QByteArray("IEND\xae\x42\x60\x82", 8);
}

class QuietRows : public KvAlarmRowEnv {
public:
    QString text(int id) override { return QStringLiteral("T%1").arg(id); }
    void refreshTable() override {}
};

QString probe(const QStringList &args, int *rc)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), args);
    p.waitForFinished(kvtest::deadlineMs(kWaitMs));
    *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The recording stack around one simulated recorder of one channel: Local.db
// and the record folder in temporary folders, the recorder's stream looping
// the fixture, and the channel node the recorder records.
class RecordRig {
public:
    RecordRig(const char *fixture, std::uint32_t frameIntervalUs)
    {
        // The video folder is there, as the client's start makes its own.
        QDir().mkpath(dir.path() + QStringLiteral("/video"));
        s->file_video.setDefaultValue(dir.path() + QStringLiteral("/video"));
        KvAlarmRowEnv::set(&rowsEnv);
        kvTreeEnv::install(&env);
        KvLocalAlarmRecordFileInfoTable::setSpanReader(&repairRecFile::readSpan);
        facts.channels = 1;
        facts.device_type = 1;
        device = std::make_unique<kvwraptest::WrapperTestDevice>(facts);
        media = std::make_unique<devsim::MediaDevice>(device->sim());
        const std::vector<devsim::Frame> frames =
            devsim::load_video_fixture(devsim::fixture_path(fixture), false, 320, 240);
        media->set_live_pace_us(frameIntervalUs);
        media->script_live(frames, 1 << 20);
        recorderObject.m_id = 1;
        recorderObject.m_conn = devBase::createDev(0);
        // The session takes the simulator fixture's logged-in device in place of
        // the one it made: that one is ended here, not dropped.
        qt_destroy_device(0, recorderObject.m_conn->m_devHandle);
        recorderObject.m_conn->m_devHandle = device->login();
        env.devs[1] = &recorderObject;
        channel.setID(101);
        channel.setDeviceID(1);
        channel.setNO(0);
        channel.setStreamType(0);
        kv::setTimeScale(10); // the 30005 ms segment lasts 3 s
    }
    ~RecordRig()
    {
        devBase *conn = recorderObject.m_conn;
        recorderObject.m_conn = nullptr;
        // The wrapper device belongs to the simulator's fixture, which ends it.
        conn->m_devHandle = nullptr;
        devBase::destroyDev(&conn);
        media->stop();
        KvLocalAlarmRecordFileInfoTable::setSpanReader(nullptr);
        kvTreeEnv::install(nullptr);
        KvAlarmRowEnv::set(nullptr);
        kv::setTimeScale(1);
        s->file_video.setDefaultValue(savedVideo);
    }
    bool ok() const { return dbs.ok() && dir.isValid() && recorderObject.m_conn->m_devHandle != nullptr; }
    QString videoFolder() const { return dir.path() + QStringLiteral("/video"); }
    // Records one alarm segment of the channel to its end; the row's path.
    // `whileRecording` runs once the segment began, with its path.
    QString recordSegment(KvAlarmRecorder &recorder, const std::function<void(const QString &)> &whileRecording = {})
    {
        AlarmCache alarm;
        alarm.type = 3;
        alarm.channel = 0;
        alarm.state = 1;
        alarm.time = QDateTime::currentDateTime();
        alarm_modelitem row(&recorderObject, alarm, &channel);
        recorder.processAlarmRecord(&channel, &row);
        EXPECT_TRUE(recorder.isRecording(&channel));
        if (whileRecording)
            whileRecording(row.m_recordPath);
        EXPECT_TRUE(kvtest::waitUntil([&] { return !recorder.isRecording(&channel); }, kWaitMs));
        return row.m_recordPath;
    }
    // "<file>|<StartTime>|<EndTime>|<AlarmType>" of the rows of the file's day table.
    static QStringList rows(const QString &file)
    {
        QStringList got;
        DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([&](kvDataBase *db) {
            QSqlQuery q(*db->getDB());
            q.exec(QStringLiteral("SELECT filePath, StartTime, EndTime, AlarmType FROM %1")
                       .arg(KvLocalAlarmRecordFileInfoTable::getTableName(file)));
            while (q.next())
                got << QStringLiteral("%1|%2|%3|%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                         q.value(3).toString());
        });
        return got;
    }
    // Video packet times of the file; empty when ffprobe cannot read it.
    static QStringList packetTimes(const QString &file, int *rc)
    {
        return probe({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                      QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("packet=pts_time"),
                      QStringLiteral("-of"), QStringLiteral("csv=p=0"), file},
                     rc)
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    dbtest::Databases dbs;
    QTemporaryDir dir;
    KvAppSettings *s = KvAppSettings::instance();
    const QString savedVideo = s->file_video.defaultValue();
    QuietRows rowsEnv;
    pvtest::Env env;
    kvwraptest::DeviceFacts facts;
    std::unique_ptr<kvwraptest::WrapperTestDevice> device;
    std::unique_ptr<devsim::MediaDevice> media;
    DeviceIteminfo recorderObject{nullptr};
    kvChannelData channel;
};

TEST(AlarmRecordPeer, a_segment_of_the_simulated_stream_is_a_probed_file_with_its_span_in_the_index)
{
    RecordRig rig("quadrants.h264", devsim::fixture_frame_interval_us);
    ASSERT_TRUE(rig.ok()) << rig.device->status().joined();
    KvLocalAlarmRecordFileInfoTable index;
    KvAlarmRecorder recorder(&index);
    const QString file = rig.recordSegment(recorder);
    ASSERT_FALSE(file.isEmpty());

    int rc = -1;
    const QStringList pts = RecordRig::packetTimes(file, &rc);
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
    EXPECT_EQ(RecordRig::rows(file),
              QStringList{QStringLiteral("%1|%2|%3|3").arg(file, kvlocalrec::timeText(begin), kvlocalrec::timeText(end))});
}

// The record folder on a small disk that fills up: the segment that lost
// data is reported, the part that reached the disk plays and has its row;
// a segment on a disk without room leaves an empty file and no row.
TEST(AlarmRecordPeer, on_a_full_disk_the_segment_is_reported_and_what_it_wrote_is_played_and_indexed)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    RecordRig rig("playback_25fps.h264", 40000);
    ASSERT_TRUE(rig.ok()) << rig.device->status().joined();
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(rig.videoFolder(), 1024 * 1024, &error)) << error.toStdString();
    KvLocalAlarmRecordFileInfoTable index;
    KvAlarmRecorder recorder(&index);
    QStringList reported;
    QObject::connect(&recorder, &KvAlarmRecorder::recordWriteFailed,
                     [&](quint64 channelId, const QString &path) { reported << QStringLiteral("%1 %2").arg(channelId).arg(path); });

    // A segment is 3 s of about 800 bytes 25 times a second, some 60 KB, held
    // in the writer's cache until its end. Once the segment's picture is
    // complete, the disk is filled up to 24 KB.
    bool filled = false;
    const QString file = rig.recordSegment(recorder, [&](const QString &path) {
        const QString picture = path.left(path.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".png");
        ASSERT_TRUE(kvtest::waitUntil([&] { return pngComplete(picture); }, kWaitMs)) << picture.toStdString();
        filled = kvtest::fillDisk(rig.videoFolder(), 24 * 1024);
    });
    ASSERT_TRUE(filled);
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(kvtest::waitUntil([&] { return !reported.isEmpty(); }, kWaitMs));
    EXPECT_EQ(reported, QStringList{QStringLiteral("101 ") + file});
    int rc = -1;
    const QStringList pts = RecordRig::packetTimes(file, &rc);
    EXPECT_EQ(rc, 0) << file.toStdString();
    EXPECT_GE(pts.size(), 5) << file.toStdString();
    EXPECT_LT(pts.size(), 60) << file.toStdString();
    for (int i = 2; i < pts.size(); ++i)
        EXPECT_GT(pts[i].toDouble(), pts[i - 1].toDouble()) << i;
    QDateTime begin;
    QDateTime end;
    ASSERT_TRUE(repairRecFile::readSpan(file, begin, end)) << file.toStdString();
    EXPECT_EQ(RecordRig::rows(file),
              QStringList{QStringLiteral("%1|%2|%3|3").arg(file, kvlocalrec::timeText(begin), kvlocalrec::timeText(end))});

    // No room left at all.
    ASSERT_TRUE(kvtest::fillDisk(rig.videoFolder(), 0));
    reported.clear();
    const QString second = rig.recordSegment(recorder);
    ASSERT_FALSE(second.isEmpty());
    ASSERT_NE(second, file);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !reported.isEmpty(); }, kWaitMs));
    EXPECT_EQ(reported, QStringList{QStringLiteral("101 ") + second});
    EXPECT_EQ(QFileInfo(second).size(), 0);
    EXPECT_EQ(RecordRig::rows(file).size(), 1) << RecordRig::rows(file).join(QLatin1Char('\n')).toStdString();
}

} // namespace
