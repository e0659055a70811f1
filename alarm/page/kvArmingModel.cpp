#include "kvArmingModel.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAlarmConfigBtn.h"

namespace {
// Column 0 numbers the rows: "No.", where the P2P id text would stand.
const int kArmHeaderTexts[] = {3471, 480, 1919, 760};
constexpr int kArmCentred = Qt::AlignCenter;
} // namespace

kvArmingModel::kvArmingModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    for (int id : kArmHeaderTexts)
        m_headers << LoadStringFromID(id);
}

QModelIndex kvArmingModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent) || parent.isValid())
        return QModelIndex();
    return createIndex(row, column, m_devices.at(row));
}

int kvArmingModel::rowCount(const QModelIndex &) const { return m_devices.size(); }
int kvArmingModel::columnCount(const QModelIndex &) const { return m_headers.size(); }

QVariant kvArmingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_devices.size())
        return QVariant();
    DeviceIteminfo *d = m_devices.at(index.row());
    if (!d)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return kArmCentred;
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return index.row() + 1;
        case 1: return d->m_name;
        case 2: return d->m_address;
        default: return QVariant();
        }
    }
    if (role == kStateRole && index.column() == kSwitchColumn)
        return d->m_armState;
    return QVariant();
}

bool kvArmingModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    if (!index.isValid())
        return false;
    if (index.column() == kSwitchColumn && index.row() < m_devices.size() && m_devices.at(index.row()))
        m_devices.at(index.row())->m_armState = value.toInt();
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags kvArmingModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant kvArmingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return kArmCentred;
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}

void kvArmingModel::InitDevice(const QList<DeviceIteminfo *> &devices)
{
    beginResetModel();
    m_devices = devices;
    endResetModel();
}

void kvArmingModel::setdataChange(KvAlarmConfigBtn *btn)
{
    if (!btn)
        return;
    const int row = btn->m_row;
    if (row < 0 || row >= m_devices.size() || !m_devices.at(row))
        return;
    m_devices.at(row)->SetArmingInfo(btn->getBtnStatus());
}

void kvArmingModel::setAllchange(bool disarm)
{
    for (DeviceIteminfo *d : qAsConst(m_devices)) {
        if (d)
            d->SetArmingInfo(disarm);
    }
    beginResetModel();
    endResetModel();
}

// ---------------------------------------------------------------------------

kvArmingDelegate::kvArmingDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QWidget *kvArmingDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    if (index.column() != kvArmingModel::kSwitchColumn)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *btn = new KvAlarmConfigBtn(parent);
    btn->m_row = index.row();
    connect(btn, &KvAlarmConfigBtn::statusChange, this, &kvArmingDelegate::setModelDateslot);
    return btn;
}

void kvArmingDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (index.column() != kvArmingModel::kSwitchColumn)
        return;
    auto *btn = qobject_cast<KvAlarmConfigBtn *>(editor);
    if (!btn)
        return;
    const bool blocked = btn->blockSignals(true);
    btn->setBtnStatus(index.data(kvArmingModel::kStateRole).toInt() != 0);
    btn->blockSignals(blocked);
}

void kvArmingDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (index.column() != kvArmingModel::kSwitchColumn)
        return;
    if (auto *btn = qobject_cast<KvAlarmConfigBtn *>(editor))
        model->setData(index, btn->getBtnStatus() ? 1 : 0, kvArmingModel::kStateRole);
}

QRect kvArmingDelegate::switchRect(const QRect &cell)
{
    return QRect(cell.left() + (cell.width() - kSwitchWidth) / 2, cell.top() + (cell.height() - kSwitchHeight) / 2,
                 kSwitchWidth, kSwitchHeight);
}

void kvArmingDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    if (index.column() == kvArmingModel::kSwitchColumn)
        editor->setGeometry(switchRect(option.rect));
}

void kvArmingDelegate::setModelDateslot(bool)
{
    emit setModelDatesig(qobject_cast<KvAlarmConfigBtn *>(sender()));
}
