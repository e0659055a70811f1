// Control of the open file of the local player: play states, speed ladder,
// slider, sound, snapshots, the player's statuses, zoom and fisheye.
#include "Widget_Menu_OpenVideo.h"

#include "CXmlLanguage.h"
#include "FileSearch.h"
#include "KvClientSvgPushBtn.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvFisheyeModeWidget.h"
#include "KvVolumeWidget.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "devBase.h"
#include "kvPlayerListItem.h"

#include <QCursor>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QSlider>
#include <QTimer>

namespace {

constexpr int kOcTimeBuffer = 64;
constexpr int kOcPerMille = 1000;
constexpr int kOcMsgNoTime = 650;
constexpr int kOcMsgSoundOn = 655;
constexpr int kOcMsgSoundOff = 656;
constexpr int kOcMsgCapture = 657;
constexpr int kOcMsgCheckFailed = 2396;
constexpr int kOcCheckFailedMs = 10000;
constexpr int kOcTextSingle = 244;
const char *const kOcTimeFormat = "yyyy-MM-dd hh:mm:ss";

struct OcSpeed {
    const char *operation;
    const char *shown;
};
constexpr OcSpeed kOcSpeeds[] = {{"normal", ""},          {"16 times slower", "1/16"}, {"8 times slower", "1/8"},
                                 {"4 times slower", "1/4"}, {"2 times slower", "1/2"},   {"normal", ""},
                                 {"2 times faster", "x2"},  {"4 times faster", "x4"},    {"8 times faster", "x8"},
                                 {"16 times faster", "x16"}};

const OcSpeed &ocSpeed(int index) { return kOcSpeeds[index >= 1 && index <= 9 ? index : 0]; }

QByteArray ocCompact(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

QString ocClock(qint64 seconds)
{
    return KvTime::toString(QTime(0, 0).addSecs(int(seconds % 86400)), QStringLiteral("hh:mm:ss"));
}

int ocPerMille(double fraction)
{
    const int v = int(fraction * kOcPerMille);
    return v < 2 ? 1 : v;
}

} // namespace

QString Widget_Menu_OpenVideo::speedText() const { return m_speed->text(); }

QString Widget_Menu_OpenVideo::timeText() const { return m_time->text(); }

void Widget_Menu_OpenVideo::changeBtnStatus(unsigned long long state)
{
    const bool known = state <= SpeedChanged;
    const bool controls = state == Playing || state == SpeedChanged;
    playBtn->setEnabled(known);
    stopBtn->setEnabled(known && state != Stopped);
    for (QWidget *w : {static_cast<QWidget *>(fastBtn), static_cast<QWidget *>(slowBtn),
                       static_cast<QWidget *>(single_stepBtn), static_cast<QWidget *>(zoomBtn),
                       static_cast<QWidget *>(captureBtn), static_cast<QWidget *>(soundBtn),
                       static_cast<QWidget *>(m_slider), static_cast<QWidget *>(fishBtn)})
        w->setEnabled(controls);
    if (state == Playing || state == Stopped || !known)
        m_speed->clear();
    if (state == Playing)
        setButtonLook(playBtn, "playback/Controlbar_pause", 175);
    else
        setButtonLook(playBtn, "playback/Controlbar_play", 190);
    if (state == Stopped)
        m_time->setText(LoadStringFromID(kOcMsgNoTime));
    m_nPlayState = int(state);
}

void Widget_Menu_OpenVideo::setButtonLook(KvClientSvgPushBtn *b, const char *image, int tip)
{
    setButton(b, image, tip);
    b->setIconSize(QSize(24, 24));
}

int Widget_Menu_OpenVideo::pause_(const QString &operation)
{
    return devBase::setLocalPlayMode(m_nVendor, m_hPlay,
                                     ocCompact(QJsonObject{{QStringLiteral("operation type"), operation}}).constData());
}

int Widget_Menu_OpenVideo::updateSpeedStatus()
{
    const OcSpeed &s = ocSpeed(m_nSpeed);
    m_speed->setText(QLatin1String(s.shown));
    const int r = pause_(QLatin1String(s.operation));
    if (r == 0)
        playBtn->setEnabled(true);
    return r;
}

void Widget_Menu_OpenVideo::slow()
{
    if (!m_hPlay)
        return;
    const int previous = m_nSpeed;
    if (m_bSingleFrame) {
        m_nSpeed = 4;
        m_bSingleFrame = false;
    } else if (m_nSpeed <= 1) {
        return;
    } else {
        --m_nSpeed;
    }
    if (updateSpeedStatus() != -1)
        changeBtnStatus(SpeedChanged);
    else
        m_nSpeed = previous;
}

void Widget_Menu_OpenVideo::fast()
{
    if (!m_hPlay)
        return;
    const int previous = m_nSpeed;
    if (m_bSingleFrame) {
        m_nSpeed = 6;
        m_bSingleFrame = false;
    } else if (m_nSpeed >= 9) {
        return;
    } else {
        ++m_nSpeed;
    }
    if (updateSpeedStatus() != -1)
        changeBtnStatus(SpeedChanged);
    else
        m_nSpeed = previous;
}

void Widget_Menu_OpenVideo::single_step()
{
    if (!m_hPlay)
        return;
    m_bSingleFrame = false;
    if (pause_(QStringLiteral("single frame")) != 0)
        return;
    m_bSingleFrame = true;
    changeBtnStatus(SpeedChanged);
    m_speed->setText(LoadStringFromID(kOcTextSingle));
    fishBtn->setEnabled(false);
    playBtn->setEnabled(true);
}

void Widget_Menu_OpenVideo::pause()
{
    if (pause_(QStringLiteral("pause")) != 0)
        return;
    m_bPausedByPause = true;
    const int stored = m_nPlayState == SpeedChanged ? SpeedChanged : Paused;
    changeBtnStatus(Paused);
    m_nPlayState = stored;
}

void Widget_Menu_OpenVideo::stop()
{
    if (!m_hPlay)
        return;
    m_volume->Reset(false, KvVolumeWidget::kInitialValue, 0, KvVolumeWidget::kMax);
    m_volume->hide();
    if (m_bSoundOn)
        setSoundResp(false);
    if (m_bZoom)
        zoom();
    if (m_bFisheye) {
        m_fisheyePanel->resetFishBtn();
        m_fisheyePanel->hide();
        fishBtn->setChecked(false);
        devBase::setLocalFisheyeMode(m_nVendor, m_hPlay, kvFISHEYE_COMB_TYPE_E(kDefaultFisheyeMode));
    }
    m_posTimer->stop();
    m_video->RenderImageBySdk(false);
    devBase::stopLocalPlay(m_nVendor, m_hPlay);
    m_hPlay = nullptr;
    m_bZoom = false;
    publishZoom();
    m_bPausedByPause = false;
    m_bSingleFrame = false;
    m_bFisheye = false;
    m_nSpeed = kNormalSpeed;
    m_slider->setValue(0);
    changeBtnStatus(Stopped);
}

void Widget_Menu_OpenVideo::OnTimer()
{
    char buffer[kOcTimeBuffer] = {};
    if (devBase::getLocalCurTime(m_nVendor, m_hPlay, buffer, kOcTimeBuffer) < 0)
        return;
    const QString text = QString::fromUtf8(buffer, int(qstrnlen(buffer, kOcTimeBuffer)));
    if (m_nVendor == 1 || m_nVendor == 2) {
        updatePlaySlider(text.toUInt());
        return;
    }
    updatePlaySlider(text);
    m_strCurTime = text;
}

void Widget_Menu_OpenVideo::updatePlaySlider(const QString &time)
{
    const QDateTime current = QDateTime::fromString(time, QLatin1String(kOcTimeFormat));
    const QDateTime begin = QDateTime::fromString(m_strBegin, QLatin1String(kOcTimeFormat));
    const QDateTime end = QDateTime::fromString(m_strEnd, QLatin1String(kOcTimeFormat));
    const qint64 total = begin.secsTo(end);
    const qint64 elapsed = begin.secsTo(current);
    m_slider->setValue(ocPerMille(total > 0 ? double(elapsed) / double(total) : 0.0));
    m_time->setText(QStringLiteral("%1/%2").arg(ocClock(elapsed), ocClock(total)));
}

void Widget_Menu_OpenVideo::updatePlaySlider(unsigned int position)
{
    m_slider->setValue(ocPerMille(m_nTotal > 0 ? double(position) / double(m_nTotal) : 0.0));
    m_time->setText(QStringLiteral("%1/%2").arg(ocClock(position), ocClock(m_nTotal)));
}

void Widget_Menu_OpenVideo::videoSliderPressed()
{
    if (m_posTimer->isActive()) {
        m_bTimerWasRunning = true;
        m_posTimer->stop();
    }
}

void Widget_Menu_OpenVideo::videoSliderReleased(int value)
{
    const int perMille = value == -1 ? m_nLastMoved + 1 : value;
    if (!m_hPlay)
        return;
    const double fraction = double(perMille) / kOcPerMille;
    QString target;
    if (m_nVendor == 1 || m_nVendor == 2) {
        target = QString::number(quint64(double(m_nTotal) * fraction));
    } else {
        const QDateTime begin = QDateTime::fromString(m_strBegin, QLatin1String(kOcTimeFormat));
        const QDateTime end = QDateTime::fromString(m_strEnd, QLatin1String(kOcTimeFormat));
        target = KvDateTime::toString(begin.addSecs(qint64(double(begin.secsTo(end)) * fraction)),
                                      QLatin1String(kOcTimeFormat));
    }
    if (m_bTimerWasRunning)
        m_posTimer->start();
    devBase::switchLocalPlayTime(m_nVendor, m_hPlay, target.toUtf8().constData());
}

void Widget_Menu_OpenVideo::sound()
{
    if (!m_hPlay)
        return;
    if (m_volume->isOpen()) {
        m_volume->hide();
        m_volume->setOpen(false);
        return;
    }
    const QPoint at = soundBtn->mapToGlobal(QPoint(0, 0));
    m_volume->move(at.x(), at.y() - 1 - m_volume->height());
    m_volume->show();
    m_volume->setOpen(true);
}

void Widget_Menu_OpenVideo::setSoundResp(bool on)
{
    devBase::setLocalPlaySound(m_nVendor, m_hPlay, on);
    if (on) {
        devBase::setLocalPlayVolume(m_nVendor, m_hPlay, m_volume->volume());
        setButtonLook(soundBtn, "playback/Controlbar_volume", 253);
    } else {
        setButtonLook(soundBtn, "playback/Controlbar_mute", 253);
    }
    m_bSoundOn = on;
}

void Widget_Menu_OpenVideo::setVolumeResp(int volume) { devBase::setLocalPlayVolume(m_nVendor, m_hPlay, volume); }

void Widget_Menu_OpenVideo::openSound()
{
    if (devBase::setLocalPlaySound(m_nVendor, m_hPlay, true) != 0)
        return message(kOcMsgSoundOn);
    m_bSoundOn = true;
    setButtonLook(soundBtn, "playback/Controlbar_volume", 253);
}

void Widget_Menu_OpenVideo::closeSound()
{
    if (devBase::setLocalPlaySound(m_nVendor, m_hPlay, false) != 0)
        return message(kOcMsgSoundOff);
    m_bSoundOn = false;
    setButtonLook(soundBtn, "playback/Controlbar_mute", 253);
}

void Widget_Menu_OpenVideo::capture()
{
    // The picture is named after the file that plays, whichever row is
    // selected now: the selected row's name would file the picture under
    // another channel and recording time.
    const QString file = playingPath();
    if (file.isEmpty())
        return message(kOcMsgCapture);
    // A folder that cannot take the picture is named with its fault, as in
    // live view: the bare "could not be taken" left it unsaid.
    auto failed = [](const QString &picture) {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(kvwritefolder::snapshotFailedText(picture, kOcMsgCapture), false, 0, false, 3000, true);
    };
    const QString picture = FileSearch::getLocalCaptureFileName(file, m_strCurTime);
    if (picture.isEmpty())
        return failed(picture);
    const QByteArray request = ocCompact(QJsonObject{{QStringLiteral("picture name"), picture}});
    if (devBase::getLocalPlayCapture(m_nVendor, m_hPlay, request.constData()) != 0) {
        QFile::remove(picture);
        return failed(picture);
    }
    if (Model_MsgHelper *m = Msg())
        m->setMsg(picture, true, 1, false, 3000, true);
}

void Widget_Menu_OpenVideo::swtichDisplayScale(int kind)
{
    if (!m_hPlay)
        return;
    const char *const kinds[] = {"full window", "picture proportion", "4:3 proportion", "16:9 proportion"};
    const QString value = kind >= 0 && kind < 4 ? QLatin1String(kinds[kind]) : QString();
    devBase::switchDispalyScaleLocal(m_nVendor, m_hPlay,
                                     ocCompact(QJsonObject{{QStringLiteral("proportion"), value}}).constData());
}

void Widget_Menu_OpenVideo::customEvent(QEvent *event)
{
    if (event->type() != QEvent::Type(kvevent::LocalPlayStatus))
        return Widget_DialogBase::customEvent(event);
    auto *e = static_cast<QDevDataEvent *>(event);
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(e->data ? e->data : "", e->data ? e->length : 0)).object();
    if (o.isEmpty())
        return;
    const QString status = o.value(QStringLiteral("status")).toString();
    if (status.contains(QLatin1String("frame_info"))) {
        const QJsonObject frame =
            QJsonDocument::fromJson(status.toUtf8()).object().value(QStringLiteral("frame_info")).toObject();
        if (!frame.isEmpty()) {
            if (frame.value(QStringLiteral("height")).toInt() > frame.value(QStringLiteral("width")).toInt())
                swtichDisplayScale(1);
            return;
        }
    }
    if (status == QLatin1String("render picture")) {
        m_bPictureShown = true;
    } else if (status == QLatin1String("file play end")) {
        // A file whose every picture is damaged opens and ends without one:
        // said as for a file that does not open, not closed without a word.
        // (The client's own player tells each first picture it draws.)
        const bool nothingPlayed = m_nVendor == 0 && !m_bPictureShown;
        kvPlayerListItem *row = m_playingItem ? rowOf(m_playingItem) : nullptr;
        const QString path = row ? m_paths.key(row) : QString();
        stop();
        if (nothingPlayed)
            failOpen(path);
    } else if (status == QLatin1String("check crc failed")) {
        message(kOcMsgCheckFailed, kOcCheckFailedMs);
        QListWidgetItem *item = m_playingItem;
        stop();
        // The next opening of that file asks for its password again.
        if (item && m_passwords.contains(item)) {
            m_passwords[item].clear();
            if (kvPlayerListItem *row = rowOf(item))
                row->setFileStatus(true);
        }
    }
}

void Widget_Menu_OpenVideo::hideEvent(QHideEvent *event)
{
    m_volume->setOpen(false);
    m_volume->hide();
    Widget_DialogBase::hideEvent(event);
}

bool Widget_Menu_OpenVideo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_video) {
        if (m_bZoom) {
            zoomEvent(event);
        } else if (m_bFisheye) {
            const QByteArray message = kvFisheyeMouseMessage(event, m_video->size(), m_ptPress, m_ptLast);
            if (!message.isEmpty())
                devBase::setLocalmouseCtrFisheye(m_nVendor, m_hPlay, message.constData());
        }
    } else if (watched == m_slider && !m_bZoom && !m_bFisheye && event->type() == QEvent::MouseButtonRelease &&
               m_slider->width() > 0) {
        const int x = static_cast<QMouseEvent *>(event)->localPos().toPoint().x();
        const int value = int(x * 1000.0 / m_slider->width());
        if (value != m_slider->sliderPosition()) {
            m_slider->setValue(value);
            videoSliderReleased(value);
        }
    }
    return Widget_DialogBase::eventFilter(watched, event);
}

void Widget_Menu_OpenVideo::publishZoom()
{
    m_zoomShare.publish(m_hPlay, m_nVendor, m_bZoom, m_zoom.drag(), m_video->size());
}

void Widget_Menu_OpenVideo::drawZoomOverlay() { m_zoomShare.draw(); }

void Widget_Menu_OpenVideo::zoomEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_zoom.press(static_cast<QMouseEvent *>(event)->localPos().toPoint());
        break;
    case QEvent::MouseMove:
        if (!m_zoom.move(static_cast<QMouseEvent *>(event)->localPos().toPoint()))
            return;
        break;
    case QEvent::MouseButtonRelease: {
        m_zoom.release(m_video->size());
        const kv_rect rect = m_zoom.shown(m_video->size());
        devBase::setLoaclPlayZoomRect(m_nVendor, m_hPlay, &rect);
        break;
    }
    default:
        return;
    }
    publishZoom();
}

void Widget_Menu_OpenVideo::closeZoom()
{
    m_bZoom = false;
    m_zoom.clear();
    const kv_rect whole{0.0f, 0.0f, 1.0f, 1.0f};
    devBase::setLoaclPlayZoomRect(m_nVendor, m_hPlay, &whole);
    m_video->unsetCursor();
    publishZoom();
}

void Widget_Menu_OpenVideo::zoom()
{
    if (!m_bZoom) {
        m_bZoom = true;
        zoomBtn->setChecked(true);
        m_video->setCursor(
            QCursor(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("preview/zoom_mouse_icon"), true)), -1, -1));
        publishZoom();
    } else {
        zoomBtn->setChecked(false);
        closeZoom();
    }
    fishBtn->setEnabled(!m_bZoom);
}

void Widget_Menu_OpenVideo::hideOrShowFishDlg()
{
    m_bFisheye = m_fisheyePanel->isHidden();
    if (!m_bFisheye) {
        m_fisheyePanel->resetFishBtn();
        devBase::setLocalFisheyeMode(m_nVendor, m_hPlay, kvFISHEYE_COMB_TYPE_E(kDefaultFisheyeMode));
    }
    zoomBtn->setEnabled(!m_bFisheye);
    single_stepBtn->setEnabled(!m_bFisheye);
    m_fisheyePanel->setVisible(m_bFisheye);
}

void Widget_Menu_OpenVideo::setFisheyeModeRsp(kvFISHEYE_COMB_TYPE_E mode)
{
    if (m_bPausedByPause || !m_hPlay)
        return;
    devBase::setLocalFisheyeMode(m_nVendor, m_hPlay, mode);
}

void Widget_Menu_OpenVideo::recvplaymsg(unsigned char message)
{
    if (!m_hPlay || message != 2)
        return;
    qInfo() << "resetres:" << devBase::localplayreset(m_nVendor, m_hPlay, nullptr);
}
