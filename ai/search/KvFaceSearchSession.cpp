#include "KvFaceSearchSession.h"

#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "httpObj.h"

#include <QDebug>
#include <QVector>

#include <algorithm>

using namespace kvfacesearch;

namespace {

constexpr int kMediaProtocol = 2;
const QString kUuidKey = QStringLiteral("UUId");

} // namespace

KvFaceSearchSession::Transport KvFaceSearchSession::defaultTransport()
{
    Transport t;
    t.send = [](DeviceIteminfo *dev, const QJsonObject &request, const QString &path, bool queued) {
        return FaceOperateObj::sendRequest(dev, request, path, kMsgType, kTimeoutSec, queued);
    };
    t.dropQueued = [](DeviceIteminfo *dev, const QString &msgId) {
        if (dev)
            dev->clearAPIReqs(kMsgType, msgId);
    };
    t.isMedia = [](DeviceIteminfo *dev) { return dev && dev->m_realProtocol == kMediaProtocol; };
    t.postWithParam = [](DeviceIteminfo *dev, const QString &path, const QJsonObject &body, int msgType,
                         qint64 param) {
        if (!dev || !dev->m_httpObj)
            return false;
        dev->m_httpObj->postAPIwithParam(path, body, msgType, param, kMonthTimeoutSec, -1);
        return true;
    };
    return t;
}

KvFaceSearchSession::KvFaceSearchSession(bool faces, Transport transport)
    : m_faces(faces), m_transport(std::move(transport))
{
}

bool KvFaceSearchSession::send(DeviceIteminfo *dev, const QJsonObject &request, const QString &path, bool queued)
{
    return dev && m_transport.send && m_transport.send(dev, request, path, queued);
}

bool KvFaceSearchSession::sendSearch(DeviceIteminfo *dev, const QJsonObject &request)
{
    if (!dev)
        return false;
    if (m_searchInFlight.contains(dev)) {
        m_searchWaiting.insert(dev, request);
        return true;
    }
    // In flight before the send: an answer given inside it must find the search.
    m_searchInFlight.insert(dev);
    if (send(dev, request, m_faces ? kPathFaceSearch : kPathObjectSearch, false))
        return true;
    m_searchInFlight.remove(dev);
    return false;
}

bool KvFaceSearchSession::searchAnswered(DeviceIteminfo *dev)
{
    const auto waiting = m_searchWaiting.find(dev);
    if (waiting == m_searchWaiting.end()) {
        m_searchInFlight.remove(dev);
        return true;
    }
    const QJsonObject next = waiting.value();
    m_searchWaiting.erase(waiting);
    if (!send(dev, next, m_faces ? kPathFaceSearch : kPathObjectSearch, false))
        m_searchInFlight.remove(dev);
    return false;
}

void KvFaceSearchSession::searchFailed(DeviceIteminfo *dev)
{
    if (m_searchInFlight.contains(dev))
        searchAnswered(dev);
}

void KvFaceSearchSession::setListing(DeviceIteminfo *dev, const QList<QJsonObject> &snapList)
{
    QVector<QString> uuids;
    uuids.reserve(snapList.size());
    const QLatin1String uuidKey("UUId");
    for (const QJsonObject &o : snapList)
        uuids.append(uuidText(o.value(uuidKey)));
    KvUuidIndex index(std::move(uuids));
    if (m_faces) {
        FaceSearchResult result;
        result.snapList = snapList;
        result.uuidIndex = std::move(index);
        m_faceResultMap.insert(dev, result);
    } else {
        HVSearchResult result;
        result.snapList = snapList;
        result.uuidIndex = std::move(index);
        m_hvResultMap.insert(dev, result);
    }
}

QList<QJsonObject> KvFaceSearchSession::pageEntries(DeviceIteminfo *dev, int start, int sortIndex) const
{
    const QList<QJsonObject> snaps =
        m_faces ? m_faceResultMap.value(dev).snapList : m_hvResultMap.value(dev).snapList;
    const PageSlice slice = pageSlice(snaps.size(), start, sortIndex);
    return snaps.mid(slice.first, slice.count);
}

bool KvFaceSearchSession::fetchPage(DeviceIteminfo *dev, int start, int sortIndex, int engineType)
{
    if (m_faces) {
        auto it = m_faceResultMap.find(dev);
        if (it != m_faceResultMap.end())
            it->pageList.clear();
    } else {
        auto it = m_hvResultMap.find(dev);
        if (it != m_hvResultMap.end())
            it->pageList.clear();
    }
    const QList<QJsonObject> page = pageEntries(dev, start, sortIndex);
    if (page.isEmpty())
        return false;
    const QString pictureKey = m_faces ? QStringLiteral("FaceImage") : QStringLiteral("ObjectImage");
    QJsonArray ids;
    QList<QJsonObject> pictured;
    for (const QJsonObject &o : page) {
        if (!o.contains(pictureKey))
            ids.append(o.value(kUuidKey));
        else
            pictured.append(o);
    }
    // Entries that already carry their picture go on the page as they are.
    if (m_faces)
        m_faceResultMap[dev].pageList = pictured;
    else
        m_hvResultMap[dev].pageList = pictured;
    int &pending = m_faces ? m_faceByIdPending : m_hvByIdPending;
    m_pageDev = dev;
    const QString msgId = m_faces ? kMsgFacesById : kMsgObjectsById;
    const QString path = m_faces ? kPathFaceById : kPathObjectById;
    pending = 0;
    if (m_transport.dropQueued)
        m_transport.dropQueued(dev, msgId);
    if (ids.isEmpty())
        return true; // complete at once
    auto request = [&](const QJsonArray &uuids) {
        return m_faces ? facesByIdRequest(uuids, engineType) : objectsByIdRequest(uuids);
    };
    if (m_transport.isMedia && m_transport.isMedia(dev)) {
        ++pending;
        return send(dev, request(ids), path, false);
    }
    for (const QJsonValue &id : ids) {
        ++pending;
        send(dev, request(QJsonArray{id.toVariant().toString()}), path, true);
    }
    return true;
}

kvFaceIdString KvFaceSearchSession::addLocalPicture()
{
    ++m_addSeq;
    const kvFaceIdString key(QLatin1Char('L'), m_addSeq);
    m_comparePicMap.insert(key, {});
    if (!m_comparePicIds.contains(key))
        m_comparePicIds.append(key);
    return key;
}

bool KvFaceSearchSession::uploadComparePictures(const QMap<kvFaceIdString, QJsonObject> &pictures,
                                                const QList<DeviceIteminfo *> &devices, const QString &msgId,
                                                DeviceIteminfo *currentDev)
{
    if (pictures.isEmpty())
        return false;
    const QJsonObject request = compareAddRequest(msgId, pictures.values());
    Upload upload;
    upload.serial = ++m_uploadSerial;
    upload.keys = pictures.keys();
    upload.msgId = msgId;
    m_awaited.clear();
    bool sent = false;
    for (DeviceIteminfo *dev : devices) {
        // Only a device that took the request will answer it.
        if (!send(dev, request, kPathCompareAdd, false))
            continue;
        sent = true;
        m_uploads[dev].append(upload);
        m_awaited.insert(dev);
    }
    m_pCompareDev = currentDev;
    return sent;
}

bool KvFaceSearchSession::takeCompareAnswer(DeviceIteminfo *dev, const QJsonObject &data)
{
    const QJsonArray info = data.value(QStringLiteral("FaceInfo")).toArray();
    QString msgId;
    return answerUpload(dev, &info, msgId);
}

bool KvFaceSearchSession::compareUploadFailed(DeviceIteminfo *dev, QString &msgId)
{
    return answerUpload(dev, nullptr, msgId);
}

bool KvFaceSearchSession::answerUpload(DeviceIteminfo *dev, const QJsonArray *info, QString &msgId)
{
    auto it = m_uploads.find(dev);
    if (!dev || it == m_uploads.end() || it->isEmpty())
        return false;
    const Upload upload = it->takeFirst();
    if (it->isEmpty())
        m_uploads.erase(it);
    msgId = upload.msgId;
    for (int i = 0; info && i < info->size(); ++i) {
        if (i >= upload.keys.size()) {
            qDebug() << "compare answer holds more faces than were uploaded:" << info->at(i);
            continue;
        }
        const kvFaceIdString &key = upload.keys.at(i);
        // A picture deleted meanwhile stays deleted.
        auto entry = m_comparePicMap.find(key);
        if (entry == m_comparePicMap.end())
            continue;
        QJsonObject record = info->at(i).toObject();
        record.insert(QStringLiteral("bSelOnUi"), true);
        entry->insert(dev, record);
    }
    if (upload.serial != m_uploadSerial || !m_awaited.remove(dev))
        return false;
    return m_awaited.isEmpty();
}

QJsonArray KvFaceSearchSession::registerGroupFaceIds(const QJsonObject &data)
{
    const QJsonArray ids = data.value(QStringLiteral("FaceIds")).toArray();
    QJsonArray first;
    for (int i = 0; i < ids.size(); ++i) {
        const kvFaceIdString key(QLatin1Char('G'), ids.at(i).toVariant().toLongLong());
        m_comparePicMap.insert(key, {});
        if (!m_comparePicIds.contains(key))
            m_comparePicIds.append(key);
        if (i < kComparePerPage)
            first.append(ids.at(i));
    }
    return first;
}

QMap<kvFaceIdString, QJsonObject> KvFaceSearchSession::takeGroupFaceRecords(DeviceIteminfo *dev,
                                                                           const QJsonObject &data)
{
    QMap<kvFaceIdString, QJsonObject> out;
    if (!dev)
        return out;
    for (const QJsonValue &v : data.value(QStringLiteral("FaceInfo")).toArray()) {
        QJsonObject record = v.toObject();
        record.insert(QStringLiteral("bSelOnUi"), true);
        const kvFaceIdString key(QLatin1Char('G'), record.value(QStringLiteral("Id")).toVariant().toLongLong());
        m_comparePicMap[key].insert(dev, record);
        if (!m_comparePicIds.contains(key))
            m_comparePicIds.append(key);
        out.insert(key, record);
    }
    return out;
}

void KvFaceSearchSession::deleteComparePictures(const QList<kvFaceIdString> &keys)
{
    for (const kvFaceIdString &key : keys) {
        m_comparePicMap.remove(key);
        m_comparePicIds.removeOne(key);
    }
}

void KvFaceSearchSession::clearComparePictures()
{
    m_pCompareDev = nullptr;
    m_addSeq = 0;
    m_comparePicMap.clear();
    m_comparePicIds.clear();
}

QJsonArray KvFaceSearchSession::missingCompareIds(const ComparePage &page) const
{
    QJsonArray out;
    for (int i = page.begin; i < page.end && i < m_comparePicIds.size(); ++i) {
        const kvFaceIdString &key = m_comparePicIds.at(i);
        if (m_comparePicMap.value(key).value(m_pCompareDev).isEmpty())
            out.append(double(key.number()));
    }
    return out;
}

bool KvFaceSearchSession::sendMonthSearch(DeviceIteminfo *dev, const QDate &date, int kind)
{
    if (!dev || !m_transport.postWithParam)
        return false;
    return m_transport.postWithParam(dev, kPathMonthSearch, monthSearchRequest(m_faces, date),
                                     m_faces ? kMsgTypeFaceMonth : kMsgTypeObjectMonth, packMonthContext(date, kind));
}

int KvFaceSearchSession::sendStopSearches(const QList<DeviceIteminfo *> &devices)
{
    const QJsonObject request = stopSearchRequest(m_faces);
    int sent = 0;
    for (DeviceIteminfo *dev : devices) {
        if (send(dev, request, m_faces ? kPathFaceStop : kPathObjectStop, false))
            ++sent;
    }
    return sent;
}

bool KvFaceSearchSession::forgetDevice(DeviceIteminfo *dev)
{
    m_faceResultMap.remove(dev);
    m_hvResultMap.remove(dev);
    m_listingFill.remove(dev);
    if (m_pageDev == dev)
        m_pageDev = nullptr;
    m_searchInFlight.remove(dev);
    m_searchWaiting.remove(dev);
    m_uploads.remove(dev);
    return m_awaited.remove(dev) && m_awaited.isEmpty();
}

bool KvFaceSearchSession::requestListingSlice(DeviceIteminfo *dev, const ListingFill &fill)
{
    const int start = fill.entries.size();
    const int count = std::min(kListingSlice, std::max(0, fill.total - start));
    const QJsonObject request =
        m_faces ? faceListingRequest(start, count, fill.engine) : objectListingRequest(start, count);
    return send(dev, request, m_faces ? kPathFaceListing : kPathObjectListing, false);
}

bool KvFaceSearchSession::requestListing(DeviceIteminfo *dev, int count, int engineType)
{
    if (!dev)
        return false;
    ListingFill fill;
    fill.total = std::max(0, count);
    fill.engine = engineType;
    fill.asked = std::min(kListingSlice, fill.total);
    m_listingFill.insert(dev, fill);
    return requestListingSlice(dev, fill);
}

KvFaceSearchSession::ListingStep KvFaceSearchSession::takeListing(DeviceIteminfo *dev, const QJsonObject &data)
{
    if (!dev)
        return ListingStep::Ignored;
    const QJsonArray info =
        data.value(m_faces ? QStringLiteral("SnapedFaceInfo") : QStringLiteral("SnapedObjInfo")).toArray();
    // A listing nobody counted (asked before a restart of the chain) is
    // taken as complete.
    ListingFill fill = m_listingFill.take(dev);
    for (const QJsonValue &v : info)
        fill.entries.append(v.toObject());
    // More slices while the device still delivers full ones.
    if (info.size() >= fill.asked && fill.asked > 0 && fill.entries.size() < fill.total) {
        fill.asked = std::min(kListingSlice, fill.total - int(fill.entries.size()));
        m_listingFill.insert(dev, fill);
        if (requestListingSlice(dev, fill))
            return ListingStep::NextSlice;
        m_listingFill.remove(dev);
    }
    if (fill.entries.isEmpty()) {
        if (m_faces)
            m_faceResultMap.insert(dev, FaceSearchResult());
        return ListingStep::Empty;
    }
    setListing(dev, fill.entries);
    return ListingStep::Stored;
}

KvFaceSearchSession::PageStep KvFaceSearchSession::takePageRecords(DeviceIteminfo *dev, const QJsonObject &data)
{
    int &pending = m_faces ? m_faceByIdPending : m_hvByIdPending;
    if (pending <= 0 || !dev)
        return PageStep::Ignored;
    --pending;
    const QJsonArray info =
        data.value(m_faces ? QStringLiteral("SnapedFaceInfo") : QStringLiteral("SnapedObjInfo")).toArray();
    const QString similarity = QStringLiteral("Similarity");
    const QString matchedId = QStringLiteral("MatchedId");
    const QList<QJsonObject> snaps = m_faces ? m_faceResultMap.value(dev).snapList : m_hvResultMap.value(dev).snapList;
    const KvUuidIndex index = m_faces ? m_faceResultMap.value(dev).uuidIndex : m_hvResultMap.value(dev).uuidIndex;
    QList<QJsonObject> page = m_faces ? m_faceResultMap.value(dev).pageList : m_hvResultMap.value(dev).pageList;
    // The ids of the page so far, looked up once each rather than at every
    // record of every reply.
    QVector<QJsonValue> pageIds;
    pageIds.reserve(page.size() + info.size());
    for (const QJsonObject &o : qAsConst(page))
        pageIds.append(o.value(kUuidKey));
    auto onPage = [&pageIds](const QJsonValue &uuid) {
        for (const QJsonValue &id : qAsConst(pageIds))
            if (!id.isNull() && id == uuid)
                return true;
        return false;
    };
    for (const QJsonValue &v : info) {
        QJsonObject record = v.toObject();
        const QJsonValue uuid = record.value(kUuidKey);
        for (int at : index.positions(uuidText(uuid))) {
            if (at >= snaps.size())
                break;
            const QJsonObject &snap = snaps.at(at);
            if (m_faces) {
                if (snap.contains(similarity))
                    record.insert(similarity, snap.value(similarity).toDouble());
                if (snap.contains(matchedId))
                    record.insert(matchedId, snap.value(matchedId).toDouble());
                // A face the device sent twice is shown once; the rest of the
                // reply still counts.
                if (onPage(uuid))
                    continue;
            }
            page.append(record);
            pageIds.append(uuid);
        }
    }
    if (m_faces) {
        FaceSearchResult result = m_faceResultMap.value(dev);
        result.pageList = page;
        m_faceResultMap.insert(dev, result);
    } else {
        HVSearchResult result = m_hvResultMap.value(dev);
        result.pageList = page;
        m_hvResultMap.insert(dev, result);
    }
    if (pending > 0)
        return PageStep::Waiting;
    if (m_transport.dropQueued)
        m_transport.dropQueued(dev, m_faces ? kMsgFacesById : kMsgObjectsById);
    return PageStep::Complete;
}

KvFaceSearchSession::PageStep KvFaceSearchSession::pageRequestFailed(DeviceIteminfo *&dev)
{
    int &pending = m_faces ? m_faceByIdPending : m_hvByIdPending;
    dev = nullptr;
    if (pending <= 0)
        return PageStep::Ignored;
    // Counted as answered, but a failure never completes the page: it shows
    // only when a later reply brings the count to zero.
    --pending;
    return PageStep::Waiting;
}

bool KvFaceSearchSession::requestMatchedFaces(DeviceIteminfo *dev, int start, int sortIndex)
{
    if (!dev)
        return false;
    FaceSearchResult result = m_faceResultMap.value(dev);
    const PageSlice slice = pageSlice(result.snapList.size(), start, sortIndex);
    QJsonArray faceIds;
    QList<QVariant> matched;
    const QString faceIdKey = QStringLiteral("MatchedFaceId");
    for (const QJsonObject &o : result.snapList.mid(slice.first, slice.count)) {
        if (!o.contains(faceIdKey) || !o.contains(QStringLiteral("MatchedMD5")) ||
            o.value(faceIdKey).toVariant().toLongLong() == 0)
            continue;
        faceIds.append(o.value(faceIdKey));
        matched.append(o.value(kUuidKey).toVariant());
    }
    result.matchedIds = matched;
    m_faceResultMap.insert(dev, result);
    return !matched.isEmpty() && send(dev, matchedFacesRequest(faceIds), kPathAddedFacesById, false);
}

void KvFaceSearchSession::takeMatchedFaces(DeviceIteminfo *dev, const QJsonObject &data)
{
    if (!dev)
        return;
    FaceSearchResult result = m_faceResultMap.value(dev);
    const QJsonArray info = data.value(QStringLiteral("FaceInfo")).toArray();
    for (int i = 0; i < result.matchedIds.size(); ++i)
        result.matchedFaceMap.insert(result.matchedIds.at(i).toString(), info.at(i).toObject());
    m_faceResultMap.insert(dev, result);
}
