#pragma once
// The look and the hit tests that the rule editors of the AI setup pages
// share: picture <-> device coordinates, handle squares, the grab band of a
// line, and the drawing of outlines, handles, check boxes, labels and
// direction arrows.

#include <QJsonObject>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QPaintDevice;
class QPainter;
class QPixmap;

namespace kvaisetup {
namespace editor {

constexpr int kMoveStep = 4;          // pixels along one axis before a move counts
constexpr int kHandleBefore = 6;      // a handle square reaches 6 px left/up of its point
constexpr int kHandleAfter = 5;       // ... and 5 px right/down
constexpr int kBandHalf = 7;          // half-width of the band that grabs a line
constexpr int kFlatLineRise = 5;      // lines rising at most this much get a vertical band
constexpr int kCheckBoxSize = 17;
constexpr int kInvalidAreaText = 1499;

// Whether a shape with these scale values can be mapped onto a picture of
// this size (no division by zero either way).
bool usable(int xMax, int yMax, QSize picture);

// device -> picture: value * size / max; picture -> device: pixel * max /
// size; both truncating toward zero, computed wide so that a hostile value
// cannot overflow. An unusable scale gives (0, 0).
QPoint toPicture(int x, int y, int xMax, int yMax, QSize picture);
QPoint toDevice(QPoint p, int xMax, int yMax, QSize picture);
QPoint toDeviceStep(QPoint delta, int xMax, int yMax, QSize picture);

// p inside the 12 x 12 handle square of point c (edges included).
bool handleHit(QPoint p, QPoint c);
// p inside the 14-pixel band around the line e1-e2: left and right of a
// steep line, above and below a flat one.
bool onLineBand(QPoint p, QPoint e1, QPoint e2);

// Prepares painter for picture coordinates: font, antialiasing, the
// translation to origin, the clip to the picture; then draws the picture.
void beginPicture(QPainter &painter, QPoint origin, const QPixmap &picture);
// Red when selected, yellow otherwise; one pixel.
QPen shapePen(bool selected);
void drawHandle(QPainter &painter, QPoint c);
// The 17 x 17 check box at anchor, growing toward the picture's middle;
// returns the normalised square kept for hit tests.
QRect drawCheckBox(QPainter &painter, QPoint anchor, QSize picture);
void drawCheckMark(QPainter &painter, const QRect &box);
// The caption of an area beside its check box.
void drawAreaLabel(QPainter &painter, QPoint anchor, QSize picture, const QString &text);
// The numbered circle of a line or zone beside its check box.
void drawNumberLabel(QPainter &painter, QPoint anchor, QSize picture, const QString &number);
// The notice above the picture for an area that is not a proper quadrilateral,
// in the text colour of the page painted on (black on anything else).
void drawInvalidNotice(QPainter &painter, const QString &text);
QColor noticeColour(const QPaintDevice *device);
// "A" and "B" beside the line's middle and the arrow of the crossing
// direction: "A->B" toward B, "B->A" toward A, and with bothWays also
// "A<-->B" toward both.
void drawDirection(QPainter &painter, QPoint e1, QPoint e2, const QString &ruleType, bool bothWays);
// The same with the sides given: "A" beside a, "B" beside b, the arrows from
// the middle of e1-e2 toward them.
void drawSides(QPainter &painter, QPoint e1, QPoint e2, QPoint a, QPoint b, const QString &ruleType, bool bothWays);
void drawArrow(QPainter &painter, QPoint from, QPoint tip);

// Device scale of one shape: the Range reply's "max" of "x1" and of "y1".
struct Scale {
    int xMax = 0;
    int yMax = 0;
};

// The quadrilateral detection area of a page: placed corner by corner with
// four clicks (the next corner follows the mouse), then, once selected
// through its check box, dragged by a corner handle or as a whole. Works on
// the "rule_rect" object of the channel's rule; the page writes it back.
class AreaEditor {
public:
    enum Mode { Idle = -1, Placing = 0, MovingArea = 5 };

    // minMoveCoordinate: the smallest picture coordinate a whole-area move may
    // reach (0 or 1).
    explicit AreaEditor(int minMoveCoordinate) : m_minMove(minMoveCoordinate) {}

    // A channel's values were shown again: unselected, not yet painted.
    void resetView();

    enum class Press { Nothing, Toggled, Grabbed };
    // An idle press: starts a new area, toggles the selection in the check
    // box, or grabs a corner or the body of the selected area.
    Press pressIdle(QPoint p, const QJsonObject &rect, Scale s, QSize picture);
    // Any press once a mode is set: remembers the point and places the next
    // corner while placing.
    void pressInMode(QPoint p, QJsonObject &rect, Scale s, QSize picture);
    // A mouse step of (dx, dy) to p in the current mode.
    void move(QPoint p, QPoint delta, QJsonObject &rect, Scale s, QSize picture) const;
    // Ends a drag, or the placing after its fourth corner.
    void release();
    // Outline, handles, check box, label and the notice of an improper area.
    void paint(QPainter &painter, const QJsonObject &rect, Scale s, QSize picture, const QString &label,
               const QString &invalidNotice);

    bool isAreaMode() const { return mode >= Placing && mode <= MovingArea; }

    int mode = Idle;
    bool drawing = false;
    int vertexCount = 0;
    bool selected = false;
    bool shown = false;
    QRect checkRect;

private:
    int m_minMove;
};

} // namespace editor
} // namespace kvaisetup
