#include "widget_channel_add.h"

#include "CXmlLanguage.h"
#include "KvRoleCheckDelegate.h"
#include "KvCustomEvent.h"
#include "KvDevicesTree.h"
#include "KvTreeView.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvDevTreeView.h"
#include "kvTreeModelProxy.h"
#include "kvWaitingDialog.h"
#include "kvaddChannelTreeView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>

namespace {

constexpr int kTxtImportChannels = 720;
constexpr int kDestIndent = 20;
constexpr int kNotStoredMs = 3000;

} // namespace

widget_channel_add::widget_channel_add(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("widget_channel_add"));
    setMinimumHeight(kMinHeight);
    SourceTree = new KvTreeView(this);
    SourceTree->setObjectName(QStringLiteral("SourceTree"));
    ImportChannels = new QPushButton(LoadStringFromID(kTxtImportChannels), this);
    ImportChannels->setObjectName(QStringLiteral("tablebtn"));
    DestTree = new kvaddChannelTreeView(this);
    DestTree->setObjectName(QStringLiteral("DestTree"));
    auto *row = new QHBoxLayout(this);
    row->addWidget(SourceTree, 1);
    row->addWidget(ImportChannels, 0, Qt::AlignVCenter);
    row->addWidget(DestTree, 1);

    InitSourceWidnows();
    InitdestWindows();

    connect(ImportChannels, &QPushButton::clicked, DestTree, [this] { DestTree->addChildChannels(this); });
    connect(DestTree, &kvaddChannelTreeView::StartWaitForDialg, this, [this] {
        const QPoint centre = getCenterPos();
        if (kvWaitingDialog *waiting = Model_ServiceLocator::getWaitingDialog())
            waiting->startWaitForDialg(centre.x(), centre.y(), kWaitSeconds);
    });
    if (kvTreeModel *tree = kvdevices::groupTree())
        connect(DestTree, &kvaddChannelTreeView::dragInModReq, tree, &kvTreeModel::dragItemRes);
}

// The source devices this dialog added leave the shared tree with it, so
// that no other page's tree lists them afterwards.
widget_channel_add::~widget_channel_add()
{
    kvTreeModel *tree = kvdevices::groupTree();
    if (!tree)
        return;
    for (quint64 deviceId : qAsConst(m_addedSourceDevices))
        tree->Synctogroup(deviceId);
}

void widget_channel_add::InitSourceWidnows()
{
    kvTreeModel *tree = kvdevices::groupTree();
    m_sourceProxy = new kvTreeModelProxy(true, this);
    m_sourceProxy->setRexType(kvTreeModelProxy::rexImportDevices);
    if (tree)
        m_sourceProxy->setSourceModel(tree);
    SourceTree->setModel(m_sourceProxy);
    SourceTree->setProxyModel(m_sourceProxy);
    m_sourceDelegate = kvdevices::makeCheckDelegate(kvdevices::CheckTree::ImportChannelsSource, SourceTree);
    SourceTree->setItemDelegate(m_sourceDelegate);
    SourceTree->header()->setStretchLastSection(true);
    SourceTree->setTextElideMode(Qt::ElideMiddle);
    SourceTree->setFocusPolicy(Qt::NoFocus);
    if (tree) {
        const QList<quint64> before = tree->deviceNodes().keys();
        tree->initDeviceModel();
        for (quint64 deviceId : tree->deviceNodes().keys())
            if (!before.contains(deviceId))
                m_addedSourceDevices << deviceId;
    }
    m_sourceProxy->update();
}

void widget_channel_add::InitdestWindows()
{
    m_destProxy = new kvTreeModelProxy(true, this);
    m_destProxy->setRexType(kvTreeModelProxy::rexImportTargets);
    m_destProxy->setDynamicSortFilter(true);
    if (kvTreeModel *tree = kvdevices::groupTree())
        m_destProxy->setSourceModel(tree);
    m_destProxy->update();
    DestTree->setProxyModel(m_destProxy);
    DestTree->setModel(m_destProxy);
    DestTree->setItemDelegate(new TreeViewLineDelegate(false, DestTree));
    DestTree->header()->setStretchLastSection(true);
    DestTree->setTextElideMode(Qt::ElideMiddle);
    DestTree->setHeaderHidden(true);
    DestTree->setFocusPolicy(Qt::NoFocus);
    DestTree->setIndentation(kDestIndent);
    DestTree->setAnimated(true);
    DestTree->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    DestTree->setAcceptDrops(true);
    DestTree->setDragEnabled(true);
    DestTree->setSelectionMode(QAbstractItemView::SingleSelection);
    DestTree->setMouseTracking(true);
}

QPoint widget_channel_add::getCenterPos() const
{
    return mapToGlobal(QPoint(0, 0)) + QPoint(width() / 2, height() / 2);
}

// The store's completion (any operation, whatever its result): the nodes
// just made that the database kept go to the tree model, once.
void widget_channel_add::customEvent(QEvent *event)
{
    if (int(event->type()) != int(CustomEventType::ChannelsLoaded))
        return;
    // Only what the database kept becomes a node; the operator hears of the rest.
    const int notStored = kvdevices::addStoredChannels(DestTree->takeNewChannels());
    if (notStored)
        Msg()->setMsg(LoadStringFromID(notStored), false, 0, false, kNotStoredMs, true);
    if (kvWaitingDialog *waiting = Model_ServiceLocator::getWaitingDialog())
        waiting->stopWaitForDialg();
}
