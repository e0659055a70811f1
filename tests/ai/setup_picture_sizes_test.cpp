// The rule canvases of the AI setup pages on pictures of other sizes than the
// window's 320 x 240: the Delete buttons stay centred under the picture and
// the mouse maps onto the device's scale at the picture's own size, its far
// edge included and one pixel beyond it refused.
#include "AiSetupDriver.h"
#include "kvSetupCCountWidget.h"
#include "kvSetupCDWidget.h"
#include "kvSetupHMWidget.h"
#include "kvSetupLcdWidget.h"
#include "kvSetupPidWidget.h"

#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One page as a test drives it.
struct CanvasPage {
    // Owns the page. The two functions below hold a bare pointer to the same object, so they may
    // be called only while this widget lives.
    std::unique_ptr<QWidget> widget;
    std::function<QPoint()> origin;
    // The first and second points of the channel's shape in device units.
    std::function<QPoint(int k)> point;
    // Object names for findChild, since the pages name these buttons differently: the crowd
    // density page's end in "_3".
    const char *deleteButton;
    const char *deleteAllButton;
    // The device units that the picture's far corner stands for, whatever the picture's own size.
    QSize scale;
};

// A missing key reads as 0, so a shape that was deleted or never drawn gives (0, 0), the value the
// test takes for "nothing placed".
QPoint pointOf(const QJsonObject &shape, int k)
{
    return QPoint(shape[QStringLiteral("x%1").arg(k)].toInt(), shape[QStringLiteral("y%1").arg(k)].toInt());
}

CanvasPage crossCounting()
{
    auto *p = new kvSetupCCountWidget;
    p->analysisCCRange(aisetuptest::fixture("cc_range.json"));
    p->analysisCCData(aisetuptest::fixture("cc_get.json"));
    p->updateCCInterface(QStringLiteral("CH3")); // no rule yet; 320 x 240 device units
    // The shape is looked up afresh at each call, so it shows what the mouse has just changed. The
    // channel named here must be the one put on show above.
    return {std::unique_ptr<QWidget>(p), [p] { return p->pictureOrigin(); },
            [p](int k) { return pointOf(p->values("CH3").value("rule_info").value<QJsonObject>()["rule_line"].toObject(), k); },
            "m_BtnDelete", "m_BtnDeleteAll", QSize(320, 240)};
}

CanvasPage heatMap()
{
    auto *p = new kvSetupHMWidget;
    aisetuptest::load(*p, &kvSetupHMWidget::analysisHMRange, &kvSetupHMWidget::analysisHMData,
                      &kvSetupHMWidget::updateHMInterface, aisetuptest::fixture("heatmap_range.json"),
                      aisetuptest::fixture("heatmap_get.json"));
    return {std::unique_ptr<QWidget>(p), [p] { return p->pictureOrigin(); },
            [p](int k) { return pointOf(p->values("CH1").value("rule_info").toJsonObject()["rule_rect"].toObject(), k); },
            "m_BtnDelete", "m_BtnDeleteAll", QSize(640, 480)};
}

CanvasPage crowdDensity()
{
    auto *p = new kvSetupCDWidget;
    p->analysisCDRange(aisetuptest::fixture("cd_range.json"));
    p->analysisCDData(aisetuptest::fixture("cd_get.json"));
    p->updateCDInterface(QStringLiteral("CH1"));
    return {std::unique_ptr<QWidget>(p), [p] { return p->pictureOrigin(); },
            [p](int k) { return pointOf(p->values("CH1").value("rule_info").toJsonObject()["rule_rect"].toObject(), k); },
            "m_BtnDelete_3", "m_BtnDeleteAll_3", QSize(640, 480)};
}

// For pages that keep numbered rules: the points come from rule 1, under the key given as
// geometry. That pointer is kept by the returned function, so it must outlive the call, as a
// string literal does.
template <class Page>
CanvasPage rulePage(const char *prefix, const char *geometry)
{
    auto *p = new Page;
    aisetuptest::load(*p, &Page::analysisRange, &Page::analysisValue, &Page::updateInterface,
                      aisetuptest::fixture(QStringLiteral("%1_range.json").arg(QLatin1String(prefix))),
                      aisetuptest::fixture(QStringLiteral("%1_get.json").arg(QLatin1String(prefix))));
    return {std::unique_ptr<QWidget>(p), [p] { return p->pictureOrigin(); },
            [p, geometry](int k) { return pointOf(p->storedRule(1)[QLatin1String(geometry)].toObject(), k); }, "m_BtnDelete",
            "m_BtnDeleteAll", QSize(640, 480)};
}

struct Case {
    const char *name;
    std::function<CanvasPage()> make;
    QSize picture;
};

// CanvasPage holds a plain QWidget, so the concrete class is found again by cast. A page of a new
// class needs its own branch, or it goes on with the picture it had.
void setPicture(QWidget *page, const QPixmap &picture)
{
    if (auto *p = qobject_cast<kvSetupCCountWidget *>(page))
        p->setPixmap(picture);
    else if (auto *p = qobject_cast<kvSetupHMWidget *>(page))
        p->setPixmap(picture);
    else if (auto *p = qobject_cast<kvSetupCDWidget *>(page))
        p->setPixmap(picture);
    else if (auto *p = qobject_cast<kvAiRuleSetupPage *>(page))
        p->setPixmap(picture);
}

class SetupPictureSizes : public ::testing::TestWithParam<Case> {};

TEST_P(SetupPictureSizes, the_delete_row_centres_under_the_picture_and_the_mouse_keeps_the_device_scale)
{
    aisetuptest::loadTexts();
    const Case &c = GetParam();
    CanvasPage page = c.make();
    QWidget *w = page.widget.get();
    w->resize(1300, 900);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QPixmap picture(c.picture);
    picture.fill(Qt::darkCyan);
    setPicture(w, picture);
    // Clears the loaded shapes: the check for (0, 0) below and the drawing of a new first point
    // both rely on an empty start.
    QTest::mouseClick(w->findChild<QPushButton *>(QLatin1String(page.deleteAllButton)), Qt::LeftButton);
    QApplication::sendPostedEvents();
    w->repaint();
    // Read only after the resize, the new picture and the repaint, because the button checks and
    // the mouse positions below all build on this one value.
    const QPoint origin = page.origin();
    const int W = c.picture.width();
    const int H = c.picture.height();

    // Delete and Delete All: together centred under the picture, 6 px below it.
    const QPushButton *remove = w->findChild<QPushButton *>(QLatin1String(page.deleteButton));
    const QPushButton *removeAll = w->findChild<QPushButton *>(QLatin1String(page.deleteAllButton));
    ASSERT_TRUE(remove->isVisible() && removeAll->isVisible());
    // QRect::right() is left + width - 1, hence the + 1. Halving drops a fraction: a row from 500
    // to a right() of 640 gives 570 for 570.5, so the check below allows one pixel.
    const int rowCentre = (remove->geometry().left() + removeAll->geometry().right() + 1) / 2;
    EXPECT_LE(qAbs(rowCentre - (origin.x() + W / 2)), 1) << "row centre " << rowCentre << ", picture at " << origin.x();
    EXPECT_EQ(remove->y(), origin.y() + H + 6);
    aisetuptest::savePicture(*w, QStringLiteral("ai_setup_size_%1").arg(QLatin1String(c.name)));

    const aisetuptest::PictureMouse mouse{w, origin};
    // One pixel beyond the far edge: nothing is placed.
    const QPoint third(W / 3, H / 3);
    // Only x is off, by one pixel; y stays on the accepted edge.
    mouse.press(QPoint(W + 1, H));
    mouse.move(third);
    EXPECT_EQ(page.point(1), QPoint(0, 0)) << "a press off the picture";
    mouse.release(third);

    // The far edge itself is the device's maximum; the mouse then drags the
    // line's other end or leads the next corner, truncated to whole units.
    mouse.press(QPoint(W, H));
    // With a 640 x 360 picture on a 320 x 240 scale, the press gives (320, 240). The move to (213,
    // 120) gives x = 213 * 320 / 640 = 106, cut from 106.5, and y = 120 * 240 / 360 = 80.
    mouse.move(third);
    EXPECT_EQ(page.point(1), QPoint(page.scale.width(), page.scale.height()));
    EXPECT_EQ(page.point(2), QPoint(third.x() * page.scale.width() / W, third.y() * page.scale.height() / H));
    mouse.release(third);
}

// Each page runs on a larger and a smaller picture. At 640 x 360 the two axes scale by different
// factors, so mixing them up shows; 200 x 150 keeps the 4:3 shape. The table holds functions
// rather than pages, as a QWidget can't be built before the application object exists.
const Case kCases[] = {
    {"cc_640x360", crossCounting, {640, 360}},
    {"cc_200x150", crossCounting, {200, 150}},
    {"hm_640x360", heatMap, {640, 360}},
    {"hm_200x150", heatMap, {200, 150}},
    {"cd_640x360", crowdDensity, {640, 360}},
    {"cd_200x150", crowdDensity, {200, 150}},
    {"lcd_640x360", [] { return rulePage<kvSetupLcdWidget>("lcd", "rule_line"); }, {640, 360}},
    {"lcd_200x150", [] { return rulePage<kvSetupLcdWidget>("lcd", "rule_line"); }, {200, 150}},
    {"pid_640x360", [] { return rulePage<kvSetupPidWidget>("pid", "rule_rect"); }, {640, 360}},
    {"pid_200x150", [] { return rulePage<kvSetupPidWidget>("pid", "rule_rect"); }, {200, 150}},
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Pages, SetupPictureSizes, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
