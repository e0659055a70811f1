// Cloud share of the base database against a fake object store whose token
// endpoint checks the JWT with PyJWT (the referee): token reuse for 3300 s,
// object names in both URLs, the whole-file download and restart request,
// and the operator's messages for each failure.
#include "KvClock.h"
#include "KvTestSupport.h"
#include "httpObj.h"
#include "kvAuth.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

const char kBucket[] = "kv-share";

std::unique_ptr<QTemporaryDir> g_keys;

QString keyPath(const char *name) { return g_keys->path() + QLatin1Char('/') + QLatin1String(name); }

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
    bool start(bool noToken = false)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            port = kvtest::freeLoopbackPort();
            QStringList args{kvtest::sourceDir() + QStringLiteral("/comm/fakes/fake_cloud_store.py"), "--port",
                             QString::number(port), "--out", m_out.path(), "--public-key", keyPath("pub.pem"),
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

struct UiRecorder : kvAuthUi {
    void showMessage(int stringId, bool style) override { messages.append({stringId, style}); }
    void stopWaiting() override { ++stops; }
    QList<QPair<int, bool>> messages;
    int stops = 0;
};

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class CloudShareTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_keys = std::make_unique<QTemporaryDir>();
        QProcess::execute(QStringLiteral("openssl"), {"genpkey", "-algorithm", "RSA", "-pkeyopt",
                                                      "rsa_keygen_bits:2048", "-out", keyPath("key.pem")});
        QProcess::execute(QStringLiteral("openssl"),
                          {"pkey", "-in", keyPath("key.pem"), "-pubout", "-out", keyPath("pub.pem")});
    }
    static void TearDownTestSuite() { g_keys.reset(); }

    void SetUp() override
    {
        ASSERT_FALSE(fileBytes(keyPath("key.pem")).isEmpty());
        kvhttp::setSharedManager(&m_manager);
        kv::setClock(&m_clock);
        m_localDb = m_dir.path() + QStringLiteral("/base.db");
    }
    void TearDown() override
    {
        kv::setClock(nullptr);
        kvhttp::setSharedManager(nullptr);
    }

    kvAuthAccount account(const StorePeer &store) const
    {
        kvAuthAccount a;
        a.serviceAccount = QStringLiteral("share@kv-project.example");
        a.privateKeyPem = fileBytes(keyPath("key.pem"));
        a.tokenUrl = store.base() + QStringLiteral("/token");
        a.scope = QStringLiteral("https://auth.example/auth/devstorage.full_control");
        a.uploadBase = store.base();
        a.downloadBase = store.base() + QStringLiteral("/");
        a.bucket = QString::fromLatin1(kBucket);
        return a;
    }

    std::unique_ptr<kvAuth> makeAuth(const StorePeer &store)
    {
        auto auth = std::make_unique<kvAuth>();
        auth->setAccount(account(store));
        auth->setUi(&m_ui);
        return auth;
    }

    bool waitMessages(int n)
    {
        return kvtest::waitUntil([&] { return m_ui.messages.size() >= n; }, 10000);
    }

    QNetworkAccessManager m_manager;
    // Early enough that a clock moved on by 3301 s still signs valid tokens.
    kv::ManualClock m_clock{QDateTime::currentMSecsSinceEpoch() - 3400 * 1000LL};
    UiRecorder m_ui;
    QTemporaryDir m_dir;
    QString m_localDb;
};

TEST_F(CloudShareTest, upload_signs_a_valid_jwt_then_reuses_the_token_for_3300_s)
{
    StorePeer store;
    ASSERT_TRUE(store.start());
    ASSERT_TRUE(writeFile(m_localDb, QByteArray("SQLCIPHERDATA-1")));
    auto auth = makeAuth(store);
    auth->readFile(m_localDb);
    auth->post_httpFile(QStringLiteral("site a/base.db"));
    ASSERT_TRUE(waitMessages(1));
    EXPECT_EQ(m_ui.messages.first(), qMakePair(2036, true));

    QList<QJsonObject> reqs = store.requests();
    ASSERT_EQ(reqs.size(), 2);
    const QJsonObject claims = reqs[0].value("jwt").toObject();
    ASSERT_FALSE(claims.isEmpty()) << reqs[0].value("jwt_error").toString().toStdString();
    EXPECT_EQ(reqs[0].value("grant_type").toString(), QStringLiteral("urn:ietf:params:oauth:grant-type:jwt-bearer"));
    EXPECT_EQ(claims.value("iss").toString(), QStringLiteral("share@kv-project.example"));
    EXPECT_EQ(claims.value("scope").toString(), QStringLiteral("https://auth.example/auth/devstorage.full_control"));
    EXPECT_EQ(claims.value("iat").toDouble(), double(m_clock.wallMs() / 1000));
    EXPECT_EQ(claims.value("exp").toDouble() - claims.value("iat").toDouble(), 3600);
    EXPECT_EQ(reqs[1].value("raw_path").toString(),
              QStringLiteral("/upload/storage/v1/b/kv-share/o?uploadType=media&name=site%20a/base.db"));
    EXPECT_EQ(reqs[1].value("authorization").toString(), QStringLiteral("Bearer tok-1"));
    EXPECT_EQ(reqs[1].value("content_type").toString(), QStringLiteral("multipart/form-data"));
    EXPECT_EQ(reqs[1].value("body_size").toInt(), 15);

    m_clock.advanceMs(3300 * 1000LL);
    auth->post_httpFile(QStringLiteral("site a/base.db"));
    ASSERT_TRUE(waitMessages(2));
    reqs = store.requests();
    ASSERT_EQ(reqs.size(), 3) << "the access token is reused: no token request";
    EXPECT_EQ(reqs[2].value("authorization").toString(), QStringLiteral("Bearer tok-1"));

    m_clock.advanceMs(1000);
    EXPECT_FALSE(auth->isValidToken());
    auth->post_httpFile(QStringLiteral("site a/base.db"));
    ASSERT_TRUE(waitMessages(3));
    reqs = store.requests();
    ASSERT_EQ(reqs.size(), 5);
    EXPECT_EQ(reqs[3].value("raw_path").toString(), QStringLiteral("/token"));
    EXPECT_FALSE(reqs[3].value("jwt").toObject().isEmpty());
    EXPECT_EQ(reqs[4].value("authorization").toString(), QStringLiteral("Bearer tok-2"));
}

TEST_F(CloudShareTest, download_replaces_the_whole_file_and_asks_for_a_restart)
{
    StorePeer store;
    ASSERT_TRUE(store.start());
    ASSERT_TRUE(writeFile(m_localDb, QByteArray("NEW")));
    auto auth = makeAuth(store);
    auth->readFile(m_localDb);
    auth->post_httpFile(QStringLiteral("site a/base.db"));
    ASSERT_TRUE(waitMessages(1));
    ASSERT_EQ(m_ui.messages.last().first, 2036);

    // The local database is longer than the object: no old bytes may remain.
    ASSERT_TRUE(writeFile(m_localDb, QByteArray(4096, 'o')));
    int reboots = 0;
    QObject::connect(auth.get(), &kvAuth::rebootVMS, [&] { ++reboots; });
    auth->get_httpFile(QStringLiteral("site a/base.db"));
    ASSERT_TRUE(waitMessages(2));
    EXPECT_EQ(m_ui.messages.last(), qMakePair(2039, true));
    EXPECT_EQ(fileBytes(m_localDb), QByteArray("NEW"));
    EXPECT_EQ(store.requests().last().value("raw_path").toString(),
              QStringLiteral("/download/storage/v1/b/kv-share/o/site%20a%2Fbase.db?alt=media"));
    EXPECT_TRUE(kvtest::waitUntil([&] { return reboots == 1; }, 5000));
    kvtest::waitUntil([] { return false; }, 100);
    EXPECT_EQ(reboots, 1);
    EXPECT_EQ(m_ui.messages.size(), 2) << "a successful download shows nothing further";
}

TEST_F(CloudShareTest, refused_token_shows_2035_once_and_transfers_nothing)
{
    StorePeer store;
    ASSERT_TRUE(store.start(true));
    auto auth = makeAuth(store);
    auth->readFile(m_localDb);
    auth->post_httpFile(QStringLiteral("x/base.db"));
    ASSERT_TRUE(waitMessages(1));
    kvtest::waitUntil([] { return false; }, 200);
    EXPECT_EQ(m_ui.messages, (QList<QPair<int, bool>>{{2035, false}}));
    EXPECT_GE(m_ui.stops, 1);
    EXPECT_EQ(store.requests().size(), 1);
    EXPECT_EQ(auth->pendingOperation(), int(kvAuth::kOpNone));
    EXPECT_FALSE(auth->hasAccessToken());
}

TEST_F(CloudShareTest, failed_transfers_show_their_messages_and_keep_the_local_file)
{
    StorePeer store;
    ASSERT_TRUE(store.start());
    ASSERT_TRUE(writeFile(m_localDb, QByteArray("LOCAL")));
    auto auth = makeAuth(store);
    auth->readFile(m_localDb);
    auth->get_httpFile(QStringLiteral("never uploaded/base.db"));
    ASSERT_TRUE(waitMessages(1));
    EXPECT_EQ(m_ui.messages.last(), qMakePair(2038, false));
    EXPECT_EQ(fileBytes(m_localDb), QByteArray("LOCAL"));
    EXPECT_TRUE(auth->hasAccessToken()) << "the token stays for the next attempt";

    kvAuthAccount wrongBucket = account(store);
    wrongBucket.bucket = QStringLiteral("other");
    auth->setAccount(wrongBucket);
    auth->post_httpFile(QStringLiteral("x/base.db"));
    ASSERT_TRUE(waitMessages(2));
    EXPECT_EQ(m_ui.messages.last(), qMakePair(2037, false));
}

TEST_F(CloudShareTest, dead_store_reports_no_token)
{
    auto auth = std::make_unique<kvAuth>();
    StorePeer unused;
    unused.port = kvtest::freeLoopbackPort();
    auth->setAccount(account(unused));
    auth->setUi(&m_ui);
    auth->get_httpFile(QStringLiteral("x/base.db"));
    ASSERT_TRUE(waitMessages(1));
    EXPECT_EQ(m_ui.messages.first().first, 2035);
}

TEST_F(CloudShareTest, without_a_key_nothing_is_sent_and_2035_is_shown)
{
    StorePeer store;
    ASSERT_TRUE(store.start());
    kvAuthAccount a = account(store);
    a.privateKeyPem = "-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----\n";
    EXPECT_TRUE(kvAuth::signJwt(a, 1700000000).isEmpty());
    auto auth = std::make_unique<kvAuth>();
    auth->setAccount(a);
    auth->setUi(&m_ui);
    auth->post_httpFile(QStringLiteral("x/base.db"));
    EXPECT_EQ(m_ui.messages, (QList<QPair<int, bool>>{{2035, false}}));
    kvtest::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(store.requests().isEmpty());
}

TEST(CloudShareKeyFile, only_a_file_its_owner_alone_may_read_gives_the_key)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("key.pem"));
    const QByteArray pem("-----BEGIN PRIVATE KEY-----\nabc\n-----END PRIVATE KEY-----\n");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pem);
    file.close();
    struct Case {
        QFile::Permissions permissions;
        bool readable;
    } cases[] = {
        {QFile::ReadOwner | QFile::WriteOwner, true},
        {QFile::ReadOwner, true},
        {QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup, false},
        {QFile::ReadOwner | QFile::ReadOther, false},
        {QFile::ReadOwner | QFile::WriteOther, false},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(QFile::setPermissions(path, c.permissions));
        EXPECT_EQ(kvAuthAccount::readKeyFile(path), c.readable ? pem : QByteArray()) << int(c.permissions);
    }
    EXPECT_TRUE(kvAuthAccount::readKeyFile(dir.filePath(QStringLiteral("missing.pem"))).isEmpty());
    EXPECT_TRUE(kvAuthAccount::readKeyFile(dir.path()).isEmpty());
    EXPECT_TRUE(kvAuthAccount::readKeyFile(QString()).isEmpty());
}

TEST_F(CloudShareTest, only_a_download_reply_may_replace_the_database)
{
    ASSERT_TRUE(writeFile(m_localDb, QByteArray("LOCAL")));
    kvAuth auth;
    auth.setUi(&m_ui);
    auth.readFile(m_localDb);
    auth.writeData(kvAuth::kOpNone, QByteArray("<html>proxy page</html>"));
    auth.writeData(kvAuth::kOpUpload, QByteArray("junk"));
    EXPECT_EQ(fileBytes(m_localDb), QByteArray("LOCAL"));
    EXPECT_TRUE(m_ui.messages.isEmpty());
}

TEST_F(CloudShareTest, missing_file_keeps_the_contents_read_before_for_the_upload)
{
    StorePeer store;
    ASSERT_TRUE(store.start());
    ASSERT_TRUE(writeFile(m_localDb, QByteArray("ONE")));
    auto auth = makeAuth(store);
    auth->readFile(m_localDb);
    auth->readFile(m_dir.path() + QStringLiteral("/missing.db"));
    auth->post_httpFile(QStringLiteral("x/base.db"));
    ASSERT_TRUE(waitMessages(1));
    EXPECT_EQ(m_ui.messages.last().first, 2036);
    EXPECT_EQ(store.requests().last().value("body_size").toInt(), 3);
}

} // namespace
