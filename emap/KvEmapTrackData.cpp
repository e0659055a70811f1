#include "KvEmapTrackData.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvDecimalText.h"
#include "KvDate.h"
#include "KvFolderAccess.h"
#include "KvWriteFolder.h"
#include "ResFun.h"
#include "kvChannelData.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryFile>
#include <QTextStream>

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>

#include <sys/stat.h>

namespace kvemaptrack {

namespace {
const int kExportHeaderIds[] = {154, 264, 77, 65, 480, 479};
const int kTagLeadSecs = 10;
const int kMinTagSecs = 10;
const int kSearchMarginSecs = 600;
const char kTransferFormat[] = "yyyy-MM-dd HH:mm:ss";
} // namespace

ComparePicture prepareComparePicture(const QByteArray &fileBytes)
{
    ComparePicture out;
    QImage image;
    if (!image.loadFromData(fileBytes))
        return out;
    const int w = image.width();
    const int h = image.height();
    if (w < kMinSide || w > kMaxSide || h < kMinSide || h > kMaxSide)
        return out;
    out.accepted = true;
    if (w <= kSentWidth && h <= kSentHeight) {
        out.bytes = fileBytes;
        out.size = image.size();
        return out;
    }
    const double r = double(h) / double(w);
    const QSize target = r > 4.0 / 3.0 ? QSize(int(kSentHeight / r), kSentHeight)
                                       : QSize(kSentWidth, int(kSentWidth * r));
    const QImage scaled = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QBuffer buffer(&out.bytes);
    buffer.open(QIODevice::WriteOnly);
    scaled.save(&buffer, "JPG", kJpegQuality);
    out.size = scaled.size();
    return out;
}

QJsonObject compareFace(const QByteArray &pictureBytes)
{
    return QJsonObject{{QStringLiteral("Id"), -1},
                       {QStringLiteral("GrpId"), 1},
                       {QStringLiteral("Image1"), QString::fromLatin1(pictureBytes.toBase64())}};
}

void insertSighting(KvEmapTrack &track, quint64 startSecond, const KvEmapFaceData &data)
{
    // QMultiMap::insert places a new value before the values of its key.
    track.insert(startSecond, data);
}

QDateTime deviceTime(quint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
}

QStringList exportHeader()
{
    QStringList out;
    for (int id : kExportHeaderIds)
        out << LoadStringFromID(id);
    return out;
}

QList<QStringList> exportRows(const KvEmapTrack &track)
{
    const QString format = KvDateTime::DisplayDateTimeFormat(0);
    QList<QStringList> rows;
    int number = 0;
    for (auto it = track.cbegin(); it != track.cend(); ++it) {
        const KvEmapFaceData &d = it.value();
        DeviceIteminfo *device = d.channel ? d.channel->getDevice() : nullptr;
        QString where;
        QString deviceName;
        if (device) {
            where = device->isP2pLogin() ? device->stored().m_p2pId : device->stored().m_address;
            deviceName = device->stored().m_name;
        }
        rows << QStringList{QString::number(++number), KvDateTime::display(d.startTime, format),
                            KvDateTime::display(d.endTime, format), where, deviceName,
                            d.channel ? d.channel->itemName() : QString()};
    }
    return rows;
}

QString csvField(const QString &text)
{
    QString cell = text;
    static const QString formulaStarts = QStringLiteral("=+-@\u2212");
    if (!cell.isEmpty() && formulaStarts.contains(cell.at(0)))
        cell.prepend(QLatin1Char('\''));
    if (cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"')) || cell.contains(QLatin1Char('\n'))
        || cell.contains(QLatin1Char('\r'))) {
        cell.replace(QLatin1String("\""), QLatin1String("\"\""));
        cell = QLatin1Char('"') + cell + QLatin1Char('"');
    }
    return cell;
}

bool writeCsv(const QString &path, const QStringList &header, const QList<QStringList> &rows)
{
    if (path.isEmpty() || rows.isEmpty())
        return false;
    QByteArray text;
    auto line = [&text](const QStringList &cells) {
        QStringList quoted;
        for (const QString &c : cells)
            quoted << csvField(c);
        text += quoted.join(QLatin1Char(',')).toUtf8() + '\n';
    };
    line(header);
    for (const QStringList &row : rows)
        line(row);
    // Whole or not at all: a file under the name before stays until the new one is whole.
    return kvwritefolder::writeWhole(path, text, kvwritefolder::Existing::Replace) == kvwritefolder::WholeFile::Saved;
}

bool writeXlsx(const QString &path, const QStringList &header, const QList<QStringList> &rows)
{
    if (path.isEmpty() || rows.isEmpty())
        return false;
    // The workbook goes to a file of its own beside the target, which takes
    // the target's name only once the workbook closed whole: a disk that
    // fills leaves no cut workbook and keeps one saved under the name before.
    QTemporaryFile part(QFileInfo(path).absolutePath() + QStringLiteral("/.kvtrack-XXXXXX.xlsx"));
    if (!part.open())
        return false;
    part.close();
    // libxlsxwriter writes the sheet's numbers (page margins among them)
    // through printf: a decimal comma of the operator's language would make
    // a workbook that no spreadsheet program opens.
    const kvtext::c_numbers_scope numbers;
    const QByteArray file = QFile::encodeName(part.fileName());
    lxw_workbook *book = workbook_new(file.constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    bool ok = sheet != nullptr;
    for (int c = 0; ok && c < header.size(); ++c)
        ok = worksheet_write_string(sheet, 0, lxw_col_t(c), header.at(c).toUtf8().constData(), nullptr)
             == LXW_NO_ERROR;
    for (int r = 0; ok && r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        for (int c = 0; ok && c < row.size(); ++c) {
            const lxw_row_t at = lxw_row_t(r + 1);
            if (c == 0)
                ok = worksheet_write_number(sheet, at, 0, row.at(0).toDouble(), nullptr) == LXW_NO_ERROR;
            else
                ok = worksheet_write_string(sheet, at, lxw_col_t(c), row.at(c).toUtf8().constData(), nullptr)
                     == LXW_NO_ERROR;
        }
    }
    // The workbook is written (and freed) on close, also after a failure.
    const bool closed = workbook_close(book) == LXW_NO_ERROR;
    // The mode of an export written whole (QSaveFile's): the replaced file's,
    // else 0666 less the umask, not the temporary file's owner-only 0600.
    const bool moded = ::chmod(file.constData(), mode_t(kv::newFileMode(path))) == 0;
    if (!ok || !closed || !moded || std::rename(file.constData(), QFile::encodeName(path).constData()) != 0)
        return false; // the part goes with `part`
    part.setAutoRemove(false);
    return true;
}

PlaySpan playSpan(const QDateTime &startIn, const QDateTime &endIn)
{
    QDateTime start = KvTimeConversion::reduceSecs(startIn, kTagLeadSecs);
    QDateTime end = endIn;
    const qint64 g = start.secsTo(end);
    if (g < kMinTagSecs) {
        const qint64 h = (kMinTagSecs - g + 1) / 2;
        start = start.addSecs(-h);
        end = end.addSecs(h);
    }
    // The device's wall clock as local time.
    const QString format = QLatin1String(kTransferFormat);
    PlaySpan span;
    span.tagStart = QDateTime::fromString(KvDateTime::toString(start, format), format);
    span.tagEnd = QDateTime::fromString(KvDateTime::toString(end, format), format);
    span.searchStart = span.tagStart.addSecs(-kSearchMarginSecs);
    if (span.searchStart.date() < span.tagStart.date())
        span.searchStart = QDateTime(span.tagStart.date(), QTime(0, 0, 0));
    span.searchEnd = span.tagEnd.addSecs(kSearchMarginSecs);
    if (span.searchEnd.date() > span.tagEnd.date())
        span.searchEnd = QDateTime(span.tagEnd.date(), QTime(23, 59, 59));
    return span;
}

QString svgPicture(const char *name)
{
    return ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("svg"));
}

QList<int> markedDays(const QJsonObject &reply)
{
    QList<int> days;
    const QJsonArray marks = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("is_has_rec")).toArray();
    for (int i = 0; i < marks.size(); ++i)
        if (marks.at(i).toInt() != 0)
            days << i + 1;
    return days;
}

} // namespace kvemaptrack
