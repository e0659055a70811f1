#include "QSqlCipherDriver.h"

#include <QVariant>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include "../KvDbOpenCodes.h"
#include "fastpbkdf2.h"
#include "sqlite3.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cctype>
#include <mutex>

namespace {

constexpr int kDefaultBusyTimeoutMs = 5000;

// SQLCipher derives a file's key from the password and the salt at the start
// of the file with 256,000 rounds of PBKDF2-HMAC-SHA-512, at every open of
// every connection. The driver derives it itself, once per
// password and salt for the life of the process, and hands SQLCipher the key
// in its raw form ("x'<key><salt>'"), which SQLCipher takes as it is. The
// file, its salt and its key are the ones SQLCipher would have made from the
// password: a connection whose settings are not SQLCipher's defaults that
// this derivation follows is keyed with the password instead.
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
constexpr unsigned kKdfRounds = 256000;
const char kKdfAlgorithm[] = "PBKDF2_HMAC_SHA512";

class DerivedKeys {
public:
    static DerivedKeys &instance()
    {
        static DerivedKeys *keys = new DerivedKeys;
        return *keys;
    }
    QByteArray find(const QByteArray &id) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_keys.value(id);
    }
    void keep(const QByteArray &id, const QByteArray &rawKey)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_keys.insert(id, rawKey);
    }
    void drop(const QByteArray &id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_keys.remove(id);
    }

private:
    mutable std::mutex m_mutex;
    QHash<QByteArray, QByteArray> m_keys;
};

QByteArray derivedKeyId(const QByteArray &password, const QByteArray &salt)
{
    return QCryptographicHash::hash(password, QCryptographicHash::Sha256) + salt;
}

// The first bytes of the file: the salt of an encrypted one (a plain file's
// header refuses every key as well); empty for a file that is new or shorter
// than a salt.
QByteArray fileSalt(const QByteArray &path)
{
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray salt = file.read(kSaltBytes);
    return salt.size() == kSaltBytes ? salt : QByteArray();
}

// SQLCipher's raw key text for a password and salt; empty when it cannot be made.
QByteArray rawKeyFor(const QByteArray &password, const QByteArray &salt)
{
    unsigned char key[kKeyBytes];
    if (kvpbkdf2_hmac_sha512(reinterpret_cast<const uint8_t *>(password.constData()), std::size_t(password.size()),
                             reinterpret_cast<const uint8_t *>(salt.constData()), std::size_t(salt.size()), kKdfRounds,
                             key, sizeof key)
        != 0)
        return QByteArray();
    const QByteArray raw = "x'" + QByteArray(reinterpret_cast<const char *>(key), kKeyBytes).toHex() + salt.toHex() + "'";
    OPENSSL_cleanse(key, sizeof key);
    return raw;
}

// SQLCipher takes a password of the form x'<hex key>' or x'<hex key><hex
// salt>' as the key itself (its test: the length, "x'" in either case, the
// hex digits).
bool isRawKeyText(const QByteArray &password)
{
    const int digits = password.size() - 3;
    if ((digits != 2 * kKeyBytes && digits != 2 * (kKeyBytes + kSaltBytes))
        || (password[0] != 'x' && password[0] != 'X') || password[1] != '\'')
        return false;
    for (int i = 2; i < 2 + digits; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(password[i])))
            return false;
    return true;
}

QByteArray pragmaValue(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    QByteArray value;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        if (const unsigned char *text = sqlite3_column_text(stmt, 0))
            value = QByteArray(reinterpret_cast<const char *>(text));
    }
    sqlite3_finalize(stmt);
    return value;
}

// Whether a keyed connection derives a password's key the way rawKeyFor does.
bool derivesLikeTheDriver(sqlite3 *db)
{
    return pragmaValue(db, "PRAGMA kdf_iter") == QByteArray::number(kKdfRounds)
        && pragmaValue(db, "PRAGMA cipher_kdf_algorithm") == kKdfAlgorithm
        && pragmaValue(db, "PRAGMA cipher_plaintext_header_size") == "0";
}

// Why a keyed file refuses its first read. SQLCipher seals every page with
// an HMAC of the key: another key fails every page, damage fails some of
// them or leaves the last page cut short.
struct Refusal {
    const char *code;
    QString detail;
};
Refusal whyRefused(sqlite3 *db, const QByteArray &path, const QString &probeText)
{
    const qint64 pageBytes = pragmaValue(db, "PRAGMA cipher_page_size").toLongLong();
    const qint64 pages = pageBytes > 0 ? QFile(QString::fromUtf8(path)).size() / pageBytes : 0;
    sqlite3_stmt *stmt = nullptr;
    qint64 failed = 0;
    bool cut = false;
    QString first;
    if (sqlite3_prepare_v2(db, "PRAGMA cipher_integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char *text = sqlite3_column_text(stmt, 0);
            const QString row = QString::fromUtf8(text ? reinterpret_cast<const char *>(text) : "");
            if (first.isEmpty())
                first = row;
            if (row.contains(QLatin1String("invalid size")))
                cut = true;
            else
                ++failed;
        }
    }
    sqlite3_finalize(stmt);
    if (!cut && pages > 0 && failed == pages)
        return {kvdb::kOpenWrongKey, QStringLiteral("wrong key or not a database: none of its %1 pages opens with the key")
                                         .arg(pages)};
    if (cut && failed == 0)
        return {kvdb::kOpenDamaged, QStringLiteral("damaged: the file is cut short (%1)").arg(first)};
    if (failed == 0)
        return {kvdb::kOpenDamaged, QStringLiteral("damaged: its pages open with the key, but %1").arg(probeText)};
    return {kvdb::kOpenDamaged,
            QStringLiteral("damaged: %1 of its %2 pages fail their check (%3)").arg(failed).arg(pages).arg(first)};
}

QString sqliteMessage(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no connection");
}

QSqlError makeError(sqlite3 *db, const QString &what, QSqlError::ErrorType type, int code)
{
    return QSqlError(what, sqliteMessage(db), type, QString::number(code));
}

QVariant::Type typeFromDecl(const char *decl)
{
    const QString t = QString::fromLatin1(decl ? decl : "").toLower();
    if (t.contains(QLatin1String("int")) || t.startsWith(QLatin1String("bool")))
        return QVariant::LongLong;
    if (t.contains(QLatin1String("real")) || t.contains(QLatin1String("floa"))
        || t.contains(QLatin1String("doub")))
        return QVariant::Double;
    if (t.contains(QLatin1String("blob")))
        return QVariant::ByteArray;
    return QVariant::String;
}

} // namespace

QSqlCipherDriver::QSqlCipherDriver(QObject *parent) : QSqlDriver(parent) {}

QSqlCipherDriver::~QSqlCipherDriver() { close(); }

bool QSqlCipherDriver::hasFeature(DriverFeature f) const
{
    switch (f) {
    case Transactions:
    case QuerySize:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LastInsertId:
    case SimpleLocking:
    case FinishQuery:
    case LowPrecisionNumbers:
        return true;
    default:
        return false;
    }
}

bool QSqlCipherDriver::runSimple(const char *sql, const QString &what, QSqlError::ErrorType type)
{
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        setLastError(makeError(m_db, what, type, rc));
        return false;
    }
    return true;
}

bool QSqlCipherDriver::open(const QString &db, const QString &, const QString &password, const QString &,
                            int, const QString &connOpts)
{
    if (isOpen())
        close();

    int busyTimeoutMs = kDefaultBusyTimeoutMs;
    bool readOnly = false;
    for (const QString &rawOption : connOpts.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString option = rawOption.trimmed();
        if (option == QLatin1String("QSQLITE_CREATE_KEY")) {
            // A new file is keyed with the password on its first write; an
            // existing file must already be encrypted with it. Both happen
            // through the same key call below.
        } else if (option.startsWith(QLatin1String("QSQLITE_USE_CIPHER="))) {
            const QString cipher = option.mid(int(qstrlen("QSQLITE_USE_CIPHER="))).trimmed();
            if (cipher.compare(QLatin1String("sqlcipher"), Qt::CaseInsensitive) != 0) {
                setLastError(QSqlError(QStringLiteral("Error opening database"),
                                       QStringLiteral("unsupported cipher: %1").arg(cipher),
                                       QSqlError::ConnectionError));
                setOpenError(true);
                return false;
            }
        } else if (option.startsWith(QLatin1String("QSQLITE_BUSY_TIMEOUT="))) {
            bool ok = false;
            const int v = option.mid(int(qstrlen("QSQLITE_BUSY_TIMEOUT="))).toInt(&ok);
            if (ok && v >= 0)
                busyTimeoutMs = v;
        } else if (option == QLatin1String("QSQLITE_OPEN_READONLY")) {
            readOnly = true;
        }
    }

    const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    const QByteArray path = db.toUtf8();
    const QByteArray password8 = password.toUtf8();
    QByteArray salt = password8.isEmpty() ? QByteArray() : fileSalt(path);
    // A key given in SQLCipher's raw form needs no derivation.
    if (password8.isEmpty() || isRawKeyText(password8))
        return openKeyed(path, flags, busyTimeoutMs, password8) == Keyed::Open;
    if (salt.isEmpty()) {
        // A new file takes the salt on its first write.
        salt.resize(kSaltBytes);
        if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1)
            return openKeyed(path, flags, busyTimeoutMs, password8) == Keyed::Open;
    }
    const QByteArray id = derivedKeyId(password8, salt);
    const QByteArray known = DerivedKeys::instance().find(id);
    if (!known.isEmpty()) {
        if (openKeyed(path, flags, busyTimeoutMs, known, true) == Keyed::Open)
            return true;
        DerivedKeys::instance().drop(id);
    }
    const QByteArray rawKey = rawKeyFor(password8, salt);
    const Keyed keyed = rawKey.isEmpty() ? Keyed::OtherDerivation : openKeyed(path, flags, busyTimeoutMs, rawKey, true);
    if (keyed == Keyed::Open) {
        DerivedKeys::instance().keep(id, rawKey);
        return true;
    }
    if (keyed == Keyed::OtherDerivation)
        return openKeyed(path, flags, busyTimeoutMs, password8) == Keyed::Open;
    return false;
}

QSqlCipherDriver::Keyed QSqlCipherDriver::openKeyed(const QByteArray &path, int flags, int busyTimeoutMs,
                                                    const QByteArray &key, bool rawKey)
{
    int rc = sqlite3_open_v2(path.constData(), &m_db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        setLastError(makeError(m_db, QStringLiteral("Error opening database"), QSqlError::ConnectionError, rc));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        setOpenError(true);
        return Keyed::Failed;
    }
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);

    if (!key.isEmpty()) {
        rc = sqlite3_key(m_db, key.constData(), key.size());
        if (rc != SQLITE_OK) {
            setLastError(makeError(m_db, QStringLiteral("Error setting the database key"),
                                   QSqlError::ConnectionError, rc));
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            setOpenError(true);
            return Keyed::Failed;
        }
    }

    if (rawKey && !derivesLikeTheDriver(m_db)) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return Keyed::OtherDerivation;
    }

    // SQLCipher accepts any key without reading the file; the first real read
    // tells whether the key fits. Checking here keeps a wrong key from ever
    // reaching a statement that might write.
    sqlite3_stmt *probe = nullptr;
    rc = sqlite3_prepare_v2(m_db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(probe);
    const bool keyFits = rc == SQLITE_ROW;
    const QString probeText = sqliteMessage(m_db);
    sqlite3_finalize(probe);
    if (!keyFits) {
        if (key.isEmpty()) {
            setLastError(QSqlError(QStringLiteral("Error opening database"),
                                   QStringLiteral("wrong key or not a database: %1").arg(probeText),
                                   QSqlError::ConnectionError, QLatin1String(kvdb::kOpenWrongKey)));
        } else {
            const Refusal why = whyRefused(m_db, path, probeText);
            setLastError(QSqlError(QStringLiteral("Error opening database"), why.detail, QSqlError::ConnectionError,
                                   QLatin1String(why.code)));
        }
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        setOpenError(true);
        return Keyed::Failed;
    }

    setOpen(true);
    setOpenError(false);
    return Keyed::Open;
}

void QSqlCipherDriver::close()
{
    if (!m_db)
        return;
    // Queries still alive keep their statements; close_v2 lets the file go
    // once the last of them is finalized.
    if (sqlite3_close_v2(m_db) != SQLITE_OK)
        setLastError(makeError(m_db, QStringLiteral("Error closing database"), QSqlError::ConnectionError, 0));
    m_db = nullptr;
    setOpen(false);
    setOpenError(false);
}

QSqlResult *QSqlCipherDriver::createResult() const { return new QSqlCipherResult(this); }

bool QSqlCipherDriver::beginTransaction()
{
    return isOpen() && runSimple("BEGIN", tr("Unable to begin transaction"), QSqlError::TransactionError);
}

bool QSqlCipherDriver::commitTransaction()
{
    return isOpen() && runSimple("COMMIT", tr("Unable to commit transaction"), QSqlError::TransactionError);
}

bool QSqlCipherDriver::rollbackTransaction()
{
    return isOpen() && runSimple("ROLLBACK", tr("Unable to rollback transaction"), QSqlError::TransactionError);
}

QStringList QSqlCipherDriver::tables(QSql::TableType type) const
{
    QStringList out;
    if (!isOpen())
        return out;
    QStringList kinds;
    if (type & QSql::Tables)
        kinds << QStringLiteral("type='table'");
    if (type & QSql::Views)
        kinds << QStringLiteral("type='view'");
    if (!kinds.isEmpty()) {
        QSqlQuery q(createResult());
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE %1 AND name NOT LIKE 'sqlite_%' ORDER BY name")
                       .arg(kinds.join(QLatin1String(" OR "))))) {
            while (q.next())
                out << q.value(0).toString();
        }
    }
    if (type & QSql::SystemTables)
        out << QStringLiteral("sqlite_master");
    return out;
}

QSqlRecord QSqlCipherDriver::record(const QString &tablename) const
{
    QSqlRecord rec;
    if (!isOpen())
        return rec;
    QSqlQuery q(createResult());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(escapeIdentifier(tablename, TableName))))
        return rec;
    while (q.next()) {
        const QByteArray decl = q.value(2).toString().toLatin1();
        QSqlField f(q.value(1).toString(), typeFromDecl(decl.constData()), tablename);
        f.setRequired(q.value(3).toInt() != 0);
        f.setDefaultValue(q.value(4));
        rec.append(f);
    }
    return rec;
}

QString QSqlCipherDriver::escapeIdentifier(const QString &identifier, IdentifierType) const
{
    QString id = identifier;
    if (id.size() >= 2 && id.startsWith(QLatin1Char('"')) && id.endsWith(QLatin1Char('"')))
        return id;
    id.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + id + QLatin1Char('"');
}

QVariant QSqlCipherDriver::handle() const { return QVariant::fromValue<void *>(m_db); }

// ---------------------------------------------------------------------------

QSqlCipherResult::QSqlCipherResult(const QSqlCipherDriver *driver) : QSqlResult(driver) {}

QSqlCipherResult::~QSqlCipherResult() { finalize(); }

const QSqlCipherDriver *QSqlCipherResult::cipherDriver() const
{
    return static_cast<const QSqlCipherDriver *>(driver());
}

void QSqlCipherResult::finalize()
{
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

void QSqlCipherResult::detachFromResultSet()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

QVariant QSqlCipherResult::handle() const { return QVariant::fromValue<void *>(m_stmt); }

bool QSqlCipherResult::reset(const QString &query)
{
    if (!prepare(query))
        return false;
    return exec();
}

bool QSqlCipherResult::prepare(const QString &query)
{
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    m_rows.clear();
    m_record.clear();
    finalize();
    if (!driver() || !driver()->isOpen() || driver()->isOpenError() || !cipherDriver()->connection()) {
        setLastError(QSqlError(QStringLiteral("Unable to execute statement"),
                               QStringLiteral("database not open"), QSqlError::ConnectionError));
        return false;
    }
    sqlite3 *db = cipherDriver()->connection();
    const void *tail = nullptr;
    const int rc = sqlite3_prepare16_v2(db, query.constData(), int((query.size() + 1) * sizeof(QChar)), &m_stmt,
                                        &tail);
    if (rc != SQLITE_OK) {
        setLastError(makeError(db, QStringLiteral("Unable to execute statement"), QSqlError::StatementError, rc));
        finalize();
        return false;
    }
    return true;
}

bool QSqlCipherResult::exec()
{
    if (!m_stmt) {
        // exec() without a successful prepare (QSqlQuery::exec(QString) goes
        // through reset(); a prepared query that failed arrives here).
        if (lastError().type() == QSqlError::NoError)
            setLastError(QSqlError(QStringLiteral("Unable to execute statement"),
                                   QStringLiteral("no prepared statement"), QSqlError::StatementError));
        return false;
    }
    sqlite3 *db = cipherDriver()->connection();
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    m_rows.clear();
    m_record.clear();
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);

    const QVector<QVariant> values = boundValues();
    const int paramCount = sqlite3_bind_parameter_count(m_stmt);
    if (paramCount != values.size() && !(paramCount == 0 && values.isEmpty())) {
        setLastError(QSqlError(QStringLiteral("Unable to bind parameters"),
                               QStringLiteral("parameter count mismatch"), QSqlError::StatementError));
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        const int idx = i + 1;
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, idx);
        } else {
            switch (v.userType()) {
            case QMetaType::QByteArray: {
                const QByteArray ba = v.toByteArray();
                rc = sqlite3_bind_blob64(m_stmt, idx, ba.constData(), sqlite3_uint64(ba.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::Short:
            case QMetaType::Char:
            case QMetaType::UChar:
            case QMetaType::UShort:
                rc = sqlite3_bind_int(m_stmt, idx, v.toInt());
                break;
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(m_stmt, idx, v.toLongLong());
                break;
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                // Stored as the same 64 bits; read back with toULongLong().
                rc = sqlite3_bind_int64(m_stmt, idx, sqlite3_int64(v.toULongLong()));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_stmt, idx, v.toDouble());
                break;
            case QMetaType::QDateTime:
                rc = sqlite3_bind_text16(m_stmt, idx, v.toDateTime().toString(Qt::ISODateWithMs).utf16(), -1,
                                         SQLITE_TRANSIENT);
                break;
            default: {
                const QString s = v.toString();
                rc = sqlite3_bind_text16(m_stmt, idx, s.utf16(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            setLastError(makeError(db, QStringLiteral("Unable to bind parameters"), QSqlError::StatementError, rc));
            return false;
        }
    }

    const int columns = sqlite3_column_count(m_stmt);
    for (int c = 0; c < columns; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(m_stmt, c));
        QSqlField f(name, typeFromDecl(sqlite3_column_decltype(m_stmt, c)));
        m_record.append(f);
    }

    // Rows are read at once so that the statement is free again and the
    // result can be walked in any direction.
    for (;;) {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            QVector<QVariant> row(columns);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(m_stmt, c)) {
                case SQLITE_INTEGER:
                    row[c] = QVariant(qlonglong(sqlite3_column_int64(m_stmt, c)));
                    break;
                case SQLITE_FLOAT:
                    row[c] = QVariant(sqlite3_column_double(m_stmt, c));
                    break;
                case SQLITE_BLOB:
                    row[c] = QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, c)),
                                                 sqlite3_column_bytes(m_stmt, c)));
                    break;
                case SQLITE_NULL:
                    row[c] = QVariant(QVariant::String);
                    break;
                default:
                    row[c] = QVariant(QString(static_cast<const QChar *>(sqlite3_column_text16(m_stmt, c)),
                                              sqlite3_column_bytes16(m_stmt, c) / int(sizeof(QChar))));
                    break;
                }
            }
            m_rows.append(row);
            continue;
        }
        if (rc == SQLITE_DONE)
            break;
        setLastError(makeError(db, QStringLiteral("Unable to fetch row"), QSqlError::StatementError, rc));
        m_rows.clear();
        sqlite3_reset(m_stmt);
        return false;
    }
    m_affected = sqlite3_changes(db);
    m_lastId = sqlite3_last_insert_rowid(db);
    sqlite3_reset(m_stmt);
    setSelect(columns > 0);
    setActive(true);
    return true;
}

bool QSqlCipherResult::fetch(int i)
{
    if (i < 0 || i >= m_rows.size())
        return false;
    setAt(i);
    return true;
}

bool QSqlCipherResult::fetchFirst() { return fetch(0); }

bool QSqlCipherResult::fetchLast() { return fetch(m_rows.size() - 1); }

QVariant QSqlCipherResult::data(int field)
{
    const int row = at();
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_rows.at(row).size())
        return QVariant();
    return m_rows.at(row).at(field);
}

bool QSqlCipherResult::isNull(int field) { return data(field).isNull(); }

int QSqlCipherResult::size() { return isSelect() ? m_rows.size() : -1; }

int QSqlCipherResult::numRowsAffected() { return m_affected; }

QVariant QSqlCipherResult::lastInsertId() const { return isActive() ? QVariant(m_lastId) : QVariant(); }

QSqlRecord QSqlCipherResult::record() const { return isActive() && isSelect() ? m_record : QSqlRecord(); }
