// The simplified remote settings window of an ONVIF device through the whole
// path: a simulated camera (tests/onvifsim) logged in through the vendor
// dispatch and the real adapter. What the operator sees on the network,
// information and live pages, what a save changes on the camera, and the
// reboot that only the device's password lets through.
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "DeviceIteminfo.h"
#include "KvDialogRunner.h"
#include "KvFaceDevBtn.h"
#include "KvNetworkRuleCases.h"
#include "KvOnvif.h"
#include "KvOnvifGuiBackend.h"
#include "KvPlayer.h"
#include "KvShownMessage.h"
#include "KvStallWatch.h"
#include "KvTestGroups.h"
#include "KvTestSupport.h"
#include "KvWideLetters.h"
#include "KvXPComboBox.h"
#include "KvThemeResources.h"
#include "Model_MsgHelper.h"
#include "OnvifGuiEnv.h"
#include "OnvifSim.h"
#include "ResFun.h"
#include "devBase.h"
#include "PreviewPicStream.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvDevWrap.h"
#include "kvLineEdit.h"
#include "kvOtherVendors.h"
#include "kvRemoteParameterSetting.h"
#include "kvRemoteParameterSettingInfo.h"
#include "kvRemoteParameterSettingLive.h"
#include "kvRemoteParameterSettingMaintain.h"
#include "kvRemoteParameterSettingNetWork.h"
#include "kvVerifyPassWord.h"
#include "KvToolTipClear.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHostAddress>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolTip>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace {

constexpr int kLoginWaitMs = 45000;

// The simulated camera held still: the simulator process (this program's
// child) is stopped, so that the camera takes connections and answers
// nothing until it goes on, as a camera that is busy or gone silent.
class HeldCamera {
public:
    HeldCamera() : m_pid(simulatorPid()) {}
    ~HeldCamera() { goOn(); }
    bool found() const { return m_pid > 0; }
    void hold()
    {
        if (found())
            ::kill(m_pid, SIGSTOP);
    }
    void goOn()
    {
        if (found())
            ::kill(m_pid, SIGCONT);
    }
    // Goes on after ms of real time, from a thread of its own: the window's
    // thread does nothing for it.
    void goOnAfter(int ms)
    {
        m_later = std::thread([this, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            goOn();
        });
    }
    void join()
    {
        if (m_later.joinable())
            m_later.join();
    }

private:
    static pid_t simulatorPid()
    {
        const QString self = QString::number(::getpid());
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const pid_t pid = pid_t(entry.toInt(&number));
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
            if (!number || !stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ppid ...": the fields after the name's parenthesis.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields.at(1) == self.toLatin1() && cmdline.readAll().contains("onvif_sim.py"))
                return pid;
        }
        return 0;
    }
    const pid_t m_pid;
    std::thread m_later;
};

KV_TEST_ENVIRONMENT(OnvifGuiEnv);

class RemoteSettingsOnvif : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (LoadStringFromID(1).isEmpty())
            InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
        Model_MsgHelper::setInstance(&helper);
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        window.reset(); // stops its preview while the session still runs
        if (device && device->m_conn)
            device->m_conn->stopConnect();
        device.reset();
        Model_MsgHelper::setInstance(nullptr);
        QCoreApplication::processEvents();
    }
    // The simulated camera as a stored device with `channels` channels, its
    // session logged in through the dispatch.
    void login(OnvifSim &sim, uint channelCount)
    {
        ASSERT_NE(sim.port(), 0);
        device = std::make_unique<DeviceIteminfo>(nullptr);
        device->m_id = 1;
        device->m_name = QStringLiteral("SimCam");
        device->m_address = QStringLiteral("127.0.0.1");
        device->m_user = QStringLiteral("admin");
        device->m_password = QStringLiteral("secret");
        device->m_factoryType = 3;
        device->m_channelNum = channelCount;
        device->m_conn = new kvDev(3);
        loginJson = "{\"ip or id\":\"127.0.0.1\",\"media port\":" + std::to_string(sim.port()) +
                    ",\"user\":\"admin\",\"password\":\"secret\"}";
        _Connect_Params_ p;
        p.json = loginJson.c_str();
        p.devId = 1;
        device->m_conn->startConnect(p);
        char reply[512] = {};
        // The service answer exists once the adapter has read the camera's
        // services; the channels once it has read its profiles, later in the
        // same login (a window opened before would find no channel to play).
        ASSERT_TRUE(kvtest::waitUntil(
            [&] {
                QCoreApplication::processEvents();
                int channels = 0;
                int analog = 0;
                device->m_conn->getchNums(channels, analog);
                return device->m_conn->getServiceConfig(reply, int(sizeof reply)) == 0 && channels > 0;
            },
            kLoginWaitMs))
            << sim.errorText();
    }
    // The remote settings window, shown, on the camera logged in as a device of `channels`
    // channels (the first one online in the device's list when `onlineChannel`); null when
    // the login failed.
    kvRemoteParameterSetting *open(OnvifSim &sim, uint channels, bool onlineChannel = false)
    {
        login(sim, channels);
        if (HasFatalFailure())
            return nullptr;
        if (onlineChannel) {
            ownChannels.push_back(std::make_unique<kvChannelData>());
            kvChannelData *ch = ownChannels.back().get();
            ch->setNO(0);
            ch->setDeviceID(quint64(device->m_id));
            ch->setOnline(true);
            device->m_channels.append(ch);
        }
        window = std::make_unique<kvRemoteParameterSetting>(nullptr);
        window->setCurDevice(device.get());
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get(), kvtest::deadlineMs(5000)))
            return nullptr;
        settle();
        return window.get();
    }
    // Lets the window's exchanges with the camera end: they run on the
    // parameter worker and are answered on the window's thread.
    void settle()
    {
        EXPECT_TRUE(kvtest::waitUntil([&] { return !window->exchanging(); }, kLoginWaitMs)) << "the camera was not answered";
    }
    // A recorder's window on the camera (open(sim, 2)) once its network page
    // has read the camera's network: a fixed address, as the simulated
    // camera has unless scripted otherwise.
    void openFixedAddressNetwork(OnvifSim &sim)
    {
        ASSERT_NE(open(sim, 2), nullptr);
        kvRemoteParameterSettingNetWork *net = window->m_pWidNetWork;
        ASSERT_NE(net->getNetworkInfo(), nullptr) << sim.errorText();
        ASSERT_EQ(net->m_pComType->currentIndex(), 1) << "the camera has a fixed address";
    }
    // The requests of one operation that the camera took (a digest challenge answers the first try).
    static QList<QJsonObject> accepted(const OnvifSim &sim, const char *op)
    {
        QList<QJsonObject> out;
        for (const QJsonObject &r : sim.requests(QLatin1String(op)))
            if (r.value(QStringLiteral("auth_ok")).toBool())
                out << r;
        return out;
    }
    static void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }
    static QString t(int id) { return LoadStringFromID(id); }
    QString shownMessage() { return kvtest::takeShownMessage(helper); }

    Model_MsgHelper helper;
    std::vector<std::unique_ptr<kvChannelData>> ownChannels; // outlive the device that lists them
    std::unique_ptr<DeviceIteminfo> device;
    std::unique_ptr<kvRemoteParameterSetting> window;
    std::string loginJson;
};

TEST_F(RemoteSettingsOnvif, a_recorder_shows_the_cameras_network_and_a_save_changes_its_gateway)
{
    OnvifSim sim(QJsonObject{{QStringLiteral("auth"), QStringLiteral("digest")}});
    kvRemoteParameterSetting *w = open(sim, 2);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->stackedWidget->currentIndex(), 1);
    kvRemoteParameterSettingNetWork *net = w->m_pWidNetWork;
    ASSERT_NE(net->getNetworkInfo(), nullptr) << sim.errorText();
    // The simulated camera's interface and its HTTP service port.
    EXPECT_EQ(net->m_pLineIPAddress->text(), QStringLiteral("192.168.1.10"));
    EXPECT_FALSE(net->m_pLineGateway->text().isEmpty());
    const QString webPort = net->m_pLineHTTPPort->text();
    EXPECT_EQ(webPort, QStringLiteral("80"));
    kvtest::savePicture(w->grab().toImage(), QStringLiteral("remote_settings_onvif_network.png"));

    net->m_pLineGateway->setText(QStringLiteral("192.168.1.254"));
    const int before = accepted(sim, "SetNetworkDefaultGateway").size();
    w->m_pBtnSave->click(); // the network page's save, hidden on this tab
    settle();
    EXPECT_EQ(shownMessage(), t(1171)) << sim.errorText();
    const QList<QJsonObject> sets = accepted(sim, "SetNetworkDefaultGateway");
    ASSERT_EQ(sets.size(), before + 1);
    EXPECT_EQ(OnvifSim::value(sets.last(), QStringLiteral("IPv4Address")), QStringLiteral("192.168.1.254"));
    // The camera's port goes back as it was read: the saved group kept it.
    const QList<QJsonObject> protocols = accepted(sim, "SetNetworkProtocols");
    ASSERT_FALSE(protocols.isEmpty());
    EXPECT_EQ(OnvifSim::value(protocols.last(), QStringLiteral("NetworkProtocols/Port")), webPort);

    click(w->m_pBtnRefresh);
    settle();
    EXPECT_EQ(shownMessage(), t(209));
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

// The network page's Save on a camera that checks the gateway it is given
// (the simulated camera refuses one no host has): an empty gateway field
// sends no gateway, where 0.0.0.0 went and the camera refused the Save or
// was left without a route, and the Save still changes the address; under
// DHCP no gateway goes either, and the camera on its fixed address is told
// to take its address from DHCP, where nothing told it so and the page said
// "Saved successfully" with the camera still at its fixed address. A camera
// that refuses the gateway is left as it was: nothing was changed before it
// (the HTTP port went first). An address no device can have never leaves
// the page.
TEST_F(RemoteSettingsOnvif, the_network_save_sends_a_gateway_only_with_one_and_first)
{
    OnvifSim sim(QJsonObject{{QStringLiteral("auth"), QStringLiteral("digest")}});
    ASSERT_NO_FATAL_FAILURE(openFixedAddressNetwork(sim));
    kvRemoteParameterSetting *w = window.get();
    kvRemoteParameterSettingNetWork *net = w->m_pWidNetWork;
    const auto count = [&](const char *op) { return accepted(sim, op).size(); };
    struct Step {
        const char *what;
        int mode;
        const char *address;
        const char *gateway;
        int message;
        QStringList sent; // the operations the camera got, in order
    };
    const Step steps[] = {
        {"no gateway", 1, "192.168.1.11", "", 1171, {"SetNetworkProtocols", "SetNetworkInterfaces"}},
        {"a gateway", 1, "192.168.1.12", "192.168.1.254", 1171,
         {"SetNetworkDefaultGateway", "SetNetworkProtocols", "SetNetworkInterfaces"}},
        {"DHCP", 0, "192.168.1.12", "192.168.1.254", 1171, {"SetNetworkProtocols", "SetNetworkInterfaces"}},
        {"an address no device can have", 1, "127.0.0.10", "127.0.0.1", 1061, {}},
    };
    const QStringList watched{"SetNetworkDefaultGateway", "SetNetworkProtocols", "SetNetworkInterfaces"};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        net->m_pComType->setCurrentIndex(step.mode);
        net->m_pLineIPAddress->setText(QLatin1String(step.address));
        net->m_pLineGateway->setText(QLatin1String(step.gateway));
        const int from = sim.requests().size();
        w->m_pBtnSave->click();
        settle();
        EXPECT_EQ(shownMessage(), t(step.message)) << sim.errorText();
        QStringList sent;
        const QList<QJsonObject> all = sim.requests();
        for (int i = from; i < all.size(); ++i) {
            const QString op = all[i].value(QStringLiteral("op")).toString();
            if (all[i].value(QStringLiteral("auth_ok")).toBool() && watched.contains(op))
                sent << op;
        }
        EXPECT_EQ(sent, step.sent);
    }
    const QList<QJsonObject> interfaces = accepted(sim, "SetNetworkInterfaces");
    ASSERT_EQ(interfaces.size(), 3);
    EXPECT_EQ(OnvifSim::value(interfaces[1], QStringLiteral("NetworkInterface/IPv4/Manual/Address")),
              QStringLiteral("192.168.1.12"));
    EXPECT_EQ(OnvifSim::value(interfaces[1], QStringLiteral("NetworkInterface/IPv4/DHCP")), QStringLiteral("false"));
    // The change to DHCP: DHCP on and no manual address.
    EXPECT_EQ(OnvifSim::value(interfaces[2], QStringLiteral("NetworkInterface/IPv4/DHCP")), QStringLiteral("true"));
    EXPECT_EQ(OnvifSim::value(interfaces[2], QStringLiteral("NetworkInterface/IPv4/Manual/Address")), QString());
    EXPECT_EQ(count("SetNetworkDefaultGateway"), 1);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

// The DNS server typed on the page reaches the camera, and a refresh shows
// the camera's answer, where the Save said it worked and the next read
// showed the old server.
TEST_F(RemoteSettingsOnvif, the_network_save_sends_the_dns_server_and_a_refresh_shows_it)
{
    OnvifSim sim(QJsonObject{{QStringLiteral("auth"), QStringLiteral("digest")}});
    ASSERT_NO_FATAL_FAILURE(openFixedAddressNetwork(sim));
    kvRemoteParameterSetting *w = window.get();
    kvRemoteParameterSettingNetWork *net = w->m_pWidNetWork;
    EXPECT_EQ(net->m_pLineDNS1->text(), QStringLiteral("192.168.1.1"));
    net->m_pLineDNS1->setText(QStringLiteral("9.9.9.9"));
    w->m_pBtnSave->click();
    settle();
    EXPECT_EQ(shownMessage(), t(1171)) << sim.errorText();
    const QList<QJsonObject> sets = accepted(sim, "SetDNS");
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(OnvifSim::value(sets.last(), QStringLiteral("DNSManual/IPv4Address")), QStringLiteral("9.9.9.9"));
    net->m_pLineDNS1->setText(QString());
    click(w->m_pBtnRefresh);
    settle();
    EXPECT_EQ(shownMessage(), t(209));
    EXPECT_EQ(net->m_pLineDNS1->text(), QStringLiteral("9.9.9.9"));
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

TEST_F(RemoteSettingsOnvif, a_camera_that_refuses_the_gateway_is_left_as_it_was)
{
    OnvifSim sim(QJsonObject{{QStringLiteral("auth"), QStringLiteral("digest")},
                             {QStringLiteral("faults"), QJsonObject{{QStringLiteral("SetNetworkDefaultGateway"), "500"}}}});
    kvRemoteParameterSetting *w = open(sim, 2);
    ASSERT_NE(w, nullptr);
    kvRemoteParameterSettingNetWork *net = w->m_pWidNetWork;
    ASSERT_NE(net->getNetworkInfo(), nullptr) << sim.errorText();
    net->m_pLineIPAddress->setText(QStringLiteral("192.168.1.12"));
    net->m_pLineGateway->setText(QStringLiteral("192.168.1.254"));
    w->m_pBtnSave->click();
    settle();
    EXPECT_EQ(shownMessage(), t(1061));
    EXPECT_EQ(accepted(sim, "SetNetworkDefaultGateway").size(), 1);
    EXPECT_TRUE(accepted(sim, "SetNetworkProtocols").isEmpty()) << "the port was changed before the refusal";
    EXPECT_TRUE(accepted(sim, "SetNetworkInterfaces").isEmpty());
}

// Automatic addressing on a camera already on DHCP changes nothing of its
// interface (a new DHCP request could move it); on a camera on a fixed
// address that refuses the change, the Save says it failed, where it said
// "Saved successfully" and the camera stayed on its fixed address.
TEST_F(RemoteSettingsOnvif, automatic_addressing_reaches_the_camera_or_is_told_failed)
{
    struct Row {
        const char *what;
        QJsonObject script;
        int message;
        int interfaceSets; // the interface changes the camera got (a refused one too)
    };
    const QJsonObject onDhcp{{"token", "eth0"}, {"enabled", true}, {"mac", "00:1a:2b:3c:4d:5e"}, {"mtu", 1500},
                             {"manual", QJsonValue()}, {"from_dhcp", QJsonObject{{"Address", "192.168.1.77"},
                                                                                 {"PrefixLength", 24}}},
                             {"dhcp", true}};
    const Row rows[] = {
        {"a camera on DHCP", QJsonObject{{"auth", "digest"}, {"interface", onDhcp}}, 1171, 0},
        {"a fixed camera that refuses the change",
         QJsonObject{{"auth", "digest"}, {"faults", QJsonObject{{"SetNetworkInterfaces", "500"}}}}, 1061, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        OnvifSim sim(r.script);
        kvRemoteParameterSetting *w = open(sim, 2);
        ASSERT_NE(w, nullptr);
        kvRemoteParameterSettingNetWork *net = w->m_pWidNetWork;
        ASSERT_NE(net->getNetworkInfo(), nullptr) << sim.errorText();
        net->m_pComType->setCurrentIndex(0);
        w->m_pBtnSave->click();
        settle();
        EXPECT_EQ(shownMessage(), t(r.message)) << sim.errorText();
        EXPECT_EQ(accepted(sim, "SetNetworkInterfaces").size(), r.interfaceSets);
        EXPECT_FALSE(accepted(sim, "SetNetworkProtocols").isEmpty());
        window.reset();
        device->m_conn->stopConnect();
        device.reset();
    }
}

// A camera on DHCP that took a link-local address (no DHCP server
// answered) made fixed with nothing else changed: the address is checked as
// typed and never reaches the camera, where it went as the camera's own
// and the camera, kept there, left the network. A leased address may be
// kept fixed.
TEST_F(RemoteSettingsOnvif, a_link_local_dhcp_address_made_fixed_never_reaches_the_camera)
{
    for (const kvtest::NetworkRuleCase &c : kvtest::dhcpReportedCases()) {
        if (QLatin1String(c.address) == QLatin1String("0.0.0.0"))
            continue; // a camera without an address answers no login
        SCOPED_TRACE(c.what);
        int prefix = 0;
        for (quint32 m = QHostAddress(QLatin1String(c.mask)).toIPv4Address(); m & 0x80000000u; m <<= 1)
            ++prefix;
        const QJsonObject iface{{"token", "eth0"}, {"enabled", true}, {"mac", "00:1a:2b:3c:4d:5e"}, {"mtu", 1500},
                                {"manual", QJsonValue()},
                                {"from_dhcp", QJsonObject{{"Address", QLatin1String(c.address)}, {"PrefixLength", prefix}}},
                                {"dhcp", true}};
        OnvifSim sim(QJsonObject{{"auth", "digest"}, {"interface", iface}, {"gateway", QLatin1String(c.gateway)}});
        kvRemoteParameterSetting *w = open(sim, 2);
        ASSERT_NE(w, nullptr);
        kvRemoteParameterSettingNetWork *net = w->m_pWidNetWork;
        ASSERT_EQ(net->m_pComType->currentIndex(), 0) << sim.errorText();
        ASSERT_EQ(net->m_pLineIPAddress->text(), QLatin1String(c.address));
        net->m_pComType->setCurrentIndex(1);
        const int from = sim.requests().size();
        w->m_pBtnSave->click();
        settle();
        QStringList sets;
        const QList<QJsonObject> all = sim.requests();
        for (int i = from; i < all.size(); ++i) {
            const QString op = all[i].value(QStringLiteral("op")).toString();
            if (all[i].value(QStringLiteral("auth_ok")).toBool() && op.startsWith(QLatin1String("Set")))
                sets << op;
        }
        if (c.problem == kvaddress::NetworkProblem::None) {
            EXPECT_EQ(shownMessage(), t(1171)) << sim.errorText();
            ASSERT_FALSE(accepted(sim, "SetNetworkInterfaces").isEmpty());
            EXPECT_EQ(OnvifSim::value(accepted(sim, "SetNetworkInterfaces").last(),
                                      QStringLiteral("NetworkInterface/IPv4/Manual/Address")),
                      QLatin1String(c.address));
        } else {
            EXPECT_EQ(shownMessage(), t(1061));
            EXPECT_EQ(sets, QStringList()) << "sent to the camera";
        }
        window.reset();
        device->m_conn->stopConnect();
        device.reset();
    }
}

TEST_F(RemoteSettingsOnvif, the_information_page_shows_what_the_camera_reports)
{
    OnvifSim sim(QJsonObject{{QStringLiteral("auth"), QStringLiteral("digest")}});
    kvRemoteParameterSetting *w = open(sim, 2);
    ASSERT_NE(w, nullptr);
    click(w->m_pBtnReboot); // the System button
    click(w->m_pBtnInfo);
    settle();
    kvRemoteParameterSettingInfo *info = w->m_pWidInfo;
    ASSERT_NE(info->getDeviceInfo(), nullptr) << sim.errorText();
    EXPECT_EQ(info->m_pLineDeviceName->text(), QStringLiteral("SimCam"));
    EXPECT_EQ(info->m_pLineSoftware->text(), QStringLiteral("1.2.3"));
    EXPECT_EQ(info->m_pLineHardware->text(), QStringLiteral("HW9"));
    EXPECT_EQ(info->m_pLineMACAddress->text(), QStringLiteral("00:1a:2b:3c:4d:5e"));
    EXPECT_EQ(info->m_pLineWebPort->text(), QString::number(sim.port()));
    kvtest::savePicture(w->grab().toImage(), QStringLiteral("remote_settings_onvif_info.png"));
    click(w->m_pBtnRefresh);
    settle();
    EXPECT_EQ(shownMessage(), t(209));
}

struct CommandCase {
    const char *name;
    bool restore; // the restore button, else reboot
    const char *typed;
    const char *op;   // what the camera receives, null when nothing
    int message;      // what the window shows afterwards (0: nothing)
    bool countdown;
};

class CommandTable : public RemoteSettingsOnvif, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTable, restore_and_reboot_reach_the_camera_only_with_the_devices_password)
{
    const CommandCase &c = GetParam();
    OnvifSim sim(QJsonObject{{QStringLiteral("auth"), QStringLiteral("digest")}});
    kvRemoteParameterSetting *w = open(sim, 2);
    ASSERT_NE(w, nullptr);
    click(w->m_pBtnReboot); // the System button
    int asked = 0;
    QString refusal;
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        ++asked;
        auto *verify = frame->findChild<kvVerifyPassWord *>();
        if (!verify)
            return int(ResultCancelled);
        verify->m_pLinePassword->setText(QString::fromLatin1(c.typed));
        click(verify->m_pBtnOK);
        if (verify->m_bAccepted)
            return int(ResultAccepted);
        refusal = shownMessage(); // the dialog stays open; the operator then closes it
        return int(ResultCancelled);
    });
    kvRemoteParameterSettingMaintain *maintain = w->m_pWidgetMaintain;
    click(c.restore ? maintain->m_pBtnRestore : maintain->m_pBtnReboot);
    settle();
    EXPECT_EQ(asked, 1);
    for (const char *op : {"SystemReboot", "SetSystemFactoryDefault"})
        EXPECT_EQ(accepted(sim, op).size(), c.op && QByteArray(op) == c.op ? 1 : 0) << op << sim.errorText();
    EXPECT_EQ(maintain->groupBox_3->isHidden(), !c.countdown);
    EXPECT_EQ(w->m_pBtnNetWork->isEnabled(), !c.countdown); // the tabs wait for the restart
    EXPECT_EQ(refusal, c.op ? QString() : t(853));
    EXPECT_EQ(shownMessage(), c.message ? t(c.message) : QString());
    if (c.countdown)
        kvtest::savePicture(w->grab().toImage(), QStringLiteral("remote_settings_onvif_restarting.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandTable,
    ::testing::Values(CommandCase{"reboot_with_the_devices_password", false, "secret", "SystemReboot", 0, true},
                      CommandCase{"reboot_with_a_password_of_other_case", false, "SECRET", nullptr, 0, false},
                      CommandCase{"restore_with_the_devices_password", true, "secret", "SetSystemFactoryDefault",
                                  1649, false},
                      CommandCase{"restore_with_a_wrong_password", true, "secre", nullptr, 0, false}),
    [](const ::testing::TestParamInfo<CommandCase> &i) { return std::string(i.param.name); });

TEST_F(RemoteSettingsOnvif, a_camera_opens_on_live_with_its_overlay_and_a_save_renames_it)
{
    OnvifSim sim(QJsonObject{{QStringLiteral("auth"), QStringLiteral("digest")}});
    kvRemoteParameterSetting *w = open(sim, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->stackedWidget->currentIndex(), 0);
    kvRemoteParameterSettingLive *live = w->m_pWidLive;
    ASSERT_NE(live->getNameTime(), nullptr) << sim.errorText();
    live->m_pLineName->setText(QStringLiteral("Gate"));
    click(w->m_pBtnSave);
    settle();
    // The simulated camera reports overlays among its services, so the save goes out.
    EXPECT_TRUE(w->supportOsd());
    EXPECT_EQ(shownMessage(), t(1171)) << sim.errorText();
    bool renamed = false;
    for (const QJsonObject &r : accepted(sim, "SetOSD"))
        for (const QJsonValue &v : r.value(QStringLiteral("values")).toObject())
            for (const QJsonValue &text : v.toArray())
                renamed = renamed || text.toString() == QLatin1String("Gate");
    EXPECT_TRUE(renamed) << sim.errorText();
    // Asked again, the camera gives the new name back.
    click(w->m_pBtnRefresh);
    settle();
    EXPECT_EQ(shownMessage(), t(209));
    EXPECT_EQ(live->m_pLineName->text(), QStringLiteral("Gate"));
}

// The client sends the camera at most 24 bytes of UTF-8 of the channel name:
// names of 名 and 😀 of 23 and 24 bytes go to the camera whole and come back
// whole; one byte more is not taken at the field, which says so, and the
// camera gets what the field shows, never half a letter.
TEST_F(RemoteSettingsOnvif, a_name_of_wide_letters_goes_to_the_camera_whole_up_to_24_bytes)
{
    OnvifSim sim(QJsonObject{{QStringLiteral("auth"), QStringLiteral("digest")}});
    kvRemoteParameterSetting *w = open(sim, 1);
    ASSERT_NE(w, nullptr);
    kvRemoteParameterSettingLive *live = w->m_pWidLive;
    ASSERT_NE(live->getNameTime(), nullptr) << sim.errorText();
    constexpr std::size_t room = 24;
    for (const std::string &letter : kvtest::wideLetters()) {
        for (std::size_t bytes : {room - 1, room, room + 1}) {
            SCOPED_TRACE(std::to_string(letter.size()) + "-byte letters, " + std::to_string(bytes) + " bytes");
            const QString kept = QString::fromStdString(kvtest::keptOf(bytes, letter, room));
            live->m_pLineName->clear();
            kvtest::clearToolTip();
            live->m_pLineName->insert(kvtest::lettersText(bytes, letter)); // as typed or pasted
            EXPECT_EQ(live->m_pLineName->text(), kept);
            if (bytes > room)
                EXPECT_TRUE(kvtest::waitUntil(
                    [] { return QToolTip::isVisible() && QToolTip::text() == LoadStringFromID(4400).arg(24); }, 5000));
            const int before = accepted(sim, "SetOSD").size();
            click(w->m_pBtnSave);
            settle();
            EXPECT_EQ(shownMessage(), t(1171)) << sim.errorText();
            const QList<QJsonObject> sets = accepted(sim, "SetOSD");
            ASSERT_GT(sets.size(), before);
            QStringList texts;
            for (int i = before; i < sets.size(); ++i)
                for (const QJsonValue &v : sets.at(i).value(QStringLiteral("values")).toObject())
                    for (const QJsonValue &text : v.toArray())
                        texts << text.toString();
            EXPECT_TRUE(texts.contains(kept)) << texts.join(QLatin1Char('|')).toStdString();
            click(w->m_pBtnRefresh);
            settle();
            EXPECT_EQ(shownMessage(), t(209));
            EXPECT_EQ(live->m_pLineName->text(), kept);
        }
    }
    kvtest::clearToolTip();
}

// A camera whose overlay already holds a longer name than the client sends:
// the page shows it whole, and Save says the limit at the field instead of
// sending it cut.
TEST_F(RemoteSettingsOnvif, a_camera_s_own_longer_name_is_shown_whole_and_not_sent_cut)
{
    const QString name = QStringLiteral("\u540d").repeated(10); // 30 bytes
    const QString plain = QStringLiteral(
        "token=\"OSD_2\"|<tt:VideoSourceConfigurationToken>VSC_0</tt:VideoSourceConfigurationToken>"
        "<tt:Type>Text</tt:Type><tt:Position><tt:Type>Custom</tt:Type><tt:Pos x=\"-0.5\" y=\"0.75\"/></tt:Position>"
        "<tt:TextString><tt:Type>Plain</tt:Type><tt:PlainText>%1</tt:PlainText></tt:TextString>").arg(name);
    OnvifSim sim(QJsonObject{{QStringLiteral("auth"), QStringLiteral("digest")}, {QStringLiteral("osds"), QJsonArray{plain}}});
    kvRemoteParameterSetting *w = open(sim, 1);
    ASSERT_NE(w, nullptr);
    kvRemoteParameterSettingLive *live = w->m_pWidLive;
    ASSERT_TRUE(kvtest::waitUntil([&] { return live->m_pLineName->text() == name; }, 5000))
        << live->m_pLineName->text().toStdString() << sim.errorText();
    kvtest::clearToolTip();
    click(w->m_pBtnSave);
    settle();
    EXPECT_EQ(shownMessage(), t(1061));
    EXPECT_EQ(QToolTip::text(), LoadStringFromID(4400).arg(24)); // at the field, as the network page's refusals
    EXPECT_EQ(live->m_pLineName->text(), name);
    EXPECT_TRUE(accepted(sim, "SetOSD").isEmpty());
    kvtest::clearToolTip();
}

// A camera slow to answer (held still for 2 s, times the slowdown but well
// within the adapter's 5 s for an answer, which runs on real time): the
// window's thread does not wait for it. A save and a refresh used to hold
// the whole client until the camera answered; now the window goes on and
// each answer is shown when it comes. The bound lies well under the delay,
// and under the adapter's 5 s for a camera that never answers.
constexpr int kAnswerLimitMs = 5000;
const int kSlowAnswerMs = kvtest::slowPeerMs(2000, 3500);

TEST_F(RemoteSettingsOnvif, a_camera_slow_to_answer_leaves_the_window_responsive_and_its_answers_still_come)
{
    OnvifSim sim(QJsonObject{{QStringLiteral("auth"), QStringLiteral("digest")}});
    ASSERT_NO_FATAL_FAILURE(openFixedAddressNetwork(sim));
    kvRemoteParameterSetting *w = window.get();
    kvRemoteParameterSettingNetWork *net = w->m_pWidNetWork;
    HeldCamera camera;
    ASSERT_TRUE(camera.found());
    shownMessage();

    net->m_pLineGateway->setText(QStringLiteral("192.168.1.254"));
    camera.hold();
    {
        KvStallWatch watch;
        camera.goOnAfter(kSlowAnswerMs);
        w->m_pBtnSave->click();
        settle();
        camera.join();
        EXPECT_LT(watch.longestMs(), kvtest::stallBoundMs(kSlowAnswerMs)) << "the window's longest stall, ms";
    }
    EXPECT_EQ(shownMessage(), t(1171)) << sim.errorText();
    ASSERT_FALSE(accepted(sim, "SetNetworkDefaultGateway").isEmpty());
    EXPECT_EQ(OnvifSim::value(accepted(sim, "SetNetworkDefaultGateway").last(), QStringLiteral("IPv4Address")),
              QStringLiteral("192.168.1.254"));

    net->m_pLineIPAddress->clear();
    camera.hold();
    {
        KvStallWatch watch;
        camera.goOnAfter(kSlowAnswerMs);
        click(w->m_pBtnRefresh);
        settle();
        camera.join();
        EXPECT_LT(watch.longestMs(), kvtest::stallBoundMs(kSlowAnswerMs)) << "the window's longest stall, ms";
    }
    EXPECT_EQ(shownMessage(), t(209));
    EXPECT_EQ(net->m_pLineIPAddress->text(), QStringLiteral("192.168.1.10"));
}

// A camera that never answers: the window goes on meanwhile and tells the
// failure once the adapter gives up; a window closed while its question is
// open gets nothing when the answer comes late.
TEST_F(RemoteSettingsOnvif, a_silent_camera_leaves_the_window_responsive_and_the_failure_is_told)
{
    OnvifSim sim(QJsonObject{{QStringLiteral("auth"), QStringLiteral("digest")}});
    ASSERT_NO_FATAL_FAILURE(openFixedAddressNetwork(sim));
    kvRemoteParameterSetting *w = window.get();
    HeldCamera camera;
    ASSERT_TRUE(camera.found());
    shownMessage();
    camera.hold();
    {
        KvStallWatch watch;
        click(w->m_pBtnRefresh);
        settle();
        EXPECT_LT(watch.longestMs(), kvtest::stallBoundMs(kAnswerLimitMs)) << "the window's longest stall, ms";
    }
    EXPECT_EQ(shownMessage(), t(1648));
    EXPECT_EQ(w->m_pWidNetWork->m_pLineIPAddress->text(), QStringLiteral("192.168.1.10")) << "the page keeps what it showed";

    click(w->m_pBtnRefresh);
    ASSERT_TRUE(w->exchanging());
    window.reset();
    camera.goOn();
    void *session = device->m_conn->m_devHandle;
    ASSERT_TRUE(kvtest::waitUntil([&] { return !kvDevWrap::getDevWrap()->existDevId(session); }, kLoginWaitMs));
    QCoreApplication::processEvents(); // where a late answer would reach the window that went
    EXPECT_TRUE(shownMessage().isEmpty());
}

// A camera of one channel whose main and sub streams GStreamer's RTSP server plays.
QJsonObject streamingCamera()
{
    auto profile = [](const char *token, const char *name) {
        return QJsonObject{{QStringLiteral("token"), QLatin1String(token)}, {QStringLiteral("name"), QLatin1String(name)},
                           {QStringLiteral("encoding"), QStringLiteral("H264")}, {QStringLiteral("width"), 320},
                           {QStringLiteral("height"), 240}, {QStringLiteral("source"), QStringLiteral("VideoSource_0")}};
    };
    return QJsonObject{
        {QStringLiteral("auth"), QStringLiteral("digest")},
        {QStringLiteral("rtsp"), QJsonObject{{QStringLiteral("uri_host"), QStringLiteral("127.0.0.1")},
                                             {QStringLiteral("auth"), QStringLiteral("digest")}}},
        {QStringLiteral("profiles"), QJsonArray{profile("Profile_1", "main"), profile("Profile_101", "sub")}},
        {QStringLiteral("device_io"), QJsonObject{{QStringLiteral("VideoSources"), 1}}}};
}

// Whether a picture shows the simulator's test pattern: a light ball on a
// dark ground (the black placeholder shows only one of them).
bool showsPattern(const QImage &image)
{
    bool light = false;
    bool dark = false;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const int grey = qGray(image.pixel(x, y));
            light = light || grey > 200;
            dark = dark || grey < 60;
        }
    return light && dark;
}

TEST_F(RemoteSettingsOnvif, a_camera_plays_its_first_channel_into_the_live_page_until_another_tab_is_chosen)
{
    OnvifSim sim(streamingCamera());
    kvRemoteParameterSetting *w = open(sim, 1, true);
    ASSERT_NE(w, nullptr);
    kvRemoteParameterSettingLive *live = w->m_pWidLive;
    ASSERT_NE(live->previewHandle(), nullptr) << shownMessage().toStdString();
    EXPECT_TRUE(live->isEnabled());
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return showsPattern(live->lastPicture()) && showsPattern(live->widget->grab().toImage());
        },
        kLoginWaitMs))
        << sim.errorText();
    // The camera's date text sits in the middle; formatted, it still ends on the picture.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return live->widget->timeLabel()->text().contains(QLatin1Char(':'));
        },
        kLoginWaitMs));
    // The whole preview is on the window, none of it cut by the page's frame.
    EXPECT_EQ(live->widget->visibleRegion().boundingRect(), live->widget->rect())
        << "page " << live->width() << " in a stack of " << w->stackedWidget->width();
    EXPECT_TRUE(live->widget->rect().contains(live->widget->timeLabel()->geometry()));
    EXPECT_TRUE(live->widget->rect().contains(live->widget->nameLabel()->geometry()));
    kvtest::savePicture(w->grab().toImage(), QStringLiteral("remote_settings_onvif_live.png"));
    // The network tab stops the stream: the page keeps the black placeholder.
    click(w->m_pBtnNetWork);
    EXPECT_EQ(live->previewHandle(), nullptr);
    EXPECT_FALSE(showsPattern(live->lastPicture()));
}

} // namespace
