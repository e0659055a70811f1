#pragma once
// Face attendance of one person: the captures grouped by date, and each date
// of a range judged normal, late, leave early or absent from them.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QTime>
#include <QVariant>

class KvAttendanceObj {
public:
    // Day statuses; bit values, so LateAndLeaveEarly is Late | LeaveEarly.
    enum AttendanceStatus {
        None = 0,
        Normal = 1,
        Late = 2,
        LeaveEarly = 4,
        LateAndLeaveEarly = 6,
        Absence = 8,
    };

    // One capture interval (or a placeholder for a day without any).
    struct HumanType {
        QTime startTime;
        QTime endTime;
        QDateTime startDateTime; // UTC
        QDateTime endDateTime;   // UTC
        int status = None;
        QVariant uuid;
        int channel = 0;
    };

    KvAttendanceObj() = default;

    void Analysis_data(const QTime &onDutyTime, const QTime &offDutyTime, QList<QDate> dateList,
                       QList<int> restDays);
    // The same result as Analysis_data with the same times, dates and rest
    // days as the last one, when only the records of `changed` dates were
    // added since: those dates are judged again, the counters recounted.
    void Analysis_changed(const QTime &onDutyTime, const QTime &offDutyTime, const QList<QDate> &dateList,
                          const QList<int> &restDays, const QSet<QDate> &changed);
    int judge(QTime arrival, QTime departure);

    qint64 faceId = -1;
    QString name;
    QString groupName;
    // Later inserts of one date go in front (QMultiMap::insert).
    QMultiMap<QDate, HumanType> records;
    int lateCount = 0;
    int leaveEarlyCount = 0;
    int absenceCount = 0;
    QTime onDuty;
    QTime offDuty;
    QMap<QDate, int> dayStatus;

private:
    int classify(const QDate &date, const QList<int> &restDays);
};
