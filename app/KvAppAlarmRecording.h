#pragma once
// The linkage engine's recording and snapshots on the workstation, wired to
// the client's device sessions and its alarm record index.
class KvAlarmRecorder;

namespace kvappalarm {
// Null until the services (and the alarm record index) exist.
KvAlarmRecorder *recorder();
// The record files' own time span for the index (player library).
void installRecordSpanReader();
// Program close: every running alarm recording is closed, and every pending
// manual and open alarm record written, before the databases go.
void stopRecording();
} // namespace kvappalarm
