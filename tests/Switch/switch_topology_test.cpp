// The topology page's core: what it keeps of the switches' neighbour
// replies, which replies count towards a collection, the link analysis and
// tree of levels, the placement of nodes and links, root changes, visible
// levels, and the freeing of nodes no placement keeps.
#include "KvSwitchEnv.h"
#include "KvThemeResources.h"
#include "kvDevicedetails.h"
#include "TopologyAids.h"
#include "kvLineItem.h"
#include "kvSwitchConfig.h"

#include <QJsonDocument>
#include <QSlider>
#include "kvTopologyRecords.h"

#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace topologytest;

namespace {

// Fixture that holds a page with no network behind it: a test starts a collection itself and hands
// the replies to the page directly, so which switch answers, and in what order, is fixed by the
// test.
class Topology : public ::testing::Test {
protected:
    void SetUp() override
    {
        switchtest::loadLanguage();
        kvInitThemeResources();
        page = std::make_unique<KvNetTopology>();
        // The page's own timer would start a collection by itself, which would replace the list of
        // asked switches if a test let the event loop run, so it is stopped before a test feeds
        // any reply.
        page->collectionTimer()->stop();
    }
    void TearDown() override
    {
        // The page goes first, so that no page is left that could ask for devices when the source
        // is cleared. The source is global and would otherwise carry over into the next test.
        page.reset();
        kvtopology::setDeviceSource(nullptr);
    }
    // A build over switches made by the test: replies in order.
    void build(const QList<DeviceIteminfo *> &sws, const QList<QJsonObject> &replies)
    {
        // The order matters: the old records and nodes are cleared, then the collection names the
        // switches whose replies count, and then the replies come in.
        page->OnclearSceneRes();
        page->view()->startCollection(sws);
        // Replies are paired with switches by index, so there must be at least as many replies as
        // switches. The first reply sets the root unless a root was chosen before, and the last
        // one starts the build.
        for (int i = 0; i < sws.size(); ++i)
            page->OnAnalyseSwitchRes(replies.at(i), sws.at(i), 0);
    }
    std::unique_ptr<KvNetTopology> page;
};

// ---- replies ----

struct ElementCase {
    const char *name;
    QJsonObject element;
    bool other; // an "other_dev" element
    // Expected port, 0 when the element gives no port that can be used.
    int port;
    // Three states: 0 for false, 1 for true and 2 when the element has no flag or a null one.
    int activated;
    QString mac;
    // Expected nDevType after the type code is reduced to a kind: 1 switch, 2 recorder, 4 camera,
    // and 7 for a code that is missing, zero or not a number.
    int kind;
};

// Needs no page: the two readers under test are free functions that turn one JSON element into a
// record.
class ReplyElements : public ::testing::TestWithParam<ElementCase> {};

TEST_P(ReplyElements, are_read_as_the_switch_writes_them)
{
    const ElementCase &c = GetParam();
    // The two kinds of element have separate readers and record types, and they differ in which
    // port they prefer, so each case names the reader it is meant for.
    if (c.other) {
        const _otherdevInfo info = kvtopology::otherDevFromJson(c.element);
        EXPECT_EQ(info.nPort, c.port);
        EXPECT_EQ(info.nActivated, c.activated);
        EXPECT_EQ(info.strMac, c.mac);
        EXPECT_EQ(info.nDevType, c.kind);
    } else {
        const _PortdevInfo info = kvtopology::portDevFromJson(c.element);
        EXPECT_EQ(info.nPort, c.port);
        EXPECT_EQ(info.nActivated, c.activated);
        EXPECT_EQ(info.strMac, c.mac);
        EXPECT_EQ(info.nDevType, c.kind);
    }
}

// Mixed case on purpose: the readers must hand the letters on unchanged. Only colons are turned
// into dashes, as the colon_mac case shows.
const QString kMac = QStringLiteral("AA-bb-01-02-03-04");
// With web port 80 and media port 9000 a port device takes 80 and another device takes 9000; if
// only one is given, both readers fall back to it. A null counts as missing, and numbers beyond 64
// bits give 0 instead of being converted. For the type, the hexadecimal digit in bits 40 to 43
// decides: 9 in 0x0000090000000001 gives kind 3.
INSTANTIATE_TEST_SUITE_P(
    Topology, ReplyElements,
    ::testing::Values(
        ElementCase{"port_web_wins", {{"web_port", 80}, {"media_port", 9000}, {"dev_mac", kMac}}, false, 80, 2, kMac, 7},
        ElementCase{"other_media_wins", {{"web_port", 80}, {"media_port", 9000}, {"dev_mac", kMac}}, true, 9000, 2,
                    kMac, 7},
        ElementCase{"port_media_alone", {{"media_port", 9000}, {"web_port", QJsonValue()}}, false, 9000, 2, "", 7},
        ElementCase{"other_web_alone", {{"web_port", 443}}, true, 443, 2, "", 7},
        ElementCase{"no_ports", QJsonObject(), false, 0, 2, "", 7},
        ElementCase{"activated_false", {{"is_activated", false}}, false, 0, 0, "", 7},
        ElementCase{"activated_true", {{"is_activated", true}}, true, 0, 1, "", 7},
        ElementCase{"activated_null", {{"is_activated", QJsonValue()}}, false, 0, 2, "", 7},
        ElementCase{"colon_mac", {{"dev_mac", "aa:BB:01:02:03:04"}}, false, 0, 2, "aa-BB-01-02-03-04", 7},
        ElementCase{"type_zero", {{"dev_type", 0}}, false, 0, 2, "", 7},
        ElementCase{"type_switch", {{"dev_type", double(kSwitchCode)}}, false, 0, 2, "", 1},
        ElementCase{"type_class_9", {{"dev_type", double(0x0000090000000001ULL)}}, true, 0, 2, "", 3},
        ElementCase{"type_camera", {{"dev_type", double(kCameraCode)}}, false, 0, 2, "", 4},
        ElementCase{"type_nvr", {{"dev_type", double(kNvrCode)}}, false, 0, 2, "", 2},
        ElementCase{"type_text", {{"dev_type", "7"}}, false, 0, 2, "", 7},
        ElementCase{"port_beyond_64_bits", {{"web_port", 1e300}}, false, 0, 2, "", 7},
        ElementCase{"port_below_64_bits", {{"media_port", -1e19}}, true, 0, 2, "", 7}),
    [](const ::testing::TestParamInfo<ElementCase> &info) { return std::string(info.param.name); });

// The class nibble lies above the 53 bits of a double: a code whose lower
// bits are all set must not round up into the next class.
TEST_F(Topology, type_codes_keep_their_class_as_the_reply_carries_them)
{
    // The codes are kept as JSON text so that they pass through the parser as a real reply does.
    // Doubles of this size lie 1024 apart: 0x4B7603FFFFFFFE01 is 513 above the next lower one, so
    // it would round up to 0x4B76040000000000 and the recorder would be read as a camera.
    const struct {
        const char *json;
        int kind;
    } cases[] = {{"{\"dev_type\": 5437539097654591487}", kvtopology::kKindCamera}, // 0x4B7604FFFFFFFFFF
                 {"{\"dev_type\": 5437542396189474815}", kvtopology::kKindSwitch}, // 0x4B7607FFFFFFFFFF
                 {"{\"dev_type\": 5437537998142963201}", kvtopology::kKindNvr},    // 0x4B7603FFFFFFFE01
                 {"{\"dev_type\": 5437541296697972738}", kvtopology::kKindSwitch}}; // the 16-port model
    // Both readers get the same element, because each has to keep the class by itself.
    for (const auto &c : cases) {
        const QJsonObject element = QJsonDocument::fromJson(c.json).object();
        EXPECT_EQ(kvtopology::portDevFromJson(element).nDevType, c.kind) << c.json;
        EXPECT_EQ(kvtopology::otherDevFromJson(element).nDevType, c.kind) << c.json;
    }
}

TEST_F(Topology, names_are_base64_utf8_and_indexes_whole_numbers)
{
    // The letter ü takes two bytes in UTF-8, so a name decoded as Latin-1 would come out one
    // character too long and fail here. An index of 3.5 is not cut down to 3 but dropped to 0.
    const _PortdevInfo info = kvtopology::portDevFromJson(
        {{"dev_name", QString::fromLatin1(QStringLiteral("Kamera Süd").toUtf8().toBase64())}, {"index", 3.5}});
    EXPECT_EQ(info.strName, QStringLiteral("Kamera Süd"));
    EXPECT_EQ(info.nIndex, 0);
    // An index too large for an integer is treated like a broken one and gives 0.
    EXPECT_EQ(kvtopology::portDevFromJson({{"index", 1e300}}).nIndex, 0);
}

TEST_F(Topology, a_second_reply_of_a_switch_replaces_its_record_and_adds_its_port_devices)
{
    auto a = makeSwitch(1, hexMac(1), "A", "10.0.0.1");
    auto b = makeSwitch(2, hexMac(2), "B", "10.0.0.2");
    page->OnclearSceneRes();
    page->view()->startCollection({a.get(), b.get()});
    // Both cameras sit on port 3, so the port's entry in the route index has to hold a list and
    // not a single device.
    page->OnAnalyseSwitchRes(replyOf({element(3, 0x31, kCameraCode), element(3, 0x32, kCameraCode)}), a.get(), 0);
    // This pointer is only compared after the second reply and never followed, since that reply
    // gives the switch a new node.
    kvRectItem *first = page->switchInfo().value(hexMac(1)).pItem;
    EXPECT_EQ(page->rootSwitchItem(), first);
    EXPECT_EQ(page->routePortDev().value({hexMac(1), 3}).size(), 2);
    page->OnAnalyseSwitchRes(replyOf({element(3, 0x33, kCameraCode)}), a.get(), 0);
    // The two stores behave differently: the switch's own record holds just the latest reply, one
    // device on port 3, while the route index adds up, 2 + 1 = 3.
    const _SwitchdevInfo record = page->switchInfo().value(hexMac(1));
    EXPECT_NE(record.pItem, first);
    EXPECT_EQ(record.mapPortDev.value(3).size(), 1);
    EXPECT_EQ(page->routePortDev().value({hexMac(1), 3}).size(), 3);
    EXPECT_EQ(page->rootSwitchItem(), record.pItem) << "the root follows the switch's new node";
    EXPECT_EQ(page->view()->respondCount(), 1) << "one switch counts once";
    EXPECT_TRUE(page->levelItems().isEmpty()) << "no build before B answers";
    // An empty reply is still an answer. It brings the count to two of two asked, which is what
    // starts the build.
    page->OnAnalyseSwitchRes(replyOf({}), b.get(), 0);
    EXPECT_EQ(page->levelItems().count(1), 1);
}

// Fault: replies of an earlier collection counted towards the new one, so a
// build could start before the new replies were in.
TEST_F(Topology, replies_of_switches_not_asked_in_this_collection_are_ignored)
{
    auto a = makeSwitch(1, hexMac(1), "A", "10.0.0.1");
    auto b = makeSwitch(2, hexMac(2), "B", "10.0.0.2");
    auto old = makeSwitch(3, hexMac(3), "Old", "10.0.0.3");
    page->OnclearSceneRes();
    page->view()->startCollection({a.get(), b.get()});
    // A late reply must leave no trace: it adds no record and does not raise the count. Were it
    // counted, this one and the reply of A would make two, and the map would be built without B.
    page->OnAnalyseSwitchRes(replyOf({}), old.get(), 0); // asked in the previous collection only
    // A reply without a device is dropped in the same way.
    page->OnAnalyseSwitchRes(replyOf({}), nullptr, 0);
    page->OnAnalyseSwitchRes(replyOf({element(1, 0x31, kCameraCode)}), a.get(), 0);
    EXPECT_EQ(page->view()->respondCount(), 1);
    EXPECT_FALSE(page->switchInfo().contains(hexMac(3)));
    EXPECT_TRUE(page->levelItems().isEmpty()) << "B has not answered: no build yet";
    page->OnAnalyseSwitchRes(replyOf({element(2, 0x32, kCameraCode)}), b.get(), 0);
    EXPECT_EQ(page->view()->respondCount(), 2);
    // B has a record but no node on the map, because neither A nor B reports the other and so no
    // path leads from the root to it.
    EXPECT_EQ(page->levelItems().count(), 2) << "A and its camera";
}

TEST_F(Topology, the_chosen_root_replaces_the_first_answering_switch)
{
    Net net;
    // The numbers are indexes into the switches in the order of their answers, so the second
    // switch answers first here.
    net.collect(*page, {1, 0, 2, 3, 4});
    EXPECT_EQ(page->rootSwitchItem()->m_strMac, net.switches[1]->m_macAddr) << "first answer is the root";
    // Choosing a root stores its MAC, not its node. The node is replaced by the next collection,
    // and the MAC is what lets the choice be found again.
    page->ResettoMap(page->switchInfo().value(net.switches[0]->m_macAddr).pItem);
    EXPECT_EQ(page->chosenRootMac(), net.switches[0]->m_macAddr);
    // The second switch answers first once more, so this would bring back the old root if the
    // choice had been lost.
    net.collect(*page, {1, 0, 2, 3, 4});
    EXPECT_EQ(page->rootSwitchItem()->m_strMac, net.switches[0]->m_macAddr) << "the chosen root survives";
    EXPECT_EQ(levelOf(*page, page->rootSwitchItem()), 1);
}

// ---- link analysis and tree ----

struct Placed {
    QString mac;
    int level;
    // MAC of the parent node, empty for the root. Below a group it is the group's key, made of the
    // switch's MAC, the port and UNKNOWN.
    QString parent;
    // Port of the parent switch the node hangs on, or -1 where there is none: for the root, and
    // for nodes below a group, whose port is held by the group node.
    int port;
};

TEST_F(Topology, the_fixture_network_gives_its_levels_parents_and_ports)
{
    Net net;
    net.collect(*page);
    const QString s1 = hexMac(1), s2 = hexMac(2), s3 = hexMac(3);
    // Two switches answer behind port 7 and neither is nearer than the other, so a group node
    // stands between them and the first switch. On port 4 of the second switch it stands for five
    // devices.
    const QString hub = s1 + QStringLiteral("_7_UNKNOWN");
    const QString group = s2 + QStringLiteral("_4_UNKNOWN");
    const QList<Placed> expected{
        {s1, 1, "", -1},          {hexMac(0x11), 2, s1, 1}, {s2, 2, s1, 5},          {hub, 2, s1, 7},
        {s3, 3, s2, 2},           {group, 3, s2, 4},        {hexMac(4), 3, hub, -1}, {hexMac(5), 3, hub, -1},
        {hexMac(0x13), 4, s3, 1}, {hexMac(0x23), 4, s3, 3}, {hexMac(0x14), 4, hexMac(4), 1},
        {hexMac(0x15), 4, hexMac(5), 1}};
    for (const Placed &p : expected) {
        kvRectItem *n = nodeByMac(*page, p.mac);
        ASSERT_NE(n, nullptr) << p.mac.toStdString();
        EXPECT_EQ(levelOf(*page, n), p.level) << p.mac.toStdString();
        EXPECT_EQ(n->m_strSwitchMac, p.parent) << p.mac.toStdString();
        EXPECT_EQ(n->m_nPort, p.port) << p.mac.toStdString();
    }
    // The eight are the four nodes listed above for level 4 and four from the group on port 4. The
    // fifth device gets no node but stays in the group node's list, which is why that list has
    // five entries.
    EXPECT_EQ(page->levelItems().count(4), 8) << "four of the five grouped devices get nodes";
    kvRectItem *groupNode = nodeByMac(*page, group);
    EXPECT_EQ(groupNode->m_nDevType, 6);
    EXPECT_EQ(groupNode->m_listOtherDev.size(), 5);
    kvRectItem *hubNode = nodeByMac(*page, hub);
    // The size is asserted before the entries are read, as at() on a shorter list would end the
    // whole run.
    ASSERT_EQ(hubNode->m_listOtherDev.size(), 2);
    EXPECT_EQ(hubNode->m_listOtherDev.at(0).strMac, hexMac(4));
    EXPECT_EQ(hubNode->m_listOtherDev.at(1).strMac, hexMac(5));
    // What each port is attached to, as the details panel reads it.
    const QMap<KvRoute_index, _PortdevInfo> links = page->portLinkDev();
    EXPECT_EQ(links.value({s1, 1}).strMac, hexMac(0x11));
    EXPECT_EQ(links.value({s1, 5}).strMac, s2);
    EXPECT_FALSE(links.contains({s1, 7})) << "no single device on the hub port";
    // The link is entered from both ends: port 5 of the first switch leads to the second, and port
    // 1 of the second leads back. The entry for the way back is marked by index -1.
    EXPECT_EQ(links.value({s2, 1}).strMac, s1) << "the neighbour's port facing back";
    EXPECT_EQ(links.value({s2, 1}).nIndex, -1);
    EXPECT_EQ(links.value({s2, 1}).nDevType, 1);
    EXPECT_EQ(links.value({s2, 1}).strIp, QStringLiteral("192.168.1.1"));
    EXPECT_EQ(links.value({s2, 2}).strMac, s3);
    EXPECT_EQ(links.value({s3, 4}).strMac, s2);
    EXPECT_FALSE(links.contains({s2, 4}));
    // The second argument is the number of ports to look at. Only ports with a single attached
    // device are returned, so port 7 is left out although it lies within the eight.
    const QMap<int, _PortdevInfo> ports = page->getPortList(s1, 8);
    EXPECT_EQ(ports.keys(), (QList<int>{1, 5}));
    // No ports, or a MAC that is not on the map, gives an empty map and no error.
    EXPECT_TRUE(page->getPortList(s1, 0).isEmpty());
    EXPECT_TRUE(page->getPortList(QStringLiteral("00-00-00-00-00-00"), 8).isEmpty());
}

TEST_F(Topology, the_details_panel_shows_what_the_topology_found_on_each_port)
{
    Net net;
    net.collect(*page);
    // The panel does not know the page. It learns through these two hooks that a topology is open
    // and what hangs on each port, so both have to be set before the status arrives.
    KvSwitchEnv::setTopologyOpen([] { return true; });
    KvSwitchEnv::setPortList([this](const QString &mac, int ports) { return page->getPortList(mac, ports); });
    DeviceIteminfo *s1 = net.switches[0].get();
    kvDevicedetails panel(true);
    panel.InitDevice(s1);
    QJsonArray ports;
    for (int n : {1, 5, 7})
        ports.append(QJsonObject{{"index", n}, {"multi_channel", 2}});
    // Emitting the device's signal stands in for its status reply. The panel makes one row for
    // each entry in port_info, in the order given, so row 2 is port 7.
    emit s1->sendSwitchStatusInfo(
        161, QJsonObject{{"htt_status", 200}, {"data", QJsonObject{{"poe_max", "30W"}, {"port_info", ports}}}}, 0);
    ASSERT_EQ(panel.tableWidget->rowCount(), 3);
    EXPECT_EQ(panel.tableWidget->item(0, 2)->text(), QStringLiteral("192.168.1.21")) << "the camera on port 1";
    EXPECT_EQ(panel.tableWidget->item(1, 2)->text(), QStringLiteral("192.168.1.2")) << "switch 2 on port 5";
    EXPECT_EQ(panel.tableWidget->item(1, 3)->text(), QStringLiteral("Switch 2"));
    // The port list has no entry for port 7, so the address cell stays empty instead of showing
    // one of the switches.
    EXPECT_EQ(panel.tableWidget->item(2, 2)->text(), QString()) << "several switches behind port 7";
    // The hooks are global and one of them captures this fixture, so they are cleared here; a
    // panel made by a later test would otherwise call into a destroyed object.
    KvSwitchEnv::setPortList(nullptr);
    KvSwitchEnv::setTopologyOpen(nullptr);
}

struct TreeCase {
    const char *name;
    // Replies of root R (hexMac(1)) and, when asked, N (hexMac(2)) and M (hexMac(3)).
    QJsonArray root, n, m;
    // Has to name every node of the map, the root included, as the test also compares the count.
    QList<Placed> placed;
    QList<QPair<KvRoute_index, QString>> links; // port -> attached MAC ("" none)
};

// Takes the page and build() from the fixture and adds only the parameter.
class TreeCases : public Topology, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(TreeCases, build_levels_parents_ports_and_port_links)
{
    const TreeCase &c = GetParam();
    auto r = makeSwitch(1, hexMac(1), "R", "10.0.0.1");
    auto n = makeSwitch(2, hexMac(2), "N", "10.0.0.2");
    auto m = makeSwitch(3, hexMac(3), "M", "10.0.0.3");
    QList<DeviceIteminfo *> asked{r.get()};
    QList<QJsonObject> replies{replyOf(c.root)};
    // An empty array means the switch is not asked at all, not that it answers with nothing, so a
    // case in this table cannot describe an asked switch that reports no devices.
    if (!c.n.isEmpty()) {
        asked << n.get();
        replies << replyOf(c.n);
    }
    if (!c.m.isEmpty()) {
        asked << m.get();
        replies << replyOf(c.m);
    }
    build(asked, replies);
    for (const Placed &p : c.placed) {
        kvRectItem *node = nodeByMac(*page, p.mac);
        ASSERT_NE(node, nullptr) << p.mac.toStdString();
        EXPECT_EQ(levelOf(*page, node), p.level) << p.mac.toStdString();
        EXPECT_EQ(node->m_strSwitchMac, p.parent) << p.mac.toStdString();
        EXPECT_EQ(node->m_nPort, p.port) << p.mac.toStdString();
    }
    // The loop above finds only missing or misplaced nodes. The count catches extra ones, such as
    // a fifth node below a group.
    EXPECT_EQ(page->levelItems().size(), c.placed.size());
    for (const auto &l : c.links) {
        // An empty MAC in the table means that the port has no entry at all. Reading it with
        // value() would not tell that from an entry whose MAC is empty.
        if (l.second.isEmpty())
            EXPECT_FALSE(page->portLinkDev().contains(l.first)) << l.first.nPort;
        else
            EXPECT_EQ(page->portLinkDev().value(l.first).strMac, l.second) << l.first.nPort;
    }
}

const QString R = hexMac(1), N = hexMac(2), M = hexMac(3);
// Six cameras with the MACs 0x50 to 0x55 on one port, more than the four a group draws, so 0x54
// and 0x55 must get no node.
QJsonArray six(int port)
{
    QJsonArray a;
    for (int i = 0; i < 6; ++i)
        a.append(element(port, 0x50 + i, kCameraCode));
    return a;
}

// The cases meet at thresholds. If the neighbour's port facing the root reports one further
// device, it hangs directly on port 5, and a camera that both ends see there gets no node; with
// two such devices a group goes in between and the neighbour moves from level 2 to 3. A neighbour
// that does not report the root is still placed, and its link back is stored under port -1. A
// camera seen on ports 6 and 2 gets one node, on port 2, but both ports link to it.
INSTANTIATE_TEST_SUITE_P(
    Topology, TreeCases,
    ::testing::Values(
        TreeCase{"camera_alone_on_port_3",
                 {element(3, 0x31, kCameraCode)},
                 {},
                 {},
                 {{R, 1, "", -1}, {hexMac(0x31), 2, R, 3}},
                 {{{R, 3}, hexMac(0x31)}}},
        TreeCase{"six_devices_make_a_group_with_four_nodes",
                 six(4),
                 {},
                 {},
                 {{R, 1, "", -1},
                  {R + "_4_UNKNOWN", 2, R, 4},
                  {hexMac(0x50), 3, R + "_4_UNKNOWN", -1},
                  {hexMac(0x51), 3, R + "_4_UNKNOWN", -1},
                  {hexMac(0x52), 3, R + "_4_UNKNOWN", -1},
                  {hexMac(0x53), 3, R + "_4_UNKNOWN", -1}},
                 {{{R, 4}, ""}}},
        TreeCase{"a_switch_not_asked_makes_a_group",
                 {element(2, 0x70, kSwitchCode)},
                 {},
                 {},
                 {{R, 1, "", -1}, {R + "_2_UNKNOWN", 2, R, 2}, {hexMac(0x70), 3, R + "_2_UNKNOWN", -1}},
                 {{{R, 2}, ""}}},
        TreeCase{"neighbour_switch_with_its_port_facing_back",
                 {element(5, 2, kSwitchCode), element(5, 0x31, kCameraCode), element(6, 0x32, kCameraCode)},
                 {element(2, 1, kSwitchCode), element(2, 0x32, kCameraCode), element(4, 0x31, kCameraCode)},
                 {},
                 {{R, 1, "", -1}, {N, 2, R, 5}, {hexMac(0x31), 3, N, 4}, {hexMac(0x32), 2, R, 6}},
                 {{{R, 5}, N}, {{N, 2}, R}, {{N, 4}, hexMac(0x31)}, {{R, 6}, hexMac(0x32)}}},
        TreeCase{"neighbour_reporting_no_port_back",
                 {element(5, 2, kSwitchCode)},
                 {element(4, 0x31, kCameraCode)},
                 {},
                 {{R, 1, "", -1}, {N, 2, R, 5}, {hexMac(0x31), 3, N, 4}},
                 {{{R, 5}, N}, {{N, -1}, R}}},
        TreeCase{"two_nearest_switches_on_one_port",
                 {element(7, 2, kSwitchCode), element(7, 3, kSwitchCode)},
                 {element(8, 1, kSwitchCode), element(8, 3, kSwitchCode)},
                 {element(8, 1, kSwitchCode), element(8, 2, kSwitchCode)},
                 {{R, 1, "", -1}, {R + "_7_UNKNOWN", 2, R, 7}, {N, 3, R + "_7_UNKNOWN", -1},
                  {M, 3, R + "_7_UNKNOWN", -1}},
                 {{{R, 7}, ""}}},
        TreeCase{"a_switch_behind_another_is_not_the_nearest",
                 {element(2, 2, kSwitchCode), element(2, 3, kSwitchCode), element(2, 0x31, kCameraCode)},
                 {element(1, 1, kSwitchCode), element(4, 3, kSwitchCode), element(4, 0x31, kCameraCode)},
                 {element(1, 2, kSwitchCode), element(1, 1, kSwitchCode), element(6, 0x31, kCameraCode)},
                 {{R, 1, "", -1}, {N, 2, R, 2}, {M, 3, N, 4}, {hexMac(0x31), 4, M, 6}},
                 {{{R, 2}, N}, {{N, 4}, M}, {{M, 1}, N}}},
        TreeCase{"one_shared_device_hangs_the_neighbour_directly",
                 {element(5, 2, kSwitchCode), element(5, 0x31, kCameraCode)},
                 {element(2, 1, kSwitchCode), element(2, 0x31, kCameraCode)},
                 {},
                 {{R, 1, "", -1}, {N, 2, R, 5}},
                 {{{R, 5}, N}}},
        TreeCase{"two_devices_both_switches_report_put_the_neighbour_behind_a_group",
                 {element(5, 2, kSwitchCode), element(5, 0x31, kCameraCode), element(5, 0x32, kCameraCode)},
                 {element(2, 1, kSwitchCode), element(2, 0x31, kCameraCode), element(2, 0x32, kCameraCode)},
                 {},
                 {{R, 1, "", -1},
                  {R + "_5_UNKNOWN", 2, R, 5},
                  {N, 3, R + "_5_UNKNOWN", -1},
                  {hexMac(0x31), 3, R + "_5_UNKNOWN", -1},
                  {hexMac(0x32), 3, R + "_5_UNKNOWN", -1}},
                 {{{R, 5}, ""}, {{N, 2}, ""}}},
        TreeCase{"the_same_device_on_two_ports_hangs_on_the_lower",
                 {element(6, 0x31, kCameraCode), element(2, 0x31, kCameraCode)},
                 {},
                 {},
                 {{R, 1, "", -1}, {hexMac(0x31), 2, R, 2}},
                 {{{R, 2}, hexMac(0x31)}, {{R, 6}, hexMac(0x31)}}}),
    [](const ::testing::TestParamInfo<TreeCase> &info) { return std::string(info.param.name); });

TEST_F(Topology, link_analysis_answers_the_tree_questions)
{
    auto s = makeSwitch(1, hexMac(1), "S", "10.0.0.1");
    auto x = makeSwitch(2, hexMac(2), "X", "10.0.0.2");
    auto y = makeSwitch(3, hexMac(3), "Y", "10.0.0.3");
    // Port 2 of S reports X, Y and D; X reports Y and D on port 4, away from S.
    build({s.get(), x.get(), y.get()},
          {replyOf({element(2, 2, kSwitchCode), element(2, 3, kSwitchCode), element(2, 0x44, kCameraCode)}),
           replyOf({element(3, 1, kSwitchCode), element(3, 0x45, kNvrCode), element(4, 3, kSwitchCode),
                    element(4, 0x44, kCameraCode), element(5, 1, kSwitchCode)}),
           replyOf({element(1, 2, kSwitchCode)})});
    // X reports S on ports 3 and 5, and the lower one is taken as the port facing S. The calls
    // below depend on that choice.
    EXPECT_EQ(page->findDstSWport(hexMac(2), hexMac(1)), 3) << "the lowest port that reports it";
    // Both an unreported device and an unknown switch give -1, so a caller cannot tell the two
    // apart.
    EXPECT_EQ(page->findDstSWport(hexMac(2), hexMac(0x99)), -1);
    EXPECT_EQ(page->findDstSWport(hexMac(0x98), hexMac(1)), -1);
    QStringList macs{hexMac(2), hexMac(3)};
    // Changes the list in place: what X reports on ports other than the one facing S lies behind X
    // and is taken out. Y is on port 4 of X, so only X itself is left as a direct neighbour of S.
    page->removenodirectconnSw(hexMac(2), hexMac(1), macs);
    EXPECT_EQ(macs, QStringList{hexMac(2)});
    // Y is on port 4 of X once, so one of its two occurrences goes and the other stays; the camera
    // 0x44 is on the same port and goes too.
    QStringList twice{hexMac(3), hexMac(3), hexMac(0x44)};
    page->removenodirectconnSw(hexMac(2), hexMac(1), twice);
    EXPECT_EQ(twice, QStringList{hexMac(3)}) << "one occurrence per device entry";
    // The result is what port 3 of X, the port facing S, reports besides S. The recorder 0x45 is
    // in it although S does not report it.
    EXPECT_EQ(page->getIntersection(hexMac(1), hexMac(2)), QStringList{hexMac(0x45)});
    EXPECT_TRUE(page->getIntersection(hexMac(0x97), hexMac(2)).isEmpty());
    _PortdevInfo stranger;
    // The kind alone is not enough: this device is marked as a switch, but its MAC belongs to none
    // of the switches that answered.
    stranger.nDevType = 1;
    stranger.strMac = hexMac(0x77);
    EXPECT_FALSE(page->isHaveSWdev({stranger}));
    EXPECT_FALSE(page->isHaveSWdev({}));
}

// ---- placement ----

struct PlaceCase {
    const char *name;
    QJsonArray root;
    QJsonArray n; // a neighbour switch, when asked
    // Only the nodes named here are checked, and x counts from the middle of the parent, so
    // negative values lie to the left.
    QList<QPair<QString, int>> xs; // node MAC -> x relative to its parent
};

class Placement : public Topology, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(Placement, spreads_children_below_their_parent)
{
    const PlaceCase &c = GetParam();
    // Ten ports, so that the neighbour on port 9 in one of the cases lies within the switch's
    // range.
    auto r = makeSwitch(1, hexMac(1), "R", "10.0.0.1", 10);
    auto n = makeSwitch(2, hexMac(2), "N", "10.0.0.2", 10);
    if (c.n.isEmpty())
        build({r.get()}, {replyOf(c.root)});
    else
        build({r.get(), n.get()}, {replyOf(c.root), replyOf(c.n)});
    for (const auto &x : c.xs) {
        kvRectItem *node = nodeByMac(*page, x.first);
        ASSERT_NE(node, nullptr) << x.first.toStdString();
        // A position is relative to the parent item, so the height is 230 at every level and does
        // not grow with the depth.
        EXPECT_EQ(node->pos(), QPointF(x.second, 230)) << x.first.toStdString();
        // A node hangs in the scene below its link line and not directly below the parent node, so
        // moving or hiding the line takes the node with it.
        auto *link = dynamic_cast<kvLineItem *>(node->parentItem());
        ASSERT_NE(link, nullptr);
        // The line starts 70 below the parent's origin and ends at 170, which is 60 above the
        // origin of the child, and at the child's x.
        EXPECT_EQ(link->getStartPoint(), QPoint(0, 70));
        EXPECT_EQ(link->getLastPoint(), QPoint(x.second, 170));
    }
}

// The MAC is derived from the port, so the camera on port 2 is 0x32 and an expected position can
// be matched to its port.
QJsonArray cameras(const QList<int> &ports)
{
    QJsonArray a;
    for (int p : ports)
        a.append(element(p, 0x30 + p, kCameraCode));
    return a;
}

// Children are spread evenly around the parent, 340 apart: two stand at -170 and 170, three at
// -340, 0 and 340. Four cameras move together to a distance of 240, so the outer ones are at 360.
// If one of the four is a switch the wide distance stays, and 1.5 times 340 gives 510. The order
// follows the port, not the order in the reply.
INSTANTIATE_TEST_SUITE_P(
    Topology, Placement,
    ::testing::Values(
        PlaceCase{"one_child_straight_below", cameras({1}), {}, {{hexMac(0x31), 0}}},
        PlaceCase{"two_children", cameras({1, 2}), {}, {{hexMac(0x31), -170}, {hexMac(0x32), 170}}},
        PlaceCase{"three_children", cameras({1, 2, 3}), {},
                  {{hexMac(0x31), -340}, {hexMac(0x32), 0}, {hexMac(0x33), 340}}},
        PlaceCase{"four_cameras_crowded", cameras({1, 2, 3, 4}), {},
                  {{hexMac(0x31), -360}, {hexMac(0x32), -120}, {hexMac(0x33), 120}, {hexMac(0x34), 360}}},
        PlaceCase{"a_fourth_child_that_is_a_switch",
                  [] {
                      QJsonArray a = cameras({1, 2, 3});
                      // The switch is on the highest port so that it ends up as the rightmost
                      // child.
                      a.append(element(9, 2, kSwitchCode));
                      return a;
                  }(),
                  {element(1, 1, kSwitchCode)},
                  {{hexMac(0x31), -510}, {hexMac(0x32), -170}, {hexMac(0x33), 170}, {hexMac(2), 510}}},
        PlaceCase{"ascending_ports_left_to_right", cameras({6, 2, 4}), {},
                  {{hexMac(0x32), -340}, {hexMac(0x34), 0}, {hexMac(0x36), 340}}}),
    [](const ::testing::TestParamInfo<PlaceCase> &info) { return std::string(info.param.name); });

TEST_F(Topology, siblings_move_apart_around_a_middle_child_that_grows)
{
    auto r = makeSwitch(1, hexMac(1), "R", "10.0.0.1");
    auto a = makeSwitch(2, hexMac(2), "A", "10.0.0.2");
    auto b = makeSwitch(3, hexMac(3), "B", "10.0.0.3");
    auto c = makeSwitch(4, hexMac(4), "C", "10.0.0.4");
    // The three switches would stand at -340, 0 and 340. B has two cameras, at -170 and 170 below
    // it, and needs that much room on each side, so A and C move out by 170 to -510 and 510 while
    // B stays in the middle. A single camera stands straight below its switch and takes no extra
    // room.
    build({r.get(), a.get(), b.get(), c.get()},
          {replyOf({element(1, 2, kSwitchCode), element(2, 3, kSwitchCode), element(3, 4, kSwitchCode)}),
           replyOf({element(8, 1, kSwitchCode), element(1, 0x21, kCameraCode)}),
           replyOf({element(8, 1, kSwitchCode), element(1, 0x31, kCameraCode), element(2, 0x32, kCameraCode)}),
           replyOf({element(8, 1, kSwitchCode), element(1, 0x41, kCameraCode)})});
    EXPECT_EQ(nodeByMac(*page, hexMac(2))->pos().x(), -340 - 170);
    EXPECT_EQ(nodeByMac(*page, hexMac(3))->pos().x(), 0);
    EXPECT_EQ(nodeByMac(*page, hexMac(4))->pos().x(), 340 + 170);
    EXPECT_EQ(nodeByMac(*page, hexMac(0x31))->pos().x(), -170);
    EXPECT_EQ(nodeByMac(*page, hexMac(0x32))->pos().x(), 170);
}

// ---- levels, root, freeing ----

TEST_F(Topology, visible_levels_follow_the_level_count)
{
    Net net;
    net.collect(*page);
    kvRectItem *s1 = nodeByMac(*page, hexMac(1));
    kvRectItem *s2 = nodeByMac(*page, hexMac(2));
    kvRectItem *s3 = nodeByMac(*page, hexMac(3));
    kvRectItem *camera = nodeByMac(*page, hexMac(0x13));
    struct LevelCase {
        int level;
        bool rootShown, s2Shown, s3Shown, cameraShown;
    };
    // A setting of n shows the levels below n: 3 shows levels 1 and 2, and 1 hides even the root.
    // The map has four levels, so 7 shows everything.
    for (const LevelCase &c : {LevelCase{7, true, true, true, true}, LevelCase{3, true, true, false, false},
                               LevelCase{2, true, false, false, false}, LevelCase{1, false, false, false, false}}) {
        page->view()->levelPopup()->slider()->setValue(c.level);
        // The test applies the value through the popup's OK handler, as a user would.
        page->view()->levelPopup()->OnOKClicked();
        EXPECT_EQ(s1->isVisible(), c.rootShown) << c.level;
        EXPECT_EQ(s2->isVisible(), c.s2Shown) << c.level;
        EXPECT_EQ(s3->isVisible(), c.s3Shown) << c.level;
        EXPECT_EQ(camera->isVisible(), c.cameraShown) << c.level;
    }
    // Coming from 1, where all was hidden, this also checks that nodes are shown again. The second
    // switch is now on the lowest visible level with its children hidden, while the root still
    // shows its own.
    page->view()->levelPopup()->slider()->setValue(3);
    page->view()->levelPopup()->OnOKClicked();
    EXPECT_EQ(s2->buttonPicture(), QStringLiteral("Switch/b+")) << "level 2 nodes show the collapsed button";
    EXPECT_EQ(s1->buttonPicture(), QStringLiteral("Switch/b-"));
}

TEST_F(Topology, choosing_another_root_places_the_map_again_below_it)
{
    Net net;
    net.collect(*page);
    kvRectItem *oldRoot = page->rootSwitchItem();
    page->ResettoMap(oldRoot);
    EXPECT_EQ(page->rootSwitchItem(), oldRoot) << "the current root again changes nothing";
    // The path is turned round: the third switch was at level 3 below the second, and now the
    // second is at level 2 and the first at level 3. The switch records stay, so no switch has to
    // be asked again.
    page->ResettoMap(nodeByMac(*page, hexMac(3)));
    ASSERT_NE(page->rootSwitchItem(), nullptr);
    EXPECT_EQ(page->rootSwitchItem()->m_strMac, hexMac(3));
    EXPECT_EQ(levelOf(*page, nodeByMac(*page, hexMac(2))), 2);
    EXPECT_EQ(levelOf(*page, nodeByMac(*page, hexMac(1))), 3);
    EXPECT_EQ(page->switchInfo().size(), 5);
    // Made by the test and never recorded by the page, so the page finds no switch for its MAC.
    // The test keeps ownership and deletes the node at the end.
    kvRectItem *stranger = new kvRectItem(1, "gone", "10.9.9.9", hexMac(0x66));
    page->ResettoMap(stranger);
    EXPECT_EQ(page->rootSwitchItem(), nullptr) << "a switch without a record leaves the map empty";
    EXPECT_TRUE(page->levelItems().isEmpty());
    delete stranger;
}

TEST_F(Topology, nodes_no_placement_keeps_are_freed)
{
    Net net;
    net.collect(*page);
    // Only the switch records' nodes stay outside the scene (none here: all five are placed).
    EXPECT_EQ(page->looseNodeCount(), 0);
    // Each collection makes new nodes for all five switches, and each change of root places the
    // map anew. A node left behind by any of these steps would show up in the count.
    for (int i = 0; i < 3; ++i)
        net.collect(*page, {0, 1, 2, 3, 4});
    page->ResettoMap(nodeByMac(*page, hexMac(4)));
    page->ResettoMap(nodeByMac(*page, hexMac(1)));
    EXPECT_EQ(page->looseNodeCount(), 0);
    // A switch no path reaches keeps its node outside the scene until the next collection.
    auto lone = makeSwitch(9, hexMac(9), "Lone", "10.0.0.9");
    QList<DeviceIteminfo *> asked = net.list();
    asked << lone.get();
    page->OnclearSceneRes();
    page->view()->startCollection(asked);
    for (int i = 0; i < 5; ++i)
        page->OnAnalyseSwitchRes(net.replies.at(i), net.switches.at(size_t(i)).get(), 0);
    // The sixth of six replies, so the build runs here, and only then is it known that the switch
    // cannot be reached.
    page->OnAnalyseSwitchRes(replyOf({}), lone.get(), 0);
    EXPECT_EQ(page->looseNodeCount(), 1);
    // The count stays at 1 only if the earlier node is freed when the new one takes its place;
    // otherwise it would be 2.
    page->OnAnalyseSwitchRes(replyOf({}), lone.get(), 0); // a second reply replaces that node
    EXPECT_EQ(page->looseNodeCount(), 1);
    // Clearing must also free the nodes outside the scene, which emptying the scene alone would
    // not reach.
    page->OnclearSceneRes();
    EXPECT_EQ(page->looseNodeCount(), 0);
}

} // namespace
