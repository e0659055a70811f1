#include "kvDevWrap.h"

#include "KvCustomEvent.h"
#include "KvDeviceModelHooks.h"
#include "Model_ServiceLocator.h"
#include "kvVendorDispatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>

#include <cstring>
#include <memory>

namespace {

constexpr int kReplyBufferBytes = 4 * 1024 * 1024;
constexpr int kDefaultSimpleCommand = 890;
// Longest wait for the running task of a device being freed; its connection
// has stopped by then, so the task ends at once in practice.
constexpr unsigned long kTaskEndWaitMs = 30000;

QMutex s_instanceMutex;
// Set once the process-wide instance was destroyed at exit.
bool s_instanceGone = false;

struct DevWrapHolder {
    kvDevWrap *wrap = nullptr;
    ~DevWrapHolder()
    {
        kvDevWrap *gone = nullptr;
        {
            QMutexLocker lock(&s_instanceMutex);
            gone = wrap;
            wrap = nullptr;
            s_instanceGone = true;
        }
        // Deleted outside the lock: the destructor waits for the worker
        // thread, and code its last task runs may still ask for the instance.
        delete gone;
    }
};

DevWrapHolder &holder()
{
    static DevWrapHolder h;
    return h;
}

// The text a command left in its data buffer: up to its first zero byte and
// never past the buffer's length.
QByteArray boundedText(const void *data, int length)
{
    if (!data || length <= 0)
        return QByteArray();
    const char *bytes = static_cast<const char *>(data);
    const void *end = std::memchr(bytes, 0, size_t(length));
    return QByteArray(bytes, end ? int(static_cast<const char *>(end) - bytes) : length);
}

} // namespace

kvDevWrap *kvDevWrap::getDevWrap()
{
    DevWrapHolder &h = holder();
    QMutexLocker lock(&s_instanceMutex);
    if (!h.wrap && !s_instanceGone)
        h.wrap = new kvDevWrap;
    return h.wrap;
}

kvDevWrap::kvDevWrap()
{
    m_thread = new QThread(this);
    m_worker = new kvMsgWrap(this);
    QObject::connect(this, SIGNAL(postMsg(qint32,void*, qint32,QString,QObject *)), m_worker,
                     SLOT(recvMsg(qint32,void*,qint32,QString,QObject*)));
    QObject::connect(this, SIGNAL(postSetMsg(qint32,void*, qint32,QString,QString,QObject *)), m_worker,
                     SLOT(recvSetMsg(qint32,void*,qint32,QString,QString,QObject*)));
    QObject::connect(this, SIGNAL(postSimpleMsg(qint32,void*,qint32,qint32,QObject *)), m_worker,
                     SLOT(recvSimpleMsg(qint32, void*, qint32,qint32,QObject*)));
    QObject::connect(this, SIGNAL(postSetSimpleMsg(qint32,void*,qint32,qint32,void*,int,QObject *)), m_worker,
                     SLOT(recvSetSimpleMsg(qint32, void*, qint32, qint32, void *, int , QObject *)));
    QObject::connect(this, SIGNAL(postQueryTemp(void*,qint32,qint32,void*,int,int,QObject *,void *,int)), m_worker,
                     SLOT(recvQueryTemp(void *, qint32, qint32, void*, int, int,QObject*,void*, int)));
    m_worker->moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);
}

kvDevWrap::~kvDevWrap()
{
    {
        // Tasks still queued are not started any more.
        QMutexLocker lock(&m_mutex);
        m_closing = true;
    }
    m_thread->exit(0);
    m_thread->wait();
    // The thread has ended, so its worker can be deleted from here.
    delete m_worker;
    m_worker = nullptr;
}

void kvDevWrap::enter(void *dev, QObject *receiver, bool addTask)
{
    QMutexLocker lock(&m_mutex);
    m_receivers.insert(receiver, true);
    if (addTask)
        m_tasks.insert(dev, false);
}

void kvDevWrap::postQueryMsgToDev(int vendor, void *dev, int messageNo, const QString &json, QObject *receiver)
{
    enter(dev, receiver, true);
    emit postMsg(vendor, dev, messageNo, json, receiver);
}

void kvDevWrap::postSetMsgToDev(int vendor, void *dev, int messageNo, const QString &json, const QString &param,
                                QObject *receiver)
{
    enter(dev, receiver, true);
    emit postSetMsg(vendor, dev, messageNo, json, param, receiver);
}

void kvDevWrap::postSimpleMsgToDev(int vendor, void *dev, int command, int param, QObject *receiver)
{
    enter(dev, receiver, true);
    emit postSimpleMsg(vendor, dev, command, param, receiver);
}

void kvDevWrap::postSetSimpleMsgToDev(int vendor, void *dev, int command, int param, void *data, int length,
                                      QObject *receiver)
{
    enter(dev, receiver, true);
    emit postSetSimpleMsg(vendor, dev, command, param, data, length, receiver);
}

void kvDevWrap::postSetSimpleMsgToDev(int vendor, void *dev, int command, int param, const QByteArray &record,
                                      QObject *receiver)
{
    enter(dev, receiver, true);
    kvMsgWrap *worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [worker, vendor, dev, command, param, record, receiver] {
            QByteArray bytes = record; // the task's own, writable copy
            worker->recvSetSimpleMsg(vendor, dev, command, param, bytes.data(), bytes.size(), receiver);
        },
        Qt::QueuedConnection);
}

void kvDevWrap::postQueryTempMsg(void *dev, int command, int param, void *data, int length, int messageNo,
                                 QObject *receiver, void *reply, int replyLength)
{
    // A task entry like every other request's: a device logged out before
    // the worker reaches the query drops it, and one logged out while the
    // query runs is freed only after it ended.
    enter(dev, receiver, true);
    emit postQueryTemp(dev, command, param, data, length, messageNo, receiver, reply, replyLength);
}

void kvDevWrap::postDeviceJob(void *dev, std::function<void()> job)
{
    {
        QMutexLocker lock(&m_mutex);
        m_tasks.insert(dev, false);
    }
    QMetaObject::invokeMethod(
        m_worker,
        [this, dev, job] {
            if (!ExecutingTask(dev))
                return;
            if (job)
                job();
            ExecuComplete(dev);
        },
        Qt::QueuedConnection);
}

void kvDevWrap::RemoveWebRemoteMap(QObject *receiver)
{
    QMutexLocker lock(&m_mutex);
    m_receivers.remove(receiver);
}

bool kvDevWrap::isIntab(QObject *receiver)
{
    QMutexLocker lock(&m_mutex);
    return m_receivers.contains(receiver);
}

void kvDevWrap::RemoveDevIdMap(void *dev)
{
    QMutexLocker lock(&m_mutex);
    m_tasks.remove(dev, false);
}

void kvDevWrap::WaitDevTaskEnd(void *dev)
{
    QMutexLocker lock(&m_mutex);
    QDeadlineTimer deadline(kTaskEndWaitMs);
    while (m_tasks.contains(dev) && !deadline.hasExpired())
        m_taskEnded.wait(&m_mutex, deadline);
    if (m_tasks.contains(dev))
        qWarning() << "parameter task of a removed device still running";
    m_tasks.remove(dev);
}

bool kvDevWrap::existDevId(void *dev)
{
    QMutexLocker lock(&m_mutex);
    return m_tasks.contains(dev);
}

bool kvDevWrap::ExecutingTask(void *dev)
{
    QMutexLocker lock(&m_mutex);
    if (m_closing)
        return false;
    // Entries of one key iterate newest first; the first posted is the last.
    auto range = m_tasks.equal_range(dev);
    auto waiting = m_tasks.end();
    for (auto it = range.first; it != range.second; ++it) {
        if (!it.value())
            waiting = it;
    }
    if (waiting == m_tasks.end())
        return false;
    waiting.value() = true;
    return true;
}

void kvDevWrap::ExecuComplete(void *dev)
{
    {
        QMutexLocker lock(&m_mutex);
        auto range = m_tasks.equal_range(dev);
        auto executing = m_tasks.end();
        for (auto it = range.first; it != range.second; ++it) {
            if (it.value())
                executing = it;
        }
        if (executing != m_tasks.end())
            m_tasks.erase(executing);
        m_taskEnded.wakeAll();
    }
    // The device model belongs to the GUI thread, which also deletes it at
    // the end: it is looked up and told there, never from this worker.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] {
            if (Model_ServiceLocator::kv_nLoginType != 0)
                return;
            KvDeviceModelHooks *hooks = Model_ServiceLocator::deviceModelHooks();
            if (KvEquipmentModel *model = Model_ServiceLocator::getDevicesModel(); model && hooks)
                hooks->CompleteQueryDevInfo(model);
        }, Qt::QueuedConnection);
}

bool kvDevWrap::isExecutingTask(void *dev)
{
    QMutexLocker lock(&m_mutex);
    auto range = m_tasks.equal_range(dev);
    for (auto it = range.first; it != range.second; ++it) {
        if (it.value())
            return true;
    }
    return false;
}

void kvDevWrap::postResult(QObject *receiver, int type, int messageNo, int result, const char *text,
                           const void *dev)
{
    QMutexLocker lock(&m_mutex);
    if (receiver && m_receivers.contains(receiver)) {
        auto *event = new QDevDataEvent(type, messageNo, result, text, nullptr);
        event->source = dev;
        QCoreApplication::postEvent(receiver, event);
    }
}

// ---- worker thread -----------------------------------------------------------

void kvMsgWrap::recvMsg(qint32 vendor, void *dev, qint32 messageNo, QString json, QObject *receiver)
{
    if (!m_owner->ExecutingTask(dev))
        return;
    std::unique_ptr<char[]> buffer(new char[kReplyBufferBytes]());
    const QByteArray request = json.toUtf8();
    const int result = qt_query_param(vendor, dev, request.constData(), buffer.get(), kReplyBufferBytes);
    buffer[kReplyBufferBytes - 1] = 0;
    // Parameter texts may carry device passwords: only their sizes are logged.
    qDebug() << "recvMsg" << "msg:" << request.size() << "bytes";
    m_owner->postResult(receiver, kvevent::ParamQueryResult, messageNo, result, buffer.get(), dev);
    qDebug() << "recvMsg" << "msgID:" << messageNo << "buf:" << qstrlen(buffer.get()) << "bytes";
    m_owner->ExecuComplete(dev);
}

void kvMsgWrap::recvSetMsg(qint32 vendor, void *dev, qint32 messageNo, QString json, QString param,
                           QObject *receiver)
{
    if (!m_owner->ExecutingTask(dev))
        return;
    const QByteArray request = json.toUtf8();
    const QByteArray values = param.toUtf8();
    const int result = qt_set_param(vendor, dev, request.constData(), values.constData());
    m_owner->postResult(receiver, kvevent::ParamSetResult, messageNo, result, nullptr);
    m_owner->ExecuComplete(dev);
}

void kvMsgWrap::recvSimpleMsg(qint32 vendor, void *dev, qint32 command, qint32 param, QObject *receiver)
{
    simple_command_param record{};
    record.command = quint32(command == 0 ? kDefaultSimpleCommand : command);
    record.param = quint32(param);
    if (!m_owner->ExecutingTask(dev))
        return;
    const int result = qt_send_simple_command(vendor, dev, &record);
    m_owner->postResult(receiver, kvevent::SimpleCommandResult, param, result, nullptr);
    m_owner->ExecuComplete(dev);
}

void kvMsgWrap::recvSetSimpleMsg(qint32 vendor, void *dev, qint32 command, qint32 param, void *data, int length,
                                 QObject *receiver)
{
    simple_command_param record{};
    record.command = quint32(command);
    record.param = quint32(param);
    record.data = data;
    record.data_length = qMax(length, 0);
    if (!m_owner->ExecutingTask(dev))
        return;
    const int result = qt_send_simple_command(vendor, dev, &record);
    const QByteArray text = boundedText(data, length);
    m_owner->postResult(receiver, kvevent::SimpleCommandResult, param, result, data ? text.constData() : nullptr);
    m_owner->ExecuComplete(dev);
}

void kvMsgWrap::recvQueryTemp(void *dev, qint32 command, qint32 param, void *data, int length, int messageNo,
                              QObject *receiver, void *reply, int replyLength)
{
    simple_command_param record{};
    record.command = quint32(command);
    record.param = quint32(param);
    record.data = data;
    record.data_length = qMax(length, 0);
    record.list = reply;
    record.list_length = replyLength;
    if (!m_owner->ExecutingTask(dev))
        return;
    const int result = qt_query_simple_command(kVendorOwn, dev, &record);
    const QByteArray text = boundedText(data, length);
    m_owner->postResult(receiver, kvevent::SimpleCommandResult, messageNo, result, data ? text.constData() : nullptr);
    m_owner->ExecuComplete(dev);
}
