#include "KvLogTableSupport.h"

#include "DataBaseWrap.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvLogRecords.h"
#include "KvUser.h"
#include "Model_ServiceLocator.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace kvlogdb {

const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

DataBaseWrap *alarmDb()
{
    return DataBaseWrap::getSqlDB(QStringLiteral("Alarm"));
}

QString timeText(const QDateTime &time)
{
    return KvDateTime::toString(time, QLatin1String(kTimeFormat));
}

bool userCondition(const KvUser *given, qint64 *userId)
{
    if (given) {
        *userId = given->ID;
        return true;
    }
    const KvUser *current = Model_ServiceLocator::getCurUser();
    if (!current || current->Type == 0)
        return false;
    *userId = current->ID;
    return true;
}

bool runForward(kvDataBase *db, const QString &sql, QSqlQuery *query)
{
    if (!db)
        return false;
    *query = QSqlQuery(*db->getDB());
    query->setForwardOnly(true);
    if (query->exec(sql))
        return true;
    qDebug() << "sql errno:" << query->lastError().text() << "sql :" << sql;
    return false;
}

bool runBound(kvDataBase *db, const QString &sql, const QVariant &value)
{
    if (!db)
        return false;
    QSqlQuery q(*db->getDB());
    q.prepare(sql);
    q.addBindValue(value);
    if (q.exec())
        return true;
    qDebug() << "sql errno:" << q.lastError().text();
    return false;
}

void deliver(QList<KvLogBaseClass *> rows, const QPointer<QObject> &receiver)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        qDeleteAll(rows);
        return;
    }
    // The receiver belongs to the GUI thread: it is tested there, and the
    // event is delivered at once so that no queued event outlives it.
    QMetaObject::invokeMethod(
        app,
        [rows, receiver]() mutable {
            if (!receiver) {
                qDeleteAll(rows);
                return;
            }
            QlogEvent event(QEvent::Type(CustomEventType::LogRows), rows, receiver.data());
            QCoreApplication::sendEvent(receiver.data(), &event);
        },
        Qt::QueuedConnection);
}

void postSearch(std::function<void(kvDataBase *, QList<KvLogBaseClass *> *)> run, QObject *receiver)
{
    QPointer<QObject> target(receiver);
    const bool wanted = receiver != nullptr;
    alarmDb()->postSqlexec([run, target, wanted](kvDataBase *db) {
        QList<KvLogBaseClass *> rows;
        run(db, &rows);
        if (wanted)
            deliver(rows, target);
        else
            qDeleteAll(rows);
    });
}

} // namespace kvlogdb
