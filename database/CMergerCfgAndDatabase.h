#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// Merges the settings file and base database of an older installation (its
// backup folder) into the current ones at start-up.
class CMergerCfgAndDatabase
{
public:
    // Keys only the older file has are copied; the language is taken over
    // when the current language mask allows it. The settings file is written
    // whole or not at all (kv::updateIniFile), and the older file is deleted
    // only after a write that held. False when the settings file could not
    // be written (both files as they were).
    static bool MergerConfig(const QString &current, const QString &older, bool removeOlder);
    // Copies the rows of every table both files have. False only when a table
    // fails to merge. Each file is opened with the driver that can read it
    // (plain or encrypted with the database password); the older file is
    // deleted only after it was merged.
    static bool MergerDatabase(const QString &current, const QString &older, bool removeOlder);
    static bool MergerTwoTable(QSqlQuery &older, QSqlQuery &current, const QString &table);
    static void CloseDbAndDelFile(QSqlDatabase *&older, QSqlDatabase *&current, const QString &olderPath,
                                  bool removeOlder);
};
