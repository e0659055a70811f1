#pragma once
// The "base" connection as the personnel and fill-check tables use it.
#include "DataBaseWrap.h"

#include <QSqlDatabase>

namespace kvpersonneldb {

inline DataBaseWrap *wrap()
{
    return DataBaseWrap::getSqlDB(QStringLiteral("base"));
}

// A job may find the worker without an open connection: it then does nothing.
inline bool isOpen(kvDataBase *db)
{
    return db && db->getQuery() && db->getDB()->isOpen();
}

} // namespace kvpersonneldb
