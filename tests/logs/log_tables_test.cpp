// The system and operation log tables: bound inserts, searches with their
// user and channel conditions, deletions.
#include "KvLogTables.h"
#include "LogTestSupport.h"
#include "kvChannelData.h"

#include <memory>

namespace {

using logtest::at;
using logtest::member;
using logtest::t;


void addSystem(qint64 user, const char *time, KvSystemLog::SystemSubType type, const QString &comment = {})
{
    KvSystemLog log;
    log.m_userId = user;
    log.m_time = QString::fromLatin1(time);
    log.m_subType = type;
    log.m_contentCode = type;
    log.m_comment = comment;
    KvSystemLogTable().addSystemLog(log);
}

std::unique_ptr<kvChannelData> channel(quint64 id, quint64 group)
{
    auto ch = std::make_unique<kvChannelData>();
    ch->setID(id);
    ch->m_groupId = group;
    return ch;
}

class LogTables : public logtest::LogDb {
protected:
    QList<KvLogBaseClass *> systemSearch(const KvUser *user, KvSystemLog::SystemSubType type)
    {
        sink.clear();
        KvSystemLogTable().getSystemLogs(user, type, at("2024-03-01 00:00:00"), at("2024-03-31 23:59:59"), &sink);
        EXPECT_TRUE(sink.waitEvents(1));
        return sink.last;
    }
    logtest::RowSink sink;
};

TEST_F(LogTables, quotes_in_names_and_comments_are_stored_and_read_back_unchanged)
{
    const QString tricky = QStringLiteral("O'Brien's \"cam\"; DROP TABLE TSystemLog; --");
    addSystem(1, "2024-03-09 10:00:00", KvSystemLog::SysUserAccount, tricky);
    KvOperationLog op;
    op.m_userId = 1;
    op.m_time = QStringLiteral("2024-03-09 11:00:00");
    op.m_subType = KvOperationLog::OpPreview;
    op.m_manner = KvOperationLog::MannerStart;
    op.m_userName = QStringLiteral("Ann's");
    op.m_groupName = QStringLiteral("Gr'p");
    op.m_channelName = QStringLiteral("Ch'1");
    op.m_deviceName = QStringLiteral("D'v");
    EXPECT_TRUE(KvOperationLogTable().addOperationLog(op, KvLogBaseClass::LevelChannel));

    const QList<KvLogBaseClass *> sys = systemSearch(nullptr, KvSystemLog::SysAll);
    ASSERT_EQ(sys.size(), 1);
    EXPECT_EQ(sys[0]->m_comment, tricky);
    EXPECT_EQ(sys[0]->m_content, tricky);

    sink.clear();
    QList<kvChannelData *> none;
    KvOperationLogTable().getOperationLogs(nullptr, none, KvOperationLog::OpAll, at("2024-03-01 00:00:00"),
                                           at("2024-03-31 00:00:00"), &sink);
    ASSERT_TRUE(sink.waitEvents(1));
    ASSERT_EQ(sink.last.size(), 1);
    const KvLogBaseClass *row = sink.last[0];
    EXPECT_EQ(row->m_userName, "Ann's");
    EXPECT_EQ(row->m_groupName, "Gr'p");
    EXPECT_EQ(row->m_channelName, "Ch'1");
    EXPECT_EQ(row->m_deviceName, "D'v");
    EXPECT_EQ(row->m_content, "Ann's: " + t(667));
    EXPECT_EQ(row->m_typeName, t(705));
    EXPECT_EQ(sqlite("SELECT count(*) FROM TSystemLog"), QStringList{"1"});
}

TEST_F(LogTables, the_super_user_sees_every_account_others_only_their_own)
{
    KvSystemLogTable table;
    addSystem(1, "2024-03-09 10:00:00", KvSystemLog::SysLogin);
    addSystem(5, "2024-03-09 10:00:01", KvSystemLog::SysLogin);
    addSystem(5, "2024-03-09 10:00:02", KvSystemLog::SysLock);
    KvUser other;
    other.ID = 5;
    other.Type = 1;
    struct Case {
        const char *name;
        KvUser *current;
        const KvUser *picked;
        KvSystemLog::SystemSubType type;
        int rows;
    };
    const Case cases[] = {
        {"super user, all accounts", &admin, nullptr, KvSystemLog::SysAll, 3},
        {"super user picks account 1", &admin, &admin, KvSystemLog::SysAll, 1},
        {"ordinary account", &other, nullptr, KvSystemLog::SysAll, 2},
        {"ordinary account, one type", &other, nullptr, KvSystemLog::SysLock, 1},
        {"super user, one type", &admin, nullptr, KvSystemLog::SysLogin, 2},
    };
    for (const Case &c : cases) {
        Model_ServiceLocator::setCurUser(c.current);
        EXPECT_EQ(systemSearch(c.picked, c.type).size(), c.rows) << c.name;
    }
    Model_ServiceLocator::setCurUser(&admin);
    // Newest first, with the descriptions of the sub-types.
    const QList<KvLogBaseClass *> rows = systemSearch(nullptr, KvSystemLog::SysAll);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->m_time, "2024-03-09 10:00:02");
    EXPECT_EQ(rows[0]->m_typeName, t(685));
    EXPECT_EQ(rows[2]->m_content, ": " + t(2160)); // no account model: no name
}

TEST_F(LogTables, account_names_of_system_rows_come_from_the_copied_pairs)
{
    QList<KvLogBaseClass *> rows;
    addSystem(5, "2024-03-09 10:00:00", KvSystemLog::SysUserAccount);
    drain();
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->sendSqlexec([&](kvDataBase *db) {
        EXPECT_TRUE(KvSystemLogTable::runSearch(db, "SELECT ID, UserID, HappenTime, LogType, Content, Comment FROM TSystemLog",
                                                {{5, QStringLiteral("eve")}}, &rows));
    });
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->m_userName, "eve");
    EXPECT_EQ(rows[0]->m_content, "eve: "); // an account row without its comment
    qDeleteAll(rows);
}

TEST_F(LogTables, operation_search_conditions)
{
    auto a = channel(7, 2);
    auto b = channel(9, 5);
    QList<kvChannelData *> two{a.get(), b.get()};
    struct Case {
        int type;
        QString clause;
    };
    const Case cases[] = {
        {3, "GroupChannelID IN(7,9)"},
        {4, "GroupID IN(2,5)"},
        {1, "GroupID IN(2,5)"},
        {13, "((GroupChannelID IN(7,9) AND GroupID IN(2,5)) OR (GroupID IN(2,5) AND (LogType = 1 OR LogType = 2 OR "
             "LogType = 4)))"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KvOperationLogTable::getGrpChStr(two, c.type), c.clause) << c.type;
    auto c2 = channel(8, 2);
    QList<kvChannelData *> oneGroup{a.get(), c2.get()};
    EXPECT_EQ(KvOperationLogTable::getGrpChStr(oneGroup, 4), "GroupID IN(2)");

    const QDateTime from = at("2024-03-01 00:00:00");
    const QDateTime to = at("2024-03-02 00:00:00");
    const QString tail = " AND HappenTime >= '2024-03-01 00:00:00' AND HappenTime <= '2024-03-02 00:00:00' ORDER BY "
                         "HappenTime DESC";
    EXPECT_TRUE(KvOperationLogTable::constructQueryString(nullptr, two, KvOperationLog::OpDevice, from, to)
                    .endsWith(" WHERE LogType = 1" + tail));
    EXPECT_TRUE(KvOperationLogTable::constructQueryString(nullptr, two, KvOperationLog::OpGroupChannel, from, to)
                    .endsWith(" WHERE GroupChannelID IN(7,9) AND LogType = 3" + tail));
    KvUser other;
    other.ID = 5;
    other.Type = 1;
    Model_ServiceLocator::setCurUser(&other);
    EXPECT_TRUE(KvOperationLogTable::constructQueryString(nullptr, QList<kvChannelData *>(), from, to)
                    .endsWith(" WHERE UserID = 5" + tail));
}

TEST_F(LogTables, bounds_are_inclusive_and_deletions_take_the_exact_time)
{
    KvSystemLogTable table;
    for (const char *time : {"2024-03-09 09:59:59", "2024-03-09 10:00:00", "2024-03-31 23:59:59",
                             "2024-04-01 00:00:00"})
        addSystem(1, time, KvSystemLog::SysLogin);
    EXPECT_EQ(systemSearch(nullptr, KvSystemLog::SysAll).size(), 3);
    table.deleteSystemLogsByTime(at("2024-03-09 10:00:00"));
    EXPECT_EQ(sqlite("SELECT HappenTime FROM TSystemLog ORDER BY ID"),
              (QStringList{"2024-03-31 23:59:59", "2024-04-01 00:00:00"}));
    table.deleteSystemLogsByUserID(1);
    EXPECT_EQ(sqlite("SELECT count(*) FROM TSystemLog"), QStringList{"0"});
}

TEST_F(LogTables, a_direct_device_login_writes_no_system_or_operation_row)
{
    Model_ServiceLocator::kv_nLoginType = 1;
    addSystem(1, "2024-03-09 10:00:00", KvSystemLog::SysLogin);
    KvOperationLog op;
    op.m_time = QStringLiteral("2024-03-09 10:00:00");
    EXPECT_FALSE(KvOperationLogTable().addOperationLog(op, KvLogBaseClass::LevelClient));
    EXPECT_EQ(sqlite("SELECT (SELECT count(*) FROM TSystemLog) + (SELECT count(*) FROM TOperationLog)"),
              QStringList{"0"});
}

TEST_F(LogTables, a_log_search_row_reports_whether_it_was_stored)
{
    KvOperationLog op;
    op.m_userId = 1;
    op.m_time = QStringLiteral("2024-03-09 10:00:00");
    op.m_subType = KvOperationLog::OpLogSearch;
    EXPECT_TRUE(KvOperationLogTable().addOperationLog(op, KvLogBaseClass::LevelClient));
    EXPECT_EQ(sqlite("SELECT LogType, Content FROM TOperationLog"), QStringList{"10|0"});
    DataBaseWrap::releaseDB(QStringLiteral("Alarm"));
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->setDBpath(dir.path() + "/missing/none.db");
    EXPECT_FALSE(KvOperationLogTable().addOperationLog(op, KvLogBaseClass::LevelClient));
}

TEST_F(LogTables, rows_for_a_receiver_that_is_gone_are_not_delivered)
{
    addSystem(1, "2024-03-09 10:00:00", KvSystemLog::SysLogin);
    auto gone = std::make_unique<logtest::RowSink>();
    KvSystemLogTable().getSystemLogs(nullptr, KvSystemLog::SysAll, at("2024-03-01 00:00:00"),
                                     at("2024-03-31 00:00:00"), gone.get());
    gone.reset();
    drain();
    // The hand-over runs on the GUI thread after the worker: a search posted
    // after it answers last.
    systemSearch(nullptr, KvSystemLog::SysAll);
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.events, 1);
}

} // namespace
