#pragma once
// How a playback window shows its repaired workstation recordings on the
// time control: which times a file is drawn at, and the type value and
// colour of its record type.
#include "KvLocalRecordFileInfo.h"

#include <QColor>
#include <QDateTime>
#include <QList>

namespace kvlocalbars {

struct TypeLook {
    unsigned int type = 0; // the type value the time control gets
    QColor colour;
};
TypeLook lookOf(int recordType, bool mirad);

struct Bar {
    int file = 0; // index into the given list
    QDateTime begin;
    QDateTime end;
    TypeLook look;
};

struct Result {
    QList<Bar> bars;
    // Some file was recorded from playback: its time stamps and save times
    // lie more than 10 s apart, so every file is drawn at its save times.
    bool timeShifted = false;
    // Some file's save end was recomputed from its time stamps.
    bool dayExceeded = false;
};

// `files` are the repaired copies; their save ends are recomputed in place
// for files recorded from playback (local mode only), and the flags of the
// files that cannot be drawn are cleared in `playable` (same length).
Result arrange(QList<KvLocalRecordFileInfo> &files, QList<bool> &playable, bool localMode, bool mirad);

// Earliest start first; the start is the save start when valid, else the
// first frame's time stamp.
void orderByStart(QList<KvLocalRecordFileInfo> &files);

// A wall-clock time T inside a file is the file time videoStart + (T -
// saveStart), and back (whole seconds).
QDateTime fileTimeOf(const KvLocalRecordFileInfo &f, const QDateTime &wall);
QDateTime wallTimeOf(const KvLocalRecordFileInfo &f, const QDateTime &fileTime);

// Where a seek to the wall-clock time T goes: into the file recorded at T,
// else to the start of the first file saved after T (a seek into a gap goes
// on at the next file); index -1 when no file comes at or after T.
struct Seek {
    int index = -1;
    QDateTime fileTime;
};
Seek seekTarget(const QList<KvLocalRecordFileInfo> &files, const QDateTime &wall);

} // namespace kvlocalbars
