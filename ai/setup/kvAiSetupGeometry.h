#pragma once
// Geometry shared by the rule editors of the AI setup pages, the order of
// their channel boxes and the page background of each customer edition.
// None of these functions reads or writes page state.

#include <QColor>
#include <QPoint>
#include <QString>
#include <QStringList>


namespace kvaisetup {

// True when the quadrilateral p1 p2 p3 p4 is convex and not degenerate: its
// diagonals p1-p3 and p2-p4 cross properly. A corner on the other diagonal's
// line, coinciding corners and an all-zero area all give false.
bool judgeRuleRect(QPoint p1, QPoint p2, QPoint p3, QPoint p4);

// True when p lies inside the quadrilateral q1 q2 q3 q4 (ray crossing to the
// right; both ends of an edge count, so the left edge is inside and the
// right edge outside).
bool judgeIfMove(QPoint p, QPoint q1, QPoint q2, QPoint q3, QPoint q4);

// out receives p turned about c by angleDeg degrees; a positive angle turns
// counter-clockwise on screen. The device's own constant 3.1415 stands for
// pi so that arrow wings land on the same pixels as on the recorder.
void PointRotate(QPoint p, QPoint c, double angleDeg, QPoint &out);

// out1 and out2 receive the ends of a 60-pixel segment through the midpoint
// of p1-p2, perpendicular to it (the "A" and "B" marks of a line).
void getVerline(QPoint p1, QPoint p2, QPoint &out1, QPoint &out2);

// The sort key of a channel name: the first run of digits n (a run too long
// for a 32-bit integer reads as 0) gives n - 1, plus 16 when the name holds
// "IP". hasKey is false for a name without digits.
struct ChannelKey {
    bool hasKey = false;
    int key = 0;
};
ChannelKey channelKey(const QString &name);

// The channel box order: names with a key by key (equal keys keep their
// incoming order), then the names without digits by text. A total order, so
// the result never depends on how the sort treats incomparable names.
QStringList sortChannelNames(QStringList names);

// The page background of a colour edition (1 to 8 in their testing order,
// 0 none of them) and its style sheet (only the third, the dark slate
// edition, has one, for light label texts).
struct EditionLook {
    QColor background;
    QString styleSheet;
};
EditionLook editionLook(int colourEdition);
// The look of the running edition.
EditionLook editionLook();

// The contents margins that keep the Delete and Delete All buttons under a
// picture of the given size and centred on it.
struct DeleteButtonMargins {
    int top = 0;  // of the vertical layout
    int side = 0; // left and right of the horizontal layout
};
DeleteButtonMargins deleteButtonMargins(int pictureWidth, int pictureHeight);

} // namespace kvaisetup
