// The AI setup window over recorders served by the device role of
// http_peers.py: the recorder list, the function buttons of the AI menu,
// loads and saves with their messages, the copy to other recorders and the
// live picture's start on the recorder's session.
#include "SetupWindowAids.h"
#include "TextFitAids.h"

#include "KvDevParamWrap.h"
#include "KvFaceDevBtn.h"
#include "devBase.h"
#include "KvAlarmConfigBtn.h"
#include "KvAppSettings.h"
#include "KvLocatorDevices.h"
#include "kvAiRuleSetupPage.h"
#include "kvSetupCCountWidget.h"
#include "kvSetupCDWidget.h"
#include "kvSetupHMWidget.h"
#include "kvSetupPVDWidget.h"
#include "kvSetupRSDWidget.h"
#include "kvSetupFDWidget.h"
#include "kvSetupScheduleFrame.h"
#include "kvSetupScheduleWidget.h"

#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <functional>
#include <gtest/gtest.h>


namespace {

QJsonArray menu(const QStringList &keys)
{
    QJsonArray pages;
    for (const QString &k : keys)
        pages.append(QJsonObject{{QStringLiteral("page"), k}});
    return QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("Alarm")}},
                      QJsonObject{{QStringLiteral("title"), QStringLiteral("Setup")}, {QStringLiteral("pages"), pages}}};
}

QJsonObject channelsOf(const QJsonObject &body)
{
    return body.value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info")).toObject();
}

class SetupWindowTest : public setupwindowtest::Fixture {};

constexpr int kTextDeviceOffline = 4453;

// The numbered texts reach the offline text while it lives: "T<n>" up to it.
class OfflineTextLoaded {
public:
    OfflineTextLoaded()
    {
        const QString path = m_dir.filePath(QStringLiteral("texts.xml"));
        if (aisetuptest::writeTexts(path, kTextDeviceOffline))
            InitXmlLanguage(path);
    }
    ~OfflineTextLoaded() { aisetuptest::reloadTexts(); }
    OfflineTextLoaded(const OfflineTextLoaded &) = delete;
    OfflineTextLoaded &operator=(const OfflineTextLoaded &) = delete;

private:
    QTemporaryDir m_dir;
};

TEST_F(SetupWindowTest, lists_recorders_with_the_ai_ability_over_http_and_drops_offline_ones_on_a_rebuild)
{
    addRecorder(5, QStringLiteral("NVR-online"), -1);
    DeviceIteminfo *offline = addRecorder(2, QStringLiteral("NVR-offline"), -1);
    offline->m_connectStatus = 0;
    addRecorder(3, QStringLiteral("camera"), -1)->m_devType = 4;
    addRecorder(4, QStringLiteral("media-line"), -1)->m_realProtocol = 2;
    DeviceIteminfo *noAi = addRecorder(1, QStringLiteral("no-ai"), -1);
    KvDeviceRecord r = noAi->stored();
    r.m_supportFaceOp = false;
    noAi->setStored(r);
    makeWindow();

    auto names = [this] {
        QStringList out;
        for (int row = 0; row < window->deviceList()->count(); ++row)
            out << window->deviceList()->item(row)->text();
        return out;
    };
    // At construction an offline recorder still shows; the list runs by ascending ID.
    EXPECT_EQ(names(), (QStringList{"NVR-offline", "NVR-online"}));
    EXPECT_TRUE(window->copyButton()->isEnabled());
    window->updataDevLogin(2);
    EXPECT_EQ(names(), QStringList{"NVR-online"});
    EXPECT_FALSE(window->copyButton()->isEnabled());
    aisetuptest::savePicture(*window, QStringLiteral("ai_setup_window_list"));
}

TEST_F(SetupWindowTest, menu_positions_place_the_function_buttons_and_a_menu_without_setup_loads_nothing)
{
    const int peer = startPeer();
    DeviceIteminfo *dev = addRecorder(1, QStringLiteral("NVR"), peer);
    dev->m_devicePage = menu({"chn_ai_fd", "chn_ai_pvd", "chn_ai_pid", "chn_ai_lcd", "chn_heat_map", "chn_ai_cd",
                              "unknown", "chn_ai_lpd", "chn_ai_cc", "ai_schedules"});
    makeWindow();
    click(1);
    ASSERT_TRUE(settled());

    struct Row {
        int function;
        QPoint cell; // column, row; (-1, -1) hidden
    };
    const Row rows[] = {
        {kvSetupWidget::FD, {0, 0}},      {kvSetupWidget::PVD, {1, 0}}, {kvSetupWidget::PID, {2, 0}},
        {kvSetupWidget::LCD, {3, 0}},     {kvSetupWidget::HeatMap, {4, 0}}, {kvSetupWidget::CD, {5, 0}},
        {kvSetupWidget::LPD, {0, 1}},     {kvSetupWidget::CC, {1, 1}},  {kvSetupWidget::Schedule, {2, 1}},
        {kvSetupWidget::QD, {-1, -1}},    {kvSetupWidget::RSD, {-1, -1}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(window->buttonCell(row.function), row.cell) << "function " << row.function;
    // The FD page is loaded even when the menu lists it nowhere in particular.
    EXPECT_EQ(peers[0].paths(), (QStringList{"/API/AI/Setup/FD/Range", "/API/AI/Setup/FD/Get"}));

    // Another device whose menu has no "Setup" entry: the buttons stay, nothing is asked.
    DeviceIteminfo *other = addRecorder(2, QStringLiteral("NVR-2"), peer);
    other->m_devicePage = QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("Alarm")}}};
    window->updataDevLogin();
    click(2);
    EXPECT_EQ(window->buttonCell(kvSetupWidget::CC), QPoint(1, 1));
    EXPECT_FALSE(window->refreshing());
    EXPECT_EQ(peers[0].paths().size(), 2);
    aisetuptest::savePicture(*window, QStringLiteral("ai_setup_window_buttons"));
}

TEST_F(SetupWindowTest, a_load_shows_its_page_and_a_failed_one_the_time_out_texts)
{
    const int peer = startPeer();
    addRecorder(1, QStringLiteral("NVR"), peer);
    makeWindow();
    click(1);
    // A finished load is told as good news: the pop-up's other look draws
    // it as a failure (red, with the failed icon).
    ASSERT_TRUE(saidLast("+" + aisetuptest::T(1236)));
    ASSERT_TRUE(settled());
    EXPECT_EQ(waitSeconds, kvSetupWidget::kWaitSeconds);
    EXPECT_EQ(window->stack()->currentIndex(), kvSetupWidget::FD);
    // The FD page showed a channel and the window took it for the live picture.
    EXPECT_EQ(window->currentChannel(), 0);

    struct Case {
        const char *knob;
        QJsonValue value;
    };
    const Case cases[] = {{"silence", true}, {"raw", QStringLiteral("<html>not json</html>")}, {"status", 500}};
    window->setHttpTimeoutSec(kSilenceTimeoutSec);
    for (const Case &c : cases) {
        peers[0].setCatalogue(QJsonObject{
            {QStringLiteral("knobs"),
             QJsonObject{{QStringLiteral("/API/AI/Setup/CD/Get"), QJsonObject{{QLatin1String(c.knob), c.value}}}}}});
        messages.clear();
        window->selectFunction(kvSetupWidget::CD);
        ASSERT_TRUE(saidLast(aisetuptest::T(208))) << c.knob;
        ASSERT_TRUE(settled()) << c.knob;
        EXPECT_EQ(window->stack()->currentIndex(), kvSetupWidget::CD) << c.knob;
        auto *hint = window->page(kvSetupWidget::CD)->findChild<QLabel *>("m_LabResHint_3");
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->text(), aisetuptest::T(373)) << c.knob;
    }
}

TEST_F(SetupWindowTest, save_replies_give_the_saved_text_the_conflict_text_or_the_plain_failure)
{
    const int peer = startPeer();
    addRecorder(1, QStringLiteral("NVR"), peer);
    makeWindow();
    click(1);
    ASSERT_TRUE(settled());

    const QJsonArray conflict{QJsonObject{{QStringLiteral("channel"), QStringLiteral("CH1")},
                                          {QStringLiteral("mutual_array"), QJsonArray{"CC", "PD&VD", "Fire"}}}};
    struct Case {
        int function;
        const char *path;
        QJsonObject knob; // empty: the peer stores the Set
        QString text;
    };
    const Case cases[] = {
        {kvSetupWidget::CD, "/API/AI/Setup/CD/Set", {}, "+" + aisetuptest::T(222)},
        {kvSetupWidget::CD, "/API/AI/Setup/CD/Set", QJsonObject{{"failed", conflict}},
         "CH1 :" + aisetuptest::T(1508) + aisetuptest::T(1448) + "," + aisetuptest::T(1378) + ",Fire"},
        {kvSetupWidget::CD, "/API/AI/Setup/CD/Set", QJsonObject{{"failed", QJsonArray()}}, aisetuptest::T(1061)},
        {kvSetupWidget::HeatMap, "/API/AI/Setup/HeatMap/Set", QJsonObject{{"failed", conflict}}, aisetuptest::T(1061)},
        {kvSetupWidget::Schedule, "/API/Schedules/AI/Set", QJsonObject{{"failed", conflict}}, aisetuptest::T(1061)},
        {kvSetupWidget::CD, "/API/AI/Setup/CD/Set", QJsonObject{{"silence", true}}, aisetuptest::T(373)},
    };
    window->setHttpTimeoutSec(kSilenceTimeoutSec);
    for (const Case &c : cases) {
        peers[0].setCatalogue(QJsonObject{{"knobs", QJsonObject{{QLatin1String(c.path), c.knob}}}});
        messages.clear();
        const char *save = c.function == kvSetupWidget::HeatMap    ? "saveHMapReq"
                           : c.function == kvSetupWidget::Schedule ? "saveScheapReq"
                                                                   : "saveCDReq";
        ASSERT_TRUE(QMetaObject::invokeMethod(window->page(c.function), save)) << save;
        ASSERT_TRUE(saidLast(c.text)) << c.path << " " << messages.join('|').toStdString();
        EXPECT_TRUE(settled());
    }
}

// A request the current recorder cannot take ends at once, without a busy
// dialog left up until its limit: to an offline recorder it is refused with
// the offline text; one that cannot go out (the session now speaks no HTTP)
// gets no answer and ends as an unanswered load, with the time-out texts.
TEST_F(SetupWindowTest, a_request_the_recorder_cannot_take_ends_at_once_without_a_busy_dialog)
{
    struct Case {
        const char *name;
        std::function<void(DeviceIteminfo *, bool)> make; // false: back as it was
        QString message;
        QString hint; // the CD page's no-answer hint, when the load ran
    };
    const Case cases[] = {
        {"offline", [](DeviceIteminfo *d, bool on) { d->m_connectStatus = on ? 0 : 1; }, aisetuptest::T(1199),
         QString()},
        {"no HTTP", [](DeviceIteminfo *d, bool on) { d->m_realProtocol = on ? 2 : -1; }, aisetuptest::T(208),
         aisetuptest::T(373)},
    };
    const int peer = startPeer();
    DeviceIteminfo *dev = addRecorder(1, QStringLiteral("NVR"), peer);
    const int protocol = dev->m_realProtocol;
    makeWindow();
    click(1);
    ASSERT_TRUE(settled());
    const int asked = int(peers[0].paths().size());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.make(dev, true);
        messages.clear();
        window->selectFunction(kvSetupWidget::CD);
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_FALSE(waiting);
        EXPECT_EQ(int(peers[0].paths().size()), asked) << "nothing more was sent";
        if (!c.hint.isEmpty()) {
            EXPECT_FALSE(window->refreshing());
            auto *hint = window->page(kvSetupWidget::CD)->findChild<QLabel *>("m_LabResHint_3");
            ASSERT_NE(hint, nullptr);
            EXPECT_EQ(hint->text(), c.hint);
        }
        c.make(dev, false);
        dev->m_realProtocol = protocol;
    }
}

TEST_F(SetupWindowTest, a_copy_reaches_targets_by_ascending_id_with_online_channels_and_whole_schedules)
{
    const int source = startPeer();
    // The two targets write one log: it shows which of them was served first.
    const int partly = startPeer(QJsonObject{{"reason_channels", QJsonArray{"CH2"}}}, "targets.jsonl");
    const int none = startPeer(QJsonObject{{"reason_channels", QJsonArray{"CH1", "CH2", "CH3", "CH10"}}},
                               "targets.jsonl");
    addRecorder(1, QStringLiteral("Source"), source);
    addRecorder(7, QStringLiteral("All offline"), none);
    addRecorder(4, QStringLiteral("Partly"), partly);
    makeWindow();
    copyChosen = QStringLiteral("Source");
    copyTargets = QStringList{"All offline", "Partly"};
    window->copyDevToDevs();
    ASSERT_TRUE(saidLast("+" + aisetuptest::T(1431)));
    EXPECT_TRUE(settled());
    EXPECT_EQ(copySource, QStringLiteral("Source"));
    // The copy began with no device chosen and leaves none chosen.
    EXPECT_EQ(window->currentDevice(), nullptr);

    // The source is read: a Range and Get per function, only the Get for LPD and RSD.
    const QStringList read = peers[size_t(source)].paths();
    EXPECT_EQ(read.size(), 20);
    EXPECT_TRUE(read.contains("/API/AI/Setup/LPD/Get") && !read.contains("/API/AI/Setup/LPD/Range"));

    // The dialog named "All offline" (ID 7) first; "Partly" (ID 4) is served first.
    const auto all = peers[size_t(partly)].requests();
    ASSERT_EQ(all.size(), 15);
    const auto partlyReqs = all.mid(0, 12);
    const auto noneReqs = all.mid(12);
    EXPECT_EQ(partlyReqs[0].first, QStringLiteral("/API/AI/Setup/FD/Get"));
    EXPECT_EQ(partlyReqs[1].first, QStringLiteral("/API/AI/Setup/FD/Set"));
    for (int i = 1; i < partlyReqs.size(); ++i) {
        const QJsonObject channels = channelsOf(partlyReqs[i].second);
        EXPECT_FALSE(channels.isEmpty()) << partlyReqs[i].first.toStdString();
        if (partlyReqs[i].first.startsWith(QLatin1String("/API/Schedules/")))
            EXPECT_TRUE(channels.contains("CH2")) << "schedules keep every channel of the target";
        else
            EXPECT_FALSE(channels.contains("CH2")) << partlyReqs[i].first.toStdString();
    }
    QStringList nonePaths;
    for (const auto &r : noneReqs)
        nonePaths << r.first;
    EXPECT_EQ(nonePaths, (QStringList{"/API/AI/Setup/FD/Get", "/API/AI/Setup/RSD/Set", "/API/Schedules/AI/Set"}));
    EXPECT_TRUE(channelsOf(noneReqs[1].second).isEmpty());
    EXPECT_EQ(channelsOf(noneReqs[2].second).keys(), (QStringList{"CH1", "CH10", "CH2"}));
}

// Nothing goes to such a target, so no reply would end the copy: without the
// failure at once the window would stay covered until the busy dialog's limit
// and the unfinished copy would never be told.
TEST_F(SetupWindowTest, a_copy_meeting_an_offline_or_vanished_target_ends_with_the_failure_and_the_reason)
{
    struct Case {
        const char *name;
        bool vanish;
    };
    for (const Case c : {Case{"offline", false}, Case{"vanished", true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const int peer = startPeer();
        addRecorder(1, QStringLiteral("Source"), peer);
        DeviceIteminfo *target = addRecorder(2, QStringLiteral("Target"), peer);
        makeWindow();
        click(1);
        ASSERT_TRUE(settled());
        if (c.vanish)
            gone.insert(2);
        else
            target->m_connectStatus = 0;
        copyChosen = QStringLiteral("Source");
        copyTargets = QStringList{"Target"};
        messages.clear();
        window->copyDevToDevs();
        ASSERT_TRUE(kvtest::waitUntil([&] { return messages.contains(aisetuptest::T(1432) + aisetuptest::T(1199)); }, 20000))
            << messages.join('|').toStdString();
        EXPECT_FALSE(window->copying());
        // The source was current before the copy and is current again.
        ASSERT_TRUE(settled());
        ASSERT_NE(window->currentDevice(), nullptr);
        EXPECT_EQ(window->currentDevice()->deviceId(), 1u);
    }
}

TEST_F(SetupWindowTest, the_current_device_deleted_from_the_model_leaves_the_window_on_the_first_page)
{
    const int peer = startPeer();
    addRecorder(1, QStringLiteral("NVR"), peer);
    addRecorder(2, QStringLiteral("NVR"), peer);
    makeWindow();
    click(2);
    ASSERT_TRUE(settled());
    window->selectFunction(kvSetupWidget::CC);
    ASSERT_TRUE(settled());
    ASSERT_EQ(window->currentFunction(), kvSetupWidget::CC);
    // The device with the same name stays; the current one is deleted.
    byId.remove(2);
    for (auto &d : devices) {
        if (d->deviceId() == 2) {
            delete d->m_httpObj;
            d->m_httpObj = nullptr;
            d.reset();
        }
    }
    window->updataDevLogin(2);
    EXPECT_EQ(window->currentDevice(), nullptr);
    EXPECT_EQ(window->currentFunction(), kvSetupWidget::FD);
    EXPECT_EQ(window->stack()->currentIndex(), 0);
    // A click on the remaining recorder works as usual.
    click(1);
    EXPECT_TRUE(saidLast("+" + aisetuptest::T(1236)));
}

// A whole site coming back on line: a burst of connection changes rebuilds
// the list at once and once more after the burst, with the devices as they
// are then; not once per change. The current device going off line amid the
// burst leaves the list and the window at once, with the offline text.
TEST_F(SetupWindowTest, a_burst_of_connection_changes_rebuilds_the_list_a_few_times_and_the_current_device_leaves_at_once)
{
    const OfflineTextLoaded texts;
    ASSERT_EQ(LoadStringFromID(kTextDeviceOffline), aisetuptest::T(kTextDeviceOffline));
    kvtest::LocatorDevices services;
    ASSERT_NE(services.model(), nullptr);
    QList<DeviceIteminfo *> recorders;
    for (quint64 id = 1; id <= 50; ++id) {
        recorders << addRecorder(id, QStringLiteral("NVR %1").arg(id, 2, 10, QLatin1Char('0')), -1);
        recorders.back()->m_connectStatus = id == 1 ? 1 : 0;
    }
    makeWindow();
    click(1);
    ASSERT_EQ(window->currentDevice(), recorders.first());
    auto names = [this] {
        QStringList out;
        for (int row = 0; row < window->deviceList()->count(); ++row)
            out << window->deviceList()->item(row)->text();
        return out;
    };
    QSignalSpy rebuilds(window->deviceList()->model(), &QAbstractItemModel::modelReset);
    // Change i: the recorders come back one after the other; from the 251st
    // on, the current one is off line.
    auto change = [&](int i) {
        DeviceIteminfo *d = recorders.at(i % recorders.size());
        d->m_connectStatus = d == recorders.first() && i >= 250 ? 0 : 1;
        return d->deviceId();
    };
    services.burst(250, change);
    EXPECT_EQ(rebuilds.count(), 1) << "the first change rebuilds at once";
    EXPECT_EQ(names(), QStringList{"NVR 01"}) << "the list as it was at the first change";
    EXPECT_EQ(window->currentDevice(), recorders.first());

    services.burst(1, [&](int) { return change(250); });
    EXPECT_EQ(window->currentDevice(), nullptr) << "the current device leaves at once";
    EXPECT_TRUE(names().isEmpty());
    EXPECT_EQ(window->stack()->currentIndex(), 0);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), aisetuptest::T(kTextDeviceOffline));
    EXPECT_EQ(rebuilds.count(), 1) << "without a rebuild of the list";

    services.burst(249, [&](int i) { return change(251 + i); });
    // The last change is always followed by a rebuild that shows it.
    ASSERT_TRUE(kvtest::waitUntil([&] { return names().size() == 49; }, 10000));
    EXPECT_EQ(rebuilds.count(), 2);
    EXPECT_FALSE(names().contains(QStringLiteral("NVR 01")));
    EXPECT_EQ(messages.count(aisetuptest::T(kTextDeviceOffline)), 1);
}

// A recorder that has logged in and asked for its page menu, whose answer
// the peer holds back; the window is opened on it before the answer comes.
class SetupWindowMenuLater : public SetupWindowTest {
protected:
    const QStringList kMenu{"chn_ai_cd", "chn_ai_fd", "chn_ai_cc"};

    DeviceIteminfo *openBeforeMenu(const QJsonObject &setup = QJsonObject())
    {
        startPeer();
        catalogue = QJsonObject{{QStringLiteral("setup"), setup}};
        setupwindowtest::writeCatalogue(peers[0].catalogue, setupwindowtest::withDevicePage(catalogue, menu(kMenu), true));
        DeviceIteminfo *dev = addRecorder(1, QStringLiteral("NVR"), 0);
        setupwindowtest::awaitDevicePage(dev);
        dev->getDevicePage(); // what the login asks
        EXPECT_TRUE(kvtest::waitUntil([&] { return setupwindowtest::devicePageAsks(peers[0].log) == 1; }, 10000));
        makeWindow();
        click(1);
        return dev;
    }
    void answerMenu(bool failed = false)
    {
        setupwindowtest::writeCatalogue(peers[0].catalogue,
                                        setupwindowtest::withDevicePage(catalogue, menu(kMenu), false, failed));
    }
    // The reply of the menu request was handled: the device empties its
    // queue just before it handles the reply, in the same call.
    bool menuAnswered(DeviceIteminfo *dev)
    {
        return kvtest::waitUntil([&] { return dev->m_networkSerial->size() == 0; }, 20000);
    }
    void expectMenuLaidOut()
    {
        EXPECT_EQ(window->buttonCell(kvSetupWidget::CD), QPoint(0, 0));
        EXPECT_EQ(window->buttonCell(kvSetupWidget::FD), QPoint(1, 0));
        EXPECT_EQ(window->buttonCell(kvSetupWidget::CC), QPoint(2, 0));
        for (int f : {kvSetupWidget::PVD, kvSetupWidget::PID, kvSetupWidget::LCD, kvSetupWidget::HeatMap,
                      kvSetupWidget::QD, kvSetupWidget::LPD, kvSetupWidget::RSD, kvSetupWidget::Schedule})
            EXPECT_EQ(window->buttonCell(f), QPoint(-1, -1)) << f;
    }

    QJsonObject catalogue;
};

TEST_F(SetupWindowMenuLater, the_functions_of_a_menu_that_comes_after_the_window_opened_are_laid_out_and_loaded)
{
    DeviceIteminfo *dev = openBeforeMenu();
    // Nothing to lay out yet: nothing is asked.
    EXPECT_EQ(window->currentDevice(), dev);
    EXPECT_FALSE(window->refreshing());
    EXPECT_TRUE(peers[0].paths().isEmpty());

    answerMenu();
    ASSERT_TRUE(saidLast("+" + aisetuptest::T(1236))) << peers[0].paths().join(' ').toStdString();
    ASSERT_TRUE(settled());
    expectMenuLaidOut();
    EXPECT_EQ(peers[0].paths(), (QStringList{"/API/AI/Setup/FD/Range", "/API/AI/Setup/FD/Get"}));
    EXPECT_EQ(window->currentFunction(), kvSetupWidget::FD);
    EXPECT_EQ(window->stack()->currentIndex(), kvSetupWidget::FD);

    // The operator works another function; the menu of a later login does
    // not pull the window back to the first one.
    window->selectFunction(kvSetupWidget::CC);
    ASSERT_TRUE(settled());
    const int asked = peers[0].paths().size();
    dev->getDevicePage();
    ASSERT_TRUE(kvtest::waitUntil([&] { return setupwindowtest::devicePageAsks(peers[0].log) == 2; }, 10000));
    ASSERT_TRUE(menuAnswered(dev));
    EXPECT_EQ(window->currentFunction(), kvSetupWidget::CC);
    EXPECT_EQ(window->stack()->currentIndex(), kvSetupWidget::CC);
    EXPECT_EQ(peers[0].paths().size(), asked);
}

// A failed menu answer is not asked again (the menu is read once a login):
// the window stays as it was, and the next login's answer lays it out.
TEST_F(SetupWindowMenuLater, a_failed_menu_leaves_the_window_unloaded_until_the_next_login_brings_one)
{
    DeviceIteminfo *dev = openBeforeMenu();
    answerMenu(true);
    ASSERT_TRUE(menuAnswered(dev));
    EXPECT_TRUE(dev->m_devicePage.isEmpty());
    EXPECT_EQ(setupwindowtest::devicePageAsks(peers[0].log), 1);
    EXPECT_TRUE(peers[0].paths().isEmpty());
    EXPECT_FALSE(window->refreshing());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();

    answerMenu();
    dev->getDevicePage(); // the next login
    ASSERT_TRUE(saidLast("+" + aisetuptest::T(1236)));
    ASSERT_TRUE(settled());
    expectMenuLaidOut();
    EXPECT_EQ(peers[0].paths(), (QStringList{"/API/AI/Setup/FD/Range", "/API/AI/Setup/FD/Get"}));
    EXPECT_EQ(window->stack()->currentIndex(), kvSetupWidget::FD);
}

// A function chosen before the menu came is still loading when it comes:
// its load ends on its own page, the buttons move, the first function is
// not loaded over it.
TEST_F(SetupWindowMenuLater, a_menu_that_comes_during_a_load_moves_the_buttons_only)
{
    DeviceIteminfo *dev = openBeforeMenu(
        QJsonObject{{"knobs", QJsonObject{{"/API/AI/Setup/CD/Range", QJsonObject{{"silence", true}}}}}});
    window->setHttpTimeoutSec(std::max(1, kvtest::deadlineMs(3000) / 1000));
    window->selectFunction(kvSetupWidget::CD);
    ASSERT_TRUE(kvtest::waitUntil([&] { return peers[0].paths().contains("/API/AI/Setup/CD/Range"); }, 10000));
    answerMenu();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !dev->m_devicePage.isEmpty(); }, 20000));
    EXPECT_TRUE(window->refreshing()) << "the load ended before the menu came";
    expectMenuLaidOut();
    EXPECT_EQ(window->currentFunction(), kvSetupWidget::CD);
    ASSERT_TRUE(saidLast(aisetuptest::T(208), 60000));
    ASSERT_TRUE(settled());
    EXPECT_EQ(window->stack()->currentIndex(), kvSetupWidget::CD);
    EXPECT_EQ(peers[0].paths(), QStringList{"/API/AI/Setup/CD/Range"});
}

TEST_F(SetupWindowTest, a_drawn_counting_rule_and_a_schedule_edit_come_back_from_the_recorder_on_reload)
{
    const int peer = startPeer();
    addRecorder(1, QStringLiteral("NVR"), peer);
    makeWindow();
    click(1);
    ASSERT_TRUE(settled());

    // A counting line drawn on channel CH3's picture (it has no rule yet).
    window->selectFunction(kvSetupWidget::CC);
    ASSERT_TRUE(settled());
    auto *cc = qobject_cast<kvSetupCCountWidget *>(window->page(kvSetupWidget::CC));
    ASSERT_NE(cc, nullptr);
    cc->updateCCInterface(QStringLiteral("CH3"));
    QApplication::sendPostedEvents();
    cc->repaint();
    const aisetuptest::PictureMouse mouse{cc, cc->pictureOrigin()};
    mouse.drag(QPoint(10, 100), QPoint(210, 100));
    ASSERT_TRUE(QMetaObject::invokeMethod(cc->findChild<QPushButton *>("m_BtnCCsave"), "click"));
    ASSERT_TRUE(saidLast("+" + aisetuptest::T(222)));
    ASSERT_TRUE(settled());

    // A schedule edit: FD, day 0, slots 0 to 3 of CH1.
    window->selectFunction(kvSetupWidget::Schedule);
    ASSERT_TRUE(settled());
    auto *schedule = qobject_cast<kvSetupScheduleWidget *>(window->page(kvSetupWidget::Schedule));
    ASSERT_NE(schedule, nullptr);
    QByteArray edited = schedule->buffer("CH2");
    ASSERT_EQ(edited.size(), 1008);
    schedule->currentChannelChange("CH2");
    for (int s = 0; s < 4; ++s)
        edited[s] = char(edited.at(s) ^ 1);
    schedule->saveScheChannelConfig(reinterpret_cast<quint8 *>(edited.data()));
    ASSERT_TRUE(QMetaObject::invokeMethod(schedule, "saveScheapReq"));
    ASSERT_TRUE(saidLast("+" + aisetuptest::T(222)));
    ASSERT_TRUE(settled());

    // Both come back from the recorder.
    window->selectFunction(kvSetupWidget::CC);
    ASSERT_TRUE(settled());
    const QJsonObject line = cc->values("CH3").value("rule_info").value<QJsonObject>()["rule_line"].toObject();
    EXPECT_EQ(aisetuptest::compact(line), R"({"x1":10,"x2":210,"y1":100,"y2":100})");
    window->selectFunction(kvSetupWidget::Schedule);
    ASSERT_TRUE(settled());
    EXPECT_EQ(schedule->buffer("CH2"), edited);
    EXPECT_EQ(window->stack()->currentIndex(), kvSetupWidget::Schedule);
}

TEST(SetupWindowStatics, channel_names_give_the_live_picture_channel)
{
    struct Case {
        const char *name;
        int analog;
        int index;
    };
    const Case cases[] = {{"CH3", 4, 2}, {"IP1", 8, 8}, {"IP2", 4, 5}, {"Lobby", 4, -1}, {"CH1", 0, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(kvSetupWidget::channelIndex(QLatin1String(c.name), c.analog), c.index) << c.name;
}

TEST(SetupWindowStatics, request_paths_and_bodies_by_code)
{
    EXPECT_EQ(kvSetupWidget::requestPath(41), "/API/AI/Setup/FD/Range");
    EXPECT_EQ(kvSetupWidget::requestPath(55), "/API/AI/Setup/CrossCount/Set");
    EXPECT_EQ(kvSetupWidget::requestPath(57), "/API/AI/Setup/HeatMap/Get");
    EXPECT_EQ(kvSetupWidget::requestPath(66), "/API/AI/Setup/LPD/Get");
    EXPECT_EQ(kvSetupWidget::requestPath(73), "/API/Schedules/AI/Set");
    EXPECT_EQ(kvSetupWidget::requestPath(74), "/API/AI/Setup/FD/Get");
    EXPECT_EQ(aisetuptest::compact(kvSetupWidget::queryBody(74)), R"({"data":{"page_type":"ChannelConfig"},"version":"1.0"})");
    EXPECT_EQ(aisetuptest::compact(kvSetupWidget::queryBody(72)), R"({"data":{},"version":"1.0"})");
}

// ---- live picture (the pictures themselves: ai_setup_window_live_tests) ----

// A recorder session that keeps the live pictures asked of it.
class PictureSession : public kvDev {
public:
    PictureSession() : kvDev(0) {}
    void *startPreview(const _Stream_Params_ &p) override
    {
        Start s;
        s.request = QJsonDocument::fromJson(QByteArray(p.json)).object();
        s.receiver = p.receiver;
        s.callback = p.pictureCallback == reinterpret_cast<void *>(&kvSetupWidget::pictureCb);
        s.window = p.window;
        starts << s;
        void *handle = reinterpret_cast<void *>(quintptr(starts.size()));
        open << handle;
        return handle;
    }
    void stopPreview(void *handle) override { open.removeAll(handle); }
    bool getchNums(int &channels, int &analog) override
    {
        channels = total;
        analog = 4;
        return true;
    }
    struct Start {
        QJsonObject request;
        QObject *receiver = nullptr;
        bool callback = false;
        void *window = nullptr;
    };
    QList<Start> starts;
    QList<void *> open;
    int total = 16;
};

TEST_F(SetupWindowTest, a_page_s_channel_starts_the_live_picture_of_that_channel_with_its_stream_kind)
{
    DeviceIteminfo *dev = addRecorder(1, QStringLiteral("NVR"), -1);
    PictureSession session;
    dev->m_conn = &session;
    makeWindow();
    click(1);
    auto *fd = qobject_cast<kvSetupFDWidget *>(window->page(kvSetupWidget::FD));
    ASSERT_NE(fd, nullptr);

    struct Step {
        const char *name; // the channel a page shows
        bool subStreams;  // whether the recorder's channels have a sub stream
        int starts;       // live pictures asked for so far
        int channel;      // the last one's channel (-1: none open)
        const char *kind;
    };
    // The recorder has 16 channels, 4 of them analogue.
    const Step steps[] = {
        {"CH3", true, 1, 2, "sub stream"},
        {"CH3", true, 1, 2, "sub stream"},    // the same channel again: no new start
        {"IP2", true, 2, 5, "sub stream"},    // IP channels follow the analogue ones
        {"IP12", true, 3, 15, "sub stream"},  // the last channel
        {"IP13", true, 3, -1, ""},            // one past the last: the old picture stops, none starts
        {"Lobby", true, 3, -1, ""},           // no digits: nothing changes
        {"CH1", false, 4, 0, "main stream"},  // without a sub stream the main one
    };
    KvDevParamWrap noSubStreams;
    for (const Step &st : steps) {
        dev->m_paramWrap = st.subStreams ? nullptr : &noSubStreams;
        emit fd->channelChange(QString::fromLatin1(st.name));
        ASSERT_EQ(session.starts.size(), st.starts) << st.name;
        if (st.channel < 0) {
            EXPECT_TRUE(session.open.isEmpty()) << st.name;
            continue;
        }
        ASSERT_EQ(session.open.size(), 1) << st.name << ": the previous picture stopped first";
        const PictureSession::Start &last = session.starts.last();
        EXPECT_EQ(aisetuptest::compact(last.request),
                  QStringLiteral(R"({"auto connect":true,"channel":%1,"stream type":"%2"})")
                      .arg(st.channel)
                      .arg(QLatin1String(st.kind))
                      .toStdString())
            << st.name;
        EXPECT_EQ(last.receiver, window.get());
        EXPECT_TRUE(last.callback) << "pictures come to the window's callback";
        EXPECT_EQ(last.window, nullptr) << "decoded without a window";
    }
    EXPECT_EQ(window->currentChannel(), 0);

    // Every page but the schedule reports its channel to the window.
    const int pages[] = {kvSetupWidget::PVD, kvSetupWidget::PID, kvSetupWidget::LCD, kvSetupWidget::CC,
                         kvSetupWidget::HeatMap, kvSetupWidget::CD, kvSetupWidget::QD, kvSetupWidget::LPD,
                         kvSetupWidget::RSD};
    int channel = 1;
    for (int f : pages) {
        QMetaObject::invokeMethod(window->page(f), "channelChange", Q_ARG(QString, QStringLiteral("CH%1").arg(++channel)));
        EXPECT_EQ(window->currentChannel(), channel - 1) << "function " << f;
    }

    // A channel of the recorder logging out keeps the picture; the whole recorder stops it.
    const int open = session.open.size();
    ASSERT_EQ(open, 1);
    emit dev->DevLogout(2, -1);
    EXPECT_EQ(session.open.size(), 1) << "another recorder's logout";
    emit dev->DevLogout(1, 3);
    EXPECT_EQ(session.open.size(), 1) << "one channel's logout";
    emit dev->DevLogout(1, -1);
    EXPECT_TRUE(session.open.isEmpty());
    window.reset();
    dev->m_paramWrap = nullptr;
    dev->m_conn = nullptr;
}

// The window in the client's English texts at its own default size: the
// function buttons of a full menu and the face detection page read whole
// (on one line each the function names would be cut mid-word).
TEST_F(SetupWindowTest, the_window_shows_its_english_texts_whole)
{
    textfit::loadEnglish();
    ASSERT_NE(LoadStringFromID(1048), aisetuptest::T(1048)) << "the English language file";
    const int peer = startPeer();
    DeviceIteminfo *dev = addRecorder(1, QStringLiteral("NVR"), peer);
    dev->m_devicePage = menu({"chn_ai_fd", "chn_ai_pvd", "chn_ai_pid", "chn_ai_lcd", "chn_ai_cc", "chn_heat_map",
                              "chn_ai_cd", "chn_ai_qd", "chn_ai_lpd", "chn_ai_rsd", "ai_schedules"});
    window = std::make_unique<kvSetupWidget>(nullptr, env());
    window->resize(942, 693);
    window->show();
    click(1);
    EXPECT_TRUE(settled());
    QApplication::sendPostedEvents();
    EXPECT_EQ(textfit::cutTexts(*window).toStdString(), "");
    aisetuptest::savePicture(*window, QStringLiteral("ai_setup_window_en"));
    aisetuptest::reloadTexts();
}

// On a 1280 x 800 screen the window (below its title bar) has its page
// area scroll for the page shown, not for the largest hidden one; the copy
// button lies inside it whole.
TEST_F(SetupWindowTest, the_page_area_makes_room_for_the_page_shown_not_the_largest_hidden_one)
{
    const int peer = startPeer();
    DeviceIteminfo *dev = addRecorder(1, QStringLiteral("NVR"), peer);
    dev->m_devicePage = menu({"chn_ai_fd", "ai_schedules"});
    window = std::make_unique<kvSetupWidget>(nullptr, env());
    window->resize(1280, 770);
    window->show();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    auto *scroll = window->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    auto *stack = window->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    auto *copy = window->findChild<QPushButton *>(QStringLiteral("m_pBtnCopyDev"));
    ASSERT_TRUE(scroll && stack && copy);
    ASSERT_EQ(stack->currentIndex(), 0);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    EXPECT_TRUE(window->rect().contains(QRect(copy->mapTo(window.get(), QPoint(0, 0)), copy->size())));
    aisetuptest::savePicture(*window, QStringLiteral("ai_setup_window_1280x800"));
    // The schedule keeps the room it asks for once shown.
    const int schedule = stack->count() - 1;
    stack->setCurrentIndex(schedule);
    QApplication::processEvents();
    EXPECT_GE(stack->minimumSizeHint().width(), stack->widget(schedule)->minimumSizeHint().width());
    stack->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_LT(stack->minimumSizeHint().width(), stack->widget(schedule)->minimumSizeHint().width());
}

} // namespace

namespace {

// ---- every function's settings to the recorder and back ----

// What the operator changes on a page before Save.
struct RoundTrip {
    const char *name;
    int function;
    const char *enableSwitch;
    const char *saveButton;
    const char *deleteAll; // pressed before the shape is drawn; null: none
    const char *shape;     // "rule_rect" or "rule_line"; null: the page has none
    // The mouse on the picture, in picture pixels.
    std::function<void(const aisetuptest::PictureMouse &)> draw;
    // The shape the recorder must keep.
    QJsonObject expected;
};

QPoint pictureOriginOf(QWidget *page)
{
    if (auto *fd = qobject_cast<kvSetupFDWidget *>(page))
        return fd->pictureOrigin();
    if (auto *canvas = qobject_cast<kvAiSetupCanvasPage *>(page))
        return canvas->pictureOrigin();
    if (auto *rules = qobject_cast<kvAiRuleSetupPage *>(page))
        return rules->pictureOrigin();
    return QPoint();
}

// The Set body the page would build now (from its values as loaded).
QJsonObject bodyOf(QWidget *page)
{
    if (auto *p = qobject_cast<kvSetupFDWidget *>(page))
        return p->getJsonObject();
    if (auto *p = qobject_cast<kvSetupPVDWidget *>(page))
        return p->getJsonObject();
    if (auto *p = qobject_cast<kvSetupRSDWidget *>(page))
        return p->getJsonObject();
    if (auto *p = qobject_cast<kvSetupHMWidget *>(page))
        return p->getJsonObject();
    if (auto *p = qobject_cast<kvSetupCDWidget *>(page))
        return p->getJsonObject();
    if (auto *p = qobject_cast<kvAiRuleSetupPage *>(page))
        return p->getHttpObject();
    return QJsonObject();
}

void clicks(const aisetuptest::PictureMouse &m, std::initializer_list<QPoint> points)
{
    for (const QPoint &p : points)
        m.click(p);
}

const auto kSquare = [](const aisetuptest::PictureMouse &m) {
    clicks(m, {{40, 40}, {200, 40}, {200, 160}, {40, 160}});
};

const RoundTrip kRoundTrips[] = {
    // The loaded area (100, 100) .. (900, 900) of 1000 x 1000, corner 1 at the
    // picture's (32, 24): ticked in its check box, then corner 1 dragged by the
    // part of its handle outside the box to the picture's (16, 12).
    {"FD", kvSetupWidget::FD, "m_BtnFDenable", "m_BtnFDsave", nullptr, "rule_rect",
     [](const aisetuptest::PictureMouse &m) {
         m.click({40, 32});
         m.drag({28, 20}, {16, 12});
     },
     aisetuptest::points({50, 50, 900, 100, 900, 900, 100, 900})},
    // Four clicks on an empty area of 1000 x 1000.
    {"PVD", kvSetupWidget::PVD, "m_BtnPVDenable", "m_BtnPVDsave", nullptr, "rule_rect", kSquare,
     aisetuptest::points({125, 166, 625, 166, 625, 666, 125, 666})},
    {"LPD", kvSetupWidget::LPD, "m_BtnPVDenable", "m_BtnPVDsave", nullptr, "rule_rect", kSquare,
     aisetuptest::points({125, 166, 625, 166, 625, 666, 125, 666})},
    // 640 x 480: two device units a picture pixel.
    {"HeatMap", kvSetupWidget::HeatMap, "m_BtnHMenable", "m_BtnHMsave", "m_BtnDeleteAll", "rule_rect", kSquare,
     aisetuptest::points({80, 80, 400, 80, 400, 320, 80, 320})},
    {"PID", kvSetupWidget::PID, "m_BtnEnable", "m_BtnSave", "m_BtnDeleteAll", "rule_rect", kSquare,
     aisetuptest::points({80, 80, 400, 80, 400, 320, 80, 320})},
    {"LCD", kvSetupWidget::LCD, "m_BtnEnable", "m_BtnSave", "m_BtnDeleteAll", "rule_line",
     [](const aisetuptest::PictureMouse &m) { m.drag({40, 40}, {200, 120}); },
     aisetuptest::points({80, 80, 400, 240})},
    {"CD", kvSetupWidget::CD, "m_BtnCDEnable", "m_BtnSave_3", "m_BtnDeleteAll_3", "rule_rect",
     [](const aisetuptest::PictureMouse &m) {
         clicks(m, {{60, 20}, {100, 20}, {120, 40}, {120, 80}, {100, 100}, {60, 100}, {40, 80}, {40, 40}});
     },
     aisetuptest::points({120, 40, 200, 40, 240, 80, 240, 160, 200, 200, 120, 200, 80, 160, 80, 80})},
    {"QD", kvSetupWidget::QD, "m_BtnCDEnable", "m_BtnSave_3", nullptr, nullptr, nullptr, QJsonObject()},
    {"RSD", kvSetupWidget::RSD, "m_BtnRSDenable", "m_BtnRSDsave", nullptr, nullptr, nullptr, QJsonObject()},
};

class SetupWindowRoundTrip : public setupwindowtest::Fixture, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(SetupWindowRoundTrip, what_the_operator_changes_on_the_page_the_recorder_keeps_and_gives_back)
{
    const RoundTrip &row = GetParam();
    const int peer = startPeer();
    addRecorder(1, QStringLiteral("NVR"), peer);
    makeWindow();
    click(1);
    ASSERT_TRUE(settled());
    window->selectFunction(row.function);
    ASSERT_TRUE(settled());
    QWidget *page = window->page(row.function);
    ASSERT_EQ(window->stack()->currentIndex(), row.function);
    auto *enable = page->findChild<KvAlarmConfigBtn *>(QLatin1String(row.enableSwitch));
    ASSERT_NE(enable, nullptr);
    ASSERT_TRUE(enable->isVisible());
    const bool before = enable->getBtnStatus();

    // The operator flips the switch, draws, saves.
    QTest::mouseClick(enable, Qt::LeftButton);
    if (row.deleteAll)
        QTest::mouseClick(page->findChild<QPushButton *>(QLatin1String(row.deleteAll)), Qt::LeftButton);
    QApplication::sendPostedEvents();
    page->repaint();
    if (row.draw) {
        row.draw(aisetuptest::PictureMouse{page, pictureOriginOf(page)});
        page->repaint();
    }
    aisetuptest::savePicture(*window, QStringLiteral("ai_setup_round_trip_%1").arg(QLatin1String(row.name)));
    QTest::mouseClick(page->findChild<QPushButton *>(QLatin1String(row.saveButton)), Qt::LeftButton);
    ASSERT_TRUE(saidLast("+" + aisetuptest::T(222)));
    ASSERT_TRUE(settled());

    auto shapeOf = [&](const QJsonObject &channel) {
        return channel.value("rule_info").toObject().value("rule_number1").toObject().value(row.shape).toObject();
    };
    QJsonObject sent;
    for (const auto &r : peers[0].requests())
        if (r.first == kvSetupWidget::requestPath(kvSetupWidget::rangeCode(row.function) + 2))
            sent = channelsOf(r.second).value("CH1").toObject();
    ASSERT_FALSE(sent.isEmpty()) << "no Set reached the recorder";
    EXPECT_EQ(sent.value("switch").toBool(), !before);
    if (row.shape)
        EXPECT_EQ(aisetuptest::compact(shapeOf(sent)), aisetuptest::compact(row.expected));

    // A reload shows what the recorder kept.
    window->selectFunction(row.function);
    ASSERT_TRUE(settled());
    EXPECT_EQ(enable->getBtnStatus(), !before);
    const QJsonObject back = channelsOf(bodyOf(page)).value("CH1").toObject();
    EXPECT_EQ(back.value("switch").toBool(), !before);
    if (row.shape)
        EXPECT_EQ(aisetuptest::compact(shapeOf(back)), aisetuptest::compact(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Functions, SetupWindowRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<RoundTrip> &info) { return std::string(info.param.name); });

} // namespace

namespace {

// ---- the edition's background on the window and its pages ----

struct EditionRow {
    const char *name;
    bool KvAppSettings::*flag; // null: no edition
    QColor background;
    bool lightTexts; // the pages' style sheet for light texts on a dark background
};

const EditionRow kEditionRows[] = {
    {"none", nullptr, QColor(214, 226, 236), false},
    {"first", &KvAppSettings::isDarvo, QColor(119, 119, 119), false},   // gold
    {"dark", &KvAppSettings::isCharcoal, QColor(73, 73, 73), true},     // slate
    {"last", &KvAppSettings::isCendrix, QColor(242, 225, 207), false}, // tangerine
};

class SetupWindowEdition : public setupwindowtest::Fixture, public ::testing::WithParamInterface<EditionRow> {
protected:
    void TearDown() override
    {
        if (GetParam().flag)
            KvAppSettings::instance()->*(GetParam().flag) = false;
        Fixture::TearDown();
    }
};

TEST_P(SetupWindowEdition, the_window_and_every_page_fill_their_background_with_the_edition_colour)
{
    const EditionRow &row = GetParam();
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    if (row.flag)
        settings->*(row.flag) = true;
    makeWindow();
    const QString lightTexts = QStringLiteral("QLabel{color:#ffffff;}QCheckBox{color:#ffffff;}");
    auto check = [&](QWidget *w, bool page) {
        EXPECT_TRUE(w->autoFillBackground()) << w->objectName().toStdString();
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            EXPECT_EQ(w->palette().color(g, QPalette::Window), row.background) << w->objectName().toStdString();
        EXPECT_EQ(w->styleSheet(), page && row.lightTexts ? lightTexts : QString()) << w->objectName().toStdString();
    };
    check(window.get(), false); // the window never takes the pages' style sheet
    for (int f = 0; f < kvSetupWidget::FunctionCount; ++f)
        check(window->page(f), true);
    window->stack()->setCurrentIndex(kvSetupWidget::CC);
    aisetuptest::savePicture(*window, QStringLiteral("ai_setup_window_edition_%1").arg(QLatin1String(row.name)));
}

INSTANTIATE_TEST_SUITE_P(Editions, SetupWindowEdition, ::testing::ValuesIn(kEditionRows),
                         [](const ::testing::TestParamInfo<EditionRow> &info) { return std::string(info.param.name); });

} // namespace
