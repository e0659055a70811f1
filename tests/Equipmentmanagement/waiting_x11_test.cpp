// The waiting sign of a manual firmware check on a real X server (the test
// runs under Xvfb on the xcb platform): when the desktop reserves bands of
// the screen (the root window's work area, as panels and docks set it), the
// sign is centred on the free area, not on the whole screen.
#include "DeviceIteminfo.h"
#include "KvDeviceOpsServices.h"
#include "KvPasswordDialogs.h"
#include "KvTestSupport.h"
#include "kvWaitingDialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int kManualCheckPending = 1;
constexpr int kProbeMs = 10;
constexpr int kWorkAreaWaitMs = 5000;

// Gives the root window a work area (x, y, width, height), or takes it away
// when area is null; the X server's other clients see it like a panel's.
bool setWorkArea(const QRect &area)
{
    QStringList args{QStringLiteral("-root")};
    if (area.isNull()) {
        args << QStringLiteral("-remove") << QStringLiteral("_NET_WORKAREA");
    } else {
        args << QStringLiteral("-f") << QStringLiteral("_NET_WORKAREA") << QStringLiteral("32c")
             << QStringLiteral("-set") << QStringLiteral("_NET_WORKAREA")
             << QStringLiteral("%1, %2, %3, %4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
    }
    return QProcess::execute(QStringLiteral("xprop"), args) == 0;
}

struct WorkAreaReset {
    ~WorkAreaReset() { setWorkArea(QRect()); }
};

WaitingDialog *shownSign()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *sign = qobject_cast<WaitingDialog *>(w))
            if (sign->isVisible())
                return sign;
    return nullptr;
}

TEST(WaitingSignX11, a_manual_firmware_checks_sign_is_centred_on_the_screens_free_area)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        GTEST_SKIP() << "needs xprop (x11-utils)";
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect full = screen->geometry();
    // A band along the top and one along the right: the free area's centre
    // lies away from the screen's.
    const QRect free(full.x(), full.y() + 100, full.width() - 300, full.height() - 100);
    WorkAreaReset reset;
    ASSERT_TRUE(setWorkArea(free));
    ASSERT_TRUE(kvtest::waitUntil([&] { return screen->availableGeometry() == free; }, kWorkAreaWaitMs))
        << "the platform never saw the work area";

    KvPasswordDialogs::install();
    DeviceIteminfo device(nullptr);
    QRect shown;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&shown] {
        if (WaitingDialog *sign = shownSign()) {
            shown = sign->frameGeometry();
            kvdeviceops::dialogs()->stopWaiting();
        }
    });
    probe.start(kProbeMs);
    // The device page's check with an answer pending: the sign waits
    // modally until it is stopped.
    device.upgradebymethod(kManualCheckPending, nullptr);
    probe.stop();

    ASSERT_TRUE(shown.isValid()) << "no waiting sign was shown";
    const QPoint freeCentre = free.topLeft() + QPoint(free.width() / 2, free.height() / 2);
    const QPoint signCentre = shown.topLeft() + QPoint(shown.width() / 2, shown.height() / 2);
    EXPECT_LE((signCentre - freeCentre).manhattanLength(), 2)
        << "sign at " << signCentre.x() << "," << signCentre.y() << "; free area's centre " << freeCentre.x() << ","
        << freeCentre.y();
}

} // namespace
