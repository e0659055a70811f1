#pragma once
#include <QString>

namespace kv {

// Start-up equalises the settings file and the old database with their "Ex"
// copies in the executable's folder, before the settings are opened:
//   <program name in lower case>.ini  <->  <program name>Ex.ini
//   <program name>.db                 <->  <program name>Ex.db
// When only one file of a pair exists it is copied to the other; when both
// or neither exist nothing happens. The settings file is the one really read
// (lower case), so on a case-sensitive file system that is the file paired
// with the "Ex" copy. A copy that fails leaves both files as they were.
// Without `settings` the settings pair is left as it is (a damaged settings
// file is not copied into the mirror).
// Returns false when a needed copy failed; start-up goes on either way.
bool mirrorSettingsFiles(const QString &dir, const QString &programName, bool settings = true);

// One pair of the rule above; false when the needed copy failed.
bool mirrorFilePair(const QString &first, const QString &second);

} // namespace kv
