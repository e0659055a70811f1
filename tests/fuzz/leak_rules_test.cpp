// The leak rules of the fuzz runs (tests/fuzz/lsan.supp and the stand-in for
// Qt's JSON parser, qt_json_leak.cpp) under the fuzz runs' fast unwinder: a
// leak of our own code reached through Qt's event loop is still reported,
// Qt's own JSON parser leak is not. Each row runs this program again with
// the fuzz runs' settings; only sanitizer builds check leaks.
#include "KvTestSupport.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QMetaObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_RULES_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KV_RULES_LEAK_CHECKED 1
#endif

const char kLeakRow[] = "KV_TEST_LEAK_ROW";
// A size no other block of the program has, to find the report by.
constexpr int kLeakBytes = 1337;

// The last pointer to the block is gone when this returns.
__attribute__((noinline)) void leak_of_our_own()
{
    char *volatile block = new char[kLeakBytes];
    std::memset(block, 1, kLeakBytes);
    block = nullptr;
}

void run_row(const QByteArray &row)
{
    if (row == "queued_call") {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { leak_of_our_own(); }, Qt::QueuedConnection);
    } else if (row == "timer") {
        QTimer::singleShot(0, [] { leak_of_our_own(); });
    } else if (row == "repeated_json_key") {
        for (const char *doc : {R"({"a":{"b":1},"a":2})", R"({"a":[1,2],"a":[3]})", R"([{"k":{"x":"y"},"k":{}}])"})
            EXPECT_FALSE(QJsonDocument::fromJson(doc).isNull()) << doc;
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

TEST(FuzzLeakRules, DISABLED_row)
{
    if (!qEnvironmentVariableIsSet(kLeakRow))
        GTEST_SKIP() << "run by FuzzLeakRules.leaks_under_the_fast_unwinder";
    run_row(qgetenv(kLeakRow));
}

struct leak_row {
    const char *name;
    bool reported;
};

class FuzzLeakRules : public ::testing::TestWithParam<leak_row> {};

TEST_P(FuzzLeakRules, leaks_under_the_fast_unwinder)
{
#ifndef KV_RULES_LEAK_CHECKED
    GTEST_SKIP() << "leaks are checked in sanitizer builds";
#endif
    const leak_row &row = GetParam();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kLeakRow), QString::fromLatin1(row.name));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1:fast_unwind_on_malloc=1"));
    env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("exitcode=23:suppressions=") + kvtest::sourceDir() +
                                                   QStringLiteral("/fuzz/lsan.supp"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                kvtest::argumentsForOneCase(QStringLiteral("FuzzLeakRules.DISABLED_row")));
    ASSERT_TRUE(kvtest::waitUntil([&] { return child.state() == QProcess::NotRunning; }, 60000));
    const QByteArray out = child.readAll();
    ASSERT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
    const bool reported = out.contains("ERROR: LeakSanitizer");
    EXPECT_EQ(reported, row.reported) << out.constData();
    EXPECT_EQ(child.exitCode(), row.reported ? 23 : 0) << out.constData();
    if (row.reported)
        EXPECT_TRUE(out.contains(QByteArray::number(kLeakBytes) + " byte(s)")) << out.constData();
}

INSTANTIATE_TEST_SUITE_P(Rows, FuzzLeakRules,
                         ::testing::Values(leak_row{"queued_call", true}, leak_row{"timer", true},
                                           leak_row{"repeated_json_key", false}),
                         [](const ::testing::TestParamInfo<leak_row> &i) { return std::string(i.param.name); });

} // namespace
