#include "kvEventHandlingModel.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvEquipmentModelEnv.h"
#include "KvSwitchEnv.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"

#include <QDateTime>
#include <QDebug>
#include <QSet>

#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
constexpr int kIdSwitchDevice = 1970;
constexpr int kIdPort = 708;
constexpr int kIdLinkUp = 3111;
constexpr int kIdLinkDown = 3112;
constexpr int kIdPoeOff = 3113;
constexpr int kIdPoeOn = 3114;
constexpr int kIdNotice = 1851;
constexpr int kNoticeMs = 3000;
constexpr int kChecked = 2;
constexpr int kTimeTextCache = 4096;
const char kTimeFormat[] = "MM/dd/yyyy hh:mm:ss";

kvEventHandlingModel::DeviceLookup &lookupHook()
{
    static kvEventHandlingModel::DeviceLookup lookup;
    return lookup;
}

bool present(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return !value.isUndefined() && !value.isNull();
}

// A logged-out switch or one whose login failed is drawn offline.
bool isOffline(const DeviceIteminfo *device) { return device->m_loginResult == 1 || device->m_loginResult == 2; }
} // namespace

kvEventHandlingModel::kvEventHandlingModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_headerList << tr(" ");
    for (int id : {154, 1375, 1848, 1849, 1850})
        m_headerList << LoadStringFromID(id);
    m_translateMap.insert(QStringLiteral("Switch Device"), LoadStringFromID(kIdSwitchDevice));
    m_translateMap.insert(QStringLiteral("Port"), LoadStringFromID(kIdPort));
    m_translateMap.insert(QStringLiteral("Network port connection event"), LoadStringFromID(kIdLinkUp));
    m_translateMap.insert(QStringLiteral("Network port disconnection alarm"), LoadStringFromID(kIdLinkDown));
    m_translateMap.insert(QStringLiteral("Port POE power-off alarm"), LoadStringFromID(kIdPoeOff));
    m_translateMap.insert(QStringLiteral("Port POE power-on alarm"), LoadStringFromID(kIdPoeOn));
}

void kvEventHandlingModel::setDeviceLookup(DeviceLookup lookup) { lookupHook() = std::move(lookup); }

QString kvEventHandlingModel::portLabel(int port, const QString &category)
{
    const QString prefix = LoadStringFromID(kIdPort) + QLatin1Char(':');
    if (category == QLatin1String("poe"))
        return prefix + QStringLiteral("Eth%1").arg(port);
    if (category == QLatin1String("uplink")) {
        if (port == 5 || port == 9 || port == 17)
            return prefix + QStringLiteral("G1");
        if (port == 18)
            return prefix + QStringLiteral("G2");
    }
    return QString();
}

void kvEventHandlingModel::AnalysisAlarmEvent(DeviceIteminfo *device, const QJsonObject &report)
{
    if (!device)
        return;
    qDebug() << "AnalysisAlarmEvent" << QJsonDocument(report).toJson(QJsonDocument::Compact);
    const QJsonObject data = report.value(QStringLiteral("data")).toObject();
    const QJsonArray alarmList = data.value(QStringLiteral("alarm_list")).toArray();
    const bool firstFlag = data.value(QStringLiteral("first_flag")).toBool();
    const QString switchText = LoadStringFromID(kIdSwitchDevice) + QStringLiteral(":%1").arg(device->m_name);
    QList<EventHandling> newRows;
    bool linkSeen = false;

    for (const QJsonValue &entryValue : alarmList) {
        const QJsonObject entry = entryValue.toObject();
        const QString time = entry.value(QStringLiteral("time")).toString();
        if (!firstFlag) {
            for (const QJsonValue &itemValue : entry.value(QStringLiteral("system_alarm")).toArray()) {
                const QString power = itemValue.toObject().value(QStringLiteral("poe_power")).toString();
                EventHandling row;
                row.port = -1;
                row.time = time;
                row.source = switchText;
                row.eventContent = power;
                if (power == QLatin1String("restore normal")) {
                    row.status = kPowerRestored;
                    autoClearAlarm(device, row);
                } else if (power == QLatin1String("max limit")) {
                    row.status = kPowerLimit;
                    emit device->sendSwitchStatus(kNodeAlarm);
                }
                newRows << row;
            }
        }
        for (const QJsonValue &itemValue : entry.value(QStringLiteral("port_alarm")).toArray()) {
            const QJsonObject item = itemValue.toObject();
            const int port = item.value(QStringLiteral("port")).toInt();
            const QString link = item.value(QStringLiteral("link_state")).toString();
            const QString category = item.value(QStringLiteral("port_category")).toString();
            QMap<int, bool> &links = m_devLinkStateMap[device];
            if (link == QLatin1String("offline"))
                links.insert(port, false);
            else if (link == QLatin1String("online"))
                links.insert(port, true);

            EventHandling row;
            row.port = port;
            row.time = time;
            row.source = switchText;
            row.portInfo = portLabel(port, category);

            auto takeState = [&]() {
                SwitchPortAlarmState state = m_devPortStatusMap.value(device).value(port);
                state.port = port;
                state.category = category;
                return state;
            };
            if (present(item, "poe_state")) {
                SwitchPortAlarmState state = takeState();
                if (item.value(QStringLiteral("poe_state")).toString() != QLatin1String("poe close")) {
                    row.status = kPoeOn;
                    row.eventContent = LoadStringFromID(kIdPoeOn);
                    if (links.contains(port))
                        state.state = links.value(port) ? QStringLiteral("online") : QStringLiteral("alarm");
                    autoClearAlarm(device, row);
                } else {
                    row.status = kPoeOff;
                    row.eventContent = LoadStringFromID(kIdPoeOff);
                    if (!firstFlag)
                        state.state = QStringLiteral("alarm");
                    emit device->sendSwitchStatus(kNodeAlarm);
                }
                m_devPortStatusMap[device].insert(port, state);
            }
            if (present(item, "link_state")) {
                const bool hadStates = !m_devPortStatusMap.value(device).isEmpty();
                const QString stored = m_devPortStatusMap.value(device).value(port).state;
                SwitchPortAlarmState state = takeState();
                if (link != QLatin1String("offline")) {
                    row.status = kLinkUp;
                    row.eventContent = LoadStringFromID(kIdLinkUp);
                    state.state = QStringLiteral("online");
                    autoClearAlarm(device, row);
                } else {
                    row.status = kLinkDown;
                    row.eventContent = LoadStringFromID(kIdLinkDown);
                    if (!firstFlag)
                        state.state = QStringLiteral("alarm");
                    else if (hadStates)
                        state.state = stored == QLatin1String("alarm") ? stored : QStringLiteral("offline");
                    emit device->sendSwitchStatus(kNodeAlarm);
                }
                m_devPortStatusMap[device].insert(port, state);
                linkSeen = true;
            }
            if (!firstFlag)
                newRows << row;
        }
    }

    if (!firstFlag)
        notifyNewAlarms(newRows, linkSeen);

    auto stored = m_devEventMap.find(device);
    if (stored != m_devEventMap.end()) {
        for (const EventHandling &row : newRows)
            stored->prepend(row);
    } else {
        m_devEventMap.insert(device, newRows);
        // A first list keeps report order: the table is no longer its reverse.
        if (newRows.size() > 1 && device == m_curDevice)
            m_shownMirrorsStored = false;
    }
    indexRows(device, newRows, 1);
    if (!newRows.isEmpty() && device == m_curDevice)
        setCurShowDevice(newRows, device);
    changeRectStatus();
}

void kvEventHandlingModel::notifyNewAlarms(const QList<EventHandling> &rows, bool linkSeen)
{
    if (rows.isEmpty() || !linkSeen)
        return;
    const KvAppSettings *settings = Model_ServiceLocator::getSettings();
    // The Palvo edition has no flag of its own: it answers to its name.
    if (!settings || !(settings->isNormal || settings->isQuarn || kvedition::is("PALVO")))
        return;
    if (!KvSwitchEnv::topologyOpen())
        return;
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(LoadStringFromID(kIdNotice), false, 0, false, kNoticeMs, true);
}

void kvEventHandlingModel::autoClearAlarm(DeviceIteminfo *device, const EventHandling &row)
{
    auto stored = m_devEventMap.find(device);
    if (stored == m_devEventMap.end() || stored->isEmpty())
        return;
    const int storedBefore = stored->size();
    QList<int> removedAt; // positions in the stored list before the removal, ascending
    int remaining = rowsClearedBy(device, row);
    if (remaining > 0) {
        auto clears = [&row](const EventHandling &old) {
            switch (row.status) {
            case kLinkUp:
                return old.port == row.port && (old.status == kLinkDown || old.status == kPoeOff);
            case kPoeOn:
                return old.port == row.port && old.status == kPoeOff;
            case kPowerRestored:
                return old.status == kPowerLimit;
            default:
                return false;
            }
        };
        // Alarms are recent, so they sit at the front: stop once all are gone.
        QList<EventHandling> removed;
        int position = 0;
        for (auto it = stored->begin(); it != stored->end() && remaining > 0; ++position) {
            if (clears(*it)) {
                removed << *it;
                removedAt << position;
                it = stored->erase(it);
                --remaining;
            } else {
                ++it;
            }
        }
        indexRows(device, removed, -1);
    }
    if (device != m_curDevice)
        return;
    // The table becomes the stored list in reverse order. When it already is
    // that list (and holds no check marks, which the rebuild would drop), the
    // removed rows are taken out in place instead of copying every row.
    const bool marked = std::any_of(m_showList.cbegin(), m_showList.cend(),
                                    [](const EventHandling &shown) { return shown.checkState != 0; });
    if (!m_shownMirrorsStored || marked || m_showList.size() != storedBefore) {
        rebuildShownFromStored();
        return;
    }
    beginResetModel();
    for (int position : removedAt)
        m_showList.remove(storedBefore - 1 - position);
    endResetModel();
}

void kvEventHandlingModel::indexRows(DeviceIteminfo *device, const QList<EventHandling> &rows, int sign)
{
    AlarmIndex &index = m_alarmIndex[device];
    for (const EventHandling &row : rows) {
        if (!isAlarmKind(row.status))
            continue;
        index.total += sign;
        if (row.status == kPowerLimit)
            index.powerLimits += sign;
        else
            index.portAlarms[portKey(row.port, row.status)] += sign;
    }
}

void kvEventHandlingModel::reindex(DeviceIteminfo *device)
{
    m_alarmIndex.remove(device);
    indexRows(device, m_devEventMap.value(device), 1);
}

int kvEventHandlingModel::alarmTotal(DeviceIteminfo *device) const
{
    const auto found = m_alarmIndex.constFind(device);
    return found == m_alarmIndex.constEnd() ? 0 : found->total;
}

int kvEventHandlingModel::rowsClearedBy(DeviceIteminfo *device, const EventHandling &row) const
{
    const auto found = m_alarmIndex.constFind(device);
    if (found == m_alarmIndex.constEnd())
        return 0;
    const AlarmIndex &index = *found;
    switch (row.status) {
    case kLinkUp:
        return index.portAlarms.value(portKey(row.port, kLinkDown)) + index.portAlarms.value(portKey(row.port, kPoeOff));
    case kPoeOn:
        return index.portAlarms.value(portKey(row.port, kPoeOff));
    case kPowerRestored:
        return index.powerLimits;
    default:
        return 0;
    }
}

void kvEventHandlingModel::rebuildShownFromStored()
{
    beginResetModel();
    const QList<EventHandling> stored = m_devEventMap.value(m_curDevice);
    m_showList.clear();
    m_showList.reserve(stored.size());
    // The stored list in reverse order.
    for (auto it = stored.crbegin(); it != stored.crend(); ++it)
        m_showList.append(*it);
    m_shownMirrorsStored = true;
    endResetModel();
}

void kvEventHandlingModel::setCurShowDevice(const QList<EventHandling> &rows, DeviceIteminfo *device)
{
    const bool sameDevice = device == m_curDevice;
    m_curDevice = device;
    beginResetModel();
    const QList<EventHandling> stored = m_devEventMap.value(device);
    if (!device || stored.isEmpty()) {
        m_showList.clear();
        m_shownMirrorsStored = device != nullptr;
    } else if (rows.isEmpty()) {
        m_showList.clear();
        for (const EventHandling &row : stored)
            m_showList << translateinfo(row);
        // Stored order, not its reverse.
        m_shownMirrorsStored = stored.size() == 1 && sameRow(m_showList.first(), stored.first());
    } else {
        // New rows go to the front of the stored list and to the end of the
        // table: the table stays the stored list's reverse if it was that.
        m_shownMirrorsStored = m_shownMirrorsStored && sameDevice;
        for (const EventHandling &row : rows) {
            const EventHandling shown = translateinfo(row);
            m_shownMirrorsStored = m_shownMirrorsStored && sameRow(shown, row);
            m_showList << shown;
        }
    }
    analyseDataChange();
    endResetModel();
}

bool kvEventHandlingModel::sameRow(const EventHandling &a, const EventHandling &b)
{
    return a.port == b.port && a.status == b.status && a.time == b.time && a.source == b.source
           && a.portInfo == b.portInfo && a.eventContent == b.eventContent;
}

EventHandling kvEventHandlingModel::translateinfo(const EventHandling &row) const
{
    EventHandling out = row;
    auto translatePrefixed = [this](QString &text, const char *key) {
        const int colon = text.indexOf(QLatin1Char(':'));
        if (!text.contains(QLatin1String(key)) || colon < 0)
            return;
        const QString ui = m_translateMap.value(text.left(colon));
        if (!ui.isEmpty())
            text = ui + text.mid(colon);
    };
    translatePrefixed(out.source, "Switch Device");
    translatePrefixed(out.portInfo, "Port");
    const QString content = m_translateMap.value(out.eventContent);
    if (!content.isEmpty())
        out.eventContent = content;
    return out;
}

void kvEventHandlingModel::changeRectStatus()
{
    for (auto it = m_devEventMap.cbegin(); it != m_devEventMap.cend(); ++it) {
        DeviceIteminfo *device = it.key();
        int state = kNodeNormal;
        if (isOffline(device))
            state = kNodeOffline;
        else if (alarmTotal(device) > 0)
            state = kNodeAlarm;
        emit device->sendSwitchStatus(state);
    }
    if (m_curDevice)
        emit m_curDevice->updateSwitchPortStatus();
}

void kvEventHandlingModel::clearSelectData()
{
    DeviceIteminfo *device = m_curDevice;
    if (!device)
        return;
    beginResetModel();
    QVector<EventHandling> kept;
    QSet<int> alarmPorts;
    for (const EventHandling &row : m_showList) {
        if (row.checkState == kChecked)
            continue;
        kept << row;
        if (isAlarmKind(row.status))
            alarmPorts.insert(row.port);
    }
    if (isOffline(device))
        emit device->sendSwitchStatus(kNodeOffline);
    else if (alarmPorts.isEmpty())
        emit device->sendSwitchStatus(kNodeNormal);

    auto states = m_devPortStatusMap.find(device);
    const QMap<int, bool> links = m_devLinkStateMap.value(device);
    if (states != m_devPortStatusMap.end()) {
        for (int port = 1; port <= int(device->m_channelNum); ++port) {
            if (alarmPorts.contains(port) || !states->contains(port) || !links.contains(port))
                continue;
            (*states)[port].state = links.value(port) ? QStringLiteral("online") : QStringLiteral("offline");
        }
    }
    m_showList = kept;
    m_shownMirrorsStored = m_devEventMap.contains(device); // the stored list becomes the table reversed
    analyseDataChange();
    endResetModel();
    emit device->updateSwitchPortStatus();

    auto stored = m_devEventMap.find(device);
    if (stored != m_devEventMap.end()) {
        stored->clear();
        for (const EventHandling &row : kept)
            stored->prepend(row);
        reindex(device);
    }
}

void kvEventHandlingModel::analyseDataChange()
{
    const int checked = int(std::count_if(m_showList.cbegin(), m_showList.cend(),
                                          [](const EventHandling &row) { return row.checkState == kChecked; }));
    int state = 1;
    if (m_showList.isEmpty() || checked == 0)
        state = 0;
    else if (checked == m_showList.size())
        state = 2;
    emit checkstatetoheadview(state);
}

void kvEventHandlingModel::oncheckstatechange(int state)
{
    beginResetModel();
    for (EventHandling &row : m_showList)
        row.checkState = state;
    endResetModel();
}

void kvEventHandlingModel::InitAllAlarm()
{
    if (!m_bLoaded) {
        m_devEventMap.clear();
        kvSwitchAlarmEventTable table;
        table.repairAlarmObjTable();
        m_devEventMap = table.getAlarmEvent(lookupHook());
        m_bLoaded = true;
        m_shownMirrorsStored = false;
        m_alarmIndex.clear();
        for (auto it = m_devEventMap.cbegin(); it != m_devEventMap.cend(); ++it)
            indexRows(it.key(), *it, 1);
    }
    m_devPortStatusMap.clear();
    for (auto it = m_devEventMap.cbegin(); it != m_devEventMap.cend(); ++it) {
        PortStates states;
        for (const EventHandling &row : *it) {
            if (row.status == kLinkDown || row.status == kPoeOff)
                states.insert(row.port, SwitchPortAlarmState{row.port, QStringLiteral("alarm"), QString()});
        }
        m_devPortStatusMap.insert(it.key(), states);
    }
}

void kvEventHandlingModel::saveDataBase()
{
    kvSwitchAlarmEventTable table;
    table.addAlarmEvent(m_devEventMap);
}

void kvEventHandlingModel::ClearDevice(DeviceIteminfo *device)
{
    m_devEventMap.remove(device);
    m_alarmIndex.remove(device);
    // The object of a deleted switch may be reused by the next device made.
    m_devPortStatusMap.remove(device);
    m_devLinkStateMap.remove(device);
    // The shown switch is being deleted: keeping it would leave a dangling
    // object that the next node-state pass and a clear would use.
    if (device && device == m_curDevice) {
        beginResetModel();
        m_showList.clear();
        m_curDevice = nullptr;
        endResetModel();
    }
}

kvEventHandlingModel::PortStates kvEventHandlingModel::getDevPortStatus(DeviceIteminfo *device) const
{
    return m_devPortStatusMap.value(device);
}

int kvEventHandlingModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_showList.size(); }

int kvEventHandlingModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_headerList.size();
}

QVariant kvEventHandlingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_showList.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    const EventHandling &row = m_showList.at(index.row());
    if (index.column() == 0)
        return role == Qt::CheckStateRole ? QVariant(row.checkState) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 1:
        return index.row() + 1;
    case 2: {
        // Converting a time reads the time zone each time: keep what was shown.
        const QString format = KvDateTime::DisplayDateTimeFormat(0);
        const QString key = format + QChar(0x1f) + row.time;
        auto cached = m_timeTexts.constFind(key);
        if (cached != m_timeTexts.constEnd())
            return *cached;
        if (m_timeTexts.size() >= kTimeTextCache)
            m_timeTexts.clear();
        const QString text = KvDateTime::display(QDateTime::fromString(row.time, QLatin1String(kTimeFormat)), format);
        m_timeTexts.insert(key, text);
        return text;
    }
    case 3:
        return row.source;
    case 4:
        return row.portInfo;
    case 5:
        return row.eventContent;
    default:
        return QVariant();
    }
}

bool kvEventHandlingModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == Qt::CheckStateRole && value.isValid() && index.isValid() && index.row() < m_showList.size()) {
        m_showList[index.row()].checkState = value.toInt();
        emit dataChanged(index, index, {Qt::CheckStateRole});
        analyseDataChange();
    }
    return true;
}

QVariant kvEventHandlingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headerList.size())
        return m_headerList.at(section);
    return QVariant();
}

Qt::ItemFlags kvEventHandlingModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 0)
        result |= Qt::ItemIsUserCheckable;
    return result;
}
