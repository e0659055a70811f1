#include "MainWindow.h"

#include "GlobalArg.h"
#include "KvClock.h"
#include "KvStartup.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"

#include <QApplication>
#include <QDebug>
#include <QLabel>
#include <QThread>

namespace {
constexpr int kSplashMinimumMs = 4001;
constexpr int kSplashMaximumMs = 600000;
constexpr int kEventSliceMs = 100;
} // namespace

// The page switcher, title bar and pages come with the application shell;
// until then the window shows the client's name.
MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    const QString name = GlobalArg::programName() ? *GlobalArg::programName() : QString();
    setWindowTitle(name);
    setWindowIcon(ResFun::GetWindowIcon(QStringLiteral("app.png")));
    auto *label = new QLabel(name, this);
    label->setObjectName(QStringLiteral("MainWindowPlaceholder"));
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(1024, 768);
}

MainWindow::~MainWindow() { kvReleaseDeviceLibraries(); }

void MainWindow::WaitForSplashsreen()
{
    const qint64 start = kv::clock().monotonicMs();
    const int minimum = kv::scaledMs(kSplashMinimumMs);
    const int maximum = kv::scaledMs(kSplashMaximumMs);
    for (;;) {
        const qint64 elapsed = kv::clock().monotonicMs() - start;
        if ((getServiceState() && elapsed >= minimum) || elapsed >= maximum)
            return;
        QCoreApplication::processEvents(QEventLoop::AllEvents, kEventSliceMs);
        QThread::msleep(qMin<qint64>(10, qMax<qint64>(1, minimum - elapsed)));
    }
}

bool MainWindow::getServiceState() const
{
    return Model_ServiceLocator::m_pthis && Model_ServiceLocator::m_pthis->servicesReady();
}

void MainWindow::onShowctrl() {}

void MainWindow::showMaxReq()
{
    showMaximized();
    qInfo() << "main window shown";
}
