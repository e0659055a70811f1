#include "CSingleApp.h"

#include "KvAppPaths.h"

#include <QDesktopWidget>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScreen>
#include <QWidget>

#include <unistd.h>

namespace kvinstance {

QString serverName(const QString &appFilePath)
{
    const QString fileName = appFilePath.mid(appFilePath.lastIndexOf(QLatin1Char('/')) + 1);
    return fileName + QLatin1Char('.') + QString::number(::getuid());
}

QLocalServer *claim(const QString &name, QObject *parent, bool *running, int connectTimeoutMs)
{
    {
        QLocalSocket socket;
        socket.connectToServer(name, QIODevice::ReadWrite);
        if (socket.waitForConnected(connectTimeoutMs)) {
            // The connection itself is the message: nothing is written.
            *running = true;
            socket.close();
            return nullptr;
        }
    }
    *running = false;
    auto *server = new QLocalServer(parent);
    // Only this user may connect to the instance socket.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name) && server->serverError() == QAbstractSocket::AddressInUseError) {
        // A name left behind by a client that ended abnormally.
        QLocalServer::removeServer(name);
        server->listen(name);
    }
    return server;
}

void bringToFront(QWidget *window)
{
    if (!window)
        return;
    QRect desktop;
    if (QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        desktop = screen->virtualGeometry();
    const QRect frame = window->geometry();
    window->move(desktop.x() + (desktop.width() - frame.width()) / 2,
                 desktop.y() + (desktop.height() - frame.height()) / 2);
    window->activateWindow();
    window->showNormal();
}

} // namespace kvinstance

CSingleApp::CSingleApp(int &argc, char **argv)
    : QApplication(argc, argv)
{
    m_localServer = kvinstance::claim(kvinstance::serverName(kv::appFilePath()), this, &isRunning);
    if (m_localServer)
        connect(m_localServer, &QLocalServer::newConnection, this, &CSingleApp::newLocalSocketConnection);
}

CSingleApp::~CSingleApp()
{
    delete m_localServer;
    m_localServer = nullptr;
}

void CSingleApp::newLocalSocketConnection()
{
    if (QLocalSocket *socket = m_localServer->nextPendingConnection())
        delete socket;
    kvinstance::bringToFront(mainWindow);
}
