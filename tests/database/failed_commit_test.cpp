// Writes whose commit fails: another connection holds the file in a read
// transaction past the client's wait, so the commit cannot take it. Each
// write then reports that nothing was stored, leaves the stored rows as they
// were, and leaves its connection without an open transaction: the same
// write goes through once the file is free.
#include "DataBaseWrap.h"
#include "DbTestSupport.h"
#include "KvDbSchema.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "KvLocalOpenRecordTable.h"
#include "KvLocalRecordDb.h"
#include "KvQIVAlarmTable.h"
#include "KvUserPwdTable.h"
#include "kvgroupTable.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <functional>

namespace {

class FailedCommit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        ASSERT_TRUE(KvDbSchema::repairBaseDB());
    }
    // A reader's open transaction on the file of a client connection, from a
    // connection of its own through the same SQLite as the client's.
    void hold(const QString &connection)
    {
        const bool base = connection == QLatin1String("base");
        const QString file = base ? dbs.basePath() : dbs.dir() + QLatin1Char('/') + connection + QStringLiteral(".db");
        ASSERT_TRUE(dbtest::holdFile(file, base ? QStringLiteral("SQLITECIPHER") : QStringLiteral("QSQLITE"),
                                     base ? DataBaseWrap::defaultDatabasePassword() : QString()));
    }
    static void release() { dbtest::releaseHeldFile(); }
    static bool onBase(const std::function<bool(kvDataBase *)> &job)
    {
        bool ok = false;
        DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([&](kvDataBase *db) { ok = db && job(db); });
        return ok;
    }

    dbtest::Databases dbs;
};

TEST_F(FailedCommit, each_write_reports_nothing_stored_and_goes_through_once_the_file_is_free)
{
    // Rows the deletes below work on.
    QList<quint64> groups;
    for (const char *name : {"Hall", "Yard"}) {
        ASSERT_TRUE(onBase([&](kvDataBase *db) {
            KvGroupRecord g;
            g.m_name = QLatin1String(name);
            g.m_parentId = 1;
            const bool added = kvgroupTable::addGroup(g, db);
            groups << g.m_id;
            return added;
        }));
    }
    ASSERT_EQ(dbtest::localColumn(QStringLiteral("CREATE TABLE TLocalRecordFileInfo_20240305 (ID INTEGER PRIMARY KEY "
                                                 "AUTOINCREMENT, filePath TEXT, Lock BOOL)")),
              QStringList());
    ASSERT_EQ(dbtest::localColumn(QStringLiteral("INSERT INTO TLocalRecordFileInfo_20240305 (filePath, Lock) VALUES "
                                                 "('/rec/a.mp4', 0)")),
              QStringList());
    QList<QList<KvQIVAlarm *>> relayLists;
    struct Case {
        const char *write;
        const char *connection;
        std::function<bool()> run;
        std::function<QStringList()> stored;
    };
    const Case cases[] = {
        {"security answers", "base",
         [] { return KvUserPwdTable().setSecurityAnswer({{1, QStringLiteral("a1")}, {2, QStringLiteral("a2")}}); },
         [] { return dbtest::baseRows(QStringLiteral("SELECT QuestionID, Answer FROM TUserPwdSecurity ORDER BY ID")); }},
        {"group rows deleted", "base",
         [&] { return onBase([&](kvDataBase *db) { return kvDeleteRowsById(db, QStringLiteral("TGroup"), groups); }); },
         [] { return dbtest::baseRows(QStringLiteral("SELECT Name FROM TGroup WHERE Name IN ('Hall', 'Yard')")); }},
        {"relay alarms", "base",
         [&] {
             auto *a = new KvQIVAlarm;
             a->detail = QStringLiteral("door");
             a->command = QStringLiteral("open");
             a->num = 1;
             relayLists << QList<KvQIVAlarm *>{a};
             int count = -1;
             const bool ok = KvQIVAlarmTable().add_alarmTable(relayLists.last(), count);
             // A write that stored nothing hands out no row id and counts nothing.
             EXPECT_EQ(count, ok ? 1 : 0);
             EXPECT_EQ(a->id != 0, ok);
             return ok;
         },
         [] { return dbtest::baseRows(QStringLiteral("SELECT detail, command FROM TQIValarm ORDER BY id")); }},
        {"base repairs", "base", [] { return KvDbSchema::repairBaseDB(); }, [] { return QStringList(); }},
        {"record rows locked", "Local",
         [] { return kvlocalrec::lockRows(QStringLiteral("TLocalRecordFileInfo_20240305"), {1}, true); },
         [] { return dbtest::localColumn(QStringLiteral("SELECT Lock FROM TLocalRecordFileInfo_20240305")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.write);
        const QStringList before = c.stored();
        hold(QLatin1String(c.connection));
        const bool heldResult = c.run();
        release();
        EXPECT_FALSE(heldResult);
        EXPECT_EQ(c.stored(), before);
        EXPECT_TRUE(c.run());
        if (c.stored() != QStringList() || before != QStringList())
            EXPECT_NE(c.stored(), before);
    }
    for (const QList<KvQIVAlarm *> &list : relayLists)
        qDeleteAll(list);
}

// The manual recordings still running when the client closes are stored in
// one commit. A commit that fails keeps each listed as open, so that the
// next start stores its row from its file.
TEST_F(FailedCommit, recordings_open_at_the_close_stay_listed_when_their_rows_are_not_stored)
{
    KvLocalManualRecordFileInfoTable manual;
    auto *entry = new KvLocalRecordFileInfo;
    entry->deviceId = 1;
    entry->channelId = 101;
    entry->path = dbs.dir() + QStringLiteral("/video/clip.mp4");
    entry->start = QDateTime(QDate(2024, 3, 5), QTime(8, 0));
    entry->saveStartTime = entry->start;
    manual.AddLocalManualRecordToList(entry);
    const auto listed = [] {
        QStringList paths;
        for (const KvLocalOpenRecordTable::Entry &e : KvLocalOpenRecordTable::all())
            paths << e.record.path;
        return paths;
    };
    ASSERT_EQ(listed(), QStringList{dbs.dir() + QStringLiteral("/video/clip.mp4")});
    hold(QStringLiteral("Local"));
    manual.getAllToDb();
    release();
    EXPECT_EQ(manual.pendingCount(), 0);
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT filePath FROM TLocalManualRecordFileInfo")), QStringList());
    EXPECT_EQ(listed(), QStringList{dbs.dir() + QStringLiteral("/video/clip.mp4")});
}

} // namespace
