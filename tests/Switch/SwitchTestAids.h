#pragma once
// Shared aids of the switch tests: the English language table and reply
// objects as the device's HTTP client delivers them.
#include "CXmlLanguage.h"
#include "KvTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace switchtest {

inline void loadLanguage()
{
    const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
    if (QFile::exists(lang) && LoadStringFromID(1).isEmpty())
        InitXmlLanguage(lang);
}

// {"htt_status": status, "data": {key: items}} plus extra data members.
inline QJsonObject reply(const char *key, const QJsonArray &items, int status = 200,
                         const QJsonObject &extra = QJsonObject())
{
    QJsonObject data = extra;
    data.insert(QLatin1String(key), items);
    return QJsonObject{{QStringLiteral("htt_status"), status}, {QStringLiteral("data"), data}};
}

} // namespace switchtest
