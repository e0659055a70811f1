#pragma once
// A manual recording (live view, playback clip) whose file the player could
// not write any more: its "file write failed", said for every frame it
// could not write and once more when the file could not be finished at its
// close. The recording ends as a stop ends it, its row taking the span the
// closed file holds, and the operator is told why, once per file, with no
// success notice.
#include <QString>

#include <functional>

class KvRecordWriteFailure {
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
