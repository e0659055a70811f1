// The alarm pop-up screen's audio volumes against the device role of
// http_peers.py on loopback: a read fills the two volume pairs, alarms of the
// shown channel ask nothing more, a channel without audio settings disables
// the controls, and a slider drag sends one write of the whole configuration.
#include "AlarmPopupFixture.h"
#include "KvTestSupport.h"

#include "KvDevParamWrap.h"
#include "KvNetworkSerial.h"
#include "httpObj.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QCheckBox>

namespace alarmpopup {
namespace {

constexpr int kPeerWaitMs = 15000;

class PopupAudioPeer : public PopupScreenTest {
protected:
    void SetUp() override
    {
        PopupScreenTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        kvhttp::setSharedManager(&manager);
        peer.setProgram(kvtest::systemPython());
        peer.setArguments({kvtest::sourceDir() + QStringLiteral("/devsim/http_peers.py"), QStringLiteral("device"),
                           QStringLiteral("--log"), logPath()});
        peer.start();
        const quint16 port = quint16(kvtest::readFirstLine(peer, kPeerWaitMs).toUInt());
        ASSERT_NE(port, 0);
        device.m_devType = 0; // channels are "CH<n>" on the device
        device.m_realProtocol = 0;
        device.m_realIp = device.m_address = QStringLiteral("127.0.0.1");
        device.m_realPort = device.m_port = port;
        device.m_cookie = QStringLiteral("session=5f2c1e9d");
        device.m_token = QStringLiteral("tok-81af");
        device.m_httpObj = new httpObj(&device, &device);
        device.m_networkSerial = new KvNetworkSerial(&device);
        device.m_paramWrap = new KvDevParamWrap(&device);
        QObject::connect(device.m_httpObj, &httpObj::HttpResp, &device, &DeviceIteminfo::recHttpResp);
        tree.devices[kDeviceId] = &device;
        makeChannels(2); // CH1 with volumes, CH2 without audio settings
        makeScreen();
    }
    void TearDown() override
    {
        screen.reset();
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(kvtest::deadlineMs(kPeerWaitMs));
        }
        delete device.m_networkSerial;
        device.m_networkSerial = nullptr;
        delete device.m_httpObj;
        device.m_httpObj = nullptr;
        kvhttp::setSharedManager(nullptr);
        PopupScreenTest::TearDown();
    }
    QString logPath() const { return dir.filePath(QStringLiteral("requests.log")); }
    // The bodies of the requests the peer saw on a path.
    QList<QJsonObject> requests(const QString &path) const
    {
        QList<QJsonObject> out;
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value(QStringLiteral("path")).toString().section(QLatin1Char('?'), 0, 0) == path)
                out << QJsonDocument::fromJson(o.value(QStringLiteral("body")).toString().toUtf8()).object();
        }
        return out;
    }
    QList<QJsonObject> reads() const { return requests(QStringLiteral("/API/DeviceConfig/Audio/Get")); }
    QList<QJsonObject> writes() const { return requests(QStringLiteral("/API/DeviceConfig/Audio/Set")); }
    bool volumesShown(int in, int out) const
    {
        const AlarmVideoNewScreenForm &f = screen->form();
        return f.m_pSliderVolmeIn->value() == in && f.m_pSpinBoxVolmeIn->value() == in
               && f.m_pSliderVolmeOut->value() == out && f.m_pSpinBoxVolmeOut->value() == out;
    }

    QTemporaryDir dir;
    QNetworkAccessManager manager;
    QProcess peer;
};

TEST_F(PopupAudioPeer, volumes_are_read_once_per_shown_channel_and_a_channel_without_audio_disables_them)
{
    kvChannelData *ch1 = channels[0].get();
    kvChannelData *ch2 = channels[1].get();
    screen->form().m_pChkAutoUpdata->setChecked(true);
    add(ch1);
    EXPECT_EQ(screen->audioDevice(), &device);
    ASSERT_TRUE(kvtest::waitUntil([&] { return volumesShown(7, 3); }, kPeerWaitMs));
    EXPECT_FALSE(screen->volumeTimer()->isActive()); // a read schedules no write
    ASSERT_EQ(reads().size(), 1);
    EXPECT_EQ(reads().at(0), (QJsonObject{{"version", "1.0"}}));

    add(ch1, 3); // further alarms of the shown channel ask nothing
    add(ch2);    // another channel asks once
    const AlarmVideoNewScreenForm &f = screen->form();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !f.m_pSliderVolmeIn->isEnabled(); }, kPeerWaitMs));
    for (QWidget *w : std::initializer_list<QWidget *>{f.m_pSliderVolmeOut, f.m_pSpinBoxVolmeIn, f.m_pSpinBoxVolmeOut})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(reads().size(), 2);

    // Back on the channel with audio settings the controls work again.
    screen->setChannelPreview(ch1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return f.m_pSliderVolmeIn->isEnabled(); }, kPeerWaitMs));
    for (QWidget *w : std::initializer_list<QWidget *>{f.m_pSliderVolmeOut, f.m_pSpinBoxVolmeIn, f.m_pSpinBoxVolmeOut})
        EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(volumesShown(7, 3));
    EXPECT_EQ(reads().size(), 3);
}

TEST_F(PopupAudioPeer, a_slider_drag_sends_one_write_without_the_unsupported_channels)
{
    kvChannelData *ch1 = channels[0].get();
    add(ch1);
    screen->setChannelPreview(ch1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return volumesShown(7, 3); }, kPeerWaitMs));
    const AlarmVideoNewScreenForm &f = screen->form();

    f.m_pSpinBoxVolmeIn->setValue(4); // a typed value moves its slider and writes nothing
    EXPECT_EQ(f.m_pSliderVolmeIn->value(), 4);
    EXPECT_FALSE(screen->volumeTimer()->isActive());
    f.m_pSpinBoxVolmeIn->setValue(7);

    for (int v : {4, 6, 8})
        f.m_pSliderVolmeOut->setValue(v);
    EXPECT_EQ(f.m_pSpinBoxVolmeOut->value(), 8);
    EXPECT_TRUE(screen->volumeTimer()->isActive());
    ASSERT_TRUE(kvtest::waitUntil([&] { return !writes().isEmpty(); }, kPeerWaitMs));
    EXPECT_FALSE(screen->volumeTimer()->isActive()); // nothing more is due
    ASSERT_EQ(writes().size(), 1);
    const QJsonObject body = writes().at(0);
    EXPECT_EQ(body.value("version").toString(), QStringLiteral("1.0"));
    const QJsonObject data = body.value("data").toObject();
    EXPECT_EQ(data.value("page_type").toString(), QStringLiteral("ChannelConfig"));
    EXPECT_EQ(data.value("audio_mode").toString(), QStringLiteral("kept")); // the rest goes back unchanged
    EXPECT_EQ(data.value("channel_info").toObject(),
              (QJsonObject{{"CH1", QJsonObject{{"in_volume", 7}, {"out_volume", 8}}}}));

    // The device took it: a new read shows the written volume.
    f.m_pSpinBoxVolmeOut->setValue(0);
    ASSERT_FALSE(volumesShown(7, 8));
    screen->getVoice();
    ASSERT_TRUE(kvtest::waitUntil([&] { return volumesShown(7, 8); }, kPeerWaitMs));
    EXPECT_EQ(writes().size(), 1);
}

} // namespace
} // namespace alarmpopup
