// The light tab of the channel settings dialog: flood light, siren and the
// red and blue light, over SDK message 715, the device's HTTP interface or
// the ONVIF deterrence interface.
#include "PreviewVideoSetting.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "devBase.h"
#include "KvXPComboBox.h"

#include <QComboBox>
#include <QDebug>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QGroupBox>

namespace {

constexpr int kLightSetAll = 4;

// Fields of message 715 in the order the device lists them.
const char *const kLightKeys[] = {"chn",           "OperBtn",          "FlashLight",       "FloodLightMode",
                                  "FloodLightValue", "LineOutVolume",  "IntCrossSwitch",   "AudioAlarmSwitch",
                                  "PreviewAudioEnable", "SirenTime",   "SirenValue",       "SirenSwitch",
                                  "StrobeFrequency", "RedBlueLightSwitch"};

bool hasLightValue(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QString::fromLatin1(key));
    return !v.isUndefined() && !v.isNull();
}

void setIndexQuietly(QComboBox *box, int index)
{
    const QSignalBlocker block(box);
    box->setCurrentIndex(index);
}

void setSliderQuietly(QSlider *slider, QLabel *number, int value)
{
    const QSignalBlocker block(slider);
    slider->setValue(value);
    number->setText(QString::number(slider->value()));
}

} // namespace

void PreviewVideoSetting::stopHttpClient()
{
    if (m_device && m_device->m_onvifHttpClient) {
        kv_stop_http_client(m_device->m_onvifHttpClient);
        m_device->m_onvifHttpClient = nullptr;
    }
}

void PreviewVideoSetting::getLightInfo()
{
    switch (path()) {
    case SdkPath:
        if (m_dev) {
            const QJsonObject query{{QStringLiteral("data"), QString()},
                                    {QStringLiteral("type"), channelNo()},
                                    {QStringLiteral("message"), kMsgLight}};
            markLoading(LightGroup);
            m_dev->queryParam(QString::fromUtf8(QJsonDocument(query).toJson()), kMsgLight, this);
        }
        break;
    case HttpPath:
        if (postHttp(LightGet))
            markLoading(LightGroup);
        break;
    case OnvifPath:
        // The answer comes through a queued signal, never inside this call.
        m_device->queryOnvifLightConfig(&PreviewVideoSetting::OnvifLightQueryCallBack, this);
        if (m_device->m_onvifHttpClient)
            markLoading(LightGroup);
        break;
    default:
        break;
    }
}

void PreviewVideoSetting::onLightQueryResult(const QString &text)
{
    const QJsonObject obj = QJsonDocument::fromJson(text.toUtf8()).object();
    if (obj.isEmpty()) {
        markLoaded(LightGroup, false);
        return;
    }
    // Only what the device sent goes back to it; "OperBtn" is the command
    // and is written by every change.
    m_lightRecord = QJsonObject();
    m_lightKeys.clear();
    for (const char *key : kLightKeys) {
        if (qstrcmp(key, "OperBtn") != 0 && hasLightValue(obj, key)) {
            m_lightRecord.insert(QString::fromLatin1(key), obj.value(QString::fromLatin1(key)).toInt());
            m_lightKeys.insert(QString::fromLatin1(key));
        }
    }
    initLightInfo();
    m_ui->groupBox_light->setEnabled(true);
    markLoaded(LightGroup, true);
}

void PreviewVideoSetting::initLightInfo()
{
    Ui_PreviewVideoSetting &u = *m_ui;
    const auto field = [this](const char *key) { return m_lightRecord.value(QString::fromLatin1(key)).toInt(); };
    setIndexQuietly(u.m_pLightControl, field("FloodLightMode"));
    setIndexQuietly(u.combox_RbLight, field("RedBlueLightSwitch"));
    if (m_isIpc) {
        const int value = field("FloodLightValue");
        if (value == 0) {
            u.m_pLabLightSlider->hide();
            u.m_pLightLevelFrame->hide();
        } else {
            setSliderQuietly(u.m_pSetLightValue, u.m_pLabLightValue, value);
        }
    } else {
        setIndexQuietly(u.combox_Lightlevel, lightLevelIndex(field("FloodLightValue")));
    }
    setIndexQuietly(u.combox_StrobeFrequency, field("StrobeFrequency"));
    setIndexQuietly(u.combox_lightMode, field("FlashLight"));
    setIndexQuietly(u.m_pSirenControl, field("AudioAlarmSwitch"));
    setSliderQuietly(u.m_pSetSirenValue, u.m_pLabSirenValue, field("LineOutVolume"));
}

QString PreviewVideoSetting::lightText(int operation) const
{
    QJsonObject text;
    for (const char *key : kLightKeys) {
        const QString k = QString::fromLatin1(key);
        if (k == QLatin1String("OperBtn"))
            text.insert(k, operation);
        else if (m_lightKeys.contains(k))
            text.insert(k, m_lightRecord.value(k));
    }
    return QString::fromUtf8(QJsonDocument(text).toJson());
}

void PreviewVideoSetting::onLightGet(const QJsonObject &reply)
{
    Ui_PreviewVideoSetting &u = *m_ui;
    const QJsonObject d = reply.value(QStringLiteral("data")).toObject();
    if (d.isEmpty()) {
        markLoaded(LightGroup, false);
        completionCheck();
        return;
    }
    m_httpLight = d;
    setIndexQuietly(u.m_pLightControl, d.value(QStringLiteral("floodlight_switch")).toBool() ? 1 : 0);
    if (hasLightValue(d, "floodlight_value")) {
        setSliderQuietly(u.m_pSetLightValue, u.m_pLabLightValue, d.value(QStringLiteral("floodlight_value")).toInt());
    } else {
        for (QWidget *w : {static_cast<QWidget *>(u.m_pLabLightSlider), u.m_pLightLevelFrame,
                           static_cast<QWidget *>(u.label_lightLevel), static_cast<QWidget *>(u.combox_Lightlevel)})
            w->hide();
        setSliderQuietly(u.m_pSetLightValue, u.m_pLabLightValue, 1);
    }
    if (hasLightValue(d, "floodlight_mode")) {
        const int mode = d.value(QStringLiteral("floodlight_mode")).toInt();
        setIndexQuietly(u.combox_lightMode, mode);
        u.label_lightFrequency->setEnabled(mode == 1);
        u.combox_StrobeFrequency->setEnabled(mode == 1);
    } else {
        u.label_lightMode->hide();
        u.combox_lightMode->hide();
    }
    if (hasLightValue(d, "floodlight_strobe_frequency")) {
        setIndexQuietly(u.combox_StrobeFrequency, d.value(QStringLiteral("floodlight_strobe_frequency")).toInt());
    } else {
        u.label_lightFrequency->hide();
        u.combox_StrobeFrequency->hide();
    }
    setIndexQuietly(u.m_pSirenControl, d.value(QStringLiteral("audioAlarm_switch")).toBool() ? 1 : 0);
    if (hasLightValue(d, "audioAlarm_value")) {
        setSliderQuietly(u.m_pSetSirenValue, u.m_pLabSirenValue, d.value(QStringLiteral("audioAlarm_value")).toInt());
    } else {
        u.m_pLabSirenSlider->hide();
        u.m_pSirenLevelFrame->hide();
    }
    u.groupBox_light->setEnabled(true);
    setIndexQuietly(u.combox_RbLight, d.value(QStringLiteral("redBlueLight_switch")).toBool() ? 1 : 0);
    markLoaded(LightGroup, true);
    completionCheck();
}

void PreviewVideoSetting::OnvifLightQueryCallBack(const char *json, void *user)
{
    qDebug() << "OnvifLightQueryCallBack" << (json ? json : "");
    auto *dialog = static_cast<PreviewVideoSetting *>(user);
    const QJsonObject obj = QJsonDocument::fromJson(QByteArray(json ? json : "")).object();
    QMutexLocker lock(&MyMutex);
    if (SVec.contains(dialog))
        emit dialog->initOnvifLightParam(obj);
}

void PreviewVideoSetting::OnvifLightControlCallBack(const char *json, void *user)
{
    qDebug() << "OnvifLightControlCallBack" << (json ? json : "");
    auto *dialog = static_cast<PreviewVideoSetting *>(user);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json ? json : ""), &error);
    if (error.error != QJsonParseError::NoError)
        return;
    QMutexLocker lock(&MyMutex);
    if (SVec.contains(dialog))
        emit dialog->resControlOnvifLightParam(doc.object());
}

void PreviewVideoSetting::recvInitOnvifLightParam(QJsonObject obj)
{
    stopHttpClient();
    QJsonParseError error{};
    const QJsonDocument body =
        QJsonDocument::fromJson(obj.value(QStringLiteral("http_body")).toString().toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && body.isObject()) {
        m_onvifLight = body.object().value(QStringLiteral("channel_info")).toArray().at(0).toObject();
        initOnvifLightInfo();
        m_ui->groupBox_light->setEnabled(true);
        markLoaded(LightGroup, true);
    } else {
        markLoaded(LightGroup, false);
    }
    completionCheck();
}

void PreviewVideoSetting::initOnvifLightInfo()
{
    Ui_PreviewVideoSetting &u = *m_ui;
    const QJsonObject &o = m_onvifLight;
    setIndexQuietly(u.m_pLightControl, o.value(QStringLiteral("light_switch")).toBool() ? 1 : 0);
    setIndexQuietly(u.combox_RbLight, o.value(QStringLiteral("alarmlight_switch")).toBool() ? 1 : 0);
    if (m_isIpc) {
        const int value = o.value(QStringLiteral("flood_light_value")).toInt();
        if (value == 0) {
            u.m_pLabLightSlider->hide();
            u.m_pLightLevelFrame->hide();
        } else {
            setSliderQuietly(u.m_pSetLightValue, u.m_pLabLightValue, value);
        }
    }
    setIndexQuietly(u.combox_StrobeFrequency, o.value(QStringLiteral("strobe_frequency")).toInt());
    setIndexQuietly(u.combox_lightMode, o.value(QStringLiteral("flood_light_mode")).toInt());
    setIndexQuietly(u.m_pSirenControl, o.value(QStringLiteral("siren_alarm_switch")).toBool() ? 1 : 0);
    setSliderQuietly(u.m_pSetSirenValue, u.m_pLabSirenValue, o.value(QStringLiteral("siren_value")).toInt());
}

void PreviewVideoSetting::recvControlOnvifLightParam(QJsonObject obj)
{
    stopHttpClient();
    setMessageId(obj.value(QStringLiteral("status")).toString() == QLatin1String("success") ? TextSaveOk
                                                                                             : TextSaveFailed);
}

// ---- changes ---------------------------------------------------------------------------

void PreviewVideoSetting::setLightInfo(int kind)
{
    Ui_PreviewVideoSetting &u = *m_ui;
    switch (path()) {
    case OnvifPath:
        setMessageId(TextSending);
        m_device->setOnvifLightParam(QJsonObject(m_onvifLight), &PreviewVideoSetting::OnvifLightControlCallBack,
                                     this);
        return;
    case SdkPath: {
        const int operation = m_lightRecord.value(QStringLiteral("OperBtn")).toInt(OperLight);
        if (!m_dev) {
            changeNotSent();
            return;
        }
        m_pendingLightOps.insert(operation);
        setCloseEnabled(false);
        return;
    }
    case HttpPath: {
        static const char *const operations[] = {"All", "AudioAlarm", "Floodlight", "RedBlueLight"};
        m_httpLight[QStringLiteral("floodlight_switch")] = u.m_pLightControl->currentIndex() != 0;
        m_httpLight[QStringLiteral("floodlight_value")] = u.m_pSetLightValue->value();
        m_httpLight[QStringLiteral("floodlight_mode")] = u.combox_lightMode->currentIndex();
        m_httpLight[QStringLiteral("floodlight_strobe_frequency")] = u.combox_StrobeFrequency->currentIndex();
        m_httpLight[QStringLiteral("audioAlarm_switch")] = u.m_pSirenControl->currentIndex() != 0;
        m_httpLight[QStringLiteral("audioAlarm_value")] = u.m_pSetSirenValue->value();
        m_httpLight[QStringLiteral("operation_type")] =
            QString::fromLatin1(operations[(kind >= 1 && kind <= 3) ? kind : 0]);
        m_httpLight[QStringLiteral("redBlueLight_switch")] = u.combox_RbLight->currentIndex() == 1;
        qDebug() << "setLightInfo" << QJsonDocument(m_httpLight).toJson(QJsonDocument::Compact);
        postHttp(LightSet);
        return;
    }
    default:
        return;
    }
}

void PreviewVideoSetting::lightSwitchChanged(int index)
{
    if (path() == OnvifPath) {
        m_onvifLight[QStringLiteral("light_switch")] = index != 0;
    } else {
        m_lightRecord[QStringLiteral("FloodLightMode")] = index;
        m_lightRecord[QStringLiteral("OperBtn")] = OperLight;
    }
    setLightInfo(kLightSetAll);
}

void PreviewVideoSetting::lightValueChanged(int value)
{
    if (path() == OnvifPath) {
        m_onvifLight[QStringLiteral("flood_light_value")] = value;
    } else {
        setIndexQuietly(m_ui->m_pLightControl, 1);
        m_lightRecord[QStringLiteral("FloodLightMode")] = 1;
        m_lightRecord[QStringLiteral("OperBtn")] = OperLight;
        m_lightRecord[QStringLiteral("FloodLightValue")] = qBound(0, value, 255);
    }
    m_ui->m_pLabLightValue->setText(QString::number(value));
    setLightInfo(kLightSetAll);
}

void PreviewVideoSetting::sirenSwitchChanged(int index)
{
    if (path() == OnvifPath) {
        m_onvifLight[QStringLiteral("siren_alarm_switch")] = index != 0;
    } else {
        m_lightRecord[QStringLiteral("AudioAlarmSwitch")] = index;
        m_lightRecord[QStringLiteral("OperBtn")] = OperSiren;
    }
    setLightInfo(kLightSetAll);
}

void PreviewVideoSetting::sirenValueChanged(int value)
{
    if (path() == OnvifPath) {
        m_onvifLight[QStringLiteral("siren_value")] = value;
    } else {
        setIndexQuietly(m_ui->m_pSirenControl, 1);
        m_lightRecord[QStringLiteral("AudioAlarmSwitch")] = 1;
        m_lightRecord[QStringLiteral("OperBtn")] = OperSiren;
        m_lightRecord[QStringLiteral("SirenSwitch")] = 1;
        m_lightRecord[QStringLiteral("LineOutVolume")] = qBound(0, value, 255);
    }
    m_ui->m_pLabSirenValue->setText(QString::number(value));
    setLightInfo(kLightSetAll);
}

void PreviewVideoSetting::redBlueChanged(int index)
{
    if (path() == OnvifPath) {
        m_onvifLight[QStringLiteral("alarmlight_switch")] = index != 0;
    } else {
        m_lightRecord[QStringLiteral("RedBlueLightSwitch")] = index;
        m_lightRecord[QStringLiteral("OperBtn")] = OperLight;
    }
    setLightInfo(kLightSetAll);
}

void PreviewVideoSetting::SetLightComboxParams(int)
{
    Ui_PreviewVideoSetting &u = *m_ui;
    const int mode = u.combox_lightMode->currentIndex();
    if (path() == OnvifPath) {
        // The Tolva edition's ONVIF cameras take the mode and the strobe
        // frequency; the strobe row is there only in strobe mode. Other
        // editions send neither and only enable the row.
        if (!tolvaEdition()) {
            u.label_lightFrequency->setEnabled(mode == 1);
            u.combox_StrobeFrequency->setEnabled(mode == 1);
        } else if (sender() == u.combox_lightMode) {
            u.label_lightFrequency->setVisible(mode == 1);
            u.combox_StrobeFrequency->setVisible(mode == 1);
            m_onvifLight[QStringLiteral("flood_light_mode")] = mode;
        } else if (sender() == u.combox_StrobeFrequency) {
            m_onvifLight[QStringLiteral("strobe_frequency")] = u.combox_StrobeFrequency->currentIndex();
        }
    } else {
        m_lightRecord[QStringLiteral("FlashLight")] = mode;
        m_lightRecord[QStringLiteral("StrobeFrequency")] = u.combox_StrobeFrequency->currentIndex();
        // The level box speaks for the light value only when it changed: a
        // mode or strobe change would otherwise send the box's step (70 for a
        // device value of 50), a level the operator did not set.
        if (sender() == u.combox_Lightlevel)
            m_lightRecord[QStringLiteral("FloodLightValue")] = lightLevelValue(u.combox_Lightlevel->currentIndex());
        u.label_lightFrequency->setEnabled(mode == 1);
        u.combox_StrobeFrequency->setEnabled(mode == 1);
    }
    setLightInfo(kLightSetAll);
}

void PreviewVideoSetting::onLightSetResult(int result)
{
    if (m_pendingCount > 0)
        --m_pendingCount;
    if (result != 0)
        m_setOk = false;
}
