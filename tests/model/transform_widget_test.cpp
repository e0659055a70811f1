// The flip widget: which page shows at which angle, the two-way animation
// and the angle property's change signal.
#include "ControlsFixture.h"
#include "ModelTesterGuard.h"
#include "kvTransformWidget.h"

#include <QPropertyAnimation>
#include <QSignalSpy>

namespace {

class TransformWidgetTest : public EnglishWidgetsFixture {};

struct Pages {
    Pages()
    {
        front.setFixedSize(kvTransformWidget::kWidth, kvTransformWidget::kHeight);
        back.setFixedSize(kvTransformWidget::kWidth, kvTransformWidget::kHeight);
        front.setStyleSheet(QStringLiteral("background: #ff0000;"));
        back.setStyleSheet(QStringLiteral("background: #0000ff;"));
        front.setAutoFillBackground(true);
        back.setAutoFillBackground(true);
        QPalette pf = front.palette();
        pf.setColor(QPalette::Window, Qt::red);
        front.setPalette(pf);
        QPalette pb = back.palette();
        pb.setColor(QPalette::Window, Qt::blue);
        back.setPalette(pb);
    }
    QWidget front;
    QWidget back;
};

QColor centreColour(kvTransformWidget &w)
{
    const QImage img = w.grab().toImage();
    return img.pixelColor(img.width() / 2, img.height() / 2);
}

TEST_F(TransformWidgetTest, angle_chooses_the_page_the_bounds_show_the_front)
{
    const struct {
        double angle;
        const char *page;
    } cases[] = {{0, "front"},  {90, "front"},  {91, "back"},  {135, "back"}, {180, "front"},
                 {181, "front"}, {270, "front"}, {271, "back"}, {359, "back"}, {360, "front"}};
    for (const auto &c : cases)
        EXPECT_EQ(kvTransformWidget::pageNameAt(c.angle), QLatin1String(c.page)) << c.angle;

    Pages pages;
    kvTransformWidget w;
    w.setFront(&pages.front);
    w.setBack(&pages.back);
    EXPECT_EQ(w.size(), QSize(350, 510));
    // The page painted in the middle of the widget, turned about its centre.
    const struct {
        double angle;
        QColor colour;
    } painted[] = {{0, Qt::red}, {91, Qt::blue}, {180, Qt::red}, {271, Qt::blue}, {360, Qt::red}};
    for (const auto &p : painted) {
        w.setTranformY(p.angle);
        EXPECT_EQ(centreColour(w), p.colour) << p.angle;
    }
    w.setTranformY(135);
    savePicture(w, "transform_widget_135", true);
}

TEST_F(TransformWidgetTest, pages_null_ignored_and_last_set_kept)
{
    Pages pages;
    QWidget other;
    kvTransformWidget w;
    EXPECT_EQ(w.front(), nullptr);
    w.setFront(&pages.front);
    w.setFront(nullptr);
    EXPECT_EQ(w.front(), &pages.front);
    w.setBack(&pages.back);
    w.setBack(&other);
    EXPECT_EQ(w.back(), &other);
    EXPECT_EQ(pages.front.parent(), nullptr);
    EXPECT_FALSE(pages.front.isVisible());
}

TEST_F(TransformWidgetTest, set_angle_signals_only_a_change)
{
    kvTransformWidget w;
    QSignalSpy changed(&w, &kvTransformWidget::tranformYChanged);
    w.setTranformY(0);
    EXPECT_TRUE(changed.isEmpty());
    w.setTranformY(45);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(w.property("tranformY").toDouble(), 45.0);
    w.setProperty("tranformY", 45.0);
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(TransformWidgetTest, each_run_turns_the_other_way)
{
    kvTransformWidget w;
    QPropertyAnimation *a = w.animation();
    EXPECT_EQ(a->duration(), 2000);
    EXPECT_EQ(a->easingCurve().type(), QEasingCurve::InCurve);
    EXPECT_EQ(a->startValue().userType(), int(QMetaType::Int));

    w.start();
    EXPECT_EQ(a->direction(), QAbstractAnimation::Forward);
    a->setCurrentTime(1000);
    EXPECT_GT(w.tranformY(), 0.0);
    EXPECT_LT(w.tranformY(), 360.0);
    EXPECT_EQ(w.tranformY(), double(int(w.tranformY()))); // whole degrees
    a->setCurrentTime(a->duration()); // the run ends
    EXPECT_EQ(a->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(w.tranformY(), 360.0);
    EXPECT_EQ(a->direction(), QAbstractAnimation::Backward);

    w.start(); // back from 360 to 0
    a->setCurrentTime(a->duration() - 1);
    EXPECT_GT(w.tranformY(), 300.0);
    a->setCurrentTime(0);
    EXPECT_EQ(a->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(w.tranformY(), 0.0);
    EXPECT_EQ(a->direction(), QAbstractAnimation::Forward);
}

} // namespace
