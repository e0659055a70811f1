/*
 * Presents urgent alarms as a flat table and lets the operator tick a mark per device. The model
 * holds copies of the alarms, but the tick itself lives in the device's m_alarmPopupOff, read by
 * data and written by setData and onCheckStateChange. A click goes through the delegate:
 * editorEvent passes it to CheckEvent, which tests whether it hit the box and calls setData. That
 * writes the mark, signals the change and sends the new summary state to the header.
 */
#include "AlarmListDialogModel.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvDate.h"

#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>

namespace {
// One entry per column, in column order; the length also decides columnCount through m_headers. A
// 0 skips the text lookup and gives a blank title, here over the check-box column.
constexpr int kHeaderIds[] = {154, 12, 10, 11, 107, 0, 2296};
const char kTimePattern[] = "yyyy-MM-dd hh:mm:ss";
} // namespace

AlarmListDialogModel::AlarmListDialogModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    for (int id : kHeaderIds)
        m_headers << (id == 0 ? QStringLiteral(" ") : LoadStringFromID(id));
}

int AlarmListDialogModel::rowCount(const QModelIndex &) const { return m_rows.size(); }

int AlarmListDialogModel::columnCount(const QModelIndex &) const { return m_headers.size(); }

QModelIndex AlarmListDialogModel::index(int row, int column, const QModelIndex &parent) const
{
    // rowCount ignores its argument, so without the parent test a cell would appear to have rows
    // of its own.
    if (parent.isValid() || !hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column);
}

Qt::ItemFlags AlarmListDialogModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return QAbstractTableModel::flags(index);
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == kCheckColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant AlarmListDialogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}

QVariant AlarmListDialogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (index.row() >= m_rows.size())
        return QVariant();
    const EagerAlarm &row = m_rows.at(index.row());
    if (role == Qt::CheckStateRole) {
        // A row without a device has no mark to show, so it returns no check state.
        if (index.column() != kCheckColumn || !row.device)
            return QVariant();
        return row.device->m_alarmPopupOff;
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 0: return index.row() + 1;
    case 1: return row.alarmType;
    case 2: return row.devName;
    case 3:
        // The stored text is parsed with the fixed pattern and formatted again for display, so
        // EagerAlarm::time must keep that pattern.
        return KvDateTime::display(QDateTime::fromString(row.time, QLatin1String(kTimePattern)),
                                   KvDateTime::DisplayDateTimeFormat(0));
    case 4: return row.alarmInfo;
    default: return QVariant();
    }
}

bool AlarmListDialogModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::CheckStateRole)
        return false;
    if (DeviceIteminfo *device = m_rows.at(index.row()).device)
        device->m_alarmPopupOff = value.toInt();
    // The mark is written before the signals go out, since views and summaryState read it back
    // from the device.
    emit dataChanged(index, index);
    analyseDataChange();
    return true;
}

int AlarmListDialogModel::summaryState() const
{
    int marked = 0;
    // A row without a device counts as unmarked, so one such row rules out Checked. Rows sharing a
    // device are counted separately: with three rows, two of them on a marked device, marked is 2
    // and the result is PartiallyChecked.
    for (const EagerAlarm &row : m_rows)
        marked += row.device && row.device->m_alarmPopupOff != 0 ? 1 : 0;
    if (marked == m_rows.size())
        return Qt::Checked;
    return marked == 0 ? Qt::Unchecked : Qt::PartiallyChecked;
}

void AlarmListDialogModel::analyseDataChange() { emit checkStateToHeaderView(summaryState()); }

void AlarmListDialogModel::init(const QList<EagerAlarm> &alarms)
{
    beginResetModel();
    // The rows are copied, but their device pointers are not owned and are followed whenever a
    // check state is read, so the devices must outlive the rows held here.
    m_rows = alarms;
    endResetModel();
}

void AlarmListDialogModel::onCheckStateChange(int state)
{
    // One header click can change many rows, so a full reset makes the views reread them. No
    // summary is sent back to the header from here.
    beginResetModel();
    for (EagerAlarm &row : m_rows) {
        if (row.device)
            row.device->m_alarmPopupOff = state;
    }
    endResetModel();
}

AlarmListDialogDelegate::AlarmListDialogDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void AlarmListDialogDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    // Painting from a copy without the focus flag keeps the focus frame off the cell.
    QStyleOptionViewItem unfocused(option);
    unfocused.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, unfocused, index);
}

void AlarmListDialogDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // A missing check state converts to 0, so a row without a device gets an unchecked box.
    if (index.isValid() && index.column() == AlarmListDialogModel::kCheckColumn && option) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    }
    QStyledItemDelegate::initStyleOption(option, index);
}

bool AlarmListDialogDelegate::restoreCursor()
{
    // Removes at most one override cursor, and only if it is not the arrow; true tells the caller
    // that one was removed.
    const QCursor *cursor = QApplication::overrideCursor();
    if (!cursor || cursor->shape() == Qt::ArrowCursor)
        return false;
    QApplication::restoreOverrideCursor();
    return true;
}

bool AlarmListDialogDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                          const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!index.isValid() || !model || !(model->flags(index) & Qt::ItemIsEnabled))
        return false;
    restoreCursor();
    // The base class's editorEvent is not called: it toggles a check box on mouse release, which
    // would undo the toggle made here on press.
    if ((model->flags(index) & Qt::ItemIsUserCheckable) && index.column() == AlarmListDialogModel::kCheckColumn)
        return CheckEvent(event, option, index, model);
    return false;
}

bool AlarmListDialogDelegate::CheckEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index,
                                         QAbstractItemModel *model)
{
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    QStyleOptionViewItem opt(option);
    // The style places the indicator according to the option's features, so they must be filled in
    // before the rectangle is asked for; otherwise the hit area would not match the drawn box.
    initStyleOption(&opt, index);
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    const QRect indicator = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, option.widget);
    if (!indicator.contains(mouse->pos()))
        return false;
    // A partial state counts as not checked, so a click turns it into Checked.
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    return true;
}
