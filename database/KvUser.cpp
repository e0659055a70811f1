#include "KvUser.h"

#include "DataBaseWrap.h"
#include "KvAccountSecret.h"
#include "KvChannelRightTable.h"
#include "KvDate.h"
#include "KvDbRecords.h"
#include "kvgroupTable.h"

#include <QDebug>
#include <QVariant>
#include <QDateTime>
#include <QSqlQuery>
#include <QVariantList>

#include <memory>

namespace {
const char kUserConnection[] = "base";
const QString kAllColumns = QStringLiteral(
    "ID,Name,Password,Type,LoginTimes,LastLoginTime,DeviceOP,GroupOP,LogOP,EmapOP,LocalRecScheOP,AlarmConfig,"
    "GetReportOP,AutoLogin,RememberPwd,PwdLength,LastLoginPwd,VehicleOP,FaceOP,AISearchOP,DataAnalyzeOP,TopologyOP,"
    "AttendanceOP,AISceneOP,AIConfigOP,ChangePwdOP,UploadCloudOP");
const char *const kRepairedRights[] = {"AISearchOP",   "DataAnalyzeOP", "TopologyOP",  "AttendanceOP",
                                       "AISceneOP",    "AIConfigOP",    "ChangePwdOP", "UploadCloudOP"};

const QString kInsertUser = QStringLiteral(
    "INSERT INTO TUser(Name,Password,Type,LoginTimes,LastLoginTime,DeviceOP,GroupOP,LogOP,EmapOP,LocalRecScheOP,"
    "AlarmConfig,GetReportOP,AutoLogin,PwdLength,LastLoginPwd,VehicleOP,FaceOP,AISearchOP,DataAnalyzeOP,TopologyOP,"
    "AttendanceOP,AISceneOP,AIConfigOP,ChangePwdOP,UploadCloudOP)values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
    "?,?,?)");

// The values of kInsertUser, in its order.
QVariantList insertValues(const KvUser &u)
{
    return {u.Name, u.Password, int(u.Type), qlonglong(u.LoginTimes), u.LastLoginTime, int(u.DeviceOP),
            int(u.GroupOP), int(u.LogOP), int(u.EmapOP), int(u.LocalRecScheOP), int(u.AlarmConfig),
            int(u.GetReportOP), int(u.AutoLogin), u.PwdLength, u.LastLoginPwd, int(u.VehicleOP), int(u.FaceOP),
            int(u.AISearchOP), int(u.DataAnalyzeOP), int(u.TopologyOP), int(u.AttendanceOP), int(u.AISceneOP),
            int(u.AIConfigOP), int(u.ChangePwdOP), int(u.UploadCloudOP)};
}

KvUser *fromRow(const QSqlQuery &q)
{
    auto *u = new KvUser;
    u->ID = q.value(0).toLongLong();
    u->Name = q.value(1).toString();
    u->Password = q.value(2).toString();
    u->Type = quint8(q.value(3).toInt());
    u->LoginTimes = quint64(q.value(4).toLongLong());
    u->LastLoginTime = q.value(5).toString();
    u->DeviceOP = q.value(6).toInt() != 0;
    u->GroupOP = q.value(7).toInt() != 0;
    u->LogOP = q.value(8).toInt() != 0;
    u->EmapOP = q.value(9).toInt() != 0;
    u->LocalRecScheOP = q.value(10).toInt() != 0;
    u->AlarmConfig = q.value(11).toInt() != 0;
    u->GetReportOP = q.value(12).toInt() != 0;
    u->AutoLogin = q.value(13).toBool();
    u->RememberPwd = q.value(14).toBool();
    u->PwdLength = q.value(15).toInt();
    u->LastLoginPwd = q.value(16).toString();
    u->VehicleOP = q.value(17).toBool();
    u->FaceOP = q.value(18).toInt() != 0;
    bool *rights[] = {&u->AISearchOP, &u->DataAnalyzeOP, &u->TopologyOP, &u->AttendanceOP,
                      &u->AISceneOP,  &u->AIConfigOP,    &u->ChangePwdOP, &u->UploadCloudOP};
    for (int i = 0; i < 8; ++i)
        *rights[i] = q.value(19 + i).toBool();
    return u;
}
} // namespace

int KvUser::s_Sortline = 0;

KvUser::KvUser(QObject *parent) : QObject(parent) {}

KvUser::KvUser(const QString &name, int userType) : QObject(nullptr), Type(quint8(userType)), Name(name) {}

KvUser::KvUser(const KvUser &other) : QObject(nullptr) { copyFrom(other); }

KvUser &KvUser::operator=(const KvUser &other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

void KvUser::copyFrom(const KvUser &o)
{
    ID = o.ID;
    Type = o.Type;
    LoginTimes = o.LoginTimes;
    Name = o.Name;
    Password = o.Password;
    LastLoginTime = o.LastLoginTime;
    AutoLogin = o.AutoLogin;
    RememberPwd = o.RememberPwd;
    PwdLength = o.PwdLength;
    LastLoginPwd = o.LastLoginPwd;
    VehicleOP = o.VehicleOP;
    FaceOP = o.FaceOP;
    GroupOP = o.GroupOP;
    LogOP = o.LogOP;
    EmapOP = o.EmapOP;
    DeviceOP = o.DeviceOP;
    LocalRecScheOP = o.LocalRecScheOP;
    AlarmConfig = o.AlarmConfig;
    GetReportOP = o.GetReportOP;
    AISearchOP = o.AISearchOP;
    DataAnalyzeOP = o.DataAnalyzeOP;
    TopologyOP = o.TopologyOP;
    AttendanceOP = o.AttendanceOP;
    AISceneOP = o.AISceneOP;
    AIConfigOP = o.AIConfigOP;
    ChangePwdOP = o.ChangePwdOP;
    UploadCloudOP = o.UploadCloudOP;
}

QString KvUser::changeTypeToString() const
{
    if (Type == 0)
        return KvDbHooks::loadString(687);
    if (Type == 1)
        return KvDbHooks::loadString(688);
    return KvDbHooks::loadString(689);
}

KvUser *KvUser::login(const QString &name, const QString &password, bool autoLogin, bool rememberPwd)
{
    KvUserTable table;
    std::unique_ptr<KvUser> found(table.getUser(name));
    if (!found)
        return nullptr;
    const KvAccountSecret::Verdict verdict = KvAccountSecret::verify(password, found->Password);
    if (verdict == KvAccountSecret::Verdict::Refused)
        return nullptr;
    auto *user = new KvUser(*found);
    if (verdict == KvAccountSecret::Verdict::MatchedLegacy) {
        const QString fresh = KvAccountSecret::hash(password);
        if (!fresh.isEmpty())
            user->Password = fresh;
    }
    user->LastLoginTime = KvDateTime::toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    user->LoginTimes += 1;
    user->AutoLogin = autoLogin;
    user->RememberPwd = rememberPwd;
    // The remembered password is this form: unchanged since the last login while they agree.
    user->LastLoginPwd = user->Password;
    table.modifyUser(*user);
    table.upgradeStoredForms();
    return user;
}

KvUser *KvUser::loginRemembered(const QString &name, bool autoLogin, bool rememberPwd)
{
    KvUserTable table;
    std::unique_ptr<KvUser> found(table.getUser(name));
    if (!found || !found->RememberPwd || !table.checkPwd(found.get()))
        return nullptr;
    found->LastLoginTime = KvDateTime::toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    found->LoginTimes += 1;
    found->AutoLogin = autoLogin;
    found->RememberPwd = rememberPwd;
    table.modifyUser(*found);
    return found.release();
}

bool KvUser::AscendingtoData(const KvUser *a, const KvUser *b)
{
    return s_Sortline == 2 ? a->Type < b->Type : a->Name < b->Name;
}

bool KvUser::DescendingtoData(const KvUser *a, const KvUser *b)
{
    return s_Sortline == 2 ? a->Type > b->Type : a->Name > b->Name;
}

// ---------------------------------------------------------------------------

KvUserTable::KvUserTable(QObject *parent) : QObject(parent) {}

bool KvUserTable::runSelect(const QString &sql, const QVariantList &values, DBOperation kind)
{
    m_result = false;
    DataBaseWrap::getSqlDB(QLatin1String(kUserConnection))->sendSqlexec([&](kvDataBase *db) {
        if (!db)
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        const bool ok = q.exec();
        if (!ok)
            kvLogSqlError(q);
        OnUserTableOPResult(&q, ok, kind);
    });
    return m_result;
}

bool KvUserTable::runWrite(const QString &sql, const QVariantList &values, DBOperation kind)
{
    return runSelect(sql, values, kind);
}

void KvUserTable::OnUserTableOPResult(QSqlQuery *query, bool ok, DBOperation kind)
{
    switch (kind) {
    case DBOpInsert:
        m_result = ok;
        m_lastId = ok && query ? query->lastInsertId().toLongLong() : 0;
        break;
    case DBOpUpdate:
        m_result = ok;
        break;
    case DBOpList:
        m_result = ok;
        if (ok) {
            m_users.clear();
            while (query->next())
                m_users.append(fromRow(*query));
        }
        break;
    case DBOpSingle:
        m_user = nullptr;
        if (ok && query->next()) {
            m_result = true;
            m_user = fromRow(*query);
        } else {
            m_result = false;
        }
        break;
    case DBOpNames:
        m_result = ok;
        if (ok) {
            m_names.clear();
            while (query->next())
                m_names << query->value(0).toString();
        }
        break;
    }
}

bool KvUserTable::addUser(KvUser *user)
{
    if (!user)
        return false;
    const bool ok = runWrite(kInsertUser, insertValues(*user), DBOpInsert);
    user->ID = ok ? m_lastId : 0;
    return ok;
}

bool KvUserTable::addUser(KvUser *user, const QList<KvChannelRight *> &rights)
{
    if (!user)
        return false;
    bool ok = false;
    qint64 id = 0;
    const QVariantList values = insertValues(*user);
    DataBaseWrap::getSqlDB(QLatin1String(kUserConnection))->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->beginTransaction())
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(kInsertUser);
        for (const QVariant &v : values)
            q.addBindValue(v);
        bool done = q.exec();
        if (!done)
            kvLogSqlError(q);
        id = done ? q.lastInsertId().toLongLong() : 0;
        done = done && KvChannelRightTable::insertRights(db, rights, id) && db->commitTransaction();
        if (!done)
            db->rollbackTransaction();
        ok = done;
    });
    user->ID = ok ? id : 0;
    if (ok)
        for (KvChannelRight *r : rights)
            r->UserID = id;
    return ok;
}

bool KvUserTable::modifyUser(const KvUser &u)
{
    return runWrite(
        QStringLiteral("UPDATE TUser SET Password = ?, LoginTimes = ?, LastLoginTime = ?, DeviceOP = ?, GroupOP = ?, "
                       "LogOP = ?, EmapOP = ?, LocalRecScheOP = ?, AlarmConfig = ?, GetReportOP = ?, AutoLogin = ?, "
                       "RememberPwd = ?, PwdLength = ?, LastLoginPwd = ?, Name = ?, VehicleOP = ?, FaceOP = ?, "
                       "AISearchOP = ?, DataAnalyzeOP = ?, TopologyOP = ?, AttendanceOP = ?, AISceneOP = ?, "
                       "AIConfigOP = ?, ChangePwdOP = ?, UploadCloudOP = ? WHERE ID = ?"),
        {u.Password, qlonglong(u.LoginTimes), u.LastLoginTime, int(u.DeviceOP), int(u.GroupOP), int(u.LogOP),
         int(u.EmapOP), int(u.LocalRecScheOP), int(u.AlarmConfig), int(u.GetReportOP), int(u.AutoLogin),
         int(u.RememberPwd), u.PwdLength, u.LastLoginPwd, u.Name, int(u.VehicleOP), int(u.FaceOP),
         int(u.AISearchOP), int(u.DataAnalyzeOP), int(u.TopologyOP), int(u.AttendanceOP), int(u.AISceneOP),
         int(u.AIConfigOP), int(u.ChangePwdOP), int(u.UploadCloudOP), u.ID},
        DBOpUpdate);
}

bool KvUserTable::modifyUserAutoLogin(const KvUser &u)
{
    return runWrite(QStringLiteral("UPDATE TUser SET AutoLogin = ? WHERE ID = ?"), {int(u.AutoLogin), u.ID},
                    DBOpUpdate);
}

bool KvUserTable::modifyRememberPwd(const KvUser &u)
{
    return runWrite(QStringLiteral("UPDATE TUser SET RememberPwd = ? WHERE ID = ?"), {int(u.RememberPwd), u.ID},
                    DBOpUpdate);
}

bool KvUserTable::deleteUser(qint64 id)
{
    DataBaseWrap::getSqlDB(QLatin1String(kUserConnection))->postSqlexec([id](kvDataBase *db) {
        if (!db)
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("DELETE FROM TUser WHERE ID = ?"));
        q.addBindValue(id);
        if (!q.exec())
            kvLogSqlError(q);
    });
    return true;
}

bool KvUserTable::deleteUser(const QString &name)
{
    DataBaseWrap::getSqlDB(QLatin1String(kUserConnection))->postSqlexec([name](kvDataBase *db) {
        if (!db)
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("DELETE FROM TUser WHERE Name = ?"));
        q.addBindValue(name);
        if (!q.exec())
            kvLogSqlError(q);
    });
    return true;
}

QList<KvUser *> KvUserTable::getSubUsers()
{
    m_users.clear();
    return runSelect(QStringLiteral("SELECT %1 FROM TUser WHERE Type = 1").arg(kAllColumns), {}, DBOpList)
               ? m_users
               : QList<KvUser *>();
}

QList<KvUser *> KvUserTable::getAllUsers()
{
    m_users.clear();
    return runSelect(QStringLiteral("SELECT %1 FROM TUser WHERE Type = 0 OR Type = 1").arg(kAllColumns), {}, DBOpList)
               ? m_users
               : QList<KvUser *>();
}

KvUser *KvUserTable::getSuperUser()
{
    return runSelect(QStringLiteral("SELECT %1 FROM TUser WHERE Type = 0").arg(kAllColumns), {}, DBOpSingle) ? m_user
                                                                                                             : nullptr;
}

KvUser *KvUserTable::getUser(const QString &name)
{
    return runSelect(QStringLiteral("SELECT %1 FROM TUser WHERE Name = ?").arg(kAllColumns), {name}, DBOpSingle)
               ? m_user
               : nullptr;
}

KvUser *KvUserTable::getUser(const QString &name, const QString &password)
{
    KvUser *found = getUser(name);
    if (found && KvAccountSecret::verify(password, found->Password) == KvAccountSecret::Verdict::Refused) {
        delete found;
        return nullptr;
    }
    return found;
}

KvUser *KvUserTable::getUser(qint64) { return m_user; }

QStringList KvUserTable::getRecentUserNames()
{
    m_names.clear();
    runSelect(QStringLiteral("SELECT Name FROM TUser ORDER BY LastLoginTime DESC"), {}, DBOpNames);
    return m_result ? m_names : QStringList();
}

int KvUserTable::allUserCount() { return getRecentUserNames().size(); }

bool KvUserTable::checkPwd(KvUser *user)
{
    // The empty form opens nothing, so it remembers nothing either.
    return user && !user->Password.isEmpty() && user->LastLoginPwd == user->Password;
}

bool KvUserTable::upgradeStoredForms()
{
    bool ok = true;
    DataBaseWrap::getSqlDB(QLatin1String(kUserConnection))->sendSqlexec([&ok](kvDataBase *db) {
        if (!db) {
            ok = false;
            return;
        }
        QSqlQuery q(*db->getDB());
        struct Row {
            qint64 id;
            QString first;
            QString second;
        };
        auto readRows = [&](const QString &sql, bool twoTexts) {
            QList<Row> rows;
            if (!q.exec(sql)) {
                kvLogSqlError(q);
                ok = false;
                return rows;
            }
            while (q.next())
                rows.append({q.value(0).toLongLong(), q.value(1).toString(),
                             twoTexts ? q.value(2).toString() : QString()});
            return rows;
        };
        auto earlier = [](const QString &stored) { return !stored.isEmpty() && !KvAccountSecret::isHashed(stored); };
        const bool begun = db->beginTransaction();
        for (const Row &r : readRows(QStringLiteral("SELECT ID, Password, LastLoginPwd FROM TUser"), true)) {
            if (!earlier(r.first) && !earlier(r.second))
                continue;
            const QString password = KvAccountSecret::upgrade(r.first);
            // The remembered form follows the password it equalled; any other
            // earlier form becomes a form of its own, which equals nothing.
            const QString last = r.second == r.first ? password : KvAccountSecret::upgrade(r.second);
            if (earlier(r.first) && password.isEmpty())
                continue; // unreadable: the next login in that form replaces it
            q.prepare(QStringLiteral("UPDATE TUser SET Password = ?, LastLoginPwd = ? WHERE ID = ?"));
            q.addBindValue(password);
            q.addBindValue(last);
            q.addBindValue(r.id);
            if (!q.exec()) {
                kvLogSqlError(q);
                ok = false;
            }
        }
        for (const Row &r : readRows(QStringLiteral("SELECT ID, Answer FROM TUserPwdSecurity"), false)) {
            if (!earlier(r.first))
                continue;
            const QString answer = KvAccountSecret::upgrade(r.first);
            if (answer.isEmpty())
                continue;
            q.prepare(QStringLiteral("UPDATE TUserPwdSecurity SET Answer = ? WHERE ID = ?"));
            q.addBindValue(answer);
            q.addBindValue(r.id);
            if (!q.exec()) {
                kvLogSqlError(q);
                ok = false;
            }
        }
        // Forms a failed commit kept in their earlier shape are upgraded at
        // the next start.
        if (!db->commitOrUndo(begun))
            ok = false;
    });
    return ok;
}

void KvUserTable::getAllOldUsers(QList<KvUser *> &users)
{
    DataBaseWrap::getSqlDB(QStringLiteral("tolva security"))->sendSqlexec([&users](kvDataBase *db) {
        if (!db || !db->execSql(QStringLiteral(
                       "SELECT ID,Name,Password,Type,LoginTimes,LastLoginTime,DeviceOP,GroupOP,LogOP,EmapOP,LocalRecScheOP,"
                       "AlarmConfig,GetReportOP,AutoLogin,RememberPwd,PwdLength,LastLoginPwd,VehicleOP,FaceOP FROM TUser "
                       "WHERE Type = 0 OR Type = 1")))
            return;
        QSqlQuery *q = db->getQuery();
        while (q->next()) {
            KvUser *u = fromRow(*q);
            u->AISearchOP = u->DataAnalyzeOP = u->TopologyOP = u->AttendanceOP = true;
            u->AISceneOP = u->AIConfigOP = u->ChangePwdOP = u->UploadCloudOP = true;
            users.append(u);
        }
    });
}

bool KvUserTable::addOldUser(KvUser *user, kvDataBase *db)
{
    if (!db || !user)
        return false;
    QSqlQuery q(*db->getDB());
    q.prepare(QStringLiteral("INSERT INTO TUser(Name,Password,Type,LoginTimes,LastLoginTime,DeviceOP,GroupOP,LogOP,EmapOP,"
                             "LocalRecScheOP,AlarmConfig,GetReportOP,AutoLogin,PwdLength,LastLoginPwd,VehicleOP,FaceOP,ID)"
                             "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const QVariant &v : QVariantList{user->Name, user->Password, int(user->Type), user->LoginTimes,
                                          user->LastLoginTime, user->DeviceOP, user->GroupOP, user->LogOP, user->EmapOP,
                                          user->LocalRecScheOP, user->AlarmConfig, user->GetReportOP, user->AutoLogin,
                                          user->PwdLength, user->LastLoginPwd, user->VehicleOP, user->FaceOP, user->ID})
        q.addBindValue(v);
    if (!q.exec()) {
        kvLogSqlError(q);
        return false;
    }
    return true;
}

void KvUserTable::addAllOldUsers(QList<KvUser *> &users)
{
    DataBaseWrap::getSqlDB(QLatin1String(kUserConnection))->sendSqlexec([&users](kvDataBase *db) {
        if (!db)
            return;
        const bool begun = db->beginTransaction();
        bool result = true;
        const QList<KvUser *> copy = users;
        for (KvUser *u : copy) {
            if (!addOldUser(u, db)) {
                users.removeOne(u);
                delete u;
                result = false;
            }
        }
        if (!db->commitOrUndo(begun)) {
            result = false;
            qDeleteAll(users);
            users.clear();
        }
        qDebug() << "addAllOldUsers Result:" << result;
    });
}

void KvUserTable::repairUserReghtsTable(QSqlQuery *query)
{
    if (!query)
        return;
    for (const char *column : kRepairedRights) {
        const QString name = QLatin1String(column);
        if (query->exec(QStringLiteral("SELECT %1 FROM TUser").arg(name)))
            continue;
        if (query->exec(QStringLiteral("ALTER TABLE TUser ADD %1 INTEGER").arg(name)))
            query->exec(QStringLiteral("UPDATE TUser SET %1 = 1").arg(name));
    }
}
