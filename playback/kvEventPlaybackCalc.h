#pragma once
// The bookkeeping of the event playback page without widgets: paging of the
// result list, the page field, clipping of found records to the searched
// span, the span the play window searches, the letter codes of workstation
// record types, and the lock requests and the reading of their outcomes.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

namespace kveventpb {

constexpr int kRowsPerPage = 20;
// The play window searches this far around a record, within its day.
constexpr int kPlayMarginSeconds = 600;

// Message ids of the page.
constexpr int kMsgNoPages = 1114;
constexpr int kMsgBadPage = 192;
constexpr int kMsgLockFailed = 2500;
constexpr int kMsgOneStoreFailed = 2501;
constexpr int kMsgLockDone = 2502;

// Workstation record types the lock operation splits by.
constexpr qint64 kLocalManualRecord = 40;
constexpr qint64 kLocalOrdinaryRecord = 41;

// Pages of n results (0 for none).
int pageCount(int n);
// [first, last) indexes of the results shown on a page.
QPair<int, int> pageBounds(int n, int page);

template <typename T>
QList<T> pageRows(const QList<T> &all, int page)
{
    const QPair<int, int> b = pageBounds(all.size(), page);
    return all.mid(b.first, b.second - b.first);
}

// The page field after the operator typed text: above the page count it
// becomes the page count; 0, negative or not a number becomes "1". With no
// pages the text stays.
QString normalizedPageText(const QString &text, int pages);

// Return in the page field: the page to show, or 0 with the message id.
struct PageJump {
    int page = 0;
    int messageId = 0;
};
PageJump pageFromField(const QString &text, int pages);

// Clips a found record to the searched span: the start date-time field
// (day spanFrom.date(), time spanFrom.time()) and the end field. false drops
// a record that ends before the start day or starts after the end day. A
// record from an earlier day starts at 00:00:00 of its end day; on the start
// day it starts no earlier than the span's begin; on the end day it ends no
// later than the span's end.
bool clipToSearch(QDateTime &start, QDateTime &end, const QDateTime &spanFrom, const QDateTime &spanTo);

// The span the play window searches for a record: 600 s either side, kept
// within the record's own day(s).
QPair<QDateTime, QDateTime> playSpan(const QDateTime &start, const QDateTime &end);

// The letter code of a workstation record type (0 "M", 1 "I", ... "N").
QString localRecordTypeLetters(int code);

// One recording in a device lock request.
struct LockKey {
    qint64 diskEventId = 0;
    qint64 recordId = 0;
    bool operator==(const LockKey &o) const { return diskEventId == o.diskEventId && recordId == o.recordId; }
};

// The body of "/API/Playback/SearchRecord/Set" for these records.
QJsonObject lockRequestBody(const QList<LockKey> &records, bool lock);
// The records whose element of a lock reply says "res" true.
QList<LockKey> acceptedLocks(const QJsonObject &reply);

// What a workstation lock does once both record stores answered: which
// groups of rows change on screen and which message follows (0 none).
struct LocalLockOutcome {
    bool ordinaryRows = false;
    bool alarmRows = false;
    bool manualRows = false;
    QList<int> messages;   // in the order shown
};
LocalLockOutcome localLockOutcome(bool ordinaryOk, bool alarmOk, bool hasOrdinary);

} // namespace kveventpb
