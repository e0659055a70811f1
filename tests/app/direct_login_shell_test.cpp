// The main window of a direct device login: the playback tab of a device
// with an SD card (abilities from a login to the simulated device), the
// device web page of an HTTPS login through P2P that logs in over HTTP
// first, the disk-full notice of the client's own folders, and the
// recordings a killed run left, finished at this start.
#include "../database/DbTestSupport.h"
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAccountServices.h"
#include "KvCpuMeter.h"
#include "KvDeviceUpdateWidget.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvAppLocalRecording.h"
#include "KvAppPlayback.h"
#include "KvAppSettings.h"
#include "KvEquipmentModelHooks.h"
#include "KvRemoteConfig.h"
#include "KvShownMessage.h"
#include "KvImageButtons.h"
#include "KvCutRecordings.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "KvLocalOpenRecordTable.h"
#include "KvLocalRecordFileInfoTable.h"
#include "KvLocalRecordFileInfosMng.h"
#include "RecordTestUtil.h"
#include "Widget_DialogBase.h"
#include "KvStatusBar.h"
#include "KvTestSupport.h"
#include "MainWindow.h"
#include "Model_MsgHelper.h"
#include "ShellTestInstall.h"
#include "TitleBar.h"
#include "Widget_Playback.h"
#include "Widget_Playback_Option.h"
#include "kvPlayVideoBackupWidget.h"
#include "widget_basic_playback.h"
#include "WrapperTestDevice.h"
#include "devBase.h"
#include "kvLocalDiskMng.h"
#include "KvUser.h"
#include "kvUpgrade.h"
#include "kvVendorDispatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kWaitMs = 30000;
constexpr uint32_t kSdCardBit = 1u << 2;
constexpr int kSdkCamera = 4;
constexpr int kSdkRecorder = 1;
const QString kPlaybackKey = QStringLiteral("Remote_PlayBack");

class DirectLoginShell : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        shelltest::useTestInstall();
        kvplayback::installPage();
    }
    void SetUp() override
    {
        Model_MsgHelper::setInstance(&helper);
        Model_ServiceLocator::kv_nLoginType = 1;
        // The login device as start-up makes it.
        KvEquipmentModelHooks::install();
        services = std::make_unique<Model_ServiceLocator>();
        services->reSetDevLogin();
        device = Model_ServiceLocator::getDevForDevLogin();
        ASSERT_NE(device, nullptr);
        KvRemoteConfig::setDeviceSaver([this](DeviceIteminfo *d) { saved << d; });
    }
    void TearDown() override
    {
        kvapplocalrec::stop();
        KvRemoteConfig::setDeviceSaver(nullptr);
        if (device && !sim) {
            // The new login the page asked for ends at once, as at close.
            DeviceIteminfo::s_bLogoutAllDev = true;
            device->logout(false, false, true, true);
            DeviceIteminfo::s_bLogoutAllDev = false;
        }
        // The connection goes before the device its reports are posted to.
        if (devBase *conn = device ? device->m_conn : nullptr) {
            device->m_conn = nullptr;
            if (sim)
                conn->m_devHandle = nullptr; // the simulator's fixture ends the wrapper device
            devBase::destroyDev(&conn);
        }
        sim.reset();
        services.reset();
        device = nullptr;
        Model_ServiceLocator::kv_nLoginType = 0;
        Model_MsgHelper::setInstance(nullptr);
    }
    // Logs the device in to the simulator and reads its abilities as a
    // successful login does.
    bool loginToSimulator(int sdkType, uint32_t controlBit, int uiType = 0)
    {
        kvwraptest::DeviceFacts facts;
        facts.channels = 1;
        facts.device_type = sdkType;
        facts.control_bit = controlBit;
        facts.ui_type = uiType;
        sim = std::make_unique<kvwraptest::WrapperTestDevice>(facts);
        device->CreateConnection(); // as the login page does before it logs in
        device->m_conn = devBase::createDev(0);
        // The simulator's wrapper device takes the place of the one the connection made.
        qt_destroy_device(0, device->m_conn->m_devHandle);
        device->m_conn->m_devHandle = sim->login();
        if (!device->m_conn->m_devHandle) {
            ADD_FAILURE() << "login: " << sim->status().joined();
            return false;
        }
        device->m_logined = true;
        device->updateInfoBySuccess(QJsonObject(), nullptr);
        return true;
    }
    // The title-bar tab of the page, as the user clicks it.
    static int tabOf(MainWindow &window, const QString &key)
    {
        void *page = static_cast<QWidget *>(qobject_cast<QWidget *>(window.isPageExist(key)));
        for (int i = 0; page && i < window.titleBar()->count(); ++i)
            if (window.titleBar()->getData(i).value<void *>() == page)
                return i;
        return -1;
    }
    static QWidget *pageOf(MainWindow &window, const QString &key)
    {
        return qobject_cast<QWidget *>(window.isPageExist(key));
    }

    Model_MsgHelper helper;
    std::unique_ptr<Model_ServiceLocator> services;
    DeviceIteminfo *device = nullptr;
    std::unique_ptr<kvwraptest::WrapperTestDevice> sim;
    QList<DeviceIteminfo *> saved;
};

TEST_F(DirectLoginShell, a_device_with_an_sd_card_gets_the_playback_tab)
{
    struct Case {
        const char *name;
        int sdkType;
        uint32_t controlBit;
        bool playback;
    };
    const Case cases[] = {
        {"camera with an SD card", kSdkCamera, kSdCardBit, true},
        {"camera without one", kSdkCamera, 0, false},
        {"recorder (its disks)", kSdkRecorder, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loginToSimulator(c.sdkType, c.controlBit));
        {
            MainWindow window;
            auto *page = qobject_cast<Widget_Playback *>(window.isPageExist(kPlaybackKey));
            EXPECT_EQ(page != nullptr, c.playback);
            EXPECT_NE(window.isPageExist(QStringLiteral("Mainview")), nullptr);
            EXPECT_NE(window.isPageExist(QStringLiteral("Remote_Setting")), nullptr);
            if (page) {
                // The fourth page; the live page stays current.
                EXPECT_EQ(window.pageStack()->count(), 4);
                EXPECT_GE(tabOf(window, kPlaybackKey), 0);
                EXPECT_EQ(window.pageStack()->currentWidget(), pageOf(window, QStringLiteral("Mainview")));
                if (c.sdkType == kSdkCamera) {
                    window.resize(1280, 800);
                    window.show();
                    QCoreApplication::processEvents();
                    EXPECT_TRUE(window.grab().save(kvtest::pictureDir() + QStringLiteral("/direct_login_tabs.png")));
                    window.hide();
                }
                // Moving the window reaches the page; showing the live or
                // device page again stops its playback.
                emit window.windowBaseMove();
                window.titleBar()->setCurrentIndex(tabOf(window, kPlaybackKey));
                window.titleBar()->setCurrentIndex(tabOf(window, QStringLiteral("Mainview")));
                EXPECT_EQ(page->basicPage()->playState(), 0);
                // While the page's smart search plays, the alarm bar keeps its
                // list where it is.
                auto *bar = qobject_cast<Widget_StatusBar *>(window.alarmDock()->titleBarWidget());
                ASSERT_NE(bar, nullptr);
                int maximised = 0;
                QObject::connect(bar, &Widget_StatusBar::MaxClicked, &window, [&maximised] { ++maximised; });
                kvtest::takeShownMessage(helper);
                emit page->smartPlayBackSig(true);
                bar->btnMaxClicked();
                EXPECT_EQ(maximised, 0);
                EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(1261));
                emit page->smartPlayBackSig(false);
                bar->btnMaxClicked();
                EXPECT_EQ(maximised, 1);
            }
        }
        TearDown();
        SetUp();
    }
}

// Closing the client ends the login device's session, and nothing still
// under way logs it in again while the closing screen waits.
TEST_F(DirectLoginShell, closing_the_client_logs_the_login_device_out)
{
    device->CreateConnection();
    device->m_conn = devBase::createDev(0);
    device->m_logined = true;
    int loggedOut = 0;
    // The count lives with this case; the fixture's device logs out again
    // when it goes, after the case.
    QObject counting;
    QObject::connect(device, &DeviceIteminfo::DevLogout, &counting, [&loggedOut] { ++loggedOut; });
    {
        MainWindow window;
        window.closeWindowRespone(false);
        EXPECT_EQ(loggedOut, 1);
        EXPECT_FALSE(device->m_logined);
        EXPECT_EQ(device->m_conn, nullptr);
        device->login(true, true, QString());
        EXPECT_EQ(device->m_conn, nullptr);
    }
    EXPECT_TRUE(DeviceIteminfo::s_bLogoutAllDev);
    DeviceIteminfo::s_bLogoutAllDev = false; // the next case's client runs again
}

// The clock of the title bar names the login device when the pointer rests
// on it: its address (its P2P identifier for a login through P2P), its type
// and since when it is logged in; after an account login, the user.
TEST_F(DirectLoginShell, the_title_bar_clock_names_the_login_device_or_user)
{
    kvInstallAccountServices(); // as start-up does
    device->m_address = QStringLiteral("192.0.2.17");
    device->m_p2pId = QStringLiteral("KV7Q2M9D4H");
    device->m_loginType = 0;
    ASSERT_TRUE(loginToSimulator(kSdkCamera, 0));
    MainWindow window;
    auto *meter = window.titleBar()->findChild<Widget_Cpu *>();
    ASSERT_NE(meter, nullptr);
    auto hover = [meter] {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(meter, &enter);
        EXPECT_TRUE(meter->isToolTipShow());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(meter, &leave);
    };
    hover();
    KvCpuToolTip *tip = meter->toolTipWindow();
    EXPECT_EQ(tip->value1(), QStringLiteral("192.0.2.17"));
    EXPECT_EQ(tip->value2(), QStringLiteral("IPC"));
    EXPECT_FALSE(device->m_loginTime.isEmpty());
    EXPECT_FALSE(tip->timeText().isEmpty()); // the login's time, in the user's date format
    device->m_loginType = 3; // through P2P
    hover();
    EXPECT_EQ(tip->value1(), QStringLiteral("KV7Q2M9D4H"));

    // An account login names the current user and the time of its login.
    KvUser guard(QStringLiteral("guard"), 1);
    guard.LastLoginTime = QStringLiteral("2026-03-04 05:06:07");
    Model_ServiceLocator::kv_nLoginType = 0;
    Model_ServiceLocator::setCurUser(&guard);
    hover();
    EXPECT_EQ(tip->value1(), QStringLiteral("guard"));
    EXPECT_EQ(tip->value2(), LoadStringFromID(688)); // an ordinary user
    EXPECT_TRUE(tip->timeText().contains(QStringLiteral("05:06:07"))) << tip->timeText().toStdString();
    Model_ServiceLocator::setCurUser(nullptr);
    Model_ServiceLocator::kv_nLoginType = 1;
}

// The login device's firmware answers reach the title bar: a check the
// operator started shows its notice, an automatic one only marks the
// button, a declined offer stays marked on the device's record, and the
// FTP answer of an operator's check without a new file says so.
TEST_F(DirectLoginShell, the_login_devices_firmware_answers_show_the_title_bars_notice)
{
    ASSERT_TRUE(loginToSimulator(kSdkCamera, 0));
    QStringList shown; // the notices' new-version line, or their information text
    kvwidgets::setDialogRunner([&shown](Dialog_Base *dialog) {
        if (auto *notice = qobject_cast<KvDeviceUpdateWidget *>(dialog->contentWidget()))
            shown << (notice->currentPage() == KvDeviceUpdateWidget::PageOffer ? notice->m_LabNewVer->text()
                                                                                : notice->m_LabLatest->text());
        return -1; // declined
    });
    MainWindow window;
    kvUpgrade &record = device->upgradeHelper();
    const QJsonObject offer{{"OldVersion", "1.0.2"}, {"NewVersion", "1.1.0"}, {"model", " IPC-K4 "},
                            {"has_new_firmware", true}};
    record.setCheckStatus(false); // the operator asked
    emit device->upgradeByDevLogin(offer, false);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], LoadStringFromID(556).arg(QStringLiteral("1.1.0")));
    EXPECT_EQ(record.m_lastData, offer);
    EXPECT_TRUE(record.m_lastFromHttp);
    EXPECT_EQ(record.m_checkStatus, kvUpgrade::kCheckAutomatic); // declined: the offer stays marked

    // An automatic check finding the offer again changes only the button.
    emit device->upgradeByDevLogin(offer, false);
    EXPECT_EQ(shown.size(), 1);
    // With the pop-up flag (the title bar's request for the known offer) it shows.
    emit device->upgradeByDevLogin(offer, true);
    EXPECT_EQ(shown.size(), 2);

    // An operator's FTP check without a new file.
    record.setCheckStatus(false);
    emit device->FtpUpgradeData(kvUpgrade::createData(QStringLiteral("{\"status\":0}")));
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[2], LoadStringFromID(533));
    EXPECT_FALSE(record.m_lastFromHttp);
    kvwidgets::setDialogRunner(nullptr);
}

TEST_F(DirectLoginShell, device_page_of_an_https_login_through_p2p_logs_in_over_http_first)
{
    device->m_name = QStringLiteral("door");
    device->m_loginPortType = KvRemoteConfig::kLoginPortHttps;
    device->m_loginType = 3; // through P2P
    MainWindow window;
    const int web = tabOf(window, QStringLiteral("Remote_Setting"));
    ASSERT_GE(web, 0);
    window.titleBar()->setCurrentIndex(web);
    EXPECT_EQ(device->m_loginPortType, KvRemoteConfig::kLoginPortHttp);
    EXPECT_TRUE(device->m_openRemoteSetting); // the page loads after that login
    EXPECT_EQ(saved, QList<DeviceIteminfo *>{device});
    EXPECT_EQ(KvRemoteConfig::remoteSettingPage(), nullptr);
}

TEST_F(DirectLoginShell, a_full_disk_under_the_device_login_folders_is_told)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    KvAppSettings *settings = KvAppSettings::instance();
    const QString oldPicture = settings->file_device_picture.defaultValue();
    const QString oldVideo = settings->file_device_video.defaultValue();
    const int oldLimit = settings->file_DiskFree.defaultValue();
    settings->file_device_picture.setDefaultValue(folder.path());
    settings->file_device_video.setDefaultValue(folder.path());
    settings->file_DiskFree.setDefaultValue(2000000000); // MiB: no disk has that much room
    {
        MainWindow window;
        QString shown;
        EXPECT_TRUE(kvtest::waitUntil([&] { return !(shown = kvtest::takeShownMessage(helper)).isEmpty(); }, kWaitMs));
        EXPECT_EQ(shown, kvLocalDiskMng::diskFullText(folder.path()));
        // Scheduled recording does not run in this login.
        EXPECT_EQ(kvapplocalrec::engine(), nullptr);
        EXPECT_EQ(kvapplocalrec::diskModel(), nullptr);
    }
    settings->file_device_picture.setDefaultValue(oldPicture);
    settings->file_device_video.setDefaultValue(oldVideo);
    settings->file_DiskFree.setDefaultValue(oldLimit);
}


// A recorder of UI type 3 logged in to directly gets the simple search
// options on the backup tab of its playback page; other UI types get the
// full panel. The panel opens beside the page's search-options button.
TEST_F(DirectLoginShell, the_backup_tab_of_a_ui_type_3_recorder_offers_the_simple_search_options)
{
    struct Case {
        int uiType;
        bool simple;
    };
    const Case cases[] = {{3, true}, {0, false}, {2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uiType);
        ASSERT_TRUE(loginToSimulator(kSdkRecorder, 0, c.uiType));
        ASSERT_EQ(device->m_paramWrap->getDevUIType(), c.uiType);
        {
            MainWindow window;
            auto *page = qobject_cast<Widget_Playback *>(window.isPageExist(kPlaybackKey));
            ASSERT_NE(page, nullptr);
            window.resize(1280, 800);
            window.show();
            window.titleBar()->setCurrentIndex(tabOf(window, kPlaybackKey));
            page->showPage(page->backupPage());
            QCoreApplication::processEvents();
            Widget_Playback_SearchConfig *options = page->backupPage()->searchOption();
            ASSERT_NE(options, nullptr);
            EXPECT_EQ(qobject_cast<Widget_Playback_Optionl *>(options) != nullptr, c.simple);
            EXPECT_EQ(qobject_cast<Widget_Playback_Option *>(options) != nullptr, !c.simple);
            EXPECT_EQ(options->objectName(),
                      c.simple ? QStringLiteral("Widget_Playback_Optionl") : QStringLiteral("Widget_Playback_Option"));
            QPushButton *button = page->backupPage()->searchConfigButton();
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(options->isVisible());
            button->click();
            EXPECT_TRUE(options->isVisible());
            QCoreApplication::processEvents();
            if (c.uiType == 3)
                EXPECT_TRUE(options->grab().save(kvtest::pictureDir() + QStringLiteral("/direct_login_simple_options.png")));
            options->hide();
            window.hide();
        }
        TearDown();
        SetUp();
    }
}

// A start by direct device login finishes what the last run, of either
// login, left cut off (a manual recording of a live window, a scheduled one
// of an account login), indexes each with the span its frames carry and
// tells the operator once; the pass over the newest day table's rows
// without times stays the account login's.
TEST_F(DirectLoginShell, a_start_finishes_indexes_and_tells_the_recordings_the_last_run_left_open)
{
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    services->createServices(); // as start-up does
    QTemporaryDir folder;
    const QString manual = folder.path() + QStringLiteral("/20240305/3_Door_20240305080000.mp4");
    const QString schedule = folder.path() + QStringLiteral("/Schedule/20240305/5_Yard_20240305080000.mp4");
    const QString closed = folder.path() + QStringLiteral("/Schedule/20240305/7_Stair_20240305090000.mp4");
    std::vector<rectest::Frame> frames = rectest::repeated(
        rectest::videoFrames(rectest::fixture("h264"), 2, rectest::kStart, rectest::kStep), 150 * 1024);
    for (rectest::Frame &f : frames)
        rectest::normaliseStartCodes(f);
    for (const QString &p : {manual, schedule}) {
        QDir().mkpath(QFileInfo(p).path());
        ASSERT_TRUE(rectest::writeAndKill(p.toStdString(), frames)) << p.toStdString();
    }
    {
        std::unique_ptr<CBaseRecordFile> rf = CBaseRecordFile::CreateForPath(closed.toUtf8().constData());
        ASSERT_TRUE(rf && rf->Open(closed.toUtf8().constData(), false) == 0);
        ASSERT_FALSE(rectest::writeThenCloseFails(*rf, frames));
    }
    {
        // What the last run had made of them when it was killed.
        auto *entry = new KvLocalRecordFileInfo;
        entry->deviceId = 1;
        entry->channelId = 3;
        entry->path = manual;
        entry->start = QDateTime::currentDateTime();
        entry->saveStartTime = entry->start;
        entry->recordType = KvLocalManualRecordFileInfoTable::kManualRecord;
        KvLocalManualRecordFileInfoTable lastRun;
        lastRun.AddLocalManualRecordToList(entry);
        KvLocalRecordFileInfosMng lastSchedule;
        ASSERT_TRUE(lastSchedule.addRecordFile(5, 1, 0, schedule));
        // A file of the newest day whose row never got its times.
        KvLocalRecordFileInfo untimed;
        untimed.channelId = 7;
        untimed.deviceId = 1;
        untimed.path = closed;
        untimed.saveStartTime = QDateTime::currentDateTime();
        ASSERT_TRUE(KvLocalRecordFileInfoTable().addRecordFile(untimed));
        ASSERT_EQ(KvLocalOpenRecordTable::all().size(), 2);
    }

    QStringList told;
    kvwidgets::setDialogRunner([&told](Dialog_Base *dialog) {
        if (auto *box = dialog->findChild<Widget_ConfirmBox *>())
            told << box->messageLabel()->text();
        return 0;
    });
    {
        MainWindow window;
        // Shown as start-up shows it: the pass may end while the window is
        // still being built (its tabs process events), and its notice then
        // waits for this.
        window.showMaxReq();
        ASSERT_TRUE(kvtest::waitUntil([&] { return !told.isEmpty(); }, kWaitMs));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        window.hide();
    }
    kvwidgets::setDialogRunner(nullptr);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], kvcutrec::message({manual, schedule}));
    EXPECT_TRUE(KvLocalOpenRecordTable::all().isEmpty());

    // Both play every frame the killed run wrote, and are listed with it.
    const std::vector<std::string> pass = rectest::frameMd5(rectest::fixture("h264"), "v");
    for (const QString &p : {manual, schedule})
        EXPECT_EQ(rectest::videoRepeats(p.toStdString(), frames.size(), pass), "");
    const auto timeText = [](uint64_t us) {
        return QDateTime::fromSecsSinceEpoch(qint64((us + 500000) / 1000000), Qt::UTC)
            .toString(QStringLiteral("yyyyMMdd hh:mm:ss"));
    };
    const QString times = timeText(rectest::kStart) + QLatin1Char(' ') + timeText(frames.back().head().time_stamp);
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT StartTime || ' ' || EndTime FROM TLocalManualRecordFileInfo "
                                                 "WHERE filePath = '%1'").arg(manual)),
              QStringList{times});
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT StartTime || ' ' || EndTime FROM TLocalRecordFileInfo_20240305 "
                                                 "WHERE filePath = '%1'").arg(schedule)),
              QStringList{times});
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT ifnull(StartTime, '') || '|' || ifnull(EndTime, '') FROM "
                                                 "TLocalRecordFileInfo_20240305 WHERE filePath = '%1'").arg(closed)),
              QStringList{QStringLiteral("|")});
}

} // namespace
