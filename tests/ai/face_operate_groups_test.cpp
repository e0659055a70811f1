// Face and plate group replies: the device's group maps by 64-bit id, the
// alarm switches from the first channel's settings, the signals, the requests.
#include "FaceOpsTestAids.h"

using namespace faceops;

namespace {

QJsonObject groupReply(const QString &msgId, const QJsonArray &groups)
{
    return QJsonObject{{"msgType", "AI_getGroupConfig"},
                       {"data", QJsonObject{{"MsgId", msgId}, {"Count", groups.size()}, {"Group", groups}}}};
}

const QJsonArray kTwoGroups{QJsonObject{{"Id", 1}, {"Name", "A"}}, QJsonObject{{"Id", 2}, {"Name", "B"}}};

} // namespace

TEST(FaceOperateGroups, alarm_text_pieces_read_as_64_bit_ids)
{
    struct Case {
        const char *text;
        QList<qint64> ids;
    } const cases[] = {
        {"2-5", {2, 5}},
        {"", {}},
        {"-", {}},
        {"3--x-4", {3, 4}},
        {"abc", {}},
        {"4294967297-9007199254740991", {4294967297LL, 9007199254740991LL}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FaceOperateObj::alarmGroupIds(QString::fromLatin1(c.text)), c.ids) << c.text;
}

TEST_F(FaceOpsTest, face_groups_fill_maps_and_switch_off_configured_groups)
{
    addChannels(2);
    configure(0)->AIFDAlarm = QStringLiteral("2-5");
    configure(1)->AIFDAlarm = QStringLiteral("1");
    QSignalSpy updated(shared.get(), &FaceOperateObj::updateAlarmGrpReq);
    EXPECT_FALSE(device->m_faceGroupsReceived);
    shared->analyseMsgid(groupReply(QStringLiteral("FDGroup_getInitGroupConfig_VMS"), kTwoGroups), device.get(), 0,
                         false, -1);
    EXPECT_TRUE(device->m_faceGroupsReceived);
    EXPECT_EQ(device->m_faceGroups.keys(), (QList<qint64>{1, 2}));
    EXPECT_EQ(device->m_faceGroups.value(2).value("Name").toString(), QStringLiteral("B"));
    // Only the first channel decides.
    EXPECT_EQ(device->m_faceAlarm, (QMap<qulonglong, bool>{{1, true}, {2, false}}));
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated.at(0).at(0).toULongLong(), 12u);
}

TEST_F(FaceOpsTest, group_ids_as_text_and_above_32_bits)
{
    addChannels(1);
    configure(0)->AIFDAlarm = QStringLiteral("4294967297");
    const QJsonArray groups{QJsonObject{{"Id", "7"}, {"Name", "text"}}, QJsonObject{{"Id", 4294967297.0}},
                            QJsonObject{{"Id", 9007199254740991.0}}, QJsonObject{{"Id", "x"}}};
    shared->analyseMsgid(groupReply(QStringLiteral("FDGroup_getGroupConfig_VMS"), groups), device.get(), 0, true, 99);
    EXPECT_EQ(device->m_faceGroups.keys(), (QList<qint64>{0, 7, 4294967297LL, 9007199254740991LL}));
    EXPECT_EQ(device->m_faceAlarm.value(4294967297ULL, true), false);
    // A piece too big for 32 bits must not read as group 0.
    EXPECT_TRUE(device->m_faceAlarm.value(0));
    EXPECT_TRUE(device->m_faceAlarm.value(9007199254740991ULL));
}

TEST_F(FaceOpsTest, empty_or_missing_setting_leaves_every_group_on)
{
    addChannels(1);
    shared->analyseMsgid(groupReply(QStringLiteral("FDGroup_getGroupConfig_VMS"), kTwoGroups), device.get(), 0, false, -1);
    EXPECT_EQ(device->m_faceAlarm, (QMap<qulonglong, bool>{{1, true}, {2, true}}));
    configure(0);
    device->m_faceAlarm.clear();
    shared->analyseMsgid(groupReply(QStringLiteral("FDGroup_getGroupConfig_VMS"), kTwoGroups), device.get(), 0, false, -1);
    EXPECT_EQ(device->m_faceAlarm, (QMap<qulonglong, bool>{{1, true}, {2, true}}));
}

TEST_F(FaceOpsTest, no_channels_or_direct_login_keep_the_old_switches)
{
    device->m_faceAlarm = {{9, false}};
    shared->analyseMsgid(groupReply(QStringLiteral("FDGroup_getGroupConfig_VMS"), kTwoGroups), device.get(), 0, false, -1);
    EXPECT_EQ(device->m_faceGroups.size(), 2);
    EXPECT_EQ(device->m_faceAlarm, (QMap<qulonglong, bool>{{9, false}}));

    addChannels(1);
    configure(0)->AIFDAlarm = QStringLiteral("1");
    FaceOperateObj::env().accountLogin = [] { return false; };
    shared->analyseMsgid(groupReply(QStringLiteral("FDGroup_getGroupConfig_VMS"), kTwoGroups), device.get(), 0, false, -1);
    EXPECT_EQ(device->m_faceAlarm, (QMap<qulonglong, bool>{{9, false}}));
}

TEST_F(FaceOpsTest, picture_group_ids_emit_the_face_alarm_signal_only)
{
    QSignalSpy updated(shared.get(), &FaceOperateObj::updateAlarmGrpReq);
    QSignalSpy faceGrp(shared.get(), &FaceOperateObj::updateFaceAlarmGrpReq);
    shared->analyseMsgid(groupReply(QStringLiteral("FDGroup_getPic1_VMS"), kTwoGroups), device.get(), 0, false, -1);
    shared->analyseMsgid(groupReply(QStringLiteral("FDGroup_getPic0_VMS"), kTwoGroups), device.get(), 0, false, -1);
    EXPECT_EQ(updated.count(), 0);
    ASSERT_EQ(faceGrp.count(), 2);
    EXPECT_TRUE(faceGrp.at(0).at(1).toBool());
    EXPECT_FALSE(faceGrp.at(1).at(1).toBool());
}

TEST_F(FaceOpsTest, plate_groups_use_their_own_map_and_setting)
{
    addChannels(1);
    configure(0)->AILPDAlarm = QStringLiteral("2");
    device->m_faceGroups = {{5, QJsonObject{}}};
    QSignalSpy updated(shared.get(), &FaceOperateObj::updateAlarmGrpReq);
    shared->analyseMsgid(groupReply(QStringLiteral("PlateGroup_getInitGroupConfig_VMS"), kTwoGroups), device.get(), 0,
                         false, -1);
    EXPECT_EQ(device->m_plateGroups.keys(), (QList<qint64>{1, 2}));
    EXPECT_EQ(device->m_lpAlarm, (QMap<qulonglong, bool>{{1, true}, {2, false}}));
    EXPECT_EQ(device->m_faceGroups.keys(), QList<qint64>{5});
    EXPECT_FALSE(device->m_faceGroupsReceived);
    EXPECT_EQ(updated.count(), 1);
    // A reply without "Group" empties the map.
    shared->analyseMsgid(groupReply(QStringLiteral("PlateGroup_x_VMS"), {}), device.get(), 0, false, -1);
    EXPECT_TRUE(device->m_plateGroups.isEmpty());
    EXPECT_TRUE(device->m_lpAlarm.isEmpty());
}

TEST_F(FaceOpsTest, group_requests_over_the_session)
{
    shared->getGroupInfo(device.get(), QStringLiteral("FDGroup_getInitGroupConfig_VMS"), 123);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first(), QJsonDocument::fromJson(R"({"msgType":"AI_getGroupConfig","data":{"MsgId":
        "FDGroup_getInitGroupConfig_VMS","TypeFlags":1,"DefaultVal":0,"WithInternal":0,"SimpleInfo":0}})")
                                .object());
    // Plates have no session road.
    shared->getLicensePlateGroup(device.get(), QStringLiteral("PlateGroup_getInitGroupConfig_VMS"), 223);
    shared->getGroupInfo(nullptr, QStringLiteral("x"), 123);
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(FaceOperateObj::plateGroupRequest(QStringLiteral("P_VMS")),
              QJsonDocument::fromJson(R"({"data":{"DefaultVal":0,"MsgId":"P_VMS","SimpleInfo":1},"version":"1.0"})")
                  .object());
}
