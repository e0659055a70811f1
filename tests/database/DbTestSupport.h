#pragma once
// Aids of the database tests: the driver plug-in path, template copies and a
// receiver that records reply events.
#include "DataBaseWrap.h"
#include "QDataBaseEvent.h"

#include <QByteArray>
#include <QLatin1String>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace dbtest {

// Adds "<program dir>/plugins" to Qt's library paths once.
void loadPlugins();
QString pluginFile();
QString templatePath(const QString &name);
QByteArray fileBytes(const QString &path);
// Writes the file whole (created or emptied first); false when it cannot.
bool writeFile(const QString &path, const QByteArray &bytes);
// Copies a template into dir; empty string on failure.
QString copyTemplate(const QString &name, const QString &dir);
// Opens a standalone connection; false with the error in `error`.
bool openDirect(const QString &connection, const QString &driver, const QString &path, const QString &password,
                QString *error = nullptr);
// Runs one statement on a standalone connection and returns the first column
// of every row (empty list on failure, `ok` false).
QStringList column(const QString &connection, const QString &sql, bool *ok = nullptr);
void closeDirect(const QString &connection);
// A reader's open transaction on a database file from a connection of its
// own, through the same SQLite as the client's: the client's next commit
// there waits for the file past its busy time and fails, until
// releaseHeldFile(). `driver` and `password` as openDirect takes.
bool holdFile(const QString &path, const QString &driver, const QString &password);
void releaseHeldFile();
// Runs one statement on the client's "Local" connection and returns the first
// column of every row ("<failed>" when the statement failed).
QStringList localColumn(const QString &sql);
// Runs one statement on the client's "base" connection; each row's columns
// joined by a space ("<failed>" when the statement failed).
QStringList baseRows(const QString &sql);

// Ways a database file is found damaged before a start. Each changes the
// file in place; false when it could not.
// The file cut to its first `bytes` bytes.
bool truncateFile(const QString &path, qint64 bytes);
// `count` runs of random bytes (a seeded generator) written over the file
// from byte `from` to byte `to` (-1: its end): an encrypted file's salt is
// left, whose damage would look like another key.
bool scribble(const QString &path, quint32 seed, int count, qint64 from, qint64 to = -1);
// A valid header and pages that still pass their checks, but two tables
// share one tree of pages and the tree of the other is lost: what SQLite's
// quick check calls malformed. `driver` and `password` as openDirect takes.
bool malform(const QString &path, const QString &driver, const QString &password);
// The page type byte of a plain file's table tree overwritten: a valid
// header and one malformed page.
bool breakPlainPage(const QString &path);

struct ReplyRecord {
    int type;
    int operation;
    bool result;
    QString text;
    QList<quint64> ids;
    void *user;
};

class Receiver : public QObject
{
public:
    QList<ReplyRecord> replies;
    // A case that gives up waiting leaves its job running against the case's
    // locals: the default deadline is one that only a lost reply misses.
    bool waitFor(int count, int timeoutMs = 30000);

protected:
    void customEvent(QEvent *event) override;
};

// Releases the client's three connections, started or only registered (a
// table class registers its connection on first use, even in a test that
// never opens it).
inline void releaseConnections()
{
    for (const char *name : {"base", "Alarm", "Local"})
        DataBaseWrap::releaseDB(QLatin1String(name));
}

// Starts "base" (template copy, default password), "Alarm" and "Local" in a
// temporary folder and releases them at the end. A non-empty baseKey opens
// "base" with that key text instead (the client's password setting is set to
// it for the fixture's life and cleared after).
class Databases
{
public:
    explicit Databases(const QString &baseKey = QString());
    ~Databases();
    bool ok() const { return m_ok; }
    QString dir() const { return m_dir.path(); }
    QString basePath() const { return m_dir.path() + QStringLiteral("/base.db"); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
    bool m_keySet = false;
};

} // namespace dbtest
