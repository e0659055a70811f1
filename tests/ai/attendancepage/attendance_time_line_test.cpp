// The time line of one person's captures: sizes, the zoom steps and window
// moves, bars checked at pixels (short captures, colours, captures over
// midnight), the selection and the capture a release plays.
#include "AttendancePageAids.h"
#include "KvAppSettings.h"
#include "KvAttendanceTimeLine.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

using namespace pagetest;

namespace {


class TimeLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loadTexts();
        attendance = freshAttendanceModel();
        holder.resize(880, 420);
        line = holder.timeLine;
    }
    void load(const QList<QJsonObject> &captures, int dayCount = 7, const QDate &first = kMonday)
    {
        const QList<QDate> dates = days(first, dayCount);
        analyse(attendance, {person(7, "Ava")}, dates, captures);
        line->updateData(7, dates, QTime(8, 30), QTime(17, 30));
    }
    QImage picture()
    {
        holder.show();
        QApplication::processEvents();
        return line->grab().toImage();
    }
    void zoomTo(int step, const QTime &start)
    {
        line->zoomIndex = step;
        line->windowStart = start;
        line->ZoomChange();
    }
    KvAttendanceTableModel *attendance = nullptr;
    KvAttendanceScroll holder;
    KvAttendanceTimeLine *line = nullptr;
};

TEST_F(TimeLineTest, rows_and_divisions_follow_the_fixed_size)
{
    struct Case {
        int dates;
        int rowHeight;
    };
    for (const Case c : {Case{31, 25}, Case{7, 106}, Case{1, 745}}) {
        attendance->clearObjects();
        load({capture(7, kMonday, QTime(6, 0), QTime(6, 1), "early")}, c.dates);
        picture();
        EXPECT_EQ(line->rowHeight, c.rowHeight) << c.dates;
        EXPECT_EQ(line->divWidth, 60);
        EXPECT_EQ(line->rowNum, c.dates);
    }
    EXPECT_EQ(line->size(), QSize(880, 775));
}

TEST_F(TimeLineTest, zoom_steps_and_window_moves)
{
    EXPECT_EQ(line->divCount, 0);
    line->btnForward();
    line->btnNext();
    EXPECT_EQ(line->windowStart, QTime(0, 0)) << "nothing moves before the first zoom change";

    struct Step {
        int from;
        QTime start;
        bool finer;
        int divMinutes;
        QTime windowStart;
        int firstDiv;
        int lastDiv;
    };
    const Step steps[] = {
        {0, QTime(0, 0), true, 60, QTime(0, 0), 0, 12},
        {3, QTime(20, 0), false, 30, QTime(18, 0), 36, 48},
        {4, QTime(20, 10), false, 15, QTime(20, 0), 80, 92},
        {4, QTime(9, 50), true, 5, QTime(9, 50), 118, 130},
        {5, QTime(0, 0), true, 5, QTime(0, 0), 0, 12},
        {0, QTime(0, 0), false, 120, QTime(0, 0), 0, 12},
    };
    for (const Step &s : steps) {
        zoomTo(s.from, s.start);
        s.finer ? line->btnZoomOut() : line->btnZoomIn();
        EXPECT_EQ(line->divMinutes, s.divMinutes) << s.from;
        EXPECT_EQ(line->windowStart, s.windowStart) << s.from;
        EXPECT_EQ(line->firstDiv, s.firstDiv) << s.from;
        EXPECT_EQ(line->lastDiv, s.lastDiv) << s.from;
    }

    zoomTo(1, QTime(12, 0));
    line->btnForward();
    EXPECT_EQ(line->windowStart, QTime(12, 0)) << "the window already ends at midnight";
    line->btnNext();
    EXPECT_EQ(line->windowStart, QTime(11, 0));
    EXPECT_EQ(line->firstDiv, 11);
    zoomTo(1, QTime(0, 0));
    line->btnNext();
    EXPECT_EQ(line->windowStart, QTime(0, 0));
}

TEST_F(TimeLineTest, scale_labels_and_duty_lines)
{
    load({capture(7, kMonday, QTime(9, 10), QTime(9, 12), "a")});
    picture();
    EXPECT_EQ(line->onDutyX, 70 + 255) << "08:30 at 60 pixels per two hours";
    EXPECT_EQ(line->offDutyX, 70 + 525);
    zoomTo(5, QTime(9, 0));
    picture();
    EXPECT_EQ(line->onDutyX, -1) << "before the window";
    EXPECT_EQ(line->offDutyX, -1) << "after the window";
    savePicture(&holder, QStringLiteral("attendance_time_line_hour"));
}

// The time line kept 880 pixels in a narrower page, and the hours after
// the holder's right edge (from about 14:00 in a 1280-pixel window) were cut.
TEST_F(TimeLineTest, a_narrow_holder_shows_the_whole_day_and_a_wide_one_keeps_880_pixels)
{
    load({capture(7, kMonday, QTime(22, 0), QTime(23, 0), "late")});
    struct Case {
        int holderWidth;
        bool verticalBar;
        int lineWidth; // -1: the viewport's width
    };
    for (const Case c : {Case{1200, false, 880}, Case{1200, true, 880}, Case{700, false, 700}, Case{700, true, -1},
                         Case{537, true, -1}, Case{300, false, KvAttendanceScroll::kMinTimeLineWidth}}) {
        holder.scrollArea->setVerticalScrollBarPolicy(c.verticalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        holder.resize(c.holderWidth, 420);
        picture();
        const int viewport = holder.scrollArea->viewport()->width();
        const int expected = c.lineWidth < 0 ? viewport : c.lineWidth;
        EXPECT_EQ(line->width(), expected) << c.holderWidth << " " << c.verticalBar;
        EXPECT_EQ(line->height(), KvAttendanceScroll::kTimeLineHeight);
        EXPECT_EQ(line->divWidth, (expected - 150) / 12) << c.holderWidth;
        if (c.holderWidth >= KvAttendanceScroll::kMinTimeLineWidth) {
            // The last hour label (24:00) and the 22:00 bar lie inside what is shown.
            EXPECT_LE(line->labelWidth + 12 * line->divWidth + 30, holder.width()) << c.holderWidth;
            EXPECT_LE(line->labelWidth + 12 * line->divWidth, viewport) << c.holderWidth;
        }
    }
    holder.scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    holder.resize(537, 420); // the chart's width in a 1280-pixel window
    picture();
    savePicture(&holder, QStringLiteral("attendance_time_line_narrow"));
    const QImage image = line->grab().toImage();
    // 22:00 to 23:00 is green, outside the duty times, near the right end.
    const int x = line->labelWidth + int(22.5 / 2 * line->divWidth);
    EXPECT_EQ(image.pixelColor(x, 5), QColor(Qt::green));
}

// Bars at pixels: row 0 runs from y 0 to 10; the axis starts at x 70.
TEST_F(TimeLineTest, bars_are_drawn_where_and_in_the_colour_the_capture_says)
{
    struct Case {
        const char *name;
        QJsonObject capture;
        int step;
        QTime window;
        int insideX;
        int outsideX;
        QColor colour;
    };
    const QColor red(Qt::red);
    const QColor green(Qt::green);
    const QList<Case> cases{
        // 5-minute divisions from 08:00: 08:10:05 at x 191, the drawn end 08:10:35 at 197 (08:10:20 would be 194).
        {"short capture drawn 30 s", capture(7, kMonday, QTime(8, 10, 5), QTime(8, 10, 20), "a"), 5, QTime(8, 0), 196,
         199, green},
        {"inside the duty times", capture(7, kMonday, QTime(9, 0), QTime(11, 0), "b"), 0, QTime(0, 0), 70 + 300, 70 + 340,
         red},
        {"ends after off duty", capture(7, kMonday, QTime(16, 0), QTime(18, 0), "c"), 0, QTime(0, 0), 70 + 500, 70 + 545,
         green},
    };
    for (const Case &c : cases) {
        attendance->clearObjects();
        load({c.capture});
        zoomTo(c.step, c.window);
        const QImage image = picture();
        EXPECT_EQ(QColor(image.pixel(c.insideX, 5)), c.colour) << c.name;
        EXPECT_NE(QColor(image.pixel(c.outsideX, 5)), c.colour) << c.name;
    }
    savePicture(&holder, QStringLiteral("attendance_time_line"));
}

// Days of the year ran backwards over New Year: the bar was drawn from 23:50
// back to 00:10.
TEST_F(TimeLineTest, captures_over_midnight_run_to_the_right_edge)
{
    const QList<QDate> firsts{QDate(2023, 12, 31), QDate(2024, 6, 30)};
    for (const QDate &first : firsts) {
        attendance->clearObjects();
        QJsonObject over = capture(7, first, QTime(23, 50), QTime(23, 55), "n");
        over.insert(QStringLiteral("EndTime"), utc(first.addDays(1), QTime(0, 10)));
        load({over}, 2, first);
        const QImage image = picture();
        EXPECT_EQ(QColor(image.pixel(787, 5)), QColor(Qt::green)) << first.toString().toStdString();
        EXPECT_NE(QColor(image.pixel(75, 5)), QColor(Qt::green)) << first.toString().toStdString();
    }
}

TEST_F(TimeLineTest, an_invalid_capture_stops_the_bars)
{
    load({capture(7, kMonday, QTime(9, 0), QTime(11, 0), "b")});
    KvAttendanceObj::HumanType broken;
    broken.startTime = QTime(13, 0);
    line->records.insert(kMonday.addDays(1), broken);
    line->records.insert(kMonday.addDays(2), line->records.value(kMonday));
    const QImage image = picture();
    EXPECT_EQ(QColor(image.pixel(70 + 300, 5)), QColor(Qt::red));
    EXPECT_NE(QColor(image.pixel(70 + 300, 2 * line->rowHeight + 5)), QColor(Qt::red));
}

TEST_F(TimeLineTest, a_press_selects_a_date_and_the_release_plays_its_capture)
{
    load({capture(7, kMonday, QTime(8, 0), QTime(8, 20), "first"), capture(7, kMonday, QTime(12, 0), QTime(12, 30), "noon"),
          capture(7, kMonday.addDays(1), QTime(9, 0), QTime(9, 30), "tuesday")});
    picture();
    QSignalSpy played(line, &KvAttendanceTimeLine::readyPlay);
    auto click = [&](int x, int y) {
        QTest::mousePress(line, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        QTest::mouseRelease(line, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    };
    // 10:00 lies past the first capture: the next one that ends later plays.
    click(70 + 300, 3);
    ASSERT_EQ(played.size(), 1);
    EXPECT_EQ(played.at(0).at(0).value<KvAttendanceObj::HumanType>().uuid.toString(), QStringLiteral("noon"));
    EXPECT_TRUE(line->hasSelection);
    EXPECT_EQ(line->selectedDate, kMonday);
    click(70 + 240, line->rowHeight + 2);
    EXPECT_EQ(played.at(1).at(0).value<KvAttendanceObj::HumanType>().uuid.toString(), QStringLiteral("tuesday"));
    click(70 + 700, 3);
    EXPECT_EQ(played.size(), 2) << "no capture ends after 23:20";
    click(70 + 240, 15);
    EXPECT_FALSE(line->hasSelection) << "the lower part of a row selects nothing";
    EXPECT_EQ(played.size(), 2);
}

TEST_F(TimeLineTest, a_person_without_an_object_leaves_the_chart_empty)
{
    load({capture(7, kMonday, QTime(8, 0), QTime(8, 20), "a")});
    line->updateData(99, days(kMonday, 7), QTime(8, 30), QTime(17, 30));
    EXPECT_TRUE(line->dates.isEmpty());
    EXPECT_TRUE(line->records.isEmpty());
    EXPECT_EQ(line->personId, 99);
}

} // namespace

namespace {

TEST(TimeLineHolder, only_the_grey_edition_gives_the_scroll_area_its_grey_ground)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    for (const bool grey : {true, false}) {
        settings->isDarvo = grey; // the gold edition, the first of the colour editions
        const KvAttendanceScroll holder;
        settings->isDarvo = false;
        EXPECT_EQ(holder.scrollArea->styleSheet().contains(QLatin1String("#777777")), grey) << grey;
        EXPECT_EQ(holder.scrollArea->backgroundRole(), grey ? QPalette::Window : QScrollArea().backgroundRole());
        EXPECT_EQ(holder.scrollArea->frameShape(), QFrame::NoFrame);
    }
}

} // namespace
