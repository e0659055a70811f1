#include "kvUnknownDevList.h"

#include "CXmlLanguage.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QTableView>

namespace {
constexpr int kHeaderIds[] = {106, 480, 2007, 727, 710, 832};
constexpr int kColumnWidths[] = {50, 100, 110, 130, 150};
constexpr int kListWidth = 900;
constexpr int kListHeight = 600;
} // namespace

kvUnknownDevModel::kvUnknownDevModel(QObject *parent) : QAbstractTableModel(parent)
{
    for (int id : kHeaderIds)
        m_listHeader << LoadStringFromID(id);
}

void kvUnknownDevModel::addDevList(QList<_otherdevInfo> devices)
{
    beginResetModel();
    m_listDev = devices;
    endResetModel();
}

int kvUnknownDevModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_listDev.size(); }

int kvUnknownDevModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_listHeader.size();
}

QVariant kvUnknownDevModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_listHeader.size())
        return QVariant();
    return m_listHeader.at(section);
}

QString kvUnknownDevModel::kindText(int kind)
{
    switch (kind) {
    case kvtopology::kKindSwitch:
        return QStringLiteral("Switch");
    case kvtopology::kKindNvr:
    case kvtopology::kKindDvr:
    case kvtopology::kKindCamera:
        return kvtopology::recorderOrCameraName(kind);
    case kvtopology::kKindUnknownSwitch:
        return QStringLiteral("Unknown Switch");
    default:
        return QStringLiteral("Unknown");
    }
}

QVariant kvUnknownDevModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole || index.row() >= m_listDev.size())
        return QVariant();
    const _otherdevInfo &d = m_listDev.at(index.row());
    switch (index.column()) {
    case 0:
        return QString::number(index.row() + 1);
    case 1:
        return d.strName;
    case 2:
        return kindText(d.nDevType);
    case 3:
        return d.strIp;
    case 4:
        return d.strMac;
    case 5:
        return d.strVer;
    default:
        return QVariant();
    }
}

kvUnknownDevList::kvUnknownDevList(QList<_otherdevInfo> devices, QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("kvUnknownDevList"));
    setWindowTitle(QStringLiteral("Form"));
    resize(kListWidth, kListHeight);
    setMinimumSize(kListWidth, kListHeight);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableView"));
    grid->addWidget(m_table, 0, 0);
    m_table->verticalHeader()->hide();
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(true);
    m_table->setShowGrid(false);
    m_table->setMouseTracking(true);
    auto *header = new QHeaderView(Qt::Horizontal, m_table);
    m_table->setHorizontalHeader(header);
    header->setStretchLastSection(true);
    m_pModel = new kvUnknownDevModel(this);
    m_pModel->addDevList(devices);
    m_table->setModel(m_pModel);
    // The given widths. An address is as long in every row: where a column
    // is narrower than its entries (a MAC address at 150 pixels in the
    // client's font) every row would show them cut and none could be read,
    // so such a column widens to its entries; titles keep the given widths.
    for (int c = 0; c < int(sizeof(kColumnWidths) / sizeof(kColumnWidths[0])); ++c)
        m_table->setColumnWidth(c, qMax(kColumnWidths[c], static_cast<QAbstractItemView *>(m_table)->sizeHintForColumn(c)));
}
