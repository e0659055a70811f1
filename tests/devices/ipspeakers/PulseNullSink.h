#pragma once
// A private PulseAudio server with one null sink for the intercom tests: the
// sink is the default output, its monitor the default capture source. A tone
// played into the sink is what the microphone hears; a recording of the
// monitor is what the loudspeaker played. The server is ended by its process
// id; this process talks to it through PULSE_SERVER.
#include "KvTestSupport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <vector>

namespace speakertest {

constexpr int kToneRate = 8000;

// Amplitude (0 to 32767) of the frequency in the samples (Goertzel).
inline double toneAmplitude(const int16_t *samples, std::size_t count, double hz)
{
    if (count == 0)
        return 0;
    const double w = 2.0 * M_PI * hz / kToneRate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0;
    double s2 = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double s0 = samples[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2.0 * std::sqrt(std::max(0.0, power)) / double(count);
}

inline double toneAmplitude(const std::vector<int16_t> &samples, std::size_t from, std::size_t count, double hz)
{
    if (from >= samples.size())
        return 0;
    return toneAmplitude(samples.data() + from, std::min(count, samples.size() - from), hz);
}

// 8 kHz mono samples of a mu-law file, decoded by ffmpeg.
inline std::vector<int16_t> decodeMulaw(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("mulaw"),
                  QStringLiteral("-ar"), QStringLiteral("8000"), QStringLiteral("-ac"), QStringLiteral("1"),
                  QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
    if (!ffmpeg.waitForFinished(kvtest::deadlineMs(30000)) || ffmpeg.exitCode() != 0)
        return {};
    const QByteArray raw = ffmpeg.readAllStandardOutput();
    std::vector<int16_t> out(std::size_t(raw.size()) / 2);
    if (!out.empty()) // an empty vector's data may be null, which memcpy must not get
        std::memcpy(out.data(), raw.constData(), out.size() * 2);
    return out;
}

// Waits until the file has kept its size for half a second (what was in
// flight has landed and nothing more comes).
inline bool waitUntilFileStill(const QString &path, int timeoutMs)
{
    qint64 last = -1;
    QElapsedTimer unchanged;
    unchanged.start();
    return kvtest::waitUntil(
        [&] {
            const qint64 now = QFile(path).size();
            if (now != last) {
                last = now;
                unchanged.restart();
            }
            return unchanged.elapsed() >= 500;
        },
        timeoutMs);
}

class PulseNullSink {
public:
    ~PulseNullSink() { stop(); }

    bool start()
    {
        if (!m_dir.isValid())
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("HOME"), m_dir.path());
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--log-level=error"), QStringLiteral("-L"),
                        QStringLiteral("module-null-sink sink_name=nullsink"), QStringLiteral("-L"),
                        QStringLiteral("module-native-protocol-unix")});
        if (!m_server.waitForStarted(kvtest::deadlineMs(10000)))
            return false;
        // This process and its children (players, recorders) use it.
        qputenv("PULSE_SERVER", "unix:" + m_dir.filePath(QStringLiteral("pulse/native")).toUtf8());
        return kvtest::waitUntil(
            [this] {
                if (m_server.state() == QProcess::NotRunning)
                    return true;
                QProcess info;
                info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
                return info.waitForFinished(kvtest::deadlineMs(5000)) && info.exitCode() == 0;
            },
            20000) &&
               m_server.state() == QProcess::Running;
    }

    void stop()
    {
        stopTone();
        stopRecording();
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(kvtest::deadlineMs(5000))) {
                m_server.kill();
                m_server.waitForFinished(kvtest::deadlineMs(5000));
            }
        }
    }

    // Plays a sine into the sink (the microphone's side) until stopTone.
    bool playTone(int hz)
    {
        const QString wav = m_dir.filePath(QStringLiteral("tone%1.wav").arg(hz));
        QProcess make;
        make.start(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                    QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=%1:duration=120:sample_rate=8000").arg(hz), QStringLiteral("-af"),
                    QStringLiteral("volume=4"), wav});
        if (!make.waitForFinished(kvtest::deadlineMs(30000)) || make.exitCode() != 0)
            return false;
        m_tone.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_tone.start(QStringLiteral("paplay"), {QStringLiteral("--device=nullsink"), wav});
        return m_tone.waitForStarted(kvtest::deadlineMs(10000));
    }
    void stopTone() { kvtest::stopProcess(m_tone); }

    // Records the sink's monitor (what was played) at 8 kHz mono.
    bool record()
    {
        m_recorded.clear();
        m_recorder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_recorder.start(QStringLiteral("parec"),
                         {QStringLiteral("--device=nullsink.monitor"), QStringLiteral("--raw"),
                          QStringLiteral("--format=s16le"), QStringLiteral("--rate=8000"), QStringLiteral("--channels=1"),
                          QStringLiteral("--latency-msec=20")});
        return m_recorder.waitForStarted(kvtest::deadlineMs(10000));
    }
    void stopRecording() { kvtest::stopProcess(m_recorder); }
    // What the recording holds so far.
    const std::vector<int16_t> &recorded()
    {
        m_pending += m_recorder.readAllStandardOutput();
        const int whole = m_pending.size() / 2 * 2;
        const std::size_t had = m_recorded.size();
        m_recorded.resize(had + std::size_t(whole / 2));
        if (whole > 0)
            std::memcpy(m_recorded.data() + had, m_pending.constData(), std::size_t(whole));
        m_pending.remove(0, whole);
        return m_recorded;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QProcess m_tone;
    QProcess m_recorder;
    QByteArray m_pending;
    std::vector<int16_t> m_recorded;
};

} // namespace speakertest
