/*
 * Starts a small script as a detached process and compares the arguments it received with those
 * given, then checks that a program that does not exist is reported as a failed start.
 */
#include "KvDetachedProcess.h"
#include "KvTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(DetachedProcess, passes_arguments_without_a_shell)
{
    kvtest::TempInstall install;
    ASSERT_TRUE(install.isValid());
    const QString script = install.appDir() + "/echo.sh";
    // The script writes each argument on a line of its own into out.txt beside itself.
    ASSERT_TRUE(install.writeAppFile("echo.sh",
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/out.txt\"\n"));
    // The script is started directly as a program, so it needs the execute permission.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Shell metacharacters must arrive as plain text.
    const QStringList args{"a b", "$(touch hacked)", ";rm -rf x"};
    qint64 pid = 0;
    ASSERT_TRUE(kv::startDetached(script, args, &pid));
    EXPECT_GT(pid, 0);
    const QString out = install.appDir() + "/out.txt";
    // Nothing here can wait on a detached process, so its output file is polled for instead.
    ASSERT_TRUE(kvtest::waitUntil([&] { return QFileInfo(out).size() > 0; }, 5000));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), args.join('\n') + '\n');
    EXPECT_FALSE(QFileInfo::exists(install.appDir() + "/hacked"));
}

TEST(DetachedProcess, missing_program_reports_failure)
{
    EXPECT_FALSE(kv::startDetached("/nonexistent/helper.sh", {}));
}
