// The live view page's channel lights and the USB switch end to end: the
// page asks the device role of http_peers.py over loopback HTTP through the
// device's own HTTP client, with the session a login leaves (its cookie and
// token), and acts on what the peer answers: success, "failed" or nothing.
#include "PreviewFixture.h"
#include "PreviewHttpPeer.h"

#include "Dialog_Base.h"
#include "KvClientSvgPushBtn.h"
#include "KvClock.h"
#include "KvDialogRunner.h"
#include "KvPreview.h"
#include "KvPreviewLights.h"
#include "KvVideoScreen.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "KvVolumeWidget.h"

#include <QPushButton>
#include "httpObj.h"

#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

using namespace pvtest;

namespace {

constexpr int kWaitMs = 15000;
// The page gives the device 20 s; scaled so a silent device times out in about 1 s.
constexpr int kTimeScale = 20;
// What a login to the peer leaves in the device object.
const char *const kSessionCookie = kPeerSessionCookie;

class PageHttp : public Preview, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override
    {
        Preview::SetUp();
        kvhttp::setSharedManager(&manager);
        kv::setTimeScale(kTimeScale);
        logPath = logDir.path() + QStringLiteral("/requests.jsonl");
        peer = std::make_unique<HttpDevicePeer>(logPath, QString::fromLatin1(answer()));
        ASSERT_NE(peer->port(), 0);
        dev = addDevice(1, 4, 2);
        HttpDevicePeer::attach(dev, peer->port());
        httpEnv.devs = env.devs;
        kvTreeEnv::install(&httpEnv);
        page = std::make_unique<KvPreview>();
        page->grid()->openChannel(addChannel(dev, 0));
        settleWorker();
        page->grid()->setSelectedVideo(page->grid()->windows()[0]);
        for (const char *n : {"m_pBtnLight", "m_pBtnBuzzer", "m_pBtnRBLight"}) {
            page->button(n)->setEnabled(true);
            page->button(n)->setCheckable(true);
        }
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        page.reset();
        peer.reset();
        kvTreeEnv::install(&env);
        kv::setTimeScale(1);
        kvhttp::setSharedManager(nullptr);
        Preview::TearDown();
    }
    virtual const char *answer() const { return GetParam(); }
    // The requests the peer logged for a path.
    QList<QJsonObject> requests(const QString &path) const { return HttpDevicePeer::logged(logPath, path); }
    static QJsonObject body(const QJsonObject &request) { return HttpDevicePeer::body(request); }
    bool waitRequests(const char *path, int n)
    {
        return kvtest::waitUntil([&] { return requests(QString::fromLatin1(path)).size() >= n; }, kWaitMs);
    }
    bool waitMessage(int id)
    {
        return kvtest::waitUntil([&] { return lastMessage() == LoadStringFromID(id); }, kWaitMs);
    }
    KvClientSvgPushBtn *button(const char *name) { return page->button(QString::fromLatin1(name)); }

    QNetworkAccessManager manager;
    QTemporaryDir logDir;
    QString logPath;
    std::unique_ptr<HttpDevicePeer> peer;
    PeerProtocolEnv httpEnv;
    DeviceIteminfo *dev = nullptr;
    std::unique_ptr<KvPreview> page;
};

const char *const kGet = KvPreviewLights::kReadPath;
const char *const kSet = KvPreviewLights::kWritePath;

class LightsAnswered : public PageHttp {
    const char *answer() const override { return "success"; }
};

TEST_F(LightsAnswered, switches_reach_the_device_and_its_state_comes_back)
{
    int replies = 0;
    // Replies that arrive after the test body go nowhere.
    QObject counting;
    QObject::connect(dev, &DeviceIteminfo::sendHttpObjSigPreviewPTZ, &counting, [&] { ++replies; });
    page->getChnHttpInfo(page->grid()->windows()[0]->channel(), KvPreviewLights::kReadType);
    ASSERT_TRUE(waitRequests(kGet, 1));
    EXPECT_EQ(body(requests(kGet)[0]), (QJsonObject{{"data", QJsonObject{{"channel", "CH1"}}}}));
    EXPECT_EQ(requests(kGet)[0].value("cookie").toString(), QString::fromLatin1(kSessionCookie));
    // The stored reply arrives; the white light switches directly (no value).
    ASSERT_TRUE(kvtest::waitUntil([&] { return replies == 1; }, kWaitMs));
    button("m_pBtnLight")->click();
    ASSERT_TRUE(waitRequests(kSet, 1));
    QJsonObject data = body(requests(kSet)[0]).value("data").toObject();
    EXPECT_EQ(data.value("floodlight_switch"), QJsonValue(true));
    EXPECT_EQ(data.value("operation_type"), QJsonValue("Floodlight"));
    EXPECT_EQ(data.value("channel"), QJsonValue("CH1"));
    // The siren after its confirmation, the red-blue light in its own form.
    kvwidgets::setDialogRunner([](Dialog_Base *) { return 0; });
    button("m_pBtnBuzzer")->click();
    ASSERT_TRUE(waitRequests(kSet, 2));
    data = body(requests(kSet)[1]).value("data").toObject();
    EXPECT_EQ(data.value("audioAlarm_switch"), QJsonValue(true));
    EXPECT_EQ(data.value("floodlight_switch"), QJsonValue(true)) << "the stored state goes along";
    button("m_pBtnRBLight")->click();
    ASSERT_TRUE(waitRequests(kSet, 3));
    data = body(requests(kSet)[2]).value("data").toObject();
    EXPECT_EQ(data.value("redBlueLight_switch"), QJsonValue(true));
    EXPECT_EQ(data.value("operation_type"), QJsonValue("RedBlueLight"));
    // A new read shows what the device now holds.
    button("m_pBtnLight")->setChecked(false);
    button("m_pBtnBuzzer")->setChecked(false);
    button("m_pBtnRBLight")->setChecked(false);
    page->getChnHttpInfo(page->grid()->windows()[0]->channel(), KvPreviewLights::kReadType);
    ASSERT_TRUE(kvtest::waitUntil([&] { return replies == 5; }, kWaitMs));
    EXPECT_TRUE(kvtest::waitUntil([&] {
        return button("m_pBtnLight")->isChecked() && button("m_pBtnBuzzer")->isChecked() &&
               button("m_pBtnRBLight")->isChecked();
    }, kWaitMs));
}

// Asked again for the selected window, the page reads its channel's lights.
TEST_F(LightsAnswered, the_selected_windows_lights_are_asked_again)
{
    ASSERT_TRUE(requests(QString::fromLatin1(kGet)).isEmpty());
    page->OnSelVideoQueryParam();
    ASSERT_TRUE(waitRequests(kGet, 1));
    EXPECT_EQ(body(requests(kGet)[0]), (QJsonObject{{"data", QJsonObject{{"channel", "CH1"}}}}));
}

TEST_F(LightsAnswered, the_siren_popup_refuses_during_two_way_talk)
{
    int replies = 0;
    // Replies that arrive after the test body go nowhere.
    QObject counting;
    QObject::connect(dev, &DeviceIteminfo::sendHttpObjSigPreviewPTZ, &counting, [&] { ++replies; });
    QJsonObject talk{{"TalkMode", 0}};
    dev->m_paramWrap->init(4, talk, 0, false);
    PreviewVideo *v = page->grid()->windows()[0]->video();
    v->openTalk(false);
    ASSERT_TRUE(v->isTalkOpen());
    page->getChnHttpInfo(page->grid()->windows()[0]->channel(), KvPreviewLights::kReadType);
    ASSERT_TRUE(kvtest::waitUntil([&] { return replies == 1; }, kWaitMs));
    kvwidgets::setDialogRunner([](Dialog_Base *) { return 0; }); // the siren is confirmed
    clearMessage();
    page->sirenPanel()->switchButton()->click();
    EXPECT_EQ(lastMessage(), LoadStringFromID(2506));
    EXPECT_FALSE(page->sirenPanel()->isSoundOn());
    v->openTalk(false);
    page->sirenPanel()->switchButton()->click();
    ASSERT_TRUE(waitRequests(kSet, 1));
    EXPECT_EQ(body(requests(kSet)[0]).value("data").toObject().value("audioAlarm_switch"), QJsonValue(true));
}

TEST_F(LightsAnswered, usb_switch_over_http_reports_success)
{
    kvwidgets::setDialogRunner([](Dialog_Base *) { return 1; });
    clearMessage();
    page->devUSBControl(dev);
    ASSERT_TRUE(waitRequests("/API/Maintenance/MobileDevInfo/Set", 1));
    EXPECT_EQ(body(requests("/API/Maintenance/MobileDevInfo/Set")[0]).value("data").toObject().value("MobileDevEnable"),
              QJsonValue("1"));
    EXPECT_TRUE(waitMessage(1149)) << lastMessage().toStdString();
}

// A device that refuses ("failed") or does not answer at all.
class LightsRefused : public PageHttp {};

TEST_P(LightsRefused, a_write_says_it_failed_and_a_read_changes_nothing)
{
    button("m_pBtnLight")->setChecked(true);
    page->getChnHttpInfo(page->grid()->windows()[0]->channel(), KvPreviewLights::kReadType);
    ASSERT_TRUE(waitRequests(kGet, 1));
    clearMessage();
    // The red-blue light writes without a stored reply.
    button("m_pBtnRBLight")->click();
    ASSERT_TRUE(waitRequests(kSet, 1));
    EXPECT_TRUE(waitMessage(2506));
    EXPECT_TRUE(button("m_pBtnLight")->isChecked()) << "no reply was stored";
    // Nothing stored: the white light sends nothing.
    button("m_pBtnLight")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(requests(kSet).size(), 1);
}

TEST_P(LightsRefused, usb_switch_says_it_failed)
{
    kvwidgets::setDialogRunner([](Dialog_Base *) { return 1; });
    clearMessage();
    page->devUSBControl(dev);
    ASSERT_TRUE(waitRequests("/API/Maintenance/MobileDevInfo/Set", 1));
    EXPECT_TRUE(waitMessage(1152));
}

INSTANTIATE_TEST_SUITE_P(Answers, LightsRefused, ::testing::Values("failed", "silent"),
                         [](const ::testing::TestParamInfo<const char *> &i) { return std::string(i.param); });

} // namespace
