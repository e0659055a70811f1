// The channel settings dialog over a real device session on the recording
// fake of the device SDK wrapper: which tabs a channel gets, what messages
// 573, 508 and 715 carry, the 300 ms sender, the HTTP replies, slider clicks
// and what a device logout leaves usable.
#include "PreviewFixture.h"

#include "Dialog_Base.h"
#include "KvCustomEvent.h"
#include "KvDialogRunner.h"
#include "KvAppSettings.h"
#include "KvPreview.h"
#include "KvVideoScreen.h"
#include "kvTreeModel.h"
#include "PreviewVideoFrame.h"
#include "PreviewPicStream.h"
#include "PreviewVideoSetting.h"
#include "kvChannelOperationLog.h"
#include "kvDevWrap.h"
#include "kvLineEdit.h"
#include "KvWheelProbe.h"
#include "KvXPComboBox.h"
#include "KvToolTipClear.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

using namespace pvtest;

namespace {

// ---- pure rules ------------------------------------------------------------------------

struct SliderCase {
    // May be fractional, or lie left or right of the slider: the table goes from -20 to 400 on a
    // width of 150.
    double x;
    int width;
    int minimum;
    int maximum;
    int expected;
};

class SliderClick : public ::testing::TestWithParam<SliderCase> {};

// The rule is a static function of four plain numbers, so it is tested without a widget.
// slider_click_sets_the_value_under_the_pointer runs the same midpoint case through a real mouse
// press.
TEST_P(SliderClick, value_under_the_pointer)
{
    const SliderCase c = GetParam();
    EXPECT_EQ(PreviewVideoSetting::sliderValueAt(c.x, c.width, c.minimum, c.maximum), c.expected);
}

// At half the width the range 0 to 255 gives 127.5, and 127 is expected, so the fraction is
// dropped from the value. The pointer position is rounded first: 74.5 taken as it stands would
// give 126.65 and thus 126, whereas 75 gives 127. Positions outside the slider are held to the
// ends of the range, so no row yields a value the slider could not take.
INSTANTIATE_TEST_SUITE_P(Table, SliderClick,
                         ::testing::Values(SliderCase{75, 150, 0, 255, 127}, SliderCase{75, 150, 1, 100, 50},
                                           SliderCase{74.5, 150, 0, 255, 127}, // rounds to 75
                                           SliderCase{0, 150, 0, 255, 0}, SliderCase{150, 150, 0, 255, 255},
                                           SliderCase{400, 150, 0, 255, 255}, // past the end: the maximum
                                           SliderCase{-20, 150, 1, 100, 1},   // before the start: the minimum
                                           SliderCase{10, 0, 1, 100, 1}));    // no width: nothing to divide by

// toGrid takes a pixel position, the picture's size along that axis and the grid's size along it;
// toPixels is the way back. A pixel of 176 in a picture 352 wide is 176 * 704 / 352 = 352 on the
// grid. The way back from 3 is 3 * 352 / 704 = 1.5, which becomes 1, so an odd grid position does
// not survive a round trip through a picture of half the grid's size.
TEST(VideoSettingRules, positions_travel_on_the_704_by_576_grid)
{
    EXPECT_EQ(PreviewVideoSetting::toGrid(176, 352, 704), 352);
    EXPECT_EQ(PreviewVideoSetting::toGrid(144, 288, 576), 288);
    EXPECT_EQ(PreviewVideoSetting::toGrid(1, 352, 704), 2);
    EXPECT_EQ(PreviewVideoSetting::toPixels(352, 352, 704), 176);
    EXPECT_EQ(PreviewVideoSetting::toPixels(3, 352, 704), 1); // truncates
    // A picture that has no size yet gives 0 instead of a division by zero.
    EXPECT_EQ(PreviewVideoSetting::toGrid(10, 0, 704), 0);
}

// The two times carry no date, so an earlier `to` can mean either the next day or a clock that was
// set back. The rule does not tell these apart: both count forward.
struct ForwardCase {
    QTime from;
    QTime to;
    int expected;
};

class PictureGap : public ::testing::TestWithParam<ForwardCase> {};

// The gap between two pictures is counted forward: a picture posted just
// before midnight must not hold back the pictures after it.
TEST_P(PictureGap, milliseconds_forward_across_midnight)
{
    const ForwardCase c = GetParam();
    EXPECT_EQ(PreviewVideoSetting::msecsForward(c.from, c.to), c.expected);
}

// Across midnight, 100 ms are left of the old day and 100 ms have passed of the new one, which
// makes 200; one millisecond more is the first that gets past a 200 ms gap. In the last row the
// clock went back by 100 ms, and forward counting turns that into a day less 100 ms: 86400000 -
// 100 = 86399900. That is far past the gap, so pictures go on after the clock is corrected.
INSTANTIATE_TEST_SUITE_P(
    Table, PictureGap,
    ::testing::Values(ForwardCase{QTime(10, 0, 0, 0), QTime(10, 0, 0, 150), 150},
                      ForwardCase{QTime(10, 0, 0, 0), QTime(10, 0, 0, 201), 201},
                      ForwardCase{QTime(23, 59, 59, 900), QTime(0, 0, 0, 100), 200},  // still within the gap
                      ForwardCase{QTime(23, 59, 59, 900), QTime(0, 0, 0, 101), 201},  // passes
                      ForwardCase{QTime(23, 59, 59, 500), QTime(0, 0, 0, 0), 500},    // keep-alive: stale
                      ForwardCase{QTime(12, 0, 0, 0), QTime(11, 59, 59, 900), 86399900})); // clock set back

TEST(VideoSettingRules, recorder_light_level_box)
{
    // The pairs sit on the borders of the three steps: 0 to 33 is index 0, 34 to 66 is index 1 and
    // 67 to 100 is index 2. Values outside 0 to 100 fall to index 0 and not to the nearest step,
    // so 101 does not select the top one.
    const std::vector<std::pair<int, int>> levels{{0, 0},   {33, 0},  {34, 1}, {66, 1},
                                                  {67, 2},  {100, 2}, {101, 0}, {-1, 0}};
    for (const auto &l : levels)
        EXPECT_EQ(PreviewVideoSetting::lightLevelIndex(l.first), l.second) << l.first;
    // Reading and choosing a step are not inverse. A device value of 50 selects index 1, but index
    // 1 stands for 70, so sending the box's step for a value that was merely loaded would change
    // the light. The -1 is what a Qt combo box reports when no item is selected.
    EXPECT_EQ(PreviewVideoSetting::lightLevelValue(0), 40);
    EXPECT_EQ(PreviewVideoSetting::lightLevelValue(1), 70);
    EXPECT_EQ(PreviewVideoSetting::lightLevelValue(2), 90);
    EXPECT_EQ(PreviewVideoSetting::lightLevelValue(-1), 10);
}

// ---- the dialog over a device --------------------------------------------------------

QJsonObject parse(const std::string &text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object(); }

// A made-up handle shared by every device that ownDevice makes. settle() asks the device wrapper
// about this same value, so a device given another handle would not be waited for.
void *const kDevHandle = reinterpret_cast<void *>(0x77);

// What a channel claims it can do, as ownDevice copies it into the channel's status record. The
// tests fill it by position (colour, light, siren, red and blue light), so a change in the order
// of the members would change the meaning of the tables without a compile error.
struct Abilities {
    bool color = true;
    bool light = true;
    bool siren = true;
    bool redBlue = false;
};

// Runs the dialog against a scripted device. Queries over the SDK are answered from `answers`,
// sets are recorded by the fake and read back through sets() and osdSets(), and HTTP requests land
// in `http`, where the test plays the device by emitting the reply signals itself. The usual order
// is: fill `answers`, make a device, open() it, act on the widgets, call setAllInfo(), settle(),
// and then look at what was sent.
class VideoSetting : public Preview {
protected:
    void SetUp() override
    {
        Preview::SetUp();
        // Every query is answered from the table below by its message number.
        FakeSdk::instance().script("kv_query_param", [this](FakeCall &c) {
            // The first text of the call is the JSON header that names the message. The second
            // pointer is the caller's buffer for the reply.
            const QJsonObject q = parse(c.texts.at(0));
            const int message = q.value(QStringLiteral("message")).toInt();
            // Held to the end of the script, so the lookup of the answer and the note in `queried`
            // go together.
            QMutexLocker lock(&answersMutex);
            queried << message;
            const QByteArray text = answers.value(message).toUtf8();
            auto *buf = static_cast<char *>(c.pointers.at(1));
            // The extra byte copies the terminator that QByteArray keeps behind its data. For a
            // message without an answer that byte is the whole copy, so the caller finds an empty
            // string and not old buffer contents.
            std::memcpy(buf, text.constData(), size_t(text.size()) + 1);
            // A message with no entry in `answers` fails. Tests use this: leaving out an entry is
            // how they make one query of the load go wrong while the others succeed.
            return std::intptr_t(text.isEmpty() ? -1 : 0);
        });
        // setResult is read when the set is made and not when the script is installed, so a test
        // can load the dialog normally and make the device refuse afterwards.
        FakeSdk::instance().script("kv_set_param", [this](FakeCall &) { return std::intptr_t(setResult); });
    }
    void TearDown() override
    {
        // The dialog goes while the devices, channels and environment of the base fixture are
        // still there, since it holds a session and a channel of theirs.
        dialog.reset();
        Preview::TearDown();
    }

    // Makes a logged-in device whose path to the dialog is chosen by its numbers. Protocol 2 goes
    // over the SDK and protocol 0 over HTTP; factory 3 makes it an ONVIF camera, whose lights go
    // through the wrapper's HTTP client. Type 3 is a recorder and type 4 a camera. `channel` is
    // the index whose abilities are filled in.
    DeviceIteminfo *ownDevice(int type, int protocol, const Abilities &a, int factory = 6, int channel = 0)
    {
        // A fresh id for each call, so a test that makes several devices can tell them apart by
        // deviceId().
        DeviceIteminfo *dev = addDevice(++lastId, type, 4, 2);
        dev->m_conn->m_devHandle = kDevHandle;
        dev->m_factoryType = factory;
        dev->m_realProtocol = protocol;
        KvDevParamWrap *wrap = dev->m_paramWrap;
        wrap->m_bApiDev = true;
        // Grows the list until the index itself is valid: channel 2 needs three entries. Those
        // before it stay as they were constructed, without the abilities passed in.
        while (wrap->m_chnInfoList.size() <= channel)
            wrap->m_chnInfoList.append(new ChnStatusInfo);
        ChnStatusInfo *info = wrap->m_chnInfoList.at(channel);
        info->color = a.color;
        info->floodlight = a.light;
        info->audioAlarm = a.siren;
        info->redBlueLight = a.redBlue;
        return dev;
    }

    // Opens the dialog on a new channel of the device and returns once the first answers are in.
    // The fixture keeps ownership, and a second call destroys the dialog of the first, so pointers
    // to the earlier dialog or its widgets must not be used after it.
    PreviewVideoSetting *open(DeviceIteminfo *dev, int channel = 0)
    {
        kvChannelData *ch = addChannel(dev, quint64(channel));
        dialog = std::make_unique<PreviewVideoSetting>(nullptr);
        closeSpy = std::make_unique<QSignalSpy>(dialog.get(), &Widget_DialogBase::doneClose);
        // Must be set before setChannel, which starts the load at once. The sender only records:
        // no reply comes by itself, so a dialog on an HTTP device is still waiting when open()
        // returns, until the test emits the reply signals of the device.
        dialog->setHttpSender([this](const QString &path, const QJsonObject &body, int type) {
            http.push_back({path, body, type});
        });
        dialog->setChannel(dev->m_conn, ch);
        settle();
        return dialog.get();
    }

    // Waits until the parameter worker has run every task of the device and
    // delivers what it posted.
    static void settle()
    {
        // The order matters. The worker is emptied first, then the device wrapper must have let go
        // of the handle, and only then are the events run that carry the results to the dialog.
        // Running them earlier could leave an answer undelivered, and a later check would see a
        // dialog still waiting.
        settleWorker();
        EXPECT_TRUE(kvtest::waitUntil([] { return !kvDevWrap::getDevWrap()->existDevId(kDevHandle); }, 5000));
        // More than one round, because handling one event may post the next.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Lists the pages left in the tab widget, in bar order, by their object names: "tab" is the
    // name and overlay page, "tab_2" the image page and "tab_3" the light page. A page the dialog
    // has taken out does not appear, although its widgets can still be reached through ui().
    QStringList tabNames() const
    {
        QStringList names;
        QTabWidget *tabs = dialog->ui()->tabWidget;
        for (int i = 0; i < tabs->count(); ++i)
            names << tabs->widget(i)->objectName();
        return names;
    }

    // The payloads of the sets with this message number, oldest first, since the fake began
    // recording. Counts therefore add up over a test, which is why several tests compare with an
    // earlier size or look at back().
    std::vector<QJsonObject> sets(int message) const
    {
        std::vector<QJsonObject> out;
        for (const FakeCall &c : FakeSdk::instance().callsOf("kv_set_param"))
            if (parse(c.texts.at(0)).value(QStringLiteral("message")).toInt() == message)
                out.push_back(parse(c.texts.at(1)));
        return out;
    }

    // The overlay message carries an array with one entry per channel, which parse() would turn
    // into an empty object. Hence a reader of its own beside sets().
    std::vector<QJsonArray> osdSets() const
    {
        std::vector<QJsonArray> out;
        for (const FakeCall &c : FakeSdk::instance().callsOf("kv_set_param"))
            if (parse(c.texts.at(0)).value(QStringLiteral("message")).toInt() == PreviewVideoSetting::kMsgOsd)
                out.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(c.texts.at(1))).array());
        return out;
    }

    // Shows the dialog first, so that the layout is done before the widget is drawn. The picture
    // is for looking at; nothing compares it.
    void savePicture(const QString &name)
    {
        dialog->show();
        QCoreApplication::processEvents();
        dialog->grab().save(QDir(kvtest::pictureDir()).filePath(name));
    }

    // One request that the dialog handed to the test's sender. `type` is the number the reply
    // signal must carry back, for example ColorGet, so that the dialog knows which request was
    // answered.
    struct Http {
        QString path;
        QJsonObject body;
        int type;
    };
    QMutex answersMutex;
    // Reply text by message number. An absent or empty entry makes the query fail.
    QMap<int, QString> answers;
    QList<int> queried;
    // What each set returns to the dialog: 0 is taken as success and -1 as failure.
    int setResult = 0;
    quint64 lastId = 6;
    std::vector<Http> http;
    std::unique_ptr<PreviewVideoSetting> dialog;
    std::unique_ptr<QSignalSpy> closeSpy;
};

// Four different values, so that a mix-up of two sliders shows. There is no sharpness in it, and
// the tests expect the sharpness row to be hidden after this load.
const char *kImage = "{\"Chroma\":10,\"Ruvoziness\":20,\"contrast\":30,\"saturation\":40}";
// The light value 50 lies in the middle step of the recorder's level box without being the number
// that step sends, which lets the tests tell a kept value from a rewritten one. Keys such as
// SirenTime are left out on purpose for the test that a set does not bring in keys the device did
// not send.
const char *kLight = "{\"chn\":0,\"FlashLight\":0,\"FloodLightMode\":0,\"FloodLightValue\":50,\"LineOutVolume\":2,"
                     "\"AudioAlarmSwitch\":0,\"SirenSwitch\":0,\"StrobeFrequency\":1,\"RedBlueLightSwitch\":0}";

// ---- tabs --------------------------------------------------------------------------------

struct TabCase {
    const char *name;
    int factory;
    Abilities abilities;
    QStringList tabs;
};

// WithParamInterface and not TestWithParam, because VideoSetting already brings the googletest
// base class with it; a second one would make the base ambiguous.
class VideoSettingTabs : public VideoSetting, public ::testing::WithParamInterface<TabCase> {};

TEST_P(VideoSettingTabs, abilities_choose_the_tabs)
{
    const TabCase c = GetParam();
    open(ownDevice(4, 2, c.abilities, c.factory));
    EXPECT_EQ(tabNames(), c.tabs);
}

// The name tab needs no ability, the image tab needs colour, and the light tab needs a light or a
// siren, either of them being enough. Factory 3 then takes away the first two whatever the
// abilities say, so an ONVIF camera with nothing but colour is left with an empty list.
INSTANTIATE_TEST_SUITE_P(
    Table, VideoSettingTabs,
    ::testing::Values(
        TabCase{"all", 6, Abilities{true, true, true, false}, {"tab", "tab_2", "tab_3"}},
        TabCase{"siren_only", 6, Abilities{true, false, true, false}, {"tab", "tab_2", "tab_3"}},
        TabCase{"no_color_no_light", 6, Abilities{false, false, false, false}, {"tab"}},
        TabCase{"no_color", 6, Abilities{false, true, false, false}, {"tab", "tab_3"}},
        // An ONVIF camera loses the name tab and the image tab (nothing can
        // load it); its light tab stays, with or without colour ability:
        // taking the first remaining tab would leave a camera without colour
        // ability with no tab at all, its lights out of reach.
        TabCase{"onvif_color_light", 3, Abilities{true, true, false, false}, {"tab_3"}},
        TabCase{"onvif_light", 3, Abilities{false, true, false, false}, {"tab_3"}},
        TabCase{"onvif_color_only", 3, Abilities{true, false, false, false}, {}}),
    [](const ::testing::TestParamInfo<TabCase> &i) { return std::string(i.param.name); });

// No answer is set, so the load fails and the rows are judged by device type and abilities alone.
// isVisibleTo asks whether a row would show if its group were shown; isVisible would be false for
// all of them as long as another tab is in front.
TEST_F(VideoSetting, camera_light_rows_show_slider_but_no_level_mode_or_strobe_boxes)
{
    PreviewVideoSetting *d = open(ownDevice(4, 2, Abilities{}));
    d->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(d->ui()->m_pLightControl->isVisibleTo(d->ui()->tab_3));
    EXPECT_TRUE(d->ui()->m_pSetLightValue->isVisibleTo(d->ui()->groupBox_light));
    EXPECT_FALSE(d->ui()->combox_Lightlevel->isVisibleTo(d->ui()->groupBox_light));
    EXPECT_FALSE(d->ui()->combox_lightMode->isVisibleTo(d->ui()->groupBox_light));
    EXPECT_FALSE(d->ui()->combox_StrobeFrequency->isVisibleTo(d->ui()->groupBox_light));
}

// Channels count from 0, so on a recorder with two analogue channels index 1 is the last analogue
// one and index 2 the first IP channel. The pair sits right on that border.
TEST_F(VideoSetting, recorder_shows_format_rows_only_for_ip_channels)
{
    for (int channel : {1, 2}) {
        dialog.reset();
        DeviceIteminfo *dev = ownDevice(3, 2, Abilities{}, 6, channel);
        PreviewVideoSetting *d = open(dev, channel);
        const bool ipChannel = channel >= 2; // the recorder has two analogue channels
        EXPECT_EQ(d->ui()->combox_dateFormat->isVisibleTo(d->ui()->groupBox_name), ipChannel) << channel;
        EXPECT_EQ(d->ui()->combox_timeFormat->isVisibleTo(d->ui()->groupBox_name), ipChannel) << channel;
    }
}

TEST_F(VideoSetting, missing_device_session_disables_the_content_and_sends_nothing)
{
    DeviceIteminfo *dev = ownDevice(4, 2, Abilities{});
    kvChannelData *ch = addChannel(dev, 0);
    dialog = std::make_unique<PreviewVideoSetting>(nullptr);
    // The channel is valid and only the session is missing. The dialog has to notice this before
    // it queries or starts a preview, as the two counters below show.
    dialog->setChannel(nullptr, ch);
    settle();
    EXPECT_FALSE(dialog->isEnabled());
    EXPECT_EQ(FakeSdk::instance().count("kv_query_param"), 0);
    EXPECT_EQ(FakeSdk::instance().count("kv_start_preview"), 0);
}

// Follows the real way in: a channel playing in the grid, its window selected, then the colour
// entry. It checks that the dialog is tied to that window's channel and has a live session.
TEST_F(VideoSetting, colour_entry_of_a_live_window_opens_the_dialog_of_its_channel)
{
    answers[PreviewVideoSetting::kMsgImage] = kImage;
    DeviceIteminfo *dev = ownDevice(3, 2, Abilities{true, false, false, false});
    kvChannelData *ch = addChannel(dev, 0);
    KvPreview page;
    page.grid()->openChannel(ch);
    settle();
    page.grid()->setSelectedVideo(page.grid()->windows()[0]);
    QString key;
    bool bound = false;
    // The runner takes the place of the step that would run the dialog and wait for the operator.
    // The content is examined inside it, because the dialog no longer exists once
    // lightAndRGBSetting has returned.
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        auto *content = d->findChild<PreviewVideoSetting *>();
        if (content) {
            key = content->channelKey();
            bound = content->hasSession() && content->isEnabled();
        }
        return 0;
    });
    page.grid()->lightAndRGBSetting();
    // Taken out before the test ends, as the lambda refers to local variables of this test.
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_EQ(key, dev->getBoardChName(0));
    EXPECT_TRUE(bound);
    settle(); // the dialog is gone: its answers go nowhere
}

// ---- load protocol --------------------------------------------------------------------------

TEST_F(VideoSetting, sdk_load_fills_the_tabs_and_gives_the_close_button_back)
{
    // All three queries get an answer, since one failed load is enough to put the failure text in
    // the status line.
    answers[PreviewVideoSetting::kMsgImage] = kImage;
    answers[PreviewVideoSetting::kMsgLight] = kLight;
    answers[PreviewVideoSetting::kMsgOsd] = "[{\"ChnNameFlag\":1,\"ChnName\":\"Door\"}]";
    PreviewVideoSetting *d = open(ownDevice(3, 2, Abilities{}));
    // The close button comes back when the last outstanding load has been answered, so this also
    // shows that none was lost.
    EXPECT_TRUE(d->closeEnabled());
    EXPECT_EQ(d->ui()->mInfoLabel->text(), QString());
    EXPECT_EQ(d->ui()->mColorSlider->maximum(), 255); // a recorder's range
    EXPECT_EQ(d->ui()->mColorSlider->value(), 10);
    EXPECT_EQ(d->ui()->mSaturationSpinbox->value(), 40);
    EXPECT_FALSE(d->ui()->mSharpnessSlider->isVisibleTo(d->ui()->groupBox_rgb));
    EXPECT_EQ(d->ui()->combox_Lightlevel->currentIndex(), 1); // 50
    EXPECT_EQ(d->ui()->lineEdit_name->text(), QStringLiteral("Door"));
    EXPECT_TRUE(d->ui()->groupBox_rgb->isEnabled());
    EXPECT_TRUE(d->ui()->groupBox_light->isEnabled());
    // Loading sends nothing back.
    d->setAllInfo();
    // Filling the widgets moves sliders and boxes, and those moves must not be taken for changes
    // by the operator. The sender has run by now, so a wrongly marked change would have produced a
    // set.
    settle();
    EXPECT_EQ(FakeSdk::instance().count("kv_set_param"), 0);
    savePicture(QStringLiteral("video_setting_loaded.png"));
}

TEST_F(VideoSetting, light_tab_after_an_sdk_load)
{
    answers[PreviewVideoSetting::kMsgLight] = kLight;
    answers[PreviewVideoSetting::kMsgImage] = kImage;
    answers[PreviewVideoSetting::kMsgOsd] =
        "[{\"ChnNameFlag\":1,\"PreviewTimeFlag\":1,\"ChnName\":\"Yard\",\"ChnNamePos_X\":40,"
        "\"ChnNamePos_Y\":40,\"DateTimePos_X\":300,\"DateTimePos_Y\":500}]";
    // Red and blue light is switched on as well, so the picture of the light tab shows that row
    // too.
    PreviewVideoSetting *d = open(ownDevice(3, 2, Abilities{true, true, true, true}));
    EXPECT_EQ(d->ui()->combox_StrobeFrequency->currentIndex(), 1);
    EXPECT_EQ(d->ui()->m_pSetSirenValue->value(), 2);
    savePicture(QStringLiteral("video_setting_name.png"));
    d->ui()->tabWidget->setCurrentWidget(d->ui()->tab_2);
    savePicture(QStringLiteral("video_setting_image.png"));
    d->ui()->tabWidget->setCurrentWidget(d->ui()->tab_3);
    EXPECT_FALSE(d->ui()->PictureStream->nameLabel()->isVisible()); // overlays belong to the name tab
    savePicture(QStringLiteral("video_setting_light.png"));
}

// A recorder's level box stands for the light value only when it is the box
// that changed: a mode change sending the box's step would set a level the
// operator did not choose (70 for the device's 50).
TEST_F(VideoSetting, recorder_mode_change_keeps_the_light_value_and_a_level_choice_sends_its_step)
{
    answers[PreviewVideoSetting::kMsgLight] = kLight;
    PreviewVideoSetting *d = open(ownDevice(3, 2, Abilities{false, true, false, false}));
    ASSERT_EQ(d->ui()->combox_Lightlevel->currentIndex(), 1); // 50
    // Only the mode box is touched. The set still carries the whole light record, so the value
    // next to it has to come from what the device sent and not from the level box.
    d->ui()->combox_lightMode->setCurrentIndex(1);
    d->setAllInfo();
    settle();
    std::vector<QJsonObject> s = sets(PreviewVideoSetting::kMsgLight);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].value(QStringLiteral("FlashLight")).toInt(), 1);
    EXPECT_EQ(s[0].value(QStringLiteral("FloodLightValue")).toInt(), 50);
    EXPECT_TRUE(d->ui()->combox_StrobeFrequency->isEnabled());

    // Starts with index 0 because the box already stands at 1 after the load: setting a combo box
    // to its current index signals no change, and nothing would be sent. From there each entry
    // differs from the one before it.
    const struct {
        int index;
        int value;
    } levels[] = {{0, 40}, {2, 90}, {1, 70}};
    for (const auto &l : levels) {
        d->ui()->combox_Lightlevel->setCurrentIndex(l.index);
        d->setAllInfo();
        settle();
        s = sets(PreviewVideoSetting::kMsgLight);
        // back() is the set of this round; the list also holds those of the earlier rounds. The
        // mode stays 1 throughout, so a choice of level does not undo the earlier mode change.
        EXPECT_EQ(s.back().value(QStringLiteral("FloodLightValue")).toInt(), l.value) << l.index;
        EXPECT_EQ(s.back().value(QStringLiteral("FlashLight")).toInt(), 1) << l.index;
    }
}

TEST_F(VideoSetting, relayed_short_kvv_ids_get_a_viewing_time_limit)
{
    // Three conditions must hold together: the device is relayed, its id starts with "kvv" in
    // either letter case, and the id is shorter than 20 characters. The rows after the first two
    // break one condition each.
    const struct {
        const char *id;
        bool relay;
        bool limited;
    } cases[] = {{"KvV0123456789abcdef", true, true},   // 19 characters
                 {"kvv0123456789abcdef", true, true},   // letter case ignored
                 {"KvV0123456789abcdefg", true, false}, // 20 characters
                 {"KvV0123456789abcdef", false, false},
                 {"ABC0123456789abcdef", true, false}};
    for (const auto &c : cases) {
        dialog.reset();
        DeviceIteminfo *dev = ownDevice(4, 2, Abilities{false, false, false, false});
        dev->m_p2pId = QString::fromLatin1(c.id);
        dev->m_relayMode = c.relay;
        PreviewVideoSetting *d = open(dev);
        // The timer is looked up by its object name, so renaming it in the dialog makes this test
        // fail at the null check and not silently pass.
        auto *timer = d->findChild<QTimer *>(QStringLiteral("relayLimitTimer"));
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->isActive(), c.limited) << c.id;
        if (!c.limited)
            continue;
        EXPECT_EQ(timer->interval(), PreviewVideoSetting::kRelayLimitMs);
        // Counted afresh each round, since the dialogs of earlier rounds have stopped previews of
        // their own.
        const int stops = FakeSdk::instance().count("kv_stop_preview");
        // Shortens the wait to a millisecond once the real interval has been checked. Starting a
        // QTimer with a new interval replaces the old one, so this is the same timeout the
        // operator would get.
        timer->start(1); // the limit is reached
        ASSERT_TRUE(kvtest::waitUntil([d] { return d->previewHandle() == nullptr; }, 5000)) << c.id;
        EXPECT_EQ(FakeSdk::instance().count("kv_stop_preview"), stops + 1);
        EXPECT_TRUE(d->isEnabled()); // the dialog stays open
    }
}

TEST_F(VideoSetting, pictures_reach_the_dialog_at_most_every_200_ms)
{
    // Started before the dialog opens and therefore before the preview does. If less than the gap
    // has passed on this clock, even less has passed since the preview started, so the picture was
    // certainly early enough to be dropped.
    QElapsedTimer sinceStart;
    sinceStart.start();
    PreviewVideoSetting *d = open(ownDevice(4, 2, Abilities{false, false, false, false}));
    ASSERT_EQ(starts().size(), 1u);
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    // Points into bmp without copying, so bmp must live and stay unchanged for as long as render
    // is called.
    KvPictureRenderInfo info{reinterpret_cast<const uint8_t *>(bmp.constData()), int32_t(bmp.size()), 0};
    // The callback and the user pointer exactly as the device session handed
    // them to the wrapper: the player calls it so.
    const Start start = starts().front();
    ASSERT_NE(start.picture, nullptr);
    // The start record keeps the callback without its type. The cast has to match the signature
    // the session registered, or the call below is undefined.
    auto *render = reinterpret_cast<void (*)(KvPictureRenderInfo *, void *)>(start.picture);
    // Rendered right after the start: within 200 ms of it, so dropped. A slow
    // machine may take longer than that to get here; the picture is let
    // through then, and only the drop cannot be seen.
    render(&info, start.user);
    const bool withinGap = sinceStart.elapsed() < PreviewVideoSetting::kPictureGapMs;
    QCoreApplication::processEvents();
    // "Not green" and not "empty", because the waiting picture may already have been drawn into
    // the widget by then.
    if (withinGap)
        EXPECT_TRUE(d->ui()->PictureStream->picture().isNull() ||
                    d->ui()->PictureStream->picture().pixelColor(1, 1) != QColor(Qt::green));
    // Past the gap the rendered picture reaches the dialog and is drawn.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            // Rendered again on every poll: a call that comes too early is dropped for good, and
            // only one made after the gap gets through.
            render(&info, start.user);
            QCoreApplication::processEvents();
            const QImage shown = d->ui()->PictureStream->picture();
            return !shown.isNull() && shown.pixelColor(1, 1) == QColor(Qt::green);
        },
        5000));
    // Once the preview stopped, a late picture of its session is dropped.
    d->ui()->PictureStream->drawPic(QImage());
    d->stopPreview();
    // Waits the gap out, so that the picture below cannot be refused merely for coming too soon.
    // What is left to stop it is the ended session.
    QTest::qWait(PreviewVideoSetting::kPictureGapMs + 20);
    render(&info, start.user);
    QCoreApplication::processEvents();
    EXPECT_TRUE(d->ui()->PictureStream->picture().isNull() ||
                d->ui()->PictureStream->picture().pixelColor(1, 1) != QColor(Qt::green));
    // A posted picture is drawn; an empty one is ignored.
    QCoreApplication::postEvent(d, new QPicDataEvent(kvevent::PictureData, bmp.constData(), bmp.size(), 0, d));
    // The empty event comes second: if it were drawn, it would wipe the green picture that the
    // next lines look for. postEvent hands both events to Qt, which deletes them.
    QCoreApplication::postEvent(d, new QPicDataEvent(kvevent::PictureData, nullptr, 0, 0, d));
    QCoreApplication::processEvents();
    ASSERT_FALSE(d->ui()->PictureStream->picture().isNull());
    EXPECT_EQ(d->ui()->PictureStream->picture().pixelColor(1, 1), QColor(Qt::green));
}

// The small live picture: the theme's black picture until the first frame
// (kept alive with a running clock), then the frames the preview renders.
TEST_F(VideoSetting, live_picture_shows_black_until_the_first_frame_then_the_frame)
{
    PreviewVideoSetting *d = open(ownDevice(4, 2, Abilities{true, true, true, false}));
    ASSERT_EQ(starts().size(), 1u);
    PreviewPicStream *pic = d->ui()->PictureStream;
    d->show();
    ASSERT_TRUE(kvtest::waitUntil([pic] { return !pic->picture().isNull(); }, 5000));
    EXPECT_EQ(pic->picture().pixelColor(pic->picture().width() / 2, pic->picture().height() / 2), QColor(Qt::black));
    savePicture(QStringLiteral("video_setting_picture_waiting.png"));

    // The yellow block covers x 250 to 449 and y 200 to 379 and thus the centre (352, 288).
    // Looking at the centre works at whatever size the widget keeps the picture.
    QImage frame(704, 576, QImage::Format_RGB32);
    frame.fill(QColor(40, 110, 160));
    {
        // The painter has a scope of its own because it must have finished with the image before
        // the image is saved.
        QPainter p(&frame);
        p.fillRect(QRect(250, 200, 200, 180), QColor(230, 200, 60));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(frame.save(&buffer, "JPG"));
    QCoreApplication::postEvent(d, new QPicDataEvent(kvevent::PictureData, jpeg.constData(), jpeg.size(), 0, d));
    QCoreApplication::processEvents();
    const QImage shown = pic->picture();
    ASSERT_FALSE(shown.isNull());
    const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // JPEG does not keep colours exactly, so the channels are compared within 20. The blue ground
    // would still fail: it has 40 for red and 160 for blue.
    EXPECT_NEAR(centre.red(), 230, 20);
    EXPECT_NEAR(centre.blue(), 60, 20);
    savePicture(QStringLiteral("video_setting_picture_frame.png"));
}

// The live picture asks for the sub stream; in the Mirad edition the four
// listed recorder models show their main stream.
TEST_F(VideoSetting, the_picture_asks_for_the_stream_of_the_edition_and_model)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    // Puts the edition and the model list back in its destructor. An ASSERT leaves the test
    // function early, and the settings are shared by the tests that follow.
    struct Edition {
        KvAppSettings *s;
        bool mirad;
        QStringList models;
        ~Edition()
        {
            s->isMirad = mirad;
            DeviceIteminfo::editionRules().miradRelayQuietModels = models;
        }
    } edition{settings, settings->isMirad, DeviceIteminfo::editionRules().miradRelayQuietModels};
    DeviceIteminfo::editionRules().miradRelayQuietModels = QStringList{QStringLiteral("N4"), QStringLiteral("N8")};
    QStringList streams;
    // Replaces the preview start so that the JSON of the request can be read while the parameter
    // block is valid. A non-null handle is returned, so the start counts as successful.
    FakeSdk::instance().script("kv_start_preview", [&streams](FakeCall &c) {
        const auto *p = static_cast<const _preview_param_ *>(c.pointers.at(0));
        streams << parse(p->json).value(QStringLiteral("stream type")).toString();
        return std::intptr_t(0x7700);
    });
    // Edition and model count only together: N8 outside the edition and N5 inside it both stay on
    // the sub stream.
    const struct {
        bool mirad;
        const char *model;
        const char *stream;
    } cases[] = {{false, "N8", "sub stream"}, {true, "N8", "main stream"}, {true, "N5", "sub stream"}};
    for (const auto &c : cases) {
        settings->isMirad = c.mirad;
        DeviceIteminfo *dev = ownDevice(4, 2, Abilities{false, false, false, false});
        dev->m_paramWrap->m_DeviceNameType = QString::fromLatin1(c.model);
        open(dev);
        ASSERT_FALSE(streams.isEmpty());
        EXPECT_EQ(streams.takeLast(), QLatin1String(c.stream)) << c.mirad << c.model;
    }
}

// One failed query must not keep the operator locked in. Every query is answered, well or badly,
// so the close button returns; the failed light group stays disabled, so that no values the device
// never sent can be written to it.
TEST_F(VideoSetting, failed_load_still_completes_with_the_failure_text)
{
    answers[PreviewVideoSetting::kMsgImage] = kImage; // the light and name queries fail
    PreviewVideoSetting *d = open(ownDevice(4, 2, Abilities{}));
    EXPECT_TRUE(d->closeEnabled());
    EXPECT_EQ(d->ui()->mInfoLabel->text(), LoadStringFromID(51));
    EXPECT_FALSE(d->ui()->groupBox_light->isEnabled());
}

// The status line sits in row 1, column 0 of the content's grid: under the
// tabs only, never under the picture's column, and a load failure reads whole
// there in the client's frame.
TEST_F(VideoSetting, the_status_line_sits_under_the_tabs_beside_the_picture_column)
{
    answers[PreviewVideoSetting::kMsgImage] = kImage; // the light and name queries fail
    PreviewVideoSetting *d = open(ownDevice(4, 2, Abilities{}));
    const Ui_PreviewVideoSetting *u = d->ui();
    ASSERT_EQ(u->mInfoLabel->text(), LoadStringFromID(51));
    // Layouts are QObjects too and can be found by name. The parent check makes sure this is the
    // outer grid of the content and not one nested inside a tab.
    auto *grid = d->findChild<QGridLayout *>(QStringLiteral("gridLayout_5"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->parentWidget(), d);
    int row = -1;
    int column = -1;
    int rowSpan = 0;
    int columnSpan = 0;
    grid->getItemPosition(grid->indexOf(u->mInfoLabel), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(rowSpan, 1);
    EXPECT_EQ(columnSpan, 1);
    // The frame takes the content over, so the fixture's pointer is given up here. d and u stay
    // usable for as long as the frame lives.
    auto frame = std::make_unique<Dialog_Base>(dialog.release(), LoadStringFromID(308), nullptr, true, 0);
    frame->show();
    QCoreApplication::processEvents();
    EXPECT_LE(u->mInfoLabel->geometry().right(), u->tabWidget->geometry().right());
    EXPECT_LT(u->mInfoLabel->geometry().right(), u->PictureStream->geometry().left());
    // A label whose hint is wider than the label would show the text cut off.
    EXPECT_LE(u->mInfoLabel->sizeHint().width(), u->mInfoLabel->width());
    kvtest::savePicture(frame->grab().toImage(), QStringLiteral("video_setting_status_line.png"));
}

// ---- image over the SDK -----------------------------------------------------------------

TEST_F(VideoSetting, moves_within_one_period_send_one_set_per_key_with_the_last_values)
{
    answers[PreviewVideoSetting::kMsgImage] = kImage;
    PreviewVideoSetting *d = open(ownDevice(3, 2, Abilities{true, false, false, false}));
    // The five moves leave only the latest value waiting, because a change is marked by its key
    // and the values are read when the set is made.
    for (int v : {11, 12, 13, 14, 15})
        d->ui()->mColorSlider->setValue(v);
    d->ui()->mRuvozinessSlider->setValue(77);
    // A waiting change already blocks the close button, before anything has left. Closing now
    // would lose it.
    EXPECT_FALSE(d->closeEnabled());
    // setAllInfo is the step that sends what is waiting. Calling it directly spares the test from
    // waiting for the 300 ms timer.
    d->setAllInfo();
    settle();
    const std::vector<QJsonObject> s = sets(PreviewVideoSetting::kMsgImage);
    ASSERT_EQ(s.size(), 2u);
    // Two keys changed, so two sets go, ordered by key and not by the order of the moves: chroma
    // was moved first but has the higher key. Both carry the full record with the last values, 15
    // and 77, so neither puts back an older value of the other.
    EXPECT_EQ(s[0].value(QStringLiteral("key")).toInt(), 1); // ruvoziness
    EXPECT_EQ(s[1].value(QStringLiteral("key")).toInt(), 4); // chroma
    for (const QJsonObject &o : s) {
        EXPECT_EQ(o.value(QStringLiteral("Chroma")).toInt(), 15);
        EXPECT_EQ(o.value(QStringLiteral("Ruvoziness")).toInt(), 77);
        EXPECT_EQ(o.value(QStringLiteral("contrast")).toInt(), 30);
    }
    // Both answers are in: the close button and the result come back.
    EXPECT_EQ(d->pendingCount(), 0);
    EXPECT_TRUE(d->closeEnabled());
    EXPECT_EQ(d->ui()->mInfoLabel->text(), LoadStringFromID(18));
    // The next period has nothing to send.
    d->setAllInfo();
    settle();
    // Still the two sets from before, as the counter covers the whole test.
    EXPECT_EQ(sets(PreviewVideoSetting::kMsgImage).size(), 2u);
}

// The SDK's image record holds one byte: a value above it goes out as its low
// 8 bits.
TEST_F(VideoSetting, sdk_value_above_one_byte_is_sent_as_its_low_8_bits)
{
    answers[PreviewVideoSetting::kMsgImage] = kImage;
    PreviewVideoSetting *d = open(ownDevice(5, 2, Abilities{true, false, false, false}));
    // Spin box and slider show the same value, and each holds it to its own maximum. Both limits
    // are raised first, so that 300 is not held down to the lower range of either.
    d->ui()->mContrastSpinBox->setMaximum(400);
    d->ui()->mContrastSlider->setMaximum(400);
    d->ui()->mContrastSlider->setValue(300);
    d->setAllInfo();
    settle();
    const std::vector<QJsonObject> s = sets(PreviewVideoSetting::kMsgImage);
    ASSERT_EQ(s.size(), 1u);
    // 300 is 256 + 44, and the low byte is 44. Over HTTP the same slider value goes out whole, as
    // http_image_value_above_a_byte_is_sent_as_the_slider_has_it checks.
    EXPECT_EQ(s[0].value(QStringLiteral("contrast")).toInt(), 44);
}

// Every image change that leaves over the SDK is one operation log entry
// of the channel; light changes over the SDK are not logged.
TEST_F(VideoSetting, each_sent_image_change_is_an_operation_log_entry_of_the_channel)
{
    answers[PreviewVideoSetting::kMsgImage] = kImage;
    answers[PreviewVideoSetting::kMsgLight] = kLight;
    QList<QPair<kvchlog::Operation, kvChannelData *>> log;
    // The sink is shared by the whole program and this one refers to a local list, so it is taken
    // out again as soon as the last set has been answered.
    kvchlog::setSink([&log](kvchlog::Operation op, kvChannelData *c) { log.append({op, c}); });
    PreviewVideoSetting *d = open(ownDevice(3, 2, Abilities{true, true, true, false}));
    EXPECT_TRUE(log.isEmpty()); // loading logs nothing
    d->ui()->mContrastSlider->setValue(12);
    d->setAllInfo();
    d->setAllInfo(); // nothing waits: no entry
    d->ui()->m_pSetLightValue->setValue(33);
    d->setAllInfo();
    settle();
    kvchlog::setSink(nullptr);
    ASSERT_EQ(sets(PreviewVideoSetting::kMsgImage).size(), 1u);
    ASSERT_EQ(sets(PreviewVideoSetting::kMsgLight).size(), 1u);
    // The one contrast change, even though the sender ran three times and a light set went out
    // too.
    const QList<QPair<kvchlog::Operation, kvChannelData *>> expected{
        {kvchlog::Operation::SetCameraParameter, d->channel()}};
    EXPECT_EQ(log, expected);
}

TEST_F(VideoSetting, failed_set_shows_the_failure_once_every_answer_is_in)
{
    answers[PreviewVideoSetting::kMsgImage] = kImage;
    PreviewVideoSetting *d = open(ownDevice(3, 2, Abilities{true, false, false, false}));
    // Changed after the load, so the dialog opens normally and only the save fails.
    setResult = -1;
    d->ui()->mSaturationSlider->setValue(9);
    d->setAllInfo();
    settle();
    EXPECT_TRUE(d->closeEnabled());
    EXPECT_EQ(d->ui()->mInfoLabel->text(), LoadStringFromID(17));
    // The slider keeps what the operator chose and does not fall back to the device's old 40, so
    // that the save can be tried again.
    EXPECT_EQ(d->ui()->mSaturationSlider->value(), 9);
}

TEST_F(VideoSetting, default_rides_on_the_sender_and_reloads_the_values)
{
    answers[PreviewVideoSetting::kMsgImage] = kImage;
    PreviewVideoSetting *d = open(ownDevice(3, 2, Abilities{true, false, false, false}));
    d->ui()->m_pBtnDefault->click();
    // Blocked from the click until the values have been read again, which keeps a second restore
    // from being queued in between.
    EXPECT_FALSE(d->ui()->m_pBtnDefault->isEnabled());
    // The device's answer changes before the restore is sent, as the restore itself would change
    // it. The later check for 1 in place of 10 then proves that the dialog asked again.
    answers[PreviewVideoSetting::kMsgImage] = "{\"Chroma\":1,\"Ruvoziness\":2,\"contrast\":3,\"saturation\":4}";
    d->setAllInfo();
    settle();
    // The first round delivers the answer to the restore, which starts a new query; the second
    // delivers the values of that query.
    settle();
    const std::vector<QJsonObject> s = sets(PreviewVideoSetting::kMsgImage);
    ASSERT_EQ(s.size(), 1u);
    // The restore travels as an image set with a key of its own, 6, on the same message as the
    // ordinary changes.
    EXPECT_EQ(s[0].value(QStringLiteral("key")).toInt(), 6);
    EXPECT_TRUE(d->ui()->m_pBtnDefault->isEnabled());
    EXPECT_EQ(d->ui()->mColorSlider->value(), 1);
}

TEST_F(VideoSetting, slider_click_sets_the_value_under_the_pointer)
{
    answers[PreviewVideoSetting::kMsgImage] = kImage;
    PreviewVideoSetting *d = open(ownDevice(3, 2, Abilities{true, false, false, false}));
    QSlider *s = d->ui()->mColorSlider;
    // Fixes the width, so that x = 75 is exactly the middle of the range 0 to 255, whatever the
    // layout or the style would choose.
    s->setFixedWidth(150);
    s->resize(150, 19);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(75, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(s, &press);
    EXPECT_EQ(s->value(), 127);
    d->setAllInfo();
    settle();
    const std::vector<QJsonObject> sent = sets(PreviewVideoSetting::kMsgImage);
    ASSERT_EQ(sent.size(), 1u);
    // The click took the same way as a drag: it marked the chroma as changed and went out with the
    // next send.
    EXPECT_EQ(sent[0].value(QStringLiteral("Chroma")).toInt(), 127);
}

// ---- lights over the SDK ------------------------------------------------------------------

TEST_F(VideoSetting, light_and_siren_moves_in_one_period_both_reach_the_device_with_received_keys_only)
{
    answers[PreviewVideoSetting::kMsgLight] = kLight;
    PreviewVideoSetting *d = open(ownDevice(4, 2, Abilities{false, true, true, false}));
    d->ui()->m_pSetLightValue->setValue(30);
    // Two light moves and one siren move wait together. The light moves merge into the last one,
    // while the siren keeps a set of its own; a single shared mark for the tab would lose one of
    // the two kinds.
    d->ui()->m_pSetLightValue->setValue(37);
    d->ui()->m_pSetSirenValue->setValue(3);
    // Moving the light slider also switches the light on, since a brightness for a light that
    // stays off would have no effect. The siren's switch follows its slider in the same way, as
    // the set below shows.
    EXPECT_EQ(d->ui()->m_pLightControl->currentIndex(), 1);
    d->setAllInfo();
    settle();
    const std::vector<QJsonObject> s = sets(PreviewVideoSetting::kMsgLight);
    // Again in the order of the operation number, siren 1 before light 2, although the light was
    // moved first.
    ASSERT_EQ(s.size(), 2u);
    const QJsonObject siren = s[0];
    const QJsonObject light = s[1];
    EXPECT_EQ(siren.value(QStringLiteral("OperBtn")).toInt(), 1);
    EXPECT_EQ(siren.value(QStringLiteral("LineOutVolume")).toInt(), 3);
    EXPECT_EQ(siren.value(QStringLiteral("AudioAlarmSwitch")).toInt(), 1);
    EXPECT_EQ(siren.value(QStringLiteral("SirenSwitch")).toInt(), 1);
    EXPECT_EQ(light.value(QStringLiteral("OperBtn")).toInt(), 2);
    EXPECT_EQ(light.value(QStringLiteral("FloodLightMode")).toInt(), 1);
    EXPECT_EQ(light.value(QStringLiteral("FloodLightValue")).toInt(), 37);
    for (const QJsonObject &o : s) {
        // Never sent by this device, so never written back to it.
        for (const char *key : {"SirenTime", "SirenValue", "IntCrossSwitch", "PreviewAudioEnable"})
            EXPECT_FALSE(o.contains(QString::fromLatin1(key))) << key;
        // A key the device did send comes back unchanged, although no box of this tab was touched
        // for it.
        EXPECT_EQ(o.value(QStringLiteral("StrobeFrequency")).toInt(), 1);
    }
}

// ---- name and on-screen display over the SDK ---------------------------------------------

TEST_F(VideoSetting, apply_sends_positions_in_grid_units_and_only_keys_the_device_sent)
{
    answers[PreviewVideoSetting::kMsgOsd] =
        "[{\"ChnNameFlag\":1,\"PreviewTimeFlag\":1,\"TimeMode\":1,\"DateMode\":2,\"ChnNamePos_X\":352,"
        "\"ChnNamePos_Y\":288,\"DateTimePos_X\":0,\"DateTimePos_Y\":0,\"NewNameFlag\":165,\"NewChName\":\"Gate\","
        "\"ChnName\":\"old\",\"FontSize\":3,\"ShowLiveFpsFlag\":1},{\"ChnName\":\"other\"}]";
    PreviewVideoSetting *d = open(ownDevice(4, 2, Abilities{false, false, false, false}));
    // The small picture is 352 x 288, half the grid along each axis, so 352 and 288 on the grid
    // become 176 and 144. This pair survives the round trip exactly, which is why the set below
    // can be compared number by number.
    EXPECT_EQ(d->ui()->PictureStream->namePos(), QPoint(176, 144));
    EXPECT_EQ(d->ui()->combox_dateFormat->currentIndex(), 2);
    d->ui()->lineEdit_name->setText(QStringLiteral("Gate 2"));
    d->ui()->m_pBtnApply->click();
    EXPECT_FALSE(d->closeEnabled());
    settle();
    const std::vector<QJsonArray> s = osdSets();
    ASSERT_EQ(s.size(), 1u);
    // The device sent two entries and gets two back. The second passes through untouched, since a
    // set with one entry would no longer match the list the device keeps.
    ASSERT_EQ(s[0].size(), 2);
    const QJsonObject o = s[0].at(0).toObject();
    EXPECT_EQ(o.value(QStringLiteral("ChnNamePos_X")).toInt(), 352);
    EXPECT_EQ(o.value(QStringLiteral("ChnNamePos_Y")).toInt(), 288);
    // With NewNameFlag at 165 the name is read from NewChName and goes back there, so the shorter
    // ChnName is left out of the set.
    EXPECT_EQ(o.value(QStringLiteral("NewChName")).toString(), QStringLiteral("Gate 2"));
    EXPECT_EQ(o.value(QStringLiteral("FontSize")).toInt(), 3);
    EXPECT_EQ(o.value(QStringLiteral("TimeMode")).toInt(), 1);
    // The first three were received but are not written back. The others were not received, so
    // they must not be made up. FontSize, checked above, is an example of a key that is passed on
    // with its value.
    for (const char *key : {"ChnName", "ShowLiveFpsFlag", "NewNameFlag", "RecTimeFlag", "Covert", "ColorArr"})
        EXPECT_FALSE(o.contains(QString::fromLatin1(key))) << key;
    EXPECT_EQ(s[0].at(1).toObject(), (QJsonObject{{QStringLiteral("ChnName"), QStringLiteral("other")}}));
    EXPECT_TRUE(d->closeEnabled());
    EXPECT_TRUE(d->ui()->m_pBtnApply->isEnabled());
    EXPECT_EQ(d->ui()->mInfoLabel->text(), LoadStringFromID(18));
}

// Apply with a blank channel name sends nothing: the name field says what is
// missing, as Synchronize does, and the dialog stays ready; a name then goes.
TEST_F(VideoSetting, apply_refuses_a_blank_name_at_its_field_and_sends_nothing)
{
    answers[PreviewVideoSetting::kMsgOsd] = "[{\"ChnNameFlag\":1,\"ChnName\":\"Door\"}]";
    PreviewVideoSetting *d = open(ownDevice(4, 2, Abilities{false, false, false, false}));
    d->show();
    settle();
    // The last row is a name with blanks around it. It counts as a name, and it goes out exactly
    // as typed, without trimming.
    const struct {
        const char *typed;
        bool sent;
    } cases[] = {{"", false}, {"   ", false}, {" Gate ", true}};
    // How many sets should exist so far. It stays the same over the refusals and rises by one for
    // the name that is sent.
    size_t sets = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        kvtest::clearToolTip();
        d->ui()->lineEdit_name->clear();
        // Typed key by key, as the operator does it, so the field's own input rules take part.
        QTest::keyClicks(d->ui()->lineEdit_name, QLatin1String(c.typed));
        d->ui()->m_pBtnApply->click();
        // The refusal is told at once, at the field.
        const QString tip = QToolTip::text();
        settle();
        sets += c.sent ? 1 : 0;
        ASSERT_EQ(osdSets().size(), sets);
        if (c.sent) {
            EXPECT_EQ(osdSets().back().at(0).toObject().value(QStringLiteral("ChnName")).toString(),
                      QLatin1String(c.typed));
            continue;
        }
        EXPECT_EQ(tip, LoadStringFromID(36));
        // QWidget::focusWidget names the child that last asked for the focus, even when the window
        // is not the active one. The check therefore does not depend on the desktop the test runs
        // on.
        EXPECT_EQ(d->focusWidget(), d->ui()->lineEdit_name);
        EXPECT_TRUE(d->ui()->m_pBtnApply->isEnabled());
        EXPECT_TRUE(d->closeEnabled());
        EXPECT_EQ(d->ui()->PictureStream->nameLabel()->text(), QStringLiteral("Door")) << "the picture keeps the device's name";
    }
}

// Recorders show the time overlay through the recording time flag: by their
// device type or by the UI type of their login reply.
struct TimeFlagCase {
    const char *name;
    int devType;
    int uiType;
    bool recordFlag;
};

class VideoSettingTimeFlag : public VideoSetting, public ::testing::WithParamInterface<TimeFlagCase> {};

TEST_P(VideoSettingTimeFlag, the_time_box_loads_and_saves_the_flag_of_the_device_kind)
{
    const TimeFlagCase c = GetParam();
    // The two flags differ, so the state of the box shows which one was read: checked means
    // PreviewTimeFlag and unchecked means RecTimeFlag.
    answers[PreviewVideoSetting::kMsgOsd] =
        "[{\"ChnNameFlag\":1,\"PreviewTimeFlag\":1,\"RecTimeFlag\":0,\"ChnName\":\"x\"}]";
    DeviceIteminfo *dev = ownDevice(c.devType, 2, Abilities{false, false, false, false});
    dev->m_paramWrap->m_nUiType = c.uiType;
    PreviewVideoSetting *d = open(dev);
    EXPECT_EQ(d->ui()->m_pChkShowTime->isChecked(), !c.recordFlag);
    d->ui()->m_pChkShowTime->setChecked(true);
    d->ui()->m_pBtnApply->click();
    settle();
    const std::vector<QJsonArray> s = osdSets();
    ASSERT_EQ(s.size(), 1u);
    const QJsonObject o = s[0].at(0).toObject();
    EXPECT_EQ(o.value(QStringLiteral("PreviewTimeFlag")).toInt(), 1);
    // Traced for a recorder: the box loads unchecked from RecTimeFlag 0, is checked, and that flag
    // goes out as 1. For a camera the box was checked already and RecTimeFlag returns as the 0 it
    // came with. The preview flag is 1 either way, so the flag the box does not stand for is left
    // alone.
    EXPECT_EQ(o.value(QStringLiteral("RecTimeFlag")).toInt(), c.recordFlag ? 1 : 0);
}

// Device type 6 is enough by itself. With type 4 the UI type decides, and it goes by single values
// and not by a range: 50 and 52 use the recording flag, 51 between them does not.
INSTANTIATE_TEST_SUITE_P(Table, VideoSettingTimeFlag,
                         ::testing::Values(TimeFlagCase{"camera", 4, 3, false}, TimeFlagCase{"recorder_type", 6, 3, true},
                                           TimeFlagCase{"ui_type_52", 4, 52, true},
                                           TimeFlagCase{"ui_type_50", 4, 50, true},
                                           TimeFlagCase{"ui_type_51", 4, 51, false}),
                         [](const ::testing::TestParamInfo<TimeFlagCase> &i) { return std::string(i.param.name); });

TEST_F(VideoSetting, short_name_is_cut_to_39_bytes_without_splitting_a_character)
{
    answers[PreviewVideoSetting::kMsgOsd] = "[{\"ChnNameFlag\":1,\"ChnName\":\"x\"}]";
    PreviewVideoSetting *d = open(ownDevice(4, 2, Abilities{false, false, false, false}));
    d->ui()->lineEdit_name->m_bLengthLimit = false; // the byte limit is what is under test here
    // 38 letters of one byte and two of two bytes make 42 bytes. A plain cut at byte 39 would keep
    // the first half of an accented letter, so the name has to end before it, at 38 bytes.
    d->ui()->lineEdit_name->setText(QString(38, QLatin1Char('a')) + QStringLiteral("\u00e9\u00e9"));
    d->ui()->m_pBtnApply->click();
    settle();
    const std::vector<QJsonArray> s = osdSets();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].at(0).toObject().value(QStringLiteral("ChnName")).toString(), QString(38, QLatin1Char('a')));
}

// The name field takes no more than the device's name record holds (39
// bytes of UTF-8 for the short name, 127 for the long one, each before its
// terminator): a name of wide letters of one byte less or of the whole
// record goes out whole and comes back whole; one byte more is not taken at
// the field, which says so, and what goes out is what the field shows.
TEST_F(VideoSetting, the_name_field_takes_no_more_bytes_than_the_record_holds)
{
    // No limit on the number of letters, so that only the size of the record can stop the input.
    env.nameLimit = -1;
    // The flag decides which of the two name keys the dialog uses, and the key decides how many
    // bytes fit.
    const struct {
        const char *key;
        int flag;
        int bytes;
    } records[] = {{"ChnName", 0, 39}, {"NewChName", 165, 127}};
    // One letter of three bytes in UTF-8 and one of four. The second takes two QChars in a
    // QString, which shows whether the field would cut a surrogate pair in half.
    const QString letters[] = {QStringLiteral("\u540d"), QString::fromUtf8("\xf0\x9f\x98\x80")};
    // Fills up with single-byte letters until the size is exact. For 39 bytes and the four-byte
    // letter that is 39 % 4 = 3 times "a" and nine letters: 3 + 36 = 39.
    const auto textOf = [](int bytes, const QString &letter) {
        const int size = letter.toUtf8().size();
        return QString(bytes % size, QLatin1Char('a')) + letter.repeated(bytes / size);
    };
    for (const auto &r : records) {
        for (const QString &letter : letters) {
            SCOPED_TRACE(QStringLiteral("%1, %2-byte letters").arg(QLatin1String(r.key)).arg(letter.toUtf8().size()).toStdString());
            for (int bytes : {r.bytes - 1, r.bytes, r.bytes + 1}) {
                answers[PreviewVideoSetting::kMsgOsd] =
                    QStringLiteral("[{\"ChnNameFlag\":1,\"NewNameFlag\":%1,\"%2\":\"x\"}]").arg(r.flag).arg(QLatin1String(r.key));
                PreviewVideoSetting *d = open(ownDevice(4, 2, Abilities{false, false, false, false}));
                kvLineEdit *name = d->ui()->lineEdit_name;
                const QString typed = textOf(bytes, letter);
                // One byte too many costs a whole letter and not one byte. 40 bytes of the
                // three-byte letter are "a" and 13 letters; what stays is "a" and 12 letters, 37
                // bytes. letter.size() counts QChars, so the pair of the four-byte letter goes as
                // one.
                const QString kept = bytes > r.bytes ? typed.left(typed.size() - letter.size()) : typed;
                // The load left "x" in the field, which would take a byte of the room under test.
                name->clear();
                kvtest::clearToolTip();
                name->insert(typed); // as typed or pasted
                EXPECT_EQ(name->text(), kept) << bytes;
                if (bytes > r.bytes) {
                    EXPECT_TRUE(QToolTip::isVisible()) << bytes;
                    EXPECT_EQ(QToolTip::text(), LoadStringFromID(4400).arg(r.bytes));
                }
                // Sets add up over all the rounds of the loops, so the new one is recognised by
                // the count rising by one.
                const std::size_t before = osdSets().size();
                d->ui()->m_pBtnApply->click();
                settle();
                const std::vector<QJsonArray> s = osdSets();
                ASSERT_EQ(s.size(), before + 1) << bytes;
                const QString sent = s.back().at(0).toObject().value(QLatin1String(r.key)).toString();
                EXPECT_EQ(sent, kept) << bytes;
                // The device's answer with the name it keeps (and its own flag
                // of the long name, which the dialog does not send) reads back whole.
                QJsonObject device = s.back().at(0).toObject();
                // The dialog leaves NewNameFlag out of its set, so the answer built from that set
                // needs it again. Without it, the reopened dialog would look for the long name in
                // the short name's key.
                device.insert(QStringLiteral("NewNameFlag"), r.flag);
                answers[PreviewVideoSetting::kMsgOsd] = QString::fromUtf8(QJsonDocument(QJsonArray{device}).toJson());
                // Opening again destroys the previous dialog, so `name` must not be used after
                // this line.
                d = open(ownDevice(4, 2, Abilities{false, false, false, false}));
                EXPECT_EQ(d->ui()->lineEdit_name->text(), kept) << bytes;
                kvtest::clearToolTip();
            }
        }
    }
}

// Where the device's letter count is the tighter limit, a letter it does
// not take is told at the field as one the record's bytes do not take: a
// 13th 名 under a limit of 12 letters (36 bytes, within the record's 39) is
// not taken and said; over both, the bytes are told.
TEST_F(VideoSetting, the_name_field_tells_the_device_s_letter_count_as_it_tells_the_bytes)
{
    const QString name = QStringLiteral("\u540d");
    // `told` is the text the field must show, empty when everything typed was taken. In the last
    // row 14 letters are 42 bytes and 13 are exactly 39, so the message names the bytes.
    const struct {
        const char *what;
        int letters;
        QString typed;
        QString kept;
        QString told;
    } cases[] = {
        {"within both", 12, name.repeated(12), name.repeated(12), QString()}, // first: no tip shown before it
        {"letters of three bytes", 12, name.repeated(13), name.repeated(12), LoadStringFromID(4550).arg(12)},
        {"ASCII", 10, QString(11, QLatin1Char('a')), QString(10, QLatin1Char('a')), LoadStringFromID(4550).arg(10)},
        {"over both limits", 16, name.repeated(14), name.repeated(13), LoadStringFromID(4400).arg(39)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        env.nameLimit = c.letters;
        answers[PreviewVideoSetting::kMsgOsd] = "[{\"ChnNameFlag\":1,\"ChnName\":\"x\"}]";
        PreviewVideoSetting *d = open(ownDevice(4, 2, Abilities{false, false, false, false}));
        kvLineEdit *field = d->ui()->lineEdit_name;
        field->clear();
        kvtest::clearToolTip();
        // insert goes in at the cursor like a paste, so one step carries the field past its limit.
        field->insert(c.typed);
        EXPECT_EQ(field->text(), c.kept);
        if (c.told.isEmpty())
            EXPECT_FALSE(QToolTip::isVisible());
        else
            EXPECT_TRUE(kvtest::waitUntil([&] { return QToolTip::isVisible() && QToolTip::text() == c.told; }, 5000))
                << QToolTip::text().toStdString();
        kvtest::clearToolTip();
    }
}

TEST_F(VideoSetting, tolva_edition_refuses_names_longer_than_16_characters)
{
    answers[PreviewVideoSetting::kMsgOsd] = "[{\"ChnNameFlag\":1,\"ChnName\":\"x\"}]";
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    struct Edition {
        KvAppSettings *s;
        bool saved;
        ~Edition() { s->isTolva = saved; }
    } edition{settings, settings->isTolva};
    // Switched on before the dialog is opened, so the whole test runs in the edition.
    settings->isTolva = true;
    PreviewVideoSetting *d = open(ownDevice(4, 2, Abilities{false, false, false, false}));
    // Both sides of the limit: 17 characters are refused and 16 go out.
    const struct {
        QString name;
        bool sent;
    } cases[] = {{QString(17, QLatin1Char('a')), false}, {QString(16, QLatin1Char('b')), true}};
    int sets = 0;
    for (const auto &c : cases) {
        clearMessage();
        d->ui()->lineEdit_name->setText(c.name);
        d->ui()->m_pBtnApply->click();
        settle();
        sets += c.sent ? 1 : 0;
        ASSERT_EQ(int(osdSets().size()), sets) << c.name.size();
        // Checks both directions at once: the message must appear for the refused name and must
        // not appear for the accepted one. Clearing it at the start of the round keeps the first
        // refusal from counting for the second name.
        EXPECT_EQ(lastMessage() == LoadStringFromID(2430), !c.sent) << c.name.size();
        if (c.sent)
            EXPECT_EQ(osdSets().back().at(0).toObject().value(QStringLiteral("ChnName")).toString(), c.name);
    }
    // Only letters, digits and spaces can be typed.
    d->ui()->lineEdit_name->clear();
    // The hyphen is dropped as it is typed and the letters after it still go in, so the field
    // filters single keys and does not reject the input as a whole.
    QTest::keyClicks(d->ui()->lineEdit_name, QStringLiteral("a-b c"));
    EXPECT_EQ(d->ui()->lineEdit_name->text(), QStringLiteral("ab c"));
}

// The OSD name takes the channel's name limit while it is typed; a channel
// without a limit takes as much as the device's name record holds (39 bytes).
TEST_F(VideoSetting, the_name_field_keeps_to_the_channels_name_limit)
{
    answers[PreviewVideoSetting::kMsgOsd] = "[{\"ChnNameFlag\":1,\"ChnName\":\"x\"}]";
    // The first row is stopped by the channel's limit and the second, without such a limit, by the
    // record's 39 bytes. In the last, the text fits exactly and must not lose its last letter.
    const struct {
        int limit;
        int typed;
        int kept;
    } cases[] = {{8, 12, 8}, {-1, 40, 39}, {31, 31, 31}};
    for (const auto &c : cases) {
        env.nameLimit = c.limit;
        PreviewVideoSetting *d = open(ownDevice(4, 2, Abilities{false, false, false, false}));
        kvLineEdit *name = d->ui()->lineEdit_name;
        name->clear();
        QTest::keyClicks(name, QString(c.typed, QLatin1Char('n')));
        EXPECT_EQ(name->text().size(), c.kept) << c.limit;
        // The limit holds for text set by the program as well, not only for typed keys.
        name->setText(QString(c.typed, QLatin1Char('m')));
        EXPECT_EQ(name->text().size(), c.kept) << c.limit;
    }
}

TEST_F(VideoSetting, synchronize_renames_the_channel_in_the_client_only)
{
    answers[PreviewVideoSetting::kMsgOsd] = "[{\"ChnNameFlag\":1,\"ChnName\":\"Garage\"}]";
    kvTreeModel model;
    // The model is reached through a global pointer, so it is taken back at the end of the test,
    // before the local model is destroyed.
    kvTreeModel::setGroupModel(&model);
    PreviewVideoSetting *d = open(ownDevice(4, 2, Abilities{false, false, false, false}));
    // The channel that open() has just added.
    kvChannelData *ch = channels.back().get();
    struct Case {
        bool writable;
        int text;
        QString treeName;
    } cases[] = {{false, 139, QStringLiteral("Garage")}, {true, 143, QStringLiteral("Garage")}};
    // `writable` decides whether the client's store accepts the new name. The tree shows the name
    // in either case; what differs is the status text, 139 for the refused write and 143 for the
    // stored one.
    for (const Case &c : cases) {
        env.channelRowsWritable = c.writable;
        d->ui()->m_pBtnSync->click();
        EXPECT_EQ(d->ui()->mInfoLabel->text(), LoadStringFromID(c.text));
        EXPECT_EQ(ch->itemName(), c.treeName);
    }
    EXPECT_EQ(d->ui()->lineEdit_LocalName->text(), QStringLiteral("Garage"));
    // An empty name renames nothing.
    const int writes = env.channelRowWrites;
    d->ui()->lineEdit_name->clear();
    d->ui()->m_pBtnSync->click();
    EXPECT_EQ(env.channelRowWrites, writes);
    EXPECT_EQ(ch->itemName(), QStringLiteral("Garage"));
    settle();
    EXPECT_EQ(FakeSdk::instance().count("kv_set_param"), 0); // the device is not asked
    kvTreeModel::setGroupModel(nullptr);
}

// ---- device logout ---------------------------------------------------------------------------

TEST_F(VideoSetting, logout_of_another_channel_changes_nothing)
{
    answers[PreviewVideoSetting::kMsgImage] = kImage;
    DeviceIteminfo *dev = ownDevice(3, 2, Abilities{true, false, false, false});
    PreviewVideoSetting *d = open(dev);
    ASSERT_NE(d->previewHandle(), nullptr);
    // The signal carries the device and the channel. The first call names the right device but
    // channel 3, while the dialog shows channel 0; the second is for the whole of another device.
    // Neither may touch the preview.
    emit dev->DevLogout(dev->deviceId(), 3);
    emit dev->DevLogout(dev->deviceId() + 1, -1);
    EXPECT_NE(d->previewHandle(), nullptr);
    EXPECT_TRUE(d->hasSession());
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_preview"), 0);
}

TEST_F(VideoSetting, after_a_logout_changes_give_the_close_button_and_default_back)
{
    answers[PreviewVideoSetting::kMsgImage] = kImage;
    // Gives the name field some content. With a blank name, Apply would be refused at the field
    // and would not get as far as the missing session that is tested here.
    answers[PreviewVideoSetting::kMsgOsd] = "[{\"ChnName\":\"x\"}]";
    DeviceIteminfo *dev = ownDevice(3, 2, Abilities{true, false, false, false});
    PreviewVideoSetting *d = open(dev);
    // Channel -1 stands for the whole device. The slot runs inside the emit, so the effects can be
    // checked on the next line without waiting.
    emit dev->DevLogout(dev->deviceId(), -1);
    EXPECT_EQ(d->previewHandle(), nullptr);
    EXPECT_FALSE(d->hasSession());
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_preview"), 1);
    EXPECT_TRUE(d->isEnabled()); // the dialog stays open and usable

    struct Change {
        const char *what;
        std::function<void()> act;
    };
    // The three kinds of change take different ways out: the slider and Default wait for the
    // sender, while Apply sends by itself. Each must end as a failed save and leave the dialog
    // usable, or the operator could not close it any more.
    const std::vector<Change> changes{
        {"slider", [d] { d->ui()->mColorSlider->setValue(50); }},
        {"default", [d] { d->ui()->m_pBtnDefault->click(); }},
        {"apply", [d] { d->ui()->m_pBtnApply->click(); }}};
    for (const Change &c : changes) {
        // Cleared each time, so that the failure text below comes from this change and not from
        // the one before.
        d->ui()->mInfoLabel->clear();
        c.act();
        d->setAllInfo();
        settle();
        EXPECT_TRUE(d->closeEnabled()) << c.what;
        EXPECT_EQ(d->ui()->mInfoLabel->text(), LoadStringFromID(17)) << c.what;
        EXPECT_TRUE(d->ui()->m_pBtnDefault->isEnabled()) << c.what;
        EXPECT_TRUE(d->ui()->m_pBtnApply->isEnabled()) << c.what;
    }
    EXPECT_EQ(FakeSdk::instance().count("kv_set_param"), 0);
}

TEST_F(VideoSetting, logout_while_a_load_or_a_save_is_outstanding_gives_the_close_button_back)
{
    // The same logout hits either a load or a save, and the status line has to name the right one:
    // 51 for the load and 17 for the save.
    for (const bool saving : {false, true}) {
        dialog.reset();
        FakeSdk::instance().reset();
        answers.clear();
        if (saving)
            answers[PreviewVideoSetting::kMsgImage] = kImage;
        // A query or set that the device never answers.
        FakeSdk::instance().script("kv_set_param", [](FakeCall &) { return std::intptr_t(0); });
        DeviceIteminfo *dev = ownDevice(3, 2, Abilities{true, false, false, false});
        kvChannelData *ch = addChannel(dev, 0);
        // Built by hand and not with open(), which would settle and so deliver the very answers
        // that have to be outstanding.
        dialog = std::make_unique<PreviewVideoSetting>(nullptr);
        dialog->setChannel(dev->m_conn, ch);
        if (saving) {
            settle();
            dialog->ui()->mColorSlider->setValue(33);
            dialog->setAllInfo(); // sent; its answer is not delivered before the logout
        }
        ASSERT_FALSE(dialog->closeEnabled()) << saving;
        emit dev->DevLogout(dev->deviceId(), -1);
        EXPECT_TRUE(dialog->closeEnabled()) << saving;
        EXPECT_EQ(dialog->ui()->mInfoLabel->text(), LoadStringFromID(saving ? 17 : 51)) << saving;
        // The logout has to write off what was still expected. If the count stayed above zero, the
        // button would wait for answers that no longer count.
        EXPECT_EQ(dialog->pendingCount(), 0);
        // Runs what is left of the load or save after the logout, so that it cannot reach into the
        // next round.
        settle();
    }
}

TEST_F(VideoSetting, answers_after_the_dialog_is_gone_are_dropped)
{
    answers[PreviewVideoSetting::kMsgImage] = kImage;
    DeviceIteminfo *dev = ownDevice(3, 2, Abilities{true, false, false, false});
    kvChannelData *ch = addChannel(dev, 0);
    // Owned by hand, so that the dialog can be destroyed at exactly this point, between sending
    // and answering.
    auto *d = new PreviewVideoSetting(nullptr);
    d->setChannel(dev->m_conn, ch); // queries leave; their answers are not yet delivered
    delete d;
    settle(); // would touch the deleted dialog if an answer reached it
    // From here on d is a mere address. It is passed to static functions, which have to recognise
    // it as a closed dialog before they use it, much as a late callback from the wrapper would
    // arrive.
    EXPECT_FALSE(PreviewVideoSetting::isAlive(d));
    // An ONVIF answer for a closed dialog is dropped as well.
    PreviewVideoSetting::OnvifLightQueryCallBack("{\"http_body\":\"{}\"}", d);
    PreviewVideoSetting::OnvifLightControlCallBack("{\"status\":\"success\"}", d);
    QCoreApplication::processEvents();
}

// ---- ONVIF lights ---------------------------------------------------------------------------

// The SDK wrapper's HTTP client of an ONVIF camera: every request it is
// given, answered from a thread of its own as the wrapper does.
class OnvifWrapper {
public:
    // One request with the callback and user pointer to answer it by. The pointer is passed back
    // unchanged, as it is how the dialog finds itself again.
    struct Request {
        QJsonObject json;
        kv_status_callback callback = nullptr;
        void *user = nullptr;
    };

    // Has to be constructed before the dialog is opened, because the load sends its request at
    // once.
    OnvifWrapper()
    {
        FakeSdk::instance().script("kv_start_http_client", [this](FakeCall &c) {
            auto *p = static_cast<http_client_param *>(c.pointers.at(0));
            QMutexLocker lock(&m_mutex);
            // The JSON is parsed inside the call and kept as an object of our own, so nothing here
            // depends on how long the caller keeps its parameter block.
            m_requests.push_back({QJsonDocument::fromJson(QByteArray(p->json)).object(), p->callback, p->user});
            // A handle that is not null and differs for each request, beginning at 0x9001, as the
            // dialog later stops the client by it.
            return std::intptr_t(0x9000 + m_requests.size());
        });
    }
    size_t count()
    {
        QMutexLocker lock(&m_mutex);
        return m_requests.size();
    }
    // Returns a copy, so the caller can go on using it without the lock.
    Request at(size_t i)
    {
        QMutexLocker lock(&m_mutex);
        return m_requests.at(i);
    }
    // Delivers a reply in the way the wrapper would, from a thread that is not the dialog's. When
    // it returns, the callback has finished, but the widgets change only when the event loop runs;
    // the tests therefore wait with waitUntil afterwards.
    void answer(size_t i, const QByteArray &text)
    {
        // at() has released the mutex before the callback runs. A callback that started another
        // request would come back into the script above, which takes the same mutex.
        const Request r = at(i);
        // Joined at once, which is what makes it valid to capture the local copy and the text by
        // reference.
        std::thread([&] { r.callback(text.constData(), r.user); }).join();
    }
    // Answers the Get request i with one channel's light object.
    void answerLoad(size_t i, const QJsonObject &light)
    {
        // The device's body is JSON text packed as a string inside the wrapper's own JSON reply,
        // so it is serialised twice. sentLight undoes the same packing for requests.
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("channel_info"), QJsonArray{light}}}).toJson();
        answer(i, QJsonDocument(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                            {QStringLiteral("http_body"), QString::fromUtf8(body)}})
                      .toJson(QJsonDocument::Compact));
    }
    // The light object a Set request carries.
    QJsonObject sentLight(size_t i)
    {
        return QJsonDocument::fromJson(at(i).json.value(QStringLiteral("post_data")).toString().toUtf8())
            .object()
            .value(QStringLiteral("channel_info"))
            .toArray()
            .at(0)
            .toObject();
    }

private:
    // Guards m_requests, which is filled from inside the dialog's calls and read by the test.
    QMutex m_mutex;
    std::vector<Request> m_requests;
};

// The light object of an ONVIF camera. Its numbers are chosen to differ from an untouched widget,
// and vendor_extra is a member the dialog does not know, there to show that a change sends the
// whole loaded object back.
const QJsonObject kOnvifLight{{QStringLiteral("light_switch"), true},   {QStringLiteral("alarmlight_switch"), false},
                              {QStringLiteral("flood_light_value"), 30}, {QStringLiteral("strobe_frequency"), 2},
                              {QStringLiteral("flood_light_mode"), 1},  {QStringLiteral("siren_alarm_switch"), false},
                              {QStringLiteral("siren_value"), 3},       {QStringLiteral("vendor_extra"), 7}};

TEST_F(VideoSetting, onvif_lights_load_and_change_through_the_wrapper_http_client)
{
    OnvifWrapper wrapper;
    DeviceIteminfo *dev = ownDevice(4, 2, Abilities{false, true, true, false}, 3);
    PreviewVideoSetting *d = open(dev);
    // Opening sends a single request: the image and name tabs are gone for such a camera, so the
    // lights are all there is to load.
    ASSERT_EQ(wrapper.count(), 1u);
    EXPECT_TRUE(wrapper.at(0).json.value(QStringLiteral("url")).toString().endsWith(
        QStringLiteral("/API/ChannelConfig/Deterrence/Control/Get")));
    wrapper.answerLoad(0, kOnvifLight);
    ASSERT_TRUE(kvtest::waitUntil([&] { return d->ui()->groupBox_light->isEnabled(); }, 5000));
    EXPECT_TRUE(d->closeEnabled());
    EXPECT_EQ(d->ui()->m_pLightControl->currentIndex(), 1);
    EXPECT_EQ(d->ui()->m_pSetLightValue->value(), 30);
    EXPECT_EQ(d->ui()->combox_lightMode->currentIndex(), 1);
    EXPECT_EQ(d->ui()->m_pSetSirenValue->value(), 3);
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_http_client"), 1); // the answered client is stopped

    d->ui()->m_pSetSirenValue->setValue(6);
    // Set goes out with the change itself; unlike the SDK path, no setAllInfo is needed.
    ASSERT_EQ(wrapper.count(), 2u);
    EXPECT_TRUE(wrapper.at(1).json.value(QStringLiteral("url")).toString().endsWith(
        QStringLiteral("/API/ChannelConfig/Deterrence/Control/Set")));
    const QJsonObject sent = wrapper.sentLight(1);
    EXPECT_EQ(sent.value(QStringLiteral("siren_value")).toInt(), 6);
    // The one changed value is written into the object that was loaded, so members the dialog has
    // no widget for keep their values on the camera.
    EXPECT_EQ(sent.value(QStringLiteral("vendor_extra")).toInt(), 7);
    wrapper.answer(1, "{\"status\":\"success\"}");
    ASSERT_TRUE(kvtest::waitUntil([&] { return d->ui()->mInfoLabel->text() == LoadStringFromID(18); }, 5000));
    // The change went through the HTTP client alone and not through the SDK's parameter call as
    // well.
    EXPECT_EQ(FakeSdk::instance().count("kv_set_param"), 0);
}

// The mode and strobe boxes of an ONVIF camera reach it in the Tolva edition
// only; elsewhere they only enable the strobe row.
struct OnvifBoxCase {
    const char *name;
    bool tolva;
};

class VideoSettingOnvifBoxes : public VideoSetting, public ::testing::WithParamInterface<OnvifBoxCase> {};

TEST_P(VideoSettingOnvifBoxes, mode_and_strobe_changes_by_edition)
{
    const OnvifBoxCase c = GetParam();
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    // Restores the edition even when an ASSERT ends the test early.
    struct Edition {
        KvAppSettings *s;
        bool saved;
        ~Edition() { s->isTolva = saved; }
    } edition{settings, settings->isTolva};
    settings->isTolva = c.tolva;
    OnvifWrapper wrapper;
    PreviewVideoSetting *d = open(ownDevice(4, 2, Abilities{false, true, true, false}, 3));
    ASSERT_EQ(wrapper.count(), 1u);
    wrapper.answerLoad(0, kOnvifLight);
    ASSERT_TRUE(kvtest::waitUntil([&] { return d->ui()->groupBox_light->isEnabled(); }, 5000));
    const Ui_PreviewVideoSetting &u = *d->ui();

    // The answer loaded mode 1, so going to 0 is a real change. A request leaves in both editions;
    // they differ in whether the new mode is in it or the loaded one.
    u.combox_lightMode->setCurrentIndex(0);
    ASSERT_EQ(wrapper.count(), 2u);
    if (c.tolva) {
        EXPECT_FALSE(u.combox_StrobeFrequency->isVisibleTo(u.groupBox_light));
        EXPECT_EQ(wrapper.sentLight(1).value(QStringLiteral("flood_light_mode")).toInt(), 0);
    } else {
        EXPECT_FALSE(u.combox_StrobeFrequency->isEnabled());
        EXPECT_EQ(wrapper.sentLight(1).value(QStringLiteral("flood_light_mode")).toInt(), 1); // as loaded
    }
    u.combox_lightMode->setCurrentIndex(1);
    EXPECT_TRUE(c.tolva ? u.combox_StrobeFrequency->isVisibleTo(u.groupBox_light)
                        : u.combox_StrobeFrequency->isEnabled());
    u.combox_StrobeFrequency->setCurrentIndex(0);
    // Request 0 was the load; then came mode 0, mode 1 and strobe 0. None of the sets has been
    // answered, so the dialog does not hold a change back until the previous one is confirmed.
    ASSERT_EQ(wrapper.count(), 4u);
    EXPECT_EQ(wrapper.sentLight(3).value(QStringLiteral("strobe_frequency")).toInt(), c.tolva ? 0 : 2);
    u.combox_Lightlevel->setCurrentIndex(2);
    ASSERT_EQ(wrapper.count(), 5u);
    // A request still goes out, but with the loaded 30. For an ONVIF camera the brightness comes
    // from the slider, so the hidden box must not bring in its step of 90.
    EXPECT_EQ(wrapper.sentLight(4).value(QStringLiteral("flood_light_value")).toInt(), 30); // the level box stores nothing
}

INSTANTIATE_TEST_SUITE_P(Table, VideoSettingOnvifBoxes,
                         ::testing::Values(OnvifBoxCase{"tolva", true}, OnvifBoxCase{"other_editions", false}),
                         [](const ::testing::TestParamInfo<OnvifBoxCase> &i) { return std::string(i.param.name); });

// ---- HTTP path -----------------------------------------------------------------------------

QJsonObject colorReply(const QString &key, const QJsonObject &values)
{
    return QJsonObject{{QStringLiteral("result"), QStringLiteral("success")},
                       {QStringLiteral("data"),
                        QJsonObject{{QStringLiteral("channel_info"), QJsonObject{{key, values}}}}}};
}

// A Range answer that gives the channel `key` the ranges `items`.
QJsonObject colorRange(const QString &key, const QJsonObject &items)
{
    return QJsonObject{
        {QStringLiteral("data"),
         QJsonObject{{QStringLiteral("channel_info"),
                      QJsonObject{{QStringLiteral("items"),
                                   QJsonObject{{key, QJsonObject{{QStringLiteral("items"), items}}}}}}}}}};
}

TEST_F(VideoSetting, http_ranges_values_and_one_set_with_the_last_value)
{
    DeviceIteminfo *dev = ownDevice(4, 0, Abilities{true, false, false, false});
    PreviewVideoSetting *d = open(dev);
    ASSERT_FALSE(http.empty());
    // The colour load has two steps. The ranges are asked for first and the values only after the
    // ranges have come, so that a value is not cut to a slider's old maximum.
    EXPECT_EQ(http.back().type, PreviewVideoSetting::ColorRange);
    EXPECT_EQ(http.back().path, QStringLiteral("/API/ChannelConfig/Color/Range"));
    const QString key = d->channelKey();
    EXPECT_EQ(http.back().body, d->channelListBody());
    // Ruvozi has no minimum and palette has no limits at all, which the dialog must accept.
    // Sharpness is left out, so its row has to disappear.
    const QJsonObject items{{QStringLiteral("hue"), QJsonObject{{QStringLiteral("min"), 0}, {QStringLiteral("max"), 100}}},
                            {QStringLiteral("ruvozi"), QJsonObject{{QStringLiteral("max"), 100}}},
                            {QStringLiteral("palette"), QJsonObject{}}};
    const QJsonObject range = colorRange(key, items);
    // The test plays the device here. The last argument is the transport result, with 0 for
    // success, and the dialog reacts inside the emit, so the checks and the next request follow
    // directly.
    emit dev->sendHttpObjSigVideoSetting(PreviewVideoSetting::ColorRange, range, 0);
    EXPECT_EQ(d->ui()->mColorSlider->maximum(), 100);
    EXPECT_FALSE(d->ui()->mSharpnessSlider->isVisibleTo(d->ui()->groupBox_rgb));
    ASSERT_EQ(http.back().type, PreviewVideoSetting::ColorGet);
    // support_default set to false takes the Default button away, and vendor_extra is a member the
    // dialog does not know.
    const QJsonObject values{{QStringLiteral("hue"), 5}, {QStringLiteral("ruvozi"), 6},
                             {QStringLiteral("palette"), QStringLiteral("Ice Fire")},
                             {QStringLiteral("support_default"), false}, {QStringLiteral("vendor_extra"), 9}};
    emit dev->sendHttpObjSigVideoSetting(PreviewVideoSetting::ColorGet, colorReply(key, values), 0);
    EXPECT_EQ(d->ui()->mRuvozinessSlider->value(), 6);
    EXPECT_EQ(d->ui()->combox_palette->currentIndex(), 3);
    EXPECT_FALSE(d->ui()->m_pBtnDefault->isVisibleTo(d->ui()->groupBox_rgb));
    d->ui()->tabWidget->setCurrentWidget(d->ui()->tab_2);
    savePicture(QStringLiteral("video_setting_image_palette.png"));
    const size_t before = http.size();
    for (int v : {10, 20, 30, 40, 50})
        d->ui()->mRuvozinessSlider->setValue(v);
    d->setAllInfo();
    // The second run finds nothing waiting, so the count still rises by one only. Five moves have
    // become one request with the last value, 50.
    d->setAllInfo();
    ASSERT_EQ(http.size(), before + 1);
    const Http set = http.back();
    EXPECT_EQ(set.type, PreviewVideoSetting::ColorSet);
    const QJsonObject sent = set.body.value(QStringLiteral("data"))
                                 .toObject()
                                 .value(QStringLiteral("channel_info"))
                                 .toObject()
                                 .value(key)
                                 .toObject();
    EXPECT_EQ(sent.value(QStringLiteral("ruvozi")).toInt(), 50);
    EXPECT_EQ(sent.value(QStringLiteral("vendor_extra")).toInt(), 9); // unknown members travel back
    EXPECT_EQ(set.body.value(QStringLiteral("version")).toString(), QStringLiteral("1.0"));
    // Transport succeeded and the device itself said no. That is a failed save just as much as a
    // broken connection, and the slider keeps the operator's 50.
    emit dev->sendHttpObjSigVideoSetting(PreviewVideoSetting::ColorSet,
                                         QJsonObject{{QStringLiteral("result"), QStringLiteral("fail")}}, 0);
    EXPECT_EQ(d->ui()->mInfoLabel->text(), LoadStringFromID(17));
    EXPECT_EQ(d->ui()->mRuvozinessSlider->value(), 50);
}

// A device whose colour range goes above 255: over HTTP a slider at 300 is
// sent as 300. Its low 8 bits (44) would turn the colour down when the
// operator turned it up, a value the operator never set.
TEST_F(VideoSetting, http_image_value_above_a_byte_is_sent_as_the_slider_has_it)
{
    DeviceIteminfo *dev = ownDevice(4, 0, Abilities{true, false, false, false});
    PreviewVideoSetting *d = open(dev);
    const QString key = d->channelKey();
    const QJsonObject items{{QStringLiteral("hue"), QJsonObject{{QStringLiteral("min"), 0}, {QStringLiteral("max"), 300}}}};
    const QJsonObject range = colorRange(key, items);
    emit dev->sendHttpObjSigVideoSetting(PreviewVideoSetting::ColorRange, range, 0);
    // Checked first, because a slider still limited to 255 would hold the 300 below to that and
    // hide what is tested.
    ASSERT_EQ(d->ui()->mColorSlider->maximum(), 300);
    // Completes the load; the body of the later set is built on the values received here.
    emit dev->sendHttpObjSigVideoSetting(PreviewVideoSetting::ColorGet, colorReply(key, QJsonObject{{QStringLiteral("hue"), 5}}), 0);
    const size_t before = http.size();
    d->ui()->mColorSlider->setValue(300);
    d->setAllInfo();
    ASSERT_EQ(http.size(), before + 1);
    const QJsonObject sent = http.back()
                                 .body.value(QStringLiteral("data"))
                                 .toObject()
                                 .value(QStringLiteral("channel_info"))
                                 .toObject()
                                 .value(key)
                                 .toObject();
    EXPECT_EQ(sent.value(QStringLiteral("hue")).toInt(), 300);
}

// Over HTTP the answers of the colour Set and Default and of the light Set
// are logged, whatever they say.
TEST_F(VideoSetting, http_save_answers_are_operation_log_entries_of_the_channel)
{
    DeviceIteminfo *dev = ownDevice(4, 0, Abilities{true, true, false, false});
    PreviewVideoSetting *d = open(dev);
    QList<QPair<kvchlog::Operation, kvChannelData *>> log;
    kvchlog::setSink([&log](kvchlog::Operation op, kvChannelData *c) { log.append({op, c}); });
    const QJsonObject fail{{QStringLiteral("result"), QStringLiteral("fail")}};
    emit dev->sendHttpObjSigVideoSetting(PreviewVideoSetting::ColorGet,
                                         colorReply(d->channelKey(), QJsonObject{{QStringLiteral("hue"), 5}}), 0);
    EXPECT_TRUE(log.isEmpty()); // a load is no change
    emit dev->sendHttpObjSigVideoSetting(PreviewVideoSetting::ColorSet, fail, 0);
    // The restore and the light set use the same log operation as the colour set, so the entries
    // differ only in their order.
    emit dev->sendHttpObjSigVideoSetting(PreviewVideoSetting::ColorDefault, fail, 0);
    emit dev->sendHttpObjSigVideoSetting(PreviewVideoSetting::LightSet,
                                         QJsonObject{{QStringLiteral("result"), QStringLiteral("success")}}, 0);
    // A transport failure never reached the device: nothing to log.
    emit dev->sendHttpObjSigVideoSetting(PreviewVideoSetting::ColorSet, QJsonObject{}, -1);
    kvchlog::setSink(nullptr);
    // Three entries: the two refused colour requests and the accepted light set. The load before
    // them and the transport failure after them left none.
    ASSERT_EQ(log.size(), 3);
    for (const auto &entry : log) {
        EXPECT_EQ(entry.first, kvchlog::Operation::SetCameraParameter);
        EXPECT_EQ(entry.second, d->channel());
    }
}

TEST_F(VideoSetting, http_light_get_hides_rows_for_missing_keys_and_set_sends_all)
{
    DeviceIteminfo *dev = ownDevice(3, 0, Abilities{false, true, true, false});
    PreviewVideoSetting *d = open(dev);
    // Searched for by type, since the load sends more than one request and their order is not what
    // is tested. The iterator points into `http` and must not be used after the next request,
    // which may move the vector's contents.
    const auto get = std::find_if(http.begin(), http.end(),
                                  [](const Http &h) { return h.type == PreviewVideoSetting::LightGet; });
    ASSERT_NE(get, http.end());
    EXPECT_EQ(get->body, (QJsonObject{{QStringLiteral("data"),
                                       QJsonObject{{QStringLiteral("channel"), d->channelKey()}}}}));
    // Mode, strobe and the red and blue light are missing, so the device does not offer them and
    // the mode row is hidden.
    const QJsonObject data{{QStringLiteral("floodlight_switch"), true},
                           {QStringLiteral("floodlight_value"), 60},
                           {QStringLiteral("audioAlarm_switch"), false},
                           {QStringLiteral("audioAlarm_value"), 4}};
    emit dev->sendHttpObjSigVideoSetting(PreviewVideoSetting::LightGet,
                                         QJsonObject{{QStringLiteral("data"), data}}, 0);
    EXPECT_TRUE(d->ui()->groupBox_light->isEnabled());
    EXPECT_EQ(d->ui()->m_pLightControl->currentIndex(), 1);
    EXPECT_FALSE(d->ui()->combox_lightMode->isVisibleTo(d->ui()->groupBox_light));
    // A switch goes out at once, without setAllInfo, with the whole light state: the 60 that was
    // loaded travels along unchanged.
    d->ui()->m_pSirenControl->setCurrentIndex(1);
    const Http set = http.back();
    EXPECT_EQ(set.type, PreviewVideoSetting::LightSet);
    const QJsonObject sent = set.body.value(QStringLiteral("data")).toObject();
    EXPECT_EQ(sent.value(QStringLiteral("operation_type")).toString(), QStringLiteral("All"));
    EXPECT_TRUE(sent.value(QStringLiteral("audioAlarm_switch")).toBool());
    EXPECT_EQ(sent.value(QStringLiteral("floodlight_value")).toInt(), 60);
    // Over HTTP the set names the mode even though the reply did not. This is the opposite of the
    // light set over the SDK, where a key that was not received is not sent.
    EXPECT_TRUE(sent.contains(QStringLiteral("floodlight_mode")));
    EXPECT_EQ(set.body.value(QStringLiteral("version")).toString(), QStringLiteral("1.0"));
}

TEST_F(VideoSetting, http_device_without_its_http_client_keeps_the_dialog_closable)
{
    DeviceIteminfo *dev = ownDevice(4, 0, Abilities{true, true, false, false});
    // The precondition of the test: with a client on the device the load would really go out, and
    // the dialog would rightly wait for it.
    ASSERT_EQ(dev->m_httpObj, nullptr);
    kvChannelData *ch = addChannel(dev, 0);
    dialog = std::make_unique<PreviewVideoSetting>(nullptr); // no test sender: the device's own client
    dialog->setChannel(dev->m_conn, ch);
    EXPECT_TRUE(dialog->closeEnabled()); // nothing went out, nothing to wait for
    EXPECT_EQ(FakeSdk::instance().count("kv_query_param"), 0);
}

TEST_F(VideoSetting, http_failure_completes_the_load_with_the_failure_text)
{
    DeviceIteminfo *dev = ownDevice(4, 0, Abilities{true, false, false, false});
    PreviewVideoSetting *d = open(dev);
    // Two loads are outstanding, the overlay and the colour. The first failure ends only its own,
    // so the button has to stay blocked until the second has ended too.
    emit dev->SendOSDChannelInfo(QJsonObject(), 1);
    EXPECT_FALSE(d->closeEnabled());
    // A failed range request ends the colour load as a whole. No request for the values follows,
    // so the dialog must not go on waiting for one.
    emit dev->sendHttpObjSigVideoSetting(PreviewVideoSetting::ColorRange, QJsonObject(), 408);
    EXPECT_TRUE(d->closeEnabled());
    EXPECT_EQ(d->ui()->mInfoLabel->text(), LoadStringFromID(51));
}


// ---- the wheel over the boxes ----------------------------------------------------------------

// Scrolling the dialog with the pointer over a box must neither change a
// setting nor send one: every box of the three tabs, on each path to the
// device.
struct WheelCase {
    const char *name;
    int protocol;
    int factory;
};

class VideoSettingWheel : public VideoSetting, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(VideoSettingWheel, turns_no_box_and_sends_nothing)
{
    const WheelCase c = GetParam();
    answers[PreviewVideoSetting::kMsgLight] = kLight;
    answers[PreviewVideoSetting::kMsgImage] = kImage;
    answers[PreviewVideoSetting::kMsgOsd] = "[{\"ChnNameFlag\":1,\"PreviewTimeFlag\":1,\"ChnName\":\"Yard\"}]";
    // Needed by the ONVIF row; in the others it merely receives nothing. Having it in each row
    // lets the same counts be compared for all three paths.
    OnvifWrapper wrapper;
    PreviewVideoSetting *d = open(ownDevice(3, c.protocol, Abilities{true, true, true, true}, c.factory));
    const Ui_PreviewVideoSetting *u = d->ui();
    // A box with fewer than two items could not turn anyway, and the test would pass without
    // having shown anything.
    for (KvXPComboBox *box : {u->combox_palette, u->combox_dateFormat, u->combox_timeFormat, u->m_pLightControl,
                              u->combox_Lightlevel, u->combox_lightMode, u->combox_StrobeFrequency, u->m_pSirenControl,
                              u->combox_RbLight})
        ASSERT_GE(box->count(), 2);
    // Taken after the load, so that its requests are not mistaken for changes made by the wheel.
    const int sdkSets = FakeSdk::instance().count("kv_set_param");
    const size_t httpSent = http.size();
    const size_t onvifSent = wrapper.count();
    int tried = 0;
    for (QWidget *tab : {u->tab, u->tab_2, u->tab_3}) {
        u->tabWidget->setCurrentWidget(tab);
        EXPECT_EQ(kvtest::comboBoxesMovedByWheel(d, &tried), QStringList());
    }
    // An empty list of moved boxes would also result if the probe had found no boxes, so the
    // number it tried is checked too.
    EXPECT_EQ(tried, 9); // the palette, two formats, six light, siren and strobe boxes
    // A change over the SDK waits for the sender. Without this call, a box that had turned might
    // not show up in the counters below.
    d->setAllInfo();
    settle();
    EXPECT_EQ(FakeSdk::instance().count("kv_set_param"), sdkSets);
    EXPECT_EQ(http.size(), httpSent);
    EXPECT_EQ(wrapper.count(), onvifSent);
}

INSTANTIATE_TEST_SUITE_P(Table, VideoSettingWheel,
                         ::testing::Values(WheelCase{"media_protocol", 2, 6}, WheelCase{"http", 0, 6},
                                           WheelCase{"onvif", 2, 3}),
                         [](const ::testing::TestParamInfo<WheelCase> &i) { return std::string(i.param.name); });

// ---- the picture's overlays -------------------------------------------------------------------

double luminance(QRgb c)
{
    const auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

// The WCAG contrast ratio, from 1 for equal colours to 21 for black on white. The order of the
// arguments does not matter. Pure red has a luminance of 0.2126, so on white it reaches 1.05 /
// 0.2626, about 4.0. The added 0.05 also keeps black from causing a division by zero.
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The name and time labels over the live picture are read on whatever the
// camera sees: on each colour of the simulator's four quadrants, and on
// white and black, the text stands out from what is around it.
TEST_F(VideoSetting, picture_overlays_are_readable_on_any_picture)
{
    answers[PreviewVideoSetting::kMsgOsd] =
        "[{\"ChnNameFlag\":1,\"PreviewTimeFlag\":1,\"ChnName\":\"Front door\",\"ChnNamePos_X\":20,"
        "\"ChnNamePos_Y\":20,\"DateTimePos_X\":20,\"DateTimePos_Y\":500}]";
    PreviewVideoSetting *d = open(ownDevice(4, 2, Abilities{false, false, false, false}));
    PreviewPicStream *pic = d->ui()->PictureStream;
    d->show();
    // Puts a time into the second label, so that both have text to look at.
    pic->UpdataTime(QDateTime::currentDateTime());
    QCoreApplication::processEvents();
    for (QRgb ground : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(255, 255, 255),
                        qRgb(0, 0, 0)}) {
        QImage picture(704, 576, QImage::Format_RGB32);
        picture.fill(ground);
        pic->drawPic(picture);
        // Grabs the widget with its labels on top, so the pixels are those the operator sees and
        // not those of the picture passed in.
        const QImage shown = pic->grab().toImage();
        for (QLabel *label : {pic->nameLabel(), pic->timeLabel()}) {
            SCOPED_TRACE(label->text().toStdString() + " on " + QColor(ground).name().toStdString());
            ASSERT_TRUE(label->isVisible());
            const QRect r = label->geometry().intersected(shown.rect());
            ASSERT_FALSE(r.isEmpty());
            // The label's ground is what its corner shows; its text is the
            // pixel that differs most from that ground.
            const QRgb labelGround = shown.pixel(r.topLeft());
            // 1 is the contrast of a colour with itself, so only a pixel that differs from the
            // ground can take its place. If the label showed no text at all, the ratio would stay
            // at 1 and fail the check below.
            double best = 1;
            QRgb text = labelGround;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (contrast(shown.pixel(x, y), labelGround) > best) {
                        best = contrast(shown.pixel(x, y), labelGround);
                        text = shown.pixel(x, y);
                    }
            // 4.5 is the smallest ratio WCAG asks for with text of normal size. Bare red on a
            // white picture has about 4.0 and would fail, so the label needs help from its own
            // ground.
            EXPECT_GE(best, 4.5) << QColor(text).name().toStdString() << " on " << QColor(labelGround).name().toStdString();
            // The text keeps the client's red.
            EXPECT_GT(qRed(text), 200);
            EXPECT_LT(qGreen(text), 60);
        }
    }
    savePicture(QStringLiteral("video_setting_overlays.png"));
}

// ---- the dialog in the client's theme ---------------------------------------------------------

// The dialog as the live cell's Colour entry shows it: in the client's frame,
// with the client's style sheet, at the size the frame takes on a 1600 x 1000
// and on a 1280 x 800 screen. Every text of every tab must fit its control.
QStringList cutTexts(QWidget *top, QWidget *content)
{
    QStringList cut;
    // `need` and `room` are pixels along the axis that was too small.
    const auto report = [&](QWidget *w, const QString &text, int need, int room) {
        cut << QStringLiteral("%1 \"%2\" needs %3 has %4")
                   .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(),
                        text)
                   .arg(need)
                   .arg(room);
    };
    for (QWidget *w : content->findChildren<QWidget *>()) {
        // The parts of a spin box or a combo box are the box's business.
        if (!w->isVisibleTo(top) || w->width() <= 0 || qobject_cast<QAbstractSpinBox *>(w->parentWidget()) ||
            qobject_cast<QComboBox *>(w->parentWidget()))
            continue;
        // Nothing may stick out of what holds it.
        const QRect room(QPoint(0, 0), w->parentWidget()->size());
        if (!room.contains(w->geometry()))
            report(w, QStringLiteral("outside its parent"), w->geometry().right(), room.right());
        const QFontMetrics fm = w->fontMetrics();
        if (auto *l = qobject_cast<QLabel *>(w)) {
            // A label that wraps can use another line, so its width says nothing about cut text.
            if (!l->text().isEmpty() && !l->wordWrap()) {
                // A label's style sheet may pad its text: its size hint then
                // holds what it needs.
                if (l->sizeHint().width() > l->width())
                    report(w, l->text(), l->sizeHint().width(), l->width());
                // The label's indent is -1 by default, meaning that Qt chooses it; qMax keeps that
                // from being counted as extra room.
                const int room = l->contentsRect().width() - 2 * qMax(0, l->margin()) - qMax(0, l->indent());
                if (fm.horizontalAdvance(l->text()) > room)
                    report(w, l->text(), fm.horizontalAdvance(l->text()), room);
            }
        } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
            QStyleOptionButton opt;
            opt.initFrom(c);
            opt.text = c->text();
            // The style knows how much of the box is taken by the check mark and its spacing. What
            // remains is the room for the text.
            const int room = c->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, c).width();
            if (fm.horizontalAdvance(c->text()) > room || c->sizeHint().width() > c->width())
                report(w, c->text(), fm.horizontalAdvance(c->text()), room);
        } else if (auto *b = qobject_cast<QPushButton *>(w)) {
            if (b->sizeHint().width() > b->width() || b->sizeHint().height() > b->height())
                report(w, b->text(), b->sizeHint().width(), b->width());
        } else if (auto *t = qobject_cast<QToolButton *>(w)) {
            if (t->sizeHint().width() > t->width() || t->sizeHint().height() > t->height())
                report(w, t->text(), t->sizeHint().width(), t->width());
        } else if (auto *box = qobject_cast<QComboBox *>(w)) {
            // The client's boxes show their text in a read-only line edit,
            // inside its text margins and the 2 pixels a line edit keeps.
            QStyleOptionComboBox opt;
            opt.initFrom(box);
            // Used as it stands for a box without a line edit. For the client's boxes it is
            // replaced below by the room inside the edit.
            int room = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box).width();
            if (QLineEdit *edit = box->lineEdit()) {
                // The 4 is the 2 pixels on the left and the 2 on the right.
                room = edit->contentsRect().width() - edit->textMargins().left() - edit->textMargins().right() - 4;
                const int rows = edit->contentsRect().height() - edit->textMargins().top() - edit->textMargins().bottom();
                if (edit->fontMetrics().height() > rows)
                    report(w, QStringLiteral("text height"), edit->fontMetrics().height(), rows);
            }
            // All items are measured and not just the current one, as any of them may be chosen
            // later.
            for (int i = 0; i < box->count(); ++i)
                if (fm.horizontalAdvance(box->itemText(i)) > room)
                    report(w, box->itemText(i), fm.horizontalAdvance(box->itemText(i)), room);
        } else if (auto *spin = qobject_cast<QSpinBox *>(w)) {
            // A spin box's smallest size allows for its widest value, so this holds for the
            // maximum and not only for the number now shown.
            if (spin->minimumSizeHint().width() > spin->width())
                report(w, QString::number(spin->maximum()), spin->minimumSizeHint().width(), spin->width());
        }
        // A control squeezed below its own smallest size is cut too.
        if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w) ||
            qobject_cast<QSlider *>(w)) {
            if (w->minimumSizeHint().height() > w->height())
                report(w, QStringLiteral("height"), w->minimumSizeHint().height(), w->height());
        }
    }
    return cut;
}

// Joins the findings into one text, so that a failed comparison with an empty string prints the
// whole list.
std::string lines(const QStringList &l) { return l.join(QLatin1Char('\n')).toStdString(); }

// Two visible controls of one group box never share pixels.
QStringList overlaps(QWidget *top, QWidget *group)
{
    QStringList out;
    QList<QWidget *> shown;
    // Direct children only: a control nested in another lies inside it by design and would be
    // reported as an overlap. Siblings also share one coordinate system, so their geometries can
    // be compared directly.
    for (QWidget *w : group->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(top))
            shown << w;
    // Starts j behind i, so a pair is looked at once and no widget is compared with itself.
    // Rectangles that merely touch at their edges do not count as intersecting.
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            if (shown.at(i)->geometry().intersects(shown.at(j)->geometry()))
                out << shown.at(i)->objectName() + QStringLiteral(" / ") + shown.at(j)->objectName();
    return out;
}

struct LookCase {
    const char *name;
    int type;     // 3 recorder, 4 camera
    int protocol; // 2 media protocol, 0 http
    int channel;
};

// The dialog under the client's real style sheet. The sheet belongs to the application and not to
// the dialog, so it is set before the dialog is built and has to be taken off again for the tests
// that follow.
class VideoSettingLook : public VideoSetting, public ::testing::WithParamInterface<LookCase> {
protected:
    void SetUp() override
    {
        VideoSetting::SetUp();
        QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
        ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    }
    void TearDown() override
    {
        // The frame holds the dialog after the test released it to the frame, so this is where the
        // content is destroyed, still before the base fixture takes the devices away.
        frame.reset();
        VideoSetting::TearDown();
        qApp->setStyleSheet(QString());
    }
    // Every row the device can ask for: the HTTP answers name every key.
    void loadHttp(DeviceIteminfo *dev)
    {
        const QString key = dialog->channelKey();
        const QJsonObject osd{
            {QStringLiteral("name"), QJsonObject{{QStringLiteral("text"), QStringLiteral("Front door")},
                                                 {QStringLiteral("show"), true},
                                                 {QStringLiteral("pos"), QJsonObject{{"x", 20}, {"y", 20}}}}},
            {QStringLiteral("datetime"),
             QJsonObject{{QStringLiteral("date_format"), QStringLiteral("YYYY-MM-DD")},
                         {QStringLiteral("time_format"), 12},
                         {QStringLiteral("show"), true},
                         {QStringLiteral("pos"), QJsonObject{{"x", 20}, {"y", 500}}}}},
            {QStringLiteral("osd_invert"), true}};
        emit dev->SendOSDChannelInfo(colorReply(key, osd), 0);
        QJsonObject items;
        for (const char *k : {"hue", "ruvozi", "contrast", "saturation", "sharpness"})
            items.insert(QLatin1String(k), QJsonObject{{QStringLiteral("min"), 0}, {QStringLiteral("max"), 100}});
        items.insert(QStringLiteral("palette"), QJsonObject{});
        const QJsonObject range{
            {QStringLiteral("data"),
             QJsonObject{{QStringLiteral("channel_info"),
                          QJsonObject{{QStringLiteral("items"),
                                       QJsonObject{{key, QJsonObject{{QStringLiteral("items"), items}}}}}}}}}};
        emit dev->sendHttpObjSigVideoSetting(PreviewVideoSetting::ColorRange, range, 0);
        const QJsonObject values{{QStringLiteral("hue"), 50},        {QStringLiteral("ruvozi"), 60},
                                 {QStringLiteral("contrast"), 70},   {QStringLiteral("saturation"), 80},
                                 {QStringLiteral("sharpness"), 90},  {QStringLiteral("palette"), QStringLiteral("Hot Iron 2")},
                                 {QStringLiteral("support_default"), true}};
        emit dev->sendHttpObjSigVideoSetting(PreviewVideoSetting::ColorGet, colorReply(key, values), 0);
        const QJsonObject light{{QStringLiteral("floodlight_switch"), true},
                                {QStringLiteral("floodlight_value"), 100},
                                {QStringLiteral("floodlight_mode"), 1},
                                {QStringLiteral("floodlight_strobe_frequency"), 2},
                                {QStringLiteral("audioAlarm_switch"), true},
                                {QStringLiteral("audioAlarm_value"), 10},
                                {QStringLiteral("redBlueLight_switch"), true}};
        emit dev->sendHttpObjSigVideoSetting(PreviewVideoSetting::LightGet,
                                             QJsonObject{{QStringLiteral("data"), light}}, 0);
    }
    std::unique_ptr<Dialog_Base> frame;
};

TEST_P(VideoSettingLook, every_text_of_every_tab_fits_in_the_client_s_frame)
{
    const LookCase c = GetParam();
    answers[PreviewVideoSetting::kMsgImage] = kImage;
    answers[PreviewVideoSetting::kMsgLight] = kLight;
    // The overlay array is indexed by channel. The recorder case opens channel 2, so two empty
    // entries stand before the one that is filled.
    answers[PreviewVideoSetting::kMsgOsd] =
        QStringLiteral("[{},{},{\"ChnNameFlag\":1,\"PreviewTimeFlag\":1,\"ChnName\":\"Front door\",\"ChnNamePos_X\":20,"
                       "\"ChnNamePos_Y\":20,\"DateTimePos_X\":20,\"DateTimePos_Y\":500,\"DateMode\":1,\"TimeMode\":1}]");
    DeviceIteminfo *dev = ownDevice(c.type, c.protocol, Abilities{true, true, true, true}, 6, c.channel);
    PreviewVideoSetting *d = open(dev, c.channel);
    if (c.protocol == 0)
        loadHttp(dev);
    settle();
    // The load must be complete before anything is measured, as it decides which rows are shown.
    ASSERT_TRUE(d->closeEnabled());
    // As the live cell's menu shows it: the content in the client's frame.
    frame = std::make_unique<Dialog_Base>(dialog.release(), LoadStringFromID(308), nullptr, true, 0);
    const Ui_PreviewVideoSetting *u = d->ui();
    // A device with every ability has all three tabs. With fewer, the loop below would measure
    // less without saying so.
    ASSERT_EQ(u->tabWidget->count(), 3);
    struct Screen {
        QSize size;
        const char *suffix;
    };
    for (const Screen screen : {Screen{QSize(1600, 1000), "1600x1000"}, Screen{QSize(1280, 800), "1280x800"}}) {
        SCOPED_TRACE(screen.suffix);
        // The frame keeps its content's size on either screen, and fits it.
        EXPECT_LE(frame->width(), screen.size.width());
        EXPECT_LE(frame->height(), screen.size.height());
        // Centred on the imagined screen; the real screen of the test run may have another size.
        frame->move((screen.size.width() - frame->width()) / 2, (screen.size.height() - frame->height()) / 2);
        frame->show();
        for (int i = 0; i < u->tabWidget->count(); ++i) {
            u->tabWidget->setCurrentIndex(i);
            // The page brought to the front gets its final layout while events are processed.
            // Measured earlier, the sizes could be those from before the switch.
            QCoreApplication::processEvents();
            QWidget *page = u->tabWidget->widget(i);
            SCOPED_TRACE(page->objectName().toStdString());
            // The tab titles fit the bar, the bar fits the tab widget.
            QTabBar *bar = u->tabWidget->tabBar();
            EXPECT_LE(bar->fontMetrics().horizontalAdvance(u->tabWidget->tabText(i)), bar->tabRect(i).width());
            EXPECT_LE(bar->sizeHint().width(), u->tabWidget->width());
            // The tab's rows, the status line and the picture's labels.
            EXPECT_EQ(lines(cutTexts(frame.get(), d)), std::string());
            for (QGroupBox *group : page->findChildren<QGroupBox *>())
                EXPECT_EQ(lines(overlaps(frame.get(), group)), std::string());
            kvtest::savePicture(frame->grab().toImage(),
                                QStringLiteral("video_setting_theme_%1_%2_%3.png")
                                    .arg(QLatin1String(c.name), page->objectName(), QLatin1String(screen.suffix)));
        }
        // Every status the line under the tabs can show.
        const QString status = u->mInfoLabel->text();
        // The texts are set directly, because bringing the dialog into each of these states would
        // need a test of its own. The old text is put back afterwards, so the second screen size
        // starts from the same state.
        for (int id : {17, 18, 19, 51, 139, 143}) {
            u->mInfoLabel->setText(LoadStringFromID(id));
            EXPECT_LE(u->mInfoLabel->sizeHint().width(), u->mInfoLabel->width()) << id;
        }
        u->mInfoLabel->setText(status);
        frame->hide();
    }
}

// An IP channel of a recorder shows the format rows, and the camera over HTTP names every key, so
// between them the two cases bring up the fuller sets of rows.
INSTANTIATE_TEST_SUITE_P(Table, VideoSettingLook,
                         ::testing::Values(LookCase{"recorder_media", 3, 2, 2}, LookCase{"camera_http", 4, 0, 0}),
                         [](const ::testing::TestParamInfo<LookCase> &i) { return std::string(i.param.name); });

// The probe itself: a plain box takes the wheel, the client's does not.
TEST(WheelProbe, finds_a_plain_box_and_passes_the_clients_box)
{
    QWidget form;
    auto *plain = new QComboBox(&form);
    plain->setObjectName(QStringLiteral("plain"));
    plain->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    auto *own = new KvXPComboBox(&form);
    own->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    own->setCurrentIndex(2);
    int tried = 0;
    EXPECT_EQ(kvtest::comboBoxesMovedByWheel(&form, &tried), QStringList{QStringLiteral("plain")});
    EXPECT_EQ(tried, 2);
    EXPECT_EQ(own->currentIndex(), 2);
}

} // namespace
