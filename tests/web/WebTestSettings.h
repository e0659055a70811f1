#pragma once
// The client's settings file moved into a test's own folder while the
// object lives, and put back afterwards.
#include "GlobalArg.h"
#include "KvAppSettingItem.h"

#include <QString>

class ScopedSettingsFile {
public:
    explicit ScopedSettingsFile(const QString &path) : m_saved(*GlobalArg::settingConfigPath())
    {
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = path;
    }
    ~ScopedSettingsFile()
    {
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = m_saved;
    }
    ScopedSettingsFile(const ScopedSettingsFile &) = delete;
    ScopedSettingsFile &operator=(const ScopedSettingsFile &) = delete;

private:
    QString m_saved;
};
