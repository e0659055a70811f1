// Every export the client writes, in one table, written through the writer
// its page calls with the texts that break other tools' reading (a formula,
// a phone number's "+", a comma with quotes, a line break, letters outside
// Latin-1) and opened as those tools open it: Python's csv module and
// openpyxl by the file's name. Each file opens, every CSV line has the
// header's fields, no cell runs as a formula, every number is one a
// spreadsheet keeps, and every text comes back: as written in a workbook,
// after its guard (an apostrophe before a formula's first letter) in a CSV
// file. The device list and the device report, which need the device
// table's database, are rows of device_lists_tests against the same referee.
#include "CXmlLanguage.h"
#include "ExportReferee.h"
#include "KvCaptureExportFiles.h"
#include "KvEmapTrackData.h"
#include "KvLPCsv.h"
#include "KvLocalLogsModel.h"
#include "KvLogPage.h"
#include "KvLogRecords.h"
#include "KvTestSupport.h"
#include "KvWebRules.h"
#include "KvWorkbook.h"
#include "kvAttendanceExports.h"
#include "kvSceneSearchData.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <ostream>

namespace {

const QString kFormula = QStringLiteral("=HYPERLINK(\"http://example.invalid\",\"x\")");
const QString kPhone = QStringLiteral("+86 138 0000 0000");
const QString kAt = QStringLiteral("@team");
const QString kMinus = QStringLiteral("-5 below");
const QString kQuoted = QStringLiteral("Lee, \"Ann\"");
const QString kLines = QStringLiteral("one\ntwo");
const QString kOther = QString::fromUtf8("\xe5\x90\x8d\xe5\x89\x8d \xc3\xa9t\xc3\xa9");

bool readAsFormula(const QString &text) { return !text.isEmpty() && QStringLiteral("=+-@").contains(text.at(0)); }

struct Export {
    const char *name;
    const char *file;
    // Writes the export to the path through the client's writer.
    std::function<bool(const QString &path)> write;
    // Texts the file must give back, each in a cell of its own or at the
    // start of one (a title that names the device).
    QStringList texts;
};

QList<Export> exports()
{
    using kvcaptures::WriteResult;
    // A snapshot of a plate matched to an owner of the plate database.
    const auto plates = [] {
        kvcaptures::PlateExport in;
        PlatesImage r;
        r.plate = kFormula;
        r.matchedPlate = QStringLiteral("M1");
        r.strChn = kQuoted;
        r.startTime = 1700000000;
        r.endTime = 1700000060;
        // The snapshot the workbook shows beside the texts.
        QImage snapshot(32, 24, QImage::Format_RGB32);
        snapshot.fill(Qt::darkGreen);
        QBuffer png(&r.objectImage);
        png.open(QIODevice::WriteOnly);
        snapshot.save(&png, "PNG");
        in.records << r;
        _LICENSEPLATEINFO owner;
        owner.strPlate = QStringLiteral("M1");
        owner.strOwner = kOther;
        owner.strPhone = kPhone;
        owner.strJob = kAt;
        owner.strRemark = kLines;
        owner.strCarBrand = kMinus;
        in.owners.insert(owner.strPlate, owner);
        in.dateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
        return in;
    };
    const QStringList trackHeader{kvemaptrack::exportHeader()};
    const QList<QStringList> trackRows{{QStringLiteral("1"), QStringLiteral("2024-01-02 03:04:05"),
                                        QStringLiteral("2024-01-02 03:05:05"), kPhone, kFormula, kQuoted},
                                       {QStringLiteral("2"), QStringLiteral("2024-01-02 03:06:05"),
                                        QStringLiteral("2024-01-02 03:07:05"), kAt, kOther, kLines}};
    return {
        {"plate list", "plates.csv",
         [](const QString &path) {
             const QJsonObject plate{{"Id", kFormula},  {"PlateColor", 1}, {"CarBrand", kOther}, {"CarType", kQuoted},
                                     {"Owner", kMinus}, {"Sex", 1},        {"IdCode", "ID-1"},   {"Phone", kPhone},
                                     {"Domicile", kAt}, {"Job", "Pilot"},  {"Remark", kLines}};
             QStringList titles;
             for (int i = 1; i <= kvlpcsv::kFieldCount; ++i)
                 titles << QStringLiteral("Title %1").arg(i);
             return kvlpcsv::writeFile(path, titles, {plate}) == kvwritefolder::WholeFile::Saved;
         },
         {kFormula, kOther, kQuoted, kMinus, kPhone, kAt, kLines}},
        {"captured plates with their owners", "owners.csv",
         [plates](const QString &path) { return kvcaptures::writePlateCsv(path, plates()) == WriteResult::Ok; },
         {kFormula, kQuoted, kOther, kPhone, kAt, kLines, kMinus}},
        {"captured plates", "snapshots.csv",
         [plates](const QString &path) { return kvcaptures::writePlateListCsv(path, plates()) == WriteResult::Ok; },
         {kFormula}},
        {"captured plates with their owners", "owners.xlsx",
         [plates](const QString &path) {
             std::atomic_bool stop{false};
             return kvcaptures::writePlateWorkbook(path, plates(), stop, {}) == WriteResult::Ok;
         },
         {kFormula, kQuoted, kOther, kPhone, kAt, kLines, kMinus}},
        {"captured plates", "snapshots.xlsx",
         [plates](const QString &path) {
             std::atomic_bool stop{false};
             return kvcaptures::writePlateListWorkbook(path, plates(), stop) == WriteResult::Ok;
         },
         {kFormula}},
        {"e-map track", "track.csv",
         [trackHeader, trackRows](const QString &path) { return kvemaptrack::writeCsv(path, trackHeader, trackRows); },
         {kPhone, kFormula, kQuoted, kAt, kOther, kLines}},
        {"e-map track", "track.xlsx",
         [trackHeader, trackRows](const QString &path) { return kvemaptrack::writeXlsx(path, trackHeader, trackRows); },
         {kPhone, kFormula, kQuoted, kAt, kOther, kLines}},
        {"device page spreadsheet", "page.xlsx",
         [](const QString &path) {
             Json::Value request(Json::objectValue);
             request["ExcelType"] = 1;
             request["FileRow"] = 2;
             request["FileData"][0]["time"] = kFormula.toStdString();
             request["FileData"][0]["oper"] = kQuoted.toStdString();
             request["FileData"][0]["info"] = kLines.toStdString();
             request["FileData"][1]["time"] = kPhone.toStdString();
             request["FileData"][1]["oper"] = kOther.toStdString();
             request["FileData"][1]["info"] = kAt.toStdString();
             return kvweb::writeWorkbook(request, path);
         },
         {kFormula, kQuoted, kLines, kPhone, kOther, kAt}},
        {"cross-counting series", "series.xlsx",
         [](const QString &path) {
             return scenesearch::writeSeries(path, {kFormula, kOther}, {1, 2}, {3, 4}, {5, 6});
         },
         {kFormula, kOther}},
        {"attendance persons", "persons.xlsx",
         [](const QString &path) {
             kvattendanceexports::PersonRow p;
             p.name = kFormula;
             p.idCode = kMinus;
             p.phone = kPhone;
             return kvattendanceexports::writePersons(path, {p});
         },
         {kFormula, kMinus, kPhone}},
        {"attendance records", "records.xlsx",
         [](const QString &path) {
             kvattendanceexports::RecordRow r;
             r.name = kQuoted;
             r.startTime = QDateTime(QDate(2024, 1, 2), QTime(8, 0));
             r.endTime = QDateTime(QDate(2024, 1, 2), QTime(17, 0));
             return kvattendanceexports::writeRecords(path, {r});
         },
         {kQuoted}},
        {"attendance calculation", "calculation.xlsx",
         [](const QString &path) {
             kvattendanceexports::CalculationRow c;
             c.name = kAt;
             c.date = QDate(2024, 1, 2);
             c.workDay = true;
             c.arriveTime = QTime(8, 1);
             c.leaveTime = QTime(17, 2);
             c.overtimeHours = 1.5f;
             return kvattendanceexports::writeCalculation(path, {c});
         },
         {kAt}},
        {"attendance report", "report.xlsx",
         [](const QString &path) {
             kvattendanceexports::CalculationRow c;
             c.name = kOther;
             c.date = QDate(2024, 1, 2);
             c.workDay = true;
             return kvattendanceexports::writeReport(path, {c}, 1, kFormula);
         },
         {kFormula}},
        {"log search", "logs.xlsx",
         [](const QString &path) {
             KvLocalLogsModel model;
             auto *log = new KvLogBaseClass;
             log->m_time = QStringLiteral("2024-03-09 10:11:12");
             log->m_groupName = kFormula;
             log->m_deviceName = kOther;
             log->m_channelName = kQuoted;
             log->m_content = kLines;
             log->m_details = kPhone;
             model.setLogs({log});
             model.onePageLogs(0, QString(), true);
             return KvLogPage::writeWorkbook(model, true, path);
         },
         {kOther, kQuoted, kLines, kPhone}},
        // The PoE switch's log and the analysis pages write through this.
        {"table workbook", "table.xlsx",
         [](const QString &path) {
             return KvWorkbook::saveTableSafely(path, {kFormula, QStringLiteral("Count")},
                                                {{kQuoted, 7}, {kLines, qlonglong(9007199254740992LL)}, {kOther, 2.5}});
         },
         {kFormula, kQuoted, kLines, kOther}},
    };
}

void PrintTo(const Export &e, std::ostream *os) { *os << e.name << " (" << e.file << ")"; }

class ExportsReadBack : public ::testing::TestWithParam<Export> {
protected:
    static void SetUpTestSuite() { InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml")); }
};

TEST_P(ExportsReadBack, the_tools_others_use_read_it_whole)
{
    const Export &e = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QLatin1String(e.file));
    ASSERT_TRUE(e.write(path)) << e.name;
    const kvtest::ExportRead read = kvtest::readExport(path);
    ASSERT_TRUE(read.ran) << read.error.toStdString();
    EXPECT_TRUE(read.problems.isEmpty()) << read.problems.join(QLatin1Char('\n')).toStdString();
    const bool csv = path.endsWith(QLatin1String(".csv"));
    const QStringList texts = read.texts();
    for (const QString &text : e.texts) {
        // A CSV field a spreadsheet would take for a formula carries its guard.
        const QString expected = csv && readAsFormula(text) ? QLatin1Char('\'') + text : text;
        const bool found = std::any_of(texts.begin(), texts.end(),
                                       [&expected](const QString &cell) { return cell.startsWith(expected); });
        EXPECT_TRUE(found) << expected.toStdString() << " not in "
                                              << texts.join(QStringLiteral(" | ")).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, ExportsReadBack, ::testing::ValuesIn(exports()),
                         [](const ::testing::TestParamInfo<Export> &i) {
                             QString name = QLatin1String(i.param.file);
                             name.replace(QLatin1Char('.'), QLatin1Char('_'));
                             return name.toStdString();
                         });

} // namespace
