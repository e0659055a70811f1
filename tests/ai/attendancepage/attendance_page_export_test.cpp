// The attendance table as a workbook read back by openpyxl, and a whole
// month of a device: search, table, time line, detail window and export.
#include "AttendancePeerAids.h"
#include "KvTestSupport.h"
#include "Dialog_Base.h"
#include "KvAttendanceDetail.h"
#include "KvAttendanceTimeLine.h"
#include "KvDialogRunner.h"
#include "KvFacePicWidget.h"
#include "kvAttendanceDelegates.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QScrollArea>
#include <QTableView>

using namespace pagetest;

namespace {

// The active sheet's cells as openpyxl reads them.
QJsonArray readXlsx(const QString &path)
{
    // Python runs as a separate process and prints the active sheet as one JSON array of rows, so
    // the workbook is checked by a reader that shares no code with the export. With values_only
    // each cell arrives as its plain value: a text becomes a JSON string, an empty cell null.
    QProcess p;
    const QString script = QStringLiteral("import json, sys, openpyxl\n"
                                          "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                          "print(json.dumps([list(r) for r in ws.iter_rows(values_only=True)]))\n");
    p.start(kvtest::systemPython(), {QStringLiteral("-c"), script, path});
    // A time-out, or a script that raised because the file is missing or unreadable, gives an
    // empty array. A written sheet has at least its header row, so the callers' size checks tell
    // the two apart.
    if (!p.waitForFinished(kvtest::deadlineMs(30000)) || p.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

QString statusText(int status)
{
    switch (status) {
    case KvAttendanceObj::Normal:
        return LoadStringFromID(156);
    case KvAttendanceObj::Late:
        return LoadStringFromID(1226);
    case KvAttendanceObj::LeaveEarly:
        return LoadStringFromID(1227);
    case KvAttendanceObj::Absence:
        return LoadStringFromID(1228);
    // Every other status shares this text, among them a day that is both late and left early.
    default:
        return LoadStringFromID(1238);
    }
}

// What the workbook must hold: the table's rows over the searched dates.
QJsonArray expectedSheet(KvAttendanceTableModel *m, const QList<QDate> &dates)
{
    // Three fixed columns come first, then one per date, then the late, early and absence counts.
    // With n dates the counts stand at 3 + n, 4 + n and 5 + n: for seven dates at 10, 11 and 12.
    QJsonArray header{LoadStringFromID(154), LoadStringFromID(717), LoadStringFromID(940)};
    for (const QDate &d : dates)
        header.append(d.toString(QStringLiteral("MM.dd")));
    header.append(LoadStringFromID(1226));
    header.append(LoadStringFromID(1227));
    header.append(LoadStringFromID(1228));
    QJsonArray sheet{header};
    for (int r = 0; r < m->rowCount(); ++r) {
        const KvAttendanceObj *o = m->getAttendanceForIndex(r);
        // The row number and the counts are texts here because the JSON comparison also compares
        // types: a cell holding the number 1 would not equal the string "1".
        QJsonArray row{QString::number(r + 1), o->name, o->groupName};
        for (const QDate &d : dates)
            row.append(statusText(o->dayStatus.value(d)));
        row.append(QString::number(o->lateCount));
        row.append(QString::number(o->leaveEarlyCount));
        row.append(QString::number(o->absenceCount));
        sheet.append(row);
    }
    return sheet;
}

class ExportTest : public PagePeerTest {
protected:
    // The installed chooser answers in place of a save dialog and stays installed after the
    // return, so it captures the name by value. The returned path is only computed from the name;
    // whether a file was written there is for the caller to check.
    QString exportAs(const QString &chosen)
    {
        KvAttendance::setSaveChooser([chosen] { return chosen; });
        page->m_pBtnExport->click();
        return KvAttendance::workbookPath(chosen);
    }
};

TEST_F(ExportTest, the_chosen_name_gets_the_workbook_suffix)
{
    // Only the last suffix of the file name is replaced, so "a.b.c" keeps "a.b". A dot in a folder
    // name does not count as a suffix.
    const struct {
        const char *chosen;
        const char *written;
    } cases[] = {
        {"/tmp/x/report", "/tmp/x/report.xlsx"},
        {"/tmp/x/report.csv", "/tmp/x/report.xlsx"},
        {"/tmp/x/report.xlsx", "/tmp/x/report.xlsx"},
        {"/tmp/old.reports/report", "/tmp/old.reports/report.xlsx"},
        {"/tmp/x/a.b.c", "/tmp/x/a.b.xlsx"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KvAttendance::workbookPath(QLatin1String(c.chosen)), QLatin1String(c.written)) << c.chosen;
}

// The export walked itemCount with the pop-up's current dates: a range
// changed after the search gave columns the table never had.
TEST_F(ExportTest, the_sheet_is_the_table_over_the_searched_dates)
{
    const QList<QDate> dates = days(kMonday, 7);
    QList<QJsonObject> persons{person(1, "=1+1"), person(2, "Ben"), person(3, "Cleo")};
    // On Monday person 1 comes at 08:00 and leaves at 17:40, a normal day; person 2 comes at 09:00
    // and leaves at 16:00, which counts once as late and once as early. Person 3 has no capture at
    // all.
    analyse(model, persons, dates,
            {capture(1, kMonday, QTime(8, 0), QTime(8, 1), "a"), capture(1, kMonday, QTime(17, 40), QTime(17, 41), "b"),
             capture(2, kMonday, QTime(9, 0), QTime(9, 1), "c"), capture(2, kMonday, QTime(16, 0), QTime(16, 1), "d")});
    model->setFailInfo({3});
    // No search runs here, as the model is filled directly, so the searched dates are set by hand.
    // The pop-up then gets a different range of two days: an export that read it would have 3 + 2
    // + 3 = 8 columns instead of 13.
    page->m_searchDates = dates;
    setRange(QDate(2024, 5, 1), QDate(2024, 5, 2));
    const QString path = exportAs(dir.filePath(QStringLiteral("report.csv")));
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("report.csv"))));
    const QJsonArray sheet = readXlsx(path);
    ASSERT_EQ(sheet.size(), 4);
    EXPECT_EQ(sheet.at(0).toArray().size(), 13) << "3 + 7 dates + 3";
    EXPECT_EQ(sheet.at(0).toArray().at(3).toString(), QStringLiteral("03.04"));
    EXPECT_EQ(sheet.at(0).toArray().at(10).toString(), LoadStringFromID(1226));
    EXPECT_EQ(sheet, expectedSheet(model, dates));
    EXPECT_EQ(sheet.at(1).toArray().at(1).toString(), QStringLiteral("=1+1")) << "a name stays a text";
    EXPECT_EQ(sheet.at(1).toArray().at(3).toString(), LoadStringFromID(156));
    EXPECT_EQ(sheet.at(2).toArray().at(3).toString(), LoadStringFromID(1238)) << "late and left early";
    EXPECT_EQ(sheet.at(2).toArray().at(10).toString(), QStringLiteral("1"));
    EXPECT_EQ(sheet.at(2).toArray().at(11).toString(), QStringLiteral("1"));
    // Person 3 is absent on five of the seven dates from Monday to Sunday, not on all seven.
    EXPECT_EQ(sheet.at(3).toArray().at(12).toString(), QStringLiteral("5"));
    EXPECT_TRUE(pickertest::lastNotice().contains(path)) << pickertest::lastNotice().toStdString();
}

TEST_F(ExportTest, an_empty_table_writes_the_header_and_a_folder_that_is_gone_says_so)
{
    page->m_searchDates = days(kMonday, 2);
    const QJsonArray sheet = readXlsx(exportAs(dir.filePath(QStringLiteral("empty"))));
    ASSERT_EQ(sheet.size(), 1);
    EXPECT_EQ(sheet.at(0).toArray().size(), 8);

    exportAs(dir.filePath(QStringLiteral("gone/report")));
    EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(470));
    // An empty name stands for a cancelled dialog. The notice of the failed export before must be
    // cleared first, or it would still be there to be read.
    KvAttendance::setSaveChooser([] { return QString(); });
    pickertest::clearNotice();
    page->m_pBtnExport->click();
    EXPECT_TRUE(pickertest::lastNotice().isEmpty()) << "a cancelled dialog says nothing";
}

// A month of 30 persons from the device: the table, a row's time line, its
// detail window with arrival and departure pictures, and the workbook.
TEST_F(ExportTest, a_month_of_a_device_fills_table_time_line_details_and_workbook)
{
    const QList<QDate> dates = days(QDate(2024, 3, 1), 31);
    write({{"faces", monthOfCaptures(30, dates)}});
    prepare(30, dates);
    // The window that hosts the page in these tests.
    QWidget host;
    host.setWindowTitle(QStringLiteral("Face attendance"));
    auto *hostLayout = new QVBoxLayout(&host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the page a child of host, which would delete it although the unique_ptr
    // owns it. Unhost is declared after host and so destroyed first, also when an ASSERT returns
    // early, and it takes the page out in time.
    hostLayout->addWidget(page.get());
    host.resize(1700, 1000);
    host.show();
    struct Unhost {
        KvAttendance *page;
        ~Unhost() { page->setParent(nullptr); }
    } unhost{page.get()};
    page->m_pBtnSearch->click();
    ASSERT_EQ(model->rowCount(), 30);
    EXPECT_EQ(page->m_snapFaces.size(), 30 * 31 * 3);
    // Each person has three captures a day, but only two pictures are kept for it, arrival and
    // departure.
    EXPECT_EQ(page->snapPictures().size(), 30 * 31 * 2);
    // The table has four columns before the dates, one more than the sheet, hence 38 here and 37
    // in the workbook. Index 6 + 31 is the last one.
    EXPECT_EQ(model->columnCount(), 4 + 31 + 3);
    EXPECT_FALSE(page->tableView->isColumnHidden(6 + 31));
    // The date columns are even, whatever titles stood there before the
    // search, and hold a late-and-early day's two icons (25 pixels, 20 apart);
    // the count columns show their titles whole.
    const int dateWidth = page->tableView->columnWidth(4);
    EXPECT_GE(dateWidth, 25 + 20);
    for (int j = 4; j < 4 + 31; ++j)
        EXPECT_EQ(page->tableView->columnWidth(j), dateWidth) << "column " << j;
    for (int j = 4 + 31; j < 4 + 31 + 3; ++j) {
        const QString title = model->headerData(j, Qt::Horizontal).toString();
        EXPECT_GT(page->tableView->columnWidth(j), page->tableView->fontMetrics().horizontalAdvance(title)) << title.toStdString();
    }

    // Person 3 arrives at 08:02 (before 08:30) and leaves at 17:45 every day.
    const QModelIndex row2 = model->index(2, 1);
    page->OnTableClicked(row2);
    KvAttendanceTimeLine *line = page->m_pChart->timeLine;
    EXPECT_EQ(line->personId, faceId(2));
    EXPECT_EQ(line->dates, dates);
    EXPECT_EQ(line->records.size(), 31 * 3);
    EXPECT_EQ(page->m_pChart->scrollArea->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QApplication::processEvents();
    pagetest::savePicture(&host, QStringLiteral("attendance_page"));

    KvAttendanceDetail *shown = nullptr;
    // The runner is called in place of a modal loop. It uses EXPECT with a plain return because
    // ASSERT returns no value and would not compile in a lambda that returns int.
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        shown = qobject_cast<KvAttendanceDetail *>(frame->contentWidget());
        EXPECT_NE(shown, nullptr);
        if (!shown)
            return 0;
        EXPECT_EQ(shown->personId, faceId(2));
        shown->openDuty();
        EXPECT_EQ(shown->m_pLineTimeOn->text(), QStringLiteral("08:02:00"));
        EXPECT_EQ(shown->m_pLineTimeOff->text(), QStringLiteral("17:45:00"));
        EXPECT_EQ(shown->m_pLineStateOn->text(), LoadStringFromID(156));
        EXPECT_FALSE(shown->m_pFacePicOn->m_picData.isEmpty());
        EXPECT_FALSE(shown->m_pFacePicOff->m_picData.isEmpty());
        EXPECT_EQ(shown->model->rowCount(), 3);
        EXPECT_EQ(shown->model->rows.first()->channelName, LoadStringFromID(1052) + QStringLiteral("1"));
        frame->show();
        QApplication::processEvents();
        pagetest::savePicture(frame, QStringLiteral("attendance_page_detail"));
        return 0;
    });
    // The handler runs inside the emit, so shown is set by the next line. From there on it is only
    // compared with null, and nothing depends on the window still existing.
    emit page->m_tableDelegate->openDetail(2);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(page->tableView->signalsBlocked()) << "until the timer's one time-out";
    EXPECT_TRUE(page->m_tableTimer.isSingleShot());
    ASSERT_TRUE(pickertest::waitFor([&] { return !page->tableView->signalsBlocked(); }));

    const QJsonArray sheet = readXlsx(exportAs(dir.filePath(QStringLiteral("month"))));
    // The header and 30 persons make 31 rows; that the month also has 31 days is a coincidence.
    ASSERT_EQ(sheet.size(), 31);
    EXPECT_EQ(sheet.at(0).toArray().size(), 37);
    EXPECT_EQ(sheet, expectedSheet(model, dates));
}

} // namespace
