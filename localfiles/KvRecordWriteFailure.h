#pragma once
// The notice of a recording whose file could not be written any more (the
// player's "file write failed"), shared by live view, scheduled and alarm
// recording: its disk is full, or, with room left, the file could not be
// written; either way the recording stopped and keeps what it wrote.
#include <QString>
#include <QtGlobal>

namespace KvRecordWriteFailure {

constexpr int kDiskFullText = 3721;
constexpr int kNotWrittenText = 3722;
// Below this much free room the disk counts as full.
constexpr qint64 kDiskFullBelowBytes = qint64(8) << 20;

QString text(const QString &filePath);

} // namespace KvRecordWriteFailure
