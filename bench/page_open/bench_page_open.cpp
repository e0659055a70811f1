// The first opening of the alarm configuration page in the built client, as
// an operator meets it: the client in a throw-away installation on an X
// server of its own (1600 x 1000, no window manager), logged in to the
// simulated recorder with its four channels; its home page's tile is clicked.
// Figure: how long the GUI thread did not answer from the click until the
// page is shown, measured by the window manager's ping (_NET_WM_PING), which
// the client answers from its event loop. Reference of the same run: the
// same page's first opening in an installation without devices, where the
// client builds the same widgets with no data to fill them; its silence
// grows with a slow or busy machine as the measured one does, so the ratio
// tells slower code from a slower machine. Each round opens both, in turn
// which goes first, after one opening that warms the page cache and is not
// counted. Goal: the longest silence within twice the reference's;
// the silence against 0.5 s and the ping's idle round trip are printed.
// The X server and the simulator run on processors the benchmark does not.
//
//   bench_page_open [--rounds R]
#include "BenchFrames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using kvbench::Clock;

constexpr const char *kName = "page_open";
constexpr double kShownGoalSeconds = 0.5;
constexpr const char *kGoal = "<= 2 of the page opened without devices";
constexpr int kStartSeconds = 120;
constexpr int kOpenSeconds = 120;
constexpr int kIdlePings = 50;
// The page counts as shown once its widgets are in the client's dump and
// the GUI thread answered; the dump is written every 150 ms.
constexpr double kSettleSeconds = 1.0;

struct Widget {
    QString window;
    QString cls;
    QString name;
    QRect rect;
};

// The client's widget dump (KV_TEST_GEOMETRY_FILE, app/KvTestGeometry.h).
QList<Widget> readDump(const QString &path)
{
    QList<Widget> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QStringList c = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (c.size() < 8 || (c[0] != QLatin1String("widget") && c[0] != QLatin1String("window")))
            continue;
        out << Widget{c[1], c[0] == QLatin1String("window") ? QStringLiteral("window:") + c[2] : c[2], c[3],
                      QRect(c[4].toInt(), c[5].toInt(), c[6].toInt(), c[7].toInt())};
    }
    return out;
}

bool find(const QString &path, const QString &cls, const QString &name, Widget *found)
{
    for (const Widget &w : readDump(path))
        if (w.cls == cls && (name.isEmpty() || w.name == name)) {
            if (found)
                *found = w;
            return true;
        }
    return false;
}

bool waitFor(const std::function<bool()> &pred, int seconds)
{
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        if (pred())
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Pings a client window as a window manager does and waits for its answer.
class Pinger {
public:
    bool open(const QString &display, Window window)
    {
        m_x = XOpenDisplay(display.toLatin1().constData());
        if (!m_x)
            return false;
        m_window = window;
        m_protocols = XInternAtom(m_x, "WM_PROTOCOLS", False);
        m_ping = XInternAtom(m_x, "_NET_WM_PING", False);
        // The answer goes to the root window, to whoever manages windows:
        // on this server, without a window manager, the benchmark does, and
        // passes on every map and configure request unchanged.
        XSelectInput(m_x, DefaultRootWindow(m_x), SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(m_x, False);
        return true;
    }
    ~Pinger() { close(); }
    // Before the X server ends: a connection that loses its server ends the process.
    void close()
    {
        if (m_x)
            XCloseDisplay(m_x);
        m_x = nullptr;
    }
    // Round trip in seconds; negative when no answer came within `timeout_s`.
    double ping(double timeout_s)
    {
        const long stamp = ++m_stamp;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = m_window;
        e.xclient.message_type = m_protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(m_ping);
        e.xclient.data.l[1] = stamp;
        e.xclient.data.l[2] = long(m_window);
        const auto sent = Clock::now();
        XSendEvent(m_x, m_window, False, NoEventMask, &e);
        XFlush(m_x);
        const auto end = sent + std::chrono::milliseconds(int(timeout_s * 1000));
        while (Clock::now() < end) {
            while (XPending(m_x)) {
                XEvent in{};
                XNextEvent(m_x, &in);
                if (in.type == ClientMessage && Atom(in.xclient.data.l[0]) == m_ping && in.xclient.data.l[1] == stamp)
                    return kvbench::seconds(sent, Clock::now());
                passOn(in);
            }
            QThread::usleep(500);
        }
        return -1;
    }

private:
    void passOn(const XEvent &in)
    {
        if (in.type == MapRequest) {
            XMapWindow(m_x, in.xmaprequest.window);
        } else if (in.type == ConfigureRequest) {
            const XConfigureRequestEvent &c = in.xconfigurerequest;
            XWindowChanges changes{};
            changes.x = c.x;
            changes.y = c.y;
            changes.width = c.width;
            changes.height = c.height;
            changes.border_width = c.border_width;
            changes.sibling = c.above;
            changes.stack_mode = c.detail;
            XConfigureWindow(m_x, c.window, unsigned(c.value_mask), &changes);
        }
    }

    Display *m_x = nullptr;
    Window m_window = 0;
    Atom m_protocols = 0;
    Atom m_ping = 0;
    long m_stamp = 0;
};

struct Round {
    double idle = -1;    // longest idle round trip
    double silence = -1; // longest unanswered time from the click on
    double shown = -1;   // click to page in the dump
};

// A click of the left button where an operator would click.
void xdoClick(const QString &display, const QPoint &at)
{
    QProcess click;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    click.setProcessEnvironment(env);
    click.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                                            QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    click.waitForFinished(30000);
}

int argInt(int argc, char **argv, const char *name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

// One first opening of the page; `withDevice`: the installation holds the
// simulated recorder (else none, the reference).
bool runRound(Round &r, bool withDevice)
{
    const std::string scratch = kvbench::makeScratchDir(kName);
    if (scratch.empty())
        return false;
    const QString root = QString::fromStdString(scratch);
    kvbench::Helper server = kvbench::startHelper(
        {"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"});
    kvbench::Helper sim = kvbench::startHelper({KV_BENCH_DEVSIM_SERVER, "--channels", "4"});
    kvbench::moveOffOwnProcessors(server.pid);
    kvbench::moveOffOwnProcessors(sim.pid);
    const auto cleanup = [&](QProcess *client) {
        if (client && client->state() != QProcess::NotRunning) {
            client->kill();
            client->waitForFinished(10000);
        }
        kvbench::stopHelper(sim);
        kvbench::stopHelper(server);
        kvbench::removeDir(scratch);
    };
    char user[64] = {}, password[64] = {};
    unsigned port = 0;
    if (server.pid < 0 || server.firstLine.empty() || sim.pid < 0 ||
        std::sscanf(sim.firstLine.c_str(), "devsim port %u user %63s password %63s", &port, user, password) != 3) {
        std::fprintf(stderr, "%s: the X server or the simulator did not start\n", kName);
        cleanup(nullptr);
        return false;
    }
    const QString display = QStringLiteral(":") + QString::fromStdString(server.firstLine).trimmed();
    const QString app = root + QStringLiteral("/app");
    QDir().mkpath(app);
    QDir().mkpath(root + QStringLiteral("/home"));
    kvbench::runCapture("cp -a '" + std::string(KV_BENCH_CLIENT_DIR) + "/.' '" + app.toStdString() + "/'");
    QProcess seed;
    seed.setProcessChannelMode(QProcess::MergedChannels);
    QStringList seedArgs{QStringLiteral("--app"), app, QStringLiteral("--port"), QString::number(port),
                         QStringLiteral("--user"), QString::fromLatin1(user), QStringLiteral("--password"),
                         QString::fromLatin1(password), QStringLiteral("--channels"), QStringLiteral("4"),
                         QStringLiteral("--program"), QStringLiteral(KV_BENCH_PROGRAM)};
    if (!withDevice)
        seedArgs << QStringLiteral("--no-device");
    seed.start(QStringLiteral(KV_BENCH_SEED_INSTALL), seedArgs);
    if (!seed.waitForFinished(kStartSeconds * 1000) || seed.exitCode() != 0) {
        std::fprintf(stderr, "%s: seeding failed: %s\n", kName, seed.readAll().constData());
        cleanup(nullptr);
        return false;
    }
    const QString dump = root + QStringLiteral("/geometry.txt");
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("TMPDIR"), root);
    env.insert(QStringLiteral("KV_TEST_GEOMETRY_FILE"), dump);
    client.setProcessEnvironment(env);
    client.setWorkingDirectory(app);
    client.setStandardOutputFile(root + QStringLiteral("/client.log"));
    client.setStandardErrorFile(root + QStringLiteral("/client.log"), QIODevice::Append);
    client.start(app + QStringLiteral("/") + QStringLiteral(KV_BENCH_PROGRAM), QStringList());
    // The seeded installation starts on its live view: the home tab (the
    // first tab of the title bar) shows the tiles.
    Widget home;
    Widget tile;
    Widget main;
    const auto homeTab = [&] {
        bool any = false;
        for (const Widget &w : readDump(dump))
            if (w.cls == QLatin1String("KvTab") && (!any || w.rect.x() < home.rect.x())) {
                home = w;
                any = true;
            }
        return any;
    };
    if (!client.waitForStarted(kStartSeconds * 1000) || !waitFor(homeTab, kStartSeconds) ||
        !find(dump, QStringLiteral("window:MainWindow"), QString(), &main)) {
        std::fprintf(stderr, "%s: the client's main window did not show\n", kName);
        cleanup(&client);
        return false;
    }
    // The recorder logs in and its channels arrive: let start-up settle.
    QThread::sleep(5);
    xdoClick(display, home.rect.center());
    if (!waitFor([&] { return find(dump, QStringLiteral("HomeToolButton"), QStringLiteral("m_pBtnAlarmConfig"), &tile); },
                 kStartSeconds)) {
        std::fprintf(stderr, "%s: the client's home page did not show\n", kName);
        cleanup(&client);
        return false;
    }
    Pinger pinger;
    if (!pinger.open(display, Window(main.window.toULongLong()))) {
        cleanup(&client);
        return false;
    }
    for (int i = 0; i < kIdlePings; ++i)
        r.idle = std::max(r.idle, pinger.ping(10));
    xdoClick(display, tile.rect.center());
    const auto clicked = Clock::now();
    // Ping without pause until the page shows and a while after.
    auto shownAt = Clock::time_point();
    while (kvbench::seconds(clicked, Clock::now()) < kOpenSeconds) {
        const double t = pinger.ping(kOpenSeconds);
        if (t < 0)
            break;
        r.silence = std::max(r.silence, t);
        if (shownAt == Clock::time_point() && find(dump, QStringLiteral("AlarmConfigPage"), QString(), nullptr)) {
            shownAt = Clock::now();
            r.shown = kvbench::seconds(clicked, shownAt);
        }
        if (shownAt != Clock::time_point() && kvbench::seconds(shownAt, Clock::now()) > kSettleSeconds)
            break;
    }
    pinger.close();
    cleanup(&client);
    if (r.shown < 0) {
        std::fprintf(stderr, "%s: the alarm configuration page did not show\n", kName);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kvbench::warnIfUnoptimised(kName);
    const int rounds = argInt(argc, argv, "--rounds", 3);
    struct Pair {
        Round measured;
        Round reference;
        double ratio() const { return measured.silence / reference.silence; }
    };
    std::vector<Pair> done;
    // The first client of the process meets a cold page cache (its libraries,
    // the copied installation): one opening, not counted, warms it for both sides.
    Round warm;
    if (!runRound(warm, true))
        return 1;
    for (int i = 0; i < rounds; ++i) {
        Pair p;
        const bool referenceFirst = i % 2 == 1;
        if ((referenceFirst && !runRound(p.reference, false)) || !runRound(p.measured, true)
            || (!referenceFirst && !runRound(p.reference, false)))
            return 1;
        std::printf("round %d: with the recorder: idle ping %.1f ms, longest silence %.0f ms, page shown after "
                    "%.2f s; without devices: longest silence %.0f ms, shown after %.2f s; ratio %.2f\n",
                    i + 1, p.measured.idle * 1000, p.measured.silence * 1000, p.measured.shown,
                    p.reference.silence * 1000, p.reference.shown, p.ratio());
        done.push_back(p);
    }
    std::sort(done.begin(), done.end(), [](const Pair &a, const Pair &b) { return a.ratio() < b.ratio(); });
    const Pair &median = done[done.size() / 2];
    const std::string figure = kvbench::format(
        "alarm configuration, first opening: GUI thread silent %.0f ms (without devices %.0f ms; idle ping %.1f "
        "ms), shown after %.2f s",
        median.measured.silence * 1000, median.reference.silence * 1000, median.measured.idle * 1000,
        median.measured.shown);
    const bool met = kvbench::printJudged(kName, figure, median.ratio(), kGoal);
    std::sort(done.begin(), done.end(),
              [](const Pair &a, const Pair &b) { return a.measured.silence < b.measured.silence; });
    const double silence = done[done.size() / 2].measured.silence;
    kvbench::printResult(std::string(kName) + " silence", kvbench::format("%.0f ms", silence * 1000),
                         kvbench::format("%.2f", silence / kShownGoalSeconds), "-", "-");
    return met ? 0 : 3;
}
