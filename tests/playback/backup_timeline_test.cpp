// The backup page's time line as widgets: the first refresh puts both ends
// at noon, a drag with the left button marks a range (earlier end first),
// the lines follow the ruler and hide off the span, and the rows give their
// records whole or within a range.
#include "CXmlLanguage.h"
#include "KvDate.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "KvClientSvgPushBtn.h"
#include "kvVideoTimeControl.h"
#include "kvVideoTimeLine.h"
#include "KvToolTipClear.h"

#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

const QDate kDay(2024, 3, 5);

QDateTime on(int h, int m, int s = 0) { return QDateTime(kDay, QTime(h, m, s)); }

_FileDownLoad_info_t recordOf(QDateTime b, QDateTime e, quint32 size, QRgb colour = 0xffffff00)
{
    _FileDownLoad_info_t f;
    f.begin = b;
    f.end = e;
    f.size = size;
    f.color = colour;
    return f;
}

class BackupTimeLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        ctrl = std::make_unique<kvVideoTimeControl>();
        ctrl->resize(1240, 200); // a span of 1000 pixels a day
        ctrl->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ctrl.get(), kvtest::deadlineMs(5000)));
        ASSERT_EQ(ctrl->ruler()->width(), 1240);
        ctrl->setCurSelectdate(kDay);
    }
    void mouse(QEvent::Type type, int x, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint p(x, 20);
        QMouseEvent e(type, p, ctrl->mapToGlobal(p), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QCoreApplication::sendEvent(ctrl.get(), &e);
    }
    std::unique_ptr<kvVideoTimeControl> ctrl;
};

TEST_F(BackupTimeLine, first_refresh_puts_both_ends_at_noon)
{
    kvVideoTimeControl fresh; // shows today until a date is set
    fresh.resize(1240, 200);
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh, kvtest::deadlineMs(5000)));
    const QDateTime noon(QDate::currentDate(), QTime(12, 0, 0));
    EXPECT_EQ(fresh.selectionBegin(), noon);
    EXPECT_EQ(fresh.selectionEnd(), noon);
    EXPECT_TRUE(fresh.beginLine()->isVisible());
    EXPECT_FALSE(fresh.endLine()->isVisible());
    EXPECT_EQ(fresh.beginLabel()->text(), QStringLiteral("12:00:00"));
    // A later date keeps the ends: they are set already.
    fresh.setCurSelectdate(kDay);
    EXPECT_EQ(fresh.selectionBegin(), noon);
    fresh.TimeToPoint(true, true);
    EXPECT_EQ(fresh.selectionBegin(), on(12, 0));
}

TEST_F(BackupTimeLine, a_drag_marks_a_range_earlier_end_first)
{
    QSignalSpy range(ctrl.get(), &kvVideoTimeControl::SendIntervalSing);
    struct Row {
        int from;
        int to;
    } rows[] = {{400, 500}, {700, 600}};
    for (const Row &r : rows) {
        range.clear();
        mouse(QEvent::MouseButtonPress, r.from);
        mouse(QEvent::MouseMove, (r.from + r.to) / 2);
        mouse(QEvent::MouseButtonRelease, r.to);
        ASSERT_GE(range.count(), 2);
        const QDateTime b = range.last().at(0).toDateTime();
        const QDateTime e = range.last().at(1).toDateTime();
        EXPECT_LT(b, e);
        EXPECT_EQ(b.secsTo(e), 2 * 3600 + 24 * 60);
    }
    // A press outside the span changes nothing.
    range.clear();
    mouse(QEvent::MouseButtonPress, 50);
    EXPECT_EQ(range.count(), 0);
    ctrl->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_backup_timeline.png"));
}

TEST_F(BackupTimeLine, a_line_hides_off_the_span_and_returns)
{
    ctrl->setBeginDateTime(on(1, 0), true, false);
    ctrl->setEndDateTime(on(3, 0), true, false);
    ASSERT_TRUE(ctrl->endLine()->isVisible());
    for (int i = 0; i < 5; ++i)
        ctrl->ruler()->btnzoomout(); // a day of 24 spans around the end
    ctrl->ruler()->movetimebar(-5000);
    EXPECT_FALSE(ctrl->beginLine()->isVisible());
    ctrl->ruler()->movetimebar(5000);
    EXPECT_EQ(ctrl->beginLine()->isVisible(), ctrl->ruler()->isShowLine(ctrl->ruler()->getCurPoint(on(1, 0))));
}

// The ruler's labels: Latin times whatever the machine's locale (the group's
// Persian-locale variant runs under fa_IR), the day's month and day above the
// day's first tick.
TEST_F(BackupTimeLine, ruler_labels_are_latin_times_with_the_date_at_the_day_start)
{
    EXPECT_EQ(kvVideoTimeLine::tickLabel(on(2, 0), false), QStringLiteral("02:00"));
    EXPECT_EQ(kvVideoTimeLine::tickLabel(on(13, 30), false), QStringLiteral("13:30"));
    EXPECT_EQ(kvVideoTimeLine::tickLabel(on(0, 0), true), QStringLiteral("03-05\n00:00"));
}

// Each time label sits over its line, 30 pixels to the left of the line's
// column, far apart or close (close ends' labels may cover each other).
TEST_F(BackupTimeLine, each_time_label_is_placed_at_its_column_less_thirty)
{
    struct Row {
        QDateTime begin;
        QDateTime end;
    } rows[] = {{on(8, 0), on(12, 0)}, {on(9, 0), on(9, 50)}, {on(10, 0), on(9, 59)}};
    for (const Row &r : rows) {
        SCOPED_TRACE((r.begin.toString() + QStringLiteral(" ") + r.end.toString()).toStdString());
        ctrl->setBeginDateTime(r.begin, true, false);
        ctrl->setEndDateTime(r.end, true, false);
        QLabel *first = ctrl->beginLabel();
        QLabel *second = ctrl->endLabel();
        ASSERT_TRUE(first->isVisible());
        ASSERT_TRUE(second->isVisible());
        EXPECT_EQ(first->text(), QLocale::c().toString(r.begin, QStringLiteral("hh:mm:ss")));
        EXPECT_EQ(second->text(), QLocale::c().toString(r.end, QStringLiteral("hh:mm:ss")));
        const int beginColumn = ctrl->ruler()->getCurPoint(r.begin);
        const int endColumn = ctrl->ruler()->getCurPoint(r.end);
        EXPECT_EQ(ctrl->beginLine()->pos(), QPoint(beginColumn - 1, 10));
        EXPECT_EQ(ctrl->endLine()->pos(), QPoint(endColumn - 1, 10));
        EXPECT_EQ(first->pos(), QPoint(beginColumn - 30, 0));
        EXPECT_EQ(second->pos(), QPoint(endColumn - 30, 0));
    }
    ctrl->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_backup_close_ends.png"));
}

TEST_F(BackupTimeLine, rows_give_their_records_whole_or_within_a_range)
{
    _KvDownloadInfo second;
    second.files << recordOf(on(10, 0), on(10, 10), 1000) << recordOf(on(11, 0), on(12, 0), 3600);
    ctrl->AddRecordInfoList(1, second);
    ctrl->AddRecordInfoList(7, second); // not a row
    const QList<_KvDownloadInfo> all = ctrl->getAllRecordList();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].files.size(), 2);

    const QList<_KvDownloadInfo> part = ctrl->getSelectRecordList(on(10, 5), on(11, 30));
    ASSERT_EQ(part.size(), 1);
    EXPECT_EQ(part[0].size, 500u + 1800u);
    EXPECT_EQ(part[0].begin, on(10, 5));
    EXPECT_EQ(part[0].end, on(11, 30));
    EXPECT_EQ(part[0].files.size(), 2);
    EXPECT_TRUE(ctrl->getSelectRecordList(on(13, 0), on(14, 0)).isEmpty());

    ctrl->ClearTimeInfo();
    EXPECT_TRUE(ctrl->getAllRecordList().isEmpty());
}

// A left press on the ruler or on a channel row reaches the control at the
// same column (they share its x axis); a press on a selection line starts
// nothing.
TEST_F(BackupTimeLine, presses_on_the_ruler_and_the_rows_select_but_not_on_a_line)
{
    QSignalSpy range(ctrl.get(), &kvVideoTimeControl::SendIntervalSing);
    kvVideoTimeItem *row = ctrl->getVideoItem(2);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(ctrl->getVideoItem(4), nullptr);
    struct Row {
        const char *name;
        QWidget *target;
        QPoint at;
    } rows[] = {{"ruler", ctrl->ruler(), QPoint(600, 40)}, {"row", row, QPoint(700, 15)}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        range.clear();
        const int column = r.target->mapTo(ctrl.get(), r.at).x();
        ASSERT_EQ(column, r.at.x());
        QTest::mousePress(r.target, Qt::LeftButton, Qt::NoModifier, r.at);
        QTest::mouseRelease(r.target, Qt::LeftButton, Qt::NoModifier, r.at);
        EXPECT_EQ(ctrl->selectionBegin(), ctrl->ruler()->geCurDateTime(column));
        EXPECT_EQ(ctrl->selectionEnd(), ctrl->selectionBegin());
        EXPECT_EQ(range.count(), 2); // the press and the release
    }
    ctrl->setBeginDateTime(on(8, 0), true, false);
    ctrl->setEndDateTime(on(14, 0), true, false);
    ASSERT_TRUE(ctrl->beginLine()->isVisible());
    range.clear();
    QTest::mousePress(ctrl->beginLine(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 40));
    QTest::mouseRelease(ctrl->beginLine(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 40));
    EXPECT_EQ(range.count(), 0);
    EXPECT_EQ(ctrl->selectionBegin(), on(8, 0));
    EXPECT_EQ(ctrl->selectionEnd(), on(14, 0));
}

// A release outside the span keeps the end of the last move and reports
// nothing; the lines are as high as the control less their top offset.
TEST_F(BackupTimeLine, a_release_off_the_span_keeps_the_last_moved_end)
{
    QSignalSpy range(ctrl.get(), &kvVideoTimeControl::SendIntervalSing);
    mouse(QEvent::MouseButtonPress, 400);
    EXPECT_EQ(range.count(), 1);
    mouse(QEvent::MouseMove, 500);
    mouse(QEvent::MouseButtonRelease, 1200); // in the right margin
    EXPECT_EQ(range.count(), 1);
    EXPECT_EQ(ctrl->selectionEnd(), ctrl->ruler()->geCurDateTime(500));
    EXPECT_TRUE(ctrl->endLine()->isVisible());
    // The selection ended: moving no longer drags the end.
    mouse(QEvent::MouseMove, 900);
    EXPECT_EQ(ctrl->selectionEnd(), ctrl->ruler()->geCurDateTime(500));
    ctrl->resize(1240, 260);
    EXPECT_EQ(ctrl->beginLine()->size(), QSize(2, 250));
    EXPECT_EQ(ctrl->endLine()->size(), QSize(2, 250));
}

// Without a button held the pointer's time shows as a tooltip in the user's
// date-time format; while the right button drags the day it is hidden.
TEST_F(BackupTimeLine, the_pointer_time_shows_as_a_tooltip_unless_the_right_button_is_held)
{
    mouse(QEvent::MouseMove, 620, Qt::NoButton);
    const QDateTime t = ctrl->ruler()->geCurDateTime(620);
    ASSERT_TRUE(t.isValid());
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), KvDateTime::display(t, KvDateTime::DisplayDateTimeFormat(0)));
    mouse(QEvent::MouseButtonPress, 620, Qt::RightButton);
    mouse(QEvent::MouseMove, 640, Qt::RightButton);
    EXPECT_TRUE(kvtest::waitUntil([] { return !QToolTip::isVisible(); }, 5000));
    mouse(QEvent::MouseButtonRelease, 640, Qt::RightButton);
    mouse(QEvent::MouseMove, 660, Qt::NoButton);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(),
              KvDateTime::display(ctrl->ruler()->geCurDateTime(660), KvDateTime::DisplayDateTimeFormat(0)));
    // Off the span nothing changes the tip.
    kvtest::clearToolTip();
    ASSERT_TRUE(kvtest::waitUntil([] { return !QToolTip::isVisible(); }, 5000));
    mouse(QEvent::MouseMove, 60, Qt::NoButton);
    EXPECT_FALSE(QToolTip::isVisible());
}

// A row paints its plate, each record in its own colour where the ruler
// puts it (cut at the margin), and its name in the left margin.
TEST_F(BackupTimeLine, a_row_paints_its_records_in_their_colours_over_its_plate)
{
    _KvDownloadInfo info;
    info.files << recordOf(on(6, 0), on(9, 0), 100, qRgb(255, 255, 0))
               << recordOf(QDateTime(kDay.addDays(-1), QTime(22, 0)), on(1, 0), 100, qRgb(255, 0, 0));
    ctrl->AddRecordInfoList(0, info);
    kvVideoTimeItem *row = ctrl->getVideoItem(0);
    ASSERT_EQ(row->width(), ctrl->width());
    const QImage img = row->grab().toImage();
    const int y = row->height() / 2;
    const auto colourAt = [&](const QDateTime &t) { return QColor(img.pixel(ctrl->ruler()->getCurPoint(t), y)); };
    EXPECT_EQ(colourAt(on(7, 30)), QColor(255, 255, 0));
    EXPECT_EQ(colourAt(on(0, 30)), QColor(255, 0, 0));
    EXPECT_EQ(colourAt(on(12, 0)), QColor(199, 214, 222));
    // Nothing of the record before midnight lands in the left margin, where
    // the row's name stands in black.
    int dark = 0;
    for (int x = 0; x < 120; ++x)
        for (int yy = 0; yy < row->height(); ++yy) {
            const QColor c(img.pixel(x, yy));
            EXPECT_NE(c, QColor(255, 0, 0));
            dark += c.lightness() < 80 ? 1 : 0;
        }
    EXPECT_GT(dark, 10);
    img.save(kvtest::pictureDir() + QStringLiteral("/playback_backup_row.png"));
}

// The ruler paints its whole strip in its own light grey, whatever the
// colour of the page behind it, with the ticks and labels over it.
TEST_F(BackupTimeLine, the_ruler_fills_its_strip_light_grey_also_on_a_dark_page)
{
    QPalette dark = ctrl->palette();
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    ctrl->setPalette(dark);
    ctrl->setAutoFillBackground(true);
    kvVideoTimeLine *ruler = ctrl->ruler();
    const QImage img = ruler->grab().toImage();
    const QColor light(245, 247, 248);
    for (const QPoint &p : {QPoint(2, 2), QPoint(110, 45), QPoint(ruler->width() - 3, 2), QPoint(400, 1)})
        EXPECT_EQ(QColor(img.pixel(p)), light) << p.x() << "," << p.y();
    // A tick at 02:00 stands in the ruler's pen over the strip.
    const int x = ruler->getCurPoint(on(2, 0));
    EXPECT_NE(QColor(img.pixel(x, ruler->height() - 3)), light);
}

TEST_F(BackupTimeLine, zoom_buttons_follow_the_rule_type)
{
    EXPECT_FALSE(ctrl->ruler()->coarserButton()->isEnabled());
    for (int i = 0; i < 5; ++i)
        ctrl->ruler()->btnzoomout();
    EXPECT_FALSE(ctrl->ruler()->finerButton()->isEnabled());
    ctrl->ruler()->SetRuleType(7);
    EXPECT_FALSE(ctrl->ruler()->finerButton()->isEnabled());
    EXPECT_EQ(ctrl->ruler()->axis().interval(), 120);
}

} // namespace
