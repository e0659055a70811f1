/*
 * Turns per-channel day flags into calendar dates and clears such flags. localFlagDates merges the
 * channels into one bit per day, so a day flagged for several channels is listed once and the
 * dates come out ascending. localFlagDatesOf picks the flag set and day range for it.
 */
#include "kvLocalFlagDays.h"

#include "Model_ServiceLocator.h"
#include "kvChannelData.h"

namespace kvpb {

QList<QDate> localFlagDates(const QMap<quint64, QList<localflag>> &flags, const QPair<quint64, quint64> &masks,
                            const QDate &month, int from, int to, bool pictures)
{
    constexpr int kDaysInMask = 32;
    quint32 set = 0;
    // Day d sits at list index d - 1 and in bit d - 1; a channel with a shorter list just
    // contributes fewer days.
    for (const QList<localflag> &days : flags)
        for (int d = qMax(from, 1); d <= to && d <= kDaysInMask && d <= days.size(); ++d) {
            const big_uint &kinds = pictures ? days.at(d - 1).pictures : days.at(d - 1).video;
            if ((kinds.low & masks.first) || (kinds.high & masks.second))
                set |= quint32(1) << (d - 1);
        }
    QList<QDate> out;
    for (int d = qMax(from, 1); d <= to && d <= kDaysInMask; ++d) {
        const QDate day(month.year(), month.month(), d);
        // Day 31 of April makes an invalid date and is dropped even if its bit is set.
        if ((set >> (d - 1)) & 1u && day.isValid())
            out << day;
    }
    return out;
}

QList<QDate> localFlagDatesOf(const QMap<quint64, QList<localflag>> &current,
                              const QMap<quint64, QList<localflag>> &previous, const QPair<quint64, quint64> &masks,
                              const QDate &currentDate, const QDate &first, const QDate &last, int which, bool pictures)
{
    if (which == 1)
        return localFlagDates(current, masks, currentDate, 1, last.day(), pictures);
    // If the current date is in April and the first shown day is 27 March, days 27 to 31 of March
    // are looked up.
    return localFlagDates(previous, masks, currentDate.addMonths(-1), first.day(), first.daysInMonth(), pictures);
}

void clearLocalVideoFlags(const QDate &day, const QList<kvChannelData *> &channels,
                          const QPair<quint64, quint64> &masks)
{
    constexpr int kVideoFlags = 1;
    KvLocalAlarmTable *flags = Model_ServiceLocator::getLocalAlarmFlags();
    if (!flags)
        return;
    // Null channels are skipped; the call below is made even if no id remains.
    QList<quint64> ids;
    for (kvChannelData *c : channels)
        if (c)
            ids << c->getID();
    flags->clearLocalAlarm(day, ids, big_uint{masks.first, masks.second}, kVideoFlags);
}

} // namespace kvpb
