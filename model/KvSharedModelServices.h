#pragma once
// How the service registry makes the shared lists that its pages take from
// it: the person list of the attendance pages and the alarm schedule list.
// Start-up installs them before the registry's user services are made.
class KvScheduleStore;

namespace kvsharedmodels {

// The person list is made by createUserServices with the registry as its
// parent; the schedule list on the first getAlarmScheduleModel.
void installRegistryModels();

// Where the schedule list reads and writes its schedules (the alarm area's
// channel alarm settings, not owned). It is read once, when the list is made:
// a list made before a store is set stays empty and refuses every change.
void setScheduleStore(KvScheduleStore *store);

} // namespace kvsharedmodels
