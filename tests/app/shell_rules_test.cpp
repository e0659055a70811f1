/*
 * Checks the decision rules behind the shell's hot keys, overload handling, window placement, tab
 * strip, load meters and firmware notices by feeding them plain values and comparing the results.
 * Tests built on Settings redirect process-wide paths to a temporary install, and those built on
 * Overload replace the process-wide clock, so each fixture's teardown has to run before its
 * members go away. The remaining groups call the functions directly, and where a tracker or record
 * object is reused between calls, the order of those calls is part of what is tested. Table-driven
 * groups keep one boundary in each row and use the row's name as the test name or failure text.
 * One test reads the host's own network counters, so it depends on the machine it runs on.
 */
#include "GlobalArg.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvNetFigures.h"
#include "KvShellRules.h"
#include "KvTestSupport.h"

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>
#include <memory>

using namespace kvshell;

namespace {

// Gives each test its own settings file inside a temporary install. A value written with set()
// must be stored before hotKeyBindings() is called, because the tests build a fresh map from the
// settings each time they need one.
class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // HOME is changed for the whole process and is not put back in TearDown, so later tests in
        // the same binary must not count on the real home directory.
        qputenv("HOME", install.homeDir().toLocal8Bit());
        // The name is filled in only when it is empty, so one set earlier in the process is kept.
        if (GlobalArg::programName()->isEmpty())
            *GlobalArg::programName() = "Lumivest";
        *GlobalArg::settingConfigPath() = install.appDir() + "/lumivest.ini";
        // The store is reached through static calls and can outlive a test. Closing it after the
        // path changes and before KvAppSettings is built keeps an earlier test's file from being
        // used here.
        KvAppSettingItemBase::closeSettings();
        settings = std::make_unique<KvAppSettings>();
    }
    // Runs before the members are destroyed, so the store is closed while the temporary directory
    // that holds its file still exists.
    void TearDown() override { KvAppSettingItemBase::closeSettings(); }
    void set(const char *key, int value) { KvAppSettingItemBase::settings()->setValue(QLatin1String(key), value); }
    kvtest::TempInstall install;
    std::unique_ptr<KvAppSettings> settings;
};

} // namespace

// ---- hot keys ---------------------------------------------------------------

struct HotKeyCase {
    const char *name;
    int key;
    int modifiers;
    // Index of the function that must be triggered, or kNoHotKey when the key press has to be
    // ignored.
    int expected;
};

// Settings already derives from ::testing::Test, so only the parameter interface is added.
// Deriving from TestWithParam as well would bring in a second Test base.
class HotKeyDefaults : public Settings, public ::testing::WithParamInterface<HotKeyCase> {};

TEST_P(HotKeyDefaults, resolves_key_to_function)
{
    const HotKeyCase c = GetParam();
    EXPECT_EQ(resolveHotKey(c.key, c.modifiers, hotKeyBindings(*settings)), c.expected) << c.name;
}

// A letter counts only with Control and nothing else: Ctrl+B gives 1, while Ctrl+Shift+B, Alt+B
// and plain B give kNoHotKey. Key_9 has a lower key code than Key_A and so covers input below the
// letter range. The row names become part of the test names, so they must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    DefaultBindings, HotKeyDefaults,
    ::testing::Values(HotKeyCase{"ctrl_a_maximises", Qt::Key_A, Qt::ControlModifier, 0},
                      HotKeyCase{"ctrl_b_opens_live_view", Qt::Key_B, Qt::ControlModifier, 1},
                      HotKeyCase{"ctrl_u_locks", Qt::Key_U, Qt::ControlModifier, 7},
                      HotKeyCase{"ctrl_k_local_record", Qt::Key_K, Qt::ControlModifier, 10},
                      HotKeyCase{"ctrl_shift_b_ignored", Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, kNoHotKey},
                      HotKeyCase{"alt_b_ignored", Qt::Key_B, Qt::AltModifier, kNoHotKey},
                      HotKeyCase{"plain_b_ignored", Qt::Key_B, Qt::NoModifier, kNoHotKey},
                      HotKeyCase{"f1_unbound_by_default", Qt::Key_F1, Qt::NoModifier, kNoHotKey},
                      HotKeyCase{"key_below_a_ignored", Qt::Key_9, Qt::ControlModifier, kNoHotKey},
                      HotKeyCase{"ctrl_z_unbound", Qt::Key_Z, Qt::ControlModifier, kNoHotKey}),
    [](const auto &info) { return std::string(info.param.name); });

// A stored code of 0 means F1. The F1 binding answers even with Shift and Control held, unlike the
// letters, and Ctrl+B no longer triggers function 1 because a function has one key at a time.
TEST_F(Settings, rebinding_to_f1_moves_the_function_off_its_letter)
{
    set("hotkey/OpenPreview", 0);
    const auto map = hotKeyBindings(*settings);
    EXPECT_EQ(resolveHotKey(Qt::Key_F1, Qt::ShiftModifier | Qt::ControlModifier, map), 1);
    EXPECT_EQ(resolveHotKey(Qt::Key_B, Qt::ControlModifier, map), kNoHotKey);
}

// Code 30 answers to Ctrl+S. Functions 1 and 10 both claim it, and 10 wins, so the order of the
// functions decides a clash.
TEST_F(Settings, shared_code_goes_to_the_later_function)
{
    set("hotkey/OpenPreview", 30);
    set("hotkey/LocalRecord", 30);
    EXPECT_EQ(resolveHotKey(Qt::Key_S, Qt::ControlModifier, hotKeyBindings(*settings)), 10);
}

// ---- overload guard ----------------------------------------------------------

class Overload : public ::testing::Test {
protected:
    // The guard takes its time from the replaced clock, so a five second wait passes at once and
    // can be tested to the millisecond. The pointer refers to a fixture member and must be reset
    // before that member is destroyed.
    void SetUp() override { kv::setClock(&clock); }
    void TearDown() override { kv::setClock(nullptr); }
    kv::ManualClock clock;
    OverloadGuard guard;
};

// The first report above the limit of 85 only starts the wait. At 5000 ms the playing window with
// the highest start time, 300 at index 1, is stopped. The report one second later stops nothing,
// since acting ends the current wait and another full one is needed.
TEST_F(Overload, stops_latest_started_window_after_five_seconds_of_overload)
{
    const QList<LiveWindowState> windows{{false, true, 100}, {false, true, 300}, {false, true, 200}};
    EXPECT_TRUE(guard.report(90, 10, 85, false, windows).stop.isEmpty());
    clock.advanceMs(5000);
    const OverloadAction a = guard.report(90, 10, 85, false, windows);
    EXPECT_EQ(a.stop, QList<int>{1});
    EXPECT_EQ(a.messages, 1);
    clock.advanceMs(1000);
    EXPECT_TRUE(guard.report(90, 10, 85, false, windows).stop.isEmpty());
}

// The load must be above the limit, so 85 against 85 ends the wait. Without that, the report at
// 6000 ms would already stop a window. The new wait starts there instead, holds at 4999 ms and
// acts at 5000 ms. Either of the two loads is enough: here the first starts one wait and the
// second starts the other.
TEST_F(Overload, load_at_threshold_restarts_the_wait)
{
    const QList<LiveWindowState> windows{{false, true, 1}};
    guard.report(90, 0, 85, false, windows);
    clock.advanceMs(3000);
    guard.report(85, 85, 85, false, windows);
    EXPECT_FALSE(guard.timing());
    clock.advanceMs(3000);
    EXPECT_TRUE(guard.report(0, 95, 85, false, windows).stop.isEmpty());
    clock.advanceMs(4999);
    EXPECT_TRUE(guard.report(0, 95, 85, false, windows).stop.isEmpty());
    clock.advanceMs(1);
    EXPECT_EQ(guard.report(0, 95, 85, false, windows).stop, QList<int>{0});
}

// With the single window flag set, the elapsed wait stops neither the starting nor the playing
// window, yet it is still used up, so timing() is false afterwards.
TEST_F(Overload, single_window_layout_stops_nothing_and_needs_another_wait)
{
    const QList<LiveWindowState> windows{{true, false, 0}, {false, true, 1}};
    guard.report(99, 0, 85, true, windows);
    clock.advanceMs(5000);
    EXPECT_TRUE(guard.report(99, 0, 85, true, windows).stop.isEmpty());
    EXPECT_FALSE(guard.timing());
}

// The starting windows 0, 2 and 4 come first in list order, followed by window 3, whose start time
// 70 beats 50. Window 5 is neither starting nor playing and is left alone. Four stopped windows
// give two messages, so messages are not counted per window.
TEST_F(Overload, starting_windows_all_stop_and_then_the_latest_playing)
{
    const QList<LiveWindowState> windows{{true, false, 0}, {false, true, 50}, {true, false, 0},
                                         {false, true, 70}, {true, false, 0}, {false, false, 0}};
    guard.report(99, 0, 85, false, windows);
    clock.advanceMs(6000);
    const OverloadAction a = guard.report(99, 0, 85, false, windows);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into further macro arguments.
    EXPECT_EQ(a.stop, (QList<int>{0, 2, 4, 3}));
    EXPECT_EQ(a.messages, 2);
}

// A later window replaces the chosen one only when its start time is strictly greater, so a tie of
// 10 and 10 stays with index 0.
TEST_F(Overload, equal_start_times_stop_the_earlier_listed_window)
{
    const QList<LiveWindowState> windows{{false, true, 10}, {false, true, 10}};
    guard.report(99, 0, 85, false, windows);
    clock.advanceMs(5000);
    EXPECT_EQ(guard.report(99, 0, 85, false, windows).stop, QList<int>{0});
}

TEST_F(Overload, no_windows_no_message)
{
    guard.report(99, 0, 85, false, {});
    clock.advanceMs(5000);
    const OverloadAction a = guard.report(99, 0, 85, false, {});
    EXPECT_TRUE(a.stop.isEmpty());
    EXPECT_EQ(a.messages, 0);
}

// ---- restored window geometry ---------------------------------------------------

TEST(RestoredGeometry, off_screen_window_is_centred_keeping_its_size)
{
    const QRect screen(0, 0, 1920, 1080);
    const PlacedGeometry g = placeRestoredWindow(QRect(2920, 100, 1280, 800), false, screen, {screen});
    EXPECT_EQ(g.rect, QRect(320, 140, 1280, 800));
    EXPECT_FALSE(g.maximise);
}

// A window without a place (a state file cut before it, the key missing or
// written empty, a width or height of nothing), whatever else the file
// held, is maximised on the main screen as at a first start. Kept with its
// size and centred as a place off every screen, it opened at its minimum
// size with its corner at the screen's middle and ran off the right and
// bottom edges.
TEST(RestoredGeometry, a_window_without_a_place_is_maximised_on_the_main_screen_as_at_a_first_start)
{
    const QRect screen(0, 0, 1280, 800);
    const QRect second(1280, 0, 1920, 1080);
    // The rows cover zero and negative sizes. The last one has its corner on the second screen,
    // which must still not draw the window away from the main one.
    for (const QRect &none : {QRect(), QRect(100, 100, 0, 0), QRect(0, 0, -5, 10), QRect(40, 30, 1100, 0),
                              QRect(40, 30, 0, 760), QRect(1500, 100, 0, 0)}) {
        // Both stored states must give the same answer, because without a usable size the window
        // is maximised whatever was saved.
        for (const bool fullScreen : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4 %5")
                             .arg(none.x())
                             .arg(none.y())
                             .arg(none.width())
                             .arg(none.height())
                             .arg(fullScreen ? "maximised" : "not maximised")
                             .toStdString());
            const PlacedGeometry g = placeRestoredWindow(none, fullScreen, screen, {screen, second});
            EXPECT_TRUE(g.maximise);
            EXPECT_EQ(g.rect, screen);
        }
    }
}

// Centring would put the corner at (1280 - 1900) / 2 = -310 and (800 - 1080) / 2 = -140, so both
// are held at 0 to keep the top left corner reachable. The size is not reduced to fit the screen.
TEST(RestoredGeometry, off_screen_larger_than_screen_goes_to_origin)
{
    const QRect screen(0, 0, 1280, 800);
    const PlacedGeometry g = placeRestoredWindow(QRect(5000, 5000, 1900, 1080), true, screen, {screen});
    EXPECT_EQ(g.rect, QRect(0, 0, 1900, 1080));
    EXPECT_TRUE(g.maximise);
}

// The first window shows 100 of its 500 pixels of width, a tenth of the screen's width, and is
// maximised. The second shows 300 and keeps its place even though it runs off the right edge.
TEST(RestoredGeometry, a_tenth_visible_is_maximised_a_third_is_kept)
{
    const QRect screen(0, 0, 1000, 1000);
    EXPECT_TRUE(placeRestoredWindow(QRect(-400, 0, 500, 500), false, screen, {screen}).maximise);
    const PlacedGeometry kept = placeRestoredWindow(QRect(700, 0, 500, 500), false, screen, {screen});
    EXPECT_FALSE(kept.maximise);
    EXPECT_EQ(kept.rect, QRect(700, 0, 500, 500));
}

// The corner at 2000 lies within the right screen, which covers 1920 to 3199, so the window stays
// there although the left screen is passed as the main one.
TEST(RestoredGeometry, second_screen_holding_the_corner_is_used)
{
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 1024);
    const PlacedGeometry g = placeRestoredWindow(QRect(2000, 50, 800, 600), false, left, {left, right});
    EXPECT_EQ(g.rect, QRect(2000, 50, 800, 600));
    EXPECT_FALSE(g.maximise);
}

// ---- tab strip ---------------------------------------------------------------------

TEST(TabStrip, all_tabs_fit_without_drop_down)
{
    // One slot is 56 + 3 = 59 wide. Five tabs need 4 * 59 = 236, well below 600 - 3.
    const StripLayout s = stripLayout(0, 56, 3, 600, 24, 5);
    EXPECT_FALSE(s.overflow);
    EXPECT_EQ(s.visible, 5);
}

TEST(TabStrip, overflow_counts_the_slots_that_fit_beside_the_drop_down)
{
    // 10 tabs need 9 * 59 = 531 > 300 - 3: (300 - 24 - 3) / 59 = 4 visible.
    const StripLayout s = stripLayout(0, 56, 3, 300, 24, 10);
    EXPECT_TRUE(s.overflow);
    EXPECT_EQ(s.visible, 4);
}

// The same width of 242 fits five tabs in the first mode, as 236 is no more than 239. The 60 extra
// in the second mode forces an overflow and leaves 155 / 59 = 2 visible tabs.
TEST(TabStrip, wide_live_tabs_take_sixty_more)
{
    EXPECT_FALSE(stripLayout(0, 56, 3, 242, 24, 5).overflow);
    const StripLayout s = stripLayout(1, 56, 3, 242, 24, 5);
    EXPECT_TRUE(s.overflow);
    EXPECT_EQ(s.visible, (242 - 60 - 24 - 3) / 59);
}

// A width of 50 leaves 23 / 59 = 0. A width of -40 leaves -67 / 59, which is -1 in integer
// division, so the count must be held at 0.
TEST(TabStrip, window_narrower_than_a_slot_shows_no_tab)
{
    EXPECT_EQ(stripLayout(0, 56, 3, 50, 24, 3).visible, 0);
    EXPECT_EQ(stripLayout(0, 56, 3, -40, 24, 3).visible, 0);
}

struct DropCase {
    const char *name;
    int x;
    // True when the first tab may not be displaced, which makes 1 the lowest drop position as long
    // as tabs are visible.
    bool firstFixed;
    int expected;
};

class DropIndex : public ::testing::TestWithParam<DropCase> {};

TEST_P(DropIndex, follows_the_slot_rules)
{
    // Three visible tabs at 200, 259 and 318, 56 wide, spacing 3.
    const QList<QRect> rects{QRect(200, 0, 56, 56), QRect(259, 0, 56, 56), QRect(318, 0, 56, 56)};
    const DropCase c = GetParam();
    EXPECT_EQ(dropIndex(c.x, rects, 3, c.firstFixed), c.expected) << c.name;
}

// The result is the insertion position. The second tab's centre is 259 + 56 / 2 = 287, and that
// exact point still gives 1, with 2 starting beyond it. At 316 the pointer is in the gap between
// 315 and 318 and counts as after the second tab. Past the last tab the result is 3, which
// appends.
INSTANTIATE_TEST_SUITE_P(
    Slots, DropIndex,
    ::testing::Values(DropCase{"left_of_fixed_home_goes_after_it", 10, true, 1},
                      DropCase{"left_of_free_first_goes_first", 10, false, 0},
                      DropCase{"on_fixed_home_goes_after_it", 250, true, 1},
                      DropCase{"left_half_of_first_free_tab", 210, false, 0},
                      DropCase{"right_half_of_first_free_tab", 240, false, 1},
                      DropCase{"left_half_of_second", 270, true, 1},
                      DropCase{"exact_centre_stays_left", 287, true, 1},
                      DropCase{"right_half_of_second", 300, true, 2},
                      DropCase{"in_spacing_after_second", 316, true, 2},
                      DropCase{"right_of_last", 400, true, 3}),
    [](const auto &info) { return std::string(info.param.name); });

// An empty bar gives 0 even with the fixed-first flag set, as there is no first tab to stay
// behind.
TEST(DropIndexEmpty, bar_without_visible_tabs_drops_at_zero)
{
    EXPECT_EQ(dropIndex(100, {}, 3, true), 0);
}

// ---- network meter -------------------------------------------------------------------

struct RateCase {
    quint32 bytes;
    const char *down;
};

class BitRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(BitRate, text_uses_decimal_thresholds_and_binary_units)
{
    EXPECT_EQ(bitRateText(GetParam().bytes, true), QString::fromUtf8(GetParam().down));
}

// The unit is chosen by powers of 1000 but the number is divided by powers of 1024. 125 bytes are
// 1000 bits and stay in bps, while 126 bytes are 1008 bits and become 1008 / 1024 = 0.98 Kbps.
// Values just above a threshold therefore read below 1.
INSTANTIATE_TEST_SUITE_P(Texts, BitRate,
                         ::testing::Values(RateCase{0, "\u21930.00 bps"}, RateCase{125, "\u21931000.00 bps"},
                                           RateCase{126, "\u21930.98 Kbps"}, RateCase{125000, "\u2193976.56 Kbps"},
                                           RateCase{125001, "\u21930.95 Mbps"},
                                           RateCase{125000000, "\u2193953.67 Mbps"},
                                           RateCase{125000001, "\u21930.93 Gbps"}));

TEST(BitRateUpload, upload_uses_the_up_arrow)
{
    EXPECT_EQ(bitRateText(126, false), QString::fromUtf8("\u21910.98 Kbps"));
}

// The first update has nothing to compare with and reports zero. After the second, eth0 has moved
// 100 + 100 = 200 bytes and wlan0 1000 + 0, so wlan0's figures are reported alone and not a total
// over both.
TEST(NetRate, first_sight_reports_zero_then_the_busiest_interface)
{
    NetRateTracker t;
    auto r = t.update({{"eth0", 1000, 500}, {"wlan0", 10, 10}});
    EXPECT_EQ(r.received, 0u);
    EXPECT_EQ(r.sent, 0u);
    r = t.update({{"eth0", 1100, 600}, {"wlan0", 1010, 10}});
    EXPECT_EQ(r.received, 1000u);
    EXPECT_EQ(r.sent, 0u);
}

// Differences are taken modulo 2^32: from 4294967290 to 10 is 6 + 10 = 16 bytes. Interface b also
// moved 16, and the tie stays with a, which shows as 16 received and 0 sent.
TEST(NetRate, equal_sums_keep_the_first_listed_and_wraps_are_absorbed)
{
    NetRateTracker t;
    t.update({{"a", 4294967290u, 0}, {"b", 0, 0}});
    const auto r = t.update({{"a", 10, 0}, {"b", 0, 16}});
    EXPECT_EQ(r.received, 16u);
    EXPECT_EQ(r.sent, 0u);
}

// ---- processor and memory meters -----------------------------------------------------

struct CpuCase {
    quint64 user;
    quint64 system;
    quint64 idle;
    int percent;
};

class CpuUsage : public ::testing::TestWithParam<CpuCase> {};

TEST_P(CpuUsage, each_share_is_cut_to_two_decimals_before_the_sum_is_rounded)
{
    const CpuCase &c = GetParam();
    EXPECT_EQ(cpuUsageFromTicks(c.user, c.system, c.idle), c.percent);
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, CpuUsage,
    ::testing::Values(CpuCase{0, 0, 0, 0}, CpuCase{50, 0, 50, 50}, CpuCase{1, 1, 1, 67}, CpuCase{2, 1, 0, 100},
                      // 12.34 + 12.15 = 24.49: one rounding of the whole 24.5 would say 25.
                      CpuCase{12345, 12155, 75500, 24},
                      // 0.49 + 0.49 = 0.98 rounds to 1; 0.49 alone to 0.
                      CpuCase{4995, 4995, 990010, 1}, CpuCase{4995, 0, 995005, 0},
                      // Counts since boot exceed what 100 x ticks holds in 32 bits.
                      CpuCase{3000000000u, 1000000000u, 6000000000u, 40}));

// The share is cut, not rounded: 99.9 gives 99 and 93.75 gives 93. A total of 0 gives 0, and use
// above the total is held at 100. The last row needs 64-bit arithmetic.
TEST(MemoryUsage, the_integer_part_of_the_share_in_use)
{
    EXPECT_EQ(memoryUsageFrom(999, 1000), 99);
    EXPECT_EQ(memoryUsageFrom(1, 3), 33);
    EXPECT_EQ(memoryUsageFrom(0, 0), 0);
    EXPECT_EQ(memoryUsageFrom(1500, 1000), 100);
    EXPECT_EQ(memoryUsageFrom(quint64(15) << 40, quint64(16) << 40), 93);
}

// ---- /proc/net/dev ---------------------------------------------------------------------

static QByteArray fixtureBytes(const char *name)
{
    QFile f(kvtest::sourceDir() + QStringLiteral("/app/fixtures/proc/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ProcNetDev, reads_received_and_sent_bytes_per_interface)
{
    const auto list = kv::parseProcNetDev(fixtureBytes("net_dev_two_interfaces"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ((*list)[1].name, "eth0");
    // Both counts are above 2^32, so they would be wrong if read into 32 bits; 4294967300 would
    // come out as 4.
    EXPECT_EQ((*list)[1].receivedBytes, 9876543210ULL);
    EXPECT_EQ((*list)[1].sentBytes, 4294967300ULL);
}

TEST(ProcNetDev, damaged_and_empty_files_give_nothing)
{
    EXPECT_FALSE(kv::parseProcNetDev(fixtureBytes("net_dev_damaged")));
    EXPECT_FALSE(kv::parseProcNetDev(QByteArray()));
    EXPECT_FALSE(kv::parseProcNetDev(QByteArray("eth0: 1 2 3\n")));
}

// Compares two readings of the host, so names are checked but no counter values. A path that does
// not exist must give no list rather than an empty one.
TEST(ProcNetDev, live_counters_list_only_running_interfaces)
{
    const auto up = kv::upAndRunningInterfaces();
    ASSERT_TRUE(up);
    const auto live = kv::readNetCounters();
    ASSERT_TRUE(live);
    for (const kv::NetCounters &c : *live)
        EXPECT_TRUE(up->contains(c.name)) << c.name.toStdString();
    EXPECT_FALSE(kv::readNetCounters(QStringLiteral("/nonexistent/net/dev")));
}

// ---- firmware notices --------------------------------------------------------------------

#include "KvUpgradeNotice.h"

namespace {
// The second arg() puts a literal %1 back, giving for example "[554:%1]". A notice that fills in a
// value yields "[554:IPC-X]", and a text used as it is keeps its %1, so the tests see both the
// text number and whether it was filled in.
QString fakeText(int id) { return QStringLiteral("[%1:%2]").arg(id).arg(QStringLiteral("%1")); }
} // namespace

// With checkStatus 1 the new version only lights the button, and the same answer is shown once the
// fourth argument is true. The model is trimmed before it is put into its text. The record is
// passed along and has httpInfo set by the call.
TEST(UpgradeNotice, automatic_check_only_marks_the_button_outside_mirad_and_tolva)
{
    UpgradeRecord r;
    r.checkStatus = 1;
    const QJsonObject info{{"OldVersion", "1.0"}, {"NewVersion", "1.1"}, {"model", " IPC-X "}};
    UpgradeNotice n = httpUpgradeNotice(info, false, r, false, false, "ENU", fakeText);
    EXPECT_TRUE(n.setButton);
    EXPECT_TRUE(n.buttonOn);
    EXPECT_FALSE(n.show);
    EXPECT_TRUE(r.httpInfo);
    n = httpUpgradeNotice(info, false, r, true, false, "ENU", fakeText);
    EXPECT_TRUE(n.show);
    EXPECT_EQ(n.model, "[554:IPC-X]");
    EXPECT_EQ(n.oldVersion, "[555:1.0]");
    EXPECT_EQ(n.newVersion, "[556:1.1]");
}

// With checkStatus 2 the notice is shown although both versions are 2.0, and the button stays off.
// The fifth argument only changes which text is used, 553 or 2681.
TEST(UpgradeNotice, operator_check_always_shows_even_without_new_firmware)
{
    UpgradeRecord r;
    r.checkStatus = 2;
    const QJsonObject same{{"OldVersion", "2.0"}, {"NewVersion", "2.0"}};
    UpgradeNotice n = httpUpgradeNotice(same, false, r, false, false, "ENU", fakeText);
    EXPECT_TRUE(n.show);
    EXPECT_FALSE(n.buttonOn);
    EXPECT_EQ(n.info, "[553:%1]");
    n = httpUpgradeNotice(same, false, r, false, true, "ENU", fakeText);
    EXPECT_EQ(n.info, "[2681:%1]");
}

// The DEU note is empty, so the ENU one is used. It takes the place of the new version, and the
// model and old version lines are left empty.
TEST(UpgradeNotice, language_notes_replace_the_version_lines)
{
    UpgradeRecord r;
    const QJsonObject info{{"OldVersion", "1"}, {"NewVersion", "2"},
                           {"lang_strs", QJsonObject{{"ENU", "english"}, {"DEU", ""}}}};
    const UpgradeNotice n = httpUpgradeNotice(info, false, r, false, false, "DEU", fakeText);
    EXPECT_TRUE(n.labels);
    EXPECT_TRUE(n.model.isEmpty());
    EXPECT_TRUE(n.oldVersion.isEmpty());
    EXPECT_EQ(n.newVersion, "english");
}

// The has_new_firmware flag is enough without a version number, and text 2470 then stands in the
// version line.
TEST(UpgradeNotice, flag_without_new_version_and_declined_offer_stays_marked)
{
    UpgradeRecord r;
    const QJsonObject info{{"OldVersion", "1"}, {"NewVersion", ""}, {"has_new_firmware", true}};
    const UpgradeNotice n = httpUpgradeNotice(info, false, r, false, false, "ENU", fakeText);
    EXPECT_EQ(n.newVersion, "[2470:%1]");
    EXPECT_TRUE(n.markOnDecline);
    EXPECT_FALSE(httpUpgradeNotice(QJsonObject{}, true, r, true, false, "ENU", fakeText).setButton);
}

// A file number is taken only from a getFtpUpgradeInfo message, and other messages give -1. With
// checkStatus 1 a found file just lights the button and an empty answer shows nothing. With
// checkStatus 2 the file is shown with text 557, and an empty answer is reported with text 533.
TEST(UpgradeNotice, ftp_answers)
{
    const QJsonObject newFile{{"msgType", "getFtpUpgradeInfo"}, {"data", QJsonObject{{"NewFtpUpgradeFile", 3}}}};
    EXPECT_EQ(analysisData(newFile), 3);
    EXPECT_EQ(analysisData(QJsonObject{{"msgType", "other"}}), -1);
    UpgradeRecord r;
    r.checkStatus = 1;
    UpgradeNotice n = ftpUpgradeNotice(newFile, r, false, fakeText);
    EXPECT_TRUE(n.buttonOn);
    EXPECT_FALSE(n.show);
    EXPECT_FALSE(r.httpInfo);
    EXPECT_FALSE(ftpUpgradeNotice(QJsonObject{}, r, false, fakeText).show);
    // The same record is switched to the operator's check, so the difference in the answers below
    // comes from checkStatus alone.
    r.checkStatus = 2;
    n = ftpUpgradeNotice(newFile, r, false, fakeText);
    EXPECT_TRUE(n.show);
    EXPECT_TRUE(n.ftp);
    EXPECT_EQ(n.model, "[557:%1]");
    n = ftpUpgradeNotice(QJsonObject{}, r, false, fakeText);
    EXPECT_EQ(n.info, "[533:%1]");
}
