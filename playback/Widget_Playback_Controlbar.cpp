#include "Widget_Playback_Controlbar.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvClientSvgPushBtn.h"
#include "KvDevParamWrap.h"
#include "KvDialogRunner.h"
#include "KvPreviewEnv.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_Playback_Video.h"
#include "Widget_Video_Controlbar.h"
#include "kvChannelData.h"
#include "KvWriteFolder.h"

#include <QCursor>
#include <QEvent>
#include <QTimer>

namespace kvpb_ctrlbar {

constexpr int kIconSize = 24;
constexpr int kImageFrames = 4;
constexpr int kImageDirection = 2;
constexpr int kBarMessageMs = 3000;
constexpr int kLoginDevice = 1;
constexpr int kMediaProtocol = 2;
constexpr int kNoDewarping = 41;
constexpr int kTipSnap = 30;
constexpr int kTipRecord = 204;
constexpr int kTipZoom = 315;
constexpr int kTipDefaultTag = 1675;
constexpr int kTipCustomTag = 1676;
constexpr int kTipFisheye = 88;
constexpr int kNameFisheye = 88;
constexpr int kNameZoom = 315;
constexpr int kNameCutOut = 1334;
constexpr int kConflictText = 2856;
constexpr int kConflictTitle = 309;
const char *const kImageRecord = "playback/Controlbar_record";
const char *const kImageRecording = "playback/Controlbar_recording";

KvClientSvgPushBtn *makeButton(int tip, const char *image, bool checkable)
{
    auto *b = new KvClientSvgPushBtn(nullptr);
    b->setIconSize(QSize(kIconSize, kIconSize));
    b->setObjectName(QStringLiteral("previewCtrBtn"));
    b->setToolTip(LoadStringFromID(tip));
    b->setCheckable(checkable);
    b->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(image), true, QStringLiteral("svg")), QString(),
                     kImageFrames, kImageDirection);
    return b;
}

bool mayCapture(Widget_Playback_Video *w)
{
    return KvPreviewEnv::hasRight(KvPreviewEnv::Capture, w->getChannel());
}

bool mayRecord(Widget_Playback_Video *w) { return KvPreviewEnv::hasRight(KvPreviewEnv::Record, w->getChannel()); }

// Events of a window the controller follows: one the page let show its
// strip (recordings were found for it) and that plays.
Widget_Playback_Video *followed(QObject *watched)
{
    auto *w = qobject_cast<Widget_Playback_Video *>(watched);
    return w && w->isCtrlBarAllowed() && w->isPlaying() ? w : nullptr;
}

} // namespace kvpb_ctrlbar
using namespace kvpb_ctrlbar;

Widget_Playback_Controlbar::Widget_Playback_Controlbar(QWidget *parent) : QWidget(parent)
{
    CreateWidget();
    CreateConnection();
}

Widget_Playback_Controlbar::~Widget_Playback_Controlbar()
{
    if (m_hideTimer->isActive())
        m_hideTimer->stop();
}

bool Widget_Playback_Controlbar::fisheyeAllowed() const
{
    const KvAppSettings *settings = KvAppSettings::instance();
    if (settings && !settings->isFisheyeSupported())
        return false;
    if (Model_ServiceLocator::kv_nLoginType != kLoginDevice)
        return true;
    DeviceIteminfo *d = Model_ServiceLocator::getDevForDevLogin();
    return !(d && d->m_paramWrap && d->m_paramWrap->isWirelessDev());
}

QList<KvClientSvgPushBtn *> Widget_Playback_Controlbar::buttonList()
{
    QList<KvClientSvgPushBtn *> list{m_snap, m_record, m_zoom, m_defaultTag, m_customTag};
    if (fisheyeAllowed()) {
        list.append(m_fisheye);
    } else {
        // Kept by the (hidden) controller, outside every strip.
        m_fisheye->setParent(this);
        m_fisheye->hide();
    }
    return list;
}

void Widget_Playback_Controlbar::makeBar()
{
    QList<KvClientSvgPushBtn *> list = buttonList();
    m_bar = new Widget_Video_Controlbar(parentWidget(), list, true);
    m_bar->setObjectName(QStringLiteral("previewControlBar"));
    m_bar->hide();
    connect(m_bar, SIGNAL(updateBtnStatus()), this, SLOT(updateButtonStatus()), Qt::UniqueConnection);
}

void Widget_Playback_Controlbar::CreateWidget()
{
    m_snap = makeButton(kTipSnap, "preview/CtrBar_snap", false);
    m_record = makeButton(kTipRecord, kImageRecord, false);
    m_recordImage = QLatin1String(kImageRecord);
    m_zoom = makeButton(kTipZoom, "preview/CtrBar_zoom", true);
    m_zoom->setVisible(false);
    m_defaultTag = makeButton(kTipDefaultTag, "playback/DefaultAddTag", false);
    m_defaultTag->setVisible(false);
    m_customTag = makeButton(kTipCustomTag, "playback/CustomAddTag", false);
    m_customTag->setVisible(false);
    m_fisheye = makeButton(kTipFisheye, "preview/CtrBar_fisheye", false);
    makeBar();
    m_hideTimer = new QTimer(this);
    m_hideTimer->setInterval(kHideTickMs);
    m_hideTimer->start();
}

void Widget_Playback_Controlbar::CreateConnection()
{
    connect(m_hideTimer, &QTimer::timeout, this, [this] { hideTick(); });
    connect(m_snap, &QPushButton::clicked, this, [this] { onSnap(); });
    connect(m_record, &QPushButton::clicked, this, [this] { onRecord(); });
    connect(m_zoom, &QPushButton::clicked, this, [this] { onZoom(); });
    connect(m_defaultTag, &QPushButton::clicked, this, [this] {
        if (m_cur)
            m_cur->AddTagPlayRecord(true);
    });
    connect(m_customTag, &QPushButton::clicked, this, [this] {
        if (m_cur)
            m_cur->AddTagPlayRecord(false);
    });
    connect(m_fisheye, &QPushButton::clicked, this, [this] { onFisheye(); });
}

void Widget_Playback_Controlbar::setRecordImage(bool recording)
{
    m_recordImage = QLatin1String(recording ? kImageRecording : kImageRecord);
    m_record->LoadImagePath(ResFun::GetPngResUrlByName(m_recordImage, true, QStringLiteral("svg")), QString(),
                            kImageFrames, kImageDirection);
}

void Widget_Playback_Controlbar::updateRecordState(bool recording) { setRecordImage(recording); }

void Widget_Playback_Controlbar::tellWindow(Widget_Playback_Video *window, bool over)
{
    if (window)
        window->controlBarEnter(over, m_bar->height());
}

bool Widget_Playback_Controlbar::locateControlBar(Widget_Playback_Video *window)
{
    if (!window)
        return false;
    if (m_bar->parentWidget() != window)
        m_bar->setParent(window);
    m_bar->setFixedWidth(window->width() - 2);
    m_bar->move(1, window->height() - m_bar->height() - 1);
    updateControlBar(window);
    if (m_bar->isVisible() && m_cur)
        tellWindow(m_cur, true);
    return true;
}

void Widget_Playback_Controlbar::updateTagButtons(Widget_Playback_Video *window)
{
    bool show = Model_ServiceLocator::kv_nLoginType != kLoginDevice;
    kvChannelData *c = window ? window->getChannel() : nullptr;
    DeviceIteminfo *d = c ? c->getDevice() : nullptr;
    if (show && d) {
        if (d->m_realProtocol == kMediaProtocol)
            show = false;
        else if (!d->m_paramWrap || !d->m_paramWrap->isSupportRecordTag(c->getNO()))
            show = false;
    }
    m_defaultTag->setVisible(show);
    m_customTag->setVisible(show);
}

void Widget_Playback_Controlbar::updateControlBar(Widget_Playback_Video *window)
{
    if (!window)
        return;
    m_zoom->setChecked(window->isZoomMode());
    setRecordImage(window->isRecording());
    m_zoom->setEnabled(window->isPlaying());
    m_snap->setEnabled(mayCapture(window) && window->isPlaying());
    m_record->setEnabled(mayRecord(window) && window->isPlaying() && !window->isPaused());
    if (m_cur)
        updateTagButtons(m_cur);
}

void Widget_Playback_Controlbar::updateButtonStatus() { updateControlBar(m_cur); }

void Widget_Playback_Controlbar::handOverPicker(Widget_Playback_Video *from, Widget_Playback_Video *to)
{
    if (!from || !to || from == to || !from->isFisheyePicker())
        return;
    to->setFisheyePicker(true);
    from->setFisheyePicker(false);
    if (to->isScreenShotMode())
        to->videoScreenShot(false);
    if (to->isZoomMode())
        to->videoZoom();
}

void Widget_Playback_Controlbar::setCurVideoWidget(Widget_Playback_Video *window)
{
    handOverPicker(m_cur, window);
    m_cur = window;
}

void Widget_Playback_Controlbar::closeZoomorScreenShot(Widget_Playback_Video *from, Widget_Playback_Video *to)
{
    handOverPicker(from, to);
}

void Widget_Playback_Controlbar::updateBtnZoomState()
{
    if (m_cur)
        m_zoom->setVisible(Model_ServiceLocator::isSupportVideoZoom(m_cur->getChannel()));
}

bool Widget_Playback_Controlbar::isBarHide() const { return m_bar->isHidden(); }

void Widget_Playback_Controlbar::hideControlbar(bool hide)
{
    if (hide) {
        if (!m_bar->isHidden()) {
            m_bar->hide();
            m_bar->setMenuHide();
            tellWindow(m_cur, false);
        }
        return;
    }
    if (!m_cur)
        return;
    updateControlBar(m_cur);
    m_bar->show();
    tellWindow(m_cur, true);
    m_zoom->setVisible(Model_ServiceLocator::isSupportVideoZoom(m_cur->getChannel()));
}

void Widget_Playback_Controlbar::concealControlbar() { m_bar->setVisible(false); }

void Widget_Playback_Controlbar::setControlbarhide()
{
    if (!m_bar->isHidden())
        m_bar->hide();
}

void Widget_Playback_Controlbar::ReNewControlbar()
{
    Widget_Video_Controlbar *old = m_bar;
    makeBar();
    old->deleteLater();
}

void Widget_Playback_Controlbar::removetagbtn() { m_bar->removebtn({m_defaultTag, m_customTag}); }

bool Widget_Playback_Controlbar::setMsgPopup(const QString &on, const QString &asked)
{
    const QString text = LoadStringFromID(kConflictText).arg(on, asked);
    auto *box = new Widget_ConfirmBox(text, nullptr, false, QString(), Widget_ConfirmBox::kNoCountDown);
    Dialog_Base dialog(box, LoadStringFromID(kConflictTitle), this);
    dialog.activateWindow();
    return kvwidgets::runDialog(&dialog) == ResultConfirmed;
}

QPoint Widget_Playback_Controlbar::mouse() const
{
    return m_reference ? m_reference->mapFromGlobal(QCursor::pos()) : QCursor::pos();
}

bool Widget_Playback_Controlbar::eventFilter(QObject *watched, QEvent *event)
{
    Widget_Playback_Video *w = followed(watched);
    if (!w)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        onEnter(w);
        break;
    case QEvent::Leave:
        onLeave(w);
        break;
    case QEvent::Resize:
        m_bar->raise();
        if (locateControlBar(m_cur)) {
            if (!m_bar->isVisible())
                m_bar->show();
        } else {
            m_bar->hide();
        }
        break;
    case QEvent::Hide:
        m_bar->hide();
        m_bar->setMenuHide();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void Widget_Playback_Controlbar::onEnter(Widget_Playback_Video *w)
{
    if (m_bEventGuard)
        return;
    m_bEventGuard = true;
    if (!w->geometry().contains(mouse())) {
        m_bEventGuard = false;
        return;
    }
    if (m_cur && m_cur != w) {
        tellWindow(m_cur, false);
        if (m_bar->isVisible())
            m_bar->hide();
    }
    handOverPicker(m_cur, w);
    m_cur = w;
    m_bar->raise();
    m_bar->setMenuHide();
    m_snap->setEnabled(mayCapture(w));
    m_record->setEnabled(mayRecord(w) && w->isPlaying() && !w->isPaused());
    updateTagButtons(w);
    locateControlBar(w);
    if (!m_bar->isVisible() && !w->isSmartSearchEnabled()) {
        tellWindow(w, true);
        m_bar->show();
        m_zoom->setVisible(Model_ServiceLocator::isSupportVideoZoom(w->getChannel()));
    }
    m_bEventGuard = false;
}

void Widget_Playback_Controlbar::onLeave(Widget_Playback_Video *w)
{
    if (m_bEventGuard)
        return;
    m_bEventGuard = true;
    const QRect inner = w->geometry().adjusted(1, 0, -2, -1);
    if (inner.contains(mouse())) {
        // Onto the strip or another child of the window.
        handOverPicker(m_cur, w);
        m_cur = w;
    } else if (m_bar->isVisible() && m_cur) {
        tellWindow(m_cur, false);
        m_bar->hide();
    }
    m_bEventGuard = false;
}

void Widget_Playback_Controlbar::hideTick()
{
    if (m_bar->isHidden() || !m_cur)
        return;
    if (m_cur->geometry().contains(mouse()))
        return;
    if (m_bar->isShowMenu() && m_bar->menuRect().contains(QCursor::pos()))
        return;
    m_bar->hide();
    m_bar->setMenuHide();
    tellWindow(m_cur, false);
    m_cur = nullptr;
}

void Widget_Playback_Controlbar::onSnap()
{
    if (!m_cur)
        return;
    if (Model_ServiceLocator::getStopCapbool()) {
        // Text 1130 follows a folder: alone it did not say which disk is full.
        Msg()->setMsg(kvwritefolder::captureRefusedText(), kBarMessageMs);
        return;
    }
    m_cur->setSelected(true);
    m_cur->capture();
}

void Widget_Playback_Controlbar::onRecord()
{
    if (!m_cur)
        return;
    if (Model_ServiceLocator::getStopRecordbool()) {
        Msg()->setMsg(kvwritefolder::recordRefusedText(), kBarMessageMs);
        return;
    }
    m_cur->setSelected(true);
    m_cur->record();
    setRecordImage(m_cur->isRecording());
}

void Widget_Playback_Controlbar::onZoom()
{
    QPointer<Widget_Playback_Video> w = m_cur;
    if (!w)
        return;
    const QString fisheye = LoadStringFromID(kNameFisheye);
    const QString zoom = LoadStringFromID(kNameZoom);
    if (w->isFisheyePicker()) {
        m_zoom->setChecked(false);
        if (!setMsgPopup(fisheye, zoom) || !w)
            return;
        if (w->isFisheyeMode())
            w->setFisheyeModeRsp(kNoDewarping);
        emit setHideFisheye();
    }
    if (w->isFisheyeMode()) {
        if (!setMsgPopup(fisheye, zoom) || !w) {
            if (w)
                m_zoom->setChecked(w->isZoomMode());
            return;
        }
        w->setFisheyeModeRsp(kNoDewarping);
    }
    if (w->isScreenShotMode()) {
        if (!setMsgPopup(LoadStringFromID(kNameCutOut), zoom) || !w) {
            if (w)
                m_zoom->setChecked(w->isZoomMode());
            return;
        }
        w->setSelected(true);
        w->videoScreenShot(false);
    }
    w->setSelected(true);
    w->videoZoom();
    m_zoom->setChecked(w->isZoomMode());
}

void Widget_Playback_Controlbar::onFisheye()
{
    QPointer<Widget_Playback_Video> w = m_cur;
    if (!w)
        return;
    const QString fisheye = LoadStringFromID(kNameFisheye);
    if (w->isScreenShotMode()) {
        if (!setMsgPopup(LoadStringFromID(kNameCutOut), fisheye) || !w)
            return;
        w->setSelected(true);
        w->videoScreenShot(false);
    }
    if (w->isZoomMode()) {
        if (!setMsgPopup(LoadStringFromID(kNameZoom), fisheye) || !w)
            return;
        w->setSelected(true);
        w->videoZoom();
    }
    w->setSelected(true);
    emit w->openFisheye();
}
