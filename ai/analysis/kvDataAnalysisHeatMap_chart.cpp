// The heat-map page's time chart and its export.
#include "kvDataAnalysisHeatMap.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvXPComboBox.h"
#include "kvAnalysisEnv.h"
#include "kvAnalysisLook.h"
#include "kvAnalysisPage.h"
#include "kvPDFGenerator.h"
#include "kvStatisticsChart.h"
#include "kvStatisticsPeriod.h"

#include <QPushButton>

#include <qwt_plot.h>
#include <qwt_plot_grid.h>

namespace {
// The chart's title heads its PDF report as well: the human-and-vehicle
// page's title would name another report.
constexpr int kTextHeatTitle = 1376;
constexpr int kTextPeriod = 482;
constexpr int kTextCount = 1382;
} // namespace

void kvDataAnalysisHeatMap::initChart()
{
    m_theme = kvanalysis::setUpPlots({qwtPlot}, LoadStringFromID(kTextHeatTitle));
    m_grid = kvanalysis::makeGrid(qwtPlot);
    m_barChart = kvanalysis::makeBarChart(m_theme, kvanalysis::editionBarColour());
    m_barChart->attach(qwtPlot);
}

void kvDataAnalysisHeatMap::setHistogram()
{
    int largest = 0;
    for (int v : m_values)
        largest = qMax(largest, v);
    const kvstats::ValueAxis axis = kvstats::valueAxis(largest);
    m_pheatMapChart->show();
    m_ExportBtn->show();
    kvanalysis::setBars(m_barChart, m_values, true);
    kvanalysis::applyBarCanvas(qwtPlot);
    kvanalysis::finishAxes(qwtPlot, axis, m_labels, m_theme);
}

QString kvDataAnalysisHeatMap::periodText(int n) const
{
    const QDate date = dateTimeEdit->getDateTime().date();
    const QString dateFormat = KvDate::DisplayDateFormat(KvDate::FULL_DATE);
    switch (comboBox->currentIndex()) {
    case ReportWeek:
        return KvDate::display(date.addDays(n - date.dayOfWeek()), dateFormat);
    case ReportMonth:
        return KvDate::display(QDate(date.year(), date.month(), 1).addDays(n - 1), dateFormat);
    case ReportYear:
        return KvDate::display(QDate(date.year(), 1, 1).addMonths(n - 1),
                               KvDate::DisplayDateFormat(KvDate::YEAR_MONTH));
    default:
        return QStringLiteral("%1 %2:00-%3:59").arg(KvDate::display(date, dateFormat)).arg(n - 1).arg(n - 1);
    }
}

QStringList kvDataAnalysisHeatMap::exportHeaders() const
{
    return {LoadStringFromID(kvanalysis::kTextNumber), LoadStringFromID(kTextPeriod), LoadStringFromID(kTextCount)};
}

QList<QVariantList> kvDataAnalysisHeatMap::exportRows() const
{
    QList<QVariantList> rows;
    for (int n = 1; n <= m_values.size(); ++n)
        rows << QVariantList{QString::number(n), periodText(n), m_values.at(n - 1)};
    return rows;
}

void kvDataAnalysisHeatMap::OnBtnExportClick()
{
    const QPixmap chart = m_pheatMapChart->grab();
    kvanalysis::runExport(this, exportHeaders(), exportRows(), [&chart](const QString &path) {
        return kvPDFGenerator::saveAsPDF(path, LoadStringFromID(kTextHeatTitle), chart) == kvPDFGenerator::Success;
    });
}
