#pragma once
// A real Alarm.db from the template in a temporary folder, a language file
// whose text n reads "t<n>", a current account, and a receiver of log rows.
#include "CXmlLanguage.h"
#include "DataBaseWrap.h"
#include "DbTestSupport.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvLogRecords.h"
#include "KvTestSupport.h"
#include "KvUser.h"
#include "Model_ServiceLocator.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>

namespace logtest {

inline QString t(int id) { return QStringLiteral("t%1").arg(id); }
inline QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
// The value at a path of object keys.
inline QJsonValue member(const QJsonObject &o, const QStringList &path)
{
    QJsonValue v = o;
    for (const QString &key : path)
        v = v.toObject().value(key);
    return v;
}

// Loads a language file (written into `folder`) whose text n reads "t<n>".
inline bool loadTestLanguage(const QString &folder)
{
    QFile f(folder + QStringLiteral("/lang.xml"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray xml = "<strings>";
    for (int i = 0; i < 3300; ++i)
        xml += "<string>t" + QByteArray::number(i) + "</string>";
    f.write(xml + "</strings>");
    f.close();
    InitXmlLanguage(f.fileName());
    return true;
}

// Sets TZ for the test's life (local times follow it).
class ZoneGuard {
public:
    explicit ZoneGuard(const char *zone)
    {
        const char *old = std::getenv("TZ");
        m_had = old != nullptr;
        if (old)
            m_old = old;
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneGuard()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    QByteArray m_old;
};

// Takes the rows of every QlogEvent it gets (and owns them).
class RowSink : public QObject {
public:
    ~RowSink() override { clear(); }
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::Type(CustomEventType::LogRows))
            return QObject::event(e);
        auto *ev = static_cast<QlogEvent *>(e);
        ++events;
        rows.append(ev->m_logs);
        last = ev->m_logs;
        return true;
    }
    void clear()
    {
        qDeleteAll(rows);
        rows.clear();
        last.clear();
        events = 0;
    }
    bool waitEvents(int n) { return kvtest::waitUntil([&] { return events >= n; }, 20000); }
    int events = 0;
    QList<KvLogBaseClass *> rows;
    QList<KvLogBaseClass *> last;
};

class LogDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        dbtest::loadPlugins();
        ASSERT_TRUE(dir.isValid());
        ASSERT_FALSE(dbtest::copyTemplate(QStringLiteral("Alarm.db"), dir.path()).isEmpty());
        dbPath = dir.path() + QStringLiteral("/Alarm.db");
        DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->setDBpath(dbPath);
        ASSERT_TRUE(loadTestLanguage(dir.path()));
        admin.ID = 1;
        admin.Type = 0;
        admin.Name = QStringLiteral("admin");
        Model_ServiceLocator::kv_nLoginType = 0;
        Model_ServiceLocator::setCurUser(&admin);
    }
    void TearDown() override
    {
        Model_ServiceLocator::setCurUser(nullptr);
        Model_ServiceLocator::kv_nLoginType = 0;
        kv::setClock(nullptr);
        DataBaseWrap::releaseDB(QStringLiteral("Alarm"));
        UnInitXmlLanguage();
    }
    // Waits for every job posted so far (the worker runs jobs in order).
    static void drain() { DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->sendSqlexec([](kvDataBase *) {}); }
    // The sqlite3 command line's answer, one line per row ('|' between columns).
    QStringList sqlite(const QString &sql)
    {
        drain();
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {dbPath, sql});
        if (!p.waitForFinished(kvtest::deadlineMs(30000)) || p.exitCode() != 0)
            return {QStringLiteral("<sqlite3 failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()))};
        QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
        lines.removeAll(QString());
        return lines;
    }
    void sqliteExec(const QString &sql) { sqlite(sql); }

    QTemporaryDir dir;
    QString dbPath;
    KvUser admin;
};

} // namespace logtest
