#include "kvAISceneAttendance.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "KvVideoScreenLayout.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvAISceneEnv.h"
#include "kvAISceneScreen.h"
#include "kvAISceneWidgetShow.h"
#include "kvAttendanceSceneCycle.h"
#include "kvBaseLineEdit.h"
#include "kvSelectDeviceLabel.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kAttOneWindow = 0;
constexpr int kAttFourWindows = 1;
constexpr int kAttTextNoDevice = 1694;
constexpr int kAttTextOffline = 1006;
constexpr int kAttTextOnline = 1688;
constexpr int kAttTextNotLoggedIn = 1199;
constexpr int kAttTextMonday = 1553;
constexpr int kAttWideFacePanel = 856;

// The look of the page in each edition.
struct AttendanceLook {
    const char *background;
    const char *layoutButton;
    const char *toolButton;
    const char *groupButton;
    const char *editBackground;
    const char *editText;
    const char *accent;
    const char *nameText;
    const char *nameBackground;
    const char *pageLabel;
    const char *online;
    const char *offline;
};

AttendanceLook lookOf(const kvaiscene::Editions &e)
{
    if (e.coral)
        return {"#f0f0f0", "#f0f0f0", "#f0f0f0", "#2c3742", "#2b3741", "#ffffff", "#fa4616", "#878787", "#182028",
                "#000000", "#fa4616", "#708090"};
    if (e.jade)
        return {"#ffffff", "#ffffff", "#ffffff", "#D3E5DA", "#D3E5DA", "#00b450", "#00b450", "#00b450", "#182028",
                "#00b450", "#00b450", "#708090"};
    if (e.slate)
        return {"rgb(73, 73, 73)", "#182028", "#182028", "#2c3742", "#2b3741", "#ffffff", "#30a0f8", "#ffffff",
                "#182028", "#ffffff", "#30a0f8", "#ff0000"};
    if (e.graphite)
        return {"rgb(83, 83, 83)", "#282828", "#282828", "#282828", "#282828", "#dddddd", "#dddddd", "#dddddd",
                "#282828", "#dddddd", "#dddddd", "#ff0000"};
    if (e.gold)
        return {"rgb(119, 119, 119)", "#182028", "#182028", "#414143", "#414143", "#D2AF1F", "#D2AF1F", "#ffffff",
                "#182028", "#ffffff", "#D2AF1F", "#ff0000"};
    if (e.quarn)
        return {"rgb(24, 32, 40)", "#42545D", "#42545D", "#2c3742", "#2b3741", "#ffffff", "#30a0f8", "#ffffff",
                "#182028", "#ffffff", "#30a0f8", "#ff0000"};
    // The attendance board names the tan, vermilion and red editions sand,
    // flame and ruby: the same editions, with the same colours.
    const char *accent = e.tan         ? "#D3A166"
                         : e.vermilion ? "#f05a24"
                         : e.maroon    ? "#932900"
                         : e.red       ? "#de1f26"
                         : e.violet    ? "#a830fd"
                         : e.tangerine ? "#f36c21"
                         : e.teal      ? "#23a3a4"
                                       : "#30a0f8";
    // Two editions mark the online state in a shade of their own.
    const char *online = e.violet ? "#aa35fd" : e.red ? "#009300" : accent;
    return {"rgb(24, 32, 40)", "#182028", "#182028", "#2c3742", "#2b3741", "#ffffff", accent, "#ffffff",
            e.teal ? "#494949" : "#182028", "#ffffff", online, "#ff0000"};
}

QString png(const char *name) { return ResFun::GetPngResUrlByName(QLatin1String(name)); }

QString buttonStyle(const char *colour)
{
    return QStringLiteral(".QPushButton{background-color: %1; border:none}").arg(QLatin1String(colour));
}

bool loggedInDevice(const DeviceIteminfo *d) { return d && d->m_loginResult == 0; }

FaceOperateObj *ownFaceOperate(DeviceIteminfo *d)
{
    return d ? qobject_cast<FaceOperateObj *>(d->m_faceOperate) : nullptr;
}

QPushButton *squareButton(QWidget *parent, const char *name, int side, bool fixed)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    if (fixed)
        b->setFixedSize(side, side);
    else
        b->setMinimumSize(side, side);
    b->setIconSize(QSize(side, side));
    return b;
}

KvClientSvgPushBtn *pageButton(QWidget *parent, const char *name, int side)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(side, side);
    b->setIconSize(QSize(side, side));
    return b;
}
} // namespace

kvAISceneAttendance::kvAISceneAttendance(QWidget *parent) : QWidget(parent)
{
    m_cycle = new kvAttendanceSceneCycle(this);
    buildForm();
    init();
    createConnect();
}

kvAISceneAttendance::~kvAISceneAttendance()
{
    connectDevice(m_pCurDevice, false);
}

void kvAISceneAttendance::buildForm()
{
    setObjectName(QStringLiteral("kvAISceneAttendance"));
    resize(1135, 698);
    auto *grid6 = new QGridLayout(this);
    grid6->setObjectName(QStringLiteral("gridLayout_6"));
    grid6->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(10);
    grid6->addLayout(row, 0, 0);
    auto *left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("verticalLayout"));
    left->setSpacing(9);

    auto *header = new QHBoxLayout;
    header->setObjectName(QStringLiteral("horizontalLayout"));
    m_pLabCustomName = new kvSelectDeviceLabel(this);
    m_pLabCustomName->setObjectName(QStringLiteral("m_pLabCustomName"));
    m_pLabCustomName->setMinimumSize(250, 40);
    m_pLabStatus = new QLabel(this);
    m_pLabStatus->setObjectName(QStringLiteral("m_pLabStatus"));
    header->addWidget(m_pLabCustomName);
    header->addWidget(m_pLabStatus);
    header->addStretch(1);
    m_pBtnRefresh = squareButton(this, "m_pBtnRefresh", 40, false);
    m_pBtnSearch = squareButton(this, "m_pBtnSearch", 40, false);
    m_pBtnSetup = squareButton(this, "m_pBtnSetup", 40, false);
    for (QPushButton *b : {m_pBtnRefresh, m_pBtnSearch, m_pBtnSetup})
        header->addWidget(b);
    left->addLayout(header);

    auto *clock = new QGridLayout;
    clock->setObjectName(QStringLiteral("gridLayout"));
    clock->setSpacing(0);
    m_pLabTime = new QLabel(this);
    m_pLabTime->setObjectName(QStringLiteral("m_pLabTime"));
    m_pLabDate = new QLabel(this);
    m_pLabDate->setObjectName(QStringLiteral("m_pLabDate"));
    m_pLabWeek = new QLabel(this);
    m_pLabWeek->setObjectName(QStringLiteral("m_pLabWeek"));
    m_pWidAllGroupdata = new kvAIsceneAttendancedata(this, QString());
    m_pWidAllGroupdata->setObjectName(QStringLiteral("m_pWidAllGroupdata"));
    clock->addWidget(m_pLabTime, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    clock->addWidget(m_pLabDate, 0, 1, Qt::AlignLeft | Qt::AlignBottom);
    clock->addWidget(m_pLabWeek, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    clock->addItem(new QSpacerItem(198, 25, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2, 2, 1);
    clock->addWidget(m_pWidAllGroupdata, 0, 3, 2, 1);
    left->addLayout(clock);

    m_pAreaPreview = new QWidget(this);
    m_pAreaPreview->setObjectName(QStringLiteral("widget"));
    auto *grid2 = new QGridLayout(m_pAreaPreview);
    grid2->setObjectName(QStringLiteral("gridLayout_2"));
    grid2->setVerticalSpacing(0);
    grid2->setContentsMargins(9, 16, 9, 9);
    m_pWidPreview = new kvAISceneScreen(m_pAreaPreview);
    m_pWidPreview->setObjectName(QStringLiteral("m_pWidPreview"));
    grid2->addWidget(m_pWidPreview, 0, 0);
    grid2->setRowStretch(0, 1);
    auto *layouts = new QHBoxLayout;
    layouts->setObjectName(QStringLiteral("horizontalLayout_3"));
    layouts->setSpacing(12);
    m_pBtnRayout1 = squareButton(m_pAreaPreview, "m_pBtnRayout1", 40, false);
    m_pBtnRayout4 = squareButton(m_pAreaPreview, "m_pBtnRayout4", 40, false);
    m_pBtnSelectChn = squareButton(m_pAreaPreview, "m_pBtnSelectChn", 40, true);
    for (QPushButton *b : {m_pBtnRayout1, m_pBtnRayout4, m_pBtnSelectChn})
        layouts->addWidget(b);
    layouts->addStretch(1);
    grid2->addLayout(layouts, 1, 0);
    left->addWidget(m_pAreaPreview, 5);

    m_pAreaGroups = new QWidget(this);
    m_pAreaGroups->setObjectName(QStringLiteral("widget_2"));
    auto *groups = new QVBoxLayout(m_pAreaGroups);
    groups->setObjectName(QStringLiteral("verticalLayout_2"));
    groups->setSpacing(0);
    groups->setContentsMargins(9, 18, 9, 0);
    m_pWidGroup = new kvAISceneWidgetShow(m_pAreaGroups);
    m_pWidGroup->setObjectName(QStringLiteral("m_pWidGroup"));
    groups->addWidget(m_pWidGroup, 1);
    auto *groupButtons = new QHBoxLayout;
    groupButtons->setSpacing(3);
    m_pBtnPrve_3 = pageButton(m_pAreaGroups, "m_pBtnPrve_3", 40);
    m_pBtnNext_3 = pageButton(m_pAreaGroups, "m_pBtnNext_3", 40);
    m_pBtnSelectGro = squareButton(m_pAreaGroups, "m_pBtnSelectGro", 40, true);
    groupButtons->addWidget(m_pBtnPrve_3);
    groupButtons->addWidget(m_pBtnNext_3);
    groupButtons->addWidget(m_pBtnSelectGro);
    groupButtons->addStretch(1);
    groups->addLayout(groupButtons);
    left->addWidget(m_pAreaGroups, 3);
    row->addLayout(left, 1);

    m_pAreaFaces = new QWidget(this);
    m_pAreaFaces->setObjectName(QStringLiteral("widget_3"));
    auto *grid5 = new QGridLayout(m_pAreaFaces);
    grid5->setObjectName(QStringLiteral("gridLayout_5"));
    grid5->setContentsMargins(30, 9, 9, 0);
    m_pWidFaceShow = new kvAISceneWidgetShow(m_pAreaFaces);
    m_pWidFaceShow->setObjectName(QStringLiteral("m_pWidFaceShow"));
    grid5->addWidget(m_pWidFaceShow, 0, 0);
    grid5->setRowStretch(0, 1);
    auto *facePages = new QHBoxLayout;
    facePages->setObjectName(QStringLiteral("horizontalLayout_5"));
    facePages->setSpacing(3);
    m_pBtnPrve_2 = pageButton(m_pAreaFaces, "m_pBtnPrve_2", 48);
    m_pEditPage_2 = new kvBaseLineEdit(m_pAreaFaces);
    m_pEditPage_2->setObjectName(QStringLiteral("m_pEditPage_2"));
    m_pEditPage_2->setFixedWidth(36);
    m_pEditPage_2->setMinimumHeight(32);
    m_pEditPage_2->setMaxLength(3);
    m_pLabPage_2 = new QLabel(m_pAreaFaces);
    m_pLabPage_2->setObjectName(QStringLiteral("m_pLabPage_2"));
    m_pBtnNext_2 = pageButton(m_pAreaFaces, "m_pBtnNext_2", 48);
    facePages->addWidget(m_pBtnPrve_2);
    facePages->addWidget(m_pEditPage_2);
    facePages->addWidget(m_pLabPage_2);
    facePages->addWidget(m_pBtnNext_2);
    facePages->addStretch(1);
    grid5->addLayout(facePages, 1, 0);
    row->addWidget(m_pAreaFaces, 1);
}

void kvAISceneAttendance::init()
{
    const kvaiscene::Editions e = kvaiscene::editions();
    const AttendanceLook look = lookOf(e);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(QString::fromLatin1(look.background)));
    setPalette(pal);
    for (QPushButton *b : {m_pBtnRayout1, m_pBtnRayout4})
        b->setStyleSheet(buttonStyle(look.layoutButton));
    m_pBtnRayout1->setIcon(QIcon(png("faceID/layout_1")));
    m_pBtnRayout4->setIcon(QIcon(png("faceID/layout_4-on")));
    m_pBtnRayout1->setToolTip(LoadStringFromID(2740));
    m_pBtnRayout4->setToolTip(LoadStringFromID(2741));
    m_pBtnSelectChn->setToolTip(LoadStringFromID(1631));
    m_pBtnSelectGro->setToolTip(LoadStringFromID(1632));
    for (KvClientSvgPushBtn *b : {m_pBtnPrve_2, m_pBtnPrve_3}) {
        b->setToolTip(LoadStringFromID(958));
        b->LoadImagePath(png("AIScene/action_back"), QString(), 4, 2);
    }
    for (KvClientSvgPushBtn *b : {m_pBtnNext_2, m_pBtnNext_3}) {
        b->setToolTip(LoadStringFromID(959));
        b->LoadImagePath(png("AIScene/action_forward"), QString(), 4, 2);
    }
    for (QPushButton *b : {m_pBtnSearch, m_pBtnSetup, m_pBtnRefresh, m_pBtnSelectGro, m_pBtnSelectChn})
        b->setIconSize(QSize(40, 40));
    for (QPushButton *b : {m_pBtnSearch, m_pBtnSetup, m_pBtnRefresh, m_pBtnSelectChn})
        b->setStyleSheet(buttonStyle(look.toolButton));
    m_pBtnSelectGro->setStyleSheet(buttonStyle(look.groupButton));
    m_pEditPage_2->setStyleSheet(QStringLiteral("background-color: %1; font-size: 12px; color:%2;")
                                     .arg(QLatin1String(look.editBackground), QLatin1String(look.editText)));
    m_pBtnSearch->setIcon(QIcon(png("faceID/attendance_statistic_on")));
    m_pBtnSetup->setIcon(QIcon(png("faceID/attendance_setup_on")));
    m_pBtnSelectGro->setIcon(QIcon(png("faceID/attendance_group")));
    m_pBtnSelectChn->setIcon(QIcon(png("faceID/attendance_channel")));
    m_pBtnRefresh->setIcon(QIcon(png("faceID/attendance_refresh")));
    m_pWidPreview->setIsAtten(true, false);
    applyLayout();
    const QString accent = QLatin1String(look.accent);
    const int small = e.coral || e.jade ? 20 : 25;
    m_pLabTime->setStyleSheet(QStringLiteral("font-size: 50px; color:%1;").arg(accent));
    m_pLabDate->setStyleSheet(QStringLiteral("font-size: 25px; color:%1;").arg(accent));
    m_pLabWeek->setStyleSheet(QStringLiteral("font-size: %1px; color:%2;").arg(small).arg(accent));
    m_pLabCustomName->setStyleSheet(QStringLiteral("font-size: 20px; color:%1; background-color:%2;")
                                        .arg(QLatin1String(look.nameText), QLatin1String(look.nameBackground)));
    m_pLabPage_2->setStyleSheet(QStringLiteral("font-size: 12px; color:%1;").arg(QLatin1String(look.pageLabel)));
    m_pClockTimer = new QTimer(this);
    m_pClockTimer->start(1000);
    m_pEditPage_2->setText(QStringLiteral("1"));
    m_pEditPage_2->installEventFilter(this);
    m_pLabPage_2->setText(QStringLiteral("/1"));
    // Search, setup and refresh are reached from code only.
    m_pBtnSearch->hide();
    m_pBtnRefresh->hide();
    m_pBtnSetup->hide();
    showTime();
}

void kvAISceneAttendance::createConnect()
{
    connect(m_pClockTimer, &QTimer::timeout, this, &kvAISceneAttendance::showTime);
    connect(m_pBtnRayout1, &QPushButton::clicked, this, &kvAISceneAttendance::switchScreenLayout1);
    connect(m_pBtnRayout4, &QPushButton::clicked, this, &kvAISceneAttendance::switchScreenLayout4);
    connect(m_pBtnPrve_2, &QPushButton::clicked, this, &kvAISceneAttendance::onPrveClicked);
    connect(m_pBtnNext_2, &QPushButton::clicked, this, &kvAISceneAttendance::onNextClicked);
    connect(m_pBtnPrve_3, &QPushButton::clicked, this, &kvAISceneAttendance::onDataPrveClicked);
    connect(m_pBtnNext_3, &QPushButton::clicked, this, &kvAISceneAttendance::onDataNextClicked);
    connect(m_pBtnSearch, &QPushButton::clicked, this, &kvAISceneAttendance::onSearchClicked);
    connect(m_pBtnSetup, &QPushButton::clicked, this, &kvAISceneAttendance::onSetupClicked);
    connect(m_pBtnRefresh, &QPushButton::clicked, this, &kvAISceneAttendance::onRefreshClicked);
    connect(m_pLabCustomName, &kvSelectDeviceLabel::setCurDevice, this, &kvAISceneAttendance::curDeviceChange);
    connect(m_pLabCustomName, &kvSelectDeviceLabel::setCurDevStatus, this, &kvAISceneAttendance::setCurDeviceStatus);
    connect(m_pBtnSelectChn, &QPushButton::clicked, this, &kvAISceneAttendance::chooseChannels);
    connect(m_pBtnSelectGro, &QPushButton::clicked, this, &kvAISceneAttendance::chooseGroups);
    if (FaceOperateObj *shared = Model_ServiceLocator::getFaceOperateObj())
        connect(shared, &FaceOperateObj::updateAlarmGrpReq, this, &kvAISceneAttendance::updateGroup);
    if (QObject *ticker = kvaiscene::dayTicker())
        connect(ticker, SIGNAL(timeoutoneday()), this, SLOT(onRefreshClicked()));
    connect(m_cycle, &kvAttendanceSceneCycle::summaryChanged, this,
            [this](int total, int present, int absent) { m_pWidAllGroupdata->setCurData(total, present, absent, -1); });
    connect(m_cycle, &kvAttendanceSceneCycle::groupsChanged, this, &kvAISceneAttendance::showGroups);
    connect(m_cycle, &kvAttendanceSceneCycle::cardsChanged, this, &kvAISceneAttendance::showCards);
    connect(m_cycle, &kvAttendanceSceneCycle::noDevice, this,
            [] { kvaiscene::message(LoadStringFromID(kAttTextNoDevice), false); });
    m_pLabCustomName->setFirstDevice();
}

void kvAISceneAttendance::windowBaseMoveRes() { m_pWidPreview->reMovesize(); }
void kvAISceneAttendance::setDisplaybar(bool shown) { m_pWidPreview->setdisplaybar(shown); }

void kvAISceneAttendance::showTime()
{
    const QDateTime now = kvaiscene::now();
    m_pLabDate->setText(KvDate::display(now.date(), KvDate::DisplayDateFormat(0)));
    // The client's own formatter: QDateTime::toString would write the
    // workstation locale's digits.
    m_pLabTime->setText(KvDateTime::toString(now, QStringLiteral("hh:mm:ss")));
    m_pLabWeek->setText(LoadStringFromID(kAttTextMonday + now.date().dayOfWeek() - 1));
}

void kvAISceneAttendance::connectDevice(DeviceIteminfo *device, bool on)
{
    FaceOperateObj *ops = ownFaceOperate(device);
    if (!ops)
        return;
    if (on) {
        connect(ops, &FaceOperateObj::Attendance_Req, m_cycle, &kvAttendanceSceneCycle::Attendance_rspSlot,
                Qt::UniqueConnection);
        connect(ops, &FaceOperateObj::UpdataAttendancePic, m_cycle,
                &kvAttendanceSceneCycle::curDeviceattendanceChange, Qt::UniqueConnection);
    } else {
        disconnect(ops, &FaceOperateObj::Attendance_Req, m_cycle, &kvAttendanceSceneCycle::Attendance_rspSlot);
        disconnect(ops, &FaceOperateObj::UpdataAttendancePic, m_cycle,
                   &kvAttendanceSceneCycle::curDeviceattendanceChange);
    }
}

void kvAISceneAttendance::clearBoard()
{
    m_pWidGroup->clearRayout();
    m_pWidFaceShow->clearRayout();
    m_pWidAllGroupdata->setCurData(0, 0, 0, -1);
    m_pLabPage_2->setText(QStringLiteral("/1"));
    m_pEditPage_2->setText(QStringLiteral("1"));
    m_cycle->clearCards();
    m_cycle->m_groupList.clear();
}

void kvAISceneAttendance::curDeviceChange(DeviceIteminfo *device)
{
    if (device == m_pCurDevice) {
        if (!device) {
            m_pLabCustomName->clear();
            m_pLabCustomName->addItem(LoadStringFromID(kAttTextNoDevice));
            m_pLabCustomName->setCurrentIndex(0);
        }
        return;
    }
    connectDevice(m_pCurDevice, false);
    m_pCurDevice = device;
    m_cycle->setDevice(device);
    m_bApplied = false;
    if (device) {
        m_pLabCustomName->clear();
        m_pLabCustomName->addItem(device->m_name);
        m_pLabCustomName->setCurrentIndex(0);
        m_pLabPage_2->setText(QStringLiteral("/1"));
        m_pEditPage_2->setText(QStringLiteral("1"));
    }
    if (!loggedInDevice(device)) {
        setCurDeviceStatus();
        clearBoard();
        m_channels.clear();
        m_pWidPreview->setChannelVideo({});
        return;
    }
    applyLoggedIn(device);
}

void kvAISceneAttendance::applyLoggedIn(DeviceIteminfo *device)
{
    m_bApplied = true;
    m_bLayout4 = true;
    setCurDeviceStatus();
    Model_ServiceLocator::s_IsGetPersonnelManagement = false;
    KvAppSettings *settings = KvAppSettings::instance();
    if (QSettings *stored = settings ? KvAppSettingItemBase::settings() : nullptr)
        stored->setValue(settings->deviceid_sceneAttendance.key, qint64(device->m_id));
    connectDevice(device, true);
    m_cycle->clearCards();
    m_cycle->m_groupList.clear();
    onRefreshClicked();
    m_pBtnRayout1->setIcon(QIcon(png("faceID/layout_1")));
    m_pBtnRayout4->setIcon(QIcon(png("faceID/layout_4-on")));
}

void kvAISceneAttendance::setCurDeviceStatus()
{
    const AttendanceLook look = lookOf(kvaiscene::editions());
    const bool online = loggedInDevice(m_pCurDevice);
    m_pLabStatus->setText(LoadStringFromID(online ? kAttTextOnline : kAttTextOffline));
    m_pLabStatus->setStyleSheet(
        QStringLiteral("font-size: 30px; color:%1;").arg(QLatin1String(online ? look.online : look.offline)));
    // A device chosen while logged out (the stored one, at start-up) gets its
    // scene once it has logged in: else it would show online, empty, all run.
    if (online && !m_bApplied)
        applyLoggedIn(m_pCurDevice);
}

void kvAISceneAttendance::applyPageSizes(int facePanelWidth, const QSize &screenArea)
{
    if (facePanelWidth < kAttWideFacePanel) {
        m_nFacesPerPage = 6;
        m_nGroupsPerPage = 4;
    } else {
        m_nFacesPerPage = 12;
        m_nGroupsPerPage = screenArea.width() < 1920 || screenArea.height() < 1040 ? 6 : 9;
    }
    if (!m_cycle->m_picInfos.isEmpty())
        showCards();
    if (!m_cycle->m_groupList.isEmpty())
        showGroupPage(0);
}

void kvAISceneAttendance::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const QScreen *screen = QGuiApplication::primaryScreen();
    applyPageSizes(m_pWidFaceShow->width(), screen ? screen->availableGeometry().size() : QSize());
    update();
}

void kvAISceneAttendance::showCards()
{
    m_nFacePageCount = m_cycle->facePageCount(m_nFacesPerPage);
    m_pEditPage_2->setText(QStringLiteral("1"));
    m_pLabPage_2->setText(QStringLiteral("/%1").arg(qMax(1, m_nFacePageCount)));
    m_pWidFaceShow->AddImagePic(m_cycle->facePage(1, m_nFacesPerPage));
    m_pWidFaceShow->curdutyTimeChange(m_cycle->m_OnDutyTime, m_cycle->m_OffDutyTime);
}

void kvAISceneAttendance::showGroups()
{
    if (!m_cycle->m_groupList.isEmpty())
        showGroupPage(0);
}

void kvAISceneAttendance::showFacePage(int page)
{
    m_pEditPage_2->setText(QString::number(page));
    m_pWidFaceShow->AddImagePic(m_cycle->facePage(page, m_nFacesPerPage));
}

void kvAISceneAttendance::showGroupPage(int index)
{
    m_nGroupPageIndex = index;
    m_pWidGroup->AddGroupData(m_cycle->m_groupList.mid(index * m_nGroupsPerPage, m_nGroupsPerPage));
}

int kvAISceneAttendance::editPage() const { return m_pEditPage_2->text().toInt(); }

void kvAISceneAttendance::onPrveClicked()
{
    const int k = qMin(editPage(), m_nFacePageCount);
    if (k <= 1 || m_cycle->m_picInfos.isEmpty())
        return;
    showFacePage(k - 1);
}

void kvAISceneAttendance::onNextClicked()
{
    int k = editPage();
    if (k > m_nFacePageCount)
        k = m_nFacePageCount - 1;
    if (k == m_nFacePageCount || m_nFacePageCount == 0 || k < 1)
        return;
    showFacePage(k + 1);
}

void kvAISceneAttendance::onDataPrveClicked()
{
    if (m_nGroupPageIndex == 0 || m_cycle->m_groupList.isEmpty())
        return;
    showGroupPage(m_nGroupPageIndex - 1);
}

void kvAISceneAttendance::onDataNextClicked()
{
    if ((m_nGroupPageIndex + 1) * m_nGroupsPerPage >= m_cycle->m_groupList.size())
        return;
    showGroupPage(m_nGroupPageIndex + 1);
}

bool kvAISceneAttendance::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pEditPage_2 && event->type() == QEvent::KeyPress && m_nFacePageCount != 0) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            showFacePage(qBound(1, editPage(), m_nFacePageCount));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void kvAISceneAttendance::applyLayout()
{
    if (KvVideoScreenLayout *layout =
            KvVideoScreenLayoutManager::instance()->getLayout(m_bLayout4 ? kAttFourWindows : kAttOneWindow))
        m_pWidPreview->setLayout(*layout);
}

void kvAISceneAttendance::switchScreenLayout1()
{
    if (!m_bLayout4) {
        m_pWidPreview->nextScreenPage();
        return;
    }
    m_bLayout4 = false;
    applyLayout();
    m_pBtnRayout1->setIcon(QIcon(png("faceID/layout_1-on")));
    m_pBtnRayout4->setIcon(QIcon(png("faceID/layout_4")));
}

void kvAISceneAttendance::switchScreenLayout4()
{
    if (m_bLayout4) {
        m_pWidPreview->nextScreenPage();
        return;
    }
    m_bLayout4 = true;
    applyLayout();
    m_pBtnRayout1->setIcon(QIcon(png("faceID/layout_1")));
    m_pBtnRayout4->setIcon(QIcon(png("faceID/layout_4-on")));
}

void kvAISceneAttendance::onSearchClicked()
{
    if (!m_pCurDevice)
        kvaiscene::message(LoadStringFromID(kAttTextNoDevice), false);
    else if (!loggedInDevice(m_pCurDevice))
        kvaiscene::message(LoadStringFromID(kAttTextNotLoggedIn), false);
    else
        emit toSearchWidget(m_pCurDevice);
}

void kvAISceneAttendance::onSetupClicked()
{
    if (!m_pCurDevice)
        kvaiscene::message(LoadStringFromID(kAttTextNoDevice), false);
    else if (!loggedInDevice(m_pCurDevice))
        kvaiscene::message(LoadStringFromID(kAttTextNotLoggedIn), false);
    else
        emit toSetupWidget(m_pCurDevice);
}

void kvAISceneAttendance::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const std::pair<QWidget *, const char *> backdrops[] = {{m_pAreaGroups, "faceID/attendance_table"},
                                                           {m_pAreaPreview, "faceID/attendance_preview"},
                                                           {m_pAreaFaces, "faceID/attendance_picShow"}};
    for (const auto &b : backdrops) {
        const QPixmap picture(ResFun::GetSvgResUrlByName(QLatin1String(b.second)));
        if (!picture.isNull())
            p.drawPixmap(QRect(b.first->mapTo(this, QPoint(0, 0)), b.first->size()), picture);
    }
    p.end();
    QWidget::paintEvent(event);
}
