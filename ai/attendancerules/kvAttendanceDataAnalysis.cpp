/*
 * Shows two attendance pages in a stack and fetches a device's persons in two steps when a page
 * asks for them. GetFacesId requests the ids, the reply leads to GetFaceInfos for the details, and
 * that reply fills the shared person model before the asking page runs its search. m_curDevice,
 * m_senderPage and m_loadSent carry the state between these steps, which run as separate events.
 * The waiting dialog opens with the first request and has to be closed on the ways out of the
 * chain.
 */
#include "kvAttendanceDataAnalysis.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvAttendanceRecordOrCalculation.h"
#include "KvFaceDevBtn.h"
#include "KvPersonManagementModel.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvAttendanceRequests.h"
#include "kvWaitingDialog.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStackedWidget>

namespace {
const char kAnalysisIdsPath[] = "/API/AI/AddedFaces/GetId";
const char kAnalysisFacesPath[] = "/API/AI/AddedFaces/GetById";
// Sent as MsgId with each request. getCurModelAnalysisRes tells the two kinds of reply apart by
// them, so request and check have to use the same constant.
const char kAnalysisIdsMsg[] = "getCurModel_GetAddedFacesId_VMS";
const char kAnalysisFacesMsg[] = "getCurModel_GetAddedFaces_VMS";
constexpr int kAnalysisNoticeMs = 3000;

// Ends the wait; does nothing when no waiting dialog is registered.
void stopBusy()
{
    if (kvWaitingDialog *w = Model_ServiceLocator::getWaitingDialog())
        w->stopWaitForDialg();
}
} // namespace

kvAttendanceDataAnalysis::kvAttendanceDataAnalysis(QWidget *parent) : QWidget(parent)
{
    resize(923, 493);
    setWindowTitle(QStringLiteral("Form"));
    auto *grid = new QGridLayout(this);
    auto *buttons = new QHBoxLayout;
    AttendanceRecord = new KvFaceDevBtn(this);
    AttendanceCalculation = new KvFaceDevBtn(this);
    StatisticsReport = new KvFaceDevBtn(this);
    for (KvFaceDevBtn *b : {AttendanceRecord, AttendanceCalculation, StatisticsReport}) {
        b->setMinimumSize(75, 25);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 0);
    stackedWidget = new QStackedWidget(this);
    // The pages are created without a parent; addWidget on the stack takes them over. The order of
    // adding gives the indexes used by showPage: 0 records, 1 calculation, 2 the empty page.
    m_AttandanceRecordPage = new KvAttendanceRecordOrCalculation;
    m_AttandanceCalculationPage = new KvAttendanceRecordOrCalculation;
    stackedWidget->addWidget(m_AttandanceRecordPage);
    stackedWidget->addWidget(m_AttandanceCalculationPage);
    stackedWidget->addWidget(new QWidget);
    grid->addWidget(stackedWidget, 1, 0);
    // Both calls use the buttons and pages created above, so they come last.
    Init();
    CreateConnect();
}

kvAttendanceDataAnalysis::~kvAttendanceDataAnalysis() = default;

void kvAttendanceDataAnalysis::Init()
{
    // Text ids and buttons are matched by position.
    const int ids[3] = {1604, 1605, 1606};
    KvFaceDevBtn *buttons[3] = {AttendanceRecord, AttendanceCalculation, StatisticsReport};
    for (int i = 0; i < 3; ++i) {
        buttons[i]->hideClose();
        buttons[i]->setName(LoadStringFromID(ids[i]));
        // Marks the first button, in step with the stack, which starts on page 0.
        buttons[i]->setSelectedEx(i == 0, false);
    }
    StatisticsReport->hide();
    // Both pages are of one class, and this flag makes the first the record page and the second
    // the calculation page.
    m_AttandanceRecordPage->SetAttendancePage(true);
    m_AttandanceCalculationPage->SetAttendancePage(false);
}

void kvAttendanceDataAnalysis::CreateConnect()
{
    connect(AttendanceRecord, &KvFaceDevBtn::btnClicked, this, &kvAttendanceDataAnalysis::OnAttendanceDataRecordClick);
    connect(AttendanceCalculation, &KvFaceDevBtn::btnClicked, this,
            &kvAttendanceDataAnalysis::OnAttendanceDataCalculationClick);
    connect(StatisticsReport, &KvFaceDevBtn::btnClicked, this, &kvAttendanceDataAnalysis::OnStatisticalReportClick);
    // Both pages share one slot; GetFacesId finds out through sender() which of them asked.
    for (KvAttendanceRecordOrCalculation *page : {m_AttandanceRecordPage, m_AttandanceCalculationPage})
        connect(page, &KvAttendanceRecordOrCalculation::updataCurModel, this, &kvAttendanceDataAnalysis::GetFacesId);
}

int kvAttendanceDataAnalysis::currentPage() const { return stackedWidget->currentIndex(); }

// The one place that changes pages, so the stack and the selected button cannot drift apart.
void kvAttendanceDataAnalysis::showPage(int page)
{
    stackedWidget->setCurrentIndex(page);
    AttendanceRecord->setSelectedEx(page == 0, false);
    AttendanceCalculation->setSelectedEx(page == 1, false);
    StatisticsReport->setSelectedEx(page == 2, false);
}

void kvAttendanceDataAnalysis::OnAttendanceDataRecordClick() { showPage(0); }
void kvAttendanceDataAnalysis::OnAttendanceDataCalculationClick() { showPage(1); }
void kvAttendanceDataAnalysis::OnStatisticalReportClick() { showPage(2); }

// Brings the record page to the front and gives the device to that page only.
void kvAttendanceDataAnalysis::setCurDevice(DeviceIteminfo *device)
{
    OnAttendanceDataRecordClick();
    m_AttandanceRecordPage->quickSetCurDevice(device);
}

// First step of the load. It replaces the device and page of any former load, so replies are then
// handled for the latest request.
void kvAttendanceDataAnalysis::GetFacesId(DeviceIteminfo *device)
{
    // sender() is set only while a signal is being delivered. After a direct call the page is
    // null, and the load then ends without a search.
    m_senderPage = qobject_cast<KvAttendanceRecordOrCalculation *>(sender());
    // Has to run before m_curDevice is overwritten, since the old device leads to the object to
    // disconnect. Otherwise replies from the former device would still arrive here.
    if (FaceOperateObj *old = m_curDevice ? deviceFaceOperate(m_curDevice) : nullptr)
        disconnect(old, &FaceOperateObj::SendUpdataModel, this, &kvAttendanceDataAnalysis::getCurModelAnalysisRes);
    m_curDevice = device;
    // UniqueConnection keeps the slot from being connected twice to one object, which would handle
    // each reply twice.
    if (FaceOperateObj *ops = device ? deviceFaceOperate(device) : nullptr)
        connect(ops, &FaceOperateObj::SendUpdataModel, this, &kvAttendanceDataAnalysis::getCurModelAnalysisRes,
                Qt::UniqueConnection);
    const QJsonObject request{{QStringLiteral("msgType"), QStringLiteral("AI_getAddedFacesId")},
                              {QStringLiteral("data"),
                               QJsonObject{{QStringLiteral("MsgId"), QLatin1String(kAnalysisIdsMsg)},
                                           {QStringLiteral("GrpId"), kvattendancerequests::faceGroupIds(device)}}}};
    // The wait opens only if the request left, as no reply would come to close it otherwise.
    m_loadSent = kvattendancerequests::send(device, QLatin1String(kAnalysisIdsPath), request, kMsgType);
    if (m_loadSent)
        if (kvWaitingDialog *w = Model_ServiceLocator::getWaitingDialog())
            w->startWaitForDialg(this, kvattendancerequests::kBusySec);
}

void kvAttendanceDataAnalysis::getCurModelAnalysisRes(const QJsonObject &reply)
{
    qDebug() << "getCurModelAnalysisRes" << __LINE__ << "@@@::" << reply;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString msgId = data.value(QStringLiteral("MsgId")).toString();
    // The signal may carry replies to other requests too; those with another MsgId are ignored.
    if (msgId == QLatin1String(kAnalysisIdsMsg))
        getCurModel_GetAddedFacesId(data);
    else if (msgId == QLatin1String(kAnalysisFacesMsg))
        getCurModel_GetAddedFacesById(data);
}

// Second step: takes the ids and asks for the persons behind them. A reply without FaceIds reads
// as an empty array and is treated like a device with no faces, with a notice and the end of the
// wait.
void kvAttendanceDataAnalysis::getCurModel_GetAddedFacesId(const QJsonObject &data)
{
    m_faceIds = data.value(QStringLiteral("FaceIds")).toArray();
    if (m_faceIds.isEmpty()) {
        Msg()->setMsg(LoadStringFromID(1201), false, 0, false, kAnalysisNoticeMs, true);
        stopBusy();
        return;
    }
    GetFaceInfos(m_faceIds);
}

void kvAttendanceDataAnalysis::GetFaceInfos(const QJsonArray &faceIds)
{
    // The records go without pictures, so one request carries every id.
    // The device was deleted while its persons were fetched: nothing more comes.
    if (!m_curDevice) {
        stopBusy();
        return;
    }
    const QJsonObject data{{QStringLiteral("MsgId"), QLatin1String(kAnalysisFacesMsg)},
                           {QStringLiteral("FacesId"), faceIds},
                           {QStringLiteral("SimpleInfo"), 0},
                           {QStringLiteral("WithImage"), 0},
                           {QStringLiteral("WithFeature"), 1}};
    // A request that could not leave is not reported: the wait of the load
    // runs on to its time-out, as it does for a device that never answers.
    kvattendancerequests::send(m_curDevice, QLatin1String(kAnalysisFacesPath),
                               QJsonObject{{QStringLiteral("msgType"), QStringLiteral("AI_getAddedFacesById")},
                                           {QStringLiteral("data"), data}},
                               kMsgType);
}

// Last step: fills the person model and lets the asking page search with it.
void kvAttendanceDataAnalysis::getCurModel_GetAddedFacesById(const QJsonObject &data)
{
    QList<QJsonObject> faces;
    for (const QJsonValue &v : data.value(QStringLiteral("FaceInfo")).toArray())
        faces << v.toObject();
    KvPersonManagementModel *persons = Model_ServiceLocator::getPersonModel();
    // Without persons, model or device there is nothing to search, so the wait ends here without a
    // notice. m_curDevice turns null by itself when the device is deleted.
    if (faces.isEmpty() || !persons || !m_curDevice) {
        stopBusy();
        return;
    }
    // The model is told the device before it receives that device's persons.
    persons->setCurDevice(m_curDevice);
    persons->AddPersonInfo(faces, m_curDevice->deviceId());
    // The page's search ends the wait when its answers are in. A search that
    // sent nothing (no name matches, the request could not leave, the device
    // went away) returns at once, and the wait opened here ends with it,
    // unless the page asked for another load that now holds it.
    m_loadSent = false;
    // The search may ask for another load, which comes back into GetFacesId and sets m_loadSent
    // again. Clearing the flag after this call instead of before would lose that. The page pointer
    // is guarded and null if the page is gone.
    if (m_senderPage)
        m_senderPage->OnSearchAttendanceRecord();
    // With a new load sent or the page still searching, the wait stays open for their answers. If
    // neither holds, or the page no longer exists, it ends here.
    if (!m_loadSent && !(m_senderPage && m_senderPage->searching()))
        stopBusy();
}
