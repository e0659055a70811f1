// The envelope's sending over the device session, the intake of replies of
// both roads, the failure check and the routing by MsgId.
#include "FaceOperateObj.h"

#include "DeviceIteminfo.h"
#include "KvCustomEvent.h"
#include "CXmlLanguage.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvChannelAlarm.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

#include <QJsonDocument>
#include <QMetaType>
#include <cmath>

int FaceOperateObj::s_EngineType = 0;
int FaceOperateObj::s_SearchType = 0;

namespace {

FaceOperateObj::Env defaultEnv()
{
    FaceOperateObj::Env e;
    e.now = [] { return QDateTime::currentDateTime(); };
    e.send = [](DeviceIteminfo *dev, const QByteArray &text) { return dev->sendFaceParam(text.constData(), text.size()); };
    e.notice = [](const QString &text) { Msg()->setMsg(text, false, 0, false, FaceOperateObj::kNoticeMs, true); };
    e.logEntry = [](int, kvChannelData *, const QDateTime &) { return KvAlarmLogEntry(); };
    e.writeLog = [](const QVector<KvAlarmLogEntry> &rows) { KvAlarmLogTable().addAlarmLog(rows); };
    e.linkageEdition = [] { return false; };
    e.linkage = [](DeviceIteminfo *, int, const QJsonObject &, int) {};
    e.deviceChannels = [](quint64 id) {
        kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
        return tree ? tree->getChannelbyDevID(id) : QList<kvChannelData *>();
    };
    e.channelNode = [](quint64 id, int channel) -> kvChannelData * {
        kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
        return tree ? tree->getChByDevIDChn(id, quint64(channel), false) : nullptr;
    };
    e.lookupChannel = [](quint64 id, int channel, int kind) -> kvChannelData * {
        kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
        if (!tree)
            return nullptr;
        QList<kvChannelData *> found;
        tree->getChsForDev(id, found, channel, kind);
        return found.isEmpty() ? nullptr : found.first();
    };
    e.alarmConfig = [](quint64 channelId) -> const KvChannelAlarmConfig * {
        return kvChannelAlarm::m_alarmChs.value(kvChannelAlarm::Key(channelId, true), nullptr);
    };
    e.armed = [](const KvChannelAlarmConfig *config, int type, const QDateTime &time) {
        return kvChannelAlarm::checkAlarmConfig(config, type, time);
    };
    e.accountLogin = [] { return Model_ServiceLocator::kv_nLoginType == 0; };
    return e;
}

const QString kInitGroupMsgId = QStringLiteral("FDGroup_getInitGroupConfig_VMS");

} // namespace

FaceOperateObj::Env &FaceOperateObj::env()
{
    static Env e = defaultEnv();
    return e;
}

void FaceOperateObj::resetEnv() { env() = defaultEnv(); }

FaceOperateObj *deviceFaceOperate(DeviceIteminfo *dev)
{
    return dev ? qobject_cast<FaceOperateObj *>(dev->m_faceOperate) : nullptr;
}

FaceOperateObj::FaceOperateObj(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<QList<QJsonObject>>("facePicData");
    m_timerFacePic.setInterval(kFeedIntervalMs);
    connect(&m_timerFacePic, &QTimer::timeout, this, &FaceOperateObj::onFacePicShow);
    m_timerFacePic.start();
    m_timerAlarmLog.setInterval(kAlarmLogIntervalMs);
    connect(&m_timerAlarmLog, &QTimer::timeout, this, &FaceOperateObj::addAIAlarmLog);
    m_timerAlarmLog.start();
}

FaceOperateObj::~FaceOperateObj() = default;

bool FaceOperateObj::OnOperateRsp(QJsonObject data, DeviceIteminfo *dev)
{
    m_pCurDevice = dev;
    if (!dev)
        return false;
    return env().send(dev, QJsonDocument(data).toJson(QJsonDocument::Compact));
}

bool FaceOperateObj::sendRequest(DeviceIteminfo *dev, const QJsonObject &request, const QString &path, int msgType,
                                 int timeoutSec, bool queued)
{
    if (!dev)
        return false;
    if (dev->m_realProtocol == 2) {
        FaceOperateObj *own = deviceFaceOperate(dev);
        return own && own->OnOperateRsp(request, dev);
    }
    if (!dev->m_httpObj)
        return false;
    if (queued) {
        dev->postAPI(path, request, msgType, timeoutSec);
        return true;
    }
    return dev->m_httpObj->postAPI(path, request, msgType, timeoutSec, -1);
}

void FaceOperateObj::customEvent(QEvent *event)
{
    if (event->type() != QEvent::Type(CustomEventType::FaceOperationData))
        return;
    auto *e = static_cast<QDevDataEvent *>(event);
    ParseJsonData(e->data, e->length, static_cast<DeviceIteminfo *>(e->user));
}

void FaceOperateObj::ParseJsonData(const char *text, int, DeviceIteminfo *dev)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text ? text : ""), &error);
    if (error.error != QJsonParseError::NoError) {
        failed(0);
        return;
    }
    analyseMsgid(doc.object(), dev, 0, true, -1);
}

void FaceOperateObj::failed(int msgType)
{
    env().notice(LoadStringFromID(kTextRequestFailed));
    emit Req_Failed(msgType);
}

bool FaceOperateObj::replyFailed(const QJsonObject &data, int status)
{
    if (status != 0)
        return true;
    const QJsonValue result = data.value(QStringLiteral("Result"));
    if (!result.isDouble())
        return false;
    const double value = result.toDouble();
    return std::floor(value) == value && value != 0;
}

int FaceOperateObj::routeOf(const QString &msgId, int msgType)
{
    static const char *const words[] = {"FaceID",          "SelDevPicDialog",        "Repeat",
                                        "Attendance",      "FaceConfigAddFaceDialog", "DataBase",
                                        "FaceConfigDeviceDialog", "Recognition",     "FaceConfigImage",
                                        "FaceItemInfo",    "PersonnelManagement",    "Clock",
                                        "Calculat",        "getCurModel",            "FDGroup",
                                        "PlateGroup",      "EmapTracking"};
    for (int i = 0; i < int(sizeof(words) / sizeof(words[0])); ++i) {
        if (msgId.contains(QLatin1String(words[i])) || (i == 5 && msgType == 104))
            return i + 1;
    }
    return 0;
}

void FaceOperateObj::analyseMsgid(const QJsonObject &reply, DeviceIteminfo *dev, int status, bool check, int msgType)
{
    m_pCurDevice = dev;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString msgId = data.value(QStringLiteral("MsgId")).toString();
    if (check && msgId != kInitGroupMsgId && msgType != 104 && !msgId.contains(QLatin1String("DataBase"))
        && replyFailed(data, status)) {
        failed(msgType);
        return;
    }
    switch (routeOf(msgId, msgType)) {
    case 1: emit FaceID_Req(reply); break;
    case 2: emit SelDevPicDialog_Req(reply); break;
    case 3: emit RepeatVisitor_rsp(reply); break;
    case 4: emit Attendance_Req(reply); break;
    case 5: emit FaceConfigAddFaceDialog(reply, dev); break;
    case 6: emit DBOperatRespondProcess(reply, status); break;
    case 7: emit FaceConfigFaceReq(reply, dev); break;
    case 8: emit QueryFacePicRes(reply); break;
    case 9: emit FaceConfigImage(reply, dev); break;
    case 10: emit FaceItemInfo_Req(reply, dev); break;
    case 11: emit OnPersonnelManagementReq(reply); break;
    case 12: emit SendRecordObj(reply); break;
    case 13: emit SendCalculatObj(reply); break;
    case 14: emit SendUpdataModel(reply); break;
    case 15: faceGroupReply(data, msgId, dev, false); break;
    case 16: faceGroupReply(data, msgId, dev, true); break;
    case 17: emit EmapTracking_Rsp(reply); break;
    default: break;
    }
}

void FaceOperateObj::analyseSwitch(const QJsonObject &reply, DeviceIteminfo *dev, int status, int msgType)
{
    if (msgType == 147)
        emit SwitchBroadcastInfo_Req(reply, dev, status);
}

// ---- group lists ----

QJsonObject FaceOperateObj::groupRequest(const QString &msgId)
{
    QJsonObject data{{QStringLiteral("MsgId"), msgId},
                     {QStringLiteral("TypeFlags"), 1},
                     {QStringLiteral("DefaultVal"), 0},
                     {QStringLiteral("WithInternal"), 0},
                     {QStringLiteral("SimpleInfo"), 0}};
    return QJsonObject{{QStringLiteral("msgType"), QStringLiteral("AI_getGroupConfig")}, {QStringLiteral("data"), data}};
}

QJsonObject FaceOperateObj::plateGroupRequest(const QString &msgId)
{
    QJsonObject data{{QStringLiteral("DefaultVal"), 0}, {QStringLiteral("MsgId"), msgId}, {QStringLiteral("SimpleInfo"), 1}};
    return QJsonObject{{QStringLiteral("data"), data}, {QStringLiteral("version"), QStringLiteral("1.0")}};
}

void FaceOperateObj::getGroupInfo(DeviceIteminfo *dev, const QString &msgId, int msgType)
{
    if (!dev)
        return;
    const QJsonObject request = groupRequest(msgId);
    if (dev->m_realProtocol == 2) {
        OnOperateRsp(request, dev);
        return;
    }
    if (dev->m_httpObj && !dev->m_httpObj->isExistHttpApi(msgType))
        dev->postAPI(QStringLiteral("/API/AI/FDGroup/Get"), request, msgType, 20);
}

void FaceOperateObj::getLicensePlateGroup(DeviceIteminfo *dev, const QString &msgId, int msgType)
{
    if (!dev)
        return;
    if (dev->m_httpObj && !dev->m_httpObj->isExistHttpApi(msgType))
        dev->postAPI(QStringLiteral("/API/AI/PlateGroup/Get"), plateGroupRequest(msgId), msgType, 20);
}

QList<qint64> FaceOperateObj::alarmGroupIds(const QString &text)
{
    QList<qint64> ids;
    for (const QString &piece : text.split(QLatin1Char('-'))) {
        bool ok = false;
        const qint64 id = piece.trimmed().toLongLong(&ok, 10);
        if (ok)
            ids << id;
    }
    return ids;
}

namespace {

qint64 groupIdOf(const QJsonValue &value)
{
    if (value.isDouble())
        return qint64(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const qint64 id = value.toString().trimmed().toLongLong(&ok, 10);
        return ok ? id : 0;
    }
    return 0;
}

} // namespace

void FaceOperateObj::faceGroupReply(const QJsonObject &data, const QString &msgId, DeviceIteminfo *dev, bool plates)
{
    if (!dev)
        return;
    QMap<qint64, QJsonObject> &groups = plates ? dev->m_plateGroups : dev->m_faceGroups;
    if (!plates)
        dev->m_faceGroupsReceived = true;
    groups.clear();
    QMap<qulonglong, bool> switches;
    for (const QJsonValue &element : data.value(QStringLiteral("Group")).toArray()) {
        const QJsonObject record = element.toObject();
        const qint64 id = groupIdOf(record.value(QStringLiteral("Id")));
        groups.insert(id, record);
        switches.insert(qulonglong(id), true);
    }
    const qulonglong deviceId = dev->deviceId();
    if (!plates && msgId == QLatin1String("FDGroup_getPic0_VMS"))
        emit updateFaceAlarmGrpReq(deviceId, false);
    else if (!plates && msgId == QLatin1String("FDGroup_getPic1_VMS"))
        emit updateFaceAlarmGrpReq(deviceId, true);
    else
        emit updateAlarmGrpReq(deviceId);

    if (!env().accountLogin())
        return;
    const QList<kvChannelData *> channels = env().deviceChannels(deviceId);
    if (channels.isEmpty() || !channels.first())
        return;
    if (const KvChannelAlarmConfig *config = env().alarmConfig(channels.first()->getID())) {
        for (qint64 id : alarmGroupIds(plates ? config->AILPDAlarm : config->AIFDAlarm)) {
            if (switches.contains(qulonglong(id)))
                switches[qulonglong(id)] = false;
        }
    }
    if (plates)
        dev->setLPAlarm(switches);
    else
        dev->setFaceAlarm(switches);
}
