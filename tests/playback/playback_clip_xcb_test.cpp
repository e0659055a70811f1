// A playback window on a real X display against the simulated recorder
// saves what it plays: a clip of five seconds of playback whose packet
// times ffprobe reads rising, entered as the channel's manual recording in
// a temporary Local.db, and a snapshot that decodes.
#include "PlaybackXcbFixture.h"
#include "KvTestSupport.h"

#include "DbTestSupport.h"
#include "KvAppSettings.h"
#include "KvLocalManualRecordFileInfoTable.h"

#include <QDirIterator>
#include <QProcess>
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

TEST_F(PlaybackXcb, a_five_second_clip_and_a_snapshot_of_playback_are_readable_files)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    KvAppSettings *s = KvAppSettings::instance();
    const QString savedVideo = s->file_video.defaultValue();
    const QString savedPicture = s->file_picture.defaultValue();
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
    QList<KvLocalRecordFileInfo> rows;
    ASSERT_TRUE(wait([&] {
        rows = manual.GetManualRecordbyChid(channel(0)->getID(), QDate::currentDate(), QDate::currentDate());
        return !rows.isEmpty();
    }));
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

} // namespace
