#pragma once
// The simulated multicast devices of tests/devsim/multicast_responder.py as a
// child process, run from a script of devices; its first output line is its
// port, and it logs every request it receives.
#include "KvTestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class MulticastResponder {
public:
    static constexpr int kStartWaitMs = 10000;

    // prefix runs the interpreter through another program (a namespace).
    MulticastResponder(const QByteArray &script, const QStringList &prefix = {}, const QStringList &extra = {})
    {
        EXPECT_TRUE(m_dir.isValid());
        QFile f(m_dir.filePath(QStringLiteral("script.json")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        QStringList args = prefix;
        args << kvtest::systemPython() << kvtest::sourceDir() + QStringLiteral("/devsim/multicast_responder.py")
             << QStringLiteral("--script") << f.fileName() << QStringLiteral("--log") << logPath() << extra;
        m_proc.setProgram(args.takeFirst());
        m_proc.setArguments(args);
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.start();
        if (m_proc.waitForReadyRead(kvtest::deadlineMs(kStartWaitMs)))
            m_port = quint16(m_proc.readLine().trimmed().toUInt());
    }
    ~MulticastResponder()
    {
        m_proc.kill();
        m_proc.waitForFinished(kvtest::deadlineMs(kStartWaitMs));
    }
    quint16 port() const { return m_port; }
    QString logPath() const { return m_dir.filePath(QStringLiteral("requests.jsonl")); }
    // The logged requests, in order; with op, only those of that operation.
    QList<QJsonObject> requests(const QString &op = QString()) const
    {
        QList<QJsonObject> out;
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value(QStringLiteral("kind")).toString() != QLatin1String("request"))
                continue;
            if (op.isEmpty() || o.value(QStringLiteral("op")).toString() == op)
                out.append(o);
        }
        return out;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_proc;
    quint16 m_port = 0;
};
