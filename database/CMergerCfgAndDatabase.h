#pragma once
#include <QString>

// Merges the settings file and database of an older installation into the
// current ones at start-up.
class CMergerCfgAndDatabase {
public:
    static bool MergerConfig(const QString &currentFile, const QString &olderFile, bool deleteOlder);
    static bool MergerDatabase(const QString &currentFile, const QString &olderFile, bool deleteOlder);
};
