// The local file search: date folders filter whole days, then each file name
// says its channel and time. No index, no shared state between searches.
#include "FileSearch.h"

#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvFolderAccess.h"
#include "KvLocalFilesHooks.h"
#include "Model_ServiceLocator.h"

#include <QDir>
#include <QDirIterator>
#include <QStringView>
#include <QSet>

namespace {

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

// Wall-clock time as the number yyyyMMddhhmmss: text order is time order.
qint64 stampOf(const QDateTime &t)
{
    const QDate d = t.date();
    const QTime tm = t.time();
    return ((qint64(d.year()) * 100 + d.month()) * 100 + d.day()) * 1000000LL + tm.hour() * 10000 + tm.minute() * 100
        + tm.second();
}

// Reads a time field ("-" ignored) without building a QDateTime: the walk
// parses every name of every day it visits.
bool readStamp(QStringView field, qint64 *stamp)
{
    constexpr int kDigits = 14;
    int digits[kDigits];
    int n = 0;
    for (const QChar c : field) {
        if (c == QLatin1Char('-'))
            continue;
        if (n == kDigits || c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        digits[n++] = c.unicode() - '0';
    }
    if (n != kDigits)
        return false;
    const auto num = [&](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i)
            v = v * 10 + digits[i];
        return v;
    };
    const int year = num(0, 4);
    const int month = num(4, 2);
    const int day = num(6, 2);
    const int hour = num(8, 2);
    const int minute = num(10, 2);
    const int second = num(12, 2);
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return false;
    *stamp = ((qint64(year) * 100 + month) * 100 + day) * 1000000LL + hour * 10000 + minute * 100 + second;
    return true;
}

bool isCounterField(QStringView field)
{
    if (field.size() != kCounterDigits)
        return false;
    for (const QChar c : field) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

// The time of a name without its suffix: the second-last field, or the field
// before the three-digit counter of the unique-time form. The download pages
// name their files in that form; read at the counter, they were never found.
bool nameStamp(QStringView base, qint64 *stamp)
{
    const int last = base.lastIndexOf(QLatin1Char('_'));
    if (last < 0)
        return false;
    const int prev = last > 0 ? base.left(last).lastIndexOf(QLatin1Char('_')) : -1;
    const QStringView field = base.mid(prev + 1, last - prev - 1);
    if (prev > 0 && isCounterField(field)) {
        const int before = base.left(prev).lastIndexOf(QLatin1Char('_'));
        if (readStamp(base.mid(before + 1, prev - before - 1), stamp))
            return true;
    }
    return readStamp(field, stamp);
}

QStringView baseOf(QStringView name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// The whole 64-bit id the names are written with: cut to 32 bits, a channel
// above 4294967295 would never find its own files.
quint64 channelOf(QStringView base)
{
    bool ok = false;
    const quint64 id = base.left(base.indexOf(QLatin1Char('_'))).toString().toULongLong(&ok);
    return ok ? id : 0;
}

// Channel id and time of one of our names; false for a name with fewer than
// two "_" fields or without a readable time.
bool parseNameFast(QStringView name, quint64 *channel, qint64 *stamp)
{
    const QStringView base = baseOf(name);
    if (!nameStamp(base, stamp))
        return false;
    *channel = channelOf(base);
    return true;
}

QDateTime timeOfStamp(qint64 stamp)
{
    const qint64 date = stamp / 1000000;
    const int time = int(stamp % 1000000);
    return QDateTime(QDate(int(date / 10000), int(date / 100 % 100), int(date % 100)),
                     QTime(time / 10000, time / 100 % 100, time % 100));
}

void searchFiles(const QList<QFileInfo> &folders, const SearchContext &ctx, QStringList &out)
{
    if (!ctx.begin.isValid() || !ctx.end.isValid())
        return;
    const qint64 begin = stampOf(ctx.begin);
    const qint64 end = stampOf(ctx.end);
    for (const QFileInfo &folder : folders) {
        const QString path = folder.absoluteFilePath() + QLatin1Char('/');
        QDirIterator it(folder.absoluteFilePath(), QDir::Files);
        while (it.hasNext()) {
            it.next();
            const QString name = it.fileName();
            quint64 channel = 0;
            qint64 stamp = 0;
            if (!parseNameFast(name, &channel, &stamp))
                continue;
            if (stamp < begin || stamp > end || !ctx.keepsChannel(channel))
                continue;
            if (ctx.searchWidget == 1) {
                if (!FileSearch::IsRecordFile(name) || it.fileInfo().size() < FileSearch::kMinRecordBytes)
                    continue;
            } else if (!FileSearch::IsPictureFile(name)) {
                continue;
            }
            out.append(path + name);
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
    const QStringView base = baseOf(fileName);
    out.fieldCount = int(base.count(QLatin1Char('_'))) + 1;
    if (out.fieldCount < 2)
        return out;
    out.ok = true;
    out.channelId = channelOf(base);
    const int first = base.indexOf(QLatin1Char('_'));
    const int second = base.indexOf(QLatin1Char('_'), first + 1);
    bool typeOk = false;
    out.typeIndex = base.mid(first + 1, second < 0 ? -1 : second - first - 1).toString().toInt(&typeOk);
    if (!typeOk)
        out.typeIndex = -1;
    qint64 stamp = 0;
    if (nameStamp(base, &stamp))
        out.time = timeOfStamp(stamp);
    return out;
}

QList<QFileInfo> FileSearch::getSearchDirInfoList(QString folder, bool twoLevels)
{
    QDir dir(folder);
    if (!dir.exists()) {
        // Not on the disk underneath the empty mount point of a disk that
        // is away.
        kv::makeFolderUnlessAway(folder);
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
