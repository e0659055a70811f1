#pragma once
// One-file PDF reports of the statistics pages: a title, two rules, the chart
// picture and, by overload, a table of texts or further pictures. Every call
// writes the whole report at once; nothing is kept between calls.
#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPixmap>
#include <QRect>
#include <QSharedPointer>
#include <QStringList>

class QPainter;
class QPdfWriter;

class kvPDFGenerator : public QObject {
    Q_OBJECT
public:
    // Result codes of every drawing step and of saveAsPDF. FileNotWritable:
    // the file could not be written whole (then none of it is left, and a
    // file of that name from before stays as it was).
    enum Result { Success = 1, FileNotWritable = 2, NoNewPage = 3 };

    explicit kvPDFGenerator(QObject *parent = nullptr);

    // Chart, then a header row and the body cells as one table.
    static int saveAsPDF(QString fileName, QString title, QPixmap chart, QStringList headers, QStringList cells);
    // Chart, then the side picture in the right half and the list's pictures
    // stacked in the left half.
    static int saveAsPDF(QString fileName, QString title, QPixmap chart, QPair<QList<QPixmap>, QPixmap> pictures);
    // Chart only.
    static int saveAsPDF(QString fileName, QString title, QPixmap chart);
    // Three pictures one below the other.
    static int saveAsPDF(QString fileName, QString title, QPixmap first, QPixmap second, QPixmap third);
};

// Draws text in rect with the flags, shrinking the painter's font (down to 9
// pixels) until it fits, wrapping words once two lines could fit.
void pdfDrawText(QSharedPointer<QPainter> painter, QRect rect, int flags, QString text);
// Draws the cells row by row as a grid of equal columns across the page,
// starting new pages between rows; y ends below the table.
int pdfDrawTable(QSharedPointer<QPainter> painter, QSharedPointer<QPdfWriter> writer, int &y, QStringList cells,
                 int columns, int rowHeight, QFont font, QColor fill);
// Fits picture into area and draws it at y, on a new page when it does not
// fit below y; y ends below the picture.
int pdfDrawPixmap(QSharedPointer<QPainter> painter, QSharedPointer<QPdfWriter> writer, int &y, bool &pageBroken,
                  QPixmap picture, QRect area, Qt::AlignmentFlag alignment, double scale);
