// The live view's face alarm panel: its widest size by the main window, the
// width steps on the title bar's minimise and maximise, auto-hide after the
// mouse left, and the alarm configuration button by login and right.
#include "KvAppSettings.h"
#include "KvCurUserRight.h"
#include "KvFaceAlarmReport.h"
#include "KvNumberedTexts.h"
#include "KvTestSupport.h"
#include "KvUser.h"
#include "Model_ServiceLocator.h"

#include <QEvent>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QSplitter>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test gets a fresh plain widget that stands in for the main window, so the panel can be
// tested without building the real one. The login type and the current user are global, so they
// are put back after each test.
class FaceReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook captures this fixture, so TearDown has to drop it before the fixture is
        // destroyed.
        KvFaceAlarmReport::hooks().isMainWindow = [this](QWidget *top) { return top == &mainWindow; };
        Model_ServiceLocator::kv_nLoginType = 0;
    }
    void TearDown() override
    {
        KvFaceAlarmReport::resetHooks();
        Model_ServiceLocator::kv_nLoginType = 0;
        // The users a test sets live on its stack, so none may stay current for the next test.
        Model_ServiceLocator::setCurUser(nullptr);
    }
    // sendEvent delivers at once, so a test can check the timer on the next line without running
    // an event loop.
    static void send(QWidget *w, QEvent::Type type)
    {
        QEvent e(type);
        QCoreApplication::sendEvent(w, &e);
    }
    QWidget mainWindow;
};

TEST_F(FaceReport, widest_size_follows_the_main_window)
{
    // The step lies between 1280 and 1281: up to 1280 the panel may be 540 wide, from 1281 on 800.
    // The limit is read straight after construction, so the window has to be resized first.
    const std::pair<int, int> cases[] = {{1280, 540}, {1281, 800}, {1920, 800}, {1024, 540}};
    for (const auto &c : cases) {
        mainWindow.resize(c.first, 700);
        KvFaceAlarmReport report(&mainWindow);
        EXPECT_EQ(report.maximumWidth(), c.second) << c.first;
        EXPECT_EQ(report.minimumWidth(), 266);
    }
    // Not the main window: no limit is set.
    QWidget other;
    // At 1281 the main window would give 800, so an unlimited width shows that the hook's answer
    // decides, not the size.
    other.resize(1281, 700);
    KvFaceAlarmReport loose(&other);
    EXPECT_EQ(loose.maximumWidth(), QWIDGETSIZE_MAX);
}

struct StepCase {
    int from;
    bool toSmaller;
    int to;
};

TEST_F(FaceReport, title_bar_requests_map_the_width_between_the_two_spans)
{
    // The spans 266 to 800 and 266 to 540 share their lower end: 800 and 540 map to each other,
    // and 266 stays 266 both ways.
    const StepCase cases[] = {{800, true, 540}, {540, false, 800}, {266, true, 266}, {266, false, 266}};
    for (const StepCase &c : cases) {
        QSplitter splitter;
        splitter.resize(1800, 600);
        auto *grid = new QWidget;
        splitter.addWidget(grid);
        auto *report = new KvFaceAlarmReport;
        splitter.addWidget(report);
        // Outside the main window the panel gets no limit of its own, so the test sets the wide
        // one.
        report->setMaximumWidth(800);
        splitter.show();
        // The sizes must add up to the width without the handle, else the splitter shares out the
        // difference and the panel misses its starting width.
        const int total = splitter.width() - splitter.handleWidth();
        splitter.setSizes({total - c.from, c.from});
        ASSERT_EQ(report->width(), c.from);
        c.toSmaller ? report->WinBaseMinRequestSlot() : report->WinBaseMaxRequestSlot();
        EXPECT_EQ(report->width(), c.to) << c.from;
        // The limit changes even where the width does not: from 266 a minimise keeps 266 but
        // lowers the maximum to 540.
        EXPECT_EQ(report->maximumWidth(), c.toSmaller ? 540 : 800);
    }
}

TEST_F(FaceReport, width_requests_change_nothing_without_an_enabled_splitter_handle)
{
    QSplitter splitter;
    splitter.resize(1800, 600);
    splitter.addWidget(new QWidget);
    auto *report = new KvFaceAlarmReport;
    splitter.addWidget(report);
    report->setMaximumWidth(800);
    splitter.show();
    splitter.setSizes({splitter.width() - splitter.handleWidth() - 800, 800});
    ASSERT_EQ(report->width(), 800);
    // Handle 1 is the one between the two widgets; a splitter keeps handle 0 hidden.
    splitter.handle(1)->setEnabled(false);
    report->WinBaseMinRequestSlot();
    EXPECT_EQ(report->width(), 800);
    EXPECT_EQ(report->maximumWidth(), 800);

    // The same request with a parent that is no splitter; 700 lies above 540, so a step would
    // show.
    QWidget plain;
    KvFaceAlarmReport alone(&plain);
    alone.resize(700, 200);
    alone.WinBaseMinRequestSlot();
    EXPECT_EQ(alone.width(), 700);
}

TEST_F(FaceReport, leaving_hides_after_three_seconds_in_auto_hide_or_full_screen)
{
    KvFaceAlarmReport report;
    QSignalSpy hidden(&report, &KvFaceAlarmReport::HideFaceReport);
    send(&report, QEvent::Leave);
    EXPECT_TRUE(report.hideTimer().isActive());
    // The interval is checked instead of waited for; no event loop runs here, so HideFaceReport
    // stays at zero to the end.
    EXPECT_EQ(report.hideTimer().interval(), 3000);
    send(&report, QEvent::Enter);
    EXPECT_FALSE(report.hideTimer().isActive());

    QSignalSpy layout(&report, &KvFaceAlarmReport::Adjustlayout);
    report.SetSolidOrDynamic();
    ASSERT_EQ(layout.count(), 1);
    EXPECT_EQ(layout.first().first().toInt(), 1);
    send(&report, QEvent::Leave);
    EXPECT_FALSE(report.hideTimer().isActive()); // fixed, not full screen

    // Full screen starts the countdown without another Leave, even for a fixed panel, and ending
    // it stops the countdown.
    report.SetFullScreen(true);
    EXPECT_TRUE(report.hideTimer().isActive());
    report.SetFullScreen(false);
    EXPECT_FALSE(report.hideTimer().isActive());
    send(&report, QEvent::Leave);
    EXPECT_FALSE(report.hideTimer().isActive());
    report.SetSolidOrDynamic();
    EXPECT_EQ(layout.last().first().toInt(), 0);
    EXPECT_EQ(hidden.count(), 0);
}

TEST_F(FaceReport, configuration_button_needs_a_local_login_and_the_right)
{
    KvUser admin(QStringLiteral("admin"), 0);
    KvUser limited(QStringLiteral("guard"), 1);
    limited.AlarmConfig = false;
    struct Case {
        int login;
        KvUser *user;
        bool shown;
    } cases[] = {{0, &admin, true}, {1, &admin, false}, {0, &limited, false}, {0, nullptr, false}};
    for (const Case &c : cases) {
        Model_ServiceLocator::kv_nLoginType = c.login;
        Model_ServiceLocator::setCurUser(c.user);
        KvFaceAlarmReport report;
        // The panel itself is never shown, so isVisible would be false in every case; isHidden
        // tells the button's own state.
        EXPECT_EQ(!report.setupButton()->isHidden(), c.shown) << c.login;
        QSignalSpy open(&report, &KvFaceAlarmReport::OpenAlarmConfigReq);
        // click() also works on a hidden button that is enabled, so a count of zero shows that
        // more than the hiding holds the request back.
        report.setupButton()->click();
        EXPECT_EQ(open.count(), c.shown ? 1 : 0);
        EXPECT_TRUE(report.fixButton()->isHidden());
    }
}

TEST_F(FaceReport, ground_follows_the_first_edition_flag_that_is_set)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    const struct {
        std::vector<bool KvAppSettings::*> flags;
        QColor ground;
    } cases[] = {
        {{}, QColor(213, 230, 239)},
        {{&KvAppSettings::isGarrow}, QColor(193, 193, 193)},
        {{&KvAppSettings::isRuskel}, QColor(83, 83, 83)},
        {{&KvAppSettings::isPellum}, QColor(227, 210, 238)},
        {{&KvAppSettings::isRastov}, QColor(242, 225, 207)},
        {{&KvAppSettings::isDarvo}, QColor(119, 119, 119)},
        {{&KvAppSettings::isDarvo, &KvAppSettings::isPellum}, QColor(227, 210, 238)},
    };
    // The flags are set before the panel is built and cleared before the checks, so a failure
    // leaves none set in the shared settings. In the last case two are set and isPellum wins over
    // isDarvo.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ground.name().toStdString());
        for (auto flag : c.flags)
            settings->*flag = true;
        KvFaceAlarmReport report;
        for (auto flag : c.flags)
            settings->*flag = false;
        // A palette holds a separate colour for each group, so a ground set for the active one
        // alone would fail here.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            EXPECT_EQ(report.palette().color(group, QPalette::Window), c.ground);
        EXPECT_TRUE(report.autoFillBackground());
    }
}

TEST_F(FaceReport, picture_of_the_panel)
{
    KvFaceAlarmReport report;
    report.resize(266, 300);
    report.show();
    report.grab().save(kvtest::pictureDir() + QStringLiteral("/capture_face_report.png"));
    EXPECT_EQ(report.list()->objectName(), QStringLiteral("listWidget"));
}

} // namespace
