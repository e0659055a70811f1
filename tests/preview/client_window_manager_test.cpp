// The built client on an X display that a window manager (openbox) runs,
// at a screen size other than the test display's: the main window is mapped
// and managed, and a restored full-screen grid shows its pictures. A window
// first mapped through the manager and then turned into one that bypasses it
// used to stay unmapped here, leaving a black screen after the splash.
#include "ClientUnderX.h"
#include "KvTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <X11/Xatom.h>
#include <unistd.h>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace clientx;

constexpr int kWmScreenW = 1600;
constexpr int kWmScreenH = 1000;

class ClientUnderWindowManager : public ClientUnderX {
protected:
    void SetUp() override
    {
        ClientUnderX::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            GTEST_SKIP() << "Xvfb or openbox missing (scripts/setup.sh installs them)";
        // A display of its own: Xvfb picks a free number and tells it.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(kWmScreenW).arg(kWmScreenH),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ASSERT_TRUE(server.waitForStarted(kvtest::deadlineMs(kStartMs)));
        ::close(fds[1]);
        QByteArray number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number.append(c);
        ::close(fds[0]);
        ASSERT_FALSE(number.isEmpty()) << "Xvfb gave no display number";
        display = QStringLiteral(":") + QString::fromLatin1(number);
        XCloseDisplay(m_x);
        m_x = XOpenDisplay(display.toLatin1().constData());
        ASSERT_NE(m_x, nullptr) << display.toStdString();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        wm.setProcessEnvironment(env);
        wm.setProcessChannelMode(QProcess::MergedChannels);
        wm.start(QStringLiteral("openbox"), QStringList());
        ASSERT_TRUE(wm.waitForStarted(kvtest::deadlineMs(kStartMs)));
        ASSERT_TRUE(kvtest::waitUntil([&] { return wmRuns(); }, kStartMs)) << "openbox did not take the display";
    }
    void TearDown() override
    {
        ClientUnderX::TearDown();
        m_x = nullptr; // closed above
        for (QProcess *p : {&wm, &server}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(kvtest::deadlineMs(5000))) {
                    p->kill();
                    p->waitForFinished(kvtest::deadlineMs(5000));
                }
            }
        }
    }

    // The window manager has announced itself on the root window.
    bool wmRuns()
    {
        return !windowsOf(XInternAtom(m_x, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW).isEmpty();
    }
    QList<Window> windowsOf(Atom property, Atom type)
    {
        QList<Window> out;
        Atom actual = pvscreen::kXNone;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(m_x, DefaultRootWindow(m_x), property, 0, 1024, False, type, &actual, &format, &count,
                               &left, &data) == pvscreen::kXSuccess &&
            data && format == 32)
            for (unsigned long i = 0; i < count; ++i)
                out << reinterpret_cast<Window *>(data)[i];
        if (data)
            XFree(data);
        return out;
    }
    // Top-level windows the manager manages and that are mapped.
    int managedViewable()
    {
        int n = 0;
        for (Window w : windowsOf(XInternAtom(m_x, "_NET_CLIENT_LIST", False), XA_WINDOW)) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(m_x, w, &a) && a.map_state == IsViewable && a.width > 100 && a.height > 100)
                ++n;
        }
        return n;
    }
    void saveWholeScreen(const QString &name) { saveScreen(name, 0, 0, kWmScreenW, kWmScreenH); }

    QProcess server;
    QProcess wm;
};

TEST_F(ClientUnderWindowManager, the_main_window_is_mapped_and_managed)
{
    ASSERT_NO_FATAL_FAILURE(seedAndStart({}));
    const bool mapped = waitFor([&] { return managedViewable() >= 1; }, kStartMs + kPictureMs);
    saveWholeScreen(QStringLiteral("client_under_openbox.png"));
    EXPECT_TRUE(mapped) << output().right(4000).constData();
}

TEST_F(ClientUnderWindowManager, a_restored_full_screen_grid_shows_its_pictures)
{
    ASSERT_NO_FATAL_FAILURE(seedAndStart({QStringLiteral("--full-screen")}));
    const QRect first(0, 0, kWmScreenW / 2, kWmScreenH / 2);
    const QRect last(kWmScreenW / 2, kWmScreenH / 2, kWmScreenW / 2, kWmScreenH / 2 - 40);
    QString seen;
    const bool shown = waitFor([&] { return showsQuadrants(first, &seen) && showsQuadrants(last); },
                               kStartMs + kPictureMs);
    saveWholeScreen(QStringLiteral("client_full_screen_under_openbox.png"));
    EXPECT_TRUE(shown) << seen.toStdString() << "\n" << output().right(4000).constData();
}

} // namespace
