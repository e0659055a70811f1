// The pie of shares: slices, painted legend, the Total and Average choice,
// and the legend rows owners lay out themselves.
#include "StatisticsTestAids.h"
#include "KvTestSupport.h"
#include "kvHollowPieChart.h"

#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Values = QMap<quint64, double>;
// The colour of a pie without slices. Tests with data also count it, to show that the slices leave
// no gap.
const QColor kEmptyDisc(102, 102, 153);

// Holds a shown pie and the probes into its picture. The widget is made in SetUp rather than as a
// plain member, so that the font and the numbered texts are in place before its buttons are built.
class Pie : public ::testing::Test {
protected:
    void SetUp() override
    {
        statstest::setUpLook();
        pie = std::make_unique<kvHollowPieChart>();
        // One pixel under the width of 500 at which the pie grows from 200 to 300 pixels; the
        // fixed positions in the tests rest on this size.
        pie->resize(499, 305);
        pie->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pie.get(), kvtest::deadlineMs(5000)));
    }
    QImage shot()
    {
        pie->repaint();
        return statstest::grab(pie.get());
    }
    // Finds a button by object name, so the widget has to keep the names used here; findChild
    // gives null for one it does not know.
    QRadioButton *button(const char *name) { return pie->findChild<QRadioButton *>(QLatin1String(name)); }
    // Pixels near the colour in the 200-pixel pie square of a 499-pixel widget with the legend on.
    int pixelsOf(const QImage &image, QColor c)
    {
        // Integer division puts the corner at 299 / 8 = 37 and 105 / 2 = 52.
        const QRect square((499 - 200) / 8, (305 - 200) / 2, 200, 200);
        return statstest::countPixels(image, square, [c](QColor p) { return statstest::near(p, c, 3); });
    }
    std::unique_ptr<kvHollowPieChart> pie;
};

TEST_F(Pie, before_any_data_the_pie_is_a_full_grey_blue_disc_without_legend)
{
    const QImage image = shot();
    statstest::savePicture(image, QStringLiteral("statistics_pie_empty"));
    EXPECT_GT(pixelsOf(image, kEmptyDisc), 30000); // pi * 100^2 is about 31400
    EXPECT_TRUE(button("m_pBtnTotal")->isChecked());
    EXPECT_EQ(button("m_pBtnTotal")->text(), "T1535");
    EXPECT_EQ(button("m_pBtnAverage")->text(), "T1536");
}

TEST_F(Pie, a_value_truncating_to_zero_has_a_legend_row_but_no_slice)
{
    pie->setColorList({QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)});
    // The values are truncated one by one, so the shares are 5 / 12 and 7 / 12 of about 31400
    // pixels, or 13100 and 18300, both well over the limits below.
    pie->setData(Values{{0, 5}, {1, 0.5}, {2, 7}}, 12.5, true);
    EXPECT_EQ(pie->sliceSum(), 12);
    const QImage image = shot();
    statstest::savePicture(image, QStringLiteral("statistics_pie_three"));
    EXPECT_GT(pixelsOf(image, QColor(255, 0, 0)), 10000);
    EXPECT_EQ(pixelsOf(image, QColor(0, 255, 0)), 0);
    EXPECT_GT(pixelsOf(image, QColor(0, 0, 255)), 15000);
    // Shares taken of 12.5 instead of 12 would leave about 1250 pixels of the disc showing.
    EXPECT_EQ(pixelsOf(image, kEmptyDisc), 0);
    // Three legend squares to the right of the pie, 20 pixels apart, from height / 2 - 30.
    const int x = (499 - 200) / 8 + 200 + 10 + 5;
    // x is 37 + 200 + 10 + 5 = 252, and the three probes are at y 127, 147 and 167, inside the
    // squares, where the colour has to match exactly.
    EXPECT_EQ(image.pixelColor(x, 305 / 2 - 30 + 5), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(x, 305 / 2 - 10 + 5), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(x, 305 / 2 + 10 + 5), QColor(0, 0, 255));
}

TEST_F(Pie, values_that_all_truncate_to_zero_give_the_full_grey_blue_disc)
{
    // The sum is 1 before truncation, so a zero here shows that each value is cut on its own.
    pie->setData(Values{{0, 0.4}, {1, 0.6}}, 1, true);
    EXPECT_EQ(pie->sliceSum(), 0);
    EXPECT_GT(pixelsOf(shot(), kEmptyDisc), 30000);
}

TEST_F(Pie, entries_cancelling_to_a_zero_sum_paint_the_disc_instead_of_dividing_by_zero)
{
    pie->setData(Values{{0, 5}, {1, -5}}, 0, true);
    EXPECT_EQ(pie->sliceSum(), 0);
    EXPECT_GT(pixelsOf(shot(), kEmptyDisc), 30000);
}

TEST_F(Pie, a_fourth_slice_beyond_three_colours_is_green)
{
    pie->setColorList({QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)});
    // Four equal slices take about 7850 pixels each.
    pie->setData(Values{{0, 1}, {1, 1}, {2, 1}, {3, 1}}, 4, true);
    EXPECT_GT(pixelsOf(shot(), QColor(66, 233, 125)), 6000);
}

TEST_F(Pie, the_pie_is_200_pixels_under_500_wide_and_300_from_500_with_the_legend_left_of_centre)
{
    struct SizeCase {
        int width;
        int diameter;
        int left;
    };
    // 499 and 500 are the two sides of the size change. With the legend the space left over is
    // divided by 8 for the small pie and by 4 for the large one: (1000 - 300) / 4 is 175.
    const SizeCase cases[] = {{499, 200, (499 - 200) / 8}, {500, 300, (500 - 300) / 4}, {1000, 300, 175}};
    for (const SizeCase &c : cases) {
        pie->resize(c.width, 400);
        const QImage image = shot();
        // Row 200 is the middle of the 400-pixel height, where the disc is widest, so the span
        // from first to last match is its diameter.
        const int y = 200;
        int first = -1;
        int last = -1;
        for (int x = 0; x < image.width(); ++x)
            if (statstest::near(image.pixelColor(x, y), kEmptyDisc, 3)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        EXPECT_NEAR(first, c.left, 1) << c.width;
        EXPECT_NEAR(last - first + 1, c.diameter, 2) << c.width;
    }
    pie->showLegend(false);
    pie->resize(1000, 400);
    const QImage centred = shot();
    // Centred, the left edge is at (1000 - 300) / 2 = 350; the probes lie two pixels inside and
    // outside of it.
    EXPECT_TRUE(statstest::near(centred.pixelColor(350 + 2, 200), kEmptyDisc, 3));
    EXPECT_FALSE(statstest::near(centred.pixelColor(350 - 2, 200), kEmptyDisc, 3));
}

TEST_F(Pie, an_empty_map_changes_nothing)
{
    pie->setData(Values{{0, 3}}, 3, true);
    // The total of 9 has to be dropped together with the empty map, so 3 stays.
    pie->setData(Values{}, 9, true);
    EXPECT_EQ(pie->shownValues(), (Values{{0, 3}}));
    EXPECT_EQ(pie->keptValues(), (Values{{0, 3}}));
    EXPECT_EQ(pie->total(), 3);
}

TEST_F(Pie, total_hidden_shows_stored_data_unchanged_and_never_asks_for_an_average)
{
    QSignalSpy asked(pie.get(), &kvHollowPieChart::getAverage);
    // Hiding Total leaves Average chosen, yet neither the new data nor the click may ask the
    // owner.
    pie->hideTotal();
    EXPECT_TRUE(button("m_pBtnAverage")->isChecked());
    pie->setData(Values{{0, 4}, {1, 8}}, 12, true);
    EXPECT_EQ(pie->shownValues(), (Values{{0, 4}, {1, 8}}));
    QTest::mouseClick(button("m_pBtnAverage"), Qt::LeftButton);
    EXPECT_EQ(asked.count(), 0);
}

TEST_F(Pie, average_with_total_asks_the_owner_and_total_shows_the_kept_values_again)
{
    // Plays the owner: it halves the values and hands them back. The false shows them without
    // keeping them, so the kept values are still there when Total is chosen again.
    QObject::connect(pie.get(), &kvHollowPieChart::getAverage, pie.get(), [this](Values values, double total) {
        for (auto &v : values)
            v /= 2;
        pie->setData(values, total, false);
    });
    QSignalSpy asked(pie.get(), &kvHollowPieChart::getAverage);
    // Nothing is kept yet, so the owner is asked with an empty map, and its answer, empty as well,
    // changes nothing.
    QTest::mouseClick(button("m_pBtnAverage"), Qt::LeftButton);
    ASSERT_TRUE(button("m_pBtnAverage")->isChecked());
    pie->setData(Values{{0, 4}, {1, 8}}, 12, true);
    ASSERT_EQ(asked.count(), 2); // the click with nothing kept, then the stored data
    EXPECT_EQ(asked.last().at(1).toDouble(), 12);
    EXPECT_EQ(pie->shownValues(), (Values{{0, 2}, {1, 4}}));
    EXPECT_EQ(pie->keptValues(), (Values{{0, 4}, {1, 8}}));
    QTest::mouseClick(button("m_pBtnTotal"), Qt::LeftButton);
    EXPECT_EQ(pie->shownValues(), (Values{{0, 4}, {1, 8}}));
    // Kept data given without showing it is averaged at once while Average is chosen.
    QTest::mouseClick(button("m_pBtnAverage"), Qt::LeftButton);
    pie->setTotalNum(Values{{0, 10}}, 10);
    EXPECT_EQ(pie->shownValues(), (Values{{0, 5}}));
}

TEST_F(Pie, the_legend_prefix_goes_before_every_line)
{
    pie->setColorList({QColor(255, 0, 0)});
    pie->setData(Values{{0, 5}}, 5, true);
    const QImage plain = shot();
    pie->m_legendPrefix = QStringLiteral("Channel ");
    const QImage prefixed = shot();
    statstest::savePicture(prefixed, QStringLiteral("statistics_pie_prefix"));
    // Starts at x 259, right of the colour square, so only the text's pixels are compared. A
    // single 20-pixel row begins at height / 2 - 10, as three begin at height / 2 - 30.
    const QRect legend((499 - 200) / 8 + 200 + 22, 305 / 2 - 10, 130, 16);
    const auto white = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; };
    EXPECT_GT(statstest::countPixels(prefixed, legend, white), statstest::countPixels(plain, legend, white) + 20);
}

struct ItemCase {
    double fraction;
    const char *text;
};

TEST(PieLegendRow, percentages_have_two_decimals)
{
    // These tests have no fixture, so each sets the font and texts itself before it builds a row.
    statstest::setUpLook();
    const ItemCase cases[] = {{0.125, "12.50%"}, {1, "100.00%"}, {0.3333, "33.33%"}, {0, "0.00%"}};
    for (const ItemCase &c : cases) {
        // The fraction is multiplied by 100 and shown with two decimals, trailing zeros kept:
        // 0.125 becomes 12.50%. The count is passed in separately and is not derived from it.
        KvPieProportionItem item(QColor(1, 2, 3), QStringLiteral("A"), c.fraction, 42);
        EXPECT_EQ(item.findChild<QLabel *>("labPercentage")->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(item.findChild<QLabel *>("labCount")->text(), "42");
        EXPECT_EQ(item.findChild<QLabel *>("labColor")->styleSheet(), "background-color:rgb(1,2,3);");
        EXPECT_EQ(item.maximumWidth(), 300);
    }
}

TEST(PieLegendRow, a_long_name_is_elided_with_its_tool_tip_and_a_short_one_is_not)
{
    // Whether a name is cut depends on its width in pixels, which the fixed 12-pixel font settles.
    statstest::setUpLook();
    const QString longName = QStringLiteral("A face group with a very long name indeed");
    KvPieProportionItem cut(QColor(9, 9, 9), longName, 0.5, 1);
    QLabel *name = cut.findChild<QLabel *>("labGroupName");
    // U+2026 is the single ellipsis character, not three dots.
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
    EXPECT_EQ(name->toolTip(), longName);
    KvPieProportionItem shortRow(QColor(9, 9, 9), QStringLiteral("Staff"), 0.5, 1);
    EXPECT_EQ(shortRow.findChild<QLabel *>("labGroupName")->text(), "Staff");
    EXPECT_TRUE(shortRow.findChild<QLabel *>("labGroupName")->toolTip().isEmpty());
    // The colour-and-name row keeps the whole name and hides the numbers.
    KvPieProportionItem plain(QColor(9, 9, 9), longName);
    // isVisible() is false for a child of a window that was never shown, so without this the two
    // checks on hidden labels would pass whatever the row does.
    plain.show();
    EXPECT_EQ(plain.findChild<QLabel *>("labGroupName")->text(), longName);
    EXPECT_FALSE(plain.findChild<QLabel *>("labPercentage")->isVisible());
    EXPECT_FALSE(plain.findChild<QLabel *>("labCount")->isVisible());
}

} // namespace
