#include "kvDataAnalysisHumanVehicle.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvTreeView.h"
#include "KvXPComboBox.h"
#include "httpObj.h"
#include "kvAnalysisEnv.h"
#include "kvAnalysisLook.h"
#include "kvAnalysisPage.h"
#include "kvBaseLineEdit.h"
#include "kvIntelligentWidget.h"
#include "kvChannelData.h"
#include "kvPDFGenerator.h"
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
#include <QPushButton>
#include <QVBoxLayout>

#include <qwt_plot.h>
#include <qwt_plot_grid.h>

#include <algorithm>

namespace {
constexpr int kTextHvTitle = 1378;
constexpr int kTextHvNoSupport = 1641;
constexpr int kTextHvFailed = 1391;
constexpr int kTextHvNoRecords = 1390;
constexpr int kTextHvStart = 264;
constexpr int kTextHvEnd = 77;
constexpr int kTextHvDevice = 480;
constexpr int kTolvaTypeCount = 6;
const int kPeriodTexts[] = {909, 911, 912, 1358, 1359};
// Name string and the number the device knows, in the chooser's order.
const QPair<int, qint64> kObjectTypes[] = {{1491, 1}, {2199, 2},  {1295, 3},  {1294, 4},  {1296, 5},  {1297, 6},
                                           {2190, 7}, {2196, 8},  {2195, 9},  {2835, 11}, {2838, 12}, {2832, 13},
                                           {2836, 14}, {2839, 15}, {2833, 16}, {2837, 17}, {2840, 18}, {2834, 19}};

bool hvTolva()
{
    KvAppSettings *s = KvAppSettings::instance();
    return s && s->isTolva;
}
} // namespace

kvDataAnalysisHumanVehicle::kvDataAnalysisHumanVehicle(QWidget *parent, kvTreeModel *tree)
    : QWidget(parent), m_tree(tree ? tree : kvTreeModel::getGroupModel())
{
    buildForm();
    init();
    CreateConnect();
}

kvDataAnalysisHumanVehicle::~kvDataAnalysisHumanVehicle()
{
    for (QwtPlotItem *item : std::initializer_list<QwtPlotItem *>{m_barChart, m_grid}) {
        item->detach();
        delete item;
    }
    if (m_tree)
        m_tree->clearChkForFaceStatistics();
}

void kvDataAnalysisHumanVehicle::buildForm()
{
    setWindowTitle(QStringLiteral("Form"));
    resize(999, 783);
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto *columns = new QHBoxLayout();
    columns->setObjectName(QStringLiteral("horizontalLayout"));
    outer->addLayout(columns, 0, 0);
    auto *left = new QGridLayout();
    left->setObjectName(QStringLiteral("gridLayout"));
    m_FilterVehicleEdit = new kvBaseLineEdit(this);
    m_FilterVehicleEdit->setObjectName(QStringLiteral("m_FilterVehicleEdit"));
    m_FilterVehicleEdit->setMinimumHeight(kvanalysis::kControlHeight);
    left->addWidget(m_FilterVehicleEdit, 0, 0, 1, 2);
    m_pVehicleTree = new KvTreeView(this);
    m_pVehicleTree->setObjectName(QStringLiteral("m_pVehicleTree"));
    left->addWidget(m_pVehicleTree, 1, 0, 1, 2);
    comboBox_VehicleType = new KvXPComboBox(this);
    comboBox_VehicleType->setObjectName(QStringLiteral("comboBox_VehicleType"));
    comboBox_VehicleType->setMinimumHeight(kvanalysis::kControlHeight);
    left->addWidget(comboBox_VehicleType, 2, 0);
    m_btnVehicleIntelligent = new QPushButton(this);
    m_btnVehicleIntelligent->setMinimumHeight(kvanalysis::kControlHeight);
    left->addWidget(m_btnVehicleIntelligent, 2, 1);
    dateTimeEdit_Vehicle = new KvDateTimeEdit(this);
    dateTimeEdit_Vehicle->setObjectName(QStringLiteral("dateTimeEdit_Vehicle"));
    dateTimeEdit_Vehicle->setMinimumHeight(kvanalysis::kControlHeight);
    left->addWidget(dateTimeEdit_Vehicle, 3, 0, 1, 2);
    m_BtnVehicleSearch = new QPushButton(LoadStringFromID(kvanalysis::kTextSearch), this);
    m_BtnVehicleSearch->setMinimumHeight(kvanalysis::kControlHeight);
    left->addWidget(m_BtnVehicleSearch, 4, 0, 1, 2);
    columns->addLayout(left);

    auto *right = new QVBoxLayout();
    right->setObjectName(QStringLiteral("verticalLayout"));
    auto *exportRow = new QHBoxLayout();
    exportRow->setSpacing(6);
    exportRow->addStretch(1);
    m_ExportVehicle = new QPushButton(LoadStringFromID(kvanalysis::kTextExport), this);
    m_ExportVehicle->setMinimumHeight(25);
    exportRow->addWidget(m_ExportVehicle);
    right->addLayout(exportRow);
    m_pHumanChart = new QWidget(this);
    m_pHumanChart->setObjectName(QStringLiteral("m_pHumanChart"));
    auto *chartLayout = new QGridLayout(m_pHumanChart);
    qwtPlot = new QwtPlot(m_pHumanChart);
    qwtPlot->setObjectName(QStringLiteral("qwtPlot"));
    chartLayout->addWidget(qwtPlot, 0, 0);
    right->addWidget(m_pHumanChart, 1);
    columns->addLayout(right, 1);
}

void kvDataAnalysisHumanVehicle::init()
{
    m_searchAction = new QAction(m_FilterVehicleEdit);
    kvanalysis::setUpFilterField(m_FilterVehicleEdit, m_searchAction);
    m_chooser = new kvIntelligentWidget(this);
    setVehicleWidgetType();
    for (int i = 0; i < 5; ++i)
        comboBox_VehicleType->addItem(LoadStringFromID(kPeriodTexts[i]), i);
    m_btnVehicleIntelligent->setText(LoadStringFromID(hvTolva() ? 2684 : 109));
    for (QPushButton *b : {m_btnVehicleIntelligent, m_BtnVehicleSearch, m_ExportVehicle})
        b->setObjectName(QStringLiteral("tablebtn"));
    m_pHumanChart->hide();
    m_ExportVehicle->hide();
    m_proxy = new kvTreeModelProxy(true, this);
    kvanalysis::setUpChannelTree(m_pVehicleTree, m_proxy, m_tree, kvTreeModelProxy::rexHumanVehicleStatistics,
                                 new KvFaceStatisticsDelegate(this));
    m_pVehicleTree->setChannelDragEnabled(false);
    dateTimeEdit_Vehicle->setonlydate(true);
    dateTimeEdit_Vehicle->setDate(QDate::currentDate());
    m_theme = kvanalysis::setUpPlots({qwtPlot}, LoadStringFromID(kTextHvTitle));
    m_grid = kvanalysis::makeGrid(qwtPlot);
    m_barChart = kvanalysis::makeBarChart(m_theme, kvanalysis::editionBarColour());
    m_barChart->attach(qwtPlot);
}

void kvDataAnalysisHumanVehicle::CreateConnect()
{
    connect(m_BtnVehicleSearch, &QPushButton::clicked, this, &kvDataAnalysisHumanVehicle::VehicleSearchRes);
    connect(m_btnVehicleIntelligent, &QPushButton::clicked, this, &kvDataAnalysisHumanVehicle::OnFaceBtnIntelligent);
    connect(m_chooser, &kvIntelligentWidget::clickedGroup, this, &kvDataAnalysisHumanVehicle::getIntelligentType);
    connect(m_ExportVehicle, &QPushButton::clicked, this, &kvDataAnalysisHumanVehicle::OnExportVehicle);
    auto filter = [this] { kvanalysis::applyTreeFilter(m_FilterVehicleEdit, m_proxy, m_pVehicleTree); };
    connect(m_searchAction, &QAction::triggered, this, filter);
    connect(m_FilterVehicleEdit, &QLineEdit::textChanged, this, filter);
    kvanalysis::followConnectionStatus(m_proxy);
    if (m_tree) {
        connect(m_tree, &kvTreeModel::UpdataFaceStatistics, this, [this](DeviceIteminfo *device) {
            if (!device)
                return;
            m_pVehicleTree->viewport()->update();
            m_current = device;
        });
    }
}

QList<QPair<int, qint64>> kvDataAnalysisHumanVehicle::typeTable(bool tolva)
{
    QList<QPair<int, qint64>> out;
    for (const auto &row : kObjectTypes)
        out << row;
    return tolva ? out.mid(0, kTolvaTypeCount) : out;
}

void kvDataAnalysisHumanVehicle::setVehicleWidgetType()
{
    QStringList names;
    m_table.clear();
    for (const auto &row : typeTable(hvTolva())) {
        names << LoadStringFromID(row.first);
        m_table.insert(names.last(), row.second);
    }
    m_chooser->updateListItem(names);
    m_chosen = m_table;
}

void kvDataAnalysisHumanVehicle::getIntelligentType(QMap<QString, qint64> types)
{
    // The chooser numbers its rows itself (and -1 for "all"); the device
    // knows the types by the table's numbers, so only the names count.
    m_chosen.clear();
    for (auto it = types.cbegin(); it != types.cend(); ++it) {
        if (m_table.contains(it.key()))
            m_chosen.insert(it.key(), m_table.value(it.key()));
    }
}

void kvDataAnalysisHumanVehicle::OnFaceBtnIntelligent()
{
    kvanalysis::placeBeside(m_chooser, m_btnVehicleIntelligent);
    m_chooser->show();
}

void kvDataAnalysisHumanVehicle::hideEvent(QHideEvent *event)
{
    m_chooser->hide();
    QWidget::hideEvent(event);
}

void kvDataAnalysisHumanVehicle::setCurDevice()
{
    kvanalysis::followDevice(this, m_device, nullptr);
    if (m_tree)
        m_tree->clearChkForFaceStatistics();
}

QList<QDateTime> kvDataAnalysisHumanVehicle::timePoints(int period, const QDateTime &start, int slotCount)
{
    QList<QDateTime> out;
    for (int i = 0; i <= slotCount; ++i) {
        if (period == PeriodDay)
            out << start.addSecs(qint64(i) * 3600);
        else if (period == PeriodWeek || period == PeriodMonth)
            out << start.addDays(i);
        else
            out << start.addMonths(i);
    }
    return out;
}

QJsonObject kvDataAnalysisHumanVehicle::requestBody(int period, const QDateTime &start, int slotCount) const
{
    QJsonArray points;
    // Latin digits whatever the workstation's locale writes digits with.
    for (const QDateTime &t : timePoints(period, start, slotCount))
        points << KvDateTime::toString(t, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // QMap keeps the names in ascending order.
    QJsonArray types;
    for (qint64 number : m_chosen)
        types << number;
    QJsonArray channels;
    if (m_tree) {
        for (kvChannelData *ch : m_tree->faceStatisticsList()) {
            if (m_device && ch->getDevice() == m_device)
                channels << qint64(ch->getNO());
        }
    }
    return QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("Engine"), 1},
                                                            {QStringLiteral("TimePoints"), points},
                                                            {QStringLiteral("Type"), types},
                                                            {QStringLiteral("Chn"), channels}}}};
}

void kvDataAnalysisHumanVehicle::VehicleSearchRes()
{
    if (!m_current)
        return;
    if (m_current->m_realProtocol == kvanalysis::kMediaProtocol) {
        kvanalysis::showFailure(kvanalysis::kTextMediaProtocol);
        return;
    }
    if (!m_current->m_supportHumanVehicleSearch) {
        kvanalysis::showFailure(kTextHvNoSupport);
        return;
    }
    kvanalysis::followDevice(this, m_device, m_current.data());
    if (!m_tree || m_tree->faceStatisticsList().isEmpty()) {
        kvanalysis::showFailure(kvanalysis::kTextNoChannel);
        return;
    }
    m_pHumanChart->hide();
    m_ExportVehicle->hide();
    m_period = comboBox_VehicleType->currentIndex();
    m_labels.clear();
    QDateTime end;
    kvstats::getTime(m_period, dateTimeEdit_Vehicle->getDateTime(), m_start, end, m_labels);
    if (!m_device->m_httpObj)
        return;
    m_deviceName = m_device->stored().m_name;
    if (m_device->m_httpObj->postAPI(QStringLiteral("/API/AI/ObjectStatistics/Get"),
                                     requestBody(m_period, m_start, m_labels.size()),
                                     kvanalysis::HumanVehicleStatistics, kvanalysis::kRequestTimeoutSec, -1))
        kvanalysis::env().startWait(this, kvanalysis::kWaitingDialogSec);
}

void kvDataAnalysisHumanVehicle::recHttpResp(int msgType, QJsonObject reply, int status)
{
    if (!kvanalysis::acceptReply(msgType, reply, status, {kvanalysis::HumanVehicleStatistics}))
        return;
    analyzeHumanAndVehicleinfo(reply);
    kvanalysis::env().stopWait();
}

void kvDataAnalysisHumanVehicle::analyzeHumanAndVehicleinfo(const QJsonObject &reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (data.value(QStringLiteral("Result")).toInt() != 0) {
        kvanalysis::showFailure(kTextHvFailed);
        return;
    }
    QList<int> counts;
    for (const QJsonValue &v : data.value(QStringLiteral("ObjectCount")).toArray())
        counts << int(qBound<double>(0, v.toDouble(), std::numeric_limits<int>::max()));
    const int largest = counts.isEmpty() ? 0 : *std::max_element(counts.cbegin(), counts.cend());
    if (largest == 0) {
        kvanalysis::showFailure(kTextHvNoRecords);
        return;
    }
    m_counts = counts;
    m_pHumanChart->show();
    m_ExportVehicle->show();
    kvanalysis::setBars(m_barChart, m_counts, true);
    kvanalysis::finishAxes(qwtPlot, kvstats::valueAxis(largest), m_labels, m_theme);
}

QDateTime kvDataAnalysisHumanVehicle::slotStart(int k) const { return timePoints(m_period, m_start, k).last(); }

QDateTime kvDataAnalysisHumanVehicle::slotEnd(int k) const { return slotStart(k + 1).addSecs(-1); }

QStringList kvDataAnalysisHumanVehicle::exportHeaders() const
{
    return {LoadStringFromID(kTextHvStart), LoadStringFromID(kTextHvEnd), QStringList(m_chosen.keys()).join('&'),
            LoadStringFromID(kTextHvDevice)};
}

QList<QVariantList> kvDataAnalysisHumanVehicle::exportRows() const
{
    const QString format = KvDateTime::DisplayDateTimeFormat(0);
    QList<QVariantList> rows;
    for (int k = 0; k < m_counts.size(); ++k)
        rows << QVariantList{KvDateTime::display(slotStart(k), format), KvDateTime::display(slotEnd(k), format),
                             m_counts.at(k), m_deviceName};
    return rows;
}

void kvDataAnalysisHumanVehicle::OnExportVehicle()
{
    if (!m_device)
        return;
    const QPixmap chart = m_pHumanChart->grab();
    kvanalysis::runExport(this, exportHeaders(), exportRows(), [&chart](const QString &path) {
        return kvPDFGenerator::saveAsPDF(path, LoadStringFromID(kTextHvTitle), chart) == kvPDFGenerator::Success;
    });
}
