#pragma once
// What the system and operation log tables share: the "Alarm" connection,
// the user condition of a search, deletions with one bound value, and the
// hand-over of a search's rows to a receiver on the GUI thread.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class DataBaseWrap;
class KvLogBaseClass;
class KvUser;
class QSqlQuery;
class kvDataBase;

namespace kvlogdb {

extern const char kTimeFormat[]; // "yyyy-MM-dd hh:mm:ss"

DataBaseWrap *alarmDb();
// The time as the tables store and compare it (fixed English locale).
QString timeText(const QDateTime &time);

// The account a search is limited to: the given user, else the current
// account unless it is the super user (type 0). False: no user condition.
bool userCondition(const KvUser *given, qint64 *userId);

// Runs a search statement on a forward-only query of the connection (rows are
// read once, never cached); a failure is reported with the statement.
bool runForward(kvDataBase *db, const QString &sql, QSqlQuery *query);

// Runs one statement with one bound value; a failure is only reported.
bool runBound(kvDataBase *db, const QString &sql, const QVariant &value);

// Hands the rows to the receiver as a QlogEvent on the GUI thread while the
// receiver lives; rows nobody takes are freed. Called on the worker.
void deliver(QList<KvLogBaseClass *> rows, const QPointer<QObject> &receiver);

// Queues a search: `run` fills the rows on the worker; they reach the
// receiver as with deliver(), or are freed when none was given.
void postSearch(std::function<void(kvDataBase *, QList<KvLogBaseClass *> *)> run, QObject *receiver);

} // namespace kvlogdb
