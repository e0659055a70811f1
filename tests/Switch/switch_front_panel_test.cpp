// The drawn switch front: port places per layout from the event model's port
// states, and the VLAN membership clicks with their PVIDs.
#include "DeviceIteminfo.h"
#include "KvThemeResources.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "SwitchTestAids.h"
#include "kvEventHandlingModel.h"
#include "kvSwitchDevSimulation.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Compared exactly with single pixels of the grabbed panel, so neither the switch pictures nor the
// drawing may blend or scale these colours at the points the tests read.
const QColor kBody(0x30, 0x34, 0x3c);
const QColor kGreen(0x2e, 0xb8, 0x5c);
const QColor kRed(0xe0, 0x30, 0x30);
const QColor kGray(0x90, 0x90, 0x90);
const QColor kBlue(0x30, 0x70, 0xe0);

// Puts the given ports into one alarm_list entry. The time is the same in each report, so two
// reports in a row differ by their ports alone and their order of arrival decides.
QJsonObject portReport(const QJsonArray &items)
{
    const QJsonObject entry{{"time", "05/06/2026 10:11:12"}, {"port_alarm", items}};
    return QJsonObject{{"data", QJsonObject{{"first_flag", false}, {"alarm_list", QJsonArray{entry}}}}};
}

QJsonObject item(int port, const char *category, const char *link)
{
    return QJsonObject{{"port", port}, {"port_category", category}, {"link_state", link}};
}

// Despite the name it fills with the given value: zeros(18, 5) is a PVID list in which each port
// has PVID 5.
QJsonArray zeros(int count, int value = 0)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(value);
    return out;
}

VlanStruct vlanOf(int vlanId, int groupId)
{
    VlanStruct vlan;
    vlan.vlanId = vlanId;
    vlan.groupId = groupId;
    return vlan;
}

// A switch that tells how many receivers follow its port states.
struct ProbeSwitch : DeviceIteminfo {
    // QObject::receivers() is protected, hence the subclass. It counts connections, so binding the
    // same panel twice without a unique connection would give 2.
    int listeners() const { return receivers(SIGNAL(updateSwitchPortStatus())); }
};

// Binds one panel to one switch and feeds the event model directly, in place of reports from a
// device. The tests then read the result back from pixels of the grabbed panel or from its port
// list.
class FrontPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvInitThemeResources();
        switchtest::loadLanguage();
        model = new kvEventHandlingModel;
        // The one model fills both parts of the services. The lambda reads the member when it is
        // called, so the model has to exist before createServices().
        Model_ServiceLocator::setEventModelMaker([this](QObject *) {
            return Model_ServiceLocator::ServiceParts{model, model};
        });
        locator.createServices();
        // The tests hand their reports to this pointer. If the registry gave out another model,
        // they would feed an object that nobody else looks up.
        ASSERT_EQ(Model_ServiceLocator::getEventModel(), model);
        sw.m_loginResult = 0;
        // Large enough for the places checked by pixel: the furthest one, port 17 of the 16-port
        // layout, ends at x 624 + 61 = 685 and y 86 + 49 = 135.
        panel.resize(760, 170);
    }
    // The maker holds this fixture's address and is kept statically, so it has to go before the
    // fixture does.
    void TearDown() override { Model_ServiceLocator::setEventModelMaker(nullptr); }
    // grab() renders the panel without a window on the screen. The saved file is for looking at;
    // the checks use the returned image, and a second call with the same name writes over the
    // first file.
    QImage picture(const QString &name)
    {
        QImage image = panel.grab().toImage();
        image.save(kvtest::pictureDir() + QStringLiteral("/switch_front_%1.png").arg(name));
        return image;
    }
    // The colour at the top-left corner of a place and just outside it.
    static void expectPlace(const QImage &image, const QPoint &corner, const QColor &inside)
    {
        // A place is at least 62 by 50 pixels, so its pixel at +61, +49 still has the colour,
        // while the one left of the corner must not. Together they fix the left edge exactly.
        EXPECT_EQ(QColor(image.pixel(corner)), inside) << corner.x() << "," << corner.y();
        EXPECT_EQ(QColor(image.pixel(corner + QPoint(61, 49))), inside) << "far corner of " << corner.x();
        EXPECT_NE(QColor(image.pixel(corner - QPoint(1, 0))), inside) << "left of " << corner.x();
    }

    // Members are destroyed from the last to the first: the panel goes before the switch it is
    // bound to, and the registry with its model goes after both.
    Model_ServiceLocator locator;
    kvEventHandlingModel *model = nullptr; // owned by the registry
    DeviceIteminfo sw;
    kvSwitchDevSimulation panel;
};

TEST_F(FrontPanel, nothing_drawn_without_device_or_port_records)
{
    EXPECT_NE(QColor(picture("empty").pixel(300, 50)), kBody);
    panel.setCurDev(&sw);
    EXPECT_NE(QColor(picture("no_records").pixel(300, 50)), kBody) << "no records: not even the switch";
}

TEST_F(FrontPanel, ports_at_their_places_per_layout)
{
    panel.setCurDev(&sw);
    panel.setCurSwitch(kvSwitchDevSimulation::kLayout4);
    model->AnalysisAlarmEvent(&sw, portReport({item(5, "uplink", "offline"), item(3, "poe", "online")}));
    // Port 3 comes twice in this report and its last entry counts, so it is green. Port 5 is
    // missing here and keeps the red of the first report: reports are merged, they don't replace
    // each other.
    model->AnalysisAlarmEvent(&sw, portReport({item(3, "poe", "offline"), item(3, "poe", "online")}));
    QImage image = picture("layout0");
    expectPlace(image, QPoint(487, 22), kRed);
    expectPlace(image, QPoint(357, 22), kGreen);
    EXPECT_EQ(QColor(image.pixel(200, 5)), kBody);

    DeviceIteminfo big;
    big.m_loginResult = 0;
    panel.setCurDev(&big);
    panel.setCurSwitch(kvSwitchDevSimulation::kLayout16);
    // The ports come out of order on purpose of the check: a place follows from the port number
    // and category, not from the position in the report. Ports 9 and 10 share a column, the odd
    // one below.
    model->AnalysisAlarmEvent(&big, portReport({item(9, "poe", "online"), item(10, "poe", "offline"),
                                                item(17, "uplink", "online"), item(18, "uplink", "offline"),
                                                item(1, "poe", "online"), item(16, "poe", "online")}));
    // Clearing the first switch must not touch the records of the second, whose picture is taken
    // after this.
    model->ClearDevice(&sw);
    image = picture("layout2");
    expectPlace(image, QPoint(367, 86), kGreen);
    expectPlace(image, QPoint(367, 19), kRed);
    expectPlace(image, QPoint(624, 86), kGreen);
    expectPlace(image, QPoint(624, 19), kRed);
    expectPlace(image, QPoint(112, 86), kGreen);
    expectPlace(image, QPoint(553, 19), kGreen);

    // A port whose state is neither online nor alarm is gray.
    EXPECT_EQ(kvSwitchDevSimulation::setCurNetStatus(2), "Switch/switchGray");
    // The last argument tells PoE from uplink ports. In this layout port 8 ends before x 540 + 62
    // = 602 and the uplink port 9 starts at 610. A layout number without places, such as 3 below,
    // gives a null rectangle.
    EXPECT_EQ(kvSwitchDevSimulation::devicePortRect(1, 8, true), QRect(540, 22, 62, 52));
    EXPECT_EQ(kvSwitchDevSimulation::devicePortRect(1, 9, false), QRect(610, 22, 62, 52));
    EXPECT_TRUE(kvSwitchDevSimulation::devicePortRect(3, 1, true).isNull());
}

// Within a row the ports are 62 pixels apart: port 7 is three steps after port 1, 112 + 3 * 62 =
// 298. Port 9 follows at 298 + 62 + 7 = 367, and the uplink port 17 at 553 + 62 + 9 = 624.
TEST(FrontPanelPlaces, sixteen_port_rectangles_agree_in_device_and_vlan_mode)
{
    // Port number, its left edge and its row (odd ports below, even above);
    // eight ports per group with a 7-pixel gap between the groups.
    const struct {
        int port;
        int left;
        int top;
    } rows[] = {{1, 112, 86},  {2, 112, 19},  {7, 298, 86},  {8, 298, 19},  {9, 367, 86},
                {10, 367, 19}, {15, 553, 86}, {16, 553, 19}, {17, 624, 86}, {18, 624, 19}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.port);
        const bool poe = r.port <= 16;
        EXPECT_EQ(kvSwitchDevSimulation::devicePortRect(kvSwitchDevSimulation::kLayout16, r.port, poe),
                  QRect(r.left, r.top, 62, 50));
        // VLAN mode numbers the same ports from 0, corners inclusive.
        EXPECT_EQ(kvSwitchDevSimulation::vlanPortRect(r.port - 1),
                  QRect(QPoint(r.left, r.top), QPoint(r.left + 61, r.top + 49)));
    }
}

// Binding a device has to drop the connection to the one before, and binding null drops the last
// one. Otherwise a switch no longer shown would still make the panel react.
TEST_F(FrontPanel, follows_only_the_last_bound_device)
{
    ProbeSwitch first;
    ProbeSwitch second;
    panel.setCurDev(&first);
    panel.setCurDev(&second);
    EXPECT_EQ(first.listeners(), 0);
    EXPECT_EQ(second.listeners(), 1);
    panel.setCurDev(&second);
    EXPECT_EQ(second.listeners(), 1) << "a unique connection";
    panel.setCurDev(nullptr);
    EXPECT_EQ(second.listeners(), 0);
}

class VlanPanel : public FrontPanel {
protected:
    // Sets the VLAN and the layout before the lists arrive, then grabs a picture so that the panel
    // has painted once before a test clicks on it.
    void load(int vlanId, const QJsonArray &vlans, const QJsonArray &pvids)
    {
        panel.setCurVlan(vlanOf(vlanId, 0));
        panel.setCurSwitch(kvSwitchDevSimulation::kLayout16);
        panel.setVlanData(vlans, pvids);
        picture("vlan");
    }
    // Positions count from 0, so click(1) hits port 2. The centre keeps the click clear of the
    // borders between neighbours.
    void click(int position) { QTest::mouseClick(&panel, Qt::LeftButton, {}, kvSwitchDevSimulation::vlanPortRect(position).center()); }
    const SwitchPortStruct &port(int position) { return panel.ports().at(position); }
    // A tagged port shows the PVID it had saved, any other port its current one. This is why a
    // port can be tagged while its shown number stays 5.
    int shownPvid(int position) { return port(position).isTagged ? port(position).savedPvid : port(position).portPvid; }
};

TEST_F(VlanPanel, clicks_per_mode_and_pvid_restore)
{
    QJsonArray flags = zeros(20);
    flags[0] = 1; // loaded untagged member of VLAN 7 with PVID 7
    QJsonArray pvids = zeros(18, 5);
    pvids[0] = 7;
    load(7, {QJsonObject{{"vlan_id", 7}, {"group_id", 0}, {"flags", flags}}}, pvids);
    // The list holds 20 flags, but the ports stop at 18: the surplus is ignored.
    ASSERT_EQ(panel.ports().size(), 18);
    // The states as these tests meet them: 4 is an untagged member (loaded from flag 1), 2 a
    // tagged member (flag 2) and 0 no member.
    EXPECT_EQ(port(0).portState, 4);
    EXPECT_EQ(shownPvid(1), 5);

    // Untagged: gray -> blue with the VLAN id -> gray with the saved PVID.
    click(1);
    EXPECT_EQ(port(1).portState, 4);
    EXPECT_EQ(shownPvid(1), 7);
    EXPECT_EQ(QColor(picture("untagged").pixel(kvSwitchDevSimulation::vlanPortRect(1).topLeft())), kBlue);
    click(1);
    EXPECT_EQ(port(1).portState, 0);
    EXPECT_EQ(shownPvid(1), 5);
    // The member loaded with PVID 7 leaves with PVID 1.
    click(0);
    // This port was loaded with the VLAN's own number as PVID, so there is no earlier PVID to go
    // back to, and it falls to 1 instead of staying on a VLAN it has left.
    EXPECT_EQ(port(0).portState, 0);
    EXPECT_EQ(port(0).portPvid, 1);
    EXPECT_EQ(port(0).savedPvid, 1);

    // Tagged: gray -> green showing the saved PVID; blue -> green with the restore.
    panel.setUnTaggedClicked(false);
    click(2);
    EXPECT_EQ(port(2).portState, 2);
    EXPECT_EQ(shownPvid(2), 5);
    EXPECT_EQ(QColor(picture("tagged").pixel(kvSwitchDevSimulation::vlanPortRect(2).topLeft())), kGreen);
    panel.setUnTaggedClicked(true);
    // Untagged first, then tagged: the port goes from 4 straight to 2 without passing 0, and its
    // PVID returns from 7 to the saved 5. The third click takes it out.
    click(3);
    panel.setUnTaggedClicked(false);
    click(3);
    EXPECT_EQ(port(3).portState, 2);
    EXPECT_EQ(port(3).portPvid, 5);
    click(3);
    EXPECT_EQ(port(3).portState, 0);

    // Moving to VLAN 9 moves only the untagged members' PVIDs.
    panel.setUnTaggedClicked(true);
    click(4);
    click(5);
    panel.setCurVlan(vlanOf(9, 0));
    EXPECT_EQ(port(4).portPvid, 9);
    EXPECT_EQ(port(5).portPvid, 9);
    EXPECT_EQ(port(2).portPvid, 5);
}

TEST_F(VlanPanel, vlan_id_zero_warns_and_changes_nothing)
{
    Model_MsgHelper helper;
    // The helper is a local object, so the static instance is set back to null at the end of the
    // test.
    Model_MsgHelper::setInstance(&helper);
    load(0, {QJsonObject{{"vlan_id", 3}, {"group_id", 0}, {"flags", zeros(18)}}}, zeros(18, 1));
    click(6);
    EXPECT_EQ(port(6).portState, 0);
    ASSERT_NE(helper.popup(), nullptr);
    EXPECT_EQ(helper.popup()->getUrlText(), LoadStringFromID(2479));
    EXPECT_EQ(QColor(picture("vlan0").pixel(kvSwitchDevSimulation::vlanPortRect(6).topLeft())), kGray);
    Model_MsgHelper::setInstance(nullptr);
}

TEST_F(VlanPanel, saving_writes_flags_and_pvids)
{
    QJsonArray flags7 = zeros(18);
    flags7[1] = 2; // tagged member whose PVID is this VLAN
    QJsonArray pvids = zeros(18, 1);
    pvids[1] = 7;
    const QJsonObject other{{"vlan_id", 3}, {"group_id", 1}, {"flags", zeros(18)}};
    load(7, {other, QJsonObject{{"vlan_id", 7}, {"group_id", 0}, {"flags", flags7}}}, pvids);
    // Loading alone already shows the port as tagged. Its PVID of 7 is put right in the saved list
    // below, which gives 1.
    EXPECT_EQ(port(1).portState, 2);
    click(0); // untagged
    QJsonArray vlans = panel.getVlanData();
    ASSERT_EQ(vlans.size(), 2);
    const QJsonArray flags = vlans.at(1).toObject().value("flags").toArray();
    EXPECT_EQ(flags.at(0).toInt(), 1);
    EXPECT_EQ(flags.at(1).toInt(), 2);
    EXPECT_EQ(flags.at(2).toInt(), 0);
    EXPECT_EQ(panel.getPVIDlist().at(0).toInt(), 7);
    EXPECT_EQ(panel.getPVIDlist().at(1).toInt(), 1) << "a tagged port never keeps the VLAN as its PVID";
    EXPECT_EQ(vlans.at(0).toObject(), other) << "other VLANs untouched";

    // A VLAN not in the list is appended once, with 18 zero flags before the ports are written.
    panel.setCurVlan(vlanOf(8, 4));
    // The edit goes along to the new VLAN: port 0 was untagged in VLAN 7 and is written as flag 1
    // of VLAN 8.
    vlans = panel.getVlanData();
    ASSERT_EQ(vlans.size(), 3);
    const QJsonObject added = vlans.at(2).toObject();
    EXPECT_EQ(added.value("vlan_id").toInt(), 8);
    EXPECT_EQ(added.value("group_id").toInt(), 4);
    EXPECT_EQ(added.value("flags").toArray().size(), 18);
    EXPECT_EQ(added.value("flags").toArray().at(0).toInt(), 1) << "the untagged port of the edit";
    EXPECT_EQ(panel.getVlanData().size(), 3) << "a second save appends nothing";
}

} // namespace
