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

// The Mirad edition's marks: a row in the bottom right corner, slot 0
// rightmost, one slot each for motion or person, IO, PIR, continuous
// recording and the disk.
constexpr int kMiradGreenMotion = 0;
constexpr int kMiradRedMotion = 1;
constexpr int kMiradGreenIo = 2;
constexpr int kMiradRedIo = 3;
constexpr int kMiradGreenPir = 4;
constexpr int kMiradRedPir = 5;
constexpr int kMiradContinuous = 6;
constexpr int kMiradRedHdd = 7;
constexpr int kMiradRedPerson = 8;
constexpr int kMiradAlarmActive = 2;

struct MiradInput {
    int width = 0;
    int height = 0;
    int handles = 0;      // Mirad pictures uploaded into the session
    int code = 0;         // the channel's record-state code
    int motionState = 0;  // the channel's status record (2: active)
    int personState = 0;
    int recordState = 0;
    bool ioFlag = false;  // the IO and PIR flags of the channel
    bool pirFlag = false;
    bool firstChannelDiskRule = false; // the model whose disk state is the first channel's
    int firstDiskFlag = 0;
    int diskAlarm = 0;    // the device's last disk-alarm value
};

bool bNormal(int code);
bool bRedMotion(int code);
bool bRedIo(int code);
bool bRedPir(int code);
bool bRedSmart(int code);
// The picture of a (slot, kind) pair; -1 for kind 0 (nothing drawn).
int miradPicture(int slot, int kind);
QRect miradRect(int slot, int width, int height);
QList<Mark> miradMarks(const MiradInput &in);

} // namespace kvmarks

// Digital zoom by dragging a rectangle over the picture.
namespace kvzoom {

// Drags shorter than this in either direction draw nothing.
constexpr int kMinDrag = 4;
// A zoomed part smaller than this in picture pixels is refused.
constexpr int kMinZoom = 10;
// A release this soon after the previous one is a click.
constexpr int kClickMs = 300;

struct Drag {
    bool valid = false;
    QRect selection;
    int direction = 0; // 0 down-right, 1 up-right, 2 up-left, 3 down-left
};
Drag dragRect(const QPoint &press, const QPoint &current);

struct ViewArea {
    float left = 0;
    float top = 0;
    float right = 1;
    float bottom = 1;
};

struct Step {
    bool apply = false;    // send the view area
    bool tooSmall = false; // the zoomed part would be under kMinZoom pixels
    QRect zoom;            // the new zoomed part (picture pixels); kept on refusal
    QRect refused;         // the part a too small zoom would have shown
    ViewArea view;
};
// The next zoomed part for a normalised selection; last is null on the
// first zoom of a zoom mode.
Step nextZoom(const QRect &last, const QRect &selection, int width, int height);

} // namespace kvzoom
