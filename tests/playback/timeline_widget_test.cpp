// The playback time line as widgets: bars drawn in their colours at the
// ruler's pixels, a release over the recordings asking for a seek, bar
// visibility by selection and layout, pointers (per window, shared, the end
// of the record in face mode), valid times, the wheel zoom and a narrow
// head that maps nothing.
#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Widget_Playback_TimeCtrl.h"
#include "kvRecordBars.h"
#include "kvTimeControlItem.h"
#include "kvTimeHeadWidge.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The fixed pixels of the time tests rest on this width. A bar starts with a 120 pixel label
// column, so x = 120 + 50 * hours: 08:00 lands on 520 and 09:30 on 595. Another width would make
// those numbers wrong.
constexpr int kWidth = 1400; // unit width 100: 50 pixels an hour at level 0

// The date is the same for every moment built here, so the tests can compare times of day alone.
DateTime dayTime(int h, int m, int s = 0)
{
    DateTime d;
    d.year = 2024;
    d.month = 3;
    d.day = 5;
    d.hour = quint8(h);
    d.minute = quint8(m);
    d.second = quint8(s);
    return d;
}

// Sets the four fields the tests depend on; whatever else the struct holds stays as default
// initialisation leaves it. The drawing test compares bar pixels with the fillColor passed in
// here.
_recfile_info_t recFile(DateTime b, DateTime e, quint32 type, QColor color)
{
    _recfile_info_t f;
    f.detail.begin = b;
    f.detail.end = e;
    f.detail.type = type;
    f.fillColor = color;
    return f;
}

// Each test on this fixture starts with a fresh, visible control of four windows: window 0 holds
// 08:00-09:30 and 09:40-11:00, windows 1 to 3 hold nothing. Adding appends, so a test that needs
// other recordings in window 0 has to clear it first.
class TimeLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        ctrl.reset(new Widget_Playback_TimeCtrl(nullptr, 4));
        // One row of 30 pixels on top and one for each of the four windows, 150 in all.
        ctrl->setFixedHeight(30 + 4 * 30);
        ctrl->resize(kWidth, ctrl->height());
        ctrl->show();
        // The pixel and visibility checks need a window that is really on screen. A fatal failure
        // in SetUp makes googletest skip the test body, so no test runs against an unexposed
        // control.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ctrl.get(), kvtest::deadlineMs(5000)));
        const unsigned int ex[4] = {0, 0, 0, 0};
        // The control hands the session pointer back through getdaysessionid, so a test can
        // compare it with the address of the fixture's member.
        ctrl->AddWndRecTime(0, recFile(dayTime(8, 0), dayTime(9, 30), 2, manualColor), 2, ex, &session);
        ctrl->AddWndRecTime(0, recFile(dayTime(9, 40), dayTime(11, 0), 4, motionColor), 4, ex, &session);
        QCoreApplication::processEvents();
    }
    QImage picture()
    {
        // Pending layout and update events are run first, so that the picture reflects the calls
        // made just before it.
        QCoreApplication::processEvents();
        return ctrl->grab().toImage();
    }
    // A point of window 0's bar in the control's frame.
    QPoint barPoint(int x) { return ctrl->getTimeItemWidget(0)->mapTo(ctrl.get(), QPoint(x, 10)); }

    std::unique_ptr<Widget_Playback_TimeCtrl> ctrl;
    int session = 0;
    // Both colours are computed when the fixture object is constructed, which is before SetUp
    // loads the theme resources.
    const QColor manualColor = kvrecordbars::fillColorByNames(R"(["manual","md"])", false);
    const QColor motionColor = kvrecordbars::fillColorByType(4, nullptr, false);
};

TEST_F(TimeLine, draws_the_bars_in_their_colours_at_the_ruler_pixels)
{
    EXPECT_EQ(ctrl->head()->ruler().unitWidth(), 100);
    const QImage img = picture();
    img.save(kvtest::pictureDir() + "/playback_timeline.png");
    // 08:00-09:30 is 520..595, 09:40-11:00 is 603..670 in the shared frame.
    EXPECT_EQ(img.pixel(barPoint(560)), manualColor.rgb());
    EXPECT_EQ(img.pixel(barPoint(650)), motionColor.rgb());
    // Pixel 599 lies in the ten minute gap between the bars (595 to 603), and 700 is 11:36, after
    // the last recording. These checks catch bars that are merged or drawn too long.
    EXPECT_NE(img.pixel(barPoint(599)), manualColor.rgb());
    EXPECT_NE(img.pixel(barPoint(599)), motionColor.rgb());
    EXPECT_NE(img.pixel(barPoint(700)), motionColor.rgb());
}

TEST_F(TimeLine, release_over_the_recordings_seeks_and_moves_the_pointer)
{
    QSignalSpy seek(ctrl.get(), &Widget_Playback_TimeCtrl::SendChangePos);
    kvTimeControlItem *bar = ctrl->getTimeItemWidget(0);
    // 487 pixels right of the label column is 487 / 50 = 9.74 hours, that is 09:44:24, inside the
    // second recording.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(120 + 487, 10));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(120 + 487, 10)); // 09:44:24
    ASSERT_EQ(seek.count(), 1);
    EXPECT_EQ(seek[0][0].toTime(), QTime(9, 44, 24));
    EXPECT_EQ(seek[0][1].toInt(), 0);
    EXPECT_TRUE(seek[0][2].toBool());
    // The release alone moved the pointer; the test never calls SetPointerPos.
    EXPECT_EQ(ctrl->getCurPlayTime(0), QTime(9, 44, 24));
    // The label column, a time before the first recording and a bar without files do not seek.
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(60, 10));
    // 300 / 50 is 06:00, two hours before the first recording. The count checked at the end stays
    // at the one seek from above.
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(120 + 300, 10));
    QTest::mouseRelease(ctrl->getTimeItemWidget(1), Qt::LeftButton, Qt::NoModifier, QPoint(120 + 500, 10));
    EXPECT_EQ(seek.count(), 1);
}

TEST_F(TimeLine, invalid_windows_are_absent)
{
    EXPECT_EQ(ctrl->getAllRecFilesCount(0), 2);
    EXPECT_EQ(ctrl->getdaysessionid(0), &session);
    // The two recordings were added with types 2 and 4; the later one is reported, not a
    // combination of both.
    EXPECT_EQ(ctrl->getRecordFileType(0), 4u);
    // The values cover a negative index, the first one past the four windows and one far outside.
    for (int bad : {-1, 4, 100}) {
        EXPECT_EQ(ctrl->getAllRecFilesCount(bad), 0);
        EXPECT_EQ(ctrl->getAllRecFiles(bad), nullptr);
        EXPECT_EQ(ctrl->getWndRecTime(bad), nullptr);
        EXPECT_EQ(ctrl->getTimeItemWidget(bad), nullptr);
        EXPECT_EQ(ctrl->getdaysessionid(bad), nullptr);
        // Adding to an invalid window or moving its pointer must simply return; there is no result
        // to check.
        ctrl->AddWndRecTime(bad, recFile(dayTime(1, 0), dayTime(2, 0), 2, Qt::red), 2, nullptr, nullptr);
        ctrl->SetPointerPos(bad, 1, 2, 3, false);
    }
    // An invalid window yields midnight, a valid QTime, so callers cannot detect the bad index
    // from the result.
    EXPECT_EQ(ctrl->getCurPlayTime(7), QTime(0, 0, 0));
    // Selecting a window that does not exist hides all four bars instead of keeping the previous
    // selection.
    ctrl->setCurSelWnd(9);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(ctrl->getTimeItemWidget(i)->isVisible());
}

TEST_F(TimeLine, layout_and_selection_show_the_bars)
{
    ctrl->setCurSelWnd(2);
    EXPECT_TRUE(ctrl->getTimeItemWidget(2)->isVisible());
    EXPECT_FALSE(ctrl->getTimeItemWidget(0)->isVisible());
    ctrl->setSearchChlNum(0);
    EXPECT_TRUE(ctrl->m_bSingleWnd);
    ctrl->setSearchChlNum(4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(ctrl->getTimeItemWidget(i)->isVisible());
    // A selection made after the four-window layout goes back to showing a single bar, so the
    // order of setSearchChlNum and setCurSelWnd matters.
    ctrl->setCurSelWnd(1);
    EXPECT_TRUE(ctrl->getTimeItemWidget(1)->isVisible());
    EXPECT_FALSE(ctrl->getTimeItemWidget(2)->isVisible());
}

TEST_F(TimeLine, clearing_one_window_keeps_the_others)
{
    ctrl->AddWndRecTime(1, recFile(dayTime(1, 0), dayTime(2, 0), 2, Qt::red), 2, nullptr, nullptr);
    ctrl->ClearWndRecFile(0);
    EXPECT_EQ(ctrl->getAllRecFilesCount(0), 0);
    EXPECT_EQ(ctrl->getAllRecFilesCount(1), 1);
}

TEST_F(TimeLine, valid_times_span_the_first_start_to_the_last_end)
{
    // The fixture's recordings reach from 08:00 to 11:00 and would otherwise take part in the
    // span.
    ctrl->ClearWndRecFile(0);
    for (auto span : {std::make_pair(dayTime(8, 0), dayTime(9, 0)), std::make_pair(dayTime(9, 30), dayTime(10, 0)),
                      std::make_pair(dayTime(11, 0), dayTime(12, 0))})
        ctrl->AddWndRecTime(0, recFile(span.first, span.second, 2, Qt::blue), 2, nullptr, nullptr);
    EXPECT_TRUE(ctrl->IsValidTime(0, QTime(11, 30)));
    // 09:15 falls in the gap between 09:00 and 09:30 and still counts, because only the outer
    // limits matter. Index -1 is accepted here, unlike in the getters, which treat it as absent.
    EXPECT_TRUE(ctrl->IsValidTime(-1, QTime(9, 15)));
    EXPECT_FALSE(ctrl->IsValidTime(0, QTime(12, 30)));
    EXPECT_FALSE(ctrl->IsValidTime(1, QTime(9, 0)));
}

// A pointer time tried against a record that ends at 10:00:00, and whether it must be reported as
// out of bounds.
struct EndCase {
    QTime pointer;
    bool outOfBounds;
};

class TimeLineFaceEnd : public TimeLine, public ::testing::WithParamInterface<EndCase> {};

// Times at the end and five seconds after it are reported and refused, so the pointer stays at
// 09:30. One second before the end and a full minute after it are taken without a signal: being
// past the end is not enough by itself.
TEST_P(TimeLineFaceEnd, the_end_of_the_last_record_is_reported_in_face_mode)
{
    const EndCase c = GetParam();
    ctrl->ClearWndRecFile(0);
    ctrl->AddWndRecTime(0, recFile(dayTime(9, 0), dayTime(10, 0), 2, Qt::blue), 2, nullptr, nullptr);
    ctrl->SetFaceModeState(true);
    // Gives the pointer a known earlier position before the spy is attached, so a refused move can
    // be told from an accepted one.
    ctrl->SetPointerPos(0, 9, 30, 0, false);
    QSignalSpy out(ctrl.get(), &Widget_Playback_TimeCtrl::RecfileOutOfBounds);
    ctrl->SetPointerPos(0, c.pointer.hour(), c.pointer.minute(), c.pointer.second(), false);
    EXPECT_EQ(out.count(), c.outOfBounds ? 1 : 0);
    EXPECT_EQ(ctrl->getCurPlayTime(0), c.outOfBounds ? QTime(9, 30) : c.pointer);
}

INSTANTIATE_TEST_SUITE_P(Table, TimeLineFaceEnd,
                         ::testing::Values(EndCase{QTime(10, 0, 0), true}, EndCase{QTime(10, 0, 5), true},
                                           EndCase{QTime(9, 59, 59), false}, EndCase{QTime(10, 1, 0), false}));

TEST_F(TimeLine, shared_pointer_is_every_window_play_time_and_is_drawn)
{
    ctrl->ShowPointer(0, true, true);
    ctrl->SetPointerPos(0, 10, 0, 0, true);
    // Window 3 never had a pointer of its own set; its play time comes from the shared pointer.
    EXPECT_EQ(ctrl->getCurPlayTime(3), QTime(10, 0));
    const QImage img = picture();
    img.save(kvtest::pictureDir() + "/playback_timeline_shared.png");
    // 10:00 is pixel 500 + 120; the black line runs over the bars.
    EXPECT_EQ(img.pixel(barPoint(620)), QColor(Qt::black).rgb());
}

TEST_F(TimeLine, window_pointer_is_drawn_on_its_bar)
{
    ctrl->ShowPointer(0, true, false);
    ctrl->SetPointerPos(0, 10, 30, 0, false);
    // 10:30 is 120 + 525 = 645. That pixel lies inside the second recording (603 to 670), so the
    // pointer has to be painted over the bar's fill.
    EXPECT_EQ(picture().pixel(barPoint(645)), QColor(0, 43, 54).rgb());
}

TEST_F(TimeLine, wheel_zooms_around_the_time_under_the_mouse)
{
    kvTimeControlItem *bar = ctrl->getTimeItemWidget(0);
    const QPoint p = barPoint(120 + 500); // 10:00
    // A wheel that the bar leaves unaccepted travels on to the control (Qt
    // propagates only spontaneous wheel events, so the test hands it on).
    QWheelEvent onBar(QPointF(120 + 500, 10), QPointF(bar->mapToGlobal(QPoint(620, 10))), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(bar, &onBar);
    EXPECT_FALSE(onBar.isAccepted());
    QWheelEvent onControl(QPointF(p), QPointF(ctrl->mapToGlobal(p)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(ctrl.get(), &onControl);
    EXPECT_EQ(ctrl->head()->ruler().zoomLevel(), 1);
    QTime t(0, 0, 0);
    // Pixel 620 showed 10:00 before the zoom and must still do so afterwards: the scale changes
    // while the time under the mouse stays put.
    ASSERT_TRUE(ctrl->head()->GetCurTimeByPos(620, t));
    EXPECT_EQ(t, QTime(10, 0));
    picture().save(kvtest::pictureDir() + "/playback_timeline_zoomed.png");
}

// The editions with colour schemes of their own: the control's background,
// the record bars behind the recordings and the head's buttons.
TEST(TimeLineEditions, background_bar_colour_and_head_buttons_follow_the_scheme)
{
    InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    kvInitThemeResources();
    // laterFromRight is measured from the head's right edge to the left edge of the later button;
    // step is the distance from there to the zoom-in button's left edge.
    const struct {
        const char *edition;
        QColor background;
        QColor bar;
        int laterFromRight;
        int step;
    } rows[] = {
        {"NORMAL", QColor(245, 247, 248), QColor(199, 214, 222), 69, 24},
        {"GREYSCHEME", QColor(119, 119, 119), QColor(65, 67, 69), 63, 22},
        {"SILVERSCHEME", QColor(185, 185, 185), QColor(199, 214, 222), 69, 24},
        {"GRAPHITESCHEME", QColor(73, 73, 73), QColor(199, 214, 222), 69, 24},
        {"DARKSCHEME", QColor(83, 83, 83), QColor(40, 40, 40), 69, 24},
        {"LILACSCHEME", QColor(245, 247, 248), QColor(216, 202, 226), 69, 24},
        {"SANDSCHEME", QColor(245, 247, 248), QColor(216, 157, 131), 69, 24},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        // The edition is set before the control is built, and each row builds a new control, so no
        // colours carry over from the row before.
        KvAppSettings::instance()->InitCampany(QString::fromLatin1(row.edition), QStringLiteral("1.0.0"), false, false);
        Widget_Playback_TimeCtrl ctrl(nullptr, 2);
        ctrl.setFixedHeight(30 + 2 * 30);
        ctrl.resize(kWidth, ctrl.height());
        ctrl.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ctrl, kvtest::deadlineMs(5000)));
        QCoreApplication::processEvents();
        EXPECT_EQ(ctrl.palette().color(QPalette::Window), row.background);
        const QImage img = ctrl.grab().toImage();
        // No recordings were added, so x = 1000 (17:36) shows the bare bar colour.
        const QPoint empty = ctrl.getTimeItemWidget(0)->mapTo(&ctrl, QPoint(1000, 10));
        EXPECT_EQ(QColor(img.pixel(empty)), row.bar);
        kvTimeHeadWidge *head = ctrl.head();
        EXPECT_EQ(head->laterButton()->x(), head->width() - row.laterFromRight);
        EXPECT_EQ(head->zoomInButton()->x() - head->laterButton()->x(), row.step);
        if (QByteArray(row.edition) == "DARKSCHEME")
            img.save(kvtest::pictureDir() + "/playback_timeline_dark_scheme.png");
    }
    // The settings object is shared by the whole process; without this, later tests would run in
    // the last scheme of the table.
    KvAppSettings::instance()->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
}

TEST(TimeLineNarrow, a_head_below_212_pixels_maps_no_time_and_zooms_safely)
{
    Widget_Playback_TimeCtrl ctrl(nullptr, 2);
    ctrl.resize(200, ctrl.height());
    ctrl.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ctrl, kvtest::deadlineMs(5000)));
    EXPECT_EQ(ctrl.head()->ruler().unitWidth(), 0);
    ctrl.AddWndRecTime(0, recFile(dayTime(8, 0), dayTime(9, 0), 2, Qt::red), 2, nullptr, nullptr);
    // With a unit width of 0 there is no time scale to divide by, so zooming and stepping are
    // called just to prove that they return.
    ctrl.head()->btnZoomOut();
    ctrl.head()->btnForward();
    ctrl.head()->btnNext();
    QSignalSpy seek(&ctrl, &Widget_Playback_TimeCtrl::SendChangePos);
    // x = 150 is right of the label column and a recording exists, so it is the missing scale that
    // keeps the seek from happening.
    QTest::mouseRelease(ctrl.getTimeItemWidget(0), Qt::LeftButton, Qt::NoModifier, QPoint(150, 10));
    EXPECT_EQ(seek.count(), 0);
    // Paints once with the zero unit width; the picture itself is not examined.
    ctrl.grab();
}

} // namespace
