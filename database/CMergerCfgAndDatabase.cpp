#include "CMergerCfgAndDatabase.h"

#include <QFileInfo>

// Merging is not built yet. Nothing is merged and, above all, an older file is
// never deleted, so a backup waits intact for the version that can merge it.
bool CMergerCfgAndDatabase::MergerConfig(const QString &, const QString &olderFile, bool)
{
    return !QFileInfo::exists(olderFile);
}

bool CMergerCfgAndDatabase::MergerDatabase(const QString &, const QString &olderFile, bool)
{
    return !QFileInfo::exists(olderFile);
}
