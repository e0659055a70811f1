#include "kvSceneModels.h"

#include "CXmlLanguage.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

namespace {

constexpr int kSceneCentred = Qt::AlignCenter;
constexpr int kTextLocal = 1520;
constexpr int kTextChannel = 1051;
constexpr int kTextGroup = 940;
constexpr int kNoGroup = -1;

struct AlarmTypeName {
    const char *stored;
    int textId;
};
const AlarmTypeName kAlarmTypes[] = {
    {"Person", 1381}, {"Vehicle", 917}, {"Motion", 2059}, {"Non-motorized Vehicle", 2190}};

bool isKnownAlarmType(const QString &type)
{
    for (const AlarmTypeName &t : kAlarmTypes) {
        if (type == QLatin1String(t.stored))
            return true;
    }
    return false;
}

// The names the device offers under range["items"]["items"].
QJsonArray rangeItems(const QVariant &range)
{
    return range.toJsonObject().value(QStringLiteral("items")).toObject().value(QStringLiteral("items")).toArray();
}

QStringList shownOutputs(const QJsonArray &names)
{
    QStringList out;
    for (const QJsonValue &v : names)
        out << kvscene::outputToShown(v.toString());
    return out;
}

QJsonArray storedOutputs(const QStringList &texts)
{
    QJsonArray out;
    for (const QString &t : texts)
        out.append(kvscene::outputToStored(t));
    return out;
}

// Column 4 of the channel table and column 7 of the group table: the alarm
// linkage of the row, read by the linkage dialog.
QVariant linkageData(const QMap<QString, QVariant> &value, const QMap<QString, QVariant> &range, int role,
                     const QString &buzzer, const QString &latch, const QString &outputs)
{
    switch (role) {
    case kvscene::ValueRole:
        return value.value(buzzer).toString();
    case kvscene::SecondValueRole:
        return value.value(latch).toString();
    case kvscene::SelectedOutputsRole:
        return shownOutputs(value.value(outputs).toJsonArray());
    case kvscene::OutputChoicesRole:
        return shownOutputs(rangeItems(range.value(outputs)));
    default:
        return QVariant();
    }
}

bool setLinkage(QMap<QString, QVariant> &value, int role, const QVariant &in, const QString &buzzer,
                const QString &latch, const QString &outputs)
{
    switch (role) {
    case kvscene::ValueRole:
        value[buzzer] = in.toString();
        return true;
    case kvscene::SecondValueRole:
        value[latch] = in.toString();
        return true;
    case kvscene::SelectedOutputsRole:
        value[outputs] = storedOutputs(in.toStringList());
        return true;
    default:
        return false;
    }
}

const QString kChSwitch = QStringLiteral("channel_switch");
const QString kChGroup = QStringLiteral("channel_group");
const QString kChCapacity = QStringLiteral("channel_capacity");
const QString kChSetEnable = QStringLiteral("chn_set_enable");
const QString kChBuzzer = QStringLiteral("chn_buzzer");
const QString kChLatch = QStringLiteral("chn_latch_time");
const QString kChOutputs = QStringLiteral("chn_alarm_out");
const QString kGrpSwitch = QStringLiteral("group_switch");
const QString kGrpCapacity = QStringLiteral("group_capacity");
const QString kGrpStart = QStringLiteral("start_time");
const QString kGrpEnd = QStringLiteral("end_time");
const QString kGrpType = QStringLiteral("alarm_type");
const QString kGrpBuzzer = QStringLiteral("grp_buzzer");
const QString kGrpLatch = QStringLiteral("grp_latch_time");
const QString kGrpOutputs = QStringLiteral("grp_alarm_out");

} // namespace

namespace kvscene {

QString outputToShown(const QString &name)
{
    QString shown = name;
    if (name.contains(QLatin1String("Local")))
        return shown.replace(QLatin1String("Local"), LoadStringFromID(kTextLocal));
    if (name.contains(QLatin1String("CH")))
        return shown.replace(QLatin1String("CH"), LoadStringFromID(kTextChannel));
    return shown;
}

QString outputToStored(const QString &text)
{
    QString stored = text;
    const QString local = LoadStringFromID(kTextLocal);
    const QString channel = LoadStringFromID(kTextChannel);
    // A missing text must not match everywhere.
    if (!local.isEmpty() && text.contains(local))
        return stored.replace(local, QStringLiteral("Local"));
    if (!channel.isEmpty() && text.contains(channel))
        return stored.replace(channel, QStringLiteral("CH"));
    return stored;
}

QString alarmTypeToShown(const QString &type)
{
    for (const AlarmTypeName &t : kAlarmTypes) {
        if (type == QLatin1String(t.stored))
            return LoadStringFromID(t.textId);
    }
    return type;
}

QString alarmTypeToStored(const QString &text)
{
    for (const AlarmTypeName &t : kAlarmTypes) {
        const QString shown = LoadStringFromID(t.textId);
        if (!shown.isEmpty() && text == shown)
            return QLatin1String(t.stored);
    }
    return text;
}

} // namespace kvscene

// ---- shared ---------------------------------------------------------------

int kvSceneTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rangeMap.size();
}

int kvSceneTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

void kvSceneTableModel::resetModel()
{
    beginResetModel();
    endResetModel();
}

// ---- channels -------------------------------------------------------------

QString kvSceneChannelModel::getChannelstr(int row) const
{
    if (rangeMap.isEmpty())
        return QString();
    const QStringList keys = rangeMap.keys();
    const bool ip = row >= 0 && row < keys.size() && keys.at(row).contains(QLatin1String("IP_CH"));
    return (ip ? QStringLiteral("IP_CH%1") : QStringLiteral("CH%1")).arg(row + 1);
}

QVariant kvSceneChannelModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_device)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return kSceneCentred;
    const QString key = getChannelstr(index.row());
    const QMap<QString, QVariant> value = valueMap.value(key);
    switch (index.column()) {
    case 0:
        if (role == Qt::DisplayRole) {
            QString title = key;
            return title.replace(QLatin1Char('_'), QLatin1Char(' '))
                .replace(QLatin1String("CH"), LoadStringFromID(kTextChannel));
        }
        break;
    case 1:
        if (role == kvscene::ValueRole)
            return value.value(kChSwitch).toBool();
        // A channel may be switched only while it belongs to no group.
        if (role == kvscene::EnabledRole)
            return value.contains(kChGroup) && value.value(kChGroup).toInt() == kNoGroup;
        break;
    case 2:
        if (role == kvscene::ValueRole)
            return value.value(kChCapacity).toInt();
        break;
    case 3:
        if (role == kvscene::EnabledRole)
            return value.value(kChSetEnable).toBool();
        break;
    case 4:
        if (role == kvscene::EnabledRole)
            return value.value(kChSetEnable).toBool();
        return linkageData(value, rangeMap.value(key), role, kChBuzzer, kChLatch, kChOutputs);
    default:
        break;
    }
    return QVariant();
}

bool kvSceneChannelModel::setData(const QModelIndex &index, const QVariant &in, int role)
{
    if (!index.isValid() || !m_device)
        return false;
    const QString key = getChannelstr(index.row());
    if (rangeMap.value(key).isEmpty() || valueMap.value(key).isEmpty())
        return false;
    QMap<QString, QVariant> value = valueMap.value(key);
    bool handled = false;
    switch (index.column()) {
    case 1:
        if (role == kvscene::ValueRole) {
            value[kChSwitch] = in.toBool();
            handled = true;
        }
        break;
    case 2:
        if (role == kvscene::ValueRole) {
            value[kChCapacity] = in.toInt();
            handled = true;
        }
        break;
    case 4:
        handled = setLinkage(value, role, in, kChBuzzer, kChLatch, kChOutputs);
        break;
    default:
        break;
    }
    valueMap[key] = value;
    emit dataChanged(index, index);
    return handled;
}

Qt::ItemFlags kvSceneChannelModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 1)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    if (index.column() == 2)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void kvSceneChannelModel::changeEnableStateSlot(bool state)
{
    for (auto it = valueMap.begin(); it != valueMap.end(); ++it) {
        if (it->contains(kChGroup) && it->value(kChGroup).toInt() == kNoGroup)
            (*it)[kChSwitch] = state;
    }
    // The value map may hold more entries than the table has rows.
    const int last = qMin(valueMap.size(), rowCount()) - 1;
    if (last >= 0)
        emit dataChanged(index(0, 1), index(last, 1));
}

void kvSceneChannelModel::setGroupChannel(const QString &group, const QString &channel, int state)
{
    QString key = channel;
    const QString channelText = LoadStringFromID(kTextChannel);
    if (!channelText.isEmpty())
        key.replace(channelText, QStringLiteral("CH"));
    key.replace(QLatin1Char(' '), QLatin1Char('_'));
    if (valueMap.value(key).isEmpty())
        return;
    QMap<QString, QVariant> value = valueMap.value(key);
    if (state == Qt::Checked)
        value[kChGroup] = group.toInt();
    else if (state == Qt::Unchecked)
        value[kChGroup] = kNoGroup;
    valueMap[key] = value;
    if (rowCount() > 0)
        emit dataChanged(index(0, 1), index(rowCount() - 1, 1));
}

void kvSceneChannelModel::changeqspin(int row, int value)
{
    if (!m_device)
        return;
    qInfo() << "row:" << row << "value:" << value;
    const QString key = getChannelstr(row);
    if (valueMap.isEmpty() || key.isEmpty())
        return;
    auto it = valueMap.find(key);
    if (it != valueMap.end())
        (*it)[kChCapacity] = value;
}

// ---- groups ---------------------------------------------------------------

QString kvSceneGroupModel::groupKey(int row)
{
    return QStringLiteral("Group%1").arg(row + 1);
}

QVariant kvSceneGroupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return kSceneCentred;
    const QString key = groupKey(index.row());
    const QMap<QString, QVariant> value = valueMap.value(key);
    switch (index.column()) {
    case 0:
        if (role == Qt::DisplayRole) {
            QString title = key;
            return title.replace(QLatin1String("Group"), LoadStringFromID(kTextGroup));
        }
        break;
    case 2:
        if (role == kvscene::ValueRole)
            return value.value(kGrpSwitch).toBool();
        break;
    case 3:
        if (role == kvscene::ValueRole)
            return value.value(kGrpCapacity).toInt();
        break;
    case 4:
        if (role == kvscene::ValueRole)
            return value.value(kGrpStart).toString();
        break;
    case 5:
        if (role == kvscene::ValueRole)
            return value.value(kGrpEnd).toString();
        break;
    case 6:
        if (role == kvscene::ValueRole)
            return kvscene::alarmTypeToShown(value.value(kGrpType).toString());
        if (role == kvscene::EnabledRole) {
            QStringList types;
            const QJsonArray allowed =
                rangeMap.value(key).value(kGrpType).toJsonObject().value(QStringLiteral("items")).toArray();
            for (const QJsonValue &v : allowed) {
                if (isKnownAlarmType(v.toString())) // only the known types are offered
                    types << kvscene::alarmTypeToShown(v.toString());
            }
            return types;
        }
        break;
    case 7:
        return linkageData(value, rangeMap.value(key), role, kGrpBuzzer, kGrpLatch, kGrpOutputs);
    default:
        break;
    }
    return QVariant();
}

bool kvSceneGroupModel::setData(const QModelIndex &index, const QVariant &in, int role)
{
    if (!index.isValid())
        return false;
    const QString key = groupKey(index.row());
    QMap<QString, QVariant> value = valueMap.value(key);
    bool handled = false;
    if (role == kvscene::ValueRole) {
        handled = true;
        switch (index.column()) {
        case 2:
            value[kGrpSwitch] = in.toBool();
            break;
        case 3:
            value[kGrpCapacity] = in.toInt();
            break;
        case 4:
            value[kGrpStart] = in.toString();
            break;
        case 5:
            value[kGrpEnd] = in.toString();
            break;
        case 6:
            value[kGrpType] = kvscene::alarmTypeToStored(in.toString());
            break;
        default:
            handled = false;
            break;
        }
    }
    if (!handled && index.column() == 7)
        handled = setLinkage(value, role, in, kGrpBuzzer, kGrpLatch, kGrpOutputs);
    valueMap[key] = value;
    emit dataChanged(index, index);
    return handled;
}

Qt::ItemFlags kvSceneGroupModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() >= 2 && index.column() <= 6)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void kvSceneGroupModel::changeEnableStateSlot(bool state)
{
    for (auto it = valueMap.begin(); it != valueMap.end(); ++it)
        (*it)[kGrpSwitch] = state;
    if (rowCount() > 0)
        emit dataChanged(index(0, 2), index(rowCount() - 1, 2));
}

void kvSceneGroupModel::changeqspin(int row, int value)
{
    qInfo() << "row:" << row << "value:" << value;
    if (valueMap.isEmpty())
        return;
    auto it = valueMap.find(groupKey(row));
    if (it != valueMap.end())
        (*it)[kGrpCapacity] = value;
}

void kvSceneGroupModel::changeTypeSlot(const QString &type)
{
    for (auto it = valueMap.begin(); it != valueMap.end(); ++it) {
        const QJsonArray allowed =
            rangeMap.value(it.key()).value(kGrpType).toJsonObject().value(QStringLiteral("items")).toArray();
        for (const QJsonValue &v : allowed) {
            if (v.toString() == type) {
                (*it)[kGrpType] = type;
                break;
            }
        }
    }
    if (rowCount() > 0)
        emit dataChanged(index(0, 6), index(rowCount() - 1, 6));
}

void kvSceneGroupModel::changeTimeedit(const QString &time, int row, int column)
{
    if (valueMap.isEmpty())
        return;
    auto it = valueMap.find(groupKey(row));
    if (it == valueMap.end())
        return;
    if (column == 4)
        (*it)[kGrpStart] = time;
    else if (column == 5)
        (*it)[kGrpEnd] = time;
}

void kvSceneGroupModel::changeCombobox(const QString &type, int row)
{
    if (valueMap.isEmpty())
        return;
    auto it = valueMap.find(groupKey(row));
    if (it != valueMap.end())
        (*it)[kGrpType] = kvscene::alarmTypeToStored(type);
}
