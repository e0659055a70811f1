// The attendance analysis window against the device role of the simulator
// over loopback HTTP: the persons of the recorder's face groups are loaded,
// a date range yields records and calculations, and both become
// spreadsheets; a face deleted on the device leaves the person list.
#include "AttendanceRulesAids.h"
#include "KvTestSupport.h"
#include "FacesTestAids.h"

#include "Attendance_PersonnelManagementWidget.h"
#include "DbTestSupport.h"
#include "Dialog_Base.h"
#include "FillCheckInfo.h"
#include "KvCalendars.h"
#include "KvClientSvgPushBtn.h"
#include "KvFaceConfigAddFaceDialog.h"
#include "KvAttendanceCalculationModel.h"
#include "KvAttendanceDataModel.h"
#include "KvAttendanceRecordOrCalculation.h"
#include "KvDateTimeEdit.h"
#include "KvDbSchema.h"
#include "KvPersonFillCheckModel.h"
#include "KvPersonManagementModel.h"
#include "KvSharedModelServices.h"
#include "KvXPComboBox.h"
#include "kvAttendanceConfigTable.h"
#include "kvAttendanceDataAnalysis.h"
#include "kvAttendanceExports.h"
#include "kvAIAttendanceFillCheck.h"
#include "kvAttendanceRequests.h"
#include "kvPersonelFillCheckTable.h"
#include "kvTransformWidget.h"

#include <QPropertyAnimation>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

// Identifies the recorder both in the device combo boxes and in the DeviceID column. The combo
// lookups wrap it as a quint64 variant, so the constant has that type too.
constexpr quint64 kDoorId = 91;

// Clicks button `k` (0 edit, 1 fill-in checks, 2 delete) of a person row:
// the row's buttons are drawn in its last column, 30 px apart, centred.
void clickRowButton(QTableView *table, int row, int column, int k, int groupWidth)
{
    const QRect cell = table->visualRect(table->model()->index(row, column));
    const QPoint corner(cell.left() + (cell.right() - cell.left() - groupWidth) / 2 + 30 * k,
                        cell.top() + (cell.bottom() - cell.top() - 24) / 2);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, corner + QPoint(12, 12));
}

// A check-in capture of a database face, its times in seconds (UTC).
QJsonObject checkIn(int faceId, const QDateTime &at, int n)
{
    return QJsonObject{{"UUId", QStringLiteral("c%1").arg(n)}, {"MatchedFaceId", faceId}, {"GrpId", 1}, {"Chn", 0},
                       {"StartTime", double(at.toSecsSinceEpoch())}, {"EndTime", double(at.toSecsSinceEpoch() + 3)}};
}

// Sets up one simulated recorder with three persons, the databases and the shared services. Tests
// steer the device by rewriting its catalogue file, and steer the dialogs through `player`, which
// receives the dialog the page wants to run and returns its result code.
class AttendanceDevice : public facestest::FacesTest {
protected:
    // The order matters: the schema is repaired before the rules are inserted, and the recorder is
    // added before setDeviceKnobs, which writes into that recorder's catalogue file.
    void SetUp() override
    {
        FacesTest::SetUp();
        rulestest::useEnglish();
        ASSERT_TRUE(m_dbs.ok());
        ASSERT_TRUE(KvDbSchema::repairBaseDB());
        kvsharedmodels::installRegistryModels();
        m_services = std::make_unique<Model_ServiceLocator>();
        m_services->createUserServices();
        m_store = std::make_unique<kvAttendanceConfigTable>();
        // The locator is lent a table that the fixture owns, so TearDown has to take it back
        // before the table is destroyed.
        m_storeLease.lend(Model_ServiceLocator::attendanceConfig, m_store.get());
        basic rules = rulestest::dayShift(QTime(7, 0), QTime(20, 0));
        rules.Weekend_settings = 96;
        ASSERT_TRUE(m_store->insertBasicRulesData(rules));
        // The flag is static and outlives a test, so it is put back here; otherwise a value left
        // by an earlier test would carry over.
        Model_ServiceLocator::s_IsGetPersonnelManagement = false;
        // Faces 11, 12 and 13 become rows 0, 1 and 2 of the person list. The tests below rely on
        // that: row 1 is Ben, and FACEID 12 in the store is him as well.
        const QJsonArray faces{face(11, 1, "Ana"), face(12, 1, "Ben"), face(13, 1, "Cy")};
        door = addRecorder(kDoorId, QStringLiteral("Door"), QJsonObject{{"groups", QJsonArray{group(1, "Staff")}},
                                                                        {"faces", faces}});
        ASSERT_NE(door, nullptr);
        door->m_channelNum = 2;
        // Monday 4 March 2024: Ana on time, Ben late; Tuesday: Ana only.
        const QDate monday(2024, 3, 4);
        // Captures are filed by their UTC date and time, whatever the zone.
        auto utcAt = [](const QDate &d, const QTime &t) { return QDateTime(d, t, Qt::UTC); };
        // Six captures in all: four on Monday, two on Tuesday. Cy has none, which is what makes
        // him absent, and Ben has none on Tuesday. Their order counts too, since the first test
        // expects index 2 of the record list to be Ben's 09:45 capture.
        QJsonArray snaps{checkIn(11, utcAt(monday, QTime(8, 40)), 1), checkIn(11, utcAt(monday, QTime(17, 20)), 2),
                         checkIn(12, utcAt(monday, QTime(9, 45)), 3), checkIn(12, utcAt(monday, QTime(17, 30)), 4),
                         checkIn(11, utcAt(monday.addDays(1), QTime(8, 50)), 5),
                         checkIn(11, utcAt(monday.addDays(1), QTime(17, 5)), 6)};
        // The two "faces" keys differ: the one inside face_store holds the persons, the outer one
        // the captures. "added" is the list a test shortens to make a person vanish from the
        // device.
        m_catalogue = QJsonObject{{"face_store", QJsonObject{{"groups", QJsonArray{group(1, "Staff")}},
                                                             {"faces", faces}}},
                                  {"added", faces},
                                  {"faces", snaps}};
        // With no knobs this simply writes the catalogue to the recorder's file; until then the
        // captures exist in m_catalogue alone.
        ASSERT_TRUE(setDeviceKnobs({}));
        // The lambda holds `this`, so it must not outlive the fixture; TearDown clears it first.
        kvattendancerequests::setDeviceSource([this] { return QList<DeviceIteminfo *>{door}; });
    }
    // Undoes SetUp from the outside in: the hooks go first, then the lent table is given back
    // before it is destroyed, then the services, and the base fixture last. GoogleTest also calls
    // this when SetUp stopped at a failed ASSERT, in which case the pointers reset here may still
    // be null.
    void TearDown() override
    {
        kvattendancerequests::setDeviceSource(nullptr);
        kvattendanceexports::setSavePathChooser(nullptr);
        m_storeLease.giveBack();
        m_store.reset();
        m_services.reset();
        FacesTest::TearDown();
    }

    // The personnel page on screen with the recorder's three persons fetched.
    void showFetched(Attendance_PersonnelManagementWidget &page)
    {
        page.resize(900, 400);
        page.show();
        page.comDevList->setCurrentIndex(page.comDevList->findData(QVariant::fromValue<quint64>(kDoorId)));
        page.RecvDevFaceInfo();
        ASSERT_TRUE(waitFor([&] { return Model_ServiceLocator::getPersonModel()->rowCount() == 3; }));
    }

    // The device answers the paths of `knobs` as the knobs say (the face
    // store's own answers otherwise).
    bool setDeviceKnobs(const QJsonObject &knobs)
    {
        QJsonObject cat = m_catalogue;
        cat.insert("knobs", knobs);
        QFile f(recorders.front()->catalogue);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               f.write(QJsonDocument(cat).toJson(QJsonDocument::Compact)) > 0;
    }

    // A leave of the first listed person stored from 08:30 on 4 March 2024 to
    // 17:30 on `lastDay`; its row id.
    static int storeLeave(const QString &remark, int lastDay = 4)
    {
        FillCheckInfo leave;
        leave.personId = Model_ServiceLocator::getPersonModel()->getRowPersonInfo(0)->id;
        leave.mainType = QStringLiteral("Leave");
        leave.startTime = QStringLiteral("2024-03-04 08:30:00");
        // The day is padded to two digits: 4 gives "2024-03-04", 6 gives "2024-03-06".
        leave.endTime = QStringLiteral("2024-03-%1 17:30:00").arg(lastDay, 2, 10, QLatin1Char('0'));
        leave.remark = remark;
        // The record is passed by address, and its id is read from the same object afterwards.
        kvPersonelFillCheckTable::addFillCheckInfos(&leave);
        return leave.id;
    }
    // The fill-in checks of a dialog the page runs, on screen; null for any
    // other dialog.
    static kvAIAttendanceFillCheck *shownChecks(Dialog_Base *dialog)
    {
        auto *checks = dialog->findChild<kvAIAttendanceFillCheck *>();
        if (checks) {
            dialog->show();
            QApplication::processEvents();
        }
        return checks;
    }

    // The device's plain state, without knobs; setDeviceKnobs copies it and never changes it.
    QJsonObject m_catalogue;
    // Declared ahead of the services and the config table, so it is destroyed after them.
    dbtest::Databases m_dbs;
    std::unique_ptr<Model_ServiceLocator> m_services;
    std::unique_ptr<kvAttendanceConfigTable> m_store;
    // Comes after m_store, so the loan ends before the table goes even if TearDown did not get
    // that far.
    kvtest::SlotLease<kvAttendanceConfigTable> m_storeLease;
    DeviceIteminfo *door = nullptr;
};

// Follows one set of captures through the whole window: loaded as records, judged per person and
// day, then written out as three spreadsheets whose sizes and cells are checked.
TEST_F(AttendanceDevice, a_date_range_yields_records_calculations_and_spreadsheets)
{
    kvAttendanceDataAnalysis window;
    KvAttendanceRecordOrCalculation *records = window.recordPage();
    // The range is set before the device, since setCurDevice starts the search at once and would
    // otherwise use other dates.
    records->StartDateTimeEdit->setDate(QDate(2024, 3, 4));
    records->EndDateTimeEdit->setDate(QDate(2024, 3, 5));
    // Opening for the recorder loads its persons, then searches.
    window.setCurDevice(door);
    // All six captures of the two days must arrive. On a timeout the paths asked so far are
    // printed, which shows at which request the chain stopped.
    ASSERT_TRUE(waitFor([&] { return records->recordModel()->rowCount() == 6; }))
        << paths(0).join(' ').toStdString();
    KvPersonManagementModel *persons = Model_ServiceLocator::getPersonModel();
    EXPECT_EQ(persons->rowCount(), 3);
    EXPECT_EQ(records->recordModel()->records.at(2)->name, QStringLiteral("Ben"));
    const QStringList asked = paths(0);
    // indexOf finds the first request for a path, so these two lines compare when each step began:
    // the id list, then the faces by id, then the capture search.
    EXPECT_LT(asked.indexOf("/API/AI/AddedFaces/GetId"), asked.indexOf("/API/AI/AddedFaces/GetById"));
    EXPECT_LT(asked.indexOf("/API/AI/AddedFaces/GetById"), asked.indexOf("/API/AI/SnapedFaces/Search"));

    window.OnAttendanceDataCalculationClick();
    KvAttendanceRecordOrCalculation *calc = window.calculationPage();
    calc->comboBox->setCurrentIndex(calc->comboBox->findData(QVariant::fromValue<quint64>(kDoorId)));
    calc->StartDateTimeEdit->setDate(QDate(2024, 3, 4));
    calc->EndDateTimeEdit->setDate(QDate(2024, 3, 5));
    calc->OnSearchAttendanceRecord();
    KvAttendanceCalculationModel *model = calc->calculationModel();
    // Three persons times two days gives six results, so a day without captures still has its row;
    // Cy gets one for both days.
    ASSERT_TRUE(waitFor([&] { return model->rowCount() == 6; }));
    // Keyed by name, which works because the filter keeps one day and a person has one result a
    // day.
    QMap<QString, int> statusOf;
    for (const KvAttendanceCalculationObj *r : model->results)
        if (r->date == QDate(2024, 3, 4))
            statusOf.insert(r->name, r->status);
    EXPECT_EQ(statusOf.value("Ana"), int(KvAttendanceCalculationObj::Normal));
    EXPECT_EQ(statusOf.value("Ben"), int(KvAttendanceCalculationObj::Late));
    EXPECT_EQ(statusOf.value("Cy"), int(KvAttendanceCalculationObj::Absent));

    QTemporaryDir dir;
    // Both lists are ticked whole before exporting, and the row counts below rely on all six rows
    // being in the sheets.
    model->oncheckstatechange(Qt::Checked);
    records->recordModel()->oncheckstatechange(Qt::Checked);
    ASSERT_TRUE(records->exportTo(dir.path() + QStringLiteral("/records.xlsx")));
    ASSERT_TRUE(calc->exportTo(dir.path() + QStringLiteral("/calc.xlsx")));
    ASSERT_TRUE(calc->reportTo(dir.path() + QStringLiteral("/report.xlsx")));
    // Seven rows are the six records and one row more; the calculation sheet has the same shape.
    EXPECT_EQ(rulestest::sheetCells(dir.path() + QStringLiteral("/records.xlsx")).size(), 7);
    const QJsonArray calcCells = rulestest::sheetCells(dir.path() + QStringLiteral("/calc.xlsx"));
    ASSERT_EQ(calcCells.size(), 7);
    EXPECT_EQ(calcCells.at(1).toArray().size(), 11);
    const QJsonArray report = rulestest::sheetCells(dir.path() + QStringLiteral("/report.xlsx"));
    // Three rows come before the two days, so Monday is row 3 and Tuesday row 4. Column 3 holds
    // the number of persons present, compared as text because the cells come back as strings.
    ASSERT_EQ(report.size(), 5);
    EXPECT_EQ(report.at(3).toArray().at(3), QJsonValue("2")); // Monday: Ana and Ben
    EXPECT_EQ(report.at(4).toArray().at(3), QJsonValue("1")); // Tuesday: Ana
    // The picture is taken last, so resizing and showing the window can't disturb the checks
    // above.
    rulestest::prepareLook();
    window.resize(1650, 560);
    window.show();
    QApplication::processEvents();
    rulestest::savePicture(&window, "attendance_calculation_results");
}

// Calls the page's slots directly and not by mouse, so the page need not be on screen.
TEST_F(AttendanceDevice, a_face_deleted_on_the_device_leaves_the_persons)
{
    Attendance_PersonnelManagementWidget page;
    page.comDevList->setCurrentIndex(page.comDevList->findData(QVariant::fromValue<quint64>(kDoorId)));
    page.RecvDevFaceInfo();
    KvPersonManagementModel *persons = Model_ServiceLocator::getPersonModel();
    ASSERT_TRUE(waitFor([&] { return persons->rowCount() == 3; }));
    // The device deletes Ben; the list is fetched again. The simulator's id
    // list comes from the catalogue, so it is rewritten as the device would.
    const QJsonArray left{face(11, 1, "Ana"), face(13, 1, "Cy")};
    // The file is read, changed and written back as a whole, so entries other than "added" keep
    // their content. This happens before deleteInfo, because the fetch that follows the deletion
    // must already find the shorter list.
    QFile f(recorders.front()->catalogue);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject cat = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    cat.insert("added", left);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(cat).toJson(QJsonDocument::Compact));
    f.close();
    // Row 1 is Ben. The count falls to 2 only after the device has answered, hence the wait.
    page.deleteInfo(1);
    ASSERT_TRUE(waitFor([&] { return persons->rowCount() == 2; }));
    EXPECT_TRUE(paths(0).contains("/API/AI/Faces/Remove"));
    // The store must have lost Ben too, not just the list on screen. Ordering by FACEID fixes the
    // result as 11, then 13.
    const QStringList stored = dbtest::baseRows(
        QStringLiteral("SELECT FACENAME FROM TPersonnelManagement WHERE DeviceID = %1 ORDER BY FACEID").arg(kDoorId));
    EXPECT_EQ(stored, (QStringList{"Ana", "Cy"}));
}

// Follows one edit through four places: the person's record in the model, the table cell, the
// request the device received and the row in the store.
TEST_F(AttendanceDevice, a_row_edit_button_changes_the_person_on_the_device_and_in_the_store)
{
    Attendance_PersonnelManagementWidget page;
    ASSERT_NO_FATAL_FAILURE(showFetched(page));
    KvPersonManagementModel *persons = Model_ServiceLocator::getPersonModel();
    ASSERT_EQ(persons->getRowPersonInfo(1)->faceName, QStringLiteral("Ben"));
    // The operator renames Ben in the face dialog and saves; the dialog
    // closes when the device has taken the change.
    bool shownForBen = false;
    // Stands in for the operator. Dialogs other than the face dialog are cancelled, so an
    // unexpected one can't block the test.
    player = [&](Dialog_Base *dialog) {
        auto *form = dialog->findChild<KvFaceConfigAddFaceDialog *>();
        if (!form)
            return int(ResultCancelled);
        shownForBen = form->nameEdit()->text() == QLatin1String("Ben");
        // Queued with a zero delay so that it runs inside the event loop dialog->exec() starts
        // below; done directly, the save would be clicked before the dialog runs. The form is the
        // timer's context, so nothing fires once it is gone.
        QTimer::singleShot(0, form, [form] {
            form->nameEdit()->setText(QStringLiteral("Benedict"));
            form->ageEdit()->setText(QStringLiteral("41"));
            form->saveButton()->click();
        });
        // A way out if the device never answers: after 20 seconds the dialog is cancelled and the
        // test fails at its checks, where it would otherwise hang in exec().
        QTimer::singleShot(20000, dialog, [dialog] { dialog->done(ResultCancelled); });
        return dialog->exec();
    };
    // Column 8 holds the buttons, and button 0 of the 84 px group is edit.
    clickRowButton(page.PersonTable, 1, 8, 0, 84);
    ASSERT_TRUE(waitFor([&] { return persons->getRowPersonInfo(1)->faceName == QLatin1String("Benedict"); }))
        << dialogTitles.join(' ').toStdString() << " " << paths(0).join(' ').toStdString();
    EXPECT_TRUE(shownForBen);
    EXPECT_EQ(persons->getRowPersonInfo(1)->age, 41);
    EXPECT_EQ(persons->index(1, 2).data().toString(), QStringLiteral("Benedict"));
    bool modified = false;
    // Looks at the Modify requests received, the last one deciding. The new name must be in the
    // first FaceInfo entry, which proves that the change was sent and not only shown.
    for (const auto &r : requests(0))
        if (r.first == QLatin1String("/API/AI/Faces/Modify"))
            modified = r.second.value("FaceInfo").toArray().at(0).toObject().value("Name").toString() ==
                       QLatin1String("Benedict");
    EXPECT_TRUE(modified) << paths(0).join(' ').toStdString();
    // Polled, so the store may be written a little after the model changes. baseRows joins the
    // columns with a space, hence "Benedict 41".
    EXPECT_TRUE(waitFor([&] {
        return dbtest::baseRows(QStringLiteral("SELECT FACENAME, AGE FROM TPersonnelManagement WHERE DeviceID = %1 "
                                               "AND FACEID = 12")
                                    .arg(kDoorId)) == QStringList{"Benedict 41"};
    }));
}

TEST_F(AttendanceDevice, a_row_button_opens_the_persons_fill_in_checks_which_flip_between_adding_and_changing)
{
    Attendance_PersonnelManagementWidget page;
    ASSERT_NO_FATAL_FAILURE(showFetched(page));
    KvPersonManagementModel *persons = Model_ServiceLocator::getPersonModel();
    // The id of the stored person, not the face id 11.
    const int ana = persons->getRowPersonInfo(0)->id;
    ASSERT_GT(ana, 0);
    // The leave runs from 4 to 6 March, so opening it must select three dates further down.
    ASSERT_GT(storeLeave(QStringLiteral("trip"), 6), 0);

    // The start values can't satisfy the checks at the end, so the test also fails if the player
    // never ran.
    int records = -1;
    bool changing = false, flipped = false, flipEnded = false, addingAgain = false;
    QPoint centred(-1000, -1000);
    player = [&](Dialog_Base *dialog) {
        auto *checks = dialog->findChild<kvAIAttendanceFillCheck *>();
        if (!checks)
            return int(ResultCancelled);
        // It opens in the middle of the screen.
        centred = dialog->geometry().center() - QGuiApplication::primaryScreen()->geometry().center();
        records = checks->records().size();
        dialog->show();
        QApplication::processEvents();
        kvTransformWidget *turn = checks->findChild<kvTransformWidget *>();
        // The row's edit button turns the panel over to changing that record.
        clickRowButton(checks->m_pTableView, 0, 2, 0, 24);
        // Opening the record must fill the panel from it: modify mode, the remark, and the three
        // days from 4 to 6 March.
        changing = checks->modifyMode() && checks->m_pTextRemark->toPlainText() == QLatin1String("trip") &&
                   checks->m_pFrameDate->getSelectDates().size() == 3;
        flipped = turn && turn->isVisible();
        // The turn is taken away again once it has played.
        flipEnded = turn && QTest::qWaitFor([&] { return !turn->isVisible(); }, kvtest::deadlineMs(20000));
        // Going back must turn the panel again and empty the remark, or the old record's text
        // would end up in a newly added one. The turn is visible again here only because the wait
        // above saw it end.
        checks->m_pBtnBack->click();
        addingAgain = !checks->modifyMode() && turn->isVisible() && checks->m_pTextRemark->toPlainText().isEmpty();
        return int(ResultConfirmed);
    };
    // Button 1 opens the fill-in checks of row 0, Ana. The click returns when the player has
    // finished, so the results can be checked straight away.
    clickRowButton(page.PersonTable, 0, 8, 1, 84);
    ASSERT_EQ(dialogTitles.size(), 1);
    EXPECT_EQ(dialogTitles.first(), LoadStringFromID(1635));
    EXPECT_EQ(records, 1);
    EXPECT_TRUE(changing);
    EXPECT_TRUE(flipped);
    EXPECT_TRUE(flipEnded);
    EXPECT_TRUE(addingAgain);
    // Two pixels are allowed because the centres of both rectangles are rounded to whole pixels.
    EXPECT_LE(centred.manhattanLength(), 2) << centred.x() << "," << centred.y();
}

// What the operator and the device make of an edit opened from a row's edit
// button: only a change the device took reaches the table and the store; a
// refusal says so (text 929), a closed dialog and a face the device no
// longer returns change nothing.
TEST_F(AttendanceDevice, a_row_edit_reaches_the_table_and_the_store_only_when_the_device_takes_it)
{
    enum Operator { Saves, Closes };
    struct Case {
        const char *name;
        QJsonObject knobs; // set once the persons are listed
        Operator op;
        bool dialogShown;
        int notice; // 0: none
        const char *nameAfter;
    };
    const Case cases[] = {
        {"refused", {{"/API/AI/Faces/Modify", QJsonObject{{"Result", QJsonArray{1}}}}}, Saves, true, 929, "Ben"},
        {"closed", {}, Closes, true, 0, "Ben"},
        // The one-face reply holds no face: no dialog opens.
        {"no face", {{"/API/AI/AddedFaces/GetById", QJsonObject{{"Result", 0}}}}, Saves, false, 0, "Ben"},
        // Last: the device keeps the change.
        {"taken", {}, Saves, true, 0, "Benedict"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The knobs are cleared before the page loads, because the "no face" knob answers GetById,
        // a path the loading of the list uses as well. The case's own knobs follow once the three
        // persons are there.
        ASSERT_TRUE(setDeviceKnobs({}));
        Attendance_PersonnelManagementWidget page;
        ASSERT_NO_FATAL_FAILURE(showFetched(page));
        KvPersonManagementModel *persons = Model_ServiceLocator::getPersonModel();
        ASSERT_EQ(persons->getRowPersonInfo(1)->faceName, QStringLiteral("Ben"));
        ASSERT_TRUE(setDeviceKnobs(c.knobs));
        // Notices and dialog titles survive from the previous case; without this its text 929 or
        // its title would be taken for this one's.
        rulestest::clearNotice();
        dialogTitles.clear();
        bool faceReplied = false;
        // The reply carrying the single face is awaited because it comes in all four cases, also
        // in the one where no dialog opens and there is nothing else to wait for.
        QMetaObject::Connection seen = QObject::connect(
            qobject_cast<FaceOperateObj *>(door->m_faceOperate), &FaceOperateObj::OnPersonnelManagementReq, &page, [&](const QJsonObject &reply) {
                faceReplied |= reply.value("data").toObject().value("MsgId") ==
                               QLatin1String("PersonnelManagement_GetAddedFace_VMS");
            });
        bool closed = false;
        player = [&](Dialog_Base *dialog) {
            auto *form = dialog->findChild<KvFaceConfigAddFaceDialog *>();
            if (!form)
                return int(ResultCancelled);
            // Of the cases that open a dialog, only "taken" matches, so one picture is saved.
            if (c.op == Saves && c.notice == 0) {
                dialog->show();
                QApplication::processEvents();
                rulestest::savePicture(dialog, "attendance_person_edit_dialog");
            }
            // Both operators type the same text, so "closed" really has unsaved changes to drop.
            // The operator's choice is copied into the lambda.
            QTimer::singleShot(0, form, [form, dialog, op = c.op] {
                form->nameEdit()->setText(QStringLiteral("Benedict"));
                form->phoneEdit()->setText(QStringLiteral("555-0142"));
                if (op == Saves)
                    form->saveButton()->click();
                else // the frame's own close button, the typing unsaved
                    QTest::mouseClick(dialog->getDialogTitle()->closeButton(), Qt::LeftButton);
            });
            QTimer::singleShot(20000, dialog, [dialog] { dialog->done(ResultCancelled); });
            const int code = dialog->exec();
            // A save counts as closed only with a code other than cancelled. This holds for the
            // refused change too, and it tells a real close from the 20 second timeout, which ends
            // in ResultCancelled.
            closed = c.op == Saves ? code != ResultCancelled : code == ResultCancelled;
            return code;
        };
        clickRowButton(page.PersonTable, 1, 8, 0, 84);
        ASSERT_TRUE(waitFor([&] { return faceReplied; }));
        // The connection and the player refer to variables of this pass of the loop, so both are
        // dropped once the reply has been seen.
        QObject::disconnect(seen);
        player = nullptr;
        if (c.dialogShown) {
            ASSERT_EQ(dialogTitles, QStringList{LoadStringFromID(919)});
            EXPECT_TRUE(closed) << "the dialog did not close as the device or the operator said";
        } else {
            EXPECT_TRUE(dialogTitles.isEmpty());
        }
        EXPECT_EQ(rulestest::lastNotice(), c.notice ? LoadStringFromID(c.notice) : QString());
        const KvPersonData *ben = persons->getRowPersonInfo(1);
        EXPECT_EQ(ben->faceName, QLatin1String(c.nameAfter));
        EXPECT_EQ(persons->index(1, 2).data().toString(), QLatin1String(c.nameAfter));
        // The phone arrives only in "taken": "refused" has a notice, "closed" does not save, and
        // "no face" shows no dialog. The number is typed in along with the name, so it shows that
        // the whole change is dropped and not just the name.
        const QString phone = c.notice == 0 && c.op == Saves && c.dialogShown ? QStringLiteral("555-0142") : QString();
        EXPECT_EQ(ben->phone, phone);
        // Joined by spaces, the row reads "Benedict 1 555-0142" after a taken change and "Ben 1 "
        // with an empty phone otherwise; the group stays 1.
        EXPECT_EQ(dbtest::baseRows(QStringLiteral("SELECT FACENAME, GRPID, PHONE FROM TPersonnelManagement WHERE "
                                                  "DeviceID = %1 AND FACEID = 12")
                                       .arg(kDoorId)),
                  QStringList{QStringLiteral("%1 1 %2").arg(QLatin1String(c.nameAfter), phone)});
    }
}

// The panel turns over when a row's edit button opens a record: while it
// turns, the panel's place shows the dialog's ground around the turning
// picture (not the panel standing behind it), and no paint recurses.
TEST_F(AttendanceDevice, the_fill_in_panel_turns_over_in_place_of_the_panel)
{
    Attendance_PersonnelManagementWidget page;
    ASSERT_NO_FATAL_FAILURE(showFetched(page));
    ASSERT_GT(storeLeave(QString()), 0);

    // These two are static because a Qt message handler is a plain function pointer, so the lambda
    // can't capture. The count is reset by hand, as a static keeps its value when the test is
    // repeated in one process.
    static int recursions = 0;
    recursions = 0;
    static QtMessageHandler previous = nullptr;
    // Counts Qt's messages about recursive painting and passes every message on to the handler
    // that was there before.
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (text.contains(QLatin1String("Recursive")))
            ++recursions;
        previous(type, context, text);
    });
    QImage turning;
    QRect panel;
    QColor ground, panelGround;
    player = [&](Dialog_Base *dialog) {
        kvAIAttendanceFillCheck *checks = shownChecks(dialog);
        if (!checks)
            return int(ResultCancelled);
        auto *turn = checks->findChild<kvTransformWidget *>();
        QWidget *editPanel = checks->m_pLabTitle->parentWidget();
        if (!turn || !editPanel)
            return int(ResultCancelled);
        clickRowButton(checks->m_pTableView, 0, 2, 0, 24);
        // Held near a quarter turn, where the picture is a narrow strip in
        // the middle, whatever the speed of this machine.
        turn->animation()->pause();
        // At 585 ms the angle must lie between 75 and 90 degrees, which the two checks confirm.
        // Near 90 the picture is almost edge-on, so the sides of the panel's place are uncovered.
        turn->animation()->setCurrentTime(585);
        EXPECT_GT(turn->tranformY(), 75);
        EXPECT_LT(turn->tranformY(), 90);
        turning = checks->grab().toImage();
        // Mapped into the coordinates of `checks`, because that is the widget the picture was
        // grabbed from.
        panel = QRect(editPanel->mapTo(checks, QPoint(0, 0)), editPanel->size());
        ground = checks->palette().color(QPalette::Window);
        panelGround = editPanel->palette().color(QPalette::Window);
        rulestest::savePicture(dialog, "attendance_fill_check_turning");
        // Resumed and played out, so that the dialog isn't left in the middle of a turn.
        turn->animation()->resume();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !turn->isVisible(); }, kvtest::deadlineMs(20000)));
        return int(ResultConfirmed);
    };
    clickRowButton(page.PersonTable, 0, 8, 1, 84);
    // Put back before the first ASSERT, which could leave the test with the counting handler still
    // installed.
    qInstallMessageHandler(previous);
    // A null picture means the player gave up early. The two colours must differ, or the pixel
    // check below could not tell the dialog's ground from the panel.
    ASSERT_FALSE(turning.isNull());
    ASSERT_NE(ground, panelGround);
    // Left and right of the strip, on the panel's middle line.
    const int y = panel.center().y();
    // Ten pixels inside either edge is clear of the narrow strip in the middle. The panel's own
    // colour here would mean it was still showing behind the turn.
    for (int x : {panel.left() + 10, panel.right() - 10})
        EXPECT_EQ(QColor(turning.pixel(x, y)), ground) << "x " << x;
    EXPECT_EQ(recursions, 0);
}

// A fill-in check the operator adds in the dialog of a person's row belongs
// to that person: a new fetch of the persons keeps it with them, and another
// person's row shows none. Cancel closes the dialog.
TEST_F(AttendanceDevice, a_fill_in_check_added_from_a_row_stays_with_that_person_across_fetches)
{
    Attendance_PersonnelManagementWidget page;
    ASSERT_NO_FATAL_FAILURE(showFetched(page));
    KvPersonManagementModel *persons = Model_ServiceLocator::getPersonModel();
    const int ana = persons->getRowPersonInfo(0)->id;

    QStringList shownRemarks;
    int closedWith = -2;
    bool adding = true;
    // Serves three dialogs: the first adds a check, the later two only look and cancel.
    player = [&](Dialog_Base *dialog) {
        auto *checks = dialog->findChild<kvAIAttendanceFillCheck *>();
        if (!checks)
            return int(ResultCancelled);
        // Emptied for each dialog, so the list shows what the latest one opened with. It is filled
        // before anything is added, which is why the first dialog must show none.
        shownRemarks.clear();
        for (const FillCheckInfo *r : checks->records())
            shownRemarks << r->remark;
        if (adding) {
            // Goes through the real widgets in the operator's order. Saving leaves the dialog
            // open, so the Cancel click is what ends exec().
            QTimer::singleShot(0, checks, [checks] {
                checks->m_pFrameDate->setSelectDates({QDate(2024, 3, 5)});
                QTest::mouseClick(checks->m_pTextRemark->viewport(), Qt::LeftButton);
                QTest::keyClicks(checks->m_pTextRemark->viewport(), QStringLiteral("dentist"));
                QTest::mouseClick(checks->m_pBtnSave, Qt::LeftButton);
                QTest::mouseClick(checks->m_pBtnCancel, Qt::LeftButton);
            });
        } else {
            QTimer::singleShot(0, checks, [checks] { QTest::mouseClick(checks->m_pBtnCancel, Qt::LeftButton); });
        }
        QTimer::singleShot(20000, dialog, [dialog] { dialog->done(ResultCancelled); });
        closedWith = dialog->exec();
        return closedWith;
    };
    clickRowButton(page.PersonTable, 0, 8, 1, 84);
    // Cancel ends this dialog with the confirmed code.
    EXPECT_EQ(closedWith, int(ResultConfirmed));
    EXPECT_TRUE(shownRemarks.isEmpty());
    // The query has no filter, so it also shows that nothing else was stored. The test picks only
    // the date; the times 08:30 and 17:30 come from the dialog.
    EXPECT_EQ(dbtest::baseRows(QStringLiteral("SELECT personID, StartTime, EndTime, Remark FROM TAttendanceFillCheck")),
              QStringList{QStringLiteral("%1 2024-03-05 08:30:00 2024-03-05 17:30:00 dentist").arg(ana)});

    // The persons fetched again from the device.
    QTest::mouseClick(page.btnObtain, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return persons->rowCount() == 3; }));
    // The check is stored under the person's id, so a fetch that gave Ana a new one would cut her
    // off from it.
    EXPECT_EQ(persons->getRowPersonInfo(0)->id, ana);
    adding = false;
    clickRowButton(page.PersonTable, 0, 8, 1, 84);
    EXPECT_EQ(shownRemarks, QStringList{"dentist"});
    // Ben's row, which must not show Ana's check.
    clickRowButton(page.PersonTable, 1, 8, 1, 84);
    EXPECT_TRUE(shownRemarks.isEmpty());
    EXPECT_EQ(dialogTitles, QStringList({LoadStringFromID(1635), LoadStringFromID(1635), LoadStringFromID(1635)}));
}

// The row buttons act on the left button's release over a button, wherever
// the press was; a press only selects the row; a release beside the buttons
// or with the right button does nothing; over a button the cursor is the
// pointing hand.
TEST_F(AttendanceDevice, a_row_button_acts_on_the_left_release_over_it_wherever_the_press_was)
{
    // The first three values serve as button indices for buttonRect, so their order must match the
    // drawn order. Beside is no button and gets its own point.
    enum Spot { Edit, FillIn, Delete, Beside };
    struct Case {
        const char *name;
        Spot press;
        Spot release; // Beside with `noRelease` for a press alone
        bool noRelease;
        Qt::MouseButton button;
        const char *signal; // "" for none
    };
    const Case cases[] = {
        {"a press alone", Edit, Edit, true, Qt::LeftButton, ""},
        {"released on its own button", Edit, Edit, false, Qt::LeftButton, "ModifyInfo"},
        {"pressed on edit, released on fill-in", Edit, FillIn, false, Qt::LeftButton, "RemoteInfo"},
        {"pressed beside, released on delete", Beside, Delete, false, Qt::LeftButton, "deleteInfo"},
        {"released beside the buttons", FillIn, Beside, false, Qt::LeftButton, ""},
        {"the right button", Delete, Delete, false, Qt::RightButton, ""},
    };
    // A deletion the device refuses, so that every case finds the same rows.
    ASSERT_TRUE(setDeviceKnobs({{"/API/AI/Faces/Remove", QJsonObject{{"Result", QJsonArray{1}}}}}));
    Attendance_PersonnelManagementWidget page;
    ASSERT_NO_FATAL_FAILURE(showFetched(page));
    auto *delegate = page.findChild<KvPersonnelManagementDelegate *>();
    ASSERT_NE(delegate, nullptr);
    QTableView *table = page.PersonTable;
    // Row 2 is Cy. The rectangle is taken once and used for all the cases, which works because the
    // refused deletion leaves the rows where they are.
    const QRect cell = table->visualRect(table->model()->index(2, KvPersonnelManagementDelegate::kButtonColumn));
    auto at = [&](Spot spot) {
        // Three pixels from the left edge of the cell, well away from the centred buttons.
        return spot == Beside ? QPoint(cell.left() + 3, cell.center().y())
                              : KvPersonnelManagementDelegate::buttonRect(cell, int(spot)).center();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that a selected row can only come from this case's press.
        table->clearSelection();
        QStringList emitted;
        // Makes a slot that writes down the signal's name with its row, so a wrong signal, a wrong
        // row and a double one would all show up in the comparison.
        auto note = [&](const char *name) {
            return [&emitted, name](int row) { emitted << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(row); };
        };
        const QList<QMetaObject::Connection> spies{
            QObject::connect(delegate, &KvPersonnelManagementDelegate::ModifyInfo, note("ModifyInfo")),
            QObject::connect(delegate, &KvPersonnelManagementDelegate::RemoteInfo, note("RemoteInfo")),
            QObject::connect(delegate, &KvPersonnelManagementDelegate::deleteInfo, note("deleteInfo"))};
        QTest::mousePress(table->viewport(), c.button, {}, at(c.press));
        if (!c.noRelease)
            QTest::mouseRelease(table->viewport(), c.button, {}, at(c.release));
        // The slots write into this pass's `emitted`, so they are cut off before it goes out of
        // scope.
        for (const QMetaObject::Connection &spy : spies)
            QObject::disconnect(spy);
        // An empty signal name, tested by its first character, expects no signal at all; otherwise
        // exactly one is expected, such as "ModifyInfo 2".
        EXPECT_EQ(emitted, *c.signal ? QStringList{QStringLiteral("%1 2").arg(QLatin1String(c.signal))} : QStringList());
        if (c.noRelease) {
            // The press selected the row.
            ASSERT_EQ(table->selectionModel()->selectedRows().size(), 1);
            EXPECT_EQ(table->selectionModel()->selectedRows().first().row(), 2);
            // Ends the lone press with a release beside the buttons, so the next case doesn't
            // start with the button held.
            QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, at(Beside));
        }
    }
    // Let the refused deletion end before the next check.
    ASSERT_TRUE(waitFor([&] { return rulestest::lastNotice() == LoadStringFromID(1417); }));

    // Sent straight to the viewport, so the real pointer's position doesn't matter.
    QMouseEvent move(QEvent::MouseMove, at(Delete), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &move);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    QMouseEvent away(QEvent::MouseMove, at(Beside), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &away);
    // The override cursor belongs to the whole application; one left behind would show the hand
    // everywhere.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Model_ServiceLocator::getPersonModel()->rowCount(), 3);
}

// The edit button of a fill-in row opens its record on the left button's
// release inside it only; from one record to another the panel does not
// turn again.
TEST_F(AttendanceDevice, a_fill_in_record_opens_on_the_left_release_inside_its_edit_button)
{
    Attendance_PersonnelManagementWidget page;
    ASSERT_NO_FATAL_FAILURE(showFetched(page));
    for (const char *remark : {"first", "second"})
        ASSERT_GT(storeLeave(QLatin1String(remark)), 0);
    QStringList seen;
    // Starts as true, so the last check fails if the player never reaches the second record.
    bool turnedAgain = true;
    player = [&](Dialog_Base *dialog) {
        kvAIAttendanceFillCheck *checks = shownChecks(dialog);
        if (!checks)
            return int(ResultCancelled);
        QTableView *table = checks->m_pTableView;
        auto button = [&](int row) {
            return kvPersonFillCheckDelegate::buttonRect(
                       table->visualRect(checks->model()->index(row, kvPersonFillCheckDelegate::kEditColumn)))
                .center();
        };
        // Reads what the operator sees: the remark of the record being changed, or "adding" while
        // none is open.
        auto shown = [&] {
            return checks->modifyMode() ? checks->m_pTextRemark->toPlainText() : QStringLiteral("adding");
        };
        // Still in the edit column's cell but near its corner, so a release here shows that the
        // button counts and not the cell.
        const QPoint beside = table->visualRect(checks->model()->index(0, kvPersonFillCheckDelegate::kEditColumn))
                                  .topLeft() + QPoint(2, 2);
        QTest::mousePress(table->viewport(), Qt::LeftButton, {}, button(0));
        seen << QStringLiteral("press: ") + shown();
        QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, beside);
        seen << QStringLiteral("release beside: ") + shown();
        QTest::mouseClick(table->viewport(), Qt::RightButton, {}, button(0));
        seen << QStringLiteral("right click: ") + shown();
        QMouseEvent move(QEvent::MouseMove, button(0), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &move);
        seen << QStringLiteral("hand: %1").arg(QApplication::overrideCursor() &&
                                               QApplication::overrideCursor()->shape() == Qt::PointingHandCursor);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, button(0));
        seen << QStringLiteral("click: ") + shown();
        auto *turn = checks->findChild<kvTransformWidget *>();
        // The first turn must be over, or its remains would look like a second one when the other
        // row is clicked.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !turn->isVisible(); }, kvtest::deadlineMs(20000)));
        // Row 1 holds "second". The panel is in modify mode already, so the record changes without
        // a turn.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, button(1));
        seen << QStringLiteral("other row: ") + shown();
        turnedAgain = turn->isVisible();
        return int(ResultConfirmed);
    };
    clickRowButton(page.PersonTable, 0, 8, 1, 84);
    EXPECT_EQ(seen, (QStringList{"press: adding", "release beside: adding", "right click: adding", "hand: 1",
                                 "click: first", "other row: second"}));
    EXPECT_FALSE(turnedAgain);
}

// In the client's own style sheet the row buttons are drawn with their
// pictures: edit, fill-in checks and delete look apart.
TEST_F(AttendanceDevice, the_row_buttons_are_drawn_with_their_pictures_in_the_clients_style)
{
    QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
    ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    // The style sheet is set on the whole application, so it is cleared however the test ends,
    // also on a failed ASSERT. Declared before the page, it is destroyed after it.
    struct Restore {
        ~Restore() { qApp->setStyleSheet(QString()); }
    } restore;
    Attendance_PersonnelManagementWidget page;
    ASSERT_NO_FATAL_FAILURE(showFetched(page));
    QApplication::processEvents();
    // The viewport is grabbed and not the table, because visualRect counts from the viewport's
    // corner.
    const QImage shot = page.PersonTable->viewport()->grab().toImage();
    rulestest::savePicture(&page, "attendance_personnel_rows_styled");
    const QRect cell = page.PersonTable->visualRect(page.PersonTable->model()->index(0, 8));
    QList<QImage> buttons;
    for (int k = 0; k < 3; ++k) {
        const QImage b = shot.copy(KvPersonnelManagementDelegate::buttonRect(cell, k));
        // A button without its picture would be a plain area with a few colours at most, so more
        // than four distinct ones are asked for.
        QSet<QRgb> colours;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                colours.insert(b.pixel(x, y));
        EXPECT_GT(colours.size(), 4) << "button " << k << " is flat";
        buttons << b;
    }
    // Neighbouring buttons are compared pixel by pixel, which would catch one picture drawn for
    // both.
    EXPECT_NE(buttons.at(0), buttons.at(1));
    EXPECT_NE(buttons.at(1), buttons.at(2));
}

} // namespace
