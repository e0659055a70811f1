#pragma once
// The fake espeak-ng of tests/devices/ipspeakers/fake_speech, put first on
// PATH and held up (working, asleep or hung) as a test says, and what the
// speech tests share around it.
#include "KvTestSupport.h"
#include <gtest/gtest.h>
#include "textToAudioFileManager.h"

#include <QFile>
#include <QElapsedTimer>
#include <QList>
#include <QTemporaryDir>
#include <QTimer>

namespace speechtest {

// The fake espeak-ng of tests/, first on PATH, held up as each case says;
// everything set is put back at the end.
class FakeSpeech {
public:
    explicit FakeSpeech(const QTemporaryDir &dir) : m_dir(dir)
    {
        for (const char *name : {"PATH", "FAKE_SPEECH_STARTED", "FAKE_SPEECH_BURN_S", "FAKE_SPEECH_SLEEP_S",
                                 "FAKE_SPEECH_HANG", "FAKE_SPEECH_ENDED", "FAKE_SPEECH_VOICES",
                                 "FAKE_SPEECH_VOICES_HANG", "FAKE_SPEECH_PROGRAM_BURN_S"})
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("PATH", (kvtest::sourceDir() + QStringLiteral("/devices/ipspeakers/fake_speech:")).toLocal8Bit() +
                            qgetenv("PATH"));
        qputenv("FAKE_SPEECH_STARTED", started().toLocal8Bit());
        qputenv("FAKE_SPEECH_ENDED", ended().toLocal8Bit());
        qputenv("FAKE_SPEECH_VOICES", voiceLists().toLocal8Bit());
    }
    ~FakeSpeech()
    {
        for (const Saved &s : qAsConst(m_saved)) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    void burn(int seconds) { qputenv("FAKE_SPEECH_BURN_S", QByteArray::number(seconds)); }
    void sleep(int seconds) { qputenv("FAKE_SPEECH_SLEEP_S", QByteArray::number(seconds)); }
    void hang() { qputenv("FAKE_SPEECH_HANG", "1"); }
    // The speaking program itself (the wrapper's child) works this long.
    void programBurn(int seconds) { qputenv("FAKE_SPEECH_PROGRAM_BURN_S", QByteArray::number(seconds)); }
    // The voice list sleeps for ever (the speech runs are as set).
    void hangVoiceList() { qputenv("FAKE_SPEECH_VOICES_HANG", "1"); }
    void speakAtOnce()
    {
        qunsetenv("FAKE_SPEECH_BURN_S");
        qunsetenv("FAKE_SPEECH_SLEEP_S");
        qunsetenv("FAKE_SPEECH_HANG");
        qunsetenv("FAKE_SPEECH_PROGRAM_BURN_S");
    }
    QString started() const { return m_dir.filePath(QStringLiteral("speech-started.log")); }
    QString ended() const { return m_dir.filePath(QStringLiteral("speech-ended.log")); }
    QString voiceLists() const { return m_dir.filePath(QStringLiteral("speech-voices.log")); }
    static int lines(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    }
    int startedRuns() const { return lines(started()); }
    int endedRuns() const { return lines(ended()); }
    int voiceListRuns() const { return lines(voiceLists()); }

private:
    struct Saved {
        const char *name;
        QByteArray value;
        bool set;
    };
    const QTemporaryDir &m_dir;
    QList<Saved> m_saved;
};

struct IdleBound {
    explicit IdleBound(int ms) { kvspeaker::setSpeechIdleBoundMs(ms); }
    ~IdleBound() { kvspeaker::setSpeechIdleBoundMs(0); }
};

// Counts the turns of a timer on this thread: the event loop went on.
struct Heartbeat {
    Heartbeat()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { ++beats; });
        timer.start(20);
    }
    QTimer timer;
    int beats = 0;
};

// A run that works for several idle bounds (the bound shortened, the fake
// burning processor time), timed from its making.
struct SlowRun {
    explicit SlowRun(FakeSpeech &fake) : bound(idleBoundMs)
    {
        fake.burn(burnS);
        took.start();
    }
    // The work runs by the clock's whole seconds: up to one short.
    int heldMs() const { return (burnS - 1) * 1000; }
    // After the answer: it took as long, and the thread's timers went on
    // meanwhile (every 20 ms asked; a tenth is plenty on a loaded machine).
    void expectEventLoopRan(const Heartbeat &heart) const
    {
        EXPECT_GE(took.elapsed(), heldMs());
        EXPECT_GT(heart.beats, heldMs() / 20 / 10) << "the thread's event loop stood still";
    }
    const int idleBoundMs = kvtest::deadlineMs(1000);
    const int burnS = 3 * idleBoundMs / 1000 + 1;
    IdleBound bound;
    QElapsedTimer took;
};

// Lets the event loop come round once more, for anything still posted.
inline bool turnEventLoop()
{
    QObject later;
    bool turned = false;
    QTimer::singleShot(50, &later, [&] { turned = true; });
    return kvtest::waitUntil([&] { return turned; }, 30000);
}

} // namespace speechtest
