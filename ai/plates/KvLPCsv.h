#pragma once
// Plate list files: comma-separated UTF-8 text, one header line and one line
// per plate. Fields holding a comma, a double quote or a line break are
// quoted (RFC 4180), so every owner text comes back as it was written; files
// without quotes read as they always did.
#include "KvWriteFolder.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

struct _LICENSEPLATEINFO;

namespace kvlpcsv {

constexpr int kFieldCount = 11;

// One field as written: quoted when it needs to be.
QString quoteField(const QString &text);
// The eleven fields of one plate object of a device's answer.
QStringList plateFields(const QJsonObject &plate);
// The whole file: header titles each followed by a comma, then one line per
// plate; every line ends with a line feed.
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
