// The live view page's channel lights: the stored read replies per device
// and channel and the write bodies built from them (a table of the cases),
// and the page's buttons fed with replies, a late one for another channel
// among them.
#include "PreviewFixture.h"

#include "KvClientSvgPushBtn.h"
#include "KvPreview.h"
#include "KvPreviewLights.h"
#include "KvVideoScreen.h"
#include "PreviewVideoFrame.h"

using namespace pvtest;

namespace {

QJsonObject reply(const char *channel, bool light, bool siren, bool redBlue, const char *result = "success")
{
    return QJsonObject{{"result", result},
                       {"data", QJsonObject{{"channel", channel},
                                            {"floodlight_switch", light},
                                            {"audioAlarm_switch", siren},
                                            {"redBlueLight_switch", redBlue}}}};
}

struct ReadCase {
    const char *name;
    QJsonObject reply;
    int status;
    bool stored;
};

class LightRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(LightRead, stores_only_successful_replies_with_data)
{
    KvPreviewLights lights;
    EXPECT_EQ(lights.analyseLightInfo(7, GetParam().reply, GetParam().status), GetParam().stored);
    EXPECT_EQ(lights.hasInfo(7, "CH1"), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LightRead,
    ::testing::Values(ReadCase{"success", reply("CH1", true, false, false), 0, true},
                      ReadCase{"status_not_zero", reply("CH1", true, false, false), 1, false},
                      ReadCase{"result_failed", reply("CH1", true, false, false, "failed"), 0, false},
                      ReadCase{"empty_data", QJsonObject{{"result", "success"}, {"data", QJsonObject()}}, 0, false},
                      ReadCase{"no_channel_named", QJsonObject{{"result", "success"}, {"data", QJsonObject{{"floodlight_switch", true}}}}, 0, false}),
    [](const ::testing::TestParamInfo<ReadCase> &i) { return std::string(i.param.name); });

TEST(LightWrite, two_clicks_without_a_read_flip_the_stored_value_each_time)
{
    KvPreviewLights lights;
    ASSERT_TRUE(lights.analyseLightInfo(7, reply("CH1", false, false, false), 0));
    QJsonObject body = lights.writeStored(7, "CH1", "floodlight_switch", !lights.switches(7, "CH1").light, "Floodlight");
    EXPECT_EQ(body.value("data").toObject().value("floodlight_switch"), QJsonValue(true));
    EXPECT_EQ(body.value("data").toObject().value("operation_type"), QJsonValue("Floodlight"));
    EXPECT_EQ(body.value("result"), QJsonValue("success")); // the stored reply goes back whole
    body = lights.writeStored(7, "CH1", "floodlight_switch", !lights.switches(7, "CH1").light, "Floodlight");
    EXPECT_EQ(body.value("data").toObject().value("floodlight_switch"), QJsonValue(false));
}

TEST(LightWrite, nothing_stored_nothing_to_write_but_red_blue_still_goes)
{
    KvPreviewLights lights;
    EXPECT_TRUE(lights.writeStored(7, "CH1", "audioAlarm_switch", true, "AudioAlarm").isEmpty());
    const QJsonObject rb = lights.writeRedBlue(7, "CH1", true);
    EXPECT_EQ(rb, (QJsonObject{{"data", QJsonObject{{"redBlueLight_switch", true}, {"operation_type", "RedBlueLight"}}}}));
}

TEST(LightWrite, replies_of_two_channels_and_devices_stay_apart)
{
    KvPreviewLights lights;
    ASSERT_TRUE(lights.analyseLightInfo(7, reply("CH1", true, false, false), 0));
    ASSERT_TRUE(lights.analyseLightInfo(7, reply("CH2", false, true, false), 0));
    ASSERT_TRUE(lights.analyseLightInfo(8, reply("CH1", false, false, true), 0));
    EXPECT_TRUE(lights.switches(7, "CH1").light);
    EXPECT_FALSE(lights.switches(7, "CH1").siren);
    EXPECT_TRUE(lights.switches(7, "CH2").siren);
    EXPECT_TRUE(lights.switches(8, "CH1").redBlue);
    const QJsonObject body = lights.writeStored(7, "CH1", "audioAlarm_switch", true, "AudioAlarm");
    EXPECT_EQ(body.value("data").toObject().value("channel"), QJsonValue("CH1"));
}

TEST(LightWrite, write_reply_succeeds_only_with_success)
{
    EXPECT_TRUE(KvPreviewLights::writeSucceeded(QJsonObject{{"result", "success"}}, 0));
    EXPECT_FALSE(KvPreviewLights::writeSucceeded(QJsonObject{{"result", "failed"}}, 0));
    EXPECT_FALSE(KvPreviewLights::writeSucceeded(QJsonObject{{"result", "success"}}, -1));
    EXPECT_FALSE(KvPreviewLights::writeSucceeded(QJsonObject(), 0));
}

class PageLights : public Preview {};

TEST_F(PageLights, a_late_reply_for_another_channel_leaves_the_buttons_of_the_selected_one)
{
    KvPreview page;
    DeviceIteminfo *dev = addDevice(1, 4, 2);
    kvChannelData *c1 = addChannel(dev, 0);
    page.grid()->openChannel(c1);
    settleWorker();
    page.grid()->setSelectedVideo(page.grid()->windows()[0]);
    KvClientSvgPushBtn *light = page.button("m_pBtnLight");
    KvClientSvgPushBtn *siren = page.button("m_pBtnBuzzer");
    light->setCheckable(true);
    siren->setCheckable(true);
    page.recHttpResp(1, KvPreviewLights::kReadType, reply("CH1", true, false, false), 0);
    EXPECT_TRUE(light->isChecked());
    // The reply of the channel selected before arrives now.
    page.recHttpResp(1, KvPreviewLights::kReadType, reply("CH2", false, true, true), 0);
    EXPECT_TRUE(light->isChecked());
    EXPECT_FALSE(siren->isChecked());
    // Another device's reply for the same channel name changes nothing either.
    page.recHttpResp(2, KvPreviewLights::kReadType, reply("CH1", false, true, false), 0);
    EXPECT_TRUE(light->isChecked());
    EXPECT_FALSE(siren->isChecked());
}

TEST_F(PageLights, failed_write_says_so)
{
    KvPreview page;
    clearMessage();
    page.recHttpResp(1, KvPreviewLights::kWriteType, QJsonObject{{"result", "failed"}}, 0);
    EXPECT_FALSE(lastMessage().isEmpty());
    clearMessage();
    page.recHttpResp(1, KvPreviewLights::kWriteType, QJsonObject{{"result", "success"}}, 0);
    EXPECT_TRUE(lastMessage().isEmpty());
}

} // namespace
