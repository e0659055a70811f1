// Channel names of a recorder over the media port: the device object reads
// them from the device's channel display records (parameter message 573)
// through its session handle, the real wrapper and the network SDK, and a
// rename writes only the name field of the renamed channel's record.
#include "../../Equipmentmanagement/DeviceLeftovers.h"
#include "DeviceIteminfo.h"
#include "KvTestSupport.h"
#include "MediaSim.h"
#include "Model_ServiceLocator.h"
#include "ParamStore.h"
#include "WrapperTestDevice.h"
#include "devBase.h"
#include "kvChannelData.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

// The fixture logs one device object in to a simulated recorder whose parameter records come from
// a fixture file, so a test can see both ends: the names held by the channel objects and the raw
// bytes held by the store. Names travel up with queryChName(true), and namesRead() tells when they
// have arrived. Renames travel down through setChname() or queryChName(false), and a test knows of
// the write by the growing list of sets. The rename tests then compare whole records with the
// bytes they held before.
KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kNamesWaitMs = 10000;
constexpr uint32_t kChannelDisplay = 573;
// Byte offsets of the two name fields within a channel's record. The tests pair the first with a
// width of 40 (bytes 16 to 55) and the second with 128 (bytes 72 to 199).
constexpr std::size_t kShortName = 16;
constexpr std::size_t kLongName = 72;

class ChannelNamesE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceIteminfo::s_bLogoutAllDev = false;
        Model_ServiceLocator::kv_nLoginType = 1; // the device's own login: the channels live in the object
        std::string error;
        ASSERT_TRUE(store.load_file(devsim::fixture_path("params/ch_live.json"), &error)) << error;
        // The records are loaded before the simulator starts to listen, so the login already meets
        // them.
        sim.login_json();
        device = kvwraptest::make_device_object<DeviceIteminfo>(sim, 11, QStringLiteral("recorder"));
        device->login(false, false, QString());
        ASSERT_NE(device->m_conn, nullptr);
        ASSERT_TRUE(kvtest::waitUntil([&] { return device->m_connectStatus == 1; }, kNamesWaitMs));
        // The channel list may still be empty once the status is 1. It is then filled here,
        // because the tests index the channels directly.
        if (device->m_channels.isEmpty())
            device->updateGroupChannels(4, 0);
        ASSERT_EQ(device->m_channels.size(), 4);
    }
    void TearDown() override
    {
        // The device is null when SetUp stopped at an early assertion, as TearDown runs even then.
        // Pending events are delivered while the object still exists, and only then is it
        // released.
        if (device)
            device->logout(false, false, false, true);
        QCoreApplication::processEvents();
        if (device)
            kvtest::releaseDeviceLeftovers(*device);
        device.reset();
        Model_ServiceLocator::kv_nLoginType = 0;
    }
    bool namesRead()
    {
        // Only channel 0 is watched.
        return kvtest::waitUntil(
            [&] { return device->m_channels.at(0)->itemName() == QStringLiteral("Front"); }, kNamesWaitMs);
    }

    // The store is built on the simulator, so sim must stay declared before it; the device,
    // declared last, is destroyed first.
    kvwraptest::WrapperTestDevice sim;
    devsim::ParamStore store{sim.sim()};
    std::unique_ptr<DeviceIteminfo> device;
};

TEST_F(ChannelNamesE2e, the_recorders_records_name_its_channels)
{
    // Taken before the query, since the expected outcome is that this name stays as it was.
    const QString third = device->m_channels.at(2)->itemName();
    device->queryChName(true);
    ASSERT_TRUE(namesRead()) << device->m_channels.at(0)->itemName().toStdString();
    EXPECT_EQ(device->m_channels.at(1)->itemName(), QStringLiteral("Long name of the back door")); // flag 165
    EXPECT_EQ(device->m_channels.at(2)->itemName(), third); // the device has no record of it
}

TEST_F(ChannelNamesE2e, a_rename_changes_only_the_name_field_of_that_channel)
{
    struct Row {
        int channel;
        std::size_t at;
        std::size_t width;
    };
    for (const Row &row : {Row{0, kShortName, 40}, Row{1, kLongName, 128}}) {
        SCOPED_TRACE(row.channel);
        std::string error;
        // Each pass starts from the fixture's records: the first leaves "Gate" on channel 0, and
        // namesRead() would wait in vain for "Front" in the second.
        ASSERT_TRUE(store.load_file(devsim::fixture_path("params/ch_live.json"), &error)) << error;
        const std::vector<devsim::ParamStore::Record> before = store.records(kChannelDisplay);
        const std::size_t sets = store.sets(kChannelDisplay).size();
        device->queryChName(true);
        ASSERT_TRUE(namesRead());
        device->m_channels.at(row.channel)->setTreeItemName(QStringLiteral("Gate"));
        device->setChname({device->m_channels.at(row.channel)});
        ASSERT_TRUE(kvtest::waitUntil([&] { return store.sets(kChannelDisplay).size() > sets; }, kNamesWaitMs));
        const std::vector<devsim::ParamStore::Record> after = store.records(kChannelDisplay);
        ASSERT_EQ(after.size(), before.size());
        std::vector<uint8_t> expected = before[std::size_t(row.channel)];
        // The whole field is cleared first, so no tail of a longer old name may remain: for
        // channel 0, bytes 16 to 19 hold "Gate" and 20 to 55 are zero.
        std::fill(expected.begin() + std::ptrdiff_t(row.at), expected.begin() + std::ptrdiff_t(row.at + row.width), 0);
        const std::string gate = "Gate";
        std::copy(gate.begin(), gate.end(), expected.begin() + std::ptrdiff_t(row.at));
        EXPECT_EQ(after[std::size_t(row.channel)], expected);
        // With two channels tried, 1 - channel is the other one: 0 gives 1, and 1 gives 0.
        EXPECT_EQ(after[std::size_t(1 - row.channel)], before[std::size_t(1 - row.channel)]);
    }
}

TEST_F(ChannelNamesE2e, a_client_rename_through_the_name_query_writes_only_the_channels_put_up_for_it)
{
    std::string error;
    ASSERT_TRUE(store.load_file(devsim::fixture_path("params/ch_live.json"), &error)) << error;
    device->queryChName(true);
    ASSERT_TRUE(namesRead());
    const std::vector<devsim::ParamStore::Record> before = store.records(kChannelDisplay);
    const std::size_t sets = store.sets(kChannelDisplay).size();
    // Channel 1 differs from the device too, but only channel 0 was renamed.
    device->m_channels.at(0)->setTreeItemName(QStringLiteral("Gate"));
    device->m_channels.at(1)->setTreeItemName(QStringLiteral("Yard"));
    device->m_renameChannels = {device->m_channels.at(0)};
    device->queryChName(false);
    ASSERT_TRUE(kvtest::waitUntil([&] { return store.sets(kChannelDisplay).size() > sets; }, kNamesWaitMs));
    const std::vector<devsim::ParamStore::Record> after = store.records(kChannelDisplay);
    ASSERT_EQ(after.size(), before.size());
    std::vector<uint8_t> expected = before[0];
    std::fill(expected.begin() + std::ptrdiff_t(kShortName), expected.begin() + std::ptrdiff_t(kShortName + 40), 0);
    const std::string gate = "Gate";
    std::copy(gate.begin(), gate.end(), expected.begin() + std::ptrdiff_t(kShortName));
    EXPECT_EQ(after[0], expected);
    EXPECT_EQ(after[1], before[1]);
}

} // namespace
