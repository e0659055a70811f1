#pragma once
// The application-wide e-map model: every map and map object in memory, the
// lookups from channels and linked maps to their objects, and the map tree.
// Every change of maps and objects goes through it and is stored in TEmap and
// TEmapObject of "base".
#include <QList>
#include <QMap>
#include <QObject>

#include "KvEmap.h"
#include "KvStartupServices.h"

class kvTreeModel;

class KvEMapsModel : public QObject, public KvStartupEmaps
{
    Q_OBJECT
public:
    enum UPDATEOBJ {
        OBJ_ADD = 0,
        OBJ_MODIFY = 1,
        OBJ_DELETE = 2,
    };
    Q_ENUM(UPDATEOBJ)

    // String shown when an object could not be stored.
    static constexpr int kObjectNotSavedText = 1073;
    static constexpr int kMessageMs = 3000;

    explicit KvEMapsModel(QObject *parent = nullptr);
    ~KvEMapsModel() override;

    // Start-up (KvStartupEmaps): queue the map and object loads (1049, 1050).
    void init(QObject *receiver) override;
    void createList() override;
    void initChMap() override;

    bool addEmap(KvEmap *map);
    bool modifyEmap(KvEmap *map);
    // Removes one map with its objects, and the link spots on other maps that
    // open it. The objects are freed once the removal is announced; the map
    // record itself stays the caller's.
    bool removeEMap(KvEmap *map);
    QMap<quint64, KvEmap *> toList() const { return emaps; }
    KvEmap *getRootItemEmap();
    bool checkEmapNameDul(const QString &name) const;
    KvEmap *emapFromID(quint64 id) const { return emaps.value(id, nullptr); }

    // An added object belongs to the model until removeemapObject hands it
    // back; the model deletes the objects still listed when it goes.
    bool addemapObject(KvEmapObject *object);
    bool modifyemapObject(KvEmapObject *object);
    bool removeemapObject(KvEmapObject *object);
    void changeemapObject(KvEmap *map, KvEmapObject *object, KvEMapsModel::UPDATEOBJ type);
    QList<KvEmapObject *> getEmapObjectByEmapID(quint64 mapId) const { return emapObjects.value(mapId); }
    bool isExistChannel(quint64 channelId) const { return channelPairs.contains(channelId); }
    KvEmapObject *getEmapObjBychID(quint64 channelId) const { return channelPairs.value(channelId, nullptr); }
    KvEmap *getEmapByChID(quint64 channelId) const;
    void addEmapInEmapPair(quint64 mapId, KvEmapObject *object);
    void removelinkemapInEmapPair(KvEmapObject *object);
    bool isExistLinkEmapSpotInCurEmap(quint64 linkedMapId, quint64 mapId) const;

    // The device tree whose on-map flags the model keeps (the registry's by default).
    void setTreeModel(kvTreeModel *tree) { m_tree = tree; }

signals:
    void updateEmapobjSig(KvEmap *pEmap, KvEmapObject *emapobject, KvEMapsModel::UPDATEOBJ type);
    void savePicEmapToDB();

protected:
    void customEvent(QEvent *) override {}

private:
    // The picture file of a picture map being removed.
    void removePictureOf(const KvEmap *map) const;
    kvTreeModel *tree() const;
    void clearChannelFlag(quint64 channelId);

    QMap<quint64, KvEmap *> emaps;
    QMap<quint64, QList<KvEmapObject *>> emapObjects;
    QMap<quint64, KvEmapObject *> channelPairs;
    QMap<quint64, QMap<quint64, KvEmapObject *>> linkPairs;
    KvEmap *rootItem = nullptr;
    kvTreeModel *m_tree = nullptr;
    bool m_treeSet = false;
};
