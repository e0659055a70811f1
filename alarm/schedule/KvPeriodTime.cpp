#include "KvPeriodTime.h"

#include <algorithm>

namespace kvperiod {

QList<_KvPERIODTIME> MergePeriodTime(const QList<_KvPERIODTIME> &periods)
{
    if (periods.size() == 1)
        return periods;
    QList<_KvPERIODTIME> valid;
    for (const _KvPERIODTIME &p : periods) {
        if (p.isValid())
            valid << p;
    }
    std::sort(valid.begin(), valid.end(), CompareSchSort);
    QList<_KvPERIODTIME> out;
    for (const _KvPERIODTIME &p : qAsConst(valid)) {
        if (!out.isEmpty() && out.last().endTime.secsTo(p.startTime) <= kJoinGapSeconds) {
            if (p.endTime > out.last().endTime)
                out.last().endTime = p.endTime;
            continue;
        }
        out << p;
    }
    return out;
}

bool CompareSchSort(const _KvPERIODTIME &a, const _KvPERIODTIME &b) { return a.startTime < b.startTime; }

quint64 halfHourMask(const _KvPERIODTIME &period)
{
    if (!period.isValid())
        return 0;
    const int first = period.startTime.hour() * 2 + period.startTime.minute() / 30;
    int last = period.endTime.hour() * 2 + period.endTime.minute() / 30;
    if (period.endTime.minute() % 30 != 0)
        ++last;
    if (last > 0)
        --last;
    quint64 mask = 0;
    for (int k = first; k <= last && k < 48; ++k)
        mask |= quint64(1) << k;
    return mask;
}

} // namespace kvperiod
