#include "KvOnlineDevicesModel.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvEquipment.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentModelEnv.h"
#include "KvMulticastExchange.h"
#include "Model_ServiceLocator.h"

#include <QBrush>
#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {
constexpr int kCentred = Qt::AlignHCenter | Qt::AlignVCenter; // 132
constexpr int kHeaderIds[KvOnlineDevicesModel::kColumnCount - 1] = {154, 480, 695, 736, 0,    724,  709,
                                                                    710, 832, 2338, 1803, 563, 760};
constexpr int kWebPortTitle = 2772;
constexpr int kPortTitle = 708;
constexpr int kNotSupportedText = 1633;
constexpr int kActivatedText = 1801;
constexpr int kNotActivatedText = 1802;
constexpr int kHeaderNone = 0;
constexpr int kHeaderSome = 1;
constexpr int kHeaderAll = 2;

bool sortableColumn(int column)
{
    return column == 1 || column == 2 || column == 3 || column == KvOnlineDevicesModel::kActivationColumn
           || column == KvOnlineDevicesModel::kOperationColumn;
}

QMutex s_instanceLock;
KvOnlineDevicesModel *s_instance = nullptr;
bool s_instanceGone = false;
} // namespace

KvOnlineDevicesModel::Editions KvOnlineDevicesModel::Editions::fromSettings()
{
    Editions editions;
    if (const KvAppSettings *settings = KvAppSettings::instance()) {
        editions.tolva = settings->isTolva;
        // The web port title is the device table's (same edition).
        editions.webPortTitle = settings->isVexlor;
    }
    editions.hoverGrey = kvedition::hoverGrey();
    editions.hoverDark = kvedition::hoverDark();
    return editions;
}

KvOnlineDevicesModel::KvOnlineDevicesModel(QObject *parent)
    : KvTableModel(parent)
    , m_editions(Editions::fromSettings())
{
    for (int id : kHeaderIds)
        m_headers << (id == 0 ? LoadStringFromID(m_editions.webPortTitle ? kWebPortTitle : kPortTitle)
                              : LoadStringFromID(id));
    m_headers << QStringLiteral(" ");
}

KvOnlineDevicesModel::~KvOnlineDevicesModel()
{
    qDeleteAll(m_devices);
}

KvOnlineDevicesModel *KvOnlineDevicesModel::getOnlineDeviceModel()
{
    QMutexLocker lock(&s_instanceLock);
    if (!s_instance && !s_instanceGone) {
        s_instance = new KvOnlineDevicesModel;
        qAddPostRoutine([] {
            QMutexLocker gone(&s_instanceLock);
            delete s_instance;
            s_instance = nullptr;
            s_instanceGone = true;
        });
    }
    return s_instance;
}

QModelIndex KvOnlineDevicesModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_devices.size() || column < 0 || column >= m_headers.size())
        return QModelIndex();
    return createIndex(row, column, m_devices.at(row));
}

int KvOnlineDevicesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_devices.size();
}

int KvOnlineDevicesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

int KvOnlineDevicesModel::shownChannels(const KvEquipment &row)
{
    if (row.sysChannelNumber != 0 && row.sysChannelNumber < row.channelNumber)
        return row.sysChannelNumber;
    return row.channelNumber;
}

QVariant KvOnlineDevicesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_devices.size())
        return QVariant();
    const KvEquipment &row = *m_devices.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return index.row() + 1;
        case 1:
            return row.deviceName;
        case 2:
            return row.deviceTypeText;
        case 3:
            return row.ipAddress;
        case 4:
            return row.webPort;
        case 5:
            return row.mediaPort;
        case 6:
            return shownChannels(row);
        case 7:
            return row.macAddress;
        case 8:
            return row.deviceVersion;
        case 9:
            return row.manufacturer;
        case kActivationColumn:
            if (row.multicastId.isEmpty())
                return LoadStringFromID(kNotSupportedText);
            return LoadStringFromID(row.activated ? kActivatedText : kNotActivatedText);
        default:
            return QVariant();
        }
    case Qt::TextAlignmentRole:
        return kCentred;
    case Qt::BackgroundRole:
        if (index.row() != m_hoverRow)
            return QVariant();
        if (m_editions.hoverGrey)
            return QBrush(QColor(107, 107, 107));
        if (m_editions.hoverDark)
            return QBrush(QColor(65, 67, 69));
        return QBrush(QColor(251, 251, 194));
    case Qt::CheckStateRole:
        if (index.column() != kCheckColumn || row.added)
            return QVariant();
        return row.checkMark ? int(Qt::Checked) : int(Qt::Unchecked);
    case AddedRole:
        return row.added;
    case HasP2PRole:
        return !row.p2pId.isEmpty() && row.p2pId.size() <= kMaxP2PIdLength;
    case FactoryTypeRole:
        return qint64(row.factoryType);
    case ActivatedRole:
        return row.activated;
    case RecoverRole:
        return row.recoverInUse && row.recoverSupported;
    case PasswordEncRole:
        return row.passwordEnc;
    case FirstLoginRole:
        return row.firstLogin;
    case TypeTextRole:
        return row.getDeviceType();
    case MulticastRole:
        return !m_editions.tolva && !row.multicastId.isEmpty();
    case ActivationTipRole:
        return row.activationTip;
    default:
        return QVariant();
    }
}

bool KvOnlineDevicesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_devices.size())
        return false;
    m_devices.at(index.row())->checkMark = value.toInt() == Qt::Checked;
    emit dataChanged(index, index);
    updateHeaderState();
    return true;
}

QVariant KvOnlineDevicesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return kCentred;
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}

Qt::ItemFlags KvOnlineDevicesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == kCheckColumn)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void KvOnlineDevicesModel::sort(int column, Qt::SortOrder order)
{
    if (!sortableColumn(column) || !m_sortAllowed)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    KvEquipment::Sortline = column;
    beginResetModel();
    std::sort(m_devices.begin(), m_devices.end(),
              order == Qt::AscendingOrder ? &KvEquipment::AscendingtoData : &KvEquipment::DescendingtoData);
    updateHeaderState();
    endResetModel();
}

KvEquipment *KvOnlineDevicesModel::addDevice(const DevinceInfo *info)
{
    auto *row = new KvEquipment;
    row->activated = info->activated;
    row->wired = info->wired;
    row->multicastId = info->multicastId;
    row->multicastKey = info->peerPublicKey;
    row->webPort = info->webPort;
    row->mediaPort = info->mediaPort;
    row->channelNumber = int(info->channelNum);
    row->analogChannelNumber = int(info->analogChannelNum);
    row->ipAddress = info->ip;
    row->p2pId = info->p2pId;
    row->deviceName = info->name;
    row->macAddress = info->mac;
    row->deviceVersion = info->version;
    row->networkMode = info->networkMode;
    row->factoryType = info->protocolType;
    row->deviceTypeWord = info->deviceTypeCode;
    row->recoverSupported = info->recoverSupported;
    row->recoverInUse = info->recoverInUse;
    row->passwordEnc = info->passwordEnc;
    row->firstLogin = info->firstLogin;
    row->deviceTypeText = info->deviceTypeText;
    row->sysChannelNumber = int(info->sysChannelNum);
    row->manufacturer = info->manufacturer;
    row->p2pLogin = m_editions.tolva && !info->p2pId.isEmpty();
    if (const KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel())
        row->added = devices->getDeviceAddStatus(info->p2pId, info->ip, info->mediaPort, info->webPort, info->mac);
    row->checkMark = false;
    m_devices.append(row);
    return row;
}

void KvOnlineDevicesModel::clearModel()
{
    beginResetModel();
    qDeleteAll(m_devices);
    m_devices.clear();
    endResetModel();
    emit checkStateToHeaderView(kHeaderNone);
}

void KvOnlineDevicesModel::onCheckStateChange(int state)
{
    const bool all = state == Qt::Checked;
    beginResetModel();
    int added = 0;
    for (KvEquipment *row : qAsConst(m_devices)) {
        row->checkMark = all;
        added += row->added ? 1 : 0;
    }
    endResetModel();
    emit selectedCount(all ? m_devices.size() - added : 0);
}

void KvOnlineDevicesModel::updateModel()
{
    m_sortAllowed = true;
    sort(m_sortColumn, m_sortOrder);
}

void KvOnlineDevicesModel::afterAddOnlineDevice()
{
    for (KvEquipment *row : qAsConst(m_devices))
        row->checkMark = false;
    updateModel();
}

void KvOnlineDevicesModel::getCheckDevices(QList<KvEquipment *> &out) const
{
    for (KvEquipment *row : m_devices)
        if (row->checkMark && !row->added)
            out.append(row);
}

QList<KvEquipment *> KvOnlineDevicesModel::getCheckInActivated()
{
    QList<KvEquipment *> result;
    for (int i = 0; i < m_devices.size(); ++i) {
        KvEquipment *row = m_devices.at(i);
        if (!row->checkMark)
            continue;
        if (!row->activated && DeviceIteminfo::getVendor(row->factoryType) == 0) {
            result.append(row);
        } else {
            row->checkMark = false;
            const QModelIndex cell = index(i, kCheckColumn);
            emit dataChanged(cell, cell);
        }
    }
    updateHeaderState();
    return result;
}

QString KvOnlineDevicesModel::getDeviceP2PID(int row) const
{
    return row >= 0 && row < m_devices.size() ? m_devices.at(row)->p2pId : QString();
}

void KvOnlineDevicesModel::updateHeaderState()
{
    int added = 0;
    int selected = 0;
    for (const KvEquipment *row : qAsConst(m_devices)) {
        if (row->added)
            ++added;
        else if (row->checkMark)
            ++selected;
    }
    int state = kHeaderNone;
    if (selected == m_devices.size() - added)
        state = kHeaderAll;
    else if (selected > 0)
        state = kHeaderSome;
    emit checkStateToHeaderView(state);
    emit selectedCount(selected);
}
