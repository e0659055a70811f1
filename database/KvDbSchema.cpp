#include "KvDbSchema.h"

#include "DataBaseWrap.h"
#include "KvChannelAlarmStrategyTable.h"
#include "KvDevForCMSLoginTable.h"
#include "KvEmapTable.h"
#include "KvEquipmentTable.h"
#include "KvTreeViewTable.h"
#include "KvQIVAlarmTable.h"
#include "KvUser.h"
#include "kvAttendanceConfigTable.h"
#include "kvAttentdanceSceneTable.h"
#include "kvgroupChTable.h"
#include "kvgroupTable.h"

#include <QVariant>
#include <QDebug>
#include <QSqlQuery>

namespace KvDbSchema {

QStringList localTemplateStatements()
{
    return QStringList{
        QStringLiteral("CREATE TABLE TLocalManualRecordFileInfo(ID INTEGER PRIMARY KEY AUTOINCREMENT, GroupDevId INTEGER, "
                       "ChannelId INTEGER, filePath TEXT, StartTime TEXT, EndTime TEXT, Factory INTEGER, "
                       "SaveStartTime TEXT, SaveTime TEXT)"),
        QStringLiteral("CREATE TABLE TAlarmAndManualSchedule(ChannelID INTEGER, IsChecked BOOL, IsStart BOOL)"),
        QStringLiteral("CREATE TABLE TLocalRecordFileInfo(ID INTEGER PRIMARY KEY AUTOINCREMENT, GroupDevId INTEGER, "
                       "ChannelId INTEGER, filePath TEXT, SaveTime TEXT, StartTime TEXT, EndTime TEXT, "
                       "Factory INTEGER, SaveStartTime TEXT, Lock BOOL)"),
        QStringLiteral("CREATE TABLE TLocalRecordStrategy(ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, "
                       "LocalRecordStreamType INTEGER, RecordType INTEGER, TemplateType INTEGER, SundayPlan TEXT, "
                       "MondayPlan TEXT, TuesdayPlan TEXT, WednesdayPlan TEXT, ThursdayPlan TEXT, FridayPlan TEXT, "
                       "SaturdayPlan TEXT, switchFileTime INTEGER, SunStr TEXT, MonStr TEXT, TuesStr TEXT, WedStr TEXT, "
                       "ThurStr TEXT, FriStr TEXT, SatStr TEXT)"),
        QStringLiteral("CREATE TABLE TLocalRecordSchedule(ChannelID INTEGER, StrategyID INTEGER, IsChecked BOOL, "
                       "IsStart BOOL)"),
    };
}

QStringList alarmTemplateStatements()
{
    return QStringList{
        QStringLiteral("CREATE TABLE TAlarmLog(ID INTEGER PRIMARY KEY AUTOINCREMENT, UserID INTEGER, GroupID INTEGER, "
                       "GroupDeviceID INTEGER, GroupChannelID INTEGER, HappenTime TEXT, LogType INTEGER, "
                       "Content INTEGER, Comment TEXT)"),
        QStringLiteral("CREATE INDEX TAlarmLogTime ON TAlarmLog(HappenTime)"),
    } + KvChannelAlarmStrategyTable::createStatements() + logTableStatements();
}

QStringList logTableStatements()
{
    return QStringList{
        QStringLiteral("CREATE TABLE IF NOT EXISTS TSystemLog(ID INTEGER PRIMARY KEY AUTOINCREMENT, UserID INTEGER, "
                       "HappenTime TEXT, LogType INTEGER, Content TEXT, Comment TEXT)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS TSystemLogTime ON TSystemLog(HappenTime)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS TOperationLog(ID INTEGER PRIMARY KEY AUTOINCREMENT, UserID INTEGER, "
                       "GroupID INTEGER, GroupChannelID INTEGER, HappenTime TEXT, LogType INTEGER, Content TEXT, "
                       "Comment TEXT, UserName TEXT, GroupName TEXT, ChannelName TEXT, DeviceName TEXT)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS TOperationLogTime ON TOperationLog(HappenTime)"),
    };
}

QStringList attendanceTemplateStatements()
{
    return QStringList{
        QStringLiteral("CREATE TABLE TAttendanceBasicRules(ID INTEGER PRIMARY KEY AUTOINCREMENT, Weekend_settings INTEGER, "
                       "Late INTEGER, Leave_early INTEGER, No_sign_in INTEGER, Not_signed_out INTEGER, "
                       "On_duty_time TEXT, Off_duty_time TEXT, Out_effective_time TEXT, In_effective_time TEXT, "
                       "Rest_time TEXT, Rest_config INTEGER)"),
        QStringLiteral("CREATE TABLE TAttendanceHolidaySetting(ID INTEGER PRIMARY KEY AUTOINCREMENT, Holiday TEXT, "
                       "Days INTEGER, Holiday_type INTEGER, Date TEXT, Grade INTEGER, Annual_cycle BOOLEAN)"),
        QStringLiteral("CREATE TABLE TAttendanceOvertimeSetting(ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "Overtime_level INTEGER, Level_state BOOLEAN, Mon TEXT, Tue TEXT, Wed TEXT, Thu TEXT, "
                       "Fri TEXT, Sat TEXT, Sun TEXT, Hour_ratio REAL, Weekend_overtime INTEGER)"),
        QStringLiteral("CREATE TABLE TAttendanceType(ID INTEGER PRIMARY KEY AUTOINCREMENT, L_Type TEXT, Type TEXT)"),
        QStringLiteral("CREATE TABLE TAttendanceLeaveSetting(ID INTEGER PRIMARY KEY AUTOINCREMENT, Leave_Type TEXT)"),
        QStringLiteral("CREATE TABLE TAttendanceScene(ID INTEGER PRIMARY KEY AUTOINCREMENT, DeviceID INTEGER, "
                       "ThemeName TEXT, GroupIDList TEXT, ChannelIDList TEXT, Type INTEGER, StartTime TEXT, "
                       "EndTime TEXT, IndexTime INTEGER)"),
        QStringLiteral("CREATE TABLE TPersonnelManagement(ID INTEGER PRIMARY KEY AUTOINCREMENT, FACENAME TEXT, "
                       "GRPID INTEGER, SEX INTEGER, AGE INTEGER, IDCODE TEXT, PHONE TEXT, FEATURE TEXT, "
                       "FTVERION INTEGER, DeviceID INTEGER, FACEID INTEGER)"),
        QStringLiteral("CREATE TABLE TAttendanceFillCheck(ID INTEGER PRIMARY KEY AUTOINCREMENT, personID INTEGER, "
                       "StartTime TEXT, EndTime TEXT, MainType TEXT, SubType TEXT, Remark TEXT)"),
    };
}

QStringList baseTemplateStatements()
{
    return QStringList{
        QStringLiteral("CREATE TABLE TGroup(ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, parentID INTEGER DEFAULT 0, "
                       "GroupType INTEGER DEFAULT 1, Path TEXT)"),
        QStringLiteral("CREATE TABLE TDevice(ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Address TEXT, DeviceID TEXT, "
                       "IDType INTEGER, Port INTEGER, User TEXT, Password TEXT, ChannelNum INTEGER, IsVirtualDevice BOOLEAN, "
                       "FactoryType INTEGER, encode BOOLEAN, AgreementType TEXT, EquipmentType TEXT, LoginType INTEGER, "
                       "P2PID TEXT, GroupID INTEGER, SupportFaceOP BOOLEAN, AnalogNum INTEGER, WebPort INTEGER, "
                       "MediaPort INTEGER, EnableHttpCheck BOLB, DevType INTEGER, LoginPortType INTEGER, "
                       "CheckSelPortType BOLB, Version TEXT, AutoLogin BOOLEAN)"),
        QStringLiteral("CREATE TABLE TGroupChannel(ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, GroupID INTEGER, "
                       "DeviceID INTEGER, NO INTEGER, StreamType INTEGER, Reserve2 INTEGER DEFAULT 0, HasRecord BOLB, "
                       "PreviewFishEyeMode INTEGER, PlayBackEyeMode INTEGER, LocalPlayBackEyeMode INTEGER)"),
        QStringLiteral("CREATE TABLE TUser(ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Password TEXT, Type INTEGER, "
                       "LoginTimes INTEGER DEFAULT 0, LastLoginTime TEXT DEFAULT '', DeviceOP INTEGER, GroupOP INTEGER, "
                       "LogOP INTEGER, EmapOP INTEGER, LocalRecScheOP INTEGER, AlarmConfig INTEGER, GetReportOP INTEGER, "
                       "AutoLogin INTEGER DEFAULT 0, RememberPwd INTEGER DEFAULT 0, PwdLength INTEGER DEFAULT 0, "
                       "LastLoginPwd TEXT, VehicleOP INTEGER, FaceOP INTEGER, AISearchOP INTEGER DEFAULT 1, "
                       "DataAnalyzeOP INTEGER DEFAULT 1, TopologyOP INTEGER DEFAULT 1, AttendanceOP INTEGER DEFAULT 1, "
                       "AISceneOP INTEGER DEFAULT 1, AIConfigOP INTEGER DEFAULT 1, ChangePwdOP INTEGER DEFAULT 1, "
                       "UploadCloudOP INTEGER DEFAULT 1)"),
        QStringLiteral("CREATE TABLE TChannelRight(ID INTEGER PRIMARY KEY AUTOINCREMENT, UserID INTEGER, GroupChannelID INTEGER, "
                       "LiveView INTEGER, PTZControl INTEGER, Capture INTEGER, Record INTEGER, Playback INTEGER, "
                       "DownloadRecord INTEGER, RemoteRecord INTEGER, LocalPlayBack INTEGER)"),
        QStringLiteral("CREATE TABLE TUserPwdSecurity(ID INTEGER PRIMARY KEY AUTOINCREMENT, QuestionID INTEGER, Answer TEXT)"),
        QStringLiteral("CREATE TABLE TCruisePlan(ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, bDefault BOOLEAN DEFAULT 0)"),
        QStringLiteral("CREATE TABLE TView(ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, ScreenIndex INTEGER, Time INTEGER, "
                       "CruisePlanID INTEGER DEFAULT -1)"),
        QStringLiteral("CREATE TABLE TViewChannel(ID INTEGER PRIMARY KEY AUTOINCREMENT, ChID INTEGER, VideoIndex INTEGER, "
                       "ViewChStream INTEGER, ViewID INTEGER REFERENCES TView(ID) ON DELETE CASCADE)"),
        QStringLiteral("CREATE TABLE TDevForCMSLogin(ID INTEGER PRIMARY KEY AUTOINCREMENT, IP TEXT, Port INTEGER, User TEXT, "
                       "Password TEXT, RemeberPwd BOOLEAN, LastLogin BOOLEAN, newP2PID TEXT, realport INTEGER, "
                       "WebPort INTEGER, MediaPort INTEGER, LoginPortType INTEGER)"),
        QStringLiteral("CREATE TABLE TUserForCMSLogin(Name TEXT)"),
    } + KvTreeViewTable::createStatements() + KvEmapTable::createStatements() + attendanceTemplateStatements() +
           KvQIVAlarmTable::templateStatements();
}

void seedCustomGroupRoot(QSqlQuery *query)
{
    // The template ships its tables empty so that a backup merges into it
    // without key clashes; a database without any group gets the root of the
    // custom groups (row 2, kind 10) at its first start.
    if (query && !query->exec(QStringLiteral("INSERT INTO TGroup(ID,Name,parentID,GroupType,Path) SELECT 2,'customgroup',0,10,'/2/' "
                                             "WHERE NOT EXISTS (SELECT 1 FROM TGroup)")))
        kvLogSqlError(*query);
    // Every device's own group hangs below the device root (row 1); the tree
    // model builds nothing without it, so a database that lacks it gets it.
    if (query && !query->exec(QStringLiteral("INSERT INTO TGroup(ID,Name,parentID,GroupType,Path) SELECT 1,'All Devices',0,1,'/1/' "
                                             "WHERE NOT EXISTS (SELECT 1 FROM TGroup WHERE ID = 1)")))
        kvLogSqlError(*query);
}

void runBaseRepairs(QSqlQuery *query)
{
    // The map objects first: the e-maps load right after these repairs.
    KvEmapObjectTable::repairEmapObjTable(query);
    KvEquipmentTable::repairEmapObjTable(query);
    kvgroupTable::repairGrpObjTable(query);
    KvDevForCMSLoginTable::repairDevLoginTable(query);
    KvUserTable::repairUserReghtsTable(query);
    kvAttentdanceSceneTable::repairSceneTableTable(query);
    kvgroupChTable::repairChTable(query);
    KvTreeViewTable::repairTreeTables(query);
    KvQIVAlarmTable::repairQIVTables(query);
    // The attendance rules last.
    kvAttendanceConfigTable::repairAttendanceConfigTable(query);
}

bool repairBaseDB()
{
    bool opened = false;
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([&opened](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        const bool begun = db->beginTransaction();
        QSqlQuery query(*db->getDB());
        runBaseRepairs(&query);
        seedCustomGroupRoot(&query);
        // Repairs that did not reach the disk run again at the next start.
        opened = db->commitOrUndo(begun);
    });
    return opened;
}

bool repairLocalDBs()
{
    bool ok = true;
    for (const char *name : {"Alarm", "Local"}) {
        bool opened = false;
        DataBaseWrap::getSqlDB(QLatin1String(name))->sendSqlexec([&opened](kvDataBase *db) {
            opened = db && db->getQuery();
        });
        if (!opened)
            qDebug() << "database not open:" << name;
        ok = ok && opened;
    }
    return ok;
}

} // namespace KvDbSchema

bool kvRepairBaseDatabase() { return KvDbSchema::repairBaseDB(); }

bool kvRepairLocalDatabases() { return KvDbSchema::repairLocalDBs(); }
