// The device's HTTP request queue entry points and the dispatch of every
// reply of its HTTP client to a handler of the device or to a page signal.
#include "DeviceIteminfo.h"
#include "DeviceIteminfo_shared.h"

#include "CXmlLanguage.h"
#include "KvDeviceOpsServices.h"
#include "KvNetworkSerial.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "httpObj.h"

#include <QDebug>
#include <QJsonDocument>

#include <memory>

using namespace kvdeviceitem;

namespace {
constexpr int kFirstSequencedCommand = 1000;
constexpr int kLastTableCommand = 281;
constexpr int kTextRecoverPwdTitle = 1759;
constexpr int kTextRecoverPwdSet = 273;

// Paths of the device information requests by command.
QString deviceInfoPath(int command)
{
    switch (command) {
    case 230:
        return QStringLiteral("/API/SystemInfo/Base/Get");
    case 231:
        return QStringLiteral("/API/SystemInfo/Channel/Get");
    case 232:
        return QStringLiteral("/API/SystemInfo/Record/Get");
    case 233:
        return QStringLiteral("/API/SystemInfo/Network/Get");
    case 253:
        return QStringLiteral("/API/StorageConfig/Disk/Get");
    default:
        return QString();
    }
}

bool in(int value, int first, int last) { return value >= first && value <= last; }
} // namespace

void DeviceIteminfo::postAPI(const QString &path, const QJsonObject &body, int command, int timeoutSec)
{
    if (m_networkSerial)
        m_networkSerial->postAPI(path, body, command, timeoutSec);
}

void DeviceIteminfo::clearAPIReqs(int command, const QString &msgId)
{
    if (m_networkSerial)
        m_networkSerial->clearReqs(command, msgId);
}

void DeviceIteminfo::PostHttpApi(int command)
{
    const QString path = deviceInfoPath(command);
    if (path.isEmpty() || !m_httpObj)
        return;
    postAPI(path, envelope(), command, kRequestTimeoutSec);
}

void DeviceIteminfo::GetDevHttpObjInfo(int command, const QJsonObject &body)
{
    if (s_bLogoutAllDev || !m_httpObj || m_realProtocol == kMediaPortProtocol)
        return;
    if (command == 0)
        postAPI(QStringLiteral("/API/SystemInfo/Base/Get"), body, command, kRequestTimeoutSec);
    else if (command == 238 || command == 278)
        postAPI(QStringLiteral("/API/SystemConfig/User/Get"), body, command, kRequestTimeoutSec);
}

void DeviceIteminfo::recHttpResp(int index, QJsonObject obj, int Res)
{
    if (s_bLogoutAllDev)
        return;
    if (m_networkSerial)
        m_networkSerial->httpRsp(index);
    if (index >= kFirstSequencedCommand) {
        emit sendGetPreviewTimeSeq(index, obj, Res);
        return;
    }
    if (index < 0 || index > kLastTableCommand)
        return;
    dispatchHttpReply(index, obj, Res);
}

void DeviceIteminfo::dispatchHttpReply(int index, const QJsonObject &obj, int Res)
{
    KvDeviceFaceOps *face = kvdeviceops::faceOps();
    const int i = index;
    if (i == 0) {
        analyzeinformation(obj, Res);
    } else if (in(i, 1, 7)) {
        emit sendHttpObjSigConfig(i, obj, Res);
    } else if (i == 8) {
        analyzeAIconfig(obj, Res);
    } else if (in(i, 9, 40)) {
        emit sendHttpObjSigAlarmWidget(i, obj, Res);
    } else if (in(i, 41, 74)) {
        emit sendHttpObjSigSetupWidget(i, obj, Res);
    } else if (in(i, 75, 77)) {
        emit sendHttpObjSigSceneCountWidget(i, obj, Res);
    } else if (i == 78 || i == 79 || in(i, 85, 88) || in(i, 190, 193)) {
        emit sendHttpObjSigCognition(i, obj, Res);
    } else if (in(i, 80, 84)) {
        emit sendHttpObjSigChangeGroup(i, obj, Res);
    } else if (in(i, 89, 94) || in(i, 116, 122) || i == 268) {
        emit sendHttpObjSigAISceneCC(i, obj, Res);
    } else if (i == 95) {
        if (m_osdPageRequest) {
            m_osdPageRequest = false;
            emit SendOSDChannelInfo(obj, Res);
        } else if (m_chNameFromDev) {
            analyzeChnNameInfo(obj, Res);
        } else {
            SetChnNameInfo(obj, Res);
        }
    } else if (i == 96) {
        if (m_osdPageRequest) {
            m_osdPageRequest = false;
            emit SendOSDChannelRes(obj, Res);
        }
        qDebug() << "recHttpResp" << 2838 << "Set_OSD_ChnName:" << QJsonDocument(obj).toJson(QJsonDocument::Compact);
    } else if (i == 97 || i == 98 || in(i, 124, 130) || i == 186 || i == 187 || i == 254) {
        emit sendHttpObjSigPreviewPTZ(i, obj, Res);
    } else if (i == 99) {
        if (face)
            face->analyseMsgid(obj, this, Res, true, -1, false);
    } else if (in(i, 100, 109) || in(i, 134, 137) || i == 143 || i == 273) {
        if (face)
            face->analyseMsgid(obj, this, Res, true, i, true);
    } else if (in(i, 110, 115)) {
        emit sendHttpObjSigVideoSetting(i, obj, Res);
    } else if (i == 123 || i == 223) {
        if (face)
            face->analyseMsgid(obj, this, Res, false, -1, false);
    } else if (i == 131) {
        emit sendPlayBackPic(i, obj, Res);
    } else if (i == 132) {
        emit sendPicimage(i, obj, Res);
    } else if (i == 133) {
        emit sendRemoteLog(i, obj, Res);
    } else if (i == 138) {
        emit sendSearchTagPlayBack(i, obj, Res);
    } else if (i == 139) {
        emit sendAddTagName(i, obj, Res);
        analyzeAddTagRes(i, obj, Res);
    } else if (i == 140) {
        emit sendModifyTagName(i, obj, Res);
    } else if (i == 141) {
        emit sendDelTagPlayBack(i, obj, Res);
    } else if (i == 142) {
        emit sendGetPreviewTime(i, obj, Res);
    } else if (i == 146) {
        emit SetEncyPwdSuccess(i, obj, Res);
    } else if (i == 147) {
        if (face)
            face->analyseSwitch(obj, this, Res, 147);
    } else if (in(i, 148, 160) || i == 162 || i == 163 || i == 181 || i == 241 || i == 242) {
        emit sendSwitchRemoteSetting(i, obj, Res);
    } else if (i == 161 || i == 183) {
        emit sendSwitchStatusInfo(i, obj, Res);
    } else if (i == 164) {
        analyzeSwitchDevTime(obj, Res);
    } else if (i == 166) {
        emit sendGetRangeRes(i, obj, Res);
        analysisLoginRange(obj);
    } else if (i == 169) {
        emit sendGetPasswordRuleRes(i, obj, Res);
    } else if (i == 170) {
        emit sendGetPublicKeyRes(i, obj, Res);
    } else if (i == 171 || i == 172 || in(i, 234, 236) || i == 243) {
        analyzehttpUpgrade(i, obj, Res);
    } else if (i == 173) {
        recoverPasswordRange(obj, Res);
    } else if (i == 174) {
        emit sendGetPbkSetRecvoerPwd(i, obj, Res);
    } else if (i == 175) {
        emit sendGetCertificate(i, obj, Res);
    } else if (i == 176 || i == 239) {
        recoverPasswordResult(i, obj, Res);
    } else if (i == 177) {
        emit getRecoverPwdAuthRangeRes(i, obj, Res);
    } else if (i == 178) {
        emit RecoverPwdAuthRes(i, obj, Res);
    } else if (i == 179) {
        emit GetSaltRecvoerPwdSetRes(i, obj, Res);
    } else if (i == 180) {
        emit SetRecoverPwdAuthRes(i, obj, Res);
    } else if (i == 182) {
        emit getDevChannelInfo(i, obj, Res);
    } else if (i == 184) {
        emit GetHttpObjSigPreviewManualAlarm(i, obj, Res);
    } else if (i == 185) {
        emit SetHttpObjSigPreviewManualAlarm(i, obj, Res);
    } else if (i == 188) {
        channelConfigSlot(0, obj, Res);
    } else if (i == 189) {
        devicePageSlot(0, obj, Res);
    } else if (in(i, 194, 202)) {
        emit sendLPDetectHttpObjSig(i, obj, Res);
    } else if (in(i, 203, 205)) {
        emit getPlateByIdRes(i, obj, Res);
    } else if (i == 206) {
        emit stopPlateSearchRes(i, obj, Res);
    } else if (i == 208) {
        emit SearchAISceneFaceCount(i, obj, Res);
    } else if (in(i, 212, 217)) {
        emit sendPromptsPageRes(i, obj, Res);
    } else if (i == 218) {
        emit SendHttpZeroChnInfo(i, obj, Res);
    } else if (in(i, 220, 222)) {
        emit SendHttpkomandInfo(i, obj, Res);
    } else if (i == 224 || i == 228) {
        emit addPlatePicRes(i, obj, Res);
    } else if (i == 225 || i == 226) {
        RecvSubscribe(i, obj, Res);
    } else if (i == 227) {
        analyzeLogoutRes(i, obj, Res);
    } else if (i == 229) {
        emit SendHttpLpdDataBaseInfo(obj, Res);
    } else if (in(i, 230, 233)) {
        emit SendHttpDevInfo(i, obj, Res);
    } else if (i == 237) {
        analysisChannelNameRange(0, obj, Res);
    } else if (i == 238) {
        analysisDevSystemConfigInfo(obj, Res);
    } else if (i == 240) {
        analysisSwitchType(obj);
    } else if (i == 244) {
        emit sendSetEventLockState(i, obj, Res);
    } else if (in(i, 245, 247)) {
        emit SendHttpLightInfo(i, obj, Res);
    } else if (i == 248) {
        emit SendGetMobiledevInfo(obj);
    } else if (i == 249) {
        emit SendSetMobiledevInfo(obj);
    } else if (i == 253) {
        emit SendHttpDevInfo(i, obj, Res);
        getDisgStorageConfig(obj, Res);
    } else if (in(i, 257, 260)) {
        emit SendDeviceConfig(i, obj, Res);
    } else if (i == 264 || i == 265) {
        emit sendVoiceChangeInfo(i, obj, Res);
    } else if (i == 266 || i == 267) {
        analysisArmInfo(i, obj, Res);
    } else if (in(i, 269, 272)) {
        emit sendUserResq(this, i, obj, Res);
    } else if (i == 276) {
        emit searchPlateRes(i, obj, Res);
    } else if (i == 277) {
        emit searchPicbyID(i, obj, Res);
    } else if (i == 278) {
        analysisUserPermissionInfo(obj, Res);
    } else if (in(i, 279, 281)) {
        emit SendScheduleEmail(i, obj, Res);
    }
    // Every other command only advanced the queue.
}

void DeviceIteminfo::recoverPasswordRange(const QJsonObject &obj, int Res)
{
    if (Model_ServiceLocator::kv_nLoginType != kDeviceLoginMode) {
        emit getRecoverPwdRangeRes(173, obj, Res);
        return;
    }
    if (Res != kStatusJson) {
        emit recoverSetupOver();
        return;
    }
    const QJsonObject range = obj.value(QStringLiteral("data")).toObject();
    if (range.isEmpty()) {
        emit recoverSetupOver();
        return;
    }
    QJsonObject answer;
    KvDeviceDialogs *dialogs = kvdeviceops::dialogs();
    const bool accepted =
        dialogs && dialogs->runRecoverPassword(this, LoadStringFromID(kTextRecoverPwdTitle), range, &answer);
    if (!accepted) {
        answer = QJsonObject{{QStringLiteral("answer_flag"), false},
                             {QStringLiteral("email_flag"), false},
                             {QStringLiteral("certificate_flag"), false},
                             {QStringLiteral("super_pwd_flag"), false}};
    }
    postAPI(QStringLiteral("/API/RecoverPassword/Set"),
            QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), answer}}, 176,
            kRequestTimeoutSec);
}

void DeviceIteminfo::recoverPasswordResult(int index, const QJsonObject &obj, int Res)
{
    if (Model_ServiceLocator::kv_nLoginType != kDeviceLoginMode) {
        emit recvSetRecoverPwd(index, obj, Res);
        return;
    }
    Model_MsgHelper *msg = Msg();
    if (Res == kStatusJson && msg) {
        if (obj.value(QStringLiteral("result")).toString() == QLatin1String("success"))
            msg->setMsg(LoadStringFromID(kTextRecoverPwdSet), true, 0, false, kPopupMs, true);
        else
            msg->setMsg(obj.value(QStringLiteral("reason")).toString(), false, 0, false, kPopupMs, true);
    }
    emit recoverSetupOver();
}

void DeviceIteminfo::recHttpRespWithParam(int index, QJsonObject obj, int Res, qlonglong Param)
{
    if (s_bLogoutAllDev)
        return;
    switch (index) {
    case 142:
        emit sendGetPreviewTime(index, obj, Res, Param);
        break;
    case 144:
        emit sendGetPicRecordByMonth(index, obj, Res, Param);
        break;
    case 145:
        emit sendGetTagRecordByMonth(index, obj, Res, Param);
        break;
    case 167:
        emit sendGetReordDevTime(index, obj, Res, Param);
        break;
    case 207:
        emit LicensePlateMonthRes(index, obj, Res, Param);
        break;
    case 250:
    case 251:
        emit FaceMonthSearchReq(index, obj, Res, Param);
        break;
    case 252:
        emit RepeatorMonthSearchReq(index, obj, Res, Param);
        break;
    case 274:
        emit EmapTrackMonthSearchReq(index, obj, Res, Param);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// The device clock over the web interface

namespace {
constexpr int kRecorderTimeCommand = 167;
} // namespace

bool DeviceIteminfo::clockFromAnswer(const QJsonObject &data, QDateTime &out)
{
    const QString format = data.value(QStringLiteral("date_format")).toString();
    QString dateFormat;
    if (format == QLatin1String("YYYY-MM-DD"))
        dateFormat = QStringLiteral("yyyy-MM-dd");
    else if (format == QLatin1String("MM/DD/YYYY"))
        dateFormat = QStringLiteral("MM/dd/yyyy");
    else if (format == QLatin1String("DD/MM/YYYY"))
        dateFormat = QStringLiteral("dd/MM/yyyy");
    else
        return false; // a made-up date would be worse than none
    const QDate date = QDate::fromString(data.value(QStringLiteral("date")).toString(), dateFormat);
    const QTime time = QTime::fromString(data.value(QStringLiteral("time")).toString(), QStringLiteral("hh:mm:ss"));
    out = QDateTime(date, time, Qt::LocalTime);
    return date.isValid() && time.isValid();
}

bool DeviceIteminfo::askRecorderTime(QObject *context, std::function<void(const QDateTime &)> reply)
{
    if (!m_httpObj || !context || m_realProtocol == kMediaPortProtocol)
        return false;
    // Each question carries its own number: two questions of one receiver
    // never take each other's answer.
    static qlonglong lastToken = 0;
    const qlonglong token = ++lastToken;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &DeviceIteminfo::sendGetReordDevTime, context,
                          [connection, token, reply](int, QJsonObject answer, int status, qlonglong param) {
                              if (param != token)
                                  return;
                              QObject::disconnect(*connection);
                              QDateTime time;
                              const bool answered =
                                  status == 0
                                  && answer.value(QStringLiteral("result")).toString() == QLatin1String("success");
                              if (!answered
                                  || !clockFromAnswer(answer.value(QStringLiteral("data")).toObject(), time))
                                  time = QDateTime();
                              reply(time);
                          });
    m_httpObj->postAPIwithParam(QStringLiteral("/API/SystemConfig/DateTime/Get"),
                                QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}}, kRecorderTimeCommand,
                                token, kRequestTimeoutSec, -1);
    return true;
}
