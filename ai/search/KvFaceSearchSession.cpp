#include "KvFaceSearchSession.h"

#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"

#include <QDebug>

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
    if (!send(dev, request, m_faces ? kPathFaceSearch : kPathObjectSearch, false))
        return false;
    m_searchInFlight.insert(dev);
    return true;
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
    QList<QVariant> uuids;
    for (const QJsonObject &o : snapList)
        uuids.append(o.value(kUuidKey).toVariant());
    if (m_faces) {
        FaceSearchResult result;
        result.uuidList = uuids;
        result.snapList = snapList;
        m_faceResultMap.insert(dev, result);
    } else {
        HVSearchResult result;
        result.uuidList = uuids;
        result.snapList = snapList;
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
    for (const QJsonObject &o : page) {
        if (!o.contains(pictureKey))
            ids.append(o.value(kUuidKey));
    }
    int &pending = m_faces ? m_faceByIdPending : m_hvByIdPending;
    const QString msgId = m_faces ? kMsgFacesById : kMsgObjectsById;
    const QString path = m_faces ? kPathFaceById : kPathObjectById;
    pending = 0;
    if (m_transport.dropQueued)
        m_transport.dropQueued(dev, msgId);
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
    auto it = m_uploads.find(dev);
    if (!dev || it == m_uploads.end() || it->isEmpty())
        return false;
    const Upload upload = it->takeFirst();
    if (it->isEmpty())
        m_uploads.erase(it);
    const QJsonArray info = data.value(QStringLiteral("FaceInfo")).toArray();
    for (int i = 0; i < info.size(); ++i) {
        if (i >= upload.keys.size()) {
            qDebug() << "compare answer holds more faces than were uploaded:" << info.at(i);
            continue;
        }
        const kvFaceIdString &key = upload.keys.at(i);
        // A picture deleted meanwhile stays deleted.
        auto entry = m_comparePicMap.find(key);
        if (entry == m_comparePicMap.end())
            continue;
        QJsonObject record = info.at(i).toObject();
        record.insert(QStringLiteral("bSelOnUi"), true);
        entry->insert(dev, record);
    }
    if (upload.serial != m_uploadSerial || !m_awaited.remove(dev))
        return false;
    return m_awaited.isEmpty();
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
    m_searchInFlight.remove(dev);
    m_searchWaiting.remove(dev);
    m_uploads.remove(dev);
    return m_awaited.remove(dev) && m_awaited.isEmpty();
}
