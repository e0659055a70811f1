// The channel settings dialog of a device reached over HTTP, end to end: the
// dialog loads and saves the name overlay, the colour and the lights of the
// device role of http_peers.py over loopback through the device's own HTTP
// client, with the session a login leaves.
#include "PreviewFixture.h"

#include "KvClock.h"
#include "PreviewPicStream.h"
#include "PreviewVideoSetting.h"
#include "KvNetworkSerial.h"
#include "httpObj.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

using namespace pvtest;

namespace {

constexpr int kPeerWaitMs = 15000;
const char *const kPeerCookie = "session=5f2c1e9d";
const char *const kPeerToken = "tok-81af";

class HttpSettingEnv : public Env {
public:
    int realProtocol(const DeviceIteminfo *) override { return 0; }
};

class SettingPeer {
public:
    explicit SettingPeer(const QString &logPath)
    {
        m_proc.setProgram(kvtest::systemPython());
        m_proc.setArguments({kvtest::sourceDir() + QStringLiteral("/devsim/http_peers.py"), QStringLiteral("device"),
                             QStringLiteral("--log"), logPath});
        m_proc.start();
        if (m_proc.waitForReadyRead(kPeerWaitMs))
            m_port = quint16(m_proc.readLine().trimmed().toUInt());
    }
    ~SettingPeer()
    {
        m_proc.kill();
        m_proc.waitForFinished(kPeerWaitMs);
    }
    quint16 port() const { return m_port; }

private:
    QProcess m_proc;
    quint16 m_port = 0;
};

class VideoSettingHttp : public Preview {
protected:
    void SetUp() override
    {
        Preview::SetUp();
        kvhttp::setSharedManager(&manager);
        logPath = logDir.path() + QStringLiteral("/requests.jsonl");
        peer = std::make_unique<SettingPeer>(logPath);
        ASSERT_NE(peer->port(), 0);
        dev = addDevice(1, 4, 2);
        dev->m_address = dev->m_realIp = QStringLiteral("127.0.0.1");
        dev->m_port = dev->m_realPort = peer->port();
        dev->m_realProtocol = 0;
        dev->m_cookie = QString::fromLatin1(kPeerCookie);
        dev->m_token = QString::fromLatin1(kPeerToken);
        dev->m_password = QStringLiteral("pw");
        dev->m_httpObj = new httpObj(dev, dev);
        dev->m_networkSerial = new KvNetworkSerial(dev); // the queue of the name requests
        QObject::connect(dev->m_httpObj, &httpObj::HttpResp, dev, &DeviceIteminfo::recHttpResp);
        KvDevParamWrap *wrap = dev->m_paramWrap;
        wrap->m_bApiDev = true;
        while (wrap->m_chnInfoList.isEmpty())
            wrap->m_chnInfoList.append(new ChnStatusInfo);
        wrap->m_chnInfoList.at(0)->color = true;
        wrap->m_chnInfoList.at(0)->floodlight = true;
        wrap->m_chnInfoList.at(0)->audioAlarm = true;
        httpEnv.devs = env.devs;
        kvTreeEnv::install(&httpEnv);
    }
    void TearDown() override
    {
        dialog.reset();
        peer.reset();
        kvTreeEnv::install(&env);
        kvhttp::setSharedManager(nullptr);
        Preview::TearDown();
    }

    QList<QJsonObject> requests(const QString &path) const
    {
        QList<QJsonObject> out;
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value(QStringLiteral("path")).toString().section(QLatin1Char('?'), 0, 0) == path)
                out << QJsonDocument::fromJson(o.value(QStringLiteral("body")).toString().toUtf8()).object();
        }
        return out;
    }
    bool waitRequests(const char *path, int n)
    {
        return kvtest::waitUntil([&] { return requests(QString::fromLatin1(path)).size() >= n; }, kPeerWaitMs);
    }
    bool waitStatus(int id)
    {
        return kvtest::waitUntil([&] { return dialog->ui()->mInfoLabel->text() == LoadStringFromID(id); },
                                 kPeerWaitMs);
    }

    QNetworkAccessManager manager;
    QTemporaryDir logDir;
    QString logPath;
    std::unique_ptr<SettingPeer> peer;
    HttpSettingEnv httpEnv;
    DeviceIteminfo *dev = nullptr;
    std::unique_ptr<PreviewVideoSetting> dialog;
};

TEST_F(VideoSettingHttp, loads_every_tab_and_saves_colour_name_and_lights)
{
    dialog = std::make_unique<PreviewVideoSetting>(nullptr);
    dialog->setChannel(dev->m_conn, addChannel(dev, 0));
    const Ui_PreviewVideoSetting *u = dialog->ui();
    ASSERT_TRUE(kvtest::waitUntil([&] { return dialog->closeEnabled(); }, kPeerWaitMs));
    EXPECT_EQ(u->mInfoLabel->text(), QString()); // every load answered well
    EXPECT_EQ(u->lineEdit_name->text(), QStringLiteral("CH1"));
    EXPECT_EQ(u->mColorSlider->maximum(), 100);
    EXPECT_EQ(u->mSharpnessSlider->value(), 50);
    EXPECT_TRUE(u->groupBox_rgb->isEnabled());
    EXPECT_TRUE(u->groupBox_light->isEnabled());
    EXPECT_EQ(requests(QStringLiteral("/API/ChannelConfig/Color/Range")).value(0), dialog->channelListBody());

    // Five moves, one Set with the last value.
    for (int v : {61, 62, 63, 64, 65})
        u->mRuvozinessSlider->setValue(v);
    dialog->setAllInfo();
    dialog->setAllInfo();
    ASSERT_TRUE(waitStatus(18));
    const QList<QJsonObject> colorSets = requests(QStringLiteral("/API/ChannelConfig/Color/Set"));
    ASSERT_EQ(colorSets.size(), 1);
    const QJsonObject color = colorSets[0]
                                  .value(QStringLiteral("data"))
                                  .toObject()
                                  .value(QStringLiteral("channel_info"))
                                  .toObject()
                                  .value(QStringLiteral("CH1"))
                                  .toObject();
    EXPECT_EQ(color.value(QStringLiteral("ruvozi")).toInt(), 65);
    EXPECT_EQ(color.value(QStringLiteral("palette")).toString(), QStringLiteral("White Hot"));

    // The name and the overlay positions, which come back in grid units.
    u->mInfoLabel->clear();
    u->lineEdit_name->setText(QStringLiteral("Porch"));
    u->m_pBtnApply->click();
    ASSERT_TRUE(waitStatus(18));
    const QList<QJsonObject> osdSets = requests(QStringLiteral("/API/ChannelConfig/OSD/Set"));
    ASSERT_EQ(osdSets.size(), 1);
    const QJsonObject osd = osdSets[0]
                                .value(QStringLiteral("data"))
                                .toObject()
                                .value(QStringLiteral("channel_info"))
                                .toObject()
                                .value(QStringLiteral("CH1"))
                                .toObject();
    EXPECT_EQ(osd.value(QStringLiteral("name")).toObject().value(QStringLiteral("text")).toString(),
              QStringLiteral("Porch"));
    const QJsonObject timePos =
        osd.value(QStringLiteral("datetime")).toObject().value(QStringLiteral("pos")).toObject();
    EXPECT_EQ(timePos, (QJsonObject{{QStringLiteral("x"), 100}, {QStringLiteral("y"), 500}}));
    EXPECT_TRUE(dialog->closeEnabled());

    // The siren switch goes at once with every light key.
    u->mInfoLabel->clear();
    u->m_pSirenControl->setCurrentIndex(1);
    ASSERT_TRUE(waitStatus(18));
    const QList<QJsonObject> lightSets = requests(QStringLiteral("/API/PreviewChannel/Floodlight2AudioAlarm/Set"));
    ASSERT_EQ(lightSets.size(), 1);
    const QJsonObject light = lightSets[0].value(QStringLiteral("data")).toObject();
    EXPECT_TRUE(light.value(QStringLiteral("audioAlarm_switch")).toBool());
    EXPECT_EQ(light.value(QStringLiteral("operation_type")).toString(), QStringLiteral("All"));
    EXPECT_EQ(light.value(QStringLiteral("channel")).toString(), QStringLiteral("CH1"));
}

} // namespace
