// The live view page's channel lights: the stored read replies per device
// and channel and the write bodies built from them (a table of the cases),
// and the page's buttons fed with replies, a late one for another channel
// among them.
#include "PreviewFixture.h"

#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvCustomEvent.h"
#include "KvDevParamWrap.h"
#include "KvDialogRunner.h"
#include "KvLightWidget.h"
#include "KvPreview.h"
#include "KvPreviewLights.h"
#include "KvVideoScreen.h"
#include "PreviewVideoFrame.h"
#include "PreviewVideo.h"
#include "KvVolumeWidget.h"

#include <QCursor>
#include <QJsonArray>
#include <QPushButton>
#include <QSlider>

#include <cstring>

using namespace pvtest;

namespace {

// Builds a read reply with the three switches as JSON booleans and no value or range fields.
// `result` can be overridden so that a refused reply differs from a good one in that single field.
QJsonObject reply(const char *channel, bool light, bool siren, bool redBlue, const char *result = "success")
{
    return QJsonObject{{"result", result},
                       {"data", QJsonObject{{"channel", channel},
                                            {"floodlight_switch", light},
                                            {"audioAlarm_switch", siren},
                                            {"redBlueLight_switch", redBlue}}}};
}

// One row of the read table. `reply` and `status` go in together; `stored` is expected twice, as
// the return value of analyseLightInfo() and as the answer of hasInfo() afterwards.
struct ReadCase {
    const char *name;
    QJsonObject reply;
    int status;
    bool stored;
};

class LightRead : public ::testing::TestWithParam<ReadCase> {};

// Each row gets a fresh KvPreviewLights, so an entry found under device 7 and CH1 can come from no
// other row.
TEST_P(LightRead, stores_only_successful_replies_with_data)
{
    KvPreviewLights lights;
    EXPECT_EQ(lights.analyseLightInfo(7, GetParam().reply, GetParam().status), GetParam().stored);
    // The lookup has to agree with the return value: a refused reply must not leave an entry
    // behind, because later writes are built from whatever is stored.
    EXPECT_EQ(lights.hasInfo(7, "CH1"), GetParam().stored);
}

// The rows after the first each take away one condition: a status of 0, the result "success", data
// that is not empty, and a channel name to store under. A good body with status 1 is refused, and
// so is a failed body with status 0. The lambda turns the row's name into the test's suffix, so
// names keep to letters, digits and underscores.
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
    // The new value is the negation of the stored one: false was read, so true is written.
    // writeStored() has to record that true as well, or the second click would compute true again.
    QJsonObject body = lights.writeStored(7, "CH1", "floodlight_switch", !lights.switches(7, "CH1").light, "Floodlight");
    EXPECT_EQ(body.value("data").toObject().value("floodlight_switch"), QJsonValue(true));
    EXPECT_EQ(body.value("data").toObject().value("operation_type"), QJsonValue("Floodlight"));
    EXPECT_EQ(body.value("result"), QJsonValue("success")); // the stored reply goes back whole
    // No reply arrived in between, so the store itself must now hold true for the negation to give
    // false.
    body = lights.writeStored(7, "CH1", "floodlight_switch", !lights.switches(7, "CH1").light, "Floodlight");
    EXPECT_EQ(body.value("data").toObject().value("floodlight_switch"), QJsonValue(false));
}

// writeStored() edits a stored reply and returns an empty object when there is none.
// writeRedBlue() needs no stored reply: it builds a body holding just its switch and the operation
// type.
TEST(LightWrite, nothing_stored_nothing_to_write_but_red_blue_still_goes)
{
    KvPreviewLights lights;
    EXPECT_TRUE(lights.writeStored(7, "CH1", "audioAlarm_switch", true, "AudioAlarm").isEmpty());
    const QJsonObject rb = lights.writeRedBlue(7, "CH1", true);
    // Whole objects are compared, so an added key such as a channel or a result would fail here
    // too.
    EXPECT_EQ(rb, (QJsonObject{{"data", QJsonObject{{"redBlueLight_switch", true}, {"operation_type", "RedBlueLight"}}}}));
}

// Entries are kept by device and channel together. Keyed by channel alone, the reply of device 8
// would replace the one of device 7 and its CH1 light would read false; keyed by device alone, CH2
// would replace CH1.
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
    // The body is built from the CH1 entry of device 7, although two other replies were stored
    // after it.
    EXPECT_EQ(body.value("data").toObject().value("channel"), QJsonValue("CH1"));
}

// Both the status 0 and the result "success" are required. An empty object with status 0 also
// counts as a failure, since it names no result.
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
    // Qt ignores setChecked() on a button that is not checkable. Without these two calls the light
    // could not become checked, and the siren's checks for "unchecked" would pass whatever the
    // page did.
    light->setCheckable(true);
    siren->setCheckable(true);
    // Channel index 0 of device 1 is the one selected, and its replies carry the name CH1. This
    // first reply gives the buttons a known state for the late ones to disturb.
    page.recHttpResp(1, KvPreviewLights::kReadType, reply("CH1", true, false, false), 0);
    EXPECT_TRUE(light->isChecked());
    // The reply of the channel selected before arrives now.
    page.recHttpResp(1, KvPreviewLights::kReadType, reply("CH2", false, true, true), 0);
    // The late reply holds the opposite of what is shown, light off and siren on, so applying it
    // would change both buttons.
    EXPECT_TRUE(light->isChecked());
    EXPECT_FALSE(siren->isChecked());
    // Another device's reply for the same channel name changes nothing either.
    page.recHttpResp(2, KvPreviewLights::kReadType, reply("CH1", false, true, false), 0);
    EXPECT_TRUE(light->isChecked());
    EXPECT_FALSE(siren->isChecked());
}

// With no window selected the red-blue button is disabled like the white
// light and the siren: left enabled, a click toggled its switch on screen
// while nothing was sent to any camera.
TEST_F(PageLights, with_no_window_selected_the_red_blue_button_is_disabled_not_toggled_unsent)
{
    KvPreview page;
    page.resize(1000, 700);
    page.show();
    DeviceIteminfo *dev = addDevice(1, 4, 1);
    KvDevParamWrap *wrap = dev->m_paramWrap;
    // The wrap is filled in before the channel is opened and its window selected, because the
    // red-blue button is expected to be enabled from this flag and the channel's redBlueLight as
    // soon as the selection is made.
    wrap->m_bApiDev = true;
    // at(0) below needs an existing entry, so one is appended when the list is still empty.
    if (wrap->m_chnInfoList.isEmpty())
        wrap->m_chnInfoList.append(new ChnStatusInfo);
    wrap->m_chnInfoList.at(0)->redBlueLight = true;
    page.grid()->openChannel(addChannel(dev, 0));
    settleWorker();
    // The page itself must have made the buttons checkable, as this test does not call
    // setCheckable(). On a button that is not checkable, the final check that a click leaves it
    // unchecked would prove nothing.
    for (const char *n : {"m_pBtnRBLight", "m_pBtnLight", "m_pBtnBuzzer"})
        EXPECT_TRUE(page.button(n)->isCheckable()) << n << " shows its switch";
    KvClientSvgPushBtn *redBlue = page.button("m_pBtnRBLight");
    page.grid()->setSelectedVideo(page.grid()->windows()[0]);
    // Fixes the starting point: enabled and unchecked while a window is selected. The disabled
    // state found later is then due to the selection being cleared.
    ASSERT_TRUE(redBlue->isEnabled()) << "the selected camera has a red-blue light";
    ASSERT_FALSE(redBlue->isChecked());
    page.grid()->setSelectedVideo(nullptr);
    EXPECT_FALSE(redBlue->isEnabled());
    EXPECT_FALSE(page.button("m_pBtnLight")->isEnabled());
    EXPECT_FALSE(page.button("m_pBtnBuzzer")->isEnabled());
    // QAbstractButton::click() does nothing on a disabled button, so neither the check mark nor
    // the clicked signal can change anything here.
    redBlue->click();
    EXPECT_FALSE(redBlue->isChecked());
    page.grid()->stopAllPreview();
    settleWorker();
}

// The same read reply that sets the page's buttons also feeds the two deterrence pop-ups. The
// second reply reverses both switches, which shows that the pop-ups follow downwards as well as
// upwards.
TEST_F(PageLights, a_read_reply_sets_the_deterrence_popups_switches)
{
    KvPreview page;
    DeviceIteminfo *dev = addDevice(1, 4, 2);
    page.grid()->openChannel(addChannel(dev, 0));
    settleWorker();
    page.grid()->setSelectedVideo(page.grid()->windows()[0]);
    page.recHttpResp(1, KvPreviewLights::kReadType, reply("CH1", true, false, true), 0);
    EXPECT_TRUE(page.deterrenceLight()->openStatus());
    EXPECT_TRUE(page.deterrenceRedBlue()->openStatus());
    // save() returns false when the picture cannot be written, so the test also needs a writable
    // picture directory.
    EXPECT_TRUE(page.deterrenceLight()->grab().save(kvtest::pictureDir() + QStringLiteral("/preview_deterrence_light_on.png")));
    page.recHttpResp(1, KvPreviewLights::kReadType, reply("CH1", false, true, false), 0);
    EXPECT_FALSE(page.deterrenceLight()->openStatus());
    EXPECT_FALSE(page.deterrenceRedBlue()->openStatus());
}

// No device or window is set up, so the message has to follow from the write reply alone.
TEST_F(PageLights, failed_write_says_so)
{
    KvPreview page;
    clearMessage();
    page.recHttpResp(1, KvPreviewLights::kWriteType, QJsonObject{{"result", "failed"}}, 0);
    EXPECT_FALSE(lastMessage().isEmpty());
    // Without clearing, the text of the failed write would still be there and the check after the
    // successful one could not tell the two apart.
    clearMessage();
    page.recHttpResp(1, KvPreviewLights::kWriteType, QJsonObject{{"result", "success"}}, 0);
    EXPECT_TRUE(lastMessage().isEmpty());
}


// ---- the sound button and the value pop-ups -----------------------------------------------

// The devices of these tests answer over HTTP, not the media port.
class HttpEnv : public Env {
public:
    // Gives 0 for whichever device is asked about, so the argument stays unnamed.
    int realProtocol(const DeviceIteminfo *) override { return 0; }
};

// Opens the last of twelve channels, so that the zero-based index 11 and the name CH12 cannot be
// confused: code that took one for the other would miss the selected channel. The tests start with
// that channel playing in window 0, the window selected and its buttons enabled.
class PagePopups : public Preview {
protected:
    void SetUp() override
    {
        Preview::SetUp();
        page = std::make_unique<KvPreview>();
        dev = addDevice(1, 4, 12);
        // The device list is handed over after addDevice() and before install(), so httpEnv
        // already has it when it begins to answer for the device tree.
        httpEnv.devs = env.devs;
        kvTreeEnv::install(&httpEnv);
        // The pop-up tests read isVisible() and global positions, so the page needs a real size
        // and has to be shown.
        page->resize(1000, 700);
        page->show();
        ch = addChannel(dev, 11);
        page->grid()->openChannel(ch);
        settleWorker();
        page->grid()->setSelectedVideo(page->grid()->windows()[0]);
        video = page->grid()->windows()[0]->video();
        ASSERT_TRUE(video->isPlaying());
        // The volume button is enabled but left out of setCheckable(): its state is read from its
        // picture and from the sound pop-up, not from a check mark. strcmp() is needed because `n`
        // is a plain character pointer and == would compare addresses.
        for (const char *n : {"m_pBtnLight", "m_pBtnBuzzer", "m_pBtnRBLight", "m_pBtnVolume"}) {
            page->button(n)->setEnabled(true);
            if (std::strcmp(n, "m_pBtnVolume") != 0)
                page->button(n)->setCheckable(true);
        }
    }
    // The page goes first, while httpEnv is still installed. The fixture's own environment is then
    // put back, because install() was given the address of a member that dies with this fixture.
    void TearDown() override
    {
        page.reset();
        kvTreeEnv::install(&env);
        Preview::TearDown();
    }
    // A read reply with values as well as switches. The channel is fixed to CH12, the one opened
    // in SetUp(), and the two ranges differ (1 to 80 and 0 to 10) so that mixing up light and
    // siren shows on the sliders.
    QJsonObject valueReply(bool light, int lightValue, bool siren, int sirenValue)
    {
        return QJsonObject{{"result", "success"},
                           {"data", QJsonObject{{"channel", "CH12"},
                                                {"floodlight_switch", light},
                                                {"floodlight_value", lightValue},
                                                {"floodlight_value_range", QJsonObject{{"min", 1}, {"max", 80}}},
                                                {"audioAlarm_switch", siren},
                                                {"audioAlarm_value", sirenValue},
                                                {"audioAlarm_value_range", QJsonObject{{"min", 0}, {"max", 10}}},
                                                {"redBlueLight_switch", false}}}};
    }
    HttpEnv httpEnv;
    std::unique_ptr<KvPreview> page;
    DeviceIteminfo *dev = nullptr;
    kvChannelData *ch = nullptr;
    PreviewVideo *video = nullptr;
};

TEST_F(PagePopups, a_reply_with_values_sets_the_popups_and_the_buttons_open_them_instead_of_switching)
{
    page->recHttpResp(1, KvPreviewLights::kReadType, valueReply(true, 40, false, 7), 0);
    // The light and siren value pop-ups are KvVolumeWidgets like the sound one, so isSoundOn()
    // reads the light's or siren's switch here and volume() its value.
    KvVolumeWidget *light = page->lightPanel();
    KvVolumeWidget *siren = page->sirenPanel();
    EXPECT_TRUE(light->isSoundOn());
    EXPECT_EQ(light->volume(), 40);
    // The slider's limits come from floodlight_value_range in the reply, and the value 40 lies
    // within them.
    EXPECT_EQ(light->slider()->minimum(), 1);
    EXPECT_EQ(light->slider()->maximum(), 80);
    EXPECT_FALSE(siren->isSoundOn());
    EXPECT_EQ(siren->volume(), 7);
    KvClientSvgPushBtn *lightBtn = page->button("m_pBtnLight");
    lightBtn->click(); // the click unchecks; the stored state comes back
    EXPECT_TRUE(lightBtn->isChecked());
    EXPECT_TRUE(light->isOpen());
    EXPECT_TRUE(light->isVisible());
    // Placed above its button, left edges aligned, one pixel between.
    const QPoint btnTop = lightBtn->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(light->geometry().left(), btnTop.x());
    // QRect::bottom() is the last row inside the rectangle. With the button's top at 600 the
    // pop-up ends on row 598, and row 599 is the free pixel.
    EXPECT_EQ(light->geometry().bottom(), btnTop.y() - 2);
    const QImage shot = light->grab().toImage();
    EXPECT_TRUE(shot.save(kvtest::pictureDir() + QStringLiteral("/preview_light_value_popup.png")));
    // Opening the siren's pop-up has to close the light's. The second click on the same button
    // then closes the siren's instead of opening it again.
    page->button("m_pBtnBuzzer")->click();
    EXPECT_TRUE(siren->isOpen());
    EXPECT_FALSE(light->isOpen()) << "one pop-up at a time";
    EXPECT_FALSE(light->isVisible());
    page->button("m_pBtnBuzzer")->click();
    EXPECT_FALSE(siren->isOpen());
}

TEST_F(PagePopups, a_popup_closed_by_a_click_elsewhere_opens_on_the_next_button_click)
{
    page->recHttpResp(1, KvPreviewLights::kReadType, valueReply(false, 40, false, 7), 0);
    KvVolumeWidget *light = page->lightPanel();
    page->button("m_pBtnLight")->click();
    ASSERT_TRUE(light->isOpen());
    // The cursor is moved away from the button before the pop-up closes, as with a click
    // elsewhere. The next button click must then open the pop-up and not be taken for the click
    // that closed it.
    QCursor::setPos(0, 0);
    light->close(); // the pop-up closes itself
    EXPECT_FALSE(light->isOpen());
    page->button("m_pBtnLight")->click();
    EXPECT_TRUE(light->isOpen());
}

TEST_F(PagePopups, sound_button_opens_the_volume_popup_and_a_click_while_open_only_closes_it)
{
    dev->m_factoryType = 1; // another maker's camera: sound without the ability bit
    KvVolumeWidget *sound = page->soundPanel();
    page->button("m_pBtnVolume")->click();
    EXPECT_TRUE(sound->isOpen());
    page->button("m_pBtnVolume")->click();
    EXPECT_FALSE(sound->isOpen());
    EXPECT_FALSE(sound->isVisible());
    // The pop-up's switch turns the window's sound on at the pop-up's volume.
    FakeSdk::instance().reset();
    sound->switchButton()->click();
    EXPECT_TRUE(video->isSoundOn());
    const std::vector<FakeCall> volumes = FakeSdk::instance().callsOf("kv_set_volume");
    // Stops the test if no volume was sent, because back() on an empty vector is undefined.
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.back().numbers.at(0), KvVolumeWidget::kInitialValue);
    // Moving the slider while the sound is on sends the new volume straight away, with no further
    // click on the switch.
    sound->slider()->setValue(60);
    EXPECT_EQ(FakeSdk::instance().callsOf("kv_set_volume").back().numbers.at(0), 60);
    // Leaving the page mutes the window, returning gives the sound back.
    page->openOrCloseSoundForPageChange(true);
    EXPECT_FALSE(video->isSoundOn());
    page->openOrCloseSoundForPageChange(false);
    EXPECT_TRUE(video->isSoundOn());
    sound->switchButton()->click();
    EXPECT_FALSE(video->isSoundOn());
    // The slider stood at 60, so the volume check below shows that setSoundButtonOff() puts the
    // initial value back as well as disabling the button and hiding the pop-up.
    page->setSoundButtonOff();
    EXPECT_FALSE(page->button("m_pBtnVolume")->isEnabled());
    EXPECT_EQ(sound->volume(), KvVolumeWidget::kInitialValue);
    EXPECT_FALSE(sound->isVisible());
}

// A talk with the whole device silences the selected window through the
// sound pop-up's switch, so that the pop-up and the sound button show the
// silence; ending the talk from the page gives the sound back, a talk that
// the device ends leaves it off. Sound switched on again during the talk
// stays on at its end (a toggle would turn it off).
TEST_F(PagePopups, a_device_talk_silences_the_window_through_the_sound_popup)
{
    // The ways a talk can end: the same call made again for the device, the page closing it, or a
    // status sent by the device.
    enum End { SecondClick, TalkPanelClosed, DeviceClosed };
    const struct {
        const char *name;
        bool soundBefore;
        bool switchedOnDuring;
        End end;
        bool soundAfter;
    } rows[] = {
        {"sound_on_second_click", true, false, SecondClick, true},
        {"sound_on_talk_panel_closed", true, false, TalkPanelClosed, true},
        {"sound_on_device_closed_the_talk", true, false, DeviceClosed, false},
        {"sound_off", false, false, SecondClick, false},
        {"sound_switched_on_again_during_the_talk", true, true, SecondClick, true},
    };
    KvVolumeWidget *sound = page->soundPanel();
    KvClientSvgPushBtn *button = page->button("m_pBtnVolume");
    // The sound button's two looks, as the pop-up's switch gives them.
    ASSERT_FALSE(sound->isSoundOn());
    // The off picture is taken first, then the on picture, and the second click restores silence.
    // looksOn() compares whole pictures, so the two have to differ or it would be true for either
    // state.
    const QImage offLook = button->grab().toImage();
    sound->switchButton()->click();
    const QImage onLook = button->grab().toImage();
    sound->switchButton()->click();
    ASSERT_NE(onLook, offLook);
    auto looksOn = [&](bool on) { return button->grab().toImage() == (on ? onLook : offLook); };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        // The rows share one page, so each inherits the sound state left by the row before. A
        // click toggles the switch and is made just when the state differs: the third row ends
        // silent and the fourth wants silence, so there is none.
        if (sound->isSoundOn() != r.soundBefore)
            sound->switchButton()->click();
        ASSERT_EQ(video->isSoundOn(), r.soundBefore);
        // Clears the recorded calls so that at(0) further down is the talk started by this row and
        // not by an earlier one.
        FakeSdk::instance().reset();
        page->openDevTalkForDev(dev);
        ASSERT_TRUE(KvPreview::s_bOpenDevTalk);
        EXPECT_FALSE(sound->isSoundOn());
        EXPECT_FALSE(video->isSoundOn());
        EXPECT_TRUE(looksOn(false));
        if (r.switchedOnDuring)
            sound->switchButton()->click();
        if (r.end == SecondClick) {
            // The same call that starts a talk ends it when one with that device is already
            // running.
            page->openDevTalkForDev(dev);
        } else if (r.end == TalkPanelClosed) {
            page->closeCHTalk();
        } else {
            // The fake keeps the arguments of the start call: pointer 1 is the status callback and
            // pointer 2 the value it must be given back. Calling it plays the device's part.
            const FakeCall call = FakeSdk::instance().callsOf("kv_start_talk_to_device").at(0);
            auto cb = reinterpret_cast<kv_status_callback>(call.pointers.at(1));
            cb("{\"status\":\"talk close\"}", call.pointers.at(2));
            // The status reaches the page as a posted event, so nothing has changed until the
            // event loop has run.
            QCoreApplication::processEvents();
        }
        // The flag is static and outlives a row and even the page, so each row has to leave it
        // false for the next one to start a talk.
        EXPECT_FALSE(KvPreview::s_bOpenDevTalk);
        EXPECT_EQ(sound->isSoundOn(), r.soundAfter);
        EXPECT_EQ(video->isSoundOn(), r.soundAfter);
        EXPECT_TRUE(looksOn(r.soundAfter));
    }
}

TEST_F(PagePopups, a_device_without_sound_says_so)
{
    // Unlike type 1 in the sound test, this type without the sound ability gets a message, and the
    // click opens no pop-up.
    dev->m_factoryType = 6;
    clearMessage();
    page->button("m_pBtnVolume")->click();
    EXPECT_FALSE(page->soundPanel()->isOpen());
    EXPECT_EQ(lastMessage(), LoadStringFromID(3301));
}

TEST_F(PagePopups, a_light_status_changes_only_the_buttons_it_names_for_the_selected_channel)
{
    // Both buttons start checked, so a status that omits their keys can be seen to leave them
    // alone. If a missing key counted as 0, the first status would uncheck them.
    page->button("m_pBtnBuzzer")->setChecked(true);
    page->button("m_pBtnRBLight")->setChecked(true);
    // `chn` is the zero-based index, so 11 means the selected CH12.
    page->OnUpdateFloodLightBtnStaus(QJsonObject{{"chn", 11}, {"FloodLightMode", 1}});
    EXPECT_TRUE(page->button("m_pBtnLight")->isChecked());
    EXPECT_TRUE(page->button("m_pBtnBuzzer")->isChecked());
    EXPECT_TRUE(page->button("m_pBtnRBLight")->isChecked());
    page->OnUpdateFloodLightBtnStaus(QJsonObject{{"chn", 11}, {"AudioAlarmSwitch", 0}, {"RedBlueLightSwitch", 0}});
    EXPECT_TRUE(page->button("m_pBtnLight")->isChecked());
    EXPECT_FALSE(page->button("m_pBtnBuzzer")->isChecked());
    EXPECT_FALSE(page->button("m_pBtnRBLight")->isChecked());
    page->OnUpdateFloodLightBtnStaus(QJsonObject{{"chn", 2}, {"FloodLightMode", 0}}); // another channel
    EXPECT_TRUE(page->button("m_pBtnLight")->isChecked());
}

// The second argument picks the light: 1 is red-blue and 0 the white one. The call with 2 must
// change nothing, and the red-blue button, still checked from the first call, would reveal code
// that treated every number other than 0 as red-blue.
TEST_F(PagePopups, deterrence_lights_check_their_buttons)
{
    page->openLightorRed(true, 1);
    EXPECT_TRUE(page->button("m_pBtnRBLight")->isChecked());
    page->openLightorRed(true, 0);
    EXPECT_TRUE(page->button("m_pBtnLight")->isChecked());
    page->openLightorRed(false, 0); // the pop-up's time ran out
    EXPECT_FALSE(page->button("m_pBtnLight")->isChecked());
    page->openLightorRed(false, 2); // no such light
    EXPECT_TRUE(page->button("m_pBtnRBLight")->isChecked());
}

// The dark scheme's light buttons open the deterrence pop-ups above them,
// which read the light time of the selected channel from the device.
TEST_F(PagePopups, dark_scheme_light_buttons_open_the_deterrence_popups)
{
    // Switches the shared settings object to the dark scheme. The same light button opens the
    // value pop-up in the earlier pop-up tests, so the scheme decides which one a click brings up.
    KvAppSettings::instance()->InitCampany(QStringLiteral("DARKSCHEME"), QStringLiteral("1.0.0"), false, false);
    kvpvInstallLightBridge();
    page->recHttpResp(1, KvPreviewLights::kReadType, valueReply(false, 40, false, 7), 0);
    const struct {
        const char *button;
        KvLightWidget *popup;
    } rows[] = {{"m_pBtnLight", page->deterrenceLight()}, {"m_pBtnRBLight", page->deterrenceRedBlue()}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.button);
        ASSERT_NE(row.popup, nullptr);
        KvClientSvgPushBtn *btn = page->button(row.button);
        btn->click();
        EXPECT_TRUE(row.popup->isVisible());
        EXPECT_EQ(row.popup->channelIndex(), 11);
        // A click toggles a checkable button by itself, so the page has to set the check mark back
        // to the pop-up's own state for the two to agree.
        EXPECT_EQ(btn->isChecked(), row.popup->openStatus());
        const QPoint btnTop = btn->mapToGlobal(QPoint(0, 0));
        EXPECT_EQ(row.popup->geometry().left(), btnTop.x());
        EXPECT_EQ(row.popup->geometry().bottom(), btnTop.y() - 2);
        EXPECT_FALSE(page->lightPanel()->isOpen()) << "the value pop-up stays closed";
        row.popup->grab().save(kvtest::pictureDir() + QStringLiteral("/preview_deterrence_%1.png").arg(row.button));
        // Hidden before the next row, so each pop-up is opened and placed with the other one out
        // of the way.
        row.popup->hide();
    }
    // The pop-up's switch reaches the page's light write.
    emit page->deterrenceLight()->openLight(true, 0);
    EXPECT_TRUE(page->button("m_pBtnLight")->isChecked());
    // The bridge and the settings are shared by the whole process, so the bridge is cleared and
    // the dark scheme replaced before the next test runs.
    KvLightWidget::clearDeviceBridge();
    KvAppSettings::instance()->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
}

TEST_F(PagePopups, alarm_report_of_channel_12_updates_index_11_only)
{
    // Builds the nested report: the alarm list holds items, each with a channel_alarm array, whose
    // entries name the channel and carry the light switches.
    auto report = [](const char *channel) {
        const QJsonObject lights{{"floodlight_switch", true}, {"audioAlarm_switch", true},
                                 {"redBlueLight_switch", true}, {"floodlight_value", 3}, {"audioAlarm_value", 4}};
        const QJsonObject alarm{{"channel", channel}, {"Floodlight_AudioAlarm", lights}};
        const QJsonObject item{{"channel_alarm", QJsonArray{alarm}}};
        return QJsonObject{{"result", "success"}, {"data", QJsonObject{{"alarm_list", QJsonArray{item}}}}};
    };
    // The report for CH2 comes first, while the buttons are still unchecked, so a button set by it
    // would show. CH12 then stands for 12 - 1 = 11, the channel opened in SetUp().
    page->analysisHttpAlaram(report("CH2"));
    EXPECT_FALSE(page->button("m_pBtnLight")->isChecked());
    page->analysisHttpAlaram(report("CH12"));
    EXPECT_TRUE(page->button("m_pBtnLight")->isChecked());
    EXPECT_TRUE(page->button("m_pBtnBuzzer")->isChecked());
    EXPECT_TRUE(page->button("m_pBtnRBLight")->isChecked());
    // The report also sets the switches of the value pop-ups, although no read reply came before
    // it in this test.
    EXPECT_TRUE(page->lightPanel()->isSoundOn());
    EXPECT_TRUE(page->sirenPanel()->isSoundOn());
}

} // namespace

// ---- talk with a whole device and the USB switch -----------------------------------------

namespace devtalk {

// `ends` decides two expectations, the flag after the status and whether kv_stop_talk was called.
// `message` is a string number, compared through its loaded text.
struct TalkEventCase {
    const char *name;
    const char *text;
    bool ends;
    int message; // 0: none
};

// Preview is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second ::testing::Test base.
class PageTalkEvents : public Preview, public ::testing::WithParamInterface<TalkEventCase> {};

TEST_P(PageTalkEvents, act_on_busy_and_close_of_the_running_talk_only)
{
    const TalkEventCase c = GetParam();
    KvPreview page;
    DeviceIteminfo *dev = addDevice(1, 3, 2);
    page.openDevTalkForDev(dev);
    ASSERT_TRUE(KvPreview::s_bOpenDevTalk);
    const FakeCall call = FakeSdk::instance().callsOf("kv_start_talk_to_device").at(0);
    auto cb = reinterpret_cast<kv_status_callback>(call.pointers.at(1));
    // Cleared after the talk was opened, so the text read below can only come from the status.
    clearMessage();
    cb(c.text, call.pointers.at(2));
    QCoreApplication::processEvents();
    EXPECT_EQ(KvPreview::s_bOpenDevTalk, !c.ends);
    // A talk ended by the device still has to be stopped on this side, and exactly once. A status
    // that does not end the talk must not stop it.
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_talk"), c.ends ? 1 : 0);
    EXPECT_EQ(lastMessage(), c.message ? LoadStringFromID(c.message) : QString());
    // Rows whose talk goes on end it here, because the static flag would otherwise carry over into
    // the next test.
    if (!c.ends)
        page.openDevTalkForDev(dev); // ends it
    EXPECT_FALSE(KvPreview::s_bOpenDevTalk);
}

// The last row sends the words of a closing status without the JSON around them; the talk must go
// on, so the text has to be parsed and not searched.
INSTANTIATE_TEST_SUITE_P(Table, PageTalkEvents,
                         ::testing::Values(TalkEventCase{"busy", "{\"status\":\"talk busy\"}", true, 2774},
                                           TalkEventCase{"close", "{\"status\":\"talk close\"}", true, 166},
                                           TalkEventCase{"other_status", "{\"status\":\"talk start\"}", false, 0},
                                           TalkEventCase{"not_json", "talk close", false, 0}),
                         [](const ::testing::TestParamInfo<TalkEventCase> &i) { return std::string(i.param.name); });

class PageTalk : public Preview {};

TEST_F(PageTalk, a_late_status_of_an_earlier_talk_leaves_the_new_one)
{
    KvPreview page;
    DeviceIteminfo *dev = addDevice(1, 3, 2);
    // Start, stop, start: the talk running afterwards is the second one started, on the same page
    // and for the same device.
    page.openDevTalkForDev(dev);
    page.openDevTalkForDev(dev); // stopped
    page.openDevTalkForDev(dev); // a new talk
    ASSERT_TRUE(KvPreview::s_bOpenDevTalk);
    // The first talk's status, posted before it ended, arrives now.
    QCoreApplication::postEvent(&page, new QDevDataEvent(kvevent::TalkToDevice, "{\"status\":\"talk close\"}",
                                                         reinterpret_cast<void *>(quintptr(1))));
    QCoreApplication::processEvents();
    EXPECT_TRUE(KvPreview::s_bOpenDevTalk);
    page.closeCHTalk();
    EXPECT_FALSE(KvPreview::s_bOpenDevTalk);
}

TEST_F(PageTalk, a_camera_talks_on_channel_zero_and_a_recorder_without_channel)
{
    KvPreview page;
    DeviceIteminfo *camera = addDevice(1, 4, 1);
    DeviceIteminfo *recorder = addDevice(2, 3, 4);
    // Each device is called twice, to start and to end its talk, so the second device begins with
    // none running. Ending makes no start call, hence two recorded calls for four.
    page.openDevTalkForDev(camera);
    page.openDevTalkForDev(camera);
    page.openDevTalkForDev(recorder);
    page.openDevTalkForDev(recorder);
    const std::vector<FakeCall> calls = FakeSdk::instance().callsOf("kv_start_talk_to_device");
    ASSERT_EQ(calls.size(), 2u);
    const QJsonObject a = QJsonDocument::fromJson(QByteArray::fromStdString(calls[0].texts.at(0))).object();
    const QJsonObject b = QJsonDocument::fromJson(QByteArray::fromStdString(calls[1].texts.at(0))).object();
    // Compared as a QJsonValue because toInt() gives 0 for a missing key and would hide an absent
    // channel. The recorder is checked with contains() for the same reason.
    EXPECT_EQ(a.value("channel"), QJsonValue(0));
    EXPECT_FALSE(b.contains("channel"));
    EXPECT_EQ(b.value("sample rate").toInt(), 8000);
    EXPECT_EQ(b.value("enable aec"), QJsonValue(true));
}

TEST_F(PageTalk, refused_talk_says_so_and_stays_closed)
{
    KvPreview page;
    DeviceIteminfo *dev = addDevice(1, 3, 2);
    // A return of 0 from the start call means that the talk was refused. The answer has to be in
    // place before the page makes the call.
    FakeSdk::instance().answerWith("kv_start_talk_to_device", 0);
    clearMessage();
    page.openDevTalkForDev(dev);
    EXPECT_FALSE(KvPreview::s_bOpenDevTalk);
    EXPECT_EQ(lastMessage(), LoadStringFromID(KvPreview::kMsgTalkNotStarted));
}

TEST_F(PageTalk, usb_switch_over_the_media_port_turns_the_known_state_round_and_reports)
{
    KvPreview page;
    DeviceIteminfo *dev = addDevice(1, 3, 2);
    dev->m_password = "pw";
    QByteArray sent;
    // Stands in for the device and answers inside the call itself. `sent` keeps its own copy of
    // the request, which can then be read after the call; `answer` is local, so its text is valid
    // just while the callback runs.
    FakeSdk::instance().script("kv_start_async_set_json", [&](FakeCall &c) {
        auto *p = static_cast<async_set_json_param *>(c.pointers.at(1));
        sent = QByteArray(p->json, int(p->json_length));
        const QByteArray answer = "{\"msgType\":\"setMobileDevInfo\",\"data\":{\"result\":\"success\"}}";
        p->callback(answer.constData(), answer.size(), p->user);
        return 0;
    });
    int asked = 0;
    // Answers the dialogs without showing them: the first returns -1 and counts as cancelled, the
    // later ones return 1 and are accepted.
    kvwidgets::setDialogRunner([&](Dialog_Base *) { return ++asked == 1 ? -1 : 1; });
    page.devUSBControl(dev); // cancelled: nothing sent
    EXPECT_TRUE(sent.isEmpty());
    clearMessage();
    page.devUSBControl(dev);
    QCoreApplication::processEvents();
    // With no state known the request switches USB on. The value is the string "1", which a JSON
    // number 1 would not equal.
    EXPECT_EQ(QJsonDocument::fromJson(sent).object().value("data").toObject().value("MobileDevEnable"), QJsonValue("1"));
    EXPECT_EQ(lastMessage(), LoadStringFromID(1149));
    // Makes "on" the known state of device 1, so the next request must carry "0" and report with
    // the other text.
    page.setKnownMobileDevEnable(1, 1);
    page.devUSBControl(dev);
    QCoreApplication::processEvents();
    EXPECT_EQ(QJsonDocument::fromJson(sent).object().value("data").toObject().value("MobileDevEnable"), QJsonValue("0"));
    EXPECT_EQ(lastMessage(), LoadStringFromID(1150));
    page.setUsbJsonRes(false);
    EXPECT_EQ(lastMessage(), LoadStringFromID(1151));
    // The runner holds a reference to the local `asked`, so it has to be removed before the test
    // returns.
    kvwidgets::setDialogRunner(nullptr);
}

} // namespace devtalk

namespace lightparam {

// `type`, `messageNo`, `result` and `text` are what lightParamReply() receives. The last three
// fields are the expected check marks afterwards, with all three buttons checked beforehand.
struct ParamCase {
    const char *name;
    int type;
    int messageNo;
    int result;
    const char *text;
    bool clickPending;
    bool light;
    bool siren;
    bool redBlue;
};

class PageLightParam : public Preview, public ::testing::WithParamInterface<ParamCase> {};

TEST_P(PageLightParam, mirror_the_device_unless_a_click_is_pending)
{
    const ParamCase c = GetParam();
    KvPreview page;
    // A camera on the media port with all three lights selected.
    DeviceIteminfo *dev = addDevice(1, 4, 1);
    page.grid()->openChannel(addChannel(dev, 0));
    settleWorker();
    page.grid()->setSelectedVideo(page.grid()->windows()[0]);
    KvClientSvgPushBtn *light = page.button("m_pBtnLight");
    KvClientSvgPushBtn *siren = page.button("m_pBtnBuzzer");
    KvClientSvgPushBtn *redBlue = page.button("m_pBtnRBLight");
    // Starting from checked, an expected true means that the reply left the button alone or
    // confirmed it, and an expected false that the reply unchecked it.
    for (KvClientSvgPushBtn *b : {light, siren, redBlue}) {
        b->setCheckable(true);
        b->setChecked(true);
    }
    // Runs the click slot by name, in this thread and so before the reply below. The button itself
    // is not clicked, so its check mark is not toggled by Qt.
    if (c.clickPending)
        QMetaObject::invokeMethod(&page, "onBtnRBLightClicked");
    page.lightParamReply(c.type, c.messageNo, c.result, c.text);
    EXPECT_EQ(light->isChecked(), c.light);
    EXPECT_EQ(siren->isChecked(), c.siren);
    EXPECT_EQ(redBlue->isChecked(), c.redBlue);
}

const int kQuery = kvevent::ParamQueryResult;
const int kSet = kvevent::ParamSetResult;

// A key missing from a query reply counts as off: the second row names two switches and the third
// button is unchecked. A click pending on the red-blue button holds back a reply for all three,
// but an empty reply unchecks them even then. Message 714 is passed over, and a failed set
// unchecks the light and the siren but leaves the red-blue button as it was.
INSTANTIATE_TEST_SUITE_P(
    Table, PageLightParam,
    ::testing::Values(
        ParamCase{"all_off", kQuery, 715, 0, "{\"FloodLightMode\":0,\"AudioAlarmSwitch\":0,\"RedBlueLightSwitch\":0}", false,
                  false, false, false},
        ParamCase{"light_and_siren_on", kQuery, 715, 0, "{\"FloodLightMode\":1,\"AudioAlarmSwitch\":1}", false, true, true,
                  false},
        ParamCase{"empty_reply_unchecks_all", kQuery, 715, 0, "{}", true, false, false, false},
        ParamCase{"pending_click_keeps_the_buttons", kQuery, 715, 0, "{\"FloodLightMode\":0}", true, true, true, true},
        ParamCase{"other_message_is_ignored", kQuery, 714, 0, "{\"FloodLightMode\":0}", false, true, true, true},
        ParamCase{"failed_set_unchecks_light_and_siren", kSet, 715, -1, "", false, false, false, true},
        ParamCase{"good_set_changes_nothing", kSet, 715, 0, "", false, true, true, true}),
    [](const ::testing::TestParamInfo<ParamCase> &i) { return std::string(i.param.name); });

} // namespace lightparam
