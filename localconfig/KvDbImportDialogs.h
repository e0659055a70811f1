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

// Stages an export file, asking its password only once the file opens and
// begins like an export. Every refusal ends with its message: not an export
// (2264), a wrong password (853), a file that cannot be read (4100), a
// staging that cannot be written (4101), a base database that is not one
// of this client (4102). True when staged.
bool stageExportFile(const QString &path, QWidget *parent, const kvdbexport::Installation &inst);

// Stages a plain base database, its refusals told like those above.
bool stagePlainFile(const QString &path, const kvdbexport::Installation &inst);

} // namespace kvdbimport
