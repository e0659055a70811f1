#pragma once
// The alarm engine as this program runs it: made at start-up, its results
// handed to the device objects, stopped before the databases are released.
#include <QList>

class DevMsgDistributor;
class MainWindow;
class kvChannelData;
class kvDataBase;

namespace kvappalarm {
// Makes the engine (which installs itself as the session layer's alarm
// processor), forwards its results to the device objects and tells the
// closing screen to wait for its worker.
void install(MainWindow &mainWindow);
// The alarm intake made by install (null before and after).
DevMsgDistributor *intake();
// Stops the intake's drain: the first step of closing the main window.
void stopIntake();
// Stops the engine's worker (shut-down).
void stop();
// Joins the channel alarm table's repair to the registry's database repair.
void addTableRepair();
// After the databases opened, under a local account: installs the channel
// alarm service (records, schedules).
void installChannelAlarm();
// Default alarm linkage records for new channels and their devices (inside a
// job of the "Alarm" connection).
void addDefaultRecords(kvDataBase *db, const QList<kvChannelData *> &channels);
} // namespace kvappalarm
