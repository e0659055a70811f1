#include "Dialog_Alarm_SelDev.h"

#include "CXmlLanguage.h"
#include "KvAlarmConfigDelege.h"
#include "KvAlarmPageEnv.h"
#include "KvBaseToolBox.h"
#include "KvTreeView.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
constexpr int kSelCancelText = 28;
constexpr int kSelOkText = 715;
} // namespace

Dialog_Alarm_SelDev::Dialog_Alarm_SelDev(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Dialog_Alarm_SelDev"));
    auto *all = new QVBoxLayout(this);
    // Two tool boxes of 270 and the button column share the fixed width of 600.
    all->setContentsMargins(3, 9, 3, 9);
    auto *top = new QHBoxLayout;
    m_title = new QLabel(QStringLiteral("[]"), this);
    top->addWidget(m_title);
    top->addStretch();
    all->addLayout(top);
    m_treeRow = new QHBoxLayout;
    m_treeRow->setSpacing(3);
    m_pSelectableTree = new KvTreeView(this);
    m_pSelectedTree = new KvTreeView(this);
    auto *buttons = new QVBoxLayout;
    m_btnAdd = new QPushButton(this);
    m_btnDelete = new QPushButton(this);
    buttons->addStretch();
    for (QPushButton *b : {m_btnAdd, m_btnDelete}) {
        b->setFixedWidth(44);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    m_treeRow->addWidget(m_pSelectableTree);
    m_treeRow->addLayout(buttons);
    m_treeRow->addWidget(m_pSelectedTree);
    all->addLayout(m_treeRow);
    // The "ON" box and the filter stand with the dialog's buttons.
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(15);
    m_pCheckBox = new QCheckBox(QStringLiteral("ON"), this);
    m_FilterEdit = new kvBaseLineEdit(this);
    m_FilterEdit->setMinimumHeight(30);
    m_btnOK = new QPushButton(this);
    m_btnCancel = new QPushButton(this);
    bottom->addWidget(m_pCheckBox);
    bottom->addWidget(m_FilterEdit);
    bottom->addStretch();
    for (QPushButton *b : {m_btnOK, m_btnCancel}) {
        b->setMinimumSize(70, 30);
        bottom->addWidget(b);
    }
    all->addLayout(bottom);
    init();
    createLayout();
    createConnection();
}

Dialog_Alarm_SelDev::~Dialog_Alarm_SelDev()
{
    delete m_selectableProxy;
    delete m_selectedProxy;
}

void Dialog_Alarm_SelDev::init()
{
    setFixedSize(kWidth, kHeight);
    setWindowFlags(Qt::Tool | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_btnCancel->setText(LoadStringFromID(kSelCancelText));
    m_btnOK->setText(LoadStringFromID(kSelOkText));
    m_btnAdd->setText(QStringLiteral(">>"));
    m_btnDelete->setText(QStringLiteral("<<"));
    for (QPushButton *b : {m_btnCancel, m_btnOK, m_btnAdd, m_btnDelete})
        b->setObjectName(QStringLiteral("tablebtn"));
    m_searchAction = kvalarmpage::addSearchAction(m_FilterEdit, true);
    m_selectableBox = new KvBaseToolBox(this);
    m_selectedBox = new KvBaseToolBox(this);

    kvTreeModel *tree = kvalarmpage::tree();
    auto setUp = [tree](KvTreeView *view, kvTreeModelProxy *&proxy, KvAlarmConfigDelege *&delegate, int kind, int mode) {
        // Rows show the tree model's own texts (a device row its login tip too).
        proxy = new kvTreeModelProxy(true, nullptr);
        proxy->setRexType(kvTreeModelProxy::rexType(kind));
        proxy->setSourceModel(tree);
        proxy->setDynamicSortFilter(true);
        proxy->update();
        view->setModel(proxy);
        view->setProxyModel(proxy);
        view->header()->setStretchLastSection(true);
        delegate = new KvAlarmConfigDelege(mode, view);
        view->setItemDelegate(delegate);
    };
    setUp(m_pSelectableTree, m_selectableProxy, m_selectableDelegate, kvTreeModelProxy::rexAlarmDeviceLeft,
          KvAlarmConfigDelege::AlarmSelectable);
    setUp(m_pSelectedTree, m_selectedProxy, m_selectedDelegate, kvTreeModelProxy::rexAlarmDeviceRight,
          KvAlarmConfigDelege::AlarmSelected);
    connect(m_selectableDelegate, &KvAlarmConfigDelege::UpdateAlarmSelableView, m_pSelectableTree->viewport(),
            QOverload<>::of(&QWidget::update));
    connect(m_selectedDelegate, &KvAlarmConfigDelege::UpdateAlarmSelectedView, m_pSelectedTree->viewport(),
            QOverload<>::of(&QWidget::update));
}

void Dialog_Alarm_SelDev::createLayout()
{
    m_treeRow->removeWidget(m_pSelectableTree);
    m_treeRow->removeWidget(m_pSelectedTree);
    m_selectableBox->AddItem(QStringLiteral("Selectable Channel"), m_pSelectableTree);
    m_selectedBox->AddItem(QStringLiteral("Selected Channel"), m_pSelectedTree);
    m_treeRow->insertWidget(0, m_selectableBox);
    m_treeRow->addWidget(m_selectedBox);
}

void Dialog_Alarm_SelDev::createConnection()
{
    connect(m_searchAction, &QAction::triggered, this, &Dialog_Alarm_SelDev::SearchFilter);
    connect(m_FilterEdit, &QLineEdit::textChanged, this, &Dialog_Alarm_SelDev::SearchFilter);
    connect(m_btnOK, &QPushButton::clicked, this, [this] { done(kAccepted); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { done(kCancelled); });
    connect(m_btnAdd, &QPushButton::clicked, this, &Dialog_Alarm_SelDev::addSelDev);
    connect(m_btnDelete, &QPushButton::clicked, this, &Dialog_Alarm_SelDev::deleteSelDev);
}

void Dialog_Alarm_SelDev::setTitle(const QString &name, const QString &tag)
{
    m_title->setText(tag.isEmpty() ? name : QStringLiteral("[%1] %2").arg(tag, name));
}

QString Dialog_Alarm_SelDev::title() const { return m_title->text(); }
bool Dialog_Alarm_SelDev::getOnCheckState() const { return m_pCheckBox->isChecked(); }
void Dialog_Alarm_SelDev::setOnCheckState(bool on) { m_pCheckBox->setChecked(on); }

void Dialog_Alarm_SelDev::refresh()
{
    m_selectableProxy->update();
    m_selectedProxy->update();
    applyFilter();
}

void Dialog_Alarm_SelDev::moveTicked()
{
    if (kvTreeModel *tree = kvalarmpage::tree())
        tree->setSelectedAlarmLs();
    refresh();
}

void Dialog_Alarm_SelDev::addSelDev() { moveTicked(); }
void Dialog_Alarm_SelDev::deleteSelDev() { moveTicked(); }

// Both trees follow the typed text (case ignored): the side filters list
// channels by their selection state only, so the rows whose channel and
// device names both miss the text are hidden in the views.
void Dialog_Alarm_SelDev::SearchFilter()
{
    const QRegExp pattern(m_FilterEdit->text(), Qt::CaseInsensitive, QRegExp::FixedString);
    for (kvTreeModelProxy *proxy : {m_selectableProxy, m_selectedProxy}) {
        proxy->setRegExp(pattern);
        proxy->update();
    }
    applyFilter();
    m_pSelectableTree->expandAll();
    m_pSelectedTree->expandAll();
}

namespace {
// Hides the rows under parent that miss the text; a row stays when its own
// name or a name above it holds the text, or when a row below it stays.
// Returns whether any row under parent stays.
bool showMatching(QTreeView *view, const QModelIndex &parent, const QString &text, bool aboveMatches)
{
    QAbstractItemModel *model = view->model();
    bool anyShown = false;
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex index = model->index(r, 0, parent);
        const bool own = aboveMatches || text.isEmpty()
                         || index.data(Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive);
        // The tree's root row ("all devices") counts by what it holds only.
        const bool top = !parent.isValid();
        const bool below = showMatching(view, index, text, own && !top);
        const bool shown = below || (own && !top) || text.isEmpty();
        view->setRowHidden(r, parent, !shown);
        anyShown = anyShown || shown;
    }
    return anyShown;
}
} // namespace

void Dialog_Alarm_SelDev::applyFilter()
{
    const QString text = m_FilterEdit->text();
    for (QTreeView *view : {static_cast<QTreeView *>(m_pSelectableTree), static_cast<QTreeView *>(m_pSelectedTree)})
        showMatching(view, QModelIndex(), text, false);
}
