#pragma once
// Calendar marks from the workstation's day flags ("Local" database, event
// 1048 answers kept per channel): the days of a month on which any channel
// holds pictures or recordings of the types the options panel asks for.
#include "KvLocalAlarmTable.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>

namespace kvpb {

// The days from..to (1-based, at most 32) of `month` whose flag record
// matches masks (first: the types below 64, second: the types from 64) for
// any channel of `flags`; `pictures` reads the picture kinds, else the video
// kinds. Days the month does not have are left out.
QList<QDate> localFlagDates(const QMap<quint64, QList<localflag>> &flags, const QPair<quint64, quint64> &masks,
                            const QDate &month, int from, int to, bool pictures);

} // namespace kvpb
