#pragma once
// Reading a matched capture of a device's snapped-face search.
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

namespace kvattendance {

// "MatchedFaceId" as the 64-bit face id it is; 0 when missing or unmatched.
inline qint64 captureFaceId(const QJsonObject &capture)
{
    return capture.value(QStringLiteral("MatchedFaceId")).toVariant().toLongLong();
}

// "StartTime"/"EndTime": unsigned 32-bit seconds since 1970 UTC, held in UTC
// so the UTC date and time of day are used whatever the workstation's zone.
inline QDateTime captureTime(const QJsonObject &capture, const QString &key)
{
    return QDateTime::fromSecsSinceEpoch(qint64(quint32(capture.value(key).toVariant().toLongLong())), Qt::UTC);
}

} // namespace kvattendance
