// The alarm pop-up screen's sound, two-way talk and the audio volumes of the
// shown channel on its device.
#include "AlarmVideoNewScreen.h"

#include "DeviceIteminfo.h"
#include "KvAlarmLiveView.h"
#include "KvClientSvgPushBtn.h"
#include "KvDevParamWrap.h"
#include "ResFun.h"
#include "httpObj.h"
#include "kvChannelData.h"

#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

namespace {
constexpr int kHttpTimeoutSec = 20;
constexpr int kOwnScheme = -1;
constexpr int kHttpOk = 200;
constexpr int kSvgFrames = 4;
constexpr int kSvgDirection = 2;

const QString kVersion = QStringLiteral("1.0");
const QString kChannelInfo = QStringLiteral("channel_info");
const QString kInVolume = QStringLiteral("in_volume");
const QString kOutVolume = QStringLiteral("out_volume");
const QString kReason = QStringLiteral("reason");

void loadPicture(KvClientSvgPushBtn *button, const QString &name)
{
    button->LoadImagePath(ResFun::GetPngResUrlByName(name, true, QStringLiteral("svg")), QString(), kSvgFrames,
                          kSvgDirection);
}
} // namespace

void AlarmVideoNewScreen::setVoicePicture(const QString &name)
{
    m_voicePicture = name;
    loadPicture(m_form.m_pBtnVoice, name);
}

void AlarmVideoNewScreen::setMicPicture(const QString &name)
{
    m_micPicture = name;
    loadPicture(m_form.m_pBtnMic, name);
}

void AlarmVideoNewScreen::audioOff()
{
    if (m_talk)
        onMicClicked();
    if (m_sound)
        onVoiceClicked();
}

void AlarmVideoNewScreen::onVoiceClicked()
{
    if (!m_view || !m_view->hasVideoWindow())
        return;
    if (m_sound) {
        m_sound = false;
        setVoicePicture(QStringLiteral("Alarm/AlarmvoiceOff"));
        m_view->closeSound();
    } else {
        m_sound = true;
        setVoicePicture(QStringLiteral("Alarm/AlarmvoiceOn"));
        m_view->openSound();
    }
}

void AlarmVideoNewScreen::onMicClicked()
{
    if (!m_view || !m_view->hasVideoWindow())
        return;
    if (m_talk) {
        m_talk = false;
        setMicPicture(QStringLiteral("Alarm/AlarmmicOff"));
        m_view->closeTalk();
    } else {
        m_talk = true;
        setMicPicture(QStringLiteral("Alarm/AlarmmicOn"));
        m_view->openTalk();
    }
}

void AlarmVideoNewScreen::rebindAudio(kvChannelData *channel)
{
    DeviceIteminfo *device = channel->getDevice();
    // A device without its abilities keeps the previous audio device.
    if (!device || !device->m_paramWrap)
        return;
    if (m_audioDevice && m_audioDevice != device)
        disconnect(m_audioDevice, &DeviceIteminfo::sendVoiceChangeInfo, this, &AlarmVideoNewScreen::analysisObject);
    if (m_audioDevice != device) {
        m_audioDevice = device;
        connect(device, &DeviceIteminfo::sendVoiceChangeInfo, this, &AlarmVideoNewScreen::analysisObject,
                Qt::UniqueConnection);
    }
    m_form.m_pBtnMic->setEnabled(device->m_paramWrap->isSupportChannelTalk(int(channel->getNO())));
    getVoice();
}

void AlarmVideoNewScreen::getVoice()
{
    if (!m_audioDevice || !m_audioDevice->m_httpObj)
        return;
    m_audioDevice->m_httpObj->postAPI(QStringLiteral("/API/DeviceConfig/Audio/Get"),
                                      QJsonObject{{QStringLiteral("version"), kVersion}}, kVolumeReadType,
                                      kHttpTimeoutSec, kOwnScheme);
}

void AlarmVideoNewScreen::analysisObject(int type, QJsonObject reply, int failed)
{
    if (failed != 0 || type != kVolumeReadType)
        return;
    const QJsonValue status = reply.value(QStringLiteral("htt_status"));
    if (status.isUndefined() || status.toInt() != kHttpOk)
        return;
    GetMicVoiceInfo(reply);
}

void AlarmVideoNewScreen::GetMicVoiceInfo(const QJsonObject &reply)
{
    m_audioConfig = reply.value(QStringLiteral("data")).toObject();
    kvChannelData *shown = shownChannel();
    if (!shown || !m_audioDevice || shown->getDevice() != m_audioDevice)
        return;
    const QJsonObject member = m_audioConfig.value(kChannelInfo)
                                   .toObject()
                                   .value(m_audioDevice->getBoardChName(int(shown->getNO())))
                                   .toObject();
    AlarmVideoNewScreenForm &f = m_form;
    // A channel without audio settings disables the controls; the next
    // channel that has them makes them usable again.
    const bool supported = !member.contains(kReason) || member.value(kReason).isNull();
    for (QWidget *w : std::initializer_list<QWidget *>{f.m_pSliderVolmeIn, f.m_pSliderVolmeOut, f.m_pSpinBoxVolmeIn,
                                                        f.m_pSpinBoxVolmeOut})
        w->setEnabled(supported);
    if (!supported)
        return;
    const QSignalBlocker b1(f.m_pSliderVolmeIn);
    const QSignalBlocker b2(f.m_pSpinBoxVolmeIn);
    const QSignalBlocker b3(f.m_pSliderVolmeOut);
    const QSignalBlocker b4(f.m_pSpinBoxVolmeOut);
    const int in = member.value(kInVolume).toInt();
    const int out = member.value(kOutVolume).toInt();
    f.m_pSliderVolmeIn->setValue(in);
    f.m_pSpinBoxVolmeIn->setValue(in);
    f.m_pSliderVolmeOut->setValue(out);
    f.m_pSpinBoxVolmeOut->setValue(out);
}

void AlarmVideoNewScreen::onSliderVolumeChanged(QSpinBox *box, int value)
{
    {
        const QSignalBlocker block(box);
        box->setValue(value);
    }
    m_volumeTimer->start();
}

void AlarmVideoNewScreen::onSpinBoxVolmeInChange(int value)
{
    const QSignalBlocker block(m_form.m_pSliderVolmeIn);
    m_form.m_pSliderVolmeIn->setValue(value);
}

void AlarmVideoNewScreen::onSpinBoxVolmeOutChange(int value)
{
    const QSignalBlocker block(m_form.m_pSliderVolmeOut);
    m_form.m_pSliderVolmeOut->setValue(value);
}

void AlarmVideoNewScreen::clearNotSupport()
{
    QJsonObject info = m_audioConfig.value(kChannelInfo).toObject();
    for (auto it = info.begin(); it != info.end();) {
        const QJsonValue reason = it.value().toObject().value(kReason);
        if (!reason.isUndefined() && !reason.isNull())
            it = info.erase(it);
        else
            ++it;
    }
    m_audioConfig.insert(kChannelInfo, info);
}

void AlarmVideoNewScreen::SetMicVoiceInfo()
{
    clearNotSupport();
    kvChannelData *shown = shownChannel();
    QJsonObject info = m_audioConfig.value(kChannelInfo).toObject();
    if (!shown || !m_audioDevice || shown->getDevice() != m_audioDevice || info.isEmpty())
        return;
    const QString key = m_audioDevice->getBoardChName(int(shown->getNO()));
    QJsonObject member = info.value(key).toObject();
    member.insert(kInVolume, m_form.m_pSliderVolmeIn->value());
    member.insert(kOutVolume, m_form.m_pSliderVolmeOut->value());
    info.insert(key, member);
    m_audioConfig.insert(QStringLiteral("page_type"), QStringLiteral("ChannelConfig"));
    m_audioConfig.insert(kChannelInfo, info);
    if (!m_audioDevice->m_httpObj)
        return;
    m_audioDevice->m_httpObj->postAPI(QStringLiteral("/API/DeviceConfig/Audio/Set"),
                                      QJsonObject{{QStringLiteral("version"), kVersion},
                                                  {QStringLiteral("data"), m_audioConfig}},
                                      kVolumeWriteType, kHttpTimeoutSec, kOwnScheme);
}
