#include "KvSwitchServices.h"

#include "KvDevUpgradeWidget.h"
#include "KvStartupServices.h"
#include "KvSwitchSubSession.h"
#include "Model_ServiceLocator.h"
#include "kvEventHandlingModel.h"

namespace kvswitch {

namespace {
// Reads the stored switch events once the device list is loaded.
class EventLoader final : public KvStartupSelfLoad {
public:
    void load() override
    {
        if (kvEventHandlingModel *model = Model_ServiceLocator::getEventModel())
            model->InitAllAlarm();
    }
};
} // namespace

void installServices()
{
    static EventLoader loader;
    Model_ServiceLocator::setEventModelMaker([](QObject *parent) {
        auto *model = new kvEventHandlingModel(parent);
        return Model_ServiceLocator::ServiceParts{model, model};
    });
    Model_ServiceLocator::setEventService(&loader);
    KvDevUpgradeWidget::setSubDevFactory([] { return new KvSwitchSubSession; });
}

void analyseAlarm(DeviceIteminfo *device, const QJsonObject &report)
{
    if (kvEventHandlingModel *model = Model_ServiceLocator::getEventModel())
        model->AnalysisAlarmEvent(device, report);
}

void clearDevice(DeviceIteminfo *device)
{
    if (kvEventHandlingModel *model = Model_ServiceLocator::getEventModel())
        model->ClearDevice(device);
}

void saveEvents()
{
    if (kvEventHandlingModel *model = Model_ServiceLocator::getEventModel())
        model->saveDataBase();
}

} // namespace kvswitch
