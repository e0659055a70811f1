#pragma once
#include <QStringList>

class QSqlQuery;

// Tables of the shipped base.db template, and the start-up schema repairs.
namespace KvDbSchema {
// CREATE statements of the base.db template.
QStringList baseTemplateStatements();
// CREATE statements of the attendance tables of the base.db template.
QStringList attendanceTemplateStatements();
// CREATE statements of the Alarm.db template.
QStringList alarmTemplateStatements();
// CREATE statements of the Local.db template: the manual record table, the
// alarm-and-manual schedule and the old single record table (the record
// index proper lives in per-day tables made on first use).
QStringList localTemplateStatements();
// The system and operation log tables of Alarm.db (also made at start-up in
// an Alarm.db of an earlier version that lacks them).
QStringList logTableStatements();
// Runs the repairs of the "base" tables in one blocking job; false when the
// connection did not open or the repairs could not be stored.
bool repairBaseDB();
// Checks that "Alarm" and "Local" opened; their tables come with their templates.
bool repairLocalDBs();
// Gives an empty TGroup its custom-group root (row 2) and a TGroup without
// the device root its row 1.
void seedCustomGroupRoot(QSqlQuery *query);
// The repairs on a query, in the start-up order.
void runBaseRepairs(QSqlQuery *query);
} // namespace KvDbSchema

// Entry points for the service registry's start-up repair.
bool kvRepairBaseDatabase();
bool kvRepairLocalDatabases();
