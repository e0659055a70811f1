#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QSqlQuery;

// One remembered direct device login.
class KvDevForCMSLogin : public QObject
{
    Q_OBJECT
public:
    explicit KvDevForCMSLogin(QObject *parent = nullptr) : QObject(parent) {}
    qlonglong ID = 0;
    QString IP;
    int port = 0;
    QString user;
    QString password;
    bool rememberPwd = false;
    bool lastLogin = false;
    QString p2pId;
    int realPort = 0;
    int webPort = 0;
    int mediaPort = 0;
    int loginPortType = 3;
};

class KvDevForCMSLoginTable : public QObject
{
    Q_OBJECT
public:
    explicit KvDevForCMSLoginTable(QObject *parent = nullptr);
    static void repairDevLoginTable(QSqlQuery *query);
    bool addDev(KvDevForCMSLogin &dev);
    bool modDev(KvDevForCMSLogin &dev);
    bool clearLastLogin();
    void delDev(qlonglong id);
    void getDevs(QList<KvDevForCMSLogin *> &list);
};

class KvUserForCMSLoginTable : public QObject
{
    Q_OBJECT
public:
    explicit KvUserForCMSLoginTable(QObject *parent = nullptr);
    QStringList getUsers();
    bool addUser(const QString &name);
    void delUser(const QString &name);
};
