// The client's entry point: start-up in a fixed order, the event loop, and
// tear-down in reverse order by scope.
#include "KvSpeakerConfigEnv.h"
#include "KvSwitchEnv.h"
#include "KvSwitchServices.h"
#include "KvEmapMonitor.h"
#include "KvEmapPage.h"
#include "KvEmapServices.h"
#include "KvPicOperateObj.h"
#include "CSingleApp.h"
#include "CXmlLanguage.h"
#include "CMergerCfgAndDatabase.h"
#include "DataBaseWrap.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "render/GlRendererFactory.h"
#include "KvAppAlarmEngine.h"
#include "KvAppAlarmConfig.h"
#include "KvAppLiveView.h"
#include "KvAppLocalConfig.h"
#include "KvAppLocalRecording.h"
#include "KvLocalRecordTables.h"
#include "KvAppPlayback.h"
#include "KvAppLocalPlayback.h"
#include "KvAppLocalFiles.h"
#include "GlobalArg.h"
#include "KvAppDeviceHooks.h"
#include "KvAppDeviceTrees.h"
#include "KvOnvifGuiBackend.h"
#include "KvRemoteConfig.h"
#include "kvWebPage.h"
#include "KvAppPaths.h"
#include "KvAes.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvAccountSecret.h"
#include "KvAccountServices.h"
#include "KvCertStore.h"
#include "KvCertTrustBox.h"
#include "KvCutRecordings.h"
#include "KvDbRecords.h"
#include "KvDate.h"
#include "KvDeviceTreeEnv.h"
#include "CustomGroupWidget.h"
#include "Widget_Device_Health.h"
#include "Widget_Device_Online.h"
#include "Widget_Device_Add.h"
#include "widget_device_table.h"
#include "KvDialogsSupport.h"
#include "KvWindowStacking.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentmanagement.h"
#include "KvDevUpgradeWidget.h"
#include "KvNetTopology.h"
#include "KvShellServices.h"
#include "KvEquipmentModelHooks.h"
#include "KvIpSpeakerLiveView.h"
#include "record/FrameCipher.h"
#include "KvAppEquipmentEnv.h"
#include "KvAppLogs.h"
#include "KvAppAttendanceScene.h"
#include "KvAppDataAnalysis.h"
#include "KvAppRepeatVisitors.h"
#include "KvAppFaceConfig.h"
#include "KvAppFaceSearch.h"
#include "KvLog.h"
#include "KvRemoteLogObj.h"
#include "KvNet.h"
#include "KvOnvif.h"
#include "KvPlayer.h"
#include "KvWriteFolder.h"
#include "KvQtAudio.h"
#include "KvSettingsMirror.h"
#include "KvRepeatVisitorsTableModel.h"
#include "KvAttendanceDetailTableModel.h"
#include "KvAttendanceTableModel.h"
#include "KvSharedModelServices.h"
#include "KvStartup.h"
#include "KvStartupProblems.h"
#include "KvClock.h"
#include "KvDbExportFile.h"
#include "KvTestGeometry.h"
#include "KvThemeResources.h"
#include "KvUser.h"
#include "MainWindow.h"
#include "Widget_Account_Table.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_SuperUser_register.h"
#include "KvWizardStrengthMeter.h"
#include "Widget_UserLogin.h"
#include "KvDeviceLoginPage.h"
#include "KvDeviceUpgradeDialogs.h"
#include "kvTreeModel.h"
#include "kvTreeViewModel.h"
#include "kvLocalTreeModel.h"
#include "KvCruisePlans.h"
#include "CruiseSetting.h"
#include "devBase.h"
#include "kvAccountTableModel.h"
#include "kvDebug.h"
#include "kvDoublecheckPross.h"
#include "kvGpuDec.h"
#include "KvDevicePages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QSplashScreen>
#include <QTextCodec>
#include <QThread>
#include <QTranslator>

#include <clocale>
#include <csignal>
#include <unistd.h>
#include <memory>

namespace {

constexpr int kScalePauseMs = 1000;
constexpr int kStoredPasswordRefusedText = 888;
constexpr int kServicesFailedText = 1036;
constexpr int kWizardTitleText = 1719;
constexpr int kDevicePage = 6;
constexpr int kCruisePage = 8;
constexpr int kAccountPage = 9;
constexpr int kWizardTitleTolvaText = 2612;
constexpr int kMessageDurationMs = 3000;
constexpr int kNoticeFailure = 3;
constexpr int kPlaybackWindows = 16;
constexpr int kPlaybackWindowsMirad = 4;

void releaseDatabases(const KvAppSettings *settings)
{
    DataBaseWrap::releaseClientConnections(settings && settings->isTolva);
}

QString settingsText(QSettings &ini, const char *key, const QString &fallback)
{
    return ini.value(QLatin1String(key), fallback).toString();
}

} // namespace

int main(int argc, char *argv[])
{
    // 1. Environment.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // The device web pages' browser shares the GL contexts of the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // 2. Optional scale argument.
    {
        QStringList args;
        for (int i = 1; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        const kvstartup::ScaleArgument scale = kvstartup::parseScaleArgument(args);
        if (scale.apply) {
            qputenv("QT_MAC_WANTS_LAYER", "1");
            QThread::msleep(kScalePauseMs);
            qputenv("QT_SCALE_FACTOR", scale.text.toLocal8Bit());
            qDebug() << "set scale factor:" << scale.value << " :" << scale.text;
        }
    }

    // 3.
    std::signal(SIGPIPE, SIG_IGN);
    qputenv("QT_DEVICE_PIXEL_RATIO", "auto");
    if (kvstartup::allowWebEngineAsRoot(geteuid() == 0))
        qInfo() << "running as root: the web engine's sandbox is off";

    // 4. Single instance.
    CSingleApp app(argc, argv);
    // The application object set the C library to the operator's locale
    // (setlocale(LC_ALL, "")): printf and strtod would then write and read
    // numbers with the language's decimal comma, where devices, files and
    // the network take a '.'. Texts, letters and dates keep the operator's.
    std::setlocale(LC_NUMERIC, "C");
    if (app.isRunning)
        return 0;

    // 5. Debug switches.
    const QString exeDir = kv::appDir();
    const QString debugPath = exeDir + QStringLiteral("/debug.ini");
    qInfo() << "qapp path:" << QCoreApplication::applicationFilePath() << "debugPath:" << debugPath;
    kvDebug::initDebug();
    const kvstartup::DebugSwitches debug = kvstartup::readDebugSwitches(debugPath);
    if (!debug.fileFound)
        qInfo() << "no debug path:" << debugPath;
    kvDebug::setDebug(debug.debug, debug.info, debug.warning);

    // 6.
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    // Choosers over the client's own dialogs and the keyboard after a dialog.
    kvdialogs::installWindowStacking();
    kvtestaid::startGeometryDump(&app);

    // 7. Device libraries, once each.
    s_global_init_lib = 0;
    KvNetInit();
    KvPlayInitPlayLib(4, 0, nullptr);
    KvPlaySetStoreFailedCallback(&kvwritefolder::tellFisheyeNotStored, nullptr);
    kv::installQtAudioBackend();
    kv_render::installGlRenderers();
    s_global_onvif_init_lib = 0;
    KvOnvifInit();
    kvonvifgui::install();

    // 8.
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath() + QStringLiteral("/plugins"));
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    // 9. Style sheet.
    kvInitThemeResources();
    kvweb::registerDevicePages();
    {
        QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
        if (qss.open(QIODevice::ReadOnly))
            app.setStyleSheet(QString::fromUtf8(qss.readAll()));
    }

    // 10. Program paths and the settings mirror.
    *GlobalArg::supportPlayBackWnd() = kPlaybackWindows;
    *GlobalArg::programName() += QFileInfo(kv::appFilePath()).completeBaseName();
    const QString programName = *GlobalArg::programName();
    const QString settingsPath = exeDir + QLatin1Char('/') + programName.toLower() + QStringLiteral(".ini");
    const QDateTime startedAt = QDateTime::fromMSecsSinceEpoch(kv::clock().wallMs());
    // Looked at before anything copies, reads or writes the settings: a file
    // that cannot be read whole is kept aside now and said once the texts
    // are loaded, and it is not copied into a missing mirror, where the
    // damage would outlive the repair.
    const bool settingsFound = QFileInfo::exists(settingsPath);
    kvstartup::IniFileState settingsFile = kvstartup::checkIniFile(settingsPath, startedAt);
    kv::mirrorSettingsFiles(exeDir, programName, !settingsFile.damaged);
    // What the mirror brought back in place of a missing file is looked at too.
    if (!settingsFound)
        settingsFile = kvstartup::checkIniFile(settingsPath, startedAt);

    // 11. Settings file, paths and the edition string.
    *GlobalArg::settingConfigPath() = settingsPath;
    *GlobalArg::statusConfigPath() = exeDir + QStringLiteral("/statusConfig.ini");
    *GlobalArg::windowIconPath() += exeDir + QStringLiteral("/window.png");
    // The window state likewise: the main window reads what it can and
    // rewrites the file at its close, which would lose the rest.
    const kvstartup::IniFileState windowState = kvstartup::checkWindowStateFile(*GlobalArg::statusConfigPath(), startedAt);
    QString version;
    bool alarmSound = false;
    bool completeVersion = false;
    {
        QSettings ini(*GlobalArg::settingConfigPath(), QSettings::IniFormat);
        *GlobalArg::companyName() += settingsText(ini, "function-customize/company_name", QStringLiteral("lumivest"));
        alarmSound = ini.value(QStringLiteral("function-customize/AlarmSound"), false).toBool();
        version = settingsText(ini, "function-customize/version", QStringLiteral("1.0.0"));
        completeVersion = ini.value(QStringLiteral("function-customize/complete_version"), false).toBool();
    }
    KvAppSettings *settings = Model_ServiceLocator::getSettings();

    // 12. Edition flags.
    settings->InitCampany(*GlobalArg::companyName(), version, alarmSound, completeVersion);

    // Keys that used to be built into the client are settings now, whose
    // defaults are the old values, so files written before stay readable.
    kv::initStoredPasswordCipher(kv::storedPasswordKeyFromSettings());
    if (QSettings *ini = KvAppSettingItemBase::settings()) {
        const QString key = ini->value(QStringLiteral("file/RecordFieldKey"),
                                       QString::fromStdString(KvRecordPasswordFieldKey())).toString();
        const QString iv = ini->value(QStringLiteral("file/RecordFieldIv"),
                                      QString::fromStdString(KvRecordPasswordFieldIv())).toString();
        KvRecordSetPasswordFieldKey(key.toStdString(), iv.toStdString());
    }

    // The device object's edition rules are deployment data ("edition"
    // group): DDNS hosts, OEM and default-password flags, the Mirad models.
    if (QSettings *ini = KvAppSettingItemBase::settings())
        DeviceIteminfo::readEditionRules(*ini);

    // 13. P2P relay helper.
    kvDoublecheckPross::getInstance()->StartPross();
    if (settings->isMirad)
        *GlobalArg::supportPlayBackWnd() = kPlaybackWindowsMirad;

    // 14. Backup merge of the settings.
    const QString backupDir = QDir::homePath() + QLatin1Char('/') + programName + QStringLiteral("/backup");
    if (QDir(backupDir).exists()) {
        CMergerCfgAndDatabase::MergerConfig(settings->fileName(),
                                            backupDir + QLatin1Char('/') + QFileInfo(settings->fileName()).fileName(), true);
        settings->sync();
    }

    // The picture and video folders that are mount points now (a disk
    // mounted by hand) are kept as such: once unmounted they are away.
    settings->keepMountedFolders();

    // 15. Databases. An import that an earlier run staged for a restart that
    // never came is not installed, now or later.
    const kvdbexport::StaleImport staleImport =
        kvdbexport::setStaleImportAside(kvdbexport::Installation(exeDir), startedAt);
    if (kvstartup::prepareDatabases(exeDir, backupDir) != 0) {
        // The connections already started and the device libraries' threads
        // are stopped before the process ends, so none runs into static teardown.
        releaseDatabases(settings);
        kvReleaseDeviceLibraries();
        return -1;
    }

    // Device certificate pins of every TLS client, kept beside the databases.
    KvCertStore::install(exeDir + QLatin1Char('/') + KvCertStore::defaultFileName());

    // 16. Language.
    QTranslator translator;
    QString languageFile;
    {
        const kvstartup::LanguageChoice language =
            kvstartup::chooseLanguage(settings->function_customize_LanguageCurrent.value(), *settings, exeDir);
        settings->languageCode = language.code;
        if (!language.qtTranslation.isEmpty())
            translator.load(exeDir + language.qtTranslation);
        languageFile = exeDir + language.file;
        InitXmlLanguage(languageFile);
        app.installTranslator(&translator);
        KvDbHooks::setStringSource(&LoadStringFromID);
    }

    // 17.
    KvDate::setDateFormat(settings->function_customize_DateFormat.value());
    KvRemoteLogObj::initOpert();

    // What start-up found wrong with its files, said before anything uses
    // them; a database that did not open whole is settled with the operator
    // before any job repairs or writes it.
    kvstartup::tellSettingsDamage(settingsFile, *GlobalArg::companyName(), completeVersion);
    kvstartup::tellWindowStateDamage(windowState);
    kvstartup::tellLanguageDamage(languageFile);
    kvstartup::tellStaleImport(staleImport);
    kvstartup::tellSettingsLostByEarlierRun();
    kvstartup::tellUnmadeFolders(*settings);
    // From here on the texts are loaded: a change of the settings that their
    // file cannot take is said once, and again at the end if it still cannot.
    kvstartup::installSettingsWriteNotice();
    if (!kvstartup::settleDatabases(exeDir, backupDir, *GlobalArg::statusConfigPath())) {
        kvDoublecheckPross::getInstance()->ExitCurP2pPross();
        releaseDatabases(settings);
        kvReleaseDeviceLibraries();
        return -1;
    }

    // 18. Service registry. It and the device tree sit below the device
    // model and reach the device objects through what the model installs.
    KvEquipmentModelHooks::install();
    KvDeviceTreeEnv::install();
    kvsharedmodels::installRegistryModels();
    KvRepeatVisitorsTableModel::installInRegistry();
    KvAttendanceTableModel::installInRegistry();
    KvAttendanceDetailTableModel::installInRegistry();
    Widget_Device_Add::installLoginKindRules();
    widget_device_table::setDeviceDialogFactory(
        [](DeviceIteminfo *device, QWidget *parent) { return new Widget_Device_Add(device, parent); });
    KvCertTrustBox::install();
    kvappdevicetrees::install();
    KvEquipmentmanagement::setTabCreator(KvEquipmentmanagement::CustomGroupTab,
                                         [](QWidget *parent) { return new CustomGroupWidget(parent); });
    KvEquipmentmanagement::setTabCreator(KvEquipmentmanagement::HealthTab,
                                         [](QWidget *parent) { return new Widget_Device_Health(parent); });
    KvEquipmentmanagement::setTabCreator(KvEquipmentmanagement::OnlineTab,
                                         [](QWidget *parent) { return new Widget_Device_Online(parent); });
    Model_ServiceLocator services;
    Model_ServiceLocator::m_pthis = &services;
    kvstartup::installUserServices(services);

    // 19. Network parameters for the device libraries.
    const QList<QByteArray> netParams = kvstartup::networkParameters(
        settings->isMirad, exeDir + QStringLiteral("/Documents"), kvGpuDec::isSupportGpuDec(),
        settings->gen_gpunumber.value(), exeDir + QStringLiteral("/sqldatabase"));
    for (const QByteArray &json : netParams)
        devBase::initMiradNetParam(json);

    // 20. First-run administrator.
    bool adminLoginAsked = false;
    kvAccountTableModel *users = services.getUsers();
    // The wizard and the administrator password reset of the login dialog
    // rate their passwords with the device pages' strength meter.
    kvaccounts::installWizardStrengthMeter();
    if (completeVersion && !users->getSuperUser()) {
        auto admin = std::make_unique<KvUser>(QStringLiteral("admin"), 0);
        Dialog_Base wizard(QString(), nullptr, true, 0);
        auto *page = new Widget_SuperUser_register;
        wizard.setContentWidget(page);
        wizard.setTitle(LoadStringFromID(settings->isTolva ? kWizardTitleTolvaText : kWizardTitleText));
        wizard.hideBtnInfo();
        wizard.raise();
        wizard.activateWindow();
        wizard.setWindowStaysOnTopHint(true);
        if (wizard.exec() == 1) {
            admin->setPassword(KvAccountSecret::hash(page->password()), page->passwordLength());
            KvUser *user = admin.get();
            if (users->addUser(user)) {
                admin.release();
                services.setCurUser(user);
            }
            if (page->loginRequested()) {
                users->userlogin(QStringLiteral("admin"), page->password(), false, false, false);
                adminLoginAsked = true;
            }
        } else {
            kvDoublecheckPross::getInstance()->ExitCurP2pPross();
            releaseDatabases(settings);
            kvReleaseDeviceLibraries();
            return 0;
        }
    }

    // 21./22. Login.
    if (!(completeVersion && (adminLoginAsked || !users->getSuperUser()))) {
        // The direct device login is always offered: beside the local
        // accounts, or alone in a client without them. Its device hosts the
        // recovery set-up after a first password, so the device dialogs are
        // in place before the login dialog.
        KvDeviceLoginPage::install();
        KvDeviceUpgradeDialogs::install();
        auto *dialog = new Dialog_Base(QString(), nullptr, true, 0);
        auto *page = new Widget_UserLogin(nullptr, false);
        // The account page needs the local accounts; without them the page is
        // the direct device login.
        if (completeVersion)
            page->setAccountLogin(users);
        dialog->setContentWidget(page);
        dialog->hideTitleBar();
        if (settings->Login_LastLoginType.value() && completeVersion)
            page->lastLoginByDevice(true);
        if (settings->isQuarn)
            page->setRememberPwdVisible(settings->Login_ShowRememberPwd.value());

        KvUser *current = services.getCurUser();
        const bool autoLogin = completeVersion && current && current->autoLogin();
        if (autoLogin && users->checkPwd(current)) {
            delete dialog;
        } else {
            if (autoLogin)
                Msg()->setMsg(LoadStringFromID(kStoredPasswordRefusedText), kMessageDurationMs);
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->show();
            dialog->raise();
            dialog->activateWindow();
            page->setDefaultFouce();
            dialog->setWindowStaysOnTopHint(true);
            qInfo() << "login dialog shown";
            const int result = dialog->exec();
            delete dialog;
            if (result != 1) {
                kvDoublecheckPross::getInstance()->ExitCurP2pPross();
                releaseDatabases(settings);
                kvReleaseDeviceLibraries();
                return 0;
            }
        }
    }

    // 23. Main window behind the splash screen.
    services.repairLocalDB();
    KvLocalRecordStrategyTable::repairLocalColumns();
    kvappalarm::installChannelAlarm();
    Model_ServiceLocator::setTreeModelMaker([](QObject *parent) {
        auto *model = new kvTreeModel(parent);
        return Model_ServiceLocator::TreeModelParts{model, model, model};
    });
    Model_ServiceLocator::setTreeViewModelMaker([](QObject *parent) {
        auto *views = new kvTreeViewModel(parent);
        return Model_ServiceLocator::ServiceParts{views, views};
    });
    Model_ServiceLocator::setCruisePlansMaker([](QObject *parent) {
        auto *plans = new KvCruisePlans(parent);
        return Model_ServiceLocator::ServiceParts{plans, plans};
    });
    kvLocalTreeModel::installService();
    kvswitch::installServices();
    services.createServices();
    // Every file a size split opens is listed and indexed as the recording's
    // first is, whichever way the operator logged in.
    kvcutrec::installSplitTracking();
    kvcutrec::installBackupNotices();
    kvspeakercfg::installServices();
    if (Model_ServiceLocator::kv_nLoginType == 0)
        kvapplocalrec::installServices();
    kvemap::installServices(&services);
    KvPicOperateObj::installService(&services);
    KvAppDeviceHooks::install();
    KvRemoteConfig::setWindowFactory([] { return new kvWebPage(nullptr); });
    KvRemoteConfig::installPageSeams();
    kvliveview::installPage();
    kvplayback::installPage();
    kvlocalplayback::installPage();
    kvapplocalrec::installPage();
    kvlocalfiles::installPage();
    kvalarmconfig::installPage();
    KvShellServices::instance()->registerPage(kDevicePage, [](QWidget *parent) {
        return new KvEquipmentmanagement(parent);
    });
    KvShellServices::instance()->registerPage(KvEmapPage::kPageNumber,
                                              [](QWidget *parent) { return new KvEmapPage(parent); });
    KvShellServices::instance()->registerPage(KvEmapMonitorPage::kPageNumber,
                                              [](QWidget *parent) { return new KvEmapMonitorPage(parent); });
    KvShellServices::instance()->registerPage(kCruisePage, [](QWidget *parent) { return new CruiseSetting(parent); });
    KvShellServices::instance()->registerPage(kAccountPage, [](QWidget *parent) {
        auto *page = new Widget_Account_Table(parent);
        if (auto *main = qobject_cast<MainWindow *>(parent))
            QObject::connect(page, &Widget_Account_Table::rebootduechangepwd, main, &MainWindow::rebootDueChangePwd);
        return page;
    });
    kvlocalconfigpage::installPage();
    KvShellServices::instance()->registerPage(KvNetTopology::kPageNumber,
                                              [](QWidget *parent) { return new KvNetTopology(parent); });
    MainWindow mainWindow;
    kvappalarm::install(mainWindow);
    kvliveview::installWindowSource(mainWindow);
    KvSwitchEnv::setTopologyOpen(
        [&mainWindow] { return mainWindow.isPageExist(QStringLiteral("Topology_Management")) != nullptr; });
    auto topologyPorts = [&mainWindow](const QString &mac, int ports) {
        auto *page = qobject_cast<KvNetTopology *>(mainWindow.isPageExist(QStringLiteral("Topology_Management")));
        return page ? page->getPortList(mac, ports) : QMap<int, _PortdevInfo>();
    };
    KvSwitchEnv::setPortList(topologyPorts);
    KvDevUpgradeWidget::setPortListSource([topologyPorts](const QString &mac, int ports) {
        QMap<int, KvPortRecord> records;
        const QMap<int, _PortdevInfo> found = topologyPorts(mac, ports);
        for (auto it = found.cbegin(); it != found.cend(); ++it) {
            KvPortRecord r;
            r.devType = it->nDevType;
            r.port = it->nPort;
            r.activeState = it->nActivated;
            r.name = it->strName;
            r.ip = it->strIp;
            r.version = it->strVer;
            r.mac = it->strMac;
            records.insert(it.key(), r);
        }
        return records;
    });
    kvAccountTableModel::setLiveWindowSeams(&kvliveview::anyLiveWindow, &kvliveview::stopLiveWindows);
    KvEquipmentmanagement::setLiveViewOpener([&mainWindow](DeviceIteminfo *device) {
        mainWindow.openSubWindow(0, true);
        QObject *live = mainWindow.isPageExist(QStringLiteral("Mainview"));
        if (live && live->metaObject()->indexOfMethod("AutoOpenPreview(bool,DeviceIteminfo*)") >= 0)
            QMetaObject::invokeMethod(live, "AutoOpenPreview", Q_ARG(bool, true), Q_ARG(DeviceIteminfo *, device));
    });
    app.mainWindow = &mainWindow;
    services.setMainWnd(&mainWindow);
    kvdialogs::setTopWidgetRegistrar(&MainWindow::addordeletetopwidget);
    Model_ServiceLocator::setLiveViewHooks([] { return MainWindow::s_bOpenPreview; },
                                           [&mainWindow] { mainWindow.openSubWindow(0, true); });

    bool started = true;
    QSplashScreen *splash = nullptr;
    if (Model_ServiceLocator::kv_nLoginType == 0) {
        splash = services.getStartSplashScreen();
        splash->raise();
        splash->show();
        services.initServices();
        mainWindow.WaitForSplashsreen();
        started = mainWindow.getServiceState();
        mainWindow.onShowctrl();
        if (!started) {
            Msg()->NoticeInfo(QString(), LoadStringFromID(kServicesFailedText), kNoticeFailure, 0);
            if (Model_ServiceLocator::kv_nLoginType != 0) {
                if (DeviceIteminfo *dev = services.getDevForDevLogin())
                    dev->logout(false, false, true, true);
            } else if (KvEquipmentModel *devices = services.getDevicesModel()) {
                devices->LogoutAllDevice();
            }
        }
    }
    if (started)
        mainWindow.showMaxReq();
    if (splash)
        splash->finish(&mainWindow);

    // 24. Event loop.
    int result = -1;
    if (started) {
        // A close confirmed while start-up's last steps still ran events
        // (the splash screen waits for the window) closed the windows before
        // any loop ran, so the quit that goes with the last window was never
        // sent: the loop is told to end as soon as it runs.
        if (mainWindow.hasClosed())
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        result = app.exec();
        kvstartup::tellSettingsUnwrittenAtEnd();
        kvDoublecheckPross::getInstance()->ExitCurP2pPross();
    } else {
        releaseDatabases(settings);
    }

    // 25. The main window, the registry, the translator and the application
    // object go out of scope in reverse order of construction.
    return result;
}
