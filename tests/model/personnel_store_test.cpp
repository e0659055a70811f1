// The personnel and fill-check stores against a real encrypted "base"
// database: values bound (quotes, non-Latin text, ids past 32 bits), batches
// that go back whole on a failure, and queued jobs that never write into the
// caller's objects from the worker.
#include "DbTestSupport.h"
#include "KvTestSupport.h"
#include "KvNumberedTexts.h"
#include "KvPersonManagementModel.h"
#include "KvPersonnelManagementTable.h"
#include "kvPersonelFillCheckTable.h"
#include "ModelTesterGuard.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A generous bound for the worker's answer on a loaded machine.
constexpr int kAnswerLimitMs = 20000;
// The low 32 bits of this value are just 5, so a cut to 32 bits would still give a valid-looking
// id; comparing the full value is what exposes the loss.
constexpr qint64 kBigFace = (qint64(1) << 40) + 5;   // past 32 bits
// Cut to 32 bits this becomes 7, which the read-back test uses as the id of a device that must
// have no rows.
constexpr qint64 kBigDevice = (qint64(1) << 33) + 7; // past 32 bits
// The single quote would end an SQL literal early if the text were pasted into a statement, so
// reading it back unchanged shows that it was bound.
const QString kQuoted = QStringLiteral("O'Brien \"Jr\"; DROP TABLE x; --");
const QString kNonLatin = QStringLiteral("Ж漢字 ناهید");

class PersonnelStoreTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs its statements
    // without open databases.
    void SetUp() override { ASSERT_TRUE(m_db.ok()); }

    // Each row comes back as one string with its columns joined by single spaces. Ordering by ID
    // makes positions predictable: rows.at(0) is the row with the lowest id.
    static QStringList people()
    {
        return dbtest::baseRows("SELECT ID, FACENAME, DeviceID, FACEID FROM TPersonnelManagement ORDER BY ID");
    }
    // Remark is the last column, so a row with an empty remark ends in a blank. Expected strings
    // have to keep that blank.
    static QStringList fillChecks()
    {
        return dbtest::baseRows(
            "SELECT ID, personID, MainType, SubType, StartTime, EndTime, Remark FROM TAttendanceFillCheck ORDER BY ID");
    }
    // The caller owns the result. The id is not set here: the tests count on 0 meaning "not stored
    // yet", and set it by hand when the object has to stand for an existing row.
    static KvPersonData *person(const QString &name, qint64 device, qint64 face)
    {
        auto *p = new KvPersonData;
        p->faceName = name;
        p->deviceId = device;
        p->faceId = face;
        p->grpId = 3;
        p->age = 30;
        return p;
    }
    // Waits for every job handed to the worker so far (the worker runs
    // them in order).
    static void drainWorker() { dbtest::baseRows("SELECT 1"); }

    // gtest builds a new fixture object for each test, so this member is constructed and destroyed
    // once per test, and its ok() state belongs to that test alone.
    dbtest::Databases m_db;
};

// Makes SQLite refuse the rows that match the condition. RAISE(ABORT) undoes only the statement
// that failed and leaves an open transaction open, so taking back earlier statements is up to the
// store. The trigger name is fixed: a second call on the same database needs a DROP TRIGGER first.
// The function returns void because ASSERT_EQ requires it, and a failed assertion leaves only this
// helper, not the calling test.
void createTrigger(const QString &event, const QString &table, const QString &when)
{
    ASSERT_EQ(dbtest::baseRows(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 WHEN %3 "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                   .arg(event, table, when)),
              QStringList());
}

// The caller owns the record. The subtype is text that looks like a number on purpose: a numeric
// conversion on the way through the table could turn "1.0" into "1" or 1.
FillCheckInfo *fillCheck(int personId, const QString &main, const QString &remark)
{
    auto *f = new FillCheckInfo;
    f->personId = personId;
    f->mainType = main;
    f->subType = QStringLiteral("1.0");
    f->startTime = QStringLiteral("2024-03-04 08:00:00");
    f->endTime = QStringLiteral("2024-03-05 17:30:00");
    f->remark = remark;
    return f;
}

// Records of the id each person carried when the answer was handled.
class AddReceiver : public QObject {
public:
    QList<KvPersonData *> watched;
    QList<int> idsAtAnswer;
    QList<int> operations;
    QList<bool> results;
    QStringList texts;

protected:
    // The type check has to come before the cast, since only this event type is known to be a
    // QDataBaseEvent. The watched persons are read during delivery, so they must still be alive at
    // that moment.
    void customEvent(QEvent *event) override
    {
        if (event->type() != kPersonnelLoadedEvent)
            return;
        auto *e = static_cast<QDataBaseEvent *>(event);
        operations << e->operation();
        results << e->result();
        texts << e->text();
        // Ids are appended in the order of the watched list, one per person and answer; with three
        // persons and one answer the list holds three ids.
        for (KvPersonData *p : watched)
            idsAtAnswer << p->id;
    }
};

// The ids are checked directly after the adds, without draining the worker or handling events, so
// addFillCheckInfos has to fill them in before it returns. The record of person 10 is there to
// show that the query filters by person.
TEST_F(PersonnelStoreTest, fill_checks_round_trip_bound_texts_and_append_after_what_the_list_holds)
{
    std::unique_ptr<FillCheckInfo> a(fillCheck(9, kQuoted, kNonLatin));
    std::unique_ptr<FillCheckInfo> b(fillCheck(9, QStringLiteral("Sick"), QString()));
    std::unique_ptr<FillCheckInfo> other(fillCheck(10, QStringLiteral("Trip"), QString()));
    kvPersonelFillCheckTable::addFillCheckInfos(a.get());
    kvPersonelFillCheckTable::addFillCheckInfos(b.get());
    kvPersonelFillCheckTable::addFillCheckInfos(other.get());
    ASSERT_GT(a->id, 0);
    ASSERT_GT(b->id, a->id);

    // The placeholder stays at index 0, so the two records of person 9 land at 1 and 2 and the
    // size becomes 3. A getter that cleared the list first would give 2.
    QList<FillCheckInfo *> list{new FillCheckInfo}; // already holds one record
    kvPersonelFillCheckTable::getFillCheckInfos(list, 9);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(1)->id, a->id);
    EXPECT_EQ(list.at(1)->personId, 9);
    EXPECT_EQ(list.at(1)->mainType, kQuoted);
    EXPECT_EQ(list.at(1)->subType, QStringLiteral("1.0")); // a name, never a number
    EXPECT_EQ(list.at(1)->remark, kNonLatin);
    EXPECT_EQ(list.at(1)->startTime, QStringLiteral("2024-03-04 08:00:00"));
    EXPECT_EQ(list.at(1)->endTime, QStringLiteral("2024-03-05 17:30:00"));
    EXPECT_EQ(list.at(1)->checkState, 0);
    EXPECT_EQ(list.at(2)->id, b->id);

    // A person without records leaves the list as it was.
    kvPersonelFillCheckTable::getFillCheckInfos(list, 77);
    EXPECT_EQ(list.size(), 3);
    // The caller owns what the getter appended as well as the placeholder, while a, b and other
    // are separate objects freed by their own pointers.
    qDeleteAll(list);
}

TEST_F(PersonnelStoreTest, edited_records_keep_their_rows_and_a_delete_removes_only_its_own)
{
    std::unique_ptr<FillCheckInfo> a(fillCheck(1, QStringLiteral("A"), QString()));
    std::unique_ptr<FillCheckInfo> b(fillCheck(1, QStringLiteral("B"), QString()));
    kvPersonelFillCheckTable::addFillCheckInfos(a.get());
    kvPersonelFillCheckTable::addFillCheckInfos(b.get());
    // The id is kept aside because the record is destroyed before the expected rows are built.
    const int aId = a->id;

    // The queued update works from a copy: the record may go right away.
    a->remark = kNonLatin;
    a->mainType = QStringLiteral("Leave");
    kvPersonelFillCheckTable::modifyFillCheckInfo({a.get()});
    // Destroying the record before the worker is drained means a job that kept the pointer could
    // read freed memory instead of the edited texts.
    a.reset();
    drainWorker();
    // Only the first row may change. The second still carries its old type and ends in the blank
    // left by its empty remark.
    EXPECT_EQ(fillChecks(), (QStringList{QStringLiteral("%1 1 Leave 1.0 2024-03-04 08:00:00 2024-03-05 17:30:00 %2")
                                             .arg(aId)
                                             .arg(kNonLatin),
                                         QStringLiteral("%1 1 B 1.0 2024-03-04 08:00:00 2024-03-05 17:30:00 ")
                                             .arg(b->id)}));

    // The delete removes the row but does not free the record: b is used again below and is still
    // owned by its unique_ptr.
    kvPersonelFillCheckTable::deleteFillCheckInfo({b.get()});
    EXPECT_EQ(fillChecks().size(), 1);
    // The blank after the number makes the match exact; without it id 1 would also match a row
    // with id 10.
    EXPECT_TRUE(fillChecks().first().startsWith(QString::number(aId) + ' '));
    // Its row is gone already: nothing else goes, the record stays valid.
    kvPersonelFillCheckTable::deleteFillCheckInfo({b.get()});
    EXPECT_EQ(fillChecks().size(), 1);
    EXPECT_EQ(b->mainType, QStringLiteral("B"));
}

TEST_F(PersonnelStoreTest, refused_fill_check_insert_leaves_the_record_unstored)
{
    // The condition matches just this person's rows, so the refusal comes from the database while
    // the statement itself is well formed.
    createTrigger("INSERT", "TAttendanceFillCheck", "NEW.personID = 5");
    std::unique_ptr<FillCheckInfo> f(fillCheck(5, QStringLiteral("A"), QString()));
    kvPersonelFillCheckTable::addFillCheckInfos(f.get());
    EXPECT_EQ(f->id, 0);
    EXPECT_TRUE(fillChecks().isEmpty());
}

// New ids reach the records on the application's thread before the answer
// is handled; one refused row fails the batch but not the other rows.
TEST_F(PersonnelStoreTest, added_persons_take_their_ids_before_the_answer_and_a_refused_row_is_reported)
{
    // Only the middle one of the three persons matches, so the batch has a good row both before
    // and after the failure.
    createTrigger("INSERT", "TPersonnelManagement", "NEW.FACENAME = 'refused'");
    std::unique_ptr<KvPersonData> a(person(kQuoted, kBigDevice, kBigFace));
    std::unique_ptr<KvPersonData> refused(person(QStringLiteral("refused"), kBigDevice, 2));
    std::unique_ptr<KvPersonData> c(person(kNonLatin, kBigDevice, 3));
    AddReceiver receiver;
    receiver.watched = {a.get(), refused.get(), c.get()};
    KvPersonnelManagementTable::addPersonnels({a.get(), refused.get(), c.get()}, &receiver);
    EXPECT_EQ(a->id, 0); // not written from the worker
    drainWorker();
    // The insert has run by now, but the id is still 0: it travels back as a posted event, and no
    // events have been handled on this thread yet.
    EXPECT_EQ(a->id, 0);
    QCoreApplication::sendPostedEvents(); // the id writer, then the answer it posts
    QCoreApplication::sendPostedEvents(&receiver);

    // One answer covers the whole batch. Its result is false as soon as one row was refused, and
    // its text is the device id in full, 8589934599 rather than 7.
    ASSERT_EQ(receiver.operations, QList<int>{DBOperationCode::AddSeveral});
    EXPECT_EQ(receiver.results, QList<bool>{false});
    EXPECT_EQ(receiver.texts, QStringList{QString::number(kBigDevice)});
    const QStringList rows = people();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0), QStringLiteral("%1 %2 %3 %4").arg(a->id).arg(kQuoted).arg(kBigDevice).arg(kBigFace));
    EXPECT_EQ(rows.at(1), QStringLiteral("%1 %2 %3 3").arg(c->id).arg(kNonLatin).arg(kBigDevice));
    // The 0 in the middle shows that ids are matched to their own records. Handing out the two new
    // ids in sequence would have given the refused person the id of the third.
    EXPECT_EQ(receiver.idsAtAnswer, (QList<int>{a->id, 0, c->id}));
    EXPECT_GT(a->id, 0);
    EXPECT_EQ(refused->id, 0);
}

// Both the person and the receiver are deleted while the job may still be waiting or running. The
// row must be stored all the same, and handling the posted events must touch neither object.
TEST_F(PersonnelStoreTest, add_answer_for_records_and_receiver_gone_is_dropped)
{
    auto *receiver = new AddReceiver;
    auto *p = person(QStringLiteral("a"), 1, 1);
    KvPersonnelManagementTable::addPersonnels({p}, receiver);
    delete p;
    delete receiver;
    drainWorker();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(people().size(), 1);
}

// A statement failing midway leaves the table as it was: the deletes and
// updates that ran before it go back, and no added record takes an id.
TEST_F(PersonnelStoreTest, reconcile_goes_back_whole_when_a_statement_fails)
{
    // Each case fails at a different depth. With the refused update only the delete has gone
    // through; with the refused insert the delete and the rename to "fine" have gone through as
    // well.
    struct Case {
        const char *name;
        const char *event; // what the trigger refuses
        const char *when;
        const char *editedName;
        const char *addedName;
    };
    const Case cases[] = {
        {"refused update", "UPDATE", "NEW.FACENAME = 'bad'", "bad", "new"},
        {"refused insert", "INSERT", "NEW.FACENAME = 'bad'", "fine", "bad"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous pass leaves its "after" row and its trigger behind. Both have to go, or the
        // fixed ids would meet a stale row and creating the trigger again would fail on its name.
        dbtest::baseRows("DELETE FROM TPersonnelManagement");
        dbtest::baseRows("DROP TRIGGER IF EXISTS refuse");
        // The row "kept" is passed in none of the three lists, so it must survive whether the call
        // succeeds or fails.
        dbtest::baseRows("INSERT INTO TPersonnelManagement (ID, FACENAME, DeviceID, FACEID) VALUES "
                         "(1, 'gone', 7, 1), (2, 'kept', 7, 2), (3, 'edited', 7, 3)");
        // The snapshot is taken before the call so that the comparison covers ids, names, device
        // ids and face ids of all three rows at once.
        const QStringList before = people();
        createTrigger(QLatin1String(c.event), QStringLiteral("TPersonnelManagement"), QLatin1String(c.when));

        std::unique_ptr<KvPersonData> gone(person(QStringLiteral("gone"), 7, 1));
        gone->id = 1;
        std::unique_ptr<KvPersonData> edited(person(QLatin1String(c.editedName), 7, 3));
        // The id names the row to update; the added person below keeps 0 because it has no row
        // yet.
        edited->id = 3;
        std::unique_ptr<KvPersonData> added(person(QLatin1String(c.addedName), 7, 4));
        // In the second case row 1 is deleted and row 3 renamed before the insert of "bad" aborts;
        // afterwards the table must again read gone, kept, edited.
        EXPECT_FALSE(KvPersonnelManagementTable::updataPerSonnelInfo({added.get()}, {edited.get()}, {gone.get()}));
        EXPECT_EQ(people(), before);
        EXPECT_EQ(added->id, 0);
        // The connection is usable again: no transaction was left open.
        EXPECT_EQ(dbtest::baseRows("INSERT INTO TPersonnelManagement (FACENAME) VALUES ('after')"), QStringList());
    }
}

TEST_F(PersonnelStoreTest, reconcile_deletes_updates_and_inserts_with_64_bit_ids)
{
    // Nothing to do counts as success, not as a failure.
    EXPECT_TRUE(KvPersonnelManagementTable::updataPerSonnelInfo({}, {}, {}));
    // QString::arg replaces every occurrence of the lowest placeholder, so the first call fills
    // both device columns and the second fills the face id.
    dbtest::baseRows(QStringLiteral("INSERT INTO TPersonnelManagement (ID, FACENAME, DeviceID, FACEID) VALUES "
                                    "(1, 'gone', %1, 1), (2, 'old', %1, %2)")
                         .arg(kBigDevice)
                         .arg(kBigFace));
    std::unique_ptr<KvPersonData> gone(person(QStringLiteral("gone"), kBigDevice, 1));
    gone->id = 1;
    std::unique_ptr<KvPersonData> edited(person(kNonLatin, kBigDevice, kBigFace));
    edited->id = 2;
    std::unique_ptr<KvPersonData> added(person(kQuoted, kBigDevice, kBigFace + 1));
    ASSERT_TRUE(KvPersonnelManagementTable::updataPerSonnelInfo({added.get()}, {edited.get()}, {gone.get()}));
    // Ids 1 and 2 were taken by the rows inserted above, so a larger id shows that the person got
    // a new row instead of overwriting one.
    ASSERT_GT(added->id, 2);
    EXPECT_EQ(people(), (QStringList{QStringLiteral("2 %1 %2 %3").arg(kNonLatin).arg(kBigDevice).arg(kBigFace),
                                     QStringLiteral("%1 %2 %3 %4")
                                         .arg(added->id)
                                         .arg(kQuoted)
                                         .arg(kBigDevice)
                                         .arg(kBigFace + 1)}));

    // Read back by the 64-bit device id, keyed by the 64-bit face id; a
    // device without rows leaves the map as it was.
    auto map = std::make_shared<KvPersonMap>();
    // Two requests give two replies. The second asks for device 7, the low half of the real id,
    // and must find nothing, yet its reply still reports success.
    dbtest::Receiver receiver;
    KvPersonnelManagementTable::getAllPerSonnelsByDevID(map, &receiver, quint64(kBigDevice), nullptr);
    KvPersonnelManagementTable::getAllPerSonnelsByDevID(map, &receiver, quint64(kBigDevice & 0xffffffff), nullptr);
    ASSERT_TRUE(receiver.waitFor(2, kAnswerLimitMs));
    EXPECT_TRUE(receiver.replies.at(1).result);
    // Had the second request matched on 32 bits or cleared the map, the keys would differ. Both
    // face ids need more than 32 bits, so they also prove the key type.
    ASSERT_EQ(map->keys(), (QList<qint64>{kBigFace, kBigFace + 1}));
    EXPECT_EQ(map->value(kBigFace)->faceName, kNonLatin);
    EXPECT_EQ(map->value(kBigFace)->deviceId, kBigDevice);
    // The map holds plain pointers, so releasing the shared map would not free the persons in it.
    qDeleteAll(*map);
}

TEST_F(PersonnelStoreTest, single_and_queued_updates_write_copies_and_delete_all_reports_its_result)
{
    dbtest::baseRows("INSERT INTO TPersonnelManagement (ID, FACENAME, DeviceID, FACEID) VALUES "
                     "(1, 'a', 7, 1), (2, 'b', 7, 2)");
    std::unique_ptr<KvPersonData> a(person(kQuoted, 7, 1));
    a->id = 1;
    KvPersonnelManagementTable::modifyPersonnel(a.get());
    EXPECT_EQ(people().first(), QStringLiteral("1 %1 7 1").arg(kQuoted));

    auto *b = person(kNonLatin, 7, 2);
    b->id = 2;
    KvPersonnelManagementTable::modifyPersonnels({b});
    delete b; // the job took a copy
    drainWorker();
    EXPECT_EQ(people().last(), QStringLiteral("2 %1 7 2").arg(kNonLatin));

    EXPECT_TRUE(KvPersonnelManagementTable::delAllPerSonnels());
    EXPECT_TRUE(people().isEmpty());
    // With the table gone the delete statement cannot run, which is a simple way to make the call
    // report failure.
    dbtest::baseRows("DROP TABLE TPersonnelManagement");
    EXPECT_FALSE(KvPersonnelManagementTable::delAllPerSonnels());
}

// Face ids past 32 bits survive the device's JSON, the comparison and the table.
TEST_F(PersonnelStoreTest, person_list_keeps_64_bit_face_ids_of_the_device)
{
    // The first id arrives as a JSON number and the second as text, and both must give the full
    // value. A JSON double holds whole numbers exactly up to 2^53, so 2^40 + 5 loses nothing.
    KvPersonManagementModel model;
    QSignalSpy finished(&model, &KvPersonManagementModel::SaveFaceInfoFinished);
    model.AddPersonInfo({QJsonObject{{"Id", kBigFace}, {"Name", kNonLatin}},
                         QJsonObject{{"Id", QString::number(kBigFace + 1)}, {"Name", "as text"}}},
                        quint64(kBigDevice));
    // The count is checked first because QSignalSpy::wait only sees signals emitted after it is
    // called; a save that had already finished would otherwise run into the time limit.
    ASSERT_TRUE(finished.size() > 0 || finished.wait(kvtest::deadlineMs(kAnswerLimitMs)));
    ASSERT_NE(model.getPersonInfo(kBigFace), nullptr);
    EXPECT_EQ(model.getPersonInfo(kBigFace)->faceName, kNonLatin);
    // The masked id is 5. Finding a person under it would mean the key had been cut to 32 bits.
    EXPECT_EQ(model.getPersonInfo(kBigFace & 0xffffffff), nullptr);
    EXPECT_EQ(model.getFaceInfo(kBigFace).value("Name").toString(), kNonLatin);
    const QStringList rows = people();
    ASSERT_EQ(rows.size(), 2);
    // The blank before the device id is part of the match, so the number has to match from its
    // first digit. The row id and the name are left open here.
    EXPECT_TRUE(rows.at(0).endsWith(QStringLiteral(" %1 %2").arg(kBigDevice).arg(kBigFace))) << rows.at(0).toStdString();
    EXPECT_TRUE(rows.at(1).endsWith(QStringLiteral(" %1 %2").arg(kBigDevice).arg(kBigFace + 1))) << rows.at(1).toStdString();
}

TEST_F(PersonnelStoreTest, person_list_columns_flags_and_header_summary)
{
    // The source is static and so shared by all models of this class; it is taken away again at
    // the end so that later tests do not see it.
    KvPersonManagementModel::setGroupNameSource([](DeviceIteminfo *, int group) {
        return group == 2 ? QStringLiteral("Staff") : QString();
    });
    kvtest::loadNumberedTexts();
    KvPersonManagementModel model;
    ModelTesterGuard guard(&model);
    QSignalSpy finished(&model, &KvPersonManagementModel::SaveFaceInfoFinished);
    QSignalSpy summary(&model, &KvPersonManagementModel::checkstatetoheadview);
    model.analyseDataChange();
    EXPECT_EQ(summary.last().at(0).toInt(), 0); // empty list
    model.AddPersonInfo({QJsonObject{{"Id", 1}, {"Name", "a"}, {"GrpId", 2}, {"Sex", 0}, {"Age", 41},
                                     {"IdCode", "X1"}, {"Phone", "555"}},
                         QJsonObject{{"Id", 2}, {"Name", "b"}, {"GrpId", 9}, {"Sex", 7}}},
                        7);
    ASSERT_TRUE(finished.size() > 0 || finished.wait(kvtest::deadlineMs(kAnswerLimitMs)));
    ASSERT_EQ(model.columnCount(), 9);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral(" "));
    // Column 0 has a blank title and is checked on its own, so the list starts at column 1: column
    // 3 takes titles.at(2), which is "T2358".
    const QList<int> titles{154, 717, 2358, 941, 942, 947, 946, 760};
    for (int c = 1; c < 9; ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), QStringLiteral("T%1").arg(titles.at(c - 1))) << c;

    // No device open: no group name, whatever the group.
    EXPECT_EQ(model.index(0, 3).data().toString(), QString());
    // Any non-null address can stand for an open device here, because the group source ignores its
    // device argument. Nothing may read through this pointer as a DeviceIteminfo.
    int device = 0;
    model.setCurDevice(reinterpret_cast<DeviceIteminfo *>(&device));
    // An invalid QVariant means the cell must return no data at all, which differs from an empty
    // string. The second person leaves out age, code and phone, giving 0 and two empty texts;
    // group 9 has no name, and sex 7 falls to the same text as any value the model does not treat
    // as 0.
    const QVariant expected[2][9] = {
        {QVariant(), 1, "a", "Staff", "T926", 41, "X1", "555", QVariant()},
        {QVariant(), 2, "b", "", "T927", 0, "", "", QVariant()},
    };
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 9; ++column) {
            SCOPED_TRACE(QStringLiteral("%1,%2").arg(row).arg(column).toStdString());
            const QModelIndex i = model.index(row, column);
            if (expected[row][column].isValid())
                EXPECT_EQ(i.data().toString(), expected[row][column].toString());
            else
                EXPECT_FALSE(i.data().isValid());
            // 132 is Qt::AlignCenter (128 + 4). The flags are 33 for enabled and selectable (32 +
            // 1), and 49 in the first column, which can also be ticked (+ 16).
            EXPECT_EQ(i.data(Qt::TextAlignmentRole).toInt(), 132);
            EXPECT_EQ(int(model.flags(i)), column == 0 ? 49 : 33);
        }
    }

    // Both calls report true but must not tick the row: the first uses the wrong role, the second
    // carries no value.
    EXPECT_TRUE(model.setData(model.index(0, 0), 2, Qt::EditRole));
    EXPECT_TRUE(model.setData(model.index(0, 0), QVariant(), Qt::CheckStateRole));
    EXPECT_EQ(model.getRowPersonInfo(0)->checkState, 0);
    EXPECT_TRUE(model.setData(model.index(0, 0), 2, Qt::CheckStateRole));
    // The summary uses the Qt::CheckState numbers: 1 while some rows are ticked, 2 once all are, 0
    // for none. Here one row of two is ticked.
    EXPECT_EQ(summary.last().at(0).toInt(), 1);
    EXPECT_TRUE(model.setData(model.index(1, 0), 2, Qt::CheckStateRole)); // the last unticked row
    EXPECT_EQ(summary.last().at(0).toInt(), 2);
    EXPECT_TRUE(model.setData(model.index(0, 0), 0, Qt::CheckStateRole));
    EXPECT_EQ(summary.last().at(0).toInt(), 1);
    KvPersonManagementModel::setGroupNameSource(nullptr);
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

} // namespace
