// The cross-line counting page's charts, table and export.
#include "kvDataAnalysisCross.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvXPComboBox.h"
#include "kvAnalysisEnv.h"
#include "kvAnalysisLook.h"
#include "kvAnalysisPage.h"
#include "kvStatisticsChart.h"
#include "kvStatisticsLook.h"
#include "kvStatisticsPeriod.h"

#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_layout.h>
#include <qwt_plot_marker.h>
#include <qwt_symbol.h>
#include <QPushButton>

namespace {
constexpr int kTextCrossTitle = 1377;
constexpr int kTextHour = 1630;
constexpr int kTextWeekday = 911;
constexpr int kTextDate = 912;
constexpr int kTextMonth = 1359;
constexpr int kTextCrossIn = 1368;
constexpr int kTextCrossOut = 1369;
const QColor kCrossColour(0, 155, 255);
} // namespace

void kvDataAnalysisCross::initCharts()
{
    const bool tolva = KvAppSettings::instance() && KvAppSettings::instance()->isTolva;
    const QColor lineColour = tolva ? kvanalysis::kTolvaColour : kCrossColour;
    m_theme = kvanalysis::setUpPlots({qwtPlotBar, qwtPlotLine}, LoadStringFromID(kTextCrossTitle));
    m_barChart = kvanalysis::makeBarChart(m_theme, lineColour);
    m_lineGrid = kvanalysis::makeGrid(qwtPlotLine);
    m_barGrid = kvanalysis::makeGrid(qwtPlotBar);
    m_curve = new QwtPlotCurve(QStringLiteral("Line Chart"));
    m_curve->setRenderHint(QwtPlotItem::RenderAntialiased, true);
    m_curve->setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
    m_curve->setPen(QPen(lineColour, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
}

void kvDataAnalysisCross::releaseCharts()
{
    // Items still attached would be deleted again by their plot.
    for (QwtPlotItem *item : std::initializer_list<QwtPlotItem *>{m_barChart, m_curve, m_lineGrid, m_barGrid}) {
        if (item) {
            item->detach();
            delete item;
        }
    }
    m_barChart = nullptr;
    m_curve = nullptr;
    m_lineGrid = nullptr;
    m_barGrid = nullptr;
}

void kvDataAnalysisCross::clearAllMarkers()
{
    for (QwtPlotMarker *marker : m_markers) {
        marker->detach();
        delete marker;
    }
    m_markers.clear();
}

void kvDataAnalysisCross::corssChartChange(int)
{
    if (!m_values.isEmpty())
        setHistogram();
}

void kvDataAnalysisCross::setHistogram()
{
    int largest = 0;
    for (int v : m_values)
        largest = qMax(largest, v);
    settablemodel();
    tableView->setModel(m_model);
    const kvstats::ValueAxis axis = kvstats::valueAxis(largest);
    m_pheatMapChart->show();
    tableView->show();
    m_ExportBtn->show();

    QwtPlot *plot = nullptr;
    if (comboBox_5->currentIndex() == LineChart) {
        stackedWidget->setCurrentIndex(1);
        plot = qwtPlotLine;
        m_curve->attach(qwtPlotLine);
        clearAllMarkers();
        QVector<QPointF> points;
        for (int i = 0; i < m_values.size(); ++i) {
            const QPointF point(i, m_values.at(i));
            points << point;
            if (m_values.at(i) == 0)
                continue;
            auto *marker = new QwtPlotMarker();
            marker->setValue(point);
            marker->setLabel(QwtText(QString::number(double(m_values.at(i)), 'g', 6)));
            marker->setLabelAlignment(Qt::AlignHCenter | Qt::AlignTop);
            marker->attach(qwtPlotLine);
            m_markers << marker;
        }
        m_curve->setSamples(points);
    } else {
        stackedWidget->setCurrentIndex(0);
        plot = qwtPlotBar;
        m_barChart->attach(qwtPlotBar);
        kvanalysis::setBars(m_barChart, m_values, m_theme);
        kvanalysis::applyBarCanvas(qwtPlotBar);
    }
    kvanalysis::finishAxes(plot, axis, m_labels, m_theme);
}

void kvDataAnalysisCross::settablemodel()
{
    m_model->clear();
    m_model->setColumnCount(3);
    const int report = comboBox->currentIndex();
    static const int headers[] = {kTextHour, kTextWeekday, kTextDate, kTextMonth};
    m_model->setHorizontalHeaderLabels(
        {LoadStringFromID(kvanalysis::kTextNumber), LoadStringFromID(report >= 0 && report <= ReportYear ? headers[report] : kTextHour),
         LoadStringFromID(comboBox_4->currentIndex() == 0 ? kTextCrossIn : kTextCrossOut)});
    const QDate date = dateTimeEdit->getDateTime().date();
    for (int i = 0; i < m_values.size(); ++i) {
        QString period;
        switch (report) {
        case ReportWeek:
            period = kvanalysis::weekdayText(date.addDays(i - date.dayOfWeek() + 1));
            break;
        case ReportMonth:
            period = KvDate::display(QDate(date.year(), date.month(), 1).addDays(i),
                                     KvDate::DisplayDateFormat(KvDate::FULL_DATE));
            break;
        case ReportYear:
            period = KvDate::display(QDate(date.year(), 1, 1).addMonths(i),
                                     KvDate::DisplayDateFormat(KvDate::YEAR_MONTH));
            break;
        default:
            period = QStringLiteral("%1:00-%2:59").arg(i).arg(i);
            break;
        }
        const QStringList texts{QString::number(i + 1), period, QString::number(m_values.at(i))};
        for (int c = 0; c < texts.size(); ++c) {
            auto *item = new QStandardItem(texts.at(c));
            item->setTextAlignment(Qt::AlignCenter);
            m_model->setItem(i, c, item);
        }
    }
}

QStringList kvDataAnalysisCross::tableHeaders() const { return kvanalysis::modelHeaders(m_model); }

QList<QStringList> kvDataAnalysisCross::tableRows() const { return kvanalysis::modelRows(m_model); }

void kvDataAnalysisCross::OnBtnExportClick()
{
    kvanalysis::runTableExport(this, LoadStringFromID(kTextCrossTitle), m_pheatMapChart->grab(), tableHeaders(), tableRows());
}
