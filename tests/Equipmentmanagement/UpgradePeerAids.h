/*
 * Runs the loopback upgrade device as a child process and reads its log back as JSON objects, one
 * a line. The port is known only after Peer::start has returned true, because the process prints
 * it as its first line. Watch has to be built before the upgrade starts, since its spies record
 * only signals emitted after that.
 */
#pragma once
// The loopback upgrade device (tests/devsim/upgrade_peer.py) as a process
// of the test, and a recorder of one upgrader's results and progress.
#include "KvTestSupport.h"
#include "batchUpgrade.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>

namespace upgradetest {

constexpr int kWaitMs = 20000;
const char kPassword[] = "Upgrade#1";

// One upgrade device process.
class Peer {
public:
    bool start(const QString &dir, const QStringList &args)
    {
        // The counter is shared by all peers of the process, so two peers in one directory write
        // peer-1.log and peer-2.log.
        static int started = 0;
        logPath = dir + QStringLiteral("/peer-%1.log").arg(++started);
        proc.setProgram(kvtest::systemPython());
        proc.setArguments(QStringList{kvtest::sourceDir() + QStringLiteral("/devsim/upgrade_peer.py"), QStringLiteral("--log"),
                                      logPath, QStringLiteral("--password"), QString::fromLatin1(kPassword)} +
                          args);
        proc.start();
        // A missing or non-numeric line converts to 0, so a script that did not come up makes
        // start return false.
        port = quint16(kvtest::readFirstLine(proc, kWaitMs).toUInt());
        return port > 0;
    }
    ~Peer()
    {
        proc.kill();
        proc.waitForFinished(kvtest::deadlineMs(kWaitMs));
    }
    QList<QJsonObject> entries(const QString &pathEnd = QString()) const
    {
        QList<QJsonObject> out;
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject e = QJsonDocument::fromJson(line).object();
            // Blank or incomplete lines parse to an empty object and are skipped; an empty pathEnd
            // matches every entry.
            if (!e.isEmpty() && e.value("path").toString().endsWith(pathEnd))
                out << e;
        }
        return out;
    }
    QProcess proc;
    QString logPath;
    quint16 port = 0;
};

// Results and progress of one upgrader.
struct Watch {
    explicit Watch(KvFirmwareUpgrader *u)
        : status(u, &KvFirmwareUpgrader::upgradeStatus), progress(u, &KvFirmwareUpgrader::currentProgress)
    {
    }
    int waitResult()
    {
        // wait() looks for a further signal, so a result that has already arrived must be checked
        // for first.
        if (status.isEmpty() && !status.wait(kWaitMs))
            return -1;
        return status.first().at(1).toInt();
    }
    int lastProgress() const { return progress.isEmpty() ? -1 : progress.last().at(1).toInt(); }
    QSignalSpy status;
    QSignalSpy progress;
};

} // namespace upgradetest
