// The playback window's display proportion and fisheye de-warping: the
// proportion order of the session, the de-warping combination, and the
// view's mouse passed to the player while de-warping is on.
#include "DeviceIteminfo.h"
#include "FisheyeWidget.h"
#include "KvDevParamWrap.h"
#include "Widget_Playback_Video.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvPlaybackCommon.h"

#include <QJsonDocument>
#include <QMutexLocker>
#include <QJsonObject>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

constexpr int kNoDewarping = 41;
constexpr int kPictureProportion = 1;
constexpr int kProportions = 4;
const char *const kProportionTexts[kProportions] = {"full window", "picture proportion", "4:3 proportion",
                                                    "16:9 proportion"};

} // namespace

bool Widget_Playback_Video::channelSupportsFisheye() const
{
    DeviceIteminfo *device = m_channel ? m_channel->getDevice() : nullptr;
    return device && device->m_paramWrap && device->m_paramWrap->isSupportFisheye(m_channel->getNO());
}

void Widget_Playback_Video::swtichDisplayScale(int index)
{
    if (!m_playHandle || !m_dev)
        return;
    QString text = index >= 0 && index < kProportions ? QLatin1String(kProportionTexts[index]) : QString();
    if (m_bPortraitFrame) {
        index = kPictureProportion;
        text = QLatin1String(kProportionTexts[kPictureProportion]);
    }
    m_lastDisplayScale = m_displayScale;
    m_displayScale = index;
    // One line ended by a line break, as the player's readers of this order take it.
    const QByteArray request = kvpb::compact(QJsonObject{{QStringLiteral("proportion"), text}}) + '\n';
    m_dev->switchDispalyScale(m_playHandle, request.constData());
}

void Widget_Playback_Video::setFisheyeModeRsp(int mode)
{
    if (!m_bPlaying || !m_playHandle)
        return;
    m_bFisheyeMode = mode != kNoDewarping;
    // Device recordings and workstation recordings keep a mode each.
    if (!m_bRemote) {
        if (m_channel)
            m_channel->setLocalPlayBackFishMode(mode);
        devBase::setLocalFisheyeMode(localVendor(), m_playHandle, kvFISHEYE_COMB_TYPE_E(mode));
        return;
    }
    if (m_channel)
        m_channel->setPlayBackFishMode(mode);
    if (m_dev)
        m_dev->setFisheyeMode(m_playHandle, kvFISHEYE_COMB_TYPE_E(mode));
}

void Widget_Playback_Video::openFisheyeMode(bool fisheye, bool zoom)
{
    m_bFisheyeMode = fisheye;
    QMutexLocker lock(&m_drawLock);
    m_bZoom = zoom;
}

bool Widget_Playback_Video::eventFilter(QObject *watched, QEvent *event)
{
    // The event still reaches the view (and the window behind it). Fisheye
    // mode comes first, then zoom, then cut-out.
    if (watched == m_video) {
        if (m_bFisheyeMode)
            sendFisheyeMouse(event);
        else if (m_bZoom)
            handleZoomEvent(event);
        else if (m_bScreenShot)
            handleShotEvent(event);
        else if (event->type() == QEvent::MouseButtonDblClick)
            m_bLeftPressed = false;
    }
    return QFrame::eventFilter(watched, event);
}

void Widget_Playback_Video::sendFisheyeMouse(QEvent *event)
{
    const char *flag = nullptr;
    QPoint at = m_zoomEnd;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        at = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        m_zoomStart = m_zoomEnd = at;
        flag = "mouse lbutton down";
        break;
    case QEvent::MouseButtonRelease:
        flag = "mouse lbutton up";
        break;
    case QEvent::MouseButtonDblClick: {
        const Qt::MouseButton b = static_cast<QMouseEvent *>(event)->button();
        flag = b == Qt::LeftButton ? "mouse lbutton dbclick" : b == Qt::RightButton ? "mouse rbutton dbclick" : "";
        break;
    }
    case QEvent::MouseMove:
        at = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        m_zoomEnd = at;
        flag = "mouse move";
        break;
    case QEvent::Wheel:
        flag = "mouse wheel";
        break;
    default:
        return;
    }
    QJsonObject message = FisheyeWidget::mouseRequest(flag, at, m_video->size());
    if (event->type() == QEvent::Wheel)
        message.insert(QStringLiteral("mouse delta"), static_cast<QWheelEvent *>(event)->angleDelta().y());
    const QByteArray text = QJsonDocument(message).toJson();
    if (m_playHandle && !m_bRemote)
        devBase::setLocalmouseCtrFisheye(localVendor(), m_playHandle, text.constData());
    else if (m_playHandle && m_dev)
        m_dev->mouseCtrFisheye(m_playHandle, text.constData());
}
