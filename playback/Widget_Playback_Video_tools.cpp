// The playback window's clip recording, snapshots, cut-out snapshot and
// digital zoom. The dragged rectangles are drawn into the picture by the
// player's draw callback on its own thread: the modes and rectangles it
// reads are written and read under the window's draw lock.
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FileSearch.h"
#include "KvAppSettings.h"
#include "KvDialogRunner.h"
#include "KvLocalAlarmTable.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "KvLocalRecordFileInfo.h"
#include "KvWriteFolder.h"
#include "Widget_Playback_Controlbar.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PreviewVideoMarks.h"
#include "ResFun.h"
#include "Widget_Playback_Video.h"
#include "CXmlLanguage.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvModifyDownloadTime.h"
#include "kvPlaybackCommon.h"
#include "kvTreeEnv.h"

#include <QDebug>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace kvpbv_tools {

constexpr int kMessageMs = 3000;
// Height in pixels held back at the bottom when a cut-out drag is clamped, so the rectangle stops
// short of the window's lower edge.
constexpr int kTitleBarHeight = 20;
constexpr int kMinShot = 10;
// Pixels trimmed from each side of the dragged rectangle before the grab, so its border is not
// part of the picture.
constexpr int kShotInset = 2;
// Wait between taking the red frame away and grabbing the screen. The frame is drawn by the player
// into its frames, so it goes when a later frame is shown, not at the moment the rectangle is
// cleared.
constexpr int kShotGrabDelayMs = 1000;
constexpr int kManualAlarmType = 40;
constexpr int kResetMessage = 2;
constexpr int kMsgRecordStopFailed = 786;
constexpr int kMsgNoSession = 787;
constexpr int kMsgRecordStartFailed = 261;
constexpr int kMsgRecordStarted = 262;
constexpr int kMsgClipAgain = 4451;
constexpr int kRecordNameTries = 3;
constexpr int kMsgCaptureFailed = 211;
constexpr int kMsgShotSaveFailed = 1340;
constexpr int kShotTitle = 1334;
constexpr int kSavedRecordKind = 2;
constexpr int kSavedPictureKind = 1;
const kv_color kRed{255, 0, 0, 255};

// Windows whose draw state the player's callback may read.
QMutex s_drawTargetsLock;
// Guarded by s_drawTargetsLock. It holds plain pointers and owns nothing: installDrawing() adds
// and removes the window, and drawCallback() compares a pointer with this set before it follows
// it.
QSet<Widget_Playback_Video *> s_drawTargets;

// Without a settings object the answer is true, so messages are shown rather than swallowed.
bool showSavePath()
{
    const KvAppSettings *s = KvAppSettings::instance();
    return !s || s->gen_showsavepath.value();
}

// With onRequestOnly the message follows the operator's saved-path setting; without it the message
// is shown whatever that setting says.
void errorMessage(int id, bool onRequestOnly)
{
    if (!onRequestOnly || showSavePath())
        Msg()->setMsg(LoadStringFromID(id), false, 0, false, kMessageMs, true);
}

// Takes what the screen shows at that place, not the widget's own content, so a window lying over
// the view ends up in the picture. The area is in the view's coordinates and is mapped to the
// screen first. With no screen the result is a null pixmap, which handleShotEvent() treats as a
// picture that could not be saved.
QPixmap grabScreen(QWidget *view, const QRect &area)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QPixmap();
    const QPoint at = view->mapToGlobal(area.topLeft());
    return screen->grabWindow(0, at.x(), at.y(), area.width(), area.height());
}

Widget_Playback_Video::ShotGrab s_shotGrab = &grabScreen;

qint64 wallClockMs() { return QDateTime::currentMSecsSinceEpoch(); }
Widget_Playback_Video::MsClock s_zoomClock = &wallClockMs;

QByteArray indented(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Indented); }

// Turns view pixels into the fractions of the picture the player takes. QRect::right() is left +
// width - 1, so a rectangle at (100, 50) sized 200 x 100 in a 400 x 200 view gives 0.25, 0.25,
// 0.7475, 0.745. A view of zero size is counted as one pixel to keep the division defined.
kv_rect normalised(const QRect &r, const QSize &view)
{
    const float w = float(qMax(1, view.width()));
    const float h = float(qMax(1, view.height()));
    return kv_rect{float(r.left()) / w, float(r.top()) / h, float(r.right()) / w, float(r.bottom()) / h};
}

// The rectangle spanned by two points: smaller corner, distances as size.
QRect spanned(const QPoint &a, const QPoint &b)
{
    // The order of the points does not matter: (30, 40) and (10, 90) give a rectangle at (10, 40)
    // sized 20 x 50, so a drag up or to the left works like one down and to the right.
    return QRect(qMin(a.x(), b.x()), qMin(a.y(), b.y()), qAbs(a.x() - b.x()), qAbs(a.y() - b.y()));
}

} // namespace kvpbv_tools
using namespace kvpbv_tools;

// Replaces the screen grab used by the cut-out snapshot; null puts grabScreen() back. The pointer
// is shared by the windows of the process, not kept per window.
void Widget_Playback_Video::setShotGrab(ShotGrab grab) { s_shotGrab = grab ? grab : &grabScreen; }

// Replaces the clock that times zoom clicks; null puts the wall clock back. Like the grab, it is
// shared by the windows.
void Widget_Playback_Video::setZoomClock(MsClock clock) { s_zoomClock = clock ? clock : &wallClockMs; }

QDateTime Widget_Playback_Video::titleDateTime() const
{
    // Text that does not parse, such as an empty title before playback has shown a time, falls
    // back to the current time so that file names still get a valid date.
    const QDateTime t = QDateTime::fromString(m_playTime, QLatin1String(kvpb::kDateTimeFormat));
    return t.isValid() ? t : QDateTime::currentDateTime();
}

bool Widget_Playback_Video::isScreenShotMode() const { return m_bScreenShot; }

QRect Widget_Playback_Video::zoomRect() const
{
    QMutexLocker lock(&m_drawLock);
    return m_zoomRect;
}

QRect Widget_Playback_Video::zoomDragRect() const
{
    QMutexLocker lock(&m_drawLock);
    return m_zoomDragRect;
}

QRect Widget_Playback_Video::screenShotRect() const
{
    QMutexLocker lock(&m_drawLock);
    return m_RectForScreenShot;
}

// ---- clip recording and snapshot ----

void Widget_Playback_Video::record()
{
    if (!m_channel || !m_bPlaying || !m_playHandle)
        return;
    // The call is a toggle: while a clip runs it ends that clip and starts nothing.
    if (m_bRecording) {
        endClip(false);
        return;
    }
    // The manual record spans the session's own times; the file is named
    // by the title.
    const QDateTime t = getCurRemoteTime();
    QString path = FileSearch::getRecordFileName(titleDateTime(), m_channel, FileSearch::PlaybackRecord, 0, true, false);
    // A clip started again at the second the last one was named by (the
    // play again on a new session, a quick stop and start) takes a name of
    // its own: the player would write over the file just closed.
    for (int tries = 0; tries < kRecordNameTries && (path == m_recordFilePath || QFile::exists(path)); ++tries)
        path = FileSearch::getRecordFileName(titleDateTime(), m_channel, FileSearch::PlaybackRecord, 1, true, false);
    // The picture gets the clip's name with the last extension swapped, so "a.b.mp4" gives
    // "a.b.png"; a path without a dot just gets ".png" added.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString picture = (dot >= 0 ? path.left(dot) : path) + QStringLiteral(".png");
    const QByteArray request = indented(QJsonObject{{QStringLiteral("file name"), path},
                                                    {QStringLiteral("picture name"), picture},
                                                    {QStringLiteral("max single file size"),
                                                     Model_ServiceLocator::getVideoMaxSize()}});
    // Kept before the start is tried: endClip() deletes or announces the clip by these paths, and
    // the next record() compares its new name with them.
    m_recordFilePath = path;
    m_recordPicPath = picture;
    m_writeFailure.recordingStarted();
    // A remote session without a device yields -1 and so takes the same failure path as a start
    // the player refused.
    const int r = !m_bRemote ? devBase::startLocalRecord(localVendor(), m_playHandle, request.constData())
                             : m_dev ? m_dev->startRecord(m_playHandle, request.constData()) : -1;
    if (r != 0) {
        // Told whether or not saved paths are shown, with the folder and why
        // when the folder refused it: silence read as a clip that runs.
        Msg()->setMsg(kvwritefolder::recordingFailedText(path, kMsgRecordStartFailed), false, 0, false, kMessageMs,
                      true);
    } else {
        // Once handed to the manual record table the entry is no longer ours to delete; with no
        // table to take it, it is freed here. Its start is the session's time, while saveStartTime
        // is the wall clock at which the clip began.
        auto *entry = new KvLocalRecordFileInfo;
        entry->deviceId = m_channel->getDeviceID();
        entry->channelId = m_channel->getID();
        entry->path = path;
        entry->start = t;
        DeviceIteminfo *d = m_channel->getDevice();
        entry->vendor = d ? d->m_factoryType : 0;
        entry->saveStartTime = QDateTime::currentDateTime();
        entry->recordType = kManualAlarmType;
        if (KvLocalManualRecordFileInfoTable *manual = Model_ServiceLocator::getManualRecordFile())
            manual->AddLocalManualRecordToList(entry);
        else
            delete entry;
        if (KvLocalAlarmTable *alarms = Model_ServiceLocator::getLocalAlarmFlags())
            alarms->addRecordToList(QDate::currentDate(), m_channel->getID(), kManualAlarmType);
        m_bRecording = true;
        if (showSavePath())
            Msg()->setMsg(LoadStringFromID(kMsgRecordStarted), true, 0, false, kMessageMs, true);
    }
    // Sent after a refused start too, then carrying false, so a button that was already pressed
    // down can go back.
    emit updateVideoRecord(m_bRecording);
}

void Widget_Playback_Video::recordAgainOnNewSession()
{
    if (!m_recordAgain)
        return;
    // Cleared before the attempt, so one request leads to at most one new start even when that
    // start fails.
    m_recordAgain = false;
    // A start the player refused is told by record() with its folder and
    // why; one that could not be asked for (nothing plays) here.
    const bool canAsk = m_channel && m_bPlaying && m_playHandle;
    // record() toggles, so calling it while a clip already runs would end that clip instead of
    // keeping it.
    if (!m_bRecording)
        record();
    if (m_bRecording)
        Msg()->setMsg(LoadStringFromID(kMsgClipAgain), true, 0, false, kMessageMs, true);
    else if (!canAsk)
        errorMessage(kMsgRecordStartFailed, false);
}

// Ends the running clip and settles its bookkeeping. A stop the player refuses removes the clip,
// its picture and its pending entry; a good stop stores the entry with the session's end time.
// writeFailed silences the messages here, because the write failure is told elsewhere. m_channel
// must be set, as both outcomes use it unchecked.
void Widget_Playback_Video::endClip(bool writeFailed)
{
    const QDateTime t = getCurRemoteTime();
    const int r = !m_bRemote ? devBase::stopLocalRecord(localVendor(), m_playHandle)
                             : m_dev ? m_dev->stopRecord(m_playHandle) : -1;
    // Cleared whatever the player answered, so a failed stop does not leave the window showing a
    // clip that runs.
    m_bRecording = false;
    if (r != 0) {
        QFile::remove(m_recordFilePath);
        QFile::remove(m_recordPicPath);
        // The file is gone: its pending entry goes with it, unstored.
        if (KvLocalManualRecordFileInfoTable *manual = Model_ServiceLocator::getManualRecordFile())
            manual->discardChannel(m_channel->getID());
        if (!writeFailed)
            errorMessage(kMsgRecordStopFailed, true);
    } else {
        if (Model_ServiceLocator::kv_nLoginType == 0) {
            if (KvLocalManualRecordFileInfoTable *manual = Model_ServiceLocator::getManualRecordFile())
                manual->getChannelToDb(m_channel->getID(), t);
            if (KvLocalAlarmTable *alarms = Model_ServiceLocator::getLocalAlarmFlags())
                alarms->addRecordToDB(m_channel->getID(), kManualAlarmType);
        }
        // Marked in memory first and then written to the tree's database, so both agree that the
        // channel now has a record.
        m_channel->setHasRecord(true);
        kvTreeEnv::instance()->dbModChannel(*m_channel);
        // A clip the disk cut short is told by its failure, never as saved.
        if (!writeFailed && showSavePath())
            Msg()->setMsg(m_recordFilePath, true, kSavedRecordKind, false, kMessageMs, true);
    }
    emit updateVideoRecord(m_bRecording);
}

void Widget_Playback_Video::clipWriteFailed()
{
    m_writeFailure.handle(m_recordFilePath, [this] {
        // The clip may already have ended, or the session closed, by the time this runs; then
        // there is nothing left to stop.
        if (!m_bRecording || !m_channel || !m_playHandle)
            return;
        endClip(true);
        // The tool strip over this window shows the clip ended.
        if (m_ctrlBar && m_ctrlBar->currentWindow() == this)
            m_ctrlBar->updateRecordState(false);
    });
}

void Widget_Playback_Video::capture()
{
    if (!m_channel || !m_bPlaying)
        return;
    const QDateTime t = titleDateTime();
    const QString path = FileSearch::getCaptureFileName(t, m_channel, FileSearch::PlaybackCapture,
                                                        int(m_channel->getStreamType()), false, false, -1);
    const QByteArray request = indented(QJsonObject{{QStringLiteral("picture name"), path}});
    // Starts as failed, so a window without a play handle, or a remote one without a device,
    // reaches the failure message instead of returning in silence.
    int r = -1;
    if (m_playHandle && !m_bRemote)
        r = devBase::getLocalPlayCapture(localVendor(), m_playHandle, request.constData());
    else if (m_playHandle && m_dev)
        r = m_dev->capturePictureByLocal(m_playHandle, request.constData());
    if (r == -1) {
        QFile::remove(path);
        // A folder that cannot take the picture is named with its fault, as
        // in live view: the bare "could not be taken" left it unsaid. Told
        // also while saved paths are not shown: a silent failure reads as a
        // picture saved.
        Msg()->setMsg(kvwritefolder::snapshotFailedText(path, kMsgCaptureFailed), false, 0, false, kMessageMs, true);
        return;
    }
    if (KvLocalAlarmTable *alarms = Model_ServiceLocator::getLocalAlarmFlags())
        alarms->updateLocalAlarm(t.date(), m_channel->getID(), kManualAlarmType, 0);
    if (showSavePath())
        Msg()->setMsg(path, true, kSavedPictureKind, false, kMessageMs, true);
}

// ---- modes ----

void Widget_Playback_Video::sendViewArea(float left, float top, float right, float bottom)
{
    const kv_rect r{left, top, right, bottom};
    if (m_playHandle && !m_bRemote)
        devBase::setLoaclPlayZoomRect(localVendor(), m_playHandle, &r);
    else if (m_dev && m_playHandle)
        m_dev->setViewArea(m_playHandle, &r);
}

void Widget_Playback_Video::SetArea(const kv_rect *area)
{
    if (area)
        sendViewArea(area->left, area->top, area->right, area->bottom);
}

// Turns the cut-out mode on or off. The pause signal goes out before the flag changes, so it
// carries false on entering and true on leaving; quiet leaves it out for callers that do not want
// playback touched.
void Widget_Playback_Video::videoScreenShot(bool quiet)
{
    if (!m_bPlaying || !m_playHandle) {
        errorMessage(kMsgNoSession, false);
        return;
    }
    if (!quiet)
        emit pauseOrStartPreview(m_bScreenShot);
    if (m_bScreenShot) {
        {
            QMutexLocker lock(&m_drawLock);
            m_bScreenShot = false;
            m_RectForScreenShot = QRect();
        }
        m_shotStart = m_shotEnd = QPoint();
        m_bShotPressed = false;
        m_video->unsetCursor();
        return;
    }
    // The two mouse modes exclude each other. m_bZoom is still set here, so videoZoom() takes its
    // leaving branch, and the signal then lets the buttons follow.
    if (m_bZoom) {
        videoZoom();
        emit sendSetScreenShotorZoom(1);
    }
    {
        QMutexLocker lock(&m_drawLock);
        m_bScreenShot = true;
        // The size is copied because the player's thread needs it to turn pixels into fractions
        // and must not ask a widget for it.
        m_drawViewSize = m_video->size();
    }
    const QPixmap icon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Cut_mouse_icon"), true, QStringLiteral("svg")));
    m_video->setCursor(icon.isNull() ? QCursor(Qt::CrossCursor) : QCursor(icon));
}

// Turns digital zoom on or off. Entering switches to display scale 0; leaving goes back to
// m_lastDisplayScale, forgets both rectangles and shows the whole picture again.
void Widget_Playback_Video::videoZoom()
{
    if (!m_bPlaying || !m_playHandle) {
        errorMessage(kMsgNoSession, false);
        return;
    }
    if (m_bZoom) {
        {
            QMutexLocker lock(&m_drawLock);
            m_bZoom = false;
            m_zoomDragRect = QRect();
            m_zoomRect = QRect();
        }
        m_zoomStart = m_zoomEnd = QPoint();
        swtichDisplayScale(m_lastDisplayScale);
        // Not set: a landscape picture would be held in its own proportion
        // whatever the operator picks until the session ends.
        m_bPortraitFrame = false;
        sendViewArea(0, 0, 1, 1);
        m_video->unsetCursor();
        return;
    }
    // m_bZoom is not yet set, so the call leaves the cut-out mode without coming back here. It is
    // not quiet, so the pause signal tells listeners that the mode ends.
    if (m_bScreenShot) {
        videoScreenShot(false);
        emit sendSetScreenShotorZoom(2);
    }
    m_bPortraitFrame = false;
    swtichDisplayScale(0);
    {
        QMutexLocker lock(&m_drawLock);
        m_bZoom = true;
        m_drawViewSize = m_video->size();
    }
    const QPixmap icon(ResFun::GetPngResUrlByName(QStringLiteral("preview/zoom_mouse_icon"), true, QStringLiteral("svg")));
    m_video->setCursor(icon.isNull() ? QCursor(Qt::CrossCursor) : QCursor(icon));
}

// Press marks the start, moves stretch the rubber band, and release turns it into a new view area.
// Mouse points are kept in view pixels; the band is shared with the drawing thread and so is
// changed under the draw lock.
void Widget_Playback_Video::handleZoomEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress) {
        m_zoomStart = m_zoomEnd = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        m_bLeftPressed = true;
        return;
    }
    if (type == QEvent::MouseMove) {
        if (!m_bLeftPressed)
            return;
        const QPoint p = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        const kvzoom::Drag d = kvzoom::dragRect(m_zoomStart, p);
        // m_zoomEnd stays at the last point that made a valid rectangle, so the release works with
        // the band the operator last saw.
        if (!d.valid)
            return;
        m_zoomEnd = p;
        QMutexLocker lock(&m_drawLock);
        m_zoomDragRect = d.selection;
        return;
    }
    if (type != QEvent::MouseButtonRelease)
        return;
    const qint64 nowMs = s_zoomClock();
    // A second release soon after the first is a click: whole picture.
    if (m_lastReleaseMs >= 0 && nowMs - m_lastReleaseMs < kvzoom::kClickMs)
        m_zoomStart = m_zoomEnd;
    // Kept for clicks and drags alike, so a drag released within kClickMs of the release before it
    // also brings back the whole picture.
    m_lastReleaseMs = nowMs;
    // A press and release without a valid drag leaves both points equal, so a single click undoes
    // the zoom as well.
    if (m_zoomEnd == m_zoomStart) {
        {
            QMutexLocker lock(&m_drawLock);
            m_zoomDragRect = QRect();
            m_zoomRect = QRect();
        }
        sendViewArea(0, 0, 1, 1);
        return;
    }
    if (!kvzoom::dragRect(m_zoomStart, m_zoomEnd).valid) {
        {
            QMutexLocker lock(&m_drawLock);
            m_zoomDragRect = QRect();
        }
        m_video->update();
        return;
    }
    m_bLeftPressed = false;
    QRect dragged;
    QRect last;
    {
        QMutexLocker lock(&m_drawLock);
        dragged = m_zoomDragRect.isNull() ? QRect() : m_zoomDragRect.normalized();
        last = m_zoomRect;
        // The band is taken down in the same locked step that reads it, so no later frame draws a
        // selection that has already been used.
        m_zoomDragRect = QRect();
        if (dragged.isNull()) {
            // No rubber band was drawn.
            m_zoomRect = QRect();
            return;
        }
    }
    const QSize view = m_video->size();
    // The new selection is applied on top of the last zoom, so zooms build on one another. When
    // the step is refused the player's view stays as it was and the widget is merely repainted.
    const kvzoom::Step step = kvzoom::nextZoom(last, dragged, view.width(), view.height());
    {
        QMutexLocker lock(&m_drawLock);
        // The first zoom keeps the dragged rectangle even when refused.
        m_zoomRect = step.apply ? step.zoom : (last.isNull() ? dragged : last);
    }
    if (step.apply)
        sendViewArea(step.view.left, step.view.top, step.view.right, step.view.bottom);
    else
        m_video->update();
}

void Widget_Playback_Video::handleShotEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress) {
        m_shotStart = m_shotEnd = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        m_bShotPressed = true;
        return;
    }
    if (type == QEvent::MouseMove) {
        if (!m_bShotPressed)
            return;
        const QPoint p = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        // Keeps the moving corner inside the window even when the pointer leaves it. In a window
        // of 400 x 300, a pointer at (450, -5) counts as (400, 0), and y goes no further than 280.
        m_shotEnd = QPoint(qBound(0, p.x(), width()), qBound(0, p.y(), height() - kTitleBarHeight));
        const QRect r = spanned(m_shotStart, m_shotEnd);
        {
            QMutexLocker lock(&m_drawLock);
            m_RectForScreenShot = r;
        }
        qDebug() << "m_RectForScreenShot.x: " << r.x() << "m_RectForScreenShot.y: " << r.y()
                 << "m_RectForScreenShot.width: " << r.width() << "m_RectForScreenShot.height: " << r.height();
        return;
    }
    if (type != QEvent::MouseButtonRelease)
        return;
    const QRect r = screenShotRect();
    const auto clear = [this] {
        {
            QMutexLocker lock(&m_drawLock);
            m_RectForScreenShot = QRect();
        }
        m_shotStart = m_shotEnd = QPoint();
        m_bShotPressed = false;
    };
    // Drops clicks and slips of the hand: a rectangle of 8 x 50 is too narrow and takes no
    // picture. A press without a move has no rectangle, counts as 0 x 0 and ends here too.
    if (r.width() < kMinShot || r.height() < kMinShot) {
        clear();
        m_video->update();
        return;
    }
    // r is a copy, so the selection survives this reset and is carried by value into the timer.
    clear();
    // The red frame must leave the picture before it is grabbed.
    QPointer<Widget_Playback_Video> self(this);
    QTimer::singleShot(kShotGrabDelayMs, this, [self, r] {
        if (!self)
            return;
        // A selection at (10, 20) sized 100 x 60 is grabbed at (12, 22) sized 96 x 56. The minimum
        // of 10 x 10 still leaves 6 x 6, so the size cannot fall to zero.
        const QRect inner(r.left() + kShotInset, r.top() + kShotInset, r.width() - 2 * kShotInset,
                          r.height() - 2 * kShotInset);
        const QPixmap picture = s_shotGrab(self->m_video, inner);
        auto *content = new KvPlayBackScreenShotPic;
        content->showshotPic(picture);
        Dialog_Base dialog(content, LoadStringFromID(kShotTitle), self);
        const int result = kvwidgets::runDialog(&dialog);
        // The dialog runs its own event loop, in which the window may be destroyed or lose its
        // channel, so both are checked again before use.
        if (!self || result != ResultConfirmed || !self->m_channel)
            return;
        const QString path =
            FileSearch::getCaptureFileName(QDateTime::currentDateTime(), self->m_channel, FileSearch::PlaybackCapture,
                                           int(self->m_channel->getStreamType()), false, false, -1);
        // Encoded in memory and written whole: a disk that fills leaves no
        // cut picture, and says so with the picture folder.
        const kvwritefolder::WholeFile written =
            picture.isNull() ? kvwritefolder::WholeFile::NotWritten
                             : kvwritefolder::writeImageWhole(picture.toImage(), path,
                                                              QFileInfo(path).suffix().toLower().toLatin1(),
                                                              kvwritefolder::Existing::Replace);
        // A null grab comes here as NotWritten, so a failed grab and a failed write give the
        // operator the same kind of message.
        if (written != kvwritefolder::WholeFile::Saved) {
            Msg()->setMsg(kvwritefolder::snapshotFailedText(path, kMsgShotSaveFailed), false, 0, false, kMessageMs,
                          true);
            return;
        }
        if (KvLocalAlarmTable *alarms = Model_ServiceLocator::getLocalAlarmFlags())
            alarms->updateLocalAlarm(QDate::currentDate(), self->m_channel->getID(), kManualAlarmType, 0);
        Msg()->setMsg(path, true, kSavedPictureKind, false, kMessageMs, true);
    });
}

// ---- drawing from the player's thread ----

void Widget_Playback_Video::drawRectOf(bool zoom)
{
    QRect r;
    QSize view;
    void *handle = nullptr;
    devBase *dev = nullptr;
    bool local = false;
    int vendor = 0;
    {
        QMutexLocker lock(&m_drawLock);
        if (zoom ? !m_bZoom : !m_bScreenShot)
            return;
        r = zoom ? m_zoomDragRect : m_RectForScreenShot;
        view = m_drawViewSize;
        handle = m_drawHandle;
        dev = m_drawDev;
        local = m_drawLocal;
        vendor = m_drawVendor;
    }
    if (!handle || (!local && !dev) || r.isNull() || view.isEmpty())
        return;
    const kv_rect n = normalised(r, view);
    if (local)
        devBase::drawLoaclPlayZoomRect(vendor, handle, kRed, &n, 1);
    else
        dev->drawRect(handle, kRed, &n, 1);
}

void Widget_Playback_Video::drawRectForZoom() { drawRectOf(true); }

void Widget_Playback_Video::drawRectForScreenShot() { drawRectOf(false); }

// Both calls can be made blindly: each checks its own mode, and the modes exclude each other. The
// message is passed on by signal after the drawing.
void Widget_Playback_Video::drawzoomback(unsigned char message)
{
    drawRectForZoom();
    drawRectForScreenShot();
    emit sendvideomsg(message);
}

void Widget_Playback_Video::recvvideomsg(unsigned char message)
{
    // Other messages, and a reset that arrives after the session has closed, are ignored.
    if (!m_playHandle || message != kResetMessage)
        return;
    if (!m_bRemote) {
        const int r = devBase::localplayreset(localVendor(), m_playHandle, nullptr);
        qInfo() << "local resetres:" << r;
    } else if (m_dev) {
        const int r = m_dev->playreset(m_playHandle, nullptr);
        qInfo() << "m_bRemote resetres:" << r;
    }
}

// Called by the player with the session's record, whose user is the window. The registry lock is
// held until both rectangles are drawn, so installDrawing(false) waits for a running frame and the
// window and device stay valid meanwhile. Locks are taken in the order registry, then window, as
// installDrawing() does; the reverse order could deadlock.
void Widget_Playback_Video::drawCallback(void *, void *user)
{
    auto *block = static_cast<kvSessionRecord *>(user);
    auto *window = block ? static_cast<Widget_Playback_Video *>(block->user) : nullptr;
    if (!window)
        return;
    QMutexLocker lock(&s_drawTargetsLock);
    if (!s_drawTargets.contains(window))
        return;
    window->drawRectForZoom();
    window->drawRectForScreenShot();
}

// Copies the session into the fields the drawing thread reads, or clears them. Call it with false
// while the session is still set, since the remote callback is removed through m_dev and
// m_playHandle. That call is made after both locks are released: a player waiting there for a
// running callback would otherwise block against drawCallback().
void Widget_Playback_Video::installDrawing(bool on)
{
    {
        QMutexLocker targets(&s_drawTargetsLock);
        QMutexLocker lock(&m_drawLock);
        if (on) {
            s_drawTargets.insert(this);
            m_drawHandle = m_playHandle;
            m_drawDev = m_dev;
            m_drawLocal = !m_bRemote;
            m_drawVendor = m_bRemote ? 0 : localVendor();
            m_drawViewSize = m_video->size();
        } else {
            // Out of the registry first: no frame draws with what goes next.
            s_drawTargets.remove(this);
            m_drawHandle = nullptr;
            m_drawDev = nullptr;
        }
    }
    // A local session got its drawing callback when it started.
    if (m_bRemote && m_dev && m_playHandle)
        m_dev->setdrawPicture(m_playHandle, on ? &Widget_Playback_Video::drawCallback : nullptr, on ? this : nullptr);
}
