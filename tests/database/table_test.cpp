// Table classes of "base": statements, reply events and operation codes.
#include "DataBaseWrap.h"
#include "DbTemplateKey.h"
#include "DbTestSupport.h"
#include "KvChannelRightTable.h"
#include "KvDbRecords.h"
#include "KvDbSchema.h"
#include "KvDevForCMSLoginTable.h"
#include "KvEquipmentTable.h"
#include "KvAccountSecret.h"
#include "KvUser.h"
#include "KvUserPwdTable.h"
#include "KvViewTable.h"
#include "QDataBaseEvent.h"
#include "kvgroupChTable.h"
#include "kvgroupTable.h"

#include <thread>
#include <QDateTime>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace {

using dbtest::Receiver;

// Enough to exercise the derivation without the cost of the stored default.
constexpr int kTestIterations = 1000;

// Each case gets its own template copies, opened as "base" and repaired once. Table calls run as
// jobs on the database thread: sendSqlexec returns after its job has run, postSqlexec only queues
// it, and calls that take a Receiver answer with an event that the case waits for.
class TableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // dbs was already constructed with this key before SetUp runs. Checking the key first
        // tells an unreadable template apart from copies that do not open.
        ASSERT_FALSE(dbtest::templateRawKey().isEmpty()) << "the template base.db could not be read";
        ASSERT_TRUE(dbs.ok()) << "the template copies did not open with the derived key";
        // The repair writes the two fixed group rows 1 and 2. Several cases count on them, for
        // instance when they expect new group IDs above 2.
        ASSERT_TRUE(KvDbSchema::repairBaseDB());
        // Records what the delete jobs hand over, channel IDs and device IDs apart. The lock is
        // needed because the table jobs call this from the database thread while the case reads
        // the lists.
        KvDbHooks::setAlarmConfigRemover([this](const QList<quint64> &ids, bool channels) {
            QMutexLocker l(&hookMutex);
            (channels ? removedChannelAlarms : removedDeviceAlarms) << ids;
        });
        // Makes looked-up texts predictable without a language file: ID 567 gives "text567".
        KvDbHooks::setStringSource([](int id) { return QStringLiteral("text%1").arg(id); });
    }
    void TearDown() override
    {
        // The hooks are static and outlive the case, while the remover holds this fixture's
        // address. A source left behind would also hand one case's accounts to the next.
        KvDbHooks::setAlarmConfigRemover(nullptr);
        KvDbHooks::setStringSource(nullptr);
        KvChannelRightTable::setAccountSource(nullptr);
        KvChannelRightTable::setRightSink(nullptr);
    }
    // First column of every row of a statement run on "base".
    static QStringList base(const QString &sql)
    {
        // The rows are copied inside the job, while it has the connection and its query to itself.
        // A failed statement leaves "<failed>" in the list, so it cannot be mistaken for a result
        // without rows.
        QStringList out;
        DataBaseWrap::getSqlDB("base")->sendSqlexec([&](kvDataBase *db) {
            if (!db->execSql(sql))
                out << QStringLiteral("<failed>");
            while (db->getQuery()->next())
                out << db->getQuery()->value(0).toString();
        });
        return out;
    }
    static void exec(const QString &sql)
    {
        // ASSERT_TRUE returns only from the lambda. A failure marks the case as failed, but the
        // case itself runs on.
        DataBaseWrap::getSqlDB("base")->sendSqlexec([&](kvDataBase *db) { ASSERT_TRUE(db->execSql(sql)) << qPrintable(sql); });
    }
    // Waits for the jobs posted earlier: the empty callback goes through the same queue, and
    // sendSqlexec returns only after its turn has come.
    static void barrier() { DataBaseWrap::getSqlDB("base")->sendSqlexec(sqlCallback()); }

    // Opened with the template's derived key: the cases are about the tables.
    dbtest::Databases dbs{dbtest::templateRawKey()};
    // Guards the two lists below and also the lists that some cases fill from their right sinks.
    QMutex hookMutex;
    QList<quint64> removedChannelAlarms;
    QList<quint64> removedDeviceAlarms;
};

// ---------------------------------------------------------------- groups

TEST_F(TableTest, group_add_modify_delete_and_load_with_reply)
{
    kvgroupTable table;
    KvGroupRecord g;
    // Both kinds of quotes and a %1 would upset a statement put together from pasted text or with
    // QString::arg().
    g.m_name = QStringLiteral("it's a \"group\" %1");
    g.m_groupType = 2;
    g.m_parentId = 2;
    ASSERT_TRUE(table.addGroup(g));
    // addGroup() writes the new row ID back into the record; IDs 1 and 2 belong to the fixed
    // roots.
    EXPECT_GT(g.m_id, 2u);

    g.m_name = QStringLiteral("renamed");
    EXPECT_TRUE(table.modGroup(g));
    KvGroupRecord missing;
    missing.m_id = 9999;
    // An update that matches no row still counts as success. modChannel() and modView() are held
    // to the same rule in their cases.
    EXPECT_TRUE(table.modGroup(missing));

    QMap<quint64, KvGroupRecord *> groups;
    Receiver r;
    // The load fills the map on the database thread and then sends its reply. The map must
    // therefore outlive the job and may be read only after waitFor(). The loaded records belong to
    // the caller, hence the qDeleteAll below.
    table.getGroup(groups, &r, 0);
    ASSERT_TRUE(r.waitFor(1));
    EXPECT_EQ(r.replies[0].type, int(CustomEventType::GroupsLoaded));
    EXPECT_EQ(r.replies[0].operation, int(DBOperationCode::Load));
    EXPECT_TRUE(r.replies[0].result);
    EXPECT_EQ(r.replies[0].user, &r);
    ASSERT_TRUE(groups.contains(g.m_id));
    EXPECT_EQ(groups[g.m_id]->m_name, "renamed");
    EXPECT_EQ(groups[g.m_id]->m_groupType, 2);
    // Row 2 is the custom-group root from the repair, which has type 10.
    EXPECT_EQ(groups[2]->m_groupType, 10);
    qDeleteAll(groups);

    EXPECT_TRUE(table.delGroup(g.m_id));
    barrier();
    EXPECT_TRUE(base(QStringLiteral("SELECT ID FROM TGroup WHERE ID = %1").arg(g.m_id)).isEmpty());
}

TEST_F(TableTest, group_load_of_empty_table_replies_true_and_delete_many_reports_failures)
{
    // Takes the two fixed roots away as well, so the load really finds no row. It must still
    // reply, with true, or a waiting page would never hear back.
    exec("DELETE FROM TGroup");
    QMap<quint64, KvGroupRecord *> groups;
    Receiver r;
    kvgroupTable().getGroup(groups, &r, 0);
    ASSERT_TRUE(r.waitFor(1));
    EXPECT_TRUE(r.replies[0].result);
    EXPECT_TRUE(groups.isEmpty());

    bool emptyOk = false;
    DataBaseWrap::getSqlDB("base")->sendSqlexec([&](kvDataBase *db) {
        QList<quint64> none;
        // This static form works on the connection of a job that is already running. An empty list
        // counts as success, and emptyOk starts as false so that true can only come from the call.
        emptyOk = kvgroupTable::delGroups(none, db, nullptr);
    });
    EXPECT_TRUE(emptyOk);
}

TEST(NotifyUi, picks_the_event_form_by_its_arguments)
{
    // With an ID list the event carries the IDs and the text "dropped" is left out. With text
    // alone the bytes are read as UTF-8, so the two bytes c3 a9 become one character. Without a
    // receiver nothing is sent, which is why four calls give three replies.
    Receiver r;
    kvgroupTable::notifyUI(1030, 2, true, &r, "dropped", {7, 8});
    kvgroupTable::notifyUI(1031, 3, false, &r, "caf\xc3\xa9");
    kvgroupTable::notifyUI(1032, 4, true, &r);
    kvgroupTable::notifyUI(1032, 4, true, nullptr);
    ASSERT_TRUE(r.waitFor(3));
    EXPECT_EQ(r.replies[0].ids, (QList<quint64>{7, 8}));
    EXPECT_TRUE(r.replies[0].text.isEmpty());
    EXPECT_EQ(r.replies[1].text, QString::fromUtf8("caf\xc3\xa9"));
    EXPECT_FALSE(r.replies[1].result);
    EXPECT_EQ(r.replies[2].type, 1032);
    EXPECT_EQ(r.replies.size(), 3);
}

// A page closed while its database job still ran: the job's answer, sent
// from the database thread, finds the receiver gone and is dropped.
TEST(NotifyUi, an_answer_for_a_receiver_gone_meanwhile_is_dropped)
{
    auto *gone = new Receiver;
    // A QPointer turns null when its object is destroyed, and the job gets a copy of it. Deleting
    // the receiver before the thread starts makes the outcome independent of timing.
    const QPointer<QObject> guard(gone);
    delete gone;
    std::thread job([guard] { kvgroupTable::notifyUI(1032, 4, true, guard, "late"); });
    job.join();
    Receiver next;
    // The counterpart with a living receiver: an answer from another thread does arrive, and the
    // late one has not strayed to this receiver.
    std::thread second([guard = QPointer<QObject>(&next)] { kvgroupTable::notifyUI(1033, 4, true, guard); });
    second.join();
    ASSERT_TRUE(next.waitFor(1));
    EXPECT_EQ(next.replies.size(), 1);
    EXPECT_EQ(next.replies[0].type, 1033);
}

// ---------------------------------------------------------------- channels

TEST_F(TableTest, channel_defaults_round_trip_and_load_indexes_by_device)
{
    kvgroupChTable table;
    KvChannelRecord a;
    a.m_name = QStringLiteral("Front door");
    a.m_groupId = 2;
    a.m_deviceId = 5;
    a.m_no = 1;
    ASSERT_TRUE(table.addChannel(a));
    // b starts as a copy of the stored channel, so its row ID is cleared before the insert. Device
    // 5 and number 1 stay the same; only the group differs.
    KvChannelRecord b = a;
    b.m_id = 0;
    b.m_groupId = 7;
    ASSERT_TRUE(table.addChannel(b));

    // Changed after b was copied, so b still shows the defaults when both are loaded.
    a.m_playBackEyeMode = 3;
    a.m_hasRecord = true;
    EXPECT_TRUE(table.modChannel(a));
    KvChannelRecord ghost;
    ghost.m_id = 4242;
    EXPECT_TRUE(table.modChannel(ghost));

    QMap<quint64, KvChannelRecord *> byId;
    QMap<quint64, QMultiMap<quint64, KvChannelRecord *>> byDevice;
    Receiver r;
    table.getChannel(byId, byDevice, &r, 0);
    ASSERT_TRUE(r.waitFor(1));
    EXPECT_EQ(r.replies[0].type, int(CustomEventType::ChannelsLoaded));
    EXPECT_EQ(r.replies[0].operation, int(DBOperationCode::Load));
    ASSERT_EQ(byId.size(), 2);
    // The stream of a new channel has all 64 bits set and must survive the signed integers of
    // SQLite.
    EXPECT_EQ(byId[b.m_id]->m_streamType, ~quint64(0));
    EXPECT_EQ(byId[b.m_id]->m_previewFishEyeMode, 41);
    EXPECT_FALSE(byId[b.m_id]->m_hasRecord);
    EXPECT_EQ(byId[a.m_id]->m_playBackEyeMode, 3);
    EXPECT_TRUE(byId[a.m_id]->m_hasRecord);
    // The outer key is the device and the inner one the channel number. The same number can appear
    // twice, here once in group 2 and once in group 7, so the inner map has to be a multimap.
    // Records are deleted through byId alone.
    EXPECT_EQ(byDevice[5].values(1).size(), 2);
    qDeleteAll(byId);
}

TEST_F(TableTest, posted_channel_add_and_delete_reply_with_their_codes)
{
    kvgroupChTable table;
    // The vector owns the records and the list only points at them. The job writes the new row IDs
    // into them, so they must live until the reply has come.
    std::vector<std::unique_ptr<KvChannelRecord>> nodes;
    QList<KvChannelRecord *> list;
    for (int i = 0; i < 3; ++i) {
        nodes.emplace_back(new KvChannelRecord);
        nodes.back()->m_groupId = 77;
        nodes.back()->m_no = quint64(i);
        list << nodes.back().get();
    }
    Receiver r;
    table.addChannels(list, &r);
    QList<KvChannelRecord *> empty;
    // An empty list is answered too, with true and no text. The first reply carries the channels'
    // group ID, "77", as its text.
    table.addChannels(empty, &r);
    ASSERT_TRUE(r.waitFor(2));
    EXPECT_EQ(r.replies[0].operation, int(DBOperationCode::AddSeveral));
    EXPECT_TRUE(r.replies[0].result);
    EXPECT_EQ(r.replies[0].text, "77");
    EXPECT_TRUE(r.replies[1].result);
    EXPECT_TRUE(r.replies[1].text.isEmpty());
    for (KvChannelRecord *c : list)
        EXPECT_NE(c->m_id, 0u);

    // Leaves out the middle channel, so the check below also notices a delete that takes too much.
    QList<quint64> ids{list[0]->m_id, list[2]->m_id};
    table.delChannels(ids, &r);
    ASSERT_TRUE(r.waitFor(3));
    EXPECT_EQ(r.replies[2].operation, int(DBOperationCode::Delete));
    EXPECT_TRUE(r.replies[2].result);
    EXPECT_EQ(base("SELECT ID FROM TGroupChannel"), QStringList{QString::number(list[1]->m_id)});
    QMutexLocker l(&hookMutex);
    EXPECT_EQ(removedChannelAlarms, ids);
}

// ---------------------------------------------------------------- devices

struct DeviceBatch {
    // These three vectors own what the raw pointers in the map refer to. Each record is allocated
    // by itself, so its address stays valid when a vector grows. The batch must outlive the job,
    // which writes row IDs into the records.
    std::vector<std::unique_ptr<KvDeviceRecord>> devices;
    std::vector<std::unique_ptr<KvGroupRecord>> groups;
    std::vector<std::unique_ptr<KvChannelRecord>> channels;
    QMap<uint, kvDeviceInfos> map;

    void add(const QString &name, const QList<QString> &channelNames)
    {
        devices.emplace_back(new KvDeviceRecord);
        KvDeviceRecord *d = devices.back().get();
        d->m_name = name;
        d->m_address = QStringLiteral("192.0.2.%1").arg(devices.size());
        d->m_user = QStringLiteral("admin");
        d->m_password = QStringLiteral("pa'ss%1").arg(devices.size());
        groups.emplace_back(new KvGroupRecord);
        groups.back()->m_name = name;
        kvDeviceInfos info;
        info.device = d;
        info.group = groups.back().get();
        for (const QString &c : channelNames) {
            channels.emplace_back(new KvChannelRecord);
            channels.back()->m_name = c;
            info.channels << channels.back().get();
        }
        // Keys count up from 0, and QMap is walked in key order, so the entries are handled in the
        // order they were added. Checks that sort by row ID rely on this.
        map.insert(uint(map.size()), info);
    }
};

TEST_F(TableTest, batch_add_stores_group_device_channels_and_rights_together)
{
    // Stands in for the list of local accounts; new channels get one row of rights for each
    // account named here.
    KvChannelRightTable::setAccountSource([] { return QList<qint64>{1, 2}; });
    QList<quint64> handed;
    // The sink takes over each right it is handed. It is called from the database job, so it
    // locks, and it must delete the object, as nobody else will.
    KvChannelRightTable::setRightSink([&](quint64 ch, KvChannelRight *right) {
        QMutexLocker l(&hookMutex);
        handed << ch;
        delete right;
    });
    DeviceBatch batch;
    batch.add("nvr", {"ch1", "ch2"});
    batch.add("cam", {});
    Receiver r;
    KvEquipmentTable().addDevices(batch.map, &r);
    ASSERT_TRUE(r.waitFor(1));
    EXPECT_EQ(r.replies[0].type, int(CustomEventType::DevicesLoaded));
    EXPECT_EQ(r.replies[0].operation, int(DBOperationCode::AddSeveral));
    EXPECT_TRUE(r.replies[0].result);

    KvDeviceRecord *nvr = batch.devices[0].get();
    // The job writes the new IDs back into the caller's records and links the device to its own
    // new group.
    EXPECT_GT(nvr->m_id, 0);
    EXPECT_EQ(nvr->m_groupId, batch.groups[0]->m_id);
    EXPECT_EQ(base(QStringLiteral("SELECT count(*) FROM TGroupChannel WHERE DeviceID = %1 AND GroupID = %2")
                       .arg(nvr->m_id)
                       .arg(nvr->m_groupId)),
              QStringList{"2"});
    // Two accounts times two channels; the camera brought no channels.
    EXPECT_EQ(base("SELECT count(*) FROM TChannelRight"), QStringList{"4"});
    EXPECT_EQ(handed.size(), 4);
    EXPECT_EQ(base("SELECT count(*) FROM TDevice"), QStringList{"2"});
}

TEST_F(TableTest, batch_entry_that_fails_is_rolled_back_whole_and_the_others_stay)
{
    // The triggers make the database itself refuse a row. "bad" fails at the device insert, while
    // "third" fails only at its second channel, after "c" was accepted, so more has to be undone
    // there.
    exec("CREATE TRIGGER refuse_device BEFORE INSERT ON TDevice WHEN NEW.Name = 'bad' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    exec("CREATE TRIGGER refuse_channel BEFORE INSERT ON TGroupChannel WHEN NEW.Name = 'badch' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    KvChannelRightTable::setAccountSource([] { return QList<qint64>{1}; });
    const QStringList groupsBefore = base("SELECT count(*) FROM TGroup");

    DeviceBatch batch;
    batch.add("first", {"a"});
    batch.add("bad", {"b"});
    batch.add("third", {"c", "badch"});
    batch.add("fourth", {"d"});
    Receiver r;
    KvEquipmentTable().addDevices(batch.map, &r);
    ASSERT_TRUE(r.waitFor(1));
    // One failed entry makes the single reply false, although the other entries are stored.
    EXPECT_FALSE(r.replies[0].result);

    EXPECT_EQ(base("SELECT Name FROM TDevice ORDER BY ID"), (QStringList{"first", "fourth"}));
    // No group, channel or right is left behind by the failed entries.
    EXPECT_EQ(base("SELECT count(*) FROM TGroup").value(0).toInt(), groupsBefore.value(0).toInt() + 2);
    // "c" went in before "badch" was refused, and it must be gone again.
    EXPECT_EQ(base("SELECT Name FROM TGroupChannel ORDER BY ID"), (QStringList{"a", "d"}));
    // One account times the two channels that stayed, "a" and "d".
    EXPECT_EQ(base("SELECT count(*) FROM TChannelRight"), QStringList{"2"});
    // A failed entry is left with ID 0, so a caller can tell from the records which devices were
    // stored.
    EXPECT_EQ(batch.devices[1]->m_id, 0);
    EXPECT_EQ(batch.devices[2]->m_id, 0);
}

TEST_F(TableTest, single_add_with_group_replies_and_undoes_the_group_on_failure)
{
    exec("CREATE TRIGGER refuse_device BEFORE INSERT ON TDevice WHEN NEW.Name = 'bad' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Taken before both adds; one further group is expected at the end, the one of the good
    // device. The group of the bad device must not stay behind.
    const QStringList groupsBefore = base("SELECT count(*) FROM TGroup");
    KvDeviceRecord good;
    good.m_name = "good";
    KvGroupRecord goodGroup;
    KvDeviceRecord bad;
    bad.m_name = "bad";
    KvGroupRecord badGroup;
    Receiver r;
    KvEquipmentTable table;
    // Both jobs write into the caller's records, and their replies come in the order of the calls.
    // The records therefore have to stay alive until the second reply.
    table.addDevice(good, goodGroup, &r);
    table.addDevice(bad, badGroup, &r);
    ASSERT_TRUE(r.waitFor(2));
    EXPECT_EQ(r.replies[0].operation, int(DBOperationCode::Add));
    EXPECT_TRUE(r.replies[0].result);
    EXPECT_FALSE(r.replies[1].result);
    EXPECT_EQ(good.m_groupId, goodGroup.m_id);
    EXPECT_EQ(base("SELECT count(*) FROM TGroup").value(0).toInt(), groupsBefore.value(0).toInt() + 1);
}

TEST_F(TableTest, credentials_are_stored_encrypted_and_loaded_back)
{
    KvDeviceRecord d;
    d.m_name = "enc";
    d.m_user = "operator";
    d.m_password = "s3cret'\"";
    d.m_p2pId = "P2P-1";
    d.m_factoryType = 7;
    d.m_webPort = 8443;
    d.m_autoLogin = true;
    d.m_version = "v1.2";
    // A group row ID above the int range comes back whole.
    d.m_groupId = (quint64(1) << 40) + 7;
    // Texts that were never set are stored as SQL NULL, not as empty strings, as the count query
    // below checks for User and P2PID.
    KvDeviceRecord blank;
    blank.m_name = "blank";
    bool ok = false;
    // Both inserts share one job through the static form, which works on the given connection and
    // sends no reply.
    DataBaseWrap::getSqlDB("base")->sendSqlexec([&](kvDataBase *db) {
        ok = KvEquipmentTable::addDevice(&d, db) && KvEquipmentTable::addDevice(&blank, db);
    });
    ASSERT_TRUE(ok);
    const QStringList stored = base(QStringLiteral("SELECT Password FROM TDevice WHERE ID = %1").arg(d.m_id));
    ASSERT_EQ(stored.size(), 1);
    // The column holds the MEncrypt form, which has 44 characters for any storable password.
    EXPECT_EQ(stored[0].size(), 44);
    EXPECT_NE(stored[0], d.m_password);
    EXPECT_EQ(stored[0], KvEquipmentTable::MEncrypt(d.m_password));
    EXPECT_EQ(base(QStringLiteral("SELECT count(*) FROM TDevice WHERE ID = %1 AND User IS NULL AND P2PID IS NULL")
                       .arg(blank.m_id)),
              QStringList{"1"});

    QList<KvDeviceRecord *> loaded;
    Receiver r;
    KvEquipmentTable().getDevices(loaded, &r);
    ASSERT_TRUE(r.waitFor(1));
    EXPECT_EQ(r.replies[0].operation, int(DBOperationCode::Load));
    EXPECT_TRUE(r.replies[0].result);
    ASSERT_EQ(loaded.size(), 2);
    // The load promises no order here, so the record is picked by its ID.
    KvDeviceRecord *back = loaded[0]->m_id == d.m_id ? loaded[0] : loaded[1];
    EXPECT_EQ(back->m_user, "operator");
    // Loading decrypts the password again, so the records in memory hold the plain text.
    EXPECT_EQ(back->m_password, d.m_password);
    EXPECT_TRUE(back->m_p2pIdChecked);
    EXPECT_EQ(back->m_agreementType, "Ostrevi Blue");
    EXPECT_EQ(back->m_webPort, 8443);
    EXPECT_TRUE(back->m_autoLogin);
    EXPECT_EQ(back->m_version, "v1.2");
    EXPECT_EQ(back->m_groupId, (quint64(1) << 40) + 7);
    qDeleteAll(loaded);
}

TEST_F(TableTest, modify_forms_follow_the_p2p_identifier)
{
    KvDeviceRecord d;
    d.m_name = "m";
    d.m_groupId = 11;
    DataBaseWrap::getSqlDB("base")->sendSqlexec([&](kvDataBase *db) { ASSERT_TRUE(KvEquipmentTable::addDevice(&d, db)); });
    KvEquipmentTable table;
    // In SQL, joining NULL with || makes the whole result NULL. ifnull() puts the word NULL in its
    // place, so the other columns stay readable.
    const QString row = QStringLiteral("SELECT ifnull(P2PID,'NULL') || '|' || GroupID || '|' || ifnull(DeviceID,'NULL') "
                                       "|| '|' || AgreementType FROM TDevice WHERE ID = %1")
                            .arg(d.m_id);

    struct Step {
        const char *name;
        QString p2p;
        int factory;
        quint64 group;
        const char *expected;
    };
    const Step steps[] = {
        {"p2p keeps group, writes DeviceID", "P2P-9", 0, 22, "P2P-9|11|dev|text567"},
        {"no p2p writes NULL and group", QString(), 1, 33, "NULL|33|dev|text568"},
        {"onvif clears p2p", "P2P-X", 3, 44, "NULL|33|dev|text570"},
    };
    // The steps build on one row. First a P2P identifier is set, so group 22 is ignored and 11
    // stays. Then it is missing, so NULL and group 33 are written. Factory type 3 drops "P2P-X"
    // and leaves the row at 33, not 44. The agreement texts come from the string source: factory
    // types 0, 1 and 3 give IDs 567, 568 and 570.
    for (const Step &s : steps) {
        d.m_p2pId = s.p2p;
        d.m_factoryType = s.factory;
        d.m_groupId = s.group;
        d.m_deviceId = "dev";
        EXPECT_TRUE(table.modifyDevice(d)) << s.name;
        EXPECT_EQ(base(row), QStringList{QLatin1String(s.expected)}) << s.name;
    }
    // modifyDevice() changes the record it is given as well: the last step emptied the identifier
    // in d, not only in the row.
    EXPECT_TRUE(d.m_p2pId.isEmpty());

    Receiver r;
    d.m_autoLogin = true;
    table.modifyDevice(d, &r);
    ASSERT_TRUE(r.waitFor(1));
    EXPECT_EQ(r.replies[0].operation, int(DBOperationCode::Modify));
    EXPECT_TRUE(r.replies[0].result);
    // The record is changed again only after the reply, when the job before is done with it.
    d.m_autoLogin = false;
    table.modifyDeviceForAutoLogin(&d);
    EXPECT_EQ(base(QStringLiteral("SELECT AutoLogin FROM TDevice WHERE ID = %1").arg(d.m_id)), QStringList{"0"});
}

TEST_F(TableTest, delete_device_removes_channels_groups_and_row_and_replies_with_ids)
{
    DeviceBatch batch;
    batch.add("gone", {"x", "y"});
    batch.add("stays", {"z"});
    Receiver r;
    KvEquipmentTable table;
    table.addDevices(batch.map, &r);
    ASSERT_TRUE(r.waitFor(1));

    const quint64 deviceId = quint64(batch.devices[0]->m_id);
    QList<quint64> groups{batch.groups[0]->m_id};
    QList<quint64> channels{batch.channels[0]->m_id, batch.channels[1]->m_id};
    // The last argument does not choose what is deleted. It is handed back unchanged in the reply,
    // which is why it may contain 99, an ID that no device has.
    table.deleteDevice(deviceId, groups, channels, &r, {deviceId, 99});
    ASSERT_TRUE(r.waitFor(2));
    EXPECT_EQ(r.replies[1].operation, int(DBOperationCode::Delete));
    EXPECT_TRUE(r.replies[1].result);
    EXPECT_EQ(r.replies[1].ids, (QList<quint64>{deviceId, 99}));
    EXPECT_EQ(base("SELECT Name FROM TDevice"), QStringList{"stays"});
    EXPECT_EQ(base("SELECT Name FROM TGroupChannel"), QStringList{"z"});
    EXPECT_TRUE(base(QStringLiteral("SELECT ID FROM TGroup WHERE ID = %1").arg(groups[0])).isEmpty());
    QMutexLocker l(&hookMutex);
    // Alarm settings are removed through the hook: first list the deleted channels, second list
    // the device.
    EXPECT_EQ(removedChannelAlarms, channels);
    EXPECT_EQ(removedDeviceAlarms, QList<quint64>{deviceId});
}

// The delete job runs later on the database thread; the caller refills its
// lists for its next delete meanwhile (as the device model does).
TEST_F(TableTest, a_device_delete_removes_the_channels_listed_when_it_was_asked)
{
    DeviceBatch batch;
    batch.add("gone", {"x"});
    batch.add("stays", {"z"});
    Receiver r;
    KvEquipmentTable table;
    table.addDevices(batch.map, &r);
    ASSERT_TRUE(r.waitFor(1));

    // Hold the worker until the caller's lists have changed.
    QSemaphore gate;
    // This job blocks the database thread until the gate opens, so the delete stays in the queue
    // while the caller changes its lists.
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->postSqlexec([&gate](kvDataBase *) { gate.acquire(); });
    const quint64 deviceId = quint64(batch.devices[0]->m_id);
    QList<quint64> groups{batch.groups[0]->m_id};
    QList<quint64> channels{batch.channels[0]->m_id};
    table.deleteDevice(deviceId, groups, channels, &r, {deviceId});
    groups.clear();
    // The list now names the channel of the other device. A job that read the caller's list only
    // when it ran would delete "z" and leave "x".
    channels = {batch.channels[1]->m_id};
    // Must come before the wait, because the delete cannot run and reply while the gate is shut.
    gate.release();

    ASSERT_TRUE(r.waitFor(2));
    EXPECT_TRUE(r.replies[1].result);
    EXPECT_EQ(base("SELECT Name FROM TDevice"), QStringList{"stays"});
    EXPECT_EQ(base("SELECT Name FROM TGroupChannel"), QStringList{"z"});
}

TEST_F(TableTest, delete_several_devices_in_one_job)
{
    DeviceBatch batch;
    batch.add("a", {});
    batch.add("b", {});
    Receiver r;
    KvEquipmentTable table;
    table.addDevices(batch.map, &r);
    ASSERT_TRUE(r.waitFor(1));
    QList<quint64> groups;
    QList<quint64> devices{quint64(batch.devices[0]->m_id), quint64(batch.devices[1]->m_id)};
    QList<quint64> channels;
    // Groups come first here and devices second, while deleteDevice() takes the device first. Both
    // are lists of quint64, so swapped arguments would still compile. Empty group and channel
    // lists are allowed.
    table.deleteDevices(groups, devices, channels, &r, devices);
    ASSERT_TRUE(r.waitFor(2));
    EXPECT_TRUE(r.replies[1].result);
    EXPECT_EQ(r.replies[1].ids, devices);
    EXPECT_EQ(base("SELECT count(*) FROM TDevice"), QStringList{"0"});
}

// ---------------------------------------------------------------- repairs

// Old layouts of the tables, before the columns the repairs add.
void makeOldTables(kvDataBase *db)
{
    // Drops the template's tables and builds narrower ones, each with one row, so that the repair
    // has columns to add and a row in which their values can be read. It runs inside a job; a
    // failing statement ends the function at once.
    for (const char *sql : {"DROP TABLE TDevice", "DROP TABLE TGroup", "DROP TABLE TGroupChannel", "DROP TABLE TUser",
                            "DROP TABLE TDevForCMSLogin",
                            "CREATE TABLE TDevice(ID INTEGER PRIMARY KEY, Name TEXT, Address TEXT, DeviceID TEXT, IDType "
                            "INTEGER, Port INTEGER, User TEXT, Password TEXT, ChannelNum INTEGER, IsVirtualDevice BOOLEAN, "
                            "FactoryType INTEGER, encode BOOLEAN, AgreementType TEXT, EquipmentType TEXT, LoginType "
                            "INTEGER, P2PID TEXT, GroupID INTEGER, SupportFaceOP BOOLEAN)",
                            "INSERT INTO TDevice(ID,Name) VALUES(1,'old')",
                            "CREATE TABLE TGroup(ID INTEGER PRIMARY KEY, Name TEXT, parentID INTEGER, Path TEXT)",
                            "INSERT INTO TGroup(ID,Name,parentID) VALUES(1,'g1',0)",
                            "CREATE TABLE TGroupChannel(ID INTEGER PRIMARY KEY, Name TEXT, GroupID INTEGER, DeviceID "
                            "INTEGER, NO INTEGER, StreamType INTEGER, Reserve2 INTEGER)",
                            "INSERT INTO TGroupChannel(ID,Name) VALUES(1,'c1')",
                            "CREATE TABLE TUser(ID INTEGER PRIMARY KEY, Name TEXT, Password TEXT, Type INTEGER, LoginTimes "
                            "INTEGER, LastLoginTime TEXT, DeviceOP INTEGER, GroupOP INTEGER, LogOP INTEGER, EmapOP INTEGER, "
                            "LocalRecScheOP INTEGER, AlarmConfig INTEGER, GetReportOP INTEGER, AutoLogin INTEGER, "
                            "RememberPwd INTEGER, PwdLength INTEGER, LastLoginPwd TEXT, VehicleOP INTEGER, FaceOP INTEGER)",
                            "INSERT INTO TUser(ID,Name,Type) VALUES(1,'admin',0)",
                            "CREATE TABLE TDevForCMSLogin(ID INTEGER PRIMARY KEY, IP TEXT, Port INTEGER, User TEXT, "
                            "Password TEXT, RemeberPwd BOOLEAN, LastLogin BOOLEAN)",
                            "INSERT INTO TDevForCMSLogin(IP,Port) VALUES('192.0.2.1', 80)"})
        ASSERT_TRUE(db->execSql(QLatin1String(sql))) << sql;
}

TEST_F(TableTest, start_up_repair_adds_missing_columns_with_their_values)
{
    DataBaseWrap::getSqlDB("base")->sendSqlexec([](kvDataBase *db) { makeOldTables(db); });
    ASSERT_TRUE(KvDbSchema::repairBaseDB());

    struct Expect {
        const char *sql;
        const char *value;
    };
    // Several columns are joined into one text to check them together. The eight added user rights
    // are summed, so "8" means that each was set to 1 for the existing account. Version and the
    // login history columns are added without a value and stay NULL.
    const Expect expects[] = {
        {"SELECT AnalogNum||','||WebPort||','||DevType||','||MediaPort||','||EnableHttpCheck||','||LoginPortType||','||"
         "CheckSelPortType||','||ifnull(Version,'NULL')||','||AutoLogin FROM TDevice",
         "0,80,0,9000,1,3,0,NULL,0"},
        {"SELECT GroupType FROM TGroup WHERE ID = 1", "1"},
        {"SELECT count(*) FROM TGroup WHERE Name = 'customgroup' AND GroupType = 10", "1"},
        {"SELECT HasRecord||','||PreviewFishEyeMode||','||PlayBackEyeMode||','||LocalPlayBackEyeMode FROM TGroupChannel",
         "1,41,41,41"},
        {"SELECT AISearchOP+DataAnalyzeOP+TopologyOP+AttendanceOP+AISceneOP+AIConfigOP+ChangePwdOP+UploadCloudOP FROM TUser",
         "8"},
        {"SELECT ifnull(newP2PID,'NULL')||','||ifnull(realport,'NULL')||','||ifnull(LoginPortType,'NULL') FROM TDevForCMSLogin",
         "NULL,NULL,NULL"},
    };
    for (const Expect &e : expects)
        EXPECT_EQ(base(QLatin1String(e.sql)), QStringList{QLatin1String(e.value)}) << e.sql;

    // A second run changes nothing, also not a right cleared meanwhile.
    exec("UPDATE TUser SET FaceOP = 0, AISearchOP = 0");
    // The columns exist by now, so the repair must not write their starting values again.
    // Otherwise a right that an administrator took away would return at each start.
    ASSERT_TRUE(KvDbSchema::repairBaseDB());
    EXPECT_EQ(base("SELECT count(*) FROM TGroup WHERE Name = 'customgroup'"), QStringList{"1"});
    EXPECT_EQ(base("SELECT AISearchOP FROM TUser"), QStringList{"0"});
    // The old root "g1" and the one custom-group root; neither was added a second time.
    EXPECT_EQ(base("SELECT count(*) FROM TGroup"), QStringList{"2"});

    // The row still has NULL in the added columns. Loading must turn these into an empty text and
    // zeros.
    QList<KvDevForCMSLogin *> devs;
    KvDevForCMSLoginTable().getDevs(devs);
    ASSERT_EQ(devs.size(), 1);
    EXPECT_TRUE(devs[0]->p2pId.isEmpty());
    EXPECT_EQ(devs[0]->realPort, 0);
    EXPECT_EQ(devs[0]->loginPortType, 0);
    qDeleteAll(devs);
}

TEST_F(TableTest, repair_of_the_template_changes_no_schema_and_seeds_the_two_fixed_roots)
{
    // SetUp ran the first repair on the fresh template: the device root (row
    // 1) and the custom-group root (row 2).
    EXPECT_EQ(base("SELECT ID||':'||Name||':'||GroupType FROM TGroup ORDER BY ID"),
              (QStringList{"1:All Devices:1", "2:customgroup:10"}));
    // Taken after the repair in SetUp, so the comparison shows that a further run leaves the
    // stored table definitions alone. Sorting by name makes the two lists comparable.
    const QStringList before = base("SELECT sql FROM sqlite_master ORDER BY name");
    ASSERT_TRUE(KvDbSchema::repairBaseDB());
    EXPECT_EQ(base("SELECT sql FROM sqlite_master ORDER BY name"), before);
    EXPECT_EQ(base("SELECT count(*) FROM TGroup"), QStringList{"2"});
}

// ---------------------------------------------------------------- users

// The login time is stored with Latin digits whatever the machine's locale
// (the title bar's tooltip parses it back, and the recent-user list sorts the
// stored texts): a login after one written earlier ranks first, one before it
// ranks after. The Persian-locale variant of this group runs it under fa_IR.
TEST_F(TableTest, login_time_is_stored_in_latin_digits_and_orders_recent_users)
{
    KvUserTable table;
    KvUser admin("admin", 0);
    // setPassword() takes the encrypted form together with the length of the typed password, 2 for
    // "pw".
    admin.setPassword(KvEquipmentTable::MEncrypt("pw"), 2);
    ASSERT_TRUE(table.addUser(&admin));
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    // Taken before the login. The other two accounts are placed 3600 seconds to either side, far
    // enough that a slow run cannot change the order.
    const QDateTime now = QDateTime::currentDateTime();
    // Logins of other accounts, stored before: an hour ago and in an hour.
    for (const auto &u : {std::make_pair("earlier", -3600), std::make_pair("later", 3600)}) {
        KvUser other(QString::fromLatin1(u.first), 1);
        other.setPassword(KvEquipmentTable::MEncrypt("x"), 1);
        // Written with the C locale, so these rows have Latin digits even when the case runs under
        // a locale with other digits.
        other.LastLoginTime = QLocale::c().toString(now.addSecs(u.second), format);
        ASSERT_TRUE(table.addUser(&other));
    }
    // The login derives a new secret from the typed password, since the account was stored in the
    // earlier form. The lower count applies to this login only and is set back to 0 right after
    // it.
    KvAccountSecret::setIterations(kTestIterations);
    std::unique_ptr<KvUser> user(KvUser::login("admin", QStringLiteral("pw"), false, true));
    KvAccountSecret::setIterations(0);
    ASSERT_TRUE(user);
    const QRegularExpression latin(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$"));
    EXPECT_TRUE(latin.match(user->LastLoginTime).hasMatch()) << user->LastLoginTime.toStdString();
    const QStringList stored = base("SELECT LastLoginTime FROM TUser WHERE Name = 'admin'");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(latin.match(stored.first()).hasMatch()) << stored.first().toStdString();
    // A stored time that parses wrongly becomes invalid or far off; 60 seconds leave room for a
    // slow machine.
    EXPECT_LE(qAbs(QDateTime::fromString(stored.first(), format).secsTo(now)), 60);
    // The newest comes first. Sorting plain text gives this order because the format has a fixed
    // width, starts with the year and uses the same digits in each row.
    EXPECT_EQ(table.getRecentUserNames(), (QStringList{"later", "admin", "earlier"}));
}

TEST_F(TableTest, users_add_find_login_and_modify)
{
    KvUserTable table;
    KvUser admin("admin", 0);
    admin.setPassword(KvEquipmentTable::MEncrypt("pw"), 2);
    ASSERT_TRUE(table.addUser(&admin));
    EXPECT_GT(admin.ID, 0);
    // The name is also the search key for finding and deleting the account, so its quotes and %1
    // have to pass through those statements too.
    KvUser sub("o'brien \"%1\"", 1);
    sub.setPassword(KvEquipmentTable::MEncrypt("x"), 1);
    sub.FaceOP = false;
    ASSERT_TRUE(table.addUser(&sub));

    std::unique_ptr<KvUser> found(table.getUser("o'brien \"%1\""));
    ASSERT_TRUE(found);
    // Only FaceOP was cleared before the insert; VehicleOP shows that the other rights keep their
    // default.
    EXPECT_FALSE(found->FaceOP);
    EXPECT_TRUE(found->VehicleOP);
    // This form compares the encrypted password. Like a refused login it gives a null pointer, and
    // the refusal leaves the login counter at 0.
    EXPECT_EQ(table.getUser("admin", KvEquipmentTable::MEncrypt("wrong")), nullptr);
    EXPECT_EQ(KvUser::login("admin", QStringLiteral("wrong"), true, true), nullptr);
    EXPECT_EQ(base("SELECT LoginTimes FROM TUser WHERE Name = 'admin'"), QStringList{"0"});

    // The login takes the typed password (the account was stored in the earlier form).
    KvAccountSecret::setIterations(kTestIterations);
    std::unique_ptr<KvUser> first(KvUser::login("admin", QStringLiteral("pw"), false, true));
    std::unique_ptr<KvUser> second(KvUser::login("admin", QStringLiteral("pw"), true, true));
    KvAccountSecret::setIterations(0);
    ASSERT_TRUE(second);
    // Only the two successful logins are counted; the refused one above is not.
    EXPECT_EQ(second->LoginTimes, 2u);
    EXPECT_TRUE(table.checkPwd(second.get()));
    EXPECT_TRUE(second->AutoLogin);
    EXPECT_FALSE(second->LastLoginTime.isEmpty());

    // checkPwd() holds right after a login but no longer once the password has been changed
    // without a new login. The changed Type is not written: the account is still found as the
    // super user, with type 0.
    second->Password = KvEquipmentTable::MEncrypt("new");
    second->Type = 1;
    EXPECT_TRUE(table.modifyUser(*second));
    std::unique_ptr<KvUser> reread(table.getSuperUser());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->Type, 0);
    EXPECT_FALSE(table.checkPwd(reread.get()));

    // The sub-user list leaves out the super user, hence 1 against 2. The caller owns the records
    // of both lists.
    QList<KvUser *> subs = table.getSubUsers();
    QList<KvUser *> all = table.getAllUsers();
    EXPECT_EQ(subs.size(), 1);
    EXPECT_EQ(all.size(), 2);
    qDeleteAll(subs);
    qDeleteAll(all);
    // The account used last comes first; never-used accounts last.
    EXPECT_EQ(table.getRecentUserNames(), (QStringList{"admin", "o'brien \"%1\""}));
    EXPECT_EQ(table.allUserCount(), 2);

    EXPECT_TRUE(table.deleteUser(QStringLiteral("o'brien \"%1\"")));
    // Deleting an ID that no account has is reported as success, like an update that matches no
    // row.
    EXPECT_TRUE(table.deleteUser(qint64(12345)));
    // Lets deletes that are still queued finish before the accounts are counted.
    barrier();
    EXPECT_EQ(table.allUserCount(), 1);
    // The text follows the account type through the string source: type 0 asks for ID 687, type 2
    // for ID 689.
    EXPECT_EQ(admin.changeTypeToString(), "text687");
    KvUser other("x", 2);
    EXPECT_EQ(other.changeTypeToString(), "text689");
}

TEST_F(TableTest, failing_user_insert_returns_false_and_id_zero)
{
    exec("CREATE TRIGGER refuse_user BEFORE INSERT ON TUser BEGIN SELECT RAISE(ABORT, 'refused'); END");
    KvUser u("nobody", 1);
    // A value from before must not survive a failed insert, or the caller would take 5 for a
    // stored account.
    u.ID = 5;
    EXPECT_FALSE(KvUserTable().addUser(&u));
    EXPECT_EQ(u.ID, 0);
}

// ---------------------------------------------------------------- rights

TEST_F(TableTest, channel_rights_insert_update_read_and_delete)
{
    KvChannelRightTable table;
    auto *r1 = new KvChannelRight;
    r1->initDefaultRight(3, 10);
    // Differs from the defaults in one right, so the check below can tell stored values from
    // values filled in while reading.
    r1->PTZControl = false;
    auto *r2 = new KvChannelRight;
    r2->initSuperRight(3, 11);
    QMap<quint64, KvChannelRight *> rights{{10, r1}, {11, r2}};
    table.InsertChannelRights(rights);
    r2->Playback = false;
    // No row exists for channel 99. An update must not create one, so only channels 10 and 11 are
    // read back.
    auto *ghost = new KvChannelRight;
    ghost->initDefaultRight(3, 99);
    QMap<quint64, KvChannelRight *> updates{{11, r2}, {99, ghost}};
    table.setChannelRights(updates);
    barrier();

    KvUser user("u", 1);
    user.ID = 3;
    // The map is keyed by channel ID and its records belong to the caller. The originals are
    // deleted only after the barrier, when no queued job can still read them.
    QMap<quint64, KvChannelRight *> back = table.getChannelRights(&user);
    ASSERT_EQ(back.keys(), (QList<quint64>{10, 11}));
    EXPECT_FALSE(back[10]->PTZControl);
    EXPECT_TRUE(back[10]->LiveView);
    EXPECT_FALSE(back[11]->Playback);
    qDeleteAll(back);
    qDeleteAll(rights);
    delete ghost;

    table.deleteUserRights(3);
    EXPECT_TRUE(table.getChannelRights(&user).isEmpty());

    // Declared before its children on purpose: locals are destroyed in reverse order, so the
    // children leave the parent first. The other way round, the parent would try to delete objects
    // that live on the stack.
    QObject parent;
    KvChannelRight withParent(&parent);
    // The plain copy takes over the parent as well; the form with a second argument uses that
    // parent instead, here none.
    KvChannelRight copy(withParent);
    EXPECT_EQ(copy.parent(), &parent);
    KvChannelRight reparented(withParent, nullptr);
    EXPECT_EQ(reparented.parent(), nullptr);
}

TEST_F(TableTest, new_channels_give_every_account_all_rights)
{
    KvChannelRecord c1;
    c1.m_id = 21;
    KvChannelRecord c2;
    c2.m_id = 22;
    QList<KvChannelRecord *> channels{&c1, &c2};

    // Without accounts there is nobody to give rights to, so no row may appear.
    KvChannelRightTable::setAccountSource([] { return QList<qint64>(); });
    KvChannelRightTable::InsertForAddChannels(channels, nullptr);
    barrier();
    EXPECT_EQ(base("SELECT count(*) FROM TChannelRight"), QStringList{"0"});

    KvChannelRightTable::setAccountSource([] { return QList<qint64>{1, 2, 3}; });
    QList<QPair<quint64, qint64>> handed;
    KvChannelRightTable::setRightSink([&](quint64 ch, KvChannelRight *r) {
        QMutexLocker l(&hookMutex);
        handed << qMakePair(ch, r->UserID);
        delete r;
    });
    KvChannelRightTable::InsertForAddChannels(channels, nullptr);
    barrier();
    // The eight rights are summed, so 8 means that all of them are set. Sorted by row ID, the
    // result shows that all channels of one account are written before the next account begins.
    EXPECT_EQ(base("SELECT UserID||':'||GroupChannelID||':'||(LiveView+PTZControl+Capture+Record+Playback+DownloadRecord+"
                   "RemoteRecord+LocalPlayBack) FROM TChannelRight ORDER BY ID"),
              (QStringList{"1:21:8", "1:22:8", "2:21:8", "2:22:8", "3:21:8", "3:22:8"}));
    // Three accounts times two channels; the sink is handed one object for each stored row.
    EXPECT_EQ(handed.size(), 6);
}

// ---------------------------------------------------------------- security answers

TEST_F(TableTest, security_answers_keep_their_order_and_text)
{
    KvUserPwdTable table;
    EXPECT_TRUE(table.getSecurityAnswer().isEmpty());
    // An empty list adds nothing, and clearing an empty table does no harm.
    table.setSecurityAnswer({});
    EXPECT_TRUE(table.getSecurityAnswer().isEmpty());
    table.clearData();
    table.setSecurityAnswer({{3, KvEquipmentTable::MEncrypt("it's \"me\"")}, {1, "two"}});
    // A second call appends instead of replacing, so 2 + 1 answers are read. A caller who wants to
    // replace them has to use clearData() first. The order is that of storing, 3, 1, 5, not that
    // of the question IDs.
    table.setSecurityAnswer({{5, "later"}});
    const QList<SecurityAnswer> answers = table.getSecurityAnswer();
    ASSERT_EQ(answers.size(), 3);
    EXPECT_EQ(answers[0].QuestionID, 3);
    EXPECT_EQ(KvEquipmentTable::MDecrypt(answers[0].Answer), "it's \"me\"");
    // Answers are stored as given: the plain "two" comes back plain, so encrypting is left to the
    // caller.
    EXPECT_EQ(answers[1].Answer, "two");
    table.clearData();
    EXPECT_TRUE(table.getSecurityAnswer().isEmpty());
}

// ---------------------------------------------------------------- views and plans

TEST_F(TableTest, views_windows_and_cruise_plans)
{
    KvCruisePlanTable plans;
    KvCruisePlan plan;
    plan.name = "plan 'A'";
    plan.bDefault = true;
    ASSERT_TRUE(plans.addCruisePlan(plan));
    plan.name = "plan B";
    // modCruisePlan() writes the new name but not this flag: the loaded plan is still the default
    // one.
    plan.bDefault = false;
    EXPECT_TRUE(plans.modCruisePlan(plan));
    QList<KvCruisePlan *> planList;
    plans.getCruisePlans(planList);
    ASSERT_EQ(planList.size(), 1);
    EXPECT_EQ(planList[0]->name, "plan B");
    EXPECT_TRUE(planList[0]->bDefault);
    qDeleteAll(planList);

    KvViewTable views;
    KvView free;
    free.name = "free";
    free.screenIndex = 4;
    // Key is the window index, value the channel ID and its stream. The windows are inserted as 4,
    // 0, 2, yet the rows are written in key order 0, 2, 4.
    free.windows.insert(4, {104, 1});
    free.windows.insert(0, {100, 0});
    free.windows.insert(2, {102, 2});
    ASSERT_TRUE(views.addView(free));
    ASSERT_TRUE(views.addViewChs(free));
    EXPECT_EQ(base(QStringLiteral("SELECT VideoIndex FROM TViewChannel WHERE ViewID = %1 ORDER BY ID").arg(free.ID)),
              (QStringList{"0", "2", "4"}));
    KvView step;
    step.name = "step";
    // A view that names a plan is one of its steps and does not appear in getViews(), which lists
    // the free views alone.
    step.cruisePlanID = plan.ID;
    step.time = 30;
    ASSERT_TRUE(views.addView(step));
    KvView none;
    // A view without windows has nothing to write, and that counts as success.
    EXPECT_TRUE(views.addViewChs(none));

    QList<KvView *> freeViews = views.getViews();
    ASSERT_EQ(freeViews.size(), 1);
    EXPECT_EQ(freeViews[0]->name, "free");
    // Loading views leaves their windows empty; getViewChs() fetches those separately for one
    // view.
    EXPECT_TRUE(freeViews[0]->windows.isEmpty());
    // Appends to the list it is given: the free view stays at index 0 and the step follows it.
    views.getViewsEx(freeViews, plan.ID);
    ASSERT_EQ(freeViews.size(), 2);
    EXPECT_EQ(freeViews[1]->time, 30);
    qDeleteAll(freeViews);

    QMap<qlonglong, ViewChInfo> windows;
    // A leftover entry from another view. It is gone after the call, because getViewChs() empties
    // the map first, whereas getViewsEx() adds to its list.
    windows.insert(77, {1, 1});
    views.getViewChs(windows, free.ID);
    ASSERT_EQ(windows.keys(), (QList<qlonglong>{0, 2, 4}));
    EXPECT_EQ(windows[4].chId, 104u);
    free.windows.remove(4);
    // Replaces the whole set of windows: the row of the removed window 4 disappears, the other two
    // stay.
    EXPECT_TRUE(views.modViewChs(free));
    views.getViewChs(windows, free.ID);
    EXPECT_EQ(windows.keys(), (QList<qlonglong>{0, 2}));

    KvView missing;
    missing.ID = 9999;
    EXPECT_TRUE(views.modView(missing));
    EXPECT_TRUE(views.delView(free.ID));
    // Takes the ID of the plan, not of a view, and removes the views that belong to it, here
    // "step".
    views.delViewEx(plan.ID);
    plans.delCruisePlan(plan.ID);
    barrier();
    EXPECT_EQ(base("SELECT count(*) FROM TView"), QStringList{"0"});
    // The window rows go with their view through the template's cascading key.
    EXPECT_EQ(base("SELECT count(*) FROM TViewChannel"), QStringList{"0"});
    EXPECT_EQ(base("SELECT count(*) FROM TCruisePlan"), QStringList{"0"});
}

// Channel IDs and streams are unsigned 64-bit; the default stream of a new
// channel has all bits set and must come back as it went in.
TEST_F(TableTest, view_windows_keep_unsigned_64_bit_values_exact)
{
    // The values surround the point where a signed 64-bit integer ends. INT64_MAX + 1 does not fit
    // into an SQLite integer as a positive number, and stored as a float it would lose its low
    // bits.
    const quint64 values[] = {0, 1, quint64(INT64_MAX), quint64(INT64_MAX) + 1, ~quint64(0) - 1, ~quint64(0)};
    KvViewTable views;
    KvView view;
    view.name = "wide";
    qlonglong window = 0;
    for (quint64 v : values)
        view.windows.insert(window++, {v, ~v});
    // Each window got a value as channel ID and its complement as stream, so both columns meet
    // small and large numbers: 0 is paired with all bits set, INT64_MAX with INT64_MAX + 1.
    ASSERT_TRUE(views.addView(view));
    ASSERT_TRUE(views.addViewChs(view));
    QMap<qlonglong, ViewChInfo> read;
    views.getViewChs(read, view.ID);
    ASSERT_EQ(read.keys(), view.windows.keys());
    for (auto it = view.windows.constBegin(); it != view.windows.constEnd(); ++it) {
        EXPECT_EQ(read[it.key()].chId, it.value().chId) << "window " << it.key();
        EXPECT_EQ(read[it.key()].stream, it.value().stream) << "window " << it.key();
    }
    // Stored as integers, none as a float.
    EXPECT_EQ(base(QStringLiteral("SELECT count(*) FROM TViewChannel WHERE ViewID = %1 AND "
                                  "(typeof(ChID) <> 'integer' OR typeof(ViewChStream) <> 'integer')")
                       .arg(view.ID)),
              QStringList{"0"});
    // The replace path writes the same way.
    view.windows[0] = {~quint64(0), ~quint64(0)};
    ASSERT_TRUE(views.modViewChs(view));
    views.getViewChs(read, view.ID);
    EXPECT_EQ(read[0].chId, ~quint64(0));
    EXPECT_EQ(read[0].stream, ~quint64(0));
}

// ---------------------------------------------------------------- direct login history

TEST_F(TableTest, direct_login_history_marks_the_last_login)
{
    KvDevForCMSLoginTable table;
    // Clearing the mark in an empty table succeeds although no row is changed.
    EXPECT_TRUE(table.clearLastLogin());
    KvDevForCMSLogin a;
    a.IP = "192.0.2.7";
    a.port = 9000;
    a.user = "admin";
    a.password = KvEquipmentTable::MEncrypt("pw");
    a.p2pId = "P2P";
    ASSERT_TRUE(table.addDev(a));
    KvDevForCMSLogin b;
    b.IP = "cam.example";
    ASSERT_TRUE(table.addDev(b));
    // The old mark is cleared before the new one is set, so that no more than one entry is marked
    // as the last login.
    ASSERT_TRUE(table.clearLastLogin());
    b.lastLogin = true;
    ASSERT_TRUE(table.modDev(b));

    QList<KvDevForCMSLogin *> devs;
    table.getDevs(devs);
    ASSERT_EQ(devs.size(), 2);
    EXPECT_FALSE(devs[0]->lastLogin);
    EXPECT_TRUE(devs[1]->lastLogin);
    // Never set in this case, so 3 is the value a new entry starts with.
    EXPECT_EQ(devs[0]->loginPortType, 3);
    EXPECT_EQ(devs[0]->p2pId, "P2P");
    qDeleteAll(devs);
    table.delDev(a.ID);

    KvUserForCMSLoginTable users;
    ASSERT_TRUE(users.addUser("admin"));
    ASSERT_TRUE(users.addUser("it's"));
    ASSERT_TRUE(users.addUser("admin"));
    // The name was added twice without an error, and one call leaves none of it behind. Removing a
    // name that is not stored changes nothing.
    users.delUser("admin");
    users.delUser("not stored");
    EXPECT_EQ(users.getUsers(), QStringList{"it's"});
    EXPECT_EQ(base("SELECT count(*) FROM TDevForCMSLogin"), QStringList{"1"});
}

} // namespace

namespace {

// ---------------------------------------------------------------- earlier client

TEST_F(TableTest, earlier_client_rows_are_copied_with_their_ids)
{
    DataBaseWrap *earlier = DataBaseWrap::getSqlDB("tolva security");
    // The path is set before the first job, so the tables below are created in a file in the
    // fixture's own directory.
    earlier->setDBpath(dbs.dir() + "/earlier.db");
    earlier->sendSqlexec([](kvDataBase *db) {
        for (const char *sql :
             {"CREATE TABLE TDevice(ID INTEGER PRIMARY KEY, Name TEXT, Address TEXT, DeviceID TEXT, IDType INTEGER, Port "
              "INTEGER, User TEXT, Password TEXT, ChannelNum INTEGER, IsVirtualDevice BOOLEAN, FactoryType INTEGER, encode "
              "BOOLEAN, AgreementType TEXT, EquipmentType TEXT, LoginType INTEGER, P2PID TEXT, GroupID INTEGER, "
              "SupportFaceOP BOOLEAN, AnalogNum INTEGER)",
              "CREATE TABLE TGroup(ID INTEGER PRIMARY KEY, Name TEXT, parentID INTEGER)",
              "INSERT INTO TGroup VALUES(1,'root',0)", "INSERT INTO TGroup VALUES(2,'custom',0)",
              "INSERT INTO TGroup VALUES(7,'dev group',0)",
              "CREATE TABLE TGroupChannel(ID INTEGER PRIMARY KEY, Name TEXT, GroupID INTEGER, DeviceID INTEGER, NO INTEGER, "
              "StreamType INTEGER, Reserve2 INTEGER)",
              "INSERT INTO TGroupChannel VALUES(40,'in custom',2,30,0,1,0)",
              "INSERT INTO TGroupChannel VALUES(41,'in device group',7,30,1,0,0)",
              "CREATE TABLE TUser(ID INTEGER PRIMARY KEY, Name TEXT, Password TEXT, Type INTEGER, LoginTimes INTEGER, "
              "LastLoginTime TEXT, DeviceOP INTEGER, GroupOP INTEGER, LogOP INTEGER, EmapOP INTEGER, LocalRecScheOP "
              "INTEGER, AlarmConfig INTEGER, GetReportOP INTEGER, AutoLogin INTEGER, RememberPwd INTEGER, PwdLength "
              "INTEGER, LastLoginPwd TEXT, VehicleOP INTEGER, FaceOP INTEGER)",
              "INSERT INTO TUser(ID,Name,Type,FaceOP) VALUES(9,'old admin',0,0)",
              "INSERT INTO TUser(ID,Name,Type,FaceOP) VALUES(10,'guest',5,1)"})
            ASSERT_TRUE(db->execSql(QLatin1String(sql))) << sql;
        QSqlQuery q(*db->getDB());
        // The stored texts are computed at run time, so they are bound as parameters. The device
        // sits in group 2, the old custom root, to show below how its group is moved.
        q.prepare("INSERT INTO TDevice(ID,Name,User,Password,GroupID,FactoryType) VALUES(30,'old nvr',?,?,2,3)");
        q.addBindValue(KvEquipmentTable::MEncrypt("admin"));
        q.addBindValue(KvEquipmentTable::MEncrypt("old pw"));
        ASSERT_TRUE(q.exec());
    });

    int nextId = 0;
    QList<KvGroupRecord *> groups;
    kvgroupTable().getOldGroups(groups, nextId);
    EXPECT_EQ(groups.size(), 3);
    // One above the highest old ID: 7 + 1. The moved custom group takes this number, and the later
    // steps need the same value.
    EXPECT_EQ(nextId, 8);
    kvgroupTable().addOldGroups(groups, nextId);
    // IDs 1 and 2 are taken by the fixed roots. The old root is not copied, "custom" moves from 2
    // to 8, and "dev group" keeps its 7.
    EXPECT_EQ(base("SELECT ID||':'||Name FROM TGroup ORDER BY ID"),
              (QStringList{"1:All Devices", "2:customgroup", "7:dev group", "8:custom"}));

    QList<KvDeviceRecord *> devices;
    KvEquipmentTable().getOldDevices(devices);
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0]->m_password, "old pw");
    // The older table has no such columns, so the loaded record carries the default media port and
    // login port type.
    EXPECT_EQ(devices[0]->m_mediaPort, 9000);
    EXPECT_EQ(devices[0]->m_loginPortType, 3);
    KvEquipmentTable().addOldDevices(devices, nextId);
    // The device keeps its ID 30 but follows its group from 2 to 8. The groups therefore have to
    // be copied first, as that step settles the new number.
    EXPECT_EQ(base("SELECT ID||':'||GroupID FROM TDevice"), QStringList{"30:8"});

    QList<KvChannelRecord *> channels;
    kvgroupChTable().getOldChannels(channels);
    ASSERT_EQ(channels.size(), 2);
    EXPECT_EQ(channels[0]->m_previewFishEyeMode, 41);
    // Made through the hook because the table may delete nodes of this list. Its ID equals that of
    // the first old channel, which comes earlier in the list and is stored first. The pointer must
    // not be used after the call.
    KvChannelRecord *clash = KvDbHooks::newChannel();
    clash->m_id = 40;
    channels << clash;
    kvgroupChTable().addOldChannels(channels, nextId);
    // The node whose ID is already stored is dropped from the list and deleted.
    EXPECT_EQ(channels.size(), 2);
    // Channel 40 moves along to group 8, while 41 stays in group 7, whose ID was free.
    EXPECT_EQ(base("SELECT ID||':'||GroupID FROM TGroupChannel ORDER BY ID"), (QStringList{"40:8", "41:7"}));

    QList<KvUser *> users;
    KvUserTable().getAllOldUsers(users);
    // Only the account of type 0 is taken over; "guest" with type 5 is left out. FaceOP keeps its
    // stored 0, while UploadCloudOP, which the older table lacks, is granted.
    ASSERT_EQ(users.size(), 1);
    EXPECT_FALSE(users[0]->FaceOP);
    EXPECT_TRUE(users[0]->UploadCloudOP);
    KvUserTable().addAllOldUsers(users);
    EXPECT_EQ(base("SELECT ID||':'||Name FROM TUser"), QStringList{"9:old admin"});

    // Needs both lists as they stand after the copying: one account times the two channels left
    // gives two rows.
    KvChannelRightTable().InsertOldForAddChannels(channels, users);
    EXPECT_EQ(base("SELECT count(*) FROM TChannelRight WHERE UserID = 9"), QStringList{"2"});
    qDeleteAll(channels);
    qDeleteAll(users);
    // The connection is known by name beyond this case, and its file lies in the fixture's
    // directory, so it is given up before that directory goes away.
    DataBaseWrap::releaseDB("tolva security");
}

} // namespace
