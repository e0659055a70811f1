// The snapshot export dialog end to end: pictures the caller holds, local
// files, and snapshot ids fetched from the device role of the simulator
// (faces through the request queue, plates in batches of 50, plate owners
// from the device's plate database) into workbooks and CSV files that the
// Python referees read. Exports never leave their folder nor overwrite.
#include "AiPeerAids.h"
#include "AiTestAids.h"
#include "CXmlLanguage.h"
#include "CapturePeerAids.h"
#include "CaptureTestAids.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvClock.h"
#include "KvExportFacePicDlg.h"
#include "KvFlowlayout.h"
#include "KvFileDialog.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "GlobalArg.h"
#include "KvWriteFolder.h"
#include "KvNetworkSerial.h"
#include "KvSmallDisk.h"
#include "Model_MsgHelper.h"
#include "httpObj.h"
#include "kvBaseLineEdit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QBuffer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// End ids the tests expect in place of a numbered text: -3 after a workbook or CSV file was saved,
// -4 after pictures were saved. Both are negative, so neither can be mistaken for a text number
// such as 1300, and neither is 0, which stands for an export that has not ended.
constexpr int kPathDocument = -3;
constexpr int kPathPicture = -4;

// A held face as kind 0 reads it, with a PNG in base64 under FaceImage. Tests give items different
// sizes so that a saved file can be traced back to its item.
QJsonObject faceObject(int w, int h) { return {{"FaceImage", capturetest::base64Png(w, h)}}; }

// Hidden files are listed too, so a leftover dot file fails the checks on a folder's contents.
// Folders are left out. The sort goes by character code, which puts a space before a dot and a dot
// before an underscore; the expected lists below rely on that order.
QStringList filesIn(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

// Each test builds a dialog as a local, starts it with run() and then waits on its end id. The
// dialog dies with the test body, before TearDown deletes the device it was given. Tests that
// fetch by id must call startDevice() first, because the device pointer is null until then.
class ExportDialog : public capturetest::DevicePeerTest {
protected:
    static void SetUpTestSuite()
    {
        aitest::loadNumberedTexts();
        aitest::applyThemeStyle();
    }
    // The output folder sits one level below the temporary root, so a file that escapes it would
    // land in the root, where a test can look for it.
    void SetUp() override { out = root.filePath(QStringLiteral("out")); QDir().mkpath(out); }
    void TearDown() override
    {
        // The time scale outlives a test, so it is put back here rather than in the test bodies.
        // TearDown also runs when an ASSERT leaves a body early.
        kv::setTimeScale(1);
        DevicePeerTest::TearDown();
    }

    // True for whatever end id is set, including the 2419 of a failed owner lookup after which
    // Start can be pressed again. Tests that go on past that point wait for the exact id instead.
    static bool ended(const KvExportFacePicDlg &dlg) { return dlg.endTextId() != 0; }

    // Only starts the export. The caller has to wait for the end, and can press Cancel in between.
    // The folder must be in the field before the click, since an empty field makes Start refuse.
    void run(KvExportFacePicDlg &dlg, const QString &folder)
    {
        dlg.pathField()->setText(folder);
        dlg.startButton()->click();
    }

    QString out;
};

TEST_F(ExportDialog, held_faces_are_named_from_one_time_stamp)
{
    // Three sizes, so the 40 by 40 check below proves that the last file holds the third item.
    KvExportFacePicDlg dlg(QList<QJsonObject>{faceObject(20, 20), faceObject(30, 30), faceObject(40, 40)});
    dlg.setFaceSearch(0);
    EXPECT_EQ(dlg.countLabel()->text(), QStringLiteral("0/3"));
    EXPECT_FALSE(dlg.cancelButton()->isEnabled());
    dlg.jpgButton()->setChecked(true);
    // The spy is connected before Start, so an early done signal is counted as well.
    QSignalSpy done(&dlg, &Widget_DialogBase::doneRequest);
    run(dlg, out);
    EXPECT_FALSE(dlg.startButton()->isEnabled());
    EXPECT_TRUE(dlg.cancelButton()->isEnabled());
    ASSERT_TRUE(kvtest::waitUntil([&] { return ended(dlg); }, 20000));
    const QStringList files = filesIn(out);
    ASSERT_EQ(files.size(), 3);
    // The dot sorts before the underscore, so the first name is the one without a number and its
    // base name is the whole stamp. The three names share that stamp and differ only in the
    // suffix: none, _1 and _2.
    const QString stamp = QFileInfo(files.first()).completeBaseName().section(QLatin1Char('_'), 0, 0);
    EXPECT_EQ(files, (QStringList{stamp + ".jpg", stamp + "_1.jpg", stamp + "_2.jpg"}));
    EXPECT_EQ(dlg.endTextId(), kPathPicture);
    EXPECT_EQ(QFileInfo(dlg.lastFile()).fileName(), stamp + "_2.jpg");
    // JPEG does not keep pixels exactly, so only the size is compared.
    EXPECT_EQ(QImage(dlg.lastFile()).size(), QSize(40, 40));
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(dlg.countLabel()->text(), QStringLiteral("3/3"));
}

TEST_F(ExportDialog, library_names_stay_in_the_folder_and_never_overwrite)
{
    // Name, age and sex end up in the file name, each followed by the separator !@. For example
    // Ann, 40, 1 becomes Ann!@40!@1!@.png.
    auto entry = [](const QString &name, int age, int sex) {
        return QJsonObject{{"Name", name}, {"Age", age}, {"Sex", sex}, {"Image1", capturetest::base64Png(10, 10)}};
    };
    // Names that would leave the folder if used as they are. Slashes become underscores, and so do
    // the dots of a parent step: ../x gives ___x and .. gives __. The two equal Ann entries must
    // both survive, the second as a file with (2) in its name.
    KvExportFacePicDlg dlg(QList<QJsonObject>{entry("../x", 30, 0), entry("a/b", 20, 1), entry("Ann", 40, 1),
                                              entry("Ann", 40, 1), entry("..", 1, 0), entry("/etc/y", 21, 0)});
    dlg.setFaceSearch(3);
    EXPECT_TRUE(dlg.typePanel()->isHidden());
    dlg.bmpButton()->setChecked(true); // ignored: library entries are PNG
    run(dlg, out);
    ASSERT_TRUE(kvtest::waitUntil([&] { return ended(dlg); }, 20000));
    EXPECT_EQ(filesIn(out), (QStringList{"Ann!@40!@1!@ (2).png",
                                         "Ann!@40!@1!@.png", "__!@1!@0!@.png", "___x!@30!@0!@.png",
                                         "_etc_y!@21!@0!@.png", "a_b!@20!@1!@.png"}));
    EXPECT_EQ(filesIn(root.path()), (QStringList{})); // nothing next to the folder
    EXPECT_EQ(dlg.endTextId(), kPathPicture);
}

// One export: for each item whether its picture can be saved, and the end id expected from the
// mix. The name also serves as the output folder.
struct OutcomeCase {
    const char *name;
    QList<bool> good;
    int text;
};

TEST_F(ExportDialog, final_message_comes_from_real_results)
{
    const OutcomeCase cases[] = {
        {"all failed", {false, false}, 1300},
        {"some failed", {true, false, true}, 1301},
        {"all saved", {true, true}, kPathPicture},
    };
    // Ticks every millisecond: many of them pass while the items are written.
    kv::setTimeScale(500);
    // Each case has its own folder and its own dialog, so neither files nor an end id carry over
    // from the case before.
    for (const OutcomeCase &c : cases) {
        QList<QJsonObject> objects;
        // A false entry gets a FaceImage that cannot be saved as a picture. With true, false, true
        // the export must go on past the failure and end in 1301, not stop at the second item.
        for (bool good : c.good)
            objects << (good ? faceObject(8, 8) : QJsonObject{{"FaceImage", "bm90IGEgcGljdHVyZQ=="}});
        const QString folder = root.filePath(QString::fromLatin1(c.name));
        QDir().mkpath(folder);
        KvExportFacePicDlg dlg(objects);
        dlg.setFaceSearch(0);
        run(dlg, folder);
        ASSERT_TRUE(kvtest::waitUntil([&] { return ended(dlg); }, 20000)) << c.name;
        EXPECT_EQ(dlg.endTextId(), c.text) << c.name;
    }
}

TEST_F(ExportDialog, ticks_while_every_item_fails_still_end_in_failure)
{
    // The first item is a pipe: its copy waits until the test writes, so the
    // progress timer ticks many times before any result. The folder is gone
    // by then, so every item fails.
    const QString fifo = root.filePath(QStringLiteral("slow.jpg"));
    // Opening a pipe for reading blocks until somebody opens it for writing. That holds the first
    // copy for as long as the test wants, without relying on a slow disk.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    kv::setTimeScale(500);
    KvExportFacePicDlg dlg(QStringList{fifo, root.filePath(QStringLiteral("missing.jpg"))});
    run(dlg, out);
    // The condition is never true, so this is a plain wait and its result is of no interest.
    kvtest::waitUntil([] { return false; }, 100); // ticks pass
    // The folder has to go before the pipe is opened for writing, because that open releases the
    // copy. In the other order the first item could still be saved and the end would not be 1300.
    ASSERT_TRUE(QDir(out).removeRecursively());
    // The copy opens the pipe, finds its folder gone and closes it again, so
    // this write may meet a closed reader (EPIPE): only the open is judged.
    QFile writer(fifo);
    // This open in turn returns only when the copy has the read end open, so it also shows that
    // the export really reached the first item.
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    writer.write("x");
    writer.close();
    ASSERT_TRUE(kvtest::waitUntil([&] { return ended(dlg); }, 20000));
    EXPECT_EQ(dlg.endTextId(), 1300);
}

// Local files are copied, not encoded again: the JPEG arrives under a .png name with its bytes
// unchanged. With no items there is nothing that could fail, so the empty list ends with its own
// text 222 and not with the failure text 1300.
TEST_F(ExportDialog, local_files_keep_their_bytes_and_an_empty_list_ends_saved)
{
    const QString jpeg = root.filePath(QStringLiteral("cam.jpg"));
    QImage(12, 12, QImage::Format_RGB32).save(jpeg, "JPG");
    KvExportFacePicDlg dlg(QStringList{jpeg});
    run(dlg, out);
    ASSERT_TRUE(kvtest::waitUntil([&] { return ended(dlg); }, 20000));
    const QStringList files = filesIn(out);
    // An ASSERT, because the lines below take the first name of the list.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().endsWith(".png"));
    QFile a(jpeg), b(QDir(out).filePath(files.first()));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());

    kv::setTimeScale(500);
    KvExportFacePicDlg empty{QStringList{}};
    EXPECT_EQ(empty.countLabel()->text(), QStringLiteral("0/0"));
    run(empty, out);
    ASSERT_TRUE(kvtest::waitUntil([&] { return ended(empty); }, 20000));
    EXPECT_EQ(empty.endTextId(), 222);
}

// The folder button asks with the client's file dialog for a folder, its
// rows drawn by the client's item delegate, starting at the folder shown.
TEST_F(ExportDialog, the_folder_is_chosen_with_the_clients_folder_dialog)
{
    KvExportFacePicDlg dlg(QList<QJsonObject>{faceObject(8, 8)});
    dlg.setFaceSearch(0);
    dlg.pathField()->setText(out);
    // The folder is made beforehand so that the file dialog has something real to select.
    const QString chosen = root.filePath(QStringLiteral("chosen"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    int asked = 0;
    // The runner takes the place of the modal run: it checks the dialog, picks the folder and
    // accepts. The click below therefore returns with the choice already made.
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        ++asked;
        EXPECT_NE(dynamic_cast<KvItemDelegate *>(d->itemDelegate()), nullptr);
        EXPECT_EQ(int(d->fileMode()), 4); // directories only
        EXPECT_EQ(d->viewMode(), QFileDialog::Detail);
        EXPECT_EQ(d->directory().absolutePath(), QDir(out).absolutePath());
        d->selectFile(chosen);
        return int(QDialog::Accepted);
    });
    dlg.folderButton()->click();
    // The runner is shared by later file dialogs and refers to locals of this test, so it must not
    // stay installed after the body ends.
    KvFileDialog::setDialogRunner(nullptr);
    EXPECT_EQ(asked, 1);
    // Both sides go through QDir, so a trailing slash or a different spelling of the same path
    // does not matter.
    EXPECT_EQ(QDir(dlg.pathField()->text()).absolutePath(), QDir(chosen).absolutePath());
}

TEST_F(ExportDialog, no_folder_refuses_to_start_and_unknown_kind_writes_nothing)
{
    KvExportFacePicDlg dlg(QList<QJsonObject>{faceObject(8, 8)});
    dlg.setFaceSearch(0);
    // With an empty path Start must change nothing: the button stays enabled and the end id stays
    // 0, as no export began.
    dlg.pathField()->clear();
    dlg.startButton()->click();
    EXPECT_TRUE(dlg.startButton()->isEnabled());
    EXPECT_EQ(dlg.endTextId(), 0);

    kv::setTimeScale(500);
    KvExportFacePicDlg odd(QList<QJsonObject>{faceObject(8, 8)}); // no kind set
    run(odd, out);
    // Nothing can be waited for here, since the expected result is that no end id and no file ever
    // appear. The faster time scale gives the dialog many ticks in which to get it wrong.
    kvtest::waitUntil([] { return false; }, 100);
    EXPECT_EQ(odd.endTextId(), 0);
    EXPECT_TRUE(filesIn(out).isEmpty());
    // An export of unknown kind does not end by itself; Cancel is what makes Start available
    // again.
    odd.cancelButton()->click();
    EXPECT_TRUE(odd.startButton()->isEnabled());
    // The worker is still there for the next Start.
    odd.setFaceSearch(0);
    odd.startButton()->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return ended(odd); }, 20000));
    EXPECT_EQ(odd.endTextId(), kPathPicture);
    EXPECT_EQ(filesIn(out).size(), 1);
}

// The snapshot with id p followed by i, as the simulator serves it. MatchedPlate ties it to an
// owner; when it is empty there is nothing to look up. The picture is 16 by 24, not square, so
// swapped width and height would show in the workbook.
QJsonObject plateRecord(int i, const QString &matched)
{
    return {{"UUId", QStringLiteral("p%1").arg(i)}, {"Chn", 1}, {"GrpId", 2}, {"Direct", 2},
            {"StartTime", 0}, {"EndTime", 60}, {"Plate", QStringLiteral("S%1").arg(i)},
            {"MatchedPlate", matched}, {"StrChn", "Gate"}, {"ObjectImage", capturetest::base64Png(16, 24)}};
}

TEST_F(ExportDialog, plate_pictures_come_in_batches_of_fifty_and_are_numbered_on)
{
    QJsonArray objects;
    QList<QVariant> ids;
    // 120 ids make two full batches and a rest: 50, 50 and 20.
    for (int i = 0; i < 120; ++i) {
        objects.append(plateRecord(i, QString()));
        ids << QStringLiteral("p%1").arg(i);
    }
    startDevice({{"objects", objects}});
    // Kind 2 asks the device for plates, kind 0 for faces.
    KvExportFacePicDlg dlg(device, ids, 2);
    dlg.setShowXlsx();
    EXPECT_EQ(dlg.countLabel()->text(), QStringLiteral("0/120"));
    run(dlg, out);
    ASSERT_TRUE(kvtest::waitUntil([&] { return ended(dlg); }, 60000));
    const QList<QJsonObject> asked = requests("/API/AI/SnapedObjects/GetById");
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked.at(0).value("UUIds").toArray().size(), 50);
    EXPECT_EQ(asked.at(1).value("UUIds").toArray().size(), 50);
    EXPECT_EQ(asked.at(2).value("UUIds").toArray().size(), 20);
    EXPECT_EQ(asked.at(0).value("MsgId").toString(), QStringLiteral("LPD_GetById_VMS"));
    EXPECT_EQ(asked.at(0).value("WithObjectImage").toInt(), 1);
    const QStringList files = filesIn(out);
    ASSERT_EQ(files.size(), 120);
    // Names are a stamp, an underscore and a number. If numbering restarted with each batch there
    // would be at most 50 different numbers, so 120 different ones that include 1, 51 and 120
    // prove that it runs on across the batches. A name without a number would count as 0.
    QSet<int> numbers;
    for (const QString &f : files)
        numbers.insert(QFileInfo(f).completeBaseName().section(QLatin1Char('_'), 1).toInt());
    EXPECT_EQ(numbers.size(), 120);
    EXPECT_TRUE(numbers.contains(1) && numbers.contains(51) && numbers.contains(120));
    EXPECT_EQ(dlg.endTextId(), kPathPicture);
    EXPECT_EQ(dlg.countLabel()->text(), QStringLiteral("120/120"));
}

TEST_F(ExportDialog, plate_workbook_carries_owners_groups_and_pictures)
{
    QJsonArray objects;
    QList<QVariant> ids;
    // Every third record has a match, 0, 3, 6 up to 57, which makes 20 of the 60. The owners below
    // use the same step, so each match finds its owner and the other records stay without one.
    for (int i = 0; i < 60; ++i) {
        objects.append(plateRecord(i, i % 3 == 0 ? QStringLiteral("M%1").arg(i) : QString()));
        ids << QStringLiteral("p%1").arg(i);
    }
    QJsonArray owners;
    for (int i = 0; i < 60; i += 3)
        owners.append(QJsonObject{{"Id", QStringLiteral("M%1").arg(i)}, {"PlateColor", 2}, {"Owner", "Kim"},
                                  {"Sex", 0}, {"Job", "Chef"}});
    startDevice({{"objects", objects}, {"plates", owners}});
    // The group name is put straight into the device object. Its key 2 equals the GrpId of the
    // records, which is how Staff gets into the group column.
    device->m_plateGroups.insert(2, QJsonObject{{"Id", 2}, {"Name", "Staff"}});
    KvExportFacePicDlg dlg(device, ids, 2);
    dlg.setShowXlsx();
    dlg.xlsxButton()->setChecked(true);
    run(dlg, out);
    ASSERT_TRUE(kvtest::waitUntil([&] { return ended(dlg); }, 60000));
    EXPECT_EQ(dlg.endTextId(), kPathDocument);
    const QList<QJsonObject> lookups = requests("/API/AI/AddedPlates/GetById");
    // The snapshots come in two batches, 50 and 10, but the owners are asked for in a single
    // request that carries only the 20 matched plates.
    ASSERT_EQ(lookups.size(), 1);
    EXPECT_EQ(lookups.first().value("PlatesId").toArray().size(), 20);
    EXPECT_FALSE(lookups.first().contains("MsgId"));
    const QStringList files = filesIn(out);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().endsWith(".xlsx"));
    QString error;
    const QJsonObject book = capturetest::workbook(QDir(out).filePath(files.first()), &error);
    ASSERT_FALSE(book.isEmpty()) << error.toStdString();
    const QJsonArray cells = book.value("cells").toArray();
    // One heading row and 60 records. Row 0 is the heading, so row 1 is record p0, which has a
    // match.
    ASSERT_EQ(cells.size(), 61);
    const QJsonArray first = cells.at(1).toArray();
    EXPECT_EQ(first.at(4).toString(), QStringLiteral("M0"));
    EXPECT_EQ(first.at(6).toString(), QStringLiteral("Staff"));
    // Codes are written as words: PlateColor 2 as Yellow, Direct 2 as OUT and Sex 0 as male.
    EXPECT_EQ(first.at(7).toString(), QStringLiteral("Yellow"));
    EXPECT_EQ(first.at(8).toString(), QStringLiteral("OUT"));
    EXPECT_EQ(first.at(11).toString(), QStringLiteral("Kim"));
    EXPECT_EQ(first.at(12).toString(), QStringLiteral("male"));
    EXPECT_EQ(first.at(14).toString(), QStringLiteral("Chef"));
    // Row 2 is p1, a record without a match, so its owner cell must be empty and must not repeat
    // Kim from the row above.
    EXPECT_EQ(cells.at(2).toArray().at(11).toString(), QString());
    EXPECT_EQ(book.value("images").toArray().size(), 60);
    // The last picture is anchored in zero-based row 60, next to the 60th record below the
    // heading, in column 5, and keeps its 16 by 24 pixels.
    EXPECT_EQ(book.value("images").toArray().at(59).toArray(), (QJsonArray{60, 5, 16, 24}));
}

// A failed lookup of owners is not the end of the export. The dialog stops with 2419 and writes
// nothing, and a second Start writes the list without owners from the records it already has.
TEST_F(ExportDialog, failed_owner_lookup_keeps_records_for_a_three_column_csv)
{
    QJsonArray objects;
    QList<QVariant> ids;
    for (int i = 0; i < 3; ++i) {
        objects.append(plateRecord(i, QStringLiteral("M%1").arg(i)));
        ids << QStringLiteral("p%1").arg(i);
    }
    startDevice({{"objects", objects},
                 {"knobs", QJsonObject{{"/API/AI/AddedPlates/GetById", QJsonObject{{"status", 500}}}}}});
    KvExportFacePicDlg dlg(device, ids, 2);
    dlg.setShowXlsx();
    dlg.csvButton()->setChecked(true);
    run(dlg, out);
    // Waits for the exact ids here and after the second Start, because 2419 already counts as
    // ended and would satisfy a looser check at once.
    ASSERT_TRUE(kvtest::waitUntil([&] { return dlg.endTextId() == 2419; }, 60000));
    EXPECT_TRUE(dlg.startButton()->isEnabled());
    EXPECT_FALSE(dlg.cancelButton()->isEnabled());
    EXPECT_TRUE(filesIn(out).isEmpty());
    dlg.startButton()->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return dlg.endTextId() == kPathDocument; }, 20000));
    const QStringList files = filesIn(out);
    ASSERT_EQ(files.size(), 1);
    const QJsonArray rows = capturetest::csvRows(QDir(out).filePath(files.first())).value("rows").toArray();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0).toArray().size(), 4);
    // Row 3 is the last of three records below the heading, and its snapped plate is S2.
    EXPECT_EQ(rows.at(3).toArray().at(2).toString(), QStringLiteral("S2"));
    EXPECT_EQ(requests("/API/AI/SnapedObjects/GetById").size(), 1); // the records were kept
}

TEST_F(ExportDialog, cancel_during_the_fetch_closes_at_once_and_drops_late_replies)
{
    QJsonArray objects;
    QList<QVariant> ids;
    for (int i = 0; i < 2; ++i) {
        objects.append(plateRecord(i, QString()));
        ids << QStringLiteral("p%1").arg(i);
    }
    startDevice({{"objects", objects},
                 {"knobs", QJsonObject{{"/API/AI/SnapedObjects/GetById", QJsonObject{{"delay", 1}}}}}});
    KvExportFacePicDlg dlg(device, ids, 2);
    run(dlg, out);
    // Pressed straight after Start, while the simulator still holds back its answer.
    dlg.cancelButton()->click();
    // Cancel has to end the export by itself, without waiting for the reply.
    ASSERT_TRUE(kvtest::waitUntil([&] { return ended(dlg); }, 5000));
    EXPECT_EQ(dlg.endTextId(), 1302);
    // Makes sure that the request did reach the simulator. Otherwise there would be no late reply
    // and the empty folder below would prove nothing.
    ASSERT_TRUE(kvtest::waitUntil([&] { return requests("/API/AI/SnapedObjects/GetById").size() == 1; }, 10000));
    kvtest::waitUntil([] { return false; }, 1500); // the late reply arrives
    EXPECT_TRUE(filesIn(out).isEmpty());
}

// Unlike plates, faces are asked for one id at a time. A reply may hold more than one picture, so
// three ids give four files here while the counter, which counts ids, ends at 3/3.
TEST_F(ExportDialog, faces_by_id_go_one_per_request_and_all_pictures_are_kept)
{
    QJsonArray faces;
    QList<QVariant> ids;
    for (int i = 0; i < 3; ++i) {
        faces.append(QJsonObject{{"UUId", QStringLiteral("f%1").arg(i)}, {"FaceImage", capturetest::base64Png(10 + i, 10)}});
        ids << QStringLiteral("f%1").arg(i);
    }
    // f0 twice: one reply with two pictures, each kept under its own name.
    faces.append(QJsonObject{{"UUId", "f0"}, {"FaceImage", capturetest::base64Png(30, 30)}});
    startDevice({{"faces", faces}});
    KvExportFacePicDlg dlg(device, ids, 0);
    run(dlg, out);
    ASSERT_TRUE(kvtest::waitUntil([&] { return ended(dlg); }, 60000));
    const QList<QJsonObject> asked = requests("/API/AI/SnapedFaces/GetById");
    ASSERT_EQ(asked.size(), 3);
    for (const QJsonObject &a : asked) {
        EXPECT_EQ(a.value("UUIds").toArray().size(), 1);
        EXPECT_EQ(a.value("MsgId").toString(), QStringLiteral("Face_GetById_VMS"));
        EXPECT_EQ(a.value("WithFaceImage").toInt(), 1);
    }
    EXPECT_EQ(filesIn(out).size(), 4);
    EXPECT_EQ(dlg.endTextId(), kPathPicture);
    EXPECT_EQ(dlg.countLabel()->text(), QStringLiteral("3/3"));
}

// The same rule as for held faces, now with fetched ones: one picture saved and one unusable end
// in 1301, and the good one stays in the folder.
TEST_F(ExportDialog, device_faces_end_with_the_real_outcome)
{
    startDevice({{"faces", QJsonArray{QJsonObject{{"UUId", "good"}, {"FaceImage", capturetest::base64Png(9, 9)}},
                                      QJsonObject{{"UUId", "bad"}, {"FaceImage", "bm90IGEgcGljdHVyZQ=="}}}}});
    KvExportFacePicDlg dlg(device, QList<QVariant>{"good", "bad"}, 0);
    run(dlg, out);
    ASSERT_TRUE(kvtest::waitUntil([&] { return ended(dlg); }, 60000));
    EXPECT_EQ(dlg.endTextId(), 1301);
    EXPECT_EQ(filesIn(out).size(), 1);
}

// A PNG of noise, which does not compress: about 3 bytes a pixel.
QByteArray noisePng(int w, int h, quint32 seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A fixed seed gives the same picture in each run, so the size check and the pixel comparison
    // that depend on it are repeatable.
    QRandomGenerator noise(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, noise.generate());
    QByteArray png;
    // The image is saved through this buffer into the byte array. It must be open for writing
    // before the save.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Three pictures of about 270 KB each onto a disk with 400 KiB left: the
// first is saved whole, the others find the disk full. Each export (held
// faces, the workstation's picture files, device faces, device plates) ends
// saying that the disk is full and how many pictures were saved, and leaves
// the whole picture alone in the folder, no cut one.
struct ExportDiskCase {
    // Also names the test and the saved screenshot.
    const char *name;
    enum Source { HeldFaces, LocalFiles, DeviceFaces, DevicePlates } source;
};

// The fixture already is a gtest Test, so only the parameter interface is added.
class ExportDialogDisk : public ExportDialog, public ::testing::WithParamInterface<ExportDiskCase> {};

TEST_P(ExportDialogDisk, an_export_onto_a_disk_that_fills_says_so_and_leaves_no_cut_picture)
{
    // Stands before everything else because the test mounts a disk of its own further down.
    KV_RUN_IN_MOUNT_NAMESPACE();
    const aitest::EnglishThemeLook english;
    const ExportDiskCase c = GetParam();
    QList<QByteArray> pictures;
    for (quint32 i = 0; i < 3; ++i)
        pictures << noisePng(300, 300, 11 + i);
    // Checks the sums the test rests on: two pictures of more than 250 KiB need over 500 KiB and
    // cannot both fit into the 400 KiB left, while one does.
    ASSERT_GT(pictures.first().size(), 250 * 1024);
    const QString disk = root.filePath(QStringLiteral("small"));
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 16LL << 20, &error)) << error.toStdString();
    ASSERT_TRUE(kvtest::fillDisk(disk, 400 * 1024));
    // Declared in the body and not in the fixture, so the dialog is gone before TearDown deletes
    // the device.
    std::unique_ptr<KvExportFacePicDlg> dlg;
    QList<QVariant> ids;
    QJsonArray items;
    for (int i = 0; i < pictures.size(); ++i) {
        const QString b64 = QString::fromLatin1(pictures.at(i).toBase64());
        ids << QStringLiteral("u%1").arg(i);
        // Plates carry their picture under ObjectImage and faces under FaceImage. The same items
        // serve the simulator and, for held faces, the dialog itself.
        items.append(c.source == ExportDiskCase::DevicePlates
                         ? QJsonObject{{"UUId", ids.last().toString()}, {"Chn", 1}, {"Plate", "S1"}, {"ObjectImage", b64}}
                         : QJsonObject{{"UUId", ids.last().toString()}, {"FaceImage", b64}});
    }
    switch (c.source) {
    case ExportDiskCase::HeldFaces: {
        QList<QJsonObject> faces;
        for (const QJsonValue &v : items)
            faces << v.toObject();
        dlg = std::make_unique<KvExportFacePicDlg>(faces);
        dlg->setFaceSearch(0);
        // PNG keeps the pixels, which the comparison at the end needs, and keeps the noise large
        // enough to fill the disk.
        dlg->pngButton()->setChecked(true);
        break;
    }
    case ExportDiskCase::LocalFiles: {
        QStringList files;
        for (int i = 0; i < pictures.size(); ++i) {
            // The source files lie in the root, not on the small disk, where they would use up the
            // room meant for the export.
            files << root.filePath(QStringLiteral("shot%1.png").arg(i));
            QFile f(files.last());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(pictures.at(i)) == pictures.at(i).size());
        }
        dlg = std::make_unique<KvExportFacePicDlg>(files);
        break;
    }
    case ExportDiskCase::DeviceFaces:
        startDevice({{"faces", items}});
        dlg = std::make_unique<KvExportFacePicDlg>(device, ids, 0);
        dlg->pngButton()->setChecked(true);
        break;
    case ExportDiskCase::DevicePlates:
        startDevice({{"objects", items}});
        dlg = std::make_unique<KvExportFacePicDlg>(device, ids, 2);
        dlg->pngButton()->setChecked(true);
        break;
    }
    // The message window is shared between tests. Clearing it makes sure that the text checked
    // below was set by this export.
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    run(*dlg, disk);
    ASSERT_TRUE(kvtest::waitUntil([&] { return ended(*dlg); }, 60000));
    EXPECT_EQ(dlg->endTextId(), 4511);
    ASSERT_TRUE(Msg()->popup() && Msg()->popup()->isVisible());
    // Without this check a missing text would be compared as empty with empty and pass.
    EXPECT_FALSE(LoadStringFromID(4511).isEmpty());
    // The first number is the pictures saved, the second the pictures asked for: 1 of 3.
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(4511).arg(1).arg(3));
    kvtest::savePicture(Msg()->popup()->grab().toImage(),
                        QStringLiteral("export_disk_full_%1.png").arg(QLatin1String(c.name)));
    QStringList kept = filesIn(disk);
    // The file that takes up the room on the disk is hidden, but filesIn lists hidden files, so it
    // is removed from the list before counting.
    kept.removeAll(QStringLiteral(".filler"));
    ASSERT_EQ(kept.size(), 1) << kept.join(QLatin1Char(' ')).toStdString();
    QFile saved(QDir(disk).filePath(kept.first()));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QImage whole = QImage::fromData(saved.readAll());
    EXPECT_EQ(whole.size(), QSize(300, 300));
    // Both sides are brought to one pixel format first, because images in different formats do not
    // compare equal even when they look the same.
    EXPECT_EQ(whole.convertToFormat(QImage::Format_RGB32), QImage::fromData(pictures.first()).convertToFormat(QImage::Format_RGB32));
}

INSTANTIATE_TEST_SUITE_P(Sources, ExportDialogDisk,
                         ::testing::Values(ExportDiskCase{"held_faces", ExportDiskCase::HeldFaces},
                                           ExportDiskCase{"local_files", ExportDiskCase::LocalFiles},
                                           ExportDiskCase{"device_faces", ExportDiskCase::DeviceFaces},
                                           ExportDiskCase{"device_plates", ExportDiskCase::DevicePlates}),
                         [](const ::testing::TestParamInfo<ExportDiskCase> &info) {
                             // Readable suffixes instead of numbers. gtest accepts only letters,
                             // digits and underscores in them, hence the underscores in the names.
                             return std::string(info.param.name);
                         });

// A plate sheet onto a disk with no room left: the workbook and the CSV
// with the owners and the three-column lists written after a failed owner
// lookup each end saying that the export disk is full and that the list
// was not saved (it said "Export failed." before), and leave no file.
struct SheetDiskCase {
    const char *name;
    // Makes the first Start end with 2419, so that the sheet under test is the shorter list
    // written by a second Start.
    bool ownerLookupFails;
    bool workbook;
};

class ExportSheetDisk : public ExportDialog, public ::testing::WithParamInterface<SheetDiskCase> {};

TEST_P(ExportSheetDisk, a_plate_sheet_the_disk_cannot_take_says_the_disk_is_full)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const aitest::EnglishThemeLook english;
    const SheetDiskCase c = GetParam();
    const QString disk = root.filePath(QStringLiteral("small"));
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 4LL << 20, &error)) << error.toStdString();
    // Nothing is left free, so not even a small CSV file fits.
    ASSERT_TRUE(kvtest::fillDisk(disk, 0));
    QJsonArray objects;
    QList<QVariant> ids;
    for (int i = 0; i < 3; ++i) {
        objects.append(plateRecord(i, QStringLiteral("M%1").arg(i)));
        ids << QStringLiteral("p%1").arg(i);
    }
    QJsonObject script{{"objects", objects}};
    // Only this answer fails. The snapshots still arrive, so there are records to write when Start
    // is pressed again.
    if (c.ownerLookupFails)
        script.insert("knobs", QJsonObject{{"/API/AI/AddedPlates/GetById", QJsonObject{{"status", 500}}}});
    startDevice(script);
    KvExportFacePicDlg dlg(device, ids, 2);
    dlg.setShowXlsx();
    (c.workbook ? dlg.xlsxButton() : dlg.csvButton())->setChecked(true);
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    run(dlg, disk);
    if (c.ownerLookupFails) {
        ASSERT_TRUE(kvtest::waitUntil([&] { return dlg.endTextId() == 2419; }, 60000));
        dlg.startButton()->click();
    }
    // The general failure 1300 ends the wait too, so a wrong message is reported at once by the
    // check below and not as a timeout.
    ASSERT_TRUE(kvtest::waitUntil([&] { return dlg.endTextId() == 4442 || dlg.endTextId() == 1300; }, 60000));
    EXPECT_EQ(dlg.endTextId(), 4442);
    ASSERT_TRUE(Msg()->popup());
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(4442));
    QStringList kept = filesIn(disk);
    kept.removeAll(QStringLiteral(".filler"));
    EXPECT_TRUE(kept.isEmpty()) << kept.join(QLatin1Char(' ')).toStdString();
    kvtest::savePicture(Msg()->popup()->grab().toImage(),
                        QStringLiteral("export_list_disk_full_%1.png").arg(QLatin1String(c.name)));
}

// All four combinations of workbook or CSV with a lookup that works or fails.
INSTANTIATE_TEST_SUITE_P(Sheets, ExportSheetDisk,
                         ::testing::Values(SheetDiskCase{"owner_workbook", false, true},
                                           SheetDiskCase{"owner_csv", false, false},
                                           SheetDiskCase{"list_csv", true, false},
                                           SheetDiskCase{"list_workbook", true, true}),
                         [](const ::testing::TestParamInfo<SheetDiskCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(ExportDialog, picture_page_save_runs_one_dialog_per_kind)
{
    const QString local = root.filePath(QStringLiteral("local.png"));
    QFile f(local);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(capturetest::png(5, 5));
    f.close();
    QList<int> kinds;
    // Takes over the modal run of each dialog that runForPictures opens. A dialog without the
    // export content is cancelled rather than run, so the test cannot hang in it.
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        auto *content = d->findChild<KvExportFacePicDlg *>();
        if (!content)
            return int(ResultCancelled);
        // The total comes from the counter, for example 2 from 0/2, and shows which group of
        // pictures this dialog was given.
        kinds << content->countLabel()->text().section('/', 1).toInt();
        content->pathField()->setText(out);
        // The click is arranged before exec() because exec() does not return until the dialog
        // closes.
        aitest::whenRunning([content] { content->startButton()->click(); });
        return d->exec();
    });
    // The two objects spell the key as image and Image, and both must be found: with the local
    // file that makes three files.
    const bool ok = KvExportFacePicDlg::runForPictures(
        nullptr, {QJsonObject{{"image", capturetest::base64Png(7, 7)}}, QJsonObject{{"Image", capturetest::base64Png(8, 8)}}},
        {local});
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_TRUE(ok);
    // The pictures held in memory come first, then the local files, each group in its own dialog.
    EXPECT_EQ(kinds, (QList<int>{2, 1}));
    EXPECT_EQ(filesIn(out).size(), 3);
}

// The kept picture folder is the mount point the system's table names for a
// removable disk that is unplugged (the empty folder is there): the dialog
// makes nothing there when it opens, and Start says the folder cannot be
// written and exports nothing onto the disk underneath. With the disk back
// Start makes the folder on it and the pictures go there.
TEST_F(ExportDialog, a_picture_folder_on_the_empty_mount_point_of_an_unplugged_disk_is_not_made_and_start_says_so)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString point = root.filePath(QStringLiteral("mnt/kvusb"));
    ASSERT_TRUE(QDir().mkpath(point));
    QString error;
    ASSERT_TRUE(kvtest::useFstab(root.filePath(QStringLiteral("fstab")), {point}, &error)) << error.toStdString();
    // The settings path is global to the program. It is remembered here so that the guard below
    // can put it back.
    const QString savedSettings = *GlobalArg::settingConfigPath();
    KvAppSettingItemBase::closeSettings();
    *GlobalArg::settingConfigPath() = root.filePath(QStringLiteral("client.ini"));
    // Runs even when an ASSERT leaves the body early. The dialog is declared later and so is
    // destroyed first, while the test's settings are still in place.
    const auto restore = qScopeGuard([&] {
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = savedSettings;
    });
    // The dialog appends its own subfolder, Download Capture, to the folder kept in the settings.
    KvAppSettingItemBase::settings()->setValue(KvAppSettings::instance()->file_picture.key, point);
    const QString folder = point + QStringLiteral("/Download Capture");

    KvExportFacePicDlg dlg(QList<QJsonObject>{faceObject(8, 8)});
    dlg.setFaceSearch(0);
    EXPECT_EQ(dlg.pathField()->text(), folder);
    EXPECT_EQ(QDir(point).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    // Clicked directly and not through run(), because the path must be the one the dialog took
    // from the settings.
    dlg.startButton()->click();
    ASSERT_TRUE(Msg()->popup() && Msg()->popup()->isVisible());
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(4581).arg(kvwritefolder::shortPath(folder)));
    // A refused Start is not an ended export: the id stays 0 and the button stays enabled, so the
    // same dialog can be used once the disk is back.
    EXPECT_EQ(dlg.endTextId(), 0);
    EXPECT_TRUE(dlg.startButton()->isEnabled());
    EXPECT_EQ(QDir(point).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    const QString disk = root.filePath(QStringLiteral("usb-disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    // Puts the disk's folder over the mount point, as plugging it in would. The path in the dialog
    // stays the same but now leads to the disk.
    ASSERT_TRUE(kvtest::bindOver(disk, point, &error)) << error.toStdString();
    dlg.startButton()->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return ended(dlg); }, 20000));
    EXPECT_EQ(dlg.endTextId(), kPathPicture);
    // Looks under the disk's own path and not through the mount point, which proves that the
    // picture is on the disk and not in the folder beneath it.
    EXPECT_EQ(filesIn(disk + QStringLiteral("/Download Capture")).size(), 1);
}

TEST_F(ExportDialog, picture_of_the_dialog)
{
    // The picture shows the English texts, to see that they fit.
    const QString english = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
    ASSERT_TRUE(QFile::exists(english));
    InitXmlLanguage(english);
    KvExportFacePicDlg dlg(QList<QJsonObject>{faceObject(8, 8)});
    kvtest::reloadNumberedTexts();
    dlg.setShowXlsx();
    // A long path, to show that it does not push the dialog beyond the width checked below.
    dlg.pathField()->setText(QStringLiteral("/home/operator/Pictures/Download Capture"));
    dlg.show();
    aitest::savePicture(&dlg, QStringLiteral("capture_export_dialog"));
    EXPECT_LE(dlg.width(), 400);
}

// The dialog must register itself once when it is made and unregister when it is deleted. The
// empty list is enough, as no export is started.
TEST_F(ExportDialog, the_main_window_keeps_the_dialog_above_it_while_it_lives)
{
    capturetest::expectKeptAboveMainWindow([]() -> QWidget * { return new KvExportFacePicDlg(QStringList{}); });
}

} // namespace
