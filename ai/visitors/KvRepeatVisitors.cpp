// The repeat visitors page: form, state, device and group choice, the checks
// before a search, and the teardown.
#include "KvRepeatVisitors.h"

#include "AlarmGrpWidget.h"
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FaceOperateObj.h"
#include "KvAppSettings.h"
#include "KvAttributesWidget.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvDialogRunner.h"
#include "KvFaceDevBtn.h"
#include "KvLookEditions.h"
#include "KvRepeatVisitorsRules.h"
#include "KvRepeatVisitorsTableModel.h"
#include "KvSearchPicWidget.h"
#include "KvSnapshotPlaybackPopups.h"
#include "KvTreeView.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "httpObj.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"
#include "kvWaitingDialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidgetItem>
#include <QPushButton>
#include <QRegExpValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QDebug>
#include <QIcon>
#include <QJsonArray>
#include <QJsonObject>

QPointer<QDialog> KvRepeatVisitors::s_dialog;

namespace {

constexpr int kTextFilter = 475;
constexpr int kTextStart = 264;
constexpr int kTextEnd = 77;
constexpr int kTextInterval = 1239;
constexpr int kTextSimilarity = 743;
constexpr int kTextGroups = 940;
constexpr int kTextSort = 1240;
constexpr int kTextMinimum = 1241;
constexpr int kTextSelectAll = 227;
constexpr int kTextAttributes = 1357;
constexpr int kTextSortFirst = 1623;
constexpr int kTextNoDevice = 621;
constexpr int kTextNoChannel = 605;
constexpr int kTextNoFaceObject = 989;
constexpr int kTextStartAfterEnd = 1237;
constexpr int kTextEqualTimes = 473;
constexpr int kTextPlayback = 422;
constexpr int kTextFirstTip = 2714;
constexpr int kTextPrevTip = 958;
constexpr int kTextNextTip = 959;
constexpr int kTextLastTip = 2715;
constexpr int kTextBackupTip = 1156;
constexpr int kTextVideoTip = 2581;
constexpr int kMediaProtocol = 2;
constexpr uint kPersianLanguage = 0x200000;
constexpr int kGroupRequestType = 123;
constexpr int kDefaultSort = 3;
constexpr int kPageWidth = 928;
// Room beside a whole date and time for the frame and the calendar button.
constexpr int kDateEditPadding = 52;
constexpr int kDateEditMinWidth = 180;
constexpr int kPageHeight = 703;

QString text(int id) { return LoadStringFromID(id); }

FaceOperateObj *faceObjectOf(DeviceIteminfo *dev) { return dev ? qobject_cast<FaceOperateObj *>(dev->m_faceOperate) : nullptr; }

KvRepeatVisitors::Env defaultEnv()
{
    KvRepeatVisitors::Env e;
    e.send = [](DeviceIteminfo *dev, const QJsonObject &request, const QString &path, bool queued) {
        return FaceOperateObj::sendRequest(dev, request, path, KvRepeatVisitors::kMsgType,
                                           KvRepeatVisitors::kRequestTimeoutSec, queued);
    };
    e.isMedia = [](DeviceIteminfo *dev) { return dev && dev->m_realProtocol == kMediaProtocol; };
    e.monthSearch = [](DeviceIteminfo *dev, const QJsonObject &body, qint64 param) {
        if (!dev || !dev->m_httpObj)
            return false;
        dev->m_httpObj->postAPIwithParam("/API/Playback/SearchMonth/Get", body, KvRepeatVisitors::kMonthMsgType, param,
                                         KvRepeatVisitors::kRequestTimeoutSec);
        return true;
    };
    e.message = [](int id, bool success) {
        Msg()->setMsg(LoadStringFromID(id), success, 0, false, KvRepeatVisitors::kMessageMs, true);
    };
    e.startWait = [](QWidget *over, int seconds) {
        if (kvWaitingDialog *w = Model_ServiceLocator::getWaitingDialog())
            w->startWaitForDialg(over, seconds);
    };
    e.stopWait = [] {
        if (kvWaitingDialog *w = Model_ServiceLocator::getWaitingDialog())
            w->stopWaitForDialg();
    };
    e.checkedChannels = [] {
        kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
        return tree ? tree->repeatVisitorsList() : QList<kvChannelData *>();
    };
    return e;
}

QLabel *label(QWidget *parent) { return new QLabel(parent); }

int dateEditWidth(QWidget *edit)
{
    return qMax(kDateEditMinWidth,
                edit->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + kDateEditPadding);
}

QPushButton *pageButton(QWidget *parent)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setFixedSize(16, 16);
    b->setIconSize(QSize(16, 16));
    return b;
}

} // namespace

KvRepeatVisitors::Env &KvRepeatVisitors::env()
{
    static Env e = defaultEnv();
    return e;
}

void KvRepeatVisitors::resetEnv() { env() = defaultEnv(); }

KvRepeatVisitors::KvRepeatVisitors(QWidget *parent) : QFrame(parent)
{
    buildForm();
    init();
    CreateConnect();
}

KvRepeatVisitors::~KvRepeatVisitors()
{
    if (m_pTreeModel)
        m_pTreeModel->clearChkForRepeatVisitors();
    sendStopSearch();
    if (m_pTableModel)
        m_pTableModel->ClearModel();
    closeVisitordialog();
    delete m_pTreeProxy;
    delete m_pTreeDelegate;
}

void KvRepeatVisitors::sendStopSearch()
{
    // Any search started on the device is stopped, also one still in its first step.
    if (!m_pSearchDev)
        return;
    const QJsonObject body{{"msgType", "AI_stopSearchSnapedFaces"},
                           {"data", QJsonObject{{"MsgId", "VMS"}, {"Engine", QJsonArray{0, 1}}}}};
    env().send(m_pSearchDev, body, QStringLiteral("/API/AI/SnapedFaces/StopSearch"), false);
}

void KvRepeatVisitors::buildForm()
{
    resize(kPageWidth, kPageHeight);
    auto *main = new QHBoxLayout(this);
    main->setSpacing(6);
    auto *left = new QVBoxLayout;
    left->setSpacing(10);
    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    main->addLayout(left);
    main->addLayout(right, 2);

    m_FilterEdit = new kvBaseLineEdit(this);
    m_FilterEdit->setObjectName("m_FilterEdit");
    m_FilterEdit->setMinimumHeight(35);
    m_FilterEdit->setClearButtonEnabled(true);
    left->addWidget(m_FilterEdit);
    m_pDeviceTree = new KvTreeView(this);
    m_pDeviceTree->setObjectName("m_pDeviceTree");
    m_pDeviceTree->setMinimumWidth(300);
    left->addWidget(m_pDeviceTree, 1);

    auto *grid = new QGridLayout;
    QLabel *labTime = label(this);
    labTime->setObjectName("m_pLabTime");
    labTime->setText(text(kTextStart));
    m_pDateStart = new KvDateTimeEdit(this);
    m_pDateStart->setObjectName("m_pDateStart");
    m_pDateStart->setMinimumSize(dateEditWidth(m_pDateStart), 35);
    QLabel *labEnd = label(this);
    labEnd->setObjectName("m_pLabEndTime");
    labEnd->setText(text(kTextEnd));
    m_pDateEnd = new KvDateTimeEdit(this);
    m_pDateEnd->setObjectName("m_pDateEnd");
    m_pDateEnd->setMinimumSize(dateEditWidth(m_pDateEnd), 35);
    grid->addWidget(labTime, 0, 0);
    grid->addWidget(m_pDateStart, 0, 2, 1, 3);
    grid->addWidget(labEnd, 1, 0);
    grid->addWidget(m_pDateEnd, 1, 2, 1, 3);

    QLabel *labInterval = label(this);
    labInterval->setObjectName("m_pLabMinInterval");
    labInterval->setText(text(kTextInterval));
    labInterval->setWordWrap(true);
    m_pLineInterval = new kvBaseLineEdit(this);
    m_pLineInterval->setObjectName("m_pLineInterval");
    m_pLineInterval->setMinimumWidth(40);
    m_pLineInterval->setMaximumWidth(60);
    m_pLabSec = label(this);
    m_pLabSec->setText("s");
    auto *intervalBox = new QHBoxLayout;
    intervalBox->addWidget(m_pLineInterval);
    intervalBox->addWidget(m_pLabSec);
    m_pBtnAttributes = new QPushButton(text(kTextAttributes), this);
    m_pBtnAttributes->setObjectName("m_pBtnAttributes");
    grid->addWidget(labInterval, 2, 0, 1, 3);
    grid->addLayout(intervalBox, 2, 3);
    grid->addWidget(m_pBtnAttributes, 2, 4);

    QLabel *labSimilarity = label(this);
    labSimilarity->setObjectName("m_pLabSimilarity");
    labSimilarity->setText(text(kTextSimilarity));
    m_pLineSimilarity = new kvBaseLineEdit(this);
    m_pLineSimilarity->setObjectName("m_pLineSimilarity");
    m_pLineSimilarity->setMaximumWidth(60);
    m_pLabPercent = label(this);
    m_pLabPercent->setText("%");
    auto *similarityBox = new QHBoxLayout;
    similarityBox->addWidget(m_pLineSimilarity);
    similarityBox->addWidget(m_pLabPercent);
    m_pBtnGroup = new QPushButton(text(kTextGroups), this);
    m_pBtnGroup->setObjectName("m_pBtnGroup");
    grid->addWidget(labSimilarity, 3, 0, 1, 3);
    grid->addLayout(similarityBox, 3, 3);
    grid->addWidget(m_pBtnGroup, 3, 4);
    left->addLayout(grid);

    m_pBtnSearch = new QPushButton(text(kTextFilter), this);
    m_pBtnSearch->setObjectName("m_pBtnSearch");
    m_pBtnSearch->setMinimumHeight(35);
    left->addWidget(m_pBtnSearch);

    auto *top = new QHBoxLayout;
    m_pDevname = new KvFaceDevBtn(this);
    m_pDevname->setObjectName("m_pDevname");
    top->addWidget(m_pDevname);
    top->addStretch(1);
    QLabel *labSort = label(this);
    labSort->setText(text(kTextSort));
    m_pComboBox = new KvXPComboBox(this);
    m_pComboBox->setObjectName("m_pComboBox");
    m_pComboBox->setMinimumWidth(150);
    QLabel *labMinimum = label(this);
    labMinimum->setText(text(kTextMinimum));
    m_pLineOccurrences = new kvBaseLineEdit(this);
    m_pLineOccurrences->setObjectName("m_pLineOccurrences");
    m_pLineOccurrences->setMaximumWidth(50);
    m_BtnVideoBackUp = new QToolButton(this);
    m_BtnVideoBackUp->setFixedSize(40, 35);
    m_BtnVideoBackUp->setIconSize(QSize(24, 24));
    m_pBtnBackup = new QToolButton(this);
    m_pBtnBackup->setFixedSize(40, 35);
    m_pBtnBackup->setIconSize(QSize(24, 24));
    top->addWidget(labSort);
    top->addWidget(m_pComboBox);
    top->addWidget(labMinimum);
    top->addWidget(m_pLineOccurrences);
    top->addWidget(m_BtnVideoBackUp);
    top->addWidget(m_pBtnBackup);
    right->addLayout(top);

    m_PicWidget = new QStackedWidget(this);
    m_PicWidget->setObjectName("m_PicWidget");
    m_PicWidget->setMinimumHeight(250);
    for (int page = 0; page < 2; ++page) {
        auto *scroll = new QScrollArea(m_PicWidget);
        scroll->setWidgetResizable(true);
        auto *grid = new KvSearchPicWidget(scroll);
        scroll->setWidget(grid);
        m_PicWidget->addWidget(scroll);
        (page == 0 ? m_pWidPic : m_pDetail) = grid;
    }
    right->addWidget(m_PicWidget, 1);
    applyPictureGrounds(KvAppSettings::instance());

    auto *bar = new QHBoxLayout;
    m_pBtnExit = new KvClientSvgPushBtn(this);
    m_pBtnExit->setFixedSize(36, 36);
    m_pCheckAll = new QCheckBox(text(kTextSelectAll), this);
    m_pBtnFirst = pageButton(this);
    m_pBtnPrev = pageButton(this);
    m_pLinePage = new kvBaseLineEdit(this);
    m_pLinePage->setFixedWidth(50);
    m_pLabPage = label(this);
    m_pBtnNext = pageButton(this);
    m_pBtnLast = pageButton(this);
    bar->addWidget(m_pBtnExit);
    bar->addWidget(m_pCheckAll);
    bar->addStretch(1);
    for (QWidget *w : {static_cast<QWidget *>(m_pBtnFirst), static_cast<QWidget *>(m_pBtnPrev),
                       static_cast<QWidget *>(m_pLinePage), static_cast<QWidget *>(m_pLabPage),
                       static_cast<QWidget *>(m_pBtnNext), static_cast<QWidget *>(m_pBtnLast)})
        bar->addWidget(w);
    right->addLayout(bar);
}

void KvRepeatVisitors::applyPictureGrounds(const KvAppSettings *settings)
{
    // Two editions give the picture areas a fixed ground of their own.
    if (!settings)
        return;
    if (kvIsLook(*settings, KvLook::Gold)) {
        for (int page = 0; page < m_PicWidget->count(); ++page) {
            QWidget *scroll = m_PicWidget->widget(page);
            scroll->setBackgroundRole(QPalette::Window);
            scroll->setStyleSheet(QStringLiteral("background-color: #777777;"));
        }
    } else if (settings->isKestrin) {
        m_pWidPic->setStyleSheet(QStringLiteral(".QWidget{background-color: #4d4d4d;}"));
    }
}

void KvRepeatVisitors::init()
{
    const KvAppSettings *settings = KvAppSettings::instance();
    m_bPersianCalendar = settings && settings->function_customize_LanguageCurrent.value() == kPersianLanguage;
    m_FilterEdit->setPlaceholderText(text(kTextFilter));
    m_pAttributesWidget = new KvAttributesWidget(this);
    m_pAttributesWidget->hide();

    const QDate today = QDate::currentDate();
    m_pDateStart->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    m_pDateEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));

    m_pLineSimilarity->setValidator(new QRegExpValidator(QRegExp("^100|([0-9]{2})$"), m_pLineSimilarity));
    m_pLineSimilarity->setText("50");
    m_pLineInterval->setValidator(new QRegExpValidator(QRegExp("^([0-9]{5})$"), m_pLineInterval));
    m_pLineInterval->setText("0");
    m_pLineOccurrences->setValidator(new QRegExpValidator(QRegExp("^([0-9]{5})$"), m_pLineOccurrences));
    m_pLineOccurrences->setText("1");
    m_pLineOccurrences->installEventFilter(this);
    m_pLinePage->setValidator(new QRegExpValidator(QRegExp("^[1-9]\\d*$"), m_pLinePage));
    m_pLinePage->setText("1");
    m_pLabPage->setText("/1");

    for (int i = 0; i < 4; ++i)
        m_pComboBox->addItem(text(kTextSortFirst + i), i);
    m_pComboBox->setCurrentIndex(kDefaultSort);
    m_nSortIndex = m_pComboBox->currentIndex();
    m_nMinOccurrences = m_pLineOccurrences->text().toInt();

    m_pDevname->hide();
    m_pDevname->hideClose();
    m_pAlarmGrpWidget = new AlarmGrpWidget(this);
    m_pAlarmGrpWidget->setObjectName("AlarmAttendance");
    m_pAlarmGrpWidget->hide();

    // Button pictures are strips of four states (normal, hover, pressed, disabled).
    m_pBtnExit->setIconSize(QSize(36, 36));
    m_pBtnExit->LoadImagePath(ResFun::GetPngResUrlByName("emap/back"), QString(), 4, 2);
    const QList<QPair<QPushButton *, QPair<const char *, int>>> pagers{
        {m_pBtnFirst, {"faceID/first", kTextFirstTip}},
        {m_pBtnPrev, {"faceID/prev", kTextPrevTip}},
        {m_pBtnNext, {"faceID/next", kTextNextTip}},
        {m_pBtnLast, {"faceID/last", kTextLastTip}}};
    for (const auto &p : pagers) {
        static_cast<KvClientSvgPushBtn *>(p.first)->LoadImagePath(ResFun::GetPngResUrlByName(p.second.first),
                                                                  QString(), 4, 2);
        p.first->setToolTip(text(p.second.second));
    }
    m_pBtnBackup->setIcon(QIcon(ResFun::GetPngResUrlByName("Equipmentmanagement/Export")));
    m_pBtnBackup->setObjectName("compareOPBtn");
    m_pBtnBackup->setToolTip(text(kTextBackupTip));
    m_BtnVideoBackUp->setIcon(QIcon(ResFun::GetPngResUrlByName("faceID/ExportFaceRecoed")));
    m_BtnVideoBackUp->setObjectName("compareOPBtn");
    m_BtnVideoBackUp->setToolTip(text(kTextVideoTip));

    m_pTreeModel = Model_ServiceLocator::getGroupModel();
    m_pTreeProxy = new kvTreeModelProxy(true);
    m_pTreeProxy->setRexType(kvTreeModelProxy::rexFaceDevices);
    if (m_pTreeModel)
        m_pTreeProxy->setSourceModel(m_pTreeModel);
    m_pTreeProxy->setDynamicSortFilter(true);
    m_pDeviceTree->setFocusPolicy(Qt::NoFocus);
    m_pDeviceTree->header()->hide();
    m_pDeviceTree->header()->setStretchLastSection(true);
    m_pDeviceTree->setModel(m_pTreeProxy);
    m_pTreeDelegate = new KvRepeatVisitorsDelegate;
    m_pDeviceTree->setItemDelegate(m_pTreeDelegate);

    m_pTableModel = Model_ServiceLocator::getKvRepeatVisitorsTableModel();

    m_pWidPic->setObjectName("ShowPlaybackBtnSearchPicWidget");
    m_pDetail->setObjectName("ShowPlaybackBtnSearchPicWidget");
    m_PicWidget->setCurrentIndex(0);
    for (QWidget *w : {static_cast<QWidget *>(m_pCheckAll), static_cast<QWidget *>(m_pBtnBackup),
                       static_cast<QWidget *>(m_BtnVideoBackUp), static_cast<QWidget *>(m_pBtnExit)})
        w->hide();
    m_pBtnSearch->setEnabled(true);
    m_pBtnGroup->setEnabled(true);
    SetPageBtn(true, false);
    for (QWidget *w : {static_cast<QWidget *>(m_pLabPage), static_cast<QWidget *>(m_pLinePage),
                       static_cast<QWidget *>(m_pBtnFirst), static_cast<QWidget *>(m_pBtnPrev),
                       static_cast<QWidget *>(m_pBtnNext), static_cast<QWidget *>(m_pBtnLast)})
        w->hide();
}

void KvRepeatVisitors::CreateConnect()
{
    if (m_pTreeModel) {
        connect(m_pTreeModel, &kvTreeModel::UpdataRepeatVisitors, this, &KvRepeatVisitors::onDeviceChosen);
        connect(m_pTreeModel, &kvTreeModel::delDevByIDSig, this, &KvRepeatVisitors::delDevByIDSlot);
    }
    connect(m_pComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KvRepeatVisitors::OnComboBoxChanged);
    connect(m_pBtnExit, &QPushButton::clicked, this, &KvRepeatVisitors::OnExitClick);
    connect(m_pBtnSearch, &QPushButton::clicked, this, &KvRepeatVisitors::OnSearchClick);
    connect(m_pBtnGroup, &QPushButton::clicked, this, &KvRepeatVisitors::OnBtnGroupClick);
    for (QPushButton *b : {m_pBtnFirst, m_pBtnPrev, m_pBtnNext, m_pBtnLast})
        connect(b, &QPushButton::clicked, this, &KvRepeatVisitors::OnPageBtnClick);
    connect(m_pCheckAll, &QCheckBox::clicked, this, &KvRepeatVisitors::onCheckAllClicked);
    connect(m_pBtnBackup, &QToolButton::clicked, this, &KvRepeatVisitors::onBackupClicked);
    connect(m_BtnVideoBackUp, &QToolButton::clicked, this, &KvRepeatVisitors::onVideoBackupClicked);
    connect(m_pDetail, &KvSearchPicWidget::picSelReq, this, &KvRepeatVisitors::setSelAllChkBoxStatus);
    connect(m_pDetail, &KvSearchPicWidget::FaceIdShowPlaybackSig, this,
            [this](QVariant uuid) { ShowPlayBackDialog(uuid); });
    connect(m_pWidPic, &KvSearchPicWidget::FaceIdShowPlaybackSig, this, &KvRepeatVisitors::onVisitorClicked);
    connect(m_pWidPic, &KvSearchPicWidget::picDoubleClickReq, this, &KvRepeatVisitors::onVisitorDoubleClicked);
    connect(m_pWidPic, &KvSearchPicWidget::OpenInfoPage, this, &KvRepeatVisitors::OnOpenInfoPageReq);
    connect(m_pWidPic, &KvSearchPicWidget::picSelReq, this, &KvRepeatVisitors::setSelAllChkBoxStatus);
    connect(m_pWidPic, &KvSearchPicWidget::addPicFinish, this, [] { env().stopWait(); });
    connect(m_pDetail, &KvSearchPicWidget::selPicObj, this, &KvRepeatVisitors::onDetailPicSelected);
    connect(m_pAlarmGrpWidget, &AlarmGrpWidget::clickedGroup, this, &KvRepeatVisitors::getGroupId);
    connect(m_pLineOccurrences, &QLineEdit::textChanged, this, &KvRepeatVisitors::OnOccurrencesChanged);
    for (QLineEdit *field : {static_cast<QLineEdit *>(m_pLineSimilarity), static_cast<QLineEdit *>(m_pLineInterval)})
        connect(field, &QLineEdit::textChanged, this, [field](const QString &t) {
            if (t.isEmpty())
                field->setText("0");
        });
    connect(m_pBtnAttributes, &QPushButton::clicked, this, &KvRepeatVisitors::OnAttributeRes);
    connect(m_pDateStart, &KvDateTimeEdit::monthChanged, this, &KvRepeatVisitors::onCalenderDateChange);
    connect(m_pDateEnd, &KvDateTimeEdit::monthChanged, this, &KvRepeatVisitors::onCalenderDateChange);
    connect(m_FilterEdit, &QLineEdit::textChanged, this, &KvRepeatVisitors::SearchFilter);
}

void KvRepeatVisitors::SetPageBtn(bool enable, bool pageEnable)
{
    if (!pageEnable)
        for (QPushButton *b : {m_pBtnFirst, m_pBtnPrev, m_pBtnNext, m_pBtnLast})
            b->setEnabled(false);
    m_pLinePage->setEnabled(pageEnable);
    m_pLabPage->setEnabled(pageEnable);
    for (QWidget *w : {static_cast<QWidget *>(m_pBtnBackup), static_cast<QWidget *>(m_BtnVideoBackUp),
                       static_cast<QWidget *>(m_pLineOccurrences), static_cast<QWidget *>(m_pComboBox),
                       static_cast<QWidget *>(m_pBtnGroup), static_cast<QWidget *>(m_pBtnSearch),
                       static_cast<QWidget *>(m_pDateStart), static_cast<QWidget *>(m_pDateEnd),
                       static_cast<QWidget *>(m_pCheckAll), static_cast<QWidget *>(m_pLineInterval),
                       static_cast<QWidget *>(m_pWidPic), static_cast<QWidget *>(m_pBtnAttributes)})
        w->setEnabled(enable);
    if (!enable)
        m_pLineSimilarity->setEnabled(false);
    else if (m_pCurDev && (m_listSelGrpIds.isEmpty() || env().isMedia(m_pCurDev)))
        m_pLineSimilarity->setEnabled(true);
    if (m_bDetailMode) {
        m_pLineOccurrences->setEnabled(false);
        m_pComboBox->setEnabled(false);
    }
}

void KvRepeatVisitors::closeVisitordialog()
{
    if (!s_dialog)
        return;
    QDialog *d = s_dialog;
    s_dialog = nullptr;
    d->setParent(nullptr);
    delete d;
}

void KvRepeatVisitors::Array_Sort(int kind, QList<KvRepeatVisitorsObj> &list) { kvvisitors::arraySort(kind, list); }

QJsonArray KvRepeatVisitors::ListToArray(QList<uint> &ids) { return kvvisitors::ListToArray(ids); }

void KvRepeatVisitors::onDeviceChosen(DeviceIteminfo *device)
{
    if (!device)
        return;
    m_pDeviceTree->viewport()->update();
    if (device != m_pCurDev) {
        if (m_pCurDev)
            disconnect(m_pCurDev, &DeviceIteminfo::RepeatorMonthSearchReq, this,
                       &KvRepeatVisitors::recvRepeatMonthSearch);
        m_pCurDev = device;
        connect(device, &DeviceIteminfo::RepeatorMonthSearchReq, this, &KvRepeatVisitors::recvRepeatMonthSearch,
                Qt::UniqueConnection);
    }
    m_listSelGrpIds.clear();
    for (const QJsonObject &group : device->m_faceGroups)
        m_listSelGrpIds << group.value("Id").toVariant().toLongLong();
    m_pLineSimilarity->setEnabled(true);
}

void KvRepeatVisitors::OnBtnGroupClick()
{
    if (!m_pCurDev) {
        env().message(kTextNoDevice, false);
        return;
    }
    const QString name = m_pCurDev->m_name;
    if (m_strGrpDevName.isEmpty())
        m_strGrpDevName = name;
    else if (m_strGrpDevName == name)
        m_bGrpDevChanged = false;
    else {
        m_bGrpDevChanged = true;
        m_strGrpDevName = name;
    }
    updateAlarmGrpInfo(m_pCurDev->deviceId());
}

void KvRepeatVisitors::updateAlarmGrpInfo(quint64 deviceId)
{
    if (!m_pCurDev || deviceId != m_pCurDev->deviceId())
        return;
    if (m_pCurDev->m_faceGroups.isEmpty()) {
        FaceOperateObj *shared = Model_ServiceLocator::getFaceOperateObj();
        if (!shared)
            return;
        connect(shared, &FaceOperateObj::updateAlarmGrpReq, this, &KvRepeatVisitors::updateGroup,
                Qt::UniqueConnection);
        shared->getGroupInfo(m_pCurDev, QStringLiteral("FDGroup_getInitGroupConfig_VMS"), kGroupRequestType);
        return;
    }
    m_pAlarmGrpWidget->updateAlarmGrpItem(m_pCurDev->m_faceGroups, true, m_bGrpDevChanged, false, m_listSelGrpIds);
    showGroupPopup();
}

void KvRepeatVisitors::showGroupPopup()
{
    // On the picture area's bottom left, placed once filled (its height
    // follows its rows); the pop-up is a window of its own.
    m_pAlarmGrpWidget->adjustSize();
    const QPoint g = m_PicWidget->mapToGlobal(QPoint(0, 0));
    const QPoint at(g.x(), g.y() + m_PicWidget->height() - m_pAlarmGrpWidget->height());
    m_pAlarmGrpWidget->move(m_pAlarmGrpWidget->isWindow() ? at : mapFromGlobal(at));
    m_pAlarmGrpWidget->show();
    m_pAlarmGrpWidget->raise();
}

void KvRepeatVisitors::updateGroup(quint64 deviceId)
{
    Q_UNUSED(deviceId);
    if (FaceOperateObj *shared = Model_ServiceLocator::getFaceOperateObj())
        disconnect(shared, &FaceOperateObj::updateAlarmGrpReq, this, &KvRepeatVisitors::updateGroup);
    if (!m_pCurDev)
        return;
    if (m_pCurDev->m_faceGroups.isEmpty()) {
        env().message(1186, false);
        return;
    }
    m_listSelGrpIds = m_pCurDev->m_faceGroups.keys();
    m_pAlarmGrpWidget->updateAlarmGrpItem(m_pCurDev->m_faceGroups, true, m_bGrpDevChanged, false, m_listSelGrpIds);
    showGroupPopup();
}

void KvRepeatVisitors::getGroupId(QList<QListWidgetItem *> items)
{
    Q_UNUSED(items);
    // The checked rows by their group ids: two groups may share a name.
    m_listSelGrpIds.clear();
    m_pAlarmGrpWidget->getCheckedItems(m_listSelGrpIds);
    m_listSelGrpIds.removeAll(AlarmGrpWidget::kAllRowId);
    m_pLineSimilarity->setEnabled(m_listSelGrpIds.isEmpty() || (m_pCurDev && env().isMedia(m_pCurDev)));
}

bool KvRepeatVisitors::search_check()
{
    if (!m_pCurDev) {
        env().message(kTextNoChannel, false);
        return false;
    }
    if (!faceObjectOf(m_pCurDev)) {
        env().message(kTextNoFaceObject, false);
        return false;
    }
    if (env().checkedChannels().isEmpty()) {
        env().message(kTextNoChannel, false);
        return false;
    }
    if (m_pDateStart->getDateTime() > m_pDateEnd->getDateTime()) {
        env().message(kTextStartAfterEnd, false);
        return false;
    }
    return true;
}

void KvRepeatVisitors::connectSearchDevice(DeviceIteminfo *device, bool on)
{
    FaceOperateObj *own = faceObjectOf(device);
    if (!own)
        return;
    if (!on) {
        disconnect(own, &FaceOperateObj::Req_Failed, this, &KvRepeatVisitors::On_Req_Failed_Slot);
        disconnect(own, &FaceOperateObj::RepeatVisitor_rsp, this, &KvRepeatVisitors::RepeatVisitor_rspSlot);
        return;
    }
    connect(own, &FaceOperateObj::Req_Failed, this, &KvRepeatVisitors::On_Req_Failed_Slot, Qt::UniqueConnection);
    connect(own, &FaceOperateObj::RepeatVisitor_rsp, this, &KvRepeatVisitors::RepeatVisitor_rspSlot,
            Qt::UniqueConnection);
}

void KvRepeatVisitors::OnSearchClick()
{
    if (!search_check())
        return;
    m_pCheckAll->setChecked(false);
    m_listDetailSelUUIds.clear();
    if (m_pDateStart->getDateTime().msecsTo(m_pDateEnd->getDateTime()) < 1) {
        env().message(kTextEqualTimes, false);
        return;
    }
    clearState();
    if (m_pSearchDev && m_pSearchDev != m_pCurDev)
        connectSearchDevice(m_pSearchDev, false);
    m_pSearchDev = m_pCurDev;
    connectSearchDevice(m_pSearchDev, true);
    m_pDevname->setName(m_pSearchDev->m_name);
    m_pDevname->show();
    const QString name = m_pSearchDev->m_name;
    if (m_strGrpDevName.isEmpty())
        m_strGrpDevName = name;
    else if (m_strGrpDevName == name)
        m_bGrpDevChanged = false;
    else {
        m_bGrpDevChanged = true;
        m_strGrpDevName = name;
    }
    m_bGroupSearch = !m_listSelGrpIds.isEmpty();
    // Every search has its own number: replies of an older one are dropped.
    // The requests still open now are an earlier search's.
    m_nEarlierUnanswered = m_nUnanswered;
    ++m_nSearch;
    if (m_bGroupSearch)
        env().isMedia(m_pSearchDev) ? GetGroupFaceIDs() : getFaceIds();
    else
        StartRepeatVisitorSearch();
    if (m_pLabPage->isHidden())
        for (QWidget *w : {static_cast<QWidget *>(m_pLabPage), static_cast<QWidget *>(m_pLinePage),
                           static_cast<QWidget *>(m_pBtnFirst), static_cast<QWidget *>(m_pBtnPrev),
                           static_cast<QWidget *>(m_pBtnNext), static_cast<QWidget *>(m_pBtnLast)})
            w->show();
    // A step that could not leave has already ended the chain.
    if (!m_pBtnSearch->isEnabled())
        env().startWait(this, kBusySec);
}

void KvRepeatVisitors::clearState()
{
    m_bGroupSearch = false;
    SetPageBtn(false, false);
    if (m_pTableModel && m_pTableModel->rowCount() > 0)
        m_pTableModel->ClearModel();
    m_pWidPic->DelAllPic();
    m_pLabPage->setText("/1");
    m_pLinePage->setText("1");
    m_bVisitorTilesStale = false; // the new search draws its own page
    if (m_bDetailMode) {
        m_bDetailMode = false;
        OnExitClick();
        SetPageBtn(false, false);
    }
    m_nSnapReceived = 0;
    m_nSnapFound = 0;
    m_listFilterUUIds.clear();
    m_listFilterFtIds.clear();
    m_filterIndex.clear();
    m_filterReference = QVariant();
    m_mapVisitors.clear();
    m_mapMatchedUUIds.clear();
    m_bPicClickBusy = false;
}

void KvRepeatVisitors::OnAttributeRes()
{
    const QPoint g = m_pBtnAttributes->mapToGlobal(QPoint(0, 0));
    const QPoint at(g.x() + m_pBtnAttributes->width(),
                    g.y() + m_pBtnAttributes->height() - m_pAttributesWidget->height());
    m_pAttributesWidget->move(m_pAttributesWidget->isWindow() ? at : mapFromGlobal(at));
    m_pAttributesWidget->show();
    m_pAttributesWidget->raise();
}

void KvRepeatVisitors::SearchFilter()
{
    m_pTreeProxy->setRegExp(QRegExp(m_FilterEdit->text(), Qt::CaseInsensitive, QRegExp::Wildcard));
    m_pTreeProxy->invalidate();
    m_pDeviceTree->expandAll();
}

void KvRepeatVisitors::onCalenderDateChange(QDate date)
{
    m_bStartDateSender = sender() == m_pDateStart;
    searchByMonth(date, 1);
}

void KvRepeatVisitors::searchByMonth(QDate date, int mode)
{
    KvDateTimeEdit *edit = m_bStartDateSender ? m_pDateStart : m_pDateEnd;
    if (mode == 1)
        edit->clearAllRecordFlag();
    else
        date = date.addMonths(-1);
    if (env().checkedChannels().isEmpty() || !m_pCurDev)
        return;
    const QJsonObject body{{"version", "1.0"},
                           {"data", QJsonObject{{"channel", QJsonArray()},
                                                {"search_type", "Repeat"},
                                                {"start_date", KvDate::toString(date, "MM/dd/yyyy")},
                                                {"stream_type", "Mainstream"}}}};
    env().monthSearch(m_pCurDev, body, kvvisitors::packMonthContext(date, mode));
}

void KvRepeatVisitors::recvRepeatMonthSearch(int msgType, QJsonObject reply, int status, qint64 param)
{
    Q_UNUSED(msgType);
    QDate date;
    int mode = 0;
    if (status != 0 || !kvvisitors::unpackMonthContext(param, &date, &mode)) {
        qDebug() << "search Repeator month record fail!";
        return;
    }
    if (m_bPersianCalendar && mode == 1)
        searchByMonth(date, 2);
    KvDateTimeEdit *edit = m_bStartDateSender ? m_pDateStart : m_pDateEnd;
    const QJsonArray days = reply.value("data").toObject().value("is_has_rec").toArray();
    for (int i = 1; i <= days.size(); ++i) {
        const QDate day(date.year(), date.month(), i);
        if (days.at(i - 1).toInt() != 0 && day.isValid())
            edit->setRecordFlag(day);
    }
}

void KvRepeatVisitors::ShowPlayBackDialog(QVariant playUUId)
{
    if (m_pTableModel) {
        QList<QJsonObject> records;
        for (auto it = m_mapTableSnaps.cbegin(); it != m_mapTableSnaps.cend(); ++it)
            records << it.value();
        m_pTableModel->setInfo(records, m_pSearchDev);
    }
    auto *content = new KvRepeatVisitorsPlaybackWidget(m_pSearchDev, nullptr);
    auto *dialog = new Dialog_Base(content, text(kTextPlayback), this);
    closeVisitordialog();
    s_dialog = dialog;
    dialog->setWindowModality(Qt::WindowModal);
    dialog->activateWindow();
    dialog->raise();
    content->PlayVideoByUUId(playUUId);
    kvwidgets::runDialog(dialog);
    closeVisitordialog();
}

void KvRepeatVisitors::hideEvent(QHideEvent *event)
{
    if (m_pAlarmGrpWidget)
        m_pAlarmGrpWidget->hide();
    if (m_pAttributesWidget)
        m_pAttributesWidget->hide();
    QFrame::hideEvent(event);
}

bool KvRepeatVisitors::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pLineOccurrences && event->type() == QEvent::FocusOut && m_pLineOccurrences->text().isEmpty()) {
        m_pLineOccurrences->setText("1");
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
