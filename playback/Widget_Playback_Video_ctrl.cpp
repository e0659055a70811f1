// The playback window's reverse and single-frame play, the restore of a
// window that its page stopped, and the time limit of some P2P devices.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvDevParamWrap.h"
#include "Model_MsgHelper.h"
#include "Widget_Playback_Video.h"
#include "kvChannelData.h"
#include "kvPlaybackCommon.h"

#include <QLabel>
#include <QTimer>

namespace {

constexpr int kMsgNoReverse = 1039;
constexpr int kMsgP2pLimit = 907;
constexpr int kTextStep = 1705;
constexpr int kMsgMs = 3000;
// P2P identifiers of the limited devices: this prefix, in any letter case,
// and fewer than kP2pLimitedLength characters.
const char kP2pLimitedPrefix[] = "KvV";
constexpr int kP2pLimitedLength = 20;

struct ReverseRow {
    const char *label;
    const char *operation;
};
constexpr int kReverseSteps = 4;
constexpr ReverseRow kReverse[kReverseSteps + 1] = {{"", ""},
                                                   {"<<2x", "2 times reverse"},
                                                   {"<<4x", "4 times reverse"},
                                                   {"<<8x", "8 times reverse"},
                                                   {"<<16x", "16 times reverse"}};

} // namespace

QString Widget_Playback_Video::speedLabel() const { return m_speedLabel->text(); }

int Widget_Playback_Video::reverse()
{
    if (!m_playHandle || !m_channel || !m_dev)
        return -1;
    DeviceIteminfo *device = m_channel->getDevice();
    if (!device || !device->m_paramWrap || !device->m_paramWrap->isSupportRemotePlaybackReverse()) {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(LoadStringFromID(kMsgNoReverse), kMsgMs);
        return -1;
    }
    int previous = m_reverseStep;
    int step = m_reverseStep + 1;
    if (m_bSingleFrame) {
        m_bSingleFrame = false;
        m_bBackToNormal = false;
        previous = 0;
        step = 1;
    } else if (m_bBackToNormal || m_reverseStep >= kReverseSteps) {
        m_bBackToNormal = false;
        step = 1;
    }
    m_reverseStep = step;
    m_slowStep = kNormalSpeed;
    m_fastStep = kNormalSpeed;
    const int r = SetVideoPlayMode(QLatin1String(kReverse[step].operation));
    if (r != 0) {
        m_reverseStep = previous;
        return r;
    }
    m_speedLabel->setText(QLatin1String(kReverse[step].label));
    m_bPause = false;
    m_playState = kvpb::kPlayStatePaused;
    return r;
}

int Widget_Playback_Video::single()
{
    if (!m_channel || !m_playHandle)
        return -1;
    const int r = SetVideoPlayMode(QLatin1String(kvpb::kSpeeds[kSingleFrameSpeed].operation));
    if (r != 0)
        return r;
    const KvAppSettings *s = KvAppSettings::instance();
    m_speedLabel->setText(s && s->isTolva ? LoadStringFromID(kTextStep)
                                          : QLatin1String(kvpb::kSpeeds[kSingleFrameSpeed].label));
    m_bPause = false;
    m_playState = kvpb::kPlayStatePaused;
    if (m_bInPopup) {
        emit updateFisheyeWidgetSpeed(kSingleFrameSpeed);
    } else if ((isSelected() || m_bSmart) && !m_bSingleFrame) {
        m_bSingleFrame = true;
        emit updateVideoSpeed(kSingleFrameSpeed);
    }
    return r;
}

void Widget_Playback_Video::restorePlay()
{
    if (!m_bStopped)
        return;
    const QTime where = m_restoreTime;
    if (!play())
        return;
    if (m_bRestoreSound && m_channel && m_playHandle)
        openSound();
    if (where.isValid())
        changeVideoPlayTime(where);
}

bool Widget_Playback_Video::needsP2pLimit() const
{
    // The limit is the relay's, so it ends device recordings only: a
    // workstation file of the same camera plays to its end.
    if (!m_bRemote)
        return false;
    const DeviceIteminfo *device = m_channel ? m_channel->getDevice() : nullptr;
    if (!device || !device->isLoggedIn())
        return false;
    const QString &id = device->m_p2pId;
    return id.size() < kP2pLimitedLength && id.startsWith(QLatin1String(kP2pLimitedPrefix), Qt::CaseInsensitive);
}

void Widget_Playback_Video::onLimitTimeout()
{
    if (!m_playHandle || !needsP2pLimit())
        return;
    if (Model_MsgHelper *m = Msg())
        m->Popinfo(LoadStringFromID(kMsgP2pLimit), 0);
    stop();
}
