// Seeds a throw-away installation of the client (a folder holding the
// client executable and its data files) with one recorder of the line and a
// live view page of its channels, as an operator would leave it: the
// device, its group and its channels are written through the client's own
// tables into base.db, and statusConfig.ini names a main window with one
// live view page whose grid shows the channels, optionally full screen.
//
//   seed_install --app <folder> --port <port> [--channels N] [--user U]
//                [--password P] [--layout index] [--full-screen] [--program name]
//                [--logged-out] [--empty-grid]
//                [--admin-password P] [--login-dialog] [--old-form] [--no-accounts]
//                [--operator NAME:PASSWORD] [--operator-no-live N,...]
//                [--http-recorder PORT [--http-password P]] [--schedule-record FOLDER]
//                [--live-in-sub-window]
//   seed_install --app <folder> --no-device [account options]
//   seed_install --app <folder> --show-accounts
//
// --logged-out leaves the device logged out at start (no automatic login of
// the devices), --empty-grid leaves every window of the grid empty.
//
// Accounts: by default the installation is the full client with local
// accounts, and its administrator "admin" (password --admin-password,
// "Admin-pass1" unless given) logged in automatically at start, as an
// operator leaves it after ticking "log in automatically". --login-dialog
// stores the administrator without automatic login, so that the client asks
// for it; --old-form stores its password in the earlier client's reversible
// form (the client migrates it at the first login); --no-accounts seeds no
// account and leaves the client without local accounts (it opens on the
// direct device login). --operator adds an ordinary user with its password
// and, as the client gives an account on a new channel, every right on the
// device's channels, except live view on the channels numbered (from 1) by
// --operator-no-live. --http-recorder adds a second recorder, "AI
// recorder", reached over its HTTP interface on 127.0.0.1 at PORT (user
// admin, password --http-password, "pw" unless given), with four channels
// that the live view leaves out.
// --schedule-record records the recorder's first channel by schedule all
// day, every day (main stream, files of an hour), into FOLDER, the record
// folder, started as the operator leaves it.
// --live-in-sub-window puts the live view page in a sub window of its own,
// in front of the main window and short of its top and left edges, and
// leaves the main window on its home page (no live view page in it).
// --no-device seeds the accounts only.
// --show-accounts seeds nothing and prints one line per stored account:
// "account <name> form current|earlier auto-login 0|1 logins <n>".
//
// It prints "seeded device <id> channels <id>,<id>,..." and exits 0; any
// failure is said on standard error with a non-zero exit.
#include "DataBaseWrap.h"
#include "GlobalArg.h"
#include "KvAccountSecret.h"
#include "KvAes.h"
#include "KvAppSettingItem.h"
#include "KvChannelRightTable.h"
#include "KvDbSchema.h"
#include "KvEquipmentTable.h"
#include "KvLocalRecordStrategy.h"
#include "KvLocalRecordTables.h"
#include "KvStartup.h"
#include "KvStoredPassword.h"
#include "KvUser.h"
#include "KvWindowStatus.h"
#include "kvgroupChTable.h"
#include "kvgroupTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

constexpr quint64 kDeviceRootGroup = 1;
// The line's own protocol, as the add dialog stores a recorder of this line
// (the device list reads it as "Private").
constexpr int kOwnDeviceFactory = 0;
constexpr int kMediaPortLogin = 2;
constexpr int kHttpLogin = 0;
constexpr int kHttpRecorderChannels = 4;
constexpr int kRecorderType = 1;

QString option(const QStringList &args, const QString &name, const QString &fallback = QString())
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

int fail(const char *what)
{
    std::fprintf(stderr, "seed_install: %s\n", what);
    return 1;
}

constexpr int kSuperUser = 0;
constexpr int kOrdinaryUser = 1;

void releaseDatabases()
{
    DataBaseWrap::releaseDB(QStringLiteral("base"));
    DataBaseWrap::releaseDB(QStringLiteral("Alarm"));
    DataBaseWrap::releaseDB(QStringLiteral("Local"));
}

// The administrator as the wizard stores it; with automatic login also as
// its first login with "remember password" and "log in automatically" left it.
bool seedAdministrator(const QString &password, bool autoLogin, bool oldForm)
{
    KvUser admin(QStringLiteral("admin"), kSuperUser);
    const QString stored = oldForm ? KvStoredPassword::encrypt(password) : KvAccountSecret::hash(password);
    if (stored.isEmpty())
        return false;
    admin.setPassword(stored, password.size());
    KvUserTable users;
    if (!users.addUser(&admin))
        return false;
    if (!autoLogin)
        return true;
    admin.AutoLogin = true;
    admin.RememberPwd = true;
    admin.LastLoginPwd = stored;
    admin.LoginTimes = 1;
    return users.modifyUser(admin);
}

// "NAME:PASSWORD": an ordinary user with the default rights.
bool seedOperator(const QString &spec)
{
    const int colon = spec.indexOf(QLatin1Char(':'));
    if (colon <= 0 || colon == spec.size() - 1)
        return false;
    const QString password = spec.mid(colon + 1);
    KvUser user(spec.left(colon), kOrdinaryUser);
    user.setPassword(KvAccountSecret::hash(password), password.size());
    KvUserTable users;
    return !user.Password.isEmpty() && users.addUser(&user);
}

// A strategy that records all day, every day, bound to the channel and
// started; the folder the record folder, with no room kept free on its disk.
bool seedScheduleRecording(quint64 channelId, const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    KvLocalRecordStrategy strategy;
    strategy.name = QStringLiteral("All day");
    strategy.localRecordStreamType = 0;
    strategy.recordType = 0;
    strategy.switchFileTime = 60;
    strategy.weekPlan.fill(1);
    for (int day = 0; day < KvLocalRecordStrategy::kDays; ++day)
        strategy.weekPeriods.insert(day, {{QTime(0, 0), QTime(23, 59, 59)}});
    if (!KvLocalRecordStrategyTable().addRecordStrategy(&strategy))
        return false;
    KvLocalRecordPlan plan;
    plan.ChannelID = channelId;
    plan.StrategyID = qint64(strategy.id);
    plan.IsChecked = true;
    plan.IsStart = true;
    bool saved = false;
    KvLocalRecordScheduleTable schedules;
    QObject::connect(&schedules, &KvLocalRecordScheduleTable::dbSaveNotify, [&saved](int, bool ok) { saved = ok; });
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([&](kvDataBase *db) {
        schedules.saveLocalRecordSchedule({plan}, db);
    });
    QSettings *ini = KvAppSettingItemBase::settings();
    if (!saved || !ini)
        return false;
    ini->beginWriteArray(QStringLiteral("LocalRecordSaveMng"), 1);
    ini->setArrayIndex(0);
    ini->setValue(QStringLiteral("Filepath"), QDir(folder).absolutePath());
    ini->setValue(QStringLiteral("custom"), true);
    ini->setValue(QStringLiteral("status"), 2);
    ini->setValue(QStringLiteral("reservedSize"), 1);
    ini->setValue(QStringLiteral("retainSize"), QStringLiteral("0"));
    ini->endArray();
    ini->sync();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString appDir = QDir(option(args, QStringLiteral("--app"))).absolutePath();
    bool portOk = false;
    const int port = option(args, QStringLiteral("--port")).toInt(&portOk);
    const int channels = option(args, QStringLiteral("--channels"), QStringLiteral("4")).toInt();
    const int layout = option(args, QStringLiteral("--layout"), QStringLiteral("1")).toInt();
    const QString user = option(args, QStringLiteral("--user"), QStringLiteral("admin"));
    const QString password = option(args, QStringLiteral("--password"));
    const bool fullScreen = args.contains(QStringLiteral("--full-screen"));
    const bool loggedOut = args.contains(QStringLiteral("--logged-out"));
    const bool emptyGrid = args.contains(QStringLiteral("--empty-grid"));
    const bool liveInSubWindow = args.contains(QStringLiteral("--live-in-sub-window"));
    const bool showAccounts = args.contains(QStringLiteral("--show-accounts"));
    const bool noDevice = args.contains(QStringLiteral("--no-device")) || showAccounts;
    const bool accounts = !args.contains(QStringLiteral("--no-accounts"));
    const bool loginDialog = args.contains(QStringLiteral("--login-dialog"));
    const bool oldForm = args.contains(QStringLiteral("--old-form"));
    const QString adminPassword = option(args, QStringLiteral("--admin-password"), QStringLiteral("Admin-pass1"));
    if (!QFileInfo(appDir + QStringLiteral("/base.db")).exists())
        return fail("--app must name a folder with the client's data files (base.db)");
    if (!noDevice && (!portOk || port <= 0 || port > 65535))
        return fail("--port must be a TCP port");
    if (accounts && adminPassword.isEmpty())
        return fail("--admin-password must not be empty");
    if (accounts && oldForm && adminPassword.toUtf8().size() > KvStoredPassword::kMaxPlainBytes)
        return fail("--old-form holds at most 32 bytes of password");
    if (channels < 1 || channels > 64)
        return fail("--channels must be 1..64");

    // The encrypted database's driver is the installation's own plug-in.
    QCoreApplication::addLibraryPath(appDir + QStringLiteral("/plugins"));
    // The same settings file and stored-password key as the client in that
    // folder, so that it reads the password it finds.
    const QString programName = option(args, QStringLiteral("--program"), QStringLiteral("Lumivest"));
    *GlobalArg::settingConfigPath() = appDir + QLatin1Char('/') + programName.toLower() + QStringLiteral(".ini");
    *GlobalArg::statusConfigPath() = appDir + QStringLiteral("/statusConfig.ini");
    kv::initStoredPasswordCipher(kv::storedPasswordKeyFromSettings());
    if (kvstartup::prepareDatabases(appDir, appDir + QStringLiteral("/no-backup")) != 0)
        return fail("cannot prepare the databases");
    // The client's own start-up repair first, so that the device's group
    // finds the fixed roots of the tree in place.
    if (!KvDbSchema::repairBaseDB())
        return fail("cannot repair the base database");
    if (showAccounts) {
        KvUserTable table;
        const QList<KvUser *> users = table.getAllUsers();
        for (const KvUser *u : users)
            std::printf("account %s form %s auto-login %d logins %llu\n", qPrintable(u->Name),
                        KvAccountSecret::isHashed(u->Password) ? "current" : "earlier", int(u->AutoLogin),
                        static_cast<unsigned long long>(u->LoginTimes));
        qDeleteAll(users);
        releaseDatabases();
        KvAppSettingItemBase::closeSettings();
        return 0;
    }
    if (accounts && !seedAdministrator(adminPassword, !loginDialog, oldForm)) {
        releaseDatabases();
        return fail("cannot store the administrator");
    }
    const QString operatorSpec = option(args, QStringLiteral("--operator"));
    if (accounts && !operatorSpec.isEmpty() && !seedOperator(operatorSpec)) {
        releaseDatabases();
        return fail("--operator must be NAME:PASSWORD of a new user");
    }
    if (QSettings *ini = KvAppSettingItemBase::settings()) {
        ini->setValue(QStringLiteral("function-customize/complete_version"), accounts);
        ini->sync();
    }
    if (noDevice) {
        releaseDatabases();
        KvAppSettingItemBase::closeSettings();
        std::printf("seeded accounts %s\n", accounts ? "admin" : "none");
        return 0;
    }

    KvDeviceRecord device;
    device.m_name = QStringLiteral("Simulated recorder");
    device.m_address = QStringLiteral("127.0.0.1");
    device.m_port = quint16(port);
    device.m_mediaPort = quint16(port);
    device.m_webPort = 0;
    device.m_loginPortType = kMediaPortLogin;
    device.m_user = user;
    device.m_password = password;
    device.m_channelNum = uint(channels);
    device.m_factoryType = kOwnDeviceFactory;
    device.m_devType = kRecorderType;
    device.m_autoLogin = !loggedOut;
    QList<quint64> channelIds;
    bool ok = false;
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([&](kvDataBase *db) {
        KvGroupRecord group;
        group.m_name = device.m_name;
        group.m_parentId = kDeviceRootGroup;
        group.m_groupType = 1;
        if (!kvgroupTable::addGroup(group, db))
            return;
        device.m_groupId = group.m_id;
        if (!KvEquipmentTable::addDevice(&device, db))
            return;
        for (int i = 0; i < channels; ++i) {
            KvChannelRecord ch;
            ch.m_name = QStringLiteral("Camera %1").arg(i + 1);
            ch.m_groupId = group.m_id;
            ch.m_deviceId = quint64(device.m_id);
            ch.m_no = quint64(i);
            if (!kvgroupChTable::addChannel(ch, db))
                return;
            channelIds << ch.m_id;
        }
        ok = true;
    });
    const int httpPort = option(args, QStringLiteral("--http-recorder")).toInt();
    if (ok && httpPort > 0) {
        KvDeviceRecord http;
        http.m_name = QStringLiteral("AI recorder");
        http.m_address = QStringLiteral("127.0.0.1");
        http.m_port = quint16(httpPort);
        http.m_webPort = quint16(httpPort);
        http.m_loginPortType = kHttpLogin;
        http.m_user = QStringLiteral("admin");
        http.m_password = option(args, QStringLiteral("--http-password"), QStringLiteral("pw"));
        http.m_channelNum = uint(kHttpRecorderChannels);
        http.m_factoryType = kOwnDeviceFactory;
        http.m_devType = kRecorderType;
        http.m_autoLogin = !loggedOut;
        ok = false;
        DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([&](kvDataBase *db) {
            KvGroupRecord group;
            group.m_name = http.m_name;
            group.m_parentId = kDeviceRootGroup;
            group.m_groupType = 1;
            if (!kvgroupTable::addGroup(group, db))
                return;
            http.m_groupId = group.m_id;
            if (!KvEquipmentTable::addDevice(&http, db))
                return;
            for (int i = 0; i < kHttpRecorderChannels; ++i) {
                KvChannelRecord ch;
                ch.m_name = QStringLiteral("AI camera %1").arg(i + 1);
                ch.m_groupId = group.m_id;
                ch.m_deviceId = quint64(http.m_id);
                ch.m_no = quint64(i);
                if (!kvgroupChTable::addChannel(ch, db))
                    return;
            }
            ok = true;
        });
    }
    if (ok && accounts && !operatorSpec.isEmpty()) {
        std::unique_ptr<KvUser> op(KvUserTable().getUser(operatorSpec.left(operatorSpec.indexOf(QLatin1Char(':')))));
        const QStringList noLive = option(args, QStringLiteral("--operator-no-live")).split(QLatin1Char(','));
        QMap<quint64, KvChannelRight *> rights;
        for (int i = 0; op && i < channelIds.size(); ++i) {
            auto *r = new KvChannelRight;
            r->initDefaultRight(op->ID, qint64(channelIds[i]));
            r->LiveView = !noLive.contains(QString::number(i + 1));
            rights.insert(channelIds[i], r);
        }
        if (op)
            KvChannelRightTable().InsertChannelRights(rights);
        ok = op != nullptr;
        // Written before the databases close.
        DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](kvDataBase *) {});
        qDeleteAll(rights);
    }
    const QString scheduleFolder = option(args, QStringLiteral("--schedule-record"));
    if (ok && !scheduleFolder.isEmpty() && !seedScheduleRecording(channelIds.value(0), scheduleFolder)) {
        releaseDatabases();
        return fail("cannot seed the schedule recording");
    }
    releaseDatabases();
    if (!ok)
        return fail("cannot write the device, its group, its channels or the operator's rights");

    MainViewStatus grid;
    grid.isFullScreen = fullScreen;
    grid.screenIndex = layout;
    for (int i = 0; i < (emptyGrid ? 0 : channelIds.size()); ++i) {
        StreamStatus s;
        s.groupChannelID = qint64(channelIds[i]);
        s.videoIndex = i;
        s.isCurSelected = i == 0 ? 1 : 0;
        grid.streams << s;
    }
    ViewStatus view;
    view.viewType = 1;
    view.isCurView = true;
    view.mainViews << grid;
    WindowStatus window;
    window.windowGeometry = QRect(0, 0, 1280, 1000);
    window.isFullScreen = true;
    window.isCurWindow = !liveInSubWindow;
    window.isMainWindow = true;
    QList<WindowStatus> windows{window};
    if (liveInSubWindow) {
        WindowStatus sub;
        sub.windowGeometry = QRect(240, 120, 1200, 820);
        sub.isCurWindow = true;
        sub.views << view;
        windows << sub;
    } else {
        windows[0].views << view;
    }
    KvWindowStatusFile::saveWidgetsStatus(*GlobalArg::statusConfigPath(), windows, false);
    if (loggedOut)
        if (QSettings *ini = KvAppSettingItemBase::settings()) {
            ini->setValue(QStringLiteral("Login/FirstAutoLoginDev"), false);
            ini->sync();
        }
    KvAppSettingItemBase::closeSettings();

    QStringList ids;
    for (quint64 id : channelIds)
        ids << QString::number(id);
    std::printf("seeded device %lld channels %s\n", device.m_id, qPrintable(ids.join(QLatin1Char(','))));
    return 0;
}
