#pragma once
#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QRect>
#include <vector>

namespace kvCustomScreen {
// One cell of an operator's custom layout as the custom layout editor stores
// it; only value, rowSpan and columnSpan matter to the grids.
struct ScreenInfo {
    int value = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    int right_line = 0;
    int buttom_line = 0;
    QRect rect;
};
} // namespace kvCustomScreen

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

    void SetScreens(std::vector<kvCustomScreen::ScreenInfo> screens, int rows, int columns);
    bool isCustom() const { return m_custom; }
    // Custom record row * columns + column; a missing record reads as no window.
    int getScreenValue(int row, int column) const;
    int getScreenRowSize(int row, int column) const;
    int getScreencolumnSize(int row, int column) const;

private:
    const kvCustomScreen::ScreenInfo *record(int row, int column) const;

    quint8 m_rows = 0;
    quint8 m_columns = 0;
    QByteArray m_cells;
    std::vector<kvCustomScreen::ScreenInfo> m_screens;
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
