#include "KvLocalRecordSchedule.h"

#include "KvFolderAccess.h"
#include "KvLocalRecordStrategy.h"

#include <QDir>
#include <QLocale>

namespace kvlocalrecord {

bool recordsAt(const KvLocalRecordStrategy *strategy, const QDateTime &now)
{
    if (!strategy || strategy->recordType != 0)
        return false;
    const int day = now.date().dayOfWeek() % 7;
    const auto it = strategy->weekPeriods.constFind(day);
    if (it == strategy->weekPeriods.constEnd())
        return false;
    const int ms = now.time().msecsSinceStartOfDay();
    for (const _KvPERIODTIME &p : it.value()) {
        if (!p.isValid())
            continue;
        if (ms >= p.startTime.msecsSinceStartOfDay() && ms <= p.endTime.msecsSinceStartOfDay())
            return true;
    }
    return false;
}

namespace {
// Channel names come from the devices: a "/" or ".." would put the file
// outside its day folder, control characters and the characters other file
// systems refuse would fail the file.
bool unsafeInName(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x20 || u == 0x7F)
        return true;
    switch (u) {
    case '/': case ':': case '\\': case '*': case '<': case '>': case '|': case '"': case '?':
        return true;
    default:
        return false;
    }
}

QString extension(int recordFileType, bool mirad)
{
    switch (recordFileType) {
    case 0:
    case 3:
        return mirad ? QStringLiteral(".mf") : QStringLiteral(".kf");
    case 1:
        return QStringLiteral(".avi");
    case 2:
        return QStringLiteral(".mp4");
    default:
        return QString();
    }
}

// The longest head of `text` (whole characters) of at most `bytes` bytes of UTF-8.
QString headWithin(const QString &text, int bytes)
{
    QString out;
    int used = 0;
    for (int i = 0; i < text.size(); ++i) {
        const int n = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const int cost = text.mid(i, n).toUtf8().size();
        if (used + cost > bytes)
            break;
        out += text.mid(i, n);
        used += cost;
        i += n - 1;
    }
    return out;
}
} // namespace

QString recordFileName(const RecordFileName &r)
{
    if (r.recordPath.isEmpty())
        return QString();
    const QString ext = extension(r.recordFileType, r.mirad);
    if (ext.isEmpty())
        return QString();
    const QLocale c = QLocale::c();
    QString folder = r.recordPath;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    folder += c.toString(r.time, QStringLiteral("yyyyMMdd"));
    // Not on the disk underneath a record disk that is away (the record
    // folder gone, or the empty mount point of an unplugged disk): no file
    // rather than one there; only the day folder is made.
    if (!kv::makeFolderBelowKept(r.recordPath, folder))
        return QString();
    QString name = r.channelName;
    for (QChar &ch : name) {
        if (unsafeInName(ch))
            ch = QLatin1Char('_');
    }
    const QString head = QString::number(r.channelId) + QLatin1Char('_');
    QString tail = QLatin1Char('_') + c.toString(r.time, QStringLiteral("yyyyMMddhhmmss"));
    if (r.factoryType == 1)
        tail += QStringLiteral("_hik");
    else if (r.factoryType == 2)
        tail += QStringLiteral("_dh");
    tail += ext;
    const int room = kMaxFileNameBytes - head.toUtf8().size() - tail.toUtf8().size();
    name = headWithin(name, qMax(room, 0));
    return folder + QLatin1Char('/') + head + name + tail;
}

} // namespace kvlocalrecord
