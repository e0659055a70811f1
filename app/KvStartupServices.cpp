/*
 * Puts the per-user services in place in one fixed sequence: the application's own install calls
 * come first, then the locator passed in repairs the database, creates its services and
 * initialises them.
 */
#include "KvStartup.h"

#include "KvAccountServices.h"
#include "KvAppAlarmEngine.h"
#include "KvAppAttendanceScene.h"
#include "KvAppDataAnalysis.h"
#include "KvAppDeviceHooks.h"
#include "KvAppEquipmentEnv.h"
#include "KvAppFaceConfig.h"
#include "KvAppFaceSearch.h"
#include "KvAppLogs.h"
#include "KvAppRepeatVisitors.h"
#include "KvIpSpeakerLiveView.h"
#include "KvLog.h"
#include "Model_ServiceLocator.h"

namespace kvstartup {

void installUserServices(Model_ServiceLocator &services)
{
    kvappalarm::addTableRepair();
    kvapplogs::install();
    kvappanalysis::install();
    kvapprepeatvisitors::install();
    kvappattendancescene::install();
    kvappfaceconfig::install();
    kvappfacesearch::install();
    kvappequipment::install();
    KvAppDeviceHooks::installFaceServices();
    kvspeaker::installLiveViewSpeakers();
    // Stays after addTableRepair, so that what it adds is there when the repair runs.
    services.repairDB();
    services.createUserServices();
    // Belongs between creation and initialisation of the user services.
    kvInstallAccountServices();
    services.initUserServices();
    KvLog::delLogsAndSetLogTimer();
}

} // namespace kvstartup
