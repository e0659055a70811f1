// The pop-up playback window over the recording fake of the wrapper: its
// window types, the day search of its channel (a new search stops the one
// before; found files are clipped, coloured and keep the wrapper's key of
// their detail), its clip span with the 30-second jumps, and its controls.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FakeSdk.h"
#include "PlaybackFakeDevice.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvDevParamWrap.h"
#include "KvPreviewEnv.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PreviewTestEnv.h"
#include "Widget_Playback_CheckBox.h"
#include "Widget_Playback_Controlbar.h"
#include "Dialog_Base.h"
#include "KvFisheyeModeWidget.h"
#include "Widget_Playback_Fisheye.h"
#include "Widget_Playback_TimeCtrl.h"
#include "Widget_Playback_Video.h"
#include "Widget_Video_Controlbar.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvRecordBars.h"
#include "kvEventRecordFields.h"
#include "kv_sdk_wrapper.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "recordInfo.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Reads a time with a precision of one second. Text in any other form gives an invalid QDateTime
// instead of an error, so a typing mistake in a test shows up as a failed comparison.
QDateTime whenAt(const char *text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// One answer item; the wrapper writes "rsp" as an exact 64-bit integer.
QByteArray popupItem(const char *time, int type, int size, const char *names = nullptr, quint64 rsp = 0)
{
    QJsonObject o{{QStringLiteral("time"), QLatin1String(time)},
                  {QStringLiteral("type"), type},
                  {QStringLiteral("size"), size},
                  {QStringLiteral("index"), 7},
                  {QStringLiteral("union flag"), 3}};
    // The key is left out altogether when no names are given, so tests can tell an answer without
    // type names from one that has them. The names come as the text of a JSON array.
    if (names)
        o.insert(QStringLiteral("record type arr"), QJsonDocument::fromJson(names).array());
    // The number is spliced into the finished text, since a JSON number held as a double is exact
    // only up to 2^53 and a key such as 0xfedcba9876543210 would lose its low digits. Cutting the
    // last character removes the closing brace, which is put back after the new field.
    QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
    text.chop(1);
    return text + ",\"rsp\":" + QByteArray::number(rsp) + "}";
}

// Holds one fake device with its channel and the pop-up under test. The pop-up does not exist
// until a test calls make(), and the usual order is make(), setType() and setTagCurTime() where
// needed, answer(), then search(). dev and channel are borrowed from the fake device and are not
// to be deleted.
class Popup : public ::testing::Test {
protected:
    void SetUp() override
    {
        device.setUp(1, 2);
        dev = device.dev.get();
        channel = device.channel();
    }
    void TearDown() override
    {
        // The window goes first, because it was given the device's channel and may still use it
        // while it closes.
        popup.reset();
        device.tearDown();
    }
    void make(qint64 type)
    {
        // The new window is built before the assignment destroys the old one, so tests that call
        // make() in a loop have two pop-ups alive for a moment. Pointers taken from the earlier
        // window are dead after this line.
        popup = std::make_unique<Widget_Playback_Fisheye>(nullptr, type);
        popup->resize(900, 620);
    }
    // Every day search answers with `items` and then its end marker.
    void answer(const QList<QByteArray> &items)
    {
        // The list is captured by value, so the script stays usable after the caller's temporary
        // list is gone. The callback and its user pointer are the second and third pointer
        // arguments of the search call, and the callback runs inside that call, before the window
        // has been given the search handle.
        FakeSdk::instance().script("kv_search_record_by_day", [items](FakeCall &call) {
            auto cb = reinterpret_cast<kv_status_callback>(call.pointers.at(1));
            void *user = call.pointers.at(2);
            for (const QByteArray &text : items)
                cb(text.constData(), user);
            // The empty object closes the answer and is sent even when there are no items, so an
            // empty list means a search that ends with nothing found. The handle returned is not
            // zero, which stands for an accepted search.
            cb("{}", user);
            return std::intptr_t(0x2000);
        });
    }
    bool search(const char *begin, const char *end)
    {
        // The spy is connected before the search starts, so a report that comes early is still
        // counted. The result is true only for a single report that says files were found. False
        // therefore covers both nothing found and no report in time, and tests that must tell
        // these apart use their own spy.
        QSignalSpy done(popup.get(), &Widget_Playback_Fisheye::getRecSuccess);
        popup->searchRecFile(channel, 0, whenAt(begin), whenAt(end), Widget_Playback_Fisheye::kMainStreamChoice);
        return kvtest::waitUntil([&] { return done.count() == 1; }, 5000) && done.at(0).at(0).toBool();
    }
    static QJsonObject lastRequest(const char *name)
    {
        // Parses the first text argument of the newest call of that name. If there was no such
        // call the object is empty, so checks of its values fail on their own message instead of
        // reading past the end of the list.
        const auto calls = FakeSdk::instance().callsOf(name);
        return calls.empty() ? QJsonObject()
                             : QJsonDocument::fromJson(QByteArray(calls.back().texts.at(0).c_str())).object();
    }
    // The message box is shared by all windows and keeps its last text, so a test that runs
    // several rounds has to clear it before it can expect no message.
    static QString lastMessage() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }
    QTime lastSeek() const
    {
        // Takes the time of day from the newest seek request and drops its date, which is enough
        // because the tests that use it stay within one day.
        const QJsonObject o = lastRequest("kv_seek_by_time");
        return whenAt(o.value(QStringLiteral("curDateTime")).toString().toLatin1().constData()).time();
    }

    pbtest::FakeDevice device;
    DeviceIteminfo *dev = nullptr;
    kvChannelData *channel = nullptr;
    std::unique_ptr<Widget_Playback_Fisheye> popup;
};

TEST_F(Popup, window_types_choose_their_buttons)
{
    // The columns tell which of three buttons a window type offers. Types 1, 2 and 3 all have the
    // 30-second jumps, type 2 adds the download, type 3 adds the clip button, and types 0, 4 and 5
    // have none of them.
    struct Case {
        qint64 type;
        bool download;
        bool jumps;
        bool clip;
    };
    const Case cases[] = {{0, false, false, false}, {1, false, true, false}, {2, true, true, false},
                          {3, false, true, true},   {4, false, false, false}, {5, false, false, false}};
    for (const Case &c : cases) {
        make(c.type);
        if (c.type >= 1 && c.type <= 3)
            popup->setType(c.type);
        // isVisibleTo() asks whether the button would show together with the pop-up, so the answer
        // does not depend on the pop-up itself being on the screen.
        EXPECT_EQ(popup->button(QStringLiteral("downloadBtn"))->isVisibleTo(popup.get()), c.download) << c.type;
        EXPECT_EQ(popup->button(QStringLiteral("m_pBtnAdd30"))->isVisibleTo(popup.get()), c.jumps) << c.type;
        EXPECT_EQ(popup->button(QStringLiteral("clipVideoBtn"))->isVisibleTo(popup.get()), c.clip) << c.type;
        EXPECT_FALSE(popup->button(QStringLiteral("pauseBtn"))->isVisibleTo(popup.get())) << c.type;
        EXPECT_TRUE(popup->getTitleName().isEmpty());
        EXPECT_EQ(popup->getPlayID(), nullptr);
        EXPECT_EQ(popup->StringToInt(), 0);
    }
    // Type 3 drops the tag buttons from the tool strip.
    Widget_Video_Controlbar *strip = popup->controlBar()->getVideoControlbar();
    strip->setFixedWidth(600);
    strip->RefreshControlBtn();
    EXPECT_TRUE(strip->rowButtons().contains(popup->controlBar()->snapButton()));
    EXPECT_FALSE(strip->rowButtons().contains(popup->controlBar()->defaultTagButton()));
    EXPECT_FALSE(strip->rowButtons().contains(popup->controlBar()->customTagButton()));
}

TEST_F(Popup, legend_lines_follow_the_edition)
{
    // The settings object is shared by the whole process. The flags are set before make(), so each
    // window is built under the edition tested, and both are cleared at the end for the tests that
    // follow.
    KvAppSettings *s = KvAppSettings::instance();
    ASSERT_NE(s, nullptr);
    struct Case {
        bool tolva, denvar;
        std::vector<const char *> shown;
    };
    // Five lines appear in both editions: normal, manual, AI, motion and alarm. PIR, sensor and
    // vehicle belong to the first row alone, and IO, ANR and thermal to the second.
    const Case cases[] = {
        {true, false, {"m_pChkNormal", "m_pChkPIR", "m_pChkManual", "m_pChkAI", "m_pChkMotion", "m_pChkAlarm",
                       "m_pChkSensor", "m_pChkVehicle"}},
        {false, true, {"m_pChkNormal", "m_pChkIO", "m_pChkManual", "m_pChkAI", "m_pChkMotion", "m_pChkAlarm",
                       "m_pChkANR", "m_pChkThermal"}},
    };
    const char *all[] = {"m_pChkNormal", "m_pChkMotion", "m_pChkIO",     "m_pChkPIR", "m_pChkAI",     "m_pChkAlarm",
                         "m_pChkSensor", "m_pChkVehicle", "m_pChkManual", "m_pChkANR", "m_pChkThermal"};
    for (const Case &c : cases) {
        s->isTolva = c.tolva;
        s->isDenvar = c.denvar;
        make(1);
        for (const char *n : all) {
            // Compares the characters of the names. The two tables hold separate string literals,
            // whose addresses need not be equal even where the text is.
            const bool expected = std::find_if(c.shown.begin(), c.shown.end(),
                                               [n](const char *x) { return qstrcmp(x, n) == 0; }) != c.shown.end();
            EXPECT_EQ(popup->legendLine(QLatin1String(n))->isVisible(), expected) << n << " tolva " << c.tolva;
            // A legend line only explains a colour, so its check box stays hidden even on the
            // lines that are shown.
            EXPECT_TRUE(popup->legendLine(QLatin1String(n))->checkBox()->isHidden());
        }
    }
    s->isTolva = false;
    s->isDenvar = false;
}

// The control row and the embedded window are raised panels; the row is 60
// pixels high and fills its background.
TEST_F(Popup, the_control_row_and_the_window_are_raised_panels)
{
    make(2);
    auto *row = popup->findChild<QFrame *>(QStringLiteral("m_pControlBar"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(row->frameShadow(), QFrame::Raised);
    // Equal minimum and maximum heights fix the row at 60 pixels, so resizing the window gives all
    // the extra height to the other parts.
    EXPECT_EQ(row->minimumHeight(), 60);
    EXPECT_EQ(row->maximumHeight(), 60);
    EXPECT_TRUE(row->autoFillBackground());
    // With no style sheet of its own and autoFillBackground set, the row's background is painted
    // from the palette.
    EXPECT_TRUE(row->styleSheet().isEmpty());
    auto *video = popup->findChild<QFrame *>(QStringLiteral("videoWidget"));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(video->frameShadow(), QFrame::Raised);
}

// The legend is one row of the form ("horizontalLayout_4", spacing 9): the
// eleven lines in their order, the last five without a minimum size, then a
// stretch; the lines stay in that one row wherever their captions fit.
TEST_F(Popup, the_legend_is_one_row_of_eleven_lines_then_a_stretch)
{
    KvAppSettings *s = KvAppSettings::instance();
    ASSERT_NE(s, nullptr);
    const char *all[] = {"m_pChkNormal", "m_pChkMotion", "m_pChkIO",     "m_pChkPIR", "m_pChkAI",     "m_pChkAlarm",
                         "m_pChkSensor", "m_pChkVehicle", "m_pChkManual", "m_pChkANR", "m_pChkThermal"};
    // Runs once with both edition flags off and once with isTolva on. The layout has to hold the
    // same eleven lines each time, since an edition hides lines instead of taking them out of the
    // row.
    for (bool tolva : {false, true}) {
        s->isTolva = tolva;
        make(5);
        auto *row = popup->findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout_4"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->spacing(), 9);
        // Eleven lines and the closing stretch make twelve items. Stopping here when the count
        // differs keeps the itemAt() calls below from returning null.
        ASSERT_EQ(row->count(), 12);
        for (int i = 0; i < 11; ++i) {
            SCOPED_TRACE(all[i]);
            Widget_Playback_CheckBox *line = popup->legendLine(QLatin1String(all[i]));
            EXPECT_EQ(row->itemAt(i)->widget(), line);
            if (i >= 6)
                EXPECT_EQ(line->minimumSize(), QSize(0, 0));
        }
        // An item that is no spacer returns null here, so this check comes before the item is
        // asked for its expanding direction.
        ASSERT_NE(row->itemAt(11)->spacerItem(), nullptr);
        EXPECT_TRUE(row->itemAt(11)->expandingDirections() & Qt::Horizontal);
        // Positions and real visibility are known only after the window has been shown and laid
        // out, so the checks of the lines' places wait for its exposure.
        popup->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.get(), kvtest::deadlineMs(5000)));
        // 680 is the narrowest the window becomes.
        for (int width : {1100, 860, 680}) {
            SCOPED_TRACE(std::to_string(width) + (tolva ? " tolva" : ""));
            popup->resize(width, 620);
            QCoreApplication::processEvents();
            // top is the height of the row being walked and left is the place of the last line
            // seen in it, with -1 for none yet. Hidden lines are skipped, so only neighbours that
            // can be seen are compared.
            int shown = 0;
            int top = -1;
            int left = -1;
            for (const char *n : all) {
                Widget_Playback_CheckBox *line = popup->legendLine(QLatin1String(n));
                if (!line->isVisible())
                    continue;
                const QPoint at = line->mapTo(popup.get(), QPoint(0, 0));
                if (top < 0)
                    top = at.y();
                // At the narrowest the English captions take a second row:
                // the lines go on below from the left, in their order.
                if (width == 680 && at.y() > top) {
                    // Starting a new row resets left, so its first line may lie further left than
                    // the last line of the row above. At the wider sizes this branch is not
                    // entered, and a line that has slipped down fails the comparison of heights
                    // below.
                    top = at.y();
                    left = -1;
                }
                EXPECT_EQ(at.y(), top) << n;
                EXPECT_GT(at.x(), left) << n;
                left = at.x();
                ++shown;
            }
            // Guards the loop against passing because nearly every line was hidden and there was
            // nothing to compare.
            EXPECT_GE(shown, 8);
            if (width == 860 && !tolva)
                popup->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_popup_legend.png"));
            if (width == 680 && !tolva)
                popup->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_popup_narrow_legend.png"));
        }
    }
    s->isTolva = false;
}

TEST_F(Popup, a_search_sends_its_request_and_files_become_clipped_coloured_bars)
{
    make(0);
    // Four files for four rules. The first begins the evening before and carries a key larger than
    // a double can hold exactly. The second and third have the same type names in opposite order
    // and must get the same colour. The last runs past midnight.
    answer({popupItem("2024-03-04 23:50:00 - 2024-03-05 00:20:00", 1, 1800, nullptr, 0xfedcba9876543210ull),
            popupItem("2024-03-05 10:00:00 - 2024-03-05 11:00:00", 8, 3600, R"(["md","io"])"),
            popupItem("2024-03-05 12:00:00 - 2024-03-05 12:30:00", 1, 100, R"(["io","md"])"),
            popupItem("2024-03-05 23:50:00 - 2024-03-06 00:10:00", 1, 100, R"(["nonvehicle"])")});
    ASSERT_TRUE(search("2024-03-05 00:00:00", "2024-03-05 23:59:59"));
    const QJsonObject request = lastRequest("kv_search_record_by_day");
    EXPECT_EQ(request.value(QStringLiteral("channel")).toInt(), 2);
    // 4294967295 is 2^32 - 1, a mask with all 32 bits set. It is compared as a double because it
    // does not fit into a signed int.
    EXPECT_EQ(request.value(QStringLiteral("record type")).toDouble(), 4294967295.0);
    EXPECT_EQ(request.value(QStringLiteral("record type ex")).toArray(), QJsonArray{4294967295.0});
    EXPECT_EQ(request.value(QStringLiteral("stream type")).toString(), QStringLiteral("main stream"));
    EXPECT_EQ(request.value(QStringLiteral("fusion type")).toInt(), 1);
    EXPECT_EQ(request.value(QStringLiteral("record type arr")).toArray(), QJsonArray{QStringLiteral("all")});
    // foundFiles() keeps all four answers as they came, whereas the bars are what remains after
    // clipping, so the two counts differ by the file that ends on the next day.
    EXPECT_EQ(popup->foundFiles().size(), 4);
    const QList<_recfile_info_t> *bars = popup->getAllRecFiles();
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->size(), 3); // the one ending the next day is not shown
    EXPECT_EQ(bars->at(0).beginText, QStringLiteral("2024-03-05 00:00:00"));
    // The first bar is moved to midnight but keeps its full 1800: a file cut at the start of the
    // day does not have its size scaled down.
    EXPECT_EQ(bars->at(0).detail.fileSize, 1800u);
    EXPECT_EQ(bars->at(0).value, 0xfedcba9876543210ull); // kept as the wrapper's key
    EXPECT_EQ(bars->at(1).fillColor.rgba(), qRgb(255, 55, 55));
    EXPECT_EQ(bars->at(2).fillColor.rgba(), qRgb(255, 55, 55));
    // Nobody pressed play: a search that finds files starts playing on its own.
    EXPECT_TRUE(popup->video()->isPlaying());
    EXPECT_EQ(popup->runningSearches(), 0);
}

// The download button asks for the channel's download right (the playback
// right alone is not enough).
TEST_F(Popup, the_download_button_needs_the_download_right)
{
    make(Widget_Playback_Fisheye::Event);
    answer({popupItem("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 1, 3600)});
    ASSERT_TRUE(search("2024-03-05 08:00:00", "2024-03-05 09:00:00"));
    QSignalSpy asked(popup.get(), &Widget_Playback_Fisheye::sendDownloadSig);
    // The lambda refers to this variable, so assigning to it further down changes the rule without
    // installing a new one. The rule is installed after the search, so it has no part in whether
    // the recording plays.
    KvPreviewEnv::Right denied = KvPreviewEnv::Download;
    KvPreviewEnv::setRightSource([&denied](KvPreviewEnv::Right r, kvChannelData *) { return r != denied; });
    popup->button(QStringLiteral("downloadBtn"))->click();
    EXPECT_EQ(asked.count(), 0);
    EXPECT_EQ(lastMessage(), LoadStringFromID(2426).arg(channel->itemName()));
    // Now only the playback right is refused. The click goes through, which shows that the button
    // asks for the download right and nothing else.
    denied = KvPreviewEnv::Playback;
    popup->button(QStringLiteral("downloadBtn"))->click();
    EXPECT_EQ(asked.count(), 1);
    // The rule refers to a local variable of this test, so it has to be removed before the test
    // returns.
    KvPreviewEnv::setRightSource(nullptr);
}

TEST_F(Popup, the_fisheye_picker_opens_on_the_channel_s_playback_mode)
{
    make(0);
    answer({popupItem("2024-03-05 10:00:00 - 2024-03-05 11:00:00", 1, 3600, nullptr)});
    ASSERT_TRUE(search("2024-03-05 00:00:00", "2024-03-05 23:59:59"));
    ASSERT_TRUE(popup->video()->isPlaying());
    // The channel becomes a fisheye channel and is given its stored mode before the picker opens,
    // because the picker takes its first selection from the channel.
    pbtest::makeFisheye(dev, channel->getNO());
    channel->setPlayBackFishMode(29);
    popup->onBtnFisheyeClicked();
    ASSERT_NE(popup->picker(), nullptr);
    ASSERT_NE(popup->pickerDialog(), nullptr);
    EXPECT_TRUE(popup->pickerDialog()->isVisible());
    EXPECT_TRUE(popup->video()->isFisheyePicker());
    // Mode 29 is shown as a pair of choices: the second button of the mount list and the fifth of
    // the wall list are checked.
    EXPECT_TRUE(popup->picker()->m_mountBtnList.at(1)->isChecked());
    EXPECT_TRUE(popup->picker()->m_wallBtnList.at(4)->isChecked());
    // The mode comes back from the picker once and reaches the player.
    const auto modes = FakeSdk::instance().callsOf("kv_set_fishsye_mode");
    // Stops the test if no mode was sent, since back() on an empty list is undefined.
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.back().numbers.at(0), 29);
    // Closing the picker's dialog clears the window's picker flag.
    popup->setFishDialog(false);
    EXPECT_FALSE(popup->pickerDialog()->isVisible());
    EXPECT_FALSE(popup->video()->isFisheyePicker());
}

TEST_F(Popup, a_file_is_clipped_to_the_searched_span_with_its_size)
{
    make(5);
    // The file lasts an hour and the search begins half way through it, so half the time remains
    // and the size drops from 3600 to 1800.
    answer({popupItem("2024-03-05 10:00:00 - 2024-03-05 11:00:00", 1, 3600)});
    ASSERT_TRUE(search("2024-03-05 10:30:00", "2024-03-05 12:00:00"));
    const QList<_recfile_info_t> *bars = popup->getAllRecFiles();
    ASSERT_EQ(bars->size(), 1);
    EXPECT_EQ(bars->at(0).beginText, QStringLiteral("2024-03-05 10:30:00"));
    EXPECT_EQ(bars->at(0).detail.fileSize, 1800u);
}

TEST_F(Popup, nothing_found_says_so)
{
    make(1);
    popup->setType(1);
    // A single moment as the tag gives a span of 30 seconds to each side, here 10:00:00 to
    // 10:01:00. The file found ends at 09:00, so it is cut away completely and the search counts
    // as having found nothing, although the device did answer with a file.
    popup->setTagCurTime(whenAt("2024-03-05 10:00:30"), whenAt("2024-03-05 10:00:30"));
    answer({popupItem("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 1, 100)}); // outside the span
    EXPECT_FALSE(search("2024-03-05 00:00:00", "2024-03-05 23:59:59"));
    EXPECT_EQ(lastMessage(), LoadStringFromID(151));
    EXPECT_FALSE(popup->video()->isPlaying());
}

TEST_F(Popup, a_second_search_stops_the_first)
{
    make(2);
    popup->setType(2);
    // The first search gets a handle but no callback, so it stays running until the second one is
    // started. The second answers with one file and its end marker.
    int searches = 0;
    FakeSdk::instance().script("kv_search_record_by_day", [&searches](FakeCall &call) {
        ++searches;
        if (searches == 2) { // only the second one answers
            auto cb = reinterpret_cast<kv_status_callback>(call.pointers.at(1));
            cb(popupItem("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 1, 100).constData(), call.pointers.at(2));
            cb("{}", call.pointers.at(2));
        }
        // Each search gets its own handle, 0x3001 and then 0x3002, so the check on the stop call
        // can tell which of the two was stopped.
        return std::intptr_t(0x3000 + searches);
    });
    popup->searchRecFile(channel, 0, whenAt("2024-03-05 00:00:00"), whenAt("2024-03-05 23:59:59"), 1);
    EXPECT_EQ(popup->runningSearches(), 1);
    QSignalSpy done(popup.get(), &Widget_Playback_Fisheye::getRecSuccess);
    popup->searchRecFile(channel, 0, whenAt("2024-03-05 00:00:00"), whenAt("2024-03-05 23:59:59"), 0);
    const auto stops = FakeSdk::instance().callsOf("kv_stop_search_record");
    // Exactly one stop is expected, with the first handle. It is checked before waiting for the
    // second search's report, so the stop must have been sent by the time searchRecFile()
    // returned.
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].pointers.at(0), reinterpret_cast<void *>(0x3001));
    ASSERT_TRUE(kvtest::waitUntil([&] { return done.count() == 1; }, 5000));
    // The last argument of searchRecFile() chooses the stream: the second search passed 0 and
    // asked for the sub stream.
    EXPECT_EQ(lastRequest("kv_search_record_by_day").value(QStringLiteral("stream type")).toString(),
              QStringLiteral("sub stream"));
    EXPECT_EQ(popup->StringToInt(), 1);
    EXPECT_EQ(popup->getAllRecFiles()->size(), 1);
}

// The stream a search asks for: the choice, or in the Tolva edition the
// device's AI playback stream turning it round; a face snapshot whose main
// stream finds nothing is searched once more on the sub stream.
TEST_F(Popup, stream_choice_and_the_face_snapshot_retry_on_the_sub_stream)
{
    KvAppSettings *s = KvAppSettings::instance();
    ASSERT_NE(s, nullptr);
    struct Case {
        const char *name;
        bool tolva;
        int aiStream;
        qint64 type;
        int choice;
        int emptyAnswers; // searches that find nothing before one finds a file
        std::vector<const char *> streams;
        bool found;
    };
    // With isTolva set, AI stream 0 leaves the choice alone and 1 swaps main and sub. The last
    // four rows cover the retry: type 4 on the main stream asks a second time, but not a third
    // time even with five empty answers, not when it began on the sub stream, and other types do
    // not ask again.
    const Case cases[] = {
        {"main stream", false, 0, 1, 1, 0, {"main stream"}, true},
        {"other choice", false, 0, 1, 0, 0, {"sub stream"}, true},
        {"tolva, ai stream 0, main", true, 0, 1, 1, 0, {"main stream"}, true},
        {"tolva, ai stream 1, main", true, 1, 1, 1, 0, {"sub stream"}, true},
        {"tolva, ai stream 0, other", true, 0, 1, 0, 0, {"sub stream"}, true},
        {"tolva, ai stream 1, other", true, 1, 1, 0, 0, {"main stream"}, true},
        {"face snapshot retried", false, 0, 4, 1, 1, {"main stream", "sub stream"}, true},
        {"face snapshot retried once only", false, 0, 4, 1, 5, {"main stream", "sub stream"}, false},
        {"face snapshot on the sub stream: no retry", false, 0, 4, 0, 1, {"sub stream"}, false},
        {"other types: no retry", false, 0, 1, 1, 1, {"main stream"}, false},
    };
    for (const Case &c : cases) {
        s->isTolva = c.tolva;
        dev->m_aiPlaybackStreamType = c.aiStream;
        make(c.type);
        popup->setType(c.type);
        // The tag gives the span 08:29:30 to 08:30:30, which lies inside the file from 08:00 to
        // 09:00, so a file that is found also survives the clipping.
        popup->setTagCurTime(whenAt("2024-03-05 08:30:00"), whenAt("2024-03-05 08:30:00"));
        // The list of recorded calls grows from case to case, so only the calls from this position
        // on belong to the current one.
        const std::size_t before = FakeSdk::instance().callsOf("kv_search_record_by_day").size();
        int searches = 0;
        const int empty = c.emptyAnswers;
        FakeSdk::instance().script("kv_search_record_by_day", [&searches, empty](FakeCall &call) {
            auto cb = reinterpret_cast<kv_status_callback>(call.pointers.at(1));
            // The first `empty` searches get just the end marker and every later one also gets a
            // file. With empty = 1 the first request finds nothing and the retry succeeds.
            if (++searches > empty)
                cb(popupItem("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 1, 100).constData(), call.pointers.at(2));
            cb("{}", call.pointers.at(2));
            return std::intptr_t(0x4000 + searches);
        });
        QSignalSpy done(popup.get(), &Widget_Playback_Fisheye::getRecSuccess);
        popup->searchRecFile(channel, 0, whenAt("2024-03-05 08:20:00"), whenAt("2024-03-05 08:40:00"), c.choice);
        // One report is expected even when two searches ran: the empty first answer leads to the
        // retry without being reported.
        ASSERT_TRUE(kvtest::waitUntil([&] { return done.count() == 1; }, 5000)) << c.name;
        EXPECT_EQ(done.at(0).at(0).toBool(), c.found) << c.name;
        std::vector<std::string> streams;
        const auto calls = FakeSdk::instance().callsOf("kv_search_record_by_day");
        for (std::size_t i = before; i < calls.size(); ++i)
            streams.push_back(QJsonDocument::fromJson(QByteArray(calls[i].texts.at(0).c_str()))
                                  .object()
                                  .value(QStringLiteral("stream type"))
                                  .toString()
                                  .toStdString());
        EXPECT_EQ(streams, std::vector<std::string>(c.streams.begin(), c.streams.end())) << c.name;
        EXPECT_EQ(popup->runningSearches(), 0) << c.name;
    }
    // The settings and the device keep their values beyond the loop, so both are put back to what
    // the other tests expect.
    s->isTolva = false;
    dev->m_aiPlaybackStreamType = 0;
}

// In the Tolva edition a face snapshot's search covers its whole day and
// playing starts at the snapshot's moment.
TEST_F(Popup, tolva_face_snapshot_searches_the_day_and_starts_at_the_moment)
{
    KvAppSettings *s = KvAppSettings::instance();
    s->isTolva = true;
    make(4);
    popup->setType(4);
    answer({popupItem("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 1, 100)});
    ASSERT_TRUE(search("2024-03-05 08:31:10", "2024-03-05 08:32:00"));
    const QJsonObject request = lastRequest("kv_search_record_by_day");
    // The search was called with 08:31:10 to 08:32:00, but the request goes out for the whole day.
    // The begin passed in is not lost, as it becomes the target of the seek checked below.
    EXPECT_EQ(request.value(QStringLiteral("begin time")).toString(), QStringLiteral("2024-03-05 00:00:00"));
    EXPECT_EQ(request.value(QStringLiteral("end time")).toString(), QStringLiteral("2024-03-05 23:59:59"));
    EXPECT_TRUE(popup->video()->isPlaying());
    EXPECT_EQ(lastSeek(), QTime(8, 31, 10));
    s->isTolva = false;
}

// One known record plays without a search: its bar takes the record's own
// fields and colour; a record that does not end on its begin's day plays
// nothing and tells nothing.
TEST_F(Popup, set_play_info_plays_one_record_without_a_search)
{
    struct Case {
        const char *name;
        bool remote;
        const char *names; // record-type names text, null when never set
        qint64 type;
        const char *begin;
        const char *end;
        bool shown;
        QRgb colour;
    };
    // In the first two rows the type is the same, and the name io turns the colour from yellow to
    // red, so names win over the type. In the local row the same name has no effect, because local
    // type 46 decides the colour. The last row ends on the following day and gets no bar.
    const Case cases[] = {
        {"remote, by names", true, "io", 4, "2024-03-05 10:00:00", "2024-03-05 10:05:00", true, qRgb(255, 55, 55)},
        {"remote, by type", true, nullptr, 4, "2024-03-05 10:00:00", "2024-03-05 10:05:00", true, qRgb(255, 255, 0)},
        {"local, by local type", false, "io", 46, "2024-03-05 10:00:00", "2024-03-05 10:05:00", true,
         qRgb(252, 105, 137)},
        {"over midnight", true, nullptr, 4, "2024-03-05 23:59:00", "2024-03-06 00:05:00", false, 0},
    };
    for (const Case &c : cases) {
        make(2);
        // Set before setPlayInfo(), because the mode decides whether the names or the local type
        // give the colour and whether the local file is listed in the window.
        popup->video()->setPlayMode(c.remote);
        recordInfo r;
        r.recordType = c.type;
        r.sizeBytes = 300;
        r.index = 9;
        r.unionFlag = 2;
        // The 4 passed here is the record type the bar must show in the end, also in the row whose
        // own recordType is 46.
        kveventrec::setExtras(r, 77, 4, dev->deviceId(), nullptr);
        if (c.names)
            r.typeText = QLatin1String(c.names);
        KvLocalRecordFileInfo local;
        local.path = QStringLiteral("/records/a.rf");
        const int searches = FakeSdk::instance().count("kv_search_record_by_day");
        QSignalSpy done(popup.get(), &Widget_Playback_Fisheye::getRecSuccess);
        popup->setPlayInfo(channel, r, whenAt(c.begin), whenAt(c.end), &local);
        // The count of search requests has not moved, so the bar can only come from the record
        // that was handed in.
        EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_day"), searches) << c.name;
        EXPECT_EQ(popup->playInfo().index, 9) << c.name;
        const QList<_recfile_info_t> *bars = popup->getAllRecFiles();
        // A record that is not shown sends no report, not even a negative one, although playInfo()
        // has already taken it over.
        if (!c.shown) {
            EXPECT_EQ(done.count(), 0) << c.name;
            EXPECT_TRUE(!bars || bars->isEmpty()) << c.name;
            continue;
        }
        // The report is expected without any waiting, so it has to be sent before setPlayInfo()
        // returns.
        ASSERT_EQ(done.count(), 1) << c.name;
        EXPECT_TRUE(done.at(0).at(0).toBool()) << c.name;
        ASSERT_NE(bars, nullptr);
        ASSERT_EQ(bars->size(), 1) << c.name;
        EXPECT_EQ(bars->at(0).beginText, QLatin1String(c.begin)) << c.name;
        EXPECT_EQ(bars->at(0).endText, QLatin1String(c.end)) << c.name;
        EXPECT_EQ(bars->at(0).index, 9u) << c.name;
        EXPECT_EQ(bars->at(0).recordType, 4) << c.name; // the searched type, not the record's key
        EXPECT_EQ(bars->at(0).fillColor.rgba(), c.colour) << c.name;
        EXPECT_EQ(popup->video()->streamTypeText(), QStringLiteral("main stream")) << c.name;
        // A local file is passed in every case, but the window takes it over only in local mode.
        // Remote playback leaves its file list empty.
        EXPECT_EQ(popup->video()->shownLocalFiles().size(), c.remote ? 0 : 1) << c.name;
    }
}

// The event page plays one record after another in the same pop-up: the
// window's file list holds the record played now, not the earlier ones of
// the same channel.
TEST_F(Popup, a_second_record_of_the_same_channel_plays_alone)
{
    make(2);
    popup->video()->setPlayMode(false);
    for (const char *path : {"/records/a.rf", "/records/b.rf"}) {
        SCOPED_TRACE(path);
        // The earlier record is cleared before the next one is handed over, in the order the
        // pop-up is used for record after record. The list must then hold one file in the second
        // round too, not two.
        popup->ResetAllRocord();
        recordInfo r;
        r.recordType = 46;
        KvLocalRecordFileInfo local;
        local.path = QLatin1String(path);
        popup->setPlayInfo(channel, r, whenAt("2024-03-05 10:00:00"), whenAt("2024-03-05 10:05:00"), &local);
        const QList<KvLocalRecordFileInfo> shown = popup->video()->shownLocalFiles();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].path, QLatin1String(path));
    }
}

TEST_F(Popup, local_files_are_added_to_the_window_and_played)
{
    make(0);
    popup->SetPBChannel(channel, 0, false);
    popup->video()->setPlayMode(false);
    // Gathers the JSON of every local start. The text is copied while the call runs, because the
    // parameter block belongs to the caller and need not outlive it.
    QList<QByteArray> starts;
    FakeSdk::instance().script("kv_start_local_playback", [&starts](FakeCall &c) {
        starts << QByteArray(static_cast<_local_playback_param_ *>(c.pointers.at(0))->json);
        return std::intptr_t(0x7200);
    });
    QList<KvLocalRecordFileInfo> files;
    for (const char *p : {"/records/a.rf", "/records/b.rf"}) {
        KvLocalRecordFileInfo f;
        f.path = QLatin1String(p);
        files << f;
    }
    // Two calls with one file each: mid(0, 1) is the first file and mid(1) the rest. The first
    // call starts playing, and the second must add its file without starting another session.
    popup->setStartRecoedInfo(QStringLiteral("2024-03-05 10:00:00"), QStringLiteral("2024-03-05 11:00:00"),
                              QStringLiteral("sub stream"), 4294967295u, QJsonArray{4294967295.0}, files.mid(0, 1));
    popup->setStartRecoedInfo(QStringLiteral("2024-03-05 10:00:00"), QStringLiteral("2024-03-05 11:00:00"),
                              QStringLiteral("sub stream"), 4294967295u, QJsonArray{4294967295.0}, files.mid(1));
    // Both files are listed in the order they were added, even though the session was started with
    // the first one alone.
    const QList<KvLocalRecordFileInfo> shown = popup->video()->shownLocalFiles();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].path, QStringLiteral("/records/a.rf"));
    EXPECT_EQ(shown[1].path, QStringLiteral("/records/b.rf"));
    EXPECT_EQ(popup->video()->streamTypeText(), QStringLiteral("sub stream"));
    EXPECT_FALSE(popup->showsPaused());
    // The files play at once, before any of them is on the time line.
    EXPECT_TRUE(popup->video()->isPlaying());
    ASSERT_EQ(starts.size(), 1) << "the second list joins the running session";
    const QJsonArray list =
        QJsonDocument::fromJson(starts.front()).object().value(QStringLiteral("file list")).toArray();
    ASSERT_EQ(list.size(), 1) << "the first call's one file";
    EXPECT_EQ(list.at(0).toObject().value(QStringLiteral("path")).toString(), QStringLiteral("/records/a.rf"));
}

TEST_F(Popup, thirty_second_jumps_widen_the_span_up_to_its_limit)
{
    make(1);
    popup->setType(1);
    // The tag is a single moment, so the span reaches 30 seconds to each side of it, as the next
    // two checks show.
    popup->setTagCurTime(whenAt("2024-03-05 10:00:30"), whenAt("2024-03-05 10:00:30"));
    EXPECT_EQ(popup->span().begin, whenAt("2024-03-05 10:00:00"));
    EXPECT_EQ(popup->span().end, whenAt("2024-03-05 10:01:00"));
    answer({popupItem("2024-03-05 09:00:00 - 2024-03-05 11:00:00", 1, 7200)});
    ASSERT_TRUE(search("2024-03-05 00:00:00", "2024-03-05 23:59:59"));
    Widget_Playback_TimeCtrl *line = popup->timeControl();
    // The pointer stands at 10:00:20, only 20 seconds after the span begins. Going back 30 seconds
    // leads to 09:59:50, outside the span, so the begin first moves from 10:00:00 to 09:59:30 and
    // the seek then goes to 09:59:50.
    line->SetPointerPos(0, 10, 0, 20, false);
    popup->changeMinus30();
    EXPECT_EQ(popup->span().begin, whenAt("2024-03-05 09:59:30"));
    EXPECT_EQ(popup->getAllRecFiles()->at(0).beginText, QStringLiteral("2024-03-05 09:59:30")); // posted again
    EXPECT_EQ(lastSeek(), QTime(9, 59, 50));

    // At the span begin every press widens by 30 s until 600 s from the tag end.
    for (int i = 0; i < 25; ++i) {
        // Puts the pointer back to the begin, so each press needs more room. From 09:59:30 the
        // limit of 09:50:30, which is 600 seconds before 10:00:30, is reached after 18 presses.
        // The remaining seven of the 25 must leave the begin where it is and bring up the message.
        line->SetPointerPos(0, popup->span().begin.time().hour(), popup->span().begin.time().minute(),
                            popup->span().begin.time().second(), false);
        popup->changeMinus30();
    }
    EXPECT_EQ(popup->span().begin, whenAt("2024-03-05 09:50:30"));
    EXPECT_EQ(lastMessage(), LoadStringFromID(2756));
    EXPECT_EQ(lastSeek(), QTime(9, 50, 30));

    // Forward: 5 s before the end widens by 40 s, then jumps 30 s.
    line->SetPointerPos(0, 10, 0, 55, false);
    // The jump from 10:00:55 leads to 10:01:25, past the old end of 10:01:00. The end moves 40
    // seconds to 10:01:40, so the new place lies inside the span with 15 seconds left to play.
    popup->changeAdd30();
    EXPECT_EQ(popup->span().end, whenAt("2024-03-05 10:01:40"));
    EXPECT_EQ(lastSeek(), QTime(10, 1, 25));
}

// An event's pop-up shows the recordings cut to the event's span while its
// session plays the whole searched span around it: the session is told of
// the recordings as found, cut only to its own begin and end, and the 30 s
// jumps that cut the time line again leave the running session's list true.
TEST_F(Popup, the_session_is_told_of_the_recordings_as_found_in_its_own_span)
{
    make(1);
    popup->setType(1);
    popup->setTagCurTime(whenAt("2024-03-05 10:00:30"), whenAt("2024-03-05 10:00:30"));
    answer({popupItem("2024-03-05 09:40:00 - 2024-03-05 10:00:20", 1, 1220),
            popupItem("2024-03-05 10:00:40 - 2024-03-05 10:30:00", 1, 1760)});
    // The script writes every start request into this object, so it holds the newest one. The
    // second half of the test relies on that when it reads the object again after another start.
    QJsonObject request;
    FakeSdk::instance().script("kv_start_remote_playback", [&](FakeCall &call) {
        request = QJsonDocument::fromJson(QByteArray(static_cast<const remote_playback_param *>(call.pointers.at(0))->json))
                      .object();
        return std::intptr_t(0x3000);
    });
    ASSERT_TRUE(search("2024-03-05 09:50:00", "2024-03-05 10:10:30"));
    ASSERT_EQ(popup->getAllRecFiles()->size(), 2);
    EXPECT_EQ(popup->getAllRecFiles()->at(0).beginText, QStringLiteral("2024-03-05 10:00:00")); // the event's span
    EXPECT_EQ(request.value(QStringLiteral("begin time")).toString(), QStringLiteral("2024-03-05 09:50:00"));
    // The recordings cut to the searched span alone: 09:40 becomes 09:50:00 and 10:30 becomes
    // 10:10:30, while the gap from 10:00:20 to 10:00:40 stays. The time line shows the first file
    // from 10:00:00, so the two lists must not be mixed up.
    const QJsonArray want{
        QJsonObject{{QStringLiteral("begin time"), QStringLiteral("2024-03-05 09:50:00")},
                    {QStringLiteral("end time"), QStringLiteral("2024-03-05 10:00:20")}},
        QJsonObject{{QStringLiteral("begin time"), QStringLiteral("2024-03-05 10:00:40")},
                    {QStringLiteral("end time"), QStringLiteral("2024-03-05 10:10:30")}}};
    EXPECT_EQ(request.value(QStringLiteral("recordings")).toArray(), want)
        << QJsonDocument(request).toJson().toStdString();
    const size_t starts = FakeSdk::instance().callsOf("kv_start_remote_playback").size();
    // From 10:00:10 a jump back of 30 seconds leaves the event's span, so the span widens and the
    // bars are cut anew. The target lies inside the part the session already plays, and no further
    // start may be sent.
    popup->timeControl()->SetPointerPos(0, 10, 0, 10, false);
    popup->changeMinus30();
    EXPECT_EQ(popup->getAllRecFiles()->at(0).beginText, QStringLiteral("2024-03-05 09:59:30"));
    EXPECT_EQ(FakeSdk::instance().callsOf("kv_start_remote_playback").size(), starts);

    // The same pop-up then handed one record to play: its session is told of
    // that record, not of what the search before found.
    popup->ResetAllRocord();
    popup->video()->setPlayMode(true);
    recordInfo r;
    r.recordType = 4;
    r.sizeBytes = 300;
    kveventrec::setExtras(r, 77, 4, dev->deviceId(), nullptr);
    popup->setPlayInfo(channel, r, whenAt("2024-03-05 11:00:00"), whenAt("2024-03-05 11:05:00"), nullptr);
    // Handing over the record starts exactly one new session. The check also guards the comparison
    // below, which would otherwise read the request of the session before.
    ASSERT_EQ(FakeSdk::instance().callsOf("kv_start_remote_playback").size(), starts + 1);
    const QJsonArray record{QJsonObject{{QStringLiteral("begin time"), QStringLiteral("2024-03-05 11:00:00")},
                                        {QStringLiteral("end time"), QStringLiteral("2024-03-05 11:05:00")}}};
    EXPECT_EQ(request.value(QStringLiteral("recordings")).toArray(), record)
        << QJsonDocument(request).toJson().toStdString();
}

TEST_F(Popup, slower_leaves_the_paused_look_and_play_returns_to_normal_speed)
{
    make(2);
    popup->setType(2);
    answer({popupItem("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 1, 100)});
    ASSERT_TRUE(search("2024-03-05 00:00:00", "2024-03-05 23:59:59"));
    EXPECT_FALSE(popup->showsPaused());
    // Two clicks on slow are enough to give the controls the paused look, although nobody has
    // paused.
    popup->button(QStringLiteral("slowBtn"))->click();
    popup->button(QStringLiteral("slowBtn"))->click();
    EXPECT_TRUE(popup->showsPaused());
    // In that look a click on play goes back to normal speed. The same button pauses when the
    // window is already playing normally, so the next click has the opposite effect.
    popup->button(QStringLiteral("playBtn"))->click();
    EXPECT_FALSE(popup->showsPaused());
    EXPECT_EQ(popup->speedPicture(), QStringLiteral("playback/faster_nor"));
    popup->button(QStringLiteral("playBtn"))->click(); // playing: pauses
    EXPECT_TRUE(popup->showsPaused());
    popup->show();
    QTest::qWaitForWindowExposed(popup.get(), kvtest::deadlineMs(5000));
    popup->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_popup_window.png"));
    popup->button(QStringLiteral("stopBtn"))->click();
    EXPECT_FALSE(popup->video()->isPlaying());
}

// The event pop-up and the tag pane stop when the play time reaches the end
// of their last record, and their 30-second jumps are then off.
TEST_F(Popup, the_window_stops_at_the_end_of_its_last_record)
{
    // The device's play time, read by the window through the fake device
    // library; it outlives every round's script.
    QByteArray playTime;
    // Both types stop at the end of the record. The check that the jump button is enabled
    // beforehand is made for type 2 only, since type 0 does not show that button.
    for (const qint64 type : {qint64(2), qint64(0)}) {
        SCOPED_TRACE(type);
        make(type);
        popup->setType(type);
        answer({popupItem("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 1, 100)});
        ASSERT_TRUE(search("2024-03-05 00:00:00", "2024-03-05 23:59:59"));
        Widget_Playback_Video *w = popup->video();
        ASSERT_TRUE(w->isPlaying());
        playTime = "2024-03-05 08:59:59";
        FakeSdk::instance().script("kv_get_current_time", [&playTime](FakeCall &call) {
            char *buf = static_cast<char *>(const_cast<void *>(call.pointers.at(1)));
            // Copies at most the buffer size given in the call and ends the text with a zero, so a
            // short buffer cuts the time instead of being overrun.
            qstrncpy(buf, playTime.constData(), size_t(call.numbers.at(0)));
            return std::intptr_t(0);
        });
        // Calls the update of the shown time directly, so the test need not wait for a timer. At
        // 08:59:59 the window plays on, and at 09:00:00, the exact end of the record, it stops:
        // reaching the end is enough, it need not be passed.
        w->SetTitelTime();
        EXPECT_TRUE(w->isPlaying());
        if (type == 2)
            EXPECT_TRUE(popup->button(QStringLiteral("m_pBtnAdd30"))->isEnabled());
        playTime = "2024-03-05 09:00:00";
        w->SetTitelTime();
        EXPECT_FALSE(w->isPlaying());
        EXPECT_TRUE(popup->showsPaused());
        EXPECT_FALSE(popup->button(QStringLiteral("m_pBtnAdd30"))->isEnabled());
        EXPECT_FALSE(popup->button(QStringLiteral("m_pBtnMinus30"))->isEnabled());
        // Destroys the window while the script that answers its time requests is still installed.
        // The script is taken away only afterwards.
        popup.reset();
        // The next round starts as a device that has not told its time yet.
        FakeSdk::instance().script("kv_get_current_time", nullptr);
    }
}

// The embedded window reports its speed to the pop-up window, and however
// its playback ends the controls wait again.
TEST_F(Popup, the_embedded_window_s_speed_and_end_show_on_the_controls)
{
    make(2);
    popup->setType(2);
    answer({popupItem("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 1, 100)});
    ASSERT_TRUE(search("2024-03-05 00:00:00", "2024-03-05 23:59:59"));
    Widget_Playback_Video *w = popup->video();
    ASSERT_TRUE(w->isPlaying());
    EXPECT_TRUE(w->isInPopup());
    QSignalSpy pageSpeed(w, &Widget_Playback_Video::updateVideoSpeed);
    // Speed 7 shows as the picture faster_4, and stepping by single pictures has a picture of its
    // own. Both must reach the pop-up without the signal updateVideoSpeed, whose count is checked
    // to be zero.
    w->setVideoSpeed(7);
    EXPECT_EQ(popup->speedPicture(), QStringLiteral("playback/faster_4"));
    w->single();
    EXPECT_EQ(popup->speedPicture(), QStringLiteral("playback/SingleShow"));
    EXPECT_EQ(pageSpeed.count(), 0) << "a page follows only its own windows";
    // Brings the controls into a state that differs from the waiting one: another speed, zoom
    // checked and not paused. Without it the checks after the logout could pass with nothing
    // having been reset.
    w->setVideoSpeed(8);
    popup->button(QStringLiteral("zoomBtn"))->click();
    ASSERT_TRUE(popup->button(QStringLiteral("zoomBtn"))->isChecked());
    ASSERT_FALSE(popup->showsPaused());

    // Ends the playback from the device's side, without a click in the pop-up. The controls must
    // return to waiting all the same: paused look, zoom unchecked and the normal speed picture.
    emit dev->DevLogout(dev->deviceId(), -1);
    EXPECT_FALSE(w->isPlaying());
    EXPECT_TRUE(popup->showsPaused());
    EXPECT_FALSE(popup->button(QStringLiteral("zoomBtn"))->isChecked());
    EXPECT_EQ(popup->speedPicture(), QStringLiteral("playback/faster_nor"));
}

// What stops a search short and what it then tells: a channel whose device
// has no session sends nothing, a search the device refuses leaves nothing
// running and tells nothing, an answer that is no JSON object ends the
// search (nothing found), and found files without the playback right show
// 252 without playing or reporting.
TEST_F(Popup, searches_that_end_short_tell_what_ended_them)
{
    // Each row tells how many requests go out, how many reports come back and which message is
    // left. Without the playback right the search runs and finds its file, but message 252 takes
    // the place of both the report and the playing.
    struct Case {
        const char *name;
        bool noSession;
        std::intptr_t handle; // what the device returns for the search
        QList<QByteArray> items;
        bool right;
        int searches;
        int reports; // getRecSuccess signals
        bool found;
        int message; // 0: none
    };
    const QList<QByteArray> oneFile{popupItem("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 1, 100)};
    const Case cases[] = {
        {"no device session", true, 0x5000, oneFile, true, 0, 0, false, 0},
        {"search refused", false, 0, oneFile, true, 1, 0, false, 0},
        {"answer is no json", false, 0x5000, {QByteArray("not json at all")}, true, 1, 1, false, 151},
        {"no playback right", false, 0x5000, oneFile, false, 1, 0, false, 252},
        {"found and allowed", false, 0x5000, oneFile, true, 1, 1, true, 0},
    };
    // Kept so that the device gets its session back, as the first case sets the pointer to null.
    devBase *session = dev->m_conn;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make(2);
        popup->setType(2);
        // The message box still holds the text of the case before, which would be taken for a
        // message of this one.
        if (Widget_Popup *shown = Msg()->popup())
            shown->textLabel()->clear();
        // The rule refers to the current row of the table and is replaced in the next round. It
        // has to be removed after the loop, when that reference is no longer valid.
        KvPreviewEnv::setRightSource(
            [&c](KvPreviewEnv::Right r, kvChannelData *) { return c.right || r != KvPreviewEnv::Playback; });
        dev->m_conn = c.noSession ? nullptr : session;
        const QList<QByteArray> items = c.items;
        const std::intptr_t handle = c.handle;
        FakeSdk::instance().script("kv_search_record_by_day", [items, handle](FakeCall &call) {
            // A refused search returns zero and calls nobody back, so the window has to give it up
            // from the return value alone.
            if (handle) {
                auto cb = reinterpret_cast<kv_status_callback>(call.pointers.at(1));
                for (const QByteArray &text : items)
                    cb(text.constData(), call.pointers.at(2));
                cb("{}", call.pointers.at(2));
            }
            return handle;
        });
        const int before = FakeSdk::instance().count("kv_search_record_by_day");
        QSignalSpy done(popup.get(), &Widget_Playback_Fisheye::getRecSuccess);
        popup->searchRecFile(channel, 0, whenAt("2024-03-05 00:00:00"), whenAt("2024-03-05 23:59:59"), 1);
        // Answers arrive as events: let every one of them in.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // Waits only where a report is due. Where none is expected, the rounds of event processing
        // above have given a wrong one the chance to arrive.
        if (c.reports)
            ASSERT_TRUE(kvtest::waitUntil([&] { return done.count() == c.reports; }, 5000));
        EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_day") - before, c.searches);
        EXPECT_EQ(done.count(), c.reports);
        if (c.reports)
            EXPECT_EQ(done.at(0).at(0).toBool(), c.found);
        EXPECT_EQ(popup->runningSearches(), 0);
        EXPECT_EQ(popup->video()->isPlaying(), c.found);
        EXPECT_EQ(lastMessage(), c.message ? LoadStringFromID(c.message) : QString());
    }
    dev->m_conn = session;
    KvPreviewEnv::setRightSource(nullptr);
}

// The request names the new record search's details only for a device that
// has it, and the record-type names only off the media port.
TEST_F(Popup, the_request_follows_the_device_s_search_and_protocol)
{
    make(2);
    // The answer has no items, just the end marker, so each search ends quickly with one report.
    // Only the request it sent matters here.
    answer({});
    struct Case {
        int protocol;
        bool newSearch;
    } cases[] = {{0, false}, {2, false}, {1, true}};
    // The same pop-up serves all three cases, so each request must follow the device's state at
    // that moment and not what was read when the window was made.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.protocol);
        dev->m_realProtocol = c.protocol;
        QJsonObject reply;
        if (c.newSearch)
            reply.insert(QStringLiteral("ControlBit2"), 0x80);
        // Gives the device its new abilities before the search. Bit 0x80 of ControlBit2 is what
        // makes the request carry the detail info.
        dev->m_paramWrap->init(1, reply, 0, false);
        QSignalSpy done(popup.get(), &Widget_Playback_Fisheye::getRecSuccess);
        popup->searchRecFile(channel, 0, whenAt("2024-03-05 00:00:00"), whenAt("2024-03-05 23:59:59"), 1);
        ASSERT_TRUE(kvtest::waitUntil([&] { return done.count() == 1; }, 5000));
        const QJsonObject request = lastRequest("kv_search_record_by_day");
        // Looks for the key itself: without the new search it must be missing, not present with
        // the value false.
        EXPECT_EQ(request.contains(QStringLiteral("detail info")), c.newSearch);
        if (c.newSearch)
            EXPECT_TRUE(request.value(QStringLiteral("detail info")).toBool());
        // Protocol 2 leaves out both the fusion type and the type names, while the begin and end
        // times are sent the same way for every protocol.
        EXPECT_EQ(request.contains(QStringLiteral("fusion type")), c.protocol != 2);
        EXPECT_EQ(request.contains(QStringLiteral("record type arr")), c.protocol != 2);
        EXPECT_EQ(request.value(QStringLiteral("begin time")).toString(), QStringLiteral("2024-03-05 00:00:00"));
        EXPECT_EQ(request.value(QStringLiteral("end time")).toString(), QStringLiteral("2024-03-05 23:59:59"));
    }
    // The device's protocol is put back to 0, the value of the first case.
    dev->m_realProtocol = 0;
}

// The window's own clipping and colour rules: a found file is kept on the
// searched day (a file from the evening before starts at midnight with its
// size, one ending the next day or outside the searched times is dropped),
// the clip span cuts a file's times, and a workstation recording's type
// gives both its bar's record type and colour.
TEST_F(Popup, clipping_and_colours_of_found_files)
{
    make(1);
    answer({});
    QSignalSpy done(popup.get(), &Widget_Playback_Fisheye::getRecSuccess);
    // This search finds nothing. It is run to give the window its searched times, 00:00 to 12:00,
    // against which compareTheRecFileTime() then cuts.
    popup->searchRecFile(channel, 0, whenAt("2024-03-05 00:00:00"), whenAt("2024-03-05 12:00:00"), 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return done.count() == 1; }, 5000));
    struct Clip {
        const char *begin;
        const char *end;
        quint32 size;
        bool kept;
        const char *keptBegin;
        const char *keptEnd;
        quint32 keptSize;
    } clips[] = {
        {"2024-03-04 23:50:00", "2024-03-05 00:20:00", 1800, true, "2024-03-05 00:00:00", "2024-03-05 00:20:00", 1800},
        {"2024-03-05 11:00:00", "2024-03-05 13:00:00", 7200, true, "2024-03-05 11:00:00", "2024-03-05 12:00:00", 3600},
        {"2024-03-05 23:00:00", "2024-03-06 00:10:00", 100, false, nullptr, nullptr, 0},
        {"2024-03-05 13:00:00", "2024-03-05 14:00:00", 100, false, nullptr, nullptr, 0},
    };
    for (const Clip &c : clips) {
        SCOPED_TRACE(c.begin);
        RecordDetailRsp d;
        d.begin = Widget_Playback_Fisheye::getDatetime(whenAt(c.begin));
        d.end = Widget_Playback_Fisheye::getDatetime(whenAt(c.end));
        d.fileSize = c.size;
        // The detail is changed in place, so its times and size are read again afterwards. The
        // file from 11:00 to 13:00 is cut at 12:00 and its size halves from 7200 to 3600, while
        // the one from the evening before keeps all of its 1800.
        ASSERT_EQ(popup->compareTheRecFileTime(&d), c.kept);
        if (!c.kept)
            continue;
        EXPECT_EQ(kvrecordbars::dateTimeText(d.begin), QLatin1String(c.keptBegin));
        EXPECT_EQ(kvrecordbars::dateTimeText(d.end), QLatin1String(c.keptEnd));
        EXPECT_EQ(d.fileSize, c.keptSize);
    }
    // A null detail is answered with false, the same as a file that is dropped.
    EXPECT_FALSE(popup->compareTheRecFileTime(nullptr));

    // With different begin and end times the span is the tag's own, 10:00 to 10:10, without the 30
    // seconds a single moment gets on each side.
    popup->setTagCurTime(whenAt("2024-03-05 10:00:00"), whenAt("2024-03-05 10:10:00"));
    QDateTime b = whenAt("2024-03-05 09:00:00");
    QDateTime e = whenAt("2024-03-05 10:05:00");
    // Both arguments are changed in place: the begin moves up to 10:00 and the end, already inside
    // the span, stays at 10:05.
    EXPECT_TRUE(popup->setTagPlayTime(b, e));
    EXPECT_EQ(b, whenAt("2024-03-05 10:00:00"));
    EXPECT_EQ(e, whenAt("2024-03-05 10:05:00"));
    b = whenAt("2024-03-05 09:00:00");
    e = whenAt("2024-03-05 10:00:00"); // ends where the span begins
    // A file that merely touches the span has no time in common with it and is turned down.
    EXPECT_FALSE(popup->setTagPlayTime(b, e));

    // The first extended word set to 4 gives the same blue as the name nonvehicle, although the
    // plain type passed with it is 1.
    const unsigned ext4[4] = {4, 0, 0, 0};
    const unsigned none[4] = {0, 0, 0, 0};
    EXPECT_EQ(Widget_Playback_Fisheye::getRecordFileFillColor(1, ext4).rgba(), qRgb(0, 180, 255));
    EXPECT_EQ(Widget_Playback_Fisheye::getRecordFileFillColor(2, none).rgba(), qRgb(0, 128, 0));
    EXPECT_EQ(Widget_Playback_Fisheye::getRecordFileFillColorString(QStringLiteral("nonvehicle")).rgba(),
              qRgb(0, 180, 255));
    EXPECT_EQ(Widget_Playback_Fisheye::getRecordFileFillColorString(QString()).rgba(), qRgb(0, 128, 0));
    struct Local {
        int type;
        quint32 barType;
        QRgb colour;
    } locals[] = {{0, 4, qRgb(255, 255, 0)}, {46, 3, qRgb(252, 105, 137)}, {99, 128, qRgb(0, 180, 255)}};
    for (const Local &l : locals) {
        _recfile_info_t f;
        // Fills in both the type of the bar and its colour from the local type, for example 46
        // gives type 3 and pink. A fresh bar is used each round, so no value is left over from the
        // one before.
        Widget_Playback_Fisheye::getLocalRecordFillColor(l.type, f);
        EXPECT_EQ(f.detail.type, l.barType) << l.type;
        EXPECT_EQ(f.fillColor.rgba(), l.colour) << l.type;
    }
}

// The window's play mode is its embedded window's, and the selected
// window's files are those of the embedded window's own bar.
TEST_F(Popup, play_mode_and_selected_files_are_the_embedded_window_s)
{
    make(2);
    popup->setPlayMode(false);
    EXPECT_FALSE(popup->video()->getPlayMode());
    popup->setPlayMode(true);
    EXPECT_TRUE(popup->video()->getPlayMode());
    answer({popupItem("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 1, 100)});
    QSignalSpy done(popup.get(), &Widget_Playback_Fisheye::getRecSuccess);
    popup->searchRecFile(channel, 0, whenAt("2024-03-05 00:00:00"), whenAt("2024-03-05 23:59:59"), 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return done.count() == 1; }, 5000));
    QList<_recfile_info_t> *selected = popup->getAllSeleteFiles();
    ASSERT_NE(selected, nullptr);
    ASSERT_EQ(selected->size(), 1);
    EXPECT_EQ(selected->at(0).beginText, QStringLiteral("2024-03-05 08:00:00"));
    // Compares the addresses: both calls return the same list, not two lists with equal contents,
    // as long as the embedded window has index 0.
    EXPECT_EQ(selected, popup->getAllRecFiles());
    // The selected files follow the embedded window's index; the window's
    // own list stays bar 0's.
    popup->video()->setWndIndex(5);
    EXPECT_EQ(popup->getAllSeleteFiles(), popup->timeControl()->getAllRecFiles(5));
    EXPECT_NE(popup->getAllSeleteFiles(), popup->getAllRecFiles());
    // The list of bar 0 is still the same object after the index changed, so a pointer taken
    // earlier stays usable.
    EXPECT_EQ(popup->getAllRecFiles(), selected);
}

// A window record handed over from another time control shows on the
// embedded window's own bar, and the sound choice is the embedded window's.
TEST_F(Popup, a_handed_over_record_and_the_sound_choice_are_the_embedded_window_s)
{
    make(2);
    // The third argument is the sound choice. It is set to true and then to false on the same
    // channel, so the second call must replace the first choice.
    popup->SetPBChannel(channel, 0, true);
    EXPECT_TRUE(popup->getPreSound());
    popup->SetPBChannel(channel, 0, false);
    EXPECT_FALSE(popup->getPreSound());

    // A hand-made window record with one file and a pointer time, as another time control would
    // hand it over. No search runs, so whatever shows on the bar comes from this record.
    _WndInfo source;
    source.showPointer = true;
    source.pointer = QTime(8, 30, 0);
    _recfile_info_t file;
    file.beginText = QStringLiteral("2024-03-05 08:00:00");
    source.files.append(file);
    popup->SetRecordFile(&source);
    QList<_recfile_info_t> *onBar = popup->timeControl()->getAllRecFiles(0);
    ASSERT_NE(onBar, nullptr);
    ASSERT_EQ(onBar->size(), 1);
    EXPECT_EQ(onBar->at(0).beginText, file.beginText);
    EXPECT_EQ(popup->getAllSeleteFiles(), onBar);
    // Nothing handed over changes nothing; a mode set while nothing plays is
    // not applied.
    popup->SetRecordFile(nullptr);
    // Checked through the pointer taken before the call with null, so the list must be the same
    // one and still hold its file.
    EXPECT_EQ(onBar->size(), 1);
    // Nothing is playing here, so this call has no session to act on, and all that is asked of it
    // is to return.
    popup->setFisheyeMode(kvFISHEYE_COMB_TYPE_E(0));
}

} // namespace
