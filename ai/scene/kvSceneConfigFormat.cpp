/*
 * Converts the channel and group settings between the device's JSON and the maps that hold them.
 * readRange() and readValues() unpack a reply, and buildSetBody() checks the edited values and
 * packs them again. Reading and writing values go through the same two field tables, which name
 * each accepted field and its kind, so a field not listed there is dropped in both directions.
 * Nothing is kept between calls except these constant tables.
 */
#include "kvSceneConfigFormat.h"

#include <QJsonArray>
#include <QTime>

namespace kvsceneconfig {
namespace {

enum class Kind { Bool, Int, Text, Array };

// A field added here is both read from replies and written to the set body. The table is built
// once, on first use.
const QMap<QString, Kind> &channelFields()
{
    static const QMap<QString, Kind> fields{
        {QStringLiteral("channel_switch"), Kind::Bool}, {QStringLiteral("chn_set_enable"), Kind::Bool},
        {QStringLiteral("channel_group"), Kind::Int},   {QStringLiteral("channel_capacity"), Kind::Int},
        {QStringLiteral("chn_buzzer"), Kind::Text},     {QStringLiteral("chn_latch_time"), Kind::Text},
        {QStringLiteral("chn_alarm_out"), Kind::Array},
    };
    return fields;
}

// The times are carried as plain text; only buildSetBody() parses them, for its window check.
const QMap<QString, Kind> &groupFields()
{
    static const QMap<QString, Kind> fields{
        {QStringLiteral("group_switch"), Kind::Bool},  {QStringLiteral("group_capacity"), Kind::Int},
        {QStringLiteral("start_time"), Kind::Text},    {QStringLiteral("end_time"), Kind::Text},
        {QStringLiteral("alarm_type"), Kind::Text},    {QStringLiteral("grp_buzzer"), Kind::Text},
        {QStringLiteral("grp_latch_time"), Kind::Text}, {QStringLiteral("grp_alarm_out"), Kind::Array},
    };
    return fields;
}

// A member of the reply as it is held: a value of another JSON type reads as
// the kind's empty value.
QVariant fromJson(const QJsonValue &v, Kind kind)
{
    switch (kind) {
    case Kind::Bool:
        return v.isBool() ? v.toBool() : false;
    case Kind::Int:
        // JSON numbers are doubles, and toInt() yields 0 for one that is not whole, so 2.5 reads
        // as 0.
        return v.isDouble() ? v.toInt() : 0;
    case Kind::Text:
        return v.isString() ? v.toString() : QString();
    case Kind::Array:
        return v.isArray() ? v.toArray() : QJsonArray();
    }
    return {};
}

QJsonValue toJson(const QVariant &v, Kind kind)
{
    switch (kind) {
    case Kind::Bool:
        return v.toBool();
    case Kind::Int:
        return v.toInt();
    case Kind::Text:
        return v.toString();
    case Kind::Array:
        return v.toJsonArray();
    }
    return {};
}

// Only members present in the reply are stored, so a missing field stays distinct from an empty
// one. An item that is not an object keeps its key with no fields.
kvSceneMap readItems(const QJsonObject &section, const QMap<QString, Kind> &fields)
{
    kvSceneMap items;
    for (auto it = section.begin(); it != section.end(); ++it) {
        const QJsonObject obj = it.value().toObject();
        QMap<QString, QVariant> fieldMap;
        for (auto f = obj.begin(); f != obj.end(); ++f) {
            const auto kind = fields.constFind(f.key());
            if (kind != fields.constEnd())
                fieldMap.insert(f.key(), fromJson(f.value(), *kind));
        }
        items.insert(it.key(), fieldMap);
    }
    return items;
}

// Fields that are not held are left out of the body and not sent as empty values.
QJsonObject writeFields(const QMap<QString, QVariant> &fieldMap, const QMap<QString, Kind> &fields)
{
    QJsonObject obj;
    for (auto it = fieldMap.begin(); it != fieldMap.end(); ++it) {
        const auto kind = fields.constFind(it.key());
        if (kind != fields.constEnd())
            obj.insert(it.key(), toJson(it.value(), *kind));
    }
    return obj;
}

// Ranges are nested as items.<key>.items.<field>. No field table is applied, so every field is
// kept, each as its JSON object.
kvSceneMap readRangeItems(const QJsonObject &section)
{
    kvSceneMap items;
    const QJsonObject all = section.value(QStringLiteral("items")).toObject();
    for (auto it = all.begin(); it != all.end(); ++it) {
        QMap<QString, QVariant> fieldMap;
        const QJsonObject fields = it.value().toObject().value(QStringLiteral("items")).toObject();
        for (auto f = fields.begin(); f != fields.end(); ++f)
            fieldMap.insert(f.key(), f.value().toObject());
        items.insert(it.key(), fieldMap);
    }
    return items;
}

} // namespace

// Turns a group key into a row counted from 0: "Group3" gives 2. A key without a usable number
// gives -1.
int groupRow(const QString &key)
{
    QString number = key;
    number.remove(QStringLiteral("Group"));
    bool ok = false;
    const int n = number.toInt(&ok, 10);
    return (ok ? n : 0) - 1;
}

bool readRange(const QJsonObject &reply, SectionMap *range)
{
    // An empty reply leaves the caller's map as it was. A reply without data is accepted and
    // yields two empty sections.
    if (reply.isEmpty())
        return false;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    range->clear();
    range->insert(kChannel, readRangeItems(data.value(QStringLiteral("channel_info")).toObject()));
    range->insert(kGroup, readRangeItems(data.value(QStringLiteral("group_info")).toObject()));
    return true;
}

bool readValues(const QJsonObject &reply, Values *out)
{
    if (reply.isEmpty())
        return false;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // Everything is collected in a fresh object first, so the result replaces the old values
    // completely and no earlier entry survives.
    Values v;
    v.ad.adSwitch = fromJson(data.value(QStringLiteral("adSwitch")), Kind::Bool).toBool();
    v.ad.displayMode = fromJson(data.value(QStringLiteral("ad_displayMode")), Kind::Bool).toBool();
    v.ad.seqTime = fromJson(data.value(QStringLiteral("ad_seqTime")), Kind::Int).toInt();
    v.items.insert(kChannel, readItems(data.value(QStringLiteral("channel_info")).toObject(), channelFields()));
    const kvSceneMap groups = readItems(data.value(QStringLiteral("group_info")).toObject(), groupFields());
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        // Groups without an alarm type get no row. Keys that give the same row overwrite each
        // other, the last in key order winning.
        if (it.value().contains(QStringLiteral("alarm_type")))
            v.groupTypes.insert(groupRow(it.key()), it.value().value(QStringLiteral("alarm_type")).toString());
    }
    v.items.insert(kGroup, groups);
    *out = v;
    return true;
}

// Returns either a complete body or a refusal text with an empty body. The first problem found
// ends the work.
SetBody buildSetBody(const Advertising &ad, const kvSceneMap &channels, const kvSceneMap &groups)
{
    SetBody out;
    if (ad.seqTime < kSeqTimeMin || ad.seqTime > kSeqTimeMax) {
        out.refusedText = kTextBadSeqTime;
        return out;
    }
    QJsonObject channelInfo;
    for (auto it = channels.begin(); it != channels.end(); ++it)
        channelInfo.insert(it.key(), writeFields(it.value(), channelFields()));
    QJsonObject groupInfo;
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        const QTime start = QTime::fromString(it.value().value(QStringLiteral("start_time")).toString(), Qt::TextDate);
        const QTime end = QTime::fromString(it.value().value(QStringLiteral("end_time")).toString(), Qt::TextDate);
        // An unparsable time is earlier than every valid one.
        const bool endBeforeStart = start.isValid() && (!end.isValid() || end < start);
        // A window from 08:00 to 07:30 is refused, equal times pass. A valid start with an
        // unreadable end is refused too, while an unreadable start never is.
        if (endBeforeStart) {
            out.refusedText = kTextBadGroupWindow;
            // Earlier groups have already added their types, so these are dropped to keep a
            // refusal free of partial results.
            out.groupTypes.clear();
            return out;
        }
        groupInfo.insert(it.key(), writeFields(it.value(), groupFields()));
        if (it.value().contains(QStringLiteral("alarm_type")))
            out.groupTypes.insert(groupRow(it.key()), it.value().value(QStringLiteral("alarm_type")).toString());
    }
    // The member names and nesting mirror what readValues() expects.
    out.body = QJsonObject{{QStringLiteral("data"),
                            QJsonObject{{QStringLiteral("adSwitch"), ad.adSwitch},
                                        {QStringLiteral("ad_displayMode"), ad.displayMode},
                                        {QStringLiteral("ad_seqTime"), ad.seqTime},
                                        {QStringLiteral("channel_info"), channelInfo},
                                        {QStringLiteral("group_info"), groupInfo}}}};
    return out;
}

} // namespace kvsceneconfig
