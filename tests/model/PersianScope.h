#pragma once
// Switches the interface language to Persian for one scope, so that dates
// show in the Persian calendar.
#include "KvAppSettingItem.h"
#include "KvDate.h"

#include <QSettings>
#include <QVariant>

class PersianScope {
public:
    PersianScope()
    {
        m_saved = KvAppSettingItemBase::settings()->value(key());
        KvAppSettingItemBase::settings()->setValue(key(), KvDate::kPersianLanguageBit);
    }
    ~PersianScope()
    {
        QSettings *s = KvAppSettingItemBase::settings();
        m_saved.isValid() ? s->setValue(key(), m_saved) : s->remove(key());
    }
    PersianScope(const PersianScope &) = delete;
    PersianScope &operator=(const PersianScope &) = delete;

private:
    static QString key() { return QStringLiteral("function-customize/LanguageCurrent"); }
    QVariant m_saved;
};
