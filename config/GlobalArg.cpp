#include "GlobalArg.h"

#include <QGlobalStatic>

// Q_GLOBAL_STATIC gives exactly the life these values need: thread-safe
// creation on first use, destruction at exit, nullptr afterwards.
Q_GLOBAL_STATIC(QString, s_companyName)
Q_GLOBAL_STATIC(QString, s_programName)
Q_GLOBAL_STATIC(QString, s_settingConfigPath)
Q_GLOBAL_STATIC(QString, s_statusConfigPath)
Q_GLOBAL_STATIC(QString, s_windowIconPath)
Q_GLOBAL_STATIC_WITH_ARGS(int, s_supportPlayBackWnd, (0))

QString *GlobalArg::companyName() { return s_companyName(); }
QString *GlobalArg::programName() { return s_programName(); }
QString *GlobalArg::settingConfigPath() { return s_settingConfigPath(); }
QString *GlobalArg::statusConfigPath() { return s_statusConfigPath(); }
QString *GlobalArg::windowIconPath() { return s_windowIconPath(); }
int *GlobalArg::supportPlayBackWnd() { return s_supportPlayBackWnd(); }

bool isWindows32bit() { return false; }
bool is64bit() { return true; }
