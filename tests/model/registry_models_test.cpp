// The service registry hands out the shared person and schedule lists that
// the shared models install: one of each, the same object for every caller.
#include "KvPersonManagementModel.h"
#include "KvScheduleModel.h"
#include "KvSharedModelServices.h"
#include "Model_ServiceLocator.h"

#include <QCoreApplication>
#include <QPointer>

#include <array>
#include <thread>

#include <gtest/gtest.h>

namespace {

// The alarm area's store as far as the list uses it; counts the writes.
class CountingStore : public KvScheduleStore {
public:
    CountingStore()
    {
        const char *names[] = {"OFF", "ON", "night"};
        for (size_t i = 0; i < m_loaded.size(); ++i) {
            m_loaded[i].id = quint64(i + 1);
            m_loaded[i].name = QLatin1String(names[i]);
        }
    }
    QList<const ScheduleInfo *> loadedSchedules() const override
    {
        return {&m_loaded[0], &m_loaded[1], &m_loaded[2]};
    }
    bool addAlarmSchedule(ScheduleInfo *info) override
    {
        info->id = quint64(m_loaded.size()) + quint64(++added);
        return true;
    }
    bool modifyAlarmSchedule(ScheduleInfo *) override { return true; }
    bool delAlarmSchedule(ScheduleInfo *) override { return true; }
    void resetDelSchedule(const QList<quint64> &) override {}

    int added = 0;

private:
    std::array<ScheduleInfo, 3> m_loaded;
};

TEST(RegistryModels, person_list_is_made_once_by_the_user_services_and_goes_with_the_registry)
{
    kvsharedmodels::installRegistryModels();
    QPointer<KvPersonManagementModel> persons;
    {
        Model_ServiceLocator services;
        EXPECT_EQ(Model_ServiceLocator::getPersonModel(), nullptr);
        services.createUserServices();
        persons = Model_ServiceLocator::getPersonModel();
        ASSERT_FALSE(persons.isNull());
        EXPECT_EQ(persons->parent(), &services);
        // A second round of user services keeps the list the pages already hold.
        services.createUserServices();
        EXPECT_EQ(Model_ServiceLocator::getPersonModel(), persons.data());
        persons->oncheckstatechange(Qt::Checked);
    }
    // No page can reach a list that went with its registry.
    EXPECT_TRUE(persons.isNull());
    EXPECT_EQ(Model_ServiceLocator::getPersonModel(), nullptr);
}

TEST(RegistryModels, schedule_list_is_made_on_first_use_from_the_store_and_outlives_a_registry)
{
    static CountingStore store; // the list keeps it until the process ends
    kvsharedmodels::setScheduleStore(&store);
    kvsharedmodels::installRegistryModels();

    // First asked for by two worker threads at once: one list, owned by the GUI thread.
    KvScheduleModel *seen[2] = {nullptr, nullptr};
    std::thread a([&seen] { seen[0] = Model_ServiceLocator::getAlarmScheduleModel(); });
    std::thread b([&seen] { seen[1] = Model_ServiceLocator::getAlarmScheduleModel(); });
    a.join();
    b.join();
    KvScheduleModel *schedules = Model_ServiceLocator::getAlarmScheduleModel();
    ASSERT_NE(schedules, nullptr);
    EXPECT_EQ(seen[0], schedules);
    EXPECT_EQ(seen[1], schedules);
    EXPECT_EQ(schedules->parent(), nullptr);
    EXPECT_EQ(schedules->thread(), QCoreApplication::instance()->thread());
    ASSERT_EQ(schedules->rowCount(), 3);
    EXPECT_EQ(schedules->schedules().at(2)->name, QStringLiteral("night"));

    // A change made by one page goes to the store and shows to every other.
    ScheduleInfo weekend;
    schedules->addSchInfo(QStringLiteral("weekend"), weekend.plan.data());
    EXPECT_EQ(store.added, 1);
    EXPECT_EQ(Model_ServiceLocator::getAlarmScheduleModel()->rowCount(), 4);

    {
        Model_ServiceLocator services;
        services.createUserServices();
    }
    EXPECT_EQ(Model_ServiceLocator::getAlarmScheduleModel(), schedules);
    EXPECT_EQ(schedules->rowCount(), 4);
}

} // namespace
