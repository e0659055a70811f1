/*
 * Gives each test its own temporary installation, set up in SetUp and let go in TearDown. Settings
 * left open by an earlier test are closed before the new settings file is used, then the two roots
 * are created and written into it. Tests change single values through setSetting, make input files
 * with writeFile and read the shown messages back from m_messages.
 */
#pragma once
// A throw-away installation whose settings file points the snapshot and
// record roots at temporary folders; messages and log lines are recorded.
#include "CXmlLanguage.h"
#include "FileSearch.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvLocalFilesHooks.h"
#include "KvTestSupport.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

struct RecordedMessage
{
    QString text;
    bool success = false;
    int kind = 0;
};

class LocalFilesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp skips the test body, but gtest still runs TearDown.
        ASSERT_TRUE(m_install.isValid());
        // The client's English texts, so that messages are compared by text.
        const QString language = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
        ASSERT_TRUE(QFileInfo::exists(language)) << language.toStdString();
        InitXmlLanguage(language);
        *GlobalArg::programName() = QStringLiteral("Lumivest");
        *GlobalArg::settingConfigPath() = m_install.appDir() + QStringLiteral("/lumivest.ini");
        KvAppSettingItemBase::closeSettings();
        KvAppSettings::setLoginTypeSource(nullptr);
        ASSERT_NE(KvAppSettings::instance(), nullptr);
        m_capture = m_install.root() + QStringLiteral("/pictures");
        m_record = m_install.root() + QStringLiteral("/videos");
        // Both folders must exist before the settings name them: a kept root that is gone is not
        // made again, and its file names come back empty.
        ASSERT_TRUE(QDir().mkpath(m_capture));
        ASSERT_TRUE(QDir().mkpath(m_record));
        setSetting("file/picture", m_capture);
        setSetting("file/video", m_record);
        KvLocalFilesHooks::setMessageSink([this](const QString &text, bool success, int kind) {
            m_messages.append({text, success, kind});
        });
    }

    void TearDown() override
    {
        // The sink captures this fixture, so it is removed before the fixture is destroyed.
        KvLocalFilesHooks::setMessageSink(nullptr);
        KvAppSettingItemBase::closeSettings();
        UnInitXmlLanguage();
    }

    static void setSetting(const char *key, const QVariant &value)
    {
        KvAppSettingItemBase::settings()->setValue(QString::fromLatin1(key), value);
    }

    // Writes a file of the given size (folders created); returns its path.
    static QString writeFile(const QString &path, qint64 size = 16)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A file that cannot be opened gives a null string instead of a path.
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(QByteArray(int(size), 'x'));
        return QFileInfo(path).absoluteFilePath();
    }

    kvtest::TempInstall m_install;
    QString m_capture;
    QString m_record;
    QList<RecordedMessage> m_messages;
};
