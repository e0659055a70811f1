/*
 * Builds a table of device health from the device model and the channel tree, and serves a small
 * fixed list beside it. The table is a snapshot: updateDevice copies names, states and texts into
 * rows, and data reads only those rows until the next rebuild. refresh merely sends the disk
 * requests; what the devices report shows up at a later updateDevice. Rebuilds come from a
 * one-time timer, from connection changes passed through m_statusRebuild, or from a direct call.
 */
#include "KvDeviceHealthModel.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvEquipmentModel.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

#include <QTimer>
#include <algorithm>

namespace {

constexpr int kHealthCentred = Qt::AlignCenter;
constexpr int kHealthColumns = 6;
constexpr int kTextNone = 155;
constexpr int kTextOnline = 1688;
constexpr int kTextOffline = 1006;
constexpr int kTextDisk = 2829;
constexpr int kDiskStateRequest = 253;
constexpr int kHttpViaMediaPort = 2;
const QString kSwitchType = QStringLiteral("SWITCH");

QString orNone(const QString &text)
{
    return text.isEmpty() ? LoadStringFromID(kTextNone) : text;
}

} // namespace

KvDeviceHealthModel::KvDeviceHealthModel(QObject *parent)
    : KvDeviceHealthModel(Model_ServiceLocator::getDevicesModel(), Model_ServiceLocator::getGroupModel(), parent)
{
}

// Either model may be null: without devices the table stays empty, and without a tree the
// recording column shows the "none" text.
KvDeviceHealthModel::KvDeviceHealthModel(KvEquipmentModel *devices, kvTreeModel *tree, QObject *parent)
    : QAbstractTableModel(parent), m_devices(devices), m_tree(tree)
{
    // The order must match the cases in data, and the number of titles is also the column count,
    // so a new column needs a change in both places.
    m_titles << LoadStringFromID(154) << LoadStringFromID(480) << LoadStringFromID(265) << LoadStringFromID(1004)
             << LoadStringFromID(kTextDisk) + QStringLiteral(" (G)")
             << LoadStringFromID(kTextDisk) + QStringLiteral(" (H)");
    // The requests go out first and the rows are built 3000 ms later, which gives the devices time
    // to answer. Until then the table is empty unless a connection change rebuilds it sooner.
    refresh();
    QTimer::singleShot(kFirstRebuildMs, Qt::CoarseTimer, this, &KvDeviceHealthModel::updateDevice);
    if (m_devices)
        connect(m_devices, &KvEquipmentModel::devConnectStatusChange, this, [this] { m_statusRebuild.request(); });
}

// The device model's devices, in ascending device id.
QList<DeviceIteminfo *> KvDeviceHealthModel::devicesById() const
{
    QList<DeviceIteminfo *> list;
    if (m_devices)
        list = m_devices->devices();
    // Sorts the local list only, so the device model keeps its own order. The comparison
    // dereferences each entry, so the list must hold no null.
    std::sort(list.begin(), list.end(),
              [](const DeviceIteminfo *a, const DeviceIteminfo *b) { return a->deviceId() < b->deviceId(); });
    return list;
}

KvDeviceHealthModel::~KvDeviceHealthModel()
{
    qDeleteAll(m_rows);
}

int KvDeviceHealthModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int KvDeviceHealthModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_titles.size();
}

QVariant KvDeviceHealthModel::data(const QModelIndex &index, int role) const
{
    // An index can outlast the rows it was made for, so the row is checked against the current
    // list before it is used.
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return kHealthCentred;
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    const DevHealthInfo *row = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return index.row() + 1;
    case 1:
        return row->devName;
    case 2:
        return LoadStringFromID(row->isOnline ? kTextOnline : kTextOffline);
    case 3:
        return row->recChannels;
    case 4:
        return row->diskSpace;
    case 5:
        return row->diskTime;
    default:
        return QVariant();
    }
}

QVariant KvDeviceHealthModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titles.size())
        return m_titles.at(section);
    return QVariant();
}

Qt::ItemFlags KvDeviceHealthModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void KvDeviceHealthModel::refresh()
{
    for (DeviceIteminfo *device : devicesById()) {
        // Devices logged in over the media port have no HTTP interface.
        if (device->getDeviceType() != kSwitchType && device->isOnlineDev()
            && device->httpProtocol() != kHttpViaMediaPort)
            device->PostHttpApi(kDiskStateRequest);
    }
}

void KvDeviceHealthModel::clearAll()
{
    qDeleteAll(m_rows);
    m_rows.clear();
}

void KvDeviceHealthModel::updateDevice()
{
    m_statusRebuild.answered();
    // Rows are deleted and replaced between the two reset calls, so that views drop their old
    // indexes instead of reading freed rows.
    beginResetModel();
    clearAll();
    for (DeviceIteminfo *device : devicesById()) {
        if (device->getDeviceType() == kSwitchType)
            continue;
        auto *row = new DevHealthInfo;
        // The row holds copies and no device pointer, so painting it later does not depend on the
        // device still existing.
        row->devName = device->m_name;
        row->isOnline = device->isOnlineDev();
        row->recChannels = orNone(getRecChannel(device->deviceId()));
        row->diskSpace = orNone(device->m_diskCapacityText);
        row->diskTime = orNone(device->m_diskTimeText);
        m_rows << row;
    }
    endResetModel();
}

QString KvDeviceHealthModel::getRecChannel(quint64 deviceId) const
{
    QList<int> statuses;
    if (m_tree) {
        // A null channel is entered as 0 rather than skipped, because recordingRanges numbers
        // channels by position: leaving out the second would turn CH3 into CH2.
        for (const kvChannelData *channel : m_tree->getChannelbyDevID(deviceId))
            statuses << (channel ? channel->getRecordStatus() : 0);
    }
    return recordingRanges(statuses);
}

QString KvDeviceHealthModel::recordingRanges(const QList<int> &recordStatuses)
{
    const QString separator = QStringLiteral("; ");
    // Expects text to end with the separator, as it does after a run was opened: "CH1; " closed at
    // 2 loses its last two characters and becomes "CH1~CH2; ".
    auto closeRunAt = [&](QString &text, int number) {
        text.chop(separator.size());
        text += QStringLiteral("~CH%1").arg(number) + separator;
    };
    QString text;
    int runStart = 0; // channel number where the open run began; 0: none
    const int count = recordStatuses.size();
    for (int i = 0; i < count; ++i) {
        const int number = i + 1;
        if (recordStatuses.at(i) != 0) {
            // A run is written as a single channel as soon as it opens, so one that starts at the
            // last channel is already complete.
            if (runStart == 0) {
                text += QStringLiteral("CH%1").arg(number) + separator;
                runStart = number;
            } else if (number == count) {
                // A run that reaches the last channel has no zero after it to close it. With {0,
                // 1, 1} it opens as "CH2; " and becomes "CH2~CH3; " here.
                closeRunAt(text, number);
            }
        } else if (runStart != 0) {
            // The run ended one channel earlier. With {1, 1, 0, 1} the zero at channel 3 closes
            // "CH1~CH2; ", while for {1, 0} the start equals the end and "CH1; " stays as it is.
            if (number - 1 > runStart)
                closeRunAt(text, number - 1);
            runStart = 0;
        }
    }
    return text;
}

kvDeviceStatusModel::kvDeviceStatusModel(QObject *parent) : QAbstractListModel(parent)
{
    for (int id : {1950, 1963, 2015, 2016})
        m_entries << LoadStringFromID(id);
}

int kvDeviceStatusModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_entries.size();
}

QVariant kvDeviceStatusModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return QVariant();
    // The text is given under kEntryRole alone; Qt::DisplayRole gets an empty QVariant, so
    // whatever draws the list has to ask for this role.
    if (role == kEntryRole)
        return m_entries.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return kHealthCentred;
    return QVariant();
}
