#pragma once
// The client's English texts and the theme's look, as the pages show them.
#include "AiTestAids.h"
#include "CXmlLanguage.h"

#include <QFile>

namespace searchtest {

inline void loadClientLook()
{
    const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
    if (QFile::exists(lang) && LoadStringFromID(1).isEmpty())
        InitXmlLanguage(lang);
    kvInitThemeResources();
    ResFun::SetCurTheme(0);
    aitest::applyThemeStyle();
}

} // namespace searchtest
