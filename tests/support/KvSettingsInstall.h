#pragma once
// The client's settings object on the settings file of a throw-away
// installation, as start-up points it there; and back to the default
// edition afterwards. Header only: the tests that use it link the settings.
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvTestSupport.h"

namespace kvtest {

inline KvAppSettings *useSettingsOf(const TempInstall &install)
{
    if (!install.isValid())
        return nullptr;
    *GlobalArg::programName() = QStringLiteral("Lumivest");
    *GlobalArg::settingConfigPath() = install.appDir() + QStringLiteral("/lumivest.ini");
    KvAppSettingItemBase::closeSettings();
    return KvAppSettings::instance();
}

// Selects an edition as start-up does.
inline void selectEdition(const char *name)
{
    if (KvAppSettings *s = KvAppSettings::instance())
        s->InitCampany(QString::fromLatin1(name), QStringLiteral("1.0.0"), false, false);
}

inline void dropSettings()
{
    selectEdition("lumivest");
    KvAppSettingItemBase::closeSettings();
}

// The settings of a throw-away installation for the life of the object, in
// which a test selects one edition after the other; the default edition
// comes back at the end.
class EditionSettings {
public:
    EditionSettings() : m_settings(useSettingsOf(m_install)) {}
    ~EditionSettings() { dropSettings(); }
    EditionSettings(const EditionSettings &) = delete;
    EditionSettings &operator=(const EditionSettings &) = delete;

    bool isValid() const { return m_settings != nullptr; }
    void select(const char *edition) const { selectEdition(edition); }

private:
    TempInstall m_install;
    KvAppSettings *m_settings = nullptr;
};

} // namespace kvtest
