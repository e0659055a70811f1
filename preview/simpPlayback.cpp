/*
 * Runs an instant playback of one channel's recordings in a live cell, with a small control bar. A
 * search asks the device for the recordings between two times; its replies arrive as custom events
 * and fill a list of spans. A timer watches that list, starts the play once there is something in
 * it, and from then on moves the slider. Play, seek, pause, sound and scale requests go as JSON to
 * the device's current session, and the player's answers come back as status events. The slider
 * counts recorded seconds only, so the gaps between recordings take up no room on it. When the
 * device logs out and a new session will follow, the state is noted, and the search or play is
 * taken up again on that session.
 */
#include "simpPlayback.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAlarmConfigBtn.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvPlayStrategy.h"
#include "KvClientSvgPushBtn.h"
#include "KvCustomEvent.h"
#include "KvPreviewCommon.h"
#include "KvSessionWait.h"
#include "Model_MsgHelper.h"
#include "PreviewVideo.h"
#include "ResFun.h"
#include "Widget_Video.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvTreeEnv.h"

#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QMutexLocker>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

namespace {
// Used both for the times sent to the device and for parsing the times it returns, so a change
// here affects requests, search replies and the play clock alike. It holds whole seconds only.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
// 2 to the power of 32 less 1, so all 32 bits are set. It is a double because JSON numbers in Qt
// are doubles, which hold this value exactly.
constexpr double kAllRecordTypes = 4294967295.0;
constexpr int kPlayIcon = 24;
constexpr int kMsgPauseTip = 175;
constexpr int kMsgPlayTip = 190;
constexpr int kMsgSoundTip = 253;
constexpr int kMsgReturnTip = 219;
constexpr int kMsgSeekRefused = 4527;
constexpr int kMsgSeekRefusedEnded = 4640;
constexpr int kMsgStreamNotOpened = 4641;
// A stream the device keeps refusing is asked for again every second: the
// second refusal in a row ends the play.
constexpr int kOpenFailuresTold = 2;
// The one player message that recvsimpvideomsg acts on; other values are dropped there.
constexpr int kPlayerReset = 2;

void loadIcon(KvClientSvgPushBtn *b, const char *name)
{
    b->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(name)), QString(), 4, 2);
}

void message(int id)
{
    if (Model_MsgHelper *m = Msg())
        m->setMsg(LoadStringFromID(id), false, 0, false, kvpv::kMsgMs, true);
}

// The recordings found, for the player: it waits out a still stretch inside
// one and goes through the time between two.
QJsonArray recordingsOf(const QList<RecordSpan> &spans)
{
    // Takes the spans as they stand. startPlayback calls this after clipToWindow, so spans that
    // overlap the window are already cut to it.
    QJsonArray out;
    for (const RecordSpan &s : spans)
        out.append(QJsonObject{{QStringLiteral("begin time"), KvDateTime::toString(s.begin, kTimeFormat)},
                               {QStringLiteral("end time"), KvDateTime::toString(s.end, kTimeFormat)}});
    return out;
}
} // namespace

// ---- span arithmetic ---------------------------------------------------------------------

namespace kvspans {

// Cuts the spans in place to the window, marks those that overlap it and returns their summed
// length. With a window from 10:00:00 to 10:10:00, a span from 09:58:00 to 10:03:00 becomes
// 10:00:00 to 10:03:00 and adds 180 seconds. The marks and lengths set here are what sliderValue
// and seekTarget work from, so it has to run before them.
qint64 clipToWindow(QList<RecordSpan> &spans, const QDateTime &begin, const QDateTime &end)
{
    qint64 total = 0;
    for (RecordSpan &s : spans) {
        // Both comparisons are strict, so a span that merely touches an edge of the window is left
        // out.
        if (!(begin < s.end && s.begin < end))
            continue;
        if (s.begin < begin)
            s.begin = begin;
        if (s.end > end)
            s.end = end;
        s.inWindow = 1;
        s.seconds = s.begin.secsTo(s.end);
        total += s.seconds;
    }
    return total;
}

// Turns a play time into a slider position: the recorded seconds up to that time as a percentage
// of the total. With spans of 200 and 400 seconds, a time 100 seconds into the second gives 300 of
// 600, so 50. Spans are summed in list order, so the list has to run in time order.
int sliderValue(const QList<RecordSpan> &spans, qint64 totalSeconds, const QDateTime &time)
{
    // Avoids a division by zero before clipToWindow has found any recorded time.
    if (totalSeconds <= 0)
        return 0;
    qint64 sum = 0;
    for (const RecordSpan &s : spans) {
        if (!s.inWindow)
            continue;
        if (s.begin <= time && time <= s.end) {
            sum += s.begin.secsTo(time);
            break;
        }
        sum += s.seconds;
    }
    const int value = int(double(sum) / double(totalSeconds) * 100.0);
    // Results of 0 and 1 both become 1, so 0 is returned only when there is no recorded time at
    // all.
    return value < 2 ? 1 : value;
}

// The reverse of sliderValue: walks the marked spans until the wanted offset falls inside one.
// With spans of 200 and 400 seconds, 50 percent is offset 300; the first span uses up 200, so the
// target lies 100 seconds into the second.
QDateTime seekTarget(const QList<RecordSpan> &spans, qint64 totalSeconds, int percent)
{
    qint64 offset = qint64(double(totalSeconds) * (percent / 100.0));
    for (const RecordSpan &s : spans) {
        if (!s.inWindow)
            continue;
        // Strict, so an offset equal to a span's length moves on to the start of the next span. At
        // 100 percent the offset uses up all spans and the invalid time below is returned, which
        // videoSliderReleased takes as no seek.
        if (offset < s.seconds)
            return s.begin.addSecs(offset);
        offset -= s.seconds;
    }
    return QDateTime();
}

} // namespace kvspans

// ---- the widget --------------------------------------------------------------------------

namespace {
// A static inside the function is built on first use, so setting the clock does not depend on the
// order in which globals are initialised. All widgets share the one source.
std::function<QTime()> &clockSource()
{
    static std::function<QTime()> source;
    return source;
}
} // namespace

void simpPlayback::setClock(std::function<QTime()> source) { clockSource() = std::move(source); }

// Without a source, or after an empty one was set, the system time is used.
QTime simpPlayback::now() { return clockSource() ? clockSource()() : QTime::currentTime(); }

// Builds a stack with the loading animation on page 0 and the video on page 1, with the control
// bar below it. startSearch and showPlayingPage switch the pages by these indexes, so the order of
// the addWidget calls matters.
simpPlayback::simpPlayback(QWidget *parent) : QWidget(parent)
{
    m_sessionWait = new KvSessionWait(this, [this] { goOnOnNewSession(); });
    setWindowTitle(QStringLiteral("Form"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("stackedWidget"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    auto *pageGrid = new QGridLayout(page);
    m_pLoading = new QLabel(page);
    m_pLoading->setObjectName(QStringLiteral("lab_loading"));
    m_pLoading->setAlignment(Qt::AlignCenter);
    pageGrid->addWidget(m_pLoading);
    // Created without a parent; adding it to the stack below makes the stack its owner.
    m_pVideo = new Widget_Video(nullptr);
    m_pVideo->setObjectName(QStringLiteral("widget"));
    m_pVideo->setWindowFlags(m_pVideo->windowFlags() | Qt::FramelessWindowHint);
    m_pStack->addWidget(page);
    m_pStack->addWidget(m_pVideo);
    m_pStack->setCurrentIndex(1);
    m_pControlBar = new QWidget(this);
    m_pControlBar->setObjectName(QStringLiteral("m_ControlBar"));
    auto *outer = new QHBoxLayout(m_pControlBar);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // Keeps the layout's default margins on three sides and drops only the bottom one.
    const QMargins d = row->contentsMargins();
    row->setContentsMargins(d.left(), d.top(), d.right(), 0);
    outer->addLayout(row);
    m_pBtnPlay = new KvClientSvgPushBtn(m_pControlBar);
    m_pBtnPlay->setObjectName(QStringLiteral("btn_play"));
    m_pBtnVoice = new KvClientSvgPushBtn(m_pControlBar);
    m_pBtnVoice->setObjectName(QStringLiteral("btn_play_voice"));
    // The speed buttons of the form are never offered in a live cell.
    auto *slow = new QPushButton(QStringLiteral("slow"), m_pControlBar);
    slow->setObjectName(QStringLiteral("btn_play_slow"));
    auto *fast = new QPushButton(QStringLiteral("fast"), m_pControlBar);
    fast->setObjectName(QStringLiteral("btn_play_fast"));
    slow->hide();
    fast->hide();
    m_pSlider = new kvSlider(m_pControlBar);
    m_pSlider->setObjectName(QStringLiteral("videoSlider"));
    m_pSlider->setOrientation(Qt::Horizontal);
    m_pBtnReturn = new KvClientSvgPushBtn(m_pControlBar);
    m_pBtnReturn->setObjectName(QStringLiteral("btn_play_return"));
    row->addWidget(m_pBtnPlay);
    row->addWidget(m_pBtnVoice);
    row->addWidget(slow, 1);
    row->addWidget(fast, 1);
    row->addWidget(m_pSlider, 10);
    row->addWidget(m_pBtnReturn);
    grid->addWidget(m_pStack, 0, 0);
    grid->addWidget(m_pControlBar, 1, 0);

    m_timer = new QTimer(this);
    m_pSlider->setRange(0, 100);
    m_pSlider->setDisableWheel(true);
    struct Btn {
        KvClientSvgPushBtn *b;
        int tip;
        const char *icon;
    };
    for (const Btn &x : {Btn{m_pBtnPlay, kMsgPauseTip, "playback/Controlbar_pause"},
                         Btn{m_pBtnVoice, kMsgSoundTip, "playback/Controlbar_mute"},
                         Btn{m_pBtnReturn, kMsgReturnTip, "emap/back"}}) {
        x.b->setToolTip(LoadStringFromID(x.tip));
        x.b->setIconSize(QSize(kPlayIcon, kPlayIcon));
        // Replaces the separate names given above, so these three buttons share one name and can
        // no longer be found by their own.
        x.b->setObjectName(QStringLiteral("previewCtrBtn"));
        x.b->setCheckable(true);
        loadIcon(x.b, x.icon);
    }
    m_pBtnPlay->setFixedSize(kPlayIcon, kPlayIcon);
    m_pBtnVoice->setMinimumSize(16, 16);
    m_pBtnVoice->setMaximumSize(25, 23);
    m_pBtnReturn->setFixedSize(kPlayIcon, kPlayIcon);
    m_pMovie = new QMovie(ResFun::GetGifResUrlByName(QStringLiteral("common/CustomDialog/loading"), true), QByteArray(),
                          this);
    m_pLoading->setMovie(m_pMovie);
    // Has to come after the loop, since it replaces the return icon loaded there.
    if (KvAppSettings::instance()->isQuarn) {
        m_pControlBar->setStyleSheet(QStringLiteral(".QWidget{background: #3E5364;}"));
        loadIcon(m_pBtnReturn, "preview/action_back");
    }
    connect(m_pBtnPlay, &QPushButton::clicked, this, &simpPlayback::playback);
    connect(m_pBtnVoice, &QPushButton::clicked, this, &simpPlayback::OpenSoundOn);
    // Only passes the click on as a signal; the play is not stopped here, that is left to whoever
    // receives it.
    connect(m_pBtnReturn, &QPushButton::clicked, this, &simpPlayback::restorePreviewSig);
    connect(m_timer, &QTimer::timeout, this, &simpPlayback::OnTimer);
    connect(m_pSlider, &kvSlider::sliderClickSig, this, &simpPlayback::Onclicked);
    connect(m_pSlider, &QSlider::sliderReleased, this, &simpPlayback::videoSliderReleased);
    // Remembers the dragged position for videoSliderReleased and stops the timer, since the next
    // tick would otherwise pull the handle back to the play time. The release starts the timer
    // again.
    connect(m_pSlider, &QSlider::sliderMoved, this, [this](int pos) {
        m_sliderRange = pos;
        qDebug() << "slider pos:" << pos;
        if (m_timer->isActive()) {
            m_timer->stop();
            qDebug() << "*** stop timer";
        }
    });
    // Emitted by the player's thread under the session lock: always queued,
    // the reset itself takes that lock again.
    connect(this, &simpPlayback::sendsimpvideomsg, this, &simpPlayback::recvsimpvideomsg,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    qDebug() << "000playback addr:" << this;
}

// The order matters: signals are cut first so that none arrives during the teardown, and the
// search is stopped before the play because stopPlayback may clear m_channel, through which
// stopSearch reaches the session.
simpPlayback::~simpPlayback()
{
    watchChannel(nullptr);
    stopSearch();
    stopPlayback();
    qDebug() << "111playback addr:" << this;
}

// Moves the two signal connections from the old channel and device to the new ones; null only
// disconnects. The device is kept as well as the channel, so the old connection can be cut without
// asking the old channel for its device.
void simpPlayback::watchChannel(kvChannelData *channel)
{
    if (m_watchedChannel)
        disconnect(m_watchedChannel, &kvChannelData::videoState, this, &simpPlayback::videoLostForVideoScreen);
    if (m_watchedDevice)
        disconnect(m_watchedDevice, &DeviceIteminfo::DevLogout, this, &simpPlayback::stopPlayStream);
    m_watchedChannel = channel;
    m_watchedDevice = channel ? channel->getDevice() : nullptr;
    if (m_watchedChannel)
        connect(m_watchedChannel, &kvChannelData::videoState, this, &simpPlayback::videoLostForVideoScreen,
                Qt::UniqueConnection);
    if (m_watchedDevice)
        connect(m_watchedDevice, &DeviceIteminfo::DevLogout, this, &simpPlayback::stopPlayStream,
                Qt::UniqueConnection);
}

// Runs on the player's thread. The user pointer is a session record, and the widget is reached
// through that record; nothing is done to the widget here beyond emitting the queued signal.
void simpPlayback::playbackDrawCallback(void *drawInfo, void *user)
{
    if (!drawInfo || !user)
        return;
    auto *record = static_cast<kvSessionRecord *>(user);
    // The session may be closing on the GUI thread: only a registered one
    // still names a live widget.
    QMutexLocker lock(&devBase::m_mutex);
    if (!devBase::m_previews.contains(record))
        return;
    if (auto *widget = static_cast<simpPlayback *>(record->user))
        emit widget->sendsimpvideomsg(kvpv::drawInfoMessage(drawInfo));
}

// The player's key-frame strategy of a play request, by edition.
int simpPlayback::playStrategy()
{
    return kvplay::playStrategy();
}

// Names the stream to search: the sub stream needs both the isTolva setting and a device whose
// m_aiPlaybackStreamType is not 0. Everything else, a null channel included, gives the main
// stream.
QString simpPlayback::searchStreamType(const kvChannelData *channel)
{
    const KvAppSettings *s = KvAppSettings::instance();
    const DeviceIteminfo *d = channel ? channel->getDevice() : nullptr;
    return s && s->isTolva && d && d->m_aiPlaybackStreamType != 0 ? QStringLiteral("sub stream")
                                                                  : QStringLiteral("main stream");
}


// Looks the session up afresh on each call rather than storing it, since a device can get a new
// one while this widget lives. Callers have to expect null.
devBase *simpPlayback::conn() const
{
    DeviceIteminfo *d = m_channel ? m_channel->getDevice() : nullptr;
    return d ? d->m_conn : nullptr;
}

QString simpPlayback::windowText(const QDateTime &t) const { return KvDateTime::toString(t, kTimeFormat); }

// Resets the state of the previous playback and sends the search. It returns before any recording
// is known: customEvent collects the replies and OnTimer decides when to play or give up.
void simpPlayback::startSearch(QFrame *frame, kvChannelData *channel, QDateTime begin, QDateTime end)
{
    // A wait left from an earlier playback would otherwise call goOnOnNewSession in the middle of
    // this one.
    m_sessionWait->cancel();
    m_channel = channel;
    m_pFrame = frame;
    watchChannel(channel);
    m_begin = begin;
    m_end = end;
    m_nTotalSeconds = 0;
    m_sliderRange = 0;
    m_bActive = true;
    m_spans.clear();
    devBase *c = conn();
    if (!c)
        return;
    // No null check is needed: conn() gave a session, so the channel and its device exist.
    DeviceIteminfo *d = channel->getDevice();
    QJsonObject json{{QStringLiteral("channel"), double(channel->getNO())},
                     {QStringLiteral("record type"), kAllRecordTypes},
                     {QStringLiteral("record type ex"), QJsonArray{kAllRecordTypes}},
                     {QStringLiteral("stream type"), searchStreamType(channel)},
                     {QStringLiteral("begin time"), windowText(begin)},
                     {QStringLiteral("end time"), windowText(end)}};
    if (kvTreeEnv::instance()->realProtocol(d) != kvTreeEnv::kMediaPortProtocol) {
        json.insert(QStringLiteral("fusion type"), 1);
        json.insert(QStringLiteral("record type arr"), QJsonArray{QStringLiteral("all")});
    }
    // The parameter block holds only a pointer into this array, so it has to stay a named variable
    // until the call has returned.
    const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
    _Record_Params_ p;
    p.receiver = this;
    p.user = this;
    p.json = text.constData();
    m_searchHandle = c->searchRecordByDay(p);
    qDebug() << "playback search:" << text;
    if (!m_searchHandle)
        return;
    hideCtrls(false);
    m_pVideo->RenderImageBySdk(false);
    m_searchStart = now();
    m_pSlider->setValue(0);
    m_pStack->setCurrentIndex(0);
    m_pMovie->start();
    // The same timer serves search and play with different intervals; OnTimer tells the two apart
    // by m_playID.
    m_timer->start(kSearchTickMs);
}

// Can be called repeatedly: the handle is cleared even when there is no session left to tell.
void simpPlayback::stopSearch()
{
    if (m_searchHandle)
        if (devBase *c = conn())
            c->stopRecordSearch(m_searchHandle);
    m_searchHandle = nullptr;
}

void simpPlayback::showPlayingPage()
{
    m_timer->stop();
    // Sets the interval for later starts without an argument, such as the one in
    // videoSliderReleased.
    m_timer->setInterval(kPlayTickMs);
    m_pMovie->stop();
    m_pStack->setCurrentIndex(1);
}

// Opens a play over the whole window, from its beginning. Does nothing without a channel, a found
// recording and a session. On success it resets the per-play state, shows the controls and starts
// the play tick; when the session refuses, it returns before any of that.
void simpPlayback::startPlayback()
{
    devBase *c = conn();
    if (!m_channel || m_spans.isEmpty() || !c)
        return;
    // One play session at a time: an open one is closed before a new one.
    if (m_playID) {
        c->stopRemotePlay(m_playID);
        m_playID = nullptr;
    }
    // Clipping an already clipped list to the same window gives the same total, so the play can be
    // started again without a new search.
    m_nTotalSeconds = kvspans::clipToWindow(m_spans, m_begin, m_end);
    const QJsonObject json{{QStringLiteral("channel"), double(m_channel->getNO())},
                           {QStringLiteral("record type"), kAllRecordTypes},
                           {QStringLiteral("record type ex"), QJsonArray{kAllRecordTypes}},
                           {QStringLiteral("stream type"), QStringLiteral("main stream")},
                           {QStringLiteral("begin time"), windowText(m_begin)},
                           {QStringLiteral("end time"), windowText(m_end)},
                           {QStringLiteral("sync play"), false},
                           {QStringLiteral("strategy"), playStrategy()},
                           {QStringLiteral("recordings"), recordingsOf(m_spans)}};
    const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
    _Stream_Params_ p;
    p.receiver = this;
    p.user = this;
    p.json = text.constData();
    // Asking for winId makes Qt create a native window for the video widget, which the player
    // needs to draw into.
    p.window = reinterpret_cast<void *>(m_pVideo->winId());
    p.drawCallback = reinterpret_cast<void *>(&simpPlayback::playbackDrawCallback);
    m_playID = c->startRemotePlay(p);
    if (!m_playID)
        return;
    m_openFailures = 0;
    m_bPortrait = false;
    // Other makers' players draw at once; the line's own say so with their
    // first rendered picture.
    if (DeviceIteminfo *d = m_channel->getDevice(); d && DeviceIteminfo::getVendor(d->getfactoryType()) != 0)
        m_pVideo->RenderImageBySdk(true);
    hideCtrls(true);
    m_nPlayState = kStatePlaying;
    setPlayIcon(true);
    m_timer->start(kPlayTickMs);
    qInfo() << "start playback m_playID:" << m_playID << "m_timer:" << m_timer->interval();
}

// Ends the play and any wait for a new session. The recordings found stay in the list, while the
// channel is dropped if a play was open.
void simpPlayback::stopPlayback()
{
    m_sessionWait->cancel();
    if (m_playID) {
        // The session is reached through m_channel, so this has to come before the channel is
        // cleared.
        if (devBase *c = conn())
            c->stopRemotePlay(m_playID);
        m_playID = nullptr;
        m_channel = nullptr;
    }
    m_timer->stop();
    m_bActive = false;
    m_nPlayState = kStateStopped;
    setPlayIcon(false);
    m_pSlider->setValue(0);
    m_pVideo->RenderImageBySdk(false);
}

void simpPlayback::setPlayIcon(bool playing)
{
    m_pBtnPlay->setToolTip(LoadStringFromID(playing ? kMsgPauseTip : kMsgPlayTip));
    loadIcon(m_pBtnPlay, playing ? "playback/Controlbar_pause" : "playback/Controlbar_play");
}

// True from the start of the search on, and also while paused or waiting for a new session. A null
// frame asks about any frame.
bool simpPlayback::isPlaying(QFrame *frame) const { return m_bActive && (!frame || frame == m_pFrame); }

bool simpPlayback::chnisPlaying(kvChannelData *channel) const { return m_bActive && channel == m_channel; }

void simpPlayback::controlSound() { OpenSoundOn(); }

void simpPlayback::setPlayMode(const QString &mode)
{
    devBase *c = conn();
    if (!m_playID || !c)
        return;
    const QJsonObject json{{QStringLiteral("operation type"), mode}};
    c->setPlayMode(m_playID, QJsonDocument(json).toJson(QJsonDocument::Compact).constData());
}

// Sends the scale by its place in the table: kind 2 gives "4:3 proportion". A kind outside 0 to 3
// sends an empty text.
void simpPlayback::ChangeScale(int kind)
{
    devBase *c = conn();
    if (!m_playID || !c)
        return;
    static const char *const kTexts[] = {"full window", "picture proportion", "4:3 proportion", "16:9 proportion"};
    const QString text = (kind >= 0 && kind < 4) ? QString::fromLatin1(kTexts[kind]) : QString();
    const QJsonObject json{{QStringLiteral("proportion"), text}};
    c->switchDispalyScale(m_playID, QJsonDocument(json).toJson(QJsonDocument::Compact).constData());
}

// A picture taller than wide keeps its own proportion, kind 1, whatever kind is asked for.
void simpPlayback::DisplayScale(int kind) { ChangeScale(m_bPortrait ? 1 : kind); }

// Despite the name, true shows the controls and false hides them. The return button is left alone,
// so the way back to the live view stays on offer during a search.
void simpPlayback::hideCtrls(bool visible)
{
    m_pBtnPlay->setVisible(visible);
    m_pSlider->setVisible(visible);
    m_pBtnVoice->setVisible(visible);
}

// showPlayingPage stops the timer and startPlayback starts it again, so swapping the two would
// leave a running play without its tick.
void simpPlayback::searchEnded()
{
    showPlayingPage();
    startPlayback();
}

// Receives the search replies and the play statuses. Each search reply carries one recording, and
// an empty one marks the end of the search.
void simpPlayback::customEvent(QEvent *event)
{
    const int type = int(event->type());
    if (type != kvevent::RecordSearchByDay && type != kvevent::RemotePlaybackStatus)
        return;
    auto *e = static_cast<QDevDataEvent *>(event);
    // A null payload is read as an empty text and so gives an empty object, which counts as the
    // end mark for a search.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(e->data ? e->data : ""));
    const QJsonObject o = doc.object();
    if (type == kvevent::RecordSearchByDay) {
        qDebug() << "PlaybackSearch_day_Event";
        if (o.isEmpty()) {
            stopSearch();
            const int waited = m_searchStart.secsTo(now());
            qDebug() << "000search end:" << waited;
            // After an early end nothing is started here; the next timer tick finds the recordings
            // collected so far.
            if (waited > kSearchEndWaitSec)
                searchEnded();
            return;
        }
        if (o.value(QStringLiteral("status")).toString() == QLatin1String("no authority")) {
            if (Model_MsgHelper *m = Msg())
                m->setMsg(LoadStringFromID(kMsgNoRight), kvpv::kMsgMs);
            return;
        }
        // "rsp" names a record of the search session's own table; the session
        // frees it, this widget never does.
        const QStringList parts = o.value(QStringLiteral("time")).toString().split(QStringLiteral(" - "));
        // The separator includes the spaces on both sides, so the dashes inside the dates do not
        // split the text. Anything but a begin and an end is ignored.
        if (parts.size() != 2)
            return;
        RecordSpan span;
        span.begin = QDateTime::fromString(parts[0], kTimeFormat);
        span.end = QDateTime::fromString(parts[1], kTimeFormat);
        // A time that did not parse would upset the clipping and the sums, so the whole span is
        // dropped.
        if (!span.begin.isValid() || !span.end.isValid())
            return;
        m_spans.append(span);
        return;
    }
    qDebug() << "PlaybackInfoEvent";
    const QString status = o.value(QStringLiteral("status")).toString();
    // Here the status text is itself a JSON document and is parsed a second time. A width of 720
    // and a height of 1280 mark the picture as portrait; with both missing, 0 is not less than 0
    // and nothing changes. The mark lasts until the next startPlayback.
    if (status.contains(QLatin1String("frame_info"))) {
        const QJsonObject info =
            QJsonDocument::fromJson(status.toUtf8()).object().value(QStringLiteral("frame_info")).toObject();
        if (!info.isEmpty() && info.value(QStringLiteral("width")).toInt() < info.value(QStringLiteral("height")).toInt()) {
            m_bPortrait = true;
            ChangeScale(1);
        }
    }
    if (status == QLatin1String("render picture")) {
        // A status that arrives after the stop must not turn the player's drawing on again.
        if (m_bActive)
            m_pVideo->RenderImageBySdk(true);
    } else if (status == QLatin1String("record no data") || status == QLatin1String("file play end")) {
        stopPlayback();
        emit restorePreviewSig();
    } else if (status == QLatin1String("device playback")) {
        message(kMsgDevicePlayback);
    } else if (status == QLatin1String(KV_STATUS_SEEK_REFUSED)) {
        message(kMsgSeekRefused);
    } else if (status == QLatin1String("open stream success")) {
        // Only refusals in a row count: failed, success, failed leaves the count at 1 and the play
        // goes on.
        m_openFailures = 0;
    } else if (m_playID && (status == QLatin1String(KV_STATUS_SEEK_REFUSED_ENDED) ||
                            (status == QLatin1String("open stream failed") && ++m_openFailures >= kOpenFailuresTold))) {
        // Nothing plays: told, and the window is not left black as if it
        // played (the return button gives the live view back).
        message(status == QLatin1String("open stream failed") ? kMsgStreamNotOpened : kMsgSeekRefusedEnded);
        // This also clears m_playID, so refusals still on their way are not told a second time.
        stopPlayback();
    }
}

// One tick with two jobs: with a play open it moves the slider to the player's time; without one
// it checks whether the search has found anything or has run too long.
void simpPlayback::OnTimer()
{
    if (m_playID) {
        char buf[64] = {};
        // A negative result leaves the slider where it is until the next tick.
        if (devBase *c = conn())
            if (c->getRemotePlayTime(m_playID, buf, int(sizeof buf)) >= 0) {
                qDebug() << "cur_time:" << buf;
                updatePlaySlider(QString::fromLatin1(buf));
            }
        return;
    }
    qDebug() << "111search end:" << m_searchStart.secsTo(now());
    // The first tick that finds a recording starts the play, without waiting for the end of the
    // search.
    if (!m_spans.isEmpty()) {
        searchEnded();
        return;
    }
    if (m_searchStart.secsTo(now()) > kSearchGiveUpSec) {
        m_timer->stop();
        m_pMovie->stop();
        m_pStack->setCurrentIndex(1);
        stopSearch();
        emit restorePreviewSig();
        message(kMsgNoRecord);
    }
}

// Setting the value while the slider is not held down emits no sliderMoved, so showing progress
// does not set off a seek.
void simpPlayback::updatePlaySlider(const QString &time)
{
    const QDateTime t = QDateTime::fromString(time, kTimeFormat);
    m_pSlider->setValue(kvspans::sliderValue(m_spans, m_nTotalSeconds, t));
}

// Treats a click on the slider as a drag that has ended at once, so both go through the same seek.
void simpPlayback::Onclicked(int pos)
{
    qDebug() << "clicked pos:" << pos << "m_sliderRange:" << m_sliderRange;
    m_timer->stop();
    m_sliderRange = pos;
    videoSliderReleased();
}

// Seeks to the position last stored by a drag or a click, not to the slider's own value, then
// restarts the tick that either of them stopped. The tick restarts even if there was no target to
// seek to.
void simpPlayback::videoSliderReleased()
{
    if (!m_spans.isEmpty()) {
        const QDateTime target = kvspans::seekTarget(m_spans, m_nTotalSeconds, m_sliderRange);
        if (target.isValid())
            reposPlayback(KvDateTime::toString(target, kTimeFormat));
    }
    if (!m_timer->isActive()) {
        m_timer->start();
        qDebug() << "*** start timer";
    }
}

// Asks the open play to go on from the given time and ends the play if that is refused at once, so
// callers have to check m_playID again afterwards.
void simpPlayback::reposPlayback(const QString &time)
{
    devBase *c = conn();
    if (!m_playID || !c)
        return;
    const QJsonObject json{{QStringLiteral("curDateTime"), time}};
    // The seek returns once the recording is asked for there; the device's
    // answer comes later as a status. A refusal here means the session has
    // no stream left to play from.
    if (c->switchRemotePlayTime(m_playID, QJsonDocument(json).toJson(QJsonDocument::Compact).constData()) != 0) {
        message(kMsgSeekRefusedEnded);
        stopPlayback();
    }
}

// The play button steps by state: stopped starts a new play, paused goes on, and playing pauses.
void simpPlayback::playback()
{
    if (m_nPlayState == kStateStopped) {
        startPlayback();
        setPlayIcon(true);
    } else if (m_nPlayState == kStatePaused) {
        setPlayMode(QStringLiteral("normal"));
        m_nPlayState = kStatePlaying;
        setPlayIcon(true);
    } else {
        setPlayMode(QStringLiteral("pause"));
        m_nPlayState = kStatePaused;
        setPlayIcon(false);
    }
}

// Switches the sound over rather than only on. With m_bSound false it sends 1, shows the volume
// icon and then sets the flag; the flag has to change last because both steps read its old value.
void simpPlayback::OpenSoundOn()
{
    if (devBase *c = conn())
        if (m_playID)
            c->soundControl(m_playID, m_bSound ? 0 : 1);
    loadIcon(m_pBtnVoice, m_bSound ? "playback/Controlbar_mute" : "playback/Controlbar_volume");
    m_bSound = !m_bSound;
    emit selCurChannel();
}

void simpPlayback::videoLostForVideoScreen(bool lost)
{
    if (lost) {
        if (m_bActive)
            playback();
    } else {
        // The returning video opens a new play from the start of the window, and startPlayback
        // closes the old one. Before the first recording is found this does nothing.
        startPlayback();
    }
}

void simpPlayback::stopPlayStream(quint64 devID, qint32 chNo)
{
    DeviceIteminfo *d = m_channel ? m_channel->getDevice() : nullptr;
    // A channel number of -1 stands for the whole device; any other number has to match the
    // channel played here.
    if (!d || d->deviceId() != devID || (chNo != -1 && quint64(chNo) != m_channel->getNO()))
        return;
    // A new session follows the device's logout (an edit of the device, a
    // new login after the device ended the session): the instant playback
    // keeps its channel, its span and the recordings found, ends its search
    // or play on the old session and goes on on the new one.
    if (m_bActive && KvSessionWait::newSessionFollows(d, chNo)) {
        // Noted once: a refused login of the wait logs out again.
        if (!m_sessionWait->waiting()) {
            // With no play open the search was still under way, so the search is what has to be
            // repeated.
            m_resumeSearch = !m_playID;
            m_resumeAt.clear();
            m_resumePaused = m_nPlayState == kStatePaused;
        }
        devBase *c = conn();
        // The play time has to be read before the play is stopped, as the play's handle is no use
        // afterwards.
        if (m_playID && c) {
            char buf[64] = {};
            if (c->getRemotePlayTime(m_playID, buf, int(sizeof buf)) >= 0)
                m_resumeAt = QString::fromLatin1(buf, int(qstrnlen(buf, sizeof buf)));
            c->stopRemotePlay(m_playID);
        }
        // stopPlayback is not used on this path: it would cancel the wait, drop the channel and
        // clear m_bActive, all of which goOnOnNewSession needs.
        m_playID = nullptr;
        stopSearch();
        m_timer->stop();
        m_pVideo->RenderImageBySdk(false);
        m_sessionWait->begin(d);
        return;
    }
    stopPlayback();
}

// Called by the session wait. Repeats the search, or rebuilds the play in steps: start, seek,
// pause, sound. The pause has to follow the start, which sets the state and the icon to playing.
void simpPlayback::goOnOnNewSession()
{
    if (!m_bActive || !m_channel)
        return;
    if (m_resumeSearch) {
        startSearch(m_pFrame, m_channel, m_begin, m_end);
        return;
    }
    startPlayback();
    if (!m_playID)
        return;
    if (!m_resumeAt.isEmpty())
        reposPlayback(m_resumeAt);
    // The seek may have been refused and the play closed with it, leaving nothing to pause or give
    // sound to.
    if (!m_playID)
        return;
    if (m_resumePaused) {
        setPlayMode(QStringLiteral("pause"));
        m_nPlayState = kStatePaused;
        setPlayIcon(false);
    }
    // The sound the operator had on (its button still shows it on).
    if (m_bSound) {
        if (devBase *c = conn())
            c->soundControl(m_playID, 1);
    }
}

void simpPlayback::recvsimpvideomsg(unsigned char msg)
{
    // The message was queued from the player's thread, so the play may have been closed before it
    // arrives.
    if (msg != kPlayerReset || !m_playID)
        return;
    if (devBase *c = conn())
        qInfo() << "simpPlayback playreset res:" << c->playreset(m_playID, nullptr);
}

// Accepting moves over the control bar keeps them from the parent widget; ignored ones elsewhere
// are passed on to it.
void simpPlayback::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pControlBar->geometry().contains(event->pos()))
        event->accept();
    else
        event->ignore();
}
