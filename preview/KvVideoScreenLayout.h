#pragma once
#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QRect>
#include <vector>

// One cell of an operator's custom layout as the custom layout editor stores
// it (KvCustomScreenCell); only value, rowSpan and columnSpan matter
// to the grids. A default cell is a plain one-cell window.
struct KvCustomScreenCell {
    int value = 1;
    int rowSpan = 1;
    int columnSpan = 1;
    int right_line = 0;
    int buttom_line = 0;
    QRect rect;
};

// The arrangement of one grid of video windows: rows x columns cells, where
// a cell value n >= 2 starts an n x n window and 0 marks a covered cell.
class KvVideoScreenLayout : public QObject {
    Q_OBJECT
public:
    KvVideoScreenLayout(quint8 rows, quint8 columns, QObject *parent = nullptr);

    int count() const;
    void dimension(quint8 &rows, quint8 &columns) const;
    quint8 cellSize(quint8 row, quint8 column) const;
    // Grows the window at (row, column) to span x span, all or nothing.
    void expandCell(quint8 row, quint8 column, quint8 span);
    void ClearCell();

    void SetScreens(std::vector<KvCustomScreenCell> screens, int rows, int columns);
    // Whether a cell table can drive a grid: 1 to kMaxCustomSide rows and
    // columns, exactly rows x columns cells, every window inside the grid
    // covering only cells marked covered, every covered cell under exactly
    // one window, and at least one window. Tables read from a file or made
    // by the editor pass this before they reach SetScreens.
    static constexpr int kMaxCustomSide = 12;
    static bool isValidCustomTable(const std::vector<KvCustomScreenCell> &screens, int rows, int columns);
    bool isCustom() const { return m_custom; }
    // Custom record row * columns + column; a missing record reads as no window.
    int getScreenValue(int row, int column) const;
    int getScreenRowSize(int row, int column) const;
    int getScreencolumnSize(int row, int column) const;

private:
    const KvCustomScreenCell *record(int row, int column) const;

    quint8 m_rows = 0;
    quint8 m_columns = 0;
    QByteArray m_cells;
    std::vector<KvCustomScreenCell> m_screens;
    bool m_custom = false;
};

// The table of 26 layouts: 0..20 built in, 21..25 the custom slots.
class KvVideoScreenLayoutManager : public QObject {
    Q_OBJECT
public:
    static constexpr int kLayoutCount = 26;
    // The Mirad edition flag comes from the client settings unless given.
    explicit KvVideoScreenLayoutManager(QObject *parent = nullptr);
    KvVideoScreenLayoutManager(bool mirad, QObject *parent);

    static KvVideoScreenLayoutManager *instance();
    int count() const;
    // Null for an index outside the table.
    KvVideoScreenLayout *getLayout(int index) const;

private:
    void build(bool mirad);
    QList<KvVideoScreenLayout *> m_layouts;
};
