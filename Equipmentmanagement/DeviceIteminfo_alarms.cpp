// Disk and SD-card alarms of the device (urgent alarm list and alarm log),
// disk-change notices, real-time setting reports, arming and the alarm push
// subscription.
#include "DeviceIteminfo.h"
#include "DeviceIteminfo_shared.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvDeviceHooks.h"
#include "KvNetworkSerial.h"
#include "KvClock.h"
#include "devBase.h"
#include "kv_sdk_wrapper.h"

#include <QDebug>
#include <QJsonDocument>
#include <QTimer>

#include <cstring>

using namespace kvdeviceitem;

namespace {
constexpr int kSdCardDeferMs = 900000;
constexpr int kDevTypeIpc = 4;
constexpr int kColAutoPreview = 8;
constexpr int kTextAlarmKind = 71;
constexpr int kTextDiskPrefix = 3125;
constexpr int kTextNoSdCard = 3118;
constexpr int kLogSubTypeDefault = 23;
const char *const kTimeFormat = "yyyy-MM-dd hh:mm:ss";

struct DiskCode {
    int code;
    int cameraText;
    int recorderText;
    int cameraLog;
    int recorderLog;
};

// Text and alarm-log sub-type of each disk status code; the last row is the default.
constexpr DiskCode kDiskCodes[] = {
    {0, 3118, 407, 30, 23}, {2, 3119, 103, 31, 24},  {3, 3118, 407, 32, 25}, {4, 3120, 98, 30, 23},
    {5, 3121, 26, 34, 27},  {7, 3122, 2197, 35, 28}, {8, 3123, 309, 36, 29}, {-1, 3124, 78, 23, 23},
};

const DiskCode &diskCode(int code)
{
    for (const DiskCode &row : kDiskCodes) {
        if (row.code == code)
            return row;
    }
    return kDiskCodes[sizeof(kDiskCodes) / sizeof(kDiskCodes[0]) - 1];
}

bool ignoreDiskAlarms()
{
    KvAppSettings *s = KvAppSettings::instance();
    return s && s->gen_IgnoreAllHddAlarm.value();
}

QString nowText() { return KvDateTime::toString(QDateTime::currentDateTime(), QString::fromLatin1(kTimeFormat)); }
} // namespace

QString DeviceIteminfo::getHddAlarmStr(int code)
{
    const DiskCode &row = diskCode(code);
    return LoadStringFromID(m_devType == kDevTypeIpc ? row.cameraText : row.recorderText);
}

int DeviceIteminfo::getHddStatus(int Status)
{
    const DiskCode &row = diskCode(Status);
    return m_devType == kDevTypeIpc ? row.cameraLog : row.recorderLog;
}

void DeviceIteminfo::addHddAlarm(QJsonObject Data)
{
    if (s_bLogoutAllDev)
        return;
    const int code = Data.value(QStringLiteral("HddStatus")).toInt();
    const QString kind = getHddAlarmStr(code);
    const QString text =
        LoadStringFromID(kTextDiskPrefix) + Data.value(QStringLiteral("HddSN")).toString() + QStringLiteral(" ") + kind;
    const bool logNow = kind == LoadStringFromID(kTextNoSdCard) ? sdCardAlarmCache(text) : true;
    KvDeviceHooks *h = hooks();
    if (!h || !h->hasAlarmDialog())
        return;
    if (!ignoreDiskAlarms() && m_alarmPopupOff == 0)
        h->addUrgentAlarm(nowText(), m_name, LoadStringFromID(kTextAlarmKind), text, this);
    if (logNow)
        h->addAlarmLog(this, getHddStatus(code), QDateTime::currentDateTime(), text);
}

bool DeviceIteminfo::sdCardAlarmCache(QString text)
{
    if (!m_sdCardAlarmTimer) {
        m_sdCardAlarmTimer = new QTimer(this);
        m_sdCardAlarmTimer->setSingleShot(true);
        m_sdCardAlarmTimer->setInterval(kv::scaledMs(kSdCardDeferMs));
        connect(m_sdCardAlarmTimer, &QTimer::timeout, this, &DeviceIteminfo::onSdCardAlarmTimer);
        return true;
    }
    m_sdCardAlarmTime = QDateTime::currentDateTime();
    m_sdCardAlarmText = text;
    if (!m_sdCardAlarmTimer->isActive())
        m_sdCardAlarmTimer->start();
    return false;
}

void DeviceIteminfo::onSdCardAlarmTimer()
{
    if (KvDeviceHooks *h = hooks())
        h->addAlarmLog(this, kLogSubTypeDefault, m_sdCardAlarmTime, m_sdCardAlarmText);
}

void DeviceIteminfo::HttpAlarmInfo(QJsonObject report)
{
    if (report.value(QStringLiteral("error_code")).toString() != QLatin1String("disk_changed"))
        return;
    const QString type = report.value(QStringLiteral("type")).toString();
    QString content;
    if (type == QLatin1String("offline"))
        content = LoadStringFromID(1627);
    else if (type == QLatin1String("changed"))
        content = LoadStringFromID(1628);
    else if (type == QLatin1String("cancel"))
        content = LoadStringFromID(1629);
    KvDeviceHooks *h = hooks();
    if (!h || !h->hasAlarmDialog())
        return;
    if (!ignoreDiskAlarms() && m_alarmPopupOff == 0)
        h->addUrgentAlarm(nowText(), m_name, LoadStringFromID(kTextAlarmKind), content, this);
    h->addAlarmLog(this, kLogSubTypeDefault, QDateTime::currentDateTime(), content);
}

void DeviceIteminfo::HttpRealTimeDevAlarmInfo(QJsonObject report)
{
    const QJsonValue value = report.value(QStringLiteral("autoOpenPreview"));
    if (value.isNull() || value.isUndefined())
        return;
    m_previewStatus = value.toBool();
    RefreshTableColumn(kColAutoPreview);
}

// ---------------------------------------------------------------------------
// Arming

void DeviceIteminfo::getArmingInfo()
{
    if (s_bLogoutAllDev || !m_httpObj)
        return;
    const QString path = m_supportDisarmNewApi ? QStringLiteral("/API/AlarmConfig/IPCDisarming/Get")
                                               : QStringLiteral("/API/AlarmConfig/Disarming/Get");
    postAPI(path, QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), QJsonObject()}},
            266, kRequestTimeoutSec);
}

void DeviceIteminfo::SetArmingInfo(bool state)
{
    m_armState = state ? 1 : 0;
    if (!m_httpObj)
        return;
    const QString path = m_supportDisarmNewApi ? QStringLiteral("/API/AlarmConfig/IPCDisarming/Set")
                                               : QStringLiteral("/API/AlarmConfig/Disarming/Set");
    const QJsonObject data{{m_supportDisarmNewApi ? QStringLiteral("enable") : QStringLiteral("disarming"), state}};
    postAPI(path, QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}}, 267,
            kRequestTimeoutSec);
}

void DeviceIteminfo::analysisArmInfo(int type, QJsonObject reply, int status)
{
    if (status != kStatusJson) {
        qDebug() << "analysisArmInfo" << type << "failed, status" << status;
        return;
    }
    if (type != 266)
        return;
    const QJsonValue value = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("disarming"));
    if (value.isNull() || value.isUndefined())
        return;
    m_armState = value.toBool() ? 1 : 0;
    emit sendGetArmInfo();
}

// ---------------------------------------------------------------------------
// Push subscription and AI alarm switches

void DeviceIteminfo::getVVpush()
{
    if (m_realProtocol == kMediaPortProtocol) {
        if (!m_conn)
            return;
        static const QByteArray request =
            QJsonDocument(QJsonObject{{QStringLiteral("msgType"), QStringLiteral("getPushSubscribe")},
                                      {QStringLiteral("data"), QJsonObject()}})
                .toJson(QJsonDocument::Compact);
        startUsbQuery(request);
        return;
    }
    postAPI(QStringLiteral("/API/PushSubscribe/Get"), QJsonObject(), 225, kRequestTimeoutSec);
}

void DeviceIteminfo::startUsbQuery(const QByteArray &request)
{
    if (!m_conn)
        return;
    async_query_json_param param;
    std::memset(&param, 0, sizeof(param));
    param.json = request.constData();
    param.json_length = uint32_t(request.size());
    param.callback = &DeviceIteminfo::UsbQueryCallBack;
    param.user = this;
    m_conn->startAsyncQueryJson(&param);
}

void DeviceIteminfo::RecvSubscribe(int type, QJsonObject reply, int status)
{
    if (status != kStatusJson) {
        qDebug() << "RecvSubscribe" << type << "failed, status" << status;
        return;
    }
    if (type == 225)
        m_alarmSubscribe = reply.value(QStringLiteral("data")).toObject();
    else
        qDebug() << "RecvSubscribe" << type;
}

void DeviceIteminfo::GetAlarmSubscribe(QJsonObject obj) { m_alarmSubscribe = obj; }

void DeviceIteminfo::setFaceAlarm(QMap<qulonglong, bool> alarms) { m_faceAlarm = alarms; }

void DeviceIteminfo::setLPAlarm(QMap<qulonglong, bool> alarms) { m_lpAlarm = alarms; }
