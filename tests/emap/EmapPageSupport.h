#pragma once
// The theme pictures and the English texts the e-map tests need to show pages.
#include "CXmlLanguage.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"

#include <QFile>

namespace emaptest {

inline void loadThemeAndTexts()
{
    kvInitThemeResources();
    const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
    if (QFile::exists(lang) && LoadStringFromID(1).isEmpty())
        InitXmlLanguage(lang);
}

} // namespace emaptest
