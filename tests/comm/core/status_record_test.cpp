// Binary status records of the line's devices, decoded field by field;
// short records read as if padded with zero bytes.
#include "ParamWrapSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A little-endian record builder.
struct Record {
    explicit Record(int size) : bytes(size, 0) {}
    Record &u8(int offset, quint8 v)
    {
        bytes[offset] = char(v);
        return *this;
    }
    Record &u32(int offset, quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = char((v >> (8 * i)) & 0xFF);
        return *this;
    }
    Record &text(int offset, const char *t)
    {
        std::memcpy(bytes.data() + offset, t, std::strlen(t));
        return *this;
    }
    QByteArray bytes;
};

void feed(KvDevParamWrap &wrap, int kind, QByteArray bytes) { wrap.inputStrcut(kind, bytes.data(), bytes.size()); }

TEST(StatusRecord, channel_status_full_layout_honours_the_validity_byte)
{
    KvDevParamWrap wrap;
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 4}, {"GetAlarmChns", 0}});
    QSignalSpy query(&wrap, &KvDevParamWrap::queryDevStatus);
    QSignalSpy state(&wrap, &KvDevParamWrap::updateChState);
    feed(wrap, 190, Record(616).u32(0, 1).u32(4, 2).u8(16, 2).u8(19, 0).u32(24, 0x400).u8(564, 1).bytes);
    EXPECT_EQ(wrap.getRecordState(1), 0);
    EXPECT_EQ(wrap.getChState(1), 2);
    EXPECT_TRUE(wrap.isSupportPTZCtrForCh(1));
    EXPECT_TRUE(wrap.isBatterypowered(1));
    EXPECT_EQ(query.count(), 1);
    ASSERT_EQ(state.count(), 1);
    EXPECT_EQ(state.at(0).at(0).toInt(), 1);
    EXPECT_EQ(state.at(0).at(1).toInt(), 0);
    feed(wrap, 190, Record(616).u32(0, 1).u32(4, 255).u8(16, 2).u8(19, 1).bytes);
    EXPECT_EQ(wrap.getRecordState(1), 2);
    EXPECT_EQ(wrap.getChState(1), 255);
    EXPECT_EQ(query.count(), 1) << "only an online channel asks for the device status";
    EXPECT_EQ(state.count(), 2);
}

TEST(StatusRecord, channel_status_compact_layout_ignores_channels_outside)
{
    KvDevParamWrap wrap;
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 2}, {"GetAlarmChns", 1}});
    QSignalSpy state(&wrap, &KvDevParamWrap::updateChState);
    feed(wrap, 190, Record(36).u32(0, 0xFFFFFFFF).u32(4, 2).bytes);
    feed(wrap, 190, Record(36).u32(0, 3).u32(4, 2).bytes);
    feed(wrap, 190, Record(36).u32(0, 2).u32(4, 2).bytes);
    EXPECT_EQ(state.count(), 0);
    feed(wrap, 190, Record(36).u32(0, 1).u32(4, 6).u32(20, 0x80000).u8(28, 9).bytes);
    EXPECT_EQ(wrap.getChState(1), 6);
    EXPECT_EQ(wrap.m_chnInfoList[1]->ipcDevTypeFlag, 9);
    EXPECT_TRUE(wrap.isSupportFisheye(1));
    EXPECT_EQ(state.count(), 1);
}

TEST(StatusRecord, device_status_reads_extension_words_for_high_channels)
{
    KvDevParamWrap wrap;
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 40}});
    Record r(2220);
    r.u8(300 + 2, 5).u32(20, 1u << 2).u8(449, 6).u32(384, 1u << 1).u32(416, 1u << 1).u8(36, 1);
    feed(wrap, 610, r.bytes);
    EXPECT_EQ(wrap.getRecordState(2), 5);
    EXPECT_TRUE(wrap.getRecFlag(2, 191));
    EXPECT_EQ(wrap.getRecordState(33), 6);
    EXPECT_TRUE(wrap.getRecFlag(33, 191));
    EXPECT_TRUE(wrap.getRecFlag(33, 192));
    EXPECT_FALSE(wrap.getRecFlag(32, 191));
    EXPECT_TRUE(wrap.getRecFlag(39, 213));
    EXPECT_FALSE(wrap.getRecFlag(2, 189));
    EXPECT_EQ(wrap.m_chnInfoList[33]->vlossState, 0);
}

// Where kind 610 keeps channel i: the low words and bytes for channels 0..31,
// the extension arrays (word i / 32 - 1, byte i - 32) above.
struct DeviceStatusPlace {
    int channel;
    int recByte;
    int motionWord;
    int ioWord;
    int pirWord;
    int alarm194Word;
};

class DeviceStatusChannelTest : public ::testing::TestWithParam<DeviceStatusPlace> {};

TEST_P(DeviceStatusChannelTest, each_item_of_a_channel_comes_from_its_own_bit_and_byte)
{
    const DeviceStatusPlace p = GetParam();
    KvDevParamWrap wrap;
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 256}});
    const quint32 bitMask = 1u << (p.channel % 32);
    Record r(2220);
    r.u8(p.recByte, 7).u32(p.motionWord, bitMask).u32(p.ioWord, bitMask).u32(p.pirWord, bitMask)
        .u32(p.alarm194Word, bitMask);
    feed(wrap, 610, r.bytes);
    EXPECT_EQ(wrap.getRecordState(p.channel), 7);
    EXPECT_TRUE(wrap.getRecFlag(p.channel, 191)) << "motion";
    EXPECT_TRUE(wrap.getRecFlag(p.channel, 192)) << "sensor input";
    EXPECT_TRUE(wrap.getRecFlag(p.channel, 187)) << "PIR";
    EXPECT_TRUE(wrap.getRecFlag(p.channel, 194)) << "alarm kind 194";
    // The neighbours read other bits and bytes (a word read in the wrong byte
    // order would move channel 8's bit to another channel).
    for (int other : {p.channel - 1, p.channel + 1, p.channel ^ 8, p.channel ^ 24}) {
        if (other < 0 || other >= 256 || other == p.channel)
            continue;
        EXPECT_EQ(wrap.getRecordState(other), 0) << other;
        EXPECT_FALSE(wrap.getRecFlag(other, 191)) << other;
        EXPECT_FALSE(wrap.getRecFlag(other, 192)) << other;
        EXPECT_FALSE(wrap.getRecFlag(other, 187)) << other;
        EXPECT_FALSE(wrap.getRecFlag(other, 194)) << other;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Channels, DeviceStatusChannelTest,
    ::testing::Values(DeviceStatusPlace{0, 300, 20, 28, 1412, 344}, DeviceStatusPlace{7, 307, 20, 28, 1412, 344},
                      DeviceStatusPlace{8, 308, 20, 28, 1412, 344}, DeviceStatusPlace{31, 331, 20, 28, 1412, 344},
                      DeviceStatusPlace{32, 448, 384, 416, 704, 348}, DeviceStatusPlace{63, 479, 384, 416, 704, 348},
                      DeviceStatusPlace{64, 480, 388, 420, 708, 352},
                      DeviceStatusPlace{255, 671, 408, 440, 728, 372}),
    [](const auto &info) { return "channel_" + std::to_string(info.param.channel); });

TEST(StatusRecord, video_loss_is_signalled_only_by_the_first_report)
{
    KvDevParamWrap wrap;
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 4}});
    QSignalSpy loss(&wrap, &KvDevParamWrap::videoLossReq);
    QSignalSpy hdd(&wrap, &KvDevParamWrap::hddAlaramSig);
    feed(wrap, 610, Record(2220).u32(32, 0b0101).bytes);
    ASSERT_EQ(loss.count(), 2);
    EXPECT_TRUE(loss.at(0).at(0).toBool());
    EXPECT_EQ(loss.at(0).at(1).toInt(), 0);
    EXPECT_EQ(loss.at(1).at(1).toInt(), 2);
    feed(wrap, 610, Record(2220).u32(32, 0b0101).bytes);
    EXPECT_EQ(loss.count(), 2);
    feed(wrap, 610, Record(2220).u32(32, 0b0001).bytes);
    EXPECT_EQ(loss.count(), 2) << "later changes are stored, not signalled";
    EXPECT_EQ(wrap.m_chnInfoList[2]->vlossState, 0);
    EXPECT_EQ(hdd.count(), 3);
}

TEST(StatusRecord, camera_status_uses_value_and_validity_pairs)
{
    KvDevParamWrap wrap;
    initWith(wrap, 4, QJsonObject{{"ChannelNum", 1}});
    feed(wrap, 610, Record(2220).u32(8, 0).u32(12, 3).u32(16, 1).u32(20, 1).bytes);
    EXPECT_EQ(wrap.getRecordState(0), 0);
    EXPECT_TRUE(wrap.getRecFlag(0, 191));
    feed(wrap, 610, Record(2220).u32(8, 1).u32(12, 3).bytes);
    EXPECT_EQ(wrap.getRecordState(0), 3);
}

TEST(StatusRecord, truncated_device_status_reads_as_zeros)
{
    KvDevParamWrap wrap;
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 2}});
    wrap.m_chnInfoList[1]->recState = 9;
    QByteArray shortRecord = Record(302).u8(300, 4).u8(301, 0).bytes;
    feed(wrap, 610, shortRecord.left(301));
    EXPECT_EQ(wrap.getRecordState(0), 4);
    EXPECT_EQ(wrap.getRecordState(1), 0);
    wrap.inputStrcut(610, nullptr, 0);
    EXPECT_EQ(wrap.getRecordState(0), 0);
}

TEST(StatusRecord, remote_channel_status_applies_whole_records_only)
{
    EditionReset editions;
    KvDevParamWrap wrap;
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 2}});
    wrap.m_strDevVer = QStringLiteral("V5.1-20160101");
    QByteArray run;
    for (int ch = 0; ch < 3; ++ch)
        run += Record(312).u32(0, 312).u8(36, 1).u8(41, 1).u32(52, 1u << 27).u8(184, 2).bytes;
    QSignalSpy state(&wrap, &KvDevParamWrap::updateChState);
    feed(wrap, 611, run);
    EXPECT_EQ(wrap.getChState(0), 1);
    EXPECT_EQ(wrap.getChState(1), 1);
    EXPECT_EQ(wrap.m_chnInfoList[1]->chnMode, 2);
    EXPECT_TRUE(wrap.isSupportLoudSpeaker(1));
    EXPECT_EQ(state.count(), 1);

    KvAppSettings::instance()->isQuarn = true;
    wrap.m_strDevVer = QStringLiteral("V5.1-2016");
    feed(wrap, 611, run);
    EXPECT_EQ(wrap.getChState(0), 2);
}

TEST(StatusRecord, remote_channel_status_stops_at_bad_sizes)
{
    KvDevParamWrap wrap;
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 3}});
    QSignalSpy state(&wrap, &KvDevParamWrap::updateChState);
    feed(wrap, 611, Record(312).u32(0, 0).u8(36, 2).bytes);
    EXPECT_EQ(wrap.getChState(0), 0);
    QByteArray run = Record(312).u32(0, 312).u8(36, 2).bytes + Record(312).u32(0, 0xFFFFFFFF).u8(36, 2).bytes;
    feed(wrap, 611, run);
    EXPECT_EQ(wrap.getChState(0), 2);
    EXPECT_EQ(wrap.getChState(1), 0);
    // A run cut in the middle of its second record.
    QByteArray cut = Record(312).u32(0, 312).u8(36, 3).bytes + Record(312).u32(0, 312).u8(36, 3).bytes;
    feed(wrap, 611, cut.left(400));
    EXPECT_EQ(wrap.getChState(0), 3);
    EXPECT_EQ(wrap.getChState(1), 0);
    EXPECT_EQ(state.count(), 3);
}

TEST(StatusRecord, small_records_become_json_for_their_signals)
{
    KvDevParamWrap wrap;
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 1}});
    QSignalSpy ptz(&wrap, &KvDevParamWrap::updatePTZIpcStat);
    QSignalSpy light(&wrap, &KvDevParamWrap::updateFloodLight);
    QSignalSpy page(&wrap, &KvDevParamWrap::GroupParamChanged);
    QSignalSpy forbid(&wrap, &KvDevParamWrap::updateLoginForbidIP);
    QSignalSpy upgrade(&wrap, &KvDevParamWrap::updateUpgradeStatus);
    QSignalSpy hddStatus(&wrap, &KvDevParamWrap::updateHddStatus);
    QSignalSpy hddAlarm(&wrap, &KvDevParamWrap::updateHddAlarm);
    QList<QJsonObject> notices;
    QList<bool> popups;
    QObject::connect(&wrap, &KvDevParamWrap::httpUgradeInfo, [&](QJsonObject &val, bool pop) {
        notices.append(val);
        popups.append(pop);
    });
    feed(wrap, 253, Record(56).u32(4, 7).u32(8, 100).u8(24, 1).bytes);
    feed(wrap, 258, Record(72).u32(4, 0).u8(8, 2).u8(14, 1).bytes);
    feed(wrap, 257, Record(140).u32(4, 3).u32(8, 12).bytes);
    feed(wrap, 113, Record(528).u32(4, 5).u8(8, 0xE8).u8(9, 0x07).u8(10, 2).text(16, "00:11:22:33:44:55").bytes);
    feed(wrap, 203, Record(4).u8(0, 40).u8(1, 1).bytes);
    // The serial number fills its field: no terminator inside 40 bytes.
    feed(wrap, 213, Record(44).u8(0, 1).text(4, "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS").bytes);
    feed(wrap, 615, Record(1056).text(0, "1.0").text(8, "2.0").text(16, "NVR").text(32, "fix").bytes);
    ASSERT_EQ(ptz.count(), 1);
    EXPECT_EQ(ptz.at(0).at(0).toJsonObject().value("ChannelMask").toInt(), 7);
    EXPECT_EQ(ptz.at(0).at(0).toJsonObject().value("curZoomValue").toInt(), 100);
    EXPECT_EQ(light.at(0).at(0).toJsonObject().value("isDualtalkWorking").toInt(), 1);
    EXPECT_EQ(page.at(0).at(0).toJsonObject().value("pageType").toInt(), 12);
    const QJsonObject f = forbid.at(0).at(0).toJsonObject();
    EXPECT_EQ(f.value("Year").toInt(), 2024);
    EXPECT_EQ(f.value("mac").toString(), QStringLiteral("00:11:22:33:44:55"));
    EXPECT_EQ(upgrade.at(0).at(0).toJsonObject().value("UpgradeProcess").toInt(), 40);
    EXPECT_EQ(hddStatus.at(0).at(0).toJsonObject().value("HddSN").toString().size(), 40);
    ASSERT_EQ(hddAlarm.count(), 1);
    EXPECT_EQ(hddAlarm.at(0).at(0).toInt(), 3);
    EXPECT_EQ(hddAlarm.at(0).at(1).toInt(), 1);
    ASSERT_EQ(notices.size(), 1);
    const QJsonObject n = notices.at(0);
    EXPECT_EQ(n.value("NewVersion").toString(), QStringLiteral("2.0"));
    EXPECT_EQ(n.value("message").toString(), QStringLiteral("fix"));
    EXPECT_FALSE(popups.at(0));
}

TEST(StatusRecord, getters_refuse_channels_outside)
{
    KvDevParamWrap wrap;
    initWith(wrap, 3, QJsonObject{{"ChannelNum", 2}});
    EXPECT_EQ(wrap.getChState(-1), -1);
    EXPECT_EQ(wrap.getChState(2), -1);
    EXPECT_EQ(wrap.getRecordState(2), -1);
    EXPECT_FALSE(wrap.getRecFlag(-1, 191));
    char out = 'x';
    EXPECT_EQ(KvDevParamWrap::ipcStatusFill(out, 0x1FF, 0), 0);
    EXPECT_EQ(KvDevParamWrap::ipcStatusFill(out, 0x1FF, 1), 0xFF);
    wrap.SetChStatusByDevice(IPCHN_OFFLINE);
    EXPECT_EQ(wrap.getChState(1), 255);
}

} // namespace
