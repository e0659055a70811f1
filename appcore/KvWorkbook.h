#pragma once
// A small Office Open XML workbook (.xlsx content) reader and writer: sheets
// by name, cells by row and column (from 1) holding text or numbers. Reads
// shared and inline strings and sparse rows as spreadsheet programs save
// them; writes inline strings, column widths, row heights and pictures
// anchored at a cell's top-left corner.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QImage;

class KvWorkbook {
public:
    // The used range of a sheet (0 when the sheet holds no cell).
    struct Range {
        int firstRow = 0;
        int lastRow = 0;
        int firstColumn = 0;
        int lastColumn = 0;
        int rowCount() const { return lastRow ? lastRow - firstRow + 1 : 0; }
        int columnCount() const { return lastColumn ? lastColumn - firstColumn + 1 : 0; }
    };

    // How a written cell is aligned.
    enum class CellAlign {
        Default = 1,
        CentreTop, // horizontally centred, at the top of the cell
    };

    // ---- writing ----
    // Adds an empty sheet (false when the name is taken or empty) and selects it.
    bool addSheet(const QString &name);
    // Writes to the selected sheet: QString cells as text, integers and
    // doubles as numbers. Rows and columns count from 1.
    bool write(int row, int column, const QVariant &value);
    bool write(int row, int column, const QVariant &value, CellAlign align);
    // Widths of columns first..last of the selected sheet, in the
    // spreadsheet's character-width unit.
    bool setColumnWidth(int firstColumn, int lastColumn, double width);
    // Height of a row of the selected sheet, in points.
    bool setRowHeight(int row, double height);
    // Places the picture (stored as PNG) with its top-left corner on the
    // top-left corner of the cell at the zero-based row and column, at its
    // own size in pixels. False for a null picture or a negative anchor.
    bool insertImage(int row0, int column0, const QImage &image);
    // Writes the workbook as the file `path`, whole or not at all: a file
    // already under the name stays as it was until the new one is whole, and
    // for good when it fails. False without a sheet or when the disk did not
    // take all of it.
    bool saveAs(const QString &path) const;
    // The file's bytes (empty without a sheet), for a writer of its own.
    QByteArray toBytes() const;

    // A table as one sheet "Sheet1": row 1 the headers, then the rows (text
    // cells as strings, numbers as numbers); an empty header and an invalid
    // value leave their cell out. True when the file was written.
    static bool writeTable(const QString &path, const QStringList &headers, const QList<QVariantList> &rows);
    using TableWriter =
        std::function<bool(const QString &path, const QStringList &headers, const QList<QVariantList> &rows)>;
    // Writes the table (through `writer`, writeTable when empty) into a file
    // beside the target and renames it over the target, so a failed save
    // keeps the old file.
    static bool saveTableSafely(const QString &path, const QStringList &headers, const QList<QVariantList> &rows,
                                const TableWriter &writer = {});

    // ---- reading ----
    // Reads a workbook; false (and no sheets) when the file is no ZIP
    // archive or no workbook.
    bool load(const QString &path);
    QStringList sheetNames() const { return m_order; }
    bool selectSheet(const QString &name);
    Range dimension() const;
    // The cell's value: QString for text, qlonglong for a whole number that
    // fits, double for other numbers; an invalid QVariant for a cell the
    // sheet does not hold.
    QVariant read(int row, int column) const;

    // True when the file starts with the ZIP signature "PK\3\4".
    static bool isZipFile(const QString &path);
    // "A1" style reference parts: column letters to a number (A = 1).
    static int columnNumber(const QString &letters);
    static QString columnLetters(int column);

private:
    struct Picture {
        int row0 = 0;
        int column0 = 0;
        int widthPx = 0;
        int heightPx = 0;
        QByteArray png;
    };
    struct Sheet {
        QMap<int, QMap<int, QVariant>> rows;
        QMap<int, QMap<int, CellAlign>> aligns;
        QMap<int, double> rowHeights;
        QMap<int, double> columnWidths;
        QList<Picture> pictures;
        Range declared; // from <dimension>, when present
    };
    QMap<QString, Sheet> m_sheets;
    QStringList m_order;
    QString m_current;
};
