// Writes the database templates shipped beside the client: base.db encrypted
// with the default database password, Alarm.db and Local.db plain.
#include "DataBaseWrap.h"
#include "KvDbSchema.h"

#include <QVariant>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace {
bool make(const QString &driver, const QString &path, const QString &password, const QStringList &statements)
{
    const QString tmp = path + QStringLiteral(".tmp");
    QFile::remove(tmp);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, QStringLiteral("template"));
        db.setDatabaseName(tmp);
        if (!password.isEmpty()) {
            db.setUserName(QStringLiteral("admin"));
            db.setPassword(password);
            db.setConnectOptions(QStringLiteral("QSQLITE_CREATE_KEY;QSQLITE_USE_CIPHER=sqlcipher"));
        }
        if (!db.open()) {
            std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(tmp), qPrintable(db.lastError().text()));
            ok = false;
        } else {
            QSqlQuery q(db);
            // user_version marks the file as written by this template maker.
            QStringList all = statements;
            all << QStringLiteral("PRAGMA user_version = 1");
            for (const QString &sql : all) {
                if (!q.exec(sql)) {
                    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
                    ok = false;
                    break;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("template"));
    if (ok) {
        QFile::remove(path);
        ok = QFile::rename(tmp, path);
    }
    QFile::remove(tmp);
    return ok;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kv_db_template_maker <plugin dir> <output dir>\n");
        return 2;
    }
    QCoreApplication::addLibraryPath(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    bool ok = make(QStringLiteral("SQLITECIPHER"), out.filePath(QStringLiteral("base.db")),
                   DataBaseWrap::defaultDatabasePassword(), KvDbSchema::baseTemplateStatements());
    ok = ok && make(QStringLiteral("QSQLITE"), out.filePath(QStringLiteral("Alarm.db")), QString(),
                    KvDbSchema::alarmTemplateStatements());
    ok = ok && make(QStringLiteral("QSQLITE"), out.filePath(QStringLiteral("Local.db")), QString(),
                    KvDbSchema::localTemplateStatements());
    return ok ? 0 : 1;
}
