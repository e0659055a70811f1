// Clip mode of the playback time line: the default clip of thirty minutes
// from the play time, the lines and texts it places, dragging of the two
// points (the end never to or left of the start), the windows checked for
// the cut as a bit mask, and the reset that forgets all of it.
#include "CXmlLanguage.h"
#include "KvClientStyleSheet.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Widget_Playback_TimeCtrl.h"
#include "kvTimeControlItem.h"
#include "kvTimeHeadWidge.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

constexpr int kClipWidth = 1400; // unit width 100: 50 pixels an hour at level 0

class ClipMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        ctrl.reset(new Widget_Playback_TimeCtrl(nullptr, 4));
        ctrl->setFixedHeight(30 + 4 * 30);
        ctrl->resize(kClipWidth, ctrl->height());
        ctrl->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ctrl.get(), kvtest::deadlineMs(5000)));
        ctrl->setCurSelWnd(0);
        ctrl->setSearchChlNum(1);
    }

    void send(QEvent::Type type, QPoint p)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, p, ctrl->mapToGlobal(p), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(ctrl.get(), &e);
    }

    int columnOf(const QTime &t) const { return ctrl->head()->ruler().timeToPos(t) + kvTimeRuler::kOrigin; }

    // A wheel turn over the first bar: the bar leaves it unaccepted and it
    // travels on to the control (Qt propagates only spontaneous wheel
    // events, so it is handed on here).
    void wheelOverBar(const QTime &at)
    {
        kvTimeControlItem *bar = ctrl->getTimeItemWidget(0);
        const QPoint onBar(columnOf(at), 10);
        QWheelEvent overBar(QPointF(onBar), QPointF(bar->mapToGlobal(onBar)), QPoint(), QPoint(0, 120), Qt::NoButton,
                            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(bar, &overBar);
        ASSERT_FALSE(overBar.isAccepted());
        const QPoint p = bar->mapTo(ctrl.get(), onBar);
        QWheelEvent overControl(QPointF(p), QPointF(ctrl->mapToGlobal(p)), QPoint(), QPoint(0, 120), Qt::NoButton,
                                Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(ctrl.get(), &overControl);
    }

    std::unique_ptr<Widget_Playback_TimeCtrl> ctrl;
};

// The window label stands centred over the whole label column (0 to 119)
// in clip mode too: the clip check box does not move it.
TEST_F(ClipMode, the_window_label_keeps_its_place_beside_the_clip_check_box)
{
    kvTimeControlItem *bar = ctrl->getTimeItemWidget(0);
    const auto labelColumns = [bar] {
        const QImage img = bar->grab().toImage();
        const QColor back(img.pixel(2, 2));
        int first = -1, last = -1;
        for (int x = 0; x < 96; ++x) // left of the check box at 100
            for (int y = 0; y < img.height(); ++y)
                if (QColor(img.pixel(x, y)) != back) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        return qMakePair(first, last);
    };
    const auto plain = labelColumns();
    ASSERT_GE(plain.first, 0);
    ctrl->setVideoClipModel(true);
    ASSERT_TRUE(bar->checkBox()->isVisible());
    EXPECT_EQ(labelColumns(), plain);
    ctrl->setVideoClipArgument();
}

TEST_F(ClipMode, default_clip_places_texts_lines_and_check_boxes)
{
    struct Row {
        QTime play;
        const char *start;
        const char *end;
    } rows[] = {{{10, 10, 20}, "10:10:20", "10:40:20"},
                {{23, 45, 0}, "23:45:00", "23:59:59"},
                {{23, 29, 58}, "23:29:58", "23:59:58"}};
    for (const Row &r : rows) {
        ctrl->SetPointerPos(0, r.play.hour(), r.play.minute(), r.play.second(), false);
        ctrl->setVideoClipModel(true);
        ctrl->ShowDefaultThirtyMin();
        EXPECT_EQ(ctrl->cutStartText(), QLatin1String(r.start));
        EXPECT_EQ(ctrl->cutEndText(), QLatin1String(r.end));
        EXPECT_EQ(ctrl->getCutStartTime(), r.play);
        EXPECT_EQ(ctrl->clipStartPoint().x(), columnOf(r.play));
        EXPECT_EQ(ctrl->clipEndPoint().x(), columnOf(ctrl->getCutEndTime()));
        EXPECT_TRUE(ctrl->clipStartLine()->isVisible());
        EXPECT_TRUE(ctrl->clipEndLine()->isVisible());
        EXPECT_EQ(ctrl->clipStartLine()->geometry(), QRect(columnOf(r.play), 30, 3, ctrl->height() - 30));
        EXPECT_TRUE(ctrl->getTimeItemWidget(0)->checkBox()->isVisible());
        EXPECT_TRUE(ctrl->getTimeItemWidget(0)->checkBox()->isChecked());
        if (r.play == QTime(10, 10, 20))
            ctrl->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_clip_mode.png"));
        ctrl->setVideoClipModel(false);
        ctrl->setVideoClipArgument();
    }
}

TEST_F(ClipMode, checked_windows_form_the_mask_and_reset_forgets_the_clip)
{
    ctrl->setCurSelWnd(2);
    ctrl->setVideoClipModel(true);
    ctrl->ShowDefaultThirtyMin();
    ctrl->getTimeItemWidget(0)->checkBox()->setChecked(true);
    EXPECT_EQ(ctrl->GetCutCheckCount(), 5u);
    ctrl->setVideoClipModel(false);
    ctrl->setVideoClipArgument();
    EXPECT_EQ(ctrl->GetCutCheckCount(), 0u);
    EXPECT_FALSE(ctrl->getCutStartTime().isValid());
    EXPECT_FALSE(ctrl->getCutEndTime().isValid());
    EXPECT_FALSE(ctrl->clipStartLine()->isVisible());
    EXPECT_FALSE(ctrl->getTimeItemWidget(0)->checkBox()->isVisible());
    EXPECT_FALSE(ctrl->isClipMode());
}

TEST_F(ClipMode, the_end_point_never_moves_to_or_left_of_the_start)
{
    ctrl->SetPointerPos(0, 10, 0, 0, false);
    ctrl->setVideoClipModel(true);
    ctrl->ShowDefaultThirtyMin();
    ctrl->repaint(); // the marks' grab areas are laid out by painting
    const int startX = ctrl->clipStartPoint().x();
    const QPoint endMark(ctrl->clipEndPoint().x(), 40);

    send(QEvent::MouseButtonPress, endMark);
    send(QEvent::MouseMove, QPoint(startX - 50, 40));
    EXPECT_EQ(ctrl->cutEndText(), QLatin1String("10:30:00"));
    send(QEvent::MouseMove, QPoint(startX, 40));
    EXPECT_EQ(ctrl->cutEndText(), QLatin1String("10:30:00"));
    send(QEvent::MouseMove, QPoint(columnOf(QTime(11, 0, 0)), 40));
    EXPECT_EQ(ctrl->getCutEndTime(), QTime(11, 0, 0));
    send(QEvent::MouseButtonRelease, QPoint(columnOf(QTime(11, 0, 0)), 40));
    EXPECT_GE(ctrl->getCutEndTime(), ctrl->getCutStartTime());

    ctrl->repaint();
    send(QEvent::MouseButtonPress, QPoint(startX, 40));
    send(QEvent::MouseMove, QPoint(columnOf(QTime(12, 0, 0)), 40));
    send(QEvent::MouseButtonRelease, QPoint(columnOf(QTime(12, 0, 0)), 40));
    EXPECT_EQ(ctrl->getCutStartTime(), QTime(12, 0, 0)); // the start may pass the end
}

TEST_F(ClipMode, a_clip_point_stays_inside_the_ruler)
{
    ctrl->setVideoClipModel(true);
    ctrl->ShowDefaultThirtyMin();
    QPoint far(kClipWidth + 300, 0);
    ctrl->setVideoClipValidPoint(far);
    EXPECT_EQ(far.x(), kClipWidth - 81);
    QPoint left(3, 0);
    ctrl->setVideoClipValidPoint(left);
    EXPECT_EQ(left.x(), 120);
}

// Clip mode holds the ruler: its zoom buttons are disabled and the wheel
// does not zoom it either, so the marks and the cut keep their times. Out
// of clip mode the wheel zooms again.
TEST_F(ClipMode, the_wheel_does_not_zoom_the_ruler_in_clip_mode)
{
    ctrl->SetPointerPos(0, 10, 10, 20, false);
    ctrl->setVideoClipModel(true);
    ctrl->ShowDefaultThirtyMin();
    const int level = ctrl->head()->ruler().zoomLevel();
    const int begin = ctrl->head()->GetStartSecondTime();
    const QPoint start = ctrl->clipStartPoint();
    const QPoint end = ctrl->clipEndPoint();
    ASSERT_NO_FATAL_FAILURE(wheelOverBar(QTime(10, 20)));
    EXPECT_EQ(ctrl->head()->ruler().zoomLevel(), level);
    EXPECT_EQ(ctrl->head()->GetStartSecondTime(), begin);
    EXPECT_EQ(ctrl->clipStartPoint(), start);
    EXPECT_EQ(ctrl->clipEndPoint(), end);
    EXPECT_EQ(ctrl->cutStartText(), QLatin1String("10:10:20"));
    EXPECT_EQ(ctrl->cutEndText(), QLatin1String("10:40:20"));
    EXPECT_EQ(ctrl->clipStartPoint().x(), columnOf(QTime(10, 10, 20)));

    ctrl->setVideoClipModel(false);
    ctrl->setVideoClipArgument();
    ASSERT_NO_FATAL_FAILURE(wheelOverBar(QTime(10, 20)));
    EXPECT_EQ(ctrl->head()->ruler().zoomLevel(), level + 1);
}

// A narrower or wider time line (a window resized, the search pane folded)
// draws the ruler at another scale: the clip marks and lines move to the
// columns of the cut's times, which stay what the download takes, and the
// marks are grabbed where they are drawn.
TEST_F(ClipMode, the_clip_marks_stay_on_their_times_when_the_ruler_is_rescaled)
{
    ctrl->SetPointerPos(0, 10, 10, 20, false);
    ctrl->setVideoClipModel(true);
    ctrl->ShowDefaultThirtyMin();
    const QTime start(10, 10, 20);
    const QTime end(10, 40, 20);
    const int wideStart = ctrl->clipStartPoint().x();
    // Columns of 120 and 60 seconds (a unit of 120 minutes 60 and 120
    // pixels wide) against 72 at the start.
    for (const int width : {920, 1640}) {
        SCOPED_TRACE(width);
        ctrl->resize(width, ctrl->height());
        QCoreApplication::processEvents();
        ASSERT_EQ(ctrl->head()->width(), width);
        EXPECT_EQ(ctrl->getCutStartTime(), start);
        EXPECT_EQ(ctrl->getCutEndTime(), end);
        EXPECT_EQ(ctrl->clipStartPoint().x(), columnOf(start));
        EXPECT_EQ(ctrl->clipEndPoint().x(), columnOf(end));
        EXPECT_EQ(ctrl->clipStartLine()->x(), columnOf(start));
        EXPECT_EQ(ctrl->clipEndLine()->x(), columnOf(end));
        EXPECT_NE(ctrl->clipStartPoint().x(), wideStart);
        if (width == 920)
            ctrl->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_clip_mode_narrow.png"));
    }
    // The end mark is grabbed where it is drawn now.
    ctrl->repaint();
    const QPoint endMark(columnOf(end), 40);
    send(QEvent::MouseButtonPress, endMark);
    send(QEvent::MouseMove, QPoint(columnOf(QTime(11, 0, 0)), 40));
    send(QEvent::MouseButtonRelease, QPoint(columnOf(QTime(11, 0, 0)), 40));
    EXPECT_EQ(ctrl->getCutEndTime(), QTime(11, 0, 0));
    EXPECT_EQ(ctrl->getCutStartTime(), start);
}


// With the client's font and style sheet every window name of a sixteen-window
// page, centred over the label column, ends left of the clip check box.
TEST(ClipModeLook, every_window_label_ends_before_the_clip_check_box)
{
    InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    const QFont saved = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    {
        const kvtest::ClientStyleSheet style;
        ASSERT_TRUE(style.ok());
        constexpr int kWindows = 16;
        Widget_Playback_TimeCtrl ctrl(nullptr, kWindows);
        ctrl.setFixedHeight(30 + kWindows * 30);
        ctrl.resize(1280 - 290, ctrl.height()); // beside the search pane of a 1280 x 800 page
        ctrl.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ctrl, kvtest::deadlineMs(5000)));
        ctrl.setSearchChlNum(kWindows);
        QList<int> labelEnds;
        for (int i = 0; i < kWindows; ++i) {
            const QImage img = ctrl.getTimeItemWidget(i)->grab().toImage();
            const QColor back(img.pixel(2, 2));
            int last = -1;
            for (int x = 0; x < kvTimeRuler::kOrigin; ++x)
                for (int y = 0; y < img.height(); ++y)
                    if (QColor(img.pixel(x, y)) != back)
                        last = x;
            labelEnds << last;
        }
        // As the page's clip button does.
        ctrl.setVideoClipModel(true);
        ctrl.ShowDefaultThirtyMin();
        for (int i = 0; i < kWindows; ++i) {
            SCOPED_TRACE(i);
            QCheckBox *box = ctrl.getTimeItemWidget(i)->checkBox();
            ASSERT_TRUE(box->isVisible());
            EXPECT_GT(labelEnds[i], 0);
            EXPECT_LT(labelEnds[i], box->geometry().left());
        }
        ctrl.grab().save(kvtest::pictureDir() + QStringLiteral("/playback_clip_mode_16_windows_client_style.png"));
        ctrl.setVideoClipModel(false);
        ctrl.setVideoClipArgument();
    }
    QApplication::setFont(saved);
}

} // namespace
