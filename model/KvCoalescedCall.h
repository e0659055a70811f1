#pragma once
// A call that a burst of requests runs a few times instead of once per
// request: the first request runs it at once, the requests that follow
// within the window run it once when the window ends (which opens the next
// window), so that a storm of requests (every device of a large site coming
// back on line) costs at most one run per window, and the last request is
// always followed by a run. Lives on the thread of its owner.
#include <QTimer>

#include <functional>
#include <utility>

class KvCoalescedCall {
public:
    KvCoalescedCall(int windowMs, std::function<void()> run) : m_run(std::move(run))
    {
        m_window.setSingleShot(true);
        m_window.setInterval(windowMs);
        QObject::connect(&m_window, &QTimer::timeout, [this] {
            if (!m_pending)
                return;
            m_pending = false;
            runNow();
        });
    }
    KvCoalescedCall(const KvCoalescedCall &) = delete;
    KvCoalescedCall &operator=(const KvCoalescedCall &) = delete;

    void request()
    {
        if (m_window.isActive()) {
            m_pending = true;
            return;
        }
        runNow();
    }
    // The call ran by other means: what was asked so far is answered.
    void answered() { m_pending = false; }
    bool isPending() const { return m_pending; }
    int windowMs() const { return m_window.interval(); }

private:
    void runNow()
    {
        m_window.start();
        m_run();
    }

    std::function<void()> m_run;
    QTimer m_window;
    bool m_pending = false;
};
