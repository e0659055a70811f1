#include "RSizeWidget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QMutex>
#include <QScreen>

namespace {

constexpr double kReferenceDpi = 96.0;
constexpr int kReferenceLength = 1280;
constexpr int kReferenceCross = 800;
constexpr double kDensityMargin = 0.05;

RSizeWidget *g_instance = nullptr;
bool g_deleted = false;

// Widgets must go before the application object does.
void deleteInstance()
{
    delete g_instance;
    g_instance = nullptr;
    g_deleted = true;
}

} // namespace

RSizeWidget::RSizeWidget(QWidget *parent) : QWidget(parent) {}

RSizeWidget *RSizeWidget::getInstance()
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    if (!g_instance && !g_deleted) {
        g_instance = new RSizeWidget(nullptr);
        qAddPostRoutine(deleteInstance);
    }
    return g_instance;
}

double RSizeWidget::proposedScale(const QRect &geometry, bool portrait, double logicalDpiY)
{
    // QRect's width and height already count both edges (right - left + 1).
    const int length = portrait ? geometry.height() : geometry.width();
    const int cross = portrait ? geometry.width() : geometry.height();
    double density = logicalDpiY / kReferenceDpi;
    if (kReferenceLength * density > length)
        density = double(length) / kReferenceLength - kDensityMargin;
    return cross >= kReferenceCross && length >= kReferenceLength ? 1.0 : density;
}

double RSizeWidget::resizeWnd()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return 1.0;
    QScreen *screen = screens.first();
    const QRect r = screen->geometry();
    const Qt::ScreenOrientation orientation = screen->orientation();
    const bool portrait = orientation == Qt::PortraitOrientation || orientation == Qt::InvertedPortraitOrientation;
    const double dpiX = screen->logicalDotsPerInchX();
    const double dpiY = screen->logicalDotsPerInchY();
    qDebug() << "r:" << r << "curDpiX:" << dpiX << "curDpiY:" << dpiY << "scalX:" << dpiX / kReferenceDpi
             << "scalY:" << dpiY / kReferenceDpi;
    qInfo() << "primaryvalue:" << screen->primaryOrientation() << "orvalue:" << orientation
            << "porvalue:" << screen->nativeOrientation();
    return proposedScale(r, portrait, dpiY);
}

double RSizeWidget::scaleStep(double requested)
{
    if (requested < 0.1)
        return 1.0;
    if (requested < 1.0)
        return 0.5;
    if (requested <= 1.5)
        return 1.0;
    if (requested < 1.75)
        return 1.5;
    if (requested < 2.0)
        return 1.75;
    return 2.0;
}

QString RSizeWidget::restartCommandLine(double step)
{
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return QStringLiteral("\"") + folder + QCoreApplication::applicationName() + QStringLiteral(".exe\" ")
        + QStringLiteral("scale:%1").arg(QString::number(step));
}

void RSizeWidget::resetWnd(double scale)
{
    const double step = scaleStep(scale);
    qDebug() << "scale:" << step;
    qDebug() << "resetWnd:" << restartCommandLine(step);
}
