// Play controls of the local playback page: the selected window alone, or
// one synchronous playback of every window with files.
#include "Widget_LocalPlayback.h"

#include "CXmlLanguage.h"
#include "KvCalendars.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "KvVolumeWidget.h"
#include "ResFun.h"
#include "Widget_LocalPlayback_Controlbar.h"
#include "Widget_LocalPlayback_Fisheye.h"
#include "Widget_LocalPlayback_TimeCtrl.h"
#include "Widget_LocalPlayback_Videos.h"
#include "Widget_Playback_PlayControl.h"
#include <QStackedWidget>
#include "devBase.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {

// One size serves the buffer, the device call that fills it and the bounded read in onSyncClock,
// so the three cannot drift apart.
constexpr int kLcTimeBuffer = 64;
// Speeds are steps 1 to 9 and index kLcSteps: 5 is normal, 6 to 9 get faster, 4 down to 1 get
// slower.
constexpr int kLcNormal = 5;
constexpr int kLcFirstFast = 6;
constexpr int kLcFirstSlow = 4;
const char *const kLcTimeFormat = "yyyy-MM-dd hh:mm:ss";

// One speed step: the icon name for the speed button, the text emitted through updateSyncSpeed,
// and the operation text that sendSyncMode puts into its command.
struct LcStep {
    const char *image;
    const char *shown;
    const char *command;
};
// The position in the table is the step number, so the order of the rows matters: step 7 is "4
// times faster" and step 3 is "4 times slower". Row 0 repeats the normal speed as a fallback for
// numbers outside 1 to 9.
constexpr LcStep kLcSteps[] = {{"playback/faster_nor", "", "normal"},
                               {"playback/slower_16", ">>1/16", "16 times slower"},
                               {"playback/slower_8", ">>1/8", "8 times slower"},
                               {"playback/slower_4", ">>1/4", "4 times slower"},
                               {"playback/slower_2", ">>1/2", "2 times slower"},
                               {"playback/faster_nor", "", "normal"},
                               {"playback/faster_2", ">>2x", "2 times faster"},
                               {"playback/faster_4", ">>4x", "4 times faster"},
                               {"playback/faster_8", ">>8x", "8 times faster"},
                               {"playback/faster_16", ">>16x", "16 times faster"}};

// A step outside 1 to 9 falls back to row 0, so a number such as 12 gives the normal speed and not
// a read past the table.
const LcStep &lcStep(int step) { return kLcSteps[step >= 1 && step <= 9 ? step : 0]; }

void lcLoad(KvClientSvgPushBtn *b, const QString &image)
{
    b->LoadImagePath(ResFun::GetPngResUrlByName(image, true, QStringLiteral("svg")), QString(), 4, 2);
}

} // namespace

// Wraps the operation in one line of compact JSON, for example {"operation type":"pause"} followed
// by a newline, and sends it to the synchronous handle. The result goes back as it came:
// normalPlayVideo accepts only 0, while pauseVideo and setSyncSpeedOrder accept any value that is
// not negative.
int Widget_LocalPlayback::sendSyncMode(const QString &operation)
{
    // The named byte array keeps the text alive while the device call reads the raw pointer.
    const QByteArray text =
        QJsonDocument(QJsonObject{{QStringLiteral("operation type"), operation}}).toJson(QJsonDocument::Compact) + '\n';
    return devBase::setLocalPlayMode(0, m_hSync, text.constData());
}

// Sets the button's picture and the state that playOrPause reads on the next click: 0 starts, 1
// resumes at normal speed, 2 pauses. The picture shows what a click will do, so a running playback
// shows Pause. State 1 also follows a speed change or a single frame step.
void Widget_LocalPlayback::setPlayOrPauseState(bool playing, unsigned state)
{
    m_pBtnPlay->setToolTip(LoadStringFromID(playing ? 175 : 190));
    lcLoad(m_pBtnPlay, playing ? QStringLiteral("playback/Pause") : QStringLiteral("playback/Play"));
    m_nPlayState = state;
}

// Works in two passes: the first gives all buttons one value, which is off in synchronous mode,
// and the second refines it by what the current window does. With synchronous mode on, enable true
// and the current window playing, play, stop, sound, speed, faster and slower end up on, while
// fisheye and single frame stay off.
void Widget_LocalPlayback::setControlBtnEnable(bool enable)
{
    const bool e = enable && !m_bSync;
    for (KvClientSvgPushBtn *b : {m_pBtnPlay, m_pBtnStop, m_pBtnSound, m_pBtnPlaySingle, m_pBtnPlayControl, m_pBtnFaster,
                                  m_pBtnSlower, m_pBtnFisheye})
        b->setEnabled(e);
    if (e && m_pVolume->isOpen())
        m_pVolume->show();
    else if (!e)
        m_pVolume->hide();
    if (enable) {
        m_pBtnPlay->setEnabled(true);
        m_pBtnStop->setEnabled(true);
        // A window that has files but does not play leaves just play and stop usable.
        const bool w = m_pCurWnd && m_pCurWnd->m_bPlaying;
        if (!m_bSync) {
            m_pBtnFisheye->setEnabled(w);
            m_pBtnPlaySingle->setEnabled(w);
        }
        for (KvClientSvgPushBtn *b : {m_pBtnSound, m_pBtnFaster, m_pBtnSlower, m_pBtnPlayControl})
            b->setEnabled(w);
        if (!w)
            m_pVolume->hide();
        else if (m_pVolume->isOpen())
            m_pVolume->show();
    } else if (m_bSync) {
        // Even when the controls are switched off, a running synchronous playback can still be
        // paused and stopped.
        m_pBtnPlay->setEnabled(isVideoPlaying());
        m_pBtnStop->setEnabled(isVideoPlaying());
    }
}

// Dispatches on the state left by the last setPlayOrPauseState call; any value other than 0 and 1
// pauses.
void Widget_LocalPlayback::playOrPause()
{
    if (m_nPlayState == 0)
        playVideo();
    else if (m_nPlayState == 1)
        normalPlayVideo();
    else
        pauseVideo(QStringLiteral("pause"));
}

// Starts the current window alone or, in synchronous mode, every window with files under one
// shared handle. While something plays, the mode button and the calendar are locked; stopVideo
// releases them.
void Widget_LocalPlayback::playVideo()
{
    mode->setEnabled(false);
    KvCalendar *c = calendar();
    if (!m_bSync) {
        if (!m_pCurWnd)
            return;
        m_pCurWnd->play(false);
        setSoundForPlay(m_pCurWnd);
        // The window's own flags tell whether the start worked, so a window that failed to start
        // does not turn the button into Pause.
        if (m_pCurWnd->m_bPlaying && !m_pCurWnd->m_bPaused)
            setPlayOrPauseState(true, 2);
        if (c)
            c->setEnabled(false);
        setControlBtnEnable(true);
        return;
    }
    // A second start would open the windows again and append their handles to m_syncHandles twice.
    if (isVideoPlaying())
        return;
    // The single plays have to be opened first, because startLocalSyncPlay takes the list of their
    // handles. Windows without files add no handle, but are still marked as synchronous.
    for (Widget_LocalPlayback_Video *w : qAsConst(m_windows)) {
        w->m_bSync = true;
        if (m_pTimeCtrl->GetWndRecFileNum(w->getWndIndex()) > 0) {
            w->play(true);
            if (w->m_hPlay)
                m_syncHandles.append(w->m_hPlay);
        }
    }
    if (!m_hSync) {
        _Stream_Params_ params;
        // The page names itself as the receiver; customEvent answers kSyncEndEvent by calling
        // mySlot, which stops the playback.
        params.receiver = this;
        params.user = this;
        m_hSync = devBase::startLocalSyncPlay(m_syncHandles, 0, kSyncEndEvent, params);
        if (m_hSync) {
            // The timer starts only once the handle exists, since onSyncClock passes m_hSync to
            // the device without testing it.
            m_pSyncTimer->start();
            m_pTimeCtrl->ShowPointer(0, true, true);
            m_pBtnPlayControl->setEnabled(true);
            setPlayOrPauseState(true, 2);
        }
    }
    if (c)
        c->setEnabled(false);
    setControlBtnEnable(true);
}

// In single mode the window's m_bPaused decides whether the button changes; in synchronous mode
// the result of the command does. The operation text is handed on unchanged.
void Widget_LocalPlayback::pauseVideo(const QString &operation)
{
    if (!m_bSync) {
        if (!m_pCurWnd)
            return;
        m_pCurWnd->pause(operation);
        if (m_pCurWnd->m_bPaused)
            setPlayOrPauseState(false, 1);
        // The test keeps a pause from calling record() on a window that is not recording.
        if (m_pCurWnd->m_bRecording)
            m_pCurWnd->record();
        // Resuming goes through normalPlayVideo, so the icon already shows the speed that the next
        // click on play will give.
        updateSpeedIcon(kLcNormal);
        return;
    }
    // The handle is tested first, so no command goes out when no synchronous playback exists.
    if (m_hSync && sendSyncMode(operation) >= 0)
        setPlayOrPauseState(false, 1);
    for (Widget_LocalPlayback_Video *w : qAsConst(m_windows)) {
        if (w->m_bRecording)
            w->record();
        w->m_bPaused = true;
        // Each title names its held picture's second at once, not at the
        // sync timer's next tick.
        w->SetTitelTime();
    }
}

// Returns to normal speed and also serves as the resume after a pause. It sets m_bSpeedRestart so
// that the next faster or slower click begins at the first step: after 8x, a resume and one click
// on faster give 2x, not 16x.
void Widget_LocalPlayback::normalPlayVideo()
{
    if (m_bSync) {
        m_bSpeedRestart = true;
        if (sendSyncMode(QStringLiteral("normal")) == 0) {
            emit updateSyncSpeed(QString());
            setPlayOrPauseState(true, 2);
            for (Widget_LocalPlayback_Video *w : qAsConst(m_windows))
                w->m_bPaused = false;
        }
        return;
    }
    if (!m_pCurWnd)
        return;
    // The flag is kept on the page here; fasterVideo or slowerVideo hands it to the window on the
    // next click.
    m_bSpeedRestart = true;
    if (m_pCurWnd->normalPlay() == 0) {
        updateSpeedIcon(kLcNormal);
        setPlayOrPauseState(true, 2);
    }
    if (KvCalendar *c = calendar())
        c->setEnabled(false);
}

// Ends the current window's playback, or the synchronous one in a fixed order: timer, window
// operations, shared handle, then each window's own handle.
void Widget_LocalPlayback::stopVideo()
{
    mode->setEnabled(true);
    KvCalendar *c = calendar();
    if (m_bSync) {
        // Without a running synchronous playback there is nothing to tear down except the sound
        // controls.
        if (!m_hSync) {
            setSoundButtonOff();
            return;
        }
        // The page stays in synchronous mode after the stop, so the button keeps its pressed look.
        mode->setDown(true);
        // The clock has to stop before m_hSync is closed and set to null, because onSyncClock uses
        // that handle.
        m_pSyncTimer->stop();
        for (Widget_LocalPlayback_Video *w : qAsConst(m_windows))
            if (w->m_bPlaying)
                w->stopOpert();
        m_pTimeCtrl->ShowPointer(0, false, true);
        devBase::stopLocalPlay(0, m_hSync);
        // A list left filled would pass closed handles to the next startLocalSyncPlay.
        m_syncHandles.clear();
        m_hSync = nullptr;
        // The windows' plays end with the synchronous one.
        for (Widget_LocalPlayback_Video *w : qAsConst(m_windows))
            if (w->m_bPlaying) {
                // The handle is read from the window before clearData runs on it.
                devBase::stopLocalPlay(w->m_nFactoryType, w->m_hPlay);
                w->clearData();
            }
        if (c)
            c->setEnabled(true);
        // The next synchronous playback begins its speed clicks at 2x and 1/2 again.
        m_nFastStep = kLcFirstFast;
        m_nSlowStep = kLcFirstSlow;
        setPlayOrPauseState(false, 0);
    } else {
        if (!m_pCurWnd)
            return;
        m_pCurWnd->stop();
        updateSpeedIcon(kLcNormal);
        setPlayOrPauseState(false, 0);
        m_pPlayControl->SetCurPlaySpeed(kLcNormal);
        // Other windows may still be playing on their own; the mode button and the calendar stay
        // locked until the last one has stopped.
        if (isVideoPlaying())
            mode->setEnabled(false);
        else if (c)
            c->setEnabled(true);
    }
    setSoundButtonOff();
}

// Stops each playing window by itself and does not touch the shared handle; onSyncSwitch disables
// the stop-all button in synchronous mode.
void Widget_LocalPlayback::stopAllVideo()
{
    for (Widget_LocalPlayback_Video *w : qAsConst(m_windows))
        if (w->m_bPlaying)
            w->stop();
    mode->setEnabled(true);
    if (KvCalendar *c = calendar())
        c->setEnabled(true);
    setPlayOrPauseState(false, 0);
    setSoundButtonOff();
}

void Widget_LocalPlayback::playAllVideo()
{
    // Notes whether this call found a window playing after its start. When nothing started, the
    // controls stay as they were.
    bool any = false;
    for (Widget_LocalPlayback_Video *w : qAsConst(m_windows)) {
        if (w->m_bPlaying)
            continue;
        w->play(false);
        any = any || w->m_bPlaying;
    }
    if (!any)
        return;
    mode->setEnabled(false);
    setControlBtnEnable(true);
    setPlayOrPauseState(true, 2);
    if (m_pCurWnd)
        setSoundForPlay(m_pCurWnd);
}

void Widget_LocalPlayback::onBtnPlaySingleClicked()
{
    if (m_bSync || !m_pCurWnd)
        return;
    // A step holds the picture, so state 1 makes the next click on play resume through
    // normalPlayVideo.
    m_pCurWnd->single();
    if (m_pCurWnd->m_bSingleFrame)
        setPlayOrPauseState(false, 1);
}

QString Widget_LocalPlayback::syncCommandText(int step) const { return QLatin1String(lcStep(step).command); }

// Sends the step already stored in m_nFastStep or m_nSlowStep; callers set the member before the
// call and advance it afterwards. With m_nFastStep at 7 it sends "4 times faster" and emits
// ">>4x". A step on the wrong side of normal returns -1 and sends nothing.
int Widget_LocalPlayback::setSyncSpeedOrder(bool faster)
{
    const int step = faster ? m_nFastStep : m_nSlowStep;
    if ((faster && (step < kLcFirstFast || step > 9)) || (!faster && (step < 1 || step > kLcFirstSlow)))
        return -1;
    const int r = sendSyncMode(syncCommandText(step));
    if (r >= 0) {
        // State 1 makes the play button lead back to normal speed while a changed speed runs.
        setPlayOrPauseState(false, 1);
        emit updateSyncSpeed(QLatin1String(lcStep(step).shown));
    }
    return r;
}

// Repeated clicks in synchronous mode walk through steps 6, 7, 8, 9 and then 6 again, that is 2x,
// 4x, 8x, 16x and back to 2x. In single mode the window does its own stepping.
void Widget_LocalPlayback::fasterVideo()
{
    if (!m_bSync) {
        if (!m_pCurWnd)
            return;
        // The restart request is handed over once and then cleared, so further clicks let the
        // window continue from its own speed.
        m_pCurWnd->m_bSpeedRestart = m_bSpeedRestart;
        m_bSpeedRestart = false;
        m_pCurWnd->faster();
        setPlayOrPauseState(false, 1);
        return;
    }
    if (m_bSpeedRestart) {
        m_nFastStep = kLcFirstFast;
        setSyncSpeedOrder(true);
        m_nFastStep = kLcFirstFast + 1;
        m_bSpeedRestart = false;
    } else if (setSyncSpeedOrder(true) >= 0) {
        // The step moves only after a command that was accepted, so a click after a failure tries
        // the same speed again.
        m_nFastStep = m_nFastStep >= 9 ? kLcFirstFast : m_nFastStep + 1;
    }
}

// Mirror of fasterVideo: clicks walk down steps 4, 3, 2, 1 and wrap to 4, that is 1/2, 1/4, 1/8,
// 1/16 and back to 1/2.
void Widget_LocalPlayback::slowerVideo()
{
    if (!m_bSync) {
        if (!m_pCurWnd)
            return;
        m_pCurWnd->m_bSpeedRestart = m_bSpeedRestart;
        m_bSpeedRestart = false;
        m_pCurWnd->slower();
        setPlayOrPauseState(false, 1);
        return;
    }
    if (m_bSpeedRestart) {
        m_nSlowStep = kLcFirstSlow;
        setSyncSpeedOrder(false);
        m_nSlowStep = kLcFirstSlow - 1;
        m_bSpeedRestart = false;
    } else if (setSyncSpeedOrder(false) >= 0) {
        m_nSlowStep = m_nSlowStep <= 1 ? kLcFirstSlow : m_nSlowStep - 1;
    }
}

void Widget_LocalPlayback::setVideoWndSpeed(unsigned char step)
{
    if (m_bSync) {
        if (step >= 1 && step <= kLcFirstSlow) {
            // Stored before the call because setSyncSpeedOrder reads the member and takes no step
            // number.
            m_nSlowStep = step;
            setSyncSpeedOrder(false);
        } else if (step == kLcNormal) {
            normalPlayVideo();
        } else {
            if (step >= kLcFirstFast && step <= 9)
                m_nFastStep = step;
            setSyncSpeedOrder(true);
        }
        updateSpeedIcon(step);
        return;
    }
    if (!m_pCurWnd)
        return;
    m_pCurWnd->setVideoSpeed(step);
    setPlayOrPauseState(false, 1);
    // The icon follows the speed the window holds after the call, not the step that was asked for.
    updateSpeedIcon(quint8(m_pCurWnd->m_nSpeed));
}

void Widget_LocalPlayback::updateSpeedIcon(unsigned char step)
{
    lcLoad(m_pBtnPlayControl, QLatin1String(lcStep(step).image));
}

// Depends on sender(), so it works as a slot of a playback window; a call without such a sender
// switches the controls off. In synchronous mode a single window's report does not change the
// shared button or speed.
void Widget_LocalPlayback::updateSpeed(unsigned char step)
{
    auto *w = qobject_cast<Widget_LocalPlayback_Video *>(sender());
    if (!w) {
        setControlBtnEnable(false);
        return;
    }
    if (!m_bSync) {
        setPlayOrPauseState(w->m_bPlaying && w->m_nPlayState == 2, unsigned(w->m_nPlayState));
        updateSpeedIcon(step);
        m_pPlayControl->SetCurPlaySpeed(step);
    }
    setControlBtnEnable(w->getRecFileCount() > 0);
}

void Widget_LocalPlayback::onBtnPlayControlClicked()
{
    const QPoint at = m_pBtnPlayControl->mapToGlobal(QPoint(0, 0));
    // Global coordinates place the popup above the button: with the button's top at 700 and a
    // height of 30, the popup's top is at 665.
    m_pPlayControl->move(at.x(), at.y() - m_pBtnPlayControl->height() - 5);
    m_pPlayControl->show();
}

// Without a synchronous handle the window with this index seeks alone; otherwise the whole
// playback moves. The bar gives only a time of day, so the date comes from the window's current
// play time, then from the calendar, then from today.
void Widget_LocalPlayback::changePlayPos(const QTime &time, int index)
{
    if (index == -1)
        return;
    if (!m_bSync || !m_hSync) {
        if (Widget_LocalPlayback_Video *w = getPlaybackWndByIndex(index))
            w->changeVideoPlayTime(time);
        return;
    }
    KvCalendar *c = calendar();
    QDateTime d(c ? c->getSelectDate() : QDate::currentDate(), QTime(0, 0, 0));
    if (index < m_windows.size() && m_windows[index]) {
        const QDateTime current = QDateTime::fromString(m_windows[index]->m_strCurTime, QLatin1String(kLcTimeFormat));
        if (current.isValid())
            d = current;
    }
    d.setTime(time);
    // The temporary byte array lives until the end of this statement, so the pointer is valid
    // throughout the call.
    devBase::switchLocalPlayTime(0, m_hSync, KvDateTime::toString(d, QLatin1String(kLcTimeFormat)).toUtf8().constData());
}

void Widget_LocalPlayback::onSyncClock()
{
    if (!m_bSync)
        return;
    // The buffer is zeroed and the length is bounded by its size, so a text that fills all 64
    // bytes is not read past the end.
    char buffer[kLcTimeBuffer] = {};
    if (devBase::getLocalCurTime(0, m_hSync, buffer, kLcTimeBuffer) < 0)
        return;
    const QTime t =
        QDateTime::fromString(QString::fromLatin1(buffer, int(qstrnlen(buffer, kLcTimeBuffer))), QLatin1String(kLcTimeFormat))
            .time();
    for (Widget_LocalPlayback_Video *w : qAsConst(m_windows))
        w->SetTitelTime();
    // All windows share one clock, so a single pointer at index 0 stands for the whole playback.
    m_pTimeCtrl->SetPointerPos(0, t.hour(), t.minute(), t.second(), m_bSync);
}

void Widget_LocalPlayback::mySlot()
{
    qDebug() << "mySlot";
    stopVideo();
}

// Switches the mode only when no window plays, since the two modes hold their handles differently
// and stopVideo picks its path by m_bSync.
void Widget_LocalPlayback::onSyncSwitch()
{
    if (isVideoPlaying()) {
        mode->setChecked(false);
        return;
    }
    m_bSync = !m_bSync;
    mode->setDown(m_bSync);
    for (KvClientSvgPushBtn *b : {m_pBtnPlayAll, m_pBtnStopAll, m_pBtnFisheye})
        b->setEnabled(!m_bSync);
    setPlayOrPauseState(false, 0);
    m_pWndBar->setSyncPlay(m_bSync);
    for (Widget_LocalPlayback_Video *w : qAsConst(m_windows))
        w->m_bSync = m_bSync;
    // Comes after the flip because setControlBtnEnable reads m_bSync.
    setControlBtnEnable(m_pCurWnd && m_pTimeCtrl->GetWndRecFileNum(m_pCurWnd->getWndIndex()) > 0);
    m_pVideos->setCurPlayMode(m_bSync);
}

void Widget_LocalPlayback::onGridPlayStateChange(bool playing)
{
    KvCalendar *c = calendar();
    if (playing) {
        if (m_pCurWnd)
            setSoundForPlay(m_pCurWnd);
        if (c)
            c->setEnabled(false);
        return;
    }
    // One window ending is not enough: the calendar and the sound controls are released when no
    // window plays any more.
    if (isVideoPlaying())
        return;
    if (c)
        c->setEnabled(true);
    setSoundButtonOff();
}

void Widget_LocalPlayback::playDragVideo(int index)
{
    Widget_LocalPlayback_Video *w = getPlaybackWndByIndex(index);
    if (!w || m_bSync)
        return;
    w->play(false);
    // Clears the mark set by searchDropped, so a drop starts its window once.
    w->m_bDragSearch = false;
    setSoundForPlay(w);
    if (w->m_bPlaying && !w->m_bPaused)
        setPlayOrPauseState(true, 2);
    if (KvCalendar *c = calendar())
        c->setEnabled(false);
    setControlBtnEnable(true);
}

void Widget_LocalPlayback::onBtnSoundClicked()
{
    if (!m_pCurWnd)
        return;
    // An open panel can be closed at any time, while opening it needs a playing current window.
    if (m_pVolume->isOpen()) {
        m_pVolume->hide();
        m_pVolume->setOpen(false);
        return;
    }
    if (!m_pCurWnd->m_bPlaying)
        return;
    const QPoint at = m_pBtnSound->mapToGlobal(QPoint(0, 0));
    m_pVolume->move(at.x(), at.y() - 1 - m_pVolume->height());
    m_pVolume->show();
    m_pVolume->setOpen(true);
}

void Widget_LocalPlayback::setSoundResp(bool on)
{
    if (!m_pCurWnd)
        return;
    if (on) {
        m_pCurWnd->openSound();
        m_pCurWnd->setVolume(m_pVolume->volume());
        lcLoad(m_pBtnSound, QStringLiteral("playback/Volume"));
    } else {
        m_pCurWnd->closeSound();
        lcLoad(m_pBtnSound, QStringLiteral("playback/Mute"));
    }
}

void Widget_LocalPlayback::setVolumeResp(int volume)
{
    if (m_pCurWnd)
        m_pCurWnd->setVolume(volume);
}

void Widget_LocalPlayback::setSoundForPlay(Widget_LocalPlayback_Video *window)
{
    // A null argument means the current window. The panel's switch decides whether the sound is
    // opened at all.
    Widget_LocalPlayback_Video *w = window ? window : m_pCurWnd;
    if (!w)
        return;
    if (m_pVolume->isOpen())
        m_pVolume->show();
    if (m_pVolume->isSoundOn()) {
        w->openSound();
        w->setVolume(m_pVolume->volume());
    }
}

void Widget_LocalPlayback::setSoundButtonOff()
{
    m_pVolume->Reset(false, KvVolumeWidget::kInitialValue, 0, KvVolumeWidget::kMax);
    m_pVolume->hide();
    lcLoad(m_pBtnSound, QStringLiteral("playback/Mute"));
}

void Widget_LocalPlayback::onBtnFisheyeClicked()
{
    if (!m_pCurWnd)
        return;
    m_pCurWnd->m_bSavedSound = m_pCurWnd->m_bSoundOn;
    // The window is remembered here so that quitFisheyeMode restores this one even if the
    // selection has changed by then.
    m_pFisheyeWnd = m_pCurWnd;
    m_pFisheye->SetCurPlayVideoInfo(m_pCurWnd);
    m_pTimeCtrl->hide();
    m_pControlBar->hide();
    m_pLayoutLeft->hide();
    m_pVideosStackedWidget->setCurrentWidget(m_pFisheye);
}

void Widget_LocalPlayback::quitFisheyeMode()
{
    m_pVideosStackedWidget->setCurrentWidget(m_pVideos);
    m_pTimeCtrl->show();
    m_pControlBar->show();
    m_pLayoutLeft->show();
    if (m_pFisheyeWnd) {
        m_pFisheyeWnd->restorePlay();
        if (m_pFisheyeWnd->m_bPlaying && !m_pFisheyeWnd->m_bPaused)
            setPlayOrPauseState(true, 2);
    }
    if (KvCalendar *c = calendar())
        c->setEnabled(false);
    setControlBtnEnable(true);
    m_pFisheyeWnd = nullptr;
}

void Widget_LocalPlayback::FullScreen()
{
    // The flag is already set while doFullscreen runs; afterwards it takes the state the grid
    // really reached.
    m_bGridFullScreen = true;
    m_pVideos->doFullscreen();
    m_bGridFullScreen = m_pVideos->isFullScreen();
}
