#include "KvAttendanceObj.h"

#include <QDebug>

namespace {

// Milliseconds since midnight; an invalid time comes before every valid one.
int msOf(const QTime &t) { return t.isValid() ? t.msecsSinceStartOfDay() : -1; }

} // namespace

int KvAttendanceObj::judge(QTime arrival, QTime departure)
{
    const int a = msOf(arrival);
    const int b = msOf(departure);
    const int on = msOf(onDuty);
    const int off = msOf(offDuty);
    if (a == 0 && b == 0)
        return Normal;
    if (a > on && b > off) {
        ++lateCount;
        return Late;
    }
    if (a < on && b > on && b < off) {
        ++leaveEarlyCount;
        return LeaveEarly;
    }
    if (a > on && b > on && b < off) {
        ++lateCount;
        ++leaveEarlyCount;
        return LateAndLeaveEarly;
    }
    if (a < on && b < on) {
        ++absenceCount;
        return Absence;
    }
    if (a <= off || b <= off)
        return Normal;
    ++absenceCount;
    return Absence;
}

void KvAttendanceObj::Analysis_data(const QTime &onDutyTime, const QTime &offDutyTime, QList<QDate> dateList,
                                    QList<int> restDays)
{
    lateCount = 0;
    leaveEarlyCount = 0;
    absenceCount = 0;
    onDuty = onDutyTime;
    offDuty = offDutyTime;
    if (records.isEmpty()) {
        qDebug() << "QMap is Empty" << "model/kvattendanceobj" << 20;
        return;
    }
    for (const QDate &date : qAsConst(dateList))
        dayStatus[date] = classify(date, restDays);
}

int KvAttendanceObj::classify(const QDate &date, const QList<int> &restDays)
{
    if (restDays.contains(date.dayOfWeek()))
        return Normal;
    const QList<HumanType> day = records.values(date);
    if (day.isEmpty()) {
        ++absenceCount;
        return Absence;
    }
    if (day.size() == 1)
        return judge(day.first().startTime, day.first().endTime);
    // The earliest start and the latest end of the date, whatever order the
    // device delivered its pages in.
    const HumanType *arrival = &day.first();
    const HumanType *departure = &day.first();
    for (const HumanType &r : day) {
        if (r.startDateTime < arrival->startDateTime)
            arrival = &r;
        if (r.endDateTime > departure->endDateTime)
            departure = &r;
    }
    const QTime a = arrival->startDateTime.time();
    const QTime d = departure->endDateTime.time();
    if (arrival->startDateTime.date().dayOfYear() == departure->endDateTime.date().dayOfYear())
        return judge(a, d);
    const bool lateArrival = msOf(a) > msOf(onDuty);
    if (lateArrival && msOf(d) > msOf(onDuty)) {
        ++absenceCount;
        return Absence;
    }
    if (lateArrival) {
        ++lateCount;
        return Late;
    }
    if (msOf(d) >= msOf(offDuty))
        return Normal;
    ++leaveEarlyCount;
    return LeaveEarly;
}

void KvAttendanceObj::Analysis_changed(const QTime &onDutyTime, const QTime &offDutyTime, const QList<QDate> &dateList,
                                       const QList<int> &restDays, const QSet<QDate> &changed)
{
    onDuty = onDutyTime;
    offDuty = offDutyTime;
    if (records.isEmpty())
        return;
    for (const QDate &date : dateList)
        if (changed.contains(date))
            dayStatus[date] = classify(date, restDays);
    // Every status bumps its own counters and no other.
    lateCount = 0;
    leaveEarlyCount = 0;
    absenceCount = 0;
    for (const QDate &date : dateList) {
        const int status = dayStatus.value(date, None);
        if (status == Absence)
            ++absenceCount;
        if (status & Late)
            ++lateCount;
        if (status & LeaveEarly)
            ++leaveEarlyCount;
    }
}
