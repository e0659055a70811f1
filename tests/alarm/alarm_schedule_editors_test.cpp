// The schedule editors: the alarm schedule day bar and weekly editor, and the
// week schedule board, frame and time dialog of the local record and face
// alarm schedules, with the tree check-box delegate.
#include "AlarmUiAids.h"
#include "Dialog_Base.h"
#include "KvAlarmConfigDelege.h"
#include "KvAlarmScheduleBoard.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "KvModifySchedule.h"
#include "KvPeriodTime.h"
#include "KvScheduleDelegate.h"
#include "kvBaseLineEdit.h"
#include "kvSchTimeSettingWidget.h"
#include "kvScheduleBoard.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimeEdit>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Both times must be written as "hh:mm"; anything else parses to an invalid QTime.
_KvPERIODTIME period(const char *from, const char *to)
{
    return _KvPERIODTIME{QTime::fromString(QLatin1String(from), QStringLiteral("hh:mm")),
                         QTime::fromString(QLatin1String(to), QStringLiteral("hh:mm"))};
}

// Joins periods in the order given and without sorting, so comparing the text also checks the
// order. An empty list gives an empty text. The comma has no space after it, unlike the text of
// the day bar's label.
QString text(const QList<_KvPERIODTIME> &list)
{
    QStringList parts;
    for (const _KvPERIODTIME &p : list)
        parts << p.startTime.toString(QStringLiteral("hh:mm")) + QLatin1Char('-') + p.endTime.toString(QStringLiteral("hh:mm"));
    return parts.join(QLatin1Char(','));
}

// Texts must be loaded before expected messages are looked up by id, and the last message is
// cleared so that it belongs to this test. The dialog runner is a global hook, so it is removed
// after each test, also after those that never set one.
class ScheduleEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        alarmui::loadLanguage();
        alarmui::clearMessage();
    }
    void TearDown() override { kvwidgets::setDialogRunner(nullptr); }
};

// ---- the alarm schedule day bar ----

// Armed cells of a shown bar (unit 30 px, a cell 15 px, cell s from 30 + 15 s).
QList<int> armed(KvAlarmScheduleBoard &bar)
{
    QList<int> out;
    for (int s = 0; s < KvAlarmScheduleBoard::kSlots; ++s) {
        // Bit 0 alone marks a cell as armed; other bits in the byte are ignored.
        if (bar.getData()[s] & 1)
            out << s;
    }
    return out;
}

// One mouse drag across the bar. Selection 1 arms and 0 clears; before and after list armed cells,
// and the x values are widget pixels.
struct BarDrag {
    const char *name;
    int selection;
    QList<int> before;
    int fromX;
    int toX;
    QList<int> after;
};

TEST_F(ScheduleEditors, day_bar_drags_arm_and_clear_the_cells_between_the_points)
{
    QList<int> all;
    for (int s = 0; s < 48; ++s)
        all << s;
    // 30 + 15 * 16 + 7 is 277, the middle of cell 16, which begins at 270 and stands for 08:00. A
    // start in the margin counts from cell 0 once the drag reaches a cell (5 to 31), but a drag
    // that stays in the margin (3 to 25) does nothing. The last cell ends at 30 + 15 * 48 = 750,
    // so 779 is cut back to cell 47.
    const BarDrag cases[] = {
        {"08:00 to 09:00 arms 16-18", 1, {}, 30 + 15 * 16 + 7, 30 + 15 * 18 + 7, {16, 17, 18}},
        {"backwards drag, same cells", 1, {}, 30 + 15 * 18 + 7, 30 + 15 * 16 + 7, {16, 17, 18}},
        {"from the left margin to unit + 1: cell 0", 1, {}, 5, 31, {0}},
        {"inside the left margin: nothing", 1, {}, 3, 25, {}},
        {"past the right end: up to 47", 1, {}, 30 + 15 * 46 + 2, 779, {46, 47}},
        {"selection 0 clears", 0, all, 30 + 15 * 16 + 7, 30 + 15 * 18 + 7, all.mid(0, 16) + all.mid(19)},
    };
    for (const BarDrag &c : cases) {
        SCOPED_TRACE(c.name);
        KvAlarmScheduleBoard bar;
        bar.show();
        QApplication::processEvents();
        // The pixel positions in the table are right only for this unit, so another size stops the
        // test here and not with misleading cells.
        ASSERT_DOUBLE_EQ(bar.unit(), 30.0);
        quint8 day[48] = {};
        for (int s : c.before)
            day[s] = 1;
        bar.setData(day);
        bar.setSelection(quint8(c.selection));
        alarmui::drag(&bar, QPoint(c.fromX, 20), QPoint(c.toX, 20));
        EXPECT_EQ(armed(bar), c.after);
    }
}

TEST_F(ScheduleEditors, day_bar_colours_follow_the_dark_and_orange_editions)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    struct Case {
        const char *name;
        bool dark;
        bool orange;
        QColor armed;
        QColor unarmed;
        QColor drag;
        QColor scale;
    };
    const QColor armed(0, 150, 30);
    const QColor unarmed(155, 170, 178);
    const QColor drag(0, 85, 255, 155);
    const QColor scale(0, 0, 0);
    // When both flags are set the dark colours are used throughout: even the armed cells keep the
    // default green and not the orange edition's lighter one.
    const Case cases[] = {
        {"default", false, false, armed, unarmed, drag, scale},
        {"dark", true, false, armed, QColor(40, 40, 40), drag, QColor(221, 221, 221, 200)},
        {"orange", false, true, QColor(101, 213, 75), unarmed, QColor(255, 152, 82, 155), scale},
        {"dark wins over orange", true, true, armed, QColor(40, 40, 40), drag, QColor(221, 221, 221, 200)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings->darkSchemeEdition = c.dark;
        settings->isOrange = c.orange;
        KvAlarmScheduleBoard bar;
        // The flags are needed just while the bar is being built. Putting them back before the
        // checks shows that the bar keeps the colours it was built with, and leaves nothing set
        // for later tests.
        settings->darkSchemeEdition = false;
        settings->isOrange = false;
        EXPECT_EQ(bar.armedColor(), c.armed);
        EXPECT_EQ(bar.unarmedColor(), c.unarmed);
        EXPECT_EQ(bar.dragColor(), c.drag);
        EXPECT_EQ(bar.scaleColor(), c.scale);
        if (c.dark && !c.orange) {
            // Cells 16 to 35 are armed, 08:00 to 18:00, so the saved picture shows both cell
            // colours.
            quint8 day[48] = {};
            for (int s = 16; s < 36; ++s)
                day[s] = 1;
            bar.setData(day);
            bar.show();
            alarmui::savePicture(&bar, QStringLiteral("alarm_schedule_bar_dark"));
        }
    }
}

TEST_F(ScheduleEditors, day_bar_reports_the_armed_runs_as_periods)
{
    struct Case {
        QList<int> cells;
        QMap<QString, QString> periods;
    };
    QList<int> all;
    for (int s = 0; s < 48; ++s)
        all << s;
    // A run ends where the next cell would start: cells 16 to 18 give 08:00 to 09:30. A run
    // reaching cell 47 ends at 23:59, as a QTime has no 24:00. Cells 0 and 2 are not neighbours
    // and give two periods.
    const Case cases[] = {
        {{16, 17, 18}, {{"08:00", "09:30"}}},
        {all, {{"00:00", "23:59"}}},
        {{46, 47}, {{"23:00", "23:59"}}},
        {{0, 2}, {{"00:00", "00:30"}, {"01:00", "01:30"}}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        KvAlarmScheduleBoard bar;
        bar.show();
        QApplication::processEvents();
        // Attached after the bar is shown, so the single signal counted below is the one from
        // setData. It is sent for an empty day too, with an empty map.
        QSignalSpy spy(&bar, &KvAlarmScheduleBoard::changeTime);
        quint8 day[48] = {};
        for (int s : c.cells)
            day[s] = 1;
        bar.setData(day);
        ASSERT_EQ(spy.count(), 1);
        using Periods = QMap<QString, QString>;
        // The alias keeps the comma of the map type out of the macro's argument list, where it
        // would split the argument.
        EXPECT_EQ(spy.at(0).at(0).value<Periods>(), c.periods);
    }
    EXPECT_EQ(KvAlarmScheduleBoard::convertTime(0), "00:00");
    // Cell 19 is 9 full hours and one half, 09:30. The function gives the start of a cell, so 47
    // is 23:30; the 23:59 of the reported periods is not made here.
    EXPECT_EQ(KvAlarmScheduleBoard::convertTime(19), "09:30");
    EXPECT_EQ(KvAlarmScheduleBoard::convertTime(47), "23:30");
}

TEST_F(ScheduleEditors, day_bar_typed_range_arms_whole_half_hours_and_reverse_reads_bit_0)
{
    struct Case {
        const char *from;
        const char *to;
        QList<int> cells;
    };
    // Both ends are widened to the cells that hold them: 10:15 to 10:20 arms cell 20, which is
    // 10:00 to 10:30. The end's own cell counts even on the exact half hour, so 08:00 to 12:00
    // includes cell 24. A range that runs backwards arms nothing.
    const Case cases[] = {{"10:15", "10:20", {20}}, {"23:30", "23:59", {47}}, {"08:00", "12:00", {16, 17, 18, 19, 20, 21, 22, 23, 24}},
                          {"12:00", "08:00", {}}};
    for (const Case &c : cases) {
        KvAlarmScheduleBoard bar;
        bar.Input(QTime::fromString(QLatin1String(c.from), "hh:mm"), QTime::fromString(QLatin1String(c.to), "hh:mm"));
        EXPECT_EQ(armed(bar), c.cells) << c.from << "-" << c.to;
    }
    KvAlarmScheduleBoard bar;
    quint8 day[48];
    std::memset(day, 2, sizeof day); // bit 0 clear
    bar.setData(day);
    bar.Reverse();
    // From 2 the cell becomes 1 and not 3: the result follows from bit 0 alone, and the other bit
    // is dropped.
    EXPECT_EQ(bar.getData()[0], 1);
    EXPECT_EQ(bar.getData()[47], 1);
}

TEST_F(ScheduleEditors, periods_text_is_cut_at_sixty_characters)
{
    EXPECT_EQ(KvAlarmScheduleFrame::periodsText({{"00:00", "23:59"}}), "00:00-23:59");
    QMap<QString, QString> many;
    // Makes 24 separate periods, 00:00-00:30, 01:00-01:30 and so on, far more than sixty
    // characters.
    for (int s = 0; s < 48; s += 2)
        many.insert(KvAlarmScheduleBoard::convertTime(s), KvAlarmScheduleBoard::convertTime(s + 1));
    const QString cut = KvAlarmScheduleFrame::periodsText(many);
    // Sixty characters of text plus the three dots.
    EXPECT_EQ(cut.size(), 63);
    EXPECT_TRUE(cut.endsWith("..."));
    EXPECT_TRUE(KvAlarmScheduleFrame::periodsText({}).isEmpty());
}

// ---- the weekly alarm schedule editor ----

TEST_F(ScheduleEditors, editor_refuses_empty_and_taken_names_and_keeps_its_own)
{
    // opening is the schedule's name when the editor is opened, typed the name at saving. The
    // message is a string id written as text; empty means no message is expected.
    struct Case {
        const char *opening;
        const char *typed;
        bool accepted;
        const char *message;
    };
    const QStringList names{"OFF", "ON", "5*24", "Nights"};
    const Case cases[] = {
        {"", "", false, ""},               // empty: a tool tip, no message
        {"", "ON", false, "1257"},         // a built-in name
        {"", "on", true, ""},              // letter case differs
        {"Nights", "Nights", true, ""},    // saved under its unchanged name
        {"", "Nights", false, "1257"},     // another schedule's name
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // SetUp clears the message once for the whole test, so each case has to clear it again or
        // it would see the one before.
        alarmui::clearMessage();
        KvModifySchedule editor(nullptr, true, QLatin1String(c.opening));
        QSignalSpy done(&editor, &Widget_DialogBase::doneRequest);
        editor.nameEdit()->setText(QLatin1String(c.typed));
        editor.setScheduleNames(names);
        editor.onBtnSaveRsp();
        // A refused name sends no doneRequest at all, so the dialog's owner hears nothing and the
        // editor stays open for another try.
        EXPECT_EQ(done.count(), c.accepted ? 1 : 0);
        if (c.accepted)
            EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultConfirmed);
        const QString expected = QLatin1String(c.message).isEmpty() ? QString() : LoadStringFromID(QString::fromLatin1(c.message).toInt());
        EXPECT_EQ(alarmui::lastMessage(), expected);
    }
    KvModifySchedule editor(nullptr, false, QString());
    editor.nameEdit()->setText(QStringLiteral("0123456789ABCDEF"));
    // Sixteen characters go in and fifteen come out; the final F is cut off.
    EXPECT_EQ(editor.getName(), QStringLiteral("0123456789ABCDE"));
}

TEST_F(ScheduleEditors, editor_clear_mode_drags_clear_and_week_tools_act_on_every_day)
{
    KvModifySchedule editor(nullptr, false, QString());
    // Seven days of 48 half hours, so cell k of day d is at 48 * d + k. Day 0 is Sunday and day 1
    // Monday.
    quint8 plan[336];
    std::memset(plan, 1, sizeof plan);
    editor.setData(plan);
    editor.resize(846, 711);
    alarmui::savePicture(&editor, QStringLiteral("alarm_schedule_editor"));
    editor.clearButton()->click();
    EXPECT_TRUE(editor.clearButton()->isChecked());
    EXPECT_FALSE(editor.addButton()->isChecked());
    KvAlarmScheduleBoard *monday = editor.row(1)->board();
    // The same pixel positions as for the single day bar; in clear mode they switch off Monday's
    // cells 16 to 18. The neighbours 15 and 19 are checked below to catch a drag that reaches too
    // far.
    alarmui::drag(monday, QPoint(30 + 15 * 16 + 7, 20), QPoint(30 + 15 * 18 + 7, 20));
    const quint8 *week = editor.getData();
    EXPECT_EQ(week[48 + 15], 1);
    EXPECT_EQ(week[48 + 16], 0);
    EXPECT_EQ(week[48 + 18], 0);
    EXPECT_EQ(week[48 + 19], 1);
    EXPECT_EQ(week[16], 1); // Sunday untouched
    // Cells 0 to 15 and 19 to 47 remain, hence 08:00 as the first end and 09:30 as the second
    // start.
    EXPECT_EQ(editor.row(1)->periodsLabel()->text(), "00:00-08:00, 09:30-23:59");
    // Arms all seven days although the clear tool was the last one chosen.
    editor.selectAllButton()->click();
    week = editor.getData();
    for (int i = 0; i < 336; ++i)
        ASSERT_EQ(week[i], 1) << i;
}

// ---- the week schedule board of local record and face alarm schedules ----

class WeekBoard : public ScheduleEditors {
protected:
    void SetUp() override
    {
        ScheduleEditors::SetUp();
        // 48 columns of 10 pixels and 7 rows of 20, plus one pixel each way. cell() depends on
        // this size: cell(1, 14) is the point (145, 30).
        board.resize(481, 141); // a cell 10 x 20 pixels
        board.show();
        QApplication::processEvents();
    }
    // Centre of half hour k of day d.
    static QPoint cell(int d, int k) { return QPoint(10 * k + 5, 20 * d + 10); }
    // Each cell byte holds one bit per schedule type. The bit parameter picks the type, 0 by
    // default, and the result lists that day's half hours in which it is set.
    QList<int> scheduled(int day, int bit = 0)
    {
        QList<int> out;
        for (int k = 0; k < 48; ++k) {
            if (board.getDataPointer()[day * 48 + k] & (1 << bit))
                out << k;
        }
        return out;
    }
    kvScheduleBoard board;
};

TEST_F(WeekBoard, the_orange_and_dark_scheme_editions_colour_normal_cells_and_labels)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    const struct {
        const char *name;
        // Points to the settings flag to switch on for the case; null leaves the defaults.
        bool KvAppSettings::*flag;
        QColor normal;
        QColor labels;
    } cases[] = {{"default", nullptr, QColor(0, 150, 30), QColor(72, 72, 72, 200)},
                 {"orange", &KvAppSettings::isOrange, QColor(101, 213, 75), QColor(72, 72, 72, 200)},
                 {"dark", &KvAppSettings::darkSchemeEdition, QColor(0, 150, 30), QColor(221, 221, 221, 200)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.flag)
            settings->*c.flag = true;
        // The edition is taken in while the frame is built, so the flag is cleared again straight
        // afterwards and still shows in the colours below.
        kvScheduleFrame frame;
        if (c.flag)
            settings->*c.flag = false;
        QPalette light = frame.palette();
        // A fixed light window colour keeps the desktop's palette out of the result. The dark
        // edition is expected to use light labels even on this background.
        light.setColor(QPalette::Window, QColor(245, 247, 248));
        frame.setPalette(light);
        EXPECT_EQ(frame.board()->normalColor(), c.normal);
        EXPECT_EQ(frame.labelColour(), c.labels);
    }
}

TEST_F(WeekBoard, a_drag_switches_each_cell_over_and_keeps_the_periods_in_step)
{
    quint8 data[336] = {};
    // Bit 0 is the type edited here and bit 1 a second type sharing the byte, so the drag can be
    // shown to leave the second one alone.
    for (int k = 16; k < 24; ++k)
        data[1 * 48 + k] = 1 | 2; // Monday 08:00-12:00, also armed for alarm recording
    // The cells and the list of periods describe the same hours and are handed over together; key
    // 1 is Monday.
    board.setData(data, {{1, {period("08:00", "12:00")}}});
    QSignalSpy changed(&board, &kvScheduleBoard::ChangeSchedule);
    // Over 07:00-09:00 of Monday: 14, 15 go on, 16, 17 go off.
    alarmui::drag(&board, cell(1, 14), cell(1, 17));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(scheduled(1), (QList<int>{14, 15, 18, 19, 20, 21, 22, 23}));
    EXPECT_EQ(scheduled(1, 1), (QList<int>{16, 17, 18, 19, 20, 21, 22, 23})); // the other type's bits stay
    EXPECT_EQ(text(board.getDetailDataByIndex(1)), "07:00-08:00,09:00-12:00");
    // A click next to a period joins it.
    alarmui::drag(&board, cell(1, 16), cell(1, 16));
    // Half hour 16 closes the gap to 07:00-08:00 and extends it to 08:30. Half hour 17 is still
    // off, so the later period stays separate.
    EXPECT_EQ(text(board.getDetailDataByIndex(1)), "07:00-08:30,09:00-12:00");
    // Press and release at (0, 0) read as no drag.
    alarmui::drag(&board, QPoint(0, 0), QPoint(0, 0));
    EXPECT_EQ(scheduled(0), QList<int>());
    // Three drags, three signals: the one at (0, 0) changed no cell but was still reported.
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(WeekBoard, a_ninth_period_is_refused_for_that_day_with_a_message)
{
    quint8 data[336] = {};
    QList<_KvPERIODTIME> eight;
    // Every second half hour is set, 00:00-00:30, 01:00-01:30 and so on, so no two periods touch
    // and the day holds exactly eight.
    for (int i = 0; i < 8; ++i) {
        data[2 * 48 + 2 * i] = 1;
        eight << _KvPERIODTIME{QTime(i, 0), QTime(i, 30)};
    }
    board.setData(data, {{2, eight}});
    // Over Tuesday and Wednesday at 10:00: Tuesday would get a ninth period.
    alarmui::drag(&board, cell(2, 20), cell(3, 20));
    // The limit is applied day by day: Tuesday keeps its cells and its eight periods, while
    // Wednesday takes the new half hour from the same drag.
    EXPECT_EQ(scheduled(2), (QList<int>{0, 2, 4, 6, 8, 10, 12, 14}));
    EXPECT_EQ(board.getDetailDataByIndex(2).size(), 8);
    EXPECT_EQ(scheduled(3), QList<int>{20});
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(2944).arg(8));
}

TEST_F(WeekBoard, periods_widen_to_whole_half_hours_and_key_7_is_carried)
{
    // Null data with a period under key 7, which is no day of the board (0 to 6). It has to come
    // back from getPeriodDetailData unchanged.
    board.setData(nullptr, {{7, {period("01:00", "02:00")}}});
    QSignalSpy changed(&board, &kvScheduleBoard::ChangeSchedule);
    // 08:10 to 09:20 touches the half hours from 08:00 to 09:30, cells 16 to 18; 23:40 to 23:59
    // lies in cell 47. Both days get the same cells.
    board.setdetailinfo({period("08:10", "09:20"), period("23:40", "23:59")}, {0, 6});
    EXPECT_EQ(scheduled(0), (QList<int>{16, 17, 18, 47}));
    EXPECT_EQ(scheduled(6), (QList<int>{16, 17, 18, 47}));
    // Changes made by a call are not announced; ChangeSchedule is for the user's drags.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(text(board.getPeriodDetailData().value(7)), "01:00-02:00");
    // One bit for each half hour, so a full day is the lowest 48 bits. An end of 23:59 counts the
    // last half hour as whole.
    EXPECT_EQ(kvperiod::halfHourMask(period("00:00", "23:59")), (quint64(1) << 48) - 1);
}

TEST(PeriodMerge, joins_periods_at_most_one_minute_apart)
{
    struct Case {
        QList<_KvPERIODTIME> in;
        const char *out;
    };
    // A gap of one minute is closed (09:00 to 09:01) and one of two minutes is kept. The result is
    // sorted by start, and a period inside another disappears. A reversed period is dropped when
    // there are others.
    const Case cases[] = {
        {{period("08:00", "09:00"), period("09:01", "10:00")}, "08:00-10:00"},
        {{period("08:00", "09:00"), period("09:02", "10:00")}, "08:00-09:00,09:02-10:00"},
        {{period("10:00", "11:00"), period("07:00", "08:00")}, "07:00-08:00,10:00-11:00"},
        {{period("08:00", "12:00"), period("09:00", "10:00")}, "08:00-12:00"},
        {{period("09:00", "08:00"), period("10:00", "11:00")}, "10:00-11:00"},
        {{period("09:00", "08:00")}, "09:00-08:00"}, // one period comes back as given
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(kvperiod::MergePeriodTime(c.in)), QLatin1String(c.out));
}

TEST_F(ScheduleEditors, time_dialog_merges_rows_drops_invalid_ones_and_copies_days)
{
    // Opened for day 1 with no periods, so the rows show their defaults: unticked, 00:00 to 23:59.
    kvSchTimeSettingWidget dialog(1, {});
    for (int i = 0; i < kvSchTimeSettingWidget::kRows; ++i) {
        EXPECT_FALSE(dialog.item(i)->isCheck());
        EXPECT_EQ(dialog.item(i)->startEdit()->time(), QTime(0, 0));
        EXPECT_EQ(dialog.item(i)->endEdit()->time(), QTime(23, 59));
    }
    // The dialog's own day cannot be switched off, which is why day 1 is in getWeekdays() below
    // without being ticked.
    EXPECT_FALSE(dialog.dayButton(1)->isEnabled());
    // Ticks the row as well as setting its times, since a row has to be ticked to count.
    auto set = [&](int row, const char *from, const char *to) {
        dialog.item(row)->checkBox()->setChecked(true);
        dialog.item(row)->startEdit()->setTime(QTime::fromString(QLatin1String(from), "hh:mm"));
        dialog.item(row)->endEdit()->setTime(QTime::fromString(QLatin1String(to), "hh:mm"));
    };
    set(0, "10:00", "11:00");
    set(1, "08:00", "09:00");
    set(2, "09:01", "10:00");
    set(3, "15:00", "15:00"); // start not before end: dropped
    dialog.dayButton(4)->setChecked(true);
    alarmui::savePicture(&dialog, QStringLiteral("alarm_week_time_dialog"));
    QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
    dialog.saveButton()->click();
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultAccepted);
    // Sorted, the rows are 08:00-09:00, 09:01-10:00 and 10:00-11:00. The first gap is one minute
    // and the second is none, so all three become one period.
    EXPECT_EQ(text(dialog.periods()), "08:00-11:00");
    EXPECT_EQ(dialog.getWeekdays(), (QList<int>{1, 4}));
}

TEST_F(WeekBoard, frame_day_button_applies_the_saved_periods_to_the_chosen_days)
{
    kvScheduleFrame frame;
    frame.resize(600, 260);
    frame.show();
    QApplication::processEvents();
    // Stands in for showing the dialog: it fills in the first row, ticks day 5, saves and returns
    // the result code. It has to be in place before the day button is clicked, because that click
    // opens the dialog.
    kvwidgets::setDialogRunner([](Dialog_Base *d) {
        auto *content = qobject_cast<kvSchTimeSettingWidget *>(d->contentWidget());
        if (!content)
            return -1;
        content->item(0)->checkBox()->setChecked(true);
        content->item(0)->startEdit()->setTime(QTime(8, 10));
        content->item(0)->endEdit()->setTime(QTime(9, 20));
        content->dayButton(5)->setChecked(true);
        content->SaveConfigSlot();
        return int(ResultAccepted);
    });
    QSignalSpy changed(&frame, &kvScheduleFrame::ChangeScheduleReq);
    frame.dayButton(2)->click();
    const quint8 *data = frame.getData();
    // Day 2 is the button that was clicked and day 5 the one ticked in the dialog. 08:10 to 09:20
    // covers cells 16 to 18.
    for (int day : {2, 5}) {
        for (int k = 0; k < 48; ++k)
            EXPECT_EQ(data[day * 48 + k] & 1, (k >= 16 && k <= 18) ? 1 : 0) << day << " " << k;
    }
    EXPECT_EQ(data[0 * 48 + 16], 0);
    // The cells are widened to half hours, but the stored period keeps the exact minutes.
    EXPECT_EQ(text(frame.getDetailData().value(5)), "08:10-09:20");
    // Periods applied through the dialog send no ChangeScheduleReq.
    EXPECT_EQ(changed.count(), 0);
    alarmui::savePicture(&frame, QStringLiteral("alarm_week_schedule_frame"));
}

// ---- the tree check-box delegate ----

// The delegate with its style option step reachable, to find the indicator.
struct Probe : KvAlarmConfigDelege {
    using KvAlarmConfigDelege::KvAlarmConfigDelege;
    using KvAlarmConfigDelege::initStyleOption;
};

// A one-item tree for sending mouse events to a delegate. The model owns the item. The view does
// not own the delegate, so the delegate must be declared before this object and outlive it.
struct DelegateView {
    QStandardItemModel model{1, 1};
    QTreeView view;
    QStandardItem *item = nullptr;
    DelegateView(KvAlarmConfigDelege *delegate)
    {
        item = new QStandardItem;
        model.setItem(0, 0, item);
        item->setText(QStringLiteral("CH1"));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        view.setModel(&model);
        view.setItemDelegate(delegate);
        view.resize(300, 200);
        view.show();
        // Lets the view lay itself out, so that visualRect below gives the item's real place.
        QApplication::processEvents();
    }
    QStyleOptionViewItem option() const
    {
        QStyleOptionViewItem o;
        o.initFrom(&view);
        o.rect = view.visualRect(model.index(0, 0));
        o.widget = &view;
        o.state |= QStyle::State_Enabled;
        return o;
    }
    // Asks the style for the middle of the check box instead of fixing a pixel, as its place
    // varies between styles. The delegate has to fill in the option first, because the style works
    // from what the option says about the item.
    QPoint indicator(Probe &d) const
    {
        QStyleOptionViewItem o = option();
        d.initStyleOption(&o, model.index(0, 0));
        return view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, &view).center();
    }
    // Calls editorEvent directly and not through the view, so the return value shows whether the
    // delegate consumed the event.
    bool send(KvAlarmConfigDelege &d, QEvent::Type type, const QPoint &at, Qt::MouseButton b = Qt::LeftButton)
    {
        QMouseEvent e(type, at, b, b, Qt::NoModifier);
        return d.editorEvent(&e, &model, option(), model.index(0, 0));
    }
};

TEST_F(ScheduleEditors, check_delegate_toggles_on_press_and_consumes_the_release)
{
    struct Case {
        // The mode decides the data role in which the check state is kept: 365 for LocalRecord and
        // 380 for CustomGroup.
        int mode;
        int role;
        int start;
        int afterPress;
    };
    const Case cases[] = {
        {KvAlarmConfigDelege::LocalRecord, 365, Qt::Unchecked, Qt::Checked},
        {KvAlarmConfigDelege::LocalRecord, 365, Qt::PartiallyChecked, Qt::Checked},
        {KvAlarmConfigDelege::CustomGroup, 380, Qt::Checked, Qt::Unchecked},
        {KvAlarmConfigDelege::LocalRecord, 365, 3, 3}, // a stored state of 3 or more is kept
    };
    for (const Case &c : cases) {
        Probe delegate(c.mode);
        DelegateView v(&delegate);
        v.item->setData(c.start, c.role);
        QSignalSpy record(&delegate, &KvAlarmConfigDelege::UpDatascheduleView);
        QSignalSpy group(&delegate, &KvAlarmConfigDelege::UpDateCustomGroupView);
        const QPoint at = v.indicator(delegate);
        // The press is consumed even when the stored state of 3 is left alone.
        EXPECT_TRUE(v.send(delegate, QEvent::MouseButtonPress, at));
        EXPECT_EQ(v.item->data(c.role).toInt(), c.afterPress);
        EXPECT_TRUE(v.send(delegate, QEvent::MouseButtonRelease, at));
        EXPECT_EQ(v.item->data(c.role).toInt(), c.afterPress);
        // A right click on the box and a left click at x 250, beside it, are both passed on
        // unconsumed.
        EXPECT_FALSE(v.send(delegate, QEvent::MouseButtonPress, at, Qt::RightButton));
        EXPECT_FALSE(v.send(delegate, QEvent::MouseButtonPress, QPoint(250, at.y())));
        EXPECT_EQ(v.item->data(c.role).toInt(), c.afterPress);
        const int toggles = c.start > 2 ? 0 : 1;
        // The two modes report through different signals. The sum is one for a toggle and zero for
        // a kept state; the release adds nothing.
        EXPECT_EQ(record.count() + group.count(), toggles);
    }
}

TEST_F(ScheduleEditors, check_delegate_alarm_sides_and_taken_speaker)
{
    Probe left(KvAlarmConfigDelege::AlarmSelectable);
    DelegateView v(&left);
    // The two sides of one item under separate roles, 386 and 387. Ticking the first must untick
    // the second, as both may not be on together, and the pair is reported by one signal.
    v.item->setData(Qt::Unchecked, 386);
    v.item->setData(Qt::Checked, 387);
    QSignalSpy repaint(&left, &KvAlarmConfigDelege::UpdateAlarmSelableView);
    EXPECT_TRUE(v.send(left, QEvent::MouseButtonPress, v.indicator(left)));
    EXPECT_EQ(v.item->data(386).toInt(), int(Qt::Checked));
    EXPECT_EQ(v.item->data(387).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(repaint.count(), 1);

    Probe speaker(KvAlarmConfigDelege::SpeakerRelation);
    DelegateView s(&speaker);
    s.item->setData(Qt::Unchecked, 390);
    // A text under role 394 blocks the tick: the press is not consumed, the state stays, and the
    // message names that text.
    s.item->setData(QStringLiteral("Hall speaker"), 394);
    QSignalSpy selected(&speaker, &KvAlarmConfigDelege::UpdateSpeakerSelected);
    EXPECT_FALSE(s.send(speaker, QEvent::MouseButtonPress, s.indicator(speaker)));
    EXPECT_EQ(s.item->data(390).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(2857).arg(QStringLiteral("Hall speaker")));
    // A key press is consumed without a change.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    // Cleared first, so the unchanged state after the key press is due to the event's type and not
    // to the speaker being taken.
    s.item->setData(QString(), 394);
    EXPECT_TRUE(speaker.editorEvent(&key, &s.model, s.option(), s.model.index(0, 0)));
    EXPECT_EQ(s.item->data(390).toInt(), int(Qt::Unchecked));
}

// ---- the schedule list delegate ----

TEST_F(ScheduleEditors, schedule_buttons_report_left_clicks_released_on_them)
{
    // The button is a 25 pixel square centred in the cell, rounded down: 10 + (100 - 25) / 2 is 47
    // and 40 + (30 - 25) / 2 is 42.
    EXPECT_EQ(KvScheduleDelegate::getBtnRect([] {
                  QStyleOptionViewItem o;
                  o.rect = QRect(10, 40, 100, 30);
                  return o;
              }()),
              QRect(47, 42, 25, 25));
    QStandardItemModel model(1, 4);
    for (int c = 0; c < 4; ++c)
        model.setItem(0, c, new QStandardItem);
    KvScheduleDelegate delegate;
    QSignalSpy operate(&delegate, &KvScheduleDelegate::OperateReq);
    QStyleOptionViewItem o;
    o.rect = QRect(0, 0, 100, 30);
    // In this 100 x 30 cell the button covers x 37 to 61 and y 2 to 26, so (50, 15) is on it and
    // (5, 5) beside it.
    const QPoint on(50, 15);
    const QPoint off(5, 5);
    struct Step {
        QEvent::Type type;
        QPoint at;
        Qt::MouseButton button;
        int column;
        // The total number of signals so far, not those of this step; a repeated number means the
        // step reported nothing.
        int reports;
    };
    const Step steps[] = {
        {QEvent::MouseButtonRelease, on, Qt::LeftButton, 2, 1},  // a release on the button, pressed elsewhere
        {QEvent::MouseButtonRelease, off, Qt::LeftButton, 3, 1}, // beside it: nothing
        {QEvent::MouseButtonRelease, on, Qt::RightButton, 3, 1}, // right button: nothing
        {QEvent::MouseButtonRelease, on, Qt::LeftButton, 3, 2},
    };
    for (const Step &st : steps) {
        QMouseEvent e(st.type, st.at, st.button, st.button, Qt::NoModifier);
        delegate.editorEvent(&e, &model, o, model.index(0, st.column));
        EXPECT_EQ(operate.count(), st.reports);
    }
    // The second argument of the signal is the column of the click, which tells the receiver which
    // of the buttons was used.
    EXPECT_EQ(operate.at(0).at(1).toInt(), 2);
    EXPECT_EQ(operate.at(1).at(1).toInt(), 3);
    // Without the enabled flag no button reacts.
    model.item(0, 2)->setFlags(Qt::ItemIsSelectable);
    QMouseEvent e(QEvent::MouseButtonRelease, on, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The same release on column 2 was reported above; with the enabled flag gone the count stays
    // at 2.
    delegate.editorEvent(&e, &model, o, model.index(0, 2));
    EXPECT_EQ(operate.count(), 2);
}

} // namespace
