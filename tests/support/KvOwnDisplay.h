// Cases that read the screen or drive the pointer and keyboard run in a
// child of their program on an X server of its own, where the windows,
// pointer and focus of the groups sharing the suite's display cannot meet
// them.
#pragma once

#include "KvTestSupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

namespace kvtest {

// Runs this program's cases matching `filter` (disabled ones too) in a child
// on a fresh 1280x1024 X server through the xcb platform, and fails the
// calling test unless the child ends within programWaitMs(waitMs), exits 0
// and reports `passed` cases passed. The caller skips when Xvfb is missing.
inline void expectCasesPassOnOwnDisplay(const QString &filter, int passed, int waitMs)
{
    QProcess server;
    QString display;
    QString why;
    ASSERT_TRUE(startXServer(server, 1280, 1024, &display, &why)) << why.toStdString();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), argumentsForOneCase(filter));
    const bool ended = child.waitForFinished(programWaitMs(waitMs));
    const QByteArray out = child.readAll();
    if (!ended)
        child.kill();
    stopProcess(server);
    ASSERT_TRUE(ended) << out.constData();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    // GoogleTest's own summary line: "1 test", "12 tests".
    const QByteArray summary =
        "[  PASSED  ] " + QByteArray::number(passed) + (passed == 1 ? " test" : " tests");
    EXPECT_TRUE(out.contains(summary)) << out.constData();
}

} // namespace kvtest
