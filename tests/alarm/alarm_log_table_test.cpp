// The alarm log table and its search on a real Alarm.db (from the template)
// in a temporary folder.
#include "KvAlarmLogTable.h"

#include "CXmlLanguage.h"
#include "DataBaseWrap.h"
#include "DbTestSupport.h"
#include "KvTestSupport.h"

#include <QFile>
#include <QMutex>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixture around the connection that DataBaseWrap knows by the name "Alarm". KvAlarmLogTable is
// built without a connection, so SetUp() has to point that name at the copied file before a test
// body runs. Writes are posted to a worker, while the helpers read through sendSqlexec(), which
// comes back after its job has run; that is why their lambdas may fill local variables by
// reference.
class AlarmLogTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        dbtest::loadPlugins();
        // A fatal failure in SetUp() makes gtest skip the test body, so no test goes on to write
        // through a path that was not set.
        ASSERT_TRUE(dir.isValid());
        ASSERT_FALSE(dbtest::copyTemplate(QStringLiteral("Alarm.db"), dir.path()).isEmpty());
        DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->setDBpath(dir.path() + QStringLiteral("/Alarm.db"));
    }
    // gtest calls TearDown() before it destroys the fixture's members, so the connection is
    // released before dir removes the folder with the file in it.
    void TearDown() override { DataBaseWrap::releaseDB(QStringLiteral("Alarm")); }

    // Waits for every job posted so far (the worker runs jobs in order).
    static void drain()
    {
        // The job does nothing; its value is its place in the queue. When the blocking call
        // returns, the jobs posted before it have run too.
        DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->sendSqlexec([](kvDataBase *) {});
    }
    static QVector<KvAlarmLogEntry> search(const KvAlarmLogSearch &s)
    {
        QVector<KvAlarmLogEntry> rows;
        DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->sendSqlexec([&](kvDataBase *db) {
            // EXPECT rather than ASSERT: a failed search is reported and the caller still gets
            // whatever rows hold.
            EXPECT_TRUE(KvAlarmLogTable::runSearch(db, s, &rows));
        });
        return rows;
    }
    // Reads the table past the class under test, one string per row with the columns joined by
    // "|". A level 1 row comes out as "7|NULL|NULL|NULL|2024-05-01 10:00:01|9|9|l1", so a column
    // left NULL can be told from one holding 0 or an empty text.
    static QStringList rawRows(const QString &sql)
    {
        QStringList out;
        DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->sendSqlexec([&](kvDataBase *db) {
            QSqlQuery q(*db->getDB());
            if (!q.exec(sql)) {
                // A marker row keeps a query that did not run from looking like an empty table.
                out << QStringLiteral("<failed>");
                return;
            }
            while (q.next()) {
                QStringList cols;
                // QSqlQuery gives an invalid QVariant for an index past the last column and a
                // valid but null one for SQL NULL. The loop therefore stops after the selected
                // columns yet still prints NULL fields; 9 is the upper limit of columns read.
                for (int i = 0; i < 9 && q.value(i).isValid(); ++i)
                    cols << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
                out << cols.join(QLatin1Char('|'));
            }
        });
        return out;
    }
    // Builds an entry with every id filled in, whatever the level, so that a test can see which
    // ids the level lets through to the table. The sub type doubles as the content.
    static KvAlarmLogEntry row(int level, qint64 user, quint64 group, quint64 channel, const QString &time, int subType,
                               const QString &comment = QString())
    {
        KvAlarmLogEntry e;
        e.level = level;
        e.userId = user;
        e.groupId = group;
        // The device id follows from the group: group 3 gives 903, group 4 gives 904. It differs
        // from the other ids, so a swapped column shows up.
        e.deviceId = 900 + group;
        e.channelId = channel;
        e.time = time;
        e.subType = quint8(subType);
        e.content = quint32(subType);
        e.comment = comment;
        return e;
    }
    // The tests give their rows distinct comments and use them as names. A set drops order and
    // duplicates, so tests on order compare the vector itself.
    static QSet<QString> comments(const QVector<KvAlarmLogEntry> &rows)
    {
        QSet<QString> out;
        for (const KvAlarmLogEntry &e : rows)
            out.insert(e.comment);
        return out;
    }
    QTemporaryDir dir;
};

// Level 1 stores the user alone, level 2 adds the group, level 4 the device and level 5 the
// channel. Levels 0 and 3 leave no row, which is why four of the six entries are expected back.
TEST_F(AlarmLogTable, level_decides_the_columns_and_other_levels_write_nothing)
{
    KvAlarmLogTable table;
    table.addAlarmLog(QVector<KvAlarmLogEntry>{
        row(1, 7, 3, 12, "2024-05-01 10:00:01", 9, "l1"),
        row(2, 7, 3, 12, "2024-05-01 10:00:02", 9, "l2"),
        row(3, 7, 3, 12, "2024-05-01 10:00:03", 9, "l3"),
        row(4, 7, 3, 12, "2024-05-01 10:00:04", 9, "l4"),
        row(5, 7, 3, 12, "2024-05-01 10:00:05", 9, "l5"),
        row(0, 7, 3, 12, "2024-05-01 10:00:06", 9, "l0"),
    });
    drain();
    EXPECT_EQ(rawRows("SELECT UserID, GroupID, GroupDeviceID, GroupChannelID, HappenTime, LogType, Content, Comment "
                      "FROM TAlarmLog ORDER BY ID"),
              (QStringList{"7|NULL|NULL|NULL|2024-05-01 10:00:01|9|9|l1", "7|3|NULL|NULL|2024-05-01 10:00:02|9|9|l2",
                           "7|3|903|NULL|2024-05-01 10:00:04|9|9|l4", "7|3|903|12|2024-05-01 10:00:05|9|9|l5"}));
    // Level 3 is dropped at the statement: an empty SQL text stands for "nothing to write".
    EXPECT_TRUE(KvAlarmLogTable::getAddQuery(row(3, 7, 3, 12, "2024-05-01 10:00:03", 9)).sql.isEmpty());
}

TEST_F(AlarmLogTable, comments_with_quotes_nul_and_sql_are_stored_exactly)
{
    // The text is 5 + 1 + 5 = 11 characters long with the NUL in the middle; code that treats it
    // as a C string would keep just the first 5.
    const QString nul = QStringLiteral("disk ") + QChar(0) + QStringLiteral(" tail");
    const QStringList texts{"it's O''Brien", nul, "x'); DROP TABLE TAlarmLog; --", QString()};
    QVector<KvAlarmLogEntry> batch;
    // The index becomes the last digit of the second, so the four rows run from 10:00:00 to
    // 10:00:03 and the search returns them in the order of texts. One digit is enough for up to
    // ten texts.
    for (int i = 0; i < texts.size(); ++i)
        batch << row(5, 1, 3, 12, QStringLiteral("2024-05-01 10:00:0%1").arg(i), 45, texts[i]);
    KvAlarmLogEntry original = batch[0];
    // The table object is a temporary that is gone at the end of this statement; the drain() after
    // it waits for the jobs it has posted.
    KvAlarmLogTable().addAlarmLog(batch);
    drain();
    EXPECT_EQ(batch[0].comment, original.comment); // the caller's record is not changed

    KvAlarmLogSearch s;
    s.begin = QDateTime::fromString("2024-05-01 00:00:00", "yyyy-MM-dd hh:mm:ss");
    s.end = s.begin.addDays(1);
    const QVector<KvAlarmLogEntry> rows = search(s);
    ASSERT_EQ(rows.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        // QString compares null and empty as equal, so for the last text this checks that it reads
        // back without characters, not that it is still null.
        EXPECT_EQ(rows[i].comment, texts[i].isNull() ? QString("") : texts[i]) << i;
        EXPECT_EQ(rows[i].comment.size(), texts[i].size()) << i;
    }
}

// The time limit is inclusive: with a cut at 2024-05-01 00:00:00 the rows "old" and "cut" go, and
// "kept", one second later, stays. The user deletion then removes "user2" and leaves the row of
// user 1.
TEST_F(AlarmLogTable, delete_by_time_keeps_later_rows_and_by_user_is_done_on_return)
{
    KvAlarmLogTable table;
    table.addAlarmLog(QVector<KvAlarmLogEntry>{row(2, 1, 3, 0, "2024-04-30 23:59:59", 37, "old"),
                                               row(2, 1, 3, 0, "2024-05-01 00:00:00", 37, "cut"),
                                               row(2, 1, 3, 0, "2024-05-01 00:00:01", 37, "kept"),
                                               row(2, 2, 3, 0, "2024-05-02 00:00:00", 37, "user2")});
    table.deleteAlarmLogsByTime(QDateTime::fromString("2024-05-01 00:00:00", "yyyy-MM-dd hh:mm:ss"));
    drain();
    EXPECT_EQ(rawRows("SELECT Comment FROM TAlarmLog ORDER BY ID"), (QStringList{"kept", "user2"}));
    table.deleteAlarmLogsByUserID(2);
    EXPECT_EQ(rawRows("SELECT Comment FROM TAlarmLog ORDER BY ID"), (QStringList{"kept"}));
}

// Rows for the search matrix: group 3 holds channels 12 and 15, group 4
// channel 20; user 1 is the super user, user 5 an ordinary one.
class AlarmLogSearch : public AlarmLogTable {
protected:
    void SetUp() override
    {
        AlarmLogTable::SetUp();
        // The times rise by one second per row, which makes the oldest-first order unambiguous.
        // Channel 12 also appears under group 4, to show whether a search looks at the group as
        // well as the channel. The last row lies a day later, outside the period set by base(),
        // and must not turn up in a result that uses it.
        KvAlarmLogTable().addAlarmLog(QVector<KvAlarmLogEntry>{
            row(5, 5, 3, 12, "2024-05-01 10:00:00", 9, "u5 ch12 motion"),
            row(5, 1, 3, 15, "2024-05-01 10:00:01", 9, "u1 ch15 motion"),
            row(5, 1, 4, 12, "2024-05-01 10:00:02", 9, "u1 ch12 other group"),
            row(5, 1, 4, 20, "2024-05-01 10:00:03", 9, "u1 ch20 motion"),
            row(2, 5, 3, 0, "2024-05-01 10:00:04", 23, "u5 g3 disk23"),
            row(2, 1, 3, 0, "2024-05-01 10:00:05", 30, "u1 g3 disk30"),
            row(2, 5, 3, 0, "2024-05-01 10:00:06", 41, "u5 g3 net41"),
            row(2, 1, 3, 0, "2024-05-01 10:00:07", 40, "u1 g3 net40"),
            row(2, 1, 4, 0, "2024-05-01 10:00:08", 23, "u1 g4 disk23"),
            row(5, 1, 3, 12, "2024-05-02 10:00:00", 9, "u1 ch12 next day"),
        });
        drain();
    }
    // Makes a search over 2024-05-01 from 00:00:00 to 23:59:59. With channels set it names
    // channels 12 and 15, both of group 3; without them the list stays empty and the search is not
    // limited by channel. The matrix uses sub type 74 for "all types".
    KvAlarmLogSearch base(bool filter, qint64 user, bool channels, int subType) const
    {
        KvAlarmLogSearch s;
        s.filterByUser = filter;
        s.userId = user;
        if (channels) {
            s.channels << KvAlarmLogChannel{12, 3, "ch12", "group3", 0, {}, {}}
                       << KvAlarmLogChannel{15, 3, "ch15", "group3", 0, {}, {}};
        }
        s.subType = subType;
        s.begin = QDateTime::fromString("2024-05-01 00:00:00", "yyyy-MM-dd hh:mm:ss");
        s.end = QDateTime::fromString("2024-05-01 23:59:59", "yyyy-MM-dd hh:mm:ss");
        return s;
    }
};

TEST_F(AlarmLogSearch, matrix_of_users_channels_and_types)
{
    struct Case {
        const char *name;
        bool filter;
        qint64 user;
        bool channels;
        int subType;
        QSet<QString> expected;
    };
    // A disk or network sub type means a range or one exact value, depending on the case. Without
    // a user filter but with channels, 23 also finds 30, and 40 also finds 41. Without channels,
    // or with a user filter, the value must match exactly: user 5 has a 41 but no 40, so that case
    // is empty. Motion under a user filter goes by channel alone, so channel 12 of group 4 is
    // found there, while the unfiltered channel search leaves it out.
    const Case cases[] = {
        {"super, channels, all types", false, 0, true, 74,
         {"u5 ch12 motion", "u1 ch15 motion", "u5 g3 disk23", "u1 g3 disk30", "u5 g3 net41", "u1 g3 net40"}},
        {"super, channels, disk range", false, 0, true, 23, {"u5 g3 disk23", "u1 g3 disk30"}},
        {"super, channels, network range", false, 0, true, 40, {"u5 g3 net41", "u1 g3 net40"}},
        {"super, no channels, all types", false, 0, false, 74,
         {"u5 ch12 motion", "u1 ch15 motion", "u1 ch12 other group", "u1 ch20 motion", "u5 g3 disk23",
          "u1 g3 disk30", "u5 g3 net41", "u1 g3 net40", "u1 g4 disk23"}},
        {"super, no channels, disk 23 exactly", false, 0, false, 23, {"u5 g3 disk23", "u1 g4 disk23"}},
        {"ordinary, channels, disk 23 exactly", true, 5, true, 23, {"u5 g3 disk23"}},
        {"ordinary, channels, network 40 exactly", true, 5, true, 40, {}},
        {"ordinary, channels, all types", true, 5, true, 74, {"u5 ch12 motion", "u5 g3 disk23", "u5 g3 net41"}},
        {"given user, no channels, all types", true, 1, false, 74,
         {"u1 ch15 motion", "u1 ch12 other group", "u1 ch20 motion", "u1 g3 disk30", "u1 g3 net40", "u1 g4 disk23"}},
        {"given user, channels, motion", true, 1, true, 9, {"u1 ch15 motion", "u1 ch12 other group"}},
    };
    // EXPECT with the case name lets the remaining cases run after a mismatch and tells which one
    // failed.
    for (const Case &c : cases)
        EXPECT_EQ(comments(search(base(c.filter, c.user, c.channels, c.subType))), c.expected) << c.name;
}

TEST(AlarmLogUserFilter, given_user_then_ordinary_current_user_then_none)
{
    qint64 id = -1;
    // A given user wins over the current one: 9 is taken although the current user is 1. Next,
    // user 5 filters by its own id. Last, user 1 with a 0 as fourth argument gets no filter, and
    // the id is not looked at.
    EXPECT_TRUE(KvAlarmLogTable::userFilter(true, 9, 1, 0, &id));
    EXPECT_EQ(id, 9);
    EXPECT_TRUE(KvAlarmLogTable::userFilter(false, 0, 5, 1, &id));
    EXPECT_EQ(id, 5);
    EXPECT_FALSE(KvAlarmLogTable::userFilter(false, 0, 1, 0, &id));
}

TEST_F(AlarmLogSearch, oldest_first_texts_and_names_from_the_passed_values)
{
    KvAlarmLogSearch s = base(false, 0, true, 74);
    // User 5 is the sole account in the map, so the row of user 1 that comes second has to show an
    // empty name instead of failing.
    s.userNames.insert(5, "operator");
    const QVector<KvAlarmLogEntry> rows = search(s);
    ASSERT_EQ(rows.size(), 6);
    // The times are fixed-width text from year to second, so comparing the strings compares the
    // times.
    for (int i = 1; i < rows.size(); ++i)
        EXPECT_LT(rows[i - 1].time, rows[i].time);
    EXPECT_EQ(rows[0].comment, "u5 ch12 motion");
    EXPECT_EQ(rows[0].channelName, "ch12");
    EXPECT_EQ(rows[0].groupName, "group3");
    EXPECT_EQ(rows[0].userName, "operator");
    EXPECT_EQ(rows[1].userName, ""); // no such account
    EXPECT_EQ(rows[2].channelName, ""); // device row: no channel
    EXPECT_EQ(rows[2].groupName, "group3");
}

TEST_F(AlarmLogSearch, begin_after_end_gives_no_rows)
{
    KvAlarmLogSearch s = base(false, 0, false, 74);
    // Begin is now 23:59:59 and end 00:00:00 of the same day. search() also expects runSearch() to
    // return true: an impossible period is an empty result, not an error.
    std::swap(s.begin, s.end);
    EXPECT_TRUE(search(s).isEmpty());
}

TEST_F(AlarmLogTable, more_than_the_cap_delivers_the_oldest_in_order)
{
    QVector<KvAlarmLogEntry> batch;
    const QDateTime t0 = QDateTime::fromString("2024-05-01 00:00:00", "yyyy-MM-dd hh:mm:ss");
    // One row per second: the last one, number 4499, falls on 01:14:59 and is well inside the
    // searched day. What is missing from the result is therefore cut by the row limit, not by the
    // period.
    for (int i = 0; i < 4500; ++i)
        batch << row(5, 1, 3, 12, t0.addSecs(i).toString("yyyy-MM-dd hh:mm:ss"), 9, QString::number(i));
    KvAlarmLogTable().addAlarmLog(batch);
    KvAlarmLogSearch s;
    s.begin = t0;
    s.end = t0.addDays(1);
    QVector<KvAlarmLogEntry> got;
    bool delivered = false;
    // Declared after got and delivered, so it is destroyed before them. The callback is tied to
    // the receiver and writes into both.
    QObject receiver;
    KvAlarmLogTable().getAlarmLogs(s, &receiver, [&](const QVector<KvAlarmLogEntry> &rows) {
        got = rows;
        delivered = true;
    });
    ASSERT_TRUE(kvtest::waitUntil([&] { return delivered; }, 20000));
    ASSERT_EQ(got.size(), KvAlarmLogSearch::kMaxRows);
    EXPECT_EQ(got.first().comment, "0");
    // Comments "0" to "3999" are 4000 rows; the newest 500 of the 4500 are left out.
    EXPECT_EQ(got.last().comment, "3999");
}

TEST_F(AlarmLogTable, failed_search_delivers_an_empty_list)
{
    // The table is dropped on the worker through the same connection, so the search that follows
    // fails inside the database.
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->sendSqlexec([](kvDataBase *db) {
        QSqlQuery(*db->getDB()).exec("DROP TABLE TAlarmLog");
    });
    bool delivered = false;
    // Starts with one entry, so an empty list at the end proves that the callback has overwritten
    // it.
    QVector<KvAlarmLogEntry> got{KvAlarmLogEntry()};
    QObject receiver;
    KvAlarmLogTable().getAlarmLogs(KvAlarmLogSearch(), &receiver, [&](const QVector<KvAlarmLogEntry> &rows) {
        got = rows;
        delivered = true;
    });
    ASSERT_TRUE(kvtest::waitUntil([&] { return delivered; }, 5000));
    EXPECT_TRUE(got.isEmpty());
}

TEST_F(AlarmLogTable, receiver_gone_before_the_rows_arrive_gets_nothing)
{
    int calls = 0;
    auto *receiver = new QObject;
    // Hold the worker until the receiver is gone.
    QMutex gate;
    // Must be locked before the job is posted, or the worker could run through the gate before the
    // receiver is deleted.
    gate.lock();
    // Posted, not sent: sendSqlexec() would wait for a job that itself waits for the mutex held by
    // this thread, and neither would go on.
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->postSqlexec([&gate](kvDataBase *) {
        gate.lock();
        gate.unlock();
    });
    KvAlarmLogTable().getAlarmLogs(KvAlarmLogSearch(), receiver, [&](const QVector<KvAlarmLogEntry> &) { ++calls; });
    // A null receiver is treated like one that is gone: the callback is not called.
    KvAlarmLogTable().getAlarmLogs(KvAlarmLogSearch(), nullptr, [&](const QVector<KvAlarmLogEntry> &) { ++calls; });
    delete receiver;
    gate.unlock();
    drain();
    // One more search with a living receiver. Waiting for its rows gives a wrongly delivered
    // earlier result the time to arrive, so the zero count checked afterwards means something.
    QObject alive;
    bool later = false;
    KvAlarmLogTable().getAlarmLogs(KvAlarmLogSearch(), &alive, [&](const QVector<KvAlarmLogEntry> &) { later = true; });
    ASSERT_TRUE(kvtest::waitUntil([&] { return later; }, 5000));
    EXPECT_EQ(calls, 0);
}

TEST_F(AlarmLogTable, name_by_id_reads_only_own_tables)
{
    QString own, foreign;
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->sendSqlexec([&](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        q.exec("CREATE TABLE TGroup(ID INTEGER, Name TEXT)");
        q.exec("INSERT INTO TGroup VALUES(3, 'Lobby')");
        own = KvAlarmLogTable::getNameByID(db, "TGroup", 3);
        // The name closes a quoted identifier and comments out the rest. Pasted into a statement
        // as it is, it would read "Lobby" as well; the expected result is an empty name.
        foreign = KvAlarmLogTable::getNameByID(db, "TGroup\" WHERE 1=1 --", 3);
    });
    EXPECT_EQ(own, "Lobby");
    EXPECT_TRUE(foreign.isEmpty());
    EXPECT_TRUE(KvAlarmLogTable::getNameByID(nullptr, "TGroup", 3).isEmpty());
}

// Language file whose text n is "t<n>", text 1 being "Alarm".
class AlarmLogTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile f(dir.path() + "/lang.xml");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray xml = "<strings>";
        // The position in the file is the text number, so 3900 entries cover numbers 0 to 3899,
        // beyond the highest one the cases ask for, 3862.
        for (int i = 0; i < 3900; ++i)
            xml += "<string>" + (i == 1 ? QByteArray("Alarm") : "t" + QByteArray::number(i)) + "</string>";
        f.write(xml + "</strings>");
        // Closing writes out the buffered text before InitXmlLanguage() opens the file by its
        // name.
        f.close();
        InitXmlLanguage(f.fileName());
    }
    void TearDown() override { UnInitXmlLanguage(); }
    QTemporaryDir dir;
};

TEST_F(AlarmLogTexts, type_and_content_texts_with_the_language_suffix)
{
    struct Case {
        int value;
        uint language;
        QString type;
        QString content;
    };
    // With language 1 the suffix is set off by a space, and the content has it in lower case:
    // "t1720 Alarm" against "t1720 alarm". Languages 2 and 65536 attach it directly and keep its
    // case. Value 68 takes different base texts for type and content, and value 2 has a content
    // but no type.
    const Case cases[] = {
        {0, 1, QString(), QString()},        {2, 1, QString(), "t305"},     {4, 1, "t661", "t306"},
        {7, 1, QString(), QString()},        {23, 1, "t1133", "t407"},      {36, 1, "t1133", "t3123"},
        {40, 1, "t1143", "t371"},            {44, 1, "t1720 Alarm", "t1720 alarm"},
        {45, 1, "t2481 Alarm", "t2481 alarm"},      {58, 1, "t3862 Alarm", "t3862 alarm"},
        {45, 2, "t2481Alarm", "t2481Alarm"}, {45, 65536, "t2481Alarm", "t2481Alarm"},
        {68, 1, "t2632 Alarm", "t2641 alarm"}, {69, 1, "t2630", "t2630"}, {73, 1, "t2678", "t2678"},
        {74, 1, QString(), QString()},       {255, 1, QString(), QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(KvAlarmLogTable::getAlarmType(c.value, c.language), c.type) << c.value << "/" << c.language;
        // Null and empty compare as equal in QString, so the difference between "no text" and an
        // empty text needs a check of its own.
        EXPECT_EQ(KvAlarmLogTable::getAlarmType(c.value, c.language).isNull(), c.type.isNull()) << c.value;
        EXPECT_EQ(KvAlarmLogTable::getAlarmString(c.value, c.language), c.content) << c.value << "/" << c.language;
    }
    // The values lie on both sides of each border: 23 to 36 and 40 to 43 count as disk or network,
    // while 22, 37, 39 and 44 do not.
    for (int v : {22, 23, 36, 37, 39, 40, 43, 44})
        EXPECT_EQ(KvAlarmLogTable::NotHddNet(v), !((v >= 23 && v <= 36) || (v >= 40 && v <= 43))) << v;
}

TEST_F(AlarmLogTexts, search_content_is_the_comment_except_for_disk_and_network)
{
    // This fixture sets up the language alone, so the test brings its own copy of the database and
    // has to release it itself.
    QTemporaryDir db;
    dbtest::loadPlugins();
    ASSERT_FALSE(dbtest::copyTemplate(QStringLiteral("Alarm.db"), db.path()).isEmpty());
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->setDBpath(db.path() + QStringLiteral("/Alarm.db"));
    KvAlarmLogEntry face;
    face.level = 2;
    face.time = "2024-05-01 10:00:00";
    face.subType = 45;
    face.content = 45;
    face.comment = "gate 2";
    KvAlarmLogEntry card = face;
    card.time = "2024-05-01 10:00:01";
    card.subType = 30;
    card.content = 30;
    card.comment = "SN123";
    // A device going offline is logged before its row has a description:
    // without a comment the content is the text of its sub type.
    KvAlarmLogEntry offline = face;
    offline.time = "2024-05-01 10:00:02";
    offline.subType = 44;
    offline.content = 44;
    offline.comment.clear();
    KvAlarmLogTable().addAlarmLog(QVector<KvAlarmLogEntry>{face, card, offline});
    KvAlarmLogSearch s;
    s.begin = QDateTime::fromString("2024-05-01 00:00:00", "yyyy-MM-dd hh:mm:ss");
    s.end = s.begin.addDays(1);
    QVector<KvAlarmLogEntry> rows;
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->sendSqlexec([&](kvDataBase *d) {
        KvAlarmLogTable::runSearch(d, s, &rows);
    });
    // Released before the first ASSERT on the rows, since that may leave the test early, and
    // before the local folder is removed.
    DataBaseWrap::releaseDB(QStringLiteral("Alarm"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].contentText, "gate 2");
    EXPECT_EQ(rows[0].typeText, "t2481 Alarm");
    // Sub type 30 lies in the disk range, so the content is the text for value 30 and the comment
    // "SN123" is not shown there.
    EXPECT_EQ(rows[1].contentText, "t3118");
    EXPECT_EQ(rows[2].contentText, "t1720 alarm");
    EXPECT_EQ(rows[2].typeText, "t1720 Alarm");
}

} // namespace
