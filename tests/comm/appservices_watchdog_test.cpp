// Watchdog client: message layout in the shared segment, one instance, the
// watchdog program started once with its three arguments and found again by
// its command line, heartbeat and the stop and exit messages.
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvClock.h"
#include "KvTestSupport.h"
#include "KvWatchDogManagement.h"
#include "appservices_fixture.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSharedMemory>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// What a reader of the segment (the watchdog) sees.
QString segmentText(QSharedMemory &reader)
{
    reader.lock();
    const QByteArray bytes(static_cast<const char *>(reader.constData()), KvWatchDogManagement::kSegmentSize);
    reader.unlock();
    QDataStream in(bytes);
    QString text;
    in >> text;
    return text;
}

QList<QJsonObject> watchdogStarts(const QString &dir)
{
    QList<QJsonObject> out;
    QFile f(dir + QStringLiteral("/watchdog_starts.jsonl"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                out << QJsonDocument::fromJson(line).object();
        }
    }
    return out;
}

TEST(WatchDogMessage, feed_message_is_58_bytes_and_long_messages_are_cut_at_63)
{
    const QByteArray feed = KvWatchDogManagement::serializeMessage(QStringLiteral("FeedDog 2024-02-29 23:59:59"));
    EXPECT_EQ(feed.size(), 58);
    EXPECT_EQ(feed.left(4), QByteArray::fromHex("00000036"));
    EXPECT_EQ(feed.mid(4, 4), QByteArray("\0F\0e", 4));
    EXPECT_EQ(KvWatchDogManagement::serializeMessage(QString(29, QLatin1Char('x'))).size(), 62);
    EXPECT_EQ(KvWatchDogManagement::FeedDog(QStringLiteral("not open")), -1);
}

// The running watchdog programs whose command line names the application,
// as the client looks for them.
QList<pid_t> watchdogPids(const QString &appName)
{
    QList<pid_t> out;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const pid_t pid = pid_t(entry.toInt(&ok));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!ok || !cmdline.open(QIODevice::ReadOnly))
            continue;
        // The program (or the script an interpreter runs), then its first argument.
        const QList<QByteArray> argv = cmdline.readAll().split('\0');
        for (int i = 0; i + 1 < argv.size(); ++i) {
            if (argv.at(i).endsWith(KvWatchDogManagement::kProgramName) && argv.at(i + 1) == appName.toUtf8()) {
                out << pid;
                break;
            }
        }
    }
    return out;
}

// The watchdog program is found among all processes of the machine by the
// application name, and the segment's key is made from a file in the
// temporary folder: each case gets a name and a temporary folder of its own,
// so that runs side by side (and the client of a user) never see each
// other's watchdog or heartbeat.
class WatchDogTest : public AppInstallFixture {
protected:
    void SetUp() override
    {
        AppInstallFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_isolated = true;
        m_oldAppName = QCoreApplication::applicationName();
        m_oldTmp = qgetenv("TMPDIR");
        m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        QCoreApplication::setApplicationName(m_oldAppName + QLatin1Char('-')
                                             + QUuid::createUuid().toString(QUuid::WithoutBraces));
        qputenv("TMPDIR", m_install.root().toUtf8());
        qputenv("KV_FAKE_WATCHDOG_DIR", m_install.root().toUtf8());
        kv::setClock(&m_clock);
    }
    void TearDown() override
    {
        KvWatchDogManagement::UnInitWatchDog();
        for (const pid_t pid : watchdogPids(QCoreApplication::applicationName()))
            ::kill(pid, SIGKILL);
        kv::setClock(nullptr);
        if (m_isolated) {
            QCoreApplication::setApplicationName(m_oldAppName);
            if (m_hadTmp)
                qputenv("TMPDIR", m_oldTmp);
            else
                qunsetenv("TMPDIR");
        }
        AppInstallFixture::TearDown();
    }
    void installFakeWatchdog()
    {
        installFakeProgram("fake_watchdog.py", m_install.appDir() + QStringLiteral("/Corvix_Watchdog"));
    }

    kv::ManualClock m_clock{1709251199000LL};
    bool m_isolated = false; // SetUp gave the case its own name and temporary folder
    QString m_oldAppName;
    QByteArray m_oldTmp;
    bool m_hadTmp = false;
};

TEST_F(WatchDogTest, without_watchdog_feeds_pid_then_heartbeat_and_sends_no_stop)
{
    KvWatchDogManagement::InitWatchDog();
    KvWatchDogManagement *first = KvWatchDogManagement::GetInstance();
    ASSERT_NE(first, nullptr);
    KvWatchDogManagement::InitWatchDog();
    EXPECT_EQ(KvWatchDogManagement::GetInstance(), first);
    EXPECT_EQ(KvWatchDogManagement::CheckWatchDogProcess(), -1);

    QSharedMemory reader(QString::fromLatin1(KvWatchDogManagement::kSegmentKey));
    EXPECT_TRUE(reader.nativeKey().startsWith(m_install.root())) << "this case's own segment";
    ASSERT_TRUE(reader.attach(QSharedMemory::ReadOnly));
    EXPECT_EQ(segmentText(reader), QStringLiteral("updatePID %1").arg(QCoreApplication::applicationPid()));

    // The watchdog reads the time in Latin digits, whatever the workstation's
    // own locale writes (the Persian-locale variant of this group runs it).
    const QString feed = QStringLiteral("FeedDog ")
        + QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(m_clock.wallMs()),
                                QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    EXPECT_TRUE(kvtest::waitUntil([&] { return segmentText(reader) == feed; }, 5000)) << segmentText(reader).toStdString();

    KvWatchDogManagement::UnInitWatchDog();
    EXPECT_EQ(KvWatchDogManagement::GetInstance(), nullptr);
    EXPECT_EQ(segmentText(reader), feed) << "no watchdog runs: no stop or exit message";
    EXPECT_EQ(KvWatchDogManagement::FeedDog(QStringLiteral("late")), -1);
}

TEST_F(WatchDogTest, starts_the_watchdog_once_with_name_pid_and_log_folder_and_says_exit)
{
    installFakeWatchdog();
    KvWatchDogManagement::InitWatchDog();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !watchdogStarts(m_install.root()).isEmpty(); }, 5000));
    const QJsonObject start = watchdogStarts(m_install.root()).first();
    const QJsonArray argv = start.value("argv").toArray();
    ASSERT_EQ(argv.size(), 3);
    EXPECT_EQ(argv[0].toString(), QCoreApplication::applicationName());
    EXPECT_EQ(argv[1].toString(), QString::number(QCoreApplication::applicationPid()));
    EXPECT_FALSE(argv[2].toString().isEmpty());
    ASSERT_TRUE(kvtest::waitUntil([] { return KvWatchDogManagement::CheckWatchDogProcess() > 0; }, 5000));
    EXPECT_EQ(KvWatchDogManagement::CheckWatchDogProcess(), start.value("pid").toInt());

    // A detached start returns only once the program has been executed, so
    // a second watchdog would be among the processes by now.
    KvWatchDogManagement::GetInstance()->RunWatchdogProcess();
    EXPECT_EQ(watchdogPids(QCoreApplication::applicationName()), QList<pid_t>{pid_t(start.value("pid").toInt())});

    QSharedMemory reader(QString::fromLatin1(KvWatchDogManagement::kSegmentKey));
    ASSERT_TRUE(reader.attach(QSharedMemory::ReadOnly));
    KvWatchDogManagement::GetInstance()->StopWatchDog();
    EXPECT_FALSE(KvWatchDogManagement::GetInstance()->isFeeding());
    EXPECT_EQ(segmentText(reader), QStringLiteral("Stop WatchDog"));
    KvWatchDogManagement::UnInitWatchDog();
    EXPECT_EQ(segmentText(reader), QStringLiteral("exit"));
}

TEST_F(WatchDogTest, long_message_overwrites_only_63_bytes_of_the_segment)
{
    KvWatchDogManagement::InitWatchDog();
    QSharedMemory reader(QString::fromLatin1(KvWatchDogManagement::kSegmentKey));
    ASSERT_TRUE(reader.attach(QSharedMemory::ReadWrite));
    reader.lock();
    static_cast<char *>(reader.data())[63] = '\x5a';
    reader.unlock();
    EXPECT_EQ(KvWatchDogManagement::FeedDog(QString(40, QLatin1Char('y'))), 63);
    reader.lock();
    EXPECT_EQ(static_cast<const char *>(reader.constData())[63], '\x5a');
    reader.unlock();
}

} // namespace
