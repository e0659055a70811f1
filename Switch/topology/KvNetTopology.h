#pragma once
// The topology page (page 21): asks every online switch which devices it
// sees behind its ports, works out which switch hangs on which port of
// which other switch, builds a tree of levels below a root switch and draws
// it as a zoomable picture; shows the path between a camera and a switch or
// recorder in a second scene.
#include "kvTopologyRecords.h"

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QMultiMap>
#include <QStringList>
#include <QGraphicsItem>
#include <QSet>
#include <QWidget>

class DeviceIteminfo;
class QGridLayout;
class QTimer;
class kvGraphicsScene;
class kvGraphicsView;
class kvLineItem;
class kvRectItem;

class KvNetTopology : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 21;
    static constexpr int kStartDelayMs = 500;
    static constexpr int kZoomStart = 50;
    static constexpr int kZoomMax = 75;
    static constexpr int kZoomMin = 43;
    static constexpr qreal kZoomFactor = 1.1;
    static constexpr int kSpacing = 340;
    static constexpr int kCrowdedSpacing = 240;
    static constexpr int kCrowdedChildren = 4;
    static constexpr int kGroupNodesMax = 4;

    explicit KvNetTopology(QWidget *parent = nullptr);
    ~KvNetTopology() override;

    static int getDevType(quint64 code) { return kvtopology::devTypeOf(code); }
    void addDevPortSW(const QString &swMac, _PortdevInfo &info);
    QMap<int, _PortdevInfo> getPortList(const QString &swMac, int portCount) const;

    // Link analysis.
    int findDstSWport(const QString &swMac, const QString &peerMac) const;
    bool isHaveSWdev(const QList<_PortdevInfo> &devs) const;
    bool isHaveAddNode(const QString &mac) const { return m_mapAddedNode.contains(mac); }
    void removenodirectconnSw(const QString &swMac, const QString &rootMac, QStringList &macs) const;
    QList<_PortdevInfo> getApproachingSw(const QList<_PortdevInfo> &devs, const QString &swMac) const;
    QStringList getIntersection(const QString &swMac, const QString &peerMac) const;

    // Tree construction and placement.
    void LevelRelation(kvRectItem *node, int level, int port, const QString &parentMac);
    bool addsubNode(const _PortdevInfo &info, int level, const KvRoute_index &route);
    void addRectItem(kvRectItem *node, kvRectItem *parent, bool crowded, bool animate);
    void addRectItemsByLevel(int level);
    void updataparentPosi(kvRectItem *node, int shiftKind);
    static bool CompareSort(kvRectItem *a, kvRectItem *b);

    kvGraphicsView *view() const { return m_pGraphicsView; }
    QTimer *collectionTimer() const { return m_pTimer; }
    kvGraphicsScene *mapScene() const { return m_pScene; }
    kvGraphicsScene *pathScene() const { return m_pPathScene; }
    kvRectItem *rootItem() const { return m_pRootItem; }
    kvRectItem *rootSwitchItem() const { return m_pRootSwitchItem; }
    int zoom() const { return m_nZoom; }
    const QMap<QString, _SwitchdevInfo> &switchInfo() const { return m_mapSwitchInfo; }
    const QMap<KvRoute_index, QList<_PortdevInfo>> &routePortDev() const { return m_mapRoutePortDev; }
    const QMap<KvRoute_index, _PortdevInfo> &portLinkDev() const { return m_mapPortLinkDev; }
    const QMultiMap<int, kvRectItem *> &levelItems() const { return m_mapLevelItem; }
    QString chosenRootMac() const { return m_strRootMac; }
    // Every node that lives outside the map scene and the path scene.
    int looseNodeCount() const { return m_looseNodes.size(); }

public slots:
    void slotZoom(int value);
    void setShowPath(kvRectItem *target, kvRectItem *camera, bool flag);
    void setRestoreView();
    void OnAnalyseSwitchRes(QJsonObject reply, DeviceIteminfo *dev, int status);
    void OnclearSceneRes();
    void ResettoMap(kvRectItem *node);
    void ResetGetTop();
    void setLevelNum();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void init();
    void CreateConnect();
    void handleNeighbours(kvRectItem *node, const QString &mac, int level, int port, const KvRoute_index &route,
                          const QList<_PortdevInfo> &devs);
    kvRectItem *makeGroup(const QString &mac, int port, int level);
    // Hangs a parent's nodes of one level below it (addRectItemsByLevel) and
    // adds the moves their walks ask for to shift, by the node walked from.
    void hangLevel(kvRectItem *parent, const QList<kvRectItem *> &nodes, QHash<kvRectItem *, int> &shift);
    // Makes the moves of the walks summed in shift (as updataparentPosi makes
    // them one walk after the other), each link moved once.
    void moveNeighbours(const QHash<kvRectItem *, int> &shift);
    void hangOnGroup(const QList<_PortdevInfo> &devs, int level, const QString &groupMac,
                     QList<_otherdevInfo> &listed);
    kvRectItem *copyOf(const kvRectItem *node) const;
    void moveLink(QGraphicsItem *link, int dx);
    bool hasChildren(kvRectItem *node) const;
    static kvLineItem *linkAbove(const kvRectItem *node);
    static kvRectItem *parentNode(const kvRectItem *node);
    // Node ownership outside the scenes.
    kvRectItem *newNode(int kind, const QString &name, const QString &ip, const QString &mac);
    void freeLooseNodes(const QSet<kvRectItem *> &keep);
    void dropTree();

    int m_nZoom = kZoomStart;
    kvRectItem *m_pRootItem = nullptr;
    kvGraphicsScene *m_pScene = nullptr;
    kvGraphicsScene *m_pPathScene = nullptr;
    bool m_bFirstReply = true;
    kvRectItem *m_pRootSwitchItem = nullptr;
    kvLineItem *m_pRootLineItem = nullptr;
    QMap<QString, _SwitchdevInfo> m_mapSwitchInfo;
    QGridLayout *gridLayout = nullptr;
    kvGraphicsView *m_pGraphicsView = nullptr;
    QMap<QString, kvRectItem *> m_mapAddedNode;
    QTimer *m_pTimer = nullptr;
    QMap<KvRoute_index, QList<_PortdevInfo>> m_mapRoutePortDev;
    QMap<KvRoute_index, _PortdevInfo> m_mapPortLinkDev;
    QMultiMap<int, kvRectItem *> m_mapLevelItem;
    QMap<kvRectItem *, int> m_mapChildCount;
    QString m_strRootMac;
    QSet<kvRectItem *> m_looseNodes; // made by the page, not (yet) in a scene
};
