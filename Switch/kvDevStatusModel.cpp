#include "kvDevStatusModel.h"

#include "CXmlLanguage.h"

namespace {
constexpr int kIdPortCaption = 1924;
constexpr int kIdNotConnected = 1943;
constexpr int kIdEnabled = 75;
constexpr int kIdDisabled = 70;

QStringList headerIds(int kind)
{
    QList<int> ids;
    switch (kind) {
    case kvDevStatusModel::kPortState:
        ids = {kIdPortCaption, 1930, 1931, 1932};
        break;
    case kvDevStatusModel::kTraffic:
        ids = {kIdPortCaption, 1933, 1934, 1935, 1936, 1937, 1938, 1939, 1940};
        break;
    case kvDevStatusModel::kMessages:
        ids = {kIdPortCaption, 1934, 1936};
        break;
    case kvDevStatusModel::kPoe:
        ids = {kIdPortCaption, 1941, 1942};
        break;
    default:
        break;
    }
    QStringList texts;
    for (int id : ids)
        texts << LoadStringFromID(id);
    return texts;
}

QString rateCodeText(const _KvPortStatistics &port)
{
    switch (port.nPortRate) {
    case 1:
        return port.strPortCategory == QLatin1String("uplink") ? LoadStringFromID(kIdNotConnected)
                                                               : QStringLiteral("10M");
    case 2:
        return QStringLiteral("100M");
    case 3:
        return QStringLiteral("1000M");
    default:
        return LoadStringFromID(kIdNotConnected);
    }
}
} // namespace

kvDevStatusModel::kvDevStatusModel(int kind, QObject *parent)
    : QAbstractTableModel(parent), m_headers(headerIds(kind)), m_kind(kind)
{
}

void kvDevStatusModel::AddStatusInfo(const KvPortStatisticsMap &map)
{
    beginResetModel();
    m_ports = map;
    rebuildRows();
    endResetModel();
}

void kvDevStatusModel::rebuildRows()
{
    m_rowPorts.clear();
    for (auto it = m_ports.cbegin(); it != m_ports.cend(); ++it) {
        if (m_kind == kPoe && it->strPortCategory != QLatin1String("poe"))
            continue;
        m_rowPorts << it.key();
    }
}

int kvDevStatusModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rowPorts.size(); }

int kvDevStatusModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_headers.size(); }

QVariant kvDevStatusModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}

QVariant kvDevStatusModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole || index.row() >= m_rowPorts.size() || index.column() >= m_headers.size())
        return QVariant();
    return cellText(m_ports.value(m_rowPorts.at(index.row())), index.column());
}

QString kvDevStatusModel::cellText(const _KvPortStatistics &port, int column) const
{
    using namespace kvSwitchPorts;
    if (column == 0)
        return port.strPortName;
    switch (m_kind) {
    case kPortState:
        if (port.strLinkState == QLatin1String("offline"))
            return QStringLiteral("--");
        if (column == 1)
            return rateCodeText(port);
        if (column == 2)
            return LoadStringFromID(kIdNotConnected);
        return LoadStringFromID(port.bFlowCtrl ? kIdEnabled : kIdDisabled);
    case kTraffic: {
        const quint64 counters[] = {port.nSendBytes, port.nSendMessages, port.nReceiveBytes, port.nReceiveMessages};
        const quint64 rates[] = {port.nSendRate, port.nReceiveRate, port.nSendRatePeak, port.nReceiveRatePeak};
        return column <= 4 ? counterText(counters[column - 1]) : rateText(rates[column - 5]);
    }
    case kMessages:
        return counterText(column == 1 ? port.nSendMessages : port.nReceiveMessages);
    case kPoe:
        if (column == 1)
            return LoadStringFromID(port.bPoeSwitch ? kIdEnabled : kIdDisabled);
        return port.strOutputPower;
    default:
        return QString();
    }
}
