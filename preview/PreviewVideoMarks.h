#pragma once
// Where the status marks of a live window go on its picture: one mark per
// active alarm along the top right, the device-recording mark left of them
// and, in one edition, the stream mark. Pixels of the video widget; the
// player gets them as fractions of the picture.
#include <QList>
#include <QRect>

namespace kvmarks {

constexpr int kPicCovered = 0;
constexpr int kPicIntelligent = 1;
constexpr int kPicMotion = 2;
constexpr int kPicPir = 3;
constexpr int kPicRecording = 4;
constexpr int kPicIo = 5;
constexpr int kPicSubStream = 6;
constexpr int kPicMainStream = 7;

struct Input {
    int width = 0;
    int height = 0;
    unsigned alarmBits = 0;
    int handles = 0;       // pictures uploaded into the session
    bool recording = false;
    int streamKind = 0;    // 0 main
    bool streamMark = false;
    bool tolva = false;
};

struct Mark {
    int picture = 0;
    QRect rect; // left, top, right, bottom as given (right = left + width)
    bool operator==(const Mark &o) const { return picture == o.picture && rect == o.rect; }
};

// The bit of an alarm kind, -1 for kinds that have no mark.
int alarmBit(int kind);
int alarmCount(unsigned bits, int handles);
QList<Mark> standardMarks(const Input &in);

} // namespace kvmarks
