#pragma once
// Plate list files: comma-separated UTF-8 text, one header line and one line
// per plate, each of as many fields as the other. Fields holding a comma, a
// double quote or a line break are quoted (RFC 4180), so every owner text
// comes back as it was written; files without quotes read as they always
// did. A field a spreadsheet would take for a formula ("=", "+", "-", "@",
// as in a phone number "+86...") is written after an apostrophe, as the
// device exports write it, and read back without it: a plate or owner text
// of "=..." ran as a formula where the file was opened.
#include "KvWriteFolder.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

struct _LICENSEPLATEINFO;

namespace kvlpcsv {

constexpr int kFieldCount = 11;

// One field as written: guarded, and quoted when it needs to be.
QString quoteField(const QString &text);
// A text as written before quoting: after an apostrophe when a spreadsheet
// would take it for a formula; and a field as read, without that apostrophe.
QString guardedField(const QString &text);
QString unguardedField(const QString &field);
// The eleven fields of one plate object of a device's answer.
QStringList plateFields(const QJsonObject &plate);
// The whole file: the header titles joined by commas, then one line per
// plate; every line ends with a line feed. Without a comma after the last
// title the header has as many fields as each plate line, where a CSV reader
// found an empty twelfth column.
QByteArray fileText(const QStringList &headerTitles, const QJsonArray &plates);
// Writes fileText to path whole, replacing a file there only once the new
// one is whole on the disk (kvwritefolder::writeWhole); how it came out.
kvwritefolder::WholeFile writeFile(const QString &path, const QStringList &headerTitles, const QJsonArray &plates);

// Splits CSV text into lines of fields, honouring quotes; a line break is a
// line feed or a carriage return and line feed; blank lines are dropped.
QList<QStringList> parse(const QByteArray &text);
// The plate lines of a file (its first line is the header); empty when the
// file cannot be opened.
QList<QStringList> readPlateLines(const QString &path);
// Fills a record from the fields of one plate line (missing fields keep the
// record's values).
void fillRecord(_LICENSEPLATEINFO &record, const QStringList &fields);

int colorCode(const QString &name);
int sexCode(const QString &name);

} // namespace kvlpcsv
