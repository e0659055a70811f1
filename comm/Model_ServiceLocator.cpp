/*
 * Holds the client's shared services and models in static members and runs the load sequence that
 * fills them at start-up. Higher layers first hand in makers, hooks and load services;
 * createUserServices and createServices then build what is still null, partly depending on the
 * login kind in kv_nLoginType. initServices starts loading, and the results come back as events:
 * customEvent leads from devices to channels to e-map objects, and the last step opens the live
 * view, logs the devices in and posts StartupDone to the main window. The remaining methods look
 * up icons and pictures or convert small values.
 */
#include "Model_ServiceLocator.h"
#include "httpObj.h"

#include "KvAppSettings.h"
#include "KvCurUserRight.h"
#include "KvCustomEvent.h"
#include "DataBaseWrap.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalAlarmTable.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "kvAttendanceConfigTable.h"
#include "kvAttentdanceSceneTable.h"
#include "KvLocalRecordFileInfosMng.h"
#include "KvDbSchema.h"
#include "KvEMailManager.h"
#include "KvDeviceModelHooks.h"
#include "KvRegistrySingleton.h"
#include "KvSplashScreen.h"
#include "KvStartupServices.h"
#include "Model_MsgHelper.h"
#include "QDataBaseEvent.h"
#include "ResFun.h"
#include "kvAccountTableModel.h"
#include "KvDevForCMSLogins.h"
#include "KvLoginKindRules.h"
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "Widget_DialogBase.h"
#include "kvDevThread.h"
#include "kvWaitingDialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QWidget>

namespace {

// Result of getFileFactoryType for a path that does not exist.
constexpr int kUnknownFactory = 4;
// "Live windows are open: switch the user?" and its title.
constexpr int kSwitchUserText = 1026;
constexpr int kSwitchUserTitle = 274;

// The maker lives in a function-local static, so it is constructed on first use and can be set at
// any point of program start. The setter assigns through the returned reference; while it is
// empty, the creating method skips that service. The other maker functions work the same way.
std::function<Model_ServiceLocator::TreeModelParts(QObject *)> &treeModelMaker()
{
    static std::function<Model_ServiceLocator::TreeModelParts(QObject *)> maker;
    return maker;
}
std::function<Model_ServiceLocator::ServiceParts(QObject *)> &treeViewModelMaker()
{
    static std::function<Model_ServiceLocator::ServiceParts(QObject *)> maker;
    return maker;
}

std::function<Model_ServiceLocator::ServiceParts(QObject *)> &cruisePlansMaker()
{
    static std::function<Model_ServiceLocator::ServiceParts(QObject *)> maker;
    return maker;
}

std::function<Model_ServiceLocator::ServiceParts(QObject *)> &eventModelMaker()
{
    static std::function<Model_ServiceLocator::ServiceParts(QObject *)> maker;
    return maker;
}
std::function<Model_ServiceLocator::ServiceParts(QObject *)> &localTreeModelMaker()
{
    static std::function<Model_ServiceLocator::ServiceParts(QObject *)> maker;
    return maker;
}
std::function<Model_ServiceLocator::ServiceParts(QObject *)> &personModelMaker()
{
    static std::function<Model_ServiceLocator::ServiceParts(QObject *)> maker;
    return maker;
}
// The operation code of a completed load; customEvent ignores its events when they carry another
// code.
constexpr int kLoadOperation = 3;

// Status icons in the order they are made; rows 1..17 come before the face
// and picture services, rows 18..34 after them.
const char *const kStatusIconNames[] = {
    "model/ch_online",
    "model/ch_offline",
    "model/ch_alarm",
    "model/ch_sleep",
    "model/ch_online+play",
    "model/ch_offline+play",
    "model/ch_alarm+play",
    "model/Ball_machine/ch_online",
    "model/Ball_machine/ch_offline",
    "model/Ball_machine/ch_alarm",
    "model/Ball_machine/ch_sleep",
    "model/Ball_machine/ch_online+play",
    "model/Ball_machine/ch_offline+play",
    "model/Ball_machine/ch_alarm+play",
    "model/grp_online",
    "model/grp_offline",
    "model/grp_online+alarm",
    "model/localRec_ch_online",
    "model/localRec_ch_offline",
    "model/Ball_machine/localRec_ch_online",
    "model/Ball_machine/localRec_ch_offline",
    "model/ch_online+map",
    "model/ch_offline+map",
    "model/Ball_machine/ch_online+map",
    "model/Ball_machine/ch_offline+map",
    "emap/red-color",
    "emap/green-color",
    "emap/gray-color",
    "emap/black-color",
    "emap/yellow-color",
    "emap/blue-color",
    "emap/white-color",
    "model/ch_speaker_online",
    "model/ch_speaker_offline",
};
// Taken from the table itself, so a name added at its end is also loaded by createServices.
constexpr int kStatusIconCount = int(sizeof(kStatusIconNames) / sizeof(kStatusIconNames[0]));
// An exclusive end: the first batch makes indexes 0 to 16, the last being GrpAlarm, and the second
// batch begins at 17.
constexpr int kLastChannelIconRow = 17;

// Rows (0-based) of the icon table.
enum IconRow {
    // Must stay in step with kStatusIconNames, entry by entry: RedColor is 25 and
    // kStatusIconNames[25] is "emap/red-color". A name inserted in only one of the two shifts
    // every icon after it.
    ChOnline = 0, ChOffline, ChAlarm, ChSleep, ChOnlinePlay, ChOfflinePlay, ChAlarmPlay,
    BallChOnline, BallChOffline, BallChAlarm, BallChSleep, BallChOnlinePlay, BallChOfflinePlay, BallChAlarmPlay,
    GrpOnline, GrpOffline, GrpAlarm,
    ChLocalRecOnline, ChLocalRecOffline, BallChLocalRecOnline, BallChLocalRecOffline,
    ChOnlineMap, ChOfflineMap, BallChOnlineMap, BallChOfflineMap,
    RedColor, GreenColor, GrayColor, BlackColor, YellowColor, BlueColor, WhiteColor,
    SpeakerOnline, SpeakerOffline,
};

const char *const kPreviewPictures[] = {"model/covered", "model/intelligent", "model/motion", "model/PIR",
                                        "model/recording", "model/IO", "model/SubStream", "model/MainStream"};
const char *const kMiradPictures[] = {"model/Green_Motion", "model/Red_Motion", "model/Green_IO",
                                      "model/Red_IO",       "model/Green_Pir",  "model/Red_Pir",
                                      "model/Continous",    "model/Red_Hdd",    "model/Red_preson"};

// Indexed by the layout number given to getViewPicPath. That number is a position in this table,
// not the number in the picture's name: 6 gives "view/layout10_1".
const char *const kViewPictures[] = {"view/layout1_2", "view/layout4_2", "view/layout6",   "view/layout8",
                                     "view/layout9",   "view/layout10",  "view/layout10_1", "view/layout13",
                                     "view/layout13_1", "view/layout14", "view/layout16",  "view/layout17",
                                     "view/layout19",  "view/layout22",  "view/layout25",  "view/layout32",
                                     "view/layout64",  "view/layout128"};
// The table for getViewPicPathEx. It matches kViewPictures by position only up to index 15; at 16
// it has "cruise/Cruise_48" where the other has "view/layout64".
const char *const kCruisePictures[] = {"cruise/Cruise_1",  "cruise/Cruise_4",    "cruise/Cruise_6",
                                       "cruise/Cruise_8",  "cruise/Cruise_9",    "cruise/Cruise_10",
                                       "cruise/Cruise_10-1", "cruise/Cruise_13", "cruise/Cruise_13-1",
                                       "cruise/Cruise_14", "cruise/Cruise_16",   "cruise/Cruise_17",
                                       "cruise/Cruise_19", "cruise/Cruise_22",   "cruise/Cruise_25",
                                       "cruise/Cruise_32", "cruise/Cruise_48",   "cruise/Cruise_64",
                                       "cruise/Cruise_128"};

} // namespace

Model_ServiceLocator *Model_ServiceLocator::m_pthis = nullptr;
int Model_ServiceLocator::kv_nLoginType = 0;
bool Model_ServiceLocator::s_simpleLogout = false;
bool Model_ServiceLocator::s_IsGetPersonnelManagement = false;
QString Model_ServiceLocator::s_bcurPath;
QObject *Model_ServiceLocator::m_hMainWnd = nullptr;
QString Model_ServiceLocator::kv_PlaybackVideoPath;
KvLocalAlarmRecordFileInfoTable *Model_ServiceLocator::kv_alarmRecordFile = nullptr;
KvLocalAlarmTable *Model_ServiceLocator::kv_localAlarmFlags = nullptr;
kvAttendanceConfigTable *Model_ServiceLocator::attendanceConfig = nullptr;
kvAttentdanceSceneTable *Model_ServiceLocator::attendanceData = nullptr;
KvLocalManualRecordFileInfoTable *Model_ServiceLocator::kv_manualRecordFile = nullptr;
KvLocalRecordFileInfosMng *Model_ServiceLocator::kv_localRecFiles = nullptr;
// Points to a user owned by the account model, so it must not be deleted here and is only valid
// while that model lives.
KvUser *Model_ServiceLocator::kv_curUser = nullptr;
KvCurUserRight *Model_ServiceLocator::kv_curUserRight = nullptr;
Model_MsgHelper *Model_ServiceLocator::kv_msgHelper = nullptr;
RecordPath *Model_ServiceLocator::m_stopRecord = nullptr;
kvAccountTableModel *Model_ServiceLocator::kv_users = nullptr;
KvDevForCMSLogins *Model_ServiceLocator::kv_devForCMSLogins = nullptr;
DeviceIteminfo *Model_ServiceLocator::kv_DevForDevLogin = nullptr;
DeviceIteminfo *Model_ServiceLocator::kv_DevForDevLoginEx = nullptr;
KvEquipmentModel *Model_ServiceLocator::kv_equipmentModel = nullptr;
KvDeviceModelHooks *Model_ServiceLocator::kv_deviceModelHooks = nullptr;
QSplashScreen *Model_ServiceLocator::kv_SplashScreen = nullptr;
kvWaitingDialog *Model_ServiceLocator::kv_WaitingDialog = nullptr;
kvDevThread *Model_ServiceLocator::kv_DevThread = nullptr;
// A QPointer, so it turns null by itself if the manager is deleted elsewhere.
QPointer<QNetworkAccessManager> Model_ServiceLocator::kv_NetworkManager;
KvAlarmDistributor *Model_ServiceLocator::kv_msgDistributor = nullptr;
KvFaceReportSink *Model_ServiceLocator::kv_faceReportSink = nullptr;
KvStartupTree *Model_ServiceLocator::kv_treeService = nullptr;
kvTreeModel *Model_ServiceLocator::kv_treeModel = nullptr;
QObject *Model_ServiceLocator::m_treeModelObject = nullptr;
Model_ServiceLocator::ServiceParts Model_ServiceLocator::kv_treeViewModel;
Model_ServiceLocator::ServiceParts Model_ServiceLocator::kv_cruisePlans;
Model_ServiceLocator::ServiceParts Model_ServiceLocator::kv_eventModel;
Model_ServiceLocator::ServiceParts Model_ServiceLocator::kv_LocalTreeModel;
Model_ServiceLocator::ServiceParts Model_ServiceLocator::kv_personModel;
KvStartupSchedules *Model_ServiceLocator::kv_scheduleService = nullptr;
KvStartupEmaps *Model_ServiceLocator::kv_emapService = nullptr;
KvStartupChannelAlarm *Model_ServiceLocator::kv_channelAlarmService = nullptr;
KvStartupSelfLoad *Model_ServiceLocator::kv_eventService = nullptr;
KvStartupSelfLoad *Model_ServiceLocator::m_speakerRelation = nullptr;
KvStartupSelfLoad *Model_ServiceLocator::m_speakerAlarmConfig = nullptr;
std::function<bool()> Model_ServiceLocator::s_liveViewRestored;
std::function<void()> Model_ServiceLocator::s_openLiveView;
QList<QIcon> Model_ServiceLocator::kv_statusIcons;
QList<QImage> Model_ServiceLocator::kv_PicForPreviewDraw;
QList<QImage> Model_ServiceLocator::kv_PicFormiradDraw;

// The source reads kv_nLoginType anew on each call, so a later change of login kind needs no
// second registration. The destructor removes the source again.
Model_ServiceLocator::Model_ServiceLocator(QObject *parent) : QObject(parent)
{
    // The settings choose the storage folders by login kind, which lives here.
    KvAppSettings::setLoginTypeSource([] { return Model_ServiceLocator::kv_nLoginType; });
}

// Takes the pointer by reference so the static itself becomes null; the "create if null" tests
// then work again for a later registry. A null pointer is accepted.
template <typename T>
static void deleteMember(T *&member)
{
    delete member;
    member = nullptr;
}

// The device model's objects are deleted by the layer that made them; without
// its hooks they go with the registry, their parent.
static void deleteDevice(DeviceIteminfo *&device)
{
    if (device && Model_ServiceLocator::deviceModelHooks())
        Model_ServiceLocator::deviceModelHooks()->destroyDevice(device);
    device = nullptr;
}

// The statics outlive this object, so what is released here is also set to null. Children of the
// registry are deleted explicitly, ahead of QObject's own child cleanup, which would leave the
// static pointers dangling.
Model_ServiceLocator::~Model_ServiceLocator()
{
    deleteMember(kv_users);
    deleteMember(kv_devForCMSLogins);
    deleteDevice(kv_DevForDevLogin);
    deleteDevice(kv_DevForDevLoginEx);
    if (kv_msgHelper) {
        // Msg() must not hand out the helper while it is being deleted.
        Model_MsgHelper::setInstance(nullptr);
        deleteMember(kv_msgHelper);
    }
    for (ServiceParts *parts :
         {&kv_cruisePlans, &kv_treeViewModel, &kv_personModel, &kv_eventModel, &kv_LocalTreeModel})
        if (parts->object) {
            // The entry is cleared before the delete, so code that runs during the object's
            // destruction sees no service instead of a half-destroyed one.
            QObject *object = parts->object;
            *parts = ServiceParts();
            delete object;
        }
    // kv_treeModel and kv_treeService came with this object from one maker and are not owned
    // separately; they are nulled first and only the object is deleted.
    if (m_treeModelObject) {
        kv_treeModel = nullptr;
        kv_treeService = nullptr;
        deleteMember(m_treeModelObject);
    }
    if (kv_equipmentModel && kv_deviceModelHooks)
        kv_deviceModelHooks->destroyDevicesModel(kv_equipmentModel);
    kv_equipmentModel = nullptr;
    deleteMember(kv_WaitingDialog);
    // A child of the registry: deleted here so that no late call finds it freed.
    deleteMember(kv_localRecFiles);
    deleteMember(attendanceData);
    deleteMember(attendanceConfig);
    deleteMember(kv_SplashScreen);
    // Deleted explicitly because the manager may have the registry as parent, when made by
    // createServices, or no parent at all, when made by GetNetworkManager.
    if (QNetworkAccessManager *manager = kv_NetworkManager.data()) {
        manager->clearAccessCache();
        delete manager;
    }
    kv_NetworkManager.clear();
    deleteMember(m_stopRecord);
    deleteMember(kv_DevThread);
    // The current user belonged to the account model deleted above.
    kv_curUser = nullptr;
    deleteMember(kv_curUserRight);
    // Only the registered instance clears the registration; another object going away leaves it
    // alone.
    if (m_pthis == this)
        m_pthis = nullptr;
    KvAppSettings::setLoginTypeSource(nullptr);
}

KvAppSettings *Model_ServiceLocator::getSettings() { return KvAppSettings::instance(); }

namespace {
QList<std::function<bool()>> &tableRepairs()
{
    // Function-local, so a repair can be added before this file's other statics are initialised.
    static QList<std::function<bool()>> repairs;
    return repairs;
}
} // namespace

void Model_ServiceLocator::addTableRepair(std::function<bool()> repair)
{
    // An empty function is dropped here because calling it in repairDB would throw. Repairs run in
    // the order they were added, and one added twice runs twice.
    if (repair)
        tableRepairs().append(std::move(repair));
}

bool Model_ServiceLocator::repairDB()
{
    // Schema repairs of the "base" tables, one blocking job; then those of
    // the tables the higher layers own.
    bool ok = kvRepairBaseDatabase();
    // The repair is called on the left of the &&, so every repair runs even after an earlier one
    // failed. With ok already false, repair() is still executed and the result stays false.
    for (const std::function<bool()> &repair : qAsConst(tableRepairs()))
        ok = repair() && ok;
    return ok;
}

void Model_ServiceLocator::repairLocalDB()
{
    // "Alarm" and "Local" must have opened; then the old single alarm record
    // table gets the columns that later versions added.
    kvRepairLocalDatabases();
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([](kvDataBase *db) {
        // The job can be handed no database or one without a query; the column repairs are then
        // skipped.
        if (!db || !db->getQuery())
            return;
        QSqlQuery query(*db->getDB());
        KvLocalAlarmRecordFileInfoTable::repairAlarmObjTable(&query);
        KvLocalManualRecordFileInfoTable::repairAlarmObjTable(&query);
    });
}

// Builds what the login needs: account model, login devices, message helper and person model. What
// exists already is kept, so a repeated call only fills gaps. Loading the accounts is left to
// initUserServices.
void Model_ServiceLocator::createUserServices()
{
    if (!kv_users) {
        // The seams let the account model reach the current user, the login kind and the question
        // box without depending on the registry. They are in place before the model is
        // constructed.
        kvAccountTableModel::Seams seams;
        seams.setCurrent = [](KvUser *user) { setCurUser(user); };
        seams.current = [] { return getCurUser(); };
        seams.setLoginKind = [](int kind) { kv_nLoginType = kind; };
        seams.confirmSwitch = [] {
            auto *box = new Widget_ConfirmBox(LoadStringFromID(kSwitchUserText), nullptr, false, QString(),
                                              Widget_ConfirmBox::kNoCountDown);
            // Over the main window, as every question of the running client.
            Dialog_Base dialog(box, LoadStringFromID(kSwitchUserTitle), qobject_cast<QWidget *>(mainWnd()), true, 0);
            dialog.activateWindow();
            // Only result 0 counts as consent to switch the user; any other way of closing the
            // dialog refuses.
            return kvwidgets::runDialog(&dialog) == 0;
        };
        // The logs handed in their part before, the live view hands in its
        // own later: this adds the registry's part and keeps theirs.
        kvAccountTableModel::amendSeams(std::move(seams));
        kv_users = new kvAccountTableModel(this);
    }
    reSetDevLogin();
    if (!kv_msgHelper) {
        // Created without a parent, so the destructor has to delete it, and registered at once so
        // that Msg() finds it.
        kv_msgHelper = new Model_MsgHelper(nullptr);
        Model_MsgHelper::setInstance(kv_msgHelper);
    }
    if (!kv_personModel.object && personModelMaker())
        kv_personModel = personModelMaker()(this);
}

// Runs after createUserServices, as InitData needs the account model; without that model only the
// login-device list is created.
void Model_ServiceLocator::initUserServices()
{
    if (!kv_devForCMSLogins)
        kv_devForCMSLogins = new KvDevForCMSLogins(this);
    if (kv_users)
        kv_users->InitData();
}

// Despite its name it resets nothing: it creates the two login devices if they are missing and
// leaves existing ones with their current fields. Without device model hooks both stay null.
void Model_ServiceLocator::reSetDevLogin()
{
    if (!kv_deviceModelHooks)
        return;
    if (!kv_DevForDevLogin)
        kv_DevForDevLogin = kv_deviceModelHooks->createLoginDevice(this);
    if (!kv_DevForDevLoginEx)
        kv_DevForDevLoginEx = kv_deviceModelHooks->createLoginDevice(this);
}

// Copies the login data into both login devices through the hooks. Devices must exist already, so
// reSetDevLogin comes first; a missing one is skipped.
void Model_ServiceLocator::fillDevParam(const QString &address, int port, const QString &user,
                                        const QString &password, int loginPortType, int webPort, int mediaPort)
{
    if (!kv_deviceModelHooks)
        return;
    KvDeviceModelHooks::LoginFields fields;
    fields.address = address;
    // Removes every space, also inside the text: "my host" becomes "myhost".
    fields.address.remove(QLatin1Char(' '));
    fields.port = port;
    fields.user = user;
    fields.password = password;
    fields.loginPortType = loginPortType;
    fields.webPort = webPort;
    fields.mediaPort = mediaPort;
    const KvAppSettings *settings = KvAppSettings::instance();
    // The login type is worked out from the address unless isMirad is set, in which case the field
    // keeps its default. A missing settings object counts as not set.
    if (!settings || !settings->isMirad) {
        bool isAddress = true;
        int kind = 0;
        // A working copy: only kind is taken over afterwards, so fields.address stays as entered
        // apart from the spaces.
        QString text = fields.address;
        KvLoginKindRules::deviceLoginType(isAddress, kind, text);
        fields.loginType = kind;
    }
    if (kv_DevForDevLoginEx)
        kv_deviceModelHooks->fillLoginDevice(kv_DevForDevLoginEx, fields, false);
    if (kv_DevForDevLogin)
        kv_deviceModelHooks->fillLoginDevice(kv_DevForDevLogin, fields, true);
}

// Replaces an earlier maker but builds nothing. It must be set before createServices runs, and a
// service that already exists is not rebuilt. The other setters follow the same rule, except that
// the person model is made in createUserServices.
void Model_ServiceLocator::setTreeViewModelMaker(std::function<ServiceParts(QObject *parent)> maker)
{
    treeViewModelMaker() = std::move(maker);
}

void Model_ServiceLocator::setPersonModelMaker(std::function<ServiceParts(QObject *parent)> maker)
{
    personModelMaker() = std::move(maker);
}

void Model_ServiceLocator::setCruisePlansMaker(std::function<ServiceParts(QObject *parent)> maker)
{
    cruisePlansMaker() = std::move(maker);
}

void Model_ServiceLocator::setEventModelMaker(std::function<ServiceParts(QObject *parent)> maker)
{
    eventModelMaker() = std::move(maker);
}

void Model_ServiceLocator::setLocalTreeModelMaker(std::function<ServiceParts(QObject *parent)> maker)
{
    localTreeModelMaker() = std::move(maker);
}

void Model_ServiceLocator::setTreeModelMaker(std::function<TreeModelParts(QObject *parent)> maker)
{
    treeModelMaker() = std::move(maker);
}

// Creates the services that are still missing, so it can be called again. kv_nLoginType must be
// settled beforehand: the device model, trees, alarm e-mail and attendance are made only for kind
// 0, the rest for every kind.
void Model_ServiceLocator::createServices()
{
    if (kv_nLoginType == 0 && !kv_equipmentModel && kv_deviceModelHooks)
        kv_equipmentModel = kv_deviceModelHooks->createDevicesModel(this);
    if (kv_nLoginType == 0 && !m_treeModelObject && treeModelMaker()) {
        // One maker call yields three pointers to keep: the object for ownership, the model for
        // views and the start-up interface for the load sequence.
        const TreeModelParts parts = treeModelMaker()(this);
        m_treeModelObject = parts.object;
        kv_treeModel = parts.model;
        kv_treeService = parts.startup;
    }
    if (kv_nLoginType == 0 && !kv_treeViewModel.object && treeViewModelMaker())
        kv_treeViewModel = treeViewModelMaker()(this);
    if (!kv_cruisePlans.object && cruisePlansMaker())
        kv_cruisePlans = cruisePlansMaker()(this);
    if (!kv_eventModel.object && eventModelMaker())
        kv_eventModel = eventModelMaker()(this);
    if (!kv_LocalTreeModel.object && localTreeModelMaker())
        kv_LocalTreeModel = localTreeModelMaker()(this);
    if (kv_nLoginType == 0) {
        // Tolva builds ship without alarm e-mail.
        const KvAppSettings *settings = getSettings();
        if (!(settings && settings->isTolva)) {
            // Support is switched on before the manager is asked for.
            KvEMailManager::SetSupportEmail(true);
            KvEMailManager::GetEMailManager();
        }
    }
    getFaceOperateObj(this);
    if (!kv_NetworkManager) {
        kv_NetworkManager = new QNetworkAccessManager(this);
        // Every device HTTP client sends through the one manager.
        kvhttp::setSharedManager(kv_NetworkManager);
    }
    if (!m_stopRecord)
        m_stopRecord = new RecordPath;
    // Lives until the program ends; its open records are written at close.
    if (!kv_alarmRecordFile)
        kv_alarmRecordFile = new KvLocalAlarmRecordFileInfoTable;
    if (!kv_localAlarmFlags)
        kv_localAlarmFlags = new KvLocalAlarmTable;
    if (!kv_manualRecordFile)
        kv_manualRecordFile = new KvLocalManualRecordFileInfoTable;
    // Repeated on each call; it needs both tables, which is why the record table and the flag
    // table are created first.
    kv_alarmRecordFile->setDayFlags(kv_localAlarmFlags);
    // After the start-up repair: the rules store reads the repaired tables.
    // Attendance belongs to account logins; a direct device login has none.
    if (kv_nLoginType == 0 && !attendanceData)
        attendanceData = new kvAttentdanceSceneTable;
    if (kv_nLoginType == 0 && !attendanceConfig)
        attendanceConfig = new kvAttendanceConfigTable;
    if (!kv_localRecFiles) {
        kv_localRecFiles = new KvLocalRecordFileInfosMng(this);
        kv_localRecFiles->setDayFlags(kv_localAlarmFlags);
    }
    // The order of these two calls matters, because icons are appended and looked up by position.
    // Run first, the second call would append row 17 at index 0 and every later lookup would be
    // off.
    createStatusIcons(0, kLastChannelIconRow);
    createStatusIcons(kLastChannelIconRow, kStatusIconCount);
    createOverlayPictures();
    if (!kv_SplashScreen)
        kv_SplashScreen = new KvSplashScreen(nullptr);
}

// The first window that is not null stays; later calls change nothing. It receives StartupDone and
// is the parent of the switch-user question.
void Model_ServiceLocator::setMainWnd(QObject *mainWindow)
{
    if (!m_hMainWnd)
        m_hMainWnd = mainWindow;
}

// Replaces the rights object together with the user, also when user is null. Rights pointers
// fetched before this call are invalid afterwards.
void Model_ServiceLocator::setCurUser(KvUser *user)
{
    kv_curUser = user;
    if (kv_curUserRight) {
        // Taken from its parent before deletion, so the parent no longer lists it as a child.
        kv_curUserRight->setParent(nullptr);
        delete kv_curUserRight;
    }
    kv_curUserRight = new KvCurUserRight(user);
}

// This getter and the ones after it go through KvRegistrySingleton by type. The registry keeps no
// pointer of its own to these models, so its destructor does not touch them.
KvAttendanceTableModel *Model_ServiceLocator::getAttendModel()
{
    return KvRegistrySingleton<KvAttendanceTableModel>::instance();
}

KvAttendanceDetailTableModel *Model_ServiceLocator::getAttendanceDetailModel()
{
    return KvRegistrySingleton<KvAttendanceDetailTableModel>::instance();
}

KvFaceConfigModel *Model_ServiceLocator::getFaceConfigModel()
{
    return KvRegistrySingleton<KvFaceConfigModel>::instance();
}

KvFaceModelConfiguration *Model_ServiceLocator::getFaceConfiguration()
{
    return KvRegistrySingleton<KvFaceModelConfiguration>::instance();
}

KvFaceConfigDateBaseModel *Model_ServiceLocator::getFaceConfigDataBaseModel()
{
    return KvRegistrySingleton<KvFaceConfigDateBaseModel>::instance();
}

KvApplyToDeviceModel *Model_ServiceLocator::getApplyToDeviceModel()
{
    return KvRegistrySingleton<KvApplyToDeviceModel>::instance();
}

KvRepeatVisitorsTableModel *Model_ServiceLocator::getKvRepeatVisitorsTableModel()
{
    return KvRegistrySingleton<KvRepeatVisitorsTableModel>::instance();
}

KvScheduleModel *Model_ServiceLocator::getAlarmScheduleModel()
{
    return KvRegistrySingleton<KvScheduleModel>::instance();
}

// Prefers the first login device and falls back to the second; null if reSetDevLogin has not
// created either.
DeviceIteminfo *Model_ServiceLocator::getDevForDevLogin()
{
    return kv_DevForDevLogin ? kv_DevForDevLogin : kv_DevForDevLoginEx;
}

// Creates the splash screen on demand, so it can be shown before createServices, which then keeps
// the existing one.
QSplashScreen *Model_ServiceLocator::getStartSplashScreen()
{
    if (!kv_SplashScreen)
        kv_SplashScreen = new KvSplashScreen(nullptr);
    return kv_SplashScreen;
}

kvWaitingDialog *Model_ServiceLocator::getWaitingDialog()
{
    if (!kv_WaitingDialog)
        kv_WaitingDialog = new kvWaitingDialog(nullptr);
    return kv_WaitingDialog;
}

// Creates the thread object on first use, without a parent; the destructor deletes it.
kvDevThread *Model_ServiceLocator::GetDevThread()
{
    if (!kv_DevThread)
        kv_DevThread = new kvDevThread(nullptr);
    return kv_DevThread;
}

// A manager made here has no parent; createServices finds it and does not create a second one. The
// caller must not delete the result.
QNetworkAccessManager *Model_ServiceLocator::GetNetworkManager()
{
    if (!kv_NetworkManager)
        kv_NetworkManager = new QNetworkAccessManager;
    return kv_NetworkManager.data();
}

// Account logins and direct device logins have separate flags: kind 0 reads the account flag,
// every other kind the device flag. Before createServices has made m_stopRecord the answer is
// false. getStopRecordbool follows the same pattern.
bool Model_ServiceLocator::getStopCapbool()
{
    if (!m_stopRecord)
        return false;
    return kv_nLoginType == 0 ? m_stopRecord->m_bStopCapAccount : m_stopRecord->m_bStopCapDevice;
}

bool Model_ServiceLocator::getStopRecordbool()
{
    if (!m_stopRecord)
        return false;
    return kv_nLoginType == 0 ? m_stopRecord->m_bStopRecordAccount : m_stopRecord->m_bStopRecordDevice;
}

// The services are borrowed, not owned. They have to be set before the devices are loaded, since
// onDevicesLoaded is where they load; either may be null.
void Model_ServiceLocator::setSpeakerServices(KvStartupSelfLoad *relation, KvStartupSelfLoad *alarmConfig)
{
    m_speakerRelation = relation;
    m_speakerAlarmConfig = alarmConfig;
}

// Both hooks are used in the last start-up step: open is called only if restored is missing or
// returns false.
void Model_ServiceLocator::setLiveViewHooks(std::function<bool()> restored, std::function<void()> open)
{
    s_liveViewRestored = std::move(restored);
    s_openLiveView = std::move(open);
}

// ---- start-up load sequence -----------------------------------------------------

void Model_ServiceLocator::initServices()
{
    // Begins the load sequence. The registry passes itself as receiver, and the rest runs from
    // customEvent as the answers arrive.
    if (kv_equipmentModel && kv_deviceModelHooks)
        kv_deviceModelHooks->InitData(kv_equipmentModel, this);
    if (kv_treeService)
        kv_treeService->InitData(this);
}

void Model_ServiceLocator::customEvent(QEvent *event)
{
    const int type = int(event->type());
    // Types are filtered first, because the cast below is only valid for events posted as
    // QDataBaseEvent; other custom events may be of another class.
    switch (type) {
    case kvevent::DevicesLoaded:
    case kvevent::GroupsLoaded:
    case kvevent::ChannelsLoaded:
    case kvevent::RecordSchedulesLoaded:
    case kvevent::EmapsLoaded:
    case kvevent::EmapObjectsLoaded:
    case kvevent::ChannelAlarmConfigLoaded:
        break;
    default:
        return;
    }
    // The tables post these numbers with other codes to other receivers after
    // edits and imports; only completed loads drive start-up.
    if (static_cast<QDataBaseEvent *>(event)->operation() != kLoadOperation)
        return;
    switch (type) {
    case kvevent::DevicesLoaded:
        onDevicesLoaded();
        break;
    case kvevent::GroupsLoaded:
        if (kv_treeService)
            kv_treeService->copyGroupData(true);
        break;
    case kvevent::ChannelsLoaded:
        onChannelsLoaded();
        break;
    case kvevent::RecordSchedulesLoaded:
        // Needs the tree as well as the schedules: the plans are read from one service and entered
        // in the other.
        if (kv_treeService && kv_scheduleService) {
            kv_treeService->initTreeForRecordStategyIDs(kv_scheduleService->recordPlans());
            kv_treeService->addAlarmManualTreeForRecordStategy(kv_scheduleService->alarmManualPlans());
        }
        break;
    case kvevent::EmapsLoaded:
        if (kv_emapService)
            kv_emapService->createList();
        break;
    case kvevent::EmapObjectsLoaded:
        onEmapObjectsLoaded();
        break;
    case kvevent::ChannelAlarmConfigLoaded:
        // Compares the loaded alarm settings with the tree's channels, which onChannelsLoaded
        // copied before it requested these settings.
        if (kv_treeService && kv_channelAlarmService)
            kv_channelAlarmService->checkChannelAlarm(kv_treeService->getmChannel());
        break;
    default:
        break;
    }
}

// First step after the device load: the device model prepares its list, then the event and speaker
// services load. With a tree service the sequence goes on when the ChannelsLoaded event arrives.
void Model_ServiceLocator::onDevicesLoaded()
{
    if (kv_equipmentModel && kv_deviceModelHooks)
        kv_deviceModelHooks->InitListParam(kv_equipmentModel);
    if (kv_eventService)
        kv_eventService->load();
    if (m_speakerRelation)
        m_speakerRelation->load();
    if (m_speakerAlarmConfig)
        m_speakerAlarmConfig->load();
    // Without a device tree no group or channel load follows: the channel
    // step runs at once on no channels.
    if (!kv_treeService)
        onChannelsLoaded();
}

void Model_ServiceLocator::onChannelsLoaded()
{
    QElapsedTimer timer;
    timer.start();
    // The channels are copied before the services below start loading, since their answers are
    // applied to the tree.
    if (kv_treeService)
        kv_treeService->copyChannelData();
    // Taken here so that the logged time covers the copy alone and not the loads started next.
    const qint64 copyMs = timer.elapsed();
    if (kv_scheduleService)
        kv_scheduleService->init(this);
    if (kv_emapService)
        kv_emapService->init(this);
    if (kv_channelAlarmService)
        kv_channelAlarmService->readAlarmConfig(this);
    qDebug() << "DB_OPERT_CHANNEL copy :" << copyMs;
    // Without e-maps no map object load answers: the last step runs at once.
    if (!kv_emapService)
        onEmapObjectsLoaded();
}

// The last step, reached by the e-map object event or directly when there is no e-map service. It
// opens the view, starts the device logins, fills the tree and then reports completion.
void Model_ServiceLocator::onEmapObjectsLoaded()
{
    if (kv_emapService)
        kv_emapService->initChMap();
    // Without a main window start-up ends here: no view, no device login, and m_servicesReady is
    // not set by this call.
    if (!m_hMainWnd)
        return;
    QElapsedTimer timer;
    timer.start();
    KvAppSettings *settings = getSettings();
    const bool tolva = settings && settings->isTolva;
    // An unset hook counts as not restored, so the live view is opened unless isTolva is set.
    const bool restored = s_liveViewRestored && s_liveViewRestored();
    if (!tolva && !restored && s_openLiveView)
        s_openLiveView();
    qDebug() << "view :" << timer.elapsed();
    if (kv_equipmentModel && kv_deviceModelHooks)
        kv_deviceModelHooks->LoginAllDevice(kv_equipmentModel);
    if (kv_treeService)
        kv_treeService->initModel();
    qDebug() << "222view :" << timer.elapsed();
    // Set before the event is posted, so the main window finds the services ready when it handles
    // StartupDone. The event queue takes ownership of the event.
    m_servicesReady = true;
    QCoreApplication::postEvent(m_hMainWnd, new QEvent(QEvent::Type(kvevent::StartupDone)));
}

// ---- channel, view and status helpers -----------------------------------------------

void Model_ServiceLocator::createStatusIcons(int first, int last)
{
    // Built once per process; a second createServices makes nothing new.
    for (int row = qMax(first, kv_statusIcons.size()); row < last; ++row)
        kv_statusIcons.append(QIcon(ResFun::GetPngResUrlByName(QLatin1String(kStatusIconNames[row]))));
}

// Loads each list only while it is empty, so repeated calls add no duplicates. Pictures keep the
// order of their name tables, which makes the list index their identifier.
void Model_ServiceLocator::createOverlayPictures()
{
    auto load = [](const char *name) {
        return QImage(ResFun::GetPngResUrlByName(QLatin1String(name))).convertToFormat(QImage::Format_ARGB32);
    };
    if (kv_PicForPreviewDraw.isEmpty()) {
        for (const char *name : kPreviewPictures)
            kv_PicForPreviewDraw.append(load(name));
    }
    if (kv_PicFormiradDraw.isEmpty()) {
        for (const char *name : kMiradPictures)
            kv_PicFormiradDraw.append(load(name));
    }
}

// Translates a status into an icon row through two tables of 11 entries each, one for ball
// cameras. Statuses and rows are numbered differently: status 0 is offline, which is row 1. Status
// 4 with ballFlag set gives BallChAlarm, row 9.
QIcon Model_ServiceLocator::getChIconForStatus(int status, int ballFlag)
{
    static const int rows[] = {ChOffline,   ChOnline,      ChOnlinePlay,     ChOfflinePlay,
                               ChAlarm,     ChAlarmPlay,   ChSleep,          ChLocalRecOnline,
                               ChLocalRecOffline, ChOnlineMap, ChOfflineMap};
    static const int ballRows[] = {BallChOffline, BallChOnline, BallChOnlinePlay, BallChOfflinePlay,
                                   BallChAlarm,   BallChAlarmPlay, BallChSleep,   BallChLocalRecOnline,
                                   BallChLocalRecOffline, BallChOnlineMap, BallChOfflineMap};
    // The fallback for a status outside 0..10 is the alarm-while-playing icon.
    int row = ballFlag ? BallChAlarmPlay : ChAlarmPlay;
    if (status >= 0 && status <= 10)
        row = ballFlag ? ballRows[status] : rows[status];
    // Before the icons are created the list is too short, and an empty icon is returned instead of
    // reading past its end.
    return row < kv_statusIcons.size() ? kv_statusIcons.at(row) : QIcon();
}

QIcon Model_ServiceLocator::getChIcon(bool online, int ballFlag)
{
    const int row = ballFlag ? (online ? BallChOnline : BallChOffline) : (online ? ChOnline : ChOffline);
    return row < kv_statusIcons.size() ? kv_statusIcons.at(row) : QIcon();
}

// Only status 0 means online; every other value shows the offline icon, and GrpAlarm is never
// returned here.
QIcon Model_ServiceLocator::getGrpIconForStatus(int status)
{
    const int row = status == 0 ? GrpOnline : GrpOffline;
    return row < kv_statusIcons.size() ? kv_statusIcons.at(row) : QIcon();
}

QIcon Model_ServiceLocator::getGrpSpeakerIcon(int status)
{
    const int row = status == 0 ? SpeakerOnline : SpeakerOffline;
    return row < kv_statusIcons.size() ? kv_statusIcons.at(row) : QIcon();
}

QIcon Model_ServiceLocator::getColorIcon(int index)
{
    // Callers pass 0..6; anything else has no colour.
    if (index < 0 || index > 6)
        return QIcon();
    // The seven colours are consecutive rows: index 0 gives row 25, red, and index 6 gives row 31,
    // white.
    const int row = RedColor + index;
    return row < kv_statusIcons.size() ? kv_statusIcons.at(row) : QIcon();
}

// Returns an empty string for a layout outside the table, so callers can pass an unchecked number.
QString Model_ServiceLocator::getViewPicPath(int layout)
{
    const int count = int(sizeof(kViewPictures) / sizeof(kViewPictures[0]));
    if (layout < 0 || layout >= count)
        return QString();
    return ResFun::GetPngResUrlByName(QLatin1String(kViewPictures[layout]));
}

QString Model_ServiceLocator::getViewPicPathEx(int layout)
{
    const int count = int(sizeof(kCruisePictures) / sizeof(kCruisePictures[0]));
    if (layout < 0 || layout >= count)
        return QString();
    return ResFun::GetPngResUrlByName(QLatin1String(kCruisePictures[layout]));
}

// Expects exactly "yyyy-MM-dd hh:mm:ss", the format getQDateTime uses for the way back.
// Milliseconds and time zone are not carried.
DateTime Model_ServiceLocator::getDateTime(const QString &text)
{
    const QDateTime value = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QDate date = value.date();
    const QTime time = value.time();
    DateTime result;
    result.year = quint16(date.year());
    result.month = quint8(date.month());
    result.day = quint8(date.day());
    result.hour = quint8(time.hour());
    result.minute = quint8(time.minute());
    result.second = quint8(time.second());
    return result;
}

// Goes through text so that Qt checks the fields: a month of 13 or a day of 0 gives an invalid
// QDateTime. The zero padding is needed, as the format expects two digits: 7 becomes "07".
QDateTime Model_ServiceLocator::getQDateTime(DateTime time)
{
    const QString text = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day,
                                           time.hour, time.minute, time.second);
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

int Model_ServiceLocator::getFileFactoryType(const QString &path)
{
    if (!QFileInfo::exists(path))
        return kUnknownFactory;
    // The marker is looked for in the file's own name: a folder whose name
    // happens to hold "dh" or "hik" says nothing about the file's format.
    const QString last = QFileInfo(path).fileName().split(QLatin1Char('_'), Qt::KeepEmptyParts).last();
    if (last.contains(QLatin1String("hik")))
        return 1;
    if (last.contains(QLatin1String("dh")))
        return 2;
    return 0;
}

// The setting is a step, not a size: 0 gives 1024, 1 gives 2048 and 3 gives 4096. A missing
// settings object counts as 0, whereas a stored value outside 0..3 gives 512.
int Model_ServiceLocator::getVideoMaxSize()
{
    KvAppSettings *settings = getSettings();
    const int value = settings ? settings->file_MaxSize.value() : 0;
    if (value >= 0 && value <= 3)
        return (value + 1) * 1024;
    return 512;
}
