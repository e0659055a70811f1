/*
 * While painting, Qwt asks the chart for a symbol for each bar, and the chart answers with one
 * built from its colour list and value table. That symbol paints the bar and then its number above
 * it. The axis class turns tick positions into texts from its own list. Colours and table must
 * therefore be set before the plot is drawn.
 */
#include "kvStatisticsChart.h"

#include <QPainter>
#include <QPalette>
#include <cmath>

#include <qwt_text.h>

namespace {
const QColor kBarColourBeyondList(240, 240, 240);
const QColor kDarkText(0, 0, 0);
const QColor kLightText(255, 255, 255);
constexpr int kValueBoxRise = 23;     // the value box starts this far above the bar
constexpr int kValueBoxHeight = 15;
constexpr int kValueBoxWidthExtra = 4;
constexpr int kValueBoxMinWidth = 50; // narrower bars get a box this wide around their middle

QColor textColour(bool theme) { return theme ? kDarkText : kLightText; }
} // namespace

selfMultiBarChart::selfMultiBarChart(bool theme) : m_theme(theme) {}

selfMultiBarChart::~selfMultiBarChart() = default;

void selfMultiBarChart::setColorList(const QList<QColor> &colours)
{
    if (colours != m_colours)
        m_colours = colours;
}

QwtColumnSymbol *selfMultiBarChart::specialSymbol(int sampleIndex, int valueIndex) const
{
    // The colour follows the bar set, so bars of one set look alike in all samples.
    const QColor colour = valueIndex >= 0 && valueIndex < m_colours.size() ? m_colours.at(valueIndex) : kBarColourBeyondList;
    // The conversion below cuts fractions: 7.9 is written as 7.
    int value = 0;
    // The table always comes with the samples; a shorter one draws 0 rather than reading past it.
    if (sampleIndex >= 0 && sampleIndex < m_valueTable.size() && valueIndex >= 0 &&
        valueIndex < m_valueTable.at(sampleIndex).size())
        value = int(m_valueTable.at(sampleIndex).at(valueIndex));
    // Qwt deletes the symbol after drawing the bar, so each call has to return a new one.
    return new selfColumnSymbol(0, value, colour, m_theme);
}

selfColumnSymbol::selfColumnSymbol(int, int value, const QColor &colour, bool theme)
    : QwtColumnSymbol(QwtColumnSymbol::NoStyle), m_colour(colour), m_value(value), m_theme(theme)
{
    setLineWidth(0);
    setFrameStyle(QwtColumnSymbol::Plain);
    setPalette(QPalette(colour));
    setStyle(QwtColumnSymbol::Box);
}

selfColumnSymbol::~selfColumnSymbol() = default;

void selfColumnSymbol::draw(QPainter *painter, const QwtColumnRect &rect) const
{
    painter->save();
    drawBox(painter, rect);

    const QRectF r = rect.toRect();
    int x = int(r.x());
    const int y = int(r.y() - kValueBoxRise);
    int width = int(r.width() + kValueBoxWidthExtra);
    // A bar 20 wide at x = 100 has width 24 here, so the box starts at 100 + 12 - 25 = 87 and is
    // 50 wide. This keeps longer numbers readable over thin bars.
    if (width < kValueBoxMinWidth) {
        x = int(x + width * 0.5 - kValueBoxMinWidth / 2);
        width = kValueBoxMinWidth;
    }
    painter->setPen(textColour(m_theme));
    painter->setBrush(QBrush(Qt::black));
    painter->drawText(QRect(x, y, width, kValueBoxHeight), Qt::AlignHCenter | Qt::AlignTop,
                      QStringLiteral("%1").arg(m_value));
    painter->restore();
}

DistroScaleDraw::DistroScaleDraw(int, const QStringList &labels, bool theme) : m_labels(labels), m_theme(theme)
{
    // Without ticks and backbone the axis shows nothing but its labels.
    setTickLength(QwtScaleDiv::MinorTick, 0);
    setTickLength(QwtScaleDiv::MediumTick, 0);
    setTickLength(QwtScaleDiv::MajorTick, 0);
    enableComponent(QwtAbstractScaleDraw::Backbone, false);
    setLabelRotation(0);
    setLabelAlignment(Qt::AlignLeft);
}

DistroScaleDraw::DistroScaleDraw(int unused, const QStringList &labels, int value)
    : DistroScaleDraw(unused, labels, value != 0)
{
}

DistroScaleDraw::~DistroScaleDraw() = default;

QwtText DistroScaleDraw::label(double value) const
{
    const double rounded = std::floor(value + 0.5); // halves go up: -0.5 gives 0, 2.5 gives 3
    QwtText text;
    // A tick outside the list gets an empty text: with 4 labels, 3.4 shows the last one and 3.5
    // shows none.
    if (rounded >= 0 && rounded < m_labels.size())
        text.setText(m_labels.at(int(rounded)));
    text.setColor(textColour(m_theme));
    return text;
}
