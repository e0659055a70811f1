// The device object's handling of the events its session, the parameter
// worker and the database workers post to it, and the dispatcher of named
// JSON reports.
#include "DeviceIteminfo.h"

#include "DataBaseWrap.h"
#include "KvAppSettings.h"
#include "KvChannelRightTable.h"
#include "KvCustomEvent.h"
#include "KvDevParamWrap.h"
#include "CXmlLanguage.h"
#include "KvEquipmentModel.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "QDataBaseEvent.h"
#include "kvChannelData.h"
#include "kvUpgrade.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <memory>

namespace {
constexpr int kChannelNameMessage = 573;
constexpr int kRemoteUpgradeTest = 626;
constexpr int kChannelsAddedOperation = 4;
constexpr int kTextEventsRefused = 4423;
constexpr int kEventsRefusedNoticeMs = 8000;

QJsonObject parseObject(const char *data, int length, bool *ok)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(data ? data : "", data ? qMax(length, 0) : 0), &error);
    *ok = error.error == QJsonParseError::NoError;
    return doc.object();
}

int namedReportKind(const QString &name)
{
    if (name == QLatin1String("KvSDKChannelStatusEx"))
        return 1;
    if (name == QLatin1String("KvSDKSwitchAlarmStatusEx"))
        return 3;
    if (name == QLatin1String("MsgHttpLoginRangeInfo"))
        return 8;
    if (name == QLatin1String("MsgAlarmJsonInfo"))
        return 9;
    return -1;
}
} // namespace

void DeviceIteminfo::customEvent(QEvent *event)
{
    if (s_bLogoutAllDev || !m_conn)
        return;
    switch (int(event->type())) {
    case CustomEventType::ConnectStatus:
        handleConnectStatus(static_cast<QDevDataEvent *>(event));
        break;
    case CustomEventType::AlarmReport: {
        auto *alarm = static_cast<QAlaramEvent *>(event);
        if (m_logined && m_paramWrap)
            m_paramWrap->inputStrcut(alarm->alarmType, alarm->data, alarm->length);
        emit AlarmRptSgl(WORD(alarm->alarmType), alarm->data, UINT(alarm->length));
        break;
    }
    case CustomEventType::ParamQueryResult: {
        auto *answer = static_cast<QDevDataEvent *>(event);
        const QByteArray text(answer->data ? answer->data : "", answer->data ? answer->length : 0);
        if (answer->value1 == kChannelNameMessage) {
            m_chNameDoc = QJsonDocument::fromJson(text);
            if (m_chNameFromDev) {
                qDebug() << "chinfo :" << m_chNameDoc.toJson(QJsonDocument::Compact);
                updateChNameByDev();
            } else {
                setChname(renameChannels());
            }
        } else {
            handleDeviceInformation(text);
        }
        break;
    }
    case CustomEventType::ParamSetResult: {
        auto *result = static_cast<QDevDataEvent *>(event);
        if (result->value1 == kChannelNameMessage)
            qDebug() << (result->value2 != 0 ? "set msg failed" : "set msg suceess");
        break;
    }
    case CustomEventType::ChannelsLoaded:
        if (static_cast<QDataBaseEvent *>(event)->operation() == kChannelsAddedOperation)
            handleChannelsAdded();
        break;
    case CustomEventType::FaceAlarmData: {
        const KvAppSettings *settings = Model_ServiceLocator::getSettings();
        if (settings && settings->faceAlarmEnabled && hooks()) {
            auto *alarm = static_cast<QDevDataEvent *>(event);
            hooks()->parseFaceAlarmData(alarm->data, alarm->text, this);
        }
        break;
    }
    case CustomEventType::FaceOperationData:
        handleFaceOperation(static_cast<QDevDataEvent *>(event));
        break;
    case CustomEventType::RemoteTestResult: {
        auto *result = static_cast<QDevDataEvent *>(event);
        if (result->value1 == kRemoteUpgradeTest) {
            emit FtpUpgradeData(kvUpgrade::createData(QString::fromLatin1(result->data ? result->data : "")));
        }
        break;
    }
    case CustomEventType::JsonAlarmReport: {
        auto *report = static_cast<QDevDataEvent *>(event);
        const int kind = namedReportKind(report->text);
        if (kind < 0)
            break;
        bool ok = false;
        const QJsonObject object = parseObject(report->data, report->length, &ok);
        if (ok && !object.isEmpty())
            analysisDeviceRsp(kind, object);
        break;
    }
    default:
        break;
    }
}

void DeviceIteminfo::handleConnectStatus(QDevDataEvent *event)
{
    const QJsonObject report =
        QJsonDocument::fromJson(QByteArray(event->data ? event->data : "", event->data ? event->length : 0)).object();
    const QString status = report.value(QStringLiteral("status")).toString();
    const QJsonObject info = report.value(QStringLiteral("info")).toObject();
    qDebug() << "connect status:" << m_address << status;
    // A late report of a session logged out since (a new login replaced it)
    // speaks for that session only: the new one decides the row.
    if (event->source && m_conn && event->source != m_conn) {
        qDebug() << "status of a replaced session ignored:" << m_address << status;
        return;
    }
    // A camera logged in whose event service refuses the account: the
    // session and its state stay as they are, the operator is told why no
    // alarm comes (once per login: the session says it once).
    if (status == QLatin1String("events refused by the camera")) {
        if (Model_MsgHelper *helper = Model_MsgHelper::instance())
            helper->setMsg(LoadStringFromID(kTextEventsRefused).arg(m_name.isEmpty() ? m_address : m_name),
                           kEventsRefusedNoticeMs);
        return;
    }
    updateLoginInfo(report);
    auto *user = static_cast<DeviceIteminfo *>(event->user);
    if (!user)
        user = this;
    if (status == QLatin1String("certificate changed")) {
        const QJsonObject d =
            QJsonDocument::fromJson(report.value(QStringLiteral("http_body")).toString().toUtf8()).object();
        refuseChangedCertificate(d.value(QStringLiteral("device_key")).toString(),
                                 d.value(QStringLiteral("fingerprint")).toString());
        return;
    }
    if (status == QLatin1String("success"))
        updateInfoBySuccess(info, user);
    else if (status == QLatin1String("first_login_flag"))
        updateInfoByFirstLogin(info);
    else
        updateInfoByOthers(status, user);
}

void DeviceIteminfo::handleDeviceInformation(const QByteArray &text)
{
    const QJsonObject answer = QJsonDocument::fromJson(text).object();
    if (answer.isEmpty())
        return;
    QString p2pId = answer.value(QStringLiteral("P2pUID")).toString();
    const QString deviceName = answer.value(QStringLiteral("DeviceName")).toString();
    const QString version = answer.value(QStringLiteral("SoftwareVer")).toString();
    if (m_name.isEmpty())
        m_name = deviceName;
    m_version = version;
    compareVersion();
    const QString deviceType = answer.value(QStringLiteral("DeviceType")).toString();
    if (m_loginType >= 0 && m_loginType < s_devtype.size() && s_devtype.at(m_loginType) == QLatin1String("kv"))
        p2pId = answer.value(QStringLiteral("iot_id")).toString();
    m_equipmentType = deviceType;
    if (m_loginType == 0 && !p2pId.isEmpty() && p2pId != m_p2pId) {
        m_p2pIdChecked = true;
        m_p2pId = p2pId;
    }
    if (!m_p2pId.isEmpty())
        m_p2pIdChecked = true;
    emit updateChannelNumAndDevType(this, true);
}

void DeviceIteminfo::postAlarmConfigJob(const QList<kvChannelData *> &channels)
{
    auto standIns = std::shared_ptr<QList<kvChannelData *>>(new QList<kvChannelData *>, [](QList<kvChannelData *> *list) {
        qDeleteAll(*list);
        delete list;
    });
    for (const kvChannelData *channel : channels) {
        if (!channel)
            continue;
        auto *copy = new kvChannelData;
        copy->setID(channel->getID());
        copy->setDeviceID(channel->getDeviceID());
        copy->setNO(channel->getNO());
        // Bound to no thread: the worker that ends the job may free it.
        copy->moveToThread(nullptr);
        standIns->append(copy);
    }
    if (standIns->isEmpty())
        return;
    DataBaseWrap *alarmDb = DataBaseWrap::getSqlDB(QStringLiteral("Alarm"));
    if (!alarmDb)
        return;
    alarmDb->postSqlexec([standIns](kvDataBase *db) {
        if (!db)
            return;
        const bool begun = db->execSql(QStringLiteral("BEGIN IMMEDIATE"));
        if (KvDeviceHooks *hooksNow = DeviceIteminfo::hooks())
            hooksNow->addAlarmConfig(db, *standIns);
        if (begun)
            db->execSql(QStringLiteral("COMMIT"));
    });
}

void DeviceIteminfo::handleChannelsAdded()
{
    KvDeviceHooks *services = hooks();
    QList<KvChannelRecord *> records;
    for (kvChannelData *channel : qAsConst(m_newChannels)) {
        if (!channel)
            continue;
        records.append(channel);
        // Only channels that got their table row belong in the tree.
        if (channel->m_id != 0 && services)
            services->addChannel(channel, false);
    }
    bool changed = false;
    queryDevInfo(changed);
    KvChannelRightTable::InsertForAddChannels(records, nullptr);
    // Every added channel gets its client alarm configuration, also one the
    // tree did not take (no row, or no group in the tree), as it got its
    // rights. The job runs on the "Alarm" worker: it reads stand-ins of its
    // own made here (identifier and device), never the nodes, which the tree
    // owns and may free at any time, or which end here when nobody took them.
    postAlarmConfigJob(m_newChannels);
    for (kvChannelData *channel : qAsConst(m_newChannels))
        if (channel && !channel->parent())
            delete channel;
    m_newChannels.clear();
    if (Model_ServiceLocator::kv_nLoginType != 0) {
        updateChannelsStates(-1, 0, true);
        return;
    }
    if (services)
        services->updateChStates(this, -1, true, 0);
    if (KvEquipmentModel *model = Model_ServiceLocator::getDevicesModel())
        model->sendDevConnectStatus(deviceId());
    if (services) {
        services->updateGrpIconStatusForDev(this);
        services->openPreviewForChLogin(this);
    }
}

void DeviceIteminfo::handleFaceOperation(QDevDataEvent *event)
{
    bool ok = false;
    const QJsonObject reply = parseObject(event->data, event->length, &ok);
    if (!ok)
        return;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QJsonValue status = reply.value(QStringLiteral("status"));
    const QJsonValue msgType = reply.value(QStringLiteral("msgType"));
    const QString msgId = data.value(QStringLiteral("MsgId")).toString();
    auto isNull = [](const QJsonValue &v) { return v.isNull() || v.isUndefined(); };
    KvDeviceHooks *services = hooks();

    if (status.toString() == QLatin1String("fail"))
        emit AttendanceSearchFail();
    if (!isNull(msgType) && msgType.toString() == QLatin1String("getFtpUpgradeInfo")) {
        emit FtpUpgradeData(reply);
        return;
    }
    if (!isNull(msgType) && msgId.contains(QLatin1String("VMS")) && m_faceOperate) {
        QObject *target = m_faceOperate;
        if (msgId.contains(QLatin1String("Alarm")))
            target = services ? services->sharedFaceOperate(this) : nullptr;
        if (target)
            QCoreApplication::sendEvent(target, event);
        return;
    }
    if (!isNull(status)) {
        if (status.toString() == QLatin1String("success") && m_paramWrap && m_paramWrap->isSupportFaceAlarm()
            && services)
            services->getGroupInfo(this, QStringLiteral("FDGroup_getInitGroupConfig_VMS"), 123);
        emit faceLinkStatus(reply);
        m_faceLinkStatus = reply;
        return;
    }
    if (!isNull(msgType) && msgId.contains(QLatin1String("PicPlayBack"))) {
        qDebug() << "PicPlayBack";
        if (QObject *pictures = services ? services->picOperate() : nullptr)
            QCoreApplication::sendEvent(pictures, event);
        return;
    }
    emit faceWebParam(event);
}

void DeviceIteminfo::analysisDeviceRsp(int kind, QJsonObject report)
{
    if (s_bLogoutAllDev)
        return;
    switch (kind) {
    case 0:
        if (m_paramWrap)
            m_paramWrap->analyseAlarm(report);
        break;
    case 1:
        if (m_paramWrap)
            m_paramWrap->setChStatus(report);
        break;
    case 2:
        HttpAlarmInfo(report);
        break;
    case 3:
        if (hooks())
            hooks()->analysisSwitchAlarmEvent(this, report);
        break;
    case 4:
        if (m_paramWrap)
            m_paramWrap->analyseHddAlarm(report);
        break;
    case 5:
        if (m_paramWrap)
            m_paramWrap->analyseAbility(report);
        break;
    case 6:
        if (m_paramWrap)
            m_paramWrap->analyseHttpUpdate(report);
        break;
    case 7:
        if (m_paramWrap)
            m_paramWrap->analyseLogInfo(report);
        break;
    case 8:
        analysisLoginRange(report);
        break;
    case 9:
        if (m_paramWrap)
            emit m_paramWrap->updateJsonAlarmData(report);
        break;
    case 10:
        if (m_paramWrap)
            m_paramWrap->analyseAISnap(report);
        break;
    case 11:
        HttpRealTimeDevAlarmInfo(report);
        break;
    default:
        break;
    }
}
