/*
 * Parses the input as one JSON reply and runs it through the linkage, attendance and group readers
 * in turn, whatever kind of reply it resembles. Each part reads the reply into a store, builds the
 * Set body from it and reads that body again. The two stores are then compared by channel count,
 * attendance keys or group count, not by their values. Apart from the application object, nothing
 * is kept between inputs.
 */
#include "alarm_config_fuzz_entry.h"

#include "kvAlarmConfigRules.h"
#include "kv_fuzz_check.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

constexpr int kAlarmConfigChannels = 20;
constexpr int kAlarmConfigAreaHeight = 400;

// Creates the application once and leaves it alive until the process ends. The arguments are
// static because Qt keeps references to them.
void ensureAlarmConfigApplication()
{
    static int argc = 1;
    static char name[] = "kv_alarm_config_fuzzer";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

QStringList channelNames()
{
    QStringList names;
    for (int c = 1; c <= kAlarmConfigChannels; ++c)
        names << QStringLiteral("CH%1").arg(c);
    return names;
}

void fuzzLinkage(const QJsonObject &reply)
{
    kvalarmcfg::RangeStore range;
    kvalarmcfg::readRange(range, reply);
    // Every option offered by the range is also formatted as a duration, including those of other
    // keys, so durationText() meets arbitrary text.
    for (const auto &keys : range)
        for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
            for (const QString &option : kvalarmcfg::rangeItems(it.value(), !kvalarmcfg::isDurationKey(it.key())))
                kvalarmcfg::durationText(option);
        }
    kvalarmcfg::ValueStore values;
    kvalarmcfg::readValues(values, reply);
    // What is sent back reads as what was read.
    kvalarmcfg::ValueStore again;
    kvalarmcfg::readValues(again, kvalarmcfg::linkageSetBody(values));
    kvfuzz::require(again.size() == values.size(), "a linkage Set body keeps every channel");
}

void fuzzAttendance(const QJsonObject &reply)
{
    kvalarmcfg::AttendanceRange range;
    kvalarmcfg::readAttendanceRange(range, reply);
    kvalarmcfg::AttendanceValues values;
    kvalarmcfg::readAttendanceValues(values, reply);
    kvalarmcfg::AttendanceValues again;
    kvalarmcfg::readAttendanceValues(again, kvalarmcfg::attendanceSetBody(values));
    kvfuzz::require(again.keys() == values.keys(), "an attendance Set body keeps every value");
    // Unknown day codes from the reply go through both conversions too; the result is not
    // compared.
    for (const QString &code : kvalarmcfg::texts(values.value(QStringLiteral("working_days")).toJsonArray()))
        kvalarmcfg::weekdayCode(kvalarmcfg::weekdayLabel(code));
}

void fuzzGroups(const QJsonObject &reply)
{
    kvalarmcfg::GroupMap groups;
    kvalarmcfg::readGroups(groups, reply);
    kvalarmcfg::groupTableHeight(groups.size(), kAlarmConfigAreaHeight);
    const QStringList names = channelNames();
    for (const kvalarmcfg::GroupRow &row : groups) {
        const QJsonArray bits = row.value(QStringLiteral("EnableChnAlarm")).toJsonArray();
        const QStringList on = kvalarmcfg::channelsWithBits(names, bits);
        // Writes the channels found in the received bits back into those same bits. If the bits
        // name CH1 and CH3, reading the new array must give exactly these two in the same order.
        const QJsonArray applied = kvalarmcfg::applyChannelBits(bits, names, on);
        kvfuzz::require(kvalarmcfg::channelsWithBits(names, applied) == on, "channel bits set read back as set");
        kvalarmcfg::triggerList(row.value(QStringLiteral("AlarmOut")).toJsonObject());
    }
    kvalarmcfg::GroupMap again;
    kvalarmcfg::readGroups(again, kvalarmcfg::groupSetBody(groups));
    kvfuzz::require(again.size() == groups.size(), "a group Set body keeps every group");
}

} // namespace

void kvfuzz_alarm_config_init() { ensureAlarmConfigApplication(); }

int kvfuzz_alarm_config(const std::uint8_t *data, std::size_t size)
{
    ensureAlarmConfigApplication();
    // Input that is empty, malformed or not an object yields an empty object, and all readers
    // still run on it.
    const QJsonObject reply
        = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), int(size))).object();
    // The results of these three are not used; they only have to cope with any reply.
    kvalarmcfg::emptyReply(reply);
    kvalarmcfg::setSucceeded(reply);
    kvalarmcfg::groupSetSucceeded(reply);
    fuzzLinkage(reply);
    fuzzAttendance(reply);
    fuzzGroups(reply);
    return 0;
}
