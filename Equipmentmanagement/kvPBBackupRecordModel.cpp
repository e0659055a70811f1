#include "kvPBBackupRecordModel.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvDevParamWrap.h"
#include "KvLocalRecordFileInfo.h"
#include "KvDate.h"
#include "KvEquipmentModelEnv.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"
#include "kvChannelData.h"

#include <QColor>
#include <QDateTime>
#include <QFile>

namespace {

constexpr int kBackupCentred = Qt::AlignCenter;
constexpr int kBackupTitleIds[kvPBBackupRecordModel::kColumns] = {106, 751, 264, 77, 245, 2871, 760, 1010};
constexpr int kColStatus = 5;
constexpr int kColActions = 6;
constexpr int kColSavedPath = 7;
constexpr double kBytesPerMiB = 1048576.0;
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// A stopped task's state: string 269 ("Stop recording") is the record
// buttons' action and reads wrong as a state.
constexpr int kStoppedText = 3540;

constexpr int kPathTooLongText = 4644;
constexpr int kRefusedText = 4643;

int statusTextId(int status)
{
    static const QMap<int, int> ids = {{Waiting, 774},         {Finished, 776},     {NoBandwidth, 2938},
                                       {DevicePlayback, 2600}, {DiskChanged, 102},  {NoFile, 2601},
                                       {NoAuthority, 2602},    {UnknownError, 291}, {StorageFileError, 2603},
                                       {Stopped, kStoppedText}, {Unavailable, 2872}, {PathTooLong, kPathTooLongText},
                                       {Refused, kRefusedText}};
    return ids.value(status, -1);
}

bool isDeviceError(int status)
{
    return (status >= NoBandwidth && status <= StorageFileError) || status == PathTooLong || status == Refused;
}

// The daylight-saving mark is dropped on the way.
QString packedToText(KvPackedDateTime time)
{
    DateTime t;
    t.year = quint16(time & 0xffff);
    t.month = quint8((time >> 16) & 0xff);
    t.day = quint8((time >> 24) & 0xff);
    t.hour = quint8((time >> 32) & 0xff);
    t.minute = quint8((time >> 40) & 0xff);
    t.second = quint8((time >> 48) & 0xff);
    return KvDateTime::toString(Model_ServiceLocator::getQDateTime(t), kTimeFormat);
}

void copyDescriptor(_BackupRecord_info_t *task, const std::array<quint8, kRecordDescriptorBytes> &from)
{
    // Form 1 fills 64 bytes, form 2 84, form 3 all 92.
    static const QMap<int, int> lengths = {{1, 64}, {2, 84}, {3, 92}};
    const int length = lengths.value(task->unionFlag, 0);
    std::copy(from.begin(), from.begin() + length, task->recordDescriptor.begin());
}

// A time-span task from a time-line piece or a face-record span.
template <typename Span>
void fillTimeSpan(_BackupRecord_info_t *task, const Span &span)
{
    task->downloadType = _BackupRecord_info_t::ByTime;
    task->recordIndex = span.index;
    task->unionFlag = span.unionFlag;
    task->streamType = span.streamType;
    task->recordType = span.recordType;
    task->newType = span.newType;
    task->beginTime = KvDateTime::toString(span.begin, kTimeFormat);
    task->endTime = KvDateTime::toString(span.end, kTimeFormat);
    task->fileSize = span.size;
}

// Devices of factory type 1 number their channels in their own way: the
// per-channel record at the client's position holds the device's number.
qint64 mappedChannel(const DeviceIteminfo *device, qint64 number)
{
    constexpr int kRenumberingFactory = 1;
    if (device->getfactoryType() != kRenumberingFactory || !device->m_paramWrap)
        return number;
    const QList<ChnStatusInfo *> &records = device->m_paramWrap->m_chnInfoList;
    if (number < 0 || number >= records.size() || !records.at(int(number)))
        return number;
    return records.at(int(number))->dwChannelNo;
}

} // namespace

kvPBBackupRecordModel::kvPBBackupRecordModel(QObject *parent) : QAbstractTableModel(parent)
{
    for (int id : kBackupTitleIds)
        headerTexts << LoadStringFromID(id);
}

int kvPBBackupRecordModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

int kvPBBackupRecordModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : headerTexts.size();
}

QVariant kvPBBackupRecordModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return QVariant();
    const _BackupRecord_info_t *task = rows.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::TextAlignmentRole:
        return kBackupCentred;
    case Qt::DisplayRole:
        switch (column) {
        case 0:
            return index.row() + 1;
        case 1:
            return task->channelName;
        case 2:
        case 3: {
            const QDateTime t = QDateTime::fromString(column == 2 ? task->beginTime : task->endTime, kTimeFormat);
            return t.isValid() ? KvDateTime::display(t, KvDateTime::DisplayDateTimeFormat(0)) : QString();
        }
        case 4:
            return task->sizeText;
        case kColStatus:
            if (task->status == Downloading)
                return QVariant();
            return statusTextId(task->status) < 0 ? QString() : LoadStringFromID(statusTextId(task->status));
        default:
            return QVariant();
        }
    case ProgressRole:
        if (column == kColStatus && task->status == Downloading && task->progress > 0)
            return task->progress;
        return QVariant();
    case RunningRole:
        if (column == kColActions)
            return task->status == Waiting || task->status == Downloading || task->status == Refused;
        return QVariant();
    case SavedPathRole:
        if (column == kColSavedPath && task->status == Finished && !task->fileName.isEmpty())
            return task->fileName;
        return QVariant();
    case Qt::ForegroundRole:
        if (column != kColStatus)
            return QVariant();
        if (isDeviceError(task->status))
            return QColor(255, 0, 0);
        return kvedition::lightListText() ? QColor(221, 221, 221) : QColor(0, 0, 0);
    default:
        return QVariant();
    }
}

QVariant kvPBBackupRecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headerTexts.size())
        return headerTexts.at(section);
    return QVariant();
}

Qt::ItemFlags kvPBBackupRecordModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

bool kvPBBackupRecordModel::isRepeatPath(const QString &path, bool) const
{
    return path.isEmpty() || tasksByPath.contains(path);
}

QString kvPBBackupRecordModel::getTime(KvPackedDateTime time)
{
    const int year = int(time & 0xffff);
    const int month = int((time >> 16) & 0xff);
    const int day = int((time >> 24) & 0xff);
    const int hour = int((time >> 32) & 0xff);
    const int minute = int((time >> 40) & 0xff);
    const int second = int((time >> 48) & 0xff);
    const int mark = int((time >> 56) & 0xff);
    QString text = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    if (mark == 1 || mark == 2)
        text.insert(11, QStringLiteral("DST%1-").arg(mark));
    return text;
}

DeviceIteminfo *kvPBBackupRecordModel::deviceFor(kvChannelData *channel, const QString &path)
{
    return usableDevice(channel ? channel->getDevice() : nullptr, path);
}

DeviceIteminfo *kvPBBackupRecordModel::usableDevice(DeviceIteminfo *device, const QString &path)
{
    if (!device)
        return nullptr;
    connect(device, &DeviceIteminfo::DevLogout, this, &kvPBBackupRecordModel::LogoutRes, Qt::UniqueConnection);
    return isRepeatPath(path) ? nullptr : device;
}

_BackupRecord_info_t *kvPBBackupRecordModel::newTask(DeviceIteminfo *device, const QString &path,
                                                      const QString &password, kvChannelData *channel)
{
    auto *task = new _BackupRecord_info_t;
    task->fileName = path;
    task->password = password;
    task->maxFileSize = Model_ServiceLocator::getVideoMaxSize();
    task->deviceId = device->deviceId();
    task->device = device->m_conn;
    task->vendor = DeviceIteminfo::getVendor(device->m_factoryType);
    if (channel) {
        task->channelName = channel->itemName();
        task->channel = mappedChannel(device, qint64(channel->m_no));
    }
    return task;
}

void kvPBBackupRecordModel::fileTask(_BackupRecord_info_t *task)
{
    task->sizeText = QString::asprintf("%0.2fM", double(task->fileSize) / kBytesPerMiB);
    task->taskId = nextTaskId++;
    holdCopy(task);
    rows << task;
    tasksByDevice.insert(task->deviceId, task);
    tasksById.insert(task->taskId, task);
    tasksByPath.insert(task->fileName, task);
}

void kvPBBackupRecordModel::holdCopy(_BackupRecord_info_t *task)
{
    if (task->downloadType == _BackupRecord_info_t::ByFile && task->rsp != 0 && !task->heldCopy)
        task->heldCopy = qt_hold_record_copy(task->vendor, task->rsp) == 0;
}

void kvPBBackupRecordModel::releaseCopy(_BackupRecord_info_t *task)
{
    if (!task->heldCopy)
        return;
    qt_release_record_copy(task->vendor, task->rsp);
    task->heldCopy = false;
}

void kvPBBackupRecordModel::addRecordByFile(kvChannelData *channel, const QMap<QString, KvBackupRecordFile> &files, void *,
                                            const QString &password)
{
    if (!channel || !channel->getDevice())
        return;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        DeviceIteminfo *device = deviceFor(channel, it.key());
        if (!device)
            continue;
        const KvBackupRecordFile &file = it.value();
        _BackupRecord_info_t *task = newTask(device, it.key(), password, channel);
        task->downloadType = _BackupRecord_info_t::ByFile;
        task->recordIndex = file.index;
        task->unionFlag = file.unionFlag;
        copyDescriptor(task, file.descriptor);
        task->rsp = file.rsp;
        task->beginTime = getTime(file.begin);
        task->endTime = getTime(file.end);
        task->fileSize = file.size;
        fileTask(task);
    }
    downloadRecordByInfoList(true);
}

void kvPBBackupRecordModel::addRecordByTime(kvChannelData *channel, const QMap<QString, KvDownload_Cut> &cuts,
                                            const QString &password)
{
    for (auto it = cuts.constBegin(); it != cuts.constEnd(); ++it) {
        DeviceIteminfo *device = deviceFor(channel, it.key());
        const KvDownload_Cut &cut = it.value();
        if (!device || cut.files.isEmpty())
            continue;
        const KvBackupRecordFile &first = cut.files.first();
        _BackupRecord_info_t *task = newTask(device, it.key(), password, channel);
        task->downloadType = _BackupRecord_info_t::ByTime;
        task->recordIndex = first.index;
        task->unionFlag = first.unionFlag;
        task->streamType = cut.streamType;
        task->recordType = first.recordType;
        task->newType = first.newType;
        task->recordTypeArr = first.recordTypeArr;
        task->beginTime = packedToText(cut.begin);
        task->endTime = packedToText(cut.end);
        task->fileSize = cut.size;
        fileTask(task);
    }
    downloadRecordByInfoList(true);
}

void kvPBBackupRecordModel::addRecordEvent(const QMultiMap<kvChannelData *, KvBackupEventRecord> &records,
                                           const QString &password, bool remote)
{
    for (auto it = records.constBegin(); it != records.constEnd(); ++it) {
        const KvBackupEventRecord &record = it.value();
        DeviceIteminfo *device = deviceFor(it.key(), record.targetPath);
        if (!device)
            continue;
        _BackupRecord_info_t *task = newTask(device, record.targetPath, password, it.key());
        task->channel = mappedChannel(device, record.channel);
        task->unionFlag = record.unionFlag;
        if (remote) {
            task->downloadType = _BackupRecord_info_t::ByFile;
            task->recordIndex = record.index;
            copyDescriptor(task, record.descriptor);
            task->rsp = record.rsp;
        } else {
            task->downloadType = _BackupRecord_info_t::LocalCopy;
            task->sourceFile = record.localPath;
        }
        const QDate date = QDate::fromString(record.date, QStringLiteral("dd/MM/yyyy"));
        task->beginTime = KvDateTime::toString(
            QDateTime(date, QTime::fromString(record.beginTime, QStringLiteral("hh:mm:ss"))), kTimeFormat);
        task->endTime = KvDateTime::toString(
            QDateTime(date, QTime::fromString(record.endTime, QStringLiteral("hh:mm:ss"))), kTimeFormat);
        task->fileSize = record.size;
        fileTask(task);
    }
    downloadRecordByInfoList(true);
}

void kvPBBackupRecordModel::addLocalByFile(kvChannelData *channel, const QMap<QString, KvLocalRecordFileInfo *> &files)
{
    if (!channel || !channel->getDevice())
        return;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const KvLocalRecordFileInfo *file = it.value();
        DeviceIteminfo *device = deviceFor(channel, it.key());
        if (!device || !file)
            continue;
        QFile source(file->path);
        if (!source.open(QIODevice::ReadOnly))
            continue;
        const qint64 sizeOnDisk = source.size();
        source.close();
        _BackupRecord_info_t *task = newTask(device, it.key(), QString(), channel);
        // A copy is not a device request: no size limit and no channel number.
        task->maxFileSize = 0;
        task->channel = 0;
        task->downloadType = _BackupRecord_info_t::LocalCopy;
        task->sourceFile = file->path;
        const bool saved = file->saveStartTime.isValid();
        task->beginTime = KvDateTime::toString(saved ? file->saveStartTime : file->start, kTimeFormat);
        task->endTime = KvDateTime::toString(saved ? file->saveTime : file->end, kTimeFormat);
        task->fileSize = quint64(sizeOnDisk);
        fileTask(task);
    }
    downloadRecordByInfoList(true);
}

void kvPBBackupRecordModel::addRecordByBackup(const QMap<QString, _KvDownloadInfo> &pieces, const QString &password)
{
    for (auto it = pieces.constBegin(); it != pieces.constEnd(); ++it) {
        const _KvDownloadInfo &piece = it.value();
        DeviceIteminfo *device = deviceFor(piece.channel, it.key());
        if (!device)
            continue;
        _BackupRecord_info_t *task = newTask(device, it.key(), password, piece.channel);
        fillTimeSpan(task, piece);
        task->recordTypeArr = piece.recordTypeArr;
        fileTask(task);
    }
    downloadRecordByInfoList(true);
}

void kvPBBackupRecordModel::addFaceBackup(DeviceIteminfo *device, const QList<_KvFaceRecordTimeInfo> &spans,
                                          const QString &password)
{
    for (const _KvFaceRecordTimeInfo &span : spans) {
        if (!usableDevice(device, span.targetPath))
            continue;
        _BackupRecord_info_t *task = newTask(device, span.targetPath, password, nullptr);
        fillTimeSpan(task, span);
        copyDescriptor(task, span.descriptor);
        task->rsp = span.rsp;
        task->channel = span.channel;
        task->channelName = span.name;
        fileTask(task);
    }
    downloadRecordByInfoList(true);
}
