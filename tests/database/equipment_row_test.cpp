// Rows of the online-device table: sort orders, type text and tips.
#include "KvDbRecords.h"
#include "KvEquipment.h"
#include "KvTestSupport.h"

#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

struct Row {
    const char *name;
    const char *ip;
    bool activated;
    bool added;
    const char *type;
};

class Rows
{
public:
    explicit Rows(std::initializer_list<Row> rows)
    {
        for (const Row &r : rows) {
            items.emplace_back(new KvEquipment);
            KvEquipment *e = items.back().get();
            e->deviceName = r.name;
            e->ipAddress = r.ip;
            e->activated = r.activated;
            e->added = r.added;
            e->deviceTypeText = r.type;
        }
    }
    QStringList sorted(int column, bool ascending)
    {
        KvEquipment::Sortline = column;
        std::vector<KvEquipment *> list;
        for (auto &i : items)
            list.push_back(i.get());
        std::stable_sort(list.begin(), list.end(),
                         ascending ? &KvEquipment::AscendingtoData : &KvEquipment::DescendingtoData);
        QStringList names;
        for (KvEquipment *e : list)
            names << e->deviceName;
        return names;
    }
    std::vector<std::unique_ptr<KvEquipment>> items;
};

TEST(EquipmentRows, sort_by_each_column)
{
    Rows rows({{"b", "192.168.1.10", true, false, "NVR"},
               {"a", "192.168.1.9", false, true, "IPC"},
               {"c", "10.0.0.1", false, false, "DVR"},
               {"d", "192.168.2.1", true, true, "IPC"}});
    struct Case {
        int column;
        bool ascending;
        QStringList expected;
    };
    const Case cases[] = {
        {1, true, {"a", "b", "c", "d"}},
        {1, false, {"d", "c", "b", "a"}},
        {2, true, {"c", "a", "d", "b"}},
        {3, true, {"c", "a", "b", "d"}},
        {3, false, {"d", "b", "a", "c"}},
        {10, true, {"a", "c", "b", "d"}},
        {10, false, {"d", "b", "c", "a"}},
        {12, true, {"b", "c", "a", "d"}},
        {12, false, {"d", "a", "c", "b"}},
        {99, true, {"a", "b", "c", "d"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rows.sorted(c.column, c.ascending), c.expected) << c.column << (c.ascending ? " asc" : " desc");
}

TEST(EquipmentRows, ip_order_is_numeric_and_equal_addresses_are_not_ordered)
{
    EXPECT_TRUE(KvEquipment::IpSort("192.168.1.9", "192.168.1.10", true, 0));
    EXPECT_FALSE(KvEquipment::IpSort("192.168.1.10", "192.168.1.9", true, 0));
    EXPECT_FALSE(KvEquipment::IpSort("10.0.0.1", "10.0.0.1", true, 0));
    EXPECT_FALSE(KvEquipment::IpSort("10.0.0.1", "10.0.0.1", false, 0));
    EXPECT_TRUE(KvEquipment::IpSort("x.0.0.1", "1.0.0.0", true, 0));
}

TEST(EquipmentRows, device_type_text_from_the_type_word)
{
    KvDbHooks::setStringSource([](int id) { return QStringLiteral("text%1").arg(id); });
    KvEquipment e;
    const std::pair<quint64, const char *> cases[] = {
        {0, "text648"},
        {0x0000030000000000ull, "NVR"},
        {0x0000040000000000ull, "IPC"},
        {0x0000070000000000ull, "SWITCH"},
        {0x0000080000000000ull, "DVR"},
        {0x0000010000000000ull, "DVR"},
    };
    for (const auto &c : cases) {
        e.deviceTypeWord = c.first;
        EXPECT_EQ(e.getDeviceType(), c.second) << std::hex << c.first;
    }
    KvDbHooks::setStringSource(nullptr);
}

TEST(EquipmentRows, a_new_tip_replaces_the_old_and_restarts_its_time)
{
    KvEquipment e;
    EXPECT_EQ(e.itemKind(), 1);
    EXPECT_TRUE(e.setCheckState(2));
    EXPECT_EQ(e.checkState(), 2);
    e.showActivateTips("first");
    ASSERT_NE(e.tipTimer(), nullptr);
    EXPECT_EQ(e.tipTimer()->interval(), KvEquipment::kTipDurationMs);
    EXPECT_TRUE(e.tipTimer()->isActive());
    // A short interval stands in for the 10 seconds.
    e.tipTimer()->setInterval(30);
    e.showActivateTips("second");
    EXPECT_EQ(e.activationTip, "second");
    EXPECT_TRUE(kvtest::waitUntil([&] { return e.activationTip.isEmpty(); }, 5000));
    EXPECT_FALSE(e.tipTimer()->isActive());
}

} // namespace
