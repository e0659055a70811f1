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
    for (const QDate &date : qAsConst(dateList)) {
        if (restDays.contains(date.dayOfWeek())) {
            dayStatus[date] = Normal;
            continue;
        }
        const QList<HumanType> day = records.values(date);
        if (day.isEmpty()) {
            dayStatus[date] = Absence;
            ++absenceCount;
            continue;
        }
        if (day.size() == 1) {
            dayStatus[date] = judge(day.first().startTime, day.first().endTime);
            continue;
        }
        // The earliest start and the latest end of the date, whatever order
        // the device delivered its pages in.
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
        if (arrival->startDateTime.date().dayOfYear() == departure->endDateTime.date().dayOfYear()) {
            dayStatus[date] = judge(a, d);
            continue;
        }
        const bool lateArrival = msOf(a) > msOf(onDuty);
        if (lateArrival && msOf(d) > msOf(onDuty)) {
            dayStatus[date] = Absence;
            ++absenceCount;
        } else if (lateArrival) {
            dayStatus[date] = Late;
            ++lateCount;
        } else if (msOf(d) >= msOf(offDuty)) {
            dayStatus[date] = Normal;
        } else {
            dayStatus[date] = LeaveEarly;
            ++leaveEarlyCount;
        }
    }
}
