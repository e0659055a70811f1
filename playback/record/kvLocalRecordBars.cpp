/*
 * Turns a list of recordings into bars on the time control and turns a wall-clock time into a file
 * and a time inside it. arrange settles one question for the whole list, whether to draw by save
 * times or by the files' own stamps, before it makes a bar. seekTarget walks the list in the order
 * given and relies on the save ends that arrange may have rewritten. Nothing is kept between
 * calls.
 */
#include "kvLocalRecordBars.h"

#include <algorithm>

namespace kvlocalbars {

namespace {

// Exactly 10 s apart still counts as matching; 11 s counts as shifted.
constexpr qint64 kShiftLimitSeconds = 10;

QDateTime startOf(const KvLocalRecordFileInfo &f) { return f.saveStartTime.isValid() ? f.saveStartTime : f.start; }

} // namespace

TypeLook lookOf(int recordType, bool mirad)
{
    switch (recordType) {
    case 0:
        return {4, QColor(255, 255, 0)};
    case 1:
        return {8, mirad ? QColor(255, 0, 0) : QColor(255, 55, 55)};
    case 8:
        return {0x10000, QColor(158, 51, 255)};
    case 40:
        return {0x40000, QColor(122, 201, 67)};
    case 41:
        return {1, QColor(0, 128, 0)};
    case 46:
    case 47:
        return {3, QColor(252, 105, 137)};
    default:
        return {128, QColor(0, 180, 255)};
    }
}

// Two passes are needed: a shifted file late in the list also changes how the files before it are
// drawn.
Result arrange(QList<KvLocalRecordFileInfo> &files, QList<bool> &playable, bool localMode, bool mirad)
{
    Result r;
    while (playable.size() < files.size())
        playable.append(true);
    if (localMode) {
        for (KvLocalRecordFileInfo &f : files) {
            if (!f.start.isValid() || !f.saveStartTime.isValid())
                continue;
            if (qAbs(f.start.secsTo(f.saveStartTime)) <= kShiftLimitSeconds)
                continue;
            r.timeShifted = true;
            // Example: stamps 08:00:00 to 08:05:00 saved from 20:00:00 get the save end 20:05:00.
            if (f.start <= f.end) {
                f.saveTime = f.saveStartTime.addSecs(f.start.secsTo(f.end));
                r.dayExceeded = true;
            }
        }
    }
    for (int i = 0; i < files.size(); ++i) {
        if (!playable.at(i))
            continue;
        const KvLocalRecordFileInfo &f = files.at(i);
        // A file without a valid save start keeps its own stamps even in a shifted list.
        const bool useSave = f.saveStartTime.isValid() && r.timeShifted;
        const QDateTime begin = useSave ? f.saveStartTime : f.start;
        const QDateTime end = useSave ? f.saveTime : f.end;
        if (!begin.isValid() || !end.isValid()) {
            playable[i] = false;
            continue;
        }
        // The bar holds the position in files, so sort the list before arrange, not after.
        r.bars.append(Bar{i, begin, end, lookOf(f.recordType, mirad)});
    }
    return r;
}

QDateTime fileTimeOf(const KvLocalRecordFileInfo &f, const QDateTime &wall)
{
    return f.start.addSecs(f.saveStartTime.secsTo(wall));
}

QDateTime wallTimeOf(const KvLocalRecordFileInfo &f, const QDateTime &fileTime)
{
    return f.saveStartTime.addSecs(f.start.secsTo(fileTime));
}

// The first match wins, so files must already be in ascending start order.
Seek seekTarget(const QList<KvLocalRecordFileInfo> &files, const QDateTime &wall)
{
    Seek s;
    for (int i = 0; i < files.size(); ++i) {
        const KvLocalRecordFileInfo &f = files.at(i);
        if (!f.saveStartTime.isValid())
            continue;
        // The save end is exclusive: a time equal to it moves on to the next file.
        if (f.saveStartTime <= wall && wall < f.saveTime) {
            s.index = i;
            s.fileTime = fileTimeOf(f, wall);
            return s;
        }
        if (wall <= f.saveStartTime) {
            s.index = i;
            s.fileTime = f.start;
            return s;
        }
    }
    return s;
}

void orderByStart(QList<KvLocalRecordFileInfo> &files)
{
    std::stable_sort(files.begin(), files.end(), [](const KvLocalRecordFileInfo &a, const KvLocalRecordFileInfo &b) {
        return startOf(a) < startOf(b);
    });
}

} // namespace kvlocalbars
