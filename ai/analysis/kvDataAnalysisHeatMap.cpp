#include "kvDataAnalysisHeatMap.h"

#include "CXmlLanguage.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvDevParamWrap.h"
#include "KvTreeView.h"
#include "KvXPComboBox.h"
#include "httpObj.h"
#include "kvAnalysisEnv.h"
#include "kvAnalysisPage.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvHeatMapViewer.h"
#include "kvStatisticsChart.h"
#include "kvStatisticsDelegates.h"
#include "kvStatisticsPeriod.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"

#include <QAction>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <qwt_plot.h>
#include <qwt_plot_grid.h>

namespace {
using namespace kvanalysis;
constexpr int kTextMapType = 1373;
constexpr int kTextStartTime = 264;
constexpr int kTextEndTime = 77;
constexpr int kTextRangeReversed = 473;
constexpr int kTextNoHeatMap = 1456;
// A ticked channel whose device never logged in (no web session yet): "check
// a channel" would ask for what was already done; the attendance tab of this
// window says the same of such a device.
constexpr int kTextNoConnection = 3308;
// The device answered the statistics request with a failed search: the
// channel does offer heat maps, it passed the ability query.
constexpr int kTextHeatSearchFailed = 4034;
constexpr int kDevTypeNvr = 3;
constexpr int kByteMask = 0xff;
const QString kHeatChannelInfo = QStringLiteral("channel_info");

KvXPComboBox *makeHeatCombo(QWidget *parent, const char *name)
{
    auto *combo = new KvXPComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setMinimumHeight(kControlHeight);
    combo->setMaximumWidth(kControlWidth);
    return combo;
}

QTimeEdit *makeTime(QWidget *parent, const char *name)
{
    auto *edit = new QTimeEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setMinimumSize(kControlWidth, kControlHeight);
    return edit;
}
} // namespace

kvDataAnalysisHeatMap::kvDataAnalysisHeatMap(QWidget *parent, kvTreeModel *tree)
    : QWidget(parent), m_tree(tree ? tree : kvTreeModel::getGroupModel())
{
    buildForm();
    init();
    CreateConnect();
}

kvDataAnalysisHeatMap::~kvDataAnalysisHeatMap()
{
    if (m_tree && m_channel)
        m_tree->updateHeatMapTree(m_channel);
    for (QwtPlotItem *item : std::initializer_list<QwtPlotItem *>{m_barChart, m_grid}) {
        item->detach();
        delete item;
    }
}

void kvDataAnalysisHeatMap::buildForm()
{
    setObjectName(QStringLiteral("kvDataAnalysisHeatMap"));
    resize(936, 684);
    auto *columns = new QHBoxLayout(this);
    auto *left = new QVBoxLayout();
    m_FilterHeapEdit = new kvBaseLineEdit(this);
    m_FilterHeapEdit->setObjectName(QStringLiteral("m_FilterHeapEdit"));
    m_FilterHeapEdit->setMinimumHeight(kControlHeight);
    left->addWidget(m_FilterHeapEdit);
    m_pGrpTree = new KvTreeView(this);
    m_pGrpTree->setObjectName(QStringLiteral("m_pGrpTree"));
    left->addWidget(m_pGrpTree);

    auto *rows = new QGridLayout();
    m_labType = makeLabel(this, "m_labType", kTextReportType);
    comboBox = makeHeatCombo(this, "comboBox");
    comboBox->setMinimumWidth(kControlWidth);
    m_labMapType = makeLabel(this, "m_labMapType", kTextMapType);
    comboBox_2 = makeHeatCombo(this, "comboBox_2");
    comboBox_2->setMinimumWidth(kControlWidth);
    m_labDetectionType = makeLabel(this, "m_labDetectionType", kTextDetectionType);
    comboBox_3 = makeHeatCombo(this, "comboBox_3");
    m_labTime = makeLabel(this, "m_labTime", kTextTime);
    dateTimeEdit = new KvDateTimeEdit(this);
    dateTimeEdit->setObjectName(QStringLiteral("dateTimeEdit"));
    dateTimeEdit->setMinimumHeight(kControlHeight);
    dateTimeEdit->setMaximumWidth(kControlWidth);
    m_labStartTime = makeLabel(this, "m_labStartTime", kTextStartTime);
    m_LineStartTime = makeTime(this, "m_LineStartTime");
    m_labEndTime = makeLabel(this, "m_labEndTime", kTextEndTime);
    m_LineEndTime = makeTime(this, "m_LineEndTime");
    m_LineEndTime->setTime(QTime(23, 59));
    const QList<QPair<QLabel *, QWidget *>> pairs{{m_labType, comboBox},          {m_labMapType, comboBox_2},
                                                  {m_labDetectionType, comboBox_3}, {m_labTime, dateTimeEdit},
                                                  {m_labStartTime, m_LineStartTime}, {m_labEndTime, m_LineEndTime}};
    for (int i = 0; i < pairs.size(); ++i) {
        rows->addWidget(pairs[i].first, i, 0);
        rows->addWidget(pairs[i].second, i, 1);
    }
    m_SearchHeatMapBtn = new QPushButton(LoadStringFromID(kTextSearch), this);
    m_SearchHeatMapBtn->setMinimumHeight(kControlHeight);
    m_SearchHeatMapBtn->setMaximumWidth(325);
    rows->addWidget(m_SearchHeatMapBtn, pairs.size(), 0, 1, 2);
    left->addLayout(rows);
    columns->addLayout(left);

    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    auto *page = new QWidget(stackedWidget);
    page->setObjectName(QStringLiteral("page"));
    auto *pageLayout = new QVBoxLayout(page);
    auto *exportRow = new QHBoxLayout();
    exportRow->addStretch(1);
    m_ExportBtn = new QPushButton(LoadStringFromID(kTextExport), page);
    m_ExportBtn->setObjectName(QStringLiteral("tablebtn"));
    m_ExportBtn->setMinimumHeight(25);
    exportRow->addWidget(m_ExportBtn);
    pageLayout->addLayout(exportRow);
    m_pheatMapChart = new QWidget(page);
    m_pheatMapChart->setObjectName(QStringLiteral("m_pheatMapChart"));
    auto *chartLayout = new QVBoxLayout(m_pheatMapChart);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    qwtPlot = new QwtPlot(m_pheatMapChart);
    qwtPlot->setObjectName(QStringLiteral("qwtPlot"));
    chartLayout->addWidget(qwtPlot);
    pageLayout->addWidget(m_pheatMapChart, 1);
    tableView = new QTableView(page);
    tableView->setObjectName(QStringLiteral("tableView"));
    pageLayout->addWidget(tableView);
    auto *page2 = new QWidget(stackedWidget);
    page2->setObjectName(QStringLiteral("page_2"));
    auto *page2Layout = new QVBoxLayout(page2);
    m_pheatMapWidget = new kvHeatMapViewer(page2);
    m_pheatMapWidget->setObjectName(QStringLiteral("m_pheatMapWidget"));
    page2Layout->addWidget(m_pheatMapWidget);
    stackedWidget->addWidget(page);
    stackedWidget->addWidget(page2);
    columns->addWidget(stackedWidget, 1);
}

void kvDataAnalysisHeatMap::init()
{
    m_filterAction = new QAction(m_FilterHeapEdit);
    kvanalysis::setUpFilterField(m_FilterHeapEdit, m_filterAction);
    m_pheatMapChart->hide();
    tableView->hide();
    m_ExportBtn->hide();
    stackedWidget->setCurrentIndex(PicturePage);
    for (int i = 0; i < kvanalysis::kReportTypeCount; ++i)
        comboBox->addItem(LoadStringFromID(kvanalysis::reportTextId(i)), i);
    comboBox_2->addItem(LoadStringFromID(1366), SpaceMap);
    comboBox_2->addItem(LoadStringFromID(1367), TimeMap);
    m_SearchHeatMapBtn->setObjectName(QStringLiteral("tablebtn"));
    m_proxy = new kvTreeModelProxy(true, this);
    kvanalysis::setUpChannelTree(m_pGrpTree, m_proxy, m_tree, kvTreeModelProxy::rexHeatMapStatistics,
                                 new KvHeatMapDelegate(m_pGrpTree));
    dateTimeEdit->setonlydate(true);
    dateTimeEdit->setDate(QDate::currentDate());
    comboBox_3->clear();
    comboBox_3->addItem(LoadStringFromID(2059), 0);
    comboBox_3->addItem(LoadStringFromID(1310), 1);
    heatMapTimeChange(0);
    initChart();
    comboBox_3->hide();
    m_labDetectionType->hide();
}

void kvDataAnalysisHeatMap::CreateConnect()
{
    connect(m_ExportBtn, &QPushButton::clicked, this, &kvDataAnalysisHeatMap::OnBtnExportClick);
    connect(m_pGrpTree, &QTreeView::doubleClicked, this, &kvDataAnalysisHeatMap::onTreeViewDoubleClicked);
    connect(m_SearchHeatMapBtn, &QPushButton::clicked, this, &kvDataAnalysisHeatMap::SearchHeatMap);
    connect(comboBox_2, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &kvDataAnalysisHeatMap::curHeatTypeChange);
    connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &kvDataAnalysisHeatMap::heatMapTimeChange);
    auto filter = [this] { kvanalysis::applyTreeFilter(m_FilterHeapEdit, m_proxy, m_pGrpTree); };
    connect(m_filterAction, &QAction::triggered, this, filter);
    connect(m_FilterHeapEdit, &QLineEdit::textChanged, this, filter);
    kvanalysis::followConnectionStatus(m_proxy);
    if (m_tree)
        connect(m_tree, &kvTreeModel::updataHeatMap, this, &kvDataAnalysisHeatMap::chooseChannel);
    connect(dateTimeEdit, &KvDateTimeEdit::dateChangeEvent, this,
            [this] { heatMapTimeChange(comboBox->currentIndex()); });
}

void kvDataAnalysisHeatMap::onTreeViewDoubleClicked(const QModelIndex &index)
{
    kvanalysis::toggleGroupRow(m_pGrpTree, index);
}

void kvDataAnalysisHeatMap::chooseChannel(kvChannelData *channel, bool ticked)
{
    kvanalysis::chooseOneChannel(
        this, m_channel, m_device, channel, ticked,
        [this](kvChannelData *previous) {
            if (m_tree)
                m_tree->updateHeatMapTree(previous);
        },
        true);
    m_pGrpTree->viewport()->update();
}

void kvDataAnalysisHeatMap::showTimeRange(bool shown)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_LineStartTime, m_LineEndTime, m_labStartTime, m_labEndTime})
        w->setVisible(shown);
}

void kvDataAnalysisHeatMap::heatMapTimeChange(int index)
{
    m_labels.clear();
    showTimeRange(index == ReportDay && comboBox_2->currentIndex() == SpaceMap);
    QDateTime start;
    QDateTime end;
    kvstats::getTime(index == ReportYear ? kvstats::ReportYear : index, dateTimeEdit->getDateTime(), start, end,
                     m_labels);
}

void kvDataAnalysisHeatMap::curHeatTypeChange(int index)
{
    if (index != SpaceMap) {
        stackedWidget->setCurrentIndex(ChartPage);
        showTimeRange(false);
        return;
    }
    stackedWidget->setCurrentIndex(PicturePage);
    if (comboBox->currentIndex() == ReportDay)
        showTimeRange(true);
}

QString kvDataAnalysisHeatMap::boardName() const
{
    return m_device && m_channel ? m_device->getBoardChName(int(m_channel->getNO())) : QString();
}

bool kvDataAnalysisHeatMap::rangeReversed() const
{
    return m_LineStartTime->time() > m_LineEndTime->time() && comboBox->currentIndex() == ReportDay &&
           comboBox_2->currentIndex() == SpaceMap;
}

void kvDataAnalysisHeatMap::SearchHeatMap()
{
    if (!m_channel) {
        kvanalysis::showFailure(kTextNoChannel);
        return;
    }
    if (rangeReversed()) {
        kvanalysis::env().stopWait();
        kvanalysis::showFailure(kTextRangeReversed);
        return;
    }
    if (!m_device || !m_device->m_httpObj) {
        kvanalysis::showFailure(m_device ? kTextNoConnection : kTextNoChannel);
        return;
    }
    if (!m_device->m_paramWrap || !m_device->m_paramWrap->isSupportHeatMap(m_channel->getNO())) {
        kvanalysis::showFailure(kTextNoHeatMap);
        return;
    }
    if (m_device->m_httpObj->postAPI(QStringLiteral("/API/AI/HeatMapStatistics/Get"), kvanalysis::channelConfigQuery(),
                                     kvanalysis::HeatMapAbility, kvanalysis::kRequestTimeoutSec, -1))
        kvanalysis::env().startWait(this, kvanalysis::kWaitingDialogSec);
}

void kvDataAnalysisHeatMap::recHttpResp(int msgType, QJsonObject reply, int status)
{
    kvanalysis::dispatchTwoStepReply(
        msgType, reply, status, kvanalysis::HeatMapStatistics, kvanalysis::HeatMapAbility, [&] { analyzeHeatMap(reply); },
        [&] { return analyzeSuport(reply); });
}

bool kvDataAnalysisHeatMap::analyzeSuport(const QJsonObject &reply)
{
    if (reply.value(QStringLiteral("result")).toString() != QLatin1String("success")) {
        kvanalysis::showFailure(kTextNoHeatMap);
        return true;
    }
    if (!m_channel || !m_device) {
        kvanalysis::showFailure(kTextNoChannel);
        return true;
    }
    const QJsonObject channels = reply.value(QStringLiteral("data")).toObject().value(kHeatChannelInfo).toObject();
    if (!channels.contains(boardName()))
        return true;
    const QJsonValue type = channels.value(boardName()).toObject().value(QStringLiteral("heat_map_type"));
    if (type.isNull() || type.isUndefined()) {
        kvanalysis::showFailure(kTextNoData);
        return true;
    }
    return getheatMapInfo();
}

QVector<char> kvDataAnalysisHeatMap::spaceMapBytes(const QJsonArray &grid)
{
    QVector<char> bytes;
    bytes.reserve(grid.size());
    for (const QJsonValue &v : grid)
        bytes << char(qint64(v.toDouble()) & kByteMask);
    return bytes;
}

QJsonObject kvDataAnalysisHeatMap::statisticsBody() const
{
    const int report = comboBox->currentIndex();
    QJsonObject channel{
        // Latin digits whatever the workstation's locale writes digits with.
        {QStringLiteral("date"), KvDate::toString(dateTimeEdit->getDateTime().date(), QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("start_hour"), m_LineStartTime->time().hour()},
        {QStringLiteral("end_hour"), m_LineEndTime->time().hour()},
        {QStringLiteral("start_time"), KvTime::toString(m_LineStartTime->time(), QStringLiteral("hh:mm"))},
        {QStringLiteral("end_time"), KvTime::toString(m_LineEndTime->time(), QStringLiteral("hh:mm"))},
        {QStringLiteral("detection_type"), comboBox_3->currentIndex() == 0 ? QStringLiteral("Motion")
                                                                          : QStringLiteral("Face")},
        {QStringLiteral("heat_map_type"), comboBox_2->currentIndex() == SpaceMap ? 1 : 0}};
    if (!reportWord(report).isEmpty())
        channel.insert(QStringLiteral("report_type"), reportWord(report));
    return QJsonObject{{QStringLiteral("data"), QJsonObject{{kHeatChannelInfo, QJsonObject{{boardName(), channel}}}}}};
}

bool kvDataAnalysisHeatMap::getheatMapInfo()
{
    if (!m_channel) {
        kvanalysis::showFailure(kTextNoChannel);
        return true;
    }
    m_pheatMapChart->hide();
    tableView->hide();
    m_ExportBtn->hide();
    if (m_device->m_realProtocol == kMediaProtocol) {
        kvanalysis::showFailure(kTextMediaProtocol);
        return true;
    }
    if (m_device->stored().m_devType == kDevTypeNvr && !m_device->m_supportHeatMap) {
        kvanalysis::showFailure(kTextNoHeatMap);
        return true;
    }
    if (rangeReversed()) {
        kvanalysis::showFailure(kTextRangeReversed);
        return true;
    }
    if (!m_device->m_httpObj)
        return true;
    return !m_device->m_httpObj->postAPI(QStringLiteral("/API/AI/HeatMapStatistics/Set"), statisticsBody(),
                                         kvanalysis::HeatMapStatistics, kvanalysis::kRequestTimeoutSec, -1);
}

void kvDataAnalysisHeatMap::analyzeHeatMap(const QJsonObject &reply)
{
    if (reply.value(QStringLiteral("result")).toString() == QLatin1String("failed") &&
        reply.value(QStringLiteral("reason")).toString() == QLatin1String("Search failed!")) {
        kvanalysis::showFailure(
            reply.value(QStringLiteral("error_code")).toString() == QLatin1String("no_data_in_time")
                ? kTextNoData
                : kTextHeatSearchFailed);
        return;
    }
    const QJsonObject entry = kvanalysis::channelEntry(reply, boardName());
    if (entry.value(QStringLiteral("heat_map_type")).toInt() == 1) {
        QPixmap picture;
        picture.loadFromData(QByteArray::fromBase64(entry.value(QStringLiteral("background")).toString().toLatin1()));
        m_pheatMapWidget->setBackgroundImage(picture);
        m_pheatMapWidget->setHeatMapSize(entry.value(QStringLiteral("heat_map_width")).toInt(),
                                         entry.value(QStringLiteral("heat_map_height")).toInt());
        m_pheatMapWidget->setHeatMapData(spaceMapBytes(entry.value(QStringLiteral("space_heat_map")).toArray()));
        return;
    }
    m_values.clear();
    for (const QJsonValue &v : entry.value(QStringLiteral("time_heat_map")).toArray())
        m_values << int(qBound<double>(0, v.toDouble(), std::numeric_limits<int>::max()));
    setHistogram();
}
