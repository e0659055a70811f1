// The local file search: date folders filter whole days, then each file name
// says its channel and time. No index, no shared state between searches.
#include "FileSearch.h"

#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvLocalFilesHooks.h"
#include "Model_ServiceLocator.h"

#include <QDir>
#include <QSet>

namespace {

const QString kSearchTimeFormat = QStringLiteral("yyyyMMddhhmmss");
constexpr int kCounterDigits = 3;
constexpr int kMinInfoFields = 4;
constexpr int kAlarmTypesPerWord = 64;

// Everything one search reads while it walks; built from its own request.
struct SearchContext
{
    int selectType = 0;
    int searchWidget = 0;
    QSet<quint64> channels;
    bool allAlarmTypes = false;
    quint64 alarmMask[2] = {0, 0};
    QDateTime begin;
    QDateTime end;

    bool keepsChannel(quint64 id) const { return channels.contains(id) != (selectType == 1); }
    bool keepsAlarmType(int type) const
    {
        if (allAlarmTypes)
            return true;
        if (type < 0)
            return false;
        const int word = type < kAlarmTypesPerWord ? 0 : 1;
        return (alarmMask[word] >> (type % kAlarmTypesPerWord)) & 1u;
    }
};

QDateTime readTime(QString text)
{
    text.remove(QLatin1Char('-'));
    return QDateTime::fromString(text, kSearchTimeFormat);
}

bool isCounter(const QString &field)
{
    if (field.size() != kCounterDigits)
        return false;
    for (const QChar c : field) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

QList<QFileInfo> alarmFolders(const QFileInfo &dateFolder, const SearchContext &ctx)
{
    QList<QFileInfo> out;
    const QFileInfoList subs =
        QDir(dateFolder.absoluteFilePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &sub : subs) {
        if (sub.fileName().startsWith(QLatin1Char('.')))
            continue;
        bool ok = false;
        int type = sub.fileName().toInt(&ok);
        if (!ok)
            type = 0;
        if (ctx.keepsAlarmType(type))
            out.append(sub);
    }
    return out;
}

void searchFiles(const QList<QFileInfo> &folders, const SearchContext &ctx, QStringList &out)
{
    for (const QFileInfo &folder : folders) {
        QDir dir(folder.absoluteFilePath());
        if (!dir.exists())
            continue;
        const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::NoSort);
        for (const QFileInfo &file : files) {
            const FileSearch::NameFields fields = FileSearch::parseFileName(file.fileName());
            if (!fields.ok || !fields.time.isValid())
                continue;
            if (fields.time < ctx.begin || fields.time > ctx.end)
                continue;
            if (!ctx.keepsChannel(fields.channelId))
                continue;
            if (ctx.searchWidget == 1) {
                if (!FileSearch::IsRecordFile(file.fileName()) || file.size() < FileSearch::kMinRecordBytes)
                    continue;
            } else if (!FileSearch::IsPictureFile(file.fileName())) {
                continue;
            }
            out.append(file.absoluteFilePath());
        }
    }
}

void searchDateFolders(const QList<QFileInfo> &dateFolders, const SearchContext &ctx, bool withAlarmFolders,
                       QStringList &out)
{
    QList<QFileInfo> used;
    for (const QFileInfo &folder : dateFolders) {
        const QDate day = QDate::fromString(QFileInfo(folder.absoluteFilePath()).fileName(),
                                            QStringLiteral("yyyyMMdd"));
        if (!day.isValid())
            continue;
        const QDateTime dayStart(day, QTime(0, 0, 0));
        const QDateTime dayEnd(day, QTime(23, 59, 59));
        if (dayEnd < ctx.begin || dayStart > ctx.end)
            continue;
        if (withAlarmFolders)
            used += alarmFolders(folder, ctx);
        else
            used.append(folder);
    }
    searchFiles(used, ctx, out);
}

QString joinFolder(const QString &root, const QString &sub)
{
    return (root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/')) + sub;
}

} // namespace

FileSearch::NameFields FileSearch::parseFileName(const QString &fileName)
{
    NameFields out;
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QStringList fields = (dot < 0 ? fileName : fileName.left(dot)).split(QLatin1Char('_'));
    out.fieldCount = fields.size();
    if (fields.size() < 2)
        return out;
    out.ok = true;
    bool idOk = false;
    out.channelId = fields.first().toULongLong(&idOk);
    if (!idOk)
        out.channelId = 0;
    bool typeOk = false;
    out.typeIndex = fields.at(1).toInt(&typeOk);
    if (!typeOk)
        out.typeIndex = -1;
    int timeField = fields.size() - 2;
    // The unique-time form puts a three-digit counter after the time.
    if (timeField >= 1 && isCounter(fields.at(timeField)) && readTime(fields.at(timeField - 1)).isValid())
        --timeField;
    out.time = readTime(fields.at(timeField));
    return out;
}

QList<QFileInfo> FileSearch::getSearchDirInfoList(QString folder, bool twoLevels)
{
    QDir dir(folder);
    if (!dir.exists()) {
        QDir().mkdir(folder);
        return {};
    }
    QList<QFileInfo> kept;
    for (const QFileInfo &sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort)) {
        // Hidden folders have an empty base name.
        if (!sub.fileName().startsWith(QLatin1Char('.')))
            kept.append(sub);
    }
    if (!twoLevels)
        return kept;
    QList<QFileInfo> out;
    for (const QFileInfo &sub : kept) {
        if (sub.exists())
            out += QDir(sub.absoluteFilePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    }
    return out;
}

QStringList FileSearch::fileManagementSearchRespone(KvFileSearch search)
{
    QStringList out;
    KvAppSettings *s = KvAppSettings::instance();
    if (!s || search.channelCount > KvFileSearch::kMaxChannels)
        return out;
    SearchContext ctx;
    ctx.selectType = search.selectType;
    ctx.searchWidget = search.searchWidget;
    const QList<quint64> ids = search.channels();
    ctx.channels = QSet<quint64>(ids.begin(), ids.end());
    ctx.begin = Model_ServiceLocator::getQDateTime(search.beginTime);
    ctx.end = Model_ServiceLocator::getQDateTime(search.endTime);

    if (search.searchWidget == 0) {
        const QString root = s->getCapturePath();
        if (root.isEmpty() || !QDir(root).exists())
            return out;
        const QString manual = joinFolder(root, QStringLiteral("Manual Capture"));
        const QString alarm = joinFolder(root, QStringLiteral("Alarm Capture"));
        switch (search.fileType) {
        case 0:
            ctx.allAlarmTypes = true;
            searchDateFolders(getSearchDirInfoList(manual, false), ctx, false, out);
            searchDateFolders(getSearchDirInfoList(alarm, false), ctx, true, out);
            break;
        case 1:
            searchDateFolders(getSearchDirInfoList(manual, false), ctx, false, out);
            break;
        case 3:
            ctx.allAlarmTypes = true;
            searchDateFolders(getSearchDirInfoList(alarm, false), ctx, true, out);
            break;
        case 4:
            ctx.alarmMask[0] = search.alarmTypeMask[0];
            ctx.alarmMask[1] = search.alarmTypeMask[1];
            if (search.hasAlarmType(kManualInAlarmSearchBit))
                searchDateFolders(getSearchDirInfoList(manual, false), ctx, false, out);
            searchDateFolders(getSearchDirInfoList(alarm, false), ctx, true, out);
            break;
        default:
            break;
        }
        return out;
    }
    if (search.searchWidget == 1) {
        const QString root = s->getRecordPath();
        if (root.isEmpty() || !QDir(root).exists())
            return out;
        QString folder;
        switch (search.fileType) {
        case 0:
            folder = root;
            break;
        case 1:
            folder = joinFolder(root, QStringLiteral("Manual Record"));
            break;
        case 2:
            folder = joinFolder(root, QStringLiteral("Download Record"));
            break;
        case 3:
            folder = joinFolder(root, QStringLiteral("Alarm Record"));
            break;
        default:
            folder = joinFolder(root, QString());
            break;
        }
        const QList<QFileInfo> dateFolders = getSearchDirInfoList(folder, search.fileType == 0);
        if (!dateFolders.isEmpty())
            searchDateFolders(dateFolders, ctx, false, out);
    }
    return out;
}

QString FileSearch::getFileInfo(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    const NameFields fields = parseFileName(info.fileName());
    if (fields.fieldCount < kMinInfoFields)
        return QString();
    const QString time =
        fields.time.isValid() ? KvDateTime::toString(fields.time, QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
    return QStringLiteral("Type:") + typeName(fields.typeIndex) + QLatin1Char('\n') + QStringLiteral("Time:") + time
        + QLatin1Char('\n') + QStringLiteral("Path:") + info.absolutePath() + QLatin1Char('\n')
        + KvLocalFilesHooks::text(kMsgFileNameLabel) + info.fileName() + QLatin1Char('\n')
        + QStringLiteral("Sharding:false");
}
