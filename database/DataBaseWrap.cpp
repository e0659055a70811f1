#include "DataBaseWrap.h"

#include "KvDbOpenCodes.h"
#include "KvDbSettings.h"

#include <QVariant>
#include <QDebug>
#include <QMap>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTimer>
#include <exception>

#include <openssl/crypto.h>

namespace {

// Interval of the raw SQL batches: appended rows cost one transaction each tick.
constexpr int kBatchIntervalMs = 5000;
const char kEncryptedConnection[] = "base";
const char kCipherDriver[] = "SQLITECIPHER";
const char kPlainDriver[] = "QSQLITE";
const char kDatabaseUser[] = "admin";
const char kCreateKeyOptions[] = "QSQLITE_CREATE_KEY;QSQLITE_USE_CIPHER=sqlcipher";
// Key of the shipped template base.db; the client setting defaults to it so
// that existing files keep opening.
const char kDefaultDatabasePassword[] = "Lv9#qT2!mZ7@pR4$wK6x";

QMutex g_registryMutex;
// The wrappers by connection name, for the life of the process: releaseDB
// ends a started one in the close sequence; one asked for but never set up
// (no thread, its jobs never run) stays listed until the process ends. The
// map itself is never destroyed, so no static destructor drops the wrappers
// while the process still ends (freeing them from there corrupted the
// client's heap on close).
QMap<QString, DataBaseWrap *> &g_registry = *new QMap<QString, DataBaseWrap *>;

QMutex g_passwordMutex;
// Set explicitly (tests, a settings page); otherwise the settings file decides.
QString g_password;

struct MetaTypes {
    MetaTypes()
    {
        qRegisterMetaType<sqlCallback>("sqlCallback");
        qRegisterMetaType<QVector<QString>>("QVector<QString>");
        // Qt 5 fills its driver registry on first use without a lock, and
        // registers its exit clean-up each time it sees the registry empty.
        // Two workers opening their first connections at once could register
        // that clean-up twice; the two copies then re-register each other at
        // exit for ever. Fill the registry here, before any worker starts.
        QSqlDatabase::drivers();
    }
};

} // namespace

namespace {

// SQLite's own words, a few of its lines at most.
constexpr int kCheckLinesKept = 3;
// Said to the operator: printable and short, whatever the file held.
constexpr int kDetailChars = 200;

QStringList firstLines(QSqlQuery *query)
{
    QStringList lines;
    while (query->next() && lines.size() < kCheckLinesKept)
        lines << query->value(0).toString();
    query->finish();
    return lines;
}

QString errorText(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

QString printable(QString text)
{
    text.replace(QLatin1Char('\n'), QStringLiteral("; "));
    for (QChar &c : text)
        if (!c.isPrint())
            c = QLatin1Char('?');
    return text.length() > kDetailChars ? text.left(kDetailChars) + QStringLiteral("...") : text;
}

} // namespace

// ---------------------------------------------------------------- kvDataBase

kvDataBase::~kvDataBase()
{
    delete m_query;
    m_query = nullptr;
    if (m_db.isOpen())
        m_db.close();
    m_db = QSqlDatabase();
    // Forget the connection so that a later open of the same name starts clean.
    if (!m_connectionName.isEmpty())
        QSqlDatabase::removeDatabase(m_connectionName);
}

void kvDataBase::setDB(const QString &user, const QString &password)
{
    m_user = user;
    m_password = password;
}

bool kvDataBase::initDB(const QString &name, const QString &path, bool createKey)
{
    m_connectionName = name;
    if (name == QLatin1String(kEncryptedConnection)) {
        m_db = QSqlDatabase::addDatabase(QLatin1String(kCipherDriver), name);
        m_db.setDatabaseName(path);
        if (createKey) {
            m_db.setUserName(m_user);
            m_db.setPassword(m_password);
            m_db.setConnectOptions(QLatin1String(kCreateKeyOptions));
        } else {
            m_db.setPassword(m_password);
            m_db.setUserName(m_user);
        }
    } else {
        m_db = QSqlDatabase::addDatabase(QLatin1String(kPlainDriver), name);
        m_db.setDatabaseName(path);
    }
    if (!m_db.open()) {
        const QSqlError error = m_db.lastError();
        qDebug() << "db open failed:" << error.text();
        qDebug() << "db name :" << name;
        const QString code = error.nativeErrorCode();
        m_state.kind = code == QLatin1String(kvdb::kOpenWrongKey) ? KvDbOpenState::WrongKey
            : code == QLatin1String(kvdb::kOpenDamaged)            ? KvDbOpenState::Damaged
                                                                   : KvDbOpenState::Unreadable;
        m_state.detail = printable(errorText(error));
        // The driver names the kind before its details; the kind says that.
        const int named = m_state.detail.indexOf(QLatin1String(": "));
        if (m_state.kind != KvDbOpenState::Unreadable && named > 0)
            m_state.detail = m_state.detail.mid(named + 2);
        return false;
    }
    m_query = new QSqlQuery(m_db);
    // A file that SQLite finds malformed is left as it is: closed before any
    // job could repair or write it.
    const QString damage = quickCheck();
    if (!damage.isEmpty()) {
        qDebug() << "db damaged:" << name << damage;
        m_state.kind = KvDbOpenState::Damaged;
        m_state.detail = damage;
        closeUnused();
        return false;
    }
    m_state.kind = KvDbOpenState::Readable;
    if (!m_query->exec(QStringLiteral("PRAGMA foreign_keys = ON"))) {
        qDebug() << "db foreign_keys failed:" << m_query->lastError().text();
        return false;
    }
    return true;
}

QString kvDataBase::quickCheck()
{
    if (!m_query->exec(QStringLiteral("PRAGMA quick_check"))) {
        const QString why = errorText(m_query->lastError());
        // An encrypted file names its pages that refuse the key's check,
        // which says more than SQLite's error (a plain SQLite answers this
        // with nothing).
        if (m_query->exec(QStringLiteral("PRAGMA cipher_integrity_check"))) {
            const QStringList pages = firstLines(m_query);
            if (!pages.isEmpty())
                return printable(pages.join(QStringLiteral("; ")));
        }
        return printable(why);
    }
    const QStringList lines = firstLines(m_query);
    if (lines == QStringList{QStringLiteral("ok")})
        return QString();
    return lines.isEmpty() ? QStringLiteral("no answer to the check") : printable(lines.join(QStringLiteral("; ")));
}

void kvDataBase::closeUnused()
{
    delete m_query;
    m_query = nullptr;
    m_db.close();
}

bool kvDataBase::execSql(const QString &sql)
{
    if (!m_query)
        return false;
    try {
        if (!m_query->exec(sql)) {
            qDebug() << "sql errno:" << m_query->lastError().text() << "sql :" << sql;
            return false;
        }
    } catch (const std::exception &) {
        qDebug() << "sql crash errno";
        return false;
    } catch (...) {
        qDebug() << "sql crash errno";
        return false;
    }
    return true;
}

bool kvDataBase::beginTransaction()
{
    if (!m_query)
        return false;
    if (!m_query->exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        qDebug() << m_query->lastError().text();
        return false;
    }
    return true;
}

bool kvDataBase::rollbackTransaction()
{
    if (!m_query)
        return false;
    if (!m_query->exec(QStringLiteral("ROLLBACK"))) {
        qDebug() << m_query->lastError().text();
        return false;
    }
    return true;
}

bool kvDataBase::commitTransaction()
{
    if (!m_query)
        return false;
    if (!m_query->exec(QStringLiteral("COMMIT"))) {
        qDebug() << m_query->lastError().text();
        return false;
    }
    return true;
}

bool kvDataBase::commitOrUndo(bool begun)
{
    if (!begun || commitTransaction())
        return true;
    rollbackTransaction();
    return false;
}

// -------------------------------------------------------------- DataBaseWork

DataBaseWork::DataBaseWork(QObject *parent) : QObject(parent) {}

DataBaseWork::~DataBaseWork()
{
    delete m_db;
    m_db = nullptr;
    qDebug() << "db thread end 11";
}

void DataBaseWork::createTime()
{
    m_db = new kvDataBase;
    m_db->setDB(QLatin1String(kDatabaseUser), DataBaseWrap::databasePassword());
    m_db->initDB(m_conName, m_path, m_createKey);
}

void DataBaseWork::postSqlslot(sqlCallback job)
{
    if (job)
        job(m_db);
}

void DataBaseWork::sendSqlslot(sqlCallback job)
{
    if (job) {
        job(m_db);
    } else {
        if (m_timer && m_timer->isActive()) {
            m_timer->stop();
            timeout();
        }
        qDebug() << "db thread end 00";
    }
    m_sendsDone.fetch_add(1, std::memory_order_release);
}

void DataBaseWork::ensureTimer()
{
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(kBatchIntervalMs);
        connect(m_timer, &QTimer::timeout, this, &DataBaseWork::timeout, Qt::UniqueConnection);
    }
    if (!m_timer->isActive())
        m_timer->start();
}

void DataBaseWork::msgSqlslot(QString sql)
{
    {
        QMutexLocker lock(&m_mutex);
        m_pending.append(sql);
    }
    ensureTimer();
}

void DataBaseWork::msgSqlListslot(QVector<QString> sqls)
{
    {
        QMutexLocker lock(&m_mutex);
        for (const QString &sql : sqls)
            m_pending.append(sql);
    }
    ensureTimer();
}

void DataBaseWork::timeout()
{
    QList<QString> batch;
    {
        QMutexLocker lock(&m_mutex);
        batch.swap(m_pending);
    }
    if (batch.isEmpty() || !m_db)
        return;
    const bool begun = m_db->beginTransaction();
    for (const QString &sql : batch)
        m_db->execSql(sql);
    if (m_db->commitOrUndo(begun))
        return;
    // Rolled back whole: the batch waits for the next round before what came
    // since, as a busy file is free again soon.
    qWarning() << "queued statements not stored, kept for the next round:" << batch.size();
    {
        QMutexLocker lock(&m_mutex);
        m_pending = batch + m_pending;
    }
    ensureTimer();
}

// -------------------------------------------------------------- DataBaseWrap

DataBaseWrap::DataBaseWrap(const QString &name) : m_name(name)
{
    static MetaTypes registerOnce;
    m_work = new DataBaseWork;
    m_work->setConName(name);
    m_work->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_work, &QObject::deleteLater);
    // The encrypted driver's random numbers give this thread a generator of
    // libcrypto's own, freed when the thread's last destructors run. A
    // QThread reports itself finished before that, so a program that waits
    // for it and ends would still hold the generator: it is freed here, on
    // the thread, before the wait returns.
    connect(&m_thread, &QThread::finished, &m_thread, [] { OPENSSL_thread_stop(); }, Qt::DirectConnection);
    connect(&m_thread, &QThread::started, m_work, &DataBaseWork::createTime);
    connect(this, &DataBaseWrap::msgSqlsig, m_work, &DataBaseWork::msgSqlslot);
    connect(this, &DataBaseWrap::postSqlsig, m_work, &DataBaseWork::postSqlslot, Qt::QueuedConnection);
    connect(this, &DataBaseWrap::sendSqlsig, m_work, &DataBaseWork::sendSqlslot, Qt::BlockingQueuedConnection);
    connect(this, &DataBaseWrap::msgSqlListsig, m_work, &DataBaseWork::msgSqlListslot);
}

DataBaseWrap::~DataBaseWrap()
{
    if (m_thread.isRunning()) {
        m_thread.quit();
        m_thread.wait();
    } else {
        // Never started: the worker was never moved into a running loop.
        delete m_work;
    }
    m_work = nullptr;
    qDebug() << "db thread end 22";
}

DataBaseWrap *DataBaseWrap::getSqlDB(const QString &connectionName)
{
    QMutexLocker lock(&g_registryMutex);
    DataBaseWrap *&wrap = g_registry[connectionName];
    if (!wrap)
        wrap = new DataBaseWrap(connectionName);
    return wrap;
}

void DataBaseWrap::releaseDB(const QString &connectionName)
{
    DataBaseWrap *wrap = nullptr;
    {
        QMutexLocker lock(&g_registryMutex);
        wrap = g_registry.value(connectionName, nullptr);
    }
    if (!wrap)
        return;
    // The barrier writes pending raw SQL and waits for every queued job.
    wrap->sendSqlexec(sqlCallback());
    {
        QMutexLocker lock(&g_registryMutex);
        g_registry.remove(connectionName);
    }
    delete wrap;
}

void DataBaseWrap::releaseClientConnections(bool tolvaEdition)
{
    for (const char *name : {"base", "Alarm", "Local"})
        releaseDB(QLatin1String(name));
    if (tolvaEdition)
        releaseDB(QStringLiteral("tolva security"));
}

bool DataBaseWrap::exists(const QString &connectionName)
{
    QMutexLocker lock(&g_registryMutex);
    return g_registry.contains(connectionName);
}

KvDbOpenState DataBaseWrap::openState()
{
    KvDbOpenState state;
    // The worker opens the file before it serves any job.
    sendSqlexec([&state](kvDataBase *db) {
        if (db)
            state = db->openState();
    });
    return state;
}

QString DataBaseWrap::defaultDatabasePassword() { return QString::fromLatin1(kDefaultDatabasePassword); }

void DataBaseWrap::setDatabasePassword(const QString &password)
{
    QMutexLocker lock(&g_passwordMutex);
    g_password = password;
}

QString DataBaseWrap::databasePassword()
{
    {
        QMutexLocker lock(&g_passwordMutex);
        if (!g_password.isEmpty())
            return g_password;
    }
    const QString configured = KvDbSettings::value(KvDbSettings::kBasePasswordKey);
    return configured.isEmpty() ? defaultDatabasePassword() : configured;
}

void DataBaseWrap::setConName(const QString &name)
{
    if (!m_thread.isRunning())
        m_work->setConName(name);
}

void DataBaseWrap::setPwdExist(bool createKey)
{
    m_createKey = createKey;
    if (!m_thread.isRunning())
        m_work->setPwdExist(createKey);
}

bool DataBaseWrap::pwdExist() const { return m_createKey; }

void DataBaseWrap::setDBpath(const QString &path)
{
    if (m_thread.isRunning())
        return;
    m_path = path;
    m_work->setDBpath(path);
    m_thread.start(QThread::InheritPriority);
}

QString DataBaseWrap::dbPath() const { return m_path; }

void DataBaseWrap::postSqlexec(sqlCallback job)
{
    if (job)
        emit postSqlsig(job);
}

void DataBaseWrap::sendSqlexec(sqlCallback job)
{
    // A blocking job on a thread that does not run would never return, and one
    // sent from the worker's own thread would wait for itself.
    if (!m_thread.isRunning()) {
        qDebug() << "db job refused, connection not started:" << m_name;
        return;
    }
    if (QThread::currentThread() == &m_thread) {
        m_work->sendSqlslot(job);
        return;
    }
    emit sendSqlsig(job);
    (void)m_work->sendsDone();
}

void DataBaseWrap::postSql(const QString &sql) { emit msgSqlsig(sql); }

void DataBaseWrap::postSqlList(const QVector<QString> &sqls) { emit msgSqlListsig(sqls); }

void DataBaseWrap::sqlStop() { sendSqlexec(sqlCallback()); }

bool DataBaseWrap::isDataThreadWork() const { return m_thread.isRunning(); }
