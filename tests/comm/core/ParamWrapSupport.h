#pragma once
// Login replies and reports for the ability wrapper tests.
#include "KvAppSettings.h"
#include "KvDevParamWrap.h"
#include "KvTestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

inline QByteArray fixtureBytes(const QString &name)
{
    QFile file(kvtest::sourceDir() + QStringLiteral("/comm/core/fixtures/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An object from a fixture; a text that is not a JSON object gives an empty one.
inline QJsonObject fixture(const QString &name)
{
    return QJsonDocument::fromJson(fixtureBytes(name)).object();
}

// Clears every edition flag the wrapper reads, before and after each test.
struct EditionReset {
    EditionReset() { clear(); }
    ~EditionReset() { clear(); }
    static void clear()
    {
        KvAppSettings *s = KvAppSettings::instance();
        s->isMirad = s->isTolva = s->isQuarn = s->isDenvar = false;
    }
};

inline void initWith(KvDevParamWrap &wrap, int devType, QJsonObject reply, bool api = false, int factory = 0)
{
    wrap.init(devType, reply, factory, api);
}
