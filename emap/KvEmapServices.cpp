#include "KvEmapServices.h"

#include "KvEMapsModel.h"
#include "KvEmapTreeModel.h"
#include "KvPreviewVideoForEmap.h"
#include "Model_ServiceLocator.h"

namespace kvemap {

KvEMapsModel *installServices(QObject *registry)
{
    if (KvEMapsModel *existing = Model_ServiceLocator::getEmapmodel())
        return existing;
    // The alarm screens show their live video in the e-map's live window.
    KvPreviewVideoForEmap::installAsAlarmLiveView();
    auto *model = new KvEMapsModel(registry);
    Model_ServiceLocator::setEmapModel(model);
    Model_ServiceLocator::setEmapService(model);
    Model_ServiceLocator::setEmapTreeModelMaker([] { return new KvEmapTreeModel(nullptr, false); });
    QObject::connect(model, &QObject::destroyed, [] {
        Model_ServiceLocator::setEmapModel(nullptr);
        Model_ServiceLocator::setEmapService(nullptr);
    });
    return model;
}

} // namespace kvemap
