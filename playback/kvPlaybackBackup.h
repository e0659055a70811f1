#pragma once
// What the playback pages hand to the backup task model: a found record
// file of the time line turned into the task model's record.
#include "kvBackupInputs.h"
#include "kvBackupCalc.h"
#include "kvPlaybackTypes.h"

#include <QDateTime>

namespace kvplaybackbackup {

// Packed as the device protocol does: year bits 0-15, month 16-23, day 24-31,
// hour 32-39, minute 40-47, second 48-55.
KvPackedDateTime pack(const DateTime &d);
DateTime unpack(KvPackedDateTime p);
KvBackupRecordFile toBackupRecord(const _recfile_info_t &f);
QList<KvBackupRecordFile> toBackupRecords(const QList<_recfile_info_t> &files);
QDateTime toDateTime(KvPackedDateTime p);
KvPackedDateTime fromDateTime(const QDateTime &t);
QVector<kvbackup::RecordSpan> spansOf(const QList<KvBackupRecordFile> &files);

// The format codes of the download dialogs: 0 private, 1 AVI, 2 MP4, 3 exe.
// The protected formats are 0 and 3.
constexpr int kPrivateFormat = 0;
constexpr int kMp4Format = 2;
constexpr int kExeFormat = 3;
inline bool formatNeedsPassword(int format) { return format == kPrivateFormat || format == kExeFormat; }

} // namespace kvplaybackbackup
