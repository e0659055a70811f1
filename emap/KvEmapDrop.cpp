#include "KvEmapDrop.h"

#include "KvEMapsModel.h"
#include "KvEmap.h"
#include "KvEmapTreeView.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

#include <QMimeData>
#include <QPointF>
#include <QRectF>

namespace kvemap {

DroppedObject objectFromDrop(const QMimeData *mime, KvEMapsModel *maps, kvTreeModel *channels, KvEmap *map,
                             int linkExistsText)
{
    DroppedObject out;
    if (!mime || !maps || !map)
        return out;
    quint64 id = 0;
    auto object = std::make_unique<KvEmapObject>();
    if (mime->hasFormat(QLatin1String(KvEmapTreeView::mapMime()))
        && KvEmapTreeView::decodeId(mime->data(QLatin1String(KvEmapTreeView::mapMime())), &id)) {
        KvEmap *linked = maps->emapFromID(id);
        if (!linked || linked->getID() == map->getID())
            return out;
        if (maps->isExistLinkEmapSpotInCurEmap(linked->getID(), map->getID())) {
            out.refusalText = linkExistsText;
            out.refusalArg = linked->getItemName();
            return out;
        }
        object->Type = KvEmapObject::LinkSpot;
        object->ChannelID = 0;
        object->LinkMapID = linked->getID();
        object->Name = linked->getItemName();
    } else if (mime->hasFormat(QLatin1String(KvEmapTreeView::channelMime()))
               && KvEmapTreeView::decodeId(mime->data(QLatin1String(KvEmapTreeView::channelMime())), &id)) {
        kvChannelData *channel = channels ? channels->getChForID(id, kvTreeModel::EveryChannel) : nullptr;
        // A channel lies on one map at most.
        if (!channel || channel->isOnMap() || maps->isExistChannel(id))
            return out;
        object->Type = KvEmapObject::HotSpot;
        object->ChannelID = id;
        object->LinkMapID = 0;
        object->Name = channel->itemName();
        object->picType = quint8(channel->getReserve2() ? 1 : 0);
        out.isChannel = true;
    } else {
        return out;
    }
    object->EmapID = map->getID();
    object->colorName = QStringLiteral("black");
    object->bgColor = QStringLiteral("white");
    out.object = std::move(object);
    return out;
}

TreeDrop checkTreeDrop(QObject *source, bool editable, bool ready, const QRectF &area, const QPointF &pos)
{
    auto *view = qobject_cast<KvEmapTreeView *>(source);
    if (!view || !editable)
        return TreeDrop::Refused;
    if (!view->currentIndex().isValid() || !ready)
        return TreeDrop::NothingSelected;
    return area.contains(pos) ? TreeDrop::Accepted : TreeDrop::Refused;
}

} // namespace kvemap
