/*
 * Steers a smart playback from hit to hit, builds the JSON bodies of tag requests and turns device
 * times and tag texts into local date-times. The functions keep nothing between calls: the walk
 * lives in the caller's SmartFollow, which reviseSmartRecordPlay reads and moves on at successive
 * play times. Its fileIndex points into the hit list, so the same list has to be passed until the
 * state is reset.
 */
#include "kvPlaybackWindowRules.h"

#include "KvDate.h"
#include "KvDevParamWrap.h"

#include <QJsonArray>

namespace kvpbwin {

QDateTime constructRecordFileTime(const DateTime &t)
{
    // Zero padding makes the text fit the parse pattern: month 3 becomes 03. Month 13 prints as
    // well but fails to parse, which yields the invalid result.
    const QString text = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", int(t.year), int(t.month), int(t.day),
                                           int(t.hour), int(t.minute), int(t.second));
    QDateTime d = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    d.setTimeSpec(Qt::LocalTime);
    return d;
}

bool reviseSmartRecordPlay(SmartFollow &state, const QList<SmartHit> &hits, const QDateTime &now, QDateTime &jump)
{
    if (!state.begin.isValid() || !state.end.isValid()) {
        // No hit chosen yet: only the time of day counts.
        const QTime at = now.time();
        // The first hit that starts later or contains the time wins, so the list must ascend. With
        // hits 10:00-10:05 and 10:20-10:25, 10:02 settles on the first without a jump and 10:10
        // jumps to 10:20.
        for (int i = 0; i < hits.size(); ++i) {
            const SmartHit &h = hits.at(i);
            if (at < h.begin.time()) {
                state.begin = h.begin;
                state.end = h.end;
                state.fileIndex = i;
                jump = h.begin;
                return true;
            }
            if (at >= h.begin.time() && at < h.end.time()) {
                state.begin = h.begin;
                state.end = h.end;
                state.fileIndex = i;
                return false;
            }
        }
        return false;
    }
    if (now < state.end)
        return false;
    if (now == state.end && state.endReached == 0) {
        // The end is seen once more before moving on.
        state.endReached = 1;
        return false;
    }
    const int next = state.fileIndex + 1;
    if (next < 0 || next >= hits.size())
        return false;
    state.endReached = 0;
    const QDateTime previousEnd = state.end;
    state.fileIndex = next;
    state.begin = hits.at(next).begin;
    state.end = hits.at(next).end;
    // Written even when the result is false, so only the return value tells whether to jump. An
    // end of 10:05 followed by a begin of 10:05 gives false.
    jump = state.begin;
    // Touching or overlapping hits play on without a jump.
    return previousEnd < state.begin;
}

QJsonObject tagRequest(const QString &boardChannelName, const QString &name, const QDateTime &when)
{
    const QJsonObject data{{QStringLiteral("channel"), QJsonArray{boardChannelName}},
                           {QStringLiteral("Tag_name"), name},
                           {QStringLiteral("Tag_date"), KvDate::toString(when.date(), QStringLiteral("MM/dd/yyyy"))},
                           {QStringLiteral("Tag_time"), KvTime::toString(when.time(), QStringLiteral("hh:mm:ss"))},
                           {QStringLiteral("label_id"), 0},
                           {QStringLiteral("record_id"), 0},
                           {QStringLiteral("operate"), 0}};
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}};
}

QJsonObject tagEditRequest(const QString &channelText, int labelId, int recordId, const QString &newName)
{
    constexpr int kOperateDelete = 1;
    constexpr int kOperateRename = 2;
    QJsonObject data{{QStringLiteral("channel"), QJsonArray{channelText}},
                     {QStringLiteral("label_id"), labelId},
                     {QStringLiteral("record_id"), recordId},
                     {QStringLiteral("operate"), newName.isNull() ? kOperateDelete : kOperateRename}};
    // Null and empty differ here: QString() deletes, while an empty but non-null string renames
    // and sends an empty Tag_name.
    if (!newName.isNull())
        data.insert(QStringLiteral("Tag_name"), newName);
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}};
}

QDateTime tagMoment(const QString &date, const QString &time)
{
    QDateTime t = QDateTime::fromString(date + QLatin1Char(' ') + time, QStringLiteral("MM/dd/yyyy hh:mm:ss"));
    t.setTimeSpec(Qt::LocalTime);
    return t;
}

} // namespace kvpbwin
