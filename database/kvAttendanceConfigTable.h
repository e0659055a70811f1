#pragma once
// The attendance rules of base.db: basic rules, holidays, overtime levels,
// leave groups and leave types. The basic rules, holidays and levels are
// read once at construction and kept in memory, replaced whenever they are
// saved; day classification and overtime weighting work on those caches.
#include "KvHolidayData.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <QTime>

class QSqlQuery;

// The basic rules. Rest days of the week are bits: bit n is the weekday
// whose ISO number is n + 1 (Monday bit 0 .. Sunday bit 6).
struct basic {
    int Weekend_settings = 0;
    int Rest_config = 0;     // bit i: rest period i of Rest_time is in force
    int Late = 0;            // minutes of lateness tolerated
    int Leave_early = 0;     // minutes of early leaving tolerated
    int No_sign_in = 0;      // rule chosen for a day without sign-in
    int Not_signed_out = 0;  // rule chosen for a day without sign-out
    QTime On_duty_time;
    QTime Off_duty_time;
    QTime Out_effective_time[2]; // begin, end of the sign-out window
    QTime In_effective_time[2];  // begin, end of the sign-in window
    QString Rest_time;           // up to three "hh:mm-hh:mm" periods joined by one blank
};

// One overtime level; its number is the key of the level map. The weekday
// texts are the level's band of overtime hours, "a-b".
struct schedule {
    bool Level_state = false;
    QString Mon;
    QString Tue;
    QString Wed;
    QString Thu;
    QString Fri;
    QString Sat;
    QString Sun;
    double Hour_ratio = 0;
    // The overtime page hands every level in with the number of the level
    // that takes all rest-day overtime (0 none). The store keeps and
    // returns the stored form: 1 in that level, 0 in the others.
    int Weekend_overtime = 0;
};
using ScheduleMap = QMap<int, QSharedPointer<schedule>>;

class kvAttendanceConfigTable : public QObject {
    Q_OBJECT
public:
    explicit kvAttendanceConfigTable(QObject *parent = nullptr);
    ~kvAttendanceConfigTable() override;

    static void getBasicRulesData(basic &rules);
    static void getHolidayData(QList<Holiday_data_> &holidays);
    static void getWorkOvertimeData(ScheduleMap &levels);

    basic getbasic() const { return *m_basic; }
    QList<Holiday_data_> getholiday() const { return m_holidays; }
    ScheduleMap getSchedule() const { return m_levels; }

    // Blocking; true when the rules were written.
    bool insertBasicRulesData(basic rules);
    void insertHolidayData(QList<Holiday_data_> holidays);
    // Blocking; true when the levels were written.
    bool insertWorkOvertimeData(ScheduleMap levels);

    static void getGroupList(QStringList &groups);
    static void getChirdMap(QMap<QString, QStringList> &types);
    static bool deleteTypeData();
    static bool deleteLeaveTypeData();
    static void insertTypeData(QMap<QString, QStringList> types, QStringList groups);
    static void insertLeaveTypeData(QStringList groups);
    // Blocking: replaces every leave group and leave type in one
    // transaction; false, and the stored types kept, when a statement failed.
    static bool replaceLeaveTypeData(const QStringList &groups, const QMap<QString, QStringList> &types);

    static void repairAttendanceConfigTable(QSqlQuery *query);

    // The first cached holiday that covers day, or the empty record.
    Holiday_data_ isHoliday(const QDate &day) const;
    // The overtime hours worked on day, weighted by the levels, the rest
    // days and the holidays.
    float getTodaytype(const QDate &day, float hours) const;

private:
    QList<Holiday_data_> m_holidays;
    QSharedPointer<basic> m_basic;
    ScheduleMap m_levels;
};
