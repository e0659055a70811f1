#pragma once
// Records and pure rules of the face and human/vehicle search page: the keys
// of compare pictures, the per-device results, the paging and ordering rules
// and the request bodies the page sends. Nothing here talks to a device.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

// A compare-picture key: a letter, a colon and a decimal number ("L:3",
// "G:105"). Ordered by the letter, then by the number's value.
class kvFaceIdString {
public:
    kvFaceIdString() = default;
    kvFaceIdString(QChar letter, qint64 number) : m_letter(letter), m_number(number) {}
    static kvFaceIdString fromString(const QString &text);
    QString toString() const { return QStringLiteral("%1:%2").arg(m_letter).arg(m_number); }
    QChar letter() const { return m_letter; }
    qint64 number() const { return m_number; }
    bool operator<(const kvFaceIdString &other) const
    {
        return m_letter != other.m_letter ? m_letter < other.m_letter : m_number < other.m_number;
    }
    bool operator==(const kvFaceIdString &other) const
    {
        return m_letter == other.m_letter && m_number == other.m_number;
    }

private:
    QChar m_letter = QLatin1Char('L');
    qint64 m_number = 0;
};

// Where each "UUId" of a listing stands, as one flat table of positions
// (open addressing on the UUId's text): a listing can hold hundreds of
// thousands of records, so building it allocates once and a page's records
// find their entries without walking the listing. It keeps the texts it was
// built from; nothing else of the listing is converted.
class KvUuidIndex {
public:
    KvUuidIndex() = default;
    explicit KvUuidIndex(QVector<QString> texts);
    // The positions whose text equals `text`, ascending.
    QVector<int> positions(const QString &text) const;
    int size() const { return m_texts.size(); }

private:
    QVector<QString> m_texts;
    QVector<int> m_slots; // position + 1; 0 marks a free slot
};

// The text a "UUId" is matched by: a string as it stands, a number as its
// text (a device may send either).
QString uuidText(const QJsonValue &uuid);

// One device's snapped-face results. The matched-face records are keyed by
// the hit's "UUId" as text.
struct FaceSearchResult {
    int total = 0;
    QList<QVariant> ids;
    QList<QJsonObject> objects;
    QList<QJsonObject> pageList;
    QList<QJsonObject> snapList;
    KvUuidIndex uuidIndex; // of snapList's "UUId"s
    QList<QVariant> matchedIds;
    QMap<QString, QJsonObject> matchedFaceMap;
};

// One device's human and vehicle results.
struct HVSearchResult {
    QList<QJsonObject> pageList;
    QList<QJsonObject> snapList;
    KvUuidIndex uuidIndex; // of snapList's "UUId"s
};

namespace kvfacesearch {

constexpr int kResultsPerPage = 28;
constexpr int kComparePerPage = 12;
constexpr int kMsgType = 100;
constexpr int kTimeoutSec = 60;
constexpr int kWaitSec = 35;
constexpr int kSortOldestFirst = 0;
constexpr int kSortNewestFirst = 1;
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
// A request's time in kTimeFormat, in Latin digits whatever the
// workstation's locale writes.
QString requestTime(const QDateTime &time);

const QString kMsgSearchFaces = QStringLiteral("FaceID_searchSnapedFaces_VMS");
const QString kMsgCompareFaces = QStringLiteral("FaceID_SnapedFacesCompare_VMS");
const QString kMsgFacesById = QStringLiteral("FaceID_getSnapedFacesById_VMS");
const QString kMsgSearchObjects = QStringLiteral("FaceID_SearchSnapedObjects_VMS");
const QString kMsgObjectsById = QStringLiteral("FaceID_GetSnapedObjectsById_VMS");
const QString kMsgAddCompare = QStringLiteral("FaceID_Add_ComparePic_VMS");
const QString kMsgAddManualCompare = QStringLiteral("FaceID_Add_ManualComparePic_VMS");
const QString kMsgFaceListing = QStringLiteral("FaceID_getSnapedFaces_VMS");
const QString kMsgObjectListing = QStringLiteral("FaceID_GetSnapedObjects_VMS");
const QString kMsgMatchedFaces = QStringLiteral("FaceID_GeGrpFaceInfosById_VMS");
const QString kMsgGroupFaceIds = QStringLiteral("FaceID_GetAddedFacesId_VMS");
const QString kMsgGroupFacesById = QStringLiteral("FaceID_GetAddedFacesById_VMS");

const QString kPathFaceSearch = QStringLiteral("/API/AI/SnapedFaces/Search");
const QString kPathFaceById = QStringLiteral("/API/AI/SnapedFaces/GetById");
const QString kPathFaceStop = QStringLiteral("/API/AI/SnapedFaces/StopSearch");
const QString kPathObjectSearch = QStringLiteral("/API/AI/SnapedObjects/Search");
const QString kPathObjectById = QStringLiteral("/API/AI/SnapedObjects/GetById");
const QString kPathObjectStop = QStringLiteral("/API/AI/SnapedObjects/StopSearch");
const QString kPathCompareAdd = QStringLiteral("/API/AI/CompareFaces/Add");
const QString kPathFaceListing = QStringLiteral("/API/AI/SnapedFaces/GetByIndex");
const QString kPathObjectListing = QStringLiteral("/API/AI/SnapedObjects/GetByIndex");
const QString kPathAddedFacesById = QStringLiteral("/API/AI/AddedFaces/GetById");
const QString kPathAddedFaceIds = QStringLiteral("/API/AI/AddedFaces/GetId");

enum SearchTimeType { TimeTypeDay = 0, TimeTypeWeek = 1, TimeTypeMonth = 2 };

// The period of a date-only search around a reference date-time.
void getTime(int type, const QDateTime &reference, QDateTime &start, QDateTime &end);

// The listing entries of the page beginning at result index `start`: the
// first index and the number of entries (0 for an empty page). Newest first
// counts the page from the end of the listing.
struct PageSlice {
    int first = 0;
    int count = 0;
};
PageSlice pageSlice(int listingSize, int start, int sortIndex);

// Orders match objects by "StartTime" (unsigned seconds; missing counts as
// 0): 0 oldest first, 1 newest first, other values leave the list alone.
void facePicSortByTime(QList<QJsonObject> &list, int sortIndex);

// Pages of `total` items, `perPage` to a page; never fewer than one.
int pageCount(int total, int perPage);

// The compare-picture page to load: a typed page above the last becomes the
// last, one below 1 becomes 1; [begin, end) are positions in the key list.
struct ComparePage {
    int page = 1;
    int begin = 0;
    int end = 0;
};
ComparePage comparePage(int pictureCount, int typedPage);

// Object type codes of the checked classes (human, vehicle, non-motor) for
// the event radio button index: 0 PD, 1 PID, 2 intrusion, 3 entrance,
// 4 exiting, anything else line crossing.
QJsonArray objectTypeCodes(bool human, bool vehicle, bool nonMotor, int eventIndex);

// Attribute lists of the face attribute filter, in the order gender, age,
// mouth mask, glasses, expression.
struct FaceAttributes {
    QList<int> gender;
    QList<int> age;
    QList<int> mouthMask;
    QList<int> glasses;
    QList<int> expression;
};

QJsonObject faceSearchRequest(const QDateTime &start, const QDateTime &end, const QList<int> &channels,
                              const FaceAttributes &attributes, const QList<qint64> &groups);
QJsonObject objectSearchRequest(const QDateTime &start, const QDateTime &end, const QList<int> &channels,
                                const QJsonArray &types);
QJsonObject stopSearchRequest(bool faces);
// The picture fetch of one page; `ids` go into "UUIds" as they stand.
QJsonObject facesByIdRequest(const QJsonArray &ids, int engineType);
QJsonObject objectsByIdRequest(const QJsonArray &ids);
// The listing of found faces or objects, `count` entries from `startIndex`.
QJsonObject faceListingRequest(int startIndex, int count, int engineType);
QJsonObject objectListingRequest(int startIndex, int count);
// The days of a month with face ("FD") or object ("PVD") records; the
// reply comes back with message type kMsgTypeFaceMonth or kMsgTypeObjectMonth
// and the packed month context as its user value.
const QString kPathMonthSearch = QStringLiteral("/API/Playback/SearchMonth/Get");
constexpr int kMsgTypeFaceMonth = 250;
constexpr int kMsgTypeObjectMonth = 251;
constexpr int kMonthTimeoutSec = 20;
QJsonObject monthSearchRequest(bool faces, const QDate &date);
// A month request's date and kind (1 the month shown, 2 the month before,
// asked as a follow-up) travel as the request's 64-bit user value; 0 is no
// context.
struct MonthContext {
    QDate date;
    int kind = 0;
    bool valid() const { return date.isValid() && kind > 0; }
};
qint64 packMonthContext(const QDate &date, int kind);
MonthContext unpackMonthContext(qint64 value);
// The days (1-based) an "is_has_rec" array marks.
QList<int> markedDays(const QJsonArray &isHasRec);

// The stored faces of the given face ids (matched faces of a page).
QJsonObject matchedFacesRequest(const QJsonArray &faceIds);
// The records of stored faces by id (group faces as compare pictures).
QJsonObject groupFacesByIdRequest(const QJsonArray &faceIds);
// The face ids of face groups.
QJsonObject groupFaceIdsRequest(const QList<qint64> &groupIds);
QJsonObject compareAddRequest(const QString &msgId, const QList<QJsonObject> &pictures);

// The bytes a picture file is uploaded with as a compare picture: pictures
// larger than 150 x 200 are scaled into that box (keeping their aspect) and
// stored as JPEG of quality 50; smaller ones keep the file's own bytes. A
// file that cannot be read gives no bytes.
QByteArray comparePictureBytes(const QString &path);
// The compare-picture object of a file, with the page's next UI id.
QJsonObject comparePictureFromFile(const QString &path, quint64 uiId);

} // namespace kvfacesearch
