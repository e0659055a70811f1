#pragma once
// The drawing surface of one custom grid layout: rows x columns cells over
// which the operator drags a rectangle, merges the cells into one window or
// dissolves merged windows. The cell table is what the grids and screen.xml
// use; the picture of the grid is drawn once per change and copied on paint.
#include "KvVideoScreenLayout.h"

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <vector>

class kvCustomScreen : public QWidget {
    Q_OBJECT
public:
    using ScreenInfo = KvCustomScreenCell;

    // One merged window: its rectangle on the picture, the cells it covers,
    // its anchor (top-left) and bottom-right cell.
    struct selScreenInfo {
        QRect rect;
        std::vector<int> cells;
        int leftTop = 0;
        int rightBottom = 0;
    };

    static constexpr int kWidth = 670;
    static constexpr int kHeight = 450;
    static constexpr int kFirstId = 21;

    explicit kvCustomScreen(QWidget *parent = nullptr);
    ~kvCustomScreen() override;

    void initLayout();
    void setLayout(int index);
    void loadLayout(const std::vector<ScreenInfo> &cells, const QString &name, int rows, int columns,
                    const QList<selScreenInfo> &merged);
    void calculatCellSize();
    void refreshCell(int anchor);
    void mergeLayout();
    void unmergeLayout();
    void removeIntersects(const QRect &r);
    void getdimension(int &rows, int &columns) const;
    ScreenInfo cellValue(int row, int column) const;

    QRect selectionRect() const { return m_selRect; }
    bool selectionEmpty() const { return m_selRect.topLeft() == m_selRect.bottomRight(); }

    QPoint m_startPoint;
    QPoint m_endPoint;
    QRect m_selRect{QPoint(0, 0), QPoint(0, 0)};
    int m_columns = 3;
    int m_rows = 3;
    bool m_pressed = false;
    QString m_name;
    std::vector<ScreenInfo> m_screens;
    QList<selScreenInfo> m_selScreens;
    QPixmap m_pixmap;
    int m_screenID = kFirstId;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void emptySelection();
    int cellAt(const QPoint &point) const;
    // A release whose press or end point lies in no cell leaves no
    // selection, so that a merge never records an index outside the table.
    bool m_selectionValid = false;
};
