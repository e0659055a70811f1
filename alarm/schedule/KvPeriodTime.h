#pragma once
// One period of a day in the week schedules (local recording, face alarms)
// and the two rules that keep a day's periods tidy: joining periods that
// overlap or lie at most one minute apart, and ordering them by start.
#include <QList>
#include <QTime>

struct _KvPERIODTIME {
    QTime startTime;
    QTime endTime;
    // A period runs from its start to its end; one that reaches midnight ends at 23:59.
    bool isValid() const { return startTime.isValid() && endTime.isValid() && startTime < endTime; }
    bool operator==(const _KvPERIODTIME &o) const { return startTime == o.startTime && endTime == o.endTime; }
};

namespace kvperiod {
constexpr int kJoinGapSeconds = 60;
// Joins periods that overlap or lie at most kJoinGapSeconds apart; drops
// invalid ones, except that a list of exactly one period comes back as given.
QList<_KvPERIODTIME> MergePeriodTime(const QList<_KvPERIODTIME> &periods);
// The order of a day's periods: by start.
bool CompareSchSort(const _KvPERIODTIME &a, const _KvPERIODTIME &b);
// The half hours a period covers, widened to whole half hours: bit k of the
// result is half hour k (0 to 47). Seconds are not looked at.
quint64 halfHourMask(const _KvPERIODTIME &period);
} // namespace kvperiod
