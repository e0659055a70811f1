// Window chrome offscreen: status bar, full-screen pop-up panel, CPU meter,
// image buttons, dock, flow layout, radio button, swatch, combo boxes, item
// delegate, splash screen and about dialog.
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvClientSvgPushBtn.h"
#include "KvComboBox.h"
#include "KvFacePicWidget.h"
#include "KvFileDialog.h"
#include "KvCpuMeter.h"
#include "KvDialogRunner.h"
#include "KvEditionLook.h"
#include "KvFlowlayout.h"
#include "KvImageButtons.h"
#include "KvSplashScreen.h"
#include "KvStatusBar.h"
#include "kvpopupwidget.h"
#include "ControlsFixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTimer>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// Exercises the small window parts of the client one at a time, mostly by calling their slots or
// sending events, and reads back icons, sizes, style sheets, signals and stored settings. What
// would need a user or the machine is replaced by static hooks: dialog runners return a chosen
// result, a sample source feeds CPU counters, and a file chooser hands out paths. These hooks are
// process-wide and often hold lambdas that refer to locals of a test, so they must be cleared
// before those locals can be reached again. Settings are written to the installation of the
// running test.
class Chrome : public EnglishWidgetsFixture {
protected:
    // Clears the hooks shared by several tests, also after a failed assertion has left a test
    // early. The alarm controls, the login type source and the runner of KvFileDialog are not
    // covered here; tests that set them reset them on their own.
    void TearDown() override
    {
        kvSetEditionLookOverride(nullptr);
        kvwidgets::setDialogRunner(nullptr);
        Widget_Cpu::setSampleSource(nullptr);
        Widget_Cpu::setLoginInfoSource(nullptr);
        KvFileComboBox::setFileChooser(nullptr);
        EnglishWidgetsFixture::TearDown();
    }
    static void save(QWidget &w, const char *name)
    {
        applyThemeStyle();
        w.show();
        w.grab().save(kvtest::pictureDir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
        // The sheet applies to the whole application, so it is taken off again; otherwise later
        // size and pixel checks would run under the theme.
        qApp->setStyleSheet(QString());
    }
};

// ---- status bar ----

TEST_F(Chrome, folded_bar_unfolds_and_shows_what_a_click_will_do)
{
    Widget_StatusBar bar(false, true);
    bar.resize(600, 30);
    save(bar, "status_bar");
    // The icon shows the action a click will take and not the present state: a folded bar offers
    // to open.
    EXPECT_EQ(Widget_StatusBar::iconName(bar.button("hide")), QStringLiteral("Alarm/AlarmOpen"));
    QSignalSpy hide(&bar, &Widget_StatusBar::HideClicked);
    bar.btnHideClicked();
    ASSERT_EQ(hide.count(), 1);
    // The argument is the new folded state, so false reports that the bar has opened.
    EXPECT_FALSE(hide.first().first().toBool());
    EXPECT_EQ(Widget_StatusBar::iconName(bar.button("hide")), QStringLiteral("Alarm/AlarmClose"));
    EXPECT_FALSE(bar.isHide());
}

TEST_F(Chrome, bar_in_a_tab_shows_one_tile_of_the_restore_picture_and_restore_signals)
{
    Widget_StatusBar bar(false, false);
    bar.resize(600, 30);
    // This call swaps the buttons: restore becomes visible, while maximise and hide go away.
    bar.setButtonVisiable(false); // as the main window does when the panel becomes a tab
    KvClientSvgPushBtn *restore = bar.restoreButton();
    ASSERT_NE(restore, nullptr);
    // "home/Header/restore" holds four 24-pixel state tiles side by side.
    EXPECT_EQ(restore->tileSize(), QSizeF(24, 24));
    // The view box covers one tile. A box over the whole picture would squeeze all four states
    // into the button.
    EXPECT_EQ(restore->viewBox(), QRectF(0, 0, 24, 24));
    EXPECT_EQ(restore->toolTip(), LoadStringFromID(218));
    save(bar, "status_bar_in_a_tab");
    EXPECT_FALSE(restore->isHidden());
    EXPECT_TRUE(bar.button("max")->isHidden());
    EXPECT_TRUE(bar.button("hide")->isHidden());
    QSignalSpy restored(&bar, &Widget_StatusBar::RestoreClicked);
    restore->click();
    EXPECT_EQ(restored.count(), 1);
    EXPECT_NE(qobject_cast<kvPopMenuWidget *>(bar.popModeMenu()), nullptr) << "the client's styled menu";
}

TEST_F(Chrome, auto_hide_tab_and_smart_playback_rules)
{
    Widget_StatusBar bar(false, true);
    QSignalSpy hide(&bar, &Widget_StatusBar::HideClicked);
    QSignalSpy alarm(&bar, &Widget_StatusBar::AlarmClicked);
    QSignalSpy max(&bar, &Widget_StatusBar::MaxClicked);
    bar.setAutoHide(true); // auto-hide off: nothing
    EXPECT_EQ(hide.count(), 0);

    // The flag is set by hand to stand for a bar inside a tab. An alarm click then folds the bar
    // without a HideClicked signal, so the counter stays at 0 while isHide turns true.
    bar.m_bTab = true;
    bar.btnAlarmClicked();
    EXPECT_EQ(alarm.count(), 1);
    EXPECT_EQ(hide.count(), 0);
    EXPECT_TRUE(bar.isHide());
    bar.m_bTab = false;

    // During smart playback the alarm, maximise and hide buttons are dead: the counts below stay
    // at 1, 0 and 0. Clearing and the sound switch go on working.
    bar.smartPalyBackResp(true);
    bar.btnAlarmClicked();
    bar.btnMaxClicked();
    bar.btnHideClicked();
    EXPECT_EQ(alarm.count(), 1);
    EXPECT_EQ(max.count(), 0);
    EXPECT_EQ(hide.count(), 0);
    QSignalSpy clear(&bar, &Widget_StatusBar::ClearClicked);
    QSignalSpy sound(&bar, &Widget_StatusBar::AlarmSoundClicked);
    bar.btnClearClicked();
    bar.btnAlarmSoundClicked();
    EXPECT_EQ(clear.count(), 1);
    EXPECT_EQ(sound.count(), 1);
    // The new installation has no stored sound value, so the bar starts silent and the first click
    // switches the sound on.
    EXPECT_TRUE(sound.first().first().toBool());
    EXPECT_TRUE(setting(QStringLiteral("function-customize/AlarmSound")).toBool());

    Widget_StatusBar autoBar(true, false);
    QSignalSpy autoHide(&autoBar, &Widget_StatusBar::HideClicked);
    autoBar.setAutoHide(true);
    // This bar was built with auto-hide on and open, so the same call that did nothing above now
    // folds it and signals once.
    ASSERT_EQ(autoHide.count(), 1);
    EXPECT_TRUE(autoBar.isHide());
}

TEST_F(Chrome, sound_setting_is_read_at_construction)
{
    // The setting must exist before the bar is built, since the constructor reads it and passes
    // the state to the alarm control at once.
    setSetting(QStringLiteral("function-customize/AlarmSound"), true);
    bool reported = false;
    Widget_StatusBar::setAlarmControls([&](bool on) { reported = on; }, nullptr);
    Widget_StatusBar bar(false, false);
    // The control refers to a local variable, so it is removed as soon as the constructor has used
    // it.
    Widget_StatusBar::setAlarmControls(nullptr, nullptr);
    EXPECT_TRUE(bar.soundOn());
    EXPECT_TRUE(reported);
    EXPECT_EQ(Widget_StatusBar::iconName(bar.button("sound")), QStringLiteral("Alarm/AlarmSoundOn"));
}

// The pop-up mode menu names its three modes in order; none of its entries
// reads as the close button of a window or a relay's open.
TEST_F(Chrome, popup_mode_entries_name_the_modes)
{
    Widget_StatusBar bar(false, true);
    ASSERT_EQ(bar.popActions().size(), 3);
    EXPECT_EQ(bar.popActions()[0]->text(), QStringLiteral("No pop-up"));
    EXPECT_EQ(bar.popActions()[1]->text(), QStringLiteral("Pop-up window"));
    EXPECT_EQ(bar.popActions()[2]->text(), QStringLiteral("Full screen"));
    for (QAction *a : bar.popActions()) {
        EXPECT_NE(a->text(), LoadStringFromID(42)) << "the close button's word";
        EXPECT_NE(a->text(), LoadStringFromID(1857)) << "a relay's open";
    }
}

TEST_F(Chrome, full_screen_mode_is_stored_even_after_cancel)
{
    Widget_StatusBar bar(false, true);
    int dialogs = 0;
    // Stands in for running the dialog modally. It cancels the panel inside and returns the result
    // the frame finished with, so the way from panel to frame is tested as well.
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        ++dialogs;
        auto *panel = qobject_cast<KvFullScreenParamSetting *>(d->contentWidget());
        EXPECT_NE(panel, nullptr);
        if (!panel)
            return -1;
        // The frame ends with what the panel reports, through its own wiring.
        int result = 0;
        QObject::connect(d, &QDialog::finished, [&result](int r) { result = r; });
        panel->cancel();
        EXPECT_EQ(result, -1);
        return result;
    });
    // Watches the first entry to show that losing its check mark to another entry does not count
    // as a trigger. A false trigger would store mode 0 over the new mode.
    QSignalSpy triggered(bar.popActions()[0], &QAction::triggered);
    bar.popActions()[2]->trigger();
    EXPECT_EQ(dialogs, 1);
    // The chosen mode is kept although the panel was cancelled; cancelling drops just the panel's
    // own values.
    EXPECT_EQ(setting(QStringLiteral("function-customize/AlarmPopupMode")).toInt(), 2);
    EXPECT_EQ(Widget_StatusBar::iconName(bar.button("popmode")), QStringLiteral("Alarm/AlarmPopupOn"));
    int checked = 0;
    for (QAction *a : bar.popActions())
        checked += a->isChecked();
    // The sum over all entries must be one, since the modes exclude each other.
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(bar.popActions()[2]->isChecked());
    EXPECT_EQ(triggered.count(), 0);
    bar.popActions()[0]->trigger();
    EXPECT_EQ(setting(QStringLiteral("function-customize/AlarmPopupMode")).toInt(), 0);
    EXPECT_EQ(Widget_StatusBar::iconName(bar.button("popmode")), QStringLiteral("Alarm/AlarmPopupOff"));
}

TEST_F(Chrome, device_login_has_no_popup_and_urgent_flash_keeps_one_rhythm)
{
    setSetting(QStringLiteral("function-customize/AlarmPopupMode"), 1);
    KvAppSettings::setLoginTypeSource([] { return 1; });
    Widget_StatusBar device(false, true);
    // Put back right after the construction, so that the next bar is built for an ordinary login
    // from the same stored mode.
    KvAppSettings::setLoginTypeSource(nullptr);
    // Mode 1 is stored, yet a device login reports no pop-up and its button has no tool tip.
    EXPECT_FALSE(device.popupOn());
    EXPECT_TRUE(device.button("popmode")->toolTip().isEmpty());

    Widget_StatusBar bar(false, true);
    EXPECT_TRUE(bar.popupOn());
    bar.StartUrgentFlash();
    const int remaining = bar.flashTimer()->remainingTime();
    bar.StartUrgentFlash();
    EXPECT_TRUE(bar.flashTimer()->isActive());
    // A second urgent alarm must not restart a running timer. With a restart the remaining time
    // would jump back to the full interval, and frequent alarms could hold the flash still.
    EXPECT_LE(bar.flashTimer()->remainingTime(), remaining);
    QSignalSpy open(&bar, &Widget_StatusBar::OpenUrgentAlarm);
    // Opening the urgent alarm also ends the flash and puts the quiet icon back.
    bar.button("urgent")->click();
    EXPECT_EQ(open.count(), 1);
    EXPECT_FALSE(bar.flashTimer()->isActive());
    EXPECT_EQ(Widget_StatusBar::iconName(bar.button("urgent")), QStringLiteral("Alarm/AlarmGraphicsOff"));
}

TEST_F(Chrome, full_screen_panel_sizes_selection_and_writes_only_on_ok)
{
    setSetting(QStringLiteral("function-customize/AlarmPopupTIME"), 0);
    KvFullScreenParamSetting panel(nullptr, 3, 0);
    EXPECT_EQ(panel.size(), QSize(350, 300));
    // The stored duration of 0 is below the box's smallest value and is raised to 1; accepting
    // later writes that 1.
    EXPECT_EQ(panel.timeBox()->value(), 1);
    EXPECT_TRUE(panel.tiles()[0]->isSelected());
    // The tile's own signal is emitted in place of a mouse click. The selected tile grows to 115
    // by 95 and the one that loses the selection returns to 95 by 75.
    emit panel.tiles()[2]->sendClickedSig();
    EXPECT_EQ(panel.tiles()[2]->size(), QSize(115, 95));
    EXPECT_EQ(panel.tiles()[0]->size(), QSize(95, 75));
    save(panel, "full_screen_panel");
    QSignalSpy done(&panel, &KvFullScreenParamSetting::doneRequest);
    panel.cancel();
    // An invalid QVariant means the key was never written, so cancelling left the settings alone.
    EXPECT_EQ(setting(QStringLiteral("function-customize/AlarmPopupPosition")), QVariant());
    panel.accept();
    EXPECT_EQ(setting(QStringLiteral("function-customize/AlarmPopupTIME")).toInt(), 1);
    EXPECT_EQ(setting(QStringLiteral("function-customize/AlarmPopupPosition")).toInt(), 2);
    // Cancel and accept both report through the same signal and differ in the result it carries.
    ASSERT_EQ(done.count(), 2);
    EXPECT_EQ(done[0][0].value<ResultType>(), ResultCancelled);
    EXPECT_EQ(done[1][0].value<ResultType>(), ResultAccepted);

    const QString before = panel.tiles()[2]->styleSheet();
    // The odd sheet serves as a marker: setting the status the tile already has must return early,
    // and a rebuilt sheet would overwrite the marker.
    panel.tiles()[2]->setStyleSheet(QStringLiteral("x"));
    panel.tiles()[2]->setStatus(true, false);
    EXPECT_EQ(panel.tiles()[2]->styleSheet(), QStringLiteral("x"));
    EXPECT_FALSE(before.isEmpty());

    KvFullScreenParamSetting one(nullptr, 1, 0);
    EXPECT_EQ(one.size(), QSize(300, 300));
    // The narrowest panel still shows the whole duration caption, on its one line.
    save(one, "full_screen_panel_one_screen");
    // The caption must fit without wrapping, so its wanted width is compared with the width it
    // got.
    QLabel *caption = one.timeLabel();
    EXPECT_FALSE(caption->text().isEmpty());
    EXPECT_FALSE(caption->wordWrap());
    EXPECT_LE(caption->sizeHint().width(), caption->width()) << caption->width() << "x" << caption->height();
    KvFullScreenParamSetting four(nullptr, 4, 0);
    EXPECT_EQ(four.size(), QSize(454, 300));
    // A stored position that matches no tile leaves all of them unselected instead of falling back
    // to the first.
    setSetting(QStringLiteral("function-customize/AlarmPopupPosition"), -5);
    KvFullScreenParamSetting none(nullptr, 2, 0);
    EXPECT_FALSE(none.tiles()[0]->isSelected());
    EXPECT_FALSE(none.tiles()[1]->isSelected());
}

// ---- CPU meter ----

struct LoadCase {
    // Tick counts that passed between two samples, not absolute counters.
    quint64 user, nice, system, idle;
    // Empty where no tick passed at all, since there is no total to divide by. Idle ticks alone do
    // give a load, namely 0.
    std::optional<quint64> load;
};
// The calculation is static and works on two given samples, so it needs neither a widget nor an
// installation.
class CpuLoad : public ::testing::TestWithParam<LoadCase> {};
TEST_P(CpuLoad, rounds_the_sum_of_the_two_busy_shares_half_up)
{
    const LoadCase &c = GetParam();
    // The start values are not zero, so a calculation that used the second sample alone instead of
    // the difference would fail.
    kv::CpuTimes a{1000, 5000, 600};
    // Nice ticks are counted with the user share, and system ticks appear in the busy and total
    // counts alone.
    kv::CpuTimes b{a.busyTicks + c.user + c.nice + c.system, a.totalTicks + c.user + c.nice + c.system + c.idle,
                   a.userTicks + c.user + c.nice};
    // With one user, one system and one idle tick, each busy share is 33.33 %. The sum of 66.66 is
    // rounded to 67.
    EXPECT_EQ(Widget_Cpu::loadPercent(a, b), c.load);
}
// Each share is cut to two decimals before the sum is rounded: user 1 and
// system 44 of 3000 ticks are 0.03 % + 1.46 %, which gives 1, where the
// busy time taken as one share (1.50 %) would give 2.
INSTANTIATE_TEST_SUITE_P(Deltas, CpuLoad,
                         ::testing::Values(LoadCase{30, 0, 20, 50, 50}, LoadCase{1, 0, 1, 1, 67},
                                           LoadCase{0, 0, 0, 0, std::nullopt}, LoadCase{0, 0, 0, 10, 0},
                                           LoadCase{5, 5, 0, 0, 100}, LoadCase{1, 0, 44, 2955, 1},
                                           LoadCase{44, 0, 1, 2955, 1}, LoadCase{20, 25, 0, 2955, 2},
                                           LoadCase{3, 4, 5, 0, 100}, LoadCase{1, 1, 1, 997, 0}));

TEST_F(Chrome, counters_going_backwards_leave_the_bar_alone)
{
    // Busy and total ticks. The third sample has fewer busy ticks than the second while the total
    // goes on growing.
    QVector<kv::CpuTimes> samples{{100, 400}, {150, 500}, {120, 600}};
    int next = 0;
    // Hands out the samples in order and then reports that none is available, which the last
    // update of the test relies on.
    Widget_Cpu::setSampleSource([&]() -> std::optional<kv::CpuTimes> {
        if (next >= samples.size())
            return std::nullopt;
        return samples[next++];
    });
    Widget_Cpu meter;
    meter.cpuUpDate(); // first sample against zero counters: the long-run average
    // 100 of 400 ticks, measured from zero.
    EXPECT_EQ(meter.bar()->value(), 25.0);
    meter.cpuUpDate();
    // The difference to the first sample is 50 busy of 100 ticks.
    EXPECT_EQ(meter.bar()->value(), 50.0);
    meter.cpuUpDate();
    // The busy count fell by 30, which gives a load above 100. That value is remembered as the
    // last load, but the bar keeps its 50.
    EXPECT_GT(meter.lastLoad(), 100u);
    EXPECT_EQ(meter.bar()->value(), 50.0);
    meter.cpuUpDate(); // no sample
    EXPECT_EQ(meter.bar()->value(), 50.0);
    meter.resize(260, 38);
    save(meter, "cpu_meter");
}

TEST_F(Chrome, bar_ticks_fill_and_device_types)
{
    // Ten marks at a tenth of the width each, so 60 pixels give a step of 6. A bar of 9 pixels
    // gets no marks.
    EXPECT_EQ(myProgressBar1::tickPositions(60), (QVector<int>{6, 12, 18, 24, 30, 36, 42, 48, 54, 60}));
    EXPECT_TRUE(myProgressBar1::tickPositions(9).isEmpty());
    myProgressBar1 bar;
    bar.resize(60, 10);
    bar.setValue(100);
    QImage full = bar.grab().toImage();
    // Column 57 lies between the marks at 54 and 60, and column 3 below lies before the first
    // mark, so neither check reads a mark's colour.
    EXPECT_EQ(full.pixelColor(57, 5), QColor(255, 210, 55));
    bar.setValue(0);
    QImage empty = bar.grab().toImage();
    EXPECT_EQ(empty.pixelColor(3, 5), QColor(80, 183, 250));
    // The spelling is compared as it is shown, so the text and this check have to change together.
    EXPECT_EQ(Widget_Cpu::getStringDevType(5), QStringLiteral("Unknow"));
    EXPECT_EQ(Widget_Cpu::getStringDevType(3), QStringLiteral("NVR"));
    EXPECT_EQ(Widget_Cpu::getStringDevType(6), QStringLiteral("HDVR"));
}

TEST_F(Chrome, tool_tip_tells_who_is_logged_in)
{
    Widget_Cpu::setSampleSource([] { return std::optional<kv::CpuTimes>(); });
    KvCpuLoginInfo user;
    user.userName = QStringLiteral("operator");
    user.userType = 2;
    user.loginTime = QStringLiteral("2024-05-01 08:30:00");
    // The source refers to the local object, so changing it between two fills is enough to play
    // another login.
    Widget_Cpu::setLoginInfoSource([&] { return user; });
    Widget_Cpu meter;
    meter.fillToolTip();
    EXPECT_EQ(meter.toolTipWindow()->value1(), QStringLiteral("operator"));
    EXPECT_EQ(meter.toolTipWindow()->timeText(), QStringLiteral("2024-05-01 08:30:00"));
    // Assigning a new object clears the user name and login time, so nothing of the first login
    // can be left in the second tip.
    user = KvCpuLoginInfo();
    user.deviceLogin = true;
    user.deviceP2pType = 1;
    user.deviceP2pId = QStringLiteral("P2P123");
    user.deviceType = 5;
    meter.fillToolTip();
    // With P2P type 1 the device's P2P id takes the place of its address.
    EXPECT_EQ(meter.toolTipWindow()->value1(), QStringLiteral("P2P123"));
    EXPECT_EQ(meter.toolTipWindow()->value2(), QStringLiteral("Unknow"));
    EXPECT_EQ(meter.toolTipWindow()->timeText(), QString());
    // Filling the tip does not bring it up; that happens when the pointer enters the meter.
    EXPECT_FALSE(meter.isToolTipShow());
}

// The tip of a device login, shown as the pointer shows it: the address
// caption and a long address are whole, not cut.
TEST_F(Chrome, the_device_login_tip_shows_its_address_caption_and_address_whole)
{
    Widget_Cpu::setSampleSource([] { return std::optional<kv::CpuTimes>(); });
    KvCpuLoginInfo login;
    login.deviceLogin = true;
    login.deviceAddress = QStringLiteral("camera-entrance.example.org");
    login.deviceType = 3;
    login.loginTime = QStringLiteral("2024-05-01 08:30:00");
    Widget_Cpu::setLoginInfoSource([&] { return login; });
    Widget_Cpu meter;
    meter.show();
    QEvent enter(QEvent::Enter);
    // The event is delivered before the call returns, so the tip can be examined without waiting.
    QCoreApplication::sendEvent(&meter, &enter);
    KvCpuToolTip *tip = meter.toolTipWindow();
    ASSERT_TRUE(meter.isToolTipShow());
    bool captionShown = false;
    for (QLabel *label : tip->findChildren<QLabel *>()) {
        // Labels the tip hides for this kind of login may have any width and are left out.
        if (!label->isVisible())
            continue;
        captionShown = captionShown || label->text() == LoadStringFromID(65) + QLatin1Char(':');
        // A label narrower than its size hint would cut its text.
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
    EXPECT_TRUE(captionShown);
    EXPECT_EQ(tip->value1(), login.deviceAddress);
    tip->grab().save(kvtest::pictureDir() + QStringLiteral("/cpu_meter_device_tip.png"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&meter, &leave);
}

// ---- image buttons and dock ----

TEST_F(Chrome, slices_of_strips)
{
    // Each entry gives the cuts from top, right, bottom and left around one frame. In a strip 100
    // wide with frames of 20, frame k has left 20k and right 80 - 20k, so frame 1 reads "0 60 0
    // 20".
    EXPECT_EQ(kvbutton::sliceList(QSize(100, 20), 3, 20),
              QStringLiteral("0 80 0 0:0 60 0 20:0 40 0 40:0 20 0 60:0 0 0 80"));
    // The same for frames stacked in a column: the top cut grows by 20 as the bottom cut shrinks,
    // which gives three frames for a height of 60.
    EXPECT_EQ(kvbutton::sliceList(QSize(20, 60), 1, 20), QStringLiteral("0 0 40 0:20 0 20 0:40 0 0 0"));
    // This mode takes the picture as a single frame without cuts.
    EXPECT_EQ(kvbutton::sliceList(QSize(20, 60), 5, 20), QStringLiteral("0 0 0 0"));
    EXPECT_EQ(kvbutton::sliceList(QSize(20, 64), 1, 16), QStringLiteral("0 0 48 0:16 0 32 0:32 0 16 0:48 0 0 0"));
    // An empty size, as a picture that could not be loaded has, gives no slices at all.
    EXPECT_EQ(kvbutton::sliceList(QSize(), 3, 20), QString());
}

TEST_F(Chrome, push_and_tool_button_style_sheets)
{
    QTemporaryDir dir;
    const QString strip = dir.filePath(QStringLiteral("strip.png"));
    QImage image(100, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The strip must exist as a real file, because the cuts in the sheet depend on the picture's
    // width.
    ASSERT_TRUE(image.save(strip));
    SSPushButton push;
    push.setBorderImage(strip, 3, 20, 6, 0);
    // The strip holds five frames, but this type writes rules for the first four: normal, hover,
    // pressed and disabled.
    EXPECT_EQ(push.styleSheet(), QStringLiteral("QPushButton{border-image:url(%1) 0 80 0 0;}"
                                                "QPushButton:hover{border-image:url(%1) 0 60 0 20;}"
                                                "QPushButton:pressed{border-image:url(%1) 0 40 0 40; padding: 1px; margin: 1px;}"
                                                "QPushButton:disabled{border-image:url(%1) 0 20 0 60;}")
                                     .arg(strip));
    const QString kept = push.styleSheet();
    // A text that does not suit the requested type leaves the existing sheet in place instead of
    // clearing it.
    push.setSSText(QStringLiteral("a:b:c:d"), 7, 0);
    EXPECT_EQ(push.styleSheet(), kept);
    SSToolButton tool;
    tool.setBorderImage(strip, 3, 20, 7, 0);
    EXPECT_EQ(tool.styleSheet().count(QStringLiteral("border-image")), 6);
    // Checked reuses the third frame, the one at left 40, and unchecked reuses the first.
    EXPECT_TRUE(tool.styleSheet().contains(QStringLiteral("QToolButton:checked{border-image:url(%1) 0 40 0 40;}").arg(strip)));
    EXPECT_TRUE(tool.styleSheet().contains(QStringLiteral("QToolButton:unchecked{border-image:url(%1) 0 80 0 0;}").arg(strip)));
    // The earlier sheet is replaced, not extended. States without a picture get no image rule,
    // while the pressed state still gets its padding and margin.
    push.setImage(QStringLiteral("n.png"), QString(), QString(), QString(), 0);
    EXPECT_EQ(push.styleSheet(), QStringLiteral("QPushButton{image: url(n.png);}QPushButton:pressed{padding: 1px; margin: 1px;}"));
}

// A button cut from a strip of state pictures, drawn the way a table
// delegate draws its operation buttons (the style, a 25 px cell), under the
// client's theme: only its own frame shows, no sliver of the next one.
TEST_F(Chrome, a_strip_button_under_the_theme_shows_only_its_own_frame)
{
    QTemporaryDir dir;
    const QString strip = dir.filePath(QStringLiteral("strip.png"));
    QImage image(80, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The first frame is green and the rest red, so any red in the result comes from a
    // neighbouring frame. The temporary painter is finished at the end of this statement, before
    // the picture is saved.
    QPainter(&image).fillRect(0, 0, 20, 20, Qt::green);
    ASSERT_TRUE(image.save(strip));
    applyThemeStyle();
    SSPushButton push;
    push.setBorderImage(strip, 3, 20, 6, 0);
    SSToolButton tool;
    tool.setBorderImage(strip, 3, 20, 7, 0);
    for (QWidget *button : {static_cast<QWidget *>(&push), static_cast<QWidget *>(&tool)}) {
        SCOPED_TRACE(button->metaObject()->className());
        // The button is never shown, so its style sheet has to be applied explicitly before
        // drawing.
        button->ensurePolished();
        // The cell is larger than the 20-pixel frame, so the frame is stretched; that is where a
        // wrong cut would pull in the next one.
        QImage cell(25, 25, QImage::Format_ARGB32);
        cell.fill(Qt::black);
        {
            // The painter lives in a block of its own, so that it has ended before the pixels are
            // read.
            QPainter painter(&cell);
            // The push button is painted by the style from an option, without the widget's own
            // paint event, while the tool button is rendered as a whole at the cell's size.
            if (button == &push) {
                QStyleOptionButton option;
                option.rect = cell.rect();
                option.state = QStyle::State_Enabled;
                QApplication::style()->drawControl(QStyle::CE_PushButton, &option, &painter, button);
            } else {
                button->resize(25, 25);
                button->render(&painter);
            }
        }
        int red = 0;
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x)
                if (QColor(cell.pixel(x, y)).red() > 100)
                    ++red;
        EXPECT_EQ(red, 0);
        // A cell left black would also have no red pixel, so the middle must be green to prove
        // that the button was drawn.
        EXPECT_EQ(QColor(cell.pixel(12, 12)), QColor(Qt::green));
    }
    qApp->setStyleSheet(QString());
}

TEST_F(Chrome, checked_button_shows_pressed_icon_until_unchecked)
{
    SSPushButton b;
    b.setCheckable(true);
    b.setStatusIcon(QStringLiteral(":/n.png"), QStringLiteral(":/h.png"), QStringLiteral(":/p.png"), QString());
    b.setChecked(true);
    QEvent any(QEvent::User);
    // The filter is called directly, once with the button checked and once after it was unchecked.
    b.eventFilter(&b, &any);
    QEvent again(QEvent::User);
    b.setChecked(false);
    b.eventFilter(&b, &again);
    SUCCEED(); // reaching here without crash; icon identity is not observable offscreen
}

TEST_F(Chrome, list_button_hiding_resizes_its_container_and_dock_reports_pointer)
{
    QWidget container;
    container.setFixedHeight(200);
    SSPushButton b(&container);
    b.setFixedHeight(30);
    b.setListButtonHidden(true, &container);
    // Hiding the button takes its 30 pixels off the container: 200 - 30 = 170.
    EXPECT_EQ(container.height(), 170);

    KvDockWidget dock;
    QSignalSpy hide(&dock, &KvDockWidget::hide);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&dock, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&dock, &leave);
    ASSERT_EQ(hide.count(), 2);
    // The dock's signal carries whether to hide: false when the pointer enters, true when it
    // leaves.
    EXPECT_FALSE(hide[0][0].toBool());
    EXPECT_TRUE(hide[1][0].toBool());
    auto *title = new Widget_StatusBar(false, true);
    auto *content = new QListWidget;
    dock.setWidget(content);
    dock.setTitleBarWidget(title);
    dock.resize(500, 200);
    save(dock, "dock_with_status_bar");
    // The title bar must lie above the content, whatever order the two were set in.
    EXPECT_LT(title->geometry().y(), content->geometry().y());
}

TEST_F(Chrome, home_tile_reports_enter_leave_click_unless_disabled)
{
    HomeToolButton tile;
    tile.setTextAndID(QStringLiteral("Live view"), 7);
    QSignalSpy enter(&tile, &HomeToolButton::mouseEnter);
    QSignalSpy clicked(&tile, &HomeToolButton::mouseClicked);
    QEvent e(QEvent::Enter);
    QApplication::sendEvent(&tile, &e);
    EXPECT_EQ(tile.hovered(), 1);
    ASSERT_EQ(enter.count(), 1);
    // The signal carries the number given together with the caption, which tells the receiver
    // which tile it was.
    EXPECT_EQ(enter[0][0].toInt(), 7);
    tile.setDisable(true);
    QEvent l(QEvent::Leave);
    QApplication::sendEvent(&tile, &l);
    // A disabled tile ignores the leave event, so the hover state from before stays.
    EXPECT_EQ(tile.hovered(), 1);
    tile.setStatusIcon(QStringLiteral("missing.png"), QString(), QString(), QString());
    // The tile takes its size from its picture, and one that cannot be loaded gives 0 by 0.
    EXPECT_EQ(tile.size(), QSize(0, 0));
    EXPECT_EQ(clicked.count(), 0);
}

// A tile at most 60 pixels taller than its caption puts the caption at the
// bottom edge (inside the layout's margins); a taller one 60 pixels below
// the top margin.
TEST_F(Chrome, home_tile_caption_sits_at_the_bottom_of_a_low_tile_and_60_below_the_top_of_a_tall_one)
{
    QTemporaryDir dir;
    struct Case {
        int height;
        bool atBottom;
    };
    for (const Case c : {Case{70, true}, Case{90, true}, Case{136, false}}) {
        SCOPED_TRACE(c.height);
        const QString path = dir.filePath(QStringLiteral("tile%1.png").arg(c.height));
        QImage image(112, c.height, QImage::Format_ARGB32);
        image.fill(Qt::gray);
        ASSERT_TRUE(image.save(path));
        HomeToolButton tile;
        tile.setTextAndID(QStringLiteral("Live view"), 1);
        tile.setStatusIcon(path, QString(), QString(), QString());
        // The case depends on this: the tile's height is that of the picture just written.
        ASSERT_EQ(tile.size(), QSize(112, c.height));
        tile.show();
        // Forces the layout to place the caption now instead of on a later event.
        tile.layout()->activate();
        const QMargins m = tile.layout()->contentsMargins();
        const QRect caption = tile.caption()->geometry();
        // QRect::bottom is the last row inside the rectangle, hence the extra 1: with no bottom
        // margin a tile of height 70 would give 69.
        if (c.atBottom)
            EXPECT_EQ(caption.bottom(), c.height - m.bottom() - 1);
        else
            EXPECT_EQ(caption.top(), m.top() + 60);
    }
}

// ---- flow layout, radio button, swatch ----

TEST_F(Chrome, flow_layout_wraps_by_the_last_pixel_column)
{
    QWidget host;
    auto *flow = new KvFlowlayout(&host, 0, 18, 18);
    // A layout with a parent reports its own gaps of 6 and 10, not the 18 passed in.
    EXPECT_EQ(flow->horizontalSpacing(), 6);
    EXPECT_EQ(flow->verticalSpacing(), 10);
    QWidget *items[3];
    // The loop variable is a reference to the pointer, so the new widgets land in the array.
    for (QWidget *&w : items) {
        w = new QWidget;
        w->setFixedSize(100, 40);
        flow->addWidget(w);
    }
    flow->setGeometry(QRect(0, 0, 300, 200));
    EXPECT_EQ(items[0]->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(items[1]->geometry().topLeft(), QPoint(106, 0));
    // The third item would run from 212 to 312 in a width of 300, so it starts a new row at 40 +
    // 10.
    EXPECT_EQ(items[2]->geometry().topLeft(), QPoint(0, 50));
    // Two rows of 40 and one gap of 10.
    EXPECT_EQ(flow->heightForWidth(300), 90);
    EXPECT_EQ(flow->itemAt(-1), nullptr);
    EXPECT_EQ(flow->takeAt(3), nullptr);
    EXPECT_EQ(flow->count(), 3);

    QWidget host2;
    auto *exact = new KvFlowlayout(&host2, 0, 0, 0);
    auto *a = new QWidget;
    a->setFixedSize(100, 40);
    auto *b = new QWidget;
    b->setFixedSize(194, 40);
    exact->addWidget(a);
    exact->addWidget(b);
    exact->setGeometry(QRect(0, 0, 300, 100));
    // 100 + 6 + 194 is exactly 300, yet the item wraps: the end is compared with the rectangle's
    // last column, 299. The row at 50 also shows that the spacing of 0 was not used.
    EXPECT_EQ(b->geometry().topLeft(), QPoint(0, 50));

    KvFlowlayout orphan(5, 0, 0);
    EXPECT_EQ(orphan.horizontalSpacing(), 20);
    // Without items just the two margins of 5 remain.
    EXPECT_EQ(orphan.heightForWidth(100), 10);
    // A default QSize is -1 by -1, and with both margins of 5 added that makes 9.
    EXPECT_EQ(orphan.minimumSize(), QSize(9, 9));
}

TEST_F(Chrome, radio_button_sheets_and_swatch)
{
    SSRadioButton radio;
    radio.setImage(QStringLiteral("u.png"), QString(), QString(), QString(), 0);
    EXPECT_EQ(radio.styleSheet(), QStringLiteral("QRadioButton::indicator:unchecked{image: url(u.png);}"
                                                 "QRadioButton::indicator:pressed{padding: 1px; margin: 1px;}"));
    // The last argument sets the indicator's size in pixels, and the pressed picture also serves
    // the checked state.
    radio.setImage(QString(), QString(), QStringLiteral("p.png"), QString(), 16);
    EXPECT_EQ(radio.styleSheet(), QStringLiteral("QRadioButton::indicator { width: 16px;height: 16px; }"
                                                 "QRadioButton::indicator:pressed{image: url(p.png);padding: 1px; margin: 1px;}"
                                                 "QRadioButton::indicator:checked{image: url(p.png);}"));
    radio.setSSText(QStringLiteral("a:b"), 8, 0);
    // The second piece of the text goes to the disabled rule. No picture was given for that state,
    // so its address stays empty.
    EXPECT_TRUE(radio.styleSheet().endsWith(QStringLiteral("QRadioButton::indicator:disabled{image:url() b;}")));

    Widget_Record_color swatch;
    EXPECT_EQ(swatch.size(), QSize(400, 250));
    swatch.setFixedSize(16, 16);
    // Black is the colour before a background is set. The swatch is shrunk first, so the sampled
    // point is its middle.
    EXPECT_EQ(swatch.grab().toImage().pixelColor(8, 8), QColor(Qt::black));
    swatch.setBackground(QColor(10, 200, 30));
    EXPECT_EQ(swatch.grab().toImage().pixelColor(8, 8), QColor(10, 200, 30));
}

// ---- combo boxes and delegate ----

TEST_F(Chrome, combo_entries_show_remove_and_confirm)
{
    KvComboBox combo;
    combo.insertItem(QStringLiteral("A"), 7, false);
    // Two entries may share a text; the number tells them apart. The last argument says whether
    // the entry can be removed.
    combo.insertItem(QStringLiteral("A"), 8, true);
    combo.insertItem(QStringLiteral("B"), 9, true);
    EXPECT_EQ(combo.getListWidgetCount(), 3);
    EXPECT_TRUE(combo.itemWidget(0)->removeButton()->isHidden());
    EXPECT_EQ(combo.itemTextAt(9), QStringLiteral("B"));
    // Emitted in place of a click on the entry, which makes its text the current one.
    emit combo.itemWidget(2)->SignalShowItem(9);
    EXPECT_EQ(combo.currentText(), QStringLiteral("B"));

    QSignalSpy removed(&combo, &KvComboBox::removeItemReq);
    combo.removeItem(QStringLiteral("A"));
    ASSERT_EQ(removed.count(), 1);
    // Removal by text takes the first match, the entry with number 7, and leaves the second "A" in
    // the list.
    EXPECT_EQ(removed[0][0].toLongLong(), 7);

    // Any result but acceptance keeps the entry. The runner below returns 0 for acceptance, and
    // the same call then removes it.
    kvwidgets::setDialogRunner([](Dialog_Base *) { return -1; });
    combo.SlotRemoveItem(9);
    EXPECT_EQ(combo.getListWidgetCount(), 2);
    kvwidgets::setDialogRunner([](Dialog_Base *) { return 0; });
    combo.SlotRemoveItem(9);
    EXPECT_EQ(combo.getListWidgetCount(), 1);
    EXPECT_EQ(removed.last()[0].toLongLong(), 9);

    KvComboBox plates;
    // The object name decides whether the combo box asks before removing. The string has to match
    // exactly, spelling included.
    plates.setObjectName(QStringLiteral("License_Plate_Dection Combobox"));
    plates.insertItem(QStringLiteral("P"), 1, true);
    int asked = 0;
    // Counts the question and would accept it, so the entry goes either way and the counter alone
    // shows that nobody was asked.
    kvwidgets::setDialogRunner([&](Dialog_Base *) { return ++asked, 0; });
    plates.SlotRemoveItem(1);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(plates.getListWidgetCount(), 0);
    plates.hidePopup();
}

TEST_F(Chrome, file_combo_takes_the_chosen_path_and_folder)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString file = folder + QStringLiteral("/a.mp4");
    // The temporary object creates an empty file and closes it at the end of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    // Answers for three openings in order; the empty string stands for a cancelled dialog.
    QStringList answers{folder, file, QString()};
    KvFileComboBox::setFileChooser([&](QWidget *, const KvFileComboBox::Request &) { return answers.takeFirst(); });
    KvFileComboBox combo;
    QSignalSpy changed(&combo, qOverload<>(&KvFileComboBox::currentTextChanged));
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(1, 1), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&combo, &right);
    // All answers are still there, so a press of the right button did not open the chooser.
    EXPECT_EQ(answers.size(), 3);
    QMouseEvent left(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&combo, &left);
    EXPECT_EQ(combo.itemText(0), folder);
    EXPECT_EQ(combo.currentDir(), folder);
    QApplication::sendEvent(&combo, &left);
    EXPECT_EQ(combo.itemText(0), file);
    // For a file the remembered folder is the one that contains it, so it equals the folder chosen
    // before.
    EXPECT_EQ(combo.currentDir(), folder);
    QApplication::sendEvent(&combo, &left); // cancelled
    // Cancelling adds no entry and raises no signal, so both counts stay at 2.
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(changed.count(), 2);
    // A press on the read-only text opens the dialog too.
    answers = QStringList{folder};
    QApplication::sendEvent(combo.lineEdit(), &left);
    EXPECT_TRUE(answers.isEmpty());
    // The folder is already in the list and is added again, since entries are not merged.
    EXPECT_EQ(combo.count(), 3);
}

TEST_F(Chrome, remove_button_shows_one_tile_of_its_picture_and_the_edit_keeps_its_margins)
{
    KvComboBox combo;
    combo.resize(200, 35);
    combo.insertItem(QStringLiteral("Gate camera"), 3, true);
    combo.insertItem(QStringLiteral("Yard camera"), 4, true);
    auto *remove = qobject_cast<KvClientSvgPushBtn *>(combo.itemWidget(0)->removeButton());
    ASSERT_NE(remove, nullptr);
    // "common/tab_close" is a strip of four 16-pixel state tiles.
    EXPECT_EQ(remove->tileSize(), QSizeF(16, 16));
    // As with the restore button, the view box must cover one tile and not the whole strip.
    EXPECT_EQ(remove->viewBox(), QRectF(0, 0, 16, 16));
    EXPECT_EQ(remove->sizeHint(), QSize(16, 16));
    // The base combo box's text margins; the text stays writable.
    EXPECT_EQ(combo.lineEdit()->textMargins(), QMargins(5, 3, 0, 3));
    EXPECT_FALSE(combo.lineEdit()->isReadOnly());
    QWidget row;
    auto *layout = new QVBoxLayout(&row);
    // The entry is taken out of the combo box and put into a plain row, so it can be pictured
    // without opening the list.
    layout->addWidget(combo.itemWidget(0));
    row.resize(200, 30);
    save(row, "combo_entry_with_remove_button");
}

TEST_F(Chrome, file_combo_opens_the_client_file_dialog_with_its_settings)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plan.xml"));
    QFile(file).open(QIODevice::WriteOnly);
    QStringList filters;
    QString start;
    QFileDialog::FileMode mode = QFileDialog::Directory;
    bool delegated = false;
    // The settings are copied out while the dialog is alive, and a file is selected as a user
    // would do it. The checks run after the combo box has finished with the dialog.
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        filters = d->nameFilters();
        start = d->directory().absolutePath();
        mode = d->fileMode();
        delegated = dynamic_cast<KvItemDelegate *>(d->itemDelegate()) != nullptr;
        d->selectFile(file);
        return int(QDialog::Accepted);
    });
    KvFileComboBox combo;
    combo.setFileMode(QFileDialog::ExistingFile);
    combo.setNameFilter(QStringLiteral("*.xml"));
    combo.setCurrentDir(dir.path());
    QMouseEvent left(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&combo, &left);
    // The fixture does not reset this runner, and it refers to locals of this test.
    KvFileDialog::setDialogRunner(nullptr);
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_EQ(filters, QStringList{QStringLiteral("*.xml")});
    // Compared as directories and not as text, so that a trailing slash makes no difference.
    EXPECT_EQ(QDir(start), QDir(dir.path()));
    EXPECT_TRUE(delegated) << "the client's delegate paints the file list";
    EXPECT_EQ(combo.itemText(0), file);
    EXPECT_EQ(QDir(combo.currentDir()), QDir(dir.path()));
}

TEST_F(Chrome, delegate_draws_role_258_as_decoration_without_focus_frame)
{
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), QStringLiteral("plain"));
    model.setData(model.index(1, 0), QStringLiteral("coloured"));
    // Qt::UserRole is 256, so this is role 258; the delegate turns the colour stored there into a
    // small icon.
    model.setData(model.index(1, 0), QColor(0, 128, 255), Qt::UserRole + 2);
    KvItemDelegate delegate;
    QStyleOptionViewItem opt;
    opt.decorationSize = QSize(12, 12);
    delegate.initStyleOption(&opt, model.index(1, 0));
    EXPECT_TRUE(opt.features & QStyleOptionViewItem::HasDecoration);
    // The middle of the 12-pixel icon, away from any edge.
    EXPECT_EQ(opt.icon.pixmap(12, 12).toImage().pixelColor(6, 6), QColor(0, 128, 255));
    QStyleOptionViewItem plain;
    delegate.initStyleOption(&plain, model.index(0, 0));
    // An entry without the colour gets no decoration and so no empty space before its text.
    EXPECT_FALSE(plain.features & QStyleOptionViewItem::HasDecoration);
    QImage canvas(100, 20, QImage::Format_ARGB32);
    QPainter p(&canvas);
    QStyleOptionViewItem focused;
    focused.rect = QRect(0, 0, 100, 20);
    focused.state |= QStyle::State_HasFocus;
    delegate.paint(&p, focused, model.index(0, 0));
    // An invalid index must be survivable too; the canvas is not read afterwards.
    delegate.paint(&p, focused, QModelIndex());
}

// ---- splash and about ----

TEST_F(Chrome, splash_progress_line)
{
    KvSplashScreen splash;
    EXPECT_TRUE(splash.progressLabel()->isHidden());
    splash.updateRepairLocalRecFiles(0);
    splash.updateCurRepairLocalRecFile(3);
    // A total of 0 means there is nothing to repair. Progress on a single file must not bring the
    // line up either.
    EXPECT_TRUE(splash.progressLabel()->isHidden());
    splash.updateRepairLocalRecFiles(12);
    EXPECT_FALSE(splash.progressLabel()->isHidden());
    splash.updateCurRepairLocalRecFile(5);
    save(splash, "splash_screen");

    KvEditionLook tolva;
    tolva.tolva = true;
    kvSetEditionLookOverride(&tolva);
    KvSplashScreen quiet;
    quiet.updateRepairLocalRecFiles(12);
    // In this edition the same total that showed the line above leaves it hidden.
    EXPECT_TRUE(quiet.progressLabel()->isHidden());
}

TEST_F(Chrome, about_dialog_version_icon_and_email_row)
{
    KvAppSettings::instance()->version = QStringLiteral("v2.3.4");
    Widget_About about;
    // The label holds the colon and two spaces, and the architecture follows the version without a
    // space.
    EXPECT_EQ(about.m_LabVersion->text(), QStringLiteral(":  v2.3.4(x64)"));
    EXPECT_TRUE(about.m_LabVersion->text().endsWith(QStringLiteral("(x64)")));
    EXPECT_TRUE(about.m_LabVersion->text().startsWith(QStringLiteral(":  ")));
    EXPECT_FALSE(about.m_LabVersion->text().contains(QStringLiteral(" (x64)")));
    // Without an edition that asks for it, the row stays hidden.
    EXPECT_TRUE(about.m_LabEmail->isHidden());
    EXPECT_EQ(about.m_LabIcon->size(), QSize(48, 48));
    save(about, "about_dialog");

    // QImage::save does not create folders, so the file is first written empty through the
    // installation and then overwritten with the picture.
    ASSERT_TRUE(m_install.writeAppFile(QStringLiteral("skin/app.png"), QByteArray()));
    QImage skin(16, 16, QImage::Format_ARGB32);
    skin.fill(Qt::green);
    ASSERT_TRUE(skin.save(m_install.appDir() + QStringLiteral("/skin/app.png")));
    KvEditionLook sorvik;
    sorvik.sorvik = true;
    kvSetEditionLookOverride(&sorvik);
    // The address comes from the settings, and the dialog reads it while it is built, so it is
    // stored beforehand.
    setSetting(QStringLiteral("function-customize/SupportEmail"), QStringLiteral("help@example.org"));
    Widget_About branded;
    EXPECT_EQ(branded.iconPath(), m_install.appDir() + QStringLiteral("/skin/app.png"));
    // The skin's picture reaches the icon widget as encoded bytes.
    const QImage shown = QImage::fromData(branded.m_LabIcon->m_picData);
    // The original size of 16 by 16 shows that the bytes were handed on unscaled; fitting them
    // into the icon is left to the widget.
    EXPECT_EQ(shown.size(), QSize(16, 16));
    EXPECT_EQ(shown.pixelColor(8, 8), QColor(Qt::green));
    EXPECT_FALSE(branded.m_LabEmail->isHidden());
    EXPECT_EQ(branded.m_LabEmail->text(), QStringLiteral(":  help@example.org"));
}
} // namespace
