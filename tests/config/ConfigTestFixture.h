#pragma once
// A temporary installation for the settings tests: HOME and the executable
// folder are throw-away folders, the settings file lies in the executable
// folder and the shared settings handle is reopened for every test.
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvTestSupport.h"

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>
#include <ostream>

// Readable failure messages for QVariant comparisons.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QVariant &v, std::ostream *os)
{
    QString text;
    QDebug(&text).nospace() << v;
    *os << text.toStdString();
}
QT_END_NAMESPACE

class ConfigFixture : public ::testing::Test
{
protected:
    static constexpr const char *kProgram = "Lumivest";

    void SetUp() override
    {
        ASSERT_TRUE(m_install.isValid());
        m_oldHome = qgetenv("HOME");
        // QDir::homePath() reads $HOME at every call.
        qputenv("HOME", m_install.homeDir().toUtf8());
        *GlobalArg::programName() = QString::fromLatin1(kProgram);
        *GlobalArg::settingConfigPath() = settingsPath();
        KvAppSettingItemBase::closeSettings();
        KvAppSettings::setLoginTypeSource(nullptr);
    }

    void TearDown() override
    {
        KvAppSettingItemBase::closeSettings();
        KvAppSettings::setLoginTypeSource(nullptr);
        qputenv("HOME", m_oldHome);
    }

    QString settingsPath() const
    {
        return m_install.appDir() + QStringLiteral("/") + QString::fromLatin1(kProgram).toLower()
            + QStringLiteral(".ini");
    }

    // Replaces the settings file with this text, as an operator's editor would.
    void writeSettingsText(const QByteArray &text)
    {
        KvAppSettingItemBase::closeSettings();
        ASSERT_TRUE(kvtest::replaceSettingsFile(settingsPath(), text));
    }

    // What another process (the next start) would read from the file.
    QVariant valueOnDisk(const QString &key)
    {
        KvAppSettingItemBase::writeSettings();
        KvAppSettingItemBase::closeSettings();
        QFile file(settingsPath());
        if (!file.exists())
            return QVariant();
        return QSettings(settingsPath(), QSettings::IniFormat).value(key);
    }

    QString home() const { return m_install.homeDir(); }
    QString appDir() const { return m_install.appDir(); }

    kvtest::TempInstall m_install;
    QByteArray m_oldHome;
};
