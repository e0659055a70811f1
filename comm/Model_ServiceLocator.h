#pragma once
// The registry of the client's application-wide services. main() creates the
// one instance, fills it in stages and destroys it at exit; pages reach the
// services through its static accessors. Services of higher layers that the
// registry drives at start-up register themselves through interfaces.
#include <QDateTime>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "KvDevParamWrap.h"

class DeviceIteminfo;
class KvAlarmDistributor;
class KvApplyToDeviceModel;
class KvAppSettings;
class kvAttendanceConfigTable;
class kvAttentdanceSceneTable;
class KvAttendanceDetailTableModel;
class KvAttendanceTableModel;
class KvCurUserRight;
class KvCruisePlans;
class kvEventHandlingModel;
class kvLocalTreeModel;
class kvTreeViewModel;
class KvDeviceModelHooks;
class KvLocalAlarmRecordFileInfoTable;
class KvLocalAlarmTable;
class KvLocalManualRecordFileInfoTable;
class KvLocalRecordFileInfosMng;
class KvFaceConfigDateBaseModel;
class KvFaceConfigModel;
class KvFaceModelConfiguration;
class KvRepeatVisitorsTableModel;
class Model_MsgHelper;
class KvEquipmentModel;
class KvFaceReportSink;
class FaceOperateObj;
class KvPersonManagementModel;
class KvScheduleModel;
class KvStartupChannelAlarm;
class KvStartupEmaps;
class KvEMapsModel;
class KvPicOperateObj;
class KvEmapTreeModel;
class KvStartupSchedules;
class KvStartupSelfLoad;
class KvStartupTree;
class kvTreeModel;
class kvChannelData;
class KvUser;
class QNetworkAccessManager;
class QSplashScreen;
class kvAccountTableModel;
class KvDevForCMSLogins;
class kvDevThread;
class kvWaitingDialog;

// The four disk-full flags of local snapshots and recordings.
class RecordPath : public QObject {
public:
    bool m_bStopCapDevice = false;
    bool m_bStopRecordDevice = false;
    bool m_bStopCapAccount = false;
    bool m_bStopRecordAccount = false;
};

class Model_ServiceLocator : public QObject {
    Q_OBJECT
public:
    explicit Model_ServiceLocator(QObject *parent = nullptr);
    ~Model_ServiceLocator() override;

    // ---- process-wide state ----
    static Model_ServiceLocator *m_pthis;
    // 0 after a login with a local account, 1 after a direct device login.
    static int kv_nLoginType;
    static bool s_simpleLogout;
    static bool s_IsGetPersonnelManagement;
    static QString s_bcurPath;

    // ---- start-up, in main's order ----
    static bool repairDB();
    // A repair of tables that higher layers own (the alarm tables of
    // "Alarm"), run by repairDB after the "base" tables, in the order added.
    static void addTableRepair(std::function<bool()> repair);
    void createUserServices();
    void initUserServices();
    static void repairLocalDB();
    void createServices();
    // The main window: target of the start-up done event (1039); kept once.
    static void setMainWnd(QObject *mainWindow);
    static QObject *mainWnd() { return m_hMainWnd; }
    void initServices();
    // True once the start-up load sequence has posted its done event.
    bool servicesReady() const { return m_servicesReady; }

    // ---- accessors ----
    static KvAppSettings *getSettings();
    static KvEquipmentModel *getDevicesModel() { return kv_equipmentModel; }
    static kvAccountTableModel *getUsers() { return kv_users; }
    // The remembered direct device logins (made by initUserServices).
    static KvDevForCMSLogins *getDevForCMSLogins() { return kv_devForCMSLogins; }
    static DeviceIteminfo *getDevForDevLogin();
    static KvUser *getCurUser() { return kv_curUser; }
    // Stores the user (not owned) and replaces the rights object by one for it.
    static void setCurUser(KvUser *user);
    static KvCurUserRight *getCurUserRight() { return kv_curUserRight; }
    static Model_MsgHelper *getMsgHelper() { return kv_msgHelper; }
    static QSplashScreen *getStartSplashScreen();
    static kvWaitingDialog *getWaitingDialog();
    static kvDevThread *GetDevThread();
    static QNetworkAccessManager *GetNetworkManager();
    static bool getStopCapbool();
    static bool getStopRecordbool();
    static RecordPath *getRecordPath() { return m_stopRecord; }
    // The index of alarm recordings (Local.db); null before createServices.
    static KvLocalAlarmRecordFileInfoTable *getAlarmRecordFile() { return kv_alarmRecordFile; }
    // The calendars' day marks (Local.db); null before createServices.
    static KvLocalAlarmTable *getLocalAlarmFlags() { return kv_localAlarmFlags; }
    // Tests put a table over their own "Local" database in place of the one start-up makes.
    static void setLocalAlarmFlags(KvLocalAlarmTable *flags) { kv_localAlarmFlags = flags; }
    // Manual recordings and the scheduled recordings' file manager (Local.db).
    static KvLocalManualRecordFileInfoTable *getManualRecordFile() { return kv_manualRecordFile; }
    static void setManualRecordFile(KvLocalManualRecordFileInfoTable *table) { kv_manualRecordFile = table; }
    static KvLocalRecordFileInfosMng *getLocalRecFiles() { return kv_localRecFiles; }
    // The attendance rules and the live scenes' stored set-ups (base.db):
    // made by createServices, kept until the program ends.
    static kvAttendanceConfigTable *getAttentanceConfigData() { return attendanceConfig; }
    static kvAttentdanceSceneTable *getAttentanceSceneData() { return attendanceData; }
    static kvAttendanceConfigTable *attendanceConfig;
    static kvAttentdanceSceneTable *attendanceData;
    static QString getPlaybackVideoPath() { return kv_PlaybackVideoPath; }
    static void setPlaybackVideoPath(const QString &path) { kv_PlaybackVideoPath = path; }
    static KvAlarmDistributor *getMsgDistributor() { return kv_msgDistributor; }
    static KvFaceReportSink *getFaceReportSink() { return kv_faceReportSink; }
    void reSetDevLogin();
    // The spare devices of the direct login take the login form's values
    // (blanks removed from the address; the login type from the address's
    // form outside the Mirad edition).
    void fillDevParam(const QString &address, int port, const QString &user, const QString &password,
                      int loginPortType, int webPort, int mediaPort);

    // Process-wide table models, made on first use from any thread (their
    // subsystems install them through KvRegistrySingleton<T>::install).
    static KvAttendanceTableModel *getAttendModel();
    static KvAttendanceDetailTableModel *getAttendanceDetailModel();
    static KvFaceConfigModel *getFaceConfigModel();
    static KvFaceModelConfiguration *getFaceConfiguration();
    static KvFaceConfigDateBaseModel *getFaceConfigDataBaseModel();
    static KvApplyToDeviceModel *getApplyToDeviceModel();
    static KvRepeatVisitorsTableModel *getKvRepeatVisitorsTableModel();
    // The alarm schedule list: made on first use, without a parent, and kept
    // until the process ends (the shared models install how).
    static KvScheduleModel *getAlarmScheduleModel();

    // ---- services of higher layers (installed by them; null removes) ----
    // The device model: start-up installs it before createUserServices (not owned).
    static void setDeviceModelHooks(KvDeviceModelHooks *hooks) { kv_deviceModelHooks = hooks; }
    static KvDeviceModelHooks *deviceModelHooks() { return kv_deviceModelHooks; }
    static void setMsgDistributor(KvAlarmDistributor *distributor) { kv_msgDistributor = distributor; }
    static void setFaceReportSink(KvFaceReportSink *sink) { kv_faceReportSink = sink; }
    // The shared AI request and reply object belongs to a higher layer: it
    // installs how to make one (the object and the same object as QObject).
    // getFaceOperateObj makes it on first use with the given parent and then
    // returns the same object; null only while no maker is installed.
    struct FaceOperateParts {
        FaceOperateObj *face = nullptr;
        QObject *object = nullptr;
    };
    using FaceOperateMaker = std::function<FaceOperateParts(QObject *parent)>;
    static void setFaceOperateMaker(FaceOperateMaker maker);
    static FaceOperateObj *getFaceOperateObj(QObject *parent = nullptr);
    static void setTreeService(KvStartupTree *tree) { kv_treeService = tree; }
    // The device tree model belongs to a higher layer: start-up installs how
    // createServices makes it (account mode only); the registry owns it.
    struct TreeModelParts {
        kvTreeModel *model = nullptr;
        KvStartupTree *startup = nullptr; // the same object, seen by the load sequence
        QObject *object = nullptr;        // the same object, for deletion
    };
    static void setTreeModelMaker(std::function<TreeModelParts(QObject *parent)> maker);
    static kvTreeModel *getGroupModel() { return kv_treeModel; }
    // The saved-view tree model and the cruise plan list of the live view
    // (account mode only): made by their layer's makers in createServices,
    // owned by the registry; null in direct device login.
    struct ServiceParts {
        void *service = nullptr; // the typed pointer the getter hands out
        QObject *object = nullptr;
    };
    static void setTreeViewModelMaker(std::function<ServiceParts(QObject *parent)> maker);
    static void setCruisePlansMaker(std::function<ServiceParts(QObject *parent)> maker);
    static kvTreeViewModel *getTreeViewModel() { return static_cast<kvTreeViewModel *>(kv_treeViewModel.service); }
    static KvCruisePlans *getCruisePlans() { return static_cast<KvCruisePlans *>(kv_cruisePlans.service); }
    // The PoE switch alarm event model: made by its layer's maker in
    // createServices (in every login mode), owned by the registry.
    static void setEventModelMaker(std::function<ServiceParts(QObject *parent)> maker);
    static kvEventHandlingModel *getEventModel()
    {
        return static_cast<kvEventHandlingModel *>(kv_eventModel.service);
    }
    // The one local tree of the local playback page: made by its layer's
    // maker in createServices (in every login mode), owned by the registry.
    static void setLocalTreeModelMaker(std::function<ServiceParts(QObject *parent)> maker);
    static kvLocalTreeModel *getLocalTreeModel()
    {
        return static_cast<kvLocalTreeModel *>(kv_LocalTreeModel.service);
    }
    // The one person list of the attendance pages: made by createUserServices
    // with the registry as its parent; null until then.
    static void setPersonModelMaker(std::function<ServiceParts(QObject *parent)> maker);
    static KvPersonManagementModel *getPersonModel()
    {
        return static_cast<KvPersonManagementModel *>(kv_personModel.service);
    }
    static void setScheduleService(KvStartupSchedules *schedules) { kv_scheduleService = schedules; }
    static void setEmapService(KvStartupEmaps *emaps) { kv_emapService = emaps; }
    // The one e-map model and the shared map tree model (installed by the
    // e-map layer; the tree model is made on first use).
    static void setEmapModel(KvEMapsModel *model) { kv_emapModel = model; }
    // The picture playback requests over the devices' JSON parameter channel
    // (installed by the playback layer).
    static void setPicOperateObj(KvPicOperateObj *service) { kv_picOperateObj = service; }
    static KvPicOperateObj *getPicOperateObj() { return kv_picOperateObj; }
    static KvEMapsModel *getEmapmodel() { return kv_emapModel; }
    static void setEmapTreeModelMaker(std::function<KvEmapTreeModel *()> maker) { kv_emapTreeMaker = std::move(maker); }
    static KvEmapTreeModel *getEmapTreemodel()
    {
        if (!kv_emapTreeModel && kv_emapTreeMaker)
            kv_emapTreeModel = kv_emapTreeMaker();
        return kv_emapTreeModel;
    }
    static void setChannelAlarmService(KvStartupChannelAlarm *alarm) { kv_channelAlarmService = alarm; }
    static KvStartupChannelAlarm *getChannelAlarmService() { return kv_channelAlarmService; }
    static void setEventService(KvStartupSelfLoad *events) { kv_eventService = events; }
    static void setSpeakerServices(KvStartupSelfLoad *relation, KvStartupSelfLoad *alarmConfig);
    // The main window's part of the last start-up step: whether the window
    // status already reopened live view, and how to open it.
    static void setLiveViewHooks(std::function<bool()> restored, std::function<void()> open);

    // ---- channel, view and status helpers ----
    static QIcon getChIconForStatus(int status, int ballFlag);
    static QIcon getChIcon(bool online, int ballFlag);
    static QIcon getGrpIconForStatus(int status);
    static QIcon getGrpSpeakerIcon(int status);
    static QIcon getColorIcon(int index);
    static QList<QImage> getPicList() { return kv_PicForPreviewDraw; }
    static QList<QImage> getMiradPicList() { return kv_PicFormiradDraw; }
    static QString getViewPicPath(int layout);
    static QString getViewPicPathEx(int layout);
    static DateTime getDateTime(const QString &text);
    static QDateTime getQDateTime(DateTime time);
    static int getFileFactoryType(const QString &path);
    static int getVideoMaxSize();
    // A channel's default display name, its device's video zoom support and
    // factory type ("Ch", false and 4 without channel or device). They need
    // the channel nodes and the device object, so they are built with the
    // device model.
    static QString getChName(kvChannelData *channel);
    static bool isSupportVideoZoom(kvChannelData *channel);
    static int getChFactoryType(kvChannelData *channel);
    // The pictures live windows draw over the video (made once; start-up
    // makes them, tests without the start-up too).
    static void createOverlayPictures();

protected:
    void customEvent(QEvent *event) override;

private:
    void onDevicesLoaded();
    void onChannelsLoaded();
    void onEmapObjectsLoaded();
    static void createStatusIcons(int first, int last);

    static QObject *m_hMainWnd;
    static QString kv_PlaybackVideoPath;
    static KvLocalAlarmRecordFileInfoTable *kv_alarmRecordFile;
    static KvLocalAlarmTable *kv_localAlarmFlags;
    static KvLocalManualRecordFileInfoTable *kv_manualRecordFile;
    static KvLocalRecordFileInfosMng *kv_localRecFiles;
    static KvUser *kv_curUser;
    static KvCurUserRight *kv_curUserRight;
    static Model_MsgHelper *kv_msgHelper;
    static RecordPath *m_stopRecord;
    static kvAccountTableModel *kv_users;
    static KvDevForCMSLogins *kv_devForCMSLogins;
    static DeviceIteminfo *kv_DevForDevLogin;
    static DeviceIteminfo *kv_DevForDevLoginEx;
    static KvEquipmentModel *kv_equipmentModel;
    static KvDeviceModelHooks *kv_deviceModelHooks;
    static QObject *m_treeModelObject;
    static QSplashScreen *kv_SplashScreen;
    static kvWaitingDialog *kv_WaitingDialog;
    static kvDevThread *kv_DevThread;
    static QPointer<QNetworkAccessManager> kv_NetworkManager;
    static KvAlarmDistributor *kv_msgDistributor;
    static KvFaceReportSink *kv_faceReportSink;
    static KvStartupTree *kv_treeService;
    static kvTreeModel *kv_treeModel;
    static ServiceParts kv_treeViewModel;
    static ServiceParts kv_cruisePlans;
    static ServiceParts kv_eventModel;
    static ServiceParts kv_personModel;
    static ServiceParts kv_LocalTreeModel;
    static KvStartupSchedules *kv_scheduleService;
    static KvStartupEmaps *kv_emapService;
    static inline KvEMapsModel *kv_emapModel = nullptr;
    static inline KvPicOperateObj *kv_picOperateObj = nullptr;
    static inline KvEmapTreeModel *kv_emapTreeModel = nullptr;
    static inline std::function<KvEmapTreeModel *()> kv_emapTreeMaker;
    static KvStartupChannelAlarm *kv_channelAlarmService;
    static KvStartupSelfLoad *kv_eventService;
    static KvStartupSelfLoad *m_speakerRelation;
    static KvStartupSelfLoad *m_speakerAlarmConfig;
    static std::function<bool()> s_liveViewRestored;
    static std::function<void()> s_openLiveView;
    static QList<QIcon> kv_statusIcons;
    static QList<QImage> kv_PicForPreviewDraw;
    static QList<QImage> kv_PicFormiradDraw;

    bool m_servicesReady = false;
};
