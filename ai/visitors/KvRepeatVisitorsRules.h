#pragma once
// The arithmetic and reply rules of the repeat visitors page that need no
// widget: page sizes and counts, slices of the paged fetches, the search
// number carried in a request's MsgId, the month-search context, the group
// and feature-filter steps that form visitors, the library match that merges
// them, and their ordering.
#include "KvPictureRecords.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QVariant>

class DeviceIteminfo;
class kvChannelData;

namespace kvvisitors {

// Paged fetches: snaps by index in group mode, feature ids in free mode.
constexpr int kGroupSlice = 10000;
constexpr int kFeatureSlice = 5000;
// Tiles of a page: at least this many, more when more fit.
constexpr int kMinPageSize = 40;
constexpr int kTileWidth = 186;
constexpr int kTileHeight = 256;
constexpr int kAreaWidthMargin = 18;
constexpr int kAreaHeightBonus = 110;

// Visitor tiles of a picture area of w × h pixels.
int pageSizeFor(int width, int height);
// Pages for count entries of pageSize each; at least 1.
int pageCount(int count, int pageSize);
// The slice [(page − 1) × size, + size) of n entries; empty outside.
QPair<int, int> pageSlice(int page, int pageSize, int n);

// A search's requests carry its number after the step's MsgId
// ("Repeat_GetSnapedFaces_VMS#12"); the device echoes the id verbatim.
constexpr QChar kSearchMark = QLatin1Char('#');
QString taggedMsgId(const QString &msgId, int search);
// The step's MsgId and the search number of a reply id; -1 for an id
// without a number (or with a malformed one).
QString untaggedMsgId(const QString &msgId, int *search);

// Month search: the month's date and the mode (1 the month shown, 2 the
// month before it) travel in the request's 64-bit parameter, nothing on
// the heap that a failed reply could leave behind.
qint64 packMonthContext(const QDate &date, int mode);
bool unpackMonthContext(qint64 param, QDate *date, int *mode);

// Seconds since 1970 of a device record (unsigned 32-bit), as UTC.
QDateTime recordTime(const QJsonValue &seconds);
// Stores "SnapId", "StartTime" and "EndTime" of a record in a visitor.
void storeSnapTimes(KvRepeatVisitorsObj &visitor, const QJsonObject &record);

// Group mode: the UUIds of every record with a non-null "MatchedFaceId",
// appended under that id (64-bit).
void collectMatched(const QJsonArray &records, QMap<qint64, QJsonArray> &matched);
// One visitor per matched face, keyed by its first UUId.
void visitorsFromMatches(const QMap<qint64, QJsonArray> &matched, QMap<QVariant, KvRepeatVisitorsObj> &visitors);

// The pending captures of the free mode as the filter requests carry them,
// kept beside the page's lists: their JSON arrays (sent as they are, not
// rebuilt for every step) and where each UUId stands (found without a scan
// of tens of thousands of entries for every matched capture).
class FilterIndex {
public:
    void clear();
    void append(const QVariant &uuid, bool withFeature, uint feature);
    // Position of the first pending entry equal to uuid, -1 when none.
    int indexOf(const QVariant &uuid, const QList<QVariant> &pending) const;
    void removeAt(int k);
    const QJsonArray &uuids() const { return m_uuids; }
    const QJsonArray &features() const { return m_features; }

private:
    QJsonArray m_uuids;
    QJsonArray m_features;
    QHash<QString, int> m_sequenceOf; // first sequence number of a UUId
    QList<int> m_sequences;           // pending sequence numbers, ascending
    int m_next = 0;
};

// Free mode, one filter reply for the reference (the first pending UUId
// when the request left). The matched UUIds leave the pending lists; those
// with "Counting" 0 are not occurrences. The reference always leaves too:
// when the device did not list it, it becomes a visitor of its own. Each
// new visitor's key is appended to newKeys.
struct FilterOutcome {
    QList<QJsonArray> visitors;
};
FilterOutcome applyFilterReply(const QJsonObject &data, const QVariant &reference, QList<QVariant> &pending,
                               QList<uint> &featureIds, FilterIndex *index = nullptr);

// The match step: one face id per visitor key (map order). Visitors of one
// face become one under the first key. False (nothing changed) when the
// count differs from the number of visitors.
bool applyMatchedFaces(const QJsonArray &faceIds, QMap<QVariant, KvRepeatVisitorsObj> &visitors);

// Orders visitors in place: 0 start ascending, 1 descending, 2 occurrences
// ascending, 3 descending; other kinds leave the list. Exchange sort: equal
// keys may change places.
void arraySort(int kind, QList<KvRepeatVisitorsObj> &list);

// Channel numbers of the checked channels that belong to the device, in
// list order.
QJsonArray channelsOf(const QList<kvChannelData *> &checked, DeviceIteminfo *device);

// A feature-id list as a JSON array of integers.
QJsonArray ListToArray(const QList<uint> &ids);

// The first "Count" objects of an array, never past its end.
QList<QJsonObject> countedObjects(const QJsonObject &data, const QString &arrayKey);

} // namespace kvvisitors
