// A media-port device logged in through the real wrapper and network SDK
// pushes alarm reports; the alarm engine turns them into alarm JSON.
#include "AlarmSim.h"
#include "KvAlarmHandling.h"
#include "KvTestSupport.h"
#include "kvDiskWorkThreadWrap.h"
#include "SessionE2eFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace kve2e {
namespace {

// A copy of one result of the engine, kept in order of arrival.
struct Finished {
    quint64 devId;
    int type;
    QJsonObject json;
};

// Adds an alarm engine to the logged-in session: the simulator pushes a report, the engine turns
// it into JSON, and each result lands in the finished list for the tests to inspect.
class AlarmE2e : public SessionE2e {
protected:
    void SetUp() override
    {
        SessionE2e::SetUp();
        engine = std::make_unique<KvAlarmHandling>();
        // With receiver as context object the lambda runs in that object's thread, so a result
        // emitted elsewhere arrives through the event loop and not in the middle of a check.
        QObject::connect(engine.get(), &KvAlarmHandling::processFinished, &receiver,
                         [this](quint64 dev, int type, const QJsonObject &json) { finished.append({dev, type, json}); });
        kvSetAlarmProcessor(engine.get());
    }
    void TearDown() override
    {
        // The order matters: first no new reports reach the engine, then the device that sends
        // them ends, and only then is the engine deleted.
        kvSetAlarmProcessor(nullptr);
        destroyDev();
        engine.reset();
        SessionE2e::TearDown();
    }
    bool push(std::uint16_t kind, const QByteArray &bytes)
    {
        return devsim::AlarmDevice::push_alarm_record(device.sim(), 0, kind,
                                                      std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    // The record of one channel's state in the form the device announced at login.
    QByteArray record(int channel, bool on, quint32 flags = 0) const
    {
        // The first word selects the channels the record speaks of and the second holds their
        // state. Channel 1 switched on gives 2 and 2, switched off 2 and 0, so "off" differs from
        // "not mentioned".
        if (bitmapForm) {
            QByteArray r(KvAlarmHandling::kBitmapRecordBytes, '\0');
            qToLittleEndian<quint32>(1u << channel, r.data());
            qToLittleEndian<quint32>(on ? 1u << channel : 0u, r.data() + 4);
            qToLittleEndian<quint32>(flags, r.data() + 100);
            return r;
        }
        // This form carries one channel: its number in bytes 0 to 3, its state in byte 4 and the
        // flags from byte 24. Everything else stays zero.
        QByteArray r(KvAlarmHandling::kSingleRecordBytes, '\0');
        qToLittleEndian<qint32>(channel, r.data());
        r[4] = on ? 1 : 0;
        qToLittleEndian<quint32>(flags, r.data() + 24);
        return r;
    }
    // Waits for at least this many results, so the tests look them up by position.
    bool waitFinished(int count) { return kvtest::waitUntil([&] { return finished.size() >= count; }, kWaitMs); }

    std::unique_ptr<KvAlarmHandling> engine;
    QList<Finished> finished;
    // Must be set from the login reply before the first record() call, which otherwise builds the
    // single-channel form.
    bool bitmapForm = false;
};

QJsonObject element(const Finished &f)
{
    const QJsonArray list = f.json.value("alarm list").toArray();
    // A list of any other length turns into its count, such as {"elements": 0}, so a failed
    // comparison shows what arrived.
    return list.size() == 1 ? list[0].toObject() : QJsonObject{{"elements", list.size()}};
}

TEST_F(AlarmE2e, binary_records_and_http_pushes_arrive_as_alarm_json)
{
    ASSERT_TRUE(login()) << device.status().joined();
    QJsonObject reply;
    ASSERT_TRUE(dev->getDevRsp(reply));
    bitmapForm = reply.value("GetAlarmChns").toInt() != 0;
    // The engine registers the device when its connection reports success;
    // wait for that job before pushing.
    ASSERT_TRUE(engine->workerThread()->sendWork({}));

    ASSERT_TRUE(push(191, record(1, true)));
    ASSERT_TRUE(waitFinished(1));
    EXPECT_EQ(finished[0].devId, kDevId);
    EXPECT_EQ(finished[0].type, 0);
    EXPECT_EQ(element(finished[0]), (QJsonObject{{"channel", 1}, {"motion", 1}}));
    EXPECT_FALSE(finished[0].json.value("alarm time").toString().isEmpty());

    // Kind 251 takes its type from the flags; a short record is ignored.
    ASSERT_TRUE(push(251, record(2, true, 0x48)));
    // Cut to 10 bytes. Had it produced a result, that would take position 2, where the HTTP push
    // is expected below.
    ASSERT_TRUE(push(191, record(1, true).left(10)));
    ASSERT_TRUE(waitFinished(2));
    EXPECT_EQ(element(finished[1]), (QJsonObject{{"channel", 2}, {"lcd", 1}}));

    // The HTTP alarm push travels the same link (kind 65502).
    const QJsonObject channel{{"channel", "IP_CH1"}, {"motion_alarm", false}, {"io_alarm", true}};
    const QJsonObject listItem{{"channel_alarm", QJsonArray{channel}}};
    const QJsonObject data{{"alarm_list", QJsonArray{listItem}}};
    const QJsonObject httpPush{{"result", "success"}, {"data", data}};
    ASSERT_TRUE(push(65502, QJsonDocument(httpPush).toJson(QJsonDocument::Compact)));
    // Switching off is reported as well, with motion 0.
    ASSERT_TRUE(push(191, record(1, false)));
    // Four results from five pushes, since the short record gives none.
    ASSERT_TRUE(waitFinished(4));
    // Recorder with two analogue channels: "IP_CH1" is channel 2.
    EXPECT_EQ(element(finished[2]), (QJsonObject{{"channel", 2}, {"io", 1}}));
    EXPECT_EQ(element(finished[3]), (QJsonObject{{"channel", 1}, {"motion", 0}}));
    for (const Finished &f : finished)
        EXPECT_EQ(f.devId, kDevId);
}

// An HTTP-interface device whose event checks answer with scripted alarm
// pushes (tests/devsim/http_peers.py --event-script).
TEST_F(AlarmE2e, http_device_event_check_pushes_arrive_as_alarm_json)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QJsonObject hdd{{"hdd_alarm_type", "Error"}, {"hdd_alarm_info", "disk 1"}};
    const QJsonObject system{{"system_alarm", QJsonArray{QJsonObject{{"hdd", hdd}}}}};
    const QJsonObject pushBody{{"result", "success"}, {"data", QJsonObject{{"alarm_list", QJsonArray{system}}}}};
    QFile script(dir.filePath("events.json"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QJsonDocument(QJsonArray{pushBody}).toJson());
    // Closing writes the buffered text to disk before the peer opens the script.
    script.close();
    QProcess peer;
    peer.setProgram(kvtest::systemPython());
    peer.setArguments({kvtest::sourceDir() + "/devsim/http_peers.py", "device", "--user", kvnettest::user,
                       "--password", kvnettest::password, "--event-script", script.fileName()});
    peer.start();
    // The peer prints its port as the first line. Missing or non-numeric text converts to 0, which
    // the next check catches.
    const int port = kvtest::readFirstLine(peer, kWaitMs).toInt();
    ASSERT_GT(port, 0);

    const std::string extra = "{\"port\": " + std::to_string(port) + ", \"real_protocol\": \"http\"}";
    ASSERT_EQ(startConnect(extra), 0);
    ASSERT_TRUE(waitForStatus("\"status\" : \"success\"")) << device.status().joined();
    // The one scripted push has to yield both a disk result of type 4 and an alarm list of type 0.
    // They are looked for in any order and among repeats.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            bool disk = false;
            bool list = false;
            for (const Finished &f : finished) {
                disk = disk || f.type == 4;
                list = list || f.type == 0;
            }
            return disk && list;
        },
        kWaitMs));
    for (const Finished &f : finished) {
        EXPECT_EQ(f.devId, kDevId);
        // Type 4 passes the device's disk object on unchanged.
        if (f.type == 4)
            EXPECT_EQ(f.json, hdd);
        // The system alarm names no channel and is reported under channel 0.
        if (f.type == 0)
            EXPECT_EQ(element(f), (QJsonObject{{"channel", 0}, {"hdd", 1}}));
    }
    // The device ends while its peer still answers. TearDown calls destroyDev() again, so that
    // must accept a device already gone.
    destroyDev();
    peer.kill();
    // Waits for the killed process to end, so that the QProcess is not destroyed while it runs.
    peer.waitForFinished(kvtest::deadlineMs(kWaitMs));
}

} // namespace
} // namespace kve2e
