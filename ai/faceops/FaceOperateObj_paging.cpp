// Ready-made paging requests to the current device (session road only), the
// compare picture list and the record lookups.
#include "FaceOperateObj.h"

#include "DeviceIteminfo.h"

namespace {

QJsonValue flag(bool on) { return on ? 1 : 0; }

} // namespace

void FaceOperateObj::sendToCurrent(const QString &msgType, const QJsonObject &data)
{
    OnOperateRsp(QJsonObject{{QStringLiteral("msgType"), msgType}, {QStringLiteral("data"), data}},
                 m_pCurDevice.data());
}

void FaceOperateObj::getAllAttendancePicBySnaped(int count)
{
    if (count < 1)
        return;
    sendToCurrent(QStringLiteral("AI_getSnapedFaces"),
                  {{QStringLiteral("MsgId"), QStringLiteral("On_Attendanceget_VMS")},
                   {QStringLiteral("Engine"), s_EngineType},
                   {QStringLiteral("MatchedFaces"), s_SearchType},
                   {QStringLiteral("StartIndex"), m_nAttendStart},
                   {QStringLiteral("Count"), count},
                   {QStringLiteral("SimpleInfo"), 0},
                   {QStringLiteral("WithFaceImage"), 0},
                   {QStringLiteral("WithBodyImage"), 0},
                   {QStringLiteral("WithBackgroud"), flag(s_EngineType == 0)}});
}

void FaceOperateObj::getSnapFaceInfoByGro(int count)
{
    sendToCurrent(QStringLiteral("AI_getSnapedFaces"),
                  {{QStringLiteral("MsgId"), QStringLiteral("On_RepeatVisitorsGro_VMS")},
                   {QStringLiteral("Engine"), 0},
                   {QStringLiteral("MatchedFaces"), 1},
                   {QStringLiteral("StartIndex"), 0},
                   {QStringLiteral("Count"), count},
                   {QStringLiteral("SimpleInfo"), 0},
                   {QStringLiteral("WithFaceImage"), 0},
                   {QStringLiteral("WithBodyImage"), 0},
                   {QStringLiteral("WithBackgroud"), 0},
                   {QStringLiteral("WithFeature"), 0}});
}

void FaceOperateObj::getAllFeatureIdBySnap(int count)
{
    if (count < 1)
        return;
    sendToCurrent(QStringLiteral("AI_getSnapedFeaturesId"),
                  {{QStringLiteral("MsgId"), QStringLiteral("On_RepeatVisitorsSearch_VMS")},
                   {QStringLiteral("Engine"), 0},
                   {QStringLiteral("StartIndex"), m_nFeatureStart},
                   {QStringLiteral("Count"), count}});
}

void FaceOperateObj::getFacePicByPage(int count)
{
    if (count < 1)
        return;
    sendToCurrent(QStringLiteral("AI_getSnapedFaces"),
                  {{QStringLiteral("MsgId"), QStringLiteral("On_RepeatVisitors_VMS")},
                   {QStringLiteral("Engine"), 0},
                   {QStringLiteral("StartIndex"), m_nRepeatStart},
                   {QStringLiteral("Count"), count},
                   {QStringLiteral("SimpleInfo"), 0},
                   {QStringLiteral("WithFaceImage"), 1},
                   {QStringLiteral("WithBodyImage"), 0},
                   {QStringLiteral("WithBackgroud"), 0},
                   {QStringLiteral("WithFeature"), 0}});
}

void FaceOperateObj::getAllReatFaceGroBySnap(int count)
{
    if (count < 1)
        return;
    sendToCurrent(QStringLiteral("AI_getSnapedFaces"),
                  {{QStringLiteral("MsgId"), QStringLiteral("On_RepeatVisitorsGro_VMS")},
                   {QStringLiteral("Engine"), 0},
                   {QStringLiteral("StartIndex"), m_nRepeatGrpStart},
                   {QStringLiteral("Count"), count}});
}

void FaceOperateObj::getAttendFace(int count)
{
    sendToCurrent(QStringLiteral("AI_getAddedFaces"),
                  {{QStringLiteral("MsgId"), QStringLiteral("On_Attendance_VMS")},
                   {QStringLiteral("StartIndex"), 0},
                   {QStringLiteral("Count"), count},
                   {QStringLiteral("SimpleInfo"), 0}});
}

void FaceOperateObj::getAllAddedFace(int count)
{
    sendToCurrent(QStringLiteral("AI_getAddedFaces"),
                  {{QStringLiteral("MsgId"), QStringLiteral("VMS")},
                   {QStringLiteral("StartIndex"), 0},
                   {QStringLiteral("Count"), count},
                   {QStringLiteral("SimpleInfo"), 1}});
}

void FaceOperateObj::getAttendanceGrpFace(const QJsonArray &facesId, const QString &msgId)
{
    sendToCurrent(QStringLiteral("AI_getAddedFacesById"),
                  {{QStringLiteral("MsgId"), msgId},
                   {QStringLiteral("FacesId"), facesId},
                   {QStringLiteral("SimpleInfo"), 0},
                   {QStringLiteral("WithImage"), 1},
                   {QStringLiteral("WithFeature"), 0},
                   {QStringLiteral("NeedMD5"), 0}});
}

void FaceOperateObj::getAllPicUUID(int count)
{
    if (count < 1) {
        if (s_EngineType != 0) {
            m_lstFacePageEx.clear();
            emit updatePicForPageReqEx();
        } else {
            m_lstFacePage.clear();
            emit updatePicForPageReq();
        }
        return;
    }
    sendToCurrent(QStringLiteral("AI_getSnapedFaces"),
                  {{QStringLiteral("MsgId"), QStringLiteral("VMS")},
                   {QStringLiteral("Engine"), s_EngineType},
                   {QStringLiteral("MatchedFaces"), s_SearchType},
                   {QStringLiteral("StartIndex"), 0},
                   {QStringLiteral("Count"), count},
                   {QStringLiteral("SimpleInfo"), 1},
                   {QStringLiteral("WithFaceImage"), 0},
                   {QStringLiteral("WithBodyImage"), 0},
                   {QStringLiteral("WithBackgroud"), flag(s_EngineType == 0)},
                   {QStringLiteral("WithFeature"), 0}});
}

void FaceOperateObj::getAllHVPicUUID(int count)
{
    if (count < 1) {
        m_lstHVPage.clear();
        emit updateHVPicForPageReq();
        return;
    }
    sendToCurrent(QStringLiteral("AI_getSnapedObjects"),
                  {{QStringLiteral("MsgId"), QStringLiteral("VMS")},
                   {QStringLiteral("Engine"), 0},
                   {QStringLiteral("StartIndex"), 0},
                   {QStringLiteral("Count"), count},
                   {QStringLiteral("SimpleInfo"), 1},
                   {QStringLiteral("WithFaceImage"), 1},
                   {QStringLiteral("WithBackgroud"), 1}});
}

namespace {

// Takes the next step of a remaining count: at most limit, never below 0.
int step(int &remain, int limit)
{
    const int n = qMin(remain, limit);
    remain -= n;
    return n;
}

} // namespace

void FaceOperateObj::getSnapFacePics() { getAllAttendancePicBySnaped(step(m_nAttendRemain, 200)); }

void FaceOperateObj::getSnapedFeaturesId() { getAllFeatureIdBySnap(step(m_nFeatureRemain, 50)); }

void FaceOperateObj::getSnapedFaceByPage() { getFacePicByPage(step(m_nRepeatRemain, 200)); }

bool FaceOperateObj::completePage(QList<QJsonObject> &page, const QList<QJsonObject> &all, int sortIndex, int start,
                                  const QString &pictureKey, QList<QVariant> &missing) const
{
    const int size = all.size();
    int origin = start;
    if (sortIndex == 1)
        origin = size - start > kPageSize - 1 ? size - start - kPageSize : 0;
    origin = qMax(0, origin);
    int taken = 0;
    for (int i = origin; i < size && taken < kPageSize; ++i, ++taken) {
        const QJsonObject &record = all.at(i);
        if (record.contains(pictureKey))
            page.append(record);
        else
            missing.append(record.value(QStringLiteral("UUId")).toVariant());
    }
    return page.size() == taken;
}

QJsonObject FaceOperateObj::snapedByIdRequest(const QList<QVariant> &ids) const
{
    return {{QStringLiteral("MsgId"), QStringLiteral("VMS")},
            {QStringLiteral("Engine"), s_EngineType},
            {QStringLiteral("UUIds"), QJsonArray::fromVariantList(ids)},
            {QStringLiteral("WithFaceImage"), 1},
            {QStringLiteral("WithBodyImage"), 0},
            {QStringLiteral("WithBackgroud"), flag(s_EngineType == 0)},
            {QStringLiteral("WithFeature"), 1}};
}

bool FaceOperateObj::getPicForPage(int start)
{
    if (s_EngineType != 0) {
        m_lstFacePageEx.clear();
        if (m_lstSnapedIds.isEmpty()) {
            emit updatePicForPageReqEx();
            return false;
        }
        sendToCurrent(QStringLiteral("AI_getSnapedFacesById"),
                      snapedByIdRequest(m_lstSnapedIds.mid(qMax(0, start), kPageSize)));
        return true;
    }
    m_lstFacePage.clear();
    if (m_lstSnapedFaces.isEmpty()) {
        emit updatePicForPageReq();
        return false;
    }
    QList<QVariant> missing;
    if (completePage(m_lstFacePage, m_lstSnapedFaces, m_nFaceSortIndex, start, QStringLiteral("FaceImage"), missing)) {
        emit updatePicForPageReq();
        return false;
    }
    sendToCurrent(QStringLiteral("AI_getSnapedFacesById"), snapedByIdRequest(missing));
    return true;
}

bool FaceOperateObj::getHVPicForPage(int start)
{
    m_lstHVPage.clear();
    if (m_lstHVObjects.isEmpty()) {
        emit updateHVPicForPageReq();
        return false;
    }
    QList<QVariant> missing;
    if (completePage(m_lstHVPage, m_lstHVObjects, m_nHVSortIndex, start, QStringLiteral("ObjectImage"), missing)) {
        emit updateHVPicForPageReq();
        return false;
    }
    sendToCurrent(QStringLiteral("AI_getSnapedObjectsById"),
                  {{QStringLiteral("MsgId"), QStringLiteral("VMS")},
                   {QStringLiteral("UUIds"), QJsonArray::fromVariantList(missing)},
                   {QStringLiteral("Engine"), 0},
                   {QStringLiteral("WithObjectImage"), 1},
                   {QStringLiteral("WithBackgroud"), 1}});
    return true;
}

void FaceOperateObj::getGrpFacePicForPage(int start)
{
    m_lstGrpFacePage.clear();
    QJsonArray ids;
    for (qint64 id : m_lstGrpFaceIds.mid(qMax(0, start), kPageSize))
        ids.append(id);
    sendToCurrent(QStringLiteral("AI_getAddedFacesById"),
                  {{QStringLiteral("MsgId"), QStringLiteral("selDev_VMS")},
                   {QStringLiteral("FacesId"), ids},
                   {QStringLiteral("SimpleInfo"), 0},
                   {QStringLiteral("WithImage"), 1},
                   {QStringLiteral("WithFeature"), 1}});
}

// ---- compare list and lookups ----

namespace {

int uiId(const QJsonObject &record) { return record.value(QStringLiteral("UIid")).toVariant().toInt(); }

bool hasUiId(const QList<QJsonObject> &list, int id)
{
    for (const QJsonObject &record : list) {
        if (uiId(record) == id)
            return true;
    }
    return false;
}

void removeUiIds(QList<QJsonObject> &list, const QList<QJsonObject> &pics)
{
    for (int i = list.size() - 1; i >= 0; --i) {
        if (hasUiId(pics, uiId(list.at(i))))
            list.removeAt(i);
    }
}

} // namespace

void FaceOperateObj::AddComparePicInfo(const QList<QJsonObject> &pics)
{
    for (const QJsonObject &pic : pics) {
        if (!m_lstComparePic.contains(pic))
            m_lstComparePic.append(pic);
    }
    emit addComparePicFinish(0);
}

QJsonObject FaceOperateObj::getSelComparePic(const QJsonObject &pic)
{
    const int id = uiId(pic);
    for (QJsonObject &entry : m_lstComparePic) {
        if (uiId(entry) == id) {
            entry.insert(QStringLiteral("bSelOnUi"), true);
            return entry;
        }
    }
    return QJsonObject();
}

void FaceOperateObj::switchComparePicSel(const QList<QJsonObject> &selected)
{
    for (QJsonObject &entry : m_lstComparePic)
        entry.insert(QStringLiteral("bSelOnUi"), hasUiId(selected, uiId(entry)));
}

void FaceOperateObj::checkPiclsExist(const QList<QJsonObject> &pics, QList<QJsonObject> &out) const
{
    for (const QJsonObject &pic : pics) {
        if (!hasUiId(m_lstComparePic, uiId(pic)))
            out.append(pic);
    }
}

void FaceOperateObj::delSelComparePic(const QList<QJsonObject> &pics)
{
    removeUiIds(m_lstComparePic.isEmpty() ? m_lstComparePicEx : m_lstComparePic, pics);
}

QJsonArray FaceOperateObj::CleanArray(QJsonArray) { return QJsonArray(); }

namespace {

QJsonObject findUuid(const QList<QJsonObject> &list, const QVariant &id)
{
    for (const QJsonObject &record : list) {
        if (record.value(QStringLiteral("UUId")).toVariant() == id)
            return record;
    }
    return QJsonObject();
}

} // namespace

QJsonObject FaceOperateObj::getJsonObjForID(const QVariant &id, int list) const
{
    switch (list) {
    case 0: return findUuid(m_lstSnapedFaces, id);
    case 1: return findUuid(m_lstSingleSnaped, id);
    case 2: return findUuid(m_lstLookup, id);
    default: return QJsonObject();
    }
}

QJsonObject FaceOperateObj::getHVJsonObjForID(const QVariant &id) const { return findUuid(m_lstHVPage, id); }

kvChannelData *FaceOperateObj::getChByPicID(const QVariant &id, int kind, int list) const
{
    DeviceIteminfo *dev = m_pCurDevice.data();
    if (!dev)
        return nullptr;
    const QJsonObject record = kind == 1 ? getHVJsonObjForID(id) : kind == 0 ? getJsonObjForID(id, list) : QJsonObject();
    return env().lookupChannel(dev->deviceId(), record.value(QStringLiteral("Chn")).toInt(), 2);
}
