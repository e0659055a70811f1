// The direct-login channel list, channel states and the name exchange with
// the device (HTTP OSD requests and the media-port channel-name message).
#include "DeviceOpsTestAids.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvDevParamWrap.h"
#include "kvChannelData.h"

using namespace devops;

class DeviceChannelListTest : public DeviceOpsTest {
protected:
    void SetUp() override
    {
        DeviceOpsTest::SetUp();
        Model_ServiceLocator::kv_nLoginType = 1;
        KvAppSettingItemBase::settings()->remove(QStringLiteral("gen/liveDefaultStream"));
    }
    void TearDown() override
    {
        KvAppSettingItemBase::settings()->remove(QStringLiteral("gen/liveDefaultStream"));
        DeviceOpsTest::TearDown();
    }
};

TEST_F(DeviceChannelListTest, direct_login_makes_the_device_channels_with_default_names_and_stream)
{
    device->m_devType = 1;
    EXPECT_TRUE(device->updateGroupChannels(4, 2));
    ASSERT_EQ(device->m_channels.size(), 4);
    EXPECT_EQ(device->m_channelNum, 4u);
    EXPECT_EQ(device->m_analogNum, 2u);
    for (int c = 0; c < 4; ++c) {
        kvChannelData *channel = device->m_channels.at(c);
        EXPECT_EQ(channel->getNO(), quint64(c));
        EXPECT_EQ(channel->getDeviceID(), 7u);
        EXPECT_EQ(channel->parent(), device.get());
        EXPECT_EQ(channel->getStreamType(), 1); // "gen/liveDefaultStream" default
    }
    EXPECT_EQ(device->m_channels.at(1)->itemName(), T(1051) + QStringLiteral("2"));
    EXPECT_EQ(device->m_channels.at(2)->itemName(), T(1052) + QStringLiteral("1"));

    QList<kvChannelData *> one;
    device->getChsForDev(one, 3);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.first()->getNO(), 3u);
    QList<kvChannelData *> all;
    device->getChsForDev(all, -1);
    EXPECT_EQ(all.size(), 4);
}

TEST_F(DeviceChannelListTest, new_channel_stream_type_follows_the_setting)
{
    const QList<QPair<int, qint64>> cases{{2, 2}, {0, 0}, {5, 0}, {1, 1}};
    for (const auto &c : cases) {
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("gen/liveDefaultStream"), c.first);
        DeviceIteminfo dev(nullptr);
        dev.updateGroupChannels(1, 0);
        ASSERT_EQ(dev.m_channels.size(), 1);
        EXPECT_EQ(dev.m_channels.first()->getStreamType(), c.second) << c.first;
    }
}

TEST_F(DeviceChannelListTest, camera_channel_state_follows_login_and_opens_preview_when_logged_in)
{
    device->m_devType = 4;
    EXPECT_EQ(device->getChState(5), -1);
    device->m_logined = true;
    EXPECT_EQ(device->getChState(0), 2);
    device->updateGroupChannels(1, 0);
    QSignalSpy open(device.get(), SIGNAL(openPreviewForDevLogin(int)));
    device->m_loginResult = 0;
    device->updateChannelsStates(-1, 1, true);
    EXPECT_TRUE(device->m_channels.first()->getOnline());
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.first().at(0).toInt(), -1);
    device->m_logined = false;
    device->m_loginResult = 2;
    device->updateChannelsStates(-1, 1, true);
    EXPECT_FALSE(device->m_channels.first()->getOnline());
    EXPECT_EQ(open.size(), 1);
}

TEST_F(DeviceChannelListTest, channel_deletion_without_session_changes_nothing)
{
    QSignalSpy logout(device.get(), SIGNAL(DevLogout(qulonglong, int)));
    bool inUse = true;
    device->delChannel(3, inUse);
    EXPECT_TRUE(inUse);
    EXPECT_EQ(logout.size(), 0);
}

TEST_F(DeviceChannelListTest, device_names_over_http_replace_client_names)
{
    device->m_devType = 4;
    device->updateGroupChannels(1, 0);
    replies.insert(QStringLiteral("/API/ChannelConfig/OSD/Get"), osdReply(QJsonObject{{QStringLiteral("CH1"), osdName(QStringLiteral("Gate"))}}));
    device->queryChName(true);
    ASSERT_TRUE(wait([&] { return device->m_channels.first()->itemName() == QStringLiteral("Gate"); }));
    EXPECT_EQ(paths().first(), QStringLiteral("/API/ChannelConfig/OSD/Get"));

    // An entry without a name, or with an empty one, names the channel by its key.
    device->analyzeChnNameInfo(osdReply(QJsonObject{{QStringLiteral("CH1"), osdName(QString())}}), 0);
    EXPECT_EQ(device->m_channels.first()->itemName(), QStringLiteral("CH1"));
    device->m_channels.first()->setTreeItemName(QStringLiteral("x"));
    device->analyzeChnNameInfo(osdReply(QJsonObject{{QStringLiteral("CH1"), QJsonObject()}}), 0);
    EXPECT_EQ(device->m_channels.first()->itemName(), QStringLiteral("CH1"));
    // A failed reply changes nothing.
    device->analyzeChnNameInfo(osdReply(QJsonObject{{QStringLiteral("CH1"), osdName(QStringLiteral("No"))}}), 2);
    EXPECT_EQ(device->m_channels.first()->itemName(), QStringLiteral("CH1"));
}

TEST_F(DeviceChannelListTest, client_rename_is_written_to_the_device_only_when_it_differs)
{
    device->m_devType = 4;
    device->updateGroupChannels(2, 0);
    device->m_channels.at(0)->setTreeItemName(QStringLiteral("Gate"));
    device->m_renameChannels = {device->m_channels.at(0)};
    const QJsonObject info{{QStringLiteral("CH1"), osdName(QStringLiteral("Old"))},
                           {QStringLiteral("CH2"), osdName(QStringLiteral("Yard"))}};
    QSignalSpy res(device.get(), SIGNAL(SendOSDChannelRes(QJsonObject, int)));
    device->recHttpResp(95, osdReply(info), 0); // m_chNameFromDev false: the base for writing
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    EXPECT_EQ(paths().first(), QStringLiteral("/API/ChannelConfig/OSD/Set"));
    const QJsonObject sent = body(0).value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info")).toObject();
    EXPECT_EQ(sent.value(QStringLiteral("CH1")).toObject(), osdName(QStringLiteral("Gate")));
    EXPECT_EQ(sent.value(QStringLiteral("CH2")).toObject(), osdName(QStringLiteral("Yard")));
    ASSERT_TRUE(wait([&] { return res.size() == 1; }));

    // Same names, or a key the device does not have: nothing is posted.
    device->m_channels.at(0)->setTreeItemName(QStringLiteral("Old"));
    device->SetChnNameInfo(osdReply(info), 0);
    device->m_channels.at(0)->setTreeItemName(QStringLiteral("New"));
    device->SetChnNameInfo(osdReply(QJsonObject{{QStringLiteral("CH2"), osdName(QStringLiteral("Yard"))}}), 0);
    settle();
    EXPECT_EQ(server.requests.size(), 1);
}

// The set carries the device's own texts: an entry whose text is empty is sent
// back empty (not named by its key), and a rename to that key is a change.
TEST_F(DeviceChannelListTest, client_rename_sends_empty_device_texts_back_unchanged)
{
    device->m_devType = 4;
    device->updateGroupChannels(2, 0);
    device->m_channels.at(1)->setTreeItemName(QStringLiteral("Yard"));
    device->m_renameChannels = {device->m_channels.at(1)};
    const QJsonObject info{{QStringLiteral("CH1"), osdName(QString())}, {QStringLiteral("CH2"), osdName(QString())}};
    device->SetChnNameInfo(osdReply(info), 0);
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    EXPECT_EQ(paths().first(), QStringLiteral("/API/ChannelConfig/OSD/Set"));
    QJsonObject sent = body(0).value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info")).toObject();
    EXPECT_EQ(sent.value(QStringLiteral("CH1")).toObject(), osdName(QString()));
    EXPECT_EQ(sent.value(QStringLiteral("CH2")).toObject(), osdName(QStringLiteral("Yard")));

    device->m_channels.at(1)->setTreeItemName(QStringLiteral("CH2"));
    device->SetChnNameInfo(osdReply(info), 0);
    ASSERT_TRUE(wait([&] { return server.requests.size() == 2; }));
    sent = body(1).value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info")).toObject();
    EXPECT_EQ(sent.value(QStringLiteral("CH2")).toObject(), osdName(QStringLiteral("CH2")));
    EXPECT_EQ(sent.value(QStringLiteral("CH1")).toObject(), osdName(QString()));
}

TEST_F(DeviceChannelListTest, media_port_names_use_long_name_when_flagged)
{
    device->updateGroupChannels(3, 0);
    const QJsonArray names{QJsonObject{{QStringLiteral("NewNameFlag"), 165},
                                       {QStringLiteral("NewChName"), QStringLiteral("Long name")},
                                       {QStringLiteral("ChnName"), QStringLiteral("short")}},
                           QJsonObject{{QStringLiteral("NewNameFlag"), 0},
                                       {QStringLiteral("NewChName"), QStringLiteral("unused")},
                                       {QStringLiteral("ChnName"), QStringLiteral("Plain")}}};
    device->m_chNameDoc = QJsonDocument(names);
    const QString third = device->m_channels.at(2)->itemName();
    device->updateChNameByDev();
    EXPECT_EQ(device->m_channels.at(0)->itemName(), QStringLiteral("Long name"));
    EXPECT_EQ(device->m_channels.at(1)->itemName(), QStringLiteral("Plain"));
    EXPECT_EQ(device->m_channels.at(2)->itemName(), third);
    // Without a session nothing is written to the device and the document stays.
    device->m_channels.at(1)->setTreeItemName(QStringLiteral("Changed"));
    device->setChname(device->m_channels);
    EXPECT_EQ(device->m_chNameDoc.array().at(1).toObject().value(QStringLiteral("ChnName")).toString(), QStringLiteral("Plain"));
}

// ---------------------------------------------------------------------------
// Account mode: the channels live in the tree and the channel table.

namespace {
struct FakeTree : KvDeviceChannelTree {
    QList<int> existing;              // channel numbers the tree holds
    QList<kvChannelData *> nodes;     // what getChsForDev returns
    QList<int> updateCalls;
    QMap<int, bool> updateChannels(quint64, int channels) override
    {
        updateCalls << channels;
        QMap<int, bool> out;
        for (int n : existing) {
            if (n < channels)
                out.insert(n, true);
        }
        return out;
    }
    QList<kvChannelData *> getChsForDev(quint64) override { return nodes; }
    QList<kvChannelData *> getChannelbyDevID(quint64) override { return nodes; }
};
} // namespace

class DeviceTreeChannelTest : public DeviceOpsTest {
protected:
    void SetUp() override
    {
        DeviceOpsTest::SetUp();
        kvdeviceops::setChannelTree(&tree);
        device->m_groupId = 12;
        device->m_devType = 1;
    }
    void TearDown() override
    {
        qDeleteAll(device->m_newChannels);
        device->m_newChannels.clear();
        qDeleteAll(tree.nodes);
        kvdeviceops::setChannelTree(nullptr);
        DeviceOpsTest::TearDown();
    }
    static QList<quint64> numbers(const QList<kvChannelData *> &channels)
    {
        QList<quint64> out;
        for (kvChannelData *c : channels)
            out << c->getNO();
        return out;
    }
    FakeTree tree;
};

TEST_F(DeviceTreeChannelTest, first_login_hands_all_new_channels_to_the_table)
{
    EXPECT_FALSE(device->updateGroupChannels(8, 0));
    EXPECT_EQ(tree.updateCalls, QList<int>{8});
    ASSERT_EQ(device->m_newChannels.size(), 8);
    EXPECT_EQ(numbers(device->m_newChannels), (QList<quint64>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(device->m_newChannels.first()->getGroupID(), 12u);
    EXPECT_EQ(device->m_newChannels.first()->parent(), nullptr);
    EXPECT_EQ(device->m_newChannels.first()->getStreamType(), 1);
    EXPECT_EQ(device->m_channelNum, 8u);
}

// New channels are named by the counts of the login that made them: the
// analog and magic inputs count first, and an NVR's magic count cancels the
// analog count it reports, so all its channels are IP channels.
TEST_F(DeviceTreeChannelTest, new_channels_are_named_by_the_analog_and_magic_counts_of_the_login)
{
    const QString ch = T(1051);
    const QString ip = T(1052);
    struct Case {
        int analog;
        int magic;
        QStringList names;
    };
    const Case cases[] = {
        {0, 0, {ip + "1", ip + "2", ip + "3", ip + "4", ip + "5", ip + "6"}},
        {4, 0, {ch + "1", ch + "2", ch + "3", ch + "4", ip + "1", ip + "2"}},
        {2, 2, {ch + "1", ch + "2", ch + "3", ch + "4", ip + "1", ip + "2"}},
        {4, -4, {ip + "1", ip + "2", ip + "3", ip + "4", ip + "5", ip + "6"}},
        {5, -2, {ch + "1", ch + "2", ch + "3", ip + "1", ip + "2", ip + "3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("analog %1 magic %2").arg(c.analog).arg(c.magic).toStdString());
        qDeleteAll(device->m_newChannels);
        device->m_newChannels.clear();
        device->m_channelNum = 0;
        device->m_analogNum = 0;
        device->m_magicChNum = c.magic;
        EXPECT_FALSE(device->updateGroupChannels(6, c.analog));
        QStringList names;
        for (kvChannelData *channel : qAsConst(device->m_newChannels))
            names << channel->itemName();
        EXPECT_EQ(names.join(QLatin1Char(',')).toStdString(), c.names.join(QLatin1Char(',')).toStdString());
    }
}

// In the Mirad edition a new channel of one of the edition's listed recorder
// models opens the main stream, one of any other model in relay mode the sub
// stream; the list is what start-up read from the settings.
TEST_F(DeviceTreeChannelTest, mirad_listed_models_open_the_main_stream_and_others_in_relay_mode_the_sub_stream)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    QStringList &listed = DeviceIteminfo::editionRules().miradRelayQuietModels;
    const QStringList savedList = listed;
    listed = QStringList{QStringLiteral("NVR-A"), QStringLiteral("NVR-B"), QStringLiteral("NVR-C"),
                         QStringLiteral("NVR-D")};
    auto *wrap = new KvDevParamWrap(device.get());
    QJsonObject login;
    wrap->init(3, login, 0, true);
    device->m_paramWrap = wrap;
    settings->isMirad = true;
    struct Case {
        const char *model;
        bool relay;
        int override;
    };
    for (const Case c : {Case{"NVR-B", true, 0}, Case{"NVR-D", false, 0}, Case{"OTHER", true, 1},
                         Case{"OTHER", false, -1}}) {
        SCOPED_TRACE(c.model);
        wrap->m_DeviceNameType = QString::fromLatin1(c.model);
        device->m_relayMode = c.relay;
        qDeleteAll(device->m_newChannels);
        device->m_newChannels.clear();
        device->m_channelNum = 0;
        EXPECT_FALSE(device->updateGroupChannels(1, 0));
        ASSERT_EQ(device->m_newChannels.size(), 1);
        EXPECT_EQ(device->m_newChannels.first()->getForcedStream(), c.override);
    }
    settings->isMirad = false;
    device->m_paramWrap = nullptr;
    delete wrap;
    listed = savedList;
}

TEST_F(DeviceTreeChannelTest, growing_device_gets_only_the_missing_channels)
{
    device->m_channelNum = 8;
    tree.existing = {0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_FALSE(device->updateGroupChannels(16, 0));
    EXPECT_EQ(numbers(device->m_newChannels), (QList<quint64>{8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(device->m_channelNum, 16u);
}

TEST_F(DeviceTreeChannelTest, shrinking_device_keeps_its_count_and_makes_nothing)
{
    device->m_channelNum = 16;
    tree.existing = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_TRUE(device->updateGroupChannels(8, 4));
    EXPECT_EQ(tree.updateCalls, QList<int>{8});
    EXPECT_EQ(device->m_channelNum, 8u);
    EXPECT_EQ(device->m_analogNum, 0u); // not updated on a shrink
    EXPECT_TRUE(device->m_newChannels.isEmpty());
}

TEST_F(DeviceTreeChannelTest, analog_count_change_renames_every_channel_to_its_default)
{
    device->m_channelNum = 2;
    tree.existing = {0, 1};
    for (int c = 0; c < 2; ++c) {
        auto *node = new kvChannelData;
        node->setNO(quint64(c));
        node->setTreeItemName(QStringLiteral("user name"));
        tree.nodes << node;
    }
    EXPECT_TRUE(device->updateGroupChannels(2, 1));
    EXPECT_EQ(device->m_analogNum, 1u);
    EXPECT_EQ(tree.nodes.at(0)->itemName(), T(1051) + QStringLiteral("1"));
    EXPECT_EQ(tree.nodes.at(1)->itemName(), T(1052) + QStringLiteral("1"));
    EXPECT_TRUE(device->m_newChannels.isEmpty());
}

TEST_F(DeviceTreeChannelTest, name_range_cuts_long_tree_names_in_memory)
{
    auto *node = new kvChannelData;
    node->setNO(0);
    node->setTreeItemName(QStringLiteral("a very long channel name"));
    tree.nodes << node;
    const QJsonObject range = nameRangeReply(
        QJsonObject{{QStringLiteral("channel_name"), QJsonObject{{QStringLiteral("max_len"), 6}}}});
    device->recHttpResp(237, range, 0);
    EXPECT_EQ(node->itemName(), QStringLiteral("a very"));
}
