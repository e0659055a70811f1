// The search options panels: default times, what each page mode hides, the
// stream and switch signals, the compact panel's record type list built from
// a device's abilities and the masks its items stand for in both layouts.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAlarmConfigBtn.h"
#include "KvAppSettings.h"
#include "KvControlEditions.h"
#include "KvDevParamWrap.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "KvXPComboBox.h"
#include "RecordTypeNames.h"
#include "Widget_Playback_Option.h"
#include "kvRecordTYpeWidget.h"

#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

// True only when none of the fields would show. isVisibleTo(panel) asks whether a field would
// appear if the panel were shown, so the answer also holds for a panel that was never put on
// screen, where isVisible() would be false for everything.
bool timesHidden(QWidget *panel, std::initializer_list<QWidget *> fields)
{
    bool all = true;
    for (QWidget *w : fields)
        all = all && !w->isVisibleTo(panel);
    return all;
}

TEST(PlaybackOption, fresh_panel_searches_the_whole_day_on_the_main_stream)
{
    kvInitThemeResources();
    Widget_Playback_Option panel;
    EXPECT_EQ(panel.getStartTime(), QStringLiteral("00:00:00"));
    EXPECT_EQ(panel.getEndTime(), QStringLiteral("23:59:59"));
    EXPECT_EQ(panel.getStreamType(true), QStringLiteral("main stream"));
    // Qt::Popup is made of several bits, one of them shared with Qt::Window, so the masked value
    // is compared with the whole constant; a non-zero test would also pass for an ordinary window.
    EXPECT_EQ(panel.windowFlags() & Qt::Popup, Qt::Popup);
    EXPECT_FALSE(panel.synchronousSwitch()->isVisibleTo(&panel));
    panel.endTimeEdit()->setTime(QTime(9, 30, 5));
    EXPECT_EQ(panel.getEndTime(), QStringLiteral("09:30:05"));
    panel.subStreamButton()->click();
    // The pick holds here although the argument is false; the compact panel answers "main stream"
    // to false whatever is picked.
    EXPECT_EQ(panel.getStreamType(false), QStringLiteral("sub stream"));
    EXPECT_EQ(panel.getRecordType(false), panel.recordTypeWidget()->getRecordType(false));
}

// One page mode and what the panel must look like in it. The height is given as a difference, so a
// row stays right when the record type widget itself grows or shrinks.
struct ModeCase {
    const char *name;
    int mode;
    bool streamsHidden;
    bool timesHidden;
    int heightLess; // below the record type widget's height
};

class PlaybackOptionModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(PlaybackOptionModes, page_mode_hides_its_fields_and_fixes_the_height)
{
    kvInitThemeResources();
    const ModeCase &c = GetParam();
    Widget_Playback_Option panel;
    // Picked before the mode is set, so that a mode which hides the stream buttons has something
    // to undo: "smart" and "picture" must report the main stream again, not the hidden sub stream
    // choice.
    panel.subStreamButton()->setChecked(true);
    panel.setRecordType(c.mode);
    EXPECT_EQ(!panel.mainStreamButton()->isVisibleTo(&panel), c.streamsHidden);
    EXPECT_EQ(!panel.subStreamButton()->isVisibleTo(&panel), c.streamsHidden);
    if (c.streamsHidden)
        EXPECT_EQ(panel.getStreamType(true), QStringLiteral("main stream"));
    EXPECT_EQ(timesHidden(&panel, {panel.beginLabel(), panel.endLabel(), panel.beginTimeEdit(), panel.endTimeEdit()}),
              c.timesHidden);
    // For "smart" the panel is 40 pixels lower than the record type widget's option height; for
    // "remote" the two are equal.
    EXPECT_EQ(panel.height(), panel.recordTypeWidget()->getOptionHeight() - c.heightLess);
}

INSTANTIATE_TEST_SUITE_P(Table, PlaybackOptionModes,
                         ::testing::Values(ModeCase{"remote", 0, false, false, 0},
                                           ModeCase{"smart", 1, true, false, 40},
                                           ModeCase{"picture", 2, true, false, 40},
                                           ModeCase{"event", 4, false, true, 0},
                                           ModeCase{"backup", 5, false, true, 0}),
                         [](const ::testing::TestParamInfo<ModeCase> &i) { return std::string(i.param.name); });

// The editions are held by value, so each row owns the object whose address the test hands to the
// override.
struct NamesCase {
    const char *name;
    KvControlEditions editions;
    int mode;
};

// Builds an edition with a single flag raised, named by a pointer to member:
// edition(&KvControlEditions::quarn) sets quarn alone. A null pointer leaves the default-built
// editions as they are.
KvControlEditions edition(bool KvControlEditions::*flag)
{
    KvControlEditions e;
    if (flag)
        e.*flag = true;
    return e;
}

class PlaybackOptionNames : public ::testing::TestWithParam<NamesCase> {
protected:
    // Runs also when an ASSERT leaves the test body early, so an override never reaches the next
    // test.
    void TearDown() override { kvSetControlEditionsOverride(nullptr); }
};

// Every page mode of every edition that arranges its own checks: the panel
// shows each record type name whole, none cut and none over another.
TEST_P(PlaybackOptionNames, every_record_type_name_is_whole)
{
    kvInitThemeResources();
    // Kept as a reference on purpose: the address of its editions stays installed until TearDown,
    // and a local copy would be gone by then.
    const NamesCase &c = GetParam();
    // Installed before the panel is built, so that construction and setRecordType both run under
    // the row's edition.
    kvSetControlEditionsOverride(&c.editions);
    Widget_Playback_Option panel;
    panel.setRecordType(c.mode);
    // Turns the pop-up into an ordinary window for the picture. It has to come before show(),
    // because changing the flags of a visible widget hides it again.
    panel.setWindowFlags(Qt::Widget);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, kvtest::deadlineMs(5000)));
    QCoreApplication::processEvents();
    const QList<Widget_Playback_CheckBox *> rows = pbtest::shownRecordTypeRows(&panel);
    // Guards the next check, which would have little or nothing to compare if the helper found few
    // or no rows.
    ASSERT_GE(rows.size(), 6);
    pbtest::expectRecordTypeNamesWhole(&panel, rows);
    // One picture per edition is kept, from the smart page rows only; the row name makes the file
    // name unique, as in playback_option_quarn_smart.png.
    if (c.mode == Widget_Playback_SearchConfig::SmartSearchPage)
        panel.grab().save(kvtest::pictureDir() + QStringLiteral("/playback_option_%1.png").arg(QLatin1String(c.name)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlaybackOptionNames,
    ::testing::Values(NamesCase{"remote", edition(nullptr), 0}, NamesCase{"smart", edition(nullptr), 1},
                      NamesCase{"picture", edition(nullptr), 2}, NamesCase{"event", edition(nullptr), 4},
                      NamesCase{"backup", edition(nullptr), 5},
                      NamesCase{"quarn_remote", edition(&KvControlEditions::quarn), 0},
                      NamesCase{"quarn_smart", edition(&KvControlEditions::quarn), 1},
                      NamesCase{"tolva_remote", edition(&KvControlEditions::tolva), 0},
                      NamesCase{"tolva_smart", edition(&KvControlEditions::tolva), 1},
                      NamesCase{"denvar_remote", edition(&KvControlEditions::denvar), 0}),
    [](const ::testing::TestParamInfo<NamesCase> &i) { return std::string(i.param.name); });

TEST(PlaybackOption, stream_clicks_and_the_switch_are_reported)
{
    kvInitThemeResources();
    Widget_Playback_Option panel;
    QSignalSpy stream(&panel, &Widget_Playback_SearchConfig::SwitchstreamType);
    QSignalSpy way(&panel, &Widget_Playback_SearchConfig::changeRemotePlayBackWay);
    ASSERT_TRUE(panel.mainStreamButton()->isChecked());
    panel.mainStreamButton()->click(); // already checked: reported again
    panel.mainStreamButton()->click();
    EXPECT_EQ(stream.count(), 2);
    panel.setRemotePlayWay(true); // no signal
    EXPECT_TRUE(panel.synchronousSwitch()->isChecked());
    // Setting the play way from code must stay silent; only the operator's click below is
    // reported.
    EXPECT_EQ(way.count(), 0);
    // A fresh panel keeps this switch hidden, so it is shown before it is clicked. It stands at
    // true from the call above, hence the click reports false.
    panel.synchronousSwitch()->show();
    QTest::mouseClick(panel.synchronousSwitch(), Qt::LeftButton);
    ASSERT_EQ(way.count(), 1);
    EXPECT_FALSE(way[0][0].toBool());
    panel.setRemoteEnable(false);
    EXPECT_FALSE(panel.synchronousSwitch()->isEnabled());
}

TEST(PlaybackOption, closing_only_hides_the_panel)
{
    kvInitThemeResources();
    Widget_Playback_Option panel;
    panel.show();
    // close() returns false when the widget refuses the close event. The panel does so and hides
    // itself instead, so the same object can be shown again.
    EXPECT_FALSE(panel.close());
    EXPECT_FALSE(panel.isVisible());
}

// The Normal edition and the edition that tints the search panel show it on
// light blue; the other editions keep the theme's panel.
TEST(PlaybackOption, normal_and_tinted_editions_show_the_light_blue_panel)
{
    kvInitThemeResources();
    KvAppSettings *s = KvAppSettings::instance();
    ASSERT_NE(s, nullptr);
    const struct {
        const char *name;
        bool normal;
        bool tinted;
        bool blue;
    } rows[] = {{"plain", false, false, false}, {"Normal", true, false, true}, {"tinted", false, true, true}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        // The flags live in the process-wide settings object and are set before the panel of the
        // row is built, since its style sheet is read right after construction.
        s->isNormal = r.normal;
        s->tintedSearchPanelEdition = r.tinted;
        Widget_Playback_Option panel;
        // Compares two truth values: a row with blue false accepts any style sheet except this
        // one.
        EXPECT_EQ(panel.styleSheet() == QStringLiteral("background:#d6e7ef;"), r.blue);
    }
    // Later tests share the settings object, so the flags are put back. The loop uses EXPECT and
    // not ASSERT, which means this point is reached even when a row fails.
    s->isNormal = false;
    s->tintedSearchPanelEdition = false;
}

// An item's data and the mask it stands for in each layout. The data is 64 bits wide so that a
// value above 32 bits can be tried.
struct MaskCase {
    unsigned long long data;
    unsigned current;
    unsigned newer;
};

class OptionlMasks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(OptionlMasks, item_data_maps_to_both_layouts)
{
    EXPECT_EQ(Widget_Playback_Optionl::GetRightRecordType(GetParam().data), GetParam().current);
    EXPECT_EQ(Widget_Playback_Optionl::GetNewRightRecordType(GetParam().data), GetParam().newer);
}

// Data 0 means all types in both layouts. In the current layout the rows from 6 to 18 set bit data
// - 2: 9 gives bit 7, 0x80. Items 5 and 6 share 0x10 there but part in the newer one, 0x10 and
// 0x8. Values without a type differ: 22 gives 0 in both, while 2 gives all types in the newer
// layout. The last row has only zeros in its low 32 bits, so cutting it short would turn the
// current mask from 0 into all types.
INSTANTIATE_TEST_SUITE_P(Table, OptionlMasks,
                         ::testing::Values(MaskCase{0, 0xFFFFFFFFu, 0xFFFFFFFFu}, MaskCase{1, 0x1, 0x1},
                                           MaskCase{2, 0x2, 0xFFFFFFFFu}, MaskCase{3, 0x4, 0x2},
                                           MaskCase{4, 0x8, 0x4}, MaskCase{5, 0x10, 0x10}, MaskCase{6, 0x10, 0x8},
                                           MaskCase{7, 0x20, 0x10}, MaskCase{9, 0x80, 0x80},
                                           MaskCase{11, 0x200, 0x40}, MaskCase{14, 0x1000, 0x80},
                                           MaskCase{17, 0x8000, 0}, MaskCase{18, 0x10000, 0x400},
                                           MaskCase{19, 0x7FFFFFFFu, 0}, MaskCase{20, 0x20000, 0x1000},
                                           MaskCase{21, 0x200000, 0}, MaskCase{22, 0, 0},
                                           MaskCase{34, 0, 0x2}, MaskCase{0x100000000ull, 0, 0xFFFFFFFFu}));

using Items = QVector<QPair<int, int>>;

// Each item pairs the data stored in the combo box, which the mask functions take, with the id of
// its text: {1, 132} is data 1 shown as LoadStringFromID(132). The order of the items counts in
// the comparison.
struct ListCase {
    const char *name;
    KvOptionlAbilities abilities;
    bool mirad;
    Items items;
};

// Abilities of a device that is present, with the other fields at their defaults until `edit`
// changes them. The row without a device therefore uses a bare KvOptionlAbilities{} and not this
// helper.
KvOptionlAbilities abilities(int devType, std::function<void(KvOptionlAbilities &)> edit = {})
{
    KvOptionlAbilities a;
    a.hasDevice = true;
    a.devType = devType;
    // The default argument is an empty function, and calling one throws.
    if (edit)
        edit(a);
    return a;
}

class OptionlLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(OptionlLists, record_types_follow_the_device)
{
    EXPECT_EQ(Widget_Playback_Optionl::recordTypeItems(GetParam().abilities, GetParam().mirad), GetParam().items);
}

// Rows worth comparing: the Mirad recorder keeps text 1 before text 783 but gives them data 4 and
// 2, where the others use 2 and 4, so the same text searches another mask. The own-list model
// keeps its own three texts even with the Mirad flag set.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionlLists,
    ::testing::Values(
        ListCase{"plain_camera", abilities(1), false, {{0, 14}, {1, 49}, {2, 1}, {3, 2059}, {4, 783}, {20, 1191}}},
        ListCase{"recorder_without_alarm_inputs_with_analysis",
                 abilities(0, [](KvOptionlAbilities &a) { a.intelAnalysis = true; }),
                 false,
                 {{0, 14}, {1, 49}, {3, 2059}, {9, 782}, {20, 1191}}},
        ListCase{"recorder_with_alarm_inputs_and_pir",
                 abilities(6, [](KvOptionlAbilities &a) {
                     a.alarmInput = true;
                     a.pir = true;
                 }),
                 false,
                 {{0, 14}, {1, 49}, {2, 1}, {3, 2059}, {4, 783}, {18, 186}, {20, 1191}}},
        ListCase{"mirad_without_device", KvOptionlAbilities{}, true, {{0, 14}, {1, 49}, {3, 2059}}},
        ListCase{"mirad_nvr_swaps_alarm_and_sensor_texts",
                 abilities(3, [](KvOptionlAbilities &a) { a.pir = true; }),
                 true,
                 {{0, 14}, {1, 49}, {4, 1}, {3, 2059}, {2, 783}, {18, 186}}},
        ListCase{"mirad_battery_nvr",
                 abilities(3, [](KvOptionlAbilities &a) {
                     a.batteryWireless = true;
                     a.wireless = true;
                 }),
                 true,
                 {{1, 132}, {3, 2059}}},
        ListCase{"wireless_with_person",
                 abilities(1, [](KvOptionlAbilities &a) {
                     a.wireless = true;
                     a.person = true;
                     // Set to show that a wireless device's short list wins: analysis adds item 9
                     // to the recorder above, but not here.
                     a.intelAnalysis = true;
                 }),
                 false,
                 {{1, 132}, {3, 2059}, {21, 1313}}},
        ListCase{"own_list_model",
                 abilities(1, [](KvOptionlAbilities &a) { a.model = QLatin1String(Widget_Playback_Optionl::kOwnListModel); }),
                 true,
                 {{1, 1311}, {3, 1312}, {21, 1313}}}),
    [](const ::testing::TestParamInfo<ListCase> &i) { return std::string(i.param.name); });

// Compact panels over a bare device of type 1. The fixture owns the device and each test's panels
// are locals, so the panels are gone before the device is.
class PlaybackOptionl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loaded before a panel is built, because the item texts are looked up by id in this
        // language table.
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        dev = std::make_unique<DeviceIteminfo>(nullptr);
        dev->m_devType = 1;
        dev->m_paramWrap = new KvDevParamWrap(dev.get());
    }
    std::unique_ptr<DeviceIteminfo> dev;
};

TEST_F(PlaybackOptionl, wireless_device_lists_manual_and_motion_only)
{
    // Must precede the panel, whose record type list is already filled when the constructor
    // returns.
    dev->m_paramWrap->m_bWirelessDev = true;
    Widget_Playback_Optionl panel(nullptr, dev.get());
    ASSERT_EQ(panel.recordCombo()->count(), 2);
    EXPECT_EQ(panel.recordCombo()->itemData(0).toInt(), 1);
    EXPECT_EQ(panel.recordCombo()->itemText(0), LoadStringFromID(132));
    EXPECT_EQ(panel.recordCombo()->itemData(1).toInt(), 3);
    EXPECT_EQ(panel.getRecordType(false), 0x1u);
    EXPECT_FALSE(panel.getAllIntelligentCheck());
    panel.recordCombo()->setCurrentIndex(1);
    EXPECT_EQ(panel.getRecordType(false), 0x4u);
    // The argument chooses the layout: item data 3 is 0x4 in the current one and 0x2 in the newer
    // one, as in the mask table.
    EXPECT_EQ(panel.getRecordType(true), 0x2u);
    EXPECT_TRUE(panel.getRecordTypeEx().isNull());
    EXPECT_EQ(panel.getLocalType(), qMakePair(quint64(60), quint64(0)));
}

// With no item to read, the panel answers as for item data 0: every bit set in both layouts.
TEST_F(PlaybackOptionl, empty_list_searches_all_types)
{
    Widget_Playback_Optionl panel(nullptr, dev.get());
    panel.recordCombo()->clear();
    EXPECT_EQ(panel.getRecordType(false), 0xFFFFFFFFu);
    EXPECT_EQ(panel.getRecordType(true), 0xFFFFFFFFu);
}

TEST_F(PlaybackOptionl, sub_stream_only_when_picked_and_allowed)
{
    Widget_Playback_Optionl panel(nullptr, dev.get());
    ASSERT_EQ(panel.streamCombo()->count(), 1);
    EXPECT_EQ(panel.getStreamType(true), QStringLiteral("main stream"));
    // This device offers one stream only, so a second entry is added by hand; the index decides
    // the stream, not the text.
    panel.streamCombo()->addItem(QStringLiteral("second"));
    panel.streamCombo()->setCurrentIndex(1);
    // False stands for a caller that does not allow the sub stream: the pick is ignored, yet kept,
    // as the next call shows.
    EXPECT_EQ(panel.getStreamType(false), QStringLiteral("main stream"));
    EXPECT_EQ(panel.getStreamType(true), QStringLiteral("sub stream"));
}

// Each mode gets a panel of its own, so nothing hidden by one mode can influence the result of the
// other.
TEST_F(PlaybackOptionl, event_mode_hides_the_times_other_modes_keep_them)
{
    Widget_Playback_Optionl kept(nullptr, dev.get());
    kept.setRecordType(Widget_Playback_SearchConfig::BackupPage);
    EXPECT_TRUE(kept.beginTimeEdit()->isVisibleTo(&kept));
    EXPECT_TRUE(kept.endLabel()->isVisibleTo(&kept));
    Widget_Playback_Optionl hidden(nullptr, dev.get());
    hidden.setRecordType(Widget_Playback_SearchConfig::EventPlaybackPage);
    EXPECT_TRUE(timesHidden(&hidden, {hidden.beginLabel(), hidden.endLabel(), hidden.beginTimeEdit(),
                                      hidden.endTimeEdit()}));
    // Hiding the fields does not empty them: the start time still reads as the beginning of the
    // day.
    EXPECT_EQ(hidden.getStartTime(), QStringLiteral("00:00:00"));
}

// Only saves pictures of both panels for a person to look at; no pixel is checked, so the test by
// itself shows no more than that both panels can be built, shown and grabbed.
TEST_F(PlaybackOptionl, pictures_of_both_panels_are_readable)
{
    dev->m_paramWrap->m_bWirelessDev = true;
    Widget_Playback_Optionl compact(nullptr, dev.get());
    compact.setWindowFlags(Qt::Widget);
    compact.show();
    QCoreApplication::processEvents();
    compact.grab().save(kvtest::pictureDir() + QStringLiteral("/playback_option_compact.png"));
    Widget_Playback_Option usual;
    usual.setRecordType(Widget_Playback_SearchConfig::RemotePlaybackPage);
    usual.setWindowFlags(Qt::Widget);
    usual.show();
    QCoreApplication::processEvents();
    usual.grab().save(kvtest::pictureDir() + QStringLiteral("/playback_option_usual.png"));
    SUCCEED();
}

} // namespace
