#pragma once
// The parameter worker: parameter queries and sets, simple commands and
// temporary queries run one at a time on one thread and answer their
// receiver with events 1027, 1028 and 1029. Receivers that go away and
// devices whose session is destroyed are taken out of its tables, so no late
// result reaches them and their waiting tasks are dropped.
#include <QByteArray>
#include <QMap>
#include <QMultiMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <functional>

class kvDevWrap;

// Runs on the worker thread; its owner outlives it (the owner's destructor
// ends the thread before it deletes the worker).
class kvMsgWrap : public QObject {
    Q_OBJECT
public:
    explicit kvMsgWrap(kvDevWrap *owner) : m_owner(owner) {}

public slots:
    void recvMsg(qint32 vendor, void *dev, qint32 messageNo, QString json, QObject *receiver);
    void recvSetMsg(qint32 vendor, void *dev, qint32 messageNo, QString json, QString param, QObject *receiver);
    void recvSimpleMsg(qint32 vendor, void *dev, qint32 command, qint32 param, QObject *receiver);
    void recvSetSimpleMsg(qint32 vendor, void *dev, qint32 command, qint32 param, void *data, int length,
                          QObject *receiver);
    void recvQueryTemp(void *dev, qint32 command, qint32 param, void *data, int length, int messageNo,
                       QObject *receiver, void *reply, int replyLength);

private:
    kvDevWrap *const m_owner;
};

class kvDevWrap : public QObject {
    Q_OBJECT
public:
    // Created on first use; null once the process-wide instance is gone.
    static kvDevWrap *getDevWrap();
    ~kvDevWrap() override;

    void postQueryMsgToDev(int vendor, void *dev, int messageNo, const QString &json, QObject *receiver);
    void postSetMsgToDev(int vendor, void *dev, int messageNo, const QString &json, const QString &param,
                         QObject *receiver);
    void postSimpleMsgToDev(int vendor, void *dev, int command, int param, QObject *receiver);
    void postSetSimpleMsgToDev(int vendor, void *dev, int command, int param, void *data, int length,
                               QObject *receiver);
    // The same with a record of the caller's that the queued task keeps
    // until the worker has sent it, however long the caller lives.
    void postSetSimpleMsgToDev(int vendor, void *dev, int command, int param, const QByteArray &record,
                               QObject *receiver);
    void postQueryTempMsg(void *dev, int command, int param, void *data, int length, int messageNo,
                          QObject *receiver, void *reply, int replyLength);

    // A request of the caller's own that waits for the device (a PTZ
    // command, a preset list, the picture parameters of a live window): run
    // in turn like the tasks above, dropped when the device is removed before
    // the worker reaches it, and the device freed only after it ended. The
    // job tells its caller itself (queued to the caller's thread).
    void postDeviceJob(void *dev, std::function<void()> job);

    void RemoveWebRemoteMap(QObject *receiver);
    bool isIntab(QObject *receiver);
    // Drops the device's waiting tasks; a running one stays listed until it
    // ends.
    void RemoveDevIdMap(void *dev);
    // Returns once the device's running task (if any) has ended, so that the
    // caller may free the device; meant after its connection stopped, which
    // makes that task end soon.
    void WaitDevTaskEnd(void *dev);
    bool existDevId(void *dev);
    // Marks the device's oldest waiting task as running; false (nothing to
    // run) once the device was removed or the wrapper is being destroyed.
    // Check and mark are one step, so a removal never slips between them.
    bool ExecutingTask(void *dev);
    void ExecuComplete(void *dev);
    bool isExecutingTask(void *dev);

    // Posts a result while holding the table lock, only to a receiver still in
    // the table (a receiver that removed itself never gets a later result).
    // `dev` is the device session that answered: the event carries it as its
    // source, so a receiver that asked several devices can tell the answers apart.
    void postResult(QObject *receiver, int type, int messageNo, int result, const char *text,
                    const void *dev = nullptr);

signals:
    void postMsg(qint32, void *, qint32, QString, QObject *);
    void postSetMsg(qint32, void *, qint32, QString, QString, QObject *);
    void postSimpleMsg(qint32, void *, qint32, qint32, QObject *);
    void postSetSimpleMsg(qint32, void *, qint32, qint32, void *, int, QObject *);
    void postQueryTemp(void *, qint32, qint32, void *, int, int, QObject *, void *, int);

private:
    kvDevWrap();
    void enter(void *dev, QObject *receiver, bool addTask);

    QThread *m_thread = nullptr;
    kvMsgWrap *m_worker = nullptr;
    QMap<QObject *, bool> m_receivers;
    QMultiMap<void *, bool> m_tasks;
    QMutex m_mutex;
    QWaitCondition m_taskEnded;
    bool m_closing = false;
};
