#pragma once
// Scheduled local recording in the running client: the strategy manager
// (the schedule service of start-up), the recording engine and the disk
// manager, and the device tree's local recording calls routed to the engine.
class KvLocalRecordOperator;
class QWidget;
struct KvLocalRecordPageServices;
class kvLocalDiskMng;
class kvLocalRecDiskModel;
class localrecordscheduleModelMng;

namespace kvapplocalrec {
// Before the databases load: the strategy manager becomes the schedule
// service and the tree's calls reach the engine.
void installServices();
// After start-up (account login): the record folders of the settings file
// (also the configuration window's folder list), the disk scan and the
// engine's cycle.
void start();
// Direct device login: no scheduled recording, only the disk scan of the
// client's picture and video folders (its disk-full notices, the writers'
// stop flags).
void startDiskWatch();
// At close, before the databases go: recording stops (its files get their
// rows), the disk scan and the engine's worker end.
void stop();
// Page 10, the local recording page (its tables and the record folders).
void installPage();
KvLocalRecordPageServices pageServices();
// True when a current record folder exists; otherwise the record folder
// dialog lets the user choose one first.
bool ensureRecordFolder(QWidget *parent);
KvLocalRecordOperator *engine();
kvLocalDiskMng *disks();
// The record folders of the settings file (null outside start..stop).
kvLocalRecDiskModel *diskModel();
localrecordscheduleModelMng *strategies();
} // namespace kvapplocalrec
