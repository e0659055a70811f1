#include "KvDbSettings.h"

#include "GlobalArg.h"

#include <QFileInfo>
#include <QSettings>
#include <QVariant>

namespace KvDbSettings {

QString value(const char *key)
{
    const QString *path = GlobalArg::settingConfigPath();
    if (!path || path->isEmpty() || !QFileInfo::exists(*path))
        return QString();
    QSettings settings(*path, QSettings::IniFormat);
    return settings.value(QLatin1String(key)).toString();
}

} // namespace KvDbSettings
