// The zone editor of the perimeter page, driven with mouse events on the
// picture only, and the zone test of its Set body. CH1's zones are kept at
// twice the picture's scale (640 x 480 on a 320 x 240 picture): rule 1 is the
// rectangle (50, 50) (250, 50) (250, 200) (50, 200), rule 4 the concave
// (150, 20) (200, 100) (250, 20) (200, 220); rules 2 and 3 have none.
#include "KvAppSettings.h"
#include "KvThemeResources.h"
#include "RulePageAids.h"

#include <QApplication>
#include <QFile>
#include <QImage>

using aisetuptest::points;
using rulepagetest::RulePageTest;

namespace {

class PidEditorTest : public RulePageTest<kvSetupPidWidget> {
protected:
    // The zone as the page keeps it (the Set body sends improper ones as zeros).
    QJsonObject zone(int n) { return page->storedRule(n)["rule_rect"].toObject(); }
    QJsonObject sentZone(int n) { return sentRule("CH1", n)["rule_rect"].toObject(); }
    static QJsonObject noRules() { return getWithRules(QJsonObject()); }
    static bool colourIn(const QImage &img, const QRect &r, const std::function<bool(const QColor &)> &is)
    {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (is(img.pixelColor(x, y)))
                    return true;
        return false;
    }
    static bool yellowish(const QColor &c) { return c.red() > 180 && c.green() > 180 && c.blue() < 120; }
    static bool blackish(const QColor &c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; }
    static QString pictureName(const char *text) { return QString::fromLatin1(text).replace(QLatin1Char(' '), QLatin1Char('_')); }
};

TEST_F(PidEditorTest, four_clicks_place_a_zone_while_the_next_corner_follows_the_pointer)
{
    EXPECT_TRUE(page->hasMouseTracking());
    load();
    pick("m_ComboxRNumber", "2");
    const auto m = mouse();
    m.move({100, 100}, Qt::NoButton);
    m.click({100, 100});
    m.move({200, 100}, Qt::NoButton);
    EXPECT_EQ(zone(2)["x2"], QJsonValue(400)) << "corner 2 follows the pointer";
    m.move({200, 140}, Qt::NoButton);
    EXPECT_EQ(zone(2)["y2"], QJsonValue(280));
    m.click({200, 100});
    m.move({200, 180}, Qt::NoButton);
    m.click({200, 180});
    m.move({100, 180}, Qt::NoButton);
    // The fourth press fixes corner 4; a drag before its release moves nothing.
    m.press({100, 180});
    m.move({110, 190});
    m.release({110, 190});
    const QJsonObject placed = points({200, 200, 400, 200, 400, 360, 200, 360});
    EXPECT_EQ(zone(2), placed);
    m.move({150, 150}, Qt::NoButton);
    EXPECT_EQ(zone(2), placed) << "the drawing ended with the fourth release";
    aisetuptest::savePicture(*page, "ai_setup_pid_new_zone");

    m.click({108, 108}); // its check box at corner 1
    click("m_BtnDelete");
    EXPECT_EQ(zone(2), zeros());
    EXPECT_EQ(zone(1)["x3"], QJsonValue(500));
}

TEST_F(PidEditorTest, while_drawing_presses_place_corners_even_on_a_check_box_or_twice_in_one_spot)
{
    load();
    pick("m_ComboxRNumber", "2");
    const auto m = mouse();
    m.click({150, 40});
    m.click({58, 58}); // rule 1's check box
    m.click({100, 220});
    m.click({280, 200});
    EXPECT_EQ(zone(2), points({300, 80, 116, 116, 200, 440, 560, 400}));
    EXPECT_EQ(sentZone(2), zone(2)) << "a proper convex zone";
    click("m_BtnDelete");
    EXPECT_EQ(zone(1)["x1"], QJsonValue(100)) << "rule 1 was not selected";

    // A double click is two presses: corners 3 and 4 land on one spot and
    // the drawing ends with its last release.
    load();
    pick("m_ComboxRNumber", "2");
    m.click({100, 100});
    m.click({200, 100});
    const QPoint spot = m.origin + QPoint(200, 180);
    m.click({200, 180});
    QMouseEvent dbl(QEvent::MouseButtonDblClick, spot, page->mapToGlobal(spot), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(page.get(), &dbl);
    m.release({200, 180});
    m.move({100, 180}, Qt::NoButton);
    EXPECT_EQ(zone(2), points({200, 200, 400, 200, 400, 360, 400, 360}));
}

// A second button pressed while the fourth corner is held places no fifth
// corner: "x5"/"y5" would reach the device, and the release, counting five,
// would leave the editor drawing for good.
TEST_F(PidEditorTest, a_press_while_the_fourth_corner_is_held_places_nothing_and_the_release_ends_the_drawing)
{
    load();
    pick("m_ComboxRNumber", "2");
    const auto m = mouse();
    m.click({100, 100});
    m.click({200, 100});
    m.click({200, 180});
    m.press({100, 180});
    QTest::mousePress(page.get(), Qt::RightButton, Qt::NoModifier, m.origin + QPoint(150, 60));
    m.release({100, 180});
    const QJsonObject placed = points({200, 200, 400, 200, 400, 360, 200, 360});
    EXPECT_EQ(zone(2), placed);
    EXPECT_FALSE(zone(2).contains("x5"));
    m.move({150, 150}, Qt::NoButton);
    EXPECT_EQ(zone(2), placed) << "the drawing ended with the release";
    page->grab(); // the paint that draws its check box at corner 1
    m.click({108, 108});
    click("m_BtnDelete");
    EXPECT_EQ(zone(2), zeros());
}

// A corner at the picture's top-left corner is stored as (0, 0), which counts
// as unset: while drawing, the outline stops before it.
TEST_F(PidEditorTest, a_corner_at_the_origin_stops_the_outline_while_drawing)
{
    struct Case {
        QPoint pointer;
        bool edge;
    };
    const Case cases[] = {{{0, 0}, false}, {{8, 8}, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pointer.x() << "," << c.pointer.y());
        load(noRules());
        pick("m_ComboxRNumber", "2");
        const auto m = mouse();
        m.click({100, 100});
        m.move(c.pointer, Qt::NoButton);
        const QImage img = page->grab().toImage();
        const QPoint mid = m.origin + (QPoint(100, 100) + c.pointer) / 2;
        EXPECT_EQ(colourIn(img, QRect(mid - QPoint(4, 4), QSize(9, 9)), yellowish), c.edge);
    }
}

TEST_F(PidEditorTest, a_selected_zone_is_reshaped_by_its_corners_and_moved_from_inside)
{
    struct Case {
        const char *name;
        QPoint press, to;
        QJsonObject zone;
    };
    const QJsonObject stored = points({100, 100, 500, 100, 500, 400, 100, 400});
    const Case cases[] = {
        {"corner 3", {247, 197}, {280, 220}, points({100, 100, 500, 100, 560, 440, 100, 400})},
        {"corner 2 from 6 px left and up", {244, 44}, {300, 30}, points({100, 100, 600, 60, 500, 400, 100, 400})},
        {"corner 2 onto corner 1: no nudge", {250, 50}, {50, 50}, points({100, 100, 100, 100, 500, 400, 100, 400})},
        {"inside", {150, 125}, {170, 135}, points({140, 120, 540, 120, 540, 420, 140, 420})},
        {"inside, onto the left edge: refused", {150, 125}, {100, 125}, stored},
        {"inside, onto the right edge", {150, 125}, {220, 125}, points({240, 100, 640, 100, 640, 400, 240, 400})},
        {"outside", {290, 220}, {300, 230}, stored},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        load();
        const auto m = mouse();
        m.click({58, 58});
        m.drag(c.press, c.to);
        EXPECT_EQ(zone(1), c.zone);
    }
}

// What goes out for a zone: as stored when its diagonals cross, else eight
// zeros, in "rule_info" and in "rule" alike (an untested "rule" would hand the
// device a crossed outline); the stored corners stay.
TEST_F(PidEditorTest, a_zone_that_is_not_a_proper_convex_outline_goes_out_as_zeros)
{
    struct Case {
        const char *name;
        QJsonValue rect; // undefined: the rule has none
        bool sentAsStored;
    };
    const Case cases[] = {
        {"clockwise", points({100, 100, 500, 100, 500, 400, 100, 400}), true},
        {"counter-clockwise", points({100, 400, 500, 400, 500, 100, 100, 100}), true},
        {"bow-tie", points({100, 100, 500, 400, 500, 100, 100, 400}), false},
        {"concave", points({300, 40, 400, 200, 500, 40, 400, 440}), false},
        {"on one line", points({100, 100, 200, 200, 300, 300, 400, 400}), false},
        {"all zero", zeros(), false},
        {"none", QJsonValue(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject rule{{"rule_switch", true}, {"rule_type", "A->B"}};
        if (!c.rect.isUndefined())
            rule["rule_rect"] = c.rect;
        load(getWithRules(QJsonObject{{"rule_number1", rule}}));
        const QJsonObject expected = c.sentAsStored ? c.rect.toObject() : zeros();
        EXPECT_EQ(sentZone(1), expected);
        EXPECT_EQ(zone(1), c.rect.toObject()) << "the page keeps what it has";
        EXPECT_EQ(sent("CH1")["rule"].toObject()["rule_rect"].toObject(), expected);
        EXPECT_EQ(sent("CH1")["rule"].toObject()["rule_switch"], QJsonValue(true));
        QJsonObject sentRule = rule;
        sentRule["rule_rect"] = expected;
        sentRule["rule_number"] = "rule_number1";
        EXPECT_EQ(sent("CH1")["rule"].toObject(), sentRule) << "the rest of the rule goes as stored";
    }
}

TEST_F(PidEditorTest, a_concave_zone_shows_the_notice_above_the_picture)
{
    struct Case {
        const char *name;
        QJsonObject get;
        bool notice;
    };
    const Case cases[] = {
        {"concave rule 4", fx("get"), true},
        {"rectangle only",
         getWithRules(QJsonObject{{"rule_number1", QJsonObject{{"rule_rect", points({100, 100, 500, 100, 500, 400, 100, 400})}}}}),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        load(c.get);
        const auto m = mouse();
        const QImage img = page->grab().toImage();
        EXPECT_EQ(colourIn(img, QRect(m.origin + QPoint(0, -30), QSize(300, 30)), blackish), c.notice);
        if (c.notice)
            aisetuptest::savePicture(*page, "ai_setup_pid_concave_notice");
    }
}

// The notice stands on the page's own background, so it is written in the
// page's text colour: black on the plain light page, light on the client's
// dark theme and on the edition with light label texts. In black on the dark
// theme it would be lost, and a rule saved as zeros would go without a word.
TEST_F(PidEditorTest, the_concave_zone_notice_is_written_in_the_text_colour_of_the_page)
{
    constexpr int kNoticeContrast = 100;
    kvInitThemeResources();
    QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
    ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
    const QString darkTheme = QString::fromUtf8(qss.readAll());
    struct Case {
        const char *name;
        QString appStyleSheet;
        bool lightTextEdition;
        bool light;
    };
    const Case cases[] = {{"plain page", QString(), false, false},
                          {"dark theme", darkTheme, false, true},
                          {"light text edition", QString(), true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qApp->setStyleSheet(c.appStyleSheet);
        KvAppSettings::instance()->isCharcoal = c.lightTextEdition;
        page = std::make_unique<kvSetupPidWidget>();
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
        load();
        const QPoint origin = mouse().origin;
        const QImage img = page->grab().toImage();
        const QRect band(origin + QPoint(0, -30), QSize(300, 30));
        ASSERT_TRUE(img.rect().contains(band));
        // The page shows through the band's right end; the notice is what
        // stands out from it, all of it to the same side.
        const int ground = qGray(img.pixel(band.topRight()));
        int lighter = 0;
        int darker = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x) {
                const int grey = qGray(img.pixel(x, y));
                lighter += grey > ground + kNoticeContrast ? 1 : 0;
                darker += grey < ground - kNoticeContrast ? 1 : 0;
            }
        EXPECT_GT(c.light ? lighter : darker, 0) << "page grey " << ground;
        EXPECT_EQ(c.light ? darker : lighter, 0) << "page grey " << ground;
        aisetuptest::savePicture(*page, QStringLiteral("ai_setup_pid_notice_%1").arg(pictureName(c.name)));
    }
    qApp->setStyleSheet(QString());
    KvAppSettings::instance()->isCharcoal = false;
}

TEST_F(PidEditorTest, without_a_scale_or_a_picture_the_mouse_changes_nothing)
{
    load();
    pick("m_ComboxChannel", "CH10");
    auto m = mouse();
    const std::string before = aisetuptest::compact(page->getHttpObject());
    for (const QPoint p : {QPoint(20, 20), QPoint(60, 20), QPoint(60, 60), QPoint(20, 60)})
        m.click(p);
    m.drag({30, 30}, {50, 50});
    EXPECT_EQ(aisetuptest::compact(page->getHttpObject()), before) << "CH10's zone has a maximum of 0";

    pick("m_ComboxChannel", "CH1");
    pick("m_ComboxRNumber", "2");
    m = mouse();
    page->setPixmap(QPixmap());
    page->grab();
    m.click({100, 100});
    m.move({200, 100}, Qt::NoButton);
    EXPECT_EQ(zone(2), zeros());
}

} // namespace
