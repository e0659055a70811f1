#include "kvDataAnalysisCross.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvDevParamWrap.h"
#include "KvTreeView.h"
#include "KvXPComboBox.h"
#include "ResFun.h"
#include "httpObj.h"
#include "kvAnalysisEnv.h"
#include "kvAnalysisPage.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvStatisticsDelegates.h"
#include "kvStatisticsLook.h"
#include "kvStatisticsPeriod.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"

#include <QAction>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <qwt_plot.h>

#include <limits>

namespace {
using namespace kvanalysis;
constexpr int kTextChartType = 1424;
constexpr int kTextCrossType = 1423;
constexpr int kTextNoCrossCount = 1457;
const QString kCrossChannelInfo = QStringLiteral("channel_info");

const int kChartTexts[] = {1370, 1371};
const int kDirectionTexts[] = {1368, 1369};

bool tolva()
{
    KvAppSettings *s = KvAppSettings::instance();
    return s && s->isTolva;
}

KvXPComboBox *makeCrossCombo(QWidget *parent, const char *name, int minWidth)
{
    auto *combo = new KvXPComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setMinimumSize(minWidth, kControlHeight);
    combo->setMaximumWidth(kControlWidth);
    return combo;
}

} // namespace

kvDataAnalysisCross::kvDataAnalysisCross(QWidget *parent, kvTreeModel *tree)
    : QWidget(parent), m_tree(tree ? tree : kvTreeModel::getGroupModel())
{
    buildForm();
    init();
    CreateConnect();
}

void kvDataAnalysisCross::buildForm()
{
    setObjectName(QStringLiteral("kvDataAnalysisCross"));
    resize(776, 647);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    auto *columns = new QHBoxLayout();
    columns->setObjectName(QStringLiteral("horizontalLayout_2"));
    grid->addLayout(columns, 0, 0);

    auto *left = new QVBoxLayout();
    left->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *filterRow = new QHBoxLayout();
    filterRow->setObjectName(QStringLiteral("horizontalLayout_16"));
    m_FilterHeapEdit = new kvBaseLineEdit(this);
    m_FilterHeapEdit->setObjectName(QStringLiteral("m_FilterHeapEdit"));
    m_FilterHeapEdit->setMinimumHeight(kControlHeight);
    filterRow->addWidget(m_FilterHeapEdit);
    left->addLayout(filterRow);
    m_pGrpTree = new KvTreeView(this);
    m_pGrpTree->setObjectName(QStringLiteral("m_pGrpTree"));
    left->addWidget(m_pGrpTree);

    auto *rows = new QGridLayout();
    rows->setObjectName(QStringLiteral("verticalLayout"));
    m_labChartType = makeLabel(this, "m_labChartType", kTextChartType);
    comboBox_5 = makeCrossCombo(this, "comboBox_5", kControlWidth);
    m_labType = makeLabel(this, "m_labType", kTextReportType);
    comboBox = makeCrossCombo(this, "comboBox", kControlWidth);
    m_labDetectionType = makeLabel(this, "m_labDetectionType", kTextDetectionType);
    comboBox_3 = makeCrossCombo(this, "comboBox_3", 0);
    m_labCrossType = makeLabel(this, "m_labCrossType", kTextCrossType);
    comboBox_4 = makeCrossCombo(this, "comboBox_4", 0);
    m_labTime = makeLabel(this, "m_labTime", kTextTime);
    dateTimeEdit = new KvDateTimeEdit(this);
    dateTimeEdit->setObjectName(QStringLiteral("dateTimeEdit"));
    dateTimeEdit->setMinimumHeight(kControlHeight);
    dateTimeEdit->setMaximumWidth(kControlWidth);
    const QList<QPair<QLabel *, QWidget *>> pairs{{m_labChartType, comboBox_5},
                                                  {m_labType, comboBox},
                                                  {m_labDetectionType, comboBox_3},
                                                  {m_labCrossType, comboBox_4},
                                                  {m_labTime, dateTimeEdit}};
    for (int i = 0; i < pairs.size(); ++i) {
        rows->addWidget(pairs[i].first, i, 0);
        rows->addWidget(pairs[i].second, i, 1);
    }
    m_SearchBtn = new QPushButton(LoadStringFromID(kTextSearch), this);
    m_SearchBtn->setMinimumHeight(kControlHeight);
    m_SearchBtn->setMaximumWidth(325);
    rows->addWidget(m_SearchBtn, pairs.size(), 0, 1, 2);
    left->addLayout(rows);
    columns->addLayout(left);

    auto *right = new QVBoxLayout();
    right->setObjectName(QStringLiteral("verticalLayout_4"));
    right->setSpacing(0);
    auto *exportRow = new QHBoxLayout();
    exportRow->addStretch(1);
    m_ExportBtn = new QPushButton(LoadStringFromID(kTextExport), this);
    m_ExportBtn->setObjectName(QStringLiteral("tablebtn"));
    m_ExportBtn->setMinimumHeight(kControlHeight);
    exportRow->addWidget(m_ExportBtn);
    right->addLayout(exportRow);
    m_pheatMapChart = new QWidget(this);
    m_pheatMapChart->setObjectName(QStringLiteral("m_pheatMapChart"));
    auto *chartLayout = new QVBoxLayout(m_pheatMapChart);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    stackedWidget = new QStackedWidget(m_pheatMapChart);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    qwtPlotBar = new QwtPlot(stackedWidget);
    qwtPlotBar->setObjectName(QStringLiteral("qwtPlotBar"));
    qwtPlotLine = new QwtPlot(stackedWidget);
    qwtPlotLine->setObjectName(QStringLiteral("qwtPlotLine"));
    stackedWidget->addWidget(qwtPlotBar);
    stackedWidget->addWidget(qwtPlotLine);
    chartLayout->addWidget(stackedWidget);
    right->addWidget(m_pheatMapChart, 1);
    tableView = new QTableView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    right->addWidget(tableView);
    columns->addLayout(right, 1);
}

void kvDataAnalysisCross::init()
{
    m_SearchBtn->setObjectName(QStringLiteral("tablebtn"));
    m_filterAction = new QAction(m_FilterHeapEdit);
    kvanalysis::setUpFilterField(m_FilterHeapEdit, m_filterAction);
    m_proxy = new kvTreeModelProxy(true, this);
    kvanalysis::setUpChannelTree(m_pGrpTree, m_proxy, m_tree, kvTreeModelProxy::rexPeopleCountStatistics,
                                 new kvCrossDelegate(m_pGrpTree));

    for (int i = 0; i < 2; ++i)
        comboBox_5->addItem(LoadStringFromID(kChartTexts[i]), i);
    for (int i = 0; i < kvanalysis::kReportTypeCount; ++i)
        comboBox->addItem(LoadStringFromID(kvanalysis::reportTextId(i)), i);
    comboBox_3->addItem(LoadStringFromID(1381), DetectPerson);
    comboBox_3->addItem(LoadStringFromID(tolva() ? 2225 : 2059), DetectMotion);
    comboBox_3->addItem(LoadStringFromID(917), DetectVehicle);
    if (!tolva())
        comboBox_3->addItem(LoadStringFromID(2190), DetectNonVehicle);
    comboBox_3->setCurrentIndex(tolva() ? 1 : 0);
    for (int i = 0; i < 2; ++i)
        comboBox_4->addItem(LoadStringFromID(kDirectionTexts[i]), i);

    dateTimeEdit->setonlydate(true);
    dateTimeEdit->setDate(QDate::currentDate());

    m_model = new QStandardItemModel(this);
    tableView->setModel(m_model);
    tableView->verticalHeader()->hide();
    tableView->setFocusPolicy(Qt::NoFocus);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setAlternatingRowColors(true);
    tableView->setShowGrid(false);
    tableView->setMouseTracking(true);
    tableView->horizontalHeader()->setMouseTracking(true);
    tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tableView->horizontalHeader()->setStretchLastSection(true);

    initCharts();
    m_pheatMapChart->hide();
    tableView->hide();
    m_ExportBtn->hide();
    heatMapTimeChange(0);
}

void kvDataAnalysisCross::CreateConnect()
{
    connect(m_ExportBtn, &QPushButton::clicked, this, &kvDataAnalysisCross::OnBtnExportClick);
    connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &kvDataAnalysisCross::heatMapTimeChange);
    connect(comboBox_5, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &kvDataAnalysisCross::corssChartChange);
    connect(m_SearchBtn, &QPushButton::clicked, this, &kvDataAnalysisCross::onSreachClicked);
    connect(m_filterAction, &QAction::triggered, this, &kvDataAnalysisCross::applyFilter);
    connect(m_FilterHeapEdit, &QLineEdit::textChanged, this, &kvDataAnalysisCross::applyFilter);
    kvanalysis::followConnectionStatus(m_proxy);
    connect(m_pGrpTree, &QTreeView::doubleClicked, this, &kvDataAnalysisCross::onTreeViewDoubleClicked);
    if (m_tree)
        connect(m_tree, &kvTreeModel::updataCross, this, &kvDataAnalysisCross::chooseChannel);
    connect(dateTimeEdit, &KvDateTimeEdit::dateChangeEvent, this,
            [this] { heatMapTimeChange(comboBox->currentIndex()); });
}

kvDataAnalysisCross::~kvDataAnalysisCross()
{
    if (m_tree && m_channel)
        m_tree->updateCrossTree(m_channel);
    clearAllMarkers();
    releaseCharts();
}

void kvDataAnalysisCross::applyFilter() { kvanalysis::applyTreeFilter(m_FilterHeapEdit, m_proxy, m_pGrpTree); }

void kvDataAnalysisCross::onTreeViewDoubleClicked(const QModelIndex &index)
{
    kvanalysis::toggleGroupRow(m_pGrpTree, index);
}

void kvDataAnalysisCross::chooseChannel(kvChannelData *channel, bool ticked)
{
    kvanalysis::chooseOneChannel(
        this, m_channel, m_device, channel, ticked,
        [this](kvChannelData *previous) {
            if (m_tree)
                m_tree->updateCrossTree(previous);
        },
        false);
    m_pGrpTree->viewport()->update();
}

void kvDataAnalysisCross::heatMapTimeChange(int index)
{
    m_labels.clear();
    QDateTime start;
    QDateTime end;
    const int kind = index == ReportYear ? kvstats::ReportYear : index;
    kvstats::getTime(kind, dateTimeEdit->getDateTime(), start, end, m_labels);
}

int kvDataAnalysisCross::intelligentFlag() const { return m_device ? m_device->m_intelligentPageKind : 0; }

int kvDataAnalysisCross::channelNumber() const { return m_channel ? int(m_channel->getNO()) : 0; }

QString kvDataAnalysisCross::boardName() const
{
    return m_device ? m_device->getBoardChName(channelNumber()) : QString();
}

QString kvDataAnalysisCross::abilityPath(int intelligentFlag)
{
    return intelligentFlag == 1 ? QStringLiteral("/API/Intelligent/IntelligentAnalysis/Get")
                                : QStringLiteral("/API/AI/CCStatistics/Get");
}

QString kvDataAnalysisCross::statisticsPath(int intelligentFlag)
{
    return intelligentFlag == 1 ? QStringLiteral("/API/Intelligent/IntelligentAnalysis/Set")
                                : QStringLiteral("/API/AI/CCStatistics/Set");
}

QString kvDataAnalysisCross::directionWord(int index, int intelligentFlag)
{
    if (intelligentFlag == 1)
        return index == 0 ? QStringLiteral("Number of in") : QStringLiteral("Number of out");
    return index == 0 ? QStringLiteral("Cross In") : QStringLiteral("Cross Out");
}

QString kvDataAnalysisCross::reportWord(int index)
{
    return kvanalysis::reportWord(index);
}

QString kvDataAnalysisCross::detectionWord(int index, bool camera)
{
    switch (index) {
    case DetectPerson:
        return QStringLiteral("Person");
    case DetectMotion:
        return QStringLiteral("Motion");
    case DetectVehicle:
        return QStringLiteral("Vehicle");
    case DetectNonVehicle:
        return camera ? QStringLiteral("Non-Vehicle") : QStringLiteral("Non-motorized Vehicle");
    default:
        return QString();
    }
}

void kvDataAnalysisCross::onSreachClicked()
{
    if (!m_channel) {
        kvanalysis::showFailure(kTextNoChannel);
        return;
    }
    if (!m_device || !m_device->m_httpObj)
        return;
    if (m_device->m_httpObj->postAPI(abilityPath(intelligentFlag()), kvanalysis::channelConfigQuery(),
                                     kvanalysis::CrossAbility,
                                     kvanalysis::kRequestTimeoutSec, -1))
        kvanalysis::env().startWait(this, kvanalysis::kWaitingDialogSec);
}

bool kvDataAnalysisCross::analyzeSuport(const QJsonObject &reply)
{
    if (reply.value(QStringLiteral("result")).toString() != QLatin1String("success")) {
        kvanalysis::showFailure(kvanalysis::kTextSearchFailed);
        return true;
    }
    const QJsonObject channels =
        reply.value(QStringLiteral("data")).toObject().value(kCrossChannelInfo).toObject();
    const QJsonObject channel = channels.value(boardName()).toObject();
    if (channels.contains(boardName()) && channel.value(QStringLiteral("ai_cross_count")).toBool())
        return getCCInfo();
    kvanalysis::showFailure(kTextNoCrossCount);
    return true;
}

QJsonObject kvDataAnalysisCross::statisticsBody() const
{
    QJsonObject channel;
    channel.insert(QStringLiteral("cross_type"), directionWord(comboBox_4->currentIndex(), intelligentFlag()));
    const QString report = reportWord(comboBox->currentIndex());
    if (!report.isEmpty())
        channel.insert(QStringLiteral("report_type"), report);
    const int detection = comboBox_3->currentData().toInt();
    const QString word = detectionWord(detection, m_device && m_device->isIPCDevice());
    if (!word.isEmpty())
        channel.insert(QStringLiteral("detection_type"), word);
    // Gregorian Latin digits, whatever calendar the operator reads and
    // whatever the workstation's own locale writes digits with.
    channel.insert(QStringLiteral("search_date"),
                   KvDate::toString(dateTimeEdit->getDateTime().date(), QStringLiteral("yyyy-MM-dd")));
    return QJsonObject{{QStringLiteral("data"), QJsonObject{{kCrossChannelInfo, QJsonObject{{boardName(), channel}}}}},
                       {QStringLiteral("version"), QStringLiteral("1.0")}};
}

bool kvDataAnalysisCross::getCCInfo()
{
    if (!m_channel) {
        kvanalysis::showFailure(kTextNoChannel);
        return true;
    }
    if (!m_device)
        return true;
    m_pheatMapChart->hide();
    tableView->hide();
    m_ExportBtn->hide();
    if (m_device->m_realProtocol == kMediaProtocol) {
        kvanalysis::showFailure(kTextMediaProtocol);
        return true;
    }
    if (!m_device->m_paramWrap || !m_device->m_paramWrap->isSupportCrossCount(qulonglong(channelNumber()))) {
        kvanalysis::showFailure(kTextNoCrossCount);
        return true;
    }
    if (!m_device->m_httpObj)
        return true;
    return !m_device->m_httpObj->postAPI(statisticsPath(intelligentFlag()), statisticsBody(),
                                         kvanalysis::CrossStatistics, kvanalysis::kRequestTimeoutSec, -1);
}

void kvDataAnalysisCross::recHttpResp(int msgType, QJsonObject reply, int status)
{
    kvanalysis::dispatchTwoStepReply(
        msgType, reply, status, kvanalysis::CrossStatistics, kvanalysis::CrossAbility, [&] { analyzeCross(reply); },
        [&] { return analyzeSuport(reply); });
}

void kvDataAnalysisCross::analyzeCross(const QJsonObject &reply)
{
    if (reply.value(QStringLiteral("error_code")).toString() == QLatin1String("no_data_in_time")) {
        kvanalysis::env().stopWait();
        kvanalysis::showFailure(kTextNoData);
        return;
    }
    if (reply.value(QStringLiteral("result")).toString() == QLatin1String("failed")
        && reply.value(QStringLiteral("reason")).toString() == QLatin1String("Search failed!")) {
        kvanalysis::env().stopWait();
        kvanalysis::showFailure(kvanalysis::kTextSearchFailed);
        return;
    }
    const QJsonArray report = kvanalysis::channelEntry(reply, boardName()).value(QStringLiteral("report")).toArray();
    m_values.clear();
    for (const QJsonValue &v : report)
        m_values << int(qBound<double>(0, v.toDouble(), std::numeric_limits<int>::max()));
    setHistogram();
}
