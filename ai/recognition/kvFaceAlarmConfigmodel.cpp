#include "kvFaceAlarmConfigmodel.h"

#include "CXmlLanguage.h"
#include "kvChannelData.h"

#include <QJsonArray>

namespace {
constexpr int kFlagsCentred = int(Qt::AlignHCenter | Qt::AlignVCenter);
const QString kFlagsKey = QStringLiteral("ChnFlags");
} // namespace

kvFaceAlarmConfigmodel::kvFaceAlarmConfigmodel(QObject *parent) : QAbstractTableModel(parent)
{
    setHorizontalHeaderList();
}

kvFaceAlarmConfigmodel::~kvFaceAlarmConfigmodel() { qDeleteAll(m_rows); }

void kvFaceAlarmConfigmodel::setHorizontalHeaderList()
{
    m_headerList = QStringList{LoadStringFromID(478), LoadStringFromID(75)};
}

int kvFaceAlarmConfigmodel::channelIndex() const { return m_channel ? int(m_channel->getNO()) : -1; }

int kvFaceAlarmConfigmodel::rowCount(const QModelIndex &) const { return m_rows.size(); }

int kvFaceAlarmConfigmodel::columnCount(const QModelIndex &) const { return m_headerList.size(); }

QVariant kvFaceAlarmConfigmodel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QJsonObject &group = *m_rows.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return kFlagsCentred;
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? QVariant(group.value(QStringLiteral("Name")).toString()) : QVariant();
    if (role == kChannelFlagRole) {
        const int channel = channelIndex();
        if (channel < 0)
            return 0;
        // An array shorter than the channel's element reads 0 there.
        const int byte = group.value(kFlagsKey).toArray().at(channel / 8).toInt();
        return (byte >> (channel % 8)) & 1;
    }
    return {};
}

bool kvFaceAlarmConfigmodel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int channel = channelIndex();
    if (role != kChannelFlagRole || !index.isValid() || index.row() >= m_rows.size() || channel < 0)
        return false;
    QJsonObject &group = *m_rows[index.row()];
    QJsonArray flags = group.value(kFlagsKey).toArray();
    // Setting a channel beyond the array first extends it with zeros.
    while (flags.size() <= channel / 8)
        flags.append(0);
    int byte = flags.at(channel / 8).toInt();
    const int bit = 1 << (channel % 8);
    byte = value.toInt() != 0 ? (byte | bit) : (byte & ~bit);
    flags[channel / 8] = byte;
    group.insert(kFlagsKey, flags);
    emit dataChanged(index, index);
    return true;
}

QVariant kvFaceAlarmConfigmodel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return kFlagsCentred;
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headerList.size())
        return m_headerList.at(section);
    return {};
}

Qt::ItemFlags kvFaceAlarmConfigmodel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void kvFaceAlarmConfigmodel::initData(const QJsonObject &reply, kvChannelData *channel)
{
    if (channel)
        m_channel = channel;
    beginResetModel();
    qDeleteAll(m_rows);
    m_rows.clear();
    for (const QJsonValue &v : reply.value(QStringLiteral("Group")).toArray())
        m_rows.append(new QJsonObject(v.toObject()));
    endResetModel();
}

QJsonObject kvFaceAlarmConfigmodel::getObject() const
{
    QJsonArray groups;
    for (const QJsonObject *group : m_rows)
        groups.append(*group);
    return {{QStringLiteral("Group"), groups}};
}
