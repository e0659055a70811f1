#pragma once
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QThread>
#include <QVector>
#include <atomic>
#include <functional>

class QSqlQuery;
class QTimer;
class kvDataBase;

// A job for a connection: runs on the connection's worker thread with its
// database object (which may hold a connection that failed to open).
using sqlCallback = std::function<void(kvDataBase *)>;

// How a connection's file came out of its open. A file that is sealed with
// another key, damaged or not readable at all is left closed: no job writes
// to it, and start-up tells the operator which of these it is.
struct KvDbOpenState {
    enum Kind {
        NotOpened = 1, // the connection's thread never opened it
        Readable,
        WrongKey, // every page refuses the key
        Damaged,  // SQLite's check or the key's page check fails
        Unreadable // the file cannot be opened at all
    };
    Kind kind = NotOpened;
    QString detail; // what the driver or SQLite's check said
};

// One open SQLite connection with a shared query, used on its worker thread only.
class kvDataBase
{
public:
    kvDataBase() = default;
    ~kvDataBase();
    kvDataBase(const kvDataBase &) = delete;
    kvDataBase &operator=(const kvDataBase &) = delete;

    void setDB(const QString &user, const QString &password);
    // "base" opens encrypted through "SQLITECIPHER", every other name plainly.
    bool initDB(const QString &name, const QString &path, bool createKey);
    QSqlDatabase *getDB() { return &m_db; }
    QSqlQuery *getQuery() { return m_query; }
    bool execSql(const QString &sql);
    bool beginTransaction();
    bool commitTransaction();
    // Undoes the open transaction; false when there was none to undo.
    bool rollbackTransaction();
    // Ends the transaction a job began (`begun`, what beginTransaction gave):
    // true once its rows are on disk, or when none was begun. A commit that
    // fails (the file busy past the wait, or full) is rolled back, so the
    // connection is left without an open transaction and nothing of the job
    // stays: its caller reports that nothing was stored.
    bool commitOrUndo(bool begun);
    const KvDbOpenState &openState() const { return m_state; }

private:
    // SQLite's quick check of the whole file: empty when it says "ok".
    QString quickCheck();
    void closeUnused();

    KvDbOpenState m_state;
    QString m_user;
    QString m_password;
    QSqlDatabase m_db;
    QSqlQuery *m_query = nullptr;
    QString m_connectionName;
};

// Worker object living on a connection's thread; owns its kvDataBase.
class DataBaseWork : public QObject
{
    Q_OBJECT
public:
    explicit DataBaseWork(QObject *parent = nullptr);
    ~DataBaseWork() override;

public slots:
    void createTime();
    void postSqlslot(sqlCallback job);
    void sendSqlslot(sqlCallback job);
    void msgSqlslot(QString sql);
    void msgSqlListslot(QVector<QString> sqls);
    void timeout();
    void setConName(const QString &name) { m_conName = name; }
    void setDBpath(const QString &path) { m_path = path; }
    void setPwdExist(bool createKey) { m_createKey = createKey; }

public:
    bool createKey() const { return m_createKey; }
    QString path() const { return m_path; }
    // Blocking jobs run so far. The blocking connection waits inside Qt; this
    // count carries the same ordering in the open, where a thread checker
    // sees it: the caller reads it after the wait.
    quint64 sendsDone() const { return m_sendsDone.load(std::memory_order_acquire); }

private:
    void ensureTimer();

    std::atomic<quint64> m_sendsDone{0};

    QList<QString> m_pending;
    QString m_conName;
    QString m_path;
    bool m_createKey = false;
    QTimer *m_timer = nullptr;
    kvDataBase *m_db = nullptr;
    QMutex m_mutex;
};

// The handle through which the rest of the client reaches one database file.
class DataBaseWrap : public QObject
{
    Q_OBJECT
public:
    ~DataBaseWrap() override;

    // Never null: a name seen for the first time gets a wrapper whose thread
    // starts only with setDBpath.
    static DataBaseWrap *getSqlDB(const QString &connectionName);
    // Flushes, waits for queued jobs, ends the thread and closes the file.
    static void releaseDB(const QString &connectionName);
    // The client's exit order: "base", "Alarm", "Local", and in the Tolva
    // edition the earlier client's "tolva security" (released only when
    // something asked for it).
    static void releaseClientConnections(bool tolvaEdition);
    static bool exists(const QString &connectionName);
    // How the file came out of its open (waits for the open); NotOpened for
    // a connection whose thread was never started.
    KvDbOpenState openState();

    // The password of the encrypted "base" file (a client setting; its
    // default is the key of the shipped template).
    static QString defaultDatabasePassword();
    static void setDatabasePassword(const QString &password);
    static QString databasePassword();

    void setConName(const QString &name);
    // The file was created from its template at this start: the driver gets
    // the create-key options. Only before setDBpath.
    void setPwdExist(bool createKey);
    bool pwdExist() const;
    void setDBpath(const QString &path);
    QString dbPath() const;
    QString connectionName() const { return m_name; }

    void postSqlexec(sqlCallback job);
    void sendSqlexec(sqlCallback job);
    void postSql(const QString &sql);
    void postSqlList(const QVector<QString> &sqls);
    void sqlStop();
    bool isDataThreadWork() const;

signals:
    void postSqlsig(sqlCallback job);
    void sendSqlsig(sqlCallback job);
    void msgSqlsig(QString sql);
    void msgSqlListsig(QVector<QString> sqls);

private:
    explicit DataBaseWrap(const QString &name);

    QThread m_thread;
    DataBaseWork *m_work = nullptr;
    QString m_name;
    QString m_path;
    bool m_createKey = false;
};

Q_DECLARE_METATYPE(sqlCallback)
