// The search chain of the repeat visitors page: every request after the
// first is sent by the handler of the previous reply, until the first page
// of visitors is shown, a step finds nothing or a request fails.
#include "KvRepeatVisitors.h"

#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvAttributesWidget.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvRepeatVisitorsRules.h"
#include "KvSearchPicWidget.h"
#include "kvBaseLineEdit.h"

#include <QCheckBox>
#include <QDebug>
#include <QHash>
#include <algorithm>
#include <QJsonArray>
#include <QJsonObject>

namespace {

constexpr int kTextNothingFound = 1201;
constexpr int kTextMismatch = 1168;
constexpr char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
constexpr char kPathById[] = "/API/AI/SnapedFaces/GetById";

QJsonObject pictureless(QJsonObject data)
{
    data.insert("WithBodyImage", 0);
    data.insert("WithBackgroud", 0);
    data.insert("WithFeature", 0);
    return data;
}

} // namespace

bool KvRepeatVisitors::sendStep(const QString &msgId, const QString &msgType, const QString &path, QJsonObject data,
                                bool queued, QJsonObject envelope)
{
    if (!m_pSearchDev) {
        env().stopWait();
        return false;
    }
    data.insert("MsgId", kvvisitors::taggedMsgId(msgId, m_nSearch));
    envelope.insert("msgType", msgType);
    envelope.insert("data", data);
    if (env().send(m_pSearchDev, envelope, path, queued)) {
        ++m_nUnanswered;
        return true;
    }
    // Nothing left (a media device without its face session, an HTTP device
    // without its client): no reply will come, so the chain ends here.
    endChain(kTextNothingFound);
    m_bPicClickBusy = false;
    return false;
}

void KvRepeatVisitors::endChain(int textId)
{
    if (textId > 0)
        env().message(textId, false);
    SetPageBtn(true, true);
    updateFaceBtn();
    env().stopWait();
}

void KvRepeatVisitors::noteAnswered()
{
    m_nUnanswered = qMax(0, m_nUnanswered - 1);
    m_nEarlierUnanswered = qMin(m_nEarlierUnanswered, m_nUnanswered);
}

void KvRepeatVisitors::On_Req_Failed_Slot(int msgType)
{
    if (msgType == kMsgType && m_nPendingReplies > 0)
        --m_nPendingReplies;
    if (msgType == kMsgType) {
        // Requests are answered in the order they went: the oldest open one failed.
        if (m_nEarlierUnanswered > 0)
            --m_nEarlierUnanswered;
        noteAnswered();
    }
    // A later click must be served: the click that failed gets no reply.
    m_bPicClickBusy = false;
    SetPageBtn(true, true);
    updateFaceBtn();
    env().stopWait();
}

void KvRepeatVisitors::RepeatVisitor_rspSlot(QJsonObject reply)
{
    const QJsonObject data = reply.value("data").toObject();
    int search = -1;
    const QString id = kvvisitors::untaggedMsgId(data.value("MsgId").toString(), &search);
    using Parser = void (KvRepeatVisitors::*)(QJsonObject);
    static const QHash<QString, Parser> parsers{
        {"Repeat_getAddedFacesId_VMS", &KvRepeatVisitors::parseRepeatObj_GetAddedFacesId},
        {"Repeat_GetAddedFacesById_VMS", &KvRepeatVisitors::parseRepeatObj_GetAddedFacesById},
        {"Repeat_searchSnapedFacesGrp_VMS", &KvRepeatVisitors::parseRepeatObj_SearchSnapedFacesGrp},
        {"Repeat_GetSnapedFaces_VMS", &KvRepeatVisitors::parseRepeatObj_GetSnapedFaces},
        {"Repeat_GetGrpSnapedFacesById_VMS", &KvRepeatVisitors::parseRepeatObj_GetGrpSnapedFacesById},
        {"Repeat_GetSnapedFacesById_VMS", &KvRepeatVisitors::parseRepeatObj_GetSnapedFacesById},
        {"Repeat_GetSnapedFacesByIdWithImage_VMS", &KvRepeatVisitors::parseRepeatObj_GetSnapedFacesByIdWithImage},
        {"Repeat_GetSnapedFacesWithBackground_VMS", &KvRepeatVisitors::parseRepeatObj_GetSnapedFacesWithBackground},
        {"Repeat_searchSnapedFaces_VMS", &KvRepeatVisitors::parseRepeatObj_SearchSnapedFaces},
        {"Repeat_GetSnapedFeaturesId_VMS", &KvRepeatVisitors::parseRepeatObj_GetSnapedFeaturesId},
        {"Repeat_FilterSnapedFaces_VMS", &KvRepeatVisitors::parseRepeatObj_FilterSnapedFaces},
        {"Repeat_MatchAddedFaces_VMS", &KvRepeatVisitors::parseRepeatObj_MatchAddedFaces},
        {"Repeat_GetInfoByTableClick_VMS", &KvRepeatVisitors::parseRepeatObj_GetInfoByTableClick},
        {"Repeat_GetInfoByDouble_VMS", &KvRepeatVisitors::parseRepeatObj_GetInfoByDouble},
        {"Repeat_GetSnapedFacesForVisitor_VMS", &KvRepeatVisitors::parseRepeatObj_GetSnapedFacesForVisitor},
        {"Repeat_BackupGetSnapedFacesById_VMS", &KvRepeatVisitors::parseRepeatObj_BackupGetSnapedFacesById},
        {"Repeat_BackupVideoGetSnapedFacesById_VMS",
         &KvRepeatVisitors::parseRepeatObj_BackupVideoGetSnapedFacesById},
        {"Repeat_searchSnapedFacesIds_VMS", &KvRepeatVisitors::parseRepeatObj_GetFaceIds},
    };
    const auto parser = parsers.constFind(id);
    if (parser == parsers.cend())
        return; // another page's reply
    // Fault change: the MsgId carries the search's number, since a late
    // reply of an earlier search was applied to the newer one's state. A
    // device that does not echo the MsgId whole would then never finish a
    // search: a reply without the number is taken while the running search
    // alone has requests open; while an earlier search has some, it is taken
    // for that one's (requests are answered in the order they went) and
    // dropped, so that a late reply still never reaches a newer search.
    const bool open = m_nUnanswered > 0;
    const bool earlierOpen = m_nEarlierUnanswered > 0;
    if (search >= 0 || earlierOpen) {
        if (earlierOpen && search != m_nSearch)
            --m_nEarlierUnanswered;
        noteAnswered();
        if (search != m_nSearch)
            return; // one of an earlier search
    } else {
        noteAnswered();
        if (!open)
            return; // no request of the running search is waiting for it
    }
    (this->*parser.value())(data);
}

void KvRepeatVisitors::GetGroupFaceIDs()
{
    QJsonArray groups;
    for (qint64 id : m_listSelGrpIds)
        groups.append(id);
    sendStep("Repeat_getAddedFacesId_VMS", "AI_getAddedFacesId", "/API/AI/AddedFaces/GetId",
             QJsonObject{{"GrpId", groups}});
}

void KvRepeatVisitors::getFaceIds()
{
    QJsonArray groups;
    for (qint64 id : m_listSelGrpIds)
        groups.append(id);
    sendStep("Repeat_searchSnapedFacesIds_VMS", "AI_searchSnapedFaces", "/API/AI/AddedFaces/GetId",
             QJsonObject{{"GrpId", groups}});
}

void KvRepeatVisitors::parseRepeatObj_GetAddedFacesId(QJsonObject data)
{
    m_arrFaceIds = data.value("FaceIds").toArray();
    if (m_arrFaceIds.isEmpty()) {
        endChain(kTextNothingFound);
        return;
    }
    StartRepeatVisitorSearch();
}

void KvRepeatVisitors::parseRepeatObj_GetFaceIds(QJsonObject data)
{
    Q_UNUSED(data);
    StartRepeatVisitorSearch();
}

void KvRepeatVisitors::StartRepeatVisitorSearch()
{
    FaceOperateObj::s_EngineType = 0;
    const bool media = env().isMedia(m_pSearchDev);
    QJsonObject data;
    if (!(m_bGroupSearch && !media))
        data.insert("Similarity", m_pLineSimilarity->text().toInt());
    int count = 0;
    if (m_bGroupSearch && media) {
        QJsonArray faces;
        for (const QJsonValue &id : m_arrFaceIds)
            faces.append(QJsonObject{{"Id", id.toVariant().toLongLong()}});
        data.insert("FaceInfo", faces);
        count = faces.size();
    }
    if (m_bGroupSearch && !media) {
        QJsonArray groups;
        for (qint64 id : m_listSelGrpIds)
            groups.append(id);
        data.insert("AlarmGroup", groups);
    }
    data.insert("count", count);
    data.insert("StartTime", KvDateTime::toString(m_pDateStart->getDateTime(), kTimeFormat));
    data.insert("EndTime", KvDateTime::toString(m_pDateEnd->getDateTime(), kTimeFormat));
    data.insert("Chn", kvvisitors::channelsOf(env().checkedChannels(), m_pSearchDev));
    data.insert("WithRecord", 0);
    data.insert("Engine", 0);
    QJsonArray gender;
    QJsonArray age;
    QJsonArray mask;
    QJsonArray glasses;
    QJsonArray expression;
    m_pAttributesWidget->getKvAttributesValue(gender, age, mask, glasses, expression);
    data.insert("Gender", gender);
    data.insert("fAttrAge", age);
    data.insert("MouthMask", mask);
    data.insert("GlassesType", glasses);
    data.insert("Expression", expression);
    sendStep(m_bGroupSearch ? "Repeat_searchSnapedFacesGrp_VMS" : "Repeat_searchSnapedFaces_VMS",
             "AI_searchSnapedFaces", "/API/AI/SnapedFaces/Search", data);
}

// ---- group mode ----

void KvRepeatVisitors::parseRepeatObj_SearchSnapedFacesGrp(QJsonObject data)
{
    const int count = data.value("Count").toInt();
    if (count < 1) {
        endChain(kTextNothingFound);
        return;
    }
    m_nSnapFound = count;
    m_nSnapReceived = 0;
    m_mapMatchedUUIds.clear();
    GetSnapsUUIdByPage();
}

void KvRepeatVisitors::GetSnapsUUIdByPage()
{
    const int n = std::min(m_nSnapFound, kvvisitors::kGroupSlice);
    m_nSnapFound -= n;
    sendStep("Repeat_GetSnapedFaces_VMS", "AI_getSnapedFaces", "/API/AI/SnapedFaces/GetByIndex",
             pictureless(QJsonObject{{"Engine", 0},
                                     {"MatchedFaces", 1},
                                     {"StartIndex", m_nSnapReceived},
                                     {"Count", n},
                                     {"SimpleInfo", 1},
                                     {"WithFaceImage", 0}}));
}

void KvRepeatVisitors::parseRepeatObj_GetSnapedFaces(QJsonObject data)
{
    const QJsonArray records = data.value("SnapedFaceInfo").toArray();
    kvvisitors::collectMatched(records, m_mapMatchedUUIds);
    // A slice without its count moves on by the captures it brought: read as
    // 0, the next slice would ask them again and count them twice as visits.
    const int got = data.contains("Count") ? data.value("Count").toInt() : records.size();
    m_nSnapReceived += std::max(got, 0);
    if (m_nSnapFound > 0) {
        GetSnapsUUIdByPage();
        return;
    }
    kvvisitors::visitorsFromMatches(m_mapMatchedUUIds, m_mapVisitors);
    GetSnapedInfoByGrpMap();
}

void KvRepeatVisitors::GetSnapedInfoByGrpMap()
{
    QJsonArray keys;
    for (const QVariant &key : m_mapVisitors.keys())
        keys.append(QJsonValue::fromVariant(key));
    if (keys.isEmpty()) {
        endChain(kTextNothingFound);
        return;
    }
    const QJsonObject data = pictureless(QJsonObject{
        {"MsgId", "Repeat_GetGrpSnapedFacesById_VMS"}, {"Engine", FaceOperateObj::s_EngineType}, {"WithFaceImage", 0}});
    getPicByUUID(QJsonObject{{"msgType", "AI_getSnapedFacesById"}}, data, keys);
}

void KvRepeatVisitors::parseRepeatObj_GetGrpSnapedFacesById(QJsonObject data)
{
    if (m_nPendingReplies > 0)
        --m_nPendingReplies;
    for (const QJsonValue &v : data.value("SnapedFaceInfo").toArray()) {
        const QJsonObject record = v.toObject();
        kvvisitors::storeSnapTimes(m_mapVisitors[record.value("UUId").toVariant()], record);
    }
    if (m_nPendingReplies == 0 || env().isMedia(m_pSearchDev))
        showFirstPage();
}

// ---- free mode ----

void KvRepeatVisitors::parseRepeatObj_SearchSnapedFaces(QJsonObject data)
{
    const int count = data.value("Count").toInt();
    if (count < 1) {
        endChain(kTextNothingFound);
        return;
    }
    m_nSnapFound = count;
    m_nSnapReceived = 0;
    GetSnapedFeaturesId();
}

void KvRepeatVisitors::GetSnapedFeaturesId()
{
    const int n = std::min(m_nSnapFound, kvvisitors::kFeatureSlice);
    m_nSnapFound -= n;
    sendStep("Repeat_GetSnapedFeaturesId_VMS", "AI_getSnapedFeaturesId", "/API/AI/SnapedFeaturesId/Get",
             QJsonObject{{"Engine", 0}, {"StartIndex", m_nSnapReceived}, {"Count", n}});
}

void KvRepeatVisitors::parseRepeatObj_GetSnapedFeaturesId(QJsonObject data)
{
    qDebug() << "parseRepeatObj_GetSnapedFeaturesId" << __LINE__ << "###::" << "FeaturesIds: " << data;
    const QJsonArray ids = data.value("UUIds").toArray();
    const bool withFeatures = data.contains("FtIds");
    const QJsonArray fts = data.value("FtIds").toArray();
    if (withFeatures && fts.size() != ids.size()) {
        endChain(kTextMismatch);
        return;
    }
    m_nSnapReceived += ids.size();
    for (int i = 0; i < ids.size(); ++i) {
        const QVariant uuid = ids.at(i).toVariant();
        const uint ft = withFeatures ? uint(fts.at(i).toVariant().toLongLong()) : 0;
        m_listFilterUUIds << uuid;
        if (withFeatures)
            m_listFilterFtIds << ft;
        m_filterIndex.append(uuid, withFeatures, ft);
    }
    if (ids.isEmpty())
        m_nSnapFound = 0;
    if (m_nSnapFound > 0) {
        GetSnapedFeaturesId();
        return;
    }
    m_nSnapFound = 0;
    if (m_listFilterUUIds.isEmpty()) {
        endChain(kTextNothingFound);
        return;
    }
    SnapedFilter();
}

void KvRepeatVisitors::SnapedFilter()
{
    // The arrays kept beside the lists: the same entries, not rebuilt per step.
    const QJsonArray uuids = m_filterIndex.uuids();
    const QJsonArray fts = m_listFilterFtIds.isEmpty() ? QJsonArray() : m_filterIndex.features();
    m_filterReference = m_listFilterUUIds.value(0);
    QJsonObject filter{{"UUId", uuids.at(0)}};
    if (!m_listFilterFtIds.isEmpty())
        filter.insert("FtId", fts.at(0));
    sendStep("Repeat_FilterSnapedFaces_VMS", "AI_filterSnapedFaces", "/API/AI/FilterSnapedFaces/Get",
             QJsonObject{{"Engine", 0},
                         {"MinInterval", m_pLineInterval->text().toInt()},
                         {"Similarity", m_pLineSimilarity->text().toInt()},
                         {"FtIdSet", QJsonObject{{"UUIds", uuids}, {"FtIds", fts}}},
                         {"Filter", filter}},
             false, QJsonObject{{"version", 1.0}});
}

void KvRepeatVisitors::parseRepeatObj_FilterSnapedFaces(QJsonObject data)
{
    qDebug() << "parseRepeatObj_FilterSnapedFaces" << __LINE__ << "###::" << "FilterSnapedFaces:" << data;
    const kvvisitors::FilterOutcome step =
        kvvisitors::applyFilterReply(data, m_filterReference, m_listFilterUUIds, m_listFilterFtIds,
                                     &m_filterIndex);
    m_filterReference = QVariant();
    for (const QJsonArray &uuids : step.visitors) {
        KvRepeatVisitorsObj visitor;
        visitor.uuids = uuids;
        visitor.uuid = uuids.first().toVariant();
        m_mapVisitors.insert(visitor.uuid, visitor);
    }
    for (const QJsonArray &uuids : step.visitors)
        GetSnapedInfoByNoGrpMap(uuids.first().toVariant());
    if (!m_listFilterUUIds.isEmpty())
        SnapedFilter();
    else if (step.visitors.isEmpty())
        matchVisitorsWhenAnswered(); // no record request of this step will come back to do it
}

void KvRepeatVisitors::GetSnapedInfoByNoGrpMap(const QVariant &key)
{
    sendStep("Repeat_GetSnapedFacesById_VMS", "AI_getSnapedFacesById", kPathById,
             pictureless(QJsonObject{{"Engine", FaceOperateObj::s_EngineType},
                                     {"UUIds", QJsonArray{QJsonValue::fromVariant(key)}},
                                     {"WithFaceImage", 0}}));
}

void KvRepeatVisitors::parseRepeatObj_GetSnapedFacesById(QJsonObject data)
{
    ++m_nSnapFound;
    for (const QJsonValue &v : data.value("SnapedFaceInfo").toArray()) {
        const QJsonObject record = v.toObject();
        kvvisitors::storeSnapTimes(m_mapVisitors[record.value("UUId").toVariant()], record);
    }
    matchVisitorsWhenAnswered();
}

void KvRepeatVisitors::matchVisitorsWhenAnswered()
{
    // Only once every visitor has its record and nothing waits to be grouped.
    if (m_nSnapFound != m_mapVisitors.size() || !m_listFilterUUIds.isEmpty())
        return;
    if (m_mapVisitors.isEmpty()) {
        endChain(kTextNothingFound);
        return;
    }
    QJsonArray keys;
    for (const QVariant &key : m_mapVisitors.keys())
        keys.append(QJsonValue::fromVariant(key));
    sendStep("Repeat_MatchAddedFaces_VMS", "AI_matchAddedFaces", "/API/AI/MatchAddedFaces/Get",
             QJsonObject{{"Engine", 0}, {"Similarity", m_pLineSimilarity->text().toInt()}, {"UUIds", keys}});
}

void KvRepeatVisitors::parseRepeatObj_MatchAddedFaces(QJsonObject data)
{
    const QJsonArray faceIds = data.value("FaceIds").toArray();
    qDebug() << "parseRepeatObj_MatchAddedFaces" << __LINE__ << "###::" << "MatchAddedFaces:" << faceIds << "count:"
             << faceIds.size();
    if (!kvvisitors::applyMatchedFaces(data.value("FaceIds").toArray(), m_mapVisitors)) {
        endChain(kTextMismatch);
        return;
    }
    showFirstPage();
}

// ---- the first page and its pictures (both modes) ----

void KvRepeatVisitors::showFirstPage()
{
    updatePagePicNum();
    updatePageCountRsp(1);
    m_pLinePage->setText("1");
    const QList<KvRepeatVisitorsObj> page = GetCurPageInfoLs();
    queuePage(page);
    if (m_listPendingUUIds.isEmpty()) {
        endChain(kTextNothingFound);
        return;
    }
    GetSnapedInfoByNoGrpMapWidthImage();
}

void KvRepeatVisitors::queuePage(const QList<KvRepeatVisitorsObj> &page)
{
    m_listPendingUUIds.clear();
    m_arrFaceIds = QJsonArray();
    for (const KvRepeatVisitorsObj &v : page) {
        m_listPendingUUIds << v.uuid;
        if (v.matchedFaceId != -1)
            m_arrFaceIds.append(v.matchedFaceId);
    }
}

void KvRepeatVisitors::GetSnapedInfoByNoGrpMapWidthImage()
{
    if (m_listPendingUUIds.isEmpty())
        return;
    const QVariant key = m_listPendingUUIds.takeFirst();
    sendStep("Repeat_GetSnapedFacesByIdWithImage_VMS", "AI_getSnapedFacesById", kPathById,
             pictureless(QJsonObject{{"Engine", FaceOperateObj::s_EngineType},
                                     {"UUIds", QJsonArray{QJsonValue::fromVariant(key)}},
                                     {"WithFaceImage", 1}}));
}

void KvRepeatVisitors::parseRepeatObj_GetSnapedFacesByIdWithImage(QJsonObject data)
{
    for (const QJsonValue &v : data.value("SnapedFaceInfo").toArray()) {
        const QJsonObject record = v.toObject();
        const QVariant key = record.value("UUId").toVariant();
        if (m_mapVisitors.contains(key))
            m_mapVisitors[key].snapInfo = record;
    }
    if (!m_listPendingUUIds.isEmpty())
        GetSnapedInfoByNoGrpMapWidthImage();
    else
        GetFaceInfoByGrpId();
}

void KvRepeatVisitors::GetFaceInfoByGrpId()
{
    FaceOperateObj::s_EngineType = 0;
    sendStep("Repeat_GetAddedFacesById_VMS", "AI_getAddedFacesById", "/API/AI/AddedFaces/GetById",
             QJsonObject{{"FacesId", m_arrFaceIds}, {"SimpleInfo", 1}, {"WithImage", 0}, {"WithFeature", 0},
                         {"NeedMD5", 0}});
}

void KvRepeatVisitors::parseRepeatObj_GetAddedFacesById(QJsonObject data)
{
    QMap<qint64, QJsonObject> faces;
    for (const QJsonValue &v : data.value("FaceInfo").toArray()) {
        const QJsonObject face = v.toObject();
        faces.insert(face.value("Id").toVariant().toLongLong(), face);
    }
    for (KvRepeatVisitorsObj &v : m_mapVisitors)
        if (v.matchedFaceId != -1 && faces.contains(v.matchedFaceId))
            v.matchedFaceInfo = faces.value(v.matchedFaceId);
    SetPageBtn(true, true);
    updateFaceBtn();
    m_pCheckAll->setEnabled(true);
    m_pWidPic->AddSearchPic(GetCurPageInfoLs(), true, false);
}
