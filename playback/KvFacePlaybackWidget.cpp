/*
 * Plays the recording around an event in a small panel that shows either the event's still picture
 * or the video. A play click starts a record search on the device session; its answers come back
 * as custom events, one per recording, and an empty one ends the search and opens the stream.
 * OnStopBtnClick is the common way back to the still picture, whether the user, the relay limit, a
 * failed stream, a logout or the destructor asks for it. The session, the map of running searches
 * and the stream handle are shared by these paths. After a logout the session pointer is dropped,
 * and a wait object starts the play again once the device has a new session.
 */
#include "KvFacePlaybackWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "KvFacePicWidget.h"
#include "KvSessionWait.h"
#include "KvVolumeWidget.h"
#include "Widget_Video.h"
#include "KvCustomEvent.h"
#include "KvDevParamWrap.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "KvChannelRightCheck.h"
#include "ResFun.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvChannelOperationLog.h"
#include "kvPlaybackCommon.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kFaceMsgMs = 3000;
constexpr int kMsgSeekRefused = 4527;
constexpr int kMsgSeekRefusedEnded = 4640;
constexpr int kMsgStreamNotOpened = 4641;
// A stream that fails this many opens in a row did not open (one alone
// passes: a device's new session may miss the first).
constexpr int kOpenFailuresTold = 2;
// A search answer carries both times in one text: characters 0 to 18 are the begin, 19 to 21 the
// separator, and 22 to 40 the end.
constexpr int kFaceTimeTextLength = 19;
constexpr int kFaceEndTextOffset = 22;
constexpr int kFacePlayTimeBytes = 64;
constexpr int kFaceMediaProtocol = 2;
// 4294967295 is 2^32 - 1, a mask with all 32 bits set. It is a double because QJsonValue keeps it
// as one, and a double holds this value exactly.
constexpr double kFaceAllTypes = 4294967295.0;
constexpr char kFaceRelayPrefix[] = "KvV";
constexpr char kFaceBarPlate[] = "#1f2226";

// Ids for LoadStringFromID. 244 stands here twice because the same text serves as the speed label
// and as the button's tool tip.
enum FaceTexts {
    kFaceMsgNoRecord = 151,
    kFaceMsgNoRight = 252,
    kMsgDevicePlayback = 1038,
    kMsgRelayLimit = 907,
    kTextSingleFrame = 244,
    kTipSlow = 25,
    kTipPlay = 190,
    kTipPause = 175,
    kTipStop = 266,
    kTipFast = 96,
    kTipSingle = 244,
    kFaceTipSound = 253,
    kTipFullScreen = 99,
};

// The operation is the word sent to the device with setPlayMode; the label is what the bar shows
// beside the buttons.
struct SpeedStep {
    const char *operation;
    const char *label;
};
// Steps 1 to 9; 5 (and any other value) is normal speed.
constexpr SpeedStep kSteps[10] = {{"normal", "normal"},
                                  {"16 times slower", "1/16"},
                                  {"8 times slower", "1/8"},
                                  {"4 times slower", "1/4"},
                                  {"2 times slower", "1/2"},
                                  {"normal", "normal"},
                                  {"2 times faster", "2"},
                                  {"4 times faster", "4"},
                                  {"8 times faster", "8"},
                                  {"16 times faster", "16"}};

// A step outside 1 to 9 falls back to the normal one, so the table is not read beyond its ends: 12
// gives the entry of kNormalSpeed, and 9 still gives "16 times faster".
const SpeedStep &stepOf(int step) { return kSteps[step >= 1 && step <= 9 ? step : KvFacePlaybackWidget::kNormalSpeed]; }

// Writes times in the same format wallClock reads, so a time taken from the device can be sent
// back to it unchanged.
QString text(const QDateTime &t) { return KvDateTime::toString(t, QLatin1String(kvpb::kDateTimeFormat)); }

// Device times are the device's wall clock: read as local time, the basis
// of the requested span.
QDateTime wallClock(const QString &s)
{
    // A text that does not fit the format gives an invalid time, which the caller has to expect.
    // setTimeSpec changes the basis and not the figures: 10:00:00 stays 10:00:00.
    QDateTime t = QDateTime::fromString(s, QLatin1String(kvpb::kDateTimeFormat));
    t.setTimeSpec(Qt::LocalTime);
    return t;
}

KvClientSvgPushBtn *faceBarButton(QWidget *parent, const char *name, const char *picture, int tip)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setObjectName(QLatin1String(name));
    b->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(picture), true), QString(), 4, 2);
    b->setToolTip(LoadStringFromID(tip));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(24, 24);
    return b;
}

} // namespace

// ---- spans and steps ---------------------------------------------------------------------------

QPair<QDateTime, QDateTime> KvFacePlaybackWidget::faceSpan(const QDateTime &begin, const QDateTime &end)
{
    // Both ends move outwards, so even an event whose begin and end are equal gets a span of twice
    // the margin.
    return {begin.addSecs(-kFaceMarginSeconds), end.addSecs(kFaceMarginSeconds)};
}

QDateTime KvFacePlaybackWidget::attendanceSearchEnd(const QDateTime &begin, const QDateTime &end)
{
    // A span that is too short is stretched from its begin; a longer one keeps its end. An end
    // before the begin gives a negative secsTo and is stretched too.
    return begin.secsTo(end) < kAttendanceSearchSeconds ? begin.addSecs(kAttendanceSearchSeconds) : end;
}

QDateTime KvFacePlaybackWidget::attendancePlayEnd(const QDateTime &begin, const QDateTime &end)
{
    // The same rule as for the search, with the minimum length for playing.
    return begin.secsTo(end) < kAttendanceMinPlaySeconds ? begin.addSecs(kAttendanceMinPlaySeconds) : end;
}

bool KvFacePlaybackWidget::relayLimited(const QString &identifier)
{
    // Both conditions must hold: an identifier with the prefix, in upper or lower case, that is
    // longer than kRelayIdMaxLength is not limited.
    return identifier.size() <= kRelayIdMaxLength && identifier.startsWith(QLatin1String(kFaceRelayPrefix), Qt::CaseInsensitive);
}

QString KvFacePlaybackWidget::speedOperation(int step) { return QLatin1String(stepOf(step).operation); }

QString KvFacePlaybackWidget::speedLabel(int step)
{
    // Normal speed is shown as no text at all. setSpeedOrder relies on the empty result to see
    // that the play is back at normal speed.
    const QString label = QLatin1String(stepOf(step).label);
    return label == QLatin1String("normal") ? QString() : label;
}

// ---- form --------------------------------------------------------------------------------------

KvFacePlaybackWidget::KvFacePlaybackWidget(QWidget *parent) : QWidget(parent)
{
    // The form comes first, since the connections below need its buttons.
    buildForm();
    m_sessionWait = new KvSessionWait(this, [this] { playOnNewSession(); });
    m_pLimitTimer = new QTimer(this);
    // One timer run covers one relayed session; searchRecFile arms it again for the next.
    m_pLimitTimer->setSingleShot(true);
    connect(m_pLimitTimer, &QTimer::timeout, this, &KvFacePlaybackWidget::onLimitTimeout);
    connect(m_pBtnPlay, &QPushButton::clicked, this, &KvFacePlaybackWidget::OnPlayBtnClick);
    connect(m_pBtnStop, &QPushButton::clicked, this, &KvFacePlaybackWidget::OnStopBtnClick);
    connect(m_pBtnSlow, &QPushButton::clicked, this, &KvFacePlaybackWidget::OnSlowBtnClick);
    connect(m_pBtnFast, &QPushButton::clicked, this, &KvFacePlaybackWidget::OnFastBtnClick);
    connect(m_pBtnPause, &QPushButton::clicked, this, &KvFacePlaybackWidget::OnPauseBtnClick);
    connect(m_pBtnSingle, &QPushButton::clicked, this, &KvFacePlaybackWidget::OnSingleBtnClick);
    connect(m_pBtnSound, &QPushButton::clicked, this, &KvFacePlaybackWidget::OnSoundBtnClick);
    // Here a signal is connected to a signal: the click is passed on as OnFullScreenReq, the same
    // one eventFilter emits for a click on the picture.
    connect(m_pBtnFullScreen, &QPushButton::clicked, this, &KvFacePlaybackWidget::OnFullScreenReq);
    buildVolumePopup();
}

KvFacePlaybackWidget::~KvFacePlaybackWidget()
{
    // The stream is stopped first, while the session pointer and the form are still there.
    OnStopBtnClick();
    // A null handle marks a search that ended with its session at a logout. It is not stopped
    // again, but its record is still in the map and is freed below.
    for (auto it = m_searchMap.begin(); it != m_searchMap.end(); ++it)
        if (m_pDev && it.value())
            m_pDev->stopRecordSearch(it.value());
    // The map's keys own the Search records; the values are handles of the session and are not
    // deleted.
    qDeleteAll(m_searchMap.keys());
}

void KvFacePlaybackWidget::buildForm()
{
    resize(400, 232);
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("widget"));
    auto *stack = new QVBoxLayout(area);
    stack->setSpacing(0);
    stack->setContentsMargins(0, 0, 0, 0);
    // The event's still picture with the play mark: a click opens the larger view.
    m_pWidgetPic = new KvFacePicWidget(area);
    m_pWidgetPic->setObjectName(QStringLiteral("m_pWidgetPic"));
    m_pWidgetPic->m_isVideo = true;
    m_pWidgetPic->installEventFilter(this);
    m_pWidgetVideo = new Widget_Video(area);
    m_pWidgetVideo->setObjectName(QStringLiteral("m_pWidgetVideo"));
    // The video area needs a window of its own, because startSession hands its window handle to
    // the player.
    m_pWidgetVideo->setAttribute(Qt::WA_NativeWindow);
    m_pWidgetVideo->setAutoFillBackground(true);
    QPalette black = m_pWidgetVideo->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_pWidgetVideo->setPalette(black);
    m_pWidgetVideo->hide();
    // Picture and video share one layout and one of them is hidden at a time, so the visible one
    // fills the whole area.
    stack->addWidget(m_pWidgetPic, 1);
    stack->addWidget(m_pWidgetVideo, 1);
    outer->addWidget(area, 1);

    m_pFrameCtrFacePB = new QFrame(this);
    m_pFrameCtrFacePB->setObjectName(QStringLiteral("m_pFrameCtrFacePB"));
    m_pFrameCtrFacePB->setFrameShape(QFrame::StyledPanel);
    // The bar's pictures are light symbols: the bar keeps a dark plate so
    // that they read on any surrounding style.
    m_pFrameCtrFacePB->setAttribute(Qt::WA_StyledBackground);
    m_pFrameCtrFacePB->setStyleSheet(
        QStringLiteral("QFrame#m_pFrameCtrFacePB{background-color:%1;} QLabel{color:#e0e0e0;}").arg(QLatin1String(kFaceBarPlate)));
    auto *bar = new QHBoxLayout(m_pFrameCtrFacePB);
    bar->setSpacing(4);
    bar->setContentsMargins(4, 0, 4, 0);
    m_pBtnSlow = faceBarButton(m_pFrameCtrFacePB, "m_pBtnSlow", "playback/Controlbar_Backward", kTipSlow);
    m_pBtnPlay = faceBarButton(m_pFrameCtrFacePB, "m_pBtnPlay", "playback/Controlbar_play", kTipPlay);
    m_pBtnPause = faceBarButton(m_pFrameCtrFacePB, "m_pBtnPause", "playback/Controlbar_pause", kTipPause);
    m_pBtnStop = faceBarButton(m_pFrameCtrFacePB, "m_pBtnStop", "playback/Controlbar_stop", kTipStop);
    m_pBtnFast = faceBarButton(m_pFrameCtrFacePB, "m_pBtnFast", "playback/Controlbar_forward", kTipFast);
    m_pBtnSingle = faceBarButton(m_pFrameCtrFacePB, "m_pBtnSingle", "playback/Controlbar_single", kTipSingle);
    for (QWidget *w : {m_pBtnSlow, m_pBtnPlay, m_pBtnPause, m_pBtnStop, m_pBtnFast, m_pBtnSingle})
        bar->addWidget(w);
    auto *gap = new QLabel(m_pFrameCtrFacePB);
    gap->setMinimumWidth(10);
    bar->addWidget(gap);
    m_pLabSpeed = new QLabel(m_pFrameCtrFacePB);
    m_pLabSpeed->setObjectName(QStringLiteral("faceCtrSpeed"));
    m_pLabSpeed->setMinimumHeight(30);
    bar->addWidget(m_pLabSpeed);
    bar->addStretch(1);
    m_pBtnSound = faceBarButton(m_pFrameCtrFacePB, "m_pBtnSound", "playback/Controlbar_mute", kFaceTipSound);
    m_pBtnFullScreen = faceBarButton(m_pFrameCtrFacePB, "m_pBtnFullScreen", "playback/Controlbar_fullScreen", kTipFullScreen);
    bar->addWidget(m_pBtnSound);
    bar->addWidget(m_pBtnFullScreen);
    outer->addWidget(m_pFrameCtrFacePB);
    // Speed stepping is reached through the slots only.
    m_pBtnSlow->hide();
    m_pBtnFast->hide();
    // Nothing plays yet, so the transport buttons are off. Play and full screen are set apart from
    // them, as they wait for a channel and not for a stream.
    setTransportEnabled(false);
    m_pBtnPlay->setEnabled(false);
    m_pBtnFullScreen->setEnabled(false);
}

void KvFacePlaybackWidget::setTransportEnabled(bool playing)
{
    // The play button is left out on purpose of this list: it is off during normal play and on
    // while paused or at another speed, so its callers set it themselves.
    for (QWidget *w : {m_pBtnSlow, m_pBtnPause, m_pBtnStop, m_pBtnFast, m_pBtnSingle, m_pBtnSound})
        w->setEnabled(playing);
}

void KvFacePlaybackWidget::message(int id) const
{
    // Without a message helper the text is dropped quietly; no caller depends on it being shown.
    if (Model_MsgHelper *m = Msg())
        m->setMsg(LoadStringFromID(id), kFaceMsgMs);
}

// ---- parameters --------------------------------------------------------------------------------

void KvFacePlaybackWidget::setDevice(kvChannelData *channel)
{
    m_pChannel = channel;
    // The guard is tested together with the plain pointer by code that can run long after this
    // call, such as a play click, a logout or the restart on a new session.
    m_channelGuard = channel;
    m_pDev = nullptr;
    DeviceIteminfo *device = channel ? channel->getDevice() : nullptr;
    if (device) {
        // This can be null while the device has no session; OnPlayBtnClick then asks the device
        // for it again.
        m_pDev = device->m_conn;
        // The unique connection keeps a second call for the same device from running the slot
        // twice per logout. A device set earlier stays connected, which is why stopPlayBackStream
        // compares the device id.
        connect(device, &DeviceIteminfo::DevLogout, this, &KvFacePlaybackWidget::stopPlayBackStream,
                Qt::UniqueConnection);
    }
}

void KvFacePlaybackWidget::setPlaybackParam(kvChannelData *channel, const QDateTime &begin, const QDateTime &end,
                                            const QByteArray &picture)
{
    // Kept beside the picture widget's copy because eventFilter uses it to tell whether there is a
    // picture to enlarge.
    m_pictureBytes = picture;
    m_pWidgetPic->m_picData = picture;
    m_pWidgetPic->update();
    m_pBtnPlay->setEnabled(channel != nullptr);
    m_pBtnFullScreen->setEnabled(channel != nullptr);
    // The widened span is what gets stored, so the search, the play request and GetFileTime all
    // work with the margins included.
    const QPair<QDateTime, QDateTime> span = faceSpan(begin, end);
    m_beginTime = span.first;
    m_endTime = span.second;
    setDevice(channel);
}

void KvFacePlaybackWidget::setAttendancePlaybackParam(kvChannelData *channel, const QDateTime &begin,
                                                      const QDateTime &end, bool attendance)
{
    if (attendance)
        m_bAttendance = true;
    m_pBtnPlay->setEnabled(channel != nullptr);
    m_pBtnFullScreen->setEnabled(channel != nullptr);
    m_beginTime = begin;
    // This longer span serves the search. The attendance play itself runs over m_attendBeginTime
    // and m_attendEndTime.
    m_endTime = attendanceSearchEnd(begin, end);
    setDevice(channel);
}

// ---- search ------------------------------------------------------------------------------------

QString KvFacePlaybackWidget::streamType() const
{
    DeviceIteminfo *device = m_pChannel ? m_pChannel->getDevice() : nullptr;
    // Missing settings count as the flag being off, which leads to the main stream. The sub stream
    // needs both the flag and a device type other than 0.
    const bool tolva = KvAppSettings::instance() && KvAppSettings::instance()->isTolva;
    if (tolva && device && device->m_aiPlaybackStreamType != 0)
        return QStringLiteral("sub stream");
    return QStringLiteral("main stream");
}

void KvFacePlaybackWidget::OnPlayBtnClick()
{
    DeviceIteminfo *device = m_channelGuard && m_pChannel ? m_pChannel->getDevice() : nullptr;
    // After a logout the device's session of now, when it has one again.
    if (device && !m_pDev)
        m_pDev = device->m_conn;
    if (!device || !m_pDev)
        return;
    // A play asked for now takes the place of the one waiting for a new session, which could
    // otherwise start a search of its own later.
    m_sessionWait->cancel();
    QJsonObject request{{QStringLiteral("channel"), double(m_pChannel->getNO())},
                        {QStringLiteral("record type"), kFaceAllTypes},
                        {QStringLiteral("record type ex"), QJsonArray{kFaceAllTypes}},
                        {QStringLiteral("stream type"), streamType()},
                        {QStringLiteral("begin time"), text(m_beginTime)},
                        {QStringLiteral("end time"), text(m_endTime)}};
    if (device->m_realProtocol != kFaceMediaProtocol) {
        request.insert(QStringLiteral("fusion type"), 1);
        request.insert(QStringLiteral("record type arr"), QJsonArray{QStringLiteral("all")});
    }
    if (device->m_paramWrap && device->m_paramWrap->isNewRecordSearch())
        request.insert(QStringLiteral("detail info"), true);
    // The record identifies this search: it is passed along as the user value and comes back in
    // e->user with each answer.
    auto *search = new Search;
    search->deviceId = device->deviceId();
    void *handle = kvpb::startRecordSearch(m_pDev, true, request, this, search);
    // Without a handle there is nothing to stop later, so the record is freed at once and does not
    // enter the map.
    if (!handle) {
        delete search;
        return;
    }
    // customEvent drops answers whose record is not in the map, so the entry has to be made before
    // control returns to the event loop.
    m_searchMap.insert(search, handle);
}

void KvFacePlaybackWidget::onSearchItem(Search *search, const QByteArray &bytes)
{
    // One object stands for one recording. Empty bytes and bytes that are no JSON object both give
    // an empty object here, and that is taken as the end of the search.
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    if (!o.isEmpty()) {
        // "rsp" names the wrapper's copy of the record: a key, never an
        // address this widget frees.
        m_bFoundRecord = true;
        const QString time = o.value(QStringLiteral("time")).toString();
        // The begin is kept from the first answer while the end is overwritten by each one.
        // Answers of 08:00 to 08:10 and 08:20 to 08:30 leave 08:00 to 08:30.
        if (m_fileBeginTime.isEmpty())
            m_fileBeginTime = time.mid(0, kFaceTimeTextLength);
        m_fileEndTime = time.mid(kFaceEndTextOffset, kFaceTimeTextLength);
        // For the player: it goes through the time between two recordings.
        m_recordings.append(QJsonObject{{QStringLiteral("begin time"), time.mid(0, kFaceTimeTextLength)},
                                        {QStringLiteral("end time"), m_fileEndTime}});
        return;
    }
    // The search ended: its handle and record are released here.
    void *handle = m_searchMap.take(search);
    delete search;
    if (handle && m_pDev)
        m_pDev->stopRecordSearch(handle);
    if (m_bFoundRecord) {
        // The signal goes out before the play starts; the file times are complete by now, so a
        // receiver can already call GetFileTime.
        emit UpdateTotalTimeSignal();
        searchRecFile();
        // Cleared for the next search, which would otherwise count as successful without a single
        // recording.
        m_bFoundRecord = false;
    } else {
        emit NoVideoFileSignal();
        message(kFaceMsgNoRecord);
    }
}

// ---- play --------------------------------------------------------------------------------------

QJsonObject KvFacePlaybackWidget::playRequest(const QString &stream, const QDateTime &begin, const QDateTime &end) const
{
    // The request names the whole wanted span, not just the found part; "recordings" tells the
    // player where the span has pictures. The channel is used unchecked, so callers test it first.
    return QJsonObject{{QStringLiteral("channel"), double(m_pChannel->getNO())},
                       {QStringLiteral("record type"), kFaceAllTypes},
                       {QStringLiteral("record type ex"), QJsonArray{kFaceAllTypes}},
                       {QStringLiteral("stream type"), stream},
                       {QStringLiteral("begin time"), text(begin)},
                       {QStringLiteral("end time"), text(end)},
                       {QStringLiteral("sync play"), 0},
                       {QStringLiteral("strategy"), kvpb::playStrategy()},
                       {QStringLiteral("recordings"), m_recordings}};
}

bool KvFacePlaybackWidget::startSession(const QJsonObject &request)
{
    // The bytes need a name of their own: p.json points into them and must stay valid during
    // startRemotePlay.
    const QByteArray json = kvpb::compact(request);
    _Stream_Params_ p;
    // The widget is both the receiver of the status events and the user value of the draw
    // callback.
    p.receiver = this;
    p.user = this;
    p.json = json.constData();
    p.window = reinterpret_cast<void *>(m_pWidgetVideo->winId());
    p.drawCallback = reinterpret_cast<void *>(&KvFacePlaybackWidget::faceDrawCallback);
    // A refused start returns before any play state changes, so m_bPlaying is true only after a
    // handle was obtained.
    m_pSession = m_pDev->startRemotePlay(p);
    if (!m_pSession)
        return false;
    m_bPlaying = true;
    m_openFailures = 0;
    m_nSpeed = kNormalSpeed;
    // Other makers' players draw at once; the line's own devices say so
    // when their first picture is rendered ("render picture").
    DeviceIteminfo *device = m_pChannel ? m_pChannel->getDevice() : nullptr;
    if (device && DeviceIteminfo::getVendor(device->getfactoryType()) != 0)
        m_pWidgetVideo->RenderImageBySdk(true);
    return true;
}

void KvFacePlaybackWidget::searchRecFile()
{
    if (!m_pChannel || !m_channelGuard)
        return;
    if (Model_ServiceLocator::getCurUserRight() && !kvChannelAllowed(KvCurUserRight::ChannelRight::Playback, m_pChannel))
        return message(kFaceMsgNoRight);
    m_pWidgetPic->hide();
    m_pWidgetVideo->show();
    m_pBtnPlay->setEnabled(false);
    setTransportEnabled(true);
    m_pBtnFullScreen->setEnabled(true);
    m_pLabSpeed->clear();
    // A play click during a paused or slowed play also ends up here after its search. The stream
    // is then set back to normal speed instead of being opened a second time.
    if (m_bPlaying) {
        if (pause(QStringLiteral("normal"))) {
            m_nSpeed = kNormalSpeed;
            m_bSingleFrame = false;
        }
        return;
    }
    // The attendance play branches off before the volume pop-up, the operation log and the relay
    // limit, so none of these apply to it.
    if (m_bAttendance)
        return isAttendancePlayback();
    if (m_pVolumePop) {
        // The pop-up returns with the play if it was left open, and the sound button takes over
        // the pop-up's state.
        if (m_pVolumePop->isOpen())
            m_pVolumePop->show();
        setSoundButtonImage(m_pVolumePop->isSoundOn());
    }
    if (!m_pDev || !startSession(playRequest(streamType(), m_beginTime, m_endTime)))
        return;
    kvchlog::write(kvchlog::Operation::StartRemotePlayback, m_pChannel);
    DeviceIteminfo *device = m_pChannel->getDevice();
    // The P2P id comes first, then the address; without a device the text stays empty and
    // relayLimited gives false for it.
    const QString id = device && !device->m_p2pId.isEmpty() ? device->m_p2pId : (device ? device->m_address : QString());
    if (device && device->m_relayMode && relayLimited(id))
        m_pLimitTimer->start(kRelayLimitMs);
}

void KvFacePlaybackWidget::isAttendancePlayback()
{
    if (Model_ServiceLocator::getCurUserRight() && !kvChannelAllowed(KvCurUserRight::ChannelRight::Playback, m_pChannel))
        return message(kFaceMsgNoRight);
    if (!m_pDev || !m_pChannel->getDevice())
        return;
    // The stretched end is stored back. Running this again changes nothing, as the span then
    // already has the minimum length.
    m_attendEndTime = attendancePlayEnd(m_attendBeginTime, m_attendEndTime);
    startSession(playRequest(QStringLiteral("main stream"), m_attendBeginTime, m_attendEndTime));
}

void KvFacePlaybackWidget::onLimitTimeout()
{
    // A timeout that finds no stream has nothing to limit and shows no message.
    if (!m_pSession)
        return;
    // An information pop-up: the limit is a rule of the relay, not a failure.
    if (Model_MsgHelper *m = Msg())
        m->Popinfo(LoadStringFromID(kMsgRelayLimit), 0);
    OnStopBtnClick();
}

// Also works when nothing plays: the session part is skipped and the panel returns to its still
// picture. OnStopPlaySignal is emitted on each call, even then.
void KvFacePlaybackWidget::OnStopBtnClick()
{
    if (m_pVolumePop && m_pVolumePop->isSoundOn())
        emit openOrCloseSoundSig();
    if (m_pVolumePop)
        m_pVolumePop->hide();
    // A limit armed for this session ends with it: it must not stop a later one.
    m_pLimitTimer->stop();
    // The flag falls before the session is stopped, so a late "render picture" or failed open
    // finds no play in onStatus and is ignored.
    m_bPlaying = false;
    m_bPaused = false;
    m_nSpeed = kNormalSpeed;
    m_pWidgetVideo->RenderImageBySdk(false);
    // Stopping needs the session pointer as well as the handle. stopPlayBackStream therefore calls
    // this method before it drops m_pDev.
    if (m_pDev && m_pSession) {
        m_pDev->stopRemotePlay(m_pSession);
        m_pLabSpeed->clear();
        kvchlog::write(kvchlog::Operation::StopRemotePlayback, m_pChannel);
        m_pSession = nullptr;
    }
    m_bSoundOpen = false;
    m_pWidgetPic->show();
    m_pWidgetVideo->hide();
    // An attendance play cannot be started again from the bar, so its play button stays off.
    m_pBtnPlay->setEnabled(!m_bAttendance && m_pChannel);
    if (m_bAttendance)
        m_pBtnFullScreen->setEnabled(false);
    setTransportEnabled(false);
    // The next search must find these empty: onSearchItem takes the begin time from the first
    // answer only while the text is empty, and it appends to the list of recordings.
    m_fileBeginTime.clear();
    m_fileEndTime.clear();
    m_recordings = QJsonArray();
    emit OnStopPlaySignal();
}

void KvFacePlaybackWidget::stopPlayBackStream(quint64 devId, qint32 chno)
{
    DeviceIteminfo *device = m_channelGuard && m_pChannel ? m_pChannel->getDevice() : nullptr;
    // Logouts of other devices are ignored, among them those of a device this widget was set to
    // before.
    if (!device || device->deviceId() != devId)
        return;
    // A channel number of -1 means the whole device; any other number concerns just that channel.
    if (chno != -1 && quint64(chno) != m_pChannel->getNO())
        return;
    // Read before the stop below, which clears m_bPlaying. A running search or a wait counts as
    // played too, since the user had asked for the clip in both cases.
    const bool played = m_bPlaying || !m_searchMap.isEmpty() || m_sessionWait->waiting();
    OnStopBtnClick();
    // When a single channel goes, the device's session remains, so the searches and the pointer
    // are kept.
    if (chno != -1)
        return;
    // The session goes: its searches end with it, and nothing is asked of
    // it any more (a later play takes the device's session of then).
    for (auto it = m_searchMap.begin(); it != m_searchMap.end(); ++it) {
        if (m_pDev && it.value())
            m_pDev->stopRecordSearch(it.value());
        // The entry stays with a null handle because an answer on its way may still name this
        // record. onSearchItem or the destructor then frees it without stopping it twice.
        it.value() = nullptr;
    }
    m_pDev = nullptr;
    // A new session follows (an edit of the device, a new login after the
    // device ended the session): the clip plays again on it.
    if (played && KvSessionWait::newSessionFollows(device, chno))
        m_sessionWait->begin(device);
    else
        m_sessionWait->cancel();
}

void KvFacePlaybackWidget::playOnNewSession()
{
    // The restart goes through a whole new search, as the stop cleared the recordings. It is
    // skipped if a play is already running.
    if (m_channelGuard && m_pChannel && !m_bPlaying)
        OnPlayBtnClick();
}

// ---- speed and pause ---------------------------------------------------------------------------

bool KvFacePlaybackWidget::pause(const QString &mode)
{
    if (!m_bPlaying || !m_pChannel || !m_pDev || !m_pSession)
        return false;
    const QByteArray json = kvpb::compact(QJsonObject{{QStringLiteral("operation type"), mode}});
    if (m_pDev->setPlayMode(m_pSession, json.constData()) < 0)
        return false;
    // Any mode but "pause" counts as running, so searchRecFile can resume through this method with
    // "normal". A refusal returned earlier and left the flag as it was.
    m_bPaused = mode == QLatin1String("pause");
    return true;
}

int KvFacePlaybackWidget::setSpeedOrder()
{
    // Sends the step held in m_nSpeed. A negative result means it was not taken, and stepSpeed
    // then puts the old step back; the label changes only on success.
    if (!m_pDev)
        return -1;
    const QByteArray json = kvpb::compact(QJsonObject{{QStringLiteral("operation type"), speedOperation(m_nSpeed)}});
    const int res = m_pDev->setPlayMode(m_pSession, json.constData());
    if (res < 0)
        return res;
    const QString label = speedLabel(m_nSpeed);
    m_pLabSpeed->setText(label);
    // At normal speed the play button has nothing to return from. A fast click at step 4 first
    // enables it, moves to step 5, gets the empty label and so disables it again here.
    if (label.isEmpty())
        m_pBtnPlay->setEnabled(false);
    return res;
}

void KvFacePlaybackWidget::stepSpeed(int next, int fallback)
{
    // The new step is stored first because setSpeedOrder reads it from the member.
    m_nSpeed = next;
    if (setSpeedOrder() < 0)
        m_nSpeed = fallback;
}

void KvFacePlaybackWidget::OnSlowBtnClick()
{
    m_pBtnPlay->setEnabled(true);
    if (!m_pSession || !m_pChannel)
        return;
    if (m_bSingleFrame) {
        m_bSingleFrame = false;
        // After single frames the speed does not continue from the old step: it goes to 3, a
        // quarter of the speed, and rests at 4 if the device refuses.
        return stepSpeed(3, 4);
    }
    // Step 1, 1/16 of the speed, is the slowest; a further click sends nothing.
    if (m_nSpeed > 1)
        stepSpeed(m_nSpeed - 1, m_nSpeed);
}

void KvFacePlaybackWidget::OnFastBtnClick()
{
    m_pBtnPlay->setEnabled(true);
    if (!m_pSession || !m_pChannel)
        return;
    if (m_bSingleFrame) {
        m_bSingleFrame = false;
        // The mirror of the slow button: from single frames to step 7, four times the speed, or
        // step 6 on a refusal.
        return stepSpeed(7, 6);
    }
    // Step 9, 16 times the speed, is the upper end.
    if (m_nSpeed < 9)
        stepSpeed(m_nSpeed + 1, m_nSpeed);
}

void KvFacePlaybackWidget::OnSingleBtnClick()
{
    m_pBtnPlay->setEnabled(true);
    if (!m_pChannel || !m_pDev || !m_pSession)
        return;
    const QByteArray json = kvpb::compact(QJsonObject{{QStringLiteral("operation type"), QStringLiteral("single frame")}});
    // Just 0 counts as success here, while pause and setSpeedOrder accept any result that is not
    // negative. m_nSpeed keeps its value; the flag tells the next slow or fast click to use its
    // fixed steps.
    if (m_pDev->setPlayMode(m_pSession, json.constData()) == 0) {
        m_bSingleFrame = true;
        m_pLabSpeed->setText(LoadStringFromID(kTextSingleFrame));
    }
}

void KvFacePlaybackWidget::OnPauseBtnClick()
{
    pause(QStringLiteral("pause"));
    // The flag is asked and not the result of the call: a refused pause leaves it as it was, so
    // the bar changes only if the stream is paused.
    if (m_bPaused) {
        m_pBtnPlay->setEnabled(true);
        m_pBtnPause->setEnabled(false);
        m_pLabSpeed->clear();
    }
}

// ---- sound -------------------------------------------------------------------------------------

void KvFacePlaybackWidget::setSoundResp(bool open)
{
    if (!m_pChannel || !m_pSession || !m_pDev)
        return;
    // On a refusal both the flag and the button keep showing the former state.
    if (m_pDev->soundControl(m_pSession, open ? 1 : 0) == -1)
        return;
    m_bSoundOpen = open;
    // The volume is sent on each opening, so the stream follows a slider that was moved while
    // there was no sound.
    if (open && m_pVolumePop)
        m_pDev->setVolume(m_pSession, m_pVolumePop->volume());
    setSoundButtonImage(open);
}

void KvFacePlaybackWidget::setVolumeResp(int value)
{
    if (m_pChannel && m_pSession && m_pDev)
        m_pDev->setVolume(m_pSession, value);
}

// ---- times -------------------------------------------------------------------------------------

void KvFacePlaybackWidget::SetCurrentPlayTime(const QDateTime &t)
{
    if (!m_bPlaying || !m_pDev || !m_pSession)
        return;
    const QByteArray json = kvpb::compact(QJsonObject{{QStringLiteral("curDateTime"), text(t)}});
    // The device's answer comes later as a status (onStatus); a seek
    // without a stream to play from ends the play here.
    if (m_pDev->switchRemotePlayTime(m_pSession, json.constData()) != 0) {
        message(kMsgSeekRefusedEnded);
        OnStopBtnClick();
    }
}

QDateTime KvFacePlaybackWidget::GetCurrentPlayTime() const
{
    if (!m_pDev)
        return QDateTime();
    // The zeroed buffer and the bounded length keep the reading inside these 64 bytes, even if the
    // answer fills them without a terminator.
    char buffer[kFacePlayTimeBytes] = {};
    if (m_pDev->getRemotePlayTime(m_pSession, buffer, kFacePlayTimeBytes) != 0)
        return QDateTime();
    return wallClock(QString::fromLatin1(buffer, int(qstrnlen(buffer, kFacePlayTimeBytes))));
}

void KvFacePlaybackWidget::GetFileTime(QDateTime &begin, QDateTime &end) const
{
    const QDateTime fileBegin = wallClock(m_fileBeginTime);
    const QDateTime fileEnd = wallClock(m_fileEndTime);
    // The found files are cut to the requested span, with one second allowed at the end. Files
    // from 10:00:00 to 10:30:00 and a span from 10:05:00 to 10:06:00 give 10:05:00 to 10:06:01.
    begin = fileBegin > m_beginTime ? fileBegin : m_beginTime;
    const QDateTime limit = m_endTime.addSecs(1);
    end = fileEnd < limit ? fileEnd : limit;
}

void KvFacePlaybackWidget::SetFrameCtrFacePBVisible(bool visible)
{
    m_pFrameCtrFacePB->setVisible(visible);
    // Without the bar the video, the picture and the area around them let the mouse through to the
    // widget below, so a click on the picture no longer asks for the larger view.
    for (QWidget *w : {static_cast<QWidget *>(m_pWidgetVideo), static_cast<QWidget *>(m_pWidgetPic), m_pWidgetPic->parentWidget()}) {
        w->setMouseTracking(!visible);
        w->setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
    }
}

// ---- events ------------------------------------------------------------------------------------

void KvFacePlaybackWidget::onStatus(const QByteArray &bytes)
{
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    if (o.isEmpty())
        return message(kFaceMsgNoRecord);
    const QString status = o.value(QStringLiteral("status")).toString();
    if (status == QLatin1String("file play end")) {
        // Stopped first and told afterwards, so a receiver of FilePlayEndSignal finds the panel at
        // rest.
        OnStopBtnClick();
        emit FilePlayEndSignal();
    } else if (status == QLatin1String("device playback")) {
        message(kMsgDevicePlayback);
    } else if (status == QLatin1String("render picture")) {
        // A picture reported after the stop must not switch the hidden video area to the player's
        // drawing again.
        if (m_bPlaying)
            m_pWidgetVideo->RenderImageBySdk(true);
    } else if (status == QLatin1String(KV_STATUS_SEEK_REFUSED)) {
        message(kMsgSeekRefused);
    } else if (status == QLatin1String("open stream success")) {
        // A success resets the count, as only failures in a row matter. The check below counts
        // just while playing: the first failure makes it 1 and passes, the second reaches 2 and
        // ends the play.
        m_openFailures = 0;
    } else if (m_bPlaying && (status == QLatin1String(KV_STATUS_SEEK_REFUSED_ENDED) ||
                              (status == QLatin1String("open stream failed") && ++m_openFailures >= kOpenFailuresTold))) {
        // Nothing plays: told, and not left black as if it played.
        message(status == QLatin1String("open stream failed") ? kMsgStreamNotOpened : kMsgSeekRefusedEnded);
        OnStopBtnClick();
    }
}

void KvFacePlaybackWidget::customEvent(QEvent *event)
{
    const int type = int(event->type());
    if (type != kvevent::RecordSearchByDay && type != kvevent::RemotePlaybackStatus)
        return QWidget::customEvent(event);
    auto *e = static_cast<QDevDataEvent *>(event);
    // Missing data becomes empty bytes, which onSearchItem reads as the end of the search and
    // onStatus as no record.
    const QByteArray bytes(e->data ? e->data : "");
    if (type == kvevent::RemotePlaybackStatus)
        return onStatus(bytes);
    // The pointer may name a record that is already deleted. It is compared with the map's keys
    // and not followed until it is found there.
    auto *search = static_cast<Search *>(e->user);
    // Answers of a search already ended are dropped.
    if (search && m_searchMap.contains(search))
        onSearchItem(search, bytes);
}

bool KvFacePlaybackWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Without a picture there is nothing to enlarge, so the press is left alone. The event goes on
    // to the picture widget either way.
    if (watched == m_pWidgetPic && event->type() == QEvent::MouseButtonPress && !m_pictureBytes.isEmpty())
        emit OnFullScreenReq();
    return QWidget::eventFilter(watched, event);
}

void KvFacePlaybackWidget::hideEvent(QHideEvent *event)
{
    if (m_pVolumePop) {
        // Marked closed as well as hidden; otherwise searchRecFile would show the pop-up again at
        // the next play.
        m_pVolumePop->setOpen(false);
        m_pVolumePop->hide();
    }
    QWidget::hideEvent(event);
}
