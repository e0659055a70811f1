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
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvPlaybackDrop.h"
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
#include <QWheelEvent>

namespace {

constexpr int kLtMinMove = 4;
constexpr int kLtMinRegion = 10;
constexpr int kLtTextClipStarted = 262;
constexpr int kLtTextClipRefused = 261;
constexpr int kLtTextClipStopFailed = 786;
constexpr int kLtTextCaptureFailed = 657;
constexpr int kLtMessageClip = 2;
constexpr int kLtMessageCapture = 1;
constexpr int kLtDragHeight = 30;
constexpr int kLtManualAlarmType = 40;
const char *const kLtTimeFormat = "yyyy-MM-dd hh:mm:ss";

QByteArray ltIndented(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Indented); }

bool ltShowSavePath()
{
    const KvAppSettings *settings = KvAppSettings::instance();
    return !settings || settings->gen_showsavepath.value();
}

QPoint ltPos(QEvent *e) { return static_cast<QMouseEvent *>(e)->localPos().toPoint(); }

} // namespace

kv_rect Widget_LocalPlayback_Video::normalisedRect(const QRect &region, int w, int h)
{
    if (region.isNull() || w <= 0 || h <= 0)
        return kv_rect{0.0f, 0.0f, 1.0f, 1.0f};
    const auto part = [](int v, int size) { return v < 0 ? 0.0f : float(v) / float(size); };
    return kv_rect{part(region.left(), w), part(region.top(), h), part(region.right(), w), part(region.bottom(), h)};
}

QString Widget_LocalPlayback_Video::clipPictureName(const QString &clipFile)
{
    if (clipFile.isEmpty())
        return QString();
    // Only the file name's suffix changes; a dot in a folder name stays.
    const QFileInfo info(clipFile);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    return clipFile.left(clipFile.size() - name.size()) + base + QStringLiteral(".png");
}

void Widget_LocalPlayback_Video::publishZoom()
{
    QMutexLocker lock(&m_zoomLock);
    m_zoomShare.handle = m_hPlay;
    m_zoomShare.factory = m_nFactoryType;
    m_zoomShare.zoom = m_bZoom;
    m_zoomShare.drag = m_rcZoomDrag;
    m_zoomShare.surface = m_pVideo->size();
}

void Widget_LocalPlayback_Video::drawZoomOverlay()
{
    ZoomShare share;
    {
        QMutexLocker lock(&m_zoomLock);
        share = m_zoomShare;
    }
    if (!share.handle || !share.zoom || share.drag.isNull())
        return;
    const kv_rect rect = normalisedRect(share.drag, share.surface.width(), share.surface.height());
    devBase::drawLoaclPlayZoomRect(share.factory, share.handle, kv_color{255, 0, 0, 0}, &rect, 1);
}

void Widget_LocalPlayback_Video::zoom()
{
    if (m_bZoom) {
        m_bZoom = false;
        m_rcZoomDrag = QRect();
        m_rcZoom = QRect();
        m_ptPress = m_ptLast = QPoint();
        const kv_rect whole{0.0f, 0.0f, 1.0f, 1.0f};
        devBase::setLoaclPlayZoomRect(m_nFactoryType, m_hPlay, &whole);
        m_pVideo->unsetCursor();
    } else {
        m_bZoom = true;
        m_bFisheyeMouse = false;
        m_pVideo->setCursor(
            QCursor(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("preview/zoom_mouse_icon"), true)), -1, -1));
    }
    publishZoom();
}

void Widget_LocalPlayback_Video::zoomEvent(QEvent *e)
{
    const int w = m_pVideo->width();
    const int h = m_pVideo->height();
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        m_ptPress = m_ptLast = ltPos(e);
        m_bZoomDragActive = true;
        return;
    case QEvent::MouseMove: {
        if (!m_bZoomDragActive)
            return;
        const QPoint p = ltPos(e);
        if (qAbs(p.x() - m_ptPress.x()) < kLtMinMove || qAbs(p.y() - m_ptPress.y()) < kLtMinMove)
            return;
        if (qAbs(p.x() - m_ptLast.x()) <= 2 && qAbs(p.y() - m_ptLast.y()) < 3)
            return;
        m_ptLast = p;
        m_rcZoomDrag = QRect(qMin(p.x(), m_ptPress.x()), qMin(p.y(), m_ptPress.y()), qAbs(p.x() - m_ptPress.x()),
                             qAbs(p.y() - m_ptPress.y()));
        publishZoom();
        return;
    }
    case QEvent::MouseButtonRelease: {
        if (m_ptPress == m_ptLast) {
            m_rcZoomDrag = QRect();
            m_rcZoom = QRect();
        } else {
            m_bZoomDragActive = false;
            if (m_rcZoomDrag.isNull()) {
                m_rcZoom = QRect();
            } else if (m_rcZoom.isNull()) {
                m_rcZoom = m_rcZoomDrag;
            } else {
                const double sx = double(m_rcZoom.width()) / w;
                const double sy = double(m_rcZoom.height()) / h;
                const QRect inner(m_rcZoom.left() + int(m_rcZoomDrag.left() * sx),
                                  m_rcZoom.top() + int(m_rcZoomDrag.top() * sy), int(m_rcZoomDrag.width() * sx),
                                  int(m_rcZoomDrag.height() * sy));
                if (inner.width() >= kLtMinRegion && inner.height() >= kLtMinRegion)
                    m_rcZoom = inner;
            }
        }
        const kv_rect rect = normalisedRect(m_rcZoom, w, h);
        devBase::setLoaclPlayZoomRect(m_nFactoryType, m_hPlay, &rect);
        m_rcZoomDrag = QRect();
        publishZoom();
        return;
    }
    default:
        return;
    }
}

void Widget_LocalPlayback_Video::fisheyeEvent(QEvent *e)
{
    const float w = float(m_pVideo->width());
    const float h = float(m_pVideo->height());
    QPoint point = m_ptLast;
    QString flag;
    QJsonObject o;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        point = m_ptPress = m_ptLast = ltPos(e);
        flag = QStringLiteral("mouse lbutton down");
        break;
    case QEvent::MouseButtonRelease:
        flag = QStringLiteral("mouse lbutton upe");
        break;
    case QEvent::MouseButtonDblClick: {
        const Qt::MouseButton b = static_cast<QMouseEvent *>(e)->button();
        flag = b == Qt::RightButton  ? QStringLiteral("mouse rbutton dbclick")
               : b == Qt::LeftButton ? QStringLiteral("mouse lbutton dbclick")
                                     : QString(QLatin1String(""));
        break;
    }
    case QEvent::MouseMove:
        point = m_ptLast = ltPos(e);
        flag = QStringLiteral("mouse move");
        break;
    case QEvent::Wheel:
        flag = QStringLiteral("mouse wheel");
        o.insert(QStringLiteral("mouse delta"), static_cast<QWheelEvent *>(e)->angleDelta().y());
        break;
    default:
        return;
    }
    o.insert(QStringLiteral("mouse flag"), flag);
    o.insert(QStringLiteral("mouse x"), double(float(point.x()) / w));
    o.insert(QStringLiteral("mouse y"), double(float(point.y()) / h));
    devBase::setLocalmouseCtrFisheye(m_nFactoryType, m_hPlay, ltIndented(o).constData());
}

void Widget_LocalPlayback_Video::record()
{
    if (!m_pChannel)
        return;
    const QDateTime t = getDevLocalTime();
    const bool show = ltShowSavePath();
    if (m_bRecording) {
        if (devBase::stopLocalRecord(m_nFactoryType, m_hPlay) != -1) {
            if (KvLocalManualRecordFileInfoTable *manual = Model_ServiceLocator::getManualRecordFile())
                manual->getChannelToDb(m_pChannel->getID(), t);
            m_pChannel->setHasRecord(true);
            if (show)
                showMessage(m_strClipFile, true, kLtMessageClip);
        } else {
            QFile::remove(m_strClipPicture);
            QFile::remove(m_strClipFile);
            if (show)
                showMessage(LoadStringFromID(kLtTextClipStopFailed), false, 0);
        }
        m_bRecording = false;
        emit updateVideoRecord(m_bRecording);
        return;
    }
    const QDateTime start = QDateTime::fromString(titleTime(), QLatin1String(kLtTimeFormat));
    const QString clip = FileSearch::getRecordFileName(start, m_pChannel, FileSearch::PlaybackRecord, 0, true, false);
    // A clip needs a file to go to: without a name nothing is asked of the
    // player.
    if (clip.isEmpty()) {
        if (show)
            showMessage(LoadStringFromID(kLtTextClipRefused), false, 0);
        emit updateVideoRecord(m_bRecording);
        return;
    }
    m_strClipFile = clip;
    m_strClipPicture = clipPictureName(clip);
    const QByteArray request = ltIndented(QJsonObject{{QStringLiteral("file name"), m_strClipFile},
                                                      {QStringLiteral("picture name"), m_strClipPicture},
                                                      {QStringLiteral("max single file size"),
                                                       Model_ServiceLocator::getVideoMaxSize()}});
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
            manual->AddLocalManualRecordToList(entry);
        }
        if (show)
            showMessage(LoadStringFromID(kLtTextClipStarted), true, 0);
    } else if (show) {
        showMessage(LoadStringFromID(kLtTextClipRefused), false, 0);
    }
    emit updateVideoRecord(m_bRecording);
}

void Widget_LocalPlayback_Video::capture()
{
    if (!m_pChannel)
        return;
    const QDateTime time = QDateTime::fromString(titleTime(), QLatin1String(kLtTimeFormat));
    const QString file = FileSearch::getCaptureFileName(time, m_pChannel, FileSearch::PlaybackCapture,
                                                        int(m_pChannel->getStreamType()), false, false, -1);
    if (file.isEmpty()) {
        showMessage(LoadStringFromID(kLtTextCaptureFailed), false, 0);
        return;
    }
    const QByteArray request = ltIndented(QJsonObject{{QStringLiteral("picture name"), file}});
    const bool show = ltShowSavePath();
    if (devBase::getLocalPlayCapture(m_nFactoryType, m_hPlay, request.constData()) == -1) {
        QFile::remove(file);
        if (show)
            showMessage(LoadStringFromID(kLtTextCaptureFailed), false, 0);
        return;
    }
    if (KvLocalAlarmTable *flags = Model_ServiceLocator::getLocalAlarmFlags())
        flags->updateLocalAlarm(time.date(), m_pChannel->getID(), kLtManualAlarmType, 0);
    if (show)
        showMessage(file, true, kLtMessageCapture);
}

void Widget_LocalPlayback_Video::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bZoom || m_bFisheyeMouse)
        return;
    if ((event->buttons() & Qt::LeftButton) &&
        (event->localPos().toPoint() - m_ptDragStart).manhattanLength() >= QApplication::startDragDistance()) {
        auto *data = new QMimeData;
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        const quint64 self = quint64(quintptr(this));
        out.writeRawData(reinterpret_cast<const char *>(&self), sizeof self);
        data->setData(QLatin1String(kWindowMime), bytes);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        const QPixmap icon(ResFun::GetPngResUrlByName(QStringLiteral("preview/ChannelTree"), true));
        if (!icon.isNull())
            drag->setPixmap(icon.scaledToHeight(kLtDragHeight));
        drag->setHotSpot(QPoint(20, 13));
        drag->exec(Qt::MoveAction);
    }
    QFrame::mouseMoveEvent(event);
}

void Widget_LocalPlayback_Video::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data->hasFormat(QLatin1String(kWindowMime)) || data->hasFormat(QLatin1String(KvTreeView::kDragFormat))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    QFrame::dragEnterEvent(event);
}

void Widget_LocalPlayback_Video::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data->hasFormat(QLatin1String(kWindowMime))) {
        // Only a window of this page, dragged in this process, and named by
        // its own address.
        auto *source = qobject_cast<Widget_LocalPlayback_Video *>(event->source());
        const QByteArray bytes = data->data(QLatin1String(kWindowMime));
        quint64 address = 0;
        if (bytes.size() == int(sizeof address))
            memcpy(&address, bytes.constData(), sizeof address);
        if (!source || source->m_pIndex != m_pIndex || source->m_bFisheyePanel || address != quint64(quintptr(source)))
            return;
        event->accept();
        if (source != this)
            emit changeFramPosition(source, this);
        return;
    }
    if (data->hasFormat(QLatin1String(KvTreeView::kDragFormat))) {
        // Only this process's tree view, and only a node its model holds.
        if (!qobject_cast<KvTreeView *>(event->source()) || m_bPlaying)
            return;
        const kvpbdrop::TreeDrop drop = kvpbdrop::readTreeDrop(data);
        kvTreeModel *model = Model_ServiceLocator::getGroupModel();
        kvItemData *node = drop.valid ? kvpbdrop::findTreeNode(model, drop.node) : nullptr;
        if (!node)
            return;
        if (drop.kind == KvTreeView::kDragGroup) {
            if (auto *group = qobject_cast<kvGroupData *>(node))
                emit openDragDev(group);
        } else if (drop.kind == KvTreeView::kDragChannel) {
            auto *channel = qobject_cast<kvChannelData *>(node);
            if (!channel)
                return;
            setSelected(true);
            m_bDragSearch = true;
            if (m_pChannel)
                model->setData(model->getModelIndex(m_pChannel), Qt::Unchecked, kvTree::LocalPlaybackRole);
            model->setData(model->getModelIndex(channel), Qt::Checked, kvTree::LocalPlaybackRole);
            emit dragSearhRequest(channel, m_nWndIndex);
        }
    }
    QFrame::dropEvent(event);
}
