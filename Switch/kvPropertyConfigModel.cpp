#include "kvPropertyConfigModel.h"

#include "CXmlLanguage.h"
#include "KvXPComboBox.h"
#include "kvSwitchPortTables.h"

#include <QDebug>
#include <QPersistentModelIndex>
#include <QSignalBlocker>

#include <initializer_list>

using namespace kvswitchports;

namespace {
constexpr int kIdAttrPort = 1924;
constexpr int kIdAttrRate = 1930;
constexpr int kIdAttrDuplex = 1931;
constexpr int kIdAttrFlowControl = 1932;
constexpr int kIdAttrPortSwitch = 1968;

bool attrEditorColumn(int column)
{
    return column >= kvPropertyConfigModel::kColRate && column <= kvPropertyConfigModel::kColPortSwitch;
}
} // namespace

bool _DevPortInfo::isUplink() const { return portCategory == QLatin1String(kUplink); }

kvPropertyConfigModel::kvPropertyConfigModel(QObject *parent)
    : QAbstractTableModel(parent),
      m_titles(texts({kIdAttrPort, kIdAttrRate, kIdAttrDuplex, kIdAttrFlowControl, kIdAttrPortSwitch}))
{
}

kvPropertyConfigModel::~kvPropertyConfigModel() = default;

int kvPropertyConfigModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows.size(); }

int kvPropertyConfigModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_titles.size();
}

QStringList kvPropertyConfigModel::getTextScope(int row, int column) const
{
    const bool known = row >= 0 && row < m_rows.size();
    const bool uplink = known && m_rows.at(row).isUplink();
    switch (column) {
    case kColRate:
        if (!uplink)
            return QStringList{autoText(), QStringLiteral("10M"), QStringLiteral("100M")};
        if (m_rows.at(row).bandwidth == kGigabitBandwidth)
            return QStringList{autoText(), QStringLiteral("100M"), QStringLiteral("1000M")};
        return QStringList{autoText(), QStringLiteral("100M")};
    case kColDuplex:
        return QStringList{autoText()};
    case kColFlowControl:
        return onOffChoices();
    case kColPortSwitch:
        return uplink ? QStringList{onText()} : onOffChoices();
    default:
        return QStringList();
    }
}

QVariant kvPropertyConfigModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const _DevPortInfo &port = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == kColName ? QVariant(port.portName) : QVariant();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case kValueRole:
        switch (index.column()) {
        case kColRate:
            return port.rate;
        case kColDuplex:
            return 0;
        case kColFlowControl:
            return getTextScope(index.row(), index.column()).indexOf(port.flowControl ? onText() : offText());
        case kColPortSwitch:
            return getTextScope(index.row(), index.column()).indexOf(port.portSwitch ? onText() : offText());
        default:
            return QVariant();
        }
    case kChoicesRole:
        return getTextScope(index.row(), index.column());
    default:
        return QVariant();
    }
}

bool kvPropertyConfigModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    qDebug() << "setData" << "nrow:" << index.row() << "ncol" << index.column() << "value:" << value;
    if (role != kValueRole || index.row() >= m_rows.size())
        return true;
    const QStringList choices = getTextScope(index.row(), index.column());
    const int position = value.toInt();
    if (position < 0 || position >= choices.size())
        return true;
    _DevPortInfo &port = m_rows[index.row()];
    switch (index.column()) {
    case kColRate:
        port.rate = position;
        break;
    case kColDuplex:
        port.duplex = position;
        break;
    case kColFlowControl:
        port.flowControl = choices.at(position) == onText();
        break;
    case kColPortSwitch:
        port.portSwitch = choices.at(position) == onText();
        break;
    default:
        break;
    }
    return true;
}

void kvPropertyConfigModel::addPortInfo(QList<_DevPortInfo> rows)
{
    beginResetModel();
    m_rows.swap(rows);
    endResetModel();
}

void kvPropertyConfigModel::setBatchdropdown(int column, QString text)
{
    for (int row = 0; row < m_rows.size(); ++row) {
        const QStringList choices = getTextScope(row, column);
        const int position = choices.indexOf(text);
        if (position < 0)
            continue;
        _DevPortInfo &port = m_rows[row];
        switch (column) {
        case kColRate:
            port.rate = position;
            break;
        case kColDuplex:
            port.duplex = position;
            break;
        case kColFlowControl:
            port.flowControl = text == onText();
            break;
        case kColPortSwitch:
            port.portSwitch = text == onText();
            break;
        default:
            break;
        }
    }
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, column), index(m_rows.size() - 1, column));
}

kvPropertyConfigDelegate::kvPropertyConfigDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void kvPropertyConfigDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    paintWithoutFocus(this, painter, option, index);
}

QWidget *kvPropertyConfigDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                const QModelIndex &index) const
{
    if (!attrEditorColumn(index.column()))
        return nullptr;
    auto *box = new KvXPComboBox(parent);
    box->setFixedHeight(kEditorHeight);
    {
        const QSignalBlocker quiet(box);
        box->insertItems(0, index.data(kChoicesRole).toStringList());
    }
    const QPersistentModelIndex cell(index);
    connect(box, &QComboBox::currentTextChanged, this, [this, box, cell](const QString &) {
        emit changeSetdata(cell, box->currentIndex());
    });
    return box;
}

void kvPropertyConfigDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box || !attrEditorColumn(index.column()))
        return;
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index.data(kValueRole).toInt());
}

void kvPropertyConfigDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box || !attrEditorColumn(index.column()))
        return;
    model->setData(index, box->currentIndex(), kValueRole);
    qDebug() << "setModelData" << "kvPropertyConfigDelegate nrow:" << index.row() << "column" << index.column()
             << box->currentIndex();
}

void kvPropertyConfigDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                    const QModelIndex &index) const
{
    if (!attrEditorColumn(index.column()))
        return;
    const QRect cell = option.rect;
    editor->setFixedSize(cell.width(), cell.height() - 4);
    editor->move(cell.left(), cell.top() + (cell.height() - editor->height()) / 2);
}
