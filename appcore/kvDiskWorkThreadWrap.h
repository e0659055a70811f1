#pragma once
// A worker with a thread of its own: jobs posted to it run there one after
// another, in the order they were posted. Stopping (the destructor) lets the
// job that runs finish and drops the ones still queued.
#include <QObject>
#include <QThread>

#include <functional>

class kvDiskWorkThreadWrap : public QObject {
    Q_OBJECT
public:
    using Job = std::function<void()>;

    explicit kvDiskWorkThreadWrap(QObject *parent = nullptr);
    ~kvDiskWorkThreadWrap() override;

    // Starts the thread. id names the worker; periodic, when set, runs once
    // at the start (callers that only post jobs pass an empty one).
    void startWork(int id, const Job &periodic, bool highPriority);
    // Queues job to the worker thread; dropped when the worker is not running.
    void postWork(const Job &job);
    bool isRunning() const { return m_thread.isRunning(); }
    int id() const { return m_id; }

private:
    QThread m_thread;
    QObject *m_worker = nullptr;
    int m_id = 0;
};
