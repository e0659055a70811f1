// Switching the user from the title bar: with two local accounts the login
// form opens for the whole application, its user field ready for typing;
// with one account the bar says there is nobody to switch to.
#include "../database/DbTestSupport.h"
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvAccountSecret.h"
#include "KvAccountServices.h"
#include "KvDbSchema.h"
#include "KvComboBox.h"
#include "KvDialogRunner.h"
#include "KvShownMessage.h"
#include "KvUser.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ShellTestInstall.h"
#include "TitleBar.h"
#include "Widget_UserLogin.h"
#include "kvAccountTableModel.h"

#include <QComboBox>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kNobodyToSwitchToText = 285;

// The test install, its databases and the registry whose user services the
// title bar and the account model use.
class SwitchUserShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::useTestInstall();
        dbs = std::make_unique<dbtest::Databases>();
        ASSERT_TRUE(dbs->ok());
        ASSERT_TRUE(KvDbSchema::repairBaseDB());
        Model_ServiceLocator::kv_nLoginType = 0;
        services = std::make_unique<Model_ServiceLocator>();
    }
    void startUserServices()
    {
        services->createUserServices();
        kvInstallAccountServices();
    }

    std::unique_ptr<dbtest::Databases> dbs;
    std::unique_ptr<Model_ServiceLocator> services;
};

TEST_F(SwitchUserShell, the_login_form_opens_application_modal_on_the_user_field)
{
    startUserServices();
    Model_MsgHelper helper;
    Model_MsgHelper::setInstance(&helper);
    kvAccountTableModel *users = Model_ServiceLocator::getUsers();
    ASSERT_NE(users, nullptr);
    ASSERT_TRUE(users->addUser(new KvUser(QStringLiteral("admin"), 0)));

    int shown = 0;
    Qt::WindowModality modality = Qt::NonModal;
    bool userFieldFocused = false;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        auto *login = qobject_cast<Widget_UserLogin *>(dialog->contentWidget());
        if (!login)
            return -1;
        ++shown;
        modality = dialog->windowModality();
        userFieldFocused = dialog->focusWidget() == login->userList();
        return -1;
    });
    TitleBar bar(nullptr);
    bar.switchUser();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(kNobodyToSwitchToText));

    ASSERT_TRUE(users->addUser(new KvUser(QStringLiteral("guard"), 1)));
    bar.switchUser();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(modality, Qt::ApplicationModal);
    EXPECT_TRUE(userFieldFocused);
    EXPECT_TRUE(kvtest::takeShownMessage(helper).isEmpty());

    kvwidgets::setDialogRunner(nullptr);
    Model_MsgHelper::setInstance(nullptr);
}

// The question whether to stop the live windows for another user stands
// over the main window, not as a window of its own somewhere on the screen.
TEST_F(SwitchUserShell, the_question_to_stop_live_views_stands_over_the_main_window)
{
    // The registry keeps the first main window it is given for the run.
    static QWidget *const mainWindow = new QWidget;
    services->setMainWnd(mainWindow);
    ASSERT_EQ(Model_ServiceLocator::mainWnd(), mainWindow);
    startUserServices();
    kvAccountTableModel *users = Model_ServiceLocator::getUsers();
    ASSERT_NE(users, nullptr);
    KvAccountSecret::setIterations(1000);
    for (const auto &account : {qMakePair(QStringLiteral("admin"), 0), qMakePair(QStringLiteral("guard"), 1)}) {
        auto *user = new KvUser(account.first, account.second);
        user->Password = KvAccountSecret::hash(account.first + QStringLiteral("-pw"));
        ASSERT_TRUE(users->addUser(user));
    }
    kvAccountTableModel::setLiveWindowSeams([] { return true; }, [] {});

    QWidget *parent = nullptr;
    int asked = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        ++asked;
        parent = dialog->parentWidget();
        return -1;
    });
    ASSERT_EQ(users->userlogin(QStringLiteral("admin"), QStringLiteral("admin-pw"), false, false, true), 0);
    EXPECT_EQ(asked, 0) << "the first login switches nobody";
    EXPECT_EQ(users->userlogin(QStringLiteral("guard"), QStringLiteral("guard-pw"), false, false, true), 1) << "declined";
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(parent, mainWindow);

    kvwidgets::setDialogRunner(nullptr);
    kvAccountTableModel::setLiveWindowSeams(nullptr, nullptr);
    KvAccountSecret::setIterations(0);
}

} // namespace
