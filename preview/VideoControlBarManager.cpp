/*
 * Runs one control bar that follows the pointer over the windows of a preview grid. An event
 * filter and a polling timer decide which window is hovered (m_pCurVideo) and move, show or hide
 * the bar there. Button states come from a snapshot of the window's rights, device abilities and
 * running functions, which a pure function turns into states that are then applied to the buttons.
 * The selected window (m_pSelVideo) is tracked separately and drives the fisheye and PTZ dialogs.
 * Fisheye, 3D positioning and digital zoom exclude one another, so their handlers ask before
 * closing a rival.
 */
#include "VideoControlBarManager.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvDevParamWrap.h"
#include "KvDialogRunner.h"
#include "KvFisheyeModeWidget.h"
#include "KvIpSpeakerFacade.h"
#include "KvPreview.h"
#include "KvPreviewEnv.h"
#include "KvVideoScreen.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PreviewVideo.h"
#include "PreviewRgbPanel.h"
#include "PreviewVideoFrame.h"
#include "ResFun.h"
#include "Widget_DialogBase.h"
#include "Widget_Video_Controlbar.h"
#include "kvChannelData.h"
#include "kvDevWrap.h"
#include "kvTreeEnv.h"
#include "KvWriteFolder.h"

#include <QCursor>
#include <QEvent>
#include <QTimer>

namespace {
constexpr int kIconSize = 24;
constexpr int kImageFrames = 4;
constexpr int kImageDirection = 2;
constexpr int kFactoryOnvif = 3;
constexpr int kLoginAccount = 0;
constexpr int kLoginDevice = 1;

// An argument left at nullopt keeps the field as it is. A field that is still unset at the end
// makes apply leave that property of the button alone, which is different from setting it to
// false.
void set(ControlBarButtonState &b, std::optional<bool> shown, std::optional<bool> enabled = std::nullopt,
         std::optional<bool> checked = std::nullopt)
{
    if (shown)
        b.shown = shown;
    if (enabled)
        b.enabled = enabled;
    if (checked)
        b.checked = checked;
}

// setChecked does not emit clicked, so applying a state never starts the action behind a button.
void apply(KvClientSvgPushBtn *b, const ControlBarButtonState &s)
{
    if (!b)
        return;
    if (s.shown)
        b->setVisible(*s.shown);
    if (s.enabled)
        b->setEnabled(*s.enabled);
    if (s.checked)
        b->setChecked(*s.checked);
}
} // namespace

// Depends on its input alone and touches no widget. Without a channel nothing is set, so the
// buttons keep the look they had.
ControlBarButtons decideControlBarButtons(const ControlBarInputs &in)
{
    ControlBarButtons out;
    if (!in.hasChannel)
        return out;
    // Capture and record: shown and enabled with the right, else hidden and disabled.
    set(out.capture, in.rightCapture, in.rightCapture);
    set(out.record, in.rightRecord, in.rightRecord);
    // Without a video or a device only capture and record are decided; the other buttons stay
    // untouched.
    if (!in.hasVideo || !in.hasDevice)
        return out;
    set(out.pos3d, in.support3D);
    set(out.talk, false, false);
    set(out.speakerTalk, false, false);
    set(out.devTalk, false, false);
    // These vendor codes get the PTZ button even when the channel does not report PTZ support.
    // setSelectedVideo uses the same rule for the PTZ dialog, so the two have to change together.
    const bool otherVendor = in.vendor == 1 || in.vendor == 2 || in.vendor == 3;
    set(out.ptz, !(in.mirad && in.miradNoPtzModel) && (in.chnSupportPtz || otherVendor), in.rightPtz);
    // At most one of the channel talk and speaker talk buttons is shown. The speaker button needs
    // the feature, an online speaker and no open channel talk: once talkOpen is true the plain
    // talk button is back, so that the user can end the talk with it.
    if (!in.mirad && !in.wireless && in.supportAudio) {
        if (in.supportChannelTalk) {
            if (in.ipSpeakerFeature && in.speakerOnline && !in.talkOpen)
                out.speakerTalk.shown = true;
            else
                out.talk.shown = true;
        }
        if (!in.tolva && in.supportDevTalk)
            out.devTalk.shown = true;
    }
    // One talk at a time: the buttons of the others are disabled, the open
    // one stays enabled and checked.
    if (!in.anyTalkOpen) {
        // All three were set to disabled above. With a device talk open, this step is skipped and
        // only devTalk is enabled again further down, while talk and speakerTalk stay disabled.
        out.talk.enabled = out.speakerTalk.enabled = out.devTalk.enabled = true;
    }
    if (in.talkOpen)
        out.talk.enabled = true;
    out.talk.checked = in.talkOpen;
    if (in.intercomOrBroadcastOpen)
        out.speakerTalk.enabled = true;
    out.speakerTalk.checked = in.intercomOrBroadcastOpen;
    if (in.devTalkOpen)
        out.devTalk.enabled = true;
    out.devTalk.checked = in.devTalkOpen;
    out.recordingImage = in.recording;
    set(out.fisheye, in.supportFisheye, in.supportFisheye);
    set(out.zoom, in.supportZoom, std::nullopt, in.zoomOn);
    // Instant playback is shown and enabled together or not at all. One window of the grid already
    // in playback is enough to take the button away from the other windows too.
    const bool playback = in.loginType == kLoginAccount && !in.playbackAnywhere && in.rightPlayback &&
                          in.rawFactoryType != kFactoryOnvif && !in.zeroChannel && !in.hideInstantPlayback;
    set(out.playback, playback, playback);
    set(out.customTag, !in.tolva && in.loginType != kLoginDevice && !in.mediaProtocol && in.supportRecordTag);
    return out;
}

// ---- construction ------------------------------------------------------------------------

QList<VideoControlBarManager *> &VideoControlBarManager::liveManagers()
{
    // Created on first use, so a manager can register itself without depending on the order in
    // which static objects are set up.
    static QList<VideoControlBarManager *> managers;
    return managers;
}

namespace {
struct PanelHiders
{
    std::function<void()> ptz;
    std::function<void()> fisheye;
};
PanelHiders &panelHiders()
{
    static PanelHiders hiders;
    return hiders;
}
} // namespace

// Replaces both callbacks at once. An empty function is allowed and means that there is nothing to
// hide.
void VideoControlBarManager::setPanelHiders(std::function<void()> ptz, std::function<void()> fisheye)
{
    panelHiders() = {std::move(ptz), std::move(fisheye)};
}

void VideoControlBarManager::hideOtherPtzPanels()
{
    // The callback is called through a copy, so it may itself call setPanelHiders without
    // destroying the function that is running.
    if (const std::function<void()> hide = panelHiders().ptz)
        hide();
}

// This also hides the dialog of the calling manager. Code that wants its own dialog visible has to
// call this first and show the dialog afterwards.
void VideoControlBarManager::hideOtherFisheyePanels()
{
    if (const std::function<void()> hide = panelHiders().fisheye)
        hide();
    hideAllFisheyeDialogs();
}

void VideoControlBarManager::hideAllFisheyeDialogs()
{
    for (VideoControlBarManager *m : qAsConst(liveManagers()))
        m->m_pFisheyeDialog->hide();
}

// Mode changes and the hide signal of the picker go to the selected window, not to the hovered
// one. The pointers are checked on each signal because the selection can change or lose its
// channel while the dialog stays open.
void VideoControlBarManager::createFisheyeDialog()
{
    m_pFisheyeWidget = new KvFisheyeModeWidget;
    connect(m_pFisheyeWidget, &KvFisheyeModeWidget::setFisheyeModeReq, this,
            [this](FISHEYE_COMB_TYPE_E mode) { setFisheyeModeRes(int(mode)); });
    connect(m_pFisheyeWidget, &KvFisheyeModeWidget::hideFisheye, this, [this] {
        if (m_pSelVideo && m_pSelVideo->channel() && m_pSelVideo->video())
            m_pSelVideo->video()->setFisheyeOpen(false);
    });
    auto *dialog = new Dialog_Base(m_pFisheyeWidget, LoadStringFromID(kStrFisheye), this, false, 0);
    dialog->setWindowStaysOnTopHint(true);
    dialog->setModal(false);
    dialog->move(kSideDialogPos);
    dialog->hide();
    m_pFisheyeDialog = dialog;
}

void VideoControlBarManager::setFisheyeModeRes(int mode)
{
    if (m_pSelVideo && m_pSelVideo->channel() && m_pSelVideo->video())
        m_pSelVideo->video()->setFisheyeModeRsp(mode);
}

// The order matters: the intercom menu and the buttons have to exist before ReNewControlBar, which
// hides the first and hands the second to the bar. The manager also enters itself in the live
// list, which the destructor has to undo.
VideoControlBarManager::VideoControlBarManager(QWidget *parent) : QWidget(parent)
{
    liveManagers() << this;
    acceptLensAnswers(this, true);
    // The manager is an invisible helper at the grid's origin.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(0, 0);
    auto *intercomMenu = new KvVideoScreenIntercomMenu(this);
    connect(intercomMenu, &KvVideoScreenIntercomMenu::intercomTypeSig, this, &VideoControlBarManager::intercomTypeSlot);
    m_pIntercomMenu = intercomMenu;
    m_pIntercomMenu->hide();

    m_pCaptureBtn = makeButton(QStringLiteral("capture"), LoadStringFromID(1334), QStringLiteral("preview/CtrBar_snap"), false);
    m_pRecordBtn = makeButton(QStringLiteral("record"), LoadStringFromID(204), QStringLiteral("preview/CtrBar_record"), false);
    m_pTalkBtn = makeButton(QStringLiteral("talk"), LoadStringFromID(277), QStringLiteral("preview/CtrBar_talk"), true);
    m_pSpeakerTalkBtn = makeButton(QStringLiteral("speakerTalk"), LoadStringFromID(277),
                                   QStringLiteral("preview/CtrBar_ipspeaker_talk"), true);
    m_pDevTalkBtn = makeButton(QStringLiteral("devTalk"), LoadStringFromID(2571), QStringLiteral("preview/devCtrBar_talk"), true);
    m_pCustomTagBtn = makeButton(QStringLiteral("customTag"), LoadStringFromID(1676), QStringLiteral("playback/CustomAddTag"), false);
    m_pZoomBtn = makeButton(QStringLiteral("zoom"), LoadStringFromID(kStrZoom), QStringLiteral("preview/CtrBar_zoom"), true);
    m_pColorBtn = makeButton(QStringLiteral("color"), QStringLiteral("RGB"), QStringLiteral("preview/CtrBar_color"), false);
    // The bar does not carry the colour button (colour is set from the
    // layout menu): the manager owns it, hidden, so that it goes with it.
    m_pColorBtn->setParent(this);
    m_pColorBtn->hide();
    m_pFisheyeBtn = makeButton(QStringLiteral("fisheye"), LoadStringFromID(kStrFisheye), QStringLiteral("preview/CtrBar_fisheye"), false);
    // The button opens instant playback: text 2173 is the short "Play" of play
    // buttons and play columns (narrow ones, as in the attendance details).
    m_pPlaybackBtn = makeButton(QStringLiteral("playback"), LoadStringFromID(3535), QStringLiteral("preview/fastplayback"), false);
    m_pPtzBtn = makeButton(QStringLiteral("ptz"), LoadStringFromID(663), QStringLiteral("preview/CtrBar_ptz"), false);
    m_p3DBtn = makeButton(QStringLiteral("3d"), QStringLiteral("3D PTZ"), QStringLiteral("preview/CtrBar_3dpostion"), true);
    for (KvClientSvgPushBtn *b : {m_pCaptureBtn, m_pRecordBtn, m_pTalkBtn, m_pSpeakerTalkBtn, m_pCustomTagBtn, m_pZoomBtn,
                                  m_pFisheyeBtn, m_pPlaybackBtn, m_p3DBtn})
        b->setAttribute(Qt::WA_LayoutUsesWidgetRect);

    createFisheyeDialog();
    createPtzDialog();

    ReNewControlBar();

    connect(m_pCaptureBtn, &QPushButton::clicked, this, &VideoControlBarManager::OnCaptureBtnClick);
    connect(m_pRecordBtn, &QPushButton::clicked, this, &VideoControlBarManager::OnRecordBtnClick);
    connect(m_pZoomBtn, &QPushButton::clicked, this, &VideoControlBarManager::OnZoomBtnClick);
    // In this mode talk follows the bool of the mouse event, so pressing and releasing can ask for
    // different states. Otherwise a plain click is used, and the lambda drops the checked flag so
    // that OnTalkBtnClick runs with its default argument.
    if (KvAppSettings::instance()->isTolva)
        connect(m_pTalkBtn, &KvClientSvgPushBtn::SendMouseEvent, this, &VideoControlBarManager::OnTalkBtnClick);
    else
        connect(m_pTalkBtn, &QPushButton::clicked, this, [this] { OnTalkBtnClick(); });
    connect(m_pSpeakerTalkBtn, &QPushButton::clicked, this, &VideoControlBarManager::OnSpeakerTalkBtnClick);
    // The device is looked up at the time of the click, since the hovered window and its channel
    // change while the button stays the same.
    connect(m_pDevTalkBtn, &QPushButton::clicked, this, [this] {
        kvChannelData *c = m_pCurVideo ? m_pCurVideo->channel() : nullptr;
        if (DeviceIteminfo *d = c ? c->getDevice() : nullptr)
            emit OpenDevTalkSig(d);
    });
    connect(m_pCustomTagBtn, &QPushButton::clicked, this, [this] {
        if (m_pCurVideo)
            m_pCurVideo->AddCustomTagRecord();
    });
    connect(m_pFisheyeBtn, &QPushButton::clicked, this, [this] { OnFisheyeBtnClick(true); });
    connect(m_pPlaybackBtn, &QPushButton::clicked, this, &VideoControlBarManager::OnPlaybackBtnClick);
    connect(m_pPtzBtn, &QPushButton::clicked, this, [this] { OnPtzBtnClick(true); });
    connect(m_p3DBtn, &QPushButton::clicked, this, &VideoControlBarManager::On3DPostionClick);
    connect(m_pColorBtn, &QPushButton::clicked, this, &VideoControlBarManager::OnRGBBtnClick);
    connect(this, &VideoControlBarManager::ParsePTZJsonData, this, &VideoControlBarManager::recvPTZJsonData);

    m_pRgbPanel = new PreviewRgbPanel(nullptr);
    m_pRgbPanel->hide();
    connect(m_pRgbPanel, &PreviewRgbPanel::refreshRgbRequest, this, &VideoControlBarManager::doRgbRefresh);
    connect(m_pRgbPanel, &PreviewRgbPanel::resetRgbRequest, this, &VideoControlBarManager::doRgbResetDefault);

    m_pHideTimer = new QTimer(this);
    m_pHideTimer->setInterval(kHidePollMs);
    connect(m_pHideTimer, &QTimer::timeout, this, &VideoControlBarManager::onHidePoll);
    // This timer is not single-shot: once VideoControlbarUp has started it, it hides the bar at
    // each interval until the pointer enters a window and the event filter stops it. The other
    // timer runs for the whole life of the manager.
    m_pUpTimer = new QTimer(this);
    m_pUpTimer->setInterval(kHideTimerMs);
    connect(m_pUpTimer, &QTimer::timeout, this, [this] {
        if (m_pControlBar)
            m_pControlBar->hide();
        m_pIntercomMenu->hide();
    });
    m_pHideTimer->start();
}

VideoControlBarManager::~VideoControlBarManager()
{
    // An IP camera's lens-state query still queued on the parameter worker
    // finds no manager to post its answer to.
    if (kvDevWrap *wrap = kvDevWrap::getDevWrap())
        wrap->RemoveWebRemoteMap(this);
    // Must happen before the object is gone, because hideAllFisheyeDialogs uses each pointer in
    // the list without a check.
    liveManagers().removeAll(this);
    acceptLensAnswers(this, false);
    ptzQueryStopped(this);
    if (m_pHideTimer->isActive())
        m_pHideTimer->stop();
    delete m_pRgbPanel; // a top-level pop-up without parent
    // The bar lives in the window it is shown over (or the grid); one that
    // never had a parent (a manager without a grid) belongs to the manager.
    if (m_pControlBar && !m_pControlBar->parent())
        delete m_pControlBar.data();
}

// The button is created without a parent and later handed to the bar. The ctrName property is the
// key for buttonByName; the object name is the same for all of these buttons.
KvClientSvgPushBtn *VideoControlBarManager::makeButton(const QString &name, const QString &tip, const QString &image,
                                                       bool checkable)
{
    auto *b = new KvClientSvgPushBtn(nullptr);
    b->setToolTip(tip);
    b->setIconSize(QSize(kIconSize, kIconSize));
    b->setObjectName(QStringLiteral("previewCtrBtn"));
    b->setProperty("ctrName", name);
    b->setCheckable(checkable);
    b->LoadImagePath(ResFun::GetPngResUrlByName(image), QString(), kImageFrames, kImageDirection);
    return b;
}

// Also finds the colour button, which the bar does not carry. An unknown name gives null.
KvClientSvgPushBtn *VideoControlBarManager::buttonByName(const QString &name) const
{
    for (KvClientSvgPushBtn *b : {m_pCaptureBtn, m_pRecordBtn, m_pZoomBtn, m_pTalkBtn, m_pSpeakerTalkBtn, m_pDevTalkBtn,
                                  m_pColorBtn, m_pFisheyeBtn, m_pPlaybackBtn, m_pCustomTagBtn, m_pPtzBtn, m_p3DBtn})
        if (b && b->property("ctrName").toString() == name)
            return b;
    return nullptr;
}

void VideoControlBarManager::ReNewControlBar()
{
    // deleteLater leaves the old bar alive until control returns to the event loop, so it still
    // exists while the buttons are handed to the new one.
    if (m_pControlBar)
        m_pControlBar->deleteLater();
    QList<KvClientSvgPushBtn *> list{m_pCaptureBtn,    m_pRecordBtn,   m_pZoomBtn,     m_pTalkBtn,
                                     m_pSpeakerTalkBtn, m_pDevTalkBtn, m_pCustomTagBtn, m_pFisheyeBtn,
                                     m_pPlaybackBtn,   m_pPtzBtn,      m_p3DBtn};
    // The new bar starts under the manager's parent; locateControlBar moves it into a window when
    // one is hovered. It is a new object, so its signals have to be connected again here.
    m_pControlBar = new Widget_Video_Controlbar(parentWidget(), list, true);
    m_pControlBar->setObjectName(QStringLiteral("previewControlBar"));
    m_pControlBar->hide();
    m_pIntercomMenu->hide();
    connect(m_pControlBar, &Widget_Video_Controlbar::controlBarWasHiden, this,
            &VideoControlBarManager::doControlBarWasHiden, Qt::UniqueConnection);
    connect(m_pControlBar, &Widget_Video_Controlbar::updateBtnStatus, this,
            &VideoControlBarManager::updateButtonStatus, Qt::UniqueConnection);
}

// ---- visibility --------------------------------------------------------------------------

bool VideoControlBarManager::isControlBarVisible() const { return m_pControlBar && m_pControlBar->isVisible(); }

// Tells a window that the bar covers it or has left it, with the height of the bar. A window
// without a video is skipped.
void VideoControlBarManager::tellWindow(PreviewVideoFrame *frame, bool over)
{
    if (frame && frame->video())
        frame->controlBarEnter(over, Widget_Video_Controlbar::kHeight);
}

// Hides widgets only and does not itself tell the window that the bar has gone. Callers that need
// the window to know follow it with tellWindow.
void VideoControlBarManager::hideBarAndMenus()
{
    if (m_pControlBar) {
        m_pControlBar->setMenuHide();
        m_pControlBar->hide();
    }
    m_pIntercomMenu->hide();
}

void VideoControlBarManager::hideControlBar()
{
    hideBarAndMenus();
    if (m_pCurVideo && !isControlBarVisible())
        tellWindow(m_pCurVideo, false);
}

void VideoControlBarManager::updateControlBar()
{
    if (m_pControlBar)
        m_pControlBar->RefreshControlBtn();
}

void VideoControlBarManager::doControlBarWasHiden()
{
    if (m_pCurVideo && !isControlBarVisible())
        tellWindow(m_pCurVideo, false);
}

// The argument is ignored; each call restarts the full interval.
void VideoControlBarManager::VideoControlbarUp(bool) { m_pUpTimer->start(); }

void VideoControlBarManager::hidePtzPanel() { m_pPtzDialog->hide(); }

// The other PTZ panels are hidden before this one is shown, so that only the new one remains.
void VideoControlBarManager::setPtzDialog(bool show)
{
    if (show) {
        hideOtherPtzPanels();
        m_pPtzDialog->raise();
    }
    m_pPtzDialog->setVisible(show);
}

void VideoControlBarManager::setFishDialog(bool show)
{
    if (show) {
        // Also hides this manager's own dialog; the setVisible at the end brings it back, so the
        // two must not be swapped.
        hideOtherFisheyePanels();
        m_pFisheyeDialog->raise();
    } else {
        if (!m_pCurVideo || !m_pCurVideo->video())
            return;
        m_pCurVideo->video()->setFisheyeOpen(false);
    }
    m_pFisheyeDialog->setVisible(show);
}

void VideoControlBarManager::hideEvent(QHideEvent *event)
{
    // The colour pop-up has no parent, so Qt does not hide it together with the manager.
    m_pRgbPanel->hide();
    m_pIntercomMenu->hide();
    QWidget::hideEvent(event);
}

// While the talk button is held in this mode the bar is frozen: polling and the event filter both
// stop, so that it cannot vanish under the pressed mouse button.
bool VideoControlBarManager::isTalkHeld() const
{
    return KvAppSettings::instance()->isTolva && m_pTalkBtn->isChecked();
}

// Works from the pointer position and needs no Leave event. The manager sits at the grid's origin,
// so a point mapped into its coordinates can be compared directly with the geometry of a window.
// Moving or resizing the manager's origin would break this test here and in eventFilter.
void VideoControlBarManager::onHidePoll()
{
    if (isTalkHeld() || !isControlBarVisible() || !m_pCurVideo)
        return;
    const QPoint p = mapFromGlobal(QCursor::pos());
    if (m_pCurVideo->geometry().contains(p))
        return;
    // An open menu of the bar may reach outside the window; the pointer on it keeps the bar.
    // menuRect is compared in global coordinates, unlike the window geometry above.
    if (m_pControlBar->isShowMenu() && m_pControlBar->menuRect().contains(QCursor::pos()))
        return;
    hideBarAndMenus();
    tellWindow(m_pCurVideo, false);
}

// ---- following the windows ---------------------------------------------------------------

bool VideoControlBarManager::locateControlBar(PreviewVideoFrame *frame)
{
    if (!frame || !m_pControlBar)
        return false;
    // Qt hides a widget when its parent changes, so a bar that moves to another window arrives
    // hidden and the caller has to show it. In the same window it keeps its visibility.
    m_pControlBar->setParent(frame);
    // One pixel stays free on each side: a window 400 wide gets a bar of 398 at x = 1.
    m_pControlBar->setFixedWidth(frame->width() - 2);
    m_pControlBar->move(1, frame->height() - Widget_Video_Controlbar::kHeight - 1);
    // The states are read for m_pCurVideo and not for the frame passed in, so the caller has to
    // take the window before placing the bar in it.
    updateButtonStatus();
    if (m_pControlBar->isVisible())
        tellWindow(frame, true);
    return true;
}

// Carries an open fisheye state over from the window the pointer left to the one it entered.
// Nothing happens unless the new channel supports fisheye and the old window had it open.
void VideoControlBarManager::closeZoomorScreenShot(PreviewVideo *from, PreviewVideo *to)
{
    if (!from || !to || from == to || !to->channel())
        return;
    DeviceIteminfo *d = to->channel()->getDevice();
    if (!d || !d->m_paramWrap || !d->m_paramWrap->isSupportFisheye(to->channel()->getNO()) || !from->isFisheyeOpen())
        return;
    from->setFisheyeOpen(false);
    to->setFisheyeOpen(true);
    // De-warping, 3D positioning and digital zoom exclude one another on a
    // window; the picker that follows the pointer wins. The 3D switch acts on
    // the hovered window, which the caller has already made the new one.
    if (to->is3DPosition() && m_pCurVideo && m_pCurVideo->video() == to)
        On3DPostionClick();
    if (to->isZoom())
        to->Zoom();
}

void VideoControlBarManager::takeWindow(PreviewVideoFrame *frame)
{
    // Rectangles of 3D positioning are taken from the hovered window only.
    if (m_pCurVideo && m_pCurVideo != frame && m_pCurVideo->video())
        disconnect(m_pCurVideo->video(), &PreviewVideo::ptzBoundRect, this, &VideoControlBarManager::Set3DPostion);
    if (frame == m_pCurVideo)
        return;
    PreviewVideoFrame *from = m_pCurVideo;
    // The hovered window is switched before the fisheye state is carried over, because
    // On3DPostionClick acts on m_pCurVideo and would otherwise hit the old window.
    m_pCurVideo = frame;
    if (from)
        closeZoomorScreenShot(from->video(), frame ? frame->video() : nullptr);
    if (frame && frame->video())
        connect(frame->video(), &PreviewVideo::ptzBoundRect, this, &VideoControlBarManager::Set3DPostion,
                Qt::UniqueConnection);
}

// Only watches and returns false throughout, so the windows still receive their events. Nothing is
// done while talk is held or when the window reports playback.
bool VideoControlBarManager::eventFilter(QObject *watched, QEvent *event)
{
    auto *frame = qobject_cast<PreviewVideoFrame *>(watched);
    if (!frame || !m_pControlBar)
        return false;
    if (isTalkHeld() || frame->isPlayback(true))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        takeWindow(frame);
        break;
    case QEvent::Enter: {
        m_pUpTimer->stop();
        // Showing, hiding and moving the bar can raise further Enter and Leave events. The flag
        // drops those that arrive during the handling of one; each path has to clear it again
        // before leaving the case.
        if (m_bBusy)
            break;
        m_bBusy = true;
        PreviewVideo *v = frame->video();
        // A window that has a video but is not playing gets no bar, and m_pCurVideo stays on the
        // previous window. A window with no video at all goes on to the next branch.
        if (v && !v->isPlaying()) {
            if (m_pCurVideo)
                tellWindow(m_pCurVideo, false);
            hideBarAndMenus();
        } else if (frame->geometry().contains(mapFromGlobal(QCursor::pos()))) {
            // The old window is told and the bar hidden before the new one is taken, since
            // afterwards m_pCurVideo no longer points to the old one.
            if (m_pCurVideo && m_pCurVideo != frame) {
                tellWindow(m_pCurVideo, false);
                hideBarAndMenus();
            }
            takeWindow(frame);
            m_pControlBar->setMenuHide();
            // A bar that is already visible in this window has been reported by locateControlBar;
            // only a hidden one is reported and shown here.
            if (locateControlBar(m_pCurVideo) && m_pControlBar->isHidden()) {
                tellWindow(m_pCurVideo, true);
                m_pControlBar->show();
            }
        }
        m_bBusy = false;
        break;
    }
    case QEvent::Leave: {
        if (m_bBusy)
            break;
        m_bBusy = true;
        // The test area is slightly smaller than the window, so a pointer on the outer edge counts
        // as outside. For a window at 0,0 of 100 by 80 it covers x 1 to 97 and y 0 to 78. A Leave
        // with the pointer still inside this area keeps the bar.
        const QRect g = frame->geometry().adjusted(1, 0, -2, -1);
        if (g.contains(mapFromGlobal(QCursor::pos()))) {
            takeWindow(frame);
        } else {
            hideBarAndMenus();
            tellWindow(frame, false);
        }
        m_bBusy = false;
        break;
    }
    case QEvent::Resize:
        // The bar is fitted to the hovered window, whichever window was resized.
        locateControlBar(m_pCurVideo);
        if (m_pCurVideo && m_pCurVideo->channel() && m_pControlBar->isHidden())
            m_pControlBar->show();
        break;
    case QEvent::Hide:
        hideBarAndMenus();
        break;
    default:
        break;
    }
    return false;
}

// ---- button states -----------------------------------------------------------------------

bool VideoControlBarManager::isChnSupportPtz(DeviceIteminfo *device, quint64 channel)
{
    // A device without a parameter wrapper counts as having no PTZ. The protocol decides which of
    // the two queries is used.
    if (!device || !device->m_paramWrap)
        return false;
    if (kvTreeEnv::instance()->realProtocol(device) == kvTreeEnv::kMediaPortProtocol)
        return device->m_paramWrap->isSupportPTZCtrForCh(channel);
    return device->m_paramWrap->isSupportPtzAPI(channel);
}

// Collects the state once so that the decision itself needs no device. Each early return leaves
// the remaining fields at their defaults, and hasChannel, hasVideo and hasDevice tell
// decideControlBarButtons how far the snapshot got.
ControlBarInputs VideoControlBarManager::inputsFor(PreviewVideoFrame *frame)
{
    ControlBarInputs in;
    kvChannelData *c = frame ? frame->channel() : nullptr;
    if (!c)
        return in;
    in.hasChannel = true;
    in.rightCapture = KvPreviewEnv::hasRight(KvPreviewEnv::Capture, c);
    in.rightRecord = KvPreviewEnv::hasRight(KvPreviewEnv::Record, c);
    in.rightPlayback = KvPreviewEnv::hasRight(KvPreviewEnv::Playback, c);
    in.rightPtz = KvPreviewEnv::hasRight(KvPreviewEnv::PtzControl, c);
    PreviewVideo *v = frame->video();
    DeviceIteminfo *d = c->getDevice();
    in.hasVideo = v != nullptr;
    in.hasDevice = d != nullptr && d->m_paramWrap != nullptr;
    if (!in.hasVideo || !in.hasDevice)
        return in;
    KvDevParamWrap *w = d->m_paramWrap;
    const quint64 ch = c->getNO();
    const KvAppSettings *s = KvAppSettings::instance();
    in.tolva = s->isTolva;
    in.mirad = s->isMirad;
    in.miradNoPtzModel = in.mirad && KvPreview::miradFullStreamModel(d);
    in.ipSpeakerFeature = s->ipSpeakerEnabled;
    // The related speaker is looked up only when the feature is on; a channel without one counts
    // as offline.
    if (in.ipSpeakerFeature) {
        DeviceIteminfo *speaker = IPSpeakerManager::relatedSpeaker(c);
        in.speakerOnline = speaker && speaker->isOnlineDev();
    }
    in.vendor = d->getfactoryType();
    in.rawFactoryType = d->m_factoryType;
    in.mediaProtocol = kvTreeEnv::instance()->realProtocol(d) == kvTreeEnv::kMediaPortProtocol;
    in.chnSupportPtz = isChnSupportPtz(d, ch);
    in.support3D = w->isSupport3DPos(ch);
    in.wireless = w->isWirelessDev();
    in.supportAudio = w->isSupportAudio();
    in.supportChannelTalk = w->isSupportChannelTalk(int(ch));
    in.supportDevTalk = w->isSupportDevTalk();
    in.supportFisheye = w->isSupportFisheye(ch);
    in.supportZoom = Model_ServiceLocator::isSupportVideoZoom(c);
    in.supportRecordTag = w->isSupportRecordTag(ch);
    in.zeroChannel = c->isZeroChannel();
    in.hideInstantPlayback = w->getHideInstantPlayBackStatus(int(ch));
    in.loginType = Model_ServiceLocator::kv_nLoginType;
    if (auto *grid = qobject_cast<KvVideoScreen *>(frame->parentWidget()))
        for (PreviewVideoFrame *f : grid->windows())
            in.playbackAnywhere = in.playbackAnywhere || f->isPlayback(false);
    // Talk is counted across all windows, not just this one, so a talk in another window disables
    // the buttons here. devTalkOpen compares device ids, so windows showing the same device all
    // see its talk as open.
    in.anyTalkOpen = PreviewVideo::m_nOpenTalk >= 1 || KvPreview::s_bOpenDevTalk;
    in.talkOpen = v->isTalkOpen();
    in.intercomOrBroadcastOpen = v->isIpSpeakerTalkOpen() || v->isBroadcastOpen();
    in.devTalkOpen = KvPreview::s_bOpenDevTalk && KvPreview::s_devTalkDeviceId == d->deviceId();
    in.recording = v->isRecording();
    in.zoomOn = v->isZoom();
    return in;
}

void VideoControlBarManager::setRecordImage(bool recording)
{
    const QString image = recording ? QStringLiteral("playback/Controlbar_recording") : QStringLiteral("playback/Controlbar_record");
    // The image name is also kept as a property, so that the picture in use can be read from the
    // button.
    m_pRecordBtn->LoadImagePath(ResFun::GetPngResUrlByName(image), QString(), kImageFrames, kImageDirection);
    m_pRecordBtn->setProperty("image", image);
}

// Reads the hovered window. Without one the snapshot is empty, no state is set and the buttons
// stay as they are.
void VideoControlBarManager::updateButtonStatus()
{
    const ControlBarButtons b = decideControlBarButtons(inputsFor(m_pCurVideo));
    apply(m_pCaptureBtn, b.capture);
    apply(m_pRecordBtn, b.record);
    apply(m_pZoomBtn, b.zoom);
    apply(m_pTalkBtn, b.talk);
    apply(m_pSpeakerTalkBtn, b.speakerTalk);
    apply(m_pDevTalkBtn, b.devTalk);
    apply(m_pCustomTagBtn, b.customTag);
    apply(m_pFisheyeBtn, b.fisheye);
    apply(m_pPlaybackBtn, b.playback);
    apply(m_pPtzBtn, b.ptz);
    apply(m_p3DBtn, b.pos3d);
    if (b.recordingImage)
        setRecordImage(*b.recordingImage);
}

// ---- selection, fisheye and confirmation -------------------------------------------------

DeviceIteminfo *VideoControlBarManager::getSelControlDev() const
{
    kvChannelData *c = m_pSelVideo ? m_pSelVideo->channel() : nullptr;
    return c ? c->getDevice() : nullptr;
}

// Takes over a new selection and brings the open dialogs in line with it. A window with a channel
// that is already selected changes nothing. For an empty window, the fisheye of the hovered window
// is closed even when the selection stays the same, because its channel may have gone since.
void VideoControlBarManager::setSelectedVideo(PreviewVideoFrame *p)
{
    auto clearHoveredFisheye = [this] {
        if (m_pCurVideo && m_pCurVideo->video()) {
            m_pCurVideo->video()->setFisheyeOpen(false);
            m_pFisheyeDialog->hide();
        }
    };
    if (p && p->channel()) {
        if (p == m_pSelVideo)
            return;
        m_pSelVideo = p;
    } else {
        clearHoveredFisheye();
        if (p == m_pSelVideo)
            return;
        m_pSelVideo = p;
    }
    PreviewVideo *v = p ? p->video() : nullptr;
    kvChannelData *c = v ? p->channel() : nullptr;
    DeviceIteminfo *d = c ? c->getDevice() : nullptr;
    bool ptzAllowed = false;
    if (d && d->m_paramWrap) {
        const bool fish = d->m_paramWrap->isSupportFisheye(c->getNO());
        const int vendor = d->getfactoryType();
        ptzAllowed = isChnSupportPtz(d, c->getNO()) || vendor == 1 || vendor == 2 || vendor == 3;
        if (fish) {
            // An open fisheye dialog is run again for the new selection. Passing false marks this
            // as a refresh, so the hovered window does not take over the selection.
            if (m_pFisheyeDialog->isVisible())
                OnFisheyeBtnClick(false);
        } else {
            clearHoveredFisheye();
        }
    } else {
        clearHoveredFisheye();
    }
    // A dialog that is open is refreshed for the new channel or hidden if that channel has no PTZ;
    // a closed one is not opened.
    if (!ptzAllowed)
        m_pPtzDialog->hide();
    else if (m_pPtzDialog->isVisible())
        OnPtzBtnClick(false);
}

bool VideoControlBarManager::setMsgPopup(const QString &a, const QString &b)
{
    // The first name replaces %1 and the second %2, as the function to be closed and the one to be
    // opened. Callers go on only if the dialog returned 0.
    const QString text = LoadStringFromID(kStrConfirm).replace(QLatin1String("%1"), a).replace(QLatin1String("%2"), b);
    auto *box = new Widget_ConfirmBox(text);
    Dialog_Base dialog(box, LoadStringFromID(kStrConfirmTitle), this, true, 0);
    dialog.activateWindow();
    return kvwidgets::runDialog(&dialog) == 0;
}

// With true, the click came from the bar and the hovered window becomes the selected one. With
// false, the selection is kept and the dialog is only brought up to date.
void VideoControlBarManager::OnFisheyeBtnClick(bool bclicked)
{
    if (bclicked && m_pCurVideo) {
        m_pSelVideo = m_pCurVideo;
        emit setVideoSelRequest(m_pCurVideo);
    }
    if (!m_pSelVideo || !m_pSelVideo->channel() || !m_pCurVideo || !m_pCurVideo->video())
        return;
    PreviewVideo *v = m_pCurVideo->video();
    // PTZ, 3D positioning and zoom are each asked about and closed in turn. A refusal stops at
    // once but does not bring back what was closed before: agreeing to close PTZ and then refusing
    // for zoom leaves the PTZ dialog hidden.
    if (m_pPtzDialog->isVisible()) {
        if (!setMsgPopup(QStringLiteral("Ptz"), LoadStringFromID(kStrFisheye)))
            return;
        m_pPtzDialog->hide();
    }
    if (v->is3DPosition()) {
        if (!setMsgPopup(QStringLiteral("3D Ptz"), LoadStringFromID(kStrFisheye)))
            return;
        On3DPostionClick();
    }
    if (v->isZoom()) {
        if (!setMsgPopup(LoadStringFromID(kStrZoom), LoadStringFromID(kStrFisheye)))
            return;
        v->Zoom();
    }
    // The picker is set to the stored mode of the channel before it is shown, so it does not
    // appear with the mode of the previous window.
    m_pFisheyeWidget->setfishType(kvFISHEYE_COMB_TYPE_E(m_pSelVideo->channel()->getPreviewFishMode()));
    hideOtherFisheyePanels();
    m_pFisheyeDialog->raise();
    m_pFisheyeDialog->show();
    if (PreviewVideo *sel = m_pSelVideo->video())
        sel->setFisheyeOpen(true);
    if (bclicked && m_pCurVideo) {
        m_pSelVideo = m_pCurVideo;
        emit setVideoSelRequest(m_pCurVideo);
    }
}

// ---- button actions ----------------------------------------------------------------------

void VideoControlBarManager::message(int id)
{
    if (Model_MsgHelper *m = Msg())
        m->setMsg(LoadStringFromID(id), false, 0, false, kMsgMs, true);
}

void VideoControlBarManager::OnCaptureBtnClick()
{
    if (!m_pCurVideo)
        return;
    // While captures are stopped, the user gets a message and neither the capture nor the
    // selection request takes place.
    if (Model_ServiceLocator::getStopCapbool()) {
        // Text 1130 follows a folder: alone it did not say which disk is full.
        if (Model_MsgHelper *m = Msg())
            m->setMsg(kvwritefolder::captureRefusedText(), false, 0, false, kMsgMs, true);
        return;
    }
    m_pCurVideo->startCapture();
    emit setVideoSelRequest(m_pCurVideo);
}

void VideoControlBarManager::OnRecordBtnClick()
{
    if (!m_pCurVideo)
        return;
    if (Model_ServiceLocator::getStopRecordbool()) {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(kvwritefolder::recordRefusedText(), false, 0, false, kMsgMs, true);
        return;
    }
    m_pCurVideo->startOrStopRecord();
    // The picture follows what the window reports after the call, so a recording that did not
    // start is not shown as running.
    if (PreviewVideo *v = m_pCurVideo->video())
        setRecordImage(v->isRecording());
    emit setVideoSelRequest(m_pCurVideo);
}

void VideoControlBarManager::OnZoomBtnClick()
{
    if (!m_pCurVideo || !m_pCurVideo->channel() || !m_pCurVideo->video())
        return;
    PreviewVideo *v = m_pCurVideo->video();
    if (v->is3DPosition()) {
        // Qt toggles a checkable button before it emits clicked. Taking the check back before the
        // question keeps the button off if the user refuses.
        m_pZoomBtn->setChecked(false);
        if (!setMsgPopup(QStringLiteral("3D Ptz"), LoadStringFromID(kStrZoom)))
            return;
        On3DPostionClick();
    }
    // Two cases are handled in turn: here the picker is open, with or without an active mode;
    // below, a mode is still active although the picker is closed.
    if (v->isFisheyeOpen()) {
        m_pZoomBtn->setChecked(false);
        if (!setMsgPopup(LoadStringFromID(kStrFisheye), LoadStringFromID(kStrZoom)))
            return;
        if (v->isFisheyeActive())
            v->setFisheyeModeRsp(kFisheyeOff);
        m_pFisheyeDialog->hide();
        v->setFisheyeOpen(false);
    }
    if (v->isFisheyeActive()) {
        m_pZoomBtn->setChecked(false);
        if (!setMsgPopup(LoadStringFromID(kStrFisheye), LoadStringFromID(kStrZoom)))
            return;
        v->setFisheyeModeRsp(kFisheyeOff);
    }
    v->Zoom();
    // Set from the real state, since the click and the steps above may have left the button
    // different from the window.
    m_pZoomBtn->setChecked(v->isZoom());
}

void VideoControlBarManager::OnTalkBtnClick(bool bopen)
{
    if (!m_pCurVideo || !m_pCurVideo->channel())
        return;
    emit setVideoSelRequest(m_pCurVideo);
    // Read again because slots connected to the signal may have run and changed the hovered
    // window.
    PreviewVideo *v = m_pCurVideo ? m_pCurVideo->video() : nullptr;
    if (!v)
        return;
    if (!KvAppSettings::instance()->isTolva) {
        v->openTalk(true);
        m_pTalkBtn->setChecked(v->isTalkOpen());
        return;
    }
    // bopen is the wanted state, and openTalk is called only if the window is not in it yet. A
    // release with bopen false after the talk has already ended does nothing.
    if (v->isTalkOpen() != bopen)
        v->openTalk(true);
    m_pTalkBtn->setChecked(v->isTalkOpen());
}

void VideoControlBarManager::OnSpeakerTalkBtnClick()
{
    if (!m_pCurVideo || !m_pCurVideo->channel() || !m_pCurVideo->video())
        return;
    PreviewVideo *v = m_pCurVideo->video();
    // With an intercom or a broadcast open, the click ends it through the same call; the menu is
    // offered only when neither is open.
    if (v->isIpSpeakerTalkOpen() || v->isBroadcastOpen()) {
        v->closeCHTalk(true);
        return;
    }
    const QPoint g = m_pSpeakerTalkBtn->mapToGlobal(QPoint(0, 0));
    // The menu starts at the middle of the button and overlaps its top by 5 pixels. With the
    // button at 500,400 and 24 wide, a menu 80 high goes to 512,325 and ends at 405.
    m_pIntercomMenu->move(g.x() + m_pSpeakerTalkBtn->width() / 2, g.y() - m_pIntercomMenu->height() + 5);
    m_pIntercomMenu->show();
}

void VideoControlBarManager::intercomTypeSlot(bool isIntercom)
{
    m_pIntercomMenu->hide();
    PreviewVideo *v = m_pCurVideo ? m_pCurVideo->video() : nullptr;
    if (!v)
        return;
    if (isIntercom) {
        v->openIpSpeakerTalk();
        return;
    }
    // An intercom opens at once, while a broadcast needs its details first; nothing is opened if
    // the question returns false.
    BroadcastInfo info;
    if (kvAskVoiceBroadcast(this, &info))
        v->openOrCloseVoiceBroadcast(info);
}

// ---- colour pop-up -----------------------------------------------------------------------

namespace {
// What the default button hands to the window: colour, brightness, contrast
// and saturation at 0, sharpness at 120.
constexpr uchar kRgbDefaultSharpness = 120;
} // namespace

// Only starts the query; the panel is filled by showRgbInfo when the answer arrives. The unique
// connection matters because this runs on each opening and each reset, and repeated connections
// would fill the panel several times per answer.
void VideoControlBarManager::loadRgbPanel()
{
    PreviewVideo *v = m_pRgbWindow ? m_pRgbWindow->video() : nullptr;
    if (!v)
        return;
    // The values come once the device answered; the panel is not held meanwhile.
    connect(v, &PreviewVideo::rgbInfoRead, this, &VideoControlBarManager::showRgbInfo, Qt::UniqueConnection);
    v->queryRgbInfo();
}

// Needs sender() and so has to run as a slot. Windows shown earlier stay connected, which is why
// the sender is compared with the current one.
void VideoControlBarManager::showRgbInfo()
{
    auto *v = qobject_cast<PreviewVideo *>(sender());
    // An answer for a window the pop-up no longer shows is not its.
    if (!v || !m_pRgbWindow || m_pRgbWindow->video() != v)
        return;
    const PreviewVideo::RgbInfo rgb = v->rgbInfo();
    m_pRgbPanel->setValues(rgb.chroma, rgb.ruvoziness, rgb.contrast, rgb.saturation, rgb.sharpness);
}

void VideoControlBarManager::OnRGBBtnClick()
{
    if (!m_pCurVideo || !m_pCurVideo->channel() || !m_pCurVideo->video())
        return;
    // The pop-up keeps its own window, so later changes still go there when the pointer has moved
    // to another one. It has to be set before loadRgbPanel, which reads it.
    m_pRgbWindow = m_pCurVideo;
    loadRgbPanel();
    // Over the bottom-left corner of the window, above the bar.
    const QPoint corner = m_pCurVideo->mapToGlobal(QPoint(1, m_pCurVideo->height() - 1));
    m_pRgbPanel->move(corner.x(), corner.y() - Widget_Video_Controlbar::kHeight - m_pRgbPanel->height());
    m_pRgbPanel->show();
    m_pRgbPanel->raise();
}

// Sends all five values together, whichever row was changed.
void VideoControlBarManager::doRgbRefresh()
{
    PreviewVideo *v = m_pRgbWindow ? m_pRgbWindow->video() : nullptr;
    if (!v)
        return;
    using Row = PreviewRgbPanel::Row;
    v->setRgbInfo(m_pRgbPanel->value(Row::Chroma), m_pRgbPanel->value(Row::Ruvoziness),
                  m_pRgbPanel->value(Row::Contrast), m_pRgbPanel->value(Row::Saturation),
                  m_pRgbPanel->value(Row::Sharpness), false);
}

void VideoControlBarManager::doRgbResetDefault()
{
    PreviewVideo *v = m_pRgbWindow ? m_pRgbWindow->video() : nullptr;
    if (!v)
        return;
    // The defaults are sent first and the values then queried again, so the panel shows what the
    // window reports and not what was assumed.
    v->setRgbInfo(0, 0, 0, 0, kRgbDefaultSharpness, false);
    loadRgbPanel();
}

void VideoControlBarManager::OnPlaybackBtnClick()
{
    // A running cruise refuses instant playback with a message, before the window is looked at.
    if (m_bCruiseRunning) {
        message(kMsgCruise);
        return;
    }
    if (!m_pCurVideo)
        return;
    m_pCurVideo->startPlayback();
    hideBarAndMenus();
}
