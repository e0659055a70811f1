#pragma once
#include "KvAppSettingItem.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

// The client's settings object: one item per key of the settings file, the
// customer edition flags and the default storage folders of the workstation.
//
// Item members are named after their key with "/" and "-" turned into "_":
// "gen/cpuThreshold" is gen_cpuThreshold, "file-device/picture" is
// file_device_picture, "function-customize/LanguageCurrent" is
// function_customize_LanguageCurrent.
//
// One object per process through instance(); further objects may be built
// (tests), they all read and write the one shared settings handle.
class KvAppSettings
{
public:
    // Builds the default folders below the base folder and the items; every
    // edition flag starts false (showTableViews and faceAlarmEnabled true).
    // GlobalArg::programName must be set first.
    KvAppSettings();
    ~KvAppSettings();
    KvAppSettings(const KvAppSettings &) = delete;
    KvAppSettings &operator=(const KvAppSettings &) = delete;

    // The process-wide object, created on first call; nullptr after its
    // destruction at exit.
    static KvAppSettings *instance();

    // The login kind (0 account login, 1 direct device login) comes from the
    // service registry, which sits above this library and installs its
    // source at start-up. Until then the kind is 0.
    static void setLoginTypeSource(std::function<int()> source);
    static int loginType();

    // A folder of the client's files that the construction could not make
    // (and that is not there), with the system's reason (errno); none below
    // one already listed. Start-up says them once the texts are loaded.
    struct UnmadeFolder {
        QString path;
        int error = 0;
    };
    QList<UnmadeFolder> unmadeFolders() const;

    // The settings file, absolute; empty when none.
    QString fileName() const;
    // The configuration folder, where the files that go with the settings
    // are kept: the settings file's folder. While no file is held (none
    // opened yet, or closed) the folder of the file start-up names, and
    // before that the program's folder, where start-up puts the file; never
    // empty, never a folder made from an empty name.
    static QString configFolder();
    // Writes the settings file now (KvAppSettingItemBase::writeSettings):
    // false when it could not be written and keeps what it held before.
    bool sync();

    // Applies the edition chosen by the edition string; called once at start.
    // alarmSound is handed over by start-up but plays no part here.
    void InitCampany(const QString &companyName, const QString &versionText, bool alarmSound,
                     bool isCompleteVersion);

    // Folders the operator chose that were mount points when chosen: read
    // from the settings into kv::setChosenMountPoints, which writes its
    // changes back there; and the picture and video folders of both login
    // kinds that are mount points now are kept as such
    // (kv::noteChosenFolderIfMounted): once unmounted they are away, not
    // plain folders of the disk underneath. Start-up calls it once the
    // settings file is read.
    void keepMountedFolders();

    // Snapshot and record folders of the current login kind ("file-device/..."
    // in device-login mode, "file/..." otherwise): stored value, and default.
    QString getCapturePath() const;
    QString getRecordPath() const;
    QString getdefaultCapturePath() const;
    QString getdefaultRecordPath() const;

    // The fisheye controls of the local players: every edition but the
    // Mirad and Denvar editions offers them.
    bool isFisheyeSupported() const { return !isMirad && !isDenvar; }

    // The item with this key, or nullptr.
    KvAppSettingItemBase *item(const QString &key) const;
    QStringList itemKeys() const;

    // One row of the edition table: the edition string, the flag or flags it
    // sets and what the setup does beside that, in order.
    struct EditionEffect
    {
        enum Kind {
            SetDefault = 1,      // replace the item's default
            Store,               // write value into the settings file
            StoreIfReads,        // write value when the item reads `condition`
            HideTableViews,      // showTableViews = false
            EnableIpSpeaker,     // ipSpeakerEnabled = true
            ClearOrsandVariant,  // isOrsandVariant = false
        };
        Kind kind;
        QString key;
        QVariant value;
        QVariant condition;
    };
    struct Edition
    {
        QString name;
        QVector<bool KvAppSettings::*> flags;
        QVector<EditionEffect> effects;
    };
    // All editions in comparison order.
    static const QVector<Edition> &editions();

    // ---- edition texts -------------------------------------------------
    QString company;          // the edition string
    QString version;          // "function-customize/version" as read by start-up
    bool completeVersion = false;
    QString languageCode;     // three-letter code of the current language, set by start-up
    QString facePicCachePath; // base folder + "facePicChche"

private:
    // Default folders, computed before any item is built.
    struct Folders
    {
        QString base;
        QString picture;
        QString video;
        QString report;
        QString log;
        QString facePicCache;
        QString devicePicture;
        QString deviceVideo;
        QString alarmSound;
        QList<UnmadeFolder> unmade;
    };
    static Folders prepareFolders();
    void clearEditionFlags();
    void applyEffect(const EditionEffect &effect);

    Folders m_folders;
    KvAppSettingItemRegistry m_registry;

public:
    // ---- function-customize --------------------------------------------
    // company_name and complete_version are read by start-up only, with a
    // handle of its own, before this object exists.
    KvAppSettingItem<QString> function_customize_version{m_registry, "function-customize/version", "v1.0.0"};
    KvAppSettingItem<bool> function_customize_AlarmSound{m_registry, "function-customize/AlarmSound", false};
    KvAppSettingItem<uint> function_customize_LanguageMask{m_registry, "function-customize/LanguageMask", 1u};
    KvAppSettingItem<uint> function_customize_LanguageCurrent{m_registry, "function-customize/LanguageCurrent", 1u};
    KvAppSettingItem<uint> function_customize_LanguageDefault{m_registry, "function-customize/LanguageDefault", 1u};
    KvAppSettingItem<bool> function_customize_two_level_permission{m_registry, "function-customize/two_level_permission", false};
    KvAppSettingItem<bool> function_customize_auto_create_super{m_registry, "function-customize/auto_create_super", false};
    KvAppSettingItem<int> function_customize_DateFormat{m_registry, "function-customize/DateFormat", 0};
    KvAppSettingItem<bool> function_customize_Privacy{m_registry, "function-customize/Privacy", false};
    KvAppSettingItem<bool> function_customize_AlarmPopup{m_registry, "function-customize/AlarmPopup", false};
    KvAppSettingItem<int> function_customize_AlarmPopupMode{m_registry, "function-customize/AlarmPopupMode", 0};
    KvAppSettingItem<int> function_customize_AlarmPopupTIME{m_registry, "function-customize/AlarmPopupTIME", 6};
    KvAppSettingItem<int> function_customize_AlarmPopupPosition{m_registry, "function-customize/AlarmPopupPosition", -1};
    // The firm's web address the link labels of the web-link editions show
    // (the home page in the Sevrin edition, the live view with webLinkEdition);
    // empty keeps them hidden.
    KvAppSettingItem<QString> function_customize_WebLink{m_registry, "function-customize/WebLink", QString()};

    // ---- gen -----------------------------------------------------------
    KvAppSettingItem<int> gen_logkeepingtime{m_registry, "gen/logkeepingtime", 0};
    KvAppSettingItem<int> gen_sidebarautohide{m_registry, "gen/sidebarautohide", -1};
    KvAppSettingItem<bool> gen_enablemultisound{m_registry, "gen/enablemultisound", false};
    KvAppSettingItem<bool> gen_autoopensound{m_registry, "gen/autoopensound", false};
    KvAppSettingItem<bool> gen_autologin{m_registry, "gen/autologin", false};
    KvAppSettingItem<bool> gen_liveviewstatus{m_registry, "gen/liveviewstatus", true};
    KvAppSettingItem<bool> gen_autolive{m_registry, "gen/autolive", false};
    KvAppSettingItem<bool> gen_autoswitch{m_registry, "gen/autoswitch", true};
    KvAppSettingItem<bool> gen_substream{m_registry, "gen/substream", false};
    KvAppSettingItem<int> gen_liveDefaultStream{m_registry, "gen/liveDefaultStream", 1};
    KvAppSettingItem<bool> gen_autostart{m_registry, "gen/autostart", false};
    KvAppSettingItem<bool> gen_showsavepath{m_registry, "gen/showsavepath", true};
    KvAppSettingItem<bool> gen_synchronize{m_registry, "gen/synchronize", false};
    KvAppSettingItem<bool> gen_checkcputhreshold{m_registry, "gen/checkcputhreshold", false};
    KvAppSettingItem<int> gen_cpuThreshold{m_registry, "gen/cpuThreshold", 85};
    KvAppSettingItem<int> gen_gpunumber{m_registry, "gen/gpunumber", 0};
    KvAppSettingItem<bool> gen_IgnoreAllHddAlarm{m_registry, "gen/IgnoreAllHddAlarm", false};

    // ---- file (account mode) and file-device (device-login mode) ---------
    KvAppSettingItem<QString> file_picture{m_registry, "file/picture", m_folders.picture};
    KvAppSettingItem<QString> file_video{m_registry, "file/video", m_folders.video};
    KvAppSettingItem<QString> file_report{m_registry, "file/report", m_folders.report};
    KvAppSettingItem<QString> file_log{m_registry, "file/log", m_folders.log};
    KvAppSettingItem<int> file_RecordType{m_registry, "file/RecordType", 2};
    KvAppSettingItem<int> file_CaptureType{m_registry, "file/CaptureType", 2};
    KvAppSettingItem<int> file_MaxSize{m_registry, "file/MaxSize", 0};
    KvAppSettingItem<int> file_DiskFree{m_registry, "file/DiskFree", 3000};
    KvAppSettingItem<bool> file_IsSetDiskFree{m_registry, "file/IsSetDiskFree", true};
    KvAppSettingItem<int> file_VideoStorageTime{m_registry, "file/VideoStorageTime", 365};
    KvAppSettingItem<QString> file_LastCleanupTime{m_registry, "file/LastCleanupTime", "20230101"};
    KvAppSettingItem<QString> file_device_picture{m_registry, "file-device/picture", m_folders.devicePicture};
    KvAppSettingItem<QString> file_device_video{m_registry, "file-device/video", m_folders.deviceVideo};
    // The folders chosen while they were mount points (keepMountedFolders).
    KvAppSettingItem<QVariantList> file_chosenMountPoints{m_registry, "file/chosenMountPoints", QVariantList()};

    // ---- sound: the sound file of one alarm kind -------------------------
    KvAppSettingItem<QString> sound_motiondetection{m_registry, "sound/motiondetection", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_persondetection{m_registry, "sound/persondetection", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_videoexception{m_registry, "sound/videoexception", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_alarminput{m_registry, "sound/alarminput", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_pirexception{m_registry, "sound/pirexception", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_offlineexception{m_registry, "sound/offlineexception", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_pidexception{m_registry, "sound/pidexception", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_pdexception{m_registry, "sound/pdexception", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_fdexception{m_registry, "sound/fdexception", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_lcdexception{m_registry, "sound/lcdexception", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_sodexception{m_registry, "sound/sodexception", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_ccexception{m_registry, "sound/ccexception", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_cdexception{m_registry, "sound/cdexception", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_qdexception{m_registry, "sound/qdexception", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_lpdexception{m_registry, "sound/lpdexception", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_rsdexception{m_registry, "sound/rsdexception", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_sdexception{m_registry, "sound/sdexception", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_pvdexception{m_registry, "sound/pvdexception", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_adexception{m_registry, "sound/adexception", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_sensorexception{m_registry, "sound/sensorexception", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_firedetectexception{m_registry, "sound/firedetectexception", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_measureexception{m_registry, "sound/measureexception", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_vtrexception{m_registry, "sound/vtrexception", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_intrusion{m_registry, "sound/intrusion", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_regionentrance{m_registry, "sound/regionentrance", m_folders.alarmSound};
    KvAppSettingItem<QString> sound_regionexiting{m_registry, "sound/regionexiting", m_folders.alarmSound};
    // Kept for files that carry it; no page shows it and no alarm plays it.
    KvAppSettingItem<QString> sound_deviceexception{m_registry, "sound/deviceexception", m_folders.alarmSound};

    // ---- hotkey: index of the key combination of one action --------------
    KvAppSettingItem<int> hotkey_RecordType{m_registry, "hotkey/RecordType", 12};
    KvAppSettingItem<int> hotkey_OpenPreview{m_registry, "hotkey/OpenPreview", 13};
    KvAppSettingItem<int> hotkey_OpenPlayBack{m_registry, "hotkey/OpenPlayBack", 14};
    KvAppSettingItem<int> hotkey_OpenSystem{m_registry, "hotkey/OpenSystem", 15};
    KvAppSettingItem<int> hotkey_OpenEvent{m_registry, "hotkey/OpenEvent", 16};
    KvAppSettingItem<int> hotkey_OpenMoniton{m_registry, "hotkey/OpenMoniton", 17};
    KvAppSettingItem<int> hotkey_OpenEquipment{m_registry, "hotkey/OpenEquipment", 18};
    KvAppSettingItem<int> hotkey_LockScreen{m_registry, "hotkey/LockScreen", 32};
    KvAppSettingItem<int> hotkey_SwitchUser{m_registry, "hotkey/SwitchUser", 20};
    KvAppSettingItem<int> hotkey_AlarmSound{m_registry, "hotkey/AlarmSound", 21};
    KvAppSettingItem<int> hotkey_LocalRecord{m_registry, "hotkey/LocalRecord", 22};

    // ---- other groups ----------------------------------------------------
    KvAppSettingItem<bool> mainwindow_fullscreen{m_registry, "mainwindow/fullscreen", false};
    KvAppSettingItem<QSize> mainwindow_size{m_registry, "mainwindow/size", QSize(1024, 768)};
    KvAppSettingItem<QString> autoLogin_username{m_registry, "autoLogin/username", QString()};
    KvAppSettingItem<bool> Login_LastLoginType{m_registry, "Login/LastLoginType", false};
    KvAppSettingItem<bool> Login_FirstAutoLoginDev{m_registry, "Login/FirstAutoLoginDev", true};
    KvAppSettingItem<bool> Login_ShowRememberPwd{m_registry, "Login/ShowRememberPwd", true};
    KvAppSettingItem<int> screenAutoSwitch_interval{m_registry, "screenAutoSwitch/interval", 1};
    KvAppSettingItem<bool> screenAutoSwitch_forceSync{m_registry, "screenAutoSwitch/forceSync", false};
    KvAppSettingItem<bool> screenAutoSwitch_isOn{m_registry, "screenAutoSwitch/isOn", false};
    KvAppSettingItem<bool> localRecord_saveIsCover{m_registry, "localRecord/saveIsCover", true};
    KvAppSettingItem<bool> localRecord_autoCover{m_registry, "localRecord/autoCover", true};
    KvAppSettingItem<int> localRecord_durationDays{m_registry, "localRecord/durationDays", 30};
    KvAppSettingItem<int> localRecord_overwriteIndex{m_registry, "localRecord/overwriteIndex", 0};
    KvAppSettingItem<QVariantList> alarmSubscribedDevice_values{m_registry, "alarmSubscribedDevice/values", QVariantList()};
    KvAppSettingItem<qint64> deviceid_sceneAttendance{m_registry, "deviceid/sceneAttendance", -1};
    KvAppSettingItem<int> switch_level{m_registry, "switch/level", 0};
    KvAppSettingItem<bool> alarm_ShowImage{m_registry, "alarm/ShowImage", true};

    // ---- flags shared by several editions ---------------------------------
    bool showTableViews = true;   // false: open-video menu and local playback hide their tables
    bool ipSpeakerEnabled = false;
    bool alarmPopupAudio = false; // the audio column of the alarm pop-up screen ("POPUPAUDIO")
    bool faceAlarmEnabled = true; // no edition changes it
    bool isOrsandVariant = false; // no edition sets it; tested together with isOrsand
    bool isEdition75 = false;     // no edition string sets it
    bool hasLayouts80And100 = false; // the layout menu's 80- and 100-window buttons
    // The editions that shade the set PTZ presets (A to D, first set wins);
    // edition A also the hot key rows ("EDITIONA" to "EDITIOND").
    bool isEditionA = false;
    bool isEditionB = false;
    bool isEditionC = false;
    bool isEditionD = false;
    // Light text on the dark style (grey state texts of the backup tables; "LIGHTTEXT").
    bool isLightText = false;
    // Hot spots on picture maps point the way their camera looks; the object
    // dialog offers the angle ("DIRECTIONALHOTSPOT").
    bool isDirectionalHotSpotEdition = false;
    // Set by the device-ability wrapper when a device offers a sub stream;
    // never stored, never cleared.
    bool hasSubStreamDevice = false;
    bool &isSubStreamPlayback = hasSubStreamDevice; // the name the playback pages use

    // ---- edition flags: at most one edition (one or two flags) per process --
    // Editions with effects beyond their flag (see editions()).
    bool isMirad = false;
    bool isNormal = false;
    bool isEdition10 = false;
    bool isSorvik = false;
    bool isQuarn = false;
    bool isNelvar = false;
    bool isNelvar2 = false;
    bool isHobrane = false;
    bool isPlumvane = false;
    bool isTolva = false;
    bool isRuskel = false;
    bool isDenvar = false;
    bool isSorbell = false;
    bool isOrsand = false;
    bool isHestal = false;
    bool isKestrin = false;
    bool isEdition84 = false;
    bool isDostrel = false;
    bool isEdition89 = false;
    bool isEdition92 = false;
    bool isNuvix = false;
    bool isQEL = false;
    bool isOlvane = false;
    bool isEdition107 = false;
    bool isPadrim = false;
    bool isEdition109 = false;
    bool isTillet = false;
    bool isWyndle = false;
    bool isMerrow = false;
    bool isEdition124 = false;
    bool isEdition125 = false;
    bool isEdition126 = false;
    bool isWK = false;
    bool isRastov = false;
    bool isEdition128 = false;
    bool isEdition131 = false;
    bool isEdition132 = false;
    bool isEdition133 = false;
    bool isEdition135 = false;

    // Editions that set only their own flag. Named editions that other parts
    // of the client test took the numbered places in this order:
    //   isHarlen          "HARLEN"            place of edition 3
    //   isDrimel          "DRIMEL"            place of edition 35
    //   isPellorin        "PELLORIN"          place of edition 11
    //   isQuillon         "QUILLON"           place of edition 13
    //   isSevrin          "SEVRIN"            place of edition 14
    //   isUlmark          "ULMARK"            place of edition 15
    //   isZandor          "ZANDOR"            place of edition 16
    //   isDorvel          "DORVEL"            place of edition 17
    //   isBrelva          "BRELVA"            place of edition 20
    //   isWistrel         "WISTREL"           place of edition 43
    //   isCorvane         "CORVANE"           place of edition 22
    //   isCorvaneSecurity "Corvane Security"  place of edition 24
    //   isTamrel          "TAMREL"            place of edition 25
    //   isOlvest          "OLVEST"            place of edition 26
    //   isIxtra           "IXTRA"             place of edition 27
    //   isTalmor          "TALMOR"            place of edition 28
    //   isRavolt          "RAVOLT"            place of edition 29
    //   isKelvane         "KELVANE"           place of edition 30
    //   isEbrin           "EBRIN"             place of edition 31
    //   isQuoril          "QUORIL"            place of edition 32
    //   isVardin          "VARDIN"            place of edition 40
    //   isYelmar          "YELMAR"            place of edition 42
    //   isSondrel         "SONDREL"           place of edition 44
    //   isWembrant        "WEMBRANT"          place of edition 45
    // The other numbered editions answer to "EDITION<number>".
    bool isHarlen = false;
    bool isDrimel = false;
    bool isTalqen = false;
    bool isPellorin = false;
    bool isOXL = false;
    bool isQuillon = false;
    bool isSevrin = false;
    bool isUlmark = false;
    bool isZandor = false;
    bool isDorvel = false;
    bool isFerrow = false;
    bool isGarrow = false;
    bool isBrelva = false;
    bool isWistrel = false;
    bool isOstrevi = false;
    bool isCorvane = false;
    bool isCorvaneSecurity = false;
    bool isTamrel = false;
    bool isOlvest = false;
    bool isIxtra = false;
    bool isTalmor = false;
    bool isRavolt = false;
    bool isKelvane = false;
    bool isEbrin = false;
    bool isQIV = false;
    bool isQuoril = false;
    bool isVelmor = false;
    bool isVardin = false;
    bool isYelmar = false;
    bool isSondrel = false;
    bool isWembrant = false;
    bool isVelbrook = false; // "VELBROOK": its multicast searches ask for manufacturer 440
    bool isEdition47 = false;
    bool isEdition48 = false;
    bool isEdition34 = false;
    bool isEdition49 = false;
    bool isEdition50 = false;
    bool isEdition51 = false;
    bool isEdition52 = false;
    bool isWelgar = false;
    bool isEdition54 = false;
    bool isEdition56 = false;
    bool isEdition57 = false;
    bool isEdition58 = false;
    bool isEdition59 = false;
    bool isEdition62 = false;
    bool isEdition63 = false;
    bool isOmbry = false;
    bool isEdition79 = false;
    bool isEdition67 = false;
    bool isEdition69 = false;
    bool isVarnel = false;
    bool isEdition70 = false;
    bool isEdition71 = false;
    bool isEdition72 = false;
    bool isPindrel = false;
    bool isEdition74 = false;
    bool isEdition78 = false;
    bool isEdition81 = false;
    bool isEdition85 = false;
    bool isEdition86 = false;
    bool isEdition87 = false;
    bool isEdition88 = false;
    bool isEdition90 = false;
    bool isLumbrey = false;
    bool isEdition93 = false;
    bool isEdition94 = false;
    bool isEdition96 = false;
    bool isEdition97 = false;
    bool isEdition99 = false;
    bool isEdition100 = false;
    bool isEdition36 = false;
    bool isKemro = false;
    bool isEdition103 = false;
    bool isDravikSecurity = false;
    bool isQuisk = false;
    bool isEdition105 = false;
    bool isSolmek = false;
    bool isEdition112 = false;
    bool isEdition114 = false;
    bool isEdition115 = false;
    bool isEdition116 = false;
    bool isEdition117 = false;
    bool isVexlor = false;
    bool isEdition119 = false;
    bool isEdition120 = false;
    bool isEdition121 = false;
    bool isEdition122 = false;
    bool isEdition123 = false;
    bool isPellum = false;
    bool isEdition134 = false;
    bool isEdition136 = false;

    // Editions the pages name by a word of their own; each is selected by
    // that word in capitals ("TASKEL" sets isTaskelEdition). The flags named
    // after what they do (online only, playback right, block list, dark
    // theme, face alarm linkage) answer to that name ("ONLINEONLY", ...).
    bool isWexhamEdition = false;
    bool isPirrelEdition = false;
    bool isDostanEdition = false;
    bool isTorlinEdition = false;
    bool isUlvickEdition = false;
    bool isFendryEdition = false;
    bool isBrenwickEdition = false;
    bool isHarlundEdition = false;
    bool isOsmereEdition = false;
    bool isTavishEdition = false;
    bool isCorlanEdition = false;
    bool isPelvinEdition = false;
    bool isTraskoEdition = false;
    bool isPlaybackRightEdition = false; // the playback trees check per-channel playback rights
    bool isOnlineOnlyEdition = false;    // the live-view trees show only online devices and channels
    bool isGristanEdition = false;
    bool isPellarEdition = false;
    bool isWendakEdition = false;
    bool isOrlinEdition = false;
    bool isTaskelEdition = false;
    bool isBruviaEdition = false;
    bool isQuillanEdition = false;
    bool isZemoraEdition = false;
    bool isFendralEdition = false;
    bool isPlessarEdition = false;
    bool isDarkThemeEdition = false;
    bool isBlockListEdition = false;
    // Face and plate records of the live face alarm intake also go to the
    // client-side alarm linkage.
    bool isFaceAlarmLinkageEdition = false;
    // Alarms on a channel that the device records are not recorded here: the
    // device's own recording of the alarm is downloaded when the alarm ends.
    bool isDeviceAlarmRecordDownloadEdition = false;
    // The live view shows a link label with the firm's web address.
    bool webLinkEdition = false;
    // The device web pages know this edition by a fixed key of their own
    // (KvWebClientDef::fixedEditionKey), not by its company name.
    bool fixedWebKeyEdition = false;
    // Live view editions: the page's colour schemes (background, face bar)
    // and its rules.
    bool darkSchemeEdition = false;     // dark page, display scale starts at original
    bool greySchemeEdition = false;
    bool silverSchemeEdition = false;
    bool graphiteSchemeEdition = false;
    bool lilacSchemeEdition = false;
    bool sandSchemeEdition = false;
    bool sageSchemeEdition = false;
    bool mossSchemeEdition = false;
    bool hideAlarmPictureEdition = false; // alarm pictures hidden at start, 64-window layouts
    bool groupTreeEditionA = false;       // the live view page has the group tree tab
    bool groupTreeEditionB = false;
    bool freeSplitterEdition = false;     // movable face panel splitter, windows keep their scale
    bool threeStrategyEdition = false;    // the stream button cycles main, sub, mobile
    bool siteInfoEdition = false;         // device information shows site number and service address
    bool longLayoutNameEdition = false;   // custom layout names of any length
    bool hidePrivateFormatEdition = false; // the download dialogs offer no private record format
    bool altDownloadHeadersEdition = false; // the download-by-file list heads its check and path columns otherwise
    bool tintedSearchPanelEdition = false;  // the search option panel on the light blue of the Normal edition
    bool plainPageButtonsEdition = false;  // the recognition page's page buttons on a plain light grey
    // Alarm pages: event clips played with strategy 2; a clip picture without
    // data drawn black.
    bool clipStrategyEdition = false;
    bool blackPlaceholderEdition = false;
    // Local playback windows play with strategy 2.
    bool localPlayStrategy2Edition = false;
    // Beside "NORMAL", the record folders offer a free folder row.
    bool recordFolderPlaceholderEdition = false;
    // Pages draw their check indicators from PNG instead of SVG images.
    bool pngImageEdition = false;
    // Basic playback: a window that a search re-opens plays on from where it was.
    bool restorePlayEdition = false;
    // Basic playback: a window shown alone plays its channel's main stream.
    bool maximisedMainStreamEdition = false;
    // Editions with looks of their own in the common controls (dates, pop-ups,
    // status bar) and the AI scene window.
    bool isTrevik = false;
    bool isJorvane = false;
    bool isBretta = false;
    bool isDarvo = false;
    bool isOskary = false;
    bool isCendrix = false;
    bool isPallum = false;
    bool isGavrow = false;
    bool isLissen = false;
    bool isHalcor = false;
    bool isKetrim = false;
    bool isWumbra = false;
    bool isTavrel = false;
    bool isBriggan = false;
    bool isPentrow = false;
    // Editions with looks of their own on the plate pages.
    bool isSorrel = false;
    bool isTamsin = false;
    bool isLarkspur = false;
    // Editions with colours of their own on the switch pages.
    bool isCrimson = false;
    bool isTan = false; // also the AI scene pages' own colours
    // Editions with colours of their own on the AI scene pages.
    bool isVermilion = false;
    bool isRed = false;
    bool isNavy = false;
    // The colour editions of the statistics pages and the data analysis window.
    bool isGrey = false;
    bool isSilver = false;
    bool isCharcoal = false;
    bool isDark = false;
    bool isPearl = false;
    bool isMint = false;
    bool isViolet = false;
    bool isOrange = false;
    bool isMaroon = false;
    bool isTangerine = false;
    bool isTeal = false;
    // The edition whose statistics page names its report type and date rows apart.
    bool isQuimbry = false;
    // The edition whose scene dashboard's layout menu offers at most 64 windows.
    bool isLayout64Edition = false;
};
