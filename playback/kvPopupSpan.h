#pragma once
// The clip span of the pop-up playback window: a point in time plays 30 s
// either side of it (within its day), a range plays as given, found records
// are clipped to the span, and the 30-second jumps widen the span by 30 s
// at a time up to 600 s from the far end of the tag.
#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QTime>

namespace kvpopup {

// Jumps within the span leave this much before its begin and after its end.
constexpr int kJumpSeconds = 30;
constexpr int kBackMarginSeconds = 31;
constexpr int kForwardMarginSeconds = 50;
constexpr int kWidenedForwardMarginSeconds = 30;
constexpr int kNearEndSeconds = 10;
constexpr int kNearEndWidenSeconds = 40;
// The span never grows to 601 s or more from the far end of the tag.
constexpr int kMaxSpanSeconds = 601;

struct Span {
    QDateTime begin;
    QDateTime end;
    QDateTime tagBegin;
    QDateTime tagEnd;
};

Span spanForTag(const QDateTime &begin, const QDateTime &end);
// Clips a record's times to the span: false when it lies wholly outside.
bool clipToSpan(const Span &span, QDateTime &begin, QDateTime &end);
// Whether a jump back stays inside the span (the play time is at least 31 s
// after its begin).
bool canJumpBack(const QTime &spanBegin, const QTime &current);
// Whether a jump forward stays inside the span (more than `margin` seconds
// remain to its end).
bool canJumpForward(const QTime &current, const QTime &spanEnd, int margin);
// Moves the span's begin 30 s earlier (not before the tag end's day); false
// at the 600 s limit, the span unchanged.
bool widenBack(Span &span);
// Moves the span's end 30 s later, 40 s when less than 10 s remain after
// `current` (not past the tag begin's day); false at the 600 s limit.
bool widenForward(Span &span, const QTime &current);

// Where the fisheye picker dialog first appears: at the bottom-left corner
// of the top-level window `holder` (its bottom edge on the window's), kept
// on the available area of the screen under the cursor less 3 px at the
// right and bottom.
QPoint pickerPosition(const QRect &holder, int dialogHeight, const QRect &available);

} // namespace kvpopup
