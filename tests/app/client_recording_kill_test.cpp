// The built client records a channel of the simulated recorder (its own
// process, devsim_server) by schedule into a record folder and is killed
// (SIGKILL) 1 s, 5 s and 30 s into a recording. At its next start the cut
// file plays (ffprobe and `ffmpeg -f framemd5` read it whole) up to at most
// two seconds before the kill, its index row holds its own span, and the
// operator is told once that it was recovered.
#include "KvTestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace recordingkill {

constexpr int kClientStartMs = 60000;
constexpr double kMostLostSeconds = 2.0;
constexpr qint64 kSmallestListedBytes = 101 * 1024;
const char *const kToldLine = "recovered recordings told:";

// One line of the program's output; empty when it printed none in time.
QString readyLine(QProcess &p)
{
    kvtest::waitUntil([&] { return p.canReadLine() || p.state() != QProcess::Running; },
                      kvtest::programWaitMs(30000));
    return p.canReadLine() ? QString::fromLatin1(p.readLine()).trimmed() : QString();
}

// Runs a referee; its standard output, rc its exit code (-1 when it crashed).
QString referee(const QString &program, const QStringList &args, int *rc)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(kvtest::programWaitMs(120000));
    *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

struct Played {
    double seconds = -1; // ffprobe's duration of the video stream
    int frames = 0;      // frames ffmpeg decoded (framemd5 lines)
    bool decodes = false;
};

Played play(const QString &file)
{
    Played out;
    int rc = -1;
    const QString duration = referee(QStringLiteral("ffprobe"),
                                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                      QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                      QStringLiteral("stream=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                                      file},
                                     &rc);
    if (rc == 0)
        out.seconds = duration.toDouble();
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                       QStringLiteral("-i"), file, QStringLiteral("-map"), QStringLiteral("0:v:0"),
                                       QStringLiteral("-f"), QStringLiteral("framemd5"), QStringLiteral("-")});
    p.waitForFinished(kvtest::programWaitMs(120000));
    const QString errors = QString::fromUtf8(p.readAllStandardError()).trimmed();
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        out.frames += !line.isEmpty() && !line.startsWith(QLatin1Char('#'));
    out.decodes = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && errors.isEmpty() && out.frames > 0;
    return out;
}

// The span of an index row "<StartTime>|<EndTime>"; invalid times when the
// row is not one.
struct RowSpan {
    QDateTime start;
    QDateTime end;
    bool valid() const { return start.isValid() && end.isValid(); }
};

RowSpan rowSpan(const QString &row)
{
    const QStringList times = row.split(QLatin1Char('|'));
    if (times.size() != 2)
        return {};
    return {QDateTime::fromString(times[0], QStringLiteral("yyyyMMdd hh:mm:ss")),
            QDateTime::fromString(times[1], QStringLiteral("yyyyMMdd hh:mm:ss"))};
}

class RecordingKill : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(install.isValid());
        ASSERT_TRUE(QFileInfo(install.programPath()).isExecutable());
        ASSERT_TRUE(install.writeAppFile("debug.ini", "[function-customize]\nInfoMsg=true\n"));
        recorder.setProcessChannelMode(QProcess::SeparateChannels);
        recorder.start(QCoreApplication::applicationDirPath() + QStringLiteral("/devsim_server"),
                       {QStringLiteral("--channels"), QStringLiteral("1")});
        ASSERT_TRUE(recorder.waitForStarted(kvtest::programWaitMs(30000)));
        // "devsim port <port> user <user> password <password> channels <N>"
        const QStringList line = readyLine(recorder).split(QLatin1Char(' '));
        ASSERT_GE(line.size(), 8) << recorder.readAllStandardError().constData();
        folder = install.root() + QStringLiteral("/records");
        QProcess seed;
        seed.setProcessChannelMode(QProcess::MergedChannels);
        seed.start(QCoreApplication::applicationDirPath() + QStringLiteral("/seed_install"),
                   {QStringLiteral("--app"), install.appDir(), QStringLiteral("--port"), line.at(2),
                    QStringLiteral("--user"), line.at(4), QStringLiteral("--password"), line.at(6),
                    QStringLiteral("--channels"), QStringLiteral("1"), QStringLiteral("--empty-grid"),
                    QStringLiteral("--program"), kvtest::programName(), QStringLiteral("--schedule-record"), folder});
        ASSERT_TRUE(seed.waitForFinished(kvtest::deadlineMs(kClientStartMs)));
        const QByteArray seeded = seed.readAll();
        ASSERT_EQ(seed.exitCode(), 0) << seeded.constData();
    }

    void TearDown() override
    {
        if (client) {
            client->kill();
            client->waitForFinished(kvtest::deadlineMs(5000));
        }
        kvtest::stopProcess(recorder);
    }

    // splitBytes: where a recording that splits does so (the client's test
    // aid KV_RECORD_SPLIT_BYTES); 0 keeps the recordings' own limits.
    void startClient(qint64 splitBytes = 0)
    {
        client = std::make_unique<QProcess>();
        QProcessEnvironment env = install.environment();
        if (splitBytes > 0)
            env.insert(QStringLiteral("KV_RECORD_SPLIT_BYTES"), QString::number(splitBytes));
        env.insert(QStringLiteral("TMPDIR"), install.root());
        env.insert(QStringLiteral("KV_TIME_SCALE"), QString::number(qMax(1, 100 / kvtest::slowdown())));
        client->setProcessEnvironment(env);
        client->setWorkingDirectory(install.appDir());
        client->setProcessChannelMode(QProcess::MergedChannels);
        client->start(install.programPath(), QStringList());
        output.clear();
    }

    QByteArray &readOutput()
    {
        output += client->readAll();
        return output;
    }

    // The MP4 the client is writing (its journal beside it), none of `done`.
    QString recordingFile(const QSet<QString> &done)
    {
        QDirIterator it(folder, {QStringLiteral("*.mp4.journal")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString media = it.next().chopped(int(sizeof(".journal")) - 1);
            if (!done.contains(media))
                return media;
        }
        return QString();
    }

    // The files a size split continued `first` in, oldest first (their
    // names carry their times).
    QStringList splitFiles(const QString &first)
    {
        const QFileInfo f(first);
        QStringList out;
        for (const QString &name : QDir(f.path()).entryList({f.completeBaseName() + QStringLiteral("_*.mp4")},
                                                            QDir::Files, QDir::Name))
            out << f.path() + QLatin1Char('/') + name;
        return out;
    }

    // "<StartTime>|<EndTime>" of the file's index row, empty without one.
    QString indexRow(const QString &file)
    {
        const QString table = QStringLiteral("TLocalRecordFileInfo_%1").arg(QFileInfo(file).dir().dirName());
        QString sql = QStringLiteral("SELECT StartTime || '|' || EndTime FROM %1 WHERE filePath = '%2'").arg(table, file);
        int rc = -1;
        return referee(QStringLiteral("sqlite3"), {install.appDir() + QStringLiteral("/sqldatabase/Local.db"), sql}, &rc);
    }

    int toldCount(const QString &file)
    {
        int n = 0;
        for (const QByteArray &line : readOutput().split('\n'))
            n += line.contains(kToldLine) && line.contains(QFileInfo(file).fileName().toUtf8());
        return n;
    }

    kvtest::TempInstall install{true};
    QProcess recorder;
    std::unique_ptr<QProcess> client;
    QByteArray output;
    QString folder;
};

} // namespace recordingkill
using namespace recordingkill;

TEST_F(RecordingKill, a_recording_killed_after_1_5_and_30_s_plays_up_to_2_s_before_the_kill_and_is_listed)
{
    struct Kill {
        int afterSeconds;
        QString file;
        double recorded = 0;
    };
    std::vector<Kill> kills{{1, {}}, {5, {}}, {30, {}}};
    QSet<QString> done;
    // Each run is killed in its recording; the next one finishes that file
    // and starts a new recording, which it is killed in in turn.
    for (size_t k = 0; k <= kills.size(); ++k) {
        startClient();
        if (k > 0) {
            const Kill &before = kills[k - 1];
            // The file cut by the last kill is finished and told at once.
            ASSERT_TRUE(kvtest::waitUntil([&] { return toldCount(before.file) > 0; }, kClientStartMs))
                << readOutput().right(4000).constData();
            EXPECT_FALSE(QFile::exists(before.file + QStringLiteral(".journal")));
        }
        if (k == kills.size())
            break;
        Kill &kill = kills[k];
        ASSERT_TRUE(kvtest::waitUntil([&] { return !recordingFile(done).isEmpty(); }, kClientStartMs))
            << readOutput().right(4000).constData();
        // The journal is made with the file's first frame.
        QElapsedTimer recording;
        recording.start();
        kill.file = recordingFile(done);
        done.insert(kill.file);
        kvtest::waitUntil([&] { return recording.elapsed() >= kill.afterSeconds * 1000; },
                          kill.afterSeconds * 1000 + 1000);
        client->kill();
        kill.recorded = double(recording.elapsed()) / 1000.0;
        ASSERT_TRUE(client->waitForFinished(kvtest::deadlineMs(10000)));
        readOutput();
        // Told once, in the run after the kill, never again.
        if (k > 0) {
            EXPECT_EQ(toldCount(kills[k - 1].file), 1) << kills[k - 1].file.toStdString();
        }
    }
    std::printf("kill after | recorded s | played s | frames | index row\n");
    for (const Kill &kill : kills) {
        SCOPED_TRACE(kill.file.toStdString());
        const Played played = play(kill.file);
        const QString row = indexRow(kill.file);
        std::printf("%9d s | %10.2f | %8.2f | %6d | %s\n", kill.afterSeconds, kill.recorded, played.seconds,
                    played.frames, qPrintable(row));
        EXPECT_TRUE(played.decodes);
        EXPECT_GE(played.seconds, kill.recorded - kMostLostSeconds);
        EXPECT_LE(played.seconds, kill.recorded + 0.5);
        // Listed with the span its frames carry, as a file closed normally
        // is: one under 101 KiB loses its row at its end as well.
        if (QFileInfo(kill.file).size() < kSmallestListedBytes) {
            EXPECT_TRUE(row.isEmpty()) << row.toStdString();
            continue;
        }
        const RowSpan span = rowSpan(row);
        ASSERT_TRUE(span.valid()) << row.toStdString();
        EXPECT_LE(std::abs(double(span.start.secsTo(span.end)) - played.seconds), 1.5) << row.toStdString();
    }
}

// A scheduled recording that outgrows its size limit goes on in further
// files; killed in its third (or a later one), every one of them plays at the
// next start and is listed with the span its own frames carry, and only the
// cut one is told.
TEST_F(RecordingKill, a_recording_killed_in_its_third_file_keeps_every_file_playing_and_listed)
{
    // About five seconds of the simulator's main stream.
    constexpr qint64 kSplitBytes = 1000000;
    constexpr int kSecondsIntoThird = 3;
    startClient(kSplitBytes);
    QString first;
    ASSERT_TRUE(kvtest::waitUntil([&] { return !(first = recordingFile({})).isEmpty(); }, kClientStartMs))
        << readOutput().right(4000).constData();
    // The third file is written once a second split has opened it; its
    // journal comes with its first frame.
    ASSERT_TRUE(kvtest::waitUntil([&] { return splitFiles(first).size() >= 2; }, kClientStartMs))
        << readOutput().right(4000).constData();
    ASSERT_TRUE(kvtest::waitUntil([&] { return QFile::exists(splitFiles(first).at(1) + QStringLiteral(".journal")); },
                                  kClientStartMs));
    QElapsedTimer writing;
    writing.start();
    kvtest::waitUntil([&] { return writing.elapsed() >= kSecondsIntoThird * 1000; }, kSecondsIntoThird * 1000 + 1000);
    client->kill();
    ASSERT_TRUE(client->waitForFinished(kvtest::deadlineMs(10000)));
    readOutput();
    const QStringList files = QStringList{first} + splitFiles(first);
    QStringList cut;
    for (const QString &file : files)
        if (QFile::exists(file + QStringLiteral(".journal")))
            cut << file;
    ASSERT_EQ(cut.size(), 1) << files.join(QLatin1Char('\n')).toStdString();
    ASSERT_GE(files.indexOf(cut.first()), 2) << files.join(QLatin1Char('\n')).toStdString();

    startClient(kSplitBytes);
    ASSERT_TRUE(kvtest::waitUntil([&] { return toldCount(cut.first()) > 0; }, kClientStartMs))
        << readOutput().right(4000).constData();
    client->kill();
    ASSERT_TRUE(client->waitForFinished(kvtest::deadlineMs(10000)));
    readOutput();
    EXPECT_EQ(toldCount(cut.first()), 1);

    std::printf("file | played s | frames | index row\n");
    QDateTime lastEnd;
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const Played played = play(file);
        const QString row = indexRow(file);
        std::printf("%s | %8.2f | %6d | %s\n", qPrintable(QFileInfo(file).fileName()), played.seconds, played.frames,
                    qPrintable(row));
        EXPECT_TRUE(played.decodes);
        EXPECT_FALSE(QFile::exists(file + QStringLiteral(".journal")));
        // The files finished by their splits were never cut: not told.
        if (file != cut.first())
            EXPECT_EQ(toldCount(file), 0);
        // As at a normal end, a file under 101 KiB has no row.
        if (QFileInfo(file).size() < kSmallestListedBytes) {
            EXPECT_EQ(file, cut.first());
            EXPECT_TRUE(row.isEmpty()) << row.toStdString();
            continue;
        }
        const RowSpan span = rowSpan(row);
        ASSERT_TRUE(span.valid()) << row.toStdString();
        EXPECT_LE(std::abs(double(span.start.secsTo(span.end)) - played.seconds), 1.5) << row.toStdString();
        // Each file's span follows the one before: the key frame that split
        // them opens the next.
        if (lastEnd.isValid())
            EXPECT_LE(std::abs(lastEnd.secsTo(span.start)), 1) << row.toStdString();
        lastEnd = span.end;
    }
}
