// The PTZ side of the live control bar: the PTZ dialog with its three
// panels, the choice of panel from the device's answer, and every PTZ
// request of the panels, over the device session (devices whose login runs
// on the media port) or the device's HTTP interface; and the preset lists of
// devices that keep their presets themselves (ONVIF cameras, the first other
// maker's devices).
#include "VideoControlBarManager.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvDevParamWrap.h"
#include "KvPreviewEnv.h"
#include "Model_MsgHelper.h"
#include "PTZControlWidget.h"
#include "kvLineEdit.h"
#include "PTZControlWidgetVer2.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "devBase.h"
#include "httpObj.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"
#include "kvDevWrap.h"
#include "previewPTZ.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScreen>
#include <QStackedWidget>
#include <QTextCodec>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

namespace ptz_bar {
// A text set in a panel reaches the panel's size hint through one posted
// layout request per level of nested widgets (label, preset area, panel,
// stack).
constexpr int kLayoutLevels = 4;
// These numbers go out with a request in postPtz and are the index recHttpResp switches on when
// the answer comes, so sender and switch must use the same constant. Most of them also pick which
// panel receives the answer.
constexpr int kTypeRange = 97;
constexpr int kTypeControl = 98;
constexpr int kTypeProgress = 126;
constexpr int kTypeStepStart = 127;
constexpr int kTypeStepStop = 128;
constexpr int kTypeKeepFocus129 = 129;
constexpr int kTypeKeepFocus = 130;
constexpr int kTypeVer2Get = 186;
constexpr int kTypePreset = 187;
constexpr int kTypeZoomGet = 254;
constexpr int kTypeRefresh = 255;
// isHttpWay compares the device's m_realProtocol with this value: a device with any other value is
// served over HTTP.
constexpr int kMediaProtocol = 2;
constexpr int kFisheyeOff = 41;

const QString kPathRange = QStringLiteral("/API/PreviewChannel/PTZ/Range");
const QString kPathControl = QStringLiteral("/API/PreviewChannel/PTZ/Control");
const QString kPathProgress = QStringLiteral("/API/PreviewChannel/PTZ/Control/Progress");
const QString kPathGet = QStringLiteral("/API/PreviewChannel/PTZ/Get");

// Both hooks are shared by every manager in the process, not kept per manager. An empty function
// means nobody listens, and callers test for that before the call.
VideoControlBarManager::PtzPostObserver s_postObserver;
std::function<void(kvChannelData *)> s_logSink;

// Turns a panel's button type into the operation word of a session request. Types 16 to 18 give an
// empty string here, because ptzPresetRes handles them as preset set, clear and call.
QString operationOf(int type)
{
    // The position in the array is the type: 3 gives "right", 10 gives "zoom in". An entry put in
    // the middle would shift the words behind it, and the bound in the test below has to match the
    // length.
    static const char *const kOps[] = {"restore", "up", "up right", "right", "down right", "auto scan", "down",
                                       "down left", "left", "up left", "zoom in", "zoom out", "focus near",
                                       "focus far", "iris open", "iris close"};
    if (type >= 0 && type <= 15)
        return QLatin1String(kOps[type]);
    switch (type) {
    case 19:
        return QStringLiteral("auto focus");
    case 20:
        return QStringLiteral("refresh");
    case 21:
        return QStringLiteral("zoom position");
    case 22:
        return QStringLiteral("focus position");
    default:
        return QString();
    }
}

// Fills in middle slider values and single steps for requests that do not come from the lens page,
// which has sliders of its own. Keys of these names already in the object are overwritten.
void addLensDefaults(QJsonObject &data, int speed)
{
    data.insert(QStringLiteral("focus_slider"), 50);
    data.insert(QStringLiteral("focus_step"), 1);
    data.insert(QStringLiteral("speed"), speed);
    data.insert(QStringLiteral("zoom_slider"), 50);
    data.insert(QStringLiteral("zoom_step"), 1);
}

// Both the transport result and the device's own "result" field must report success. An answer
// without that field reads as an empty string and therefore counts as failed.
bool ok(const QJsonObject &obj, int res)
{
    return res == 0 && obj.value(QStringLiteral("result")).toString() == QLatin1String("success");
}

// Dwell time used where a panel passes 0, and for a preset call over the session.
int defaultDwell() { return KvAppSettings::instance()->isTolva ? 3 : 15; }
} // namespace ptz_bar

using namespace ptz_bar;

void VideoControlBarManager::setPtzPostObserver(PtzPostObserver observer) { s_postObserver = std::move(observer); }
void VideoControlBarManager::setPtzLogSink(std::function<void(kvChannelData *)> sink) { s_logSink = std::move(sink); }

void VideoControlBarManager::ptzLog(kvChannelData *channel)
{
    // Does nothing without a sink or a channel, so callers need not check for either.
    if (s_logSink && channel)
        s_logSink(channel);
}

void VideoControlBarManager::showText(const QString &text, bool success)
{
    // Msg() can return null; the text is then dropped.
    if (Model_MsgHelper *m = Msg())
        m->setMsg(text, success, 0, false, kMsgMs, true);
}

// ---- the dialog ---------------------------------------------------------------------------

void VideoControlBarManager::createPtzDialog()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pPtzStack = new QStackedWidget(content);
    layout->addWidget(m_pPtzStack);
    m_pPtzLens = new previewPTZ(this);
    m_pPtzCtrl = new PTZControlWidget(this);
    m_pPtzVer2 = new PTZControlWidgetVer2(this);
    // The order of these three calls fixes the page numbers: 0 is the lens panel, 1 the preset
    // panel, 2 the version 2 panel. switchPtzPage, pageForRange and the tests of m_ptzPage depend
    // on it.
    m_pPtzStack->addWidget(m_pPtzLens);
    m_pPtzStack->addWidget(m_pPtzCtrl);
    m_pPtzStack->addWidget(m_pPtzVer2);
    auto *dialog = new Dialog_Base(content, LoadStringFromID(663), this, false, 0);
    dialog->setWindowStaysOnTopHint(true);
    dialog->setObjectName(QStringLiteral("WidgetNeedSetFlagByControlBar"));
    dialog->setModal(false);
    dialog->move(kSideDialogPos);
    dialog->hide();
    m_pPtzDialog = dialog;
    // The room the dialog takes around its content, measured while both still have their first
    // size. With a content of 400x600 in a dialog of 410x640 it is 10x40, and fitPtzDialog adds
    // that to the size of whichever page is shown.
    m_ptzDialogChrome = dialog->size() - content->size();

    m_pProgressTimer = new QTimer(this);
    // Single shot, because recHttpResp starts it again after an answer. A repeating timer would go
    // on asking a device that answers slowly.
    m_pProgressTimer->setSingleShot(true);
    m_pProgressTimer->setInterval(kProgressPollMs);
    connect(m_pProgressTimer, &QTimer::timeout, this, &VideoControlBarManager::GetProgressPtzStat);
    // The signal is emitted for the outcome that PTZSetCallBack receives; here it becomes a saved
    // or failed message.
    connect(this, &VideoControlBarManager::sendPTZJSonDataRes, this,
            [this](bool success) { showText(LoadStringFromID(success ? kMsgSaved : kMsgPtzFailed), success); });

    connect(m_pPtzLens, &previewPTZ::NewptzNormalCtrl, this, &VideoControlBarManager::ptzNormalRes);
    connect(m_pPtzLens, &previewPTZ::setPTZconSig, this, &VideoControlBarManager::setPTZconSlot);
    connect(m_pPtzLens, &previewPTZ::setPTZJsonData, this, &VideoControlBarManager::setPTZJsonSlot);
    connect(m_pPtzLens, &previewPTZ::getZoomPtzSig, this, &VideoControlBarManager::GetPtzZoomParamInfo);
    connect(m_pPtzLens, &previewPTZ::setAFMode, this, &VideoControlBarManager::setAFModeSLOT);
    connect(m_pPtzCtrl, &PTZControlWidget::ptzNormalCtrl, this, &VideoControlBarManager::ptzNormalRes);
    connect(m_pPtzCtrl, &PTZControlWidget::ptzPresetCtrlReq, this, &VideoControlBarManager::ptzPresetRes);
    connect(m_pPtzCtrl, &PTZControlWidget::ptzCruiseCtrl, this, &VideoControlBarManager::ptzCruiseRes);
    connect(m_pPtzCtrl, &PTZControlWidget::setPtzUtcProtocol, this, &VideoControlBarManager::ptzUtcProtocol);
    connect(m_pPtzCtrl, &PTZControlWidget::changeHikName, this, &VideoControlBarManager::changehikPresetInfo);
    connect(m_pPtzCtrl, &PTZControlWidget::setPTZconSig, this, &VideoControlBarManager::setPTZconSlot);
    connect(m_pPtzCtrl, &PTZControlWidget::setPTZJsonData, this, &VideoControlBarManager::setPTZJsonSlot);
    connect(m_pPtzVer2, &PTZControlWidgetVer2::ptzNormalCtrl, this, &VideoControlBarManager::ptzNormalRes);
    // The signal carries a bare pointer to the parameters, so the slot has to read them before the
    // emitting call returns. Queued, it could run after the object behind the pointer is gone.
    connect(m_pPtzVer2, &PTZControlWidgetVer2::ptzNormalCtrlVer2, this, &VideoControlBarManager::ptzNormalResVer2,
            Qt::DirectConnection);
    // This panel's presets have their own slot with other request keys, while its plain movements,
    // cruise and coaxial commands share the slots of the preset panel.
    connect(m_pPtzVer2, &PTZControlWidgetVer2::ptzPresetCtrlReq, this, &VideoControlBarManager::ptzPresetResVer2);
    connect(m_pPtzVer2, &PTZControlWidgetVer2::ptzCruiseCtrl, this, &VideoControlBarManager::ptzCruiseRes);
    connect(m_pPtzVer2, &PTZControlWidgetVer2::ptz3dButtonClick, this, &VideoControlBarManager::Set3DButtonStatus);
    connect(m_pPtzVer2, &PTZControlWidgetVer2::setPtzUtcProtocol, this, &VideoControlBarManager::ptzUtcProtocol);
}

void VideoControlBarManager::switchPtzPage(int page)
{
    if (page < 0 || page > 2)
        return;
    if (page == 0)
        m_pPtzLens->resetButtons();
    if (page == 2) {
        PreviewVideo *v = m_pSelVideo ? m_pSelVideo->video() : nullptr;
        m_pPtzVer2->setVideo(v);
        // The page may be opened many times for the same window. Without the unique connection one
        // drawn rectangle would run Set3DPostion once for each opening.
        if (v)
            connect(v, &PreviewVideo::ptzBoundRect, this, &VideoControlBarManager::Set3DPostion, Qt::UniqueConnection);
    }
    // Set before the dialog is shown, since ptzNormalRes, GetProgressPtzStat and the answer
    // handlers decide by this number how to build a request or use an answer.
    m_ptzPage = page;
    m_pPtzStack->setCurrentIndex(page);
    // Size first, then place: placePtzDialog subtracts the dialog's height from the bottom of the
    // window, so an old height would put it too high or too low.
    fitPtzDialog();
    placePtzDialog();
    // PTZ and the fisheye dialog do not share a window: the operator chooses.
    if (m_pSelVideo) {
        PreviewVideo *sel = m_pSelVideo->video();
        if (!sel)
            return;
        if (sel->isFisheyeOpen()) {
            // Declining returns before show(), so the fisheye dialog and its state on the window
            // stay as they are.
            if (!setMsgPopup(LoadStringFromID(kStrFisheye), QStringLiteral("Ptz")))
                return;
            m_pFisheyeDialog->hide();
            sel->setFisheyeOpen(false);
        }
    }
    hideOtherPtzPanels();
    m_pPtzDialog->show();
    m_pPtzDialog->raise();
    // From here on a range answer no longer chooses a page. recHttpResp passes it to
    // setwidgetheight instead, which is what On3DPostionClick needs from the same request.
    m_bPtzOpening = false;
}

// The dialog ends at the bottom left of its window, inside the screen.
void VideoControlBarManager::placePtzDialog()
{
    // The control bar's window is preferred; without a control bar the manager's own window
    // serves.
    if (QWidget *top = m_pControlBar ? m_pControlBar->window() : window()) {
        const QRect frame = top->frameGeometry();
        // For a window frame from y 0 with a height of 1080, bottom() is 1079, so a dialog 600
        // high gets its top at 479.
        QPoint target(frame.left(), frame.bottom() - m_pPtzDialog->height());
        // The screen is the one under the mouse pointer. screenAt gives null when the pointer lies
        // on no screen, and the primary screen stands in.
        QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry().adjusted(0, 0, -3, -3);
            target.setX(std::min(std::max(target.x(), 0), area.right()));
            target.setY(std::min(std::max(target.y(), 0), area.bottom()));
        }
        m_pPtzDialog->move(target);
    }
}

// The stack takes the shown page's least size, and the dialog, whose frame was
// fixed to its first content (the tallest page), follows it; again after a
// panel showed or hid its parts for the device's answer.
void VideoControlBarManager::fitPtzDialog()
{
    // Delivers the waiting layout requests now instead of at the next turn of the event loop, so
    // that the size hint read below already counts the new texts. The type filter keeps other
    // posted events out of this call.
    for (int i = 0; i < kLayoutLevels; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget *shown = m_pPtzStack->currentWidget();
    const QSize least = shown->minimumSizeHint();
    // The width is the larger of the page's set minimum and its layout's need, the height is the
    // layout's need alone. A page with a minimum width of 360 and a hint of 340x420 gives 360x420,
    // and with a surround of 10x40 a dialog of 370x460.
    m_pPtzStack->setFixedSize(std::max(shown->minimumWidth(), least.width()), least.height());
    m_pPtzDialog->setFixedSize(m_pPtzStack->size() + m_ptzDialogChrome);
}

// ---- ways and rights ----------------------------------------------------------------------

bool VideoControlBarManager::isHttpWay(DeviceIteminfo *device) const
{
    // A null device gives false, the same as a session device, so the device has to be checked
    // before this result is used to choose a way.
    return device && device->m_realProtocol != kMediaProtocol;
}

kvChannelData *VideoControlBarManager::ptzRightCheck()
{
    // The request slots of the panels start here. The channel is that of the selected window, not
    // of the window the bar is over. Null means stop: silently when nothing is selected, with a
    // message when the operator lacks the right.
    kvChannelData *c = m_pSelVideo ? m_pSelVideo->channel() : nullptr;
    if (!c)
        return nullptr;
    if (KvPreviewEnv::hasRight(KvPreviewEnv::PtzControl, c))
        return c;
    message(kMsgNoPtzRight);
    return nullptr;
}

// Wraps the data in the common envelope, {"version":"1.0","data":{...}}, and hands it to the
// device's HTTP side. True means handed over, not accepted: the answer comes later to recHttpResp
// under the same type.
bool VideoControlBarManager::postPtz(DeviceIteminfo *device, const QString &path, const QJsonObject &data, int type)
{
    if (!device)
        return false;
    const QJsonObject body{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}};
    // Called before the connection is looked at, so the observer also sees requests for a device
    // that has no HTTP object.
    if (s_postObserver)
        s_postObserver(device, path, body, type);
    if (!device->m_httpObj)
        return false;
    // Through the device's queue, one request at a time: a stop never
    // overtakes its start on the way to the device.
    if (device->m_networkSerial && device->m_realProtocol != kMediaProtocol)
        device->postAPI(path, body, type, kPtzTimeoutSec);
    else
        device->m_httpObj->postAPI(path, body, type, kPtzTimeoutSec, -1);
    return true;
}

// ---- opening ------------------------------------------------------------------------------

void VideoControlBarManager::OnPtzBtnClick(bool bclicked)
{
    // Set ahead of the request, because the range answer comes later and recHttpResp reads this
    // flag to decide whether it opens a page.
    m_bPtzOpening = true;
    // A real click makes the window under the bar the selected one; called with false, the method
    // keeps the present selection.
    if (bclicked && m_pCurVideo) {
        PreviewVideo *sel = m_pSelVideo ? m_pSelVideo->video() : nullptr;
        // The open fisheye state moves along with the selection, so it has to be read before
        // m_pSelVideo is replaced. switchPtzPage then finds it on the newly selected window and
        // asks the operator. If both are the same window, it is switched off and on again and
        // stays open.
        if (sel && sel->isFisheyeOpen() && m_pCurVideo->video()) {
            sel->setFisheyeOpen(false);
            m_pCurVideo->video()->setFisheyeOpen(true);
        }
        m_pSelVideo = m_pCurVideo;
        emit setVideoSelRequest(m_pCurVideo);
    }
    if (!m_pSelVideo || !m_pSelVideo->video() || !m_pSelVideo->channel())
        return;
    kvChannelData *c = ptzRightCheck();
    DeviceIteminfo *d = c ? c->getDevice() : nullptr;
    if (!d)
        return;
    // On the HTTP way no page is shown yet: the device is asked for its ranges, and analyseRange
    // chooses the page from the answer.
    if (isHttpWay(d)) {
        m_pPtzCtrl->setEnabled(true);
        m_pPtzCtrl->setEnableFlag(true);
        m_pPtzCtrl->setAFDisable(false);
        m_pPtzLens->setAFDisable(false);
        m_pPtzLens->setHttpConnect(true);
        // On3DPostionClick makes the same connection. Made twice without the unique flag,
        // recHttpResp would run twice for one answer.
        connect(d, &DeviceIteminfo::sendHttpObjSigPreviewPTZ, this, &VideoControlBarManager::recHttpResp,
                Qt::UniqueConnection);
        // The channel travels under the name getBoardChName gives its number. recHttpResp compares
        // the answer with that same name to drop one meant for another window.
        postPtz(d, kPathRange, QJsonObject{{QStringLiteral("channel"), d->getBoardChName(int(c->getNO()))}}, kTypeRange);
        return;
    }
    const int factory = d->getfactoryType();
    // These devices hold their own presets. The list is asked for in the background, so the page
    // is already open when presetsAnswered fills it.
    if (factory == 1 || factory == 2 || factory == 3) {
        m_pPtzCtrl->isonvifDev(true, factory);
        getCruisePreset(d, c->getNO());
        switchPtzPage(1);
        return;
    }
    m_pPtzCtrl->isonvifDev(false, factory);
    m_pPtzCtrl->setModeHide(true);
    m_pPtzLens->setmodeHide(true);
    m_pPtzLens->setHttpConnect(false);
    m_pPtzCtrl->setUtcHide(false);
    KvDevParamWrap *w = d->m_paramWrap;
    // A device without a parameter wrapper counts as not supporting PTZ. The preset page still
    // opens further down, but disabled.
    const bool supported = w && w->isSupportPTZCtrForCh(c->getNO());
    const bool ipc = w && w->isIPCDevice();
    m_pPtzCtrl->setEnabled(supported);
    m_pPtzCtrl->setEnableFlag(supported);
    m_pPtzCtrl->setAFDisable(!supported);
    m_pPtzLens->setAFDisable(!supported);
    // With isQuarn set the preset panel is chosen before the device's PTZ version is looked at, so
    // the lens page is not reached on this way.
    if (KvAppSettings::instance()->isQuarn && supported) {
        showSessionPresetPanel(c, ipc);
        return;
    }
    if (!supported) {
        switchPtzPage(1);
        return;
    }
    if (w->isNewOrOldPTZVersion() != 0) {
        // The page comes first because switchPtzPage(0) resets the lens buttons; the login data
        // and the refresh follow on the reset panel.
        switchPtzPage(0);
        m_pPtzLens->setLoginRsp(w);
        m_pPtzLens->doRefresh();
        return;
    }
    showSessionPresetPanel(c, ipc);
}

void VideoControlBarManager::showSessionPresetPanel(kvChannelData *channel, bool ipc)
{
    // The page has to be current before its texts are set and measured, as fitPtzDialog sizes the
    // stack by the current page alone.
    switchPtzPage(1);
    m_pPtzCtrl->setIpcMinInterval(ipc);
    m_pPtzCtrl->SetAllCruise(channel->m_presetTimes);
    // Sized and placed again with its texts: a longer range text may make it
    // taller, and it still ends at the bottom of its window.
    fitPtzDialog();
    placePtzDialog();
}

// Chooses the panel from the range data without touching any member. Empty data gives 0; direction
// data without a version gives 1; direction data with version "2.0" gives 2; direction data with
// version "4.0" gives -1, for which no page is opened.
int VideoControlBarManager::pageForRange(const QJsonObject &d, bool tolva)
{
    const QJsonValue direction = d.value(QStringLiteral("ptz_direction_control"));
    const QJsonValue version = d.value(QStringLiteral("ptz_version"));
    // An empty object counts the same as a missing one: the device offers no direction control.
    const bool noDisc = !direction.isObject() || direction.toObject().isEmpty();
    // Version "3.0" passes even without direction data, so such a device gets page 2 and not the
    // lens page.
    if (noDisc && version.toString() != QLatin1String("3.0"))
        return 0;
    // Tested before the version is judged: with this setting a device with direction control gets
    // page 2 whatever version it names, or none.
    if (tolva)
        return 2;
    // Missing and null mean the preset panel, which differs from an unknown version. A version
    // sent as a JSON number reads as an empty string below and ends at -1.
    if (version.isNull() || version.isUndefined())
        return 1;
    const QString v = version.toString();
    if (v == QLatin1String("1.0") || v == QLatin1String("2.0") || v == QLatin1String("3.0"))
        return 2;
    return -1;
}

void VideoControlBarManager::analyseRange(QJsonObject obj, int res)
{
    // A failed answer opens no page; the reason goes to the lens panel's error handling.
    if (!ok(obj, res)) {
        m_pPtzLens->httpError(obj);
        return;
    }
    const QJsonObject d = obj.value(QStringLiteral("data")).toObject();
    kvChannelData *c = m_pSelVideo ? m_pSelVideo->channel() : nullptr;
    switch (pageForRange(d, KvAppSettings::instance()->isTolva)) {
    case 0:
        switchPtzPage(0);
        m_pPtzLens->setVisibleAFMode(false);
        m_pPtzLens->analyPTZData(d);
        // switchPtzPage has already fitted the dialog, but for the panel before this data; what
        // the data shows or hides changes the height needed.
        fitPtzDialog();
        m_pPtzLens->ZoomPtzGet();
        return;
    case 1: {
        switchPtzPage(1);
        m_pPtzCtrl->analyPTZData(d);
        DeviceIteminfo *dev = c ? c->getDevice() : nullptr;
        m_pPtzCtrl->setIpcMinInterval(dev && dev->m_paramWrap && dev->m_paramWrap->isIPCDevice());
        // The dwell times come from the channel's own books, which presetAnswer and
        // sessionPresetAnswered keep up to date.
        if (c)
            m_pPtzCtrl->SetAllCruise(c->m_presetTimes);
        fitPtzDialog();
        return;
    }
    case 2:
        switchPtzPage(2);
        // Ranges before values: the panel takes its limits here, and the current state requested
        // below arrives later through PtzVer2GetRespone.
        m_pPtzVer2->analysisRange(d, c);
        fitPtzDialog();
        PtzVer2InfoGet(kTypeVer2Get);
        return;
    default:
        return;
    }
}

// ---- state requests -------------------------------------------------------------------------

void VideoControlBarManager::GetPtzZoomParamInfo() { PtzVer2InfoGet(kTypeZoomGet); }

void VideoControlBarManager::PtzVer2InfoGet(int type)
{
    // The type decides who gets the answer to this one request: kTypeZoomGet leads to the lens
    // panel, kTypeVer2Get to the version 2 panel.
    kvChannelData *c = ptzRightCheck();
    DeviceIteminfo *d = c ? c->getDevice() : nullptr;
    if (!d)
        return;
    postPtz(d, kPathGet, QJsonObject{{QStringLiteral("channel"), d->getBoardChName(int(c->getNO()))}}, type);
}

void VideoControlBarManager::GetProgressPtzStat()
{
    // One link of the polling chain: a lens command or the timer calls this, the answer clears the
    // pending flag and starts the timer again. Leaving the page or hiding the dialog ends the
    // chain here, and a later lens command or zoom answer begins it anew.
    if (m_ptzPage != 0 || !m_pPtzDialog->isVisible() || m_bProgressPending)
        return;
    kvChannelData *c = ptzRightCheck();
    DeviceIteminfo *d = c ? c->getDevice() : nullptr;
    // The HTTP object is checked before the flag is set. Otherwise postPtz would send nothing, no
    // answer would clear the flag, and polling would stop for good.
    if (!d || !d->m_httpObj)
        return;
    m_bProgressPending = true;
    postPtz(d, kPathProgress, QJsonObject{{QStringLiteral("channel"), d->getBoardChName(int(c->getNO()))}},
            kTypeProgress);
}

void VideoControlBarManager::PtzVer2GetRespone(QJsonObject obj, int res)
{
    if (ok(obj, res)) {
        m_pPtzVer2->analysisGet(obj.value(QStringLiteral("data")).toObject());
        // The panel serves the selected window, whichever window the bar is over.
        if (m_pSelVideo && m_pSelVideo->video())
            m_pPtzVer2->set3dButtonStatus(m_pSelVideo->video()->is3DPosition());
    } else if (obj.value(QStringLiteral("result")).toString() == QLatin1String("failed")) {
        // Shown for an answer in which the device itself says "failed"; an answer without a result
        // field, as after a transport failure, stays silent.
        showText(obj.value(QStringLiteral("reason")).toString());
    }
}

// ---- answers ----------------------------------------------------------------------------------

// The lens panel's state from an answer, or the device's reason.
void VideoControlBarManager::RefreshRespone(QJsonObject obj, int res)
{
    if (ok(obj, res))
        m_pPtzLens->analyPTZData(obj.value(QStringLiteral("data")).toObject());
    else
        m_pPtzLens->httpError(obj);
}

void VideoControlBarManager::AddMinusRespone(QJsonObject obj, int res)
{
    // Success needs no reaction here, since the progress polling brings the new lens position to
    // the panel.
    if (!ok(obj, res))
        m_pPtzLens->httpError(obj);
}

void VideoControlBarManager::KeepFocusRespone(QJsonObject obj, int res) { RefreshRespone(obj, res); }

void VideoControlBarManager::recHttpResp(int index, QJsonObject obj, int res)
{
    if (obj.value(QStringLiteral("error_code")).toString() == QLatin1String("preset_point_cruising")) {
        message(kMsgPresetCruising);
        return;
    }
    // The device whose signal is being handled. presetAnswer needs it because the selection may
    // have moved to another device since the request; it is null when this method is called
    // directly, and presetAnswer allows for that.
    auto *device = qobject_cast<DeviceIteminfo *>(sender());
    switch (index) {
    case kTypeRange: {
        kvChannelData *c = m_pSelVideo ? m_pSelVideo->channel() : nullptr;
        DeviceIteminfo *d = c ? c->getDevice() : nullptr;
        if (!d)
            return;
        // An answer for a window that is no longer selected changes nothing.
        const QString ch = obj.value(QStringLiteral("data")).toObject().value(QStringLiteral("channel")).toString();
        if (ch != d->getBoardChName(int(c->getNO())))
            return;
        // One request, two uses: while the dialog is opening the ranges choose and fill a page,
        // otherwise they give the coordinate range for 3D positioning.
        if (m_bPtzOpening)
            analyseRange(obj, res);
        else
            setwidgetheight(obj);
        return;
    }
    case kTypeControl: {
        if (!m_pSelVideo || !m_pSelVideo->channel())
            return;
        // The answer carries the request it belongs to. Command, channel and preset number are
        // read from that, not from what is selected now. Without a command there is nothing to
        // report.
        const QJsonObject sent = obj.value(QStringLiteral("vmssendobj")).toObject().value(QStringLiteral("data")).toObject();
        const QString cmd = sent.value(QStringLiteral("cmd")).toString();
        if (cmd.isEmpty())
            return;
        const bool good = ok(obj, res);
        const QString reason = obj.value(QStringLiteral("reason")).toString();
        if (cmd == QLatin1String("Ptz_Cmd_AddPreset") || cmd == QLatin1String("Ptz_Cmd_CallPreset") ||
            cmd == QLatin1String("Ptz_Cmd_ClearPreset")) {
            // Good and bad answers both go on: presetAnswer shows the reason of a refusal or
            // updates the channel's books.
            presetAnswer(device, sent, good, obj);
        } else if (cmd == QLatin1String("Ptz_Tour_Save") || cmd == QLatin1String("Ptz_WatchMode_Save") ||
                   cmd == QLatin1String("Ptz_LineScan_Save")) {
            // A refusal without a reason shows nothing, as an empty message would tell the
            // operator nothing.
            if (good)
                showText(LoadStringFromID(kMsgSaved), true);
            else if (!reason.isEmpty())
                showText(reason);
        } else if (cmd == QLatin1String("Ptz_Pattern_Delete")) {
            if (good)
                showText(LoadStringFromID(kMsgPatternDeleted), true);
            else if (!reason.isEmpty())
                showText(reason);
        }
        // Other commands (direction, lens, scans, coaxial, cruise) have no
        // answer to show: the camera's movement is the answer.
        return;
    }
    case kTypeProgress:
        // Cleared for good and bad answers alike, or one failure would block GetProgressPtzStat
        // from then on.
        m_bProgressPending = false;
        [[fallthrough]];
    case kTypeZoomGet:
        RefreshRespone(obj, res);
        // The next progress request one second later, not back to back (the
        // device would be asked as fast as it answers for as long as the page
        // is shown); and no operation-log row per answer, which would fill the
        // log with rows nobody made: the operator's command wrote its row when
        // it was sent.
        if (m_ptzPage == 0 && m_pPtzDialog->isVisible())
            m_pProgressTimer->start();
        return;
    // Holding and releasing a step button makes two requests. The answer to the press is ignored,
    // and an error shows with the answer to the release.
    case kTypeStepStart:
        return;
    case kTypeStepStop:
        AddMinusRespone(obj, res);
        return;
    case kTypeKeepFocus129:
    case kTypeKeepFocus:
        KeepFocusRespone(obj, res);
        return;
    case kTypeVer2Get:
        PtzVer2GetRespone(obj, res);
        return;
    case kTypePreset:
        // The version 2 panel keeps no books here: after a successful change the whole state is
        // asked for again and the panel is filled from that.
        if (ok(obj, res))
            PtzVer2InfoGet(kTypeVer2Get);
        else if (obj.value(QStringLiteral("result")).toString() == QLatin1String("failed"))
            showText(obj.value(QStringLiteral("reason")).toString());
        return;
    default:
        return;
    }
}

void VideoControlBarManager::presetAnswer(DeviceIteminfo *device, const QJsonObject &sent, bool good,
                                          const QJsonObject &obj)
{
    if (!good) {
        const QString reason = obj.value(QStringLiteral("reason")).toString();
        if (!reason.isEmpty())
            showText(reason);
        return;
    }
    if (m_ptzPage != 1)
        return;
    // The bookkeeping of the channel the request was for, whichever is
    // selected now.
    const QString board = sent.value(QStringLiteral("channel")).toString();
    kvChannelData *c = nullptr;
    if (device) {
        // An account login keeps the channels in the device tree; only a
        // direct device login lists them on the device.
        QList<kvChannelData *> channels = device->m_channels;
        // The device's own list goes in as the starting value and the tree gets it to fill, so
        // both kinds of login end in one list for the search below.
        if (kvTreeModel *tree = kvTreeModel::getGroupModel())
            tree->getChsForDev(device->deviceId(), channels, -1, kvTreeModel::DeviceGroupChs);
        for (kvChannelData *ch : qAsConst(channels))
            if (!c && ch && device->getBoardChName(int(ch->getNO())) == board)
                c = ch;
    }
    if (!c)
        return;
    const QString cmd = sent.value(QStringLiteral("cmd")).toString();
    const int n = sent.value(QStringLiteral("preset_point_index")).toInt();
    const int time = sent.value(QStringLiteral("preset_point_time")).toInt();
    // Adding a preset that is already in the books means a new dwell time, so this test separates
    // a new preset from a changed one.
    const bool known = c->m_presetTimes.contains(n);
    const bool forShown = m_pSelVideo && m_pSelVideo->channel() == c;
    if (!known && cmd == QLatin1String("Ptz_Cmd_AddPreset")) {
        // Count, list and times describe the same presets and have to change together, since a
        // session cruise sends both the list and the count. Adding preset 5 with 15 takes a count
        // of 2 to 3, appends 5 and stores 5 -> 15.
        ++c->m_presetCount;
        c->m_presetList.append(n);
        c->m_presetTimes.insert(n, time);
        if (forShown)
            m_pPtzCtrl->presetEditSuccess(n - 1);
    } else if (known && cmd == QLatin1String("Ptz_Cmd_ClearPreset")) {
        // Reached for a preset in the books only; clearing an unknown one must not lower the
        // count.
        --c->m_presetCount;
        c->m_presetList.removeOne(n);
        c->m_presetTimes.remove(n);
        if (forShown)
            m_pPtzCtrl->presetDeleteSuccess(n - 1);
    } else if (known && cmd == QLatin1String("Ptz_Cmd_AddPreset")) {
        // A new dwell time replaces the old value in the map, while count and list stay as they
        // are: appending again would put the preset into a cruise twice.
        c->m_presetTimes.insert(n, time);
        if (forShown) {
            m_pPtzCtrl->SetAllCruise(c->m_presetTimes);
            m_pPtzCtrl->presetEditSuccess(n - 1);
        }
    }
}

// ---- commands -----------------------------------------------------------------------------

QJsonObject VideoControlBarManager::sessionNormalRequest(int type, bool start, int speed, quint64 channel)
{
    // Type 3 started on channel 2 at speed 5 becomes operation "right", flag "start", speed 5,
    // channel 2. The channel goes as a double because QJsonValue has no unsigned 64-bit form;
    // whole numbers stay exact up to 2^53.
    return QJsonObject{{QStringLiteral("ptz type"), QStringLiteral("normal")},
                       {QStringLiteral("channel"), double(channel)},
                       {QStringLiteral("operation"), operationOf(type)},
                       {QStringLiteral("flag"), start ? QStringLiteral("start") : QStringLiteral("stop")},
                       {QStringLiteral("speed"), speed}};
}

void VideoControlBarManager::ptzNormalRes(int Type, bool flag, int Speed, QString cmd)
{
    qDebug() << "ptzNormalRes" << Type << flag << Speed;
    kvChannelData *c = ptzRightCheck();
    DeviceIteminfo *d = c ? c->getDevice() : nullptr;
    if (!d)
        return;
    if (!isHttpWay(d)) {
        if (!d->m_conn)
            return;
        // The text is finished before the job is handed over, so the job works on its own copy of
        // the bytes and touches neither the channel nor a panel.
        const QByteArray json =
            QJsonDocument(sessionNormalRequest(Type, flag, Speed, c->getNO())).toJson(QJsonDocument::Compact);
        devBase *conn = d->m_conn;
        // The channel can be deleted while the device answers. The guarded pointer is then null,
        // which sessionPtzAnswered accepts.
        QPointer<kvChannelData> channel(c);
        askDevice(conn, [conn, json] { return conn->ptzOperator(json.constData()); },
                  [this, channel, flag](int r) { sessionPtzAnswered(channel, flag, r); });
        return;
    }
    QJsonObject data;
    // The lens page sends the positions its sliders really have. The start values equal those of
    // addLensDefaults, which the other pages use.
    if (m_ptzPage == 0) {
        int zs = 1, zsl = 50, fs = 1, fsl = 50;
        m_pPtzLens->getCurZoFo(zs, zsl, fs, fsl);
        data.insert(QStringLiteral("zoom_step"), zs);
        data.insert(QStringLiteral("zoom_slider"), zsl);
        data.insert(QStringLiteral("focus_step"), fs);
        data.insert(QStringLiteral("focus_slider"), fsl);
        data.insert(QStringLiteral("speed"), Speed);
    } else {
        addLensDefaults(data, Speed);
    }
    // Commands that are done in one go, unlike a movement that runs from press to release. They
    // are sent without a state field.
    static const QStringList kNoState = {QStringLiteral("Ptz_Btn_Refresh"), QStringLiteral("Ptz_QuickUse_PtzReset"),
                                         QStringLiteral("Ptz_QuickUse_AutoFocus"),
                                         QStringLiteral("Ptz_QuickUse_LensReset"), QStringLiteral("Ptz_Zoom_Position"),
                                         QStringLiteral("Ptz_Focus_Position")};
    if (!kNoState.contains(cmd))
        data.insert(QStringLiteral("state"), flag ? QStringLiteral("Start") : QStringLiteral("Stop"));
    data.insert(QStringLiteral("channel"), d->getBoardChName(int(c->getNO())));
    data.insert(QStringLiteral("cmd"), cmd);
    if (m_ptzPage == 0) {
        static const QStringList kSteps = {QStringLiteral("Ptz_Cmd_ZoomMinus"), QStringLiteral("Ptz_Cmd_ZoomAdd"),
                                           QStringLiteral("Ptz_Cmd_FocusMinus"), QStringLiteral("Ptz_Cmd_FocusAdd")};
        static const QStringList kKeep = {QStringLiteral("Ptz_Btn_Default"), QStringLiteral("Ptz_Btn_AutoFocus"),
                                          QStringLiteral("Ptz_Zoom_Position"), QStringLiteral("Ptz_Focus_Position")};
        // Stays 0 for a command the lens page does not know: nothing is posted or logged then. A
        // step command gets 127 on press and 128 on release, so that recHttpResp can tell the two
        // answers apart.
        int type = 0;
        if (cmd == QLatin1String("Ptz_Btn_Refresh"))
            type = kTypeRefresh;
        else if (kSteps.contains(cmd))
            type = flag ? kTypeStepStart : kTypeStepStop;
        else if (kKeep.contains(cmd))
            type = kTypeKeepFocus;
        if (type != 0 && postPtz(d, kPathControl, data, type) && flag)
            ptzLog(c); // an operator's command, once
        // Starts the polling that follows the lens while it moves. If a progress request is still
        // open, the call does nothing.
        GetProgressPtzStat();
        return;
    }
    // A reset goes out under the preset type, because a successful answer of that type makes
    // recHttpResp ask for the panel's state again.
    const bool reset = cmd == QLatin1String("Ptz_QuickUse_PtzReset");
    postPtz(d, kPathControl, data, reset ? kTypePreset : kTypeControl);
}

QJsonObject VideoControlBarManager::ptzVer2Data(const PtzParamVer2 &p, const QString &channel)
{
    // Channel and command go with every request; the branches below add what the command needs. A
    // command that fits no branch is sent with these two fields alone.
    QJsonObject data{{QStringLiteral("channel"), channel}, {QStringLiteral("cmd"), p.cmd}};
    const QString &cmd = p.cmd;
    if (cmd == QLatin1String("Ptz_QuickUse_3DPosition") || cmd == QLatin1String("Ptz_QuickUse_ManualHumanTrace") ||
        cmd == QLatin1String("Ptz_3DPosition")) {
        data.insert(QStringLiteral("state"), QStringLiteral("Stop"));
        const QRect &r = p.rect;
        int x1, y1, x2, y2;
        // The direction picks the corner sent as x1/y1; the opposite one becomes x2/y2. For left
        // 10, top 20, right 110, bottom 80, direction 0 gives 10,20,110,80 and direction 2 gives
        // 110,80,10,20. So x1 may be larger than x2, and sorting the values would lose the
        // direction.
        switch (p.direction) {
        case 0:
            x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
            break;
        case 1:
            x1 = r.left(), y1 = r.bottom(), x2 = r.right(), y2 = r.top();
            break;
        case 2:
            x1 = r.right(), y1 = r.bottom(), x2 = r.left(), y2 = r.top();
            break;
        case 3:
            x1 = r.right(), y1 = r.top(), x2 = r.left(), y2 = r.bottom();
            break;
        default:
            // An unknown direction leaves the coordinates out instead of sending variables that
            // were never set.
            return data;
        }
        data.insert(QStringLiteral("x1"), x1);
        data.insert(QStringLiteral("y1"), y1);
        data.insert(QStringLiteral("x2"), x2);
        data.insert(QStringLiteral("y2"), y2);
    } else if (PTZControlWidgetVer2::isLineScanCmd(cmd)) {
        data.insert(QStringLiteral("line_scan_speed"), p.lineScanSpeed);
        addLensDefaults(data, p.speed);
    } else if (PTZControlWidgetVer2::isPatternScanCmd(cmd)) {
        data.insert(QStringLiteral("pattern_scan_number"), p.patternNumber);
        addLensDefaults(data, p.speed);
    } else if (cmd == QLatin1String("Ptz_Tour_Start") || cmd == QLatin1String("Ptz_Tour_Stop") ||
               cmd == QLatin1String("Ptz_Tour_Save")) {
        addLensDefaults(data, p.speed);
        data.insert(QStringLiteral("trace_number"), p.traceNumber);
        // Stopping a tour needs its number alone; starting and saving also carry the interval and
        // the points.
        if (cmd != QLatin1String("Ptz_Tour_Stop")) {
            data.insert(QStringLiteral("trace_interval"), p.traceInterval);
            data.insert(QStringLiteral("trace_preset_point"), p.tracePoints);
        }
    } else if (cmd == QLatin1String("Ptz_WatchMode_CruiseStart") || cmd == QLatin1String("Ptz_WatchMode_CruiseStop") ||
               cmd == QLatin1String("Ptz_WatchMode_Save")) {
        addLensDefaults(data, p.speed);
        data.insert(QStringLiteral("watch_mode_mode"), p.watchMode);
        data.insert(QStringLiteral("watch_mode_time"), p.watchTime);
        // The number is held as text. A line scan sends it as text, "3", other modes as a number,
        // 3, and the default cruise leaves it out. Text that is no number would become 0.
        if (p.watchMode == QLatin1String("Mode_Line_Scan"))
            data.insert(QStringLiteral("watch_mode_num"), p.watchNum);
        else if (p.watchMode != QLatin1String("Mode_Default_Cruise"))
            data.insert(QStringLiteral("watch_mode_num"), p.watchNum.toInt());
    } else if (cmd == QLatin1String("Ptz_QuickUse_WatchModeStart") ||
               cmd == QLatin1String("Ptz_QuickUse_WatchModeStop")) {
        addLensDefaults(data, p.speed);
    }
    return data;
}

void VideoControlBarManager::ptzNormalResVer2(PtzParamVer2 *param)
{
    // A null parameter ends here before the right is checked, so it brings up no message about
    // rights.
    kvChannelData *c = param ? ptzRightCheck() : nullptr;
    DeviceIteminfo *d = c ? c->getDevice() : nullptr;
    if (!d)
        return;
    // The parameters are read completely during this call and the pointer is not kept, so a caller
    // such as Set3DPostion can pass a local object.
    const QJsonObject data = ptzVer2Data(*param, d->getBoardChName(int(c->getNO())));
    qInfo() << "obj: " << QJsonDocument(data).toJson(QJsonDocument::Compact);
    postPtz(d, kPathControl, data, kTypeControl);
}

void VideoControlBarManager::ptzPresetRes(int Row, int Type, int Time, int speed, int token, QString name)
{
    kvChannelData *c = ptzRightCheck();
    DeviceIteminfo *d = c ? c->getDevice() : nullptr;
    if (!d)
        return;
    QString op, cmd;
    // Each type gets two words: op for the session request and for the checks below, cmd for the
    // HTTP request. Any other type is ignored.
    if (Type == 16)
        op = QStringLiteral("set"), cmd = QStringLiteral("Ptz_Cmd_AddPreset");
    else if (Type == 17)
        op = QStringLiteral("clear"), cmd = QStringLiteral("Ptz_Cmd_ClearPreset");
    else if (Type == 18)
        op = QStringLiteral("call"), cmd = QStringLiteral("Ptz_Cmd_CallPreset");
    else
        return;
    const bool http = isHttpWay(d);
    // A call over the session uses the default dwell whatever the panel passes, and so does a time
    // of 0. With a default of 15, a set with 8 sends 8, while a session call with 8 sends 15.
    const int time = (op == QLatin1String("call") && !http) || Time == 0 ? defaultDwell() : Time;
    // Rows start at 0, preset numbers at 1. The HTTP request and the channel's books use n,
    // whereas the session request sends the row itself as "index": row 4 is preset 5.
    const int n = Row + 1;
    // A camera holds at most 32 presets: only a new one is refused. Refusing
    // a clear, a call or a new dwell time at the limit too would lock the
    // operator out of the presets for good: none could be cleared to go below.
    if (op == QLatin1String("set") && d->isIPCDevice() && c->m_presetCount >= kIpcPresetLimit &&
        !c->m_presetTimes.contains(n)) {
        message(kMsgPresetLimit);
        return;
    }
    if (http) {
        QJsonObject data{{QStringLiteral("channel"), d->getBoardChName(int(c->getNO()))},
                         {QStringLiteral("cmd"), cmd},
                         {QStringLiteral("preset_point_index"), n},
                         {QStringLiteral("preset_point_time"), time}};
        addLensDefaults(data, speed);
        // The books are not touched yet. The answer comes back under this type with the request
        // inside it, and presetAnswer makes the change once the device agreed.
        postPtz(d, kPathControl, data, kTypeControl);
    } else if (d->m_conn) {
        const QJsonObject request{{QStringLiteral("ptz type"), QStringLiteral("preset")},
                                  {QStringLiteral("channel"), double(c->getNO())},
                                  {QStringLiteral("operation"), op},
                                  {QStringLiteral("index"), Row},
                                  {QStringLiteral("token"), token},
                                  {QStringLiteral("name"), name},
                                  {QStringLiteral("time"), time}};
        const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
        devBase *conn = d->m_conn;
        // Operation, row and time travel with the answer, because the panel may show other values
        // by the time it comes.
        QPointer<kvChannelData> channel(c);
        askDevice(conn, [conn, json] { return conn->ptzOperator(json.constData()); },
                  [this, channel, op, Row, time](int r) { sessionPresetAnswered(channel, op, Row, time, r); });
        return;
    }
    // A request sent over the session has returned above, and its call is logged in
    // sessionPresetAnswered after the answer.
    if (op == QLatin1String("call"))
        ptzLog(c);
}

void VideoControlBarManager::sessionPresetAnswered(kvChannelData *c, const QString &op, int row, int time, int r)
{
    if (!c)
        return; // the channel went while the device answered
    // A refused set or clear changed nothing on the device: the table and
    // the bookkeeping stay, or they would show a preset the camera lacks (or
    // hide one it holds). Nothing more is said of it; a call changes neither
    // and is logged anyway.
    if (op == QLatin1String("call")) {
        ptzLog(c);
        return;
    }
    if (r != 0)
        return;
    // The table shows the selected channel: a preset of another channel only
    // changes that channel's books.
    const bool shown = m_pSelVideo && m_pSelVideo->channel() == c;
    const int n = row + 1;
    if (op == QLatin1String("set")) {
        if (!c->m_presetTimes.contains(n)) {
            // The three books move together, as a session cruise sends the list along with its
            // count.
            ++c->m_presetCount;
            c->m_presetList.append(n);
            c->m_presetTimes.insert(n, time);
        } else {
            // A known preset gets just a new dwell time. The panel reads the whole map again so
            // that the table shows it.
            c->m_presetTimes.insert(n, time);
            if (shown)
                m_pPtzCtrl->SetAllCruise(c->m_presetTimes);
        }
        if (shown)
            m_pPtzCtrl->presetEditSuccess(row);
    } else if (op == QLatin1String("clear")) {
        // Guards the count: clearing a preset the books do not hold must not lower it. The panel's
        // row is cleared in either case.
        if (c->m_presetTimes.contains(n)) {
            --c->m_presetCount;
            c->m_presetList.removeOne(n);
            c->m_presetTimes.remove(n);
        }
        if (shown)
            m_pPtzCtrl->presetDeleteSuccess(row);
    }
}

void VideoControlBarManager::ptzPresetResVer2(int Row, int Type, int time, int speed, QString name)
{
    kvChannelData *c = ptzRightCheck();
    DeviceIteminfo *d = c ? c->getDevice() : nullptr;
    if (!d)
        return;
    QString cmd;
    // 16 to 18 mean the same as in ptzPresetRes; 23 for a new name and 25 for a new dwell time
    // exist on the version 2 panel's way alone.
    switch (Type) {
    case 16:
        cmd = QStringLiteral("Ptz_Cmd_AddPreset");
        break;
    case 17:
        cmd = QStringLiteral("Ptz_Cmd_ClearPreset");
        break;
    case 18:
        cmd = QStringLiteral("Ptz_Cmd_CallPreset");
        break;
    case 23:
        cmd = QStringLiteral("Ptz_PresetPoint_ChangeName");
        break;
    case 25:
        cmd = QStringLiteral("Ptz_Change_CruiseTime");
        break;
    default:
        return;
    }
    // The version 2 request uses other keys than ptzPresetRes, preset_point_no in place of
    // preset_point_index, and adds the name. The number still starts at 1, so row 0 is sent as 1.
    QJsonObject data{{QStringLiteral("channel"), d->getBoardChName(int(c->getNO()))},
                     {QStringLiteral("cmd"), cmd},
                     {QStringLiteral("preset_point_no"), Row + 1},
                     {QStringLiteral("preset_point_name"), name},
                     {QStringLiteral("preset_point_time"), time == 0 ? defaultDwell() : time}};
    addLensDefaults(data, speed);
    // Sent as a preset type, so success makes recHttpResp fetch the panel's state again; the
    // channel's preset books are not changed on this way.
    postPtz(d, kPathControl, data, kTypePreset);
}

void VideoControlBarManager::ptzCruiseRes(int Intervals, bool flag, int Speed)
{
    kvChannelData *c = ptzRightCheck();
    DeviceIteminfo *d = c ? c->getDevice() : nullptr;
    if (!d)
        return;
    m_pPtzCtrl->startCruise(flag);
    if (isHttpWay(d)) {
        QJsonObject data{{QStringLiteral("channel"), d->getBoardChName(int(c->getNO()))},
                         {QStringLiteral("cmd"), QStringLiteral("Ptz_Cmd_Cruise")},
                         {QStringLiteral("state"), flag ? QStringLiteral("Start") : QStringLiteral("Stop")}};
        addLensDefaults(data, Speed);
        // Unlike over the session, a cruise sent over HTTP writes no
        // operation-log row: on this way only lens-page commands are logged.
        postPtz(d, kPathControl, data, kTypeControl);
        return;
    }
    if (!d->m_conn)
        return;
    // A device for which isIPCDevice is true gets its own request type and, below, the presets to
    // visit; others receive neither the list nor the count.
    QJsonObject request{{QStringLiteral("ptz type"), d->isIPCDevice() ? QStringLiteral("ptzcruise") : QStringLiteral("cruise")},
                        {QStringLiteral("flag"), flag ? QStringLiteral("start") : QStringLiteral("stop")},
                        {QStringLiteral("channel"), double(c->getNO())},
                        {QStringLiteral("line speed"), Speed},
                        {QStringLiteral("time"), Intervals},
                        {QStringLiteral("no"), 1}};
    if (d->isIPCDevice()) {
        QJsonArray presets;
        // The list is sent in its stored order. With presets 1, 2 and 5 in the books, Ppsarray is
        // [1,2,5] and PpCount is 3.
        for (int n : c->m_presetList)
            presets.append(n);
        request.insert(QStringLiteral("Ppsarray"), presets);
        request.insert(QStringLiteral("PpCount"), c->m_presetCount);
    }
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    devBase *conn = d->m_conn;
    QPointer<kvChannelData> channel(c);
    askDevice(conn, [conn, json] { return conn->ptzOperator(json.constData()); },
              [this, channel, flag](int r) { sessionPtzAnswered(channel, flag, r); });
}

void VideoControlBarManager::sessionPtzAnswered(kvChannelData *channel, bool start, int r)
{
    // Result -18 is shown to the operator as a missing PTZ right; other errors pass without a
    // message. Stops are not logged, so a movement leaves one row for its start.
    if (r == -18)
        message(kMsgNoPtzRight);
    else if (r == 0 && start && channel)
        ptzLog(channel); // an operator's command, once
}

// Runs a blocking device request as a job and hands its result to the second function. The request
// runs away from the GUI thread, so it must own what it uses and leave widgets alone; work on
// panels belongs in the second function.
void VideoControlBarManager::askDevice(devBase *conn, std::function<int()> request, std::function<void(int)> answered)
{
    kvDevWrap *wrap = kvDevWrap::getDevWrap();
    // Without a connection or a wrapper neither function is called, so a caller must not count on
    // getting an answer.
    if (!conn || !wrap)
        return;
    wrap->postDevJob(
        conn->m_devHandle, this, [request](QByteArray &) { return request(); },
        [answered](int r, const QByteArray &) { answered(r); });
}

void VideoControlBarManager::ptzUtcProtocol(int type, QString utc)
{
    kvChannelData *c = ptzRightCheck();
    DeviceIteminfo *d = c ? c->getDevice() : nullptr;
    if (!d)
        return;
    QString cmd;
    // The direction numbers match those of operationOf (1 up, 3 right, 6 down, 8 left), but 5
    // opens the menu here where it means auto scan there.
    switch (type) {
    case 1:
        cmd = QStringLiteral("Coax_Cmd_Up");
        break;
    case 3:
        cmd = QStringLiteral("Coax_Cmd_Right");
        break;
    case 5:
        cmd = QStringLiteral("Coax_Cmd_Menu");
        break;
    case 6:
        cmd = QStringLiteral("Coax_Cmd_Down");
        break;
    case 8:
        cmd = QStringLiteral("Coax_Cmd_Left");
        break;
    default:
        return;
    }
    // The command goes under utc_cmd instead of cmd. recHttpResp therefore finds no cmd in the
    // returned request and shows nothing for the answer.
    postPtz(d, kPathControl,
            QJsonObject{{QStringLiteral("channel"), d->getBoardChName(int(c->getNO()))},
                        {QStringLiteral("utc_cmd"), cmd},
                        {QStringLiteral("utc_protocol"), utc}},
            kTypeControl);
}

void VideoControlBarManager::setAFModeSLOT(QString name, QString mode)
{
    kvChannelData *c = ptzRightCheck();
    DeviceIteminfo *d = c ? c->getDevice() : nullptr;
    if (!d)
        return;
    // The signal's name is sent as the command itself, and the mode sits one level deeper, as "AF
    // Mode" inside auto_focus.
    const QJsonObject data{{QStringLiteral("channel"), d->getBoardChName(int(c->getNO()))},
                           {QStringLiteral("cmd"), name},
                           {QStringLiteral("auto_focus"), QJsonObject{{QStringLiteral("AF Mode"), mode}}}};
    qInfo() << "obj: " << QJsonDocument(data).toJson(QJsonDocument::Compact);
    postPtz(d, kPathControl, data, kTypeControl);
}

void VideoControlBarManager::setPTZconSlot(QString text)
{
    // Checked before the bar is hidden, so an empty text leaves the bar where it is.
    if (text.isEmpty())
        return;
    hideControlBar();
    if (m_pSelVideo && m_pSelVideo->channel() && m_pSelVideo->video())
        m_pSelVideo->video()->sendPTZ(text);
}

void VideoControlBarManager::setPTZJsonSlot(int focusMode, int powerMode, int tdnaf)
{
    hideControlBar();
    if (m_pSelVideo && m_pSelVideo->channel() && m_pSelVideo->video())
        m_pSelVideo->video()->setPTZ(this, focusMode, powerMode, tdnaf);
}

// ---- 3D positioning -----------------------------------------------------------------------

void VideoControlBarManager::On3DPostionClick()
{
    // Works on the window the bar is over, whereas the panels' requests go to the selected window.
    PreviewVideo *v = m_pCurVideo ? m_pCurVideo->video() : nullptr;
    kvChannelData *c = v ? m_pCurVideo->channel() : nullptr;
    DeviceIteminfo *d = c ? c->getDevice() : nullptr;
    if (!d)
        return;
    const QString threeD = QStringLiteral("3D Ptz");
    connect(v, &PreviewVideo::ptzBoundRect, this, &VideoControlBarManager::Set3DPostion, Qt::UniqueConnection);
    if (v->is3DPosition()) {
        disconnect(d, &DeviceIteminfo::sendHttpObjSigPreviewPTZ, this, &VideoControlBarManager::recHttpResp);
    } else {
        if (v->isZoom()) {
            // The click has already checked the button. It is unchecked before the question, so
            // that declining leaves it off; at the end of the method it follows the real state.
            m_p3DBtn->setChecked(false);
            if (!setMsgPopup(LoadStringFromID(kStrZoom), threeD))
                return;
            v->Zoom();
        }
        // Open and active are two separate states of the fisheye: the first goes with its dialog,
        // the second with the picture. This block ends both, and the next one asks where the
        // picture is still in fisheye mode without an open dialog.
        if (v->isFisheyeOpen()) {
            if (!setMsgPopup(LoadStringFromID(kStrFisheye), threeD))
                return;
            if (v->isFisheyeActive())
                v->setFisheyeModeRsp(kFisheyeOff);
            m_pFisheyeDialog->hide();
            v->setFisheyeOpen(false);
        }
        if (v->isFisheyeActive()) {
            if (!setMsgPopup(LoadStringFromID(kStrFisheye), threeD))
                return;
            v->setFisheyeModeRsp(kFisheyeOff);
        }
        // Connected before the request is posted, so that the answer finds its receiver. Once the
        // dialog has opened, that answer ends in setwidgetheight.
        connect(d, &DeviceIteminfo::sendHttpObjSigPreviewPTZ, this, &VideoControlBarManager::recHttpResp,
                Qt::UniqueConnection);
        postPtz(d, kPathRange, QJsonObject{{QStringLiteral("channel"), d->getBoardChName(int(c->getNO()))}}, kTypeRange);
    }
    // Toggles the mode, then sets both buttons from what the window reports, so that bar and panel
    // agree with the window.
    v->setBoolPtzRect(!v->is3DPosition());
    m_p3DBtn->setChecked(v->is3DPosition());
    m_pPtzVer2->set3dButtonStatus(v->is3DPosition());
}

void VideoControlBarManager::setwidgetheight(const QJsonObject &obj)
{
    const QJsonObject d = obj.value(QStringLiteral("data")).toObject();
    // Both axes must be present. Otherwise the range from an earlier answer stays in use.
    if (!d.contains(QStringLiteral("x1")) || !d.contains(QStringLiteral("y1")))
        return;
    const QJsonObject x = d.value(QStringLiteral("x1")).toObject();
    const QJsonObject y = d.value(QStringLiteral("y1")).toObject();
    // The span of the device's coordinates: a min of 0 and a max of 10000 give a width of 10000.
    // Missing limits read as 0.
    m_3dWidth = x.value(QStringLiteral("max")).toInt() - x.value(QStringLiteral("min")).toInt();
    m_3dHeight = y.value(QStringLiteral("max")).toInt() - y.value(QStringLiteral("min")).toInt();
}

void VideoControlBarManager::Set3DPostion(QRect rect, int width, int height, int direction)
{
    kvChannelData *c = m_pCurVideo ? m_pCurVideo->channel() : nullptr;
    DeviceIteminfo *d = c ? c->getDevice() : nullptr;
    if (!d)
        return;
    // Without support for 3D positioning in the device's parameters, the rectangle goes to the
    // version 2 panel unscaled, together with the size of the picture it was drawn on.
    if (!(d->m_paramWrap && d->m_paramWrap->isSupport3DPos(c->getNO()))) {
        m_pPtzVer2->recvPtzBoundRect(rect, width, height, direction);
        return;
    }
    qInfo() << "-----------------rect: " << rect << width << height << direction;
    // The size divides the device's range below, so zero has to be stopped here.
    if (width <= 0 || height <= 0)
        return;
    // Converts window pixels to device coordinates. A range of 10000 over a picture 500 wide gives
    // a factor of 20, so a left edge at 50 becomes 1000.
    const float sx = float(m_3dWidth) / float(width);
    const float sy = float(m_3dHeight) / float(height);
    PtzParamVer2 p;
    p.cmd = QStringLiteral("Ptz_3DPosition");
    // Built from two corner points so that right() and bottom() return exactly the scaled values.
    // Given a width instead, QRect would put the right edge at left + width - 1. The conversion to
    // int drops fractions.
    p.rect = QRect(QPoint(int(float(rect.left()) * sx), int(float(rect.top()) * sy)),
                   QPoint(int(float(rect.right()) * sx), int(float(rect.bottom()) * sy)));
    p.direction = direction;
    ptzNormalResVer2(&p);
}

void VideoControlBarManager::Set3DButtonStatus()
{
    PreviewVideo *v = m_pSelVideo ? m_pSelVideo->video() : nullptr;
    if (!v)
        return;
    // Does not switch 3D mode itself, unlike On3DPostionClick: it brings the bar's button in line
    // with the selected window and then ends fisheye or zoom, if the operator agrees.
    m_p3DBtn->setChecked(v->is3DPosition());
    if (v->isFisheyeActive()) {
        // Unchecked before the question, so the button is already off if the operator declines.
        m_p3DBtn->setChecked(false);
        if (!setMsgPopup(LoadStringFromID(kStrFisheye), QStringLiteral("3D Ptz")))
            return;
        v->setFisheyeModeRsp(kFisheyeOff);
    }
    if (v->isZoom()) {
        m_p3DBtn->setChecked(false);
        if (setMsgPopup(LoadStringFromID(kStrZoom), QStringLiteral("3D Ptz")))
            v->Zoom();
    }
}

// ---- lens-mode outcome ----------------------------------------------------------------------

void VideoControlBarManager::PTZSetCallBack(const char *json, int length, void *user)
{
    if (!user || !json || length <= 0)
        return;
    // The text comes with a length and need not end in a zero, so it is copied by that length
    // before it is read as a C string.
    QByteArray text(json, length);
    text.append('\0').append('\0');
    QJsonParseError error;
    // Going through constData() cuts the copy at its first zero byte, as the parser would reject
    // zeros behind the closing brace. Given {"a":1} and two zeros, a length of 9, just the first 7
    // bytes are parsed.
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(text.constData()), &error).object();
    if (error.error != QJsonParseError::NoError)
        return;
    // Messages of other types are dropped without notice, since this method handles just the focus
    // setting's outcome.
    if (o.value(QStringLiteral("msgType")).toString() != QLatin1String("setAfocusInfo"))
        return;
    const QJsonObject data = o.value(QStringLiteral("data")).toObject();
    qDebug() << "setAfocusInfo" << data;
    if (data.isEmpty())
        return;
    // Reduced to a bool here, so that nothing passed on below refers to the caller's buffer.
    const bool success = data.value(QStringLiteral("result")).toString() == QLatin1String("success");
    // The manager may be gone by now: the pointer is only compared until the
    // registry confirms it still exists.
    auto *manager = static_cast<VideoControlBarManager *>(user);
    postLensAnswer(manager, [manager, success] { emit manager->sendPTZJSonDataRes(success); });
}

// ---- preset lists of ONVIF cameras and other makers' devices ------------------------------

// The panel refuses a new name its record's field cannot keep whole.
static_assert(PTZControlWidget::kPresetNameBytes == VideoControlBarManager::kMakerRenameBytes,
              "the preset panel's limit is the maker record's rename field");

namespace ptz_presets {
// The result of queryParamConfig on which getCruisePreset asks again with a larger buffer.
constexpr int kBufferTooSmall = -6;
// Layout of one maker record as used here: a 16-bit number at byte 4, the name from byte 8 on.
// Reading and renaming share these offsets.
constexpr int kNumberOffset = 4;
constexpr int kNameOffset = 8;

QByteArray queryText(quint64 channel)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("PTZPreset")},
                                     {QStringLiteral("flag"), 0},
                                     {QStringLiteral("channel"), double(channel)}})
        .toJson(QJsonDocument::Compact);
}

quint16 recordNumber(const char *record)
{
    quint16 n = 0;
    // Copied byte by byte because a record inside a char buffer need not be aligned for a 16-bit
    // read. The bytes are taken in the machine's own order: 05 00 is 5 on a little-endian one.
    std::memcpy(&n, record + kNumberOffset, sizeof n);
    return n;
}

// The UTF-8 bytes of a name, at most `limit` of them, never ending inside a
// character.
QByteArray cutUtf8(const QString &name, int limit) { return kvLineEdit::fitted(name, 0, limit).toUtf8(); }
} // namespace ptz_presets

QString VideoControlBarManager::GetCorrectUnicode(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    const QString text = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    // UTF-8 is tried first because its strict form makes other encodings show up as invalid bytes,
    // while GBK accepts much UTF-8 text and turns it into wrong characters. A character cut off at
    // the end is not counted as invalid; it is just left out.
    if (state.invalidChars == 0) {
        const int nul = text.indexOf(QChar(0));
        return nul >= 0 ? text.left(nul) : text;
    }
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    // If Qt has no GBK codec, the UTF-8 reading is used, with replacement characters where bytes
    // did not fit.
    return gbk ? gbk->toUnicode(bytes) : text;
}

void VideoControlBarManager::getCruisePreset(DeviceIteminfo *device, quint64 channel)
{
    if (!device || !device->m_conn)
        return;
    const QByteArray query = ptz_presets::queryText(channel);
    const int factory = device->getfactoryType();
    // Factory 3 answers with text, factory 1 with a table of fixed records. Any other type gets an
    // empty buffer, and presetsAnswered takes nothing from it.
    const int size = factory == 3 ? kOnvifAnswerBytes : factory == 1 ? kMakerRecords * kMakerRecordBytes : 0;
    // The answer's buffer is the request's own: the worker fills it, the GUI
    // thread reads it only once the request returned.
    auto buffer = QSharedPointer<QByteArray>::create(size, '\0');
    devBase *conn = device->m_conn;
    // The device can be removed while the job runs; presetsAnswered then gets null and stops.
    QPointer<DeviceIteminfo> asked(device);
    askDevice(
        conn, [conn, query, buffer] {
            int r = conn->queryParamConfig(query.constData(), buffer->data(), buffer->size());
            // Tried again once, with a fresh zeroed buffer. If that fails too, the result is not 0
            // and the answer is ignored.
            if (r == ptz_presets::kBufferTooSmall) {
                *buffer = QByteArray(kOnvifRetryBytes, '\0');
                r = conn->queryParamConfig(query.constData(), buffer->data(), buffer->size());
            }
            return r;
        },
        [this, asked, factory, buffer](int r) { presetsAnswered(asked, factory, r, *buffer); });
}

void VideoControlBarManager::presetsAnswered(DeviceIteminfo *device, int factory, int r, const QByteArray &buffer)
{
    // On failure the panel's preset list is left alone rather than emptied.
    if (!device || r != 0)
        return;
    if (factory == 3)
        setPresetInfo(buffer.constData(), buffer.size());
    else if (factory == 1 && buffer.size() >= kMakerRecords * kMakerRecordBytes)
        sethikPresetInfo(device, buffer.constData());
}

bool VideoControlBarManager::setPresetInfo(const char *text, int size)
{
    if (!text || size <= 0)
        return false;
    // The answer ends at its first zero byte or, if it fills the buffer, at the buffer's end. The
    // zeros behind it would make the parser fail.
    const int length = int(qstrnlen(text, uint(size)));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text, length), &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    const QJsonObject data = doc.object().value(QStringLiteral("data")).toObject();
    QList<onvifPreset> list;
    // A missing array gives an empty list, and an entry without a name or token gives empty
    // strings; neither counts as an error.
    for (const QJsonValue &v : data.value(QStringLiteral("presets")).toArray()) {
        onvifPreset p;
        p.name = v.toObject().value(QStringLiteral("name")).toString();
        p.token = v.toObject().value(QStringLiteral("token")).toString();
        list.append(p);
    }
    m_pPtzCtrl->setOnvifPreset(list, data.value(QStringLiteral("max presets")).toInt(0));
    return true;
}

bool VideoControlBarManager::sethikPresetInfo(DeviceIteminfo *device, const char *table)
{
    // A copy of its own, because the table outlives the answer's buffer and is changed later by
    // renames. The pointer must lead to at least kMakerRecords * kMakerRecordBytes bytes.
    QByteArray copy(table, kMakerRecords * kMakerRecordBytes);
    QList<onvifPreset> list;
    for (int k = 0; k < kMakerRecords; ++k) {
        const char *record = copy.constData() + k * kMakerRecordBytes;
        const char *name = record + ptz_presets::kNameOffset;
        onvifPreset p;
        // The length is bounded because a name may fill its field without a closing zero; a plain
        // string read would then run on into what follows.
        p.name = GetCorrectUnicode(QByteArray(name, int(qstrnlen(name, kMakerNameBytes))));
        // The record's number serves as the token, and changehikPresetInfo finds the record again
        // by it.
        p.token = QString::number(ptz_presets::recordNumber(record));
        list.append(p);
    }
    // Kept per device id, and a newer answer replaces the older table. Without this entry a rename
    // for the device does nothing.
    if (device)
        m_presetTables.insert(device->deviceId(), copy);
    m_pPtzCtrl->setOnvifPreset(list, kMakerRecords);
    return true;
}

QByteArray VideoControlBarManager::presetTableOf(DeviceIteminfo *device) const
{
    // An empty array means that no table is held for this device.
    return device ? m_presetTables.value(device->deviceId()) : QByteArray();
}

void VideoControlBarManager::changehikPresetInfo(int token, QString name)
{
    kvChannelData *c = ptzRightCheck();
    DeviceIteminfo *d = c ? c->getDevice() : nullptr;
    // Record numbers have 16 bits, so a token outside that range can match none of them.
    if (!d || token < 0 || token > 0xffff)
        return;
    // Only the table this device sent: another device's records are not its presets.
    auto it = m_presetTables.find(d->deviceId());
    if (it == m_presetTables.end())
        return;
    // A reference, so the rename changes the stored table itself and a later rename builds on it.
    QByteArray &table = it.value();
    for (int k = 0; k < kMakerRecords; ++k) {
        char *record = table.data() + k * kMakerRecordBytes;
        if (ptz_presets::recordNumber(record) != token)
            continue;
        // Cut to the field's length at a character boundary, which keeps the copy below inside the
        // field and the text readable.
        const QByteArray bytes = ptz_presets::cutUtf8(name, kMakerRenameBytes);
        char *field = record + ptz_presets::kNameOffset;
        // The field is cleared first, or the end of a longer old name would remain: "Gate" written
        // over "Entrance" would read "Gateance".
        std::memset(field, 0, kMakerRenameBytes);
        std::memcpy(field, bytes.constData(), size_t(bytes.size()));
        if (d->m_conn) {
            const QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("PTZPreset")},
                                                              {QStringLiteral("channel"), double(c->getNO())}})
                                        .toJson(QJsonDocument::Compact);
            // The job gets its own copy of this one record, since the stored table may be changed
            // or replaced before the job runs.
            QByteArray out(record, kMakerRecordBytes);
            devBase *conn = d->m_conn;
            // Nothing is told of the answer: the table keeps the new name.
            askDevice(conn, [conn, text, out]() mutable { return conn->setParamConfig(text.constData(), out.data()); },
                      [](int) {});
        }
        // Stops at the first record with this number, even if a later one carries it too.
        return;
    }
}
