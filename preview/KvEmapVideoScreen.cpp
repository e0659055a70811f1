/*
 * Shows channels in a grid of video cells that can also fill the screen or float as separate
 * windows. KvEmapVideoScreen creates the cells as a layout needs them and hands them channels in
 * openChannel; each cell holds one video plus a control bar and a pop-up menu that both act on it.
 * A full-screen request travels from the bar or the menu through the cell's signal to
 * dofullOrRestoreScreen. m_current selects the layout, and a change to it takes effect when
 * restoreLayout runs. Cells stay in m_windows until the grid is destroyed, so a smaller layout
 * neither deletes them nor stops their video.
 */
#include "KvEmapVideoScreen.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvClientSvgPushBtn.h"
#include "KvDevParamWrap.h"
#include "KvPreviewEnv.h"
#include "KvVideoScreenLayout.h"
#include "KvWidgetAction.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PreviewVideo.h"
#include "ResFun.h"
#include "kvChannelData.h"
#include "kvChannelOperationLog.h"
#include "kvpopupwidget.h"
#include "KvScreenWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>

namespace {
constexpr int kEmapMsgMs = 3000;
// The kText values are text ids for LoadStringFromID.
constexpr int kTextNoRight = 180;
constexpr int kTextOffline = 2337;
constexpr int kTextLeaveFull = 1758;
constexpr int kTextExitFull = 202;
constexpr int kTextFull = 99;
constexpr int kTextStop = 268;
constexpr int kTextSnapshot = 1334;
constexpr int kTextSnapshotTip = 30;
constexpr int kTextRecord = 204;
constexpr int kTextZoom = 315;
constexpr int kTextColour = 308;
constexpr int kTextRecordStop = 269;
constexpr int kTextRecordStart = 260;
// openChannel refuses a channel in either of these two states.
constexpr int kStatusOffline = 0;
constexpr int kStatusOfflinePlaying = 3;
const QSize kActionSize(240, 40);
const QColor kBarColour(43, 44, 46);
// Both rules name the cell's class, so the border is not drawn around the video and the buttons
// inside the cell.
const char kNormalStyle[] = "PreviewVideoFrameForEmap { border: 1px solid rgb(245, 247, 248); }";
const char kSelectedStyle[] = ".PreviewVideoFrameForEmap { border:1px solid rgb(255, 210, 55); }";

QString svgIcon(const char *name)
{
    return ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("svg"));
}

void warn(int textId) { Msg()->setMsg(LoadStringFromID(textId), kEmapMsgMs); }

KvWidgetAction *menuAction(kvPopMenuWidget *menu, const char *icon, int text)
{
    auto *a = new KvWidgetAction(menu);
    a->setIcon(QIcon(svgIcon(icon)));
    a->setText(LoadStringFromID(text));
    a->setActionSize(kActionSize);
    return a;
}
} // namespace

// ---- control bar ----------------------------------------------------------------------------

KvVideoControlBar::KvVideoControlBar(PreviewVideo *video, QWidget *parent) : QWidget(parent), m_video(video)
{
    setObjectName(QStringLiteral("EMappreviewBar"));
    auto *row = new QHBoxLayout(this);
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    // This stretch and the one after the buttons keep the row centred at any width.
    row->addStretch(1);
    m_stop = makeButton("preview/CtrBar_stop", kTextStop);
    m_snapshot = makeButton("preview/CtrBar_snap", kTextSnapshotTip);
    m_record = makeButton("preview/CtrBar_record", kTextRecord);
    m_zoom = makeButton("preview/CtrBar_zoom", kTextZoom);
    m_zoom->setCheckable(true);
    m_full = makeButton("preview/CtrBar_fullscreen", kTextFull);
    for (QWidget *b : QList<QWidget *>{m_stop, m_snapshot, m_record, m_zoom, m_full})
        row->addWidget(b);
    row->addStretch(1);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    // Stop and full screen are only passed on as signals, for the cell to act on; the other three
    // buttons are handled in the bar itself.
    connect(m_stop, &QPushButton::clicked, this, &KvVideoControlBar::stopPreview);
    connect(m_snapshot, &QPushButton::clicked, this, &KvVideoControlBar::doStartCapture);
    connect(m_record, &QPushButton::clicked, this, &KvVideoControlBar::doStartOrStopRecord);
    connect(m_zoom, &QPushButton::clicked, this, &KvVideoControlBar::doSwitchMagnifierMode);
    connect(m_full, &QPushButton::clicked, this, &KvVideoControlBar::doFullScreen);
    // Comes last because it uses the snapshot, record and zoom buttons, which must exist by then.
    updateButtonStatus();
}

KvVideoControlBar::~KvVideoControlBar() { m_video = nullptr; }

KvClientSvgPushBtn *KvVideoControlBar::makeButton(const char *icon, int tooltip)
{
    auto *b = new KvClientSvgPushBtn(this);
    b->setFixedSize(kButtonSide, kButtonSide);
    b->setObjectName(QStringLiteral("previewCtrBtn"));
    b->setToolTip(LoadStringFromID(tooltip));
    b->LoadImagePath(svgIcon(icon), QString(), 4, 2);
    b->initCheckTimer();
    return b;
}

void KvVideoControlBar::setRecordIcon()
{
    // The icon follows what the video reports, not the click, so a recording that did not start
    // keeps the idle icon.
    m_recordIcon = m_video && m_video->isRecording() ? QStringLiteral("playback/Controlbar_recording")
                                                     : QStringLiteral("playback/Controlbar_record");
    m_record->LoadImagePath(ResFun::GetPngResUrlByName(m_recordIcon, true, QStringLiteral("svg")), QString(), 4, 2);
}

// Brings the buttons in line with the current channel and its rights. It has to be called again
// after the channel changes or recording is switched from outside the bar, as setChannel and
// startOrStopRecord do.
void KvVideoControlBar::updateButtonStatus()
{
    kvChannelData *channel = m_video ? m_video->channel() : nullptr;
    m_snapshot->setEnabled(KvPreviewEnv::hasRight(KvPreviewEnv::Capture, channel));
    m_record->setEnabled(KvPreviewEnv::hasRight(KvPreviewEnv::Record, channel));
    setRecordIcon();
    m_zoom->setVisible(channel && Model_ServiceLocator::isSupportVideoZoom(channel));
    m_zoom->setChecked(m_video && m_video->isZoom());
}

void KvVideoControlBar::updateBtnZoomStatus()
{
    // Zoom() is also what the button calls to switch zoom on, so it may be called here only while
    // zoom is active.
    if (!m_video || !m_video->isZoom())
        return;
    m_video->Zoom();
    m_zoom->setChecked(false);
}

void KvVideoControlBar::HideBtnStopAndFull()
{
    m_stop->hide();
    m_full->hide();
}

void KvVideoControlBar::doStartCapture()
{
    if (!m_video || !m_video->channel())
        return;
    // The right is asked for again at the click, since the button's enabled state dates from the
    // last updateButtonStatus.
    if (!KvPreviewEnv::hasRight(KvPreviewEnv::Capture, m_video->channel())) {
        warn(kTextNoRight);
        return;
    }
    m_video->capture();
}

void KvVideoControlBar::doStartOrStopRecord()
{
    if (!m_video)
        return;
    if (m_video->channel()) {
        if (!KvPreviewEnv::hasRight(KvPreviewEnv::Record, m_video->channel())) {
            warn(kTextNoRight);
            return;
        }
        m_video->record();
    }
    setRecordIcon();
}

void KvVideoControlBar::doOpenOrCloseSound()
{
    if (m_video && m_video->channel())
        m_video->openOrCloseSound();
}

void KvVideoControlBar::doSwitchMagnifierMode()
{
    if (m_video && m_video->channel())
        m_video->Zoom();
}

void KvVideoControlBar::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // The translucent attribute leaves the widget without a background, so the bar fills its own.
    p.fillRect(rect(), kBarColour);
    QWidget::paintEvent(event);
}

// ---- the cell -------------------------------------------------------------------------------

PreviewVideoFrameForEmap::PreviewVideoFrameForEmap(QWidget *parent) : QFrame(parent)
{
    // These hints matter once the cell floats without a parent. QWidget::setParent clears only the
    // window type bits, so they survive the change in getScreens.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    m_video = new PreviewVideo(nullptr, this);
    m_video->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The video stays hidden until setChannel gives it a channel.
    m_video->hide();
    m_bar = new KvVideoControlBar(m_video, this);
    m_bar->hide();
    connect(m_bar, &KvVideoControlBar::stopPreview, this, &PreviewVideoFrameForEmap::stopCurPreview);
    connect(m_bar, &KvVideoControlBar::doFullScreen, this, &PreviewVideoFrameForEmap::doFullScreen);
    m_menu = new kvPopMenuWidget(this);
    m_stopAction = menuAction(m_menu, "preview/action_stop", kTextStop);
    m_snapAction = menuAction(m_menu, "preview/action_snap", kTextSnapshot);
    m_recordAction = menuAction(m_menu, "preview/action_record", kTextRecord);
    m_colourAction = menuAction(m_menu, "preview/action_color", kTextColour);
    m_fullAction = menuAction(m_menu, "preview/action_fullscreen", kTextFull);
    m_menu->addAction(m_stopAction);
    m_menu->addAction(m_snapAction);
    m_menu->addAction(m_recordAction);
    m_menu->addAction(m_colourAction);
    m_menu->addSeparator();
    m_menu->addAction(m_fullAction);
    // Queued, so the stop runs from the event loop after the menu has finished handling the click.
    connect(m_stopAction, &QAction::triggered, this, &PreviewVideoFrameForEmap::stopCurPreview, Qt::QueuedConnection);
    connect(m_snapAction, &QAction::triggered, this, &PreviewVideoFrameForEmap::startCapture);
    connect(m_recordAction, &QAction::triggered, this, &PreviewVideoFrameForEmap::startOrStopRecord);
    connect(m_colourAction, &QAction::triggered, this, &PreviewVideoFrameForEmap::lightAndRGBSetting);
    connect(m_fullAction, &QAction::triggered, this, [this] {
        m_menu->hide();
        emit doFullScreen();
    });
}

PreviewVideoFrameForEmap::~PreviewVideoFrameForEmap()
{
    // The bar keeps a pointer to m_video, so it goes first, while the video still exists. m_video
    // itself is a child and is deleted by the base class.
    delete m_bar;
    m_bar = nullptr;
    // The channel is fetched before StopForMap, so the log entry has it whatever the stop does to
    // the video.
    if (kvChannelData *channel = m_video->channel()) {
        m_video->StopForMap();
        kvchlog::write(kvchlog::Operation::StopNetworkPreview, channel);
    }
}

// Null stops the video; the channel already playing is left running without a restart. For another
// channel the order counts: the old stream stops, the new channel is set, the stream starts, and
// only then are the buttons updated, because they read the video's channel.
void PreviewVideoFrameForEmap::setChannel(kvChannelData *channel)
{
    if (!channel) {
        m_video->StopForMap();
        m_channel = nullptr;
        return;
    }
    if (channel == m_video->channel())
        return;
    m_video->StopForMap();
    m_video->setPreviewChannelForEMap(channel);
    m_channel = channel;
    m_video->startPreviewForMap();
    m_bar->updateButtonStatus();
    // Without a parent the cell is a floating window, which has no zoom button; getScreens hides
    // it there too.
    if (!parentWidget())
        m_bar->zoomButton()->hide();
    // Corner points are inclusive: in a cell 200 wide the video runs from x 1 to 198, which leaves
    // one pixel on each side for the style sheet's border.
    m_video->setGeometry(QRect(QPoint(1, 1), QPoint(width() - 2, height() - 2)));
    m_video->show();
}

// The texts name what the next click will do, so a full-screen cell offers to leave. m_full also
// keeps mouseMoveEvent from moving the cell.
void PreviewVideoFrameForEmap::changeFullStatus(bool full)
{
    m_full = full;
    const QString text = LoadStringFromID(full ? kTextExitFull : kTextFull);
    m_fullAction->setText(text);
    m_bar->fullScreenButton()->setToolTip(text);
}

void PreviewVideoFrameForEmap::stopCurPreview()
{
    m_menu->hide();
    m_bar->hide();
    // A second call finds m_channel null and only hides the menu and the bar again.
    if (m_video->channel() && m_channel) {
        m_video->close_Volume();
        m_video->StopForMap();
        m_channel = nullptr;
        m_menu->hide();
    }
}

// Common gate for the capture and record entries. The menu is hidden in every case; a missing
// channel fails silently, a missing right with a message.
bool PreviewVideoFrameForEmap::menuActionAllowed(int right)
{
    m_menu->hide();
    if (!m_video->channel() || !m_channel)
        return false;
    if (!KvPreviewEnv::hasRight(KvPreviewEnv::Right(right), m_video->channel())) {
        warn(kTextNoRight);
        return false;
    }
    return true;
}

void PreviewVideoFrameForEmap::startCapture()
{
    if (menuActionAllowed(KvPreviewEnv::Capture))
        m_video->capture();
}

void PreviewVideoFrameForEmap::startOrStopRecord()
{
    if (!menuActionAllowed(KvPreviewEnv::Record))
        return;
    m_video->record();
    // The bar shows the recording state too, so it is refreshed after a change made from the menu.
    m_bar->updateButtonStatus();
}

void PreviewVideoFrameForEmap::lightAndRGBSetting()
{
    m_menu->hide();
    if (m_video->channel() && m_channel)
        m_video->openLightAndRGBSetting();
}

void PreviewVideoFrameForEmap::enterEvent(QEvent *event)
{
    // The bar appears only over a cell that has a channel; an empty cell has nothing to control.
    if (m_video->channel() && m_channel)
        m_bar->show();
    event->ignore();
}

void PreviewVideoFrameForEmap::leaveEvent(QEvent *event)
{
    m_bar->hide();
    event->ignore();
}

void PreviewVideoFrameForEmap::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_video->setGeometry(QRect(QPoint(1, 1), QPoint(width() - 2, height() - 2)));
    const int h = m_bar->height();
    // The bar lies over the bottom of the video. In a cell 300 high, a bar 30 high takes rows 270
    // to 299, one row further down than the video, which ends at 298.
    m_bar->setGeometry(QRect(QPoint(1, height() - h), QPoint(width() - 2, height() - 1)));
}

void PreviewVideoFrameForEmap::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->localPos().toPoint();
        m_dragArmed = true;
    }
    QFrame::mousePressEvent(event);
}

void PreviewVideoFrameForEmap::mouseMoveEvent(QMouseEvent *event)
{
    // A cell moves only after a left press, while it is marked movable and not in full screen.
    // getScreens and restoreLayout set the movable mark.
    if (m_dragArmed && m_movable && !m_full) {
        m_curPos = event->localPos().toPoint();
        move(pos() + (m_curPos - m_pressPos));
        m_pressPos = m_curPos;
        m_globalPos = mapToGlobal(QPoint(0, 0));
    }
    event->ignore();
}

// Runs before each pop-up, because channel, rights and recording state may have changed since the
// last one. The full-screen entry is left alone, so it also works in an empty cell.
void PreviewVideoFrameForEmap::prepareMenu()
{
    kvChannelData *channel = m_video->channel();
    if (channel) {
        m_stopAction->setEnabled(true);
        DeviceIteminfo *device = channel->getDevice();
        const bool zero = device && device->m_paramWrap && device->m_paramWrap->isZeroChn(int(channel->getNO()));
        // Colour settings are off for a zero channel and for a device whose factory type is not 0.
        // A channel without a device keeps the entry.
        m_colourAction->setEnabled(!zero && !(device && device->m_factoryType != 0));
        const bool recording = m_video->isRecording();
        m_recordAction->setText(LoadStringFromID(recording ? kTextRecordStop : kTextRecordStart));
        m_recordAction->setIcon(QIcon(svgIcon(recording ? "preview/action_record_rec" : "preview/action_record")));
        m_snapAction->setEnabled(KvPreviewEnv::hasRight(KvPreviewEnv::Capture, channel));
        m_recordAction->setEnabled(KvPreviewEnv::hasRight(KvPreviewEnv::Record, channel));
    } else {
        for (KvWidgetAction *a : {m_stopAction, m_snapAction, m_recordAction, m_colourAction})
            a->setEnabled(false);
    }
}

void PreviewVideoFrameForEmap::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragArmed = false;
    // A right press dragged out of the cell and released there opens no menu.
    if (event->button() == Qt::RightButton && rect().contains(event->localPos().toPoint())) {
        prepareMenu();
        m_menu->popup(event->globalPos() + QPoint(2, 2));
    }
    QFrame::mouseReleaseEvent(event);
}

// ---- the e-map grid -------------------------------------------------------------------------

const char *KvEmapVideoScreen::normalStyle() { return kNormalStyle; }
const char *KvEmapVideoScreen::selectedStyle() { return kSelectedStyle; }

KvEmapVideoScreen::KvEmapVideoScreen(QWidget *parent) : QWidget(parent)
{
    // The three layouts live as long as the grid. m_current must point to one before
    // restoreLayout, which reads its dimensions.
    m_column = new KvVideoScreenLayout(4, 1, this);
    m_quad = new KvVideoScreenLayout(2, 2, this);
    m_single = new KvVideoScreenLayout(1, 1, this);
    m_current = m_column;
    restoreLayout(0);
}

// Deletes the cells here, whether they float or not. Deleting a child takes it out of its parent's
// list, so the base class does not delete it twice.
KvEmapVideoScreen::~KvEmapVideoScreen()
{
    // Floating windows have no parent.
    qDeleteAll(m_windows);
    m_windows.clear();
}

// Only a pointer is kept, so the caller's layout must stay alive while it is in use. The name
// hides QWidget::setLayout, which restoreLayout therefore calls with its class name.
void KvEmapVideoScreen::setLayout(KvVideoScreenLayout &layout)
{
    m_current = &layout;
    restoreLayout(0);
}

// Counts grid positions, not windows: a 3 x 3 layout with one merged 2 x 2 window gives 9 but
// places only 6. Callers therefore take the smaller of this and the number of windows.
int KvEmapVideoScreen::cellCount() const
{
    quint8 rows = 0;
    quint8 columns = 0;
    m_current->dimension(rows, columns);
    return int(rows) * int(columns);
}

// Places the windows from index first onwards in the current layout: with the single layout and
// first 2, the third window fills the grid. first must not exceed m_windows.size(), because the
// loop appends only one window per cell and then reads index n.
void KvEmapVideoScreen::restoreLayout(int first)
{
    m_first = first;
    for (PreviewVideoFrameForEmap *w : qAsConst(m_windows)) {
        // Brings floating windows back under the grid; for the others the parent does not change.
        w->setParent(this);
        w->hide();
        w->controlBar()->zoomButton()->setVisible(true);
        // No longer a window, dialog, pop-up or tool window: a plain child.
        w->setWindowFlags(w->windowFlags() & ~Qt::WindowFlags(0x1 | 0x2 | 0x8));
        w->setMovable(m_overlap);
    }
    // A widget accepts no second layout while it has one, so the old grid goes before
    // QWidget::setLayout is called below. Deleting a layout leaves its widgets alive.
    delete m_grid;
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(1, 1, 1, 1);
    m_grid->setHorizontalSpacing(0);
    m_grid->setVerticalSpacing(0);
    quint8 rows = 0;
    quint8 columns = 0;
    m_current->dimension(rows, columns);
    int n = first;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // The size is the side of a square window: 2 spans two rows and two columns. A
            // position with 0 or less has no window of its own and is skipped without using up an
            // index.
            const int s = m_current->cellSize(quint8(r), quint8(c));
            if (s <= 0)
                continue;
            if (n >= m_windows.size()) {
                auto *w = new PreviewVideoFrameForEmap(this);
                w->setStyleSheet(QLatin1String(kNormalStyle));
                // Through this filter the grid sees presses and double clicks before the cell
                // does.
                w->installEventFilter(this);
                m_windows.append(w);
                connect(w, &PreviewVideoFrameForEmap::doFullScreen, this, &KvEmapVideoScreen::dofullOrRestoreScreen,
                        Qt::UniqueConnection);
            }
            m_grid->addWidget(m_windows.at(n), r, c, s, s);
            ++n;
        }
    }
    // Windows outside the new layout are shown as well, so the selected one is raised to lie above
    // them.
    for (PreviewVideoFrameForEmap *w : qAsConst(m_windows))
        w->show();
    if (m_selected)
        m_selected->raise();
    QWidget::setLayout(m_grid);
}

// Null only clears the selection. The old window gets its normal border back first, so one border
// at most is highlighted.
void KvEmapVideoScreen::setSelectedVideo(PreviewVideoFrameForEmap *window)
{
    if (m_selected)
        m_selected->setStyleSheet(QLatin1String(kNormalStyle));
    m_selected = window;
    if (window) {
        window->setStyleSheet(QLatin1String(kSelectedStyle));
        window->raise();
    }
}

void KvEmapVideoScreen::setSelectedVideo(qulonglong channelId)
{
    if (m_selected)
        m_selected->setStyleSheet(QLatin1String(kNormalStyle));
    // The list can be longer than the current layout, for instance after full screen, or shorter
    // when cells are merged; the smaller number keeps the index valid.
    const int n = qMin(cellCount(), m_windows.size());
    for (int i = 0; i < n; ++i) {
        kvChannelData *ch = m_windows.at(i)->getChannel();
        if (ch && ch->getID() == channelId) {
            m_selected = m_windows.at(i);
            m_selected->setStyleSheet(QLatin1String(kSelectedStyle));
            m_selected->raise();
            return;
        }
    }
}

// Finds a window for the channel in a fixed order: one that already shows it, then the first empty
// one, then the next in turn. An offline state or a missing live-view right ends the call with a
// message.
void KvEmapVideoScreen::openChannel(kvChannelData *channel)
{
    if (!channel)
        return;
    const int status = channel->getPreviewStatus();
    if (status == kStatusOffline || status == kStatusOfflinePlaying) {
        warn(kTextOffline);
        return;
    }
    if (!KvPreviewEnv::hasRight(KvPreviewEnv::LiveView, channel)) {
        warn(kTextNoRight);
        return;
    }
    // The single view takes no new channel.
    if (m_windows.isEmpty() || m_current == m_single)
        return;
    const int n = qMin(cellCount(), m_windows.size());
    for (int i = 0; i < n; ++i) {
        kvChannelData *shown = m_windows.at(i)->getChannel();
        if (shown && shown->getID() == channel->getID()) {
            // A channel already on view is only selected, so it does not play twice.
            setSelectedVideo(m_windows.at(i));
            return;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (!m_windows.at(i)->getChannel()) {
            m_windows.at(i)->setChannel(channel);
            setSelectedVideo(m_windows.at(i));
            return;
        }
    }
    // With all windows in use, the counter picks which one is replaced: at 5 with four windows it
    // is index 1, the next time index 2.
    m_windows.at(m_roundRobin % m_windows.size())->setChannel(channel);
    ++m_roundRobin;
}

void KvEmapVideoScreen::stopChannel(kvChannelData *channel)
{
    if (!channel)
        return;
    const int n = qMin(cellCount(), m_windows.size());
    for (int i = 0; i < n; ++i) {
        kvChannelData *shown = m_windows.at(i)->getChannel();
        // The loop goes on after a match, so every window of the layout with this channel is
        // stopped.
        if (shown && shown->getID() == channel->getID())
            m_windows.at(i)->stopCurPreview();
    }
}

bool KvEmapVideoScreen::eventFilter(QObject *watched, QEvent *event)
{
    auto *window = qobject_cast<PreviewVideoFrameForEmap *>(watched);
    if (window && event->type() == QEvent::MouseButtonPress) {
        // This makes m_selected the clicked window, so it is not null in the next line. A double
        // click begins with a press, so the branch below also works on the window under the mouse.
        setSelectedVideo(window);
        if (m_selected->getChannel())
            emit pressPreview(m_selected->getChannel()->getID());
    } else if (window && event->type() == QEvent::MouseButtonDblClick && m_fullScreen && m_selected &&
               m_selected->getChannel()) {
        // In full screen a double click switches between four windows and one. On the third window
        // indexOf gives 2, and the single layout starts there; the next double click returns to
        // the quad from index 0.
        if (m_current != m_quad) {
            m_current = m_quad;
            m_first = 0;
        } else {
            m_current = m_single;
            m_first = m_windows.indexOf(m_selected);
        }
        restoreLayout(m_first);
    }
    // False lets the cell handle the press too, which it needs to arm dragging.
    return false;
}

void KvEmapVideoScreen::dofullOrRestoreScreen()
{
    // Remembered at the first call, because the grid has no parent in full screen and could not
    // find its way back. Under a parent that is not a stacked widget the call does nothing.
    if (!m_stackedParent)
        m_stackedParent = qobject_cast<QStackedWidget *>(parentWidget());
    if (!m_stackedParent)
        return;
    QWidget *mainWindow = m_stackedParent->window();
    if (m_fullScreen) {
        // The way back: the grid returns to its old parent and the four-row column before it is
        // added to the stack again. Floating mode ends as well, and restoreOverlap tells listeners
        // so.
        setParent(m_stackedParent);
        m_current = m_column;
        restoreLayout(0);
        if (m_overlap) {
            m_overlap = false;
            emit restoreOverlap();
        }
        showNormal();
        setWindowFlags(Qt::SubWindow);
        m_stackedParent->addWidget(this);
        if (mainWindow)
            mainWindow->show();
        m_fullScreen = false;
    } else {
        // Out of the stack and without a parent, the grid becomes a top-level window, which can
        // outgrow the main window and stay visible when that is hidden.
        m_stackedParent->removeWidget(this);
        setParent(nullptr);
        m_current = m_quad;
        restoreLayout(0);
        // Moves the desktop's rectangle to the origin: one at (-1920, 0) of 3840 x 1080 becomes
        // (0, 0) with the same size. It stays in force with a single screen or when the screen
        // number is not in the list.
        setGeometry(QApplication::desktop()->geometry().translated(-QApplication::desktop()->geometry().topLeft()));
        const int screen = QApplication::desktop()->screenNumber(m_stackedParent);
        if (mainWindow)
            mainWindow->hide();
        const QList<QScreen *> screens = QGuiApplication::screens();
        // With two or more screens the grid covers only the one that holds the stacked widget,
        // less the space the system reserves, such as a task bar.
        if (screens.size() >= 2 && screen >= 0 && screen < screens.size())
            setGeometry(screens.at(screen)->availableGeometry());
        kvwidgets::showBypassingWindowManager(this);
        activateWindow();
        raise();
        // Without the keyboard focus, keyPressEvent would not get Escape.
        setFocus();
        m_fullScreen = true;
    }
    // Runs after restoreLayout, so cells it has just created get the state too.
    for (PreviewVideoFrameForEmap *w : qAsConst(m_windows))
        w->changeFullStatus(m_fullScreen);
}

void KvEmapVideoScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dofullOrRestoreScreen();
        event->accept();
    }
    QWidget::keyPressEvent(event);
}

void KvEmapVideoScreen::closeEvent(QCloseEvent *event)
{
    // The main window is hidden during full screen, so closing the grid then would leave neither
    // on view. The close is refused with a message instead.
    if (m_fullScreen) {
        event->ignore();
        warn(kTextLeaveFull);
        return;
    }
    QWidget::closeEvent(event);
}

// Each call switches between floating and docked cells, so it is no plain getter. The grid still
// owns the windows it returns and deletes them in its destructor.
QList<PreviewVideoFrameForEmap *> KvEmapVideoScreen::getScreens()
{
    m_overlap = !m_overlap;
    if (!m_overlap) {
        restoreLayout(0);
        return m_windows;
    }
    for (PreviewVideoFrameForEmap *w : qAsConst(m_windows)) {
        m_grid->removeWidget(w);
        // Losing its parent hides a widget, and nothing here shows it again: the caller has to
        // place and show the floating windows.
        w->setParent(nullptr);
        w->resize(m_floatingSize);
        w->controlBar()->zoomButton()->hide();
        // Switches off a zoom still running, since the button that would end it has just been
        // hidden.
        w->controlBar()->updateBtnZoomStatus();
        w->setMovable(true);
    }
    return m_windows;
}
