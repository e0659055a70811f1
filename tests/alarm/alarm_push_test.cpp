// The device's HTTP alarm and status push and its intelligent alarm items.
#include "AlarmEngineFixture.h"

namespace {

// Wraps data in the envelope of an accepted push. The engine compares the result text exactly: the
// last test here shows that "Success" is refused where "success" is taken.
QJsonObject ok(const QJsonObject &data)
{
    return QJsonObject{{"result", "success"}, {"data", data}};
}

// Puts the given channel items into a single alarm_list entry, so one push can change several
// channels at once and still be handled as one message.
QJsonObject channels(const QJsonArray &channelAlarms)
{
    return ok(QJsonObject{{"alarm_list", QJsonArray{QJsonObject{{"channel_alarm", channelAlarms}}}}});
}

// The channel goes by its name, such as "CH2"; the engine turns that into the zero-based index
// that the events carry.
QJsonObject status(const char *channel, const char *text)
{
    return QJsonObject{{"channel", channel}, {"camera_connect_status", QJsonObject{{"connect_status", text}}}};
}

// Reads the codes in array order, so the position in the result is the channel index. A missing or
// non-numeric "online" becomes -100, which no test expects; a default of -1 would pass for the
// real code of an unknown status.
QList<int> onlineCodes(const AlarmEvent &e)
{
    QList<int> codes;
    for (const QJsonValue &v : e.json.value("channel status").toArray())
        codes << v.toObject().value("online").toInt(-100);
    return codes;
}

} // namespace

TEST_F(AlarmEngineTest, connect_status_texts_map_to_codes_and_changes_emit_all_channels)
{
    struct Row {
        const char *text;
        int code;
    };
    // The order of the rows matters, because all rows go to one device and each is judged against
    // the one before. "online" follows "Online" with the same code 1 and so covers the case
    // without an event. "Whatever" comes after 16, so the fall back to -1 is itself a change.
    const Row rows[] = {
        {"Offline", 0},  {"Online", 1},          {"online", 1},        {"Sleep", 3},        {"Connect", 4},
        {"Privacy_Mode", 5}, {"UnAuther", 6},    {"BandLimit", 7},     {"NotConfigured", 8},
        {"FailConnectNetwork", 9}, {"Connecting", 10}, {"NotActivate", 11}, {"NotPaired", 12},
        {"ResolutionExceed", 13}, {"ExceedLoginNumber", 14}, {"WeakPassword", 15}, {"LoginBlock", 16},
        {"Whatever", -1},
    };
    addDevice(2);
    // Matches the engine's state after addDevice, where the channels have status -1.
    int last = -1;
    for (const Row &r : rows) {
        const QList<AlarmEvent> got = ofType(push(channels({status("CH2", r.text)})), 1);
        if (r.code == last) {
            EXPECT_TRUE(got.isEmpty()) << r.text; // unchanged status: no event
            continue;
        }
        // An ASSERT, since the next line indexes the list and must not run on an empty one.
        ASSERT_EQ(got.size(), 1) << r.text;
        // The event lists both channels although only CH2 was pushed. CH1 has sent no status yet
        // and keeps -1, so "Sleep" gives {-1, 3}.
        EXPECT_EQ(onlineCodes(got[0]), (QList<int>{-1, r.code})) << r.text;
        last = r.code;
    }
    // A reconnection sets every status back to unknown.
    addDevice(2);
    const QList<AlarmEvent> again = ofType(push(channels({status("CH1", "Online")})), 1);
    ASSERT_EQ(again.size(), 1);
    // Now CH1 is the pushed channel, so its code 1 stands first and CH2 holds -1.
    EXPECT_EQ(onlineCodes(again[0]), (QList<int>{1, -1}));
}

TEST_F(AlarmEngineTest, channel_names_follow_device_type_and_analog_count)
{
    struct Row {
        int devType;
        int channels;
        int analog;
        int magic;
        const char *name;
        int index; // -1: skipped
    };
    // For device type 1, "CHn" counts the analog channels and "IP_CHn" those after them. With
    // analog 4, "CH4" is index 3, "CH5" is past the end and skipped, and "IP_CH1" is 4. With
    // analog 2 and magic 2 the start is 2 + 2 = 4 again. With no analog channels "CH1" is skipped,
    // unless the device has just one channel. Types 0, 3 and 4 take "CHn" as n - 1, and type 3
    // skips "CH99" as beyond its 16 channels. The prefix is case sensitive.
    const Row rows[] = {
        {3, 16, 0, 0, "CH1", 0},     {3, 16, 0, 0, "CH16", 15},  {3, 16, 0, 0, "CH99", -1},
        {0, 4, 2, 0, "CH3", 2},      {4, 1, 0, 0, "CH1", 0},     {1, 8, 4, 0, "IP_CH1", 4},
        {1, 8, 4, 0, "CH4", 3},      {1, 8, 4, 0, "CH5", -1},    {1, 8, 2, 2, "IP_CH1", 4},
        {1, 8, 0, 0, "IP_CH1", 0},   {1, 8, 0, 0, "CH1", -1},    {1, 1, 0, 0, "CH1", 0},
        {1, 8, 4, 0, "ip_ch1", -1},
    };
    for (const Row &r : rows) {
        addDevice(r.channels, 0, r.devType, r.analog, r.magic);
        const QJsonObject c{{"channel", r.name}, {"motion_alarm", true}};
        const QJsonArray list = alarmList(push(channels({c})));
        if (r.index < 0) {
            EXPECT_TRUE(list.isEmpty()) << r.devType << r.name;
        } else {
            ASSERT_EQ(list.size(), 1) << r.devType << r.name;
            EXPECT_EQ(list[0].toObject().value("channel").toInt(), r.index) << r.devType << r.name;
            // Ends the motion alarm again, so that it does not stay on when the next row pushes
            // the same alarm.
            push(channels({QJsonObject{{"channel", r.name}, {"motion_alarm", false}}}));
        }
    }
}

TEST_F(AlarmEngineTest, record_flags_and_channel_alarms_set_their_types)
{
    addDevice(4);
    // Apart from "r", a flag counts by being there and its value is ignored: "m" as a text still
    // gives motion 1, and "p" set to false still gives pid 1.
    const QJsonObject flags{{"r", "SR"}, {"s", 0}, {"m", "x"}, {"p", false}, {"i", 1}, {"t", 1}};
    QJsonArray list = alarmList(push(channels({QJsonObject{{"channel", "CH1"}, {"record_flag", flags}},
                                               QJsonObject{{"channel", "CH2"},
                                                           {"record_flag", QJsonObject{{"m", 1}}},
                                                           {"motion_alarm", false},
                                                           {"pedestrian_alarm", true},
                                                           {"io_alarm", true},
                                                           {"pir_alarm", true},
                                                           {"videoloss", true}}})));
    ASSERT_EQ(list.size(), 2);
    // Type 48 has no key; "motion_alarm": false after flag "m" leaves motion off.
    EXPECT_EQ(list[0].toObject(), (QJsonObject{{"channel", 0}, {"motion", 1}, {"io", 1}, {"pid", 1}, {"pir", 1},
                                               {"record", 1}}));
    // The pedestrian alarm is reported under the key "pvd", not under "pid", which the "p" flag
    // sets for CH1.
    EXPECT_EQ(list[1].toObject(), (QJsonObject{{"channel", 1}, {"io", 1}, {"video loss", 1}, {"pir", 1},
                                               {"pvd", 1}}));
    // "r" other than exactly SR or MR ends the record state.
    for (const char *r : {"sr", "NR"}) {
        // Each round has to start a recording first, because the round before ended it and an end
        // is reported only as a change.
        push(channels({QJsonObject{{"channel", "CH3"}, {"record_flag", QJsonObject{{"r", "MR"}}}}}));
        list = alarmList(push(channels({QJsonObject{{"channel", "CH3"}, {"record_flag", QJsonObject{{"r", r}}}}})));
        // The list carries changes, not the full state: CH1 and CH2 still have alarms on from the
        // first push but do not appear again.
        ASSERT_EQ(list.size(), 1) << r;
        EXPECT_EQ(list[0].toObject(), (QJsonObject{{"channel", 2}, {"record", 0}})) << r;
    }
    // Not configured: no video loss for that channel.
    EXPECT_TRUE(alarmList(push(channels({QJsonObject{{"channel", "CH4"},
                                                     {"camera_connect_status",
                                                      QJsonObject{{"connect_status", "notconfigured"}}},
                                                     {"videoloss", true}}})))
                    .isEmpty());
}

TEST_F(AlarmEngineTest, every_intelligent_subtype_sets_its_type)
{
    struct Row {
        const char *subtype;
        const char *key;
    };
    // The key is often the sub-type itself but cannot be derived from it: "video_tamper" becomes
    // "vt", "pd_vd" becomes "pvd", "firedetect" becomes "fireDetect", and the region sub-types
    // lose their prefix.
    const Row rows[] = {
        {"sod", "sod"}, {"lcd", "lcd"}, {"PID", "pid"}, {"pd", "pd"}, {"fd", "fd"}, {"sound", "sound"},
        {"cc", "cc"}, {"video_tamper", "vt"}, {"pd_vd", "pvd"}, {"cd", "cd"}, {"qd", "qd"}, {"lpd", "lpd"},
        {"rsd", "rsd"}, {"ad", "ad"}, {"tf", "tf"}, {"tp", "tp"}, {"tm", "tm"}, {"tl", "tl"},
        {"intrusion", "intrusion"}, {"region_entrance", "entrance"}, {"region_exiting", "exiting"},
        {"firedetect", "fireDetect"}, {"measure", "measure"},
    };
    addDevice(4);
    for (const Row &r : rows) {
        // Without "alarm_val" the item counts as on.
        QJsonArray list = alarmList(
            push(channels({QJsonObject{{"channel", "CH2"}, {"alarm_state", QJsonArray{QJsonObject{{"int_subtype", r.subtype}}}}}})));
        ASSERT_EQ(list.size(), 1) << r.subtype;
        EXPECT_EQ(list[0].toObject(), (QJsonObject{{"channel", 1}, {r.key, 1}})) << r.subtype;
        // "int_alarm" holds one item as an object, where "alarm_state" holds an array of the same
        // items. Switching off here is reported as 0 and also leaves CH2 without alarms, so the
        // next row's list has its own key alone.
        list = alarmList(push(channels({QJsonObject{
            {"channel", "CH2"}, {"int_alarm", QJsonObject{{"int_subtype", r.subtype}, {"alarm_val", false}}}}})));
        ASSERT_EQ(list.size(), 1) << r.subtype;
        EXPECT_EQ(list[0].toObject(), (QJsonObject{{"channel", 1}, {r.key, 0}})) << r.subtype;
    }
    // Unknown sub-type: nothing; "int_alarm" is written after "alarm_state".
    EXPECT_TRUE(alarmList(push(channels({QJsonObject{
                              {"channel", "CH2"},
                              {"alarm_state", QJsonArray{QJsonObject{{"int_subtype", "face"}},
                                                         QJsonObject{{"int_subtype", "sod"}}}},
                              {"int_alarm", QJsonObject{{"int_subtype", "sod"}, {"alarm_val", false}}}}})))
                    .isEmpty());
}

TEST_F(AlarmEngineTest, only_the_first_system_alarm_emits_disk_state)
{
    addDevice(4);
    // Makes one alarm_list entry with one system alarm, so two calls give two separate entries.
    const auto system = [](const QJsonObject &s) {
        return QJsonObject{{"system_alarm", QJsonArray{s}}};
    };
    const QJsonObject error{{"hdd_alarm_type", "Error"}, {"hdd_alarm_info", "disk 1"}};
    // The empty "hdd" of the first entry is passed over in favour of its "ndHdd". The second entry
    // says "OK"; if it were read as well, there would be a further disk event or the alarm would
    // end at once.
    const QList<AlarmEvent> got = push(ok(QJsonObject{
        {"alarm_list", QJsonArray{system(QJsonObject{{"hdd", QJsonObject{}}, {"ndHdd", error}}),
                                  system(QJsonObject{{"hdd", QJsonObject{{"hdd_alarm_type", "OK"}}}})}}}));
    const QList<AlarmEvent> disk = ofType(got, 4);
    ASSERT_EQ(disk.size(), 1);
    EXPECT_EQ(disk[0].json, error);
    const QJsonArray list = alarmList(got);
    ASSERT_EQ(list.size(), 1);
    // A disk alarm belongs to no channel and is reported on channel 0.
    EXPECT_EQ(list[0].toObject(), (QJsonObject{{"channel", 0}, {"hdd", 1}}));
    // "NoDisk" changes nothing; "OK" ends it; an empty first array stops later ones.
    EXPECT_TRUE(alarmList(push(ok(QJsonObject{{"alarm_list", QJsonArray{system(
                                                  QJsonObject{{"hdd", QJsonObject{{"hdd_alarm_type", "NoDisk"}}}})}}})))
                    .isEmpty());
    // Yields one entry only because the disk alarm is still on after "NoDisk". The lower case "ok"
    // shows that this text is compared without regard to case.
    EXPECT_EQ(alarmList(push(ok(QJsonObject{
                  {"alarm_list", QJsonArray{system(QJsonObject{{"hdd", QJsonObject{{"hdd_alarm_type", "ok"}}}})}}})))
                  .size(),
              1);
    EXPECT_TRUE(ofType(push(ok(QJsonObject{{"alarm_list", QJsonArray{QJsonObject{{"system_alarm", QJsonArray{}}},
                                                                      system(QJsonObject{{"hdd", error}})}}})),
                       4)
                    .isEmpty());
}

TEST_F(AlarmEngineTest, notices_abilities_and_refused_pushes)
{
    addDevice(4);
    const QJsonObject update{{"version", "2.0"}};
    const QJsonObject snap{{"FaceInfo", QJsonArray{}}};
    // The channel list also holds items to pass over: a null, and CH2, which has a playback flag
    // but no connect status. For CH3 the text "yes" is not a boolean and counts as false, and the
    // empty "intelligent_ability" is left out of the event.
    const QList<AlarmEvent> got = push(ok(QJsonObject{
        {"http_check_update", update},
        {"logInfo", QJsonArray{1, QJsonObject{{"a", 1}}}},
        {"error_code", 7},
        {"type", "disk"},
        {"ai_snap_picture", snap},
        {"autoOpenPreview", true},
        {"alarm_list",
         QJsonArray{QJsonObject{{"channel_alarm",
                                 QJsonArray{QJsonValue(), QJsonObject{{"channel", "CH2"}, {"hide_instant_playback", true}},
                                            QJsonObject{{"channel", "CH3"},
                                                        {"camera_connect_status",
                                                         QJsonObject{{"ability", QJsonArray{"ptz"}},
                                                                     {"intelligent_ability", QJsonArray{}}}},
                                                        {"abilityEx", QJsonObject{{"x", 1}}},
                                                        {"hide_instant_playback", "yes"}}}}}}}}));
    QList<int> types;
    for (const AlarmEvent &e : got)
        types << e.type;
    // The order is the engine's own, not that of the message, since QJsonObject keeps its keys
    // sorted. Type 7 comes twice because each element of the "logInfo" array is sent as its own
    // event.
    EXPECT_EQ(types, (QList<int>{6, 7, 7, 2, 10, 11, 5}));
    EXPECT_EQ(got[0].json, update);
    // An array element is wrapped under "logInfo" again, even when it is a plain number.
    EXPECT_EQ(got[1].json, (QJsonObject{{"logInfo", 1}}));
    // "reason" was not in the push and still appears, as null.
    EXPECT_EQ(got[3].json, (QJsonObject{{"error_code", 7}, {"reason", QJsonValue()}, {"type", "disk"}}));
    EXPECT_EQ(got[4].json, snap);
    EXPECT_EQ(got[5].json, (QJsonObject{{"autoOpenPreview", true}}));
    // Only a channel with a connect status object lists abilities.
    EXPECT_EQ(got[6].json, (QJsonObject{{"channel ability",
                                         QJsonArray{QJsonObject{{"channel", 2},
                                                                {"ability", QJsonArray{"ptz"}},
                                                                {"hide_instant_playback", false},
                                                                {"abilityEx", QJsonObject{{"x", 1}}}}}}}));
    // "logInfo" as an object sends the whole data object.
    const QJsonObject data{{"logInfo", QJsonObject{{"n", 2}}}};
    const QList<AlarmEvent> log = push(ok(data));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].json, data);
    // Refused: "Success" (case matters), a failure, no result, unparsable text.
    const QJsonObject alarm = channels({QJsonObject{{"channel", "CH1"}, {"motion_alarm", true}}});
    // The alarm stays the same and only the result differs, so an empty answer can come from
    // nothing but the result. The default QJsonValue is null and stands for the missing result.
    for (const QJsonValue &result : {QJsonValue("Success"), QJsonValue("fail"), QJsonValue()}) {
        QJsonObject refused = alarm;
        refused.insert("result", result);
        EXPECT_TRUE(push(refused).isEmpty()) << result.toString().toStdString();
    }
    // The text breaks off after the comma, so it goes in raw through report instead of push, which
    // takes a finished object.
    EXPECT_TRUE(report(65502, "{\"result\": \"success\", ").isEmpty());
    // The same alarm with its proper result is still news to the engine, so the refused pushes did
    // not switch motion on for CH1.
    EXPECT_EQ(alarmList(push(alarm)).size(), 1);
}
