#pragma once
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;

// Qt SQL driver "SQLITECIPHER": encrypted SQLite files through SQLCipher,
// which is compiled into this plug-in with hidden symbols so that the
// system SQLite used by "QSQLITE" in the same process stays untouched.
class QSqlCipherDriver : public QSqlDriver
{
    Q_OBJECT
public:
    explicit QSqlCipherDriver(QObject *parent = nullptr);
    ~QSqlCipherDriver() override;

    bool hasFeature(DriverFeature f) const override;
    // Connect options: "QSQLITE_CREATE_KEY" (a new file gets the password as
    // its key), "QSQLITE_USE_CIPHER=sqlcipher" (the only cipher offered),
    // "QSQLITE_BUSY_TIMEOUT=<ms>".
    bool open(const QString &db, const QString &user, const QString &password, const QString &host,
              int port, const QString &connOpts) override;
    void close() override;
    QSqlResult *createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QStringList tables(QSql::TableType type) const override;
    QSqlRecord record(const QString &tablename) const override;
    QString escapeIdentifier(const QString &identifier, IdentifierType type) const override;
    QVariant handle() const override;

    sqlite3 *connection() const { return m_db; }

private:
    bool runSimple(const char *sql, const QString &what, QSqlError::ErrorType type);
    enum class Keyed { Open, Failed, OtherDerivation };
    // Opens and keys the file and checks that the key fits. key is the
    // password, or with rawKey SQLCipher's raw key text, which is refused
    // (OtherDerivation) when the connection would not derive it that way.
    Keyed openKeyed(const QByteArray &path, int flags, int busyTimeoutMs, const QByteArray &key, bool rawKey = false);
    sqlite3 *m_db = nullptr;
};

class QSqlCipherResult : public QSqlResult
{
public:
    explicit QSqlCipherResult(const QSqlCipherDriver *driver);
    ~QSqlCipherResult() override;

protected:
    QVariant data(int field) override;
    bool isNull(int field) override;
    bool reset(const QString &query) override;
    bool prepare(const QString &query) override;
    bool exec() override;
    bool fetch(int i) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QVariant lastInsertId() const override;
    QSqlRecord record() const override;
    void detachFromResultSet() override;
    QVariant handle() const override;

private:
    void finalize();
    bool step();
    const QSqlCipherDriver *cipherDriver() const;

    sqlite3_stmt *m_stmt = nullptr;
    QVector<QVector<QVariant>> m_rows;
    QSqlRecord m_record;
    int m_affected = 0;
    qlonglong m_lastId = 0;
};
