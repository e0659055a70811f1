/*
 * Keeps the equipment list and serves it as a table: m_allDevList has the devices, and m_devList
 * those that the current filter shows as rows. InitData reads the stored records, InitListParam
 * turns them into device objects, and LoginAllDevice then starts their sessions, spread over timer
 * ticks when there are many. m_devMap and m_nameMap index the devices by ID and by name, so
 * adding, changing and deleting must keep them in step with the lists. A deletion ends the
 * session, clears the tree and the lists, and writes the database near the end. The layers above
 * are told of such changes through KvEquipmentModelEnv.
 */
#include "KvEquipmentModel.h"

#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvDbRecords.h"
#include "KvDevParamWrap.h"
#include "KvEquipmentModelEnv.h"
#include "KvEquipmentTable.h"
#include "CXmlLanguage.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"
#include "kvDevWrap.h"
#include "kvTreeModel.h"

#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTimer>

#include <algorithm>

namespace {

// Text numbers for LoadStringFromID: the column titles down to kTitleOperate, then the messages
// given to showMessage.
constexpr int kTitleNumber = 154;
constexpr int kTitleName = 480;
constexpr int kTitleAddress = 736;
constexpr int kTitleType = 695;
constexpr int kTitleProtocol = 696;
constexpr int kTitleVersion = 832;
constexpr int kTitleStatus = 265;
constexpr int kTitlePort = 708;
constexpr int kTitlePortVexlor = 2772;
constexpr int kTitleChannels = 709;
constexpr int kTitleP2P = 563;
constexpr int kTitleOperate = 760;
constexpr int kDeletedText = 1703;
constexpr int kUpgradeNotLoggedInText = 2369;
constexpr int kUpgradeOtherVendorText = 2370;
constexpr int kUpgradeTooManyText = 2371;
constexpr int kUpgradeNoneText = 2372;
constexpr int kMessageMs = 3000;
// For these two device types a deletion passes the device's own group to the database separately,
// besides the groups collected from the tree.
constexpr int kDevTypeSwitch = 7;
constexpr int kDevTypeUnknown = 10;
constexpr int kUpgradeRunning = 1;
constexpr int kProtocolHttps = 1;

// Stands in until install() names another environment, so get() can return a reference at any
// time.
KvEquipmentModelEnv s_defaultEnv;
KvEquipmentModelEnv *s_env = nullptr;

bool usesStoredTypeText(int factoryType)
{
    // For these factory types the type column shows the text stored with the device; the others
    // ask getDeviceType().
    return factoryType == 0 || factoryType == 2 || factoryType == 3 || factoryType == 6 || factoryType == 7;
}

// All bits set, handed to delChannel in place of a channel number to mean every channel of the
// device.
quint64 channelWildcard() { return ~quint64(0); }

void showMessage(int id, bool success)
{
    Msg()->setMsg(LoadStringFromID(id), success, 0, false, kMessageMs, true);
}

// The tree's side of one deletion of devices, however it returns: the
// sub-groups looked up in one table, the local recording ticks set once.
class TreeDeletion {
public:
    // The constructor opens the deletion in the tree and the destructor closes it, so the two
    // calls stay paired on every way out of the scope. A null tree makes both do nothing.
    explicit TreeDeletion(kvTreeModel *tree) : m_tree(tree)
    {
        if (m_tree)
            m_tree->beginDeviceDeletion();
    }
    ~TreeDeletion()
    {
        if (m_tree)
            m_tree->endDeviceDeletion();
    }
    // A copy would end the same deletion twice.
    TreeDeletion(const TreeDeletion &) = delete;
    TreeDeletion &operator=(const TreeDeletion &) = delete;

private:
    // The pointer turns null if the tree is destroyed in the meantime, and the destructor then
    // skips its call.
    QPointer<kvTreeModel> m_tree;
};

} // namespace

// ---- services of the layers above ----------------------------------------------------------

void KvEquipmentModelEnv::install(KvEquipmentModelEnv *env) { s_env = env; }

KvEquipmentModelEnv &KvEquipmentModelEnv::get() { return s_env ? *s_env : s_defaultEnv; }

QString kvedition::company()
{
    KvAppSettings *settings = Model_ServiceLocator::getSettings();
    // Without settings the name is empty, so none of the edition tests below matches.
    return settings ? settings->company : QString();
}

bool kvedition::is(const char *name) { return company() == QLatin1String(name); }

// This edition keeps a login flag per device: LoginOrOutDev saves it, and LoginAllDevice logs in
// just the flagged devices when the general automatic login is off.
bool kvedition::autoLoginOnly() { return is("DRUMET"); }

// Editions the device pages know by no other name answer to their own.
bool kvedition::noDeviceEdit() { return is("NODEVICEEDIT"); }
bool kvedition::noSuperCode() { return is("NOSUPERCODE"); }
bool kvedition::hoverGrey() { return is("HOVERGREY"); }
bool kvedition::hoverDark() { return is("HOVERDARK"); }

bool kvedition::lightListText()
{
    const KvAppSettings *settings = Model_ServiceLocator::getSettings();
    return (settings && settings->isLightText) || is("GRAPHITE");
}

unsigned int KvEquipmentModel::s_nNullDeviceID = 1;

// ---- construction ------------------------------------------------------------------------

KvEquipmentModel::KvEquipmentModel(QObject *parent) : QAbstractTableModel(parent)
{
    // Registering the type lets checkStateToCustomHeaderView carry it through queued connections
    // too.
    qRegisterMetaType<Qt::CheckState>("Qt::CheckState");
    KvAppSettings *settings = Model_ServiceLocator::getSettings();
    const bool vexlor = settings && settings->isVexlor;
    // The order must follow the column numbers, because headerData uses the section as an index
    // into this list and columnCount is its length. The two blank titles hold the places of
    // columns without a heading.
    m_headerList << tr(" ") << LoadStringFromID(kTitleNumber)
                 << LoadStringFromID(kTitleName) << LoadStringFromID(kTitleAddress) << LoadStringFromID(kTitleType)
                 << LoadStringFromID(kTitleProtocol) << LoadStringFromID(kTitleVersion)
                 << LoadStringFromID(kTitleStatus) << tr(" ")
                 << LoadStringFromID(vexlor ? kTitlePortVexlor : kTitlePort) << LoadStringFromID(kTitleChannels)
                 << LoadStringFromID(kTitleP2P) << LoadStringFromID(kTitleOperate);
    // The timer is only prepared here. LoginAllDevice starts it for long lists, and the tree
    // environment does so after an import.
    m_loginTimer = new QTimer(this);
    m_loginTimer->setInterval(kv::scaledMs(kLoginTickMs));
    connect(m_loginTimer, &QTimer::timeout, this, &KvEquipmentModel::loginDevice);
}

KvEquipmentModel::~KvEquipmentModel()
{
    // Records that InitData read but InitListParam has not yet turned into devices still belong to
    // the model.
    qDeleteAll(m_loaded);
    // The device objects made at start-up go with the model; they end their
    // sessions and report to the model while it is still whole and has no rows.
    m_devList.clear();
    m_allDevList.clear();
    m_devMap.clear();
    m_autoLoginQueue.clear();
    // Only direct children are deleted, which covers the devices made by InitListParam. A device
    // added with another parent is left to that parent.
    qDeleteAll(findChildren<DeviceIteminfo *>(QString(), Qt::FindDirectChildrenOnly));
}

// ---- table interface ---------------------------------------------------------------------

int KvEquipmentModel::rowCount(const QModelIndex &) const { return m_devList.size(); }

int KvEquipmentModel::columnCount(const QModelIndex &) const { return m_headerList.size(); }

QVariant KvEquipmentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_headerList.size())
        return {};
    return m_headerList.at(section);
}

Qt::ItemFlags KvEquipmentModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Just the check column and the automatic preview column offer a box that can be ticked.
    if (index.column() == ColCheck || index.column() == ColAutoPreview)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant KvEquipmentModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_devList.size())
        return {};
    const DeviceIteminfo *device = m_devList.at(index.row());
    if (!device)
        return {};
    switch (role) {
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::DisplayRole:
        return displayData(device, index.row(), index.column());
    case Qt::CheckStateRole:
        if (index.column() == ColCheck)
            return device->m_checked ? Qt::Checked : Qt::Unchecked;
        if (index.column() == ColAutoPreview)
            return device->m_previewStatus ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return roleData(device, role);
    }
}

QVariant KvEquipmentModel::displayData(const DeviceIteminfo *device, int row, int column) const
{
    switch (column) {
    case ColNumber:
        // With a proxy over this model the number follows the visible order: a device in source
        // row 4 that is sorted to the top shows 1. Without one, source row 4 shows 5.
        if (m_proxyModel && m_proxyModel->sourceModel() == this)
            return m_proxyModel->mapFromSource(index(row, column)).row() + 1;
        return row + 1;
    case ColName:
        return device->m_name;
    case ColAddress:
        return device->m_address.isEmpty() ? QString() : device->m_address;
    case ColDeviceType:
        // The stored text and the computed one are alternatives, chosen by usesStoredTypeText.
        return usesStoredTypeText(device->m_factoryType) ? device->m_equipmentType : device->getDeviceType();
    case ColProtocol:
        return device->m_agreementType;
    case ColVersion:
        return device->m_version;
    case ColPort:
        return uint(device->m_port);
    case ColChannels:
        // The system's own channel count is shown when it is set and smaller. With 16 channels, a
        // system count of 8 shows 8, while 0 or 32 shows 16.
        if (device->m_sysChannelNum != 0 && device->m_sysChannelNum < device->m_channelNum)
            return device->m_sysChannelNum;
        return device->m_channelNum;
    case ColP2P:
        // A checked P2P ID gives an invalid value and an unchecked one an empty string, so neither
        // puts text in the cell.
        return device->m_p2pIdChecked ? QVariant() : QVariant(QString());
    default:
        return {};
    }
}

QVariant KvEquipmentModel::roleData(const DeviceIteminfo *device, int role) const
{
    switch (role) {
    case DevLoginedRole:
        return device->m_logined;
    case DevHasP2PIdRole:
        return device->m_p2pIdChecked;
    case DevLockInfoRole:
        // The three values travel as one JSON object, so whoever reads this role must use exactly
        // these keys.
        return QJsonObject{{QStringLiteral("m_nConnStatus"), device->m_connectStatus},
                           {QStringLiteral("loginlimitcount"), device->m_loginLimitCount},
                           {QStringLiteral("times"), device->m_lockSeconds}};
    case DevFirmwareCheckRole:
        return device->m_upgradeInfoState;
    case DevFactoryTypeRole:
        return device->m_factoryType;
    case DevFirstLoginRole:
        return device->m_firstLoginPending;
    case DevConnStatusRole:
        return device->m_connectStatus;
    case DevRecoverSupportRole:
        // Both numbers must be non-zero: the device supports password recovery and also has it in
        // use.
        return device->m_supportRecoverPwd != 0 && device->m_useRecoverPwd != 0;
    case DevRecoverShowRole:
        // Where recovery needs authorisation, the entry shows only while the device is online and
        // the setting is enabled. Otherwise the device's own show flag decides.
        if (device->m_recoverPwdNeedAuth)
            return device->isOnlineDev() && device->m_setRecoverPwdEnable;
        return device->m_recover_password_show;
    case DevUpgradeStateRole:
        return device->m_upgradeState;
    case DevUpgradeFlagRole:
        return device->m_upgradeNewer;
    case DevUpgradeProgressRole:
        // A progress value exists only while the upgrade is running. In other states the value is
        // invalid, so a reader can tell "no upgrade" from 0 percent.
        return device->m_upgradeState == kUpgradeRunning ? QVariant(device->m_upgradeProgress) : QVariant();
    case DevUpgradeStatusRole:
        return device->m_upgradeKind;
    case DevHttpLinkRole:
        // Protocols 0 (HTTP) and 1 (HTTPS) count as an HTTP link; the media port, 2, does not.
        return device->m_realProtocol == 0 || device->m_realProtocol == kProtocolHttps;
    default:
        return {};
    }
}

bool KvEquipmentModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // An invalid value is refused as well, as toBool() would read it as false and clear the flag.
    if (!index.isValid() || !value.isValid() || index.row() < 0 || index.row() >= m_devList.size())
        return false;
    DeviceIteminfo *device = m_devList.at(index.row());
    if (!device)
        return false;
    if (role == DevLoginedRole) {
        device->m_logined = value.toBool();
        // Inserting under an existing ID replaces the entry, so repeated calls still leave one
        // entry per device.
        m_devMap.insert(device->deviceId(), device);
        return true;
    }
    if (role != Qt::CheckStateRole)
        return false;
    // A check state arrives as Qt::CheckState from views and as bool from
    // the delegate; both read "checked" the same way.
    const bool on = value.type() == QVariant::Bool ? value.toBool() : value.toInt() == Qt::Checked;
    // The preview tick goes through the device's own method, whereas the check tick is a plain
    // flag on the device.
    if (index.column() == ColAutoPreview)
        device->SendAutoOpenPreviewStatus(on);
    else if (index.column() == ColCheck)
        device->m_checked = on;
    m_devMap.insert(device->deviceId(), device);
    // One changed row can move the column's header box between its three states, so it is worked
    // out again.
    if (index.column() == ColCheck || index.column() == ColAutoPreview)
        analyseCheckChange(index.column());
    return true;
}

// ---- lookups -----------------------------------------------------------------------------

DeviceIteminfo *KvEquipmentModel::getDeviceByRow(int row) const
{
    // A row outside the list gives null, which also covers the -1 that callers pass for "no row".
    return row >= 0 && row < m_devList.size() ? m_devList.at(row) : nullptr;
}

DeviceIteminfo *KvEquipmentModel::getDevItemByGrpID(qulonglong groupId) const
{
    // The loop runs to the end, so the last device with the group wins. getDevItemByMac below
    // returns the first match instead.
    DeviceIteminfo *found = nullptr;
    for (DeviceIteminfo *device : m_allDevList)
        if (device && device->m_groupId == groupId)
            found = device;
    return found;
}

DeviceIteminfo *KvEquipmentModel::getDevItemByMac(const QString &mac) const
{
    for (DeviceIteminfo *device : m_allDevList)
        if (device && device->m_macAddr == mac)
            return device;
    return nullptr;
}

QList<DeviceIteminfo *> KvEquipmentModel::getSelectDevice() const
{
    QList<DeviceIteminfo *> list;
    // Only shown rows are collected. A ticked device that the filter hides is not in the result.
    for (DeviceIteminfo *device : m_devList)
        if (device && device->m_checked)
            list << device;
    return list;
}

QList<DeviceIteminfo *> KvEquipmentModel::getSupportFaceOPDev() const
{
    QList<DeviceIteminfo *> list;
    for (DeviceIteminfo *device : m_allDevList)
        if (device && device->m_supportFaceOp)
            list << device;
    return list;
}

QList<DeviceIteminfo *> KvEquipmentModel::getSupportRemoteLogOPDev() const
{
    QList<DeviceIteminfo *> list;
    // Devices without a parameter wrap are passed over, since the wrap is what knows about remote
    // logs.
    for (DeviceIteminfo *device : m_allDevList)
        if (device && device->m_paramWrap && device->m_paramWrap->isSupportRemoteLogOP())
            list << device;
    return list;
}

bool KvEquipmentModel::hasDevPlaying()
{
    // The list is made anew at each call and afterwards names the ticked devices that are in use.
    m_playingDevs.clear();
    for (DeviceIteminfo *device : qAsConst(m_devList)) {
        if (!device || !device->m_checked)
            continue;
        // The flag goes in as false, which only asks, and delChannel answers in the same variable.
        // Passing true would ask for the channels to be closed.
        bool inUse = false;
        device->delChannel(channelWildcard(), inUse);
        if (inUse)
            m_playingDevs << device;
    }
    return !m_playingDevs.isEmpty();
}

bool KvEquipmentModel::hasDevOpenFaceIDOP() const
{
    // All devices are searched here, so a ticked device hidden by the filter counts too.
    for (DeviceIteminfo *device : m_allDevList)
        if (device && device->m_checked && device->m_facePageOpen)
            return true;
    return false;
}

void KvEquipmentModel::filterInputDevByIp(const QRegExp &expression)
{
    // A match anywhere in the address is enough; the expression need not cover all of it.
    showMatching([&expression](const DeviceIteminfo *device) { return device->m_address.indexOf(expression) != -1; });
}

void KvEquipmentModel::filterInputDevByName(const QRegExp &expression)
{
    showMatching([&expression](const DeviceIteminfo *device) { return device->m_name.indexOf(expression) != -1; });
}

void KvEquipmentModel::showMatching(const std::function<bool(const DeviceIteminfo *)> &matches)
{
    // Filtering starts from the full list each time, so a second filter replaces the first and
    // does not narrow it. The list is built first and swapped in between the two reset calls, as
    // views must not see rows change outside them.
    QList<DeviceIteminfo *> shown;
    for (DeviceIteminfo *device : qAsConst(m_allDevList))
        if (device && matches(device))
            shown << device;
    beginResetModel();
    m_devList = shown;
    endResetModel();
    // The header boxes describe the shown rows, and those have just changed.
    analyseDataChange();
}

void KvEquipmentModel::InitModel()
{
    beginResetModel();
    endResetModel();
}

void KvEquipmentModel::SortDeviceList()
{
    // The reset comes first because it makes the proxy drop its row mapping, and the sort then
    // orders the new one. m_devList keeps its own order, and a negative sort column leaves the
    // proxy unsorted.
    beginResetModel();
    endResetModel();
    if (m_proxyModel && m_sortColumn >= 0)
        m_proxyModel->sort(m_sortColumn, m_sortOrder);
}

// ---- refresh and check states ------------------------------------------------------------

void KvEquipmentModel::updataModelItem(int firstColumn, int row, int lastColumn, int lastRow)
{
    // The column range is checked here, the rows are not, so callers pass rows that exist.
    if (firstColumn < 0 || lastColumn > ColOperate)
        return;
    emit dataChanged(index(row, firstColumn), index(lastRow, lastColumn));
}

void KvEquipmentModel::dataDevinfoChange(DeviceIteminfo *device, int column)
{
    // A device that the filter hides has no row, so there is nothing to repaint.
    const int row = device ? m_devList.indexOf(device) : -1;
    if (row < 0)
        return;
    // Column -1 stands for the whole row: for row 3 the cells from ColCheck to ColOperate are
    // announced. The header box is worked out again too, as the preview state may be part of the
    // change.
    if (column == -1) {
        analyseCheckChange(ColAutoPreview);
        updataModelItem(ColCheck, row, ColOperate, row);
    } else if (column == ColAutoPreview) {
        analyseCheckChange(ColAutoPreview);
        updataModelItem(ColAutoPreview, row, ColAutoPreview, row);
    } else {
        updataModelItem(column, row, column, row);
    }
}

void KvEquipmentModel::UpdateNumAndDevTypeRes(DeviceIteminfo *device, bool save)
{
    if (!device)
        return;
    // A missing row skips only the repaint. The save below still runs for a device hidden by the
    // filter.
    const int row = m_devList.indexOf(device);
    if (row >= 0) {
        analyseCheckChange(ColAutoPreview);
        updataModelItem(ColCheck, row, ColOperate, row);
    }
    if (save) {
        KvEquipmentTable table;
        table.modifyDevice(*device);
    }
}

void KvEquipmentModel::sendDevConnectStatus(qulonglong id) { emit devConnectStatusChange(id); }

Qt::CheckState KvEquipmentModel::headerState(int column) const
{
    int flagged = 0;
    for (const DeviceIteminfo *device : m_devList) {
        if (!device)
            continue;
        if (column == ColCheck ? device->m_checked : device->m_previewStatus)
            ++flagged;
    }
    // The test for zero comes first so that an empty table gives Unchecked, as 0 of 0 would
    // otherwise pass for "all". With five rows, two flagged give PartiallyChecked and five give
    // Checked.
    if (flagged == 0)
        return Qt::Unchecked;
    return flagged == m_devList.size() ? Qt::Checked : Qt::PartiallyChecked;
}

void KvEquipmentModel::analyseCheckChange(int column)
{
    // Other columns have no box in the header, so nothing is emitted for them.
    if (column != ColCheck && column != ColAutoPreview)
        return;
    emit checkStateToCustomHeaderView(headerState(column), column);
}

void KvEquipmentModel::analyseDataChange()
{
    analyseCheckChange(ColCheck);
    analyseCheckChange(ColAutoPreview);
}

void KvEquipmentModel::SetDeviceInfo(int)
{
    beginResetModel();
    endResetModel();
    analyseDataChange();
}

void KvEquipmentModel::onCheckStateCustomChange(bool checked, int column)
{
    // One tick is applied to the shown rows, and devices hidden by the filter keep theirs. The
    // reset around the loop makes the views read every row again.
    beginResetModel();
    for (DeviceIteminfo *device : qAsConst(m_devList)) {
        if (!device)
            continue;
        if (column == ColAutoPreview)
            device->SendAutoOpenPreviewStatus(checked);
        else if (column == ColCheck)
            device->m_checked = checked;
    }
    endResetModel();
}

// ---- start-up load -----------------------------------------------------------------------

void KvEquipmentModel::InitData(QObject *receiver)
{
    // Only records are read here. InitListParam must follow to make device objects of them.
    KvEquipmentTable table;
    table.getDevices(m_loaded, receiver);
}

void KvEquipmentModel::InitListParam()
{
    // The list is taken out of m_loaded before the loop deletes the records, so the destructor
    // cannot delete them a second time.
    const QList<KvDeviceRecord *> loaded = m_loaded;
    m_loaded.clear();
    for (KvDeviceRecord *record : loaded) {
        // The model's children, so that the objects go with the model at exit;
        // a deletion only drops them from the lists.
        auto *device = new DeviceIteminfo(true, this);
        // The device takes its values from the record, which can therefore be deleted right after.
        device->setStored(*record);
        delete record;
        m_allDevList.append(device);
        emit addDev(device);
    }
    // The index is filled from the complete list in one go; if two devices shared an ID, the later
    // one would hold the entry.
    m_devMap.clear();
    for (DeviceIteminfo *device : qAsConst(m_allDevList))
        m_devMap.insert(device->deviceId(), device);
    InitVerifyStringList();
    // At start no filter is active, so the shown list equals the full one.
    m_devList = m_allDevList;
}

void KvEquipmentModel::InitVerifyStringList()
{
    // The names are collected again from nothing, which also drops names that getNewDevName had
    // reserved.
    m_nameMap.clear();
    for (DeviceIteminfo *device : qAsConst(m_allDevList))
        m_nameMap.insert(device->m_name, device->deviceId());
}

// ---- adding, changing, deleting ----------------------------------------------------------

void KvEquipmentModel::addDeviceInfo(DeviceIteminfo *device, bool login)
{
    if (!device)
        return;
    if (login)
        device->login(false, true, QString());
    m_allDevList.append(device);
    m_devList.append(device);
    m_devMap.insert(device->deviceId(), device);
    m_nameMap.insert(device->m_name, device->deviceId());
    // The signal and the environment's notice come after the lists and maps are filled, so a
    // receiver can already find the device by ID or by name.
    emit addDev(device);
    KvEquipmentModelEnv::get().AddDeviceOperation(device);
}

int KvEquipmentModel::modifyDeviceSubFun(DeviceIteminfo *device)
{
    // A device that still has a session keeps it. Without one, the login flag is cleared before a
    // new login starts, so the old state is not shown meanwhile.
    if (!device->m_conn) {
        device->m_logined = false;
        device->login(true, true, QString());
    }
    KvEquipmentTable table;
    // The environment hears of the change only after the row is saved; a failed save returns -1
    // and no notice goes out.
    if (!table.modifyDevice(*device))
        return -1;
    KvEquipmentModelEnv::get().ModifyDeviceOperation(device);
    return 0;
}

int KvEquipmentModel::ModifyDeviceInfo(int row, DeviceIteminfo *device)
{
    if (!device || row < 0 || row >= m_devList.size())
        return -1;
    // The device edited in place logs in on a new session in place of its
    // old one; a device put in the row of another logs that one out.
    DeviceIteminfo *shown = m_devList.at(row);
    if (shown == device)
        device->replaceSession(true, true, true, true);
    else if (shown)
        shown->logout(true, true, true, true);
    // After a failure the row and both maps keep their former entries, since they are changed only
    // below this point.
    if (modifyDeviceSubFun(device) != 0)
        return -1;
    m_devList[row] = device;
    m_devMap.insert(device->deviceId(), device);
    // The old name is looked up by ID because the device may already carry the new one. Left in
    // the map, the old name would count as taken in getNewDevName.
    forgetName(device->deviceId());
    m_nameMap.insert(device->m_name, device->deviceId());
    return 0;
}

void KvEquipmentModel::setDeviceName(qulonglong id, const QString &name)
{
    // The old name has to go before the new one is entered, or the device would hold two names in
    // the map.
    forgetName(id);
    m_nameMap.insert(name, id);
}

void KvEquipmentModel::forgetName(qulonglong id)
{
    // The map is keyed by name, so the ID has to be searched among the values. erase() returns the
    // next position, which is why the iterator advances only in the other branch.
    for (auto it = m_nameMap.begin(); it != m_nameMap.end();) {
        if (it.value() == id)
            it = m_nameMap.erase(it);
        else
            ++it;
    }
}

bool KvEquipmentModel::hasRunningTask(DeviceIteminfo *device) const
{
    // Tasks are known by the handle of the session, so a device without a session has none to ask
    // about.
    if (!device || !device->m_conn)
        return false;
    kvDevWrap *wrap = kvDevWrap::getDevWrap();
    return wrap && wrap->isExecutingTask(device->m_conn->m_devHandle);
}

void KvEquipmentModel::clearDeleteBookkeeping()
{
    // The collected group and channel IDs are handed to the database at the end of a deletion.
    // Leftovers of an earlier one would be deleted along with the new ones.
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
        tree->clearCollectedGroupIds();
    m_delGroupIds.clear();
    m_delChnIds.clear();
}

void KvEquipmentModel::collectGroups(DeviceIteminfo *device)
{
    // The group IDs gather in the tree over several calls, and collectedGroupIds() reads them
    // afterwards. A batch can thus delete the groups of all its devices together.
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
        tree->getAllGroupID(device->m_groupId);
}

void KvEquipmentModel::removeFromTree(DeviceIteminfo *device)
{
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    if (!tree)
        return;
    const quint64 id = device->deviceId();
    tree->updateChkchs(id);
    // The channel IDs gathered in m_delChnIds are needed later for the database call.
    tree->delChnByDevID(id, m_delChnIds);
    tree->Synctogroup(id);
}

void KvEquipmentModel::dropDevice(DeviceIteminfo *device)
{
    // m_devList is left alone on purpose of the caller's loop: deletepartInfo walks that list by
    // row and removes the row itself.
    m_devMap.remove(device->deviceId());
    m_nameMap.remove(device->m_name);
    m_allDevList.removeAll(device);
}

bool KvEquipmentModel::deleteDeviceInfo(int row, QObject *receiver, DeviceIteminfo *device)
{
    clearDeleteBookkeeping();
    // False can mean two things, and this member tells them apart: it stays null when there is no
    // such device, and names the device when a running task prevents the deletion.
    m_pendingDelDev = nullptr;
    // A device passed in goes before the row; the row is used only when the device is null.
    if (!device)
        device = getDeviceByRow(row);
    // The list is searched by pointer before anything is read from the device, so one that has
    // already been dropped ends here.
    if (!device || !m_allDevList.contains(device))
        return false;
    if (hasRunningTask(device)) {
        m_pendingDelDev = device;
        return false;
    }
    KvEquipmentModelEnv &env = KvEquipmentModelEnv::get();
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    // Opened only after the checks above, so a refused deletion never reaches the tree. It closes
    // when the function returns, after the last signals.
    const TreeDeletion treeDeletion(tree);
    const quint64 id = device->deviceId();
    QList<qulonglong> extraGroupIds;
    emit delDevForVMSOpReq(id);
    collectGroups(device);
    // The group IDs are fixed here, because the removals below and the database call both work
    // from this one list.
    if (tree)
        m_delGroupIds = tree->collectedGroupIds().values();
    if (device->m_devType == kDevTypeUnknown || device->m_devType == kDevTypeSwitch)
        extraGroupIds << device->m_groupId;
    env.ClearDevice(device);
    device->logout(false, false, true, true);
    env.deleteAlarmDevice(id);
    // Row -1 deletes without a message, for callers that name the device directly.
    if (row != -1)
        showMessage(kDeletedText, true);
    if (tree) {
        tree->updateChkchs(id);
        // Channels are removed by group and by device before the groups themselves are deleted.
        tree->delChnByGroupID(m_delChnIds, m_delGroupIds);
        tree->delChnByDevID(id, m_delChnIds);
        tree->Synctogroup(id);
        for (qulonglong groupId : qAsConst(m_delGroupIds))
            tree->delGroup(groupId, false);
    }
    m_devMap.remove(id);
    m_nameMap.remove(device->m_name);
    env.removeAlarmDev(device);
    env.DelDeviceOperation(device);
    m_devList.removeAll(device);
    m_allDevList.removeAll(device);
    KvEquipmentTable table;
    // The database call comes after the tree's part, when m_delChnIds has been filled by the
    // removals above.
    table.deleteDevice(id, m_delGroupIds, m_delChnIds, receiver, extraGroupIds);
    if (tree)
        emit tree->UpdataConfig();
    emit devConnectStatusChange(id);
    // The device object is still alive here, as it was only taken out of the lists, so the
    // receivers can use the pointer.
    if (tree && device->m_supportFaceOp)
        emit tree->removeFaceList(device);
    return true;
}

bool KvEquipmentModel::deletepartInfo(QObject *receiver)
{
    clearDeleteBookkeeping();
    m_deldev.clear();
    m_ExecuTaskDev.clear();
    KvEquipmentModelEnv &env = KvEquipmentModelEnv::get();
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    const TreeDeletion treeDeletion(tree);
    QList<qulonglong> extraGroupIds;
    // The row advances only past devices that stay. With A, B and C and only B ticked, removing
    // row 1 moves C to row 1, where the next pass looks at it.
    for (int row = 0; row < m_devList.size();) {
        DeviceIteminfo *device = m_devList.at(row);
        if (!device || !device->m_checked) {
            ++row;
            continue;
        }
        const quint64 id = device->deviceId();
        if (device->m_devType == kDevTypeUnknown || device->m_devType == kDevTypeSwitch)
            extraGroupIds << device->m_groupId;
        if (tree && device->m_supportFaceOp && device->m_logined)
            emit tree->removeFaceList(device);
        // A busy device is noted and kept while the others are still deleted, so one running task
        // does not stop the batch.
        if (hasRunningTask(device)) {
            m_ExecuTaskDev << id;
            ++row;
            continue;
        }
        m_deldev << id;
        emit delDevForVMSOpReq(id);
        // The group has to be collected while the device is still in the tree, as removeFromTree
        // follows a few steps later.
        collectGroups(device);
        env.ClearDevice(device);
        device->logout(false, false, true, true);
        env.deleteAlarmDevice(id);
        env.DelDeviceOperation(device);
        removeFromTree(device);
        dropDevice(device);
        env.removeAlarmDev(device);
        emit devConnectStatusChange(id);
        m_devList.removeAt(row);
    }
    // When nothing was ticked or every ticked device was busy, neither the database nor the
    // message is touched. m_ExecuTaskDev then tells the busy ones.
    if (m_deldev.isEmpty())
        return false;
    if (tree) {
        // Groups are deleted once for the whole batch, from the IDs that collectGroups gathered in
        // the loop.
        m_delGroupIds = tree->collectedGroupIds().values();
        tree->delChnByGroupID(m_delChnIds, m_delGroupIds);
        for (qulonglong groupId : qAsConst(m_delGroupIds))
            tree->delGroup(groupId, false);
    }
    KvEquipmentTable table;
    // One call removes the rows of all deleted devices, so the database is not visited per device.
    table.deleteDevices(m_delGroupIds, m_deldev, m_delChnIds, receiver, extraGroupIds);
    if (tree)
        emit tree->UpdataConfig();
    showMessage(kDeletedText, true);
    return true;
}

// ---- duplicate checks and names ----------------------------------------------------------

bool KvEquipmentModel::checkDevice(const qint64 &id, const QString &name) const
{
    for (const DeviceIteminfo *device : m_devList) {
        // The device's own ID is passed over, so saving a device under its unchanged name is not
        // reported as a duplicate.
        if (!device || device->m_id == id)
            continue;
        if (device->m_name == name)
            return true;
    }
    return false;
}

bool KvEquipmentModel::checkDevice(const qint64 &id, const QString &address, int port, QString &name) const
{
    for (const DeviceIteminfo *device : m_devList) {
        // Login type 0 is the login by address. Devices of other types are compared by P2P ID in
        // checkP2PID instead.
        if (!device || device->m_id == id || device->m_loginType != 0)
            continue;
        // Address and port must both agree, so two devices behind one address with ports 80 and
        // 8080 do not clash. name is written only when true is returned.
        if (device->getRealIpOrID(QString()) == address && device->m_port == port) {
            name = device->m_name;
            return true;
        }
    }
    return false;
}

bool KvEquipmentModel::checkP2PID(const qint64 &id, const QString &p2pId, QString &name) const
{
    for (const DeviceIteminfo *device : m_devList) {
        if (!device || device->m_id == id || device->m_loginType == 0)
            continue;
        if (device->m_p2pId == p2pId) {
            name = device->m_name;
            return true;
        }
    }
    return false;
}

DeviceIteminfo *KvEquipmentModel::getSameDevice(qulonglong id, const QString &address, int port) const
{
    for (DeviceIteminfo *device : m_devList) {
        if (!device)
            continue;
        // The ID counts for every login type, the address and port only for type 0. The first row
        // that meets either test is returned.
        if (device->deviceId() == id)
            return device;
        if (device->m_loginType != 0)
            continue;
        if (device->getRealIpOrID(QString()) == address && device->m_port == port)
            return device;
    }
    return nullptr;
}

bool KvEquipmentModel::getDeviceAddStatus(const QString &p2pId, const QString &address, int port1, int port2,
                                          const QString &mac) const
{
    // An empty ID is not searched for, since it would equal that of every device without a P2P ID.
    if (!p2pId.isEmpty()) {
        for (const DeviceIteminfo *device : m_allDevList)
            if (device && device->m_p2pId == p2pId)
                return true;
    }
    for (const DeviceIteminfo *device : m_allDevList) {
        if (!device)
            continue;
        // Either of the two ports is enough for a match, as the caller may not know which one the
        // device was added with.
        if (device->m_address == address && (device->m_port == port1 || device->m_port == port2))
            return true;
        // An empty hardware address is left out for the same reason as an empty P2P ID.
        if (!mac.isEmpty() && device->m_macAddr == mac)
            return true;
    }
    return false;
}

QString KvEquipmentModel::getNewDevName(QString name, const QString &base)
{
    // The counter grows until a free name is found: with "Cam" and "Cam(1)" taken and base "Cam",
    // the result is "Cam(2)". A name that is free at once is returned as it came.
    while (m_nameMap.contains(name)) {
        ++m_nameCount;
        name = QStringLiteral("%1(%2)").arg(base).arg(m_nameCount);
    }
    // The counter is a member, so it is set back for the next search to begin at 1 again.
    m_nameCount = 0;
    // The name is reserved before its device exists, so that a second request cannot get the same
    // one. When the device is added, its real ID replaces the placeholder.
    m_nameMap.insert(name, kReservedNameId);
    return name;
}

// ---- logging in and out ------------------------------------------------------------------

void KvEquipmentModel::LoginAllDevice()
{
    KvAppSettings *settings = Model_ServiceLocator::getSettings();
    // Missing settings count as automatic login switched on.
    const bool firstAutoLogin = !settings || settings->Login_FirstAutoLoginDev.value();
    if (firstAutoLogin) {
        // A long list is left entirely to loginDevice and its timer, so the sessions do not all
        // open at once. Up to the limit, the devices log in right here.
        if (m_allDevList.size() > kMaxImmediateLogins) {
            m_loginTimer->start(kv::scaledMs(kLoginTickMs));
            return;
        }
        for (DeviceIteminfo *device : qAsConst(m_allDevList))
            if (device && !device->m_conn)
                device->login(false, true, QString());
        return;
    }
    if (!kvedition::autoLoginOnly())
        return;
    int started = 0;
    for (DeviceIteminfo *device : qAsConst(m_allDevList)) {
        if (!device || device->m_conn || !device->m_autoLogin)
            continue;
        // The first kMaxImmediateLogins flagged devices log in now and the rest wait in the queue
        // for autoLoginDevice.
        if (started < kMaxImmediateLogins) {
            device->login(false, true, QString());
            ++started;
        } else {
            m_autoLoginQueue << device;
        }
    }
    if (!m_autoLoginQueue.isEmpty() && !m_autoLoginTimer) {
        m_autoLoginTimer = new QTimer(this);
        m_autoLoginTimer->setInterval(kv::scaledMs(kLoginTickMs));
        connect(m_autoLoginTimer, &QTimer::timeout, this, &KvEquipmentModel::autoLoginDevice);
        m_autoLoginTimer->start();
    }
}

void KvEquipmentModel::loginDevice()
{
    // The list is read again at each tick, and m_DevCount remembers the position between ticks.
    const QList<DeviceIteminfo *> devices = m_devMap.values();
    for (int started = 0; started < kLoginsPerTick; ++started) {
        // The end is tested before the access, so a list that has become shorter since the last
        // tick simply ends the run. The position goes back to 0 for the next start.
        if (m_DevCount >= devices.size()) {
            m_loginTimer->stop();
            m_DevCount = 0;
            return;
        }
        DeviceIteminfo *device = devices.at(m_DevCount);
        if (device && !device->m_conn)
            device->login(false, true, QString());
        // A device that already has a session uses up one of the tick's places, whereas
        // autoLoginDevice counts only logins it really starts.
        ++m_DevCount;
    }
}

void KvEquipmentModel::autoLoginDevice()
{
    int started = 0;
    while (!m_autoLoginQueue.isEmpty() && started < kLoginsPerTick) {
        DeviceIteminfo *device = m_autoLoginQueue.takeFirst();
        // A queued device that was deleted meanwhile is no longer in the
        // model; one logged in by hand already has its session.
        if (device && m_allDevList.contains(device) && !device->m_conn && device->m_autoLogin) {
            device->login(false, true, QString());
            ++started;
        }
    }
    // The timer stops in the same tick that empties the queue.
    if (m_autoLoginQueue.isEmpty() && m_autoLoginTimer)
        m_autoLoginTimer->stop();
}

void KvEquipmentModel::LogoutAllDevice()
{
    for (DeviceIteminfo *device : qAsConst(m_allDevList))
        if (device)
            device->logout(false, false, true, true);
}

void KvEquipmentModel::LoginOrOutDev(bool login)
{
    const bool autoLoginEdition = kvedition::autoLoginOnly();
    // The loop runs over a copy, so a change to m_devList during a login or logout does not
    // disturb it.
    const QList<DeviceIteminfo *> shown = m_devList;
    for (DeviceIteminfo *device : shown) {
        if (!device || !device->m_checked)
            continue;
        if (login)
            device->login(true, true, QString());
        else
            device->logout(false, true, true, true);
        // In this edition the last manual login or logout is saved with the device, and
        // LoginAllDevice goes by that flag at the next start.
        if (autoLoginEdition) {
            device->m_autoLogin = login;
            KvEquipmentTable table;
            table.modifyDeviceForAutoLogin(device);
        }
    }
}

void KvEquipmentModel::resetP2PNet()
{
    const QList<DeviceIteminfo *> devices = m_devMap.values();
    for (DeviceIteminfo *device : devices)
        if (device && device->isP2pLogin())
            device->resetP2PNet();
}

bool KvEquipmentModel::startBatchUpgrade()
{
    // Text 0 means that no device has been refused yet. Only the first reason is kept, so a single
    // message appears however many devices are refused.
    int text = 0;
    bool result = true;
    int accepted = 0;
    const QList<DeviceIteminfo *> shown = m_devList;
    auto refuse = [&](DeviceIteminfo *device, int id) {
        if (text == 0)
            text = id;
        // A refused device loses its tick, so the ticks left afterwards are exactly the accepted
        // devices.
        device->m_checked = false;
        result = false;
    };
    for (DeviceIteminfo *device : shown) {
        if (!device || !device->m_checked)
            continue;
        // The tests run in this order, and only devices that pass the first two count towards
        // kMaxBatchUpgrade. Those beyond the limit are unticked as too many.
        if (!device->m_logined)
            refuse(device, kUpgradeNotLoggedInText);
        else if (DeviceIteminfo::getVendor(device->m_factoryType) != 0)
            refuse(device, kUpgradeOtherVendorText);
        else if (accepted < kMaxBatchUpgrade)
            ++accepted;
        else
            refuse(device, kUpgradeTooManyText);
    }
    // Refusals may have removed ticks, so the header boxes are worked out again.
    analyseDataChange();
    // With nothing ticked there is no reason yet and the "none" text is used. If every ticked
    // device was refused, the first reason stays.
    if (accepted == 0) {
        if (text == 0)
            text = kUpgradeNoneText;
        result = false;
    }
    if (text != 0)
        showMessage(text, false);
    // True needs at least one accepted device and no refusal. With three ticked and one not logged
    // in, the other two stay ticked but the result is false.
    return result;
}

