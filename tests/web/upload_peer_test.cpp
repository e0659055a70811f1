// The firmware upload client against the upload role of http_peers.py on
// loopback: Digest answered and checked by the peer, Basic refused over
// plain HTTP, no other host, no redirect to another host, TLS verified, one
// result per request; and the Maintain page's upload end to end.
#include "DeviceIteminfo.h"
#include "KvHttp.h"
#include "KvTestSupport.h"
#include "kvRemoteParameterSettingMaintain.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kWaitMs = 30000;

// The upload role of the loopback peer; every request and upload is logged.
class UploadPeer {
public:
    explicit UploadPeer(const QStringList &extra)
    {
        m_log = m_dir.filePath(QStringLiteral("peer.log"));
        m_proc.setProgram(kvtest::systemPython());
        m_proc.setArguments(QStringList{kvtest::sourceDir() + "/devsim/http_peers.py", "upload", "--log", m_log,
                                        "--user", "admin", "--password", "pw"} +
                            extra);
        m_proc.start();
        QByteArray line;
        kvtest::waitUntil(
            [&] {
                line += m_proc.readAll();
                return line.contains('\n') || m_proc.state() == QProcess::NotRunning;
            },
            kWaitMs);
        m_port = quint16(line.left(line.indexOf('\n')).trimmed().toUInt());
    }
    ~UploadPeer()
    {
        m_proc.kill();
        m_proc.waitForFinished(kvtest::deadlineMs(kWaitMs));
    }
    quint16 port() const { return m_port; }
    QString url(const char *scheme, const char *host, const char *path) const
    {
        return QStringLiteral("%1://%2:%3%4").arg(QLatin1String(scheme), QLatin1String(host)).arg(m_port).arg(QLatin1String(path));
    }
    QList<QJsonObject> entries() const
    {
        QList<QJsonObject> out;
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                out << QJsonDocument::fromJson(line).object();
        return out;
    }
    QList<QJsonObject> uploads() const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &e : entries())
            if (e.contains(QStringLiteral("upload")))
                out << e.value(QStringLiteral("upload")).toObject();
        return out;
    }
    bool anyAuthorization(const char *scheme) const
    {
        for (const QJsonObject &e : entries())
            if (e.value(QStringLiteral("authorization")).toString().startsWith(QLatin1String(scheme)))
                return true;
        return false;
    }

private:
    QTemporaryDir m_dir;
    QString m_log;
    QProcess m_proc;
    quint16 m_port = 0;
};

QByteArray firmware() { return QByteArray("FW\x00\x01\xff", 5).repeated(3000); }
QString sha(const QByteArray &b) { return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex()); }

struct UploadCase {
    const char *name;
    const char *peerAuth;
    int peerStatus;
    bool tls;
    const char *scheme;
    const char *host; // the address the device names
    const char *path;
    const char *password;
    int result;
    bool uploaded;
};

class UploadTable : public ::testing::TestWithParam<UploadCase> {};

TEST_P(UploadTable, one_result_and_the_body_only_where_it_belongs)
{
    const UploadCase &c = GetParam();
    QStringList args{"--upload-auth", c.peerAuth, "--upload-status", QString::number(c.peerStatus)};
    if (c.tls)
        args << "--self-signed";
    UploadPeer peer(args);
    ASSERT_NE(peer.port(), 0);
    QNetworkAccessManager manager;
    KvHttp http(&manager, nullptr);
    http.setUser(QStringLiteral("admin"), QString::fromLatin1(c.password));
    http.setDeviceHost(QStringLiteral("127.0.0.1"));
    QSignalSpy result(&http, &KvHttp::httpRespSig);
    const bool posted = http.postAPI(QNetworkRequest(), peer.url(c.scheme, c.host, c.path), firmware(), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return result.count() > 0; }, kWaitMs));
    // No second result, even once everything pending has run.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(result.count(), 1);
    EXPECT_EQ(result.at(0).at(0).toInt(), c.result);
    const QList<QJsonObject> uploads = peer.uploads();
    if (c.uploaded) {
        ASSERT_EQ(uploads.size(), 1);
        EXPECT_EQ(uploads[0].value("bytes").toInt(), firmware().size());
        EXPECT_EQ(uploads[0].value("sha256").toString(), sha(firmware()));
        EXPECT_EQ(uploads[0].value("auth").toString(), QLatin1String(c.peerAuth));
        EXPECT_EQ(uploads[0].value("host").toString(), QStringLiteral("127.0.0.1:%1").arg(peer.port()));
    } else {
        EXPECT_TRUE(uploads.isEmpty());
    }
    // The credentials never cross plain HTTP in clear.
    if (QLatin1String(c.scheme) == QLatin1String("http"))
        EXPECT_FALSE(peer.anyAuthorization("Basic"));
    if (QLatin1String(c.host) != QLatin1String("127.0.0.1")) {
        EXPECT_FALSE(posted);
        EXPECT_TRUE(peer.entries().isEmpty()); // nothing at all was sent
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UploadTable,
    ::testing::Values(UploadCase{"digest_accepted", "digest", 200, false, "http", "127.0.0.1", "/upgrade", "pw", 1, true},
                      UploadCase{"server_error", "digest", 500, false, "http", "127.0.0.1", "/upgrade", "pw", 0, true},
                      UploadCase{"wrong_password", "digest", 200, false, "http", "127.0.0.1", "/upgrade", "bad", 0, false},
                      UploadCase{"basic_over_http_refused", "basic", 200, false, "http", "127.0.0.1", "/upgrade", "pw", 0, false},
                      UploadCase{"redirect_to_another_host", "digest", 200, false, "http", "127.0.0.1", "/redirect", "pw", 0, false},
                      UploadCase{"address_of_another_host", "digest", 200, false, "http", "localhost", "/upgrade", "pw", 0, false},
                      UploadCase{"self_signed_certificate", "digest", 200, true, "https", "127.0.0.1", "/upgrade", "pw", 0, false}),
    [](const ::testing::TestParamInfo<UploadCase> &i) { return std::string(i.param.name); });

struct SchemeCase {
    const char *urlScheme;
    KvHttp::AuthScheme challenge;
    bool answered;
};

TEST(UploadChallenge, digest_or_anything_over_https_never_basic_over_http)
{
    const SchemeCase cases[] = {{"http", KvHttp::AuthScheme::Digest, true},
                                {"http", KvHttp::AuthScheme::Basic, false},
                                {"http", KvHttp::AuthScheme::Other, false},
                                {"https", KvHttp::AuthScheme::Basic, true},
                                {"HTTPS", KvHttp::AuthScheme::Digest, true}};
    for (const SchemeCase &c : cases)
        EXPECT_EQ(KvHttp::answersChallenge(QLatin1String(c.urlScheme), c.challenge), c.answered) << c.urlScheme;
}

TEST(UploadClient, replies_of_other_users_and_a_stopped_request_report_nothing)
{
    UploadPeer peer({});
    ASSERT_NE(peer.port(), 0);
    QNetworkAccessManager manager;
    KvHttp mine(&manager, nullptr);
    KvHttp other(&manager, nullptr);
    KvHttp stopped(&manager, nullptr);
    for (KvHttp *h : {&mine, &other, &stopped}) {
        h->setUser("admin", "pw");
        h->setDeviceHost("127.0.0.1");
    }
    QSignalSpy mineResult(&mine, &KvHttp::httpRespSig);
    QSignalSpy otherResult(&other, &KvHttp::httpRespSig);
    QSignalSpy stoppedResult(&stopped, &KvHttp::httpRespSig);
    ASSERT_TRUE(stopped.postAPI(QNetworkRequest(), peer.url("http", "127.0.0.1", "/upgrade"), firmware(), 0));
    stopped.stop();
    EXPECT_EQ(stopped.currentReply(), nullptr);
    ASSERT_TRUE(other.postAPI(QNetworkRequest(), peer.url("http", "127.0.0.1", "/upgrade"), firmware(), 0));
    ASSERT_TRUE(kvtest::waitUntil([&] { return otherResult.count() > 0; }, kWaitMs));
    ASSERT_TRUE(mine.postAPI(QNetworkRequest(), peer.url("http", "127.0.0.1", "/upgrade"), firmware(), 0));
    ASSERT_TRUE(kvtest::waitUntil([&] { return mineResult.count() > 0; }, kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(mineResult.count(), 1);
    EXPECT_EQ(otherResult.count(), 1);
    EXPECT_EQ(stoppedResult.count(), 0);
}

// A reply that reports a catch-all error and then finishes.
class CatchAllReply : public QNetworkReply {
public:
    explicit CatchAllReply(const QNetworkRequest &request)
    {
        setRequest(request);
        setUrl(request.url());
        open(QIODevice::ReadOnly);
        QTimer::singleShot(0, this, [this] {
            setError(UnknownNetworkError, QStringLiteral("broken"));
            emit errorOccurred(UnknownNetworkError);
            setFinished(true);
            emit finished();
        });
    }
    void abort() override {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

class CatchAllManager : public QNetworkAccessManager {
protected:
    QNetworkReply *createRequest(Operation, const QNetworkRequest &request, QIODevice *) override
    {
        return new CatchAllReply(request);
    }
};

TEST(UploadClient, a_catch_all_error_reports_once_and_its_completion_is_ignored)
{
    CatchAllManager manager;
    KvHttp http(&manager, nullptr);
    http.setDeviceHost("127.0.0.1");
    QSignalSpy result(&http, &KvHttp::httpRespSig);
    ASSERT_TRUE(http.postAPI(QNetworkRequest(), "http://127.0.0.1:9/upgrade", firmware(), 0));
    ASSERT_TRUE(kvtest::waitUntil([&] { return result.count() > 0; }, kWaitMs));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(result.count(), 1);
    EXPECT_EQ(result.at(0).at(0).toInt(), 0);
}

TEST(UploadClient, maintain_page_uploads_the_chosen_file_and_counts_down)
{
    UploadPeer peer({});
    ASSERT_NE(peer.port(), 0);
    QTemporaryDir dir;
    const QString path = dir.filePath("fw.bin");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(firmware());
    f.close();
    DeviceIteminfo device(nullptr);
    device.m_address = "127.0.0.1";
    device.m_user = "admin";
    device.m_password = "pw";
    kvRemoteParameterSettingMaintain page; // its client uses the application's shared manager
    page.setCurDevice(&device);
    page.readUpgradeFile(path);
    page.sendHttp(peer.url("http", "127.0.0.1", "/upgrade"));
    EXPECT_TRUE(page.progressTimer()->isActive());
    ASSERT_TRUE(kvtest::waitUntil([&] { return page.countdownTimer()->isActive(); }, kWaitMs));
    EXPECT_FALSE(page.progressTimer()->isActive());
    EXPECT_EQ(page.m_pPgBar->value(), 100);
    const QList<QJsonObject> uploads = peer.uploads();
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].value("sha256").toString(), sha(firmware()));
    EXPECT_EQ(uploads[0].value("auth").toString(), "digest");
}

} // namespace
