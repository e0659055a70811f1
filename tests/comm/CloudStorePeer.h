#pragma once
// The fake cloud object store (fakes/fake_cloud_store.py) as a test peer, and
// the service account key pair whose public half it checks tokens with.
#include "KvTestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

namespace cloudtest {

constexpr char kBucket[] = "kv-share";

// An RSA key pair made by openssl: key.pem (owner only) and pub.pem.
class KeyPair {
public:
    KeyPair()
    {
        QProcess::execute(QStringLiteral("openssl"), {"genpkey", "-algorithm", "RSA", "-pkeyopt",
                                                      "rsa_keygen_bits:2048", "-out", privatePath()});
        QProcess::execute(QStringLiteral("openssl"), {"pkey", "-in", privatePath(), "-pubout", "-out", publicPath()});
        QFile::setPermissions(privatePath(), QFile::ReadOwner | QFile::WriteOwner);
    }
    QString privatePath() const { return m_dir.path() + QStringLiteral("/key.pem"); }
    QString publicPath() const { return m_dir.path() + QStringLiteral("/pub.pem"); }
    QByteArray privatePem() const
    {
        QFile f(privatePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};

class StorePeer {
public:
    ~StorePeer()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.closeWriteChannel();
            if (!m_proc.waitForFinished(kvtest::deadlineMs(3000))) {
                m_proc.kill();
                m_proc.waitForFinished(kvtest::deadlineMs(1000));
            }
        }
    }
    // noToken: the token endpoint refuses every grant.
    bool start(const QString &publicKeyPath, bool noToken = false)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            port = kvtest::freeLoopbackPort();
            QStringList args{kvtest::sourceDir() + QStringLiteral("/comm/fakes/fake_cloud_store.py"), "--port",
                             QString::number(port), "--out", m_out.path(), "--public-key", publicKeyPath,
                             "--bucket", kBucket};
            if (noToken)
                args << QStringLiteral("--no-token");
            m_proc.start(kvtest::systemPython(), args);
            QByteArray out;
            kvtest::waitUntil([&] {
                out += m_proc.readAllStandardOutput();
                return out.contains("READY") || m_proc.state() == QProcess::NotRunning;
            }, 10000);
            if (out.contains("READY"))
                return true;
            m_proc.kill();
            m_proc.waitForFinished(kvtest::deadlineMs(1000));
        }
        return false;
    }
    // What the store received, one object per request, oldest first.
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> list;
        QFile f(m_out.path() + QStringLiteral("/requests.jsonl"));
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : f.readAll().split('\n')) {
                if (!line.trimmed().isEmpty())
                    list << QJsonDocument::fromJson(line).object();
            }
        }
        return list;
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    quint16 port = 0;

private:
    QProcess m_proc;
    QTemporaryDir m_out;
};

} // namespace cloudtest
