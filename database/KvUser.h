#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QSqlQuery;
class kvDataBase;
class KvChannelRight;

// One local account of the client (table TUser of "base").
class KvUser : public QObject
{
    Q_OBJECT
public:
    explicit KvUser(QObject *parent = nullptr);
    KvUser(const QString &name, int userType);
    KvUser(const KvUser &other);
    KvUser &operator=(const KvUser &other);

    // 0 the administrator, 1 an ordinary user.
    int userType() const { return Type; }
    QString name() const { return Name; }
    // Takes the password in its stored form and the typed length.
    void setPassword(const QString &password, int length)
    {
        Password = password;
        PwdLength = length;
    }
    bool autoLogin() const { return AutoLogin; }

    QString changeTypeToString() const;
    // Checks the typed password against the account of exactly this name and
    // records the login; an account stored in the earlier form gets the
    // current form now, and so do the other rows of the earlier form. Null
    // when no account matches.
    static KvUser *login(const QString &name, const QString &password, bool autoLogin, bool rememberPwd);
    // The login with a remembered password: the account of exactly this name
    // must remember its password and have kept it since its last login.
    static KvUser *loginRemembered(const QString &name, bool autoLogin, bool rememberPwd);
    static bool AscendingtoData(const KvUser *a, const KvUser *b);
    static bool DescendingtoData(const KvUser *a, const KvUser *b);
    static int s_Sortline;

    qint64 ID = 0;
    quint8 Type = 1;
    quint64 LoginTimes = 0;
    QString Name;
    QString Password;
    QString LastLoginTime;
    bool AutoLogin = false;
    bool RememberPwd = false;
    int PwdLength = 0;
    QString LastLoginPwd;
    bool VehicleOP = true;
    bool FaceOP = true;
    bool GroupOP = true;
    bool LogOP = true;
    bool EmapOP = true;
    bool DeviceOP = true;
    bool LocalRecScheOP = true;
    bool AlarmConfig = true;
    bool GetReportOP = true;
    bool AISearchOP = true;
    bool DataAnalyzeOP = true;
    bool TopologyOP = true;
    bool AttendanceOP = true;
    bool AISceneOP = true;
    bool AIConfigOP = true;
    bool ChangePwdOP = true;
    bool UploadCloudOP = true;

private:
    void copyFrom(const KvUser &o);
};

enum DBOperation : int {
    DBOpInsert = 0,
    DBOpUpdate = 1,
    DBOpList = 3,
    DBOpSingle = 4,
    DBOpNames = 5,
};

class KvUserTable : public QObject
{
    Q_OBJECT
public:
    explicit KvUserTable(QObject *parent = nullptr);

    bool addUser(KvUser *user);
    // The account and its channel rights in one transaction: both are
    // stored, or (a failed write, or an end of the program before the
    // commit) neither. Gives the user and each right the new id.
    bool addUser(KvUser *user, const QList<KvChannelRight *> &rights);
    bool modifyUser(const KvUser &user);
    bool modifyUserAutoLogin(const KvUser &user);
    bool modifyRememberPwd(const KvUser &user);
    bool deleteUser(qint64 id);
    bool deleteUser(const QString &name);
    QList<KvUser *> getSubUsers();
    QList<KvUser *> getAllUsers();
    KvUser *getSuperUser();
    KvUser *getUser(const QString &name);
    // The account of exactly this name when the typed password matches it.
    KvUser *getUser(const QString &name, const QString &password);
    KvUser *getUser(qint64 id);
    QStringList getRecentUserNames();
    int allUserCount();
    // True while the password is unchanged since the last login (never for the empty form).
    bool checkPwd(KvUser *user);
    // Replaces every password, remembered password and security answer still
    // in the earlier reversible form by the current form.
    bool upgradeStoredForms();
    void OnUserTableOPResult(QSqlQuery *query, bool ok, DBOperation kind);
    static void repairUserReghtsTable(QSqlQuery *query);
    // Earlier client's accounts ("tolva security") and their copy with their own IDs.
    void getAllOldUsers(QList<KvUser *> &users);
    void addAllOldUsers(QList<KvUser *> &users);
    static bool addOldUser(KvUser *user, kvDataBase *db);

private:
    bool runSelect(const QString &sql, const QVariantList &values, DBOperation kind);
    bool runWrite(const QString &sql, const QVariantList &values, DBOperation kind);

    bool m_result = false;
    qint64 m_lastId = 0;
    QList<KvUser *> m_users;
    QStringList m_names;
    KvUser *m_user = nullptr;
};
