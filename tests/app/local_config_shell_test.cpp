// The local configuration window in the shell: page kind 11 is the window,
// and its restart request closes the client onto a staged import.
#include "../database/DbTestSupport.h"
#include "KvAppLocalConfig.h"
#include "KvClock.h"
#include "KvDbExportFile.h"
#include "MainWindow.h"
#include "ShellTestInstall.h"
#include "Widget_Config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class LocalConfigShell : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        shelltest::useTestInstall();
        kvlocalconfigpage::installPage();
    }
};

TEST_F(LocalConfigShell, page_eleven_is_the_window_and_its_restart_installs_the_import)
{
    kv::setTimeScale(100);
    const QString folder = QFileInfo(KvAppSettings::instance()->fileName()).absolutePath() + "/sqldatabase";
    QDir().mkpath(folder);
    for (const auto &f : {std::make_pair(QStringLiteral("/base.db"), QByteArray("current")),
                          std::make_pair(QStringLiteral("/Alarm.db"), QByteArray("current alarm"))}) {
        QFile file(folder + f.first);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.second);
    }
    // An export imported in this run waits for its restart.
    QTemporaryDir out;
    dbtest::loadPlugins();
    const QByteArray imported = dbtest::fileBytes(dbtest::templatePath(QStringLiteral("base.db")));
    ASSERT_FALSE(imported.isEmpty());
    kvdbexport::Contents contents;
    contents.base = {true, imported};
    contents.alarm = {true, QByteArray("imported alarm")};
    const QString exported = out.filePath(QStringLiteral("base.bin"));
    ASSERT_TRUE(kvdbexport::writeExport(exported, contents, QStringLiteral("4711080")));
    ASSERT_EQ(kvdbexport::importExport(exported, QStringLiteral("4711080"),
                                       kvdbexport::Installation(QFileInfo(folder).absolutePath())),
              kvdbexport::ImportResult::Staged);
    MainWindow window;
    window.showMaxReq();
    window.openSubWindow(11, true);
    auto *page = qobject_cast<Widget_Config *>(window.isPageExist(QStringLiteral("System_Config")));
    ASSERT_NE(page, nullptr);
    emit page->rebootVMSSig();
    EXPECT_FALSE(window.isVisible());
    auto read = [&](const char *name) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(read("base.db"), imported);
    EXPECT_EQ(read("oldbase.db"), "current");
    EXPECT_EQ(read("Alarm.db"), "imported alarm");
    kv::setTimeScale(1);
}

} // namespace
