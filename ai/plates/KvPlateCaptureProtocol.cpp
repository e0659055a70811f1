#include "KvPlateCaptureProtocol.h"

#include "KvDate.h"

#include <QJsonArray>
#include <QTimeZone>
#include <algorithm>

namespace platecapture {

const char *const kSearchPath = "/API/AI/SnapedObjects/SearchPlate";
const char *const kGetByIndexPath = "/API/AI/SnapedObjects/GetByIndex";
const char *const kGetByIdPath = "/API/AI/SnapedObjects/GetById";
const char *const kStopSearchPath = "/API/AI/SnapedObjects/StopSearch";
const char *const kMonthPath = "/API/Playback/SearchMonth/Get";

const char *const kSearchMsgId = "LicensePlateDection_SearchPlate_VMS";
const char *const kGetByIndexMsgId = "LicensePlateDection_GetByIndex_VMS";
const char *const kGetByIdMsgId = "LicensePlateDection_GetById_VMS";
const char *const kInfoMsgId = "LicensePlateDection_GetInfoById_VMS";
const char *const kStopMsgId = "LicensePlateDection_StopSearch_VMS";
const char *const kGroupMsgId = "PlateGroup_getInitGroupConfig_VMS";

namespace {

const QString kTimePattern = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const QString kMonthPattern = QStringLiteral("MM/dd/yyyy");
constexpr int kMinPlaySec = 10;
constexpr int kSearchMarginSec = 600;
constexpr int kMonthKindBits = 4;
constexpr qint64 kMonthKindMask = (1 << kMonthKindBits) - 1;
constexpr int kDetailType = 10;

QJsonArray numbers(const QList<qint64> &values)
{
    QJsonArray out;
    for (qint64 v : values)
        out.append(double(v));
    return out;
}

QJsonObject withVersion(const QJsonObject &data)
{
    return {{"version", "1.0"}, {"data", data}};
}

// Base64 text as received, or null when the reply has none.
QJsonValue pictureText(const QJsonObject &capture, const char *key)
{
    const QJsonValue v = capture.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().isEmpty()))
        return QJsonValue(QJsonValue::Null);
    return v;
}

// A time as the detail window shows it; out of the unsigned 32-bit range: 0.
QString timeText(const QJsonValue &v)
{
    if (v.isString())
        return QString::number(v.toString().trimmed().toUInt());
    const double d = v.toDouble();
    return QString::number(d >= 0 && d < 4294967296.0 ? uint(d) : 0u);
}

} // namespace

QJsonObject searchBody(const SearchQuery &query)
{
    QJsonObject data{{"MsgId", query.msgId},
                     {"AlarmGroup", numbers(query.groups)},
                     {"StartTime", KvDateTime::toString(query.start, kTimePattern)},
                     {"EndTime", KvDateTime::toString(query.end, kTimePattern)},
                     {"Chn", numbers(query.channels)},
                     {"PlatesId", QJsonArray{query.plate}},
                     {"MaxErrorCharCnt", query.maxErrorChars},
                     {"SortType", query.sortType},
                     {"Engine", query.engine}};
    return withVersion(data);
}

QJsonObject getByIndexBody(int count, int engine, const QString &msgId)
{
    return withVersion({{"Count", count},
                        {"Engine", engine},
                        {"MsgId", msgId},
                        {"SimpleInfo", 1},
                        {"StartIndex", 0},
                        {"WithBackgroud", 0},
                        {"WithObjectImage", 0}});
}

QJsonObject getByIdBody(const QString &uuid, int engine, const QString &msgId, bool withBackground, bool version)
{
    const QJsonObject data{{"Engine", engine},
                           {"MsgId", msgId},
                           {"WithBackgroud", withBackground ? 1 : 0},
                           {"WithObjectImage", 1},
                           {"UUIds", QJsonArray{uuid}}};
    return version ? withVersion(data) : QJsonObject{{"data", data}};
}

QJsonObject stopSearchBody(int engine, const QString &msgId)
{
    return {{"msgType", ""}, {"data", QJsonObject{{"MsgId", msgId}, {"Engine", QJsonArray{engine}}}}};
}

QJsonObject monthBody(const QDate &monthDate)
{
    return withVersion({{"channel", QJsonArray()},
                        {"search_type", "LicensePlate"},
                        {"start_date", KvDate::toString(monthDate, kMonthPattern)},
                        {"stream_type", "Mainstream"}});
}

qint64 packMonthParam(const QDate &monthDate, MonthKind kind)
{
    return (monthDate.toJulianDay() << kMonthKindBits) | qint64(kind);
}

bool unpackMonthParam(qint64 param, QDate &monthDate, MonthKind &kind)
{
    const qint64 k = param & kMonthKindMask;
    if (param <= 0 || (k != qint64(MonthKind::CalendarChange) && k != qint64(MonthKind::PreviousMonth)))
        return false;
    const QDate date = QDate::fromJulianDay(param >> kMonthKindBits);
    if (!date.isValid())
        return false;
    monthDate = date;
    kind = MonthKind(k);
    return true;
}

QList<QDate> recordDays(const QJsonObject &reply, const QDate &monthDate)
{
    QList<QDate> out;
    const QJsonArray days = reply.value(QLatin1String("data")).toObject().value(QLatin1String("is_has_rec")).toArray();
    for (int i = 0; i < days.size(); ++i) {
        const QDate day(monthDate.year(), monthDate.month(), i + 1);
        if (days.at(i).toInt() != 0 && day.isValid())
            out << day;
    }
    return out;
}

QString replyMsgId(const QJsonObject &reply)
{
    return reply.value(QLatin1String("data")).toObject().value(QLatin1String("MsgId")).toString();
}

QJsonArray snapedObjects(const QJsonObject &reply)
{
    return reply.value(QLatin1String("data")).toObject().value(QLatin1String("SnapedObjInfo")).toArray();
}

QList<QVariant> captureIds(const QJsonObject &reply)
{
    QList<QVariant> out;
    for (const QJsonValue &v : snapedObjects(reply))
        out << v.toObject().value(QLatin1String("UUId")).toVariant();
    return out;
}

int pageCount(int ids, int pageSize)
{
    if (ids <= 0 || pageSize <= 0)
        return 0;
    return ids / pageSize + (ids % pageSize ? 1 : 0);
}

QList<int> pagePositions(int page, int ids, int sortIndex, int pageSize)
{
    QList<int> out;
    if (page < 0)
        return out;
    for (qint64 b = qint64(page) * pageSize; b < qint64(page + 1) * pageSize && b < ids; ++b)
        out << (sortIndex != 0 ? int(b) : ids - 1 - int(b));
    return out;
}

void sortPage(QList<PlatesImage> &records, int sortIndex)
{
    std::stable_sort(records.begin(), records.end(), [sortIndex](const PlatesImage &a, const PlatesImage &b) {
        return sortIndex == 0 ? a.startTime < b.startTime : a.startTime > b.startTime;
    });
}

QJsonObject detailInfo(const QJsonObject &capture, const QString &deviceName)
{
    const QJsonValue object = pictureText(capture, "ObjectImage");
    const QJsonValue background = pictureText(capture, "Background");
    return {{"DeviceName", deviceName},
            {"Chn", capture.value(QLatin1String("Chn")).toInt()},
            {"StartTime", timeText(capture.value(QLatin1String("StartTime")))},
            {"EndTime", timeText(capture.value(QLatin1String("EndTime")))},
            {"Type", kDetailType},
            {"SnapId", capture.value(QLatin1String("Plate")).toString()},
            {"alarmType", "PlateInfo"},
            {"ObjectImage", object},
            {"PlateImg", object},
            {"Background", background},
            {"BgImg", background}};
}

PlaySpan playSpan(uint startTime, uint endTime)
{
    QDateTime s = QDateTime::fromSecsSinceEpoch(qint64(startTime), Qt::UTC);
    QDateTime e = QDateTime::fromSecsSinceEpoch(qint64(endTime), Qt::UTC);
    const qint32 d = qint32(endTime - startTime);
    if (d < kMinPlaySec) {
        const qint64 widen = (qint64(kMinPlaySec) - d + 1) / 2;
        s = s.addSecs(-widen);
        e = e.addSecs(widen);
    }
    // The device's times read as wall-clock times of the workstation.
    PlaySpan span;
    span.tagStart = QDateTime(s.date(), s.time(), Qt::LocalTime);
    span.tagEnd = QDateTime(e.date(), e.time(), Qt::LocalTime);
    const QDateTime from = span.tagStart.addSecs(-kSearchMarginSec);
    span.searchStart = from.date() < span.tagStart.date() ? QDateTime(span.tagStart.date(), QTime(0, 0, 0)) : from;
    const QDateTime to = span.tagEnd.addSecs(kSearchMarginSec);
    span.searchEnd = to.date() > span.tagEnd.date() ? QDateTime(span.tagEnd.date(), QTime(23, 59, 59)) : to;
    return span;
}

QJsonObject backupItem(const PlatesImage &record)
{
    return {{"StartTime", QString::number(record.startTime)},
            {"EndTime", QString::number(record.endTime)},
            {"StrChn", record.strChn},
            {"Chn", record.chn}};
}

} // namespace platecapture
