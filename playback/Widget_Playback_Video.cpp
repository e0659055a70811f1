#include "Widget_Playback_Video.h"

#include "DeviceIteminfo.h"
#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvPreviewEnv.h"
#include "KvSessionWait.h"
#include "Model_MsgHelper.h"
#include "Widget_Playback_TimeCtrl.h"
#include "Widget_Video.h"
#include "kvTreeModel.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvPlaySecond.h"
#include "kvPlaybackCommon.h"
#include "kvPlaybackWindowRules.h"
#include "kvRecordBars.h"
#include "kvChannelOperationLog.h"
#include "widget_playback_SmartRect.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kTitleTimerMs = 1000;
constexpr int kTitleHeight = 20;
constexpr int kFormWidth = 400;
constexpr int kFormHeight = 269;
constexpr int kTimeBoxRightMargin = 3;
constexpr int kTextWindow = 310;
constexpr int kMsgNoPlaybackRight = 252;
// After a move while paused the title follows the picture of the new place
// as soon as it is drawn, looked at in these steps (not at the next second).
constexpr int kSeekTitleStepMs = 40;
constexpr int kSeekTitleSteps = 75;

void titleOnceMoved(QPointer<Widget_Playback_Video> w, void *handle, int step)
{
    QTimer::singleShot(kSeekTitleStepMs, w, [w, handle, step] {
        if (!w || w->playHandle() != handle)
            return;
        const QString before = w->titleTime();
        w->SetTitelTime();
        if (w->titleTime() == before && step + 1 < kSeekTitleSteps)
            titleOnceMoved(w, handle, step + 1);
    });
}
constexpr int kNoRightMs = 3000;

using kvpb::kSpeeds;
constexpr int kFirstFast = 6;
constexpr int kLastFast = 9;
constexpr int kFirstSlow = 4;
constexpr int kLastSlow = 1;

} // namespace

Widget_Playback_Video::Widget_Playback_Video(QWidget *parent, KvIndexObject *selection)
    : QFrame(parent), m_selection(selection)
{
    setObjectName(QStringLiteral("Widget_Playback_Video"));
    resize(kFormWidth, kFormHeight);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setWindowTitle(QStringLiteral("Frame"));
    setAcceptDrops(true);
    setAttribute(Qt::WA_MouseTracking);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Title bar: the window's number on the left, the play time and the
    // speed on the right.
    auto *titleRow = new QWidget(this);
    titleRow->setObjectName(QStringLiteral("titlebar"));
    titleRow->setFixedHeight(kTitleHeight);
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    titleLayout->setContentsMargins(0, 0, 0, 0);
    m_windowLabel = new QLabel(QStringLiteral("Window01"), titleRow);
    m_windowLabel->setObjectName(QStringLiteral("window"));
    titleLayout->addWidget(m_windowLabel);
    titleLayout->addItem(new QSpacerItem(233, kTitleHeight, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *timeBox = new QHBoxLayout;
    timeBox->setObjectName(QStringLiteral("horizontalLayout"));
    const QMargins box = timeBox->contentsMargins();
    timeBox->setContentsMargins(box.left(), box.top(), kTimeBoxRightMargin, box.bottom());
    m_title = new QLabel(QStringLiteral("0000-00-00 00:00:00"), titleRow);
    m_title->setObjectName(QStringLiteral("datetime"));
    m_speedLabel = new QLabel(titleRow);
    m_speedLabel->setObjectName(QStringLiteral("speed"));
    timeBox->addWidget(m_title);
    timeBox->addItem(new QSpacerItem(13, kTitleHeight, QSizePolicy::Fixed, QSizePolicy::Minimum));
    timeBox->addWidget(m_speedLabel);
    titleLayout->addLayout(timeBox);
    layout->addWidget(titleRow);
    m_sessionWait = new KvSessionWait(this, [this] { playOnNewSession(); });
    m_limitTimer = new QTimer(this);
    m_limitTimer->setSingleShot(true);
    connect(m_limitTimer, &QTimer::timeout, this, &Widget_Playback_Video::onLimitTimeout);
    // The player draws into this native window.
    m_video = new Widget_Video(this);
    m_video->setObjectName(QStringLiteral("video"));
    m_video->setAttribute(Qt::WA_NativeWindow);
    m_video->installEventFilter(this);
    layout->addWidget(m_video, 1);
    m_titleTimer = new QTimer(this);
    m_titleTimer->setInterval(kTitleTimerMs);
    // A style sheet that names "datetime" styles the speed as well.
    m_speedLabel->setObjectName(QStringLiteral("datetime"));
    m_video->RenderImageBySdk(false);
    m_title->setText(emptyTimeText());
    connect(m_titleTimer, &QTimer::timeout, this, &Widget_Playback_Video::SetTitelTime);
    // The draw callback's message, sent on the player's thread, is handled
    // on the GUI thread.
    connect(this, &Widget_Playback_Video::sendvideomsg, this, &Widget_Playback_Video::recvvideomsg,
            Qt::UniqueConnection);
    // No frame style yet: the first change of the selection sets it.
}

QString Widget_Playback_Video::emptyTimeText()
{
    QString date = KvDate::DisplayDateFormat(KvDate::FULL_DATE);
    date.replace(QLatin1String("yyyy"), QLatin1String("0000"));
    date.replace(QLatin1String("MM"), QLatin1String("00"));
    date.replace(QLatin1String("dd"), QLatin1String("00"));
    return date + QStringLiteral(" 00:00:00");
}

void Widget_Playback_Video::setWndIndex(int index)
{
    m_wndIndex = index;
    m_windowLabel->setText(QStringLiteral("%1 %2").arg(LoadStringFromID(kTextWindow)).arg(index + 1));
}

QString Widget_Playback_Video::windowLabel() const { return m_windowLabel->text(); }

QString Widget_Playback_Video::timeLabel() const { return m_title->text(); }

Widget_Playback_Video::~Widget_Playback_Video()
{
    stop();
    installDrawing(false);
    deleteToolsState();
    if (m_selection && m_selection->m_pCurWnd == this)
        m_selection->m_pCurWnd = nullptr;
}

devBase *Widget_Playback_Video::device() const
{
    DeviceIteminfo *d = m_channel ? m_channel->getDevice() : nullptr;
    return d ? d->m_conn : nullptr;
}

void Widget_Playback_Video::setChannel(kvChannelData *channel)
{
    // A new binding starts without files, also for the channel it had: the
    // pop-up window appends the one record it plays next.
    dropLocalFiles();
    m_sessionWait->cancel();
    m_resumeOnSession = false;
    m_channel = channel;
    m_bDayExceeded = false;
    // A window of a device that logs out, or of a channel that goes, lets go
    // of it.
    if (DeviceIteminfo *d = channel ? channel->getDevice() : nullptr)
        if (m_bRemote)
            connect(d, &DeviceIteminfo::DevLogout, this, &Widget_Playback_Video::stopPlayBackStream, Qt::UniqueConnection);
}

void Widget_Playback_Video::stopPlayBackStream(quint64 devID, qint32 chNo)
{
    DeviceIteminfo *d = m_channel ? m_channel->getDevice() : nullptr;
    if (!d || d->deviceId() != devID || (chNo != -1 && quint64(chNo) != m_channel->getNO()))
        return;
    if (m_bRemote && KvSessionWait::newSessionFollows(d, chNo)) {
        waitForNewSession(d);
        return;
    }
    m_sessionWait->cancel();
    m_resumeOnSession = false;
    m_titleTimer->stop();
    stop();
    const quint64 no = m_channel->getNO();
    m_dev = nullptr;
    dropLocalFiles();
    m_channel = nullptr;
    if (Model_ServiceLocator::kv_nLoginType == 0)
        if (kvTreeModel *model = Model_ServiceLocator::getGroupModel())
            model->removePbCkChannel(int(devID), int(no));
    if (m_timeCtrl) {
        m_ctrlBarAllowed = false;
        m_timeCtrl->ClearWndRecFile(m_wndIndex);
    }
    emit updatePbPlayState();
}

bool Widget_Playback_Video::waitsForSession() const { return m_sessionWait->waiting(); }

void Widget_Playback_Video::waitForNewSession(DeviceIteminfo *device)
{
    // The window keeps its channel, its recordings on the time line and its
    // tick in the tree: the new session plays them again where they were.
    const bool played = m_playHandle != nullptr;
    if (played) {
        QTime at = kvpb::remotePlaySecond(m_dev, m_playHandle).time();
        if (!at.isValid() && m_timeCtrl)
            at = m_timeCtrl->getCurPlayTime(m_wndIndex);
        m_resumeOnSession = true;
        m_resumeTime = at;
        m_resumePaused = m_bPause;
        m_resumeSound = m_bSoundOn;
        m_recordAgain = m_bRecording;
    }
    m_titleTimer->stop();
    stop();
    m_dev = nullptr;
    // The clip ends with the old session; it goes on in a new file on the
    // new one (recordAgainOnNewSession).
    constexpr int kMsgClipEndedForSession = 4450;
    constexpr int kClipNoticeMs = 3000;
    if (played && m_recordAgain)
        Msg()->setMsg(LoadStringFromID(kMsgClipEndedForSession), false, 0, false, kClipNoticeMs, true);
    m_sessionWait->begin(device);
    emit sessionEnded(played);
}

void Widget_Playback_Video::playOnNewSession()
{
    m_dev = device();
    const bool resume = m_resumeOnSession;
    m_resumeOnSession = false;
    // In synchronous play the page starts the windows together.
    if (resume && !m_bSyncPlay && !m_playHandle && play()) {
        if (m_resumeSound)
            openSound();
        if (m_resumeTime.isValid())
            changeVideoPlayTime(m_resumeTime);
        if (m_resumePaused)
            pause(QStringLiteral("pause"));
    }
    if (!m_bSyncPlay)
        recordAgainOnNewSession();
    else
        m_recordAgain = m_recordAgain && resume;
    emit sessionBack();
}

void Widget_Playback_Video::clearChannel()
{
    m_sessionWait->cancel();
    m_resumeOnSession = false;
    stop();
    dropLocalFiles();
    // A window whose search found recordings keeps its channel.
    if (m_ctrlBarAllowed)
        return;
    m_dev = nullptr;
    m_channel = nullptr;
}

void Widget_Playback_Video::setStartRecoedInfo(const QString &begin, const QString &end, const QString &streamType,
                                               qulonglong recordType, const QJsonArray &recordTypeEx)
{
    m_beginTime = begin;
    m_endTime = end;
    m_streamType = streamType;
    m_recordType = recordType;
    m_recordTypeEx = recordTypeEx;
}

bool Widget_Playback_Video::isSelected() const { return m_selection && m_selection->m_pCurWnd == this; }

void Widget_Playback_Video::setSelected(bool select)
{
    // The window of the pop-up playback window is never selected.
    if (m_bInPopup || !m_selection)
        return;
    // Sound follows the selection: the window that was selected (this one
    // too, when it is selected again) loses its frame and its sound.
    if (Widget_Playback_Video *old = m_selection->m_pCurWnd) {
        old->selected(false);
        old->closeSound();
    }
    if (!select) {
        m_selection->m_pCurWnd = nullptr;
        return;
    }
    selected(true);
    m_selection->m_pCurWnd = this;
    // The time line shows the selected window's bar.
    if (m_timeCtrl)
        m_timeCtrl->setCurSelWnd(m_wndIndex);
    emit curIndexChanged(m_wndIndex);
    // The speed the window runs at: a single frame step, a ladder step or the chosen code.
    if (m_bSingleFrame)
        emit updateVideoSpeed(kSingleFrameSpeed);
    else if (m_fastStep != kNormalSpeed)
        emit updateVideoSpeed(quint32(m_fastStep));
    else if (m_slowStep != kNormalSpeed)
        emit updateVideoSpeed(quint32(m_slowStep));
    else
        emit updateVideoSpeed(m_speed);
}

void Widget_Playback_Video::selected(bool on)
{
    setStyleSheet(on ? QStringLiteral("QFrame#Widget_Playback_Video{border:1px solid rgb(255,153,0);}")
                     : QStringLiteral("QFrame#Widget_Playback_Video{border:1px solid rgb(0,0,0);}"));
}

bool Widget_Playback_Video::play()
{
    if (!m_channel)
        return false;
    if (m_playHandle)
        return true;
    // The account's playback right of the channel: workstation recordings
    // have a right of their own.
    if (!KvPreviewEnv::hasRight(m_bRemote ? KvPreviewEnv::Playback : KvPreviewEnv::LocalPlayback, m_channel)) {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(LoadStringFromID(kMsgNoPlaybackRight), false, 0, false, kNoRightMs, true);
        return false;
    }
    // Device recordings play what the time line holds for the window;
    // workstation files play the window's own file list.
    if (m_bRemote && (!m_timeCtrl || m_timeCtrl->getAllRecFilesCount(m_wndIndex) == 0))
        return false;
    m_dev = device();
    if (!m_bRemote) {
        m_playHandle = startLocalSession();
        if (!m_playHandle)
            return false;
        return startedPlaying();
    }
    if (!m_dev)
        return false;
    QJsonObject request{{QStringLiteral("channel"), double(m_channel->getNO())},
                        {QStringLiteral("record type"), double(m_recordType)},
                        {QStringLiteral("stream type"), m_streamType},
                        {QStringLiteral("begin time"), m_beginTime},
                        {QStringLiteral("end time"), m_endTime},
                        {QStringLiteral("sync play"), m_bSyncPlay},
                        {QStringLiteral("strategy"), kvpb::playStrategy()}};
    if (!m_recordTypeEx.isEmpty())
        request.insert(QStringLiteral("record type ex"), m_recordTypeEx);
    // The recordings in the session's span: the player waits out a still
    // stretch inside one and goes through the time between two.
    if (m_toldRecordings != ToldRecordings::None) {
        QList<RecordDetailRsp> found = m_foundRecordings;
        if (m_toldRecordings == ToldRecordings::TimeLine) {
            found.clear();
            if (const QList<_recfile_info_t> *files = m_timeCtrl->getAllRecFiles(m_wndIndex))
                for (const _recfile_info_t &f : *files)
                    found.append(f.detail);
        }
        QJsonArray recordings;
        for (const RecordDetailRsp &d : qAsConst(found)) {
            // Texts of one fixed layout: they order as the times do.
            QString begin = kvrecordbars::dateTimeText(d.begin);
            QString end = kvrecordbars::dateTimeText(d.end);
            if (!m_beginTime.isEmpty() && begin < m_beginTime)
                begin = m_beginTime;
            if (!m_endTime.isEmpty() && end > m_endTime)
                end = m_endTime;
            if (begin < end)
                recordings.append(QJsonObject{{QStringLiteral("begin time"), begin}, {QStringLiteral("end time"), end}});
        }
        request.insert(QStringLiteral("recordings"), recordings);
    }
    const QByteArray text = kvpb::compact(request);
    _Stream_Params_ p;
    p.receiver = this;
    p.user = this;
    p.json = text.constData();
    p.window = reinterpret_cast<void *>(m_video->winId());
    m_playHandle = m_dev->startRemotePlay(p);
    if (!m_playHandle) {
        qDebug() << "play" << 1010 << "play fish Fail";
        return false;
    }
    return startedPlaying();
}

void Widget_Playback_Video::tellTimeLineRecordings()
{
    m_toldRecordings = ToldRecordings::TimeLine;
    m_foundRecordings.clear();
}

void Widget_Playback_Video::tellFoundRecordings(const QList<RecordDetailRsp> &found)
{
    m_toldRecordings = ToldRecordings::Found;
    m_foundRecordings = found;
}

void Widget_Playback_Video::tellNoRecordings()
{
    m_toldRecordings = ToldRecordings::None;
    m_foundRecordings.clear();
}

bool Widget_Playback_Video::startedPlaying()
{
    m_openFailures = 0;
    m_streamFailTold = false;
    m_bPlaying = true;
    m_bPause = false;
    m_playState = kvpb::kPlayStatePlaying;
    m_titleTimer->start();
    // Other makers' players and the workstation player draw at once; the
    // line's own devices say so when their first picture is rendered.
    DeviceIteminfo *device = m_channel ? m_channel->getDevice() : nullptr;
    if (!m_bRemote || (device && DeviceIteminfo::getVendor(device->getfactoryType()) != 0))
        m_video->RenderImageBySdk(true);
    toolsSessionChanged(true);
    if (m_timeCtrl)
        m_timeCtrl->ShowPointer(m_wndIndex, true, m_bSyncPlay);
    kvchlog::write(m_bRemote ? kvchlog::Operation::StartRemotePlayback : kvchlog::Operation::StartLocalPlayback,
                   m_channel);
    if (!m_bInPopup && (isSelected() || (m_bRemote && m_bSmart)))
        emit updateVideoSpeed(m_speed);
    if (needsP2pLimit())
        m_limitTimer->start(kP2pLimitMs);
    update();
    return true;
}

void Widget_Playback_Video::stop()
{
    if (!m_bPlaying && !m_playHandle) {
        m_bStopped = false;
        return;
    }
    emit stopRepeatVistorPlaybackSig();
    m_bStopped = true;
    // Clip, zoom and cut-out end before the session does.
    if (m_bRecording)
        record();
    if (m_bZoom)
        videoZoom();
    if (m_bScreenShot)
        videoScreenShot(false);
    toolsSessionChanged(false);
    closeSound();
    if (m_playHandle && !m_bRemote) {
        // A workstation window's session is its own also in synchronous
        // play: ending it takes it out of the page's group. A group the
        // page ended first has ended it already.
        if (devBase::isLocalSessionExist(m_playHandle))
            devBase::stopLocalPlay(localVendor(), m_playHandle);
        if (m_channel)
            kvchlog::write(kvchlog::Operation::StopLocalPlayback, m_channel);
    } else if (m_playHandle && m_dev) {
        if (m_channel)
            kvchlog::write(kvchlog::Operation::StopRemotePlayback, m_channel);
        // A synchronous session is ended by the page that started it.
        if (!m_bSyncPlay)
            m_dev->stopRemotePlay(m_playHandle);
    }
    clearData();
}

void Widget_Playback_Video::clearData()
{
    m_bPlaying = false;
    m_bPause = false;
    m_speed = kNormalSpeed;
    m_slowStep = kNormalSpeed;
    m_fastStep = kNormalSpeed;
    m_reverseStep = 0;
    m_bSingleFrame = false;
    m_bFisheyeMode = false;
    m_bPortraitFrame = false;
    m_bFileSwitched = false;
    m_titleTimer->stop();
    m_limitTimer->stop();
    m_video->RenderImageBySdk(false);
    m_playHandle = nullptr;
    resetSmartFollow();
    m_speedLabel->clear();
    m_playTime.clear();
    if (m_timeCtrl) {
        m_timeCtrl->ShowPointer(m_wndIndex, false, m_bSyncPlay);
        m_restoreTime = m_timeCtrl->getCurPlayTime(m_wndIndex);
        m_timeCtrl->SetPointerPos(m_wndIndex, 0, 0, 0, m_bSyncPlay);
    }
    m_title->setText(emptyTimeText());
    update();
    if (m_smartRect)
        m_smartRect->hide();
    emit SmartPlaySig(false);
    reportSpeed(m_speed);
}

// The page follows the selected window's speed (and a smart search's
// window's); the pop-up window follows its own.
void Widget_Playback_Video::reportSpeed(unsigned char code)
{
    if (m_bInPopup && !m_bSmart)
        emit updateFisheyeWidgetSpeed(code);
    else if (m_bSmart || isSelected())
        emit updateVideoSpeed(code);
}

int Widget_Playback_Video::SetVideoPlayMode(const QString &operation)
{
    return sessionPlayMode(kvpb::compact(QJsonObject{{QStringLiteral("operation type"), operation}}));
}

int Widget_Playback_Video::pause(const QString &op)
{
    if (!m_playHandle || !m_channel)
        return -1;
    const int r = SetVideoPlayMode(op);
    if (r >= 0) {
        m_bPause = op != QLatin1String("normal");
        if (m_bPause) {
            m_playState = kvpb::kPlayStatePaused;
            // The held picture's second at once: the title timer would name
            // it only at its next tick, up to a second later.
            QDateTime t;
            QDateTime fileStart;
            if (sessionTime(t, fileStart))
                showTitleTime(t);
        }
    }
    return r;
}

int Widget_Playback_Video::normalPlay()
{
    if (!m_playHandle)
        return -1;
    m_bBackToNormal = true;
    const int r = SetVideoPlayMode(QStringLiteral("normal"));
    if (r == 0) {
        m_bPause = false;
        m_speedLabel->clear();
        m_playState = kvpb::kPlayStatePlaying;
    }
    return r;
}

int Widget_Playback_Video::sendSpeed(int code)
{
    const int r = SetVideoPlayMode(QLatin1String(kSpeeds[code].operation));
    if (r == 0) {
        m_speedLabel->setText(QLatin1String(kSpeeds[code].label));
        m_bPause = false;
        m_playState = kvpb::kPlayStatePaused;
        m_speed = static_cast<unsigned char>(code);
        if (isSelected())
            emit updateVideoSpeed(m_speed);
    }
    return r;
}

int Widget_Playback_Video::slower()
{
    if (!m_playHandle || !m_channel)
        return -1;
    int previous = m_slowStep;
    int step = m_slowStep <= kLastSlow || m_slowStep > kNormalSpeed ? kFirstSlow : m_slowStep - 1;
    if (m_bSingleFrame) {
        // Leaving single frame restarts the ladder.
        m_bSingleFrame = false;
        m_bBackToNormal = false;
        previous = kNormalSpeed;
        step = kFirstSlow;
    } else if (m_bBackToNormal) {
        m_bBackToNormal = false;
        step = kFirstSlow;
    }
    m_slowStep = step;
    m_fastStep = kNormalSpeed;
    m_reverseStep = 0;
    const int r = sendSpeed(step);
    if (r != 0)
        m_slowStep = previous;
    return r;
}

int Widget_Playback_Video::faster()
{
    if (!m_playHandle || !m_channel)
        return -1;
    int previous = m_fastStep;
    int step = m_fastStep >= kLastFast || m_fastStep < kNormalSpeed ? kFirstFast : m_fastStep + 1;
    if (m_bSingleFrame) {
        // Leaving single frame restarts the ladder.
        m_bSingleFrame = false;
        m_bBackToNormal = false;
        previous = kNormalSpeed;
        step = kFirstFast;
    } else if (m_bBackToNormal) {
        m_bBackToNormal = false;
        step = kFirstFast;
    }
    m_fastStep = step;
    m_slowStep = kNormalSpeed;
    m_reverseStep = 0;
    const int r = sendSpeed(step);
    if (r != 0)
        m_fastStep = previous;
    return r;
}

void Widget_Playback_Video::setVideoSpeed(unsigned char code)
{
    if (!m_playHandle || !m_channel || code == 0 || code > 10)
        return;
    const int operation = code == 10 ? int(kNormalSpeed) : int(code);
    const int r = SetVideoPlayMode(QLatin1String(kSpeeds[operation].operation));
    if (r < 0)
        return;
    m_speed = code;
    m_bPause = false;
    m_bSingleFrame = false;
    m_speedLabel->setText(QLatin1String(kSpeeds[operation].label));
    if (code != kNormalSpeed)
        m_playState = kvpb::kPlayStatePaused;
    reportSpeed(m_speed);
}

void Widget_Playback_Video::changeVideoPlayTime(const QTime &time)
{
    // Only a time inside the window's recordings is a place to go to; a
    // window that does not play starts there. A paused window stays paused
    // and shows the picture of the new time: the seek empties its player,
    // which then draws the first picture of the new place once (the picture
    // held before would show another time than the time line).
    if (!time.isValid() || !m_timeCtrl || !m_timeCtrl->IsValidTime(m_wndIndex, time))
        return;
    if (!m_playHandle)
        play();
    if (!m_playHandle)
        return;
    const QDate day = QDateTime::fromString(m_beginTime, QLatin1String(kvpb::kDateTimeFormat)).date();
    if (!m_bRemote) {
        seekLocal(QDateTime(day, time));
        return;
    }
    if (!m_dev)
        return;
    const QString when = KvDateTime::toString(QDateTime(day, time), QLatin1String(kvpb::kDateTimeFormat));
    const QByteArray text = kvpb::compact(QJsonObject{{QStringLiteral("curDateTime"), when}});
    // The seek returns once the recording is asked for there; the device's
    // answer comes later as a status (a refusal: onRemoteStatus). The
    // pointer follows at the next title update, from the session's time
    // (the place played on when the device refused the new one).
    if (m_dev->switchRemotePlayTime(m_playHandle, text.constData()) != 0) {
        // The session has no stream left to play from.
        showStatusMessage(kMsgSeekRefusedEnded);
        endByStatus();
    } else if (m_bPause) {
        titleOnceMoved(this, m_playHandle, 0);
    }
}

void Widget_Playback_Video::openSound()
{
    if (!m_channel || !m_playHandle || (m_bRemote && !m_dev))
        return;
    const int r = m_bRemote ? m_dev->soundControl(m_playHandle, 1)
                            : devBase::setLocalPlaySound(localVendor(), m_playHandle, true);
    if (r != 0)
        return;
    m_bSoundOn = true;
    emit updateVideoSound(true);
}

void Widget_Playback_Video::closeSound()
{
    if (!m_bSoundOn)
        return;
    const bool closed = m_playHandle && m_channel &&
                        (m_bRemote ? m_dev && m_dev->soundControl(m_playHandle, 0) == 0
                                   : devBase::setLocalPlaySound(localVendor(), m_playHandle, false) == 0);
    if (closed || !m_playHandle) {
        m_bSoundOn = false;
        emit updateVideoSound(false);
    }
}

QString Widget_Playback_Video::StringToInt() const
{
    if (m_streamType == QLatin1String("main stream"))
        return QStringLiteral("0");
    if (m_streamType == QLatin1String("sub stream"))
        return QStringLiteral("1");
    return QString();
}

int Widget_Playback_Video::getRemoteVolume() const
{
    return m_channel && m_playHandle && m_dev ? m_dev->getVolume(m_playHandle) : 0;
}

void Widget_Playback_Video::SwitchPainter(bool PaintLoading) { m_video->RenderImageBySdk(!PaintLoading); }

void Widget_Playback_Video::setVolume(int volume)
{
    if (m_channel && m_playHandle && !m_bRemote)
        devBase::setLocalPlayVolume(localVendor(), m_playHandle, volume);
    else if (m_channel && m_playHandle && m_dev)
        m_dev->setVolume(m_playHandle, volume);
}

QString Widget_Playback_Video::titleTime() const { return m_playTime; }

QDateTime Widget_Playback_Video::getCurRemoteTime() const
{
    if (m_bRemote && !m_dev)
        return QDateTime::currentDateTime();
    char buffer[kvpb::kTimeBufferBytes] = {};
    const int r = m_bRemote ? m_dev->getRemotePlayTime(m_playHandle, buffer, kvpb::kTimeBufferBytes)
                            : devBase::getLocalCurTime(localVendor(), m_playHandle, buffer, kvpb::kTimeBufferBytes);
    if (r != 0)
        return QDateTime::currentDateTime();
    buffer[kvpb::kTimeBufferBytes - 1] = 0;
    return QDateTime::fromString(QString::fromUtf8(buffer), QLatin1String(kvpb::kDateTimeFormat));
}

bool Widget_Playback_Video::sessionTime(QDateTime &t, QDateTime &fileStart)
{
    if (!m_bRemote)
        return localTitleTime(t, fileStart);
    t = kvpb::remotePlaySecond(m_dev, m_playHandle);
    return t.isValid();
}

void Widget_Playback_Video::showTitleTime(const QDateTime &t)
{
    m_playTime = KvDateTime::toString(t, QLatin1String(kvpb::kDateTimeFormat));
    m_title->setText(KvDateTime::display(t, KvDateTime::DisplayDateTimeFormat(KvDate::FULL_DATE)));
}

void Widget_Playback_Video::SetTitelTime()
{
    if (!m_bPlaying || !m_playHandle)
        return;
    QDateTime t;
    QDateTime fileStart;
    if (!sessionTime(t, fileStart))
        return;
    showTitleTime(t);
    const QDateTime end = QDateTime::fromString(m_endTime, QLatin1String(kvpb::kDateTimeFormat));
    // Playback ends with the last whole second of the span.
    const auto reachedEnd = [&end](const QDateTime &at) { return end.isValid() && !(at.addSecs(1) < end); };
    // Smart-search playback skips the gaps between the hits.
    QDateTime jump;
    const bool jumps = m_bSmartSearch && m_timeCtrl && reviseSmartRecordPlay(t, jump) && jump.isValid();
    const bool ownPointer = m_timeCtrl && !m_bSyncPlay;
    if (!jumps && !m_bFileSwitched) {
        if (ownPointer)
            m_timeCtrl->SetPointerPos(m_wndIndex, t.time().hour(), t.time().minute(), t.time().second(), false);
        if (reachedEnd(t))
            stop();
        return;
    }
    // The position to go on from is reported, and the page seeks there.
    if (ownPointer) {
        if (!m_bRemote && fileStart.isValid()) {
            // The player went on with the next file: it starts at the
            // wall-clock start of that file.
            m_bFileSwitched = false;
            const QTime at = fileStart.time();
            m_timeCtrl->SetPointerPos(m_wndIndex, at.hour(), at.minute(), at.second(), false);
            emit SendChangeSmartRecordPos(at, m_wndIndex, false);
            if (reachedEnd(fileStart)) {
                stop();
                return;
            }
        } else if (jumps) {
            const QTime at = jump.time();
            m_timeCtrl->SetPointerPos(m_wndIndex, at.hour(), at.minute(), at.second(), false);
            emit SendChangeSmartRecordPos(at, m_wndIndex, false);
        }
    }
    if (jumps && end.isValid() && !(jump < end))
        stop();
}

void Widget_Playback_Video::setTimeControl(Widget_Playback_TimeCtrl *control)
{
    if (m_timeCtrl)
        disconnect(this, &Widget_Playback_Video::SendChangeSmartRecordPos, m_timeCtrl.data(),
                   &Widget_Playback_TimeCtrl::SendChangePos);
    m_timeCtrl = control;
    if (control)
        connect(this, &Widget_Playback_Video::SendChangeSmartRecordPos, control, &Widget_Playback_TimeCtrl::SendChangePos,
                Qt::UniqueConnection);
}

void Widget_Playback_Video::setSyncPlaySpeed(const QString &label)
{
    if (m_bPlaying)
        m_speedLabel->setText(label);
}

void Widget_Playback_Video::customEvent(QEvent *event)
{
    const int type = int(event->type());
    if (type != kvevent::RemotePlaybackStatus && type != kvevent::LocalPlayStatus)
        return QFrame::customEvent(event);
    auto *e = static_cast<QDevDataEvent *>(event);
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(e->data ? e->data : "")).object();
    if (o.isEmpty())
        return;
    const QString status = o.value(QStringLiteral("status")).toString();
    if (status.contains(QLatin1String("frame_info"))) {
        const QJsonObject info =
            QJsonDocument::fromJson(status.toUtf8()).object().value(QStringLiteral("frame_info")).toObject();
        if (!info.isEmpty()) {
            // A portrait picture keeps its own proportion.
            if (info.value(QStringLiteral("width")).toInt() < info.value(QStringLiteral("height")).toInt()) {
                swtichDisplayScale(1); // "picture proportion"
                m_bPortraitFrame = true;
            }
            return;
        }
    }
    // Remote and workstation sessions alike: the clip's file takes no more.
    if (status == QLatin1String("file write failed"))
        return clipWriteFailed();
    if (type == kvevent::LocalPlayStatus)
        return onLocalStatus(status);
    qDebug() << "Widget_Playback_Video status:" << status << "chn:" << (m_channel ? qint64(m_channel->getNO()) : -1);
    onRemoteStatus(status);
}

void Widget_Playback_Video::showStatusMessage(int id)
{
    if (Model_MsgHelper *m = Msg())
        m->setMsg(LoadStringFromID(id), kStatusMessageMs);
}

void Widget_Playback_Video::endByStatus()
{
    // A synchronous session is the page's: the window keeps it.
    if (m_bSyncPlay)
        return;
    stop();
    emit otherClientPbNow();
}

void Widget_Playback_Video::onRemoteStatus(const QString &status)
{
    if (status == QLatin1String("not enough bandwidth")) {
        stop();
        showStatusMessage(kMsgNoBandwidth);
    } else if (status == QLatin1String("file play end") || status == QLatin1String("record no data")) {
        // "record no data" ends it too: the device sends nothing, and a
        // window still "playing" would show the failed session as running.
        endByStatus();
    } else if (status == QLatin1String("device playback")) {
        showStatusMessage(kMsgDevicePlayback);
        endByStatus();
    } else if (status == QLatin1String("normal frame") || status == QLatin1String("fisheye frame")) {
        if (m_channel)
            setFisheyeModeRsp(m_channel->getPlayBackFishMode());
    } else if (status == QLatin1String("create decoder failed")) {
        showStatusMessage(kMsgDecoderFailed);
        endByStatus();
    } else if (status == QLatin1String("render picture")) {
        if (m_bPlaying && m_playHandle)
            m_video->RenderImageBySdk(true);
    } else if (status == QLatin1String(KV_STATUS_SEEK_REFUSED)) {
        showStatusMessage(kMsgSeekRefused);
    } else if (status == QLatin1String(KV_STATUS_SEEK_REFUSED_ENDED)) {
        // Told once: the stream's later attempts say no more.
        showStatusMessage(kMsgSeekRefusedEnded);
        m_streamFailTold = true;
        endByStatus();
    } else if (status == QLatin1String("open stream success")) {
        m_openFailures = 0;
    } else if (status == QLatin1String("open stream failed")) {
        // The stream is asked for again every second; one the device keeps
        // refusing (an answer the client does not know) would leave the
        // window black, counted as playing: the operator is told, and the
        // window stops (a synchronous member is the page's, told once).
        if (++m_openFailures < kOpenFailuresTold)
            return;
        if (!m_streamFailTold)
            showStatusMessage(kMsgStreamNotOpened);
        m_streamFailTold = true;
        endByStatus();
    }
}


