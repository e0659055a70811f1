#pragma once
#include <QList>
#include <QObject>
#include <QString>

struct SecurityAnswer
{
    int QuestionID = 0;
    QString Answer;
};

// Table TUserPwdSecurity of "base": the security questions of the client.
class KvUserPwdTable : public QObject
{
    Q_OBJECT
public:
    KvUserPwdTable();
    // Stores the answers in one transaction; false when they are not on disk.
    bool setSecurityAnswer(QList<SecurityAnswer> answers);
    QList<SecurityAnswer> getSecurityAnswer();
    void clearData();

private:
    QList<SecurityAnswer> m_answers;
};
