#pragma once
// Runs one test of this program again inside a private user and network
// namespace (unshare -rn) whose loopback carries multicast, so that
// discovery traffic never leaves the machine. The inner run sees insideVar
// set in its environment.
#include <QCoreApplication>
#include "KvTestSupport.h"
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>

namespace kvtest {

constexpr int kNamespaceRunWaitMs = 60000;

// False when namespaces are not available here (the output tells why).
// extraSetup: further shell commands run inside before the test (each ending in " && ").
inline bool runInsideNamespace(const std::string &testName, const char *insideVar, QString &output, int &exitCode,
                               const QString &extraSetup = QString())
{
    QStringList args = QCoreApplication::arguments();
    const QString self = args.takeFirst();
    QStringList kept;
    for (const QString &a : args)
        if (!a.startsWith(QStringLiteral("--gtest_filter")))
            kept << a;
    kept << QStringLiteral("--gtest_filter=") + QString::fromStdString(testName);
    const QString setup = QStringLiteral("ip link set lo up && ip link set lo multicast on && "
                                         "ip route add 224.0.0.0/4 dev lo && ") +
                          extraSetup + QStringLiteral("exec \"$0\" \"$@\"");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(insideVar), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("unshare"),
            QStringList{QStringLiteral("-rn"), QStringLiteral("sh"), QStringLiteral("-c"), setup, self} + kept);
    if (!p.waitForStarted(kvtest::deadlineMs(kNamespaceRunWaitMs)) || !p.waitForFinished(kvtest::deadlineMs(kNamespaceRunWaitMs)))
        return false;
    output = QString::fromLocal8Bit(p.readAll());
    exitCode = p.exitCode();
    return !output.contains(QStringLiteral("unshare:")) && !output.contains(QStringLiteral("Operation not permitted"));
}

} // namespace kvtest
