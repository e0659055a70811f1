#pragma once
// The chart pieces the statistics pages add on top of Qwt: a multi-bar chart
// whose every bar carries its own colour and value, the bar symbol that
// writes the value above the bar, and an axis that labels its ticks from a
// list. The theme flag is true for the light look (black texts) and false
// for the dark edition (white texts).
#include <QColor>
#include <QList>
#include <QStringList>
#include <QVector>

#include <qwt_column_symbol.h>
#include <qwt_plot_multi_barchart.h>
#include <qwt_scale_draw.h>

class selfMultiBarChart : public QwtPlotMultiBarChart {
public:
    explicit selfMultiBarChart(bool theme);
    ~selfMultiBarChart() override;

    void setColorList(const QList<QColor> &colours);
    const QList<QColor> &colorList() const { return m_colours; }

    // A copy of the samples, one row per sample and one value per bar set;
    // the owner assigns it together with setSamples.
    QVector<QVector<double>> m_valueTable;

protected:
    QwtColumnSymbol *specialSymbol(int sampleIndex, int valueIndex) const override;

private:
    QList<QColor> m_colours;
    bool m_theme;
};

class selfColumnSymbol : public QwtColumnSymbol {
public:
    // The first argument is not used; callers pass 0.
    selfColumnSymbol(int unused, int value, const QColor &colour, bool theme);
    ~selfColumnSymbol() override;

    void draw(QPainter *painter, const QwtColumnRect &rect) const override;

    int value() const { return m_value; }
    QColor colour() const { return m_colour; }

private:
    QColor m_colour;
    int m_value;
    bool m_theme;
};

class DistroScaleDraw : public QwtScaleDraw {
public:
    // The first argument is not used (callers pass 1 for the bottom and 2 for
    // the left axis).
    DistroScaleDraw(int unused, const QStringList &labels, bool theme);
    // The scene statistics page's shape: value 0 draws white labels, any
    // other value black ones.
    DistroScaleDraw(int unused, const QStringList &labels, int value);
    ~DistroScaleDraw() override;

    QwtText label(double value) const override;

private:
    QStringList m_labels;
    bool m_theme;
};
