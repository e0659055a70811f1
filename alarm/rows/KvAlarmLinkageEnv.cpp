#include "KvAlarmLinkageEnv.h"

#include "BlackListInfo.h"

#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvDevParamWrap.h"
#include "KvEMailManager.h"
#include "Model_ServiceLocator.h"
#include "alarm_modelitem.h"
#include "kvChannelAlarm.h"
#include "kvChannelData.h"

#include <QSplashScreen>

namespace {
KvAlarmLinkageEnv *g_linkageEnv = nullptr;
constexpr int kLinkageDirectLogin = 1;
// "function-customize/AlarmPopupTIME" without settings.
constexpr int kDefaultPopupSeconds = 6;

// Settings key of each alarm type's sound; every other type plays the motion sound.
const char *soundKey(int type)
{
    switch (type) {
    case ALARM_IO: return "sound/alarminput";
    case ALARM_VIDEO_LOSS: return "sound/videoexception";
    case ALARM_PID: return "sound/pidexception";
    case ALARM_LCD: return "sound/lcdexception";
    case ALARM_SOD: return "sound/sodexception";
    case ALARM_PIR: return "sound/pirexception";
    case ALARM_VIDEO_TAMPER: return "sound/vtrexception";
    case ALARM_PD: return "sound/pdexception";
    case ALARM_FD: return "sound/fdexception";
    case ALARM_CC: return "sound/ccexception";
    case ALARM_SOUND_DETECT: return "sound/sdexception";
    case ALARM_PERSON: return "sound/persondetection";
    case ALARM_OFFLINE: return "sound/offlineexception";
    case ALARM_PVD: return "sound/pvdexception";
    case ALARM_CD: return "sound/cdexception";
    case ALARM_QD: return "sound/qdexception";
    case ALARM_LPD: return "sound/lpdexception";
    case ALARM_RSD: return "sound/rsdexception";
    case ALARM_AD: return "sound/adexception";
    case ALARM_SENSOR: return "sound/sensorexception";
    case ALARM_INTRUSION: return "sound/intrusion";
    case ALARM_REGION_ENTRANCE: return "sound/regionentrance";
    case ALARM_REGION_EXITING: return "sound/regionexiting";
    case ALARM_FIRE: return "sound/firedetectexception";
    case ALARM_TEMPERATURE: return "sound/measureexception";
    default: return "sound/motiondetection";
    }
}
} // namespace

QList<kvChannelData *> KvAlarmLinkageEnv::channels(DeviceIteminfo *device, int channel)
{
    return alarm_modelitem::getChannel(device, channel);
}

const KvChannelAlarmConfig *KvAlarmLinkageEnv::config(kvChannelData *node)
{
    if (!node)
        return nullptr;
    return kvChannelAlarm::m_alarmChs.value(kvChannelAlarm::Key(node->getID(), true), nullptr);
}

bool KvAlarmLinkageEnv::armed(const KvChannelAlarmConfig *config, int type, const QDateTime &time)
{
    return kvChannelAlarm::checkAlarmConfig(config, type, time);
}

bool KvAlarmLinkageEnv::splashHidden()
{
    QSplashScreen *splash = Model_ServiceLocator::getStartSplashScreen();
    return !splash || splash->isHidden();
}

bool KvAlarmLinkageEnv::directLogin()
{
    return Model_ServiceLocator::kv_nLoginType == kLinkageDirectLogin;
}

int KvAlarmLinkageEnv::popupMode()
{
    const KvAppSettings *s = KvAppSettings::instance();
    return s ? s->function_customize_AlarmPopupMode.value() : 0;
}

int KvAlarmLinkageEnv::popupSeconds()
{
    const KvAppSettings *s = KvAppSettings::instance();
    return s ? s->function_customize_AlarmPopupTIME.value() : kDefaultPopupSeconds;
}

void KvAlarmPopupView::addBlacklistItem(kvChannelData *, BlackListInfo *info, int) { delete info; }

bool KvAlarmLinkageEnv::soundEnabled()
{
    const KvAppSettings *s = KvAppSettings::instance();
    return s && s->function_customize_AlarmSound.value();
}

QString KvAlarmLinkageEnv::soundFile(int type)
{
    const KvAppSettings *s = KvAppSettings::instance();
    KvAppSettingItemBase *item = s ? s->item(QLatin1String(soundKey(type))) : nullptr;
    return item ? item->valueVariant().toString() : QString();
}

KvAlarmLinkageEdition KvAlarmLinkageEnv::edition()
{
    KvAlarmLinkageEdition e;
    if (const KvAppSettings *s = KvAppSettings::instance()) {
        e.restrictAlarmTypes = s->isTolva;
        e.requireAlarmTypeChecked = s->isQuarn;
        // The edition whose face and plate records reach the linkage shows
        // them in the pop-up with their details.
        e.facePlateAlarmPopup = s->isFaceAlarmLinkageEdition;
        e.ipSpeakerSupport = s->ipSpeakerEnabled;
        e.deviceAlarmRecordDownload = s->isDeviceAlarmRecordDownloadEdition;
    }
    return e;
}

bool KvAlarmLinkageEnv::stopRecord() { return Model_ServiceLocator::getStopRecordbool(); }

bool KvAlarmLinkageEnv::stopCapture() { return Model_ServiceLocator::getStopCapbool(); }

bool KvAlarmLinkageEnv::emailEnabled()
{
    if (!KvEMailManager::isSupportEmail())
        return false;
    KvEMailManager *mail = KvEMailManager::GetEMailManager();
    return mail && mail->isEmailEnabled();
}

bool KvAlarmLinkageEnv::deviceRecordsChannel(kvChannelData *node)
{
    DeviceIteminfo *device = node ? node->getDevice() : nullptr;
    return device && device->m_paramWrap && device->m_paramWrap->getRecordState(int(node->getNO())) > 0;
}

void KvAlarmLinkageEnv::sendMail(const QString &subject, const QString &body)
{
    if (KvEMailManager *mail = KvEMailManager::GetEMailManager())
        mail->SendMail(subject, body, QString(), QByteArray());
}

KvAlarmLinkageEnv *KvAlarmLinkageEnv::get()
{
    static KvAlarmLinkageEnv defaults;
    return g_linkageEnv ? g_linkageEnv : &defaults;
}

void KvAlarmLinkageEnv::set(KvAlarmLinkageEnv *env)
{
    g_linkageEnv = env;
}
