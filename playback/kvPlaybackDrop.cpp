#include "kvPlaybackDrop.h"

#include "KvTreeView.h"
#include "kvItemData.h"

#include <QAbstractItemModel>
#include <QDataStream>
#include <QMimeData>

namespace kvpbdrop {

namespace {

kvItemData *search(const QAbstractItemModel *model, const QModelIndex &parent, quint64 node)
{
    const int rows = model->rowCount(parent);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex index = model->index(r, 0, parent);
        if (quint64(index.internalId()) == node)
            return static_cast<kvItemData *>(index.internalPointer());
        if (kvItemData *found = search(model, index, node))
            return found;
    }
    return nullptr;
}

} // namespace

TreeDrop readTreeDrop(const QMimeData *data)
{
    TreeDrop out;
    if (!data || !data->hasFormat(QLatin1String(KvTreeView::kDragFormat)))
        return out;
    QDataStream in(data->data(QLatin1String(KvTreeView::kDragFormat)));
    qint32 kind = 0;
    qint64 node = 0;
    in >> kind >> node;
    if (in.status() != QDataStream::Ok || node == 0)
        return out;
    if (kind != KvTreeView::kDragGroup && kind != KvTreeView::kDragDevice && kind != KvTreeView::kDragChannel)
        return out;
    out.valid = true;
    out.kind = kind;
    out.node = quint64(node);
    return out;
}

kvItemData *findTreeNode(const QAbstractItemModel *model, quint64 node)
{
    if (!model || node == 0)
        return nullptr;
    return search(model, QModelIndex(), node);
}

} // namespace kvpbdrop
