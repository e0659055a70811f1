// The line editor of the line-crossing page, driven with mouse events on the
// picture only. CH1's lines are kept at twice the picture's scale (640 x 480
// on a 320 x 240 picture): rule 1 runs from (50, 50) to (150, 50), rule 3
// from (200, 150) back to (100, 150), rule 4 steeply from (250, 20) to
// (260, 200); rule 2 has none.
#include "RulePageAids.h"

#include <QImage>

using aisetuptest::points;
using rulepagetest::RulePageTest;

namespace {

// Every test loads the page itself, and the table tests do so again for each case, so an edit in
// one case cannot affect the next.
class LcdEditorTest : public RulePageTest<kvSetupLcdWidget> {
protected:
    QJsonObject line(int n, const QString &channel = "CH1") { return sentRule(channel, n)["rule_line"].toObject(); }
    QPoint end(int n, int k)
    {
        const QJsonObject l = line(n);
        return QPoint(l[QStringLiteral("x%1").arg(k)].toInt(), l[QStringLiteral("y%1").arg(k)].toInt());
    }
    // Ticks a line in its check box (from the last paint).
    void select(const aisetuptest::PictureMouse &m, int n)
    {
        // Indexed by rule number, so n must be 1, 3 or 4; rule 2 has no line to tick. A second
        // click on the same box clears the tick.
        static const QPoint boxes[] = {{}, {58, 58}, {}, {191, 141}, {241, 28}};
        m.click(boxes[n]);
    }
    // A Get whose CH1 holds rule 1 alone, with this line and rule type.
    static QJsonObject onlyRule1(const QJsonObject &l, const char *type)
    {
        return getWithRules(
            QJsonObject{{"rule_number1", QJsonObject{{"rule_switch", true}, {"rule_type", type}, {"rule_line", l}}}});
    }
};

TEST_F(LcdEditorTest, a_new_line_takes_one_drag_and_a_short_one_leaves_none)
{
    struct Case {
        const char *name;
        QPoint from, to;
        QJsonObject line;
        QPoint checkBox; // where the new line's check box is, when there is one
    };
    // Drags are in pixels and expected lines in device units: (60, 120) to (70, 120) becomes 120,
    // 240, 140, 240.
    const Case cases[] = {
        {"10 px right", {60, 120}, {70, 120}, points({120, 240, 140, 240}), {68, 112}},
        {"down and left", {200, 200}, {180, 230}, points({400, 400, 360, 460}), {192, 192}},
        {"3 px both ways", {60, 120}, {63, 123}, zeros(), {}},
        {"a click", {60, 120}, {60, 120}, zeros(), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        load();
        // Rule 2 is picked because a press draws only while the shown rule has no line.
        pick("m_ComboxRNumber", "2");
        const auto m = mouse();
        m.drag(c.from, c.to);
        EXPECT_EQ(line(2), c.line);
        // A null point marks the cases that leave no line and so have no check box to try.
        if (c.checkBox.isNull())
            continue;
        aisetuptest::savePicture(*page, "ai_setup_lcd_new_line");
        m.click(c.checkBox);
        // Delete acts on the ticked line, so rule 2 is emptied only if the click above hit its
        // box, and rule 1 stays.
        click("m_BtnDelete");
        EXPECT_EQ(line(2), zeros()) << "the new line got its check box";
        EXPECT_EQ(line(1), points({100, 100, 300, 100}));
    }
}

TEST_F(LcdEditorTest, a_press_draws_nothing_while_the_rule_shows_a_line_or_a_line_is_selected)
{
    load();
    auto m = mouse();
    // Comparing the whole object as text catches a change to any rule, not just the one shown.
    const std::string before = aisetuptest::compact(page->getHttpObject());
    m.drag({200, 200}, {230, 220});
    EXPECT_EQ(aisetuptest::compact(page->getHttpObject()), before) << "rule 1 already has its line";

    pick("m_ComboxRNumber", "2");
    m = mouse();
    select(m, 4);
    m.drag({100, 200}, {130, 220});
    EXPECT_EQ(aisetuptest::compact(page->getHttpObject()), before) << "line 4 is selected";
    select(m, 4);
    m.drag({100, 200}, {130, 220});
    EXPECT_EQ(line(2), points({200, 400, 260, 440}));
}

// Handle squares reach 6 px left of and above their point, 5 px right and below.
TEST_F(LcdEditorTest, an_end_is_grabbed_six_pixels_left_or_up_but_not_right_or_down)
{
    struct Case {
        int end;
        QPoint offset;
        bool grabbed;
    };
    // For end 2 at (150, 50), a press at (144, 50) takes hold and one at (156, 50) does not.
    const Case cases[] = {
        {2, {-6, 0}, true}, {2, {0, -6}, true}, {2, {5, 5}, true}, {2, {6, 0}, false},
        {2, {0, 6}, false}, {1, {-6, -6}, true}, {1, {-7, 0}, false},
    };
    const QPoint ends[] = {{}, {50, 50}, {150, 50}};
    const QPoint target(200, 120);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "end " << c.end << " at " << c.offset.x() << "," << c.offset.y());
        load();
        const auto m = mouse();
        select(m, 1);
        m.drag(ends[c.end] + c.offset, target);
        EXPECT_EQ(end(1, c.end) == QPoint(400, 240), c.grabbed);
        // 3 - end turns 1 into 2 and 2 into 1. If the press had grabbed the line's body instead,
        // this end would have moved as well.
        EXPECT_EQ(end(1, 3 - c.end), c.end == 1 ? QPoint(300, 100) : QPoint(100, 100)) << "the other end stays";
    }
}

TEST_F(LcdEditorTest, an_end_dragged_onto_the_other_stays_one_unit_beside_it)
{
    load();
    const auto m = mouse();
    select(m, 1);
    m.drag({150, 50}, {50, 50});
    EXPECT_EQ(end(1, 1), QPoint(100, 100));
    // Landing exactly on end 1 would leave a line without length, so the dragged end is stored one
    // device unit further on in both x and y.
    EXPECT_EQ(end(1, 2), QPoint(101, 101));
}

TEST_F(LcdEditorTest, a_line_moves_in_steps_of_four_pixels_or_more)
{
    struct Case {
        QPoint step;
        QPoint moved; // in device units
    };
    // One axis has to reach 4 px by itself: (-3, -3) is about 4.2 px long yet moves nothing, while
    // (-5, 2) moves the line on both axes, by (-10, 4) units.
    const Case cases[] = {
        {{3, 0}, {0, 0}}, {{4, 0}, {8, 0}}, {{0, 3}, {0, 0}}, {{0, -4}, {0, -8}}, {{-3, -3}, {0, 0}}, {{-5, 2}, {-10, 4}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.step.x() << "," << c.step.y());
        load();
        const auto m = mouse();
        select(m, 1);
        // The press is on the middle of rule 1, well away from both handles, so it takes the body
        // and both ends shift alike.
        m.drag({100, 50}, QPoint(100, 50) + c.step);
        EXPECT_EQ(end(1, 1), QPoint(100, 100) + c.moved);
        EXPECT_EQ(end(1, 2), QPoint(300, 100) + c.moved);
    }
}

// The band that grabs a line's body lies 7 px either side: left and right of
// a steep line, above and below a flat one.
TEST_F(LcdEditorTest, the_band_of_a_line_follows_its_slope)
{
    struct Case {
        int rule;
        QPoint press;
        bool grabbed;
    };
    // Rule 4 passes x = 255 at y = 110, so 261 and 249 are 6 px off and grab, while 264 and 246
    // are 9 px off and miss.
    const Case cases[] = {
        {1, {100, 56}, true},  {1, {100, 44}, true},  {1, {100, 58}, false}, {1, {100, 42}, false},
        {4, {261, 110}, true}, {4, {249, 110}, true}, {4, {264, 110}, false}, {4, {246, 110}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << c.rule << " at " << c.press.x() << "," << c.press.y());
        load();
        const auto m = mouse();
        select(m, c.rule);
        const QPoint before = end(c.rule, 1);
        m.drag(c.press, c.press + QPoint(10, 10));
        EXPECT_EQ(end(c.rule, 1), c.grabbed ? before + QPoint(20, 20) : before);
    }
}

TEST_F(LcdEditorTest, a_move_that_would_put_an_end_on_the_top_or_left_edge_is_refused)
{
    struct Case {
        QPoint step;
        bool allowed;
    };
    // A step of -50 would bring end 1 to x = 0 and is refused, while -46 leaves it at 4. The right
    // and bottom limits are looser: 170 puts end 2 at x = 320, the picture's full width, and is
    // accepted.
    const Case cases[] = {
        {{-50, 0}, false}, {{-46, 0}, true}, {{170, 0}, true}, {{0, -50}, false}, {{0, -46}, true}, {{0, 190}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.step.x() << "," << c.step.y());
        load();
        const auto m = mouse();
        select(m, 1);
        m.drag({100, 50}, QPoint(100, 50) + c.step);
        // A refused move leaves the line where it was; it is not shortened to fit.
        EXPECT_EQ(end(1, 1), QPoint(100, 100) + (c.allowed ? c.step * 2 : QPoint()));
    }
}

// Looks for one pixel whose green and blue both exceed red by more than 40. Greys have equal
// channels and never match, while cyan blended with its surroundings still can. Both rectangle
// edges are included.
bool cyanIn(const QImage &img, const QRect &r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.green() - c.red() > 40 && c.blue() - c.red() > 40)
                return true;
        }
    return false;
}

// A is on the left-hand side of the line's direction; the arrows point from
// the middle to the side the rule type names.
TEST_F(LcdEditorTest, the_arrows_follow_the_rule_type_and_the_sides_the_direction)
{
    struct Case {
        const char *name;
        QJsonObject line;
        const char *type;
        bool above, below;
    };
    const QJsonObject rightward = points({100, 200, 500, 200});
    const QJsonObject leftward = points({500, 200, 100, 200});
    // Going right, the left-hand side A is above the line, so A->B points down; going left swaps
    // the sides. The lower-case type matches no known one and gets no arrow.
    const Case cases[] = {
        {"rightward A->B", rightward, "A->B", false, true}, {"leftward A->B", leftward, "A->B", true, false},
        {"rightward B->A", rightward, "B->A", true, false}, {"leftward B->A", leftward, "B->A", false, true},
        {"both ways", rightward, "A<-->B", true, true},     {"unknown type", rightward, "a->b", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        load(onlyRule1(c.line, c.type));
        const auto m = mouse();
        const QImage img = page->grab().toImage();
        // The shaft runs 30 px from the middle (150, 100) of the line.
        const QPoint mid = m.origin + QPoint(150, 100);
        // Each probe is 5 px wide and 20 px tall and starts about 5 px from the middle, so it
        // samples the shaft and not the line itself. The upper one covers picture rows 75 to 94,
        // the lower one 105 to 124.
        EXPECT_EQ(cyanIn(img, QRect(mid.x() - 2, mid.y() - 25, 5, 20)), c.above);
        EXPECT_EQ(cyanIn(img, QRect(mid.x() - 2, mid.y() + 5, 5, 20)), c.below);
    }
}

TEST_F(LcdEditorTest, without_a_scale_or_a_picture_the_mouse_changes_nothing)
{
    load();
    // A maximum of 0 gives no scale for turning pixels into device units, so neither a drag nor a
    // click may store anything.
    pick("m_ComboxChannel", "CH10");
    auto m = mouse();
    const std::string before = aisetuptest::compact(page->getHttpObject());
    m.drag({20, 20}, {60, 60});
    m.click({20, 20});
    EXPECT_EQ(aisetuptest::compact(page->getHttpObject()), before) << "CH10's line has a maximum of 0";

    pick("m_ComboxChannel", "CH1");
    pick("m_ComboxRNumber", "2");
    m = mouse();
    page->setPixmap(QPixmap());
    // Renders the page once without a picture before the mouse is used.
    page->grab();
    m.drag({60, 120}, {90, 120});
    EXPECT_EQ(line(2), zeros());
    // At 320 x 240 the scale is two units per pixel again. The drag ignored above now draws a
    // line, so it was the null picture that stopped it.
    QPixmap live(320, 240);
    live.fill(Qt::darkGray);
    page->setPixmap(live);
    m = mouse();
    m.drag({60, 120}, {90, 120});
    EXPECT_EQ(line(2), points({120, 240, 180, 240}));
}

} // namespace
