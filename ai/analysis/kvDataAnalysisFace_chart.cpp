// The face statistics page's bar chart, pie, legend and export.
#include "kvDataAnalysisFace.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "kvAnalysisEnv.h"
#include "kvAnalysisLook.h"
#include "kvAnalysisPage.h"
#include "kvHollowPieChart.h"
#include "kvPDFGenerator.h"
#include "kvStatisticsChart.h"
#include "kvStatisticsLook.h"
#include "kvStatisticsPeriod.h"

#include <QListWidget>
#include <QPushButton>

#include <qwt_plot.h>
#include <qwt_plot_grid.h>

#include <algorithm>

namespace {
constexpr int kTextFaceTitle = 918;
constexpr int kTextFaceTitleTolva = 2682;
constexpr int kTextFaceNoResults = 1390;
constexpr int kTextFaceStart = 264;
constexpr int kTextFaceEnd = 77;
constexpr int kTextFaceTotal = 3117;
constexpr int kLegendRowHeight = 30;
const QColor kFaceLastColour(153, 102, 153);
const QColor kCharcoalRow(126, 126, 126);

const KvAppSettings *faceSettings()
{
    static const KvAppSettings none;
    const KvAppSettings *s = KvAppSettings::instance();
    return s ? s : &none;
}

} // namespace

QList<QColor> kvDataAnalysisFace::colourList()
{
    const KvAppSettings *s = faceSettings();
    const QColor third = s->isSorbell ? QColor(200, 200, 200) : s->isQIV ? QColor(0, 255, 255) : QColor(133, 123, 255);
    return {QColor(0, 51, 102),   QColor(255, 0, 0),     third,                QColor(204, 153, 0),
            QColor(153, 51, 153), QColor(102, 104, 0),   QColor(51, 102, 204), QColor(102, 153, 0),
            QColor(255, 153, 102), QColor(0, 204, 102),  QColor(51, 0, 51),    QColor(0, 153, 153),
            QColor(153, 255, 21), QColor(201, 103, 41),  QColor(102, 102, 153), kFaceLastColour};
}

void kvDataAnalysisFace::setUpCharts()
{
    const int title = faceSettings()->isTolva ? kTextFaceTitleTolva : kTextFaceTitle;
    m_theme = kvanalysis::setUpPlots({qwtPlot}, LoadStringFromID(title));
    m_barChart = kvanalysis::makeBarChart(m_theme, kvanalysis::editionBarColour());
    m_grid = kvanalysis::makeGrid(qwtPlot);
    m_barChart->attach(qwtPlot);
    m_pFacePieChart->showLegend(false);
    m_pFacePieChart->hideAllChoose();
    m_pFacePieChart->setColorList(m_colours);
    m_pFacePieChart->setTitle(QString());
    m_pFacePieChart->setData(QMap<quint64, double>{{0, 0.0}}, 0.0, true);
}

void kvDataAnalysisFace::drawResults()
{
    if (m_device && m_received > 0) {
        m_pFaceChart->show();
        m_pFacePieChart->show();
        m_pieListWidget->show();
        m_ExportFace->show();
        m_ExportFace->setEnabled(true);
    } else {
        kvanalysis::showFailure(kTextFaceNoResults);
    }
    const int largest =
        m_bucketTotals.isEmpty() ? 0 : *std::max_element(m_bucketTotals.cbegin(), m_bucketTotals.cend());
    DrawPieRes();
    kvanalysis::env().stopWait();
    kvanalysis::setBars(m_barChart, m_bucketTotals, m_theme);
    kvanalysis::finishAxes(qwtPlot, kvstats::valueAxis(largest), m_labels, m_theme);
}

void kvDataAnalysisFace::clearLegend()
{
    for (auto it = m_legendItems.cbegin(); it != m_legendItems.cend(); ++it) {
        m_pieListWidget->setItemWidget(it.value(), nullptr);
        delete it.key();
        delete it.value();
    }
    m_legendItems.clear();
    m_legend.clear();
}

void kvDataAnalysisFace::DrawPieRes()
{
    if (!m_device)
        return;
    clearLegend();
    const bool charcoal = kvstats::editions().charcoal;
    QMap<quint64, double> values;
    int i = 0;
    for (auto it = m_groupTotals.cbegin(); it != m_groupTotals.cend(); ++it, ++i) {
        LegendRow row;
        row.name = m_device->m_faceGroups.value(it.key()).value(QStringLiteral("Name")).toString();
        row.colour = i < m_colours.size() ? m_colours.at(i) : kFaceLastColour;
        row.count = it.value();
        // No records: every share is 0, not a division by zero.
        row.fraction = m_received > 0 ? double(row.count) / m_received : 0.0;
        auto *widget = new KvPieProportionItem(row.colour, row.name, row.fraction, row.count);
        auto *item = new QListWidgetItem(m_pieListWidget);
        item->setSizeHint(QSize(0, kLegendRowHeight));
        if (charcoal)
            item->setBackground(QBrush(kCharcoalRow));
        m_pieListWidget->setItemWidget(item, widget);
        m_legendItems.insert(widget, item);
        m_legend << row;
        values.insert(quint64(i), double(row.count));
    }
    m_pFacePieChart->setData(values, double(m_received), false);
}

QList<kvDataAnalysisFace::LegendRow> kvDataAnalysisFace::legendRows() const { return m_legend; }

QDateTime kvDataAnalysisFace::bucketStart(int i) const
{
    switch (m_period) {
    case PeriodDay:
        return m_start.addSecs(qint64(i) * 3600);
    case PeriodWeek:
    case PeriodMonth:
        return m_start.addDays(i);
    default:
        return m_start.addMonths(i);
    }
}

QStringList kvDataAnalysisFace::exportHeaders() const
{
    QStringList headers{LoadStringFromID(kTextFaceStart), LoadStringFromID(kTextFaceEnd)};
    if (m_device) {
        for (const QJsonObject &group : m_device->m_faceGroups)
            headers << group.value(QStringLiteral("Name")).toString();
    }
    // One column left empty before the totals.
    headers << QString() << LoadStringFromID(kTextFaceTotal);
    return headers;
}

QList<QVariantList> kvDataAnalysisFace::exportRows() const
{
    const QList<qint64> groups = m_device ? m_device->m_faceGroups.keys() : QList<qint64>();
    const QString format = KvDateTime::DisplayDateTimeFormat(0);
    QList<QVariantList> rows;
    for (int i = 0; i < m_bucketTotals.size(); ++i) {
        // A bucket ends a second before the next one starts.
        QVariantList row{KvDateTime::display(bucketStart(i), format),
                         KvDateTime::display(bucketStart(i + 1).addSecs(-1), format)};
        const QMap<qint64, int> counts = m_bucketGroupCounts.value(i);
        for (qint64 id : groups)
            row << counts.value(id, 0);
        row << QVariant() << m_bucketTotals.at(i);
        rows << row;
    }
    rows << QVariantList();
    QVariantList totals{LoadStringFromID(kTextFaceTotal), QVariant()};
    for (int count : m_groupTotals)
        totals << count;
    totals << QVariant() << m_received;
    rows << totals;
    return rows;
}

void kvDataAnalysisFace::OnExportFacePie()
{
    if (!m_device || m_received <= 0)
        return;
    kvanalysis::runExport(this, exportHeaders(), exportRows(), [this](const QString &path) {
        QList<QPixmap> legend;
        for (int r = 0; r < m_pieListWidget->count(); ++r) {
            if (QWidget *row = m_pieListWidget->itemWidget(m_pieListWidget->item(r)))
                legend << row->grab();
        }
        return kvPDFGenerator::saveAsPDF(path, LoadStringFromID(kTextFaceTitle), m_pFaceChart->grab(),
                                         qMakePair(legend, m_pFacePieChart->grab()))
            == kvPDFGenerator::Success;
    });
}
