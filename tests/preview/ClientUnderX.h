#pragma once
// The built client in a throw-away installation on the X display, against
// the device simulator that the test runs: seeding the installation,
// starting the client, reading pixels and saving parts of the screen. For
// the tests that act as an operator, the client's widget rectangles (its
// KV_TEST_GEOMETRY_FILE dump) and X input through xdotool.
#include "CXmlLanguage.h"
#include "KvClock.h"
#include "KvTestSupport.h"
#include "MediaSim.h"
#include "PreviewScreen.h"
#include "PreviewSimDevice.h"
#include "WrapperTestDevice.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace clientx {

// Programs of this build (seed_install, the client) run slower under the
// sanitizers and on a loaded machine: waits on them go through
// clientWaitMs or kvtest::programWaitMs.
constexpr int kStartMs = 60000;
constexpr int kPictureMs = 30000;
constexpr int kScreenW = 1280;
constexpr int kScreenH = 1024;
constexpr int kPaceMs = 60;

// A bound for kvtest::waitUntil on the built client: the client starts and
// redraws as slowly as a loaded machine lets it, so the bound grows with the
// machine's load (kvtest::machineLoadFactor), and waitUntil adds the
// configured slowdown.
inline int clientWaitMs(int ms) { return ms * kvtest::machineLoadFactor(); }

// One line of the client's geometry dump.
struct Item {
    QString kind; // "window", "widget", "row", "column", "tab", "action" or "shown"
    QString window; // for "shown": how many times
    QString cls;
    QString name;
    QRect rect;
    QString text;
    QString icon; // for "row": its icon's key; for "column": its number in the model
    // For "widget": the part of `rect` that scroll areas around it show.
    QRect inView;
};

class ClientUnderX : public ::testing::Test {
protected:
    // The size of the client's display.
    virtual QSize screenSize() const { return QSize(kScreenW, kScreenH); }

    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            GTEST_SKIP() << "Xvfb missing (scripts/setup.sh installs it)";
        // The client gets a display of its own: the suite's other groups put
        // their windows on the shared one, where they would cover the
        // client's pixels and take its keyboard focus.
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_TRUE(install.isValid());
        ASSERT_TRUE(QFileInfo(install.programPath()).isExecutable());
        frames = devsim::load_video_fixture(devsim::fixture_path("quadrants.h264"), false, 320, 240);
        ASSERT_EQ(frames.size(), 10u);
        media.set_live_pace_us(devsim::fixture_frame_interval_us);
        media.script_live(frames, 1 << 20);
        device.login_json(); // starts the simulator with the test account
    }
    void TearDown() override
    {
        // A failed case says whether the client was still running, and
        // how it ended when not: a crash shows in no assertion of its own.
        if (HasFailure() && !client.program().isEmpty()) {
            output();
            if (client.state() == QProcess::NotRunning)
                ADD_FAILURE() << "the client had ended: "
                              << (client.exitStatus() == QProcess::CrashExit ? "crashed" : "exited")
                              << ", code " << client.exitCode() << "; its last output:\n"
                              << clientOut.right(6000).constData();
            else
                std::cerr << "the client still ran; its last output:\n" << clientOut.right(3000).constData() << '\n';
        }
        if (client.state() != QProcess::NotRunning) {
            client.kill();
            client.waitForFinished(kvtest::deadlineMs(5000));
        }
        media.stop();
        if (m_x)
            XCloseDisplay(m_x);
        m_x = nullptr;
        kvtest::stopProcess(server);
    }

    // Starts Xvfb at screenSize(); it picks a free display number and tells it.
    void startServer()
    {
        QString why;
        ASSERT_TRUE(kvtest::startXServer(server, screenSize().width(), screenSize().height(), &display, &why))
            << why.toStdString();
        m_x = XOpenDisplay(display.toLatin1().constData());
        ASSERT_NE(m_x, nullptr) << display.toStdString();
    }
    // The X display the client is started on.
    QString display;

    pvscreen::Rgb pixel(int x, int y) { return pvscreen::rootPixel(m_x, x, y); }
    pvscreen::Rgb pixel(const QPoint &p) { return pixel(p.x(), p.y()); }
    // A part of the screen into the test pictures.
    void saveScreen(const QString &name, int x, int y, int w, int h)
    {
        const QImage shot = grabRect(QRect(x, y, w, h));
        if (!shot.isNull())
            shot.save(kvtest::pictureDir() + QLatin1Char('/') + name);
    }
    void saveScreen(const QString &name) { saveScreen(name, 0, 0, kScreenW, kScreenH); }
    // A part of the screen as an image.
    QImage grabRect(const QRect &r)
    {
        QImage shot(r.width(), r.height(), QImage::Format_RGB32);
        XImage *img = XGetImage(m_x, DefaultRootWindow(m_x), r.x(), r.y(), unsigned(r.width()), unsigned(r.height()),
                                AllPlanes, ZPixmap);
        if (!img)
            return QImage();
        for (int j = 0; j < r.height(); ++j)
            for (int i = 0; i < r.width(); ++i)
                shot.setPixel(i, j, QRgb(XGetPixel(img, i, j)) | 0xff000000u);
        XDestroyImage(img);
        return shot;
    }

    // Seeds the installation with the simulated recorder and a live view
    // (`extra`: more options of seed_install).
    void seed(const QStringList &extra)
    {
        QProcess seed;
        seed.setProcessChannelMode(QProcess::MergedChannels);
        seed.start(QCoreApplication::applicationDirPath() + QStringLiteral("/seed_install"),
                   QStringList{QStringLiteral("--app"), install.appDir(), QStringLiteral("--port"),
                               QString::number(device.sim().port()), QStringLiteral("--user"),
                               QString::fromLatin1(kvwraptest::WrapperTestDevice::user()), QStringLiteral("--password"),
                               QString::fromLatin1(kvwraptest::WrapperTestDevice::password()),
                               QStringLiteral("--program"), kvtest::programName()} +
                       extra);
        ASSERT_TRUE(seed.waitForFinished(kvtest::programWaitMs(kStartMs)));
        const QByteArray seeded = seed.readAll();
        ASSERT_EQ(seed.exitCode(), 0) << seeded.constData();
        ASSERT_TRUE(seeded.contains("seeded device")) << seeded.constData();
    }
    // Starts the client in the installation; it writes its geometry dump.
    void start()
    {
        clientOut.clear();
        QFile::remove(geometryPath());
        QProcessEnvironment env = install.environment();
        env.insert(QStringLiteral("TMPDIR"), install.root());
        env.insert(QStringLiteral("KV_TEST_GEOMETRY_FILE"), geometryPath());
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        client.setProcessEnvironment(env);
        client.setWorkingDirectory(install.appDir());
        client.setProcessChannelMode(QProcess::MergedChannels);
        // KV_TEST_CLIENT_GDB=1 runs the client under gdb, whose stack
        // traces of a crash land in the client's output.
        if (qEnvironmentVariableIsSet("KV_TEST_CLIENT_GDB"))
            client.start(QStringLiteral("gdb"), {QStringLiteral("-batch"), QStringLiteral("-ex"), QStringLiteral("run"),
                                                 QStringLiteral("-ex"), QStringLiteral("thread apply all bt 25"),
                                                 QStringLiteral("--args"), install.programPath()});
        else
            client.start(install.programPath(), QStringList());
        ASSERT_TRUE(client.waitForStarted(kvtest::programWaitMs(kStartMs)));
    }
    void seedAndStart(const QStringList &extra)
    {
        ASSERT_NO_FATAL_FAILURE(seed(extra));
        ASSERT_NO_FATAL_FAILURE(start());
    }
    // The client's output so far (for failure messages).
    const QByteArray &output()
    {
        clientOut.append(client.readAll());
        return clientOut;
    }
    bool running() { return output(), client.state() == QProcess::Running; }
    // Polls `pred` until it holds or the client ends, within `ms`. The
    // answer is the poll's own: asking again could meet a passing state (a
    // database the client is writing, a window being redrawn).
    bool waitFor(const std::function<bool()> &pred, int ms = kPictureMs)
    {
        bool held = false;
        kvtest::waitUntil(
            [&] {
                if (!running())
                    return true;
                held = pred();
                return held;
            },
            clientWaitMs(ms));
        return held && running();
    }

    // ---- the client's geometry dump ----

    QString geometryPath() const { return install.root() + QStringLiteral("/geometry.txt"); }
    QList<Item> items() const
    {
        QList<Item> out;
        QFile f(geometryPath());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QStringList c = QString::fromUtf8(line).split(QLatin1Char('\t'));
            if (c.size() < 8)
                continue;
            Item item{c[0], c[1], c[2], c[3], QRect(c[4].toInt(), c[5].toInt(), c[6].toInt(), c[7].toInt()),
                      c.value(8), c.value(9), QRect()};
            const QStringList view = c.value(9).split(QLatin1Char(','));
            item.inView = item.kind == QLatin1String("widget") && view.size() == 4
                              ? QRect(view[0].toInt(), view[1].toInt(), view[2].toInt(), view[3].toInt())
                              : item.rect;
            out << item;
        }
        return out;
    }
    QList<Item> items(const std::function<bool(const Item &)> &pred) const
    {
        QList<Item> out;
        for (const Item &i : items())
            if (pred(i))
                out << i;
        return out;
    }
    // The first item that `pred` accepts, waiting for it to show.
    bool waitForItem(const std::function<bool(const Item &)> &pred, Item *found, int ms = kPictureMs)
    {
        return waitFor(
            [&] {
                const QList<Item> all = items(pred);
                if (all.isEmpty())
                    return false;
                *found = all.first();
                return true;
            },
            ms);
    }
    // How many times a top-level window of class `cls` was shown since the
    // client started (a message may close again before a dump lists it);
    // `labels` gets its label texts of the last time.
    int timesShown(const QString &cls, QString *labels = nullptr) const
    {
        for (const Item &i : items())
            if (i.kind == QLatin1String("shown") && i.cls == cls) {
                if (labels)
                    *labels = i.text;
                return i.window.toInt();
            }
        return 0;
    }
    // The top-level window that holds a widget of class `cls`.
    QString windowOf(const QString &cls) const
    {
        for (const Item &i : items())
            if (i.kind == QLatin1String("widget") && i.cls == cls)
                return i.window;
        return QString();
    }
    // The live windows of the grid in the main window, top to bottom, left to right.
    QList<QRect> gridWindows() const
    {
        const QString main = windowOf(QStringLiteral("KvPreview"));
        QList<QRect> out;
        for (const Item &i : items())
            if (i.window == main && i.cls == QLatin1String("PreviewVideoFrame"))
                out << i.rect;
        std::sort(out.begin(), out.end(), [](const QRect &a, const QRect &b) {
            return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
        });
        return out;
    }
    // The pointer over a live cell brings up its control bar along the
    // cell's bottom; the snapshot is its first (leftmost) button. The bar
    // centres its buttons and gains some as the device's abilities arrive,
    // so callers look it up again for every try.
    bool snapshotButton(const QRect &cell, QRect *button) const
    {
        constexpr int kBarHeight = 30;
        const QList<Item> buttons = items([&](const Item &i) {
            return i.kind == QLatin1String("widget") && i.cls == QLatin1String("KvClientSvgPushBtn") &&
                   cell.contains(i.rect.center()) && i.rect.center().y() > cell.bottom() - kBarHeight;
        });
        if (buttons.isEmpty())
            return false;
        *button = std::min_element(buttons.begin(), buttons.end(), [](const Item &a, const Item &b) {
                      return a.rect.left() < b.rect.left();
                  })->rect;
        return true;
    }
    // The four quadrant colours of the fixture at the quarter points of `r`.
    bool showsQuadrants(const QRect &r, QString *seen = nullptr)
    {
        bool all = true;
        QString text;
        for (int q = 0; q < 4; ++q) {
            const pvscreen::Rgb c = pixel(r.left() + r.width() / 4 + (q % 2) * r.width() / 2,
                                          r.top() + r.height() / 4 + (q / 2) * r.height() / 2);
            text += QStringLiteral("(%1,%2,%3) ").arg(c.r).arg(c.g).arg(c.b);
            all = all && pvscreen::near(c, pvscreen::kQuadrants[q]);
        }
        if (seen)
            *seen = text;
        return all;
    }

    // ---- X input as an operator gives it ----

    bool xdo(const QStringList &args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // Input goes to the display the client runs on.
        if (!display.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), display);
            p.setProcessEnvironment(env);
        }
        p.start(QStringLiteral("xdotool"), args);
        const bool ok = p.waitForFinished(kvtest::programWaitMs(kStartMs)) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!ok)
            ADD_FAILURE() << "xdotool " << args.join(QLatin1Char(' ')).toStdString() << ": " << p.readAll().constData();
        return ok;
    }
    // The pointer to `p`, once it is there. xdotool's wait for the move
    // (--sync) waits its own fixed 15 s when the pointer is there already:
    // no move is asked then.
    bool moveTo(const QPoint &p)
    {
        if (pointer() == p)
            return true;
        return xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()), QString::number(p.y())});
    }
    // Where the pointer is on the screen; (-1, -1) when it cannot be told.
    QPoint pointer()
    {
        Window root = 0;
        Window child = 0;
        int rootX = -1;
        int rootY = -1;
        int x = 0;
        int y = 0;
        unsigned mask = 0;
        if (!m_x || !XQueryPointer(m_x, DefaultRootWindow(m_x), &root, &child, &rootX, &rootY, &x, &y, &mask))
            return QPoint(-1, -1);
        return QPoint(rootX, rootY);
    }
    bool click(const QPoint &p) { return moveTo(p) && xdo({QStringLiteral("click"), QStringLiteral("1")}); }
    bool doubleClick(const QPoint &p)
    {
        return moveTo(p) && xdo({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                 QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    }
    // Input at a hand's pace: the client's drag loop reads the pointer's
    // moves one by one. Not a wait for a result.
    void pace() { kvtest::waitUntil([] { return false; }, kPaceMs); }
    // Presses at `from`, moves in steps (the first just past the drag
    // distance) and releases at `to`.
    bool drag(const QPoint &from, const QPoint &to)
    {
        constexpr int kSteps = 8;
        constexpr int kPastDragDistance = 12;
        if (!moveTo(from) || !xdo({QStringLiteral("mousedown"), QStringLiteral("1")}))
            return false;
        pace();
        QList<QPoint> path{from + QPoint(kPastDragDistance, 0)};
        for (int s = 1; s <= kSteps; ++s)
            path << from + (to - from) * s / kSteps;
        path << to + QPoint(1, 1) << to;
        for (const QPoint &p : path) {
            if (!moveTo(p))
                return false;
            pace();
        }
        return xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
    }
    bool type(const QString &text)
    {
        return xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), text});
    }
    // What a window manager sends when the operator closes a window.
    void requestClose(const QString &window)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = Window(window.toULongLong());
        e.xclient.message_type = XInternAtom(m_x, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(m_x, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_x, e.xclient.window, False, NoEventMask, &e);
        XFlush(m_x);
    }

    Display *m_x = nullptr;
    kvtest::TempInstall install{true};
    kvwraptest::WrapperTestDevice device{pvsim::recorderFacts(4)};
    devsim::MediaDevice media{device.sim()};
    std::vector<devsim::Frame> frames;
    QProcess server;
    QProcess client;
    QByteArray clientOut;
};

// A client test that finds controls by their texts: the installation's
// language table is loaded while it runs.
class ClientUnderXTexts : public ClientUnderX {
protected:
    void SetUp() override
    {
        ClientUnderX::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InitXmlLanguage(install.appDir() + QStringLiteral("/Language/ENU.xml"));
    }
    void TearDown() override
    {
        UnInitXmlLanguage();
        ClientUnderX::TearDown();
    }
};

} // namespace clientx
