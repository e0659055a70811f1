#pragma once
// What the tests of the external command page share: base.db from the
// template in a temporary folder on the real worker, the client's settings
// file beside the page's own, the English texts, a dialog runner that plays
// the operator, and a recorder for the direct device login.
#include "CXmlLanguage.h"
#include "DataBaseWrap.h"
#include "DbTestSupport.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvClock.h"
#include "KvDbSchema.h"
#include "KvDeviceModelHooks.h"
#include "KvDialogRunner.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Model_ServiceLocator.h"
#include "KvImageButtons.h"
#include "ResFun.h"
#include "Widget_DialogBase.h"
#include "Widget_KontrolnKommand.h"
#include "kommandDefinition.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QSqlQuery>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace serialtest {

constexpr int kWaitMs = 20000;

// The device model's side as far as the direct device login needs it: the
// registry's login device is the test's (owned by the test).
struct DirectLoginHooks : KvDeviceModelHooks {
    DeviceIteminfo *device = nullptr;
    DeviceIteminfo *createLoginDevice(QObject *) override
    {
        DeviceIteminfo *d = device ? device : &spare;
        device = nullptr;
        return d;
    }
    KvEquipmentModel *createDevicesModel(QObject *) override { return nullptr; }
    void destroyDevice(DeviceIteminfo *) override {}
    void destroyDevicesModel(KvEquipmentModel *) override {}
    void InitData(KvEquipmentModel *, QObject *) override {}
    void InitListParam(KvEquipmentModel *) override {}
    void LoginAllDevice(KvEquipmentModel *) override {}
    void CompleteQueryDevInfo(KvEquipmentModel *) override {}
    DeviceIteminfo spare{nullptr};
};

// A dialog as the runner saw it.
struct SeenDialog {
    QString title;
    QString message;        // a confirm box's text
    bool countDown = false; // a confirm box that closes by itself
    int countDownMs = 0;
    bool okOnly = false;
};

class PageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(dbs.ok());
        ASSERT_TRUE(KvDbSchema::repairBaseDB());
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
        savedSettings = *GlobalArg::settingConfigPath();
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = dir.path() + QStringLiteral("/client.ini");
        Model_ServiceLocator::kv_nLoginType = 0;
        kvwidgets::setDialogRunner([this](Dialog_Base *d) { return run(d); });
    }
    void TearDown() override
    {
        page.reset();
        flushBase();
        QCoreApplication::processEvents();
        kvwidgets::setDialogRunner(nullptr);
        endDirectLogin();
        kv::setTimeScale(1);
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = savedSettings;
    }

    static void flushBase() { DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](kvDataBase *) {}); }

    QString pageSettings() const { return dir.path() + QStringLiteral("/w_kkWindows.ini"); }
    void writePageSettings(const QByteArray &ini)
    {
        QFile f(pageSettings());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ini);
    }

    // A page, loaded (enabled) before it is handed out.
    void openPage()
    {
        page = std::make_unique<Widget_KontrolnKommand>(nullptr);
        ASSERT_TRUE(kvtest::waitUntil([&] { return page->isEnabled(); }, kWaitMs));
    }
    const KontrolnKommandForm &f() const { return page->form(); }

    // Selects the device as a direct device login does (before openPage).
    void loginDirectly(DeviceIteminfo *device)
    {
        endDirectLogin();
        hooks.device = device;
        Model_ServiceLocator::setDeviceModelHooks(&hooks);
        services = std::make_unique<Model_ServiceLocator>();
        Model_ServiceLocator::m_pthis = services.get();
        services->reSetDevLogin();
        Model_ServiceLocator::kv_nLoginType = 1;
    }
    void endDirectLogin()
    {
        Model_ServiceLocator::kv_nLoginType = 0;
        if (!services)
            return;
        Model_ServiceLocator::m_pthis = nullptr;
        services.reset();
        Model_ServiceLocator::setDeviceModelHooks(nullptr);
    }

    int run(Dialog_Base *d)
    {
        SeenDialog seen;
        seen.title = d->getDialogTitle() ? d->getDialogTitle()->title() : QString();
        if (auto *box = qobject_cast<Widget_ConfirmBox *>(d->contentWidget())) {
            seen.message = box->messageLabel()->text();
            seen.countDown = box->countDownTimer().isActive();
            seen.countDownMs = box->countDownTimer().interval();
            seen.okOnly = box->cancelButton()->isHidden() && box->yesButton()->isHidden();
        }
        dialogs << seen;
        if (auto *def = qobject_cast<kommandDefinition *>(d->contentWidget()))
            return onDefinition ? onDefinition(def) : int(ResultCancelled);
        return confirmAnswer;
    }
    QStringList messages() const
    {
        QStringList out;
        for (const SeenDialog &s : dialogs)
            out << s.message;
        return out;
    }

    QTemporaryDir dir;
    dbtest::Databases dbs;
    QString savedSettings;
    std::unique_ptr<Widget_KontrolnKommand> page;
    QList<SeenDialog> dialogs;
    int confirmAnswer = ResultConfirmed;
    std::function<int(kommandDefinition *)> onDefinition;
    DirectLoginHooks hooks;
    std::unique_ptr<Model_ServiceLocator> services;
};

// Holds the base worker until released, so that the page's reads wait.
class BaseWorkerHold {
public:
    BaseWorkerHold()
    {
        QSemaphore *entered = &m_entered;
        QSemaphore *release = &m_release;
        DataBaseWrap::getSqlDB(QStringLiteral("base"))->postSqlexec([entered, release](kvDataBase *) {
            entered->release();
            release->acquire();
        });
        m_entered.tryAcquire(1, kWaitMs);
    }
    ~BaseWorkerHold() { release(); }
    void release()
    {
        if (!m_released) {
            m_released = true;
            m_release.release();
        }
    }

private:
    QSemaphore m_entered;
    QSemaphore m_release;
    bool m_released = false;
};

} // namespace serialtest
