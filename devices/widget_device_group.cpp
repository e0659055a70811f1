#include "widget_device_group.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"
#include "kvDevTableModel.h"
#include "kvDevTableView.h"
#include "kvDevTreeView.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"
#include "KvTableFit.h"
#include "widget_channel_add.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpacerItem>

namespace {
constexpr int kSearchPlaceholder = 475;
constexpr int kImportChannelsText = 586;
constexpr int kSearchHeight = 35;
constexpr int kSideWidth = 200;
// The channel table: number, group, device and channel name columns have
// widths of their own.
constexpr int kColumnNumber = 0;
constexpr int kColumnGroup = 1;
constexpr int kColumnDevice = 2;
constexpr int kColumnChannel = 3;
constexpr int kFirstFreeColumn = 4;
constexpr int kCheckColumn = 7;
constexpr int kWidthNumber = 60;
constexpr int kWidthGroup = 120;
constexpr int kWidthDevice = 120;
constexpr int kWidthChannel = 180;
} // namespace

widget_device_group::widget_device_group(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("widget_device_group"));
    resize(980, 485);
    auto *grid = new QGridLayout(this);
    m_SearchOrg = new kvBaseLineEdit(this);
    m_SearchOrg->setObjectName(QStringLiteral("m_SearchOrg"));
    m_SearchOrg->setMinimumSize(kSideWidth, kSearchHeight);
    m_SearchOrg->setMaximumWidth(kSideWidth);
    m_pTreeView = new kvDevTreeView(this);
    m_pTreeView->setObjectName(QStringLiteral("m_pTreeView"));
    m_pTreeView->setMinimumSize(kSideWidth, 391);
    m_pTreeView->setMaximumWidth(kSideWidth);
    m_pTreeView->setFrameShadow(QFrame::Sunken);
    m_chTableView = new CheckBoxTableView(this);
    m_chTableView->setObjectName(QStringLiteral("m_chTableView"));
    grid->addWidget(m_SearchOrg, 0, 0);
    grid->addWidget(m_pTreeView, 1, 0);
    // The button stands at the right end of the search field's row, above
    // the channels it copies into a custom group.
    m_pBtnImportChannels = new QPushButton(LoadStringFromID(kImportChannelsText), this);
    m_pBtnImportChannels->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnImportChannels->setMinimumHeight(kSearchHeight);
    auto *top = new QHBoxLayout;
    top->addItem(new QSpacerItem(578, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    top->addWidget(m_pBtnImportChannels);
    grid->addLayout(top, 0, 1);
    grid->addWidget(m_chTableView, 1, 1);
    createWidget();
    initWindows();
    createConnection();
}

widget_device_group::~widget_device_group()
{
    m_pTreeView->setModel(nullptr);
    delete m_pProxy;
}

void widget_device_group::createWidget()
{
    m_SearchOrg->setPlaceholderText(LoadStringFromID(kSearchPlaceholder));
    m_SearchOrg->setClearButtonEnabled(true);
    m_pSearchAction = new QAction(m_SearchOrg);
    m_pSearchAction->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"))));
    m_SearchOrg->addAction(m_pSearchAction, QLineEdit::TrailingPosition);
}

void widget_device_group::initWindows()
{
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    m_pProxy = new kvTreeModelProxy(false, nullptr);
    m_pProxy->setRexType(kvTreeModelProxy::rexDeviceGroups);
    if (tree)
        m_pProxy->setSourceModel(tree);
    m_pProxy->setDynamicSortFilter(true);
    m_pTreeView->setProxyModel(m_pProxy);
    m_pTreeView->setModel(m_pProxy);
    m_pTreeView->setItemDelegate(new TreeViewLineDelegate(false, m_pTreeView));
    m_pTreeView->header()->hide();
    m_pTreeView->header()->setStretchLastSection(true);
    m_pTreeView->setTextElideMode(Qt::ElideMiddle);
    m_pTreeView->setSortingEnabled(true);
    m_pTreeView->setIndentation(20);
    m_pTreeView->setAnimated(true);
    m_pTreeView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pTreeView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pTreeView->setAcceptDrops(false);
    m_pTreeView->setDragEnabled(false);
    m_pTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTreeView->setMouseTracking(true);
    if (m_pTreeView->header()->count() > 0)
        m_pTreeView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_pTreeView->expandAll();

    if (kvDevTableModel *channels = kvDevTableModel::getDevTableModel()) {
        m_chTableView->setModelAndDelegate(channels->getTableModel(), kCheckColumn, true, -1);
        QHeaderView *header = m_chTableView->getHeaderView();
        if (header && header->count() > 3) {
            header->setSortIndicatorShown(false);
            header->setSectionResizeMode(0, QHeaderView::Fixed);
            fitColumns();
            m_chTableView->installEventFilter(this);
        }
    }
    // A tree that was not filled yet (no rows) is set up now; a filled one is left alone.
    if (tree && tree->rowCount() == 0)
        tree->initModel();
}

void widget_device_group::createConnection()
{
    connect(m_pSearchAction, &QAction::triggered, this, &widget_device_group::SearchOrg);
    connect(m_SearchOrg, &QLineEdit::textChanged, this, &widget_device_group::SearchOrg);
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
        connect(m_pTreeView, &kvDevTreeView::dragInModReq, tree, &kvTreeModel::dragInModRes);
    connect(m_pTreeView, &kvDevTreeView::showAllchannel, m_chTableView, &CheckBoxTableView::ShowCurrentChannel);
    connect(this, &widget_device_group::updatachnTable, m_pTreeView, &kvDevTreeView::clickTreeitem);
    connect(m_pBtnImportChannels, &QPushButton::clicked, this, &widget_device_group::openImportChannels);
}

void widget_device_group::openImportChannels()
{
    auto *content = new widget_channel_add;
    Dialog_Base dialog(content, LoadStringFromID(kImportChannelsText), this, true, 0);
    kvwidgets::runDialog(&dialog);
}

void widget_device_group::SearchOrg()
{
    m_pProxy->setRegExp(QRegExp(m_SearchOrg->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_pProxy->update();
    m_pTreeView->expandAll();
}

void widget_device_group::fitColumns()
{
    QHeaderView *header = m_chTableView->getHeaderView();
    if (!header || header->count() <= kFirstFreeColumn)
        return;
    header->resizeSection(kColumnNumber, kWidthNumber);
    header->resizeSection(kColumnGroup, kWidthGroup);
    header->resizeSection(kColumnDevice, kWidthDevice);
    header->resizeSection(kColumnChannel, kWidthChannel);
    // The columns without a width of their own take their titles' widths.
    kvtablefit::fitTitles(header, kFirstFreeColumn);
}

bool widget_device_group::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_chTableView && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &widget_device_group::fitColumns, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}
