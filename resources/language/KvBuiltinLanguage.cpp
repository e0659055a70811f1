#include "KvBuiltinLanguage.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE declares the init function where it is used: that must be
// the global namespace, not an unnamed one.
static void registerBuiltinLanguage() { Q_INIT_RESOURCE(kv_language_builtin); }

QString kvBuiltinEnglishFile()
{
    static std::once_flag once;
    std::call_once(once, registerBuiltinLanguage);
    return QStringLiteral(":/kv_language/ENU.xml");
}
