#include "KvDevForCMSLoginTable.h"

#include "DataBaseWrap.h"
#include "kvgroupTable.h"

#include <QVariant>
#include <QSqlQuery>
#include <QVariantList>

namespace {
DataBaseWrap *cmsLoginDb() { return DataBaseWrap::getSqlDB(QStringLiteral("base")); }

QVariantList columnValues(const KvDevForCMSLogin &d)
{
    return {d.IP, d.port, d.user, d.password, d.rememberPwd, d.lastLogin, d.p2pId, d.realPort, d.webPort,
            d.mediaPort, d.loginPortType};
}
} // namespace

KvDevForCMSLoginTable::KvDevForCMSLoginTable(QObject *parent) : QObject(parent) {}

void KvDevForCMSLoginTable::repairDevLoginTable(QSqlQuery *query)
{
    if (!query)
        return;
    static const char *const columns[][2] = {{"newP2PID", "TEXT"},
                                             {"realport", "INTEGER"},
                                             {"WebPort", "INTEGER"},
                                             {"MediaPort", "INTEGER"},
                                             {"LoginPortType", "INTEGER"}};
    for (const auto &c : columns) {
        if (!query->exec(QStringLiteral("SELECT %1 FROM TDevForCMSLogin").arg(QLatin1String(c[0]))))
            query->exec(QStringLiteral("ALTER TABLE TDevForCMSLogin ADD %1 %2").arg(QLatin1String(c[0]), QLatin1String(c[1])));
    }
}

bool KvDevForCMSLoginTable::addDev(KvDevForCMSLogin &dev)
{
    cmsLoginDb()->sendSqlexec([&dev](kvDataBase *db) {
        qlonglong id = 0;
        if (db && kvExecPrepared(db,
                        QStringLiteral("INSERT INTO TDevForCMSLogin(IP,Port,User,Password,RemeberPwd,LastLogin,newP2PID,"
                                       "realport,WebPort,MediaPort,LoginPortType)values(?,?,?,?,?,?,?,?,?,?,?)"),
                        columnValues(dev), &id))
            dev.ID = id;
    });
    return dev.ID > 0;
}

bool KvDevForCMSLoginTable::modDev(KvDevForCMSLogin &dev)
{
    bool ok = true;
    cmsLoginDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db)
            return;
        QVariantList values = columnValues(dev);
        values << dev.ID;
        ok = kvExecPrepared(db,
                   QStringLiteral("UPDATE TDevForCMSLogin SET IP = ?, Port = ?, User = ?, Password = ?, RemeberPwd = ?, "
                                  "LastLogin = ?, newP2PID = ?, realport = ?, WebPort = ?, MediaPort = ?, "
                                  "LoginPortType = ? WHERE ID = ?"),
                   values);
    });
    return ok;
}

bool KvDevForCMSLoginTable::clearLastLogin()
{
    bool ok = false;
    cmsLoginDb()->sendSqlexec([&](kvDataBase *db) {
        if (db)
            ok = db->execSql(QStringLiteral("UPDATE TDevForCMSLogin SET LastLogin = 0"));
    });
    return ok;
}

void KvDevForCMSLoginTable::delDev(qlonglong id)
{
    cmsLoginDb()->postSqlexec([id](kvDataBase *db) {
        if (db)
            kvExecPrepared(db, QStringLiteral("DELETE FROM TDevForCMSLogin WHERE ID = ?"), {id});
    });
}

void KvDevForCMSLoginTable::getDevs(QList<KvDevForCMSLogin *> &list)
{
    cmsLoginDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->execSql(QStringLiteral("SELECT ID,IP,Port,User,Password,RemeberPwd,LastLogin,newP2PID,realport,"
                                               "WebPort,MediaPort,LoginPortType FROM TDevForCMSLogin ORDER BY ID")))
            return;
        QSqlQuery *q = db->getQuery();
        while (q->next()) {
            auto *d = new KvDevForCMSLogin;
            d->ID = q->value(0).toLongLong();
            d->IP = q->value(1).toString();
            d->port = q->value(2).toInt();
            d->user = q->value(3).toString();
            d->password = q->value(4).toString();
            d->rememberPwd = q->value(5).toBool();
            d->lastLogin = q->value(6).toBool();
            d->p2pId = q->value(7).toString();
            d->realPort = q->value(8).toInt();
            d->webPort = q->value(9).toInt();
            d->mediaPort = q->value(10).toInt();
            d->loginPortType = q->value(11).toInt();
            list.append(d);
        }
    });
}

KvUserForCMSLoginTable::KvUserForCMSLoginTable(QObject *parent) : QObject(parent) {}

QStringList KvUserForCMSLoginTable::getUsers()
{
    QStringList out;
    cmsLoginDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->execSql(QStringLiteral("select * from TUserForCMSLogin;")))
            return;
        QSqlQuery *q = db->getQuery();
        while (q->next())
            out << q->value(0).toString();
    });
    return out;
}

bool KvUserForCMSLoginTable::addUser(const QString &name)
{
    bool ok = false;
    cmsLoginDb()->sendSqlexec([&](kvDataBase *db) {
        if (db)
            ok = kvExecPrepared(db, QStringLiteral("INSERT INTO TUserForCMSLogin(Name)values(?)"), {name});
    });
    return ok;
}

void KvUserForCMSLoginTable::delUser(const QString &name)
{
    cmsLoginDb()->postSqlexec([name](kvDataBase *db) {
        if (db)
            kvExecPrepared(db, QStringLiteral("DELETE FROM TUserForCMSLogin WHERE Name = ?"), {name});
    });
}
