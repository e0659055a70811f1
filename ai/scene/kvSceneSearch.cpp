/*
 * Builds the statistics page and turns the time slots of one channel or group into a bar chart, a
 * line chart and a table. Construction creates the widgets, then the plot items, then fills the
 * form, and connects the signals last. A choice in the selection combo yields an id, setCurChart
 * splits that id's JSON slots into three integer lists, and setCurChartData redraws the three
 * views from them. The lists stay in members, so an export writes the series shown last. Both
 * plots take their scales from setAxes, or from setStartAxes while no series has been shown.
 */
#include "kvSceneSearch.h"

#include "CXmlLanguage.h"
#include "KvDateTimeEdit.h"
#include "KvXPComboBox.h"
#include "ResFun.h"
#include "kvAISceneEnv.h"
#include "kvHollowPieChart.h"
#include "kvSceneSearchData.h"
#include "kvStatisticsChart.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPen>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_layout.h>

namespace {
// The legend, the bar symbols and the curves take these three in the same order: entering,
// exiting, inside. Changing that order in one place makes the legend disagree with the charts.
const QColor kEnterColour(65, 240, 133);
const QColor kExitColour(88, 145, 231);
const QColor kInsideColour(209, 169, 83);
const QColor kCanvasColour(24, 32, 40);
const QColor kGraphiteCanvasColour(83, 83, 83);
const QColor kGridColour(30, 40, 48);
constexpr int kSearchTextGroup = 940;
constexpr int kSearchTextChannelTab = 751;
constexpr int kSearchTextType = 481;
constexpr int kSearchTextSearch = 475;
constexpr int kSearchReportTexts[] = {909, 911, 912, 1359};
constexpr int kSearchTypeTexts[] = {2059, 1381, 917};
// Indexed together with kSearchTips and the button array in init: bar, line, table, export. The
// entries have to stay in step.
const char *const kSearchIcons[] = {"faceID/barChart", "faceID/lineChart", "faceID/table", "faceID/export"};
constexpr int kControlHeight = 35;
constexpr int kSearchTextTime = 1233;
constexpr int kSearchTextReportType = 1374;
constexpr int kSearchTextEntering = 1510;
constexpr int kSearchTextExiting = 938;
constexpr int kSearchTextInside = 1511;
constexpr int kSearchTextSaveFailed = 470;
constexpr int kSearchTips[] = {2737, 2738, 2742, 1156};
// The time column plus the three counts. The model, its header labels and the width split in
// fitColumns depend on it.
constexpr int kSearchColumns = 4;
constexpr int kPieHeight = 284;
constexpr int kStartAxisSteps = 5;

QList<QColor> pieColours()
{
    static const int rgb[][3] = {{66, 233, 125}, {13, 142, 154}, {209, 169, 83}, {228, 238, 118}, {88, 145, 231},
                                 {82, 98, 168},  {102, 0, 102},  {0, 0, 102},    {0, 51, 102},    {255, 0, 0},
                                 {133, 123, 255}, {204, 153, 0}, {153, 51, 153}, {102, 104, 0},   {51, 102, 204},
                                 {102, 153, 0},  {255, 153, 102}, {0, 204, 102}, {51, 0, 51},     {0, 153, 153},
                                 {153, 255, 21}, {201, 103, 41}, {102, 102, 153}};
    QList<QColor> out;
    for (const auto &c : rgb)
        out << QColor(c[0], c[1], c[2]);
    return out;
}

// Holds last + 1 entries, so the text for value v sits at index v: 3 gives "0", "1", "2", "3". A
// negative last gives an empty list.
QStringList numberLabels(int last)
{
    QStringList out;
    for (int i = 0; i <= last; ++i)
        out << QString::number(i);
    return out;
}
} // namespace

// init has to come first because CreateConnect dereferences the widgets it creates. Filling the
// combos and pies before any connection also means that signals they emit during setup reach no
// slot of this page.
kvSceneSearch::kvSceneSearch(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kvSceneSearch"));
    resize(949, 675);
    init();
    CreateConnect();
}

// Runs before the QWidget base destroys the child plots, so the plots still exist while their
// items are detached. A QwtPlot by default deletes the items still attached to it, so an item left
// attached and owned here as well would be deleted twice.
kvSceneSearch::~kvSceneSearch()
{
    // The plots do not own detached items; attached ones are detached first.
    for (QwtPlotItem *item : std::initializer_list<QwtPlotItem *>{m_pMultiBarChart, m_pGridLine, m_pGridBar,
                                                                  m_pCurveEnter, m_pCurveExit, m_pCurveStay}) {
        item->detach();
        delete item;
    }
}

// The pies span the top row; below them the search column sits left of the tools and the stacked
// views. The order matters towards the end: initForm and setCurChartData use the table, the plots
// and the plot items without null checks, so they follow the creation of all of these.
void kvSceneSearch::init()
{
    auto *grid = new QGridLayout(this);
    auto *pieRow = new QWidget(this);
    pieRow->setObjectName(QStringLiteral("widget"));
    auto *pies = new QHBoxLayout(pieRow);
    pies->setSpacing(0);
    pies->setContentsMargins(0, 0, 0, 0);
    // Addresses of the member pointers let one loop create each chart and store it in its own
    // field; the index also selects the title.
    kvHollowPieChart **pieCharts[] = {&m_pWidEnter, &m_pWidExit, &m_pWidInside};
    const int pieTitles[] = {kSearchTextEntering, kSearchTextExiting, kSearchTextInside};
    for (int i = 0; i < 3; ++i) {
        auto *chart = *pieCharts[i] = new kvHollowPieChart(pieRow);
        chart->setMinimumHeight(kPieHeight);
        chart->setColorList(pieColours());
        chart->setTitle(LoadStringFromID(pieTitles[i]));
        chart->setData({{0, 0.0}}, 0, true);
        // The chart paints its pie under its drawing area: keep that area see-through.
        if (auto *area = chart->findChild<QWidget *>(QStringLiteral("m_pPieChart")))
            area->setStyleSheet(QStringLiteral("background: transparent;"));
        pies->addWidget(chart);
    }
    m_pWidInside->hideTotal();
    grid->addWidget(pieRow, 0, 0, 1, 2);
    grid->setRowStretch(0, 1);
    grid->addWidget(buildSearchColumn(), 1, 0);

    auto *right = new QWidget(this);
    auto *rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 18, 0);
    auto *tools = new QHBoxLayout;
    tools->setSpacing(7);
    m_pColorList = new QWidget(right);
    auto *legend = new QHBoxLayout(m_pColorList);
    legend->setSpacing(6);
    legend->setContentsMargins(0, 0, 0, 0);
    const std::pair<QColor, int> legendRows[] = {
        {kEnterColour, kSearchTextEntering}, {kExitColour, kSearchTextExiting}, {kInsideColour, kSearchTextInside}};
    for (const auto &row : legendRows)
        legend->addWidget(new KvPieProportionItem(row.first, LoadStringFromID(row.second), m_pColorList));
    tools->addWidget(m_pColorList);
    tools->addStretch(1);
    m_pLabSelect = new QLabel(LoadStringFromID(kSearchTextChannelTab), right);
    tools->addWidget(m_pLabSelect);
    m_pComSelect = new KvXPComboBox(right);
    m_pComSelect->setMinimumSize(120, 35);
    tools->addWidget(m_pComSelect);
    QPushButton **buttons[] = {&m_pBtnBarChart, &m_pBtnLineChart, &m_pBtnTable, &m_pBtnExport};
    for (int i = 0; i < 4; ++i) {
        auto *button = *buttons[i] = new QPushButton(right);
        button->setFixedSize(24, 24);
        button->setIconSize(QSize(24, 24));
        button->setIcon(QIcon(ResFun::GetPngResUrlByName(QLatin1String(kSearchIcons[i]))));
        button->setToolTip(LoadStringFromID(kSearchTips[i]));
        tools->addWidget(button);
    }
    rightBox->addLayout(tools);

    m_pStacked = new QStackedWidget(right);
    m_pStacked->setObjectName(QStringLiteral("stackedWidget"));
    m_pPlotBar = new QwtPlot(m_pStacked);
    m_pPlotBar->setObjectName(QStringLiteral("qwtPlotBar"));
    m_pPlotLine = new QwtPlot(m_pStacked);
    m_pPlotLine->setObjectName(QStringLiteral("qwtPlotLine"));
    m_pTable = new QTableView(m_pStacked);
    // The order of insertion fixes the page numbers: 0 bars, 1 lines, 2 table. CreateConnect and
    // viewButton rely on these numbers.
    m_pStacked->addWidget(m_pPlotBar);
    m_pStacked->addWidget(m_pPlotLine);
    m_pStacked->addWidget(m_pTable);
    rightBox->addWidget(m_pStacked, 1);
    grid->addWidget(right, 1, 1);
    grid->setColumnStretch(1, 1);

    m_pMultiBarChart = new selfMultiBarChart(false);
    // The bar groups share the canvas width by the number of samples, so a series with more slots
    // gets narrower bars.
    m_pMultiBarChart->setLayoutPolicy(QwtPlotMultiBarChart::AutoAdjustSamples);
    m_pMultiBarChart->setSpacing(10);
    m_pMultiBarChart->setMargin(5);
    m_pMultiBarChart->setColorList({kEnterColour, kExitColour, kInsideColour});
    QPen gridPen(kGridColour, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // A plot item belongs to one plot at a time, so each plot needs a grid of its own.
    m_pGridLine = new QwtPlotGrid;
    m_pGridBar = new QwtPlotGrid;
    for (QwtPlotGrid *plotGrid : {m_pGridLine, m_pGridBar})
        plotGrid->setPen(gridPen);
    m_pGridLine->attach(m_pPlotLine);
    m_pGridBar->attach(m_pPlotBar);
    const QColor colours[] = {kEnterColour, kExitColour, kInsideColour};
    QwtPlotCurve **curves[] = {&m_pCurveEnter, &m_pCurveExit, &m_pCurveStay};
    // The curves are created unattached; setCurChartData attaches them to the line plot once they
    // have samples.
    for (int i = 0; i < 3; ++i) {
        *curves[i] = new QwtPlotCurve(QString());
        (*curves[i])->setRenderHint(QwtPlotItem::RenderAntialiased, true);
        (*curves[i])->setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
        (*curves[i])->setPen(QPen(colours[i], 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    }
    setupPlot(m_pPlotBar);
    setupPlot(m_pPlotLine);

    m_pTable->verticalHeader()->hide();
    m_pTable->setFocusPolicy(Qt::NoFocus);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setShowGrid(true);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setAlternatingRowColors(true);
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    initForm();
    // Empty lists give the table its header row and m_pModel a valid object before any search.
    // This call also attaches the bars and sets the axes for zero slots, which the steps below
    // undo.
    setCurChartData({}, {}, {});
    // Until the first reply both plots show the start scale, not an empty
    // series, and the bars are attached only with the first series.
    m_pMultiBarChart->detach();
    for (QwtPlot *plot : {m_pPlotBar, m_pPlotLine})
        setStartAxes(plot);
}

// Returns the column parented to the page; init places it in the grid. The two list widgets start
// without a parent and are taken over by the tab widget in addTab.
QWidget *kvSceneSearch::buildSearchColumn()
{
    auto *left = new QWidget(this);
    auto *box = new QVBoxLayout(left);
    box->setSpacing(6);
    box->setContentsMargins(0, 0, 0, 9);
    m_pTabWidget = new QTabWidget(left);
    m_pTabWidget->setObjectName(QStringLiteral("tabWidget"));
    m_pTabWidget->setTabPosition(QTabWidget::South);
    m_pTabWidget->setTabShape(QTabWidget::Rounded);
    m_pTabWidget->setElideMode(Qt::ElideMiddle);
    m_pListWidgetChannel = new QListWidget;
    m_pListWidgetGroup = new QListWidget;
    m_pListWidgetGroup->setMinimumWidth(255);
    m_pTabWidget->addTab(m_pListWidgetChannel, LoadStringFromID(kSearchTextChannelTab));
    m_pTabWidget->addTab(m_pListWidgetGroup, LoadStringFromID(kSearchTextGroup));
    box->addWidget(m_pTabWidget, 1);

    auto *form = new QGridLayout;
    form->setVerticalSpacing(7);
    m_pLabDate = new QLabel(left);
    m_pComDate = new KvXPComboBox(left);
    m_pLabDate2 = new QLabel(left);
    m_pDateTimeEdit = new KvDateTimeEdit(left);
    m_pLabType = new QLabel(left);
    m_pComType = new KvXPComboBox(left);
    m_pBtnSearch = new QPushButton(left);
    // Each pair becomes one form row, label left and control right. After the loop r is 3, the row
    // in which the search button spans both columns.
    const std::pair<QLabel *, QWidget *> rows[] = {
        {m_pLabDate, m_pComDate}, {m_pLabDate2, m_pDateTimeEdit}, {m_pLabType, m_pComType}};
    int r = 0;
    for (const auto &row : rows) {
        row.second->setMinimumHeight(kControlHeight);
        form->addWidget(row.first, r, 0);
        form->addWidget(row.second, r, 1);
        ++r;
    }
    m_pBtnSearch->setMinimumHeight(kControlHeight);
    form->addWidget(m_pBtnSearch, r, 0, 1, 2);
    box->addLayout(form);
    return left;
}

// Runs inside the constructor, so the virtual setDevice called here resolves to this class's
// version even when a derived class overrides it.
void kvSceneSearch::initForm()
{
    const kvaiscene::Editions editions = kvaiscene::editions();
    m_pDateTimeEdit->setonlydate(true);
    m_pDateTimeEdit->setDate(kvaiscene::now().date());
    // The time label names the report-type row; one edition names the
    // report type and the date rows each by their own label.
    if (editions.quimbry) {
        m_pLabDate->setText(LoadStringFromID(kSearchTextReportType));
        m_pLabDate2->setText(LoadStringFromID(kSearchTextTime));
    } else {
        // The date editor stays visible in its row; only the label beside it is hidden.
        m_pLabDate->setText(LoadStringFromID(kSearchTextTime));
        m_pLabDate2->hide();
    }
    m_pLabType->setText(LoadStringFromID(kSearchTextType));
    m_pBtnSearch->setText(LoadStringFromID(kSearchTextSearch));
    for (int id : kSearchReportTexts)
        m_pComDate->addItem(LoadStringFromID(id));
    for (int id : kSearchTypeTexts)
        m_pComType->addItem(LoadStringFromID(id));
    setDevice(nullptr);
    QString ticks = QStringLiteral(
        "QListWidget:indicator{image: url(:/png/res/darkgreen/png/playback/Checkbox_unselected.svg);}"
        "QListWidget:indicator:checked{image: url(:/png/res/darkgreen/png/playback/Checkbox_selected.svg);}"
        "QListWidget:indicator:indeterminate{image: "
        "url(:/png/res/darkgreen/png/playback/Checkbox_partialselected.svg);}");
    // Only the extension differs, so the three indicator paths are rewritten in one go; the "png"
    // folder names have no ".svg" in them and stay as they are.
    if (editions.jade)
        ticks.replace(QStringLiteral(".svg"), QStringLiteral(".png"));
    for (QListWidget *list : {m_pListWidgetChannel, m_pListWidgetGroup})
        list->setStyleSheet(ticks);
    // One object name on many widgets lets a single style sheet selector match them all. findChild
    // with this name is therefore ambiguous; the accessors in the header reach a particular
    // widget.
    const QString themed = QStringLiteral("aiscene");
    for (QComboBox *combo : {m_pComDate, m_pComType, m_pComSelect}) {
        combo->setObjectName(themed);
        combo->view()->setObjectName(themed);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{m_pTable, m_pTable->horizontalHeader(), m_pDateTimeEdit,
                                                        m_pListWidgetChannel, m_pListWidgetGroup,
                                                        m_pTabWidget->tabBar()})
        w->setObjectName(themed);
    m_pTabWidget->setCurrentIndex(0);
    m_pStacked->setCurrentIndex(0);
}

void kvSceneSearch::CreateConnect()
{
    connect(m_pBtnSearch, &QPushButton::clicked, this, &kvSceneSearch::onSearchClicked);
    connect(m_pListWidgetChannel, &QListWidget::itemClicked, this, &kvSceneSearch::selectChannelList);
    connect(m_pListWidgetGroup, &QListWidget::itemClicked, this, &kvSceneSearch::selectGroupList);
    // Only an actual change of index fires this. The text it passes is ignored, since the id is
    // stored as the item's data.
    connect(m_pComSelect, QOverload<const QString &>::of(&QComboBox::currentIndexChanged), this,
            &kvSceneSearch::curChartChnChange);
    connect(m_pBtnBarChart, &QPushButton::clicked, this, [this] { m_pStacked->setCurrentIndex(0); });
    connect(m_pBtnLineChart, &QPushButton::clicked, this, [this] { m_pStacked->setCurrentIndex(1); });
    // A hidden page of the stack need not have its final size, so the column widths are worked out
    // again when the table comes to the front.
    connect(m_pBtnTable, &QPushButton::clicked, this, [this] {
        m_pStacked->setCurrentIndex(2);
        fitColumns();
    });
    connect(m_pBtnExport, &QPushButton::clicked, this, &kvSceneSearch::onExportClicked);
    for (kvHollowPieChart *chart : {m_pWidEnter, m_pWidExit, m_pWidInside})
        connect(chart, &kvHollowPieChart::getAverage, this, &kvSceneSearch::setAverageData);
}

// Prepares a plot once, with a provisional scale of 1 to 5 across and 0 to 5 upwards that init
// later replaces.
void kvSceneSearch::setupPlot(QwtPlot *plot)
{
    plot->setTitle(QString());
    plot->setAxisTitle(QwtPlot::xBottom, QString());
    plot->setAxisTitle(QwtPlot::yLeft, QString());
    auto *canvas = new QwtPlotCanvas;
    canvas->setFrameStyle(0);
    // Without the backing store the canvas draws its items on every paint instead of copying a
    // cached pixmap.
    canvas->setPaintAttribute(QwtPlotCanvas::BackingStore, false);
    // The plot takes ownership and drops its previous canvas. The background is set afterwards
    // because it applies to the canvas in place at that moment.
    plot->setCanvas(canvas);
    plot->setCanvasBackground(kvaiscene::editions().graphite ? kGraphiteCanvasColour : kCanvasColour);
    setAxes(plot, 5, 5, 5);
}

// Scales the plot for slots 1 to slotCount across and 0 to upper upwards. The plot owns each scale
// draw and deletes the one it replaces, so a new pair per call does not pile up. With backbone and
// ticks switched off only the labels remain.
void kvSceneSearch::setAxes(QwtPlot *plot, int slotCount, int upper, int steps)
{
    for (int axis : {int(QwtPlot::xBottom), int(QwtPlot::yLeft)}) {
        const int last = axis == QwtPlot::xBottom ? slotCount : upper;
        auto *draw = new DistroScaleDraw(axis == QwtPlot::xBottom ? 1 : 2, numberLabels(last), 0);
        draw->enableComponent(QwtAbstractScaleDraw::Backbone, false);
        draw->enableComponent(QwtAbstractScaleDraw::Ticks, false);
        plot->setAxisScaleDraw(axis, draw);
    }
    // Integer division gives the tick distance: upper 100 with 5 steps puts a tick at every 20.
    // The test on steps keeps a zero from being divided by.
    plot->setAxisScale(QwtPlot::yLeft, 0, upper, steps > 0 ? upper / steps : 1);
    plot->setAxisScale(QwtPlot::xBottom, 1, slotCount, 1);
    // Qwt ignores canvas margins while the canvas is aligned to the scales, so the alignment goes
    // off before the margins are set.
    plot->plotLayout()->setAlignCanvasToScales(false);
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
        plot->plotLayout()->setCanvasMargin(5, axis);
    plot->updateAxes();
    // Lets attached items such as the bar chart replace the fixed margins with what they need.
    // Their hints depend on the current scales, so this follows updateAxes, and the bars must be
    // attached before setAxes is called.
    plot->updateCanvasMargins();
    plot->replot();
}

// Both axes run over positions 0 to 5, and the six labels belong to those positions, not to real
// counts. A label added or removed has to be matched in kStartAxisSteps.
void kvSceneSearch::setStartAxes(QwtPlot *plot)
{
    const QStringList labels{QStringLiteral("0"),   QStringLiteral("200"), QStringLiteral("400"),
                             QStringLiteral("600"), QStringLiteral("800"), QStringLiteral("1000")};
    for (int axis : {int(QwtPlot::xBottom), int(QwtPlot::yLeft)}) {
        auto *draw = new DistroScaleDraw(axis == QwtPlot::xBottom ? 1 : 2, labels, 0);
        draw->enableComponent(QwtAbstractScaleDraw::Backbone, false);
        draw->enableComponent(QwtAbstractScaleDraw::Ticks, false);
        plot->setAxisScaleDraw(axis, draw);
        plot->setAxisScale(axis, 0, kStartAxisSteps, 1);
    }
    // The margins the bars asked for go with them.
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
        plot->plotLayout()->setCanvasMargin(5, axis);
    plot->updateAxes();
    plot->replot();
}

// Gives null for an index outside 0 to 2, so callers have to check the result.
kvHollowPieChart *kvSceneSearch::pie(int which) const
{
    kvHollowPieChart *charts[] = {m_pWidEnter, m_pWidExit, m_pWidInside};
    return which >= 0 && which < 3 ? charts[which] : nullptr;
}

// With no current item the data is an invalid QVariant, which converts to id 0.
void kvSceneSearch::curChartChnChange(const QString &) { setCurChart(m_pComSelect->currentData().toInt()); }

// Group data is consulted only while the channel map is empty, so an id is never looked up in
// both. An unknown id yields an empty array and clears the views.
void kvSceneSearch::setCurChart(int id)
{
    QJsonArray slotsOf;
    if (!m_mapChnData.isEmpty())
        slotsOf = m_mapChnData.value(id);
    else if (!m_mapGrpData.isEmpty())
        slotsOf = m_mapGrpData.value(id);
    QList<int> enter, exit, stay;
    for (const QJsonValue &v : slotsOf) {
        const QJsonObject o = v.toObject();
        // Empty slot objects add nothing to any list, and other slots add one entry to each, so
        // the three lists keep equal length. A missing count reads as 0.
        if (o.isEmpty())
            continue;
        enter << o.value(QStringLiteral("EnterCnt")).toInt();
        exit << o.value(QStringLiteral("ExitCnt")).toInt();
        stay << o.value(QStringLiteral("StayCnt")).toInt();
    }
    setCurChartData(enter, exit, stay);
}

// Replaces the series in the table, the bars and the curves together. The entering list decides
// the number of rows; value() supplies 0 where another list is shorter.
void kvSceneSearch::setCurChartData(const QList<int> &enter, const QList<int> &exit, const QList<int> &stay)
{
    if (m_pModel) {
        // The view lets go of the model before it is deleted, so it never holds a dangling
        // pointer.
        m_pTable->setModel(nullptr);
        m_pModel->clear();
        delete m_pModel;
    }
    m_listEnter = enter;
    m_listExit = exit;
    m_listStay = stay;
    const int n = enter.size();
    m_pModel = new QStandardItemModel(0, kSearchColumns, this);
    m_pModel->setHorizontalHeaderLabels({LoadStringFromID(kSearchTextTime), LoadStringFromID(kSearchTextEntering),
                                         LoadStringFromID(kSearchTextExiting), LoadStringFromID(kSearchTextInside)});
    const QStringList labels = scenesearch::slotLabels(n, m_searchDate);
    // One maximum over all three figures gives both plots the same vertical scale: 3, 7 and 5 in a
    // single slot count as 7.
    int maximum = 0;
    for (int j = 0; j < n; ++j) {
        const int values[] = {enter.value(j), exit.value(j), stay.value(j)};
        QList<QStandardItem *> row{new QStandardItem(labels.value(j))};
        for (int v : values) {
            row << new QStandardItem(QString::number(v));
            maximum = qMax(maximum, v);
        }
        for (QStandardItem *item : row)
            item->setTextAlignment(Qt::AlignCenter);
        m_pModel->appendRow(row);
    }
    int upper = 0;
    int steps = 0;
    scenesearch::computeOrdinate(maximum, upper, steps);
    // A zero from either output falls back to an axis from 0 to 1 with one step, so the plots keep
    // a usable range when there is nothing to count.
    if (upper == 0 || steps == 0)
        upper = steps = 1;
    m_pTable->setModel(m_pModel);
    fitColumns();

    // Attaching again to the same plot changes nothing; after init has detached the bars, this
    // brings them back with the next series.
    m_pMultiBarChart->attach(m_pPlotBar);
    const QColor colours[] = {kEnterColour, kExitColour, kInsideColour};
    // Qwt places a sample at its index, so the dummy first entry moves slot 0 to x = 1. With 24
    // slots there are 25 samples, and the axis from 1 to 24 leaves the dummy outside.
    QVector<QVector<double>> samples{QVector<double>{0}};
    for (int j = 0; j < n; ++j)
        samples << QVector<double>{double(enter.value(j)), double(exit.value(j)), double(stay.value(j))};
    // The chart owns its symbols and deletes the old one when a new one is set for the same bar.
    for (int b = 0; b < 3; ++b)
        m_pMultiBarChart->setSymbol(b, new selfColumnSymbol(0, 0, colours[b], false));
    // Receives the table with its dummy entry, so its indexes agree with those of the samples.
    m_pMultiBarChart->m_valueTable = samples;
    m_pMultiBarChart->setSamples(samples);
    setAxes(m_pPlotBar, n, upper, steps);

    const QList<int> *lists[] = {&enter, &exit, &stay};
    QwtPlotCurve *curves[] = {m_pCurveEnter, m_pCurveExit, m_pCurveStay};
    for (int i = 0; i < 3; ++i) {
        QVector<QPointF> points;
        // The same shift by one as for the bars: the first slot is drawn at x = 1, where the axis
        // begins.
        for (int j = 0; j < lists[i]->size(); ++j)
            points << QPointF(j + 1, lists[i]->at(j));
        curves[i]->setSamples(points);
        curves[i]->attach(m_pPlotLine);
    }
    setAxes(m_pPlotLine, n, upper, steps);
}

// Integer division can leave a few pixels over: a width of 402 gives four columns of 100, and the
// stretching last section takes up the other 2.
void kvSceneSearch::fitColumns()
{
    const int width = m_pTable->width() / kSearchColumns;
    for (int c = 0; c < kSearchColumns; ++c)
        m_pTable->setColumnWidth(c, width);
}

void kvSceneSearch::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitColumns();
}

// Page numbers are those of the stacked widget; any other number gives null. The export button has
// no page and is not reachable here.
QPushButton *kvSceneSearch::viewButton(int page) const
{
    QPushButton *buttons[] = {m_pBtnBarChart, m_pBtnLineChart, m_pBtnTable};
    return page >= 0 && page < 3 ? buttons[page] : nullptr;
}

// Writes the lists kept by setCurChartData, whichever view is in front. An empty file name ends
// the export without a message.
void kvSceneSearch::onExportClicked()
{
    const QString chosen = kvaiscene::saveFile(QStringLiteral(".xlsx"));
    if (chosen.isEmpty())
        return;
    const QString path = scenesearch::exportPath(chosen);
    // Built from the same count and date members as the table rows, so no label text has to be
    // read back from the model.
    const QStringList labels = scenesearch::slotLabels(m_listEnter.size(), m_searchDate);
    if (scenesearch::writeSeries(path, labels, m_listEnter, m_listExit, m_listStay))
        kvaiscene::fileMessage(path);
    else
        kvaiscene::message(LoadStringFromID(kSearchTextSaveFailed), false);
}
