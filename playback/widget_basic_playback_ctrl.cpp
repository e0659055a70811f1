// The basic playback page: reverse and single-frame play, stop of the
// selected window, sound and volume of the selected window, the pop-ups
// closed when the page hides, and the restore of a re-opened window.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAlarmConfigBtn.h"
#include "KvCalendars.h"
#include "KvClientSvgPushBtn.h"
#include "KvVideoScreenLayoutMenu.h"
#include "KvVolumeWidget.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_Playback_Option.h"
#include "Widget_Playback_PlayControl.h"
#include "kvChannelData.h"
#include "KvTreeView.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"
#include "kvPlaybackCommon.h"
#include "widget_basic_playback.h"
#include "kvPlaybackPopups.h"

#include <QCursor>
#include <QHideEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>

namespace {

constexpr int kCtrlMsgForeign = 1039;
constexpr int kCtrlMsgMs = 3000;
constexpr int kCtrlTipSound = 253;
constexpr int kCtrlSoundOffVolume = 25;
constexpr int kCtrlVolumeMax = 100;

} // namespace

// Works on the selected window only; a synchronous session is left alone. A window without a
// channel skips the maker check, and a vendor other than 0 gets the notice instead of reverse
// play.
void widget_basic_playback::reverseVideo()
{
    if (m_syncMode || !m_pCurWnd)
        return;
    // The channel's own maker decides (a recorder may carry other makers' cameras).
    kvChannelData *channel = m_pCurWnd->getChannel();
    if (channel && DeviceIteminfo::getVendor(Model_ServiceLocator::getChFactoryType(channel)) != 0) {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(LoadStringFromID(kCtrlMsgForeign), kCtrlMsgMs);
        return;
    }
    // Done only on the way out of normal play. A further press finds m_normalPlay false and goes
    // straight to reverse().
    if (m_normalPlay)
        m_pCurWnd->setBackToNormal();
    m_normalPlay = false;
    // 0 means success. After a failure the snapshot mode and the play button stay as they were,
    // though m_normalPlay is already false.
    if (m_pCurWnd->reverse() == 0) {
        leaveSnapshotMode(m_pCurWnd);
        setPlayOrPauseState(false, kvpb::kPlayStatePaused);
    }
}

void widget_basic_playback::onBtnPlaySingleClicked()
{
    // Out of normal play and paused, playback is first taken up again through playOrPause; the
    // single step follows.
    if (!m_normalPlay && m_playState == kvpb::kPlayStatePaused)
        playOrPause();
    // Stays -1 when there is neither synchronous mode nor a selected window, so the play state
    // below is not touched.
    int r = -1;
    // The synchronous windows step together: the session gets the operation text of the
    // single-frame entry in the speed table, while a window on its own is asked directly.
    if (m_syncMode)
        r = SetSysPlayBackMode(QLatin1String(kvpb::kSpeeds[Widget_Playback_Video::kSingleFrameSpeed].operation));
    else if (m_pCurWnd)
        r = m_pCurWnd->single();
    if (r == 0)
        setPlayOrPauseState(false, kvpb::kPlayStatePaused);
}

// In synchronous mode the windows cannot be stopped one by one: an open session ends as a whole
// through stopAll, and without one nothing happens.
void widget_basic_playback::stopVideo()
{
    m_speedBar->hide();
    if (m_syncMode) {
        if (m_syncSession)
            stopAll();
        return;
    }
    if (!m_pCurWnd)
        return;
    m_pCurWnd->stop();
    m_speedBar->SetCurPlaySpeed(Widget_Playback_Video::kNormalSpeed);
    setPlayOrPauseState(false, kvpb::kPlayStateStopped);
    // The calendar and the sound panel are shared by the windows. With two playing, stopping one
    // leaves both controls as they are; stopping the second releases the calendar and turns the
    // sound panel off.
    if (!VideoisPlaying()) {
        m_calendar->setEnabled(true);
        setSoundButtonOff();
    }
    setControlBtnEnable();
}

// ---- sound --------------------------------------------------------------------------------------

void widget_basic_playback::setSoundIcon(bool on)
{
    m_btnSound->LoadImagePath(ResFun::GetPngResUrlByName(on ? QStringLiteral("playback/Volume")
                                                            : QStringLiteral("playback/Mute"),
                                                         true, QStringLiteral("svg")),
                              QString(), 4, 2);
    m_btnSound->setToolTip(LoadStringFromID(kCtrlTipSound));
}

void widget_basic_playback::onBtnSoundClicked()
{
    if (!m_pCurWnd)
        return;
    kvpbpop::toggleVolume(m_volume, m_btnSound, m_pCurWnd->isPlaying());
}

void widget_basic_playback::onVolumePageClose() { kvpbpop::volumeClosed(m_volume, m_btnSound); }

void widget_basic_playback::setSoundResp(bool open)
{
    if (!m_pCurWnd)
        return;
    if (open) {
        m_pCurWnd->openSound();
        // Sent after openSound, so that the window plays at the panel's volume and not at one it
        // had before.
        m_pCurWnd->setVolume(m_volume->volume());
    } else {
        m_pCurWnd->closeSound();
    }
    // The window is asked again: if its sound did not open, the icon shows mute although the panel
    // asked for sound.
    setSoundIcon(open && m_pCurWnd->isSoundOn());
}

void widget_basic_playback::setVolumeResp(int volume)
{
    if (m_pCurWnd)
        m_pCurWnd->setVolume(volume);
}

// Resets the panel and the icon only; no window's sound is closed here. stopVideo calls it once no
// window plays any more.
void widget_basic_playback::setSoundButtonOff()
{
    m_volume->Reset(false, kCtrlSoundOffVolume, 0, kCtrlVolumeMax);
    m_volume->hide();
    setSoundIcon(false);
}

// Carries the panel's sound state and volume over to the newly selected window. A window that does
// not play changes neither the panel nor the icon.
void widget_basic_playback::followSelectionSound(Widget_Playback_Video *window)
{
    // The window selected before closed its own sound (setSelected).
    if (!window->isPlaying())
        return;
    if (m_volume->isSoundOn()) {
        window->openSound();
        window->setVolume(m_volume->volume());
        setSoundIcon(window->isSoundOn());
    }
    // isOpen is kept apart from visibility: a panel marked open is shown again for the new window.
    // hideEvent clears the mark.
    if (m_volume->isOpen())
        m_volume->show();
}

// ---- proportion --------------------------------------------------------------------------------

void widget_basic_playback::OnSwitchScaleClicked()
{
    // Right edges aligned, the pop-up's bottom on the button's top; placed
    // once shown, at the size its layout gives it.
    m_switchScale->show();
    const QPoint top = m_btnSwitchScale->mapToGlobal(QPoint(0, 0));
    // With the button at x 500, 48 wide, and a pop-up 120 wide, x becomes 500 + 48 - 120 = 428,
    // and both right edges lie at 548. With the button's top at 700 and a height of 160, y becomes
    // 540.
    m_switchScale->move(top.x() + m_btnSwitchScale->width() - m_switchScale->width(), top.y() - m_switchScale->height());
}

void widget_basic_playback::OnSwitchScaleChange(int index)
{
    // Kept for windows that start later; playLocalSync applies it to them. Windows without a
    // channel are passed over below.
    m_scale = index;
    for (Widget_Playback_Video *w : qAsConst(m_windows)) {
        if (!w->getChannel())
            continue;
        // Zoom keeps its own full-window proportion and gives the one it
        // found back when it ends: it ends first, so the pick stays.
        if (w->isPlaying() && w->isZoomMode())
            w->videoZoom();
        w->swtichDisplayScale(index);
    }
}

// ---- page hidden, restore -----------------------------------------------------------------------

void widget_basic_playback::hideEvent(QHideEvent *event)
{
    m_searchConfig->hide();
    // The layout menu may not have been made yet. The other pop-ups are used without a test, so
    // they must exist before the page first hides.
    if (m_layoutMenu)
        m_layoutMenu->hide();
    m_speedBar->hide();
    m_switchScale->hide();
    m_volume->hide();
    // Hiding alone would leave the panel marked open, and followSelectionSound would bring it up
    // again at the next selection.
    m_volume->setOpen(false);
    QWidget::hideEvent(event);
}

// Resumes a selected window that was marked for restore. While a synchronous session is open the
// mark is left in place, so a later call can still act on it.
void widget_basic_playback::restoreReopenedWindow()
{
    if (m_syncSession || !m_pCurWnd || !m_pCurWnd->isRestorePending())
        return;
    // Cleared before the restore starts, so that a further call does not start it twice.
    m_pCurWnd->setRestorePending(false);
    m_pCurWnd->restorePlay();
}

// ---- speed picture, tree selection -----------------------------------------------

void widget_basic_playback::mousePressEvent(QMouseEvent *event)
{
    m_speedBar->hide();
    QWidget::mousePressEvent(event);
}

void widget_basic_playback::updateSpeedIcon(unsigned char code)
{
    // Indexed by the speed code, slow to fast: 3 gives slower_4, 5 the normal picture, 8 faster_8.
    // The order must follow the codes the windows report. A code past the end, such as 12, takes
    // entry 0, again the normal picture.
    static const char *const kIcons[] = {"playback/faster_nor", "playback/slower_16", "playback/slower_8",
                                         "playback/slower_4",   "playback/slower_2",  "playback/faster_nor",
                                         "playback/faster_2",   "playback/faster_4",  "playback/faster_8",
                                         "playback/faster_16"};
    const char *icon = code < sizeof(kIcons) / sizeof(kIcons[0]) ? kIcons[code] : kIcons[0];
    m_btnPlayControl->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(icon), true, QStringLiteral("svg")),
                                    QString(), 4, 2);
    // Keeps the name of the picture on the button, where it can be read back as a property.
    m_btnPlayControl->setProperty("speedIcon", QLatin1String(icon));
}

// With resume set this is plain normal play. Otherwise the speed and its picture go back to normal
// first and the pause comes last, so that playback later continues at normal speed.
void widget_basic_playback::pauseOrStartPreview(bool resume)
{
    if (resume)
        return normalPlayVideo();
    if (m_syncMode) {
        normalPlayVideo();
        updateSpeedIcon(Widget_Playback_Video::kNormalSpeed);
    } else if (m_pCurWnd) {
        m_pCurWnd->setVideoSpeed(Widget_Playback_Video::kNormalSpeed);
        setPlayOrPauseState(true, kvpb::kPlayStatePaused);
        updateSpeedIcon(m_pCurWnd->speed());
    }
    pauseVideo(QStringLiteral("pause"));
}

void widget_basic_playback::syncCurrentPlaybackVideo(const QModelIndex &index)
{
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    // The view's index belongs to the filter proxy and must be mapped to the source model before
    // the object behind it can be read.
    const QModelIndex source = m_proxy && model ? m_proxy->mapToSource(index) : QModelIndex();
    // Rows that are not channels, such as groups, become null here and leave the selection alone.
    auto *channel = source.isValid() ? dynamic_cast<kvChannelData *>(model->objectPointFromIndex(source)) : nullptr;
    if (!channel)
        return;
    for (Widget_Playback_Video *w : qAsConst(m_windows))
        if (w->getChannel() == channel) {
            w->setSelected(true);
            return;
        }
}

// The opposite way of syncCurrentPlaybackVideo: the selected window picks the tree row. In check
// box mode the tree is hidden, so nothing is done.
void widget_basic_playback::syncPlayBackGroupTree(Widget_Playback_Video *window)
{
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    kvChannelData *channel = window ? window->getChannel() : nullptr;
    if (!model || !channel || !m_proxy || !m_tree || m_checkBoxMode)
        return;
    const QModelIndex at = m_proxy->mapFromSource(model->indexFromObject(channel));
    // A channel the filter hides has no row in the proxy; the tree then keeps its old selection.
    if (!at.isValid())
        return;
    m_tree->selectionModel()->clearSelection();
    m_tree->setCurrentIndex(at);
    m_tree->scrollTo(at);
}
