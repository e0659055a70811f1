// Spoken texts through the real espeak-ng, behind a wrapper that records
// every run's arguments; ffprobe checks the files.
#include "textToAudioFileManager.h"
#include "FakeSpeech.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPair>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kvspeaker;

class SpokenText : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        logPath = dir.filePath(QStringLiteral("runs.log"));
        wrapper = dir.filePath(QStringLiteral("speech.sh"));
        QFile script(wrapper);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Each run: a record "RUN", then every argument, NUL-separated.
        script.write(QStringLiteral("#!/bin/sh\nprintf 'RUN\\0' >> '%1'\nprintf '%s\\0' \"$@\" >> '%1'\n"
                                    "exec espeak-ng \"$@\"\n")
                         .arg(logPath)
                         .toUtf8());
        script.close();
        ASSERT_TRUE(QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        folder = dir.filePath(QStringLiteral("settings/AudioFile"));
    }
    std::unique_ptr<textToAudioFileManager> make(const QString &code = QStringLiteral("ENU"))
    {
        return std::make_unique<textToAudioFileManager>(folder, code, wrapper);
    }
    // The argument lists of the runs that wrote a file.
    QList<QStringList> writeRuns() const
    {
        QFile log(logPath);
        QList<QStringList> runs;
        if (!log.open(QIODevice::ReadOnly))
            return runs;
        for (const QByteArray &field : log.readAll().split('\0')) {
            if (field == "RUN")
                runs.append(QStringList());
            else if (!runs.isEmpty())
                runs.last() << QString::fromUtf8(field);
        }
        QList<QStringList> writes;
        for (QStringList run : runs) {
            if (!run.isEmpty() && run.last().isEmpty())
                run.removeLast(); // the split's tail after the last NUL
            if (run.contains(QStringLiteral("-w")))
                writes << run;
        }
        return writes;
    }
    // Seconds of audio ffprobe finds in the file; -1 when it reads none.
    static double audioSeconds(const QString &path)
    {
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                               QStringLiteral("format=duration"), QStringLiteral("-of"),
                                               QStringLiteral("default=nw=1:nk=1"), path});
        if (!probe.waitForFinished(kvtest::deadlineMs(30000)) || probe.exitCode() != 0)
            return -1;
        bool ok = false;
        const double seconds = probe.readAllStandardOutput().trimmed().toDouble(&ok);
        return ok ? seconds : -1;
    }

    QTemporaryDir dir;
    QString logPath;
    QString wrapper;
    QString folder;
};

TEST_F(SpokenText, a_text_is_spoken_once_and_texts_differing_in_case_get_two_files)
{
    auto speech = make();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    const QString first = speech->textToAudioFile(QStringLiteral("Fire exit"));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(speech->textToAudioFile(QStringLiteral("Fire exit")), first);
    const QString other = speech->textToAudioFile(QStringLiteral("fire exit"));
    ASSERT_FALSE(other.isEmpty());
    EXPECT_NE(other, first);
    EXPECT_EQ(writeRuns().size(), 2);
    EXPECT_EQ(QFileInfo(first).absolutePath(), QDir(folder).absolutePath());
    EXPECT_TRUE(QFileInfo(first).fileName().contains(QRegExp(QStringLiteral("^\\{[0-9a-f-]{36}\\}\\.wav$"))));
    EXPECT_GT(audioSeconds(first), 0.2);
}

TEST_F(SpokenText, texts_that_look_like_options_or_shell_reach_the_program_as_one_argument)
{
    auto speech = make();
    const QStringList texts{QStringLiteral("--help"), QStringLiteral("-w /tmp/elsewhere.wav"),
                            QStringLiteral("say \"stop\" 'now'"), QStringLiteral("a; touch gone"),
                            QStringLiteral("$HOME `id`")};
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QString path = speech->textToAudioFile(text);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_GT(audioSeconds(path), 0.0) << "the text itself is spoken";
        const QStringList run = writeRuns().last();
        ASSERT_GE(run.size(), 2);
        EXPECT_EQ(run.last(), text);
        EXPECT_EQ(run.at(run.size() - 2), QStringLiteral("--"));
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/elsewhere.wav")));
}

TEST_F(SpokenText, the_voice_follows_the_language_code)
{
    const QStringList listed{QStringLiteral("de"), QStringLiteral("cmn"), QStringLiteral("en-gb"),
                             QStringLiteral("en-us"), QStringLiteral("fr-fr"), QStringLiteral("fr"),
                             QStringLiteral("pt"), QStringLiteral("pt-br")};
    const struct {
        const char *code;
        const char *voice;
    } cases[] = {{"ENU", "en-us"}, {"PTB", "pt"}, {"FRA", "fr-fr"}, {"DEU", "de"}, {"CHS", "cmn"},
                 {"CHT", "cmn"},   {"JPN", "en-us"}, {"XYZ", "en-us"}, {"", "en-us"}};
    for (const auto &c : cases)
        EXPECT_EQ(textToAudioFileManager::chooseVoice(QLatin1String(c.code), listed), QLatin1String(c.voice))
            << c.code;
    // Neither the language's voice nor an American English one: no voice
    // option at all, the program's default speaks.
    const QStringList noEnglish{QStringLiteral("de"), QStringLiteral("en-gb"), QStringLiteral("fr")};
    EXPECT_EQ(textToAudioFileManager::chooseVoice(QStringLiteral("JPN"), noEnglish), QString());
    EXPECT_EQ(textToAudioFileManager::chooseVoice(QStringLiteral("DEU"), noEnglish), QStringLiteral("de"));

    // The installed program's own list, and the voice reaching the run.
    auto speech = make(QStringLiteral("PTB"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return speech->voicesListed(); }, 30000));
    EXPECT_EQ(speech->voice(), QStringLiteral("pt"));
    ASSERT_FALSE(speech->textToAudioFile(QStringLiteral("Olá")).isEmpty());
    const QStringList run = writeRuns().last();
    EXPECT_EQ(run.mid(0, 2), (QStringList{QStringLiteral("-v"), QStringLiteral("pt")}));
    auto other = make(QStringLiteral("XYZ"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return other->voicesListed(); }, 30000));
    EXPECT_EQ(other->voice(), QStringLiteral("en-us"));
}

TEST_F(SpokenText, a_removed_text_is_spoken_again_into_a_new_file)
{
    auto speech = make();
    const QString first = speech->textToAudioFile(QStringLiteral("Close the gate"));
    ASSERT_FALSE(first.isEmpty());
    speech->removeText(QStringLiteral("Close the gate"));
    speech->removeText(QStringLiteral("never spoken"));
    EXPECT_FALSE(QFile::exists(first));
    const QString second = speech->textToAudioFile(QStringLiteral("Close the gate"));
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(second, first);
    EXPECT_TRUE(QFile::exists(second));

    // A file deleted behind the manager's back is made again as well.
    ASSERT_TRUE(QFile::remove(second));
    const QString third = speech->textToAudioFile(QStringLiteral("Close the gate"));
    EXPECT_TRUE(QFileInfo(third).isFile());
    EXPECT_EQ(writeRuns().size(), 3);
}

// One file serves every user of its text: it goes when the last use is
// given back and no speaker task names it any more, and a text the alarm
// rows name keeps its file until they no longer do.
TEST_F(SpokenText, a_shared_file_goes_with_its_last_user_and_a_kept_text_stays_until_the_rows_let_it_go)
{
    auto speech = make();
    const QString path = speech->textToAudioFile(QStringLiteral("Fire exit"));
    ASSERT_FALSE(path.isEmpty());
    ASSERT_EQ(speech->textToAudioFile(QStringLiteral("Fire exit")), path);
    speech->holdFile(path);
    speech->holdFile(QStringLiteral("/data/chime.wav")); // not a file of the manager's
    speech->removeText(QStringLiteral("Fire exit"));
    EXPECT_TRUE(QFile::exists(path)) << "a second window still broadcasts it";
    speech->removeText(QStringLiteral("Fire exit"));
    EXPECT_TRUE(QFile::exists(path)) << "a speaker task still names it";
    speech->removeText(QStringLiteral("Fire exit")); // nobody's use any more: nothing to give back
    speech->dropUnusedText(QStringLiteral("Fire exit"));
    EXPECT_TRUE(QFile::exists(path));
    speech->releaseFile(QStringLiteral("/data/chime.wav"));
    speech->releaseFile(path);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(writeRuns().size(), 1);

    bool named = true;
    textToAudioFileManager::setKeptTexts([&](const QString &text) { return named && text == QLatin1String("Gate"); });
    struct Restore {
        ~Restore() { textToAudioFileManager::setKeptTexts(nullptr); }
    } restore;
    const QString kept = speech->textToAudioFile(QStringLiteral("Gate"));
    ASSERT_FALSE(kept.isEmpty());
    speech->removeText(QStringLiteral("Gate"));
    EXPECT_TRUE(QFile::exists(kept)) << "spoken again at the next alarm";
    speech->dropUnusedText(QStringLiteral("Gate"));
    EXPECT_TRUE(QFile::exists(kept)) << "the rows still name it";
    named = false;
    EXPECT_EQ(speech->textToAudioFile(QStringLiteral("Gate")), kept);
    speech->dropUnusedText(QStringLiteral("Gate"));
    EXPECT_TRUE(QFile::exists(kept)) << "a window still uses it";
    speech->removeText(QStringLiteral("Gate"));
    EXPECT_FALSE(QFile::exists(kept));
}

TEST_F(SpokenText, the_folder_goes_with_the_manager)
{
    auto speech = make();
    ASSERT_FALSE(speech->textToAudioFile(QStringLiteral("Bye")).isEmpty());
    speech.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(SpokenText, without_the_speech_program_no_path_is_given)
{
    textToAudioFileManager speech(folder, QStringLiteral("ENU"), dir.filePath(QStringLiteral("no-such-program")));
    EXPECT_TRUE(speech.voice().isEmpty());
    EXPECT_TRUE(speech.textToAudioFile(QStringLiteral("Hello")).isEmpty());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(exec_command(dir.filePath(QStringLiteral("no-such-program")), {}).isEmpty());
}

TEST_F(SpokenText, a_program_that_ends_well_without_a_file_gives_no_path)
{
    // Ends with 0 and writes nothing, as the speech program does for an
    // option it only prints help for.
    QFile script(wrapper);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write("#!/bin/sh\nexit 0\n");
    script.close();
    auto speech = make();
    EXPECT_TRUE(speech->textToAudioFile(QStringLiteral("Hello")).isEmpty());
    EXPECT_TRUE(speech->textToAudioFile(QStringLiteral("Hello")).isEmpty()) << "nothing was remembered";
}

// A loaded machine runs the speech program slowly: one still at work past
// the idle bound is waited for and its file is given (a fixed bound once
// killed it, and a broadcast resumed on it did not open); one that does
// nothing for the whole bound is ended, and no file is given.
TEST_F(SpokenText, a_slow_program_at_work_is_waited_for_and_a_hung_one_is_ended)
{
    const int idleBoundMs = kvtest::deadlineMs(1000);
    setSpeechIdleBoundMs(idleBoundMs);
    struct Restore {
        ~Restore() { setSpeechIdleBoundMs(0); }
    } restore;
    const QString script = dir.filePath(QStringLiteral("slow.sh"));
    const auto writeScript = [&](const QByteArray &body) {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\n" + body);
        f.close();
        ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    };
    // Busy for three idle bounds, then speaking.
    ASSERT_NO_FATAL_FAILURE(writeScript(QByteArray("end=$(( $(date +%s) + ") + QByteArray::number(3 * idleBoundMs / 1000 + 1) +
                                        "))\nwhile [ $(date +%s) -lt $end ]; do i=0; while [ $i -lt 2000 ]; do i=$((i + 1)); done; done\n"
                                        "exec espeak-ng \"$@\"\n"));
    textToAudioFileManager slow(folder, QStringLiteral("ENU"), script);
    QElapsedTimer took;
    took.start();
    const QString path = slow.textToAudioFile(QStringLiteral("Please leave the building"));
    EXPECT_GT(took.elapsed(), 2 * idleBoundMs);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_GT(audioSeconds(path), 0.5);
    // Asleep: no processor time at all.
    ASSERT_NO_FATAL_FAILURE(writeScript("exec sleep 600\n"));
    textToAudioFileManager hung(dir.filePath(QStringLiteral("other/AudioFile")), QStringLiteral("ENU"), script);
    took.restart();
    EXPECT_TRUE(hung.textToAudioFile(QStringLiteral("Hello")).isEmpty());
    EXPECT_LT(took.elapsed(), kvtest::deadlineMs(30000));
}

} // namespace

namespace {

struct SlowCase {
    const char *name;
    bool burns;       // processor work, else asleep under the idle bound
    bool inProgram = false; // the work is the speaking program's own, below the wrapper
};

class SpokenTextLater : public SpokenText, public ::testing::WithParamInterface<SlowCase> {};

// While the program takes its time (working, or asleep for less than the
// idle bound) the caller's event loop runs on: the call returns at once, a
// timer keeps firing, and the file arrives when the program ends.
TEST_P(SpokenTextLater, a_slow_program_leaves_the_event_loop_running_and_its_file_arrives_at_its_end)
{
    const int idleBoundMs = kvtest::deadlineMs(1500);
    speechtest::IdleBound bound(idleBoundMs);
    speechtest::FakeSpeech fake(dir);
    textToAudioFileManager speech(folder, QStringLiteral("ENU"));
    const int holdS = GetParam().burns ? 3 * idleBoundMs / 1000 + 1 : qMax(1, idleBoundMs / 2000);
    if (GetParam().inProgram)
        fake.programBurn(holdS);
    else if (GetParam().burns)
        fake.burn(holdS);
    else
        fake.sleep(holdS);
    QObject window;
    QStringList answers;
    QElapsedTimer took;
    took.start();
    speech.textToAudioFile(QStringLiteral("Please leave the building"), &window,
                           [&](const QString &path) { answers << path; });
    EXPECT_LT(took.elapsed(), 1000) << "the call waited for the program";
    EXPECT_TRUE(answers.isEmpty()) << "answered before the call returned";
    speechtest::Heartbeat heart;
    ASSERT_TRUE(kvtest::waitUntil([&] { return !answers.isEmpty(); }, 120000));
    // The work runs by the clock's whole seconds: up to one short.
    const int heldMs = GetParam().burns ? (holdS - 1) * 1000 : holdS * 1000 - 100;
    EXPECT_GE(took.elapsed(), heldMs);
    // Every 20 ms asked; a tenth of them is plenty on a loaded machine.
    EXPECT_GT(heart.beats, heldMs / 20 / 10) << "the event loop stood still";
    ASSERT_EQ(answers.size(), 1);
    ASSERT_FALSE(answers.first().isEmpty());
    EXPECT_GT(audioSeconds(answers.first()), 0.5);
    EXPECT_EQ(fake.endedRuns(), 1);
    // Known now: the next request does not run the program again.
    speech.textToAudioFile(QStringLiteral("Please leave the building"), &window,
                           [&](const QString &path) { answers << path; });
    ASSERT_TRUE(kvtest::waitUntil([&] { return answers.size() == 2; }, 5000));
    EXPECT_EQ(answers.at(1), answers.at(0));
    EXPECT_EQ(fake.startedRuns(), 1);
}

INSTANTIATE_TEST_SUITE_P(Programs, SpokenTextLater,
                         ::testing::Values(SlowCase{"working", true}, SlowCase{"asleep", false},
                                           SlowCase{"its_program_working", true, true}),
                         [](const ::testing::TestParamInfo<SlowCase> &info) { return std::string(info.param.name); });

// A program that uses no processor time for the idle bound is ended and
// its request answered with no file, the event loop running meanwhile; the
// request queued behind it is then spoken.
TEST_F(SpokenText, a_hung_program_is_ended_after_the_idle_bound_and_the_next_request_is_spoken)
{
    const int idleBoundMs = kvtest::deadlineMs(1000);
    speechtest::IdleBound bound(idleBoundMs);
    speechtest::FakeSpeech fake(dir);
    textToAudioFileManager speech(folder, QStringLiteral("ENU"));
    fake.hang();
    QObject window;
    QStringList hung;
    QStringList next;
    QElapsedTimer took;
    took.start();
    speech.textToAudioFile(QStringLiteral("Hello"), &window, [&](const QString &path) { hung << path; });
    ASSERT_TRUE(kvtest::waitUntil([&] { return fake.startedRuns() == 1; }, 30000));
    // The next one starts after the hung one: it may speak at once.
    fake.speakAtOnce();
    speech.textToAudioFile(QStringLiteral("Good bye"), &window, [&](const QString &path) { next << path; });
    speechtest::Heartbeat heart;
    ASSERT_TRUE(kvtest::waitUntil([&] { return !hung.isEmpty(); }, 60000));
    EXPECT_GE(took.elapsed(), idleBoundMs);
    EXPECT_EQ(hung, QStringList{QString()});
    EXPECT_GT(heart.beats, idleBoundMs / 20 / 10);
    EXPECT_TRUE(next.isEmpty()) << "spoken at the same time as the hung one";
    ASSERT_TRUE(kvtest::waitUntil([&] { return !next.isEmpty(); }, 60000));
    ASSERT_FALSE(next.first().isEmpty());
    EXPECT_GT(audioSeconds(next.first()), 0.3);
    EXPECT_EQ(fake.startedRuns(), 2);
    // Nothing remembered for the hung text: asked again, it is spoken again.
    hung.clear();
    speech.textToAudioFile(QStringLiteral("Hello"), &window, [&](const QString &path) { hung << path; });
    ASSERT_TRUE(kvtest::waitUntil([&] { return !hung.isEmpty(); }, 60000));
    EXPECT_FALSE(hung.first().isEmpty());
    EXPECT_EQ(fake.startedRuns(), 3);
}

// Requests while one is spoken wait their turn and each is answered; one for
// the text being spoken shares its run.
TEST_F(SpokenText, requests_during_a_run_are_queued_and_each_answered)
{
    speechtest::FakeSpeech fake(dir);
    textToAudioFileManager speech(folder, QStringLiteral("ENU"));
    fake.sleep(1);
    QObject first;
    QObject second;
    QList<QPair<int, QString>> answers;
    speech.textToAudioFile(QStringLiteral("Fire exit"), &first, [&](const QString &p) { answers.append({1, p}); });
    speech.textToAudioFile(QStringLiteral("Gate two"), &second, [&](const QString &p) { answers.append({2, p}); });
    speech.textToAudioFile(QStringLiteral("Fire exit"), &second, [&](const QString &p) { answers.append({3, p}); });
    ASSERT_TRUE(kvtest::waitUntil([&] { return answers.size() == 3; }, 120000));
    EXPECT_EQ(answers.at(0).first, 1);
    EXPECT_EQ(answers.at(1).first, 3);
    EXPECT_EQ(answers.at(2).first, 2);
    EXPECT_EQ(answers.at(0).second, answers.at(1).second);
    EXPECT_NE(answers.at(0).second, answers.at(2).second);
    for (const auto &answer : qAsConst(answers))
        EXPECT_TRUE(QFileInfo(answer.second).isFile()) << answer.first;
    EXPECT_EQ(fake.startedRuns(), 2);
}

// A window gone while its text is spoken gets nothing, and no file is kept
// for it; gone after its answer was posted, the posted answer is dropped too.
TEST_F(SpokenText, a_context_gone_before_the_answer_gets_nothing)
{
    speechtest::FakeSpeech fake(dir);
    textToAudioFileManager speech(folder, QStringLiteral("ENU"));
    fake.sleep(1);
    auto window = std::make_unique<QObject>();
    QObject other;
    int calls = 0;
    QString otherPath;
    speech.textToAudioFile(QStringLiteral("Fire exit"), window.get(), [&](const QString &) { ++calls; });
    speech.textToAudioFile(QStringLiteral("Gate two"), &other, [&](const QString &p) { otherPath = p; });
    ASSERT_TRUE(kvtest::waitUntil([&] { return fake.startedRuns() == 1; }, 30000));
    window.reset();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !otherPath.isEmpty(); }, 120000));
    EXPECT_EQ(fake.endedRuns(), 2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(otherPath).fileName()});

    // Known text: the answer is posted at once; the window goes before the
    // event loop comes round.
    fake.speakAtOnce();
    window = std::make_unique<QObject>();
    speech.textToAudioFile(QStringLiteral("Gate two"), window.get(), [&](const QString &) { ++calls; });
    window.reset();
    QObject probe;
    bool probed = false;
    speech.textToAudioFile(QStringLiteral("Gate two"), &probe, [&](const QString &) { probed = true; });
    ASSERT_TRUE(kvtest::waitUntil([&] { return probed; }, 5000));
    EXPECT_EQ(calls, 0);
    // The gone window's use was given back: the file goes with the two
    // uses handed out.
    speech.removeText(QStringLiteral("Gate two"));
    EXPECT_TRUE(QFile::exists(otherPath));
    speech.removeText(QStringLiteral("Gate two"));
    EXPECT_FALSE(QFile::exists(otherPath));
}

// The manager every caller shares keeps its files in the configuration
// folder: beside the settings file the client names, whether or not the
// handle holds it yet, and the program's folder, where start-up puts the
// file, while none is named; never a folder at the root of the file system,
// where every process without a settings file would share (and remove) it.
struct SharedFolderCase {
    const char *name;
    bool named;
    bool held;
};

class SpokenTextSharedFolder : public ::testing::TestWithParam<SharedFolderCase> {};

TEST_P(SpokenTextSharedFolder, the_shared_manager_keeps_its_files_in_the_configuration_folder)
{
    const SharedFolderCase &c = GetParam();
    kvtest::TempInstall install;
    ASSERT_TRUE(install.isValid());
    const QString configFolder = install.root() + QStringLiteral("/etc");
    ASSERT_TRUE(QDir().mkpath(configFolder));
    const QString saved = *GlobalArg::settingConfigPath();
    *GlobalArg::settingConfigPath() = c.named ? configFolder + QStringLiteral("/lumivest.ini") : QString();
    KvAppSettingItemBase::closeSettings();
    if (c.held)
        ASSERT_NE(KvAppSettingItemBase::settings(), nullptr);
    delete textToAudioFileManager::instance();

    const QString expected = (c.named ? configFolder : install.appDir()) + QStringLiteral("/AudioFile");
    textToAudioFileManager *shared = textToAudioFileManager::getTextToAudioFile();
    EXPECT_EQ(shared->folder().toStdString(), expected.toStdString());
    const QString spoken = shared->textToAudioFile(QStringLiteral("Gate open"));
    EXPECT_EQ(QFileInfo(spoken).absolutePath().toStdString(), expected.toStdString());
    EXPECT_GT(QFileInfo(spoken).size(), 0);
    delete shared;
    EXPECT_FALSE(QFileInfo::exists(expected)) << "the manager's folder goes with it";

    KvAppSettingItemBase::closeSettings();
    *GlobalArg::settingConfigPath() = saved;
}

INSTANTIATE_TEST_SUITE_P(Settings, SpokenTextSharedFolder,
                         ::testing::Values(SharedFolderCase{"file_held", true, true},
                                           SharedFolderCase{"file_named_not_yet_held", true, false},
                                           SharedFolderCase{"no_file_named", false, false}),
                         [](const ::testing::TestParamInfo<SharedFolderCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
