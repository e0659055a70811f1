// Running the backup tasks: one session at a time, in row order; reports of
// the sessions turned into task states; the operator's commands; a device
// logging out.
#include "kvPBBackupRecordModel.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvLocalOpenRecordTable.h"
#include "Model_MsgHelper.h"
#include "devBase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

static kvPBBackupRecordModel::RecordingServices &recordingServices()
{
    static kvPBBackupRecordModel::RecordingServices services;
    return services;
}

void kvPBBackupRecordModel::setRecordingServices(RecordingServices services) { recordingServices() = std::move(services); }

namespace {

constexpr int kMessageMs = 3000;
constexpr int kFullPercent = 100;
constexpr int kKeepProgress = -1;
// A device answers a download request within seconds; one that has said
// nothing after this long never will (it has no record service, or the
// request was lost), and the tasks behind it would wait for ever.
constexpr int kFirstReportMs = 60000;
constexpr int kTextNoFirstReport = 1385;
// A download whose stream from the device did not open: no file was made,
// and the operator is told what failed.
constexpr int kTextStreamNotOpened = 4510;
constexpr const char *kStatusStreamNotOpened = "open stream failed";
// The device refused the download with an answer the client does not know:
// its attempts go on (a new one every second) while the operator can stop
// the task; the operator is told once.
constexpr int kTextRefusedAskedAgain = 4642;
// A target path longer than a download takes: the task is not started.
constexpr int kTextPathTooLong = 4645;
// The task's begin and end times, as the table shows them.
constexpr const char *kTaskTimeFormat = "yyyy-MM-dd hh:mm:ss";

// Local copy progress arrives on the converter's thread: only posted on.
void localCopyCallback(const char *json, void *user)
{
    auto *context = static_cast<DownloadContext *>(user);
    if (!context || !context->model)
        return;
    QCoreApplication::postEvent(context->model,
                                new QDevDataEvent(CustomEventType::FileTaskProgress, json, context));
}

// A device's "status" report and the state it ends the task in.
int stateOfStatus(const QString &status)
{
    static const QMap<QString, int> states = {
        {QStringLiteral("download ok"), Finished},       {QStringLiteral("download close"), Finished},
        {QStringLiteral("file net end"), Finished},      {QStringLiteral("not enough bandwidth"), NoBandwidth},
        {QStringLiteral("device playback"), DevicePlayback}, {QStringLiteral("hdd format"), DiskChanged},
        {QStringLiteral("modify hdd"), DiskChanged},     {QStringLiteral("no file"), NoFile},
        {QStringLiteral("record no data"), NoFile},      {QStringLiteral("no authority"), NoAuthority},
        {QStringLiteral("unknown error"), UnknownError}, {QStringLiteral("storage record file err"), StorageFileError},
        {QStringLiteral(KV_STATUS_DOWNLOAD_REFUSED), Refused},
    };
    return states.value(status, 0);
}

// States that end a task's session (the queue goes on with the next).
bool endsTask(int state)
{
    return (state >= Finished && state <= Unavailable) || state == PathTooLong;
}

} // namespace

kvPBBackupRecordModel::~kvPBBackupRecordModel()
{
    for (_BackupRecord_info_t *task : rows) {
        stopSession(task);
        releaseCopy(task);
        delete task;
    }
    rows.clear();
    tasksByDevice.clear();
    tasksById.clear();
    tasksByPath.clear();
    qDeleteAll(sessionContexts.keys());
}

void kvPBBackupRecordModel::downloadRecordByInfoList(bool reset)
{
    if (reset) {
        beginResetModel();
        endResetModel();
    }
    if (busy)
        return;
    // A start that fails marks its task and the walk goes on.
    for (int i = 0; i < rows.size() && !busy; ++i) {
        if (rows.at(i)->status == Waiting)
            startbackuprecord(rows.at(i));
    }
}

void kvPBBackupRecordModel::startbackuprecord(_BackupRecord_info_t *task)
{
    if (!task->device) {
        RevCallbackRes(task, kKeepProgress, Unavailable, false);
        return;
    }
    // Said, not left to the download's start, which refuses it without a reason.
    if (task->downloadType != _BackupRecord_info_t::LocalCopy && !devBase::downloadPathFits(task->fileName)) {
        qWarning() << "backup task" << task->taskId << "path of" << task->fileName.toUtf8().size() << "bytes";
        RevCallbackRes(task, kKeepProgress, PathTooLong, false);
        if (Model_MsgHelper *msg = Msg())
            msg->setMsg(LoadStringFromID(kTextPathTooLong).arg(devBase::kDownloadPathBytes), false, 0, false,
                        kMessageMs, true);
        return;
    }
    auto *context = new DownloadContext{this, task->taskId};
    QJsonObject request;
    if (task->downloadType == _BackupRecord_info_t::ByFile || task->downloadType == _BackupRecord_info_t::ByTime) {
        request.insert(QStringLiteral("index"), task->recordIndex);
        request.insert(QStringLiteral("file name"), task->fileName);
        request.insert(QStringLiteral("union flag"), task->unionFlag);
        if (!task->password.isEmpty())
            request.insert(QStringLiteral("password"), task->password);
        request.insert(QStringLiteral("max single file size"), task->maxFileSize);
    }
    if (task->downloadType == _BackupRecord_info_t::ByFile) {
        // The wrapper takes only the number its day search gave out, never an address.
        request.insert(QStringLiteral("rsp"), double(task->rsp));
    } else if (task->downloadType == _BackupRecord_info_t::ByTime) {
        request.insert(QStringLiteral("channel"), double(task->channel));
        request.insert(QStringLiteral("begin time"), task->beginTime);
        request.insert(QStringLiteral("end time"), task->endTime);
        request.insert(QStringLiteral("streamtype"), task->streamType);
        // The record type is a 32-bit mask: all types is 4294967295, not -1.
        if (task->recordType != 0)
            request.insert(QStringLiteral("type"), double(quint32(task->recordType)));
        request.insert(QStringLiteral("New Type"), task->newType);
        if (!task->recordTypeArr.isEmpty())
            request.insert(QStringLiteral("record type arr"), task->recordTypeArr);
        request.insert(QStringLiteral("Size"), double(task->fileSize));
    } else if (task->downloadType == _BackupRecord_info_t::LocalCopy) {
        request.insert(QStringLiteral("source file"), task->sourceFile);
        request.insert(QStringLiteral("target file"), task->fileName);
    }
    QJsonObject logged = request;
    logged.remove(QStringLiteral("password"));
    qInfo() << "backup task" << task->taskId << QJsonDocument(logged).toJson(QJsonDocument::Compact);

    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    _Stream_Params_ params;
    params.receiver = this;
    params.user = context;
    params.json = json.constData();
    switch (task->downloadType) {
    case _BackupRecord_info_t::ByFile:
        task->handle = task->device->startDownloadByFile(params);
        break;
    case _BackupRecord_info_t::ByTime:
        task->handle = task->device->startDownloadByTime(params);
        break;
    case _BackupRecord_info_t::LocalCopy:
        task->handle = task->device->startConvertFile(json.constData(), &localCopyCallback, context);
        break;
    default:
        task->handle = nullptr;
        break;
    }
    if (task->handle) {
        busy = true;
        sessionContexts.insert(context, task->taskId);
        // A run cut off before the end leaves the file to the next start to
        // finish, which tells how much of this span it holds.
        KvLocalRecordFileInfo file;
        file.path = task->fileName;
        file.start = QDateTime::fromString(task->beginTime, QLatin1String(kTaskTimeFormat));
        file.end = QDateTime::fromString(task->endTime, QLatin1String(kTaskTimeFormat));
        KvLocalOpenRecordTable::add(KvLocalOpenRecordTable::DownloadFile, file);
        if (task->downloadType != _BackupRecord_info_t::LocalCopy)
            awaitFirstReport(task);
        return;
    }
    busy = false;
    delete context;
    RevCallbackRes(task, kKeepProgress, Unavailable, false);
}

void kvPBBackupRecordModel::stopSession(_BackupRecord_info_t *task)
{
    if (!task->handle || !task->device)
        return;
    if (task->downloadType == _BackupRecord_info_t::LocalCopy)
        task->device->stopConvertFile(task->handle);
    else
        task->device->stopDownload(task->handle);
    KvLocalOpenRecordTable::remove(task->fileName);
    if (recordingServices().forgetSplits)
        recordingServices().forgetSplits(task->fileName);
    task->handle = nullptr;
    busy = false;
}

void kvPBBackupRecordModel::stopbackuprecord(_BackupRecord_info_t *task)
{
    stopSession(task);
}

void kvPBBackupRecordModel::customEvent(QEvent *event)
{
    const int type = int(event->type());
    if (type != CustomEventType::DownloadByFile && type != CustomEventType::DownloadByTime
        && type != CustomEventType::FileTaskProgress)
        return;
    auto *e = static_cast<QDevDataEvent *>(event);
    auto *context = static_cast<DownloadContext *>(e->user);
    if (!context || !sessionContexts.contains(context))
        return;
    _BackupRecord_info_t *task = tasksById.value(context->taskId);
    // A report already queued when its session ended (a device sends "download
    // ok" and "download close") finds no session and changes nothing.
    if (!task || !task->handle)
        return;
    // Told as a recording on a full disk is, with how far the file got (the
    // last file of a split one); the disk is read before the end frees what
    // the file held back.
    const auto notWritten = [this, task] {
        const RecordingServices &s = recordingServices();
        const QString path = s.currentFileOf ? s.currentFileOf(task->fileName) : task->fileName;
        const bool full = s.diskFull && s.diskFull(path);
        RevCallbackRes(task, kKeepProgress, StorageFileError, true);
        const QString text = s.notWrittenNotice
                                 ? s.notWrittenNotice(path, QDateTime::fromString(task->beginTime, QLatin1String(kTaskTimeFormat)),
                                                      QDateTime::fromString(task->endTime, QLatin1String(kTaskTimeFormat)), full)
                                 : QString();
        if (Model_MsgHelper *msg = Msg(); msg && !text.isEmpty())
            msg->setMsg(text, false, 0, false, kMessageMs, true);
    };
    const QJsonObject report = QJsonDocument::fromJson(QByteArray(e->data ? e->data : "")).object();
    if (type == CustomEventType::FileTaskProgress) {
        if (report.isEmpty()) {
            RevCallbackRes(task, kKeepProgress, Finished, true);
            return;
        }
        const int p = report.value(QStringLiteral("progress")).toInt();
        // A copy whose target took no more frames ends there: not complete.
        if (p < 0) {
            notWritten();
            return;
        }
        if (p < kFullPercent)
            RevCallbackRes(task, p, Downloading, true);
        else
            RevCallbackRes(task, kFullPercent, Finished, true);
        return;
    }
    if (!report.contains(QStringLiteral("status")))
        return;
    const QString status = report.value(QStringLiteral("status")).toString();
    if (status == QLatin1String("download percent")) {
        const int percent = report.value(QStringLiteral("percent")).toInt();
        RevCallbackRes(task, percent, percent == kFullPercent ? Finished : Downloading, true);
        return;
    }
    const int state = stateOfStatus(status);
    if (state == StorageFileError) {
        notWritten();
        return;
    }
    if (status == QLatin1String(kStatusStreamNotOpened)) {
        RevCallbackRes(task, kKeepProgress, UnknownError, true);
        if (Model_MsgHelper *msg = Msg())
            msg->setMsg(LoadStringFromID(kTextStreamNotOpened), false, 0, false, kMessageMs, true);
        return;
    }
    if (state == Refused) {
        if (task->status != Refused)
            if (Model_MsgHelper *msg = Msg())
                msg->setMsg(LoadStringFromID(kTextRefusedAskedAgain), false, 0, false, kMessageMs, true);
        RevCallbackRes(task, kKeepProgress, Refused, false);
        return;
    }
    if (state != 0)
        RevCallbackRes(task, state == Finished ? kFullPercent : kKeepProgress, state, true);
}

void kvPBBackupRecordModel::awaitFirstReport(_BackupRecord_info_t *task)
{
    if (!firstReportWait) {
        firstReportWait = new QTimer(this);
        firstReportWait->setSingleShot(true);
        connect(firstReportWait, &QTimer::timeout, this, &kvPBBackupRecordModel::firstReportMissing);
    }
    firstReportTask = task->taskId;
    firstReportWait->start(kv::scaledMs(kFirstReportMs));
}

void kvPBBackupRecordModel::firstReportMissing()
{
    _BackupRecord_info_t *task = tasksById.value(firstReportTask);
    if (!task || !task->handle || task->status != Waiting)
        return;
    qWarning() << "backup task" << task->taskId << "had no answer from its device";
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(LoadStringFromID(kTextNoFirstReport), kMessageMs);
    RevCallbackRes(task, kKeepProgress, UnknownError, true);
}

void kvPBBackupRecordModel::RevCallbackRes(_BackupRecord_info_t *task, int progress, int state, bool startNext)
{
    qInfo() << "backup report" << state << progress << task->taskId << task->downloadType;
    // Any report but a start's own answers the wait for the first one.
    if (firstReportWait && task->taskId == firstReportTask && state != Waiting)
        firstReportWait->stop();
    if (endsTask(state)) {
        stopSession(task);
        if (state == Unavailable)
            task->device = nullptr;
    } else {
        startNext = false;
    }
    if (state == Finished && !task->fileName.isEmpty())
        Msg()->setMsg(task->fileName, true, 2, false, kMessageMs, true);
    if (progress != kKeepProgress)
        task->progress = progress;
    const int current = task->status;
    bool store = true;
    if (current == Unavailable)
        store = false;
    else if (current == Stopped)
        store = state == Waiting || state == Unavailable;
    else if (state == Unavailable)
        store = current <= Downloading || current == Refused;
    if (store)
        task->status = state;
    if (startNext)
        downloadRecordByInfoList(false);
    dataBackupinfoChange(task, -1);
}

void kvPBBackupRecordModel::dataBackupinfoChange(_BackupRecord_info_t *task, int column)
{
    const int row = rows.indexOf(task);
    if (row < 0)
        return;
    if (column == -1)
        updataModelBackupItem(0, row, kColumns - 1, row);
    else
        updataModelBackupItem(column, row, column, row);
}

void kvPBBackupRecordModel::updataModelBackupItem(int firstColumn, int firstRow, int lastColumn, int lastRow)
{
    if (firstColumn < 0 || lastColumn > kColumns - 1)
        return;
    emit dataChanged(index(firstRow, firstColumn), index(lastRow, lastColumn));
}

void kvPBBackupRecordModel::StopSingleRecord(int nRow)
{
    if (nRow < 0 || nRow >= rows.size() || rows.at(nRow)->status == Finished)
        return;
    RevCallbackRes(rows.at(nRow), kKeepProgress, Stopped, true);
}

void kvPBBackupRecordModel::StopRecord()
{
    for (_BackupRecord_info_t *task : tasksById) {
        if (task->status != Finished)
            RevCallbackRes(task, kKeepProgress, Stopped, false);
    }
}

void kvPBBackupRecordModel::StartRecord()
{
    for (_BackupRecord_info_t *task : rows) {
        if (task->status == Stopped)
            task->status = Waiting;
    }
    downloadRecordByInfoList(true);
}

void kvPBBackupRecordModel::removeTask(_BackupRecord_info_t *task)
{
    tasksByDevice.remove(task->deviceId, task);
    rows.removeAll(task);
    tasksById.remove(task->taskId);
    tasksByPath.remove(task->fileName);
    releaseCopy(task);
    delete task;
}

void kvPBBackupRecordModel::DeleteSingleRecord(int nRow)
{
    beginResetModel();
    if (nRow >= 0 && nRow < rows.size()) {
        _BackupRecord_info_t *task = rows.at(nRow);
        if (task->status != Finished)
            RevCallbackRes(task, kKeepProgress, Stopped, true);
        removeTask(task);
    }
    endResetModel();
}

void kvPBBackupRecordModel::DeleteRecord(bool finished)
{
    beginResetModel();
    const QList<_BackupRecord_info_t *> all = tasksById.values();
    for (_BackupRecord_info_t *task : all) {
        if ((task->status == Finished) != finished)
            continue;
        if (task->status != Finished)
            RevCallbackRes(task, kKeepProgress, Stopped, false);
        removeTask(task);
    }
    endResetModel();
}

void kvPBBackupRecordModel::LogoutRes(quint64 ID, qint32 chid)
{
    auto *device = qobject_cast<DeviceIteminfo *>(sender());
    if (chid != -1 || !device || !device->m_conn)
        return;
    // values() lists the most recently added first.
    const QList<_BackupRecord_info_t *> tasks = tasksByDevice.values(ID);
    for (_BackupRecord_info_t *task : tasks)
        RevCallbackRes(task, kKeepProgress, Unavailable, true);
}
