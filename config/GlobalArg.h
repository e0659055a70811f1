#pragma once
#include <QString>

// Process-wide constants and paths of the client. Each accessor returns a
// pointer to one value that is created on first use (empty text or 0) and
// destroyed at process exit; after that the accessor returns nullptr, so code
// that may run during teardown must test the pointer before using it.
// main() fills the values before anything else reads them.
class GlobalArg
{
public:
    GlobalArg() = delete;

    // Edition string ("function-customize/company_name", default "lumivest").
    static QString *companyName();
    // Complete base name of the executable file.
    static QString *programName();
    // Executable folder + program name in lower case + ".ini".
    static QString *settingConfigPath();
    // Executable folder + "statusConfig.ini".
    static QString *statusConfigPath();
    // Executable folder + "window.png".
    static QString *windowIconPath();
    // Number of playback windows: 16, or 4 in the Mirad edition.
    static int *supportPlayBackWnd();
};

// Build constants consulted by the live-view pages.
bool isWindows32bit();
bool is64bit();
