// Ability tests: each question reads the login reply, the model flags, the
// channel records or the edition flags at the moment it is asked.
#include "ParamWrapSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <string>

namespace {

// The edition flags live in one process-wide settings object. Holding the reset as a member clears
// them before the test body and again after it, even when an assertion ends the test early, so no
// edition leaks into the next test.
class AbilityTest : public ::testing::Test {
protected:
    EditionReset editions;
};

TEST_F(AbilityTest, binary_recorder_fixture_answers_from_bit_sets)
{
    KvDevParamWrap wrap;
    initWith(wrap, 3, fixture("login_nvr_binary.json"));
    EXPECT_TRUE(wrap.isSupportFaceAlarm());          // word 0 = 192: bit 6
    EXPECT_TRUE(wrap.isSupportFaceOperator());       // bit 7
    EXPECT_TRUE(wrap.isSupportHumanVehicle());       // word 1 = 257: bit 0
    EXPECT_EQ(wrap.getDevFileType(), QStringLiteral("srp6")); // word 1 bit 8
    EXPECT_TRUE(wrap.isTolvaWifiNVR(0));             // word 3 bit 11
    EXPECT_TRUE(wrap.isNewRecordSearch());           // ControlBit2 bit 7
    EXPECT_TRUE(wrap.isNewRecordDownload());         // bit 8
    EXPECT_TRUE(wrap.isSupportRemotePlaybackReverse()); // bit 1
    EXPECT_TRUE(wrap.isSupportSmartSearch());        // ControlBit bit 28
    EXPECT_TRUE(wrap.isLoadImage(5));                // ControlBit bit 0
    EXPECT_TRUE(wrap.isSupportAudio());              // UserSetRight bit 9
    EXPECT_TRUE(wrap.isSupportRemoteLogOP());        // flag and UserSetRight bit 4
    EXPECT_TRUE(wrap.isSupportPir());                // PageControl2 bit 12
    EXPECT_TRUE(wrap.isSupportFtpUpgrade());
    EXPECT_FALSE(wrap.isSupportHttpUpgrade());       // ControlBit bit 25 clear
    EXPECT_TRUE(wrap.haveHttpApiVersion());
    // Starts at 1 so that a write is noticed. The port comes back in 16 bits: 70000 - 65536 =
    // 4464.
    ushort port = 1;
    EXPECT_TRUE(wrap.hasHttpPort(port));
    EXPECT_EQ(port, 4464) << "70000 cut to 16 bits";
    EXPECT_TRUE(wrap.isSupportIOAlarm());
    EXPECT_TRUE(wrap.isChSupportIOAlarm(3));
    // The limit is filled in even when the answer is false: it starts at 0 here and is 8 after the
    // call.
    int limit = 0;
    EXPECT_FALSE(wrap.isLimitPreviewMainStream(limit));
    EXPECT_EQ(limit, 8);
}

TEST_F(AbilityTest, reply_without_control_bit_array)
{
    KvDevParamWrap wrap;
    // With all 32 bits of ControlBit set, a false answer shows that the array questions do not
    // fall back on that word. The qint64 cast keeps 0xFFFFFFFF a positive JSON number. Kinds end
    // at 4, so kind 5 is answered with false, and so is bit 32 of a single word.
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 1}, {"ControlBit", qint64(0xFFFFFFFF)}});
    EXPECT_FALSE(wrap.isSupportFaceAlarm());
    EXPECT_FALSE(wrap.isSupportPicPlayBack());
    EXPECT_FALSE(wrap.isTolvaWifiNVR(0));
    EXPECT_FALSE(wrap.isContentedControlBit(4, 41));
    EXPECT_FALSE(wrap.isContentedControlBit(0, 32)) << "no bit 32 in a 32-bit word";
    EXPECT_TRUE(wrap.isContentedControlBit(0, 31));
    EXPECT_FALSE(wrap.isContentedControlBit(5, 0));
    EXPECT_EQ(wrap.getDevFileType(), QStringLiteral("srp6"));
}

TEST_F(AbilityTest, one_word_control_bit_array)
{
    KvDevParamWrap wrap;
    // 0x840 sets bits 11 and 6 of word 0, which picture playback and the last check read. Word 1
    // is absent, so bits 32 and 41 count as clear. The file type also depends on word 1: an array
    // too short for it gives "normal", whereas the reply with no array at all gives "srp6".
    initWith(wrap, 3, QJsonObject{{"ControlBitArray", QJsonArray{0x840}}});
    EXPECT_EQ(wrap.getDevFileType(), QStringLiteral("normal"));
    EXPECT_FALSE(wrap.isSupportHumanVehicle());
    EXPECT_FALSE(wrap.isContentedControlBit(4, 41));
    EXPECT_TRUE(wrap.isSupportPicPlayBack());
    EXPECT_TRUE(wrap.isContentedControlBit(4, 6));
}

TEST_F(AbilityTest, high_type_0700_turns_face_tests_off)
{
    KvDevParamWrap wrap;
    // The face key is given as true so that the three false answers cannot come from its absence;
    // they come from the 0700 in the low half of HighType.
    initWith(wrap, 4, QJsonObject{{"HighType", 0x4B760700}, {"support_face_config", true}}, true);
    EXPECT_FALSE(wrap.isSupportFaceAlarm());
    EXPECT_FALSE(wrap.isSupportFaceOperator());
    EXPECT_FALSE(wrap.isSupportHumanVehicle());
}

struct TalkCase {
    int ch;
    bool talk;
};

TEST_F(AbilityTest, analog_audio_channels_talk_up_to_the_audio_count)
{
    KvDevParamWrap wrap;
    // Channels 0 to 3 are analog and talk while their number is below AudioNum, so 0 and 1 do and
    // 2 and 3 do not. Channels 4 and 5 are beyond the analog ones and answer from bit 28 of their
    // own record, which is set for 4 alone.
    initWith(wrap, 0, QJsonObject{{"ChannelNum", 6}, {"AnalogChNum", 4}, {"TalkMode", 4}, {"AudioNum", 2}});
    wrap.m_chnInfoList[4]->abilities = 1u << 28;
    for (const TalkCase &c : {TalkCase{0, true}, TalkCase{1, true}, TalkCase{2, false}, TalkCase{3, false},
                              TalkCase{4, true}, TalkCase{5, false}})
        EXPECT_EQ(wrap.isSupportChannelTalk(c.ch), c.talk) << c.ch;
}

TEST_F(AbilityTest, talk_mode_texts)
{
    KvDevParamWrap camera;
    initWith(camera, 4, QJsonObject{{"ChannelNum", 1}, {"TalkMode", 2}});
    int mode = -1;
    EXPECT_EQ(camera.getDevTalkMode(mode, 0), QStringLiteral("full duplex"));
    EXPECT_EQ(mode, 2);

    // The same TalkMode 2 that gives a camera its text gives analog channel 1 of a recorder an
    // empty one. Channel 5 lies past the four analog channels, so bit 29 of its own record
    // decides: half duplex with mode 1, in spite of the device's 2.
    KvDevParamWrap recorder;
    initWith(recorder, 0, QJsonObject{{"ChannelNum", 6}, {"AnalogChNum", 4}, {"TalkMode", 2}});
    recorder.m_chnInfoList[5]->abilities = 1u << 29;
    EXPECT_EQ(recorder.getDevTalkMode(mode, 1), QString());
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(recorder.getDevTalkMode(mode, 5), QStringLiteral("half duplex"));
    EXPECT_EQ(mode, 1);

    KvDevParamWrap old;
    initWith(old, 0, QJsonObject{{"ChannelNum", 2}, {"TalkMode", 3}});
    EXPECT_EQ(old.getDevTalkMode(mode, 1), QStringLiteral("old mode"));

    // Without a TalkMode in the reply, channel -1 gets the old mode with number 0. Channel 9 is
    // past the single channel and still gets a text, not an empty string.
    KvDevParamWrap api;
    initWith(api, 3, QJsonObject{{"ChannelNum", 1}}, true);
    EXPECT_EQ(api.getDevTalkMode(mode, -1), QStringLiteral("old mode"));
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(api.getDevTalkMode(mode, 9), QStringLiteral("half duplex"));
}

TEST_F(AbilityTest, record_tag_follows_the_channel_then_the_reply)
{
    KvDevParamWrap wrap;
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 3}}, true);
    // A record's 1 means yes and 0 means no, while 2 leaves the answer to the reply: false here,
    // where the key is missing, and true below, where support_record_tag is set. Channel 3 has no
    // record and is refused.
    wrap.m_chnInfoList[0]->tagSupport = 2;
    wrap.m_chnInfoList[1]->tagSupport = 1;
    wrap.m_chnInfoList[2]->tagSupport = 0;
    EXPECT_FALSE(wrap.isSupportRecordTag(0));
    EXPECT_TRUE(wrap.isSupportRecordTag(1));
    EXPECT_FALSE(wrap.isSupportRecordTag(2));
    EXPECT_FALSE(wrap.isSupportRecordTag(3));
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 3}, {"support_record_tag", true}}, true);
    // Set again after the second init, so that the check does not depend on records surviving it.
    wrap.m_chnInfoList[0]->tagSupport = 2;
    EXPECT_TRUE(wrap.isSupportRecordTag(0));
}

TEST_F(AbilityTest, zero_channel_has_no_light_setting_or_fisheye)
{
    KvDevParamWrap wrap;
    // Set before init, so that the wrapper already knows of the zero channel when it takes in the
    // reply. With ChannelNum 3 the zero channel is the last index, 2.
    wrap.m_bZeroChn = true;
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 3}}, true);
    // Both features are switched on in every record, so the false answers for channel 2 can come
    // only from its being the zero channel, and channel 1 proves that the flag itself is read.
    for (ChnStatusInfo *r : wrap.m_chnInfoList)
        r->floodlight = r->fisheye = true;
    EXPECT_TRUE(wrap.isSupportLightSetting(1));
    EXPECT_FALSE(wrap.isSupportLightSetting(2));
    EXPECT_FALSE(wrap.isSupportFisheye(2));
    EXPECT_TRUE(wrap.isZeroChn(2));
    EXPECT_FALSE(wrap.isZeroChn(1));
}

TEST_F(AbilityTest, preview_limit)
{
    KvDevParamWrap wrap;
    int limit = 0;
    // A PreviewNum of 0 means no limit, and the number reported is then the channel count, 16. A
    // PreviewNum of 4 is a real limit and is reported as 4. The last reply has no PreviewNum: with
    // isMirad on, this DevType gives a limit of 8, not 16.
    initWith(wrap, 3, QJsonObject{{"PreviewNum", 0}, {"ChannelNum", 16}});
    EXPECT_FALSE(wrap.isLimitPreviewMainStream(limit));
    EXPECT_EQ(limit, 16);
    initWith(wrap, 3, QJsonObject{{"PreviewNum", 4}, {"ChannelNum", 16}});
    EXPECT_TRUE(wrap.isLimitPreviewMainStream(limit));
    EXPECT_EQ(limit, 4);
    KvAppSettings::instance()->isMirad = true;
    initWith(wrap, 3, QJsonObject{{"DevType", QStringLiteral("0x4B76060900140500")}, {"ChannelNum", 16}});
    EXPECT_TRUE(wrap.isLimitPreviewMainStream(limit));
    EXPECT_EQ(limit, 8);
}

TEST_F(AbilityTest, refine_alarm_takes_the_first_set_bit)
{
    // First means lowest: 0x28 holds bits 3 and 5, and the answer is 215 for bit 3, not the 216
    // that bit 5 gives alone. With no bit set, 251 comes back unchanged. Kind 190 is not refined
    // at all, even though bit 3 is set.
    EXPECT_EQ(KvDevParamWrap::refineAlarm(251, 0x28), 215);
    EXPECT_EQ(KvDevParamWrap::refineAlarm(251, 0x20), 216);
    EXPECT_EQ(KvDevParamWrap::refineAlarm(251, 0x800), 207);
    EXPECT_EQ(KvDevParamWrap::refineAlarm(251, 0), 251);
    EXPECT_EQ(KvDevParamWrap::refineAlarm(190, 0x8), 190);
}

TEST_F(AbilityTest, editions_change_answers)
{
    KvDevParamWrap wrap;
    // PageControl2 is 0x20, which is bit 5, so PIR is refused until isTolva is set; the usual PIR
    // bit, 12, stays clear throughout. The wrapper is not initialised again between the questions,
    // so a changed flag must show at once.
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 1}, {"DualtalkShowTag", 1}, {"PageControl2", 0x20}});
    EXPECT_TRUE(wrap.isSupportDevTalk());
    EXPECT_FALSE(wrap.isSupportPir());
    KvAppSettings::instance()->isTolva = true;
    EXPECT_FALSE(wrap.isSupportDevTalk());
    EXPECT_TRUE(wrap.isSupportPir());
    // One edition is cleared before the next is set, so each answer belongs to a single flag.
    KvAppSettings::instance()->isTolva = false;
    KvAppSettings::instance()->isMirad = true;
    EXPECT_TRUE(wrap.isSupportHttpUpgrade());
    wrap.m_DeviceNameType = kvmirad::wirelessKits().first();
    EXPECT_TRUE(wrap.isMiradWireless());
}

TEST_F(AbilityTest, api_camera_fixture_answers_from_named_keys)
{
    KvDevParamWrap wrap;
    initWith(wrap, 4, fixture("login_ipc_api.json"), true);
    EXPECT_TRUE(wrap.isIPCDevice());
    EXPECT_TRUE(wrap.isSupportMainStream(7));
    EXPECT_TRUE(wrap.isSupportAudio());
    EXPECT_TRUE(wrap.isSupportDevTalk());
    EXPECT_TRUE(wrap.isSupportFaceAlarm());
    EXPECT_TRUE(wrap.isNewRecordSearch());
    EXPECT_TRUE(wrap.isSupportSmartSearch()) << "read through a variant: 1 is true";
    EXPECT_TRUE(wrap.isSupportPir());
    EXPECT_TRUE(wrap.isSupportPTZCtr());
    EXPECT_FALSE(wrap.isBatterypowered(0));
    EXPECT_FALSE(wrap.isSupportChannelTalk(0));
    EXPECT_EQ(wrap.isNewOrOldPTZVersion(), 0);
    // A fourth stream is a matter of the channel record: the same wrapper, with the same reply,
    // changes its answer once the record's flag is set.
    EXPECT_FALSE(wrap.isSupportFourthstream(0));
    wrap.m_chnInfoList[0]->fourthstream = true;
    EXPECT_TRUE(wrap.isSupportFourthstream(0));
}

// Which word and bit each binary-protocol question reads. "ControlBitArray"
// rows give the bit across the whole array (word bit/32, bit bit%32).
struct BitRow {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold just
    // letters, digits and underscores.
    const char *name;
    int devType;
    const char *key;
    // For the array, 139 means word 4, bit 11, as 4 * 32 + 11 = 139. For the single words it stays
    // within 0 to 31.
    int bit;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    bool (*ask)(const KvDevParamWrap &);
};

const BitRow kBitRows[] = {
    {"new_record_search", 3, "ControlBit2", 7, [](const KvDevParamWrap &w) { return w.isNewRecordSearch(); }},
    {"new_record_download", 3, "ControlBit2", 8, [](const KvDevParamWrap &w) { return w.isNewRecordDownload(); }},
    {"reverse_playback", 3, "ControlBit2", 1, [](const KvDevParamWrap &w) { return w.isSupportRemotePlaybackReverse(); }},
    {"smart_search", 3, "ControlBit", 28, [](const KvDevParamWrap &w) { return w.isSupportSmartSearch(); }},
    {"ipc_sd_card", 4, "ControlBit", 2, [](const KvDevParamWrap &w) { return w.isIPCSupportSDCard(); }},
    {"http_upgrade", 3, "ControlBit", 25, [](const KvDevParamWrap &w) { return w.isSupportHttpUpgrade(); }},
    {"intel_analysis", 3, "PageControl2", 3, [](const KvDevParamWrap &w) { return w.isSupportIntelAnalysis(); }},
    {"pir", 3, "PageControl2", 12, [](const KvDevParamWrap &w) { return w.isSupportPir(); }},
    {"ipc_loudspeaker", 4, "PageControl2", 28, [](const KvDevParamWrap &w) { return w.isSupportLoudSpeaker(0); }},
    {"audio", 3, "UserSetRight", 9, [](const KvDevParamWrap &w) { return w.isSupportAudio(); }},
    {"face_alarm", 3, "ControlBitArray", 6, [](const KvDevParamWrap &w) { return w.isSupportFaceAlarm(); }},
    {"face_operator", 3, "ControlBitArray", 7, [](const KvDevParamWrap &w) { return w.isSupportFaceOperator(); }},
    {"pic_playback", 3, "ControlBitArray", 11, [](const KvDevParamWrap &w) { return w.isSupportPicPlayBack(); }},
    {"json_remote_log", 3, "ControlBitArray", 23, [](const KvDevParamWrap &w) { return w.isSupportJsonQueryRemoteLog(); }},
    {"human_vehicle", 3, "ControlBitArray", 32, [](const KvDevParamWrap &w) { return w.isSupportHumanVehicle(); }},
    {"confirm_permission", 3, "ControlBitArray", 41, [](const KvDevParamWrap &w) { return w.isSupportDevConfirmPermission(); }},
    {"wifi_nvr", 3, "ControlBitArray", 107, [](const KvDevParamWrap &w) { return w.isTolvaWifiNVR(0); }},
    {"person", 3, "ControlBitArray", 139, [](const KvDevParamWrap &w) { return w.isSupportPerson(); }},
    // A camera offers the mobile stream while bit 6 is clear.
    {"ipc_no_mobile_stream", 4, "PageControl2", 6, [](const KvDevParamWrap &w) { return !w.isSupportMobileStream(0); }},
    {"sub_stream_type", 3, "PageControl", 11, [](const KvDevParamWrap &w) { return w.isSupportSubstreamType(); }},
};

class AbilityBitTest : public ::testing::TestWithParam<BitRow> {
protected:
    // Needed here too, since an edition flag left on could answer a question such as PIR without
    // its bit.
    EditionReset editions;

    // A reply whose word under `key` holds `word` at the row's bit position and
    // `others` in every other word of the array.
    static QJsonObject reply(const BitRow &row, quint32 word, quint32 others)
    {
        QJsonObject r{{"ChannelNum", 1}};
        if (QLatin1String(row.key) == QLatin1String("ControlBitArray")) {
            QJsonArray words;
            // Five words reach up to bit 159, enough for the highest row, 139. A row beyond that
            // needs a longer array, or its bit would never be placed.
            for (int i = 0; i < 5; ++i)
                words.append(qint64(i == row.bit / 32 ? word : others));
            r.insert(QStringLiteral("ControlBitArray"), words);
        } else {
            // A single word has no neighbours, so `others` plays no part here.
            r.insert(QLatin1String(row.key), qint64(word));
        }
        return r;
    }
};

TEST_P(AbilityBitTest, reads_exactly_its_bit)
{
    const BitRow row = GetParam();
    // Bit 139 gives 1u << 11 = 0x800. The unsigned 1 keeps a shift by 31 well defined.
    const quint32 only = 1u << (row.bit % 32);
    KvDevParamWrap alone;
    initWith(alone, row.devType, reply(row, only, 0));
    EXPECT_TRUE(row.ask(alone)) << "only bit " << row.bit << " of " << row.key;
    KvDevParamWrap rest;
    // The inverse reply: the row's bit is the one clear bit in the whole key, neighbouring words
    // included. A question that reads a wrong bit or a wrong word, or tests a mask wider than one
    // bit, would answer true here.
    initWith(rest, row.devType, reply(row, ~only, 0xFFFFFFFFu));
    EXPECT_FALSE(row.ask(rest)) << "every bit but " << row.bit << " of " << row.key;
    // Bit sets are unsigned: a word with bit 31 set still shows its other bits.
    KvDevParamWrap every;
    initWith(every, row.devType, reply(row, 0xFFFFFFFFu, 0xFFFFFFFFu));
    EXPECT_TRUE(row.ask(every)) << "bit " << row.bit << " among all 32 bits of " << row.key;
}

INSTANTIATE_TEST_SUITE_P(Bits, AbilityBitTest, ::testing::ValuesIn(kBitRows),
                         [](const auto &info) { return std::string(info.param.name); });

struct ControlBitCase {
    qulonglong kind;
    qulonglong bit;
};

class ControlBitTest : public ::testing::TestWithParam<ControlBitCase> {
protected:
    EditionReset editions;
};

// Bit n of a word kind (kinds 0..3) or of the word array seen as one bit
// string (kind 4, word n / 32), with bit 31 set in every word beside it.
TEST_P(ControlBitTest, finds_its_bit_in_the_right_word_and_byte)
{
    // The index is the kind, so the order matters. Kind 4 never indexes this table, because the
    // array branch below takes it first.
    static const char *const keys[] = {"ControlBit", "ControlBit2", "PageControl", "PageControl2"};
    const ControlBitCase c = GetParam();
    auto replyWith = [&](bool set) {
        QJsonObject r{{"ChannelNum", 1}};
        // The tested bit, or nothing, with bit 31 added as noise unless that is the tested bit.
        // For bit 139 the word is 0x80000800 when set and 0x80000000 when clear; for bit 63 it is
        // 0x80000000 or 0.
        const quint32 word = (set ? 1u << (c.bit % 32) : 0u) | (c.bit % 32 == 31 ? 0u : 0x80000000u);
        if (c.kind == 4) {
            QJsonArray words;
            // Six words cover bits 0 to 191; the highest case, 190, is bit 30 of the last word.
            for (qulonglong i = 0; i < 6; ++i)
                words.append(qint64(i == c.bit / 32 ? word : 0x80000000u));
            r.insert(QStringLiteral("ControlBitArray"), words);
        } else {
            r.insert(QLatin1String(keys[c.kind]), qint64(word));
        }
        return r;
    };
    KvDevParamWrap set;
    initWith(set, 3, replyWith(true));
    EXPECT_TRUE(set.isContentedControlBit(c.kind, c.bit)) << c.kind << "/" << c.bit;
    KvDevParamWrap clear;
    initWith(clear, 3, replyWith(false));
    EXPECT_FALSE(clear.isContentedControlBit(c.kind, c.bit)) << c.kind << "/" << c.bit;
    if (c.kind == 4) {
        // The following bit is clear except where it is a bit 31, which carries the noise: after
        // 190 comes 191, so that case is skipped. After 31 comes 32, bit 0 of the next word, which
        // is clear.
        if ((c.bit + 1) % 32 != 31) {
            EXPECT_FALSE(set.isContentedControlBit(4, c.bit + 1)) << "the next bit is its own";
        }
        // The same bit position one word past the end: for 139 this is 192 + 11 = 203, in word 6
        // of an array whose last word is 5.
        EXPECT_FALSE(set.isContentedControlBit(4, 6 * 32 + c.bit % 32)) << "past the array";
    }
}

// The array cases sit on both sides of byte and word edges: 7 and 8, 31 and 32, 63 and 64.
INSTANTIATE_TEST_SUITE_P(
    Bits, ControlBitTest,
    ::testing::Values(ControlBitCase{0, 0}, ControlBitCase{0, 7}, ControlBitCase{1, 8}, ControlBitCase{2, 11},
                      ControlBitCase{3, 31}, ControlBitCase{4, 0}, ControlBitCase{4, 7}, ControlBitCase{4, 8},
                      ControlBitCase{4, 31}, ControlBitCase{4, 32}, ControlBitCase{4, 63}, ControlBitCase{4, 64},
                      ControlBitCase{4, 139}, ControlBitCase{4, 190}));

TEST_F(AbilityTest, data_time_is_formatted_month_first)
{
    // No init is needed for this question. Month 2 shows the padding to two digits.
    KvDevParamWrap wrap;
    DateTime time;
    time.year = 2024;
    time.month = 2;
    time.day = 29;
    time.hour = 23;
    time.minute = 59;
    time.second = 58;
    EXPECT_EQ(wrap.getDataTime(time), QStringLiteral("02-29-2024 23:59:58"));
}

} // namespace
