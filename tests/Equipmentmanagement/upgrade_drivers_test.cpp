// The firmware upgraders against the loopback upgrade device (HTTP and
// HTTPS), their result codes, the upgrade head and the per-device file.
#include "KvHttpReplyReader.h"
#include "KvNetMediaTools.h"
#include "KvHttpUpgrade.h"
#include "KvHttpsUpgrade.h"
#include "KvPrivateUpgrade.h"
#include "KvUpgradeCodes.h"
#include "KvUpgraders.h"
#include "batchUpgrade.h"

#include "KvTestSupport.h"
#include "UpgradePeerAids.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace kvupgrade;
using namespace upgradetest;

namespace {

const QByteArray kSaltB64 = QByteArray(32, '\x3c').toBase64();

QByteArray firmwareBytes(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) & 0xff);
    return bytes;
}

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A device certificate made by the test (openssl), so its fingerprint is
// known before the device presents it.
struct DeviceCertificate {
    bool make(const QString &dir, const QString &name)
    {
        cert = dir + QStringLiteral("/%1-cert.pem").arg(name);
        key = dir + QStringLiteral("/%1-key.pem").arg(name);
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(QStringLiteral("openssl"),
                {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
                 "-subj", "/CN=upgrade-device", "-keyout", key, "-out", cert});
        if (!p.waitForFinished(kvtest::deadlineMs(kWaitMs)) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return false;
        const QList<QSslCertificate> certs = QSslCertificate::fromPath(cert, QSsl::Pem);
        if (certs.isEmpty())
            return false;
        sha256 = certs.first().digest(QCryptographicHash::Sha256);
        return true;
    }
    // The upgrade device's arguments that make it present this certificate.
    QStringList peerArgs(QStringList args) const
    {
        return args << QStringLiteral("--self-signed") << QStringLiteral("--cert") << cert << QStringLiteral("--key")
                    << key;
    }
    QString cert;
    QString key;
    QByteArray sha256;
};

QString saltKeys() { return QStringLiteral("[{\"key\": \"%1\", \"seq\": 5, \"iter\": 1000}]").arg(QString::fromLatin1(kSaltB64)); }

class UpgradeDriverTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Without a shared pin store each upgrader keeps its own pins.
    void TearDown() override { kvhttp::setCertPinStore(nullptr); }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    _UPGRADE_DEV_INFO target(int protocol, quint16 port, bool passwordEnc)
    {
        _UPGRADE_DEV_INFO info;
        info.number = 41;
        info.upgradeType = protocol;
        info.host = QStringLiteral("127.0.0.1");
        info.port = port;
        info.password = QString::fromLatin1(kPassword);
        info.passwordEnc = passwordEnc;
        info.session = QStringLiteral("c00kie");
        info.csrfToken = QStringLiteral("csrf-1");
        return info;
    }
    // Sends the bytes to the peer through a batch upgrade of that protocol.
    int upgrade(batchUpgrade &batch, const _UPGRADE_DEV_INFO &info, const QByteArray &bytes, int *lastProgress = nullptr)
    {
        batch.setUpgradeInfo(info);
        EXPECT_TRUE(batch.setUpgradeFile(writeFile(QStringLiteral("fw-%1.bin").arg(info.port), bytes)));
        Watch watch(batch.upgrader());
        batch.startUpgrade();
        const int code = watch.waitResult();
        if (lastProgress)
            *lastProgress = watch.lastProgress();
        return code;
    }

    QTemporaryDir dir;
    QNetworkAccessManager manager;
};

} // namespace

// ---------------------------------------------------------------------------
// Result codes

TEST(UpgradeCodes, device_error_texts_map_exactly_over_https_and_by_substring_over_http)
{
    struct Row {
        const char *text;
        int exact;
        int contains;
    } rows[] = {
        {"in_user_interface", InUserInterface, InUserInterface},
        {"lack_memory", LackMemory, LackMemory},
        {"file_error", FileError, FileError},
        {"no_need_upgrade", NoNeedUpgrade, NoNeedUpgrade},
        {"size_error", SizeError, SizeError},
        {"file_invalid", FileInvalid, FileInvalid},
        {"updating", Upgrading, Upgrading},
        {"current_pwd_error", PasswordWrong, PasswordWrong},
        {"payload_too_large", PayloadTooLarge, PayloadTooLarge},
        {"token_invalid", DeviceError, TokenInvalid},
        {"err: token_invalid (expired)", DeviceError, TokenInvalid},
        {"Updating", DeviceError, DeviceError},
        {"", DeviceError, DeviceError},
        {"something_else", DeviceError, DeviceError},
        // The first listed text found wins.
        {"file_error size_error", DeviceError, FileError},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(codeForErrorExact(QString::fromLatin1(r.text)), r.exact) << r.text;
        EXPECT_EQ(codeForErrorContains(QString::fromLatin1(r.text)), r.contains) << r.text;
    }
}

TEST(UpgradeCodes, sdk_codes_map_to_results)
{
    const QList<QPair<unsigned, int>> rows = {{390, 0}, {391, 1}, {392, 2}, {393, 3}, {395, 17}, {396, 4},
                                              {397, 5}, {398, 16}, {399, 11}, {764, 12}, {400, 8}, {401, 8},
                                              {0, 8}};
    for (const auto &r : rows)
        EXPECT_EQ(codeForSdk(r.first), r.second) << r.first;
    EXPECT_TRUE(isSdkProgress(394));
    EXPECT_TRUE(isSdkProgress(402));
    EXPECT_FALSE(isSdkProgress(391));
}

// ---------------------------------------------------------------------------
// The file and its upgrade head

TEST_F(UpgradeDriverTest, files_under_1024_bytes_are_refused_and_the_head_holds_unsigned_bytes)
{
    batchUpgrade batch;
    EXPECT_FALSE(batch.setUpgradeFile(writeFile("short.bin", firmwareBytes(1023, 1))));
    EXPECT_FALSE(batch.hasFile());
    EXPECT_FALSE(batch.setUpgradeFile(dir.path() + "/missing.bin"));
    EXPECT_FALSE(batch.hasFile());

    const QByteArray exact = firmwareBytes(1024, 200);
    EXPECT_TRUE(batch.setUpgradeFile(writeFile("exact.bin", exact)));
    EXPECT_TRUE(batch.hasFile());
    const QJsonArray head = KvFirmwareUpgrader::upgradeHead(reinterpret_cast<const uchar *>(exact.constData()), 1024);
    ASSERT_EQ(head.size(), 1024);
    bool sawHigh = false;
    for (int i = 0; i < head.size(); ++i) {
        EXPECT_EQ(head.at(i).toInt(), int(uchar(exact.at(i)))) << i;
        sawHigh = sawHigh || head.at(i).toInt() > 127;
    }
    EXPECT_TRUE(sawHigh);
    EXPECT_TRUE(KvFirmwareUpgrader::upgradeHead(reinterpret_cast<const uchar *>(exact.constData()), 1023).isEmpty());
    batch.umapFile();
    batch.umapFile();
    EXPECT_FALSE(batch.hasFile());
}

TEST_F(UpgradeDriverTest, factory_makes_the_driver_of_each_protocol_and_refuses_others)
{
    installUpgraders(&manager);
    batchUpgrade batch;
    QSignalSpy status(&batch, &batchUpgrade::upgradeStatus);
    batch.setUpgradeInfo(target(ProtocolHttps, 1, false));
    EXPECT_TRUE(qobject_cast<KvHttpsUpgrade *>(batch.upgrader()));
    KvFirmwareUpgrader *first = batch.upgrader();
    batch.setUpgradeInfo(target(ProtocolHttps, 2, false));
    EXPECT_EQ(batch.upgrader(), first);
    batch.setUpgradeInfo(target(ProtocolHttp, 1, false));
    EXPECT_TRUE(qobject_cast<KvHttpUpgrade *>(batch.upgrader()));
    batch.setUpgradeInfo(target(ProtocolMedia, 1, false));
    EXPECT_TRUE(qobject_cast<KvPrivateUpgrade *>(batch.upgrader()));
    EXPECT_TRUE(status.isEmpty());
    batch.setUpgradeInfo(target(5, 1, false));
    EXPECT_EQ(batch.upgrader(), nullptr);
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status.first().at(1).toInt(), NotSupported);
    batchUpgrade::setUpgraderFactory(nullptr);
}

TEST_F(UpgradeDriverTest, an_unfilled_target_goes_to_the_sdk_driver_with_the_password_in_salt_form)
{
    installUpgraders(&manager);
    _UPGRADE_DEV_INFO unfilled;
    EXPECT_EQ(unfilled.number, -1);
    EXPECT_TRUE(unfilled.passwordEnc);
    batchUpgrade batch;
    QSignalSpy status(&batch, &batchUpgrade::upgradeStatus);
    batch.setUpgradeInfo(unfilled);
    EXPECT_TRUE(qobject_cast<KvPrivateUpgrade *>(batch.upgrader()));
    EXPECT_TRUE(status.isEmpty());
    // A driver made the result codes known to queued connections by name.
    const int type = QMetaType::type("UpgradeStatusCode");
    ASSERT_NE(type, int(QMetaType::UnknownType));
    EXPECT_EQ(type, qMetaTypeId<kvupgrade::UpgradeStatusCode>());
    batchUpgrade::setUpgraderFactory(nullptr);
}

// ---------------------------------------------------------------------------
// HTTP reply reading

TEST(HttpReplyReader, waits_for_the_declared_body_and_keeps_what_follows)
{
    KvHttpReplyReader reader;
    reader.feed("HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n");
    EXPECT_EQ(reader.take(), KvHttpReplyReader::NeedMore);
    reader.feed("{\"a\": 1}");
    EXPECT_EQ(reader.take(), KvHttpReplyReader::NeedMore);
    reader.feed("   HTTP/1.1 500 Oops\r\ncontent-length:0\r\n\r\n");
    ASSERT_EQ(reader.take(), KvHttpReplyReader::Complete);
    EXPECT_EQ(reader.status(), 200);
    EXPECT_EQ(reader.body(), QByteArray("{\"a\": 1}   "));
    ASSERT_EQ(reader.take(), KvHttpReplyReader::Complete);
    EXPECT_EQ(reader.status(), 500);
    EXPECT_TRUE(reader.body().isEmpty());

    const QByteArray bad[] = {"garbage\r\n\r\n", "HTTP/1.1 abc\r\n\r\n",
                              "HTTP/1.1 200 OK\r\nContent-Length: -4\r\n\r\n",
                              "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n"};
    for (const QByteArray &b : bad) {
        KvHttpReplyReader r;
        r.feed(b);
        EXPECT_EQ(r.take(), KvHttpReplyReader::Bad) << b.constData();
    }
}

// ---------------------------------------------------------------------------
// Against the upgrade device, over HTTPS (1) and plain HTTP (0)

class UpgradeOverHttpTest : public UpgradeDriverTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        UpgradeDriverTest::SetUp();
        installUpgraders(&manager);
    }
    void TearDown() override
    {
        batchUpgrade::setUpgraderFactory(nullptr);
        UpgradeDriverTest::TearDown();
    }
    bool https() const { return GetParam() == ProtocolHttps; }
    bool startPeer(Peer &peer, QStringList args)
    {
        if (https())
            args << QStringLiteral("--self-signed");
        return peer.start(dir.path(), args);
    }
};

TEST_P(UpgradeOverHttpTest, salted_upgrade_delivers_every_byte_and_reports_accepted_after_100_percent)
{
    Peer peer;
    ASSERT_TRUE(startPeer(peer, {"--password-enc", "--salt-keys", saltKeys(), "--fault", "split"}));
    const QByteArray bytes = firmwareBytes(20000, 3);
    batchUpgrade batch;
    int progress = -1;
    EXPECT_EQ(upgrade(batch, target(GetParam(), peer.port, true), bytes, &progress), Accepted);
    EXPECT_EQ(progress, 100);
    const QList<QJsonObject> uploads = peer.entries("/SystemUpgrade/Upgrade");
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().value("size").toInt(), bytes.size());
    EXPECT_EQ(uploads.first().value("sha256").toString(),
              QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(uploads.first().value("cookie").toString(), QStringLiteral("session=c00kie"));
    for (const QJsonObject &e : peer.entries())
        EXPECT_FALSE(e.value("body").toString().contains(QLatin1String(kPassword)));
}

// A device that wants the salt form but gives no key gets no password in its
// place, over plain HTTP or inside TLS: the attempt ends with 7.
TEST_P(UpgradeOverHttpTest, empty_key_list_with_salt_form_gives_7_and_never_the_password)
{
    Peer peer;
    ASSERT_TRUE(startPeer(peer, {"--password-enc", "--salt-keys", "[]"}));
    batchUpgrade batch;
    EXPECT_EQ(upgrade(batch, target(GetParam(), peer.port, true), firmwareBytes(4096, 1)), NotSupported);
    EXPECT_TRUE(peer.entries("/SystemUpgrade/Token").isEmpty());
    for (const QJsonObject &e : peer.entries())
        EXPECT_FALSE(e.value("body").toString().contains(QLatin1String(kPassword)));
}

TEST_P(UpgradeOverHttpTest, plain_password_goes_only_when_the_device_does_not_want_the_salt_form)
{
    Peer peer;
    ASSERT_TRUE(startPeer(peer, {}));
    batchUpgrade batch;
    EXPECT_EQ(upgrade(batch, target(GetParam(), peer.port, false), firmwareBytes(2048, 9)), Accepted);
    const QList<QJsonObject> tokens = peer.entries("/SystemUpgrade/Token");
    ASSERT_EQ(tokens.size(), 1);
    EXPECT_TRUE(peer.entries("/TransKey/Get").isEmpty());
    const QJsonObject data = QJsonDocument::fromJson(tokens.first().value("body").toString().toUtf8())
                                 .object()
                                 .value("data")
                                 .toObject();
    EXPECT_EQ(data.value("secondary_authentication").toString(), QLatin1String(kPassword));
    EXPECT_EQ(data.value("file_size").toInt(), 2048);
    EXPECT_EQ(data.value("file_name").toString(), QStringLiteral("fw-%1.bin").arg(peer.port));
    EXPECT_EQ(data.value("upgrade_head").toArray().size(), 1024);
}

TEST_P(UpgradeOverHttpTest, device_errors_and_broken_replies_give_their_codes)
{
    struct Row {
        QStringList args;
        int https;
        int http;
    };
    const QList<Row> rows = {
        {{"--error", "token=current_pwd_error:401"}, PasswordWrong, PasswordWrong},
        {{"--error", "upload=payload_too_large:413"}, PayloadTooLarge, PayloadTooLarge},
        {{"--error", "token=expired token_invalid now:400"}, DeviceError, TokenInvalid},
        {{"--error", "token=lack_memory:500"}, LackMemory, LackMemory},
        {{"--error", "upload=weird:400"}, DeviceError, DeviceError},
        // A failure page instead of JSON.
        {{"--fault", "html500"}, NotJson, NotJson},
        // A refusal in JSON that names no error: a failure, never a next
        // step or an accepted upload (a refused step read as accepted would
        // tell the operator the device took firmware it turned down).
        {{"--fault", "json500"}, DeviceError, OtherFailure},
        {{"--fault", "json500-upload"}, DeviceError, OtherFailure},
        // A token reply without its token: the upload goes with an empty
        // token (a first attempt has none before it) and the device refuses it.
        {{"--fault", "no-token"}, DeviceError, TokenInvalid},
    };
    for (const Row &row : rows) {
        Peer peer;
        ASSERT_TRUE(startPeer(peer, row.args));
        batchUpgrade batch;
        EXPECT_EQ(upgrade(batch, target(GetParam(), peer.port, false), firmwareBytes(3000, 2)),
                  https() ? row.https : row.http)
            << row.args.join(' ').toStdString();
        if (row.args.contains("no-token")) {
            const QList<QJsonObject> uploads = peer.entries("/SystemUpgrade/Upgrade");
            ASSERT_EQ(uploads.size(), 1);
            EXPECT_EQ(uploads.first().value("upgrade_token").toString(), QString());
        }
    }
}

TEST_P(UpgradeOverHttpTest, a_refused_connection_gives_0)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    batchUpgrade batch;
    EXPECT_EQ(upgrade(batch, target(GetParam(), port, false), firmwareBytes(1500, 4)), ConnectFailed);
}

// A token reply without a token still gets the upload. Over plain HTTP the
// driver (one per device) keeps the token of its last attempt and sends it;
// over HTTPS each attempt sends the token of its own reply, here none.
TEST_P(UpgradeOverHttpTest, a_token_reply_without_token_uploads_with_the_last_attempts_token_over_http)
{
    Peer good;
    Peer tokenless;
    ASSERT_TRUE(startPeer(good, {}));
    ASSERT_TRUE(startPeer(tokenless, {"--fault", "no-token"}));
    batchUpgrade batch;
    EXPECT_EQ(upgrade(batch, target(GetParam(), good.port, false), firmwareBytes(1500, 4)), Accepted);
    const QList<QJsonObject> first = good.entries("/SystemUpgrade/Upgrade");
    ASSERT_EQ(first.size(), 1);
    const QString earlier = first.first().value("upgrade_token").toString();
    ASSERT_FALSE(earlier.isEmpty());
    // The device gave no token this time, so the earlier one is not valid for it.
    EXPECT_EQ(upgrade(batch, target(GetParam(), tokenless.port, false), firmwareBytes(1500, 4)),
              https() ? DeviceError : TokenInvalid);
    const QList<QJsonObject> uploads = tokenless.entries("/SystemUpgrade/Upgrade");
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().value("upgrade_token").toString(), https() ? QString() : earlier);
}

TEST_P(UpgradeOverHttpTest, two_devices_at_once_each_receive_their_own_file)
{
    Peer first;
    Peer second;
    ASSERT_TRUE(startPeer(first, {}));
    ASSERT_TRUE(startPeer(second, {}));
    const QByteArray bytesA = firmwareBytes(300000, 11);
    const QByteArray bytesB = firmwareBytes(200000, 77);
    batchUpgrade a;
    batchUpgrade b;
    a.setUpgradeInfo(target(GetParam(), first.port, false));
    b.setUpgradeInfo(target(GetParam(), second.port, false));
    ASSERT_TRUE(a.setUpgradeFile(writeFile("a.bin", bytesA)));
    ASSERT_TRUE(b.setUpgradeFile(writeFile("b.bin", bytesB)));
    Watch wa(a.upgrader());
    Watch wb(b.upgrader());
    a.startUpgrade();
    b.startUpgrade();
    EXPECT_EQ(wa.waitResult(), Accepted);
    EXPECT_EQ(wb.waitResult(), Accepted);
    const auto sha = [](const QByteArray &x) {
        return QString::fromLatin1(QCryptographicHash::hash(x, QCryptographicHash::Sha256).toHex());
    };
    ASSERT_EQ(first.entries("/SystemUpgrade/Upgrade").size(), 1);
    ASSERT_EQ(second.entries("/SystemUpgrade/Upgrade").size(), 1);
    EXPECT_EQ(first.entries("/SystemUpgrade/Upgrade").first().value("sha256").toString(), sha(bytesA));
    EXPECT_EQ(second.entries("/SystemUpgrade/Upgrade").first().value("sha256").toString(), sha(bytesB));
}

TEST_P(UpgradeOverHttpTest, stop_during_the_upload_leaves_no_late_signal)
{
    Peer peer;
    ASSERT_TRUE(startPeer(peer, {}));
    batchUpgrade batch;
    batch.setUpgradeInfo(target(GetParam(), peer.port, false));
    ASSERT_TRUE(batch.setUpgradeFile(writeFile("big.bin", firmwareBytes(4 * 1024 * 1024, 5))));
    Watch watch(batch.upgrader());
    batch.startUpgrade();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watch.progress.isEmpty(); }, kvtest::deadlineMs(kWaitMs)));
    batch.stopUpgrade();
    batch.umapFile();
    const int progressSeen = watch.progress.size();
    // Whatever the device still does, the stopped upgrader stays silent.
    QTest::qWait(500);
    EXPECT_TRUE(watch.status.isEmpty());
    EXPECT_EQ(watch.progress.size(), progressSeen);
}

INSTANTIATE_TEST_SUITE_P(Protocols, UpgradeOverHttpTest, ::testing::Values(int(ProtocolHttp), int(ProtocolHttps)),
                         [](const ::testing::TestParamInfo<int> &p) {
                             return p.param == ProtocolHttps ? std::string("https") : std::string("http");
                         });

// ---------------------------------------------------------------------------
// Plain HTTP only

TEST_F(UpgradeDriverTest, http_device_closing_after_the_last_chunk_is_no_failure)
{
    installUpgraders(&manager);
    Peer peer;
    ASSERT_TRUE(peer.start(dir.path(), {"--fault", "close-after-upload"}));
    batchUpgrade batch;
    batch.setUpgradeInfo(target(ProtocolHttp, peer.port, false));
    ASSERT_TRUE(batch.setUpgradeFile(writeFile("fw.bin", firmwareBytes(50000, 8))));
    Watch watch(batch.upgrader());
    batch.startUpgrade();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !peer.entries("/SystemUpgrade/Upgrade").isEmpty(); }, kvtest::deadlineMs(kWaitMs)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.lastProgress() == 100; }, kvtest::deadlineMs(kWaitMs)));
    QTest::qWait(300);
    EXPECT_TRUE(watch.status.isEmpty());
    batchUpgrade::setUpgraderFactory(nullptr);
}

// The chunk size is the upload rate: one chunk per 10 ms tick at most, so a
// relayed device given 2048-byte chunks is not flooded.
TEST_F(UpgradeDriverTest, http_chunks_go_at_most_one_per_send_tick)
{
    installUpgraders(&manager);
    Peer peer;
    ASSERT_TRUE(peer.start(dir.path(), {}));
    batchUpgrade batch;
    batch.setUpgradeInfo(target(ProtocolHttp, peer.port, false));
    batch.setHttpUpgradeRate(2048);
    ASSERT_EQ(static_cast<KvHttpUpgrade *>(batch.upgrader())->chunkBytes(), 2048);
    const int chunks = 30;
    const QByteArray bytes = firmwareBytes(2048 * chunks, 5);
    ASSERT_TRUE(batch.setUpgradeFile(writeFile("fw.bin", bytes)));
    Watch watch(batch.upgrader());
    QElapsedTimer clock;
    clock.start();
    batch.startUpgrade();
    EXPECT_EQ(watch.waitResult(), Accepted);
    // Each chunk waits for a tick of its own; timers may fire up to 5 % early.
    EXPECT_GE(clock.elapsed(), qint64(chunks * KvHttpUpgrade::kSendTickMs * 9 / 10));
    EXPECT_EQ(watch.lastProgress(), 100);
    batchUpgrade::setUpgraderFactory(nullptr);
}

TEST_F(UpgradeDriverTest, https_switch_uses_the_switch_paths_except_for_the_transport_key)
{
    installUpgraders(&manager);
    Peer peer;
    ASSERT_TRUE(peer.start(dir.path(), {"--self-signed", "--password-enc", "--salt-keys", saltKeys()}));
    batchUpgrade batch;
    _UPGRADE_DEV_INFO info = target(ProtocolHttps, peer.port, true);
    info.isSwitch = true;
    EXPECT_EQ(upgrade(batch, info, firmwareBytes(1024, 0)), Accepted);
    QStringList paths;
    for (const QJsonObject &e : peer.entries())
        paths << e.value("path").toString();
    EXPECT_EQ(paths, QStringList({"/API/Maintenance/TransKey/Get", "/API/switch/Maintenance/SystemUpgrade/Token",
                                  "/API/switch/Maintenance/SystemUpgrade/Upgrade"}));
    batchUpgrade::setUpgraderFactory(nullptr);
}

TEST_F(UpgradeDriverTest, https_reply_later_than_the_time_out_gives_0_once)
{
    installUpgraders(&manager);
    Peer peer;
    ASSERT_TRUE(peer.start(dir.path(), {"--self-signed", "--fault", "slow", "--slow-ms", "4000"}));
    batchUpgrade batch;
    batch.setUpgradeInfo(target(ProtocolHttps, peer.port, false));
    static_cast<KvHttpsUpgrade *>(batch.upgrader())->setReplyTimeoutMs(1000);
    ASSERT_TRUE(batch.setUpgradeFile(writeFile("fw.bin", firmwareBytes(1024, 0))));
    Watch watch(batch.upgrader());
    batch.startUpgrade();
    EXPECT_EQ(watch.waitResult(), ConnectFailed);
    batchUpgrade::setUpgraderFactory(nullptr);
}

// ---------------------------------------------------------------------------
// HTTPS with the gzip option

TEST(HttpsUpgradeGzip, what_cannot_be_inflated_within_the_limit_comes_back_unchanged)
{
    const QByteArray json = "{\"result\": \"success\", \"data\": {\"upgrade_token\": \"5f2a\"}}";
    const QByteArray gz = KvHttpsUpgrade::GzipCompress(json);
    ASSERT_GT(gz.size(), 18);
    QByteArray badCrc = gz;
    badCrc[gz.size() - 8] = char(badCrc.at(gz.size() - 8) ^ 0xff);
    QByteArray badData = gz;
    badData[12] = char(badData.at(12) ^ 0x55);
    const qint64 limit = KvHttpsUpgrade::kMaxInflatedBytes;
    const QByteArray atLimit(int(limit), 'z');
    const QByteArray gzAtLimit = KvHttpsUpgrade::GzipCompress(atLimit);
    const QByteArray gzOverLimit = KvHttpsUpgrade::GzipCompress(atLimit + 'z');
    struct Row {
        const char *name;
        QByteArray input;
        QByteArray expect;
    } rows[] = {
        {"gzip", gz, json},
        {"empty", QByteArray(), QByteArray()},
        {"plain JSON", json, json},
        {"cut short", gz.left(gz.size() - 5), gz.left(gz.size() - 5)},
        {"header only", gz.left(10), gz.left(10)},
        {"damaged check sum", badCrc, badCrc},
        {"damaged data", badData, badData},
        {"inflates to the limit", gzAtLimit, atLimit},
        {"inflates beyond the limit", gzOverLimit, gzOverLimit},
    };
    for (const Row &r : rows)
        EXPECT_TRUE(KvHttpsUpgrade::GZipUnCompress(r.input) == r.expect) << r.name;
    EXPECT_TRUE(KvHttpsUpgrade::GzipCompress(QByteArray()).isEmpty());
}

TEST_F(UpgradeDriverTest, https_gzip_sends_every_body_compressed_and_reads_compressed_answers)
{
    installUpgraders(&manager);
    Peer peer;
    const QString saved = dir.path() + QStringLiteral("/received.bin");
    ASSERT_TRUE(peer.start(dir.path(), {"--self-signed", "--gzip", "--password-enc", "--salt-keys", saltKeys(),
                                        "--save", saved}));
    const QByteArray bytes = firmwareBytes(200000, 13);
    _UPGRADE_DEV_INFO info = target(ProtocolHttps, peer.port, true);
    info.gzip = true;
    batchUpgrade batch;
    int progress = -1;
    // The salted proof matches only when the device's compressed key list was read.
    EXPECT_EQ(upgrade(batch, info, bytes, &progress), Accepted);
    EXPECT_EQ(progress, 100);
    const QList<QJsonObject> entries = peer.entries();
    ASSERT_EQ(entries.size(), 3);
    for (const QJsonObject &e : entries) {
        EXPECT_TRUE(e.value("gzip_in").toBool()) << e.value("path").toString().toStdString();
        EXPECT_TRUE(e.value("gzip_out").toBool()) << e.value("path").toString().toStdString();
    }
    const QJsonObject upload = entries.last();
    EXPECT_EQ(upload.value("size").toInt(), bytes.size());
    EXPECT_LT(upload.value("wire_size").toInt(), bytes.size());
    QFile received(saved);
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    EXPECT_TRUE(received.readAll() == bytes);
    batchUpgrade::setUpgraderFactory(nullptr);
}

TEST_F(UpgradeDriverTest, https_gzip_answer_cut_short_or_damaged_gives_9_and_sends_no_file)
{
    installUpgraders(&manager);
    for (const char *fault : {"gzip-cut", "gzip-bad"}) {
        SCOPED_TRACE(fault);
        Peer peer;
        ASSERT_TRUE(peer.start(dir.path(), {"--self-signed", "--gzip", "--fault", fault}));
        _UPGRADE_DEV_INFO info = target(ProtocolHttps, peer.port, false);
        info.gzip = true;
        batchUpgrade batch;
        EXPECT_EQ(upgrade(batch, info, firmwareBytes(4096, 3)), NotJson);
        EXPECT_EQ(peer.entries("/SystemUpgrade/Token").size(), 1);
        EXPECT_TRUE(peer.entries("/SystemUpgrade/Upgrade").isEmpty());
    }
    batchUpgrade::setUpgraderFactory(nullptr);
}

// Upgrades as the program makes them: the upgraders and the shared pin store
// the login fills are installed at start.
class PinnedUpgradeTest : public UpgradeDriverTest {
protected:
    void SetUp() override
    {
        UpgradeDriverTest::SetUp();
        kvhttp::setCertPinStore(pins);
        installUpgraders(&manager);
    }
    void TearDown() override
    {
        batchUpgrade::setUpgraderFactory(nullptr);
        UpgradeDriverTest::TearDown();
    }
    static QString pinKey(const Peer &peer) { return QStringLiteral("127.0.0.1:%1").arg(peer.port); }

    std::shared_ptr<KvMemoryCertPinStore> pins = std::make_shared<KvMemoryCertPinStore>();
};

TEST_F(PinnedUpgradeTest, https_self_signed_device_upgrades_unpinned_or_pinned_by_an_earlier_login)
{
    struct Row {
        bool pinnedByLogin;
        bool passwordEnc;
    } rows[] = {{false, true}, {true, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pinnedByLogin ? "pinned by a login" : "first use");
        DeviceCertificate cert;
        ASSERT_TRUE(cert.make(dir.path(), QStringLiteral("device-%1").arg(int(row.pinnedByLogin))));
        Peer peer;
        const QStringList salt = {"--password-enc", "--salt-keys", saltKeys()};
        ASSERT_TRUE(peer.start(dir.path(), cert.peerArgs(row.passwordEnc ? salt : QStringList())));
        if (row.pinnedByLogin)
            pins->setPin(pinKey(peer), cert.sha256);
        const QByteArray bytes = firmwareBytes(60000, 21);
        batchUpgrade batch;
        EXPECT_EQ(upgrade(batch, target(ProtocolHttps, peer.port, row.passwordEnc), bytes), Accepted);
        const QList<QJsonObject> uploads = peer.entries("/SystemUpgrade/Upgrade");
        ASSERT_EQ(uploads.size(), 1);
        EXPECT_EQ(uploads.first().value("size").toInt(), bytes.size());
        EXPECT_EQ(uploads.first().value("sha256").toString(), sha256Hex(bytes));
        EXPECT_EQ(pins->pin(pinKey(peer)), cert.sha256);
    }
}

TEST_F(PinnedUpgradeTest, https_refuses_a_certificate_other_than_the_pinned_one)
{
    DeviceCertificate pinned;
    DeviceCertificate presented;
    ASSERT_TRUE(pinned.make(dir.path(), "pinned"));
    ASSERT_TRUE(presented.make(dir.path(), "presented"));
    ASSERT_NE(pinned.sha256, presented.sha256);
    Peer peer;
    ASSERT_TRUE(peer.start(dir.path(), presented.peerArgs({})));
    pins->setPin(pinKey(peer), pinned.sha256);
    batchUpgrade batch;
    EXPECT_EQ(upgrade(batch, target(ProtocolHttps, peer.port, false), firmwareBytes(1024, 0)), ConnectFailed);
    // Refused at the handshake: not one request reached the device.
    EXPECT_TRUE(peer.entries().isEmpty());
    EXPECT_EQ(pins->pin(pinKey(peer)), pinned.sha256);
}

namespace {
// Pins that change once the device has logged a request, as when the pin is
// replaced while an upgrade runs on a kept-alive connection.
class PinReplacedAfterFirstRequest final : public KvCertPinStore {
public:
    PinReplacedAfterFirstRequest(const Peer &peer, QByteArray before, QByteArray after)
        : m_peer(peer), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    QByteArray pin(const QString &) const override { return m_peer.entries().isEmpty() ? m_before : m_after; }
    void setPin(const QString &, const QByteArray &) override {}
    void clearPin(const QString &) override {}

private:
    const Peer &m_peer;
    QByteArray m_before;
    QByteArray m_after;
};
} // namespace

TEST_F(PinnedUpgradeTest, https_pin_changed_during_the_upgrade_stops_it_before_the_file)
{
    DeviceCertificate cert;
    ASSERT_TRUE(cert.make(dir.path(), "device"));
    Peer peer;
    ASSERT_TRUE(peer.start(dir.path(), cert.peerArgs({})));
    kvhttp::setCertPinStore(
        std::make_shared<PinReplacedAfterFirstRequest>(peer, cert.sha256, QByteArray(32, '\x5a')));
    batchUpgrade batch;
    EXPECT_EQ(upgrade(batch, target(ProtocolHttps, peer.port, false), firmwareBytes(4096, 6)), ConnectFailed);
    EXPECT_EQ(peer.entries("/SystemUpgrade/Token").size(), 1);
    EXPECT_TRUE(peer.entries("/SystemUpgrade/Upgrade").isEmpty());
}

// ---------------------------------------------------------------------------
// SDK route: the status callback

TEST(PrivateUpgrade, sdk_reports_reach_the_gui_thread_as_progress_or_results)
{
    KvPrivateUpgrade driver;
    _UPGRADE_DEV_INFO info;
    info.number = 9;
    driver.setInfo(info);
    Watch watch(&driver);
    KvPrivateUpgrade::RemoteUpgradeCallback(394, reinterpret_cast<void *>(intptr_t(57)), &driver);
    KvNetUpgradeIpcReport report{};
    report.size = sizeof(report);
    report.percent = 33;
    KvPrivateUpgrade::RemoteUpgradeCallback(402, &report, &driver);
    KvPrivateUpgrade::RemoteUpgradeCallback(764, nullptr, &driver);
    KvPrivateUpgrade::RemoteUpgradeCallback(400, nullptr, &driver);
    KvPrivateUpgrade::RemoteUpgradeCallback(391, nullptr, nullptr);
    EXPECT_TRUE(watch.status.isEmpty()); // queued, not yet delivered
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.status.size() == 2; }, kvtest::deadlineMs(kWaitMs)));
    ASSERT_EQ(watch.progress.size(), 2);
    EXPECT_EQ(watch.progress.first().at(0).toInt(), 9);
    EXPECT_EQ(watch.progress.at(0).at(1).toInt(), 57);
    EXPECT_EQ(watch.progress.at(1).at(1).toInt(), 33);
    EXPECT_EQ(watch.status.at(0).at(1).toInt(), WritingFlash);
    EXPECT_EQ(watch.status.at(1).at(1).toInt(), OtherFailure);
}

TEST(PrivateUpgrade, reports_queued_before_a_stop_are_dropped)
{
    KvPrivateUpgrade driver;
    Watch watch(&driver);
    KvPrivateUpgrade::RemoteUpgradeCallback(391, nullptr, &driver);
    KvPrivateUpgrade::RemoteUpgradeCallback(394, reinterpret_cast<void *>(intptr_t(12)), &driver);
    driver.stop();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(watch.status.isEmpty());
    EXPECT_TRUE(watch.progress.isEmpty());
}

TEST(PrivateUpgrade, a_device_without_an_sdk_connection_gives_8_and_starts_nothing)
{
    KvPrivateUpgrade driver;
    Watch watch(&driver);
    driver.start(nullptr, 0);
    EXPECT_FALSE(driver.running());
    ASSERT_EQ(watch.status.size(), 1);
    EXPECT_EQ(watch.status.first().at(1).toInt(), OtherFailure);
}
