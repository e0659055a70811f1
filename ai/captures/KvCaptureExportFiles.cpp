/*
 * Turns plate records and their owners into CSV files and workbooks, and pictures into image
 * files, together with the names and texts these need. Each of the four list writers builds its
 * whole table in memory and hands it to kvwritefolder in one call at the end. The owner writers
 * look up a record's matched plate in the owners map, while the list writers use only the record
 * itself. Failures in single cells are gathered in one flag and show up only in the final result.
 * The functions keep no state between calls; the workbook writers share just the stop flag with
 * their caller, and clear it when they obey it.
 */
#include "KvCaptureExportFiles.h"

#include "CXmlLanguage.h"
#include "KvDate.h"
#include "KvWorkbook.h"
#include "kvLineEdit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QPair>
#include <QStringList>

namespace kvcaptures {

namespace {

// Ids for LoadStringFromID. The list exports take their column heads from the string table, while
// the owner exports use the fixed English heads below.
enum ListTexts {
    kTextNumber = 154,
    kTextTime = 1375,
    kTextSnapshot = 2020,
};

// Sizes kWorkbookHeaders and ends the last width range, so a new column has to change this, the
// heads and the cell numbers in writePlateWorkbook together.
constexpr int kOwnerColumns = 18;
// Counted from 1, as KvWorkbook::write counts columns; insertImage is given one less.
constexpr int kPictureColumn = 6;
constexpr double kTextColumnWidth = 25;
constexpr double kPictureColumnWidth = 40;
// The lowest picture that sets its own row height: 21 gives a row of 21, while 20 or less, or no
// picture, gives kSmallRowHeight.
constexpr int kMinPictureRowHeight = 21;
constexpr int kSmallRowHeight = 20;
// U+2212 is a different character from the ASCII hyphen, so csvField has to test for both.
constexpr QChar kMinusSign(0x2212);

// The head at index c lands in column c + 1. The order must agree with the column numbers written
// out in writePlateWorkbook, for example "Color" at index 7 with cell 8.
const char *const kWorkbookHeaders[kOwnerColumns] = {
    "Channel", "Start Time", "End Time", "Snaped License Plate", "Matched License Plate", "License Plate Image",
    "Group", "Color", "Direction", "Car Brand", "Car Type", "Owner", "Gender", "Id Code", "Occupation", "Phone",
    "Residence", "Remark"};

// The workbook's columns without the picture, in the order in which writePlateCsv lists its
// fields. The comma at the end matches csvLine, which puts one after the last field too.
const char kCsvOwnerHeader[] = "Channel,Start Time,End Time,Snaped License Plate,Matched License Plate,Group,Color,"
                               "Direction,Car Brand,Car Type,Owner,Gender,Id Code,Occupation,Phone,Residence,Remark,";

// The owner of a record: null when its matched plate is empty or unknown.
const _LICENSEPLATEINFO *ownerOf(const PlateExport &in, const PlatesImage &record)
{
    // Settled before the lookup, so a record without a match cannot pick up an entry stored under
    // an empty plate.
    if (record.matchedPlate.isEmpty())
        return nullptr;
    // The pointer returned leads into in.owners and holds only while that map is unchanged.
    auto it = in.owners.constFind(record.matchedPlate);
    return it == in.owners.constEnd() ? nullptr : &it.value();
}

// Every field followed by "," and the line by a line feed, as the readers
// of these files expect.
QString csvLine(const QStringList &fields)
{
    QString line;
    for (const QString &f : fields)
        line += csvField(f) + QLatin1Char(',');
    return line + QLatin1Char('\n');
}

WriteResult resultOf(kvwritefolder::WholeFile written)
{
    // NotWritten leaves the switch and shares the final return, so whatever is neither saved nor a
    // full disk counts as Failed.
    switch (written) {
    case kvwritefolder::WholeFile::Saved:
        return WriteResult::Ok;
    case kvwritefolder::WholeFile::DiskFull:
        return WriteResult::DiskFull;
    case kvwritefolder::WholeFile::NotWritten:
        break;
    }
    return WriteResult::Failed;
}

// Whole or not at all: a list the disk could take only part of is no list,
// and nothing of it stays (a full disk told apart from other failures).
WriteResult writeCsvLines(const QString &path, const QString &header, const QStringList &lines)
{
    // UTF-8 without a byte order mark, collected into one block because writeWhole takes the
    // content in a single call.
    QByteArray bytes = header.toUtf8();
    for (const QString &line : lines)
        bytes += line.toUtf8();
    return resultOf(kvwritefolder::writeWhole(path, bytes, kvwritefolder::Existing::Replace));
}

// Saves the workbook whole or not at all; the file under its name (the
// placeholder a stop leaves) goes when it could not be. `filled`: every
// cell went in.
WriteResult saveWorkbook(const KvWorkbook &book, const QString &path, bool filled)
{
    // Empty bytes mean there is no workbook to save; that is a failure, and the disk is not
    // touched for it.
    const QByteArray bytes = book.toBytes();
    const WriteResult written =
        bytes.isEmpty() ? WriteResult::Failed
                        : resultOf(kvwritefolder::writeWhole(path, bytes, kvwritefolder::Existing::Replace));
    // A write that did not hold leaves the file there as it was.
    if (written != WriteResult::Ok)
        return written;
    // The file is on the disk by now even when a cell failed; the result then tells the caller
    // that it is incomplete.
    return filled ? WriteResult::Ok : WriteResult::Failed;
}

} // namespace

// Characters are replaced one for one, so the length stays until the cut: "../a/b" becomes
// ".._a_b" in the first loop and "___a_b" in the second.
QString safeBaseName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        const ushort u = c.unicode();
        const bool control = u < 0x20 || u == 0x7f;
        out += (control || c == QLatin1Char('/') || c == QLatin1Char('\\')) ? QLatin1Char('_') : c;
    }
    // Leading dots would make "." and ".." or a hidden file.
    for (int i = 0; i < out.size() && out.at(i) == QLatin1Char('.'); ++i)
        out[i] = QLatin1Char('_');
    // Whole letters, and few enough bytes that " (n)" and the extension
    // still fit a file name of the disk (255 bytes).
    out = kvLineEdit::fitted(out, kMaxBaseNameChars, kMaxBaseNameBytes);
    // Tested after the cut, so the result has at least one character whatever happened before.
    return out.isEmpty() ? QStringLiteral("_") : out;
}

// Only looks and creates nothing: two calls with no file written in between return the same path,
// so write each target before asking for the next.
QString freeTarget(const QString &dir, const QString &base, const QString &ext)
{
    const QString safe = safeBaseName(base);
    const QDir folder(dir);
    QString path = folder.filePath(safe + QLatin1Char('.') + ext);
    // Counting starts at 2 because the plain name stands for the first: with a.png and "a (2).png"
    // present, the result is "a (3).png".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(QStringLiteral("%1 (%2).%3").arg(safe).arg(n).arg(ext));
    return path;
}

// Bytes that do not decode give a null QImage, which is passed on for writeImageWhole to refuse.
// The extension doubles as the format name, "jpg" as "JPG".
kvwritefolder::WholeFile savePicture(const QByteArray &bytes, const QString &target, const QString &ext)
{
    return kvwritefolder::writeImageWhole(QImage::fromData(bytes), target, ext.toUpper().toLatin1());
}

QString csvField(const QString &text)
{
    // The apostrophe goes in before the quoting so that it ends up inside the quotes: =1,2 becomes
    // '=1,2 and then "'=1,2".
    QString field = text;
    if (!field.isEmpty()) {
        // Only the first character counts. Ordinary values are marked as well: a phone text +12 is
        // written as '+12.
        const QChar first = field.at(0);
        if (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-')
            || first == QLatin1Char('@') || first == kMinusSign)
            field.prepend(QLatin1Char('\''));
    }
    if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) || field.contains(QLatin1Char('\n'))
        || field.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the outer pair goes on, or that pair would be doubled
        // too: a"b becomes "a""b".
        field.replace(QLatin1String("\""), QLatin1String("\"\""));
        field = QLatin1Char('"') + field + QLatin1Char('"');
    }
    return field;
}

QString colourText(int colour)
{
    // The colour number is the index, so the order is fixed and new names go at the end. The bound
    // follows the array: 4 is "White", 5 and -1 are "Other".
    static const char *const names[] = {"Blue", "Green", "Yellow", "Black", "White"};
    if (colour >= 0 && colour < int(sizeof(names) / sizeof(names[0])))
        return QLatin1String(names[colour]);
    return QStringLiteral("Other");
}

QString directionText(int direction)
{
    if (direction == 1)
        return QStringLiteral("IN");
    if (direction == 2)
        return QStringLiteral("OUT");
    return QStringLiteral("NA");
}

QString genderText(int sex)
{
    // Any number but 0 reads as female. A reply without "Sex" yields 0 in ownerFromReply and so
    // reads as male.
    return sex != 0 ? QStringLiteral("female") : QStringLiteral("male");
}

// Plates are unique within one batch only; one from an earlier batch can come again. Starting at 0
// with the plates A, empty, A, B, the result is A and B and reqIndex becomes 4. An empty result
// means that the records are used up.
QJsonArray nextOwnerBatch(const QList<PlatesImage> &records, int &reqIndex)
{
    QJsonArray plates;
    while (reqIndex < records.size() && plates.size() < kOwnerBatch) {
        const QString plate = records.at(reqIndex).matchedPlate;
        // Moved on before the tests, so skipped records are passed too and the loop comes to an
        // end.
        ++reqIndex;
        if (!plate.isEmpty() && !plates.contains(plate))
            plates.append(plate);
    }
    return plates;
}

// Keys that are absent or of another type raise no error: QJsonValue gives an empty text, 0 or an
// empty array. A missing "PlateColor" is therefore colour 0, "Blue". The device pointer is stored
// without being used here.
_LICENSEPLATEINFO ownerFromReply(const QJsonObject &e, DeviceIteminfo *device)
{
    _LICENSEPLATEINFO info;
    info.pDevice = device;
    info.strPlate = e.value(QLatin1String("Id")).toString();
    info.nColor = e.value(QLatin1String("PlateColor")).toInt();
    info.strCarBrand = e.value(QLatin1String("CarBrand")).toString();
    info.strCarType = e.value(QLatin1String("CarType")).toString();
    info.strOwner = e.value(QLatin1String("Owner")).toString();
    info.nSex = e.value(QLatin1String("Sex")).toInt();
    info.strIdCode = e.value(QLatin1String("IdCode")).toString();
    info.strPhone = e.value(QLatin1String("Phone")).toString();
    info.strDomicile = e.value(QLatin1String("Domicile")).toString();
    info.strJob = e.value(QLatin1String("Job")).toString();
    info.strRemark = e.value(QLatin1String("Remark")).toString();
    info.EnableChnAlarm = e.value(QLatin1String("EnableChnAlarm")).toArray();
    info.VoicePromptsChn = e.value(QLatin1String("VoicePromptsChn")).toArray();
    info.VoicePromptsSel = e.value(QLatin1String("VoicePromptsSel")).toArray();
    info.VoicePromptsTm = e.value(QLatin1String("VoicePromptsTm")).toArray();
    return info;
}

QMap<int, QString> plateGroupNames(const QMap<qint64, QJsonObject> &groups)
{
    QMap<int, QString> names;
    // The key is the "Id" inside the object, not the key of the incoming map. If two groups carry
    // the same Id, the later one replaces the earlier.
    for (const QJsonObject &g : groups)
        names.insert(g.value(QLatin1String("Id")).toInt(), g.value(QLatin1String("Name")).toString());
    return names;
}

QString utcTimeText(uint secs, const QString &format)
{
    // Widening the unsigned seconds to qint64 keeps values from 2147483648 on positive.
    return KvDateTime::display(QDateTime::fromSecsSinceEpoch(qint64(secs), Qt::UTC), format);
}

QString localTimeText(uint secs, const QString &format)
{
    return KvDateTime::display(QDateTime::fromSecsSinceEpoch(qint64(secs), Qt::LocalTime), format);
}

WriteResult writePlateWorkbook(const QString &path, const PlateExport &in, std::atomic_bool &stop,
                               const RowDone &rowDone)
{
    // The target is opened first, so that one that cannot be written stops
    // the export at once; a file already there (an earlier export) is not
    // emptied for it. Fault change: the file that opening made goes again
    // when the export does not end in a workbook, where it stayed as a
    // 0-byte .xlsx that spreadsheet programs call damaged.
    const bool existed = QFileInfo::exists(path);
    QFile target(path);
    if (!target.open(existed ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly))
        return WriteResult::Stopped;
    target.close();
    // Every return after the target was opened has to pass through here. Only an empty file that
    // this call created is removed; a saved workbook with a failed cell is not empty and stays.
    const auto endWith = [&path, existed](WriteResult result) {
        if (result != WriteResult::Ok && !existed && QFileInfo(path).size() == 0)
            QFile::remove(path);
        return result;
    };
    const auto align = KvWorkbook::CellAlign::CentreTop;
    KvWorkbook book;
    // Throughout, the call stands before "&& ok": the other way round, the first failure would
    // skip all later cells instead of just being remembered.
    bool ok = book.addSheet(QStringLiteral("Sheet1"));
    // Three ranges that cover the sheet without a gap: columns 1 to 5, 6, and 7 to 18.
    ok = book.setColumnWidth(1, kPictureColumn - 1, kTextColumnWidth) && ok;
    ok = book.setColumnWidth(kPictureColumn, kPictureColumn, kPictureColumnWidth) && ok;
    ok = book.setColumnWidth(kPictureColumn + 1, kOwnerColumns, kTextColumnWidth) && ok;
    for (int c = 0; c < kOwnerColumns; ++c)
        ok = book.write(1, c + 1, QLatin1String(kWorkbookHeaders[c]), align) && ok;
    const int total = in.records.size();
    for (int i = 0; i < total; ++i) {
        // Reading the flag also clears it, so a stop that was obeyed does not end the next export
        // as well. It is looked at once per record, before its row.
        if (stop.exchange(false))
            return endWith(WriteResult::Stopped);
        const PlatesImage &r = in.records.at(i);
        // Rows count from 1 and the heads take row 1, so record 0 goes to row 2.
        const int row = i + 2;
        const QStringList texts = {r.strChn,
                                   utcTimeText(r.startTime, in.dateTimeFormat),
                                   utcTimeText(r.endTime, in.dateTimeFormat),
                                   r.plate,
                                   r.matchedPlate};
        for (int c = 0; c < texts.size(); ++c)
            ok = book.write(row, c + 1, texts.at(c), align) && ok;
        // Group and direction come from the record itself, so they are filled in even when no
        // owner is known. A group id without a name gives an empty cell.
        ok = book.write(row, 7, in.groupNames.value(r.grpId), align) && ok;
        ok = book.write(row, 9, directionText(r.direction), align) && ok;
        const QImage picture = QImage::fromData(r.objectImage);
        // Takes row and column one lower than write does: record 0 has its picture at 1, 5, the
        // cell that write calls 2, 6.
        const bool placed = book.insertImage(row - 1, kPictureColumn - 1, picture);
        ok = placed && ok;
        const int height = placed ? picture.height() : 0;
        ok = book.setRowHeight(row, height < kMinPictureRowHeight ? kSmallRowHeight : height) && ok;
        if (const _LICENSEPLATEINFO *o = ownerOf(in, r)) {
            const QList<QPair<int, QString>> cells = {
                {8, colourText(o->nColor)}, {10, o->strCarBrand}, {11, o->strCarType}, {12, o->strOwner},
                {13, genderText(o->nSex)},  {14, o->strIdCode},   {15, o->strJob},     {16, o->strPhone},
                {17, o->strDomicile},       {18, o->strRemark}};
            for (const auto &cell : cells)
                ok = book.write(row, cell.first, cell.second, align) && ok;
        }
        // An empty std::function would throw when called, hence the test. The count includes the
        // row just finished, so the last call reports total of total.
        if (rowDone)
            rowDone(i + 1, total);
    }
    return endWith(saveWorkbook(book, path, ok));
}

WriteResult writePlateCsv(const QString &path, const PlateExport &in)
{
    QStringList lines;
    for (const PlatesImage &r : in.records) {
        const _LICENSEPLATEINFO *o = ownerOf(in, r);
        const _LICENSEPLATEINFO none;
        // A reference to either the found owner or the blank one, so the texts below need no test
        // of their own. Colour and gender still test o, because their functions return a word for
        // every number.
        const _LICENSEPLATEINFO &w = o ? *o : none;
        // The order must stay that of kCsvOwnerHeader, field by field.
        lines << csvLine({r.strChn, utcTimeText(r.startTime, in.dateTimeFormat),
                          utcTimeText(r.endTime, in.dateTimeFormat), r.plate, r.matchedPlate,
                          in.groupNames.value(r.grpId), o ? colourText(w.nColor) : QString(),
                          directionText(r.direction), w.strCarBrand, w.strCarType, w.strOwner,
                          o ? genderText(w.nSex) : QString(), w.strIdCode, w.strJob, w.strPhone, w.strDomicile,
                          w.strRemark});
    }
    return writeCsvLines(path, QLatin1String(kCsvOwnerHeader) + QLatin1Char('\n'), lines);
}

WriteResult writePlateListWorkbook(const QString &path, const PlateExport &in, std::atomic_bool &stop)
{
    KvWorkbook book;
    bool ok = book.addSheet(QStringLiteral("Sheet1"));
    ok = book.write(1, 1, LoadStringFromID(kTextNumber)) && ok;
    ok = book.write(1, 2, LoadStringFromID(kTextTime)) && ok;
    ok = book.write(1, 3, LoadStringFromID(kTextSnapshot)) && ok;
    for (int i = 0; i < in.records.size(); ++i) {
        // No file has been opened yet, so a stop here leaves nothing on the disk.
        if (stop.exchange(false))
            return WriteResult::Stopped;
        const PlatesImage &r = in.records.at(i);
        ok = book.write(i + 2, 1, QString::number(i + 1)) && ok;
        ok = book.write(i + 2, 2, localTimeText(r.startTime, in.dateTimeFormat)) && ok;
        ok = book.write(i + 2, 3, r.plate) && ok;
    }
    return saveWorkbook(book, path, ok);
}

WriteResult writePlateListCsv(const QString &path, const PlateExport &in)
{
    QStringList lines;
    for (int i = 0; i < in.records.size(); ++i) {
        const PlatesImage &r = in.records.at(i);
        lines << csvLine({QString::number(i + 1), localTimeText(r.startTime, in.dateTimeFormat), r.plate});
    }
    // Goes through csvLine because these heads are looked up and may hold a comma or a quote.
    const QString header =
        csvLine({LoadStringFromID(kTextNumber), LoadStringFromID(kTextTime), LoadStringFromID(kTextSnapshot)});
    return writeCsvLines(path, header, lines);
}

} // namespace kvcaptures
