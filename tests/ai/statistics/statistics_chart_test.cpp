// The bar chart pieces on a real Qwt plot, offscreen, probed by pixel.
#include "StatisticsTestAids.h"
#include "KvTestSupport.h"
#include "kvStatisticsChart.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_text.h>

namespace {

struct LabelCase {
    double tick;
    const char *text;
};

TEST(DistroScaleDraw, ticks_round_halves_up_and_outside_the_list_are_empty)
{
    const QStringList labels{"a", "b", "c", "d"};
    const LabelCase cases[] = {{-0.5, "a"}, {-0.51, ""}, {-3, ""}, {0.49, "a"}, {2.5, "d"},
                               {2.49, "c"}, {3.0, "d"},  {3.5, ""}, {100, ""}};
    DistroScaleDraw draw(1, labels, true);
    for (const LabelCase &c : cases)
        EXPECT_EQ(draw.label(c.tick).text(), QString::fromLatin1(c.text)) << c.tick;
}

TEST(DistroScaleDraw, label_colour_follows_the_theme_flag_in_both_constructor_shapes)
{
    const QStringList labels{"0"};
    EXPECT_EQ(DistroScaleDraw(1, labels, true).label(0).color(), QColor(0, 0, 0));
    EXPECT_EQ(DistroScaleDraw(1, labels, false).label(0).color(), QColor(255, 255, 255));
    EXPECT_EQ(DistroScaleDraw(2, labels, 0).label(0).color(), QColor(255, 255, 255));
    EXPECT_EQ(DistroScaleDraw(2, labels, 7).label(0).color(), QColor(0, 0, 0));
    DistroScaleDraw d(1, labels, true);
    EXPECT_FALSE(d.hasComponent(QwtAbstractScaleDraw::Backbone));
    EXPECT_EQ(d.tickLength(QwtScaleDiv::MajorTick), 0);
}

class ExposedChart : public selfMultiBarChart {
public:
    using selfMultiBarChart::selfMultiBarChart;
    std::unique_ptr<selfColumnSymbol> symbolAt(int sample, int value) const
    {
        return std::unique_ptr<selfColumnSymbol>(static_cast<selfColumnSymbol *>(specialSymbol(sample, value)));
    }
};

TEST(MultiBarChart, each_bar_takes_its_colour_and_truncated_value_and_beyond_the_list_is_light_grey)
{
    ExposedChart chart(true);
    chart.setColorList({QColor(10, 20, 30), QColor(40, 50, 60)});
    chart.m_valueTable = {{1.9, 2.2, 3.7}, {4, 5, 6}};
    auto s = chart.symbolAt(0, 1);
    EXPECT_EQ(s->colour(), QColor(40, 50, 60));
    EXPECT_EQ(s->value(), 2);
    auto beyond = chart.symbolAt(1, 2);
    EXPECT_EQ(beyond->colour(), QColor(240, 240, 240));
    EXPECT_EQ(beyond->value(), 6);
    EXPECT_EQ(beyond->style(), QwtColumnSymbol::Box);
    EXPECT_EQ(beyond->frameStyle(), QwtColumnSymbol::Plain);
    EXPECT_EQ(beyond->lineWidth(), 0);
}

// An 800 x 400 plot with one bar set of the given values.
struct BarPlot {
    explicit BarPlot(const QVector<double> &values)
    {
        plot.resize(800, 400);
        plot.setCanvasBackground(Qt::white);
        chart = new selfMultiBarChart(true);
        chart->setColorList({QColor(0, 155, 255)});
        // Bars of a fixed 30 pixels: narrower than the value box.
        chart->setLayoutPolicy(QwtPlotMultiBarChart::FixedSampleSize);
        chart->setLayoutHint(30);
        chart->setSpacing(0);
        chart->setMargin(0);
        QVector<QVector<double>> rows;
        for (double v : values)
            rows << QVector<double>{v};
        chart->setSamples(rows);
        chart->m_valueTable = rows;
        chart->setSymbol(0, new selfColumnSymbol(0, 0, QColor(0, 155, 255), true));
        chart->attach(&plot);
        plot.setAxisScale(QwtPlot::yLeft, 0, 100, 10);
        plot.setAxisScale(QwtPlot::xBottom, -0.5, values.size() - 0.5, 1);
        plot.show();
        QTest::qWaitForWindowExposed(&plot, kvtest::deadlineMs(5000));
        plot.replot();
        image = statstest::grab(plot.canvas());
    }
    ~BarPlot() { chart->detach(); delete chart; }
    // Columns of the bar colour on the canvas row y, grouped into bars.
    QVector<QPair<int, int>> bars(int y) const
    {
        QVector<QPair<int, int>> out;
        int from = -1;
        for (int x = 0; x <= image.width(); ++x) {
            const bool blue = x < image.width() && statstest::near(image.pixelColor(x, y), QColor(0, 155, 255));
            if (blue && from < 0)
                from = x;
            if (!blue && from >= 0) {
                out << qMakePair(from, x - 1);
                from = -1;
            }
        }
        return out;
    }
    int topOf(int x) const
    {
        for (int y = 0; y < image.height(); ++y)
            if (statstest::near(image.pixelColor(x, y), QColor(0, 155, 255)))
                return y;
        return -1;
    }
    QwtPlot plot;
    selfMultiBarChart *chart = nullptr;
    QImage image;
};

TEST(MultiBarChart, a_narrow_bar_has_its_value_centred_in_a_fifty_pixel_box_above_it)
{
    statstest::setUpLook();
    QVector<double> values;
    for (int i = 0; i < 10; ++i)
        values << 20 + 5 * i;
    BarPlot p(values);
    statstest::savePicture(p.image, QStringLiteral("statistics_bar_chart"));
    const QVector<QPair<int, int>> bars = p.bars(p.image.height() - 20);

    ASSERT_EQ(bars.size(), 10);
    const QPair<int, int> bar = bars.at(5);
    const int width = bar.second - bar.first + 1;
    ASSERT_LT(width, 46);
    const int middle = (bar.first + bar.second) / 2;
    const int top = p.topOf(middle);
    ASSERT_GT(top, 30);
    // The value's text lies in the 15-pixel box starting 23 pixels above the bar, within 25 pixels of its middle.
    const QRect box(middle - 25, top - 23, 50, 15);
    EXPECT_GT(statstest::countPixels(p.image, box, statstest::isDark), 5);
    EXPECT_EQ(statstest::countPixels(p.image, QRect(middle - 25, top - 8, 50, 7), statstest::isDark), 0);
}

TEST(MultiBarChart, value_text_is_white_on_the_dark_look)
{
    statstest::setUpLook();
    QwtPlot plot;
    plot.resize(800, 400);
    plot.setCanvasBackground(QColor(40, 40, 40));
    auto *chart = new selfMultiBarChart(false);
    chart->setColorList({QColor(0, 155, 255)});
    const QVector<QVector<double>> rows{{30}, {60}};
    chart->setSamples(rows);
    chart->m_valueTable = rows;
    chart->attach(&plot);
    plot.setAxisScale(QwtPlot::yLeft, 0, 100, 10);
    plot.show();
    plot.replot();
    const QImage image = statstest::grab(plot.canvas());
    statstest::savePicture(image, QStringLiteral("statistics_bar_chart_dark"));
    const int white = statstest::countPixels(image, image.rect(), [](QColor c) {
        return c.red() > 200 && c.green() > 200 && c.blue() > 200;
    });
    EXPECT_GT(white, 10);
    chart->detach();
    delete chart;
}

} // namespace
