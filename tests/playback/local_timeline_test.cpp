// The local playback time line: the ruler of a day at its zoom levels, the
// view that follows the play pointer, the spans of overlapping, nested, tiny
// and prioritised records, and the seek that a release asks for (none after
// the row's last record, the gap time inside a gap).
#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Widget_LocalPlayback_TimeCtrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// At this width a division is 100 pixels: one pixel is 72 seconds at level 0.
constexpr int kWidth = 1400;

_recfile_info_t record(QTime from, QTime to, int type = 1, QColor color = Qt::blue)
{
    _recfile_info_t r;
    r.detail.begin = DateTime{2024, 3, 5, quint8(from.hour()), quint8(from.minute()), quint8(from.second())};
    r.detail.end = DateTime{2024, 3, 5, quint8(to.hour()), quint8(to.minute()), quint8(to.second())};
    r.detail.type = quint32(type);
    r.recordType = type;
    r.fillColor = color;
    return r;
}

class LocalTimeLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        line.resize(kWidth, 135);
        line.setSearchChlNum(Widget_LocalPlayback_TimeCtrl::kFourRows);
        line.resize(kWidth, line.height());
        line.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&line, kvtest::deadlineMs(5000)));
        ASSERT_EQ(line.scalePixels(), 100);
    }
    void mouse(QEvent::Type type, QPoint at)
    {
        QMouseEvent e(type, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&line, &e);
    }
    void click(QPoint at)
    {
        mouse(QEvent::MouseButtonPress, at);
        mouse(QEvent::MouseMove, at);
        mouse(QEvent::MouseButtonRelease, at);
    }
    static int rowY(int row) { return 30 + 25 * row + 10; }

    Widget_LocalPlayback_TimeCtrl line{nullptr, 16};
};

TEST_F(LocalTimeLine, level_0_shows_the_whole_day_in_13_labels_and_does_not_drag)
{
    QStringList day;
    for (int h = 0; h <= 24; h += 2)
        day << QString::asprintf("%02d:00", h % 24);
    EXPECT_EQ(line.rulerLabels(), day);
    mouse(QEvent::MouseButtonPress, QPoint(600, 15));
    mouse(QEvent::MouseMove, QPoint(600, 15));
    mouse(QEvent::MouseMove, QPoint(700, 15));
    mouse(QEvent::MouseButtonRelease, QPoint(700, 15));
    EXPECT_EQ(line.rulerLabels(), day);
    line.btnNext();
    line.btnForward();
    line.btnZoomIn();
    EXPECT_EQ(line.zoomLevel(), 0);
    EXPECT_EQ(line.rulerLabels(), day);
}

TEST_F(LocalTimeLine, zooming_in_keeps_the_pointer_in_view_without_passing_midnight)
{
    line.ShowPointer(0, true, false);
    line.SetPointerPos(0, 13, 40, 0, false);
    line.btnZoomOut();
    EXPECT_EQ(line.rulerLabels().first(), QStringLiteral("12:00"));
    EXPECT_EQ(line.rulerLabels().last(), QStringLiteral("00:00"));
    line.btnForward(); // already at the end of the day
    EXPECT_EQ(line.viewStart(), QTime(12, 0));
    line.btnZoomOut();
    EXPECT_EQ(line.viewStart(), QTime(13, 30));
    line.btnNext();
    EXPECT_EQ(line.viewStart(), QTime(13, 0));
    // Hiding the pointer puts it back to midnight.
    line.ShowPointer(0, false, false);
    EXPECT_EQ(line.pointerTime(0), QTime(0, 0));
}

// Worked examples at 90 pixels a division (a 1280-pixel line): times that
// fall between two columns, the last second of the day and a time just left
// of the view go to the nearer column, half up.
TEST_F(LocalTimeLine, positions_and_the_left_edge_second_round_half_up)
{
    line.resize(1280, line.height());
    ASSERT_EQ(line.scalePixels(), 90);
    const struct {
        int zoomOuts;
        QTime pointer;
        QTime time;
        int pos;
    } rows[] = {{0, QTime(0, 0), QTime(0, 50), 38},          // 37.5 columns
                {0, QTime(0, 0), QTime(23, 59, 59), 1080},   // 1079.99: the right end
                {0, QTime(0, 0), QTime(12, 0), 540},
                {1, QTime(13, 40), QTime(23, 59, 59), 1080}, // 12:00 to 24:00
                {5, QTime(13, 40), QTime(13, 40, 5), 2},     // 13:40 to 14:40, 1.5 columns
                {5, QTime(13, 40), QTime(13, 39), -17},      // 18 columns before the view
                {5, QTime(23, 59), QTime(23, 59, 59), 1080}}; // 23:00 to 24:00
    for (const auto &r : rows) {
        SCOPED_TRACE(r.time.toString().toStdString());
        while (line.zoomLevel() > 0)
            line.btnZoomIn();
        line.ShowPointer(0, true, false);
        line.SetPointerPos(0, r.pointer.hour(), r.pointer.minute(), r.pointer.second(), false);
        for (int i = 0; i < r.zoomOuts; ++i)
            line.btnZoomOut();
        EXPECT_EQ(line.ChangeTimeToPos(r.time.hour(), r.time.minute(), r.time.second()), r.pos);
    }
    // The ruler of 13:40 dragged 7 pixels towards earlier times: its left
    // edge is 23.3 seconds earlier, 13:39:36.7, read as 13:39:37.
    while (line.zoomLevel() > 0)
        line.btnZoomIn();
    line.SetPointerPos(0, 13, 40, 0, false);
    for (int i = 0; i < 5; ++i)
        line.btnZoomOut();
    ASSERT_EQ(line.viewStart(), QTime(13, 40));
    mouse(QEvent::MouseMove, QPoint(600, 15));
    mouse(QEvent::MouseButtonPress, QPoint(600, 15));
    mouse(QEvent::MouseMove, QPoint(607, 15));
    mouse(QEvent::MouseButtonRelease, QPoint(607, 15));
    EXPECT_EQ(line.GetStartSecondTime(), 13 * 3600 + 39 * 60 + 37);
    QTime t(0, 0, 0);
    ASSERT_TRUE(line.GetCurTimeByPos(120, t));
    EXPECT_EQ(t, QTime(13, 39, 37));
}

TEST_F(LocalTimeLine, spans_of_overlapping_nested_tiny_and_prioritised_records)
{
    const QColor hi(Qt::red);
    for (const _recfile_info_t &r :
         {record(QTime(1, 0), QTime(3, 0)), record(QTime(2, 0), QTime(5, 0)), record(QTime(3, 30), QTime(4, 0)),
          record(QTime(10, 0), QTime(10, 0, 30)), record(QTime(12, 0), QTime(12, 1), 2, hi),
          record(QTime(12, 1, 10), QTime(13, 0))})
        line.AddWndRecTime(0, r);
    const QVector<Widget_LocalPlayback_TimeCtrl::Span> spans = line.rowSpans(0);
    ASSERT_EQ(spans.size(), 5);
    // The second starts where the first ended; the nested third is not drawn.
    EXPECT_EQ(spans[0].left, 170);
    EXPECT_EQ(spans[0].right, 270);
    EXPECT_EQ(spans[1].left, 270);
    EXPECT_EQ(spans[1].right, 370);
    // Thirty seconds are less than a pixel: one pixel more.
    EXPECT_EQ(spans[2].left, 620);
    EXPECT_EQ(spans[2].right, 621);
    // The type-2 span keeps its pixels against the lower one that follows.
    EXPECT_EQ(spans[3].color, hi);
    EXPECT_EQ(spans[4].left, spans[3].right);
    EXPECT_GT(spans[4].right, spans[4].left);
}

TEST_F(LocalTimeLine, spans_beyond_the_view_are_cut_to_the_time_area)
{
    line.ShowPointer(0, true, false);
    line.SetPointerPos(0, 6, 10, 0, false);
    line.btnZoomOut(); // 06:00 to 18:00, 100 pixels an hour
    line.AddWndRecTime(0, record(QTime(5, 0), QTime(7, 0)));
    line.AddWndRecTime(0, record(QTime(17, 0), QTime(20, 0)));
    const QVector<Widget_LocalPlayback_TimeCtrl::Span> spans = line.rowSpans(0);
    ASSERT_EQ(spans.size(), 2);
    EXPECT_EQ(spans[0].left, 120);
    EXPECT_EQ(spans[0].right, 220);
    EXPECT_EQ(spans[1].right, 120 + 1200);
}

TEST_F(LocalTimeLine, a_release_seeks_before_the_last_end_and_inside_gaps_only)
{
    line.AddWndRecTime(0, record(QTime(8, 0), QTime(9, 30)));
    line.AddWndRecTime(0, record(QTime(9, 40), QTime(11, 0)));
    QSignalSpy seek(&line, &Widget_LocalPlayback_TimeCtrl::SendChangePos);
    const struct {
        int x;
        int row;
        bool sent;
        QTime time;
    } cases[] = {{620, 0, true, QTime(10, 0)},    // inside a record
                 {599, 0, true, QTime(9, 34, 48)}, // in the gap
                 {520, 0, true, QTime(8, 0)},      // before the first record
                 {720, 0, false, QTime()},         // after the last end
                 {620, 1, false, QTime()}};        // a row without records
    for (const auto &c : cases) {
        seek.clear();
        click(QPoint(c.x, rowY(c.row)));
        ASSERT_EQ(seek.count(), c.sent ? 1 : 0) << c.x << " row " << c.row;
        if (c.sent) {
            EXPECT_EQ(seek.at(0).at(0).toTime(), c.time) << c.x;
            EXPECT_EQ(seek.at(0).at(1).toInt(), c.row);
        }
    }
    // A press in one row released in another asks for nothing.
    seek.clear();
    mouse(QEvent::MouseButtonPress, QPoint(620, rowY(0)));
    mouse(QEvent::MouseMove, QPoint(620, rowY(1)));
    mouse(QEvent::MouseButtonRelease, QPoint(620, rowY(1)));
    EXPECT_EQ(seek.count(), 0);
}

TEST_F(LocalTimeLine, synchronous_release_seeks_before_the_latest_last_end_of_all_windows)
{
    line.AddWndRecTime(0, record(QTime(8, 0), QTime(9, 0)));
    line.AddWndRecTime(2, record(QTime(8, 0), QTime(11, 0)));
    line.ShowPointer(0, true, true);
    QSignalSpy seek(&line, &Widget_LocalPlayback_TimeCtrl::SendChangePos);
    click(QPoint(620, rowY(1))); // 10:00, a row without records of its own
    ASSERT_EQ(seek.count(), 1);
    EXPECT_EQ(seek.at(0).at(0).toTime(), QTime(10, 0));
    click(QPoint(720, rowY(0))); // 12:00: after every end
    EXPECT_EQ(seek.count(), 1);
}

TEST_F(LocalTimeLine, one_row_mode_follows_the_selected_window)
{
    line.setCurSelWnd(6);
    line.setSearchChlNum(Widget_LocalPlayback_TimeCtrl::kFourRows);
    EXPECT_EQ(line.curSelWnd(), 0);
    line.setSearchChlNum(1);
    EXPECT_EQ(line.height(), 55);
    line.setCurSelWnd(5);
    line.AddWndRecTime(5, record(QTime(8, 0), QTime(11, 0)));
    QSignalSpy seek(&line, &Widget_LocalPlayback_TimeCtrl::SendChangePos);
    click(QPoint(620, rowY(0)));
    ASSERT_EQ(seek.count(), 1);
    EXPECT_EQ(seek.at(0).at(1).toInt(), 5);
    EXPECT_EQ(line.rowSpans(0).size(), 1);
}

TEST_F(LocalTimeLine, valid_times_run_from_the_first_start_to_the_last_end)
{
    EXPECT_FALSE(line.IsValidTime(0, QTime(9, 0)));
    line.AddWndRecTime(0, record(QTime(8, 0), QTime(9, 30)));
    line.AddWndRecTime(0, record(QTime(9, 40), QTime(11, 0)));
    const struct {
        QTime t;
        bool valid;
    } cases[] = {{QTime(7, 59, 59), false}, {QTime(8, 0), true}, {QTime(9, 35), true},
                 {QTime(11, 0), true},      {QTime(11, 0, 1), false}};
    for (const auto &c : cases)
        EXPECT_EQ(line.IsValidTime(0, c.t), c.valid) << c.t.toString().toStdString();
    EXPECT_FALSE(line.IsValidTime(16, QTime(9, 0)));
    EXPECT_EQ(line.GetWndRecFileNum(16), 0);
}

TEST_F(LocalTimeLine, the_picture_shows_rows_spans_and_pointers)
{
    line.AddWndRecTime(0, record(QTime(8, 0), QTime(9, 30), 1, QColor(0, 160, 0)));
    line.AddWndRecTime(0, record(QTime(9, 40), QTime(11, 0), 4, QColor(220, 0, 0)));
    line.AddWndRecTime(1, record(QTime(8, 0), QTime(11, 0), 1, QColor(0, 160, 0)));
    line.ShowPointer(0, true, false);
    line.SetPointerPos(0, 10, 15, 0, false);
    line.grab().save(kvtest::pictureDir() + QStringLiteral("/local_timeline.png"));
}

// The edition styles choose the time line's colours at construction.
TEST(LocalTimeLineStyles, the_edition_styles_colour_the_bands_rows_and_labels)
{
    InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    kvInitThemeResources();
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    struct Case {
        const char *name;
        bool KvAppSettings::*flag;
        QColor band;
        QColor row;
    };
    const Case cases[] = {
        {"default", nullptr, QColor(245, 247, 248), QColor(199, 214, 222)},
        {"dark style (grey scheme)", &KvAppSettings::greySchemeEdition, QColor(119, 119, 119), QColor(65, 67, 69)},
        {"gray style (graphite scheme)", &KvAppSettings::graphiteSchemeEdition, QColor(124, 124, 124),
         QColor(148, 148, 148)},
        {"green style (sage scheme)", &KvAppSettings::sageSchemeEdition, QColor(245, 247, 248), QColor(211, 229, 218)},
        {"green style (moss scheme)", &KvAppSettings::mossSchemeEdition, QColor(245, 247, 248), QColor(211, 229, 218)},
        {"violet style (lilac scheme)", &KvAppSettings::lilacSchemeEdition, QColor(245, 247, 248),
         QColor(216, 202, 226)},
        {"sand style", &KvAppSettings::sandSchemeEdition, QColor(245, 247, 248), QColor(236, 221, 207)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.flag)
            settings->*c.flag = true;
        Widget_LocalPlayback_TimeCtrl line(nullptr, 16);
        if (c.flag)
            settings->*c.flag = false;
        line.resize(kWidth, 135);
        line.setSearchChlNum(Widget_LocalPlayback_TimeCtrl::kFourRows);
        const QImage shown = line.grab().toImage();
        EXPECT_EQ(shown.pixelColor(5, 3), c.band);          // the ruler band
        EXPECT_EQ(shown.pixelColor(5, 128), c.band);        // the rows area below the rows
        EXPECT_EQ(shown.pixelColor(kWidth - 20, 40), c.row); // row 1's bar, no recording
        if (c.flag == &KvAppSettings::graphiteSchemeEdition)
            line.grab().save(kvtest::pictureDir() + QStringLiteral("/local_timeline_gray_style.png"));
    }
}

} // namespace
