// Tools of a local playback window: digital zoom, fisheye mouse control,
// clip recording, capture, and drag and drop of windows and tree nodes.
#include "Widget_LocalPlayback_Video.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FileSearch.h"
#include "KvAppSettings.h"
#include "KvLocalAlarmTable.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "KvTreeView.h"
#include "KvWriteFolder.h"
#include "Widget_LocalPlayback_Controlbar.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvPlaybackDrop.h"
#include "kvTreeEnv.h"
#include "kvTreeModel.h"

#include <QApplication>
#include <QCursor>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

namespace {

constexpr int kLtTextClipStarted = 262;
constexpr int kLtTextClipRefused = 261;
constexpr int kLtTextClipStopFailed = 786;
constexpr int kLtTextCaptureFailed = 657;
// Kinds handed to showMessage when its text is the path of a saved file; plain texts pass 0.
constexpr int kLtMessageClip = 2;
constexpr int kLtMessageCapture = 1;
constexpr int kLtDragHeight = 30;
constexpr int kLtManualAlarmType = 40;
// record() and capture() read the title text back with this pattern, so it has to match what
// titleTime() returns; otherwise the parsed time is invalid.
const char *const kLtTimeFormat = "yyyy-MM-dd hh:mm:ss";

QByteArray ltIndented(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Indented); }

// Without a settings object the answer is true, so saved paths are shown.
bool ltShowSavePath()
{
    const KvAppSettings *settings = KvAppSettings::instance();
    return !settings || settings->gen_showsavepath.value();
}

// The cast holds only for mouse events; zoomEvent calls this only after matching a mouse event
// type.
QPoint ltPos(QEvent *e) { return static_cast<QMouseEvent *>(e)->localPos().toPoint(); }

} // namespace

// Works on the text after the folder: for "D:/rec.v1/cam.01.mp4" the name is "cam.01.mp4", its
// last dot is at 6, and the result is "D:/rec.v1/cam.01.png".
QString Widget_LocalPlayback_Video::clipPictureName(const QString &clipFile)
{
    if (clipFile.isEmpty())
        return QString();
    // Only the file name's suffix changes; a dot in a folder name stays.
    const QFileInfo info(clipFile);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 does not count as a suffix, so ".mp4" becomes ".mp4.png"; a name without
    // a dot just gains ".png".
    const QString base = dot > 0 ? name.left(dot) : name;
    return clipFile.left(clipFile.size() - name.size()) + base + QStringLiteral(".png");
}

// Has to follow each change of m_bZoom or of the drag: the render thread draws from this
// handed-over copy and not from the window's members.
void Widget_LocalPlayback_Video::publishZoom()
{
    m_zoomShare.publish(m_hPlay, m_nFactoryType, m_bZoom, m_zoomDrag.drag(), m_pVideo->size());
}

void Widget_LocalPlayback_Video::drawZoomOverlay() { m_zoomShare.draw(); }

// Switches zoom mode on or off. Switching on leaves the picture as it is until a drag is released;
// switching off drops the drag and shows the whole picture again.
void Widget_LocalPlayback_Video::zoom()
{
    if (m_bZoom) {
        m_bZoom = false;
        m_zoomDrag.clear();
        // The rectangle is given in fractions of the picture, so 0,0 to 1,1 is all of it.
        const kv_rect whole{0.0f, 0.0f, 1.0f, 1.0f};
        devBase::setLoaclPlayZoomRect(m_nFactoryType, m_hPlay, &whole);
        m_pVideo->unsetCursor();
    } else {
        m_bZoom = true;
        // Zoom and fisheye control both work with the mouse on the picture, so turning zoom on
        // ends the other.
        m_bFisheyeMouse = false;
        // A hot spot of -1, -1 makes Qt use the centre of the pixmap.
        m_pVideo->setCursor(
            QCursor(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("preview/zoom_mouse_icon"), true)), -1, -1));
    }
    // Comes last so that the render thread gets the new mode together with the cleared or kept
    // drag.
    publishZoom();
}

void Widget_LocalPlayback_Video::zoomEvent(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        m_zoomDrag.press(ltPos(e));
        return;
    case QEvent::MouseMove:
        // Only a move that changes the drag is handed over, which spares the lock on idle mouse
        // moves.
        if (m_zoomDrag.move(ltPos(e)))
            publishZoom();
        return;
    case QEvent::MouseButtonRelease: {
        // The drag is closed first, because the rectangle sent to the player is computed from the
        // state that release() leaves. Both take the surface size, as the mouse points are in
        // surface pixels.
        m_zoomDrag.release(m_pVideo->size());
        const kv_rect rect = m_zoomDrag.shown(m_pVideo->size());
        devBase::setLoaclPlayZoomRect(m_nFactoryType, m_hPlay, &rect);
        publishZoom();
        return;
    }
    default:
        return;
    }
}

void Widget_LocalPlayback_Video::fisheyeEvent(QEvent *e)
{
    // An empty message means the event has nothing for the player, and no call is made.
    const QByteArray message = kvFisheyeMouseMessage(e, m_pVideo->size(), m_ptPress, m_ptLast);
    if (!message.isEmpty())
        devBase::setLocalmouseCtrFisheye(m_nFactoryType, m_hPlay, message.constData());
}

// Starts a clip, or ends the running one when called again. Callers learn the outcome from
// m_bRecording or updateVideoRecord, since nothing is returned.
void Widget_LocalPlayback_Video::record()
{
    if (!m_pChannel)
        return;
    if (m_bRecording) {
        endClip(false);
        return;
    }
    // Playback time of the clip's first picture, read before the player is asked to start. It goes
    // into the entry as start, while saveStartTime below takes the workstation's clock.
    const QDateTime t = getDevLocalTime();
    const bool show = ltShowSavePath();
    const QDateTime start = QDateTime::fromString(titleTime(), QLatin1String(kLtTimeFormat));
    const QString clip = FileSearch::getRecordFileName(start, m_pChannel, FileSearch::PlaybackRecord, 0, true, false);
    // A clip needs a file to go to: without a name nothing is asked of the
    // player.
    // A refused clip is told whether or not saved paths are shown, with the
    // folder and why when the folder refused it: silence read as a clip
    // that runs.
    if (clip.isEmpty()) {
        showMessage(kvwritefolder::recordingFailedText(clip, kLtTextClipRefused), false, 0);
        emit updateVideoRecord(m_bRecording);
        return;
    }
    m_strClipFile = clip;
    m_strClipPicture = clipPictureName(clip);
    m_writeFailure.recordingStarted();
    const QByteArray request = ltIndented(QJsonObject{{QStringLiteral("file name"), m_strClipFile},
                                                      {QStringLiteral("picture name"), m_strClipPicture},
                                                      {QStringLiteral("max single file size"),
                                                       Model_ServiceLocator::getVideoMaxSize()}});
    // -1 is the player's refusal. m_bRecording is set only past this check, so a refused clip is
    // never ended by the next call.
    if (devBase::startLocalRecord(m_nFactoryType, m_hPlay, request.constData()) != -1) {
        m_bRecording = true;
        if (KvLocalManualRecordFileInfoTable *manual = Model_ServiceLocator::getManualRecordFile()) {
            auto *entry = new KvLocalRecordFileInfo;
            entry->deviceId = m_pChannel->getDeviceID();
            entry->channelId = m_pChannel->getID();
            entry->path = m_strClipFile;
            entry->start = t;
            entry->vendor = m_nFactoryType;
            entry->saveStartTime = QDateTime::currentDateTime();
            // The entry is handed to the table and not deleted here. endClip() later reaches it by
            // channel ID alone, to store or discard it.
            manual->AddLocalManualRecordToList(entry);
        }
        if (show)
            showMessage(LoadStringFromID(kLtTextClipStarted), true, 0);
    } else {
        showMessage(kvwritefolder::recordingFailedText(m_strClipFile, kLtTextClipRefused), false, 0);
    }
    // Sent after a refusal too, so that a button already switched on can fall back.
    emit updateVideoRecord(m_bRecording);
}

// Needs m_pChannel to be set; record() and clipWriteFailed() check it before they call.
void Widget_LocalPlayback_Video::endClip(bool writeFailed)
{
    // The clip's end in playback time, taken before the stop call.
    const QDateTime t = getDevLocalTime();
    const bool show = ltShowSavePath() && !writeFailed;
    if (devBase::stopLocalRecord(m_nFactoryType, m_hPlay) != -1) {
        if (KvLocalManualRecordFileInfoTable *manual = Model_ServiceLocator::getManualRecordFile())
            manual->getChannelToDb(m_pChannel->getID(), t);
        // The channel now has recordings of its own: its row says so too.
        m_pChannel->setHasRecord(true);
        // Runs after setHasRecord so that the stored channel row carries the new flag.
        if (kvTreeEnv *env = kvTreeEnv::instance())
            env->dbModChannel(*m_pChannel);
        // A clip the disk cut short is told by its failure, never as saved.
        if (show)
            showMessage(m_strClipFile, true, kLtMessageClip);
    } else {
        // When the stop fails, neither the clip nor its picture is kept.
        QFile::remove(m_strClipPicture);
        QFile::remove(m_strClipFile);
        // The file is gone: its pending entry goes with it, unstored.
        if (KvLocalManualRecordFileInfoTable *manual = Model_ServiceLocator::getManualRecordFile())
            manual->discardChannel(m_pChannel->getID());
        if (show)
            showMessage(LoadStringFromID(kLtTextClipStopFailed), false, 0);
    }
    // Cleared on both outcomes; otherwise the next record() would try to end this clip again
    // instead of starting a new one.
    m_bRecording = false;
    emit updateVideoRecord(m_bRecording);
}

void Widget_LocalPlayback_Video::clipWriteFailed()
{
    // The callback checks the state again because the clip may already have ended or the channel
    // may be gone, and endClip() must not run then.
    m_writeFailure.handle(m_strClipFile, [this] {
        if (!m_bRecording || !m_pChannel)
            return;
        endClip(true);
        // The window's own tool strip shows the clip ended.
        m_pControlBar->updateRecordState(false);
    });
}

void Widget_LocalPlayback_Video::capture()
{
    if (!m_pChannel)
        return;
    const QDateTime time = QDateTime::fromString(titleTime(), QLatin1String(kLtTimeFormat));
    const QString file = FileSearch::getCaptureFileName(time, m_pChannel, FileSearch::LocalCapture,
                                                        int(m_pChannel->getStreamType()), false, false, -1);
    // A folder that cannot take the picture is named with its fault, as in
    // live view: the bare "could not be taken" left it unsaid.
    if (file.isEmpty()) {
        showMessage(kvwritefolder::snapshotFailedText(file, kLtTextCaptureFailed), false, 0);
        return;
    }
    const QByteArray request = ltIndented(QJsonObject{{QStringLiteral("picture name"), file}});
    const bool show = ltShowSavePath();
    if (devBase::getLocalPlayCapture(m_nFactoryType, m_hPlay, request.constData()) == -1) {
        // Removes whatever the failed capture may have left under that name.
        QFile::remove(file);
        // Told also while saved paths are not shown: a silent failure reads
        // as a picture saved.
        showMessage(kvwritefolder::snapshotFailedText(file, kLtTextCaptureFailed), false, 0);
        return;
    }
    // The mark goes to the day of the recording being played, not to today.
    if (KvLocalAlarmTable *flags = Model_ServiceLocator::getLocalAlarmFlags())
        flags->updateLocalAlarm(time.date(), m_pChannel->getID(), kLtManualAlarmType, 0);
    if (show)
        showMessage(file, true, kLtMessageCapture);
}

void Widget_LocalPlayback_Video::mouseMoveEvent(QMouseEvent *event)
{
    // In these modes a left drag belongs to the picture and must not start moving the window.
    if (m_bZoom || m_bFisheyeMouse)
        return;
    // The distance is the sum of both axes: with a start distance of 10, a move of 6 across and 4
    // down starts the drag.
    if ((event->buttons() & Qt::LeftButton) &&
        (event->localPos().toPoint() - m_ptDragStart).manhattanLength() >= QApplication::startDragDistance()) {
        auto *data = new QMimeData;
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The address serves as an identity only: takeDrop() compares it with the drag's source
        // and never dereferences it.
        const quint64 self = quint64(quintptr(this));
        out.writeRawData(reinterpret_cast<const char *>(&self), sizeof self);
        data->setData(QLatin1String(kWindowMime), bytes);
        auto *drag = new QDrag(this);
        // The drag object takes ownership of the MIME data.
        drag->setMimeData(data);
        const QPixmap icon(ResFun::GetPngResUrlByName(QStringLiteral("preview/ChannelTree"), true));
        if (!icon.isNull())
            drag->setPixmap(icon.scaledToHeight(kLtDragHeight));
        drag->setHotSpot(QPoint(20, 13));
        // Returns only when the drag is dropped or cancelled.
        drag->exec(Qt::MoveAction);
    }
    QFrame::mouseMoveEvent(event);
}

void Widget_LocalPlayback_Video::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    // Looks at the format alone; takeDrop() makes the full checks, so a drag accepted here can
    // still be refused on the drop.
    if (data->hasFormat(QLatin1String(kWindowMime)) || data->hasFormat(QLatin1String(KvTreeView::kDragFormat))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    QFrame::dragEnterEvent(event);
}

void Widget_LocalPlayback_Video::dropEvent(QDropEvent *event)
{
    if (takeDrop(event->mimeData(), event->source()))
        event->accept();
    QFrame::dropEvent(event);
}

bool Widget_LocalPlayback_Video::takeDrop(const QMimeData *data, QObject *source)
{
    if (!data)
        return false;
    if (data->hasFormat(QLatin1String(kWindowMime))) {
        // Only a window of this page, dragged in this process, and named by
        // its own address.
        auto *window = qobject_cast<Widget_LocalPlayback_Video *>(source);
        const QByteArray bytes = data->data(QLatin1String(kWindowMime));
        quint64 address = 0;
        // A payload of another size leaves the address 0, which matches no window and is refused
        // below.
        if (bytes.size() == int(sizeof address))
            memcpy(&address, bytes.constData(), sizeof address);
        // Sharing the same m_pIndex is what makes two windows part of one page. The null check has
        // to come first.
        if (!window || window->m_pIndex != m_pIndex || window->m_bFisheyePanel || address != quint64(quintptr(window)))
            return false;
        // A window dropped on itself counts as taken, but there is nothing to swap.
        if (window != this)
            emit changeFramPosition(window, this);
        return true;
    }
    if (!data->hasFormat(QLatin1String(KvTreeView::kDragFormat)))
        return false;
    // Only this process's tree view, and only a node its model holds.
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    // Tree drops are refused while this window plays; the swap above is not.
    if (!qobject_cast<KvTreeView *>(source) || m_bPlaying || !model)
        return false;
    const kvpbdrop::TreeDrop drop = kvpbdrop::readTreeDrop(data);
    kvItemData *node = drop.valid ? kvpbdrop::findTreeNode(model, drop.node) : nullptr;
    if (!node)
        return false;
    // A device opens its channels here; a group of devices opens nothing.
    if (drop.kind == KvTreeView::kDragDevice) {
        auto *group = qobject_cast<kvGroupData *>(node);
        if (!group)
            return false;
        emit openDragDev(group);
        return true;
    }
    auto *channel = drop.kind == KvTreeView::kDragChannel ? qobject_cast<kvChannelData *>(node) : nullptr;
    if (!channel)
        return false;
    setSelected(true);
    // Set before the signal, so that a directly connected slot already finds it.
    m_bDragSearch = true;
    // The old channel is unchecked before the new one is checked. In the reverse order, dropping
    // the channel already shown here would leave it unchecked.
    if (m_pChannel)
        model->setData(model->getModelIndex(m_pChannel), Qt::Unchecked, kvTree::LocalPlaybackRole);
    model->setData(model->getModelIndex(channel), Qt::Checked, kvTree::LocalPlaybackRole);
    // m_pChannel is left unchanged here; the receiver gets the channel and this window's index.
    emit dragSearhRequest(channel, m_nWndIndex);
    return true;
}
