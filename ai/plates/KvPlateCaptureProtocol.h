#pragma once
// What the plate capture pages say to a device and read back: the bodies of
// the capture searches, the month search and their small conversions, kept
// apart from the widgets so that each rule can be checked on its own.
#include "KvPictureRecords.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

namespace platecapture {

// Paths and message types of the capture search page.
extern const char *const kSearchPath;
extern const char *const kGetByIndexPath;
extern const char *const kGetByIdPath;
extern const char *const kStopSearchPath;
extern const char *const kMonthPath;
constexpr int kSearchMsgType = 276;
constexpr int kStopMsgType = 206;
constexpr int kMonthMsgType = 207;
constexpr int kGroupMsgType = 223;
constexpr int kTimeoutSec = 20;
constexpr int kPageSize = 28;
constexpr int kBusyLimitSec = 35;

// "MsgId" texts that tell the page's replies apart.
extern const char *const kSearchMsgId;
extern const char *const kGetByIndexMsgId;
extern const char *const kGetByIdMsgId;
extern const char *const kInfoMsgId;
extern const char *const kStopMsgId;
extern const char *const kGroupMsgId;

// The values one plate search is made of.
struct SearchQuery {
    QList<qint64> groups;
    QDateTime start;
    QDateTime end;
    QList<qint64> channels;
    QString plate;
    int maxErrorChars = 0;
    int sortType = 1;
    int engine = 1;
    QString msgId;
};

QJsonObject searchBody(const SearchQuery &query);
QJsonObject getByIndexBody(int count, int engine, const QString &msgId);
// One capture with its plate picture (page) or with both pictures (details).
QJsonObject getByIdBody(const QString &uuid, int engine, const QString &msgId, bool withBackground,
                        bool withVersion = true);
QJsonObject stopSearchBody(int engine, const QString &msgId);
QJsonObject monthBody(const QDate &monthDate);

// The month request's 64-bit parameter holds its month date and kind by
// value, so nothing has to be freed when a reply never comes back.
enum class MonthKind : int { CalendarChange = 1, PreviousMonth = 2 };
qint64 packMonthParam(const QDate &monthDate, MonthKind kind);
// False for a value that no month request carries.
bool unpackMonthParam(qint64 param, QDate &monthDate, MonthKind &kind);
// Days (1-based) that "is_has_rec" marks, as dates of the month of monthDate.
QList<QDate> recordDays(const QJsonObject &reply, const QDate &monthDate);

// Reply routing: the "MsgId" inside "data" (empty when there is none).
QString replyMsgId(const QJsonObject &reply);
// "SnapedObjInfo" of a reply's "data".
QJsonArray snapedObjects(const QJsonObject &reply);

// The capture ids of a GetByIndex reply, in the device's order.
QList<QVariant> captureIds(const QJsonObject &reply);
int pageCount(int ids, int pageSize = kPageSize);
// Positions in the id list that page `page` asks for, in request order:
// sort index 1 takes the device's order, index 0 the reverse.
QList<int> pagePositions(int page, int ids, int sortIndex, int pageSize = kPageSize);
// Orders a completed page by start time: index 0 ascending, 1 descending.
void sortPage(QList<PlatesImage> &records, int sortIndex);

// The object the detail window shows for one capture.
QJsonObject detailInfo(const QJsonObject &capture, const QString &deviceName);

// Times and span of the playback around one capture: the capture's own span
// (widened to at least 10 s) with the clock reading of UTC taken as local,
// and the search span 10 minutes either side, kept within the day.
struct PlaySpan {
    QDateTime tagStart;
    QDateTime tagEnd;
    QDateTime searchStart;
    QDateTime searchEnd;
};
PlaySpan playSpan(uint startTime, uint endTime);

// The record backup item of one capture.
QJsonObject backupItem(const PlatesImage &record);

} // namespace platecapture
