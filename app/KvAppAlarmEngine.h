#pragma once
// The alarm engine as this program runs it: made at start-up, its results
// handed to the device objects, stopped before the databases are released.
class MainWindow;

namespace kvappalarm {
// Makes the engine (which installs itself as the session layer's alarm
// processor), forwards its results to the device objects and tells the
// closing screen to wait for its worker.
void install(MainWindow &mainWindow);
// Stops the engine's worker (shut-down).
void stop();
} // namespace kvappalarm
