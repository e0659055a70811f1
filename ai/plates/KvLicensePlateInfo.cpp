#include "KvLicensePlateInfo.h"

#include <climits>

namespace kvplate {

namespace {

QString text(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

int whole(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // The range first: converting a value out of range is undefined.
    if (!(d >= double(INT_MIN) && d <= double(INT_MAX)) || d != double(int(d)))
        return 0;
    return int(d);
}

QJsonArray array(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isArray() ? v.toArray() : QJsonArray();
}

} // namespace

QString colorName(int code)
{
    static const char *const names[kColorCount] = {"Blue", "Green", "Yellow", "Black", "White", "Other"};
    return QString::fromLatin1(code >= 0 && code < kColorCount ? names[code] : names[kColorCount - 1]);
}

QString sexName(int code) { return code == 0 ? QStringLiteral("Male") : QStringLiteral("Female"); }

QList<int> colorStringIds() { return {1101, 1096, 1099, 1102, 1097, 2230}; }

QList<int> sexStringIds() { return {926, 927}; }

_LICENSEPLATEINFO fromJson(const QJsonObject &o)
{
    _LICENSEPLATEINFO info;
    info.strPlate = text(o, "Id");
    info.strCarBrand = text(o, "CarBrand");
    info.strCarType = text(o, "CarType");
    info.strOwner = text(o, "Owner");
    info.strIdCode = text(o, "IdCode");
    info.strPhone = text(o, "Phone");
    info.strDomicile = text(o, "Domicile");
    info.strJob = text(o, "Job");
    info.strRemark = text(o, "Remark");
    info.nColor = whole(o, "PlateColor");
    info.nSex = whole(o, "Sex");
    info.EnableChnAlarm = array(o, "EnableChnAlarm");
    info.VoicePromptsChn = array(o, "VoicePromptsChn");
    info.VoicePromptsSel = array(o, "VoicePromptsSel");
    info.VoicePromptsTm = array(o, "VoicePromptsTm");
    return info;
}

QJsonObject toJson(const _LICENSEPLATEINFO &info, qint64 groupId)
{
    QJsonObject o;
    o.insert(QStringLiteral("Id"), info.strPlate);
    o.insert(QStringLiteral("GrpId"), double(groupId));
    o.insert(QStringLiteral("PlateColor"), info.nColor);
    o.insert(QStringLiteral("CarBrand"), info.strCarBrand);
    o.insert(QStringLiteral("CarType"), info.strCarType);
    o.insert(QStringLiteral("Owner"), info.strOwner);
    o.insert(QStringLiteral("Sex"), info.nSex);
    o.insert(QStringLiteral("IdCode"), info.strIdCode);
    o.insert(QStringLiteral("Phone"), info.strPhone);
    o.insert(QStringLiteral("Domicile"), info.strDomicile);
    o.insert(QStringLiteral("Job"), info.strJob);
    o.insert(QStringLiteral("Remark"), info.strRemark);
    o.insert(QStringLiteral("EnableChnAlarm"), info.EnableChnAlarm);
    o.insert(QStringLiteral("Enablechannelarray"), info.EnableChnAlarm);
    o.insert(QStringLiteral("VoicePromptsChn"), info.VoicePromptsChn);
    o.insert(QStringLiteral("VoicePromptsSel"), info.VoicePromptsSel);
    o.insert(QStringLiteral("VoicePromptsTm"), info.VoicePromptsTm);
    return o;
}

QList<int> alarmChannels(const QJsonArray &bytes)
{
    QList<int> out;
    for (int i = 0; i < bytes.size(); ++i) {
        const int v = bytes.at(i).toInt();
        for (int b = 0; b < 8; ++b)
            if (v & (1 << b))
                out.append(8 * i + b);
    }
    return out;
}

QList<int> outputBits(const QJsonArray &masks)
{
    QList<int> out;
    for (int e = 0; e < masks.size(); ++e) {
        // Stored signed: bit 31 makes the int negative. A value outside the
        // 64-bit range is no mask (converting it would be undefined).
        const double d = masks.at(e).toDouble();
        const quint32 w = d >= -9223372036854775808.0 && d < 9223372036854775808.0 ? quint32(qint64(d)) : 0;
        for (int b = 0; b < 32; ++b)
            if (w & (quint32(1) << b))
                out.append(32 * e + b);
    }
    return out;
}

QJsonObject wholeDayTime()
{
    return QJsonObject{{"StartHour", 0}, {"StartMinute", 0}, {"StartSecond", 0},
                       {"EndHour", 23},  {"EndMinute", 59},  {"EndSecond", 59}};
}

QJsonArray templateTimes()
{
    QJsonArray a;
    for (int i = 0; i < kVoiceRows; ++i)
        a.append(wholeDayTime());
    return a;
}

QJsonArray templateChannels()
{
    QJsonArray a;
    for (int i = 0; i < kVoiceRows; ++i)
        a.append(kNoVoice);
    return a;
}

QJsonArray templateOutputs() { return QJsonArray{1, 0, 0, 0}; }

bool applyVoiceTemplate(_LICENSEPLATEINFO &info)
{
    if (!info.VoicePromptsTm.isEmpty())
        return false;
    info.VoicePromptsTm = templateTimes();
    info.VoicePromptsChn = templateChannels();
    if (info.VoicePromptsSel.isEmpty())
        info.VoicePromptsSel = templateOutputs();
    return true;
}

} // namespace kvplate
