// The log writer as start-up installs it: what the live, playback and
// channel settings windows report of a channel becomes a row of the
// operation log in Alarm.db, with its kind and manner.
#include "../database/DbTestSupport.h"
#include "DataBaseWrap.h"
#include "KvAppLogs.h"
#include "KvUser.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvChannelOperationLog.h"

#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

// One log row as the test compares it: the kind first, then the manner, the order in which the
// table of cases fills it by position.
struct Row {
    int logType;
    int content;
};

// Returns a channel's rows in the order they were inserted. A null database or a failed query
// gives an empty list, which the size check in the test then reports.
std::vector<Row> operationRows(qint64 channelId)
{
    std::vector<Row> rows;
    // Queued after every insert handed over before it, on the same worker.
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->sendSqlexec([&](kvDataBase *db) {
        if (!db)
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("SELECT LogType, Content FROM TOperationLog WHERE GroupChannelID = :id ORDER BY ID"));
        q.bindValue(QStringLiteral(":id"), channelId);
        if (!q.exec())
            return;
        // Content is read as text and then converted, so text that is not a number becomes 0, a
        // value none of the expected rows has.
        while (q.next())
            rows.push_back({q.value(0).toInt(), q.value(1).toString().toInt()});
    });
    return rows;
}

TEST(LogsShell, channel_reports_of_the_windows_become_operation_rows_of_their_kind)
{
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    KvUser admin;
    admin.ID = 1;
    admin.Type = 0;
    admin.Name = QStringLiteral("admin");
    Model_ServiceLocator::kv_nLoginType = 0;
    Model_ServiceLocator::setCurUser(&admin);
    kvapplogs::install();

    kvChannelData channel;
    channel.setID(4711);
    channel.setGroupID(3);
    channel.setDeviceID(9);
    channel.setTreeItemName(QStringLiteral("Gate"));
    // Start and stop of one activity share the kind and differ in the manner: StartNetworkPreview
    // must give LogType 5 with Content 3, StopNetworkPreview 5 with 4.
    const struct {
        kvchlog::Operation operation;
        Row row;
    } cases[] = {
        {kvchlog::Operation::StartNetworkPreview, {5, 3}}, {kvchlog::Operation::StopNetworkPreview, {5, 4}},
        {kvchlog::Operation::StartRemotePlayback, {8, 3}}, {kvchlog::Operation::StopRemotePlayback, {8, 4}},
        {kvchlog::Operation::StartLocalPlayback, {9, 3}},  {kvchlog::Operation::StopLocalPlayback, {9, 4}},
        {kvchlog::Operation::SetCameraParameter, {7, 5}},
    };
    std::vector<Row> expected;
    for (const auto &c : cases) {
        kvchlog::write(c.operation, &channel);
        expected.push_back(c.row);
    }
    const std::vector<Row> rows = operationRows(channel.getID());
    // The sink and the current user are reset before the checks, because a failing ASSERT_EQ
    // returns at once and would leave both set for later tests.
    kvchlog::setSink(nullptr);
    Model_ServiceLocator::setCurUser(nullptr);
    // Equal sizes are required first, since the loop indexes expected by the positions of rows.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].logType, expected[i].logType) << i;
        EXPECT_EQ(rows[i].content, expected[i].content) << i;
    }
}

} // namespace
