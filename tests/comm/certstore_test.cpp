// The program's one persistent store of device certificate pins: shared by
// the SDK and the device HTTP clients, kept across restarts, written whole.
#include "KvCertStore.h"
#include "KvSmallDisk.h"
#include "devhttp/DevHttpTestAids.h"

#include <QDir>

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

const std::string kHexA(64, 'a');
const QString kKey = QStringLiteral("192.168.1.20:443");

QJsonObject readJson(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(CertStore, both_sides_see_one_pin_and_a_new_store_on_the_file_keeps_it)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(KvCertStore::defaultFileName());
    {
        KvCertStore store(path);
        ASSERT_TRUE(store.load());
        store.put(kKey.toStdString(), kHexA);               // the SDK pins at its login
        EXPECT_EQ(store.pin(kKey), QByteArray(32, '\xaa'));  // the HTTP client reads the same pin
        store.setPin(QStringLiteral("10.0.0.5:8443"), QByteArray(32, '\x01'));
        EXPECT_TRUE(store.lastWriteOk());
    }
    const QJsonObject json = readJson(path);
    EXPECT_EQ(json.value("version").toInt(), 1);
    EXPECT_EQ(json.value("pins").toObject().value(kKey).toString(), QString::fromStdString(kHexA));

    KvCertStore again(path); // the next run of the program
    ASSERT_TRUE(again.load());
    std::string fp;
    ASSERT_TRUE(again.get("10.0.0.5:8443", fp));
    EXPECT_EQ(QString::fromStdString(fp), QString::fromLatin1(QByteArray(32, '\x01').toHex()));
    ASSERT_TRUE(again.get(kKey.toStdString(), fp));
    EXPECT_EQ(fp, kHexA);

    // Accepting a replaced certificate forgets the pin, in the file too.
    again.clearPin(kKey);
    KvCertStore third(path);
    ASSERT_TRUE(third.load());
    EXPECT_TRUE(third.pin(kKey).isEmpty());
    EXPECT_FALSE(third.pin(QStringLiteral("10.0.0.5:8443")).isEmpty());
}

TEST(CertStore, a_broken_file_is_kept_aside_and_the_store_starts_empty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(KvCertStore::defaultFileName());
    writeFile(path, "{not json");
    KvCertStore store(path);
    QString error;
    EXPECT_FALSE(store.load(&error));
    EXPECT_FALSE(error.isEmpty());
    QFile kept(path + QStringLiteral(".broken"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{not json"));
    store.put(kKey.toStdString(), kHexA);
    EXPECT_EQ(readJson(path).value("pins").toObject().value(kKey).toString(), QString::fromStdString(kHexA));
}

// A pin stored on a disk that cannot take the store's file (no room, so that
// it fails at its close): the write is reported failed and the next run
// still has every pin stored before, where a cut file lost them all.
TEST(CertStore, a_store_the_disk_cannot_take_keeps_the_pins_stored_before)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("small"));
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 1 << 20, &error)) << error.toStdString();
    const QString path = disk + QLatin1Char('/') + KvCertStore::defaultFileName();
    KvCertStore store(path);
    ASSERT_TRUE(store.load());
    store.put(kKey.toStdString(), kHexA);
    ASSERT_TRUE(store.lastWriteOk());
    ASSERT_TRUE(kvtest::fillDisk(disk, 0));
    store.setPin(QStringLiteral("10.0.0.5:8443"), QByteArray(32, '\x01'));
    EXPECT_FALSE(store.lastWriteOk());
    KvCertStore again(path); // the next run of the program
    ASSERT_TRUE(again.load());
    std::string fp;
    ASSERT_TRUE(again.get(kKey.toStdString(), fp));
    EXPECT_EQ(fp, kHexA);
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral(".filler"), KvCertStore::defaultFileName()}));
}

TEST(CertStore, entries_that_are_not_fingerprints_are_skipped)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(KvCertStore::defaultFileName());
    writeFile(path, QJsonDocument(QJsonObject{{"version", 1},
                                              {"pins", QJsonObject{{"a:1", QString::fromStdString(kHexA)},
                                                                   {"b:2", "abc"},
                                                                   {"c:3", QString(64, QLatin1Char('g'))},
                                                                   {"d:4", 7}}}})
                        .toJson());
    KvCertStore store(path);
    ASSERT_TRUE(store.load());
    std::string fp;
    EXPECT_TRUE(store.get("a:1", fp));
    for (const char *key : {"b:2", "c:3", "d:4"})
        EXPECT_FALSE(store.get(key, fp)) << key;
    // Nor does a malformed fingerprint get written.
    store.put("e:5", "xyz");
    EXPECT_FALSE(store.get("e:5", fp));
}

class CertStoreHttpTest : public DevHttpTest {
protected:
    void TearDown() override
    {
        kvhttp::setCertPinStore(nullptr);
        kvnet::set_cert_pin_store(nullptr);
        DevHttpTest::TearDown();
    }
    int heartbeat(FakeDevice &device, QJsonObject *answer)
    {
        httpObj client(nullptr, &device); // a new client: as after a restart
        int code = -1;
        QObject::connect(&client, &httpObj::HttpResp, [&](int, const QJsonObject &o, int c) {
            *answer = o;
            code = c;
        });
        if (!client.postAPI(QStringLiteral("/API/Login/Heartbeat"), QJsonObject{}, 1, 20))
            return -1;
        wait([&] { return code != -1; });
        return code;
    }
};

TEST_F(CertStoreHttpTest, installed_store_serves_sdk_and_http_and_a_restart_refuses_a_changed_certificate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(KvCertStore::defaultFileName());
    FakeDeviceServer server(QStringLiteral("device_a"));
    ASSERT_TRUE(server.start());
    FakeDevice device;
    device.pointAt(server, 1);
    const QString key = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
    QJsonObject answer;
    {
        auto store = KvCertStore::install(path);
        EXPECT_EQ(kvnet::cert_pins().get(), static_cast<kvnet::cert_pin_store *>(store.get()));
        EXPECT_EQ(kvhttp::certPinStore(), static_cast<KvCertPinStore *>(store.get()));
        EXPECT_EQ(heartbeat(device, &answer), 0);
        std::string fp;
        EXPECT_TRUE(kvnet::cert_pins()->get(key.toStdString(), fp)); // the SDK sees the HTTP client's pin
    }
    kvhttp::setCertPinStore(nullptr);
    kvnet::set_cert_pin_store(nullptr);

    // The program starts again on the same folder; the device shows another certificate.
    server.useCertificate(QStringLiteral("device_b"));
    kvhttp::clearConnections(manager.get());
    KvCertStore::install(path);
    EXPECT_EQ(heartbeat(device, &answer), 1);
    EXPECT_EQ(answer.value("client_error").toString(), kvhttp::kErrCertificateChanged);
    EXPECT_EQ(server.requests.size(), 1);
}

} // namespace
