// The file side of the snapshot export: names that stay in their folder and
// never overwrite, CSV fields as RFC 4180 wants them, the plate texts, the
// owner batches, and the plate workbooks and CSV files read back by openpyxl
// and Python's csv module.
#include "AiTestAids.h"
#include "CaptureTestAids.h"
#include "KvCaptureExportFiles.h"
#include "KvDate.h"
#include "KvSmallDisk.h"
#include "KvWideLetters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ctime>

using namespace kvcaptures;

namespace {

// Checks the naming helpers, the text helpers, the batch builder and the file writers of the
// export against a real folder. gtest builds a new fixture object for each test, so files made by
// one test never count as taken names in the next. The writer tests share one path: ownerExport()
// builds three records and one owner, a writer puts them in a file, and the capturetest readers
// hand the file back as JSON whose cells are compared by row and column. The workbook writers also
// take a stop flag by reference and change it, so the order of calls on one flag matters.
class ExportFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The headers of the three-column lists are compared with aitest::T(n), so the numbered
        // texts must be loaded before a test runs.
        aitest::loadNumberedTexts();
        // Local time differs from UTC, so that the two time forms tell apart.
        qputenv("TZ", "Asia/Tokyo");
        // The C library keeps the zone it read earlier; tzset makes it read the changed TZ.
        tzset();
    }
    static void TearDownTestSuite()
    {
        // The environment belongs to the whole process, so without this the Tokyo zone would carry
        // over into suites that run later.
        qunsetenv("TZ");
        tzset();
    }
    // Joins the name to the folder and creates nothing, so a path such as "missing/x.csv" stays
    // one whose folder does not exist.
    QString path(const QString &name) const { return dir.filePath(name); }
    // The folder and everything in it are deleted when the fixture object is destroyed.
    QTemporaryDir dir;
};

// One naming case: the raw UTF-8 name, and the whole file name expected for it, extension
// included.
struct NameCase {
    const char *name;
    const char *file;
};

TEST_F(ExportFiles, hostile_names_stay_one_file_inside_the_folder)
{
    // Separators, control characters and leading dots each become one underscore, while dots
    // further in stay. So "../x" gives two underscores for the dots and one for the slash,
    // "___x.png", but "a..b" is unchanged. An empty name becomes a single underscore, since the
    // file needs some base name.
    const NameCase cases[] = {
        {"../x", "___x.png"},  {"a/b", "a_b.png"}, {"..", "__.png"},        {".", "_.png"},
        {".hidden", "_hidden.png"}, {"a..b", "a..b.png"},
        {"a\\b", "a_b.png"},   {"a\nb\tc", "a_b_c.png"}, {"/etc/passwd", "_etc_passwd.png"},
        {"Ann!@30!@0!@", "Ann!@30!@0!@.png"}, {"", "_.png"},
    };
    // freeTarget picks a name without creating the file. That is why "." and "" can both expect
    // "_.png" here: the first does not take the name from the second.
    for (const NameCase &c : cases) {
        const QString target = freeTarget(dir.path(), QString::fromUtf8(c.name), QStringLiteral("png"));
        // The folder is compared apart from the file name, because a separator that got through
        // would move the target into another folder.
        EXPECT_EQ(QFileInfo(target).absolutePath(), QFileInfo(dir.path()).absoluteFilePath()) << c.name;
        EXPECT_EQ(QFileInfo(target).fileName(), QString::fromUtf8(c.file)) << c.name;
    }
    // For one-byte letters the limit on the number of letters decides; the next test covers the
    // limit in bytes.
    EXPECT_EQ(safeBaseName(QString(300, QLatin1Char('n'))).size(), kMaxBaseNameChars);
}

// A name of 名 or 😀 is cut to whole letters and 200 bytes, so that the file
// it names fits the disk's 255 bytes with " (n)" and its extension; 120
// letters of 名 (360 bytes) named no file the disk could make.
TEST_F(ExportFiles, a_name_of_wide_letters_keeps_whole_letters_and_names_a_file_the_disk_takes)
{
    for (const std::string &letter : kvtest::wideLetters()) {
        // The three lengths lie just below, at and just above the 200-byte limit, where a cut
        // through the middle of a letter would show.
        for (std::size_t bytes : {std::size_t(199), std::size_t(200), std::size_t(201)}) {
            SCOPED_TRACE(std::to_string(bytes) + " bytes of " + std::to_string(letter.size()) + "-byte letters");
            const QString name = kvtest::lettersText(bytes, letter);
            // Only whole letters are kept, so the result may be shorter than 200 bytes: of
            // three-byte letters 66 fit, which is 198 bytes, and the two bytes left over hold no
            // further letter.
            EXPECT_EQ(safeBaseName(name).toStdString(), kvtest::keptOf(bytes, letter, 200));
            // The first round creates the file, so the second round has to get a numbered and
            // therefore longer name, which the disk must take as well.
            for (int copy = 0; copy < 2; ++copy) {
                const QString target = freeTarget(dir.path(), name, QStringLiteral("png"));
                QFile f(target);
                EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << target.toStdString();
            }
        }
    }
    // 130 letters of three bytes are 390 bytes. 66 of them make 198, and a 67th would make 201,
    // over the limit.
    EXPECT_EQ(safeBaseName(QString(130, QChar(0x540D))).toUtf8().size(), 66 * 3);
}

// Pictures of one reply, or files of an earlier export, shared a name and
// the later one replaced the earlier: exported pictures were lost.
TEST_F(ExportFiles, taken_names_are_numbered_never_overwritten)
{
    const QString first = freeTarget(dir.path(), QStringLiteral("Ann"), QStringLiteral("png"));
    // Opening for writing creates an empty file, and that alone makes the name taken for the next
    // freeTarget call. The temporary QFile closes at the end of the statement, but the file stays.
    QFile(first).open(QIODevice::WriteOnly);
    const QString second = freeTarget(dir.path(), QStringLiteral("Ann"), QStringLiteral("png"));
    QFile(second).open(QIODevice::WriteOnly);
    const QString third = freeTarget(dir.path(), QStringLiteral("Ann"), QStringLiteral("png"));
    // The file without a number counts as the first, so numbering starts at 2.
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("Ann.png"));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("Ann (2).png"));
    EXPECT_EQ(QFileInfo(third).fileName(), QStringLiteral("Ann (3).png"));
}

TEST_F(ExportFiles, csv_fields_are_quoted_and_formulas_defused)
{
    // Two rules work together. A comma, quote, CR or LF puts the field in quotes and doubles the
    // quotes inside it. A leading =, +, -, @ or U+2212 minus gets an apostrophe so that a
    // spreadsheet takes the field as text. With both, the apostrophe goes inside the quotes: =a,b
    // becomes "'=a,b". In a=b the sign is not first, so the field stays as it is.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("a,b"), QStringLiteral("\"a,b\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {QStringLiteral("l1\nl2"), QStringLiteral("\"l1\nl2\"")},
        {QStringLiteral("cr\r"), QStringLiteral("\"cr\r\"")},
        {QStringLiteral("=1+1"), QStringLiteral("'=1+1")},
        {QStringLiteral("+31"), QStringLiteral("'+31")},
        {QStringLiteral("-2"), QStringLiteral("'-2")},
        {QStringLiteral("@SUM(A1)"), QStringLiteral("'@SUM(A1)")},
        {QString(QChar(0x2212)) + QStringLiteral("3"), QStringLiteral("'") + QChar(0x2212) + QStringLiteral("3")},
        {QStringLiteral("=a,b"), QStringLiteral("\"'=a,b\"")},
        {QStringLiteral("a=b"), QStringLiteral("a=b")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(csvField(c.first), c.second) << c.first.toStdString();
}

TEST_F(ExportFiles, plate_texts)
{
    // Numbers outside 0 to 4 fall back to "Other", negative ones too; the owner in ownerExport()
    // relies on this with colour 7.
    const std::pair<int, const char *> colours[] = {{0, "Blue"}, {1, "Green"}, {2, "Yellow"}, {3, "Black"},
                                                    {4, "White"}, {5, "Other"}, {7, "Other"}, {-1, "Other"}};
    for (const auto &c : colours)
        EXPECT_EQ(colourText(c.first), QLatin1String(c.second)) << c.first;
    // 0 and 3 both read "NA"; the second record of ownerExport() uses 3.
    const std::pair<int, const char *> directions[] = {{0, "NA"}, {1, "IN"}, {2, "OUT"}, {3, "NA"}};
    for (const auto &d : directions)
        EXPECT_EQ(directionText(d.first), QLatin1String(d.second)) << d.first;
    // Only 0 is expected to read "male" here; 1 and 2 both read "female", and the owner in
    // ownerExport() uses 2.
    EXPECT_EQ(genderText(0), QStringLiteral("male"));
    EXPECT_EQ(genderText(1), QStringLiteral("female"));
    EXPECT_EQ(genderText(2), QStringLiteral("female"));
}

TEST_F(ExportFiles, owner_batches_hold_fifty_distinct_plates_and_move_past_every_record)
{
    // 120 records: P0..P69, then P0..P29 again, then 20 without a match.
    QList<PlatesImage> records;
    // Record 70 carries P0 again, so the repeats begin 20 places into the second batch and not
    // within the first.
    for (int i = 0; i < 100; ++i)
        records << capturetest::plate(QStringLiteral("S%1").arg(i), QStringLiteral("P%1").arg(i % 70));
    for (int i = 0; i < 20; ++i)
        records << capturetest::plate(QStringLiteral("E%1").arg(i), QString());
    // index is both input and output: each call starts at it and moves it past the records it
    // used, so the same variable has to be passed on from call to call.
    int index = 0;
    const QJsonArray first = nextOwnerBatch(records, index);
    EXPECT_EQ(first.size(), 50);
    EXPECT_EQ(index, 50);
    EXPECT_EQ(first.first().toString(), QStringLiteral("P0"));
    EXPECT_EQ(first.last().toString(), QStringLiteral("P49"));
    const QJsonArray second = nextOwnerBatch(records, index);
    EXPECT_EQ(second.size(), 50); // P50..P69, then P0..P29 asked again
    EXPECT_EQ(index, 100);
    // Place 20 of the second batch is record 70, whose plate is P0. A plate is left out only when
    // it repeats within its own batch; earlier batches are not remembered.
    EXPECT_EQ(second.at(20).toString(), QStringLiteral("P0"));
    const QJsonArray third = nextOwnerBatch(records, index);
    // The last 20 records have no matched plate and add nothing, yet index still moves past them
    // to 120. Were it to stay at 100, a caller that loops until the end of the list would never
    // finish.
    EXPECT_TRUE(third.isEmpty());
    EXPECT_EQ(index, 120);
    // A plate repeated inside one batch is asked once.
    QList<PlatesImage> twice{capturetest::plate("A", "X"), capturetest::plate("B", "X"), capturetest::plate("C", "Y")};
    // The variable still holds 120 from the longer list, which lies beyond the three records of
    // this one.
    index = 0;
    // The plates keep the order in which they first appear.
    EXPECT_EQ(nextOwnerBatch(twice, index), (QJsonArray{"X", "Y"}));
}

// Builds the records the writer tests share: one whose matched plate has an owner, one whose
// matched plate "NOPE" has none, and one with no matched plate. The last two arguments of
// capturetest::plate are the picture's width and height, which the workbook test reads back. Row
// and column numbers in the tests depend on this order, so a new record belongs at the end, and
// the expected row counts then need changing.
PlateExport ownerExport()
{
    PlateExport in;
    in.dateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    // Both the known and the unknown row are expected to show this name, so the group does not
    // depend on an owner being found.
    in.groupNames = {{1, QStringLiteral("VIP")}};
    PlatesImage known = capturetest::plate(QStringLiteral("AB,12"), QStringLiteral("AB,12"), 30, 15);
    // Zero and 3600 seconds give times that are easy to check: midnight and one o'clock in UTC,
    // nine o'clock for the start in Tokyo.
    known.startTime = 0;
    known.endTime = 3600;
    PlatesImage unknown = capturetest::plate(QStringLiteral("ZZ9"), QStringLiteral("NOPE"), 50, 120);
    unknown.direction = 3;
    PlatesImage unmatched = capturetest::plate(QStringLiteral("=1+1"), QString(), 20, 20);
    unmatched.direction = 2;
    in.records = {known, unknown, unmatched};
    _LICENSEPLATEINFO owner;
    // The comma makes the plate need quotes in CSV, and the same text is the key under which the
    // record finds its owner.
    owner.strPlate = QStringLiteral("AB,12");
    owner.nColor = 7;
    owner.nSex = 2;
    owner.strOwner = QStringLiteral("say \"hi\"");
    owner.strRemark = QStringLiteral("line1\nline2");
    // Starts like a formula and holds quotes, so the CSV writer has to apply both of its rules to
    // one field.
    owner.strCarBrand = QStringLiteral("=HYPERLINK(\"x\")");
    owner.strJob = QStringLiteral("Driver");
    owner.strDomicile = QStringLiteral("Town");
    in.owners.insert(owner.strPlate, owner);
    return in;
}

TEST_F(ExportFiles, owner_csv_reads_back_field_for_field)
{
    const QString target = path(QStringLiteral("plates.csv"));
    ASSERT_EQ(writePlateCsv(target, ownerExport()), WriteResult::Ok);
    QString error;
    const QJsonObject read = capturetest::csvRows(target, &error);
    // An empty object means the reader could not read the file; error then goes into the failure
    // text.
    ASSERT_FALSE(read.isEmpty()) << error.toStdString();
    EXPECT_FALSE(read.value("bom").toBool());
    const QJsonArray rows = read.value("rows").toArray();
    ASSERT_EQ(rows.size(), 4);
    for (const QJsonValue &row : rows)
        EXPECT_EQ(row.toArray().size(), 18); // 17 fields and the trailing comma
    EXPECT_EQ(rows.at(0).toArray().at(0).toString(), QStringLiteral("Channel"));
    // The CSV file has no picture column, so from the group name on its indexes are one lower than
    // in the workbook: "VIP" is at 5 here and at 6 there.
    const QJsonArray known = rows.at(1).toArray();
    EXPECT_EQ(known.at(1).toString(), QStringLiteral("1970-01-01 00:00:00")); // UTC, not Tokyo
    EXPECT_EQ(known.at(2).toString(), QStringLiteral("1970-01-01 01:00:00"));
    EXPECT_EQ(known.at(3).toString(), QStringLiteral("AB,12"));
    EXPECT_EQ(known.at(5).toString(), QStringLiteral("VIP"));
    EXPECT_EQ(known.at(6).toString(), QStringLiteral("Other"));
    EXPECT_EQ(known.at(7).toString(), QStringLiteral("IN"));
    // Python's csv module takes off the quoting, but the apostrophe is part of the field and is
    // read back with it.
    EXPECT_EQ(known.at(8).toString(), QStringLiteral("'=HYPERLINK(\"x\")"));
    EXPECT_EQ(known.at(10).toString(), QStringLiteral("say \"hi\""));
    EXPECT_EQ(known.at(11).toString(), QStringLiteral("female"));
    EXPECT_EQ(known.at(13).toString(), QStringLiteral("Driver"));
    EXPECT_EQ(known.at(15).toString(), QStringLiteral("Town"));
    EXPECT_EQ(known.at(16).toString(), QStringLiteral("line1\nline2"));
    const QJsonArray unknown = rows.at(2).toArray();
    EXPECT_EQ(unknown.at(6).toString(), QString()); // no owner: no colour, no gender
    EXPECT_EQ(unknown.at(11).toString(), QString());
    EXPECT_EQ(unknown.at(7).toString(), QStringLiteral("NA"));
    EXPECT_EQ(unknown.at(5).toString(), QStringLiteral("VIP"));
    const QJsonArray unmatched = rows.at(3).toArray();
    EXPECT_EQ(unmatched.at(3).toString(), QStringLiteral("'=1+1"));
    EXPECT_EQ(unmatched.at(7).toString(), QStringLiteral("OUT"));
}

TEST_F(ExportFiles, owner_workbook_has_pictures_at_column_six_widths_and_heights)
{
    const QString target = path(QStringLiteral("plates.xlsx"));
    std::atomic_bool stop{false};
    QList<int> rows;
    // The callback's first number counts the finished records from 1, without the header row.
    ASSERT_EQ(writePlateWorkbook(target, ownerExport(), stop, [&rows](int done, int) { rows << done; }),
              WriteResult::Ok);
    EXPECT_EQ(rows, (QList<int>{1, 2, 3}));
    QString error;
    const QJsonObject book = capturetest::workbook(target, &error);
    ASSERT_FALSE(book.isEmpty()) << error.toStdString();
    const QJsonArray cells = book.value("cells").toArray();
    ASSERT_EQ(cells.size(), 4);
    const QJsonArray header = cells.at(0).toArray();
    ASSERT_EQ(header.size(), 18);
    EXPECT_EQ(header.at(5).toString(), QStringLiteral("License Plate Image"));
    EXPECT_EQ(header.at(17).toString(), QStringLiteral("Remark"));
    const QJsonArray known = cells.at(1).toArray();
    EXPECT_EQ(known.at(0).toString(), QStringLiteral("Gate"));
    EXPECT_EQ(known.at(1).toString(), QStringLiteral("1970-01-01 00:00:00"));
    EXPECT_EQ(known.at(3).toString(), QStringLiteral("AB,12"));
    EXPECT_EQ(known.at(6).toString(), QStringLiteral("VIP"));
    EXPECT_EQ(known.at(7).toString(), QStringLiteral("Other"));
    EXPECT_EQ(known.at(8).toString(), QStringLiteral("IN"));
    EXPECT_EQ(known.at(11).toString(), QStringLiteral("say \"hi\""));
    EXPECT_EQ(known.at(12).toString(), QStringLiteral("female"));
    EXPECT_EQ(known.at(17).toString(), QStringLiteral("line1\nline2"));
    EXPECT_EQ(cells.at(2).toArray().at(7).toString(), QString()); // unknown plate: no owner cells
    EXPECT_EQ(cells.at(3).toArray().at(3).toString(), QStringLiteral("=1+1")); // a text cell, not a formula
    EXPECT_EQ(book.value("aligned").toArray(), (QJsonArray{"center", "top"}));
    // Column F holds the pictures and is wider than the other columns checked.
    const QJsonObject widths = book.value("widths").toObject();
    EXPECT_EQ(widths.value("A").toDouble(), 25);
    EXPECT_EQ(widths.value("E").toDouble(), 25);
    EXPECT_EQ(widths.value("F").toDouble(), 40);
    EXPECT_EQ(widths.value("G").toDouble(), 25);
    EXPECT_EQ(widths.value("R").toDouble(), 25);
    // The keys are sheet rows counted from 1 with the header as row 1, so "2" is the first record.
    // Small pictures leave a row at 20, and a tall one raises it to its own height.
    const QJsonObject heights = book.value("heights").toObject();
    EXPECT_EQ(heights.value("2").toDouble(), 20);  // 15 px picture
    EXPECT_EQ(heights.value("3").toDouble(), 120); // 120 px picture
    EXPECT_EQ(heights.value("4").toDouble(), 20);  // 20 px: less than 21
    const QJsonArray images = book.value("images").toArray();
    ASSERT_EQ(images.size(), 3);
    // Each entry is row, column, width and height, with row and column counted from zero: 1 and 5
    // mean sheet cell F2.
    EXPECT_EQ(images.at(0).toArray(), (QJsonArray{1, 5, 30, 15}));
    EXPECT_EQ(images.at(1).toArray(), (QJsonArray{2, 5, 50, 120}));
    EXPECT_EQ(images.at(2).toArray(), (QJsonArray{3, 5, 20, 20}));
}

TEST_F(ExportFiles, workbook_with_a_broken_picture_is_written_but_reports_failure)
{
    PlateExport in = ownerExport();
    // These bytes decode to no picture, and they sit in the middle record so that the rows before
    // and after it are checked too.
    in.records[1].objectImage = QByteArray("not a picture");
    const QString target = path(QStringLiteral("broken.xlsx"));
    std::atomic_bool stop{false};
    // Failed does not mean that there is no file here: the workbook is complete apart from the one
    // picture. The empty callback shows that progress reporting is optional.
    EXPECT_EQ(writePlateWorkbook(target, in, stop, {}), WriteResult::Failed);
    const QJsonObject book = capturetest::workbook(target);
    ASSERT_FALSE(book.isEmpty());
    EXPECT_EQ(book.value("images").toArray().size(), 2);
    // With no picture to measure, the row keeps the height of 20 instead of the 120 it has in the
    // test above.
    EXPECT_EQ(book.value("heights").toObject().value("3").toDouble(), 20);
    EXPECT_EQ(book.value("cells").toArray().at(2).toArray().at(3).toString(), QStringLiteral("ZZ9"));
}

// A stopped workbook leaves no file of its own: the empty file that opening
// the target made was a fault (spreadsheet programs open a 0-byte .xlsx as
// damaged), and an earlier export under that name is not emptied by it.
TEST_F(ExportFiles, stopped_workbook_leaves_no_file_and_an_earlier_one_whole_and_unwritable_target_stops)
{
    const QString target = path(QStringLiteral("stop.xlsx"));
    std::atomic_bool stop{true};
    EXPECT_EQ(writePlateWorkbook(target, ownerExport(), stop, {}), WriteResult::Stopped);
    EXPECT_FALSE(stop); // the writer clears what it acted on
    EXPECT_FALSE(QFileInfo::exists(target));
    // Hidden files are listed as well, so a partly written helper file with a leading dot would
    // also be found.
    EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList());

    const QString earlier = path(QStringLiteral("earlier.xlsx"));
    // The writer should have cleared the flag already, but the check above does not end the test
    // when it fails, so the flag is set here in any case.
    stop = false;
    ASSERT_EQ(writePlateWorkbook(earlier, ownerExport(), stop, {}), WriteResult::Ok);
    const QByteArray before = kvtest::fileBytes(earlier);
    ASSERT_FALSE(before.isEmpty());
    // The flag has to be raised again for each call that is to stop, because the writer clears it.
    stop = true;
    EXPECT_EQ(writePlateWorkbook(earlier, ownerExport(), stop, {}), WriteResult::Stopped);
    EXPECT_EQ(kvtest::fileBytes(earlier), before);
    // The flag is clear again by now, so Stopped comes from the folder that does not exist. The
    // CSV writer reports the same situation as Failed.
    EXPECT_EQ(writePlateWorkbook(path(QStringLiteral("missing/x.xlsx")), ownerExport(), stop, {}),
              WriteResult::Stopped);
    EXPECT_EQ(writePlateCsv(path(QStringLiteral("missing/x.csv")), ownerExport()), WriteResult::Failed);
}

TEST_F(ExportFiles, three_column_lists_show_number_local_start_and_snapped_plate)
{
    const PlateExport in = ownerExport();
    const QString csv = path(QStringLiteral("list.csv"));
    ASSERT_EQ(writePlateListCsv(csv, in), WriteResult::Ok);
    const QJsonArray rows = capturetest::csvRows(csv).value("rows").toArray();
    ASSERT_EQ(rows.size(), 4);
    // The empty last field comes from the trailing comma that ends each CSV line; the workbook
    // rows further down have three cells and no such field.
    EXPECT_EQ(rows.at(0).toArray(), (QJsonArray{aitest::T(154), aitest::T(1375), aitest::T(2020), ""}));
    EXPECT_EQ(rows.at(1).toArray(), (QJsonArray{"1", "1970-01-01 09:00:00", "AB,12", ""})); // Tokyo time
    EXPECT_EQ(rows.at(3).toArray().at(2).toString(), QStringLiteral("'=1+1"));

    const QString xlsx = path(QStringLiteral("list.xlsx"));
    std::atomic_bool stop{false};
    ASSERT_EQ(writePlateListWorkbook(xlsx, in, stop), WriteResult::Ok);
    const QJsonArray cells = capturetest::workbook(xlsx).value("cells").toArray();
    ASSERT_EQ(cells.size(), 4);
    EXPECT_EQ(cells.at(0).toArray(), (QJsonArray{aitest::T(154), aitest::T(1375), aitest::T(2020)}));
    // The running number is read back as text, and the plate is the snapped "ZZ9", not the matched
    // "NOPE".
    EXPECT_EQ(cells.at(2).toArray(), (QJsonArray{"2", "1970-01-01 09:00:00", "ZZ9"}));
    stop = true;
    EXPECT_EQ(writePlateListWorkbook(path(QStringLiteral("list2.xlsx")), in, stop), WriteResult::Stopped);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("list2.xlsx"))));
}

// A disk with no room left: each plate list (with owners or without, as a
// workbook or as CSV) fails as a full disk (told apart from other failures,
// so that the dialog can say so) and leaves no cut file behind.
TEST_F(ExportFiles, a_list_the_disk_cannot_take_whole_fails_and_leaves_no_file)
{
    // Stands before the mount, so that the small disk is mounted in a mount namespace of its own
    // and not in the system's.
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString disk = path(QStringLiteral("small"));
    QString error;
    // 4 << 20 is 4194304 bytes, or 4 MiB.
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 4LL << 20, &error)) << error.toStdString();
    // Ends the test if the disk cannot be filled, since the writers would otherwise have room and
    // the results below would mean nothing.
    ASSERT_TRUE(kvtest::fillDisk(disk, 0));
    const PlateExport in = ownerExport();
    std::atomic_bool stop{false};
    EXPECT_EQ(writePlateCsv(disk + QStringLiteral("/owners.csv"), in), WriteResult::DiskFull);
    EXPECT_EQ(writePlateListCsv(disk + QStringLiteral("/list.csv"), in), WriteResult::DiskFull);
    EXPECT_EQ(writePlateWorkbook(disk + QStringLiteral("/owners.xlsx"), in, stop, {}), WriteResult::DiskFull);
    EXPECT_EQ(writePlateListWorkbook(disk + QStringLiteral("/list.xlsx"), in, stop), WriteResult::DiskFull);
    // Without QDir::Hidden the listing passes over names with a leading dot, so what remains would
    // be a cut list.
    EXPECT_EQ(QDir(disk).entryList(QDir::Files), QStringList()); // the filler is hidden
}

TEST_F(ExportFiles, empty_record_list_writes_the_header_only)
{
    const QString csv = path(QStringLiteral("none.csv"));
    // A default PlateExport has no records, owners or groups, and that still counts as a
    // successful export.
    ASSERT_EQ(writePlateCsv(csv, PlateExport()), WriteResult::Ok);
    EXPECT_EQ(capturetest::csvRows(csv).value("rows").toArray().size(), 1);
    int index = 0;
    // With no records the batch is empty at once, so there is no plate to ask about.
    EXPECT_TRUE(nextOwnerBatch({}, index).isEmpty());
}

} // namespace
