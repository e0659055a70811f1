// The start-up wait of an account login: the registry's load reaching the
// main window is not enough; the services count as ready once the record
// files that the last run left open have their times.
#include "../database/DbTestSupport.h"
#include "DataBaseWrap.h"
#include "KvAppLocalRecording.h"
#include "KvTestSupport.h"
#include "MainWindow.h"
#include "Model_ServiceLocator.h"
#include "ShellTestInstall.h"
#include "kvTreeModel.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <gtest/gtest.h>

#include <atomic>

namespace {

constexpr int kStartWaitMs = 20000;
constexpr int kHoldMs = 60000;

TEST(StartupWaitShell, the_services_are_ready_only_after_the_record_files_are_repaired)
{
    shelltest::useTestInstall();
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    Model_ServiceLocator::kv_nLoginType = 0;
    Model_ServiceLocator::setTreeModelMaker([](QObject *parent) {
        auto *model = new kvTreeModel(parent);
        return Model_ServiceLocator::TreeModelParts{model, model, model};
    });
    {
        Model_ServiceLocator services;
        Model_ServiceLocator::m_pthis = &services; // as start-up does
        services.createServices();
        MainWindow window;
        services.setMainWnd(&window);
        // The repair's search of the record index waits behind this job.
        QSemaphore release;
        struct Release {
            QSemaphore &held;
            ~Release() { held.release(); }
        } releaseOnExit{release};
        std::atomic<bool> holding{false};
        DataBaseWrap *local = DataBaseWrap::getSqlDB(QStringLiteral("Local"));
        local->postSqlexec([&](kvDataBase *) {
            holding = true;
            release.tryAcquire(1, kvtest::deadlineMs(kHoldMs));
        });
        ASSERT_TRUE(kvtest::waitUntil([&] { return holding.load(); }, kStartWaitMs));
        services.initServices();
        ASSERT_TRUE(kvtest::waitUntil([&] { return services.servicesReady(); }, kStartWaitMs));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_FALSE(window.getServiceState());
        release.release();
        EXPECT_TRUE(kvtest::waitUntil([&] { return window.getServiceState(); }, kStartWaitMs));
        // Every job posted to the workers has run before the window and the registry go.
        for (const char *name : {"base", "Alarm", "Local"})
            DataBaseWrap::getSqlDB(QString::fromLatin1(name))->sendSqlexec([](kvDataBase *) {});
        QCoreApplication::processEvents();
        kvapplocalrec::stop();
        Model_ServiceLocator::m_pthis = nullptr;
    }
    Model_ServiceLocator::setTreeModelMaker(nullptr);
}

} // namespace
