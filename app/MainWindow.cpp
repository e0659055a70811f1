/*
 * Runs the client's main window: it opens pages as tabs, shows the alarm band at the bottom,
 * answers hot keys, and saves, restores and closes the windows. Page requests go by number through
 * openSubWindow(), which looks up the key and title, has createPage() build the page and lets
 * openPage() add it as a tab; isPageExist() finds it again by that key. The login type splits many
 * paths: account login has a home page and sub windows, direct device login a fixed set of tabs.
 * Closing runs through closeWindowRespone() and finalClose().
 */
#include "KvSwitchServices.h"
#include "MainWindow.h"

#include "KvAppAlarmRecording.h"
#include "KvAppLocalRecording.h"
#include "kvLocalDiskMng.h"
#include "kvLocalRecordPage.h"
#include "KvSplashScreen.h"
#include "repairRecFile.h"

#include "KvRemoteConfig.h"

#include <QVBoxLayout>

#include "KvAppAlarmEngine.h"
#include "CXmlLanguage.h"
#include "DataBaseWrap.h"
#include "Dialog_Base.h"
#include "GlobalArg.h"
#include "KvAppPaths.h"
#include "KvAppSettings.h"
#include "KvCloseFlash.h"
#include "DeviceIteminfo.h"
#include "KvDevParamWrap.h"
#include "KvDialogRunner.h"
#include "KvEquipmentModel.h"
#include "KvEmapPage.h"
#include "KvEquipmentmanagement.h"
#include "KvClock.h"
#include "KvHomepage.h"
#include "KvImageButtons.h"
#include "KvLog.h"
#include "KvScreenWindow.h"
#include "KvStatusBar.h"
#include "KvMonitorManage.h"
#include "KvShellFiles.h"
#include "KvDbExportFile.h"
#include "KvShellServices.h"
#include "KvFaceConfig.h"
#include "kvDataAnalysis.h"
#include "KvShellWidgets.h"
#include "KvStartup.h"
#include "KvPreview.h"
#include "KvVideoScreen.h"
#include "KvVideoScreenLayout.h"
#include "KvWindowStatus.h"
#include "kvWebPage.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "alarm_tablemodel.h"
#include "TitleBar.h"
#include "Widget_Alarm_Event.h"
#include "Widget_LocalPlayback.h"
#include "Widget_Playback.h"
#include "Dialog_Alarm.h"
#include "kvDevThread.h"
#include "devBase.h"
#include "KvCustomEvent.h"
#include "kvDoublecheckPross.h"
#include "kvWizardWidget.h"
#include "kvAIScene.h"
#include "customlayout/kvcustomcutwidget.h"
#include "Widget_Menu_OpenVideo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopWidget>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>

bool MainWindow::s_bOpenPreview = false;
// Set by the two restart functions and not reset here. closeEvent() then accepts a close without
// asking, and OnStopWait() hands it to the exit scripts as their restart flag.
bool MainWindow::s_simpleLogout = false;
QList<QWidget *> MainWindow::m_TopWidgetList;
// A child of the window that created it, so Qt deletes it with that window; the destructor clears
// this shared pointer so that the static dialog watch does not use a dead timer.
QTimer *MainWindow::m_RaiseMacWidgetTimer = nullptr;
Dialog_Base *MainWindow::m_LocalVideoPlay = nullptr;

namespace {
constexpr int kSplashMinimumMs = 4001;
constexpr int kSplashMaximumMs = 600000;
constexpr int kEventSliceMs = 100;
constexpr int kMessageMs = 3000;
constexpr int kDialogRaiseMs = 1000;
constexpr int kAiSceneDelayMs = 100;
constexpr int kStartWizardDelayMs = 600;
constexpr int kDiskFullRepeatSecs = 12;
constexpr int kAlarmBarHeight = 30;
constexpr int kUrgentListTitleText = 60;
constexpr int kUrgentListTop = 58;
constexpr int kAlarmListHeight = 230;
constexpr int kLiveView = 0;
constexpr int kRemotePlayback = 1;
constexpr int kCarId = 14;
constexpr int kAiScene = 20;
enum TextId {
    kAlarmText = 4, kCloseTitleText = 107, kLiveTitleText = 131, kCloseText = 203, kLiveLimitText = 292,
    kDeviceRightText = 297, kHomeText = 1041, kDiskFullText = 1130, kRecordPageText = 1361,
    kNoDataAnalysisText = 1751, kNoAiConfigText = 1752, kAiSceneTitleText = 1531, kPlayerTitleText = 2273,
    kTolvaCruiseText = 2625, kOverloadText = 2957, kStartWizardTitleText = 2612, kRemoteSettingText = 216,
};

// The position in the table is the page's number, used by openSubWindow(), createPage() and the
// hot keys, so a new entry goes at the end together with a raised kPageCount. Numbers 14 and 20
// have no icon, and neither becomes a tab through openSubWindow(): the first is refused and the
// second opens as a window of its own.
const KvPageEntry kPages[MainWindow::kPageCount] = {
    {QStringLiteral("Mainview"), QStringLiteral("home/Header/MainViewTab"), 131},
    {QStringLiteral("Remote_PlayBack"), QStringLiteral("home/Header/RemotePBTab"), 213},
    {QStringLiteral("Local_PlayBack"), QStringLiteral("home/Header/LocalPBTab"), 626},
    {QStringLiteral("Local_Log"), QStringLiteral("home/Header/LogTab"), 369},
    {QStringLiteral("File_Management"), QStringLiteral("home/Header/FileTab"), 627},
    {QStringLiteral("Face_ID"), QStringLiteral("home/Header/HumanTab"), 628},
    {QStringLiteral("Device_Management"), QStringLiteral("home/Header/DeviceTab"), 843},
    {QStringLiteral("Alarm_Config"), QStringLiteral("home/Header/AlarmConfigTab"), 629},
    {QStringLiteral("Cruise_Setting"), QStringLiteral("home/Header/CruiseTab"), 630},
    {QStringLiteral("Account_Management"), QStringLiteral("home/Header/AccountTab"), 631},
    {QStringLiteral("Local_Record"), QStringLiteral("home/Header/RecordTab"), 1042},
    {QStringLiteral("System_Config"), QStringLiteral("home/Header/SystemTab"), 276},
    {QStringLiteral("Intelligent_Search"), QStringLiteral("home/Header/IntelligentTab"), 632},
    {QStringLiteral("Emap_Config"), QStringLiteral("home/Header/MapTab"), 1126},
    {QStringLiteral("Car_ID"), QString(), 0},
    {QStringLiteral("AI_Search"), QStringLiteral("home/Header/AI_Search"), 1529},
    {QStringLiteral("Face_Attendance"), QStringLiteral("home/Header/Attendance"), 1159},
    {QStringLiteral("Repeat_Visitors"), QStringLiteral("home/Header/Repeat_Visitors"), 1160},
    {QStringLiteral("Face_Config"), QStringLiteral("home/Header/FaceTab"), 1393},
    {QStringLiteral("Data_Analysis"), QStringLiteral("home/Header/Data_Analysis"), 1530},
    {QStringLiteral("AI_Scene"), QString(), 1531},
    {QStringLiteral("Topology_Management"), QStringLiteral("home/Header/TopologyTab"), 1699},
    {QStringLiteral("Emap_View"), QStringLiteral("home/Header/MapViewTab"), 2336},
};

const KvAppSettings &editions()
{
    static KvAppSettings none;
    const KvAppSettings *s = KvAppSettings::instance();
    return s ? *s : none;
}

// Type 0 is the account login; this code treats other values as a direct device login, apart from
// hideUnsupportedAlarmGroups(), which asks for exactly type 1.
bool localAccount() { return Model_ServiceLocator::kv_nLoginType == 0; }

QString tabIcon(const QString &name) { return ResFun::GetPngResUrlByName(name, true, QStringLiteral("svg")); }

void saveBmp(const QString &name, QBuffer &buffer)
{
    buffer.open(QIODevice::WriteOnly);
    QImage(ResFun::GetBmpResUrlByName(name, true)).save(&buffer, "BMP");
    buffer.close();
}
} // namespace

KvPageEntry MainWindow::pageEntry(int kind)
{
    // An unknown number gives an empty entry; openSubWindow() sees the empty key and opens
    // nothing, so a bad number does not read past the table.
    if (kind < 0 || kind >= kPageCount)
        return {};
    KvPageEntry e = kPages[kind];
    if (kind == 8 && editions().isTolva)
        e.titleId = kTolvaCruiseText;
    return e;
}

// The order matters: CreateConnection() uses the home page from CreateWidget() and the alarm bar,
// list and dock from CreateLayout(), so it comes after both. Restoring the windows opens live
// pages through createPage(), and a changed geometry can reach resizeEvent(), which places the
// dock if it is already there.
MainWindow::MainWindow(QWidget *parent) : KvWindBase(parent, false)
{
    m_closeAllowed = true;
    m_TopWidgetList.clear();
    if (!s_mainwindow)
        s_mainwindow = this;
    InitWindows();
    CreateWidget();
    CreateLayout();
    restoreWindowsStatus();
    CreateConnection();
    SetStyle();
    for (int i = 0; i < kPageCount; ++i)
        m_pageKeys[i] = kPages[i].key;
    saveBmp(QStringLiteral("common/Loading"), m_loadingPicture);
    saveBmp(QStringLiteral("common/normal"), m_normalPicture);
    // The P2P helper's status reports arrive as event 1051.
    devBase::registP2PNetStatus(this);
}

MainWindow::~MainWindow()
{
    devBase::unregistP2PNetStatus(this);
    // The urgent list may belong to another window, so it is deleted just when this one is its
    // parent; the pointer is cleared with it, because CreateLayout() builds a new list when it
    // finds null.
    if (Alarmdialog && Alarmdialog->parentWidget() == this) {
        delete Alarmdialog;
        Alarmdialog = nullptr;
    }
    if (m_LocalVideoPlay) {
        m_LocalVideoPlay->setParent(nullptr);
        delete m_LocalVideoPlay;
        m_LocalVideoPlay = nullptr;
    }
    delete m_aiScene.data();
    if (m_RaiseMacWidgetTimer && m_RaiseMacWidgetTimer->parent() == this)
        m_RaiseMacWidgetTimer = nullptr;
    kvReleaseDeviceLibraries();
    OnStopWait();
}

void MainWindow::InitWindows()
{
    m_serviceState = false;
    // In account login the services are ready once the record files cut off
    // by the last run have their times; in direct device login at once.
    if (!m_repair) {
        m_repair = new repairRecFile(this);
        if (localAccount()) {
            if (auto *splash = qobject_cast<KvSplashScreen *>(Model_ServiceLocator::getStartSplashScreen())) {
                connect(m_repair, &repairRecFile::repairNullFsCount, splash, &KvSplashScreen::updateRepairLocalRecFiles);
                connect(m_repair, &repairRecFile::repairCurNullFsNumber, splash,
                        &KvSplashScreen::updateCurRepairLocalRecFile);
            }
            connect(m_repair, &repairRecFile::sendRepairFishToUI, this, [this] { m_serviceState = true; });
        }
        // Told once, on the main window, whenever start-up gets there.
        connect(m_repair, &repairRecFile::recordingsRecovered, this,
                [this](const QStringList &recovered, const QStringList &waiting, const QMap<QString, QString> &toldAs) {
                    m_recoveredNotice = kvcutrec::message(recovered, waiting, toldAs);
                    m_recoveredTitle = kvcutrec::messageTitle(recovered, waiting);
                    showRecoveredNotice();
                });
        // A direct device login records into the same index (its live
        // view's manual recordings) and has no start-up load to wait for:
        // what the last run, of either login, left cut off is finished and
        // indexed now. The newest day table's pass stays the account login's.
        if (!localAccount())
            m_repair->recoverCutRecordings();
    }
    // Scheduled recording: the record folders' disk scan and the engine's cycle.
    // A direct device login records nothing by schedule, but its picture and
    // video folders are watched all the same.
    if (localAccount())
        kvapplocalrec::start();
    else
        kvapplocalrec::startDiskWatch();
    if (kvLocalDiskMng *disks = kvapplocalrec::disks())
        connect(disks, &kvLocalDiskMng::diskFullReq, this, &MainWindow::diskFullMessage, Qt::UniqueConnection);
    m_aiSceneTimer = new QTimer(this);
    m_aiSceneTimer->setSingleShot(true);
    m_aiSceneTimer->setInterval(kAiSceneDelayMs);
    connect(m_aiSceneTimer, &QTimer::timeout, this, &MainWindow::timeout);
}

void MainWindow::CreateWidget()
{
    // Account login starts with just the home page, and further pages come on request. A direct
    // device login opens its fixed tabs now, in this order: live view, page 11, remote settings,
    // and playback last when the device supports an SD card.
    if (localAccount()) {
        m_homePage = new KvHomepage(this);
        addTab(m_homePage, tabIcon(QStringLiteral("home/Header/HomeTab")), tabIcon(QStringLiteral("home/Header/HomeTab_on")),
               LoadStringFromID(kHomeText));
    } else {
        auto open = [this](int kind) {
            const KvPageEntry e = pageEntry(kind);
            if (!isPageExist(e.key))
                openPage(createPage(kind), e.key, e.icon, e.icon + QStringLiteral("_on"), LoadStringFromID(e.titleId));
        };
        // A device with an SD card records on it: its playback page comes too.
        DeviceIteminfo *device = Model_ServiceLocator::getDevForDevLogin();
        const bool sdCard = device && device->m_paramWrap && device->m_paramWrap->isIPCSupportSDCard();
        open(kLiveView);
        open(11);
        openRemoteSettingPage();
        if (sdCard)
            open(kRemotePlayback);
        m_pTitleBar->setCurrentIndex(0);
    }
    createfiledialog();
    // From here selPage() reacts to tab changes. While the tabs above are being added it returns
    // at once, so the device gets no login or web page start for a tab that is shown only in
    // passing.
    m_widgetsCreated = true;
    kvcustomcutwidget::ImportInfo();
}

void MainWindow::createfiledialog()
{
    if (m_LocalVideoPlay)
        return;
    auto *player = new Widget_Menu_OpenVideo(nullptr, nullptr);
    m_LocalVideoPlay = new Dialog_Base(player, LoadStringFromID(kPlayerTitleText), this, false, 0);
    connect(m_LocalVideoPlay, &Dialog_Base::sendCloseReq, player, &Widget_Menu_OpenVideo::closeRsp,
            Qt::UniqueConnection);
    m_LocalVideoPlay->setTitleIcon(QStringLiteral("common/CustomDialog/info_player"));
    m_LocalVideoPlay->setWindowModality(Qt::WindowModal);
}

void MainWindow::CreateLayout()
{
    m_alarmBar = new Widget_StatusBar(false, true, nullptr);
    m_alarmEvents = new Widget_Alarm_Event(this);
    Widget_Alarm_Event::setVideoOpener([](const QString &path) { MainWindow::openVideo(path); });
    m_alarmDock = new KvDockWidget(this);
    // The windows know the dock by this name: it is never destroyed with a
    // tab, its tab has no close button and it finds its way back here.
    m_alarmDock->setObjectName(QStringLiteral("alarm"));
    // The status bar serves as the dock's title bar and the event list as its content. With the
    // list hidden the dock is a band of 30 pixels along the bottom: in a window 800 high it starts
    // at 770.
    m_alarmDock->setTitleBarWidget(m_alarmBar);
    m_alarmDock->setWidget(m_alarmEvents);
    m_alarmEvents->hide();
    m_alarmDock->setGeometry(0, height() - kAlarmBarHeight, width(), kAlarmBarHeight);
    m_alarmDock->raise();
    m_alarmDock->activateWindow();
    if (!Alarmdialog) {
        Alarmdialog = new Dialog_Alarm(LoadStringFromID(kUrgentListTitleText), this);
        placeUrgentAlarm();
        Alarmdialog->hide();
        connect(Alarmdialog, &Dialog_Alarm::urgentAlarmSig, m_alarmBar, &Widget_StatusBar::StartUrgentFlash,
                Qt::UniqueConnection);
        connect(m_alarmBar, &Widget_StatusBar::OpenUrgentAlarm, Alarmdialog, &Dialog_Alarm::openAlarmlist,
                Qt::UniqueConnection);
    }
}

void MainWindow::placeUrgentAlarm()
{
    // Puts the list against the right edge with one pixel to spare: in a window 1920 wide, a list
    // 400 wide starts at 1519. In an account login resizeEvent() calls this again, since the
    // position is worked out from the width and does not follow the edge by itself.
    if (Alarmdialog)
        Alarmdialog->move(width() - Alarmdialog->width() - 1, kUrgentListTop);
}

void MainWindow::CreateConnection()
{
    if (m_homePage) {
        connect(m_homePage, &KvHomepage::openPageRequest, this, qOverload<int>(&MainWindow::openSubWindow));
        connect(this, &MainWindow::resizeBtnsReq, m_homePage, &KvHomepage::resizeBtnsRsp);
    }
    connect(this, &MainWindow::HideIoAlarm, m_alarmEvents, &Widget_Alarm_Event::SetHideIoAlarm);
    connect(this, &MainWindow::HidePirAlarm, m_alarmEvents, &Widget_Alarm_Event::SetHidePirAlarm);
    // Comes after the two links above: the method reports through those signals, and a signal sent
    // before its link exists is lost.
    hideUnsupportedAlarmGroups();
    connect(m_alarmBar, &Widget_StatusBar::AlarmClicked, this, &MainWindow::btnAlarmClicked);
    connect(m_alarmBar, &Widget_StatusBar::HideClicked, this, &MainWindow::btnHideClicked);
    connect(m_alarmBar, &Widget_StatusBar::MaxClicked, this, &MainWindow::btnMaxClicked);
    connect(m_alarmBar, &Widget_StatusBar::ClearClicked, this, &MainWindow::btnClearClicked);
    connect(m_alarmBar, &Widget_StatusBar::AlarmSoundClicked, this, &MainWindow::btnAlarmSoundClicked);
    connect(m_alarmBar, &Widget_StatusBar::RestoreClicked, this, &MainWindow::btnRestoreClicked);
    connect(m_alarmBar, &Widget_StatusBar::AlarmPopupClicked, this, &MainWindow::btnAlarmPopupClicked);
    connect(this, &KvWindBase::closeWindowRequest, this, qOverload<>(&MainWindow::closeWindowRespone));
    connect(this, &KvWindBase::moveAlarmBar, this, &MainWindow::setAlarmPos);
    connect(this, &KvWindBase::setAlarmEvent, this, &MainWindow::setAlarmEventSlot);
    connect(this, &KvWindBase::RestoreClickedAlarm, this, &MainWindow::btnRestoreClicked);
    connect(m_pTitleBar, &TitleBar::lockApp, this, &MainWindow::LockResponse);
    connect(this, &KvWindBase::mAppUnlock, this, &MainWindow::UnlockResponse);
    connect(m_alarmDock, &KvDockWidget::hide, m_alarmBar, &Widget_StatusBar::setAutoHide);
    // The playback page of a direct device login was opened before the alarm
    // bar existed: its smart search reaches the bar from here.
    if (!localAccount())
        if (auto *playback = qobject_cast<Widget_Playback *>(isPageExist(QStringLiteral("Remote_PlayBack"))))
            connect(playback, &Widget_Playback::smartPlayBackSig, m_alarmBar, &Widget_StatusBar::smartPalyBackResp,
                    Qt::UniqueConnection);
    // Created stopped: addordeletetopwidget() starts it when a dialog is added and stops it when
    // the list is empty again.
    m_RaiseMacWidgetTimer = new QTimer(this);
    m_RaiseMacWidgetTimer->setInterval(kDialogRaiseMs);
    connect(m_RaiseMacWidgetTimer, &QTimer::timeout, &MainWindow::DetectWidget);
    if (localAccount())
        connect(m_pTitleBar->monitor(), &MonitorManage::curResourceStatus, this, &MainWindow::resourceManagementSlot);
}

QWidget *MainWindow::createPage(int kind)
{
    // A creator registered for the number builds the page. Without one, or when it returns null,
    // an empty page with the entry's title takes its place, so callers get a widget in each case
    // and need no null check.
    if (KvShellServices::PageCreator creator = KvShellServices::instance()->pageCreator(kind))
        if (QWidget *page = creator(this))
            return page;
    return new KvEmptyPage(LoadStringFromID(pageEntry(kind).titleId), this);
}

void MainWindow::openPage(QWidget *page, const QString &key, const QString &icon, const QString &iconOn,
                          const QString &title)
{
    if (!page)
        return;
    // The name is set before the tab is added, because isPageExist(), the sound switching and
    // saveWindowsStatus() tell pages apart by it, and adding the tab may already make the page
    // current.
    page->setObjectName(key);
    // The page's parent decides which window takes the tab, so the caller sets the parent first;
    // restoreWindowsStatus() does so for pages of sub windows. A page whose parent is not a
    // KvWindBase is not opened.
    auto *window = qobject_cast<KvWindBase *>(page->parentWidget());
    if (!window)
        return;
    window->addTab(page, tabIcon(icon), tabIcon(iconOn), title);
    // The list takes the page only once it is found in the stack; saveWindowsStatus() goes through
    // this list and would otherwise save a page that has no tab.
    if (window->pageStack()->indexOf(page) >= 0)
        m_pPages.append(page);
}

QObject *MainWindow::isPageExist(const QString &key)
{
    // The main window's own stack comes first, then the list, which also holds pages of the sub
    // windows. With several live views open, the one returned is thus the first in this window if
    // it has one.
    for (int i = 0; i < m_pPageStack->count(); ++i)
        if (m_pPageStack->widget(i)->objectName() == key)
            return m_pPageStack->widget(i);
    for (QWidget *page : qAsConst(m_pPages))
        if (page->objectName() == key)
            return page;
    return nullptr;
}

void MainWindow::showPage(QWidget *page)
{
    // A page can sit in a sub window, so the window is asked of the page: window() gives the
    // top-level widget around it, and the tab and stack switched are that window's.
    auto *window = qobject_cast<KvWindBase *>(page->window());
    if (!window)
        return;
    if (window == this && !isHidden()) {
        raise();
        show();
    }
    window->titleBar()->setCurrentByData(QVariant::fromValue(static_cast<void *>(page)));
    window->pageStack()->setCurrentWidget(page);
}

void MainWindow::openSubWindow(int kind, bool reuse)
{
    const KvPageEntry entry = pageEntry(kind);
    if (entry.key.isEmpty() || kind == kCarId)
        return;
    // The scene is a window of its own, not a tab. An open one is kept and brought to the front by
    // the timer; the request then ends here.
    if (kind == kAiScene) {
        if (!m_aiScene) {
            auto *scene = new kvAIScene(nullptr);
            scene->setWindowTitle(LoadStringFromID(kAiSceneTitleText));
            // The window is still inside its close event: it goes once that
            // returns, and the next opening builds a new one.
            connect(scene, &kvAIScene::closewidget, this, [this, scene] {
                if (m_aiScene == scene)
                    m_aiScene = nullptr;
                scene->hide();
                scene->deleteLater();
            });
            m_aiScene = scene;
        }
        // Starting a running single-shot timer begins its 100 ms anew, so several quick requests
        // bring the scene up once.
        m_aiSceneTimer->start();
        return;
    }
    // A page other than the live view exists once and is just brought forward. A live view is
    // reused when the caller asks for it and this window holds one; otherwise another is opened,
    // until the limit is reached and the existing one is shown instead. For example, hot-key
    // function 1 passes reuse as true and gets the open view, while a call with false adds a
    // second.
    if (auto *open = qobject_cast<QWidget *>(isPageExist(entry.key))) {
        const bool live = entry.key == QLatin1String("Mainview");
        if (!live || (reuse && m_pPageStack->indexOf(open) >= 0) || isBeyondPreViewNum()) {
            showPage(open);
            return;
        }
    }
    // Local recording opens only with a record folder to record into.
    if (kind == kvLocalRecordSchedule::kPageNumber && !kvapplocalrec::ensureRecordFolder(this))
        return;
    // Reached with no live view to show, since an open one was brought forward above at the limit;
    // the operator gets a message instead.
    if (kind == kLiveView && isBeyondPreViewNum()) {
        KvShellServices::message(LoadStringFromID(kLiveLimitText), kMessageMs);
        return;
    }
    openPage(createPage(kind), entry.key, entry.icon, entry.icon + QStringLiteral("_on"),
             LoadStringFromID(entry.titleId));
}

void MainWindow::quickOpen(int kind, bool allowed, int refusedText)
{
    if (!allowed) {
        KvShellServices::message(LoadStringFromID(refusedText), kMessageMs);
        return;
    }
    openSubWindow(kind, true);
}

void MainWindow::quickOpenAISearch(DeviceIteminfo *device)
{
    if (!KvShellServices::instance()->rights().dataAnalyze) {
        KvShellServices::message(LoadStringFromID(kNoDataAnalysisText), kMessageMs);
        return;
    }
    // openSubWindow() returns nothing, and createPage() may have put an empty page under this key,
    // so the page is looked up and cast before the device is set on it.
    openSubWindow(kvDataAnalysis::kPageNumber, true);
    // The attendance scene asks for that device's attendance records.
    if (auto *page = qobject_cast<kvDataAnalysis *>(isPageExist(QStringLiteral("Data_Analysis")))) {
        page->onAttendanceBtnClicked();
        page->quickSetCurDevice(device);
    }
}

void MainWindow::quickOpenAIConfig(DeviceIteminfo *device)
{
    // Without the right nothing opens and an open page is left as it is.
    if (!KvShellServices::instance()->rights().aiConfig) {
        KvShellServices::message(LoadStringFromID(kNoAiConfigText), kMessageMs);
        return;
    }
    openSubWindow(KvFaceConfig::kPageNumber, true);
    if (auto *page = qobject_cast<KvFaceConfig *>(isPageExist(QStringLiteral("Face_Config")))) {
        page->quickOpenPage();
        page->setBaseCurDev(device);
    }
}

void MainWindow::SetListViewChannelName(QList<kvChannelData *> channels)
{
    if (localAccount())
        return;
    if (auto *live = qobject_cast<KvPreview *>(isPageExist(QStringLiteral("Mainview"))))
        live->updataListChnName(channels);
}

void MainWindow::OpenAlarmConfigPage()
{
    if (!localAccount())
        return;
    openSubWindow(7, true);
}

void MainWindow::timeout()
{
    if (!m_aiScene)
        return;
    m_aiScene->activateWindow();
    m_aiScene->raise();
    m_aiScene->setFocus();
    // Where no window manager answers the maximise request the window takes
    // the screen's free area itself; a window already maximised is left be.
    if (!(m_aiScene->windowState() & Qt::WindowMaximized))
        kvwidgets::fitFramedWindowToScreen(m_aiScene);
    m_aiScene->showMaximized();
}

void MainWindow::selPage(QWidget *page, int)
{
    if (!m_widgetsCreated || !page || localAccount())
        return;
    const bool web = page == isPageExist(QStringLiteral("Remote_Setting"));
    if (web) {
        if (DeviceIteminfo *device = Model_ServiceLocator::getDevForDevLogin()) {
            // The page loads after the new login over HTTP.
            if (KvRemoteConfig::loginOverHttpFirst(device))
                return;
            KvRemoteConfig::startRemoteSettingPage(device, device->m_customerId);
        }
    }
    // The device's streams go to the page now shown: playback stops.
    if (web || page == isPageExist(QStringLiteral("Mainview")))
        if (auto *playback = qobject_cast<Widget_Playback *>(isPageExist(QStringLiteral("Remote_PlayBack"))))
            playback->stopAllPlayBack(false);
}

void MainWindow::openRemoteSettingPage()
{
    // The host takes this window as parent, which openPage() needs, and is registered with
    // KvRemoteConfig before its tab appears. Its key is not in the page table, so openSubWindow()
    // cannot reach it by number.
    auto *host = new QWidget(this);
    host->setObjectName(QStringLiteral("Remote_Setting"));
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    KvRemoteConfig::setRemoteSettingHost(host);
    openPage(host, QStringLiteral("Remote_Setting"), QStringLiteral("home/Header/DeviceTab"),
             QStringLiteral("home/Header/DeviceTab_on"), LoadStringFromID(kRemoteSettingText));
}

QBuffer *MainWindow::getImage(int which) { return which == 0 ? &m_loadingPicture : &m_normalPicture; }

// Set by the end of the record file repair (account login) or by the end of
// the start-up load (direct device login), never by the registry alone.
bool MainWindow::getServiceState() const { return m_serviceState; }

void MainWindow::customEvent(QEvent *event)
{
    const int type = int(event->type());
    if (type == int(CustomEventType::P2PNetStatus)) {
        // After the helper came back ("success" in a later report) the devices
        // reconnect through it; the first report after start is only recorded.
        const QString status = static_cast<QDevDataEvent *>(event)->text;
        // The first report, even a success, finds the stored text empty and is just kept. A later
        // one containing the word resets P2P through the device model, or on the one device logged
        // in directly.
        if (!m_lastP2pStatus.isEmpty() && status.contains(QLatin1String("success"))) {
            if (localAccount()) {
                if (KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel())
                    devices->resetP2PNet();
            } else if (DeviceIteminfo *device = Model_ServiceLocator::getDevForDevLogin()) {
                device->resetP2PNet();
            }
        }
        m_lastP2pStatus = status;
        return;
    }
    // QEvent::User is 1000, so the sum is kStartupLoadedEvent itself. In an account login the
    // finished load only starts the repair, and readiness comes with the repair's signal;
    // otherwise the client is ready now.
    if (type == QEvent::User + (kStartupLoadedEvent - 1000)) {
        if (m_repair && localAccount())
            m_repair->repairLocalRecFiles();
        else
            m_serviceState = true;
    }
}

void MainWindow::diskFullMessage(const QString &disk)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kv::clock().wallMs());
    // A warning within 12 seconds of the last one shown is dropped, and a dropped one does not
    // move the time: shown at second 0, dropped at 11, shown again at 12. The time does not depend
    // on the disk, so a second disk's warning is held back too.
    if (m_lastDiskFull.isValid() && m_lastDiskFull.secsTo(now) < kDiskFullRepeatSecs)
        return;
    KvShellServices::message(kvLocalDiskMng::diskFullText(disk), kMessageMs);
    m_lastDiskFull = now;
}

// ---- dialog watch ------------------------------------------------------------------------

void MainWindow::addordeletetopwidget(QWidget *w, bool add)
{
    // The list works as a stack: DetectWidget() looks at its last entry, the one added latest. The
    // timer runs while there is something to watch, and the first entry starts it.
    if (add) {
        qInfo() << "add DetectWidget:" << w;
        m_TopWidgetList.append(w);
        if (m_RaiseMacWidgetTimer && !m_RaiseMacWidgetTimer->isActive()) {
            qInfo() << "m_RaiseMacWidgetTimer start";
            m_RaiseMacWidgetTimer->start();
        }
        return;
    }
    qInfo() << "remove DetectWidget:" << w;
    m_TopWidgetList.removeOne(w);
    if (!m_TopWidgetList.isEmpty()) {
        DetectWidget();
    } else if (m_RaiseMacWidgetTimer && m_RaiseMacWidgetTimer->isActive()) {
        qInfo() << "m_RaiseMacWidgetTimer stop";
        m_RaiseMacWidgetTimer->stop();
    }
}

bool MainWindow::dialogWatchRunning() { return m_RaiseMacWidgetTimer && m_RaiseMacWidgetTimer->isActive(); }

void MainWindow::DetectWidget()
{
    qInfo() << "m_RaiseMacWidgetTimer runing";
    if (m_TopWidgetList.isEmpty() || !m_TopWidgetList.last())
        return;
    QWidget *w = m_TopWidgetList.last();
    // A content is raised with its dialog frame; a window of its own (a file
    // chooser, which has its asker as parent) is raised itself: raising its
    // parent put the asking window over the chooser.
    QWidget *top = w->window();
    // A modal window opened from it (the chooser's "file not found" box)
    // stays above it: raised under the box, the chooser looks frozen.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != top && modal->isVisible()) {
        // Climbs the box's parents until one lies in the watched window. If none does, the box
        // belongs to something else and the watched window is raised after all.
        for (QWidget *up = modal->parentWidget(); up; up = up->parentWidget()) {
            if (up->window() == top) {
                top = modal;
                break;
            }
        }
    }
    if (top != w) {
        qInfo() << "dialog DetectWidget000:" << top;
        top->activateWindow();
        top->raise();
        qInfo() << "dialog DetectWidget111:" << top;
    } else {
        w->activateWindow();
        w->raise();
        qInfo() << "QFileDialog DetectWidget:" << w;
    }
    qInfo() << "MainWindow DetectWidget333:" << w;
}

void MainWindow::LockResponse()
{
    // m_locked makes keyPressEvent() ignore hot keys; the dock and the home page's buttons are
    // disabled as well, since they take clicks rather than keys. UnlockResponse() undoes the same
    // three.
    m_locked = true;
    m_alarmDock->setEnabled(false);
    if (localAccount() && m_homePage)
        m_homePage->SetBtnDisable(true);
}

void MainWindow::UnlockResponse()
{
    m_locked = false;
    m_alarmDock->setEnabled(true);
    if (localAccount() && m_homePage)
        m_homePage->SetBtnDisable(false);
}

void MainWindow::openVideo(const QString &path)
{
    if (!path.isEmpty())
        OpenLocalPlayer(path);
}

void MainWindow::OpenLocalPlayer(const QString &path)
{
    if (!m_LocalVideoPlay)
        return;
    // The file is set before exec(), which does not return until the dialog closes. With an empty
    // path the dialog opens with the player as it was left.
    if (!path.isEmpty())
        if (auto *player = qobject_cast<Widget_Menu_OpenVideo *>(m_LocalVideoPlay->contentWidget()))
            player->setFileName(path, true);
    m_LocalVideoPlay->activateWindow();
    m_LocalVideoPlay->raise();
    m_LocalVideoPlay->exec();
}

// ---- hot keys and the alarm area -------------------------------------------------------------

void MainWindow::InitHotKeyBindValue(QMap<int, int> &map)
{
    if (const KvAppSettings *s = KvAppSettings::instance())
        map = kvshell::hotKeyBindings(*s);
}

void MainWindow::SwitchFunc(int function)
{
    // Works on the shared main window, not on the one that got the key, and does nothing in a
    // direct device login or for a number outside the hot-key functions.
    auto *main = qobject_cast<MainWindow *>(s_mainwindow);
    if (!main || !localAccount() || function < 0 || function >= kvshell::kHotKeyFunctions)
        return;
    // The case numbers are hot-key functions, not page numbers; the two differ for instance in
    // case 2, which opens page 1, and case 3, which opens page 11.
    switch (function) {
    case 0: emit main->MAXWindowHotKeyReq(); break;
    case 1: main->openSubWindow(0, true); break;
    case 2: main->openSubWindow(1, true); break;
    case 3: main->openSubWindow(11, true); break;
    case 4: main->m_alarmBar->btnMaxClicked(); break;
    case 5: main->openSubWindow(8, true); break;
    case 6:
        if (KvShellServices::instance()->rights().device)
            main->openSubWindow(6, true);
        else
            KvShellServices::message(LoadStringFromID(kDeviceRightText), kMessageMs);
        break;
    case 7: main->m_pTitleBar->openlock(); break;
    case 8: main->m_pTitleBar->switchUser(); break;
    case 9: main->m_alarmBar->btnAlarmSoundClicked(); break;
    case 10:
        // Opening is refused when ensureRecordFolder() returns false. No such page may then be
        // found, and the operator gets a message instead of a schedule being switched.
        main->openSubWindow(10, true);
        // The schedule switch belongs to the local recording page.
        if (auto *page = qobject_cast<kvLocalRecordSchedule *>(main->isPageExist(QStringLiteral("Local_Record"))))
            page->OpenOrCloseRecordSchedule();
        else
            KvShellServices::message(LoadStringFromID(kRecordPageText), kMessageMs);
        break;
    default: break;
    }
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (m_locked)
        return;
    QMap<int, int> map;
    InitHotKeyBindValue(map);
    const int function = kvshell::resolveHotKey(event->key(), int(event->modifiers()), map);
    if (function != kvshell::kNoHotKey)
        SwitchFunc(function);
}

void MainWindow::btnHideClicked(bool hide)
{
    const int w = width();
    const int h = height();
    // Folds the list to the band or opens it over the page. At a window height of 800 the folded
    // dock starts at 769 and is 30 high; the open one starts at 570 and reaches the bottom edge,
    // 230 high.
    if (hide) {
        m_alarmDock->setGeometry(0, h - 31, w, kAlarmBarHeight);
        m_alarmEvents->hide();
    } else {
        m_alarmDock->setGeometry(0, h - kAlarmListHeight, w, kAlarmListHeight);
        m_alarmEvents->setWidgetShow(false);
        m_alarmEvents->show();
    }
    m_alarmDock->raise();
    hideUnsupportedAlarmGroups();
    if (localAccount())
        placeUrgentAlarm();
}

void MainWindow::btnMaxClicked()
{
    // Moves the dock from the bottom band into a tab right after the current one. Once it sits in
    // the page stack, resizeEvent() no longer places it as a band and btnRestoreClicked() finds it
    // there.
    m_alarmBar->setButtonVisiable(false);
    m_alarmBar->m_bTab = true;
    m_alarmEvents->setWidgetShow(true);
    hideUnsupportedAlarmGroups();
    m_alarmEvents->show();
    m_pCentralFrame->layout()->setContentsMargins(0, 0, 0, 0);
    insertTab(m_pTitleBar->currentIndex() + 1, m_alarmDock, tabIcon(QStringLiteral("home/Header/AlarmTab")),
              tabIcon(QStringLiteral("home/Header/AlarmTab_on")), LoadStringFromID(kAlarmText), true);
    if (localAccount())
        placeUrgentAlarm();
}

void MainWindow::btnRestoreClicked()
{
    if (m_pPageStack->indexOf(m_alarmDock) >= 0) {
        for (int i = 0; i < m_pTitleBar->count(); ++i)
            if (m_pTitleBar->getData(i).value<void *>() == m_alarmDock)
                removeTab(i);
    }
    m_alarmEvents->setWidgetShow(false);
}

void MainWindow::hideUnsupportedAlarmGroups()
{
    // Device abilities matter in a direct login alone. Without a device or its parameters nothing
    // is known yet, so both groups stay as they are.
    if (Model_ServiceLocator::kv_nLoginType != 1)
        return;
    const DeviceIteminfo *device = Model_ServiceLocator::getDevForDevLogin();
    if (!device || !device->m_paramWrap)
        return;
    if (!device->m_paramWrap->isSupportIOAlarm())
        emit HideIoAlarm();
    if (!device->m_paramWrap->isSupportPir())
        emit HidePirAlarm();
}

void MainWindow::btnClearClicked()
{
    alarm_tablemodel::getATModel()->clearList();
    m_alarmEvents->updateDetails(nullptr);
}

void MainWindow::setAlarmEventSlot(bool on) { m_alarmBar->hideRestore(on); }

void MainWindow::setAlarmPos()
{
    // The alarm list came back from its tab to the band at the bottom.
    if (localAccount())
        placeUrgentAlarm();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    KvWindBase::resizeEvent(event);
    const int w = width();
    const int h = height();
    // A dock shown as a tab or held by another parent is left alone; as a band it keeps its height
    // and moves to the new bottom edge. At a window height of 1000, a dock 230 high starts at 770.
    // The null check also covers a resize before CreateLayout() has run.
    if (m_alarmDock && m_pPageStack->indexOf(m_alarmDock) < 0 && m_alarmDock->parentWidget() == this) {
        const int dockHeight = m_alarmDock->height();
        m_alarmDock->setGeometry(0, h - dockHeight, w, dockHeight);
        m_alarmDock->raise();
    }
    // The pages get the height less the 30 pixels of the band, so the folded band has its own
    // room: 1050 of 1080.
    m_pCentralFrame->setFixedHeight(h - kAlarmBarHeight);
    if (localAccount())
        placeUrgentAlarm();
    // A window of 1920 by 1080 gives a web area of 1918 by 992. The size goes out twice, as a
    // property for a page that starts later and as a signal for one already running.
    m_webWidth = w - 2;
    m_webHeight = h - 88;
    // The device web page reads it when its page starts.
    setProperty(kvWebPage::kWebPageAreaProperty, QSize(m_webWidth, m_webHeight));
    // Each resize clears the maximised state, so code that maximises the window has to set the
    // state after the new size has arrived.
    m_bMaximized = false;
    m_pTitleBar->showMaxBtn();
    emit WebPageSizeChange(m_webWidth, m_webHeight);
}

void MainWindow::setLiveWindowSource(std::function<QList<kvshell::LiveWindowState>()> source,
                                     std::function<void(const QList<int> &)> stop)
{
    m_liveWindows = std::move(source);
    m_stopLiveWindow = std::move(stop);
}

bool MainWindow::liveViewShowsOneWindow()
{
    // The first live page found, showing the table's first layout (also while
    // one of its windows is enlarged to the whole grid).
    auto *live = qobject_cast<KvPreview *>(isPageExist(QStringLiteral("Mainview")));
    const KvVideoScreenLayoutManager *layouts = KvVideoScreenLayoutManager::instance();
    return live && live->grid() && layouts && live->grid()->currentLayout() == layouts->getLayout(0);
}

void MainWindow::resourceManagementSlot(int cpu, int gpu)
{
    const KvAppSettings *s = KvAppSettings::instance();
    // 85 applies when there are no settings. report() returns both the windows to stop and the
    // number of messages, and nothing is stopped unless it names a window and a stop function is
    // set.
    const int threshold = s ? s->gen_cpuThreshold.value() : 85;
    const bool single = liveViewShowsOneWindow();
    const QList<kvshell::LiveWindowState> windows = m_liveWindows ? m_liveWindows() : QList<kvshell::LiveWindowState>();
    const kvshell::OverloadAction action = m_overload.report(cpu, gpu, threshold, single, windows);
    if (!action.stop.isEmpty() && m_stopLiveWindow)
        m_stopLiveWindow(action.stop);
    for (int i = 0; i < action.messages; ++i)
        KvShellServices::message(LoadStringFromID(kOverloadText), kMessageMs);
}

// ---- start-up ---------------------------------------------------------------------------

void MainWindow::WaitForSplashsreen()
{
    // Readiness from before this call does not count: the flag is cleared, so it has to be set
    // again while this loop runs.
    m_serviceState = false;
    const qint64 start = kv::clock().monotonicMs();
    const int minimum = kv::scaledMs(kSplashMinimumMs);
    const int maximum = kv::scaledMs(kSplashMaximumMs);
    for (;;) {
        const qint64 elapsed = kv::clock().monotonicMs() - start;
        // Ends when the services are ready and the minimum has passed, or at the maximum in either
        // case. With unscaled times, ready at 2000 ms still waits until 4001, ready at 7000 ends
        // there, and ten minutes is the limit.
        if ((getServiceState() && elapsed >= minimum) || elapsed >= maximum)
            return;
        // Events are handled inside the loop because the signals and events that set the flag
        // arrive through it; a plain sleep would wait until the limit.
        QCoreApplication::processEvents(QEventLoop::AllEvents, kEventSliceMs);
        // Sleeps 10 ms a round, less near the minimum: at 3995 of 4001 it sleeps 6, and past the
        // minimum 1 ms.
        QThread::msleep(qMin<qint64>(10, qMax<qint64>(1, minimum - elapsed)));
    }
}

void MainWindow::onShowctrl()
{
    m_alarmBar->setPopVisiable(true);
    const KvAppSettings *settings = KvAppSettings::instance();
    // The rest is for the Tolva edition in an account login: with devices the live view opens by
    // itself, without them the wizard comes after 600 ms.
    if (!settings || !settings->isTolva || !localAccount())
        return;
    KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel();
    if (devices && !devices->devices().isEmpty()) {
        openSubWindow(0, true);
        QObject *live = isPageExist(QStringLiteral("Mainview"));
        // The method is looked up by its signature first, since the page may be of another class
        // without it; the text must match the normalised declaration, without extra spaces, to be
        // found.
        if (live && live->metaObject()->indexOfMethod("AutoOpenPreview(bool,DeviceIteminfo*)") >= 0)
            QMetaObject::invokeMethod(live, "AutoOpenPreview", Q_ARG(bool, false),
                                      Q_ARG(DeviceIteminfo *, nullptr));
        return;
    }
    QTimer::singleShot(kv::scaledMs(kStartWizardDelayMs), this, &MainWindow::showStartWizard);
}

void MainWindow::showStartWizard()
{
    Dialog_Base dialog(new kvWizardWidget, LoadStringFromID(kStartWizardTitleText), this, true, 0);
    dialog.activateWindow();
    dialog.raise();
    const int result = kvwidgets::runDialog(&dialog);
    if (result != kvWizardWidget::kResultSearch && result != kvWizardWidget::kResultManual)
        return;
    openSubWindow(6, true);
    if (auto *page = qobject_cast<KvEquipmentmanagement *>(isPageExist(QStringLiteral("Device_Management"))))
        page->OpenWizard(result == kvWizardWidget::kResultSearch);
}

void MainWindow::showMaxReq()
{
    show();
    for (KvWindBase *w : qAsConst(m_subWindows))
        w->show();
    qInfo() << "main window shown";
    showRecoveredNotice();
}

void MainWindow::showRecoveredNotice()
{
    // Called when the repair reports and again when the window is shown; whichever comes second
    // finds both a text and a visible window. The text is cleared before the box opens, so it is
    // told once.
    if (m_recoveredNotice.isEmpty() || !isVisible())
        return;
    qInfo() << "recovered recordings told:" << m_recoveredNotice;
    // A list does not fit the short messages: a box the operator closes,
    // opened once start-up has returned.
    const QString text = m_recoveredNotice;
    const QString title = m_recoveredTitle;
    m_recoveredNotice.clear();
    QTimer::singleShot(0, this, [this, text, title] { kvshell::notice(text, title, this); });
}

// ---- window status -------------------------------------------------------------------------

void MainWindow::saveWindowsStatus()
{
    auto record = [](KvWindBase *w, bool main) {
        WindowStatus s;
        s.windowGeometry = w->normalGeometry();
        s.isFullScreen = w->isMaximizedState();
        s.isCurWindow = w->isActiveWindow();
        s.isMainWindow = main;
        s.maxTabIndex = w->titleBar()->count() - 1;
        return s;
    };
    QList<WindowStatus> list{record(this, true)};
    // A direct device login keeps the pages stored in the file, as the save merges just the main
    // window's figures, so no pages are gathered.
    if (!localAccount()) {
        Widget_Status::saveWidgetsStatus(list);
        return;
    }
    // windows and list run in step, index for index, with this window at 0: the pages below find
    // their window's record by the window's position. A window met twice is therefore skipped in
    // both.
    QList<KvWindBase *> windows{this};
    for (KvWindBase *w : qAsConst(m_subWindows)) {
        if (windows.contains(w))
            continue;
        windows << w;
        list << record(w, !w->isSubWindow());
    }
    for (int j = 0; j < m_pPages.size(); ++j) {
        QWidget *page = m_pPages[j];
        if (page->objectName() != QLatin1String("Mainview"))
            continue;
        auto *window = qobject_cast<KvWindBase *>(page->window());
        const int w = windows.indexOf(window);
        if (w < 0)
            continue;
        ViewStatus view;
        const int current = window->titleBar()->currentIndex();
        view.isCurView = window->titleBar()->getData(current).value<void *>() == page;
        view.order = j;
        view.mainViewName = window->titleBar()->getViewTitleName(page);
        MainViewStatus grid;
        if (auto *live = qobject_cast<KvPreview *>(page)) {
            // The state is taken while the screen is still open, so the streams shown now are what
            // the next start gets.
            live->getLastStatus(grid);
            live->closeScreen();
        }
        view.mainViews << grid;
        view.viewType = 1;
        list[w].views << view;
    }
    Widget_Status::saveWidgetsStatus(list);
}

void MainWindow::restoreWindowsStatus()
{
    if (editions().isTolva)
        return;
    const QList<WindowStatus> list = Widget_Status::readWidgetsStatus();
    // No stored windows, as at a first start or with no status file, opens the window maximised.
    if (list.isEmpty()) {
        maxWindowRespone();
        return;
    }
    QList<QRect> screens;
    for (QScreen *s : QGuiApplication::screens())
        screens << s->geometry();
    const QRect defaultScreen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    auto applyGeometry = [&](KvWindBase *w, const WindowStatus &s) {
        const kvshell::PlacedGeometry g =
            kvshell::placeRestoredWindow(s.windowGeometry, s.isFullScreen, defaultScreen, screens);
        // The placed rectangle becomes the normal size before maximising, so that leaving the
        // maximised state can return to it.
        w->setGeometry(g.rect);
        w->setNormalRect(w->geometry());
        if (g.maximise)
            w->maxWindowRespone();
    };
    for (const WindowStatus &s : list) {
        if (!localAccount()) {
            if (s.isMainWindow)
                applyGeometry(this, s);
            continue;
        }
        KvWindBase *window = this;
        if (!s.isMainWindow) {
            window = new KvWindBase(nullptr, true);
            window->setSubWindowFlag();
            m_subWindows.append(window);
        }
        applyGeometry(window, s);
        int lastCurrent = -1;
        for (int v = 0; v < s.views.size(); ++v) {
            const ViewStatus &view = s.views[v];
            if (view.viewType != 1)
                continue;
            auto *page = createPage(kLiveView);
            // createPage() gives this window as parent; for a sub window's page it is changed
            // before openPage(), which adds the tab to the parent's window.
            page->setParent(window);
            const QString title = view.mainViewName.isEmpty() ? LoadStringFromID(kLiveTitleText) : view.mainViewName;
            openPage(page, QStringLiteral("Mainview"), QStringLiteral("home/Header/MainViewTab"),
                     QStringLiteral("home/Header/MainViewTab_on"), title);
            s_bOpenPreview = true;
            // Every stored state of the page, in order; the client writes one.
            if (auto *live = qobject_cast<KvPreview *>(page)) {
                for (MainViewStatus grid : view.mainViews)
                    live->restoreLastStatus(grid);
            }
            if (view.isCurView)
                lastCurrent = v;
        }
        // The formula counts from the far end: a later view stands further left, and in the main
        // window one tab, the home page, stands before them. With 3 views, the current one being
        // view 0, the main window selects tab 3 and a sub window tab 2; with none marked current,
        // tab 0.
        const int n = s.views.size();
        int index = 0;
        if (lastCurrent >= 0)
            index = s.isMainWindow ? n - lastCurrent : n - lastCurrent - 1;
        window->titleBar()->setCurrentIndex(index);
    }
    // Sub windows without any page are of no use.
    const QList<KvWindBase *> subs = m_subWindows;
    for (KvWindBase *w : subs) {
        if (w->titleBar()->count() == 0) {
            m_subWindows.removeAll(w);
            w->deleteLater();
        }
    }
}

// ---- close, logout, restart -------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent *event)
{
    // While m_closeAllowed is true, a close request is refused and becomes the question or, in a
    // direct device login, an immediate shutdown. closeWindowRespone() sets it to false, so the
    // close() that finalClose() sends at the end is accepted.
    if (s_simpleLogout || !m_closeAllowed) {
        event->accept();
        return;
    }
    event->ignore();
    if (!localAccount()) {
        m_closeAllowed = false;
        closeWindowRespone(false);
        return;
    }
    // 0 means the operator agreed; with another answer the event stays ignored and the window
    // open.
    if (kvshell::confirm(LoadStringFromID(kCloseText), LoadStringFromID(kCloseTitleText), false, nullptr) == 0) {
        m_closeAllowed = false;
        closeWindowRespone(false);
    }
}

// The order follows from what each step still needs: pages save while the databases are open, the
// engines stop and write their rows, then the connections are released and a staged import can
// replace the files. Only after that are the device sessions ended and the closing screen shown,
// whose signal leads to finalClose().
void MainWindow::closeWindowRespone(bool restart)
{
    // No alarm is drained into a closing window.
    kvappalarm::stopIntake();
    m_closeAllowed = false;
    saveWindowsStatus();
    // Open pages end their work while the databases are still there: local
    // playback stops, the e-map editors commit what they hold, the face
    // configuration saves.
    if (auto *local = qobject_cast<Widget_LocalPlayback *>(isPageExist(QStringLiteral("Local_PlayBack")))) {
        local->stopAllPlayBack(true);
        local->closeVideos();
    }
    if (auto *emap = qobject_cast<KvEmapPage *>(isPageExist(QStringLiteral("Emap_Config"))))
        emap->savedata();
    if (auto *remote = qobject_cast<Widget_Playback *>(isPageExist(QStringLiteral("Remote_PlayBack"))))
        remote->closeVideos();
    if (auto *face = qobject_cast<KvFaceConfig *>(isPageExist(QStringLiteral("Face_Config"))))
        face->savedata();
    KvRemoteConfig::closeRemoteWin();
    // The operator's session ends in the system log before Alarm.db closes.
    if (localAccount())
        if (KvLog *log = KvLog::instance())
            log->UserLogoff();
    if (!localAccount()) {
        KvRemoteConfig::closeRemoteSettingPage();
        quitMain();
    }
    // The switch events of this run reach Alarm.db before it closes.
    if (localAccount())
        kvswitch::saveEvents();
    // The alarm engine ends before the databases go; so do the alarm
    // recordings, whose files all get their rows.
    kvappalarm::stop();
    kvappalarm::stopRecording();
    kvapplocalrec::stop();
    DataBaseWrap::releaseClientConnections(editions().isTolva);
    if (m_aiScene)
        delete m_aiScene.data();
    if (restart)
        rebootVMSSlot();
    if (m_LocalVideoPlay)
        m_LocalVideoPlay->hide();
    hide();
    for (KvWindBase *w : qAsConst(m_subWindows))
        w->hide();
    // The device sessions end on the device worker, which then stops; the
    // closing screen waits for it (and for the database workers).
    if (!localAccount()) {
        if (DeviceIteminfo *device = Model_ServiceLocator::getDevForDevLogin())
            device->logout(false, false, true, true);
    } else if (KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel()) {
        // Both timers stop before the logout, so neither logs a device in again behind it.
        devices->loginTimer()->stop();
        if (devices->autoLoginTimer())
            devices->autoLoginTimer()->stop();
        devices->LogoutAllDevice();
    }
    // From here on no answer that is still under way logs a device in again
    // or starts new requests while the client closes.
    DeviceIteminfo::s_bLogoutAllDev = true;
    Model_ServiceLocator::GetDevThread()->stopWork();
    auto *flash = new KvCloseFlash(m_busyProbe);
    flash->setAttribute(Qt::WA_DeleteOnClose);
    connect(flash, &KvCloseFlash::closeMain, this, &MainWindow::finalClose, Qt::UniqueConnection);
    flash->showCloseFlash();
    if (localAccount())
        quitMain();
}

void MainWindow::rebootDueChangePwd()
{
    s_simpleLogout = true;
    qDebug() << "changepwd reboot VMS";
    // Restarts without the import step: false skips rebootVMSSlot(), while s_simpleLogout still
    // makes OnStopWait() ask for a restart.
    closeWindowRespone(false);
}

void MainWindow::rebootVMS()
{
    s_simpleLogout = true;
    qDebug() << "reboot VMS";
    closeWindowRespone(true);
}

void MainWindow::finalClose()
{
    m_closeAllowed = false;
    // Closing a window may change m_subWindows, so the loop runs over a copy. The sub windows go
    // first and this one last.
    const QList<KvWindBase *> subs = m_subWindows;
    for (KvWindBase *w : subs)
        w->close();
    close();
    m_closed = true;
}

void MainWindow::quitMain()
{
    kvDoublecheckPross::getInstance()->ExitCurP2pPross();
}

bool MainWindow::rebootVMSSlot()
{
    const QString folder = KvAppSettings::configFolder();
    qDebug() << "path :" << folder;
    // Only an import of this run waits for this restart: one that an earlier
    // run left was set aside, and said, at this run's start. A restart with
    // nothing to install leaves oldbase.db: it may be the only copy of the
    // operator's database from before the last import.
    if (!kvdbexport::importStagedThisRun())
        return false;
    // The base database and the other parts of an export, all or none.
    return kvdbexport::installStagedImport(folder);
}

void MainWindow::OnStopWait()
{
    kvshell::ExitScripts e;
    const QString appPath = QCoreApplication::applicationFilePath();
    // The script folder keeps its trailing slash: /opt/client/app gives /opt/client/. appFolder
    // comes from Qt without one.
    e.scriptFolder = appPath.left(appPath.lastIndexOf(QLatin1Char('/')) + 1);
    if (const KvAppSettings *s = KvAppSettings::instance())
        e.faceCacheFolder = s->facePicCachePath;
    e.restart = s_simpleLogout;
    e.pid = QCoreApplication::applicationPid();
    e.appName = QCoreApplication::applicationName();
    e.appFolder = QCoreApplication::applicationDirPath();
    // Runs at the end of the destructor, after the device libraries are released; this process is
    // still alive then, so the id handed to the scripts is valid when they start.
    kvshell::runExitScripts(e);
}
