// The channel settings dialog of a device reached over HTTP, end to end: the
// dialog loads and saves the name overlay, the colour and the lights of the
// device role of http_peers.py over loopback through the device's own HTTP
// client, with the session a login leaves.
#include "PreviewFixture.h"
#include "PreviewHttpPeer.h"

#include "KvClock.h"
#include "PreviewPicStream.h"
#include "PreviewVideoSetting.h"
#include "KvXPComboBox.h"
#include "kvLineEdit.h"
#include "KvAppSettings.h"
#include "previewTalkWidget.h"
#include "kvChannelData.h"
#include "KvToolTipClear.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolTip>

using namespace pvtest;

namespace {

// The channel's object of a Set body: data.channel_info.<key>.
QJsonObject channelObject(const QJsonObject &request, const QString &key)
{
    return HttpDevicePeer::body(request)
        .value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("channel_info"))
        .toObject()
        .value(key)
        .toObject();
}

class VideoSettingHttp : public Preview {
protected:
    void SetUp() override
    {
        Preview::SetUp();
        kvhttp::setSharedManager(&manager);
        logPath = logDir.path() + QStringLiteral("/requests.jsonl");
        peer = std::make_unique<HttpDevicePeer>(logPath, QString(), QStringList{QStringLiteral("--channel-config")});
        ASSERT_NE(peer->port(), 0);
        dev = addDevice(1, 4, 2);
        HttpDevicePeer::attach(dev, peer->port());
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

    QList<QJsonObject> requests(const QString &path) const { return HttpDevicePeer::logged(logPath, path); }
    bool waitStatus(int id)
    {
        return kvtest::waitUntil([&] { return dialog->ui()->mInfoLabel->text() == LoadStringFromID(id); },
                                 kPeerWaitMs);
    }

    QNetworkAccessManager manager;
    QTemporaryDir logDir;
    QString logPath;
    std::unique_ptr<HttpDevicePeer> peer;
    PeerProtocolEnv httpEnv;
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
    EXPECT_EQ(HttpDevicePeer::body(requests(QStringLiteral("/API/ChannelConfig/Color/Range")).value(0)),
              dialog->channelListBody());

    // Five moves, one Set with the last value.
    for (int v : {61, 62, 63, 64, 65})
        u->mRuvozinessSlider->setValue(v);
    dialog->setAllInfo();
    dialog->setAllInfo();
    ASSERT_TRUE(waitStatus(18));
    const QList<QJsonObject> colorSets = requests(QStringLiteral("/API/ChannelConfig/Color/Set"));
    ASSERT_EQ(colorSets.size(), 1);
    const QJsonObject color = channelObject(colorSets[0], QStringLiteral("CH1"));
    EXPECT_EQ(color.value(QStringLiteral("ruvozi")).toInt(), 65);
    EXPECT_EQ(color.value(QStringLiteral("palette")).toString(), QStringLiteral("White Hot"));

    // The name and the overlay positions, which come back in grid units.
    u->mInfoLabel->clear();
    u->lineEdit_name->setText(QStringLiteral("Porch"));
    u->m_pBtnApply->click();
    ASSERT_TRUE(waitStatus(18));
    const QList<QJsonObject> osdSets = requests(QStringLiteral("/API/ChannelConfig/OSD/Set"));
    ASSERT_EQ(osdSets.size(), 1);
    const QJsonObject osd = channelObject(osdSets[0], QStringLiteral("CH1"));
    EXPECT_EQ(osd.value(QStringLiteral("name")).toObject().value(QStringLiteral("text")).toString(),
              QStringLiteral("Porch"));
    const QJsonObject timePos =
        osd.value(QStringLiteral("datetime")).toObject().value(QStringLiteral("pos")).toObject();
    EXPECT_EQ(timePos, (QJsonObject{{QStringLiteral("x"), 100}, {QStringLiteral("y"), 500}}));
    EXPECT_TRUE(dialog->closeEnabled());

    // A blank name is refused at its field; nothing goes out (counted below,
    // once the later requests have been answered).
    for (const QString &blank : {QString(), QStringLiteral("   ")}) {
        kvtest::clearToolTip();
        u->lineEdit_name->setText(blank);
        u->m_pBtnApply->click();
        EXPECT_EQ(QToolTip::text(), LoadStringFromID(36));
        EXPECT_TRUE(u->m_pBtnApply->isEnabled());
        EXPECT_TRUE(dialog->closeEnabled());
    }
    u->lineEdit_name->setText(QStringLiteral("Porch"));

    // The siren switch goes at once with every light key.
    u->mInfoLabel->clear();
    u->m_pSirenControl->setCurrentIndex(1);
    ASSERT_TRUE(waitStatus(18));
    const QList<QJsonObject> lightSets = requests(QStringLiteral("/API/PreviewChannel/Floodlight2AudioAlarm/Set"));
    ASSERT_EQ(lightSets.size(), 1);
    const QJsonObject light = HttpDevicePeer::body(lightSets[0]).value(QStringLiteral("data")).toObject();
    EXPECT_TRUE(light.value(QStringLiteral("audioAlarm_switch")).toBool());
    EXPECT_EQ(light.value(QStringLiteral("operation_type")).toString(), QStringLiteral("All"));
    EXPECT_EQ(light.value(QStringLiteral("channel")).toString(), QStringLiteral("CH1"));
    EXPECT_EQ(requests(QStringLiteral("/API/ChannelConfig/OSD/Set")).size(), 1) << "a blank name went out";
}

// Default pressed while a slider change still waits for the next send: the
// restore goes out at once, and that send, coming before the device answers
// the restore, must not carry the older values after it. The tab and the
// device end with the defaults.
TEST_F(VideoSettingHttp, default_with_a_change_waiting_to_be_sent_leaves_the_defaults_on_the_device)
{
    kvChannelData *channel = addChannel(dev, 0);
    dialog = std::make_unique<PreviewVideoSetting>(nullptr);
    dialog->setChannel(dev->m_conn, channel);
    const Ui_PreviewVideoSetting *u = dialog->ui();
    ASSERT_TRUE(kvtest::waitUntil([&] { return dialog->closeEnabled(); }, kPeerWaitMs));
    ASSERT_EQ(u->mRuvozinessSpinBox->value(), 50);
    ASSERT_FALSE(u->m_pBtnDefault->isHidden());

    u->mRuvozinessSlider->setValue(80);
    u->m_pBtnDefault->click();
    dialog->setAllInfo();
    ASSERT_TRUE(kvtest::waitUntil([&] { return u->m_pBtnDefault->isEnabled(); }, kPeerWaitMs))
        << "the restore never ended";
    EXPECT_EQ(u->mRuvozinessSpinBox->value(), 50);
    EXPECT_TRUE(waitStatus(18));

    // What the device holds, as a dialog opened now loads it.
    PreviewVideoSetting again(nullptr);
    again.setChannel(dev->m_conn, channel);
    ASSERT_TRUE(kvtest::waitUntil([&] { return again.closeEnabled(); }, kPeerWaitMs));
    EXPECT_EQ(again.ui()->mRuvozinessSpinBox->value(), 50) << "the device does not hold what the tab shows";
}

// The talk bar switches the floodlight audio alarm off on the device of the
// channel it talks to, for every device; for a whole device only in the
// Quarn edition and only on a camera.
TEST_F(VideoSettingHttp, talk_bar_switches_the_floodlight_audio_alarm_off_over_http)
{
    const QString path = QStringLiteral("/API/PreviewChannel/Floodlight2AudioAlarm/Set");
    DeviceIteminfo *recorder = addDevice(2, 3, 2);
    HttpDevicePeer::attach(recorder, peer->port());
    kvChannelData *recorderCh = addChannel(recorder, 1);
    httpEnv.devs = env.devs;
    KvAppSettings *settings = KvAppSettings::instance();
    const bool quarnBefore = settings->isQuarn;
    previewTalkWidget *talk = previewTalkWidget::GetInstance();
    settings->isQuarn = false;
    talk->setDevice(dev); // a camera outside the Quarn edition: nothing
    settings->isQuarn = true;
    talk->setDevice(recorder); // not a camera: nothing
    EXPECT_EQ(talk->device(), recorder);
    talk->setDevice(dev);
    talk->setChannel(recorderCh);
    settings->isQuarn = quarnBefore;
    EXPECT_EQ(talk->channel(), recorderCh);
    EXPECT_EQ(talk->bar()->label()->toolTip(), recorderCh->itemName());
    ASSERT_TRUE(kvtest::waitUntil([&] { return requests(path).size() >= 2; }, kPeerWaitMs));
    QStringList channels;
    for (const QJsonObject &r : requests(path)) {
        const QJsonObject data = HttpDevicePeer::body(r).value(QStringLiteral("data")).toObject();
        EXPECT_EQ(data.value(QStringLiteral("audioAlarm_switch")), QJsonValue(false));
        EXPECT_EQ(data.value(QStringLiteral("operation_type")).toString(), QStringLiteral("AudioAlarm"));
        channels << data.value(QStringLiteral("channel")).toString();
    }
    channels.sort();
    EXPECT_EQ(channels, (QStringList{"CH1", "CH2"}));
    talk->setChannel(nullptr);
    talk->setDevice(nullptr);
}

} // namespace
