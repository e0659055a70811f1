// The event centre in the shell: the alarm dock holds it, the bar's buttons
// switch its view, clearing the alarms clears its details, and the window's
// hide signals reach its alarm groups. The urgent alarm list lives with the
// main window and receives the devices' immediate alarms.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Alarm.h"
#include "Dialog_Base.h"
#include "KvAppAlarmEngine.h"
#include "KvAppDeviceHooks.h"
#include "KvAlarmLinkageEnv.h"
#include "KvAlarmVideoFullScreen.h"
#include "kvChannelData.h"
#include "KvStatusBar.h"
#include "KvWindBase.h"
#include "KvAlarmEventModel.h"
#include "KvAlarmEventProxy.h"
#include "MainWindow.h"
#include "ShellTestInstall.h"
#include "Widget_Alarm_Event.h"
#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Drives a real MainWindow per test through its bar slots and signals, then reads the result back
// from the alarm widgets and the alarm engine. Alarms enter by three routes: rows added to the
// engine, urgent reports sent through KvAppDeviceHooks, and a pop-up requested straight from the
// engine. The engine, the urgent list pointer, the dialog runner and the linkage environment are
// reached statically rather than through a window. A test that installs its own runner or
// environment therefore has to put back null before its locals go out of scope.
class AlarmCentreShell : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shelltest::useTestInstall(); }
};

TEST_F(AlarmCentreShell, dock_buttons_switch_the_view_and_clear_empties_the_details)
{
    MainWindow window;
    Widget_Alarm_Event *centre = window.alarmEventCentre();
    ASSERT_NE(centre, nullptr);
    alarm_tablemodel *engine = alarm_tablemodel::getATModel();
    // The engine is shared, so rows left by an earlier test would break the count of exactly one
    // row below.
    engine->clearList();
    AlarmCache hdd;
    hdd.type = ALARM_HDD;
    hdd.state = 1;
    hdd.time = QDateTime::currentDateTime();
    engine->addAlarmRow(new alarm_modelitem(nullptr, hdd, nullptr));

    window.btnMaxClicked();
    EXPECT_TRUE(centre->isFullView());
    window.btnRestoreClicked();
    EXPECT_FALSE(centre->isFullView());
    // Maximised a second time so that hiding starts from the full view; otherwise the check after
    // it would pass without hiding doing anything.
    window.btnMaxClicked();
    window.btnHideClicked(false);
    EXPECT_FALSE(centre->isFullView());

    QTableView *table = centre->table();
    ASSERT_EQ(table->model()->rowCount(), 1);
    // Emitting the view's signal stands in for a mouse click. The details must be filled first, or
    // the null check after the clear would prove nothing.
    emit table->clicked(table->model()->index(0, KvAlarmEventModel::TextColumn));
    ASSERT_NE(centre->currentItem(), nullptr);
    window.btnClearClicked();
    EXPECT_EQ(centre->currentItem(), nullptr);
    EXPECT_TRUE(engine->rows().isEmpty());
}

TEST_F(AlarmCentreShell, hide_signals_reach_the_io_and_pir_boxes)
{
    MainWindow window;
    Widget_Alarm_Event *centre = window.alarmEventCentre();
    ASSERT_NE(centre, nullptr);
    centre->setWidgetShow(true);
    centre->show();
    // Finds a box by its caption in the loaded language, so the lookup holds for any translation;
    // null when no box carries the text.
    auto boxFor = [centre](int textId) -> QCheckBox * {
        for (QCheckBox *b : centre->findChildren<QCheckBox *>())
            if (b->text() == LoadStringFromID(textId))
                return b;
        return nullptr;
    };
    QCheckBox *io = boxFor(5);
    QCheckBox *pir = boxFor(186);
    ASSERT_TRUE(io && pir);
    // isHidden() reads the box's own hide flag. isVisible() would also depend on whether the
    // parent widgets are shown.
    EXPECT_FALSE(io->isHidden());
    emit window.HideIoAlarm();
    EXPECT_TRUE(io->isHidden());
    EXPECT_FALSE(pir->isHidden());
    emit window.HidePirAlarm();
    EXPECT_TRUE(pir->isHidden());
    // A hidden box keeps its groups in the filter.
    EXPECT_TRUE(io->isChecked());
}

} // namespace

namespace {

TEST_F(AlarmCentreShell, disk_alarms_of_a_device_reach_the_urgent_list_once_per_kind)
{
    MainWindow window;
    Dialog_Alarm *list = KvWindBase::Alarmdialog;
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isHidden());
    // Top right under the title bar, also after a resize.
    window.show();
    window.resize(window.width() - 100, window.height());
    // Lets pending resize and layout events run before the position is read.
    QApplication::processEvents();
    EXPECT_EQ(list->pos(), QPoint(window.width() - Dialog_Alarm::kWidth - 1, 58));

    KvAppDeviceHooks hooks;
    ASSERT_TRUE(hooks.hasAlarmDialog());
    QSignalSpy flashes(list, &Dialog_Alarm::urgentAlarmSig);
    DeviceIteminfo device;
    hooks.addUrgentAlarm(QStringLiteral("2026-05-06 10:00:00"), QStringLiteral("NVR"), QStringLiteral("Disk"),
                         QStringLiteral("first"), &device);
    hooks.addUrgentAlarm(QStringLiteral("2026-05-06 10:00:05"), QStringLiteral("NVR"), QStringLiteral("Disk"),
                         QStringLiteral("second"), &device);
    // Both reports share device and kind: two signals, but one row, which carries the later text
    // "second".
    EXPECT_EQ(flashes.size(), 2);
    ASSERT_EQ(list->alarms().size(), 1);
    EXPECT_EQ(list->alarms().front().alarmInfo, QStringLiteral("second"));

    // The status bar's urgent indicator opens the list (once, however often connected).
    int openings = 0;
    // The runner replaces the dialog's own run, so the test counts openings and gets the closed
    // result at once without an operator.
    Dialog_Alarm::setRunner([&](Dialog_Base &, AlarmListDialog &) {
        ++openings;
        return Dialog_Alarm::kClosedResult;
    });
    auto *bar = window.findChild<Widget_StatusBar *>();
    ASSERT_NE(bar, nullptr);
    emit bar->OpenUrgentAlarm();
    // The lambda refers to the local counter, so it must not stay installed after this test.
    Dialog_Alarm::setRunner(nullptr);
    EXPECT_EQ(openings, 1);
    EXPECT_TRUE(list->alarms().isEmpty());
}

TEST_F(AlarmCentreShell, no_urgent_list_without_a_main_window)
{
    {
        MainWindow window;
        EXPECT_NE(KvWindBase::Alarmdialog, nullptr);
    }
    // The inner scope has destroyed the window, and the static pointer must be null again, since
    // the hooks report from it whether a list exists.
    EXPECT_EQ(KvWindBase::Alarmdialog, nullptr);
    KvAppDeviceHooks hooks;
    EXPECT_FALSE(hooks.hasAlarmDialog());
}

} // namespace

namespace {

class FullScreenModeEnv : public KvAlarmLinkageEnv {
public:
    int popupMode() override { return 2; }
};

TEST_F(AlarmCentreShell, pop_up_mode_2_shows_the_alarm_channel_full_screen_until_the_screens_close)
{
    MainWindow window;
    kvappalarm::install(window);
    FullScreenModeEnv env;
    // Set after the install, so that mode 2 is in force when the pop-up is requested.
    KvAlarmLinkageEnv::set(&env);
    alarm_tablemodel *engine = alarm_tablemodel::getATModel();
    kvChannelData node;
    node.setTreeItemName(QStringLiteral("Gate"));
    AlarmCache motion;
    motion.type = ALARM_MOTION;
    motion.state = 1;
    motion.time = QDateTime::currentDateTime();
    // This row stays on the stack: it is handed to the pop-up call and never added to the engine's
    // list.
    alarm_modelitem row(nullptr, motion, &node);
    engine->frlprAlarmPopup(&node, &row, QJsonObject());
    KvAlarmVideoFullScreen *screen = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *s = qobject_cast<KvAlarmVideoFullScreen *>(w))
            screen = s;
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->getChannel(), &node);

    // Closing the alarm screens destroys the full-screen video.
    QPointer<KvAlarmVideoFullScreen> watched(screen);
    // No events are processed before the next check, so the screen has to be destroyed within this
    // call; a deferred delete would fail it.
    engine->CloseAlarmScreen();
    EXPECT_TRUE(watched.isNull());
    // The environment is a local object, so the static pointer to it is dropped before it dies.
    KvAlarmLinkageEnv::set(nullptr);
    kvappalarm::stopIntake();
}

} // namespace
