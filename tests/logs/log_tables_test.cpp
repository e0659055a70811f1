// The system and operation log tables: bound inserts, searches with their
// user and channel conditions, deletions.
#include "KvLogTables.h"
#include "KvLogTableSupport.h"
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

namespace {

// A row as text, every field the search fills.
QString shown(const KvLogBaseClass *row)
{
    QStringList f{row->m_userName, row->m_groupName, row->m_deviceName, row->m_channelName, row->m_time,
                  row->m_content,  row->m_typeName,  row->m_comment};
    if (const auto *op = qobject_cast<const KvOperationLog *>(row))
        f << QString::number(op->m_userId) << QString::number(op->m_groupId) << QString::number(op->m_channelId)
          << QString::number(int(op->m_subType)) << QString::number(int(op->m_manner));
    if (const auto *sys = qobject_cast<const KvSystemLog *>(row))
        f << QString::number(sys->m_userId) << QString::number(int(sys->m_subType))
          << QString::number(sys->m_contentCode);
    for (QString &s : f)
        s = s.isNull() ? QStringLiteral("<null>") : s;
    return f.join(QLatin1Char('|'));
}

} // namespace

// The searches step SQLite's own handle; the query class reads any other
// connection. Both give the same records, and texts made once for repeated
// values never leak into a row whose values differ.
TEST_F(LogTables, both_readers_give_the_same_records)
{
    addSystem(1, "2024-03-09 10:00:00", KvSystemLog::SysLogin);
    addSystem(1, "2024-03-09 10:00:01", KvSystemLog::SysLogin);
    addSystem(5, "2024-03-09 10:00:02", KvSystemLog::SysUserAccount, QStringLiteral("Änderung"));
    struct Op {
        const char *time;
        KvOperationLog::OperationSubType type;
        KvOperationLog::OperationManner manner;
        const char *user;
        const char *device;
    };
    // Neighbours that differ in one thing only: user, device, manner, type.
    const Op ops[] = {
        {"2024-03-09 11:00:00", KvOperationLog::OpDevice, KvOperationLog::MannerAdd, "ann", "D1"},
        {"2024-03-09 11:00:01", KvOperationLog::OpDevice, KvOperationLog::MannerAdd, "bob", "D1"},
        {"2024-03-09 11:00:02", KvOperationLog::OpDevice, KvOperationLog::MannerAdd, "bob", "D2"},
        {"2024-03-09 11:00:03", KvOperationLog::OpDevice, KvOperationLog::MannerDelete, "bob", "D2"},
        {"2024-03-09 11:00:04", KvOperationLog::OpDeviceParameter, KvOperationLog::MannerDelete, "bob", "D2"},
        {"2024-03-09 11:00:05", KvOperationLog::OpDeviceParameter, KvOperationLog::MannerDelete, "bob", "D2"},
        {"2024-03-09 11:00:06", KvOperationLog::OpPreview, KvOperationLog::MannerStart, "Zoë", ""},
    };
    for (const Op &o : ops) {
        KvOperationLog op;
        op.m_userId = 1;
        op.m_groupId = 2;
        op.m_channelId = 3;
        op.m_time = QString::fromLatin1(o.time);
        op.m_subType = o.type;
        op.m_manner = o.manner;
        op.m_userName = QString::fromUtf8(o.user);
        op.m_deviceName = QString::fromUtf8(o.device);
        op.m_groupName = QStringLiteral("G");
        op.m_channelName = QStringLiteral("Cam 1");
        ASSERT_TRUE(KvOperationLogTable().addOperationLog(op, KvLogBaseClass::LevelChannel));
    }
    drain();
    // A row written by another program, with NULL texts.
    sqliteExec("INSERT INTO TOperationLog(UserID, GroupID, GroupChannelID, HappenTime, LogType, Content) "
               "VALUES(1, 2, 3, '2024-03-09 12:00:00', 5, '3')");
    const QString operations = KvOperationLogTable::constructQueryString(nullptr, {}, at("2024-03-01 00:00:00"),
                                                                        at("2024-03-31 00:00:00"));
    const QString systems =
        KvSystemLogTable::constructQueryString(nullptr, at("2024-03-01 00:00:00"), at("2024-03-31 00:00:00"));
    auto read = [&](bool direct) {
        kvlogdb::RowReader::setDirectReading(direct);
        QStringList out;
        DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->sendSqlexec([&](kvDataBase *db) {
            QList<KvLogBaseClass *> rows;
            EXPECT_TRUE(KvOperationLogTable::runSearch(db, operations, &rows));
            EXPECT_TRUE(KvSystemLogTable::runSearch(db, systems, {{5, QStringLiteral("eve")}}, &rows));
            for (const KvLogBaseClass *r : rows)
                out << shown(r);
            qDeleteAll(rows);
        });
        kvlogdb::RowReader::setDirectReading(true);
        return out;
    };
    const QStringList direct = read(true);
    const QStringList queried = read(false);
    ASSERT_EQ(direct.size(), 11);
    EXPECT_EQ(direct, queried);
    EXPECT_EQ(direct[0], "<null>|<null>|<null>|<null>|2024-03-09 12:00:00|: " + t(667) + "|" + t(705)
                             + "|<null>|1|2|3|5|3");
    EXPECT_EQ(direct[1], "Zoë|G||Cam 1|2024-03-09 11:00:06|Zoë: " + t(667) + "|" + t(705) + "||1|2|3|5|3");
    const QStringList contents = [&] {
        QStringList c;
        for (int i = 2; i <= 7; ++i)
            c << direct[i].section(QLatin1Char('|'), 5, 5);
        return c;
    }();
    EXPECT_EQ(contents, (QStringList{"bob: " + t(678) + "D2", "bob: " + t(678) + "D2", "bob: " + t(665) + "D2", "bob: " + t(664) + "D2",
                                     "bob: " + t(664) + "D1", "ann: " + t(664) + "D1"}))
        << direct.join('\n').toStdString();
    EXPECT_EQ(direct[8].section(QLatin1Char('|'), 7, 7), "Änderung");

    // A statement that cannot run fails on both roads.
    for (bool on : {true, false}) {
        kvlogdb::RowReader::setDirectReading(on);
        DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->sendSqlexec([&](kvDataBase *db) {
            QList<KvLogBaseClass *> rows;
            EXPECT_FALSE(KvOperationLogTable::runSearch(db, "SELECT nothing FROM TNoSuchTable", &rows)) << on;
            EXPECT_TRUE(rows.isEmpty());
        });
    }
    kvlogdb::RowReader::setDirectReading(true);
}
