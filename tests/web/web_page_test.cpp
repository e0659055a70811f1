// The device web page window in the real web engine, offscreen: a stand-in
// device page (qrc, qwebchannel.js) speaks "kvWebConext" with the window; a
// scripted device session stands for the device, and the device role of
// http_peers.py serves a device's own web interface.
#include "CXmlLanguage.h"
#include "DevicePageAids.h"
#include "KvNetworkRuleCases.h"
#include "DeviceIteminfo.h"
#include "FakeLogins.h"
#include "FakeSdk.h"
#include "GlobalArg.h"
#include "Dialog_Base.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvDialogRunner.h"
#include "KvCustomEvent.h"
#include "KvDevicePages.h"
#include "KvShownMessage.h"
#include "KvTestSupport.h"
#include "KvWebEngineView.h"
#include "KvWebFiles.h"
#include "KvWebReports.h"
#include "KvWebRules.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"
#include "kvDevThread.h"
#include "kvWebPage.h"
#include "kvWebServer.h"
#include "kvWebView.h"
#include "WebTestSettings.h"
#include "Widget_DialogBase.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QMutex>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWebChannel>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

namespace {

devicepages::EngineEnvironment s_engine;

using devicepages::kPageWaitMs;
using devicepages::kWaitMs;
using devicepages::openDevicePage;
using devicepages::pageText;

// A device session whose answers the tests script.
class ScriptedSession : public kvDev {
public:
    ScriptedSession() : kvDev(0) { m_devHandle = reinterpret_cast<void *>(0x61); }
    bool getchNums(int &c, int &a) override
    {
        c = channels;
        a = 0;
        return true;
    }
    int getDevType() override { return devType; }
    bool getDevRspchar(char *buf, int size) override
    {
        if (loginReply.size() + 1 > size)
            return false;
        std::memcpy(buf, loginReply.constData(), size_t(loginReply.size()) + 1);
        return true;
    }
    void *startPreview(const _Stream_Params_ &p) override
    {
        previews << QByteArray(p.json);
        pictureCallback = p.pictureCallback;
        record.user = p.user;
        record.receiver = p.receiver;
        return reinterpret_cast<void *>(std::intptr_t(0x500 + previews.size()));
    }
    void stopPreview(void *h) override { stoppedPreviews << h; }
    void *remoteTestStart(_KvRemote_Test_ &r) override
    {
        remoteTests << qMakePair(int(r.number), r.json);
        return reinterpret_cast<void *>(0x7e57);
    }
    void remoteTestStop(void *) override { ++remoteTestStops; }
    void *upgradeStart(const _KvUpgrade_Test_ &r) override
    {
        upgrades << QByteArray(r.json);
        return reinterpret_cast<void *>(0xf1);
    }
    void upgradeStop(void *) override { ++upgradeStops; }
    int startAsyncQueryJson(async_query_json_param *p) override
    {
        asyncRequests << QByteArray(p->json, int(p->json_length));
        asyncCallback = p->callback;
        asyncUser = p->user;
        return 0x42 + asyncRequests.size();
    }
    int stopAsyncJson(void *h) override
    {
        asyncStops << h;
        return 0;
    }

    int channels = 4;
    int devType = 3;
    QByteArray loginReply = R"({"DevType":3,"GetAlarmChns":false,"ChannelNum":4})";
    QList<QByteArray> previews;
    QList<void *> stoppedPreviews;
    void *pictureCallback = nullptr;
    kvSessionRecord record;
    QList<QPair<int, QString>> remoteTests;
    int remoteTestStops = 0;
    QList<QByteArray> upgrades;
    int upgradeStops = 0;
    QList<QByteArray> asyncRequests;
    QList<void *> asyncStops;
    kv_async_json_callback asyncCallback = nullptr;
    void *asyncUser = nullptr;
};

QJsonObject parse(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

class WebPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settingsFile = std::make_unique<ScopedSettingsFile>(dir.filePath(QStringLiteral("client.ini")));
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        FakeSdk::instance().reset();
        kvWebPage::setWaitIndicator([this](QWidget *, bool show) { waitShown = show; });
        kvweb::setUrlOpener([this](const QUrl &u) {
            opened << u;
            return true;
        });
        kvweb::setFileChooser([this](const kvweb::ChoiceRequest &r) {
            choices << r;
            return chooserAnswers.isEmpty() ? QString() : chooserAnswers.takeFirst();
        });
        kvweb::setOverwriteConfirm([](const QString &) { return false; });
        Model_ServiceLocator::s_bcurPath = dir.path();
        recordCommands();
    }
    void TearDown() override
    {
        window.reset();
        settle();
        device.reset();
        kvWebPage::setWaitIndicator(nullptr);
        kvweb::setUrlOpener(nullptr);
        kvweb::setFileChooser(nullptr);
        kvweb::setOverwriteConfirm(nullptr);
        settingsFile.reset();
    }

    // Runs the jobs posted to the parameter worker so far and delivers their results.
    static void settle() { devicepages::settleWorker(); }

    // The end of the cases whose device logs in on sessions of its own: the
    // page goes first, then the device's session, each settled.
    void closePageAndLogOut()
    {
        window.reset();
        settle();
        device->logout(false, true, true, true);
        settle();
    }

    void makeDevice(int protocol = kvWebPage::kProtocolMedia)
    {
        device = std::make_unique<DeviceIteminfo>(nullptr);
        device->m_id = 61;
        device->m_name = QStringLiteral("Lobby recorder");
        device->m_address = QStringLiteral("192.0.2.61");
        device->m_user = QStringLiteral("admin");
        device->m_password = QStringLiteral("device-secret-pw");
        device->m_connectStatus = 1;
        device->m_logined = true;
        device->m_realProtocol = protocol;
        session = new ScriptedSession;
        device->m_conn = session;
    }

    // A window over the device with the stand-in page loaded and ready.
    void openResourcePage(const QString &language = QStringLiteral("VIE"))
    {
        makeDevice();
        window = std::make_unique<kvWebPage>(nullptr);
        window->setDev(device.get());
        window->startPage(0, QStringLiteral("no such edition"), language, -1);
        ASSERT_NE(window->bridgePage(), nullptr);
        window->show();
        ASSERT_TRUE(waitFor([](const QJsonObject &m) { return m.value("msgID").toInt(-1) == 0; }, kPageWaitMs))
            << "the stand-in page never became ready";
    }

    // A window over a device reached over HTTP (0) or HTTPS (1) at the port,
    // with the session a login to the peer leaves.
    void openDeviceServerPage(int protocol, quint16 port, const QString &language,
                              const QString &host = QStringLiteral("127.0.0.1"))
    {
        makeDevice(protocol);
        device->m_realIp = host;
        device->m_realPort = port;
        device->m_cookie = QStringLiteral("session=5f2c1e9d");
        device->m_token = QStringLiteral("tok-81af");
        window = std::make_unique<kvWebPage>(nullptr);
        window->setDev(device.get());
        window->startPage(0, QString(), language, -1);
    }

    // What the page has received: {"kind": raw|json|enc, "text": ...}.
    QJsonArray received() { return devicepages::pageReceived(window->bridgePage()); }
    // The messages the page received, each parsed.
    QList<QJsonObject> messages() { return devicepages::pageMessages(window->bridgePage()); }
    bool waitFor(const std::function<bool(const QJsonObject &)> &match, int timeoutMs = kWaitMs)
    {
        return devicepages::waitPageMessage(window->bridgePage(), match, timeoutMs);
    }
    QJsonObject lastOf(unsigned mainType, unsigned subType)
    {
        QJsonObject last;
        for (const QJsonObject &m : messages())
            if (devicepages::isEnvelope(m, int(mainType), int(subType)))
                last = m;
        return last;
    }
    bool waitEnvelope(unsigned mainType, unsigned subType)
    {
        return waitFor([&](const QJsonObject &m) { return devicepages::isEnvelope(m, int(mainType), int(subType)); });
    }
    // A number the page's script computes.
    int pageValue(const QString &expression)
    {
        auto state = std::make_shared<std::pair<bool, int>>(false, -1);
        window->bridgePage()->runJavaScript(expression, [state](const QVariant &v) {
            state->second = v.toInt();
            state->first = true;
        });
        kvtest::waitUntil([&] { return state->first; }, kWaitMs);
        return state->second;
    }
    void pageRuns(const QString &script) { devicepages::pageRuns(window->bridgePage(), script); }
    void pageSends(const QJsonObject &message) { devicepages::pageSends(window->bridgePage(), message); }
    void pageSendsText(const QJsonObject &message)
    {
        pageRuns(
            QStringLiteral("sendText(%1)").arg(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact))));
    }
    // Waits until the device was asked `count` parameter queries in all.
    bool waitParameterQueries(int count)
    {
        return kvtest::waitUntil(
            [&] {
                settle();
                return FakeSdk::instance().count("kv_query_param") == count;
            },
            kWaitMs);
    }
    // The sub types of the simple commands the device was sent.
    QList<quint32> commandsSeen()
    {
        QMutexLocker lock(&commandsMutex);
        return commands;
    }
    void recordCommands()
    {
        FakeSdk::instance().script("kv_send_simple_command", [this](FakeCall &c) {
            QMutexLocker lock(&commandsMutex);
            commands << static_cast<simple_command_param *>(c.pointers.at(1))->param;
            return std::intptr_t(0);
        });
    }
    void savePicture(const QString &name)
    {
        QCoreApplication::processEvents();
        window->grab().save(kvtest::pictureDir() + QLatin1Char('/') + name);
    }

    QTemporaryDir dir;
    std::unique_ptr<ScopedSettingsFile> settingsFile;
    std::unique_ptr<DeviceIteminfo> device;
    ScriptedSession *session = nullptr;
    std::unique_ptr<kvWebPage> window;
    bool waitShown = false;
    QList<QUrl> opened;
    QList<kvweb::ChoiceRequest> choices;
    QStringList chooserAnswers;
    QMutex commandsMutex;
    QList<quint32> commands;
};

// ---- resource mode -----------------------------------------------------------------------------------

// Keys pressed in the page are the page's, Escape too: the window ends by
// its frame's close only, which tells the opener with the device.
TEST_F(WebPage, escape_in_the_page_stays_the_page_s_and_the_close_tells_the_opener)
{
    openResourcePage(QStringLiteral("ENU"));
    qRegisterMetaType<DeviceIteminfo *>();
    QSignalSpy closed(window.get(), &kvWebPage::webPageClose);
    QWidget *render = window->findChild<KvWebEngineView *>()->focusProxy();
    ASSERT_NE(render, nullptr);
    pageRuns(QStringLiteral("window.keys = 0; document.addEventListener('keyup', function () { window.keys++; });"));
    render->setFocus();
    QTest::keyClick(render, Qt::Key_X);
    ASSERT_TRUE(kvtest::waitUntil([&] { return pageValue(QStringLiteral("window.keys")) == 1; }, kWaitMs));
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(render, Qt::Key_Escape);
    ASSERT_TRUE(kvtest::waitUntil([&] { return pageValue(QStringLiteral("window.keys")) == 2; }, kWaitMs));
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->close());
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.first().value(0).value<DeviceIteminfo *>(), device.get());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WebPage, the_first_message_gives_the_picture_token_and_no_password)
{
    openResourcePage(QStringLiteral("VIE"));
    EXPECT_TRUE(waitShown);
    QJsonObject first;
    for (const QJsonObject &m : messages())
        if (m.value("msgID").toInt(-1) == 0)
            first = parse(m.value("data").toString());
    EXPECT_EQ(first.value("defaultLg").toString(), QStringLiteral("ENU"));
    EXPECT_EQ(first.value("version").toInt(), 23);
    EXPECT_EQ(first.value("logo").toInt(), 23);
    EXPECT_EQ(first.value("ip").toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(first.value("port").toInt(), window->pictureServer()->port());
    EXPECT_EQ(first.value("token").toString(), window->pictureServer()->token());
    EXPECT_EQ(first.value("width").toInt(), 0); // a window without host
    EXPECT_EQ(first.value("user").toString(), QStringLiteral("admin"));
    EXPECT_FALSE(first.contains("password"));
    for (const QJsonValue &v : received())
        EXPECT_FALSE(v.toObject().value("text").toString().contains(QStringLiteral("device-secret-pw")));
    EXPECT_EQ(window->bridgePage()->url().toString(), QStringLiteral("qrc:/www/res/login.html?UiType=40"));
    savePicture(QStringLiteral("web_page_resource.png"));
}

TEST_F(WebPage, a_hosted_window_tells_the_page_the_web_page_area_of_the_main_window)
{
    makeDevice();
    QWidget main;
    main.resize(1200, 900);
    main.setProperty(kvWebPage::kWebPageAreaProperty, QSize(1198, 812));
    auto *host = new QWidget(&main);
    host->setGeometry(0, 60, 1200, 840);
    window = std::make_unique<kvWebPage>(host);
    window->setDev(device.get());
    window->startPage(0, QStringLiteral("NORMAL"), QStringLiteral("ENU"), 7);
    main.show();
    ASSERT_TRUE(waitFor([](const QJsonObject &m) { return m.value("msgID").toInt(-1) == 0; }, kPageWaitMs));
    QJsonObject first;
    for (const QJsonObject &m : messages())
        if (m.value("msgID").toInt(-1) == 0)
            first = parse(m.value("data").toString());
    EXPECT_EQ(first.value("width").toInt(), 1198);
    EXPECT_EQ(first.value("height").toInt(), 812);
    // The caller's client type wins over the edition's.
    EXPECT_EQ(first.value("version").toInt(), 7);
    window.reset();
}

TEST_F(WebPage, the_login_reply_goes_without_encoded_password_and_asks_for_the_reports)
{
    openResourcePage();
    pageSends(QJsonObject{{"msgID", 1}});
    ASSERT_TRUE(waitEnvelope(0, 101));
    const QJsonObject reply = lastOf(0, 101);
    EXPECT_EQ(reply.value("Data").toObject().value("LoginRsp").toObject().value("ChannelNum").toInt(), 4);
    EXPECT_FALSE(reply.value("Data").toObject().contains("EncodePWD"));
    EXPECT_FALSE(waitShown);
    EXPECT_TRUE(window->loginAnswered());
    // A recorder is asked for its remote channel report, then its status report.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            settle();
            return commandsSeen().size() == 2;
        },
        kWaitMs));
    EXPECT_EQ(commandsSeen(), (QList<quint32>{611, 610}));
}

// The page's wait can end with another window active (the main window,
// which the waiting dialog raised when this window was slow to get the
// keyboard): the page's window comes back to the front once its page has
// its login reply, and only then.
TEST_F(WebPage, the_window_comes_back_to_the_front_when_the_wait_for_its_page_ends)
{
    QWidget main;
    main.setObjectName(QStringLiteral("main"));
    main.resize(400, 300);
    main.show();
    openResourcePage();
    main.activateWindow();
    ASSERT_TRUE(kvtest::waitUntil([&] { return QApplication::activeWindow() == &main; }, kWaitMs));
    pageSends(QJsonObject{{"msgID", 1}});
    ASSERT_TRUE(waitEnvelope(0, 101));
    EXPECT_TRUE(kvtest::waitUntil([&] { return QApplication::activeWindow() == window.get(); }, kWaitMs))
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : std::string("none"));
    // A later login reply (the device back after a break) takes nothing
    // from the window the operator works in.
    main.activateWindow();
    ASSERT_TRUE(kvtest::waitUntil([&] { return QApplication::activeWindow() == &main; }, kWaitMs));
    pageSends(QJsonObject{{"msgID", 1}});
    const auto replies = [&] {
        int n = 0;
        for (const QJsonObject &m : messages())
            n += m.value("MainType").toInt(-1) == 0 && m.value("SubType").toInt() == 101 ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(kvtest::waitUntil([&] { return replies() == 2; }, kWaitMs));
    EXPECT_EQ(QApplication::activeWindow(), &main);
}

TEST_F(WebPage, parameter_queries_and_settings_answer_the_page)
{
    openResourcePage();
    FakeSdk::instance().script("kv_query_param", [](FakeCall &c) {
        const QJsonObject q = QJsonDocument::fromJson(QByteArray::fromStdString(c.texts.at(0))).object();
        const int message = q.value("message").toInt();
        if (message == 573)
            return std::intptr_t(-1);
        const QByteArray answer = message == 508 ? QByteArray(R"({"Brightness":40})") : QByteArray("not json");
        std::memcpy(c.pointers.at(1), answer.constData(), size_t(answer.size()) + 1);
        return std::intptr_t(0);
    });
    FakeSdk::instance().script("kv_set_param", [](FakeCall &c) {
        return std::intptr_t(QByteArray::fromStdString(c.texts.at(1)).contains("bad") ? -1 : 0);
    });
    pageSendsText(QJsonObject{{"message", 573}, {"optType", 0}, {"data", "{}"}});
    pageSendsText(QJsonObject{{"message", 508}, {"optType", 0}, {"data", "{}"}});
    pageSendsText(QJsonObject{{"message", 509}, {"optType", 0}, {"data", "{}"}});
    pageSendsText(QJsonObject{{"message", 715}, {"optType", 1}, {"data", R"({"v":1})"}});
    pageSendsText(QJsonObject{{"message", 716}, {"optType", 1}, {"data", R"({"bad":1})"}});
    pageSendsText(QJsonObject{{"message", 717}, {"optType", 7}, {"data", "{}"}}); // ignored
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            settle();
            int params = 0;
            for (const QJsonObject &m : messages())
                params += m.value("MainType").toInt(-1) == 5;
            return params >= 5;
        },
        kWaitMs));
    QMap<int, QJsonObject> byPage;
    for (const QJsonObject &m : messages())
        if (m.value("MainType").toInt(-1) == 5)
            byPage.insert(m.value("Data").toObject().value("Page").toInt(), m);
    EXPECT_EQ(QJsonDocument(byPage.value(573)).toJson(QJsonDocument::Compact),
              QByteArray(R"({"Data":{"Page":573,"ParamData":"err"},"MainType":5,"SubType":0})"));
    EXPECT_EQ(byPage.value(508).value("Data").toObject().value("ParamData").toObject().value("Brightness").toInt(), 40);
    EXPECT_EQ(byPage.value(509).value("Data").toObject().value("ParamData").toString(), QStringLiteral("not json"));
    EXPECT_EQ(byPage.value(715).value("Data").toObject().value("ParamData").toObject().value("result").toInt(), 1);
    EXPECT_EQ(byPage.value(716).value("Data").toObject().value("ParamData").toObject().value("result").toInt(), 0);
    EXPECT_FALSE(byPage.contains(717));
}

// Offline, neither a query nor a setting of the page goes to the device, and
// nothing is answered: the page hears of the lost connection through the
// connection state messages.
TEST_F(WebPage, a_query_or_setting_while_the_device_is_offline_is_dropped_without_an_answer)
{
    openResourcePage();
    int queries = 0;
    int settings = 0;
    FakeSdk::instance().script("kv_query_param", [&queries](FakeCall &) {
        ++queries;
        return std::intptr_t(0);
    });
    FakeSdk::instance().script("kv_set_param", [&settings](FakeCall &) {
        ++settings;
        return std::intptr_t(0);
    });
    device->m_connectStatus = 0;
    pageSendsText(QJsonObject{{"message", 508}, {"optType", 0}, {"data", "{}"}});
    pageSendsText(QJsonObject{{"message", 715}, {"optType", 1}, {"data", R"({"v":1})"}});
    // A parameter file choice of an unknown kind is answered at once, device
    // or not: once its answer is back the two messages before it were handled.
    pageSends(QJsonObject{{"msgID", 54}, {"SubType", 57}});
    ASSERT_TRUE(waitEnvelope(54, 57));
    settle();
    for (const QJsonObject &m : messages())
        EXPECT_NE(m.value("MainType").toInt(-1), 5) << QJsonDocument(m).toJson(QJsonDocument::Compact).constData();
    EXPECT_EQ(queries, 0);
    EXPECT_EQ(settings, 0);
    device->m_connectStatus = 1;
}

TEST_F(WebPage, device_results_posted_to_the_window_reach_the_page)
{
    openResourcePage();
    struct Case {
        QEvent *event;
        unsigned mainType;
        unsigned subType;
        const char *data; // compact Data, or null when nothing is sent
    };
    const Case cases[] = {
        {new QDevDataEvent(kvevent::SimpleCommandResult, 824, -5, nullptr, nullptr), 7, 122, R"({"Code":3})"},
        {new QDevDataEvent(kvevent::RemoteTestResult, 413, 0, R"({"status":"ok"})", nullptr), 7, 413,
         R"({"status":"ok"})"},
        {new QDevDataEvent(kvevent::UpgradeProgress, R"({"status":"upgrading","percent":40})", nullptr), 6, 38,
         R"({"Code":0,"percent":40,"status":"upgrading"})"},
        {new QDevDataEvent(kvevent::SimpleCommandResult, 610, 0, nullptr, nullptr), 7, 610, nullptr},
        {new QDevDataEvent(kvevent::RemoteTestResult, 301, 0, "not json", nullptr), 7, 301, nullptr},
    };
    for (const Case &c : cases)
        QCoreApplication::postEvent(window.get(), c.event);
    ASSERT_TRUE(waitEnvelope(6, 38));
    for (const Case &c : cases) {
        const QJsonObject m = lastOf(c.mainType, c.subType);
        if (!c.data) {
            EXPECT_TRUE(m.isEmpty()) << c.subType;
            continue;
        }
        EXPECT_EQ(QJsonDocument(m.value("Data").toObject()).toJson(QJsonDocument::Compact), QByteArray(c.data))
            << c.subType;
    }
}

TEST_F(WebPage, links_and_navigation_leave_the_client_only_for_web_addresses)
{
    openResourcePage();
    pageSends(QJsonObject{{"msgID", 3}, {"Url", "file:///etc/passwd"}});
    pageSends(QJsonObject{{"msgID", 3}, {"Url", "https://vendor.test/manual"}});
    pageRuns(QStringLiteral("location.href = 'file:///etc/hosts'"));
    pageRuns(QStringLiteral("location.href = 'http://192.0.2.7/'"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return opened.size() >= 2; }, kWaitMs));
    EXPECT_EQ(opened.value(0), QUrl(QStringLiteral("https://vendor.test/manual")));
    EXPECT_EQ(opened.value(1), QUrl(QStringLiteral("http://192.0.2.7/")));
    EXPECT_EQ(window->bridgePage()->url().scheme(), QStringLiteral("qrc"));
}

// The built-in account's key never goes out without its server: until one
// is configured the test is not started, and the page is answered at once
// with Code 3 and the reason, for every mail test kind and in both editions.
TEST_F(WebPage, a_mail_test_asking_for_the_built_in_account_gets_code_3_until_one_is_configured)
{
    openResourcePage();
    const QJsonObject autoAccount{{"SMTP", "Auto"}, {"username", "Auto"}, {"SendEmailPW", "Auto"}, {"SendEmail", "Desk"}};
    auto mailTest = [&](int kind) {
        return QJsonObject{{"msgID", 41}, {"SubType", kind}, {"Data", QJsonObject{{"RemoteTestData", autoAccount}}}};
    };
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    const bool tolva = settings->isTolva;
    for (const bool edition : {false, true}) {
        settings->isTolva = edition;
        for (const int kind : {412, 413, 427}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << (edition ? " Tolva" : ""));
            const int before = int(messages().size());
            auto answers = [&] {
                QList<QJsonObject> out;
                const QList<QJsonObject> all = messages();
                for (int i = before; i < all.size(); ++i)
                    if (all.at(i).value("MainType").toInt(-1) == 7)
                        out << all.at(i);
                return out;
            };
            pageSends(mailTest(kind));
            ASSERT_TRUE(kvtest::waitUntil([&] { return !answers().isEmpty(); }, kWaitMs));
            // Once a message answered at once is back, no second answer follows.
            pageSends(QJsonObject{{"msgID", 54}, {"SubType", 57}});
            ASSERT_TRUE(waitEnvelope(54, 57));
            settle();
            const QList<QJsonObject> got = answers();
            ASSERT_EQ(got.size(), 1);
            EXPECT_EQ(got.at(0).value("SubType").toInt(), kind);
            const QJsonObject answer = got.at(0).value("Data").toObject();
            EXPECT_EQ(answer.value("Code").toInt(), 3);
            EXPECT_FALSE(answer.value("message").toString().isEmpty());
            EXPECT_TRUE(session->remoteTests.isEmpty());
        }
    }
    settings->isTolva = tolva;
    const QJsonObject test = mailTest(413);

    QSettings *s = KvAppSettingItemBase::settings();
    s->setValue(QStringLiteral("alertmail/cloud_server"), QStringLiteral("relay.test"));
    s->setValue(QStringLiteral("alertmail/cloud_user"), QStringLiteral("KEYID"));
    s->setValue(QStringLiteral("alertmail/cloud_password"), QStringLiteral("SECRET"));
    s->setValue(QStringLiteral("alertmail/edition_sender"), QStringLiteral("alerts@client.test"));
    pageSends(test);
    ASSERT_TRUE(kvtest::waitUntil([&] { return session->remoteTests.size() == 1; }, kWaitMs));
    const QJsonObject sent = parse(session->remoteTests.at(0).second);
    EXPECT_EQ(session->remoteTests.at(0).first, 413);
    EXPECT_EQ(sent.value("SMTP").toString(), QStringLiteral("relay.test"));
    EXPECT_EQ(sent.value("SendEmailPW").toString(), QStringLiteral("SECRET"));
    EXPECT_EQ(sent.value("SendEmail").toString(), QStringLiteral("Desk<alerts@client.test>"));
    // A second test stops the first.
    pageSends(QJsonObject{{"msgID", 41}, {"SubType", 301}, {"Data", QJsonObject{}}});
    ASSERT_TRUE(kvtest::waitUntil([&] { return session->remoteTests.size() == 2; }, kWaitMs));
    EXPECT_EQ(session->remoteTestStops, 1);
}

// A remote test whose text is longer than its field of the device's request
// is not started: the device would test the text cut (an FTP login the page
// saved with 64 bytes, tested as its first 36). The page is answered at once
// with Code 3 and which text does not fit; a text that fits goes out whole.
// A sender completed with the edition's address is kept whole, never cut
// inside a letter or before its '>': too long for the record, it is said so.
TEST_F(WebPage, a_remote_test_with_a_text_longer_than_its_record_is_not_sent_and_the_page_is_told)
{
    openResourcePage();
    auto test = [](int kind, const QJsonObject &data) {
        return QJsonObject{{"msgID", 41}, {"SubType", kind}, {"Data", QJsonObject{{"RemoteTestData", data}}}};
    };
    const QString name = QStringLiteral("\u540d");
    QSettings *s = KvAppSettingItemBase::settings();
    s->setValue(QStringLiteral("alertmail/cloud_server"), QStringLiteral("relay.test"));
    s->setValue(QStringLiteral("alertmail/cloud_user"), QStringLiteral("KEYID"));
    s->setValue(QStringLiteral("alertmail/cloud_password"), QStringLiteral("SECRET"));
    s->setValue(QStringLiteral("alertmail/edition_sender"), QStringLiteral("alerts@client.test"));
    const struct {
        const char *what;
        int kind;
        QJsonObject data;
        const char *key; // null: sent
    } cases[] = {
        {"FTP login of 37 ASCII bytes", 323, {{"FtpLoginName", QString(37, QLatin1Char('f'))}}, "FtpLoginName"},
        {"FTP password of 13 letters of 3 bytes", 323, {{"FtpLoginPwd", name.repeated(13)}}, "FtpLoginPwd"},
        {"Wi-Fi name of 37 bytes", 421, {{"ssid", QStringLiteral("a") + name.repeated(12)}}, "ssid"},
        {"sender completed past the record", 413,
         {{"SMTP", "Auto"}, {"username", "Auto"}, {"SendEmailPW", "Auto"}, {"SendEmail", name.repeated(6)}}, "SendEmail"},
        {"FTP login of 36 bytes", 323, {{"FtpLoginName", name.repeated(12)}}, nullptr},
        {"Wi-Fi password of 36 bytes", 421, {{"pskValue", name.repeated(12)}}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = int(messages().size());
        const int tests = session->remoteTests.size();
        pageSends(test(c.kind, c.data));
        if (!c.key) {
            ASSERT_TRUE(kvtest::waitUntil([&] { return session->remoteTests.size() == tests + 1; }, kWaitMs));
            const QJsonObject sent = parse(session->remoteTests.last().second);
            for (auto it = c.data.begin(); it != c.data.end(); ++it)
                EXPECT_EQ(sent.value(it.key()), it.value()) << it.key().toStdString();
            continue;
        }
        auto answers = [&] {
            QList<QJsonObject> out;
            const QList<QJsonObject> all = messages();
            for (int i = before; i < all.size(); ++i)
                if (all.at(i).value("MainType").toInt(-1) == 7)
                    out << all.at(i);
            return out;
        };
        ASSERT_TRUE(kvtest::waitUntil([&] { return !answers().isEmpty(); }, kWaitMs));
        const QJsonObject answer = answers().at(0).value("Data").toObject();
        EXPECT_EQ(answers().at(0).value("SubType").toInt(), c.kind);
        EXPECT_EQ(answer.value("Code").toInt(), 3);
        EXPECT_TRUE(answer.value("message").toString().startsWith(QLatin1String(c.key)))
            << answer.value("message").toString().toStdString();
        EXPECT_EQ(session->remoteTests.size(), tests) << "sent anyway";
    }
}

TEST_F(WebPage, files_are_read_and_written_only_where_the_operator_picked)
{
    openResourcePage();
    const QString pageFolder = dir.filePath(QStringLiteral("page-chosen"));
    QDir().mkpath(pageFolder);
    // A spreadsheet: the page's folder is not used; the operator's choice is.
    const QString chosen = dir.filePath(QStringLiteral("operator.xlsx"));
    chooserAnswers << chosen;
    pageSends(QJsonObject{{"msgID", 109},
                          {"SubType", 0},
                          {"Data", QJsonObject{{"Path", pageFolder},
                                               {"FileName", "../../report.2024.log"},
                                               {"FileRow", 1},
                                               {"FileData", QJsonArray{QJsonObject{{"time", "t"}, {"num", 1}}}}}}});
    ASSERT_TRUE(waitEnvelope(56, 0));
    EXPECT_EQ(lastOf(56, 0).value("Data").toObject().value("Code").toInt(), 0);
    ASSERT_EQ(choices.size(), 1);
    EXPECT_EQ(choices.at(0).suggestedName, QStringLiteral("report.xlsx"));
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_TRUE(QDir(pageFolder).isEmpty());

    // An upgrade of a file the operator did not pick is refused ...
    pageSends(QJsonObject{{"msgID", 36}, {"SubType", 38}, {"Data", QJsonObject{{"FilePath", "/etc/shadow"}}}});
    ASSERT_TRUE(waitEnvelope(6, 38));
    EXPECT_EQ(lastOf(6, 38).value("Data").toObject().value("Code").toInt(), 3);
    EXPECT_TRUE(session->upgrades.isEmpty());
    // ... and goes ahead with the one picked through the window.
    const QString firmware = dir.filePath(QStringLiteral("fw.sw"));
    chooserAnswers << firmware;
    pageSends(QJsonObject{{"msgID", 36}, {"SubType", 37}});
    ASSERT_TRUE(waitEnvelope(6, 37));
    EXPECT_EQ(lastOf(6, 37).value("Data").toObject().value("Data").toString(), firmware);
    pageSends(QJsonObject{{"msgID", 36},
                          {"SubType", 38},
                          {"Data", QJsonObject{{"FilePath", firmware}, {"Channelmask", 5}, {"Filetype", 5}}}});
    ASSERT_TRUE(kvtest::waitUntil([&] { return session->upgrades.size() == 1; }, kWaitMs));
    const QJsonObject order = QJsonDocument::fromJson(session->upgrades.at(0)).object();
    EXPECT_EQ(order.value("file name").toString(), firmware);
    EXPECT_EQ(order.value("channel").toString(), QStringLiteral("0 2"));
    EXPECT_EQ(order.value("file type").toString(), QStringLiteral("lumivest ipc"));
    // Stop: once; a second stop finds nothing to stop.
    for (int expected : {0, 3}) {
        pageSends(QJsonObject{{"msgID", 36}, {"SubType", 39}});
        ASSERT_TRUE(waitFor([&](const QJsonObject &m) {
            return m.value("MainType").toInt(-1) == 6 && m.value("SubType").toInt() == 39
                   && m.value("Data").toObject().value("Code").toInt(-1) == expected;
        }));
    }
    EXPECT_EQ(session->upgradeStops, 1);

    // Channel parameter export without a folder the operator picked: refused.
    pageSends(QJsonObject{{"msgID", 139},
                          {"SubType", 140},
                          {"Data", QJsonObject{{"data", QJsonObject{{"Channel", QJsonArray{0}},
                                                                   {"filePath", pageFolder},
                                                                   {"fileName", QJsonArray{"a.bin"}}}}}}});
    ASSERT_TRUE(waitEnvelope(55, 140));
    // Refused as an export ends: every channel failed, none written.
    EXPECT_EQ(lastOf(55, 140).value("Data").toObject(),
              (QJsonObject{{"Failed", QJsonArray{0}}, {"Success", QJsonArray{}}}));

    // With a folder the operator picked: the files go there under their own names only.
    const QString picked = dir.filePath(QStringLiteral("picked"));
    QDir().mkpath(picked);
    chooserAnswers << picked;
    pageSends(QJsonObject{{"msgID", 54}, {"SubType", 55}});
    ASSERT_TRUE(waitEnvelope(54, 55));
    EXPECT_EQ(lastOf(54, 55).value("Data").toObject().value("Path").toString(), picked);
    FakeSdk::instance().script("kv_query_param", [](FakeCall &c) {
        const QByteArray reply = R"({"data":{"result":"success","Param":[{"Info":[80,65,82,65,77]}]}})";
        std::memcpy(c.pointers.at(1), reply.constData(), size_t(reply.size()) + 1);
        return std::intptr_t(0);
    });
    pageSends(QJsonObject{{"msgID", 139},
                          {"SubType", 140},
                          {"Data", QJsonObject{{"data", QJsonObject{{"Channel", QJsonArray{"1"}},
                                                                   {"filePath", pageFolder},
                                                                   {"fileName", QJsonArray{"../../escaped.bin"}}}}}}});
    // The refused export's answer is in the history too: this one names a channel done.
    ASSERT_TRUE(waitFor([](const QJsonObject &m) {
        return m.value("MainType").toInt(-1) == 55 && !m.value("Data").toObject().value("Success").toArray().isEmpty();
    }));
    QFile written(picked + QStringLiteral("/escaped.bin"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("PARAM"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("escaped.bin"))));
    EXPECT_TRUE(QDir(pageFolder).isEmpty());
    // The same name again: the operator declines the replacement, the export
    // ends with the channel failed and the file as it was.
    QStringList asked;
    kvweb::setOverwriteConfirm([&asked](const QString &path) {
        asked << path;
        return false;
    });
    const int queriesBefore = FakeSdk::instance().count("kv_query_param");
    pageSends(QJsonObject{{"msgID", 139},
                          {"SubType", 140},
                          {"Data", QJsonObject{{"data", QJsonObject{{"Channel", QJsonArray{1}},
                                                                   {"filePath", pageFolder},
                                                                   {"fileName", QJsonArray{"escaped.bin"}}}}}}});
    ASSERT_TRUE(waitFor([](const QJsonObject &m) {
        return m.value("MainType").toInt(-1) == 55
               && m.value("Data").toObject() == QJsonObject{{"Failed", QJsonArray{1}}, {"Success", QJsonArray{}}};
    }));
    EXPECT_EQ(asked, QStringList{picked + QStringLiteral("/escaped.bin")});
    EXPECT_EQ(FakeSdk::instance().count("kv_query_param"), queriesBefore);
    FakeSdk::instance().reset();
    recordCommands();

    // Camera parameter export: the query names the operator's folder and file.
    const QString exportFile = dir.filePath(QStringLiteral("cams/ipc.bin"));
    chooserAnswers << exportFile;
    pageSendsText(QJsonObject{{"message", 161121},
                              {"optType", 0},
                              {"data", QStringLiteral(R"({"filePath":"%1","fileName":""})").arg(pageFolder)}});
    ASSERT_TRUE(waitParameterQueries(1));
    const QJsonObject query =
        QJsonDocument::fromJson(QByteArray::fromStdString(FakeSdk::instance().callsOf("kv_query_param").at(0).texts.at(0)))
            .object();
    const QJsonObject inner = parse(query.value("data").toString());
    EXPECT_EQ(inner.value("filePath").toString(), dir.filePath(QStringLiteral("cams")));
    EXPECT_EQ(inner.value("fileName").toString(), QStringLiteral("ipc.bin"));
}

// A device that logs out while the operator answers a file dialog has no
// session when the dialog ends: neither the camera parameter export query nor
// the channel file export goes to it, and nothing is answered.
TEST_F(WebPage, a_device_logged_out_during_a_file_dialog_gets_no_request_when_it_ends)
{
    openResourcePage();
    const QString picked = dir.filePath(QStringLiteral("picked"));
    QDir().mkpath(picked);
    chooserAnswers << picked;
    pageSends(QJsonObject{{"msgID", 54}, {"SubType", 55}});
    ASSERT_TRUE(waitEnvelope(54, 55));
    QFile existing(picked + QStringLiteral("/cam.bin"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    settle();
    const int queriesBefore = FakeSdk::instance().count("kv_query_param");

    kvweb::setFileChooser([this](const kvweb::ChoiceRequest &) {
        device->m_connectStatus = 0;
        return dir.filePath(QStringLiteral("cams/ipc.bin"));
    });
    pageSendsText(QJsonObject{{"message", 161121},
                              {"optType", 0},
                              {"data", QStringLiteral(R"({"filePath":"%1","fileName":""})").arg(picked)}});
    // Answered at once whatever the device: once it is back the query was handled.
    pageSends(QJsonObject{{"msgID", 54}, {"SubType", 57}});
    ASSERT_TRUE(waitEnvelope(54, 57));
    device->m_connectStatus = 1;
    kvweb::setOverwriteConfirm([this](const QString &) {
        device->m_connectStatus = 0;
        return true;
    });
    pageSends(QJsonObject{{"msgID", 139},
                          {"SubType", 140},
                          {"Data", QJsonObject{{"data", QJsonObject{{"Channel", QJsonArray{0}},
                                                                   {"filePath", picked},
                                                                   {"fileName", QJsonArray{"cam.bin"}}}}}}});
    pageSends(QJsonObject{{"msgID", 54}, {"SubType", 58}});
    ASSERT_TRUE(waitEnvelope(54, 58));
    settle();
    EXPECT_EQ(FakeSdk::instance().count("kv_query_param"), queriesBefore);
    for (const QJsonObject &m : messages()) {
        EXPECT_NE(m.value("MainType").toInt(-1), 5) << QJsonDocument(m).toJson(QJsonDocument::Compact).constData();
        EXPECT_NE(m.value("MainType").toInt(-1), 55) << QJsonDocument(m).toJson(QJsonDocument::Compact).constData();
    }
    device->m_connectStatus = 1;
}

// Replacing an existing file is asked in the client's confirm box, with a
// question that names the file; Yes replaces, Cancel keeps it.
TEST_F(WebPage, replacing_a_parameter_file_is_asked_in_the_confirm_box)
{
    kvweb::setOverwriteConfirm(nullptr);
    const QString path = dir.filePath(QStringLiteral("cam 1.bin"));
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        QString shown;
        kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
            auto *box = qobject_cast<Widget_ConfirmBox *>(frame->contentWidget());
            if (!box)
                return int(ResultCancelled);
            shown = box->messageLabel()->text();
            if (yes) {
                frame->show();
                QCoreApplication::processEvents();
                frame->grab().save(kvtest::pictureDir() + QStringLiteral("/web_replace_file_question.png"));
            }
            return int(yes ? ResultConfirmed : ResultCancelled);
        });
        EXPECT_EQ(kvweb::confirmOverwrite(path), yes);
        EXPECT_EQ(shown, LoadStringFromID(3580).arg(QStringLiteral("cam 1.bin")));
        EXPECT_TRUE(shown.endsWith(QLatin1Char('?'))) << shown.toStdString();
    }
    // A long name is shortened in its middle and keeps both of its ends.
    QString shown;
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        if (auto *box = qobject_cast<Widget_ConfirmBox *>(frame->contentWidget()))
            shown = box->messageLabel()->text();
        return int(ResultCancelled);
    });
    const QString longName = QStringLiteral("channel_parameters_of_the_entrance_camera_backup_2026.bin");
    EXPECT_FALSE(kvweb::confirmOverwrite(dir.filePath(longName)));
    EXPECT_FALSE(shown.contains(longName));
    EXPECT_TRUE(shown.contains(QStringLiteral("channel_")) && shown.contains(QStringLiteral(".bin"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    kvwidgets::setDialogRunner(nullptr);
}

// An import of channel parameters, as the page runs it: the operator picks
// the file, the page asks for it to be written into two channels, the
// device gets the file's bytes and the page gets the device's answer.
TEST_F(WebPage, a_parameter_file_import_sends_the_picked_file_and_answers_the_page)
{
    openResourcePage();
    auto imports = [&] {
        int n = 0;
        for (const QJsonObject &m : messages())
            n += m.value("MainType").toInt(-1) == 55 && m.value("SubType").toInt() == 141 ? 1 : 0;
        return n;
    };
    auto importChannels = [&](const QJsonValue &channels) {
        pageSends(QJsonObject{{"msgID", 139},
                              {"SubType", 141},
                              {"Data", QJsonObject{{"data", QJsonObject{{"ChArr", channels},
                                                                       {"filePath", dir.path()},
                                                                       {"fileName", "p.bin"}}}}}});
    };
    // Before the operator picked a file: -1 for each channel, nothing sent.
    importChannels(QJsonArray{2, 3});
    ASSERT_TRUE(kvtest::waitUntil([&] { return imports() == 1; }, kWaitMs));
    EXPECT_EQ(lastOf(55, 141).value("Data").toObject(), (QJsonObject{{"Status", QJsonArray{-1, -1}}}));
    EXPECT_TRUE(session->asyncRequests.isEmpty());

    const QString picked = dir.filePath(QStringLiteral("saved/cam1.bin"));
    QDir().mkpath(dir.filePath(QStringLiteral("saved")));
    QFile file(picked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x41\x42\xff", 3));
    file.close();
    chooserAnswers << picked;
    pageSends(QJsonObject{{"msgID", 54}, {"SubType", 56}});
    ASSERT_TRUE(waitEnvelope(54, 56));
    ASSERT_EQ(lastOf(54, 56).value("Data").toObject().value("Path").toString(), picked);

    importChannels(QJsonArray{2, 3});
    ASSERT_TRUE(kvtest::waitUntil([&] { return session->asyncRequests.size() == 1; }, kWaitMs));
    const QJsonObject sent = QJsonDocument::fromJson(session->asyncRequests.at(0)).object();
    EXPECT_EQ(sent.value("msgType").toString(), QStringLiteral("setIpcParam"));
    EXPECT_EQ(sent.value("data").toObject().value("Channel").toArray(), (QJsonArray{2, 3}));
    EXPECT_EQ(sent.value("data").toObject().value("Info").toArray(), (QJsonArray{65, 66, -1}));
    ASSERT_NE(session->asyncCallback, nullptr);
    const QByteArray ok = R"({"result":"success","data":{"result":"success","Channel":[2,3]}})";
    session->asyncCallback(ok.constData(), ok.size(), session->asyncUser);
    ASSERT_TRUE(kvtest::waitUntil([&] { return imports() == 2; }, kWaitMs));
    EXPECT_EQ(lastOf(55, 141).value("Data").toObject().value("result").toString(), QStringLiteral("success"));
    EXPECT_EQ(lastOf(55, 141).value("Data").toObject().value("Channel").toArray(), (QJsonArray{2, 3}));
    EXPECT_TRUE(kvtest::waitUntil([&] { return session->asyncStops.size() == 1; }, kWaitMs));

    // A device that refuses leaves -1 for each channel.
    importChannels(QJsonArray{1});
    ASSERT_TRUE(kvtest::waitUntil([&] { return session->asyncRequests.size() == 2; }, kWaitMs));
    const QByteArray refused = R"({"result":"failed","data":{"result":"failed"}})";
    session->asyncCallback(refused.constData(), refused.size(), session->asyncUser);
    ASSERT_TRUE(kvtest::waitUntil([&] { return imports() == 3; }, kWaitMs));
    EXPECT_EQ(lastOf(55, 141).value("Data").toObject(), (QJsonObject{{"Status", QJsonArray{-1}}}));

    // The picked file gone by the time of the import: still one answer, nothing sent.
    ASSERT_TRUE(QFile::remove(picked));
    importChannels(QJsonArray{4, 5});
    ASSERT_TRUE(kvtest::waitUntil([&] { return imports() == 4; }, kWaitMs));
    EXPECT_EQ(lastOf(55, 141).value("Data").toObject(), (QJsonObject{{"Status", QJsonArray{-1, -1}}}));
    EXPECT_EQ(session->asyncRequests.size(), 2);
}

TEST_F(WebPage, parameter_file_choices_answer_the_page_and_move_the_shared_start_folder)
{
    openResourcePage();
    const QString folder = dir.filePath(QStringLiteral("backups"));
    const QString file = dir.filePath(QStringLiteral("saved/cam.cfg"));
    QDir().mkpath(folder);
    QDir().mkpath(dir.filePath(QStringLiteral("saved")));
    struct Case {
        int subType;
        QString answer;  // the operator's choice; empty: cancelled
        bool dialog;     // a dialog is shown
        kvweb::Choice kind;
        int code;
        QString startAfter; // the shared start folder afterwards
    };
    const QString start = dir.path();
    const Case cases[] = {
        {55, folder, true, kvweb::Choice::Folder, 0, folder},
        {56, file, true, kvweb::Choice::ExistingFile, 0, dir.filePath(QStringLiteral("saved"))},
        {55, QString(), true, kvweb::Choice::Folder, 1, dir.filePath(QStringLiteral("saved"))},
        {57, folder, false, kvweb::Choice::Folder, 1, dir.filePath(QStringLiteral("saved"))},
    };
    QString startBefore = start;
    for (const Case &c : cases) {
        choices.clear();
        chooserAnswers = QStringList{c.answer};
        auto replies = [&] {
            int n = 0;
            for (const QJsonObject &m : messages())
                n += m.value("MainType").toInt(-1) == 54 && m.value("SubType").toInt() == c.subType ? 1 : 0;
            return n;
        };
        const int before = replies();
        pageSends(QJsonObject{{"msgID", 54}, {"SubType", c.subType}});
        ASSERT_TRUE(kvtest::waitUntil([&] { return replies() > before; }, kWaitMs)) << c.subType;
        const QJsonObject data = lastOf(54, unsigned(c.subType)).value("Data").toObject();
        EXPECT_EQ(data.value("Code").toInt(-1), c.code) << c.subType;
        EXPECT_EQ(data.value("Path").toString(), c.code == 0 ? c.answer : QString()) << c.subType;
        ASSERT_EQ(choices.size(), c.dialog ? 1 : 0) << c.subType;
        if (c.dialog) {
            EXPECT_EQ(choices.at(0).kind, c.kind) << c.subType;
            EXPECT_EQ(choices.at(0).startFolder, startBefore) << c.subType;
        }
        EXPECT_EQ(Model_ServiceLocator::s_bcurPath, c.startAfter) << c.subType;
        startBefore = Model_ServiceLocator::s_bcurPath;
    }

    // A camera parameter export opens its dialog in the folder the page
    // names; text that is not JSON shows no dialog and sends nothing.
    choices.clear();
    chooserAnswers = QStringList{dir.filePath(QStringLiteral("backups/ipc.bin"))};
    pageSendsText(QJsonObject{{"message", 161121}, {"optType", 0}, {"data", QStringLiteral("{not json")}});
    pageSendsText(QJsonObject{{"message", 161121},
                              {"optType", 0},
                              {"data", QStringLiteral(R"({"filePath":"%1","fileName":""})").arg(folder)}});
    ASSERT_TRUE(waitParameterQueries(1));
    ASSERT_EQ(choices.size(), 1);
    EXPECT_EQ(choices.at(0).kind, kvweb::Choice::SaveFile);
    EXPECT_EQ(choices.at(0).startFolder, folder);

    // A channel file request of another kind gets no answer; a refused
    // export (no channel list) is answered.
    pageSends(QJsonObject{{"msgID", 139}, {"SubType", 142}, {"Data", QJsonObject{}}});
    pageSends(QJsonObject{{"msgID", 139}, {"SubType", 140}, {"Data", QJsonObject{{"data", QJsonObject{}}}}});
    ASSERT_TRUE(waitEnvelope(55, 140));
    EXPECT_TRUE(lastOf(55, 142).isEmpty());
}

// The page's side of the channel as the pages use it: messages by number,
// texts in the forms the page scripts read.
TEST_F(WebPage, the_bridge_reads_page_messages_by_number_and_sends_the_texts_the_page_reads)
{
    openResourcePage();
    kvWebView *bridge = window->bridgePage();
    // The window's own upgrade check is not what is looked at here.
    QObject::disconnect(bridge, SIGNAL(upgradeWebReq()), window.get(), nullptr);
    QSignalSpy loaded(bridge, &kvWebView::pageLoadFinished);
    QSignalSpy urls(bridge, &kvWebView::openNewUrl);
    QSignalSpy upgrades(bridge, &kvWebView::upgradeWebReq);
    QSignalSpy maintenance(bridge, &kvWebView::remoteTestSig);
    QSignalSpy login(bridge, &kvWebView::sendLoginRsp);
    QSignalSpy texts(bridge, &kvWebView::recvMsg);
    QObject::disconnect(bridge, SIGNAL(recvMsg(QString)), window.get(), nullptr);

    pageRuns(QStringLiteral("send({msgID: 3})"));                  // no Url: an empty address
    pageRuns(QStringLiteral("send({msgID: 3, Url: null})"));       // null: nothing
    pageRuns(QStringLiteral("send({msgID: '3'})"));                // a string reads as 0
    pageRuns(QStringLiteral("window.bridge.recvJsonData('[1]')")); // not an object: 0 too
    pageRuns(QStringLiteral("send({msgID: 110})"));                // unknown: ignored
    pageRuns(QStringLiteral("send({msgID: 105})"));                // the automatic upgrade only
    pageRuns(QStringLiteral("window.bridge.recvFromWebEncode(btoa('{\"message\":7}'))"));
    pageRuns(QStringLiteral("send({msgID: 1})")); // the last: every earlier one has arrived
    ASSERT_TRUE(kvtest::waitUntil([&] { return !login.isEmpty(); }, kWaitMs));
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(urls.at(0).at(0).toString(), QString());
    EXPECT_EQ(loaded.size(), 2);
    EXPECT_EQ(upgrades.size(), 1);
    EXPECT_TRUE(maintenance.isEmpty());
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.at(0).at(0).toString(), QStringLiteral("{\"message\":7}"));
    EXPECT_EQ(bridge->context()->lastRecvText(), QStringLiteral("{\"message\":7}"));

    // Client to page: compact JSON with its line feed, indented JSON, Base64.
    bridge->sendMsg(Json::Value());
    bridge->sendQtJsonToWeb(QJsonObject());
    bridge->sendDataEncode("abc", 3);
    QJsonArray got;
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            got = received();
            return !got.isEmpty() && got.last().toObject().value("kind").toString() == QStringLiteral("enc");
        },
        kWaitMs));
    ASSERT_GE(got.size(), 3);
    auto entry = [&](int fromEnd) { return got.at(got.size() - fromEnd).toObject(); };
    EXPECT_EQ(entry(3).value("kind").toString(), QStringLiteral("raw"));
    EXPECT_EQ(entry(3).value("text").toString(), QStringLiteral("null\n"));
    EXPECT_EQ(entry(2).value("kind").toString(), QStringLiteral("json"));
    EXPECT_EQ(entry(2).value("text").toString(), QStringLiteral("{\n}\n"));
    EXPECT_EQ(entry(1).value("text").toString(), QStringLiteral("YWJj"));

    // A reload stops the live picture first; other actions do not.
    QStringList order;
    QObject::connect(bridge, &kvWebView::closeVideo, [&] { order << QStringLiteral("close"); });
    QObject::connect(bridge, &QWebEnginePage::loadStarted, [&] { order << QStringLiteral("load"); });
    bridge->triggerAction(QWebEnginePage::SelectAll);
    EXPECT_TRUE(order.isEmpty());
    bridge->triggerAction(QWebEnginePage::Reload);
    ASSERT_TRUE(kvtest::waitUntil([&] { return order.contains(QStringLiteral("load")); }, kPageWaitMs));
    EXPECT_EQ(order.value(0), QStringLiteral("close"));
    EXPECT_EQ(order.count(QStringLiteral("close")), 1);
}

TEST_F(WebPage, the_page_is_reported_loaded_only_once_it_loaded_and_opened_the_channel)
{
    QWebEngineProfile profile;
    kvWebView view(&profile);
    QSignalSpy loaded(&view, &kvWebView::pageLoadFinished);
    view.context()->recvJsonData(QStringLiteral(R"({"msgID":0})"));
    EXPECT_TRUE(view.pageReady());
    EXPECT_TRUE(loaded.isEmpty()); // no load has finished yet
    view.webLoadFinished(false);
    view.initView();
    EXPECT_TRUE(loaded.isEmpty());
    view.webLoadFinished(true);
    EXPECT_TRUE(loaded.isEmpty()); // a finished load alone says nothing
    view.initView();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_TRUE(loaded.at(0).at(0).toBool());
    view.context()->recvJsonData(QStringLiteral(R"({"msgID":0})"));
    EXPECT_EQ(loaded.size(), 2); // each message 0 after a good load
}

TEST_F(WebPage, the_live_picture_reaches_a_client_with_the_token)
{
    openResourcePage();
    pageSends(QJsonObject{{"msgID", 1}}); // the login reply gives the channel count
    ASSERT_TRUE(waitEnvelope(0, 101));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(window->pictureServer()->port()));
    ASSERT_TRUE(kvtest::waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }, kWaitMs));
    client.write(QStringLiteral("GET /%1/action?ch=2,streamType=0,w=300,h=250,t=1,end HTTP/1.1\r\n\r\n")
                     .arg(window->pictureServer()->token())
                     .toLatin1());
    ASSERT_TRUE(kvtest::waitUntil([&] { return session->previews.size() == 1; }, kWaitMs));
    const QJsonObject request = QJsonDocument::fromJson(session->previews.at(0)).object();
    EXPECT_EQ(request.value("channel").toInt(), 2);
    EXPECT_EQ(request.value("stream type").toString(), QStringLiteral("main stream")); // no ability object
    EXPECT_EQ(window->streamChannel(), 2);

    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    struct {
        const uint8_t *bmp;
        int32_t size;
        uint64_t time;
        uint8_t reserved[64];
    } info{reinterpret_cast<const uint8_t *>(jpeg.constData()), int32_t(jpeg.size()), 1710000000123ull, {}};
    QTest::qWait(kvWebPage::kPictureGapMs + 20); // past the shared picture gap of an earlier test
    reinterpret_cast<void (*)(void *, void *)>(session->pictureCallback)(&info, &session->record);
    QByteArray stream;
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            stream += client.readAll();
            return stream.count("--ThisRandomString\r\n") >= 2;
        },
        kWaitMs));
    EXPECT_TRUE(waitFor([](const QJsonObject &m) {
        return m.value("msgID").toInt(-1) == 2
               && parse(m.value("data").toString()).value("timestamp").toString() == QStringLiteral("1710000000123");
    }));
    // The page's stop ends the preview.
    pageSends(QJsonObject{{"msgID", 2}});
    ASSERT_TRUE(kvtest::waitUntil([&] { return session->stoppedPreviews.size() == 1; }, kWaitMs));
    EXPECT_EQ(window->previewHandle(), nullptr);
    // The page-switch hook starts the last channel again and stops it.
    window->startOrstopStream(false);
    ASSERT_EQ(session->previews.size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(session->previews.at(1)).object().value("channel").toInt(), 2);
    EXPECT_NE(window->previewHandle(), nullptr);
    window->startOrstopStream(true);
    EXPECT_EQ(session->stoppedPreviews.size(), 2);
    EXPECT_EQ(window->previewHandle(), nullptr);
}

// The device's session replaced by a new one through its own logins on the
// fake device library (Edit Device and Save; a refused login, then the
// operator's next edit): the page's picture ends with the old session,
// starts nothing while it waits, also when the page asks for it again, and
// plays the channel it showed again on the new session; a logout for good
// ends it.
TEST_F(WebPage, the_pages_picture_plays_again_on_the_devices_new_session)
{
    kvtest::FakeLogins logins;
    struct Start {
        int channel;
        void *device;
    };
    QList<Start> starts;
    FakeSdk::instance().script("kv_start_preview", [&](FakeCall &call) {
        auto *p = static_cast<_preview_param_ *>(call.pointers.at(0));
        starts << Start{QJsonDocument::fromJson(QByteArray(p->json)).object().value("channel").toInt(-1), p->device};
        return std::intptr_t(0x900 + starts.size());
    });
    makeDevice();
    session = nullptr; // the device's logins replace the scripted session
    device->ResetLoginCurDev();
    settle();
    logins.report("success");
    ASSERT_TRUE(device->isLoggedIn());
    window = std::make_unique<kvWebPage>(nullptr);
    window->setDev(device.get());
    window->startPage(0, QStringLiteral("no such edition"), QStringLiteral("VIE"), -1);
    ASSERT_NE(window->bridgePage(), nullptr);
    window->show();
    ASSERT_TRUE(waitFor([](const QJsonObject &m) { return m.value("msgID").toInt(-1) == 0; }, kPageWaitMs));
    pageSends(QJsonObject{{"msgID", 1}}); // the login reply gives the channel count
    ASSERT_TRUE(waitEnvelope(0, 101));
    struct Case {
        const char *what;
        bool refusedFirst;
        bool forGood;
    };
    for (const Case c : {Case{"Edit Device and Save", false, false}, Case{"a wrong password, then the right one", true, false},
                         Case{"a logout for good", false, true}}) {
        SCOPED_TRACE(c.what);
        window->startStream(2, 0);
        ASSERT_NE(window->previewHandle(), nullptr);
        const int before = starts.size();
        ASSERT_EQ(starts.last().channel, 2);
        const auto waits = [&] {
            EXPECT_EQ(window->previewHandle(), nullptr);
            EXPECT_TRUE(window->waitsForSession());
            window->startStream(2, 0); // the page asks for its picture again
            EXPECT_EQ(starts.size(), before) << "nothing starts before the new session is logged in";
        };
        if (c.forGood) {
            device->logout(false, true, true, true);
            settle();
            EXPECT_EQ(window->previewHandle(), nullptr);
            EXPECT_FALSE(window->waitsForSession());
            device->login(false, true, QString());
            logins.report("success");
            EXPECT_EQ(starts.size(), before) << "a picture let go of does not start";
            continue;
        }
        device->ResetLoginCurDev();
        settle();
        waits();
        if (c.refusedFirst) {
            logins.report("user or password error");
            EXPECT_FALSE(device->isLoggedIn());
            waits();
            device->ResetLoginCurDev();
            settle();
            waits();
        }
        logins.report("success");
        ASSERT_TRUE(device->isLoggedIn());
        ASSERT_EQ(starts.size(), before + 1);
        EXPECT_EQ(starts.last().channel, 2) << "the channel the page showed";
        EXPECT_EQ(starts.last().device, logins.lastSession());
        EXPECT_NE(window->previewHandle(), nullptr);
        window->startOrstopStream(true);
    }
    closePageAndLogOut();
}

// A device off line when its session is replaced (Edit Device and Save to
// mend its address): the page's picture, its upgrade and its remote test
// end with that session, stopped on it; the picture plays again on the new
// session, and the operator is told that the upgrade and the test stopped.
TEST_F(WebPage, an_off_line_devices_page_plays_again_on_the_new_session_and_tells_its_upgrade_ended)
{
    kvtest::OwnMessageHelper messages;
    kvtest::FakeLogins logins;
    QList<int> starts;
    FakeSdk::instance().script("kv_start_preview", [&](FakeCall &call) {
        auto *p = static_cast<_preview_param_ *>(call.pointers.at(0));
        starts << QJsonDocument::fromJson(QByteArray(p->json)).object().value("channel").toInt(-1);
        return std::intptr_t(0x900 + starts.size());
    });
    openResourcePage();
    pageSends(QJsonObject{{"msgID", 1}});
    ASSERT_TRUE(waitEnvelope(0, 101));
    window->startStream(2, 0);
    void *const picture = window->previewHandle();
    ASSERT_NE(picture, nullptr);
    pageSends(QJsonObject{{"msgID", 41}, {"SubType", 301}, {"Data", QJsonObject{}}});
    ASSERT_TRUE(kvtest::waitUntil([&] { return session->remoteTests.size() == 1; }, kWaitMs));
    const QString firmware = dir.filePath(QStringLiteral("fw.sw"));
    chooserAnswers << firmware;
    pageSends(QJsonObject{{"msgID", 36}, {"SubType", 37}});
    ASSERT_TRUE(waitEnvelope(6, 37));
    pageSends(QJsonObject{{"msgID", 36},
                          {"SubType", 38},
                          {"Data", QJsonObject{{"FilePath", firmware}, {"Channelmask", 1}, {"Filetype", 5}}}});
    ASSERT_TRUE(kvtest::waitUntil([&] { return session->upgrades.size() == 1; }, kWaitMs));
    kvtest::takeShownMessage(messages);

    device->m_connectStatus = 2; // the device stopped answering
    ASSERT_FALSE(device->isOnlineDev());
    // What the ending session was asked to stop, read while it still exists.
    QList<void *> previewStops;
    int testStops = -1;
    int upgradeStops = -1;
    // Read at the first logout only: the session is destroyed after it, and
    // the test's last logout tells again.
    ScriptedSession *ending = session;
    QObject probe;
    QObject::connect(device.get(), &DeviceIteminfo::DevLogout, &probe, [&] {
        if (!ending)
            return;
        previewStops = ending->stoppedPreviews;
        testStops = ending->remoteTestStops;
        upgradeStops = ending->upgradeStops;
        ending = nullptr;
    });
    session = nullptr; // the logout ends it
    device->ResetLoginCurDev();
    settle();
    EXPECT_EQ(previewStops, QList<void *>{picture});
    EXPECT_EQ(testStops, 1);
    EXPECT_EQ(upgradeStops, 1);
    EXPECT_EQ(window->previewHandle(), nullptr);
    EXPECT_TRUE(window->waitsForSession());
    EXPECT_EQ(kvtest::takeShownMessage(messages), LoadStringFromID(4524));

    logins.report("success");
    ASSERT_TRUE(device->isLoggedIn());
    ASSERT_EQ(starts, QList<int>{2}) << "the channel the page showed, on the new session";
    EXPECT_NE(window->previewHandle(), nullptr);
    window->startOrstopStream(true);
    closePageAndLogOut();
}

// An upgrade that ended (done, refused, its connection gone) is let go when
// its last status reaches the page, where the window kept its handle: the
// device's next logout (Edit Device and Save) stopped it again and told the
// operator that it stopped and should be started again (4524), and a Stop
// from the page answered as if one were running. Statuses of an upgrade
// still under way keep it.
TEST_F(WebPage, an_upgrade_is_let_go_when_it_ends_and_its_logout_tells_nothing)
{
    struct Case {
        const char *report;
        bool ends;
    };
    const Case cases[] = {
        {R"({"status":"upgrade ok"})", true},
        {R"({"status":"upgrade close"})", true},
        {R"({"status":"invalid file"})", true},
        {R"({"status":"version same"})", true},
        {R"({"status":"unknown error"})", true},
        {R"({"percent":40,"status":"percent"})", false},
        {R"({"status":"write flash progress"})", false},
        {R"({"channel":2,"status":"ipc upgrade success"})", false},
        {R"({"status":"upgrading"})", false},
    };
    kvtest::FakeLogins logins;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.report);
        kvtest::OwnMessageHelper notices;
        openResourcePage();
        const QString firmware = dir.filePath(QStringLiteral("fw.sw"));
        chooserAnswers << firmware;
        pageSends(QJsonObject{{"msgID", 36}, {"SubType", 37}});
        ASSERT_TRUE(waitEnvelope(6, 37));
        pageSends(QJsonObject{{"msgID", 36}, {"SubType", 38}, {"Data", QJsonObject{{"FilePath", firmware}}}});
        ASSERT_TRUE(kvtest::waitUntil([&] { return session->upgrades.size() == 1; }, kWaitMs));
        QCoreApplication::postEvent(window.get(), new QDevDataEvent(kvevent::UpgradeProgress, c.report, nullptr));
        ASSERT_TRUE(waitFor([](const QJsonObject &m) {
            return devicepages::isEnvelope(m, 6, 38) && m.value("Data").toObject().contains("status");
        }));
        EXPECT_EQ(session->upgradeStops, c.ends ? 1 : 0);
        if (c.ends) {
            // The page's Stop finds none running ...
            pageSends(QJsonObject{{"msgID", 36}, {"SubType", 39}});
            ASSERT_TRUE(waitFor([](const QJsonObject &m) {
                return devicepages::isEnvelope(m, 6, 39) && m.value("Data").toObject().value("Code").toInt(-1) == 3;
            }));
            EXPECT_EQ(session->upgradeStops, 1);
            // ... and a new session of the device tells of none.
            kvtest::takeShownMessage(notices);
            session = nullptr; // the logout ends it
            device->ResetLoginCurDev();
            settle();
            EXPECT_NE(kvtest::takeShownMessage(notices), LoadStringFromID(4524));
        }
        closePageAndLogOut();
        session = nullptr;
        device.reset();
    }
}

TEST_F(WebPage, status_reports_reach_the_page_after_its_login_reply)
{
    openResourcePage();
    QByteArray report(228 * 4, '\0');
    report[0] = char(228);
    report[8 + 8] = 'A';
    emit device->AlarmRptSgl(611, report.data(), UINT(report.size()));
    pageSends(QJsonObject{{"msgID", 1}});
    ASSERT_TRUE(waitEnvelope(0, 101));
    EXPECT_TRUE(lastOf(3, 611).isEmpty()); // before the login reply: dropped
    emit device->AlarmRptSgl(611, report.data(), UINT(report.size()));
    emit device->AlarmRptSgl(213, report.data(), UINT(report.size()));
    ASSERT_TRUE(waitEnvelope(3, 611));
    const QJsonArray channels = lastOf(3, 611).value("Data").toArray();
    ASSERT_EQ(channels.size(), 4);
    EXPECT_EQ(channels.at(0).toObject().value("CurChnName").toString(), QStringLiteral("A"));
    EXPECT_TRUE(lastOf(3, 213).isEmpty());
    // An asynchronous JSON request: one at a time, answered on the library's thread.
    pageSends(QJsonObject{{"msgID", 138}, {"Data", QJsonObject{{"param", QJsonObject{{"cmd", "x"}}}}}});
    ASSERT_TRUE(kvtest::waitUntil([&] { return session->asyncRequests.size() == 1; }, kWaitMs));
    // The answer comes on the library's thread.
    std::thread library([this] { session->asyncCallback(R"({"answer":1})", 12, session->asyncUser); });
    library.join();
    ASSERT_TRUE(waitEnvelope(19, 0));
    EXPECT_EQ(lastOf(19, 0).value("Data").toObject().value("answer").toInt(), 1);
    pageSends(QJsonObject{{"msgID", 138}, {"Data", QJsonObject{{"param", QJsonObject{{"cmd", "y"}}}}}});
    ASSERT_TRUE(kvtest::waitUntil([&] { return session->asyncRequests.size() == 2; }, kWaitMs));
    EXPECT_EQ(session->asyncStops.size(), 1);
    // The whole device logs out (channel -1): the window's sessions stop; one channel's logout stops nothing.
    pageSends(QJsonObject{{"msgID", 41}, {"SubType", 301}, {"Data", QJsonObject{}}});
    ASSERT_TRUE(kvtest::waitUntil([&] { return session->remoteTests.size() == 1; }, kWaitMs));
    emit device->DevLogout(61, 0);
    EXPECT_EQ(session->remoteTestStops, 0);
    emit device->DevLogout(61, -1);
    EXPECT_EQ(session->remoteTestStops, 1);
}

TEST_F(WebPage, an_asynchronous_answer_after_the_window_is_gone_is_dropped)
{
    makeDevice();
    window = std::make_unique<kvWebPage>(nullptr);
    window->setDev(device.get());
    window->remoteTest(QJsonObject{{"msgID", 138}, {"Data", QJsonObject{{"param", QJsonObject{{"cmd", "x"}}}}}});
    ASSERT_EQ(session->asyncRequests.size(), 1);
    ASSERT_NE(session->asyncCallback, nullptr);
    // Offline, the window cannot stop its request when it goes.
    device->m_connectStatus = 0;
    void *user = session->asyncUser;
    window.reset();
    EXPECT_TRUE(session->asyncStops.isEmpty());
    std::thread library([this, user] { session->asyncCallback(R"({"late":1})", 10, user); });
    library.join();
    QCoreApplication::processEvents();
    // A live window still gets its answers through the same callback.
    device->m_connectStatus = 1;
    window = std::make_unique<kvWebPage>(nullptr);
    window->setDev(device.get());
    window->remoteTest(QJsonObject{{"msgID", 138}, {"Data", QJsonObject{{"param", QJsonObject{{"cmd", "y"}}}}}});
    ASSERT_EQ(session->asyncRequests.size(), 2);
    int answers = 0;
    QObject::connect(window.get(), &kvWebPage::sendSyncJson, window.get(), [&answers](QDevDataEvent *e) {
        ++answers;
        delete e;
    }, Qt::DirectConnection);
    session->asyncCallback(R"({"on":1})", 8, session->asyncUser);
    EXPECT_EQ(answers, 1);
}

TEST_F(WebPage, an_asynchronous_answer_that_is_empty_sends_nothing_and_one_that_is_not_json_sends_data_null)
{
    openResourcePage();
    pageSends(QJsonObject{{"msgID", 138}, {"Data", QJsonObject{{"param", QJsonObject{{"cmd", "x"}}}}}});
    ASSERT_TRUE(kvtest::waitUntil([&] { return session->asyncRequests.size() == 1; }, kWaitMs));
    const auto answersToPage = [this] {
        QList<QJsonObject> out;
        for (const QJsonObject &m : messages())
            if (m.contains("MainType") && m.value("MainType").toInt() == 19 && m.value("SubType").toInt() == 0)
                out << m;
        return out;
    };
    // Answers arrive in order: had the empty one been sent, it would come first.
    const char notJson[] = "not json";
    const char cutShort[] = R"({"answer":1,)";
    std::thread library([&] {
        session->asyncCallback("", 0, session->asyncUser);
        session->asyncCallback(notJson, int(sizeof notJson - 1), session->asyncUser);
        session->asyncCallback(cutShort, int(sizeof cutShort - 1), session->asyncUser);
    });
    library.join();
    ASSERT_TRUE(kvtest::waitUntil([&] { return answersToPage().size() >= 2; }, kWaitMs));
    const QList<QJsonObject> answers = answersToPage();
    ASSERT_EQ(answers.size(), 2);
    // A text that does not parse, whole or cut short, reaches the page as null, never as a part of an object.
    for (const QJsonObject &m : answers) {
        EXPECT_TRUE(m.contains("Data"));
        EXPECT_TRUE(m.value("Data").isNull()) << QJsonDocument(m).toJson(QJsonDocument::Compact).toStdString();
    }
}

TEST_F(WebPage, connection_states_follow_the_login_reply_and_the_size_is_told)
{
    openResourcePage();
    emit device->webConnectstatus(5); // before the login reply: nothing
    window->resize(800, 600);
    ASSERT_TRUE(waitFor([](const QJsonObject &m) {
        return m.value("MainType").toInt(-1) == 57
               && QJsonDocument(m.value("Data").toObject()).toJson(QJsonDocument::Compact)
                      == QByteArray(R"({"Code":0,"height":600,"width":800})");
    }));
    EXPECT_TRUE(lastOf(0, 104).isEmpty());
    emit device->webConnectstatus(1); // logged in: the reply goes at once
    ASSERT_TRUE(waitEnvelope(0, 101));
    const std::pair<int, unsigned> states[] = {{5, 104}, {2, 2}, {12, 113}};
    for (const auto &st : states) {
        emit device->webConnectstatus(st.first);
        ASSERT_TRUE(waitEnvelope(0, st.second)) << st.first;
        EXPECT_FALSE(lastOf(0, st.second).contains("Data"));
    }
    emit device->webConnectstatus(4); // "user logined": never a message
    emit device->webConnectstatus(5);
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            int n = 0;
            for (const QJsonObject &m : messages())
                n += m.value("MainType").toInt(-1) == 0 && m.value("SubType").toInt() == 104;
            return n == 2;
        },
        kWaitMs));
    for (const QJsonObject &m : messages())
        EXPECT_FALSE(m.value("MainType").toInt(-1) == 0 && m.value("SubType").toInt() == 4);
}

TEST_F(WebPage, a_page_that_never_asks_for_its_login_is_given_up_and_can_start_again)
{
    openResourcePage();
    EXPECT_TRUE(window->started());
    EXPECT_TRUE(waitShown);
    window->startPage(0, QString(), QStringLiteral("ENU"), -1); // running: nothing
    kvWebView *first = window->bridgePage();
    // The two-minute wait, shortened.
    QTimer *wait = nullptr;
    for (QTimer *t : window->findChildren<QTimer *>())
        if (t->interval() == kvWebPage::kLoadTimeoutMs)
            wait = t;
    ASSERT_NE(wait, nullptr);
    wait->start(10);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !window->started(); }, kWaitMs));
    EXPECT_FALSE(waitShown);
    window->startPage(0, QString(), QStringLiteral("ENU"), 7);
    EXPECT_TRUE(window->started());
    EXPECT_NE(window->bridgePage(), first);
    EXPECT_EQ(window->clientType(), 7);
    EXPECT_EQ(wait->interval(), kvWebPage::kLoadTimeoutMs);
}

// ---- device-server mode --------------------------------------------------------------------------

class DevicePeer {
public:
    explicit DevicePeer(const QString &log, const QStringList &extra = QStringList())
    {
        m_proc.setProgram(kvtest::systemPython());
        m_proc.setArguments(QStringList{kvtest::sourceDir() + QStringLiteral("/devsim/http_peers.py"),
                                        QStringLiteral("device"), QStringLiteral("--web-ui"), QStringLiteral("--log"),
                                        log}
                            + extra);
        m_proc.start();
        m_port = quint16(kvtest::readFirstLine(m_proc, kWaitMs).toUInt());
    }
    ~DevicePeer()
    {
        m_proc.kill();
        m_proc.waitForFinished(kvtest::deadlineMs(kWaitMs));
    }
    quint16 port() const { return m_port; }

private:
    QProcess m_proc;
    quint16 m_port = 0;
};

QList<QJsonObject> peerLog(const QString &path)
{
    QList<QJsonObject> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

// Cookies the page's scripts could read would hand the device session to any
// script the device interface runs: they are HTTP-only. A device at an IPv6
// address gets them too: set under the bare address, the engine dropped
// all three and the device's page got none.
TEST_F(WebPage, the_device_server_gets_the_session_as_three_http_only_cookies)
{
    std::unique_ptr<DevicePeer> peer;
    QString log;
    for (const char *host : {"127.0.0.1", "::1"}) {
        SCOPED_TRACE(host);
        window.reset();
        peer.reset();
        log = dir.filePath(QStringLiteral("peer-%1.log").arg(host[0] == ':' ? 6 : 4));
        peer = std::make_unique<DevicePeer>(log, QStringList{QStringLiteral("--bind"), QLatin1String(host)});
        ASSERT_GT(peer->port(), 0);
        openDeviceServerPage(0, peer->port(), QStringLiteral("VIE"), QLatin1String(host));
        window->show();
        EXPECT_EQ(window->bridgePage(), nullptr);
        ASSERT_TRUE(kvtest::waitUntil(
            [&] {
                for (const QJsonObject &e : peerLog(log))
                    if (e.value("path").toString() == QStringLiteral("/?vms=1"))
                        return true;
                return false;
            },
            kPageWaitMs));
        QString cookie;
        for (const QJsonObject &e : peerLog(log))
            if (e.value("path").toString() == QStringLiteral("/?vms=1"))
                cookie = e.value("cookie").toString();
        EXPECT_TRUE(cookie.contains(QStringLiteral("session=5f2c1e9d"))) << cookie.toStdString();
        EXPECT_TRUE(cookie.contains(QStringLiteral("token=tok-81af"))) << cookie.toStdString();
        EXPECT_TRUE(cookie.contains(QStringLiteral("lg=VIE"))) << cookie.toStdString();
        ASSERT_TRUE(kvtest::waitUntil([&] { return window->cookies().size() >= 3; }, kWaitMs));
        for (const QNetworkCookie &c : window->cookies()) {
            EXPECT_TRUE(c.isHttpOnly()) << c.name().toStdString();
            EXPECT_FALSE(c.isSecure()) << c.name().toStdString();
            const qint64 lifeSecs = QDateTime::currentDateTime().secsTo(c.expirationDate());
            EXPECT_GT(lifeSecs, 23 * 3600) << c.name().toStdString();
            EXPECT_LE(lifeSecs, 24 * 3600) << c.name().toStdString();
        }
    }
    // The page's scripts cannot read the session.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return window->view()->page()->title() == QStringLiteral("Device web interface"); }, kPageWaitMs));
    auto seen = std::make_shared<QString>(QStringLiteral("unset"));
    window->view()->page()->runJavaScript(QStringLiteral("document.cookie"),
                                          [seen](const QVariant &v) { *seen = v.toString(); });
    ASSERT_TRUE(kvtest::waitUntil([&] { return *seen != QStringLiteral("unset"); }, kWaitMs));
    EXPECT_FALSE(seen->contains(QStringLiteral("5f2c1e9d"))) << seen->toStdString();
    EXPECT_FALSE(seen->contains(QStringLiteral("tok-81af"))) << seen->toStdString();
    // A download goes into the folder the operator picks, under its own name.
    const QString folder = dir.filePath(QStringLiteral("downloads"));
    QDir().mkpath(folder);
    chooserAnswers << folder;
    window->view()->page()->runJavaScript(QStringLiteral("document.getElementById('download').click()"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return QFileInfo(folder + QStringLiteral("/fw.bin")).size() == 512; },
                                  kPageWaitMs));
    savePicture(QStringLiteral("web_page_device_server.png"));
}

// The device interface's page, with its navigation decision open to the test.
class NavigationPage : public KvWebEnginePageNoSslErr {
public:
    using KvWebEnginePageNoSslErr::KvWebEnginePageNoSslErr;
    bool decide(const QString &url, NavigationType type)
    {
        return acceptNavigationRequest(QUrl(url), type, true);
    }
    // The same on a page made elsewhere (never cast to this class: it is not one).
    static bool decideOn(KvWebEnginePageNoSslErr &page, const QString &url, NavigationType type)
    {
        return (page.*&NavigationPage::acceptNavigationRequest)(QUrl(url), type, true);
    }
};

TEST_F(WebPage, clicked_links_go_to_the_desktop_only_as_web_addresses)
{
    QWebEngineProfile profile;
    struct Case {
        const char *hovered;
        const char *url;
        QWebEnginePage::NavigationType type;
        bool loadsInside;
        bool opened;
    };
    const Case cases[] = {
        {"http://192.0.2.9/help", "http://192.0.2.9/help", QWebEnginePage::NavigationTypeLinkClicked, false, true},
        {"file:///etc/hosts", "file:///etc/hosts", QWebEnginePage::NavigationTypeLinkClicked, false, false},
        {"", "http://192.0.2.9/next", QWebEnginePage::NavigationTypeLinkClicked, true, false}, // started by a script
        {"http://192.0.2.9/help", "http://192.0.2.9/form", QWebEnginePage::NavigationTypeFormSubmitted, true, false},
        {"", "http://192.0.2.9/", QWebEnginePage::NavigationTypeTyped, true, false},
    };
    for (const Case &c : cases) {
        opened.clear();
        NavigationPage page(&profile);
        emit page.linkHovered(QString::fromLatin1(c.hovered));
        EXPECT_EQ(page.decide(QString::fromLatin1(c.url), c.type), c.loadsInside) << c.url;
        EXPECT_EQ(opened.size(), c.opened ? 1 : 0) << c.url;
    }
    // A page made for a new tab hands its first clicked link to the desktop
    // (a web address only) and its hidden view goes.
    QWidget holder;
    KvWebEngineView view(&holder);
    view.setPage(new KvWebEnginePageNoSslErr(&profile, &view));
    // The view's own protected call, reached without casting it to a class it is not.
    struct TabView : KvWebEngineView {
        static QWebEngineView *open(KvWebEngineView &v, QWebEnginePage::WebWindowType type)
        {
            return (v.*&TabView::createWindow)(type);
        }
    };
    QPointer<QWebEngineView> tab = TabView::open(view, QWebEnginePage::WebBrowserTab);
    ASSERT_TRUE(tab);
    EXPECT_EQ(TabView::open(view, QWebEnginePage::WebBrowserWindow), nullptr);
    EXPECT_EQ(tab->objectName(), QStringLiteral("NewSubWebView"));
    auto *tabPage = qobject_cast<KvWebEnginePageNoSslErr *>(tab->page());
    ASSERT_NE(tabPage, nullptr);
    opened.clear();
    EXPECT_FALSE(NavigationPage::decideOn(*tabPage, QStringLiteral("file:///etc/passwd"),
                                          QWebEnginePage::NavigationTypeLinkClicked));
    EXPECT_TRUE(opened.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tab.isNull());
}

TEST_F(WebPage, a_device_server_whose_certificate_does_not_verify_is_not_shown)
{
    const QString log = dir.filePath(QStringLiteral("tls-peer.log"));
    DevicePeer peer(log, {QStringLiteral("--self-signed")});
    ASSERT_GT(peer.port(), 0);
    openDeviceServerPage(1, peer.port(), QStringLiteral("ENU"));
    QSignalSpy finished(window->view()->page(), &QWebEnginePage::loadFinished);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !finished.isEmpty(); }, kPageWaitMs));
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_EQ(window->view()->page()->url().toString(), QStringLiteral("https://127.0.0.1:%1/?vms=1").arg(peer.port()));
    for (const QJsonObject &e : peerLog(log))
        EXPECT_NE(e.value("path").toString(), QStringLiteral("/?vms=1")); // nothing went over the refused connection
    ASSERT_TRUE(kvtest::waitUntil([&] { return window->cookies().size() >= 3; }, kWaitMs));
    for (const QNetworkCookie &c : window->cookies()) {
        EXPECT_TRUE(c.isSecure()) << c.name().toStdString();
        EXPECT_TRUE(c.isHttpOnly()) << c.name().toStdString();
    }
}

TEST_F(WebPage, each_window_browses_in_its_own_off_the_record_profile)
{
    kvWebPage a(nullptr);
    kvWebPage b(nullptr);
    ASSERT_NE(a.profile(), nullptr);
    EXPECT_NE(a.profile(), b.profile());
    EXPECT_NE(a.profile(), QWebEngineProfile::defaultProfile());
    EXPECT_TRUE(a.profile()->isOffTheRecord());
    EXPECT_EQ(a.view()->page()->profile(), a.profile());
}

} // namespace

// ---- the client's own device pages -------------------------------------------------------------

namespace {

// The web channel object of the client as the device pages see it, answering
// the login and the parameter queries with what a recorder reports.
// A JSON text as a value (an array or an object).
QJsonValue jsonValue(const QString &text)
{
    const QJsonDocument d = QJsonDocument::fromJson(text.toUtf8());
    return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
}

class PageBridge : public QObject {
    Q_OBJECT
public:
    QJsonValue disks;
    // Answers by message beside the disks (the device information when none).
    QMap<int, QJsonValue> answers;
    // The settings the page sent, in order.
    QList<QJsonObject> sets;
    QList<int> queried;
    bool refuse = false;
    // Queries are kept unanswered until answer() (a device that is slow, or
    // gone) while `hold` is set.
    bool hold = false;
    QList<int> held;
    // Settings are kept unanswered until answerSet() while `holdSets` is set
    // (a device slow to store them), in the order sent.
    bool holdSets = false;
    QList<QJsonObject> heldSets;

    // Answers the first setting kept unanswered: stored (result 1) or refused.
    void answerSet(bool stored)
    {
        if (heldSets.isEmpty())
            return;
        const QJsonObject m = heldSets.takeFirst();
        const int message = m.value(QStringLiteral("message")).toInt();
        if (stored)
            answers[message] = jsonValue(m.value(QStringLiteral("data")).toString());
        replySet(message, stored);
    }

    // Answers the first query of `message` kept unanswered.
    void answer(int message)
    {
        if (held.removeOne(message))
            reply(message);
    }
    // A message of the client to the page.
    void tell(const QJsonObject &m) { emit sendToWebData(compact(m)); }
    // An answer of a message no page reads, carrying `mark`: the page reads
    // the client's messages in order, so once it has it, it has handled
    // every message told before.
    void tellMark(int mark)
    {
        tell(QJsonObject{{"MainType", 5}, {"SubType", 0},
                         {"Data", QJsonObject{{"ParamData", QJsonObject{{"mark", mark}}}, {"Page", kMarkMessage}}}});
    }
    static constexpr int kMarkMessage = 9999;

signals:
    void sendToWebData(const QString &text);
    void sendJsonToWeb(const QString &text);

public slots:
    void recvJsonData(const QString &text)
    {
        const int msgId = parse(text).value(QStringLiteral("msgID")).toInt(-1);
        if (msgId == 0)
            emit sendJsonToWeb(compact({{"msgID", 0}, {"data", QStringLiteral("{}")}}));
        else if (msgId == 1)
            emit sendToWebData(compact({{"MainType", 0}, {"SubType", 101}, {"Data", QJsonObject{{"LoginRsp", QJsonObject()}}}}));
    }
    void recvMsgFromWeb(const QString &text)
    {
        const QJsonObject m = parse(text);
        const int message = m.value(QStringLiteral("message")).toInt();
        if (m.value(QStringLiteral("optType")).toInt() == 1) {
            sets << m;
            if (holdSets) {
                heldSets << m;
                return;
            }
            if (!refuse)
                answers[message] = jsonValue(m.value(QStringLiteral("data")).toString());
            replySet(message, !refuse);
            return;
        }
        queried << message;
        if (hold)
            held << message;
        else
            reply(message);
    }

private:
    void replySet(int message, bool stored)
    {
        emit sendToWebData(compact({{"MainType", 5}, {"SubType", 1},
                                    {"Data", QJsonObject{{"ParamData", QJsonObject{{"result", stored ? 1 : 0}}},
                                                         {"Page", message}}}}));
    }
    void reply(int message)
    {
        const QJsonValue data = message == 503 ? disks
                                : answers.contains(message) ? answers.value(message)
                                                            : QJsonValue(QJsonObject{{"DeviceName", "NVR-Lobby"}});
        emit sendToWebData(
            compact({{"MainType", 5}, {"SubType", 0}, {"Data", QJsonObject{{"ParamData", data}, {"Page", message}}}}));
    }
    static QString compact(const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }
};

} // namespace

// The disks page reads sizes in units and settings in words: the device's
// numbers (megabytes, codes) never show bare.
TEST(DevicePages, the_disks_page_shows_sizes_with_units_and_settings_in_words)
{
    PageBridge bridge;
    // Two disks as the simulated recorder reports them (sizes in megabytes).
    bridge.disks = QJsonArray{
        QJsonObject{{"HddTotalSize", 1953125}, {"HddFreeSize", 5}, {"RecordState", 2}, {"OverWrite", 1},
                    {"ESataRecEnable", 1}, {"HddState", 1}},
        QJsonObject{{"HddTotalSize", 4194304}, {"HddFreeSize", 0}, {"RecordState", 2}, {"OverWrite", 1},
                    {"ESataRecEnable", 1}, {"HddState", 0}}};
    QWebEngineView view;
    QWebChannel channel;
    ASSERT_NO_FATAL_FAILURE(openDevicePage(view, channel, bridge));
    pageText(view.page(), QStringLiteral("document.getElementById('nav-disks').click(); ''"));
    QString disks;
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            disks = pageText(view.page(), QStringLiteral("(function () { var t = document.getElementById('section-disks');"
                                                         " return t ? t.innerText : ''; })()"));
            return !disks.isEmpty();
        },
        kWaitMs));
    const QString settings =
        pageText(view.page(), QStringLiteral("document.getElementById('section-disks-settings').innerText + '|' +"
                                             " document.getElementById('field-disks-OverWrite').checked + '|' +"
                                             " document.getElementById('field-disks-ESataRecEnable').checked"));
    QCoreApplication::processEvents();
    kvtest::savePicture(view.grab().toImage(), QStringLiteral("device_pages_disks.png"));
    const QStringList rows = disks.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 3) << disks.toStdString();
    const auto cells = [](const QString &row) {
        QStringList out;
        for (const QString &c : row.split(QLatin1Char('\t')))
            out << c.trimmed();
        return out;
    };
    EXPECT_EQ(cells(rows[0]), (QStringList{"Disk", "Total size", "Free size", "Used"}));
    EXPECT_EQ(cells(rows[1]), (QStringList{"1", "1.86 TB", "5 MB", "100 %"}));
    EXPECT_EQ(cells(rows[2]), (QStringList{"2", "4.00 TB", "0 MB", "100 %"}));
    // The settings that come with the disks, as check boxes under their names.
    EXPECT_TRUE(settings.contains(QStringLiteral("Overwrite when full"))) << settings.toStdString();
    EXPECT_TRUE(settings.contains(QStringLiteral("Record to eSATA"))) << settings.toStdString();
    EXPECT_TRUE(settings.endsWith(QStringLiteral("|true|true"))) << settings.toStdString();
}

namespace {

// A week of a schedule type as the device gives it: every day's 48 half
// hours as {<type>Lo, <type>Hi}, here empty.
QJsonArray emptyWeek(const QString &type)
{
    QJsonArray week;
    for (int d = 0; d < 7; ++d)
        week.append(QJsonObject{{type + QStringLiteral("Lo"), 0}, {type + QStringLiteral("Hi"), 0}});
    return week;
}

// The parameter text a setting of the page carried.
QJsonValue sentData(const QJsonObject &set) { return jsonValue(set.value(QStringLiteral("data")).toString()); }

} // namespace

// Every page of the list reads its own message once the page has its login
// reply; a page the device cannot answer says so.
TEST(DevicePages, every_page_reads_its_message_and_says_when_the_device_gives_nothing)
{
    PageBridge bridge;
    bridge.answers[505] = QJsonValue(QStringLiteral("err"));
    QWebEngineView view;
    QWebChannel channel;
    ASSERT_NO_FATAL_FAILURE(openDevicePage(view, channel, bridge));
    const QStringList pages = pageText(view.page(), QStringLiteral("window.devicePage.sections.map(function (s) {"
                                                                   " return s.id + ':' + s.message; }).join(',')"))
                                  .split(QLatin1Char(','));
    ASSERT_GE(pages.size(), 20) << pages.join(QLatin1Char(',')).toStdString();
    ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.queried.size() >= pages.size(); }, kWaitMs));
    for (const QString &p : pages)
        EXPECT_TRUE(bridge.queried.contains(p.section(QLatin1Char(':'), 1).toInt())) << p.toStdString();
    pageText(view.page(), QStringLiteral("document.getElementById('nav-users').click(); ''"));
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            return pageText(view.page(), QStringLiteral("document.getElementById('content').innerText"))
                .contains(QStringLiteral("The device did not answer this query"));
        },
        kWaitMs));
}

// A page changes the values it shows in the device's whole answer and
// sends it back: a number of the second channel, a half hour of a week and
// a check box; the other channels and the values the page does not show go
// back as the device gave them, and the page reads what the device keeps.
TEST(DevicePages, a_saved_page_sends_the_device_s_answer_with_the_changes_made)
{
    PageBridge bridge;
    QJsonArray plans;
    for (int ch = 0; ch < 2; ++ch)
        plans.append(QJsonObject{{"ch", ch}, {"PageBit", 5}, {"Normal", emptyWeek("Normal")}, {"Motion", emptyWeek("Motion")},
                                 {"Alarm", emptyWeek("Alarm")}, {"Intelligent", emptyWeek("Intelligent")}});
    bridge.answers[520] = plans;
    QJsonArray streams;
    for (int ch = 0; ch < 2; ++ch)
        streams.append(QJsonObject{{"ch", ch}, {"CustomBitrate", 2048}, {"Fps", 25}, {"AudioSwitch", 0},
                                   {"BitRateMode", 0}, {"VideoEncType", 0}, {"reserver0", 7}});
    bridge.answers[570] = streams;
    QWebEngineView view;
    QWebChannel channel;
    ASSERT_NO_FATAL_FAILURE(openDevicePage(view, channel, bridge));

    // The main stream of the second channel: a bit rate and the audio.
    pageText(view.page(), QStringLiteral("document.getElementById('nav-mainstream').click(); ''"));
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return !pageText(view.page(), QStringLiteral("String(!!document.getElementById('element'))")).startsWith('f'); },
        kWaitMs));
    pageText(view.page(), QStringLiteral("var e = document.getElementById('element'); e.value = '1';"
                                         " e.dispatchEvent(new Event('change')); ''"));
    pageText(view.page(), QStringLiteral("var b = document.getElementById('field-mainstream-CustomBitrate'); b.value = '4096';"
                                         " b.dispatchEvent(new Event('change'));"
                                         " document.getElementById('field-mainstream-AudioSwitch').click();"
                                         " document.getElementById('save').click(); ''"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.sets.size() == 1; }, kWaitMs));
    const QJsonObject set = bridge.sets.first();
    EXPECT_EQ(set.value("message").toInt(), 570);
    EXPECT_EQ(set.value("type").toInt(), 2000);
    QJsonArray expected = streams;
    QJsonObject second = expected[1].toObject();
    second["CustomBitrate"] = 4096;
    second["AudioSwitch"] = 1;
    expected[1] = second;
    EXPECT_EQ(sentData(set).toArray(), expected);
    // The page reads again what the device keeps and says it is saved.
    EXPECT_TRUE(kvtest::waitUntil(
        [&] { return pageText(view.page(), "document.getElementById('state').textContent") == QStringLiteral("Saved"); },
        kWaitMs));
    EXPECT_GE(bridge.queried.count(570), 2);

    // Monday 08:30 of the first channel's motion week.
    pageText(view.page(), QStringLiteral("document.getElementById('nav-schedule').click(); ''"));
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            return pageText(view.page(), QStringLiteral("String(!!document.getElementById('field-schedule-Motion-1-17'))")) ==
                   QStringLiteral("true");
        },
        kWaitMs));
    pageText(view.page(), QStringLiteral("document.getElementById('field-schedule-Motion-1-17').click();"
                                         " document.getElementById('field-schedule-Motion-1-40').click(); ''"));
    // The week drawn with the two half hours marked.
    const QColor marked(0x2f, 0x7b, 0xd8);
    QImage shot;
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            shot = view.grab().toImage();
            for (int y = 0; y < shot.height(); y += 2)
                for (int x = 0; x < shot.width(); x += 2)
                    if (shot.pixelColor(x, y) == marked)
                        return true;
            return false;
        },
        kWaitMs));
    kvtest::savePicture(shot, QStringLiteral("device_pages_schedule.png"));
    pageText(view.page(), QStringLiteral("document.getElementById('save').click(); ''"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.sets.size() == 2; }, kWaitMs));
    const QJsonArray sent = sentData(bridge.sets.at(1)).toArray();
    ASSERT_EQ(sent.size(), 2);
    const QJsonObject monday = sent[0].toObject().value("Motion").toArray().at(1).toObject();
    EXPECT_EQ(monday.value("MotionLo").toDouble(), double(1u << 17));
    EXPECT_EQ(monday.value("MotionHi").toDouble(), double(1u << (40 - 32)));
    EXPECT_EQ(sent[0].toObject().value("PageBit").toInt(), 5);
    EXPECT_EQ(sent[1].toObject(), plans[1].toObject());
}

// A value outside what the device takes is marked and nothing is sent; a
// refusal of the device is said.
TEST(DevicePages, a_bad_value_is_not_sent_and_a_refusal_is_said)
{
    PageBridge bridge;
    bridge.answers[511] = QJsonObject{{"IPAddr", QJsonArray{QJsonObject{{"item", 192}}, QJsonObject{{"item", 168}},
                                                            QJsonObject{{"item", 1}}, QJsonObject{{"item", 100}}}},
                                      {"WebPort", 80}, {"EnableDHCP", 0}};
    QWebEngineView view;
    QWebChannel channel;
    ASSERT_NO_FATAL_FAILURE(openDevicePage(view, channel, bridge));
    pageText(view.page(), QStringLiteral("document.getElementById('nav-network').click(); ''"));
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            return pageText(view.page(), QStringLiteral("var a = document.getElementById('field-network-IPAddr');"
                                                        " a ? a.value : ''")) == QStringLiteral("192.168.1.100");
        },
        kWaitMs));
    pageText(view.page(), QStringLiteral("var a = document.getElementById('field-network-IPAddr'); a.value = '192.168.1.300';"
                                         " a.dispatchEvent(new Event('change')); document.getElementById('save').click(); ''"));
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            return pageText(view.page(), QStringLiteral("document.getElementById('content').innerText"))
                .contains(QStringLiteral("Correct the marked values first: IP address: enter four numbers from 0 to 255,"
                                         " separated by dots"));
        },
        kWaitMs));
    EXPECT_TRUE(bridge.sets.isEmpty());
    bridge.refuse = true;
    pageText(view.page(), QStringLiteral("var a = document.getElementById('field-network-IPAddr'); a.value = '10.0.0.2';"
                                         " a.dispatchEvent(new Event('change')); document.getElementById('save').click(); ''"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.sets.size() == 1; }, kWaitMs));
    const QJsonArray address = sentData(bridge.sets.first()).toObject().value("IPAddr").toArray();
    EXPECT_EQ(address, (QJsonArray{QJsonObject{{"item", 10}}, QJsonObject{{"item", 0}}, QJsonObject{{"item", 0}},
                                   QJsonObject{{"item", 2}}}));
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            return pageText(view.page(), "document.getElementById('state').textContent") ==
                   QStringLiteral("The device refused the setting");
        },
        kWaitMs));
}

// A value the device cannot keep (a blank device or channel name, a time or
// mail server that is no host, a sender or receiver that is no mail
// address, a number out of range) is marked at its field as it is typed,
// with a note that names the field. Save sends nothing and says the same;
// the field keeps what was typed and its mark through further Saves, the
// page's copy keeps the value the device had, and once the field is
// corrected the mark goes and Save sends the corrected value.
TEST(DevicePages, a_value_the_device_cannot_keep_is_refused_at_its_field_until_corrected)
{
    PageBridge bridge;
    bridge.answers[502] = QJsonObject{{"DeviceName", "NVR-Lobby"}, {"DeviceID", 1}};
    bridge.answers[524] = QJsonObject{{"DateMode", 1}, {"NtpServAddr", "pool.ntp.org"},
                                      {"NtpSet", QJsonObject{{"UseNtp", 1}, {"SyncPeriod", 24}}}};
    bridge.answers[573] = QJsonArray{QJsonObject{{"ChnName", "Gate"}, {"ChnNameFlag", 1}},
                                     QJsonObject{{"ChnName", "Yard"}, {"ChnNameFlag", 1}}};
    bridge.answers[514] = QJsonObject{{"EmailSwitch", 1},
                                      {"SMTP", "smtp.example.com"},
                                      {"Port", 25},
                                      {"SendEmail", "nvr@example.com"},
                                      {"username", "nvr"},
                                      {"RecvEmail_0", "guard@example.com"},
                                      {"RecvEmail_1", "chief@example.com"}};
    bridge.answers[505] = QJsonArray{QJsonObject{{"UserName", "admin"}, {"UserPreview", 1}},
                                     QJsonObject{{"UserName", "operator"}, {"UserPreview", 1}}};
    bridge.answers[512] = QJsonObject{{"UseDDNS", 1}, {"HostName", "demo-recorder"}, {"UserName", "demo"}};
    QWebEngineView view;
    QWebChannel channel;
    ASSERT_NO_FATAL_FAILURE(openDevicePage(view, channel, bridge));
    struct Case {
        const char *section;
        int message;
        const char *key;
        const char *event;   // what the field reacts to
        const char *typed;
        const char *problem; // empty: sent as typed
        const char *kept;    // what the device had
    };
    const char *const ntp = "Enter the time server as an IP address or a host name";
    const char *const smtp = "Enter the SMTP server as an IP address or a host name";
    const char *const sender = "Enter the sender as an e-mail address";
    const char *const first = "Enter the first receiver as an e-mail address";
    const char *const second = "Enter the second receiver as an e-mail address or leave it empty";
    const char *const users = "Enter a user name, or leave it empty for a free place";
    const char *const userTooLong =
        "User name: enter at most 10 bytes; each letter other than A to Z takes two to four bytes";
    const char *const ddns = "Enter a valid DDNS host name, or leave it empty";
    // An address no host has is told with the client's text (its rules judge it).
    const QByteArray noHostText = LoadStringFromID(4434).toUtf8();
    ASSERT_FALSE(noHostText.isEmpty());
    const char *const noHost = noHostText.constData();
    // A server at the device's own loopback is the device itself, whose clock
    // and mails would then fail without a word.
    const QByteArray itselfText = LoadStringFromID(4598).toUtf8();
    ASSERT_FALSE(itselfText.isEmpty());
    const char *const itself = itselfText.constData();
    const QByteArray zoneText = LoadStringFromID(4599).toUtf8();
    const char *const zone = zoneText.constData();
    const QList<Case> cases{
        {"info", 502, "DeviceName", "input", "", "Enter a device name", "NVR-Lobby"},
        {"info", 502, "DeviceName", "input", "   ", "Enter a device name", "NVR-Lobby"},
        {"info", 502, "DeviceName", "input", "NVR 2", "", "NVR-Lobby"},
        {"info", 502, "DeviceID", "change", "70000", "Device ID: enter a whole number from 0 to 65535", "1"},
        {"time", 524, "NtpServAddr", "input", "   ", ntp, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "", ntp, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "pool ntp.org", ntp, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "999.1.1.1", ntp, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "ntp_1.example", ntp, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "192.168.1.5", "", "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "2001:db8::123", "", "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "time.example.com", "", "pool.ntp.org"},
        // Addresses no server has, which the page's own rule took, and their edges.
        {"time", 524, "NtpServAddr", "input", "0.0.0.0", noHost, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "0.1.2.3", noHost, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "255.255.255.255", noHost, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "224.0.1.1", noHost, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "240.0.0.1", noHost, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "223.255.255.254", "", "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "1.0.0.1", "", "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", ":::", ntp, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "::", noHost, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "ff02::101", noHost, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "::ffff:0.0.0.0", noHost, "pool.ntp.org"},
        // Loopback names the recorder itself, where "::1" was taken.
        {"time", 524, "NtpServAddr", "input", "::1", itself, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "127.0.0.1", itself, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "127.255.255.254", itself, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "::ffff:127.0.0.1", itself, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "128.0.0.1", "", "pool.ntp.org"},
        // So do the names every resolver gives the host itself, in the
        // spellings an operator types, where they were taken as host names;
        // a name that only starts with one is another host.
        {"time", 524, "NtpServAddr", "input", "localhost", itself, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "localhost.", itself, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "LOCALHOST", itself, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "localhost.localdomain", itself, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "ip6-localhost", itself, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "ntp.localhost", itself, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "localhost.example.com", "", "pool.ntp.org"},
        // A link-local IPv6 server needs its interface.
        {"time", 524, "NtpServAddr", "input", "fe80::123", zone, "pool.ntp.org"},
        // What the recorder's resolver reads as an address (inet_aton's
        // octal and hexadecimal numbers) is judged as the address it means.
        {"time", 524, "NtpServAddr", "input", "0x0", noHost, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "0xe0000001", noHost, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "0", noHost, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "0x7f.1", ntp, "pool.ntp.org"},
        {"time", 524, "NtpServAddr", "input", "1.2", ntp, "pool.ntp.org"},
        {"osd", 573, "ChnName", "input", "   ", "Enter a channel name", "Gate"},
        {"osd", 573, "ChnName", "input", "", "Enter a channel name", "Gate"},
        {"osd", 573, "ChnName", "input", "Front door", "", "Gate"},
        {"email", 514, "SMTP", "input", "", smtp, "smtp.example.com"},
        {"email", 514, "SMTP", "input", "  ", smtp, "smtp.example.com"},
        {"email", 514, "SMTP", "input", "smtp example.com", smtp, "smtp.example.com"},
        {"email", 514, "SMTP", "input", "mail.example.org", "", "smtp.example.com"},
        {"email", 514, "SMTP", "input", "0.0.0.0", noHost, "smtp.example.com"},
        {"email", 514, "SMTP", "input", "255.255.255.255", noHost, "smtp.example.com"},
        {"email", 514, "SMTP", "input", "192.0.2.25", "", "smtp.example.com"},
        {"email", 514, "SMTP", "input", "0xffffffff", noHost, "smtp.example.com"},
        {"email", 514, "SMTP", "input", "127.0.0.1", itself, "smtp.example.com"},
        {"email", 514, "SMTP", "input", "::1", itself, "smtp.example.com"},
        {"email", 514, "SMTP", "input", "Localhost", itself, "smtp.example.com"},
        {"email", 514, "SMTP", "input", "ip6-localhost.", itself, "smtp.example.com"},
        {"email", 514, "SendEmail", "input", "nvr", sender, "nvr@example.com"},
        {"email", 514, "SendEmail", "input", "", sender, "nvr@example.com"},
        {"email", 514, "SendEmail", "input", "nvr@", sender, "nvr@example.com"},
        {"email", 514, "SendEmail", "input", "n vr@example.com", sender, "nvr@example.com"},
        {"email", 514, "SendEmail", "input", "alarm@nvr.example.org", "", "nvr@example.com"},
        {"email", 514, "SendEmail", "input", "nvr@0.0.0.0", sender, "nvr@example.com"},
        {"email", 514, "SendEmail", "input", "nvr@192.0.2.25", "", "nvr@example.com"},
        {"email", 514, "RecvEmail_0", "input", "guard", first, "guard@example.com"},
        {"email", 514, "RecvEmail_0", "input", "", first, "guard@example.com"},
        {"email", 514, "RecvEmail_0", "input", "@example.com", first, "guard@example.com"},
        {"email", 514, "RecvEmail_0", "input", "night@example.com", "", "guard@example.com"},
        {"email", 514, "RecvEmail_0", "input", "guard@255.255.255.255", first, "guard@example.com"},
        {"email", 514, "RecvEmail_0", "input", "guard@0xe0000001", first, "guard@example.com"},
        {"email", 514, "RecvEmail_0", "input", "guard@example com", first, "guard@example.com"},
        {"email", 514, "RecvEmail_1", "input", "chief@", second, "chief@example.com"},
        {"email", 514, "RecvEmail_1", "input", "", "", "chief@example.com"},
        // The other names and host names of these pages, which the device
        // also keeps empty (a free user place, DDNS unused).
        {"users", 505, "UserName", "input", "   ", users, "admin"},
        {"users", 505, "UserName", "input", "guard", "", "admin"},
        // The device's user record holds 10 bytes of name: a longer one
        // would come back cut ("operator45").
        {"users", 505, "UserName", "input", "operator4567", userTooLong, "admin"},
        {"users", 505, "UserName", "input", "operator45", "", "admin"},
        {"users", 505, "UserName", "input", "J\xc3\xb6rgm\xc3\xbcller", userTooLong, "admin"},
        {"users", 505, "UserName", "input", "J\xc3\xb6rgm\xc3\xbcll", "", "admin"},
        {"users", 505, "UserName", "input", " operator45", userTooLong, "admin"},
        {"ddns", 512, "HostName", "input", "  ", ddns, "demo-recorder"},
        {"ddns", 512, "HostName", "input", "demo recorder", ddns, "demo-recorder"},
        {"ddns", 512, "HostName", "input", "", "", "demo-recorder"},
        {"ddns", 512, "HostName", "input", "nvr.dyndns.example", "", "demo-recorder"},
        {"ddns", 512, "HostName", "input", "0.0.0.0", noHost, "demo-recorder"},
        {"ddns", 512, "HostName", "input", "0x0", noHost, "demo-recorder"},
        {"ddns", 512, "HostName", "input", "127.0.0.1", itself, "demo-recorder"},
        {"ddns", 512, "HostName", "input", "::1", itself, "demo-recorder"},
        {"ddns", 512, "HostName", "input", "localhost", itself, "demo-recorder"},
        {"ddns", 512, "HostName", "input", "LOCALHOST.LOCALDOMAIN", itself, "demo-recorder"},
        {"ddns", 512, "UserName", "input", "   ", "Enter a DDNS user name, or leave it empty", "demo"},
        {"ddns", 512, "UserName", "input", "", "", "demo"},
        {"email", 514, "username", "input", " ", "Enter a mail user name, or leave it empty", "nvr"},
        {"email", 514, "username", "input", "alarm", "", "nvr"},
    };
    const QMap<int, QJsonValue> original = bridge.answers;
    const auto shown = [&](const QString &expression) { return pageText(view.page(), expression); };
    bool pictured = false;
    bool userPictured = false;
    bool noHostPictured = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 '%2'").arg(QLatin1String(c.key), QString::fromUtf8(c.typed)).toStdString());
        const QString field = QStringLiteral("field-%1-%2").arg(QLatin1String(c.section), QLatin1String(c.key));
        // The page opened afresh reads the device again: the device keeps
        // what it had before each case.
        pageText(view.page(), QStringLiteral("document.getElementById('nav-%1').click(); ''").arg(QLatin1String(c.section)));
        ASSERT_TRUE(kvtest::waitUntil(
            [&] { return shown(QStringLiteral("String(!!document.getElementById('%1'))").arg(field)) == QStringLiteral("true"); },
            kWaitMs));
        ASSERT_EQ(shown(QStringLiteral("document.getElementById('%1').value").arg(field)), QLatin1String(c.kept));
        const QString type = QStringLiteral("var e = document.getElementById('%1'); e.value = '%2';"
                                            " e.dispatchEvent(new Event('%3')); ''")
                                 .arg(field, QString::fromUtf8(c.typed), QLatin1String(c.event));
        const QString save = QStringLiteral("document.getElementById('save').click(); ''");
        const QString state = QStringLiteral("(function () { var e = document.getElementById('%1');"
                                             " var n = document.getElementById('%1-problem');"
                                             " return e.value + '|' + e.classList.contains('bad') + '|' +"
                                             " (n && !n.hidden ? n.textContent : ''); })()")
                                  .arg(field);
        const QString copy = QStringLiteral("(function () { var w = window.devicePage.work[%1];"
                                            " return String((Array.isArray(w) ? w[0] : w)['%2']); })()")
                                 .arg(c.message)
                                 .arg(QLatin1String(c.key));
        const QString said = QStringLiteral("(function () { var p = document.getElementById('problem');"
                                            " return p && !p.hidden ? p.textContent : ''; })()");
        const int before = bridge.sets.size();
        pageText(view.page(), type);
        const QString value = *c.problem ? QLatin1String(c.kept) : QString::fromUtf8(c.typed);
        // A server's address is judged by the client's rules, whose answer
        // comes over the web channel a moment after the typing.
        const auto becomes = [&](const QString &wanted) {
            QString now;
            const bool reached = kvtest::waitUntil([&] { return (now = shown(state)) == wanted; }, kWaitMs);
            return reached ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << now.toStdString();
        };
        if (*c.problem) {
            const QString marked = QStringLiteral("%1|true|%2").arg(QString::fromUtf8(c.typed), QString::fromUtf8(c.problem));
            // Marked at the field as typed, before any Save.
            EXPECT_TRUE(becomes(marked));
            for (int attempt = 0; attempt < 2; ++attempt) {
                pageText(view.page(), save);
                EXPECT_TRUE(kvtest::waitUntil(
                    [&] {
                        return shown(said) ==
                               QStringLiteral("Correct the marked values first: %1").arg(QString::fromUtf8(c.problem));
                    },
                    kWaitMs));
                // The refused Save leaves the typed text, its mark and its note.
                EXPECT_EQ(shown(state), marked);
                EXPECT_EQ(shown(copy), QLatin1String(c.kept));
                EXPECT_EQ(shown(QStringLiteral("document.activeElement.id")), field);
            }
            EXPECT_EQ(bridge.sets.size(), before);
            if (!noHostPictured && c.problem == noHost) {
                noHostPictured = true;
                QCoreApplication::processEvents();
                kvtest::savePicture(view.grab().toImage(), QStringLiteral("device_pages_refused_no_host_address.png"));
            }
            if (!userPictured && c.problem == userTooLong) {
                userPictured = true;
                QCoreApplication::processEvents();
                kvtest::savePicture(view.grab().toImage(), QStringLiteral("device_pages_refused_long_user_name.png"));
            }
            if (!pictured && QLatin1String(c.section) == QLatin1String("email")) {
                pictured = true;
                QCoreApplication::processEvents();
                kvtest::savePicture(view.grab().toImage(), QStringLiteral("device_pages_refused_mail_server.png"));
            }
            if (&c == &cases.first()) {
                // Once the page has drawn the problem (the error colour shows).
                QImage shot;
                const QColor error(0xb0, 0x00, 0x20);
                EXPECT_TRUE(kvtest::waitUntil(
                    [&] {
                        shot = view.grab().toImage();
                        for (int y = 0; y < shot.height(); ++y)
                            for (int x = 0; x < shot.width(); ++x)
                                if (shot.pixelColor(x, y) == error)
                                    return true;
                        return false;
                    },
                    kWaitMs));
                kvtest::savePicture(shot, QStringLiteral("device_pages_blank_device_name.png"));
            }
            // Corrected: the mark, its note and the Save's message go.
            pageText(view.page(), QStringLiteral("var e = document.getElementById('%1'); e.value = '%2';"
                                                 " e.dispatchEvent(new Event('%3')); ''")
                                      .arg(field, value, QLatin1String(c.event)));
            EXPECT_TRUE(becomes(value + QStringLiteral("|false|")));
            EXPECT_EQ(shown(said), QString());
        } else {
            EXPECT_TRUE(becomes(value + QStringLiteral("|false|")));
        }
        pageText(view.page(), save);
        ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.sets.size() == before + 1; }, kWaitMs));
        const QJsonValue sent = sentData(bridge.sets.last());
        const QJsonObject object = sent.isArray() ? sent.toArray().at(0).toObject() : sent.toObject();
        EXPECT_EQ(object.value(QLatin1String(c.key)).toVariant().toString(), value);
        ASSERT_TRUE(kvtest::waitUntil(
            [&] { return pageText(view.page(), "document.getElementById('state').textContent") == QStringLiteral("Saved"); },
            kWaitMs));
        // The next case starts from what the device had.
        bridge.answers[c.message] = original.value(c.message);
    }
    // Typing stops at the tenth character as well.
    pageText(view.page(), QStringLiteral("document.getElementById('nav-users').click(); ''"));
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return shown(QStringLiteral("String(!!document.getElementById('field-users-UserName'))")) == QStringLiteral("true"); },
        kWaitMs));
    EXPECT_EQ(shown(QStringLiteral("String(document.getElementById('field-users-UserName').maxLength)")), QStringLiteral("10"));
}

// A refused channel name is left for another channel: the page draws that
// channel's values, so the refusal's message, which named a field no longer
// marked, goes; Save then sends every channel with the names the device had.
TEST(DevicePages, a_refusal_is_no_longer_said_once_another_channel_is_shown)
{
    PageBridge bridge;
    bridge.answers[573] = QJsonArray{QJsonObject{{"ChnName", "Gate"}, {"ChnNameFlag", 1}},
                                     QJsonObject{{"ChnName", "Yard"}, {"ChnNameFlag", 1}}};
    QWebEngineView view;
    QWebChannel channel;
    ASSERT_NO_FATAL_FAILURE(openDevicePage(view, channel, bridge));
    const auto shown = [&](const QString &expression) { return pageText(view.page(), expression); };
    const QString said = QStringLiteral("(function () { var p = document.getElementById('problem');"
                                        " return p && !p.hidden ? p.textContent : ''; })()");
    shown(QStringLiteral("document.getElementById('nav-osd').click(); ''"));
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return shown(QStringLiteral("String(!!document.getElementById('field-osd-ChnName'))")) == "true"; },
        kWaitMs));
    shown(QStringLiteral("var e = document.getElementById('field-osd-ChnName'); e.value = '  ';"
                         " e.dispatchEvent(new Event('input')); document.getElementById('save').click(); ''"));
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return shown(said) == QStringLiteral("Correct the marked values first: Enter a channel name"); }, kWaitMs));
    shown(QStringLiteral("var s = document.getElementById('element'); s.value = '1';"
                         " s.dispatchEvent(new Event('change')); ''"));
    EXPECT_EQ(shown(QStringLiteral("document.getElementById('field-osd-ChnName').value")), QStringLiteral("Yard"));
    EXPECT_EQ(shown(QStringLiteral("String(document.querySelectorAll('#content .bad').length)")), QStringLiteral("0"));
    EXPECT_EQ(shown(said).toStdString(), "");
    const int before = bridge.sets.size();
    shown(QStringLiteral("document.getElementById('save').click(); ''"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.sets.size() == before + 1; }, kWaitMs));
    const QJsonArray sent = sentData(bridge.sets.last()).toArray();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).toObject().value("ChnName").toString(), QStringLiteral("Gate"));
    EXPECT_EQ(sent.at(1).toObject().value("ChnName").toString(), QStringLiteral("Yard"));
}

// The state line tells the latest Save only. The device's reply to an
// earlier Save that comes after a later one was refused here (on the same
// page or another) does not say "Saved" beside the refusal's red line, and
// does not read the page again over the value the operator is correcting;
// one that comes while a later Save is sent leaves the line at "Saving"
// until the later one's own reply. A Save the device never answered because
// it went away does not hold back the replies after it is back.
TEST(DevicePages, the_state_line_follows_the_latest_save_only)
{
    enum Later { RefusedHere, RefusedOnAnotherPage, StoredLater, RefusedByTheDevice, AfterTheDeviceWasAway };
    const struct Case {
        const char *name;
        Later later;
        bool firstStored;       // the device's reply to the first Save
        const char *afterFirst; // the state line once it came
        const char *atEnd;      // and once the later Save's reply came (none for a refusal here)
    } cases[] = {
        {"refused here", RefusedHere, true, "Connected", nullptr},
        {"refused here, the first refused too", RefusedHere, false, "Connected", nullptr},
        {"refused on another page", RefusedOnAnotherPage, true, "Connected", nullptr},
        {"stored later", StoredLater, true, "Saving", "Saved"},
        {"the first refused by the device, stored later", StoredLater, false, "Saving", "Saved"},
        {"refused by the device later", RefusedByTheDevice, true, "Saving", "The device refused the setting"},
        {"after the device was away", AfterTheDeviceWasAway, true, nullptr, "Saved"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PageBridge bridge;
        bridge.answers[502] = QJsonObject{{"DeviceName", "NVR-Lobby"}, {"DeviceID", 1}};
        bridge.answers[573] = QJsonArray{QJsonObject{{"ChnName", "Gate"}, {"ChnNameFlag", 1}}};
        bridge.holdSets = true;
        QWebEngineView view;
        QWebChannel channel;
        ASSERT_NO_FATAL_FAILURE(openDevicePage(view, channel, bridge));
        const auto shown = [&](const QString &expression) { return pageText(view.page(), expression); };
        const auto state = [&] { return shown(QStringLiteral("document.getElementById('state').textContent")); };
        const QString said = QStringLiteral("(function () { var p = document.getElementById('problem');"
                                            " return p && !p.hidden ? p.textContent : ''; })()");
        const auto open = [&](const char *section, const char *field) {
            shown(QStringLiteral("document.getElementById('nav-%1').click(); ''").arg(QLatin1String(section)));
            return kvtest::waitUntil(
                [&] {
                    return shown(QStringLiteral("String(!!document.getElementById('%1'))").arg(QLatin1String(field))) ==
                           QStringLiteral("true");
                },
                kWaitMs);
        };
        const auto type = [&](const char *field, const char *text, const char *event) {
            shown(QStringLiteral("var e = document.getElementById('%1'); e.value = '%2';"
                                 " e.dispatchEvent(new Event('%3')); ''")
                      .arg(QLatin1String(field), QLatin1String(text), QLatin1String(event)));
        };
        const auto pressSave = [&] { shown(QStringLiteral("document.getElementById('save').click(); ''")); };
        const char *const name = "field-info-DeviceName";

        ASSERT_TRUE(open("info", name));
        type(name, "NVR-Hall", "change");
        pressSave();
        ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.heldSets.size() == 1; }, kWaitMs));
        ASSERT_EQ(state(), QStringLiteral("Saving"));
        switch (c.later) {
        case RefusedHere:
            type(name, "  ", "input");
            pressSave();
            ASSERT_TRUE(kvtest::waitUntil(
                [&] { return shown(said) == QStringLiteral("Correct the marked values first: Enter a device name"); },
                kWaitMs));
            break;
        case RefusedOnAnotherPage:
            ASSERT_TRUE(open("osd", "field-osd-ChnName"));
            type("field-osd-ChnName", "  ", "input");
            pressSave();
            ASSERT_TRUE(kvtest::waitUntil(
                [&] { return shown(said) == QStringLiteral("Correct the marked values first: Enter a channel name"); },
                kWaitMs));
            break;
        case StoredLater:
        case RefusedByTheDevice:
            type(name, "NVR-Yard", "change");
            pressSave();
            ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.heldSets.size() == 2; }, kWaitMs));
            break;
        case AfterTheDeviceWasAway:
            // The first Save's reply is lost with the device.
            bridge.heldSets.clear();
            bridge.tell(QJsonObject{{"MainType", 0}, {"SubType", 2}});
            bridge.tell(QJsonObject{{"MainType", 0}, {"SubType", 101}, {"Data", QJsonObject{{"LoginRsp", QJsonObject()}}}});
            ASSERT_TRUE(kvtest::waitUntil([&] { return state() == QStringLiteral("Connected"); }, kWaitMs));
            ASSERT_TRUE(open("info", name));
            type(name, "NVR-Yard", "change");
            pressSave();
            ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.heldSets.size() == 1; }, kWaitMs));
            break;
        }
        const int queriesBefore = bridge.queried.count(502);
        const QString refusal = shown(said);
        if (c.afterFirst) {
            bridge.answerSet(c.firstStored);
            bridge.tellMark(1);
            ASSERT_TRUE(kvtest::waitUntil(
                [&] {
                    return shown(QStringLiteral("JSON.stringify(window.devicePage.answers[%1])")
                                     .arg(PageBridge::kMarkMessage)) == QStringLiteral("{\"mark\":1}");
                },
                kWaitMs));
            EXPECT_EQ(state().toStdString(), c.afterFirst);
            // A refusal is still said; on the page being corrected the
            // typed value stays, not read again over.
            EXPECT_EQ(shown(said).toStdString(), refusal.toStdString());
            if (c.later == RefusedHere) {
                EXPECT_FALSE(refusal.isEmpty());
                EXPECT_EQ(shown(QStringLiteral("document.getElementById('%1').value").arg(QLatin1String(name))),
                          QStringLiteral("  "));
                EXPECT_EQ(bridge.queried.count(502), queriesBefore);
            }
        }
        if (c.atEnd) {
            bridge.answerSet(c.later != RefusedByTheDevice);
            EXPECT_TRUE(kvtest::waitUntil([&] { return state() == QLatin1String(c.atEnd); }, kWaitMs))
                << state().toStdString();
            // What the device keeps is read again after the Save it stored.
            if (c.later != RefusedByTheDevice)
                EXPECT_TRUE(kvtest::waitUntil([&] { return bridge.queried.count(502) > queriesBefore; }, kWaitMs));
        }
    }
}

// A Save made while the device is off line reaches nothing and is told as
// not saved, where the page said "Saving" and then "Connected" once the
// device was back, and never that nothing was saved. A Save the device had
// not answered when it went away is told as perhaps not saved. Once the
// device is back a Save goes as before.
TEST(DevicePages, a_save_while_the_device_is_off_line_says_it_was_not_saved)
{
    const QString notSaved = QStringLiteral("Not saved: the device is off line. Save again once it is connected.");
    const QString unknown = QStringLiteral("The device went off line before it answered the Save: the setting may "
                                           "not have been saved. Save again once it is connected.");
    for (const bool inFlight : {false, true}) {
        SCOPED_TRACE(inFlight ? "a Save sent before the device went" : "a Save made while it is away");
        PageBridge bridge;
        bridge.answers[502] = QJsonObject{{"DeviceName", "NVR-Lobby"}, {"DeviceID", 1}};
        bridge.holdSets = inFlight;
        QWebEngineView view;
        QWebChannel channel;
        ASSERT_NO_FATAL_FAILURE(openDevicePage(view, channel, bridge));
        const auto shown = [&](const QString &expression) { return pageText(view.page(), expression); };
        const auto state = [&] { return shown(QStringLiteral("document.getElementById('state').textContent")); };
        const auto said = [&] {
            return shown(QStringLiteral("(function () { var p = document.getElementById('problem');"
                                        " return p && !p.hidden ? p.textContent : ''; })()"));
        };
        // Opened, with every answer the page asked for in (a later one
        // would draw the page again over what is typed).
        const auto openInfo = [&] {
            shown(QStringLiteral("document.getElementById('nav-info').click(); ''"));
            return kvtest::waitUntil(
                [&] {
                    return shown(QStringLiteral("String(!!document.getElementById('field-info-DeviceName') &&"
                                                " Object.keys(window.devicePage.asked).length === 0)")) == "true";
                },
                kWaitMs);
        };
        const auto typeAndSave = [&](const char *name) {
            shown(QStringLiteral("var e = document.getElementById('field-info-DeviceName'); e.value = '%1';"
                                 " e.dispatchEvent(new Event('input'));"
                                 " document.getElementById('save').click(); ''")
                      .arg(QLatin1String(name)));
        };
        const auto away = [&] {
            bridge.tell(QJsonObject{{"MainType", 0}, {"SubType", 2}});
            return kvtest::waitUntil([&] { return state() == QStringLiteral("The device is offline"); }, kWaitMs);
        };
        ASSERT_TRUE(openInfo());
        if (inFlight) {
            typeAndSave("NVR-Hall");
            ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.heldSets.size() == 1; }, kWaitMs));
            ASSERT_EQ(state(), QStringLiteral("Saving"));
            ASSERT_TRUE(away());
            EXPECT_TRUE(kvtest::waitUntil([&] { return said() == unknown; }, kWaitMs)) << said().toStdString();
            continue;
        }
        ASSERT_TRUE(away());
        typeAndSave("NVR-Hall");
        EXPECT_TRUE(kvtest::waitUntil([&] { return said() == notSaved; }, kWaitMs)) << said().toStdString();
        EXPECT_EQ(state(), QStringLiteral("The device is offline"));
        EXPECT_TRUE(bridge.sets.isEmpty()) << "sent to a device that is away";
        // Back: a Save goes and is stored.
        bridge.tell(QJsonObject{{"MainType", 0}, {"SubType", 101}, {"Data", QJsonObject{{"LoginRsp", QJsonObject()}}}});
        ASSERT_TRUE(kvtest::waitUntil([&] { return state() == QStringLiteral("Connected"); }, kWaitMs));
        ASSERT_TRUE(openInfo());
        typeAndSave("NVR-Yard");
        EXPECT_TRUE(kvtest::waitUntil([&] { return state() == QStringLiteral("Saved"); }, kWaitMs)) << state().toStdString();
        ASSERT_EQ(bridge.sets.size(), 1);
        EXPECT_EQ(sentData(bridge.sets.first()).toObject().value("DeviceName").toString(), QStringLiteral("NVR-Yard"));
    }
}

namespace {

const QString kDeviceIdField = QStringLiteral("field-info-DeviceID");

// The value the device information page's device id field shows, empty
// while the page has no such field.
QString deviceIdShown(QWebEnginePage *page)
{
    return pageText(page, QStringLiteral("(function () { var e = document.getElementById('%1');"
                                         " return e ? e.value : ''; })()")
                              .arg(kDeviceIdField));
}

// Answers the first query of `message` the bridge kept, then that of
// `after`, another page's, and waits until the page has the second: the
// page reads the client's messages in order, so it has handled the first.
bool answerInOrder(QWebEnginePage *page, PageBridge &bridge, int message, int after)
{
    bridge.answer(message);
    bridge.answer(after);
    return kvtest::waitUntil(
        [&] {
            return pageText(page, QStringLiteral("String(window.devicePage.answers[%1] !== undefined)").arg(after)) ==
                   QStringLiteral("true");
        },
        kWaitMs);
}

// The device pages over a bridge that keeps their queries unanswered until
// told, the device giving `deviceId` as its id.
struct HeldDevicePages {
    PageBridge bridge;
    QWebEngineView view;
    QWebChannel channel;

    void open(int deviceId)
    {
        bridge.hold = true;
        bridge.answers[502] = QJsonObject{{"DeviceName", "NVR-Lobby"}, {"DeviceID", deviceId}};
        ASSERT_NO_FATAL_FAILURE(openDevicePage(view, channel, bridge));
    }
};

} // namespace

// The operator opens a page again before the device answered it: what he
// types once the page shows its fields stays through every answer that
// comes afterwards, and is what the page saves.
TEST(DevicePages, what_the_operator_types_stays_through_the_answers_to_earlier_queries)
{
    HeldDevicePages pages;
    ASSERT_NO_FATAL_FAILURE(pages.open(1));
    PageBridge &bridge = pages.bridge;
    QWebEngineView &view = pages.view;
    // Every page asks once after the login reply; the device information is
    // opened twice more before it answers.
    ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.held.count(502) == 1 && bridge.held.contains(505); }, kWaitMs));
    pageText(view.page(), QStringLiteral("document.getElementById('nav-info').click(); ''"));
    pageText(view.page(), QStringLiteral("document.getElementById('nav-info').click(); ''"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.held.count(502) == 3; }, kWaitMs));
    // The device answers in order; the operator starts typing as soon as the
    // field shows (the field keeps the focus, no change told yet).
    bool typed = false;
    for (const int after : {503, 524, 505}) {
        ASSERT_TRUE(answerInOrder(view.page(), bridge, 502, after)) << after;
        if (!typed && !deviceIdShown(view.page()).isEmpty()) {
            EXPECT_EQ(deviceIdShown(view.page()).toStdString(), "1");
            pageText(view.page(), QStringLiteral("var e = document.getElementById('%1'); e.focus(); e.value = '7';"
                                                 " e.dispatchEvent(new Event('input')); ''")
                                      .arg(kDeviceIdField));
            typed = true;
        }
    }
    ASSERT_TRUE(typed) << "the page never showed its device id";
    EXPECT_EQ(deviceIdShown(view.page()).toStdString(), "7");
    EXPECT_EQ(pageText(view.page(), QStringLiteral("document.activeElement ? document.activeElement.id : ''")).toStdString(),
              kDeviceIdField.toStdString());
    // Leaving the field and saving sends what was typed.
    pageText(view.page(), QStringLiteral("document.getElementById('%1').dispatchEvent(new Event('change'));"
                                         " document.getElementById('save').click(); ''")
                              .arg(kDeviceIdField));
    ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.sets.size() == 1; }, kWaitMs));
    EXPECT_EQ(bridge.sets.first().value("message").toInt(), 502);
    EXPECT_EQ(sentData(bridge.sets.first()).toObject().value("DeviceID").toInt(), 7);
}

// What the page asked while the device went away is never answered: once
// the device is back (a new login reply) the page reads it again and shows
// its answers.
TEST(DevicePages, a_page_whose_queries_were_lost_with_the_device_shows_its_answers_once_the_device_is_back)
{
    HeldDevicePages pages;
    ASSERT_NO_FATAL_FAILURE(pages.open(4));
    PageBridge &bridge = pages.bridge;
    QWebEngineView &view = pages.view;
    ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.held.count(502) == 1; }, kWaitMs));
    bridge.tell(QJsonObject{{"MainType", 0}, {"SubType", 2}});
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            return pageText(view.page(), "document.getElementById('state').textContent") == QStringLiteral("The device is offline");
        },
        kWaitMs));
    // Opened while the device is away, the page asks in vain.
    pageText(view.page(), QStringLiteral("document.getElementById('nav-info').click(); ''"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.held.count(502) == 2; }, kWaitMs));
    bridge.held.clear();
    bridge.hold = false;
    bridge.tell(QJsonObject{{"MainType", 0}, {"SubType", 101}, {"Data", QJsonObject{{"LoginRsp", QJsonObject()}}}});
    EXPECT_TRUE(kvtest::waitUntil([&] { return deviceIdShown(view.page()) == QStringLiteral("4"); }, kWaitMs))
        << pageText(view.page(), QStringLiteral("document.getElementById('content').innerText")).toStdString();
    EXPECT_EQ(pageText(view.page(), "document.getElementById('state').textContent"), QStringLiteral("Connected"));
}

// The device pages as the client runs them: the window's own bridge and
// the device session, the recorder's parameters kept by the network SDK's
// stand-in. A channel name of spaces and an empty mail server are refused
// at their fields and never reach the recorder, which keeps what it had;
// the corrected values then reach it.
TEST_F(WebPage, the_device_pages_through_the_client_keep_a_refused_value_off_the_recorder)
{
    openResourcePage();
    struct Recorder {
        QMutex mutex;
        QMap<int, QByteArray> params;
        QList<int> sets;
    };
    auto recorder = std::make_shared<Recorder>();
    recorder->params[573] = R"([{"ChnName":"Gate","ChnNameFlag":1},{"ChnName":"Yard","ChnNameFlag":1}])";
    recorder->params[514] = R"({"EmailSwitch":1,"SMTP":"smtp.example.com","Port":25,"SendEmail":"nvr@example.com",)"
                            R"("RecvEmail_0":"guard@example.com","RecvEmail_1":""})";
    const auto messageOf = [](const std::string &json) {
        return parse(QString::fromStdString(json)).value(QStringLiteral("message")).toInt();
    };
    FakeSdk::instance().script("kv_query_param", [recorder, messageOf](FakeCall &c) {
        QMutexLocker lock(&recorder->mutex);
        const QByteArray answer = recorder->params.value(messageOf(c.texts.at(0)));
        if (answer.isEmpty() || answer.size() + 1 > c.numbers.at(0))
            return std::intptr_t(-1);
        std::memcpy(c.pointers.at(1), answer.constData(), size_t(answer.size()) + 1);
        return std::intptr_t(0);
    });
    FakeSdk::instance().script("kv_set_param", [recorder, messageOf](FakeCall &c) {
        QMutexLocker lock(&recorder->mutex);
        const int message = messageOf(c.texts.at(0));
        recorder->sets << message;
        recorder->params[message] = QByteArray::fromStdString(c.texts.at(1));
        return std::intptr_t(0);
    });
    const auto kept = [recorder](int message) {
        QMutexLocker lock(&recorder->mutex);
        return QJsonDocument::fromJson(recorder->params.value(message));
    };
    const auto setsOf = [recorder](int message) {
        QMutexLocker lock(&recorder->mutex);
        return recorder->sets.count(message);
    };

    // The client's device pages in the window's page, over its bridge.
    kvweb::registerDevicePages();
    QWebEnginePage *page = window->bridgePage();
    page->load(QUrl(QStringLiteral("qrc:/www/res/www4/index.html")));
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            settle();
            return pageText(page, QStringLiteral("(function () { var s = document.getElementById('state');"
                                                 " return s ? s.textContent : ''; })()")) == QStringLiteral("Connected");
        },
        kPageWaitMs));
    struct Case {
        const char *section;
        int message;
        const char *key;
        const char *blank;
        const char *problem;
        const char *had;
        const char *corrected;
    };
    const Case cases[] = {
        {"osd", 573, "ChnName", "   ", "Enter a channel name", "Gate", "Front door"},
        {"email", 514, "SMTP", "", "Enter the SMTP server as an IP address or a host name", "smtp.example.com",
         "mail.example.org"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const QString field = QStringLiteral("field-%1-%2").arg(QLatin1String(c.section), QLatin1String(c.key));
        const auto shown = [&](const QString &expression) {
            settle();
            return pageText(page, expression);
        };
        const auto onRecorder = [&] {
            const QJsonDocument d = kept(c.message);
            return (d.isArray() ? d.array().at(0).toObject() : d.object()).value(QLatin1String(c.key)).toString();
        };
        pageText(page, QStringLiteral("document.getElementById('nav-%1').click(); ''").arg(QLatin1String(c.section)));
        ASSERT_TRUE(kvtest::waitUntil(
            [&] {
                return shown(QStringLiteral("(function () { var e = document.getElementById('%1');"
                                            " return e ? e.value : ''; })()")
                                 .arg(field)) == QLatin1String(c.had);
            },
            kWaitMs));
        const auto typeIn = [&](const char *text) {
            pageText(page, QStringLiteral("var e = document.getElementById('%1'); e.value = '%2';"
                                          " e.dispatchEvent(new Event('input')); ''")
                               .arg(field, QLatin1String(text)));
        };
        const QString state = QStringLiteral("(function () { var e = document.getElementById('%1');"
                                             " var n = document.getElementById('%1-problem');"
                                             " return e.value + '|' + e.classList.contains('bad') + '|' +"
                                             " (n.hidden ? '' : n.textContent); })()")
                                  .arg(field);
        typeIn(c.blank);
        pageText(page, QStringLiteral("document.getElementById('save').click(); ''"));
        EXPECT_TRUE(kvtest::waitUntil(
            [&] {
                return shown(QStringLiteral("document.getElementById('problem').textContent")) ==
                       QStringLiteral("Correct the marked values first: %1").arg(QLatin1String(c.problem));
            },
            kWaitMs));
        EXPECT_EQ(shown(state), QStringLiteral("%1|true|%2").arg(QLatin1String(c.blank), QLatin1String(c.problem)));
        EXPECT_EQ(setsOf(c.message), 0);
        EXPECT_EQ(onRecorder(), QLatin1String(c.had));

        typeIn(c.corrected);
        // The client's rules judge a server's address a moment later.
        EXPECT_TRUE(kvtest::waitUntil(
            [&] { return shown(state) == QStringLiteral("%1|false|").arg(QLatin1String(c.corrected)); }, kWaitMs))
            << shown(state).toStdString();
        pageText(page, QStringLiteral("document.getElementById('save').click(); ''"));
        ASSERT_TRUE(kvtest::waitUntil(
            [&] { return shown(QStringLiteral("document.getElementById('state').textContent")) == QStringLiteral("Saved"); },
            kWaitMs));
        EXPECT_EQ(setsOf(c.message), 1);
        EXPECT_EQ(onRecorder(), QLatin1String(c.corrected));
    }
    // The other channel went back as the recorder gave it.
    EXPECT_EQ(kept(573).array().at(1).toObject().value("ChnName").toString(), QStringLiteral("Yard"));

    // On the mail page just saved, an address no server has (which the
    // page's own rule took, and the recorder then sent every alarm mail to)
    // is refused with the client's text, and the state line no longer says
    // "Saved" beside the refusal: nothing was saved.
    const auto shown = [&](const QString &expression) {
        settle();
        return pageText(page, expression);
    };
    ASSERT_EQ(shown(QStringLiteral("document.getElementById('state').textContent")), QStringLiteral("Saved"));
    // The page reads what the recorder keeps after a Save and shows its
    // fields again once that answer is in.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            return shown(QStringLiteral("(function () { var e = document.getElementById('field-email-SMTP');"
                                        " return e ? e.value : ''; })()")) == QStringLiteral("mail.example.org");
        },
        kWaitMs));
    pageText(page, QStringLiteral("var e = document.getElementById('field-email-SMTP'); e.value = '0.0.0.0';"
                                  " e.dispatchEvent(new Event('input')); document.getElementById('save').click(); ''"));
    const QString refusal = QStringLiteral("Correct the marked values first: %1").arg(LoadStringFromID(4434));
    EXPECT_TRUE(kvtest::waitUntil(
        [&] { return shown(QStringLiteral("document.getElementById('problem').textContent")) == refusal; }, kWaitMs))
        << shown(QStringLiteral("document.getElementById('problem').textContent")).toStdString();
    EXPECT_EQ(shown(QStringLiteral("document.getElementById('state').textContent")), QStringLiteral("Connected"));
    EXPECT_EQ(setsOf(514), 1);
    EXPECT_EQ(kept(514).object().value("SMTP").toString(), QStringLiteral("mail.example.org"));
}

#include "web_page_test.moc"

// Every mask field of the pages (found in the page's own field list, so a
// mask field added later is covered too) takes only what the client's rules
// take as a mask: ones that all come first and leave room for a device and
// its gateway. Any other is marked with the client's text, named in Save's
// refusal and never sent; a proper mask is sent as the device gives addresses.
TEST(DevicePages, a_subnet_mask_the_client_s_rules_refuse_is_refused_at_its_field)
{
    PageBridge bridge;
    QWebEngineView view;
    QWebChannel channel;
    ASSERT_NO_FATAL_FAILURE(openDevicePage(view, channel, bridge));
    const auto shown = [&](const QString &expression) { return pageText(view.page(), expression); };
    // section id | message | key | label | each, one line per address field
    // named a mask, with whether the page checks it as one.
    const QStringList fields =
        shown(QStringLiteral("window.devicePage.sections.map(function (s) { return s.fields.filter(function (f) {"
                             " return f.kind === 'ip' && /mask/i.test(f.key + ' ' + f.label); }).map(function (f) {"
                             " return [s.id, s.message, f.key, f.label, !!s.each,"
                             " !!(f.mask && s.network && s.network.mask === f.key)].join('|'); }).join('\\n');"
                             " }).filter(function (t) { return t; }).join('\\n')"))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(fields.isEmpty());
    const struct {
        const char *typed;
        int text; // 0: taken
    } cases[] = {{"255.0.255.0", 4480},     {"255.255.255.1", 4480}, {"0.255.255.255", 4480},
                 {"255.255.253.0", 4480},   {"0.0.0.0", 4480},       {"255.255.255.255", 4554},
                 {"255.255.255.254", 4554}, {"255.255.254.0", 0},    {"128.0.0.0", 0},
                 {"255.255.255.252", 0},    {"255.255.255.0", 0}};
    for (const QString &line : fields) {
        const QStringList f = line.split(QLatin1Char('|'));
        ASSERT_EQ(f.size(), 6);
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(f[5], QStringLiteral("true")) << "an address field named a mask is checked by the client's rules";
        const int message = f[1].toInt();
        const QJsonArray kept{QJsonObject{{"item", 255}}, QJsonObject{{"item", 255}}, QJsonObject{{"item", 0}},
                              QJsonObject{{"item", 0}}};
        const QJsonObject element{{f[2], kept}};
        const QString id = QStringLiteral("field-%1-%2").arg(f[0], QString(f[2]).replace(QLatin1Char('.'), QLatin1Char('-')));
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed);
            const QString problem = c.text ? LoadStringFromID(c.text) : QString();
            ASSERT_EQ(problem.isEmpty(), c.text == 0) << "the client's texts are loaded";
            bridge.answers[message] = f[4] == QStringLiteral("true") ? QJsonValue(QJsonArray{element}) : QJsonValue(element);
            shown(QStringLiteral("document.getElementById('nav-%1').click(); ''").arg(f[0]));
            ASSERT_TRUE(kvtest::waitUntil(
                [&] { return shown(QStringLiteral("var e = document.getElementById('%1'); e ? e.value : ''").arg(id)) ==
                             QStringLiteral("255.255.0.0"); },
                kWaitMs));
            const int before = bridge.sets.size();
            shown(QStringLiteral("var e = document.getElementById('%1'); e.value = '%2';"
                                 " e.dispatchEvent(new Event('change')); ''")
                      .arg(id, QLatin1String(c.typed)));
            const auto note = [&] {
                return shown(QStringLiteral("(function () { var n = document.getElementById('%1-problem');"
                                            " return n && !n.hidden ? n.textContent : ''; })()")
                                 .arg(id));
            };
            // The client answers the page's question over the web channel.
            EXPECT_TRUE(kvtest::waitUntil([&] { return note() == problem; }, kWaitMs)) << note().toStdString();
            shown(QStringLiteral("document.getElementById('save').click(); ''"));
            if (c.text) {
                ASSERT_TRUE(kvtest::waitUntil(
                    [&] {
                        return shown(QStringLiteral("document.getElementById('problem').textContent"))
                            .contains(problem);
                    },
                    kWaitMs));
                EXPECT_EQ(bridge.sets.size(), before);
                continue;
            }
            ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.sets.size() == before + 1; }, kWaitMs));
            const QJsonValue data = sentData(bridge.sets.last());
            const QJsonObject sent = data.isArray() ? data.toArray().at(0).toObject() : data.toObject();
            QJsonArray expected;
            for (const QString &octet : QString::fromLatin1(c.typed).split(QLatin1Char('.')))
                expected.append(QJsonObject{{"item", octet.toInt()}});
            EXPECT_EQ(sent.value(f[2]).toArray(), expected);
        }
    }
}

// The recorder's Network page sends a fixed address only as the client's
// rules keep it, with the table every page that sends an address, mask and
// gateway is tested with: the found devices' network dialog and the
// initialisation page refuse the same rows. A refused row is marked at its
// field with the client's text (the page's own when it is not four numbers),
// named in Save's refusal and never sent; the others are sent as typed.
// Under DHCP the fields are the device's business, and what the device
// reported and nobody changed goes back as it came.
TEST(DevicePages, the_network_page_sends_only_a_fixed_address_the_client_s_rules_keep)
{
    PageBridge bridge;
    QWebEngineView view;
    QWebChannel channel;
    ASSERT_NO_FATAL_FAILURE(openDevicePage(view, channel, bridge));
    const auto shown = [&](const QString &expression) { return pageText(view.page(), expression); };
    const auto quad = [](const QString &text) {
        QJsonArray a;
        for (const QString &octet : text.split(QLatin1Char('.')))
            a.append(octet.toInt());
        return a;
    };
    const auto device = [&](int dhcp, const char *mask) {
        return QJsonObject{{"EnableDHCP", dhcp},          {"IPAddr", quad("192.168.1.20")},
                           {"NetMask", quad(QLatin1String(mask))}, {"GateWay", quad("192.168.1.1")},
                           {"dns1", quad("192.168.1.1")},  {"Port", 9000}, {"WebPort", 80}};
    };
    const auto open = [&](const QJsonObject &answer) {
        bridge.answers[511] = answer;
        QStringList address;
        for (const QJsonValue &octet : answer.value("IPAddr").toArray())
            address << QString::number(octet.toInt());
        // Away and back: the page reads the device afresh.
        shown(QStringLiteral("document.getElementById('nav-info').click(); ''"));
        if (!kvtest::waitUntil(
                [&] { return shown(QStringLiteral("String(!!document.getElementById('field-network-IPAddr'))")) ==
                             QStringLiteral("false"); },
                kWaitMs))
            return false;
        shown(QStringLiteral("document.getElementById('nav-network').click(); ''"));
        return kvtest::waitUntil(
            [&] { return shown(QStringLiteral("var e = document.getElementById('field-network-IPAddr'); e ? e.value : ''")) ==
                         address.join(QLatin1Char('.')); },
            kWaitMs);
    };
    const auto type = [&](const char *key, const char *text) {
        shown(QStringLiteral("var e = document.getElementById('field-network-%1'); e.value = '%2';"
                             " e.dispatchEvent(new Event('change')); ''")
                  .arg(QLatin1String(key), QLatin1String(text)));
    };
    const auto note = [&](const char *key) {
        return shown(QStringLiteral("(function () { var n = document.getElementById('field-network-%1-problem');"
                                    " return n && !n.hidden ? n.textContent : ''; })()")
                         .arg(QLatin1String(key)));
    };
    const auto save = [&] { shown(QStringLiteral("document.getElementById('save').click(); ''")); };
    const auto said = [&] { return shown(QStringLiteral("document.getElementById('problem').textContent")); };
    for (const kvtest::NetworkRuleCase &c : kvtest::networkRuleCases()) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open(device(0, "255.255.255.0")));
        type("IPAddr", c.address);
        type("NetMask", c.mask);
        type("GateWay", c.gateway);
        const int before = bridge.sets.size();
        save();
        if (c.problem == kvaddress::NetworkProblem::None) {
            ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.sets.size() == before + 1; }, kWaitMs)) << said().toStdString();
            const QJsonObject sent = sentData(bridge.sets.last()).toObject();
            EXPECT_EQ(sent.value("IPAddr").toArray(), quad(QLatin1String(c.address)));
            EXPECT_EQ(sent.value("NetMask").toArray(), quad(QLatin1String(c.mask)));
            EXPECT_EQ(sent.value("GateWay").toArray(), quad(QLatin1String(c.gateway)));
            continue;
        }
        const bool address = c.problem == kvaddress::NetworkProblem::Address;
        const bool mask = c.problem == kvaddress::NetworkProblem::Mask || c.problem == kvaddress::NetworkProblem::MaskTooNarrow;
        const char *key = address ? "IPAddr" : mask ? "NetMask" : "GateWay";
        const QString text = c.notFourNumbers
                                 ? QStringLiteral("%1: enter four numbers from 0 to 255, separated by dots")
                                       .arg(address ? QStringLiteral("IP address") : QStringLiteral("Gateway"))
                                 : LoadStringFromID(c.text);
        ASSERT_FALSE(text.isEmpty()) << "the client's texts are loaded";
        ASSERT_TRUE(kvtest::waitUntil([&] { return said().contains(text); }, kWaitMs)) << said().toStdString();
        EXPECT_EQ(note(key), text);
        EXPECT_EQ(bridge.sets.size(), before);
    }
    // Under DHCP a gateway outside the subnet is not the page's to refuse.
    ASSERT_TRUE(open(device(1, "255.255.255.0")));
    type("GateWay", "10.0.0.1");
    int before = bridge.sets.size();
    save();
    ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.sets.size() == before + 1; }, kWaitMs)) << said().toStdString();
    // A device that reports a mask of no room keeps it while nobody changes it.
    ASSERT_TRUE(open(device(0, "255.255.255.255")));
    type("NetMask", "255.255.255.255");
    before = bridge.sets.size();
    save();
    ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.sets.size() == before + 1; }, kWaitMs)) << said().toStdString();

    // What a device on DHCP reported, made fixed with nothing else changed,
    // is checked as typed, where it went as the device's own and a recorder
    // kept at 0.0.0.0 or a link-local address left the network.
    for (const kvtest::NetworkRuleCase &c : kvtest::dhcpReportedCases()) {
        SCOPED_TRACE(c.what);
        QJsonObject onDhcp = device(1, c.mask);
        onDhcp.insert("IPAddr", quad(QLatin1String(c.address)));
        onDhcp.insert("GateWay", quad(QLatin1String(c.gateway)));
        ASSERT_TRUE(open(onDhcp));
        shown(QStringLiteral("var e = document.getElementById('field-network-EnableDHCP'); e.checked = false;"
                             " e.dispatchEvent(new Event('change')); ''"));
        before = bridge.sets.size();
        save();
        if (c.problem == kvaddress::NetworkProblem::None) {
            ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.sets.size() == before + 1; }, kWaitMs)) << said().toStdString();
            const QJsonObject sent = sentData(bridge.sets.last()).toObject();
            EXPECT_EQ(sent.value("EnableDHCP").toInt(-1), 0);
            EXPECT_EQ(sent.value("IPAddr").toArray(), quad(QLatin1String(c.address)));
            continue;
        }
        const QString text = LoadStringFromID(c.text);
        EXPECT_TRUE(kvtest::waitUntil([&] { return said().contains(text); }, kWaitMs)) << said().toStdString();
        EXPECT_EQ(note("IPAddr"), text);
        EXPECT_EQ(bridge.sets.size(), before);
    }

    // A DNS server is one a recorder can ask: neither an address no host has
    // nor loopback, the recorder itself (where 255.255.255.255, 224.0.0.1
    // and 127.0.0.1 were saved); 0.0.0.0 is none and kept.
    const QString noDns = LoadStringFromID(4439);
    ASSERT_FALSE(noDns.isEmpty());
    struct Dns {
        const char *typed;
        bool refused;
    };
    for (const Dns &d : {Dns{"255.255.255.255", true}, Dns{"224.0.0.1", true}, Dns{"127.0.0.1", true},
                         Dns{"0.1.2.3", true}, Dns{"0.0.0.0", false}, Dns{"8.8.8.8", false}}) {
        SCOPED_TRACE(d.typed);
        ASSERT_TRUE(open(device(0, "255.255.255.0")));
        type("dns1", d.typed);
        before = bridge.sets.size();
        save();
        if (!d.refused) {
            ASSERT_TRUE(kvtest::waitUntil([&] { return bridge.sets.size() == before + 1; }, kWaitMs)) << said().toStdString();
            EXPECT_EQ(sentData(bridge.sets.last()).toObject().value("dns1").toArray(), quad(QLatin1String(d.typed)));
            continue;
        }
        EXPECT_TRUE(kvtest::waitUntil([&] { return said().contains(noDns); }, kWaitMs)) << said().toStdString();
        EXPECT_EQ(note("dns1"), noDns);
        EXPECT_EQ(bridge.sets.size(), before);
        if (QLatin1String(d.typed) == QLatin1String("255.255.255.255")) {
            QCoreApplication::processEvents();
            kvtest::savePicture(view.grab().toImage(), QStringLiteral("device_pages_refused_dns_server.png"));
        }
    }
}
