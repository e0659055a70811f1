// The data rules of the AI alarm page: duration texts, shown channel and
// output names, the stores read from Range and Get replies, the Set bodies
// built from them, the success rules of Set replies and the channel bitmasks
// of face group policies.
#include "KvNumberedTexts.h"
#include "kvAlarmConfigRules.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace kvalarmcfg;

namespace {

// Stands for the wording of numbered text `id`. The tests expect text 995 to read "T995", so they
// check which text is used and where, not how a language words it.
QString T(int id) { return QStringLiteral("T%1").arg(id); }

// Text that does not parse, or whose top level is not an object, gives an empty object. A slip in
// one of the literals below therefore shows up as a comparison with {}.
QJsonObject jsonOf(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

class AlarmRules : public ::testing::Test {
protected:
    // The texts are loaded before each test because the shown channel names, which also key the
    // value store, are built from text 1051. Without them the names would not match those made
    // with T().
    void SetUp() override { kvtest::loadNumberedTexts(); }
};

TEST_F(AlarmRules, duration_options_read_as_minutes_and_seconds)
{
    // Zero, non-numeric and empty options share text 995. Otherwise the seconds split by 60 and a
    // zero part is left out: 90 gives 1 minute 30 seconds, 60 gives minutes alone. There is no
    // hour unit, so 3600 reads as 60 minutes.
    const struct {
        const char *option;
        QString text;
    } rows[] = {
        {"0", T(995)},
        {"abc", T(995)},
        {"", T(995)},
        {"30", "30" + T(1452)},
        {"60", "1" + T(1451)},
        {"61", "1" + T(1451) + "1" + T(1452)},
        {"90", "1" + T(1451) + "30" + T(1452)},
        {"3600", "60" + T(1451)},
    };
    for (const auto &r : rows)
        EXPECT_EQ(durationText(QLatin1String(r.option)), r.text) << r.option;
}

TEST_F(AlarmRules, channel_and_output_names_are_shown_translated_and_read_back)
{
    EXPECT_EQ(displayChannel("CH1"), T(1051) + "1");
    EXPECT_EQ(displayChannel("CH1_CH2"), T(1051) + "1_" + T(1051) + "2");
    // The translated word contains digits itself here: the input is "T105112". Reading it back has
    // to remove the whole word, since collecting digits would give 105112 instead of 12.
    EXPECT_EQ(deviceChannel(T(1051) + "12"), "CH12");
    const struct {
        const char *device;
        QString shown;
    } outputs[] = {{"Local->1", T(1520) + "->1"}, {"CH3->2", T(1051) + "3->2"}, {"IP Out", "IP Out"}};
    // Each pair is checked in both directions, so a shown output leads back to exactly the
    // device's own name. "IP Out" has no translated part and passes through unchanged.
    for (const auto &o : outputs) {
        EXPECT_EQ(displayOutput(QLatin1String(o.device)), o.shown);
        EXPECT_EQ(deviceOutput(o.shown), QLatin1String(o.device));
    }
}

TEST_F(AlarmRules, request_paths_and_bodies_follow_the_message_type)
{
    // The rows sample the message types. They fit runs of three in the order Range, Get, Set, such
    // as 24 to 26. The group types 27 and 28 are only a pair, Get and Modify, so the runs after
    // them start at 29. Type 41 lies past the last request and has an empty path.
    const struct {
        int type;
        const char *path;
        const char *pageType; // null: no page_type in the body
    } rows[] = {
        {9, "/API/AI/Alarm/AttributeDetect/Range", "AlarmConfig"},
        {11, "/API/AI/Alarm/AttributeDetect/Set", "AlarmConfig"},
        {13, "/API/AI/Setup/PVD/Get", "AlarmConfig"},
        {17, "/API/AI/Setup/PID/Set", "AlarmConfig"},
        {18, "/API/AI/Setup/LCD/Range", "AlarmConfig"},
        {22, "/API/AI/Setup/CrossCount/Get", "AlarmConfig"},
        {24, "/API/AI/FDAttendance/Range", nullptr},
        {25, "/API/AI/FDAttendance/Get", nullptr},
        {26, "/API/AI/FDAttendance/Set", nullptr},
        {27, "/API/AI/FDGroup/Get", nullptr},
        {28, "/API/AI/FDGroup/Modify", nullptr},
        {29, "/API/AI/Setup/CD/Range", "AlarmConfig"},
        {34, "/API/AI/Setup/QD/Set", "AlarmConfig"},
        {36, "/API/AI/Setup/LPD/Get", "AlarmConfig"},
        {40, "/API/AI/Setup/RSD/Set", "AlarmConfig"},
        {41, "", nullptr},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(requestPath(r.type), QLatin1String(r.path)) << r.type;
        const QJsonObject data = queryBody(r.type).value("data").toObject();
        // An absent key reads as an empty text, which is what the rows with a null page type
        // compare with.
        EXPECT_EQ(data.value("page_type").toString(), QLatin1String(r.pageType ? r.pageType : "")) << r.type;
    }
    EXPECT_EQ(queryBody(27), jsonOf(R"({"version":"1.0","data":{"TypeFlags":1,"DefaultVal":0,"WithInternal":0,"SimpleInfo":0}})"));
    EXPECT_EQ(functionOfPage("alarm_ai_lpd"), LPD);
    // A page name without a function gives -1, as does an empty name, so callers must check the
    // result before using it as a function number.
    EXPECT_EQ(functionOfPage("alarm_ai_sod"), -1);
    EXPECT_EQ(functionOfPage(""), -1);
}

TEST_F(AlarmRules, get_replies_keep_known_keys_typed_and_skip_channels_with_a_reason)
{
    ValueStore store;
    // CH1 mixes values of the right and the wrong JSON type, CH2 carries a reason next to a valid
    // value, and CH3 is present but has no keys.
    readValues(store, jsonOf(R"({"data":{"channel_info":{
        "CH1":{"buzzer":10,"alarm_type":"NO Mask","send_email":"true","record_enable":true,
               "record_channel":"CH1","alarm_out":["Local->1"],"sensitivity":5},
        "CH2":{"reason":"offline","buzzer":"10"},
        "CH3":{}}}})"));
    // The reason drops CH2 completely, even its valid buzzer. CH3 stays as an entry with no
    // values. The keys are the shown names, not the device's.
    ASSERT_EQ(store.keys(), (QStringList{T(1051) + "1", T(1051) + "3"}));
    const QMap<QString, QVariant> ch1 = store.value(T(1051) + "1");
    // Values of the wrong type are not converted but replaced by the empty value of the expected
    // type: the number 10 becomes an empty text, the text "true" becomes false, and a single
    // channel name becomes an empty array.
    EXPECT_EQ(ch1.value("buzzer"), QVariant(QString()));
    EXPECT_EQ(ch1.value("alarm_type"), QVariant(QStringLiteral("NO Mask")));
    EXPECT_EQ(ch1.value("send_email"), QVariant(false));
    EXPECT_EQ(ch1.value("record_enable"), QVariant(true));
    EXPECT_EQ(ch1.value("record_channel").toJsonArray(), QJsonArray());
    EXPECT_EQ(ch1.value("alarm_out").toJsonArray(), QJsonArray{"Local->1"});
    EXPECT_FALSE(ch1.contains("sensitivity"));
    EXPECT_TRUE(store.value(T(1051) + "3").isEmpty());

    // An empty reply leaves the store as it was.
    readValues(store, QJsonObject());
    EXPECT_EQ(store.size(), 2);
}

TEST_F(AlarmRules, linkage_set_body_writes_every_channel_and_marks_the_first_with_chn_index)
{
    ValueStore store;
    // The store is keyed by shown names, while the channels inside the lists are already device
    // names. The body must translate the keys back and keep the list order, here CH2 before CH1.
    store.insert(T(1051) + "1", {{"buzzer", "90"}, {"send_email", true}, {"alarm_out", QVariant(QJsonArray{"CH1->1"})},
                                 {"record_channel", QVariant(QJsonArray{"CH2", "CH1"})}});
    store.insert(T(1051) + "2", {{"alarm_type", "Wear Mask"}});
    EXPECT_EQ(linkageSetBody(store), jsonOf(R"({"version":"1.0","data":{"page_type":"AlarmConfig","channel_info":{
        "CH1":{"buzzer":"90","send_email":true,"alarm_out":["CH1->1"],"record_channel":["CH2","CH1"],"chn_index":"CH1"},
        "CH2":{"alarm_type":"Wear Mask"}}}})"));

    // A first channel without keys is written empty and carries no chn_index.
    ValueStore emptyFirst;
    emptyFirst.insert(T(1051) + "1", {});
    emptyFirst.insert(T(1051) + "2", {{"show_message", false}});
    EXPECT_EQ(linkageSetBody(emptyFirst).value("data").toObject().value("channel_info").toObject(),
              jsonOf(R"({"CH1":{},"CH2":{"show_message":false}})"));
}

TEST_F(AlarmRules, attendance_values_round_trip_through_the_set_body)
{
    AttendanceValues store;
    readAttendanceValues(store, jsonOf(R"({"data":{"fd_atd_info":{"enable":"true","mode":"Week","mode_week":"Wed.",
        "on_duty_time":"09:00:00","working_days":["Mon.","Fri."],"channel":["CH1"],"group":["1","3"],
        "mode_month_day":7,"unknown":1}}})"));
    // The same typing rule holds here: the text "true" reads as false and the number 7 as an empty
    // text. Both replacements are then written into the Set body below.
    EXPECT_EQ(store.value("enable"), QVariant(false));
    EXPECT_EQ(store.value("mode_month_day"), QVariant(QString()));
    EXPECT_FALSE(store.contains("unknown"));
    EXPECT_EQ(attendanceSetBody(store), jsonOf(R"({"version":"1.0","data":{"fd_atd_info":{"enable":false,"mode":"Week",
        "mode_week":"Wed.","on_duty_time":"09:00:00","working_days":["Mon.","Fri."],"channel":["CH1"],
        "group":["1","3"],"mode_month_day":""}}})"));
    // The weekday texts count up from Sunday at 1214, so Wednesday is 1217 and Friday 1219.
    // Unknown or empty input falls back to Sunday in either direction.
    EXPECT_EQ(weekdayCode(T(1217)), "Wed.");
    EXPECT_EQ(weekdayCode("Caturday"), "Sun.");
    EXPECT_EQ(weekdayLabel("Fri."), T(1219));
    EXPECT_EQ(weekdayLabel(""), T(1214));
}

TEST_F(AlarmRules, group_rows_go_back_with_their_alarm_outputs_as_the_device_sent_them)
{
    GroupMap map;
    readGroups(map, jsonOf(R"({"data":{"Group":[
        {"Id":1,"Name":"Allow","Policy":0,"CanDel":0,"EnableAlarm":2,"Similarity":100,"DetectType":1,"Enabled":1,
         "PolicyConfigs":[{"ShowHide":1}],"EnableChnAlarm":[5,2],
         "AlarmOut":{"Local":["Local->1"],"Ipc":[{"Channel":0,"AlarmOutCnt":2}]},"Extra":"x"},
        {"Id":"7","Name":5,"AlarmOut":[]}]}})"));
    ASSERT_EQ(map.size(), 2);
    // An Id sent as text is not parsed: "7" becomes 0, and the row is still kept.
    EXPECT_EQ(map[1].value("Id"), QVariant(0));
    EXPECT_EQ(map[1].value("Name"), QVariant(QString()));
    EXPECT_FALSE(map[0].contains("Extra"));
    const QJsonObject body = groupSetBody(map);
    EXPECT_EQ(body.value("data").toObject().value("Group").toArray().at(0).toObject(),
              jsonOf(R"({"Id":1,"Name":"Allow","Policy":0,"CanDel":0,"EnableAlarm":2,"Similarity":100,"DetectType":1,
                      "Enabled":1,"PolicyConfigs":[{"ShowHide":1}],"EnableChnAlarm":[5,2],
                      "AlarmOut":{"Local":["Local->1"],"Ipc":[{"Channel":0,"AlarmOutCnt":2}]}})"));
    // Local outputs come first, as sent. An Ipc entry gives one line: its zero-based channel 0 is
    // shown as 1, and the AlarmOutCnt value 2 follows the arrow.
    EXPECT_EQ(triggerList(map[0].value("AlarmOut").toJsonObject()),
              (QStringList{"Local->1", "IP" + T(1051) + "1->2"}));
    // The largest channel number a device can write is shown one up, not wrapped.
    EXPECT_EQ(triggerList(jsonOf(R"({"Ipc":[{"Channel":2147483647,"AlarmOutCnt":1}]})")),
              (QStringList{"IP" + T(1051) + "2147483648->1"}));
}

TEST_F(AlarmRules, the_group_table_grows_with_its_groups_up_to_the_body)
{
    // The heights fit multiples of 38: 3 groups give 4 x 38 = 152. For 12 groups, 13 x 38 = 494
    // exceeds 400, so the result is 380, the largest multiple that fits. No groups give 0.
    EXPECT_EQ(groupTableHeight(3, 400), 152);
    EXPECT_EQ(groupTableHeight(12, 400), 380);
    EXPECT_EQ(groupTableHeight(0, 400), 0);
}

TEST_F(AlarmRules, set_replies_succeed_only_as_the_device_words_success)
{
    // These three keys do not count as content. A data key does, even when its object is empty.
    EXPECT_TRUE(emptyReply(jsonOf(R"({"currentIndex":10,"htt_status":200,"x-download-token":""})")));
    EXPECT_TRUE(emptyReply(QJsonObject()));
    EXPECT_FALSE(emptyReply(jsonOf(R"({"currentIndex":10,"htt_status":200,"data":{}})")));
    EXPECT_TRUE(setSucceeded(jsonOf(R"({"result":"success"})")));
    EXPECT_FALSE(setSucceeded(jsonOf(R"({"result":"Success"})")));
    EXPECT_FALSE(setSucceeded(jsonOf(R"({"result":"failed"})")));
    // An array succeeds when each entry is the number 0, so an empty one succeeds too. A missing
    // Result and a plain 0 also count as success, while the text "0" does not.
    const struct {
        const char *reply;
        bool ok;
    } groups[] = {
        {R"({"data":{"Result":[0,0,0]}})", true}, {R"({"data":{"Result":[0,2]}})", false},
        {R"({"data":{"Result":[]}})", true},      {R"({"data":{}})", true},
        {R"({"data":{"Result":0}})", true},       {R"({"data":{"Result":2}})", false},
        {R"({"data":{"Result":["0"]}})", false},
    };
    for (const auto &g : groups)
        EXPECT_EQ(groupSetSucceeded(jsonOf(g.reply)), g.ok) << g.reply;
}

TEST_F(AlarmRules, channel_bitmasks_preselect_and_write_back_the_chosen_channels)
{
    QStringList names;
    for (int n = 1; n <= 10; ++n)
        names << T(1051) + QString::number(n);
    // 5 has bits 0 and 2 set, giving channels 1 and 3. The 2 in the second element is bit 1,
    // giving channel 8 + 1 + 1 = 10.
    EXPECT_EQ(channelsWithBits(names, QJsonArray{5, 2}), (QStringList{names[0], names[2], names[9]}));
    // The choice replaces the old bits rather than adding to them: channels 1 and 3 are cleared, 2
    // is set and 10 stays.
    EXPECT_EQ(applyChannelBits(QJsonArray{5, 2}, names, {names[1], names[9]}), (QJsonArray{2, 2}));
    // A short array reads 0 past its end; a set bit grows it, a cleared one does not.
    EXPECT_EQ(channelsWithBits(names, QJsonArray{1}), QStringList{names[0]});
    EXPECT_EQ(applyChannelBits(QJsonArray{1}, names, {names[8]}), (QJsonArray{0, 1}));
    EXPECT_EQ(applyChannelBits(QJsonArray{}, names, {}), QJsonArray());
    // Channels 1, 8, 9 and 64 of 64: bit k of element j is channel 8j + k + 1.
    QStringList all;
    for (int n = 1; n <= 64; ++n)
        all << T(1051) + QString::number(n);
    // Channels 1 and 8 share the first element as 1 + 128 = 129. Channel 64 is bit 7 of element 7,
    // so starting from an empty array the elements before it are filled with 0.
    const struct {
        QList<int> channels;
        QJsonArray bits;
    } rows[] = {
        {{1}, {1}},
        {{8}, {128}},
        {{9}, {0, 1}},
        {{64}, {0, 0, 0, 0, 0, 0, 0, 128}},
        {{1, 8, 9, 64}, {129, 1, 0, 0, 0, 0, 0, 128}},
    };
    for (const auto &r : rows) {
        QStringList chosen;
        for (int c : r.channels)
            chosen << all.at(c - 1);
        EXPECT_EQ(applyChannelBits(QJsonArray{}, all, chosen), r.bits) << chosen.join(',').toStdString();
        EXPECT_EQ(channelsWithBits(all, r.bits), chosen);
        // Clearing them again leaves every element at 0, none removed.
        QJsonArray cleared;
        for (int i = 0; i < r.bits.size(); ++i)
            cleared << 0;
        EXPECT_EQ(applyChannelBits(r.bits, all, {}), cleared);
    }
    // Channels count by position, whatever digits the channel word holds.
    EXPECT_EQ(channelsWithBits({"Kanal9a", "Kanal9b"}, QJsonArray{2}), QStringList{"Kanal9b"});
}

} // namespace
