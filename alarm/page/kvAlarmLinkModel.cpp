#include "kvAlarmLinkModel.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAlarmPageEnv.h"
#include "KvChannelAlarmConfig.h"
#include "KvEquipmentModel.h"
#include "KvScheduleModel.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvChannelAlarm.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"
#include "kvWaitingDialog.h"

#include <QTimer>
#include <QWidget>

namespace {
const int kHeaderTexts[] = {154, 480, 479, 253, 30, 204, 2454, 833, 1504, 2360, 2779, 1};
const char kOn[] = "ON";
const char kOff[] = "OFF";

big_uint *triggerOf(KvChannelAlarmConfig *c, int column)
{
    switch (column) {
    case kvAlarmLinkModel::ColSound: return &c->TriggerSound;
    case kvAlarmLinkModel::ColCapture: return &c->TriggerCapture;
    case kvAlarmLinkModel::ColRecord: return &c->TriggerRecord;
    case kvAlarmLinkModel::ColPopup: return &c->TriggerPopup;
    case kvAlarmLinkModel::ColEmail: return &c->TriggerEmail;
    default: return nullptr;
    }
}

void setBit(big_uint &set, int type, bool on)
{
    if (type < 0 || type >= 128)
        return;
    if (type < 64) {
        const quint64 bit = quint64(1) << type;
        set.low = on ? (set.low | bit) : (set.low & ~bit);
    } else {
        const quint64 bit = quint64(1) << (type - 64);
        set.high = on ? (set.high | bit) : (set.high & ~bit);
    }
}

template <typename T>
void setEntry(QList<T> &list, int type, T value)
{
    if (type >= 0 && type < list.size())
        list[type] = value;
}

void showFailure(int textId)
{
    Msg()->setMsg(LoadStringFromID(textId), false, 0, false, kvAlarmLinkModel::kMessageMs, true);
}
} // namespace

kvAlarmLinkModel::kvAlarmLinkModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_page(dynamic_cast<KvAlarmLinkPage *>(parent))
{
    for (int id : kHeaderTexts)
        m_headers << LoadStringFromID(id);
    m_headers << QString();
    init();
    updateDevLogin();
    CreateConnection();
}

kvAlarmLinkModel::~kvAlarmLinkModel()
{
    qDeleteAll(m_configs);
    m_configs.clear();
}

void kvAlarmLinkModel::init()
{
    m_channelMode = false;
    m_alarmType = 0;
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(kRefreshDelayMs);
    m_refreshTimer->setSingleShot(true);
    m_levelNames = {{0, LoadStringFromID(648)}, {1, LoadStringFromID(156)}, {2, LoadStringFromID(2781)},
                    {3, LoadStringFromID(2780)}};
}

void kvAlarmLinkModel::CreateConnection()
{
    if (KvEquipmentModel *devices = kvalarmpage::devices())
        connect(devices, &KvEquipmentModel::devConnectStatusChange, this, &kvAlarmLinkModel::onDevConnectStatusChange);
    connect(m_refreshTimer, &QTimer::timeout, this, &kvAlarmLinkModel::updateDevLogin);
    m_channelAlarm = kvalarmpage::channelAlarm();
}

int kvAlarmLinkModel::currentType() const { return m_page ? m_page->getCurAlarmType() : 0; }

void kvAlarmLinkModel::applyStyle(bool channelRows)
{
    if (m_page)
        m_page->setConfigStyle(m_alarmType, channelRows);
}

void kvAlarmLinkModel::onDevConnectStatusChange(quint64)
{
    const int login = kvalarmpage::env().loginType ? kvalarmpage::env().loginType() : Model_ServiceLocator::kv_nLoginType;
    if (login != 0)
        return;
    const auto front = kvalarmpage::env().frontState ? kvalarmpage::env().frontState(qobject_cast<QWidget *>(parent()))
                                                     : kvalarmpage::FrontState::NoMainWindow;
    if (front != kvalarmpage::FrontState::OtherInFront)
        return;
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
}

QModelIndex kvAlarmLinkModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent) || parent.isValid())
        return QModelIndex();
    return createIndex(row, column, m_configs.at(row));
}

int kvAlarmLinkModel::rowCount(const QModelIndex &) const { return m_configs.size(); }
int kvAlarmLinkModel::columnCount(const QModelIndex &) const { return m_headers.size(); }

QVariant kvAlarmLinkModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_configs.size())
        return QVariant();
    KvChannelAlarmConfig *c = m_configs.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return kCentred;
    if (role == kDeviceNameRole)
        return c->devName;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const bool display = role == Qt::DisplayRole;
    const int t = m_alarmType;
    switch (index.column()) {
    case ColNumber:
        return display ? QVariant(index.row() + 1) : QVariant();
    case ColDevice:
        return c->devName;
    case ColChannel:
        return display ? QVariant(m_channelMode ? c->chName : QString()) : QVariant();
    case ColSound:
    case ColCapture:
    case ColRecord:
    case ColPopup:
    case ColEmail: {
        const bool on = triggerOf(c, index.column())->test(t);
        return display ? QVariant(QString::fromLatin1(on ? kOn : kOff)) : QVariant(on);
    }
    case ColSchedule: {
        const quint64 id = c->ScheduleID.value(t);
        if (!display)
            return QVariant::fromValue<quint64>(id);
        if (KvScheduleModel *schedules = kvalarmpage::schedules()) {
            for (const ScheduleInfo *info : schedules->schedules()) {
                if (info->id == id)
                    return info->name;
            }
        }
        return QString::fromLatin1(kOff);
    }
    case ColAIGroup:
        return display ? QVariant() : QVariant::fromValue<quint64>(c->ChannelID);
    case ColLevel: {
        const int level = c->AlarmLevel.value(t);
        return display ? QVariant(m_levelNames.value(level)) : QVariant(level);
    }
    case ColCheck:
        return display ? QVariant() : QVariant(int(c->Checkbox.value(t)));
    default:
        return QVariant();
    }
}

bool kvAlarmLinkModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    if (!value.isValid() || !index.isValid() || index.row() >= m_configs.size())
        return false;
    const int column = index.column();
    if (column < ColSound || column > ColCheck || column == ColAIGroup)
        return false;
    KvChannelAlarmConfig *c = m_configs.at(index.row());
    const int t = m_alarmType;
    if (big_uint *set = triggerOf(c, column))
        setBit(*set, t, value.toBool());
    else if (column == ColSchedule)
        setEntry<quint64>(c->ScheduleID, t, value.toULongLong());
    else if (column == ColLevel)
        setEntry<quint8>(c->AlarmLevel, t, quint8(value.toInt()));
    else if (column == ColCheck) {
        setEntry<quint8>(c->Checkbox, t, quint8(value.toInt()));
        analyseDataChange();
    }
    return true;
}

Qt::ItemFlags kvAlarmLinkModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() >= ColSound)
        f |= Qt::ItemIsEditable;
    if (index.column() == ColCheck)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant kvAlarmLinkModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}

void kvAlarmLinkModel::analyseDataChange()
{
    int checked = 0;
    for (const KvChannelAlarmConfig *c : qAsConst(m_configs)) {
        if (c->Checkbox.value(m_alarmType) != 0)
            ++checked;
    }
    const int state = (m_configs.isEmpty() || checked == m_configs.size()) ? Qt::Checked
                      : checked == 0                                       ? Qt::Unchecked
                                                                           : Qt::PartiallyChecked;
    emit checkStateToHeaderView(state);
}

void kvAlarmLinkModel::clearConfigs()
{
    qDeleteAll(m_configs);
    m_configs.clear();
}

KvChannelAlarmConfig *kvAlarmLinkModel::getAlarmConfig(quint64 id, bool isChannel) const
{
    if (const KvChannelAlarmConfig *stored = kvChannelAlarm::m_alarmChs.value(kvChannelAlarm::Key(id, isChannel)))
        return new KvChannelAlarmConfig(*stored);
    return new KvChannelAlarmConfig(id, isChannel, nullptr);
}

void kvAlarmLinkModel::updateDevLogin()
{
    beginResetModel();
    clearConfigs();
    m_channelMode = false;
    m_alarmType = currentType();
    const QMap<quint64, DeviceIteminfo *> devices = kvalarmpage::deviceMap();
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        DeviceIteminfo *d = it.value();
        if (!d->isOnlineDev() || d->m_devType == kSwitchDeviceType || d->m_devType == kSpeakerDeviceType)
            continue;
        KvChannelAlarmConfig *row = getAlarmConfig(it.key(), false);
        row->devName = d->m_name;
        m_configs << row;
    }
    analyseDataChange();
    endResetModel();
    applyStyle(false);
}

void kvAlarmLinkModel::updateDevChannel(QList<kvChannelData *> channels) { loadChannels(channels); }

bool kvAlarmLinkModel::loadChannels(const QList<kvChannelData *> &channels)
{
    m_alarmType = currentType();
    if (m_alarmType == kOfflineType) {
        showFailure(kNoChannelRowsText);
        updateDevLogin();
        return false;
    }
    if (channels.isEmpty()) {
        updateDevLogin();
        return true;
    }
    DeviceIteminfo *device = channels.first() ? channels.first()->getDevice() : nullptr;
    if (!device || !device->isOnlineDev()) {
        showFailure(kDeviceOfflineText);
        return false;
    }
    beginResetModel();
    clearConfigs();
    m_channelMode = true;
    m_devId = device->deviceId();
    m_channels = channels;
    for (kvChannelData *ch : channels) {
        if (!ch)
            continue;
        KvChannelAlarmConfig *row = getAlarmConfig(ch->getID(), true);
        row->devName = device->m_name;
        row->chName = ch->itemName();
        m_configs << row;
    }
    endResetModel();
    applyStyle(true);
    analyseDataChange();
    return true;
}

void kvAlarmLinkModel::RefreshAlarmConfig()
{
    bool ok = true;
    if (m_channelMode) {
        ok = loadChannels(m_channels);
    } else {
        updateDevLogin();
    }
    // A failed load already said why; a success notice after it would hide that.
    if (ok)
        Msg()->setMsg(LoadStringFromID(kRefreshedText), true, 0, false, kMessageMs, true);
}

void kvAlarmLinkModel::AlarmRowChange(int row, int on)
{
    if (row < 0 || row >= m_configs.size())
        return;
    KvChannelAlarmConfig *c = m_configs.at(row);
    for (int col = ColSound; col <= ColEmail; ++col)
        setBit(*triggerOf(c, col), m_alarmType, on != 0);
    setEntry<quint64>(c->ScheduleID, m_alarmType, on ? KvChannelAlarmConfig::kScheduleOn : KvChannelAlarmConfig::kScheduleOff);
    beginResetModel();
    endResetModel();
}

void kvAlarmLinkModel::AlarmColumnChange(int column, quint64 value)
{
    for (KvChannelAlarmConfig *c : qAsConst(m_configs)) {
        if (!c->shown)
            continue;
        if (big_uint *set = triggerOf(c, column))
            setBit(*set, m_alarmType, value != 0);
        else if (column == ColSchedule)
            setEntry<quint64>(c->ScheduleID, m_alarmType, value);
        else if (column == ColLevel)
            setEntry<quint8>(c->AlarmLevel, m_alarmType, quint8(value));
        else if (column == ColCheck)
            setEntry<quint8>(c->Checkbox, m_alarmType, quint8(value));
    }
    beginResetModel();
    endResetModel();
}

void kvAlarmLinkModel::setAll(bool on)
{
    for (KvChannelAlarmConfig *c : qAsConst(m_configs)) {
        if (!c->shown)
            continue;
        for (int col = ColSound; col <= ColEmail; ++col)
            setBit(*triggerOf(c, col), m_alarmType, on);
        setEntry<quint64>(c->ScheduleID, m_alarmType,
                          on ? KvChannelAlarmConfig::kScheduleOn : KvChannelAlarmConfig::kScheduleOff);
    }
    beginResetModel();
    endResetModel();
}

void kvAlarmLinkModel::AlarmAllOn() { setAll(true); }
void kvAlarmLinkModel::AlarmAllOff() { setAll(false); }

void kvAlarmLinkModel::CheckColumnChange(int state)
{
    beginResetModel();
    for (KvChannelAlarmConfig *c : qAsConst(m_configs))
        setEntry<quint8>(c->Checkbox, m_alarmType, quint8(state));
    endResetModel();
}

void kvAlarmLinkModel::SaveAlarmConfig()
{
    const QMap<quint64, DeviceIteminfo *> devices = kvalarmpage::deviceMap();
    if (m_channelMode) {
        DeviceIteminfo *d = devices.value(m_devId, nullptr);
        // Nothing can be saved for the channels of an offline device: say so.
        if (d && !d->isOnlineDev()) {
            showFailure(kDeviceOfflineText);
            return;
        }
    }
    for (KvChannelAlarmConfig *row : qAsConst(m_configs)) {
        if (!m_channelMode) {
            DeviceIteminfo *d = devices.value(row->ChannelID, nullptr);
            if (d && !d->isOnlineDev())
                continue;
        }
        KvChannelAlarmConfig *stored = kvChannelAlarm::m_alarmChs.value(kvChannelAlarm::Key(row->ChannelID, row->isChannel));
        if (!stored)
            continue;
        stored->modified = true;
        stored->TriggerSound = row->TriggerSound;
        stored->TriggerCapture = row->TriggerCapture;
        stored->TriggerRecord = row->TriggerRecord;
        stored->TriggerPopup = row->TriggerPopup;
        stored->TriggerEmail = row->TriggerEmail;
        stored->ScheduleID = row->ScheduleID;
        stored->AlarmLevel = row->AlarmLevel;
        stored->Checkbox = row->Checkbox;
        if (!m_channelMode)
            setChannelsConfig(stored);
    }
    if (!m_channelAlarm)
        m_channelAlarm = kvalarmpage::channelAlarm();
    if (!m_channelAlarm)
        return;
    m_channelAlarm->saveAlarmConfig();
    if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
        wait->startWaitForDialg(qobject_cast<QWidget *>(parent()), kSaveWaitSeconds);
}

void kvAlarmLinkModel::setChannelsConfig(KvChannelAlarmConfig *config)
{
    if (!config || !kvalarmpage::deviceMap().contains(config->ChannelID))
        return;
    kvTreeModel *tree = kvalarmpage::tree();
    if (!tree)
        return;
    for (kvChannelData *ch : tree->getChannelbyDevID(config->ChannelID)) {
        KvChannelAlarmConfig *stored = kvChannelAlarm::m_alarmChs.value(kvChannelAlarm::Key(ch->getID(), true));
        if (!stored)
            continue;
        stored->modified = config->modified;
        stored->TriggerSound = config->TriggerSound;
        stored->TriggerCapture = config->TriggerCapture;
        stored->TriggerRecord = config->TriggerRecord;
        stored->TriggerPopup = config->TriggerPopup;
        stored->TriggerEmail = config->TriggerEmail;
        stored->ScheduleID = config->ScheduleID;
        stored->AlarmLevel = config->AlarmLevel;
        stored->Checkbox = config->Checkbox;
    }
}
