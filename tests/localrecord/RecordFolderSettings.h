#pragma once
// Test aid: the client's settings holding one record folder, the current one.
#include "KvAppSettingItem.h"

#include <QSettings>
#include <QString>

namespace kvtest {
inline void saveOneRecordFolder(const QString &folder)
{
    QSettings *s = KvAppSettingItemBase::settings();
    s->beginWriteArray(QStringLiteral("LocalRecordSaveMng"), 1);
    s->setArrayIndex(0);
    s->setValue(QStringLiteral("Filepath"), folder);
    s->setValue(QStringLiteral("status"), 2);
    s->endArray();
}
} // namespace kvtest
