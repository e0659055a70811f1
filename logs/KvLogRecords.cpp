/*
 * Constructors for the log rows and their event; the event copies the list of pointers, not the
 * rows themselves.
 */
#include "KvLogRecords.h"

KvLogBaseClass::KvLogBaseClass(QObject *parent)
    : QObject(parent)
{
}

KvSystemLog::KvSystemLog(QObject *parent)
    : KvLogBaseClass(parent)
{
}

KvOperationLog::KvOperationLog(QObject *parent)
    : KvLogBaseClass(parent)
{
}

KvAlarmLog::KvAlarmLog(QObject *parent)
    : KvLogBaseClass(parent)
{
}

QlogEvent::QlogEvent(QEvent::Type type, QList<KvLogBaseClass *> &logs, void *user)
    : QEvent(type)
    , m_logs(logs)
    , m_user(user)
{
}
