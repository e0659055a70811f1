// Values that live until process exit answer nullptr once they are gone, so
// code running during teardown can tell. The check runs after main() returns.
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Built before main(), so destroyed after every value created during the run.
struct TeardownProbe
{
    ~TeardownProbe()
    {
        const bool gone = GlobalArg::programName() == nullptr && GlobalArg::companyName() == nullptr
            && GlobalArg::supportPlayBackWnd() == nullptr && KvAppSettingItemBase::settings() == nullptr;
        if (!gone) {
            std::fprintf(stderr, "a process-wide value was still reachable after its destruction\n");
            std::fflush(stderr);
            _exit(1);
        }
    }
} g_probe;

TEST(GlobalArgs, values_are_one_per_process_until_exit)
{
    QString *name = GlobalArg::programName();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(GlobalArg::programName(), name);
    ASSERT_NE(GlobalArg::supportPlayBackWnd(), nullptr);
    EXPECT_EQ(*GlobalArg::supportPlayBackWnd(), 0);
    *GlobalArg::companyName() = QStringLiteral("lumivest");
    *GlobalArg::settingConfigPath() = QString();
    EXPECT_NE(KvAppSettingItemBase::settings(), nullptr);
    KvAppSettingItemBase::closeSettings();
    EXPECT_FALSE(isWindows32bit());
    EXPECT_TRUE(is64bit());
}

} // namespace
