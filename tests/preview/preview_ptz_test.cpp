// PTZ from live view: the direction disc's zones, the version-2 panel's
// capability and state replies, presets, tours and rectangles, the lens
// panel's press timing, the control bar's requests over the session (on the
// recording fake of the wrapper) and over HTTP (as tables of request
// bodies), and the whole route from a live window to the device role of
// http_peers.py: open PTZ, press and release "up".
#include "PreviewFixture.h"
#include "KvTestSupport.h"
#include "KvClientStyleSheet.h"

#include "KvClientSvgPushBtn.h"
#include "KvCustomEvent.h"
#include "KvDialogRunner.h"
#include "KvPreview.h"
#include "KvVideoScreen.h"
#include "FisheyeWidget.h"
#include "KvXPComboBox.h"
#include "PTZControlWidget.h"
#include <QSettings>
#include "KvAppSettings.h"
#include "KvAppSettingItem.h"
#include "PTZControlWidgetVer2.h"
#include "PTZPushButton.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "devBase.h"
#include "VideoControlBarManager.h"
#include "TestReceiver.h"
#include "kvDevWrap.h"
#include "KvNetworkSerial.h"
#include "KvTagWidget.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"
#include "../database/DbTestSupport.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "Widget_DialogBase.h"
#include "httpObj.h"
#include "presetCruiseModel.h"
#include "previewPTZ.h"
#include "presetCruiseDelegate.h"
#include "KvWheelProbe.h"

#include <QApplication>
#include <QMetaMethod>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QCheckBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QScreen>
#include <QSemaphore>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextCodec>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

using namespace pvtest;

namespace {

// Text that is not a JSON object, a typo included, gives an empty object instead of an error. An
// expected body written with broken JSON would therefore be compared as {}, so check the raw
// string first when such a comparison fails oddly.
QJsonObject parse(const std::string &text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object(); }

// ---- direction disc ------------------------------------------------------------------------

struct ZoneCase {
    // Becomes part of the generated test name through the lambda of the instantiation, so it has
    // to be unique in the table and made of letters, digits and underscores only.
    const char *name;
    // The point in widget pixels, on a disc of 144 x 144 whose centre is (72, 72); y grows
    // downwards, so "up" has the smaller y.
    double x, y;
    // The zone code: 1 is up and the numbers go on clockwise, 2 up right, 3 right, 4 down right,
    // then 6 down, 7 down left, 8 left and 9 up left. 5 is the centre and 0 means no zone.
    int code;
};

// One generated test per row, so a wrong zone is reported under the row's own name and does not
// hide the rows after it.
class DiscZones : public ::testing::TestWithParam<ZoneCase> {};

// zoneAt is asked directly, without a widget or a mouse event, so the table checks the geometry
// alone; the press and release behaviour is tested on a real disc further down.
TEST_P(DiscZones, point_maps_to_its_segment)
{
    const ZoneCase c = GetParam();
    EXPECT_EQ(PTZPushButton::zoneAt(QPointF(c.x, c.y), QSizeF(144, 144)).code, c.code);
}

// The ring is bounded by squared distances: inner (72-25)(72-25) = 2209, outer 72*72 = 5184. "up"
// is 60 away, 3600, and lies inside; 40 away gives 1600 and is still in the gap; (144, 72) gives
// exactly 5184 and counts as outside. A diagonal of 42 and 42 gives 3528. The centre is a circle
// of its own whose radius 20 is excluded as well.
INSTANTIATE_TEST_SUITE_P(
    Table, DiscZones,
    ::testing::Values(ZoneCase{"centre", 72, 72, 5}, ZoneCase{"just_inside_centre", 72 + 19.9, 72, 5},
                      ZoneCase{"exactly_20_from_centre_is_no_zone", 92, 72, 0},
                      ZoneCase{"between_centre_and_ring", 72, 72 - 40, 0}, ZoneCase{"up", 72, 12, 1},
                      ZoneCase{"down", 72, 132, 6}, ZoneCase{"right_on_the_horizontal", 132, 72, 3},
                      ZoneCase{"left", 12, 72, 8}, ZoneCase{"up_right", 72 + 42, 72 - 42, 2},
                      ZoneCase{"down_right", 72 + 42, 72 + 42, 4}, ZoneCase{"down_left", 72 - 42, 72 + 42, 7},
                      ZoneCase{"up_left", 72 - 42, 72 - 42, 9}, ZoneCase{"outside_the_ring", 0, 0, 0},
                      ZoneCase{"on_the_outer_bound", 144, 72, 0}),
    [](const ::testing::TestParamInfo<ZoneCase> &i) { return std::string(i.param.name); });

// With unequal sides the ring stays a circle, since one squared distance is compared with the
// products of the half sides. For 200 x 100 it runs from about 43.3 to 70.7 pixels from the
// centre, which is more than the half height of 50, so straight up no point of the widget lies in
// it.
TEST(Disc, non_square_ring_bounds_are_products)
{
    // 200 x 100: inner bound (100-25)(50-25) = 1875, outer 5000.
    EXPECT_EQ(PTZPushButton::zoneAt(QPointF(100 + 44, 50), QSizeF(200, 100)).code, 3);   // d2 1936
    // One pixel nearer than the line above: 1849 is below the inner bound of 1875, so the point
    // falls into the gap between centre and ring.
    EXPECT_EQ(PTZPushButton::zoneAt(QPointF(100 + 43, 50), QSizeF(200, 100)).code, 0);   // d2 1849
    // 5041 exceeds the outer bound of 5000, although x = 171 is still well inside the 200 pixels
    // of the widget.
    EXPECT_EQ(PTZPushButton::zoneAt(QPointF(100 + 71, 50), QSizeF(200, 100)).code, 0);   // d2 5041
}

// Drives a real disc through mouse events and reads its signal, whose three arguments are the zone
// code, true for start or false for stop, and the command name.
TEST(Disc, press_and_release_emit_start_and_stop_and_the_centre_alternates)
{
    // The centre's start/stop state belongs to the class and not to one disc, so an earlier test
    // could have left it at "started". Without this reset the first centre press below could send
    // false.
    PTZPushButton::resetCentreToggle();
    PTZPushButton disc;
    // The size the zone coordinates below are made for; at another size (72, 12) could fall
    // outside the ring.
    disc.resize(144, 144);
    QSignalSpy spy(&disc, &PTZPushButton::posPtzCurise);
    QTest::mousePress(&disc, Qt::LeftButton, {}, QPoint(72, 12));
    // The picture shown equals the code of the pressed zone, and 0 is the disc at rest.
    EXPECT_EQ(disc.shownSlice(), 1);
    // The release is deliberately in another zone than the press. The stop names the zone under
    // the release point, so the pair is start 1 "up" and stop 8 "left", not two signals for the
    // same direction.
    QTest::mouseRelease(&disc, Qt::LeftButton, {}, QPoint(12, 72));
    EXPECT_EQ(disc.shownSlice(), 0);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0), (QList<QVariant>{1, true, QStringLiteral("Ptz_Cmd_Up")}));
    EXPECT_EQ(spy.at(1), (QList<QVariant>{8, false, QStringLiteral("Ptz_Cmd_Left")}));
    spy.clear();
    // Two full clicks on the centre give two signals, not four: the first press sends true, the
    // second false, and the releases add nothing.
    for (int i = 0; i < 2; ++i) {
        QTest::mousePress(&disc, Qt::LeftButton, {}, QPoint(72, 72));
        QTest::mouseRelease(&disc, Qt::LeftButton, {}, QPoint(72, 72));
    }
    ASSERT_EQ(spy.count(), 2) << "the centre sends on press only";
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    EXPECT_FALSE(spy.at(1).at(1).toBool());
    // A release outside every zone sends nothing and keeps the pressed picture.
    spy.clear();
    QTest::mousePress(&disc, Qt::LeftButton, {}, QPoint(132, 72));
    // (1, 1) is 71 pixels from the centre on both axes, a squared distance of 10082 against the
    // outer bound of 5184. The single signal counted below is therefore the press at "right", and
    // slice 3 stays on show.
    QTest::mouseRelease(&disc, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(disc.shownSlice(), 3);
}

// ---- version-2 panel ------------------------------------------------------------------------

class Ver2 : public Preview {
protected:
    // Capability replies wrap each list as {"items": [...]}; this builds that wrapper, keeping the
    // given order, which matters because the panel sorts some lists by its own order.
    QJsonObject items(std::initializer_list<const char *> names)
    {
        QJsonArray a;
        for (const char *n : names)
            a.append(QLatin1String(n));
        // An empty list would still give a present "items" key with an empty array, which is a
        // different answer from leaving the capability out.
        return QJsonObject{{QStringLiteral("items"), a}};
    }
};

// The speed slider jumps to a click anywhere on its groove, also after
// another panel went: every panel's slider shares one style that no panel
// owns (a style per slider was lost, and one owned by a slider would take
// the application's style with it).
TEST_F(Ver2, the_speed_slider_jumps_to_a_click_after_another_panel_went)
{
    // Remembered as a pointer, since the check after the first panel's death is that the
    // application still has the very same style object.
    QStyle *const appStyle = QApplication::style();
    // On the heap so that it can be destroyed while the second panel is alive.
    auto first = std::make_unique<PTZControlWidgetVer2>();
    PTZControlWidgetVer2 second;
    EXPECT_EQ(first->ptzhorizontalSlider->style(), second.ptzhorizontalSlider->style());
    // The step under test: anything the first panel owned goes here. If the shared style were
    // among it, the two checks below would read a freed style.
    first.reset();
    EXPECT_EQ(QApplication::style(), appStyle);
    // The hint lists the mouse buttons that make a slider jump to the clicked point. It is read
    // through the surviving slider's own style, so it proves both that the style still exists and
    // that it still answers with the left button.
    EXPECT_TRUE(second.ptzhorizontalSlider->style()->styleHint(QStyle::SH_Slider_AbsoluteSetButtons) & Qt::LeftButton);
}

TEST_F(Ver2, construction_names_controls_and_starts_on_the_pattern_page)
{
    // No reply has been fed in yet, so the values below are what an operator sees until the device
    // has answered: an empty mode list, page 4 and a speed range that ends at 10.
    PTZControlWidgetVer2 panel;
    // The object names are checked because style sheets can select widgets by them; renaming a
    // button in code could silently take its look away.
    EXPECT_EQ(panel.PTZZoomIn->objectName(), QStringLiteral("tablebtn"));
    EXPECT_EQ(panel.btn_WatchMode->objectName(), QStringLiteral("tablebtnHighlight"));
    EXPECT_TRUE(panel.btn_WatchMode->isCheckable());
    EXPECT_TRUE(panel.btn_3dPostion->isCheckable());
    // Auto focus is a one-shot command, whereas watch mode and 3D positioning above stay on until
    // they are pressed again; hence only those two are checkable.
    EXPECT_FALSE(panel.btn_AutoFocus->isCheckable());
    EXPECT_EQ(panel.comboxMode->count(), 0);
    EXPECT_EQ(panel.stackedWidget->currentIndex(), 4);
    EXPECT_EQ(panel.ptzhorizontalSlider->value(), 1);
    EXPECT_EQ(panel.ptzhorizontalSlider->maximum(), 10);
    EXPECT_TRUE(panel.ptzhorizontalSlider->toolTip().isEmpty());
    EXPECT_EQ(panel.m_pLabelTrackNo->text(), LoadStringFromID(1897) + QStringLiteral(" 1"));
}

struct SpeedCase {
    // The range the device reports, and the slider value the panel is expected to choose for it.
    int min, max, value;
};

// Feeds capability replies one after another into the same panel. Later replies build on the
// earlier ones, so the order of the blocks matters: the ranges kept from the second reply are
// checked again after the third.
TEST_F(Ver2, capability_reply_speed_modes_lists_and_ranges)
{
    PTZControlWidgetVer2 panel;
    // The slider starts in the middle, (min + max) / 2 in integer arithmetic: 11 / 2 = 5, 3 / 2 =
    // 1 and -3 / 2 = -1. The last row pins the rounding towards zero, where rounding down would
    // give -2.
    for (const SpeedCase &c : {SpeedCase{1, 10, 5}, SpeedCase{1, 2, 1}, SpeedCase{-3, 0, -1}}) {
        panel.analysisRange({{"speed", QJsonObject{{"min", c.min}, {"max", c.max}}}}, nullptr);
        EXPECT_EQ(panel.ptzhorizontalSlider->minimum(), c.min);
        EXPECT_EQ(panel.ptzhorizontalSlider->maximum(), c.max);
        EXPECT_EQ(panel.ptzhorizontalSlider->value(), c.value);
    }
    // Several lists come in an order the panel does not keep: Mode_Trace stands before
    // Mode_Preset_Point and "high" before "low", so the checks below can tell the panel's own
    // order from the device's.
    panel.analysisRange({{"trace_interval", QJsonObject{{"min", 5}, {"max", 8}, {"default_value", 6}}},
                         {"advanced_mode", items({"Mode_Trace", "Mode_Preset_Point"})},
                         {"utc_protocol", items({"COAX2"})},
                         {"line_scan_speed", items({"high", "low"})},
                         {"ptz_direction_control", QJsonValue::Null},
                         {"x1", QJsonObject{{"min", 0}, {"max", 800}}},
                         {"y1", QJsonObject{{"min", 0}, {"max", 600}}},
                         {"ptz_version", "3.0"}},
                        nullptr);
    // Both ends of the range are included: 5, 6, 7 and 8 make four entries, and the default of 6
    // selects "6s".
    EXPECT_EQ(panel.comboxTimeIntervalTour->count(), 4);
    EXPECT_EQ(panel.comboxTimeIntervalTour->currentText(), QStringLiteral("6s"));
    ASSERT_EQ(panel.comboxMode->count(), 2);
    // The first entry is No_Cruise although the device did not send that name, and it shows page
    // 0; the trace mode comes second although it was listed first.
    EXPECT_EQ(panel.comboxMode->itemData(0).toString(), QStringLiteral("No_Cruise"));
    EXPECT_EQ(panel.comboxMode->itemData(1).toString(), QStringLiteral("Mode_Trace"));
    EXPECT_EQ(panel.stackedWidget->currentIndex(), 0);
    panel.comboxMode->setCurrentIndex(1);
    // The page does not follow the index in the box: with only two modes offered, entry 1 leads to
    // page 3, the trace page. The entry's data decides, so code must not use the box index as a
    // page number.
    EXPECT_EQ(panel.stackedWidget->currentIndex(), 3);
    EXPECT_EQ(panel.m_pComUtc->count(), 1);
    EXPECT_EQ(panel.m_pComUtc->itemText(0), QStringLiteral("COAX2"));
    EXPECT_FALSE(panel.m_pChkUtc->isHidden());
    EXPECT_EQ(panel.comboxSpeedLc->itemData(0).toString(), QStringLiteral("low"));
    EXPECT_EQ(panel.comboxSpeedLc->itemData(1).toString(), QStringLiteral("high"));
    // A null direction control counts as none, so the disc goes away although the key itself is
    // present.
    EXPECT_TRUE(panel.PtzDisc->isHidden());
    // The two ranges are the maxima of x1 and y1. They are what rectangles drawn on the picture
    // are scaled to later.
    EXPECT_EQ(panel.panRange(), 800);
    EXPECT_EQ(panel.tiltRange(), 600);
    EXPECT_EQ(panel.ptzVersion(), 3);
    for (QWidget *b : {static_cast<QWidget *>(panel.btn_3dPostion), static_cast<QWidget *>(panel.btn_Reset)})
        EXPECT_TRUE(b->isHidden()) << "no quick_use hides every quick button";
    // x1 without y1 keeps both ranges; an unknown version reads 0.
    panel.analysisRange({{"x1", QJsonObject{{"min", 0}, {"max", 10}}}, {"ptz_version", "4.0"}}, nullptr);
    EXPECT_EQ(panel.panRange(), 800);
    EXPECT_EQ(panel.ptzVersion(), 0);
    // A default outside the range leaves no entry current.
    panel.analysisRange({{"trace_interval", QJsonObject{{"min", 5}, {"max", 8}, {"default_value", 20}}}}, nullptr);
    // 20 lies outside 5 to 8, so no entry matches. The box then shows nothing instead of falling
    // back to the first entry.
    EXPECT_EQ(panel.comboxTimeIntervalTour->currentIndex(), -1);
    // A reply that carries quick_use decides about each quick button on its own: the listed one
    // appears and the others stay hidden.
    panel.analysisRange({{"quick_use", items({"Ptz_QuickUse_3DPosition"})}}, nullptr);
    EXPECT_FALSE(panel.btn_3dPostion->isHidden());
    EXPECT_TRUE(panel.btn_AutoFocus->isHidden());
}

struct TimeListCase {
    // Printed when a row fails, since the rows share one loop and one test.
    const char *name;
    int min, max;
    // What fillTimeList returns: whether the device's range was accepted.
    bool filled;
    // The number of entries afterwards, without the "old" entry that the loop puts in first.
    int count;
};

// The limit is on the number of entries, not on the largest second: 1 to 3600 makes 3600 entries
// and passes, 0 to 3600 makes 3601 and is refused. In the last row the count itself does not fit
// into an int, so it must not be computed in one.
TEST_F(Ver2, device_time_ranges_are_bounded)
{
    // A reversed or huge range from the device fills nothing (it used to fill
    // whatever min..max said).
    const TimeListCase cases[] = {{"ordinary", 5, 8, true, 4},
                                  {"one_entry", 7, 7, true, 1},
                                  {"max_below_min", 9, 3, false, 0},
                                  {"exactly_3600", 1, 3600, true, 3600},
                                  {"one_too_many", 0, 3600, false, 0},
                                  {"whole_int_range", INT_MIN, INT_MAX, false, 0}};
    // One box for all rows, so each row also starts with whatever the row before it left.
    KvXPComboBox box;
    for (const TimeListCase &c : cases) {
        // A leftover entry on purpose. The refused rows expect a count of 0, which shows that the
        // box is emptied even when nothing is filled in; old values must not stay on offer for
        // another device.
        box.addItem(QStringLiteral("old"));
        const bool filled = PTZControlWidgetVer2::fillTimeList(
            &box, QJsonObject{{"min", c.min}, {"max", c.max}, {"default_value", c.min}});
        EXPECT_EQ(filled, c.filled) << c.name;
        EXPECT_EQ(box.count(), c.count) << c.name;
    }
}

// Walks one panel through a series of state replies. Each reply starts from the state the previous
// one left, so a step shows both what a reply sets and what it clears.
TEST_F(Ver2, state_reply_marks_the_running_function)
{
    PTZControlWidgetVer2 panel;
    // All five modes are offered, so that any of them can be named as running and be found in the
    // mode box; version 2.0 decides which buttons stay hidden further down.
    panel.analysisRange({{"advanced_mode", items({"Mode_Preset_Point", "Mode_Watch_Mode", "Mode_Line_Scan",
                                                  "Mode_Trace", "Mode_Pattern_Scan"})},
                         {"trace_interval", QJsonObject{{"min", 5}, {"max", 6}, {"default_value", 5}}},
                         {"ptz_version", "2.0"}},
                        nullptr);
    // The running mode sets its flag and also turns the panel to that mode's page, so an operator
    // who opens the panel sees what the camera is doing.
    panel.analysisGet({{"current_cruise_mode", "Mode_Trace"}});
    EXPECT_TRUE(panel.isTraceCruise());
    EXPECT_EQ(panel.stackedWidget->currentIndex(), 3);
    panel.analysisGet({{"current_cruise_mode", "No_Cruise"}});
    EXPECT_FALSE(panel.isTraceCruise() || panel.isWatchModeCruise() || panel.isLineScanCruise() ||
                 panel.isPatternCruise());
    EXPECT_EQ(panel.comboxMode->currentIndex(), 0);
    // A name the panel does not know is treated as nothing running: the box stays on its first
    // entry and no flag is set.
    panel.analysisGet({{"current_cruise_mode", "Mode_Unknown"}});
    EXPECT_EQ(panel.comboxMode->currentIndex(), 0);
    EXPECT_FALSE(panel.isTraceCruise());
    // Pattern tracks: -1 selects track 0; the delete button follows its recording.
    panel.analysisGet({{"pattern_scan_number_isset", QJsonArray{true, false}}, {"pattern_scan_number", -1}});
    EXPECT_EQ(panel.comboxTrackPs->count(), 2);
    EXPECT_EQ(panel.comboxTrackPs->currentIndex(), 0);
    // Enabled and visible are kept separately: the button follows the recording of the track here
    // and is hidden because of the version a few lines below. Code that shows it again can thus
    // rely on its enabled state.
    EXPECT_TRUE(panel.btn_PatternScanDelete->isEnabled());
    // Version 2 keeps the save and delete buttons hidden.
    EXPECT_TRUE(panel.btn_TourSave->isHidden());
    EXPECT_TRUE(panel.btn_PatternScanDelete->isHidden());
    // Trace interval 7 without an entry "7s" leaves no selection.
    panel.analysisGet({{"trace_preset_point", QJsonArray{QJsonArray{1}}}, {"trace_interval", 7}});
    // The list offers 5s and 6s only, so 7 matches neither. The next reply, with 5, shows that the
    // box recovers from having no selection.
    EXPECT_EQ(panel.comboxTimeIntervalTour->currentIndex(), -1);
    panel.analysisGet({{"trace_preset_point", QJsonArray{QJsonArray{1}}}, {"trace_interval", 5}});
    EXPECT_EQ(panel.comboxTimeIntervalTour->currentText(), QStringLiteral("5s"));
}

// Every state reply clears the pattern's running flag; refilling the track
// choice runs its handler, so the record button follows that flag even when
// the reply names no running function (it used to stay locked as if the
// pattern still ran).
TEST_F(Ver2, a_state_reply_refreshes_the_pattern_buttons_through_the_track_choice)
{
    // The panel is brought into "pattern running" first, which locks the record button; the test
    // is about how that lock goes away again.
    PTZControlWidgetVer2 panel;
    panel.analysisRange({{"advanced_mode", items({"Mode_Preset_Point", "Mode_Pattern_Scan"})}, {"ptz_version", "2.0"}},
                        nullptr);
    panel.analysisGet({{"pattern_scan_number_isset", QJsonArray{true, true}},
                       {"pattern_scan_number", 0},
                       {"current_cruise_mode", "Mode_Pattern_Scan"}});
    // Asserted, because without the running flag the checks in the loop would hold without showing
    // anything.
    ASSERT_TRUE(panel.isPatternCruise());
    EXPECT_FALSE(panel.btn_PatternScanRecord->isEnabled());
    // The same track again, and another recorded one.
    for (int track : {0, 1}) {
        // Neither reply names a running function. Track 0 repeats the current track, so the index
        // ends where it was; track 1 changes it. Both have to free the record button, since the
        // handler must run in either case.
        panel.analysisGet({{"pattern_scan_number_isset", QJsonArray{true, true}}, {"pattern_scan_number", track}});
        EXPECT_FALSE(panel.isPatternCruise()) << track;
        EXPECT_EQ(panel.comboxTrackPs->currentIndex(), track);
        EXPECT_TRUE(panel.btn_PatternScanRecord->isEnabled()) << track;
        EXPECT_TRUE(panel.btn_PatternScanCruise->isEnabled()) << track;
    }
}

// A capability answer for another channel stops the preset cruise first; one
// for the same channel, or without a channel, does not.
TEST_F(Ver2, a_new_channel_stops_the_preset_cruise_first)
{
    // A recorder with two channels of one device, so that only the channel differs between the
    // answers below.
    DeviceIteminfo *nvr = addDevice(1, 3, 2);
    kvChannelData *first = addChannel(nvr, 0);
    kvChannelData *second = addChannel(nvr, 1);
    PTZControlWidgetVer2 panel;
    // Watches the signal by which the panel hands a cruise start or stop to the control bar.
    QSignalSpy cruise(&panel, &PTZControlWidgetVer2::ptzCruiseCtrl);
    const struct {
        // The channel the capability answer is for; null is an answer that names none.
        kvChannelData *channel;
        // Stops counted since the panel was made, not per step: the repeated channel and the null
        // channel leave the count at 1, and the second channel raises it to 2. Null also does not
        // make the panel forget its channel.
        int stops;
    } steps[] = {{first, 1}, {first, 1}, {nullptr, 1}, {second, 2}};
    for (const auto &s : steps) {
        panel.analysisRange({{"speed", QJsonObject{{"min", 1}, {"max", 10}}}}, s.channel);
        EXPECT_EQ(cruise.count(), s.stops);
    }
    // Only a device that runs its cruise itself gets the stop as a request; for an IP camera the
    // client would stop its own timer instead.
    ASSERT_FALSE(panel.isIpc());
    EXPECT_EQ(panel.channel(), second);
    // The stop carries the fixed dwell, false, and the speed 5, the middle of the range 1 to 10
    // that came with the same answer.
    EXPECT_EQ(cruise.last(), (QList<QVariant>{PTZControlWidgetVer2::kCruiseDwell, false, 5}));
}

// For an IP camera the panel itself is the cruise: it calls one preset, starts a timer with that
// preset's dwell and goes on to the next when the timer fires. No cruise command is sent at all.
TEST_F(Ver2, presets_emit_requests_and_the_client_drives_an_ipc_cruise)
{
    // Type 4 is the device kind the panel takes for an IP camera, as asserted below; type 3 is
    // used for recorders.
    DeviceIteminfo *ipc = addDevice(1, 4, 1);
    kvChannelData *ch = addChannel(ipc, 0);
    PTZControlWidgetVer2 panel;
    panel.analysisRange({{"speed", QJsonObject{{"min", 1}, {"max", 10}}}}, ch);
    ASSERT_TRUE(panel.isIpc());
    QJsonArray presets;
    // The dwell in seconds equals the preset number, so the timer intervals of different presets
    // can be told apart.
    for (int no : {1, 3, 5})
        presets.append(QJsonObject{{"no", no}, {"name", QStringLiteral("p%1").arg(no)}, {"add", true}, {"time", no}});
    // Preset 2 exists in the reply but is not set ("add" is false). The cruise has to step over
    // it, which the expected order 1, 3, 5 shows.
    presets.insert(1, QJsonObject{{"no", 2}, {"name", "free"}, {"add", false}});
    panel.analysisGet({{"preset_point_obj", presets}});
    QSignalSpy req(&panel, &PTZControlWidgetVer2::ptzPresetCtrlReq);
    QSignalSpy cruise(&panel, &PTZControlWidgetVer2::ptzCruiseCtrl);
    // A changed dwell of an IP camera stays in the table.
    QMetaObject::invokeMethod(&panel, "presetChangeCruiseTime", Q_ARG(int, 0), Q_ARG(QString, "p1"), Q_ARG(int, 9));
    EXPECT_EQ(req.count(), 0);
    // Calls the first preset at once instead of after a first dwell, which is why one request is
    // already expected in the first round of the loop.
    panel.StartOrStopCriuse(true);
    EXPECT_EQ(cruise.count(), 0) << "the client drives an IP camera's cruise";
    QTimer *t = panel.ipcCruiseTimer();
    QList<int> called;
    // Four rounds over three presets, so the last one shows the cruise wrapping round to preset 1.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(req.count(), i + 1);
        // The request carries the zero-based row, so 1 is added to get the preset number.
        called << req.at(i).at(0).toInt() + 1;
        EXPECT_EQ(req.at(i).at(1).toInt(), PTZControlWidgetVer2::kPresetCall);
        // The dwell goes out in seconds and the timer runs in milliseconds; comparing them ties
        // the wait to the preset just called and not to the one before it.
        EXPECT_EQ(t->interval(), req.at(i).at(2).toInt() * 1000);
        EXPECT_TRUE(t->isActive());
        // Fires the timer's signal by hand, so the test does not have to sit through the seconds
        // of each dwell.
        QMetaObject::invokeMethod(t, "timeout", Qt::DirectConnection);
    }
    EXPECT_EQ(called, (QList<int>{1, 3, 5, 1}));
    panel.StartOrStopCriuse(false);
    EXPECT_FALSE(t->isActive());
}

// A preset whose dwell is 0, negative or no number waits the default 15 s
// instead of calling the next preset at once, over and over.
TEST_F(Ver2, an_ipc_cruise_over_presets_without_a_usable_dwell_waits_the_default)
{
    DeviceIteminfo *ipc = addDevice(1, 4, 1);
    kvChannelData *ch = addChannel(ipc, 0);
    PTZControlWidgetVer2 panel;
    panel.analysisRange({{"speed", QJsonObject{{"min", 1}, {"max", 10}}}}, ch);
    ASSERT_TRUE(panel.isIpc());
    // Zero, a negative number and a text are the three unusable kinds; the last preset has a
    // proper dwell of 7, so the test also shows that the default is not used for everything.
    const QJsonValue dwells[] = {0, -4, QStringLiteral("soon"), 7};
    QJsonArray presets;
    for (int i = 0; i < 4; ++i)
        presets.append(QJsonObject{{"no", i + 1}, {"name", QStringLiteral("p%1").arg(i + 1)}, {"add", true},
                                   {"time", dwells[i]}});
    panel.analysisGet({{"preset_point_obj", presets}});
    QSignalSpy req(&panel, &PTZControlWidgetVer2::ptzPresetCtrlReq);
    panel.StartOrStopCriuse(true);
    QTimer *t = panel.ipcCruiseTimer();
    // The first three presets wait 15 s each and the fourth its own 7 s. Both the timer and the
    // dwell in the request are checked, since they must not disagree.
    for (int expected : {15, 15, 15, 7}) {
        ASSERT_TRUE(t->isActive());
        EXPECT_EQ(t->interval(), expected * 1000);
        EXPECT_EQ(req.last().at(2).toInt(), expected);
        QMetaObject::invokeMethod(t, "timeout", Qt::DirectConnection);
    }
    panel.StartOrStopCriuse(false);
}

// A rectangle drawn on the window is given in window pixels together with the window's size, and
// has to reach the device in the device's own units.
TEST_F(Ver2, rectangles_scale_to_the_device_range)
{
    PTZControlWidgetVer2 panel;
    panel.analysisRange({{"x1", QJsonObject{{"min", 0}, {"max", 800}}}, {"y1", QJsonObject{{"min", 0}, {"max", 600}}}},
                        nullptr);
    QRect seen;
    QString cmd;
    // The record is only looked at while the signal is being handled and its fields are copied
    // out; the pointer is not kept.
    QObject::connect(&panel, &PTZControlWidgetVer2::ptzNormalCtrlVer2, [&](PtzParamVer2 *p) {
        seen = p->rect;
        cmd = p->cmd;
    });
    panel.btn_3dPostion->click();
    EXPECT_TRUE(panel.is3dPosition());
    // Both quick functions send a rectangle, so while one of them is on the other is locked;
    // otherwise a drawn rectangle would have two possible meanings.
    EXPECT_FALSE(panel.btn_ManualHumanTrace->isEnabled());
    // Each corner is scaled and cut down to a whole number: 100 * 800 / 640 = 125, 300 * 800 / 640
    // = 375, 90 * 600 / 480 = 112.5 becomes 112, and 181 * 600 / 480 = 226.25 becomes 226.
    panel.recvPtzBoundRect(QRect(QPoint(100, 90), QPoint(300, 181)), 640, 480, 0);
    EXPECT_EQ(seen, QRect(QPoint(125, 112), QPoint(375, 226)));
    EXPECT_EQ(cmd, QStringLiteral("Ptz_QuickUse_3DPosition"));
    // Leaves every quick mode at once and frees the buttons that the mode had locked.
    panel.resetButtons();
    EXPECT_FALSE(panel.is3dPosition());
    EXPECT_TRUE(panel.btn_ManualHumanTrace->isEnabled());
}

// The same panel speaks over two signals: normal commands with a speed, and coaxial commands with
// only a key and a protocol. Which one the disc uses depends on the coaxial check box.
TEST_F(Ver2, lens_buttons_and_coaxial_mode)
{
    PTZControlWidgetVer2 panel;
    panel.analysisRange({{"speed", QJsonObject{{"min", 1}, {"max", 10}}}, {"utc_protocol", items({"COAX1"})}}, nullptr);
    QSignalSpy normal(&panel, &PTZControlWidgetVer2::ptzNormalCtrl);
    QSignalSpy utc(&panel, &PTZControlWidgetVer2::setPtzUtcProtocol);
    QTest::mousePress(panel.PTZZoomIn, Qt::LeftButton);
    QTest::mouseRelease(panel.PTZZoomIn, Qt::LeftButton);
    ASSERT_EQ(normal.count(), 2);
    // 10 is the type of zoom in, 5 the middle of the speed range; press and release differ only in
    // the flag.
    EXPECT_EQ(normal.at(0), (QList<QVariant>{10, true, 5, QStringLiteral("Ptz_Cmd_ZoomAdd")}));
    EXPECT_EQ(normal.at(1).at(1).toBool(), false);
    panel.m_pChkUtc->setChecked(true);
    ASSERT_TRUE(panel.isUtcMode());
    // Set to the size the coordinates are meant for, so that (132, 72) surely lies in zone 3.
    panel.PtzDisc->resize(144, 144);
    QTest::mousePress(panel.PtzDisc, Qt::LeftButton, {}, QPoint(132, 72));
    QTest::mouseRelease(panel.PtzDisc, Qt::LeftButton, {}, QPoint(132, 72));
    ASSERT_EQ(utc.count(), 1) << "a coaxial direction sends on press only";
    EXPECT_EQ(utc.at(0), (QList<QVariant>{3, QStringLiteral("COAX1")}));
    // Still the two zoom signals from before: in coaxial mode the disc must not move the camera
    // over the normal way as well.
    EXPECT_EQ(normal.count(), 2);
    // A wheel on a watched selector is swallowed.
    panel.comboxTrackTour->addItems({"1", "2"});
    // One notch downwards, which an ordinary combo box would take as "next entry" and go from
    // index 0 to 1.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(panel.comboxTrackTour, &wheel);
    EXPECT_EQ(panel.comboxTrackTour->currentIndex(), 0);
}

// The disc shows which keys it drives: the coaxial disc looks apart from the
// PTZ disc, each shows a pressed direction lit, and switching back and forth
// keeps one slice per disc state.
TEST_F(Ver2, the_coaxial_disc_looks_apart_from_the_ptz_disc)
{
    PTZControlWidgetVer2 panel;
    // A device with a coaxial protocol is needed, otherwise there would be no mode to switch to.
    panel.analysisRange({{"utc_protocol", items({"COAX1"})}}, nullptr);
    PTZPushButton *disc = panel.PtzDisc;
    // The pixel thresholds below are meant for this size, 144 * 144 = 20736 pixels in all.
    ASSERT_EQ(disc->size(), QSize(144, 144));
    // Converted to a format without transparency, so that two pictures differ only where their
    // visible colours do.
    auto look = [disc] { return disc->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // Counts the differing pixels of two pictures of the same size; it takes the size from the
    // first and does not compare the sizes.
    auto differing = [](const QImage &a, const QImage &b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    // Counted again after each switch of the mode: rebuilding the pictures must replace the old
    // ones, or the list would grow by ten with every switch and the zone codes would no longer
    // match their pictures.
    ASSERT_EQ(disc->slices().size(), 10) << "at rest and each of the nine zones pressed";
    const QImage ptz = look();
    QTest::mousePress(disc, Qt::LeftButton, {}, QPoint(72, 12));
    const QImage ptzUp = look();
    // Released before the mode is switched, so that the next picture shows the coaxial disc at
    // rest and the comparison does not count a pressed slice.
    QTest::mouseRelease(disc, Qt::LeftButton, {}, QPoint(72, 12));
    EXPECT_GT(differing(ptz, ptzUp), 200) << "the pressed direction is lit";
    panel.m_pChkUtc->setChecked(true);
    ASSERT_TRUE(panel.isUtcMode());
    EXPECT_EQ(disc->slices().size(), 10);
    const QImage coax = look();
    // About a tenth of all pixels has to change, far more than one lit direction needs, so a mere
    // pressed key cannot pass for the other look.
    EXPECT_GT(differing(ptz, coax), 2000) << "coaxial mode looks like the PTZ disc";
    disc->grab().save(kvtest::pictureDir() + QStringLiteral("/ptz_disc_coaxial.png"));
    QTest::mousePress(disc, Qt::LeftButton, {}, QPoint(132, 72));
    EXPECT_GT(differing(coax, look()), 200) << "the pressed coaxial key is lit";
    QTest::mouseRelease(disc, Qt::LeftButton, {}, QPoint(132, 72));
    panel.m_pChkUtc->setChecked(false);
    EXPECT_EQ(disc->slices().size(), 10);
    // Exactly zero: coming back has to give the same picture, not a similar one.
    EXPECT_EQ(differing(ptz, look()), 0) << "back to the PTZ disc";
    ptz.save(kvtest::pictureDir() + QStringLiteral("/ptz_disc.png"));
}

// The version 2 tour editor is a list with one combo box per row. The test edits the list and then
// reads what the start command carries, so the list on the screen is shown to be what is sent.
TEST_F(Ver2, tours_list_rows_start_and_stop)
{
    PTZControlWidgetVer2 panel;
    panel.analysisRange({{"ptz_version", "2.0"},
                         {"trace_interval", QJsonObject{{"min", 5}, {"max", 12}, {"default_value", 10}}}},
                        nullptr);
    QJsonArray presets;
    for (int no : {1, 2, 4})
        presets.append(QJsonObject{{"no", no}, {"name", "x"}, {"add", true}});
    // trace_preset_point holds one array of preset numbers per track, and trace_number names the
    // track on show, counted from 0. Track 0 therefore visits preset 4 first and then 1.
    panel.analysisGet({{"preset_point_obj", presets}, {"trace_preset_point", QJsonArray{QJsonArray{4, 1}}},
                       {"trace_number", 0}});
    ASSERT_EQ(panel.listWidget->count(), 2);
    // The row's text lives in the combo box set as its item widget, not in the list item, so it
    // has to be read from there.
    auto shown = [&](int row) {
        return qobject_cast<QComboBox *>(panel.listWidget->itemWidget(panel.listWidget->item(row)))->currentText();
    };
    EXPECT_EQ(shown(0), QStringLiteral("4"));
    EXPECT_EQ(shown(1), QStringLiteral("1"));
    // Moves at the ends do nothing; a move swaps the shown presets.
    panel.listWidget->setCurrentRow(0);
    panel.btn_moveUpPreset->click();
    EXPECT_EQ(shown(0), QStringLiteral("4"));
    panel.btn_moveDownPreset->click();
    EXPECT_EQ(shown(0), QStringLiteral("1"));
    EXPECT_EQ(shown(1), QStringLiteral("4"));
    // The selection moves along with the preset, so pressing the same button again carries the
    // same preset on.
    EXPECT_EQ(panel.listWidget->currentRow(), 1);
    panel.btn_moveDownPreset->click();
    EXPECT_EQ(panel.listWidget->currentRow(), 1);
    panel.btn_moveUpPreset->click();
    EXPECT_EQ(shown(0), QStringLiteral("4"));
    // A new row goes to the end and shows the first preset that is set, here 1, whatever the other
    // rows show.
    panel.btn_addPreset->click();
    EXPECT_EQ(panel.listWidget->count(), 3);
    EXPECT_EQ(shown(2), QStringLiteral("1"));
    std::vector<QJsonObject> sent;
    // The record is turned into its request body inside the handler, while it is surely alive.
    // Using the control bar's own conversion checks the panel and the body together.
    QObject::connect(&panel, &PTZControlWidgetVer2::ptzNormalCtrlVer2, [&](PtzParamVer2 *p) {
        sent.push_back(VideoControlBarManager::ptzVer2Data(*p, QStringLiteral("CH1")));
    });
    // One button for both: the first click starts the tour and the second stops it.
    panel.btn_TourCruise->click();
    panel.btn_TourCruise->click();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].value("cmd").toString(), QStringLiteral("Ptz_Tour_Start"));
    EXPECT_EQ(sent[0].value("trace_interval").toInt(), 10);
    // The order on the screen after the moves plus the added row: 4, 1, 1. A preset may stand in a
    // tour more than once.
    EXPECT_EQ(sent[0].value("trace_preset_point").toArray(), (QJsonArray{QJsonArray{4, 1, 1}}));
    EXPECT_EQ(sent[1].value("cmd").toString(), QStringLiteral("Ptz_Tour_Stop"));
    EXPECT_TRUE(sent[1].contains("trace_number"));
    // A stop needs to say which track it means but not its points or interval, so those keys are
    // left out rather than sent empty.
    EXPECT_FALSE(sent[1].contains("trace_interval"));
    EXPECT_FALSE(sent[1].contains("trace_preset_point"));
}

// A preset change refills every list row with the presets set now; each row
// then shows the first of them.
TEST_F(Ver2, refreshed_tour_rows_offer_the_presets_set_now)
{
    PTZControlWidgetVer2 panel;
    panel.analysisRange({{"ptz_version", "2.0"}}, nullptr);
    // Presets that are all set, differing in nothing but their number.
    auto presetsOf = [](std::initializer_list<int> numbers) {
        QJsonArray a;
        for (int no : numbers)
            a.append(QJsonObject{{"no", no}, {"name", "x"}, {"add", true}});
        return a;
    };
    panel.analysisGet({{"preset_point_obj", presetsOf({1, 2, 4})}, {"trace_preset_point", QJsonArray{QJsonArray{4, 1}}},
                       {"trace_number", 0}});
    ASSERT_EQ(panel.listWidget->count(), 2);
    // Kept as addresses, to show below that the same boxes were refilled and not replaced; a
    // replaced row would lose its selection and its event filter.
    const QWidget *rowBoxes[] = {panel.listWidget->itemWidget(panel.listWidget->item(0)),
                                 panel.listWidget->itemWidget(panel.listWidget->item(1))};
    // Of the old choices 1, 2 and 4 only 2 remains. The rows showed 4 and 1, which are both gone,
    // so neither row can simply keep its value.
    panel.analysisGet({{"preset_point_obj", presetsOf({2, 3})}});
    // Called by hand, because the state reply above carried presets only and no tour that would
    // rebuild the rows.
    panel.refreshTraceCombox();
    ASSERT_EQ(panel.listWidget->count(), 2);
    for (int r = 0; r < 2; ++r) {
        auto *box = qobject_cast<QComboBox *>(panel.listWidget->itemWidget(panel.listWidget->item(r)));
        ASSERT_TRUE(box);
        EXPECT_EQ(box, rowBoxes[r]) << "the rows stay, only their choices change";
        ASSERT_EQ(box->count(), 2);
        EXPECT_EQ(box->itemText(0), QStringLiteral("2"));
        EXPECT_EQ(box->itemText(1), QStringLiteral("3"));
        EXPECT_EQ(box->currentText(), QStringLiteral("2")) << "row " << r;
    }
}

// Version 3: the preset put into an added tour row becomes what a row without
// a preset shows.
TEST_F(Ver2, a_tour_row_without_a_preset_shows_the_preset_of_the_last_added_row)
{
    // From version 3 on, a tour row has a scan speed and an interval of its own, so the tour is
    // shown in a table with editors instead of the plain list.
    PTZControlWidgetVer2 panel;
    panel.analysisRange({{"ptz_version", "3.0"},
                         {"trace_interval", QJsonObject{{"min", 5}, {"max", 9}, {"default_value", 6}}},
                         {"trace_scan_speed", QJsonObject{{"min", 1}, {"max", 4}, {"default_value", 2}}}},
                        nullptr);
    // -1 marks a row whose preset is not chosen yet, while its speed and interval are already
    // filled in.
    const QJsonObject unset{{"no", -1}, {"trace_scan_speed", 3}, {"trace_interval", 7}};
    panel.analysisGet({{"preset_point_obj", QJsonArray{QJsonObject{{"no", 1}, {"name", "a"}, {"add", true}},
                                                       QJsonObject{{"no", 2}, {"name", "b"}, {"add", true}}}},
                       {"trace_preset_point", QJsonArray{QJsonArray{unset}}},
                       {"trace_number", 0}});
    ASSERT_EQ(panel.tourModel()->rowCount(), 1);
    // The marker text for a missing editor makes a failing comparison say so, instead of crashing
    // on a null box.
    auto shownPreset = [&](int row) {
        auto *box = qobject_cast<QComboBox *>(panel.tableView_2->indexWidget(panel.tourModel()->index(row, 0)));
        return box ? box->currentText() : QStringLiteral("<no editor>");
    };
    EXPECT_EQ(shownPreset(0), QStringLiteral("2")) << "before any added row: the count of presets";
    // The added row takes the first set preset, 1, and the device's defaults, speed 2 and interval
    // 6. Those are checked in the model, which is what a start command would read.
    panel.btn_addPreset->click();
    ASSERT_EQ(panel.tourModel()->rowCount(), 2);
    EXPECT_EQ(panel.tourModel()->getInitData().at(1).toObject(),
              (QJsonObject{{"no", 1}, {"trace_scan_speed", 2}, {"trace_interval", 6}}));
    // Row 0 was not touched and still has no preset; what it shows went from 2 to 1 only because
    // the added row used preset 1.
    EXPECT_EQ(shownPreset(0), QStringLiteral("1"));
    EXPECT_EQ(shownPreset(1), QStringLiteral("1"));
}

TEST_F(Ver2, the_ptz_reset_goes_out_only_when_confirmed)
{
    PTZControlWidgetVer2 panel;
    panel.analysisRange({{"speed", QJsonObject{{"min", 1}, {"max", 9}}}}, nullptr);
    QSignalSpy normal(&panel, &PTZControlWidgetVer2::ptzNormalCtrl);
    // Counted apart from the requests, so the test can tell "asked and declined" from "not asked
    // at all".
    int asked = 0;
    int answer = 1;
    // Takes the place of running the dialog: the number returned is the dialog's result, where 0
    // means confirmed and 1 cancelled.
    kvwidgets::setDialogRunner([&](Dialog_Base *) { ++asked; return answer; });
    panel.btn_Reset->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(normal.count(), 0) << "a cancelled confirmation sends nothing";
    answer = 0;
    panel.btn_Reset->click();
    // Taken back before the assertion, because a failed ASSERT leaves the test at once and the
    // runner refers to variables of this function.
    kvwidgets::setDialogRunner(nullptr);
    ASSERT_EQ(normal.count(), 1);
    // The reset goes over the normal command signal with type 0 and the current speed, 5 from the
    // range 1 to 9.
    EXPECT_EQ(normal.at(0), (QList<QVariant>{0, true, 5, QStringLiteral("Ptz_QuickUse_PtzReset")}));
}

// The watch-mode page from the capability and state replies to the request
// bodies the control bar builds of its records.
TEST_F(Ver2, watch_mode_lists_its_objects_and_sends_its_settings)
{
    PTZControlWidgetVer2 panel;
    // Trace is listed before the watch point, yet the box below has the watch point first: the
    // panel keeps its own order here too.
    panel.analysisRange({{"ptz_version", "3.0"},
                         {"speed", QJsonObject{{"min", 1}, {"max", 7}}},
                         {"watch_mode_time", QJsonObject{{"min", 10}, {"max", 30}, {"default_value", 30}}},
                         {"watch_mode_mode", items({"Mode_Trace", "Mode_Watch_Point"})}},
                        nullptr);
    ASSERT_EQ(panel.comboxModeWm->count(), 2);
    EXPECT_EQ(panel.comboxModeWm->itemData(0).toString(), QStringLiteral("Mode_Watch_Point"));
    EXPECT_EQ(panel.comboxTimeIntervalWm->currentText(), QStringLiteral("30s"));
    // No preset set: nothing to watch, so start and save are off.
    EXPECT_FALSE(panel.btn_watchModeCruise->isEnabled());
    EXPECT_FALSE(panel.btn_watchModeSave->isEnabled());
    QJsonArray presets;
    for (int no : {1, 4})
        presets.append(QJsonObject{{"no", no}, {"name", "x"}, {"add", true}});
    // Three tracks, of which the second has no points. Only tracks with points can be watched, so
    // the box offers 1 and 3, the numbers counted from 1.
    panel.analysisGet({{"preset_point_obj", presets},
                       {"trace_preset_point", QJsonArray{QJsonArray{1, 2}, QJsonArray{}, QJsonArray{3}}},
                       {"current_cruise_mode", "No_Cruise"},
                       {"watch_mode_mode", "Mode_Trace"}});
    ASSERT_EQ(panel.comboxVariableWm->count(), 2);
    EXPECT_EQ(panel.comboxVariableWm->itemText(0), QStringLiteral("1"));
    EXPECT_EQ(panel.comboxVariableWm->itemText(1), QStringLiteral("3"));
    // The label names the kind of object in the box next to it. It has to change together with the
    // mode, because tracks and presets are both shown as bare numbers.
    EXPECT_EQ(panel.m_pLabelVariableWm->text(), LoadStringFromID(1897));
    // Back to the watch point: the box is refilled with the presets 1 and 4, which also happen to
    // be two, so the label tells the two lists apart.
    panel.comboxModeWm->setCurrentIndex(0);
    ASSERT_EQ(panel.comboxVariableWm->count(), 2);
    EXPECT_EQ(panel.m_pLabelVariableWm->text(), LoadStringFromID(1895));
    EXPECT_TRUE(panel.btn_watchModeCruise->isEnabled());
    // The second preset, number 4. Taking the one whose position differs from its number shows
    // that the number is sent, not the index.
    panel.comboxVariableWm->setCurrentIndex(1);

    std::vector<QJsonObject> sent;
    QObject::connect(&panel, &PTZControlWidgetVer2::ptzNormalCtrlVer2, [&](PtzParamVer2 *p) {
        sent.push_back(VideoControlBarManager::ptzVer2Data(*p, QStringLiteral("CH1")));
    });
    // Starting from the page also sets the quick-use button, so both controls agree on whether the
    // mode runs.
    panel.btn_watchModeCruise->click();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value("cmd").toString(), QStringLiteral("Ptz_WatchMode_CruiseStart"));
    EXPECT_EQ(sent[0].value("watch_mode_mode").toString(), QStringLiteral("Mode_Watch_Point"));
    EXPECT_EQ(sent[0].value("watch_mode_time"), QJsonValue(30));
    EXPECT_EQ(sent[0].value("watch_mode_num"), QJsonValue(4)) << "a preset goes as a number";
    EXPECT_TRUE(panel.isWatchModeCruise());
    EXPECT_TRUE(panel.btn_WatchMode->isChecked());
    // The quick-use button stops it and shows the start button idle.
    panel.btn_WatchMode->click();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].value("cmd").toString(), QStringLiteral("Ptz_QuickUse_WatchModeStop"));
    EXPECT_FALSE(sent[1].contains("watch_mode_mode"));
    EXPECT_FALSE(panel.isWatchModeCruise());
    EXPECT_FALSE(panel.btn_WatchMode->isChecked());
    // Saving changes no flag.
    panel.btn_watchModeSave->click();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].value("cmd").toString(), QStringLiteral("Ptz_WatchMode_Save"));
    EXPECT_FALSE(panel.isWatchModeCruise());

    // The default cruise needs no object and sends no number.
    panel.analysisRange({{"watch_mode_mode", items({"Mode_Watch_Point", "Mode_Default_Cruise"})}}, nullptr);
    panel.analysisGet({{"preset_point_obj", QJsonArray{}}});
    ASSERT_EQ(panel.comboxModeWm->itemData(0).toString(), QStringLiteral("Mode_Default_Cruise"));
    // The watch point without any preset: both buttons off, as at the beginning of the test.
    panel.comboxModeWm->setCurrentIndex(1);
    EXPECT_FALSE(panel.btn_watchModeCruise->isEnabled()) << "no preset set";
    EXPECT_FALSE(panel.btn_watchModeSave->isEnabled());
    // The default cruise is the one mode that does not depend on an object, so its buttons are on
    // and the object box is hidden.
    panel.comboxModeWm->setCurrentIndex(0);
    EXPECT_TRUE(panel.btn_watchModeCruise->isEnabled());
    EXPECT_TRUE(panel.btn_watchModeSave->isEnabled());
    EXPECT_TRUE(panel.comboxVariableWm->isHidden());
    panel.btn_watchModeCruise->click();
    ASSERT_EQ(sent.size(), 4u);
    // The key is left out altogether, instead of sending a number the device would have to ignore.
    EXPECT_FALSE(sent[3].contains("watch_mode_num"));
}

// Covers the two modes that are set up in steps: marking a line scan's ends, and recording a
// pattern. All commands collect in one list, so the order in which they go out can be read from
// it.
TEST_F(Ver2, line_scan_marks_and_pattern_tracks)
{
    PTZControlWidgetVer2 panel;
    panel.analysisRange({{"ptz_version", "3.0"},
                         {"speed", QJsonObject{{"min", 1}, {"max", 7}}},
                         {"line_scan_speed", items({"middle", "low"})},
                         {"watch_mode_mode", items({"Mode_Line_Scan", "Mode_Pattern_Scan"})}},
                        nullptr);
    std::vector<QJsonObject> sent;
    QObject::connect(&panel, &PTZControlWidgetVer2::ptzNormalCtrlVer2, [&](PtzParamVer2 *p) {
        sent.push_back(VideoControlBarManager::ptzVer2Data(*p, QStringLiteral("CH1")));
    });
    // Without a marked area the scan has nothing to sweep, which blocks both its own start button
    // and the watch mode that would use it.
    panel.analysisGet({{"line_scan_area", false}});
    ASSERT_EQ(panel.comboxModeWm->currentData().toString(), QStringLiteral("Mode_Line_Scan"));
    EXPECT_FALSE(panel.btn_LineScanCruise->isEnabled());
    EXPECT_FALSE(panel.btn_watchModeCruise->isEnabled()) << "no area: the watch mode cannot sweep";
    // Start, a change of window in between drops it, then start and end.
    panel.btn_LineScanSet->click();
    // Changing the window forgets the half-made mark. The next click therefore sends a start point
    // again, and the three commands are start, start, end.
    panel.setVideo(nullptr);
    panel.btn_LineScanSet->click();
    panel.btn_LineScanSet->click();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].value("cmd").toString(), QStringLiteral("Ptz_LineScan_StartPoint"));
    EXPECT_EQ(sent[1].value("cmd").toString(), QStringLiteral("Ptz_LineScan_StartPoint"));
    EXPECT_EQ(sent[2].value("cmd").toString(), QStringLiteral("Ptz_LineScan_EndPoint"));
    // The end command carries the chosen speed; "low" is the first entry although the device
    // listed "middle" first.
    EXPECT_EQ(sent[2].value("line_scan_speed").toString(), QStringLiteral("low"));
    // The panel counts the area as marked once the end has been sent, without waiting for a state
    // reply, and frees the watch mode along with it.
    EXPECT_TRUE(panel.btn_LineScanCruise->isEnabled());
    EXPECT_TRUE(panel.btn_watchModeCruise->isEnabled());
    EXPECT_TRUE(panel.btn_watchModeSave->isEnabled());
    panel.btn_LineScanCruise->click();
    EXPECT_TRUE(panel.isLineScanCruise());
    EXPECT_EQ(sent.back().value("cmd").toString(), QStringLiteral("Ptz_LineScan_CruiseStart"));

    // Pattern tracks: 2 has no recording.
    panel.analysisGet({{"pattern_scan_number_isset", QJsonArray{true, false}}, {"pattern_scan_number", 0}});
    panel.comboxTrackPs->setCurrentIndex(1);
    EXPECT_FALSE(panel.btn_PatternScanCruise->isEnabled());
    EXPECT_FALSE(panel.btn_PatternScanDelete->isEnabled());
    // Recording locks the choice, play and delete; its stop marks the track.
    panel.btn_PatternScanRecord->click();
    EXPECT_EQ(sent.back().value("cmd").toString(), QStringLiteral("Ptz_Pattern_RecordStart"));
    // The track choice is locked while recording, since the stop command names the track that is
    // chosen at that moment.
    EXPECT_FALSE(panel.comboxTrackPs->isEnabled());
    EXPECT_FALSE(panel.btn_PatternScanCruise->isEnabled());
    EXPECT_FALSE(panel.btn_PatternScanDelete->isEnabled());
    // Set while the recording still runs, so that the watch list can be seen before and after the
    // recording is finished: one entry now, two afterwards.
    panel.comboxModeWm->setCurrentIndex(1); // the watch mode lists recorded tracks
    ASSERT_EQ(panel.comboxVariableWm->count(), 1);
    panel.btn_PatternScanRecord->click();
    EXPECT_EQ(sent.back().value("cmd").toString(), QStringLiteral("Ptz_Pattern_RecordStop"));
    // The same track has two numbers: 1 in the command, counted from 0, and 2 as the data of the
    // watch list entry, counted from 1.
    EXPECT_EQ(sent.back().value("pattern_scan_number"), QJsonValue(1));
    EXPECT_TRUE(panel.comboxTrackPs->isEnabled());
    EXPECT_TRUE(panel.btn_PatternScanCruise->isEnabled());
    EXPECT_TRUE(panel.btn_PatternScanDelete->isEnabled());
    ASSERT_EQ(panel.comboxVariableWm->count(), 2);
    EXPECT_EQ(panel.comboxVariableWm->itemData(1), QVariant(2));
    // Track 2 plays; choosing track 1 and play starts track 1.
    panel.btn_PatternScanCruise->click();
    EXPECT_TRUE(panel.isPatternCruise());
    // The line scan was still marked as running from above; starting the pattern clears it,
    // because the flags exclude each other.
    EXPECT_FALSE(panel.isLineScanCruise()) << "one cruise at a time";
    EXPECT_FALSE(panel.btn_PatternScanRecord->isEnabled());
    // The record lock depends on the chosen track as well as on the running flag: another track
    // than the playing one may be recorded.
    panel.comboxTrackPs->setCurrentIndex(0);
    EXPECT_TRUE(panel.btn_PatternScanRecord->isEnabled());
    // Although a pattern already plays, this is a start and not a stop, since the chosen track is
    // not the one that was started last.
    panel.btn_PatternScanCruise->click();
    EXPECT_EQ(sent.back().value("cmd").toString(), QStringLiteral("Ptz_Pattern_CruiseStart"));
    EXPECT_EQ(sent.back().value("pattern_scan_number"), QJsonValue(0));
    EXPECT_EQ(panel.patternIndex(), 0);
    // Deleting the track last started clears every mode flag.
    panel.btn_PatternScanDelete->click();
    EXPECT_EQ(sent.back().value("cmd").toString(), QStringLiteral("Ptz_Pattern_Delete"));
    EXPECT_FALSE(panel.isPatternCruise());
    // The track has lost its recording, so there is nothing left to play, and only recording it
    // again is possible.
    EXPECT_FALSE(panel.btn_PatternScanCruise->isEnabled());
    EXPECT_TRUE(panel.btn_PatternScanRecord->isEnabled());
    // The check looks at the case of the letters, and it also accepts the word in the middle of a
    // command.
    EXPECT_FALSE(PTZControlWidgetVer2::isLineScanCmd(QStringLiteral("ptz_linescan_save")));
    EXPECT_TRUE(PTZControlWidgetVer2::isLineScanCmd(QStringLiteral("Ptz_Cmd_LineScanSetSpeed")));
}

// Every page of a fully able device, in the client's own style.
TEST_F(Ver2, pictures_of_every_page_in_the_client_style)
{
    // Without the client's own style the pictures and the colour checks below would show the
    // platform's plain look.
    kvtest::ClientStyleSheet style;
    ASSERT_TRUE(style.ok());
    PTZControlWidgetVer2 panel;
    // Shown before the reply on purpose: the buttons are polished with the style now, and some get
    // their final object name or state later.
    panel.show();
    panel.analysisRange({{"ptz_version", "3.0"},
                         {"zoom_minus_add", true}, {"focus_minus_add", true}, {"iris_minus_add", true},
                         {"ptz_direction_control", QJsonObject{{"items", QJsonArray{"Ptz_Cmd_Up"}}}},
                         {"utc_protocol", items({"COAX1", "COAX2"})},
                         {"speed", QJsonObject{{"min", 1}, {"max", 10}}},
                         {"advanced_mode", items({"Mode_Preset_Point", "Mode_Watch_Mode", "Mode_Line_Scan",
                                                  "Mode_Trace", "Mode_Pattern_Scan"})},
                         {"preset_point_cruise_btn", items({"Ptz_Cmd_Cruise"})},
                         {"line_scan_speed", items({"low", "middle", "high"})},
                         {"trace_interval", QJsonObject{{"min", 5}, {"max", 30}, {"default_value", 10}}},
                         {"trace_scan_speed", QJsonObject{{"min", 1}, {"max", 8}, {"default_value", 4}}},
                         {"watch_mode_time", QJsonObject{{"min", 5}, {"max", 60}, {"default_value", 30}}},
                         {"watch_mode_mode", items({"Mode_Default_Cruise", "Mode_Watch_Point", "Mode_Line_Scan",
                                                    "Mode_Trace", "Mode_Pattern_Scan"})},
                         {"quick_use", items({"Ptz_QuickUse_3DPosition", "Ptz_QuickUse_AutoFocus",
                                              "Ptz_QuickUse_WatchMode", "Ptz_QuickUse_PtzReset",
                                              "Ptz_QuickUse_LensReset", "Ptz_QuickUse_ManualHumanTrace"})}},
                        nullptr);
    QJsonArray presets;
    for (int no : {1, 2, 3})
        presets.append(QJsonObject{{"no", no}, {"name", QStringLiteral("Gate %1").arg(no)}, {"add", true}, {"time", 10}});
    const QJsonObject point{{"no", 2}, {"trace_scan_speed", 4}, {"trace_interval", 10}};
    panel.analysisGet({{"preset_point_obj", presets},
                       {"pattern_scan_number_isset", QJsonArray{true, false}},
                       {"trace_preset_point", QJsonArray{QJsonArray{point, point}}},
                       {"trace_number", 0},
                       {"line_scan_area", true},
                       {"current_cruise_mode", "Mode_Trace"}});
    // The size of the panel in its dialog, so that the pictures show texts cut or wrapped as an
    // operator would see them.
    panel.resize(260, 714);
    // With all five modes offered, the index in the box and the page number happen to be the same;
    // with fewer modes they are not.
    for (int page = 0; page < 5; ++page) {
        panel.comboxMode->setCurrentIndex(page);
        ASSERT_EQ(panel.stackedWidget->currentIndex(), page);
        QApplication::processEvents();
        panel.grab().save(kvtest::pictureDir() + QStringLiteral("/ptz_ver2_page%1.png").arg(page));
    }
    // Every renamed button wears its theme look, also those polished early.
    for (QPushButton *b : {panel.btn_PatternScanDelete, panel.btn_PatternScanRecord, panel.btn_LineScanSave}) {
        const QImage look = b->grab().toImage();
        // A pixel near the left edge at half height, away from the text in the middle, so the
        // button's background is measured.
        const QColor c = look.pixelColor(4, look.height() / 2);
        // The blue part has to exceed the red by more than 80, which a grey or white default
        // button cannot reach, as its parts are about equal.
        EXPECT_GT(c.blue(), c.red() + 80) << b->objectName().toStdString() << " is not the theme's action blue";
    }
    // A widget narrower than its size hint would cut its text.
    EXPECT_GE(panel.m_pChkUtc->width(), panel.m_pChkUtc->sizeHint().width()) << "coaxial text cut";
}

// In the list editor the watch-mode list of traces follows rows removed and
// added while the watch mode's action is the trace.
TEST_F(Ver2, list_rows_keep_the_watch_mode_traces_current)
{
    // Version 2.0, so the tour is edited in the plain list; the watch mode offers the trace as its
    // only action.
    PTZControlWidgetVer2 panel;
    panel.analysisRange({{"ptz_version", "2.0"}, {"watch_mode_mode", items({"Mode_Trace"})}}, nullptr);
    panel.analysisGet({{"preset_point_obj", QJsonArray{QJsonObject{{"no", 2}, {"name", "x"}, {"add", true}}}},
                       {"trace_preset_point", QJsonArray{QJsonArray{2}}},
                       {"trace_number", 0},
                       {"current_cruise_mode", "No_Cruise"},
                       {"watch_mode_mode", "Mode_Trace"}});
    ASSERT_EQ(panel.comboxVariableWm->count(), 1);
    ASSERT_EQ(panel.listWidget->count(), 1);
    EXPECT_TRUE(panel.btn_TourCruise->isEnabled());
    panel.listWidget->setCurrentRow(0);
    panel.btn_deletePreset->click();
    EXPECT_EQ(panel.listWidget->count(), 0);
    // An empty tour cannot be started, and its track leaves the watch mode's box at the same
    // moment, without a reply from the device.
    EXPECT_FALSE(panel.btn_TourCruise->isEnabled());
    EXPECT_EQ(panel.comboxVariableWm->count(), 0) << "a trace without points leaves the watch list";
    panel.btn_addPreset->click();
    ASSERT_EQ(panel.comboxVariableWm->count(), 1);
    // The data of the entry is the track number counted from 1, although the device named the
    // track as 0.
    EXPECT_EQ(panel.comboxVariableWm->itemData(0), QVariant(1));
    std::vector<QJsonObject> sent;
    QObject::connect(&panel, &PTZControlWidgetVer2::ptzNormalCtrlVer2, [&](PtzParamVer2 *p) {
        sent.push_back(VideoControlBarManager::ptzVer2Data(*p, QStringLiteral("CH1")));
    });
    // The tour sent holds the single new row with preset 2, the only preset set, which shows that
    // the deleted row left nothing behind.
    panel.btn_TourCruise->click();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value("trace_preset_point").toArray(), (QJsonArray{QJsonArray{2}}));
}

// ---- lens panel -----------------------------------------------------------------------------

// The lens panel's clock for one test, given back however the test ends.
struct LensClock {
    // The hook belongs to the class and holds the address of this object, so the clock must stay
    // where it was made and must outlive the panels that ask it.
    LensClock() { previewPTZ::setClock([this] { return now; }); }
    // Without this the next test would read the time from an object that no longer exists.
    ~LensClock() { previewPTZ::setClock(nullptr); }
    // In milliseconds, and moved on by the tests only; any start value would do, as the panel
    // looks at differences.
    qint64 now = 1000;
};

// A press and a release `heldMs` apart on a lens control.
void lensClick(LensClock &clock, QWidget *control, qint64 heldMs)
{
    // The press and the release are sent one right after the other, and only the false clock says
    // how long the button was held. Real time passes only where the panel itself waits.
    QTest::mousePress(control, Qt::LeftButton);
    clock.now += heldMs;
    QTest::mouseRelease(control, Qt::LeftButton);
}

// A press and a release 40 ms apart: the release waits about 110 ms more
// before the stop goes out, and the slider has moved by two steps.
TEST_F(Ver2, lens_panel_holds_an_early_release_for_the_rest_of_the_minimum_press_time)
{
    LensClock clock;
    previewPTZ panel;
    QSignalSpy spy(&panel, &previewPTZ::NewptzNormalCtrl);
    QElapsedTimer waited;
    // Real time, unlike the clock above, because the wait for the rest of the press time is a real
    // one.
    waited.start();
    // 40 ms of the minimum are used up on the panel's clock, so the call returns only after
    // roughly another 110 ms, when the stop has gone out.
    lensClick(clock, panel.m_pBtnZoStepAdd, 40);
    EXPECT_GE(waited.elapsed(), 110 - 5); // the wait's timer may round to the millisecond
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    EXPECT_EQ(spy.at(1), (QList<QVariant>{10, false, 5, QStringLiteral("Ptz_Cmd_ZoomAdd")}));
    // The release locks the panel until the device reports that it is ready, or until the lock's
    // time is over.
    EXPECT_TRUE(panel.isLocked());
    // From 50 by one step of 1 on the press and another on the release.
    EXPECT_EQ(panel.m_HSZoStep->value(), 52) << "a click moves the slider twice";
    // A release after the minimum time goes out at once.
    panel.resetButtons();
    spy.clear();
    // 200 ms are more than the minimum, so both signals are there without a wait.
    lensClick(clock, panel.m_pBtnFoStepRe, 200);
    EXPECT_EQ(spy.count(), 2);
}

// There are two kinds of step: the one the device offers, which is only put into the requests, and
// the one the local slider moves by.
TEST_F(Ver2, lens_panel_range_and_steps)
{
    previewPTZ panel;
    panel.analyPTZData({{"zoom_minus_add", QJsonObject{{"a", 1}}}, {"zoom_step", QJsonObject{{"items", QJsonArray{2, 8, 32}}}},
                        {"speed", QJsonObject{{"min", 1}, {"max", 10}}}});
    EXPECT_EQ(panel.speed(), 5);
    // The second entry of the device's list 2, 8, 32, so 8 is reported below.
    panel.m_CBxZoStepNum->setCurrentIndex(1);
    int zs, zsl, fs, fsl;
    // Fills four numbers: zoom step, zoom slider, focus step and focus slider. They go into the
    // bodies of the lens commands.
    panel.getCurZoFo(zs, zsl, fs, fsl);
    EXPECT_EQ(zs, 8);
    EXPECT_EQ(zsl, 50) << "a range without zoom_slider hides it";
    // The device's step is only reported; the local slider moves by 5.
    panel.m_HSZoStep->setValue(50);
    QSignalSpy sent(&panel, &previewPTZ::NewptzNormalCtrl);
    QTest::mousePress(panel.m_pBtnZoStepAdd, Qt::LeftButton);
    // The same box index 1 means 8 for the device and 5 for the slider, so a press moves it from
    // 50 to 55.
    EXPECT_EQ(panel.m_HSZoStep->value(), 55);
    EXPECT_EQ(sent.count(), 1);
    panel.resetButtons();
    QJsonObject failed{{"result", "failed"}, {"reason", "busy lens"}};
    clearMessage();
    // An answer marked as success stays silent even when it carries a reason text.
    panel.httpError(QJsonObject{{"result", "success"}, {"reason", "nothing"}});
    EXPECT_TRUE(lastMessage().isEmpty());
    panel.httpError(failed);
    EXPECT_EQ(lastMessage(), QStringLiteral("busy lens"));
}

// Every step control, action button and mode row the lens lock covers.
std::vector<QWidget *> lensLocked(previewPTZ &p)
{
    // The auto-focus mode box is left out on purpose, because the ordinary lock leaves it usable.
    // A control added to the panel's lock has to be added here too, or it is not checked.
    return {p.m_HSZoStep,      p.m_pBtnZoStepRe, p.m_pBtnZoStepAdd, p.m_CBxZoStepNum, p.m_CBxFoStepNum,
            p.m_HSFoStep,      p.m_pBtnFoStepRe, p.m_pBtnFoStepAdd, p.m_pBtnAutoFocus, p.m_pBtnRefresh,
            p.m_pBtnRestore,   p.label_4,        p.label_5,         p.label_6,         p.m_comboBoxPowerMode};
}

// A lock is only right together with its timer: locked without a running timer, a lost answer from
// the device would leave the panel dead for good.
void expectLensLock(previewPTZ &p, bool locked, const char *when)
{
    for (QWidget *w : lensLocked(p))
        EXPECT_EQ(w->isEnabled(), !locked) << when << ": " << w->objectName().toStdString();
    EXPECT_EQ(p.lockTimer()->isActive(), locked) << when;
}

// The lock: entered by a release on a step control, "isctl" false and an
// auto-focus state 1; left by "isctl" true, another state or the time-out.
TEST_F(Ver2, lens_panel_lock_follows_releases_and_the_device_state)
{
    LensClock clock;
    // A parent of its own, to see further down whether the panel changes the height limits of what
    // holds it.
    QWidget holder;
    auto *panel = new previewPTZ(&holder);
    expectLensLock(*panel, false, "fresh");
    // Held for 200 ms, so the release is handled without waiting and the lock is there when the
    // call returns.
    lensClick(clock, panel->m_pBtnZoStepAdd, 200);
    expectLensLock(*panel, true, "after a release");
    // 10 seconds, after which the panel frees itself even if the device does not answer.
    EXPECT_EQ(panel->lockTimer()->interval(), 10000);
    EXPECT_TRUE(panel->m_comboBoxAFMode->isEnabled()) << "the AF box stays usable";
    panel->analyPTZData({{"isctl", true}});
    expectLensLock(*panel, false, "isctl true");
    // A state answer that says no and carries no focus position: locked, no
    // slider moves and the holder's height stays free.
    panel->m_HSZoStep->setValue(40);
    // Carries a zoom position but no focus position. Such an incomplete pair is not applied, so
    // the slider keeps the 40 set just before.
    panel->analyPTZData({{"isctl", false}, {"zoom_slider", 70}});
    expectLensLock(*panel, true, "isctl false");
    EXPECT_EQ(panel->m_HSZoStep->value(), 40);
    EXPECT_EQ(holder.maximumHeight(), QWIDGETSIZE_MAX);
    // Fires the time-out by hand instead of waiting 10 seconds.
    QMetaObject::invokeMethod(panel->lockTimer(), "timeout", Qt::DirectConnection);
    expectLensLock(*panel, false, "time-out");
    // Both positions as numbers: the sliders follow without a command.
    QSignalSpy sent(panel, &previewPTZ::NewptzNormalCtrl);
    // Only a reply with both positions moves the sliders. No command may come of it, or the panel
    // would answer the device's own report with an order to move.
    panel->analyPTZData({{"zoom_slider", 70}, {"focus_slider", 20}});
    EXPECT_EQ(panel->m_HSZoStep->value(), 70);
    EXPECT_EQ(panel->m_HSFoStep->value(), 20);
    EXPECT_EQ(sent.count(), 0);
    // Auto focus running: locked with the AF box off; then free again.
    panel->updateButtonStatus(
        {{"autoFocusState", 1}, {"curZoomValue", 30}, {"curFocusValue", 60}, {"zoomStep", 2}, {"focusStep", 1}});
    expectLensLock(*panel, true, "auto focus running");
    EXPECT_FALSE(panel->m_comboBoxAFMode->isEnabled());
    EXPECT_EQ(panel->m_HSZoStep->value(), 30);
    EXPECT_EQ(panel->m_HSFoStep->value(), 60);
    EXPECT_EQ(panel->m_CBxZoStepNum->currentText(), QStringLiteral("20"));
    EXPECT_EQ(panel->m_CBxFoStepNum->currentText(), QStringLiteral("5"));
    // Any other state ends both locks: the ordinary one and the one on the auto-focus mode box.
    panel->updateButtonStatus({{"autoFocusState", 0}});
    expectLensLock(*panel, false, "auto focus done");
    EXPECT_TRUE(panel->m_comboBoxAFMode->isEnabled());
    // AF mode OFF locks, any other mode unlocks.
    panel->m_comboBoxAFMode->setCurrentIndex(0);
    expectLensLock(*panel, true, "AF off");
    panel->m_comboBoxAFMode->setCurrentIndex(2);
    expectLensLock(*panel, false, "AF auto");
}

// The panel takes its slider ranges from the device's login answer and its
// state from the device it was given last; an earlier device's state no
// longer reaches it.
TEST_F(Ver2, lens_panel_follows_the_state_of_its_current_device_only)
{
    DeviceIteminfo *first = addDevice(1, 4, 1);
    DeviceIteminfo *second = addDevice(2, 4, 1);
    // The key names are the device's own and have to be written exactly like this, "mix" included,
    // since the panel looks them up by these names.
    first->m_paramWrap->m_LoginRsp.insert(
        "autoFocus", QJsonObject{{"maxZoomPosition", 300}, {"mixZoomPosition", 10}, {"mixFocusPosition", 5},
                                 {"maxFocusPosition", 200}});
    previewPTZ panel;
    panel.setLoginRsp(first->m_paramWrap);
    EXPECT_EQ(panel.m_HSZoStep->minimum(), 10);
    EXPECT_EQ(panel.m_HSZoStep->maximum(), 300);
    EXPECT_EQ(panel.m_HSFoStep->minimum(), 5);
    EXPECT_EQ(panel.m_HSFoStep->maximum(), 200);
    // Stands for a state message of the camera: it moves the sliders within the ranges just read
    // from the login answer.
    emit first->m_paramWrap->updatePTZIpcStat({{"curZoomValue", 120}, {"curFocusValue", 80}});
    EXPECT_EQ(panel.m_HSZoStep->value(), 120);
    EXPECT_EQ(panel.m_HSFoStep->value(), 80);
    // Gives the panel another device. Its login answer has no lens figures, so the ranges fall to
    // 0 instead of keeping those of the first camera.
    panel.setLoginRsp(second->m_paramWrap);
    EXPECT_EQ(panel.m_HSZoStep->maximum(), 0) << "a login answer without lens figures";
    // The first device still sends. If the old connection were kept, the panel would lock for a
    // camera it no longer shows.
    emit first->m_paramWrap->updatePTZIpcStat({{"autoFocusState", 1}});
    EXPECT_FALSE(panel.isLocked());
    emit second->m_paramWrap->updatePTZIpcStat({{"autoFocusState", 1}});
    EXPECT_TRUE(panel.isLocked());
}

// A release on a slider moves it to the clicked point and sends its position.
TEST_F(Ver2, lens_panel_slider_release_sends_the_clicked_position)
{
    // The false clock lets the release count as a long press, so the slider's position goes out
    // without a wait.
    LensClock clock;
    previewPTZ panel;
    panel.resize(258, 731);
    // The position is calculated from the slider's real width, which it only has once the layout
    // of a shown panel has been done.
    panel.show();
    QSlider *zoom = panel.m_HSZoStep;
    zoom->setRange(0, 400);
    const int x = zoom->width() * 3 / 4;
    // The share of the width times the maximum, cut to a whole number, as the panel does it: the
    // handle's own width is not taken into account.
    const int expected = int(double(x) / zoom->width() * 400);
    QSignalSpy sent(&panel, &previewPTZ::NewptzNormalCtrl);
    QTest::mousePress(zoom, Qt::LeftButton, {}, QPoint(x, zoom->height() / 2));
    EXPECT_EQ(sent.count(), 0) << "a press on a slider sends nothing";
    clock.now += 200;
    QTest::mouseRelease(zoom, Qt::LeftButton, {}, QPoint(x, zoom->height() / 2));
    ASSERT_EQ(sent.count(), 1);
    // 21 is the type of a zoom position. The flag is false because the release sends it, and the
    // position itself is not among the arguments; the control bar reads it from the panel.
    EXPECT_EQ(sent.at(0), (QList<QVariant>{21, false, 5, QStringLiteral("Ptz_Zoom_Position")}));
    EXPECT_EQ(zoom->value(), expected);
    EXPECT_EQ(zoom->toolTip(), QString::number(expected));
    int zs, zsl, fs, fsl;
    // The way the control bar gets the position for the request. The focus slider was not touched
    // and keeps 50.
    panel.getCurZoFo(zs, zsl, fs, fsl);
    EXPECT_EQ(zsl, expected);
    EXPECT_EQ(fsl, 50);
    // The panel as a lens camera's range answer leaves it.
    const QJsonObject some{{"k", 1}};
    // A range answer offers a control by carrying its key; the object "some" only has to be
    // non-empty.
    panel.analyPTZData({{"zoom_minus_add", some}, {"btn_autofocus", some}, {"btn_default", some}, {"btn_refresh", some},
                        {"zoom_slider", QJsonObject{{"min", 0}, {"max", 255}}},
                        {"focus_slider", QJsonObject{{"min", 0}, {"max", 255}}},
                        {"zoom_step", QJsonObject{{"items", QJsonArray{1, 8, 32}}}},
                        {"focus_step", QJsonObject{{"items", QJsonArray{1, 8, 32}}}},
                        {"auto_focus", QJsonObject{{"items", QJsonObject{{"AF Mode", QJsonObject{{"items", QJsonArray{"Auto", "Manual", "Semi-auto"}}}}}}}}});
    panel.resetButtons(); // the release above locked it
    QCoreApplication::processEvents();
    for (QPushButton *b : {panel.m_pBtnZoStepAdd, panel.m_pBtnZoStepRe})
        EXPECT_FALSE(b->icon().pixmap(24, 24).isNull()) << "a picture of the theme";
    // The camera's own focus modes get a box of their own, filled from the answer, next to the
    // client's fixed one.
    EXPECT_TRUE(panel.m_comboBoxAFModeAPI->isVisible());
    EXPECT_EQ(panel.m_comboBoxAFModeAPI->count(), 3);
    EXPECT_TRUE(panel.m_pBtnRefresh->isVisible());
    panel.grab().save(kvtest::pictureDir() + QStringLiteral("/ptz_lens_panel.png"));
}

// While an early release waits, the GUI runs: a device answer that unlocks
// the panel and a press on another control are handled, and the held stop
// still goes out after the wait, never dropped.
TEST_F(Ver2, lens_panel_keeps_running_while_a_release_waits_and_still_sends_its_stop)
{
    LensClock clock;
    previewPTZ panel;
    QSignalSpy sent(&panel, &previewPTZ::NewptzNormalCtrl);
    // Runs while the release below is being held, because the wait keeps the event loop going. It
    // simulates what can happen in that time: an answer that unlocks the panel and a press on
    // another button.
    QTimer::singleShot(10, &panel, [&] {
        panel.analyPTZData({{"isctl", true}}); // the device answers at once
        // The clock has to move on here too, as the panel measures the press time with it.
        clock.now += 10;
        QTest::mousePress(panel.m_pBtnFoStepAdd, Qt::LeftButton);
    });
    lensClick(clock, panel.m_pBtnZoStepAdd, 40);
    // Zoom start, focus start, zoom stop: the held stop is late but complete, and still names the
    // control it belongs to.
    ASSERT_EQ(sent.count(), 3);
    EXPECT_EQ(sent.at(0).at(0).toInt(), 10);
    EXPECT_TRUE(sent.at(0).at(1).toBool());
    EXPECT_EQ(sent.at(1), (QList<QVariant>{13, true, 5, QStringLiteral("Ptz_Cmd_FocusAdd")}));
    EXPECT_EQ(sent.at(2), (QList<QVariant>{10, false, 5, QStringLiteral("Ptz_Cmd_ZoomAdd")}));
    // The separate first step: a release locks; a disabled control is no target.
    previewPTZ other;
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // The first step alone: it says whether the control may be used and locks the panel if so.
    // Asked again at once it refuses, because the lock has disabled that control.
    EXPECT_TRUE(other.isptzClickable(other.m_pBtnZoStepRe, &release));
    EXPECT_TRUE(other.isLocked());
    EXPECT_FALSE(other.isptzClickable(other.m_pBtnZoStepRe, &release));
}

// The control (or the whole panel) goes while an early release waits: the
// release is stopped at the filter, never delivered to the freed control
// (which crashes in the application's event delivery), and no stop is sent.
TEST_F(Ver2, lens_panel_release_whose_control_goes_during_the_wait_is_stopped)
{
    LensClock clock;
    {
        previewPTZ panel;
        QSignalSpy sent(&panel, &previewPTZ::NewptzNormalCtrl);
        // Turns to null when the button dies, so the test can ask about it without touching freed
        // memory.
        QPointer<QPushButton> button(panel.m_pBtnZoStepAdd);
        // Deletes the button in the middle of the wait. After it the panel must neither send the
        // stop nor let the release travel on to the button.
        QTimer::singleShot(10, &panel, [&] { delete panel.m_pBtnZoStepAdd; });
        lensClick(clock, panel.m_pBtnZoStepAdd, 40);
        EXPECT_TRUE(button.isNull());
        ASSERT_EQ(sent.count(), 1);
        EXPECT_TRUE(sent.at(0).at(1).toBool()) << "only the start went out";
        // The panel's member still holds the old address, so the test clears it before the panel
        // goes on being used or destroyed.
        panel.m_pBtnZoStepAdd = nullptr;
    }
    QWidget owner;
    // On the heap with an owner, as here the whole panel is deleted during the wait.
    auto *panel = new previewPTZ(&owner);
    QPointer<previewPTZ> alive(panel);
    // The owner is the timer's context and not the panel, because the panel is what the timer
    // deletes.
    QTimer::singleShot(10, &owner, [&] { delete panel; });
    lensClick(clock, panel->m_pBtnFoStepAdd, 40);
    // That the test gets here at all is the main point: the wait came back into a filter whose
    // panel no longer exists.
    EXPECT_TRUE(alive.isNull());
}

// ---- request bodies ---------------------------------------------------------------------------

struct BodyCase {
    const char *name;
    // Sets only the fields the case is about. Everything else keeps the default of a fresh record,
    // so the expected bodies also pin those defaults.
    std::function<void(PtzParamVer2 &)> fill;
    const char *expected; // "data" as JSON
};

class Ver2Bodies : public ::testing::TestWithParam<BodyCase> {};

TEST_P(Ver2Bodies, record_becomes_data)
{
    PtzParamVer2 p;
    // The one value set for all rows. It shows up only in the commands that carry a speed, and the
    // rectangle commands below do not.
    p.speed = 4;
    GetParam().fill(p);
    // Compared as objects, so the order of the keys does not matter, but a key too many or too few
    // fails.
    EXPECT_EQ(VideoControlBarManager::ptzVer2Data(p, QStringLiteral("CH2")), parse(GetParam().expected));
}

// What a fresh record gives for the five lens keys, with the speed of 4 that the tests set.
const char *kLens = R"("focus_slider":50,"focus_step":1,"speed":4,"zoom_slider":50,"zoom_step":1)";
// Joins the channel, the given keys and the lens keys. The given text must be neither empty nor
// end with a comma, or the result is no JSON.
std::string withLens(const std::string &rest) { return "{\"channel\":\"CH2\"," + rest + "," + kLens + "}"; }

// The direction says in which corner the drawing began: 0 top left, 1 bottom left, 2 bottom right,
// 3 top right; x1/y1 is that corner and x2/y2 the opposite one. For the corners (1,2) and (3,4),
// direction 1 gives 1,4 to 3,2. Any other direction leaves the corners out, and an unlisted
// command carries just its channel and name.
INSTANTIATE_TEST_SUITE_P(
    Table, Ver2Bodies,
    ::testing::Values(
        BodyCase{"rect_direction_0", [](PtzParamVer2 &p) { p.cmd = "Ptz_3DPosition"; p.rect = QRect(QPoint(1, 2), QPoint(3, 4)); p.direction = 0; },
                 R"({"channel":"CH2","cmd":"Ptz_3DPosition","state":"Stop","x1":1,"y1":2,"x2":3,"y2":4})"},
        BodyCase{"rect_direction_1", [](PtzParamVer2 &p) { p.cmd = "Ptz_QuickUse_3DPosition"; p.rect = QRect(QPoint(1, 2), QPoint(3, 4)); p.direction = 1; },
                 R"({"channel":"CH2","cmd":"Ptz_QuickUse_3DPosition","state":"Stop","x1":1,"y1":4,"x2":3,"y2":2})"},
        BodyCase{"rect_direction_2", [](PtzParamVer2 &p) { p.cmd = "Ptz_QuickUse_ManualHumanTrace"; p.rect = QRect(QPoint(1, 2), QPoint(3, 4)); p.direction = 2; },
                 R"({"channel":"CH2","cmd":"Ptz_QuickUse_ManualHumanTrace","state":"Stop","x1":3,"y1":4,"x2":1,"y2":2})"},
        BodyCase{"rect_direction_3", [](PtzParamVer2 &p) { p.cmd = "Ptz_3DPosition"; p.rect = QRect(QPoint(1, 2), QPoint(3, 4)); p.direction = 3; },
                 R"({"channel":"CH2","cmd":"Ptz_3DPosition","state":"Stop","x1":3,"y1":2,"x2":1,"y2":4})"},
        BodyCase{"rect_other_direction_no_corners", [](PtzParamVer2 &p) { p.cmd = "Ptz_3DPosition"; p.direction = 7; },
                 R"({"channel":"CH2","cmd":"Ptz_3DPosition","state":"Stop"})"},
        BodyCase{"other_command", [](PtzParamVer2 &p) { p.cmd = "Ptz_Whatever"; }, R"({"channel":"CH2","cmd":"Ptz_Whatever"})"}),
    [](const ::testing::TestParamInfo<BodyCase> &i) { return std::string(i.param.name); });

// The commands that carry the five lens keys.
TEST(Ver2BodiesLens, lens_keys_and_mode_keys)
{
    // The cases are written as a loop and not as rows above, because each expected text is put
    // together at run time.
    struct Case {
        std::function<void(PtzParamVer2 &)> fill;
        std::string expected;
    };
    // The watch object depends on the mode: the default cruise drops it although "3" is set, a
    // line scan sends the speed name as text, and the other modes send a number. "x" is no number
    // and becomes 0.
    const Case cases[] = {
        {[](PtzParamVer2 &p) { p.cmd = "Ptz_LineScan_Save"; p.lineScanSpeed = "middle"; },
         withLens(R"("cmd":"Ptz_LineScan_Save","line_scan_speed":"middle")")},
        {[](PtzParamVer2 &p) { p.cmd = "Ptz_Pattern_Delete"; p.patternNumber = 2; },
         withLens(R"("cmd":"Ptz_Pattern_Delete","pattern_scan_number":2)")},
        {[](PtzParamVer2 &p) { p.cmd = "Ptz_WatchMode_Save"; p.watchMode = "Mode_Default_Cruise"; p.watchTime = 9; p.watchNum = "3"; },
         withLens(R"("cmd":"Ptz_WatchMode_Save","watch_mode_mode":"Mode_Default_Cruise","watch_mode_time":9)")},
        {[](PtzParamVer2 &p) { p.cmd = "Ptz_WatchMode_CruiseStart"; p.watchMode = "Mode_Line_Scan"; p.watchTime = 9; p.watchNum = "low"; },
         withLens(R"("cmd":"Ptz_WatchMode_CruiseStart","watch_mode_mode":"Mode_Line_Scan","watch_mode_time":9,"watch_mode_num":"low")")},
        {[](PtzParamVer2 &p) { p.cmd = "Ptz_WatchMode_CruiseStop"; p.watchMode = "Mode_Trace"; p.watchTime = 9; p.watchNum = "x"; },
         withLens(R"("cmd":"Ptz_WatchMode_CruiseStop","watch_mode_mode":"Mode_Trace","watch_mode_time":9,"watch_mode_num":0)")},
        {[](PtzParamVer2 &p) { p.cmd = "Ptz_QuickUse_WatchModeStart"; }, withLens(R"("cmd":"Ptz_QuickUse_WatchModeStart")")},
    };
    for (const Case &c : cases) {
        // A fresh record for every case, so no field of the case before can slip into a body.
        PtzParamVer2 p;
        p.speed = 4;
        c.fill(p);
        EXPECT_EQ(VideoControlBarManager::ptzVer2Data(p, QStringLiteral("CH2")), parse(c.expected)) << c.expected;
    }
}

// Over the session a command goes out as an English operation name picked by its type number. 16
// and 18 are preset types and not normal commands, so they have no operation here; the same goes
// for 23, one past the last.
TEST(SessionRequests, operation_by_type)
{
    const std::pair<int, const char *> cases[] = {{0, "restore"},    {1, "up"},          {5, "auto scan"},
                                                  {9, "up left"},    {10, "zoom in"},    {15, "iris close"},
                                                  {16, ""},          {18, ""},           {19, "auto focus"},
                                                  {22, "focus position"}, {23, ""}};
    // The flag alternates with the type number only to have both words tested; the operation does
    // not depend on it.
    for (const auto &c : cases) {
        const QJsonObject r = VideoControlBarManager::sessionNormalRequest(c.first, c.first % 2 == 0, 7, 3);
        EXPECT_EQ(r.value("operation").toString(), QLatin1String(c.second)) << c.first;
        EXPECT_EQ(r.value("flag").toString(), c.first % 2 == 0 ? QStringLiteral("start") : QStringLiteral("stop"));
        EXPECT_EQ(r.value("ptz type").toString(), QStringLiteral("normal"));
        EXPECT_EQ(r.value("channel").toInt(), 3);
        EXPECT_EQ(r.value("speed").toInt(), 7);
    }
}

TEST(PageChoice, from_the_range_answer)
{
    struct Case {
        const char *data;
        // The Tolva edition, which takes the newer panel even for a device that names no version.
        bool tolva;
        // 0 is the lens panel, 1 the older panel, 2 the newer one and -1 means that no page fits.
        int page;
    };
    // An empty or missing direction control means a camera with a lens but no movement, unless a
    // version says otherwise. A null version counts as none. An unknown version such as 9.9 gives
    // -1 rather than a guess, because its replies might not suit either panel.
    const Case cases[] = {
        {R"({})", false, 0},
        {R"({"ptz_direction_control":{}})", false, 0},
        {R"({"ptz_direction_control":{},"ptz_version":"3.0"})", false, 2},
        {R"({"ptz_direction_control":{"a":1}})", false, 1},
        {R"({"ptz_direction_control":{"a":1}})", true, 2},
        {R"({"ptz_direction_control":{"a":1},"ptz_version":null})", false, 1},
        {R"({"ptz_direction_control":{"a":1},"ptz_version":"1.0"})", false, 2},
        {R"({"ptz_direction_control":{"a":1},"ptz_version":"9.9"})", false, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VideoControlBarManager::pageForRange(parse(c.data), c.tolva), c.page) << c.data << c.tolva;
}

// ---- the control bar on a live page -----------------------------------------------------------

class PtzBar : public Preview {
protected:
    // Puts recording hooks where requests and log entries would go out, and lets every question be
    // confirmed without a dialog on the screen.
    void SetUp() override
    {
        Preview::SetUp();
        VideoControlBarManager::setPtzPostObserver(
            [this](DeviceIteminfo *, const QString &path, const QJsonObject &body, int type) {
                // Only the "data" part of a body is kept, together with the path and the message
                // type by which the answer will come back.
                posts.push_back({path, body.value("data").toObject(), type});
            });
        VideoControlBarManager::setPtzLogSink([this](kvChannelData *c) { logged << c; });
        // 0 is the confirming result. Tests that need a cancel set a runner of their own and have
        // to put one back afterwards.
        kvwidgets::setDialogRunner([](Dialog_Base *) { return 0; });
    }
    void TearDown() override
    {
        // The hooks are class-wide and hold the address of this fixture, so they have to go before
        // the fixture does, and before the base class closes down what could still call them.
        VideoControlBarManager::setPtzPostObserver(nullptr);
        VideoControlBarManager::setPtzLogSink(nullptr);
        kvwidgets::setDialogRunner(nullptr);
        Preview::TearDown();
    }
    // A page with `n` playing windows of one device; the first is selected.
    DeviceIteminfo *openPage(KvPreview &page, int type, int n = 2)
    {
        DeviceIteminfo *dev = addDevice(1, type, n);
        page.resize(1000, 700);
        page.show();
        for (int i = 0; i < n; ++i) {
            // A channel opens in the selected window, so each window has to be selected before its
            // channel is opened.
            page.grid()->setSelectedVideo(page.grid()->windows()[i]);
            page.grid()->openChannel(addChannel(dev, quint64(i)));
        }
        // The previews start on a worker; the tests rely on windows that are really playing.
        settleWorker();
        // The loop leaves the last window selected, while the tests work with the first.
        page.grid()->setSelectedVideo(page.grid()->windows()[0]);
        return dev;
    }
    static void enter(PreviewVideoFrame *f)
    {
        // The pointer itself is moved as well, so that code asking for the cursor position and
        // code waiting for the event see the same window.
        QCursor::setPos(f->mapToGlobal(f->rect().center()));
        QEvent e(QEvent::Enter);
        QCoreApplication::sendEvent(f, &e);
    }
    // The session's PTZ requests so far; they run on the parameter worker,
    // whose answers are applied here first.
    std::vector<QJsonObject> ptzCalls()
    {
        // Needed before the calls are read, since a request still waiting in the worker would be
        // missed.
        settleDeviceJobs();
        std::vector<QJsonObject> out;
        for (const FakeCall &c : FakeSdk::instance().callsOf("kv_ptz_control"))
            out.push_back(parse(c.texts.at(0)));
        return out;
    }
    struct Post {
        QString path;
        QJsonObject data;
        // The message number that the answer will carry, for example 97 for the range and 98 for a
        // control command.
        int type;
    };
    std::vector<Post> posts;
    // The channel of every operation-log entry, in order; the tests check as much that nothing is
    // logged as that something is.
    QList<kvChannelData *> logged;
};

TEST_F(PtzBar, session_way_sends_the_operation_of_a_disc_press_and_release)
{
    KvPreview page;
    openPage(page, 4);
    VideoControlBarManager *m = page.grid()->controlBar();
    // The control bar works on the window under the mouse, so it has to be led there before the
    // button is used.
    enter(page.grid()->windows()[0]);
    m->OnPtzBtnClick(true);
    ASSERT_TRUE(m->ptzDialog()->isVisible());
    EXPECT_EQ(m->ptzPage(), 1);
    PTZControlWidget *panel = m->ptzPanel();
    ASSERT_TRUE(panel->isEnabled());
    // From here the whole chain is real: the disc's signal, the panel, the control bar, the worker
    // and the faked wrapper.
    QTest::mousePress(panel->PtzDisc, Qt::LeftButton, {}, QPoint(72, 12));
    QTest::mouseRelease(panel->PtzDisc, Qt::LeftButton, {}, QPoint(72, 12));
    const std::vector<QJsonObject> calls = ptzCalls();
    ASSERT_EQ(calls.size(), 2u);
    // The channel goes as a number from 0 and the speed is the older panel's starting value of 50.
    // The HTTP way would name the channel CH1 instead.
    EXPECT_EQ(calls[0], parse(R"({"ptz type":"normal","channel":0,"operation":"up","flag":"start","speed":50})"));
    EXPECT_EQ(calls[1].value("flag").toString(), QStringLiteral("stop"));
    EXPECT_EQ(logged.size(), 1) << "the start is logged, the stop never";
    // A device on the session must not get the same command over HTTP as well.
    EXPECT_TRUE(posts.empty());
    m->ptzDialog()->grab().save(kvtest::pictureDir() + QStringLiteral("/ptz_panel_page1.png"));
}

// The interval range of the device kind is written after the page is shown:
// the dialog still takes the whole panel, its range text included.
TEST_F(PtzBar, the_session_way_dialog_holds_the_whole_interval_range)
{
    // The position of the PTZ bit in a channel's abilities. Without it a recorder's channel counts
    // as not steerable and the panel would stay disabled.
    constexpr int kPtzAbilityBit = 10;
    const struct {
        const char *name;
        int type;
        bool quarn;
        int fontPoints; // 0: the client's own
        const char *range;
    } rows[] = {
        {"camera", 4, false, 0, "(15~240)S"},
        {"recorder", 3, false, 0, "(15~255)S"},
        {"camera_quarn", 4, true, 0, "(15~240)S"},
        {"recorder_quarn", 3, true, 0, "(15~255)S"},
        // A larger desktop font: the range needs more than the panel's least width.
        {"camera_large_font", 4, false, 14, "(15~240)S"},
        {"recorder_quarn_large_font", 3, true, 14, "(15~255)S"},
    };
    // Kept because the loop changes the font of the whole application, which would otherwise reach
    // the tests that follow.
    const QFont clientFont = QApplication::font();
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        // Set before the page is built, as the panel takes its look when it is made; the same goes
        // for the font below.
        KvAppSettings::instance()->isQuarn = r.quarn;
        QFont font = clientFont;
        if (r.fontPoints)
            font.setPointSize(r.fontPoints);
        QApplication::setFont(font);
        KvPreview page;
        DeviceIteminfo *dev = openPage(page, r.type);
        // A recorder reports PTZ per channel in its abilities.
        while (dev->m_paramWrap->m_chnInfoList.size() < 2)
            dev->m_paramWrap->m_chnInfoList << new ChnStatusInfo;
        dev->m_paramWrap->m_chnInfoList[0]->abilities |= 1u << kPtzAbilityBit;
        VideoControlBarManager *m = page.grid()->controlBar();
        enter(page.grid()->windows()[0]);
        m->OnPtzBtnClick(true);
        ASSERT_TRUE(m->ptzDialog()->isVisible());
        ASSERT_EQ(m->ptzPage(), 1);
        PTZControlWidget *panel = m->ptzPanel();
        ASSERT_TRUE(panel->isEnabled());
        // The upper limit depends on the kind of device: 240 for an IP camera and 255 for a
        // recorder.
        EXPECT_EQ(panel->label_8->text(), QString::fromLatin1(r.range));
        QApplication::processEvents();
        // Checked from the outside inwards: the dialog is wide enough for the panel, the panel for
        // its contents, and the label for its text. The first one that fails shows where the width
        // was lost.
        EXPECT_GE(m->ptzDialog()->width(), panel->minimumSizeHint().width());
        EXPECT_GE(panel->width(), panel->minimumSizeHint().width());
        EXPECT_GE(panel->label_8->width(), panel->label_8->sizeHint().width());
        // The label's rectangle in the dialog's coordinates: it can have its full width and still
        // stick out of the dialog.
        const QRect shown(panel->label_8->mapTo(m->ptzDialog(), QPoint(0, 0)), panel->label_8->size());
        EXPECT_TRUE(m->ptzDialog()->rect().contains(shown));
        // Sized for its texts, it still ends at the bottom left of the window.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry().adjusted(0, 0, -3, -3);
        const QRect top = page.window()->frameGeometry();
        // The bottom left corner of the client window, moved only as far as needed to stay between
        // 0 and the limit. The height is read now, after the dialog has been sized for its texts,
        // as an earlier height would give another position.
        const QPoint target(std::min(std::max(top.left(), 0), area.right()),
                            std::min(std::max(top.bottom() - m->ptzDialog()->height(), 0), area.bottom()));
        EXPECT_EQ(m->ptzDialog()->pos(), target);
        if (!r.quarn && !r.fontPoints)
            m->ptzDialog()->grab().save(kvtest::pictureDir() + QStringLiteral("/ptz_panel_page1_") +
                                        QString::fromLatin1(r.name) + QStringLiteral(".png"));
        // Hidden before the next row builds a page of its own.
        m->ptzDialog()->hide();
    }
    QApplication::setFont(clientFont);
    KvAppSettings::instance()->isQuarn = false;
}

TEST_F(PtzBar, session_refusal_shows_the_rights_message)
{
    KvPreview page;
    openPage(page, 3);
    VideoControlBarManager *m = page.grid()->controlBar();
    page.grid()->setSelectedVideo(page.grid()->windows()[0]);
    // -18 is the wrapper's result for a user without the PTZ right.
    FakeSdk::instance().answerWith("kv_ptz_control", -18);
    clearMessage();
    // Called directly instead of through the panel, since the test is about what the control bar
    // does with the device's result.
    m->ptzNormalRes(1, true, 5, QStringLiteral("Ptz_Cmd_Up"));
    // The result comes back from the worker, so the message can only be there after the worker has
    // been waited for.
    settleDeviceJobs();
    EXPECT_EQ(lastMessage(), LoadStringFromID(VideoControlBarManager::kMsgNoPtzRight));
    // A refused start is not an operation and gets no log entry.
    EXPECT_TRUE(logged.isEmpty());
}

// Selecting another window hands the open PTZ panel over to its channel; a
// channel the user may not steer takes the panel away instead.
TEST_F(PtzBar, selecting_a_window_without_the_ptz_right_hides_the_open_panel)
{
    struct Case {
        const char *name;
        bool secondAllowed;
        bool panelShown;
    };
    for (const Case &c : {Case{"allowed", true, true}, Case{"refused", false, false}}) {
        SCOPED_TRACE(c.name);
        KvPreview page;
        openPage(page, 4);
        kvChannelData *second = page.grid()->windows()[1]->channel();
        ASSERT_NE(second, nullptr);
        // Refuses nothing but steering, and only on the second window's channel; every other right
        // and channel is granted, so the page itself opens normally.
        KvPreviewEnv::setRightSource([&](KvPreviewEnv::Right r, kvChannelData *ch) {
            return c.secondAllowed || r != KvPreviewEnv::PtzControl || ch != second;
        });
        VideoControlBarManager *m = page.grid()->controlBar();
        enter(page.grid()->windows()[0]);
        m->OnPtzBtnClick(true);
        ASSERT_TRUE(m->ptzDialog()->isVisible());
        // The selection changes, not the mouse: the open panel serves the selected window and
        // follows it.
        page.grid()->setSelectedVideo(page.grid()->windows()[1]);
        EXPECT_EQ(m->ptzDialog()->isVisible(), c.panelShown);
        // Back on a channel with the right, the panel opens again.
        page.grid()->setSelectedVideo(page.grid()->windows()[0]);
        enter(page.grid()->windows()[0]);
        m->OnPtzBtnClick(true);
        EXPECT_TRUE(m->ptzDialog()->isVisible());
        m->hidePtzPanel();
        // Ends the previews of this round before the page goes and the next one opens the same
        // device again.
        page.grid()->stopAllPreview();
        settleWorker();
    }
}

// Refusing every preset request at the limit would leave no way to clear a
// preset and go below it: only a new preset is refused.
TEST_F(PtzBar, ipc_with_32_presets_refuses_only_a_new_set)
{
    KvPreview page;
    DeviceIteminfo *dev = openPage(page, 4);
    VideoControlBarManager *m = page.grid()->controlBar();
    page.grid()->setSelectedVideo(page.grid()->windows()[0]);
    kvChannelData *c = page.grid()->windows()[0]->channel();
    // The presets are written into the channel's list, dwell table and count directly. These three
    // describe the same presets and have to be kept in step, here and in the code that changes
    // them.
    for (int n = 1; n <= 32; ++n) {
        c->m_presetList << n;
        c->m_presetTimes.insert(n, 15);
    }
    c->m_presetCount = 32;
    ASSERT_TRUE(dev->isIPCDevice());
    clearMessage();
    // The first argument is the row, so 40 means preset 41. Then come the operation, 16 set, 17
    // clear, 18 call, then dwell, speed, token and name.
    m->ptzPresetRes(40, 16, 10, 5, 0, QString()); // preset 41: new
    EXPECT_EQ(lastMessage(), LoadStringFromID(VideoControlBarManager::kMsgPresetLimit));
    // The limit is checked in the client; the camera is not asked.
    EXPECT_EQ(FakeSdk::instance().count("kv_ptz_control"), 0);
    // Preset 5 is among the 32, so this set adds nothing and passes.
    m->ptzPresetRes(4, 16, 30, 5, 0, QString()); // preset 5 again: only its dwell changes
    m->ptzPresetRes(2, 17, 0, 5, 0, QString());  // clear preset 3
    m->ptzPresetRes(6, 18, 0, 5, 0, QString());  // call preset 7
    const std::vector<QJsonObject> calls = ptzCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].value("operation").toString(), QStringLiteral("set"));
    EXPECT_EQ(calls[1].value("operation").toString(), QStringLiteral("clear"));
    EXPECT_EQ(calls[2].value("operation").toString(), QStringLiteral("call"));
    // The call was given a dwell of 0, and the request carries 15 instead.
    EXPECT_EQ(calls[2].value("time").toInt(), 15) << "a session call carries the edition default";
    EXPECT_EQ(c->m_presetTimes.value(5), 30);
    // 32 less the cleared preset 3. Setting preset 5 again must not count as a new one, or this
    // would be 32.
    EXPECT_EQ(c->m_presetCount, 31);
    EXPECT_FALSE(c->m_presetTimes.contains(3));
}

// A refused set or clear leaves the table and the bookkeeping (else they
// would show a preset the camera lacks, or hide one it holds) and, as the
// answer to a preset request is not reported, shows nothing; the answer to a
// call is not looked at: the call is logged even when refused, silently.
TEST_F(PtzBar, a_refused_session_preset_leaves_the_bookkeeping_and_a_refused_call_is_still_logged)
{
    KvPreview page;
    openPage(page, 3);
    VideoControlBarManager *m = page.grid()->controlBar();
    page.grid()->setSelectedVideo(page.grid()->windows()[0]);
    kvChannelData *c = page.grid()->windows()[0]->channel();
    // Every PTZ call fails from here on, until another answer is set; the test switches it several
    // times.
    FakeSdk::instance().answerWith("kv_ptz_control", -1);
    clearMessage();
    m->ptzPresetRes(0, 16, 20, 5, 0, QString());
    settleDeviceJobs();
    EXPECT_EQ(c->m_presetCount, 0);
    EXPECT_TRUE(c->m_presetTimes.isEmpty());
    // The table is filled only after the device has accepted, so a refusal leaves no row to take
    // back.
    EXPECT_TRUE(m->ptzPanel()->presetRows().empty()) << "the table shows no preset the device did not take";
    EXPECT_TRUE(lastMessage().isEmpty());
    // A clear refused for lack of rights on the device keeps the preset.
    FakeSdk::instance().answerWith("kv_ptz_control", 0);
    // One preset that does exist on the device, so that the refused clear below has something to
    // keep.
    m->ptzPresetRes(1, 16, 20, 5, 0, QString());
    settleDeviceJobs();
    ASSERT_EQ(c->m_presetCount, 1);
    FakeSdk::instance().answerWith("kv_ptz_control", -18);
    m->ptzPresetRes(1, 17, 0, 5, 0, QString());
    settleDeviceJobs();
    EXPECT_EQ(ptzCalls().back().value("operation").toString(), QStringLiteral("clear"));
    EXPECT_EQ(c->m_presetCount, 1);
    EXPECT_EQ(c->m_presetList, QList<int>{2});
    // The table counts rows from 0 and the channel's list counts presets from 1, so row 1 and
    // preset 2 are the same one.
    EXPECT_EQ(m->ptzPanel()->presetRows(), (std::vector<int>{1})) << "the table keeps the preset the device holds";
    EXPECT_TRUE(lastMessage().isEmpty());
    FakeSdk::instance().answerWith("kv_ptz_control", -1);
    clearMessage();
    // Emptied, so that the entry found below surely comes from the call and not from the sets
    // before it.
    logged.clear();
    m->ptzPresetRes(6, 18, 0, 5, 0, QString());
    settleDeviceJobs();
    EXPECT_EQ(ptzCalls().back().value("operation").toString(), QStringLiteral("call"));
    EXPECT_EQ(logged, QList<kvChannelData *>{c});
    EXPECT_TRUE(lastMessage().isEmpty());
    FakeSdk::instance().answerWith("kv_ptz_control", 0);
    m->ptzPresetRes(0, 16, 20, 5, 0, QString());
    settleDeviceJobs();
    // After the refusals an accepted set works as usual, so the refused ones left nothing behind
    // that would block preset 1.
    EXPECT_EQ(c->m_presetCount, 2);
    EXPECT_EQ(m->ptzPanel()->presetRows(), (std::vector<int>{0, 1}));
}

TEST_F(PtzBar, cruise_of_an_ipc_carries_its_presets)
{
    KvPreview page;
    openPage(page, 4);
    VideoControlBarManager *m = page.grid()->controlBar();
    page.grid()->setSelectedVideo(page.grid()->windows()[0]);
    kvChannelData *c = page.grid()->windows()[0]->channel();
    // Not in ascending order on purpose: the cruise visits the presets in the order they were set,
    // and the request has to keep it.
    c->m_presetList = {3, 1};
    c->m_presetCount = 2;
    m->ptzCruiseRes(20, true, 6);
    const std::vector<QJsonObject> calls = ptzCalls();
    ASSERT_EQ(calls.size(), 1u);
    // An IP camera gets the whole route with the start, as "Ppsarray" and its length "PpCount";
    // "time" is the common dwell and "line speed" the speed.
    EXPECT_EQ(calls[0], parse(R"({"ptz type":"ptzcruise","flag":"start","channel":0,"line speed":6,"time":20,"no":1,
                                 "Ppsarray":[3,1],"PpCount":2})"));
}

// An HTTP device whose answers the test hands in as the device would.
class PtzBarHttp : public PtzBar {
protected:
    // The protocol is changed to HTTP only after the page is open, so the previews still start
    // over the faked wrapper and only the PTZ requests take the HTTP way.
    DeviceIteminfo *openHttpPage(KvPreview &page, int type = 3)
    {
        DeviceIteminfo *dev = openPage(page, type);
        dev->m_realProtocol = 0;
        return dev;
    }
    // Opens the PTZ panel on the first window with the device's range answer `data`.
    static void openPanel(KvPreview &page, DeviceIteminfo *dev, const char *data)
    {
        // The order matters: the button connects the device's answers and asks for the range, and
        // only then is an answer looked at. An answer sent before would reach nobody.
        enter(page.grid()->windows()[0]);
        page.grid()->controlBar()->OnPtzBtnClick(true);
        // Type 97 is the range answer, and the last argument 0 says that the request did not time
        // out.
        emit dev->sendHttpObjSigPreviewPTZ(
            97, QJsonObject{{"result", "success"}, {"data", parse(data)}}, 0);
    }
};

TEST_F(PtzBarHttp, preset_answers_keep_the_books_of_the_channel_they_were_for)
{
    // The channel's books are its preset list, count and dwell times, which the client keeps for
    // the older panel.
    KvPreview page;
    DeviceIteminfo *dev = openHttpPage(page);
    VideoControlBarManager *m = page.grid()->controlBar();
    enter(page.grid()->windows()[0]);
    m->OnPtzBtnClick(true); // connects the device's answers; asks the range
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].path, QStringLiteral("/API/PreviewChannel/PTZ/Range"));
    EXPECT_EQ(posts[0].type, 97);
    EXPECT_EQ(posts[0].data, parse(R"({"channel":"CH1"})"));
    emit dev->sendHttpObjSigPreviewPTZ(
        97, parse(R"({"result":"success","data":{"channel":"CH1","ptz_direction_control":{"a":1}}})"), 0);
    ASSERT_EQ(m->ptzPage(), 1);
    kvChannelData *first = page.grid()->windows()[0]->channel();
    kvChannelData *second = page.grid()->windows()[1]->channel();
    // The answer arrives after the operator selected the other window.
    page.grid()->setSelectedVideo(page.grid()->windows()[1]);
    // "vmssendobj" is the request that the answer carries back. The channel and the preset are
    // read from it, not from the panel's present state.
    const QJsonObject added = parse(R"({"result":"success","vmssendobj":{"data":{"channel":"CH1",
        "cmd":"Ptz_Cmd_AddPreset","preset_point_index":4,"preset_point_time":30}}})");
    emit dev->sendHttpObjSigPreviewPTZ(98, added, 0);
    EXPECT_EQ(first->m_presetTimes.value(4), 30);
    EXPECT_EQ(first->m_presetCount, 1);
    EXPECT_TRUE(second->m_presetTimes.isEmpty());
    // A refused preset shows its reason and changes nothing.
    clearMessage();
    // Also names CH1 and a new preset, so only its result can be the reason why nothing is booked.
    QJsonObject refused = parse(R"({"result":"failed","reason":"preset table full","vmssendobj":{"data":{
        "channel":"CH1","cmd":"Ptz_Cmd_AddPreset","preset_point_index":5,"preset_point_time":30}}})");
    emit dev->sendHttpObjSigPreviewPTZ(98, refused, 0);
    EXPECT_EQ(lastMessage(), QStringLiteral("preset table full"));
    EXPECT_FALSE(first->m_presetTimes.contains(5));
    // A cruising preset only says so.
    emit dev->sendHttpObjSigPreviewPTZ(187, parse(R"({"error_code":"preset_point_cruising"})"), 0);
    EXPECT_EQ(lastMessage(), LoadStringFromID(VideoControlBarManager::kMsgPresetCruising));
}

// In an account login the device object lists no channels: the answer
// finds the channel it was for in the device tree.
TEST_F(PtzBarHttp, preset_answers_find_their_channel_in_the_device_tree)
{
    KvPreview page;
    DeviceIteminfo *dev = openHttpPage(page);
    openPanel(page, dev, R"({"channel":"CH1","ptz_direction_control":{"a":1}})");
    ASSERT_EQ(page.grid()->controlBar()->ptzPage(), 1);
    kvChannelData *first = page.grid()->windows()[0]->channel();
    ASSERT_NE(first, nullptr);
    kvTreeModel tree;
    // A copy, because the device's own list is emptied below and has to be filled again at the
    // end.
    const QList<kvChannelData *> listed = dev->m_channels;
    // Enters the channels in the tree's map, the second place where a channel can be found by its
    // device and number.
    for (kvChannelData *ch : listed)
        tree.UpdateDevChannelMap(ch, true);
    // Leaves the tree as the only way to the channel.
    dev->m_channels.clear();
    emit dev->sendHttpObjSigPreviewPTZ(98, parse(R"({"result":"success","vmssendobj":{"data":{"channel":"CH1",
        "cmd":"Ptz_Cmd_AddPreset","preset_point_index":4,"preset_point_time":30}}})"), 0);
    EXPECT_EQ(first->m_presetTimes.value(4), 30);
    EXPECT_EQ(first->m_presetCount, 1);
    // Both steps are undone: the map must not keep channels that are about to go, and the device
    // gets its list back for the clean-up.
    for (kvChannelData *ch : listed)
        tree.UpdateDevChannelMap(ch, false);
    dev->m_channels = listed;
}

TEST_F(PtzBarHttp, progress_is_polled_once_a_second_and_answers_are_not_logged)
{
    KvPreview page;
    DeviceIteminfo *dev = openHttpPage(page);
    VideoControlBarManager *m = page.grid()->controlBar();
    enter(page.grid()->windows()[0]);
    m->OnPtzBtnClick(true);
    // An answer without a direction control opens the lens panel, the page whose progress is
    // polled.
    emit dev->sendHttpObjSigPreviewPTZ(97, parse(R"({"result":"success","data":{"channel":"CH1"}})"), 0);
    ASSERT_EQ(m->ptzPage(), 0);
    logged.clear();
    // Three answers in quick succession must not start three polls: they lead to one waiting
    // timer.
    for (int i = 0; i < 3; ++i)
        emit dev->sendHttpObjSigPreviewPTZ(126, parse(R"({"result":"success","data":{"zoom_slider":1,"focus_slider":2}})"), 0);
    EXPECT_FALSE(m->progressPending());
    EXPECT_TRUE(m->progressTimer()->isActive()) << "the next request waits";
    EXPECT_EQ(m->progressTimer()->interval(), VideoControlBarManager::kProgressPollMs);
    EXPECT_TRUE(logged.isEmpty()) << "answers write no operation log";
}

// Over HTTP neither a command of the direction page nor a cruise writes an
// operation-log row (over the session a started cruise does).
TEST_F(PtzBarHttp, direction_and_cruise_commands_over_http_write_no_operation_log_row)
{
    KvPreview page;
    DeviceIteminfo *dev = openHttpPage(page);
    // A client that sends nowhere: without one nothing counts as sent.
    dev->m_httpObj = new httpObj(dev, dev);
    VideoControlBarManager *m = page.grid()->controlBar();
    openPanel(page, dev, R"({"channel":"CH1","ptz_direction_control":{"a":1}})");
    ASSERT_EQ(m->ptzPage(), 1);
    // Opening the panel has posted its own requests; the counts below are for the four commands
    // only.
    logged.clear();
    posts.clear();
    m->ptzNormalRes(1, true, 5, QStringLiteral("Ptz_Cmd_Up"));
    m->ptzNormalRes(1, false, 5, QStringLiteral("Ptz_Cmd_Up"));
    m->ptzCruiseRes(20, true, 6);
    m->ptzCruiseRes(20, false, 6);
    // All four went out, so the empty log is not due to commands held back.
    ASSERT_EQ(posts.size(), 4u);
    EXPECT_EQ(posts[2].data.value("cmd").toString(), QStringLiteral("Ptz_Cmd_Cruise"));
    EXPECT_TRUE(logged.isEmpty());
}

TEST_F(PtzBarHttp, range_answer_for_another_window_is_ignored)
{
    KvPreview page;
    DeviceIteminfo *dev = openHttpPage(page);
    VideoControlBarManager *m = page.grid()->controlBar();
    enter(page.grid()->windows()[0]);
    m->OnPtzBtnClick(true);
    // The answer fits the device and the question but names CH2 while the first window asked for
    // CH1, so it neither chooses a page nor opens the dialog.
    emit dev->sendHttpObjSigPreviewPTZ(
        97, parse(R"({"result":"success","data":{"channel":"CH2","ptz_version":"2.0","ptz_direction_control":{"a":1}}})"), 0);
    EXPECT_EQ(m->ptzPage(), -1);
    EXPECT_FALSE(m->ptzDialog()->isVisible());
}

// What a control answer shows depends on the command it answers: saves and
// deletions say so, refused presets, saves and deletions give the device's
// reason, and everything else (direction, lens, scans) shows nothing.
TEST_F(PtzBarHttp, control_answers_show_what_their_command_asks_and_nothing_else)
{
    KvPreview page;
    DeviceIteminfo *dev = openHttpPage(page);
    VideoControlBarManager *m = page.grid()->controlBar();
    openPanel(page, dev, R"({"channel":"CH1","ptz_direction_control":{"a":1}})");
    ASSERT_EQ(m->ptzPage(), 1);
    const QString saved = LoadStringFromID(VideoControlBarManager::kMsgSaved);
    const QString deleted = LoadStringFromID(VideoControlBarManager::kMsgPatternDeleted);
    const QString cruising = LoadStringFromID(VideoControlBarManager::kMsgPresetCruising);
    struct Case {
        // The answer as the device sends it, with the request it belongs to in "vmssendobj"; a few
        // rows leave that out.
        const char *answer;
        // 0 is an ordinary answer and 2 one that timed out.
        int res;
        QString shown; // empty: nothing
    };
    // Three refused movements that show nothing, then saves and deletions with their outcomes,
    // then answers that timed out or do not say what they answer. A refused save without a reason
    // stays silent too, as there is nothing to show. In the last row the error code wins over the
    // reason text.
    const Case cases[] = {
        {R"({"result":"failed","reason":"locked","vmssendobj":{"data":{"channel":"CH1","cmd":"Ptz_Cmd_Up"}}})", 0, {}},
        {R"({"result":"failed","reason":"locked","vmssendobj":{"data":{"channel":"CH1","cmd":"Ptz_Cmd_Cruise"}}})", 0, {}},
        {R"({"result":"failed","reason":"locked","vmssendobj":{"data":{"channel":"CH1","utc_cmd":"Coax_Cmd_Up"}}})", 0, {}},
        {R"({"result":"success","vmssendobj":{"data":{"channel":"CH1","cmd":"Ptz_Tour_Save"}}})", 0, saved},
        {R"({"result":"success","vmssendobj":{"data":{"channel":"CH1","cmd":"Ptz_WatchMode_Save"}}})", 0, saved},
        {R"({"result":"success","vmssendobj":{"data":{"channel":"CH1","cmd":"Ptz_LineScan_Save"}}})", 0, saved},
        {R"({"result":"failed","reason":"tour full","vmssendobj":{"data":{"channel":"CH1","cmd":"Ptz_Tour_Save"}}})", 0,
         QStringLiteral("tour full")},
        {R"({"result":"failed","vmssendobj":{"data":{"channel":"CH1","cmd":"Ptz_LineScan_Save"}}})", 0, {}},
        {R"({"result":"success","vmssendobj":{"data":{"channel":"CH1","cmd":"Ptz_Pattern_Delete"}}})", 0, deleted},
        {R"({"result":"failed","reason":"pattern busy","vmssendobj":{"data":{"channel":"CH1","cmd":"Ptz_Pattern_Delete"}}})",
         0, QStringLiteral("pattern busy")},
        {R"({"result":"success","vmssendobj":{"data":{"channel":"CH1","cmd":"Ptz_Tour_Save"}}})", 2, {}},
        {R"({"vmssendobj":{"data":{"channel":"CH1","cmd":"Ptz_Tour_Save"}}})", 2, {}},
        {R"({"result":"success","data":{"cmd":"Ptz_Tour_Save"}})", 0, {}},
        {R"({"result":"success","vmssendobj":{}})", 0, {}},
        {R"({"result":"failed","reason":"x","error_code":"preset_point_cruising",
             "vmssendobj":{"data":{"channel":"CH1","cmd":"Ptz_Tour_Save"}}})", 0, cruising},
    };
    for (const Case &c : cases) {
        clearMessage();
        emit dev->sendHttpObjSigPreviewPTZ(98, parse(c.answer), c.res);
        EXPECT_EQ(lastMessage(), c.shown) << c.answer << " res " << c.res;
    }
    // With no window selected an answer has nobody to speak to.
    page.grid()->setSelectedVideo(nullptr);
    clearMessage();
    emit dev->sendHttpObjSigPreviewPTZ(
        98, parse(R"({"result":"success","vmssendobj":{"data":{"channel":"CH1","cmd":"Ptz_Tour_Save"}}})"), 0);
    EXPECT_EQ(lastMessage(), QString());
}

// The books change only for a new set, a clear of a known number and a new
// dwell of a known one, and only while the older panel is shown.
TEST_F(PtzBarHttp, preset_answers_change_the_books_only_where_the_preset_list_changed)
{
    KvPreview page;
    DeviceIteminfo *dev = openHttpPage(page);
    VideoControlBarManager *m = page.grid()->controlBar();
    openPanel(page, dev, R"({"channel":"CH1","ptz_direction_control":{"a":1}})");
    ASSERT_EQ(m->ptzPage(), 1);
    kvChannelData *c = page.grid()->windows()[0]->channel();
    // Builds a successful answer that carries its own request, as the device would send it back;
    // the number is the preset itself and not a row.
    auto answer = [&](const char *cmd, int n, int time) {
        const QJsonObject sent{{"channel", "CH1"}, {"cmd", cmd}, {"preset_point_index", n}, {"preset_point_time", time}};
        emit dev->sendHttpObjSigPreviewPTZ(
            98, QJsonObject{{"result", "success"}, {"vmssendobj", QJsonObject{{"data", sent}}}}, 0);
    };
    struct Step {
        const char *cmd;
        int n;
        int time;
        // The state expected after the step. The steps build on one another, so a wrong step can
        // make the later ones fail too.
        int count;
        QList<int> list;
        QMap<int, int> times;
    };
    // Calling or clearing an unknown preset changes nothing. Preset 4 is set twice: the second
    // time only its dwell goes from 30 to 40 and the count stays at 2. The call with 99 does not
    // touch the dwell of 15, and the clear of 4 leaves 2 in all three places.
    const Step steps[] = {
        {"Ptz_Cmd_CallPreset", 4, 15, 0, {}, {}},
        {"Ptz_Cmd_ClearPreset", 4, 15, 0, {}, {}},
        {"Ptz_Cmd_AddPreset", 4, 30, 1, {4}, {{4, 30}}},
        {"Ptz_Cmd_AddPreset", 2, 15, 2, {4, 2}, {{4, 30}, {2, 15}}},
        {"Ptz_Cmd_AddPreset", 4, 40, 2, {4, 2}, {{4, 40}, {2, 15}}},
        {"Ptz_Cmd_CallPreset", 2, 99, 2, {4, 2}, {{4, 40}, {2, 15}}},
        {"Ptz_Cmd_ClearPreset", 4, 15, 1, {2}, {{2, 15}}},
    };
    for (const Step &s : steps) {
        answer(s.cmd, s.n, s.time);
        EXPECT_EQ(c->m_presetCount, s.count) << s.cmd << " " << s.n;
        EXPECT_EQ(c->m_presetList, s.list) << s.cmd << " " << s.n;
        EXPECT_EQ((QMap<int, int>(c->m_presetTimes)), s.times) << s.cmd << " " << s.n;
    }
    // The newer panel keeps its presets on the device: its answers leave the books.
    m->OnPtzBtnClick(true);
    emit dev->sendHttpObjSigPreviewPTZ(
        97, parse(R"({"result":"success","data":{"channel":"CH1","ptz_version":"2.0","ptz_direction_control":{"a":1}}})"), 0);
    ASSERT_EQ(m->ptzPage(), 2);
    // A new preset and a known one to clear, both of which would have changed the books on the
    // older panel.
    answer("Ptz_Cmd_AddPreset", 7, 15);
    answer("Ptz_Cmd_ClearPreset", 2, 15);
    EXPECT_EQ(c->m_presetCount, 1);
    EXPECT_EQ(c->m_presetList, QList<int>{2});
}

// The bodies of the older panel's presets and cruise, the coaxial commands,
// the auto-focus mode and the newer panel's presets on the HTTP way.
TEST_F(PtzBarHttp, preset_cruise_coaxial_and_focus_mode_bodies)
{
    // Each case is a call on the control bar and the one body it has to produce, so a changed key
    // or default shows up in the row of that command.
    KvPreview page;
    DeviceIteminfo *dev = openHttpPage(page);
    VideoControlBarManager *m = page.grid()->controlBar();
    openPanel(page, dev, R"({"channel":"CH1","ptz_direction_control":{"a":1}})");
    ASSERT_EQ(m->ptzPage(), 1);
    // The four lens keys every non-coaxial command carries, here with the defaults, since the lens
    // panel is not the page on show.
    const std::string lens = R"("zoom_step":1,"zoom_slider":50,"focus_step":1,"focus_slider":50)";
    struct Case {
        const char *name;
        std::function<void()> send;
        int type; // 0: nothing posted
        std::string data;
    };
    // The first argument is a row from 0 while the body names a preset from 1: row 3 becomes 4. A
    // dwell of 0 is replaced by 15, any other is kept. Coaxial commands exist for four directions
    // only, so the diagonals post nothing. The newer panel's presets use type 187 and
    // "preset_point_no", the older ones 98 and "preset_point_index".
    const Case cases[] = {
        {"set preset, no time: default dwell; no token or name", [&] { m->ptzPresetRes(3, 16, 0, 5, 9, "Gate"); }, 98,
         R"({"channel":"CH1","cmd":"Ptz_Cmd_AddPreset","speed":5,"preset_point_index":4,"preset_point_time":15,)" + lens + "}"},
        {"call keeps its time", [&] { m->ptzPresetRes(0, 18, 20, 2, 0, ""); }, 98,
         R"({"channel":"CH1","cmd":"Ptz_Cmd_CallPreset","speed":2,"preset_point_index":1,"preset_point_time":20,)" + lens + "}"},
        {"clear", [&] { m->ptzPresetRes(1, 17, 8, 2, 0, ""); }, 98,
         R"({"channel":"CH1","cmd":"Ptz_Cmd_ClearPreset","speed":2,"preset_point_index":2,"preset_point_time":8,)" + lens + "}"},
        {"other preset type", [&] { m->ptzPresetRes(1, 26, 8, 2, 0, ""); }, 0, ""},
        {"cruise start, no interval", [&] { m->ptzCruiseRes(20, true, 6); }, 98,
         R"({"channel":"CH1","cmd":"Ptz_Cmd_Cruise","speed":6,"state":"Start",)" + lens + "}"},
        {"cruise stop", [&] { m->ptzCruiseRes(20, false, 6); }, 98,
         R"({"channel":"CH1","cmd":"Ptz_Cmd_Cruise","speed":6,"state":"Stop",)" + lens + "}"},
        {"coaxial up", [&] { m->ptzUtcProtocol(1, "AHD"); }, 98, R"({"channel":"CH1","utc_cmd":"Coax_Cmd_Up","utc_protocol":"AHD"})"},
        {"coaxial right", [&] { m->ptzUtcProtocol(3, "AHD"); }, 98, R"({"channel":"CH1","utc_cmd":"Coax_Cmd_Right","utc_protocol":"AHD"})"},
        {"coaxial down", [&] { m->ptzUtcProtocol(6, "CVI"); }, 98, R"({"channel":"CH1","utc_cmd":"Coax_Cmd_Down","utc_protocol":"CVI"})"},
        {"coaxial left", [&] { m->ptzUtcProtocol(8, "CVI"); }, 98, R"({"channel":"CH1","utc_cmd":"Coax_Cmd_Left","utc_protocol":"CVI"})"},
        {"coaxial diagonal 4", [&] { m->ptzUtcProtocol(4, "CVI"); }, 0, ""},
        {"coaxial diagonal 7", [&] { m->ptzUtcProtocol(7, "CVI"); }, 0, ""},
        {"coaxial diagonal 9", [&] { m->ptzUtcProtocol(9, "CVI"); }, 0, ""},
        {"focus mode from the lens panel's box",
         [&] {
             // The box that a camera's own list of focus modes fills; it is filled by hand here,
             // as no range answer with such a list has come in.
             QComboBox *box = m->ptzLensPanel()->m_comboBoxAFModeAPI;
             {
                 // Filling the box changes its index and would already post a mode. Only the
                 // change after this block, with the signals back on, may do so.
                 const QSignalBlocker quiet(box);
                 box->clear();
                 box->addItems({QStringLiteral("Auto"), QStringLiteral("Semi-auto")});
                 box->setCurrentIndex(0);
             }
             box->setCurrentIndex(1);
         },
         98, R"({"channel":"CH1","cmd":"Ptz_Param_AutoFocus","auto_focus":{"AF Mode":"Semi-auto"}})"},
        {"newer panel: set", [&] { m->ptzPresetResVer2(0, 16, 9, 3, "Gate"); }, 187,
         R"({"channel":"CH1","cmd":"Ptz_Cmd_AddPreset","speed":3,"preset_point_no":1,"preset_point_name":"Gate","preset_point_time":9,)" + lens + "}"},
        {"newer panel: clear", [&] { m->ptzPresetResVer2(1, 17, 9, 3, ""); }, 187,
         R"({"channel":"CH1","cmd":"Ptz_Cmd_ClearPreset","speed":3,"preset_point_no":2,"preset_point_name":"","preset_point_time":9,)" + lens + "}"},
        {"newer panel: rename", [&] { m->ptzPresetResVer2(4, 23, 9, 3, "Yard"); }, 187,
         R"({"channel":"CH1","cmd":"Ptz_PresetPoint_ChangeName","speed":3,"preset_point_no":5,"preset_point_name":"Yard","preset_point_time":9,)" + lens + "}"},
        {"newer panel: dwell", [&] { m->ptzPresetResVer2(4, 25, 40, 3, "Yard"); }, 187,
         R"({"channel":"CH1","cmd":"Ptz_Change_CruiseTime","speed":3,"preset_point_no":5,"preset_point_name":"Yard","preset_point_time":40,)" + lens + "}"},
    };
    for (const Case &c : cases) {
        // Emptied for each case, so the count below is that of one call.
        posts.clear();
        c.send();
        ASSERT_EQ(posts.size(), c.type ? 1u : 0u) << c.name;
        if (!c.type)
            continue;
        EXPECT_EQ(posts[0].path, QStringLiteral("/API/PreviewChannel/PTZ/Control")) << c.name;
        EXPECT_EQ(posts[0].type, c.type) << c.name;
        EXPECT_EQ(posts[0].data, parse(c.data.c_str())) << c.name;
    }
    // The Tolva edition's default dwell.
    KvAppSettings *settings = KvAppSettings::instance();
    // Kept and put back before the first assertion, as the edition is one setting for the whole
    // program and the next tests expect the usual one.
    const bool tolva = settings->isTolva;
    settings->isTolva = true;
    posts.clear();
    m->ptzPresetResVer2(0, 18, 0, 3, "Gate");
    m->ptzPresetRes(0, 16, 0, 3, 0, "");
    settings->isTolva = tolva;
    ASSERT_EQ(posts.size(), 2u);
    // Both panels take 3 seconds in this edition where the ordinary default is 15.
    EXPECT_EQ(posts[0].data.value("preset_point_time").toInt(), 3);
    EXPECT_EQ(posts[1].data.value("preset_point_time").toInt(), 3);
}

// The range answer to the panel's opening chooses the page; refused,
// unknown and timed-out answers leave the dialog closed.
TEST_F(PtzBarHttp, the_range_answer_chooses_the_page_and_what_follows)
{
    KvPreview page;
    DeviceIteminfo *dev = openHttpPage(page);
    // One control bar goes through all the answers, so each row also has to cope with the page the
    // row before left.
    VideoControlBarManager *m = page.grid()->controlBar();
    enter(page.grid()->windows()[0]);
    KvAppSettings *settings = KvAppSettings::instance();
    const bool tolva = settings->isTolva;
    struct Case {
        const char *answer;
        int res;
        bool tolva;
        int page;   // -1: the dialog stays closed
        // The type of the state request: 254 asks for the lens state and 186 for the newer panel's
        // state; the older panel asks nothing.
        int follow; // the request that follows, 0: none
        QString shown;
    };
    // The first three rows keep the dialog closed: a refusal with its reason, a time-out and an
    // unknown version. The others open a page. In the fifth row an empty direction control decides
    // for the lens panel, even with version 2.0 and in the Tolva edition.
    const Case cases[] = {
        {R"({"result":"failed","reason":"no PTZ here","data":{"channel":"CH1"}})", 0, false, -1, 0, QStringLiteral("no PTZ here")},
        {R"({})", 2, false, -1, 0, {}},
        {R"({"result":"success","data":{"channel":"CH1","ptz_direction_control":{"a":1},"ptz_version":"9.9"}})", 0, false, -1, 0, {}},
        {R"({"result":"success","data":{"channel":"CH1","zoom_minus_add":{}}})", 0, false, 0, 254, {}},
        {R"({"result":"success","data":{"channel":"CH1","ptz_direction_control":{},"ptz_version":"2.0"}})", 0, true, 0, 254, {}},
        {R"({"result":"success","data":{"channel":"CH1","ptz_direction_control":{"a":1}}})", 0, false, 1, 0, {}},
        {R"({"result":"success","data":{"channel":"CH1","ptz_direction_control":{"a":1}}})", 0, true, 2, 186, {}},
        {R"({"result":"success","data":{"channel":"CH1","ptz_direction_control":{"a":1},"ptz_version":"1.0"}})", 0, false, 2, 186, {}},
        {R"({"result":"success","data":{"channel":"CH1","ptz_direction_control":{},"ptz_version":"3.0"}})", 0, false, 2, 186, {}},
    };
    for (const Case &c : cases) {
        settings->isTolva = c.tolva;
        // Closed first, so that its being visible afterwards is the doing of this row's answer.
        m->ptzDialog()->hide();
        m->OnPtzBtnClick(true);
        // Drops the range request that the button has just posted; what is left at the end was
        // caused by the answer.
        posts.clear();
        clearMessage();
        emit dev->sendHttpObjSigPreviewPTZ(97, parse(c.answer), c.res);
        // Back to the usual edition before any check is made.
        settings->isTolva = tolva;
        EXPECT_EQ(m->ptzDialog()->isVisible(), c.page >= 0) << c.answer;
        if (c.page >= 0)
            EXPECT_EQ(m->ptzPage(), c.page) << c.answer;
        if (c.page == 0)
            EXPECT_TRUE(m->ptzLensPanel()->m_comboBoxAFModeAPI->isHidden()) << "no focus mode box from a range answer";
        if (c.page >= 0) {
            // The dialog fits the page: nothing of it cut, no empty band below.
            QWidget *shown = c.page == 0 ? static_cast<QWidget *>(m->ptzLensPanel())
                             : c.page == 1 ? static_cast<QWidget *>(m->ptzPanel())
                                           : static_cast<QWidget *>(m->ptzPanelVer2());
            EXPECT_GE(shown->parentWidget()->width(), shown->minimumWidth()) << c.answer;
            // The rest of up to 80 pixels is for the dialog's own title and margins; more would be
            // an empty band under the page.
            EXPECT_LE(m->ptzDialog()->height() - shown->parentWidget()->height(), 80) << c.answer;
            m->ptzDialog()->grab().save(kvtest::pictureDir() + QStringLiteral("/ptz_dialog_page%1.png").arg(c.page));
        }
        // (The newer panel may stop a cruise it finds running: a control
        // request of its own.)
        std::vector<int> follow;
        for (const Post &p : posts)
            if (p.path == QLatin1String("/API/PreviewChannel/PTZ/Get"))
                follow.push_back(p.type);
        EXPECT_EQ(follow, c.follow ? std::vector<int>{c.follow} : std::vector<int>{}) << c.answer;
        if (c.page < 0)
            EXPECT_TRUE(posts.empty()) << c.answer;
        EXPECT_EQ(lastMessage(), c.shown) << c.answer;
    }
}

// The lens panel's answers: state answers fill its sliders, refusals give the
// device's reason, and a progress answer that timed out clears the mark so
// that the poll goes on.
TEST_F(PtzBarHttp, lens_answers_fill_the_panel_and_a_timed_out_progress_answer_keeps_the_poll)
{
    KvPreview page;
    DeviceIteminfo *dev = openHttpPage(page);
    // A client that sends nowhere: the progress mark needs one.
    dev->m_httpObj = new httpObj(dev, dev);
    VideoControlBarManager *m = page.grid()->controlBar();
    enter(page.grid()->windows()[0]);
    m->OnPtzBtnClick(true);
    emit dev->sendHttpObjSigPreviewPTZ(97, parse(R"({"result":"success","data":{"channel":"CH1"}})"), 0);
    ASSERT_EQ(m->ptzPage(), 0);
    ASSERT_TRUE(m->ptzDialog()->isVisible());
    // Asks for the progress and marks the request as outstanding; the mark is what keeps a second
    // one from going out.
    m->GetProgressPtzStat();
    ASSERT_TRUE(m->progressPending());
    posts.clear();
    m->GetProgressPtzStat();
    EXPECT_TRUE(posts.empty()) << "one progress request at a time";
    // Time-out: no text, the mark clears and the next request is timed.
    clearMessage();
    // The time-out has to be treated like an answer here. If the mark stayed, no further request
    // would ever be made and the panel would stop following the lens.
    emit dev->sendHttpObjSigPreviewPTZ(126, QJsonObject(), 2);
    EXPECT_FALSE(m->progressPending());
    EXPECT_TRUE(m->progressTimer()->isActive());
    EXPECT_EQ(lastMessage(), QString());
    // Waits for the real timer to ask again, with a generous limit for slow machines.
    ASSERT_TRUE(kvtest::waitUntil([&] { return m->progressPending(); }, 20000)) << "the poll resumed";

    previewPTZ *lens = m->ptzLensPanel();
    // A range that holds all the values below, so that none of them is cut at the end of the
    // slider.
    lens->m_HSZoStep->setRange(0, 100);
    lens->m_HSFoStep->setRange(0, 100);
    struct Case {
        int type;
        const char *answer;
        QString shown;
        int zoom; // -1: unchanged
    };
    // 126 is the progress, 254 the state, 127 and 128 a step's start and stop, 129 and 130 further
    // lens answers. Every successful state moves the slider, but the answer to a stop, 128, does
    // not even with positions in it. A refused start, 127, stays silent, and an answer that timed
    // out shows nothing.
    const Case cases[] = {
        {126, R"({"result":"success","data":{"zoom_slider":11,"focus_slider":12}})", {}, 11},
        {254, R"({"result":"success","data":{"zoom_slider":21,"focus_slider":22}})", {}, 21},
        {130, R"({"result":"success","data":{"zoom_slider":31,"focus_slider":32}})", {}, 31},
        {129, R"({"result":"success","data":{"zoom_slider":41,"focus_slider":42}})", {}, 41},
        {126, R"({"result":"failed","reason":"lens busy","data":{"zoom_slider":5,"focus_slider":5}})", QStringLiteral("lens busy"), -1},
        {254, R"({"result":"failed","reason":"no lens"})", QStringLiteral("no lens"), -1},
        {128, R"({"result":"failed","reason":"step refused"})", QStringLiteral("step refused"), -1},
        {128, R"({"result":"success","data":{"zoom_slider":7,"focus_slider":7}})", {}, -1},
        {127, R"({"result":"failed","reason":"start refused"})", {}, -1},
        {130, R"({"result":"failed","reason":"focus refused"})", QStringLiteral("focus refused"), -1},
        {130, R"({})", {}, -1},
    };
    for (const Case &c : cases) {
        clearMessage();
        const int before = lens->m_HSZoStep->value();
        // The answer "{}" has the closing brace as its second character; it is the one sent as a
        // time-out.
        emit dev->sendHttpObjSigPreviewPTZ(c.type, parse(c.answer), c.answer[1] == '}' ? 2 : 0);
        EXPECT_EQ(lastMessage(), c.shown) << c.type << " " << c.answer;
        // The value from before is compared for the rows that must not move the slider, so a
        // leftover from an earlier row cannot hide a change.
        EXPECT_EQ(lens->m_HSZoStep->value(), c.zoom < 0 ? before : c.zoom) << c.type << " " << c.answer;
    }
}

// ---- the whole route: a live window, the HTTP client and the device role ---------------------

class PtzPeer {
public:
    // Starts the device role as a process of its own and waits until it says which port it listens
    // on. The extra arguments choose how it answers.
    explicit PtzPeer(const QStringList &extra)
    {
        // The role writes every request it gets into this file, and the tests read it from there;
        // nothing else connects the two processes but the port.
        log = dir.filePath(QStringLiteral("requests.log"));
        proc.setProgram(kvtest::systemPython());
        proc.setArguments(QStringList{kvtest::sourceDir() + "/devsim/http_peers.py", "device", "--log", log} + extra);
        proc.start();
        // The port is the first line of the output. Reading it also means that the role is already
        // listening, so no test has to guess when it is ready.
        if (proc.waitForReadyRead(kvtest::deadlineMs(10000)))
            port = quint16(proc.readLine().trimmed().toUInt());
        // Port 0 marks a failed start. The tests check it, and this line says why it failed.
        if (port == 0)
            qWarning() << "peer:" << proc.errorString() << proc.readAllStandardError();
    }
    ~PtzPeer()
    {
        // The role runs until it is stopped, so it is ended here, and then waited for, so that it
        // is gone before its directory is.
        proc.kill();
        proc.waitForFinished(kvtest::deadlineMs(5000));
    }
    // The whole log as text, for the message of a test that waited in vain.
    QString dump() const
    {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(no log)");
    }
    // Reads the file afresh on every call, so it can be polled until a request turns up. Each line
    // is an object with the path and the body; the body is JSON inside a string and has to be
    // parsed a second time.
    std::vector<QJsonObject> requests(const QString &path) const
    {
        std::vector<QJsonObject> out;
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            // Anything after a question mark is cut off before comparing, so a request with
            // parameters in its address is found under its plain path.
            if (o.value("path").toString().section(QLatin1Char('?'), 0, 0) == path)
                out.push_back(QJsonDocument::fromJson(o.value("body").toString().toUtf8()).object());
        }
        return out;
    }
    // Members are destroyed in reverse order, so the process object goes before the directory that
    // holds its log.
    QTemporaryDir dir;
    QString log;
    QProcess proc;
    quint16 port = 0;
};

class PtzRoute : public PtzBar {
protected:
    void SetUp() override
    {
        PtzBar::SetUp();
        // The HTTP clients then share this fixture's network manager, which lives as long as the
        // fixture and thus as long as the pages of a test.
        kvhttp::setSharedManager(&manager);
    }
    void TearDown() override
    {
        // In this order the control bar's hooks and the base fixture are closed down while the
        // shared manager is still there; it is taken back only afterwards.
        PtzBar::TearDown();
        kvhttp::setSharedManager(nullptr);
    }
    // The device logged in over HTTP: its session cookie and token are the
    // ones the device role hands out at login.
    DeviceIteminfo *openHttpDevicePage(KvPreview &page, quint16 port)
    {
        // Opened first as an ordinary recorder with its preview on the faked wrapper; only then do
        // the connection data turn it into an HTTP device.
        DeviceIteminfo *dev = openPage(page, 3);
        dev->m_realProtocol = 0;
        dev->m_realIp = QStringLiteral("127.0.0.1");
        dev->m_realPort = port;
        dev->m_address = QStringLiteral("127.0.0.1");
        dev->m_port = port;
        dev->m_cookie = QStringLiteral("session=5f2c1e9d");
        dev->m_token = QStringLiteral("tok-81af");
        dev->m_httpObj = new httpObj(dev, dev);
        dev->m_networkSerial = new KvNetworkSerial(dev);
        // The two connections carry the client's answers back into the device object, which passes
        // them on to the control bar. Without them requests would go out but no answer would be
        // noticed.
        QObject::connect(dev->m_httpObj, &httpObj::HttpResp, dev, &DeviceIteminfo::recHttpResp);
        QObject::connect(dev->m_httpObj, &httpObj::httpRespWithParam, dev, &DeviceIteminfo::recHttpRespWithParam);
        return dev;
    }
    // Opens the PTZ panel on the first window of the device at `peer` and
    // waits for page `pageNo` to show.
    ::testing::AssertionResult openPanelAt(KvPreview &page, const PtzPeer &peer, int pageNo,
                                           DeviceIteminfo **opened = nullptr)
    {
        // Fails early with a clear text, since without a port the wait below could only run into
        // its limit.
        if (peer.port == 0)
            return ::testing::AssertionFailure() << "no device role";
        DeviceIteminfo *dev = openHttpDevicePage(page, peer.port);
        if (opened)
            *opened = dev;
        VideoControlBarManager *m = page.grid()->controlBar();
        enter(page.grid()->windows()[0]);
        m->OnPtzBtnClick(true);
        if (kvtest::waitUntil([&] { return m->ptzPage() == pageNo && m->ptzDialog()->isVisible(); }, 20000))
            return ::testing::AssertionSuccess();
        // Puts the role's log into the failure, as it shows which of the requests were made and
        // where the route broke off.
        return ::testing::AssertionFailure() << peer.dump().toStdString();
    }
    QNetworkAccessManager manager;
};

TEST_F(PtzRoute, open_ptz_on_a_live_window_and_press_and_release_up)
{
    PtzPeer peer({});
    KvPreview page;
    // Asserted as a result with a text, so that a failure prints the log of the role.
    ASSERT_TRUE(openPanelAt(page, peer, 2));
    VideoControlBarManager *m = page.grid()->controlBar();
    PTZControlWidgetVer2 *panel = m->ptzPanelVer2();
    // The state answer filled the preset table.
    ASSERT_TRUE(kvtest::waitUntil([&] { return panel->presetModel()->rowCount() == 2; }, 20000));
    // The middle of the speed range the role reports, which also has to turn up in the command
    // below.
    EXPECT_EQ(panel->ptzhorizontalSlider->value(), 4);
    QTest::mousePress(panel->PtzDisc, Qt::LeftButton, {}, QPoint(72, 12));
    QTest::mouseRelease(panel->PtzDisc, Qt::LeftButton, {}, QPoint(72, 12));
    // Opening the panel for a channel first stops a cruise of the previous one.
    auto upRequests = [&] {
        std::vector<QJsonObject> out;
        for (const QJsonObject &o : peer.requests("/API/PreviewChannel/PTZ/Control"))
            if (o.value("data").toObject().value("cmd").toString() == QLatin1String("Ptz_Cmd_Up"))
                out.push_back(o);
        return out;
    };
    // Waits until at least two have arrived; the next check then makes sure that there are not
    // more.
    ASSERT_TRUE(kvtest::waitUntil([&] { return upRequests().size() >= 2; }, 20000));
    const std::vector<QJsonObject> sent = upRequests();
    EXPECT_EQ(sent.size(), 2u);
    const QJsonObject start = sent[0].value("data").toObject();
    const QJsonObject stop = sent[1].value("data").toObject();
    EXPECT_EQ(sent[0].value("version").toString(), QStringLiteral("1.0"));
    EXPECT_EQ(start.value("cmd").toString(), QStringLiteral("Ptz_Cmd_Up"));
    EXPECT_EQ(start.value("state").toString(), QStringLiteral("Start"));
    EXPECT_EQ(start.value("channel").toString(), QStringLiteral("CH1"));
    EXPECT_EQ(start.value("speed").toInt(), 4);
    EXPECT_EQ(stop.value("cmd").toString(), QStringLiteral("Ptz_Cmd_Up"));
    EXPECT_EQ(stop.value("state").toString(), QStringLiteral("Stop"));
    // One question for the range was enough: neither the panel's opening nor the commands asked
    // again.
    EXPECT_EQ(peer.requests("/API/PreviewChannel/PTZ/Range").size(), 1u);
    m->ptzDialog()->grab().save(kvtest::pictureDir() + QStringLiteral("/ptz_panel_ver2.png"));
}

TEST_F(PtzRoute, a_refused_command_shows_nothing_and_a_refused_preset_the_devices_reason)
{
    // The role then refuses control commands with the given reason; the range and the state must
    // still work, or the panel would not open.
    PtzPeer peer({"--ptz-answer", "failed", "--ptz-reason", "PTZ locked by another user"});
    KvPreview page;
    DeviceIteminfo *dev = nullptr;
    ASSERT_TRUE(openPanelAt(page, peer, 2, &dev));
    VideoControlBarManager *m = page.grid()->controlBar();
    // Connected after the manager: it sees an answer once the manager has.
    QStringList answered;
    // Notes each answer as its type and the command it answers. Slots run in the order of their
    // connection, so once a note is there, the control bar has handled that answer already.
    QObject::connect(dev, &DeviceIteminfo::sendHttpObjSigPreviewPTZ, &page, [&](int type, QJsonObject obj, int) {
        answered << QStringLiteral("%1 %2").arg(type).arg(
            obj.value("vmssendobj").toObject().value("data").toObject().value("cmd").toString());
    });
    clearMessage();
    m->ptzNormalRes(1, true, 3, QStringLiteral("Ptz_Cmd_Up"));
    // Waiting for the answer itself is what makes the next check mean something: without it an
    // empty message could merely be too early.
    ASSERT_TRUE(kvtest::waitUntil([&] { return answered.contains(QStringLiteral("98 Ptz_Cmd_Up")); }, 20000))
        << peer.dump().toStdString();
    EXPECT_EQ(lastMessage(), QString()) << "a refused move shows nothing";
    // Operation 18 calls a preset. It is refused with the same text as the movement before, but
    // this time the text is shown.
    m->ptzPresetResVer2(0, 18, 0, 3, QStringLiteral("Gate"));
    EXPECT_TRUE(kvtest::waitUntil([&] { return lastMessage() == QStringLiteral("PTZ locked by another user"); }, 20000))
        << lastMessage().toStdString();
    EXPECT_EQ(peer.requests("/API/PreviewChannel/PTZ/Control").back().value("data").toObject().value("cmd").toString(),
              QStringLiteral("Ptz_Cmd_CallPreset"));
}

// The lens panel of a camera without a direction disc: the device's lens
// state is asked, its progress polled one request at a time while the panel
// is shown, and a zoom button's press and release go out as a step start and
// stop with the panel's own step and slider values.
TEST_F(PtzRoute, the_lens_panel_polls_the_progress_and_steps_the_zoom)
{
    PtzPeer peer({"--ptz-panel", "lens"});
    KvPreview page;
    ASSERT_TRUE(openPanelAt(page, peer, 0));
    VideoControlBarManager *m = page.grid()->controlBar();
    const QString progress = QStringLiteral("/API/PreviewChannel/PTZ/Control/Progress");
    // Each answer asks again: a second request shows the poll goes on.
    ASSERT_TRUE(kvtest::waitUntil([&] { return peer.requests(progress).size() >= 2; }, 20000))
        << peer.dump().toStdString();
    EXPECT_EQ(peer.requests(progress).front(), parse(R"({"version":"1.0","data":{"channel":"CH1"}})"));
    const std::vector<QJsonObject> gets = peer.requests("/API/PreviewChannel/PTZ/Get");
    ASSERT_FALSE(gets.empty()) << "the lens state is asked on opening";
    EXPECT_EQ(gets.front().value("data").toObject(), parse(R"({"channel":"CH1"})"));
    // The message types the control bar used for a path. They are not in the role's log, so they
    // are taken from the observer of the fixture.
    auto typesOf = [&](const QString &path) {
        QList<int> out;
        for (const Post &p : posts)
            if (p.path == path)
                out << p.type;
        return out;
    };
    EXPECT_TRUE(typesOf("/API/PreviewChannel/PTZ/Get").contains(254));
    // Every progress request has to carry type 126, or its answer would be handled as something
    // else.
    for (int type : typesOf(progress))
        EXPECT_EQ(type, 126);

    previewPTZ *lens = m->ptzLensPanel();
    ASSERT_TRUE(lens->m_pBtnZoStepAdd->isEnabled());
    // Chosen so that it differs from the default step of 1, which shows that the panel's own value
    // is sent.
    lens->m_CBxZoStepNum->setCurrentIndex(1); // a step of 5
    // A click without a hold: the panel waits for the rest of the minimum press time in real time
    // here, as no false clock is set.
    QTest::mousePress(lens->m_pBtnZoStepAdd, Qt::LeftButton);
    QTest::mouseRelease(lens->m_pBtnZoStepAdd, Qt::LeftButton);
    auto zoomRequests = [&] {
        std::vector<QJsonObject> out;
        for (const QJsonObject &o : peer.requests("/API/PreviewChannel/PTZ/Control"))
            if (o.value("data").toObject().value("cmd").toString() == QLatin1String("Ptz_Cmd_ZoomAdd"))
                out.push_back(o.value("data").toObject());
        return out;
    };
    ASSERT_TRUE(kvtest::waitUntil([&] { return zoomRequests().size() >= 2; }, 20000)) << peer.dump().toStdString();
    const std::vector<QJsonObject> zoom = zoomRequests();
    EXPECT_EQ(zoom[0].value("state").toString(), QStringLiteral("Start"));
    EXPECT_EQ(zoom[1].value("state").toString(), QStringLiteral("Stop"));
    EXPECT_EQ(zoom[0].value("zoom_step").toInt(), 5);
    // The slider moves once more on the release, before the stop is sent, so the stop carries the
    // position that the slider has kept since.
    EXPECT_EQ(zoom[1].value("zoom_slider").toInt(), lens->m_HSZoStep->value());
    EXPECT_EQ(zoom[0].value("channel").toString(), QStringLiteral("CH1"));
    const QList<int> control = typesOf("/API/PreviewChannel/PTZ/Control");
    // Exactly one start and one stop; the poll has a path of its own and is not counted here.
    EXPECT_EQ(control, (QList<int>{127, 128}));
    // The step locked the panel; the device's next progress answer frees it.
    EXPECT_TRUE(kvtest::waitUntil([&] { return lens->m_pBtnZoStepAdd->isEnabled(); }, 20000));
    m->ptzDialog()->grab().save(kvtest::pictureDir() + QStringLiteral("/ptz_panel_lens.png"));

    // Closing the panel ends the poll once the outstanding answer is in.
    m->ptzDialog()->hide();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !m->progressPending() && !m->progressTimer()->isActive(); }, 30000));
    const size_t asked = peer.requests(progress).size();
    // Asked for directly, the progress request is refused as well, because the check for a visible
    // panel is made with each request and not just by the timer.
    m->GetProgressPtzStat();
    EXPECT_EQ(peer.requests(progress).size(), asked);
    EXPECT_FALSE(m->progressPending()) << "no progress request while the panel is hidden";
}

} // namespace

// ---- the live window's device requests --------------------------------------------------------

namespace {

TEST(TagDate, device_formats_and_an_unknown_one)
{
    struct Case {
        // The name of the format as the device writes it; the case of the letters counts, as the
        // last row shows.
        const char *format;
        const char *date;
        bool ok;
        QDate expected;
    };
    // The first three rows are the same day in the three known formats, so a mix-up of day and
    // month would give another date.
    const Case cases[] = {{"DD/MM/YYYY", "31/12/2023", true, QDate(2023, 12, 31)},
                          {"MM/DD/YYYY", "12/31/2023", true, QDate(2023, 12, 31)},
                          {"YYYY-MM-DD", "2023-12-31", true, QDate(2023, 12, 31)},
                          // Not a date of its format: no tag either.
                          {"DD/MM/YYYY", "12/31/2023", false, QDate()},
                          // An unknown format sends nothing, also for a date that would
                          // read as month/day/year: guessed, the tag could carry an
                          // invalid or a wrong date.
                          {"YYYY/MM/DD", "2023/12/31", false, QDate()},
                          {"", "31/12/2023", false, QDate()},
                          {"", "12/31/2023", false, QDate()},
                          {"mm/dd/yyyy", "12/31/2023", false, QDate()}};
    for (const Case &c : cases) {
        // Left empty, as a refused answer promises nothing about it; it is read only when the
        // result is true.
        QDateTime t;
        const bool ok = DeviceIteminfo::clockFromAnswer(
            QJsonObject{{"date", c.date}, {"time", "23:59:58"}, {"date_format", c.format}}, t);
        EXPECT_EQ(ok, c.ok) << c.format << " " << c.date;
        if (c.ok) {
            EXPECT_EQ(t.date(), c.expected);
            EXPECT_EQ(t.time(), QTime(23, 59, 58));
            // Recording tags carry the date in this form whatever the device's own format is.
            EXPECT_EQ(t.date().toString("MM/dd/yyyy"), QStringLiteral("12/31/2023"));
        }
    }
}

TEST(ZeroChannel, choices_by_split_and_mode)
{
    struct Case {
        const char *name;
        const char *data;
        // True when the cell is to be enlarged, false when it is to go back to its place in the
        // grid.
        bool enlarge;
        // The clicked sub-picture, counted from 0 in reading order.
        int clicked;
        const char *request; // empty: none
        // Whether the window is also to switch between enlarged and normal on the screen, apart
        // from any request to the device.
        bool toggle;
    };
    // With a single picture there is nothing to choose, so nothing is sent. With four, a composite
    // turns into the clicked channel, and an enlarged channel goes back to the composite by naming
    // channel 200 with mode 0. A click outside the listed channels gives channel 1 here, and a
    // reply without a mode is treated as the composite.
    const Case cases[] = {
        {"one_picture_enlarged", R"({"split_mode":1,"preview_mode":1})", false, 0, "", true},
        {"one_picture_composite", R"({"split_mode":1,"preview_mode":0})", true, 0, "", false},
        {"enlarged_restore_only", R"({"split_mode":4,"preview_mode":1})", false, 0, "", true},
        {"enlarged_back_to_composite", R"({"split_mode":4,"preview_mode":1})", true, 0,
         R"({"encode_ch":200,"preview_mode":0})", true},
        {"click_third_outside_list", R"({"split_mode":4,"preview_mode":0,"chn_list":[1,2]})", false, 2,
         R"({"encode_ch":1,"preview_mode":1})", false},
        {"click_third_enlarge", R"({"split_mode":4,"preview_mode":0,"chn_list":[1,2]})", true, 2,
         R"({"encode_ch":1,"preview_mode":1})", true},
        {"click_second", R"({"split_mode":4,"chn_list":[5,6,7,8]})", false, 1, R"({"encode_ch":6,"preview_mode":1})",
         false},
    };
    for (const Case &c : cases) {
        const PreviewVideo::ZeroChnChoice z = PreviewVideo::zeroChannelChoice(parse(c.data), c.enlarge, c.clicked);
        // "No request" is compared as an empty object.
        EXPECT_EQ(z.request, parse(c.request)) << c.name;
        EXPECT_EQ(z.toggleCell, c.toggle) << c.name;
    }
}

// Over the media protocol the choice is a 32-byte record: its size, 1, the
// mode and the channel; 32 in the list names a sub-picture without a channel.
TEST(ZeroChannel, media_protocol_records_by_split_and_mode)
{
    struct Case {
        const char *name;
        const char *reply;
        bool enlarge;
        int clicked;
        int channel; // -1: no record
        int mode;
        bool toggle;
    };
    // The channel is looked up in the list at the clicked position: position 4 of nine holds 7,
    // position 3 of sixteen holds 15. An entry of 32, a position outside the list or a split that
    // has no layout gives no record. In those cases the cell is not toggled either, so screen and
    // device stay in step.
    const Case cases[] = {
        {"one_picture_enlarged", R"({"SplitMode":1,"PreviewMode":1})", true, 0, -1, 0, true},
        {"one_picture_composite", R"({"SplitMode":1,"PreviewMode":0})", true, 0, -1, 0, false},
        {"enlarged_restore_only", R"({"SplitMode":9,"PreviewMode":1})", false, 4, -1, 0, true},
        {"enlarged_back_to_composite", R"({"SplitMode":9,"PreviewMode":1})", true, 4, 200, 0, true},
        {"click_fifth_of_nine", R"({"SplitMode":9,"PreviewMode":0,"ChnList":[0,1,2,3,7,5,6,4,8]})", false, 4, 7, 1,
         false},
        {"click_of_sixteen_enlarging", R"({"SplitMode":16,"PreviewMode":0,"ChnList":[3,9,11,15]})", true, 3, 15, 1,
         true},
        {"empty_sub_picture", R"({"SplitMode":4,"PreviewMode":0,"ChnList":[1,32,2,3]})", true, 1, -1, 0, false},
        {"click_outside_the_list", R"({"SplitMode":4,"PreviewMode":0,"ChnList":[1,2]})", true, 2, -1, 0, false},
        {"split_without_mapping", R"({"SplitMode":5,"PreviewMode":0,"ChnList":[1,2,3,4,5]})", true, -1, -1, 0,
         false},
    };
    for (const Case &c : cases) {
        const PreviewVideo::ZeroChnRecord z = PreviewVideo::zeroChannelRecord(parse(c.reply), c.enlarge, c.clicked);
        EXPECT_EQ(z.toggleCell, c.toggle) << c.name;
        // Without a record the fields cannot be read, so these rows end here.
        if (c.channel < 0) {
            EXPECT_TRUE(z.record.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(z.record.size(), 32) << c.name;
        qint32 size = 0;
        // Copied byte by byte, since the data of a byte array need not be aligned for an integer.
        std::memcpy(&size, z.record.constData(), sizeof size);
        EXPECT_EQ(size, 32) << c.name;
        // The layout: bytes 0 to 3 hold the size, byte 4 is 1, byte 5 the mode and byte 6 the
        // channel. The last check makes sure that the other 25 are zero, so that no leftover
        // memory is sent to a device.
        EXPECT_EQ(quint8(z.record.at(4)), 1) << c.name;
        EXPECT_EQ(quint8(z.record.at(5)), c.mode) << c.name;
        EXPECT_EQ(quint8(z.record.at(6)), c.channel) << c.name;
        EXPECT_EQ(z.record.mid(7), QByteArray(25, '\0')) << c.name;
    }
}

// A double click on a zero channel over the media protocol asks its state;
// the answer (remote test 336) becomes the choice of the clicked sub-picture,
// sent as device message 336 through the parameter worker.
TEST_F(PtzBar, a_zero_channel_over_the_media_protocol_sends_the_clicked_sub_picture)
{
    // The faked call runs on the worker's thread while the test reads the list on its own, so both
    // take this lock.
    QMutex sentMutex;
    std::vector<std::pair<quint32, QByteArray>> sent;
    // The script replaces the fake's answer to this call and keeps a copy of the data, as the
    // pointer is only good while the call lasts.
    FakeSdk::instance().script("kv_send_simple_command", [&](FakeCall &c) {
        auto *p = static_cast<simple_command_param *>(c.pointers.at(1));
        QMutexLocker lock(&sentMutex);
        sent.emplace_back(p->command, QByteArray(static_cast<const char *>(p->data), p->data_length));
        return std::intptr_t(0);
    });
    KvPreview page;
    page.resize(1000, 700);
    page.show();
    DeviceIteminfo *dev = addZeroChannelDevice(9, 4);
    // 2 selects the media protocol, on which the state is asked through the remote test instead of
    // HTTP.
    dev->m_realProtocol = 2;
    page.grid()->openChannel(addChannel(dev, 3));
    settleWorker();
    PreviewVideoFrame *f = page.grid()->windows()[0];
    page.grid()->setSelectedVideo(f);
    PreviewVideo *v = f->video();
    ASSERT_TRUE(v->isPlaying());
    // A press in the lower right quarter of a four-picture composite.
    v->setLastPressPoint(QPoint(v->width() * 3 / 4, v->height() * 3 / 4));
    page.grid()->maxmizeOrRestoreVideo(false);
    // Only the question has gone out so far. The choice depends on the split and the list in the
    // device's answer.
    ASSERT_EQ(FakeSdk::instance().count("kv_remote_test"), 1);
    const FakeCall test = FakeSdk::instance().callsOf("kv_remote_test").back();
    EXPECT_EQ(test.numbers.at(0), 336);
    // The callback and its user pointer are taken from the recorded call, so the test can answer
    // in the device's place.
    auto cb = reinterpret_cast<kv_remote_test_callback>(test.pointers.at(1));
    const QByteArray reply = R"({"SplitMode":4,"PreviewMode":0,"ChnList":[0,1,2,6]})";
    cb(336, reply.constData(), test.pointers.at(2));
    // Events have to be processed in the loop, because the reply is posted to the window first and
    // the window then hands its command to the worker.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            QMutexLocker lock(&sentMutex);
            return !sent.empty();
        },
        20000));
    QMutexLocker lock(&sentMutex);
    EXPECT_EQ(sent.front().first, 336u);
    // Channel 6 with mode 1, the single picture, built by the same function that the window uses.
    EXPECT_EQ(sent.front().second, PreviewVideo::zeroChannelRecordBytes(6, 1));
    // The request ends with its reply: its record is released.
    EXPECT_FALSE(kvDev::m_remotTest.contains(test.pointers.at(2)));
}

// A window that goes while its zero-channel state request waits ends the
// request: a reply that comes later finds no receiver to post to.
TEST_F(PtzBar, a_zero_channel_request_ends_with_its_window)
{
    // Both are kept outside the block, so that the device can still "answer" after the page is
    // gone.
    kv_remote_test_callback cb = nullptr;
    void *record = nullptr;
    {
        KvPreview page;
        page.resize(1000, 700);
        page.show();
        DeviceIteminfo *dev = addZeroChannelDevice(9, 4);
        dev->m_realProtocol = 2;
        page.grid()->openChannel(addChannel(dev, 3));
        settleWorker();
        PreviewVideoFrame *f = page.grid()->windows()[0];
        page.grid()->setSelectedVideo(f);
        ASSERT_TRUE(f->video()->isPlaying());
        page.grid()->maxmizeOrRestoreVideo(false);
        ASSERT_EQ(FakeSdk::instance().count("kv_remote_test"), 1);
        const FakeCall test = FakeSdk::instance().callsOf("kv_remote_test").back();
        cb = reinterpret_cast<kv_remote_test_callback>(test.pointers.at(1));
        record = test.pointers.at(2);
        // Makes sure that there was an open request at all before the window goes.
        ASSERT_TRUE(kvDev::m_remotTest.contains(record));
    }
    // The window's end has taken the request out of the table, which is what makes the late reply
    // below harmless.
    EXPECT_FALSE(kvDev::m_remotTest.contains(record));
    const QByteArray reply = R"({"SplitMode":4,"PreviewMode":0,"ChnList":[0,1,2,6]})";
    // The reply uses the old key. It has to be looked up before anything behind it is touched, and
    // here the lookup finds nothing.
    cb(336, reply.constData(), record);
    QCoreApplication::processEvents();
}

// Counts the parameter results (1027 to 1029) that reach any object but one.
class ParamResultWatch : public QObject {
public:
    // Installed on the application, so it sees the events of all objects, also of those the test
    // has no pointer to.
    explicit ParamResultWatch(QObject *spared) : m_spared(spared) { qApp->installEventFilter(this); }
    ~ParamResultWatch() override { qApp->removeEventFilter(this); }
    int seen = 0;

protected:
    // Runs before the receiver gets the event and always lets it pass; it only counts.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // One object is spared because its result is expected: the receiver of the query that
        // blocks the worker.
        const int type = int(event->type());
        if (watched != m_spared && (type == kvevent::ParamQueryResult || type == kvevent::ParamSetResult ||
                                    type == kvevent::SimpleCommandResult))
            ++seen;
        return false;
    }

private:
    // Used for comparing addresses only.
    QObject *m_spared;
};

// The parameter worker is held up by another device's query; meanwhile a
// live window (or its grid's control bar manager) asks its device, and the
// grid closes before the worker reaches that task. The device is still asked
// once the worker goes on, but no result is posted to the window or manager
// that is gone (the sanitizer build also checks that none is touched).
TEST_F(PtzBar, a_closed_grid_gets_no_result_of_a_request_still_waiting_for_the_worker)
{
    // "entered" tells the test that the worker is inside the blocked query, and "release" lets it
    // go on. Together they fix an order that would otherwise be left to chance.
    QSemaphore entered;
    QSemaphore release;
    // Only the query with the text "hold" stops the worker; every other query returns at once, the
    // one under test included.
    FakeSdk::instance().script("kv_query_param", [&](FakeCall &call) {
        if (call.texts.at(0) == "hold") {
            entered.release();
            release.acquire();
        }
        return std::intptr_t(0);
    });
    struct Case {
        const char *name;
        const char *deviceCall; // what the worker sends for the window
        // Makes the request on an open page; returns its receiver.
        std::function<QObject *(KvPreview &, DeviceIteminfo *&)> request;
    };
    const Case cases[] = {
        {"zero_channel_command", "kv_send_simple_command",
         [this](KvPreview &page, DeviceIteminfo *&dev) -> QObject * {
             dev = addZeroChannelDevice(9, 4);
             dev->m_realProtocol = 2;
             page.grid()->openChannel(addChannel(dev, 3));
             settleWorker();
             page.grid()->setSelectedVideo(page.grid()->windows()[0]);
             PreviewVideo *v = page.grid()->windows()[0]->video();
             v->setLastPressPoint(QPoint(v->width() * 3 / 4, v->height() * 3 / 4));
             page.grid()->maxmizeOrRestoreVideo(false);
             const FakeCall test = FakeSdk::instance().callsOf("kv_remote_test").back();
             auto cb = reinterpret_cast<kv_remote_test_callback>(test.pointers.at(1));
             cb(336, R"({"SplitMode":4,"PreviewMode":0,"ChnList":[0,1,2,6]})", test.pointers.at(2));
             QCoreApplication::processEvents(); // the state reaches the window, which sends its choice
             return v;
         }},
        {"lens_mode_set", "kv_set_param",
         [this](KvPreview &page, DeviceIteminfo *&dev) -> QObject * {
             dev = addDevice(10, 4, 1);
             page.grid()->openChannel(addChannel(dev, 0));
             settleWorker();
             PreviewVideo *v = page.grid()->windows()[0]->video();
             v->sendPTZ(QStringLiteral(R"({"AFMode":3,"PowerMode":1,"TDNAFSwitch":1})"));
             return v;
         }},
        {"lens_state_query", "kv_query_param",
         [this](KvPreview &page, DeviceIteminfo *&dev) -> QObject * {
             dev = addDevice(11, 4, 1);
             page.grid()->openChannel(addChannel(dev, 0));
             settleWorker();
             VideoControlBarManager *m = page.grid()->controlBar();
             page.grid()->windows()[0]->video()->getPTZ(m);
             return m;
         }},
    };
    kvDevWrap *wrap = kvDevWrap::getDevWrap();
    ASSERT_NE(wrap, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestReceiver holder;
        // Its address serves as the handle of another device, so the two tasks belong to different
        // devices.
        int other = 0;
        wrap->postQueryMsgToDev(0, &other, 1, QStringLiteral("hold"), &holder);
        // Goes on only when the worker is really held up. Otherwise the request might be done
        // before the page closes, and the test would prove nothing.
        ASSERT_TRUE(entered.tryAcquire(1, kvtest::deadlineMs(5000)));
        DeviceIteminfo *dev = nullptr;
        QObject *receiver = nullptr;
        int asked = 0;
        {
            KvPreview page;
            page.resize(1000, 700);
            page.show();
            receiver = c.request(page, dev);
            ASSERT_NE(dev, nullptr);
            // Counted while the worker is still held, so the request of this case is not in it
            // yet.
            asked = FakeSdk::instance().count(c.deviceCall);
            EXPECT_TRUE(wrap->existDevId(dev->m_conn->m_devHandle)); // waits behind the other device
            // The receiver is entered in the table of those that may still get a result. The
            // result is posted only to an object found there.
            EXPECT_TRUE(wrap->isIntab(receiver));
        }
        // The pointer is only used as a key here; the object itself is gone.
        EXPECT_FALSE(wrap->isIntab(receiver));
        // Set up after the page is closed, so the events of its closing are not counted.
        ParamResultWatch watch(&holder);
        release.release();
        // The device leaves the queue once its task is done, so from here on a result would have
        // been posted.
        ASSERT_TRUE(kvtest::waitUntil([&] { return !wrap->existDevId(dev->m_conn->m_devHandle); },
                                      kvtest::deadlineMs(5000)));
        QCoreApplication::processEvents();
        EXPECT_EQ(FakeSdk::instance().count(c.deviceCall), asked + 1) << "the device is still asked";
        EXPECT_EQ(watch.seen, 0);
        // The blocked query's own receiver is still there and does get its result, which shows
        // that results are delivered in general.
        EXPECT_EQ(holder.ofType(kvevent::ParamQueryResult).size(), 1);
        wrap->RemoveWebRemoteMap(&holder);
    }
}

TEST_F(PtzBar, play_reset_only_for_message_2_and_p2p_limit_stops_a_playing_window_only)
{
    KvPreview page;
    openPage(page, 3);
    PreviewVideo *v = page.grid()->windows()[0]->video();
    ASSERT_TRUE(v->isPlaying());
    // Messages other than 2 have to pass without effect; only 2 asks for the picture to be set up
    // again.
    for (unsigned char msg : {1, 3})
        v->recvpreviewmsg(msg);
    EXPECT_EQ(FakeSdk::instance().count("kv_play_reset"), 0);
    v->recvpreviewmsg(2);
    EXPECT_EQ(FakeSdk::instance().count("kv_play_reset"), 1);
    v->p2pTimeLimitReached();
    settleWorker();
    EXPECT_FALSE(v->isPlaying());
    // Counted after the first stop, so that the second call can be shown to add none.
    const int stops = FakeSdk::instance().count("kv_stop_preview");
    v->p2pTimeLimitReached(); // after the stop: nothing more
    settleWorker();
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_preview"), stops);
}

} // namespace

// ---- preset lists of foreign devices --------------------------------------------------------------

namespace {

// A device session whose preset query and rename the test scripts.
class PresetSession : public kvDev {
public:
    PresetSession() : kvDev(0) {}
    // Answers as the real call does when the buffer is too small: -6, with nothing copied. This is
    // what makes the caller ask again with more room.
    int queryParamConfig(const char *json, char *out, int size) override
    {
        queries.push_back({QByteArray(json), size});
        if (answer.size() > size)
            return -6;
        std::memcpy(out, answer.constData(), size_t(answer.size()));
        // The result is set apart from the data, so a test can give a failure along with an
        // answer.
        return result;
    }
    int setParamConfig(const char *json, char *out) override
    {
        // Copies a full record of fixed size out of the buffer, since the caller may free it
        // afterwards.
        renames.push_back({QByteArray(json), QByteArray(out, VideoControlBarManager::kMakerRecordBytes)});
        return 0;
    }
    QByteArray answer;
    // 0 is success; it applies only when the answer fits into the buffer.
    int result = 0;
    // Each query with the size of the buffer it offered, which is how the second, larger attempt
    // is seen.
    std::vector<std::pair<QByteArray, int>> queries;
    std::vector<std::pair<QByteArray, QByteArray>> renames;
};

// Builds a table in the maker's layout: records of fixed length, with the token as two bytes at
// offset 4 and the name at offset 8. Unused records stay zero, which the client takes as "no
// preset here".
QByteArray makerTable(const std::vector<std::pair<quint16, QByteArray>> &records)
{
    // All zero from the start, so a short name ends in a zero byte without one being written.
    QByteArray t(VideoControlBarManager::kMakerRecords * VideoControlBarManager::kMakerRecordBytes, '\0');
    for (size_t k = 0; k < records.size(); ++k) {
        char *r = t.data() + int(k) * VideoControlBarManager::kMakerRecordBytes;
        r[0] = '\x7f'; // kept as received
        std::memcpy(r + 4, &records[k].first, 2);
        std::memcpy(r + 8, records[k].second.constData(), size_t(records[k].second.size()));
        // Eight marked bytes at 40 to 47 of the name area. The rename field is 32 bytes long, so a
        // rename that writes too far would spoil them.
        std::memset(r + 8 + 40, 'Z', 8); // beyond the rename field: kept
    }
    return t;
}

class ForeignPresets : public PtzBar {
protected:
    // A device of the given factory type with a scripted session.
    DeviceIteminfo *foreignDevice(quint64 id, int factory, PresetSession *&session)
    {
        DeviceIteminfo *dev = addDevice(id, 3, 1);
        dev->m_factoryType = factory;
        session = new PresetSession;
        // The session the fixture made is deleted and the scripted one takes its place in the
        // device; the pointer handed back is only for looking at what it recorded.
        delete dev->m_conn;
        dev->m_conn = session;
        addChannel(dev, 0);
        return dev;
    }
};

TEST_F(ForeignPresets, an_onvif_list_over_50000_bytes_is_asked_again_with_100000)
{
    KvPreview page;
    PresetSession *s = nullptr;
    DeviceIteminfo *dev = foreignDevice(7, 3, s);
    // Three presets, but six positions are announced below, so the list has to be filled up.
    QJsonArray presets;
    for (int i = 1; i <= 3; ++i)
        presets.append(QJsonObject{{"name", QStringLiteral("north gate %1").arg(i)}, {"token", QString::number(i)}});
    // The filler takes the answer over the first buffer of 50000 bytes while it still fits into
    // the second of 100000.
    QJsonObject data{{"presets", presets}, {"max presets", 6}, {"filler", QString(60000, QLatin1Char('x'))}};
    s->answer = QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact);
    ASSERT_GT(s->answer.size(), 50000);
    VideoControlBarManager *m = page.grid()->controlBar();
    m->getCruisePreset(dev, 0);
    settleDeviceJobs();
    ASSERT_EQ(s->queries.size(), 2u);
    EXPECT_EQ(s->queries[0].second, 50000);
    EXPECT_EQ(s->queries[1].second, 100000);
    EXPECT_EQ(parse(s->queries[0].first.toStdString()), parse(R"({"type":"PTZPreset","flag":0,"channel":0})"));
    presetCruiseModel *model = m->ptzPanel()->presetModel();
    // One row per announced position. The presets sit at their token, and a position without one
    // is shown as "point" and its number, as row 3 shows.
    ASSERT_EQ(model->rowCount(), 6);
    EXPECT_EQ(model->getNameByRow(0), QStringLiteral("north gate 1"));
    EXPECT_EQ(model->getNameByRow(3), QStringLiteral("point 4"));
    // Without "max presets" the list comes in order; a broken answer keeps the view.
    s->answer = R"({"data":{"presets":[{"name":"a","token":"9"}]}})";
    s->queries.clear();
    m->getCruisePreset(dev, 0);
    settleDeviceJobs();
    EXPECT_EQ(model->rowCount(), 1);
    s->answer = "{broken";
    m->getCruisePreset(dev, 0);
    settleDeviceJobs();
    // Two queries, one for each of the two answers: a broken answer is not a reason to ask again
    // with a larger buffer.
    EXPECT_EQ(s->queries.size(), 2u);
    EXPECT_EQ(model->rowCount(), 1);
}

TEST_F(ForeignPresets, maker_table_names_in_utf8_or_gbk_and_renames_stay_with_their_device)
{
    KvPreview page;
    PresetSession *maker = nullptr;
    PresetSession *onvif = nullptr;
    DeviceIteminfo *makerDev = foreignDevice(8, 1, maker);
    foreignDevice(9, 3, onvif);
    const QByteArray gbkName = QTextCodec::codecForName("GBK")->fromUnicode(QString::fromUtf8("大门"));
    // The three names are plain, in GBK and in UTF-8. The client has to tell the two encodings
    // apart by the bytes, because the table does not say which one is used. Token 3 and 4 are left
    // out.
    maker->answer = makerTable({{1, "Gate"}, {2, gbkName}, {5, QString::fromUtf8("Café").toUtf8()}});
    VideoControlBarManager *m = page.grid()->controlBar();
    m->getCruisePreset(makerDev, 0);
    settleDeviceJobs();
    presetCruiseModel *model = m->ptzPanel()->presetModel();
    // The full table of 300 positions, with each name in the row of its token less one: token 5 is
    // in row 4.
    ASSERT_EQ(model->rowCount(), 300);
    EXPECT_EQ(model->getNameByRow(0), QStringLiteral("Gate"));
    EXPECT_EQ(model->getNameByRow(1), QString::fromUtf8("大门"));
    EXPECT_EQ(model->getNameByRow(4), QString::fromUtf8("Café"));

    // A rename made while an ONVIF camera is selected finds nothing of the
    // maker's table (it used to send the maker's record to the camera).
    page.resize(800, 600);
    page.show();
    // The ONVIF camera is opened in the first window. The channel numbers of the fixture are the
    // device's number times 100 plus 1.
    page.grid()->setSelectedVideo(page.grid()->windows()[0]);
    page.grid()->openChannel(channelsById.value(901));
    settleWorker();
    page.grid()->setSelectedVideo(page.grid()->windows()[0]);
    // Token 1 exists in the maker's table, so only the device selected now can be the reason why
    // nothing is sent.
    m->changehikPresetInfo(1, QStringLiteral("Door"));
    settleDeviceJobs();
    EXPECT_TRUE(onvif->renames.empty());
    EXPECT_TRUE(maker->renames.empty());

    page.grid()->setSelectedVideo(page.grid()->windows()[1]);
    page.grid()->openChannel(channelsById.value(801));
    settleWorker();
    page.grid()->setSelectedVideo(page.grid()->windows()[1]);
    // Token 3 lies inside the table, but no record carries it. Nothing must be sent, as there is
    // no record to change.
    m->changehikPresetInfo(3, QStringLiteral("nobody"));
    settleDeviceJobs();
    EXPECT_TRUE(maker->renames.empty()) << "no record carries token 3";
    // Fifteen letters of two bytes and four of one make 34 bytes for a field of 32, so the last
    // two letters have to go.
    const QString longName = QString(15, QChar(0x00e9)) + QStringLiteral("xyzw"); // 30 bytes + 4
    m->changehikPresetInfo(2, longName);
    settleDeviceJobs();
    ASSERT_EQ(maker->renames.size(), 1u);
    EXPECT_EQ(parse(maker->renames[0].first.toStdString()), parse(R"({"type":"PTZPreset","channel":0})"));
    const QByteArray record = maker->renames[0].second;
    // The record goes back as it came, apart from the name: the first byte and the marked bytes
    // behind the field are untouched.
    EXPECT_EQ(record.at(0), '\x7f');
    // Read as a text that ends at the first zero byte, which stands right after the 32 bytes of
    // the field.
    EXPECT_EQ(QByteArray(record.constData() + 8), (QString(15, QChar(0x00e9)) + QStringLiteral("xy")).toUtf8());
    EXPECT_EQ(record.mid(8 + 40, 8), QByteArray(8, 'Z'));
    // The client's own copy of the table is changed as well, so a second rename starts from the
    // new name. 104 is the length of a record, and token 2 sits in the second one.
    EXPECT_EQ(m->presetTableOf(makerDev).mid(104 + 8, 32), record.mid(8, 32));
}

TEST_F(ForeignPresets, a_second_maker_gets_an_empty_buffer_and_no_list)
{
    KvPreview page;
    PresetSession *s = nullptr;
    DeviceIteminfo *dev = foreignDevice(10, 2, s);
    // The empty answer fits even into a buffer of no size, so the query succeeds.
    s->answer.clear();
    VideoControlBarManager *m = page.grid()->controlBar();
    m->getCruisePreset(dev, 0);
    settleDeviceJobs();
    ASSERT_EQ(s->queries.size(), 1u);
    // The query itself is still made, but without room for an answer, and the view stays empty.
    EXPECT_EQ(s->queries[0].second, 0);
    EXPECT_EQ(m->ptzPanel()->presetModel()->rowCount(), 0);
}

} // namespace

// ---- fisheye window ------------------------------------------------------------------------------

namespace {

class Fisheye : public PtzBar {};

TEST_F(Fisheye, mouse_positions_are_fractions_of_the_picture)
{
    DeviceIteminfo *dev = addDevice(1, 3, 1);
    kvChannelData *ch = addChannel(dev, 0);
    // The window opens a session of its own for the channel, which the test has to end by stopping
    // the preview.
    FisheyeWidget w(ch);
    ASSERT_NE(w.session(), nullptr);
    // Its PTZ panel is kept hidden and carries no preset or cruise area.
    auto *panel = w.findChild<PTZControlWidget *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(panel->PTZwidget->isHidden());
    // The minimum size is removed first, or the widget could not be made 800 x 400 and the
    // fractions would come out differently.
    w.videoWidget()->setMinimumSize(0, 0);
    w.videoWidget()->resize(800, 400);
    // 200 of 800 and 100 of 400 both give 0.25.
    QTest::mousePress(w.videoWidget(), Qt::LeftButton, {}, QPoint(200, 100));
    QTest::mouseRelease(w.videoWidget(), Qt::LeftButton, {}, QPoint(700, 300));
    // The wheel event is at (10, 10), yet the request reports the pressed place too: positions
    // come from the last press or move, not from the wheel.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(w.videoWidget(), &wheel);
    std::vector<QJsonObject> sent;
    for (const FakeCall &c : FakeSdk::instance().callsOf("kv_fisheye_mouse_control"))
        sent.push_back(parse(c.texts.at(0)));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], parse(R"({"mouse flag":"mouse lbutton down","mouse x":0.25,"mouse y":0.25})"));
    EXPECT_EQ(sent[1], parse(R"({"mouse flag":"mouse lbutton up","mouse x":0.25,"mouse y":0.25})"))
        << "a release without a move reports the pressed place";
    EXPECT_EQ(sent[2], parse(R"({"mouse flag":"mouse wheel","mouse x":0.25,"mouse y":0.25,"mouse delta":120})"));
    // A picture without a size gives 0 instead of dividing by zero, and without a flag name that
    // key is left out.
    EXPECT_EQ(FisheyeWidget::mouseRequest(nullptr, QPoint(1, 1), QSize(0, 0)),
              parse(R"({"mouse x":0,"mouse y":0})"));
    w.stopPreview();
}

TEST_F(Fisheye, relay_time_limit_only_for_short_relayed_p2p_ids_and_it_stops_once)
{
    struct Case {
        // Decides together with the relay mode. The prefix counts in either case of the letters,
        // and a long number is not limited.
        const char *id;
        bool relay;
        bool limited;
    };
    const Case cases[] = {{"KvV123456", true, true},
                          {"kvv123456", true, true},
                          {"KvV1234567890123456789", true, false},
                          {"KvV123456", false, false},
                          {"ABC123456", true, false}};
    quint64 id = 1;
    for (const Case &c : cases) {
        // A new device for each case, as the decision is made when the window is built.
        DeviceIteminfo *dev = addDevice(id, 3, 1);
        dev->m_p2pId = QString::fromLatin1(c.id);
        dev->m_relayMode = c.relay;
        FisheyeWidget w(addChannel(dev, 0));
        EXPECT_EQ(w.relayTimer()->isActive(), c.limited) << c.id << c.relay;
        if (c.limited) {
            EXPECT_EQ(w.relayTimer()->interval(), FisheyeWidget::kRelayLimitMs);
            // Counted before the time-out, since windows of earlier cases have been stopped
            // already.
            const int stops = FakeSdk::instance().count("kv_stop_preview");
            // Fires the limit by hand. The session is then gone, so stopping again on closing must
            // find nothing to do.
            QMetaObject::invokeMethod(w.relayTimer(), "timeout", Qt::DirectConnection);
            EXPECT_EQ(w.session(), nullptr);
            EXPECT_EQ(FakeSdk::instance().count("kv_stop_preview"), stops + 1);
            w.stopPreview(); // closing afterwards stops nothing twice
            EXPECT_EQ(FakeSdk::instance().count("kv_stop_preview"), stops + 1);
        } else {
            w.stopPreview();
        }
        ++id;
    }
}

TEST_F(Fisheye, selector_state_round_trip_and_an_out_of_range_mount)
{
    DeviceIteminfo *dev = addDevice(1, 3, 1);
    FisheyeWidget w(addChannel(dev, 0));
    btnStatus_s in;
    in.mountIdx = 2;
    // One remembered button per mount, plus the mount that is shown. 99 is no button of its row
    // and falls back to 0, while its neighbours keep their values.
    in.combIdx[0] = 12;
    in.combIdx[1] = 99; // out of range: the first button
    in.combIdx[2] = 3;
    in.combIdx[3] = 7;
    w.setBtnStatus(in);
    btnStatus_s out;
    w.getBtnStatus(out);
    EXPECT_EQ(out.mountIdx, 2);
    EXPECT_EQ(out.combIdx[0], 12);
    EXPECT_EQ(out.combIdx[1], 0);
    EXPECT_EQ(out.combIdx[2], 3);
    EXPECT_EQ(out.combIdx[3], 7);
    // Only the mount is changed and the same state is set again; the unknown number leads to mount
    // 0 and not to leaving mount 2 on show.
    in.mountIdx = 7;
    w.setBtnStatus(in);
    w.getBtnStatus(out);
    EXPECT_EQ(out.mountIdx, 0) << "an unknown mount clicks the ceiling";
    // A view click asks for its mode; the PTZ commands of the window reach the session.
    QSignalSpy spy(w.modeWidget(), &KvFisheyeModeWidget::setFisheyeModeReq);
    w.modeWidget()->m_wallBtnList.at(2)->click();
    ASSERT_EQ(spy.count(), 1);
    // Type 1 is "up" and goes out; 16 belongs to the presets, which this window does not offer, so
    // the single call found below is the first one.
    w.ptzNormalRes(1, true, 5);
    w.ptzNormalRes(16, true, 5);
    const std::vector<FakeCall> ptz = FakeSdk::instance().callsOf("kv_fisheye_ptz_control");
    ASSERT_EQ(ptz.size(), 1u);
    EXPECT_EQ(parse(ptz[0].texts.at(0)), parse(R"({"flag":"start","speed":5,"operation":"up"})"));
    w.stopPreview();
}

} // namespace

// The state answer shows the 3D mode of the window the panel serves, not of
// the window the bar has moved over since.
TEST_F(PtzBarHttp, the_state_answer_shows_the_3d_mode_of_the_selected_window)
{
    KvPreview page;
    DeviceIteminfo *dev = openHttpPage(page);
    openPanel(page, dev, R"({"channel":"CH1","ptz_version":"2.0","ptz_direction_control":{"a":1}})");
    VideoControlBarManager *m = page.grid()->controlBar();
    ASSERT_EQ(m->ptzPage(), 2);
    PreviewVideoFrame *selected = page.grid()->windows()[0];
    ASSERT_EQ(m->selectedWindow(), selected);
    // Switches the rectangle mode on for the selected window's picture only.
    selected->video()->setBoolPtzRect(true);
    // Moves the control bar over the other window. The bar now has two windows in mind, the
    // hovered and the selected one, and the state answer has to use the selected.
    enter(page.grid()->windows()[1]);
    ASSERT_EQ(m->hoveredWindow(), page.grid()->windows()[1]);
    ASSERT_FALSE(page.grid()->windows()[1]->video()->is3DPosition());
    emit dev->sendHttpObjSigPreviewPTZ(186, parse(R"({"result":"success","data":{"speed":3}})"), 0);
    EXPECT_TRUE(m->ptzPanelVer2()->is3dPosition());
    EXPECT_TRUE(m->ptzPanelVer2()->btn_3dPostion->isChecked());
    // Switches the mode off again before the page closes.
    selected->video()->setBoolPtzRect(false);
}

// ---- 3D positioning of the control bar --------------------------------------------------------------

namespace {

TEST_F(PtzBarHttp, own_3d_positioning_scales_to_the_range_answer)
{
    KvPreview page;
    DeviceIteminfo *dev = openHttpPage(page);
    // The device reports its own 3D positioning for channel 0.
    if (dev->m_paramWrap->m_chnInfoList.isEmpty())
        dev->m_paramWrap->m_chnInfoList << new ChnStatusInfo;
    dev->m_paramWrap->m_chnInfoList[0]->ptz3D = true;
    VideoControlBarManager *m = page.grid()->controlBar();
    PreviewVideoFrame *f = page.grid()->windows()[0];
    enter(f);
    page.grid()->setSelectedVideo(f);
    // Needs the hovered and the selected window to be the same one, which the two lines above see
    // to.
    m->On3DPostionClick(); // asks the range, the window draws rectangles
    ASSERT_TRUE(f->video()->is3DPosition());
    ASSERT_EQ(m->ptzPage(), -1);
    // With 3D positioning on, the range answer is used for its coordinates and chooses no page.
    emit dev->sendHttpObjSigPreviewPTZ(
        97, parse(R"({"result":"success","data":{"channel":"CH1","x1":{"min":0,"max":8192},"y1":{"min":0,"max":8192}}})"),
        0);
    EXPECT_EQ(m->ptzPage(), -1) << "a 3D range answer opens no panel";
    posts.clear();
    // A QRect of width 200 from x = 100 ends at 299, and from y = 50 at 249. Scaled: 100 * 8192 /
    // 1280 = 640, 50 * 8192 / 720 = 568.9 gives 568, 299 gives 1913 and 249 gives 2833.
    m->Set3DPostion(QRect(100, 50, 200, 200), 1280, 720, 0);
    // The same rectangle drawn from the bottom right, so the two corners change places.
    m->Set3DPostion(QRect(100, 50, 200, 200), 1280, 720, 2);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].type, 98);
    EXPECT_EQ(posts[0].data, parse(R"({"channel":"CH1","cmd":"Ptz_3DPosition","state":"Stop",
                                       "x1":640,"y1":568,"x2":1913,"y2":2833})"));
    EXPECT_EQ(posts[1].data.value("x1").toInt(), 1913);
    EXPECT_EQ(posts[1].data.value("y1").toInt(), 2833);
    // Switching the mode off disconnects the device's answers.
    m->On3DPostionClick();
    EXPECT_FALSE(f->video()->is3DPosition());
    // The answer would open the newer panel if the control bar were still listening.
    emit dev->sendHttpObjSigPreviewPTZ(
        97, parse(R"({"result":"success","data":{"channel":"CH1","ptz_version":"2.0","ptz_direction_control":{"a":1}}})"), 0);
    EXPECT_EQ(m->ptzPage(), -1);
}

} // namespace

// ---- HTTP requests by page and command; preset rows of the older panel -----------------------------

namespace {

TEST_F(PtzBarHttp, message_types_and_bodies_by_page)
{
    KvPreview page;
    DeviceIteminfo *dev = openHttpPage(page);
    VideoControlBarManager *m = page.grid()->controlBar();
    enter(page.grid()->windows()[0]);
    m->OnPtzBtnClick(true);
    // Page 0: the lens panel's own values; only its commands go out (the
    // progress request that follows needs the device's HTTP client).
    emit dev->sendHttpObjSigPreviewPTZ(97, parse(R"({"result":"success","data":{"channel":"CH1"}})"), 0);
    ASSERT_EQ(m->ptzPage(), 0);
    struct Case {
        const char *cmd;
        bool press;
        // The message type the command is sent with, which decides how its answer will be handled.
        int type; // 0: nothing posted
        bool state;
    };
    // On the lens page a step is 127 on the press and 128 on the release, positions and the
    // default button are 130, and refresh is 255. A direction command has no meaning there and is
    // dropped.
    const Case lens[] = {{"Ptz_Cmd_ZoomAdd", true, 127, true},   {"Ptz_Cmd_ZoomAdd", false, 128, true},
                         {"Ptz_Cmd_FocusMinus", true, 127, true}, {"Ptz_Btn_Default", true, 130, true},
                         {"Ptz_Zoom_Position", false, 130, false}, {"Ptz_Btn_Refresh", true, 255, false},
                         {"Ptz_Cmd_Up", true, 0, true}};
    for (const Case &c : lens) {
        posts.clear();
        // The type number is 0 throughout: on the HTTP way the command name decides.
        m->ptzNormalRes(0, c.press, 5, QLatin1String(c.cmd));
        const bool sent = c.type != 0;
        ASSERT_EQ(posts.size(), sent ? 1u : 0u) << c.cmd;
        if (!sent)
            continue;
        const QJsonObject d = posts[0].data;
        EXPECT_EQ(posts[0].type, c.type) << c.cmd;
        EXPECT_EQ(d.value("zoom_step").toInt(), 1) << "the step box's value";
        EXPECT_EQ(d.value("zoom_slider").toInt(), m->ptzLensPanel()->m_HSZoStep->value());
        EXPECT_EQ(d.contains("state"), c.state) << c.cmd;
    }
    // Page 2: lens defaults; the PTZ reset goes as a preset request, without "state".
    emit dev->sendHttpObjSigPreviewPTZ(
        97, parse(R"({"result":"success","data":{"channel":"CH1","ptz_version":"2.0","ptz_direction_control":{"a":1}}})"), 0);
    ASSERT_EQ(m->ptzPage(), 0) << "the panel is open: a later range answer is for 3D positioning";
    m->OnPtzBtnClick(true);
    emit dev->sendHttpObjSigPreviewPTZ(
        97, parse(R"({"result":"success","data":{"channel":"CH1","ptz_version":"2.0","ptz_direction_control":{"a":1}}})"), 0);
    ASSERT_EQ(m->ptzPage(), 2);
    posts.clear();
    // Six calls, four requests: the preset operation 26 and the coaxial diagonal 2 have no
    // counterpart and are dropped. 5 is the centre and becomes the menu key.
    m->ptzNormalRes(0, true, 6, QStringLiteral("Ptz_QuickUse_PtzReset"));
    m->ptzNormalRes(1, false, 6, QStringLiteral("Ptz_Cmd_Up"));
    m->ptzPresetResVer2(2, 18, 0, 6, QStringLiteral("Gate"));
    m->ptzPresetResVer2(2, 26, 0, 6, QStringLiteral("Gate"));
    m->ptzUtcProtocol(2, QStringLiteral("COAX1"));
    m->ptzUtcProtocol(5, QStringLiteral("COAX1"));
    ASSERT_EQ(posts.size(), 4u);
    EXPECT_EQ(posts[0].type, 187);
    EXPECT_EQ(posts[0].data, parse(R"({"channel":"CH1","cmd":"Ptz_QuickUse_PtzReset","speed":6,"zoom_step":1,
        "zoom_slider":50,"focus_step":1,"focus_slider":50})"));
    EXPECT_EQ(posts[1].type, 98);
    EXPECT_EQ(posts[1].data.value("state").toString(), QStringLiteral("Stop"));
    EXPECT_EQ(posts[2].type, 187);
    EXPECT_EQ(posts[2].data.value("preset_point_no").toInt(), 3);
    EXPECT_EQ(posts[2].data.value("preset_point_time").toInt(), 15) << "no time: the default dwell";
    // A coaxial body has neither a speed nor lens values, only the key and the protocol chosen in
    // the panel.
    EXPECT_EQ(posts[3].data, parse(R"({"channel":"CH1","utc_cmd":"Coax_Cmd_Menu","utc_protocol":"COAX1"})"));
    // A successful preset answer asks the state again; a refused one shows its reason.
    posts.clear();
    // The device keeps the newer panel's presets, so after a change the panel reads them again
    // instead of changing its own copy.
    emit dev->sendHttpObjSigPreviewPTZ(187, parse(R"({"result":"success"})"), 0);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].type, 186);
    clearMessage();
    emit dev->sendHttpObjSigPreviewPTZ(187, parse(R"({"result":"failed","reason":"no such preset"})"), 0);
    EXPECT_EQ(lastMessage(), QStringLiteral("no such preset"));
    // Saves say so.
    emit dev->sendHttpObjSigPreviewPTZ(
        98, parse(R"({"result":"success","vmssendobj":{"data":{"channel":"CH1","cmd":"Ptz_Tour_Save"}}})"), 0);
    EXPECT_EQ(lastMessage(), LoadStringFromID(VideoControlBarManager::kMsgSaved));
}

// The Mirad edition keeps the restore, auto-focus and refresh buttons away
// for a direct login to one of its listed recorder models, even when the
// device's range answer offers them.
TEST_F(Ver2, mirad_recorders_of_a_direct_login_show_no_restore_focus_or_refresh)
{
    DeviceIteminfo *dev = addDevice(1, 3, 1);
    dev->m_paramWrap->m_DeviceNameType = QStringLiteral("MR-NVR-K8");
    KvAppSettings *settings = KvAppSettings::instance();
    const bool mirad = settings->isMirad;
    // The settings file of the client. The model list is read from there, so that it can be
    // changed without a new program.
    QSettings *store = KvAppSettingItemBase::settings();
    ASSERT_NE(store, nullptr);
    const QString key = QStringLiteral("edition/miradPtzFocusHiddenModels");
    store->setValue(key, QStringList{QStringLiteral("MR-NVR-K4"), QStringLiteral("MR-NVR-K8")});
    // The device of the direct login, whose model name is compared with the list.
    env.direct = dev;
    const QJsonObject range{{"btn_default", QJsonObject{{"a", 1}}},
                            {"btn_autofocus", QJsonObject{{"a", 1}}},
                            {"btn_refresh", QJsonObject{{"a", 1}}}};
    struct Case {
        const char *name;
        bool mirad;
        // 1 is a direct login to a device and 0 an account login.
        int loginType;
        const char *model;
        bool shown;
    };
    // The last row meets all three conditions; each of the others breaks exactly one, so every
    // condition is shown to be needed.
    for (const Case &c : {Case{"other edition", false, 1, "MR-NVR-K8", true},
                          Case{"account login", true, 0, "MR-NVR-K8", true},
                          Case{"unlisted model", true, 1, "MR-NVR-K16", true},
                          Case{"listed model", true, 1, "MR-NVR-K8", false}}) {
        SCOPED_TRACE(c.name);
        settings->isMirad = c.mirad;
        Model_ServiceLocator::kv_nLoginType = c.loginType;
        dev->m_paramWrap->m_DeviceNameType = QString::fromLatin1(c.model);
        // Built after the settings are made, for each case anew, so no button state is carried
        // over.
        PTZControlWidget panel;
        panel.show();
        panel.analyPTZData(range);
        for (QPushButton *b : {panel.btn_restore, panel.btn_AutoFocus, panel.btn_Refresh})
            EXPECT_EQ(b->isVisible(), c.shown) << b->text().toStdString();
        // Shows the lens rows again. This second way of making the button visible has to respect
        // the edition's rule as well.
        panel.setModeHide(true);
        EXPECT_EQ(panel.btn_AutoFocus->isVisible(), c.shown);
    }
    // The edition, the login type, the device and the stored list are all put back, as they reach
    // beyond this panel.
    settings->isMirad = mirad;
    Model_ServiceLocator::kv_nLoginType = 0;
    env.direct = nullptr;
    store->remove(key);
}

TEST_F(Ver2, older_panel_preset_rows)
{
    kvwidgets::setDialogRunner([](Dialog_Base *) { return 0; });
    PTZControlWidget panel;
    QSignalSpy req(&panel, &PTZControlWidget::ptzPresetCtrlReq);
    // Rows count from 0, so row 32 is preset 33. The table shows more presets than the panel is
    // allowed to set; 32 is the last.
    panel.presettable->setCurrentCell(32, 0);
    panel.presetSite();
    EXPECT_EQ(req.count(), 0) << "preset 33 cannot be set from the panel";
    panel.presettable->setCurrentCell(31, 0);
    panel.presetSite();
    ASSERT_EQ(req.count(), 1);
    // Row, operation 16 for set, dwell 15, speed 50, and an unused token and name.
    EXPECT_EQ(req.at(0), (QList<QVariant>{31, 16, 15, 50, 0, QString()}));
    // The confirmation may come twice for the same preset; the row must then still be listed once.
    panel.presetEditSuccess(31);
    panel.presetEditSuccess(31);
    EXPECT_EQ(panel.presetRows(), (std::vector<int>{31}));
    EXPECT_EQ(panel.presettable->item(31, 1)->text(), QStringLiteral("15s"));
    panel.presetClear();
    ASSERT_EQ(req.count(), 2);
    EXPECT_EQ(req.at(1).at(1).toInt(), 17);
    // An empty list takes the dwell texts out of every row.
    panel.SetAllCruise({});
    EXPECT_TRUE(panel.presettable->item(31, 1)->text().isEmpty());
    panel.PTZ_Intervals->setValue(255);
    panel.setIpcMinInterval(false);
    EXPECT_EQ(panel.PTZ_Intervals->value(), 255);
    panel.setIpcMinInterval(true);
    // 255 is beyond a camera's 240. It goes to 15, the least value, and not to the nearest allowed
    // one.
    EXPECT_EQ(panel.PTZ_Intervals->value(), 15);
    EXPECT_EQ(panel.label_8->text(), QStringLiteral("(15~240)S"));
    // A foreign device's list: tokens 1, 2 and 5 of at most 6 positions.
    panel.isonvifDev(true, 3);
    QList<onvifPreset> list;
    for (const char *t : {"1", "2", "5"}) {
        onvifPreset p;
        p.name = QStringLiteral("p") + QLatin1String(t);
        p.token = QLatin1String(t);
        list << p;
    }
    // The tokens 1, 2 and 5 are put into the rows 0, 1 and 4; the three rows between and after get
    // a made-up name and count as not set.
    panel.setOnvifPreset(list, 6);
    presetCruiseModel *model = panel.presetModel();
    ASSERT_EQ(model->rowCount(), 6);
    EXPECT_EQ(model->getNameByRow(4), QStringLiteral("p5"));
    EXPECT_TRUE(model->isRowAdd(4));
    EXPECT_EQ(model->getNameByRow(2), QStringLiteral("point 3"));
    EXPECT_FALSE(model->isRowAdd(2));
    EXPECT_EQ(panel.onvifPresets().size(), 6);
    // Without a number of positions there are no gaps to fill, so the list keeps its three
    // presets.
    panel.setOnvifPreset(list, 0);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(panel.onvifPresets().size(), 3);
    kvwidgets::setDialogRunner(nullptr);
}

// The older panel's lens rows: the pictures between the buttons follow the
// device's range like their buttons, and a held lens button that the mouse
// moves over starts its command again until the release stops it.
TEST_F(Ver2, older_panel_lens_rows_follow_the_range_and_a_held_button_starts_again)
{
    PTZControlWidget panel;
    panel.resize(240, 751);
    panel.show();
    for (QPushButton *b : {panel.PTZZoomOut, panel.PTZZoomIn, panel.PTZIRISOpen, panel.PicZoomIn, panel.PicFocus}) {
        ASSERT_FALSE(b->icon().isNull());
        EXPECT_FALSE(b->icon().pixmap(24, 24).isNull()) << "a picture of the theme";
    }
    EXPECT_EQ(panel.PTZZoomIn->iconSize(), QSize(24, 24));
    const QJsonObject some{{QStringLiteral("k"), 1}};
    // Only the direction and the zoom are offered, so the pictures of the focus and iris rows have
    // to go with their buttons; a picture left alone would stand between two gaps.
    panel.analyPTZData({{QStringLiteral("ptz_direction_control"), some}, {QStringLiteral("zoom_minus_add"), some},
                        {QStringLiteral("speed"), QJsonObject{{"min", 1}, {"max", 100}}}});
    EXPECT_TRUE(panel.PicZoomIn->isVisibleTo(&panel));
    EXPECT_FALSE(panel.PicFocus->isVisibleTo(&panel));
    EXPECT_FALSE(panel.PicIRIS->isVisibleTo(&panel));
    EXPECT_FALSE(panel.PTZFocusFar->isVisibleTo(&panel));
    // Hides and shows all lens rows at once, whatever the range answer had left visible.
    panel.setModeHide(false);
    EXPECT_FALSE(panel.PicZoomIn->isVisibleTo(&panel));
    panel.setModeHide(true);
    for (QPushButton *b : {panel.PicZoomIn, panel.PicFocus, panel.PicIRIS})
        EXPECT_TRUE(b->isVisibleTo(&panel));
    panel.grab().save(kvtest::pictureDir() + QStringLiteral("/ptz_panel_older.png"));

    QSignalSpy spy(&panel, &PTZControlWidget::ptzNormalCtrl);
    const QPoint at = panel.PTZZoomIn->rect().center();
    QTest::mousePress(panel.PTZZoomIn, Qt::LeftButton, {}, at);
    // Carries the left button as held but none as changed, which is how a move during a press
    // looks.
    QMouseEvent move(QEvent::MouseMove, at + QPoint(1, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.PTZZoomIn, &move);
    QTest::mouseRelease(panel.PTZZoomIn, Qt::LeftButton, {}, at);
    // Press, move and release give start, start, stop. The repeated start is the same command with
    // the same speed.
    ASSERT_EQ(spy.count(), 3);
    const QString zoom = QStringLiteral("Ptz_Cmd_ZoomAdd");
    EXPECT_EQ(spy.at(0), (QList<QVariant>{10, true, panel.speed(), zoom}));
    EXPECT_EQ(spy.at(1), (QList<QVariant>{10, true, panel.speed(), zoom}));
    EXPECT_EQ(spy.at(2), (QList<QVariant>{10, false, panel.speed(), zoom}));
    // While the focus mode is off the lens buttons send nothing, moves neither.
    panel.setDisable(true);
    spy.clear();
    QCoreApplication::sendEvent(panel.PTZZoomIn, &move);
    EXPECT_EQ(spy.count(), 0);
}

// Deleting the current preset asks about the selection; clearing all asks
// about every preset, in a question of its own.
TEST_F(Ver2, the_delete_and_clear_all_questions_say_what_goes)
{
    struct Case {
        const char *name;
        bool clearAll;
        // The number of the text that the question has to show.
        int question;
        // 17 clears the one chosen preset with its dwell and speed. 26 clears everything, so row,
        // dwell and speed are all 0.
        QList<QVariant> request;
    };
    const Case cases[] = {
        {"delete the current preset", false, 23, {3, 17, 15, 50, 0, QString()}},
        {"clear all presets", true, 4131, {0, 26, 0, 0, 0, QString()}},
    };
    for (const Case &c : cases) {
        // A new panel for each question, with the same preset set, so the first deletion cannot
        // take away what the second one asks about.
        PTZControlWidget panel;
        panel.setClearbtnVisible(true);
        panel.presettable->setCurrentCell(3, 0);
        panel.presetEditSuccess(3);
        QSignalSpy req(&panel, &PTZControlWidget::ptzPresetCtrlReq);
        QString asked;
        // Reads the question from the dialog that would have been shown and then confirms it by
        // returning 0.
        kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
            auto *box = dialog->findChild<Widget_ConfirmBox *>();
            asked = box ? box->messageLabel()->text() : QString();
            if (c.clearAll) {
                // Shown only for the picture; the result does not depend on it.
                dialog->show();
                QCoreApplication::processEvents();
                kvtest::savePicture(dialog->grab().toImage(), QStringLiteral("ptz_clear_all_question.png"));
            }
            return 0;
        });
        if (c.clearAll)
            panel.m_clearall_preset->click();
        else
            panel.m_preset_delete->click();
        kvwidgets::setDialogRunner(nullptr);
        EXPECT_EQ(asked, LoadStringFromID(c.question)) << c.name;
        ASSERT_EQ(req.count(), 1) << c.name;
        EXPECT_EQ(req.at(0), c.request) << c.name;
    }
}

TEST_F(Ver2, older_panel_clears_what_it_set_and_the_foreign_table_keeps_its_rules)
{
    // Confirms every question that the panel asks in this test.
    kvwidgets::setDialogRunner([](Dialog_Base *) { return 0; });
    PTZControlWidget panel;
    EXPECT_EQ(panel.presettable->columnWidth(0), 30);
    EXPECT_EQ(panel.presettable->columnWidth(1), 40);
    EXPECT_EQ(panel.presettable->horizontalHeader()->font().family(), QStringLiteral("Helvetica"));
    EXPECT_EQ(panel.onvifpresettable->columnWidth(3), 80);

    // The clear-all button comes with the coaxial controls gone.
    panel.setUtcHide(true);
    // Switched on first, so the test can show that making the clear-all button visible also
    // switches the coaxial mode off. A hidden box that stayed checked would send the disc's keys
    // the wrong way.
    panel.m_chkUtcProtocol->setChecked(true);
    panel.setClearbtnVisible(true);
    EXPECT_TRUE(panel.m_clearall_preset->isVisibleTo(&panel));
    EXPECT_FALSE(panel.m_chkUtcProtocol->isVisibleTo(&panel));
    EXPECT_FALSE(panel.m_chkUtcProtocol->isChecked());
    panel.setClearbtnVisible(false);
    EXPECT_FALSE(panel.m_clearall_preset->isVisibleTo(&panel));

    // Rows set through the panel are cleared in ascending order with their dwell.
    QSignalSpy req(&panel, &PTZControlWidget::ptzPresetCtrlReq);
    // A confirmed preset takes the dwell that the interval box shows at that moment, so the box is
    // set before each one.
    panel.PTZ_Intervals->setValue(20);
    panel.presetEditSuccess(6);
    panel.PTZ_Intervals->setValue(30);
    panel.presetEditSuccess(2);
    // The presets were set as row 6 and then 2, but are cleared as 2 and then 6, each with the
    // dwell it was set with.
    panel.clearAllCruise();
    ASSERT_EQ(req.count(), 2);
    EXPECT_EQ(req.at(0), (QList<QVariant>{2, 17, 30, 50, 0, QString()}));
    EXPECT_EQ(req.at(1), (QList<QVariant>{6, 17, 20, 50, 0, QString()}));
    panel.presetDeleteAllSuccess();
    EXPECT_TRUE(panel.presetRows().empty());
    EXPECT_TRUE(panel.presettable->item(6, 2)->text().isEmpty());
    // Only the shown text goes; a preset set again in this row can start from its former dwell.
    EXPECT_EQ(panel.presettable->item(6, 1)->data(Qt::UserRole).toInt(), 20) << "the dwell stays as user data";

    // A foreign device: add, call and delete carry the preset's token; a
    // rename of more than 16 characters is refused.
    panel.isonvifDev(true, 3);
    QList<onvifPreset> list;
    onvifPreset p;
    p.name = QStringLiteral("gate");
    // The token is a text in the list but goes out as a number, 7, next to the row.
    p.token = QStringLiteral("7");
    list << p;
    panel.setOnvifPreset(list, 0);
    req.clear();
    panel.presetAdd(0, QStringLiteral("gate"), 15);
    panel.presetCall1(0, QStringLiteral("gate"), 15);
    panel.presetDelete(0, QStringLiteral("gate"), 15);
    // Rows outside the table, before and after, send nothing, which is why three requests are
    // counted and not five.
    panel.presetAdd(-1, QStringLiteral("none"), 15);
    panel.presetAdd(3, QStringLiteral("none"), 15);
    ASSERT_EQ(req.count(), 3);
    EXPECT_EQ(req.at(0), (QList<QVariant>{0, 16, 15, 50, 7, QStringLiteral("gate")}));
    EXPECT_EQ(req.at(1).at(1).toInt(), 18);
    EXPECT_EQ(req.at(2).at(1).toInt(), 17);
    QSignalSpy rename(&panel, &PTZControlWidget::changeHikName);
    clearMessage();
    // Counted in characters: 17 is one more than the 16 allowed, so the reason shown is the length
    // and not the bytes.
    panel.presetRename(0, QString(17, QLatin1Char('x')), 15);
    EXPECT_EQ(rename.count(), 0);
    EXPECT_EQ(lastMessage(), LoadStringFromID(1255));
    // The name goes into the 32 bytes of the maker's record: 16 letters of
    // three bytes, or 11 of them, do not fit and are refused with the bytes
    // said (the record used to keep 10 of them); 32 bytes go through whole.
    // A refused name leaves the table showing the name the device keeps.
    const QString name = QStringLiteral("\u540d");
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");
    // In UTF-8 these are 48, 33 and 33 bytes. The second and third have far fewer than 16
    // characters or just under, so only the check of the bytes can refuse them.
    for (const QString &over : {name.repeated(16), name.repeated(11), name.repeated(10) + QStringLiteral("aaa")}) {
        clearMessage();
        panel.presetModel()->setData(panel.presetModel()->index(0, presetCruiseDelegate::kNameColumn), over,
                                     Qt::EditRole); // as the table's editor sets it
        panel.presetRename(0, over, 15);
        EXPECT_EQ(rename.count(), 0) << over.toStdString();
        EXPECT_EQ(lastMessage(), LoadStringFromID(4551).arg(32));
        EXPECT_EQ(panel.presetModel()->getNameByRow(0), QStringLiteral("gate"));
    }
    // 32, 32 and 30 bytes. The eight pictures of four bytes each count as 16 characters in a
    // QString, so they sit exactly on both limits.
    for (const QString &fits : {QStringLiteral("aa") + name.repeated(10), smile.repeated(8), name.repeated(10)}) {
        rename.clear();
        panel.presetRename(0, fits, 15);
        ASSERT_EQ(rename.count(), 1) << fits.toStdString();
        EXPECT_EQ(rename.at(0).at(1).toString(), fits);
    }
    rename.clear();
    panel.presetRename(0, QStringLiteral("front gate"), 15);
    ASSERT_EQ(rename.count(), 1);
    EXPECT_EQ(rename.at(0), (QList<QVariant>{7, QStringLiteral("front gate")}));
    // A changed dwell stays in the table; a foreign device is not told of it, so the count of
    // requests does not change.
    panel.presetChangeCruiseTime(0, QStringLiteral("gate"), 30);
    EXPECT_EQ(req.count(), 3);
    kvwidgets::setDialogRunner(nullptr);
}

} // namespace

// ---- recording tags and the zero channel against the device role ------------------------------------

namespace {

TEST_F(PtzRoute, a_tag_carries_the_device_date_and_an_unknown_date_format_sends_none)
{
    struct Case {
        QStringList args;
        bool tagged;
    };
    // A format the device does not name sends no tag, not one with a guessed
    // or invalid date.
    const Case cases[] = {{{}, true},
                          {{"--date-format", "mm/dd/yyyy", "--device-date", "12/31/2023"}, false},
                          {{"--date-format", "YYYY/MM/DD", "--device-date", "2023/12/31"}, false}};
    for (const Case &c : cases) {
        PtzPeer peer(c.args);
        ASSERT_NE(peer.port, 0);
        KvPreview page;
        openHttpDevicePage(page, peer.port);
        PreviewVideo *v = page.grid()->windows()[0]->video();
        // Not recording: says so and asks nothing.
        clearMessage();
        v->AddCustomizedTag();
        EXPECT_EQ(lastMessage(), LoadStringFromID(2241));
        // Marks the channel as being recorded, without a real recording.
        v->channel()->synChnAndRecordStatus(0, 1);
        clearMessage();
        v->AddCustomizedTag();
        // Waits for either outcome, a tag or a message, so both kinds of cases can share it.
        ASSERT_TRUE(kvtest::waitUntil(
            [&] { return !peer.requests("/API/Playback/Tag/Set").empty() || !lastMessage().isEmpty(); }, 20000));
        const std::vector<QJsonObject> tags = peer.requests("/API/Playback/Tag/Set");
        // Exactly one question for the device's clock: the refused try above did not ask.
        EXPECT_EQ(peer.requests("/API/SystemConfig/DateTime/Get").size(), 1u);
        if (!c.tagged) {
            EXPECT_TRUE(tags.empty());
            EXPECT_EQ(lastMessage(), LoadStringFromID(168));
            continue;
        }
        // The name is the one the dialog offers, because the fixture's runner confirms it
        // unchanged; date and time are the device's and not the computer's.
        ASSERT_EQ(tags.size(), 1u);
        EXPECT_EQ(tags[0].value("data").toObject(), parse(R"({"channel":["CH1"],"Tag_name":"Tag",
            "Tag_date":"12/31/2023","Tag_time":"23:59:58","operate":0})"));
    }
}

// Each answer to the window's question of the device clock (its own time
// when the answer is unusable) goes to the channel's running manual
// recording, which is stored with that end and marks the channel.
TEST_F(PtzRoute, the_device_clock_answer_completes_the_channels_manual_recording)
{
    struct Case {
        QStringList args;
        // Whether the end of the recording is expected from the device's clock or from the
        // client's own.
        bool deviceTime;
    };
    const Case cases[] = {{{}, true}, {{"--date-format", "YYYY/MM/DD", "--device-date", "2023/12/31"}, false}};
    for (const Case &c : cases) {
        // Databases for this case alone, set up before the services that open them.
        dbtest::Databases dbs;
        ASSERT_TRUE(dbs.ok());
        Model_ServiceLocator services;
        services.createServices();
        KvLocalManualRecordFileInfoTable *manual = Model_ServiceLocator::getManualRecordFile();
        ASSERT_NE(manual, nullptr);
        QTemporaryDir files;
        // The recordings go into a directory that is removed at the end of the case.
        setSetting(QStringLiteral("file/video"), files.path() + QStringLiteral("/video"));
        PtzPeer peer(c.args);
        ASSERT_NE(peer.port, 0);
        KvPreview page;
        openHttpDevicePage(page, peer.port);
        PreviewVideoFrame *f = page.grid()->windows()[0];
        PreviewVideo *v = f->video();
        f->startOrStopRecord();
        ASSERT_TRUE(v->isRecording());
        // The recording is started but not stored yet: it waits for its end time.
        ASSERT_EQ(manual->pendingCount(), 1);
        EXPECT_FALSE(v->channel()->getHasRecord());
        v->channel()->synChnAndRecordStatus(0, 1);
        // The tag dialog is cancelled, so no tag is made. The recording has to be completed all
        // the same, because it depends on the clock answer only.
        kvwidgets::setDialogRunner([](Dialog_Base *) { return -1; });
        // The lower limit for the client's own time, taken before the question is asked.
        const QDateTime asked = QDateTime::currentDateTime();
        v->AddCustomizedTag();
        ASSERT_TRUE(kvtest::waitUntil([&] { return manual->pendingCount() == 0; }, 20000)) << peer.dump().toStdString();
        EXPECT_TRUE(v->channel()->getHasRecord());
        const QStringList ends = dbtest::localColumn(QStringLiteral("SELECT EndTime FROM TLocalManualRecordFileInfo"));
        ASSERT_EQ(ends.size(), 1);
        if (c.deviceTime) {
            EXPECT_EQ(ends[0], QStringLiteral("20231231 23:59:58"));
        } else {
            // The stored time has whole seconds only and so may lie up to a second before "asked";
            // the lower check allows for that, and the upper one forbids an end in the future.
            const QDateTime end = QDateTime::fromString(ends[0], QStringLiteral("yyyyMMdd hh:mm:ss"));
            EXPECT_GE(end.secsTo(QDateTime::currentDateTime()), 0) << ends[0].toStdString();
            EXPECT_GE(asked.addSecs(-1).secsTo(end), 0) << ends[0].toStdString();
        }
        // Stops the recording before the page and the databases of this case go.
        f->startOrStopRecord();
        EXPECT_FALSE(v->isRecording());
        // Back to the confirming runner that the fixture had set.
        kvwidgets::setDialogRunner([](Dialog_Base *) { return 0; });
    }
}

// The tag dialog as the operator meets it: its own Save ends it with the
// typed name, an empty name is refused, Cancel sends nothing.
TEST_F(PtzRoute, the_tag_dialog_saves_the_typed_name_and_cancel_sends_nothing)
{
    struct Case {
        const char *typed;
        bool save;
        int tags;
    };
    for (const Case &c : {Case{"Gate open", true, 1}, Case{"", true, 0}, Case{"Yard", false, 0}}) {
        PtzPeer peer({});
        ASSERT_NE(peer.port, 0);
        KvPreview page;
        openHttpDevicePage(page, peer.port);
        PreviewVideo *v = page.grid()->windows()[0]->video();
        v->channel()->synChnAndRecordStatus(0, 1);
        QString shownName;
        QString shownTime;
        bool ran = false;
        // Lets the real dialog run, unlike the other tests, and operates it as a person would.
        kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
            ran = true;
            auto *tag = dialog->findChild<KvTagWidget *>();
            if (!tag)
                return -1;
            shownName = tag->nameEdit()->text();
            shownTime = tag->findChild<QLabel *>(QStringLiteral("lab_Time"))->text();
            tag->nameEdit()->setText(QString::fromLatin1(c.typed));
            dialog->resize(420, 260);
            dialog->show();
            QCoreApplication::processEvents();
            kvtest::savePicture(dialog->grab().toImage(), QStringLiteral("preview_tag_dialog.png"));
            // Put off until the event loop runs, because exec below blocks: a click made now would
            // come before the dialog waits for it. The case is copied, as the code runs later.
            QTimer::singleShot(0, tag, [tag, c] {
                (c.save ? tag->okButton() : tag->cancelButton())->click();
                // A refused save keeps the dialog open: the operator cancels.
                if (tag->isVisible())
                    tag->cancelButton()->click();
            });
            // Returns what the dialog itself ended with, so its own buttons decide.
            return dialog->exec();
        });
        clearMessage();
        v->AddCustomizedTag();
        // The dialog opens only after the device has answered for its clock, so the test first has
        // to wait for it.
        ASSERT_TRUE(kvtest::waitUntil([&] { return ran; }, 20000)) << peer.dump().toStdString();
        kvwidgets::setDialogRunner([](Dialog_Base *) { return 0; });
        EXPECT_EQ(shownName, QStringLiteral("Tag"));
        EXPECT_FALSE(shownTime.isEmpty());
        if (c.tags) {
            ASSERT_TRUE(kvtest::waitUntil([&] { return !peer.requests("/API/Playback/Tag/Set").empty(); }, 20000));
            EXPECT_EQ(peer.requests("/API/Playback/Tag/Set").front().value("data").toObject().value("Tag_name"),
                      QJsonValue(QString::fromLatin1(c.typed)));
        } else {
            // Gives a wrongly sent tag the chance to go out before the log is checked.
            QCoreApplication::processEvents();
            EXPECT_TRUE(peer.requests("/API/Playback/Tag/Set").empty()) << c.typed;
        }
        // The case with an empty name that was saved: the refusal has to be said, not just happen.
        if (c.save && !c.tags) {
            EXPECT_EQ(lastMessage(), LoadStringFromID(1683));
        }
    }
}

TEST_F(PtzRoute, the_control_bar_custom_tag_button_tags_the_hovered_window_recording)
{
    PtzPeer peer({});
    ASSERT_NE(peer.port, 0);
    KvPreview page;
    openHttpDevicePage(page, peer.port);
    PreviewVideoFrame *f = page.grid()->windows()[0];
    ASSERT_TRUE(f->video()->isPlaying());
    // The button acts on the window under the mouse, so that window is entered first.
    enter(f);
    KvClientSvgPushBtn *tag = page.grid()->controlBar()->buttonByName(QStringLiteral("customTag"));
    ASSERT_NE(tag, nullptr);
    clearMessage();
    tag->click();
    // The button was really connected and the window asked: nothing but the lack of a recording
    // stopped it.
    EXPECT_EQ(lastMessage(), LoadStringFromID(2241)) << "not recording: says so";
    f->channel()->synChnAndRecordStatus(0, 1);
    tag->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !peer.requests("/API/Playback/Tag/Set").empty(); }, 20000));
    EXPECT_EQ(peer.requests("/API/Playback/Tag/Set").front().value("data").toObject().value("channel").toArray(),
              QJsonArray{QStringLiteral("CH1")});
}

} // namespace

// ---- lens-state query of a live window ------------------------------------------------------------

namespace {

// A device session that records the lens-state requests of a live window.
class LensSession : public kvDev {
public:
    LensSession() : kvDev(0) {}
    // The synchronous way, used for IP cameras. The query is only recorded, and the tests send the
    // answer as an event themselves.
    void queryParam(const QString &json, int messageNo, QObject *receiver) override
    {
        queries.push_back({parse(json.toStdString()), messageNo, receiver});
    }
    // The asynchronous way, used for other devices. The JSON is copied by its length, and the
    // callback is kept so that a test can answer when it likes.
    int startAsyncQueryJson(async_query_json_param *param) override
    {
        started.push_back({QByteArray(param->json, int(param->json_length)), param->callback, param->user});
        // Handles count up from 7, so each query can be told apart and none of them is 0, which
        // would look like no query.
        return nextHandle++;
    }
    int stopAsyncJson(void *handle) override
    {
        stopped.push_back(handle);
        return 0;
    }
    void setParam(const QString &, const QString &json, int messageNo, QObject *) override
    {
        // Shares the record type of the queries; the receiver is of no interest here and stays
        // null.
        params.push_back({parse(json.toStdString()), messageNo, nullptr});
    }
    int startAsyncSetJson(async_set_json_param *param) override
    {
        sets.push_back(parse(std::string(param->json, param->json_length)));
        return 0;
    }
    struct Query {
        QJsonObject body;
        int message;
        QObject *receiver;
    };
    struct Start {
        QByteArray json;
        kv_async_json_callback callback;
        void *user;
    };
    std::vector<Query> queries;
    std::vector<Start> started;
    std::vector<void *> stopped;
    std::vector<Query> params;
    std::vector<QJsonObject> sets;
    int nextHandle = 7;
};

// Puts the recording session on a device for one test and gives the
// device's own session back before the page goes.
struct SessionSwap {
    // The device holds just a pointer to the recording session, which belongs to the fixture; the
    // device's own session is neither used nor deleted meanwhile.
    SessionSwap(DeviceIteminfo *d, devBase *s) : device(d), old(d->m_conn) { d->m_conn = s; }
    ~SessionSwap() { device->m_conn = old; }
    DeviceIteminfo *device;
    devBase *old;
};

// The focus-mode box of the older PTZ panel (its boxes have no names).
QComboBox *afBox(QWidget *panel)
{
    // Found by its contents: the one box with four entries whose last is "SEMI". Changing those
    // entries means changing this search.
    for (QComboBox *b : panel->findChildren<QComboBox *>())
        if (b->count() == 4 && b->itemText(3) == QLatin1String("SEMI"))
            return b;
    return nullptr;
}

// Answers on another thread, as a device session does.
void answerFromSessionThread(const LensSession::Start &start, const QByteArray &answer)
{
    // Joined at once, so when this returns the callback has run completely. Whatever it has passed
    // on to the GUI thread is still waiting there, and the tests use that gap.
    std::thread t([&] { start.callback(answer.constData(), answer.size(), start.user); });
    t.join();
}

class LensQuery : public PtzBar {
protected:
    void TearDown() override
    {
        // The device has to have its own session back before the base class clears it away, as the
        // recording one is a member of this fixture.
        swap.reset();
        PtzBar::TearDown();
    }
    // A page with `n` playing windows of a device of `type` on the recording
    // session; returns the page's manager.
    VideoControlBarManager *openOnSession(KvPreview &page, int type, int n)
    {
        DeviceIteminfo *dev = openPage(page, type, n);
        // Swapped after the page is open, so the previews have been started on the device's own
        // session.
        swap = std::make_unique<SessionSwap>(dev, &s);
        VideoControlBarManager *m = page.grid()->controlBar();
        // Connects the lens panel to the device, as the login would.
        m->ptzLensPanel()->setLoginRsp(dev->m_paramWrap);
        return m;
    }
    LensSession s;
    std::unique_ptr<SessionSwap> swap;
};

TEST_F(LensQuery, ip_camera_asks_message_714_per_channel_and_the_answer_reaches_both_panels)
{
    KvPreview page;
    VideoControlBarManager *m = openOnSession(page, 4, 2);
    page.grid()->windows()[0]->video()->getPTZ(m);
    page.grid()->windows()[1]->video()->getPTZ(m);
    ASSERT_EQ(s.queries.size(), 2u);
    // The channel goes as "type", counted from 0, and 714 is both in the body and given as the
    // message number.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s.queries[size_t(i)].body, (QJsonObject{{"message", 714}, {"type", i}, {"data", ""}}));
        EXPECT_EQ(s.queries[size_t(i)].message, 714);
        EXPECT_EQ(s.queries[size_t(i)].receiver, m);
    }
    // A camera must not be asked on the second way in addition.
    EXPECT_TRUE(s.started.empty());

    // The two panels show the same lens mode in boxes of their own, so each answer has to reach
    // both.
    QComboBox *older = afBox(m->ptzPanel());
    auto *lens = m->ptzLensPanel()->findChild<QComboBox *>(QStringLiteral("m_comboBoxAFMode"));
    ASSERT_TRUE(older && lens);
    struct Case {
        int message;
        const char *text;
        int af;
    };
    // Each row expects the value that the rows before have left: the other message, the empty
    // object and the broken text keep 2, and only the last row changes it to 1.
    const Case cases[] = {
        {714, R"({"AFMode":2,"PowerMode":1,"TDNAFSwitch":1})", 2},
        {715, R"({"AFMode":3})", 2}, // another parameter: not the lens state
        {714, "{}", 2},              // empty: nothing to show
        {714, "not json", 2},
        {714, R"({"AFMode":1,"PowerMode":0,"TDNAFSwitch":0})", 1},
    };
    for (const Case &c : cases) {
        // The event that the parameter worker would send to the manager.
        QDevDataEvent e(kvevent::ParamQueryResult, c.message, 0, c.text, nullptr);
        QCoreApplication::sendEvent(m, &e);
        EXPECT_EQ(older->currentIndex(), c.af) << c.text;
        EXPECT_EQ(lens->currentIndex(), c.af) << c.text;
    }
}

TEST_F(LensQuery, other_devices_query_asynchronously_and_the_answer_for_the_selected_channel_ends_it)
{
    KvPreview page;
    VideoControlBarManager *m = openOnSession(page, 3, 2);
    PreviewVideo *v = page.grid()->windows()[0]->video();
    v->getPTZ(m);
    ASSERT_EQ(s.started.size(), 1u);
    EXPECT_TRUE(s.queries.empty());
    EXPECT_EQ(QJsonDocument::fromJson(s.started[0].json).object(), (QJsonObject{{"msgType", "getAfocusInfo"}}));
    EXPECT_EQ(s.started[0].callback, &VideoControlBarManager::PTZQueryCallBack);
    // The manager's address goes to the device as the user pointer and comes back with the answer,
    // at a time when the manager may be gone.
    EXPECT_EQ(s.started[0].user, m);
    EXPECT_EQ(v->ptzQueryHandle(), reinterpret_cast<void *>(intptr_t(7)));

    // A second query replaces the handle and leaves the first running.
    v->getPTZ(m);
    EXPECT_TRUE(s.stopped.empty());
    EXPECT_EQ(v->ptzQueryHandle(), reinterpret_cast<void *>(intptr_t(8)));

    QSignalSpy parsed(m, &VideoControlBarManager::ParsePTZJsonData);
    // Answers that carry nothing to show are not passed on.
    for (const char *noise : {"garbage", R"({"msgType":"getAfocusInfo","data":{}})",
                              R"({"msgType":"setAfocusInfo","data":{"Channel":[]}})"})
        answerFromSessionThread(s.started[0], noise);
    QCoreApplication::processEvents();
    EXPECT_EQ(parsed.count(), 0);

    // Channel 1 comes first with another mode, so the entry has to be found by its number and not
    // by its place in the list.
    const QByteArray answer = R"({"msgType":"getAfocusInfo","data":{"Channel":[
        {"Channel":1,"FocusMode":1,"PowerMode":0,"TDNAF":0},
        {"Channel":0,"FocusMode":3,"PowerMode":2,"TDNAF":1}]}})";
    answerFromSessionThread(s.started[0], answer);
    // The signal may already have been given or may still be waiting for the event loop; both are
    // fine.
    ASSERT_TRUE(parsed.count() == 1 || parsed.wait(kvtest::deadlineMs(5000)));
    EXPECT_EQ(parsed[0][0].toJsonObject().value("Channel").toArray().size(), 2);
    EXPECT_EQ(afBox(m->ptzPanel())->currentIndex(), 3);
    EXPECT_EQ(m->ptzLensPanel()->findChild<QComboBox *>(QStringLiteral("m_comboBoxAFMode"))->currentIndex(), 3);
    // The handler ended the query of the selected window.
    EXPECT_EQ(s.stopped, (std::vector<void *>{reinterpret_cast<void *>(intptr_t(8))}));
    EXPECT_EQ(v->ptzQueryHandle(), nullptr);

    // An answer after the stop changes nothing.
    answerFromSessionThread(s.started[1], answer);
    QCoreApplication::processEvents();
    EXPECT_EQ(parsed.count(), 1);
    v->stopgetPTZ(); // nothing left to stop
    EXPECT_EQ(s.stopped.size(), 1u);
}

TEST_F(LensQuery, an_answer_waiting_for_the_gui_thread_is_dropped_when_the_query_stops_first)
{
    KvPreview page;
    VideoControlBarManager *m = openOnSession(page, 3, 1);
    PreviewVideo *v = page.grid()->windows()[0]->video();
    v->getPTZ(m);
    ASSERT_EQ(s.started.size(), 1u);
    QSignalSpy parsed(m, &VideoControlBarManager::ParsePTZJsonData);
    // The answer has been taken over by the callback and waits for the GUI thread, which has not
    // run yet.
    answerFromSessionThread(s.started[0], R"({"msgType":"getAfocusInfo","data":{"Channel":[{"Channel":0}]}})");
    // The query ends in between. The waiting answer has to be checked again when it is handled,
    // not only when it arrived.
    v->stopgetPTZ();
    QCoreApplication::processEvents();
    EXPECT_EQ(parsed.count(), 0);
}

TEST_F(LensQuery, a_late_answer_for_a_manager_that_is_gone_is_ignored)
{
    KvPreview page;
    openOnSession(page, 3, 1);
    // A manager without a grid, made only to be the user of the query and to be deleted before the
    // answer.
    auto *gone = new VideoControlBarManager(nullptr);
    page.grid()->windows()[0]->video()->getPTZ(gone);
    ASSERT_EQ(s.started.size(), 1u);
    delete gone;
    // Must not touch the dead manager (the sanitizer build checks this).
    answerFromSessionThread(s.started[0], R"({"msgType":"getAfocusInfo","data":{"Channel":[{"Channel":0}]}})");
    QCoreApplication::processEvents();
}

TEST_F(LensQuery, a_window_that_goes_stops_its_query)
{
    {
        KvPreview page;
        VideoControlBarManager *m = openOnSession(page, 3, 1);
        page.grid()->windows()[0]->video()->getPTZ(m);
        ASSERT_EQ(s.started.size(), 1u);
        EXPECT_TRUE(s.stopped.empty());
    }
    // The stop comes from the window's own destruction; without it the device would go on
    // answering for a window that no longer exists.
    EXPECT_EQ(s.stopped, (std::vector<void *>{reinterpret_cast<void *>(intptr_t(7))}));
}

// The lens modes chosen on the lens panel reach the selected window's
// device: an IP camera as parameter message 714, other devices as an
// asynchronous "setAfocusInfo".
TEST_F(LensQuery, lens_modes_chosen_on_the_lens_panel_reach_the_device)
{
    struct Case {
        int type;
        bool ipc;
    };
    for (const Case &c : {Case{4, true}, Case{3, false}}) {
        SCOPED_TRACE(c.type);
        KvPreview page;
        VideoControlBarManager *m = openOnSession(page, c.type, 2);
        previewPTZ *lens = m->ptzLensPanel();
        // A choice by the operator. The other two modes go along with their present values, since
        // the device is always given the full set.
        lens->m_comboBoxPowerMode->setCurrentIndex(1);
        if (c.ipc) {
            ASSERT_EQ(s.params.size(), 1u);
            EXPECT_EQ(s.params[0].message, 714);
            EXPECT_EQ(s.params[0].body, (QJsonObject{{"AFMode", 3}, {"PowerMode", 1}, {"TDNAFSwitch", 1}}));
            EXPECT_TRUE(s.sets.empty());
        } else {
            ASSERT_EQ(s.sets.size(), 1u);
            EXPECT_EQ(s.sets[0].value("msgType").toString(), QStringLiteral("setAfocusInfo"));
            // Recorders get a list with one entry per channel and use other key names than a
            // camera: FocusMode and TDNAF for AFMode and TDNAFSwitch.
            const QJsonObject item = s.sets[0].value("data").toObject().value("Channel").toArray().at(0).toObject();
            EXPECT_EQ(item, (QJsonObject{{"Channel", 0}, {"FocusMode", 3}, {"PowerMode", 1}, {"TDNAF", 1}}));
            EXPECT_TRUE(s.params.empty());
        }
        // The device's own modes are shown without being sent back.
        lens->setCHPTZ(c.ipc ? QJsonObject{{"AFMode", 1}, {"PowerMode", 0}, {"TDNAFSwitch", 0}}
                             : QJsonObject{{"FocusMode", 1}, {"PowerMode", 0}, {"TDNAF", 0}});
        EXPECT_EQ(lens->m_comboBoxAFMode->currentIndex(), 1);
        EXPECT_EQ(lens->m_comboBoxPowerMode->currentIndex(), 0);
        // Still the single request from above, counted over both ways.
        EXPECT_EQ(s.params.size() + s.sets.size(), 1u);
        EXPECT_TRUE(lens->m_comboBoxPowerMode->isEnabled());
        EXPECT_FALSE(lens->m_comboBoxTDNAF->isEnabled()) << "manual focus has no day-night focus";
        // Mode 0 is focus switched off: the boxes that depend on it are locked, with their label.
        lens->setCHPTZ(c.ipc ? QJsonObject{{"AFMode", 0}} : QJsonObject{{"FocusMode", 0}});
        EXPECT_FALSE(lens->m_comboBoxPowerMode->isEnabled());
        EXPECT_FALSE(lens->label_5->isEnabled());
        EXPECT_FALSE(lens->m_comboBoxTDNAF->isEnabled());
        // The recording session serves both cases, so its lists are emptied for the next one.
        s.params.clear();
        s.sets.clear();
        // Gives the device its own session back while the page of this round is still there.
        swap.reset();
    }
}

TEST_F(LensQuery, a_window_without_a_channel_sends_nothing)
{
    KvPreview page;
    openPage(page, 3, 1);
    ASSERT_GT(page.grid()->windows().size(), 1);
    // The page has more windows than playing channels, so the second one is empty.
    PreviewVideo *empty = page.grid()->windows()[1]->video();
    ASSERT_EQ(empty->channel(), nullptr);
    // Compared with the count from before, as opening the page may have asked on its own.
    const int queries = FakeSdk::instance().count("kv_start_async_query_json");
    empty->getPTZ(page.grid()->controlBar());
    empty->stopgetPTZ();
    EXPECT_EQ(FakeSdk::instance().count("kv_start_async_query_json"), queries);
    EXPECT_EQ(empty->ptzQueryHandle(), nullptr);
}

} // namespace
namespace {

// A capability answer for a shown panel refits the PTZ dialog around it and
// places the dialog; the panel itself stays where the dialog holds it.
TEST_F(PtzBarHttp, a_capability_answer_refits_and_places_the_dialog_not_the_panel)
{
    KvPreview page;
    DeviceIteminfo *dev = openHttpPage(page);
    // Away from the corner of the screen, so that a dialog placed at the window cannot be mistaken
    // for one left at the origin.
    page.move(120, 40);
    const char *range = R"({"channel":"CH1","ptz_version":"2.0","ptz_direction_control":{"a":1},
                            "advanced_mode":{"items":["Mode_Trace"]}})";
    openPanel(page, dev, range);
    VideoControlBarManager *m = page.grid()->controlBar();
    PTZControlWidgetVer2 *panel = m->ptzPanelVer2();
    ASSERT_TRUE(panel->isVisible());
    QWidget *dialog = m->ptzDialog();
    QApplication::processEvents();
    // The panel's place inside the dialog and the dialog's size, both to be found unchanged after
    // the second answer.
    const QPoint inDialog = panel->mapTo(dialog, QPoint(0, 0));
    const QSize dialogSize = dialog->size();
    // The same answer again: nothing to resize, and the panel must not move.
    dialog->move(0, 0);
    panel->analysisRange(parse(range), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(panel->mapTo(dialog, QPoint(0, 0)), inDialog);
    EXPECT_EQ(dialog->size(), dialogSize);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry().adjusted(0, 0, -3, -3);
    const QRect top = page.window()->frameGeometry();
    // The wished place is the bottom left of the client window; it is corrected only if it lies
    // outside the free area of the screen.
    QPoint target(top.left(), top.bottom() - dialog->height());
    if (!area.contains(target))
        target = QPoint(std::min(std::max(target.x(), 0), area.right()), std::min(std::max(target.y(), 0), area.bottom()));
    EXPECT_EQ(dialog->pos(), target) << "the dialog sits at the bottom left of the window";
    dialog->grab().save(kvtest::pictureDir() + QStringLiteral("/ptz_dialog_refit.png"));
}


// ---- the wheel over the panels' boxes ------------------------------------------------------

// Counts every signal a panel's own class emits: a box that took the wheel
// would show as a request leaving the panel.
class OwnSignals {
public:
    explicit OwnSignals(QObject *o)
    {
        const QMetaObject *mo = o->metaObject();
        // Starts after the methods of the base classes, so inherited signals such as those of
        // QWidget are not counted, only the ones the panel's class declares itself.
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
            if (mo->method(i).methodType() == QMetaMethod::Signal)
                m_spies.push_back(std::make_unique<QSignalSpy>(o, mo->method(i)));
    }
    // The sum over all signals. Since 0 is expected, it does not matter which one was sent, but a
    // class without signals of its own gives 0 as well.
    int count() const
    {
        int n = 0;
        for (const auto &s : m_spies)
            n += s->count();
        return n;
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

TEST_F(Ver2, the_wheel_over_the_ptz_panels_boxes_changes_and_sends_nothing)
{
    // A signal spy stores the arguments by their type and needs that type to be registered, which
    // a pointer to this record is not by itself.
    qRegisterMetaType<PtzParamVer2 *>("PtzParamVer2*");
    PTZControlWidgetVer2 ver2;
    ver2.analysisRange({{"ptz_version", "2.0"},
                        {"trace_interval", QJsonObject{{"min", 5}, {"max", 12}, {"default_value", 10}}}},
                       nullptr);
    QJsonArray presets;
    for (int no : {1, 2, 4})
        presets.append(QJsonObject{{"no", no}, {"name", "x"}, {"add", true}});
    // Gives the panel two tour rows, whose combo boxes are made at run time and have to be guarded
    // against the wheel like the fixed ones.
    ver2.analysisGet({{"preset_point_obj", presets}, {"trace_preset_point", QJsonArray{QJsonArray{4, 1}}},
                      {"trace_number", 0}});
    ASSERT_EQ(ver2.listWidget->count(), 2);
    previewPTZ lens;
    lens.analyPTZData({{"zoom_minus_add", QJsonObject{{"a", 1}}}, {"zoom_step", QJsonObject{{"items", QJsonArray{2, 8, 32}}}},
                       {"speed", QJsonObject{{"min", 1}, {"max", 10}}}});
    PTZControlWidget old;
    // The tour table's cell editors (PTZ version 3).
    presetTourDelegate tours;
    tours.setTimeData(QJsonObject{{"min", 5}, {"max", 12}});
    tours.setSpeedData(QJsonObject{{"min", 1}, {"max", 8}});
    tours.setPresetData({QJsonObject{{"no", 1}}, QJsonObject{{"no", 2}}});
    QStandardItemModel cells(1, 3);
    // A common parent, which also owns the editors and lets them be searched like the boxes of a
    // panel.
    QWidget editors;
    for (int column = 0; column < 3; ++column)
        tours.createEditor(&editors, QStyleOptionViewItem(), cells.index(0, column));
    const struct {
        const char *name;
        QWidget *panel;
        // The least number of boxes that must have been tried. Without it a panel whose boxes are
        // empty would pass without having shown anything.
        int boxes; // boxes with a choice to move
    } panels[] = {{"version 2 panel", &ver2, 2}, {"lens panel", &lens, 4}, {"first panel", &old, 3},
                  {"tour cell editors", &editors, 3}};
    for (const auto &p : panels) {
        // Set up after the panels have been filled, so the signals of the filling are not counted.
        OwnSignals sent(p.panel);
        int tried = 0;
        // Returns the names of the boxes that moved, so a failure says which one it was.
        EXPECT_EQ(kvtest::comboBoxesMovedByWheel(p.panel, &tried), QStringList()) << p.name;
        EXPECT_GE(tried, p.boxes) << p.name;
        // Lets a request that was put off come out before the signals are counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(sent.count(), 0) << p.name;
    }
}

} // namespace
