/*
 * Each saveAsPDF overload passes writeReport a callback for its own part. writeReport draws the
 * title, the rules and the first picture, runs the callback, and then hands the finished bytes to
 * the disk. The drawing steps share the Report's y, the vertical position where the next item
 * starts, and move it down as they draw. The first result other than Success ends the report
 * before anything is written to the file.
 */
#include "kvPDFGenerator.h"

#include "KvWriteFolder.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <functional>

namespace {
constexpr int kResolution = 300;
const QMarginsF kMargins(20, 30, 20, 30);
constexpr int kTitleWeight = 60;
constexpr int kTitlePixels = 86;
const QRect kTitleBox(0, 40, 0, 100); // the width is the page's
constexpr int kCentred = 0x84;        // Qt::AlignHCenter | Qt::AlignVCenter
// The title box ends at 40 + 100 = 140, so the first rule lies 60 pixels below it.
constexpr int kFirstRuleY = 200;
constexpr int kSecondRuleY = 218;
constexpr int kRuleWidth = 5;
constexpr int kChartY = 360;
constexpr int kTableGap = 130;
constexpr int kPicturesGap = 100;
constexpr int kThirdPictureGap = 50;
constexpr int kRowHeight = 80;
constexpr int kTableWeight = 50;
constexpr int kTablePixels = 42;
const QColor kHeaderFill(80, 124, 20, 255);
constexpr int kCellPenWidth = 2;
constexpr int kSmallestPixels = 9;
// Least width of the second picture as a share of the page width: a narrower picture is enlarged
// to 15 percent, a wider one keeps its size up to the page width.
constexpr double kSecondPictureScale = 0.15;

QPen blackPen(int width) { return QPen(QBrush(QColor(0, 0, 0, 255)), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin); }

int viewportWidth(const QPainter &painter) { return painter.viewport().right() - painter.viewport().left() + 1; }

// The drawing state of one report, made in memory; the painter goes before
// the writer, the writer before the bytes are taken.
struct Report {
    // Declared before buffer, which keeps a pointer to it; members are destroyed in reverse order,
    // so the bytes outlive the buffer.
    QByteArray bytes;
    QBuffer buffer{&bytes};
    QSharedPointer<QPdfWriter> writer;
    QSharedPointer<QPainter> painter;
    int y = 0;
    bool pageBroken = false;
    // The whole document once the painter and the writer ended it.
    const QByteArray &finish()
    {
        // This destroys the painter because the drawing functions take the shared pointer by value
        // and their copies are gone once they have returned. Nothing can be drawn after this call.
        painter.reset();
        writer.reset();
        buffer.close();
        return bytes;
    }
    // Keeps the same order for a report that ends early. After finish() both pointers are null and
    // the resets do nothing.
    ~Report()
    {
        painter.reset();
        writer.reset();
    }
};

// Draws the title, the rules and the chart; `rest` draws the overload's own
// part when all that succeeded. The report is made in memory and written as
// the file only when whole (the PDF writer leaves its last bytes to a close
// whose failure it does not report): a report the disk cannot take leaves
// no cut file, and a file of that name from before stays as it was.
int writeReport(const QString &fileName, const QString &title, const QPixmap &chart,
                const std::function<int(Report &)> &rest)
{
    Report r;
    if (fileName.isEmpty() || !r.buffer.open(QIODevice::WriteOnly))
        return kvPDFGenerator::FileNotWritable;
    r.writer = QSharedPointer<QPdfWriter>::create(&r.buffer);
    // The page setup comes before the painter is created, so that it applies to the first page and
    // the width measured below already allows for the margins.
    r.writer->setPageSize(QPageSize(QPageSize::A4));
    r.writer->setResolution(kResolution);
    r.writer->setPageMargins(kMargins);
    r.painter = QSharedPointer<QPainter>::create(r.writer.data());
    const int w = viewportWidth(*r.painter);

    r.painter->save();
    QFont titleFont(QApplication::font().family());
    titleFont.setWeight(kTitleWeight);
    titleFont.setPixelSize(kTitlePixels);
    r.painter->setFont(titleFont);
    pdfDrawText(r.painter, QRect(kTitleBox.x(), kTitleBox.y(), w, kTitleBox.height()), kCentred, title);
    r.painter->restore();

    r.painter->save();
    r.painter->setPen(blackPen(kRuleWidth));
    r.painter->drawLine(0, kFirstRuleY, w, kFirstRuleY);
    r.painter->drawLine(0, kSecondRuleY, w, kSecondRuleY);
    r.painter->restore();

    r.y = kChartY;
    // With scale 1.0 the chart is brought to the full page width, or to the page height if it
    // would be too tall. A chart that does not fit below y = 360 moves to a second page, leaving
    // the title and rules alone on the first.
    const QRect whole(0, 0, w, r.painter->viewport().height());
    int result = pdfDrawPixmap(r.painter, r.writer, r.y, r.pageBroken, chart, whole, Qt::AlignHCenter, 1.0);
    if (result == kvPDFGenerator::Success)
        result = rest(r);
    if (result != kvPDFGenerator::Success)
        return result;
    // finish() runs while the arguments are evaluated, so the writer has added its closing bytes
    // before writeWhole receives them.
    return kvwritefolder::writeWhole(fileName, r.finish(), kvwritefolder::Existing::Replace)
                   == kvwritefolder::WholeFile::Saved
               ? kvPDFGenerator::Success
               : kvPDFGenerator::FileNotWritable;
}

QRect pageArea(const QPainter &painter) { return QRect(0, 0, viewportWidth(painter), painter.viewport().height()); }
} // namespace

kvPDFGenerator::kvPDFGenerator(QObject *parent) : QObject(parent) {}

int kvPDFGenerator::saveAsPDF(QString fileName, QString title, QPixmap chart, QStringList headers, QStringList cells)
{
    return writeReport(fileName, title, chart, [&](Report &r) {
        // Without a header there are no columns to lay the cells in: the
        // report ends with the chart.
        if (headers.isEmpty())
            return int(Success);
        // Header and body are two tables drawn from the same running y, so the body starts right
        // under the header. The header is not repeated on later pages. The body uses the header's
        // column count, and its invalid colour leaves the cells without a fill.
        r.y += kTableGap;
        QFont tableFont(QApplication::font().family());
        tableFont.setWeight(kTableWeight);
        tableFont.setPixelSize(kTablePixels);
        const int columns = headers.size();
        const int result = pdfDrawTable(r.painter, r.writer, r.y, headers, columns, kRowHeight, tableFont, kHeaderFill);
        if (result != Success)
            return result;
        return pdfDrawTable(r.painter, r.writer, r.y, cells, columns, kRowHeight, tableFont, QColor());
    });
}

int kvPDFGenerator::saveAsPDF(QString fileName, QString title, QPixmap chart, QPair<QList<QPixmap>, QPixmap> pictures)
{
    return writeReport(fileName, title, chart, [&](Report &r) {
        r.y += kPicturesGap;
        // Remembers the top of the row, so that the left stack can start level with the side
        // picture although r.y has moved below it.
        const int y0 = r.y;
        // An empty list skips the side picture as well; the chart-only overload relies on this.
        if (pictures.first.isEmpty())
            return int(Success);
        const QRect vp = r.painter->viewport();
        const QRect page = pageArea(*r.painter);
        QRect right = page;
        // The halves meet without overlapping: for a viewport 2000 wide the right one starts at
        // 1000 and the left one ends at 999. An odd width gives the spare pixel to the right half.
        right.setLeft((vp.right() + 1 - vp.left()) / 2);
        int result = pdfDrawPixmap(r.painter, r.writer, r.y, r.pageBroken, pictures.second, right, Qt::AlignHCenter, 1.0);
        if (result != Success)
            return result;
        r.y = r.pageBroken ? 0 : y0;
        QRect left = page;
        left.setLeft(0);
        left.setRight((vp.right() + 1) / 2 - 1);
        for (const QPixmap &p : pictures.first) {
            result = pdfDrawPixmap(r.painter, r.writer, r.y, r.pageBroken, p, left, Qt::AlignHCenter, 1.0);
            if (result != Success)
                return result;
        }
        return int(Success);
    });
}

int kvPDFGenerator::saveAsPDF(QString fileName, QString title, QPixmap chart)
{
    return saveAsPDF(fileName, title, chart, qMakePair(QList<QPixmap>(), QPixmap()));
}

int kvPDFGenerator::saveAsPDF(QString fileName, QString title, QPixmap first, QPixmap second, QPixmap third)
{
    return writeReport(fileName, title, first, [&](Report &r) {
        // This gap separates the first and second pictures; the third follows the second directly.
        r.y += kThirdPictureGap;
        const QRect page = pageArea(*r.painter);
        const int result =
            pdfDrawPixmap(r.painter, r.writer, r.y, r.pageBroken, second, page, Qt::AlignLeft, kSecondPictureScale);
        if (result != Success)
            return result;
        return pdfDrawPixmap(r.painter, r.writer, r.y, r.pageBroken, third, page, Qt::AlignLeft, 1.0);
    });
}

// Tries the painter's font one pixel smaller at a time until the text fits on one line or, by
// estimate, on several. It works on a copy of the font, so every table cell starts again from the
// full size. A font sized in points reports a pixel size of -1 and is drawn unshrunk.
void pdfDrawText(QSharedPointer<QPainter> painter, QRect rect, int flags, QString text)
{
    QFont font = painter->font();
    QFontMetrics metrics(font, painter->device());
    const int w = rect.width();
    const int h = rect.height();
    bool wrap = false;
    for (;;) {
        const int lineHeight = metrics.height();
        if (lineHeight <= h) {
            const int tw = metrics.boundingRect(text).width();
            if (tw <= w)
                break;
            // Lines that fit beyond the first. With h = 100, a line height of 40 and no leading
            // this is 60 / 40 = 1, so two lines are possible. A text 900 wide then needs 900 / 2 *
            // 1.2 = 540, the extra fifth leaving room for the uneven line ends of word wrapping.
            const int lines = (h - lineHeight) / (lineHeight + metrics.leading());
            if (lines > 0)
                wrap = true;
            const int needed = lines == 0 ? tw : int((tw / (lines + 1)) * 1.2);
            if (needed <= w)
                break;
        }
        if (font.pixelSize() <= kSmallestPixels)
            break;
        font.setPixelSize(font.pixelSize() - 1);
        metrics = QFontMetrics(font, painter->device());
        // The smallest size is accepted without measuring again, so a very long text may still not
        // fit.
        if (font.pixelSize() <= kSmallestPixels)
            break;
    }
    painter->save();
    painter->setFont(font);
    painter->drawText(rect, flags | (wrap ? Qt::TextWordWrap : 0), text);
    painter->restore();
}

int pdfDrawTable(QSharedPointer<QPainter> painter, QSharedPointer<QPdfWriter> writer, int &y, QStringList cells,
                 int columns, int rowHeight, QFont font, QColor fill)
{
    if (columns <= 0)
        return kvPDFGenerator::Success;
    painter->save();
    painter->setFont(font);
    painter->setPen(blackPen(kCellPenWidth));
    if (fill.isValid())
        painter->setBrush(QBrush(fill, Qt::SolidPattern));
    // Whole-number division: a width of 1000 with 3 columns gives 333 each and leaves one pixel
    // free at the right.
    const int columnWidth = viewportWidth(*painter) / columns;
    const int pageHeight = painter->viewport().height();
    for (int i = 0; i < cells.size(); ++i) {
        // y stays at the top of the current row and moves when the next row begins. A last row
        // with too few cells stays short.
        const int c = i % columns;
        if (i > 0 && c == 0)
            y += rowHeight;
        // A row that ends exactly at the page bottom still fits: on a page 3000 high, a row of 80
        // may start at 2920 but not at 2921.
        if (y + rowHeight > pageHeight) {
            if (!writer->newPage()) {
                painter->restore();
                return kvPDFGenerator::NoNewPage;
            }
            y = 0;
        }
        const QRect cell(c * columnWidth, y, columnWidth, rowHeight);
        painter->drawRect(cell);
        pdfDrawText(painter, cell, kCentred, cells.at(i));
    }
    // y still points at the top of the last row here. Without cells it is left unchanged.
    if (!cells.isEmpty())
        y += rowHeight;
    painter->restore();
    return kvPDFGenerator::Success;
}

int pdfDrawPixmap(QSharedPointer<QPainter> painter, QSharedPointer<QPdfWriter> writer, int &y, bool &pageBroken,
                  QPixmap picture, QRect area, Qt::AlignmentFlag alignment, double scale)
{
    const int aw = area.width();
    const int ah = area.height();
    // The scale sets a minimum width, not a factor for the picture: one already wider than scale *
    // aw is not touched here.
    if (!picture.isNull() && scale * aw > picture.width())
        picture = picture.scaledToWidth(int(scale * aw), Qt::SmoothTransformation);
    // Shrinks by the side that exceeds the area more, keeping the proportions. In an area of 2000
    // x 3000 a picture of 500 x 1000 is first widened to 2000 x 4000 by scale 1.0, then cut back
    // here to 1500 x 3000.
    if (!picture.isNull() && aw > 0 && ah > 0) {
        const double wr = double(picture.width()) / aw;
        const double hr = double(picture.height()) / ah;
        if (wr >= hr && wr > 1.0)
            picture = picture.scaledToWidth(aw, Qt::SmoothTransformation);
        else if (hr > wr && hr > 1.0)
            picture = picture.scaledToHeight(ah, Qt::SmoothTransformation);
    }
    // The picture is at most as tall as the area by now, so one new page is enough.
    if (ah - y < picture.height()) {
        if (!writer->newPage())
            return kvPDFGenerator::NoNewPage;
        pageBroken = true;
        y = 0;
    }
    // QRect::right() is the last pixel inside, hence the + 1 for right alignment. Centring a
    // picture 600 wide in an area from 1000 with width 1000 gives 1000 + 200 = 1200. The area's
    // top is not used; y alone sets the height.
    int x = 0;
    if (alignment == Qt::AlignLeft)
        x = area.left();
    else if (alignment == Qt::AlignRight)
        x = area.right() + 1 - picture.width();
    else
        x = area.left() + (aw - picture.width()) / 2;
    painter->drawPixmap(x, y, picture);
    y += picture.height();
    return kvPDFGenerator::Success;
}
