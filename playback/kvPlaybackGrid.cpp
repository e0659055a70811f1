#include "kvPlaybackGrid.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvEquipmentModel.h"
#include "KvWidgetAction.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_DialogBase.h"
#include "kvpopupwidget.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QWindow>

namespace {
constexpr QSize kActionSize{240, 40};
constexpr int kTextFullScreenRefused = 1758;
constexpr int kTextFull = 99;
constexpr int kTextFullLeave = 202;
constexpr int kTextRecord = 260;
constexpr int kTextRecording = 269;
constexpr int kMessageMs = 3000;
constexpr int kTextCloseQuestion = 203;
constexpr int kTextCloseTitle = 107;

QIcon gridIcon(const char *name) { return QIcon(ResFun::GetPngResUrlByName(QLatin1String(name), true)); }
} // namespace

KvPlaybackGridBase::KvPlaybackGridBase(QWidget *parent) : QWidget(parent)
{
    setAcceptDrops(true);
    m_pMenu = new kvPopMenuWidget(this);
    const struct {
        const char *icon;
        int text;
    } entries[ActionCount] = {{"preview/action_play", 769},   {"preview/action_stop", 770},
                              {"preview/action_snap", 30},    {"preview/action_record", 204},
                              {"preview/action_fisheye", 88}, {"preview/action_fullscreen", kTextFull}};
    for (int i = 0; i < ActionCount; ++i) {
        m_actions[i] = new KvWidgetAction(m_pMenu);
        m_actions[i]->setIcon(gridIcon(entries[i].icon));
        m_actions[i]->setText(LoadStringFromID(entries[i].text));
        m_actions[i]->setActionSize(kActionSize);
        if (i == Full)
            m_pMenu->addSeparator();
        m_pMenu->addAction(m_actions[i]);
    }
    connect(m_actions[Full], &QAction::triggered, this, [this] {
        doFullscreen();
        emit openFullscreenRequest(m_bFullScreen);
    });
}

KvWidgetAction *KvPlaybackGridBase::action(int i) const { return i >= 0 && i < ActionCount ? m_actions[i] : nullptr; }

void KvPlaybackGridBase::updateFisheyeState(bool on) { m_actions[Fisheye]->setEnabled(on && !m_bFullScreen); }

void KvPlaybackGridBase::showRecordState(bool recording)
{
    m_actions[Record]->setText(LoadStringFromID(recording ? kTextRecording : kTextRecord));
    m_actions[Record]->setIcon(gridIcon(recording ? "preview/action_record_rec" : "preview/action_record"));
}

void KvPlaybackGridBase::disableWindowActions()
{
    for (int i : {Play, Stop, Record, Snap, Fisheye})
        m_actions[i]->setEnabled(false);
}

void KvPlaybackGridBase::mouseReleaseEvent(QMouseEvent *event)
{
    // The menu opens on every right click, also with all its actions off.
    if (event->button() == Qt::RightButton) {
        prepareMenu();
        m_actions[Full]->setText(LoadStringFromID(m_bFullScreen ? kTextFullLeave : kTextFull));
        m_pMenu->exec(event->globalPos() + QPoint(2, 2));
    }
    QWidget::mouseReleaseEvent(event);
}

void KvPlaybackGridBase::doFullscreen()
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

void KvPlaybackGridBase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_bFullScreen)
        doFullscreen();
    QWidget::keyPressEvent(event);
}

void KvPlaybackGridBase::closeEvent(QCloseEvent *event)
{
    if (m_bFullScreen) {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(LoadStringFromID(kTextFullScreenRefused), false, 0, false, kMessageMs, true);
        event->ignore();
        return;
    }
    if (!closeAllowed()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool KvPlaybackGridBase::closeAllowed()
{
    Dialog_Base ask(new Widget_ConfirmBox(LoadStringFromID(kTextCloseQuestion)), LoadStringFromID(kTextCloseTitle),
                    this, true, 0);
    if (kvwidgets::runDialog(&ask) != 0)
        return false;
    // Closing playback logs the devices out.
    if (Model_ServiceLocator::kv_nLoginType != 0) {
        if (DeviceIteminfo *device = Model_ServiceLocator::getDevForDevLogin())
            device->logout(false, false, true, true);
    } else if (KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel()) {
        for (DeviceIteminfo *device : devices->devices())
            device->logout(false, false, true, true);
    }
    return true;
}

void KvPlaybackGridBase::hideEvent(QHideEvent *event)
{
    m_pMenu->hide();
    QWidget::hideEvent(event);
}
