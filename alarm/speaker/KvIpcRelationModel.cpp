/*
 * Shows a set of channels as a table with a tick per row, and lets a click on the box change the
 * tick. The rows live in a map keyed by channel ID, so a row number is a position in ID order.
 * Single ticks and changes of the set end in updateHeaderView, which signals the overall tick
 * state; setCheckStatus works the other way and sends no such signal. The delegate supplies the
 * box and passes clicks on to the model's setData.
 */
#include "KvIpcRelationModel.h"

#include "CXmlLanguage.h"
#include "kvChannelData.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>

namespace {
constexpr int kNumberHeader = 154;
constexpr int kChannelHeader = 479;
constexpr int kDeviceHeader = 480;
constexpr int kColumns = 4;
} // namespace

KvIpcRelationModel::KvIpcRelationModel(QObject *parent) : QAbstractTableModel(parent)
{
    // The length of this list is the column count, and its order has to agree with the Column
    // constants used in data().
    m_header << tr(" ") << LoadStringFromID(kNumberHeader) << LoadStringFromID(kDeviceHeader)
             << LoadStringFromID(kChannelHeader);
}

QVariant KvIpcRelationModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::DisplayRole && section >= 0 && section < m_header.size())
        return m_header.at(section);
    return QVariant();
}

int KvIpcRelationModel::rowCount(const QModelIndex &) const { return m_rows.size(); }

int KvIpcRelationModel::columnCount(const QModelIndex &) const { return m_header.size(); }

Qt::ItemFlags KvIpcRelationModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == ColumnCheck)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant KvIpcRelationModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    // The row check above has to come first: stepping past the map's end would give an iterator
    // that must not be read.
    const Row &row = (m_rows.cbegin() + index.row()).value();
    if (role == Qt::CheckStateRole)
        return index.column() == ColumnCheck ? QVariant(row.first ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case ColumnNumber:
        return QString::number(index.row() + 1);
    case ColumnDevice:
        return row.second ? row.second->getDeviceName() : QString();
    case ColumnChannel:
        return row.second ? row.second->itemName() : QString();
    default:
        return QVariant();
    }
}

bool KvIpcRelationModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (index.isValid() && index.column() == ColumnCheck && role == Qt::CheckStateRole &&
        index.row() < m_rows.size()) {
        (m_rows.begin() + index.row()).value().first = value.toInt() == Qt::Checked;
        updateHeaderView();
        emit dataChanged(index, index);
        return true;
    }
    return QAbstractTableModel::setData(index, value, role);
}

// Replaces the whole set and starts with no ticks. Null entries are skipped, and a repeated ID
// leaves one row, holding the last channel given.
void KvIpcRelationModel::setRelationChannel(QList<kvChannelData *> channels)
{
    beginResetModel();
    m_rows.clear();
    for (kvChannelData *channel : channels) {
        if (channel)
            m_rows.insert(qint64(channel->getID()), Row(false, channel));
    }
    endResetModel();
    updateHeaderView();
}

void KvIpcRelationModel::updateRelationChannel(QList<kvChannelData *> channels)
{
    beginResetModel();
    // A second map is filled so that the old ticks can still be looked up: an ID already listed
    // keeps its tick, a new one starts unticked, and IDs not in the argument disappear.
    QMap<qint64, Row> rows;
    for (kvChannelData *channel : channels) {
        if (!channel)
            continue;
        const qint64 key = qint64(channel->getID());
        rows.insert(key, Row(m_rows.value(key).first, channel));
    }
    m_rows = rows;
    endResetModel();
    updateHeaderView();
}

void KvIpcRelationModel::deleteRelationChannel(QList<kvChannelData *> channels)
{
    beginResetModel();
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        // Matches by pointer, not by ID. erase returns the next iterator, so the loop steps on by
        // itself only when nothing was removed.
        if (channels.contains(it.value().second))
            it = m_rows.erase(it);
        else
            ++it;
    }
    endResetModel();
    updateHeaderView();
}

// Drops the ticked rows from the table; the channel objects themselves are not deleted here.
void KvIpcRelationModel::deteteSelectedChannel()
{
    beginResetModel();
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (it.value().first)
            it = m_rows.erase(it);
        else
            ++it;
    }
    endResetModel();
    updateHeaderView();
}

// Returns the channels in ID order, ticked or not.
QList<kvChannelData *> KvIpcRelationModel::getRelationChannel() const
{
    QList<kvChannelData *> out;
    for (const Row &row : m_rows)
        out.append(row.second);
    return out;
}

void KvIpcRelationModel::updateHeaderView()
{
    int ticked = 0;
    for (const Row &row : qAsConst(m_rows))
        ticked += row.first ? 1 : 0;
    int state = Qt::PartiallyChecked;
    // Tested before the full count because an empty table has both numbers at zero and is to
    // report unchecked. With three rows, one tick gives partially checked and three give checked.
    if (ticked == 0)
        state = Qt::Unchecked;
    else if (ticked == m_rows.size())
        state = Qt::Checked;
    emit checkStateToHeaderView(state);
}

// A state other than Checked, partially checked included, unticks the rows.
void KvIpcRelationModel::setCheckStatus(int state)
{
    for (Row &row : m_rows)
        row.first = state == Qt::Checked;
    // An empty table has no last row: the range would end at row -1.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, ColumnCheck), index(m_rows.size() - 1, ColumnCheck));
}

// ---- delegate ----

KvIpcRelationDelegate::KvIpcRelationDelegate(QWidget *parent) : QStyledItemDelegate(parent) {}

// Adds the check box and its state to the option. editorEvent calls this too, so that the click
// test works on an option that has the indicator.
void KvIpcRelationDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (index.isValid() && index.column() == KvIpcRelationModel::ColumnCheck && option->version >= 4) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = Qt::CheckState(index.model()->data(index, Qt::CheckStateRole).toInt());
    }
    QStyledItemDelegate::initStyleOption(option, index);
}

bool KvIpcRelationDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    if ((index.flags() & Qt::ItemIsUserCheckable) && index.column() == KvIpcRelationModel::ColumnCheck &&
        event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            QStyleOptionViewItem copy = option;
            initStyleOption(&copy, index);
            const QWidget *widget = option.widget;
            QStyle *style = widget ? widget->style() : QApplication::style();
            const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &copy, widget);
            if (box.contains(mouse->pos())) {
                const int state = model->data(index, Qt::CheckStateRole).toInt();
                // Going through setData lets the model refresh the header state and emit
                // dataChanged. Returning true keeps the base class from handling the same release
                // and toggling the box again.
                model->setData(index, state == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
