#include "KvAppAlarmEngine.h"

#include "DeviceIteminfo.h"
#include "KvAlarmHandling.h"
#include "KvEquipmentModel.h"
#include "MainWindow.h"
#include "Model_ServiceLocator.h"

#include <QCoreApplication>

namespace kvappalarm {

void install(MainWindow &mainWindow)
{
    KvAlarmHandling *engine = KvAlarmHandling::instance();
    if (!engine)
        return;
    // Emitted on the engine's worker: delivered queued into the GUI thread.
    QObject::connect(engine, &KvAlarmHandling::processFinished, qApp,
                     [](quint64 devId, int type, const QJsonObject &json) {
                         KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel();
                         if (DeviceIteminfo *device = devices ? devices->getDevItemByID(devId) : nullptr)
                             device->analysisDeviceRsp(type, json);
                     });
    mainWindow.setCloseBusyProbe([] {
        QStringList busy;
        KvAlarmHandling *alarms = KvAlarmHandling::instance();
        if (alarms && alarms->isWorkerRunning())
            busy << QStringLiteral("alarm engine");
        return busy;
    });
}

void stop()
{
    if (KvAlarmHandling *engine = KvAlarmHandling::instance())
        engine->stopThread();
}

} // namespace kvappalarm
