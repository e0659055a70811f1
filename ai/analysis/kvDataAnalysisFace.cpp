#include "kvDataAnalysisFace.h"

#include "AlarmGrpWidget.h"
#include "CXmlLanguage.h"
#include "FaceOperateObj.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvEquipmentModel.h"
#include "KvTreeView.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "httpObj.h"
#include "kvAnalysisEnv.h"
#include "kvAnalysisPage.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvHollowPieChart.h"
#include "kvStatisticsChart.h"
#include "kvStatisticsDelegates.h"
#include "kvStatisticsPeriod.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"

#include <QAction>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <qwt_plot.h>
#include <qwt_plot_grid.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr int kTextFaceNoDevice = 621;
constexpr int kTextFaceNoGroups = 1186;
constexpr int kTextFaceLoadingGroups = 1235;
constexpr int kTextFaceGroupsLoaded = 1236;
constexpr int kTextFaceGroupButton = 940;
constexpr int kTextFaceNoAbility = 1640;
constexpr int kTextFaceSearchFailed = 1388;
constexpr int kTextFaceRecordsFailed = 1389;
constexpr int kTextFaceNoRecords = 1390;
// Own text for a search that never reached the device because no face group
// is chosen: "no records" would claim the device had been asked.
constexpr int kTextFaceNoGroupChosen = 3321;
const int kFacePeriodTexts[] = {909, 911, 912, 1358, 1359};
// Group requests of the page: the first fetch and the refresh button's.
const char *const kInitGroupMsgId = "FDGroup_getInitGroupConfig_VMS";
constexpr int kInitGroupMsgType = 123;
const char *const kRefreshGroupMsgId = "FDGroup_getGroupConfig_VMS";
constexpr int kRefreshGroupMsgType = 99;
const QString kFaceSearchPath = QStringLiteral("/API/AI/FaceStatistics/Search");
const QString kFaceRecordsPath = QStringLiteral("/API/AI/FaceStatistics/Get");

// A count, time or id the device sends as a JSON number, held to the range
// of T (whole 64-bit ids included).
template <class T>
T faceNumber(const QJsonValue &value)
{
    const double v = value.toDouble();
    if (std::isnan(v))
        return T(0);
    if (v <= double(std::numeric_limits<T>::lowest()))
        return std::numeric_limits<T>::lowest();
    if (v >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(v);
}

int faceCount(const QJsonValue &value) { return qMax(0, faceNumber<int>(value)); }

// Ascending group ids of the device's face groups.
QList<qint64> faceGroupIds(const DeviceIteminfo *device)
{
    return device ? device->m_faceGroups.keys() : QList<qint64>();
}
} // namespace

kvDataAnalysisFace::kvDataAnalysisFace(QWidget *parent, kvTreeModel *tree)
    : QWidget(parent), m_tree(tree ? tree : kvTreeModel::getGroupModel())
{
    buildForm();
    init();
    CreateConnect();
}

kvDataAnalysisFace::~kvDataAnalysisFace()
{
    clearLegend();
    for (QwtPlotItem *item : std::initializer_list<QwtPlotItem *>{m_barChart, m_grid}) {
        item->detach();
        delete item;
    }
    if (m_tree)
        m_tree->clearChkForFaceStatistics();
}

void kvDataAnalysisFace::buildForm()
{
    setObjectName(QStringLiteral("kvDataAnalysisFace"));
    setWindowTitle(QStringLiteral("Form"));
    resize(883, 619);
    auto *outer = new QGridLayout(this);
    auto *columns = new QHBoxLayout();
    outer->addLayout(columns, 0, 0);
    auto *left = new QGridLayout();
    m_FilterFaceEdit = new kvBaseLineEdit(this);
    m_FilterFaceEdit->setObjectName(QStringLiteral("m_FilterFaceEdit"));
    m_FilterFaceEdit->setMinimumHeight(kvanalysis::kControlHeight);
    left->addWidget(m_FilterFaceEdit, 0, 0, 1, 2);
    m_pFaceTree = new KvTreeView(this);
    m_pFaceTree->setObjectName(QStringLiteral("m_pFaceTree"));
    left->addWidget(m_pFaceTree, 1, 0, 1, 2);
    comboBox_FaceType = new KvXPComboBox(this);
    comboBox_FaceType->setObjectName(QStringLiteral("comboBox_FaceType"));
    comboBox_FaceType->setMinimumHeight(kvanalysis::kControlHeight);
    comboBox_FaceType->setMaximumWidth(255);
    left->addWidget(comboBox_FaceType, 2, 0);
    m_btnGroup = new QPushButton(this);
    m_btnGroup->setMinimumHeight(kvanalysis::kControlHeight);
    left->addWidget(m_btnGroup, 2, 1);
    dateTimeEdit_Face = new KvDateTimeEdit(this);
    dateTimeEdit_Face->setObjectName(QStringLiteral("dateTimeEdit_Face"));
    dateTimeEdit_Face->setMinimumHeight(kvanalysis::kControlHeight);
    dateTimeEdit_Face->setMaximumWidth(255);
    left->addWidget(dateTimeEdit_Face, 3, 0, 1, 2);
    m_FaceSearch = new QPushButton(QStringLiteral("Search"), this);
    m_FaceSearch->setMinimumHeight(kvanalysis::kControlHeight);
    left->addWidget(m_FaceSearch, 4, 0, 1, 2);
    columns->addLayout(left);

    auto *right = new QVBoxLayout();
    auto *exportRow = new QHBoxLayout();
    exportRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_ExportFace = new QPushButton(this);
    m_ExportFace->setMinimumHeight(kvanalysis::kControlHeight);
    exportRow->addWidget(m_ExportFace);
    right->addLayout(exportRow);
    m_pFaceChart = new QWidget(this);
    m_pFaceChart->setObjectName(QStringLiteral("m_pFaceChart"));
    auto *chartLayout = new QGridLayout(m_pFaceChart);
    qwtPlot = new QwtPlot(m_pFaceChart);
    qwtPlot->setObjectName(QStringLiteral("qwtPlot"));
    qwtPlot->setFrameShape(QFrame::StyledPanel);
    qwtPlot->setFrameShadow(QFrame::Raised);
    chartLayout->addWidget(qwtPlot, 0, 0);
    right->addWidget(m_pFaceChart, 1);
    auto *pieRow = new QHBoxLayout();
    m_pieListWidget = new QListWidget(this);
    pieRow->addWidget(m_pieListWidget, 1);
    m_pFacePieChart = new kvHollowPieChart(this);
    m_pFacePieChart->setObjectName(QStringLiteral("m_pFacePieChart"));
    pieRow->addWidget(m_pFacePieChart, 1);
    right->addLayout(pieRow, 1);
    columns->addLayout(right, 1);
}

void kvDataAnalysisFace::init()
{
    if (m_colours.isEmpty())
        m_colours = colourList();
    for (int i = 0; i < 5; ++i)
        comboBox_FaceType->addItem(QIcon(), LoadStringFromID(kFacePeriodTexts[i]), i);
    m_FaceSearch->setText(LoadStringFromID(kvanalysis::kTextSearch));
    m_searchAction = new QAction(m_FilterFaceEdit);
    kvanalysis::setUpFilterField(m_FilterFaceEdit, m_searchAction);
    m_groupPopup = new AlarmGrpWidget(this);
    m_groupPopup->setObjectName(QStringLiteral("AlarmAttendance"));
    m_groupPopup->setItemStatus(true);
    m_ExportFace->setText(LoadStringFromID(kvanalysis::kTextExport));
    m_ExportFace->setObjectName(QStringLiteral("tablebtn"));
    m_pFacePieChart->hide();
    m_pFaceChart->hide();
    m_pieListWidget->hide();
    m_pieListWidget->setObjectName(QStringLiteral("m_pieListWidget"));
    m_ExportFace->hide();
    m_proxy = new kvTreeModelProxy(true, this);
    kvanalysis::setUpChannelTree(m_pFaceTree, m_proxy, m_tree, kvTreeModelProxy::rexFaceStatistics,
                                 new KvFaceStatisticsDelegate(this));
    m_pFaceTree->setChannelDragEnabled(false);
    m_pFaceTree->header()->setStretchLastSection(true);
    m_pFaceTree->viewport()->update();
    dateTimeEdit_Face->setonlydate(true);
    dateTimeEdit_Face->setDate(QDate::currentDate());
    m_btnGroup->setText(LoadStringFromID(kTextFaceGroupButton));
    m_btnGroup->setObjectName(QStringLiteral("tablebtn"));
    m_FaceSearch->setObjectName(QStringLiteral("tablebtn"));
    setUpCharts();
}

void kvDataAnalysisFace::CreateConnect()
{
    connect(m_FaceSearch, &QPushButton::clicked, this, &kvDataAnalysisFace::SearchFaceGroup);
    connect(m_btnGroup, &QPushButton::clicked, this, &kvDataAnalysisFace::OnFaceBtnGroup);
    connect(m_ExportFace, &QPushButton::clicked, this, &kvDataAnalysisFace::OnExportFacePie);
    connect(m_groupPopup, &AlarmGrpWidget::clickedGroup, this, &kvDataAnalysisFace::getFaceGroupId);
    connect(m_groupPopup, &AlarmGrpWidget::updateGroup, this, &kvDataAnalysisFace::updateGroupSlot);
    auto filter = [this] { kvanalysis::applyTreeFilter(m_FilterFaceEdit, m_proxy, m_pFaceTree); };
    connect(m_searchAction, &QAction::triggered, this, filter);
    connect(m_FilterFaceEdit, &QLineEdit::textChanged, this, filter);
    kvanalysis::followConnectionStatus(m_proxy);
    if (m_tree) {
        connect(m_tree, &kvTreeModel::delDevByIDSig, this, &kvDataAnalysisFace::delFaceDevByIDRes);
        connect(m_tree, &kvTreeModel::UpdataFaceStatistics, this, &kvDataAnalysisFace::onDeviceTicked);
    }
}

void kvDataAnalysisFace::onDeviceTicked(DeviceIteminfo *device)
{
    if (!device)
        return;
    m_pFaceTree->viewport()->update();
    m_current = device;
    m_selectedGroups = faceGroupIds(device);
}

void kvDataAnalysisFace::hideEvent(QHideEvent *event)
{
    if (m_groupPopup)
        m_groupPopup->hide();
    QWidget::hideEvent(event);
}

void kvDataAnalysisFace::setCurDevice()
{
    kvanalysis::followDevice(this, m_device, nullptr);
    if (m_tree)
        m_tree->clearChkForFaceStatistics();
}

// ---- face groups ----

void kvDataAnalysisFace::fillGroupPopup()
{
    // Every group gets a row here, the strangers' group included.
    m_groupPopup->updateAlarmGrpItem(m_current->m_faceGroups, true, false, true, m_selectedGroups);
}

void kvDataAnalysisFace::OnFaceBtnGroup()
{
    if (!m_current) {
        kvanalysis::showFailure(kTextFaceNoDevice);
        return;
    }
    kvanalysis::placeBeside(m_groupPopup, m_btnGroup);
    if (m_current->m_faceGroups.isEmpty()) {
        // Shown once the groups are in (updateFaceGrpInfo).
        FaceOperateObj *face = Model_ServiceLocator::getFaceOperateObj();
        if (!face)
            return;
        connect(face, &FaceOperateObj::updateAlarmGrpReq, this, &kvDataAnalysisFace::updateFaceGrpInfo,
                Qt::UniqueConnection);
        face->getGroupInfo(m_current, QLatin1String(kInitGroupMsgId), kInitGroupMsgType);
        return;
    }
    m_groupPopup->setLabText(QString());
    fillGroupPopup();
    m_groupPopup->show();
}

void kvDataAnalysisFace::updateFaceGrpInfo(quint64 deviceId)
{
    if (!m_current || m_current->deviceId() != deviceId)
        return;
    if (FaceOperateObj *face = Model_ServiceLocator::getFaceOperateObj())
        disconnect(face, &FaceOperateObj::updateAlarmGrpReq, this, &kvDataAnalysisFace::updateFaceGrpInfo);
    if (m_current->m_faceGroups.isEmpty()) {
        kvanalysis::showFailure(kTextFaceNoGroups);
        return;
    }
    m_selectedGroups = faceGroupIds(m_current);
    fillGroupPopup();
    m_groupPopup->setLabText(LoadStringFromID(kTextFaceGroupsLoaded));
}

void kvDataAnalysisFace::updateGroupSlot()
{
    if (!m_current)
        return;
    FaceOperateObj *own = deviceFaceOperate(m_current);
    FaceOperateObj *shared = Model_ServiceLocator::getFaceOperateObj();
    if (!own || !shared)
        return;
    m_groupPopup->setLabText(LoadStringFromID(kTextFaceLoadingGroups));
    // One connection however often the button is pressed.
    connect(shared, &FaceOperateObj::updateAlarmGrpReq, this, &kvDataAnalysisFace::updateFaceGrpInfo,
            Qt::UniqueConnection);
    own->getGroupInfo(m_current, QLatin1String(kRefreshGroupMsgId), kRefreshGroupMsgType);
}

void kvDataAnalysisFace::getFaceGroupId(QList<QListWidgetItem *> items)
{
    m_selectedGroups.clear();
    if (!m_current)
        return;
    // Rows name their groups: groups of one name are chosen together, once
    // for each ticked row of that name (the pop-up ticks a row by whether its
    // id is among the chosen, so a repeated id changes no tick).
    for (const QListWidgetItem *item : items) {
        if (item->checkState() != Qt::Checked)
            continue;
        for (auto it = m_current->m_faceGroups.cbegin(); it != m_current->m_faceGroups.cend(); ++it) {
            if (it.value().value(QStringLiteral("Name")).toString() == item->text())
                m_selectedGroups << it.key();
        }
    }
}

// ---- search ----

void kvDataAnalysisFace::SearchFaceGroup()
{
    if (!m_current)
        return;
    if (m_current->m_realProtocol == kvanalysis::kMediaProtocol) {
        kvanalysis::showFailure(kvanalysis::kTextMediaProtocol);
        return;
    }
    if (!m_current->m_supportFaceOp) {
        kvanalysis::showFailure(kTextFaceNoAbility);
        return;
    }
    kvanalysis::followDevice(this, m_device, m_current.data());
    FaceSearchRes();
}

void kvDataAnalysisFace::FaceSearchRes()
{
    if (!m_tree || m_tree->faceStatisticsList().isEmpty()) {
        kvanalysis::showFailure(kvanalysis::kTextNoChannel);
        return;
    }
    QJsonArray groups;
    for (qint64 id : m_selectedGroups)
        groups << id;
    if (groups.isEmpty()) {
        kvanalysis::showFailure(kTextFaceNoGroupChosen);
        return;
    }
    m_pFacePieChart->hide();
    m_pieListWidget->hide();
    m_pFaceChart->hide();
    m_ExportFace->hide();
    m_received = 0;
    m_period = comboBox_FaceType->currentIndex();
    m_labels.clear();
    QDateTime end;
    kvstats::getTime(m_period, dateTimeEdit_Face->getDateTime(), m_start, end, m_labels);
    QJsonArray channels;
    for (kvChannelData *ch : m_tree->faceStatisticsList()) {
        if (m_device && ch->getDevice() == m_device)
            channels << qint64(ch->getNO());
    }
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    const QJsonObject data{{QStringLiteral("Engine"), 1},
                           {QStringLiteral("StartTime"), KvDateTime::toString(m_start, format)},
                           {QStringLiteral("EndTime"), KvDateTime::toString(end, format)},
                           {QStringLiteral("Chn"), channels},
                           {QStringLiteral("Group"), groups}};
    const QJsonObject body{{QStringLiteral("data"), data}};
    if (!m_device || !m_device->m_httpObj)
        return;
    if (m_device->m_httpObj->postAPI(kFaceSearchPath, body, kvanalysis::FaceSearch, kvanalysis::kRequestTimeoutSec, -1))
        kvanalysis::env().startWait(this, kvanalysis::kWaitingDialogSec);
}

void kvDataAnalysisFace::recHttpResp(int msgType, QJsonObject reply, int status)
{
    if (!kvanalysis::acceptReply(msgType, reply, status, {kvanalysis::FaceSearch, kvanalysis::FaceRecords}))
        return;
    if (msgType == kvanalysis::FaceRecords)
        analyzeFaceStatisticsInfo(reply);
    else
        analyzeFaceSearch(reply);
}

void kvDataAnalysisFace::analyzeFaceSearch(const QJsonObject &reply)
{
    qDebug() << "analyzeFaceSearch" << reply;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (data.value(QStringLiteral("Result")).toInt() != 0) {
        kvanalysis::env().stopWait();
        kvanalysis::showFailure(kTextFaceSearchFailed);
        return;
    }
    m_recordTotal = faceCount(data.value(QStringLiteral("Count")));
    m_received = 0;
    m_windowStart = 0;
    if (m_recordTotal == 0) {
        kvanalysis::env().stopWait();
        kvanalysis::showFailure(kTextFaceNoRecords);
        return;
    }
    const int buckets = m_labels.size();
    m_bucketTotals = QList<int>();
    m_bucketGroupCounts = QList<QMap<qint64, int>>();
    for (int i = 0; i < buckets; ++i) {
        m_bucketTotals << 0;
        m_bucketGroupCounts << QMap<qint64, int>();
    }
    m_groupTotals.clear();
    for (qint64 id : faceGroupIds(m_device))
        m_groupTotals.insert(id, 0);
    GetFaceStatisticsInfo(qMin(m_recordTotal, kWindowSize), 0);
}

void kvDataAnalysisFace::GetFaceStatisticsInfo(int count, int startIndex)
{
    if (!m_device) {
        kvanalysis::env().stopWait();
        return;
    }
    const QJsonObject body{{QStringLiteral("data"), QJsonObject{{QStringLiteral("StartIndex"), startIndex},
                                                                {QStringLiteral("Count"), count},
                                                                {QStringLiteral("Engine"), 1}}}};
    if (m_device->m_httpObj
        && m_device->m_httpObj->postAPI(kFaceRecordsPath, body, kvanalysis::FaceRecords, kvanalysis::kRequestTimeoutSec,
                                        -1))
        kvanalysis::env().startWait(this, kvanalysis::kWaitingDialogSec);
    else
        kvanalysis::env().stopWait(); // the search's wait: no page of records will answer
}

int kvDataAnalysisFace::bucketOf(int period, quint32 utcSeconds)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(qint64(utcSeconds), Qt::UTC);
    switch (period) {
    case PeriodWeek:
        return t.date().dayOfWeek() - 1;
    case PeriodMonth:
        return t.date().day() - 1;
    case PeriodQuarter:
        return (t.date().month() - 1) % 3;
    case PeriodYear:
        return t.date().month() - 1;
    default:
        return t.time().hour();
    }
}

void kvDataAnalysisFace::analyzeFaceStatisticsInfo(const QJsonObject &reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (data.value(QStringLiteral("Result")).toInt() != 0) {
        kvanalysis::env().stopWait();
        kvanalysis::showFailure(kTextFaceRecordsFailed);
        return;
    }
    m_received = int(qMin<qint64>(qint64(m_received) + faceCount(data.value(QStringLiteral("Count"))),
                                  std::numeric_limits<int>::max()));
    for (const QJsonValue &value : data.value(QStringLiteral("Statistics")).toArray()) {
        const QJsonObject record = value.toObject();
        const int b = bucketOf(m_period, faceNumber<quint32>(record.value(QStringLiteral("Time"))));
        if (b < 0 || b >= m_bucketTotals.size())
            continue;
        ++m_bucketTotals[b];
        const qint64 group = faceNumber<qint64>(record.value(QStringLiteral("Group")));
        ++m_groupTotals[group];
        ++m_bucketGroupCounts[b][group];
    }
    // The window after the last full one starts at the total and brings
    // nothing; its reply completes the search.
    const qint64 v = m_windowStart;
    const qint64 w = m_recordTotal;
    if (v < w) {
        m_windowStart = int(qMin(v + kWindowSize, w));
        GetFaceStatisticsInfo(v + kWindowSize > w ? int(w - v) : kWindowSize, m_windowStart);
        return;
    }
    drawResults();
}

void kvDataAnalysisFace::delFaceDevByIDRes(quint64 deviceId)
{
    if (m_current && m_current->deviceId() == deviceId) {
        if (m_tree)
            m_tree->clearChkForFaceStatistics();
        m_pFaceChart->hide();
        m_current = nullptr;
    }
    // The device of the shown results goes too: they stay on screen, but
    // nothing reaches or names the device any more, so they cannot be exported.
    if (m_device && m_device->deviceId() == deviceId) {
        kvanalysis::followDevice(this, m_device, nullptr);
        m_ExportFace->setEnabled(false);
    }
}
