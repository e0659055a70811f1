// The simplified remote settings window of ONVIF devices and its pages over
// the recording adapter fake: which page a device opens on, what each tab
// asks the device, what a save sends, the failure messages, and the pages'
// own rules (time zone, NTP, clock, overlay positions, picture throttle,
// count-down, file reading).
#include "KvAppSettings.h"
#include "KvCustomEvent.h"
#include "KvDateTimeEdit.h"
#include "KvDevParamWrap.h"
#include "KvFaceDevBtn.h"
#include "KvHttp.h"
#include "KvXPComboBox.h"
#include "PreviewPicStream.h"
#include "PreviewVideoSetting.h"
#include "RemoteSettingsFixture.h"
#include "kvBaseLineEdit.h"
#include "kvLineEdit.h"
#include "kvRemoteParameterSetting.h"
#include "kvRemoteParameterSettingGeneral.h"
#include "kvRemoteParameterSettingInfo.h"
#include "kvRemoteParameterSettingLive.h"
#include "kvRemoteParameterSettingMaintain.h"
#include "kvRemoteParameterSettingNetWork.h"
#include "kvVerifyPassWord.h"
#include "KvToolTipClear.h"
#include "KvWheelProbe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSet>
#include <QGroupBox>
#include <QLineEdit>
#include <QMutexLocker>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "KvNetworkRuleCases.h"

namespace {

// Adds to the shared fixture a way to read back what the window asked the device, so that a test
// compares the whole list of queries, in order, and fails on an extra one as well as on an absent
// one.
class RemoteSettings : public RemoteSettingsFixture {
protected:
    std::vector<std::string> queriedTypes() const
    {
        // Each recorded query is cut down to its type and flag: {"type":"LiveParam","flag":0}
        // becomes "LiveParam:0". A query without a flag reads ":-1", so it cannot pass for one
        // that sent flag 0.
        std::vector<std::string> out;
        for (const std::string &q : onvif.params.queries) {
            const QJsonObject o = json(q);
            out.push_back(o.value("type").toString().toStdString() + ":" +
                          std::to_string(o.value("flag").toInt(-1)));
        }
        return out;
    }
};

// ---- binding a device ----

struct OpenCase {
    const char *name;
    uint channels;
    int page;
    bool liveButtonShown;
    bool saveShown;
    const char *query;
    bool previewRuns;
};

// Runs the same opening checks over devices that differ in their channel count alone.
class OpenTable : public RemoteSettings, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenTable, a_device_opens_on_its_page)
{
    const OpenCase &c = GetParam();
    kvRemoteParameterSetting w;
    // Without a device the window rests on the system page, so the page found further down is the
    // result of the binding.
    EXPECT_EQ(w.stackedWidget->currentIndex(), kvRemoteParameterSetting::SystemPage);
    DeviceIteminfo *d = device(c.channels);
    w.setCurDevice(d);
    settle(w);
    // The window is shown before the button checks because isVisible() is false for a child of a
    // hidden window, whatever the page set on it.
    w.show();
    EXPECT_EQ(w.stackedWidget->currentIndex(), c.page);
    EXPECT_EQ(w.m_pBtnLive->isVisible(), c.liveButtonShown);
    EXPECT_EQ(w.m_pBtnSave->isVisible(), c.saveShown);
    EXPECT_TRUE(w.m_pBtnRefresh->isVisible());
    // The comparison is with a list of one: opening a device asks for the group of the page it
    // lands on and leaves the other tabs' groups until they are clicked.
    EXPECT_EQ(queriedTypes(), std::vector<std::string>{c.query});
    EXPECT_EQ(w.m_pWidLive->previewHandle() != nullptr, c.previewRuns);
    // Binding asks for the service pages once, and with the fixture's default reply both
    // capabilities come out true. NoCapability below covers the replies that leave them false.
    EXPECT_EQ(calls("servicePages"), 1);
    EXPECT_TRUE(w.supportOsd());
    EXPECT_TRUE(w.firmwareUpgrade());
    EXPECT_EQ(w.windowTitle(), t(564) + " " + d->m_name + "  " + t(565) + " 127.0.0.1");
    savePicture(w, c.page == 0 ? "remote_settings_live" : "remote_settings_network");
    // The page fits its place: nothing of the live preview is cut by the window.
    PreviewPicStream *view = w.m_pWidLive->view();
    // visibleRegion() is clipped by the parents, so a page larger than its place would give a
    // smaller rectangle than the view's own. On the network page the view is not showing and its
    // region is empty, hence the condition.
    if (c.page == 0)
        EXPECT_EQ(view->visibleRegion().boundingRect(), view->rect());
}

// The line runs between one channel and two: 0 and 1 open on the live page with a running preview,
// 2 opens on the network page with neither preview, Live button nor Save button.
INSTANTIATE_TEST_SUITE_P(Cases, OpenTable,
                         ::testing::Values(OpenCase{"no_channel", 0, 0, true, true, "LiveParam:0", true},
                                           OpenCase{"camera", 1, 0, true, true, "LiveParam:0", true},
                                           OpenCase{"recorder", 2, 1, false, false, "NetworkParam:1", false}),
                         [](const ::testing::TestParamInfo<OpenCase> &i) { return std::string(i.param.name); });

// ---- the edition's background ----

struct BackgroundCase {
    const char *name;
    std::vector<bool KvAppSettings::*> flags; // set for this case
    QColor window;
};

// The eight flags the window's background reads, in their order of testing.
const std::vector<bool KvAppSettings::*> &backgroundFlags()
{
    // SetUp and TearDown both walk this list by position, so the value kept at index i belongs to
    // the flag at index i. A new background flag has to be added here, or a value left in it could
    // colour the windows of the other cases.
    static const std::vector<bool KvAppSettings::*> flags{
        &KvAppSettings::isTolva,  &KvAppSettings::isMirad, &KvAppSettings::isSorvik, &KvAppSettings::isKemro,
        &KvAppSettings::isDenvar, &KvAppSettings::isQuarn, &KvAppSettings::isRuskel, &KvAppSettings::isZandor};
    return flags;
}

// The settings object is shared by the whole process. This fixture clears the background flags
// before each case and puts the former values back afterwards, so neither the machine's own
// edition nor an earlier case decides the colour.
class BackgroundTable : public RemoteSettings, public ::testing::WithParamInterface<BackgroundCase> {
protected:
    void SetUp() override
    {
        RemoteSettings::SetUp();
        s = KvAppSettings::instance();
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs;
        // that is why its loop tests the pointer first.
        ASSERT_NE(s, nullptr);
        for (bool KvAppSettings::*flag : backgroundFlags()) {
            // The value is kept before it is cleared; the other way round, TearDown would restore
            // false everywhere.
            kept.push_back(s->*flag);
            s->*flag = false;
        }
    }
    void TearDown() override
    {
        // The loop is bounded by what was kept, not by the list of flags, so an interrupted SetUp
        // restores no value it never read.
        for (std::size_t i = 0; s && i < kept.size(); ++i)
            s->*backgroundFlags()[i] = kept[i];
        RemoteSettings::TearDown();
    }
    KvAppSettings *s = nullptr;
    std::vector<bool> kept;
};

TEST_P(BackgroundTable, the_first_edition_flag_that_is_set_colours_the_window)
{
    const BackgroundCase &c = GetParam();
    // The flags must be set before the window is constructed: the palette is read straight after
    // construction, with no later call that could apply them.
    for (bool KvAppSettings::*flag : c.flags)
        s->*flag = true;
    kvRemoteParameterSetting w;
    EXPECT_TRUE(w.autoFillBackground());
    // Qt keeps a separate colour for each group. Were one of them left out, the background would
    // change when the window loses the focus or is disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(w.palette().color(g, QPalette::Window), c.window) << int(g);
    // The size is the same for every edition; the flags have a say in the colour only.
    EXPECT_EQ(w.size(), QSize(kvRemoteParameterSetting::kWidth, kvRemoteParameterSetting::kHeight));
    if (std::string(c.name) == "grey")
        savePicture(w, "remote_settings_grey_edition");
}

// The single-flag rows tie each flag to its colour, and "none" gives the default. The two order
// rows name the later flag first on purpose: isZandor is eighth in the list and isTolva first, yet
// the window is grey, so the listing order in the row does not matter.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackgroundTable,
    ::testing::Values(BackgroundCase{"none", {}, QColor(214, 226, 236)},
                      BackgroundCase{"grey", {&KvAppSettings::isTolva}, QColor(119, 119, 119)},
                      BackgroundCase{"silver", {&KvAppSettings::isMirad}, QColor(185, 185, 185)},
                      BackgroundCase{"charcoal", {&KvAppSettings::isSorvik}, QColor(73, 73, 73)},
                      BackgroundCase{"dark", {&KvAppSettings::isKemro}, QColor(83, 83, 83)},
                      BackgroundCase{"light", {&KvAppSettings::isDenvar}, QColor(234, 234, 234)},
                      BackgroundCase{"green", {&KvAppSettings::isQuarn}, QColor(211, 229, 218)},
                      BackgroundCase{"lilac", {&KvAppSettings::isRuskel}, QColor(221, 208, 231)},
                      BackgroundCase{"sand", {&KvAppSettings::isZandor}, QColor(242, 225, 207)},
                      // Tested in a fixed order: the earlier flag wins.
                      BackgroundCase{"grey_before_sand", {&KvAppSettings::isZandor, &KvAppSettings::isTolva},
                                     QColor(119, 119, 119)},
                      BackgroundCase{"dark_before_lilac", {&KvAppSettings::isRuskel, &KvAppSettings::isKemro},
                                     QColor(83, 83, 83)}),
    [](const ::testing::TestParamInfo<BackgroundCase> &i) { return std::string(i.param.name); });


// The window ends by its frame's close only: Escape in a field leaves it
// open and tells nobody; the close tells the opener once.
TEST_F(RemoteSettings, escape_leaves_the_window_open_and_its_close_tells_the_opener)
{
    kvRemoteParameterSetting w;
    // Two channels open the network page, which has text fields to type in and starts no preview.
    w.setCurDevice(device(2));
    settle(w);
    QSignalSpy closed(&w, &kvRemoteParameterSetting::onvifParamClose);
    w.show();
    // Focus and key events need a window that is really on the screen, so the test waits for that
    // before it sends a key.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QLineEdit *field = w.findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // Escape is sent twice for two paths: a key the field does not use travels up to its parents,
    // while the second one reaches the window directly. Either could end a dialog, and the signal
    // count and visibility are checked after both.
    QTest::keyClick(field, Qt::Key_Escape);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.close());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(RemoteSettings, a_null_device_is_ignored_and_a_missing_session_asks_nothing)
{
    kvRemoteParameterSetting w;
    // A null device leaves the window unbound: device() stays null and a query is turned down with
    // false instead of being sent.
    w.setCurDevice(nullptr);
    EXPECT_EQ(w.device(), nullptr);
    EXPECT_FALSE(w.getbaseInfo("LiveParam", 0));
    DeviceIteminfo *d = device(1);
    devBase::destroyDev(&d->m_conn);
    // Cleared after the session is destroyed, so that whatever creating the device and ending its
    // session recorded is not counted against the window.
    onvif.calls.clear();
    w.setCurDevice(d);
    settle(w);
    // With no session a command returns false at once. Neither the adapter nor the user hears of
    // it: the call list and the message are both empty.
    EXPECT_FALSE(w.savebaseInfo("Reboot"));
    EXPECT_TRUE(onvif.calls.empty());
    EXPECT_TRUE(shownMessage().isEmpty());
}

// ---- switching pages ----

struct SwitchCase {
    const char *name;
    const char *button;
    int page;
    int innerPage; // -1: not looked at
    int saveShown; // -1 unchanged
    int refreshShown;
    bool streamStopped;
    const char *query; // "" none
};

class SwitchTable : public RemoteSettings, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTable, each_tab_switches_and_asks_only_its_group)
{
    const SwitchCase &c = GetParam();
    kvRemoteParameterSetting w;
    // Shown before binding here, because the button states are read both before and after the
    // click and would read false in a hidden window.
    w.show();
    w.setCurDevice(device(1));
    settle(w);
    ASSERT_NE(w.m_pWidLive->previewHandle(), nullptr);
    // The System page first for the buttons that live on it.
    if (QString::fromLatin1(c.button) == "m_pBtnInfo" || QString::fromLatin1(c.button) == "m_pBtnMaintain") {
        // The Info and Maintain buttons sit on the system page, so that page is opened first. It
        // starts on inner page 0, the Maintain one, and a click on an open tab does nothing; the
        // Maintain case therefore goes through Info to have something to switch from.
        emit w.m_pBtnReboot->btnClicked();
        settle(w);
        if (QString::fromLatin1(c.button) == "m_pBtnMaintain") {
            emit w.m_pBtnInfo->btnClicked();
            settle(w);
            // Going through Info stopped the stream. The live page is bound again directly,
            // without a tab change, so that the window stays on Info while the preview runs.
            w.m_pWidLive->setCurDevice(w.device()); // running again, to see Maintain stop it
        }
    }
    // The stream has to be running at this point, or the rows that expect it stopped would pass
    // without the click doing anything.
    ASSERT_NE(w.m_pWidLive->previewHandle(), nullptr);
    const bool saveBefore = w.m_pBtnSave->isVisible();
    const bool refreshBefore = w.m_pBtnRefresh->isVisible();
    // Drops the queries made by the binding and by the way to the tab, so the list compared below
    // holds only what this click asked.
    onvif.params.queries.clear();
    // The table names buttons by their Qt object name. Renaming one in the form without changing
    // the table makes this lookup return null and the case fail at the next line.
    auto *button = w.findChild<KvFaceDevBtn *>(QLatin1String(c.button));
    ASSERT_NE(button, nullptr);
    emit button->btnClicked();
    settle(w);
    EXPECT_EQ(w.stackedWidget->currentIndex(), c.page);
    if (c.innerPage >= 0)
        EXPECT_EQ(w.stackedWidget_2->currentIndex(), c.innerPage);
    // For example, Motion has -1: it is reached from the live page with Save visible, and Save
    // must still be visible afterwards.
    EXPECT_EQ(w.m_pBtnSave->isVisible(), c.saveShown < 0 ? saveBefore : bool(c.saveShown));
    EXPECT_EQ(w.m_pBtnRefresh->isVisible(), c.refreshShown < 0 ? refreshBefore : bool(c.refreshShown));
    EXPECT_EQ(w.m_pWidLive->previewHandle() == nullptr, c.streamStopped);
    EXPECT_EQ(queriedTypes(), *c.query ? std::vector<std::string>{c.query} : std::vector<std::string>{});
    // A second click on the open tab reloads nothing.
    emit button->btnClicked();
    settle(w);
    // The list was not cleared after the first click, so its size is the total of both clicks:
    // still 1 for a tab with a group and 0 for one without.
    EXPECT_EQ(queriedTypes().size(), *c.query ? 1u : 0u);
}

// Network, General, Info and Maintain stop the preview; Motion, Users and System leave it running.
// Only Network, General and Info ask the device for a group, and the flag after the colon differs
// between them: 1 for the first two, 0 for the base group.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchTable,
    ::testing::Values(SwitchCase{"network", "m_pBtnNetWork", 1, -1, 0, 1, true, "NetworkParam:1"},
                      SwitchCase{"motion", "m_pBtnMotion", 2, -1, -1, -1, false, ""},
                      SwitchCase{"general", "m_pBtnGeneral", 3, -1, 1, 1, true, "GeneralParam:1"},
                      SwitchCase{"users", "m_pBtnUsers", 4, -1, 1, 0, false, ""},
                      SwitchCase{"system", "m_pBtnReboot", 5, 0, 0, 0, false, ""},
                      SwitchCase{"info", "m_pBtnInfo", 5, 1, -1, 1, true, "BaseParam:0"},
                      SwitchCase{"maintain", "m_pBtnMaintain", 5, 0, -1, 0, true, ""}),
    [](const ::testing::TestParamInfo<SwitchCase> &i) { return std::string(i.param.name); });

// Scrolling a settings page with the pointer over a box changes no choice
// and asks or sends nothing: every box of every tab.
TEST_F(RemoteSettings, the_wheel_over_any_box_of_any_tab_changes_nothing)
{
    onvif.params.groups["NetworkParam"] = R"({"NetMask":"255.255.0.0","IPAddr":"10.1.2.3","EnableDHCP":0,)"
                                          R"("NetworkMode":1,"dns1":"10.1.0.1","GateWay":"10.1.0.254"})";
    kvRemoteParameterSetting w;
    w.show();
    // Several channels and a reported network group give the boxes entries to move between; a box
    // with fewer than two entries could not show a change.
    w.setCurDevice(device(4));
    settle(w);
    // A set, because the search covers the whole window under every tab and finds the same box
    // each time; a list would count it eight times.
    QSet<QComboBox *> probed;
    for (const char *tab : {"m_pBtnLive", "m_pBtnNetWork", "m_pBtnMotion", "m_pBtnGeneral", "m_pBtnUsers",
                            "m_pBtnReboot", "m_pBtnInfo", "m_pBtnMaintain"}) {
        auto *button = w.findChild<KvFaceDevBtn *>(QLatin1String(tab));
        ASSERT_NE(button, nullptr) << tab;
        emit button->btnClicked();
        settle(w);
        QCoreApplication::processEvents();
        // Both counts are taken after the tab has settled, so the query a tab makes on opening is
        // not blamed on the wheel.
        const size_t queries = onvif.params.queries.size();
        const size_t saves = onvif.params.saves.size();
        // The helper returns the boxes whose choice moved, so a failure prints them beside the
        // tab. The settle that follows gives a query or save set off by a box time to reach the
        // fake before the counts are compared.
        EXPECT_EQ(kvtest::comboBoxesMovedByWheel(&w), QStringList()) << tab;
        settle(w);
        EXPECT_EQ(onvif.params.queries.size(), queries) << tab;
        EXPECT_EQ(onvif.params.saves.size(), saves) << tab;
        for (QComboBox *box : w.findChildren<QComboBox *>())
            if (box->count() >= 2)
                probed.insert(box);
    }
    // The boxes that hold a choice over this device (channels, formats,
    // address mode, time zone); the others fill from replies not given here.
    EXPECT_GE(probed.size(), 4);
}

TEST_F(RemoteSettings, back_to_live_restarts_the_preview_and_asks_the_overlay)
{
    kvRemoteParameterSetting w;
    w.show();
    w.setCurDevice(device(1));
    settle(w);
    emit w.m_pBtnNetWork->btnClicked();
    settle(w);
    // Leaving for the network tab must have stopped the preview; otherwise the handle found after
    // the return could be the old one.
    ASSERT_EQ(w.m_pWidLive->previewHandle(), nullptr);
    onvif.params.queries.clear();
    emit w.m_pBtnLive->btnClicked();
    settle(w);
    EXPECT_EQ(w.stackedWidget->currentIndex(), 0);
    EXPECT_NE(w.m_pWidLive->previewHandle(), nullptr);
    // The network tab hid Save, so its return here is the work of the live tab. The overlay is
    // asked once more, as on opening.
    EXPECT_TRUE(w.m_pBtnSave->isVisible());
    EXPECT_EQ(queriedTypes(), std::vector<std::string>{"LiveParam:0"});
}

// ---- saving and commands ----

TEST_F(RemoteSettings, network_save_sends_the_edited_group_without_EnableDHCP)
{
    // The reply says EnableDHCP 1 and NetworkMode 1 at once. The address field must be enabled all
    // the same, which shows that the page follows NetworkMode and not the other key.
    onvif.params.groups["NetworkParam"] = R"({"NetMask":"255.255.0.0","IPAddr":"10.1.2.3","EnableDHCP":1,)"
                                          R"("NetworkMode":1,"dns1":"10.1.0.1","GateWay":"10.1.0.254","WebPort":8080,"Port":8554})";
    kvRemoteParameterSetting w;
    w.setCurDevice(device(4));
    settle(w);
    kvRemoteParameterSettingNetWork &page = *w.m_pWidNetWork;
    EXPECT_TRUE(page.m_pLineIPAddress->isEnabled());
    // isHidden() is used because the window is not shown in this test. The web port has no visible
    // field here, yet its value 8080 has to survive the save below.
    EXPECT_TRUE(page.m_pLineHTTPPort->isHidden());
    page.m_pLineGateway->setText("10.1.2.1");
    page.m_pLineSubnetMask->setText("255.255.255.0");
    w.onSaveClicked();
    settle(w);
    EXPECT_EQ(shownMessage(), t(1171));
    const QJsonObject sent = onvif.params.lastSave("NetworkParam");
    // The whole object is compared, so an EnableDHCP key or any other addition fails. The two
    // edited fields carry the new text, and the rest goes back as the device reported it.
    EXPECT_EQ(sent, json(R"({"type":"NetworkParam","NetMask":"255.255.255.0","IPAddr":"10.1.2.3","NetworkMode":1,)"
                         R"("dns1":"10.1.0.1","GateWay":"10.1.2.1","WebPort":8080,"Port":8554})"));
    // The automatic mode chosen by hand is sent as 0 and greys the address fields.
    page.m_pComType->setCurrentIndex(0);
    EXPECT_FALSE(page.m_pLineIPAddress->isEnabled());
    w.onSaveClicked();
    settle(w);
    EXPECT_EQ(onvif.params.lastSave("NetworkParam").value("NetworkMode").toInt(-1), 0);
    // The failure is switched on only now, after two good saves, so the same page and values show
    // first the success text and then the failure text.
    onvif.params.failing.insert("NetworkParam");
    w.onSaveClicked();
    settle(w);
    EXPECT_EQ(shownMessage(), t(1061));
}

// What the device could not keep is refused at its field and nothing is
// sent: a port not from 1 to 65535 (it would arrive as 0 or cut to 16 bits)
// or, with a fixed address, an address that is not IPv4. Good values typed
// afterwards are sent as typed.
TEST_F(RemoteSettings, network_save_refuses_at_the_field_a_port_or_address_the_device_cannot_keep)
{
    onvif.params.groups["NetworkParam"] = R"({"NetMask":"255.255.0.0","IPAddr":"10.1.2.3","EnableDHCP":0,)"
                                          R"("NetworkMode":1,"dns1":"10.1.0.1","GateWay":"10.1.0.254","WebPort":8080,"Port":8554})";
    kvRemoteParameterSetting w;
    w.show();
    w.setCurDevice(device(4));
    settle(w);
    kvRemoteParameterSettingNetWork &page = *w.m_pWidNetWork;
    ASSERT_EQ(page.m_pLineIPAddress->text(), "10.1.2.3");
    // The text is typed key by key so that any limit the field puts on input takes part, and the
    // check at the end makes sure the field took it all. A fatal assertion in a lambda leaves only
    // the lambda: the failure is recorded, but the caller's loop goes on.
    const auto type = [](QLineEdit *field, const QString &text) {
        field->clear();
        QTest::keyClicks(field, text);
        ASSERT_EQ(field->text(), text);
    };
    // The tip is the number of the text expected in the tool tip at the field; the message for the
    // window as a whole is the same in every row.
    struct Case {
        kvBaseLineEdit *field;
        const char *typed;
        int tip;
    };
    // The rows cover text that is no number, empty fields and values just out of range. Cut to 16
    // bits, 65536 would become 0 and 70000 would become 4464, a valid port nobody typed. An empty
    // gateway is not among them: it is accepted further down.
    const Case refused[] = {
        {page.m_pLineRTSPPort, "0", 3790},           {page.m_pLineRTSPPort, "70000", 3790},
        {page.m_pLineRTSPPort, "rtsp", 3790},        {page.m_pLineRTSPPort, "", 3790},
        {page.m_pLineHTTPPort, "65536", 3790},       {page.m_pLineHTTPPort, "80a", 3790},
        {page.m_pLineIPAddress, "10.1.2.300", 2410}, {page.m_pLineIPAddress, "10.1.2", 2410},
        {page.m_pLineIPAddress, "camera", 2410},     {page.m_pLineIPAddress, "", 2410},
        {page.m_pLineSubnetMask, "255.255.0", 4480}, {page.m_pLineGateway, "10.1.0.x", 4481},
        {page.m_pLineDNS1, "1.2.3.4.5", 3735},
        // Addresses no DNS server of the camera's can have (0.0.0.0 is none).
        {page.m_pLineDNS1, "255.255.255.255", 4439}, {page.m_pLineDNS1, "224.0.0.1", 4439},
        {page.m_pLineDNS1, "127.0.0.1", 4439},
        // What the resolver reads as 0.0.0.0.
        {page.m_pLineDNS1, "0x0", 4439},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.field->objectName().toStdString() + " " + c.typed);
        // The good value is put back at the end of each turn, so a row has exactly one bad field
        // and the tip can be traced to it.
        const QString before = c.field->text();
        type(c.field, QLatin1String(c.typed));
        // Many rows in a sequence expect the same tip. Without clearing, the tip left by the row
        // before would satisfy the check even if this row showed none.
        kvtest::clearToolTip();
        const size_t saves = onvif.params.saves.size();
        w.onSaveClicked();
        settle(w);
        // The failure message is the one also shown when the device refuses a save, so the message
        // alone does not tell the two apart; the unchanged number of saves proves that nothing was
        // sent.
        EXPECT_EQ(onvif.params.saves.size(), saves);
        EXPECT_EQ(shownMessage(), t(1061));
        EXPECT_EQ(QToolTip::text(), t(c.tip));
        type(c.field, before);
    }
    ASSERT_TRUE(onvif.params.saves.empty());

    type(page.m_pLineRTSPPort, "554");
    // The leading space is deliberate: the port is sent as the number 8081.
    type(page.m_pLineHTTPPort, " 8081");
    type(page.m_pLineIPAddress, "10.1.2.4");
    // An empty gateway is allowed with a fixed address and is sent as an empty string, unlike an
    // empty address or port.
    type(page.m_pLineGateway, "");
    w.onSaveClicked();
    settle(w);
    EXPECT_EQ(shownMessage(), t(1171));
    EXPECT_EQ(onvif.params.lastSave("NetworkParam"),
              json(R"({"type":"NetworkParam","NetMask":"255.255.0.0","IPAddr":"10.1.2.4","NetworkMode":1,)"
                   R"("dns1":"10.1.0.1","GateWay":"","WebPort":8081,"Port":554})"));
    // In the automatic mode the device chooses its address: what the greyed
    // fields hold is sent back unchecked.
    type(page.m_pLineIPAddress, "10.1.2");
    page.m_pComType->setCurrentIndex(0);
    w.onSaveClicked();
    settle(w);
    EXPECT_EQ(shownMessage(), t(1171));
    EXPECT_EQ(onvif.params.lastSave("NetworkParam").value("NetworkMode").toInt(-1), 0);
}

// The address, mask and gateway of a fixed address follow the rules every
// page that sends them keeps, with the table every such page is tested
// with: a row the rules refuse is refused at its field with the rule's text
// and nothing is sent; the others go out as typed. What the camera reported
// and nobody changed goes back unchecked.
TEST_F(RemoteSettings, network_save_keeps_the_address_rules_of_every_page)
{
    // The reported group breaks the address rules itself: its mask leaves a single address and its
    // gateway lies outside that. This lets the first save show that values nobody changed are not
    // held to the rules.
    onvif.params.groups["NetworkParam"] = R"({"NetMask":"255.255.255.255","IPAddr":"10.1.2.3","EnableDHCP":0,)"
                                          R"("NetworkMode":1,"dns1":"10.1.0.1","GateWay":"10.9.9.9","WebPort":8080,"Port":8554})";
    kvRemoteParameterSetting w;
    w.show();
    w.setCurDevice(device(4));
    settle(w);
    kvRemoteParameterSettingNetWork &page = *w.m_pWidNetWork;
    ASSERT_EQ(page.m_pLineIPAddress->text(), "10.1.2.3");
    w.onSaveClicked(); // as reported, though its mask leaves no room
    settle(w);
    EXPECT_EQ(shownMessage(), t(1171));
    for (const kvtest::NetworkRuleCase &c : kvtest::networkRuleCases()) {
        SCOPED_TRACE(c.what);
        // All three fields are set in each turn, so a row depends on nothing left by the one
        // before it.
        page.m_pLineIPAddress->setText(QString::fromLatin1(c.address));
        page.m_pLineSubnetMask->setText(QString::fromLatin1(c.mask));
        page.m_pLineGateway->setText(QString::fromLatin1(c.gateway));
        kvtest::clearToolTip();
        // Accepted rows add saves as the loop goes on, so a refused row is checked against the
        // count just before it and not against zero.
        const size_t saves = onvif.params.saves.size();
        w.onSaveClicked();
        settle(w);
        if (c.problem == kvaddress::NetworkProblem::None) {
            EXPECT_EQ(shownMessage(), t(1171));
            const QJsonObject sent = onvif.params.lastSave("NetworkParam");
            EXPECT_EQ(sent.value("IPAddr").toString(), QLatin1String(c.address));
            EXPECT_EQ(sent.value("NetMask").toString(), QLatin1String(c.mask));
            EXPECT_EQ(sent.value("GateWay").toString(), QLatin1String(c.gateway));
            continue;
        }
        EXPECT_EQ(onvif.params.saves.size(), saves);
        EXPECT_EQ(shownMessage(), t(1061));
        EXPECT_EQ(QToolTip::text(), t(c.text));
        // Maps the kind of problem to the field that must be marked: two kinds belong to the mask,
        // and whatever is not an address or mask problem falls to the gateway. A new kind of
        // problem about another field needs its own branch here.
        QWidget *field = c.problem == kvaddress::NetworkProblem::Address ? page.m_pLineIPAddress
                         : c.problem == kvaddress::NetworkProblem::Mask || c.problem == kvaddress::NetworkProblem::MaskTooNarrow
                             ? page.m_pLineSubnetMask
                             : page.m_pLineGateway;
        EXPECT_TRUE(field->hasFocus()) << "the field of the rule has the focus";
    }
}

// A camera on DHCP reports what its network gave it, or the link-local
// address it took when no DHCP server answered: made fixed with nothing
// else changed, that is checked as typed (the shared table's rows), where
// it went unchecked as if it were the camera's own fixed address and the
// camera, kept at 0.0.0.0 or 169.254.3.10, left the network. The DNS
// server it reported (its own resolver) and nobody changed stays its own.
TEST_F(RemoteSettings, a_dhcp_address_made_fixed_keeps_the_address_rules)
{
    for (const kvtest::NetworkRuleCase &c : kvtest::dhcpReportedCases()) {
        SCOPED_TRACE(c.what);
        // The placeholders are filled in the order mask, address, gateway, which is not the order
        // of the table's columns. NetworkMode 0 makes it an automatic address.
        onvif.params.groups["NetworkParam"] =
            QStringLiteral(R"({"NetMask":"%1","IPAddr":"%2","EnableDHCP":1,"NetworkMode":0,"dns1":"127.0.0.53",)"
                           R"("GateWay":"%3","WebPort":8080,"Port":8554})")
                .arg(QLatin1String(c.mask), QLatin1String(c.address), QLatin1String(c.gateway))
                .toStdString();
        // Each row gets a new window, because the case is about the first change after a report:
        // values edited in an earlier row would no longer count as reported by the camera.
        kvRemoteParameterSetting w;
        w.show();
        w.setCurDevice(device(4));
        settle(w);
        kvRemoteParameterSettingNetWork &page = *w.m_pWidNetWork;
        ASSERT_EQ(page.m_pLineIPAddress->text(), QLatin1String(c.address));
        ASSERT_EQ(page.m_pComType->currentIndex(), 0);
        // The mode is the only thing changed. That alone must turn the reported address into one
        // that is checked.
        page.m_pComType->setCurrentIndex(1);
        kvtest::clearToolTip();
        const size_t saves = onvif.params.saves.size();
        w.onSaveClicked();
        settle(w);
        if (c.problem == kvaddress::NetworkProblem::None) {
            EXPECT_EQ(shownMessage(), t(1171));
            const QJsonObject sent = onvif.params.lastSave("NetworkParam");
            EXPECT_EQ(sent.value("NetworkMode").toInt(-1), 1);
            EXPECT_EQ(sent.value("IPAddr").toString(), QLatin1String(c.address));
            EXPECT_EQ(sent.value("dns1").toString(), "127.0.0.53");
            continue;
        }
        EXPECT_EQ(onvif.params.saves.size(), saves) << "sent to the camera";
        EXPECT_EQ(shownMessage(), t(1061));
        EXPECT_EQ(QToolTip::text(), t(c.text));
        // Every refused row of this table is expected at the address field, so no mapping from
        // problem to field is needed, unlike in the test before.
        EXPECT_TRUE(page.m_pLineIPAddress->hasFocus());
    }
}

TEST_F(RemoteSettings, restore_and_reboot_send_only_their_type)
{
    kvRemoteParameterSetting w;
    w.setCurDevice(device(1));
    settle(w);
    // The slots are called directly, past the password question that the maintenance page asks;
    // ConfirmTable below tests that question.
    w.RestoreClickedSlot();
    settle(w);
    EXPECT_EQ(shownMessage(), t(1649));
    w.RebootClickedSlot();
    settle(w);
    ASSERT_EQ(onvif.params.saves.size(), 2u);
    // Comparing whole objects shows that no flag or page data travels with a command. The index
    // also checks that the two went out in the order they were called.
    EXPECT_EQ(json(onvif.params.saves[0]), json(R"({"type":"Restore"})"));
    EXPECT_EQ(json(onvif.params.saves[1]), json(R"({"type":"Reboot"})"));
    // An accepted reboot starts the count-down at once, and the tabs stay disabled while it runs.
    EXPECT_TRUE(w.m_pWidgetMaintain->countdownTimer()->isActive());
    EXPECT_FALSE(w.m_pBtnLive->isEnabled()); // the count-down disables the tabs
    EXPECT_FALSE(w.m_pBtnInfo->isEnabled());
    onvif.params.failing.insert("Restore");
    w.RestoreClickedSlot();
    settle(w);
    EXPECT_EQ(shownMessage(), t(1650));
}

TEST_F(RemoteSettings, a_refused_reboot_shows_nothing_and_counts_nothing)
{
    // Set before the window exists; the binding is unaffected, since it does not send this type.
    onvif.params.failing.insert("Reboot");
    kvRemoteParameterSetting w;
    w.setCurDevice(device(1));
    settle(w);
    // Reads and drops any message left from the binding, so the empty check below speaks for the
    // reboot alone.
    shownMessage();
    w.RebootClickedSlot();
    settle(w);
    EXPECT_TRUE(shownMessage().isEmpty());
    EXPECT_FALSE(w.m_pWidgetMaintain->countdownTimer()->isActive());
}

// A result code and a reply text as the adapter would give them. The two vary separately because a
// call can fail, or succeed with a reply that is of no use.
struct CapabilityCase {
    const char *name;
    int result;
    const char *reply;
};

class NoCapability : public RemoteSettings, public ::testing::WithParamInterface<CapabilityCase> {};

TEST_P(NoCapability, osd_save_says_unsupported_and_sends_nothing_and_upgrade_prompts)
{
    // Both must be in place before the device is bound, because the capabilities are asked during
    // the binding.
    onvif.params.serviceResult = GetParam().result;
    onvif.params.serviceReply = GetParam().reply;
    kvRemoteParameterSetting w;
    w.setCurDevice(device(1));
    settle(w);
    EXPECT_FALSE(w.supportOsd());
    EXPECT_FALSE(w.firmwareUpgrade());
    shownMessage();
    // A one-channel device opens on the live page, so this is a save of the overlay. It is turned
    // down before anything is sent and gets its own text, not the one for a failed save.
    w.onSaveClicked();
    settle(w);
    EXPECT_EQ(shownMessage(), t(1673));
    EXPECT_TRUE(onvif.params.saves.empty());
    onvif.params.queries.clear();
    // With the capability a click asks the device an Upgrade query, as a later test shows. Without
    // it the page prompts on its own label and no query goes out.
    w.UpgradeClickedSlot();
    settle(w);
    EXPECT_EQ(w.m_pWidgetMaintain->m_pLabInformation->text(), t(1673));
    EXPECT_TRUE(onvif.params.queries.empty());
}

// The reply in "not_json" is the bare word FirmwareUpgrade: the mere name of a capability
// somewhere in the text must not count as support. In "keys_missing" the call and the JSON are
// both good, but absent keys count as not supported.
INSTANTIATE_TEST_SUITE_P(Cases, NoCapability,
                         ::testing::Values(CapabilityCase{"refused", -1, "{}"},
                                           CapabilityCase{"not_json", 0, "FirmwareUpgrade"},
                                           CapabilityCase{"keys_missing", 0, "{\"other\":true}"}),
                         [](const ::testing::TestParamInfo<CapabilityCase> &i) { return std::string(i.param.name); });

TEST_F(RemoteSettings, live_save_sends_the_overlay_and_reapplies_it)
{
    kvRemoteParameterSetting w;
    w.show();
    w.setCurDevice(device(1));
    settle(w);
    // One text and one tick are changed; the name's own flag and the date and time modes are left
    // alone and must come back in the save.
    w.m_pWidLive->m_pLineName->setText("Gate");
    w.m_pWidLive->m_pChkShowTime->setChecked(false);
    w.onSaveClicked();
    settle(w);
    EXPECT_EQ(shownMessage(), t(1171));
    const QJsonObject sent = onvif.params.lastSave("LiveParam");
    EXPECT_EQ(sent.value("ChnName").toString(), "Gate");
    EXPECT_EQ(sent.value("ShowDateTimeFlag").toInt(-1), 0);
    EXPECT_EQ(sent.value("ShowChnNameFlag").toInt(-1), 1);
    EXPECT_EQ(sent.value("DateMode").toInt(-1), 3);
    EXPECT_EQ(sent.value("TimeMode").toInt(-1), 1);
    // The fixed number of keys catches a field dropped from the save or a new one added, even
    // where its value is not checked above.
    EXPECT_EQ(sent.size(), 10);
    // The unticked time disappears from the preview as well, so the saved overlay was put back on
    // the view.
    EXPECT_FALSE(w.m_pWidLive->view()->timeLabel()->isVisible());
}

TEST_F(RemoteSettings, a_reply_without_data_gives_an_empty_record_and_refresh_succeeds)
{
    // The call succeeds, but the reply has no data in it. The page then gets a record of empty and
    // zero values instead of none, so code that reads the record need not expect null here.
    onvif.params.rawReplies["LiveParam"] = "{}";
    kvRemoteParameterSetting w;
    w.show();
    w.setCurDevice(device(1));
    settle(w);
    ASSERT_NE(w.m_pWidLive->record(), nullptr);
    EXPECT_TRUE(w.m_pWidLive->record()->ChnName.isEmpty());
    EXPECT_EQ(w.m_pWidLive->record()->ChnNamePosX, 0);
    EXPECT_FALSE(w.m_pWidLive->m_pChkShowName->isChecked());
    EXPECT_FALSE(w.m_pWidLive->view()->nameLabel()->isVisible());
    shownMessage();
    w.refresh();
    settle(w);
    // Such a reply still counts as a successful refresh: success follows the call, not what was
    // found in the reply.
    EXPECT_EQ(shownMessage(), t(209));
}

// One way for a refresh to go wrong: the call fails, or it succeeds with the given raw text. The
// message is a text number written as a string, so that an empty string can mean that nothing is
// shown.
struct QueryFailCase {
    const char *name;
    bool fails;
    const char *raw;
    const char *message; // "" none
};

class QueryFailure : public RemoteSettings, public ::testing::WithParamInterface<QueryFailCase> {};

TEST_P(QueryFailure, a_failed_or_bad_reply_keeps_what_the_page_showed)
{
    const QueryFailCase &c = GetParam();
    kvRemoteParameterSetting w;
    w.setCurDevice(device(2));
    settle(w);
    // The first query is a good one and fills the field. The failure is set up after it, so there
    // is something on the page that a bad reply could wipe out.
    ASSERT_EQ(w.m_pWidNetWork->m_pLineIPAddress->text(), "192.168.1.64");
    if (c.fails)
        onvif.params.failing.insert("NetworkParam");
    if (*c.raw)
        onvif.params.rawReplies["NetworkParam"] = c.raw;
    shownMessage();
    w.refresh();
    settle(w);
    EXPECT_EQ(shownMessage(), *c.message ? t(QString::fromLatin1(c.message).toInt()) : QString());
    EXPECT_EQ(w.m_pWidNetWork->m_pLineIPAddress->text(), "192.168.1.64");
}

// Only a refused call tells the user. Text that is no JSON, and "[1]", which is valid JSON but not
// an object, are passed over in silence; in all three rows the address stays.
INSTANTIATE_TEST_SUITE_P(Cases, QueryFailure,
                         ::testing::Values(QueryFailCase{"refused", true, "", "1648"},
                                           QueryFailCase{"not_json", false, "<xml/>", ""},
                                           QueryFailCase{"an_array", false, "[1]", ""}),
                         [](const ::testing::TestParamInfo<QueryFailCase> &i) { return std::string(i.param.name); });

TEST_F(RemoteSettings, refresh_elsewhere_does_nothing)
{
    kvRemoteParameterSetting w;
    w.setCurDevice(device(1));
    settle(w);
    emit w.m_pBtnReboot->btnClicked();
    settle(w);
    onvif.params.queries.clear();
    shownMessage();
    w.refresh();
    settle(w);
    emit w.m_pBtnGeneral->btnClicked();
    settle(w);
    // Opening the general tab asks for its own group. That query is dropped so that the list
    // checked at the end holds what the refresh did there.
    onvif.params.queries.clear();
    w.refresh();
    settle(w);
    EXPECT_TRUE(onvif.params.queries.empty());
    EXPECT_TRUE(shownMessage().isEmpty());
}

TEST_F(RemoteSettings, upgrade_with_an_empty_address_uploads_nothing_and_prompts_nothing)
{
    kvRemoteParameterSetting w;
    w.setCurDevice(device(1));
    settle(w);
    w.UpgradeClickedSlot();
    settle(w);
    // Upgrading begins with a query for the upload address. The default reply carries an empty
    // one, so no upload begins: no prompt appears and the progress timer stays idle.
    EXPECT_EQ(json(onvif.params.queries.back()), json(R"({"type":"Upgrade","flag":0})"));
    EXPECT_TRUE(w.m_pWidgetMaintain->m_pLabInformation->text().isEmpty());
    EXPECT_FALSE(w.m_pWidgetMaintain->progressTimer()->isActive());
    // Now the query itself fails, and that does prompt, with the text also used when upgrading is
    // not supported.
    onvif.params.failing.insert("Upgrade");
    w.UpgradeClickedSlot();
    settle(w);
    EXPECT_EQ(w.m_pWidgetMaintain->m_pLabInformation->text(), t(1673));
}

TEST_F(RemoteSettings, info_page_shows_the_base_group)
{
    kvRemoteParameterSetting w;
    w.setCurDevice(device(1));
    settle(w);
    // The Info button lies on the system page, so that tab is opened first; the info tab then asks
    // for the base group that fills the fields.
    emit w.m_pBtnReboot->btnClicked();
    settle(w);
    emit w.m_pBtnInfo->btnClicked();
    settle(w);
    const kvRemoteParameterSettingInfo &info = *w.m_pWidInfo;
    EXPECT_EQ(info.m_pLineDeviceName->text(), "Camera");
    EXPECT_EQ(info.m_pLineSoftware->text(), "V1.2");
    EXPECT_EQ(info.m_pLineHardware->text(), "H3");
    EXPECT_EQ(info.m_pLineWebPort->text(), "80");
    EXPECT_EQ(info.m_pLineMACAddress->text(), "00:11:22:33:44:55");
    // The serial number field is kept hidden on this page; isHidden() tests this even though the
    // window is not shown.
    EXPECT_TRUE(info.m_pLineSerialNumber->isHidden());
    savePicture(w, "remote_settings_info");
    emit w.m_pBtnMaintain->btnClicked();
    settle(w);
    savePicture(w, "remote_settings_maintain");
}

// ---- general page ----

TEST_F(RemoteSettings, general_page_selects_the_zone_text_and_follows_the_ntp_rule)
{
    kvRemoteParameterSettingGeneral page;
    EXPECT_EQ(page.m_pComTimeZone->count(), 34);
    // The page keeps the pointer it is given, as record() shows for r2 below, and the test does
    // not delete the records. SyncTime is 1 here together with manual time, which leaves the
    // choice of mode to DateTimeType.
    auto *r = new SysTemDateAndTime;
    r->TimeZone = "CST+5:45";
    r->DateTimeType = 0;
    r->SyncTime = 1;
    page.setCurSystemInfo(r);
    // The zone is found by its exact text. "CST+5:45" selects entry 23, while "CST+5:46" in the
    // next record matches nothing and leaves that entry selected.
    EXPECT_EQ(page.m_pComTimeZone->currentIndex(), 23);
    EXPECT_TRUE(page.m_pRdBtnManual->isChecked());
    EXPECT_TRUE(page.m_pDTedDate->isEnabled());
    EXPECT_TRUE(page.m_pTedTime->isEnabled());
    EXPECT_TRUE(page.m_pChkUsePCTime->isEnabled());
    EXPECT_FALSE(page.m_pLineServer->isEnabled());
    auto *r2 = new SysTemDateAndTime;
    r2->TimeZone = "CST+5:46";
    r2->DateTimeType = 2;
    r2->SyncTime = 1;
    page.setCurSystemInfo(r2);
    EXPECT_EQ(page.record(), r2);
    EXPECT_EQ(page.m_pComTimeZone->currentIndex(), 23); // a zone the table lacks changes nothing
    EXPECT_TRUE(page.m_pRdBtnNTP->isChecked());
    // In NTP mode the date, time and PC clock controls are locked and the server field is open;
    // manual mode is the reverse. The PC clock box keeps its tick while it is locked.
    EXPECT_FALSE(page.m_pDTedDate->isEnabled());
    EXPECT_TRUE(page.m_pChkUsePCTime->isChecked());
    EXPECT_FALSE(page.m_pChkUsePCTime->isEnabled());
    EXPECT_TRUE(page.m_pLineServer->isEnabled());
    // click() goes the way a user's click goes, so these lines show that the controls follow the
    // radio buttons as well as a new record.
    page.m_pRdBtnManual->click();
    EXPECT_TRUE(page.m_pTedTime->isEnabled());
    EXPECT_FALSE(page.m_pLineServer->isEnabled());
    page.m_pRdBtnNTP->click();
    EXPECT_FALSE(page.m_pTedTime->isEnabled());
    savePicture(page, "remote_settings_general");
}

TEST_F(RemoteSettings, general_clock_runs_from_the_record_and_month_13_stops_it)
{
    kv::setTimeScale(50);
    kvRemoteParameterSettingGeneral page;
    QList<QTime> shown;
    // Collects every time the field displays, so the order of the ticks can be checked and not
    // just the last value.
    QObject::connect(page.m_pTedTime, &QTimeEdit::timeChanged, [&](const QTime &t) { shown << t; });
    const QTime before = page.m_pTedTime->time();
    auto *r = new SysTemDateAndTime;
    r->Year = 2024;
    r->Month = 3;
    r->Day = 5;
    r->Hour = 7;
    r->Minute = 4;
    r->Second = 9;
    page.setCurSystemInfo(r);
    EXPECT_EQ(page.m_pTedTime->time(), before); // nothing before the first tick
    ASSERT_TRUE(kvtest::waitUntil([&] { return shown.size() >= 2; }, 10000));
    // The record says 07:04:09. A tick adds its second before it displays the time, so the first
    // one shown is 07:04:10 and the recorded second itself never appears.
    EXPECT_EQ(shown.at(0), QTime(7, 4, 10));
    EXPECT_EQ(shown.at(1), QTime(7, 4, 11));
    EXPECT_EQ(page.m_pDTedDate->getDateTime().date(), QDate(2024, 3, 5));
    // A copy with one bad field: everything but the month is as valid as before, so the stop can
    // be due to the month alone.
    auto *bad = new SysTemDateAndTime(*r);
    bad->Month = 13;
    page.setCurSystemInfo(bad);
    shown.clear();
    int ticks = 0;
    // The ticks are counted separately because an empty list would also result if no tick had come
    // yet. After three ticks with nothing shown it is certain that the timer runs and the invalid
    // time is what keeps the field still.
    QObject::connect(page.clockTimer(), &QTimer::timeout, [&] { ++ticks; });
    ASSERT_TRUE(kvtest::waitUntil([&] { return ticks >= 3; }, 10000));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(page.deviceTime().isValid());
}

// ---- live page ----

TEST_F(RemoteSettings, overlay_positions_map_to_the_view_and_back_truncated)
{
    kvRemoteParameterSettingLive page;
    page.show();
    QCoreApplication::processEvents();
    // The positions below are worked out for this size; a change of layout should fail here and
    // not as a puzzling difference of pixels.
    ASSERT_EQ(page.view()->size(), QSize(375, 301));
    auto *r = new InfoShow;
    r->ChnName = "Door";
    r->ShowChnNameFlag = 1;
    r->ShowDateTimeFlag = 1;
    r->ChnNamePosX = 352;
    r->ChnNamePosY = 288;
    r->DateMode = 3;
    r->TimeMode = 1;
    page.setNameTime(r);
    // The device's picture is 704 by 576 units. 352 * 375 / 704 is 187.5 and 288 * 301 / 576 is
    // 150.5, both cut to whole pixels.
    EXPECT_EQ(page.view()->namePos(), QPoint(187, 150));
    InfoShow *back = page.getNameTime();
    ASSERT_EQ(back, r);
    // Going back, 187 * 704 / 375 is 351.06 and 150 * 576 / 301 is 287.04, cut again to 351 and
    // 287. One trip can thus lose a unit, so a record read back need not equal the one that was
    // set.
    EXPECT_EQ(QPoint(back->ChnNamePosX, back->ChnNamePosY), QPoint(351, 287));
    EXPECT_EQ(QPoint(back->DateTimePosX, back->DateTimePosY), QPoint(0, 0));
    // 12-hour clock in English after the year-first date.
    EXPECT_TRUE(page.view()->timeLabel()->text().endsWith(" AM") || page.view()->timeLabel()->text().endsWith(" PM"));
    // A dash at index 4 means that four digits of the year come first.
    EXPECT_EQ(page.view()->timeLabel()->text().indexOf('-'), 4);
    page.m_pChkShowTime->setChecked(false);
    // The tick acts on the view at once, while the flag is checked in the record that
    // getNameTime() returns.
    EXPECT_FALSE(page.view()->timeLabel()->isVisible());
    EXPECT_EQ(page.getNameTime()->ShowDateTimeFlag, 0);
    EXPECT_EQ(kvRemoteParameterSettingLive::toDevice(QPoint(0, 10), QSize(375, 301)).x(), 0);
    // The last pixel column maps to 374 * 704 / 375, which is 702 after cutting, so a text placed
    // inside the view stays below the width of 704.
    EXPECT_LT(kvRemoteParameterSettingLive::toDevice(QPoint(374, 10), QSize(375, 301)).x(), 704);
    savePicture(page, "remote_settings_live_page");
}

// A position in device units, used for both texts, and the clock format: 1 for 12 hours, 0 for 24.
// The format matters because it changes the length of the time text.
struct EdgeCase {
    const char *name;
    int x, y, timeMode;
};

class EdgeTable : public RemoteSettings, public ::testing::WithParamInterface<EdgeCase> {};

// The record places both texts once; the refresh ticks of a running stream
// give the view the picture and the time again and leave the texts where the
// record put them, so what is read back is what the device sent.
TEST_P(EdgeTable, refresh_ticks_leave_the_texts_where_the_record_placed_them)
{
    const EdgeCase &c = GetParam();
    kvRemoteParameterSettingLive page;
    page.show();
    QCoreApplication::processEvents();
    // The refresh ticks come with a running stream, so the page is given a device here, unlike in
    // the test above.
    page.setCurDevice(device(1));
    ASSERT_NE(page.previewHandle(), nullptr);
    auto *r = new InfoShow;
    r->ChnName = "Front entrance";
    r->ShowChnNameFlag = 1;
    r->ShowDateTimeFlag = 1;
    r->ChnNamePosX = r->DateTimePosX = c.x;
    r->ChnNamePosY = r->DateTimePosY = c.y;
    r->TimeMode = c.timeMode;
    page.setNameTime(r);
    // The places are read back from the view and not calculated, so the test holds wherever the
    // page puts a text whose position lies on the very edge of the picture.
    const QPoint name = page.view()->namePos();
    const QPoint time = page.view()->timePos();
    const QString shown = page.view()->timeLabel()->text();
    // A tick has run once the clock text moved on.
    ASSERT_TRUE(kvtest::waitUntil([&] { return page.view()->timeLabel()->text() != shown; }, 5000));
    EXPECT_EQ(page.view()->namePos(), name);
    EXPECT_EQ(page.view()->timePos(), time);
    const InfoShow *back = page.getNameTime();
    const QSize size = page.view()->size();
    // The expected value is the view's position put through the same conversion. Comparing with
    // c.x and c.y would fail on the units lost to cutting.
    EXPECT_EQ(QPoint(back->ChnNamePosX, back->ChnNamePosY), kvRemoteParameterSettingLive::toDevice(name, size));
    EXPECT_EQ(QPoint(back->DateTimePosX, back->DateTimePosY), kvRemoteParameterSettingLive::toDevice(time, size));
    page.stopStream();
}

INSTANTIATE_TEST_SUITE_P(Cases, EdgeTable,
                         ::testing::Values(EdgeCase{"middle_12_hour", 352, 288, 1},
                                           EdgeCase{"right_edge_24_hour", 704, 100, 0},
                                           EdgeCase{"corner_12_hour", 704, 576, 1}),
                         [](const ::testing::TestParamInfo<EdgeCase> &i) { return std::string(i.param.name); });

TEST_F(RemoteSettings, live_page_without_a_record_reapplies_nothing)
{
    kvRemoteParameterSettingLive page;
    // Without a record the call must do nothing, and reading back gives null, which callers of
    // getNameTime() have to expect.
    page.setNameTime(nullptr);
    EXPECT_EQ(page.getNameTime(), nullptr);
}

// Whether the device carries a parameter object, and the stream name that must then be asked.
struct StreamCase {
    const char *name;
    bool withWrap;
    const char *stream;
};

class StreamTable : public RemoteSettings, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(StreamTable, the_first_channel_is_asked_in_the_right_stream)
{
    DeviceIteminfo *d = device(1);
    // Declared before the page and so destroyed after it; the page never has a device that points
    // to a dead object.
    std::unique_ptr<KvDevParamWrap> wrap;
    if (GetParam().withWrap) {
        wrap = std::make_unique<KvDevParamWrap>(); // no channel facts: no sub stream
        d->m_paramWrap = wrap.get();
    }
    kvRemoteParameterSettingLive page;
    page.setCurDevice(d);
    // Exactly one preview is asked for. A page that tried the sub stream first and then fell back
    // would fail here.
    ASSERT_EQ(onvif.previewJson.size(), 1u);
    EXPECT_EQ(json(onvif.previewJson[0]),
              json(std::string(R"({"channel":0,"auto connect":true,"stream type":")") + GetParam().stream + "\"}"));
    page.stopStream();
    // The device outlives this test body, but the parameter object does not, so the pointer is
    // taken back before the object goes.
    d->m_paramWrap = nullptr;
}

// A device without a parameter object is asked for its sub stream. One whose object knows of no
// sub stream gets the main stream.
INSTANTIATE_TEST_SUITE_P(Cases, StreamTable,
                         ::testing::Values(StreamCase{"sub_stream", false, "sub stream"},
                                           StreamCase{"main_without_sub_stream", true, "main stream"}),
                         [](const ::testing::TestParamInfo<StreamCase> &i) { return std::string(i.param.name); });

TEST_F(RemoteSettings, an_offline_channel_or_a_logout_leaves_no_stream)
{
    kvRemoteParameterSettingLive page;
    page.setCurDevice(device(1, false));
    EXPECT_EQ(page.previewHandle(), nullptr);
    DeviceIteminfo *d = device(1);
    page.setCurDevice(d);
    ASSERT_NE(page.previewHandle(), nullptr);
    // The device's own signal is raised by hand, with the id the page compares or ignores as it
    // likes; the preview must be gone when the emit returns, without an event loop turn.
    emit d->DevLogout(qulonglong(d->m_id), 0);
    EXPECT_EQ(page.previewHandle(), nullptr);
    // One stop for the one stream that was started: the offline channel never had any.
    EXPECT_EQ(calls("stopPreview"), 1);
}

TEST_F(RemoteSettings, pictures_closer_than_200_ms_are_dropped)
{
    // Time moves only when the test advances this clock, so the gaps between pictures are exact
    // and do not depend on the speed of the machine.
    kv::ManualClock clock;
    kv::setClock(&clock);
    kvRemoteParameterSettingLive page;
    int received = 0;
    // Counts the picture events on their way to the page. It returns false, so the page still
    // handles each event as usual.
    struct Counter : QObject {
        int *n;
        explicit Counter(int *count) : n(count) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Type(kvevent::PictureData))
                ++*n;
            return false;
        }
    } counter(&received);
    page.installEventFilter(&counter);
    page.setCurDevice(device(1));
    void *handle = page.previewHandle();
    ASSERT_NE(handle, nullptr);
    // The callback is given a session record, while the page exposes only its preview handle, so
    // the record is looked up in the shared map by its value. The inner block releases the mutex
    // before the first callback runs.
    kvSessionRecord *record = nullptr;
    {
        QMutexLocker lock(&devBase::m_mutex);
        for (auto it = devBase::m_previews.cbegin(); it != devBase::m_previews.cend(); ++it)
            if (it.value() == handle)
                record = it.key();
    }
    ASSERT_NE(record, nullptr);
    static const uint8_t bytes[] = {1, 2, 3, 4};
    KvPictureRenderInfo info{bytes, 4, 0};
    // The callback is called the way the adapter would call it, and the picture then reaches the
    // page as an event, so the events are processed before the next one. The gap is measured from
    // the last picture taken, not the last offered: 150 + 100 ms after the first is 250, hence the
    // third is taken.
    auto deliver = [&](int afterMs) {
        clock.advanceMs(afterMs);
        kvRemoteParameterSettingLive::DrawCallback(&info, record);
        QCoreApplication::processEvents();
    };
    deliver(250); // taken
    deliver(150); // 150 ms after it: dropped
    deliver(100); // 250 ms after the first: taken
    EXPECT_EQ(received, 2);
    // Once the session is gone its pictures find no receiver.
    page.stopStream();
    EXPECT_FALSE(page.lastPicture().isNull()); // the black placeholder
    // A full second is well beyond the 200 ms limit, so the picture is lost because the session
    // has ended and not because it came too soon.
    deliver(1000);
    EXPECT_EQ(received, 2);
}

// ---- maintenance page ----

TEST_F(RemoteSettings, countdown_shows_60_to_1_then_logs_in_again)
{
    kvRemoteParameterSettingMaintain page;
    DeviceIteminfo *d = device(1);
    page.setCurDevice(d);
    QSignalSpy disabling(&page, &kvRemoteParameterSettingMaintain::disablebtn);
    page.setCountdown();
    EXPECT_FALSE(page.m_pBtnReboot->isEnabled());
    EXPECT_FALSE(page.groupBox_3->isHidden());
    QStringList labels;
    const int loginsBefore = calls("login");
    for (int tick = 1; tick <= 60; ++tick) {
        // The timer's signal is raised directly, so a minute of ticks takes no time. No events are
        // processed in the loop, which keeps the real timer from adding ticks of its own.
        QMetaObject::invokeMethod(page.countdownTimer(), "timeout");
        labels << page.m_pLabCountdown->text();
    }
    // A tick shows the value before it takes one off: the first shows 60 and the sixtieth 1. The
    // login comes on the sixty-first, so the device has the full count before it is tried.
    EXPECT_EQ(labels.first(), "60");
    EXPECT_EQ(labels.last(), "1");
    EXPECT_EQ(calls("login"), loginsBefore);
    QMetaObject::invokeMethod(page.countdownTimer(), "timeout"); // the 61st
    EXPECT_EQ(calls("login"), loginsBefore + 1);
    EXPECT_TRUE(page.m_pBtnReboot->isEnabled());
    EXPECT_TRUE(page.groupBox_3->isHidden());
    EXPECT_FALSE(page.countdownTimer()->isActive());
    // The value goes back to 60 at the end, so the next reboot counts in full.
    EXPECT_EQ(page.countdownValue(), 60);
    // One signal with true at the start and one with false at the end. The window's tabs depend on
    // this pair; without the second they would stay disabled.
    ASSERT_EQ(disabling.count(), 2);
    EXPECT_TRUE(disabling.at(0).at(0).toBool());
    EXPECT_FALSE(disabling.at(1).at(0).toBool());
}

TEST_F(RemoteSettings, a_second_countdown_goes_on_from_where_the_first_was)
{
    kvRemoteParameterSettingMaintain page;
    page.setCountdown();
    // Five ticks show 60, 59, 58, 57 and 56.
    for (int tick = 0; tick < 5; ++tick)
        QMetaObject::invokeMethod(page.countdownTimer(), "timeout");
    EXPECT_EQ(page.m_pLabCountdown->text(), "56");
    // Starting again while a count runs does not reset the value, so the next tick shows 55 and
    // not 60.
    page.setCountdown();
    QMetaObject::invokeMethod(page.countdownTimer(), "timeout");
    EXPECT_EQ(page.m_pLabCountdown->text(), "55");
    // A successful upload starts it too.
    kvRemoteParameterSettingMaintain other;
    // The argument 1 reports a successful upload and 0, used in the progress test, a failed one.
    other.httpRespSlot(1);
    EXPECT_EQ(other.m_pLabInformation->text(), t(1666));
    EXPECT_TRUE(other.countdownTimer()->isActive());
}

TEST_F(RemoteSettings, progress_climbs_1_to_99_then_starts_again)
{
    kvRemoteParameterSettingMaintain page;
    QList<int> values;
    QObject::connect(page.m_pPgBar, &QProgressBar::valueChanged, [&](int v) { values << v; });
    // The first tick sets 1, which the bar already shows, so no change is signalled. Ticks 2 to 99
    // give 98 changes and the 101st gives one more, 99 in all, with 99 itself at index 97.
    for (int tick = 0; tick < 101; ++tick)
        QMetaObject::invokeMethod(page.progressTimer(), "timeout");
    // The bar starts at 1, so the first shown change is 2; the 100th tick shows nothing.
    ASSERT_EQ(values.size(), 99);
    EXPECT_EQ(values.first(), 2);
    EXPECT_EQ(values.at(97), 99);
    EXPECT_EQ(values.last(), 1); // the 101st tick shows 1 again
    // A failed upload takes the bar back to its start and says so on the label.
    page.httpRespSlot(0);
    EXPECT_EQ(page.m_pPgBar->value(), 1);
    EXPECT_EQ(page.m_pLabInformation->text(), t(1667));
}

TEST_F(RemoteSettings, the_same_path_is_read_once_and_an_unreadable_file_posts_nothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("fw.bin");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2500, 'x'));
    f.close();
    kvRemoteParameterSettingMaintain page;
    // The second call with the same path is answered from what was read the first time. A caller
    // therefore does not see a file that changed on disk under an unchanged path.
    page.readUpgradeFile(path);
    page.readUpgradeFile(path);
    EXPECT_EQ(page.fileReads(), 1);
    EXPECT_EQ(page.fileSize(), 2500);
    EXPECT_EQ(page.fileContents(), QByteArray(2500, 'x'));
    // A file that cannot be read: the question is not asked and nothing is posted.
    page.setCurDevice(device(1));
    int asked = 0;
    // This runner stands in for the confirmation dialog. It counts the calls and accepts, so if
    // the question were asked the upgrade would go on, and the zero counts below prove that it
    // stopped earlier.
    kvRemoteParameterSettingMaintain::setConfirmRunner([&](QWidget *) { return ++asked > 0; });
    QSignalSpy upgrade(&page, &kvRemoteParameterSettingMaintain::upgradeSig);
    page.m_pLinePath->setText(dir.filePath("missing.bin"));
    page.readUpgradeFile(page.m_pLinePath->text());
    // A failed read empties the contents. Had the 2500 bytes stayed, the former file would be
    // uploaded under the new path.
    EXPECT_TRUE(page.fileContents().isEmpty());
    page.onUpgradeClicked();
    EXPECT_EQ(shownMessage(), t(1665));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(upgrade.count(), 0);
    // Sending checks for contents by itself too: called directly, past the button, it gives the
    // same message and creates no network reply.
    page.sendHttp("http://127.0.0.1:1/upgrade");
    EXPECT_EQ(shownMessage(), t(1665));
    EXPECT_EQ(page.http()->currentReply(), nullptr);
    // The runner is static and refers to a local variable of this test, so it has to be removed
    // before the test returns.
    kvRemoteParameterSettingMaintain::setConfirmRunner(nullptr);
}

// The password stored for the device, the text typed into the dialog, and whether the command may
// then go out.
struct ConfirmCase {
    const char *name;
    const char *stored;
    const char *typed;
    bool emitted;
};

class ConfirmTable : public RemoteSettings, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmTable, restore_and_reboot_ask_the_device_password_first)
{
    const ConfirmCase &c = GetParam();
    DeviceIteminfo *d = device(1);
    d->m_password = QString::fromLatin1(c.stored);
    kvRemoteParameterSettingMaintain page;
    page.setCurDevice(d);
    // Takes the place of the modal dialog, which would block the test. It fills in the real
    // password widget, presses its OK and returns the widget's own verdict, so the comparison
    // under test is the real one. Other content counts as refused.
    kvRemoteParameterSettingMaintain::setConfirmRunner([&](QWidget *content) {
        auto *v = qobject_cast<kvVerifyPassWord *>(content);
        if (!v)
            return false;
        v->m_pLinePassword->setText(QString::fromLatin1(c.typed));
        v->onOKClicked();
        return v->m_bAccepted;
    });
    QSignalSpy restore(&page, &kvRemoteParameterSettingMaintain::restoreSig);
    QSignalSpy reboot(&page, &kvRemoteParameterSettingMaintain::rebootSig);
    page.m_pBtnRestore->click();
    page.m_pBtnReboot->click();
    // Both buttons must ask separately: accepting once for the restore does not let the reboot
    // through unasked, since the runner is consulted each time.
    EXPECT_EQ(restore.count(), c.emitted ? 1 : 0);
    EXPECT_EQ(reboot.count(), c.emitted ? 1 : 0);
    kvRemoteParameterSettingMaintain::setConfirmRunner(nullptr);
}

// The comparison respects case, so "PW" does not match "pw". With no password stored there is
// nothing to compare with and any text is accepted.
INSTANTIATE_TEST_SUITE_P(Cases, ConfirmTable,
                         ::testing::Values(ConfirmCase{"right_password", "pw", "pw", true},
                                           ConfirmCase{"wrong_password", "pw", "PW", false},
                                           ConfirmCase{"no_stored_password_takes_any_text", "", "x", true}),
                         [](const ::testing::TestParamInfo<ConfirmCase> &i) { return std::string(i.param.name); });

} // namespace
