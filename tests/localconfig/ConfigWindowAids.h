/*
 * Runs each configuration window test against one temporary installation per suite and brings
 * process-wide state back to a known start between tests. The suite setup points the environment
 * and the settings path into that installation before the databases, texts and theme are loaded.
 * Each test then begins with an empty settings file, login type 0 and no message text. The helpers
 * reach the result from outside the window: the settings through the file, the messages through
 * the shared popup.
 */
#pragma once
// The configuration window tests' installation: a temporary program folder
// with its settings file, HOME and the XDG configuration folder, the base
// database for the e-mail settings, the English texts and the theme.
#include "../database/DbTestSupport.h"
#include "CXmlLanguage.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvDialogRunner.h"
#include "KvEMailManager.h"
#include "KvRecordFolders.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_Config_File.h"
#include "Widget_Config_General.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// A derived fixture with its own setup or teardown hides or overrides these, so it must call them
// itself: the base setup first, the base teardown last.
class ConfigWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_install = new kvtest::TempInstall;
        qputenv("HOME", s_install->homeDir().toUtf8());
        // Set besides HOME because Qt prefers XDG_CONFIG_HOME to HOME/.config; a value inherited
        // from the session would lead out of the temporary home.
        qputenv("XDG_CONFIG_HOME", (s_install->homeDir() + QStringLiteral("/.config")).toUtf8());
        *GlobalArg::programName() = QStringLiteral("Lumivest");
        *GlobalArg::settingConfigPath() = settingsPath();
        KvAppSettingItemBase::closeSettings();
        s_dbs = new dbtest::Databases;
        if (LoadStringFromID(1).isEmpty())
            InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
        KvEMailManager::SetSupportEmail(true);
        // Reads the variable at each call, so a test changes the login type by assigning
        // kv_nLoginType.
        KvAppSettings::setLoginTypeSource([] { return Model_ServiceLocator::kv_nLoginType; });
    }
    static void TearDownTestSuite()
    {
        KvAppSettings::setLoginTypeSource(nullptr);
        delete s_dbs;
        s_dbs = nullptr;
        KvAppSettingItemBase::closeSettings();
    }

    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body.
        ASSERT_TRUE(s_dbs && s_dbs->ok());
        writeSettings(QByteArray());
        Model_ServiceLocator::kv_nLoginType = 0;
        KvAppSettings *s = KvAppSettings::instance();
        // TearDown restores these by index, so both lists must keep the same order.
        m_saved = {s->isTolva, s->isDenvar, s->isMirad, s->isSorvik, s->isHestal, s->isSolmek};
        KvRecordFolders::instance()->setFolders({});
        m_played.clear();
        // The player captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        Widget_Config_File::setSoundPlayer([this](const QString &f) { m_played << f; });
        clearMessage();
    }
    void TearDown() override
    {
        KvAppSettings *s = KvAppSettings::instance();
        s->isTolva = m_saved[0];
        s->isDenvar = m_saved[1];
        s->isMirad = m_saved[2];
        s->isSorvik = m_saved[3];
        s->isHestal = m_saved[4];
        s->isSolmek = m_saved[5];
        Model_ServiceLocator::kv_nLoginType = 0;
        kvwidgets::setDialogRunner(nullptr);
        Widget_Config_File::setSoundPlayer(nullptr);
        Widget_Config_File::setLoginDeviceSource(nullptr);
        Widget_Config_General::setGpuDecodeProbe(nullptr);
    }

    static QString settingsPath() { return s_install->appDir() + QStringLiteral("/lumivest.ini"); }

    static void writeSettings(const QByteArray &text)
    {
        KvAppSettingItemBase::closeSettings();
        // A failed ASSERT leaves only this function; the caller runs on in a test already marked
        // as failed.
        ASSERT_TRUE(kvtest::replaceSettingsFile(settingsPath(), text));
    }
    // The file as the next start reads it.
    static QByteArray settingsBytes()
    {
        KvAppSettingItemBase::writeSettings();
        QFile f(settingsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Takes the key with its group, such as "cloudShare/bucket"; a missing key gives an invalid
    // QVariant.
    static QVariant onDisk(const QString &key)
    {
        KvAppSettingItemBase::writeSettings();
        return QSettings(settingsPath(), QSettings::IniFormat).value(key);
    }
    // Empty both without a popup and with a cleared one, so clearing before an action shows
    // whether it set a text.
    static QString message() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }
    static void clearMessage()
    {
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
    }
    static void savePicture(QWidget *w, const QString &name, const QSize &atLeast = QSize(900, 640))
    {
        w->adjustSize();
        // Widens each dimension separately: with the default minimum, 1000x500 becomes 1000x640.
        w->resize(w->size().expandedTo(atLeast));
        w->show();
        QCoreApplication::processEvents();
        w->grab().save(kvtest::pictureDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    static inline kvtest::TempInstall *s_install = nullptr;
    static inline dbtest::Databases *s_dbs = nullptr;
    QList<bool> m_saved;
    QStringList m_played;
};
