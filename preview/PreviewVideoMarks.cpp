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
