// Device report analysis: alarm lists, disk, ability, upgrade, log and AI reports.
#include "DeviceIteminfo.h"
#include "KvReportSinks.h"
#include "Model_ServiceLocator.h"
#include "ParamWrapSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// One recorded call to the distributor. The member order matters, since distributeAlarm fills the
// struct by position.
struct Distributed {
    DeviceIteminfo *device;
    int kind;
    int channel;
    int value;
    QDateTime time;
};

// Keeps every distributed alarm in the order it arrived, so a test can check the sequence as well
// as the content.
class RecordingDistributor : public KvAlarmDistributor {
public:
    QList<Distributed> alarms;
    void distributeAlarm(DeviceIteminfo *device, int kind, int channel, int value, const QDateTime &time) override
    {
        alarms.append({device, kind, channel, value, time});
    }
};

// Both kinds of call go into a single list as short texts, which keeps their relative order.
// "parse 1 2" stands for kind 1 with two items.
class RecordingFaceSink : public KvFaceReportSink {
public:
    QStringList calls;
    void showScenePicture(DeviceIteminfo *, int kind, const QJsonObject &) override
    {
        calls << QStringLiteral("show %1").arg(kind);
    }
    void parseFaceAlarm(int kind, const QJsonArray &items, DeviceIteminfo *) override
    {
        calls << QStringLiteral("parse %1 %2").arg(kind).arg(items.size());
    }
};

// Each test gets a device, a parameter wrapper made for it, and two recorders registered with the
// registry in place of the real receivers. Reports go in through `wrap`, and results are read from
// the recorders or from its signals.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Model_ServiceLocator::setMsgDistributor(&distributor);
        Model_ServiceLocator::setFaceReportSink(&faces);
        wrap = new KvDevParamWrap(&device);
        // ChannelNum 8 gives the wrapper channels 0 to 7, so the tests may index m_chnInfoList up
        // to 7.
        initWith(*wrap, 3, QJsonObject{{"ChannelNum", 8}});
    }
    // The registry holds plain pointers to members of this fixture. They are cleared here because
    // the recorders are destroyed before `device`, which is declared first and so goes last.
    void TearDown() override
    {
        Model_ServiceLocator::setMsgDistributor(nullptr);
        Model_ServiceLocator::setFaceReportSink(nullptr);
    }
    DeviceIteminfo device;
    KvDevParamWrap *wrap = nullptr;
    RecordingDistributor distributor;
    RecordingFaceSink faces;
};

TEST_F(ReportTest, alarm_list_updates_records_and_distributes_in_table_order)
{
    // A spy records only what is emitted after it was made, so both must exist before the report
    // is analysed.
    QSignalSpy loss(wrap, &KvDevParamWrap::videoLossReq);
    QSignalSpy state(wrap, &KvDevParamWrap::updateChState);
    // The flag starts at 1 so that a null "motion" treated as 0 would be noticed.
    wrap->m_chnInfoList[5]->motionFlag = 1;
    wrap->analyseAlarm(fixture("alarm_report.json"));
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58));
    // Two alarms for channel 1, one for channel 5 and two for channel 3 make five. The fatal check
    // protects the indexing below.
    ASSERT_EQ(distributor.alarms.size(), 5);
    // Channel 1: "io" (kind 1, value 0) comes before "motion" (kind 0, value 1).
    EXPECT_EQ(distributor.alarms[0].kind, 1);
    EXPECT_EQ(distributor.alarms[0].channel, 1);
    EXPECT_EQ(distributor.alarms[0].value, 0);
    EXPECT_EQ(distributor.alarms[0].time, when);
    EXPECT_EQ(distributor.alarms[0].device, &device);
    EXPECT_EQ(distributor.alarms[1].kind, 0);
    EXPECT_EQ(distributor.alarms[1].value, 1);
    // Channel 5: disk alarm is device-wide; a null "motion" leaves the flag.
    EXPECT_EQ(distributor.alarms[2].kind, 3);
    EXPECT_EQ(distributor.alarms[2].channel, 0);
    EXPECT_EQ(wrap->m_chnInfoList[5]->motionFlag, 1);
    // Channel 3: a text value reads as 0; intrusion is kind 43.
    EXPECT_EQ(distributor.alarms[3].kind, 8);
    EXPECT_EQ(distributor.alarms[3].value, 0);
    EXPECT_EQ(distributor.alarms[4].kind, 43);
    // Besides being passed on, the alarm is written into the channel's own record, which is what
    // these flags show.
    EXPECT_EQ(wrap->m_chnInfoList[1]->motionFlag, 1);
    EXPECT_EQ(wrap->m_chnInfoList[1]->ioAlarmFlag, 0);
    EXPECT_EQ(wrap->getRecordState(2), 1);
    EXPECT_EQ(wrap->getRecordState(3), 2);
    // Video loss 0 is stored and signalled but not distributed.
    ASSERT_EQ(loss.count(), 1);
    EXPECT_FALSE(loss.at(0).at(0).toBool());
    EXPECT_EQ(loss.at(0).at(1).toInt(), 2);
    EXPECT_EQ(state.count(), 1) << "two record keys give one update";
}

// An unreadable time must not cost the alarm. It is passed on with an invalid QDateTime, so a
// receiver has to test isValid() before using the time.
TEST_F(ReportTest, bad_alarm_time_still_distributes_with_invalid_time)
{
    wrap->analyseAlarm(QJsonObject{{"alarm time", "yesterday"},
                                   {"alarm list", QJsonArray{QJsonObject{{"channel", 0}, {"motion", 1}}}}});
    ASSERT_EQ(distributor.alarms.size(), 1);
    EXPECT_FALSE(distributor.alarms[0].time.isValid());
}

// Both recorders are registered by SetUp and would take calls, so their empty lists show that the
// wrapper itself stopped for lack of a device.
TEST_F(ReportTest, wrapper_without_device_parent_does_nothing)
{
    KvDevParamWrap orphan;
    initWith(orphan, 3, QJsonObject{{"ChannelNum", 2}});
    orphan.analyseAlarm(fixture("alarm_report.json"));
    orphan.analyseAISnap(QJsonObject{{"FaceInfo", QJsonArray{1}}});
    EXPECT_TRUE(distributor.alarms.isEmpty());
    EXPECT_TRUE(faces.calls.isEmpty());
}

// A null `type` or `info` means that the key is left out of the report altogether.
struct HddCase {
    const char *type;
    const char *info;
    int code;
    bool ok;
};

// The table shows that the info text is matched with its case: "NoDisk" gives 3 but "NODISK" gives
// -1. "OK" and "yes" both count as good, and a report without any keys still emits the signal, as
// not good with code -1.
TEST_F(ReportTest, disk_reports_map_to_codes)
{
    for (const HddCase &c : {HddCase{"OK", "", -1, true}, HddCase{"yes", "", -1, true}, HddCase{"no", "", -1, false},
                             HddCase{"Error", "NoDisk", 3, false}, HddCase{"Error", "NODISK", -1, false},
                             HddCase{"Error", "readonly", 7, false}, HddCase{nullptr, nullptr, -1, false}}) {
        // A new spy for each case keeps the count at one per report and makes entry 0 belong to
        // this case.
        QSignalSpy spy(wrap, &KvDevParamWrap::hddAlaramSig);
        QJsonObject report;
        if (c.type)
            report.insert("hdd_alarm_type", c.type);
        if (c.info)
            report.insert("hdd_alarm_info", c.info);
        wrap->analyseHddAlarm(report);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toInt(), c.code) << (c.type ? c.type : "none");
        EXPECT_EQ(spy.at(0).at(1).toBool(), c.ok) << (c.type ? c.type : "none");
    }
}

// tagSupport has three values: 2 when the entry has no abilityEx, 0 for a false tag and 1 for a
// true one.
TEST_F(ReportTest, ability_report_sets_tags_and_hands_arrays_on)
{
    // Channel 99 lies outside the eight channels, so its entry has to be skipped without touching
    // any record.
    wrap->analyseAbility(QJsonObject{
        {"channel ability",
         QJsonArray{QJsonObject{{"channel", 0}, {"ability", QJsonArray{"Fisheye"}}},
                    QJsonObject{{"channel", 1}, {"abilityEx", QJsonObject{{"tag", false}}},
                                {"hide_instant_playback", "yes"}},
                    QJsonObject{{"channel", 2}, {"abilityEx", QJsonObject{{"tag", true}}},
                                {"intelligent_ability", QJsonArray{"FireDetect"}}},
                    QJsonObject{{"channel", 99}, {"ability", QJsonArray{"Fisheye"}}}}}});
    EXPECT_TRUE(wrap->m_chnInfoList[0]->fisheye);
    EXPECT_EQ(wrap->m_chnInfoList[0]->tagSupport, 2);
    EXPECT_EQ(wrap->m_chnInfoList[1]->tagSupport, 0);
    // The report carries the text "yes" here, not a JSON true, and the flag stays false.
    EXPECT_FALSE(wrap->m_chnInfoList[1]->hideInstantPlayback);
    EXPECT_EQ(wrap->m_chnInfoList[2]->tagSupport, 1);
    EXPECT_TRUE(wrap->isSupportFireDetection(2));
}

// Face and object entries give a show call followed by a parse call, plates only a parse call, and
// an unknown key gives none. The three plates, for instance, end up as "parse 7 3".
TEST_F(ReportTest, ai_snapshot_parts_in_order)
{
    wrap->analyseAISnap(QJsonObject{{"FaceInfo", QJsonArray{1, 2}}, {"SnapedObjInfo", QJsonArray{3}},
                                    {"PlateInfo", QJsonArray{4, 5, 6}}, {"Other", 1}});
    EXPECT_EQ(faces.calls, (QStringList{"show 1", "parse 1 2", "show 0", "parse 0 1", "parse 7 3"}));
    faces.calls.clear();
    // A key that is present but null counts as absent, so neither call is made.
    wrap->analyseAISnap(QJsonObject{{"FaceInfo", QJsonValue()}});
    EXPECT_TRUE(faces.calls.isEmpty());
}

TEST_F(ReportTest, upgrade_log_and_alarm_json_always_forward)
{
    QList<QJsonObject> notices;
    // The signal passes its object by reference, so the lambda stores a copy that can be read
    // after the emission is over.
    QObject::connect(wrap, &KvDevParamWrap::httpUgradeInfo, [&](QJsonObject &val, bool) { notices.append(val); });
    QSignalSpy data(wrap, &KvDevParamWrap::updateJsonAlarmData);
    wrap->analyseHttpUpdate(QJsonObject{{"firm_version", "1.0"}, {"new_version", "2.0"}});
    ASSERT_EQ(notices.size(), 1);
    const QJsonObject info = notices.at(0);
    EXPECT_EQ(info.value("OldVersion").toString(), QStringLiteral("1.0"));
    // The report has no model, and the notice reads as empty text instead of holding the notice
    // back.
    EXPECT_EQ(info.value("model").toString(), QString());
    EXPECT_TRUE(info.contains("message"));
    wrap->analyseLogInfo(QJsonObject{{"log", 1}});
    wrap->analyseAlarmJson(QJsonObject{});
    // The log report and the empty alarm report each emit the signal once, so having no content
    // does not suppress it.
    EXPECT_EQ(data.count(), 2);
}

} // namespace
