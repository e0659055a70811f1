#pragma once
// Look and table helpers shared by the statistics pages of the data
// analysis window: plot set-up by edition, grids, week-day texts and the
// texts of a table model.
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QDate;
class QStandardItemModel;
class QwtPlot;
class QwtPlotGrid;

namespace kvanalysis {

// The chart colour of the Tolva edition.
extern const QColor kTolvaColour;
// The bar colour of the face and heat-map statistics: Tolva, then the violet
// and the orange editions, else blue.
QColor editionBarColour();

// Title (bold, 18 px), empty axis titles, no backbones or ticks and the
// canvas colours of the edition on each plot. Returns the theme flag:
// false only in the dark edition.
bool setUpPlots(const QList<QwtPlot *> &plots, const QString &title);
// A light grey grid attached to the plot (owned by the caller).
QwtPlotGrid *makeGrid(QwtPlot *plot);
// The canvas background of a bar plot in the grey and dark editions.
void applyBarCanvas(QwtPlot *plot);
// "Mon(<month-day>)": the short week-day name and the date in the user's
// month-day format.
QString weekdayText(const QDate &date);
// The header texts and the cell texts, row by row, of a table model.
QStringList modelHeaders(const QStandardItemModel *model);
QList<QStringList> modelRows(const QStandardItemModel *model);

} // namespace kvanalysis
