/*
 * Plugs the log subsystem into the layers that call back into it: table repair, tree changes,
 * alarm rows and account deletion. The tree hooks fetch the writer on each call and do nothing
 * once it is null, so they may still fire during exit.
 */
#include "KvLogServices.h"

#include "DataBaseWrap.h"
#include "KvAlarmLogTable.h"
#include "KvAlarmRowEnv.h"
#include "KvDbSchema.h"
#include "KvLog.h"
#include "KvLogTables.h"
#include "KvRemoteLogObj.h"
#include "Model_ServiceLocator.h"
#include "kvAccountTableModel.h"
#include "kvTreeEnv.h"

#include <QSqlQuery>

namespace kvlogs {

// Account and time come from the caller, not from the current user and clock. The subtype also
// serves as content code.
void writeAccountRow(int subType, qint64 userId, const QString &time, const QString &comment)
{
    KvSystemLog log;
    log.m_userId = userId;
    log.m_time = time;
    log.m_subType = KvSystemLog::SystemSubType(subType);
    log.m_contentCode = subType;
    log.m_comment = comment;
    KvSystemLogTable().addSystemLog(log);
}

bool repairLogTables()
{
    bool ok = false;
    // The result is captured by reference, which relies on sendSqlexec finishing the callback
    // before it returns. A null database leaves it false.
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->sendSqlexec([&ok](kvDataBase *db) {
        if (!db)
            return;
        QSqlQuery q(*db->getDB());
        ok = true;
        // exec stands first in the condition, so the remaining statements still run after one has
        // failed.
        for (const QString &sql : KvDbSchema::logTableStatements())
            ok = q.exec(sql) && ok;
    });
    return ok;
}

void installServices()
{
    Model_ServiceLocator::addTableRepair(&repairLogTables);

    kvTreeEnv::setLogHooks(
        [](kvTreeEnv::LogOp op, kvGroupData *group) {
            KvLog *log = KvLog::instance();
            if (!log)
                return;
            // Any operation other than add or delete is logged as a modification.
            if (op == kvTreeEnv::LogAdd)
                log->AddGroupOperation(group);
            else if (op == kvTreeEnv::LogDel)
                log->DelGroupOperation(group);
            else
                log->ModifyGroupOperation(group);
        },
        [](kvTreeEnv::LogOp op, kvChannelData *channel) {
            KvLog *log = KvLog::instance();
            if (!log)
                return;
            if (op == kvTreeEnv::LogAdd)
                log->AddGroupChannelOperation(channel);
            else if (op == kvTreeEnv::LogDel)
                log->DelGroupChannelOperation(channel);
            else
                log->ModifyGroupChannelOperation(channel);
        });

    KvAlarmRowEnv::LogServices alarmRows;
    alarmRows.operationName = &KvRemoteLogObj::getOpert;
    alarmRows.deviceLog = &KvLog::addAlarmLog_dev;
    KvAlarmRowEnv::setLogServices(alarmRows);

    // Forgetting an account removes its rows from all three log tables.
    kvAccountTableModel::setForgetAccountSeam([](qint64 userId) {
        KvAlarmLogTable().deleteAlarmLogsByUserID(userId);
        KvOperationLogTable().deleteOperationLogsByUserID(userId);
        KvSystemLogTable().deleteSystemLogsByUserID(userId);
    });
}

} // namespace kvlogs
