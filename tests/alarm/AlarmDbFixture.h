#pragma once
// Alarm.db in a temporary folder through the client's own connection.
#include "DataBaseWrap.h"
#include "DbTestSupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

namespace alarmdb {
// Runs statements on a connection's worker; false at the first that fails.
inline bool exec(const QString &connection, const QStringList &sqls)
{
    bool ok = true;
    DataBaseWrap::getSqlDB(connection)->sendSqlexec([&](kvDataBase *d) {
        for (const QString &sql : sqls) {
            QSqlQuery q(*d->getDB());
            if (!q.exec(sql)) {
                ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
                ok = false;
                return;
            }
        }
    });
    return ok;
}
// Each row's columns joined by "|".
inline QStringList rows(const QString &connection, const QString &sql)
{
    QStringList out;
    DataBaseWrap::getSqlDB(connection)->sendSqlexec([&](kvDataBase *d) {
        QSqlQuery q(*d->getDB());
        if (!q.exec(sql)) {
            out << QStringLiteral("<failed>");
            return;
        }
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            out << cols.join(QLatin1Char('|'));
        }
    });
    return out;
}
} // namespace alarmdb

class AlarmDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dbtest::loadPlugins();
        ASSERT_TRUE(dir.isValid());
        db()->setDBpath(dir.path() + QStringLiteral("/Alarm.db"));
    }
    void TearDown() override { DataBaseWrap::releaseDB(QStringLiteral("Alarm")); }
    static DataBaseWrap *db() { return DataBaseWrap::getSqlDB(QStringLiteral("Alarm")); }
    // Runs statements on the worker; false at the first that fails.
    static bool exec(const QStringList &sqls) { return alarmdb::exec(QStringLiteral("Alarm"), sqls); }
    // Each row's columns joined by "|".
    static QStringList rows(const QString &sql) { return alarmdb::rows(QStringLiteral("Alarm"), sql); }
    QTemporaryDir dir;
};
