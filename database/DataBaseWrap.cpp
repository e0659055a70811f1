#include "DataBaseWrap.h"

#include <QMap>
#include <QMutex>

namespace {
QMutex g_registryMutex;
QMap<QString, DataBaseWrap *> g_registry;
} // namespace

DataBaseWrap::DataBaseWrap(const QString &name) : m_name(name) {}

DataBaseWrap *DataBaseWrap::getSqlDB(const QString &connectionName)
{
    QMutexLocker lock(&g_registryMutex);
    DataBaseWrap *&wrap = g_registry[connectionName];
    if (!wrap)
        wrap = new DataBaseWrap(connectionName);
    return wrap;
}

void DataBaseWrap::releaseDB(const QString &connectionName)
{
    DataBaseWrap *wrap = nullptr;
    {
        QMutexLocker lock(&g_registryMutex);
        wrap = g_registry.take(connectionName);
    }
    delete wrap;
}

bool DataBaseWrap::exists(const QString &connectionName)
{
    QMutexLocker lock(&g_registryMutex);
    return g_registry.contains(connectionName);
}

void DataBaseWrap::setPwdExist(bool fileIsNew) { m_fileIsNew = fileIsNew; }

// The worker thread and the SQL connection are not built yet: the wrapper
// keeps the path it was given.
void DataBaseWrap::setDBpath(const QString &path) { m_path = path; }
