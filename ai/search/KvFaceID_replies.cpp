// Replies of the search chain of the face search page: the count of a search,
// the listing of everything found, the records of one page and the stored
// faces the page's pictures matched.
#include "KvFaceID.h"

#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvFaceDevBtn.h"
#include "KvXPComboBox.h"

using namespace kvfacesearch;

namespace {

constexpr int kTextNothingFound = 1201;

} // namespace

bool KvFaceID::dispatchReply(const QString &msgId, DeviceIteminfo *dev, const QJsonObject &data)
{
    using Parser = void (KvFaceID::*)(const QJsonObject &, DeviceIteminfo *);
    static const QList<QPair<QString, Parser>> table = {
        {kMsgSearchFaces, &KvFaceID::parseFaceObj_SearchSnapedFaces},
        {kMsgFaceListing, &KvFaceID::parseFaceObj_GetSnapedFaces},
        {kMsgFacesById, &KvFaceID::parseFaceObj_GetSnapedFacesById},
        {kMsgCompareFaces, &KvFaceID::parseFaceObj_SearchSnapedFaces},
        {kMsgSearchObjects, &KvFaceID::parseHVObj_SearchSnapedObjects},
        {kMsgObjectListing, &KvFaceID::parseHVObj_GetSnapedObjects},
        {kMsgObjectsById, &KvFaceID::parseHVObj_GetSnapedObjectsById},
        {kMsgGroupFaceIds, &KvFaceID::parseFaceObj_GetAddedFacesId},
        {kMsgGroupFacesById, &KvFaceID::parseFaceObj_GetAddedFacesById},
        {kMsgMatchedFaces, &KvFaceID::parseFaceObj_GetGrpFaceInfosById},
    };
    for (const auto &row : table) {
        if (row.first == msgId) {
            (this->*row.second)(data, dev);
            return true;
        }
    }
    return false;
}

void KvFaceID::showCount(DeviceIteminfo *dev, int count)
{
    for (auto it = m_devBtnMap.begin(); it != m_devBtnMap.end(); ++it) {
        if (it.value()->device != dev)
            continue;
        if (it.key()->isSelectedEx())
            updatePageCountRsp(count);
        it.key()->updateBtnName(count);
    }
}

void KvFaceID::parseFaceObj_SearchSnapedFaces(const QJsonObject &data, DeviceIteminfo *dev) { countReply(data, dev); }

void KvFaceID::parseHVObj_SearchSnapedObjects(const QJsonObject &data, DeviceIteminfo *dev) { countReply(data, dev); }

void KvFaceID::countReply(const QJsonObject &data, DeviceIteminfo *dev)
{
    if (!dev)
        return;
    const int count = data.value(QStringLiteral("Count")).toInt();
    showCount(dev, count);
    // The wait serves the shown device's results: a listing of it that
    // cannot leave ends it.
    if (!m_session.requestListing(dev, count, m_bFaceSearch ? FaceOperateObj::s_EngineType : 0) && dev == m_pCurDev)
        stopWait();
}

void KvFaceID::parseFaceObj_GetSnapedFaces(const QJsonObject &data, DeviceIteminfo *dev) { listingReply(data, dev); }

void KvFaceID::parseHVObj_GetSnapedObjects(const QJsonObject &data, DeviceIteminfo *dev) { listingReply(data, dev); }

void KvFaceID::listingReply(const QJsonObject &data, DeviceIteminfo *dev)
{
    switch (m_session.takeListing(dev, data)) {
    case KvFaceSearchSession::ListingStep::Empty:
        // The face grid empties; object results stay on screen.
        if (m_bFaceSearch)
            updatePicForPageRsp(dev);
        notice(kTextNothingFound);
        stopWait();
        break;
    case KvFaceSearchSession::ListingStep::Stored:
        // Other devices' results wait until their tab is chosen.
        if (dev == m_pCurDev && !(m_bFaceSearch ? Get_PicInfo_By_Page(dev, 0) : Get_HVPicInfo_By_Page(dev, 0)))
            stopWait();
        break;
    default:
        break;
    }
}

void KvFaceID::parseFaceObj_GetSnapedFacesById(const QJsonObject &data, DeviceIteminfo *dev)
{
    if (m_session.takePageRecords(dev, data) == KvFaceSearchSession::PageStep::Complete)
        pageComplete(dev);
}

void KvFaceID::parseHVObj_GetSnapedObjectsById(const QJsonObject &data, DeviceIteminfo *dev)
{
    if (m_session.takePageRecords(dev, data) == KvFaceSearchSession::PageStep::Complete)
        pageComplete(dev);
}

void KvFaceID::pageComplete(DeviceIteminfo *dev)
{
    if (!m_bFaceSearch) {
        updateHVPicForPageRsp();
        stopWait();
        return;
    }
    // With matched pictures the page is shown by the stored faces' reply.
    if (m_session.requestMatchedFaces(dev, (m_faceCurPage - 1) * kResultsPerPage,
                                      ui->m_pSortComboBox->currentIndex()))
        return;
    updatePicForPageRsp(dev);
    stopWait();
}

void KvFaceID::parseFaceObj_GetGrpFaceInfosById(const QJsonObject &data, DeviceIteminfo *dev)
{
    if (!dev)
        return;
    m_session.takeMatchedFaces(dev, data);
    updatePicForPageRsp(dev);
    stopWait();
}
