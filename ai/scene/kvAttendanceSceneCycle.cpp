#include "kvAttendanceSceneCycle.h"

#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvAttendanceObj.h"
#include "KvAttendanceTableModel.h"
#include "KvDate.h"
#include "Model_ServiceLocator.h"
#include "kvAISceneEnv.h"
#include "kvChannelData.h"

#include <QDebug>
#include <QHash>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {
const char kIdsMsg[] = "Attendance_GetAddedFacesId_VMS";
const char kSearchMsg[] = "Attendance_SearchSnapedFaces_VMS";
const char kSnapsMsg[] = "Attendance_GetSnapedFaces_VMS";
const char kInfoMsg[] = "Attendance_GetAddedFacesById_VMS";
const char kLiveMsg[] = "Attendance_NewGetAddedFacesById_VMS";
constexpr int kCycleMediaProtocol = 2;
constexpr qint64 kCycleHiddenGroup = 4;
const char kCycleStranger[] = "Stranger";

// A face or group id as the device writes it: a JSON number (whole, up to
// 64 bits) or its decimal text.
qint64 idOf(const QJsonValue &v)
{
    if (v.isDouble())
        return qint64(v.toDouble());
    if (v.isString())
        return v.toString().toLongLong();
    return 0;
}

// Ids go out whole: the device's face ids are 64-bit, and one cut to 32
// bits would ask the device for another face.
QJsonArray idArray(const QList<qint64> &ids)
{
    QJsonArray out;
    for (qint64 id : ids)
        out << QJsonValue(id);
    return out;
}

QDateTime utcOf(const QJsonValue &seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(quint32(seconds.toVariant().toULongLong())), Qt::UTC);
}
} // namespace

kvAttendanceSceneCycle::kvAttendanceSceneCycle(QObject *parent) : QObject(parent)
{
    m_pFaceInfoTimer = new QTimer(this);
    m_pFaceInfoTimer->setInterval(kLiveLookupMs);
    connect(m_pFaceInfoTimer, &QTimer::timeout, this, &kvAttendanceSceneCycle::onFaceInfoTimeout);
}

kvAttendanceSceneCycle::~kvAttendanceSceneCycle()
{
    clearCards();
    deleteAttendanceObjs();
    deleteGroupCards();
}

void kvAttendanceSceneCycle::setDevice(DeviceIteminfo *device) { m_pCurDevice = device; }

bool kvAttendanceSceneCycle::send(const QJsonObject &data, const QString &msgType, const QString &path)
{
    if (!m_pCurDevice)
        return false;
    const QJsonObject request{{QStringLiteral("msgType"), msgType}, {QStringLiteral("data"), data}};
    return FaceOperateObj::sendRequest(m_pCurDevice, request, path, kMessageType);
}

void kvAttendanceSceneCycle::clearFaceIds()
{
    m_faceIds = QJsonArray();
    m_faceIdSet.clear();
}

void kvAttendanceSceneCycle::addFaceId(const QJsonValue &id)
{
    const int before = m_faceIdSet.size();
    m_faceIdSet.insert(idOf(id));
    if (m_faceIdSet.size() != before)
        m_faceIds << id;
}

void kvAttendanceSceneCycle::startCycle()
{
    m_curGroupId = 0;
    clearFaceIds();
    m_awaited.clear();
    OnAttendanceGroupPicAdd();
}

void kvAttendanceSceneCycle::OnAttendanceGroupPicAdd()
{
    m_pFaceInfoTimer->stop();
    if (!m_pCurDevice) {
        emit noDevice();
        return;
    }
    if (m_groupIds.isEmpty())
        return;
    QJsonArray groups;
    const int at = m_curGroupId == 0 ? -1 : m_groupIds.indexOf(int(m_curGroupId));
    const bool known = m_curGroupId == 0 || at >= 0;
    if (known && at + 1 < m_groupIds.size()) {
        m_curGroupId = m_groupIds.at(at + 1);
        groups << QJsonValue(m_curGroupId);
    }
    m_awaited = QLatin1String(kIdsMsg);
    send({{QStringLiteral("MsgId"), QLatin1String(kIdsMsg)}, {QStringLiteral("GrpId"), groups}},
         QStringLiteral("AI_getAddedFacesId"), QStringLiteral("/API/AI/AddedFaces/GetId"));
}

void kvAttendanceSceneCycle::setcurGroupdata()
{
    deleteGroupCards();
    if (!m_pCurDevice)
        return;
    const QMap<qint64, QJsonObject> &groups = m_pCurDevice->m_faceGroups;
    if (m_groupIds.isEmpty()) {
        for (auto it = groups.begin(); it != groups.end(); ++it) {
            const QString name = it.value().value(QStringLiteral("Name")).toString();
            if (name == QLatin1String(kCycleStranger) || it.key() == kCycleHiddenGroup)
                continue;
            auto *card = new AttendanceStruct;
            card->name = name;
            card->colourIndex = m_groupStructs.size();
            m_groupStructs.insert(it.key(), card);
            m_groupIds << int(it.key());
        }
    } else {
        for (int i = 0; i < m_groupIds.size(); ++i) {
            if (m_groupStructs.contains(m_groupIds.at(i)))
                continue;
            auto *card = new AttendanceStruct;
            card->name = groups.value(m_groupIds.at(i)).value(QStringLiteral("Name")).toString();
            card->colourIndex = i;
            m_groupStructs.insert(m_groupIds.at(i), card);
        }
    }
    m_groupList = m_groupStructs.values();
    emit groupsChanged();
}

void kvAttendanceSceneCycle::Attendance_rspSlot(QJsonObject reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString msgId = data.value(QStringLiteral("MsgId")).toString();
    if (msgId == QLatin1String(kLiveMsg)) {
        parseNewAddedFacesById(data);
        return;
    }
    // A cycle's step takes only the reply it waits for: a late reply of
    // another step (an earlier cycle's search or page) would run a second
    // chain beside this one on the same counters and garble the counts.
    if (msgId.isEmpty() || msgId != m_awaited)
        return;
    if (msgId == QLatin1String(kIdsMsg))
        parseAddedFacesId(data);
    else if (msgId == QLatin1String(kSearchMsg))
        parseSearchSnapedFaces(data);
    else if (msgId == QLatin1String(kSnapsMsg))
        parseGetSnapedFaces(data);
    else if (msgId == QLatin1String(kInfoMsg))
        parseAddedFacesById(data);
}

void kvAttendanceSceneCycle::parseAddedFacesId(const QJsonObject &data)
{
    const QJsonArray ids = data.value(QStringLiteral("FaceIds")).toArray();
    m_faceIdSet.reserve(m_faceIdSet.size() + ids.size());
    if (m_faceIds.isEmpty()) {
        // The first group: its ids are taken whole when none repeats.
        for (const QJsonValue &id : ids)
            m_faceIdSet.insert(idOf(id));
        if (m_faceIdSet.size() == ids.size()) {
            m_faceIds = ids;
        } else {
            m_faceIdSet.clear();
            for (const QJsonValue &id : ids)
                addFaceId(id);
        }
    } else {
        for (const QJsonValue &id : ids)
            addFaceId(id);
    }
    m_groupFaceIds.insert(m_curGroupId, ids);
    if (!m_groupIds.isEmpty() && m_curGroupId != m_groupIds.last()) {
        OnAttendanceGroupPicAdd();
        return;
    }
    m_awaited.clear();
    if (m_faceIds.isEmpty())
        return;
    for (auto it = m_groupStructs.begin(); it != m_groupStructs.end(); ++it) {
        const int n = m_groupFaceIds.value(it.key()).size();
        it.value()->total = it.value()->absent = n;
        it.value()->present = 0;
    }
    m_groupList = m_groupStructs.values();
    emit groupsChanged();
    const int n = m_faceIds.size();
    emit summaryChanged(n, 0, n);
    m_faceInfos.clear();
    OnAttendanceSearchReq();
}

void kvAttendanceSceneCycle::OnAttendanceSearchReq()
{
    const bool media = m_pCurDevice && m_pCurDevice->m_realProtocol == kCycleMediaProtocol;
    const QString day = KvDate::toString(kvaiscene::now().date(), QStringLiteral("yyyy-MM-dd"));
    QJsonArray channels;
    if (m_pCurDevice)
        for (const kvChannelData *c : kvaiscene::channelsOf(quint64(m_pCurDevice->m_id)))
            if (c && c->m_deviceId == quint64(m_pCurDevice->m_id))
                channels << QJsonValue(qint64(c->m_no));
    QJsonObject data{{QStringLiteral("MsgId"), QLatin1String(kSearchMsg)},
                     {QStringLiteral("StartTime"), day + QStringLiteral(" 00:00:00")},
                     {QStringLiteral("EndTime"), day + QStringLiteral(" 23:59:59")},
                     {QStringLiteral("Chn"), channels},
                     {QStringLiteral("Engine"), 0}};
    if (media) {
        QJsonArray faces;
        for (const QJsonValue &id : m_faceIds)
            faces << QJsonObject{{QStringLiteral("Id"), QJsonValue(idOf(id))}};
        data.insert(QStringLiteral("FaceInfo"), faces);
        data.insert(QStringLiteral("count"), m_faceIds.size());
    } else {
        QJsonArray groups;
        for (int id : m_groupIds)
            groups << id;
        data.insert(QStringLiteral("AlarmGroup"), groups);
        data.insert(QStringLiteral("count"), 0);
    }
    m_awaited = QLatin1String(kSearchMsg);
    send(data, QStringLiteral("AI_searchSnapedFaces"), QStringLiteral("/API/AI/SnapedFaces/Search"));
}

void kvAttendanceSceneCycle::parseSearchSnapedFaces(const QJsonObject &data)
{
    m_nSnapRemain = data.value(QStringLiteral("Count")).toInt();
    deleteAttendanceObjs();
    if (m_nSnapRemain < 1) {
        m_awaited.clear();
        OnSearchOk();
        return;
    }
    m_nSnapStartIndex = 0;
    GetAttendanceSnapsByPage();
}

void kvAttendanceSceneCycle::GetAttendanceSnapsByPage()
{
    qDebug() << "total:" << m_nSnapRemain << " index:" << m_nSnapStartIndex;
    const int n = qMin(m_nSnapRemain, kPageSize);
    m_nSnapRemain -= n;
    m_awaited = QLatin1String(kSnapsMsg);
    send({{QStringLiteral("MsgId"), QLatin1String(kSnapsMsg)},
          {QStringLiteral("Engine"), 0},
          {QStringLiteral("MatchedFaces"), 1},
          {QStringLiteral("StartIndex"), m_nSnapStartIndex},
          {QStringLiteral("Count"), n},
          {QStringLiteral("SimpleInfo"), 0},
          {QStringLiteral("WithFaceImage"), 0},
          {QStringLiteral("WithBodyImage"), 0},
          {QStringLiteral("WithBackgroud"), 0},
          {QStringLiteral("WithFeature"), 0}},
         QStringLiteral("AI_getSnapedFaces"), QStringLiteral("/API/AI/SnapedFaces/GetByIndex"));
}

void kvAttendanceSceneCycle::parseGetSnapedFaces(const QJsonObject &data)
{
    m_nSnapStartIndex += data.value(QStringLiteral("Count")).toInt();
    const QJsonArray snaps = data.value(QStringLiteral("SnapedFaceInfo")).toArray();
    if (KvAttendanceTableModel *model = Model_ServiceLocator::getAttendModel())
        model->setInfo(snaps);
    setPicInfo(snaps);
    if (m_nSnapRemain != 0) {
        GetAttendanceSnapsByPage();
        return;
    }
    m_nFaceIdRemain = m_attendanceObjs.size();
    m_nFaceIdPageIndex = 0;
    m_matchedFaceIds = m_attendanceObjs.keys();
    GetFaceInfoByPage();
}

void kvAttendanceSceneCycle::setPicInfo(const QJsonArray &snaps)
{
    for (const QJsonValue &v : snaps) {
        const QJsonObject snap = v.toObject();
        const qint64 id = idOf(snap.value(QStringLiteral("MatchedFaceId")));
        if (id == 0)
            continue;
        addDayRecord(id, utcOf(snap.value(QStringLiteral("StartTime"))), utcOf(snap.value(QStringLiteral("EndTime"))),
                     snap.value(QStringLiteral("UUId")), snap.value(QStringLiteral("Chn")).toInt());
    }
}

void kvAttendanceSceneCycle::addDayRecord(qint64 id, const QDateTime &start, const QDateTime &end,
                                          const QJsonValue &snapId, int channel)
{
    KvAttendanceObj *&obj = m_attendanceObjs[id];
    if (!obj) {
        obj = new KvAttendanceObj;
        obj->faceId = id;
    }
    KvAttendanceObj::HumanType day;
    day.startDateTime = start;
    day.endDateTime = end;
    day.startTime = start.time();
    day.endTime = end.time();
    day.uuid = snapId.toVariant();
    day.channel = channel;
    // Records of one date: the one added last comes first.
    obj->records.insert(start.date(), day);
}

void kvAttendanceSceneCycle::GetFaceInfoByPage()
{
    qDebug() << "Faceidtotal:" << m_nFaceIdRemain << " Faceidindex:" << m_nFaceIdPageIndex;
    const int n = qMin(m_nFaceIdRemain, kPageSize);
    m_nFaceIdRemain -= n;
    FaceOperateObj::s_EngineType = 0;
    const QList<qint64> page = m_matchedFaceIds.mid(m_nFaceIdPageIndex * kPageSize, n);
    m_awaited = QLatin1String(kInfoMsg);
    sendFaceInfo(QLatin1String(kInfoMsg), page);
}

bool kvAttendanceSceneCycle::sendFaceInfo(const QString &msgId, const QList<qint64> &ids)
{
    return send({{QStringLiteral("MsgId"), msgId},
                 {QStringLiteral("FacesId"), idArray(ids)},
                 {QStringLiteral("SimpleInfo"), 0},
                 {QStringLiteral("WithImage"), 1},
                 {QStringLiteral("WithFeature"), 0},
                 {QStringLiteral("NeedMD5"), 0}},
                QStringLiteral("AI_getAddedFacesById"), QStringLiteral("/API/AI/AddedFaces/GetById"));
}

void kvAttendanceSceneCycle::parseAddedFacesById(const QJsonObject &data)
{
    for (const QJsonValue &v : data.value(QStringLiteral("FaceInfo")).toArray())
        if (!v.toObject().isEmpty())
            m_faceInfos << v.toObject();
    if (m_faceInfos.isEmpty() || !m_pCurDevice || m_pCurDevice->m_faceGroups.isEmpty()) {
        qDebug() << "List is Empty";
        m_awaited.clear();
        return;
    }
    if (m_nFaceIdRemain != 0) {
        ++m_nFaceIdPageIndex;
        GetFaceInfoByPage();
        return;
    }
    m_awaited.clear();
    OnSearchOk();
}

void kvAttendanceSceneCycle::onFaceInfoTimeout()
{
    if (!m_pCurDevice)
        return;
    if (m_waitingFaceIds.isEmpty())
        return;
    GetFaceInfoById(m_waitingFaceIds);
}

void kvAttendanceSceneCycle::GetFaceInfoById(const QList<qint64> &ids)
{
    // All waiting people in one request; they are asked once; a person seen
    // again without a card is queued anew by that event.
    sendFaceInfo(QLatin1String(kLiveMsg), ids);
    m_waitingFaceIds.clear();
}

void kvAttendanceSceneCycle::parseNewAddedFacesById(const QJsonObject &data)
{
    for (const QJsonValue &v : data.value(QStringLiteral("FaceInfo")).toArray())
        if (!v.toObject().isEmpty())
            m_faceInfos << v.toObject();
    OnSearchOk();
}

void kvAttendanceSceneCycle::curDeviceattendanceChange(QJsonObject event)
{
    if (event.isEmpty())
        return;
    const QDateTime start = utcOf(event.value(QStringLiteral("StartTime")));
    const QDateTime end = utcOf(event.value(QStringLiteral("EndTime")));
    const qint64 group = idOf(event.value(QStringLiteral("GrpId")));
    const qint64 id = idOf(event.value(QStringLiteral("Id")));
    const QString name = event.value(QStringLiteral("Name")).toString();
    if (id == -1 || !m_groupIds.contains(int(group)))
        return;
    for (AttendancePicInfo *card : qAsConst(m_picInfos)) {
        if (card->groupId == group && card->firstText == name) {
            card->lastTime = start.time();
            sortCards();
            emit cardsChanged();
            return;
        }
    }
    if (!m_pFaceInfoTimer->isActive())
        m_pFaceInfoTimer->start();
    addDayRecord(id, start, end, event.value(QStringLiteral("SnapId")), event.value(QStringLiteral("Chn")).toInt());
    m_waitingFaceIds << id;
}

void kvAttendanceSceneCycle::OnSearchOk()
{
    clearCards();
    for (AttendanceStruct *card : qAsConst(m_groupStructs)) {
        card->present = 0;
        card->absent = card->total;
    }
    // The first face information of each id, found by walking the people
    // seen (in id order) beside the informations sorted by id and arrival:
    // both walks read their memory in order, where a hash of every id read
    // one place of a table larger than the cache for each person.
    std::vector<std::pair<qint64, int>> infoIds;
    infoIds.reserve(size_t(m_faceInfos.size()));
    for (int i = 0; i < m_faceInfos.size(); ++i)
        infoIds.emplace_back(idOf(m_faceInfos.at(i).value(QStringLiteral("Id"))), i);
    std::sort(infoIds.begin(), infoIds.end());
    auto info = infoIds.cbegin();
    // Group names, looked up once per group.
    QHash<qint64, QString> groupNames;
    for (auto it = m_attendanceObjs.begin(); it != m_attendanceObjs.end(); ++it) {
        const KvAttendanceObj *obj = it.value();
        while (info != infoIds.cend() && info->first < it.key())
            ++info;
        const int at = info != infoIds.cend() && info->first == it.key() ? info->second : -1;
        if (at < 0 || obj->records.isEmpty())
            continue;
        const QJsonObject *info = &m_faceInfos.at(at);
        auto *card = new AttendancePicInfo;
        // Dates ascend; of one date's records the one added last comes first.
        card->firstTime = std::prev(obj->records.end()).value().startTime;
        card->lastTime = obj->records.begin().value().startTime;
        card->groupId = idOf(info->value(QStringLiteral("GrpId")));
        card->firstText = info->value(QStringLiteral("Name")).toString();
        card->picture = QByteArray::fromBase64(info->value(QStringLiteral("Image1")).toString().toLatin1());
        if (AttendanceStruct *group = m_groupStructs.value(card->groupId)) {
            if (group->total != 0) {
                ++group->present;
                group->absent = group->total - group->present;
            }
        }
        if (m_pCurDevice) {
            auto name = groupNames.constFind(card->groupId);
            if (name == groupNames.cend())
                name = groupNames.insert(card->groupId, m_pCurDevice->m_faceGroups.value(card->groupId)
                                                            .value(QStringLiteral("Name"))
                                                            .toString());
            card->secondText = name.value();
        }
        m_picInfos << card;
    }
    const int n = m_faceIds.size();
    const int m = m_attendanceObjs.size();
    emit summaryChanged(n, m, n - m);
    m_groupList = m_groupStructs.values();
    emit groupsChanged();
    sortCards();
    emit cardsChanged();
}

bool kvAttendanceSceneCycle::caseInsensitiveLessThan(const AttendancePicInfo *a, const AttendancePicInfo *b)
{
    const int ta = a->lastTime.isValid() ? a->lastTime.msecsSinceStartOfDay() : -1;
    const int tb = b->lastTime.isValid() ? b->lastTime.msecsSinceStartOfDay() : -1;
    return ta > tb;
}

void kvAttendanceSceneCycle::sortCards()
{
    std::stable_sort(m_picInfos.begin(), m_picInfos.end(), caseInsensitiveLessThan);
}

QList<AttendancePicInfo *> kvAttendanceSceneCycle::facePage(int page, int perPage) const
{
    if (page < 1 || perPage < 1)
        return {};
    return m_picInfos.mid((page - 1) * perPage, perPage);
}

int kvAttendanceSceneCycle::facePageCount(int perPage) const
{
    return perPage > 0 ? (m_picInfos.size() + perPage - 1) / perPage : 0;
}

void kvAttendanceSceneCycle::clearCards()
{
    qDeleteAll(m_picInfos);
    m_picInfos.clear();
}

void kvAttendanceSceneCycle::deleteAttendanceObjs()
{
    qDeleteAll(m_attendanceObjs);
    m_attendanceObjs.clear();
}

void kvAttendanceSceneCycle::deleteGroupCards()
{
    m_groupList.clear();
    qDeleteAll(m_groupStructs);
    m_groupStructs.clear();
}
