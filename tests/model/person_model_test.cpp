// The person list against a real personnel table in a temporary "base"
// database: a device's faces update, insert and delete its stored rows and
// leave other devices' rows alone.
#include "DbTestSupport.h"
#include "KvPersonManagementModel.h"
#include "KvTestSupport.h"
#include "ModelTesterGuard.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

constexpr quint64 kDevice = 7;
constexpr quint64 kOtherDevice = 8;

class PersonModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok());
        ASSERT_EQ(dbtest::baseRows(
                      "CREATE TABLE IF NOT EXISTS TPersonnelManagement (ID INTEGER PRIMARY KEY AUTOINCREMENT, FACENAME TEXT, "
                      "GRPID INTEGER, SEX INTEGER, AGE INTEGER, IDCODE TEXT, PHONE TEXT, FEATURE TEXT, "
                      "FTVERION INTEGER, DeviceID INTEGER, FACEID INTEGER)"),
                  QStringList());
        ASSERT_EQ(dbtest::baseRows("CREATE TABLE IF NOT EXISTS TAttendanceFillCheck (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                   "personID INTEGER, StartTime TEXT, EndTime TEXT, MainType TEXT, "
                                   "SubType TEXT, Remark TEXT)"),
                  QStringList());
    }
    static void store(int id, const char *name, quint64 device, int faceId)
    {
        dbtest::baseRows(QStringLiteral("INSERT INTO TPersonnelManagement (ID, FACENAME, GRPID, SEX, AGE, IDCODE, "
                                        "PHONE, FEATURE, FTVERION, DeviceID, FACEID) VALUES (%1, '%2', 0, 0, 30, "
                                        "'', '', '', 1, %3, %4)")
                             .arg(id)
                             .arg(QLatin1String(name))
                             .arg(device)
                             .arg(faceId));
    }
    static QStringList rows()
    {
        return dbtest::baseRows("SELECT ID, FACENAME, DeviceID, FACEID, PHONE FROM TPersonnelManagement ORDER BY ID");
    }
    static QJsonObject face(int id, const QString &name, const QString &phone = QString())
    {
        return QJsonObject{{"Id", id}, {"Name", name}, {"Age", 40}, {"Sex", 1}, {"Phone", phone}, {"GrpId", 2}};
    }
    // Delivers the worker's answers to the reads asked for so far: a blocking
    // job on the same worker returns only after them.
    static void deliverAnswers(QObject *model)
    {
        dbtest::baseRows("SELECT 1");
        QCoreApplication::sendPostedEvents(model);
    }
    // Lets the worker's answer arrive; true when the comparison finished.
    static bool compared(QSignalSpy &finished) { return finished.size() > 0 || finished.wait(kvtest::deadlineMs(5000)); }

    dbtest::Databases m_db;
};

TEST_F(PersonModelTest, device_without_faces_deletes_only_its_own_stored_rows)
{
    store(1, "a", kDevice, 11);
    store(2, "b", kDevice, 12);
    store(3, "c", kDevice, 13);
    store(4, "other", kOtherDevice, 11);
    KvPersonManagementModel model;
    ModelTesterGuard guard(&model);
    QSignalSpy finished(&model, &KvPersonManagementModel::SaveFaceInfoFinished);
    model.AddPersonInfo({}, kDevice);
    ASSERT_TRUE(compared(finished));
    EXPECT_EQ(rows(), QStringList{"4 other 8 11 "});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

TEST_F(PersonModelTest, stored_faces_update_in_place_and_new_faces_take_new_rows)
{
    store(5, "old name", kDevice, 21);
    store(6, "gone", kDevice, 22);
    store(7, "other", kOtherDevice, 21);
    dbtest::baseRows("INSERT INTO TAttendanceFillCheck (personID, StartTime) VALUES (5, '08:00')");
    KvPersonManagementModel model;
    ModelTesterGuard guard(&model);
    QSignalSpy finished(&model, &KvPersonManagementModel::SaveFaceInfoFinished);
    QSignalSpy summary(&model, &KvPersonManagementModel::checkstatetoheadview);
    // Two faces share Id 23: both show, only the later is indexed and written.
    model.AddPersonInfo({face(21, "New Name", "555"), face(23, "first"), face(23, "second")}, kDevice);
    EXPECT_EQ(model.rowCount(), 3);
    ASSERT_TRUE(compared(finished));
    const QStringList after = rows();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.at(0), QStringLiteral("5 New Name 7 21 555"));
    EXPECT_EQ(after.at(1), QStringLiteral("7 other 8 21 "));
    EXPECT_TRUE(after.at(2).endsWith(QStringLiteral(" second 7 23 "))) << after.at(2).toStdString();
    EXPECT_EQ(model.getPersonInfo(21)->id, 5);
    EXPECT_EQ(QString::number(model.getPersonInfo(23)->id), after.at(2).section(' ', 0, 0));
    EXPECT_EQ(model.getPersonInfo(23)->faceName, QStringLiteral("second"));
    EXPECT_EQ(model.getPersonInfo(21)->fillChecks.size(), 1);
    EXPECT_EQ(model.getFaceInfo(21).value("Phone").toString(), QStringLiteral("555"));
    EXPECT_TRUE(model.getFaceInfo(99).isEmpty());
    EXPECT_EQ(model.getPersonInfo(99), nullptr);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(summary.last().at(0).toInt(), 0);
    EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("New Name"));
    EXPECT_EQ(model.index(2, 1).data().toInt(), 3);
    EXPECT_EQ(model.index(0, 5).data().toInt(), 40);
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

TEST_F(PersonModelTest, name_filter_ignores_case_and_ticks_select_the_export)
{
    KvPersonManagementModel model;
    ModelTesterGuard guard(&model);
    QSignalSpy finished(&model, &KvPersonManagementModel::SaveFaceInfoFinished);
    model.AddPersonInfo({face(1, "Anna SMITH"), face(2, "bob"), face(3, "Smithers")}, kDevice);
    ASSERT_TRUE(compared(finished));
    EXPECT_EQ(model.getPersonMap("smith").keys(), (QList<qint64>{1, 3}));
    EXPECT_EQ(model.getPersonMap(QString()).size(), 3);

    QSignalSpy summary(&model, &KvPersonManagementModel::checkstatetoheadview);
    model.oncheckstatechange(Qt::Checked);
    EXPECT_TRUE(summary.isEmpty());
    EXPECT_EQ(model.getCheckPersonInfo().size(), 3);
    EXPECT_EQ(model.getCheckPersonInfo().first(), model.getRowPersonInfo(0));
    EXPECT_TRUE(model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(summary.last().at(0).toInt(), 1);
    EXPECT_EQ(model.getCheckPersonInfo().size(), 2);
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

// Persons cleared while the database was still reading must not be compared
// (they are deleted): the late answer writes nothing.
TEST_F(PersonModelTest, answer_after_clear_is_dropped_and_writes_nothing)
{
    store(1, "keep", kDevice, 31);
    KvPersonManagementModel model;
    ModelTesterGuard guard(&model);
    QSignalSpy finished(&model, &KvPersonManagementModel::SaveFaceInfoFinished);
    model.AddPersonInfo({face(32, "new")}, kDevice);
    model.ClearAllFaceInfo();
    EXPECT_EQ(model.getPersonInfo(32), nullptr);
    deliverAnswers(&model);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(rows(), QStringList{"1 keep 7 31 "});
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

// A refused write writes nothing and empties the table; a person a page took
// before the answer stays valid until the table is refilled.
TEST_F(PersonModelTest, failed_write_empties_the_table_and_keeps_the_persons_until_the_next_refill)
{
    store(1, "old", kDevice, 41);
    ASSERT_EQ(dbtest::baseRows("CREATE TRIGGER refuse_inserts BEFORE INSERT ON TPersonnelManagement "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              QStringList());
    KvPersonManagementModel model;
    ModelTesterGuard guard(&model);
    QSignalSpy finished(&model, &KvPersonManagementModel::SaveFaceInfoFinished);
    QSignalSpy summary(&model, &KvPersonManagementModel::checkstatetoheadview);
    model.AddPersonInfo({face(41, "renamed"), face(42, "new")}, kDevice);
    QPointer<KvPersonData> held = model.getRowPersonInfo(0);
    ASSERT_FALSE(held.isNull());
    ASSERT_TRUE(compared(finished));

    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(rows(), QStringList{"1 old 7 41 "}); // the update went back with the refused insert
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.getPersonInfo(41), nullptr);
    EXPECT_TRUE(model.getPersonMap(QString()).isEmpty());
    ASSERT_FALSE(summary.isEmpty());
    EXPECT_EQ(summary.last().at(0).toInt(), int(Qt::Unchecked));
    ASSERT_FALSE(held.isNull());
    EXPECT_EQ(held->parent(), &model);
    EXPECT_EQ(held->faceName, QStringLiteral("renamed"));

    model.AddPersonInfo({}, kOtherDevice);
    EXPECT_TRUE(held.isNull());
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

// Listing every stored person gives up a comparison still waiting: its
// persons are gone, so nothing is written for them.
TEST_F(PersonModelTest, all_stored_persons_are_listed_and_a_waiting_comparison_is_given_up)
{
    store(1, "a", kDevice, 11);
    store(2, "b", kOtherDevice, 12);
    KvPersonManagementModel model;
    ModelTesterGuard guard(&model);
    QSignalSpy finished(&model, &KvPersonManagementModel::SaveFaceInfoFinished);
    model.AddPersonInfo({face(13, "new")}, kDevice);
    model.getAllPersonInfo();
    EXPECT_EQ(model.rowCount(), 0);
    deliverAnswers(&model);

    ASSERT_EQ(model.rowCount(), 2);
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        EXPECT_EQ(model.getRowPersonInfo(row)->parent(), &model);
        names << model.getRowPersonInfo(row)->faceName;
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"a", "b"}));
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(rows(), (QStringList{"1 a 7 11 ", "2 b 8 12 "}));
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

TEST_F(PersonModelTest, failed_read_changes_nothing)
{
    dbtest::baseRows("DROP TABLE TPersonnelManagement");
    KvPersonManagementModel model;
    QSignalSpy finished(&model, &KvPersonManagementModel::SaveFaceInfoFinished);
    QSignalSpy summary(&model, &KvPersonManagementModel::checkstatetoheadview);
    model.AddPersonInfo({face(1, "a")}, kDevice);
    deliverAnswers(&model);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(summary.isEmpty());
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.getPersonInfo(1)->id, 0);
}

} // namespace
