/*
 * Works out which status pictures lie on a live window and where, and how a dragged rectangle
 * becomes a zoomed part; it draws nothing itself. standardMarks walks the alarm bits from the
 * right edge leftwards and appends the recording and stream marks after them, while miradMarks
 * fills fixed slots in the bottom corner with at most one picture each. Both give an empty list
 * for an empty window or without uploaded pictures. For the zoom, dragRect normalises the drag and
 * nextZoom maps it into the part shown last. No state is kept between calls, so the caller has to
 * hand the last zoom back in.
 */
#include "PreviewVideoMarks.h"

#include <initializer_list>

namespace kvmarks {
namespace {
constexpr int kEdge = 5;
constexpr int kMarkSize = 32;
constexpr int kStepFrom = 288;
constexpr int kLargeWidth = 201;
constexpr int kLargeHeight = 147;
constexpr int kBaseWidth = 200;
constexpr int kBaseHeight = 146;

QRect span(int right, int top, int width, int bottom)
{
    // Kept as the four edges: QRect's right() is left + width - 1.
    QRect r;
    // With right 395 and width 32 the left edge is 363, and the rectangle's own width() then says
    // 33.
    r.setCoords(right - width, top, right, bottom);
    return r;
}
} // namespace

int alarmBit(int kind)
{
    switch (kind) {
    case 9:
        return kPicCovered;
    case 0:
        return kPicMotion;
    case 8:
        return kPicPir;
    case 1:
        return kPicIo;
    case 5: case 6: case 7: case 10: case 11: case 12: case 18: case 19: case 20: case 21: case 22: case 23:
    case 36: case 37: case 38: case 39: case 43: case 44: case 45:
        return kPicIntelligent;
    default:
        return -1;
    }
}

int alarmCount(unsigned bits, int handles)
{
    int n = 0;
    // Bits without an uploaded picture do not count: bits 1, 2 and 4 with 4 handles give 2. The
    // bound of 32 keeps the shift within the mask's width.
    for (int i = 0; i < handles && i < 32; ++i)
        n += (bits >> i) & 1u;
    return n;
}

QList<Mark> standardMarks(const Input &in)
{
    QList<Mark> out;
    const int W = in.width;
    const int H = in.height;
    if (W <= 0 || H <= 0 || in.handles <= 0)
        return out;
    // A narrow window is shared by nine marks: 180 pixels give a step of 20. At 288 a ninth is 32,
    // so the two rules meet without a jump.
    const int step = W < kStepFrom ? W / 9 : kMarkSize;
    const bool large = W >= kLargeWidth && H >= kLargeHeight;
    // Sizes for small windows, scaled from 200 by 146: a window of 100 by 73 gives 16 by 16.
    const int sw = W * kMarkSize / kBaseWidth;
    const int sh = H * kMarkSize / kBaseHeight;
    const int topWidth = large ? step : qMin(step, sw);
    const int topBottom = large ? kEdge + kMarkSize : kEdge + qMin(sh, kMarkSize);
    const int n = alarmCount(in.alarmBits, in.handles);
    int m = 0;
    for (int i = 0; i < in.handles && i < 32; ++i) {
        if (!((in.alarmBits >> i) & 1u))
            continue;
        // m counts the marks already placed, not the bit, so gaps close up: bits 0 and 3 in a
        // window 400 wide and 300 high get the right edges 395 and 363.
        out.append({i, span(W - kEdge - m * step, kEdge, topWidth, topBottom)});
        ++m;
    }
    // With tolva set the mark goes to the bottom edge, yet its horizontal place is still counted
    // past the alarms at the top.
    auto placed = [&](int picture, int right) {
        if (in.tolva) {
            const int top = large ? H - kEdge - kMarkSize : H - kEdge - qMin(sh, kMarkSize);
            const int width = large ? kMarkSize : qMin(sw, kMarkSize);
            out.append({picture, span(right, top, width, H - kEdge)});
        } else {
            out.append({picture, span(right, kEdge, topWidth, topBottom)});
        }
    };
    if (in.recording && in.handles > kPicRecording)
        placed(kPicRecording, W - n * step - kEdge);
    // The check uses the higher of the two stream pictures, so both are known to be uploaded. The
    // mark moves one step further left only when the recording flag is set.
    if (in.streamMark && in.handles > kPicMainStream)
        placed(in.streamKind != 0 ? kPicSubStream : kPicMainStream, W - kEdge - n * step - (in.recording ? step : 0));
    return out;
}

namespace {
bool inSet(int code, std::initializer_list<int> set)
{
    for (int c : set)
        if (c == code)
            return true;
    return false;
}
} // namespace

bool bNormal(int code) { return code == 1; }
bool bRedMotion(int code) { return inSet(code, {3, 5, 8, 10, 12, 13, 15, 17}); }
bool bRedIo(int code) { return inSet(code, {4, 5, 9, 10, 11, 13, 16, 17}); }
bool bRedPir(int code) { return inSet(code, {7, 8, 9, 10, 14, 15, 16, 17}); }
bool bRedSmart(int code) { return inSet(code, {6, 14, 18}); }

int miradPicture(int slot, int kind)
{
    if (kind == 0)
        return -1;
    struct Entry {
        int slot;
        int kind;
        int picture;
    };
    static const Entry kTable[] = {{0, 1, kMiradGreenMotion}, {0, 2, kMiradRedMotion}, {0, 3, kMiradRedPerson},
                                   {1, 1, kMiradGreenIo},     {1, 2, kMiradRedIo},     {2, 1, kMiradGreenPir},
                                   {2, 2, kMiradRedPir},      {3, 1, kMiradContinuous}, {4, 1, kMiradRedHdd}};
    for (const Entry &e : kTable)
        if (e.slot == slot && e.kind == kind)
            return e.picture;
    return 0;
}

// Slot 1 in a window 400 by 300 spans 331 to 363. In one 100 by 73 it spans 63 to 79, as each mark
// shrinks to 16 pixels.
QRect miradRect(int slot, int W, int H)
{
    const bool large = W >= kLargeWidth && H >= kLargeHeight;
    int left = W - kEdge - kMarkSize - kMarkSize * slot;
    int right = W - kEdge - kMarkSize * slot;
    int top = H - kEdge - kMarkSize;
    if (!large) {
        const int scaled = W * (slot + 1) * kMarkSize / kBaseWidth;
        // A low but wide window is not large either, yet scaling would enlarge its marks; they
        // keep their full width then and only the height shrinks.
        if (scaled <= (slot + 1) * kMarkSize) {
            left = W - kEdge - scaled;
            right = W - kEdge - W * slot * kMarkSize / kBaseWidth;
        }
        top = H - kEdge - qMin(H * kMarkSize / kBaseHeight, kMarkSize);
    }
    QRect r;
    r.setCoords(left, top, right, H - kEdge);
    return r;
}

QList<Mark> miradMarks(const MiradInput &in)
{
    QList<Mark> out;
    if (in.width <= 0 || in.height <= 0 || in.handles <= 0)
        return out;
    auto draw = [&](int slot, int kind) {
        const int picture = miradPicture(slot, kind);
        if (picture >= 0 && picture < in.handles)
            out.append({picture, miradRect(slot, in.width, in.height)});
    };
    const int c = in.code;
    bool red = false;
    // Motion and person share slot 0, and motion wins. The red flag is kept because a red mark
    // suppresses the continuous one further down.
    if (in.motionState == kMiradAlarmActive || bRedMotion(c)) {
        draw(0, 2);
        red = true;
    } else if (in.personState == kMiradAlarmActive || bRedSmart(c)) {
        draw(0, 3);
        red = true;
    }
    if (bRedIo(c)) {
        draw(1, 2);
        red = true;
    } else if (in.ioFlag) {
        draw(1, 1);
    }
    if (bRedPir(c)) {
        draw(2, 2);
    } else {
        if (in.pirFlag)
            draw(2, 1);
        if (!red && (bNormal(c) || in.recordState == kMiradAlarmActive))
            draw(3, 1);
    }
    const bool disk = in.firstChannelDiskRule ? in.firstDiskFlag != 1 : in.diskAlarm >= 2;
    if (disk)
        draw(4, 1);
    return out;
}

} // namespace kvmarks

namespace kvzoom {

Drag dragRect(const QPoint &press, const QPoint &current)
{
    Drag d;
    const int dx = current.x() - press.x();
    const int dy = current.y() - press.y();
    // Both directions need the minimum, so 50 by 3 is no selection. Past this point neither
    // difference is zero, and the four branches cover what remains.
    if (qAbs(dx) < kMinDrag || qAbs(dy) < kMinDrag)
        return d;
    const int w = qAbs(dx);
    const int h = qAbs(dy);
    QPoint topLeft;
    if (dx > 0 && dy > 0) {
        d.direction = 0;
        topLeft = press;
    } else if (dx > 0) {
        d.direction = 1;
        topLeft = QPoint(press.x(), current.y());
    } else if (dy < 0) {
        d.direction = 2;
        topLeft = current;
    } else {
        // From (50,60) to (20,90) the corner is (20,60) and the size 30 by 30.
        d.direction = 3;
        topLeft = QPoint(current.x(), press.y());
    }
    d.valid = true;
    d.selection = QRect(topLeft, QSize(w, h));
    return d;
}

Step nextZoom(const QRect &last, const QRect &selection, int width, int height)
{
    Step s;
    // Each early return thus leaves the present zoom in place.
    s.zoom = last;
    if (width <= 0 || height <= 0 || selection.isEmpty())
        return s;
    QRect z;
    if (last.isNull()) {
        z = selection;
    } else {
        // The selection is relative to the part on show. With a last part of 320 by 240 at
        // (100,50) in a 640 by 480 window, a selection of 100 by 80 at (200,100) becomes 50 by 40
        // at (200,100).
        const double sx = double(last.width()) / width;
        const double sy = double(last.height()) / height;
        z = QRect(last.left() + int(selection.left() * sx), last.top() + int(selection.top() * sy),
                  int(selection.width() * sx), int(selection.height() * sy));
        if (z.width() < kMinZoom || z.height() < kMinZoom) {
            s.tooSmall = true;
            s.refused = z;
            return s;
        }
    }
    ViewArea v{qMin(1.0f, float(z.left()) / width), qMin(1.0f, float(z.top()) / height),
               qMin(1.0f, float(z.right()) / width), qMin(1.0f, float(z.bottom()) / height)};
    const bool outsideX = v.left == 1 && v.right == 1 && (v.top == v.bottom || (v.top < 0 && v.bottom < 0));
    const bool outsideY = v.top == 1 && v.bottom == 1 && (v.left == v.right || (v.left < 0 && v.right < 0));
    const bool nonePositive = v.left <= 0 && v.top <= 0 && v.right <= 0 && v.bottom <= 0;
    // A drag can leave the widget. A part lying wholly outside the picture changes nothing.
    if (outsideX || outsideY || nonePositive)
        return s;
    // Only the view sent out is clipped at zero; zoom keeps the rectangle as computed.
    v.left = qMax(0.0f, v.left);
    v.top = qMax(0.0f, v.top);
    v.right = qMax(0.0f, v.right);
    v.bottom = qMax(0.0f, v.bottom);
    s.apply = true;
    s.zoom = z;
    s.view = v;
    return s;
}

} // namespace kvzoom
