#include "kvAnalysisPage.h"

#include "CXmlLanguage.h"
#include "KvEquipmentModel.h"
#include "KvTreeView.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"
#include "kvStatisticsChart.h"
#include "kvStatisticsPeriod.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"

#include <QAction>
#include <QLabel>

#include <qwt_plot.h>
#include <qwt_plot_layout.h>

namespace kvanalysis {

namespace {
constexpr int kTextFilter = 475;
const QColor kBarColour(0, 155, 255);
const int kReportTexts[kReportTypeCount] = {1362, 1363, 1364, 1365};
const char *const kReportWords[kReportTypeCount] = {"Daily report", "Weekly report", "Monthly report",
                                                    "Annual report"};
} // namespace

int reportTextId(int index) { return index >= 0 && index < kReportTypeCount ? kReportTexts[index] : 0; }

QString reportWord(int index)
{
    return index >= 0 && index < kReportTypeCount ? QLatin1String(kReportWords[index]) : QString();
}

QLabel *makeLabel(QWidget *parent, const char *name, int textId)
{
    auto *label = new QLabel(LoadStringFromID(textId), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

void setUpFilterField(kvBaseLineEdit *edit, QAction *action)
{
    action->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"), true, "svg")));
    edit->addAction(action, QLineEdit::TrailingPosition);
    edit->setPlaceholderText(LoadStringFromID(kTextFilter));
    edit->setClearButtonEnabled(true);
}

void setUpChannelTree(KvTreeView *view, kvTreeModelProxy *proxy, kvTreeModel *tree, int filterKind,
                      QAbstractItemDelegate *delegate)
{
    proxy->setRexType(kvTreeModelProxy::rexType(filterKind));
    if (tree)
        proxy->setSourceModel(tree);
    proxy->setDynamicSortFilter(true);
    view->setFocusPolicy(Qt::NoFocus);
    view->setHeaderHidden(true);
    view->setModel(proxy);
    view->setProxyModel(proxy);
    view->setChannelDragEnabled(true);
    view->setItemDelegate(delegate);
    proxy->update();
}

void applyTreeFilter(const kvBaseLineEdit *edit, kvTreeModelProxy *proxy, KvTreeView *view)
{
    proxy->setRegExp(QRegExp(edit->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    proxy->update();
    view->expandAll();
}

void toggleGroupRow(KvTreeView *view, const QModelIndex &index)
{
    if (!index.isValid() || !view->model()->hasChildren(index))
        return;
    view->setExpanded(index, !view->isExpanded(index));
}

void followConnectionStatus(kvTreeModelProxy *proxy)
{
    if (KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel())
        QObject::connect(devices, &KvEquipmentModel::devConnectStatusChange, proxy, &kvTreeModelProxy::updateSoon);
}

void placeBeside(QWidget *popup, const QWidget *button)
{
    const QPoint corner = button->mapToGlobal(QPoint(0, 0));
    popup->move(corner.x() + button->width(), corner.y() + button->height() - popup->height());
}

selfMultiBarChart *makeBarChart(bool theme, const QColor &colour)
{
    auto *chart = new selfMultiBarChart(theme);
    chart->setLayoutPolicy(QwtPlotMultiBarChart::AutoAdjustSamples);
    chart->setSpacing(20);
    chart->setMargin(5);
    chart->setColorList({colour});
    return chart;
}

void setBars(selfMultiBarChart *chart, const QList<int> &values, bool theme)
{
    chart->setSymbol(0, new selfColumnSymbol(0, 0, kBarColour, theme));
    QVector<QVector<double>> rows;
    rows.reserve(values.size());
    for (int v : values)
        rows << QVector<double>{double(v)};
    chart->setSamples(rows);
    chart->m_valueTable = rows;
}

void finishAxes(QwtPlot *plot, const kvstats::ValueAxis &axis, const QStringList &labels, bool theme)
{
    kvstats::applyValueAxis(plot, QwtPlot::yLeft, axis, theme);
    plot->setAxisScale(QwtPlot::xBottom, 0, qMax(0, labels.size() - 1), 1);
    plot->setAxisScaleDraw(QwtPlot::xBottom, new DistroScaleDraw(1, labels, theme));
    plot->plotLayout()->setAlignCanvasToScale(QwtPlot::xBottom, false);
    plot->plotLayout()->setAlignCanvasToScale(QwtPlot::yLeft, false);
    plot->plotLayout()->setCanvasMargin(5);
    plot->updateAxes();
    plot->replot();
}

} // namespace kvanalysis
