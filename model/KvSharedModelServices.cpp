/*
 * Registers one factory with the service locator for the person list and one with the singleton
 * registry for the schedule list, and keeps the store pointer that the second factory reads while
 * it builds the model.
 */
#include "KvSharedModelServices.h"

#include "KvPersonManagementModel.h"
#include "KvRegistrySingleton.h"
#include "KvScheduleModel.h"
#include "Model_ServiceLocator.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace {

std::atomic<KvScheduleStore *> &scheduleStore()
{
    static std::atomic<KvScheduleStore *> store{nullptr};
    return store;
}

KvScheduleModel *makeScheduleModel()
{
    auto *model = new KvScheduleModel(scheduleStore().load());
    // The first call may come from any thread; item models belong to the GUI thread.
    QCoreApplication *app = QCoreApplication::instance();
    // moveToThread has to be called from the thread the model lives in, which here is the calling
    // one; without an application object the model stays there.
    if (app && model->thread() != app->thread())
        model->moveToThread(app->thread());
    return model;
}

} // namespace

namespace kvsharedmodels {

void installRegistryModels()
{
    Model_ServiceLocator::setPersonModelMaker([](QObject *parent) {
        auto *persons = new KvPersonManagementModel(parent);
        return Model_ServiceLocator::ServiceParts{persons, persons};
    });
    KvRegistrySingleton<KvScheduleModel>::install(&makeScheduleModel, [](KvScheduleModel *model) { delete model; });
}

void setScheduleStore(KvScheduleStore *store)
{
    scheduleStore().store(store);
}

} // namespace kvsharedmodels
