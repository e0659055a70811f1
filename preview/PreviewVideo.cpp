#include "PreviewVideo.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FileSearch.h"
#include "KvAppSettings.h"
#include "KvCustomEvent.h"
#include "KvDevParamWrap.h"
#include "KvFaceAlarmReport.h"
#include "KvPreview.h"
#include "KvPreviewCommon.h"
#include "KvPreviewEnv.h"
#include "KvVideoScreen.h"
#include "KvVideoscreenVoiceEdit.h"
#include "KvVolumeWidget.h"
#include "Model_MsgHelper.h"
#include "KvLocalAlarmTable.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "Model_ServiceLocator.h"
#include "PreviewMap.h"
#include "ResFun.h"
#include "PreviewVideoFrame.h"
#include "previewTalkWidget.h"
#include "PreviewVideoMarks.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvDevThread.h"
#include "kvDevWrap.h"
#include "KvRecordWriteFailure.h"
#include "KvWriteFolder.h"
#include "kvTreeEnv.h"
#include "kvVendorDispatch.h"

#include <QDebug>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QPixmap>
#include <QMutexLocker>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QVBoxLayout>

using namespace kvpv;

namespace {
constexpr int kChStateOnlineA = 2;
constexpr int kChStateOnlineB = 3;
constexpr int kChStateAsleep = 6;
constexpr int kChStatePrivacy = 7; // the channel's picture is masked
constexpr int kZeroStateTest = 336; // the remote test that reads the zero channel's state
} // namespace

// ---- PreviewVideoBase ----------------------------------------------------------------------

QMap<QWidget *, int> PreviewVideoBase::s_VideoWndMap;

PreviewVideoBase::PreviewVideoBase(QWidget *parent) : QWidget(parent) { s_VideoWndMap.insert(this, 1); }

PreviewVideoBase::~PreviewVideoBase() { s_VideoWndMap.remove(this); }

bool PreviewVideoBase::isWnd(QWidget *widget) { return widget && s_VideoWndMap.value(widget, 0) == 1; }

// ---- VideoScreen -----------------------------------------------------------------------------

bool VideoScreen::s_support_OXL = false;
QPixmap *VideoScreen::s_blackImg = nullptr;
QPixmap *VideoScreen::s_PrivacyImg = nullptr;

void VideoScreen::loadEditionPictures()
{
    const KvAppSettings *s = KvAppSettings::instance();
    if (!s || !(s->isMirad || s->isOXL))
        return;
    auto load = [](const char *name) {
        return new QPixmap(QPixmap::fromImage(
            QImage(ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("png")))));
    };
    // Loaded once for the process and never freed.
    s_blackImg = load("CustomerLog/MiradLogo");
    s_PrivacyImg = load("CustomerLog/MiradPrivacy");
    s_support_OXL = true;
}

VideoScreen::VideoScreen(QWidget *parent) : QWidget(parent)
{
    static bool first = true;
    if (first) {
        first = false;
        loadEditionPictures();
    }
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NativeWindow);
    setAutoFillBackground(false);
}

// ---- PreviewSessionReceiver --------------------------------------------------------------------

PreviewSessionReceiver::PreviewSessionReceiver(PreviewVideo *w) : window(w) {}

void PreviewSessionReceiver::customEvent(QEvent *event)
{
    if (event->type() != QEvent::Type(kvevent::PreviewStatus) || !window)
        return;
    auto *e = static_cast<QDevDataEvent *>(event);
    window->handleStatus(QString::fromUtf8(e->data ? e->data : ""));
}

// ---- PreviewVideo --------------------------------------------------------------------------------

int PreviewVideo::m_nOpenTalk = 0;

PreviewVideo::PreviewVideo(PreviewVideoFrame *frame, QWidget *parent) : PreviewVideoBase(parent), m_frame(frame)
{
    m_p2pTimer = new QTimer(this);
    m_p2pTimer->setSingleShot(true);
    connect(m_p2pTimer, &QTimer::timeout, this, &PreviewVideo::p2pTimeLimitReached);
    m_video = new VideoScreen(this);
    m_video->installEventFilter(this);
    if (VideoScreen::s_support_OXL) {
        m_video->m_bLogo = true;
        m_video->update();
    }
    // The talk bar's stop button: the window that talks stops.
    connect(previewTalkWidget::GetInstance(), &previewTalkWidget::closetalkSig, this, [this] { closeCHTalk(true); });
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_video);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row);
    m_video->hide();
    connect(this, &PreviewVideo::sendpreviewmsgsig, this, &PreviewVideo::recvpreviewmsg, Qt::AutoConnection);
}

PreviewVideo::~PreviewVideo()
{
    // A lens-mode set or zero-channel command still queued on the parameter
    // worker finds no window to post its result to.
    if (kvDevWrap *wrap = kvDevWrap::getDevWrap())
        wrap->RemoveWebRemoteMap(this);
    // A talk ends with its window: no status may be posted to it afterwards.
    closeCHTalk(false);
    stopgetPTZ();
    stopZeroTest();
    registerDrawing(false);
    if (m_bPlaying) {
        m_alarmSet.storeRelaxed(0);
        stopVideo(false, false);
    }
    // A window destroyed while paused keeps its channel bound: forget it
    // everywhere, or the map would hand out a dead window.
    PreviewMap::forgetVideo(this);
    delete m_receiver;
    m_receiver = nullptr;
}

kvDevThread *PreviewVideo::GetDevThread() { return Model_ServiceLocator::GetDevThread(); }

void PreviewVideo::bindDevice(DeviceIteminfo *device)
{
    if (device == m_device)
        return;
    if (m_device) {
        disconnect(m_device, &DeviceIteminfo::DevLogout, this, &PreviewVideo::stopStream);
        disconnect(m_device, &DeviceIteminfo::sendConnectStatus, this, &PreviewVideo::deviceSessionStatus);
        disconnect(m_device, QOverload<int, QJsonObject, int, qlonglong>::of(&DeviceIteminfo::sendGetPreviewTime), this,
                   &PreviewVideo::ParsePreviewTimeRes);
        disconnect(m_device, &DeviceIteminfo::SendHttpZeroChnInfo, this, &PreviewVideo::ParseHttpZeroChnRes);
    }
    if (m_device && m_device->m_paramWrap)
        disconnect(m_device->m_paramWrap, &KvDevParamWrap::hddAlaramSig, this, &PreviewVideo::drawHddAlarmPic);
    if (device) {
        connect(device, &DeviceIteminfo::DevLogout, this, &PreviewVideo::stopStream, Qt::UniqueConnection);
        connect(device, &DeviceIteminfo::sendConnectStatus, this, &PreviewVideo::deviceSessionStatus,
                Qt::UniqueConnection);
        connect(device, &DeviceIteminfo::SendHttpZeroChnInfo, this, &PreviewVideo::ParseHttpZeroChnRes,
                Qt::UniqueConnection);
    }
}

void PreviewVideo::setPreviewChannel(kvChannelData *ch)
{
    DeviceIteminfo *device = ch ? ch->getDevice() : nullptr;
    if (!ch || !device)
        return;
    bindDevice(device);
    m_bForMap = false;
    if (ch != m_channel) {
        forgetStartAgain();
        if (m_channel)
            disconnect(m_channel, &kvChannelData::videoState, this, &PreviewVideo::videoLostForVideoScreen);
        connect(ch, &kvChannelData::videoState, this, &PreviewVideo::videoLostForVideoScreen, Qt::UniqueConnection);
    }
    m_channel = ch;
    m_nChNo = int(ch->getNO());
    m_nVendor = device->getfactoryType();
    m_conn = device->m_conn;
    m_device = device;
    if (device->m_paramWrap)
        connect(device->m_paramWrap, &KvDevParamWrap::hddAlaramSig, this, &PreviewVideo::drawHddAlarmPic,
                Qt::UniqueConnection);
    if (device->m_paramWrap && device->m_paramWrap->isBatterypowered(qulonglong(m_nChNo)))
        ch->setStreamType(0);
    PreviewMap::mapChToVideo(ch, this);
}

void PreviewVideo::setPreviewChannelForEMap(kvChannelData *ch)
{
    DeviceIteminfo *device = ch ? ch->getDevice() : nullptr;
    if (!ch || !device)
        return;
    connect(device, &DeviceIteminfo::DevLogout, this, &PreviewVideo::stopPopStream, Qt::UniqueConnection);
    connect(device, &DeviceIteminfo::sendConnectStatus, this, &PreviewVideo::deviceSessionStatus, Qt::UniqueConnection);
    if (ch != m_channel)
        forgetStartAgain();
    m_bForMap = true;
    m_channel = ch;
    m_nChNo = int(ch->getNO());
    m_nVendor = device->getfactoryType();
    m_conn = device->m_conn;
    m_device = device;
}

QString PreviewVideo::getStreamtoType(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("sub stream");
    case 2:
        return QStringLiteral("mobile stream");
    default:
        return QStringLiteral("main stream");
    }
}

QByteArray PreviewVideo::buildPreviewRequest()
{
    KvDevParamWrap *wrap = m_device ? m_device->m_paramWrap : nullptr;
    QJsonObject req;
    qint64 channelNo = m_nChNo;
    int strategy = 0;
    if (m_grid)
        if (KvPreview *page = m_grid->getKvPreviewWidget())
            strategy = page->getCurStreamStrategy();
    QString text = getStreamtoType(strategy);
    if (m_bForMap) {
        // An e-map window asks for the edition's e-map stream and nothing else.
        text = getStreamtoType(emapStreamKind());
        if (m_channel)
            m_channel->setStreamType(emapStreamKind());
    } else if (wrap && wrap->isZeroChn(m_nChNo)) {
        text = QStringLiteral("zero stream");
        channelNo = qint64(uint(m_device->m_channelNum) - 1u);
    } else if (m_channel) {
        if (m_channel->getStreamType() != -1)
            text = getStreamtoType(int(m_channel->getStreamType()));
        const qint64 forced = KvPreviewEnv::forcedStream(m_channel);
        if (forced != -1)
            text = getStreamtoType(int(forced));
        m_channel->setStreamType(text == QLatin1String("main stream") ? 0 : text == QLatin1String("sub stream") ? 1 : 2);
    }
    req.insert(QStringLiteral("channel"), channelNo);
    req.insert(QStringLiteral("stream type"), text);
    req.insert(QStringLiteral("auto connect"), wrap ? wrap->isSupportAutoConnect(qulonglong(m_nChNo)) : false);
    if (m_channel)
        m_nStreamType = int(m_channel->getStreamType());
    return QJsonDocument(req).toJson(QJsonDocument::Compact) + '\n';
}

void PreviewVideo::startPreview(bool)
{
    if (!m_channel || !m_device || m_bPlaying)
        return;
    // The device's session of now: a new login may have replaced the one the
    // channel was bound on.
    m_conn = m_device->m_conn;
    if (!m_device->m_paramWrap || !m_conn)
        return;
    m_bAwaitSession = false;
    m_alarmSet.storeRelaxed(0);
    // The tree's play mark belongs to the live grids; an e-map window leaves it.
    if (!m_bForMap)
        m_channel->setPreviewStatus(kStatusPlaying, true);
    m_bResumeOnShow = false;
    m_bFirstFrame = false;
    m_bKeepProportion = false;
    m_bLeftZoom = false;
    const QByteArray json = buildPreviewRequest();
    // A relayed P2P link of the line's own kind is time-limited when a window
    // restarts over it while it still holds its earlier session.
    if (m_device->isP2pLogin() && m_session && m_device->m_relayMode) {
        const QString id = m_device->m_p2pId;
        const bool own = id.left(3).compare(QLatin1String("KvV"), Qt::CaseInsensitive) == 0 && id.size() < 21;
        if (m_device->isKvVTutkP2P() || own)
            m_p2pTimer->start(kP2pLimitMs);
    }

    // A fresh reference per start; it tells the page's handler the outcome.
    QSharedPointer<kvconRef> ref(new kvconRef);
    ref->requester = this;
    ref->kind = kJobStart;
    m_ref = ref;
    if (!m_receiver)
        m_receiver = new PreviewSessionReceiver(this);
    _Stream_Params_ p;
    p.receiver = m_receiver;
    p.user = m_receiver;
    p.json = json.constData();
    p.window = reinterpret_cast<void *>(m_video->winId());
    // An e-map window hands the player the main window's waiting picture:
    // the loading one for battery cameras and P2P logins.
    QByteArray waiting;
    if (m_bForMap && Model_ServiceLocator::mainWnd()) {
        const bool slow = m_device->m_paramWrap->isWirelessBattery() || m_device->isP2pLogin();
        waiting = emapWaitingPicture(slow ? 0 : 1);
        p.secondPictureCallback = waiting.data();
        p.secondPictureSize = qint32(waiting.size());
    }
    // A start leaves de-warping off until the session reports a fisheye
    // frame: the mouse of a camera shown here after a fisheye one zooms.
    m_nFisheyeMode = kFisheyeNone;
    m_bStarting = true;
    m_bPlaying = true;
    m_bPaused = false;
    m_startTime = QDateTime::currentDateTime();
    // The video widget stays hidden while the start blocks: the window shows
    // its waiting picture meanwhile.
    ref->session = m_conn->startPreview(p);
    finished(kJobStart, ref);
    if (!m_ref)
        return; // no session: the window was cleared
    emit openMACPreview(m_channel);
    update();
}

void PreviewVideo::finished(int kind, QSharedPointer<kvconRef> ref)
{
    // The live view page acts on the outcome; a window without a page on its own.
    if (m_grid)
        if (KvPreview *page = m_grid->getKvPreviewWidget()) {
            page->windowJobFinished(kind, ref);
            return;
        }
    onJobFinished(kind, ref);
}

void PreviewVideo::onJobFinished(int kind, QSharedPointer<kvconRef> ref)
{
    if (kind != kJobStart || ref != m_ref)
        return;
    m_bStarting = false;
    m_session = ref->session;
    if (!m_session) {
        // No session: the window must not stay "playing".
        stopFrameAndForget();
        showMessage(kMsgNoSession);
        return;
    }
    m_video->show();
    startDrawing();
    update();
    emit videoStatusChanged();
    startAgainOnNewSession();
}

void PreviewVideo::stopFrameAndForget()
{
    if (m_frame)
        m_frame->stopPreview(true, true);
    else
        stopVideo(false, false);
}

void PreviewVideo::stopVideo(bool pause, bool keepState)
{
    bool stateWritten = false;
    m_bFirstFrame = false;
    // A running local record is ended and indexed before its session goes.
    if (m_bRecording)
        record();
    if (m_bTalk || m_bIntercom || m_bBroadcast)
        closeCHTalk(true);
    if (m_bZoom)
        Zoom();
    m_bSound = false;
    m_bSoundRouted = false;
    m_bStarting = false;
    m_bKeepProportion = false;
    stopDrawing();
    if (m_bPlaying && m_ref) {
        m_bPlaying = false;
        QSharedPointer<kvconRef> ref = m_ref;
        ref->cancelled.storeRelease(1);
        ref->kind = kJobStop;
        m_video->hide();
        if (ref->session && m_conn) {
            // The play time of the session, before it ends (own devices only).
            // A session that knows none leaves the text empty: an earlier
            // session's time would replay the wrong minutes.
            if (m_device && m_device->getfactoryType() == 0) {
                char buf[64] = {};
                m_conn->getRemotePlayTime(ref->session, buf, int(sizeof buf));
                m_lastPreviewTime = QString::fromLatin1(buf, int(qstrnlen(buf, sizeof buf)));
            }
            m_conn->stopPreview(ref->session);
        }
        ref->session = nullptr;
        // Statuses posted before the stop are dropped with the receiver (a
        // status may be what stops the window: never deleted inside its own
        // event).
        if (m_receiver) {
            m_receiver->window = nullptr;
            m_receiver->deleteLater();
            m_receiver = nullptr;
        }
        finished(kJobStop, ref);
        m_ref.reset();
        m_session = nullptr;
        m_nStreamType = -1;
        if (!keepState && !m_bForMap) {
            setChStateForStop(pause);
            stateWritten = true;
        }
        qDebug() << "close video ch:" << m_nChNo << "pause:" << (pause ? "true" : "false");
        update();
    }
    if (!stateWritten && Model_ServiceLocator::kv_nLoginType == 1 && !keepState && m_channel && !m_bForMap) {
        setChStateForStop(pause);
        stateWritten = true;
    }
    if (pause)
        return;
    if (m_channel) {
        if (!stateWritten && !m_bForMap)
            setChStateForStop(false);
        PreviewMap::breakChToVideoMap(m_channel, this);
        disconnect(m_channel, &kvChannelData::videoState, this, &PreviewVideo::videoLostForVideoScreen);
        m_channel = nullptr;
        m_bAwaitSession = false;
        forgetStartAgain();
        m_nVendor = 4;
        emit SendClearChannelInfoSig();
    }
}

void PreviewVideo::stopPreview()
{
    m_alarmSet.storeRelaxed(0);
    stopVideo(false, false);
}

void PreviewVideo::pausePlayer(bool keepState)
{
    m_bPaused = true;
    stopVideo(true, keepState);
}

void PreviewVideo::setChStateForStop(bool pause)
{
    if (!m_channel)
        return;
    const int c = m_device ? m_device->getChState(m_nChNo) : -1;
    const bool loggedIn = m_device && (m_device->isOnlineDev() || m_device->isLoggedIn());
    int status = pause ? kStatusOfflineShown : kStatusOffline;
    if (loggedIn && (c == kChStateOnlineA || c == kChStateOnlineB))
        status = kStatusOnline;
    else if (loggedIn && c == kChStateAsleep)
        status = kStatusAsleep;
    m_channel->setPreviewStatus(status, true);
}

bool PreviewVideo::setStreamType(int kind)
{
    KvDevParamWrap *wrap = m_device ? m_device->m_paramWrap : nullptr;
    if (kind == m_nStreamType || !m_bPlaying || !m_channel || (wrap && wrap->isZeroChn(m_nChNo)))
        return true;
    if (kind == 0 && Model_ServiceLocator::kv_nLoginType == 0) {
        const int threshold = KvAppSettings::instance() ? KvAppSettings::instance()->gen_cpuThreshold.value() : 85;
        const KvPreviewEnv::Load load = KvPreviewEnv::load();
        if (load.cpu > threshold || load.gpu > threshold) {
            if (Model_MsgHelper *m = Msg())
                m->setMsg(LoadStringFromID(2956) + LoadStringFromID(2953), false, 0, false, kMsgMs);
            return false;
        }
    }
    QString text = kind == 3 ? QStringLiteral("fourth stream") : getStreamtoType(kind);
    QJsonObject req;
    req.insert(QStringLiteral("stream type"), text);
    m_nStreamType = kind;
    const QByteArray json = QJsonDocument(req).toJson(QJsonDocument::Compact) + '\n';
    if (m_session && m_conn)
        m_conn->switchStreamType(m_session, json.constData());
    return true;
}

void PreviewVideo::videoLostForVideoScreen(bool lost)
{
    const QString name = m_device ? m_device->m_name : QString();
    if (lost) {
        if (m_bPlaying) {
            qDebug() << (Model_ServiceLocator::kv_nLoginType == 1 ? "simple offline stop dev:" : "offline stop dev:")
                     << name << "ch:" << m_nChNo;
            m_bPaused = true;
            stopVideo(true, false);
        }
        return;
    }
    if (!m_device || !m_video)
        return;
    qDebug() << (Model_ServiceLocator::kv_nLoginType == 1 ? "simple online start dev:" : "online start dev:") << name
             << "ch:" << m_nChNo;
    resumeSequence();
}

void PreviewVideo::resumeSequence()
{
    startPreview(true);
    if (m_grid && !m_grid->isVisible()) {
        m_bPaused = true;
        stopVideo(true, true);
        m_bResumeOnShow = true;
    } else if (!isVisible()) {
        m_bPaused = true;
        stopVideo(true, true);
    }
}

void PreviewVideo::previewError(const char *text, int line)
{
    // Once with the time, the window and the place, once short.
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", now.date().year(), now.date().month(),
                                            now.date().day(), now.time().hour(), now.time().minute(),
                                            now.time().second());
    qCritical().noquote() << stamp + QString::asprintf(" %s%p File:%s, Line:%d", text, static_cast<void *>(this),
                                                       "preview/previewvideo", line);
    qCritical() << text << this;
}

void PreviewVideo::showMessage(int id)
{
    if (Model_MsgHelper *m = Msg())
        m->setMsg(LoadStringFromID(id), false, 0, false, kMsgMs);
}

void PreviewVideo::handleStatus(const QString &raw)
{
    qDebug() << "prv stat:" << raw;
    const QJsonObject obj = QJsonDocument::fromJson(raw.toUtf8()).object();
    const QString status = obj.value(QStringLiteral("status")).toString();
    if (status.contains(QLatin1String("frame_info"))) {
        const QJsonObject info = QJsonDocument::fromJson(status.toUtf8()).object().value(QStringLiteral("frame_info")).toObject();
        if (!info.isEmpty()) {
            if (info.value(QStringLiteral("width")).toInt() < info.value(QStringLiteral("height")).toInt()) {
                swtichDisplayScale(1);
                m_bKeepProportion = true;
            }
            return;
        }
    }
    qDebug() << "preview:" << status << "ch:" << m_nChNo;
    if (!m_bPlaying)
        return;
    if (status == QLatin1String("max preivew number")) {
        showMessage(kMsgMaxPreview);
        previewError("Max Preview number and stopPreview! previewVideo:", __LINE__);
        if (m_frame)
            m_frame->stopPreview(true, false);
    } else if (status == QLatin1String("network frame arrieved")) {
        if (m_session || m_ref) {
            m_bFirstFrame = true;
            publishDrawState();
        }
    } else if (status == QLatin1String("not enough bandwidth")) {
        showMessage(kMsgBandwidth);
        previewError("Not enough bandwith and stopPreview! previewVideo:", __LINE__);
        if (m_frame)
            m_frame->stopPreview(true, false);
    } else if (status == QLatin1String("no authority")) {
        showMessage(kMsgNoAuthority);
        previewError("No authority and stopPreview! previewVideo:", __LINE__);
        if (m_frame)
            m_frame->stopPreview(true, false);
    } else if (status == QLatin1String("device refused")) {
        // A refusal the device gave no known reason for: said, where before
        // the window only stayed black; the attempts go on as for any failed open.
        if (Model_MsgHelper *m = Msg())
            m->setMsg(LoadStringFromID(kMsgDeviceRefused).arg(m_channel ? m_channel->itemName() : QString()), false, 0,
                      false, kMsgMs);
        previewError("Open stream refused for an unknown reason! previewVideo:", __LINE__);
    } else if (status == QLatin1String("open stream failed")) {
        KvDevParamWrap *wrap = m_device ? m_device->m_paramWrap : nullptr;
        if (m_channel && !(wrap && wrap->isSupportAutoConnect(qulonglong(m_nChNo)))) {
            videoLostForVideoScreen(true);
            qDebug() << "Open stream failed and Pause preview! previewVideo:" << this;
        }
    } else if (status == QLatin1String("create decoder failed")) {
        emit stopAllPreview();
        previewError("Create decoder failed and stop All preview! previewVideo:", __LINE__);
        // The own player marks its decoders short until told: the next
        // opens may find them again.
        if (m_device && m_device->getfactoryType() == 0)
            qt_clear_resources_shortage(VendorType(0));
    } else if (status == QLatin1String("4k frame")) {
        if (m_frame)
            emit m_frame->switchCh4kResolutionreq();
    } else if (status == QLatin1String("device playback")) {
        // The device plays back on its own: a main stream steps down to the
        // sub stream and names the channel; any other window only says so.
        QString name;
        if (m_nStreamType == 0) {
            setStreamType(1);
            name = m_channel ? m_channel->itemName() : QString();
        }
        if (Model_MsgHelper *m = Msg())
            m->setMsg(name.isEmpty() ? LoadStringFromID(kMsgDevicePlayback)
                                     : QStringLiteral("%1 %2 %3").arg(LoadStringFromID(2877), name, LoadStringFromID(2878)),
                      false, 0, false, kMsgMs);
    } else if (status == QLatin1String("fisheye frame")) {
        // The session de-warps in the channel's own mode.
        if (m_channel)
            setFisheyeModeRsp(m_channel->getPreviewFishMode());
    } else if (status == QLatin1String("file write failed")) {
        recordWriteFailed();
    } else if (status == QLatin1String("relay mode")) {
        m_p2pTimer->start(kRelayLimitMs);
    } else if (status == QLatin1String("p2p mode")) {
        m_p2pTimer->stop();
    }
}

void PreviewVideo::stopStream(quint64 devID, qint32 chNo)
{
    if (!m_device || m_device->deviceId() != devID || (chNo != -1 && chNo != m_nChNo) || !m_frame)
        return;
    // A new session replaces the device's session (an edit of the device, a
    // new login after the device ended the session): the window ends its
    // stream with the old session but keeps its channel, its place on its
    // page and its page's marks, and plays on the new session once that is
    // logged in, wherever it is (a shown cell, another page of the grid, a
    // page not shown). A logout for good, a new login that fails, a device
    // or channel removed empty the cell.
    if (chNo == -1 && m_device->replacesSession()) {
        endStreamForNewSession();
        return;
    }
    m_frame->stopPreview(true, true);
    m_bResumeOnShow = false;
}

void PreviewVideo::endStreamForNewSession()
{
    if (m_bPlaying) {
        // The local recording and the broadcast end with the old session;
        // the operator started them, so they start again on the new one.
        m_bRecordAgain = m_bRecording;
        if (m_bBroadcast) {
            m_broadcastAgain = std::make_shared<BroadcastInfo>(KvVideoscreenVoiceEditWidget::s_BroadcastInfo);
            m_broadcastAgain->playedCount = previewTalkWidget::GetInstance()->getReportProgress();
        }
        // A talk too: the operator speaking at a door camera is still there.
        m_talkAgain = m_bTalk ? TalkAgain::WithDevice : m_bIntercom ? TalkAgain::Intercom : TalkAgain::None;
        m_bPaused = true;
        stopVideo(true, true);
        if (m_bRecordAgain)
            localMessage(LoadStringFromID(kMsgRecordEndedForSession), false, 0);
        if (m_talkAgain != TalkAgain::None)
            localMessage(LoadStringFromID(kMsgTalkEndedForSession), false, 0);
    }
    m_conn = nullptr;
    m_bAwaitSession = true;
}

void PreviewVideo::startAgainOnNewSession()
{
    if (m_bRecordAgain) {
        m_bRecordAgain = false;
        const bool canStart = m_session && m_conn && m_channel;
        if (!m_bRecording)
            record();
        // A start the player refused told its reason itself.
        if (m_bRecording || !canStart)
            localMessage(LoadStringFromID(m_bRecording ? kMsgRecordAgain : kMsgRecordFailed), m_bRecording, 0);
    }
    if (m_broadcastAgain) {
        const std::shared_ptr<BroadcastInfo> info = std::move(m_broadcastAgain);
        m_broadcastAgain.reset();
        if (!m_bBroadcast && !m_bIntercom && !m_bTalk) {
            // Told first: a refusal of the speaker says so in its place.
            localMessage(LoadStringFromID(kMsgBroadcastAgain), true, 0);
            openOrCloseVoiceBroadcast(*info);
        }
    }
    if (m_talkAgain != TalkAgain::None) {
        const TalkAgain talk = m_talkAgain;
        m_talkAgain = TalkAgain::None;
        // One talk at a time: one the operator opened meanwhile, in another
        // window or with a whole device, stays, and this one does not open.
        if (m_nOpenTalk > 0 || KvPreview::s_bOpenDevTalk) {
            localMessage(LoadStringFromID(kMsgTalkNotAgain), false, 0);
        } else if (!m_bBroadcast && !m_bIntercom && !m_bTalk) {
            // Told first: a talk the device refuses says so in its place.
            localMessage(LoadStringFromID(kMsgTalkAgain), true, 0);
            if (talk == TalkAgain::WithDevice)
                openTalk(true);
            else
                openIpSpeakerTalk();
        }
    }
}

void PreviewVideo::forgetStartAgain()
{
    m_bRecordAgain = false;
    m_broadcastAgain.reset();
    m_talkAgain = TalkAgain::None;
}

void PreviewVideo::deviceSessionStatus()
{
    if (m_bAwaitSession && m_device && m_device->isLoggedIn())
        playOnDeviceSession();
}

void PreviewVideo::playOnDeviceSession()
{
    m_bAwaitSession = false;
    if (m_bPlaying || !m_channel || !m_device)
        return;
    const KvPreview *page = m_grid ? m_grid->getKvPreviewWidget() : nullptr;
    if (m_grid && (!m_grid->isVisible() || (page && page->isAway()))) {
        if (m_frame && m_frame->isVisibleTo(m_grid))
            m_bResumeOnShow = true;
        else if (!m_bResumeOnShow)
            m_channel->setPreviewStatus(kStatusPlaying, true);
        return;
    }
    // Past the grid's limit a window off the current page streams only once
    // its page is turned to, which starts the windows marked playing.
    if (m_grid && m_grid->waitsForItsPage(m_frame)) {
        m_bResumeOnShow = false;
        m_channel->setPreviewStatus(kStatusPlaying, true);
        return;
    }
    startPreview(false);
}

void PreviewVideo::stopPopStream(quint64 devID, qint32 chNo)
{
    if (!m_device || m_device->deviceId() != devID || (chNo != -1 && chNo != m_nChNo))
        return;
    // An e-map window keeps its channel for the device's new session and
    // plays on it, as a grid's window does; a logout for good ends it.
    if (chNo == -1 && m_device->replacesSession() && m_channel) {
        endStreamForNewSession();
        return;
    }
    stopPreview();
}

void PreviewVideo::talkCounterDown()
{
    if (m_nOpenTalk > 0)
        --m_nOpenTalk;
}

void PreviewVideo::talkStateChanged(bool panelHide, bool soundChanged)
{
    if (panelHide)
        previewTalkWidget::GetInstance()->HideWidget();
    if (!KvAppSettings::instance()->isTolva)
        emit videoStatusChanged();
    if (Model_ServiceLocator::kv_nLoginType == 1)
        emit ChNStalkStatusChanged();
    if (soundChanged)
        emit talkChangeSound();
}

void PreviewVideo::closeCHTalk(bool show)
{
    if (!m_bTalk && !m_bIntercom && !m_bBroadcast)
        return;
    if (m_conn && m_talkHandle)
        m_conn->stopTalk(m_talkHandle);
    m_talkHandle = nullptr;
    m_bTalk = m_bIntercom = m_bBroadcast = false;
    closeSpeakerTalk();
    // The counter counts windows with a talk of theirs: down once, only for
    // a window that had one, never below zero.
    talkCounterDown();
    if (show)
        previewTalkWidget::GetInstance()->HideWidget();
    emit videoStatusChanged();
    if (Model_ServiceLocator::kv_nLoginType == 1)
        emit ChNStalkStatusChanged();
}

QByteArray PreviewVideo::buildTalkRequest(int &kind) const
{
    kind = -1;
    if (!m_device || !m_device->m_paramWrap)
        return QByteArray();
    const QString mode = m_device->m_paramWrap->getDevTalkMode(kind, qint64(m_nChNo));
    if (kind < 0 || kind > 4)
        return QByteArray();
    QJsonObject json{{QStringLiteral("talk mode"), mode}, {QStringLiteral("enable aec"), true}};
    if (kind == 1 || kind == 2 || kind == 4)
        json.insert(QStringLiteral("channel"), m_nChNo);
    json.insert(QStringLiteral("sample rate"), kTalkSampleRate);
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

void PreviewVideo::openTalk(bool showPanel)
{
    if (!m_channel)
        return;
    if (m_bTalk) {
        if (!m_talkHandle)
            return;
        if (m_conn)
            m_conn->stopTalk(m_talkHandle);
        m_talkHandle = nullptr;
        m_bTalk = false;
        talkCounterDown();
        talkStateChanged(showPanel, true);
        return;
    }
    if (m_talkHandle)
        return;
    int kind = -1;
    const QByteArray request = buildTalkRequest(kind);
    if (!request.isEmpty() && m_conn) {
        _Stream_Params_ p;
        p.receiver = this;
        // Each talk has its own token: a status of an earlier talk that
        // arrives late finds another token and is dropped.
        p.user = reinterpret_cast<void *>(++m_talkToken);
        p.json = request.constData();
        m_talkHandle = (kind == 1 || kind == 2) ? m_conn->startTalkToCh(p) : m_conn->startTalkToDev(p);
    }
    if (m_talkHandle) {
        m_bTalk = true;
        ++m_nOpenTalk;
        if (showPanel) {
            previewTalkWidget::GetInstance()->ShowWidget(m_grid);
            previewTalkWidget::GetInstance()->setChannel(m_channel);
        }
        talkStateChanged(false, true);
        return;
    }
    localMessage(LoadStringFromID(kMsgTalkNotStarted), false, 0);
    m_bTalk = false;
    if (Model_ServiceLocator::kv_nLoginType == 1)
        emit ChNStalkStatusChanged();
}

int PreviewVideo::talkEndMessage(const char *statusJson)
{
    const QString status =
        QJsonDocument::fromJson(QByteArray(statusJson ? statusJson : "")).object().value(QStringLiteral("status")).toString();
    if (status == QLatin1String("talk busy"))
        return kMsgTalkBusy;
    if (status == QLatin1String("talk close"))
        return kMsgTalkClosed;
    return 0;
}

void PreviewVideo::customEvent(QEvent *event)
{
    const int type = int(event->type());
    if (type == kvevent::RemoteTestResult) {
        auto *e = static_cast<QDevDataEvent *>(event);
        if (e->value1 == kZeroStateTest)
            zeroChannelReply(QByteArray(e->data ? e->data : ""));
        return;
    }
    if (type != kvevent::TalkToDevice && type != kvevent::TalkToChannel)
        return PreviewVideoBase::customEvent(event);
    auto *e = static_cast<QDevDataEvent *>(event);
    if (!m_bTalk || quintptr(e->user) != m_talkToken)
        return;
    const int msg = talkEndMessage(e->data);
    if (!msg)
        return;
    localMessage(LoadStringFromID(msg), false, 0);
    if (m_conn && m_talkHandle)
        m_conn->stopTalk(m_talkHandle);
    m_talkHandle = nullptr;
    m_bTalk = false;
    talkCounterDown();
    emit videoStatusChanged();
    if (Model_ServiceLocator::kv_nLoginType == 1)
        emit ChNStalkStatusChanged();
    if (previewTalkWidget::GetInstance()->channel())
        previewTalkWidget::GetInstance()->HideWidget();
}

void PreviewVideo::setFisheyeModeRsp(int mode)
{
    m_nFisheyeMode = mode;
    if (m_channel)
        m_channel->setPreviewFishMode(mode);
    if (m_session && m_conn) {
        const int r = m_conn->setFisheyeMode(m_session, kvFISHEYE_COMB_TYPE_E(mode));
        qDebug() << "fisheye mode :" << mode << "ret" << r;
    }
}

void PreviewVideo::forwardFisheyeMouse(QEvent *event)
{
    QString flag;
    int delta = 0;
    QPoint pos = m_curPoint;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        pos = static_cast<QMouseEvent *>(event)->pos();
        m_pressPoint = m_curPoint = pos;
        flag = QStringLiteral("mouse lbutton down");
        break;
    case QEvent::MouseButtonRelease:
        flag = QStringLiteral("mouse lbutton up");
        break;
    case QEvent::MouseButtonDblClick:
        flag = static_cast<QMouseEvent *>(event)->button() == Qt::RightButton ? QStringLiteral("mouse rbutton dbclick")
                                                                              : QStringLiteral("mouse lbutton dbclick");
        break;
    case QEvent::MouseMove:
        m_curPoint = static_cast<QMouseEvent *>(event)->pos();
        flag = QStringLiteral("mouse move");
        break;
    case QEvent::Wheel:
        delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        flag = QStringLiteral("mouse wheel");
        break;
    default:
        return;
    }
    const int w = qMax(1, width());
    const int h = qMax(1, height());
    QJsonObject json{{QStringLiteral("mouse x"), double(m_curPoint.x()) / w},
                     {QStringLiteral("mouse y"), double(m_curPoint.y()) / h},
                     {QStringLiteral("mouse flag"), flag}};
    if (event->type() == QEvent::Wheel)
        json.insert(QStringLiteral("mouse delta"), delta);
    const int r = m_conn->mouseCtrFisheye(m_session, QJsonDocument(json).toJson(QJsonDocument::Compact).constData());
    qInfo() << "fisheye res:" << r;
}

void PreviewVideo::controlBarEnter(bool over, int)
{
    m_bControlBarOver = over;
}


void PreviewVideo::routeSound()
{
    // One session plays sound at a time: the others give up the output and
    // keep wanting their sound.
    for (PreviewVideo *other : PreviewMap::getAllPreviewVideo())
        if (other != this)
            other->closeSoundSwitchVideo();
    if (m_session && m_conn)
        m_conn->soundControl(m_session, 1);
    m_bSoundRouted = true;
}

void PreviewVideo::openSound()
{
    if (m_bSound || !m_bPlaying || !m_session)
        return;
    routeSound();
    m_bSound = true;
    qInfo() << "ch:" << (m_channel ? m_channel->itemName() : QString()) << "opensound";
    emit videoStatusChanged();
}

void PreviewVideo::closeSound()
{
    if (!m_bSound || !m_bPlaying || !m_session)
        return;
    if (m_conn)
        m_conn->soundControl(m_session, 0);
    m_bSoundRouted = false;
    m_bSound = false;
    qInfo() << "ch:" << (m_channel ? m_channel->itemName() : QString()) << "closeSound";
    emit videoStatusChanged();
}

void PreviewVideo::openOrCloseSound()
{
    if (m_bSound)
        closeSound();
    else
        openSound();
}

void PreviewVideo::setSound(bool on)
{
    if (on)
        openSound();
    else
        closeSound();
}

void PreviewVideo::closeSoundSwitchVideo()
{
    if (!m_bSound || !m_bPlaying || !m_bSoundRouted)
        return;
    if (m_session && m_conn)
        m_conn->soundControl(m_session, 0);
    m_bSoundRouted = false;
    emit videoStatusChanged();
}

void PreviewVideo::openSoundSwitchVideo()
{
    if (!m_bSound || !m_bPlaying || m_bSoundRouted)
        return;
    routeSound();
}

void PreviewVideo::close_Volume()
{
    // The window stops wanting its sound; the session, about to stop, is left
    // alone.
    m_bSound = false;
}

void PreviewVideo::setVolumeResp(int volume)
{
    if (!m_bPlaying || !m_session || !m_conn)
        return;
    const int r = m_conn->setVolume(m_session, volume);
    qInfo() << "ch:" << (m_channel ? m_channel->itemName() : QString()) << "value:" << volume << "!!!!setVolume:" << r;
}

int PreviewVideo::getRemoteVolume() const
{
    if (!m_bPlaying || !m_session || !m_conn)
        return 0;
    return m_conn->getVolume(m_session);
}

void PreviewVideo::swtichDisplayScale(int scale)
{
    if (!m_session || !m_conn)
        return;
    static const char *const kScaleTexts[] = {"full window", "picture proportion", "4:3 proportion", "16:9 proportion"};
    QString text = (scale >= 0 && scale < 4) ? QString::fromLatin1(kScaleTexts[scale]) : QString();
    if (m_bKeepProportion) {
        text = QString::fromLatin1(kScaleTexts[1]);
        scale = 1;
    }
    m_nPrevDisplayScale = m_nDisplayScale;
    m_nDisplayScale = scale;
    const QJsonObject json{{QStringLiteral("proportion"), text}};
    m_conn->switchDispalyScale(m_session, QJsonDocument(json).toJson(QJsonDocument::Compact).constData());
}

void PreviewVideo::setViewArea(const kvzoom::ViewArea &v)
{
    if (!m_session || !m_conn)
        return;
    const kv_rect r{v.left, v.top, v.right, v.bottom};
    m_conn->setViewArea(m_session, &r);
}

void PreviewVideo::Zoom()
{
    if (!m_session)
        return;
    if (m_bZoom) {
        m_RectLastZoom = QRect();
        setViewArea(kvzoom::ViewArea());
        if (!m_b3DPos)
            m_video->setCursor(Qt::ArrowCursor);
        m_bZoom = false;
        m_bLeftZoom = true;
        swtichDisplayScale(m_nPrevDisplayScale);
        m_bKeepProportion = true;
    } else {
        const QPixmap cursor(ResFun::GetPngResUrlByName(QStringLiteral("preview/zoom_mouse_icon")));
        m_video->setCursor(cursor.isNull() ? QCursor(Qt::CrossCursor) : QCursor(cursor));
        m_bZoom = true;
        m_RectLastZoom = QRect();
        m_bKeepProportion = false;
        swtichDisplayScale(0);
    }
    m_selection = QRect();
    publishDrawState();
}

bool PreviewVideo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_video)
        return PreviewVideoBase::eventFilter(watched, event);
    const QEvent::Type t = event->type();
    const bool mouse = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
                       t == QEvent::MouseMove || t == QEvent::MouseButtonDblClick;
    if (t == QEvent::Resize)
        publishDrawState();
    // De-warping comes before zoom and the 3D rectangle: while the player
    // de-warps, the mouse and the wheel turn the view whatever else is on.
    const bool dewarping = isFisheyeActive() && m_session && m_conn;
    if (t == QEvent::Wheel && dewarping) {
        forwardFisheyeMouse(event);
        return true;
    }
    if (!mouse)
        return false;
    auto *me = static_cast<QMouseEvent *>(event);
    const QPoint pos = me->pos();
    if (t == QEvent::MouseButtonPress)
        m_lastPress = pos;
    if (me->button() == Qt::RightButton && t != QEvent::MouseButtonDblClick)
        return false;
    if (dewarping) {
        forwardFisheyeMouse(event);
        return t != QEvent::MouseButtonPress;
    }
    if (!m_bZoom && !m_b3DPos)
        return false;
    switch (t) {
    case QEvent::MouseButtonPress:
        m_bDragging = true;
        m_pressPoint = m_curPoint = pos;
        return false;
    case QEvent::MouseMove: {
        if (!m_bDragging)
            return false;
        const kvzoom::Drag d = kvzoom::dragRect(m_pressPoint, pos);
        if (!d.valid)
            return false;
        m_curPoint = pos;
        m_selection = d.selection;
        m_nDragDirection = d.direction;
        publishDrawState();
        m_video->update();
        return false;
    }
    case QEvent::MouseButtonRelease:
        return zoomRelease();
    default:
        return false;
    }
}

bool PreviewVideo::zoomRelease()
{
    const qint64 now = clockMs();
    if (m_lastReleaseMs >= 0 && now - m_lastReleaseMs < kvzoom::kClickMs)
        m_pressPoint = m_curPoint;
    m_lastReleaseMs = now;
    auto endDrag = [this] {
        m_selection = QRect();
        m_bDragging = false;
        publishDrawState();
        m_video->update();
    };
    if (m_pressPoint == m_curPoint) {
        if (m_bZoom) {
            m_selection = QRect();
            m_RectLastZoom = QRect();
            setViewArea(kvzoom::ViewArea());
            endDrag();
            return true;
        }
        emit ptzBoundRect(QRect(m_pressPoint, QSize(0, 0)), m_video->width(), m_video->height(), m_nDragDirection);
        endDrag();
        return false;
    }
    const QRect sel = m_selection.normalized();
    qInfo() << "-------------" << sel;
    if (sel.isEmpty()) {
        endDrag();
        return false;
    }
    const int w = m_video->width();
    const int h = m_video->height();
    if (m_b3DPos && m_RectLastZoom.isNull()) {
        if (sel.width() >= kvzoom::kMinDrag && sel.height() >= kvzoom::kMinDrag)
            emit ptzBoundRect(sel, w, h, m_nDragDirection);
        endDrag();
        return false;
    }
    const kvzoom::Step step = kvzoom::nextZoom(m_RectLastZoom, sel, w, h);
    if (step.tooSmall) {
        // The part that would be too small, then the part that is kept.
        qInfo() << "AAAAAAAAAAAAAAAAAAAA m_RectLastZoom" << step.refused;
        qInfo() << "SSSSSSSSSSSSSSSSSSSSS m_RectLastZoom" << m_RectLastZoom;
    }
    if (step.apply) {
        m_RectLastZoom = step.zoom;
        setViewArea(step.view);
    }
    endDrag();
    return false;
}

qint64 PreviewVideo::clockMs()
{
    return clockSource() ? clockSource()() : QDateTime::currentMSecsSinceEpoch();
}

std::function<qint64()> &PreviewVideo::clockSource()
{
    static std::function<qint64()> source;
    return source;
}

void PreviewVideo::setClock(std::function<qint64()> source) { clockSource() = std::move(source); }

bool PreviewVideo::DrawAlarmPic() const { return m_grid && !m_grid->isHideAlarmPic(); }



int PreviewVideo::QureyCurClickZeroChnNum(int split) const
{
    const int w = width();
    const int h = height();
    const int x = m_lastPress.x();
    const int y = m_lastPress.y();
    if (split == 4)
        return (w / 2 ? x / (w / 2) : 0) + (h / 2 ? y / (h / 2) : 0) * 2;
    int c = 0;
    if (split == 6 || split == 9)
        c = 3;
    else if (split == 8 || split == 16)
        c = 4;
    else
        return -1;
    const int d = (w / c) ? x / (w / c) : 0;
    const int r = (h / c) ? y / (h / c) : 0;
    if (split == 9 || split == 16)
        return d + r * c;
    if (d < c - 1 && r < c - 1)
        return 0;
    if (r < c - 1)
        return r + 1;
    return c + d;
}

// ---- local record and snapshots -----------------------------------------------------------

void PreviewVideo::localMessage(const QString &text, bool success, int kind)
{
    if (Model_MsgHelper *m = Msg())
        m->setMsg(text, success, kind, false, kMsgMs, true);
}

void PreviewVideo::recordWriteFailed()
{
    m_writeFailure.handle(m_recordFile, [this] {
        if (m_bRecording && m_session && m_conn && m_channel)
            endRecording(QDateTime::currentDateTime(), true);
    });
}

void PreviewVideo::record()
{
    if (!m_session || !m_conn || !m_channel)
        return;
    KvAppSettings *settings = KvAppSettings::instance();
    const QDateTime now = QDateTime::currentDateTime();
    if (m_bRecording) {
        endRecording(now, false);
        return;
    }
    QString path = FileSearch::getRecordFileName(now, m_channel, FileSearch::MainViewRecord, 0, true, false);
    // A recording started in the second the last one ended (a new session
    // of the device, a quick stop and start) takes a name of its own: the
    // player would write over the file just closed.
    for (int tries = 0; tries < kRecordNameTries && (path == m_recordFile || QFile::exists(path)); ++tries)
        path = FileSearch::getRecordFileName(now, m_channel, FileSearch::MainViewRecord, 1, true, false);
    const QString picture = path.left(path.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".png");
    QJsonObject json;
    json.insert(QStringLiteral("picture name"), settings->completeVersion ? picture : QString());
    json.insert(QStringLiteral("file name"), path);
    json.insert(QStringLiteral("max single file size"), double(quint64(Model_ServiceLocator::getVideoMaxSize())));
    m_recordFile = path;
    m_writeFailure.recordingStarted();
    const int r = m_conn->startRecord(m_session, QJsonDocument(json).toJson(QJsonDocument::Compact).constData());
    const bool showPath = settings->gen_showsavepath.value();
    if (r < 0) {
        // Told whether or not saved paths are shown, with the folder and why
        // when the folder refused it, as a snapshot is: silence read as a
        // recording that runs.
        localMessage(kvwritefolder::recordingFailedText(path, kMsgRecordFailed), false, 0);
        // A refused start has no file: nothing goes into the index.
        return;
    }
    if (showPath)
        localMessage(LoadStringFromID(kMsgRecordStarted), true, 0);
    m_bRecording = true;
    if (KvLocalManualRecordFileInfoTable *manual = Model_ServiceLocator::getManualRecordFile()) {
        auto *info = new KvLocalRecordFileInfo;
        info->deviceId = m_device ? m_device->deviceId() : 0;
        info->channelId = m_channel->getID();
        info->path = path;
        info->start = now;
        info->saveStartTime = now;
        info->vendor = m_nVendor;
        info->recordType = KvLocalManualRecordFileInfoTable::kManualRecord;
        manual->AddLocalManualRecordToList(info);
    }
    if (KvLocalAlarmTable *flags = Model_ServiceLocator::getLocalAlarmFlags())
        flags->addRecordToList(now.date(), m_channel->getID(), KvLocalAlarmTable::kManualRecord);
    emit videoStatusChanged();
}

void PreviewVideo::endRecording(const QDateTime &now, bool failed)
{
    const int r = m_conn->stopRecord(m_session);
    m_bRecording = false;
    const bool showPath = KvAppSettings::instance()->gen_showsavepath.value();
    KvLocalManualRecordFileInfoTable *manual = Model_ServiceLocator::getManualRecordFile();
    if (r < 0) {
        // The file is gone: its pending entry goes with it, unstored.
        QFile::remove(m_recordFile);
        if (manual)
            manual->discardChannel(m_channel->getID());
    } else {
        // The row takes the span the closed file holds.
        if (manual)
            manual->getChannelToDb(m_channel->getID(), now);
        if (KvLocalAlarmTable *flags = Model_ServiceLocator::getLocalAlarmFlags())
            flags->addRecordToDB(m_channel->getID(), KvLocalAlarmTable::kManualRecord);
        // The tree's row keeps the mark for the next start.
        m_channel->setHasRecord(true);
        kvTreeEnv::instance()->dbModChannel(*m_channel);
    }
    if (showPath && !failed)
        localMessage(m_recordFile, r >= 0, kMsgKindPath);
    emit videoStatusChanged();
}

QString PreviewVideo::capture()
{
    if (!m_session || !m_conn)
        return QString();
    const QDateTime now = QDateTime::currentDateTime();
    const int streamKind = m_channel ? int(m_channel->getStreamType()) : 0;
    const QString path =
        FileSearch::getCaptureFileName(now, m_channel, FileSearch::MainViewCapture, streamKind, false, false, -1);
    const QJsonObject json{{QStringLiteral("picture name"), path}};
    const int r = m_conn->capturePictureByLocal(m_session, QJsonDocument(json).toJson(QJsonDocument::Compact).constData());
    const bool showPath = KvAppSettings::instance()->gen_showsavepath.value();
    if (r < 0) {
        // A failure is told whether or not saved paths are shown: silence
        // read as a picture taken.
        localMessage(kvwritefolder::snapshotFailedText(path, kMsgCaptureFailed), false, 0);
        return QString();
    }
    if (showPath) {
        KvLocalAlarmTable *flags = Model_ServiceLocator::getLocalAlarmFlags();
        if (m_channel && flags)
            flags->updateLocalAlarm(now.date(), m_channel->getID(), KvLocalAlarmTable::kManualRecord, MonPicture);
        localMessage(path, true, kMsgKindFile);
    }
    return path;
}

// ---- marks and the draw callback ------------------------------------------------------------
//
// The player calls the draw callback on its rendering thread for every
// frame. The callback never reads the window itself: it finds the window in
// the registry of drawing windows and copies the state the GUI thread
// published, both under one mutex. A window leaves the registry before its
// pictures or its session go, so a frame being drawn either finishes before
// that or finds the window gone.

QMutex PreviewVideo::s_drawMutex;
QSet<PreviewVideo *> PreviewVideo::s_drawTargets;

void PreviewVideo::publishDrawState()
{
    DrawState s;
    s.session = m_session;
    s.conn = m_conn;
    s.handles = m_picHandles;
    s.playing = m_bPlaying;
    s.zoomOrRect = m_bZoom || m_b3DPos;
    s.selection = m_selection;
    s.width = m_video->width();
    s.height = m_video->height();
    s.marksShown = m_grid && !m_grid->isHideAlarmPic() && !m_bMarksHidden;
    s.recording = m_channel && m_channel->getRecordStatus() != 0;
    s.streamKind = m_nStreamType;
    s.streamMark = kvpv::greyLiveEdition();
    s.tolva = KvAppSettings::instance()->isTolva;
    s.mirad = KvAppSettings::instance()->isMirad;
    s.firstFrame = m_bFirstFrame;
    if (s.mirad)
        s.miradIn = miradInput();
    QMutexLocker lock(&s_drawMutex);
    m_drawState = s;
}

void PreviewVideo::registerDrawing(bool on)
{
    QMutexLocker lock(&s_drawMutex);
    if (on)
        s_drawTargets.insert(this);
    else
        s_drawTargets.remove(this);
}

bool PreviewVideo::isDrawing(PreviewVideo *window)
{
    QMutexLocker lock(&s_drawMutex);
    return s_drawTargets.contains(window);
}

void PreviewVideo::drawCallback(void *drawInfo, void *user)
{
    auto *block = static_cast<kvSessionRecord *>(user);
    auto *window = block ? static_cast<PreviewVideo *>(block->user) : nullptr;
    if (!window)
        return;
    QMutexLocker lock(&s_drawMutex);
    if (!s_drawTargets.contains(window))
        return;
    const DrawState s = window->m_drawState;
    const unsigned alarms = unsigned(window->m_alarmSet.loadAcquire());
    if (!s.playing || !s.session || !s.conn || !kvDev::isSessionExist(s.session))
        return;
    drawFrame(s, alarms);
    // The player's message reaches the window on the GUI thread (queued).
    if (drawInfo)
        emit window->sendpreviewmsgsig(kvpv::drawInfoMessage(drawInfo));
}

void PreviewVideo::drawFrame(const DrawState &s, unsigned alarms)
{
    if (s.width <= 0 || s.height <= 0)
        return;
    const float w = float(s.width);
    const float h = float(s.height);
    if (s.zoomOrRect && !s.selection.isNull()) {
        const kv_rect r{s.selection.left() / w, s.selection.top() / h, s.selection.right() / w, s.selection.bottom() / h};
        s.conn->drawRect(s.session, kv_color{255, 0, 0, 255}, &r, 1);
    }
    if (!s.marksShown)
        return;
    if (s.mirad) {
        if (!s.firstFrame)
            return;
        kvmarks::MiradInput in = s.miradIn;
        in.width = s.width;
        in.height = s.height;
        in.handles = s.handles.size();
        for (const kvmarks::Mark &m : kvmarks::miradMarks(in)) {
            const QRect &q = m.rect;
            const kv_rect r{q.left() / w, q.top() / h, q.right() / w, q.bottom() / h};
            s.conn->drawPicture(s.session, s.handles.at(m.picture), &r, 1.0f);
        }
        return;
    }
    kvmarks::Input in;
    in.width = s.width;
    in.height = s.height;
    in.alarmBits = alarms;
    in.handles = s.handles.size();
    in.recording = s.recording;
    in.streamKind = s.streamKind;
    in.streamMark = s.streamMark;
    in.tolva = s.tolva;
    for (const kvmarks::Mark &m : kvmarks::standardMarks(in)) {
        const QRect &q = m.rect;
        const kv_rect r{q.left() / w, q.top() / h, q.right() / w, q.bottom() / h};
        s.conn->drawPicture(s.session, s.handles.at(m.picture), &r, 1.0f);
    }
}

void PreviewVideo::startDrawing()
{
    if (!m_session || !m_conn)
        return;
    // E-map windows draw no overlay pictures and no alarm marks.
    if (!m_bForMap) {
        // The handles are those of the edition's picture set (Mirad or standard).
        m_picHandles = m_conn->uploadPictureFromMemory(m_session, KvAppSettings::instance()->isMirad
                                                                      ? Model_ServiceLocator::getMiradPicList()
                                                                      : Model_ServiceLocator::getPicList());
        // Alarms the channel already has show at once, not at their next change.
        if (m_channel)
            for (int kind : m_channel->alarmList())
                showAlarmMark(kind, 1);
    }
    publishDrawState();
    registerDrawing(true);
    m_conn->setdrawPicture(m_session, &PreviewVideo::drawCallback, this);
}

void PreviewVideo::stopDrawing()
{
    // Out of the registry first: no frame draws with what goes next.
    registerDrawing(false);
    if (m_session && m_conn && isDrawingInstalled())
        m_conn->setdrawPicture(m_session, nullptr, nullptr);
    m_picHandles.clear();
    publishDrawState();
}

bool PreviewVideo::isDrawingInstalled() const { return m_session != nullptr; }

void PreviewVideo::setMultiAlarm(int kind, int on)
{
    const int bit = kvmarks::alarmBit(kind);
    if (bit < 0 || bit >= m_picHandles.size())
        return;
    if (on)
        m_alarmSet.fetchAndOrOrdered(1 << bit);
    else
        m_alarmSet.fetchAndAndOrdered(~(1 << bit));
}

void PreviewVideo::setSingleAarm(int kind, int on)
{
    const int bit = kvmarks::alarmBit(kind);
    if (bit < 0 || bit >= m_picHandles.size())
        return;
    m_alarmSet.storeRelease(on ? (1 << bit) : 0);
}

int PreviewVideo::getCurAlarmCount() const
{
    return kvmarks::alarmCount(unsigned(m_alarmSet.loadAcquire()), m_picHandles.size());
}

void PreviewVideo::setShowOrHideLogo(bool hide)
{
    m_bMarksHidden = hide;
    publishDrawState();
}

void PreviewVideo::deleteRecordLogo()
{
    // The drawing stops before the pictures it uses are deleted.
    const QList<int> handles = m_picHandles;
    m_bMarksHidden = true;
    {
        QMutexLocker lock(&s_drawMutex);
        m_drawState.handles.clear();
        m_drawState.marksShown = false;
    }
    m_picHandles.clear();
    if (m_session && m_conn)
        for (int h : handles)
            m_conn->deletePicture(m_session, h);
    publishDrawState();
}

void PreviewVideo::setBoolPtzRect(bool on)
{
    m_b3DPos = on;
    if (on) {
        m_video->unsetCursor();
        const QPixmap cursor(ResFun::GetPngResUrlByName(QStringLiteral("preview/3dptz_mouse_icon")));
        m_video->setCursor(cursor.isNull() ? QCursor(Qt::CrossCursor) : QCursor(cursor));
    } else if (!m_bZoom) {
        m_video->setCursor(Qt::ArrowCursor);
    }
    publishDrawState();
}

void PreviewVideo::updatePreviewPic(int alarmType, int state)
{
    if (KvAppSettings::instance()->isMirad) {
        // The Mirad marks follow the channel's status records.
        publishDrawState();
        return;
    }
    showAlarmMark(alarmType, state);
}

void PreviewVideo::showAlarmMark(int kind, int on)
{
    // Kinds 2 and 3 have no mark; a plain wireless camera shows none.
    if (KvAppSettings::instance()->isMirad || kind == 2 || kind == 3 || !m_session)
        return;
    if (m_device && m_device->m_paramWrap && m_device->m_paramWrap->isNormalWireless())
        return;
    setMultiAlarm(kind, on);
}

void PreviewVideo::paintEvent(QPaintEvent *event)
{
    // While playing the player draws into the video widget; an idle window
    // shows its plain background.
    if (m_bPlaying && !m_bStarting)
        return PreviewVideoBase::paintEvent(event);
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (m_bStarting) {
        // The same waiting picture the main window prepares for its players.
        const QPixmap loading(ResFun::GetBmpResUrlByName(QStringLiteral("common/Loading"), true));
        p.drawPixmap(rect(), loading);
        return;
    }
    p.fillRect(rect(), QColor::fromRgb(kvpv::greyLiveEdition() ? kIdleColourGrey : kIdleColour));
    if (!VideoScreen::s_support_OXL)
        return;
    kvChannelData *ch = m_frame ? m_frame->channel() : m_channel;
    DeviceIteminfo *d = ch ? ch->getDevice() : nullptr;
    const bool privacy = d && d->getChState(int(ch->getNO())) == kChStatePrivacy;
    QPixmap *picture = privacy && VideoScreen::s_PrivacyImg ? VideoScreen::s_PrivacyImg : VideoScreen::s_blackImg;
    if (picture)
        p.drawPixmap(rect(), *picture);
}
