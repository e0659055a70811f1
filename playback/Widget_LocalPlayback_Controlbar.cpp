/*
 * Attaches a strip of capture, record and zoom buttons to the local playback window the mouse is
 * over. Installed as an event filter on the windows, eventFilter turns Enter and Leave into a
 * current window and moves the bar into it; hideControlbar then shows or hides the bar and tells
 * that window through controlBarEnter. Button clicks act on the same current window and do nothing
 * while there is none. The look of the buttons is read from the window's own state flags, so these
 * have to be up to date before updateControlBar runs.
 */
#include "Widget_LocalPlayback_Controlbar.h"

#include "CXmlLanguage.h"
#include "KvChannelRightCheck.h"
#include "KvClientSvgPushBtn.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_LocalPlayback_Video.h"
#include "Widget_Video_Controlbar.h"

#include <QCursor>
#include <QEvent>

namespace {

const char *const kLbRecord = "playback/Controlbar_record";
const char *const kLbRecording = "playback/Controlbar_recording";

// One check shared by all bars, created on first use. An empty function converts to false, and
// allowed() then falls back to the channel rights; setting an empty one therefore restores that
// fallback.
std::function<bool(Widget_LocalPlayback_Controlbar::Right, Widget_LocalPlayback_Video *)> &lbRightCheck()
{
    static std::function<bool(Widget_LocalPlayback_Controlbar::Right, Widget_LocalPlayback_Video *)> check;
    return check;
}

KvClientSvgPushBtn *lbButton(const char *image, int tip)
{
    auto *b = new KvClientSvgPushBtn;
    b->setToolTip(LoadStringFromID(tip));
    b->setIconSize(QSize(24, 24));
    b->setObjectName(QStringLiteral("previewCtrBtn"));
    b->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(image), true, QStringLiteral("svg")), QString(), 4, 2);
    return b;
}

} // namespace

Widget_LocalPlayback_Controlbar::Widget_LocalPlayback_Controlbar(QWidget *parent) : QWidget(parent)
{
    m_btnCapture = lbButton("preview/CtrBar_snap", 30);
    m_btnRecord = lbButton(kLbRecord, 204);
    m_recordImage = QLatin1String(kLbRecord);
    m_btnZoom = lbButton("preview/CtrBar_zoom", 315);
    m_btnZoom->setCheckable(true);
    // Hidden explicitly, so showing the bar does not bring it up; updateBtnZoomState decides that
    // per channel.
    m_btnZoom->hide();
    QList<KvClientSvgPushBtn *> buttons{m_btnCapture, m_btnRecord, m_btnZoom};
    // The bar becomes a child of the constructor's parent and later of a playback window, not of
    // this object, so Qt does not delete it together with this object.
    m_pBar = new Widget_Video_Controlbar(parent, buttons, true);
    m_pBar->setObjectName(QStringLiteral("previewControlBar"));
    m_pBar->hide();
    connect(m_btnRecord, &QPushButton::clicked, this, [this] {
        if (!m_pCurVideo)
            return;
        m_pCurVideo->setSelected(true);
        m_pCurVideo->record();
        // The flag is read after record() returns, so a recording that did not start keeps the
        // plain picture.
        setRecordImage(m_pCurVideo->m_bRecording);
    });
    connect(m_btnZoom, &QPushButton::clicked, this, [this] {
        if (!m_pCurVideo)
            return;
        m_pCurVideo->setSelected(true);
        m_pCurVideo->zoom();
        // The click has already toggled this checkable button. If zoom is off after zoom(),
        // whether refused or ended, the tick is taken away.
        if (!m_pCurVideo->m_bZoom)
            m_btnZoom->setChecked(false);
    });
    connect(m_btnCapture, &QPushButton::clicked, this, [this] {
        if (!m_pCurVideo)
            return;
        m_pCurVideo->setSelected(true);
        m_pCurVideo->capture();
    });
}

// If the bar has already gone with the window it sat in, the QPointer is null and the delete does
// nothing.
Widget_LocalPlayback_Controlbar::~Widget_LocalPlayback_Controlbar() { delete m_pBar.data(); }

void Widget_LocalPlayback_Controlbar::setRightCheck(std::function<bool(Right, Widget_LocalPlayback_Video *)> check)
{
    lbRightCheck() = std::move(check);
}

bool Widget_LocalPlayback_Controlbar::allowed(Right right, Widget_LocalPlayback_Video *v) const
{
    if (lbRightCheck())
        return lbRightCheck()(right, v);
    return kvChannelAllowed(right == Capture ? KvCurUserRight::ChannelRight::Capture : KvCurUserRight::ChannelRight::Record,
                            v->getChannel());
}

QWidget *Widget_LocalPlayback_Controlbar::getVideoControlbar() const { return m_pBar.data(); }

int Widget_LocalPlayback_Controlbar::barHeight() const { return m_pBar ? m_pBar->height() : 0; }

void Widget_LocalPlayback_Controlbar::place(Widget_LocalPlayback_Video *v)
{
    if (!m_pBar)
        return;
    const QRect g = v->geometry();
    // Qt hides a widget when its parent changes, so after a move to another window the bar stays
    // out of sight until it is shown again.
    m_pBar->setParent(v);
    // Leaves one pixel free at the left, right and bottom: in a 400x300 window a bar 30 high gets
    // width 398 and sits at (1, 269), ending on row 298.
    m_pBar->setFixedWidth(g.width() - 2);
    m_pBar->move(1, g.height() - barHeight() - 1);
}

bool Widget_LocalPlayback_Controlbar::locateControlBar(Widget_LocalPlayback_Video *v)
{
    if (v)
        place(v);
    return false;
}

void Widget_LocalPlayback_Controlbar::setRecordImage(bool recording)
{
    m_recordImage = QLatin1String(recording ? kLbRecording : kLbRecord);
    m_btnRecord->LoadImagePath(ResFun::GetPngResUrlByName(m_recordImage, true, QStringLiteral("svg")), QString(), 4, 2);
}

void Widget_LocalPlayback_Controlbar::updateRecordState(bool recording) { setRecordImage(recording); }

void Widget_LocalPlayback_Controlbar::updateBtnZoomState()
{
    if (m_pCurVideo)
        m_btnZoom->setVisible(Model_ServiceLocator::isSupportVideoZoom(m_pCurVideo->getChannel()));
}

void Widget_LocalPlayback_Controlbar::hideControlbar(bool hide)
{
    if (!m_pBar)
        return;
    if (hide) {
        // The explicit hidden flag is tested, so a repeated call to hide does not send
        // controlBarEnter(false) to the window again.
        if (!m_pBar->isHidden()) {
            m_pBar->hide();
            if (m_pBar->isShowMenu())
                m_pBar->setMenuHide();
            if (m_pCurVideo)
                m_pCurVideo->controlBarEnter(false, barHeight());
        }
        return;
    }
    if (!m_pCurVideo)
        return;
    // Pictures and enabled states are set before the bar appears, so it does not come up with
    // those of the window served before.
    updateControlBar(m_pCurVideo);
    m_pBar->show();
    m_pCurVideo->controlBarEnter(true, barHeight());
    updateBtnZoomState();
}

void Widget_LocalPlayback_Controlbar::updateControlBar(Widget_LocalPlayback_Video *v)
{
    if (!v)
        return;
    // setChecked does not emit clicked, so matching the tick to the window does not run the zoom
    // handler.
    m_btnZoom->setChecked(false);
    if (v->m_bZoom)
        m_btnZoom->setChecked(true);
    setRecordImage(v->m_bRecording);
    m_btnZoom->setEnabled(v->m_bPlaying);
    m_btnCapture->setEnabled(v->m_bPlaying && allowed(Capture, v));
    // A paused window can still be captured but not recorded.
    m_btnRecord->setEnabled(v->m_bPlaying && !v->m_bPaused && allowed(Record, v));
}

bool Widget_LocalPlayback_Controlbar::eventFilter(QObject *watched, QEvent *event)
{
    auto *v = qobject_cast<Widget_LocalPlayback_Video *>(watched);
    if (!v || !v->m_bHasRecords || !v->m_bPlaying || !m_pBar)
        return false;
    // geometry() is in the coordinates of a window's parent, so the tests below need m_pParent1 to
    // be that parent.
    const QPoint mouse = m_pParent1 ? m_pParent1->mapFromGlobal(QCursor::pos()) : QCursor::pos();
    switch (event->type()) {
    case QEvent::Enter: {
        // Hiding, raising or moving the bar can cause further Enter and Leave events. They are
        // dropped while one is handled, so each way out has to clear the flag or the bar stops
        // following the mouse.
        if (m_bBusy)
            return false;
        m_bBusy = true;
        if (!v->geometry().contains(mouse)) {
            m_bBusy = false;
            return false;
        }
        // The old window is told that its bar is gone before m_pCurVideo is overwritten.
        if (m_pCurVideo && m_pCurVideo != v) {
            m_pCurVideo->controlBarEnter(false, barHeight());
            if (m_pBar->isVisible())
                m_pBar->hide();
        }
        m_pCurVideo = v;
        m_pBar->raise();
        m_pBar->setMenuHide();
        // Playing was already checked at the top, so only the rights and the pause state are left
        // to test here.
        m_btnCapture->setEnabled(allowed(Capture, v));
        m_btnRecord->setEnabled(allowed(Record, v) && !v->m_bPaused);
        place(v);
        m_bBusy = false;
        return QWidget::eventFilter(watched, event);
    }
    case QEvent::Leave: {
        if (m_bBusy)
            return false;
        m_bBusy = true;
        // Onto the bar itself: the window stays current.
        if (v->geometry().adjusted(1, 0, -2, -1).contains(mouse)) {
            m_pCurVideo = v;
            m_bBusy = false;
            return false;
        }
        if (m_pBar->isVisible() && m_pCurVideo) {
            m_pCurVideo->controlBarEnter(false, barHeight());
            m_pBar->hide();
        }
        m_bBusy = false;
        return QWidget::eventFilter(watched, event);
    }
    case QEvent::Resize:
        m_pBar->raise();
        // Fits the bar to the current window, which need not be the one resized, and then hides it
        // until hideControlbar(false).
        if (m_pCurVideo)
            place(m_pCurVideo);
        m_pBar->hide();
        return QWidget::eventFilter(watched, event);
    case QEvent::Hide:
        m_pBar->hide();
        m_pBar->setMenuHide();
        return QWidget::eventFilter(watched, event);
    default:
        return QWidget::eventFilter(watched, event);
    }
}
