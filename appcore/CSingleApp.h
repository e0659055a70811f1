#pragma once
#include <QApplication>

class QLocalServer;
class QWidget;

// The client's application object. It also makes sure that only one client
// runs per user and executable name: a second start connects to the first
// one's local socket and is ended by main(); the first brings its main window
// to the front when it notices the connection.
class CSingleApp : public QApplication {
    Q_OBJECT
public:
    CSingleApp(int &argc, char **argv);
    ~CSingleApp() override;

    // True when another client already owns the instance name.
    bool isRunning = false;
    // The window to bring to the front; set by main() once it exists.
    QWidget *mainWindow = nullptr;

private slots:
    void newLocalSocketConnection();

private:
    QLocalServer *m_localServer = nullptr;
};

// The pieces of the single-instance check, usable without an application object.
namespace kvinstance {

// Socket name for an executable: its file name, qualified by the user's id so
// that two users of one workstation do not collide.
QString serverName(const QString &appFilePath);

// Connects to an existing instance (waiting at most connectTimeoutMs). When one
// answers, returns null and sets *running. Otherwise listens under the name
// (removing a name left by a client that crashed) and returns the server.
QLocalServer *claim(const QString &name, QObject *parent, bool *running, int connectTimeoutMs = 500);

// Centres the window on the desktop, activates it and shows it normal.
void bringToFront(QWidget *window);

} // namespace kvinstance
