#pragma once
// An IP speaker served by the speaker role of tests/devsim/http_peers.py and
// the device object's own login to it over HTTP (the real wrapper and network
// SDK; the test program declares KV_WRAPPER_TEST_ENVIRONMENTS()). Stopping
// the role takes the speaker away, as a speaker that loses power.
#include "DeviceIteminfo.h"
#include "KvTestSupport.h"
#include "Model_ServiceLocator.h"
#include "kvDevThread.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace spktest {

constexpr int kSpeakerLoginWaitMs = 60000;

class SpeakerLoginPeer {
public:
    ~SpeakerLoginPeer() { stop(); }

    bool start(const QString &user, const QString &password)
    {
        if (!m_dir.isValid())
            return false;
        m_proc.setProgram(kvtest::systemPython());
        m_proc.setArguments({kvtest::sourceDir() + QStringLiteral("/devsim/http_peers.py"), QStringLiteral("speaker"),
                             QStringLiteral("--user"), user, QStringLiteral("--password"), password,
                             QStringLiteral("--log"), logPath()});
        m_proc.start();
        m_port = quint16(kvtest::readFirstLine(m_proc, kSpeakerLoginWaitMs).toUInt());
        return m_port != 0;
    }
    void stop()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.kill();
            m_proc.waitForFinished(kvtest::deadlineMs(kSpeakerLoginWaitMs));
        }
    }
    // Points the device at the role and logs it in over HTTP; true once it
    // is online as an IP speaker.
    bool login(DeviceIteminfo *speaker)
    {
        speaker->m_connectStatus = 0;
        speaker->m_address = QStringLiteral("127.0.0.1");
        speaker->m_factoryType = 0;
        speaker->m_loginType = 0;
        speaker->m_loginPortType = 0;
        speaker->m_port = speaker->m_webPort = m_port;
        speaker->login(false, true, QString());
        return kvtest::waitUntil([&] { return speaker->isOnlineDev(); }, kSpeakerLoginWaitMs)
               && speaker->m_devType == 1000;
    }
    // Logs the device out before it goes (its session must not outlive it).
    // The logout hands the session's end to the device worker thread; a
    // blocking no-op job behind it returns once that end has run, so the
    // session is never destroyed while the network library is being shut
    // down or the process is exiting (which corrupts the heap).
    static void logout(DeviceIteminfo *speaker)
    {
        if (speaker && speaker->m_conn)
            speaker->logout(false, false, false, true);
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
    }
    // The request paths the role saw, in order (without their queries).
    QStringList paths() const
    {
        QStringList out;
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QString path = QJsonDocument::fromJson(line).object().value(QStringLiteral("path")).toString();
            if (!path.isEmpty())
                out << path.section(QLatin1Char('?'), 0, 0);
        }
        return out;
    }
    quint16 port() const { return m_port; }

private:
    QString logPath() const { return m_dir.filePath(QStringLiteral("speaker.log")); }

    QTemporaryDir m_dir;
    QProcess m_proc;
    quint16 m_port = 0;
};

} // namespace spktest
