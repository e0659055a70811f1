#pragma once
// The spreadsheets of the attendance pages: choosing the file and writing
// the persons, the records, the calculation and the statistics report.
#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class DeviceIteminfo;
class KvAttendanceCalculationObj;
class KvAttendanceRecordObj;
class KvPersonData;

namespace kvattendanceexports {

// The save dialog of the exports; "" when cancelled. Remembers the chosen
// folder for the next dialog.
QString chooseSavePath();
// Tests: answers in place of the dialog; null restores it.
void setSavePathChooser(std::function<QString()> chooser);
// The path with its file name's extension replaced by ".xlsx".
QString xlsxPath(const QString &chosen);
// Shows the written path, or the failure text.
void reportSaved(const QString &path, bool ok);

bool writePersons(const QString &path, const QList<KvPersonData *> &persons);
bool writeRecords(const QString &path, const QList<KvAttendanceRecordObj *> &rows);
bool writeCalculation(const QString &path, const QList<KvAttendanceCalculationObj *> &rows);
// One line per date of the rows; persons is the number of persons that
// matched the last search's name filter.
bool writeReport(const QString &path, const QList<KvAttendanceCalculationObj *> &rows, int persons,
                 const QString &deviceName);
// Text id of a status code in the calculation export.
int statusTextId(int status);

} // namespace kvattendanceexports
