// The basic playback page's fisheye dialog: the mode picker for the
// selected window, opened by a window's fisheye request and following the
// selection while it is open.
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "DeviceIteminfo.h"
#include "KvFisheyeModeWidget.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_Playback_TimeCtrl.h"
#include "kvChannelData.h"
#include "kvPlaybackPopups.h"
#include "widget_basic_playback.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>

namespace {

constexpr int kFisheyeMsgForeign = 1039;
constexpr int kFisheyeMsgMs = 3000;
constexpr int kScreenMarginPx = 3;

} // namespace

void widget_basic_playback::onBtnFisheyeClicked()
{
    Widget_Playback_Video *w = m_pCurWnd;
    kvChannelData *channel = w ? w->getChannel() : nullptr;
    if (!channel || m_timeCtrl->getAllRecFilesCount(w->getWndIndex()) == 0 || !w->isPlaying())
        return;
    // Another maker's camera, or a camera of the line that is no fisheye: the
    // picker would change nothing and only leave the window in fisheye mode.
    if (DeviceIteminfo::getVendor(Model_ServiceLocator::getChFactoryType(channel)) != 0
        || !w->channelSupportsFisheye()) {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(LoadStringFromID(kFisheyeMsgForeign), kFisheyeMsgMs);
        return;
    }
    setFishDialog(true);
    // The picker shows the mode the channel plays in now.
    m_fisheyePicker->setfishType(kvFISHEYE_COMB_TYPE_E(m_remoteSource ? channel->getPlayBackFishMode()
                                                                      : channel->getLocalPlayBackFishMode()));
    w->setFisheyePicker(true);
}

void widget_basic_playback::initFisheyeDialog()
{
    m_fisheyePicker = new KvFisheyeModeWidget(nullptr);
    m_fisheyeDialog = kvpbpop::makeFisheyeDialog(this, m_fisheyePicker);
    m_fisheyeDialog->setObjectName(QStringLiteral("m_fisheyeDialog"));
    connect(m_fisheyePicker, &KvFisheyeModeWidget::setFisheyeModeReq, this,
            [this](FISHEYE_COMB_TYPE_E mode) { setFisheyeModeRes(int(mode)); });
    connect(m_fisheyePicker, &KvFisheyeModeWidget::hideFisheye, this, [this] {
        for (Widget_Playback_Video *w : qAsConst(m_windows))
            w->setFisheyePicker(false);
    });
}

void widget_basic_playback::setFishDialog(bool show)
{
    if (!show) {
        m_fisheyeDialog->raise();
        m_fisheyeDialog->hide();
        return;
    }
    if (!m_fisheyeDialogPlaced) {
        m_fisheyeDialogPlaced = true;
        // The first time: its bottom-left corner on the window's, kept on
        // the screen under the pointer. Placed before it is first shown, so
        // that the window manager puts the corner of its frame there: moved
        // once mapped, its client went there and its border off the screen.
        // Its frame is taken to be as thick as the window's.
        m_fisheyeDialog->adjustSize();
        const QRect frame = QWidget::window()->frameGeometry();
        const QRect client = QWidget::window()->geometry();
        const QSize outer = m_fisheyeDialog->size().grownBy(QMargins(client.left() - frame.left(), client.top() - frame.top(),
                                                                     frame.right() - client.right(),
                                                                     frame.bottom() - client.bottom()));
        QPoint at(frame.left(), frame.bottom() + 1 - outer.height());
        QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry().adjusted(0, 0, -kScreenMarginPx, -kScreenMarginPx);
            at.setX(qBound(0, at.x(), qMax(0, area.right() + 1 - outer.width())));
            at.setY(qBound(0, at.y(), qMax(0, area.bottom() + 1 - outer.height())));
        }
        m_fisheyeDialog->move(at);
    }
    m_fisheyeDialog->raise();
    m_fisheyeDialog->show();
}

void widget_basic_playback::setFisheyeModeRes(int mode)
{
    if (m_pCurWnd)
        m_pCurWnd->setFisheyeModeRsp(mode);
}
