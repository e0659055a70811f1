#pragma once
// The simulated ONVIF camera of tests/onvifsim/onvif_sim.py as a child
// process on a free loopback port: configured by a JSON object, it prints its
// port first and logs every request (with the checks it made) to a file.
#include "KvTestSupport.h"
#include "onvif/onvif_client.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QXmlStreamReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

// Texts in failure messages as text (lists of them too), not as bytes.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

class OnvifSim {
public:
    static constexpr int kStartWaitMs = 15000;

    explicit OnvifSim(const QJsonObject &config, const QStringList &extra = {}, const QStringList &prefix = {})
    {
        EXPECT_TRUE(m_dir.isValid());
        // KV_ONVIF_SIM_KEEP=1 keeps the configuration and request log for a look.
        m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("KV_ONVIF_SIM_KEEP"));
        if (!m_dir.autoRemove())
            fprintf(stderr, "ONVIF simulator folder: %s\n", qPrintable(m_dir.path()));
        QFile f(m_dir.filePath(QStringLiteral("config.json")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(config).toJson());
        f.close();
        QStringList args = prefix;
        args << kvtest::systemPython() << script() << QStringLiteral("--config") << f.fileName()
             << QStringLiteral("--log") << logPath() << extra;
        // A simulator that ends before it names its port (a crash, a port it
        // could not take) is started once more; what it wrote on its error
        // stream goes into the failure message.
        QString failures;
        for (int attempt = 0; attempt < 2 && m_port == 0; ++attempt) {
            if (attempt > 0 && m_proc.state() != QProcess::NotRunning)
                break; // it runs but said nothing within the wait: no second one beside it
            start(args);
            // A loaded machine starts Python and GStreamer slowly: the wait
            // grows with the load, a hang still ends within four times it.
            m_port = quint16(kvtest::readFirstLine(m_proc, kStartWaitMs * kvtest::machineLoadFactor()).toUInt());
            if (m_port == 0)
                failures += startFailure(attempt);
        }
        EXPECT_NE(m_port, 0) << "the ONVIF simulator did not start:\n" << failures.toStdString();
    }
    ~OnvifSim()
    {
        m_proc.kill(); // by its own PID
        m_proc.waitForFinished(kvtest::deadlineMs(kStartWaitMs));
        forwardErrors();
    }
    static QString script() { return kvtest::sourceDir() + QStringLiteral("/onvifsim/onvif_sim.py"); }
    quint16 port() const { return m_port; }
    QString dir() const { return m_dir.path(); }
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
            if (o.isEmpty())
                continue;
            if (op.isEmpty() || o.value(QStringLiteral("op")).toString() == op)
                out.append(o);
        }
        return out;
    }
    // The logged records of one kind ("notify", "http", ...), in order.
    QList<QJsonObject> ofKind(const char *kind) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &o : requests())
            if (o.value(QStringLiteral("kind")).toString() == QLatin1String(kind))
                out << o;
        return out;
    }
    // Requests the simulator found malformed (element, action, order, values).
    QStringList errors() const
    {
        QStringList out;
        for (const QJsonObject &o : requests())
            if (o.contains(QStringLiteral("error")))
                out << o.value(QStringLiteral("op")).toString() + QStringLiteral(": ")
                           + o.value(QStringLiteral("error")).toString();
        return out;
    }
    // The errors as one text, for a failure message.
    std::string errorText() const { return errors().join(QLatin1Char('\n')).toStdString(); }
    // The first logged value at a path of the request's children ("StreamSetup/Stream").
    static QString value(const QJsonObject &request, const QString &path, int index = 0)
    {
        return request.value(QStringLiteral("values")).toObject().value(path).toArray().at(index).toString();
    }

    // The answer of the simulator's plain HTTP GET at path ("/clock?offset=60"),
    // head and body; empty when it does not answer within the start wait.
    std::string get(const std::string &path) const
    {
        return exchange(m_port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    }
    // One request to a loopback port, and everything it answers until it closes.
    static std::string exchange(uint16_t port, const std::string &request)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const timeval tv{kvtest::deadlineMs(kStartWaitMs) / 1000, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::string answer;
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) == 0 &&
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
            char buf[1024];
            ssize_t n;
            while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0)
                answer.append(buf, size_t(n));
        }
        ::close(fd);
        return answer;
    }

    // An open request for this simulator.
    KvNet_Onvif_t openRequest(const char *user = "admin", const char *password = "secret", int timeoutSeconds = 5) const
    {
        KvNet_Onvif_t req{};
        strcpy(req.address, "127.0.0.1");
        req.httpPort = m_port;
        req.httpsPort = m_port;
        req.timeoutSeconds = uint32_t(timeoutSeconds);
        strncpy(req.userName, user, sizeof(req.userName) - 1);
        strncpy(req.password, password, sizeof(req.password) - 1);
        return req;
    }

private:
    QString errorPath() const { return m_dir.filePath(QStringLiteral("stderr.txt")); }
    void start(QStringList args)
    {
        forwardErrors(); // an earlier attempt's
        m_proc.setProgram(args.takeFirst());
        m_proc.setArguments(args);
        // Kept in a file, not a pipe nobody reads while the test runs (a full
        // pipe would stop the simulator); shown on the test's error stream at
        // the end, and in the failure message of a start that failed.
        m_proc.setStandardErrorFile(errorPath());
        m_proc.start();
    }
    QString errorsWritten() const
    {
        QFile f(errorPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString startFailure(int attempt)
    {
        QString why;
        if (m_proc.state() == QProcess::NotRunning)
            why = QStringLiteral("attempt %1 ended with exit code %2 before naming its port")
                      .arg(attempt + 1)
                      .arg(m_proc.exitStatus() == QProcess::NormalExit ? QString::number(m_proc.exitCode())
                                                                       : QStringLiteral("(crashed)"));
        else
            why = QStringLiteral("attempt %1 named no port within %2 ms")
                      .arg(attempt + 1)
                      .arg(kvtest::deadlineMs(kStartWaitMs * kvtest::machineLoadFactor()));
        return why + QStringLiteral("; its error output:\n") + errorsWritten() + QLatin1Char('\n');
    }
    void forwardErrors()
    {
        if (m_proc.state() == QProcess::NotRunning && m_proc.program().isEmpty())
            return;
        const QByteArray text = errorsWritten().toUtf8();
        if (!text.isEmpty())
            fwrite(text.constData(), 1, size_t(text.size()), stderr);
        QFile::remove(errorPath());
    }

    QTemporaryDir m_dir;
    QProcess m_proc;
    quint16 m_port = 0;
};

// Closes a device record at the end of a scope.
struct DevCloser {
    NVC_Dev_s *dev;
    ~DevCloser() { nvc_dev_close(dev); }
};

// An opened simulated camera; with profiles: its services and Media profiles
// read, and every profile's Media token also used as its Media2 token.
struct SimCamera {
    explicit SimCamera(const QJsonObject &config, bool withProfiles = true) : sim(config)
    {
        KvNet_Onvif_t req = sim.openRequest();
        KvNet_RetVal_t ret{};
        d.dev = nvc_dev_open(&req, &ret);
        if (!d.dev || !withProfiles)
            return;
        EXPECT_EQ(NVC_Get_Service(d.dev), 0);
        EXPECT_EQ(NVC_Get_profiles(d.dev), 0);
        for (int i = 0; d.dev->profiles && i < d.dev->profileCount; ++i)
            strcpy(d.dev->profiles[i].token2, d.dev->profiles[i].token);
    }
    // The last logged request of an operation (empty when none).
    QJsonObject last(const char *op) const
    {
        const QList<QJsonObject> r = sim.requests(QLatin1String(op));
        return r.isEmpty() ? QJsonObject{} : r.last();
    }
    // The qualified names ("{namespace}local") of the children of the
    // configuration element a set request carried, in order.
    static QStringList configChildren(const QJsonObject &request)
    {
        QStringList out;
        for (const QJsonValue &v :
             request.value(QStringLiteral("config")).toObject().value(QStringLiteral("children")).toArray())
            out << v.toString();
        return out;
    }
    // The configuration element a set request carried, as XML text.
    static QString configXml(const QJsonObject &request)
    {
        return request.value(QStringLiteral("config")).toObject().value(QStringLiteral("xml")).toString();
    }
    // Of marks (the local names a camera gave its vendor elements, or its
    // attributes, one name each), those the configuration a set request
    // carried holds as an element's local name, or as an attribute's,
    // whatever prefix the client wrote; in the order of marks.
    static QStringList markedElements(const QJsonObject &request, const QStringList &marks)
    {
        return marked(request, marks, false);
    }
    static QStringList markedAttributes(const QJsonObject &request, const QStringList &marks)
    {
        return marked(request, marks, true);
    }
    OnvifSim sim;
    DevCloser d{nullptr};

private:
    static QStringList marked(const QJsonObject &request, const QStringList &marks, bool attributes)
    {
        QSet<QString> names;
        QXmlStreamReader xml(configXml(request));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (!attributes)
                names.insert(xml.name().toString());
            else
                for (const QXmlStreamAttribute &a : xml.attributes())
                    names.insert(a.name().toString());
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        QStringList out;
        for (const QString &m : marks)
            if (names.contains(m))
                out << m;
        return out;
    }
};
