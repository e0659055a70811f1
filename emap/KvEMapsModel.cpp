#include "KvEMapsModel.h"

#include "CXmlLanguage.h"
#include "KvEmapTable.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

KvEMapsModel::KvEMapsModel(QObject *parent) : QObject(parent)
{
    // The signals of the maps and the tree carry these across queued connections.
    qRegisterMetaType<KvEmap *>();
    qRegisterMetaType<KvEmapObject *>();
    qRegisterMetaType<KvEMapsModel::UPDATEOBJ>();
}

KvEMapsModel::~KvEMapsModel()
{
    // The model owns every object in its lists, loaded at start-up or added;
    // one taken out with removeemapObject belongs to whoever took it out.
    QSet<KvEmapObject *> objects;
    for (const QList<KvEmapObject *> &list : qAsConst(emapObjects))
        for (KvEmapObject *o : list)
            objects.insert(o);
    qDeleteAll(objects);
    // The root owns every attached map; maps attached nowhere are deleted here.
    const QList<KvEmap *> all = emaps.values();
    for (KvEmap *map : all) {
        bool attached = false;
        for (KvEmap *p = map->getParentItem(); p; p = p->getParentItem())
            attached = attached || p == rootItem;
        if (!attached)
            delete map;
    }
    delete rootItem;
}

kvTreeModel *KvEMapsModel::tree() const { return m_tree ? m_tree : Model_ServiceLocator::getGroupModel(); }

void KvEMapsModel::init(QObject *receiver)
{
    KvEmapTable().getEmaps(emaps, this, receiver);
    KvEmapObjectTable().getALlEmapObjects(emapObjects, this, receiver);
}

void KvEMapsModel::createList()
{
    if (!rootItem)
        rootItem = new KvEmap;
    const QList<KvEmap *> snapshot = emaps.values();
    for (KvEmap *map : snapshot) {
        if (map == rootItem)
            continue;
        if (map->getParentID() == 0) {
            rootItem->appendChild(map);
            continue;
        }
        if (KvEmap *parent = emaps.value(map->getParentID(), nullptr))
            if (parent != map)
                parent->appendChild(map);
    }
}

void KvEMapsModel::initChMap()
{
    QList<quint64> channels;
    for (auto it = emapObjects.cbegin(); it != emapObjects.cend(); ++it) {
        for (KvEmapObject *o : it.value()) {
            if (o->Type == KvEmapObject::LinkSpot) {
                addEmapInEmapPair(it.key(), o);
            } else if (o->Type == KvEmapObject::HotSpot) {
                channelPairs.insert(o->ChannelID, o);
                channels.append(o->ChannelID);
            }
        }
    }
    if (kvTreeModel *t = tree())
        t->updateChannelInMap(channels);
}

bool KvEMapsModel::addEmap(KvEmap *map)
{
    if (!map || !KvEmapTable().addEmapForPath(map))
        return false;
    emaps.insert(map->getID(), map);
    return true;
}

bool KvEMapsModel::modifyEmap(KvEmap *map)
{
    if (!map || !emaps.contains(map->getID()))
        return false;
    if (!KvEmapTable().modifyEmap(map))
        return false;
    KvEmap *held = emaps.value(map->getID());
    if (held != map)
        *held = *map;
    return true;
}

void KvEMapsModel::clearChannelFlag(quint64 channelId)
{
    kvTreeModel *t = tree();
    kvChannelData *channel = t ? t->getChForID(channelId, kvTreeModel::EveryChannel) : nullptr;
    if (!channel)
        return;
    channel->setOnMap(false);
    t->updateChannelhotSpot(channel);
}

void KvEMapsModel::removePictureOf(const KvEmap *map) const
{
    // Only the copy the client made in its own map folder goes, and only
    // when no other map shows the same file.
    if (map->getItemType() != KvEmap::PictureMap || map->path.isEmpty())
        return;
    const QFileInfo picture(map->path);
    if (picture.canonicalPath().isEmpty() || picture.canonicalPath() != QFileInfo(KvEmapTable::emapFolder()).canonicalFilePath())
        return;
    for (const KvEmap *other : emaps)
        if (other != map && QFileInfo(other->path).canonicalFilePath() == picture.canonicalFilePath())
            return;
    QFile::remove(picture.absoluteFilePath());
}

bool KvEMapsModel::removeEMap(KvEmap *map)
{
    if (!map || !emaps.contains(map->getID()))
        return false;
    const quint64 id = map->getID();
    KvEmapObjectTable objectTable;
    objectTable.deleteEmapObjectListByEmapId(id);
    const QList<KvEmapObject *> objects = emapObjects.value(id);
    // The objects taken out go once every view has let go of them.
    QSet<KvEmapObject *> removed(objects.cbegin(), objects.cend());
    for (KvEmapObject *o : objects) {
        if (o->Type == KvEmapObject::HotSpot)
            clearChannelFlag(o->ChannelID);
        emit updateEmapobjSig(map, o, OBJ_DELETE);
    }
    // Link spots on other maps that open this one would lead nowhere: they go
    // with the map, from the table and from memory.
    objectTable.deleteLinkSpotsTo(id);
    for (auto it = emapObjects.begin(); it != emapObjects.end(); ++it) {
        if (it.key() == id)
            continue;
        QList<KvEmapObject *> &list = it.value();
        for (int i = list.size() - 1; i >= 0; --i) {
            KvEmapObject *o = list.at(i);
            if (o->Type != KvEmapObject::LinkSpot || o->LinkMapID != id)
                continue;
            list.removeAt(i);
            removelinkemapInEmapPair(o);
            emit updateEmapobjSig(emaps.value(it.key(), nullptr), o, OBJ_DELETE);
            removed.insert(o);
        }
    }
    emaps.remove(id);
    emapObjects.remove(id);
    for (auto it = channelPairs.begin(); it != channelPairs.end();) {
        if (it.value()->EmapID == id)
            it = channelPairs.erase(it);
        else
            ++it;
    }
    linkPairs.remove(id);
    KvEmapTable().deleteEmap(map);
    removePictureOf(map);
    for (KvEmapObject *o : qAsConst(removed))
        o->deleteLater();
    return true;
}

KvEmap *KvEMapsModel::getRootItemEmap()
{
    if (!rootItem)
        rootItem = new KvEmap;
    return rootItem;
}

bool KvEMapsModel::checkEmapNameDul(const QString &name) const
{
    for (const KvEmap *map : emaps)
        if (map->getItemName() == name)
            return true;
    return false;
}

bool KvEMapsModel::addemapObject(KvEmapObject *object)
{
    if (!object)
        return false;
    if (!KvEmapObjectTable().addEmapObject(object)) {
        if (Model_MsgHelper *msg = Msg())
            msg->setMsg(LoadStringFromID(kObjectNotSavedText), kMessageMs);
        return false;
    }
    if (object->Type == KvEmapObject::LinkSpot)
        addEmapInEmapPair(object->EmapID, object);
    else if (object->Type == KvEmapObject::HotSpot)
        channelPairs.insert(object->ChannelID, object);
    emapObjects[object->EmapID].append(object);
    return true;
}

bool KvEMapsModel::modifyemapObject(KvEmapObject *object)
{
    return object && KvEmapObjectTable().modifyEmapObject(object);
}

bool KvEMapsModel::removeemapObject(KvEmapObject *object)
{
    if (!object || !KvEmapObjectTable().deleteEmapObject(object))
        return false;
    auto it = emapObjects.find(object->EmapID);
    if (it == emapObjects.end())
        return true;
    if (object->Type == KvEmapObject::LinkSpot) {
        removelinkemapInEmapPair(object);
    } else if (object->Type == KvEmapObject::HotSpot) {
        kvTreeModel *t = tree();
        kvChannelData *channel = t ? t->getChForID(object->ChannelID, kvTreeModel::EveryChannel) : nullptr;
        // The lookup lets go of the object even when its channel is gone
        // already (a deleted channel takes its hot spot with it), so it never
        // keeps a removed object.
        if (channel || channelPairs.value(object->ChannelID) == object)
            channelPairs.remove(object->ChannelID);
        if (channel) {
            channel->setOnMap(false);
            t->updateChannelhotSpot(channel);
        }
    }
    QList<KvEmapObject *> &list = it.value();
    for (int i = list.size() - 1; i >= 0; --i)
        if (list.at(i)->ID == object->ID)
            list.removeAt(i);
    return true;
}

void KvEMapsModel::changeemapObject(KvEmap *map, KvEmapObject *object, KvEMapsModel::UPDATEOBJ type)
{
    emit updateEmapobjSig(map, object, type);
}

KvEmap *KvEMapsModel::getEmapByChID(quint64 channelId) const
{
    const KvEmapObject *o = channelPairs.value(channelId, nullptr);
    return emaps.value(o ? o->EmapID : 0, nullptr);
}

void KvEMapsModel::addEmapInEmapPair(quint64 mapId, KvEmapObject *object)
{
    if (object)
        linkPairs[mapId].insert(object->LinkMapID, object);
}

void KvEMapsModel::removelinkemapInEmapPair(KvEmapObject *object)
{
    if (!object)
        return;
    auto it = linkPairs.find(object->EmapID);
    if (it != linkPairs.end())
        it.value().remove(object->LinkMapID);
}

bool KvEMapsModel::isExistLinkEmapSpotInCurEmap(quint64 linkedMapId, quint64 mapId) const
{
    return linkPairs.value(mapId).contains(linkedMapId);
}
