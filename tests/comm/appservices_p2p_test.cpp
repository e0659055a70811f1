// The P2P helper controller against a fake helper (tests/comm/fakes): the one
// JSON argument, re-login signal per start, restart with back-off, stop by
// process id, the loopback requests the fake serves, and the process utilities.
#include "GlobalArg.h"
#include "KvAppPaths.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvSmallDisk.h"
#include "KvTestSupport.h"
#include "appservices_fixture.h"
#include "kvDoublecheckPross.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include <csignal>
#include <unistd.h>

namespace {

// Builds controllers outside the singleton, one per test.
struct ControllerFactory : kvSingleton<kvDoublecheckPross> {
    static std::unique_ptr<kvDoublecheckPross> make()
    {
        return std::make_unique<kvDoublecheckPross>(token{}, nullptr);
    }
};

QList<QJsonObject> jsonLines(const QString &path)
{
    QList<QJsonObject> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            out.append(QJsonDocument::fromJson(line).object());
    }
    return out;
}

bool processRuns(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

// One HTTP/1.1 exchange on an open connection; returns status and JSON body.
struct HttpReply {
    int status = 0;
    QJsonObject body;
};

HttpReply post(QTcpSocket &socket, const QByteArray &path, const QByteArray &body)
{
    HttpReply reply;
    socket.write("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                 "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray in;
    int headerEnd = -1;
    int length = -1;
    kvtest::waitUntil([&] {
        in += socket.readAll();
        if (headerEnd < 0) {
            headerEnd = in.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return false;
            for (const QByteArray &line : in.left(headerEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toInt();
            }
            reply.status = in.mid(9, 3).toInt();
        }
        return length >= 0 && in.size() >= headerEnd + 4 + length;
    }, 5000);
    if (headerEnd >= 0 && length >= 0)
        reply.body = QJsonDocument::fromJson(in.mid(headerEnd + 4, length)).object();
    return reply;
}

class P2pHelperTest : public AppInstallFixture {
protected:
    void SetUp() override
    {
        AppInstallFixture::SetUp();
        if (HasFatalFailure())
            return;
        qputenv("KV_FAKE_HELPER_DIR", m_install.root().toUtf8());
        qunsetenv("KV_FAKE_HELPER_MODE");
        m_port = kvtest::freeLoopbackPort();
        kvDoublecheckPross::setHelperPort(m_port);
        kvDoublecheckPross::setPidFilePath(m_install.root() + QStringLiteral("/helper.pid"));
        kv::setClock(&m_clock);
    }

    void TearDown() override
    {
        kv::setClock(nullptr);
        kvDoublecheckPross::setHelperPort(kvDoublecheckPross::kDefaultHelperPort);
        kvDoublecheckPross::setPidFilePath(QString());
        AppInstallFixture::TearDown();
    }

    void installFakeHelper() { installFakeProgram("fake_p2p_helper.py", kvDoublecheckPross::helperProgramPath()); }

    QList<QJsonObject> starts() const { return jsonLines(m_install.root() + QStringLiteral("/starts.jsonl")); }
    QList<QJsonObject> requests() const { return jsonLines(m_install.root() + QStringLiteral("/requests.jsonl")); }
    bool waitStarts(int n) { return kvtest::waitUntil([&] { return starts().size() >= n; }, 10000); }

    // Connects to the fake once it listens.
    bool connectToHelper(QTcpSocket &socket)
    {
        return kvtest::waitUntil([&] {
            socket.abort();
            socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
            return socket.waitForConnected(200);
        }, 10000);
    }

    // Makes the running fake exit with `code` through its control path.
    void askHelperToExit(int code)
    {
        QTcpSocket socket;
        ASSERT_TRUE(connectToHelper(socket));
        post(socket, "/Exit?code=" + QByteArray::number(code), "{}");
    }

    quint16 m_port = 0;
    kv::ManualClock m_clock;
};

TEST_F(P2pHelperTest, starts_helper_with_one_compact_json_argument)
{
    installFakeHelper();
    auto controller = ControllerFactory::make();
    ASSERT_TRUE(waitStarts(1));
    const QJsonObject start = starts().first();
    const QJsonArray argv = start.value("argv").toArray();
    ASSERT_EQ(argv.size(), 1) << "the JSON text with blanks must stay one argument";
    const QString text = argv.first().toString();
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    EXPECT_FALSE(text.contains(QStringLiteral(": "))) << "compact encoding";
    const QJsonObject arg = QJsonDocument::fromJson(text.toUtf8()).object();
    EXPECT_TRUE(arg.value("port").isDouble());
    EXPECT_EQ(arg.value("port").toInt(), m_port);
    EXPECT_TRUE(arg.value("vv main server port").isDouble());
    EXPECT_EQ(arg.value("vv main server port").toInt(), 8000);
    EXPECT_EQ(arg.value("vv sub server port").toInt(), 8000);
    EXPECT_FALSE(arg.value("vv main server addr").toString().isEmpty());
    EXPECT_FALSE(arg.value("vv sub server addr").toString().isEmpty());
    EXPECT_FALSE(arg.value("kv iot router").toString().isEmpty());
    EXPECT_EQ(arg.value("kv iot router v1").toObject().size(), 3);
    EXPECT_EQ(start.value("pid").toInt(), controller->helperPid());
}

TEST_F(P2pHelperTest, edition_flags_choose_the_main_server_and_fourth_route)
{
    KvAppSettings neutral;
    const QJsonObject base = kvDoublecheckPross::helperArgument(&neutral, 1234);
    EXPECT_EQ(base, kvDoublecheckPross::helperArgument(nullptr, 1234));
    EXPECT_EQ(base.value("port").toInt(), 1234);

    struct Case {
        bool KvAppSettings::*flag;
        int routes;
    };
    const Case cases[] = {
        {&KvAppSettings::isTolva, 4}, {&KvAppSettings::isQuarn, 3}, {&KvAppSettings::isMirad, 3},
        {&KvAppSettings::isSorvik, 3}, {&KvAppSettings::isDenvar, 3}, {&KvAppSettings::isKestrin, 3},
        {&KvAppSettings::isRavolt, 3}, {&KvAppSettings::isNuvix, 3}, {&KvAppSettings::isPadrim, 3},
        {&KvAppSettings::isWyndle, 3},
    };
    QSet<QString> hosts{base.value("vv main server addr").toString()};
    for (const Case &c : cases) {
        KvAppSettings settings;
        settings.*c.flag = true;
        const QJsonObject arg = kvDoublecheckPross::helperArgument(&settings, 1234);
        hosts.insert(arg.value("vv main server addr").toString());
        EXPECT_EQ(arg.value("kv iot router v1").toObject().size(), c.routes);
        EXPECT_EQ(arg.value("vv sub server addr"), base.value("vv sub server addr"));
        EXPECT_EQ(arg.value("kv iot router"), base.value("kv iot router"));
    }
    EXPECT_EQ(hosts.size(), 11) << "each of the ten editions has its own main host";

    KvAppSettings other;
    other.isHarlen = true;
    EXPECT_EQ(kvDoublecheckPross::helperArgument(&other, 1234), base);
}

TEST_F(P2pHelperTest, start_while_running_starts_nothing_and_each_start_signals_once)
{
    installFakeHelper();
    auto controller = ControllerFactory::make();
    int relogins = 0;
    // A device reconnects with a unique connection: once, however often it logged in.
    QObject device;
    for (int login = 0; login < 3; ++login) {
        QObject::disconnect(controller.get(), &kvDoublecheckPross::sendResetLoginP2PSig, &device, nullptr);
        QObject::connect(controller.get(), &kvDoublecheckPross::sendResetLoginP2PSig, &device, [&] { ++relogins; });
    }
    controller->StartPross();
    ASSERT_TRUE(waitStarts(1));
    ASSERT_TRUE(kvtest::waitUntil([&] { return controller->helperState() == QProcess::Running; }, 5000));
    controller->StartPross();
    controller->StartPross();
    QTcpSocket socket;
    ASSERT_TRUE(connectToHelper(socket));
    EXPECT_EQ(starts().size(), 1);
    EXPECT_EQ(relogins, 1);
    const qint64 firstPid = controller->helperPid();
    askHelperToExit(0);
    ASSERT_TRUE(waitStarts(2)) << "an exit with code 0 restarts like a crash";
    ASSERT_TRUE(kvtest::waitUntil([&] { return controller->helperState() == QProcess::Running; }, 5000));
    EXPECT_NE(controller->helperPid(), firstPid);
    EXPECT_EQ(relogins, 2);
}

TEST_F(P2pHelperTest, crashing_helper_restarts_at_once_then_backs_off_until_it_runs_stably)
{
    installFakeHelper();
    auto controller = ControllerFactory::make();
    ASSERT_TRUE(waitStarts(1));

    // First exit soon after the start: at once.
    ASSERT_TRUE(kvtest::waitUntil([&] { return processRuns(controller->helperPid()); }, 5000));
    ASSERT_EQ(::kill(pid_t(controller->helperPid()), SIGKILL), 0);
    ASSERT_TRUE(waitStarts(2));

    // Second quick exit: the restart waits (1 s unscaled).
    askHelperToExit(3);
    ASSERT_TRUE(kvtest::waitUntil([&] { return controller->pendingRestartDelayMs() > 0; }, 5000));
    EXPECT_EQ(controller->pendingRestartDelayMs(), kv::scaledMs(1000));
    EXPECT_EQ(controller->helperState(), QProcess::NotRunning);
    ASSERT_TRUE(waitStarts(3));

    // A helper that ran long enough counts as healthy again: at once.
    ASSERT_TRUE(kvtest::waitUntil([&] { return controller->helperState() == QProcess::Running; }, 5000));
    m_clock.advanceMs(kvDoublecheckPross::kStableRunMs);
    askHelperToExit(0);
    ASSERT_TRUE(waitStarts(4));
    EXPECT_EQ(controller->pendingRestartDelayMs(), -1);
}

// The helper's output is never read: kept in a pipe, this process would hold
// all of it in memory for as long as the helper runs.
TEST_F(P2pHelperTest, helper_output_goes_to_the_null_device_so_none_piles_up_unread)
{
    installFakeHelper();
    auto controller = ControllerFactory::make();
    ASSERT_TRUE(waitStarts(1));
    ASSERT_TRUE(kvtest::waitUntil([&] { return controller->helperState() == QProcess::Running; }, 5000));
    const QString fds = QStringLiteral("/proc/%1/fd/").arg(controller->helperPid());
    for (const char *fd : {"1", "2"})
        EXPECT_EQ(QFile::symLinkTarget(fds + QLatin1String(fd)), QStringLiteral("/dev/null")) << "fd " << fd;
}

TEST(P2pHelperPolicy, restart_delay_grows_and_is_capped)
{
    const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 1000}, {3, 2000}, {4, 4000},
                                         {6, 16000}, {7, 30000}, {40, 30000}};
    for (const auto &c : cases)
        EXPECT_EQ(kvDoublecheckPross::restartDelayMs(c.first), c.second) << c.first;
}

TEST_F(P2pHelperTest, stop_ends_only_our_helper_and_outside_kill_restarts_nothing)
{
    installFakeHelper();
    // Another process of the same name (not ours) must survive.
    QProcess bystander;
    bystander.start(kvtest::systemPython(), {QStringLiteral("-c"), QStringLiteral("import time; time.sleep(60)")});
    ASSERT_TRUE(bystander.waitForStarted(kvtest::deadlineMs(5000)));

    auto controller = ControllerFactory::make();
    ASSERT_TRUE(waitStarts(1));
    ASSERT_TRUE(kvtest::waitUntil([&] { return controller->helperState() == QProcess::Running; }, 5000));
    const qint64 pid = controller->helperPid();
    int relogins = 0;
    QObject::connect(controller.get(), &kvDoublecheckPross::sendResetLoginP2PSig, [&] { ++relogins; });

    controller->ExitCurP2pPross();
    EXPECT_EQ(controller->helperState(), QProcess::NotRunning);
    EXPECT_FALSE(processRuns(pid));
    EXPECT_FALSE(QFile::exists(kvDoublecheckPross::pidFilePath()));
    EXPECT_EQ(bystander.state(), QProcess::Running);

    // Started again after the stop: its exit is no longer watched.
    controller->StartPross();
    ASSERT_TRUE(waitStarts(2));
    ASSERT_TRUE(kvtest::waitUntil([&] { return processRuns(controller->helperPid()); }, 5000));
    ::kill(pid_t(controller->helperPid()), SIGKILL);
    ASSERT_TRUE(kvtest::waitUntil([&] { return controller->helperState() == QProcess::NotRunning; }, 5000));
    kvtest::waitUntil([] { return false; }, 300);
    EXPECT_EQ(starts().size(), 2);
    EXPECT_EQ(relogins, 0);
    bystander.kill();
    bystander.waitForFinished(kvtest::deadlineMs(3000));
}

TEST_F(P2pHelperTest, missing_program_stays_stopped_until_the_next_start)
{
    QFile::remove(kvDoublecheckPross::helperProgramPath());
    auto controller = ControllerFactory::make();
    ASSERT_TRUE(kvtest::waitUntil([&] { return controller->helperState() == QProcess::NotRunning; }, 5000));
    kvtest::waitUntil([] { return false; }, 200);
    EXPECT_EQ(controller->pendingRestartDelayMs(), -1);
    EXPECT_TRUE(starts().isEmpty());

    installFakeHelper();
    controller->StartPross();
    EXPECT_TRUE(waitStarts(1));
}

TEST_F(P2pHelperTest, leftover_helper_of_an_earlier_run_is_ended_by_its_recorded_id)
{
    installFakeHelper();
    qint64 stalePid = 0;
    {
        // An earlier run that never stopped its helper (a crash of the client).
        QProcess earlier;
        earlier.setProgram(kvDoublecheckPross::helperProgramPath());
        earlier.setArguments({QStringLiteral("{\"port\":%1}").arg(kvtest::freeLoopbackPort())});
        ASSERT_TRUE(earlier.startDetached(&stalePid));
    }
    ASSERT_TRUE(waitStarts(1));
    QFile pidFile(kvDoublecheckPross::pidFilePath());
    ASSERT_TRUE(pidFile.open(QIODevice::WriteOnly));
    pidFile.write(QByteArray::number(stalePid));
    pidFile.close();

    auto controller = ControllerFactory::make();
    EXPECT_TRUE(kvtest::waitUntil([&] { return !processRuns(stalePid); }, 6000));
    ASSERT_TRUE(waitStarts(2));
    controller->ExitCurP2pPross();
}

// The id of the helper is recorded whole or not at all: on a disk that
// takes no more bytes no empty or cut file is left in its place (which would
// name no process, and hide that nothing was recorded). With room again the
// next start records the helper's id, which a run after a crash reads to
// end that helper.
TEST_F(P2pHelperTest, the_helpers_id_on_a_full_disk_leaves_no_empty_file_and_is_recorded_once_there_is_room)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    installFakeHelper();
    const QString disk = m_install.root() + QStringLiteral("/small");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 1 << 20, &error)) << error.toStdString();
    kvDoublecheckPross::setPidFilePath(disk + QStringLiteral("/helper.pid"));
    ASSERT_TRUE(kvtest::fillDisk(disk, 0));

    auto controller = ControllerFactory::make();
    ASSERT_TRUE(waitStarts(1));
    ASSERT_TRUE(kvtest::waitUntil([&] { return controller->helperState() == QProcess::Running; }, 5000));
    EXPECT_FALSE(QFileInfo::exists(kvDoublecheckPross::pidFilePath()));
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral(".filler")});
    controller->ExitCurP2pPross();

    ASSERT_TRUE(QFile::remove(disk + QStringLiteral("/.filler")));
    controller->StartPross();
    ASSERT_TRUE(waitStarts(2));
    ASSERT_TRUE(kvtest::waitUntil([&] { return controller->helperState() == QProcess::Running; }, 5000));
    const qint64 pid = controller->helperPid();
    QFile recorded(kvDoublecheckPross::pidFilePath());
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    EXPECT_EQ(recorded.readAll(), QByteArray::number(pid));
    recorded.close();
    controller->ExitCurP2pPross();
}

TEST_F(P2pHelperTest, recorded_id_of_an_unrelated_process_is_left_alone)
{
    QProcess other;
    other.start(kvtest::systemPython(), {QStringLiteral("-c"), QStringLiteral("import time; time.sleep(60)")});
    ASSERT_TRUE(other.waitForStarted(kvtest::deadlineMs(5000)));
    EXPECT_FALSE(ProcessManager::killProcessById(other.processId(), kvDoublecheckPross::helperProgramPath()));
    EXPECT_FALSE(ProcessManager::killProcessById(0, kvDoublecheckPross::helperProgramPath()));
    EXPECT_FALSE(ProcessManager::killProcessById(qint64(::getpid()), QCoreApplication::applicationFilePath()));
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished(kvtest::deadlineMs(3000));
}

TEST_F(P2pHelperTest, fake_helper_serves_the_loopback_requests)
{
    installFakeHelper();
    auto controller = ControllerFactory::make();
    QTcpSocket socket;
    ASSERT_TRUE(connectToHelper(socket));

    HttpReply check = post(socket, "/Check", R"({"ip or id":"192.168.1.20","web port":80,"p2p type":"ip"})");
    EXPECT_EQ(check.status, 200);
    EXPECT_EQ(check.body.value("media_port").toInt(), 81);

    const QByteArray startBody = R"({"ip or id":"KV12345","web port":80,"p2p alone":false,)"
                                 R"("log_msg":"log_msg","p2p type":"vv","protocol":"http"})";
    HttpReply started = post(socket, "/StartP2P", startBody);
    EXPECT_EQ(started.status, 200);
    EXPECT_EQ(started.body.value("type").toString(), QStringLiteral("p2p_result"));
    const int seq = started.body.value("p2p_seq").toInt();
    EXPECT_GT(seq, 0);
    // The event stream continues on the same connection.
    HttpReply event = post(socket, "/EventCheck", startBody);
    EXPECT_EQ(event.body.value("type").toString(), QStringLiteral("heartbeat"));

    HttpReply stopped = post(socket, "/StopP2P",
                             QStringLiteral(R"({"p2p_seq":%1,"p2p_type":"vv","log_msg":"log_msg"})").arg(seq).toUtf8());
    EXPECT_EQ(stopped.body.value("result").toString(), QStringLiteral("success"));
    HttpReply again = post(socket, "/StopP2P", R"({"p2p_seq":999,"p2p_type":"vv","log_msg":"log_msg"})");
    EXPECT_EQ(again.body.value("result").toString(), QStringLiteral("unknown p2p_seq"));
    EXPECT_EQ(post(socket, "/Stop", "{}").status, 200);
    EXPECT_EQ(post(socket, "/Check", "{not json").status, 400);
    EXPECT_EQ(post(socket, "/Nowhere", "{}").status, 404);
    EXPECT_EQ(requests().size(), 8);
    controller->ExitCurP2pPross();
}

TEST(ProcessManagerTest, execute_command_returns_output_then_errors_cut_at_nul)
{
    const QString out = ProcessManager::executeCommand(
        kvtest::systemPython(),
        {QStringLiteral("-c"),
         QStringLiteral("import sys; sys.stdout.write('out;'); sys.stdout.flush(); sys.stderr.write('err\\0tail')")});
    EXPECT_EQ(out, QStringLiteral("out;err"));
    EXPECT_EQ(ProcessManager::executeCommand(QStringLiteral("/nonexistent/program"), {}), QString());
}

} // namespace
