// The live control bar: how many buttons a bar holds and what goes into its
// overflow menu, which buttons a window offers (as a table of cases), and
// the bar following the pointer over the windows of a live page with the
// actions of its buttons.
#include "PreviewFixture.h"

#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "KvFaceAlarmReport.h"
#include "KvPreview.h"
#include "../database/DbTestSupport.h"
#include "KvLocalAlarmTable.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "KvVideoScreen.h"
#include "KvVolumeWidget.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "PreviewRgbPanel.h"
#include "KvFisheyeModeWidget.h"
#include "PTZControlWidgetVer2.h"
#include "VideoControlBarManager.h"
#include "Widget_Video_Controlbar.h"
#include "KvRecordWriteFailure.h"
#include "KvSmallDisk.h"
#include "KvFolderAccess.h"
#include "KvWriteFolder.h"
#include "previewTalkWidget.h"
#include "KvStallWatch.h"
#include "KvTestSlowdown.h"

#include <QPointer>
#include <QSignalSpy>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QProcess>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPushButton>
#include <QSemaphore>
#include <QSharedPointer>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <cstring>
#include <functional>
#include <memory>
#include "KvCustomEvent.h"

using namespace pvtest;

namespace {

// ---- bar capacity and overflow ----------------------------------------------------------

struct BarCase {
    // Shown as the test's name through the generator at the end of the suite, so it must be unique
    // and hold just letters, digits and underscores; GoogleTest rejects other names.
    const char *name;
    // Fixed width in pixels given to the bar; with the number of visible buttons it settles the
    // expected split below.
    int width;
    // Buttons handed to the bar, counted before any are hidden; inRow plus inMenu must come to
    // buttons minus hidden.
    int buttons;
    int hidden;     // the first `hidden` buttons are hidden by the owner
    int inRow;
    int inMenu;
    // Whether the overflow button is expected to show. Where it is false, inMenu has to be 0,
    // because the test multiplies the menu's size by zero in that case.
    bool menuButton;
};

// Carries one BarCase per test and needs no setup: the bar is built without a grid, a device or a
// video window.
class BarCapacity : public ::testing::TestWithParam<BarCase> {};

// Builds a bar of the case's width, lets the owner's slot hide the leading buttons during the
// refresh, and compares the resulting row and menu with the table. The buttons are told apart by
// pointer, so a wrong order fails as well as a wrong count.
TEST_P(BarCapacity, places_what_fits_and_puts_the_rest_into_the_menu)
{
    const BarCase c = GetParam();
    // Declared before the bar, so it is destroyed after it. It is never shown, which is why
    // visibility is read through isHidden() further down.
    QWidget host;
    QList<KvClientSvgPushBtn *> buttons;
    for (int i = 0; i < c.buttons; ++i)
        buttons << new KvClientSvgPushBtn;
    Widget_Video_Controlbar bar(&host, buttons, true);
    bar.setFixedWidth(c.width);
    // The bar asks its owner for the button states through this signal, so the slot has to be
    // connected before RefreshControlBtn(). The lambda holds the local list and case by reference;
    // both are declared before the bar and so outlive it and its connection.
    QObject::connect(&bar, &Widget_Video_Controlbar::updateBtnStatus, [&] {
        for (int i = 0; i < buttons.size(); ++i)
            buttons[i]->setVisible(i >= c.hidden);
    });
    // Runs the whole layout step: visibility from the slot above, then the split into row and
    // menu. Everything below reads its result.
    bar.RefreshControlBtn();
    const QList<KvClientSvgPushBtn *> row = bar.rowButtons();
    EXPECT_EQ(row.size(), c.inRow);
    // Without a menu button the size of the list is multiplied by 0, so whatever the menu still
    // holds is left out of the comparison. With one, the count must match exactly: 11 visible
    // buttons at width 286 leave 2 here.
    EXPECT_EQ(bar.menu()->firstList().size() * (c.menuButton ? 1 : 0), c.inMenu);
    // isHidden() reports the button's own hidden state. isVisible() would be false in every case,
    // as the host window is not on the screen.
    EXPECT_EQ(!bar.menuButton()->isHidden(), c.menuButton);
    // The row keeps the list order and the menu holds the last visible ones.
    for (int i = 0; i < row.size(); ++i)
        EXPECT_EQ(row[i], buttons[c.hidden + i]);
    // The last button of the list must end up last in the menu, which together with the row check
    // above shows that the list is cut at one point. The height of one row holds for this table,
    // where a menu gets at most three buttons.
    if (c.menuButton) {
        EXPECT_EQ(bar.menu()->firstList().last(), buttons.last());
        EXPECT_EQ(bar.menu()->height(), Widget_Video_Controlbar_Menu::kRowHeight);
        for (KvClientSvgPushBtn *b : bar.menu()->firstList())
            EXPECT_FALSE(row.contains(b));
    }
}

// A place is 28 pixels wide after 6 pixels of margin: 286 gives (286 - 6) / 28 = 10 places. Ten
// visible buttons fill them; with eleven, one place goes to the menu button, so 9 stay in the row
// and 2 move to the menu. With 2 of 11 hidden, 9 are left and no menu is needed. Width 33 gives 27
// / 28 = 0 places, so all 3 buttons go to the menu, whose button still shows.
INSTANTIATE_TEST_SUITE_P(
    Table, BarCapacity,
    ::testing::Values(BarCase{"ten_fit_in_286", 286, 10, 0, 10, 0, false},
                      BarCase{"eleven_in_286_keep_a_place_for_the_menu", 286, 11, 0, 9, 2, true},
                      BarCase{"narrower_than_34_holds_nothing", 33, 3, 0, 0, 3, true},
                      BarCase{"hidden_buttons_are_neither_in_row_nor_menu", 286, 11, 2, 9, 0, false},
                      BarCase{"no_visible_button_no_menu_button", 286, 4, 4, 0, 0, false},
                      BarCase{"exactly_capacity_no_menu", 34, 1, 0, 1, 0, false}),
    [](const ::testing::TestParamInfo<BarCase> &i) { return std::string(i.param.name); });

// The menu button of the edition with a transparent one: a 24 x 24 icon on
// no background; every other edition has the small 8 x 8 icon.
TEST(BarMenuButton, the_transparent_edition_has_a_large_icon_on_no_background)
{
    // Both values run in one test, false first, so that the small icon is checked before the
    // static flag is raised.
    for (bool transparent : {false, true}) {
        // The flag is static and has to be set before the bar is built, because the icon is
        // checked straight after construction with no refresh between.
        Widget_Video_Controlbar::s_transparentMenuButton = transparent;
        QList<KvClientSvgPushBtn *> none;
        // An empty button list and no parent are enough here: the menu button exists from
        // construction, whether there is anything to overflow or not.
        Widget_Video_Controlbar bar(nullptr, none, true);
        EXPECT_EQ(bar.menuButton()->objectName(), QStringLiteral("right"));
        EXPECT_EQ(bar.menuButton()->iconSize(), transparent ? QSize(24, 24) : QSize(8, 8));
        // The small icon variant must carry no style sheet of its own, so an empty string is
        // expected rather than just the absence of the transparent rule.
        EXPECT_EQ(bar.menuButton()->styleSheet(),
                  transparent ? QStringLiteral("background-color: transparent;") : QString());
    }
    // The flag is shared by every bar in the process, so it goes back to false for the tests that
    // follow. The checks above are non-fatal, so this line is reached even when one of them fails.
    Widget_Video_Controlbar::s_transparentMenuButton = false;
}

// Checks the integer division at its edges. 33 gives 27 / 28 = 0 and 34 gives 28 / 28 = 1; 313
// gives 307 / 28 = 10 with a remainder of 27, and one pixel more gives 308 / 28 = 11.
TEST(BarCapacityFormula, follows_width_minus_six_over_twenty_eight)
{
    EXPECT_EQ(Widget_Video_Controlbar::capacity(286), 10);
    EXPECT_EQ(Widget_Video_Controlbar::capacity(33), 0);
    EXPECT_EQ(Widget_Video_Controlbar::capacity(34), 1);
    EXPECT_EQ(Widget_Video_Controlbar::capacity(313), 10);
    EXPECT_EQ(Widget_Video_Controlbar::capacity(314), 11);
}

// ---- which buttons a window offers ------------------------------------------------------

ControlBarInputs ownRecorder()
{
    // The starting point of each decision case: a playing channel on a device, with all four
    // rights, audio, both kinds of talk and zoom. PTZ ability, fisheye, record tags and every
    // other field not set here keep the defaults of ControlBarInputs, so a change of those
    // defaults moves the results of the table.
    ControlBarInputs in;
    in.hasChannel = in.hasVideo = in.hasDevice = true;
    in.rightCapture = in.rightRecord = in.rightPtz = in.rightPlayback = true;
    in.mediaProtocol = true;
    in.supportAudio = in.supportChannelTalk = in.supportDevTalk = true;
    in.supportZoom = true;
    return in;
}

// One row of the decision table: what differs from the baseline and what must come out of it.
struct DecisionCase {
    // Becomes part of the test name, so it needs to be unique and made of letters, digits and
    // underscores.
    const char *name;
    // Edits a fresh copy of the baseline in place. A case that gives nothing tests the baseline
    // itself.
    std::function<void(ControlBarInputs &)> given;
    // Holds the checks for the buttons the case is about; the others go unchecked, so a case does
    // not break when an unrelated button changes.
    std::function<void(const ControlBarButtons &)> expect;
};

// No fixture state is needed, because the decision takes plain inputs and gives back plain values
// without touching a widget.
class ButtonDecision : public ::testing::TestWithParam<DecisionCase> {};

// Each run starts from its own ownRecorder() value, so no case sees the edits of another.
TEST_P(ButtonDecision, decides_the_buttons)
{
    ControlBarInputs in = ownRecorder();
    GetParam().given(in);
    GetParam().expect(decideControlBarButtons(in));
}

// A decision has three states, so the expected values are optionals. An unset one means that the
// button was not decided and is different from off: a bare false could not tell "hide it" from
// "leave it as it is".
const auto on = std::optional<bool>(true);
const auto off = std::optional<bool>(false);
const auto unset = std::optional<bool>();

// A case changes as few inputs as its rule needs, so the rule can be read off by comparing with
// the baseline. Where two cases differ in one input, that input is what turns the result; adding a
// rule to decideControlBarButtons() calls for such a pair here.
INSTANTIATE_TEST_SUITE_P(
    Table, ButtonDecision,
    ::testing::Values(
        DecisionCase{"no_channel_changes_nothing", [](ControlBarInputs &i) { i.hasChannel = false; },
                     [](const ControlBarButtons &b) {
                         // Unset, not off: without a channel the function returns before it
                         // decides on any of the buttons looked at here.
                         EXPECT_EQ(b.capture.shown, unset);
                         EXPECT_EQ(b.talk.shown, unset);
                     }},
        DecisionCase{"without_capture_right_capture_is_hidden_and_disabled",
                     [](ControlBarInputs &i) { i.rightCapture = false; },
                     [](const ControlBarButtons &b) {
                         // A missing capture right both hides and disables the button, unlike a
                         // missing PTZ right further down, which leaves the button on view but
                         // disabled.
                         EXPECT_EQ(b.capture.shown, off);
                         EXPECT_EQ(b.capture.enabled, off);
                         // The record button depends on its own right, so it stays although
                         // capture is gone.
                         EXPECT_EQ(b.record.shown, on);
                     }},
        DecisionCase{"without_device_only_capture_and_record_are_decided",
                     [](ControlBarInputs &i) { i.hasDevice = false; },
                     [](const ControlBarButtons &b) {
                         // Capture and record need a channel and its video but no device, so they
                         // are settled before the step that looks at the device; PTZ and playback
                         // come after it and stay unset.
                         EXPECT_EQ(b.capture.shown, on);
                         EXPECT_EQ(b.ptz.shown, unset);
                         EXPECT_EQ(b.playback.shown, unset);
                     }},
        DecisionCase{"own_device_without_ptz_ability_has_no_ptz", [](ControlBarInputs &) {},
                     [](const ControlBarButtons &b) { EXPECT_EQ(b.ptz.shown, off); }},
        DecisionCase{"onvif_camera_always_offers_ptz", [](ControlBarInputs &i) { i.vendor = 3; },
                     [](const ControlBarButtons &b) { EXPECT_EQ(b.ptz.shown, on); }},
        DecisionCase{"ptz_without_right_is_shown_disabled",
                     [](ControlBarInputs &i) { i.chnSupportPtz = true; i.rightPtz = false; },
                     [](const ControlBarButtons &b) {
                         // The channel's ability decides whether the button shows and the user's
                         // right whether it can be used, so the two fields differ here.
                         EXPECT_EQ(b.ptz.shown, on);
                         EXPECT_EQ(b.ptz.enabled, off);
                     }},
        DecisionCase{"mirad_listed_model_never_offers_ptz",
                     [](ControlBarInputs &i) { i.chnSupportPtz = true; i.mirad = true; i.miradNoPtzModel = true; },
                     [](const ControlBarButtons &b) { EXPECT_EQ(b.ptz.shown, off); }},
        DecisionCase{"idle_talk_buttons_are_enabled_and_unchecked", [](ControlBarInputs &) {},
                     [](const ControlBarButtons &b) {
                         // Baseline talk state: with no talk open anywhere the channel and device
                         // buttons can both be used. The IP speaker button stays hidden, as
                         // neither the feature nor an online speaker is given.
                         EXPECT_EQ(b.talk.shown, on);
                         EXPECT_EQ(b.talk.enabled, on);
                         EXPECT_EQ(b.talk.checked, off);
                         EXPECT_EQ(b.devTalk.shown, on);
                         EXPECT_EQ(b.speakerTalk.shown, off);
                     }},
        DecisionCase{"talk_open_elsewhere_disables_this_windows_talk",
                     [](ControlBarInputs &i) { i.anyTalkOpen = true; },
                     [](const ControlBarButtons &b) {
                         // The button remains visible, so the bar's layout does not change when a
                         // talk starts in another window; it just cannot be pressed. Both kinds of
                         // talk are blocked, since one talk may be open at a time.
                         EXPECT_EQ(b.talk.shown, on);
                         EXPECT_EQ(b.talk.enabled, off);
                         EXPECT_EQ(b.devTalk.enabled, off);
                     }},
        DecisionCase{"own_open_talk_stays_enabled_and_checked",
                     [](ControlBarInputs &i) { i.anyTalkOpen = true; i.talkOpen = true; },
                     [](const ControlBarButtons &b) {
                         // The window that owns the talk must keep its button enabled, or the
                         // operator could not end the talk from the bar. anyTalkOpen is true here
                         // as well, so talkOpen has to take precedence over it.
                         EXPECT_EQ(b.talk.enabled, on);
                         EXPECT_EQ(b.talk.checked, on);
                         // Channel talk and device talk are told apart: the open channel talk does
                         // not free the device button of the same window.
                         EXPECT_EQ(b.devTalk.enabled, off);
                     }},
        DecisionCase{"online_ip_speaker_replaces_the_talk_button",
                     [](ControlBarInputs &i) { i.ipSpeakerFeature = true; i.speakerOnline = true; },
                     [](const ControlBarButtons &b) {
                         // The two buttons exclude one another. Both the feature and an online
                         // speaker are set in this case.
                         EXPECT_EQ(b.speakerTalk.shown, on);
                         EXPECT_EQ(b.talk.shown, off);
                     }},
        DecisionCase{"tolva_has_no_device_talk", [](ControlBarInputs &i) { i.tolva = true; },
                     [](const ControlBarButtons &b) { EXPECT_EQ(b.devTalk.shown, off); }},
        DecisionCase{"wireless_device_has_no_talk", [](ControlBarInputs &i) { i.wireless = true; },
                     [](const ControlBarButtons &b) {
                         // The wireless flag outweighs the talk abilities, which the baseline
                         // leaves on.
                         EXPECT_EQ(b.talk.shown, off);
                         EXPECT_EQ(b.devTalk.shown, off);
                     }},
        DecisionCase{"account_login_offers_instant_playback", [](ControlBarInputs &) {},
                     [](const ControlBarButtons &b) { EXPECT_EQ(b.playback.shown, on); }},
        DecisionCase{"direct_device_login_offers_neither_playback_nor_tag",
                     [](ControlBarInputs &i) { i.loginType = 1; i.mediaProtocol = false; i.supportRecordTag = true; },
                     [](const ControlBarButtons &b) {
                         // loginType 1 is the deciding input. The custom tag case over HTTP has
                         // the same mediaProtocol and supportRecordTag values with the default
                         // login type and does get its tag button.
                         EXPECT_EQ(b.playback.shown, off);
                         EXPECT_EQ(b.customTag.shown, off);
                     }},
        DecisionCase{"playback_elsewhere_in_the_grid_hides_playback",
                     [](ControlBarInputs &i) { i.playbackAnywhere = true; },
                     [](const ControlBarButtons &b) { EXPECT_EQ(b.playback.enabled, off); }},
        DecisionCase{"onvif_and_zero_channel_have_no_playback",
                     [](ControlBarInputs &i) { i.rawFactoryType = 3; },
                     [](const ControlBarButtons &b) { EXPECT_EQ(b.playback.shown, off); }},
        DecisionCase{"zero_channel_has_no_playback", [](ControlBarInputs &i) { i.zeroChannel = true; },
                     [](const ControlBarButtons &b) { EXPECT_EQ(b.playback.shown, off); }},
        DecisionCase{"custom_tag_needs_a_device_not_on_the_media_protocol",
                     [](ControlBarInputs &i) { i.supportRecordTag = true; },
                     [](const ControlBarButtons &b) { EXPECT_EQ(b.customTag.shown, off); }},
        DecisionCase{"custom_tag_over_http_with_tag_ability",
                     [](ControlBarInputs &i) { i.supportRecordTag = true; i.mediaProtocol = false; },
                     [](const ControlBarButtons &b) { EXPECT_EQ(b.customTag.shown, on); }},
        DecisionCase{"zoom_follows_the_window", [](ControlBarInputs &i) { i.zoomOn = true; },
                     [](const ControlBarButtons &b) {
                         // shown comes from the zoom ability in the baseline, checked from the
                         // state of the window; zoomOn alone supplies the second.
                         EXPECT_EQ(b.zoom.shown, on);
                         EXPECT_EQ(b.zoom.checked, on);
                     }},
        DecisionCase{"recording_window_shows_the_recording_image", [](ControlBarInputs &i) { i.recording = true; },
                     [](const ControlBarButtons &b) { EXPECT_EQ(b.recordingImage, on); }},
        DecisionCase{"fisheye_only_with_the_ability", [](ControlBarInputs &i) { i.supportFisheye = true; },
                     [](const ControlBarButtons &b) {
                         // The baseline leaves the ability out, so this case has to add it.
                         EXPECT_EQ(b.fisheye.shown, on);
                         EXPECT_EQ(b.fisheye.enabled, on);
                     }}),
    [](const ::testing::TestParamInfo<DecisionCase> &i) { return std::string(i.param.name); });

// ---- the bar on a live page -------------------------------------------------------------

class LiveBar : public Preview {
protected:
    // Undoes the process-wide state that the bar tests change, before the base class takes down
    // what the pages ran on.
    void TearDown() override
    {
        // The runners set by the tests are lambdas that hold locals of the test body by reference.
        // Those locals are gone by now, so a runner left in place would write to dead stack memory
        // at the next dialog.
        kvwidgets::setDialogRunner(nullptr);
        // The count of open talks is static. A test that stopped early with a talk still open
        // would otherwise leave the talk buttons of later tests disabled.
        PreviewVideo::m_nOpenTalk = 0;
        Preview::TearDown();
    }
    // A page of two windows with one playing channel in the first.
    void openPage(KvPreview &page, int playing = 1)
    {
        // `playing` counts the windows filled from the first one on: 1 is the usual page, 2 fills
        // both and 0 leaves the page without a picture. It must not exceed the number of windows,
        // as it indexes their list.
        DeviceIteminfo *dev = addDevice(1, 4, 2);
        page.resize(1000, 700);
        page.show();
        for (int i = 0; i < playing; ++i) {
            // openChannel() is not told which window to use; the selection made here decides it.
            // Without this step the second channel would not be sure to land in the second window.
            page.grid()->setSelectedVideo(page.grid()->windows()[i]);
            page.grid()->openChannel(addChannel(dev, quint64(i)));
        }
        // Opening a channel finishes on the worker, so the page waits for it here. The tests read
        // isPlaying() right after this returns.
        settleWorker();
    }
    static void enter(PreviewVideoFrame *f)
    {
        // Places the real cursor as well as sending the event, so that code asking for the cursor
        // position agrees with it. sendEvent() is synchronous: the bar's new state can be checked
        // on the next line.
        QCursor::setPos(f->mapToGlobal(f->rect().center()));
        QEvent e(QEvent::Enter);
        QCoreApplication::sendEvent(f, &e);
    }
    static void leaveTo(PreviewVideoFrame *f, const QPoint &global)
    {
        // The cursor has to be moved before the event, because the position decides the outcome: a
        // leave that ends on the bar keeps it, one that ends outside the window takes it away.
        QCursor::setPos(global);
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(f, &e);
    }
};

// Follows one full round of the pointer: into the window, onto the bar, out of the page. At each
// end both sides are checked, the manager with its bar and the window with its flags, as the two
// keep separate state that has to agree.
TEST_F(LiveBar, entering_a_playing_window_puts_the_bar_at_its_bottom)
{
    KvPreview page;
    openPage(page);
    PreviewVideoFrame *f = page.grid()->windows()[0];
    // The bar comes up over playing windows, so a channel that failed to open would show as a
    // misleading failure further down; the test stops here instead.
    ASSERT_TRUE(f->video()->isPlaying());
    VideoControlBarManager *m = page.grid()->controlBar();
    enter(f);
    ASSERT_TRUE(m->isControlBarVisible());
    EXPECT_EQ(m->hoveredWindow(), f);
    // One bar serves the whole grid and is moved into the hovered window as its child, so the
    // geometry below is in that window's coordinates.
    EXPECT_EQ(m->bar()->parentWidget(), f);
    // One pixel stays free at the left, the right and the bottom. In a window of 498 x 348 the bar
    // lies at (1, 317) with size 496 x 30: its last row is 346 and row 347 stays uncovered.
    EXPECT_EQ(m->bar()->geometry(), QRect(1, f->height() - 31, f->width() - 2, 30));
    EXPECT_TRUE(f->video()->isControlBarOver());
    EXPECT_TRUE(f->isControlBarEntered());
    // The window is told the height that the bar covers; it must equal the height in the rectangle
    // above.
    EXPECT_EQ(f->controlBarValue(), 30);
    // Visibility is asked relative to the bar, so the answer does not depend on whether the
    // windows around it are really on the screen.
    EXPECT_TRUE(m->buttonByName("capture")->isVisibleTo(m->bar()));
    EXPECT_TRUE(m->buttonByName("record")->isVisibleTo(m->bar()));
    m->updateControlBar();
    const QString pic = kvtest::pictureDir() + "/preview_controlbar.png";
    f->grab().save(pic);
    // Onto the bar itself: the bar stays.
    leaveTo(f, m->bar()->mapToGlobal(QPoint(10, 10)));
    // The point lies inside the bar, which is itself part of the window's area, so this Leave must
    // not hide it. If it did, the operator could never reach a button.
    EXPECT_TRUE(m->isControlBarVisible());
    // Out of the window: the bar goes and the window knows.
    leaveTo(f, page.mapToGlobal(QPoint(-50, -50)));
    // All three must fall together: the bar itself, the flag of the video and the flag of the
    // cell. One left standing would have the window act as if it were still partly covered.
    EXPECT_FALSE(m->isControlBarVisible());
    EXPECT_FALSE(f->video()->isControlBarOver());
    EXPECT_FALSE(f->isControlBarEntered());
}

// Every button the manager makes goes with it, also the one the bar does
// not carry (LeakSanitizer reported the colour button of every grid).
TEST_F(LiveBar, every_button_of_the_manager_goes_with_its_grid)
{
    // Held by pointer so that the page can be destroyed in the middle of the test while the list
    // of buttons lives on.
    auto page = std::make_unique<KvPreview>();
    VideoControlBarManager *m = page->grid()->controlBar();
    // A QPointer turns null when its object is destroyed, which makes the deletion visible without
    // touching the object.
    QList<QPointer<KvClientSvgPushBtn>> buttons;
    for (const char *name : {"capture", "record", "zoom", "talk", "speakerTalk", "devTalk", "color", "fisheye",
                             "playback", "customTag", "ptz", "3d"}) {
        KvClientSvgPushBtn *b = m->buttonByName(QLatin1String(name));
        // A null button would give a null QPointer, and the check at the end would pass without
        // any deletion, so a missing name has to stop the test here.
        ASSERT_NE(b, nullptr) << name;
        buttons << b;
    }
    // The colour button is the one that stays out of the bar; it needs an owner other than the
    // bar's layout to go with the page.
    EXPECT_FALSE(m->buttonByName("color")->isVisibleTo(m));
    page.reset();
    // Objects released with deleteLater() live until their DeferredDelete event is handled. No
    // event loop runs here, so those events are delivered by hand before the pointers are looked
    // at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<KvClientSvgPushBtn> &b : buttons)
        EXPECT_TRUE(b.isNull());
}

// The bar is first brought up over the playing window, so that its absence over the empty one is
// the result of a change and not of its initial state.
TEST_F(LiveBar, entering_a_window_without_preview_hides_the_bar)
{
    KvPreview page;
    openPage(page);
    VideoControlBarManager *m = page.grid()->controlBar();
    enter(page.grid()->windows()[0]);
    ASSERT_TRUE(m->isControlBarVisible());
    enter(page.grid()->windows()[1]);
    EXPECT_FALSE(m->isControlBarVisible());
}

// The button's slot is called directly, so the guard is tested whatever state the button has. The
// bar staying shows that the refusal returned before the part that opens playback.
TEST_F(LiveBar, instant_playback_during_cruise_only_says_so_and_the_bar_stays)
{
    KvPreview page;
    openPage(page);
    VideoControlBarManager *m = page.grid()->controlBar();
    enter(page.grid()->windows()[0]);
    // Set by hand in place of a running cruise. The flag belongs to this manager and goes with the
    // page, so it needs no reset.
    m->m_bCruiseRunning = true;
    // The last message is kept between actions; it is emptied so that the next check cannot pass
    // on an older text.
    clearMessage();
    m->OnPlaybackBtnClick();
    EXPECT_EQ(lastMessage(), LoadStringFromID(VideoControlBarManager::kMsgCruise));
    EXPECT_TRUE(m->isControlBarVisible());
}

// Zoom and de-warping exclude one another, so the second asks the operator before it ends the
// first. A refusal has to leave both as they were and a yes has to switch both, each after a
// single question.
TEST_F(LiveBar, zoom_over_open_fisheye_asks_once_and_ends_dewarping)
{
    KvPreview page;
    openPage(page);
    PreviewVideoFrame *f = page.grid()->windows()[0];
    VideoControlBarManager *m = page.grid()->controlBar();
    enter(f);
    int asked = 0;
    int answer = 0;
    // Stands in for the modal dialog and returns its result code: 0 is the yes and 1 the refusal.
    // The answer is held by reference, so the test changes the operator's mind by assigning to it
    // between clicks.
    kvwidgets::setDialogRunner([&](Dialog_Base *) { ++asked; return answer; });
    // The open state and a mode are both set, because ending de-warping has to undo the two of
    // them: the mode falls back to kFisheyeNone and the flag is cleared.
    f->video()->setFisheyeOpen(true);
    f->video()->setFisheyeModeRsp(1);
    answer = 1; // refused: nothing toggles
    m->OnZoomBtnClick();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(f->video()->isZoom());
    EXPECT_TRUE(f->video()->isFisheyeOpen());
    answer = 0;
    // Back to zero so that the second click is counted on its own; it must ask again rather than
    // remember the refusal.
    asked = 0;
    m->OnZoomBtnClick();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f->video()->fisheyeMode(), PreviewVideo::kFisheyeNone);
    EXPECT_FALSE(f->video()->isFisheyeOpen());
    EXPECT_TRUE(f->video()->isZoom());
    // The button is checked from the state of the window and not from the click, which went
    // straight to the slot.
    EXPECT_TRUE(m->buttonByName("zoom")->isChecked());
}

// Follows the choice in both directions: the channel's stored mode selects the button when the
// picker opens, and a click on another button goes to the window and back into the channel.
// Opening over a window with no competing mode must not raise a question.
TEST_F(LiveBar, the_fisheye_button_opens_the_mode_picker_on_the_channel_mode_and_a_pick_dewarps_the_window)
{
    KvPreview page;
    openPage(page);
    PreviewVideoFrame *f = page.grid()->windows()[0];
    VideoControlBarManager *m = page.grid()->controlBar();
    enter(f);
    int asked = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *) { ++asked; return 0; });
    // Has to come before the picker is opened, since the mode is read from the channel at that
    // moment.
    f->channel()->setPreviewFishMode(2);
    // The fisheye button's click (shown only for fisheye channels, see the decision table).
    m->OnFisheyeBtnClick(true);
    EXPECT_EQ(asked, 0) << "nothing to give way";
    ASSERT_TRUE(m->fisheyeDialog()->isVisible());
    EXPECT_TRUE(m->fisheyeDialog()->isAncestorOf(m->fisheyeWidget()));
    // combinationButton() can give null, so the pointer is checked before the next line uses it.
    ASSERT_NE(m->fisheyeWidget()->combinationButton(2), nullptr);
    EXPECT_TRUE(m->fisheyeWidget()->combinationButton(2)->isChecked()) << "the channel's mode is the current choice";
    EXPECT_TRUE(f->video()->isFisheyeOpen());
    m->fisheyeDialog()->grab().save(kvtest::pictureDir() + "/preview_fisheye_picker.png");

    // Goes through the button rather than a setter, so the connection from the picker to the
    // window is covered too. Mode 25 differs from the stored 2, so neither of the two checks below
    // can pass on the old value.
    m->fisheyeWidget()->combinationButton(25)->click(); // a wall mount combination
    EXPECT_EQ(f->video()->fisheyeMode(), 25);
    EXPECT_EQ(f->channel()->getPreviewFishMode(), 25);
    // Hiding the dialog is enough to clear the window's open flag; the test calls no slot of the
    // manager for it.
    m->fisheyeDialog()->hide();
    EXPECT_FALSE(f->video()->isFisheyeOpen()) << "closing the picker ends the open state";
}

// The reverse direction of the zoom cases: here the picker is the newcomer and positioning has to
// give way. After a refusal the same call is made again with a yes, which shows that the refusal
// left nothing behind to block a second try.
TEST_F(LiveBar, fisheye_over_3d_positioning_asks_and_a_refusal_leaves_the_picker_closed)
{
    KvPreview page;
    openPage(page);
    PreviewVideoFrame *f = page.grid()->windows()[0];
    VideoControlBarManager *m = page.grid()->controlBar();
    enter(f);
    // Turns positioning on through the manager, so that the bar's own state and the window's agree
    // before the conflict is set up.
    m->On3DPostionClick();
    ASSERT_TRUE(f->video()->is3DPosition());
    int questions = 0;
    int answer = 1;
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        ++questions;
        return answer;
    });
    m->OnFisheyeBtnClick(true);
    // The counter runs on through both halves: 1 after the refusal and 2 after the yes, so each
    // click asks exactly once.
    EXPECT_EQ(questions, 1);
    EXPECT_FALSE(m->fisheyeDialog()->isVisible());
    EXPECT_TRUE(f->video()->is3DPosition()) << "refused: 3D positioning stays";
    answer = 0;
    m->OnFisheyeBtnClick(true);
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(m->fisheyeDialog()->isVisible());
    EXPECT_FALSE(f->video()->is3DPosition());
}

// The PTZ dialog opening over a window whose fisheye picker is open asks
// first; a refusal keeps the picker and shows no PTZ dialog.
TEST_F(LiveBar, ptz_over_the_open_fisheye_picker_asks_and_a_yes_closes_the_picker)
{
    KvPreview page;
    openPage(page);
    PreviewVideoFrame *f = page.grid()->windows()[0];
    VideoControlBarManager *m = page.grid()->controlBar();
    enter(f);
    m->OnFisheyeBtnClick(true);
    ASSERT_TRUE(m->fisheyeDialog()->isVisible());
    // switchPtzPage() takes no window, so the manager works on its selected one. Without this
    // check a wrong selection could pass as "nothing to ask about".
    ASSERT_EQ(m->selectedWindow(), f);
    int questions = 0;
    int answer = 1;
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        ++questions;
        return answer;
    });
    // First round with a refusal: three states have to stay as they are, the hidden PTZ dialog,
    // the open picker and the open flag of the video.
    m->switchPtzPage(1);
    EXPECT_EQ(questions, 1);
    EXPECT_FALSE(m->ptzDialog()->isVisible());
    EXPECT_TRUE(m->fisheyeDialog()->isVisible());
    EXPECT_TRUE(f->video()->isFisheyeOpen());
    answer = 0;
    // The same request with a yes. The picker has to be closed and the flag cleared, or the next
    // opening would ask about a picker that is no longer there.
    m->switchPtzPage(1);
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(m->ptzDialog()->isVisible());
    EXPECT_FALSE(m->fisheyeDialog()->isVisible());
    EXPECT_FALSE(f->video()->isFisheyeOpen());
    // Nothing to give way: no question.
    m->hidePtzPanel();
    // The count stays at 2 here, which shows that the yes really ended the open state and that
    // hiding the PTZ panel did not bring it back.
    m->switchPtzPage(1);
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(m->ptzDialog()->isVisible());
    // Puts the PTZ dialog away while the page still exists, so that no window stays open from one
    // test to the next.
    m->hidePtzPanel();
}

// Checks the order of the change as well as its result: after the yes, positioning and its button
// must both be off and zoom on. After a refusal the zoom button must not stay checked, since it
// would claim a zoom that did not start.
TEST_F(LiveBar, zoom_over_3d_positioning_asks_and_a_yes_ends_positioning_before_zooming)
{
    KvPreview page;
    openPage(page);
    PreviewVideoFrame *f = page.grid()->windows()[0];
    VideoControlBarManager *m = page.grid()->controlBar();
    enter(f);
    m->On3DPostionClick();
    ASSERT_TRUE(f->video()->is3DPosition());
    int asked = 0;
    int answer = 1;
    kvwidgets::setDialogRunner([&](Dialog_Base *) { ++asked; return answer; });
    m->OnZoomBtnClick();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(f->video()->is3DPosition()) << "refused: positioning stays";
    EXPECT_FALSE(f->video()->isZoom());
    // The refused click must leave the button unchecked, matching the window and not the press.
    EXPECT_FALSE(m->buttonByName("zoom")->isChecked());
    answer = 0;
    m->OnZoomBtnClick();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(f->video()->is3DPosition());
    EXPECT_FALSE(m->buttonByName("3d")->isChecked());
    EXPECT_TRUE(f->video()->isZoom());
}

// The PTZ panel's own 3D button over a zoomed window: the bar's 3D button
// is unchecked and the operator asked; a yes ends the digital zoom.
TEST_F(LiveBar, the_panels_3d_button_over_digital_zoom_asks_and_a_yes_ends_the_zoom)
{
    KvPreview page;
    openPage(page);
    PreviewVideoFrame *f = page.grid()->windows()[0];
    VideoControlBarManager *m = page.grid()->controlBar();
    // The grid and the manager each keep a selection; both are pointed at this window, so the
    // panel's button and the manager's reaction concern the same video.
    page.grid()->setSelectedVideo(f);
    m->setSelectedVideo(f);
    enter(f);
    PTZControlWidgetVer2 *panel = m->ptzPanelVer2();
    // The panel acts on the video it was given, so it needs one before its button is pressed.
    panel->setVideo(f->video());
    int asked = 0;
    int answer = 1;
    kvwidgets::setDialogRunner([&](Dialog_Base *) { ++asked; return answer; });
    // The refusal runs first because it leaves the zoom on; the yes ends it. The loop variable is
    // the dialog's result code, so 1 means no and 0 means yes.
    for (int reply : {1, 0}) {
        SCOPED_TRACE(reply == 0 ? "yes" : "no");
        answer = 1; // putting the window back asks nothing that ends the zoom
        // Each round must start with the zoom on and positioning off. The steps are conditional
        // because both calls are toggles: run without a look at the state, they could turn it the
        // wrong way round.
        if (!f->video()->isZoom())
            f->video()->Zoom();
        if (f->video()->is3DPosition())
            panel->btn_3dPostion->click();
        ASSERT_TRUE(f->video()->isZoom());
        ASSERT_FALSE(f->video()->is3DPosition());
        // The preparation above may have raised questions of its own, so the count starts here.
        asked = 0;
        answer = reply;
        panel->btn_3dPostion->click();
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(m->buttonByName("3d")->isChecked());
        // The zoom survives exactly when the reply was the refusal: reply 1 expects true, reply 0
        // expects false.
        EXPECT_EQ(f->video()->isZoom(), reply != 0);
    }
}

TEST_F(LiveBar, the_open_fisheye_picker_follows_the_pointer_to_a_fisheye_window_and_ends_its_positioning)
{
    KvPreview page;
    openPage(page, 2);
    // Both channels were added to this one device, so the ability set below holds for both
    // windows. With only one fisheye window the picker would have nowhere to follow the pointer
    // to.
    DeviceIteminfo *dev = page.grid()->windows()[0]->channel()->getDevice();
    QJsonObject fisheyeCamera{{QStringLiteral("FishEye"), QJsonObject{{QStringLiteral("isFishEye"), 1}}}};
    dev->m_paramWrap->init(4, fisheyeCamera, 0, false);
    PreviewVideoFrame *a = page.grid()->windows()[0];
    PreviewVideoFrame *b = page.grid()->windows()[1];
    VideoControlBarManager *m = page.grid()->controlBar();
    // Answers yes to whatever is asked, as this test is about the outcome and not about the
    // questions.
    kvwidgets::setDialogRunner([](Dialog_Base *) { return 0; });
    enter(b);
    m->On3DPostionClick();
    // Calls the video directly and so goes round the bar's question. The second window thus has
    // positioning and zoom on at once, and following the pointer has to end both.
    b->video()->Zoom();
    ASSERT_TRUE(b->video()->is3DPosition());
    // The picker is opened over the first window, after the second one was prepared, so that the
    // next enter() is the step under test.
    enter(a);
    m->OnFisheyeBtnClick(true);
    ASSERT_TRUE(a->video()->isFisheyeOpen());
    enter(b);
    // The open flag moves: one picker serves one window at a time, so the window left has to lose
    // the flag that the new one gains.
    EXPECT_FALSE(a->video()->isFisheyeOpen());
    EXPECT_TRUE(b->video()->isFisheyeOpen());
    EXPECT_FALSE(b->video()->is3DPosition()) << "de-warping and 3D positioning exclude one another";
    EXPECT_FALSE(b->video()->isZoom());
}

// The exclusion reaches past a single page: each grid has its own manager and dialog, yet opening
// the second must close the first. Both pages stay alive to the end, so the dialog closes because
// of the other opening and not because its page went away.
TEST_F(LiveBar, the_fisheye_dialog_of_one_grid_closes_when_another_grid_opens_its_own)
{
    KvPreview first;
    openPage(first);
    KvPreview second;
    second.resize(1000, 700);
    second.show();
    second.grid()->setSelectedVideo(second.grid()->windows()[0]);
    // The second page is built by hand because openPage() would add another device. It uses the
    // first page's device with channel 1, so the two pages show different channels.
    second.grid()->openChannel(addChannel(devices.front().get(), 1));
    settleWorker();
    enter(first.grid()->windows()[0]);
    first.grid()->controlBar()->OnFisheyeBtnClick(true);
    ASSERT_TRUE(first.grid()->controlBar()->fisheyeDialog()->isVisible());
    enter(second.grid()->windows()[0]);
    second.grid()->controlBar()->OnFisheyeBtnClick(true);
    EXPECT_TRUE(second.grid()->controlBar()->fisheyeDialog()->isVisible());
    EXPECT_FALSE(first.grid()->controlBar()->fisheyeDialog()->isVisible());
}

// The colour pop-up of the hovered window: it opens on the window's picture
// values, reports every move, and the default button reloads the values.
TEST_F(LiveBar, the_colour_panel_shows_the_window_values_and_reloads_them_after_the_default)
{
    KvPreview page;
    openPage(page);
    PreviewVideoFrame *f = page.grid()->windows()[0];
    VideoControlBarManager *m = page.grid()->controlBar();
    // Some non-null handle, made from a number. No object lies at that address, so it may be
    // passed around and compared but not dereferenced; the calls that get it are scripted.
    f->channel()->getDevice()->m_conn->m_devHandle = reinterpret_cast<void *>(0x77);
    int queries = 0;
    const char *answer = "{\"Chroma\":10,\"Ruvoziness\":20,\"contrast\":30,\"saturation\":40,\"Sharpness\":50}";
    // Scripts the device's side of the query: the JSON goes into the caller's buffer, which is the
    // second pointer of the call, and 0 is returned for success. The lambda uses locals by
    // reference, so the pending jobs have to be finished before the test ends.
    FakeSdk::instance().script("kv_query_param", [&](FakeCall &c) {
        ++queries;
        std::strcpy(static_cast<char *>(const_cast<void *>(c.pointers.at(1))), answer);
        return std::intptr_t(0);
    });
    enter(f);
    PreviewRgbPanel *panel = m->rgbPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), QStringLiteral("rgbPanel"));
    EXPECT_EQ(panel->size(), QSize(230, 170));
    EXPECT_FALSE(panel->isVisible());
    // click() on a button works while the button is not on view, which matters here because the
    // colour button is not carried by the bar.
    m->buttonByName("color")->click();
    ASSERT_TRUE(panel->isVisible());
    // The pop-up opens at once and its values follow from a job, so visibility is checked before
    // this line and the values after it.
    settleDeviceJobs();
    EXPECT_EQ(queries, 1);
    using Row = PreviewRgbPanel::Row;
    // Compared as one vector, so a failure prints all five values together and a mix-up of two
    // rows can be seen directly.
    EXPECT_EQ((std::vector<int>{panel->value(Row::Chroma), panel->value(Row::Ruvoziness), panel->value(Row::Contrast),
                                panel->value(Row::Saturation), panel->value(Row::Sharpness)}),
              (std::vector<int>{10, 20, 30, 40, 50}));
    // The number field has to follow the loaded value as the slider does; value() alone would not
    // show that.
    EXPECT_EQ(panel->spinBox(Row::Contrast)->value(), 30);
    EXPECT_FALSE(panel->slider(Row::Sharpness)->isVisibleTo(panel));
    EXPECT_FALSE(panel->applyButton()->isVisibleTo(panel));
    EXPECT_TRUE(panel->defaultButton()->isVisibleTo(panel));
    panel->grab().save(kvtest::pictureDir() + "/preview_colour_panel.png");

    // Created after the first load, so only the moves made below are counted.
    QSignalSpy refresh(panel, &PreviewRgbPanel::refreshRgbRequest);
    panel->slider(Row::Chroma)->setValue(99);
    // A single signal although two controls change: the slider moves and the number field is set
    // to follow. If the follow-up also reported, the count would be 2.
    EXPECT_EQ(refresh.count(), 1);
    EXPECT_EQ(panel->spinBox(Row::Chroma)->value(), 99);
    // The other direction, from the number field to the row's value, again with one report: the
    // total goes from 1 to 2.
    panel->spinBox(Row::Saturation)->setValue(7);
    EXPECT_EQ(refresh.count(), 2);
    EXPECT_EQ(panel->value(Row::Saturation), 7);
    // The row stands at 99 from the move above, so reading 10 after the reload shows that the
    // device's value came back and was not simply left in place.
    panel->defaultButton()->click();
    settleDeviceJobs();
    EXPECT_EQ(queries, 2) << "the default reloads the window's values";
    EXPECT_EQ(panel->value(Row::Chroma), 10);
    // The reload changes Chroma from 99 to 10 without a report. If it reported, each load would be
    // sent back to the device as if the operator had moved the slider.
    EXPECT_EQ(refresh.count(), 2) << "a reload is not a move";
    // The pop-up is a window of its own to the eye but has to go when the bar does.
    m->hide();
    EXPECT_FALSE(panel->isVisible());
}

// The colour pop-up of a device slow to answer (3 s) or silent (10 s, or
// until the case lets it go), both times the slowdown: the window's thread
// waits for neither (the pop-up used to hold the whole client for the
// answer), and the slow one's values still reach the pop-up.
TEST_F(LiveBar, a_device_slow_or_silent_with_the_picture_values_leaves_the_window_responsive)
{
    // The two kinds of delay share one body and differ in how long the answer takes and whether it
    // carries values.
    struct Case {
        const char *name;
        // Longest time the scripted call holds its thread. It also sets the limits used below, so
        // the test keeps its proportions when the times are scaled.
        int answerMs;
        bool answers;
    };
    const int slowMs = int(kvtest::scaledMs(3000).count());
    const int silentMs = int(kvtest::scaledMs(10000).count());
    for (const Case &c : {Case{"slow", slowMs, true}, Case{"silent", silentMs, false}}) {
        SCOPED_TRACE(c.name);
        KvPreview page;
        openPage(page);
        PreviewVideoFrame *f = page.grid()->windows()[0];
        VideoControlBarManager *m = page.grid()->controlBar();
        f->channel()->getDevice()->m_conn->m_devHandle = reinterpret_cast<void *>(0x77);
        // Shared pointers captured by value: the script stays installed after this round and can
        // outlive its locals, so the semaphores must live as long as the script does.
        auto entered = QSharedPointer<QSemaphore>::create();
        auto release = QSharedPointer<QSemaphore>::create();
        // Runs on the thread that asks the device. It reports its arrival, then blocks for up to
        // answerMs or until it is let go, and then answers with the values and 0, or with an empty
        // text and -1.
        FakeSdk::instance().script("kv_query_param", [entered, release, c](FakeCall &call) {
            entered->release();
            // In the slow case nobody releases this before the values have arrived, so the full
            // delay passes. In the silent case the test releases it early and does not have to sit
            // out the ten seconds.
            release->tryAcquire(1, c.answerMs);
            std::strcpy(static_cast<char *>(const_cast<void *>(call.pointers.at(1))),
                        c.answers ? "{\"Chroma\":10,\"Ruvoziness\":20,\"contrast\":30,\"saturation\":40,\"Sharpness\":50}"
                                  : "");
            return std::intptr_t(c.answers ? 0 : -1);
        });
        enter(f);
        PreviewRgbPanel *panel = m->rgbPanel();
        ASSERT_NE(panel, nullptr);
        // Started before the click, so that a wait inside the click itself would be measured too.
        KvStallWatch watch;
        m->buttonByName("color")->click();
        EXPECT_TRUE(panel->isVisible());
        // Proves that the query is under way. Without it, a pop-up that never asked the device
        // would pass the stall check with ease.
        EXPECT_TRUE(kvtest::waitUntil([&] { return entered->available() > 0; }, 5000)) << "not asked";
        using Row = PreviewRgbPanel::Row;
        // Waits up to four times the delay, 12 s for an unscaled 3 s, so a loaded machine does not
        // fail the case. The release comes after this, which is what makes it the slow answer that
        // arrives.
        if (c.answers)
            EXPECT_TRUE(kvtest::waitUntil([&] { return panel->value(Row::Contrast) == 30; }, 4 * c.answerMs))
                << "the slow answer did not reach the pop-up";
        // Read while the silent call is still held, so a window thread waiting on it would show as
        // a stall. The limit is derived from the same answerMs as the delay.
        EXPECT_LT(watch.longestMs(), kvtest::stallBoundMs(c.answerMs)) << "the window's longest stall, ms";
        // Lets the held call return; settleDeviceJobs() would otherwise wait for the rest of the
        // delay. In the slow case the call is already back and the extra permit is left unused.
        release->release();
        settleDeviceJobs();
        m->hide();
    }
}

// 3D positioning takes its rectangles from the window under the bar: the
// window the pointer left no longer reaches the manager.
TEST_F(LiveBar, rectangles_of_3d_positioning_follow_the_hovered_window)
{
    // Both windows play, so the pointer can move between two windows that can each send
    // rectangles.
    KvPreview page;
    openPage(page, 2);
    PreviewVideoFrame *first = page.grid()->windows()[0];
    PreviewVideoFrame *second = page.grid()->windows()[1];
    VideoControlBarManager *m = page.grid()->controlBar();
    enter(first);
    ASSERT_EQ(m->hoveredWindow(), first);
    // Probing takes the connection away; the next enter makes it again.
    auto receivers = [m](PreviewVideo *v) {
        // disconnect() returns true just when there was a connection to remove, which makes it a
        // probe for the connection. It also takes the connection away, so a window can be probed
        // once per enter().
        return QObject::disconnect(v, &PreviewVideo::ptzBoundRect, m, &VideoControlBarManager::Set3DPostion);
    };
    enter(second);
    ASSERT_EQ(m->hoveredWindow(), second);
    // The manager must have dropped this connection by itself when the pointer moved on. If it
    // stayed, a rectangle drawn in the first window would be applied to the camera of the second.
    EXPECT_FALSE(receivers(first->video())) << "the window left is let go";
    EXPECT_TRUE(receivers(second->video())) << "the hovered window is followed";
    // Coming back must connect again, although the first window had been connected before; the
    // second one was already cut off by the probe.
    enter(first);
    EXPECT_TRUE(receivers(first->video()));
}

TEST_F(LiveBar, one_talk_at_a_time_and_the_counter_never_goes_below_zero)
{
    // Two playing windows are needed: one to hold the talk and one to be locked out by it.
    KvPreview page;
    openPage(page, 2);
    // A camera with audio (right bit 9) and two-way talk.
    QJsonObject reply{{"UserSetRight", 1 << 9}, {"DualtalkShowTag", 1}};
    // The abilities are set on the device after its channels were opened, and both windows read
    // them from it. 1 << 9 is 512, the single right bit that audio needs.
    devices[0]->m_paramWrap->init(4, reply, 0, false);
    PreviewVideoFrame *a = page.grid()->windows()[0];
    PreviewVideoFrame *b = page.grid()->windows()[1];
    ASSERT_TRUE(b->video()->isPlaying());
    VideoControlBarManager *m = page.grid()->controlBar();
    enter(a);
    m->OnTalkBtnClick();
    EXPECT_TRUE(a->video()->isTalkOpen());
    // The count is static, shared by every window, and it is how the second window learns of the
    // talk in the first.
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 1);
    // The other window's talk button is there but disabled.
    enter(b);
    // Asks for a fresh decision, so that the button is judged by the count as it is now.
    m->updateButtonStatus();
    EXPECT_TRUE(m->buttonByName("talk")->isVisibleTo(m->bar()));
    EXPECT_FALSE(m->buttonByName("talk")->isEnabled());
    // Closing a window that has no talk leaves the count alone.
    b->video()->closeCHTalk(true);
    // A close without an open talk must not lower the count: 0 here would enable talk in a second
    // window while the first still talks.
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 1);
    a->video()->closeCHTalk(true);
    // Closed twice on purpose. The first call brings the count from 1 to 0 and the second must
    // leave it there; at -1 the next talk would raise it to 0 and look like none.
    a->video()->closeCHTalk(true);
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
    m->updateButtonStatus();
    EXPECT_TRUE(m->buttonByName("talk")->isEnabled());
}

} // namespace

// ---- local record and snapshots ---------------------------------------------------------

// Manual recordings go into TLocalManualRecordFileInfo of a Local.db in a
// temporary folder; the client's services own the index.
class LocalFiles : public LiveBar {
protected:
    // The databases have to exist before the services that store into them are created, and the
    // folder settings follow at the end, ready for the first recording.
    void SetUp() override
    {
        LiveBar::SetUp();
        ASSERT_TRUE(dbs.ok());
        // createServices() sets up what the static getters hand out, such as the manual record
        // index; the next line checks one of them before any test relies on it.
        services = std::make_unique<Model_ServiceLocator>();
        services->createServices();
        ASSERT_NE(Model_ServiceLocator::getManualRecordFile(), nullptr);
        // The chosen folders are there (a chosen folder that is gone is never made).
        QDir().mkpath(dir.path() + QStringLiteral("/video"));
        QDir().mkpath(dir.path() + QStringLiteral("/picture"));
        // Points both settings into the temporary folder, so that recordings and pictures of a
        // test do not end up in the user's own folders.
        setSetting(QStringLiteral("file/video"), dir.path() + QStringLiteral("/video"));
        setSetting(QStringLiteral("file/picture"), dir.path() + QStringLiteral("/picture"));
    }
    // Takes the fixture down in the reverse order of SetUp(): first the index is written out, then
    // the services go, then the page's surroundings.
    void TearDown() override
    {
        // Nothing of one test stays pending for the next.
        Model_ServiceLocator::getManualRecordFile()->getAllToDb();
        // Comes after getAllToDb(), because the index reached through the static getter belongs to
        // these services.
        services.reset();
        LiveBar::TearDown();
    }
    // "<file>|<channel>|<start set>|<end set>" per manual row, one per line.
    static std::string manualRows()
    {
        // The times are reduced to whether they are set, since their values change with each run.
        // SQLite gives 1 or 0 for the comparison, so a finished recording on channel 101 reads
        // "<path>|101|1|1". ORDER BY keeps rows in the order of their insertion.
        return dbtest::localColumn(QStringLiteral(
                                       "SELECT filePath || '|' || ChannelId || '|' || (StartTime <> '') || '|' || "
                                       "(EndTime <> '') FROM TLocalManualRecordFileInfo ORDER BY ID"))
            .join(QLatin1Char('\n'))
            .toStdString();
    }
    // Declared before the services, so it is destroyed after them and the database files outlive
    // their users.
    dbtest::Databases dbs;
    std::unique_ptr<Model_ServiceLocator> services;
};

// A refused start must leave no trace in either place where a recording is noted, the pending list
// and the table. The flush between the two checks would bring out an entry that was waiting.
TEST_F(LocalFiles, refused_record_start_is_not_indexed_and_says_so)
{
    KvPreview page;
    openPage(page);
    PreviewVideoFrame *f = page.grid()->windows()[0];
    // Makes the player's start call return a failure; nothing else in the setup differs from a
    // working recording.
    FakeSdk::instance().answerWith("kv_start_record", -1);
    clearMessage();
    f->startOrStopRecord();
    EXPECT_FALSE(f->video()->isRecording());
    EXPECT_EQ(Model_ServiceLocator::getManualRecordFile()->pendingCount(), 0);
    // Writes out whatever is pending. Without it the empty table below would prove little, as a
    // running recording has no row either.
    Model_ServiceLocator::getManualRecordFile()->getAllToDb();
    EXPECT_EQ(manualRows(), "");
    EXPECT_EQ(lastMessage(), LoadStringFromID(PreviewVideo::kMsgRecordFailed));
}

// Takes one recording through its whole life with the same button: pending after the first click
// and stored after the second. The path must be the same in three places: the player's request,
// the window and the stored row.
TEST_F(LocalFiles, record_start_and_end_are_indexed_with_the_file_asked_of_the_player)
{
    KvPreview page;
    openPage(page);
    PreviewVideoFrame *f = page.grid()->windows()[0];
    VideoControlBarManager *m = page.grid()->controlBar();
    enter(f);
    m->OnRecordBtnClick();
    ASSERT_TRUE(f->video()->isRecording());
    ASSERT_EQ(FakeSdk::instance().count("kv_start_record"), 1);
    // The first text argument of the call is a JSON object, read here for the file name the player
    // was given. If it differed from recordFile(), the index would point to a file that does not
    // exist.
    const QJsonObject asked =
        QJsonDocument::fromJson(QByteArray::fromStdString(FakeSdk::instance().callsOf("kv_start_record")[0].texts.at(0))).object();
    EXPECT_EQ(asked.value("file name").toString(), f->video()->recordFile());
    EXPECT_TRUE(f->video()->recordFile().startsWith(dir.path() + "/video/"));
    // The button's state is carried by the name in its image property, so the icon is checked by
    // name and not by its pixels.
    EXPECT_EQ(m->buttonByName("record")->property("image").toString(), "playback/Controlbar_recording");
    // Kept from before the stop, so that the row is compared with the file of the running
    // recording.
    const QString file = f->video()->recordFile();
    // Pending while it runs; no row yet.
    EXPECT_EQ(Model_ServiceLocator::getManualRecordFile()->pendingCount(), 1);
    EXPECT_EQ(manualRows(), "");
    m->OnRecordBtnClick();
    EXPECT_FALSE(f->video()->isRecording());
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_record_ex"), 1);
    EXPECT_EQ(Model_ServiceLocator::getManualRecordFile()->pendingCount(), 0);
    // One row, written by the stop itself: the test does no flush between the click and this read.
    EXPECT_EQ(manualRows(), (file + QStringLiteral("|101|1|1")).toStdString());
    EXPECT_EQ(m->buttonByName("record")->property("image").toString(), "playback/Controlbar_record");
}

// The player could not write the record file any more (a full disk): the
// recording ends at once with the notice that says so, once, and its row
// is stored as at any end (the span is the closed file's own).
TEST_F(LocalFiles, a_record_file_that_stops_taking_data_ends_the_record_with_its_notice)
{
    KvPreview page;
    openPage(page);
    PreviewVideoFrame *f = page.grid()->windows()[0];
    // Saved paths are shown in this case, so the notice of the failed write has to win over the
    // usual message at the end of a recording.
    setSetting(QStringLiteral("gen/showsavepath"), true);
    f->startOrStopRecord();
    ASSERT_TRUE(f->video()->isRecording());
    // Read while the recording still runs; the row stored at its end has to name this file.
    const QString file = f->video()->recordFile();
    clearMessage();
    // Plays the player's status report to the callback given with the first start. The report
    // concerns the stream and not a click, so the recording has to end without the operator.
    status(starts()[0], QStringLiteral("file write failed"));
    // The status is handled after it has been passed on, so the state is read once the worker and
    // the window have caught up.
    settleWorker();
    EXPECT_FALSE(f->video()->isRecording());
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_record_ex"), 1);
    // This folder has room: the file could not be written for another reason.
    EXPECT_EQ(lastMessage(), LoadStringFromID(KvRecordWriteFailure::kNotWrittenText));
    // Both the message service and its pop-up are checked before use, as the lines below work on
    // the label inside.
    ASSERT_TRUE(Msg() && Msg()->popup());
    Widget_Popup *popup = Msg()->popup();
    kvtest::savePicture(popup->grab().toImage(), QStringLiteral("record_write_failed_notice.png"));
    // The whole text shows inside the pop-up.
    QLabel *label = popup->textLabel();
    // heightForWidth() is the height that the wrapped text needs at the label's width. A smaller
    // label would cut off the last line although the text itself is complete.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_TRUE(popup->rect().contains(label->geometry()));
    EXPECT_EQ(manualRows(), (file + QStringLiteral("|101|1|1")).toStdString());
    // Said once per file: the player repeats it for each frame and at the close.
    clearMessage();
    status(starts()[0], QStringLiteral("file write failed"));
    // Empty, because the repeated report for the same file must be swallowed. The stop count below
    // stays at 1 for the same reason: the player is not asked twice to close one file.
    EXPECT_EQ(lastMessage(), QString());
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_record_ex"), 1);
}

// The recording is ended by stopping the picture and not by its button. It must be closed and
// stored the same way, or the row would be missing for each recording cut short by a closed
// window.
TEST_F(LocalFiles, stopping_the_window_ends_its_record)
{
    KvPreview page;
    openPage(page);
    PreviewVideoFrame *f = page.grid()->windows()[0];
    f->startOrStopRecord();
    ASSERT_TRUE(f->video()->isRecording());
    f->stopPreview(true, true);
    settleWorker();
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_record_ex"), 1);
    // The window still knows its last file after the stop, and that file must be the one in the
    // row.
    EXPECT_EQ(manualRows(), (f->video()->recordFile() + QStringLiteral("|101|1|1")).toStdString());
}

// The start succeeds and the stop fails, so there is a file whose content cannot be relied on. It
// is removed together with its entry; keeping either alone would leave a row without a file or a
// file without a row.
TEST_F(LocalFiles, a_failed_stop_removes_the_file_and_leaves_no_row)
{
    KvPreview page;
    openPage(page);
    PreviewVideoFrame *f = page.grid()->windows()[0];
    f->startOrStopRecord();
    ASSERT_TRUE(f->video()->isRecording());
    const QString file = f->video()->recordFile();
    // Scripted after the start, so that just the closing call fails.
    FakeSdk::instance().answerWith("kv_stop_record_ex", -1);
    f->startOrStopRecord();
    EXPECT_FALSE(f->video()->isRecording());
    EXPECT_FALSE(QFile::exists(file));
    // Nothing pending either: the program's close writes no row for it.
    Model_ServiceLocator::getManualRecordFile()->getAllToDb();
    // Read after the flush, so that neither a stored row nor one that had been waiting goes
    // unseen.
    EXPECT_EQ(manualRows(), "");
}

// One window takes three snapshots in turn: with paths hidden, with paths shown, and with a player
// that refuses. The order matters, as the table of the day must still be absent when the first one
// is checked.
TEST_F(LocalFiles, snapshot_with_paths_hidden_shows_nothing_and_leaves_the_day_index)
{
    KvPreview page;
    openPage(page);
    PreviewVideoFrame *f = page.grid()->windows()[0];
    setSetting(QStringLiteral("gen/showsavepath"), false);
    clearMessage();
    // Returns the path of the picture, or an empty string on failure, which the last part of the
    // test relies on.
    const QString path = f->video()->capture();
    EXPECT_TRUE(path.startsWith(dir.path() + "/picture/"));
    EXPECT_TRUE(lastMessage().isEmpty());
    // The day's picture mark is set only with paths shown (queued on the
    // database thread; the read below runs after it).
    const QString marks = QStringLiteral("SELECT ChannelID FROM ") + KvLocalAlarmTable::tableName(QDate::currentDate());
    // The query fails because the table of the day does not exist yet: the snapshot with hidden
    // paths did not even create it.
    EXPECT_EQ(dbtest::localColumn(marks), QStringList{QStringLiteral("<failed>")});
    setSetting(QStringLiteral("gen/showsavepath"), true);
    EXPECT_FALSE(f->video()->capture().isEmpty());
    // The same query now succeeds with one row for the channel, so the failure above came from the
    // missing mark and not from a wrong table name.
    EXPECT_EQ(dbtest::localColumn(marks), QStringList{QStringLiteral("101")});
    FakeSdk::instance().answerWith("kv_capture_picture", -1);
    // A failed snapshot gives an empty path, so the caller cannot take it for a file that was
    // saved.
    EXPECT_TRUE(f->video()->capture().isEmpty());
    EXPECT_EQ(lastMessage(), LoadStringFromID(PreviewVideo::kMsgCaptureFailed));
}

// The snapshot button of a window whose player cannot take the picture says
// so whether saved paths are shown or not.
TEST_F(LocalFiles, a_failed_snapshot_is_told_with_saved_paths_shown_or_hidden)
{
    KvPreview page;
    openPage(page);
    PreviewVideoFrame *f = page.grid()->windows()[0];
    VideoControlBarManager *m = page.grid()->controlBar();
    FakeSdk::instance().answerWith("kv_capture_picture", -1);
    for (bool showPath : {false, true}) {
        SCOPED_TRACE(showPath ? "paths shown" : "paths hidden");
        setSetting(QStringLiteral("gen/showsavepath"), showPath);
        // Emptied in each round; otherwise the second round could pass on the message left by the
        // first.
        clearMessage();
        // The pointer goes over the window again in each round, because the capture slot works on
        // the window under the bar.
        enter(f);
        m->OnCaptureBtnClick();
        EXPECT_EQ(lastMessage(), LoadStringFromID(PreviewVideo::kMsgCaptureFailed));
    }
}

// A snapshot the player could not write names its folder and why: the bare
// "could not be taken" left a full disk or a missing folder unsaid. The
// folders are real (a small tmpfs for the full and the read-only disk).
struct SnapshotFolderCase {
    // Used in two places, the name of the test and the name of the saved picture, so it must also
    // do as part of a file name.
    const char *name;
    // Makes the picture folder under `root` unusable; returns that folder.
    std::function<QString(const QString &root)> spoil;
    // Id of the text for a snapshot; the text has a place for the folder, filled in with arg().
    int text;
    int recordingText; // the same for a local recording in that folder
};

// LocalFiles is already a GoogleTest fixture, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second ::testing::Test base.
class SnapshotFolder : public LocalFiles, public ::testing::WithParamInterface<SnapshotFolderCase> {};

TEST_P(SnapshotFolder, a_snapshot_that_cannot_be_saved_names_its_folder_and_the_reason)
{
    // Stands before the case's folder is prepared, because some cases mount a file system. Within
    // its own mount namespace such a mount is not seen by the rest of the machine.
    KV_RUN_IN_MOUNT_NAMESPACE();
    const SnapshotFolderCase &c = GetParam();
    KvPreview page;
    openPage(page);
    PreviewVideoFrame *f = page.grid()->windows()[0];
    VideoControlBarManager *m = page.grid()->controlBar();
    setSetting(QStringLiteral("gen/showsavepath"), true);
    // The page is already running when the folder is spoiled, as it would be for an operator whose
    // disk fills up or goes away during work.
    const QString folder = c.spoil(dir.path());
    // An empty string is the signal that the preparation failed. Stopping here keeps a failed
    // mount from being taken for a wrong message.
    ASSERT_FALSE(folder.isEmpty());
    setSetting(QStringLiteral("file/picture"), folder);
    // The player fails to write, as it does on such a folder.
    FakeSdk::instance().answerWith("kv_capture_picture", -1);
    clearMessage();
    enter(f);
    m->OnCaptureBtnClick();
    // The picture folder as the operator set it, shortened to fit.
    EXPECT_EQ(lastMessage(), LoadStringFromID(c.text).arg(kvwritefolder::shortPath(folder)));
    // The folder is said to be on a full disk, not to be one.
    if (c.text == kvwritefolder::kSnapshotDiskFull)
        EXPECT_EQ(lastMessage(),
                  QStringLiteral("Snapshot not saved: %1 is on a full disk.").arg(kvwritefolder::shortPath(folder)));
    ASSERT_TRUE(Msg()->popup());
    QLabel *label = Msg()->popup()->textLabel();
    // The folder's name makes this text longer than the plain one, so the label has to be high
    // enough for the wrapped lines.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    // The case's name is part of the file name, so the pictures of the five cases do not overwrite
    // each other.
    kvtest::savePicture(Msg()->popup()->grab().toImage(), QStringLiteral("snapshot_not_saved_%1.png").arg(QLatin1String(c.name)));
    // Nothing of the snapshot is made where its disk is away.
    if (c.text == kvwritefolder::kSnapshotNotWritable && QFileInfo(folder).isDir())
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // Takes back what the read_only case did to its disk, so the temporary folder can be cleared
    // away. It runs for the other cases too, and its result is not used.
    kvtest::setDiskReadOnly(dir.path() + QStringLiteral("/disk"), false);
}

// A local recording the player could not start in such a folder names the
// folder and why as the snapshot does, whether saved paths are shown or
// not: "could not be started" alone, or nothing at all with the paths
// hidden, left the operator guessing.
TEST_P(SnapshotFolder, a_recording_that_cannot_be_started_names_its_folder_and_the_reason)
{
    // Needed in this test on its own account: each parameterised test prepares its folder anew and
    // so mounts for itself.
    KV_RUN_IN_MOUNT_NAMESPACE();
    const SnapshotFolderCase &c = GetParam();
    KvPreview page;
    openPage(page);
    PreviewVideoFrame *f = page.grid()->windows()[0];
    VideoControlBarManager *m = page.grid()->controlBar();
    const QString folder = c.spoil(dir.path());
    ASSERT_FALSE(folder.isEmpty());
    // The recording goes into the video folder, so this is the setting to spoil; the same five
    // folders serve both tests.
    setSetting(QStringLiteral("file/video"), folder);
    // The player refuses the start, as it does on such a folder.
    FakeSdk::instance().answerWith("kv_start_record", -1);
    // Shown first, then hidden. The expected text is the same for both, so the setting must not
    // take part in choosing it.
    for (bool showPath : {true, false}) {
        SCOPED_TRACE(showPath ? "paths shown" : "paths hidden");
        setSetting(QStringLiteral("gen/showsavepath"), showPath);
        clearMessage();
        // Brings the bar back over the window for this round's click, which starts a new attempt,
        // as the earlier one left no recording running.
        enter(f);
        m->OnRecordBtnClick();
        EXPECT_FALSE(f->video()->isRecording());
        EXPECT_EQ(lastMessage(), LoadStringFromID(c.recordingText).arg(kvwritefolder::shortPath(folder)));
    }
    ASSERT_TRUE(Msg()->popup());
    QLabel *label = Msg()->popup()->textLabel();
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    kvtest::savePicture(Msg()->popup()->grab().toImage(), QStringLiteral("recording_not_started_%1.png").arg(QLatin1String(c.name)));
    // Concerns the two mount point cases, whose folder exists but has no disk on it. A file left
    // there would lie on the disk underneath and be hidden once the real one is mounted again.
    // Hidden entries are listed too, so a leftover probe file would be found.
    if (c.recordingText == kvwritefolder::kRecordingNotWritable && QFileInfo(folder).isDir())
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    kvtest::setDiskReadOnly(dir.path() + QStringLiteral("/disk"), false);
}

// Each case prepares a real folder and returns its path, or an empty string when a step fails.
// Full disk, missing write access and missing folder have texts of their own; a disk that is away
// shares the text of one that cannot be written.
INSTANTIATE_TEST_SUITE_P(
    Folders, SnapshotFolder,
    ::testing::Values(
        SnapshotFolderCase{"full",
                           [](const QString &root) {
                               const QString disk = root + QStringLiteral("/disk");
                               // 16LL << 20 is 16 MiB. The && runs the filling only once the mount
                               // has succeeded; filling an unmounted folder would write to the
                               // machine's own disk.
                               return kvtest::mountSmallDisk(disk, 16LL << 20) && kvtest::fillDisk(disk, 1LL << 20)
                                   ? disk + QStringLiteral("/picture")
                                   : QString();
                           },
                           kvwritefolder::kSnapshotDiskFull, kvwritefolder::kRecordingDiskFull},
        SnapshotFolderCase{"read_only",
                           [](const QString &root) {
                               const QString disk = root + QStringLiteral("/disk");
                               // The order counts: the disk is mounted writable first and switched
                               // to read-only afterwards. The picture folder is merely named and
                               // not created here.
                               return kvtest::mountSmallDisk(disk, 16LL << 20) && kvtest::setDiskReadOnly(disk, true)
                                   ? disk + QStringLiteral("/picture")
                                   : QString();
                           },
                           kvwritefolder::kSnapshotNotWritable, kvwritefolder::kRecordingNotWritable},
        // A file where the folder should be: it cannot be made.
        SnapshotFolderCase{"not_a_folder",
                           [](const QString &root) {
                               const QString blocked = root + QStringLiteral("/blocked");
                               QFile file(blocked);
                               // The single byte written confirms that the file is really there.
                               // It is closed when `file` goes out of scope, before the path is
                               // used as a folder.
                               return file.open(QIODevice::WriteOnly) && file.write("x") == 1 ? blocked : QString();
                           },
                           kvwritefolder::kSnapshotNoFolder, kvwritefolder::kRecordingNoFolder},
        // The kept picture folder is the mount point of a removable disk
        // that the system's table names, with nothing mounted on it: the
        // picture would go onto the disk underneath.
        SnapshotFolderCase{"disk_away",
                           [](const QString &root) {
                               const QString point = root + QStringLiteral("/mnt/kvusb");
                               // The table is a file in the temporary folder that names this mount
                               // point, so the system's own table is neither read for it nor
                               // changed.
                               return QDir().mkpath(point) && kvtest::useFstab(root + QStringLiteral("/fstab"), {point})
                                   ? point
                                   : QString();
                           },
                           kvwritefolder::kSnapshotNotWritable, kvwritefolder::kRecordingNotWritable},
        // The kept folder is itself the mount point of a disk mounted by
        // hand, chosen while mounted, and the disk unmounted since.
        SnapshotFolderCase{"unmounted_by_hand",
                           [](const QString &root) {
                               const QString point = root + QStringLiteral("/mnt/hand");
                               // A failed mount ends the preparation at once, as the steps below
                               // make sense only on a mounted disk.
                               if (!kvtest::mountSmallDisk(point, 16LL << 20))
                                   return QString();
                               // Has to happen while the disk is mounted: no table names this
                               // mount point, so the note taken now is what later tells an empty
                               // folder from a missing disk.
                               kv::noteChosenFolder(point);
                               QProcess umount;
                               umount.start(QStringLiteral("umount"), {point});
                               // Both are needed: the program has to end in time and to report
                               // success. Unmounting leaves the mount point itself behind as an
                               // ordinary empty folder, which is exactly the condition under test.
                               return umount.waitForFinished(kvtest::deadlineMs(10000)) && umount.exitCode() == 0
                                   ? point
                                   : QString();
                           },
                           kvwritefolder::kSnapshotNotWritable, kvwritefolder::kRecordingNotWritable}),
    [](const ::testing::TestParamInfo<SnapshotFolderCase> &i) { return std::string(i.param.name); });

// While the disk manager stops snapshots and recordings (their disk is
// full), the bar's refusal names the folder of the login, as the disk
// manager's own notice does; text 1130 alone said only "disk is full.".
TEST_F(LocalFiles, refusals_of_a_full_disk_name_the_folder_of_the_login)
{
    KvPreview page;
    openPage(page);
    PreviewVideoFrame *f = page.grid()->windows()[0];
    VideoControlBarManager *m = page.grid()->controlBar();
    QDir().mkpath(dir.path() + QStringLiteral("/device video"));
    QDir().mkpath(dir.path() + QStringLiteral("/device picture"));
    // Login type 1 has its own pair of folder settings. They get names different from the
    // account's, so that a message with the wrong folder cannot match.
    setSetting(QStringLiteral("file-device/video"), dir.path() + QStringLiteral("/device video"));
    setSetting(QStringLiteral("file-device/picture"), dir.path() + QStringLiteral("/device picture"));
    RecordPath *stop = Model_ServiceLocator::getRecordPath();
    ASSERT_NE(stop, nullptr);
    // All four stops are raised together, so the login type is the one thing that selects the
    // folder in the message.
    stop->m_bStopCapAccount = stop->m_bStopRecordAccount = true;
    stop->m_bStopCapDevice = stop->m_bStopRecordDevice = true;
    struct Case {
        // 0 reads the "file/" settings and 1 the "file-device/" ones, as the folders in the two
        // rows show.
        int loginType;
        const char *picture;
        const char *video;
    };
    for (const Case &c : {Case{0, "/picture", "/video"}, Case{1, "/device picture", "/device video"}}) {
        SCOPED_TRACE(c.loginType);
        // A static value, changed while the page is running; the folder must therefore be looked
        // up at the click and not remembered from the start.
        Model_ServiceLocator::kv_nLoginType = c.loginType;
        enter(f);
        clearMessage();
        m->OnCaptureBtnClick();
        EXPECT_EQ(lastMessage(),
                  kvwritefolder::shortPath(dir.path() + QLatin1String(c.picture)) + QLatin1Char(' ') + LoadStringFromID(1130));
        // The refusal comes before the player is asked, so no call is counted in either round.
        EXPECT_EQ(FakeSdk::instance().count("kv_capture_picture"), 0);
        clearMessage();
        m->OnRecordBtnClick();
        EXPECT_EQ(lastMessage(),
                  kvwritefolder::shortPath(dir.path() + QLatin1String(c.video)) + QLatin1Char(' ') + LoadStringFromID(1130));
        EXPECT_FALSE(f->video()->isRecording());
    }
    kvtest::savePicture(Msg()->popup()->grab().toImage(), QStringLiteral("record_refused_disk_full_notice.png"));
    // The login type is static and would carry over to later tests, where account folders are
    // expected.
    Model_ServiceLocator::kv_nLoginType = 0;
    stop->m_bStopCapAccount = stop->m_bStopRecordAccount = false;
    stop->m_bStopCapDevice = stop->m_bStopRecordDevice = false;
}

// ---- talk --------------------------------------------------------------------------------

struct TalkCase {
    // Test name; it also says in words which way the talk is routed.
    const char *name;
    int talkMode;          // the device's "TalkMode"
    // Name of the scripted call, used both to count it and to fetch the JSON it was given.
    const char *call;      // the wrapper call that starts the talk
    const char *modeText;
    // Whether the request must carry a channel number. It is separate from `call`, because one of
    // the cases talks to the device and still names a channel.
    bool hasChannel;
};

// The parameter is added through WithParamInterface, since LiveBar brings the fixture base
// already.
class TalkRequest : public LiveBar, public ::testing::WithParamInterface<TalkCase> {};

// Opens a talk on a device with the case's mode and reads the JSON that went to the wrapper. The
// second half closes the talk again and checks that one stop call serves both ways of starting.
TEST_P(TalkRequest, sends_the_talk_mode_of_the_device)
{
    const TalkCase c = GetParam();
    KvPreview page;
    DeviceIteminfo *dev = addDevice(1, 4, 2);
    QJsonObject reply{{"TalkMode", c.talkMode}};
    // The mode belongs to the device's parameters, so it is in place before the talk reads it. No
    // page is shown here, as the request does not depend on the bar.
    dev->m_paramWrap->init(4, reply, 0, false);
    page.grid()->openChannel(addChannel(dev, 1));
    settleWorker();
    PreviewVideo *v = page.grid()->windows()[0]->video();
    ASSERT_TRUE(v->isPlaying());
    v->openTalk(false);
    ASSERT_TRUE(v->isTalkOpen());
    // Checked before the first entry of the call list is read; a talk that took the other route
    // would leave that list empty.
    ASSERT_EQ(FakeSdk::instance().count(c.call), 1);
    const QJsonObject sent =
        QJsonDocument::fromJson(QByteArray::fromStdString(FakeSdk::instance().callsOf(c.call)[0].texts.at(0))).object();
    EXPECT_EQ(sent.value("talk mode").toString(), QString::fromLatin1(c.modeText));
    EXPECT_EQ(sent.value("enable aec"), QJsonValue(true));
    EXPECT_EQ(sent.value("sample rate").toInt(), 8000);
    // Absence is checked as well as presence: an old-mode device must not be sent a channel at
    // all, not even a zero. Where one is sent it has to be 1, the number given to addChannel()
    // above.
    EXPECT_EQ(sent.contains("channel"), c.hasChannel);
    if (c.hasChannel)
        EXPECT_EQ(sent.value("channel").toInt(), 1);
    // The same call as for opening: on a window that talks it works as the switch that ends the
    // talk.
    v->openTalk(false);
    EXPECT_FALSE(v->isTalkOpen());
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_talk"), 1);
    // One open and one close have to balance, whichever of the two start calls was used.
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
}

// The mode picks both the route and the content: 0 goes to the device without a channel, 1 and 2
// go to the channel, and 4 goes to the device but names the channel.
INSTANTIATE_TEST_SUITE_P(
    Table, TalkRequest,
    ::testing::Values(TalkCase{"old_mode_talks_to_the_device", 0, "kv_start_talk_to_device", "old mode", false},
                      TalkCase{"half_duplex_talks_to_the_channel", 1, "kv_start_talk_to_channel", "half duplex", true},
                      TalkCase{"full_duplex_talks_to_the_channel", 2, "kv_start_talk_to_channel", "full duplex", true},
                      TalkCase{"analogue_audio_talks_to_the_device_with_its_channel", 4, "kv_start_talk_to_device",
                               "analogue audio", true}),
    [](const ::testing::TestParamInfo<TalkCase> &i) { return std::string(i.param.name); });

// A live picture dragged onto another cell, unless its window is busy with
// the picture or, in the Tolva edition, talks.
TEST_F(LiveBar, a_cell_drag_starts_unless_the_window_positions_or_talks_in_the_tolva_edition)
{
    // `drags` is the expected result; the three flags before it are the conditions. The rows show
    // that talking alone and the edition alone do not stop a drag, while the two together do.
    struct Row {
        const char *name;
        bool tolva;
        bool talk;
        bool positioning;
        bool drags;
    };
    const Row rows[] = {
        {"plain", false, false, false, true},
        {"talking", false, true, false, true},
        {"3D positioning", false, false, true, false},
        {"tolva", true, false, false, true},
        {"tolva talking", true, true, false, false},
    };
    int drags = 0;
    // Counts the drag in place of running it: QDrag::exec() would enter its own event loop and
    // wait for a drop that never comes.
    PreviewVideoFrame::setDragRunner([&drags](QDrag *) { ++drags; });
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Set before the page is built, so that whatever reads the edition at construction sees
        // this row's value.
        KvAppSettings::instance()->isTolva = r.tolva;
        KvPreview page;
        openPage(page);
        PreviewVideoFrame *f = page.grid()->windows()[0];
        PreviewVideo *v = f->video();
        ASSERT_TRUE(v->isPlaying());
        // The parameters are set just before the talk, as the mode is read when the talk opens.
        // Mode 0 takes the simple route to the device.
        if (r.talk) {
            QJsonObject reply{{"TalkMode", 0}};
            f->channel()->getDevice()->m_paramWrap->init(4, reply, 0, false);
            v->openTalk(false);
            ASSERT_TRUE(v->isTalkOpen());
        }
        v->setBoolPtzRect(r.positioning);
        // Reset after the preparation, so that the count covers nothing but the press and move
        // below.
        drags = 0;
        const QPoint from(20, 20);
        // Qt treats a shorter move as a click with an unsteady hand, so the move goes 4 pixels
        // past the threshold: with a threshold of 10 it is 14 pixels to the right.
        const QPoint to = from + QPoint(QApplication::startDragDistance() + 4, 0);
        QMouseEvent press(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f, &press);
        // A move event has no button of its own, so button is NoButton, while the held left button
        // is given in the buttons argument. Without the held button it would be plain hovering.
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f, &move);
        EXPECT_EQ(drags, r.drags ? 1 : 0);
        // Ends positioning and the talk while the page still exists, so that the static talk count
        // is back to zero before the next row starts.
        v->setBoolPtzRect(false);
        if (r.talk)
            v->closeCHTalk(false);
    }
    // Edition flag and drag runner are process-wide. The runner refers to a local counter of this
    // test, so it must not stay installed after the test ends.
    KvAppSettings::instance()->isTolva = false;
    PreviewVideoFrame::setDragRunner(nullptr);
}

TEST_F(LiveBar, refused_talk_says_so_and_leaves_the_count)
{
    KvPreview page;
    openPage(page);
    PreviewVideo *v = page.grid()->windows()[0]->video();
    // The start call answers 0 for a refusal, unlike the record calls, where -1 is the failure.
    FakeSdk::instance().answerWith("kv_start_talk_to_device", 0);
    clearMessage();
    v->openTalk(false);
    EXPECT_FALSE(v->isTalkOpen());
    // The count may rise only with a talk that is really open; a leftover 1 would lock the talk
    // buttons of all windows.
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
    EXPECT_EQ(lastMessage(), LoadStringFromID(PreviewVideo::kMsgTalkNotStarted));
}

// A status reaches the window through the event queue and can arrive after its talk has ended.
// Each talk therefore has its own token, and a status counts just when its token is that of the
// current talk.
TEST_F(LiveBar, busy_status_ends_the_talk_and_a_late_one_of_an_earlier_talk_is_dropped)
{
    KvPreview page;
    openPage(page);
    PreviewVideo *v = page.grid()->windows()[0]->video();
    v->openTalk(false);
    ASSERT_TRUE(v->isTalkOpen());
    // Plays a status to the callback of the given start call, 0 being the first. The callback and
    // its user data are the second and third pointers that were passed at the start.
    auto statusOf = [](int call, const char *text) {
        const FakeCall c = FakeSdk::instance().callsOf("kv_start_talk_to_device").at(size_t(call));
        auto cb = reinterpret_cast<kv_status_callback>(c.pointers.at(1));
        const QByteArray json = QJsonDocument(QJsonObject{{"status", text}}).toJson();
        cb(json.constData(), c.pointers.at(2));
        // The callback posts an event to the window, so nothing has changed until the events are
        // processed.
        QCoreApplication::processEvents();
    };
    clearMessage();
    statusOf(0, "talk busy");
    EXPECT_FALSE(v->isTalkOpen());
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
    EXPECT_EQ(lastMessage(), LoadStringFromID(PreviewVideo::kMsgTalkBusy));
    // A second talk opens; a status the first one posted before it ended
    // reaches the window late and must not close the new talk.
    v->openTalk(false);
    ASSERT_TRUE(v->isTalkOpen());
    // Builds the late status by hand with token 1, that of the first talk. The second talk carries
    // another token, so the event has to be dropped although its text is a valid "talk close".
    QCoreApplication::postEvent(v, new QDevDataEvent(kvevent::TalkToDevice, "{\"status\":\"talk close\"}",
                                                     reinterpret_cast<void *>(quintptr(1))));
    QCoreApplication::processEvents();
    EXPECT_TRUE(v->isTalkOpen());
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 1);
    // The same text with the current token does end the talk, so the one above was dropped for its
    // token and not for its content.
    statusOf(1, "talk close");
    EXPECT_FALSE(v->isTalkOpen());
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
}

TEST_F(LiveBar, talk_bar_sits_centred_on_top_of_the_grid_and_its_stop_ends_the_talk)
{
    KvPreview page;
    openPage(page);
    PreviewVideo *v = page.grid()->windows()[0]->video();
    // Opened with true here, where the other tests pass false; the talk panel is expected to show
    // in this case.
    v->openTalk(true);
    // A single instance serves all pages, so it has to be attached to this grid, which the check
    // on its parent confirms.
    previewTalkWidget *panel = previewTalkWidget::GetInstance();
    ASSERT_TRUE(panel->isVisible());
    KvVideoScreen *grid = page.grid();
    EXPECT_EQ(panel->widgetParent(), grid);
    const QPoint origin = grid->mapToGlobal(QPoint(0, 0));
    // A quarter of the grid's width, in whole pixels. For a grid 1000 wide the bar is 250 wide and
    // starts (1000 - 250) / 2 = 375 pixels from the left edge. The position is in screen
    // coordinates, hence the mapped origin.
    const int w = grid->width() / 4;
    EXPECT_EQ(panel->bar()->size(), QSize(w, 38));
    EXPECT_EQ(panel->bar()->pos(), QPoint(origin.x() + (grid->width() - w) / 2, origin.y() + 2));
    // The tool tip is compared in place of the label's text, as it holds the name in full whatever
    // the bar's width.
    EXPECT_EQ(panel->bar()->label()->toolTip(), v->channel()->itemName());
    panel->bar()->grab().save(kvtest::pictureDir() + "/preview_talkbar.png");
    QSignalSpy stops(panel, &previewTalkWidget::closetalkSig);
    panel->bar()->stopButton()->click();
    EXPECT_EQ(stops.count(), 1);
    EXPECT_FALSE(v->isTalkOpen());
    EXPECT_FALSE(panel->isVisible());
    // The panel outlives the page, so it must let go of the channel when the talk ends.
    EXPECT_EQ(panel->channel(), nullptr);
}

TEST_F(LiveBar, broadcast_progress_shows_an_open_total_in_words)
{
    KvPreview page;
    openPage(page);
    previewTalkWidget *panel = previewTalkWidget::GetInstance();
    // The panel has no channel at this point, which the test relies on: the instance is shared, so
    // earlier tests must have left it without one.
    panel->setReportProgress(2, 10); // no channel: nothing
    EXPECT_EQ(panel->getReportProgress(), 0);
    kvChannelData *ch = page.grid()->windows()[0]->channel();
    ch->setTreeItemName("Cam 1");
    panel->setChannel(ch);
    // -1 stands for a total that is not known. The progress itself is kept as 2, and the text
    // shows the words for an open total in place of the number after the slash.
    panel->setReportProgress(2, -1);
    EXPECT_EQ(panel->getReportProgress(), 2);
    EXPECT_EQ(panel->bar()->label()->toolTip(), "Cam 1 2/" + LoadStringFromID(previewTalkWidget::kStrOpenTotal));
    // The shared panel keeps a pointer to the channel; it is cleared before the page and its
    // channel go away.
    panel->setChannel(nullptr);
}

// ---- sound -------------------------------------------------------------------------------

TEST_F(LiveBar, a_window_whose_sound_was_taken_keeps_wanting_it_and_gets_it_back)
{
    KvPreview page;
    openPage(page, 2);
    PreviewVideo *a = page.grid()->windows()[0]->video();
    PreviewVideo *b = page.grid()->windows()[1]->video();
    // Two states are kept apart in this test: isSoundOn() is the wish for sound and
    // isSoundRouted() the possession of the one output. Only the second can be lost to another
    // window.
    a->openSound();
    ASSERT_TRUE(a->isSoundOn());
    ASSERT_TRUE(a->isSoundRouted());
    b->openSound();
    EXPECT_TRUE(b->isSoundRouted());
    // Losing the output must not clear the wish, or the window could not get its sound back later
    // without the operator asking again.
    EXPECT_TRUE(a->isSoundOn());
    EXPECT_FALSE(a->isSoundRouted());
    // Taken after both windows opened their sound, so the comparison covers the next call alone.
    const int before = FakeSdk::instance().count("kv_open_sound");
    a->openSound(); // wanted already: nothing
    EXPECT_EQ(FakeSdk::instance().count("kv_open_sound"), before);
    // openSound() returns early for a window that already wants sound, so claiming the output back
    // needs this separate call.
    a->openSoundSwitchVideo();
    EXPECT_TRUE(a->isSoundRouted());
    EXPECT_FALSE(b->isSoundRouted());
    EXPECT_TRUE(b->isSoundOn());
    // An explicit close drops both states, in contrast to the loss of the output above.
    a->closeSound();
    EXPECT_FALSE(a->isSoundOn());
    EXPECT_FALSE(a->isSoundRouted());
}

// The cell hands the sound output to its window or takes it away, only
// while the window plays a channel; the wish for sound stays.
TEST_F(LiveBar, the_cell_routes_its_windows_sound_only_while_it_plays)
{
    KvPreview page;
    openPage(page, 1);
    PreviewVideoFrame *cell = page.grid()->windows()[0];
    PreviewVideo *v = cell->video();
    v->openSound();
    ASSERT_TRUE(v->isSoundRouted());
    // false takes the output away without touching the wish, so the later true can route it again.
    cell->openSoundSwitchVideo(false);
    EXPECT_FALSE(v->isSoundRouted());
    EXPECT_TRUE(v->isSoundOn());
    const int opens = FakeSdk::instance().count("kv_open_sound");
    cell->openSoundSwitchVideo(true);
    EXPECT_TRUE(v->isSoundRouted());
    // Exactly one more call to the player: routing the sound back must not open it twice.
    EXPECT_EQ(FakeSdk::instance().count("kv_open_sound"), opens + 1);
    // A stopped cell leaves the sound alone.
    PreviewVideoFrame *empty = page.grid()->windows()[1];
    ASSERT_FALSE(empty->video()->isPlaying());
    // The request to route is ignored in a cell without a picture, so the count stays where the
    // playing cell left it.
    empty->openSoundSwitchVideo(true);
    EXPECT_EQ(FakeSdk::instance().count("kv_open_sound"), opens + 1);
    // The control bar's state over the cell is kept for the bar.
    EXPECT_FALSE(cell->isControlBarEntered());
    // Before the pointer has been over the cell its value is already 30, the height of the bar,
    // while the entered flag is still false.
    EXPECT_EQ(cell->controlBarValue(), 30);
    // 44 differs from the initial 30, so the check below proves that the value was taken over
    // together with the flag.
    cell->controlBarEnter(true, 44);
    EXPECT_TRUE(cell->isControlBarEntered());
    EXPECT_EQ(cell->controlBarValue(), 44);
}

// With no channel playing there is no player to act on: neither the states of the window nor the
// calls to the player may change.
TEST_F(LiveBar, sound_and_volume_of_a_stopped_window_are_ignored)
{
    KvPreview page;
    openPage(page, 0);
    PreviewVideo *v = page.grid()->windows()[0]->video();
    v->openSound();
    // The volume is dropped and not kept for later, so a channel opened afterwards does not start
    // with the 30 set here.
    v->setVolumeResp(30);
    EXPECT_FALSE(v->isSoundOn());
    EXPECT_EQ(v->getRemoteVolume(), 0);
    // The states could look right even after a needless call, so the calls to the player are
    // counted as well.
    EXPECT_EQ(FakeSdk::instance().count("kv_open_sound"), 0);
    EXPECT_EQ(FakeSdk::instance().count("kv_set_volume"), 0);
}
