#include "CSingleApp.h"
#include "KvTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString uniqueName(const char *tag)
{
    return QStringLiteral("kvtest-%1-%2").arg(tag).arg(QCoreApplication::applicationPid());
}

} // namespace

TEST(SingleInstance, name_is_the_executable_file_name_with_the_user_id)
{
    EXPECT_EQ(kvinstance::serverName("/opt/app/Lumivest"), "Lumivest." + QString::number(getuid()));
    EXPECT_EQ(kvinstance::serverName("/opt/app/Client.bin"), "Client.bin." + QString::number(getuid()));
}

TEST(SingleInstance, second_claim_finds_the_first)
{
    const QString name = uniqueName("pair");
    bool running = true;
    std::unique_ptr<QLocalServer> first(kvinstance::claim(name, nullptr, &running));
    ASSERT_TRUE(first);
    EXPECT_FALSE(running);
    EXPECT_TRUE(first->isListening());

    bool secondRunning = false;
    QLocalServer *second = kvinstance::claim(name, nullptr, &secondRunning);
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(secondRunning);
}

TEST(SingleInstance, different_names_run_side_by_side)
{
    bool a = true, b = true;
    std::unique_ptr<QLocalServer> one(kvinstance::claim(uniqueName("one"), nullptr, &a));
    std::unique_ptr<QLocalServer> two(kvinstance::claim(uniqueName("two"), nullptr, &b));
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(one->isListening());
    EXPECT_TRUE(two->isListening());
}

TEST(SingleInstance, stale_name_of_a_crashed_client_is_taken_over)
{
    const QString name = uniqueName("stale");
    // A socket file nobody listens on, as a crashed client leaves it.
    const QString path = QDir::tempPath() + QLatin1Char('/') + name;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = path.toLocal8Bit();
    ASSERT_LT(size_t(p.size()), sizeof(addr.sun_path));
    memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
    ::close(fd);

    bool running = true;
    std::unique_ptr<QLocalServer> server(kvinstance::claim(name, nullptr, &running, 100));
    EXPECT_FALSE(running);
    ASSERT_TRUE(server);
    EXPECT_TRUE(server->isListening());
}

TEST(SingleInstance, activation_centres_the_window_and_shows_it_normal)
{
    QWidget window;
    window.resize(400, 300);
    window.move(0, 0);
    window.showMinimized();
    kvinstance::bringToFront(&window);
    const QRect desk = window.screen()->virtualGeometry();
    EXPECT_EQ(window.x(), desk.x() + (desk.width() - 400) / 2);
    EXPECT_EQ(window.y(), desk.y() + (desk.height() - 300) / 2);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
    kvinstance::bringToFront(nullptr); // before the main window exists: nothing happens
}
