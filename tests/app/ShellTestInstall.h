#pragma once
// The installation the shell's GUI tests share, made once per program: a
// temporary program folder and home, the settings and status files in it, the
// English texts the build generates beside the client and the theme pictures.
#include "CXmlLanguage.h"
#include "GlobalArg.h"
#include "KvAppSettings.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Model_ServiceLocator.h"

namespace shelltest {

// Returns the program folder of the installation.
inline QString useTestInstall()
{
    static kvtest::TempInstall install;
    qputenv("HOME", install.homeDir().toLocal8Bit());
    if (GlobalArg::programName()->isEmpty())
        *GlobalArg::programName() = "Lumivest";
    *GlobalArg::settingConfigPath() = install.appDir() + "/lumivest.ini";
    *GlobalArg::statusConfigPath() = install.appDir() + "/statusConfig.ini";
    InitXmlLanguage(kvtest::programDir() + "/Language/ENU.xml");
    Model_ServiceLocator::kv_nLoginType = 0;
    KvAppSettings::instance();
    kvInitThemeResources();
    return install.appDir();
}

} // namespace shelltest
