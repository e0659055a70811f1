// The remote configuration entry: one device web page window at a time,
// reused whatever device is asked for; an HTTPS login through P2P logs in
// again over HTTP first; an IP speaker gets its own page; the seams of the
// other device kinds; the main window's close deletes the window; the page
// tab of a direct device login stops and restarts the device's picture.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvRemoteConfig.h"
#include "KvTestSupport.h"
#include "KvWebClientDef.h"
#include "KvWebEngineView.h"
#include "KvWindBase.h"
#include "TitleBar.h"
#include "devBase.h"
#include "kvWebPage.h"
#include "kvWebView.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVBoxLayout>
#include <QPointer>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The web engine's needs before the application object exists.
struct EngineEnvironment {
    EngineEnvironment()
    {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QT_QUICK_BACKEND", "software");
        if (home.isValid())
            qputenv("HOME", home.path().toLocal8Bit());
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    QTemporaryDir home;
};
EngineEnvironment s_engine;

constexpr int kWaitMs = 30000;

// The session of a logged-in recorder: its login reply and the live
// pictures asked of it.
class PictureSession : public kvDev {
public:
    // No device handle: the reports the page asks for after the login reply
    // reach no device.
    PictureSession() : kvDev(0) {}
    bool getchNums(int &c, int &a) override
    {
        c = 4;
        a = 0;
        return true;
    }
    int getDevType() override { return 3; }
    bool getDevRspchar(char *buf, int size) override
    {
        const QByteArray reply = R"({"DevType":3,"GetAlarmChns":false,"ChannelNum":4})";
        if (reply.size() + 1 > size)
            return false;
        std::memcpy(buf, reply.constData(), size_t(reply.size()) + 1);
        return true;
    }
    void *startPreview(const _Stream_Params_ &p) override
    {
        previews << QJsonDocument::fromJson(QByteArray(p.json)).object();
        return reinterpret_cast<void *>(std::intptr_t(0x600 + previews.size()));
    }
    void stopPreview(void *h) override { stopped << h; }

    QList<QJsonObject> previews;
    QList<void *> stopped;
};

class RemoteConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvWebPage::setWaitIndicator([](QWidget *, bool) {});
        KvRemoteConfig::setWindowFactory([this] {
            ++made;
            auto *window = new kvWebPage(nullptr);
            if (window->view())
                QObject::connect(window->view(), &QWebEngineView::loadFinished, [this](bool) { ++loaded; });
            return window;
        });
        KvRemoteConfig::setDeviceSaver([this](DeviceIteminfo *d) { saved << d; });
        KvRemoteConfig::setSpeakerPageRunner([this](QWidget *page, const QString &url) {
            speakerPages << url;
            speakerPage = page;
        });
    }
    void TearDown() override
    {
        KvRemoteConfig::closeRemoteWin();
        KvRemoteConfig::setWindowFactory(nullptr);
        KvRemoteConfig::setDeviceSaver(nullptr);
        KvRemoteConfig::setSpeakerPageRunner(nullptr);
        KvRemoteConfig::setPasswordCheck(nullptr);
        KvRemoteConfig::setOnvifSettingsOpener(nullptr);
        kvWebPage::setWaitIndicator(nullptr);
        QCoreApplication::processEvents();
        devices.clear();
    }
    // A recorder of the line on the media protocol, without a session: its
    // page loads the client's resource page and asks the device nothing.
    DeviceIteminfo *device(const QString &name, int devType = 3)
    {
        auto d = std::make_unique<DeviceIteminfo>(nullptr);
        d->m_id = qlonglong(devices.size() + 1);
        d->m_name = name;
        d->m_address = QStringLiteral("192.0.2.%1").arg(devices.size() + 1);
        d->m_devType = devType;
        d->m_factoryType = 6;
        d->m_realProtocol = kvWebPage::kProtocolMedia;
        d->m_loginPortType = 3;
        devices.push_back(std::move(d));
        return devices.back().get();
    }

    std::vector<std::unique_ptr<DeviceIteminfo>> devices;
    int made = 0;
    int loaded = 0; // pages of made windows that finished loading (or failed to)
    QList<DeviceIteminfo *> saved;
    QStringList speakerPages;
    QWidget *speakerPage = nullptr;
};

TEST_F(RemoteConfig, a_second_device_raises_the_open_window)
{
    DeviceIteminfo *a = device(QStringLiteral("A"));
    DeviceIteminfo *b = device(QStringLiteral("B"));
    a->m_openRemoteSetting = true;
    KvRemoteConfig::open(a);
    kvWebPage *window = KvRemoteConfig::webPage();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->device(), a);
    EXPECT_FALSE(a->m_openRemoteSetting);
    window->showMinimized();
    KvRemoteConfig::open(b);
    EXPECT_EQ(KvRemoteConfig::webPage(), window);
    EXPECT_EQ(window->device(), a);
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(window->isMinimized());
}

TEST_F(RemoteConfig, closing_the_window_forgets_it_and_closeRemoteWin_deletes_it)
{
    KvRemoteConfig::open(device(QStringLiteral("A")));
    QPointer<kvWebPage> window = KvRemoteConfig::webPage();
    ASSERT_TRUE(window);
    // Closed as an operator would, once its page is there: the browser engine
    // can stall when a page it is still setting up goes at once.
    ASSERT_TRUE(kvtest::waitUntil([&] { return loaded >= 1; }, kWaitMs));
    QPointer<QWebEngineProfile> profile = window->view()->page()->profile();
    window->close();
    EXPECT_EQ(KvRemoteConfig::webPage(), nullptr);
    ASSERT_TRUE(kvtest::waitUntil([&] { return window.isNull(); }, kWaitMs));
    // The window's own browser profile goes after it (the next window makes a new one).
    ASSERT_TRUE(kvtest::waitUntil([&] { return profile.isNull(); }, kWaitMs));
    KvRemoteConfig::open(device(QStringLiteral("B")));
    window = KvRemoteConfig::webPage();
    ASSERT_TRUE(window);
    EXPECT_EQ(made, 2);
    ASSERT_TRUE(kvtest::waitUntil([&] { return loaded >= 2; }, kWaitMs));
    KvRemoteConfig::closeRemoteWin();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(KvRemoteConfig::webPage(), nullptr);
}

TEST_F(RemoteConfig, an_https_login_through_p2p_logs_in_over_http_and_opens_later)
{
    DeviceIteminfo *p2p = device(QStringLiteral("P2P"));
    p2p->m_loginPortType = KvRemoteConfig::kLoginPortHttps;
    p2p->m_loginType = 3;
    KvRemoteConfig::open(p2p);
    EXPECT_EQ(p2p->m_loginPortType, KvRemoteConfig::kLoginPortHttp);
    EXPECT_TRUE(p2p->m_openRemoteSetting);
    EXPECT_EQ(saved, QList<DeviceIteminfo *>{p2p});
    EXPECT_EQ(made, 0);
    // Logged in directly over HTTPS: opens at once.
    DeviceIteminfo *direct = device(QStringLiteral("direct"));
    direct->m_loginPortType = KvRemoteConfig::kLoginPortHttps;
    KvRemoteConfig::open(direct);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(direct->m_loginPortType, KvRemoteConfig::kLoginPortHttps);
}

TEST_F(RemoteConfig, other_device_kinds_take_their_own_ways)
{
    KvRemoteConfig::open(device(QStringLiteral("speaker"), KvRemoteConfig::kDevTypeSpeaker));
    EXPECT_EQ(speakerPages, QStringList{QStringLiteral("http://192.0.2.1")});
    EXPECT_EQ(KvRemoteConfig::webPage(), nullptr);
    EXPECT_EQ(made, 0);
    // ONVIF cameras: their settings window when installed, else nothing.
    DeviceIteminfo *onvif = device(QStringLiteral("onvif"));
    onvif->m_factoryType = KvRemoteConfig::kFactoryOnvif;
    KvRemoteConfig::open(onvif);
    EXPECT_EQ(made, 0);
    // The password question refuses: nothing opens.
    KvRemoteConfig::setPasswordCheck([](DeviceIteminfo *) { return false; });
    KvRemoteConfig::open(device(QStringLiteral("guarded")));
    EXPECT_EQ(made, 0);
    KvRemoteConfig::open(nullptr);
    EXPECT_EQ(made, 0);
}

// The page is started with the edition's company name, which the page turns
// into its client type; the one edition that the pages know by a fixed key
// passes that key instead, and the page gets that edition's own type.
TEST_F(RemoteConfig, the_page_is_started_with_the_edition_key)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    const QString company = settings->company;
    const bool fixed = settings->fixedWebKeyEdition;
    const KvWebClientDef *table = KvWebClientDef::instance();
    ASSERT_NE(table, nullptr);
    struct Case {
        QString company;
        bool fixedKey;
        int clientType;
    };
    const Case cases[] = {
        {table->clients().at(5), false, 5},
        {QStringLiteral("NORMAL"), false, KvWebClientDef::kNeutralType},
        {QStringLiteral("FIXEDWEBKEY"), true, KvWebClientDef::kFixedKeyType},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.company.toStdString());
        settings->company = c.company;
        settings->fixedWebKeyEdition = c.fixedKey;
        KvRemoteConfig::open(device(c.company));
        kvWebPage *window = KvRemoteConfig::webPage();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->clientType(), c.clientType);
        ASSERT_TRUE(kvtest::waitUntil([&] { return loaded >= 1; }, kWaitMs));
        KvRemoteConfig::closeRemoteWin();
        loaded = 0;
    }
    settings->company = company;
    settings->fixedWebKeyEdition = fixed;
}

// The page "Remote_Setting" of a direct device login: leaving its tab stops
// the device's live picture, and showing the tab again starts the picture of
// the last channel again, through the window's own tab switch.
TEST_F(RemoteConfig, the_device_page_tab_stops_its_picture_when_left_and_starts_it_when_shown_again)
{
    DeviceIteminfo *recorder = device(QStringLiteral("recorder"));
    auto *session = new PictureSession;
    recorder->m_conn = session; // the device destroys it
    recorder->m_connectStatus = 1;
    recorder->m_logined = true;

    KvWindBase window(nullptr, false);
    auto *other = new QWidget;
    other->setObjectName(QStringLiteral("Local_Log"));
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("Remote_Setting"));
    new QVBoxLayout(host);
    KvRemoteConfig::setRemoteSettingHost(host);
    window.addTab(other, QStringLiteral("log"));
    window.addTab(host, QStringLiteral("settings"));
    window.resize(1280, 800);
    window.show();
    TitleBar *bar = window.titleBar();
    auto tabOf = [bar](QWidget *page) {
        for (int i = 0; i < bar->count(); ++i)
            if (bar->getData(i).value<void *>() == page)
                return i;
        return -1;
    };
    bar->setCurrentIndex(tabOf(host));

    KvRemoteConfig::startRemoteSettingPage(recorder, 0);
    QPointer<kvWebPage> web = KvRemoteConfig::remoteSettingPage();
    ASSERT_TRUE(web);
    ASSERT_NE(web->bridgePage(), nullptr);
    ASSERT_TRUE(kvtest::waitUntil([&] { return web->bridgePage()->pageReady(); }, 3 * kWaitMs))
        << "the stand-in page never became ready";
    // The page asks for the login reply, which gives the channel count.
    bool sent = false;
    web->bridgePage()->runJavaScript(QStringLiteral("send({msgID: 1})"), [&sent](const QVariant &) { sent = true; });
    ASSERT_TRUE(kvtest::waitUntil([&] { return sent && web->loginAnswered(); }, kWaitMs));
    web->startStream(2, 0); // the page's picture of channel 3
    ASSERT_EQ(session->previews.size(), 1);
    ASSERT_NE(web->previewHandle(), nullptr);

    bar->setCurrentIndex(tabOf(other));
    EXPECT_EQ(session->stopped.size(), 1);
    EXPECT_EQ(web->previewHandle(), nullptr);

    bar->setCurrentIndex(tabOf(host));
    ASSERT_EQ(session->previews.size(), 2);
    EXPECT_EQ(session->previews.at(1).value(QStringLiteral("channel")).toInt(), 2);
    EXPECT_NE(web->previewHandle(), nullptr);

    window.hide();
    KvRemoteConfig::setRemoteSettingHost(nullptr);
}

} // namespace
