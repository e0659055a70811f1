// A motion alarm on a camera related to an IP speaker, end to end: the
// relation and the alarm audio row saved, the client restarted on the same
// base.db and Alarm.db, then the alarm start is handed to the speaker: the
// configured text is spoken by espeak-ng and played by the speaker library
// on the simulated speaker (GStreamer's RTSP server with a back-channel).
#include "SpeakerFixture.h"

#include "IPSpeakerManager.h"
#include "KvIPsound.h"
#include "KvIpSpeakerLiveView.h"
#include "rtsp_test_util.h"

namespace {

using spktest::SpeakerTest;

constexpr int kPlayWaitMs = 60000;
constexpr int kMotionAlarm = 0;

class SpeakerAlarmEndToEnd : public SpeakerTest {
protected:
    void SetUp() override
    {
        SpeakerTest::SetUp();
        received = speech.path() + QStringLiteral("/received.ulaw");
        ASSERT_TRUE(server.start(QStringLiteral("rtsp_gst_backchannel_server.py"),
                                 {received, QStringLiteral("/MainStream"), QStringLiteral("admin"),
                                  QStringLiteral("secret")}))
            << server.errors().toStdString();
        KvIPsoundRedirectPort("554", server.port().c_str());
        DeviceIteminfo *speaker = device(9);
        speaker->m_address = QStringLiteral("127.0.0.1");
        speaker->m_user = QStringLiteral("admin");
        speaker->m_password = QStringLiteral("secret");
        // The real manager and spoken texts behind the facade.
        IPSpeakerManager::setBackend(KvIpSpeakerBackend());
        manager = std::make_unique<kvspeaker::IPSpeakerManager>(equipment.get());
        kvspeaker::installLiveViewSpeakers(manager.get());
    }
    void TearDown() override
    {
        manager.reset();
        kvspeaker::installLiveViewSpeakers(nullptr);
        KvIPsoundRedirectPort("554", nullptr);
        SpeakerTest::TearDown();
    }
    qint64 receivedBytes() const { return QFile(received).size(); }

    rtsptest::py_peer server;
    QString received;
    std::unique_ptr<kvspeaker::IPSpeakerManager> manager;
};

TEST_F(SpeakerAlarmEndToEnd, a_motion_alarm_on_a_related_camera_plays_the_configured_text_on_the_speaker)
{
    startCaches();
    QString message;
    ASSERT_TRUE(kvSpeakerRelation::setRelationChannel(device(9), {channel(101)}, message));
    QList<speakerAlarmConfig> rows = kvSpeakerAlarmConfig::getSpeakerAlarmConfig(device(9));
    rows[0].AlarmType = kMotionAlarm;
    rows[0].Type = 2;
    rows[0].Path = QStringLiteral("Motion at the front door");
    ASSERT_TRUE(kvSpeakerAlarmConfig::updateSpeakerAlarmConfig(device(9), rows));

    // A new start on the same databases.
    kvSpeakerRelation::s_RelationMap.clear();
    kvSpeakerAlarmConfig::s_speakerAlarmConfigMap.clear();
    EXPECT_FALSE(kvspeakercfg::playAlarmOnSpeaker(channel(101), kMotionAlarm)) << "nothing before the load";
    startCaches();
    ASSERT_EQ(kvSpeakerRelation::getIpcRelationSpeaker(channel(101)), device(9));

    EXPECT_FALSE(kvspeakercfg::playAlarmOnSpeaker(channel(101), 8)) << "no row for a PIR alarm";
    ASSERT_TRUE(kvspeakercfg::playAlarmOnSpeaker(channel(101), kMotionAlarm));
    ASSERT_NE(manager->entry(device(9)), nullptr);
    EXPECT_EQ(manager->entry(device(9))->playModel, kvspeaker::IPSpeaker_AlarmPlay);
    ASSERT_TRUE(kvtest::waitUntil([&] { return receivedBytes() > 0 && manager->entry(device(9)) == nullptr; },
                                  kPlayWaitMs))
        << server.errors().toStdString();
    // About 1.5 s of 8 kHz G.711 at least.
    EXPECT_GT(receivedBytes(), 8000);
}

} // namespace
