/*
 * Records alarm channels into files of limited length and takes their snapshots.
 * processAlarmRecord opens a stream, starts the file, enters it in the index and arms a timer; the
 * timer or endRecord then leads to finish, which closes the stream and the index record, at once
 * or when the device has told its clock. Failure statuses of the streams come back through
 * customEvent. Snapshots go a separate way: queueCapture fills a task map guarded by
 * m_captureMutex, runCaptureJob empties it on a worker thread, and releaseRow returns each outcome
 * to the recorder's own thread.
 */
#include "KvAlarmRecorder.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FileSearch.h"
#include "KvCustomEvent.h"
#include "KvClock.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalAlarmTable.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvTreeEnv.h"
#include "kvDevThread.h"
#include "kvDevWrap.h"
#include "kvDiskWorkThreadWrap.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

namespace {
constexpr int kMessageMs = 3000;

// Shared by the recorders that are given no device of their own, and so is its status receiver.
KvAlarmRecordDevice &defaultDevice()
{
    static KvAlarmRecordDevice device;
    return device;
}
} // namespace

devBase *KvAlarmRecordDevice::sessionOf(kvChannelData *node)
{
    DeviceIteminfo *device = node ? node->getDevice() : nullptr;
    return device ? device->m_conn : nullptr;
}

void *KvAlarmRecordDevice::openStream(kvChannelData *node, const QString &json)
{
    devBase *session = sessionOf(node);
    if (!session)
        return nullptr;
    // params.json points into this array, so it has to live until startPreview returns.
    const QByteArray text = json.toUtf8();
    _Stream_Params_ params;
    params.json = text.constData();
    params.receiver = m_statusReceiver.data();
    // The channel id itself travels in the pointer; customEvent turns it back into a number and
    // never dereferences it.
    params.user = reinterpret_cast<void *>(quintptr(node->getID()));
    return session->startPreview(params);
}

int KvAlarmRecordDevice::startRecord(kvChannelData *node, void *handle, const QString &json)
{
    devBase *session = sessionOf(node);
    return session ? session->startRecord(handle, json.toUtf8().constData()) : -1;
}

void KvAlarmRecordDevice::closeStream(kvChannelData *node, void *handle)
{
    // Recording runs on the preview's handle, so it is stopped before the preview. With the
    // session gone there is nothing left to stop.
    if (devBase *session = sessionOf(node)) {
        session->stopRecord(handle);
        session->stopPreview(handle);
    }
}

int KvAlarmRecordDevice::capture(devBase *session, const QString &json)
{
    // Without a session no picture is taken: counted as failed, so the row
    // shows no snapshot rather than the name of a file that never came.
    return session ? session->capturePictureByRemote(json.toUtf8().constData()) : -1;
}

QString KvAlarmRecordDevice::recordFileName(kvChannelData *node, const QDateTime &now)
{
    return FileSearch::getRecordFileName(now, node, FileSearch::FileType(KvAlarmRecorder::kAlarmRecordFileKind), 0,
                                         true, false);
}

void KvAlarmRecordDevice::notify(int textId)
{
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(LoadStringFromID(textId), kMessageMs);
}

void KvAlarmRecordDevice::channelHasRecord(kvChannelData *node)
{
    if (!node)
        return;
    // The tree's row keeps the mark for the next start.
    node->setHasRecord(true);
    kvTreeEnv::instance()->dbModChannel(*node);
}

// False also when the node has no device; finish then closes the record without waiting for a
// reply.
bool KvAlarmRecordDevice::askDeviceClock(kvChannelData *node, QObject *context,
                                         std::function<void(const QDateTime &)> reply)
{
    DeviceIteminfo *device = node ? node->getDevice() : nullptr;
    return device && device->askRecorderTime(context, std::move(reply));
}

KvAlarmRecorder::KvAlarmRecorder(KvLocalAlarmRecordFileInfoTable *index, KvAlarmRecordDevice *device, QObject *parent)
    : QObject(parent)
    , m_index(index)
    , m_device(device ? device : &defaultDevice())
{
    m_device->setStatusReceiver(this);
}

// Takes the status of a stream opened by openStream and matches it by channel id, first with the
// running records and then with m_closedPaths. Null or unreadable data gives an empty status,
// which is dropped like any status other than the two failures.
void KvAlarmRecorder::customEvent(QEvent *event)
{
    if (event->type() != QEvent::Type(kvevent::PreviewStatus))
        return;
    auto *e = static_cast<QDevDataEvent *>(event);
    const QString status =
        QJsonDocument::fromJson(QByteArray(e->data ? e->data : "")).object().value(QStringLiteral("status")).toString();
    if (status != QLatin1String("file write failed") && status != QLatin1String("file create failed"))
        return;
    const quint64 channelId = quint64(quintptr(e->user));
    QString path;
    bool running = false;
    kvChannelData *failed = nullptr;
    // The map is keyed by node but the event carries an id, hence the search. Records without a
    // path have no file that could fail.
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        if (it.key()->getID() != channelId || it.value().path.isEmpty())
            continue;
        running = true;
        // Told once per segment: the player repeats it for every frame.
        if (!it.value().writeFailed) {
            path = it.value().path;
            failed = it.key();
        }
        // finish reads this mark and then does not put the path into m_closedPaths, so the same
        // file is not told a second time after its segment ended.
        it.value().writeFailed = true;
    }
    // The file takes nothing more (a full disk): the segment ends now, and
    // its row gets the span the file holds.
    if (failed && status == QLatin1String("file write failed"))
        endRecord(failed);
    // A file that failed at its close is told after its segment ended.
    if (!running)
        path = m_closedPaths.take(channelId);
    if (path.isEmpty())
        return;
    // A file that could not be made means the recording never started; one
    // that stopped taking data keeps what it wrote.
    m_device->notify(status == QLatin1String("file create failed") ? kRecordFailedText : kRecordWriteFailedText);
    emit recordWriteFailed(channelId, path);
}

// The snapshot worker is told to exit before the tasks it walks are freed. Open segments are
// closed through endRecord, which does not ask the device's clock, since a reply could not reach
// this object any more.
KvAlarmRecorder::~KvAlarmRecorder()
{
    StopAlarmPic();
    // A copy of the keys, as endRecord takes entries out of the map; the set below is copied for
    // the same reason.
    const QList<kvChannelData *> nodes = m_records.keys();
    for (kvChannelData *node : nodes)
        endRecord(node);
    for (quint64 channelId : QSet<quint64>(m_awaitingClock))
        closeAwaitingClock(channelId);
    QMutexLocker lock(&m_captureMutex);
    for (CaptureTask *task : qAsConst(m_captureTasks))
        dropTask(task);
    m_captureTasks.clear();
}

// Stream types 0 to 2 index the table, so 1 gives "sub stream"; any other type, or a null node,
// gives an empty text. A null node also gives channel 0.
QString KvAlarmRecorder::streamRequest(kvChannelData *node)
{
    static const char *const kStreams[] = {"main stream", "sub stream", "mobile stream"};
    const qint64 type = node ? node->getStreamType() : -1;
    QJsonObject o;
    o.insert(QStringLiteral("channel"), node ? qint64(node->getNO()) : 0);
    o.insert(QStringLiteral("stream type"), type >= 0 && type < 3 ? QLatin1String(kStreams[type]) : QLatin1String(""));
    o.insert(QStringLiteral("auto connect"), true);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString KvAlarmRecorder::recordRequest(const QString &path, int maxFileSize)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    QJsonObject o;
    o.insert(QStringLiteral("file name"), path);
    // The picture sits beside the recording under the same name: "a/b.mp4" gives "a/b.png", and a
    // path without a dot gets ".png" appended.
    o.insert(QStringLiteral("picture name"), (dot < 0 ? path : path.left(dot)) + QStringLiteral(".png"));
    o.insert(QStringLiteral("max single file size"), maxFileSize);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

// The first alarm of a node opens the stream and the file, later ones within the segment only get
// its path. If the stream can't be opened the row is left untouched and the next alarm tries
// again.
void KvAlarmRecorder::processAlarmRecord(kvChannelData *node, alarm_modelitem *row)
{
    if (!node || !row)
        return;
    auto it = m_records.find(node);
    if (it == m_records.end()) {
        void *session = m_device->openStream(node, streamRequest(node));
        if (!session)
            return;
        // One reading of the clock serves the file name, the index entry and the day mark, so they
        // can't fall on different days around midnight.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(kv::clock().wallMs());
        QString path = m_device->recordFileName(node, now);
        // An empty name skips startRecord. Either failure clears the path but keeps the record
        // with its open session: alarms in the same segment then join it instead of retrying and
        // repeating the message, and finish closes the session when the timer fires.
        if (path.isEmpty()
            || m_device->startRecord(node, session, recordRequest(path, Model_ServiceLocator::getVideoMaxSize())) < 0) {
            m_device->notify(kRecordFailedText);
            path.clear();
        }
        Record record;
        record.session = session;
        record.path = path;
        it = m_records.insert(node, record);
        // From here a failure status of this channel belongs to the new segment, so the previous
        // file's path is forgotten.
        m_closedPaths.remove(node->getID());
        // The last segment's record takes no new one's place unwritten.
        closeAwaitingClock(node->getID());
        // Entered only for a file that was really started. The entry takes the type of the alarm
        // that began the segment; rows that join later add neither an entry nor a day mark.
        if (m_index && !path.isEmpty()) {
            auto *entry = new KvLocalRecordFileInfo;
            DeviceIteminfo *device = node->getDevice();
            entry->deviceId = node->getDeviceID();
            entry->channelId = node->getID();
            entry->path = path;
            entry->start = now;
            entry->saveStartTime = now;
            entry->vendor = device ? device->getfactoryType() : 0;
            entry->recordType = row->m_type;
            m_index->AddLocalManualRecordToList(entry);
            if (m_flags)
                m_flags->addRecordToList(now.date(), node->getID(), row->m_type);
        }
    }
    Record &record = it.value();
    if (!record.timer) {
        // The timer has no parent; finish stops and deletes it.
        record.timer = new QTimer;
        record.timer->setSingleShot(true);
        connect(record.timer, &QTimer::timeout, this, &KvAlarmRecorder::stopRecord, Qt::UniqueConnection);
    }
    // A running segment is not prolonged: it ends 30005 ms after it began.
    if (!record.timer->isActive())
        record.timer->start(kv::scaledMs(kRecordSegmentMs));
    row->m_recordPath = record.path;
    row->m_recordRequested = true;
    if (record.path.isEmpty())
        row->m_recordStatus = true;
}

// The timer carries no node, so the record is found by comparing sender() with each record's
// timer.
void KvAlarmRecorder::stopRecord()
{
    auto *timer = qobject_cast<QTimer *>(sender());
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        if (it.value().timer == timer) {
            kvChannelData *node = it.key();
            // Copied before the erase destroys the entry; the return afterwards matters too, as
            // the iterator is no longer valid.
            const Record record = it.value();
            m_records.erase(it);
            finish(node, record, true);
            return;
        }
    }
}

// Does nothing for a node that is not recording, so callers need not check first.
void KvAlarmRecorder::endRecord(kvChannelData *node)
{
    if (!m_records.contains(node))
        return;
    // The entry leaves the map before the stream is closed, so a failure status handled later is
    // looked up in m_closedPaths and not taken for a running file.
    finish(node, m_records.take(node), false);
}

// Ends a segment already removed from m_records. Without an index or a path only the timer and the
// stream are cleaned up, as no index record was made.
void KvAlarmRecorder::finish(kvChannelData *node, Record record, bool byDeviceClock)
{
    if (record.timer) {
        record.timer->stop();
        // Deferred, because stopRecord gets here from within this timer's own timeout signal.
        record.timer->deleteLater();
    }
    // The file is closed first, so that its row gets the span it holds.
    if (!record.path.isEmpty() && !record.writeFailed)
        m_closedPaths.insert(node->getID(), record.path);
    m_device->closeStream(node, record.session);
    if (!m_index || record.path.isEmpty())
        return;
    const quint64 channelId = node->getID();
    // A recorder reached over its web port closes the record with its own
    // clock, as its files count time; the answer may come after the node went.
    QPointer<kvChannelData> guarded(node);
    // Asked only when the timer ended the segment; endRecord passes false because the node or its
    // device may be going away.
    if (byDeviceClock
        && m_device->askDeviceClock(node, this, [this, channelId, guarded](const QDateTime &deviceTime) {
               closeWithDeviceClock(channelId, guarded.data(), deviceTime);
           })) {
        // The reply has to run after this insert, as closeWithDeviceClock ignores a channel that
        // is not in the set.
        m_awaitingClock.insert(channelId);
        return;
    }
    m_index->getChannelToDb(channelId);
    // Type 0 picks the alarm recordings' pending day.
    if (m_flags)
        m_flags->addRecordToDB(channelId, 0);
    m_device->channelHasRecord(node);
}

// Second half of finish, run when the device has answered. `node` is null if it went away
// meanwhile; the record is still written by channel id and only the node's own mark is skipped.
void KvAlarmRecorder::closeWithDeviceClock(quint64 channelId, kvChannelData *node, const QDateTime &deviceTime)
{
    // A channel missing here had its record closed by closeAwaitingClock, so the reply must not
    // close it again.
    if (!m_awaitingClock.remove(channelId))
        return;
    // A query that failed counts the workstation's time.
    const QDateTime time = deviceTime.isValid() ? deviceTime : QDateTime::fromMSecsSinceEpoch(kv::clock().wallMs());
    // When the index takes no time for this channel, neither the day mark nor the node's mark is
    // set.
    if (!m_index->setWebportDevtimeToDb(channelId, time))
        return;
    if (m_flags)
        m_flags->addRecordToDB(channelId, 0);
    if (node)
        m_device->channelHasRecord(node);
}

// Used when a new segment of the channel starts and when the recorder is destroyed. Removing the
// id first makes a second call harmless and lets a reply that still comes be ignored.
void KvAlarmRecorder::closeAwaitingClock(quint64 channelId)
{
    if (!m_awaitingClock.remove(channelId) || !m_index)
        return;
    m_index->getChannelToDb(channelId);
    if (m_flags)
        m_flags->addRecordToDB(channelId, 0);
}

// Copies what the job needs from the node and the row while both are certain to exist, then wakes
// the worker. The row is marked pending under the lock, before its job is posted.
void KvAlarmRecorder::queueCapture(kvChannelData *node, alarm_modelitem *row, alarm_tablemodel *engine)
{
    if (!node || !row)
        return;
    {
        QMutexLocker lock(&m_captureMutex);
        auto *task = new CaptureTask;
        task->row = row;
        task->path = row->m_capturePath;
        task->type = row->m_type;
        task->engine = engine;
        task->device = node->getDevice();
        task->session = KvAlarmRecordDevice::sessionOf(node);
        task->channelNo = qint64(node->getNO());
        task->channelId = quint64(node->getID());
        // A device task of the session: its logout drops it when the snapshot
        // has not begun, and frees the session only once it ended.
        kvDevWrap *wrap = task->session ? kvDevWrap::getDevWrap() : nullptr;
        if (wrap) {
            task->deviceTask = task->session->m_devHandle;
            wrap->addDevTask(task->deviceTask);
        }
        // A multimap, because several alarms of one node may have snapshots waiting together.
        m_captureTasks.insert(node, task);
        row->m_capturePending = true;
    }
    // The worker thread is made for the first snapshot and reused for the later ones.
    if (!m_captureWorker) {
        m_captureWorker = new kvDiskWorkThreadWrap(this);
        m_captureWorker->startWork(0, {}, false);
    }
    // One job is posted per snapshot, but each job works until the map is empty, so a later one
    // may find nothing to do.
    m_captureWorker->postWork([this] { runCaptureJob(); });
}

// Called from the worker and from dropQueued alike. Only copies and guarded pointers go into the
// queued call, since the task is deleted right after and the row or the engine may go before it
// runs. A failed snapshot arrives as taken with an empty path; a dropped one sends no path at all.
void KvAlarmRecorder::releaseRow(const CaptureTask &task, bool taken, const QString &path)
{
    QPointer<alarm_modelitem> row(task.row);
    QPointer<QObject> engine(task.engine);
    QMetaObject::invokeMethod(
        this,
        [row, engine, taken, path] {
            if (!row)
                return;
            if (taken)
                emit row->SendUpdataTab(path);
            // Without an engine nobody else would clear the row's pending mark, so it is cleared
            // here.
            if (auto *model = qobject_cast<alarm_tablemodel *>(engine.data()))
                model->releaseCapture(row.data());
            else
                row->m_capturePending = false;
        },
        Qt::QueuedConnection);
}

// Runs on the worker thread. The lock is held for the map and for task states but released during
// the device call, so that queueing and dropping on other threads do not wait for a device.
void KvAlarmRecorder::runCaptureJob()
{
    QMutexLocker lock(&m_captureMutex);
    while (!m_captureTasks.isEmpty()) {
        // The map's order decides, not the time of queueing: nodes come by key, and within one
        // node the latest inserted task comes first.
        CaptureTask *task = m_captureTasks.begin().value();
        // Set under the lock: from now on dropQueued only flags this task and does not delete it,
        // which keeps the pointer valid while the lock is released.
        task->state = 2;
        lock.unlock();

        // A session whose device logged out before the snapshot began is
        // not asked; nor is one of a node or device removed since it was
        // taken.
        kvDevWrap *wrap = task->deviceTask ? kvDevWrap::getDevWrap() : nullptr;
        const bool held = wrap && wrap->ExecutingTask(task->deviceTask);
        bool ok = false;
        // The cancel flag is read once, before the call. A snapshot cancelled while the device is
        // working still finishes and its row gets the result.
        if (!task->cancelled.load() && (held || !task->deviceTask)) {
            QJsonObject o;
            o.insert(QStringLiteral("picture name"), task->path);
            o.insert(QStringLiteral("channel"), task->channelNo);
            ok = m_device->capture(held ? task->session : nullptr,
                                   QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented))) >= 0;
        }
        // Paired with the ExecutingTask that succeeded; a logout waiting for this device task goes
        // on only after it.
        if (held)
            wrap->ExecuComplete(task->deviceTask);
        // Only a picture that was taken marks the day.
        if (ok && m_flags)
            m_flags->updateLocalAlarm(QDateTime::fromMSecsSinceEpoch(kv::clock().wallMs()).date(), task->channelId,
                                      task->type, MonPicture);
        releaseRow(*task, true, ok ? task->path : QString());

        lock.relock();
        // Searched by pointer, because tasks inserted or dropped while the lock was released may
        // have moved this one from the front.
        for (auto t = m_captureTasks.begin(); t != m_captureTasks.end(); ++t) {
            if (t.value() == task) {
                m_captureTasks.erase(t);
                break;
            }
        }
        delete task;
    }
}

// Gives back the device task that queueCapture added. The pointer stays in the map, so the caller
// has to remove it there, holding the lock.
void KvAlarmRecorder::dropTask(CaptureTask *task)
{
    if (task->deviceTask) {
        if (kvDevWrap *wrap = kvDevWrap::getDevWrap())
            wrap->dropDevTask(task->deviceTask);
    }
    delete task;
}

// With three snapshots of a device, one being taken and two waiting, the two are dropped, the
// first is flagged and stays in the map, and the result is true. `concerns` runs under the lock
// and so must not call back into the snapshot queue.
bool KvAlarmRecorder::dropQueued(const std::function<bool(kvChannelData *, const CaptureTask &)> &concerns,
                                 QList<void *> *runningTasks)
{
    QMutexLocker lock(&m_captureMutex);
    bool busy = false;
    for (auto it = m_captureTasks.begin(); it != m_captureTasks.end();) {
        // The key is compared only: a node whose snapshot is being taken may
        // have gone already.
        if (!concerns(it.key(), *it.value())) {
            ++it;
            continue;
        }
        // A snapshot being taken is the job's to end; one not yet begun is
        // cancelled.
        if (it.value()->state == 2) {
            it.value()->cancelled = true;
            busy = true;
            if (runningTasks && it.value()->deviceTask)
                *runningTasks << it.value()->deviceTask;
            ++it;
            continue;
        }
        // Comes before dropTask, which deletes the task it reads from.
        releaseRow(*it.value(), false, QString());
        dropTask(it.value());
        it = m_captureTasks.erase(it);
    }
    return busy;
}

// Does not wait despite its name: it drops what has not begun and returns at once.
bool KvAlarmRecorder::waiteCapture(DeviceIteminfo *device, bool all)
{
    return dropQueued([device, all](kvChannelData *, const CaptureTask &task) { return all || task.device == device; });
}

bool KvAlarmRecorder::waiteforChnCapture(kvChannelData *node)
{
    return dropQueued([node](kvChannelData *n, const CaptureTask &) { return n == node; });
}

void KvAlarmRecorder::discardCaptures(DeviceIteminfo *device, kvChannelData *node)
{
    // A given node takes precedence and `device` is then not looked at; no work is posted to the
    // device worker either.
    if (node) {
        waiteforChnCapture(node);
        return;
    }
    QList<void *> running;
    dropQueued([device](kvChannelData *, const CaptureTask &task) { return task.device == device; }, &running);
    // The logout hands the session to the device worker, whose stop frees
    // the connection the snapshot still reads: the worker first waits there
    // for the snapshot to end, bounded as every device task's end is.
    kvDevWrap *wrap = kvDevWrap::getDevWrap();
    // If the device worker is not running nothing is posted, but the waiting snapshots have been
    // dropped by now all the same.
    kvDevThread *worker = Model_ServiceLocator::GetDevThread();
    if (!wrap || !worker || !worker->isDevThreadRun())
        return;
    // The handle is captured by value, as `running` ends with this call, before the worker gets to
    // it.
    for (void *deviceTask : running)
        worker->postWork(
            [wrap, deviceTask] {
                wrap->RemoveDevIdMap(deviceTask);
                wrap->WaitDevTaskEnd(deviceTask);
                return true;
            },
            QSharedPointer<kvconRef>());
}

void KvAlarmRecorder::discardAllCaptures() { waiteCapture(nullptr, true); }

void KvAlarmRecorder::StopAlarmPic()
{
    // Null until the first snapshot was queued.
    if (m_captureWorker)
        m_captureWorker->exitThread();
}

// Counts the snapshot being taken as well, since its task leaves the map only when it has ended.
int KvAlarmRecorder::queuedCaptures()
{
    QMutexLocker lock(&m_captureMutex);
    return m_captureTasks.size();
}
