// Device log records of the three forms and the texts of their codes.
#include "KvRemoteLogObj.h"

#include "CXmlLanguage.h"

#include <QHash>
#include <QJsonArray>
#include <memory>

QStringList KvRemoteLogObj::m_OperatrionLs;

namespace {

constexpr int kAsyncIntelligent = 7;
constexpr int kChannelMainType = 2;

QString channelText(int chnId)
{
    return QStringLiteral("CH%1").arg(chnId + 1);
}

QString uiText(int id)
{
    return LoadStringFromID(id);
}

} // namespace

void KvRemoteLogObj::initOpert()
{
    // Operation codes 0..127 and their text ids, range by range.
    struct Span {
        int firstCode;
        int lastCode;
        int firstText;
    };
    static const Span kSpans[] = {
        {0, 10, 354},    {11, 11, 144},   {12, 12, 146},  {13, 74, 365},  {75, 75, 184},   {76, 76, 427},
        {77, 77, 177},   {78, 78, 428},   {79, 79, 84},   {80, 80, 429},  {81, 81, 34},    {82, 101, 430},
        {102, 102, 189}, {103, 103, 188}, {104, 112, 450}, {113, 113, 1145}, {114, 114, 1146}, {115, 127, 1321},
    };
    m_OperatrionLs.clear();
    for (const Span &s : kSpans) {
        for (int code = s.firstCode; code <= s.lastCode; ++code)
            m_OperatrionLs << uiText(s.firstText + code - s.firstCode);
    }
}

QString KvRemoteLogObj::getOpert(int operation)
{
    return operation >= 0 && operation < m_OperatrionLs.size() ? m_OperatrionLs.at(operation) : QString();
}

QString KvRemoteLogObj::getLogTypeStr(const QJsonObject &obj, QString &channel, bool async)
{
    static const QHash<int, int> kTexts{{0, 2552}, {1, 2553}, {2, 2551}, {3, 2554}, {4, 2555}, {5, 2556}, {6, 2557}};
    const int mainType = obj.value(QStringLiteral("MainType")).toInt();
    if (mainType == kAsyncIntelligent)
        return getLogTypeStr4Intelligent(obj.value(QStringLiteral("SubInfo")).toObject(), channel);
    if (!kTexts.contains(mainType))
        return QString();
    if (mainType == kChannelMainType) {
        const QJsonObject info = obj.value(async ? QStringLiteral("SubInfo") : QStringLiteral("LogInfo")).toObject();
        channel = channelText(info.value(QStringLiteral("ChnID")).toInt());
    }
    return uiText(kTexts.value(mainType));
}

QString KvRemoteLogObj::getLogTypeStr4Intelligent(const QJsonObject &obj, QString &channel)
{
    channel = channelText(obj.value(QStringLiteral("ChnID")).toInt());
    switch (obj.value(QStringLiteral("IntelligentType")).toInt()) {
    case 0:
        return uiText(918);
    case 1:
        return uiText(915);
    default:
        return QString();
    }
}

void KvRemoteLogObj::ParseLogJsonObj4Intelligent(const QJsonObject &obj, QString &time, QString &subType)
{
    constexpr int kYearBase = 2000;
    const QJsonObject info = obj.value(QStringLiteral("IntelligentInfo")).toObject();
    const QJsonObject s = info.value(QStringLiteral("StartTime")).toObject();
    const QJsonObject e = info.value(QStringLiteral("EndTime")).toObject();
    auto n = [](const QJsonObject &o, const char *key) { return o.value(QLatin1String(key)).toInt(); };
    time = QString::asprintf("[%04d-%02d-%02d] %02d:%02d:%02d-%02d:%02d:%02d", n(s, "year") + kYearBase, n(s, "month"),
                             n(s, "day"), n(s, "hour"), n(s, "minute"), n(s, "second"), n(e, "hour"), n(e, "minute"),
                             n(e, "second"));
    switch (obj.value(QStringLiteral("IntelligentType")).toInt()) {
    case 0:
        if (info.value(QStringLiteral("bStranger")).toInt() != 0)
            subType = uiText(2186);
        else if (info.contains(QStringLiteral("GroupName")))
            subType = QStringLiteral("%1 [%2]").arg(info.value(QStringLiteral("FaceName")).toString(),
                                                    info.value(QStringLiteral("GroupName")).toString());
        else
            subType = info.value(QStringLiteral("FaceName")).toString();
        break;
    case 1:
        subType = uiText(info.value(QStringLiteral("type")).toInt() == 1 ? 916 : 917);
        break;
    default:
        break;
    }
}

KvLogBaseClass *KvRemoteLogObj::ParseLogJsonObj(const QJsonObject &obj, const QString &deviceName)
{
    auto log = std::make_unique<KvLogBaseClass>();
    if (obj.value(QStringLiteral("MainType")).toInt() == kAsyncIntelligent) {
        ParseLogJsonObj4Intelligent(obj.value(QStringLiteral("SubInfo")).toObject(), log->m_time, log->m_content);
    } else {
        const QJsonObject t = obj.value(QStringLiteral("time")).toObject().value(QStringLiteral("time")).toObject();
        auto n = [&t](const char *key) { return t.value(QLatin1String(key)).toInt(); };
        log->m_time = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", n("year"), n("month"), n("day"), n("hour"),
                                        n("minute"), n("second"));
        log->m_content = getOpert(obj.value(QStringLiteral("Operation")).toInt());
    }
    log->m_deviceName = deviceName;
    log->m_typeName = getLogTypeStr(obj, log->m_channelName, true);
    return log->m_typeName.isEmpty() ? nullptr : log.release();
}

KvLogBaseClass *KvRemoteLogObj::ParseLogJsonObjEx(const QJsonObject &obj, const QString &deviceName)
{
    auto log = std::make_unique<KvLogBaseClass>();
    log->m_time = obj.value(QStringLiteral("time")).toString();
    log->m_content = getOpert(obj.value(QStringLiteral("Operation")).toInt());
    log->m_deviceName = deviceName;
    log->m_typeName = getLogTypeStr(obj, log->m_channelName, false);
    return log->m_typeName.isEmpty() ? nullptr : log.release();
}

KvLogBaseClass *KvRemoteLogObj::ParseHttpLogObj(const QJsonObject &obj, const QString &deviceName)
{
    auto str = [&obj](const char *key) { return obj.value(QLatin1String(key)).toString(); };
    const QJsonValue ai = obj.value(QStringLiteral("ai_main_type"));
    const QString mainType =
        !ai.isUndefined() && !ai.isNull() ? getAIMainType(ai.toString()) : getAPILogType(str("main_type"));
    if (mainType.isEmpty())
        return nullptr;
    auto *log = new KvLogBaseClass;
    log->m_time = str("end_time").isEmpty()
                      ? QStringLiteral("%1 %2").arg(str("start_date"), str("start_time"))
                      : QStringLiteral("[%1] %2-%3").arg(str("start_date"), str("start_time"), str("end_time"));
    log->m_typeName = mainType;
    log->m_deviceName = deviceName;
    log->m_content = str("sub_type");
    log->m_channelName = str("channel");
    log->m_hasRecord = obj.value(QStringLiteral("record")).toBool();
    QString result = str("result_code");
    getRealLogInfo(result);
    const QPair<int, QString> details[] = {
        {2540, str("user")}, {2541, result}, {2542, str("access_source")}, {2559, str("ip")}};
    QStringList lines;
    for (const auto &d : details) {
        if (!d.second.isEmpty())
            lines << QStringLiteral("%1:%2").arg(uiText(d.first), d.second);
    }
    if (!lines.isEmpty())
        log->m_details = lines.join(QLatin1Char('\n'));
    return log;
}

QString KvRemoteLogObj::getAPILogType(const QString &name)
{
    static const QHash<QString, int> kTexts{{QStringLiteral("System"), 2552}, {QStringLiteral("Operate"), 2553},
                                            {QStringLiteral("Alarm"), 2551},  {QStringLiteral("Account"), 2554},
                                            {QStringLiteral("Record"), 2555}, {QStringLiteral("Storage"), 2556},
                                            {QStringLiteral("AI"), 2558}};
    const auto it = kTexts.constFind(name);
    return it == kTexts.constEnd() ? QString() : uiText(*it);
}

QString KvRemoteLogObj::getAIMainType(const QString &name)
{
    static const QHash<QString, int> kTexts{{QStringLiteral("Face Detection"), 83},
                                            {QStringLiteral("Human & Vehicle"), 915},
                                            {QStringLiteral("License Plate Detection"), 1754}};
    const auto it = kTexts.constFind(name);
    return it == kTexts.constEnd() ? QString() : uiText(*it);
}

void KvRemoteLogObj::getRealLogInfo(QString &code)
{
    // Text ids run on from 2502 in this order; "no_hdd" has 2512.
    static const char *const kCodes[] = {
        "operate_success",   "no_permission",          "lack_of_resource",      "exception_error",
        "operate_failed",    "file_error",             "memory_not_enough",     "parameter_error",
        "para_check_error",  "write_flash_error",      "no_hdd",                "auth_failed",
        "no_support",        "unknown_error",          "no_udisk",              "no_upgrade_package",
        "soft_is_new",       "software_packet_error",  "language_version_error", "file_name_too_long",
        "update_failed",     "event_coverd",           "backup_search_dir_too_long", "backup_no_support_mjpeg",
        "connect_close",     "file_invalid",           "sapce_shortage",        "data_error",
        "user_not_exist",    "first_login",            "weak_password",         "time_abnormal",
        "passwd_expired",    "version_incompatible",   "in_userinterface",      "in_upgrading",
        "user_locked",       "part_success",
    };
    constexpr int kFirstText = 2502;
    static const QHash<QString, int> kTexts = [] {
        QHash<QString, int> map;
        int id = kFirstText;
        for (const char *c : kCodes)
            map.insert(QString::fromLatin1(c), id++);
        return map;
    }();
    const auto it = kTexts.constFind(code);
    if (it != kTexts.constEnd())
        code = uiText(*it);
}
