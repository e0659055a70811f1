// Ability wrapper: login-reply parsing, channel status JSON and ability arrays.
#include "ParamWrapSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(ParamWrapInit, binary_recorder_reply_sets_model_flags_and_channels)
{
    EditionReset editions;
    KvDevParamWrap wrap;
    const QJsonObject reply = fixture("login_nvr_binary.json");
    // Init accepts an empty object without complaint, as the truncated-reply test shows. Stopping
    // here keeps an unreadable fixture from looking like a row of parsing errors below.
    ASSERT_FALSE(reply.isEmpty());
    initWith(wrap, 3, reply);
    EXPECT_EQ(wrap.m_DeviceNameType, QStringLiteral("NVR-8CH"));
    EXPECT_EQ(wrap.m_nUiType, 5);
    EXPECT_TRUE(wrap.m_bType3120101);
    EXPECT_TRUE(wrap.m_bWirelessDev);
    EXPECT_TRUE(wrap.m_bWirelessBattery);
    EXPECT_FALSE(wrap.m_bNormalWireless);
    EXPECT_TRUE(wrap.m_bAlarmInValid);
    EXPECT_TRUE(wrap.m_bFirstStatus);
    // Both lists must hold one record per channel. These are ASSERTs because the loop below reads
    // channels 0 to 7 by index.
    ASSERT_EQ(wrap.m_chnInfoList.size(), 8);
    ASSERT_EQ(wrap.m_intelList.size(), 8);
    // Digital channels are not online until their status arrives.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(wrap.getChState(i), 0);
    EXPECT_TRUE(wrap.isSupportSubstreamType());
}

// With 8 channels and 8 of them analog, every channel starts in state 2 without any status JSON.
// That is the same value the status test gets from an online code of 1.
TEST(ParamWrapInit, analog_recorder_marks_all_channels_online)
{
    KvDevParamWrap wrap;
    initWith(wrap, 0, QJsonObject{{"ChannelNum", 8}, {"AnalogChNum", 8}});
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(wrap.getChState(i), 2);
    // Here the analog count, 4, is below the channel count, 5, so the blanket online mark does not
    // apply. Channels 0 to 3 start at 0, and index 4, the zero channel at the end of the list,
    // starts at 2. The flag is set before init so that init can take it into account.
    KvDevParamWrap mixed;
    mixed.m_bZeroChn = true;
    initWith(mixed, 0, QJsonObject{{"ChannelNum", 5}, {"AnalogChNum", 4}});
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mixed.getChState(i), 0);
    EXPECT_EQ(mixed.getChState(4), 2);
}

// Going from 4 channels to 2 must not shrink the list. Record 1 lies inside the new count, so it
// is reset apart from its record state: recState stays 7 and motionFlag falls back to 0. Record 3
// lies beyond the new count and is left untouched, so its motionFlag stays 1.
TEST(ParamWrapInit, second_init_keeps_surplus_records_and_record_states_only)
{
    KvDevParamWrap wrap;
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 4}});
    wrap.m_chnInfoList[1]->recState = 7;
    wrap.m_chnInfoList[1]->motionFlag = 1;
    wrap.m_chnInfoList[3]->motionFlag = 1;
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 2}});
    ASSERT_EQ(wrap.m_chnInfoList.size(), 4);
    EXPECT_EQ(wrap.getRecordState(1), 7);
    EXPECT_EQ(wrap.m_chnInfoList[1]->motionFlag, 0);
    EXPECT_EQ(wrap.m_chnInfoList[3]->motionFlag, 1);
}

// One row of hardware codes and the three flags they must give. The name becomes part of the
// generated test name, so it has to be unique and may hold only letters, digits and underscores.
struct ModelCase {
    const char *name;
    qint64 high;
    qint64 low;
    bool wireless;
    bool battery;
    bool normal;
};

class ModelFlagTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelFlagTest, hardware_codes_give_wireless_flags)
{
    const ModelCase c = GetParam();
    KvDevParamWrap wrap;
    // The reply carries nothing but the two codes, so the flags have to come from that pair and
    // not from a model name or a channel count.
    initWith(wrap, 3, QJsonObject{{"HighType", c.high}, {"LowType", c.low}});
    EXPECT_EQ(wrap.isWirelessDev(), c.wireless);
    EXPECT_EQ(wrap.isWirelessBattery(), c.battery);
    EXPECT_EQ(wrap.isNormalWireless(), c.normal);
}

// Three rows share the high code 0x11111111 and vary the low one: 0x04000000 and 0x05FFFFFF count
// as wireless, while 0x06000000, one step past the upper bound, gives no flag. The two kit rows
// share a high code as well, yet only low code 0x03120101 adds the battery flag, so the low code
// decides there.
INSTANTIATE_TEST_SUITE_P(
    Models, ModelFlagTest,
    ::testing::Values(ModelCase{"kit_3120101", 0x4B760305, 0x03120101, true, true, false},
                      ModelCase{"any_high_low_in_wireless_range", 0x11111111, 0x04000000, true, false, false},
                      ModelCase{"range_upper_bound", 0x11111111, 0x05FFFFFF, true, false, false},
                      ModelCase{"above_range", 0x11111111, 0x06000000, false, false, false},
                      ModelCase{"normal_wireless_71E", 0x4B76030A, 0x071E0100, false, false, true},
                      ModelCase{"kit_0120105_checks_itself", 0x4B760305, 0x00120105, true, false, false},
                      ModelCase{"high_0700_face_off", 0x4B760700, 0x02120900, true, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ParamWrapInit, api_models_of_the_no_sub_stream_list_lose_the_sub_stream_type_in_every_edition)
{
    EditionReset editions; // no edition flag set
    // Pins the length of the list. Without it an empty list would let the loop below pass without
    // checking a single model.
    ASSERT_EQ(kvmirad::noSubStreamType().size(), 3);
    for (const QString &model : kvmirad::noSubStreamType()) {
        KvDevParamWrap wrap;
        initWith(wrap, 3, QJsonObject{{"device_type", model}, {"ChannelNum", 4}}, true);
        EXPECT_FALSE(wrap.isSupportSubstreamType()) << model.toStdString();
    }
    KvDevParamWrap other;
    initWith(other, 3, QJsonObject{{"device_type", "NVR-8CH"}, {"ChannelNum", 4}}, true);
    EXPECT_TRUE(other.isSupportSubstreamType());
    // The list is compared exactly: another spelling of a listed model keeps the type.
    KvDevParamWrap spelled;
    // This works only while the first listed model contains a capital letter. Otherwise toLower()
    // returns the listed spelling itself and the check below fails.
    initWith(spelled, 3, QJsonObject{{"device_type", kvmirad::noSubStreamType().first().toLower()}}, true);
    EXPECT_TRUE(spelled.isSupportSubstreamType());
}

TEST(ParamWrapInit, alarm_input_count_outside_1_to_16_clears_validity)
{
    // 0 and 17 lie one step outside the range, and the second loop takes the two ends, 1 and 16,
    // which are valid. A new wrapper for each count keeps one result from carrying over to the
    // next.
    for (int count : {0, 17, -1}) {
        KvDevParamWrap wrap;
        initWith(wrap, 3, QJsonObject{{"AlarmInNum", count}});
        EXPECT_FALSE(wrap.m_bAlarmInValid) << count;
    }
    for (int count : {1, 16}) {
        KvDevParamWrap wrap;
        initWith(wrap, 3, QJsonObject{{"AlarmInNum", count}});
        EXPECT_TRUE(wrap.m_bAlarmInValid) << count;
    }
}

TEST(ParamWrapInit, truncated_or_hostile_reply_loses_no_existing_channel)
{
    KvDevParamWrap wrap;
    initWith(wrap, 3, fixture("login_nvr_binary.json"));
    // A marker value: the list size alone would not show whether the record's content came through
    // the next init.
    wrap.m_chnInfoList[2]->recState = 3;
    // A cut-off reply does not parse: an empty object creates no records and keeps the old ones.
    const QJsonObject truncated = fixture("login_truncated.json");
    EXPECT_TRUE(truncated.isEmpty());
    initWith(wrap, 3, truncated);
    ASSERT_EQ(wrap.m_chnInfoList.size(), 8);
    EXPECT_EQ(wrap.getRecordState(2), 3);
    // The model name follows the latest reply, even an empty one, while the channel records
    // outlive it. After such a reply the wrapper holds 8 channels and no name.
    EXPECT_TRUE(wrap.m_DeviceNameType.isEmpty());

    // Starts from a new wrapper, so the empty channel list proves that this reply created no
    // records; there were no older ones to keep.
    KvDevParamWrap hostile;
    initWith(hostile, 3, fixture("login_hostile.json"));
    EXPECT_TRUE(hostile.m_chnInfoList.isEmpty());
    EXPECT_TRUE(hostile.m_DeviceNameType.isEmpty());
    EXPECT_FALSE(hostile.m_bAlarmInValid);
    EXPECT_FALSE(hostile.isSupportFaceAlarm());
    // The file type still has a value when the reply yields no model name and no channels.
    EXPECT_EQ(hostile.getDevFileType(), QStringLiteral("srp6"));
}

TEST(ParamWrapStatus, online_codes_map_and_signal_only_on_change)
{
    KvDevParamWrap wrap;
    wrap.m_bZeroChn = true;
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 4}});
    // Attached after init, so the count covers only what setChStatus emits.
    QSignalSpy spy(&wrap, &KvDevParamWrap::updateChState);
    // Five entries for four channels: the surplus one must do no harm. Code 5 becomes state 7, 2
    // becomes 255 and 1 becomes 2. The fourth entry says 0, but it falls on the zero channel, the
    // last in the list, which keeps state 2.
    QJsonArray channels{QJsonObject{{"online", 5}, {"dwChannelNo", 11}}, QJsonObject{{"online", 2}},
                        QJsonObject{{"online", 1}}, QJsonObject{{"online", 0}}, QJsonObject{{"online", 1}}};
    wrap.setChStatus(QJsonObject{{"channel status", channels}});
    EXPECT_EQ(wrap.getChState(0), 7);
    EXPECT_EQ(wrap.getChState(1), 255);
    EXPECT_EQ(wrap.getChState(2), 2);
    EXPECT_EQ(wrap.getChState(3), 2) << "the zero channel stays online";
    EXPECT_EQ(wrap.m_chnInfoList[0]->dwChannelNo, 11);
    ASSERT_EQ(spy.count(), 1);
    // One signal with -1 in place of a channel index stands for the whole update, although several
    // channels changed.
    EXPECT_EQ(spy.at(0).at(0).toInt(), -1);
    // The same JSON again changes no state, so the signal count must stay at 1.
    wrap.setChStatus(QJsonObject{{"channel status", channels}});
    EXPECT_EQ(spy.count(), 1);
    // The last status JSON survives a re-login.
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 4}});
    // State 7 can only come from the earlier status JSON, because the login reply holds just a
    // channel count.
    EXPECT_EQ(wrap.getChState(0), 7);
}

TEST(ParamWrapStatus, http_channel_information_fills_states_and_abilities)
{
    KvDevParamWrap wrap;
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 4}});
    QSignalSpy spy(&wrap, &KvDevParamWrap::updateChState);
    wrap.initChnStatus(fixture("channel_info_success.json"));
    EXPECT_EQ(wrap.getChState(0), 2);
    EXPECT_EQ(wrap.getChState(1), 6);
    // A state name that is not recognised ends up as 255 rather than leaving the old state in
    // place.
    EXPECT_EQ(wrap.getChState(2), 255) << "state names are case-sensitive";
    EXPECT_EQ(wrap.getChState(3), 7);
    const ChnStatusInfo *ch0 = wrap.m_chnInfoList[0];
    EXPECT_TRUE(ch0->fisheye);
    EXPECT_TRUE(ch0->floodlight);
    EXPECT_TRUE(ch0->floodlightDisable);
    EXPECT_TRUE(ch0->ptz3D);
    // The 3D ability does not imply the plain one: they are separate strings with separate flags.
    EXPECT_FALSE(ch0->ptz);
    EXPECT_TRUE(ch0->hideInstantPlayback);
    EXPECT_EQ(ch0->tagSupport, 0);
    EXPECT_TRUE(wrap.isSupportCrossCount(0));
    const ChnStatusInfo *ch1 = wrap.m_chnInfoList[1];
    EXPECT_FALSE(ch1->audioAlarm) << "AudioAlarm is compared with its case";
    EXPECT_FALSE(ch1->ptz) << "Ptz is compared with its case";
    EXPECT_EQ(ch1->tagSupport, 1);
    EXPECT_EQ(wrap.m_chnInfoList[3]->tagSupport, 2);
    // A whole reply gives one signal, not one per channel.
    EXPECT_EQ(spy.count(), 1);
}

TEST(ParamWrapStatus, failed_or_empty_channel_information)
{
    KvDevParamWrap wrap;
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 2}});
    // None of the state mappings tested here yields 9, so reading 9 back proves that the failed
    // replies did not touch the record.
    wrap.m_chnInfoList[0]->state = 9;
    QSignalSpy spy(&wrap, &KvDevParamWrap::updateChState);
    wrap.initChnStatus(QJsonObject{{"result", "fail"}});
    wrap.initChnStatus(QJsonObject{});
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(wrap.getChState(0), 9);
    // Success without any channel data still emits the signal, so listeners cannot take it as
    // proof that a state changed.
    wrap.initChnStatus(QJsonObject{{"result", "success"}});
    EXPECT_EQ(spy.count(), 1);
}

struct AbilityCase {
    const char *ability;
    // A pointer to member lets a row name the flag it expects, so one test body can serve all the
    // strings.
    bool ChnStatusInfo::*flag; // null: sets nothing
};

class AbilityStringTest : public ::testing::TestWithParam<AbilityCase> {};

TEST_P(AbilityStringTest, each_string_sets_at_most_its_own_flag)
{
    const AbilityCase c = GetParam();
    KvDevParamWrap wrap;
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 1}});
    wrap.AnalysisAbilityArray(0, QJsonArray{QString::fromLatin1(c.ability)});
    const ChnStatusInfo &r = *wrap.m_chnInfoList[0];
    // A stray flag is noticed only if it is listed here, so a new ability flag on the record needs
    // an entry too.
    bool ChnStatusInfo::*all[] = {&ChnStatusInfo::fisheye, &ChnStatusInfo::faceAlarm, &ChnStatusInfo::mainstream,
                                  &ChnStatusInfo::substream, &ChnStatusInfo::mobilestream, &ChnStatusInfo::fourthstream,
                                  &ChnStatusInfo::floodlight, &ChnStatusInfo::speaker, &ChnStatusInfo::talkHalf,
                                  &ChnStatusInfo::talkFull, &ChnStatusInfo::audioAlarm, &ChnStatusInfo::redBlueLight,
                                  &ChnStatusInfo::notAutoReconnect, &ChnStatusInfo::ptz, &ChnStatusInfo::ptz3D,
                                  &ChnStatusInfo::iris, &ChnStatusInfo::color, &ChnStatusInfo::floodlightDisable,
                                  &ChnStatusInfo::redBlueLightDisable, &ChnStatusInfo::audioAlarmDisable};
    // The comparison gives the expected value: true for the row's own flag, false for the others.
    // A null pointer to member equals none of the entries, so a row such as "audioalarm" expects
    // every flag to be false.
    for (auto flag : all)
        EXPECT_EQ(r.*flag, flag == c.flag) << c.ability;
}

// Case handling differs by ability: "FLOODLIGHT" matches, while "audioalarm" and "PTZ" do not. A
// Disable string must not set the plain flag as well. "mainstream+substream" is a single string
// and sets mainstream alone, and "fourthstream" sets nothing although the record has a field of
// that name.
INSTANTIATE_TEST_SUITE_P(
    Strings, AbilityStringTest,
    ::testing::Values(AbilityCase{"fisheye", &ChnStatusInfo::fisheye}, AbilityCase{"FLOODLIGHT", &ChnStatusInfo::floodlight},
                      AbilityCase{"FloodlightDisable", &ChnStatusInfo::floodlightDisable},
                      AbilityCase{"AudioAlarm", &ChnStatusInfo::audioAlarm}, AbilityCase{"audioalarm", nullptr},
                      AbilityCase{"AudioAlarmDisable", &ChnStatusInfo::audioAlarmDisable},
                      AbilityCase{"ptz_3d", &ChnStatusInfo::ptz3D}, AbilityCase{"PTZ", nullptr},
                      AbilityCase{"Ptz", &ChnStatusInfo::ptz}, AbilityCase{"fourthstream", nullptr},
                      AbilityCase{"RedBlueLightDisable", &ChnStatusInfo::redBlueLightDisable},
                      AbilityCase{"mainstream+substream", &ChnStatusInfo::mainstream}));

TEST(ParamWrapAbility, channel_outside_the_list_is_ignored)
{
    KvDevParamWrap wrap;
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 1}});
    wrap.AnalysisAbilityArray(-1, QJsonArray{"Fisheye"});
    // Index 1 is the first one past a list of one record, so this checks the upper bound exactly;
    // the call before it checks below zero.
    wrap.AnalysisAbilityArray(1, QJsonArray{"Fisheye"});
    wrap.AnalysisIntelligentArray(5, QJsonArray{"HeatMap"});
    EXPECT_FALSE(wrap.m_chnInfoList[0]->fisheye);
    // Intelligent abilities match here in lower and in upper case. "TEMPMEAS" gives measurement
    // without fire detection, so those two answers must stay separate.
    wrap.AnalysisIntelligentArray(0, QJsonArray{"heatmap", "TEMPMEAS"});
    EXPECT_TRUE(wrap.isSupportHeatMap(0));
    EXPECT_TRUE(wrap.isSupportMeasurement(0));
    EXPECT_FALSE(wrap.isSupportFireDetection(0));
}

} // namespace
