// Folders, names, suffixes and the 64-bit time value of local files.
#include "FileSearch.h"

#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvFolderAccess.h"
#include "KvLocalFilesHooks.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct KindRow
{
    FileSearch::FileType kind;
    const char *folder;
    int typeIndex;
    const char *typeName;
};

const KindRow kKinds[] = {
    {FileSearch::MainViewCapture, "Manual Capture", 0, "MainView Capture"},
    {FileSearch::MainViewRecord, "Manual Record", 1, "MainView Record"},
    {FileSearch::PlaybackCapture, "Manual Capture", 2, "Playback Capture"},
    {FileSearch::PlaybackRecord, "Manual Record", 3, "Playback Record"},
    {FileSearch::TimeCapture, "Manual Capture", 4, "Time Capture"},
    {FileSearch::TimeRecord, "Manual Record", 5, "Time Record"},
    {FileSearch::AlarmRecord, "Alarm Record", 6, "Alarm Record"},
    {FileSearch::AlarmCapture, "Alarm Capture", 7, "Alarm Capture"},
    {FileSearch::DownloadRecord, "Download Record", 8, "Download Record"},
    {FileSearch::VideoCapture, "Manual Capture", 9, "Video Capture"},
    {FileSearch::VideoRecord, "Manual Record", 10, "Video Record"},
    {FileSearch::LocalCapture, "Manual Capture", 11, "Local Captrue"},
};

const KindRow *findKind(FileSearch::FileType kind)
{
    for (const KindRow &row : kKinds) {
        if (row.kind == kind)
            return &row;
    }
    return nullptr;
}

const QString kTimeFormat = QStringLiteral("yyyyMMddhhmmss");
const QString kUniqueTimeFormat = QStringLiteral("yyyyMMddhhmmss_zzz");
const QString kDateFolderFormat = QStringLiteral("yyyyMMdd");
constexpr int kLastCounter = 998;
constexpr quint64 kUsPerSecond = 1000000;
constexpr quint64 kHalfSecondUs = 500000;

// The state of the unique-time form; one lock covers the whole
// compare-and-set step so that two threads never get one name.
QMutex g_uniqueMutex;
int g_suffixNumber = 0;
QTime g_lastTime;      // the second the names are counted in
QTime g_lastRequested; // the second last asked for

QString withSlashLocal(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString sanitizeName(QString name)
{
    static const QString bad = QStringLiteral("/:\\*<>|\"?\n\r\t");
    for (QChar &c : name) {
        if (bad.contains(c))
            c = QLatin1Char('_');
    }
    return name;
}

KvAppSettings *settings() { return KvAppSettings::instance(); }

} // namespace

QString FileSearch::typeName(int typeIndex)
{
    for (const KindRow &row : kKinds) {
        if (row.typeIndex == typeIndex)
            return QString::fromLatin1(row.typeName);
    }
    return QStringLiteral("UNKNOWN_TYPE");
}

QString FileSearch::generateFilePath(const QDateTime &time, FileType kind, int &typeIndex, int subFolder)
{
    KvAppSettings *s = settings();
    if (!s)
        return QString();
    QString root = (quint32(kind) & 1u) ? s->getRecordPath() : s->getCapturePath();
    QString typeFolder;
    if (const KindRow *row = findKind(kind)) {
        typeIndex = row->typeIndex;
        typeFolder = QString::fromLatin1(row->folder);
    }
    QString path;
    bool direct = false;
    if (kind == DownloadRecord) {
        const QString playbackFolder = Model_ServiceLocator::getPlaybackVideoPath();
        if (!playbackFolder.isNull() && playbackFolder != root) {
            if (playbackFolder.isEmpty()) {
                KvLocalFilesHooks::message(KvLocalFilesHooks::text(kMsgNoDownloadFolder), false, 0);
                return QString();
            }
            path = playbackFolder;
            direct = true;
        }
    }
    if (!direct) {
        if (root.isEmpty())
            return QString();
        path = withSlashLocal(root) + typeFolder;
        path = withSlashLocal(path) + KvDateTime::toString(time, kDateFolderFormat);
        if (subFolder != -1)
            path += QLatin1Char('/') + QString::number(subFolder);
    }
    // No file goes onto the disk underneath a disk that is away: the chosen
    // folder is never made here (one that is gone is away, wherever its disk
    // was mounted), only the type and day folders below it, and nothing on
    // the empty mount point of an unplugged removable disk.
    return kv::makeFolderBelowKept(direct ? path : root, path) ? path : QString();
}

QString FileSearch::composeFileName(quint64 channelId, int typeIndex, const QString &deviceName,
                                    const QString &channelName, const QString &timeField, int tail)
{
    const QString name = QString::number(channelId) + QLatin1Char('_') + QString::number(typeIndex)
        + QLatin1Char('_') + deviceName + QLatin1Char('_') + channelName + timeField + QLatin1Char('_')
        + QString::number(tail);
    return sanitizeName(name);
}

QString FileSearch::generateFileName(const QDateTime &time, kvChannelData *channel, FileType kind,
                                     bool uniqueTime, int tail, int subFolder)
{
    int typeIndex = 0;
    const QString folder = generateFilePath(time, kind, typeIndex, subFolder);
    if (folder.isEmpty())
        return QString();
    const quint64 id = channel ? channel->getID() : 0;
    const QString device = channel ? channel->getDeviceName() : QString();
    const QString name = channel ? channel->itemName() : QString();
    const QString timeField = uniqueTime ? createGeneralFileName(time) : createFileName(time);
    return withSlashLocal(folder) + composeFileName(id, typeIndex, device, name, timeField, tail);
}

QString FileSearch::longestDownloadPath(const QString &folder, kvChannelData *channel, bool asRecordFolder)
{
    const KindRow *row = findKind(DownloadRecord);
    KvAppSettings *s = settings();
    QString path = folder;
    if (asRecordFolder || (s && folder == s->getRecordPath()))
        path = withSlashLocal(withSlashLocal(folder) + QString::fromLatin1(row->folder)) +
               QString(kDateFolderFormat.size(), QLatin1Char('0'));
    const QString longestTime = QLatin1Char('_') + QString(kUniqueTimeFormat.size(), QLatin1Char('0'));
    const QString name = composeFileName(channel ? channel->getID() : 0, row->typeIndex,
                                         channel ? channel->getDeviceName() : QString(),
                                         channel ? channel->itemName() : QString(), longestTime, 0);
    return withSlashLocal(path) + name + QStringLiteral(".mp4");
}

QString FileSearch::createFileName(const QDateTime &time)
{
    return QLatin1Char('_') + KvDateTime::toString(time, kTimeFormat);
}

QString FileSearch::createGeneralFileName(const QDateTime &time)
{
    QMutexLocker lock(&g_uniqueMutex);
    QDateTime stamp = time;
    QTime now = time.time();
    now = QTime(now.hour(), now.minute(), now.second(), 0);
    // A second whose 999 counters are used moves on to the next one; later
    // names of that full second keep counting there, never from its start.
    const bool sameRun = now == g_lastTime || (g_lastRequested.isValid() && now == g_lastRequested);
    if (!sameRun) {
        g_suffixNumber = 0;
        g_lastTime = now;
        g_lastRequested = now;
        stamp.setTime(now);
        return QLatin1Char('_') + KvDateTime::toString(stamp, kTimeFormat);
    }
    g_lastRequested = now;
    if (g_suffixNumber > kLastCounter) {
        g_suffixNumber = -1;
        g_lastTime = g_lastTime.addSecs(1);
    }
    ++g_suffixNumber;
    now = g_lastTime;
    stamp.setTime(QTime(now.hour(), now.minute(), now.second(), g_suffixNumber));
    return QLatin1Char('_')
        + KvDateTime::toString(stamp, g_suffixNumber == 0 ? kTimeFormat : kUniqueTimeFormat);
}

QString FileSearch::getCaptureFileName(const QDateTime &time, kvChannelData *channel, FileType kind, int tail,
                                       bool, bool uniqueTime, int subFolder)
{
    const QString name = generateFileName(time, channel, kind, uniqueTime, tail, subFolder);
    if (name.isEmpty())
        return name;
    const DeviceIteminfo *device = channel ? channel->getDevice() : nullptr;
    if (kind == AlarmCapture || (device && device->getfactoryType() == 1))
        return name + QStringLiteral(".jpg");
    return name + getLocalCaptureFileType();
}

QString FileSearch::getRecordPathName(const QDateTime &time, kvChannelData *channel, FileType kind,
                                      int uniqueTime, bool tail)
{
    QString name = generateFileName(time, channel, kind, uniqueTime != 0, tail ? 1 : 0, -1);
    if (QDir::separator() == QLatin1Char('\\'))
        name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return name;
}

QString FileSearch::getRecordFileName(const QDateTime &time, kvChannelData *channel, FileType kind,
                                      int uniqueTime, bool tail, bool exeAsPrivate)
{
    const QString name = getRecordPathName(time, channel, kind, uniqueTime, tail);
    if (name.isEmpty())
        return name;
    return name + getsuffix(-1, exeAsPrivate);
}

QString FileSearch::getsuffix(int recordType, bool exeAsPrivate)
{
    KvAppSettings *s = settings();
    if (recordType == -1)
        recordType = s ? s->file_RecordType.value() : 2;
    switch (recordType) {
    case 0:
        return (s && s->isMirad) ? QStringLiteral(".lf") : QStringLiteral(".rf");
    case 1:
        return QStringLiteral(".avi");
    case 2:
        return QStringLiteral(".mp4");
    case 3:
        return exeAsPrivate ? QStringLiteral(".rf") : QStringLiteral(".exe");
    default:
        return QStringLiteral(".rf");
    }
}

bool FileSearch::isrfType() { return getsuffix(-1, false) == QLatin1String(".rf"); }

QString FileSearch::getLocalCaptureFileType()
{
    KvAppSettings *s = settings();
    switch (s ? s->file_CaptureType.value() : 2) {
    case 0:
        return QStringLiteral(".jpg");
    case 1:
        return QStringLiteral(".bmp");
    default:
        return QStringLiteral(".png");
    }
}

QString FileSearch::getLocalCaptureFileName(const QString &sourceFile, const QString &captureTime)
{
    const QFileInfo info(sourceFile);
    if (!info.exists())
        return QString();
    const QString fileName = info.fileName();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    QStringList parts = (dot < 0 ? fileName : fileName.left(dot)).split(QLatin1Char('_'));
    // A name that is not one of ours: keep it whole as the first field.
    if (parts.size() >= 2 && parts.at(parts.size() - 2).contains(QLatin1Char('-')))
        parts.removeLast();
    QString rebuilt;
    for (int i = 0; i < parts.size(); ++i) {
        rebuilt += (i == 1 ? QString::number(kLocalCaptureTypeIndex) : parts.at(i)) + QLatin1Char('_');
    }
    const QDateTime time = QDateTime::fromString(captureTime, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    int index = 0;
    const QString folder = generateFilePath(time, LocalCapture, index, -1);
    if (folder.isEmpty())
        return QString();
    return withSlashLocal(folder) + rebuilt + KvDateTime::toString(time, kTimeFormat) + QStringLiteral(".png");
}

QString FileSearch::getRecordSnapName(const QString &recordFile, bool jpg)
{
    const int dot = recordFile.lastIndexOf(QLatin1Char('.'));
    return recordFile.left(dot + 1) + (jpg ? QStringLiteral("jpg") : QStringLiteral("png"));
}

QStringList FileSearch::captureSuffixs()
{
    static const QStringList list{QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("bmp"),
                                  QStringLiteral("tiff"), QStringLiteral("jpeg")};
    return list;
}

QStringList FileSearch::recordSuffixs()
{
    static const QStringList list{QStringLiteral("rf"), QStringLiteral("mp4"), QStringLiteral("avi"),
                                  QStringLiteral("lf")};
    return list;
}

QStringList FileSearch::fileSuffixs()
{
    return {QStringLiteral("txt"), QStringLiteral("xml"), QStringLiteral("xlsx"), QStringLiteral("xls"),
            QStringLiteral("db"), QStringLiteral("bin"), QStringLiteral("json"), QStringLiteral("csv"),
            QStringLiteral("pdf")};
}

namespace {
QString filterOf(const QStringList &suffixes)
{
    QString out;
    for (const QString &s : suffixes)
        out += QStringLiteral("*.") + s + QLatin1Char(' ');
    return out;
}

QString suffixOf(const QString &fileName)
{
    return fileName.mid(fileName.lastIndexOf(QLatin1Char('.')) + 1).toLower();
}
} // namespace

QString FileSearch::captureFilter() { return filterOf(captureSuffixs()); }
QString FileSearch::recordFilter() { return filterOf(recordSuffixs()); }
bool FileSearch::IsPictureFile(QString fileName) { return captureSuffixs().contains(suffixOf(fileName)); }
bool FileSearch::IsRecordFile(QString fileName) { return recordSuffixs().contains(suffixOf(fileName)); }

quint64 FileSearch::changeQDateTimeToQuint64(QDateTime time)
{
    quint32 secs = 0xFFFFFFFFu;
    if (time.isValid())
        secs = quint32(QDateTime(time.date(), time.time(), Qt::UTC).toSecsSinceEpoch());
    return quint64(secs) * kUsPerSecond - kHalfSecondUs;
}

QDateTime FileSearch::changeQuint64ToTime(quint64 value)
{
    return QDateTime::fromSecsSinceEpoch(qint64((value + kHalfSecondUs) / kUsPerSecond), Qt::UTC);
}
