#include "KvUserPwdTable.h"

#include "DataBaseWrap.h"
#include "kvgroupTable.h"

#include <QVariant>
#include <QSqlQuery>

namespace {
DataBaseWrap *userPwdDb() { return DataBaseWrap::getSqlDB(QStringLiteral("base")); }
} // namespace

KvUserPwdTable::KvUserPwdTable() : QObject(nullptr) {}

bool KvUserPwdTable::setSecurityAnswer(QList<SecurityAnswer> answers)
{
    bool stored = false;
    userPwdDb()->sendSqlexec([&answers, &stored](kvDataBase *db) {
        if (!db)
            return;
        stored = true;
        const bool begun = db->beginTransaction();
        for (const SecurityAnswer &a : answers) {
            QSqlQuery q(*db->getDB());
            q.prepare(QStringLiteral("INSERT INTO TUserPwdSecurity(QuestionID, Answer)VALUES(:QuestionID, :Answer)"));
            q.addBindValue(a.QuestionID);
            q.addBindValue(a.Answer);
            if (!q.exec()) {
                kvLogSqlError(q);
                stored = false;
            }
        }
        // Both answers or none: a half set could not reset the password.
        if (!stored && begun)
            db->rollbackTransaction();
        else if (!db->commitOrUndo(begun))
            stored = false;
    });
    return stored;
}

QList<SecurityAnswer> KvUserPwdTable::getSecurityAnswer()
{
    m_answers.clear();
    userPwdDb()->sendSqlexec([this](kvDataBase *db) {
        if (!db || !db->execSql(QStringLiteral("SELECT QuestionID,Answer FROM TUserPwdSecurity ")))
            return;
        QSqlQuery *q = db->getQuery();
        while (q->next())
            m_answers.append({q->value(0).toInt(), q->value(1).toString()});
    });
    return m_answers;
}

void KvUserPwdTable::clearData()
{
    userPwdDb()->sendSqlexec([](kvDataBase *db) {
        if (db)
            db->execSql(QStringLiteral("DELETE FROM TUserPwdSecurity"));
    });
}
