#pragma once
// A throw-away installation with its own settings file, reopened for every
// test, so that the language and edition settings of one test never leak
// into the next.
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "ResFun.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

class WidgetsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_install.isValid());
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", m_install.homeDir().toUtf8());
        *GlobalArg::programName() = QStringLiteral("Lumivest");
        *GlobalArg::settingConfigPath() = m_install.appDir() + QStringLiteral("/lumivest.ini");
        KvAppSettingItemBase::closeSettings();
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
    }
    void TearDown() override
    {
        KvAppSettingItemBase::closeSettings();
        qputenv("HOME", m_oldHome);
    }
    static void setSetting(const QString &key, const QVariant &value)
    {
        KvAppSettingItemBase::settings()->setValue(key, value);
    }
    // Pictures are taken in the theme's own look, as the client shows them.
    static void applyThemeStyle()
    {
        QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
        if (qss.open(QIODevice::ReadOnly) && qApp)
            qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    }
    static QVariant setting(const QString &key) { return KvAppSettingItemBase::settings()->value(key); }
    static void setPersian(bool on)
    {
        setSetting(QStringLiteral("function-customize/LanguageCurrent"), on ? 0x200000u : 1u);
    }

    kvtest::TempInstall m_install;
    QByteArray m_oldHome;
};
