// The built client on an X display that a window manager (openbox) runs,
// at a screen size other than the test display's: the main window is mapped
// and managed, and a restored full-screen grid shows its pictures. A window
// first mapped through the manager and then turned into one that bypasses it
// used to stay unmapped here, leaving a black screen after the splash. The
// main window's frame, whose close button is the client's only close, lies on
// the screen when the grid leaves full screen and when the window is
// maximised and restored; the frame's close asks to end the client.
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
    // The size of the display the window manager runs.
    virtual QSize screenSize() const { return QSize(kWmScreenW, kWmScreenH); }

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
                      QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screenSize().width()).arg(screenSize().height()),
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
    void saveWholeScreen(const QString &name) { saveScreen(name, 0, 0, screenSize().width(), screenSize().height()); }

    // The window the manager put around a client window: its child of the root.
    Window frameOf(Window w)
    {
        for (;;) {
            Window root = 0;
            Window parent = 0;
            Window *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(m_x, w, &root, &parent, &children, &count))
                return 0;
            if (children)
                XFree(children);
            if (parent == root || parent == 0)
                return w;
            w = parent;
        }
    }
    QRect rootRect(Window w)
    {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(m_x, w, &a))
            return QRect();
        return QRect(a.x, a.y, a.width, a.height);
    }
    QList<long> cardinals(Window w, const char *name)
    {
        QList<long> out;
        Atom actual = pvscreen::kXNone;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(m_x, w, XInternAtom(m_x, name, False), 0, 64, False, AnyPropertyType, &actual, &format,
                               &count, &left, &data) == pvscreen::kXSuccess &&
            data && format == 32)
            for (unsigned long i = 0; i < count; ++i)
                out << reinterpret_cast<long *>(data)[i];
        if (data)
            XFree(data);
        return out;
    }
    bool maximised(Window w)
    {
        const QList<long> state = cardinals(w, "_NET_WM_STATE");
        return state.contains(long(XInternAtom(m_x, "_NET_WM_STATE_MAXIMIZED_VERT", False))) &&
               state.contains(long(XInternAtom(m_x, "_NET_WM_STATE_MAXIMIZED_HORZ", False)));
    }
    // What a pager or the frame's button asks of the manager.
    void askMaximised(Window w, bool on)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(m_x, "_NET_WM_STATE", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = on ? 1 : 0;
        e.xclient.data.l[1] = long(XInternAtom(m_x, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        e.xclient.data.l[2] = long(XInternAtom(m_x, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        e.xclient.data.l[3] = 1;
        XSendEvent(m_x, DefaultRootWindow(m_x), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(m_x);
    }
    // Where the frame's close button is: at the right end of its title bar.
    QPoint closeOf(Window client)
    {
        const QRect frame = rootRect(frameOf(client));
        const int top = int(cardinals(client, "_NET_FRAME_EXTENTS").value(2));
        return QPoint(frame.right() - top / 2, frame.top() + top / 2);
    }
    // The main window is framed and the whole frame, its close button
    // included, lies on the screen: the window's smallest size gives way
    // where the screen is too small for it. `why` says how far it got.
    bool frameOnScreen(Window client, QString *why)
    {
        const QList<long> extents = cardinals(client, "_NET_FRAME_EXTENTS");
        const QRect frame = rootRect(frameOf(client));
        *why = QStringLiteral("frame %1,%2 %3x%4 extents %5")
                   .arg(frame.x())
                   .arg(frame.y())
                   .arg(frame.width())
                   .arg(frame.height())
                   .arg(QString::number(extents.value(2, -1)));
        if (extents.size() != 4 || extents.value(2) <= 0 || !frame.isValid())
            return false;
        const QRect screen(QPoint(0, 0), screenSize());
        return screen.contains(frame) && screen.contains(closeOf(client));
    }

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

// The same at the main window's smallest size (the screen leaves no room for
// the frame's bottom edge) and at a common one.
class ClientUnderWindowManagerSized : public ClientUnderWindowManager, public ::testing::WithParamInterface<QSize> {
protected:
    QSize screenSize() const override { return GetParam(); }
};

TEST_P(ClientUnderWindowManagerSized, the_frames_close_stays_on_screen_out_of_full_screen_maximised_and_restored)
{
    ASSERT_NO_FATAL_FAILURE(seedAndStart({QStringLiteral("--full-screen")}));
    const QRect first(0, 0, screenSize().width() / 2, screenSize().height() / 2);
    ASSERT_TRUE(waitFor([&] { return showsQuadrants(first); }, kStartMs + kPictureMs))
        << output().right(4000).constData();
    const QString size = QStringLiteral("_%1x%2").arg(screenSize().width()).arg(screenSize().height());
    // Escape takes the grid back into the main window, which the manager frames.
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Escape")}));
    Item main;
    ASSERT_TRUE(waitForItem([](const Item &i) { return i.kind == QLatin1String("window") && i.cls == QLatin1String("MainWindow"); },
                            &main));
    const Window client = Window(main.window.toULongLong());
    QString why;
    EXPECT_TRUE(waitFor([&] { return managedViewable() >= 1 && frameOnScreen(client, &why); })) << why.toStdString();
    Item bar;
    ASSERT_TRUE(waitForItem([&](const Item &i) { return i.window == main.window && i.cls == QLatin1String("TitleBar"); },
                            &bar));
    // The picture once the window has painted its title bar.
    waitFor([&] { return !pvscreen::near(pixel(bar.rect.center()), pvscreen::Rgb{0, 0, 0}); });
    saveWholeScreen(QStringLiteral("client_openbox_after_escape") + size + QStringLiteral(".png"));

    // A double click on the client's title bar maximises through the manager.
    ASSERT_TRUE(doubleClick(bar.rect.center()));
    EXPECT_TRUE(waitFor([&] { return maximised(client) && frameOnScreen(client, &why); })) << why.toStdString();
    saveWholeScreen(QStringLiteral("client_openbox_maximised") + size + QStringLiteral(".png"));

    // Restored by the manager (the frame's own button): still on the screen.
    askMaximised(client, false);
    EXPECT_TRUE(waitFor([&] { return !maximised(client) && frameOnScreen(client, &why); })) << why.toStdString();
    saveWholeScreen(QStringLiteral("client_openbox_restored") + size + QStringLiteral(".png"));

    // The frame's close button, at the right end of its title bar, asks
    // whether to end the client.
    const int asked = timesShown(QStringLiteral("Dialog_Base"));
    ASSERT_TRUE(click(closeOf(client)));
    QString labels;
    EXPECT_TRUE(waitFor([&] { return timesShown(QStringLiteral("Dialog_Base"), &labels) > asked; }))
        << "no close question after a click on the frame's close";
    saveWholeScreen(QStringLiteral("client_openbox_close_asked") + size + QStringLiteral(".png"));
}

// The title bar's window size presets place the window as restoring does: a
// preset larger than the screen leaves the frame, its close button and the
// client's own top right buttons on the screen.
TEST_P(ClientUnderWindowManagerSized, a_window_size_preset_keeps_the_frame_and_the_title_bar_on_screen)
{
    ASSERT_NO_FATAL_FAILURE(seedAndStart({QStringLiteral("--full-screen")}));
    const QRect first(0, 0, screenSize().width() / 2, screenSize().height() / 2);
    ASSERT_TRUE(waitFor([&] { return showsQuadrants(first); }, kStartMs + kPictureMs))
        << output().right(4000).constData();
    const QString size = QStringLiteral("_%1x%2").arg(screenSize().width()).arg(screenSize().height());
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Escape")}));
    Item main;
    ASSERT_TRUE(waitForItem([](const Item &i) { return i.kind == QLatin1String("window") && i.cls == QLatin1String("MainWindow"); },
                            &main));
    const Window client = Window(main.window.toULongLong());
    QString why;
    ASSERT_TRUE(waitFor([&] { return managedViewable() >= 1 && frameOnScreen(client, &why); })) << why.toStdString();
    Item bar;
    ASSERT_TRUE(waitForItem([&](const Item &i) { return i.window == main.window && i.cls == QLatin1String("TitleBar"); },
                            &bar));
    // The view button is the first of the bar's buttons at its right end;
    // its menu lists 1280 x 800, then 1920 x 1080.
    QList<QRect> right;
    for (const Item &i : items())
        if (i.window == main.window && i.cls == QLatin1String("KvClientSvgPushBtn") && bar.rect.contains(i.rect.center()) &&
            i.rect.center().x() > bar.rect.center().x())
            right << i.rect;
    ASSERT_FALSE(right.isEmpty());
    std::sort(right.begin(), right.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    const QList<QRect> sizes = {QRect(0, 0, 1900, 1080), QRect(0, 0, 1280, 800)};
    for (const char *step : {"1920", "1280"}) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(click(right.first().center()));
        const int downs = QLatin1String(step) == QLatin1String("1920") ? 2 : 1;
        for (int i = 0; i < downs; ++i)
            ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Down")}));
        ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Return")}));
        const QSize asked = QLatin1String(step) == QLatin1String("1920") ? QSize(1900, 1080) : QSize(1280, 800);
        const QRect screen(QPoint(0, 0), screenSize());
        // The window takes the preset where the screen has room for it, else
        // all the room there is.
        EXPECT_TRUE(waitFor([&] {
            const QRect frame = rootRect(frameOf(client));
            const bool sized = asked.width() < screen.width() ? rootRect(client).width() == asked.width()
                                                              : frame.width() == screen.width();
            return sized && frameOnScreen(client, &why);
        })) << why.toStdString();
        Item now;
        ASSERT_TRUE(waitForItem([&](const Item &i) { return i.window == main.window && i.cls == QLatin1String("TitleBar"); },
                                &now));
        EXPECT_TRUE(screen.contains(now.rect)) << now.rect.x() << "," << now.rect.y() << " " << now.rect.width();
        saveWholeScreen(QStringLiteral("client_openbox_preset_") + QLatin1String(step) + size + QStringLiteral(".png"));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ClientUnderWindowManagerSized, ::testing::Values(QSize(1600, 1000), QSize(1280, 800)),
                         [](const ::testing::TestParamInfo<QSize> &i) {
                             return std::to_string(i.param.width()) + "x" + std::to_string(i.param.height());
                         });

} // namespace
