#pragma once
// The file side of the snapshot export: names that stay inside the export
// folder, the plate texts, and the writers of the plate workbooks and CSV
// files. Nothing here touches a widget; the writers run on the export
// dialog's worker thread over copies of the data they are given.
#include "KvLicensePlateInfo.h"
#include "KvPictureRecords.h"
#include "KvWriteFolder.h"

#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <functional>

namespace kvcaptures {

// Message types of the device replies the export listens to: snapshots by
// id, and the plate database's owners.
constexpr int kByIdMessageType = 277;
constexpr int kOwnerMessageType = 195;
constexpr int kRequestTimeoutSec = 20;

// A name from outside (a face's "Name", a time stamp) made fit to be one
// file name: path separators, control characters and leading dots become
// "_", an empty name "_", and it is cut to kMaxBaseNameChars characters and
// kMaxBaseNameBytes bytes of UTF-8, before a letter that does not fit whole.
QString safeBaseName(const QString &name);
constexpr int kMaxBaseNameChars = 120;
constexpr int kMaxBaseNameBytes = 200;

// "<dir>/<base>.<ext>" with the base name made safe; when that file exists,
// " (2)", " (3)", ... is added to the base name until the name is free, so
// no export overwrites a file.
QString freeTarget(const QString &dir, const QString &base, const QString &ext);

// Decodes a picture (format from its bytes) and saves it in the format that
// ext names, whole or not at all (kvwritefolder::writeImageWhole): a
// picture that does not decode is not written.
kvwritefolder::WholeFile savePicture(const QByteArray &bytes, const QString &target, const QString &ext);

// One CSV field as RFC 4180 wants it: quoted (quotes doubled) when it holds
// a comma, a quote or a line break. A text that a spreadsheet would take as
// a formula (starting with "=", "+", "-", the minus sign or "@") gets a
// leading apostrophe first.
QString csvField(const QString &text);

// Colour, direction and gender texts of the plate exports.
QString colourText(int colour);
QString directionText(int direction);
QString genderText(int sex);

// The matched plates of the records from reqIndex on, each once, at most
// kOwnerBatch of them; reqIndex moves past every record looked at.
constexpr int kOwnerBatch = 50;
QJsonArray nextOwnerBatch(const QList<PlatesImage> &records, int &reqIndex);

// An owner record from one "PlateInfo" element of the plate database.
_LICENSEPLATEINFO ownerFromReply(const QJsonObject &element, DeviceIteminfo *device);

// Plate group names by id from the device's plate-group table.
QMap<int, QString> plateGroupNames(const QMap<qint64, QJsonObject> &groups);

enum class WriteResult {
    Ok = 1,
    Failed,   // the file is written but something in it failed, or it could not be written
    Stopped,  // the operator stopped the export before the file was saved
    DiskFull, // its disk filled before the file was whole: nothing of it stays
};

// What the plate writers need, copied on the GUI thread before the worker runs.
struct PlateExport {
    QList<PlatesImage> records;
    QMap<QString, _LICENSEPLATEINFO> owners;
    QMap<int, QString> groupNames;
    QString dateTimeFormat; // the user's date-time display format
};

using RowDone = std::function<void(int done, int total)>;

// The 18-column workbook with the snapshot pictures at column 6 and the
// owners. A stop leaves the emptied target file.
WriteResult writePlateWorkbook(const QString &path, const PlateExport &in, std::atomic_bool &stop,
                               const RowDone &rowDone);
// The 17-column CSV with the owners.
WriteResult writePlateCsv(const QString &path, const PlateExport &in);
// The three-column workbook and CSV (number, local start time, snapped plate)
// written when the owner lookup failed.
WriteResult writePlateListWorkbook(const QString &path, const PlateExport &in, std::atomic_bool &stop);
WriteResult writePlateListCsv(const QString &path, const PlateExport &in);

// Time texts: UTC for the owner exports, local time for the lists.
QString utcTimeText(uint secs, const QString &format);
QString localTimeText(uint secs, const QString &format);

} // namespace kvcaptures
