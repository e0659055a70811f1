#include "KvLogTables.h"

#include "CXmlLanguage.h"
#include "DataBaseWrap.h"
#include "KvLogTableSupport.h"
#include "KvUser.h"
#include "Model_ServiceLocator.h"
#include "kvAccountTableModel.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kSystemSelect = QStringLiteral("SELECT ID, UserID, HappenTime, LogType, Content, Comment FROM TSystemLog");
const QString kSystemOrder = QStringLiteral(" ORDER BY HappenTime DESC");

int systemTextOf(const QHash<int, int> &ids, int key)
{
    return ids.value(key, -1);
}

QString systemText(int id)
{
    return id < 0 ? QString() : LoadStringFromID(id);
}

} // namespace

KvSystemLogTable::KvSystemLogTable(QObject *parent)
    : QObject(parent)
{
}

void KvSystemLogTable::addSystemLog(const KvSystemLog &log)
{
    if (Model_ServiceLocator::kv_nLoginType != 0)
        return;
    const qint64 userId = log.m_userId;
    const QString time = log.m_time;
    const int subType = log.m_subType;
    const QString content = QString::number(log.m_contentCode);
    const QString comment = log.m_comment.isNull() ? QStringLiteral("") : log.m_comment;
    auto task = [=](kvDataBase *db) {
        if (!db)
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral(
            "INSERT INTO TSystemLog(UserID, HappenTime, LogType, Content, Comment) VALUES(?, ?, ?, ?, ?)"));
        q.addBindValue(userId);
        q.addBindValue(time);
        q.addBindValue(subType);
        q.addBindValue(content);
        q.addBindValue(comment);
        if (!q.exec())
            qDebug() << "sql errno:" << q.lastError().text();
    };
    // The log-off row must be stored before the client goes on to close.
    if (log.m_subType == KvSystemLog::SysLogoff)
        kvlogdb::alarmDb()->sendSqlexec(task);
    else
        kvlogdb::alarmDb()->postSqlexec(task);
}

QString KvSystemLogTable::getSystemLogType(int subType)
{
    static const QHash<int, int> ids{{1, 683}, {2, 684}, {3, 685}, {4, 2166}, {5, 369}, {6, 707}, {7, 631}};
    return systemText(systemTextOf(ids, subType));
}

QString KvSystemLogTable::getSystemLogString(int subType)
{
    static const QHash<int, int> ids{{1, 2160}, {2, 686}, {3, 685}, {4, 2166}, {5, 679}, {6, 476}};
    return systemText(systemTextOf(ids, subType));
}

int KvSystemLogTable::judgeQueryTypeFromParams(const KvUser *user)
{
    return user ? 2 : 1;
}

QString KvSystemLogTable::constructQueryString(const KvUser *user, const QDateTime &from, const QDateTime &to)
{
    const QString a = kvlogdb::timeText(from);
    const QString b = kvlogdb::timeText(to);
    qint64 id = 0;
    if (kvlogdb::userCondition(user, &id))
        return kSystemSelect + QStringLiteral(" WHERE UserID = %1 AND HappenTime >= '%2' AND HappenTime <= '%3'").arg(id).arg(a, b)
               + kSystemOrder;
    return kSystemSelect + QStringLiteral(" WHERE HappenTime >= '%1' AND HappenTime <= '%2'").arg(a, b) + kSystemOrder;
}

QString KvSystemLogTable::constructQueryString(const KvUser *user, KvSystemLog::SystemSubType type,
                                               const QDateTime &from, const QDateTime &to)
{
    const QString a = kvlogdb::timeText(from);
    const QString b = kvlogdb::timeText(to);
    qint64 id = 0;
    if (kvlogdb::userCondition(user, &id))
        return kSystemSelect
               + QStringLiteral(" WHERE UserID = %1 AND LogType = %2 AND HappenTime >= '%3' AND HappenTime <= '%4'")
                     .arg(id)
                     .arg(int(type))
                     .arg(a, b)
               + kSystemOrder;
    return kSystemSelect
           + QStringLiteral(" WHERE LogType = %1 AND HappenTime >= '%2' AND HappenTime <= '%3'").arg(int(type)).arg(a, b)
           + kSystemOrder;
}

void KvSystemLogTable::getSystemLogs(const KvUser *user, KvSystemLog::SystemSubType type, const QDateTime &from,
                                     const QDateTime &to, QObject *receiver)
{
    const QString sql = type == KvSystemLog::SysAll ? constructQueryString(user, from, to)
                                                    : constructQueryString(user, type, from, to);
    // The account model belongs to the GUI thread: the worker reads a copy.
    QHash<qint64, QString> names;
    if (kvAccountTableModel *users = Model_ServiceLocator::getUsers()) {
        for (const KvUser *u : users->users())
            names.insert(u->ID, u->Name);
    }
    kvlogdb::postSearch([sql, names](kvDataBase *db, QList<KvLogBaseClass *> *rows) { runSearch(db, sql, names, rows); },
                        receiver);
}

bool KvSystemLogTable::runSearch(kvDataBase *db, const QString &sql, const QHash<qint64, QString> &userNames,
                                 QList<KvLogBaseClass *> *rows)
{
    kvlogdb::RowReader q(db, sql);
    if (!q.ok())
        return false;
    while (q.next()) {
        auto *log = new KvSystemLog;
        log->m_userId = q.integer(1);
        log->m_time = q.text(2);
        log->m_subType = KvSystemLog::SystemSubType(quint8(q.integer(3)));
        log->m_contentCode = qint32(quint32(q.integer(4)));
        log->m_typeName = getSystemLogType(log->m_subType);
        log->m_comment = q.sharedText(5);
        log->m_userName = userNames.value(log->m_userId);
        log->m_content = !log->m_comment.isEmpty()
                             ? log->m_comment
                             : log->m_userName + QStringLiteral(": ") + getSystemLogString(log->m_subType);
        rows->append(log);
    }
    return true;
}

void KvSystemLogTable::deleteSystemLogsByTime(const QDateTime &time)
{
    const QString cut = kvlogdb::timeText(time);
    kvlogdb::alarmDb()->postSqlexec([cut](kvDataBase *db) {
        kvlogdb::runBound(db, QStringLiteral("DELETE FROM TSystemLog WHERE HappenTime <= ?"), cut);
    });
}

void KvSystemLogTable::deleteSystemLogsByUserID(qint64 userId)
{
    kvlogdb::alarmDb()->sendSqlexec([userId](kvDataBase *db) {
        kvlogdb::runBound(db, QStringLiteral("DELETE FROM TSystemLog WHERE UserID == ?"), userId);
    });
}
