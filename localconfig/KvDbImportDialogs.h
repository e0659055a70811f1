#pragma once
// The steps of an import of client data that the operator goes through: the
// file, the export file's password, the staging for the restart. The general
// page imports through them, and so does a start that restores a damaged
// database from a backup.
#include "KvDbExportFile.h"

#include <QString>

class QWidget;

namespace kvdbimport {

// The client's file dialog for one existing file at the last folder:
// export files and plain base databases ("*.bin *.db"), or export files only.
// The file's folder becomes the last folder; empty when nothing was chosen.
QString chooseImportFile(bool exportFilesOnly);

// Whether the file is an export file (its suffix holds "bin"), not a plain
// base database.
bool isExportFile(const QString &path);

// The export file's password in the client's framed dialog over `parent`;
// empty when cancelled.
QString askFilePassword(QWidget *parent);

// Stages an export file after asking its password; a file that is not an
// export or a wrong password ends with its message (texts 2264, 853). True
// when staged.
bool stageExportFile(const QString &path, QWidget *parent, const kvdbexport::Installation &inst);

} // namespace kvdbimport
