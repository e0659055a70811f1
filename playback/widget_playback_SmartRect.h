#pragma once
// The motion-area selector of a smart playback window: a transparent
// overlay over the picture that divides it into 22 x 15 cells, marks the
// cells the operator drags over and keeps them as the 18-word region of a
// smart search. The window forwards the left button to it; the selector
// itself takes no mouse events (its mask holds only what it draws).
#include <QFrame>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>

class kvChannelData;

class widget_playback_SmartRect : public QFrame {
    Q_OBJECT
public:
    static constexpr int kColumns = 22;
    static constexpr int kRows = 15;
    static constexpr int kRegionWords = 18;
    // Every cell of a row: bits 0 to 21.
    static constexpr quint32 kFullRow = (1u << kColumns) - 1;
    // The whole-picture form of a search (never held by the selector).
    static constexpr quint32 kWholePictureWord = 0xFFFFFFFFu;
    using Region = std::array<quint32, kRegionWords>;

    // Cell sizes and the extra pixels of the last column and row for a
    // selector of the given size.
    struct Grid {
        int cellWidth = 0;
        int cellHeight = 0;
        int lastColumnExtra = 0;
        int lastRowExtra = 0;
        QRect cellRect(int row, int column) const;
    };
    static Grid gridFor(const QSize &size);
    // The cell under a point: the wide last column and the high last row
    // belong to column 21 and row 14; a grid of zero-sized cells maps every
    // point to cell 0.
    static int columnAt(const Grid &g, int x);
    static int rowAt(const Grid &g, int y);

    explicit widget_playback_SmartRect(QWidget *parent = nullptr);

    void resize(const QSize &size);
    void mousePress(const QPoint &p);
    void mouseMove(const QPoint &p);
    void mouseRelease();
    void RefreshSize();

    const quint32 *region() const { return m_region.data(); }
    const Region &regionWords() const { return m_region; }
    QSize storedSize() const { return m_size; }
    const Grid &grid() const { return m_grid; }
    bool isDragging() const { return m_dragging; }
    bool isPressed() const { return m_pressed; }
    QPoint pressPoint() const { return m_pressPoint; }
    QPoint currentPoint() const { return m_curPoint; }

public slots:
    void clearRect();

signals:
    // A click without drag: the window selects itself.
    void systree();
    // A search of the drawn region of the channel is asked for.
    void SendSearchVideoSig(kvChannelData *channel);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void markCells(const QPoint &a, const QPoint &b);

    Region m_region{};
    QSize m_size{-1, -1};
    Grid m_grid;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressPoint;
    QPoint m_curPoint;
};
