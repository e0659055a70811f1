// The switch settings pages against the simulated switch (the switch part of
// http_peers.py serving the 5-, 9- and 18-port fixtures): every page loads
// the served configuration, its unchanged save is sent back, and the switch
// then serves what it served before; VLAN changes made in the editor are
// kept by the switch.
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvThemeResources.h"
#include "Model_MsgHelper.h"
#include "SwitchSettingsAids.h"
#include "kvRemoteSwitchSettingAdvancedConfig.h"
#include "kvRemoteSwitchSettingAttriConfig.h"
#include "kvRemoteSwitchSettingLongDistance.h"
#include "kvRemoteSwitchSettingPOEportConfig.h"
#include "kvRemoteSwitchSettingPortIsolation.h"
#include "kvRemoteSwitchSettingPortMirroring.h"
#include "kvRemoteSwitchSettingVlanItem.h"
#include "kvRemoteVlanModels.h"
#include "kvSwitchDevSimulation.h"
#include "kvBaseLineEdit.h"

#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <QTableView>

namespace {

using namespace switchtest;

// These numbers tag a request in postAPI() and come back as the first argument of
// sendSwitchRemoteSetting, where replyOf() looks for them. The paths say what the switch does; the
// numbers only pair reply and request.
constexpr int kInfoGet = 152;
constexpr int kInfoSet = 153;
constexpr int kAdvancedGet = 241;
constexpr int kAdvancedSet = 242;
constexpr int kTimeoutSec = 20;
const char *const kInfoGetPath = "/API/switch/portConfig/info/Get";
const char *const kInfoSetPath = "/API/switch/portConfig/info/Set";
const char *const kAdvancedGetPath = "/API/switch/advancedConfig/Get";
const char *const kAdvancedSetPath = "/API/switch/advancedConfig/Set";

// Gives an empty array when the fixture cannot be read; open() checks for that before it starts
// the peer.
QByteArray fixtureText(const QString &name)
{
    QFile f(kvtest::sourceDir() + QStringLiteral("/devsim/fixtures/switch/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonObject dataOf(const QJsonObject &reply) { return reply.value("data").toObject(); }

// What a switch serves after the pages sent its configuration back: all of
// it, but an uplink's rate 1, which the attribute page sends as automatic.
QJsonObject afterRoundTrip(const QJsonObject &data)
{
    QJsonObject out = data;
    QJsonArray ports = data.value("port").toArray();
    // QJsonArray::at() returns a copy, so the changed port must be written back into the array. An
    // uplink with rate 1 gets rate 0, while a PoE port with rate 1 keeps it.
    for (int i = 0; i < ports.size(); ++i) {
        QJsonObject port = ports.at(i).toObject();
        if (port.value("port_category").toString() == "uplink" && port.value("port_rate").toInt() == 1)
            port.insert("port_rate", 0);
        ports[i] = port;
    }
    out.insert("port", ports);
    return out;
}

// The parameter is a fixture file name. SetUp() does not start the switch; each test calls open()
// with its file, so tests without a parameter can share this class.
class SwitchSettingsPeer : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        kvInitThemeResources();
        loadLanguage();
        Model_MsgHelper::setInstance(&helper);
        kvhttp::setSharedManager(&manager);
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        peer.stop();
        // The HTTP object is deleted while the shared manager is still set, and the pointer is
        // cleared so that nothing meets the deleted object when the device itself is destroyed.
        delete sw.m_httpObj;
        sw.m_httpObj = nullptr;
        kvhttp::setSharedManager(nullptr);
        Model_MsgHelper::setInstance(nullptr);
    }
    void open(const QString &fixtureName)
    {
        const QByteArray script = fixtureText(fixtureName);
        ASSERT_FALSE(script.isEmpty());
        ASSERT_TRUE(peer.startText(script));
        // The type code has 64 bits, so it is read through the variant as an unsigned long long;
        // toInt() could not hold it. The device is bound with the same code that the switch
        // serves.
        const quint64 code = QJsonDocument::fromJson(script).object().value("device_info").toObject().value("dev_type").toVariant().toULongLong();
        bindSwitch(sw, peer.port, code);
    }
    // Posts as the settings window does and returns the reply of that type.
    QJsonObject request(const char *path, const QJsonObject &body, int type)
    {
        // The spy exists before the post, so a quick reply is not lost. The call returns after the
        // reply or the time-out, which makes requests in a test run strictly one after another.
        QSignalSpy replies(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
        EXPECT_TRUE(sw.m_httpObj->postAPI(QLatin1String(path), body, type, kTimeoutSec, -1));
        const QJsonObject got = replyOf(replies, type);
        EXPECT_EQ(got.value("htt_status").toInt(), 200) << path;
        return got;
    }
    // Searches the replies collected so far from the start at each poll and takes the first with
    // the wanted type. After a time-out the object is empty, its htt_status reads as 0, and the
    // check for 200 in request() fails.
    QJsonObject replyOf(QSignalSpy &replies, int type)
    {
        QJsonObject got;
        kvtest::waitUntil(
            [&]() {
                for (const QList<QVariant> &r : replies) {
                    if (r.at(0).toInt() == type) {
                        got = r.at(1).toJsonObject();
                        return true;
                    }
                }
                return false;
            },
            kPeerWaitMs);
        return got;
    }

    // The device is declared last and is therefore destroyed first, before the peer, the network
    // manager and the message helper.
    Model_MsgHelper helper;
    QNetworkAccessManager manager;
    SwitchPeer peer;
    DeviceIteminfo sw;
};

TEST_P(SwitchSettingsPeer, unchanged_saves_return_what_was_served)
{
    open(QLatin1String(GetParam()));
    const QJsonObject served = request(kInfoGetPath, QJsonObject(), kInfoGet);
    // With an empty port list the comparison after the round trip would pass without testing
    // anything.
    ASSERT_FALSE(dataOf(served).value("port").toArray().isEmpty());

    kvRemoteSwitchSettingAttriConfig attributes;
    kvRemoteSwitchSettingPOEportConfig poe;
    kvRemoteSwitchSettingLongDistance far;
    kvRemoteSwitchSettingPortMirroring mirroring;
    kvRemoteSwitchSettingPortIsolation isolation;
    // Set before the pages take the configuration; the message with text 209 is then expected once
    // they are filled.
    attributes.refreshPending = true;
    attributes.setPortAttriconfiginfo(served);
    poe.setPortPOEportConfiginfo(served);
    far.setPortLongDistanceinfo(served);
    mirroring.setPortMirroringinfo(served);
    isolation.setPortIsolationConfiginfo(served);
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(209));

    // The five bodies are built from one and the same served reply before any of them is posted,
    // so no page sees the effect of another page's save.
    const QJsonObject bodies[] = {attributes.getAttriConfigSaveInfo(), poe.getPOEportConfigSaveInfo(),
                                  far.getLongDistanceSaveInfo(), mirroring.getPortMirroringSaveInfo(),
                                  isolation.getPortIsolationSaveInfo()};
    for (const QJsonObject &body : bodies)
        request(kInfoSetPath, body, kInfoSet);
    const QJsonObject again = request(kInfoGetPath, QJsonObject(), kInfoGet);
    EXPECT_EQ(dataOf(again), afterRoundTrip(dataOf(served)));
    // One set request per page, and no extra one sent by a page while it was loading.
    EXPECT_EQ(peer.requests().count(QLatin1String(kInfoSetPath)), 5);

    // A changed page reaches the switch: every PoE port off.
    poe.model()->setBatchdropdown(1, LoadStringFromID(70));
    request(kInfoSetPath, poe.getPOEportConfigSaveInfo(), kInfoSet);
    for (const QJsonValue &port : dataOf(request(kInfoGetPath, QJsonObject(), kInfoGet)).value("port").toArray()) {
        // Any category other than "uplink" counts as a PoE port here; uplinks are left out of the
        // check.
        if (port.toObject().value("port_category").toString() != "uplink") {
            EXPECT_FALSE(port.toObject().value("poe_switch").toBool()) << port.toObject().value("index").toInt();
        }
    }
}

// Runs the parameterized test once for each of the three port layouts.
INSTANTIATE_TEST_SUITE_P(Models, SwitchSettingsPeer, ::testing::Values("config_5.json", "config_9.json", "config_18.json"));

using AdvancedPeer = SwitchSettingsPeer;

// TEST_F uses the fixture without a parameter, so GetParam() must not be called here and the file
// is named directly.
TEST_F(AdvancedPeer, advanced_saves_and_vlan_changes_reach_the_switch)
{
    open(QStringLiteral("config_18.json"));
    const QJsonObject served = request(kAdvancedGetPath, QJsonObject(), kAdvancedGet);
    kvRemoteSwitchSettingAdvancedConfig page;
    // The size is set before any click position is taken from the page's widgets.
    page.resize(900, 700);
    // The connected lambda waits for the switch's reply inside the signal. When a click on the
    // save button returns, the switch has answered already, and the next read sees the saved
    // state.
    QObject::connect(&page, &kvRemoteSwitchSettingAdvancedConfig::SaveAdvanceConfigInfo,
                     [this](const QJsonObject &body) { request(kAdvancedSetPath, body, kAdvancedSet); });
    page.setCurAdvanceConfig(served, &sw);
    EXPECT_EQ(page.device(), &sw);
    // The same button saves both tabs, so it is clicked once on each. Neither save may alter what
    // the switch serves.
    QTest::mouseClick(page.m_pBtnSave, Qt::LeftButton);
    page.tabWidget->setCurrentIndex(1);
    QTest::mouseClick(page.m_pBtnSave, Qt::LeftButton);
    EXPECT_EQ(request(kAdvancedGetPath, QJsonObject(), kAdvancedGet).value("data"), served.value("data"));

    // A VLAN created in the editor and one deleted in the table.
    page.tabWidget->setCurrentIndex(0);
    // Runs instead of the modal loop and plays the user: types the id 30 and the name, picks a
    // port, saves, and hands back the dialog's result. It is called from within the click on the
    // add button further down.
    kvwidgets::setDialogRunner([](Dialog_Base *d) {
        auto *editor = qobject_cast<kvRemoteSwitchSettingVlanItem *>(d->getMainWidget());
        d->show();
        // Renders the port picture once before a click is aimed at one of its ports.
        editor->widget->grab();
        QTest::keyClicks(editor->m_pLinePVID, "30");
        QTest::keyClicks(editor->m_pLineEntryName, "lab");
        // Port positions count from 0, so rectangle 4 is port 5, the port that VLAN 30 lists at
        // the end.
        QTest::mouseClick(editor->widget, Qt::LeftButton, {}, kvSwitchDevSimulation::vlanPortRect(4).center());
        QTest::mouseClick(editor->m_pBtnSave, Qt::LeftButton);
        return d->result();
    });
    QTest::mouseClick(page.m_pBtnAddVlan, Qt::LeftButton);
    // The page must be shown and its events handled before the row rectangles of the table are
    // asked for.
    page.show();
    QApplication::processEvents();
    // Row 1 holds VLAN 10, which comes after VLAN 1. The rectangle is in viewport coordinates, so
    // the click goes to the viewport and not to the view.
    const QRect cameras = page.m_tableViewVlan->visualRect(page.vlanModel()->index(1, 4));
    QTest::mouseClick(page.m_tableViewVlan->viewport(), Qt::LeftButton, {}, kvRemoteVlanDelegate::deleteRect(cameras).center());
    savePagePicture(&page, "advanced_after_peer");

    // Fills the page from a fresh reply, so the checks below see what the switch kept and not what
    // the editor had in memory.
    page.setCurAdvanceConfig(request(kAdvancedGetPath, QJsonObject(), kAdvancedGet), &sw);
    QStringList shown;
    // The two-argument arg() fills name and ports in one pass, so a percent sign in a name cannot
    // be taken for a place marker. getPortString() starts with a space, hence the double spaces
    // below.
    for (const VlanStruct &vlan : page.vlans())
        shown << QStringLiteral("%1 %2 %3").arg(vlan.vlanId).arg(vlan.alias, page.vlanModel()->getPortString(vlan.untaggedPorts));
    EXPECT_EQ(shown, (QStringList{"1 default  1-2 5-7 9-18", "20 office  8", "30 lab  5"}));
    // The list counts from 0: entry 4 is port 5 and entry 2 is port 3.
    EXPECT_EQ(page.pvids().at(4).toInt(), 30);
    EXPECT_EQ(page.pvids().at(2).toInt(), 1) << "VLAN 10's ports fell back to VLAN 1";
    const QStringList paths = peer.requests();
    // Two unchanged saves, one new VLAN and one deleted VLAN make four.
    EXPECT_EQ(paths.count(QLatin1String(kAdvancedSetPath)), 4);
}

TEST_F(AdvancedPeer, malformed_sets_are_refused_and_change_nothing)
{
    open(QStringLiteral("config_18.json"));
    const QJsonObject info = request(kInfoGetPath, QJsonObject(), kInfoGet);
    const QJsonObject config = request(kAdvancedGetPath, QJsonObject(), kAdvancedGet);
    // Three ways to be malformed: JSON that breaks off, a valid array where an object is needed,
    // and an object whose "data" is a number.
    const struct {
        const char *path;
        QByteArray body;
        int type;
    } cases[] = {{kInfoSetPath, "{\"data\": {\"port\": [", kInfoSet},
                 {kInfoSetPath, "[1, 2]", kInfoSet},
                 {kAdvancedSetPath, "{\"data\": 7}", kAdvancedSet}};
    for (const auto &c : cases) {
        // A new spy per case: the first two cases share a type, and with a common spy the second
        // would find the first one's reply.
        QSignalSpy replies(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
        // Posts raw bytes directly, because request() takes a JSON object and expects status 200.
        sw.m_httpObj->postAPI(QLatin1String(c.path), c.body, c.type, kTimeoutSec);
        const QJsonObject refused = replyOf(replies, c.type);
        EXPECT_EQ(refused.value("htt_status").toInt(), 400) << c.body.constData();
        EXPECT_EQ(refused.value("error_code").toString(), "invalid_param");
    }
    EXPECT_EQ(request(kInfoGetPath, QJsonObject(), kInfoGet).value("data"), info.value("data"));
    EXPECT_EQ(request(kAdvancedGetPath, QJsonObject(), kAdvancedGet).value("data"), config.value("data"));
}

} // namespace
