// Drags and drops of a playback window: a channel or device from the tree,
// or another window of the same grid (the two change places).
#include "Widget_Playback_Video.h"

#include "KvTreeView.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvPlaybackDrop.h"
#include "kvTreeModel.h"
#include "widget_playback_SmartRect.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

namespace {

// The drag picture: the channel image, 30 pixels high.
constexpr int kDragPictureHeight = 30;
constexpr int kDragHotSpotX = 20;
constexpr int kDragHotSpotY = 13;

// A window dragged from the same grid; windows of other grids (and drags
// from elsewhere that carry the format) are not taken.
Widget_Playback_Video *sameGridWindow(QObject *dragSource, const Widget_Playback_Video *target)
{
    auto *source = qobject_cast<Widget_Playback_Video *>(dragSource);
    if (!source || source == target || source->parentWidget() != target->parentWidget())
        return nullptr;
    return source;
}

} // namespace

bool Widget_Playback_Video::smartOverlayShown() const
{
    return m_bSmartSearch && m_smartRect && m_smartRect->isVisible();
}

// A point of the window on the view below the title bar (the title bar maps
// to the view's top row).
QPoint Widget_Playback_Video::setPaintPos(const QPoint &windowPoint) const
{
    const QPoint p = m_video->mapFrom(this, windowPoint);
    return QPoint(p.x(), qMax(0, p.y()));
}

void Widget_Playback_Video::mousePressEvent(QMouseEvent *event)
{
    // Presses on the smart-search overlay draw the searched region and do
    // not select the window.
    if (event->button() == Qt::LeftButton && smartOverlayShown()) {
        m_smartRect->mousePress(setPaintPos(event->pos()));
        if (m_smartTimer)
            m_smartTimer->start();
        return;
    }
    setSelected(true);
    if (event->button() != Qt::LeftButton)
        return QFrame::mousePressEvent(event);
    m_pressPoint = event->pos();
    m_bLeftPressed = true;
}

void Widget_Playback_Video::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return event->ignore();
    if (smartOverlayShown()) {
        m_smartRect->mouseMove(setPaintPos(event->pos()));
        return;
    }
    // Zoom, cut-out and fisheye take the mouse for themselves.
    if (!m_bLeftPressed || m_bZoom || m_bScreenShot || m_bFisheyeMode)
        return;
    if ((event->pos() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return event->ignore();
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(kvpbdrop::kWindowFormat), QByteArray());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    const QPixmap picture(ResFun::GetPngResUrlByName(QStringLiteral("preview/ChannelTree"), true, QStringLiteral("svg")));
    if (!picture.isNull()) {
        drag->setPixmap(picture.scaledToHeight(kDragPictureHeight, Qt::SmoothTransformation));
        drag->setHotSpot(QPoint(kDragHotSpotX, kDragHotSpotY));
    }
    drag->exec(Qt::MoveAction);
}

void Widget_Playback_Video::mouseReleaseEvent(QMouseEvent *event)
{
    if (smartOverlayShown()) {
        if (m_smartTimer)
            m_smartTimer->stop();
        m_smartRect->mouseRelease();
    }
    // A right-button release goes on to the grid, which opens its menu.
    QFrame::mouseReleaseEvent(event);
}

void Widget_Playback_Video::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first click of the pair selected the window already.
    if (!m_bSmartSearch && !m_bFisheyeMode)
        emit mouseDoubleClickSignal();
    event->accept();
}

void Widget_Playback_Video::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if ((data->hasFormat(QLatin1String(kvpbdrop::kWindowFormat)) && sameGridWindow(event->source(), this)) ||
        kvpbdrop::readTreeDrop(data).valid)
        event->acceptProposedAction();
    else
        event->ignore();
}

void Widget_Playback_Video::dropEvent(QDropEvent *event)
{
    if (takeDrop(event->mimeData(), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

bool Widget_Playback_Video::takeDrop(const QMimeData *data, QObject *source)
{
    if (!data)
        return false;
    if (data->hasFormat(QLatin1String(kvpbdrop::kWindowFormat))) {
        // A window dropped on itself stays where it is.
        if (source == this)
            return true;
        Widget_Playback_Video *window = sameGridWindow(source, this);
        if (window)
            emit changeFramPosition(window, this);
        return window != nullptr;
    }
    // Nodes come from the device tree's view only.
    if (!qobject_cast<KvTreeView *>(source))
        return false;
    const kvpbdrop::TreeDrop drop = kvpbdrop::readTreeDrop(data);
    QAbstractItemModel *model = m_treeModel ? m_treeModel : Model_ServiceLocator::getGroupModel();
    kvItemData *node = drop.valid ? kvpbdrop::findTreeNode(model, drop.node) : nullptr;
    if (!node)
        return false;
    if (drop.kind == KvTreeView::kDragChannel) {
        auto *channel = qobject_cast<kvChannelData *>(node);
        if (!channel)
            return false;
        setSelected(true);
        // The page's check list follows the window: the channel it showed
        // leaves the list and the dropped one joins it before the search.
        if (auto *tree = qobject_cast<kvTreeModel *>(model)) {
            const int role = m_bSmart ? int(kvTree::SmartPlaybackRole) : int(kvTree::PlaybackByProgramRole);
            if (m_channel && m_channel != channel) {
                const QModelIndex old = tree->indexFromObject(m_channel);
                if (old.isValid())
                    tree->setData(old, 0, role);
            }
            const QModelIndex dropped = tree->indexFromObject(channel);
            if (dropped.isValid())
                tree->setData(dropped, 2, role);
        }
        emit searhRequest(channel, this, true);
        return true;
    }
    // A device opens its channels here; a group of the tree is taken and
    // has no effect.
    auto *group = qobject_cast<kvGroupData *>(node);
    if (group && drop.kind == KvTreeView::kDragDevice)
        emit openDragDev(group);
    return group != nullptr;
}
