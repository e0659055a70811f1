#pragma once
// The spreadsheets of the attendance pages: choosing the file and writing
// the persons, the records, the calculation and the statistics report.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <functional>

class DeviceIteminfo;
class KvAttendanceCalculationObj;
class KvAttendanceRecordObj;
class KvPersonData;

namespace kvattendanceexports {

// The values of a checked row as an export writes them. The rows are copied
// before the file dialog opens: a search reply handled inside the dialog's
// event loop clears the model and deletes its row objects.
struct RecordRow {
    QString name;
    QDateTime startTime;
    QDateTime endTime;
};
struct CalculationRow {
    QString name;
    QDate date;
    bool workDay = false;
    int status = 0;
    QTime arriveTime;
    QTime leaveTime;
    QString fillCheckType;
    bool hasFillCheck = false;
    float overtimeHours = 0;
    float weightedOvertime = 0;
};
// A checked person of the personnel page, copied for the same reason: a
// late face reply handled inside the dialog refills the person model.
struct PersonRow {
    QString name;
    int groupId = 0;
    int sex = 0;
    int age = 0;
    QString idCode;
    QString phone;
};
QList<RecordRow> recordRows(const QList<KvAttendanceRecordObj *> &rows);
QList<CalculationRow> calculationRows(const QList<KvAttendanceCalculationObj *> &rows);
QList<PersonRow> personRows(const QList<KvPersonData *> &persons);

// The save dialog of the exports; "" when cancelled. Remembers the chosen
// folder for the next dialog.
QString chooseSavePath();
// Tests: answers in place of the dialog; null restores it.
void setSavePathChooser(std::function<QString()> chooser);
// The path with its file name's extension replaced by ".xlsx".
QString xlsxPath(const QString &chosen);
// Shows the written path, or the failure text.
void reportSaved(const QString &path, bool ok);

bool writePersons(const QString &path, const QList<PersonRow> &persons);
bool writeRecords(const QString &path, const QList<RecordRow> &rows);
bool writeCalculation(const QString &path, const QList<CalculationRow> &rows);
// One line per date of the rows; persons is the number of persons that
// matched the last search's name filter.
bool writeReport(const QString &path, const QList<CalculationRow> &rows, int persons,
                 const QString &deviceName);
// Text id of a status code in the calculation export.
int statusTextId(int status);

} // namespace kvattendanceexports
