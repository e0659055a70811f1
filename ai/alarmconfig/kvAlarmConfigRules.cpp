#include "kvAlarmConfigRules.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"

#include <QStringList>

#include <algorithm>

namespace kvalarmcfg {

namespace {

constexpr int kTextChannelWord = 1051;
constexpr int kTextLocalWord = 1520;
constexpr int kTextNoDuration = 995;
constexpr int kTextMinuteUnit = 1451;
constexpr int kTextSecondUnit = 1452;
constexpr int kSecondsPerMinute = 60;
constexpr int kChannelsPerElement = 8;

const FunctionInfo kFunctions[FunctionCount] = {
    {FaceGroups, "m_pBtnFaceDetection", 1048, "alarm_ai_fr", Ability::None, kTypeGroupGet, 0},
    {FaceAttribute, "m_pBtnAttrDetection", 1429, "alarm_ai_attribute", Ability::FaceAttribute, 9, 1},
    {HumanVehicle, "m_pBtnHVDetection", 1378, "alarm_ai_pvd", Ability::None, 12, 1},
    {Perimeter, "m_pBtnPID", 1434, "alarm_ai_pid", Ability::PidLcd, 15, 1},
    {LineCrossing, "m_pBtnLCD", 1433, "alarm_ai_lcd", Ability::PidLcd, 18, 1},
    {CrossCounting, "m_pBtnCrossCounting", 1448, "alarm_ai_cc", Ability::CrossCount, 21, 1},
    {FaceAttendance, "m_pBtnFaceAttendance", 1159, "alarm_ai_fa", Ability::FaceAttendance, kTypeAttendanceRange, 2},
    {CD, "m_pBtnCD", 1713, "alarm_ai_cd", Ability::None, 29, 1},
    {QD, "m_pBtnQD", 1714, "alarm_ai_qd", Ability::None, 32, 1},
    {LPD, "m_pBtnLPD", 1754, "alarm_ai_lpd", Ability::None, 35, 1},
    {RSD, "m_pBtnRSD", 1755, "alarm_ai_rsd", Ability::None, 38, 1},
};

// Path words of the linkage functions (index 1 has its own path root).
const char *linkageWord(int function)
{
    switch (function) {
    case HumanVehicle: return "PVD";
    case Perimeter: return "PID";
    case LineCrossing: return "LCD";
    case CrossCounting: return "CrossCount";
    case CD: return "CD";
    case QD: return "QD";
    case LPD: return "LPD";
    case RSD: return "RSD";
    default: return nullptr;
    }
}

const char *const kDurationKeys[] = {"buzzer", "latch_time", "post_recording"};
const char *const kStepNames[3] = {"Range", "Get", "Set"};

QJsonArray arrayOf(const QVariant &v)
{
    if (v.userType() == QMetaType::QJsonArray)
        return v.toJsonArray();
    if (v.userType() == QMetaType::QJsonValue)
        return v.toJsonValue().toArray();
    return QJsonArray::fromVariantList(v.toList());
}

QJsonObject objectOf(const QVariant &v)
{
    if (v.userType() == QMetaType::QJsonObject)
        return v.toJsonObject();
    if (v.userType() == QMetaType::QJsonValue)
        return v.toJsonValue().toObject();
    return QJsonObject::fromVariantMap(v.toMap());
}

int intOf(const QJsonValue &v) { return v.isDouble() ? v.toInt() : 0; }

QJsonObject dataMember(const QJsonObject &reply, const char *name)
{
    return reply.value(QStringLiteral("data")).toObject().value(QLatin1String(name)).toObject();
}

} // namespace

const char *const kSwitchKeys[8] = {"send_email",         "show_message",       "full_screen",    "ftp_picture_upload",
                                    "ftp_video_upload",   "picture_to_cloud",   "video_to_cloud", "record_enable"};
const char *const kWeekdayCodes[7] = {"Mon.", "Tue.", "Wed.", "Thu.", "Fri.", "Sat.", "Sun."};
const int kWeekdayTexts[7] = {1215, 1216, 1217, 1218, 1219, 1220, 1214};

const FunctionInfo &functionInfo(int index)
{
    return kFunctions[index >= 0 && index < FunctionCount ? index : 0];
}

int functionOfPage(const QString &pageId)
{
    for (const FunctionInfo &f : kFunctions) {
        if (pageId == QLatin1String(f.pageId))
            return f.index;
    }
    return -1;
}

bool hasAbility(const DeviceIteminfo &dev, Ability ability)
{
    switch (ability) {
    case Ability::None: return true;
    case Ability::FaceAttribute: return dev.m_supportFaceAttribute;
    case Ability::PidLcd: return dev.m_supportAiPidlcd;
    case Ability::CrossCount: return dev.m_supportAiCC;
    case Ability::FaceAttendance: return dev.m_supportFaceAttendance;
    }
    return false;
}

bool isLinkageFunction(int function)
{
    return function >= FaceAttribute && function <= RSD && function != FaceAttendance;
}

int linkageRangeType(int function) { return isLinkageFunction(function) ? kFunctions[function].firstType : -1; }

int linkageSetType(int function) { return isLinkageFunction(function) ? kFunctions[function].firstType + 2 : -1; }

int linkageFunctionOfType(int type)
{
    for (const FunctionInfo &f : kFunctions) {
        if (isLinkageFunction(f.index) && type >= f.firstType && type <= f.firstType + 2)
            return f.index;
    }
    return -1;
}

int linkageStepOfType(int type)
{
    const int function = linkageFunctionOfType(type);
    return function < 0 ? -1 : type - kFunctions[function].firstType;
}

QString requestPath(int type)
{
    const int function = linkageFunctionOfType(type);
    if (function == FaceAttribute)
        return QStringLiteral("/API/AI/Alarm/AttributeDetect/") + QLatin1String(kStepNames[linkageStepOfType(type)]);
    if (function > 0)
        return QStringLiteral("/API/AI/Setup/%1/%2")
            .arg(QLatin1String(linkageWord(function)), QLatin1String(kStepNames[linkageStepOfType(type)]));
    switch (type) {
    case kTypeAttendanceRange: return QStringLiteral("/API/AI/FDAttendance/Range");
    case kTypeAttendanceGet: return QStringLiteral("/API/AI/FDAttendance/Get");
    case kTypeAttendanceSet: return QStringLiteral("/API/AI/FDAttendance/Set");
    case kTypeGroupGet: return QStringLiteral("/API/AI/FDGroup/Get");
    case kTypeGroupSet: return QStringLiteral("/API/AI/FDGroup/Modify");
    default: return QString();
    }
}

QJsonObject queryBody(int type)
{
    QJsonObject data;
    if (type == kTypeGroupGet) {
        data = QJsonObject{{QStringLiteral("TypeFlags"), 1},
                           {QStringLiteral("DefaultVal"), 0},
                           {QStringLiteral("WithInternal"), 0},
                           {QStringLiteral("SimpleInfo"), 0}};
    } else if (linkageFunctionOfType(type) > 0) {
        data = QJsonObject{{QStringLiteral("page_type"), QStringLiteral("AlarmConfig")}};
    }
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}};
}

QString displayChannel(const QString &key)
{
    QString out = key;
    return out.replace(QLatin1String("CH"), LoadStringFromID(kTextChannelWord));
}

QString deviceChannel(const QString &display)
{
    QString out = display;
    const QString word = LoadStringFromID(kTextChannelWord);
    return word.isEmpty() ? out : out.replace(word, QLatin1String("CH"));
}

QString displayOutput(const QString &name)
{
    QString out = name;
    if (out.contains(QLatin1String("CH")))
        return out.replace(QLatin1String("CH"), LoadStringFromID(kTextChannelWord));
    if (out.contains(QLatin1String("Local")))
        return out.replace(QLatin1String("Local"), LoadStringFromID(kTextLocalWord));
    return out;
}

QString deviceOutput(const QString &shown)
{
    QString out = shown;
    const QString channelWord = LoadStringFromID(kTextChannelWord);
    const QString localWord = LoadStringFromID(kTextLocalWord);
    if (!channelWord.isEmpty() && out.contains(channelWord))
        return out.replace(channelWord, QLatin1String("CH"));
    if (!localWord.isEmpty() && out.contains(localWord))
        return out.replace(localWord, QLatin1String("Local"));
    return out;
}

QString durationText(const QString &option)
{
    bool ok = false;
    const int n = option.toInt(&ok);
    if (!ok || n == 0)
        return LoadStringFromID(kTextNoDuration);
    QString text;
    if (n >= kSecondsPerMinute)
        text += QStringLiteral("%1%2").arg(n / kSecondsPerMinute).arg(LoadStringFromID(kTextMinuteUnit));
    if (n % kSecondsPerMinute != 0)
        text += QStringLiteral("%1%2").arg(n % kSecondsPerMinute).arg(LoadStringFromID(kTextSecondUnit));
    return text;
}

bool isDurationKey(const QString &key)
{
    for (const char *k : kDurationKeys) {
        if (key == QLatin1String(k))
            return true;
    }
    return false;
}

bool isSwitchKey(const QString &key)
{
    for (const char *k : kSwitchKeys) {
        if (key == QLatin1String(k))
            return true;
    }
    return false;
}

QStringList texts(const QJsonArray &array)
{
    QStringList out;
    for (const QJsonValue &v : array)
        out << v.toString();
    return out;
}

QStringList rangeItems(const QJsonObject &range, bool nested)
{
    const QJsonValue items = range.value(QStringLiteral("items"));
    return texts(nested ? items.toObject().value(QStringLiteral("items")).toArray() : items.toArray());
}

void readRange(RangeStore &store, const QJsonObject &reply)
{
    if (reply.isEmpty())
        return;
    store.clear();
    const QJsonObject channels = dataMember(reply, "channel_info").value(QStringLiteral("items")).toObject();
    for (auto it = channels.constBegin(); it != channels.constEnd(); ++it) {
        QMap<QString, QJsonObject> keys;
        const QJsonObject items = it.value().toObject().value(QStringLiteral("items")).toObject();
        for (auto k = items.constBegin(); k != items.constEnd(); ++k)
            keys.insert(k.key(), k.value().toObject());
        store.insert(displayChannel(it.key()), keys);
    }
}

void readValues(ValueStore &store, const QJsonObject &reply)
{
    if (reply.isEmpty())
        return;
    store.clear();
    const QJsonObject channels = dataMember(reply, "channel_info");
    for (auto it = channels.constBegin(); it != channels.constEnd(); ++it) {
        const QJsonObject c = it.value().toObject();
        if (!c.value(QStringLiteral("reason")).toString().isEmpty())
            continue;
        QMap<QString, QVariant> values;
        for (auto k = c.constBegin(); k != c.constEnd(); ++k) {
            const QString key = k.key();
            if (isDurationKey(key) || key == QLatin1String("alarm_type"))
                values.insert(key, k.value().isString() ? k.value().toString() : QString());
            else if (key == QLatin1String("alarm_out") || key == QLatin1String("record_channel"))
                values.insert(key, QVariant(k.value().toArray()));
            else if (isSwitchKey(key))
                values.insert(key, k.value().isBool() ? k.value().toBool() : false);
        }
        store.insert(displayChannel(it.key()), values);
    }
}

QJsonObject linkageSetBody(const ValueStore &store)
{
    QJsonObject channels;
    bool first = true;
    for (auto it = store.constBegin(); it != store.constEnd(); ++it) {
        const QString key = deviceChannel(it.key());
        QJsonObject c;
        for (auto v = it.value().constBegin(); v != it.value().constEnd(); ++v) {
            const QString name = v.key();
            if (isSwitchKey(name))
                c.insert(name, v.value().toBool());
            else if (isDurationKey(name) || name == QLatin1String("alarm_type"))
                c.insert(name, v.value().toString());
            else if (name == QLatin1String("record_channel") || name == QLatin1String("alarm_out"))
                c.insert(name, arrayOf(v.value()));
        }
        if (first && !it.value().isEmpty())
            c.insert(QStringLiteral("chn_index"), key);
        first = false;
        channels.insert(key, c);
    }
    const QJsonObject data{{QStringLiteral("channel_info"), channels},
                           {QStringLiteral("page_type"), QStringLiteral("AlarmConfig")}};
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}};
}

void readAttendanceRange(AttendanceRange &store, const QJsonObject &reply)
{
    if (reply.isEmpty())
        return;
    store.clear();
    const QJsonObject items = dataMember(reply, "fd_atd_info").value(QStringLiteral("items")).toObject();
    for (auto it = items.constBegin(); it != items.constEnd(); ++it)
        store.insert(it.key(), it.value().toObject());
}

void readAttendanceValues(AttendanceValues &store, const QJsonObject &reply)
{
    if (reply.isEmpty())
        return;
    store.clear();
    const QJsonObject info = dataMember(reply, "fd_atd_info");
    for (auto it = info.constBegin(); it != info.constEnd(); ++it) {
        const QString key = it.key();
        const QJsonValue v = it.value();
        if (key == QLatin1String("enable"))
            store.insert(key, v.isBool() ? v.toBool() : false);
        else if (key == QLatin1String("send_email") || key == QLatin1String("on_duty_time") ||
                 key == QLatin1String("off_duty_time") || key == QLatin1String("mode") ||
                 key == QLatin1String("mode_week") || key == QLatin1String("mode_month_day"))
            store.insert(key, v.isString() ? v.toString() : QString());
        else if (key == QLatin1String("working_days") || key == QLatin1String("channel") ||
                 key == QLatin1String("group"))
            store.insert(key, QVariant(v.toArray()));
    }
}

QJsonObject attendanceSetBody(const AttendanceValues &store)
{
    QJsonObject info;
    for (auto it = store.constBegin(); it != store.constEnd(); ++it) {
        const QVariant &v = it.value();
        if (v.userType() == QMetaType::Bool)
            info.insert(it.key(), v.toBool());
        else if (v.userType() == QMetaType::QJsonArray || v.userType() == QMetaType::QVariantList)
            info.insert(it.key(), arrayOf(v));
        else
            info.insert(it.key(), v.toString());
    }
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")},
                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("fd_atd_info"), info}}}};
}

QString weekdayCode(const QString &label)
{
    for (int i = 0; i < 7; ++i) {
        if (label == LoadStringFromID(kWeekdayTexts[i]))
            return QLatin1String(kWeekdayCodes[i]);
    }
    return QStringLiteral("Sun.");
}

QString weekdayLabel(const QString &code)
{
    for (int i = 0; i < 7; ++i) {
        if (code == QLatin1String(kWeekdayCodes[i]))
            return LoadStringFromID(kWeekdayTexts[i]);
    }
    return LoadStringFromID(kWeekdayTexts[6]);
}

void readGroups(GroupMap &map, const QJsonObject &reply)
{
    map.clear();
    const QJsonArray groups = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("Group")).toArray();
    static const QStringList intKeys{"Id", "Policy", "DetectType", "Similarity", "CanDel", "Enabled", "EnableAlarm"};
    for (int i = 0; i < groups.size(); ++i) {
        const QJsonObject g = groups.at(i).toObject();
        GroupRow row;
        for (auto it = g.constBegin(); it != g.constEnd(); ++it) {
            const QString key = it.key();
            if (intKeys.contains(key))
                row.insert(key, intOf(it.value()));
            else if (key == QLatin1String("Name"))
                row.insert(key, it.value().isString() ? it.value().toString() : QString());
            else if (key == QLatin1String("PolicyConfigs") || key == QLatin1String("EnableChnAlarm"))
                row.insert(key, QVariant(it.value().toArray()));
            else if (key == QLatin1String("AlarmOut"))
                row.insert(key, QVariant(it.value().toObject()));
        }
        map.insert(i, row);
    }
}

int groupTableHeight(int groups, int areaHeight)
{
    constexpr int rowHeight = 40;
    constexpr int headerHeight = 32;
    constexpr int bodyMargin = 20;
    return groups > 0 ? std::min(rowHeight * groups + headerHeight, areaHeight - bodyMargin) : 0;
}

QJsonObject groupSetBody(const GroupMap &rows)
{
    static const QStringList intKeys{"Policy", "Similarity", "Enabled", "DetectType", "CanDel", "EnableAlarm", "Id"};
    QJsonArray groups;
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        QJsonObject g;
        for (auto k = it.value().constBegin(); k != it.value().constEnd(); ++k) {
            const QString key = k.key();
            if (key == QLatin1String("Name"))
                g.insert(key, k.value().toString());
            else if (intKeys.contains(key))
                g.insert(key, k.value().toInt());
            else if (key == QLatin1String("PolicyConfigs") || key == QLatin1String("EnableChnAlarm"))
                g.insert(key, arrayOf(k.value()));
            else if (key == QLatin1String("AlarmOut"))
                g.insert(key, objectOf(k.value()));
        }
        groups.append(g);
    }
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")},
                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("Group"), groups}}}};
}

bool emptyReply(const QJsonObject &reply)
{
    static const QStringList transportKeys{"currentIndex", "htt_status", "x-download-token"};
    for (auto it = reply.constBegin(); it != reply.constEnd(); ++it) {
        if (!transportKeys.contains(it.key()))
            return false;
    }
    return true;
}

bool setSucceeded(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("result")).toString() == QLatin1String("success");
}

bool groupSetSucceeded(const QJsonObject &reply)
{
    const QJsonValue result = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("Result"));
    if (result.isDouble())
        return result.toInt() == 0;
    for (const QJsonValue &v : result.toArray()) {
        if (!v.isDouble() || v.toInt() != 0)
            return false;
    }
    return true;
}

QStringList channelsWithBits(const QStringList &names, const QJsonArray &bits)
{
    QStringList out;
    for (int c = 0; c < names.size(); ++c) {
        const int element = c / kChannelsPerElement;
        const int value = element < bits.size() ? bits.at(element).toInt() : 0;
        if (value & (1 << (c % kChannelsPerElement)))
            out << names.at(c);
    }
    return out;
}

QJsonArray applyChannelBits(const QJsonArray &bits, const QStringList &names, const QStringList &selected)
{
    QJsonArray out = bits;
    QStringList chosen = selected;
    for (int c = 0; c < names.size(); ++c) {
        const bool on = chosen.removeOne(names.at(c));
        const int element = c / kChannelsPerElement;
        if (!on && element >= out.size())
            continue; // clearing a bit that is not there adds nothing
        while (out.size() <= element)
            out.append(0);
        int value = out.at(element).toInt();
        if (on)
            value |= 1 << (c % kChannelsPerElement);
        else
            value &= ~(1 << (c % kChannelsPerElement));
        out[element] = value;
    }
    return out;
}

QStringList triggerList(const QJsonObject &alarmOut)
{
    QStringList out = texts(alarmOut.value(QStringLiteral("Local")).toArray());
    for (const QJsonValue &v : alarmOut.value(QStringLiteral("Ipc")).toArray()) {
        const QJsonObject ipc = v.toObject();
        out << QStringLiteral("IP") + LoadStringFromID(kTextChannelWord) +
                   QStringLiteral("%1->%2")
                       .arg(qint64(ipc.value(QStringLiteral("Channel")).toInt()) + 1)
                       .arg(ipc.value(QStringLiteral("AlarmOutCnt")).toInt());
    }
    return out;
}

} // namespace kvalarmcfg
