#pragma once
// How long the window's thread leaves its event loop unturned: a heartbeat
// every 10 ms, the longest time between two of them (up to now). A test
// judges it against a bound well under a slow peer's delay: a call that
// waits for the peer on this thread shows as a stall of that delay.
#include "KvTestSlowdown.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

class KvStallWatch {
public:
    KvStallWatch()
    {
        m_beat.setInterval(kBeatMs);
        QObject::connect(&m_beat, &QTimer::timeout, [this] { beat(); });
        m_clock.start();
        m_beat.start();
    }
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

namespace kvtest {

// A slow peer's delay on this machine: ms times the slowdown, but at most
// capMs of real time, for a peer whose answer must come well inside a limit
// of the protocol that runs on real time (a slowed machine does not stretch
// it).
inline int slowPeerMs(int ms, int capMs)
{
    return int(std::min<long long>(scaledMs(ms).count(), capMs));
}

// The longest the window's thread may stall while a peer keeps it waiting
// for peerMs: 750 ms on this machine (times the slowdown), but never more
// than half the peer's wait, so that a window that waits for the peer fails
// it however slow the machine.
inline int stallBoundMs(int peerMs)
{
    return int(std::min<long long>(scaledMs(750).count(), peerMs / 2));
}

} // namespace kvtest
