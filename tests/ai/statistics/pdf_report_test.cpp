// PDF reports written by the real QPdfWriter and read back by poppler's
// tools: pdfinfo for pages and paper, pdftotext for the texts, pdftoppm
// pages at 40 dpi against golden pictures (the PDF bytes change with the
// creation date, the rasters do not). KV_UPDATE_GOLDENS=1 rewrites them.
#include "StatisticsTestAids.h"
#include "KvTestSupport.h"
#include "kvPDFGenerator.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reports are built from plainly coloured pictures, written by the saveAsPDF overloads into a
// temporary folder, and read back through child processes. Content checks search the text of
// single pages; layout checks look for known colours in a page raster, and some pages are also
// held against stored pictures. saveAsPDF has to return before any reading starts, since the tools
// open the finished file by its path.
constexpr int kToolTimeoutMs = 60000;
// The fill expected behind a table's header row. The table test wants plenty of it, the test
// without headers none at all.
const QColor kHeaderFill(80, 124, 20);
// The side and list colours differ by 190 in red and in blue, so the tolerance of 30 in count()
// cannot take one for the other.
const QColor kSideColour(220, 30, 30);
const QColor kListColour(30, 30, 220);

QString run(const QString &program, const QStringList &args)
{
    // A program that cannot be started also makes waitForFinished return false, so a missing tool
    // is reported here as well. The failure is non-fatal and the caller goes on with a null
    // string: pages() then gives -1 and paper() an empty line.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(kvtest::deadlineMs(kToolTimeoutMs)) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QPixmap picture(int w, int h, QColor fill, const QString &text = QString())
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    if (!text.isEmpty()) {
        // The text acts as a switch for a black frame. The painter lives in this block, so it has
        // let go of the image before the conversion to a pixmap.
        QPainter p(&image);
        p.setPen(Qt::black);
        // With a one-pixel pen the outline ends at 10 + w - 21: for w 1200 it runs from column 10
        // to 1189, leaving 10 pixels free on either side.
        p.drawRect(10, 10, w - 21, h - 21);
    }
    return QPixmap::fromImage(image);
}

// Holds the temporary folder and the readers of finished reports. GoogleTest builds a new fixture
// object for each test, so file names may repeat between tests without meeting.
class PdfReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        statstest::setUpLook();
        ASSERT_TRUE(dir.isValid());
    }
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Takes the number after the six characters of the label and gives -1 when pdfinfo printed no
    // such line, a value no page check accepts.
    int pages(const QString &pdf)
    {
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        for (const QString &line : info.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Pages:")))
                return line.mid(6).trimmed().toInt();
        return -1;
    }
    // Gives back the whole line, since pdfinfo puts the paper's name in brackets after the
    // measures and the caller looks for that name.
    QString paper(const QString &pdf)
    {
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        for (const QString &line : info.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Page size:")))
                return line;
        return QString();
    }
    // The same number for -f and -l limits the output to one page, and the final dash sends it to
    // standard output, where run() collects it. With -layout the cells of one table row stay on
    // one text line, which the row comparisons rely on.
    QString text(const QString &pdf, int page)
    {
        return run(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                    QString::number(page), pdf, QStringLiteral("-")});
    }
    // -singlefile makes the tool write exactly prefix.png, with no page number in the name. The
    // file is removed after loading, because the next call uses the same name: if that run failed,
    // a leftover would pass for its page. Without a file the result is a null image.
    QImage raster(const QString &pdf, int page)
    {
        const QString prefix = dir.filePath(QStringLiteral("page"));
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(page),
                                         QStringLiteral("-l"), QString::number(page), pdf, prefix});
        QImage image(prefix + QStringLiteral(".png"));
        QFile::remove(prefix + QStringLiteral(".png"));
        return image.convertToFormat(QImage::Format_ARGB32);
    }
    // Compares with the golden picture of that name, allowing anti-aliasing noise.
    void expectGolden(const QImage &page, const QString &name)
    {
        // A fatal check in a helper leaves only the helper; the test that called it goes on.
        ASSERT_FALSE(page.isNull());
        // Saved before the comparison, so a page that differs can be looked at afterwards.
        statstest::savePicture(page, QStringLiteral("statistics_") + name);
        const QString golden = kvtest::sourceDir() + QStringLiteral("/ai/statistics/goldens/") + name +
                               QStringLiteral(".png");
        // In update mode the page is written first and read back just below, so the comparison
        // then runs against the page itself. The folder is made because saving an image does not
        // create it.
        if (qEnvironmentVariableIntValue("KV_UPDATE_GOLDENS") == 1) {
            QDir().mkpath(QFileInfo(golden).path());
            page.save(golden);
        }
        const QImage want = QImage(golden).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(want.isNull()) << golden.toStdString();
        ASSERT_EQ(page.size(), want.size());
        // A pixel differs when one channel is off by more than 40, and fewer than one in 200 may
        // do so: a page of 331 x 468 pixels has 154908, so the limit is 774.
        int differing = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (!statstest::near(page.pixelColor(x, y), want.pixelColor(x, y), 40))
                    ++differing;
        EXPECT_LT(differing, page.width() * page.height() / 200) << name.toStdString();
    }
    // The tolerance of 30 lets scaled and slightly blended picture pixels count as their colour.
    static int count(const QImage &image, QRect rect, QColor c)
    {
        return statstest::countPixels(image, rect, [c](QColor p) { return statstest::near(p, c, 30); });
    }
    // The first row of the page holding the colour, -1 when none.
    static int firstRowOf(const QImage &image, QColor c)
    {
        // A row needs at least three matching pixels, so one or two blended ones at an edge are
        // not taken for the start of a picture.
        for (int y = 0; y < image.height(); ++y)
            if (count(image, QRect(0, y, image.width(), 1), c) > 2)
                return y;
        return -1;
    }
    // Removes the folder and the reports and rasters in it when the fixture goes.
    QTemporaryDir dir;
};

TEST_F(PdfReport, a_table_report_has_a_filled_header_row_and_three_body_rows_on_one_a4_page)
{
    const QString pdf = file("table.pdf");
    // Seven cells for three columns: the last row has one cell, and it has to be printed rather
    // than dropped.
    const int result = kvPDFGenerator::saveAsPDF(pdf, QStringLiteral("Cross-line counting"),
                                                 picture(1200, 500, QColor(230, 240, 250), "chart"),
                                                 {"Time", "Enter", "Exit"}, {"00", "1", "2", "01", "3", "4", "02"});
    EXPECT_EQ(result, kvPDFGenerator::Success);
    EXPECT_EQ(pages(pdf), 1);
    EXPECT_TRUE(paper(pdf).contains(QLatin1String("(A4)"))) << paper(pdf).toStdString();
    const QStringList lines = text(pdf, 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList rows;
    for (const QString &l : lines)
        rows << l.simplified();
    EXPECT_TRUE(rows.contains(QLatin1String("Cross-line counting")));
    const int header = rows.indexOf(QLatin1String("Time Enter Exit"));
    ASSERT_GE(header, 0) << rows.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows.mid(header + 1, 3), (QStringList{"00 1 2", "01 3 4", "02"}));
    const QImage page = raster(pdf, 1);
    EXPECT_GT(count(page, page.rect(), kHeaderFill), 200);
    expectGolden(page, QStringLiteral("pdf_table"));
}

TEST_F(PdfReport, a_table_reaching_the_page_end_goes_on_with_whole_rows_on_page_two)
{
    QStringList cells;
    // Each cell names its row and column, so a text found on a page tells which row it came from.
    for (int r = 0; r < 60; ++r)
        for (int c = 0; c < 3; ++c)
            cells << QStringLiteral("r%1c%2").arg(r).arg(c);
    const QString pdf = file("long.pdf");
    ASSERT_EQ(kvPDFGenerator::saveAsPDF(pdf, QStringLiteral("Long"), picture(1200, 500, QColor(230, 240, 250)),
                                        {"A", "B", "C"}, cells),
              kvPDFGenerator::Success);
    const int n = pages(pdf);
    ASSERT_GE(n, 2);
    int seen = 0;
    for (int p = 1; p <= n; ++p) {
        const QString t = text(pdf, p);
        for (int r = 0; r < 60; ++r) {
            // The c after the row number ends it, so a search for row 1 does not match r11c0.
            const int present = t.count(QStringLiteral("r%1c").arg(r) + QLatin1Char('0')) +
                                t.count(QStringLiteral("r%1c1").arg(r)) + t.count(QStringLiteral("r%1c2").arg(r));
            // Either the three cells of a row are on the page or none is; 1 or 2 would mean the
            // page break cut through the row.
            EXPECT_TRUE(present == 0 || present == 3) << "row " << r << " split on page " << p;
            if (present == 3)
                ++seen;
        }
    }
    // A lost row would give 59 and a row printed on two pages 61.
    EXPECT_EQ(seen, 60);
    // The headers are capitals and so is the title's first letter, so a small r in front also
    // shows that neither is repeated on page two.
    EXPECT_TRUE(text(pdf, 2).trimmed().startsWith(QLatin1String("r"))); // the next page starts with a row
    expectGolden(raster(pdf, 2), QStringLiteral("pdf_table_page_two"));
}

TEST_F(PdfReport, pictures_with_an_empty_list_draw_the_chart_only_even_with_a_side_picture)
{
    const QString pdf = file("empty.pdf");
    ASSERT_EQ(kvPDFGenerator::saveAsPDF(pdf, QStringLiteral("Faces"), picture(1200, 500, QColor(230, 240, 250)),
                                        qMakePair(QList<QPixmap>(), picture(400, 400, kSideColour))),
              kvPDFGenerator::Success);
    EXPECT_EQ(pages(pdf), 1);
    const QImage page = raster(pdf, 1);
    EXPECT_EQ(count(page, page.rect(), kSideColour), 0);
    // Shows that the chart was drawn, so the zero above does not come from a blank page.
    EXPECT_GT(count(page, page.rect(), QColor(230, 240, 250)), 1000);
}

TEST_F(PdfReport, a_side_picture_that_breaks_the_page_puts_the_list_at_the_top_of_the_new_page)
{
    const QString pdf = file("break.pdf");
    // A tall chart leaves too little room below it for the side picture.
    const QList<QPixmap> list{picture(600, 300, kListColour), picture(600, 300, QColor(30, 160, 30))};
    ASSERT_EQ(kvPDFGenerator::saveAsPDF(pdf, QStringLiteral("Faces"), picture(2000, 2000, QColor(230, 240, 250)),
                                        qMakePair(list, picture(900, 1200, kSideColour))),
              kvPDFGenerator::Success);
    // Fatal, since the checks below read page two.
    ASSERT_EQ(pages(pdf), 2);
    const QImage first = raster(pdf, 1);
    // Neither picture may be left on page one. The list moves along with the side picture instead
    // of filling the room under the chart.
    EXPECT_EQ(count(first, first.rect(), kSideColour), 0);
    EXPECT_EQ(count(first, first.rect(), kListColour), 0);
    const QImage second = raster(pdf, 2);
    const int sideTop = firstRowOf(second, kSideColour);
    const int listTop = firstRowOf(second, kListColour);
    ASSERT_GE(sideTop, 0);
    EXPECT_EQ(listTop, sideTop); // both from the top of the new page
    EXPECT_LT(listTop, 25);      // the 30-point top margin is about 17 pixels at 40 dpi
    // The list sits in the left half, the side picture in the right half.
    EXPECT_GT(count(second, QRect(0, 0, second.width() / 2, second.height()), kListColour), 100);
    // The rectangles stay two pixels away from the middle, so a blended edge does not count for
    // the wrong half. This one reaches past the right border, which countPixels clips.
    EXPECT_EQ(count(second, QRect(second.width() / 2 + 2, 0, second.width(), second.height()), kListColour), 0);
    EXPECT_EQ(count(second, QRect(0, 0, second.width() / 2 - 2, second.height()), kSideColour), 0);
    expectGolden(second, QStringLiteral("pdf_pictures_page_two"));
}

// The three-picture report: the chart, then after a 50-unit gap the second
// picture at 0.15 of the page width (a narrower one is enlarged to it) and
// the third at the full width right below it, both at the left edge.
TEST_F(PdfReport, three_pictures_stack_on_the_left_the_second_at_fifteen_percent_of_the_width)
{
    const QString pdf = file("three.pdf");
    const QColor chartColour(240, 180, 40);
    const QColor thirdColour(30, 160, 30);
    // The shapes are chosen for the checks below: the second picture is square and the third four
    // times as wide as high, so each height follows from the measured width.
    ASSERT_EQ(kvPDFGenerator::saveAsPDF(pdf, QStringLiteral("Heat map"), picture(1000, 200, chartColour),
                                        picture(100, 100, kSideColour), picture(400, 100, thirdColour)),
              kvPDFGenerator::Success);
    EXPECT_EQ(pages(pdf), 1);
    const QImage page = raster(pdf, 1);
    statstest::savePicture(page, QStringLiteral("statistics_pdf_three_pictures"));
    // Smallest rectangle around the pixels near a colour. A null QRect adds nothing to a union, so
    // the first match sets the box, and a colour that is not found leaves it empty for the checks
    // below.
    auto box = [&](QColor c) {
        QRect r;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (statstest::near(page.pixelColor(x, y), c, 30))
                    r |= QRect(x, y, 1, 1);
        return r;
    };
    const QRect chart = box(chartColour);
    const QRect second = box(kSideColour);
    const QRect third = box(thirdColour);
    // These have to be fatal: the ratio below divides by the third picture's width.
    ASSERT_FALSE(chart.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    ASSERT_FALSE(third.isEmpty());
    // Enlarged: the second to 0.15 of the page width, the third to all of it.
    EXPECT_NEAR(double(second.width()) / third.width(), 0.15, 0.02);
    EXPECT_NEAR(second.height(), second.width(), 2); // the shape is kept
    EXPECT_NEAR(third.width(), chart.width(), 2);
    EXPECT_NEAR(third.height(), third.width() / 4, 2);
    // Both at the left edge, one below the other without a gap, 50 units
    // (under 7 pixels at 40 dpi) below the chart.
    EXPECT_NEAR(second.left(), third.left(), 1);
    EXPECT_NEAR(second.left(), chart.left(), 1);
    // bottom() is the last row inside the box, so the row right below it is one more.
    EXPECT_NEAR(third.top(), second.bottom() + 1, 2);
    // 50 * 40 / 300 is 6 in int, 6.7 exactly; the tolerance of 2 covers this and the rounding of
    // both edges.
    EXPECT_NEAR(second.top() - chart.bottom() - 1, 50 * 40 / 300, 2);
}

TEST_F(PdfReport, an_unwritable_path_gives_2_and_leaves_no_file)
{
    // The parent folders do not exist, so the file cannot be opened for writing.
    const QString pdf = file("missing/folder/report.pdf");
    EXPECT_EQ(kvPDFGenerator::saveAsPDF(pdf, QStringLiteral("Heat map"), picture(100, 100, Qt::white)),
              kvPDFGenerator::FileNotWritable);
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(PdfReport, a_table_without_headers_ends_with_the_chart)
{
    const QString pdf = file("noheader.pdf");
    EXPECT_EQ(kvPDFGenerator::saveAsPDF(pdf, QStringLiteral("No header"), picture(600, 300, QColor(230, 240, 250)),
                                        QStringList(), {"a", "b"}),
              kvPDFGenerator::Success);
    EXPECT_EQ(pages(pdf), 1);
    // The title has an a too, but with a d after it, so looking for an a followed by a space does
    // not hit the title.
    EXPECT_FALSE(text(pdf, 1).contains(QLatin1Char('a') + QString(QLatin1Char(' '))));
    // The rectangle is larger than an A4 page at 40 dpi, about 331 x 468, and is clipped to it, so
    // the whole page is searched.
    EXPECT_EQ(count(raster(pdf, 1), QRect(0, 0, 400, 600), kHeaderFill), 0);
}

TEST_F(PdfReport, a_long_title_shrinks_and_wraps_inside_its_box)
{
    const QString title = QStringLiteral(
        "Human and vehicle statistics of the north entrance, the south gate, the visitor car park and the loading "
        "yard behind the warehouse, every channel, whole year");
    const QString pdf = file("title.pdf");
    ASSERT_EQ(kvPDFGenerator::saveAsPDF(pdf, title, picture(1200, 500, QColor(230, 240, 250))),
              kvPDFGenerator::Success);
    const QString t = text(pdf, 1);
    // Searched word by word, because wrapping puts line breaks into the title and the full string
    // would not be found.
    for (const QString &word : title.split(QLatin1Char(' ')))
        EXPECT_TRUE(t.contains(word)) << word.toStdString();
    // Wrapped: the title's first and last words are on different lines.
    const QStringList lines = t.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int firstLine = -1;
    int lastLine = -1;
    for (int i = 0; i < lines.size(); ++i) {
        // The first line with the opening word is kept, while the index for the closing word is
        // overwritten up to the last match.
        if (firstLine < 0 && lines[i].contains(QLatin1String("Human")))
            firstLine = i;
        if (lines[i].contains(QLatin1String("year")))
            lastLine = i;
    }
    EXPECT_GT(lastLine, firstLine);
    // Nothing of the title lies below its box (top margin 30 pt, box 40 to 140 of 300 dpi units).
    const QImage page = raster(pdf, 1);
    // Traced: 30 / 72 + 140 / 300 is 0.883 inch, 35.3 pixels, so 36 after truncation and the added
    // 1.
    const int boxBottom = int((30.0 / 72 + 140.0 / 300) * 40) + 1;
    // 30 / 72 + 200 / 300 is 1.083 inch, 43.3 pixels, so 42. The strip searched for dark pixels is
    // then rows 37 to 41, with a spare pixel at both ends for blended edges.
    const int firstRule = int((30.0 / 72 + 200.0 / 300) * 40) - 1;
    EXPECT_EQ(statstest::countPixels(page, QRect(0, boxBottom + 1, page.width(), firstRule - boxBottom - 1),
                                     statstest::isDark),
              0);
    expectGolden(page, QStringLiteral("pdf_long_title"));
}

} // namespace
