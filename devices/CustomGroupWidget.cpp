#include "CustomGroupWidget.h"

#include "CXmlLanguage.h"
#include "KvRoleCheckDelegate.h"
#include "KvDevicesTree.h"
#include "DataBaseWrap.h"
#include "DeviceIteminfo.h"
#include "KvCustomEvent.h"
#include "KvDeviceHooks.h"
#include "KvTreeView.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "QDataBaseEvent.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"
#include "kvDevTreeView.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"
#include "kvWaitingDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kTxtImportGroups = 1797;
constexpr int kTxtAddGroup = 504;
constexpr int kTxtModify = 2112;
constexpr int kTxtDelete = 54;
constexpr int kTxtSearch = 475;
constexpr int kTxtExportTip = 1722;
constexpr int kTxtAdded = 1798;
constexpr int kTreeIndent = 20;

} // namespace

CustomGroupWidget::CustomGroupWidget(QWidget *parent) : QWidget(parent)
{
    setupUi();
    Init();
    CreateConnect();
}

CustomGroupWidget::~CustomGroupWidget() = default;

void CustomGroupWidget::setupUi()
{
    setObjectName(QStringLiteral("CustomGroupWidget"));
    chk_group = new QCheckBox(LoadStringFromID(kTxtImportGroups), this);
    chk_group->setObjectName(QStringLiteral("chk_group"));
    m_pBtnaddGroup = new QPushButton(LoadStringFromID(kTxtAddGroup), this);
    m_pBtnModify = new QPushButton(LoadStringFromID(kTxtModify), this);
    m_pBtnDelete = new QPushButton(LoadStringFromID(kTxtDelete), this);
    m_FilterDev = new kvBaseLineEdit(this);
    m_FilterDev->setObjectName(QStringLiteral("m_FilterDev"));
    m_FilterGroup = new kvBaseLineEdit(this);
    m_FilterGroup->setObjectName(QStringLiteral("m_FilterGroup"));
    SourceTree = new KvTreeView(this);
    SourceTree->setObjectName(QStringLiteral("SourceTree"));
    m_pbtnExportChn = new QPushButton(QStringLiteral(">>"), this);
    m_pbtnExportChn->setToolTip(LoadStringFromID(kTxtExportTip));
    CustomTree = new kvDevTreeView(this);
    CustomTree->setObjectName(QStringLiteral("CustomTree"));
    for (QPushButton *b : {m_pBtnaddGroup, m_pBtnModify, m_pBtnDelete, m_pbtnExportChn})
        b->setObjectName(QStringLiteral("tablebtn"));

    auto *top = new QHBoxLayout;
    top->addWidget(chk_group);
    top->addStretch(1);
    top->addWidget(m_pBtnaddGroup);
    top->addWidget(m_pBtnModify);
    top->addWidget(m_pBtnDelete);
    auto *grid = new QGridLayout;
    grid->addWidget(m_FilterDev, 0, 0);
    grid->addWidget(m_FilterGroup, 0, 2);
    grid->addWidget(SourceTree, 1, 0);
    grid->addWidget(m_pbtnExportChn, 1, 1, Qt::AlignVCenter);
    grid->addWidget(CustomTree, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid, 1);
}

void CustomGroupWidget::Init()
{
    kvTreeModel *tree = kvdevices::groupTree();
    m_customProxy = new kvTreeModelProxy(false, this);
    m_customProxy->setRexType(kvTreeModelProxy::rexCustomGroups);
    m_customProxy->setDynamicSortFilter(true);
    m_sourceProxy = new kvTreeModelProxy(true, this);
    m_sourceProxy->setRexType(kvTreeModelProxy::rexCustomGroupDeviceTree);
    m_sourceProxy->setDynamicSortFilter(true);
    if (tree) {
        m_customProxy->setSourceModel(tree);
        m_sourceProxy->setSourceModel(tree);
        m_customProxy->update();
        m_sourceProxy->update();
    }
    CustomTree->setProxyModel(m_customProxy);
    CustomTree->setModel(m_customProxy);
    CustomTree->setItemDelegate(new TreeViewLineDelegate(false, CustomTree));
    CustomTree->setHeaderHidden(true);
    CustomTree->setIndentation(kTreeIndent);
    CustomTree->setAnimated(true);
    CustomTree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    CustomTree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    CustomTree->setSelectionMode(QAbstractItemView::SingleSelection);
    CustomTree->setMouseTracking(true);
    // Without the shared tree (nothing loaded yet) there is no column to size.
    if (CustomTree->header()->count() > 0)
        CustomTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    CustomTree->header()->setStretchLastSection(true);
    CustomTree->setTextElideMode(Qt::ElideMiddle);
    CustomTree->setAcceptDrops(true);
    CustomTree->setDragEnabled(true);
    CustomTree->expandAll();
    CustomTree->setContextMenuEnabled(true);

    SourceTree->setModel(m_sourceProxy);
    SourceTree->setProxyModel(m_sourceProxy);
    m_sourceDelegate = kvdevices::makeCheckDelegate(kvdevices::CheckTree::CustomGroupSource, SourceTree);
    SourceTree->setItemDelegate(m_sourceDelegate);
    SourceTree->setHeaderHidden(true);
    SourceTree->header()->setStretchLastSection(true);
    SourceTree->setTextElideMode(Qt::ElideMiddle);
    SourceTree->setIndentation(kTreeIndent);
    SourceTree->setAnimated(true);
    SourceTree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    SourceTree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    SourceTree->setSelectionMode(QAbstractItemView::SingleSelection);
    SourceTree->setMouseTracking(true);
    if (SourceTree->header()->count() > 0)
        SourceTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    const QIcon search(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom")));
    m_groupSearch = new QAction(search, QString(), this);
    m_devSearch = new QAction(search, QString(), this);
    for (auto pair : {qMakePair(m_FilterGroup, m_groupSearch), qMakePair(m_FilterDev, m_devSearch)}) {
        pair.first->setPlaceholderText(LoadStringFromID(kTxtSearch));
        pair.first->setClearButtonEnabled(true);
        pair.first->addAction(pair.second, QLineEdit::TrailingPosition);
        pair.first->hide();
    }
}

void CustomGroupWidget::CreateConnect()
{
    connect(m_pBtnaddGroup, &QPushButton::clicked, CustomTree, [this] { CustomTree->OnTriggeredNewGroup(); });
    connect(m_pBtnDelete, &QPushButton::clicked, CustomTree, [this] { CustomTree->OnTriggeredDelete(); });
    connect(m_pBtnModify, &QPushButton::clicked, CustomTree, [this] { CustomTree->OnTriggeredModify(); });
    connect(m_pbtnExportChn, &QPushButton::clicked, this, &CustomGroupWidget::ExportChannels);
    connect(CustomTree, &kvDevTreeView::StartWaitForDialg, this, [this] {
        const QPoint centre = getCenterPos();
        if (kvWaitingDialog *waiting = Model_ServiceLocator::getWaitingDialog())
            waiting->startWaitForDialg(centre.x(), centre.y(), kWaitSeconds);
    });
    if (kvTreeModel *tree = kvdevices::groupTree())
        connect(CustomTree, &kvDevTreeView::dragInModReq, tree, &kvTreeModel::dragInModRes);
    connect(m_FilterGroup, &QLineEdit::textChanged, this, &CustomGroupWidget::SearchGroupFilter);
    connect(m_groupSearch, &QAction::triggered, this, &CustomGroupWidget::SearchGroupFilter);
    connect(m_FilterDev, &QLineEdit::textChanged, this, &CustomGroupWidget::SearchDevFilter);
    connect(m_devSearch, &QAction::triggered, this, &CustomGroupWidget::SearchDevFilter);
}

QPoint CustomGroupWidget::getCenterPos() const
{
    const QPoint origin = parentWidget() ? parentWidget()->mapToGlobal(pos()) : mapToGlobal(QPoint(0, 0));
    return origin + QPoint(width() / 2, height() / 2);
}

void CustomGroupWidget::ExportChannels() { CustomTree->ExportChildChannels(this, chk_group->isChecked()); }

void CustomGroupWidget::SearchGroupFilter()
{
    m_customProxy->setRegExp(QRegExp(m_FilterGroup->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_customProxy->update();
    CustomTree->expandAll();
}

void CustomGroupWidget::SearchDevFilter()
{
    m_sourceProxy->setRegExp(QRegExp(m_FilterDev->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_sourceProxy->update();
    SourceTree->collapseAll();
    SourceTree->expandAll();
}

void CustomGroupWidget::customEvent(QEvent *event)
{
    if (int(event->type()) != int(CustomEventType::ChannelsLoaded))
        return;
    auto *db = static_cast<QDataBaseEvent *>(event);
    kvWaitingDialog *waiting = Model_ServiceLocator::getWaitingDialog();
    if (db->operation() == DBOperationCode::AddSeveral) {
        // Only what the database kept is added and announced.
        QList<kvChannelData *> channels;
        const int notStored = kvdevices::addStoredChannels(CustomTree->takeExportedChannels(), &channels);
        if (DataBaseWrap *alarm = DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))) {
            alarm->postSqlexec([channels](kvDataBase *base) {
                if (!base)
                    return;
                const bool begun = base->beginTransaction();
                if (DeviceIteminfo::hooks())
                    DeviceIteminfo::hooks()->addAlarmConfig(base, channels);
                if (!base->commitOrUndo(begun))
                    qWarning() << "alarm settings of exported channels not stored:" << channels.size();
            });
        }
        if (notStored)
            Msg()->setMsg(LoadStringFromID(notStored), false, 0, false, kMessageMs, true);
        else
            Msg()->setMsg(LoadStringFromID(kTxtAdded), true, 0, false, kMessageMs, true);
        if (waiting)
            waiting->stopWaitForDialg();
    } else if (db->operation() == DBOperationCode::Delete) {
        if (waiting)
            waiting->stopWaitForDialg();
    }
}
