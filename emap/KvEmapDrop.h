#pragma once
// What a drop from the e-map trees makes on a map: a link spot to the dragged
// map or a hot spot of the dragged channel, with the look of a new object.
// Both map editors place and store it their own way.
#include <QString>
#include <memory>

class KvEMapsModel;
class KvEmap;
class KvEmapObject;
class QMimeData;
class QObject;
class QPointF;
class QRectF;
class kvTreeModel;

namespace kvemap {

struct DroppedObject {
    std::unique_ptr<KvEmapObject> object; // null: the drop makes nothing
    bool isChannel = false;
    // A message for the operator when the drop is refused (0: none) and its %1.
    int refusalText = 0;
    QString refusalArg;
};

// The payload carries the ID of the dragged map or channel, looked up in the
// models. Nothing for the map itself, for a missing map or channel, or for a
// channel that already lies on a map; a map already linked from `map` is
// refused with `linkExistsText`.
DroppedObject objectFromDrop(const QMimeData *mime, KvEMapsModel *maps, kvTreeModel *channels, KvEmap *map,
                             int linkExistsText);

// The checks of a drop on a map editor, in order: it comes from an e-map tree
// view of this process and the editor edits; the tree has a current row and a
// map is open (`ready`), else nothing is selected; it lies inside `area`.
enum class TreeDrop { Refused, NothingSelected, Accepted };
TreeDrop checkTreeDrop(QObject *source, bool editable, bool ready, const QRectF &area, const QPointF &pos);

} // namespace kvemap
