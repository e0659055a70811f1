#pragma once
// The event page's own numbers of a found recording, kept in the further
// numbers of its recordInfo: the record's key (the wrapper's key of a
// device record's detail, the table row of a workstation record), the
// record type the search asked for, the id of the device it was found on
// and the handle of the search that found it (0 for workstation records).
#include "recordInfo.h"

#include <QtGlobal>

namespace kveventrec {

enum Extra { Key = 0, SearchedType = 1, DeviceId = 2, Session = 3 };

inline qint64 extra(const recordInfo &r, Extra which) { return r.extraNumbers.value(which, 0); }

inline void setExtras(recordInfo &r, qint64 key, qint64 searchedType, quint64 deviceId, const void *session)
{
    r.extraNumbers = {key, searchedType, qint64(deviceId), qint64(quintptr(session))};
}

} // namespace kveventrec
