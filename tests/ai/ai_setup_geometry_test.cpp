// The geometry every AI rule editor shares, the channel box order and the
// page background of each edition, against worked examples.
#include "kvAiSetupEditorLook.h"
#include "kvAiSetupGeometry.h"

#include <QImage>
#include <QPainter>

#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <random>
#include <gtest/gtest.h>

using namespace kvaisetup;

namespace {

// The corners are given in drawing order, so p1-p3 and p2-p4 are the diagonals. An outline is
// convex when each diagonal has the two other corners strictly on opposite sides.
struct QuadCase {
    const char *name;
    QPoint p1, p2, p3, p4;
    bool convex;
};

TEST(AiSetupGeometry, judge_rule_rect_accepts_only_proper_convex_outlines)
{
    // In "concave" the diagonal p2-p4 is x + y = 10; p1 gives 0 and p3 gives 6, the same side, so
    // it is refused. The square gives 0 and 20. In "corner on the other diagonal" (5, 5) lies on
    // p1-p3 itself, which does not count as a side. The vertical diagonal has no finite slope and
    // must still be accepted.
    const QuadCase cases[] = {
        {"square", {0, 0}, {10, 0}, {10, 10}, {0, 10}, true},
        {"crossed outline", {0, 0}, {10, 10}, {10, 0}, {0, 10}, false},
        {"corner on the other diagonal", {0, 0}, {10, 0}, {10, 10}, {5, 5}, false},
        {"concave", {0, 0}, {10, 0}, {3, 3}, {0, 10}, false},
        {"all zero", {0, 0}, {0, 0}, {0, 0}, {0, 0}, false},
        {"coinciding corners", {0, 0}, {10, 0}, {10, 0}, {0, 10}, false},
        {"vertical diagonal", {5, 0}, {10, 5}, {5, 10}, {0, 5}, true},
        {"device-sized trapezoid", {100, 100}, {900, 120}, {800, 900}, {200, 880}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(judgeRuleRect(c.p1, c.p2, c.p3, c.p4), c.convex);
    }
}

TEST(AiSetupGeometry, judge_if_move_counts_left_edge_inside_and_right_edge_outside)
{
    const QPoint q1(0, 0), q2(10, 0), q3(10, 10), q4(0, 10);
    // For this 10 by 10 square x = 0 is inside and x = 10 outside, so two such areas sharing a
    // vertical edge do not both grab a point on it. Points exactly on the top and bottom edges are
    // not pinned here.
    const std::pair<QPoint, bool> cases[] = {
        {{5, 5}, true}, {{15, 5}, false}, {{-1, 5}, false}, {{0, 5}, true}, {{10, 5}, false}, {{5, 11}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1,%2").arg(c.first.x()).arg(c.first.y()).toStdString());
        EXPECT_EQ(judgeIfMove(c.first, q1, q2, q3, q4), c.second);
    }
    // A degenerate (all-zero) area never grabs, and no division by zero happens.
    EXPECT_FALSE(judgeIfMove({0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}));
}

TEST(AiSetupGeometry, point_rotate_uses_the_device_constant_and_truncates)
{
    struct Case {
        QPoint p, c;
        double angle;
        QPoint out;
    };
    // Positive angles turn (10, 0) toward negative y, which is upward on screen. In the first case
    // y is about -9.99999999 and is cut to -9. In the third the centre is added before the cut: 50
    // - 9.99999999 is just above 40 and gives 40, so the same turn loses a pixel or not depending
    // on the centre.
    const Case cases[] = {
        {{10, 0}, {0, 0}, 90, {0, -9}}, // sin(90 * 3.1415 / 180) is just below 1
        {{10, 0}, {0, 0}, 0, {10, 0}},
        {{110, 50}, {100, 50}, 90, {100, 40}},
        {{10, 0}, {0, 0}, -90, {0, 9}},
    };
    for (const auto &c : cases) {
        QPoint out;
        PointRotate(c.p, c.c, c.angle, out);
        EXPECT_EQ(out, c.out) << c.angle;
    }
}

TEST(AiSetupGeometry, get_verline_gives_the_sixty_pixel_perpendicular)
{
    struct Case {
        QPoint p1, p2, out1, out2;
    };
    // Both results lie 30 pixels from the midpoint, and swapping the end points does not swap
    // them. For the slanted line the offset is 30 / sqrt(2), about 21.2, on each axis: 50 - 21.2 =
    // 28.8 is cut to 28 and 50 + 21.2 to 71. Coinciding points have no direction and are handled
    // like a vertical line, giving 7 + 30 and 7 - 30 in x.
    const Case cases[] = {
        {{0, 0}, {0, 100}, {30, 50}, {-30, 50}},
        {{0, 100}, {0, 0}, {30, 50}, {-30, 50}},
        {{0, 0}, {100, 0}, {50, -30}, {50, 30}},
        {{100, 0}, {0, 0}, {50, -30}, {50, 30}},
        {{0, 0}, {100, 100}, {28, 71}, {71, 28}},
        {{7, 7}, {7, 7}, {37, 7}, {-23, 7}},
    };
    for (const auto &c : cases) {
        QPoint a, b;
        getVerline(c.p1, c.p2, a, b);
        EXPECT_EQ(a, c.out1) << c.p1.x() << "," << c.p1.y() << " " << c.p2.x() << "," << c.p2.y();
        EXPECT_EQ(b, c.out2);
    }
}

TEST(AiSetupGeometry, channel_keys_follow_the_first_digit_run)
{
    // The key is the number less one, and a capital "IP" adds 16: IP2 gives 2 - 1 + 16 = 17. CH17
    // and IP1 therefore both get 16. Lower-case "ip1" gets no offset, and "D1-12" uses its first
    // run, 1.
    const std::tuple<const char *, bool, int> cases[] = {
        {"CH1", true, 0},     {"CH10", true, 9}, {"IP2", true, 17}, {"IP1", true, 16},
        {"CH17", true, 16},   {"ip1", true, 0},  {"D1-12", true, 0}, {"Lobby", false, 0},
        {"CH99999999999", true, -1}, // too long for 32 bits: reads as 0
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::get<0>(c));
        const ChannelKey k = channelKey(QString::fromLatin1(std::get<0>(c)));
        EXPECT_EQ(k.hasKey, std::get<1>(c));
        // Without digits the key means nothing, so the 0 in the "Lobby" row is never compared.
        if (k.hasKey) {
            EXPECT_EQ(k.key, std::get<2>(c));
        }
    }
}

TEST(AiSetupGeometry, channel_names_sort_by_key_then_names_without_digits_by_text)
{
    EXPECT_EQ(sortChannelNames({"CH10", "IP2", "CH1", "CH2"}), (QStringList{"CH1", "CH2", "CH10", "IP2"}));
    // The keys are D1-12: 0, CH2: 1, CH10: 9, CH17 and IP1: 16, IP2: 17. The tied pair may come
    // out either way round, so both orders are accepted below.
    const QStringList mixed = sortChannelNames({"Yard", "IP2", "CH17", "Lobby", "CH10", "IP1", "D1-12", "CH2"});
    ASSERT_EQ(mixed.size(), 8);
    EXPECT_EQ(mixed.mid(0, 3), (QStringList{"D1-12", "CH2", "CH10"}));
    EXPECT_TRUE((mixed.mid(3, 2) == QStringList{"CH17", "IP1"}) || (mixed.mid(3, 2) == QStringList{"IP1", "CH17"}));
    EXPECT_EQ(mixed.mid(5), (QStringList{"IP2", "Lobby", "Yard"}));
}

TEST(AiSetupGeometry, random_channel_names_always_give_the_same_keyed_order)
{
    // The fixed seed gives the same names on every run, so a failure can be repeated.
    QRandomGenerator rng(6821);
    const QStringList prefixes{"CH", "IP", "D", "Cam", ""};
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        // Kinds 0 to 4 pick a prefix, the empty one giving a bare number, and kind 5 makes a name
        // without digits. Numbers run from 1 to 39, so duplicates can occur.
        const int kind = int(rng.bounded(6));
        if (kind == 5)
            names << QStringLiteral("Name%1").arg(QChar('A' + int(rng.bounded(26))));
        else
            names << prefixes[kind] + QString::number(rng.bounded(1, 40));
        // About a quarter of the names lose their digits: "CH12" becomes "CH", and a bare number
        // becomes an empty string, which must be sorted too.
        if (rng.bounded(4) == 0)
            names.last().remove(QRegularExpression("[0-9]"));
    }
    const QStringList first = sortChannelNames(names);
    QStringList shuffled = names;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    const QStringList second = sortChannelNames(shuffled);

    // Sorting both copies by text compares them as multisets, so a name that was lost or doubled
    // shows up whatever the order.
    QStringList a = first, b = names;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << "the sort keeps every name once";

    auto keysOf = [](const QStringList &l) {
        std::vector<std::pair<bool, int>> out;
        for (const QString &n : l)
            out.push_back({channelKey(n).hasKey, channelKey(n).key});
        return out;
    };
    // Names with equal keys, such as CH1 and D1, may change places when the input is shuffled. The
    // two results are therefore compared by key and not by name.
    const auto k1 = keysOf(first);
    EXPECT_EQ(k1, keysOf(second));
    for (size_t i = 1; i < k1.size(); ++i) {
        EXPECT_TRUE(k1[i - 1].first || !k1[i].first) << "names without digits come last";
        if (k1[i - 1].first && k1[i].first) {
            EXPECT_LE(k1[i - 1].second, k1[i].second);
        }
    }
    // Names without digits are ordered by their text, where a tie means identical strings, so this
    // tail has to match name for name.
    const int keyless = int(std::count_if(k1.begin(), k1.end(), [](auto k) { return !k.first; }));
    EXPECT_EQ(first.mid(first.size() - keyless), second.mid(second.size() - keyless));
}

TEST(AiSetupGeometry, edition_background_follows_the_colour_edition)
{
    struct Case {
        int edition;
        QColor colour;
        bool lightText;
    };
    // Light text belongs to edition 3 alone, even though the background of edition 4 is nearly as
    // dark (83 against 73). Numbers on both sides of the range, 0 and 9, fall back to the default
    // colour.
    const Case cases[] = {
        {1, QColor(119, 119, 119), false}, {2, QColor(185, 185, 185), false}, {3, QColor(73, 73, 73), true},
        {4, QColor(83, 83, 83), false},    {5, QColor(234, 234, 234), false}, {6, QColor(211, 229, 218), false},
        {7, QColor(221, 208, 231), false}, {8, QColor(242, 225, 207), false},
        {0, QColor(214, 226, 236), false}, // no colour edition: the default
        {9, QColor(214, 226, 236), false},
    };
    for (const auto &c : cases) {
        const EditionLook look = editionLook(c.edition);
        EXPECT_EQ(look.background, c.colour) << c.edition;
        EXPECT_EQ(look.styleSheet.contains("color:#ffffff"), c.lightText) << c.edition;
    }
}

TEST(AiSetupGeometry, delete_buttons_sit_under_the_picture_and_centred)
{
    // The expected values fit a row 180 pixels wide: (320 - 180) / 2 = 70 at the side, and 240 +
    // 36 = 276 from the top.
    const DeleteButtonMargins m = deleteButtonMargins(320, 240);
    EXPECT_EQ(m.top, 276);
    EXPECT_EQ(m.side, 70);
    EXPECT_EQ(deleteButtonMargins(181, 0).side, 0); // division truncates toward zero
    // A picture narrower than the buttons gives a negative margin, (100 - 180) / 2 = -40, which is
    // not raised to zero.
    EXPECT_EQ(deleteButtonMargins(100, 10).side, -40);
}

} // namespace

namespace {

// Whether any pixel of colour c lies in r.
bool hasColour(const QImage &img, const QRect &r, const QColor &c)
{
    // QRect::bottom() and right() name the last row and column inside the rectangle, hence the <=
    // in both loops. The colour must match exactly, so blended edge pixels do not count.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixelColor(x, y) == c)
                return true;
    return false;
}

TEST(AiSetupEditorLook, direction_marks_name_the_sides_and_arrows_follow_the_rule_type)
{
    const QColor cyan(80, 241, 241);
    const QColor yellow(255, 255, 0);
    // A flat line: out1 is (160, 90) above it, out2 (160, 150) below it.
    const QPoint e1(40, 120), e2(280, 120);
    // This strip covers y from 95 to 114 and the other one 125 to 144. Both stop short of the rule
    // line at y = 120, so the line itself cannot pass for an arrow.
    const QRect towardB(158, 95, 5, 20);  // on the shaft from the middle up to out1
    const QRect towardA(158, 125, 5, 20); // on the shaft down to out2
    struct Case {
        const char *type;
        bool bothWays;
        bool arrowToB, arrowToA;
    };
    // The two-way type draws its arrows just when bothWays is set, and the lower-case type draws
    // none, so the type is matched by exact case.
    const Case cases[] = {
        {"A->B", false, true, false}, {"B->A", false, false, true}, {"A<-->B", true, true, true},
        {"A<-->B", false, false, false}, {"a->b", true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.bothWays ? " both" : ""));
        QImage img(320, 240, QImage::Format_RGB32);
        img.fill(Qt::black);
        {
            // The painter ends with this block, so the drawing is complete before any pixel is
            // read.
            QPainter p(&img);
            p.setFont(QFont("Arial", 12));
            kvaisetup::editor::drawDirection(p, e1, e2, QString::fromLatin1(c.type), c.bothWays);
        }
        EXPECT_EQ(hasColour(img, towardB, cyan), c.arrowToB);
        EXPECT_EQ(hasColour(img, towardA, cyan), c.arrowToA);
        // "A" sits below the flat line (beside out2), "B" above it (beside out1).
        EXPECT_TRUE(hasColour(img, QRect(161, 130, 14, 22), yellow));
        // The letters are expected in every case, also where no arrow is drawn.
        EXPECT_TRUE(hasColour(img, QRect(161, 70, 14, 22), yellow));
        EXPECT_FALSE(hasColour(img, QRect(0, 0, 320, 60), yellow));
    }
}

} // namespace
