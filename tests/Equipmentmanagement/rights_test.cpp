// The current user's rights: feature flags, channel rights from
// TChannelRight and the rights of the device account the client logged in
// with (masks per channel).
#include "DbTestSupport.h"
#include "DeviceIteminfo.h"
#include "KvChannelRightCheck.h"
#include "KvChannelRightTable.h"
#include "KvCurUserRight.h"
#include "KvDevParamWrap.h"
#include "KvUser.h"
#include "kvChannelData.h"
#include "kvTreeEnv.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using R = KvCurUserRight::ChannelRight;

// ---------------------------------------------------------------- device masks

struct MaskCase {
    const char *name;
    int kind;
    int channel;
    bool expected;
};

DevRemoteRights sampleRights()
{
    DevRemoteRights r;
    r.UserPreview = true;
    r.PreviewChannel = 0x80000001u; // channels 0 and 31
    r.PreviewChannel_EX[0] = 1u << 8; // channel 40
    r.PreviewChannel_EX[7] = 1u;      // channel 256
    r.UserPlayBack = false;
    r.PlayBackChannel = 0xFFFFFFFFu;
    r.UserBackup = true;
    r.BackupChannel = 0x2u;
    return r;
}

class RemoteMasks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(RemoteMasks, decide_per_channel)
{
    const MaskCase &c = GetParam();
    EXPECT_EQ(kvRemoteRightAllows(sampleRights(), c.kind, c.channel), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoteMasks,
                         ::testing::Values(MaskCase{"channel_0", 0, 0, true}, MaskCase{"channel_1_clear", 0, 1, false},
                                           MaskCase{"channel_31_top_bit", 0, 31, true},
                                           MaskCase{"channel_40_bit_8_of_word_0", 0, 40, true},
                                           MaskCase{"channel_41_clear", 0, 41, false},
                                           MaskCase{"channel_256_last_word", 0, 256, true},
                                           MaskCase{"beyond_the_reported_words", 0, 288, false},
                                           MaskCase{"flag_of_the_account_clear", 1, 0, false},
                                           MaskCase{"download_mask", 3, 1, true},
                                           MaskCase{"download_other_channel", 3, 0, false},
                                           MaskCase{"unknown_kind", 5, 0, false},
                                           MaskCase{"negative_channel", 0, -1, false}),
                         [](const ::testing::TestParamInfo<MaskCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- user rights

class OneDevice : public kvTreeEnv {
public:
    DeviceIteminfo *device = nullptr;
    DeviceIteminfo *deviceById(quint64) override { return device; }
    int loginMode() override { return 0; }
};

class UserRights : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        kvTreeEnv::install(&env);
        // A device of the line over its media protocol that leaves the checks
        // to the client: only live view on channel 3, no playback.
        device.m_realProtocol = 2;
        device.m_paramWrap = &abilities;
        QJsonObject login;
        login.insert("UserPreview", 1);
        login.insert("PreviewChannel", 1 << 3);
        login.insert("UserPlayBack", 0);
        login.insert("UserBackup", 1);
        login.insert("BackupChannel", 1 << 3);
        login.insert("UserPtzControl", 1);
        login.insert("PtzControlChannel", 0);
        device.m_loginRsp = login;
        env.device = &device;
        channel.setID(77);
        channel.setNO(3);
    }
    void TearDown() override
    {
        device.m_paramWrap = nullptr;
        kvTreeEnv::install(nullptr);
    }
    // An ordinary user stored with rights on group channel 77.
    KvUser *ordinary(bool liveView, bool playback)
    {
        user = KvUser(QStringLiteral("guard"), 1);
        KvUserTable users;
        EXPECT_TRUE(users.addUser(&user));
        KvChannelRight *right = new KvChannelRight;
        right->initDefaultRight(user.ID, 77);
        right->LiveView = liveView;
        right->Playback = playback;
        QMap<quint64, KvChannelRight *> rights{{77, right}};
        KvChannelRightTable table;
        table.InsertChannelRights(rights);
        // The insert is queued with the records: they live until it ran.
        DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](kvDataBase *) {});
        qDeleteAll(rights);
        return &user;
    }

    dbtest::Databases dbs;
    OneDevice env;
    DeviceIteminfo device;
    KvDevParamWrap abilities;
    kvChannelData channel;
    KvUser user;
};

TEST_F(UserRights, the_administrator_has_every_feature_and_only_the_device_limits_channels)
{
    KvUser admin(QStringLiteral("admin"), 0);
    admin.LogOP = admin.EmapOP = admin.DeviceOP = admin.UploadCloudOP = false;
    KvCurUserRight rights(&admin);
    EXPECT_TRUE(rights.isSuperUser());
    EXPECT_TRUE(rights.isPermissionLogOP());
    EXPECT_TRUE(rights.isPermissionEmapOP());
    EXPECT_TRUE(rights.isPermissionDevice());
    EXPECT_TRUE(rights.isPermissionUploadCloudOP());
    EXPECT_TRUE(rights.isPermissionAddUser());
    const KvRightsChannel ch = kvRightsChannelOf(&channel);
    EXPECT_TRUE(rights.isPermissionChannel(R::LiveView, ch, false));
    EXPECT_FALSE(rights.isPermissionChannel(R::Playback, ch, false)) << "the account lacks UserPlayBack";
    EXPECT_FALSE(rights.isPermissionChannel(R::PTZ, ch, false)) << "bit 3 of the PTZ mask is clear";
    for (R r : {R::Capture, R::Record, R::LocalRecordSchedule, R::LocalPlayback})
        EXPECT_TRUE(rights.isPermissionChannel(r, ch, false));
    // Over HTTPS the device imposes nothing.
    device.m_realProtocol = 1;
    EXPECT_TRUE(rights.isPermissionChannel(R::Playback, kvRightsChannelOf(&channel), false));
    // A device that checks rights itself still limits downloads.
    device.m_realProtocol = 2;
    abilities.m_bApiDev = true;
    EXPECT_TRUE(rights.isPermissionChannel(R::Playback, kvRightsChannelOf(&channel), false));
    channel.setNO(4);
    EXPECT_FALSE(rights.isPermissionChannel(R::Download, kvRightsChannelOf(&channel), false));
    abilities.m_bApiDev = false;
}

TEST_F(UserRights, an_ordinary_user_follows_its_flags_and_channel_rows)
{
    KvUser *u = ordinary(true, true);
    u->LogOP = false;
    u->EmapOP = true;
    KvCurUserRight rights(u);
    EXPECT_FALSE(rights.isSuperUser());
    EXPECT_FALSE(rights.isPermissionLogOP());
    EXPECT_TRUE(rights.isPermissionEmapOP());
    EXPECT_FALSE(rights.isPermissionAddUser());
    EXPECT_FALSE(rights.isPermissionDeleteUser());
    ASSERT_NE(rights.searchChannleRight(77), nullptr);
    EXPECT_TRUE(rights.isPermissionChannel(R::LiveView, kvRightsChannelOf(&channel), false));
    EXPECT_FALSE(rights.isPermissionChannel(R::Playback, kvRightsChannelOf(&channel), false)) << "device refuses";
    // The device account lacks the live-view bit of this channel.
    channel.setNO(2);
    EXPECT_FALSE(rights.isPermissionChannel(R::LiveView, kvRightsChannelOf(&channel), false));
    // A channel without a row: nothing.
    channel.setID(78);
    channel.setNO(3);
    EXPECT_FALSE(rights.isPermissionChannel(R::Capture, kvRightsChannelOf(&channel), false));
    // A channel added after login gets its rights at once.
    auto *added = new KvChannelRight;
    added->initDefaultRight(u->ID, 78);
    rights.addRightsforChannel(78, added);
    EXPECT_TRUE(rights.isPermissionChannel(R::Capture, kvRightsChannelOf(&channel), false));
    // On a direct device login only the device decides.
    EXPECT_TRUE(rights.isPermissionChannel(R::Capture, KvRightsChannel{true, 999, nullptr}, true));
    // No channel, or a custom-group node without its device channel: nothing.
    EXPECT_FALSE(rights.isPermissionChannel(R::Capture, KvRightsChannel{}, true));
    EXPECT_FALSE(rights.isPermissionChannel(R::Capture, kvRightsChannelOf(nullptr), false));
}

TEST_F(UserRights, a_row_with_the_flag_cleared_refuses_that_right_only)
{
    KvUser *u = ordinary(false, true);
    KvCurUserRight rights(u);
    EXPECT_FALSE(rights.isPermissionChannel(R::LiveView, kvRightsChannelOf(&channel), false));
    EXPECT_TRUE(rights.isPermissionChannel(R::Capture, kvRightsChannelOf(&channel), false));
}

} // namespace
