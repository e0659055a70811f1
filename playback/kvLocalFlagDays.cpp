#include "kvLocalFlagDays.h"

namespace kvpb {

QList<QDate> localFlagDates(const QMap<quint64, QList<localflag>> &flags, const QPair<quint64, quint64> &masks,
                            const QDate &month, int from, int to, bool pictures)
{
    constexpr int kDaysInMask = 32;
    quint32 set = 0;
    for (const QList<localflag> &days : flags)
        for (int d = qMax(from, 1); d <= to && d <= kDaysInMask && d <= days.size(); ++d) {
            const big_uint &kinds = pictures ? days.at(d - 1).pictures : days.at(d - 1).video;
            if ((kinds.low & masks.first) || (kinds.high & masks.second))
                set |= quint32(1) << (d - 1);
        }
    QList<QDate> out;
    for (int d = qMax(from, 1); d <= to && d <= kDaysInMask; ++d) {
        const QDate day(month.year(), month.month(), d);
        if ((set >> (d - 1)) & 1u && day.isValid())
            out << day;
    }
    return out;
}

} // namespace kvpb
