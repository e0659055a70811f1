// The remote configuration entry with the client's own pages installed: the
// ONVIF settings window (one at a time, raised again), the repair of a
// media-port login through the port dialog, and the device password question.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FakeOnvif.h"
#include "KvDevParamWrap.h"
#include "KvDialogRunner.h"
#include "KvRemoteConfig.h"
#include "KvTestSupport.h"
#include "KvUser.h"
#include "KvShownMessage.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_DialogBase.h"
#include "devBase.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvCorrectionsPortWidget.h"
#include "kvLineEdit.h"
#include "kvRemoteParameterSetting.h"
#include "kvRemoteSwitchSetting.h"
#include "kvVerifyPassWord.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class RemoteConfigPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (LoadStringFromID(1).isEmpty())
            InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        onvif.params.on = true;
        kvSetOnvifBackend(&onvif);
        Model_MsgHelper::setInstance(&helper);
        KvRemoteConfig::installPageSeams();
        KvRemoteConfig::setWindowFactory([this] {
            ++webPages; // the device web page is not made here: its opening is what counts
            return nullptr;
        });
        KvRemoteConfig::setDeviceSaver([this](DeviceIteminfo *d) { saved << d; });
        kvwidgets::setDialogRunner([this](Dialog_Base *frame) {
            titles << frame->getDialogTitle()->title();
            return answers.empty() ? int(ResultCancelled) : next(frame);
        });
        // Logins again are the device object's own business, not this entry's.
        DeviceIteminfo::s_bLogoutAllDev = true;
    }
    void TearDown() override
    {
        KvRemoteConfig::closeRemoteWin();
        KvRemoteConfig::setMediaPortRepair(nullptr);
        KvRemoteConfig::setOnvifSettingsOpener(nullptr);
        KvRemoteConfig::setPasswordCheck(nullptr);
        KvRemoteConfig::setWindowFactory(nullptr);
        KvRemoteConfig::setDeviceSaver(nullptr);
        kvwidgets::setDialogRunner(nullptr);
        DeviceIteminfo::s_bLogoutAllDev = false;
        Model_ServiceLocator::setCurUser(nullptr);
        QCoreApplication::processEvents();
        devices.clear();
        channels.clear();
        Model_MsgHelper::setInstance(nullptr);
        kvSetOnvifBackend(nullptr);
    }
    int next(Dialog_Base *frame)
    {
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer(frame);
    }
    DeviceIteminfo *onvifCamera()
    {
        DeviceIteminfo *d = device(3);
        d->m_conn = new kvDev(3);
        auto ch = std::make_unique<kvChannelData>();
        ch->setOnline(true);
        d->m_channels.append(ch.get());
        channels.push_back(std::move(ch));
        return d;
    }
    DeviceIteminfo *device(int factory)
    {
        auto d = std::make_unique<DeviceIteminfo>(nullptr);
        d->m_id = qlonglong(devices.size() + 1);
        d->m_name = QStringLiteral("D%1").arg(devices.size() + 1);
        d->m_address = QStringLiteral("192.0.2.%1").arg(devices.size() + 1);
        d->m_factoryType = factory;
        d->m_channelNum = 1;
        d->m_password = QStringLiteral("pw");
        d->m_port = 9000;
        devices.push_back(std::move(d));
        return devices.back().get();
    }
    QString shownMessage()
    {
        return kvtest::takeShownMessage(helper);
    }

    FakeOnvif onvif;
    Model_MsgHelper helper;
    std::vector<std::unique_ptr<kvChannelData>> channels;
    std::vector<std::unique_ptr<DeviceIteminfo>> devices;
    std::vector<std::function<int(Dialog_Base *)>> answers;
    QStringList titles;
    QList<DeviceIteminfo *> saved;
    int webPages = 0;
};

TEST_F(RemoteConfigPages, an_onvif_camera_opens_one_window_and_a_second_call_raises_it)
{
    DeviceIteminfo *a = onvifCamera();
    DeviceIteminfo *b = onvifCamera();
    KvRemoteConfig::open(a);
    QPointer<kvRemoteParameterSetting> window = qobject_cast<kvRemoteParameterSetting *>(KvRemoteConfig::onvifWindow());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->device(), a);
    EXPECT_EQ(window->stackedWidget->currentIndex(), 0); // a camera opens on Live
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    window->showMinimized();
    KvRemoteConfig::open(b);
    EXPECT_EQ(KvRemoteConfig::onvifWindow(), window.data());
    EXPECT_EQ(window->device(), a);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(webPages, 0);
    EXPECT_TRUE(titles.isEmpty()); // no password question for these cameras
    // Closing forgets it at once; the next request makes a new one for its device.
    window->close();
    EXPECT_EQ(KvRemoteConfig::onvifWindow(), nullptr);
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return window.isNull();
        },
        10000));
    KvRemoteConfig::open(b);
    window = qobject_cast<kvRemoteParameterSetting *>(KvRemoteConfig::onvifWindow());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->device(), b);
    KvRemoteConfig::closeRemoteWin();
    EXPECT_TRUE(window.isNull());
}

TEST_F(RemoteConfigPages, a_switch_opens_its_settings_window_in_a_modal_dialog)
{
    DeviceIteminfo *sw = device(0);
    sw->m_devType = KvRemoteConfig::kDevTypeSwitch;
    QPointer<kvRemoteSwitchSetting> shown;
    Qt::WindowModality modality = Qt::NonModal;
    bool madeForSwitch = false;
    answers.push_back([&](Dialog_Base *frame) {
        shown = qobject_cast<kvRemoteSwitchSetting *>(frame->contentWidget());
        madeForSwitch = !shown.isNull();
        modality = frame->windowModality();
        return int(ResultCancelled);
    });
    KvRemoteConfig::open(sw);
    EXPECT_EQ(titles, QStringList{LoadStringFromID(kvRemoteSwitchSetting::kTitleText)});
    EXPECT_TRUE(madeForSwitch);
    EXPECT_EQ(modality, Qt::ApplicationModal);
    EXPECT_TRUE(shown.isNull()); // gone with its dialog
    EXPECT_EQ(webPages, 0);
    EXPECT_EQ(KvRemoteConfig::onvifWindow(), nullptr);
}

struct RepairCase {
    const char *name;
    bool apiVersion;
    int questionAnswer;  // what the question ends with (no question when apiVersion is false)
    int portAnswer;      // 1: OK with "8443"; -1: cancel; 0: no port dialog
    bool httpsPort;      // the login reply announces "https_port" 443
    bool changed;
    const char *shownPort; // what the port dialog showed first
};

class RepairTable : public RemoteConfigPages, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(RepairTable, a_media_port_login_is_repaired_only_when_the_operator_enters_a_port)
{
    const RepairCase &c = GetParam();
    KvUser admin(QStringLiteral("admin"), 0); // no password question after the repair
    Model_ServiceLocator::setCurUser(&admin);
    DeviceIteminfo *d = device(6);
    d->m_loginPortType = 2;
    KvDevParamWrap wrap;
    if (c.apiVersion)
        wrap.m_LoginRsp.insert(QStringLiteral("http_api_version"), QStringLiteral("1.0"));
    if (c.httpsPort)
        wrap.m_LoginRsp.insert(QStringLiteral("https_port"), 443);
    d->m_paramWrap = &wrap;
    QString shownPort;
    if (c.apiVersion)
        answers.push_back([&](Dialog_Base *frame) {
            EXPECT_NE(qobject_cast<Widget_ConfirmBox *>(frame->contentWidget()), nullptr);
            EXPECT_EQ(qobject_cast<Widget_ConfirmBox *>(frame->contentWidget())->messageLabel()->text(),
                      LoadStringFromID(2939));
            return c.questionAnswer;
        });
    if (c.portAnswer != 0)
        answers.push_back([&](Dialog_Base *frame) {
            auto *port = qobject_cast<kvCorrectionsPortWidget *>(frame->contentWidget());
            EXPECT_NE(port, nullptr);
            if (!port)
                return -1;
            shownPort = port->lineEdit->text();
            if (c.portAnswer != 1)
                return -1;
            port->lineEdit->setText(QStringLiteral("8443"));
            port->m_BtnOk->click();
            return 1;
        });
    KvRemoteConfig::open(d);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(webPages, c.apiVersion ? 0 : 1); // a repaired or questioned login opens nothing now
    EXPECT_EQ(d->m_loginPortType, c.changed ? 3 : 2);
    EXPECT_EQ(d->m_port, c.changed ? 8443 : 9000);
    EXPECT_EQ(d->m_checkSelPortType, c.changed);
    EXPECT_EQ(saved.size(), c.changed ? 1 : 0);
    if (c.portAnswer != 0)
        EXPECT_EQ(shownPort, QLatin1String(c.shownPort));
    for (int i = 0; i < titles.size() && c.apiVersion; ++i)
        if (i < (c.portAnswer != 0 ? 2 : 1))
            EXPECT_EQ(titles[i], LoadStringFromID(2611));
    d->m_paramWrap = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepairTable,
    ::testing::Values(RepairCase{"declined_then_port_entered", true, -1, 1, false, true, ""},
                      RepairCase{"declined_https_port_shown", true, -1, 1, true, true, "443"},
                      RepairCase{"declined_then_port_cancelled", true, -1, -1, false, false, ""},
                      RepairCase{"kept", true, 0, 0, false, false, ""},
                      RepairCase{"no_http_interface_no_question", false, 0, 0, false, false, ""}),
    [](const ::testing::TestParamInfo<RepairCase> &i) { return std::string(i.param.name); });

struct PasswordCase {
    const char *name;
    const char *user;
    const char *stored;
    const char *typed; // null: the frame is closed
    bool opens;
    bool asked;
    int message; // 0 none
};

class PasswordTable : public RemoteConfigPages, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordTable, the_device_web_page_opens_after_the_password_unless_the_user_is_admin)
{
    const PasswordCase &c = GetParam();
    KvUser user(QString::fromLatin1(c.user), 0);
    Model_ServiceLocator::setCurUser(&user);
    DeviceIteminfo *d = device(6);
    d->m_password = QString::fromLatin1(c.stored);
    answers.push_back([&](Dialog_Base *frame) {
        auto *v = qobject_cast<kvVerifyPassWord *>(frame->contentWidget());
        EXPECT_NE(v, nullptr);
        if (!v || !c.typed)
            return -1;
        v->m_pLinePassword->setText(QString::fromLatin1(c.typed));
        v->onOKClicked();
        // A wrong password keeps the question open; the operator then closes it.
        return v->m_bAccepted ? 1 : 0;
    });
    shownMessage();
    KvRemoteConfig::open(d);
    EXPECT_EQ(webPages, c.opens ? 1 : 0);
    EXPECT_EQ(titles, c.asked ? QStringList{"Login"} : QStringList{});
    EXPECT_EQ(shownMessage(), c.message ? LoadStringFromID(c.message) : QString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordTable,
    ::testing::Values(PasswordCase{"admin_is_not_asked", "admin", "pw", nullptr, true, false, 0},
                      PasswordCase{"Admin_is_asked", "Admin", "pw", "pw", true, true, 0},
                      PasswordCase{"wrong_password", "op", "pw", "PW", false, true, 853},
                      PasswordCase{"closed_question", "op", "pw", nullptr, false, true, 0},
                      PasswordCase{"no_stored_password_opens_nothing", "op", "", "x", false, false, 0}),
    [](const ::testing::TestParamInfo<PasswordCase> &i) { return std::string(i.param.name); });

} // namespace
