// Link analysis, tree construction and placement of the topology page.
#include "KvNetTopology.h"

#include "DeviceIteminfo.h"
#include "kvGraphicsView.h"
#include "kvLineItem.h"
#include "kvRectItem.h"

#include <QDebug>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <climits>

namespace {

// Turns the devices that switches report on their ports into a tree of levels and lays that tree
// out in the scene. LevelRelation() recurses from a switch through its ports and files nodes in
// m_mapLevelItem by level and in m_mapAddedNode by MAC; m_mapRoutePortDev and m_mapSwitchInfo must
// be filled before it runs. addRectItemsByLevel() then hangs the filed nodes below their parents,
// finding each parent through the node's m_strSwitchMac. In the scene nodes and links alternate: a
// link is a child of the upper node and the lower node is a child of the link, so moving a node
// carries its whole subtree along.
constexpr int kLinkTop = 70;
constexpr int kLinkBottom = 170;
// Node and link end share the same x in the parent's coordinates; only the y values are fixed.
constexpr int kNodeY = 230;
// Distances by which a branch pushes its neighbours aside for each node hung in it;
// updataparentPosi() picks one by ShiftKind.
constexpr int kShiftCrowded = 120;
constexpr int kShiftFirstChild = 100;
constexpr int kShiftDefault = 170;

enum ShiftKind : int { kShiftKindDefault = 0, kShiftKindCrowded = 1, kShiftKindFirstChild = 2 };

// Only the first child of a link is looked at, because a link carries one node. A link without
// children gives null, which hasChildren() accepts.
kvRectItem *nodeOnLink(QGraphicsItem *link)
{
    const QList<QGraphicsItem *> children = link->childItems();
    return children.isEmpty() ? nullptr : dynamic_cast<kvRectItem *>(children.first());
}

// Hands every device entry on the ports of a switch that do not lead towards
// the root (no entry there is the root) to `take`; ports in order.
template <class Take>
void awayFromRoot(const QMap<KvRoute_index, QList<_PortdevInfo>> &routes, const QString &swMac,
                  const QString &rootMac, Take take)
{
    // The keys order by switch MAC first: the ports of one switch are one run.
    for (auto it = routes.lowerBound(KvRoute_index{swMac, INT_MIN});
         it != routes.constEnd() && it.key().strSwitchMac == swMac; ++it) {
        const QList<_PortdevInfo> &devs = it.value();
        // One entry with the root's MAC rules out the whole port, since everything listed there is
        // reached in the root's direction.
        if (std::any_of(devs.cbegin(), devs.cend(), [&](const _PortdevInfo &d) { return d.strMac == rootMac; }))
            continue;
        for (const _PortdevInfo &d : devs)
            take(d);
    }
}

} // namespace

// ---- link analysis ----

int KvNetTopology::findDstSWport(const QString &swMac, const QString &peerMac) const
{
    // value() yields an empty record for an unknown switch, so the loop finds nothing and the
    // result is -1. If several ports list the peer, the first in map order wins.
    const _SwitchdevInfo record = m_mapSwitchInfo.value(swMac);
    for (auto it = record.mapPortDev.constBegin(); it != record.mapPortDev.constEnd(); ++it) {
        for (const _PortdevInfo &dev : it.value()) {
            if (dev.strMac == peerMac)
                return it.key();
        }
    }
    return -1;
}

// The device type alone is not enough: the MAC must also belong to a switch in the view's list. A
// port whose switches are all missing from that list is handled by LevelRelation() like a port
// with ordinary devices.
bool KvNetTopology::isHaveSWdev(const QList<_PortdevInfo> &devs) const
{
    for (const _PortdevInfo &dev : devs) {
        if (dev.nDevType != kvtopology::kKindSwitch)
            continue;
        for (const DeviceIteminfo *sw : m_pGraphicsView->m_listSwitchDev) {
            if (sw && sw->m_macAddr == dev.strMac)
                return true;
        }
    }
    return false;
}

// Drops from macs the switches that swMac sees on its far side from rootMac, as they are reached
// through swMac and not directly. Each report removes one occurrence, so a MAC listed twice needs
// two reports to vanish.
void KvNetTopology::removenodirectconnSw(const QString &swMac, const QString &rootMac, QStringList &macs) const
{
    // Only listed MACs can be removed: the others are passed over without a search.
    const QSet<QString> listed(macs.cbegin(), macs.cend());
    awayFromRoot(m_mapRoutePortDev, swMac, rootMac, [&](const _PortdevInfo &d) {
        if (listed.contains(d.strMac))
            macs.removeOne(d.strMac);
    });
}

// Returns the switches of one port of swMac that no other remaining candidate has behind it, less
// those already in the tree. Example: port 1 of A lists B and C, and B sees A on port 1 and C on
// port 2. B's port 1 is skipped because it lists A, port 2 lowers C's count from 1 to 0, and only
// B is returned.
QList<_PortdevInfo> KvNetTopology::getApproachingSw(const QList<_PortdevInfo> &devs, const QString &swMac) const
{
    // The candidates as counts (a switch listed twice is removed twice), as
    // removenodirectconnSw() treats its list: a port towards the root lists
    // every switch of the network, so list searches would cost candidates
    // times devices.
    QStringList order;
    QHash<QString, int> count;
    for (const _PortdevInfo &d : devs) {
        // A switch without a record in m_mapSwitchInfo is no candidate; handleNeighbours() relies
        // on this when it looks up the record of a returned switch.
        if (d.nDevType == kvtopology::kKindSwitch && m_mapSwitchInfo.contains(d.strMac)) {
            order.append(d.strMac);
            ++count[d.strMac];
        }
    }
    for (const QString &mac : qAsConst(order)) {
        // A candidate already removed removes no others, so the result can depend on the order in
        // which the port lists them.
        if (count.value(mac) <= 0)
            continue;
        // What removenodirectconnSw(mac, swMac, ...) removes.
        awayFromRoot(m_mapRoutePortDev, mac, swMac, [&](const _PortdevInfo &d) {
            const auto left = count.find(d.strMac);
            if (left != count.end() && left.value() > 0)
                --left.value();
        });
    }
    QList<_PortdevInfo> out;
    for (const _PortdevInfo &d : devs) {
        // Switches already placed are left out only here, after they have taken part in the
        // elimination. On a port that leads back up the tree, the placed parent first removes what
        // lies behind it and is then dropped itself, so the upper part of the tree is not hung
        // again below its child.
        if (count.value(d.strMac) > 0 && !isHaveAddNode(d.strMac))
            out.append(d);
    }
    return out;
}

// Finds the first port on which peerMac sees swMac and returns the MACs of the other kinds of
// device reported there. The caller compares them with its own port's list: a device seen from
// both sides sits between the two switches. The result is empty when the peer does not report
// swMac.
QStringList KvNetTopology::getIntersection(const QString &swMac, const QString &peerMac) const
{
    for (auto it = m_mapRoutePortDev.lowerBound(KvRoute_index{peerMac, INT_MIN});
         it != m_mapRoutePortDev.constEnd() && it.key().strSwitchMac == peerMac; ++it) {
        QStringList collected;
        bool reportsSw = false;
        for (const _PortdevInfo &d : it.value()) {
            if (d.nDevType != kvtopology::kKindSwitch)
                collected.append(d.strMac);
            if (d.strMac == swMac)
                reportsSw = true;
        }
        if (reportsSw)
            return collected;
    }
    return QStringList();
}

// ---- tree construction ----

bool KvNetTopology::addsubNode(const _PortdevInfo &info, int level, const KvRoute_index &route)
{
    // One node per MAC: the first place in the tree that claims a device keeps it, and a later
    // call leaves it there and returns false.
    if (m_mapAddedNode.contains(info.strMac))
        return false;
    kvRectItem *node = newNode(info.nDevType, info.strName, info.strIp, info.strMac);
    // Switch MAC and port are the only tie to the parent until placement: addRectItemsByLevel()
    // looks the parent up by this MAC and sorts siblings by this port.
    node->m_strSwitchMac = route.strSwitchMac;
    node->m_nPort = route.nPort;
    m_mapLevelItem.insert(level, node);
    m_mapAddedNode.insert(info.strMac, node);
    return true;
}

void KvNetTopology::hangOnGroup(const QList<_PortdevInfo> &devs, int level, const QString &groupMac,
                                QList<_otherdevInfo> &listed)
{
    // At most four nodes below a placeholder; it lists every device that has
    // no node elsewhere.
    int made = 0;
    for (const _PortdevInfo &d : devs) {
        bool madeNow = false;
        // The port is -1 because a placeholder has no ports; its children all compare equal in
        // CompareSort(). With six devices that have no node yet, the first four get nodes and all
        // six are listed.
        if (made < kGroupNodesMax && addsubNode(d, level, KvRoute_index{groupMac, -1})) {
            ++made;
            madeNow = true;
        }
        // madeNow is needed because addsubNode() has just entered the MAC in m_mapAddedNode, so
        // the second test alone would drop the devices that did get a node.
        if (madeNow || !m_mapAddedNode.contains(d.strMac))
            listed.append(kvtopology::otherDevOf(d));
    }
}

// The MAC made from switch and port serves as the group's key in m_mapAddedNode and as the parent
// MAC of its children. Callers check first that the key is not yet taken.
kvRectItem *KvNetTopology::makeGroup(const QString &mac, int port, int level)
{
    const QString u = kvtopology::groupMac(mac, port);
    kvRectItem *group = newNode(kvtopology::kKindGroup, QString(), QString(), u);
    group->m_strSwitchMac = mac;
    group->m_nPort = port;
    m_mapLevelItem.insert(level, group);
    m_mapAddedNode.insert(u, group);
    return group;
}

// Files the node at its level, then sorts out what hangs on each of its ports, recursing through
// handleNeighbours(). The recursion ends because a switch is registered before its ports are
// walked and getApproachingSw() leaves out registered switches. A node without a device is neither
// filed nor walked.
void KvNetTopology::LevelRelation(kvRectItem *node, int level, int port, const QString &parentMac)
{
    if (!node)
        return;
    qDebug() << "current_item:" << node->m_strName + QStringLiteral(": ") + node->m_strMac << "index:" << level
             << "shieldport:" << port << "ParentMac:" << parentMac;
    const QString mac = node->m_strMac;
    DeviceIteminfo *dev = node->getCurDevice();
    if (!dev)
        return;
    // A switch below a placeholder was already filed by handleNeighbours() with the placeholder as
    // parent; filing it again would put it in the level map twice.
    if (!m_mapAddedNode.contains(mac)) {
        node->m_strSwitchMac = parentMac;
        node->m_nPort = port;
        m_mapLevelItem.insert(level, node);
        m_mapAddedNode.insert(mac, node);
    }
    const int ports = int(dev->m_channelNum);
    // Ports count from 1. The port leading to the parent is not skipped by number; it yields no
    // new switch in handleNeighbours().
    for (int p = 1; p <= ports; ++p) {
        const KvRoute_index route{mac, p};
        const QList<_PortdevInfo> devs = m_mapRoutePortDev.value(route);
        if (devs.isEmpty())
            continue;
        // A lone device that is no switch is wired directly to the port, so it needs no
        // placeholder and the link is recorded for the port.
        if (devs.size() == 1 && devs.first().nDevType != kvtopology::kKindSwitch) {
            addsubNode(devs.first(), level + 1, route);
            m_mapPortLinkDev[route] = devs.first();
            continue;
        }
        // Several devices but no listed switch: something unreported must fan out the port, so a
        // placeholder goes one level down and the devices two levels down.
        if (!isHaveSWdev(devs)) {
            const QString u = kvtopology::groupMac(mac, p);
            if (m_mapAddedNode.contains(u))
                continue;
            kvRectItem *group = makeGroup(mac, p, level + 1);
            qDebug() << devs.size() << "UnknownMac" << u;
            QList<_otherdevInfo> listed;
            hangOnGroup(devs, level + 2, u, listed);
            group->m_listOtherDev = listed;
            continue;
        }
        handleNeighbours(node, mac, level, p, route, devs);
    }
}

void KvNetTopology::handleNeighbours(kvRectItem *node, const QString &mac, int level, int port,
                                     const KvRoute_index &route, const QList<_PortdevInfo> &devs)
{
    const QList<_PortdevInfo> nearSw = getApproachingSw(devs, mac);
    // Nothing new is reached through this port, as on the port towards the parent.
    if (nearSw.isEmpty())
        return;
    const QStringList between = getIntersection(mac, nearSw.first().strMac);
    QList<_PortdevInfo> shared;
    // A single device between the two switches is not taken as a shared segment; two or more are
    // needed before shared is filled.
    if (between.size() >= 2) {
        const QSet<QString> betweenSet(between.cbegin(), between.cend());
        for (const _PortdevInfo &d : devs) {
            if (betweenSet.contains(d.strMac))
                shared.append(d);
        }
    }
    // Several direct neighbours, or devices seen from both sides, cannot all hang on one port, so
    // a placeholder stands between this switch and them.
    if (nearSw.size() >= 2 || !shared.isEmpty()) {
        const QString u = kvtopology::groupMac(mac, port);
        qDebug() << "Directconn::" << nearSw.size() << "UnknownMac" << u;
        if (m_mapAddedNode.contains(u))
            return;
        kvRectItem *group = makeGroup(mac, port, level + 1);
        QList<kvRectItem *> walked;
        QList<_otherdevInfo> listed;
        for (const _PortdevInfo &s : nearSw) {
            if (m_mapAddedNode.contains(s.strMac))
                continue;
            kvRectItem *n = m_mapSwitchInfo.value(s.strMac).pItem;
            if (!n)
                continue;
            // All neighbours are filed before any of them is walked. Otherwise the walk of the
            // first could claim a sibling that it also sees and hang it below itself.
            n->m_strSwitchMac = u;
            n->m_nPort = -1;
            m_mapLevelItem.insert(level + 2, n);
            m_mapAddedNode.insert(s.strMac, n);
            walked.append(n);
            listed.append(kvtopology::otherDevOf(s));
        }
        for (kvRectItem *n : walked)
            LevelRelation(n, level + 2, port, u);
        QList<_PortdevInfo> sharedDevices;
        for (const _PortdevInfo &d : shared) {
            if (d.nDevType != kvtopology::kKindSwitch)
                sharedDevices.append(d);
        }
        // The switches are already listed and do not count towards the limit of four nodes, which
        // applies to the shared devices alone.
        hangOnGroup(sharedDevices, level + 2, u, listed);
        group->m_listOtherDev = listed;
        return;
    }
    const _PortdevInfo s = nearSw.first();
    if (m_mapAddedNode.contains(s.strMac))
        return;
    // The link is recorded from both ends. If port 3 of A faces B and B sees A on port 24, {A, 3}
    // maps to B and {B, 24} maps to A. When B does not report A, the second key holds port -1.
    const int back = findDstSWport(s.strMac, mac);
    m_mapPortLinkDev[route] = s;
    _PortdevInfo self;
    self.nIndex = -1;
    self.strIp = node->m_strIp;
    self.strMac = mac;
    self.strName = node->m_strName;
    self.nDevType = kvtopology::kKindSwitch;
    m_mapPortLinkDev[KvRoute_index{s.strMac, back}] = self;
    LevelRelation(m_mapSwitchInfo.value(s.strMac).pItem, level + 1, port, mac);
}

// ---- placement ----

kvLineItem *KvNetTopology::linkAbove(const kvRectItem *node)
{
    return node ? dynamic_cast<kvLineItem *>(node->parentItem()) : nullptr;
}

// Two steps up, over the link. The top item has no link above it and gives null, which ends the
// upward walks.
kvRectItem *KvNetTopology::parentNode(const kvRectItem *node)
{
    kvLineItem *link = linkAbove(node);
    return link ? dynamic_cast<kvRectItem *>(link->parentItem()) : nullptr;
}

bool KvNetTopology::CompareSort(kvRectItem *a, kvRectItem *b) { return a->m_nPort < b->m_nPort; }

// Tests the planned count from addRectItemsByLevel(), not the children in the scene, so the answer
// does not depend on how many have been hung so far.
bool KvNetTopology::hasChildren(kvRectItem *node) const { return node && m_mapChildCount.value(node, 0) > 0; }

void KvNetTopology::moveLink(QGraphicsItem *item, int dx)
{
    auto *link = dynamic_cast<kvLineItem *>(item);
    if (!link)
        return;
    const QPoint end = link->getLastPoint();
    // The upper end stays at the parent; only the lower end moves sideways. The node below must
    // move by the same dx or it would come off its link.
    link->setLine(QPoint(0, kLinkTop), QPoint(end.x() + dx, end.y()));
    for (QGraphicsItem *child : link->childItems())
        child->moveBy(dx, 0);
    qDebug() << (dx < 0 ? "-----" : "+++++") << dx;
}

// Hangs one node and centres all links of the parent again. Without a parent the node is the top
// switch, which goes straight below m_pRootItem.
void KvNetTopology::addRectItem(kvRectItem *node, kvRectItem *parent, bool crowded, bool animate)
{
    if (!node)
        return;
    if (!parent) {
        m_pRootLineItem = new kvLineItem(QPoint(0, kLinkTop), QPoint(0, kLinkBottom), m_pRootItem);
        node->setParentItem(m_pRootLineItem);
        node->setPos(0, kNodeY);
        m_pRootItem->setCurChildrenPlus();
        m_pGraphicsView->show();
        return;
    }
    const QList<QGraphicsItem *> links = parent->childItems();
    const int n = links.size();
    const int s = crowded && node->m_nDevType != kvtopology::kKindSwitch ? kCrowdedSpacing : kSpacing;
    for (int i = 0; i < n; ++i) {
        // Room is made for n + 1 nodes centred on x = 0. With two links present and a spacing of
        // 340 they move to -340 and 0, and the new one gets (680 + 240) / 2 - 120 = 340.
        const int x = s * i - n * (s / 2);
        auto *link = dynamic_cast<kvLineItem *>(links.at(i));
        if (!link)
            continue;
        if (animate)
            link->setAnimation();
        link->setLine(QPoint(0, kLinkTop), QPoint(x, kLinkBottom));
        for (QGraphicsItem *child : link->childItems())
            child->setPos(x, kNodeY);
    }
    const int xn = (n * s + kCrowdedSpacing) / 2 - kCrowdedSpacing / 2;
    auto *link = new kvLineItem(QPoint(0, kLinkTop), QPoint(xn, kLinkBottom), parent);
    if (animate)
        link->setAnimation();
    node->setParentItem(link);
    node->setPos(xn, kNodeY);
    parent->setCurChildrenPlus();
    // Child indexes count from 1, so a node's own link has index m_nChildIndex - 1 in the parent's
    // childItems(). The neighbour moves depend on this match.
    node->m_nChildIndex = parent->getCurChildrenCount();
    qDebug() << "addRectItem" << QPoint(0, kLinkTop) << QPoint(xn, kLinkBottom);
    const int count = parent->getCurChildrenCount();
    if (count == 1) {
        kvLineItem *above = linkAbove(parent);
        if (!above)
            return;
        QGraphicsItem *grand = above->parentItem();
        // A first child sits straight below its parent and needs no extra width, so neighbours are
        // moved only where the parent's own row is crowded.
        if (grand && grand->childItems().size() >= kCrowdedChildren)
            updataparentPosi(parent, kShiftKindFirstChild);
    } else {
        updataparentPosi(parent, crowded ? kShiftKindCrowded : kShiftKindDefault);
    }
    m_pGraphicsView->show();
}

// Walks from the node to the top and at each step pushes the links on its left by -d and those on
// its right by +d. The node's own link stays put, and a side is moved only if some node on it has
// children, since leaves need no room for a subtree.
void KvNetTopology::updataparentPosi(kvRectItem *node, int shiftKind)
{
    const int d = shiftKind == kShiftKindCrowded     ? kShiftCrowded
                  : shiftKind == kShiftKindFirstChild ? kShiftFirstChild
                                                     : kShiftDefault;
    kvRectItem *x = node;
    for (;;) {
        kvRectItem *p = parentNode(x);
        if (!p)
            return;
        const QList<QGraphicsItem *> links = p->childItems();
        const int n = links.size();
        if (n >= 2) {
            const int m = x->m_nChildIndex;
            auto anyChildren = [&](int from, int to) { // 0-based, inclusive
                for (int i = from; i <= to; ++i) {
                    if (hasChildren(nodeOnLink(links.at(i))))
                        return true;
                }
                return false;
            };
            auto move = [&](int from, int to, int dx) {
                for (int i = from; i <= to; ++i)
                    moveLink(links.at(i), dx);
            };
            if (m == 1) {
                if (anyChildren(1, n - 1))
                    move(1, n - 1, d);
            } else if (m == p->getCurChildrenCount()) {
                if (anyChildren(0, n - 2))
                    move(0, n - 2, -d);
            } else {
                // With m = 2 of 3 links, the left side is index 0 to 0 and the right side 2 to 2;
                // index 1 is the node itself.
                if (anyChildren(0, m - 2))
                    move(0, m - 2, -d);
                if (anyChildren(m, n - 1))
                    move(m, n - 1, d);
            }
        }
        x = p;
    }
}

// Starts from nodes of the given level that are already placed and works down until a level has no
// nodes. Nodes whose parent is not on the level directly above are not hung.
void KvNetTopology::addRectItemsByLevel(int level)
{
    for (int l = level;; ++l) {
        QMap<QString, kvRectItem *> lookup;
        for (kvRectItem *n : m_mapLevelItem.values(l)) {
            if (!n->m_strMac.isEmpty())
                lookup.insert(n->m_strMac, n);
        }
        QList<kvRectItem *> next = m_mapLevelItem.values(l + 1);
        if (next.isEmpty())
            return;
        // The sort must be stable so that nodes with equal ports, such as the children of a
        // placeholder, keep the order in which the map gives them.
        std::stable_sort(next.begin(), next.end(), &KvNetTopology::CompareSort);
        for (kvRectItem *n : next) {
            kvRectItem *parent = lookup.value(n->m_strSwitchMac);
            // Counts are complete for the whole level before anything is hung, because both the
            // crowded test and hasChildren() read them.
            if (parent)
                m_mapChildCount[parent] += 1;
        }
        // The level is hung as addRectItem hangs one node after the other,
        // in the same order, with the work of each step done once for the
        // level: every parent's links are laid out once, with the spacing of
        // its last child, and the moves of the neighbours that each hung node
        // asks for are added up and made once per link.
        QList<kvRectItem *> parents; // in the order their first child comes
        QHash<kvRectItem *, QList<kvRectItem *>> childrenOf;
        for (kvRectItem *n : next) {
            kvRectItem *parent = lookup.value(n->m_strSwitchMac);
            if (!parent)
                continue;
            if (n->m_nDevType == kvtopology::kKindCamera)
                m_pGraphicsView->m_listIpcItem.append(n);
            else
                m_pGraphicsView->m_listDevItem.append(n);
            QList<kvRectItem *> &children = childrenOf[parent];
            if (children.isEmpty())
                parents.append(parent);
            children.append(n);
        }
        if (parents.isEmpty())
            continue;
        QHash<kvRectItem *, int> shift; // the moves asked of the walk from each node, summed
        for (kvRectItem *parent : qAsConst(parents))
            hangLevel(parent, childrenOf.value(parent), shift);
        // The moves touch links at the parents' level and above, never those just laid out, so
        // they can wait until every parent of the level is done.
        moveNeighbours(shift);
        m_pGraphicsView->show();
    }
}

void KvNetTopology::hangLevel(kvRectItem *parent, const QList<kvRectItem *> &nodes,
                              QHash<kvRectItem *, int> &shift)
{
    const bool crowded = m_mapChildCount.value(parent) >= kCrowdedChildren;
    const int before = parent->childItems().size();
    const int total = before + nodes.size();
    // The spacing of the last node hung is the one every link keeps.
    const int s = crowded && nodes.last()->m_nDevType != kvtopology::kKindSwitch ? kCrowdedSpacing : kSpacing;
    const QList<QGraphicsItem *> links = parent->childItems();
    for (int i = 0; i < before; ++i) {
        auto *link = dynamic_cast<kvLineItem *>(links.at(i));
        if (!link)
            continue;
        // Same centring as in addRectItem(), with the final number of links known. Four cameras at
        // spacing 240 land on -360, -120, 120 and 360.
        const int x = s * i - (total - 1) * (s / 2);
        link->setLine(QPoint(0, kLinkTop), QPoint(x, kLinkBottom));
        for (QGraphicsItem *child : link->childItems())
            child->setPos(x, kNodeY);
    }
    kvLineItem *above = linkAbove(parent);
    QGraphicsItem *grand = above ? above->parentItem() : nullptr;
    // Can be read once before the loop, since hanging nodes below parent adds no links to the row
    // that parent stands in.
    const bool grandCrowded = grand && grand->childItems().size() >= kCrowdedChildren;
    for (int k = 0; k < nodes.size(); ++k) {
        kvRectItem *node = nodes.at(k);
        const int i = before + k;
        const int x = s * i - (total - 1) * (s / 2);
        auto *link = new kvLineItem(QPoint(0, kLinkTop), QPoint(x, kLinkBottom), parent);
        node->setParentItem(link);
        node->setPos(x, kNodeY);
        parent->setCurChildrenPlus();
        node->m_nChildIndex = parent->getCurChildrenCount();
        qDebug() << "addRectItem" << QPoint(0, kLinkTop) << QPoint(x, kLinkBottom);
        // What addRectItem's call of updataparentPosi asks for this node.
        if (parent->getCurChildrenCount() == 1) {
            // Example: four children in a crowded row whose parent also stands in a crowded row
            // ask for 100 + 3 * 120 = 460.
            if (grandCrowded)
                shift[parent] += kShiftFirstChild;
        } else {
            shift[parent] += crowded ? kShiftCrowded : kShiftDefault;
        }
    }
}

void KvNetTopology::moveNeighbours(const QHash<kvRectItem *, int> &shift)
{
    // A walk from a node moves the neighbours of the node and of each node
    // above it by the same distance: the distance at a node is the sum of the
    // walks from it and from every node below it.
    QHash<kvRectItem *, int> through;
    for (auto it = shift.cbegin(); it != shift.cend(); ++it) {
        for (kvRectItem *x = it.key(); x; x = parentNode(x)) {
            // The top item has no neighbours and is left out, so each key of through has a parent
            // node below.
            if (!parentNode(x))
                break;
            // If siblings B and C below A ask for 340 and 170, A's own neighbours are moved by
            // 510.
            through[x] += it.value();
        }
    }
    // Per parent: the moves of its links as ranges, added up.
    struct Links {
        QList<QGraphicsItem *> items;
        QVector<int> withChildren; // prefix counts of links whose node has children
        QVector<int> delta;        // difference array of the moves
    };
    QHash<kvRectItem *, Links> byParent;
    // Builds the data of a parent on first use. Do not keep the reference across another call, as
    // an insert may move the entries.
    auto linksOf = [&](kvRectItem *p) -> Links & {
        auto it = byParent.find(p);
        if (it != byParent.end())
            return it.value();
        Links l;
        l.items = p->childItems();
        l.withChildren.resize(l.items.size() + 1);
        for (int i = 0; i < l.items.size(); ++i)
            l.withChildren[i + 1] = l.withChildren[i] + (hasChildren(nodeOnLink(l.items.at(i))) ? 1 : 0);
        // One element more than there are links, so that a range ending at the last link can still
        // write its closing entry at to + 1.
        l.delta.fill(0, l.items.size() + 1);
        return byParent.insert(p, l).value();
    };
    for (auto it = through.cbegin(); it != through.cend(); ++it) {
        kvRectItem *x = it.key();
        const int d = it.value();
        kvRectItem *p = parentNode(x);
        Links &l = linksOf(p);
        const int n = l.items.size();
        if (n < 2 || d == 0)
            continue;
        // The prefix counts answer in one subtraction what updataparentPosi() finds by a loop. One
        // answer holds for all summed walks because child counts and indexes do not change here.
        auto anyChildren = [&](int from, int to) { return from <= to && l.withChildren[to + 1] > l.withChildren[from]; };
        auto move = [&](int from, int to, int dx) {
            if (from > to)
                return;
            l.delta[from] += dx;
            l.delta[to + 1] -= dx;
        };
        const int m = x->m_nChildIndex;
        // The same three cases as in updataparentPosi(), and they must stay in step with it.
        if (m == 1) {
            if (anyChildren(1, n - 1))
                move(1, n - 1, d);
        } else if (m == p->getCurChildrenCount()) {
            if (anyChildren(0, n - 2))
                move(0, n - 2, -d);
        } else {
            if (anyChildren(0, m - 2))
                move(0, m - 2, -d);
            if (anyChildren(m, n - 1))
                move(m, n - 1, d);
        }
    }
    for (auto it = byParent.cbegin(); it != byParent.cend(); ++it) {
        const Links &l = it.value();
        int dx = 0;
        for (int i = 0; i < l.items.size(); ++i) {
            // The running sum turns the ranges back into one distance per link. For the middle of
            // three links and d = 170, the entries -170, 170, 170, -170 give moves of -170, 0 and
            // 170.
            dx += l.delta.at(i);
            if (dx != 0)
                moveLink(l.items.at(i), dx);
        }
    }
}
