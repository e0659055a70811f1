#include "KvNetTopology.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvEventHandlingModel.h"
#include "kvGraphicsScene.h"
#include "kvGraphicsView.h"
#include "kvLineItem.h"
#include "kvRectItem.h"
#include "kvWaitingDialog.h"

#include <QDebug>
#include <QGridLayout>
#include <QJsonArray>
#include <QTimer>
#include <QWheelEvent>

namespace {

constexpr int kZoomInLimitText = 1965;
constexpr int kZoomOutLimitText = 1966;
constexpr int kPageMessageMs = 3000;
constexpr int kPathTopMargin = 140;
constexpr int kPathSideMargin = 60;
const QRectF kNodeRect(-120, -60, 240, 120);

void pageMessage(int id)
{
    Msg()->setMsg(LoadStringFromID(id), false, 0, false, kPageMessageMs, true);
}

} // namespace

KvNetTopology::KvNetTopology(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KvNetTopology"));
    resize(534, 471);
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_pGraphicsView = new kvGraphicsView(this);
    m_pGraphicsView->setObjectName(QStringLiteral("m_pGraphicsView"));
    gridLayout->addWidget(m_pGraphicsView, 0, 0, 1, 1);
    setWindowTitle(QStringLiteral("Form"));
    init();
    CreateConnect();
    m_pTimer = new QTimer(this);
    m_pTimer->setSingleShot(true);
    connect(m_pTimer, &QTimer::timeout, m_pGraphicsView, &kvGraphicsView::reGetTopology);
    m_pTimer->start(kStartDelayMs);
}

KvNetTopology::~KvNetTopology()
{
    // Nodes outside the scenes are the page's; the scenes free the rest.
    const QSet<kvRectItem *> loose = m_looseNodes;
    m_looseNodes.clear();
    for (kvRectItem *node : loose) {
        if (!node->scene())
            delete node;
    }
    delete m_pScene;
    m_pScene = nullptr;
    delete m_pPathScene;
    m_pPathScene = nullptr;
}

void KvNetTopology::init()
{
    m_pScene = new kvGraphicsScene(this);
    m_pRootItem = new kvRectItem(kvtopology::kKindBase, QString(), QString(), QString());
    m_pRootItem->hide();
    m_pGraphicsView->m_listDevItem.append(m_pRootItem);
    m_pRootItem->setPos(0, 0);
    m_pScene->addItem(m_pRootItem);
    m_pGraphicsView->setScene(m_pScene);
    m_pGraphicsView->m_pDragItem = m_pRootItem;
    m_pGraphicsView->show();
}

void KvNetTopology::CreateConnect()
{
    connect(m_pGraphicsView, &kvGraphicsView::setzoom, this, &KvNetTopology::slotZoom);
    connect(m_pGraphicsView, &kvGraphicsView::sendShowPath, this, &KvNetTopology::setShowPath);
    connect(m_pGraphicsView, &kvGraphicsView::sendRestoreView, this, &KvNetTopology::setRestoreView);
    connect(m_pGraphicsView, &kvGraphicsView::clearScene, this, &KvNetTopology::OnclearSceneRes);
    connect(m_pGraphicsView, &kvGraphicsView::setRootNodeSig, this, &KvNetTopology::ResettoMap);
    if (FaceOperateObj *face = Model_ServiceLocator::getFaceOperateObj(nullptr))
        connect(face, &FaceOperateObj::SwitchBroadcastInfo_Req, this, &KvNetTopology::OnAnalyseSwitchRes);
    connect(m_pGraphicsView, &kvGraphicsView::updataLevelNum, this, &KvNetTopology::setLevelNum);
}

kvRectItem *KvNetTopology::newNode(int kind, const QString &name, const QString &ip, const QString &mac)
{
    auto *node = new kvRectItem(kind, name, ip, mac);
    m_looseNodes.insert(node);
    return node;
}

void KvNetTopology::freeLooseNodes(const QSet<kvRectItem *> &keep)
{
    for (auto it = m_looseNodes.begin(); it != m_looseNodes.end();) {
        kvRectItem *node = *it;
        if (node->scene()) {
            it = m_looseNodes.erase(it); // the scene owns it now
        } else if (!keep.contains(node)) {
            for (auto level = m_mapLevelItem.begin(); level != m_mapLevelItem.end();)
                level = level.value() == node ? m_mapLevelItem.erase(level) : level + 1;
            for (auto added = m_mapAddedNode.begin(); added != m_mapAddedNode.end();)
                added = added.value() == node ? m_mapAddedNode.erase(added) : added + 1;
            m_mapChildCount.remove(node);
            delete node;
            it = m_looseNodes.erase(it);
        } else {
            ++it;
        }
    }
}

void KvNetTopology::dropTree()
{
    // Unplaced nodes first: placed ones go with the tree.
    QSet<kvRectItem *> placed;
    for (kvRectItem *node : m_looseNodes) {
        if (node->scene())
            placed.insert(node);
    }
    m_looseNodes.subtract(placed);
    delete m_pRootLineItem;
    m_pRootLineItem = nullptr;
}

void KvNetTopology::addDevPortSW(const QString &swMac, _PortdevInfo &info)
{
    m_mapRoutePortDev[KvRoute_index{swMac, info.nIndex}].append(info);
}

QMap<int, _PortdevInfo> KvNetTopology::getPortList(const QString &swMac, int portCount) const
{
    QMap<int, _PortdevInfo> out;
    for (int p = 1; p <= portCount; ++p) {
        const auto it = m_mapPortLinkDev.constFind(KvRoute_index{swMac, p});
        if (it != m_mapPortLinkDev.constEnd())
            out.insert(p, it.value());
    }
    return out;
}

void KvNetTopology::OnAnalyseSwitchRes(QJsonObject reply, DeviceIteminfo *dev, int)
{
    // Only the switches asked in this collection count, each once; a late
    // reply of an earlier collection must not start the build early.
    if (!m_pGraphicsView->isQueried(dev)) {
        qDebug() << "OnAnalyseSwitchRes: reply of a switch not asked in this collection ignored";
        return;
    }
    kvRectItem *node = newNode(kvtopology::kKindSwitch, dev->m_name, dev->m_address, dev->m_macAddr);
    node->setCurDevice(dev);
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    QList<_otherdevInfo> others;
    for (const QJsonValue &v : data.value(QStringLiteral("other_dev")).toArray())
        others.append(kvtopology::otherDevFromJson(v.toObject()));
    node->m_listOtherDev += others;
    QMap<int, QList<_PortdevInfo>> ports;
    for (const QJsonValue &v : data.value(QStringLiteral("port_dev")).toArray()) {
        const _PortdevInfo info = kvtopology::portDevFromJson(v.toObject());
        ports[info.nIndex].append(info);
    }
    // Every port lists all devices behind it, so the replies grow with the
    // network: each device is copied once and the route table, the node and
    // the switch record share the port lists (reply order kept per port).
    for (auto it = ports.cbegin(); it != ports.cend(); ++it) {
        m_mapRoutePortDev[KvRoute_index{dev->m_macAddr, it.key()}] += it.value();
        node->m_mapPortChildDev[it.key()] += it.value();
    }
    if (m_bFirstReply) {
        m_pRootSwitchItem = node;
        m_pRootItem->show();
        m_bFirstReply = false;
    }
    const auto old = m_mapSwitchInfo.constFind(dev->m_macAddr);
    if (old != m_mapSwitchInfo.constEnd() && old->pItem) {
        kvRectItem *previous = old->pItem;
        if (m_pRootSwitchItem == previous)
            m_pRootSwitchItem = node;
        if (m_looseNodes.contains(previous) && !previous->scene()) {
            m_mapSwitchInfo.remove(dev->m_macAddr);
            QSet<kvRectItem *> keep;
            for (const _SwitchdevInfo &s : qAsConst(m_mapSwitchInfo))
                keep.insert(s.pItem);
            keep.insert(node);
            keep.insert(m_pRootSwitchItem);
            freeLooseNodes(keep);
        }
    }
    _SwitchdevInfo record;
    record.strName = dev->m_name;
    record.strMac = dev->m_macAddr;
    record.strIp = dev->m_address;
    record.pItem = node;
    record.mapPortDev = ports;
    record.listOtherDev = others;
    m_mapSwitchInfo.insert(dev->m_macAddr, record);
    if (!m_strRootMac.isEmpty() && m_strRootMac == node->m_strMac)
        m_pRootSwitchItem = node;
    if (m_pGraphicsView->addRespondCout(dev)) {
        if (kvWaitingDialog *waiting = Model_ServiceLocator::getWaitingDialog())
            waiting->stopWaitForDialg();
        if (!m_bFirstReply && m_pRootSwitchItem)
            ResetGetTop();
    }
}

void KvNetTopology::ResetGetTop()
{
    m_mapLevelItem.clear();
    m_mapAddedNode.clear();
    m_mapPortLinkDev.clear();
    m_pGraphicsView->m_listDevItem.clear();
    m_pGraphicsView->m_listIpcItem.clear();
    m_pGraphicsView->m_listDevItem.append(m_pRootSwitchItem);
    LevelRelation(m_pRootSwitchItem, 1, -1, QString());
    addRectItem(m_pRootSwitchItem, nullptr, false, false);
    m_mapChildCount.clear();
    addRectItemsByLevel(1);
    // Nodes the placement did not keep are freed; the switch records keep theirs.
    QSet<kvRectItem *> keep;
    for (const _SwitchdevInfo &s : qAsConst(m_mapSwitchInfo))
        keep.insert(s.pItem);
    freeLooseNodes(keep);
    setLevelNum();
    if (kvEventHandlingModel *events = Model_ServiceLocator::getEventModel())
        events->changeRectStatus();
}

void KvNetTopology::OnclearSceneRes()
{
    m_mapSwitchInfo.clear();
    m_mapRoutePortDev.clear();
    m_mapPortLinkDev.clear();
    m_mapLevelItem.clear();
    m_mapAddedNode.clear();
    m_mapChildCount.clear();
    dropTree();
    freeLooseNodes({});
    m_pRootSwitchItem = nullptr;
    m_pGraphicsView->m_listIpcItem.clear();
    m_pGraphicsView->m_listDevItem.clear();
    m_bFirstReply = true;
    m_pRootItem->hide();
}

void KvNetTopology::ResettoMap(kvRectItem *node)
{
    if (!node || node == m_pRootSwitchItem)
        return;
    const QString chosen = node->m_strMac;
    m_pRootSwitchItem = nullptr;
    for (auto it = m_mapSwitchInfo.begin(); it != m_mapSwitchInfo.end(); ++it) {
        kvRectItem *old = it->pItem;
        if (!old)
            continue;
        kvRectItem *fresh = newNode(kvtopology::kKindSwitch, old->m_strName, old->m_strIp, old->m_strMac);
        fresh->m_mapPortChildDev = old->m_mapPortChildDev;
        fresh->m_listOtherDev = old->m_listOtherDev;
        fresh->setCurDevice(old->getCurDevice());
        it->pItem = fresh;
        if (it->strMac == chosen) {
            m_pRootSwitchItem = fresh;
            m_strRootMac = chosen;
        }
    }
    m_mapLevelItem.clear();
    m_mapAddedNode.clear();
    m_mapChildCount.clear();
    dropTree();
    QSet<kvRectItem *> keep;
    for (const _SwitchdevInfo &s : qAsConst(m_mapSwitchInfo))
        keep.insert(s.pItem);
    freeLooseNodes(keep);
    m_pGraphicsView->m_listIpcItem.clear();
    m_pGraphicsView->m_listDevItem.clear();
    if (m_pRootSwitchItem)
        ResetGetTop();
}

void KvNetTopology::setLevelNum()
{
    const int n = m_pGraphicsView->getTopLevelShow();
    if (n <= 1) {
        m_pRootItem->setChildStatus(false);
        return;
    }
    m_pRootItem->setChildStatus(true);
    for (int i = 1; i <= n - 1; ++i) {
        for (kvRectItem *node : m_mapLevelItem.values(i))
            node->setChildStatus(i < n - 1);
    }
}

void KvNetTopology::slotZoom(int value)
{
    if (value > 0) {
        if (m_nZoom < kZoomMax) {
            m_pGraphicsView->scale(kZoomFactor, kZoomFactor);
            m_nZoom += value;
        } else {
            pageMessage(kZoomInLimitText);
        }
    } else if (value < 0) {
        if (m_nZoom > kZoomMin) {
            m_pGraphicsView->scale(1 / kZoomFactor, 1 / kZoomFactor);
            m_nZoom += value;
        } else {
            pageMessage(kZoomOutLimitText);
        }
    }
}

void KvNetTopology::wheelEvent(QWheelEvent *event)
{
    qDebug() << "KvNetTopology::wheelEvent" << event->angleDelta();
    const int delta = event->angleDelta().y();
    if (delta > 0)
        slotZoom(1);
    else if (delta < 0)
        slotZoom(-1);
    update();
}

void KvNetTopology::paintEvent(QPaintEvent *)
{
    const QBrush background(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("Switch/background"), true)));
    if (m_pScene)
        m_pScene->setBackgroundBrush(background);
    if (m_pPathScene)
        m_pPathScene->setBackgroundBrush(background);
}

kvRectItem *KvNetTopology::copyOf(const kvRectItem *node) const
{
    auto *copy = new kvRectItem(node->m_nDevType, node->m_strName, node->m_strIp, node->m_strMac);
    copy->setRect(kNodeRect);
    return copy;
}

void KvNetTopology::setShowPath(kvRectItem *target, kvRectItem *camera, bool flag)
{
    if (m_pPathScene)
        m_pPathScene->clear();
    else
        m_pPathScene = new kvGraphicsScene(this);
    m_pGraphicsView->setScene(m_pPathScene);
    if (!target || !camera)
        return;
    QList<kvRectItem *> made;
    auto copy = [&](const kvRectItem *n) {
        kvRectItem *c = copyOf(n);
        made.append(c);
        return c;
    };
    QList<kvRectItem *> bSide{copy(camera)};
    QList<kvRectItem *> aSide{copy(target)};
    QList<kvRectItem *> path;
    bool formed = false;
    const kvRectItem *a = target;
    const kvRectItem *b = camera;
    for (;;) {
        const kvRectItem *p = parentNode(b);
        if (p && p->m_nDevType != kvtopology::kKindBase) {
            if (p->m_strIp == a->m_strIp) {
                bSide.append(copy(a));
                path = bSide;
                formed = true;
                break;
            }
            bSide.append(copy(p));
            b = p;
            continue;
        }
        const kvRectItem *up = parentNode(a);
        if (!up || up->m_nDevType == kvtopology::kKindBase)
            break;
        a = up;
        int common = -1;
        for (int i = 0; i < bSide.size(); ++i) {
            if (bSide.at(i)->m_strIp == a->m_strIp) {
                common = i;
                break;
            }
        }
        if (common >= 0) {
            path = bSide.mid(0, common + 1);
            for (int i = aSide.size() - 1; i >= 0; --i)
                path.append(aSide.at(i));
            formed = true;
            break;
        }
        aSide.append(copy(a));
    }
    if (!formed)
        path = bSide;
    kvRectItem *top = path.last();
    m_pPathScene->addItem(top);
    top->setPos(0, 0);
    m_pGraphicsView->m_pDragItem = top;
    for (int i = path.size() - 2; i >= 0; --i)
        addRectItem(path.at(i), path.at(i + 1), false, flag);
    // Room above the chain for the path banner that lies over the picture.
    m_pPathScene->setSceneRect(m_pPathScene->itemsBoundingRect().adjusted(-kPathSideMargin, -kPathTopMargin,
                                                                          kPathSideMargin, kPathSideMargin));
    for (kvRectItem *c : made) {
        if (!c->scene())
            delete c;
    }
}

void KvNetTopology::setRestoreView()
{
    m_pGraphicsView->setScene(m_pScene);
    m_pGraphicsView->m_pDragItem = m_pRootItem;
    m_pGraphicsView->show();
}
