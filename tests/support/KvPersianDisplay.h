#pragma once
// Shows dates in the Persian calendar while the object lives (the interface
// language setting), restoring the setting as it was afterwards.
#include "KvAppSettingItem.h"
#include "KvDate.h"

#include <QSettings>
#include <QVariant>

namespace kvtest {

class PersianDisplay {
public:
    PersianDisplay() : m_settings(KvAppSettingItemBase::settings()), m_saved(m_settings->value(key()))
    {
        m_settings->setValue(key(), KvDate::kPersianLanguageBit);
    }
    ~PersianDisplay() { m_saved.isValid() ? m_settings->setValue(key(), m_saved) : m_settings->remove(key()); }
    PersianDisplay(const PersianDisplay &) = delete;
    PersianDisplay &operator=(const PersianDisplay &) = delete;

private:
    static QString key() { return QStringLiteral("function-customize/LanguageCurrent"); }
    QSettings *m_settings;
    QVariant m_saved;
};

} // namespace kvtest
