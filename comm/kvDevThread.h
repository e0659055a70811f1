#pragma once
// The device worker thread: session teardown, live stream starts and stops
// and other jobs that may block on the device libraries run here, one at a
// time in posting order. Outcomes come back queued as finishedSig.
#include <QAtomicInt>
#include <QObject>
#include <QSharedPointer>
#include <QThread>

#include <functional>

// A job; true when it succeeded. An empty job stands for no job.
using kvDevCallback = std::function<bool()>;

// Shared between a requester and its jobs. The worker reads only notify and kind.
struct kvconRef {
    void *session = nullptr;
    QObject *requester = nullptr;
    QAtomicInt notify{1};
    QAtomicInt cancelled{0};
    qint32 kind = -1;
    bool threaded = false;
};

Q_DECLARE_METATYPE(kvDevCallback)
Q_DECLARE_METATYPE(QSharedPointer<kvconRef>)

class kvDevWork : public QObject {
    Q_OBJECT
signals:
    void notifySig(int kind, bool result, QSharedPointer<kvconRef> ref);
    void notifyReset();
    void workFinished();

public slots:
    void start_work();
    void postWorkSlot(kvDevCallback cb, QSharedPointer<kvconRef> ref);
    void sendWorkSlot(kvDevCallback cb, QSharedPointer<kvconRef> ref);
};

class kvDevThread : public QObject {
    Q_OBJECT
public:
    explicit kvDevThread(QObject *parent = nullptr);
    ~kvDevThread() override;

    void postWork(kvDevCallback job, QSharedPointer<kvconRef> ref);
    // Runs the job on the worker thread and returns when it has run. Never
    // call it from a job.
    void sendWork(kvDevCallback job, QSharedPointer<kvconRef> ref);
    void stopWork();
    bool isDevThreadRun() const;

    // Set while the client logs every device out: the worker takes no new
    // jobs. The device objects read the same flag as DeviceIteminfo::s_bLogoutAllDev.
    static bool s_bLogoutAllDev;

public slots:
    void exitDevThread();

signals:
    void postWorkSig(kvDevCallback job, QSharedPointer<kvconRef> ref);
    void sendWorkSig(kvDevCallback job, QSharedPointer<kvconRef> ref);
    void resetWorkSig();
    void finishedSig(int kind, bool result, QSharedPointer<kvconRef> ref);
    void stopWorkSig();

private:
    QThread m_thread;
    kvDevWork *m_worker = nullptr;
};
