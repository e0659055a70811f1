#include "Widget_Account_Table.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvCheckIndicator.h"
#include "KvCurUserRight.h"
#include "KvDialogRunner.h"
#include "KvImageButtons.h"
#include "KvUser.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_Account_Add.h"
#include "kvAccountTableModel.h"
#include "kvTreeModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
constexpr int kAddTitleText = 437;
constexpr int kModifyTitleText = 439;
constexpr int kDeleteTitleText = 438;
constexpr int kSavedText = 273;
constexpr int kDeleteOneText = 501;
constexpr int kNoRowsText = 854;
constexpr int kNoneCheckedText = 855;
constexpr int kDeleteCheckedText = 856;
constexpr int kTableMessageMs = 3000;
constexpr int kPageWidth = 697;
constexpr int kPageHeight = 444;
constexpr int kCheckColumn = kvAccountTableModel::ColCheck;
constexpr int kOperationColumn = kvAccountTableModel::ColButtons;
// Roles of the account model: the row may be deleted; the row offers a
// check box and a delete button.
constexpr int kMayDeleteRole = Qt::UserRole + 1;
constexpr int kOffersDeleteRole = Qt::UserRole + 2;

kvAccountTableModel *accountsOf(QAbstractItemModel *model)
{
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(model);
    return qobject_cast<kvAccountTableModel *>(proxy ? proxy->sourceModel() : model);
}

void enableTree()
{
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
        tree->SetItemDisable(false);
}
} // namespace

// ---- KvAccountTableView ----

KvAccountTableView::KvAccountTableView(QWidget *parent) : QTableView(parent)
{
    setMouseTracking(true);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAlternatingRowColors(true);
    setSortingEnabled(true);
    horizontalHeader()->setStretchLastSection(true);
}

void KvAccountTableView::updateRow(int row)
{
    if (row == m_hoverRow || !model())
        return;
    const int columns = model()->columnCount();
    auto repaint = [this, columns](int r) {
        for (int c = 0; c < columns; ++c)
            update(model()->index(r, c));
    };
    if (m_hoverRow != -1)
        repaint(m_hoverRow);
    if (row != -1)
        repaint(row);
    m_hoverRow = row;
}

bool KvAccountTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader() && event->type() == QEvent::Enter)
        updateRow(-1);
    return QTableView::eventFilter(watched, event);
}

void KvAccountTableView::wheelEvent(QWheelEvent *event)
{
    updateRow(indexAt(event->pos()).row());
    QTableView::wheelEvent(event);
}

void KvAccountTableView::leaveEvent(QEvent *event)
{
    updateRow(-1);
    QTableView::leaveEvent(event);
}

// ---- AccountCheckBoxHeaderView ----

AccountCheckBoxHeaderView::AccountCheckBoxHeaderView(int checkColumn, Qt::Orientation orientation, QWidget *parent)
    : CheckBoxHeaderView(checkColumn, orientation, parent), m_box(new QCheckBox)
{
    m_box->setObjectName(QStringLiteral("HeadercheckBox"));
}

AccountCheckBoxHeaderView::~AccountCheckBoxHeaderView() { delete m_box; }

void AccountCheckBoxHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    if (logicalIndex != checkColumn()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        return;
    }
    // The check section shows the box only, drawn as a whole check box.
    QStyleOptionButton o;
    o.state = QStyle::State_Enabled;
    const Qt::CheckState s = state();
    o.state |= s == Qt::Checked ? QStyle::State_On : (s == Qt::PartiallyChecked ? QStyle::State_NoChange : QStyle::State_Off);
    o.rect = boxRect();
    style()->drawControl(QStyle::CE_CheckBox, &o, painter, m_box);
    painter->restore();
}

// ---- kvAccountTableBtnDelegate ----

kvAccountTableBtnDelegate::kvAccountTableBtnDelegate(int checkColumn, QObject *parent)
    : QStyledItemDelegate(parent), m_checkColumn(checkColumn), m_plain(new QPushButton), m_delete(new SSPushButton),
      m_edit(new SSPushButton)
{
    m_plain->setStyleSheet(QStringLiteral("background: transparent;"));
    m_delete->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/delete")), 3, 20, 6, 0);
    m_edit->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit")), 3, 20, 6, 0);
}

kvAccountTableBtnDelegate::~kvAccountTableBtnDelegate()
{
    delete m_plain;
    delete m_delete;
    delete m_edit;
}

QRect kvAccountTableBtnDelegate::buttonRect(const QRect &r, int i)
{
    const int x0 = (r.width() - kButtonCount * kButtonWidth - (kButtonCount - 1) * kButtonSpacing) / 2;
    const int y0 = (r.height() - kButtonHeight) / 2;
    return QRect(r.left() + x0 + i * (kButtonWidth + kButtonSpacing), r.top() + y0, kButtonWidth, kButtonHeight);
}

void kvAccountTableBtnDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (index.column() != m_checkColumn) {
        QStyledItemDelegate::initStyleOption(option, index);
        return;
    }
    if (!index.data(kOffersDeleteRole).toBool())
        return;
    QStyledItemDelegate::initStyleOption(option, index);
    option->features |= QStyleOptionViewItem::HasCheckIndicator;
    option->checkState = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
}

void kvAccountTableBtnDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    QStyleOptionViewItem o(option);
    o.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, o, index);
    if (index.column() != kOperationColumn)
        return;
    const bool offersDelete = index.data(kOffersDeleteRole).toBool();
    const bool mayDelete = index.data(kMayDeleteRole).toBool();
    for (int i = 0; i < kButtonCount; ++i) {
        if (i == DeleteButton && !offersDelete)
            continue;
        QStyleOptionButton b;
        b.rect = buttonRect(option.rect, i);
        const bool enabled = i == ModifyButton || mayDelete;
        b.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
        if (enabled && b.rect.contains(m_lastPos))
            b.state |= m_pressState == 1 ? QStyle::State_Sunken : (m_pressState == 0 ? QStyle::State_MouseOver : QStyle::State_None);
        QWidget *w = i == ModifyButton ? static_cast<QWidget *>(m_edit) : static_cast<QWidget *>(m_delete);
        w->style()->drawControl(QStyle::CE_PushButton, &b, painter, w);
    }
}

bool kvAccountTableBtnDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                            const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!(option.state & QStyle::State_Enabled) || !(model->flags(index) & Qt::ItemIsEnabled))
        return false;
    if (index.column() == m_checkColumn) {
        if (!(model->flags(index) & Qt::ItemIsUserCheckable) || !index.data(kOffersDeleteRole).toBool())
            return false;
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        if (!kvaccounts::leftClickOnCheckIndicator(event, o))
            return false;
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        return true;
    }
    if (index.column() == kOperationColumn)
        return OperateEvent(event, option, index);
    return false;
}

bool kvAccountTableBtnDelegate::OperateEvent(QEvent *event, const QStyleOptionViewItem &option,
                                             const QModelIndex &index)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove)
        return false;
    auto *me = static_cast<QMouseEvent *>(event);
    m_pressState = -1;
    m_lastPos = me->pos();
    const bool mayDelete = index.data(kMayDeleteRole).toBool();
    const bool offersDelete = index.data(kOffersDeleteRole).toBool();
    for (int i = 0; i < kButtonCount; ++i) {
        if (i == DeleteButton && !offersDelete)
            continue;
        if (!buttonRect(option.rect, i).contains(m_lastPos))
            continue;
        if (t == QEvent::MouseButtonPress) {
            if ((i == ModifyButton || mayDelete) && me->button() == Qt::LeftButton)
                m_pressState = 1;
        } else if (t == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) {
            if (i == ModifyButton)
                emit modifyRow(index.row());
            else if (mayDelete)
                emit delChnRow(index.row());
        } else if (t == QEvent::MouseMove) {
            m_pressState = 0;
        }
    }
    m_handled = index.isValid();
    return m_handled;
}

// ---- AccountCheckBoxTableView ----

AccountCheckBoxTableView::AccountCheckBoxTableView(QWidget *parent)
    : KvAccountTableView(parent), m_header(new AccountCheckBoxHeaderView(kCheckColumn, Qt::Horizontal, this))
{
    setHorizontalHeader(m_header);
    connect(m_header, &AccountCheckBoxHeaderView::checkStateChange, this, &AccountCheckBoxTableView::checkStateChange,
            Qt::UniqueConnection);
    connect(m_header, &QHeaderView::sectionClicked, this, &AccountCheckBoxTableView::sortByColumnRes,
            Qt::UniqueConnection);
    m_header->setMouseTracking(true);
    m_header->installEventFilter(this);
    m_header->setStretchLastSection(true);
    m_header->setSortIndicatorShown(true);
    m_header->setSortIndicator(kvAccountTableModel::ColName, Qt::AscendingOrder);
    setMouseTracking(true);
}

void AccountCheckBoxTableView::setModelAndDelegate(QAbstractItemModel *model, int checkColumn, bool flag, int extra)
{
    m_flag = flag;
    m_extra = extra;
    setModel(model);
    kvAccountTableModel *accounts = accountsOf(model);
    if (accounts)
        connect(accounts, &kvAccountTableModel::dataChangeToheader, this,
                &AccountCheckBoxTableView::headerCheckBoxChange, Qt::UniqueConnection);
    m_delegate = new kvAccountTableBtnDelegate(checkColumn, this);
    setItemDelegate(m_delegate);
    if (accounts)
        accounts->updataUserInfo();
    connect(model, &QAbstractItemModel::modelReset, this, &AccountCheckBoxTableView::fitColumns, Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::layoutChanged, this, &AccountCheckBoxTableView::fitColumns,
            Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::rowsInserted, this, &AccountCheckBoxTableView::fitColumns,
            Qt::UniqueConnection);
    fitColumns();
    connect(m_delegate, &kvAccountTableBtnDelegate::delChnRow, this, &AccountCheckBoxTableView::deleteRow);
    connect(m_delegate, &kvAccountTableBtnDelegate::modifyRow, this, &AccountCheckBoxTableView::modifyRow);
}

// The columns keep the width the operator gives them, yet start no narrower
// than their texts: a type such as "Ordinary user" is never cut at first sight.
void AccountCheckBoxTableView::fitColumns()
{
    if (!model())
        return;
    for (int column = 0; column + 1 < m_header->count(); ++column) {
        const int fit = qMax(sizeHintForColumn(column), m_header->sectionSizeHint(column));
        if (m_header->sectionSize(column) < fit)
            m_header->resizeSection(column, fit);
    }
}

void AccountCheckBoxTableView::changeEvent(QEvent *event)
{
    KvAccountTableView::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        fitColumns();
}

void AccountCheckBoxTableView::checkStateChange(Qt::CheckState state)
{
    if (kvAccountTableModel *accounts = accountsOf(model()))
        accounts->checkStateChange(state);
}

void AccountCheckBoxTableView::headerCheckBoxChange(Qt::CheckState state) { m_header->setCheckState(state); }

void AccountCheckBoxTableView::sortByColumnRes(int column)
{
    kvAccountTableModel *accounts = accountsOf(model());
    if (!accounts)
        return;
    if (column == kvAccountTableModel::ColName || column == kvAccountTableModel::ColType) {
        accounts->setSortAllowed(true);
        sortByColumn(column, m_header->sortIndicatorOrder());
        return;
    }
    accounts->setSortAllowed(false);
    sortByColumn(accounts->getCurrentSortColumn(), accounts->getCurrentSortOrder());
    accounts->setSortAllowed(true);
}

void AccountCheckBoxTableView::ShowCurrentChannel()
{
    if (kvAccountTableModel *accounts = accountsOf(model()))
        accounts->updataUserInfo();
}

void AccountCheckBoxTableView::modifyRow(int row)
{
    kvAccountTableModel *accounts = accountsOf(model());
    KvUser *user = accounts ? accounts->GetUserByRow(row) : nullptr;
    if (!user)
        return;
    const qint64 id = user->ID;
    auto *add = new Widget_Account_Add(false, user, row, nullptr);
    Dialog_Base dialog(add, LoadStringFromID(kModifyTitleText), this);
    dialog.raise();
    dialog.activateWindow();
    if (kvwidgets::runDialog(&dialog) == ResultConfirmed) {
        Msg()->setMsg(LoadStringFromID(kSavedText), true, 0, false, kTableMessageMs, true);
        const KvUser *me = Model_ServiceLocator::getCurUser();
        if (me && me->ID == id)
            emit changePwdToReboot();
    }
    enableTree();
}

void AccountCheckBoxTableView::deleteRow(int row)
{
    auto *box = new Widget_ConfirmBox(LoadStringFromID(kDeleteOneText));
    Dialog_Base dialog(box, LoadStringFromID(kDeleteTitleText), this);
    if (kvwidgets::runDialog(&dialog) != ResultConfirmed)
        return;
    if (kvAccountTableModel *accounts = accountsOf(model()))
        accounts->deleteUserInfo(row);
}

// ---- Widget_Account_Table ----

Widget_Account_Table::Widget_Account_Table(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Widget_Account_Table"));
    resize(kPageWidth, kPageHeight);
    auto *v = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addStretch();
    m_pBtnAdd = new QPushButton(this);
    m_pBtnDel = new QPushButton(this);
    m_pBtnAdd->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnDel->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnAdd->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/AddDevice"))));
    m_pBtnDel->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/DeleteDevice"))));
    top->addWidget(m_pBtnAdd);
    top->addWidget(m_pBtnDel);
    v->addLayout(top);
    m_table = new AccountCheckBoxTableView(this);
    m_table->setDragEnabled(true);
    m_table->setShowGrid(false);
    v->addWidget(m_table);
    Init();
    CreatConnection();
}

void Widget_Account_Table::Init()
{
    if (kvAccountTableModel *accounts = Model_ServiceLocator::getUsers())
        m_table->setModelAndDelegate(accounts->getTableModel(), kCheckColumn, true, -1);
    CheckUserRights();
}

void Widget_Account_Table::CreatConnection()
{
    if (kvAccountTableModel *accounts = Model_ServiceLocator::getUsers())
        connect(accounts, &kvAccountTableModel::curUserChangeSingal, this, &Widget_Account_Table::CheckUserRights);
    connect(m_pBtnAdd, &QPushButton::clicked, this, &Widget_Account_Table::OnAddBtnClicked);
    connect(m_pBtnDel, &QPushButton::clicked, this, &Widget_Account_Table::OnDelBtnClicked);
    connect(m_table, &KvAccountTableView::changePwdToReboot, this, &Widget_Account_Table::rebootduechangepwd);
}

void Widget_Account_Table::CheckUserRights()
{
    const KvCurUserRight *rights = Model_ServiceLocator::getCurUserRight();
    m_pBtnAdd->setVisible(rights && rights->isPermissionAddUser());
    m_pBtnDel->setVisible(rights && rights->isPermissionDeleteUser());
}

void Widget_Account_Table::OnAddBtnClicked()
{
    auto *add = new Widget_Account_Add(true, nullptr, -1, nullptr);
    Dialog_Base dialog(add, LoadStringFromID(kAddTitleText), this);
    dialog.raise();
    dialog.activateWindow();
    kvwidgets::runDialog(&dialog);
    enableTree();
}

void Widget_Account_Table::OnDelBtnClicked()
{
    kvAccountTableModel *accounts = Model_ServiceLocator::getUsers();
    if (!accounts || accounts->rowCount() == 0) {
        Msg()->setMsg(LoadStringFromID(kNoRowsText), false, 0, false, kTableMessageMs, true);
        return;
    }
    if (m_table->getHeaderView()->state() == Qt::Unchecked) {
        Msg()->setMsg(LoadStringFromID(kNoneCheckedText), false, 0, false, kTableMessageMs, true);
        return;
    }
    auto *box = new Widget_ConfirmBox(LoadStringFromID(kDeleteCheckedText));
    Dialog_Base dialog(box, LoadStringFromID(kDeleteTitleText), this);
    if (kvwidgets::runDialog(&dialog) != ResultConfirmed)
        return;
    if (accounts->deleteUsersInfo()) {
        const QPoint centre = m_table->mapToGlobal(QPoint(0, 0)) + QPoint(m_table->width() / 2, m_table->height() / 2);
        emit StartWaitForDialgRequest(centre.x(), centre.y());
    }
}
