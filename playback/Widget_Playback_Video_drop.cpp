// Drags and drops of a playback window: a channel or device from the tree,
// or another window of the same grid (the two change places).
#include "Widget_Playback_Video.h"

#include "KvTreeView.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvPlaybackDrop.h"
#include "kvTreeModel.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace {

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

void Widget_Playback_Video::mouseMoveEvent(QMouseEvent *event)
{
    // In fisheye mode a drag on the view turns the de-warped view instead.
    if (!m_bFisheyeMode && (event->buttons() & Qt::LeftButton) && m_channel &&
        (event->pos() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        auto *mime = new QMimeData;
        mime->setData(QLatin1String(kvpbdrop::kWindowFormat), QByteArray());
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->exec(Qt::MoveAction);
        return;
    }
    QFrame::mouseMoveEvent(event);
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
        Widget_Playback_Video *window = sameGridWindow(source, this);
        if (window)
            emit changeFramPosition(window, this);
        return window != nullptr;
    }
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
    auto *group = qobject_cast<kvGroupData *>(node);
    if (group)
        emit openDragDev(group);
    return group != nullptr;
}
