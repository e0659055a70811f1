#pragma once
// The web engine's needs in a test program, before the application object
// exists: no sandbox (tests run as root), software Quick back end offscreen,
// shared GL contexts, and a throw-away home. A program that opens pages in
// the engine holds one, made at static initialisation.
#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace kvtest {

struct WebEngineEnvironment {
    WebEngineEnvironment()
    {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QT_QUICK_BACKEND", "software");
        if (home.isValid()) {
            qputenv("HOME", home.path().toLocal8Bit());
            qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toLocal8Bit());
            qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
        }
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    QTemporaryDir home;
};

} // namespace kvtest
