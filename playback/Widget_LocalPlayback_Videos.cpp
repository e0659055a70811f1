#include "Widget_LocalPlayback_Videos.h"

#include "CXmlLanguage.h"
#include "KvWidgetAction.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "Widget_LocalPlayback_Video.h"
#include "KvChannelRightCheck.h"
#include "kvpopupwidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopWidget>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QWindow>

namespace {
constexpr QSize kLgActionSize{240, 40};
constexpr int kLgTextFullScreenRefused = 1758;
constexpr int kLgTextFull = 99;
constexpr int kLgTextFullLeave = 202;
constexpr int kLgTextRecord = 260;
constexpr int kLgTextRecording = 269;
constexpr int kLgMessageMs = 3000;

QIcon lgIcon(const char *name) { return QIcon(ResFun::GetPngResUrlByName(QLatin1String(name), true)); }
} // namespace

Widget_LocalPlayback_Videos::Widget_LocalPlayback_Videos(QWidget *parent) : QWidget(parent)
{
    Init();
    CreateConnection();
}

KvWidgetAction *Widget_LocalPlayback_Videos::action(int i) const
{
    return i >= 0 && i < ActionCount ? m_actions[i] : nullptr;
}

void Widget_LocalPlayback_Videos::Init()
{
    setAcceptDrops(true);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_pMenu = new kvPopMenuWidget(this);
    const struct {
        const char *icon;
        int text;
    } entries[ActionCount] = {{"preview/action_play", 769},   {"preview/action_stop", 770},
                              {"preview/action_snap", 30},    {"preview/action_record", 204},
                              {"preview/action_fisheye", 88}, {"preview/action_fullscreen", kLgTextFull}};
    for (int i = 0; i < ActionCount; ++i) {
        m_actions[i] = new KvWidgetAction(m_pMenu);
        m_actions[i]->setIcon(lgIcon(entries[i].icon));
        m_actions[i]->setText(LoadStringFromID(entries[i].text));
        m_actions[i]->setActionSize(kLgActionSize);
        if (i == Full)
            m_pMenu->addSeparator();
        m_pMenu->addAction(m_actions[i]);
    }
}

void Widget_LocalPlayback_Videos::CreateConnection()
{
    connect(m_actions[Play], &QAction::triggered, this, [this] {
        if (!m_pCurWnd)
            return;
        m_pCurWnd->play(false);
        updateAllBtnState(m_pCurWnd->m_bPlaying);
        emit onVideoPlayStateChange(true);
    });
    connect(m_actions[Stop], &QAction::triggered, this, [this] {
        if (!m_pCurWnd)
            return;
        m_pCurWnd->stop();
        updateAllBtnState(m_pCurWnd->m_bPlaying);
        emit onVideoPlayStateChange(false);
    });
    connect(m_actions[Snap], &QAction::triggered, this, [this] {
        if (m_pCurWnd)
            m_pCurWnd->capture();
    });
    connect(m_actions[Record], &QAction::triggered, this, [this] {
        if (!m_pCurWnd)
            return;
        m_pCurWnd->record();
        followRecordState();
    });
    connect(m_actions[Fisheye], &QAction::triggered, this, [this] {
        if (m_pCurWnd)
            emit openFisheyeRequest();
    });
    connect(m_actions[Full], &QAction::triggered, this, [this] {
        doFullscreen();
        emit openFullscreenRequest(m_bFullScreen);
    });
}

void Widget_LocalPlayback_Videos::followRecordState()
{
    const bool on = m_pCurWnd && m_pCurWnd->m_bRecording;
    m_actions[Record]->setText(LoadStringFromID(on ? kLgTextRecording : kLgTextRecord));
    m_actions[Record]->setIcon(lgIcon(on ? "preview/action_record_rec" : "preview/action_record"));
}

void Widget_LocalPlayback_Videos::updateAllBtnState(bool playing)
{
    m_actions[Play]->setEnabled(!playing);
    for (int i : {Stop, Snap, Record})
        m_actions[i]->setEnabled(playing);
    m_actions[Fisheye]->setEnabled(playing && !m_bFullScreen);
}

void Widget_LocalPlayback_Videos::updateFisheyeState(bool on) { m_actions[Fisheye]->setEnabled(on && !m_bFullScreen); }

void Widget_LocalPlayback_Videos::prepareMenu()
{
    if (m_pCurWnd && m_pCurWnd->getChannel() && m_pCurWnd->getRecFileCount() > 0) {
        const bool playing = m_pCurWnd->m_bPlaying;
        updateAllBtnState(playing);
        followRecordState();
        kvChannelData *channel = m_pCurWnd->getChannel();
        m_actions[Snap]->setEnabled(playing && kvChannelAllowed(KvCurUserRight::ChannelRight::Capture, channel));
        m_actions[Record]->setEnabled(playing && kvChannelAllowed(KvCurUserRight::ChannelRight::Record, channel));
        if (m_bSync) {
            m_actions[Play]->setEnabled(false);
            m_actions[Stop]->setEnabled(false);
        }
    } else {
        for (int i : {Play, Stop, Record, Snap, Fisheye})
            m_actions[i]->setEnabled(false);
    }
    m_actions[Full]->setText(LoadStringFromID(m_bFullScreen ? kLgTextFullLeave : kLgTextFull));
}

void Widget_LocalPlayback_Videos::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        prepareMenu();
        m_pMenu->exec(event->globalPos() + QPoint(2, 2));
    }
    QWidget::mouseReleaseEvent(event);
}

void Widget_LocalPlayback_Videos::doFullscreen()
{
    if (!m_pHome)
        m_pHome = qobject_cast<QStackedWidget *>(parentWidget());
    if (!m_pHome)
        return;
    if (m_bFullScreen) {
        showNormal();
        setWindowFlags(Qt::SubWindow);
        setParent(m_pHome);
        m_pHome->addWidget(this);
        if (QWidget *top = m_pHome->window())
            top->show();
        m_bFullScreen = false;
        emit exitFullscreen();
        return;
    }
    QWidget *top = m_pHome->window();
    QScreen *screen = top && top->windowHandle() ? top->windowHandle()->screen() : QGuiApplication::primaryScreen();
    m_pHome->removeWidget(this);
    setParent(nullptr);
    if (screen)
        setGeometry(QGuiApplication::screens().size() > 1 ? screen->geometry() : screen->availableGeometry());
    if (top)
        top->hide();
    setWindowFlags(Qt::BypassWindowManagerHint);
    showMaximized();
    activateWindow();
    raise();
    setFocus(Qt::OtherFocusReason);
    m_bFullScreen = true;
}

void Widget_LocalPlayback_Videos::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_bFullScreen)
        doFullscreen();
    QWidget::keyPressEvent(event);
}

void Widget_LocalPlayback_Videos::closeEvent(QCloseEvent *event)
{
    if (m_bFullScreen) {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(LoadStringFromID(kLgTextFullScreenRefused), false, 0, false, kLgMessageMs, true);
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void Widget_LocalPlayback_Videos::hideEvent(QHideEvent *event)
{
    m_pMenu->hide();
    QWidget::hideEvent(event);
}
