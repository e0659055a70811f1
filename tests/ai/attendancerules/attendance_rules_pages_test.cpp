// The pages of the attendance settings window on their own: basic rules,
// overtime with its week grid, the tile layout, the holiday calendar rules
// and the leave-type translation.
#include "AttendanceRulesAids.h"

#include "Attendance_BasicSetupWidget.h"
#include "Attendance_HolidaySetupWidget.h"
#include "Attendance_WorkOvertimeSetupWidget.h"
#include "KvAttendancelayout.h"
#include "KvSettingsInstall.h"
#include "kvAttendanceScheduleFrame.h"
#include "kvLeaveTranslation.h"

#include <QApplication>
#include <cmath>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimeEdit>

namespace {

// Fixture shared by the cases below. Its SetUp runs before a test body builds its page or grid, so
// the widgets are created with the stub texts and the prepared look already in place. Under the
// stub texts an id shows as T and its number, which is why the tests can expect "T1710" or
// "T1729".
class RulesPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        rulestest::useTexts();
        rulestest::prepareLook();
        // A notice left by an earlier test would otherwise be read as this test's own, since
        // lastNotice is asked for after the action and an accepted save expects it to be empty.
        rulestest::clearNotice();
    }
};

// ---------------------------------------------------------------- basic rules

struct TimeCase {
    // Printed with a failed expectation, so that the failing row of the table can be told from the
    // others.
    const char *name;
    QTime on;
    QTime off;
    // Start of the sign-in window. Its end is not a column, because the page ties it to the
    // on-duty time; likewise the sign-out window starts at the off-duty time.
    QTime inStart;
    QTime outEnd;
    int restRow;     // -1 none
    QTime restStart;
    QTime restEnd;
    // Whether the period's box is ticked. The start of an unticked period is not held against the
    // on-duty time, but its start and end must still be in order.
    bool restChecked;
    // The expected result of checkTimeSet, where true means that the times are refused and nothing
    // may be saved.
    bool refused;
};

// Joins the common setup with the table rows; each row runs as a test with a page of its own.
class BasicTimeCheck : public RulesPages, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(BasicTimeCheck, refuses_exactly_the_unacceptable_times)
{
    const TimeCase c = GetParam();
    Attendance_BasicSetupWidget page;
    page.setOnDutyTime(c.on);
    page.setOffDutyTime(c.off);
    // The window's inner ends are passed as the duty times themselves. Since setting the sign-in
    // end also moves the on-duty time, another value here would overwrite the time set two lines
    // above.
    page.setInEffectiveTime(c.inStart, c.on);
    page.setOutEffectiveTime(c.off, c.outEnd);
    // Zero leaves the rest boxes unticked, so only the row under test can become ticked below.
    page.setRestConfig(0);
    if (c.restRow >= 0) {
        // The other rows keep periods that pass every test.
        for (int r = 0; r < 3; ++r) {
            // An empty period at the on-duty time is neither reversed nor too early, so a refusal
            // can come only from the row under test or from the duty times.
            page.m_tEditRestStart[r]->setTime(c.on);
            page.m_tEditRestEnd[r]->setTime(c.on);
        }
        page.m_tEditRestStart[c.restRow]->setTime(c.restStart);
        page.m_tEditRestEnd[c.restRow]->setTime(c.restEnd);
        page.m_checkBoxRest[c.restRow]->setChecked(c.restChecked);
    }
    // The check is asked directly first and then through the save button, which must agree with
    // it: a refused set gives the notice and no saveDataReq, an accepted one gives exactly one
    // signal and no notice.
    EXPECT_EQ(page.checkTimeSet(), c.refused) << c.name;
    QSignalSpy saves(&page, &Attendance_BasicSetupWidget::saveDataReq);
    page.m_btnSave->click();
    EXPECT_EQ(saves.count(), c.refused ? 0 : 1);
    EXPECT_EQ(rulestest::lastNotice(), c.refused ? QStringLiteral("T1710") : QString());
    rulestest::clearNotice();
}

// The rows sit close to the limits. A ticked rest from 08:00 is too early for duty from 08:30, yet
// the same rest unticked passes. A rest of 13:00-12:00 is refused even when unticked. A rest
// ending at 18:00 passes although duty ends at 17:30, so the end of duty does not bound it. The
// last row has 09:00 everywhere and passes, so the comparisons refuse only strictly wrong orders.
INSTANTIATE_TEST_SUITE_P(
    Table, BasicTimeCheck,
    ::testing::Values(
        TimeCase{"on 09:00 off 08:00", QTime(9, 0), QTime(8, 0), QTime(7, 0), QTime(18, 0), -1, {}, {}, false, true},
        TimeCase{"sign-in from 09:30 with on 09:00", QTime(9, 0), QTime(17, 30), QTime(9, 30), QTime(18, 0), -1, {},
                 {}, false, true},
        TimeCase{"sign-out until 17:00 with off 17:30", QTime(8, 30), QTime(17, 30), QTime(8, 0), QTime(17, 0), -1,
                 {}, {}, false, true},
        TimeCase{"checked rest 08:00 with on 08:30", QTime(8, 30), QTime(17, 30), QTime(8, 0), QTime(18, 0), 0,
                 QTime(8, 0), QTime(8, 20), true, true},
        TimeCase{"the same rest unchecked", QTime(8, 30), QTime(17, 30), QTime(8, 0), QTime(18, 0), 0, QTime(8, 0),
                 QTime(8, 20), false, false},
        TimeCase{"unchecked rest 13:00-12:00", QTime(8, 30), QTime(17, 30), QTime(8, 0), QTime(18, 0), 1,
                 QTime(13, 0), QTime(12, 0), false, true},
        TimeCase{"rest 17:00-18:00 with off 17:30", QTime(8, 30), QTime(17, 30), QTime(8, 0), QTime(18, 0), 2,
                 QTime(17, 0), QTime(18, 0), true, false},
        TimeCase{"equal times pass", QTime(9, 0), QTime(9, 0), QTime(9, 0), QTime(9, 0), 1, QTime(9, 0), QTime(9, 0),
                 true, false}));

// The on-duty time and the sign-in end are one value shown in two editors, as are the off-duty
// time and the sign-out start. Each pair is changed from both sides, and the counter shows whether
// the update comes back to the editor that started it.
TEST_F(RulesPages, linked_times_follow_each_other_without_echo)
{
    Attendance_BasicSetupWidget page;
    int onChanges = 0;
    QObject::connect(page.m_tEditOnWork, &QTimeEdit::timeChanged, [&] { ++onChanges; });
    page.m_tEditOnWork->setTime(QTime(9, 15));
    EXPECT_EQ(page.m_tEditArriveR->time(), QTime(9, 15));
    EXPECT_EQ(onChanges, 1); // the sign-in end did not set the on-duty time again
    page.m_tEditArriveR->setTime(QTime(9, 45));
    EXPECT_EQ(page.m_tEditOnWork->time(), QTime(9, 45));
    page.m_tEditOffWork->setTime(QTime(16, 0));
    EXPECT_EQ(page.m_tEditLeaveL->time(), QTime(16, 0));
    page.m_tEditLeaveL->setTime(QTime(16, 30));
    EXPECT_EQ(page.m_tEditOffWork->time(), QTime(16, 30));
    // A stored sign-in end that differs from the on-duty time wins, as the
    // window sets the window after the duty time.
    page.setOnDutyTime(QTime(8, 0));
    // The order of the two setters decides the result: the second one moves the on-duty time from
    // 08:00 to 08:45. Called the other way round, the duty time would be the last to write the
    // shared value.
    page.setInEffectiveTime(QTime(7, 0), QTime(8, 45));
    EXPECT_EQ(page.getOnDutyTime(), QTime(8, 45));
    // Invalid times change nothing.
    page.setInEffectiveTime(QTime(), QTime(10, 0));
    QTime a;
    QTime b;
    page.getInEffectiveTime(a, b);
    EXPECT_EQ(a, QTime(7, 0));
    EXPECT_EQ(b, QTime(8, 45));
}

TEST_F(RulesPages, week_bits_and_minutes_and_choices)
{
    Attendance_BasicSetupWidget page;
    // A new page starts with 96, which is 32 + 64, the two highest of the seven day bits.
    EXPECT_EQ(page.getWeekConfig(), 96);
    page.setWeekConfig(127);
    for (QCheckBox *box : page.m_chkWeek)
        EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(page.getWeekConfig(), 127);
    page.setWeekConfig(0);
    EXPECT_EQ(page.getWeekConfig(), 0);
    // There are seven boxes, so bit 7 has nowhere to go: 128 | 1 is 129, and only the 1 is read
    // back.
    page.setWeekConfig(128 | 1);
    EXPECT_EQ(page.getWeekConfig(), 1);
    // The editor clamps to its upper limit, so 90 is stored as 60 rather than refused.
    page.setLateMinute(90);
    EXPECT_EQ(page.getLateMinute(), 60);
    page.setNoSignInRes(1);
    EXPECT_EQ(page.getNoSignInRes(), 1);
    // A choice that does not exist leaves no button chosen, which reads as -1; the previous choice
    // is not kept.
    page.setNoSignOutRes(5);
    EXPECT_EQ(page.getNoSignOutRes(), -1);
    // The form's names find the editors.
    EXPECT_EQ(page.findChild<QTimeEdit *>("m_tEditOnWork"), page.m_tEditOnWork);
    EXPECT_EQ(page.findChild<QTimeEdit *>("m_tEditEndTime2"), page.m_tEditRestEnd[2]);
    EXPECT_EQ(page.findChild<QCheckBox *>("checkBoxRest1"), page.m_checkBoxRest[1]);
    EXPECT_EQ(page.findChild<QCheckBox *>("m_chkSun"), page.m_chkWeek[6]);
    EXPECT_EQ(page.findChild<QSpinBox *>("m_spinBoxLeaveEarly"), page.m_spinBoxLeaveEarly);
}

// A rest text holds periods separated by blanks, each as start-end, and fills the three rows by
// position. The cases build on each other: what one text leaves alone still has the value of the
// text before.
TEST_F(RulesPages, rest_texts_of_two_and_four_periods)
{
    Attendance_BasicSetupWidget page;
    QList<Attendance_Rest_Time> rests;
    page.setRestTime(QStringLiteral("10:00-10:15 14:00-14:30"));
    page.getRestTime(rests);
    ASSERT_EQ(rests.size(), 3);
    EXPECT_EQ(rests.at(0).start, QTime(8, 0)); // two periods: nothing changes
    EXPECT_EQ(rests.at(1).end, QTime(13, 0));
    // The fourth period has no row and is dropped; the first three are taken.
    page.setRestTime(QStringLiteral("10:00-10:15 14:00-14:30 16:00-16:10 20:00-21:00"));
    // Emptied before each reading, so that the positions checked below belong to the latest call.
    rests.clear();
    page.getRestTime(rests);
    EXPECT_EQ(rests.at(0).start, QTime(10, 0));
    EXPECT_EQ(rests.at(1).end, QTime(14, 30));
    EXPECT_EQ(rests.at(2).start, QTime(16, 0));
    EXPECT_EQ(rests.at(2).end, QTime(16, 10));
    // A part without "-" and an unparsable time leave their editors.
    page.setRestTime(QStringLiteral("09:00 xx:00-10:00 11:00-11:30"));
    rests.clear();
    page.getRestTime(rests);
    EXPECT_EQ(rests.at(0).start, QTime(10, 0));
    EXPECT_EQ(rests.at(1).start, QTime(14, 0));
    EXPECT_EQ(rests.at(1).end, QTime(10, 0));
    EXPECT_EQ(rests.at(2).start, QTime(11, 0));
    // The value is a bit per row: 2 ticks the second row alone. The editors of a row are enabled
    // by its box, so row 0 is disabled until it is ticked below.
    page.setRestConfig(2);
    EXPECT_FALSE(page.m_tEditRestStart[0]->isEnabled());
    EXPECT_TRUE(page.m_tEditRestEnd[1]->isEnabled());
    EXPECT_EQ(page.getRestConfig(), 2);
    page.m_checkBoxRest[0]->setChecked(true);
    EXPECT_TRUE(page.m_tEditRestStart[0]->isEnabled());
}

// ---------------------------------------------------------------- week grid

TEST_F(RulesPages, grid_set_and_get_round_trip_in_half_hours)
{
    // The grid keeps four boundaries for each day, in half hours. Grade g of day d, both counted
    // from 1, lies between the boundaries 4 * (d - 1) + g - 1 and the next, so neighbouring grades
    // share one. Setting grade 2 of day 3 to 18-20.5 writes 36 to boundary 9 and 41 to boundary
    // 10.
    kvAttendanceScheduleFrame grid;
    grid.setData(2, 3, 18, 20.5);
    double s = -1;
    double e = -1;
    grid.getData(2, 3, s, e);
    EXPECT_EQ(s, 18);
    EXPECT_EQ(e, 20.5);
    EXPECT_EQ(grid.boundary(4 * 2 + 1), 36);
    EXPECT_EQ(grid.boundary(4 * 2 + 2), 41);
    // Grade 1 was not set itself. It reads 0-18 because its end is the boundary that grade 2
    // starts at.
    grid.getData(1, 3, s, e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 18);
    // Times are cut down to a half hour, not rounded: 17.75 hours are 35.5 half hours, stored as
    // 35 and read back as 17.5.
    grid.setData(1, 1, 0, 17.75);
    grid.getData(1, 1, s, e);
    EXPECT_EQ(e, 17.5);
    // Out of range and reversed spans store nothing.
    grid.setData(1, 1, 0, 24.5);
    grid.setData(1, 1, 5, 4);
    grid.setData(4, 1, 0, 1);
    grid.getData(1, 1, s, e);
    EXPECT_EQ(e, 17.5);
    // Day 8 does not exist, and the outputs must stay untouched. The value -7 cannot be a time of
    // the grid, so it shows whether something was written.
    s = e = -7;
    grid.getData(1, 8, s, e);
    EXPECT_EQ(s, -7);
}

// Under the client's style sheet, whose labels are light for its dark
// panels, the grid's time and day labels read dark on its light ground.
TEST_F(RulesPages, the_grids_day_labels_read_dark_on_its_light_ground)
{
    QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
    ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
    // The sheet applies to the whole application. It is taken off at the end, after the inner
    // scope has destroyed the grid, so that later tests do not inherit it.
    qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    {
        kvAttendanceScheduleFrame grid;
        grid.resize(800, 310);
        grid.show();
        // The colours are read after the grid is shown and its events are handled, when the style
        // sheet has been applied to the labels.
        QApplication::processEvents();
        const QList<QLabel *> labels = grid.findChildren<QLabel *>();
        ASSERT_GE(labels.size(), 8);
        for (QLabel *l : labels) {
            SCOPED_TRACE(l->text().toStdString());
            // qGray weighs the colour into a brightness from 0 to 255; below 100 counts as dark
            // here.
            EXPECT_LT(qGray(l->palette().color(QPalette::WindowText).rgb()), 100);
        }
        rulestest::savePicture(&grid, "attendance_overtime_grid_themed");
    }
    qApp->setStyleSheet(QString());
}

TEST_F(RulesPages, ticking_grades_gives_default_spans_and_unticking_collapses)
{
    kvAttendanceScheduleFrame grid;
    // Ticked in order from nothing, the grades get 0-2, 2-4 and 4-8 hours on each day, which are
    // the boundaries 0, 4, 8 and 16.
    grid.initGradeData(1, true);
    grid.initGradeData(2, true);
    grid.initGradeData(3, true);
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(grid.boundary(4 * d), 0);
        EXPECT_EQ(grid.boundary(4 * d + 1), 4);
        EXPECT_EQ(grid.boundary(4 * d + 2), 8);
        EXPECT_EQ(grid.boundary(4 * d + 3), 16);
    }
    // Unticking grade 2 collapses it by moving its start up to its end. Boundary 1 goes from 4 to
    // 8, and since it is shared, grade 1 now reaches to 4 hours.
    grid.initGradeData(2, false);
    EXPECT_EQ(grid.boundary(1), 8);
    grid.initGradeData(1, false);
    grid.initGradeData(3, false);
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(grid.boundary(i), 0);
    // Grade 3 with B3 at 41 or later goes to 24:00.
    grid.setGradeState(3, true);
    // 20.5 hours put the last boundary at 41, the value from which ticking the grade stretches it
    // to the end of the day, 48 half hours.
    grid.setData(3, 1, 10, 20.5);
    grid.initGradeData(3, true);
    EXPECT_EQ(grid.boundary(3), 48);
}

TEST_F(RulesPages, overtime_page_texts_and_method)
{
    Attendance_WorkOvertimeSetupWidget page;
    EXPECT_EQ(page.getScheduleData(1, 1), QStringLiteral("0-0"));
    page.setScheduleData(2, 3, QStringLiteral("18-20.5"));
    EXPECT_EQ(page.getScheduleData(2, 3), QStringLiteral("18-20.5"));
    // One part, three parts and an empty text are not a span, and the stored one stays.
    for (const char *bad : {"18", "18-19-20", ""})
        page.setScheduleData(2, 3, QLatin1String(bad));
    EXPECT_EQ(page.getScheduleData(2, 3), QStringLiteral("18-20.5"));
    page.setScheduleData(3, 3, QStringLiteral("20.5-24"));
    EXPECT_EQ(page.getScheduleData(3, 3), QStringLiteral("20.5-24"));
    page.setScheduleData(1, 4, QStringLiteral("a-b"));
    EXPECT_EQ(page.getScheduleData(1, 4), QStringLiteral("0-0"));
    // Loading a grade ticks its box without the default span.
    page.setGradeState(2, true);
    EXPECT_TRUE(page.getGradeState(2));
    EXPECT_EQ(page.getScheduleData(2, 3), QStringLiteral("18-20.5"));
    // Ticking by hand differs from loading: the box's own change brings the default span and so
    // replaces 18-20.5. Code that loads stored rules must therefore go through setGradeState. The
    // boxes count from 0, so index 1 is grade 2.
    page.m_chkGrade[1]->setChecked(false);
    page.m_chkGrade[1]->setChecked(true);
    EXPECT_NE(page.getScheduleData(2, 3), QStringLiteral("18-20.5"));
    // A factor below the editor's range is lifted to 1.0.
    page.setGradeMagnification(1, 0);
    EXPECT_EQ(page.getGradeMagnification(1), 1.0);
    page.setGradeMagnification(2, 1.25);
    const double ratio = page.getGradeMagnification(2);
    // The editor keeps one decimal, so 1.25 comes back as 1.2 or 1.3. The tolerance admits both,
    // and the next line checks that no second decimal is left.
    EXPECT_NEAR(ratio, 1.25, 0.051);
    EXPECT_DOUBLE_EQ(std::round(ratio * 10), ratio * 10);
    EXPECT_EQ(page.getCalculationMethod(), 0);
    page.setCalculationMethod(2);
    // An unknown method is ignored and the choice of 2 stays, unlike the sign-out choice of the
    // basic page, which falls to -1.
    page.setCalculationMethod(4);
    EXPECT_EQ(page.getCalculationMethod(), 2);
}

// Mouse events as the grid gets them; the grid is painted before each so
// its handles sit where the last paint put them.
class GridDrag : public RulesPages {
protected:
    void SetUp() override
    {
        RulesPages::SetUp();
        grid = std::make_unique<kvAttendanceScheduleFrame>();
        grid->resize(700, 310);
        grid->show();
        QApplication::processEvents();
        // Grabbing renders the widget and so forces a paint; without it there would be no handle
        // positions for the first event to aim at.
        grid->grab();
    }
    void send(QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons)
    {
        // Qt reports no causing button for a move; the buttons held during it go in the separate
        // argument. That is how a drag differs from a hover.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(grid.get(), &e);
        grid->grab();
    }
    // A point just below the anchor, so that the event falls inside the handle rather than on its
    // edge.
    QPoint handle(int index) const { return grid->handleAnchor(index) + QPoint(0, 2); }
    // Hovers the boundary, presses, and moves one half-hour width right per step.
    void dragRight(int index, int steps)
    {
        send(QEvent::MouseMove, handle(index), Qt::NoButton);
        // Where handles lie on top of each other, the hover may pick another index than the one
        // asked for. The rest of the drag follows the boundary that was really picked.
        const int selected = grid->selectedBoundary();
        send(QEvent::MouseButtonPress, handle(selected), Qt::LeftButton);
        // The handle is asked for again on each pass, because the last move and its paint have
        // shifted it. The width is cut to whole pixels, so one more pixel is needed to exceed it
        // and gain a half hour.
        for (int i = 0; i < steps; ++i)
            send(QEvent::MouseMove, handle(selected) + QPoint(int(grid->halfHourWidth()) + 1, 0), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, handle(selected), Qt::LeftButton);
    }
    std::unique_ptr<kvAttendanceScheduleFrame> grid;
};

TEST_F(GridDrag, a_drag_moves_half_an_hour_per_move_and_stops_at_the_limit)
{
    grid->setGradeState(1, true);
    grid->setGradeState(3, true);
    // Day 1 now has the boundaries 0, 4, 4 and 6: grade 1 takes 0-2 hours, grade 2 is empty and
    // grade 3 takes 2-3 hours.
    grid->setData(1, 1, 0, 2);
    grid->setData(3, 1, 2, 3);
    grid->grab();
    // With narrower half hours the whole and half steps used below would be too few pixels to tell
    // apart.
    ASSERT_GT(grid->halfHourWidth(), 5);
    // Four steps are tried but there is room for two: the boundary goes from 4 over 5 to 6, and
    // the other two moves change nothing.
    dragRight(1, 4);
    // Grade 2 is off: its boundaries move together and stop at grade 3's end.
    EXPECT_EQ(grid->boundary(1), 6);
    EXPECT_EQ(grid->boundary(2), 6);
    EXPECT_EQ(grid->boundary(3), 6);
    EXPECT_EQ(grid->boundary(0), 0);
    // A move closer than one half-hour width does nothing.
    send(QEvent::MouseMove, handle(0), Qt::NoButton);
    send(QEvent::MouseButtonPress, handle(0), Qt::LeftButton);
    send(QEvent::MouseMove, handle(0) + QPoint(int(grid->halfHourWidth()) / 2, 0), Qt::LeftButton);
    EXPECT_EQ(grid->boundary(0), 0);
    // Released away from the handles, so no handle is found under the pointer and the highlight
    // goes.
    send(QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton);
    EXPECT_EQ(grid->selectedBoundary(), -1);
    rulestest::savePicture(grid.get(), "attendance_overtime_grid");
}

TEST_F(GridDrag, a_pile_at_midnight_is_taken_from_its_earliest_boundary)
{
    grid->setGradeState(1, true);
    // Day 2 has the boundaries 4 to 7, and these calls make them 20, 48, 48 and 48. At midnight a
    // handle can only go left, and boundary 5 has free room on that side.
    grid->setData(1, 2, 10, 24);
    grid->setData(2, 2, 24, 24);
    grid->setData(3, 2, 24, 24);
    grid->grab();
    send(QEvent::MouseMove, handle(5), Qt::NoButton);
    ASSERT_EQ(grid->selectedBoundary(), 5) << grid->handleAnchor(5).x() << "," << grid->handleAnchor(5).y() << " w "
                                           << grid->width();
    send(QEvent::MouseButtonPress, handle(5), Qt::LeftButton);
    // One step to the left takes the pile from 48 to 47, which is 23:30.
    send(QEvent::MouseMove, handle(5) - QPoint(int(grid->halfHourWidth()) + 1, 0), Qt::LeftButton);
    EXPECT_EQ(grid->boundary(5), 47);
    // Grades 2 and 3 are off and follow. On release the pile's latest
    // handle is the one found, so the dragged one loses its highlight.
    EXPECT_EQ(grid->boundary(6), 47);
    EXPECT_EQ(grid->boundary(7), 47);
    send(QEvent::MouseButtonRelease, handle(5), Qt::LeftButton);
    EXPECT_EQ(grid->selectedBoundary(), -1);
    // A lone handle released where it was dragged stays highlighted.
    send(QEvent::MouseMove, handle(4), Qt::NoButton);
    ASSERT_EQ(grid->selectedBoundary(), 4);
    send(QEvent::MouseButtonPress, handle(4), Qt::LeftButton);
    // Boundary 4 stands alone at 20, so the step right gives 21 and the release finds the same
    // handle again.
    send(QEvent::MouseMove, handle(4) + QPoint(int(grid->halfHourWidth()) + 1, 0), Qt::LeftButton);
    EXPECT_EQ(grid->boundary(4), 21);
    send(QEvent::MouseButtonRelease, handle(4), Qt::LeftButton);
    EXPECT_EQ(grid->selectedBoundary(), 4);
}

// The ground is chosen while the page is being built, so each row selects its edition first and
// then makes a new page.
TEST_F(RulesPages, the_edition_setting_picks_the_page_ground)
{
    const kvtest::EditionSettings settings;
    ASSERT_TRUE(settings.isValid());
    const struct {
        const char *edition;
        QColor ground;
    } rows[] = {{"DARVO", {119, 119, 119}},  {"TREVIK", {185, 185, 185}}, {"CHARCOAL", {73, 73, 73}},
                {"RUSKEL", {83, 83, 83}},    {"BRIGGAN", {234, 234, 234}}, {"PALLUM", {211, 229, 218}},
                {"OSKARY", {221, 208, 231}}, {"CENDRIX", {242, 225, 207}}, {"NORMAL", {214, 226, 236}}};
    for (const auto &row : rows) {
        settings.select(row.edition);
        Attendance_WorkOvertimeSetupWidget page;
        EXPECT_EQ(page.palette().color(QPalette::Window), row.ground) << row.edition;
    }
}

TEST_F(RulesPages, the_page_passes_its_own_mouse_events_to_the_grid)
{
    Attendance_WorkOvertimeSetupWidget page;
    page.resize(900, 650);
    page.show();
    QApplication::processEvents();
    page.setGradeState(1, true);
    page.setScheduleData(1, 1, QStringLiteral("0-2"));
    page.grab();
    kvAttendanceScheduleFrame *grid = page.scheduleFrame;
    const QPoint anchor = grid->handleAnchor(1) + QPoint(0, 2);
    // The hover goes to the grid itself, since that is what picks the boundary. The press and the
    // move that follow reach only the page, which has to hand them on.
    QMouseEvent hover(QEvent::MouseMove, QPointF(anchor), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &hover);
    ASSERT_EQ(grid->selectedBoundary(), 1);
    // Press and drag on the page itself, outside the grid, in page coordinates.
    const QPoint inPage = anchor + grid->pos() + QPoint(0, 400);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(inPage), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&page, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(inPage + QPoint(int(grid->halfHourWidth()) + 1, 0)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&page, &move);
    // The end of grade 1 moved one half hour, from boundary value 4 to 5, so the page must have
    // taken the grid's offset off again before passing the events.
    EXPECT_EQ(page.getScheduleData(1, 1), QStringLiteral("0-2.5"));
    rulestest::useEnglish();
    // A second page is built because the texts were switched to English just before. It serves the
    // saved picture; nothing is expected of its values.
    Attendance_WorkOvertimeSetupWidget shown;
    shown.setGradeState(1, true);
    shown.setGradeState(2, true);
    for (int d = 1; d <= 7; ++d) {
        shown.setScheduleData(1, d, QStringLiteral("18-20"));
        shown.setScheduleData(2, d, QStringLiteral("20-22.5"));
        // Grade 3 is given an empty span at the end of grade 2, because the two share that
        // boundary and another start would move it.
        shown.setScheduleData(3, d, QStringLiteral("22.5-22.5"));
    }
    shown.resize(900, 650);
    shown.show();
    QApplication::processEvents();
    rulestest::savePicture(&shown, "attendance_overtime_page");
}

// ---------------------------------------------------------------- layout

TEST_F(RulesPages, the_tile_layout_wraps_without_growing_its_owner)
{
    // The owner is the parent of the tiles and the layout, so they go with it.
    QWidget owner;
    auto *layout = new KvAttendancelayout(&owner, -1, -1, -1);
    QList<QWidget *> tiles;
    for (int i = 0; i < 6; ++i) {
        auto *tile = new QLabel(QStringLiteral("tile"), &owner);
        tile->setFixedSize(100, 80);
        layout->addWidget(tile);
        tiles << tile;
    }
    // The layout can tell the height for a width but does not announce it, so the owner is not
    // made taller for the wrapped rows.
    EXPECT_FALSE(layout->hasHeightForWidth());
    // Two tiles of 100 fit into 250 and a third does not, so six tiles need three rows of 80 plus
    // whatever lies between them.
    EXPECT_GT(layout->heightForWidth(250), 80 * 2);
    owner.resize(250, 120);
    owner.show();
    QApplication::processEvents();
    EXPECT_EQ(owner.height(), 120);
    EXPECT_GT(tiles.last()->y(), 120); // placed below, clipped
    EXPECT_EQ(tiles.at(0)->y(), tiles.at(1)->y());
    EXPECT_GT(tiles.at(2)->y(), tiles.at(0)->y());
}

// ---------------------------------------------------------------- holidays

Holiday_data_ holiday(const char *name, const QDate &first, int days, bool yearly)
{
    // The first day counts among the days: 5 days from 30 December end on 3 January. A yearly
    // holiday repeats by the month and day of its first date.
    Holiday_data_ h;
    h.Holiday = QLatin1String(name);
    h.Date = first;
    h.Days = days;
    h.Holiday_type = 1;
    h.Annual_cycle = yearly;
    return h;
}

// Keeps the order of the list, so the comparisons below also check that filtering does not reorder
// the holidays.
QStringList names(const QList<Holiday_data_> &list)
{
    QStringList out;
    for (const Holiday_data_ &h : list)
        out << h.Holiday;
    return out;
}

// Asks the static rules for a whole year and for a single date. The four entries cover a run over
// New Year, once and yearly, and two yearly ones that touch 29 February.
TEST_F(RulesPages, holidays_of_a_year_and_of_a_date)
{
    using Page = Attendance_HolidaySetupWidget;
    const QList<Holiday_data_> list{holiday("once", QDate(2024, 12, 30), 5, false),
                                    holiday("yearly", QDate(2024, 12, 30), 5, true),
                                    holiday("leap", QDate(2024, 2, 28), 3, true),
                                    holiday("feb29", QDate(2024, 2, 29), 1, true)};
    EXPECT_EQ(names(Page::getEffectiveHoliday(list, 2024)), (QStringList{"once", "yearly", "leap", "feb29"}));
    // The one-off run reaches into January 2025 but belongs to the year of its first day. The
    // yearly entry "leap" starts on 28 February, yet it is left out of a year without a 29
    // February, as "feb29" is.
    EXPECT_EQ(names(Page::getEffectiveHoliday(list, 2025)), (QStringList{"yearly"}));
    EXPECT_EQ(names(Page::getEffectiveHoliday(list, 2028)), (QStringList{"yearly", "leap", "feb29"}));
    // A yearly holiday does not reach back before the year of its first date.
    EXPECT_EQ(names(Page::getEffectiveHoliday(list, 2023)), QStringList());
    // By date the one-off run does cross New Year, since 2 January is its fourth day. The yearly
    // one does not: it is found on 31 December 2026, but not on 2 January 2027.
    EXPECT_EQ(names(Page::getHolidayLists(list, QDate(2025, 1, 2))), (QStringList{"once"}));
    EXPECT_EQ(names(Page::getHolidayLists(list, QDate(2026, 12, 31))), (QStringList{"yearly"}));
    EXPECT_EQ(names(Page::getHolidayLists(list, QDate(2027, 1, 2))), QStringList());
    EXPECT_EQ(names(Page::getHolidayLists(list, QDate(2028, 2, 29))), (QStringList{"leap", "feb29"}));
    EXPECT_EQ(names(Page::getHolidayLists(list, QDate(2027, 2, 28))), QStringList());
}

// The list passed in holds the asked holiday itself, which must not count as its own overlap; the
// cases that expect false depend on that.
TEST_F(RulesPages, overlapping_holidays_are_found_either_way_round)
{
    using Page = Attendance_HolidaySetupWidget;
    const Holiday_data_ may = holiday("may", QDate(2024, 5, 10), 3, false);
    const Holiday_data_ twelfth = holiday("twelfth", QDate(2024, 5, 12), 1, false);
    const Holiday_data_ thirteenth = holiday("thirteenth", QDate(2024, 5, 13), 1, false);
    // Three days from 10 May end on the 12th, so the 12th still overlaps and the 13th is free.
    EXPECT_TRUE(Page::isHolidayOverlap(twelfth, {may, twelfth}));
    EXPECT_FALSE(Page::isHolidayOverlap(thirteenth, {may, thirteenth}));
    const Holiday_data_ week = holiday("week", QDate(2024, 10, 1), 7, true);
    const Holiday_data_ third = holiday("third", QDate(2024, 10, 3), 1, true);
    // A single day inside a week is asked for from both sides, since neither the shorter nor the
    // longer holiday may be missed.
    EXPECT_TRUE(Page::isHolidayOverlap(third, {week, third}));
    EXPECT_TRUE(Page::isHolidayOverlap(week, {third, week}));
    // A yearly 29 February and a one-off 29 February of a later leap year.
    const Holiday_data_ feb = holiday("feb", QDate(2024, 2, 29), 1, true);
    const Holiday_data_ later = holiday("later", QDate(2028, 2, 29), 1, false);
    EXPECT_TRUE(Page::isHolidayOverlap(feb, {later, feb}));
    const Holiday_data_ march = holiday("march", QDate(2025, 3, 1), 1, true);
    // A yearly 29 February is not moved to 1 March in common years, so the two do not meet.
    EXPECT_FALSE(Page::isHolidayOverlap(march, {feb, march}));
}

// ---------------------------------------------------------------- leave texts

TEST_F(RulesPages, leave_keys_and_texts_translate_both_ways)
{
    // Three texts are given by id; the others keep the T form, which is why the key "Leave" is
    // shown as "T1729".
    rulestest::useTexts({{2204, QStringLiteral("Sick")}, {2205, QStringLiteral("Away")}, {2206, QStringLiteral("Away")}});
    const KvLeaveTranslation t;
    EXPECT_EQ(t.map().size(), 16);
    // Names that are not built-in keys are the user's own and pass through unchanged.
    EXPECT_EQ(t.toShown(QStringList{"Sick leave", "My own", "Leave"}), (QStringList{"Sick", "My own", "T1729"}));
    // A user type named like a built-in text is stored under the key.
    EXPECT_EQ(t.toKeys(QStringList{"Sick", "My own"}), (QStringList{"Sick leave", "My own"}));
    // Two ids with one text: the text becomes both keys, in key order.
    EXPECT_EQ(t.toKeys(QStringList{"Away"}), (QStringList{"Annual leave", "Home leave"}));
    // In the map form both the keys and the names in the lists are translated, by the same rules
    // as a plain list.
    const QMap<QString, QStringList> stored{{"Leave", {"Sick leave", "Mine"}}, {"Custom", {"Home leave"}}};
    const QMap<QString, QStringList> shown = t.toShown(stored);
    EXPECT_EQ(shown.value("T1729"), (QStringList{"Sick", "Mine"}));
    EXPECT_EQ(shown.value("Custom"), (QStringList{"Away"}));
    // The shared text "Away" as a map key becomes two entries, each with the whole list. QMap
    // sorts its keys, so the expected order is alphabetical.
    const QMap<QString, QStringList> back = t.toKeys(QMap<QString, QStringList>{{"Away", {"Sick"}}, {"T1729", {"x"}}});
    EXPECT_EQ(back.keys(), (QStringList{"Annual leave", "Home leave", "Leave"}));
    EXPECT_EQ(back.value("Home leave"), (QStringList{"Sick leave"}));
    // The way back is not exact where texts are shared: "Home leave" was shown as "Away" and
    // returns as both keys. Names with a text of their own come back as they were.
    EXPECT_EQ(t.toKeys(shown), (QMap<QString, QStringList>{{"Leave", {"Sick leave", "Mine"}},
                                                           {"Custom", {"Annual leave", "Home leave"}}}));
}

} // namespace
