#pragma once
// The notice of a recording whose file could not be written any more (the
// player's "file write failed"), shared by live view, scheduled and alarm
// recording: its disk is full, or, with room left, the file could not be
// written; either way the recording stopped and keeps what it wrote.
#include <QString>
#include <QtGlobal>

#include <functional>

namespace KvRecordWriteFailure {

constexpr int kDiskFullText = 3721;
constexpr int kNotWrittenText = 3722;
// Below this much free room the disk counts as full.
constexpr qint64 kDiskFullBelowBytes = qint64(8) << 20;

QString text(const QString &filePath);

// A manual recording (live view, playback clip): the player says "file write
// failed" for every frame it could not write and once more when the file
// could not be finished at its close. The recording ends as a stop ends it,
// its row taking the span the closed file holds, and the operator is told
// why, once per file, with no success notice.
class ManualNotice {
public:
    static constexpr int kMessageMs = 3000;

    // A recording starts: its failure is told even where an earlier one of
    // the same file name was.
    void recordingStarted() { m_toldFile.clear(); }
    // For the recording of `file` (empty: none): the first time, `end` ends
    // it and the notice is shown; false when this file was already told.
    bool handle(const QString &file, const std::function<void()> &end);

private:
    QString m_toldFile;
};

} // namespace KvRecordWriteFailure
