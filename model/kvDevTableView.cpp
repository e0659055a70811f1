#include "kvDevTableView.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvImageButtons.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "kvDevTableModel.h"
#include "kvTreeModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QDrag>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QWheelEvent>

namespace {
constexpr int kTextEditChannel = 1063;
constexpr int kTextNoDevice = 61;
constexpr int kMsgDurationMs = 3000;
// Border values of the sliced button pictures: left to right, 20-pixel tiles.
constexpr int kSliceDirection = 3;
constexpr int kSliceTile = 20;
constexpr int kSliceKind = 6;
constexpr int kSliceFirst = 0;

std::function<void(QDrag *)> &dragRunner()
{
    static std::function<void(QDrag *)> runner;
    return runner;
}

CheckBoxTableView::ChannelEditorFactory &editorFactory()
{
    static CheckBoxTableView::ChannelEditorFactory factory;
    return factory;
}

QIcon themeIcon(const char *name) { return QIcon(ResFun::GetPngResUrlByName(QLatin1String(name), true)); }

SSPushButton *slicedButton(const char *name)
{
    auto *button = new SSPushButton();
    button->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(name), true), kSliceDirection, kSliceTile,
                           kSliceKind, kSliceFirst);
    return button;
}

// Centred rectangle of a w x h picture in a cell.
QRect centred(const QRect &cell, int w, int h)
{
    return QRect(cell.left() + (cell.right() - cell.left() - w + 1) / 2,
                 cell.top() + (cell.bottom() - cell.top() - h + 1) / 2, w, h);
}
} // namespace

// ---- delegate ----

ModelTablePushbuttonDelegate::ModelTablePushbuttonDelegate(int checkColumn, QObject *parent)
    : QStyledItemDelegate(parent), m_parent(parent), m_checkColumn(checkColumn),
      m_offline(themeIcon("Equipmentmanagement/Offline")), m_online(themeIcon("Equipmentmanagement/Online")),
      m_recordEmpty(themeIcon("Equipmentmanagement/RecordEmpty")), m_record(themeIcon("Equipmentmanagement/Record")),
      m_plainButton(new QPushButton()), m_deleteButton(slicedButton("Equipmentmanagement/delete")),
      m_editButton(slicedButton("Equipmentmanagement/Edit"))
{
    m_plainButton->setStyleSheet(QStringLiteral("background: transparent;"));
}

ModelTablePushbuttonDelegate::~ModelTablePushbuttonDelegate() = default;

QRect ModelTablePushbuttonDelegate::buttonRect(const QRect &cell, int i)
{
    const int n = kButtonCount;
    const int x = cell.left() + (cell.right() + (1 - n) * kButtonSpacing - cell.left() - n * kButtonWidth + 1) / 2 +
                  i * (kButtonWidth + kButtonSpacing);
    const int y = cell.top() + (cell.bottom() - cell.top() - kButtonHeight + 1) / 2;
    return QRect(x, y, kButtonWidth, kButtonHeight);
}

void ModelTablePushbuttonDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (index.column() == m_checkColumn) {
        kvDevTableModel *source = kvDevTableModel::getProxySourceModel(index.model());
        kvItemData *node = source ? source->objectPointFromIndex(index) : nullptr;
        if (!node)
            return;
        option->index = index;
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = node->getTableCheckState();
    }
    QStyledItemDelegate::initStyleOption(option, index);
}

void ModelTablePushbuttonDelegate::paintIcon(QPainter *painter, const QRect &cell, const QIcon &icon,
                                             bool enabled) const
{
    QStyleOptionButton button;
    button.rect = centred(cell, kButtonWidth, kButtonHeight);
    button.icon = icon;
    button.iconSize = QSize(kButtonWidth, kButtonHeight);
    button.state = enabled ? QStyle::State_Enabled : QStyle::State_Off;
    m_plainButton->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_plainButton.get());
}

void ModelTablePushbuttonDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);

    switch (index.column()) {
    case kvDevTableModel::ColOnline: {
        const bool online = index.data(kvDevTableModel::kOnlineRole).toBool();
        paintIcon(painter, option.rect, online ? m_online : m_offline, online);
        break;
    }
    case kvDevTableModel::ColRecord: {
        // -1 (not known yet) counts as recording.
        const bool record = index.data(kvDevTableModel::kRecordRole).toInt() != 0;
        paintIcon(painter, option.rect, record ? m_record : m_recordEmpty, record);
        break;
    }
    case kvDevTableModel::ColEdit: {
        QStyleOptionButton button;
        button.rect = centred(option.rect, kButtonWidth, kButtonHeight);
        button.state = QStyle::State_Enabled;
        if (button.rect.contains(m_lastPos)) {
            if (m_pressedState == kStateHover)
                button.state |= QStyle::State_MouseOver;
            else if (m_pressedState == kStatePressed)
                button.state |= QStyle::State_Sunken;
        }
        m_editButton->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_editButton.get());
        break;
    }
    default:
        break;
    }
}

bool ModelTablePushbuttonDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                               const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!index.isValid() || !(option.state & QStyle::State_Enabled) || !model ||
        !(model->flags(index) & Qt::ItemIsEnabled))
        return false;

    if (index.column() == m_checkColumn) {
        if (!(model->flags(index) & Qt::ItemIsUserCheckable) || event->type() != QEvent::MouseButtonPress)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        QStyleOptionViewItem prepared(option);
        initStyleOption(&prepared, index);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &prepared, widget);
        if (!box.contains(mouse->pos()))
            return false;
        kvDevTableModel *source = kvDevTableModel::getProxySourceModel(model);
        kvItemData *node = source ? source->objectPointFromIndex(index) : nullptr;
        if (!node)
            return false;
        const Qt::CheckState next = node->getTableCheckState() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        source->setData(index, int(next), Qt::CheckStateRole);
        return true;
    }
    if (index.column() == kvDevTableModel::ColEdit)
        return OperateEvent(event, option, index);
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool ModelTablePushbuttonDelegate::OperateEvent(QEvent *event, const QStyleOptionViewItem &option,
                                                const QModelIndex &index)
{
    m_pressedState = kStateNone;
    m_passOn = true;
    const QEvent::Type type = event->type();
    const bool mouseEvent = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                            type == QEvent::MouseMove || type == QEvent::MouseButtonDblClick;
    if (!mouseEvent)
        return m_passOn;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    m_lastPos = mouse->pos();
    if (kButtonCount < 1)
        return true;
    for (int i = 0; i < kButtonCount; ++i) {
        const QRect rect = buttonRect(option.rect, i);
        const bool inside = rect.contains(m_lastPos);
        if (type == QEvent::MouseButtonPress) {
            // Leave the press to the view, so that the row gets selected.
            m_passOn = false;
            if (mouse->button() == Qt::LeftButton && inside)
                m_pressedState = kStatePressed;
        } else if (type == QEvent::MouseButtonRelease) {
            if (mouse->button() == Qt::LeftButton && inside)
                emit ModifyChnRow(index.row());
        } else if (type == QEvent::MouseMove) {
            if (inside)
                m_pressedState = kStateHover;
        }
    }
    return m_passOn;
}

// ---- table view ----

TableView::TableView(QWidget *parent) : QTableView(parent) { initStyle(); }

void TableView::initStyle()
{
    setMouseTracking(true);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAlternatingRowColors(true);
    setSortingEnabled(true);
    horizontalHeader()->setStretchLastSection(true);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
}

void TableView::setDragRunner(std::function<void(QDrag *)> runner) { dragRunner() = std::move(runner); }

void TableView::installDelegate(QAbstractItemModel *model, int checkColumn, bool deleteButton, int value)
{
    setModel(model);
    auto *delegate = new ModelTablePushbuttonDelegate(checkColumn, this);
    if (deleteButton)
        delegate->setDeletePushButton(0);
    QAbstractItemDelegate *old = itemDelegate();
    setItemDelegate(delegate);
    if (old && old->parent() == this && old != delegate)
        old->deleteLater();
    m_delegate = delegate;
    m_deleteButton = deleteButton;
    m_value = value;
}

void TableView::setModelAndDelegate(QAbstractItemModel *model, bool deleteButton, int value)
{
    installDelegate(model, -1, deleteButton, value);
}

void TableView::updateRow(int row)
{
    if (row == m_hoverRow)
        return;
    auto *proxy = qobject_cast<QAbstractProxyModel *>(model());
    kvDevTableModel *source = proxy ? qobject_cast<kvDevTableModel *>(proxy->sourceModel()) : nullptr;
    if (!source)
        return;
    source->setHoveredRow(row);
    for (int column = source->columnCount() - 1; column >= 0; --column) {
        if (m_hoverRow != -1)
            update(proxy->mapFromSource(source->index(m_hoverRow, column)));
        if (row != -1)
            update(proxy->mapFromSource(source->index(row, column)));
    }
    m_hoverRow = row;
}

void TableView::leaveEvent(QEvent *event)
{
    updateRow(-1);
    m_pressed = false;
    QTableView::leaveEvent(event);
}

bool TableView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader() && event->type() == QEvent::Leave) {
        updateRow(-1);
        m_pressed = false;
    }
    return QTableView::eventFilter(watched, event);
}

void TableView::wheelEvent(QWheelEvent *event)
{
    updateRow(indexAt(event->position().toPoint()).row());
    QTableView::wheelEvent(event);
}

void TableView::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    m_pressedIndex = indexAt(event->pos());
    if (!m_pressedIndex.isValid())
        clearSelection();
    else
        m_pressed = true;
}

void TableView::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressedIndex = QPersistentModelIndex();
    m_pressed = false;
    QTableView::mouseReleaseEvent(event);
}

void TableView::mouseMoveEvent(QMouseEvent *event)
{
    auto *proxy = qobject_cast<QAbstractProxyModel *>(model());
    const QModelIndex under = indexAt(event->pos());
    updateRow(proxy ? proxy->mapToSource(under).row() : under.row());

    if (m_pressed && dragEnabled()) {
        if (!proxy || !proxy->sourceModel())
            return;
        startRowDrag();
    }
    QTableView::mouseMoveEvent(event);
}

void TableView::startRowDrag()
{
    kvDevTableModel *source = kvDevTableModel::getProxySourceModel(model());
    auto *channel = source ? qobject_cast<kvChannelData *>(source->objectPointFromIndex(currentIndex())) : nullptr;
    if (!channel)
        return;
    // The payload names the node by its address; only this process reads it.
    auto *payload = new kvTreeMimeData(channel);

    const int top = visualRect(currentIndex()).top();
    m_drag = new QDrag(this);
    m_drag->setMimeData(payload);
    m_drag->setPixmap(grab(QRect(QPoint(0, top + kDragPictureTop), QPoint(width() - 1, top + kDragPictureBottom))));
    m_drag->setHotSpot(QPoint(kDragHotSpotX, kDragHotSpotY));
    if (dragRunner())
        dragRunner()(m_drag);
    else
        m_drag->exec(Qt::MoveAction);
    m_drag = nullptr;
    setState(QAbstractItemView::NoState);
    // The drag consumed the release; without this the next move would start
    // another drag.
    m_pressed = false;
}

// ---- header ----

CheckBoxHeaderView::CheckBoxHeaderView(int checkColumn, Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent), m_checkBox(new QCheckBox()), m_checkColumn(checkColumn)
{
    m_checkBox->setObjectName(QStringLiteral("HeadercheckBox"));
    setSortIndicatorShown(true);
    setSectionsClickable(true);
}

CheckBoxHeaderView::~CheckBoxHeaderView() = default;

QRect CheckBoxHeaderView::checkBoxRect() const
{
    int left = 0;
    for (int section = 0; section < m_checkColumn && section < count(); ++section)
        left += sectionSize(section);
    return QRect(left + kBoxLeftMargin, kBoxTop, kBoxSize, kBoxSize);
}

void CheckBoxHeaderView::setCheckState(Qt::CheckState state)
{
    if (state == m_state)
        return;
    m_state = state;
    updateSection(m_checkColumn);
    emit checkState(m_state);
}

void CheckBoxHeaderView::mousePressEvent(QMouseEvent *event)
{
    if (logicalIndexAt(event->pos()) != m_checkColumn) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    if (checkBoxRect().contains(event->pos())) {
        m_state = m_state == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        updateSection(m_checkColumn);
    } else {
        QHeaderView::mousePressEvent(event);
    }
    emit checkStateChange(m_state);
    emit checkState(m_state);
}

void CheckBoxHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != m_checkColumn)
        return;
    QStyleOptionButton box;
    box.rect = checkBoxRect();
    box.state = QStyle::State_Enabled;
    switch (m_state) {
    case Qt::Checked:
        box.state |= QStyle::State_On;
        break;
    case Qt::PartiallyChecked:
        box.state |= QStyle::State_NoChange;
        break;
    default:
        box.state |= QStyle::State_Off;
        break;
    }
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, m_checkBox.get());
}

// ---- check box table ----

CheckBoxTableView::CheckBoxTableView(QWidget *parent) : TableView(parent)
{
    m_header = new CheckBoxHeaderView(kDefaultCheckColumn, Qt::Horizontal, this);
    setHorizontalHeader(m_header);
    m_header->setMouseTracking(true);
    setMouseTracking(true);
    m_header->installEventFilter(this);
    m_header->setStretchLastSection(true);
    m_header->setSortIndicatorShown(true);
    connect(m_header, &CheckBoxHeaderView::checkStateChange, this, &CheckBoxTableView::checkStateChange);
    connect(m_header, &QHeaderView::sectionClicked, this, &CheckBoxTableView::sortByColumnRes);
}

void CheckBoxTableView::setChannelEditorFactory(ChannelEditorFactory factory) { editorFactory() = std::move(factory); }

void CheckBoxTableView::setModelAndDelegate(QAbstractItemModel *model, int checkColumn, bool deleteButton, int value)
{
    installDelegate(model, checkColumn, deleteButton, value);
    m_header->setCheckColumn(checkColumn);
    if (kvDevTableModel *source = kvDevTableModel::getProxySourceModel(model))
        connect(source, &kvDevTableModel::dataChangeToheader, this, &CheckBoxTableView::headerCheckBoxChange,
                Qt::UniqueConnection);
    connect(pushButtonDelegate(), &ModelTablePushbuttonDelegate::ModifyChnRow, this,
            &CheckBoxTableView::modifyChannelRow);
}

QHeaderView *CheckBoxTableView::getHeaderView() const { return m_header; }

void CheckBoxTableView::checkStateChange(Qt::CheckState state)
{
    if (kvDevTableModel *source = kvDevTableModel::getProxySourceModel(model()))
        source->checkStateChange(state);
}

void CheckBoxTableView::headerCheckBoxChange(Qt::CheckState state) { m_header->setCheckState(state); }

void CheckBoxTableView::sortByColumnRes(int column) { sortByColumn(column, m_header->sortIndicatorOrder()); }

void CheckBoxTableView::ShowCurrentChannel(QList<kvChannelData *> channels)
{
    if (kvDevTableModel *table = kvDevTableModel::getDevTableModel())
        table->updataChannelInfo(channels);
}

void CheckBoxTableView::modifyChannelRow(int row)
{
    kvDevTableModel *table = kvDevTableModel::getDevTableModel();
    kvChannelData *channel = table ? table->getChnByRow(row) : nullptr;
    if (!channel)
        return;
    if (!channel->getDevice()) {
        Msg()->setMsg(LoadStringFromID(kTextNoDevice), false, 0, false, kMsgDurationMs, true);
        return;
    }
    if (!editorFactory()) {
        qWarning() << "no channel editor installed";
        return;
    }
    QWidget *content = editorFactory()(channel, nullptr);
    if (!content)
        return;
    auto *dialog = new Dialog_Base(content, LoadStringFromID(kTextEditChannel), this, true, 0);
    kvwidgets::runDialog(dialog);
    delete dialog;
}
