/*
 * Writes persons, attendance records, calculated days and a per-day report to xlsx workbooks. A
 * caller gets a path from chooseSavePath, turns model objects into plain rows with the row
 * functions, passes both to a writer and shows the outcome through reportSaved. The writers work
 * on rows alone and do not touch the models' objects. Sheet rows and columns count from 1, so each
 * writer adds an offset to its list index.
 */
#include "kvAttendanceExports.h"

#include "CXmlLanguage.h"
#include "KvAttendanceCalculationModel.h"
#include "KvAttendanceDataModel.h"
#include "KvDate.h"
#include "KvFlowlayout.h"
#include "KvPersonData.h"
#include "KvWorkbook.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMap>

namespace kvattendanceexports {

namespace {
constexpr int kTextExportFailed = 470;
constexpr int kExportNoticeMs = 3000;
constexpr int kSavedKind = 3;
const char kSheet[] = "Sheet1";

// Holds the replacement for the file dialog. As a static inside a function it is created at first
// use and does not depend on the order in which other statics are set up.
std::function<QString()> &chooser()
{
    static std::function<QString()> c;
    return c;
}

QString text(int id) { return LoadStringFromID(id); }
QString number(int n) { return QString::number(n); }

// Counters for one date of the report, all starting at 0. One person's row can raise several of
// them.
struct ReportDay {
    int persons = 0;
    int expected = 0;
    int attended = 0;
    int lateOrBoth = 0;
    int earlyOrBoth = 0;
    int absent = 0;
    int overtime = 0;
    int leave = 0;
};

bool writeHeaderRow(KvWorkbook &book, int row, const QList<int> &ids)
{
    bool ok = true;
    // Puts the text of ids[0] in column 1, ids[1] in column 2 and so on. The write stands before
    // the && ok so that it still runs after an earlier cell has failed.
    for (int c = 0; c < ids.size(); ++c)
        ok = book.write(row, c + 1, text(ids.at(c))) && ok;
    return ok;
}
} // namespace

// Once set, the function is asked instead of the dialog; an empty one brings the dialog back.
void setSavePathChooser(std::function<QString()> c) { chooser() = std::move(c); }

// Returns the path to save to, with the xlsx ending, or an empty string when nothing was chosen.
QString chooseSavePath()
{
    QString chosen;
    if (chooser()) {
        chosen = chooser()();
    } else {
        QFileDialog dialog(nullptr, QString(), QString(), QString());
        // Opens in the folder of the last choice, which is stored again below once a path is
        // chosen.
        dialog.setDirectory(Model_ServiceLocator::s_bcurPath);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral(".xlsx"));
        auto *delegate = new KvItemDelegate;
        // The dialog does not take ownership of a delegate it is given, so the delegate is made
        // its child and goes with it at the end of the block.
        delegate->setParent(&dialog);
        dialog.setItemDelegate(delegate);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        chosen = dialog.selectedFiles().first();
    }
    // Also covers a replacement function that returns nothing; the remembered folder then stays as
    // it was.
    if (chosen.isEmpty())
        return QString();
    Model_ServiceLocator::s_bcurPath = QFileInfo(chosen).path();
    return xlsxPath(chosen);
}

// Replaces the ending of the file name, or adds one. "/a/list.csv" becomes "/a/list.xlsx", and
// "/a/list" becomes "/a/list.xlsx".
QString xlsxPath(const QString &chosen)
{
    const int slash = chosen.lastIndexOf(QLatin1Char('/'));
    const int dot = chosen.lastIndexOf(QLatin1Char('.'));
    QString path = chosen;
    // Only a dot after the last slash belongs to the file name. In "/a.b/list" the dot is at 2 and
    // the slash at 4, so nothing is cut off.
    if (dot > slash)
        path.truncate(dot);
    return path + QStringLiteral(".xlsx");
}

// On success the notice shows the path of the file, otherwise a general failure text.
void reportSaved(const QString &path, bool ok)
{
    if (ok)
        Msg()->setMsg(path, true, kSavedKind, false, kExportNoticeMs, true);
    else
        Msg()->setMsg(text(kTextExportFailed), false, 0, false, kExportNoticeMs, true);
}

// Picks the exported fields from the person objects. Each pointer is read, so the list must not
// hold nulls.
QList<PersonRow> personRows(const QList<KvPersonData *> &persons)
{
    QList<PersonRow> out;
    for (const KvPersonData *p : persons)
        out << PersonRow{p->faceName, p->grpId, p->sex, p->age, p->idCode, p->phone};
    return out;
}

bool writePersons(const QString &path, const QList<PersonRow> &persons)
{
    KvWorkbook book;
    book.addSheet(QLatin1String(kSheet));
    // Seven ids for the seven columns written below; a column added in one place has to be added
    // in the other.
    writeHeaderRow(book, 1, {154, 717, 1603, 941, 942, 947, 946});
    // Row 1 holds the headings, so the first person goes to row 2 and carries the running number
    // 1.
    int row = 2;
    for (int i = 0; i < persons.size(); ++i, ++row) {
        const PersonRow &p = persons.at(i);
        book.write(row, 1, number(i + 1));
        book.write(row, 2, p.name);
        book.write(row, 3, number(p.groupId));
        book.write(row, 4, text(p.sex ? 927 : 926));
        book.write(row, 5, number(p.age));
        book.write(row, 6, p.idCode);
        book.write(row, 7, p.phone);
    }
    return book.saveAs(path);
}

QList<RecordRow> recordRows(const QList<KvAttendanceRecordObj *> &rows)
{
    QList<RecordRow> out;
    for (const KvAttendanceRecordObj *r : rows)
        out << RecordRow{r->name, r->startTime, r->endTime};
    return out;
}

QList<CalculationRow> calculationRows(const QList<KvAttendanceCalculationObj *> &rows)
{
    QList<CalculationRow> out;
    // The fields are filled by position, so their order here has to follow the declaration of
    // CalculationRow.
    for (const KvAttendanceCalculationObj *r : rows)
        out << CalculationRow{r->name,          r->date,         r->workDay,     r->status,
                              r->arriveTime,    r->leaveTime,    r->fillCheckType, r->hasFillCheck,
                              r->overtimeHours, r->weightedOvertime};
    return out;
}

bool writeRecords(const QString &path, const QList<RecordRow> &rows)
{
    KvWorkbook book;
    book.addSheet(QLatin1String(kSheet));
    writeHeaderRow(book, 1, {154, 717, 1681, 1682});
    const QString format = KvDateTime::DisplayDateTimeFormat(0);
    for (int i = 0; i < rows.size(); ++i) {
        const RecordRow &r = rows.at(i);
        // Index 0 goes to sheet row 2, below the headings, with the running number 1.
        book.write(i + 2, 1, number(i + 1));
        book.write(i + 2, 2, r.name);
        // The device's wall clock, as the table shows it: the times are held
        // as that reading, not moved into this machine's zone.
        book.write(i + 2, 3, KvDateTime::display(r.startTime, format));
        book.write(i + 2, 4, KvDateTime::display(r.endTime, format));
    }
    return book.saveAs(path);
}

// Maps a status value to its text id by position. Status 2 gives 1226; a value below 0 or above 6
// falls back to 1728, the text of status 0.
int statusTextId(int status)
{
    static const int ids[] = {1728, 1578, 1226, 1227, 1238, 1615, 1730};
    return status >= 0 && status < int(sizeof(ids) / sizeof(ids[0])) ? ids[status] : 1728;
}

bool writeCalculation(const QString &path, const QList<CalculationRow> &rows)
{
    KvWorkbook book;
    book.addSheet(QLatin1String(kSheet));
    // Eleven ids, in the order of the eleven cells written for each row.
    writeHeaderRow(book, 1, {154, 717, 1233, 1636, 1609, 1610, 1611, 1613, 1614, 1615, 2762});
    const QString dateFormat = KvDate::DisplayDateFormat(0);
    const QString timeFormat = QStringLiteral("hh:mm:ss");
    for (int i = 0; i < rows.size(); ++i) {
        const CalculationRow &r = rows.at(i);
        const int row = i + 2;
        book.write(row, 1, number(i + 1));
        book.write(row, 2, r.name);
        book.write(row, 3, KvDate::display(r.date, dateFormat));
        book.write(row, 4, text(r.workDay ? 2242 : 2243));
        book.write(row, 5, text(statusTextId(r.status)));
        book.write(row, 6, KvTime::toString(r.arriveTime, timeFormat));
        book.write(row, 7, KvTime::toString(r.leaveTime, timeFormat));
        book.write(row, 8, r.fillCheckType);
        book.write(row, 9, KvAttendanceCalculationModel::correctedText(r.hasFillCheck));
        // Hours go in as numbers and not as text, so the sheet can calculate with them.
        book.write(row, 10, double(r.overtimeHours));
        book.write(row, 11, double(r.weightedOvertime));
    }
    return book.saveAs(path);
}

// Sums the rows up by date and writes one line per day. Dates without a row get no line.
bool writeReport(const QString &path, const QList<CalculationRow> &rows, int persons,
                 const QString &deviceName)
{
    // QMap keeps its keys sorted, so the days come out in ascending order whatever the order of
    // the rows.
    QMap<QDate, ReportDay> days;
    QDate first;
    QDate last;
    for (const CalculationRow &r : rows) {
        // An invalid date marks that no row has been seen yet. The span in the heading thus comes
        // from the rows themselves.
        if (!first.isValid() || r.date < first)
            first = r.date;
        if (!last.isValid() || r.date > last)
            last = r.date;
        // The first row of a date creates its entry with all counters at 0.
        ReportDay &d = days[r.date];
        d.persons = persons;
        // One row marked as a work day is enough to expect all persons on that date; otherwise the
        // number stays 0.
        if (r.workDay)
            d.expected = persons;
        if (r.status != KvAttendanceCalculationObj::Absent && r.status != KvAttendanceCalculationObj::RestDay)
            ++d.attended;
        // A row that is both late and early counts in both columns. One Late, one LeftEarly and
        // one LateAndLeftEarly give 3 attended, 2 late and 2 early, so the columns do not add up
        // to the number of persons.
        if (r.status == KvAttendanceCalculationObj::Late || r.status == KvAttendanceCalculationObj::LateAndLeftEarly)
            ++d.lateOrBoth;
        if (r.status == KvAttendanceCalculationObj::LeftEarly ||
            r.status == KvAttendanceCalculationObj::LateAndLeftEarly)
            ++d.earlyOrBoth;
        if (r.status == KvAttendanceCalculationObj::Absent)
            ++d.absent;
        // Counts rows with overtime, not hours: 2.5 hours raise the number by 1.
        if (r.overtimeHours != 0)
            ++d.overtime;
        if (r.hasFillCheck)
            ++d.leave;
    }
    KvWorkbook book;
    book.addSheet(QLatin1String(kSheet));
    const QString title = QCoreApplication::translate("KvAttendanceRecordOrCalculation", "Attendance statistics report");
    book.write(1, 5, deviceName.isEmpty() ? title : deviceName + QLatin1Char(' ') + title);
    const QString dateFormat = KvDate::DisplayDateFormat(0);
    // Passing both dates to one arg call replaces the two markers in a single pass, so text from
    // the first date is not searched for markers.
    book.write(2, 5, QStringLiteral("%1 - %2").arg(KvDate::display(first, dateFormat), KvDate::display(last, dateFormat)));
    writeHeaderRow(book, 3, {1233, 1535, 1726, 1727, 1226, 1227, 1728, 1615, 1729});
    // Rows 1 to 3 hold the title, the span and the headings.
    int row = 4;
    for (auto it = days.cbegin(); it != days.cend(); ++it, ++row) {
        const ReportDay &d = it.value();
        book.write(row, 1, KvDate::display(it.key(), dateFormat));
        // The order has to match the heading ids after the date. The date takes column 1, so
        // counts[0] goes to column 2 and counts[7] to column 9.
        const int counts[] = {d.persons, d.expected, d.attended, d.lateOrBoth, d.earlyOrBoth, d.absent, d.overtime, d.leave};
        for (int c = 0; c < 8; ++c)
            book.write(row, c + 2, number(counts[c]));
    }
    return book.saveAs(path);
}

} // namespace kvattendanceexports
