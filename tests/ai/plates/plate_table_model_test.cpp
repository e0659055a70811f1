// The plate table model and the plate list files: modes and columns, check
// states, pages of 18, work lists from files and captures, deletions while an
// upload is out, upload results; files written and read back, also by
// Python's csv module.
#include "AiTestAids.h"
#include "KvLPCsv.h"
#include "KvLPRequests.h"
#include "KvLPTableModel.h"
#include "KvSettingsInstall.h"
#include "KvTestSupport.h"
#include "KvXPComboBox.h"
#include "kvAddLPtoGrpWidget.h"

#include <QPushButton>

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A plate record as the device sends it. The texts are fixed, so a test varies only what it is
// about: the id, the colour code or the sex code.
QJsonObject plate(const QString &id, int color = 0, int sex = 0)
{
    return {{"Id", id},         {"PlateColor", color}, {"CarBrand", "Volvo"}, {"CarType", "V70"},
            {"Owner", "Ann"},   {"Sex", sex},          {"IdCode", "X1"},      {"Phone", "555"},
            {"Domicile", "Oslo"}, {"Job", "Pilot"},    {"Remark", "ok"}};
}

// The numbers are padded to three digits and start at zero, so the name gives the position in the
// list: P018 is the nineteenth plate and the first of page 2.
QStringList plates(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
    return out;
}

// Ticks a row the way a view does, through the check state of column 0, so the model also reports
// the new header state.
void check(KvLPTableModel &m, int row, bool on)
{
    m.setData(m.index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

// The titles a plate file is written with. Columns 0 and 1 hold the tick and a column that is no
// field of the plate, which leaves 11 of the 13 columns in device mode.
QStringList header(const KvLPTableModel &m)
{
    QStringList out;
    for (int c = 2; c < m.columnCount(); ++c)
        out << m.headerData(c, Qt::Horizontal).toString();
    return out;
}

} // namespace

TEST(PlateTableModel, modes_shift_the_columns_and_name_codes)
{
    aitest::loadNumberedTexts();
    KvLPTableModel device(nullptr, KvLPTableModel::DeviceMode);
    KvLPTableModel csv(nullptr, KvLPTableModel::CsvMode);
    EXPECT_EQ(device.columnCount(), 13);
    // The work lists have one column more than the device list, so everything from the plate
    // number on sits one place further right: column 3 here, column 2 there.
    EXPECT_EQ(csv.columnCount(), 14);
    EXPECT_EQ(device.headerData(2, Qt::Horizontal).toString(), aitest::T(2020));
    EXPECT_EQ(csv.headerData(1, Qt::Horizontal).toString(), aitest::T(265));
    // Codes without a name of their own still need a text: colour 9 is shown as "Other" and sex 4
    // as "Female". The second plate keeps both codes at 0.
    device.AddLPList({plate("AB1", 9, 4), plate("AB2")});
    EXPECT_EQ(device.index(0, 2).data().toString(), "AB1");
    EXPECT_EQ(device.index(0, 3).data().toString(), "Other");
    EXPECT_EQ(device.index(0, 7).data().toString(), "Female");
    // The device list has no upload, so column 1 has neither a text nor a status there.
    EXPECT_FALSE(device.index(0, 1).data().isValid());
    EXPECT_FALSE(device.index(0, 1).data(KvLPTableModel::kStatusRole).isValid());
    // 132 is Qt's centred alignment, 4 for horizontal plus 128 for vertical.
    EXPECT_EQ(device.index(0, 5).data(Qt::TextAlignmentRole).toInt(), 132);
    // 49 is selectable (1), user checkable (16) and enabled (32). The other columns lack the 16
    // and give 33, so only column 0 takes a tick.
    EXPECT_EQ(int(device.flags(device.index(0, 0))), 49);
    EXPECT_EQ(int(device.flags(device.index(0, 4))), 33);
    csv.ImportLpInfoListByCapture({"CD1"});
    EXPECT_EQ(csv.index(0, 3).data().toString(), "CD1");
    // Status 0 means that the plate has not been sent yet.
    EXPECT_EQ(csv.index(0, 1).data(KvLPTableModel::kStatusRole).toInt(), 0);
}

TEST(PlateTableModel, check_states_report_the_header_state)
{
    aitest::loadNumberedTexts();
    KvLPTableModel m(nullptr, KvLPTableModel::DeviceMode);
    // The signal carries 0 for no tick, 1 for some and 2 for all, the same values as Qt's check
    // states.
    QSignalSpy header(&m, &KvLPTableModel::checkStateToHeaderView);
    m.AddLPList({plate("A"), plate("B"), plate("C")});
    // Filling the list reports once, however many plates are added.
    ASSERT_EQ(header.size(), 1);
    EXPECT_EQ(header.last().first().toInt(), 0);
    check(m, 0, true);
    check(m, 1, true);
    EXPECT_EQ(header.last().first().toInt(), 1);
    check(m, 2, true);
    EXPECT_EQ(header.last().first().toInt(), 2);
    EXPECT_EQ(m.getSelInfo().size(), 3);
    const int before = header.size();
    // This is the way in for a click on the header itself. It changes every row but must not
    // report back to the header it came from.
    m.onCheckStateChange(0);
    EXPECT_EQ(header.size(), before);
    EXPECT_TRUE(m.getSelInfo().isEmpty());
    m.onCheckStateChange(2);
    EXPECT_EQ(m.getSelInfo().first().toObject().value("Id").toString(), "A");
    EXPECT_TRUE(m.getSelLPInfo().size() == 3);
    m.onCheckStateChange(0);
    EXPECT_TRUE(m.getSelLPInfo().isEmpty());
    // Three plates have rows 0 to 2; the row after the last gives a null pointer.
    EXPECT_EQ(m.getInitInfo(3), nullptr);
}

TEST(PlateTableModel, work_lists_page_by_eighteen_and_captures_take_the_template)
{
    aitest::loadNumberedTexts();
    KvLPTableModel m(nullptr, KvLPTableModel::CaptureMode);
    m.ImportLpInfoListByCapture(plates(20));
    EXPECT_EQ(m.rowCount(), 18);
    // Pages count from 1. Page 2 starts at plate 18, so its row 1 is plate 19, and a page past the
    // end is empty and not an error.
    m.RefreshModelPage(2);
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.index(1, 3).data().toString(), "P019");
    m.RefreshModelPage(3);
    EXPECT_EQ(m.rowCount(), 0);

    KvLPTableModel five(nullptr, KvLPTableModel::CaptureMode);
    five.ImportLpInfoListByCapture(plates(5));
    ASSERT_EQ(five.rowCount(), 5);
    // Captured plates bring nothing but their number. Everything else comes from this template:
    // the codes 0, shown as "Blue" and "Male", and the voice settings.
    const QJsonObject voice = KvLPTableModel::BulkAddInit();
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(five.index(r, 4).data().toString(), "Blue");
        EXPECT_EQ(five.index(r, 8).data().toString(), "Male");
        EXPECT_EQ(five.index(r, 1).data(KvLPTableModel::kStatusRole).toInt(), 0);
        EXPECT_EQ(five.getInitInfo(r)->VoicePromptsTm, voice.value("VoicePromptsTm").toArray());
        EXPECT_EQ(five.getInitInfo(r)->VoicePromptsSel, (QJsonArray{1, 0, 0, 0}));
        EXPECT_EQ(five.getInitInfo(r)->VoicePromptsChn.size(), 12);
        EXPECT_TRUE(five.getInitInfo(r)->EnableChnAlarm.isEmpty());
    }
}

TEST(PlateTableModel, work_lists_ignore_the_listing_replies_of_the_device_page)
{
    aitest::loadNumberedTexts();
    for (int mode : {int(KvLPTableModel::CsvMode), int(KvLPTableModel::CaptureMode)}) {
        SCOPED_TRACE(mode);
        KvLPTableModel m(nullptr, mode);
        m.ImportLpInfoListByCapture(plates(3));
        // The pointers are compared later, not the texts. A list that had been freed and built
        // again with equal plates would be noticed.
        const QList<_LICENSEPLATEINFO *> rows = m.pageRows();
        // There is no device behind these requests; the replies are handed in directly, as if they
        // had just come from the network.
        KvLPRequests requests(nullptr, 1, mode, &m);
        QSignalSpy pages(&requests, &KvLPRequests::pagesChanged);
        QSignalSpy messages(&requests, &KvLPRequests::message);
        const QJsonObject plate{{"Id", "DEV1"}};
        // Wraps the data in the envelope of a successful reply, with the status under the spelling
        // the parser looks for.
        const auto ok = [](const QJsonObject &data) { return QJsonObject{{"htt_status", 200}, {"data", data}}; };
        requests.ParseLPHttpRes(KvLPRequests::GetIds, ok({{"Result", 0}, {"PlatesId", QJsonArray{"DEV1"}}}), 0);
        requests.ParseLPHttpRes(KvLPRequests::GetPage, ok({{"Result", 0}, {"PlateInfo", QJsonArray{plate}}}), 0);
        // A failed listing has to be ignored as quietly as a good one, without a message to the
        // operator.
        requests.ParseLPHttpRes(KvLPRequests::GetPage, {{"htt_status", 500}}, 0);
        requests.ParseLPHttpRes(KvLPRequests::RemoveOld, ok({{"Result", QJsonArray{1}}}), 0);
        EXPECT_EQ(m.pageRows(), rows);
        EXPECT_EQ(m.wholeList().size(), 3);
        EXPECT_EQ(pages.count(), 0);
        EXPECT_EQ(messages.count(), 0);
    }
}

TEST(PlateTableModel, deleting_checked_records_reports_the_rest_and_frees_them_from_the_upload)
{
    aitest::loadNumberedTexts();
    KvLPTableModel m(nullptr, KvLPTableModel::CsvMode);
    m.ImportLpInfoListByCapture(plates(20));
    // Page 2 of twenty plates holds P018 and P019.
    m.RefreshModelPage(2);
    check(m, 0, true);
    check(m, 1, true);
    // Both rows of page 2 go out for upload, then one of them is deleted.
    ASSERT_EQ(m.getSelLPInfo().size(), 2);
    // With its tick gone P018 survives the deletion, but it still belongs to the upload that
    // getSelLPInfo() started.
    check(m, 0, false);
    QSignalSpy left(&m, &KvLPTableModel::RefreshTableList);
    // The model only reports how many plates are left; the receiver picks the page. With 19 left
    // there is still a page 2, with 18 or fewer only page 1 exists.
    QObject::connect(&m, &KvLPTableModel::RefreshTableList, &m, [&m](int n) { m.RefreshModelPage(n > 18 ? 2 : 1); });
    m.DeleteSelLPInfo();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().first().toInt(), 19);
    EXPECT_EQ(m.rowCount(), 1);
    // The deleted plate is freed, so the upload list may no longer hand it out.
    ASSERT_EQ(m.uploadList().size(), 1);
    EXPECT_EQ(m.uploadList().first()->strPlate, "P018");
    // The device's results still come in upload order: the second reaches nobody.
    m.RefreshUploadRes({0, -5});
    // The first result, 0, is for P018 and makes its status 3. The -5 was meant for P019, which is
    // gone, and must not land on another plate.
    EXPECT_EQ(m.uploadList().first()->nImportStatus, 3);

    KvLPTableModel twenty(nullptr, KvLPTableModel::CsvMode);
    twenty.ImportLpInfoListByCapture(plates(20));
    twenty.RefreshModelPage(2);
    check(twenty, 0, true);
    check(twenty, 1, true);
    QObject::connect(&twenty, &KvLPTableModel::RefreshTableList, &twenty,
                     [&twenty](int n) { twenty.RefreshModelPage(n > 18 ? 2 : 1); });
    // Both plates of page 2 go at once. 18 remain, so the view has to fall back to a full page 1
    // that ends with P017.
    twenty.DeleteSelLPInfo();
    EXPECT_EQ(twenty.wholeList().size(), 18);
    EXPECT_EQ(twenty.rowCount(), 18);
    EXPECT_EQ(twenty.index(17, 3).data().toString(), "P017");
}

TEST(PlateTableModel, upload_results_set_statuses_in_upload_order)
{
    aitest::loadNumberedTexts();
    KvLPTableModel m(nullptr, KvLPTableModel::CsvMode);
    m.ImportLpInfoListByCapture(plates(3));
    // Ticks all rows at once, as the box in the header does.
    m.onCheckStateChange(2);
    const QList<_LICENSEPLATEINFO *> up = m.getSelLPInfo();
    ASSERT_EQ(up.size(), 3);
    // Status 1 means that the plate is out and its result has not come yet.
    EXPECT_EQ(up.at(2)->nImportStatus, 1);
    // Results belong to plates by position. A 0 becomes status 3, a negative code becomes status
    // 2.
    m.RefreshUploadRes({0, -5, 0});
    EXPECT_EQ(up.at(0)->nImportStatus, 3);
    EXPECT_EQ(up.at(1)->nImportStatus, 2);
    EXPECT_EQ(up.at(2)->nImportStatus, 3);
    m.onCheckStateChange(2);
    m.getSelLPInfo();
    // This answer is shorter than the upload. Only the first plate is settled; the second, which
    // had failed before, stays at 1 as still out.
    m.RefreshUploadRes({0});
    EXPECT_EQ(up.at(0)->nImportStatus, 3);
    EXPECT_EQ(up.at(1)->nImportStatus, 1);

    KvLPTableModel all(nullptr, KvLPTableModel::CaptureMode);
    all.ImportLpInfoListByCapture(plates(30));
    // Takes all thirty plates without any tick, also those of the page not shown.
    const QList<_LICENSEPLATEINFO *> whole = all.takeWholeListForUpload();
    ASSERT_EQ(whole.size(), 30);
    EXPECT_EQ(whole.last()->nImportStatus, 1);
    QJsonArray results;
    for (int i = 0; i < 30; ++i)
        results.append(i == 25 ? -28 : 0);
    all.RefreshUploadRes(results);
    // Plate 25 is on page 2, so the results have to be matched against the whole list and not
    // against the rows in view.
    EXPECT_EQ(whole.at(25)->nImportStatus, 2);
    EXPECT_EQ(whole.at(29)->nImportStatus, 3);
}

// ---- files ----

struct CsvCase {
    const char *name;
    QString remark;
    QString owner;
    QString readRemark;
};

class PlateCsvRoundTrip : public ::testing::TestWithParam<CsvCase> {};

TEST_P(PlateCsvRoundTrip, texts_come_back_as_written)
{
    aitest::loadNumberedTexts();
    const CsvCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("plates.csv");
    // The plate number has a comma of its own, so even the first field of the line needs quoting.
    QJsonObject p = plate("AB,1", 3, 1);
    p.insert("Remark", c.remark);
    p.insert("Owner", c.owner);
    KvLPTableModel device(nullptr, KvLPTableModel::DeviceMode);
    // The second record has the codes 7 and 4, which have no name of their own. The file stores
    // names, so these codes cannot come back unchanged.
    ASSERT_EQ(kvlpcsv::writeFile(path, header(device), {p, plate("ZZ9", 7, 4)}), kvwritefolder::WholeFile::Saved);
    KvLPTableModel m(nullptr, KvLPTableModel::CsvMode);
    m.ImportLPInfoListByCSV(path);
    ASSERT_EQ(m.wholeList().size(), 2) << c.name;
    const _LICENSEPLATEINFO *r = m.wholeList().first();
    EXPECT_EQ(r->strPlate, "AB,1");
    EXPECT_EQ(r->nColor, 3);
    EXPECT_EQ(r->nSex, 1);
    EXPECT_EQ(r->strOwner, c.owner) << c.name;
    EXPECT_EQ(r->strRemark, c.readRemark) << c.name;
    EXPECT_EQ(r->strJob, "Pilot");
    EXPECT_EQ(m.wholeList().at(1)->nColor, 5); // any other code comes back as 5
    // Sex 4 was written as "Female" and is read as 1, the code that name stands for.
    EXPECT_EQ(m.wholeList().at(1)->nSex, 1);
}

// The last case is what makes the guard hard to undo: an apostrophe that was in the text already
// must survive, both before a formula sign and before plain text.
INSTANTIATE_TEST_SUITE_P(
    Texts, PlateCsvRoundTrip,
    ::testing::Values(CsvCase{"comma", "a,b", "Lee, Ann", "a,b"},
                      CsvCase{"quote", "say \"hi\"", "\"Ann\"", "say \"hi\""},
                      CsvCase{"line feed", "one\ntwo", "Ann\nLee", "one\ntwo"},
                      CsvCase{"carriage return", "one\r\ntwo", "Ann", "one\ntwo"},
                      // Texts a spreadsheet takes for formulas are written
                      // guarded and come back as they were.
                      CsvCase{"formula", "=HYPERLINK(\"http://x\")", "+86 138 0000 0000", "=HYPERLINK(\"http://x\")"},
                      CsvCase{"at and minus", "@home", "-5", "@home"},
                      CsvCase{"an apostrophe of its own", "'=1", "'plain", "'=1"}));

// The header has the eleven fields of a plate line: with a comma after its
// last title (as the file was first specified), a CSV reader found a twelfth,
// empty column that no plate line has.
TEST(PlateCsvFile, the_header_has_the_fields_of_a_plate_line_and_plain_files_read_as_before)
{
    aitest::loadNumberedTexts();
    KvLPTableModel device(nullptr, KvLPTableModel::DeviceMode);
    const QByteArray text = kvlpcsv::fileText(header(device), {plate("AB1")});
    const QList<QByteArray> lines = text.split('\n');
    EXPECT_FALSE(lines.at(0).endsWith(','));
    EXPECT_FALSE(lines.at(1).endsWith(','));
    // Eleven fields need ten commas. None of the values used here contains one, so counting bytes
    // is enough.
    EXPECT_EQ(lines.at(0).count(','), 10);
    EXPECT_EQ(lines.at(1).count(','), 10);
    EXPECT_TRUE(text.endsWith('\n'));

    QTemporaryDir dir;
    const QString path = dir.filePath("plain.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A file as others might write it: a byte order mark, a header with fewer titles than fields,
    // blank lines, mixed line ends, short lines and one field too many. Four plates have to come
    // out of it.
    f.write("\xEF\xBB\xBF" "Plate,Colour,\n\nAA1,blue\r\nAA2,BLUE,,,,female\n\nAA3\nAA4,Green,b,t,o,Male,i,p,d,j,r,extra\n");
    f.close();
    KvLPTableModel m(nullptr, KvLPTableModel::CsvMode);
    m.ImportLPInfoListByCSV(path);
    ASSERT_EQ(m.wholeList().size(), 4);
    EXPECT_EQ(m.wholeList().at(0)->nColor, 0); // a CRLF line ends before its carriage return
    // "female" is the sixth field. The empty ones before it have to keep their places, and letter
    // case does not matter.
    EXPECT_EQ(m.wholeList().at(1)->nSex, 1);
    EXPECT_EQ(m.wholeList().at(2)->strPlate, "AA3");
    // Fields missing at the end of a line take their defaults, colour 0 in this case.
    EXPECT_EQ(m.wholeList().at(2)->nColor, 0);
    // The remark is the eleventh field; the text after it has no place in a plate and is dropped.
    EXPECT_EQ(m.wholeList().at(3)->strRemark, "r");

    // Without a header the first plate is taken for it.
    QFile g(dir.filePath("bare.csv"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // The first line is skipped whatever it says, so only BB2 is left.
    g.write("BB1,Blue\nBB2,Blue\n");
    g.close();
    KvLPTableModel bare(nullptr, KvLPTableModel::CsvMode);
    bare.ImportLPInfoListByCSV(g.fileName());
    ASSERT_EQ(bare.wholeList().size(), 1);
    EXPECT_EQ(bare.wholeList().first()->strPlate, "BB2");
    KvLPTableModel none(nullptr, KvLPTableModel::CsvMode);
    // A file that cannot be opened leaves the list empty, with no plate made up for it.
    none.ImportLPInfoListByCSV(dir.filePath("missing.csv"));
    EXPECT_TRUE(none.wholeList().isEmpty());
}

// The round trip above would also pass if writer and reader shared the same mistake. Here an
// independent CSV reader checks our file, and our reader gets a file from an independent writer.
TEST(PlateCsvFile, python_csv_reads_ours_and_we_read_pythons)
{
    aitest::loadNumberedTexts();
    QTemporaryDir dir;
    const QString ours = dir.filePath("ours.csv");
    QJsonObject p = plate("Q,1");
    p.insert("Owner", "Lee \"Ann\", Jr.");
    p.insert("Remark", "line one\nline two");
    p.insert("Phone", "+86 138 0000 0000");
    // This text starts like a formula and has quotes and spaces as well, so the guard has to work
    // together with the rest of the field.
    p.insert("Job", "=cmd|' /C calc'!A0");
    KvLPTableModel device(nullptr, KvLPTableModel::DeviceMode);
    ASSERT_EQ(kvlpcsv::writeFile(ours, header(device), {p}), kvwritefolder::WholeFile::Saved);
    const QString theirs = dir.filePath("theirs.csv");
    // The script gets both paths as arguments. Opening with an empty newline leaves line breaks to
    // the csv module, which keeps those inside quoted fields. Its writer ends lines with a
    // carriage return and a line feed, so our reader is tested on those too.
    const QString script = QStringLiteral(
        "import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
        "assert rows[1][0]=='Q,1', rows\n"
        "assert rows[1][4]=='Lee \"Ann\", Jr.', rows\n"
        "assert rows[1][10]=='line one\\nline two', rows\n"
        // Every line has the header's fields; a spreadsheet shows the
        // guarded texts as texts.
        "assert len(rows[0])==11 and len(rows[1])==11, rows\n"
        "assert rows[1][7]==\"'+86 138 0000 0000\", rows\n"
        "assert rows[1][9]==\"'=cmd|' /C calc'!A0\", rows\n"
        "w=csv.writer(open(sys.argv[2],'w',newline='',encoding='utf-8'))\n"
        "w.writerow(['Plate','Colour'])\n"
        "w.writerow(['P,2','green','B','T','O \"x\"','Female','I','P','D','J','a\\nb'])\n");
    QProcess py;
    py.start(kvtest::systemPython(), {"-c", script, ours, theirs});
    ASSERT_TRUE(py.waitForFinished(kvtest::deadlineMs(30000)));
    // A failed assert ends Python with a code other than 0 and prints the rows it read, which then
    // appear in the test's message.
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    KvLPTableModel m(nullptr, KvLPTableModel::CsvMode);
    m.ImportLPInfoListByCSV(theirs);
    ASSERT_EQ(m.wholeList().size(), 1);
    const _LICENSEPLATEINFO *r = m.wholeList().first();
    EXPECT_EQ(r->strPlate, "P,2");
    // The header of their file has only two titles for eleven fields, so the reader has to go by
    // position. "green" is colour 1.
    EXPECT_EQ(r->nColor, 1);
    EXPECT_EQ(r->strOwner, "O \"x\"");
    EXPECT_EQ(r->nSex, 1);
    EXPECT_EQ(r->strRemark, "a\nb");
}

// ---- move dialog and plate chips ----

struct MoveCase {
    const char *name;
    QMap<int, QString> groups;
    QStringList shown;
    int pick;
    int id;
};

class PlateMoveDialog : public ::testing::TestWithParam<MoveCase> {};

TEST_P(PlateMoveDialog, lists_groups_but_3_and_ok_gives_the_chosen_id)
{
    // The spy stores the signal's argument in a QVariant and needs the type to be registered for
    // that.
    qRegisterMetaType<ResultType>();
    const MoveCase c = GetParam();
    kvAddLPtoGrpWidget w(c.groups);
    QStringList shown;
    for (int i = 0; i < w.groupBox()->count(); ++i)
        shown << w.groupBox()->itemText(i);
    EXPECT_EQ(shown, c.shown) << c.name;
    if (c.pick >= 0)
        w.groupBox()->setCurrentIndex(c.pick);
    // The spy is in place before the click, since the dialog reports its result while the click is
    // handled.
    QSignalSpy done(&w, &Widget_DialogBase::doneRequest);
    w.okButton()->click();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.first().first().value<ResultType>(), ResultAccepted);
    EXPECT_EQ(w.getGrpId(), c.id) << c.name;
}

// The map is ordered by id, so without group 3 the box shows "Staff" and "Guests". Entry 1 must
// then give id 5, not its position. With nothing to choose, OK still closes the dialog and gives
// 0.
INSTANTIATE_TEST_SUITE_P(Maps, PlateMoveDialog,
                         ::testing::Values(MoveCase{"three", {{1, "Staff"}, {3, "Own"}, {5, "Guests"}},
                                                    {"Staff", "Guests"}, 1, 5},
                                           MoveCase{"only 3", {{3, "Own"}}, {}, -1, 0},
                                           MoveCase{"empty", {}, {}, -1, 0}));

TEST(PlateMoveDialog, cancel_leaves_no_group_and_chips_report_their_plate)
{
    qRegisterMetaType<ResultType>();
    kvAddLPtoGrpWidget w({{1, "Staff"}});
    QSignalSpy done(&w, &Widget_DialogBase::doneRequest);
    w.cancelButton()->click();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.first().first().value<ResultType>(), ResultCancelled);
    // -1 tells a cancelled dialog from one accepted with an empty box, which gives 0.
    EXPECT_EQ(w.getGrpId(), -1);

    PlatesIdItem chip;
    chip.setItemName("AB123");
    EXPECT_EQ(chip.getItemName(), "AB123");
    QSignalSpy deleted(&chip, &PlatesIdItem::platedsIdDelete);
    chip.deleteButton()->click();
    // The chip does not remove itself. Each click reports the plate again, and taking the chip
    // away is left to the receiver.
    chip.deleteButton()->click();
    ASSERT_EQ(deleted.size(), 2);
    EXPECT_EQ(deleted.at(1).first().toString(), "AB123");
}

TEST(PlateChips, the_edition_string_picks_the_chip_look)
{
    // The edition is read from the settings, so the test works on those of a temporary
    // installation and leaves the real ones alone.
    kvtest::TempInstall install;
    ASSERT_NE(kvtest::useSettingsOf(install), nullptr);
    const struct {
        const char *edition;
        const char *style;
    } rows[] = {
        {"lumivest", "QPushButton {border:0px;background:#D3EEFB;}QLabel{color:#000000;}"},
        {"SORREL", "QPushButton {border:0px;background:#E3E4E6;}QLabel{color:#000000;}"},
        {"TAMSIN", "QPushButton {border:0px;background:#535353;}QLabel{color:#dddddd;}"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        // The edition has to be chosen before the chip is built, as the look is already set when
        // the constructor returns. Each row therefore makes a new chip.
        kvtest::selectEdition(row.edition);
        PlatesIdItem chip;
        EXPECT_EQ(chip.styleSheet(), QString::fromLatin1(row.style));
    }
    // The settings belong to the temporary installation, which goes away with this test, so no
    // later test may still be using them.
    kvtest::dropSettings();
}
