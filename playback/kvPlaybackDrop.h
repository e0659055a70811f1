#pragma once
// What a drop on a playback window may carry: a node of the device tree
// (the tree view's drag bytes: its kind and the node's address) or another
// playback window. The address in the bytes is only a number to look for:
// it names a node only when the tree model holds a node with that very
// address, found without dereferencing it.
#include <QByteArray>
#include <QtGlobal>

class QAbstractItemModel;
class QMimeData;
class QObject;
class kvItemData;

namespace kvpbdrop {

constexpr const char *kWindowFormat = "plaback-video-drag";

struct TreeDrop {
    bool valid = false;
    qint32 kind = 0;      // KvTreeView::kDragGroup, kDragDevice or kDragChannel
    quint64 node = 0;     // the address as written, never dereferenced here
};
TreeDrop readTreeDrop(const QMimeData *data);
// The node of `model` whose index carries this address as its internal id;
// null when the model holds none.
kvItemData *findTreeNode(const QAbstractItemModel *model, quint64 node);

} // namespace kvpbdrop
