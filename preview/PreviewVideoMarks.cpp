#include "PreviewVideoMarks.h"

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
    const int step = W < kStepFrom ? W / 9 : kMarkSize;
    const bool large = W >= kLargeWidth && H >= kLargeHeight;
    const int sw = W * kMarkSize / kBaseWidth;
    const int sh = H * kMarkSize / kBaseHeight;
    const int topWidth = large ? step : qMin(step, sw);
    const int topBottom = large ? kEdge + kMarkSize : kEdge + qMin(sh, kMarkSize);
    const int n = alarmCount(in.alarmBits, in.handles);
    int m = 0;
    for (int i = 0; i < in.handles && i < 32; ++i) {
        if (!((in.alarmBits >> i) & 1u))
            continue;
        out.append({i, span(W - kEdge - m * step, kEdge, topWidth, topBottom)});
        ++m;
    }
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
    if (in.streamMark && in.handles > kPicMainStream)
        placed(in.streamKind != 0 ? kPicSubStream : kPicMainStream, W - kEdge - n * step - (in.recording ? step : 0));
    return out;
}

} // namespace kvmarks

namespace kvzoom {

Drag dragRect(const QPoint &press, const QPoint &current)
{
    Drag d;
    const int dx = current.x() - press.x();
    const int dy = current.y() - press.y();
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
    s.zoom = last;
    if (width <= 0 || height <= 0 || selection.isEmpty())
        return s;
    QRect z;
    if (last.isNull()) {
        z = selection;
    } else {
        const double sx = double(last.width()) / width;
        const double sy = double(last.height()) / height;
        z = QRect(last.left() + int(selection.left() * sx), last.top() + int(selection.top() * sy),
                  int(selection.width() * sx), int(selection.height() * sy));
        if (z.width() < kMinZoom || z.height() < kMinZoom) {
            s.tooSmall = true;
            return s;
        }
    }
    ViewArea v{qMin(1.0f, float(z.left()) / width), qMin(1.0f, float(z.top()) / height),
               qMin(1.0f, float(z.right()) / width), qMin(1.0f, float(z.bottom()) / height)};
    const bool outsideX = v.left == 1 && v.right == 1 && (v.top == v.bottom || (v.top < 0 && v.bottom < 0));
    const bool outsideY = v.top == 1 && v.bottom == 1 && (v.left == v.right || (v.left < 0 && v.right < 0));
    const bool nonePositive = v.left <= 0 && v.top <= 0 && v.right <= 0 && v.bottom <= 0;
    if (outsideX || outsideY || nonePositive)
        return s;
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
