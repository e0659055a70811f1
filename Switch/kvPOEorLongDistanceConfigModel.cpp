#include "kvPOEorLongDistanceConfigModel.h"

#include "CXmlLanguage.h"
#include "KvXPComboBox.h"
#include "kvSwitchPortTables.h"

#include <QDebug>

using namespace kvswitchports;

namespace {
constexpr int kIdOnOffPort = 1924;
constexpr int kIdOnOffPoe = 1941;
constexpr int kIdOnOffLongDistance = 1913;
constexpr int kIdOnOffMirroring = 2438;
constexpr int kIdOnOffIsolation = 2439;

int kindTitle(int kind)
{
    switch (kind) {
    case kvPOEorLongDistanceConfigModel::kPoe:
        return kIdOnOffPoe;
    case kvPOEorLongDistanceConfigModel::kLongDistance:
        return kIdOnOffLongDistance;
    case kvPOEorLongDistanceConfigModel::kMirroring:
        return kIdOnOffMirroring;
    case kvPOEorLongDistanceConfigModel::kIsolation:
        return kIdOnOffIsolation;
    default:
        return 0;
    }
}
} // namespace

kvPOEorLongDistanceConfigModel::kvPOEorLongDistanceConfigModel(QObject *parent, int kind) : QAbstractTableModel(parent)
{
    if (const int title = kindTitle(kind))
        m_titles = QStringList{LoadStringFromID(kIdOnOffPort), LoadStringFromID(title)};
}

kvPOEorLongDistanceConfigModel::~kvPOEorLongDistanceConfigModel() = default;

int kvPOEorLongDistanceConfigModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int kvPOEorLongDistanceConfigModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_titles.size();
}

QVariant kvPOEorLongDistanceConfigModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const _DevLongDistanceInfo &port = m_rows.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::DisplayRole && index.column() == 0)
        return port.portName;
    if (index.column() != kOnColumn)
        return QVariant();
    if (role == kValueRole)
        return port.on;
    if (role == kChoicesRole)
        return onOffChoices();
    return QVariant();
}

bool kvPOEorLongDistanceConfigModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    qDebug() << "setData" << "nrow:" << index.row() << "ncol" << index.column() << "value:" << value;
    if (role != kValueRole || index.row() >= m_rows.size() || index.column() != kOnColumn)
        return true;
    const int position = value.toInt();
    if (position == 0 || position == 1)
        m_rows[index.row()].on = position == 1;
    return true;
}

QVariant kvPOEorLongDistanceConfigModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titles.size())
        return m_titles.at(section);
    return QVariant();
}

void kvPOEorLongDistanceConfigModel::setdataInfo(QList<_DevLongDistanceInfo> rows)
{
    beginResetModel();
    m_rows.swap(rows);
    endResetModel();
}

void kvPOEorLongDistanceConfigModel::setBatchdropdown(int column, QString text)
{
    const bool on = text == onText();
    if (column == kOnColumn && (on || text == offText())) {
        for (_DevLongDistanceInfo &row : m_rows)
            row.on = on;
    }
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, column), index(m_rows.size() - 1, column));
}

kvPOEorLongConfigDelegate::kvPOEorLongConfigDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void kvPOEorLongConfigDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    paintWithoutFocus(this, painter, option, index);
}

QWidget *kvPOEorLongConfigDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                 const QModelIndex &index) const
{
    if (index.column() != kvPOEorLongDistanceConfigModel::kOnColumn)
        return nullptr;
    auto *box = new KvXPComboBox(parent);
    box->setFixedHeight(kEditorHeight);
    box->insertItems(0, index.data(kChoicesRole).toStringList());
    return box;
}

void kvPOEorLongConfigDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor); box && index.column() == kvPOEorLongDistanceConfigModel::kOnColumn)
        box->setCurrentIndex(index.data(kValueRole).toBool() ? 1 : 0);
}

void kvPOEorLongConfigDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor); box && index.column() == kvPOEorLongDistanceConfigModel::kOnColumn)
        model->setData(index, box->currentIndex(), kValueRole);
}

void kvPOEorLongConfigDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                     const QModelIndex &index) const
{
    if (index.column() != kvPOEorLongDistanceConfigModel::kOnColumn)
        return;
    const QRect cell = option.rect;
    editor->setFixedSize(kEditorWidth, qMax(0, cell.height() - 4));
    editor->move(cell.left() + cell.width() / 2 - kEditorWidth / 2, cell.top() + (cell.height() - editor->height()) / 2);
}
