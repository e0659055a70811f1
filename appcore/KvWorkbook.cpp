/*
 * Builds an .xlsx workbook in memory and writes it out, and reads the cells of one back. Sheets
 * are held by name next to a list of their order, and one current sheet receives the writes and
 * answers the reads: addSheet makes its new sheet current, while load leaves none current until
 * selectSheet picks one. On saving, toBytes turns the sheets into the XML parts of a ZIP package
 * and saveAs puts those bytes on disk. On loading, the file is checked first, then the
 * relationships, the sheet list, the shared strings and at last each sheet are parsed, as each
 * step needs the one before. The table helpers build a one-sheet workbook and replace a target
 * file by renaming a finished one over it.
 */
#include "KvWorkbook.h"

#include <QBuffer>
#include <QImage>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <private/qzipreader_p.h>
#include <private/qzipwriter_p.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// These namespace addresses are identifiers that go into the written parts and must match the
// standard letter for letter. kRelNs also serves as the stem of the relationship types, so kRelNs
// + "/worksheet" is the type of a sheet relationship.
const QString kMainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kRelNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kPkgRelNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString kDrawingNs = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing");
const QString kDrawingMainNs = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
// Drawing sizes are in English Metric Units; a pixel is 9525 of them at 96 dpi.
constexpr qint64 kEmuPerPixel = 9525;
// The style index of centred-top cells in the written styles part.
constexpr int kCentreTopStyle = 1;

// Splits "B12" into column 2 and row 12; false for anything else.
bool splitReference(const QString &ref, int &row, int &column)
{
    // The dollar signs of an absolute reference are accepted and dropped, so "$B$12" reads like
    // "B12". The limits of three letters and seven digits keep both results well inside an int:
    // "ZZZ" is 18278 and the largest row is 9999999.
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const QRegularExpressionMatch m = re.match(ref);
    if (!m.hasMatch())
        return false;
    column = KvWorkbook::columnNumber(m.captured(1));
    row = m.captured(2).toInt();
    // Row 0 matches the pattern but is no valid row, so "A0" is refused here. By then row and
    // column have been overwritten, so a caller must not use them after false; when the pattern
    // itself fails they keep their old values.
    return row > 0 && column > 0;
}

// A number cell's text: whole numbers that fit stay exact (17 digits and more).
QVariant numberValue(const QString &text)
{
    // The whole-number parse comes first because a double holds integers exactly only up to 2^53,
    // and a long article or account number would lose its last digits on that way. "42" gives the
    // integer 42, "1e3" goes through the double and comes back as the integer 1000, "2.5" stays a
    // double.
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    const double d = text.toDouble(&ok);
    // Text that is no number at all is handed back as a string rather than dropped, so the cell
    // still shows what the file held.
    if (!ok)
        return text;
    if (d == double(qlonglong(d)) && qAbs(d) < 9.0e15)
        return qlonglong(d);
    return d;
}

// The text of an <si> or <is> element: its <t> children, rich runs included.
QString readStringItem(QXmlStreamReader &xml)
{
    QString text;
    // The name is copied because xml.name() refers to the reader's current token and changes with
    // the next readNext. It lets the same loop serve both kinds of element: it stops at the end
    // tag that matches the start tag the caller stood on, and leaves the reader there.
    const QString endName = xml.name().toString();
    while (!xml.atEnd()) {
        // Other elements, such as the run <r> and its formatting, are simply stepped into, so the
        // <t> inside a run is found as well. Two runs holding "ab" and "c" give "abc".
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.isStartElement() && xml.name() == QLatin1String("rPh"))
            xml.skipCurrentElement(); // phonetic hints are not part of the text
        else if (xml.isEndElement() && xml.name() == endName)
            break;
    }
    return text;
}

// Turns a relationship target of the workbook part into a ZIP entry name. Relative targets count
// from the folder xl and absolute ones from the package root, while entry names have no leading
// slash: "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" both become
// "xl/worksheets/sheet1.xml".
QString resolveTarget(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

} // namespace

// Reads the letters as a base-26 number whose digits run from 1 to 26, with no zero: "AB" is 1 *
// 26 + 2 = 28. Characters are not checked, so the caller passes letters only; empty text gives 0,
// which splitReference treats as invalid.
int KvWorkbook::columnNumber(const QString &letters)
{
    int n = 0;
    for (QChar c : letters)
        n = n * 26 + (c.toUpper().unicode() - 'A' + 1);
    return n;
}

// The inverse of columnNumber. As there is no zero digit, 1 is taken off before each division: 28
// gives remainder 1, "B", and leaves 1, which gives "A", so the result is "AB"; 26 gives "Z" and
// leaves 0. A column below 1 gives an empty string.
QString KvWorkbook::columnLetters(int column)
{
    QString s;
    while (column > 0) {
        const int r = (column - 1) % 26;
        s.prepend(QChar('A' + r));
        column = (column - 1) / 26;
    }
    return s;
}

bool KvWorkbook::isZipFile(const QString &path)
{
    // Only the signature of a local file header at the very start counts. A file shorter than four
    // bytes compares unequal and is refused, as is one that can't be opened.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray("PK\x03\x04", 4);
}

// ---- writing -------------------------------------------------------------------------------

bool KvWorkbook::addSheet(const QString &name)
{
    // The name is the key of the sheet, so a second sheet of the same name would replace the first
    // one's cells. On refusal the current sheet stays as it was.
    if (name.isEmpty() || m_sheets.contains(name))
        return false;
    m_sheets.insert(name, Sheet());
    // The place in m_order, counted from 1, becomes the sheet's number in the file: its part name,
    // its relationship id and its sheetId are all derived from it in toBytes. Each name in m_order
    // must therefore have its entry in m_sheets.
    m_order << name;
    m_current = name;
    return true;
}

bool KvWorkbook::write(int row, int column, const QVariant &value)
{
    // Writing without an alignment is the same as asking for the default one, so it also takes
    // away an alignment the cell was given earlier.
    return write(row, column, value, CellAlign::Default);
}

bool KvWorkbook::write(int row, int column, const QVariant &value, CellAlign align)
{
    // Rows and columns count from 1 here, as in cell references. Without a current sheet the write
    // is refused; the check also keeps the [] below from creating a sheet that m_order doesn't
    // know.
    if (row < 1 || column < 1 || !m_sheets.contains(m_current))
        return false;
    Sheet &sheet = m_sheets[m_current];
    sheet.rows[row][column] = value;
    // Only alignments that differ from the default are stored, and toBytes takes a missing entry
    // as the default. The removal matters when a cell is written a second time.
    if (align == CellAlign::Default)
        sheet.aligns[row].remove(column);
    else
        sheet.aligns[row][column] = align;
    return true;
}

bool KvWorkbook::setColumnWidth(int firstColumn, int lastColumn, double width)
{
    // Both ends of the range are included, so 2 to 4 sets three columns and equal ends set one.
    // Width 0 is accepted, a negative width is not. A later call for the same column replaces its
    // width.
    if (firstColumn < 1 || lastColumn < firstColumn || width < 0 || !m_sheets.contains(m_current))
        return false;
    for (int c = firstColumn; c <= lastColumn; ++c)
        m_sheets[m_current].columnWidths[c] = width;
    return true;
}

bool KvWorkbook::setRowHeight(int row, double height)
{
    if (row < 1 || height < 0 || !m_sheets.contains(m_current))
        return false;
    // The row needs no cells: toBytes also writes rows that have just a height.
    m_sheets[m_current].rowHeights[row] = height;
    return true;
}

bool KvWorkbook::insertImage(int row0, int column0, const QImage &image)
{
    // Unlike write, this counts rows and columns from 0, because the drawing part does so too: the
    // picture at cell B3 has row0 2 and column0 1.
    if (image.isNull() || row0 < 0 || column0 < 0 || !m_sheets.contains(m_current))
        return false;
    Picture picture;
    picture.row0 = row0;
    picture.column0 = column0;
    picture.widthPx = image.width();
    picture.heightPx = image.height();
    // The image is encoded at once and straight into picture.png, so the workbook keeps PNG bytes
    // and the size in pixels, not the QImage. The picture joins the sheet only after the encoding
    // succeeded, so a failure leaves the sheet unchanged.
    QBuffer buffer(&picture.png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    m_sheets[m_current].pictures << picture;
    return true;
}

bool KvWorkbook::saveAs(const QString &path) const
{
    // The whole package is built in memory before the target is touched. Empty bytes mean failure,
    // for instance a workbook without sheets, and then no file is opened at all.
    const QByteArray bytes = toBytes();
    if (bytes.isEmpty())
        return false;
    // Whole or not at all: the workbook goes to a file of its own that takes
    // the name once all of it is on the disk (the flush checked first, as the
    // commit names the file even when its last bytes never reached the
    // disk), so a disk that fills keeps a file saved under the name before.
    QSaveFile file(path);
    // The steps run left to right and the first one that fails ends the chain, so the commit is
    // reached only after every byte was accepted and flushed. A short write counts as a failure
    // too.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() && file.commit())
        return true;
    file.cancelWriting();
    return false;
}

QByteArray KvWorkbook::toBytes() const
{
    // A workbook needs at least one sheet to be valid, so an empty one yields no bytes, which
    // saveAs reports as failure.
    if (m_order.isEmpty())
        return QByteArray();
    QByteArray bytes;
    QBuffer file(&bytes);
    if (!file.open(QIODevice::WriteOnly))
        return QByteArray();
    QZipWriter zip(&file);
    zip.setCompressionPolicy(QZipWriter::AlwaysCompress);
    // Adds one XML part to the package: body fills in the content between the document start and
    // end, and the finished bytes go into the ZIP under the given name. The body runs before
    // xmlFile returns, so the lambdas passed to it may capture local variables by reference.
    // Namespaces are declared in them before the root element, as the writer attaches such a
    // declaration to the next element it starts.
    auto xmlFile = [&zip](const QString &name, const std::function<void(QXmlStreamWriter &)> &body) {
        QByteArray bytes;
        QXmlStreamWriter w(&bytes);
        w.writeStartDocument(QStringLiteral("1.0"), true);
        body(w);
        w.writeEndDocument();
        zip.addFile(name, bytes);
    };
    // Counts over the whole workbook, not per sheet, because the pictures of all sheets share the
    // folder xl/media and need different names.
    int imageCount = 0;
    // The drawing part of sheet i, its relationships and its pictures.
    auto writeDrawing = [&zip, &xmlFile, &imageCount](int sheetIndex, const QList<Picture> &pictures) {
        auto relationship = [](QXmlStreamWriter &w, int id, const QString &type, const QString &target) {
            w.writeEmptyElement(QStringLiteral("Relationship"));
            w.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId%1").arg(id));
            w.writeAttribute(QStringLiteral("Type"), kRelNs + type);
            w.writeAttribute(QStringLiteral("Target"), target);
        };
        // Links the sheet to its drawing. The id rId1 must be the one that the <drawing> element
        // of the sheet part names. The targets here and below are relative to the folder of the
        // part that owns the relationships, hence the "../".
        xmlFile(QStringLiteral("xl/worksheets/_rels/sheet%1.xml.rels").arg(sheetIndex),
                [&](QXmlStreamWriter &w) {
                    w.writeDefaultNamespace(kPkgRelNs);
                    w.writeStartElement(QStringLiteral("Relationships"));
                    relationship(w, 1, QStringLiteral("/drawing"),
                                 QStringLiteral("../drawings/drawing%1.xml").arg(sheetIndex));
                    w.writeEndElement();
                });
        // Remembered before the loop moves the counter on, so that the relationships below can
        // name the same files. If the first sheet had two pictures, the next sheet has firstImage
        // 3, and its rId1 points to image3.png. Relationship ids start again at 1 for each
        // drawing.
        const int firstImage = imageCount + 1;
        for (const Picture &p : pictures)
            zip.addFile(QStringLiteral("xl/media/image%1.png").arg(++imageCount), p.png);
        xmlFile(QStringLiteral("xl/drawings/_rels/drawing%1.xml.rels").arg(sheetIndex), [&](QXmlStreamWriter &w) {
            w.writeDefaultNamespace(kPkgRelNs);
            w.writeStartElement(QStringLiteral("Relationships"));
            for (int k = 0; k < pictures.size(); ++k)
                relationship(w, k + 1, QStringLiteral("/image"), QStringLiteral("../media/image%1.png").arg(firstImage + k));
            w.writeEndElement();
        });
        xmlFile(QStringLiteral("xl/drawings/drawing%1.xml").arg(sheetIndex), [&](QXmlStreamWriter &w) {
            w.writeNamespace(kDrawingNs, QStringLiteral("xdr"));
            w.writeNamespace(kDrawingMainNs, QStringLiteral("a"));
            w.writeNamespace(kRelNs, QStringLiteral("r"));
            w.writeStartElement(kDrawingNs, QStringLiteral("wsDr"));
            // Each picture is anchored by its top left cell and given a fixed size, so later
            // changes of column widths or row heights don't stretch it.
            for (int k = 0; k < pictures.size(); ++k) {
                const Picture &p = pictures.at(k);
                // kEmuPerPixel is 64 bits wide, so the product is too and large images don't
                // overflow an int. A width of 100 pixels gives 952500. The size is needed twice,
                // for the anchor and for the shape itself, and both must agree.
                const QString cx = QString::number(p.widthPx * kEmuPerPixel);
                const QString cy = QString::number(p.heightPx * kEmuPerPixel);
                w.writeStartElement(kDrawingNs, QStringLiteral("oneCellAnchor"));
                w.writeStartElement(kDrawingNs, QStringLiteral("from"));
                w.writeTextElement(kDrawingNs, QStringLiteral("col"), QString::number(p.column0));
                w.writeTextElement(kDrawingNs, QStringLiteral("colOff"), QStringLiteral("0"));
                w.writeTextElement(kDrawingNs, QStringLiteral("row"), QString::number(p.row0));
                w.writeTextElement(kDrawingNs, QStringLiteral("rowOff"), QStringLiteral("0"));
                w.writeEndElement();
                w.writeEmptyElement(kDrawingNs, QStringLiteral("ext"));
                w.writeAttribute(QStringLiteral("cx"), cx);
                w.writeAttribute(QStringLiteral("cy"), cy);
                w.writeStartElement(kDrawingNs, QStringLiteral("pic"));
                w.writeStartElement(kDrawingNs, QStringLiteral("nvPicPr"));
                w.writeEmptyElement(kDrawingNs, QStringLiteral("cNvPr"));
                w.writeAttribute(QStringLiteral("id"), QString::number(k + 2));
                w.writeAttribute(QStringLiteral("name"), QStringLiteral("Picture %1").arg(k + 1));
                w.writeStartElement(kDrawingNs, QStringLiteral("cNvPicPr"));
                w.writeEmptyElement(kDrawingMainNs, QStringLiteral("picLocks"));
                w.writeAttribute(QStringLiteral("noChangeAspect"), QStringLiteral("1"));
                w.writeEndElement();
                w.writeEndElement();
                w.writeStartElement(kDrawingNs, QStringLiteral("blipFill"));
                w.writeEmptyElement(kDrawingMainNs, QStringLiteral("blip"));
                // Ties the picture to its image by relationship id; k + 1 must follow the same
                // numbering as the drawing relationships written above.
                w.writeAttribute(kRelNs, QStringLiteral("embed"), QStringLiteral("rId%1").arg(k + 1));
                w.writeStartElement(kDrawingMainNs, QStringLiteral("stretch"));
                w.writeEmptyElement(kDrawingMainNs, QStringLiteral("fillRect"));
                w.writeEndElement();
                w.writeEndElement();
                w.writeStartElement(kDrawingNs, QStringLiteral("spPr"));
                w.writeStartElement(kDrawingMainNs, QStringLiteral("xfrm"));
                w.writeEmptyElement(kDrawingMainNs, QStringLiteral("off"));
                w.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
                w.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
                w.writeEmptyElement(kDrawingMainNs, QStringLiteral("ext"));
                w.writeAttribute(QStringLiteral("cx"), cx);
                w.writeAttribute(QStringLiteral("cy"), cy);
                w.writeEndElement();
                w.writeStartElement(kDrawingMainNs, QStringLiteral("prstGeom"));
                w.writeAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
                w.writeEmptyElement(kDrawingMainNs, QStringLiteral("avLst"));
                w.writeEndElement();
                w.writeEndElement();
                w.writeEndElement(); // pic
                w.writeEmptyElement(kDrawingNs, QStringLiteral("clientData"));
                w.writeEndElement(); // oneCellAnchor
            }
            w.writeEndElement();
        });
    };
    // The package must state the content type of each part. The Default entries go by file
    // extension and cover relationships and PNG images; the workbook, styles, sheets and drawings
    // are XML parts with types of their own and so need an Override by name.
    xmlFile(QStringLiteral("[Content_Types].xml"), [this](QXmlStreamWriter &w) {
        w.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types"));
        w.writeStartElement(QStringLiteral("Types"));
        w.writeEmptyElement(QStringLiteral("Default"));
        w.writeAttribute(QStringLiteral("Extension"), QStringLiteral("rels"));
        w.writeAttribute(QStringLiteral("ContentType"),
                         QStringLiteral("application/vnd.openxmlformats-package.relationships+xml"));
        w.writeEmptyElement(QStringLiteral("Default"));
        w.writeAttribute(QStringLiteral("Extension"), QStringLiteral("xml"));
        w.writeAttribute(QStringLiteral("ContentType"), QStringLiteral("application/xml"));
        w.writeEmptyElement(QStringLiteral("Default"));
        w.writeAttribute(QStringLiteral("Extension"), QStringLiteral("png"));
        w.writeAttribute(QStringLiteral("ContentType"), QStringLiteral("image/png"));
        w.writeEmptyElement(QStringLiteral("Override"));
        w.writeAttribute(QStringLiteral("PartName"), QStringLiteral("/xl/workbook.xml"));
        w.writeAttribute(QStringLiteral("ContentType"),
                         QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"));
        w.writeEmptyElement(QStringLiteral("Override"));
        w.writeAttribute(QStringLiteral("PartName"), QStringLiteral("/xl/styles.xml"));
        w.writeAttribute(QStringLiteral("ContentType"),
                         QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"));
        for (int i = 1; i <= m_order.size(); ++i) {
            w.writeEmptyElement(QStringLiteral("Override"));
            w.writeAttribute(QStringLiteral("PartName"), QStringLiteral("/xl/worksheets/sheet%1.xml").arg(i));
            w.writeAttribute(
                QStringLiteral("ContentType"),
                QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"));
            // A drawing part is written just for sheets with pictures, so only those may be
            // listed. The same condition decides on the <drawing> element and on the call of
            // writeDrawing, and the three must stay in step.
            if (m_sheets[m_order.at(i - 1)].pictures.isEmpty())
                continue;
            w.writeEmptyElement(QStringLiteral("Override"));
            w.writeAttribute(QStringLiteral("PartName"), QStringLiteral("/xl/drawings/drawing%1.xml").arg(i));
            w.writeAttribute(QStringLiteral("ContentType"),
                             QStringLiteral("application/vnd.openxmlformats-officedocument.drawing+xml"));
        }
        w.writeEndElement();
    });
    xmlFile(QStringLiteral("_rels/.rels"), [](QXmlStreamWriter &w) {
        w.writeDefaultNamespace(kPkgRelNs);
        w.writeStartElement(QStringLiteral("Relationships"));
        w.writeEmptyElement(QStringLiteral("Relationship"));
        w.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId1"));
        w.writeAttribute(QStringLiteral("Type"), kRelNs + QStringLiteral("/officeDocument"));
        w.writeAttribute(QStringLiteral("Target"), QStringLiteral("xl/workbook.xml"));
        w.writeEndElement();
    });
    xmlFile(QStringLiteral("xl/workbook.xml"), [this](QXmlStreamWriter &w) {
        w.writeDefaultNamespace(kMainNs);
        w.writeNamespace(kRelNs, QStringLiteral("r"));
        w.writeStartElement(QStringLiteral("workbook"));
        w.writeStartElement(QStringLiteral("sheets"));
        for (int i = 1; i <= m_order.size(); ++i) {
            w.writeEmptyElement(QStringLiteral("sheet"));
            w.writeAttribute(QStringLiteral("name"), m_order.at(i - 1));
            w.writeAttribute(QStringLiteral("sheetId"), QString::number(i));
            // The sheet is found through this id, which must match the one in the workbook
            // relationships: both use rId plus the sheet number.
            w.writeAttribute(kRelNs, QStringLiteral("id"), QStringLiteral("rId%1").arg(i));
        }
        w.writeEndElement();
        w.writeEndElement();
    });
    xmlFile(QStringLiteral("xl/_rels/workbook.xml.rels"), [this](QXmlStreamWriter &w) {
        w.writeDefaultNamespace(kPkgRelNs);
        w.writeStartElement(QStringLiteral("Relationships"));
        for (int i = 1; i <= m_order.size(); ++i) {
            w.writeEmptyElement(QStringLiteral("Relationship"));
            w.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId%1").arg(i));
            w.writeAttribute(QStringLiteral("Type"), kRelNs + QStringLiteral("/worksheet"));
            w.writeAttribute(QStringLiteral("Target"), QStringLiteral("worksheets/sheet%1.xml").arg(i));
        }
        w.writeEmptyElement(QStringLiteral("Relationship"));
        // The sheets take rId1 up to their count, so the styles get the next free id: with three
        // sheets it is rId4.
        w.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId%1").arg(m_order.size() + 1));
        w.writeAttribute(QStringLiteral("Type"), kRelNs + QStringLiteral("/styles"));
        w.writeAttribute(QStringLiteral("Target"), QStringLiteral("styles.xml"));
        w.writeEndElement();
    });
    xmlFile(QStringLiteral("xl/styles.xml"), [](QXmlStreamWriter &w) {
        w.writeDefaultNamespace(kMainNs);
        w.writeStartElement(QStringLiteral("styleSheet"));
        // Writes a list element with exactly one item in it; item must write one complete child,
        // as the count is fixed at 1.
        auto one = [&w](const char *list, const std::function<void()> &item) {
            w.writeStartElement(QLatin1String(list));
            w.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
            item();
            w.writeEndElement();
        };
        one("fonts", [&w] {
            w.writeStartElement(QStringLiteral("font"));
            w.writeEmptyElement(QStringLiteral("sz"));
            w.writeAttribute(QStringLiteral("val"), QStringLiteral("11"));
            w.writeEmptyElement(QStringLiteral("name"));
            w.writeAttribute(QStringLiteral("val"), QStringLiteral("Calibri"));
            w.writeEndElement();
        });
        one("fills", [&w] {
            w.writeStartElement(QStringLiteral("fill"));
            w.writeEmptyElement(QStringLiteral("patternFill"));
            w.writeAttribute(QStringLiteral("patternType"), QStringLiteral("none"));
            w.writeEndElement();
        });
        one("borders", [&w] { w.writeEmptyElement(QStringLiteral("border")); });
        one("cellStyleXfs", [&w] { w.writeEmptyElement(QStringLiteral("xf")); });
        // Cells refer to these formats by position. The first <xf> is index 0, which applies to
        // cells without a style attribute; the second is the centred one and must stay at index
        // kCentreTopStyle. A further format needs a new index after it and a higher count.
        w.writeStartElement(QStringLiteral("cellXfs"));
        w.writeAttribute(QStringLiteral("count"), QString::number(kCentreTopStyle + 1));
        w.writeEmptyElement(QStringLiteral("xf"));
        w.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
        w.writeStartElement(QStringLiteral("xf"));
        w.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("applyAlignment"), QStringLiteral("1"));
        w.writeEmptyElement(QStringLiteral("alignment"));
        w.writeAttribute(QStringLiteral("horizontal"), QStringLiteral("center"));
        w.writeAttribute(QStringLiteral("vertical"), QStringLiteral("top"));
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    });
    for (int i = 1; i <= m_order.size(); ++i) {
        const Sheet &sheet = m_sheets[m_order.at(i - 1)];
        xmlFile(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i), [&sheet](QXmlStreamWriter &w) {
            w.writeDefaultNamespace(kMainNs);
            w.writeNamespace(kRelNs, QStringLiteral("r"));
            w.writeStartElement(QStringLiteral("worksheet"));
            // The order of the children of <worksheet> is fixed by the schema: <cols> comes before
            // <sheetData> and <drawing> after it. An empty <cols> isn't allowed, so it is left out
            // when no width was set.
            if (!sheet.columnWidths.isEmpty()) {
                w.writeStartElement(QStringLiteral("cols"));
                for (auto col = sheet.columnWidths.begin(); col != sheet.columnWidths.end(); ++col) {
                    w.writeEmptyElement(QStringLiteral("col"));
                    w.writeAttribute(QStringLiteral("min"), QString::number(col.key()));
                    w.writeAttribute(QStringLiteral("max"), QString::number(col.key()));
                    w.writeAttribute(QStringLiteral("width"), QString::number(col.value()));
                    w.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
                }
                w.writeEndElement();
            }
            w.writeStartElement(QStringLiteral("sheetData"));
            // Rows with cells and rows with just a height are merged, sorted and freed of
            // duplicates, because each row may appear once and in ascending order. Cells in rows 1
            // and 3 and heights for rows 3 and 2 give 1, 3, 2, 3 and in the end 1, 2, 3.
            QList<int> rowNumbers = sheet.rows.keys() + sheet.rowHeights.keys();
            std::sort(rowNumbers.begin(), rowNumbers.end());
            rowNumbers.erase(std::unique(rowNumbers.begin(), rowNumbers.end()), rowNumbers.end());
            for (int rowNumber : rowNumbers) {
                // value() gives an empty map for a row that has a height but no cells, so such a
                // row is written with its attributes and nothing inside.
                const QMap<int, QVariant> cells = sheet.rows.value(rowNumber);
                const QMap<int, CellAlign> aligns = sheet.aligns.value(rowNumber);
                w.writeStartElement(QStringLiteral("row"));
                w.writeAttribute(QStringLiteral("r"), QString::number(rowNumber));
                if (sheet.rowHeights.contains(rowNumber)) {
                    w.writeAttribute(QStringLiteral("ht"), QString::number(sheet.rowHeights.value(rowNumber)));
                    w.writeAttribute(QStringLiteral("customHeight"), QStringLiteral("1"));
                }
                for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
                    w.writeStartElement(QStringLiteral("c"));
                    w.writeAttribute(QStringLiteral("r"), columnLetters(cell.key()) + QString::number(rowNumber));
                    if (aligns.value(cell.key(), CellAlign::Default) == CellAlign::CentreTop)
                        w.writeAttribute(QStringLiteral("s"), QString::number(kCentreTopStyle));
                    const QVariant &v = cell.value();
                    const int type = v.userType();
                    // The type of the variant decides, not its content: a string "007" goes out as
                    // text and keeps its zeros, while an int 7 becomes a number. Types outside
                    // this list, bool and dates among them, are written as their text.
                    if (type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong
                        || type == QMetaType::ULongLong || type == QMetaType::Double || type == QMetaType::Float
                        || type == QMetaType::UShort || type == QMetaType::Short) {
                        w.writeTextElement(QStringLiteral("v"), v.toString());
                    } else {
                        // The text stands in the cell itself, so the package has no shared strings
                        // part and load must cope without one.
                        w.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                        w.writeStartElement(QStringLiteral("is"));
                        w.writeStartElement(QStringLiteral("t"));
                        const QString text = v.toString();
                        // XML readers of spreadsheets may drop blanks at the ends of the text
                        // unless the attribute asks to keep them. It must be written before the
                        // characters, while the start tag is still open.
                        if (text != text.trimmed())
                            w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                        w.writeCharacters(text);
                        w.writeEndElement();
                        w.writeEndElement();
                    }
                    w.writeEndElement();
                }
                w.writeEndElement();
            }
            w.writeEndElement();
            if (!sheet.pictures.isEmpty()) {
                w.writeEmptyElement(QStringLiteral("drawing"));
                // The sheet has a single relationship, the one to its drawing, which writeDrawing
                // numbers 1.
                w.writeAttribute(kRelNs, QStringLiteral("id"), QStringLiteral("rId1"));
            }
            w.writeEndElement();
        });
        if (!sheet.pictures.isEmpty())
            writeDrawing(i, sheet.pictures);
    }
    // Closing writes the central directory, without which the archive can't be read, so the status
    // is asked only afterwards and covers that step too.
    zip.close();
    return zip.status() == QZipWriter::NoError ? bytes : QByteArray();
}

// ---- reading -------------------------------------------------------------------------------

namespace {

// Qt's ZIP reader trusts the sizes of the central directory: a part whose
// compressed size lies beyond the file makes it read and allocate that much.
// Parts must fit the file and unpack to at most kMaxPartBytes.
constexpr quint32 kMaxPartBytes = 64u << 20;

// Walks over the central directory records before QZipReader sees the file. Each occurrence of the
// record signature is examined, and one record beyond the limits refuses the file. A file in which
// no such record is found passes here and is left to the checks of the reader.
bool zipSizesFit(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // Puts together four bytes with the lowest first, the order ZIP uses: 00 01 00 00 is 256. The
    // bytes are read as unsigned, since a negative char would spread its sign over the higher
    // bits. The caller makes sure that four bytes are there.
    const auto u32 = [&](int at) {
        const auto *b = reinterpret_cast<const uchar *>(bytes.constData() + at);
        return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
    };
    static const QByteArray central("PK\x01\x02", 4);
    // 46 bytes is the fixed part of a central directory record, with the packed size at offset 20
    // and the unpacked size at 24. Asking for all 46 keeps both reads inside the buffer, even for
    // a record cut off at the end. The search goes on just after the signature.
    for (int at = bytes.indexOf(central); at >= 0 && at + 46 <= bytes.size(); at = bytes.indexOf(central, at + 4)) {
        const quint32 packed = u32(at + 20);
        const quint32 unpacked = u32(at + 24);
        if (packed > quint32(bytes.size()) || unpacked > kMaxPartBytes)
            return false;
    }
    return true;
}

} // namespace

// Replaces the content with the cell values and declared ranges of a file. Widths, heights,
// alignments and pictures are not read, so saving a loaded workbook writes it without them. The
// old content is gone even when loading fails, and after success a sheet must be selected before
// read or dimension finds anything.
bool KvWorkbook::load(const QString &path)
{
    m_sheets.clear();
    m_order.clear();
    m_current.clear();
    if (!isZipFile(path) || !zipSizesFit(path))
        return false;
    QZipReader zip(path);
    if (!zip.isReadable() || zip.status() != QZipReader::NoError)
        return false;
    // Sheet names and their parts.
    QMap<QString, QString> targets; // relationship id -> part
    {
        QXmlStreamReader xml(zip.fileData(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
                targets.insert(xml.attributes().value(QStringLiteral("Id")).toString(),
                               resolveTarget(xml.attributes().value(QStringLiteral("Target")).toString()));
        }
    }
    QList<QPair<QString, QString>> sheets;
    {
        QXmlStreamReader xml(zip.fileData(QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
                const QXmlStreamAttributes a = xml.attributes();
                QString id;
                // The attribute is looked up by its local name because it carries a namespace
                // prefix, usually "r:id", which the file may choose freely. "sheetId" has a
                // different local name and isn't mistaken for it.
                for (const QXmlStreamAttribute &attr : a) {
                    if (attr.name() == QLatin1String("id"))
                        id = attr.value().toString();
                }
                sheets << qMakePair(a.value(QStringLiteral("name")).toString(), targets.value(id));
            }
        }
        // Sheets are essential, so a damaged or absent workbook part ends the loading here, before
        // anything was stored.
        if (xml.hasError() || sheets.isEmpty())
            return false;
    }
    // Cells refer to these strings by position, so each <si> must add one entry, even an empty
    // one, or all later indexes would shift. The part is optional: without it the list stays
    // empty.
    QStringList shared;
    {
        const QByteArray bytes = zip.fileData(QStringLiteral("xl/sharedStrings.xml"));
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                shared << readStringItem(xml);
        }
    }
    for (const auto &entry : sheets) {
        // Filled apart from m_sheets and inserted only once its part was read to the end without
        // an error.
        Sheet sheet;
        QXmlStreamReader xml(zip.fileData(entry.second));
        int rowNumber = 0;
        int nextColumn = 1;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("dimension")) {
                const QStringList parts = xml.attributes().value(QStringLiteral("ref")).toString().split(QLatin1Char(':'));
                int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
                if (!parts.isEmpty() && splitReference(parts.first(), r1, c1)) {
                    // A range of a single cell is written as "B2" without a colon, so its end
                    // equals its start. The same is done when the second half can't be read. Note
                    // the order in Range: both rows first, then both columns.
                    if (parts.size() < 2 || !splitReference(parts.at(1), r2, c2)) {
                        r2 = r1;
                        c2 = c1;
                    }
                    sheet.declared = Range{r1, r2, c1, c2};
                }
            } else if (xml.name() == QLatin1String("row")) {
                const int r = xml.attributes().value(QStringLiteral("r")).toInt();
                // The row number may be left out in the file and then follows the row before:
                // after row 5 an unnumbered row is 6. The cells start again at column 1.
                rowNumber = r > 0 ? r : rowNumber + 1;
                nextColumn = 1;
            } else if (xml.name() == QLatin1String("c")) {
                const QXmlStreamAttributes a = xml.attributes();
                int row = rowNumber, column = nextColumn;
                const QString ref = a.value(QStringLiteral("r")).toString();
                // A cell without a reference takes the place after its neighbour: after "B3" comes
                // column 3 of the same row. One with an unreadable reference is skipped; the outer
                // loop then passes over its children, which match none of its names.
                if (!ref.isEmpty() && !splitReference(ref, row, column))
                    continue;
                nextColumn = column + 1;
                const QString type = a.value(QStringLiteral("t")).toString();
                QString raw;
                bool hasValue = false;
                QString inlineText;
                bool hasInline = false;
                // Reads up to the end of the cell and collects the value or the inline text. Other
                // children are passed over, so for a formula the stored result is taken and the
                // formula itself is not kept.
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (xml.isStartElement() && xml.name() == QLatin1String("v")) {
                        raw = xml.readElementText();
                        hasValue = true;
                    } else if (xml.isStartElement() && xml.name() == QLatin1String("is")) {
                        inlineText = readStringItem(xml);
                        hasInline = true;
                    } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                        break;
                    }
                }
                QVariant value;
                if (type == QLatin1String("s")) {
                    const int index = raw.toInt();
                    // hasValue is needed because an empty text converts to 0, which would wrongly
                    // pick the first shared string. An index outside the list leaves the cell
                    // without a value.
                    if (hasValue && index >= 0 && index < shared.size())
                        value = shared.at(index);
                } else if (type == QLatin1String("inlineStr")) {
                    // The type decides how the value is read: formula text and error codes stay
                    // strings, so an error reads as "#N/A", booleans become the integer 0 or 1,
                    // and the rest is taken as a number.
                    if (hasInline)
                        value = inlineText;
                } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                    if (hasValue)
                        value = raw;
                } else if (type == QLatin1String("b")) {
                    if (hasValue)
                        value = qlonglong(raw.toInt());
                } else if (hasValue) {
                    value = numberValue(raw);
                }
                // Cells that are merely formatted hold no value and are not stored, so they don't
                // widen the result of dimension.
                if (value.isValid())
                    sheet.rows[row][column] = value;
            }
        }
        if (xml.hasError()) {
            // A broken sheet refuses the whole workbook: no half of it stays.
            m_sheets.clear();
            m_order.clear();
            return false;
        }
        m_sheets.insert(entry.first, sheet);
        m_order << entry.first;
    }
    return true;
}

bool KvWorkbook::selectSheet(const QString &name)
{
    // An unknown name changes nothing: the sheet selected before stays current.
    if (!m_sheets.contains(name))
        return false;
    m_current = name;
    return true;
}

// Gives the range that covers both the declared range and the stored cells, in rows and columns
// counted from 1; 0 in a first row or column means that none is known yet. A declared range A1:B2
// with a further cell in D5 gives rows 1 to 5 and columns 1 to 4. A declared range larger than the
// cells is not narrowed.
KvWorkbook::Range KvWorkbook::dimension() const
{
    const auto it = m_sheets.constFind(m_current);
    if (it == m_sheets.constEnd())
        return Range();
    Range range = it->declared;
    // The cells held widen a missing or too small declared range.
    for (auto row = it->rows.begin(); row != it->rows.end(); ++row) {
        // firstKey and lastKey must not be called on an empty map.
        if (row->isEmpty())
            continue;
        const int first = row->firstKey();
        const int last = row->lastKey();
        if (!range.firstRow || row.key() < range.firstRow)
            range.firstRow = row.key();
        range.lastRow = qMax(range.lastRow, row.key());
        if (!range.firstColumn || first < range.firstColumn)
            range.firstColumn = first;
        range.lastColumn = qMax(range.lastColumn, last);
    }
    return range;
}

QVariant KvWorkbook::read(int row, int column) const
{
    const auto it = m_sheets.constFind(m_current);
    if (it == m_sheets.constEnd())
        return QVariant();
    // value() is used at both levels because it gives a default for a missing key: a row or cell
    // that isn't there yields an invalid QVariant, and nothing is added to the sheet.
    return it->rows.value(row).value(column);
}

// Headers go to row 1 and the data starts in row 2, so rows.at(0) lands there. A row may be
// shorter or longer than the headers.
bool KvWorkbook::writeTable(const QString &path, const QStringList &headers, const QList<QVariantList> &rows)
{
    KvWorkbook book;
    book.addSheet(QStringLiteral("Sheet1"));
    for (int c = 0; c < headers.size(); ++c) {
        if (!headers.at(c).isEmpty())
            book.write(1, c + 1, headers.at(c));
    }
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            // Invalid values are left out, since toBytes would write them as cells with empty
            // text. The other cells of the row keep their columns.
            if (rows.at(r).at(c).isValid())
                book.write(r + 2, c + 1, rows.at(r).at(c));
        }
    }
    return book.saveAs(path);
}

namespace {

// A file beside `path` that no file had, made here (O_EXCL) with the mode a
// new file gets (0666 less the umask), so that the workbook written into it
// and renamed over the target has that mode too; empty when none can be made.
QString reservedPartName(const QString &path)
{
    constexpr int kTries = 16;
    for (int i = 0; i < kTries; ++i) {
        // The random number is written as eight hex digits with leading zeros, so "list.xlsx" may
        // give "list.xlsx.0000beef.part". The name starts with the full path and so lies in the
        // same folder.
        const QString name = QStringLiteral("%1.%2.part")
                                 .arg(path)
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            // The file stays behind, empty, to hold the name; from here on the caller has to
            // rename or remove it.
            return name;
        }
        // Only a name already taken is worth another try. Other errors, such as a missing folder
        // or no right to write, would come back with a new name as well.
        if (errno != EEXIST)
            break;
    }
    return QString();
}

} // namespace

bool KvWorkbook::saveTableSafely(const QString &path, const QStringList &headers, const QList<QVariantList> &rows,
                                 const TableWriter &writer)
{
    // The table goes to a file of its own in the target's folder; rename(2)
    // then replaces the old file in one step. The file's name is one no file
    // had (made with O_EXCL), so that no file of the operator's beside the
    // target ("list.xlsx.part") is written over or removed.
    const QString partial = reservedPartName(path);
    if (partial.isEmpty())
        return false;
    // A writer given by the caller gets the partial path, not the target, and must have finished
    // the file when it returns true. Without one, writeTable does the work.
    const bool written = writer ? writer(partial, headers, rows) : writeTable(partial, headers, rows);
    // rename is tried only after a successful write, so a failed one leaves the old target as it
    // was. std::rename replaces an existing file, which QFile::rename refuses to do. It works only
    // within one file system, which is why the partial file lies beside the target.
    if (!written || std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        // Whichever step failed, the reserved file is removed so that no partial files pile up in
        // the folder.
        QFile::remove(partial);
        return false;
    }
    return true;
}
