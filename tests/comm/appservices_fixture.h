#pragma once
// A throw-away installation with its own settings file and home folder, for
// the application-service tests that start fake helper programs.
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvTestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

class AppInstallFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_install.isValid());
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", m_install.homeDir().toUtf8());
        *GlobalArg::programName() = QStringLiteral("Lumivest");
        *GlobalArg::settingConfigPath() = m_install.appDir() + QStringLiteral("/lumivest.ini");
        KvAppSettingItemBase::closeSettings();
    }
    void TearDown() override
    {
        KvAppSettingItemBase::closeSettings();
        qputenv("HOME", m_oldHome);
    }
    // Puts the fake program tests/comm/fakes/<fake> at `target`, executable.
    static void installFakeProgram(const char *fake, const QString &target)
    {
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(kvtest::sourceDir() + QStringLiteral("/comm/fakes/") + QLatin1String(fake), target));
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    kvtest::TempInstall m_install;
    QByteArray m_oldHome;
};
