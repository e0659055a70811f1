// Every alarm key the engine writes reaches the device's alarm analysis as the
// alarm kind of the same number.
#include "AlarmEngineFixture.h"
#include "DeviceIteminfo.h"
#include "KvDevParamWrap.h"
#include "KvReportSinks.h"
#include "Model_ServiceLocator.h"

namespace {

struct Distributed {
    int kind;
    int channel;
    int value;
};

class RecordingDistributor : public KvAlarmDistributor {
public:
    QList<Distributed> alarms;
    void distributeAlarm(DeviceIteminfo *, int kind, int channel, int value, const QDateTime &) override
    {
        alarms.append({kind, channel, value});
    }
};

} // namespace

TEST(AlarmKeys, each_key_maps_to_the_same_alarm_kind_in_the_device_analysis)
{
    RecordingDistributor distributor;
    Model_ServiceLocator::setMsgDistributor(&distributor);
    DeviceIteminfo device;
    auto *wrap = new KvDevParamWrap(&device);
    QJsonObject reply{{"ChannelNum", 8}};
    wrap->init(3, reply, 0, false);
    int keys = 0;
    for (int type = 0; type < 128; ++type) {
        QJsonObject element{{"channel", 2}};
        KvAlarmHandling::getAlarmJson(type, 1, element);
        if (element.size() == 1)
            continue; // no key for this type
        ++keys;
        distributor.alarms.clear();
        wrap->analyseAlarm(QJsonObject{{"alarm list", QJsonArray{element}}, {"alarm time", "2026-03-02 08:45:00"}});
        if (type == 41) { // record state: kept by the device, never distributed
            EXPECT_TRUE(distributor.alarms.isEmpty());
            continue;
        }
        ASSERT_EQ(distributor.alarms.size(), 1) << type;
        EXPECT_EQ(distributor.alarms[0].kind, type);
        EXPECT_EQ(distributor.alarms[0].value, 1) << type;
        EXPECT_EQ(distributor.alarms[0].channel, type == 3 ? 0 : 2) << type; // the disk is device-wide
    }
    EXPECT_EQ(keys, 30);
    Model_ServiceLocator::setMsgDistributor(nullptr);
}
