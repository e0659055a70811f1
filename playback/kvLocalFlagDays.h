#pragma once
// Calendar marks from the workstation's day flags ("Local" database, event
// 1048 answers kept per channel): the days of a month on which any channel
// holds pictures or recordings of the types the options panel asks for.
#include "KvLocalAlarmTable.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>

class kvChannelData;

namespace kvpb {

// The days from..to (1-based, at most 32) of `month` whose flag record
// matches masks (first: the types below 64, second: the types from 64) for
// any channel of `flags`; `pictures` reads the picture kinds, else the video
// kinds. Days the month does not have are left out.
QList<QDate> localFlagDates(const QMap<quint64, QList<localflag>> &flags, const QPair<quint64, quint64> &masks,
                            const QDate &month, int from, int to, bool pictures);

// The marked days of the shown month (which 1: current-month flags, days 1
// to the month's last) or of the month before (which 2: previous-month
// flags, from the first day the calendar shows of it), for a calendar whose
// current date is `current` and whose first and last shown days are
// `first` and `last`.
QList<QDate> localFlagDatesOf(const QMap<quint64, QList<localflag>> &current,
                              const QMap<quint64, QList<localflag>> &previous, const QPair<quint64, quint64> &masks,
                              const QDate &currentDate, const QDate &first, const QDate &last, int which, bool pictures);

// Removes the video day flags of `day` of the channels for the masks, as a
// whole-day search that found nothing shows them stale.
void clearLocalVideoFlags(const QDate &day, const QList<kvChannelData *> &channels,
                          const QPair<quint64, quint64> &masks);

} // namespace kvpb
