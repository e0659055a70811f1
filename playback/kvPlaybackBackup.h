#pragma once
// What the playback pages hand to the backup task model: a found record
// file of the time line turned into the task model's record.
#include "kvBackupInputs.h"
#include "kvPlaybackTypes.h"

namespace kvplaybackbackup {

// Packed as the device protocol does: year bits 0-15, month 16-23, day 24-31,
// hour 32-39, minute 40-47, second 48-55.
KvPackedDateTime pack(const DateTime &d);
DateTime unpack(KvPackedDateTime p);
KvBackupRecordFile toBackupRecord(const _recfile_info_t &f);
QList<KvBackupRecordFile> toBackupRecords(const QList<_recfile_info_t> &files);

} // namespace kvplaybackbackup
