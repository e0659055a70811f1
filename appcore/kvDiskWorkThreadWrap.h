#pragma once
// A worker with a thread of its own: jobs posted to it run there one after
// another, in the order they were posted. It can also run one stored task
// every interval and report the change of the calendar day. Stopping (the
// destructor) lets the job that runs finish and drops the ones still queued.
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>

class QTimer;

class kvDiskWorkThreadWrap : public QObject {
    Q_OBJECT
public:
    using Job = std::function<void()>;

    explicit kvDiskWorkThreadWrap(QObject *parent = nullptr);
    ~kvDiskWorkThreadWrap() override;

    // Starts the thread. With intervalMs > 0 the task runs on the worker every
    // intervalMs (first at once when runAtStart is set, else after one
    // interval); with intervalMs <= 0 the task never runs and the thread only
    // serves jobs. Ignored while the thread runs.
    void startWork(int intervalMs, const Job &task, bool runAtStart);
    // Queues job to the worker thread; dropped when the worker is not running.
    void postWork(const Job &job);
    // Runs job on the worker thread and returns when it has run. On the worker
    // thread itself the job runs at once; false (job not run) when the worker
    // is not running.
    bool sendWork(const Job &job);
    // Stops the timer and releases the task on the worker, then ends the thread
    // (exitThread in this object's thread). Returns at once.
    void stopWork();
    bool isThreadRun() const { return m_thread.isRunning(); }
    bool isRunning() const { return isThreadRun(); }
    int intervalMs() const { return m_intervalMs; }

public slots:
    // Quits the thread's event loop and waits until it has ended.
    void exitThread();

signals:
    // The calendar day changed between two ticks (delivered in this object's thread).
    void timeoutoneday();

private:
    void startTimerOnWorker();
    void tickOnWorker();

    QThread m_thread;
    QPointer<QObject> m_worker;
    int m_intervalMs = 0;
    bool m_runAtStart = false;
    // Touched only on the worker thread while it runs.
    Job m_task;
    QTimer *m_timer = nullptr;
    QDate m_lastDate;
};
