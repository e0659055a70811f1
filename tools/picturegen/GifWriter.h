#pragma once
// A small GIF89a encoder: Qt reads GIF but cannot write it. One global
// palette of at most 255 colours plus a transparent entry (alpha below half
// is transparent), LZW-compressed frames, looping when there is more than one.
#include <QByteArray>
#include <QImage>
#include <QList>

namespace kvpic {

// Encodes frames of equal size; delayMs is rounded to GIF's 10 ms units.
// Returns an empty array for no frames or frames of different sizes.
QByteArray encodeGif(const QList<QImage> &frames, int delayMs);

} // namespace kvpic
