// The live view page's sound button and the value pop-ups of the sound,
// the white light and the siren.
#include "KvPreview.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvClientSvgPushBtn.h"
#include "KvAppSettings.h"
#include "KvDevParamWrap.h"
#include "KvFaceAlarmReport.h"
#include "KvLightWidget.h"
#include "httpObj.h"
#include "KvPreviewEnv.h"
#include "KvVideoScreen.h"
#include "KvVolumeWidget.h"
#include "Model_MsgHelper.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "ResFun.h"
#include "VideoControlBarManager.h"
#include "kvChannelData.h"

#include <QCursor>
#include <QJsonArray>
#include <QRegularExpression>

namespace {
const QString kData = QStringLiteral("data");

QJsonObject range(const QJsonObject &data, const char *key) { return data.value(QLatin1String(key)).toObject(); }
} // namespace

void KvPreview::createSoundPanels()
{
    m_pSoundPanel = new KvVolumeWidget(this);
    m_pSoundPanel->init(KvVolumeWidget::kSound);
    m_pLightValueWidget = new KvVolumeWidget(this);
    m_pLightValueWidget->init(KvVolumeWidget::kLight);
    m_pAudioAlarmWidget = new KvVolumeWidget(this);
    m_pAudioAlarmWidget->init(KvVolumeWidget::kSiren);
    for (KvVolumeWidget *p : {m_pSoundPanel, m_pLightValueWidget, m_pAudioAlarmWidget}) {
        p->hide();
        connect(p, &KvVolumeWidget::volumepageclose, this, &KvPreview::volumepagecloseRes);
    }
    connect(m_pSoundPanel, &KvVolumeWidget::setVolumeReq, this, &KvPreview::setVolumeResp);
    connect(m_pSoundPanel, &KvVolumeWidget::SoundControlReq, this, &KvPreview::setSoundResp);
    connect(m_pLightValueWidget, &KvVolumeWidget::setVolumeReq, this, &KvPreview::setLightValueResp);
    connect(m_pLightValueWidget, &KvVolumeWidget::SoundControlReq, this, &KvPreview::setLightResp);
    connect(m_pAudioAlarmWidget, &KvVolumeWidget::setVolumeReq, this, &KvPreview::setAudioAlarmValueResp);
    connect(m_pAudioAlarmWidget, &KvVolumeWidget::SoundControlReq, this, &KvPreview::setAudioAlarmResp);
    connect(button(QStringLiteral("m_pBtnVolume")), &QPushButton::clicked, this, &KvPreview::doSoundButtonClicked);
    if (DeviceIteminfo *direct = deviceLogin() ? KvPreviewEnv::loginDevice() : nullptr)
        connect(direct, &DeviceIteminfo::updateFloodLightBtnStatus, this, &KvPreview::OnUpdateFloodLightBtnStaus);
    // The deterrence-light pop-ups of the dark scheme: white (0) and red-blue (1).
    m_pLightWidget = new KvLightWidget(this);
    m_pLightWidget->setLightType(0);
    m_pRedBlueWidget = new KvLightWidget(this);
    m_pRedBlueWidget->setLightType(1);
    for (KvLightWidget *w : {m_pLightWidget, m_pRedBlueWidget}) {
        w->hide();
        connect(w, &KvLightWidget::openLight, this, &KvPreview::openLightorRed);
    }
}

bool KvPreview::showDeterrencePopup(KvLightWidget *popup, KvClientSvgPushBtn *btn)
{
    const KvAppSettings *s = KvAppSettings::instance();
    DeviceIteminfo *dev = m_pCurChannel ? m_pCurChannel->getDevice() : nullptr;
    if (!s || !s->darkSchemeEdition || !dev)
        return false;
    popup->adjustSize();
    const QPoint topLeft = btn->mapToGlobal(QPoint(0, 0));
    popup->move(topLeft.x(), topLeft.y() - 1 - popup->height());
    popup->getLightTime(dev, int(m_pCurChannel->getNO()));
    btn->setChecked(popup->openStatus());
    popup->show();
    return true;
}

void kvpvInstallLightBridge()
{
    KvLightDeviceBridge bridge;
    bridge.object = [](DeviceIteminfo *device) -> QObject * { return device; };
    bridge.postAPI = [](DeviceIteminfo *device, const QString &path, const QJsonObject &body, int msgType) {
        if (device && device->m_httpObj)
            device->m_httpObj->postAPI(path, body, msgType, KvPreview::kLightRequestSeconds);
    };
    KvLightWidget::setDeviceBridge(bridge);
}

void KvPreview::hideSoundPanels()
{
    for (KvVolumeWidget *p : {m_pSoundPanel, m_pLightValueWidget, m_pAudioAlarmWidget})
        if (p) {
            p->hide();
            p->setOpen(false);
        }
}

PreviewVideo *KvPreview::currentVideo() const
{
    PreviewVideoFrame *f = m_pVideoScreen->selectedVideo();
    return f && f->channel() ? f->video() : nullptr;
}

void KvPreview::applySoundSelection(PreviewVideoFrame *frame)
{
    KvClientSvgPushBtn *volume = button(QStringLiteral("m_pBtnVolume"));
    if (!frame) {
        volume->setEnabled(false);
        button(QStringLiteral("m_pBtnLight"))->setEnabled(false);
        button(QStringLiteral("m_pBtnBuzzer"))->setEnabled(false);
        m_pSoundPanel->hide();
        return;
    }
    if (!frame->channel()) {
        for (const char *n : {"m_pBtnVolume", "m_pBtnLight", "m_pBtnBuzzer", "m_pBtnRBLight"})
            button(QString::fromLatin1(n))->setEnabled(false);
        if (m_pVideoScreen->isAllPreviewStop())
            setSoundButtonOff();
        m_pSoundPanel->hide();
        return;
    }
    volume->setEnabled(true);
    PreviewVideo *v = frame->video();
    if (m_pSoundPanel->isSoundOn() && v->isPlaying()) {
        v->openSound();
        v->setVolumeResp(m_pSoundPanel->volume());
    }
    if (frame->channel()->getDevice()) {
        for (KvVolumeWidget *p : {m_pLightValueWidget, m_pAudioAlarmWidget}) {
            p->hide();
            p->setOpen(false);
        }
    }
}

void KvPreview::placePanel(KvVolumeWidget *panel, QWidget *btn)
{
    // Left edges aligned, the pop-up's bottom one pixel above the button.
    panel->adjustSize();
    const QPoint topLeft = btn->mapToGlobal(QPoint(0, 0));
    panel->move(topLeft.x(), topLeft.y() - 1 - panel->height());
}

void KvPreview::togglePanel(KvVolumeWidget *panel, QWidget *btn)
{
    if (panel->isOpen()) {
        panel->hide();
        panel->setOpen(false);
        return;
    }
    placePanel(panel, btn);
    panel->show();
    panel->setOpen(true);
    for (KvVolumeWidget *p : {m_pSoundPanel, m_pLightValueWidget, m_pAudioAlarmWidget})
        if (p != panel) {
            p->hide();
            p->setOpen(false);
        }
}

void KvPreview::volumepagecloseRes()
{
    auto *panel = qobject_cast<KvVolumeWidget *>(sender());
    if (!panel)
        return;
    const char *name = panel == m_pSoundPanel ? "m_pBtnVolume" : panel == m_pLightValueWidget ? "m_pBtnLight" : "m_pBtnBuzzer";
    QWidget *btn = button(QString::fromLatin1(name));
    const QRect onScreen(btn->mapToGlobal(QPoint(0, 0)), btn->size());
    // A click on the pop-up's own button closed it: that click's handler
    // clears the flag, so the pop-up stays closed.
    if (!onScreen.contains(QCursor::pos()))
        panel->setOpen(false);
}

void KvPreview::doSoundButtonClicked()
{
    m_pVideoScreen->controlBar()->hideControlBar();
    PreviewVideo *v = currentVideo();
    DeviceIteminfo *dev = v ? m_pCurChannel ? m_pCurChannel->getDevice() : nullptr : nullptr;
    KvDevParamWrap *wrap = dev ? dev->m_paramWrap : nullptr;
    if (!wrap)
        return;
    if (dev->getfactoryType() != 0 || wrap->isSupportAudio()) {
        if (!v->isPlaying())
            return;
        if (m_pSoundPanel->isOpen()) {
            // The click on the button has closed the pop-up already (it is a
            // pop-up); it stays closed.
            m_pSoundPanel->hide();
            m_pSoundPanel->setOpen(false);
            return;
        }
        togglePanel(m_pSoundPanel, button(QStringLiteral("m_pBtnVolume")));
        return;
    }
    if (Model_MsgHelper *m = Msg())
        m->setMsg(LoadStringFromID(kMsgNoSound), false, 0, false, kMsgMs, true);
}

void KvPreview::setVolumeResp(int volume)
{
    if (PreviewVideo *v = currentVideo())
        v->setVolumeResp(volume);
}

void KvPreview::setSoundResp(bool on)
{
    PreviewVideo *v = currentVideo();
    if (!v)
        return;
    KvClientSvgPushBtn *volume = button(QStringLiteral("m_pBtnVolume"));
    v->setSound(on);
    const QString image = on ? QStringLiteral("preview/sound") : QStringLiteral("preview/sound_off");
    volume->LoadImagePath(ResFun::GetPngResUrlByName(image, true, QStringLiteral("svg")), QString(), 4, 2);
    if (on && v->isPlaying())
        v->setVolumeResp(m_pSoundPanel->volume());
}

void KvPreview::setSoundButtonOff()
{
    KvClientSvgPushBtn *volume = button(QStringLiteral("m_pBtnVolume"));
    volume->LoadImagePath(ResFun::GetPngResUrlByName(QStringLiteral("preview/sound_off"), true, QStringLiteral("svg")),
                          QString(), 4, 2);
    volume->setEnabled(false);
    m_pSoundPanel->Reset(false, KvVolumeWidget::kInitialValue, 0, KvVolumeWidget::kMax);
    m_pSoundPanel->hide();
}

void KvPreview::openOrCloseSoundForPageChange(bool leaving)
{
    PreviewVideo *v = currentVideo();
    if (!v)
        return;
    if (leaving) {
        if (m_pSoundPanel->isSoundOn())
            v->closeSound();
        m_pVideoScreen->controlBar()->setFishDialog(false);
        m_pVideoScreen->controlBar()->setPtzDialog(false);
    } else if (m_pSoundPanel->isSoundOn()) {
        v->openSound();
    }
}

void KvPreview::resetLightPanels(quint64 device, const QString &channel)
{
    const QJsonObject data = m_lights.info(device, channel).value(kData).toObject();
    const QJsonObject lightRange = range(data, "floodlight_value_range");
    const QJsonObject sirenRange = range(data, "audioAlarm_value_range");
    m_pLightValueWidget->Reset(data.value(QStringLiteral("floodlight_switch")).toBool(),
                               data.value(QStringLiteral("floodlight_value")).toInt(),
                               lightRange.value(QStringLiteral("min")).toInt(), lightRange.value(QStringLiteral("max")).toInt());
    m_pAudioAlarmWidget->Reset(data.value(QStringLiteral("audioAlarm_switch")).toBool(),
                               data.value(QStringLiteral("audioAlarm_value")).toInt(),
                               sirenRange.value(QStringLiteral("min")).toInt(), sirenRange.value(QStringLiteral("max")).toInt());
}

void KvPreview::writeLight(const QString &key, const QJsonValue &value, const QString &operation)
{
    DeviceIteminfo *dev = m_pCurChannel ? m_pCurChannel->getDevice() : nullptr;
    if (!dev)
        return;
    const QJsonObject body =
        m_lights.writeStored(dev->deviceId(), dev->getBoardChName(int(m_pCurChannel->getNO())), key, value, operation);
    if (!body.isEmpty())
        setChnHttpInfo(m_pCurChannel, KvPreviewLights::kWriteType, body);
}

void KvPreview::setLightValueResp(int value)
{
    writeLight(QStringLiteral("floodlight_value"), value, QStringLiteral("Floodlight"));
}

void KvPreview::setLightResp(bool on)
{
    writeLight(QStringLiteral("floodlight_switch"), on, QStringLiteral("Floodlight"));
}

void KvPreview::setAudioAlarmValueResp(int value)
{
    writeLight(QStringLiteral("audioAlarm_value"), value, QStringLiteral("AudioAlarm"));
}

void KvPreview::setAudioAlarmResp(bool on)
{
    if (!m_pCurChannel)
        return;
    if (on) {
        if (!confirmSiren()) {
            m_pAudioAlarmWidget->init(KvVolumeWidget::kSiren);
            return;
        }
        auto *v = qobject_cast<PreviewVideo *>(m_pCurVideo);
        if (v && v->isTalkOpen()) {
            // A siren during two-way talk would drown the talk.
            m_pAudioAlarmWidget->init(KvVolumeWidget::kSiren);
            if (Model_MsgHelper *m = Msg())
                m->setMsg(LoadStringFromID(kMsgLightFailed), false, 0, false, kMsgMs, true);
            return;
        }
    }
    writeLight(QStringLiteral("audioAlarm_switch"), on, QStringLiteral("AudioAlarm"));
}

void KvPreview::analysisHttpAlaram(QJsonObject report)
{
    if (report.value(QStringLiteral("result")).toString() != QLatin1String("success") || !m_pCurChannel)
        return;
    const QJsonArray alarms = report.value(kData).toObject().value(QStringLiteral("alarm_list")).toArray();
    if (alarms.isEmpty())
        return;
    const QJsonArray channels = alarms.at(0).toObject().value(QStringLiteral("channel_alarm")).toArray();
    const QJsonObject first = channels.at(0).toObject();
    // The whole number at the end of the channel's name is compared.
    const QRegularExpressionMatch number =
        QRegularExpression(QStringLiteral("(\\d+)$")).match(first.value(QStringLiteral("channel")).toString());
    if (!number.hasMatch() || number.captured(1).toULongLong() != m_pCurChannel->getNO() + 1)
        return;
    const QJsonObject lights = first.value(QStringLiteral("Floodlight_AudioAlarm")).toObject();
    DeviceIteminfo *dev = m_pCurChannel->getDevice();
    if (lights.isEmpty() || !dev)
        return;
    const bool siren = lights.value(QStringLiteral("audioAlarm_switch")).toBool();
    const bool light = lights.value(QStringLiteral("floodlight_switch")).toBool();
    const bool redBlue = lights.value(QStringLiteral("redBlueLight_switch")).toBool();
    m_pLightValueWidget->recvHttpAlarmInfo(light, lights.value(QStringLiteral("floodlight_value")).toInt());
    m_pAudioAlarmWidget->recvHttpAlarmInfo(siren, lights.value(QStringLiteral("audioAlarm_value")).toInt());
    const QString ch = dev->getBoardChName(int(m_pCurChannel->getNO()));
    m_lights.mergeSwitches(dev->deviceId(), ch, light, siren, redBlue);
    button(QStringLiteral("m_pBtnLight"))->setChecked(light);
    button(QStringLiteral("m_pBtnBuzzer"))->setChecked(siren);
    button(QStringLiteral("m_pBtnRBLight"))->setChecked(redBlue);
}

void KvPreview::openLightorRed(bool open, int lightType)
{
    DeviceIteminfo *dev = m_pCurChannel ? m_pCurChannel->getDevice() : nullptr;
    if (lightType == 0) {
        button(QStringLiteral("m_pBtnLight"))->setChecked(open);
        writeLight(QStringLiteral("floodlight_switch"), open, QStringLiteral("Floodlight"));
    } else if (lightType == 1) {
        button(QStringLiteral("m_pBtnRBLight"))->setChecked(open);
        if (dev)
            setChnHttpInfo(m_pCurChannel, KvPreviewLights::kWriteType,
                           m_lights.writeRedBlue(dev->deviceId(), dev->getBoardChName(int(m_pCurChannel->getNO())), open));
    }
}

void KvPreview::OnUpdateFloodLightBtnStaus(QJsonObject status)
{
    PreviewVideo *v = currentVideo();
    if (!v || !v->channel() || status.value(QStringLiteral("chn")).toInt(-1) != int(v->channel()->getNO()))
        return;
    const struct {
        const char *key;
        const char *button;
    } kKeys[] = {{"FloodLightMode", "m_pBtnLight"}, {"AudioAlarmSwitch", "m_pBtnBuzzer"}, {"RedBlueLightSwitch", "m_pBtnRBLight"}};
    for (const auto &k : kKeys) {
        const QJsonValue value = status.value(QLatin1String(k.key));
        if (!value.isUndefined() && !value.isNull())
            button(QString::fromLatin1(k.button))->setChecked(value.toInt() == 1);
    }
}
