#include "KvDevUpgradeModel.h"

#include "CXmlLanguage.h"
#include "KvSubDevInfo.h"

#include <QHash>
#include <QJsonArray>

namespace {
constexpr int kHeaderIds[] = {154, 480, 694, 695, 1836, 708, 1840};
constexpr int kUnknownErrorText = 291;
// Status texts by status code; 0 and 19 show none. Status 7, a device
// account without the right, has a text of its own: 297 speaks of the
// operator's right to manage devices in this client.
constexpr int kStatusTexts[] = {0,    47,  1841, 1698, 291,  299,  1698, 3861, 116,  133,  296,
                                93,   125, 488,  2031, 1749, 1842, 1802, 1845, 0,    1846, 1859,
                                1861, 1862, 1863, 1864, 1865, 1866, 1867, 1868, 1869, 291};
constexpr int kLastStatus = int(sizeof(kStatusTexts) / sizeof(kStatusTexts[0])) - 1;

void collectVersions(const QJsonArray &devices, QHash<QString, QString> &versions)
{
    for (const QJsonValue &v : devices) {
        const QJsonObject o = v.toObject();
        versions.insert(o.value(QStringLiteral("dev_mac")).toString(), o.value(QStringLiteral("dev_ver")).toString());
    }
}
} // namespace

KvDevUpgradeModel::KvDevUpgradeModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_headers << tr(" ");
    for (int id : kHeaderIds)
        m_headers << LoadStringFromID(id);
}

KvDevUpgradeModel::~KvDevUpgradeModel() { qDeleteAll(m_rows); }

void KvDevUpgradeModel::SetSubDevList(const QList<KvSubDevInfo *> &list)
{
    beginResetModel();
    // The rows are owned: the replaced ones go, unless handed over again.
    for (KvSubDevInfo *old : qAsConst(m_rows))
        if (!list.contains(old))
            delete old;
    m_rows = list;
    endResetModel();
    analyseDataChange();
}

KvSubDevInfo *KvDevUpgradeModel::getSubDevByRow(int row) const { return m_rows.value(row, nullptr); }

QList<KvSubDevInfo *> KvDevUpgradeModel::getSelSubDev() const
{
    QList<KvSubDevInfo *> out;
    for (KvSubDevInfo *d : m_rows)
        if (d->m_checkState == Qt::Checked)
            out << d;
    return out;
}

void KvDevUpgradeModel::UpdateVersion(const QJsonObject &reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    QHash<QString, QString> versions;
    // A device on a port wins over the same device seen elsewhere.
    collectVersions(data.value(QStringLiteral("other_dev")).toArray(), versions);
    collectVersions(data.value(QStringLiteral("port_dev")).toArray(), versions);
    beginResetModel();
    for (KvSubDevInfo *d : qAsConst(m_rows)) {
        const auto found = versions.constFind(d->m_mac);
        if (found != versions.constEnd())
            d->m_version = found.value();
    }
    endResetModel();
}

void KvDevUpgradeModel::analyseDataChange()
{
    const int checked = getSelSubDev().size();
    int state = Qt::PartiallyChecked;
    if (checked == 0)
        state = Qt::Unchecked;
    else if (checked == m_rows.size())
        state = Qt::Checked;
    emit checkStateToHeaderView(state);
}

QString KvDevUpgradeModel::getDevTypeName(quint64 type)
{
    switch (type) {
    case 2:
        return QStringLiteral("NVR");
    case 3:
        return QStringLiteral("DVR");
    case 4:
        return QStringLiteral("IPC");
    default:
        return QStringLiteral("Unknown");
    }
}

QString KvDevUpgradeModel::statusText(int status)
{
    if (status < 0 || status > kLastStatus)
        return LoadStringFromID(kUnknownErrorText);
    const int id = kStatusTexts[status];
    return id == 0 ? QString() : LoadStringFromID(id);
}

int KvDevUpgradeModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows.size(); }

int KvDevUpgradeModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

KvSubDevInfo *KvDevUpgradeModel::rowObject(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return nullptr;
    return m_rows.at(index.row());
}

QVariant KvDevUpgradeModel::data(const QModelIndex &index, int role) const
{
    const KvSubDevInfo *d = rowObject(index);
    if (!d)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    const int column = index.column();
    if (role == Qt::CheckStateRole && column == ColCheck)
        return d->m_checkState;
    if (role == Qt::EditRole && column == ColPort)
        return d->m_port;
    if (role == kProgressRole && column == ColStatus) {
        if (d->m_status == KvSubDevInfo::kStatusUpgrading && d->m_progress > 0)
            return d->m_progress;
        return QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (column) {
    case ColPortIndex:
        return d->m_portIndex;
    case ColName:
        return d->m_name;
    case ColIp:
        return d->m_ip;
    case ColType:
        return getDevTypeName(d->m_devType);
    case ColVersion:
        return d->m_version;
    case ColPort:
        return d->m_port;
    case ColStatus:
        return statusText(d->m_status);
    default:
        return QVariant();
    }
}

bool KvDevUpgradeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    KvSubDevInfo *d = rowObject(index);
    if (!d)
        return false;
    if (role == Qt::EditRole) {
        d->m_port = value.toInt(); // a text that is no number stores 0
        return true;
    }
    if (role == Qt::CheckStateRole && value.isValid()) {
        d->m_checkState = value.toInt();
        analyseDataChange();
        return true;
    }
    return false;
}

QVariant KvDevUpgradeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return m_headers.value(section);
}

Qt::ItemFlags KvDevUpgradeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == ColCheck)
        f |= Qt::ItemIsUserCheckable;
    if (index.column() == ColPort)
        f |= Qt::ItemIsEditable;
    return f;
}

void KvDevUpgradeModel::onCheckStateChange(int state)
{
    beginResetModel();
    for (KvSubDevInfo *d : qAsConst(m_rows))
        d->m_checkState = state;
    endResetModel();
}

void KvDevUpgradeModel::updateUpgradeModel()
{
    beginResetModel();
    endResetModel();
}
