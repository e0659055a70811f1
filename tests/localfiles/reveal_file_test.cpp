// Reveal in the file browser: ShowItems of a stand-in file manager on a
// private session bus, and the opener on the folder when none answers.
#include "KvRevealFile.h"
#include "KvTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A private bus daemon; its address goes into the environment before this
// process first touches the session bus.
class PrivateBus
{
public:
    // Without forking the daemon remains a direct child, so the destructor can stop it. Its
    // address is printed to standard output, and reading that line also waits until the daemon has
    // got that far. If the start fails, the address stays empty and the test stops on it.
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(kvtest::deadlineMs(5000)))
            return;
        m_address = QString::fromUtf8(kvtest::readFirstLine(m_daemon, 5000));
    }
    ~PrivateBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished(kvtest::deadlineMs(5000));
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// A missing file reads as empty text, so this can be polled before the file exists.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(RevealFile, show_items_reaches_the_file_manager_then_the_opener_takes_over)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    QTemporaryDir dir;
    // The blanks and the # need escaping in a URL. Left as it is, # would start a fragment and cut
    // the name short; the file manager must receive a%20b%231.mp4.
    const QString file = dir.path() + QStringLiteral("/My Clips, 1/a b#1.mp4");
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile(file).open(QIODevice::WriteOnly);
    const QString record = dir.path() + QStringLiteral("/shown.txt");
    const QString openerLog = dir.path() + QStringLiteral("/opened.txt");
    // A stand-in opener that records its arguments, one per line.
    const QString opener = dir.path() + QStringLiteral("/opener.sh");
    {
        // The inner block closes the script before anything runs it, since Linux refuses to
        // execute a file that is still open for writing.
        QFile s(opener);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" + openerLog.toUtf8() + "\"; done\n");
        s.setPermissions(s.permissions() | QFileDevice::ExeOwner);
    }

    QProcess manager;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    manager.setProcessEnvironment(env);
    manager.start(kvtest::systemPython(),
                  {kvtest::sourceDir() + QStringLiteral("/localfiles/fake_file_manager.py"), record});
    // Revealing before the manager is ready would find nobody on the bus and take the opener route
    // instead.
    EXPECT_EQ(kvtest::readFirstLine(manager, 10000), QByteArray("ready")) << manager.readAllStandardError().toStdString();

    EXPECT_EQ(kv::revealFile(file, opener), kv::RevealRoute::FileManager);
    EXPECT_EQ(readText(record).trimmed(), QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded));
    EXPECT_FALSE(QFile::exists(openerLog));

    manager.terminate();
    ASSERT_TRUE(manager.waitForFinished(kvtest::deadlineMs(5000)));
    EXPECT_EQ(kv::revealFile(file, opener), kv::RevealRoute::Opener);
    ASSERT_TRUE(kvtest::waitUntil([&] { return QFile::exists(openerLog); }, 10000));
    // The log exists before its line is complete, so its appearance alone is not enough to wait
    // for.
    ASSERT_TRUE(kvtest::waitUntil([&] { return readText(openerLog).endsWith(QLatin1Char('\n')); }, 10000));
    // The opener gets exactly one argument, the folder and not the file.
    EXPECT_EQ(readText(openerLog), QFileInfo(file).absolutePath() + QStringLiteral("\n"));

    EXPECT_EQ(kv::revealFile(file, dir.path() + QStringLiteral("/no-such-opener")), kv::RevealRoute::Failed);
}

} // namespace
