// One batch of firmware upgrades on three simulated devices at once: an
// HTTPS device, a plain-HTTP device (both tests/devsim/upgrade_peer.py) and
// a media-port device (DeviceSim through the network SDK); each must hold the
// file's exact bytes.
#include "KvPrivateUpgrade.h"
#include "KvUpgradeCodes.h"
#include "KvUpgraders.h"
#include "MediaPortFirmware.h"
#include "UpgradePeerAids.h"
#include "batchUpgrade.h"
#include "media_session_util.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

KV_TEST_ENVIRONMENT(kvnettest::Env);

using namespace upgradetest;
using namespace kvupgrade;

namespace {

QString sha(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

TEST(UpgradeThreeDevices, https_http_and_media_port_each_receive_the_file_and_report_accepted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = mediaPortFirmware();
    const QString path = dir.filePath("fw.sw");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    Peer httpsPeer;
    Peer httpPeer;
    ASSERT_TRUE(httpsPeer.start(dir.path(), {"--self-signed"}));
    ASSERT_TRUE(httpPeer.start(dir.path(), {}));
    mediatest::Device media;
    ASSERT_TRUE(media.login(mediatest::LinkForm::Plain));
    devsim::UpgradeDevice upgradeSim(media.sim, devsim::UpgradeScript{});

    QNetworkAccessManager manager;
    installUpgraders(&manager);
    KvPrivateUpgrade::setConnectionResolver([&media](void *handle) { return handle == &media ? media.handle : nullptr; });

    struct Target {
        int protocol;
        quint16 port;
    } targets[] = {{ProtocolHttps, httpsPeer.port}, {ProtocolHttp, httpPeer.port}, {ProtocolMedia, 0}};
    std::vector<std::unique_ptr<batchUpgrade>> batch;
    std::vector<std::unique_ptr<Watch>> watches;
    for (const Target &t : targets) {
        _UPGRADE_DEV_INFO info;
        info.number = int(batch.size()) + 1;
        info.upgradeType = t.protocol;
        info.host = QStringLiteral("127.0.0.1");
        info.port = t.port;
        info.password = QString::fromLatin1(kPassword);
        info.passwordEnc = false;
        info.sdkHandle = t.protocol == ProtocolMedia ? static_cast<void *>(&media) : nullptr;
        info.fileType = 7;
        batch.push_back(std::make_unique<batchUpgrade>());
        batch.back()->setUpgradeInfo(info);
        ASSERT_TRUE(batch.back()->setUpgradeFile(path));
        watches.push_back(std::make_unique<Watch>(batch.back()->upgrader()));
    }
    for (auto &b : batch)
        b->startUpgrade();
    for (auto &w : watches)
        EXPECT_EQ(w->waitResult(), Accepted);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(watches[i]->lastProgress(), 100) << i;

    const QList<QJsonObject> httpsUploads = httpsPeer.entries("/SystemUpgrade/Upgrade");
    const QList<QJsonObject> httpUploads = httpPeer.entries("/SystemUpgrade/Upgrade");
    ASSERT_EQ(httpsUploads.size(), 1);
    ASSERT_EQ(httpUploads.size(), 1);
    EXPECT_EQ(httpsUploads.first().value("sha256").toString(), sha(bytes));
    EXPECT_EQ(httpUploads.first().value("sha256").toString(), sha(bytes));
    const devsim::Bytes received = upgradeSim.data();
    EXPECT_EQ(sha(QByteArray(reinterpret_cast<const char *>(received.data()), int(received.size()))), sha(bytes));

    for (auto &b : batch)
        b->stopUpgrade();
    batch.clear();
    KvPrivateUpgrade::setConnectionResolver(nullptr);
    batchUpgrade::setUpgraderFactory(nullptr);
}
