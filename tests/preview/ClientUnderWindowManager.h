#pragma once
// The built client on an X display of its own that a window manager
// (openbox) runs, at a screen size the test chooses: the manager's frame
// around the client's windows, its maximised state and the frame's close.
#include "ClientUnderX.h"
#include "KvTestSupport.h"

#include <QProcess>
#include <QSize>
#include <QStandardPaths>

#include <functional>
#include <iostream>

#include <X11/Xatom.h>
#include <unistd.h>

namespace clientx {

constexpr int kWmScreenW = 1600;
constexpr int kWmScreenH = 1000;
// How many times leaving full screen presses Escape before it gives up.
constexpr int kEscapeTries = 3;
// How long a new window may take to get the keyboard.
constexpr int kFrontMs = 5000;
// The source of a _NET_ACTIVE_WINDOW request: a pager or a task bar.
constexpr long kFromTaskBar = 2;

class ClientUnderWindowManager : public ClientUnderX {
protected:
    // The size of the display the window manager runs.
    QSize screenSize() const override { return QSize(kWmScreenW, kWmScreenH); }

    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            GTEST_SKIP() << "openbox missing (scripts/setup.sh installs it)";
        ClientUnderX::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        wm.setProcessEnvironment(env);
        wm.setProcessChannelMode(QProcess::MergedChannels);
        wm.start(QStringLiteral("openbox"), QStringList());
        ASSERT_TRUE(wm.waitForStarted(kvtest::programWaitMs(kStartMs)));
        ASSERT_TRUE(kvtest::waitUntil([&] { return wmRuns(); }, clientWaitMs(kStartMs))) << "openbox did not take the display";
    }
    void TearDown() override
    {
        kvtest::stopProcess(wm);
        ClientUnderX::TearDown();
    }

    // The window manager has announced itself on the root window.
    bool wmRuns()
    {
        return !windowsOf(XInternAtom(m_x, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW).isEmpty();
    }
    // The items of window `w`'s 32-bit property, up to `most` of them (Xlib
    // hands each as a long).
    QList<long> property32(Window w, Atom property, Atom type, long most)
    {
        QList<long> out;
        Atom actual = pvscreen::kXNone;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(m_x, w, property, 0, most, False, type, &actual, &format, &count, &left, &data) ==
                pvscreen::kXSuccess &&
            data && format == 32)
            for (unsigned long i = 0; i < count; ++i)
                out << reinterpret_cast<long *>(data)[i];
        if (data)
            XFree(data);
        return out;
    }
    QList<Window> windowsOf(Atom property, Atom type)
    {
        QList<Window> out;
        for (long w : property32(DefaultRootWindow(m_x), property, type, 1024))
            out << Window(w);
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
    // What the manager manages and what the client shows, for a failure's message.
    QString managedWindows()
    {
        QString out = QStringLiteral("\nmanaged:");
        for (Window w : windowsOf(XInternAtom(m_x, "_NET_CLIENT_LIST", False), XA_WINDOW)) {
            XWindowAttributes a{};
            const bool ok = XGetWindowAttributes(m_x, w, &a);
            out += QStringLiteral(" %1 (%2, %3x%4)").arg(w).arg(ok ? a.map_state : -1).arg(a.width).arg(a.height);
        }
        return out;
    }
    QString shownWindows() const
    {
        QString out = QStringLiteral("\nthe client shows:");
        for (const Item &i : items())
            if (i.kind == QLatin1String("window"))
                out += QStringLiteral(" %1 %2 (%3,%4 %5x%6)")
                           .arg(i.window, i.cls)
                           .arg(i.rect.x())
                           .arg(i.rect.y())
                           .arg(i.rect.width())
                           .arg(i.rect.height());
        return out;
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
    // The X window `id` (a client top-level) holds the keyboard: the focus
    // is on it or inside it. Keys go where the focus is, and on a loaded
    // machine the manager may give it to a new window late.
    bool holdsKeyboard(const QString &id)
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_x, &focus, &revert);
        const Window target = Window(id.toULongLong());
        while (focus != 0 && focus != PointerRoot) {
            if (focus == target)
                return true;
            Window root = 0;
            Window parent = 0;
            Window *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(m_x, focus, &root, &parent, &children, &count))
                return false;
            if (children)
                XFree(children);
            if (parent == root)
                return false;
            focus = parent;
        }
        return false;
    }
    // Brings the client's window `id` to the front with the keyboard: the
    // manager gives a new window the focus by itself, but may keep one that
    // a loaded client mapped late behind the window in use (its focus
    // stealing prevention); the operator then picks it in the task bar,
    // which asks the manager to activate it. False when it never held the
    // keyboard.
    bool toFront(const QString &id)
    {
        if (waitFor([&] { return holdsKeyboard(id); }, kFrontMs))
            return true;
        std::cout << "the window manager kept window " << id.toStdString() << " behind: picked from the task bar"
                  << std::endl;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = Window(id.toULongLong());
        e.xclient.message_type = XInternAtom(m_x, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = kFromTaskBar;
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_x, DefaultRootWindow(m_x), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(m_x);
        return waitFor([&] { return holdsKeyboard(id); }, kFrontMs);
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
        return property32(w, XInternAtom(m_x, name, False), AnyPropertyType, 64);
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

    // The client's main window out of full screen: the window, its title
    // bar and its X window.
    struct Framed {
        Item main;
        Item bar;
        Window client = 0;
    };

    // Starts the client on a full-screen grid and leaves it with Escape: the
    // grid goes back into the main window, which the manager frames with the
    // whole frame on the screen. `extra`: more options of seed_install.
    // Presses Escape until `answered` (which waits for the answer) holds,
    // kEscapeTries times at most. The key goes to the window that has the
    // focus: on a loaded machine the manager may not have given it to the
    // window meant yet, and the key is lost.
    bool escapeUntil(const std::function<bool()> &answered)
    {
        for (int tries = 0; tries < kEscapeTries; ++tries)
            if (xdo({QStringLiteral("key"), QStringLiteral("Escape")}) && answered())
                return true;
        return false;
    }

    void leaveFullScreen(Framed *out, const QStringList &extra = {})
    {
        ASSERT_NO_FATAL_FAILURE(seedAndStart(QStringList{QStringLiteral("--full-screen")} + extra));
        const QRect first(0, 0, screenSize().width() / 2, screenSize().height() / 2);
        ASSERT_TRUE(waitFor([&] { return showsQuadrants(first); }, kStartMs + kPictureMs))
            << output().right(4000).constData();
        const auto mainWindow = [](const Item &i) {
            return i.kind == QLatin1String("window") && i.cls == QLatin1String("MainWindow");
        };
        // The dump is written on the client's timer: until it shows the grid
        // as a window and the main window gone, it may still be the one from
        // before the grid left the main window.
        const auto fullScreen = [&] {
            const QList<Item> windows = items([](const Item &i) { return i.kind == QLatin1String("window"); });
            return std::any_of(windows.begin(), windows.end(), [](const Item &i) { return i.cls == QLatin1String("KvVideoScreen"); }) &&
                   std::none_of(windows.begin(), windows.end(), mainWindow);
        };
        ASSERT_TRUE(waitFor(fullScreen)) << shownWindows().toStdString();
        const bool back = escapeUntil([&] { return waitForItem(mainWindow, &out->main, kPictureMs / kEscapeTries); });
        ASSERT_TRUE(back || waitForItem(mainWindow, &out->main)) << output().right(4000).constData();
        const Window client = Window(out->main.window.toULongLong());
        out->client = client;
        QString why;
        const bool framed = waitFor([&] { return managedViewable() >= 1 && frameOnScreen(client, &why); });
        if (!framed)
            saveWholeScreen(QStringLiteral("not_framed_after_full_screen.png"));
        ASSERT_TRUE(framed) << why.toStdString() << managedWindows().toStdString() << shownWindows().toStdString();
        const QString window = out->main.window;
        ASSERT_TRUE(waitForItem([&](const Item &i) { return i.window == window && i.cls == QLatin1String("TitleBar"); },
                                &out->bar));
    }

    QProcess wm;
};

} // namespace clientx
