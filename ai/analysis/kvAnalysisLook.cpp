#include "kvAnalysisLook.h"

#include "CXmlLanguage.h"
#include "KvDate.h"
#include "KvAppSettings.h"
#include "kvStatisticsLook.h"

#include <QApplication>
#include <QStandardItemModel>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_draw.h>
#include <qwt_text.h>

namespace kvanalysis {

const QColor kTolvaColour(248, 48, 0);

namespace {
constexpr int kSundayText = 1214;
constexpr int kMondayText = 1215;
constexpr int kTitlePixels = 18;
constexpr int kTitleWeight = 75;

void setCanvasColour(QwtPlot *plot, const QColor &colour)
{
    QPalette palette = plot->canvas()->palette();
    palette.setColor(QPalette::Window, colour);
    plot->canvas()->setPalette(palette);
}
} // namespace

QColor editionBarColour()
{
    if (KvAppSettings::instance() && KvAppSettings::instance()->isTolva)
        return kTolvaColour;
    const kvstats::Editions editions = kvstats::editions();
    if (editions.violet)
        return QColor(143, 0, 245);
    if (editions.orange)
        return QColor(243, 108, 33);
    return QColor(0, 155, 255);
}

bool setUpPlots(const QList<QwtPlot *> &plots, const QString &title)
{
    const kvstats::Editions editions = kvstats::editions();
    QwtText text(title);
    QFont font = QApplication::font();
    font.setWeight(kTitleWeight);
    font.setPixelSize(kTitlePixels);
    text.setFont(font);
    if (!editions.grey && editions.dark)
        text.setColor(QColor(221, 221, 221));
    for (QwtPlot *plot : plots) {
        plot->setTitle(text);
        plot->setAxisTitle(QwtPlot::xBottom, QString());
        plot->setAxisTitle(QwtPlot::yLeft, QString());
        plot->setPalette(QPalette(Qt::white));
        for (int axis : {int(QwtPlot::xBottom), int(QwtPlot::yLeft)}) {
            plot->axisScaleDraw(axis)->enableComponent(QwtAbstractScaleDraw::Backbone, false);
            plot->axisScaleDraw(axis)->enableComponent(QwtAbstractScaleDraw::Ticks, false);
        }
        if (editions.grey) {
            setCanvasColour(plot, QColor(119, 119, 119));
        } else if (editions.dark) {
            setCanvasColour(plot, QColor(102, 102, 102));
            plot->setCanvasBackground(QColor(83, 83, 83));
            plot->setPalette(QPalette(QColor(102, 102, 102)));
        } else {
            setCanvasColour(plot, QColor(245, 246, 247));
        }
    }
    return editions.grey || !editions.dark;
}

QwtPlotGrid *makeGrid(QwtPlot *plot)
{
    auto *grid = new QwtPlotGrid();
    grid->setPen(QPen(QColor(204, 204, 204), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    grid->attach(plot);
    return grid;
}

void applyBarCanvas(QwtPlot *plot)
{
    const kvstats::Editions editions = kvstats::editions();
    if (editions.grey)
        plot->setCanvasBackground(QColor(119, 119, 119));
    else if (editions.dark)
        plot->setCanvasBackground(QColor(83, 83, 83));
}

QString weekdayText(const QDate &date)
{
    const int day = date.dayOfWeek();
    const int textId = day == Qt::Sunday ? kSundayText : kMondayText + day - 1;
    return QStringLiteral("%1(%2)").arg(LoadStringFromID(textId),
                                        KvDate::display(date, KvDate::DisplayDateFormat(KvDate::MONTH_DAY)));
}

QStringList modelHeaders(const QStandardItemModel *model)
{
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c)
        out << model->headerData(c, Qt::Horizontal).toString();
    return out;
}

QList<QStringList> modelRows(const QStandardItemModel *model)
{
    QList<QStringList> out;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model->columnCount(); ++c)
            row << model->index(r, c).data().toString();
        out << row;
    }
    return out;
}

} // namespace kvanalysis
