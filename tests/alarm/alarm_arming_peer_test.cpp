// The arming tab against the device role of http_peers.py over loopback: a
// switch sends "enable" or "disarming" by the device's API kind, arm-all and
// disarm-all reach every listed device, and a refresh completes once every
// device that was asked has answered, also when one device does not announce
// "support_disarming".
#include "AlarmPageFixture.h"
#include "KvTestSupport.h"

#include "KvAlarmConfigBtn.h"
#include "KvNetworkSerial.h"
#include "httpObj.h"
#include "kvArmingModel.h"
#include "kvBaseLineEdit.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QPushButton>
#include <QTableView>

namespace {

constexpr int kPeerWaitMs = 15000;

class ArmingPeer : public AlarmPageTest {
protected:
    void SetUp() override
    {
        AlarmPageTest::SetUp();
        kvhttp::setSharedManager(&manager);
        peer.setProgram(kvtest::systemPython());
        peer.setArguments({kvtest::sourceDir() + QStringLiteral("/devsim/http_peers.py"), QStringLiteral("device"),
                           QStringLiteral("--log"), logPath(), QStringLiteral("--disarming"), QStringLiteral("true")});
        peer.start();
        const quint16 port = quint16(kvtest::readFirstLine(peer, kPeerWaitMs).toUInt());
        ASSERT_NE(port, 0);
        // Device 1 speaks the newer arming API; 2 and 3 the older one; 3 does
        // not announce that it reports its arming state.
        for (quint64 id : {1u, 2u, 3u}) {
            DeviceIteminfo *d = device(id);
            d->m_realProtocol = 0;
            d->m_realIp = d->m_address = QStringLiteral("127.0.0.1");
            d->m_name = QStringLiteral("Dev%1").arg(id);
            d->m_realPort = d->m_port = port;
            d->m_cookie = QStringLiteral("session=5f2c1e9d");
            d->m_token = QStringLiteral("tok-81af");
            d->m_armState = 0;
            d->m_supportDisarming = id != 3;
            d->m_supportDisarmNewApi = id == 1;
            d->m_httpObj = new httpObj(d, d);
            d->m_networkSerial = new KvNetworkSerial(d);
            QObject::connect(d->m_httpObj, &httpObj::HttpResp, d, &DeviceIteminfo::recHttpResp);
        }
    }
    void TearDown() override
    {
        page.reset();
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(kvtest::deadlineMs(kPeerWaitMs));
        }
        for (quint64 id : {1u, 2u, 3u}) {
            delete device(id)->m_networkSerial;
            device(id)->m_networkSerial = nullptr;
            delete device(id)->m_httpObj;
            device(id)->m_httpObj = nullptr;
        }
        kvhttp::setSharedManager(nullptr);
        AlarmPageTest::TearDown();
    }
    QString logPath() const { return dir.filePath(QStringLiteral("requests.log")); }
    // The arming requests the peer saw: path and "data" of the body.
    QList<QPair<QString, QJsonObject>> requests() const
    {
        QList<QPair<QString, QJsonObject>> out;
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            const QString path = o.value("path").toString().section(QLatin1Char('?'), 0, 0);
            if (!path.startsWith(QLatin1String("/API/AlarmConfig/")))
                continue;
            out.append({path, QJsonDocument::fromJson(o.value("body").toString().toUtf8()).object().value("data").toObject()});
        }
        return out;
    }
    bool waitForRequests(int n) const
    {
        return kvtest::waitUntil([&] { return requests().size() >= n; }, kPeerWaitMs);
    }
    KvAlarmConfigBtn *switchOf(int row) const
    {
        return qobject_cast<KvAlarmConfigBtn *>(
            page->form().tableView->indexWidget(page->armingModel()->index(row, kvArmingModel::kSwitchColumn)));
    }

    QNetworkAccessManager manager;
    QProcess peer;
};

TEST_F(ArmingPeer, lists_show_stored_states_without_asking_and_filter_by_name_or_address)
{
    device(2)->m_devType = 4; // a camera: not in the first list
    makePage();
    EXPECT_EQ(page->armingModel()->rowCount(), 2);
    page->show();
    QApplication::processEvents();
    ASSERT_EQ(page->armingModel()->rowCount(), 3); // shown: every device type
    ASSERT_NE(switchOf(0), nullptr);
    EXPECT_FALSE(switchOf(0)->getBtnStatus());
    // The filter is case-sensitive and also matches the address.
    page->form().m_FilterEdit->setText(QStringLiteral("dev"));
    EXPECT_EQ(page->armingModel()->rowCount(), 0);
    page->form().m_FilterEdit->setText(QStringLiteral("Dev2"));
    EXPECT_EQ(page->armingModel()->rowCount(), 1);
    page->form().m_FilterEdit->setText(QStringLiteral("127.0.0"));
    EXPECT_EQ(page->armingModel()->rowCount(), 3);
    QCoreApplication::processEvents();
    EXPECT_TRUE(requests().isEmpty());
    // A switch of 47 by 16 pixels sits in the middle of its cell.
    EXPECT_EQ(kvArmingDelegate::switchRect(QRect(0, 0, 350, 30)), QRect(151, 7, 47, 16));
}

TEST_F(ArmingPeer, a_switch_sends_the_state_by_the_devices_api_kind)
{
    makePage();
    page->show();
    QApplication::processEvents();
    ASSERT_EQ(page->armingModel()->rowCount(), 3);
    for (int row : {0, 1}) {
        KvAlarmConfigBtn *btn = switchOf(row);
        ASSERT_NE(btn, nullptr);
        alarmui::mouse(btn, QEvent::MouseButtonPress, QPoint(10, 8));
        ASSERT_TRUE(waitForRequests(row + 1));
    }
    const auto seen = requests();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.at(0).first, "/API/AlarmConfig/IPCDisarming/Set");
    EXPECT_EQ(seen.at(0).second, (QJsonObject{{"enable", true}}));
    EXPECT_EQ(seen.at(1).first, "/API/AlarmConfig/Disarming/Set");
    EXPECT_EQ(seen.at(1).second, (QJsonObject{{"disarming", true}}));
    EXPECT_EQ(device(1)->m_armState, 1);
    EXPECT_EQ(device(2)->m_armState, 1);
    EXPECT_EQ(device(3)->m_armState, 0); // untouched
}

TEST_F(ArmingPeer, arm_all_and_disarm_all_reach_every_listed_device)
{
    makePage();
    page->show();
    QApplication::processEvents();
    page->form().m_pBtnDisarmAll->click();
    ASSERT_TRUE(waitForRequests(3));
    for (int row = 0; row < 3; ++row) {
        ASSERT_NE(switchOf(row), nullptr);
        EXPECT_TRUE(switchOf(row)->getBtnStatus());
    }
    page->form().m_pBtnArmAll->click();
    ASSERT_TRUE(waitForRequests(6));
    // Each device has its own connection: the order among devices is free.
    const auto seen = requests();
    QStringList disarm;
    QStringList arm;
    for (int i = 0; i < seen.size(); ++i)
        (i < 3 ? disarm : arm) << seen.at(i).first.section(QLatin1Char('/'), 3, 3) + QLatin1Char(' ')
                                       + QString::fromUtf8(QJsonDocument(seen.at(i).second).toJson(QJsonDocument::Compact));
    disarm.sort();
    arm.sort();
    EXPECT_EQ(disarm, (QStringList{R"(Disarming {"disarming":true})", R"(Disarming {"disarming":true})",
                                   R"(IPCDisarming {"enable":true})"}));
    EXPECT_EQ(arm, (QStringList{R"(Disarming {"disarming":false})", R"(Disarming {"disarming":false})",
                                R"(IPCDisarming {"enable":false})"}));
    EXPECT_FALSE(switchOf(2)->getBtnStatus());
}

TEST_F(ArmingPeer, refresh_completes_when_every_asked_device_answered)
{
    makePage();
    page->show();
    QApplication::processEvents();
    alarmui::clearMessage();
    page->form().m_pBtnRefresh->click();
    // Device 3 is not asked; the two others answer "disarmed".
    ASSERT_TRUE(kvtest::waitUntil([&] { return alarmui::lastMessage() == LoadStringFromID(209); }, kPeerWaitMs));
    EXPECT_EQ(page->armReplyCount(), 2);
    const auto seen = requests();
    ASSERT_EQ(seen.size(), 2);
    QStringList paths{seen.at(0).first, seen.at(1).first};
    paths.sort();
    EXPECT_EQ(paths, (QStringList{"/API/AlarmConfig/Disarming/Get", "/API/AlarmConfig/IPCDisarming/Get"}));
    EXPECT_EQ(device(1)->m_armState, 1);
    EXPECT_EQ(device(3)->m_armState, 0);
    ASSERT_NE(switchOf(0), nullptr);
    EXPECT_TRUE(switchOf(0)->getBtnStatus());
    // A second refresh counts again from 0 and completes again.
    alarmui::clearMessage();
    page->form().m_pBtnRefresh->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return alarmui::lastMessage() == LoadStringFromID(209); }, kPeerWaitMs));
    EXPECT_EQ(page->armReplyCount(), 2);
}

} // namespace
