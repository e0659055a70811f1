// A playback window on a real X display against the simulated recorder
// saves what it plays: a clip of five seconds of playback whose packet
// times ffprobe reads rising, entered as the channel's manual recording in
// a temporary Local.db, and a snapshot that decodes; a clip on a disk that
// fills ends with the disk-full notice and the span its file keeps.
#include "PlaybackXcbFixture.h"
#include "KvTestSupport.h"

#include "DbTestSupport.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "KvShownMessage.h"
#include "KvSmallDisk.h"
#include "Model_MsgHelper.h"
#include "Widget_Playback_Controlbar.h"
#include "KvRecordWriteFailure.h"
#include "ManualClipRows.h"
#include "repairRecFile.h"

#include <QDirIterator>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace pbxcb;

QString runReferee(const QStringList &args, int *exitCode)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), args);
    p.waitForFinished(kvtest::deadlineMs(kWaitMs));
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QStringList filesBelow(const QString &dir, const QString &pattern)
{
    QStringList out;
    QDirIterator it(dir, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

// The rows of a channel's manual recordings of today, once any is stored.
QList<KvLocalRecordFileInfo> todaysRows(KvLocalManualRecordFileInfoTable &manual, const kvChannelData *channel)
{
    QList<KvLocalRecordFileInfo> rows;
    kvtest::waitUntil(
        [&] {
            rows = manual.GetManualRecordbyChid(channel->getID(), QDate::currentDate(), QDate::currentDate());
            return !rows.isEmpty();
        },
        kWaitMs);
    return rows;
}

TEST_F(PlaybackXcb, a_five_second_clip_and_a_snapshot_of_playback_are_readable_files)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    KvAppSettings *s = KvAppSettings::instance();
    const QString savedVideo = s->file_video.defaultValue();
    const QString savedPicture = s->file_picture.defaultValue();
    // The folders are there, as the client's start makes its own.
    QDir().mkpath(dir.path() + QStringLiteral("/video"));
    QDir().mkpath(dir.path() + QStringLiteral("/picture"));
    s->file_video.setDefaultValue(dir.path() + QStringLiteral("/video"));
    s->file_picture.setDefaultValue(dir.path() + QStringLiteral("/picture"));
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    KvLocalManualRecordFileInfoTable manual;
    Model_ServiceLocator::setManualRecordFile(&manual);
    struct Restore {
        ~Restore() { Model_ServiceLocator::setManualRecordFile(nullptr); }
    } restore;

    searchDay({channel(0)});
    Widget_Playback_Video *w = page->window(0);
    const pvscreen::Rgb empty = viewPixel(w, 0.5, 0.5);
    page->playOrPause();
    ASSERT_TRUE(w->isPlaying());
    ASSERT_TRUE(wait([&] { return !pvscreen::near(viewPixel(w, 0.5, 0.5), empty) && playSecond(w) > 0; }));

    w->capture();
    QStringList pictures;
    ASSERT_TRUE(wait([&] {
        pictures = filesBelow(dir.path() + QStringLiteral("/picture"), QStringLiteral("*.*"));
        return !pictures.isEmpty() && QFileInfo(pictures.first()).size() > 0;
    }));
    int rc = -1;
    const QString size = runReferee({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                     QStringLiteral("stream=width,height"), QStringLiteral("-of"),
                                     QStringLiteral("csv=p=0"), pictures.first()},
                                    &rc);
    EXPECT_EQ(rc, 0) << pictures.first().toStdString();
    EXPECT_EQ(size, QStringLiteral("320,240")) << pictures.first().toStdString();

    w->record();
    ASSERT_TRUE(w->isRecording());
    // Five seconds of the recording's own time pass on the play time.
    const int from = playSecond(w);
    ASSERT_TRUE(wait([&] { return playSecond(w) >= from + 5; }));
    const int rowWrites = env.channelRowWrites;
    w->record();
    ASSERT_FALSE(w->isRecording());
    const QString clip = w->recordFilePath();
    ASSERT_TRUE(QFileInfo(clip).size() > 0) << clip.toStdString();
    // The clip is the channel's manual recording, and the channel's row
    // is written with its record flag.
    const QList<KvLocalRecordFileInfo> rows = todaysRows(manual, channel(0));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].path, clip);
    EXPECT_EQ(rows[0].channelId, channel(0)->getID());
    EXPECT_TRUE(rows[0].start.isValid());
    EXPECT_GT(rows[0].end, rows[0].start);
    EXPECT_TRUE(channel(0)->getHasRecord());
    EXPECT_EQ(env.channelRowWrites, rowWrites + 1);
    const QString times = runReferee({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                      QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                      QStringLiteral("packet=pts_time"), QStringLiteral("-of"),
                                      QStringLiteral("csv=p=0"), clip},
                                     &rc);
    EXPECT_EQ(rc, 0) << clip.toStdString();
    const QStringList lines = times.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Five seconds at 25 frames a second, every packet later than the one
    // before it (the key frame that opens the file is stored once).
    ASSERT_GE(lines.size(), 100) << times.toStdString();
    double last = -1;
    for (const QString &line : lines) {
        const double t = line.toDouble();
        EXPECT_GT(t, last) << line.toStdString();
        last = t;
    }
    EXPECT_GE(last - lines.first().toDouble(), 4.0);
    page->stopAll();
    s->file_video.setDefaultValue(savedVideo);
    s->file_picture.setDefaultValue(savedPicture);
}

// The record folder fills up under a clip (the disk manager's free-space
// rule does not watch it here): the write that fails ends the clip at once,
// the operator is told that the disk is full instead of the saved notice,
// the tool strip shows the clip ended, and the clip's row holds the span
// its file keeps, which plays.
TEST_F(PlaybackXcb, a_clip_on_a_disk_that_fills_ends_with_the_disk_full_notice_and_the_span_its_file_keeps)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString disk = dir.path() + QStringLiteral("/full");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 4LL << 20, &error)) << error.toStdString();
    // Room for a few seconds of the pattern, then no more.
    ASSERT_TRUE(kvtest::fillDisk(disk, 96LL << 10));
    KvAppSettings *s = KvAppSettings::instance();
    const QString savedVideo = s->file_video.defaultValue();
    s->file_video.setDefaultValue(disk);
    struct Restore {
        KvAppSettings *s;
        QString video;
        ~Restore() { s->file_video.setDefaultValue(video); }
    } restore{s, savedVideo};
    pbtest::ManualClipRows clips;
    ASSERT_TRUE(clips.dbs.ok());
    KvLocalManualRecordFileInfoTable &manual = clips.manual;

    searchDay({channel(0)});
    Widget_Playback_Video *w = page->window(0);
    page->playOrPause();
    ASSERT_TRUE(w->isPlaying());
    ASSERT_TRUE(wait([&] { return playSecond(w) > 0; }));
    Widget_Playback_Controlbar *bar = page->windowControlBar();
    ASSERT_NE(bar, nullptr);
    bar->setCurVideoWidget(w);
    QSignalSpy recording(w, &Widget_Playback_Video::updateVideoRecord);
    bar->recordButton()->click();
    ASSERT_TRUE(w->isRecording());
    EXPECT_EQ(bar->recordImage(), QStringLiteral("playback/Controlbar_recording"));
    const QString clip = w->recordFilePath();
    ASSERT_TRUE(clip.startsWith(disk)) << clip.toStdString();

    ASSERT_TRUE(kvtest::waitUntil([&] { return !w->isRecording(); }, 60000));
    ASSERT_TRUE(Msg()->popup());
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(KvRecordWriteFailure::kDiskFullText));
    EXPECT_EQ(bar->recordImage(), QStringLiteral("playback/Controlbar_record"));
    ASSERT_FALSE(recording.isEmpty());
    EXPECT_FALSE(recording.last().at(0).toBool());
    const QList<KvLocalRecordFileInfo> rows = todaysRows(manual, channel(0));
    QDateTime begin;
    QDateTime end;
    ASSERT_NO_FATAL_FAILURE(pbtest::expectTheClipsRowWithItsFileSpan(rows, clip, &begin, &end));
    // The span is the demo day's, not the start of the clock.
    EXPECT_EQ(begin.date(), kDemoDay);
    int rc = -1;
    const QStringList times = runReferee({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                          QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                          QStringLiteral("packet=pts_time"), QStringLiteral("-of"),
                                          QStringLiteral("csv=p=0"), clip},
                                         &rc)
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(rc, 0) << clip.toStdString();
    ASSERT_GE(times.size(), 10);
    // The row's span is what the file plays, to the second.
    const double played = times.last().toDouble() - times.first().toDouble();
    EXPECT_LE(qAbs(double(begin.secsTo(end)) - played), 1.5) << played;
    page->stopAll();
}

// A clip recording across a new session of the recorder (Edit Device and
// Save: the device object logs out and logs in again to the simulated
// recorder): the clip ends with the old session, told, and goes on in a new
// file once the window plays again on the new session, told; ffprobe reads
// both files.
TEST_F(PlaybackXcb, a_clip_goes_on_in_a_new_file_across_the_recorders_new_session)
{
    constexpr int kClipEnded = 4450;
    constexpr int kClipAgain = 4451;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    KvAppSettings *s = KvAppSettings::instance();
    const QString savedVideo = s->file_video.defaultValue();
    s->file_video.setDefaultValue(dir.path() + QStringLiteral("/video"));
    // The client's start makes the kept video folder; clips go below it.
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/video")));
    Model_MsgHelper helper;
    Model_MsgHelper::setInstance(&helper);
    struct Restore {
        KvAppSettings *s;
        QString video;
        ~Restore()
        {
            Model_MsgHelper::setInstance(nullptr);
            s->file_video.setDefaultValue(video);
        }
    } restore{s, savedVideo};
    // The device object logs in to the simulator itself, as the client's does.
    sim.addressAt(device);
    DeviceIteminfo *d = sim.dev.get();

    searchDay({channel(0)});
    Widget_Playback_Video *w = page->window(0);
    page->playOrPause();
    ASSERT_TRUE(w->isPlaying());
    ASSERT_TRUE(wait([&] { return playSecond(w) > 0; }));
    w->record();
    ASSERT_TRUE(w->isRecording());
    const QString first = w->recordFilePath();
    const int from = playSecond(w);
    ASSERT_TRUE(wait([&] { return playSecond(w) >= from + 2; }));
    devBase *const oldSession = d->m_conn;

    d->ResetLoginCurDev();
    EXPECT_FALSE(w->isRecording());
    EXPECT_TRUE(w->waitsForSession());
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(kClipEnded));
    ASSERT_TRUE(wait([&] { return d->isLoggedIn(); })) << "status " << d->m_connectStatus;
    EXPECT_NE(d->m_conn, oldSession);
    ASSERT_TRUE(wait([&] { return w->isPlaying() && w->isRecording(); }));
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(kClipAgain));
    const QString second = w->recordFilePath();
    EXPECT_NE(second, first) << "a new file, never the one just closed";
    const int again = playSecond(w);
    ASSERT_TRUE(wait([&] { return playSecond(w) >= again + 2; }));
    w->record();
    ASSERT_FALSE(w->isRecording());
    page->stopAll();
    for (const QString &clip : {first, second}) {
        SCOPED_TRACE(clip.toStdString());
        int rc = -1;
        const QString packets = runReferee({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                            QStringLiteral("v:0"), QStringLiteral("-count_packets"),
                                            QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_packets"),
                                            QStringLiteral("-of"), QStringLiteral("csv=p=0"), clip},
                                           &rc);
        EXPECT_EQ(rc, 0);
        // Two seconds or more at 25 frames a second.
        EXPECT_GE(packets.toInt(), 40) << packets.toStdString();
    }
    // The session the device object made ends with it.
    d->logout(false, false, false, true);
}

} // namespace
