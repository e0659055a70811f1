#pragma once
// Devices stored in the "base" database of a test and loaded into a device
// model as start-up does; the names of the TDevice rows.
#include "DataBaseWrap.h"
#include "DbTestSupport.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentTable.h"

#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>

namespace kvtest {

// Stores one TDevice row (blocking); false when the insert failed.
inline bool storeDevice(KvDeviceRecord record)
{
    bool ok = false;
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([&](kvDataBase *db) {
        ok = KvEquipmentTable::addDevice(&record, db);
    });
    return ok;
}

inline bool storeDevice(const QString &name, const QString &address = QStringLiteral("10.1.1.9"))
{
    KvDeviceRecord record;
    record.m_name = name;
    record.m_address = address;
    return storeDevice(record);
}

// Reads TDevice into the model (InitData, event 1030, InitListParam).
inline bool loadStoredDevices(KvEquipmentModel &model)
{
    dbtest::Receiver loaded;
    model.InitData(&loaded);
    if (!loaded.waitFor(1))
        return false;
    model.InitListParam();
    return true;
}

inline QStringList storedDeviceNames()
{
    QStringList names;
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([&](kvDataBase *db) {
        QSqlQuery query(*db->getDB());
        query.exec(QStringLiteral("SELECT Name FROM TDevice ORDER BY ID"));
        while (query.next())
            names << query.value(0).toString();
    });
    return names;
}

} // namespace kvtest
