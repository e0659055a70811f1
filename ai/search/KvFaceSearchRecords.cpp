#include "KvFaceSearchRecords.h"

#include "KvDate.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>

kvFaceIdString kvFaceIdString::fromString(const QString &text)
{
    if (text.size() < 2)
        return {};
    bool ok = false;
    const qint64 number = text.mid(2).toLongLong(&ok);
    return kvFaceIdString(text.at(0), ok ? number : 0);
}

KvUuidIndex::KvUuidIndex(QVector<QString> texts) : m_texts(std::move(texts))
{
    if (m_texts.isEmpty())
        return;
    int size = 16;
    while (size < 2 * m_texts.size())
        size *= 2;
    m_slots.fill(0, size);
    const uint mask = uint(size - 1);
    for (int i = 0; i < m_texts.size(); ++i) {
        uint at = qHash(m_texts.at(i)) & mask;
        while (m_slots.at(int(at)) != 0)
            at = (at + 1) & mask;
        m_slots[int(at)] = i + 1;
    }
}

QVector<int> KvUuidIndex::positions(const QString &text) const
{
    QVector<int> out;
    if (m_slots.isEmpty())
        return out;
    const uint mask = uint(m_slots.size() - 1);
    for (uint at = qHash(text) & mask; m_slots.at(int(at)) != 0; at = (at + 1) & mask) {
        const int position = m_slots.at(int(at)) - 1;
        if (m_texts.at(position) == text)
            out.append(position);
    }
    std::sort(out.begin(), out.end());
    return out;
}

QString uuidText(const QJsonValue &uuid)
{
    return uuid.isString() ? uuid.toString() : uuid.toVariant().toString();
}

namespace kvfacesearch {

namespace {

constexpr int kHumanCodes[] = {1, 3, 11, 14, 17, 5};
constexpr int kVehicleCodes[] = {2, 4, 12, 15, 18, 6};
constexpr int kNonMotorCodes[] = {7, 8, 13, 16, 19, 9};
constexpr int kLineCrossingColumn = 5;

QJsonArray numbers(const QList<int> &values)
{
    QJsonArray out;
    for (int v : values)
        out.append(v);
    return out;
}

quint32 startSeconds(const QJsonObject &o)
{
    // A time beyond any 64-bit count of seconds counts as none.
    constexpr double kBeyond = 9.0e18;
    const double seconds = o.value(QStringLiteral("StartTime")).toDouble(kBeyond);
    return std::fabs(seconds) < kBeyond ? quint32(qint64(seconds)) : 0u;
}

} // namespace

void getTime(int type, const QDateTime &reference, QDateTime &start, QDateTime &end)
{
    start = reference;
    end = reference;
    const QTime first(0, 0, 0, 0);
    const QTime last(23, 59, 59, 0);
    const QDate day = reference.date();
    if (type == TimeTypeWeek) {
        const int weekday = day.dayOfWeek();
        start.setDate(day.addDays(1 - weekday));
        end.setDate(day.addDays(7 - weekday));
    } else if (type == TimeTypeMonth) {
        const QDate firstDay(day.year(), day.month(), 1);
        start.setDate(firstDay);
        end.setDate(firstDay.addMonths(1).addDays(-1));
    } else {
        start.setDate(day);
        end.setDate(day);
    }
    start.setTime(first);
    end.setTime(last);
}

PageSlice pageSlice(int listingSize, int start, int sortIndex)
{
    PageSlice slice;
    if (start < 0 || start >= listingSize)
        return slice;
    if (sortIndex == kSortNewestFirst) {
        if (listingSize < start + kResultsPerPage) {
            slice.first = 0;
            slice.count = listingSize - start;
        } else {
            slice.first = listingSize - start - kResultsPerPage;
            slice.count = kResultsPerPage;
        }
    } else {
        slice.first = start;
        slice.count = std::min(kResultsPerPage, listingSize - start);
    }
    return slice;
}

void facePicSortByTime(QList<QJsonObject> &list, int sortIndex)
{
    if (sortIndex != kSortOldestFirst && sortIndex != kSortNewestFirst)
        return;
    for (int i = 0; i + 1 < list.size(); ++i) {
        for (int j = i + 1; j < list.size(); ++j) {
            const bool later = startSeconds(list.at(i)) > startSeconds(list.at(j));
            if ((sortIndex == kSortOldestFirst && later) || (sortIndex == kSortNewestFirst && !later))
                list.swapItemsAt(i, j);
        }
    }
}

int pageCount(int total, int perPage)
{
    if (total <= 0 || perPage <= 0)
        return 1;
    return (total + perPage - 1) / perPage;
}

ComparePage comparePage(int pictureCount, int typedPage)
{
    ComparePage out;
    // A page below 1 would select positions before the first picture.
    out.page = std::max(1, typedPage);
    if (qint64(out.page) * kComparePerPage > pictureCount) {
        out.page = pageCount(pictureCount, kComparePerPage);
        out.end = pictureCount;
    } else {
        out.end = out.page * kComparePerPage;
    }
    out.begin = std::min(out.end, out.page * kComparePerPage - kComparePerPage);
    return out;
}

QJsonArray objectTypeCodes(bool human, bool vehicle, bool nonMotor, int eventIndex)
{
    const int column = eventIndex >= 0 && eventIndex < kLineCrossingColumn ? eventIndex : kLineCrossingColumn;
    QJsonArray out;
    if (human)
        out.append(kHumanCodes[column]);
    if (vehicle)
        out.append(kVehicleCodes[column]);
    if (nonMotor)
        out.append(kNonMotorCodes[column]);
    return out;
}

QString requestTime(const QDateTime &time) { return KvDateTime::toString(time, kTimeFormat); }

QJsonObject faceSearchRequest(const QDateTime &start, const QDateTime &end, const QList<int> &channels,
                              const FaceAttributes &attributes, const QList<qint64> &groups)
{
    QJsonArray groupIds;
    for (qint64 g : groups)
        groupIds.append(double(g));
    const QJsonObject data{{"StartTime", requestTime(start)},
                           {"EndTime", requestTime(end)},
                           {"MsgId", kMsgSearchFaces},
                           {"Chn", numbers(channels)},
                           {"Similarity", -1},
                           {"WithRecord", 0},
                           {"Engine", 0},
                           {"count", 0},
                           {"Gender", numbers(attributes.gender)},
                           {"fAttrAge", numbers(attributes.age)},
                           {"MouthMask", numbers(attributes.mouthMask)},
                           {"GlassesType", numbers(attributes.glasses)},
                           {"Expression", numbers(attributes.expression)},
                           {"AlarmGroup", groupIds}};
    return {{"msgType", "AI_searchSnapedFaces"}, {"data", data}};
}

QJsonObject objectSearchRequest(const QDateTime &start, const QDateTime &end, const QList<int> &channels,
                                const QJsonArray &types)
{
    const QJsonObject data{{"MsgId", kMsgSearchObjects},
                           {"StartTime", requestTime(start)},
                           {"EndTime", requestTime(end)},
                           {"Chn", numbers(channels)},
                           {"Engine", 0},
                           {"Type", types}};
    return {{"msgType", "AI_searchSnapedObjects"}, {"data", data}};
}

QJsonObject stopSearchRequest(bool faces)
{
    const QJsonObject data{{"MsgId", "VMS"}, {"Engine", QJsonArray{0}}};
    return {{"msgType", faces ? "AI_stopSearchSnapedFaces" : "AI_stopSearchSnapedObjects"}, {"data", data}};
}

QJsonObject facesByIdRequest(const QJsonArray &ids, int engineType)
{
    const QJsonObject data{{"MsgId", kMsgFacesById},     {"Engine", engineType},
                           {"WithFaceImage", 1},         {"WithBodyImage", 0},
                           {"WithBackgroud", engineType == 0 ? 1 : 0},
                           {"WithFeature", 1},           {"UUIds", ids}};
    return {{"msgType", "AI_getSnapedFacesById"}, {"data", data}};
}

QJsonObject objectsByIdRequest(const QJsonArray &ids)
{
    const QJsonObject data{{"MsgId", kMsgObjectsById}, {"Engine", 0}, {"WithObjectImage", 1},
                           {"WithBackgroud", 1},       {"UUIds", ids}};
    return {{"msgType", "AI_getSnapedObjectsById"}, {"data", data}};
}

QJsonObject faceListingRequest(int startIndex, int count, int engineType)
{
    const QJsonObject data{{"MsgId", kMsgFaceListing},  {"Engine", engineType},  {"MatchedFaces", 1},
                           {"StartIndex", startIndex},   {"Count", count},        {"SimpleInfo", 1},
                           {"WithFaceImage", 0},         {"WithBodyImage", 0},    {"WithBackgroud", engineType == 0 ? 1 : 0},
                           {"WithFeature", 0}};
    return {{"msgType", "AI_getSnapedFaces"}, {"data", data}};
}

QJsonObject objectListingRequest(int startIndex, int count)
{
    const QJsonObject data{{"MsgId", kMsgObjectListing}, {"Engine", 0},      {"StartIndex", startIndex},
                           {"Count", count},             {"SimpleInfo", 1}, {"WithFaceImage", 1},
                           {"WithBackgroud", 1}};
    return {{"msgType", "AI_getSnapedObjects"}, {"data", data}};
}

QJsonObject monthSearchRequest(bool faces, const QDate &date)
{
    const QJsonObject data{{"channel", QJsonArray()},
                           {"search_type", faces ? "FD" : "PVD"},
                           {"start_date", KvDate::toString(date, QStringLiteral("MM/dd/yyyy"))},
                           {"stream_type", "Mainstream"}};
    return {{"version", "1.0"}, {"data", data}};
}

qint64 packMonthContext(const QDate &date, int kind)
{
    if (!date.isValid() || kind < 1 || kind > 3)
        return 0;
    return (date.toJulianDay() << 2) | kind;
}

MonthContext unpackMonthContext(qint64 value)
{
    MonthContext out;
    if (value <= 0)
        return out;
    out.kind = int(value & 3);
    out.date = QDate::fromJulianDay(value >> 2);
    return out;
}

QList<int> markedDays(const QJsonArray &isHasRec)
{
    QList<int> out;
    for (int i = 0; i < isHasRec.size(); ++i)
        if (isHasRec.at(i).toVariant().toInt() != 0)
            out.append(i + 1);
    return out;
}

namespace {

QJsonObject addedFacesByIdRequest(const QString &msgId, const QJsonArray &faceIds)
{
    const QJsonObject data{{"MsgId", msgId},   {"FacesId", faceIds}, {"SimpleInfo", 0},
                           {"WithImage", 1},   {"WithFeature", 0},   {"NeedMD5", 0}};
    return {{"msgType", "AI_getAddedFacesById"}, {"data", data}};
}

} // namespace

QJsonObject matchedFacesRequest(const QJsonArray &faceIds) { return addedFacesByIdRequest(kMsgMatchedFaces, faceIds); }

QJsonObject groupFacesByIdRequest(const QJsonArray &faceIds)
{
    return addedFacesByIdRequest(kMsgGroupFacesById, faceIds);
}

QJsonObject groupFaceIdsRequest(const QList<qint64> &groupIds)
{
    QJsonArray ids;
    for (qint64 id : groupIds)
        ids.append(id);
    return {{"msgType", "AI_getAddedFacesId"}, {"data", QJsonObject{{"MsgId", kMsgGroupFaceIds}, {"GrpId", ids}}}};
}

QJsonObject compareAddRequest(const QString &msgId, const QList<QJsonObject> &pictures)
{
    QJsonArray info;
    for (const QJsonObject &p : pictures)
        info.append(p);
    const QJsonObject data{{"MsgId", msgId}, {"Count", pictures.size()}, {"WithImage", 1}, {"WithFeature", 1},
                           {"FaceInfo", info}};
    return {{"msgType", "AI_addCompareFaces"}, {"data", data}};
}

QByteArray comparePictureBytes(const QString &path)
{
    constexpr int kBoxWidth = 150;
    constexpr int kBoxHeight = 200;
    constexpr int kJpegQuality = 50;
    const QImage image(path);
    if (!image.isNull() && (image.width() > kBoxWidth || image.height() > kBoxHeight)) {
        const double ratio = double(image.height()) / double(image.width());
        const QSize box = ratio > double(kBoxHeight) / double(kBoxWidth)
                              ? QSize(int(kBoxHeight / ratio), kBoxHeight)
                              : QSize(kBoxWidth, int(kBoxWidth * ratio));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(&buffer, "JPG", kJpegQuality);
        return bytes;
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject comparePictureFromFile(const QString &path, quint64 uiId)
{
    return {{"Id", -1},
            {"GrpId", 1},
            {"Image1", QString::fromLatin1(comparePictureBytes(path).toBase64())},
            {"UIid", double(uiId)}};
}

} // namespace kvfacesearch
