#include "KvAttendance.h"

#include "AlarmGrpWidget.h"
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FaceOperateObj.h"
#include "FaceOption.h"
#include "KvAttendanceTableModel.h"
#include "KvAttendanceTimeLine.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "KvFaceDevBtn.h"
#include "KvFacePlaybackWidget.h"
#include "KvTableFit.h"
#include "KvTreeView.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvAiSetupGeometry.h"
#include "kvAttendanceCapture.h"
#include "kvAttendanceCompareWidget.h"
#include "kvAttendanceDelegates.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"
#include "kvWaitingDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegExpValidator>
#include <QScrollArea>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QListWidgetItem>

Dialog_Base *KvAttendance::s_kvDialog = nullptr;

namespace {

const QString kSearchId = QStringLiteral("Attendance_SearchSnapedFaces_VMS");
const QString kPageId = QStringLiteral("Attendance_GetSnapedFaces_VMS");
const QString kFaceIdsId = QStringLiteral("Attendance_GetAddedFacesId_VMS");
const QString kFacesId = QStringLiteral("Attendance_GetAddedFacesById_VMS");
constexpr int kFirstHiddenColumn = 7;
constexpr int kRowHeight = 28;
constexpr int kNarrowColumn = 50;
constexpr int kFirstDateColumn = 4;
// Two status icons of 25 pixels, 20 pixels apart, and a margin.
constexpr int kDateColumnWidth = 50;
constexpr int kPagingRightMargin = 8;
constexpr int kTextNoPicture = 1335;
constexpr int kTextPlaying = 1260;
constexpr int kTextNoChannel = 605;
constexpr int kTextBadRange = 1237;
// A range the page refuses: reversed, across a year or longer than 31 days.
constexpr int kTextRefusedRange = 3342;
constexpr int kTreeFilterKind = 5;

void pageNotice(int textId) { Msg()->setMsg(LoadStringFromID(textId), false, 0, false, 3000, true); }

QString dayStart(const QDate &d) { return KvDate::toString(d, QStringLiteral("yyyy-MM-dd")) + " 00:00:00"; }
QString dayEnd(const QDate &d) { return KvDate::toString(d, QStringLiteral("yyyy-MM-dd")) + " 23:59:59"; }

KvClientSvgPushBtn *pictureButton(QWidget *parent, const char *image)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(image), true, QStringLiteral("PNG")), QString(), 4, 2);
    return b;
}

} // namespace

KvAttendance::KvAttendance(QWidget *parent) : QFrame(parent)
{
    buildForm();
    initControls();
    createConnections();
}

KvAttendance::~KvAttendance()
{
    if (m_treeModel)
        m_treeModel->clearChkForAttendance();
    if (s_kvDialog) {
        s_kvDialog->setParent(nullptr);
        delete s_kvDialog;
        s_kvDialog = nullptr;
    }
    delete m_treeDelegate;
}

void KvAttendance::buildForm()
{
    auto *page = new QHBoxLayout(this);
    page->setSpacing(0);
    frame_3 = new QFrame(this);
    frame_2 = new QFrame(this);
    page->addWidget(frame_3, 1);
    page->addWidget(frame_2, 4);

    auto *left = new QVBoxLayout(frame_3);
    m_FilterEdit = new kvBaseLineEdit(frame_3);
    m_FilterEdit->setMinimumHeight(35);
    treeView = new KvTreeView(frame_3);
    treeView->setMinimumHeight(220);
    left->addWidget(m_FilterEdit);
    left->addWidget(treeView, 2);
    auto *grid = new QGridLayout;
    left->addLayout(grid, 3);

    m_pLabSelectMode = new QLabel(frame_3);
    m_pLabSetTime = new QLabel(frame_3);
    m_pComBoxGroup = new KvXPComboBox(frame_3);
    m_pComBoxGroup->setMinimumSize(90, 35);
    m_pBtnSelGroup = new QPushButton(frame_3);
    m_pBtnSelGroup->setMaximumSize(30, 30);
    m_pBtnPopUpTime = new QPushButton(frame_3);
    m_pBtnPopUpTime->setMinimumSize(90, 25);
    auto *modeRow = new QGridLayout;
    modeRow->addWidget(m_pLabSelectMode, 0, 0);
    modeRow->addWidget(m_pComBoxGroup, 0, 1);
    modeRow->addWidget(m_pBtnSelGroup, 0, 2);
    modeRow->addWidget(m_pLabSetTime, 1, 0);
    modeRow->addWidget(m_pBtnPopUpTime, 1, 1, 1, 2);
    grid->addLayout(modeRow, 0, 0);

    scrollArea_2 = new QScrollArea(frame_3);
    scrollArea_2->setWidgetResizable(true);
    m_pComparePic = new kvAttendanceCompareWidget;
    m_pComparePic->setMinimumHeight(265);
    scrollArea_2->setWidget(m_pComparePic);
    grid->addWidget(scrollArea_2, 1, 0);

    auto *paging = new QHBoxLayout;
    paging->setContentsMargins(0, 0, kPagingRightMargin, 0);
    paging->addStretch();
    m_pBtnFirst = pictureButton(frame_3, "faceID/first");
    m_pBtnPrev = pictureButton(frame_3, "faceID/prev");
    m_pLinePage = new kvBaseLineEdit(frame_3);
    m_pLinePage->setMaximumWidth(40);
    m_pLabPage = new QLabel(QStringLiteral("/1"), frame_3);
    m_pBtnNext = pictureButton(frame_3, "faceID/next");
    m_pBtnLast = pictureButton(frame_3, "faceID/last");
    for (KvClientSvgPushBtn *b : {m_pBtnFirst, m_pBtnPrev, m_pBtnNext, m_pBtnLast})
        b->setMaximumSize(16, 16);
    paging->addWidget(m_pBtnFirst);
    paging->addWidget(m_pBtnPrev);
    paging->addWidget(m_pLinePage);
    paging->addWidget(m_pLabPage);
    paging->addWidget(m_pBtnNext);
    paging->addWidget(m_pBtnLast);
    grid->addLayout(paging, 2, 0);

    auto *actions = new QHBoxLayout;
    m_pCheckAll = new QCheckBox(frame_3);
    m_pLabSimilarity = new QLabel(frame_3);
    m_pEditSimilarity = new kvBaseLineEdit(frame_3);
    m_pEditSimilarity->setMaximumWidth(50);
    m_pLabPercent = new QLabel(QStringLiteral("%"), frame_3);
    m_pBtnDeleteSel = pictureButton(frame_3, "faceID/delete");
    m_pBtnConfig = pictureButton(frame_3, "faceID/Chroma");
    m_pBtnDeleteSel->setMinimumSize(24, 25);
    m_pBtnConfig->setMinimumSize(24, 25);
    m_pBtnSearch = new QPushButton(frame_3);
    m_pBtnSearch->setMinimumSize(90, 25);
    for (QWidget *w : std::initializer_list<QWidget *>{m_pCheckAll, m_pLabSimilarity, m_pEditSimilarity, m_pLabPercent,
                                                      m_pBtnDeleteSel, m_pBtnConfig, m_pBtnSearch})
        actions->addWidget(w);
    grid->addLayout(actions, 3, 0);

    auto *right = new QGridLayout(frame_2);
    auto *top = new QHBoxLayout;
    m_pWidDevName = new KvFaceDevBtn(frame_2);
    m_pWidDevName->setMinimumWidth(50);
    On_Duty_Time = new QLabel(frame_2);
    OnTime = new QTimeEdit(frame_2);
    Off_Duty_Time = new QLabel(frame_2);
    OffTime = new QTimeEdit(frame_2);
    OnTime->setMinimumWidth(65);
    OffTime->setMinimumWidth(65);
    m_pBtnRefresh = new QPushButton(frame_2);
    m_pBtnExport = new QPushButton(frame_2);
    top->addWidget(m_pWidDevName);
    top->addStretch();
    top->addWidget(On_Duty_Time);
    top->addWidget(OnTime);
    top->addStretch();
    top->addWidget(Off_Duty_Time);
    top->addWidget(OffTime);
    top->addStretch();
    top->addWidget(m_pBtnRefresh);
    top->addWidget(m_pBtnExport);
    right->addLayout(top, 0, 0);

    scrollArea = new QScrollArea(frame_2);
    scrollArea->setWidgetResizable(true);
    tableView = new QTableView;
    scrollArea->setWidget(tableView);
    right->addWidget(scrollArea, 1, 0);

    auto *legend = new QHBoxLayout;
    legend->addStretch();
    Icon1 = new QLabel(frame_2);
    Icon2 = new QLabel(frame_2);
    Icon3 = new QLabel(frame_2);
    Icon4 = new QLabel(frame_2);
    m_pLabNormal = new QLabel(frame_2);
    m_pLabLate = new QLabel(frame_2);
    m_pLabLeaveEarly = new QLabel(frame_2);
    m_pLabAbsence = new QLabel(frame_2);
    for (const auto &pair : {qMakePair(Icon1, m_pLabNormal), qMakePair(Icon2, m_pLabLate),
                             qMakePair(Icon3, m_pLabLeaveEarly), qMakePair(Icon4, m_pLabAbsence)}) {
        legend->addWidget(pair.first);
        legend->addWidget(pair.second);
    }
    right->addLayout(legend, 3, 0);

    frame = new QFrame(frame_2);
    auto *bottom = new QHBoxLayout(frame);
    auto *videoBox = new QVBoxLayout;
    videoBox->setContentsMargins(0, 30, 0, 0);
    m_pVideo = new KvFacePlaybackWidget(frame);
    videoBox->addWidget(m_pVideo);
    bottom->addLayout(videoBox, 1);
    m_pChart = new KvAttendanceScroll(frame);
    bottom->addWidget(m_pChart, 2);
    right->addWidget(frame, 4, 0);
    right->setRowStretch(1, 1);
    right->setRowStretch(4, 1);
}

void KvAttendance::initControls()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kvaisetup::editionLook().background);
    setPalette(pal);

    m_faceOption = new FaceOption(this);
    m_faceOption->hide();
    setPagingVisible(false);
    m_tableTimer.setInterval(kTableTimerMs);
    // One time-out per detail window: the click that closed it is over by then.
    m_tableTimer.setSingleShot(true);
    m_pBtnConfig->hide();
    m_pBtnDeleteSel->setEnabled(false);
    m_pCheckAll->setEnabled(false);

    m_pEditSimilarity->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("^100|([0-9]{2})$"), Qt::CaseSensitive), m_pEditSimilarity));
    m_pEditSimilarity->setText(QStringLiteral("70"));

    m_pLabSelectMode->setText(LoadStringFromID(1221));
    m_pLabSetTime->setText(LoadStringFromID(482));
    m_pComBoxGroup->addItem(LoadStringFromID(1222));
    m_pComBoxGroup->addItem(LoadStringFromID(1223));
    m_pBtnPopUpTime->setText(LoadStringFromID(1224));
    m_pCheckAll->setText(LoadStringFromID(1225));
    m_pLabSimilarity->setText(LoadStringFromID(743));
    m_pBtnSearch->setText(LoadStringFromID(475));
    m_FilterEdit->setPlaceholderText(LoadStringFromID(475));
    m_pLabNormal->setText(LoadStringFromID(156));
    m_pLabLate->setText(LoadStringFromID(1226));
    m_pLabLeaveEarly->setText(LoadStringFromID(1227));
    m_pLabAbsence->setText(LoadStringFromID(1228));
    On_Duty_Time->setText(LoadStringFromID(1229));
    Off_Duty_Time->setText(LoadStringFromID(1230));
    m_pBtnRefresh->setText(LoadStringFromID(1231));
    m_pBtnExport->setText(LoadStringFromID(1156));
    m_pBtnFirst->setToolTip(LoadStringFromID(2714));
    m_pBtnPrev->setToolTip(LoadStringFromID(958));
    m_pBtnNext->setToolTip(LoadStringFromID(959));
    m_pBtnLast->setToolTip(LoadStringFromID(2715));
    m_pBtnSelGroup->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("faceID/grouporperson"), true)));
    const char *legendNames[] = {"MyIconNormal", "MyIconLate", "MyIconLeaveEarly", "MyIconAbsence"};
    const QList<QLabel *> icons{Icon1, Icon2, Icon3, Icon4};
    for (int i = 0; i < icons.size(); ++i) {
        icons[i]->setObjectName(QLatin1String(legendNames[i]));
        icons[i]->setMinimumSize(50, 50);
    }
    m_FilterEdit->setClearButtonEnabled(true);
    m_filterAction = new QAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"), true)),
                                 QString(), m_FilterEdit);
    m_FilterEdit->addAction(m_filterAction, QLineEdit::TrailingPosition);

    m_pWidDevName->hide();
    m_pWidDevName->hideClose();

    m_treeModel = Model_ServiceLocator::getGroupModel();
    m_treeProxy = new kvTreeModelProxy(true, this);
    m_treeProxy->setRexType(kvTreeModelProxy::rexType(kTreeFilterKind));
    if (m_treeModel)
        m_treeProxy->setSourceModel(m_treeModel);
    m_treeProxy->setDynamicSortFilter(true);
    treeView->setModel(m_treeProxy);
    treeView->setFocusPolicy(Qt::NoFocus);
    treeView->header()->hide();
    treeView->header()->setStretchLastSection(true);
    m_treeDelegate = new KvAttendanceDelegate;
    treeView->setItemDelegate(m_treeDelegate);

    m_groupPopup = new AlarmGrpWidget(this);
    m_groupPopup->setObjectName(QStringLiteral("AlarmAttendance"));
    m_groupPopup->setItemStatus(true);
    m_groupPopup->hide();

    // Times are written in the fixed locale, as the time line's labels: the
    // workstation's locale gave them its own digits.
    OnTime->setLocale(KvDate::locale());
    OffTime->setLocale(KvDate::locale());
    OnTime->setDisplayFormat(QStringLiteral("hh:mm"));
    OnTime->setTime(QTime(8, 30));
    OnTime->setCalendarPopup(true);
    OffTime->setDisplayFormat(QStringLiteral("hh:mm"));
    OffTime->setTime(QTime(17, 30));
    OffTime->setCalendarPopup(true);
    m_onDutyTime = OnTime->time();
    m_offDutyTime = OffTime->time();

    m_model = Model_ServiceLocator::getAttendModel();
    if (m_model) {
        m_model->clearObjects();
        m_model->headers.clear();
        m_model->faceIds.clear();
        m_model->setHorizontalHeaderList();
    }
    m_tableDelegate = new KvAttendanceTableDelegate(tableView);
    tableView->setModel(m_model);
    tableView->setItemDelegate(m_tableDelegate);
    tableView->setShowGrid(true);
    tableView->setFocusPolicy(Qt::NoFocus);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setAlternatingRowColors(true);
    tableView->verticalHeader()->setDefaultSectionSize(kRowHeight);
    tableView->setColumnWidth(0, kNarrowColumn);
    tableView->setColumnWidth(3, kNarrowColumn);
    fitHeaderTexts();
    if (m_model) {
        for (int j = kFirstHiddenColumn; j < m_model->columnCount(); ++j)
            tableView->setColumnHidden(j, true);
    }
}

// Fault change: at the widths the table gives its columns, a longer title
// (another language's group or count titles) was cut.
void KvAttendance::fitHeaderTexts()
{
    if (!m_model)
        return;
    const QHeaderView *header = tableView->horizontalHeader();
    const auto titleWidth = [header](int column) { return kvtablefit::titleNeeds(header, column); };
    // The date columns of a search are all as wide as the widest of their
    // titles, and never narrower than a late-and-early day's two icons; the
    // width a column had under an earlier title is not kept.
    const int lastDate = qMin(kFirstDateColumn + int(m_searchDates.size()), m_model->columnCount());
    int dateWidth = kDateColumnWidth;
    for (int j = kFirstDateColumn; j < lastDate; ++j)
        dateWidth = qMax(dateWidth, titleWidth(j));
    for (int j = 0; j < m_model->columnCount(); ++j) {
        if (j >= kFirstDateColumn && j < lastDate)
            tableView->setColumnWidth(j, dateWidth);
        else if (tableView->columnWidth(j) < titleWidth(j)) // no title is cut
            tableView->setColumnWidth(j, titleWidth(j));
    }
}

void KvAttendance::createConnections()
{
    connect(m_pBtnPopUpTime, &QPushButton::clicked, this, &KvAttendance::openTimeConfig);
    if (m_treeModel)
        connect(m_treeModel, &kvTreeModel::UpdataAttendance, this, &KvAttendance::onUpdataAttendance);
    connect(m_pBtnSelGroup, &QPushButton::clicked, this, &KvAttendance::JudgeGroupOrPerson);
    connect(m_groupPopup, &AlarmGrpWidget::clickedGroup, this, &KvAttendance::showGroup);
    connect(m_groupPopup, &AlarmGrpWidget::updateGroup, this, &KvAttendance::OnupdateGroup);
    if (FaceOperateObj *shared = Model_ServiceLocator::getFaceOperateObj())
        connect(shared, &FaceOperateObj::updateAlarmGrpReq, this, &KvAttendance::OnupdateAlarmGrpReq);
    connect(m_pCheckAll, &QCheckBox::clicked, m_pComparePic, &kvAttendanceCompareWidget::setAllPicChkStates);
    connect(m_pComparePic, &kvAttendanceCompareWidget::picSelReq, this, &KvAttendance::setSelAllChkBoxStatus);
    connect(m_pBtnDeleteSel, &QPushButton::clicked, this, &KvAttendance::OnDelBtnClick);
    connect(m_pComparePic, &kvAttendanceCompareWidget::addPicFinish, this, [] {
        if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
            wait->stopWaitForDialg();
    });
    for (KvClientSvgPushBtn *b : {m_pBtnFirst, m_pBtnPrev, m_pBtnNext, m_pBtnLast})
        connect(b, &QPushButton::clicked, this, &KvAttendance::OnPageBtnClick);
    connect(m_pBtnSearch, &QPushButton::clicked, this, &KvAttendance::OnBtnSearchReq);
    connect(m_pBtnRefresh, &QPushButton::clicked, this, &KvAttendance::OnBtnRefreshClick);
    connect(m_pBtnExport, &QPushButton::clicked, this, &KvAttendance::OnBtnExportClick);
    connect(tableView, &QTableView::clicked, this, &KvAttendance::OnTableClicked);
    connect(m_pVideo, &KvFacePlaybackWidget::OnFullScreenReq, this, &KvAttendance::OnFullScreenRsp);
    connect(&m_tableTimer, &QTimer::timeout, this, &KvAttendance::OntempTimerOut);
    connect(m_pEditSimilarity, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            m_pEditSimilarity->setText(QString::number(0));
    });
    connect(m_filterAction, &QAction::triggered, this, &KvAttendance::SearchFilter);
    connect(m_FilterEdit, &QLineEdit::textChanged, this, &KvAttendance::SearchFilter);
    connect(m_tableDelegate, &KvAttendanceTableDelegate::openDetail, this, &KvAttendance::openDetail);
}

FaceOperateObj *KvAttendance::faceOperate() const { return m_curDevice ? deviceFaceOperate(m_curDevice) : nullptr; }

// ---- device binding ----

void KvAttendance::onUpdataAttendance(DeviceIteminfo *dev)
{
    treeView->viewport()->update();
    m_selDevice = dev;
    if (dev) {
        if (dev->m_name != m_pWidDevName->name()) {
            m_groupItems.clear();
            m_pWidDevName->setName(dev->m_name);
        }
        m_pWidDevName->show();
    } else {
        m_pWidDevName->hide();
    }
    if (m_selDevice)
        bindDevice(m_selDevice);
}

void KvAttendance::bindDevice(DeviceIteminfo *dev)
{
    if (FaceOperateObj *old = faceOperate()) {
        disconnect(old, &FaceOperateObj::Req_Failed, this, &KvAttendance::On_Req_Failed_Slot);
        disconnect(old, &FaceOperateObj::Attendance_Req, this, &KvAttendance::Attendance_rspSlot);
    }
    m_curDevice = dev;
    // A fetch of the previous device ends here; its late replies are not heard.
    m_remainCount = 0;
    if (FaceOperateObj *own = faceOperate()) {
        connect(own, &FaceOperateObj::Req_Failed, this, &KvAttendance::On_Req_Failed_Slot, Qt::DirectConnection);
        connect(own, &FaceOperateObj::Attendance_Req, this, &KvAttendance::Attendance_rspSlot, Qt::DirectConnection);
    }
    tableView->setShowGrid(false);
    tableView->viewport()->update();
    if (m_model) {
        for (int j = kFirstHiddenColumn; j < m_model->columnCount(); ++j)
            tableView->setColumnHidden(j, true);
    }
    m_pCheckAll->setCheckState(Qt::Unchecked);
    m_pComparePic->delAllPic();
    setPagingVisible(false);
    m_pChart->timeLine->records.clear();
    m_pChart->timeLine->update();
    m_pChart->update();
}

// ---- search ----

bool KvAttendance::search_check()
{
    QList<QJsonObject> picked;
    m_pComparePic->getSelPic(picked, true);
    if (picked.isEmpty()) {
        pageNotice(kTextNoPicture);
        return false;
    }
    if (m_pVideo->isPlaying()) {
        pageNotice(kTextPlaying);
        return false;
    }
    if (!faceOperate()) {
        pageNotice(kTextNotLoggedIn);
        return false;
    }
    if (!m_treeModel || m_treeModel->attendanceList().isEmpty()) {
        pageNotice(kTextNoChannel);
        return false;
    }
    return true;
}

void KvAttendance::clearState()
{
    m_searchPics.clear();
    m_snapFaces.clear();
    m_kept.clear();
    if (m_model) {
        m_model->clearObjects();
        m_model->faceIds.clear();
    }
}

void KvAttendance::OnBtnSearchReq()
{
    if (!search_check())
        return;
    // The listed dates are what the table shows; a refused range lists none.
    // Fault change: searching it anyway sent a reversed or year-crossing span
    // whose results no column could show.
    const QList<QDate> dates = m_faceOption->getAllDate();
    if (dates.isEmpty()) {
        pageNotice(kTextRefusedRange);
        return;
    }
    clearState();
    if (m_selDevice)
        m_curDevice = m_selDevice;
    m_pComparePic->getSelPic(m_searchPics, true);
    m_searchDates = dates;
    if (!m_model)
        return;
    m_model->setPersonInfo(m_searchPics, m_curDevice->m_faceGroups);
    m_model->updateHeaderData(dates);
    fitHeaderTexts();
    for (int j = 0; j < m_model->maxColumns; ++j)
        tableView->setColumnHidden(j, j > dates.size() + 6);
    m_model->setInitTime(m_onDutyTime, m_offDutyTime, m_faceOption->getRestDays());
    m_tableDelegate->setEndIndex(dates.size() + 4);
    m_model->clearObjects();
    tableView->viewport()->update();
    OnAttendanceSearchReq();
}

QJsonObject KvAttendance::envelope(const QString &msgType, const QString &msgId, const QJsonObject &members)
{
    QJsonObject data = members;
    data.insert(QStringLiteral("MsgId"), msgId);
    return QJsonObject{{QStringLiteral("msgType"), msgType}, {QStringLiteral("data"), data}};
}

bool KvAttendance::sendRequest(const QJsonObject &request, const QString &path)
{
    return FaceOperateObj::sendRequest(m_curDevice, request, path, kMsgType, kTimeoutSec);
}

void KvAttendance::OnAttendanceSearchReq()
{
    FaceOperateObj::s_SearchType = 1;
    FaceOperateObj::s_EngineType = 0;
    QJsonArray channels;
    if (m_treeModel && m_curDevice) {
        for (kvChannelData *ch : m_treeModel->attendanceList())
            if (ch->getDeviceID() == m_curDevice->deviceId())
                channels.append(double(ch->getNO()));
    }
    QJsonArray faces;
    for (const QJsonObject &p : qAsConst(m_searchPics))
        faces.append(p);
    // The search spans the listed dates, the days the table has columns for.
    const QDate first = m_searchDates.isEmpty() ? m_faceOption->getStartTime() : m_searchDates.first();
    const QDate last = m_searchDates.isEmpty() ? m_faceOption->getEndTime() : m_searchDates.last();
    const QJsonObject members{{"StartTime", dayStart(first)},
                              {"EndTime", dayEnd(last)},
                              {"Chn", channels},
                              {"Similarity", m_pEditSimilarity->text().toInt()},
                              {"Engine", 0},
                              {"count", faces.size()},
                              {"FaceInfo", faces},
                              {"AlarmGroup", QJsonArray()}};
    if (sendRequest(envelope(QStringLiteral("AI_searchSnapedFaces"), kSearchId, members),
                    QStringLiteral("/API/AI/SnapedFaces/Search"))) {
        if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
            wait->startWaitForDialg(this, kWaitSec);
    }
}

void KvAttendance::GetAttendanceSnapsByPage()
{
    qDebug() << "total:" << m_remainCount << " index:" << m_startIndex;
    m_askedCount = qMin(m_remainCount, kPageSize);
    const QJsonObject members{{"Engine", 0},        {"MatchedFaces", 1},  {"StartIndex", m_startIndex},
                              {"Count", m_askedCount}, {"SimpleInfo", 0},  {"WithFaceImage", 0},
                              {"WithBodyImage", 0},  {"WithBackgroud", 1}, {"WithFeature", 0}};
    if (sendRequest(envelope(QStringLiteral("AI_getSnapedFaces"), kPageId, members),
                    QStringLiteral("/API/AI/SnapedFaces/GetByIndex")))
        return;
    // No page will answer: the search ends with what came, and its wait with it.
    m_remainCount = 0;
    OnSearchOk();
}

void KvAttendance::Attendance_rspSlot(QJsonObject reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString id = data.value(QStringLiteral("MsgId")).toString();
    if (id == kFaceIdsId)
        parseAttendanceObj_GetAddedFacesId(data);
    else if (id == kFacesId)
        parseAttendanceObj_GetAddedFacesById(data);
    else if (id == kSearchId)
        parseAttendanceObj_SearchSnapedFaces(data);
    else if (id == kPageId)
        parseAttendanceObj_GetSnapedFaces(data);
}

void KvAttendance::parseAttendanceObj_SearchSnapedFaces(const QJsonObject &data)
{
    m_remainCount = data.value(QStringLiteral("Count")).toInt();
    if (m_remainCount < 1) {
        m_remainCount = 0;
        OnSearchOk();
        return;
    }
    m_startIndex = 0;
    GetAttendanceSnapsByPage();
}

void KvAttendance::parseAttendanceObj_GetSnapedFaces(const QJsonObject &data)
{
    if (m_remainCount <= 0)
        return; // no fetch under way (a late reply of an ended search)
    const QJsonArray page = data.value(QStringLiteral("SnapedFaceInfo")).toArray();
    // The records that came, not the count asked or claimed, move the fetch
    // on: counting the asked size would skip the matches a short page left,
    // and show their persons absent. A page that brings none ends it.
    const int got = qMin(page.size(), m_askedCount);
    m_startIndex += got;
    m_remainCount -= got;
    QJsonArray analysed;
    for (int i = 0; i < got; ++i) {
        QJsonObject capture = page.at(i).toObject();
        keepBackground(capture);
        capture.remove(QStringLiteral("Background"));
        m_snapFaces.append(capture);
        analysed.append(capture);
    }
    if (m_model)
        m_model->setInfo(analysed);
    if (got > 0 && m_remainCount > 0)
        GetAttendanceSnapsByPage();
    else {
        m_remainCount = 0;
        OnSearchOk();
    }
}

void KvAttendance::keepBackground(const QJsonObject &capture)
{
    if (!capture.contains(QStringLiteral("Background")))
        return;
    const qint64 face = kvattendance::captureFaceId(capture);
    const QDateTime start = kvattendance::captureTime(capture, QStringLiteral("StartTime"));
    const QDateTime end = kvattendance::captureTime(capture, QStringLiteral("EndTime"));
    const QJsonObject kept{{"UUId", capture.value(QStringLiteral("UUId"))},
                           {"Background", capture.value(QStringLiteral("Background"))},
                           {"StartTime", double(start.toSecsSinceEpoch())},
                           {"EndTime", double(end.toSecsSinceEpoch())}};
    KeptPair &pair = m_kept[qMakePair(face, start.date())];
    // Times of day, as the detail window compares them on its date.
    auto startOf = [](const QJsonObject &o) { return kvattendance::captureTime(o, QStringLiteral("StartTime")).time(); };
    auto endOf = [](const QJsonObject &o) { return kvattendance::captureTime(o, QStringLiteral("EndTime")).time(); };
    if (pair.earliest.isEmpty() || start.time() < startOf(pair.earliest))
        pair.earliest = kept;
    if (pair.latest.isEmpty() || end.time() > endOf(pair.latest))
        pair.latest = kept;
}

QList<QJsonObject> KvAttendance::snapPictures() const
{
    QList<QJsonObject> out;
    for (const KeptPair &pair : m_kept) {
        out << pair.earliest;
        if (pair.latest.value(QStringLiteral("UUId")) != pair.earliest.value(QStringLiteral("UUId")))
            out << pair.latest;
    }
    return out;
}

void KvAttendance::OnSearchOk()
{
    // The wait ends with the search, also for a device that lost its face
    // operations meanwhile.
    if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
        wait->stopWaitForDialg();
    if (!faceOperate())
        return;
    if (!m_model)
        return;
    QList<qint64> missing;
    for (qint64 id : qAsConst(m_model->faceIds))
        if (!m_model->objects.value(id))
            missing << id;
    if (!missing.isEmpty())
        m_model->setFailInfo(missing);
}

void KvAttendance::On_Req_Failed_Slot(int)
{
    // The device's request object reports the failures of every page that
    // asks through it: a fetch under way goes on with the replies it gets.
    if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
        wait->stopWaitForDialg();
}

// ---- frame ----

void KvAttendance::SearchFilter()
{
    m_treeProxy->setRegExp(QRegExp(m_FilterEdit->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_treeProxy->update();
    treeView->expandAll();
}

void KvAttendance::openTimeConfig()
{
    const QPoint x = mapToGlobal(frame_2->pos());
    const QPoint y = m_pBtnPopUpTime->mapToGlobal(QPoint(0, 0));
    m_faceOption->move(x.x(), y.y() + m_pBtnPopUpTime->height() - m_faceOption->height());
    m_faceOption->show();
}

void KvAttendance::OnBtnRefreshClick()
{
    m_onDutyTime = OnTime->time();
    m_offDutyTime = OffTime->time();
    if (m_model)
        m_model->setInitTime(m_onDutyTime, m_offDutyTime, m_faceOption->getRestDays());
    KvAttendanceTimeLine *line = m_pChart->timeLine;
    if (line->dates.isEmpty())
        return;
    if (OffTime->time() < OnTime->time()) {
        pageNotice(kTextBadRange);
        return;
    }
    line->onDutyTime = OnTime->time();
    line->offDutyTime = OffTime->time();
    line->update();
    m_pChart->update();
}

void KvAttendance::hideEvent(QHideEvent *event)
{
    if (m_groupPopup)
        m_groupPopup->hide();
    if (m_faceOption)
        m_faceOption->hide();
    QFrame::hideEvent(event);
}
