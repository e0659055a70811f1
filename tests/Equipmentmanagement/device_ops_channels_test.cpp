// Board channel names, name length limits, the device page menu and the
// channel configuration.
#include "DeviceOpsTestAids.h"
#include "KvAppSettings.h"
#include "KvDeviceOpsServices.h"
#include "KvWideLetters.h"
#include "kvChannelData.h"

using namespace devops;

namespace {
QJsonObject channelConfig(const QStringList &types)
{
    QJsonObject info;
    for (int i = 0; i < types.size(); ++i)
        info.insert(QStringLiteral("CH%1").arg(i + 1), QJsonObject{{QStringLiteral("camera_type"), types.at(i)}});
    return QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("channel_info"), info}}}};
}

QJsonObject item(const QString &title, const QJsonArray &sub) { return QJsonObject{{QStringLiteral("title"), title}, {QStringLiteral("sub"), sub}}; }

QJsonObject entry(const QString &title, const QJsonArray &pages)
{
    return QJsonObject{{QStringLiteral("title"), title}, {QStringLiteral("pages"), pages}};
}

QJsonObject page(const QString &title, const QString &key = QString())
{
    return QJsonObject{{QStringLiteral("title"), title}, {QStringLiteral("page"), key}};
}

QJsonObject devicePage(const QJsonArray &main) { return QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("main"), main}}}}; }
} // namespace

class DeviceChannelTest : public DeviceOpsTest {};

struct BoardRow {
    int devType;
    uint analog;
    int magic;
    uint channels;
    int channel;
    const char *name;
};

class BoardNameTest : public DeviceOpsTest, public ::testing::WithParamInterface<BoardRow> {};

TEST_P(BoardNameTest, names_the_channel_by_device_kind_and_counts)
{
    const BoardRow row = GetParam();
    device->m_devType = row.devType;
    device->m_analogNum = row.analog;
    device->m_magicChNum = row.magic;
    device->m_channelNum = row.channels;
    EXPECT_EQ(device->getBoardChName(row.channel), QString::fromLatin1(row.name));
}

INSTANTIATE_TEST_SUITE_P(Kinds, BoardNameTest,
                         ::testing::Values(BoardRow{3, 0, 0, 8, 0, "CH1"},      // NVR without board names
                                           BoardRow{1, 4, 0, 8, 5, "IP_CH2"},   // DVR past its analog inputs
                                           BoardRow{1, 4, 0, 8, 3, "CH4"},
                                           BoardRow{1, 0, 0, 1, 0, "CH1"},      // no analog, one channel
                                           BoardRow{1, 0, 0, 8, 0, "IP_CH1"},   // no analog, eight channels
                                           BoardRow{1, 0, 0, 8, 7, "IP_CH8"},
                                           BoardRow{2, 2, 1, 8, 2, "CH3"},      // magic channels count as analog
                                           BoardRow{2, 2, 1, 8, 3, "IP_CH1"},
                                           BoardRow{2, 0, -1, 8, 6, "CH7"},     // negative count: everything below
                                           BoardRow{4, 0, 0, 1, 0, "CH1"},      // camera
                                           BoardRow{0, 0, 0, 16, 12, "CH13"}));

TEST_F(DeviceChannelTest, nvr_uses_board_names_of_its_channel_configuration)
{
    device->m_devType = 3;
    device->channelConfigSlot(0, channelConfig({QStringLiteral("Digital"), QStringLiteral("Wireless")}), 0);
    EXPECT_EQ(device->getBoardChName(1), QStringLiteral("CH2")); // no channel configuration page yet
    device->m_hasBoardChNames = true;
    EXPECT_EQ(device->getBoardChName(1), QStringLiteral("WIFI_CH1"));
    EXPECT_EQ(device->getBoardChName(2), QStringLiteral("CH3")); // beyond the list
    device->m_channelNum = 2;
    EXPECT_EQ(device->getChannelListString(), (QStringList{QStringLiteral("IP_CH1"), QStringLiteral("WIFI_CH1")}));
}

TEST_F(DeviceChannelTest, mirad_edition_names_every_channel_ch)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    settings->isMirad = true;
    device->m_devType = 1;
    device->m_analogNum = 2;
    device->m_channelNum = 8;
    const QString name = device->getBoardChName(5);
    settings->isMirad = false;
    EXPECT_EQ(name, QStringLiteral("CH6"));
}

TEST_F(DeviceChannelTest, channel_configuration_names_wireless_and_digital_entries)
{
    device->channelConfigSlot(0,
                              channelConfig({QStringLiteral("Digital"), QStringLiteral("Wireless"), QStringLiteral("Digital"),
                                             QStringLiteral("Wireless"), QStringLiteral("Digital")}),
                              0);
    EXPECT_EQ(device->m_boardChNames, (QStringList{QStringLiteral("IP_CH1"), QStringLiteral("WIFI_CH1"),
                                                   QStringLiteral("IP_CH2"), QStringLiteral("WIFI_CH2"),
                                                   QStringLiteral("IP_CH3")}));
    EXPECT_EQ(device->m_wirelessNum, 2);
    EXPECT_EQ(device->m_digitalNum, 3);
    EXPECT_EQ(device->m_wirelessMask, quint64(0x0A));

    device->channelConfigSlot(0, channelConfig({QStringLiteral("Analog"), QStringLiteral("Digital"),
                                                QStringLiteral("Digital"), QStringLiteral("Digital")}),
                              0);
    EXPECT_EQ(device->m_boardChNames, (QStringList{QStringLiteral("IP_CH1"), QStringLiteral("IP_CH2"),
                                                   QStringLiteral("IP_CH3"), QStringLiteral("IP_CH4")}));
    EXPECT_EQ(device->m_wirelessMask, quint64(0));

    // A failed reply keeps the names; one without channel information empties them.
    device->channelConfigSlot(0, QJsonObject(), 2);
    EXPECT_EQ(device->m_boardChNames.size(), 4);
    device->channelConfigSlot(0, QJsonObject{{QStringLiteral("data"), QJsonObject()}}, 0);
    EXPECT_TRUE(device->m_boardChNames.isEmpty());
    EXPECT_EQ(device->m_digitalNum, 0);
}

// Entries are taken by channel number: with ten or more channels "CH10"
// comes after "CH9", not after "CH1".
TEST_F(DeviceChannelTest, channel_configuration_of_twelve_channels_is_read_in_channel_order)
{
    QStringList types;
    for (int i = 0; i < 12; ++i)
        types << (i == 9 || i == 11 ? QStringLiteral("Wireless") : QStringLiteral("Digital"));
    device->channelConfigSlot(0, channelConfig(types), 0);
    QStringList expected;
    for (int i = 1; i <= 9; ++i)
        expected << QStringLiteral("IP_CH%1").arg(i);
    expected << QStringLiteral("WIFI_CH1") << QStringLiteral("IP_CH10") << QStringLiteral("WIFI_CH2");
    EXPECT_EQ(device->m_boardChNames.join(QLatin1Char(',')).toStdString(),
              expected.join(QLatin1Char(',')).toStdString());
    EXPECT_EQ(device->m_wirelessMask, (quint64(1) << 9) | (quint64(1) << 11));
    EXPECT_EQ(device->m_wirelessNum, 2);
    EXPECT_EQ(device->m_digitalNum, 10);
    device->m_devType = 3;
    device->m_hasBoardChNames = true;
    EXPECT_EQ(device->getBoardChName(9), QStringLiteral("WIFI_CH1"));
    EXPECT_EQ(device->getBoardChName(1), QStringLiteral("IP_CH2"));
}

TEST_F(DeviceChannelTest, device_page_with_channel_config_asks_for_the_channel_configuration)
{
    replies.insert(QStringLiteral("/API/ChannelConfig/ChannelConfig/Get"),
                   channelConfig({QStringLiteral("Wireless"), QStringLiteral("Digital")}));
    replies.insert(QStringLiteral("/API/Login/DevicePage/Get"),
                   devicePage(QJsonArray{item(QStringLiteral("Display"),
                                              QJsonArray{entry(QStringLiteral("Channel"),
                                                               QJsonArray{page(QStringLiteral("Channel Config"))})})}));
    device->getDevicePage();
    ASSERT_TRUE(wait([&] { return device->m_boardChNames.size() == 2; }));
    EXPECT_TRUE(device->m_hasBoardChNames);
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("/API/Login/DevicePage/Get"),
                                    QStringLiteral("/API/ChannelConfig/ChannelConfig/Get")}));
    EXPECT_EQ(body(0), (QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), QJsonObject()}}));
    EXPECT_EQ(device->m_boardChNames.first(), QStringLiteral("WIFI_CH1"));
}

TEST_F(DeviceChannelTest, device_page_without_channel_config_asks_nothing_more)
{
    replies.insert(QStringLiteral("/API/Login/DevicePage/Get"),
                   devicePage(QJsonArray{item(QStringLiteral("Display"),
                                              QJsonArray{entry(QStringLiteral("Channel"),
                                                               QJsonArray{page(QStringLiteral("Image"))})})}));
    device->getDevicePage();
    ASSERT_TRUE(wait([&] { return device->m_networkSerial->size() == 0 && server.requests.size() == 1; }));
    settle();
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_FALSE(device->m_hasBoardChNames);
}

TEST_F(DeviceChannelTest, device_page_scan_stops_at_display_and_reads_ai_and_intelligent_pages)
{
    const QJsonArray aiSub{QJsonObject{{QStringLiteral("title"), QStringLiteral("Face")}}};
    const QJsonObject ai = item(QStringLiteral("AI"), aiSub);
    const QJsonObject display = item(QStringLiteral("Display"), QJsonArray());
    device->devicePageSlot(0, devicePage(QJsonArray{display, ai}), 0);
    EXPECT_TRUE(device->m_devicePage.isEmpty());
    device->devicePageSlot(0, devicePage(QJsonArray{ai, display}), 0);
    EXPECT_EQ(device->m_devicePage, aiSub);

    const auto intelligent = [](const QString &key) {
        return item(QStringLiteral("Intelligent"),
                    QJsonArray{entry(QStringLiteral("Reporting"),
                                     QJsonArray{page(QStringLiteral("Basic Intelligent"), key)})});
    };
    device->devicePageSlot(0, devicePage(QJsonArray{intelligent(QStringLiteral("chn_intelligent_analysis"))}), 0);
    EXPECT_EQ(device->m_intelligentPageKind, 1);
    device->devicePageSlot(0, devicePage(QJsonArray{intelligent(QStringLiteral("something_else"))}), 0);
    EXPECT_EQ(device->m_intelligentPageKind, 1);
    device->devicePageSlot(0, devicePage(QJsonArray{intelligent(QStringLiteral("ai_cc_statistics"))}), 0);
    EXPECT_EQ(device->m_intelligentPageKind, 0);
    // A failed reply changes nothing.
    device->devicePageSlot(0, devicePage(QJsonArray{intelligent(QStringLiteral("chn_intelligent_analysis"))}), 2);
    EXPECT_EQ(device->m_intelligentPageKind, 0);
}

// Windows opened before the menu came wait for this signal; it is given
// only when a reply set the AI menu.
TEST_F(DeviceChannelTest, the_device_says_its_ai_menu_arrived_only_when_a_reply_set_it)
{
    const QJsonArray aiSub{QJsonObject{{QStringLiteral("title"), QStringLiteral("Alarm")}}};
    const QJsonObject ai = item(QStringLiteral("AI"), aiSub);
    const QJsonObject display = item(QStringLiteral("Display"), QJsonArray());
    struct Row {
        const char *name;
        QJsonObject reply; // empty: the device never answers
        int arrivals;
        QJsonArray menu;
    };
    const Row rows[] = {
        {"the AI entry", devicePage(QJsonArray{ai, display}), 1, aiSub},
        {"the AI entry after Display", devicePage(QJsonArray{display, ai}), 0, QJsonArray()},
        {"no main", QJsonObject{{QStringLiteral("data"), QJsonObject()}}, 0, QJsonArray()},
        {"no answer", QJsonObject(), 0, QJsonArray()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        device->m_devicePage = QJsonArray();
        replies.clear();
        silent.clear();
        if (row.reply.isEmpty())
            silent << QStringLiteral("/API/Login/DevicePage/Get");
        else
            replies.insert(QStringLiteral("/API/Login/DevicePage/Get"), row.reply);
        QSignalSpy arrived(device.get(), &DeviceIteminfo::devicePageArrived);
        const int asked = server.requests.size();
        device->getDevicePage();
        ASSERT_TRUE(wait([&] { return server.requests.size() == asked + 1; }));
        if (row.reply.isEmpty())
            advanceSeconds(22);
        ASSERT_TRUE(wait([&] { return device->m_networkSerial->size() == 0; }));
        EXPECT_EQ(arrived.count(), row.arrivals);
        EXPECT_EQ(device->m_devicePage, row.menu);
    }
}

struct NameMaxRow {
    int devType;
    QJsonObject items; // entry "CH1"."items"
    int expected;
};

class NameMaxTest : public DeviceOpsTest, public ::testing::WithParamInterface<NameMaxRow> {};

TEST_P(NameMaxTest, reads_the_limit_of_the_channel)
{
    const NameMaxRow row = GetParam();
    device->m_devType = row.devType;
    const QJsonObject range{
        {QStringLiteral("result"), QStringLiteral("success")},
        {QStringLiteral("data"),
         QJsonObject{{QStringLiteral("channel_info"),
                      QJsonObject{{QStringLiteral("items"),
                                   QJsonObject{{QStringLiteral("CH1"), QJsonObject{{QStringLiteral("items"), row.items}}}}}}}}}};
    device->analysisChannelNameRange(0, range, 0);
    EXPECT_EQ(device->getNameMax(0), row.expected);
}

namespace {
QJsonObject textMax(int max)
{
    return QJsonObject{{QStringLiteral("name"),
                        QJsonObject{{QStringLiteral("items"),
                                     QJsonObject{{QStringLiteral("text"), QJsonObject{{QStringLiteral("max_len"), max}}}}}}}};
}
QJsonObject channelNameMax(int max)
{
    return QJsonObject{{QStringLiteral("channel_name"), QJsonObject{{QStringLiteral("max_len"), max}}}};
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Limits, NameMaxTest,
                         ::testing::Values(NameMaxRow{4, textMax(16), 16}, NameMaxRow{4, textMax(1), 31},
                                           NameMaxRow{4, QJsonObject(), 31}, NameMaxRow{3, channelNameMax(20), 20},
                                           NameMaxRow{3, textMax(12), 12}, NameMaxRow{4, channelNameMax(20), 31}));

namespace {
// The channels of the tree the account mode keeps names in.
struct NamesTree : KvDeviceChannelTree {
    QList<kvChannelData *> channels;
    QMap<int, bool> updateChannels(quint64, int) override { return {}; }
    QList<kvChannelData *> getChsForDev(quint64) override { return channels; }
    QList<kvChannelData *> getChannelbyDevID(quint64) override { return channels; }
};
} // namespace

// A channel name longer than the device keeps (its range's letter count) is
// held to it in the tree with whole letters: 名 or 😀 (two units) of 15, 16
// and 17 units for a limit of 16; half a 😀 was kept before.
TEST_F(DeviceChannelTest, a_name_held_to_the_devices_letter_count_keeps_whole_letters)
{
    Model_ServiceLocator::kv_nLoginType = 0; // the account mode
    device->m_devType = 4;
    NamesTree tree;
    kvdeviceops::setChannelTree(&tree);
    QStringList typed;
    for (const std::string &letter : kvtest::wideLetters()) {
        const QString one = QString::fromStdString(letter);
        for (int units : {15, 16, 17}) {
            typed << QString(units % one.size(), QLatin1Char('a')) + one.repeated(units / one.size());
            auto *c = new kvChannelData;
            c->setTreeItemName(typed.last());
            tree.channels << c;
        }
    }
    const QJsonObject range{
        {QStringLiteral("result"), QStringLiteral("success")},
        {QStringLiteral("data"),
         QJsonObject{{QStringLiteral("channel_info"),
                      QJsonObject{{QStringLiteral("items"),
                                   QJsonObject{{QStringLiteral("CH1"), QJsonObject{{QStringLiteral("items"), textMax(16)}}}}}}}}}};
    device->analysisChannelNameRange(0, range, 0);
    kvdeviceops::setChannelTree(nullptr);
    for (int i = 0; i < typed.size(); ++i) {
        const QString &t = typed.at(i);
        const int one = t.at(t.size() - 1).isLowSurrogate() ? 2 : 1;
        EXPECT_EQ(tree.channels.at(i)->itemName(), t.size() <= 16 ? t : t.left(t.size() - one)) << t.toStdString();
    }
    qDeleteAll(tree.channels);
}

TEST_F(DeviceChannelTest, name_limit_without_range_or_after_failed_range_reply)
{
    EXPECT_EQ(device->getNameMax(0), 31);
    device->analysisChannelNameRange(0, QJsonObject{{QStringLiteral("result"), QStringLiteral("failed")}}, 0);
    EXPECT_EQ(device->getNameMax(3), 31);
    EXPECT_TRUE(device->m_chNameRange.isEmpty());
}

TEST_F(DeviceChannelTest, name_range_request_is_skipped_on_media_port)
{
    device->getdeviceChannelName();
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    EXPECT_EQ(paths().first(), QStringLiteral("/API/ChannelConfig/OSD/Range"));
    EXPECT_EQ(body(0), (QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}}));
    device->m_realProtocol = 2;
    device->getdeviceChannelName();
    settle();
    EXPECT_EQ(server.requests.size(), 1);
}
