#pragma once
// How long the GUI thread leaves its event loop unturned: a heartbeat every
// 10 ms, and the longest time between two of them (up to now). A case that
// makes a peer slow or silent bounds it well under the peer's delay.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace kvtest {

class StallWatch {
public:
    StallWatch()
    {
        m_beat.setInterval(kBeatMs);
        QObject::connect(&m_beat, &QTimer::timeout, [this] { beat(); });
        m_clock.start();
        m_beat.start();
    }
    StallWatch(const StallWatch &) = delete;
    StallWatch &operator=(const StallWatch &) = delete;
    qint64 longestMs()
    {
        beat();
        return m_longest;
    }

private:
    static constexpr int kBeatMs = 10;
    void beat()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_beat;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

} // namespace kvtest
