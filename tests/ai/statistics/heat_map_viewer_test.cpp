// The heat-map picture: its colour ramp, the density grid over the camera
// picture, and grids the device describes wrongly.
#include "StatisticsTestAids.h"
#include "KvTestSupport.h"
#include "kvHeatMapViewer.h"
#include "kvStatisticsLook.h"

#include <QTest>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Byte grids go into a shown viewer, setHeatMapSize first and setHeatMapData after it, and come
// back as the cell picture or as a grab of the painted widget. A grid counts only when its byte
// count fits the size set before; otherwise the cell picture has to become null. The cells are
// plain char, so where char is signed 200 arrives as -56, and the expected colours hold only if
// the viewer reads the bytes as unsigned.
QVector<char> grid(const QVector<int> &values)
{
    QVector<char> out;
    for (int v : values)
        out << char(v);
    return out;
}

class HeatMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        statstest::setUpLook();
        viewer.resize(400, 342); // a 400 x 300 drawing rectangle from y 2
        viewer.show();
        // A fatal failure here keeps the test body from running, so no test probes a window that
        // never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer, kvtest::deadlineMs(5000)));
    }
    QColor rampAt(int column) const { return viewer.rampColours().pixelColor(column, 0); }
    // The cells come back from a pixmap, premultiplied on the way: colours within 1.
    static bool same(QColor got, QColor want)
    {
        // near() compares red, green and blue only, so alpha needs its own, exact check.
        return got.alpha() == want.alpha() && statstest::near(got, want, 1);
    }
    kvHeatMapViewer viewer;
};

TEST_F(HeatMap, the_ramp_runs_from_blue_through_green_to_red_at_alpha_160)
{
    EXPECT_EQ(viewer.rampPicture().size(), QSize(200, 10));
    EXPECT_EQ(rampAt(0).rgba(), qRgba(0, 0, 255, 160));
    // Column 10 is a tenth of the way to the green middle: 255 / 10 is 25 after truncation, and
    // blue keeps the other 230.
    EXPECT_EQ(rampAt(10).rgba(), qRgba(0, 25, 230, 160));
    EXPECT_EQ(rampAt(100).rgba(), qRgba(1, 254, 0, 160));
    EXPECT_EQ(rampAt(199).rgba(), qRgba(254, 1, 0, 160));
}

TEST_F(HeatMap, values_under_13_are_clear_and_13_takes_ramp_column_10)
{
    viewer.setHeatMapSize(4, 3);
    // Cells run row by row: index 4 (128) is cell (0, 1), index 11 (200) is cell (3, 2). The
    // expected columns fit value * 200 / 256, truncated: 13 gives 10, 128 gives 100, 200 gives
    // 156, 255 gives 199.
    viewer.setHeatMapData(grid({0, 12, 13, 255, 128, 13, 12, 0, 0, 0, 0, 200}));
    const QImage cells = viewer.heatMapPicture().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(cells.size(), QSize(4, 3));
    EXPECT_EQ(cells.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(cells.pixelColor(1, 0).alpha(), 0);
    EXPECT_TRUE(same(cells.pixelColor(2, 0), QColor(0, 25, 230, 160)));
    EXPECT_TRUE(same(cells.pixelColor(3, 0), QColor(254, 1, 0, 160)));
    EXPECT_TRUE(same(cells.pixelColor(0, 1), rampAt(100)));
    EXPECT_TRUE(same(cells.pixelColor(3, 2), rampAt(156)));
    EXPECT_FALSE(same(cells.pixelColor(3, 2), rampAt(157)));
}

TEST_F(HeatMap, the_grid_covers_the_background_and_a_wrong_count_removes_it_but_keeps_the_background)
{
    QPixmap background(64, 48);
    background.fill(QColor(200, 200, 200));
    viewer.setBackgroundImage(background);
    viewer.setHeatMapSize(4, 3);
    viewer.setHeatMapData(grid({255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}));
    QImage shot = statstest::grab(&viewer);
    statstest::savePicture(shot, QStringLiteral("statistics_heat_map"));
    const QRect draw = viewer.drawingRect();
    EXPECT_EQ(draw, QRect(QPoint(0, 2), QPoint(399, 301))); // 40 pixels left for the legend
    // Red over grey over the whole rectangle.
    const QColor mid = shot.pixelColor(draw.center());
    // Ramp red at alpha 160 over grey 200 blends to about 234 red and 75 green.
    EXPECT_GT(mid.red(), 200);
    EXPECT_LT(mid.green(), 120);
    viewer.setBackgroundImage(QPixmap()); // ignored
    // Eleven values for twelve cells. They are all under 13 and would be clear anyway, so the null
    // picture, not the grey pixel, proves the grid is gone.
    viewer.setHeatMapData(grid({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_TRUE(viewer.heatMapPicture().isNull());
    viewer.repaint();
    shot = statstest::grab(&viewer);
    EXPECT_TRUE(statstest::near(shot.pixelColor(draw.center()), QColor(200, 200, 200), 2));
}

TEST_F(HeatMap, sizes_that_are_zero_negative_or_overflowing_draw_nothing)
{
    struct SizeCase {
        int w;
        int h;
        int values;
    };
    // In int, 65537 x 65537 wraps to 131073, the count given: a picture of four billion pixels if
    // the product were taken in int. -2 x -3 makes 6, the count given.
    const SizeCase cases[] = {{0, 3, 1}, {4, 0, 1}, {0, 0, 0}, {-2, -3, 6}, {65536, 65536, 1}, {65537, 65537, 131073}};
    for (const SizeCase &c : cases) {
        // Each case starts from a valid grid, so a null picture afterwards means the bad size
        // removed it.
        viewer.setHeatMapSize(4, 3);
        viewer.setHeatMapData(QVector<char>(12, char(200)));
        ASSERT_FALSE(viewer.heatMapPicture().isNull());
        viewer.setHeatMapSize(c.w, c.h);
        viewer.setHeatMapData(QVector<char>(c.values, char(200)));
        EXPECT_TRUE(viewer.heatMapPicture().isNull()) << c.w << "x" << c.h;
    }
}

TEST_F(HeatMap, without_a_background_the_rectangle_is_filled_by_the_look)
{
    viewer.repaint();
    EXPECT_TRUE(statstest::near(statstest::grab(&viewer).pixelColor(200, 100), QColor(245, 247, 248), 1));
    const kvstats::Editions dark{false, false, false, true};
    kvstats::setEditionsOverride(&dark);
    // The checks up to the reset are non-fatal, so a wrong colour still reaches the line that
    // takes the dark override away again.
    viewer.clear();
    viewer.repaint();
    EXPECT_TRUE(statstest::near(statstest::grab(&viewer).pixelColor(200, 100), QColor(40, 40, 40), 1));
    kvstats::setEditionsOverride(nullptr);
}

} // namespace
