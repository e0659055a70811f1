#include "KvBackupFaceRecordPlan.h"

#include "KvDate.h"
#include "kvRecordBars.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace kvfacebackup {

namespace {

const QString kBackupTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
constexpr int kTimeTextLength = 19;
constexpr int kEndTimeOffset = 22;

} // namespace

DayPayload parseDayDetail(const QByteArray &payload, _KvTimeDetailRSp &detail)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject() || doc.object().isEmpty())
        return DayPayload::EndOfSearch;
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("status")).toString() == QLatin1String("no authority"))
        return DayPayload::NoAuthority;
    const QString time = o.value(QStringLiteral("time")).toString();
    detail.begin = QDateTime::fromString(time.left(kTimeTextLength), kBackupTimeFormat);
    detail.end = QDateTime::fromString(time.mid(kEndTimeOffset, kTimeTextLength), kBackupTimeFormat);
    if (!detail.begin.isValid() || !detail.end.isValid())
        return DayPayload::Malformed;
    // Sizes and keys are 64-bit: read from the text, not through a double.
    detail.size = kvrecordbars::exactUnsigned(payload, "size");
    detail.index = qint32(o.value(QStringLiteral("index")).toDouble());
    detail.unionFlag = o.value(QStringLiteral("union flag")).toInt(0);
    detail.fileKey = kvrecordbars::exactUnsigned(payload, "rsp");
    return DayPayload::File;
}

quint64 getSelectFileSize(const QList<_KvTimeDetailRSp> &files, QDateTime &begin, QDateTime &end)
{
    quint64 total = 0;
    QDateTime first;
    QDateTime last;
    for (const _KvTimeDetailRSp &f : files) {
        const QDateTime &d = f.begin;
        const QDateTime &g = f.end;
        if (end < d || g < begin)
            continue;
        const double length = double(d.secsTo(g));
        QDateTime from;
        QDateTime to;
        double part = 0;
        if (d < begin && !(g > end)) {
            from = begin;
            to = g;
            part = length > 0 ? double(f.size) * double(begin.secsTo(g)) / length : 0;
        } else if (begin < d && end < g) {
            from = d;
            to = end;
            part = length > 0 ? double(f.size) * double(d.secsTo(end)) / length : 0;
        } else if (begin < d || g < end) {
            from = d;
            to = g;
            part = double(f.size);
        } else {
            from = begin;
            to = end;
            part = length > 0 ? double(f.size) * double(begin.secsTo(end)) / length : 0;
        }
        total = quint64(double(total) + part);
        if (!first.isValid() || from < first)
            first = from;
        if (!last.isValid() || to > last)
            last = to;
    }
    if (first.isValid()) {
        begin = first;
        end = last;
    }
    return total;
}

QString cleanNamePart(const QString &name)
{
    // Colons are left to the caller, which removes every one from the name.
    static const QRegularExpression unfit(QStringLiteral("[/\\\\*<>|\"?\\n\\r\\t]"));
    QString out = name;
    out.replace(unfit, QStringLiteral("_"));
    static const QRegularExpression dotsOnly(QStringLiteral("^\\.+$"));
    if (dotsOnly.match(out).hasMatch())
        out = QStringLiteral("_");
    return out;
}

QString getSavePath(const QString &folder, const QString &channelName, const QString &deviceName,
                    const QDateTime &begin, const QDateTime &end, bool privateFormat, const QString &uuidHex)
{
    QString name = cleanNamePart(channelName);
    if (!deviceName.isEmpty())
        name += QLatin1Char('_') + cleanNamePart(deviceName);
    // Latin digits whatever the workstation's locale writes.
    name += QLatin1Char('_') + KvDateTime::toString(begin, kBackupTimeFormat) + QLatin1Char('_') +
            KvDateTime::toString(end, kBackupTimeFormat) + QLatin1Char('_') + uuidHex;
    name.remove(QLatin1Char(':'));
    name.remove(QLatin1Char('-'));
    name += privateFormat ? QStringLiteral(".rf") : QStringLiteral(".mp4");
    const QString dir = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString path = QDir::cleanPath(dir + QLatin1Char('/') + name);
    if (QFileInfo(path).absolutePath() != dir)
        return {};
    return QDir::toNativeSeparators(path);
}

} // namespace kvfacebackup
