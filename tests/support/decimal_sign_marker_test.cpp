// The tests' main against the decimal sign a run says it is in
// (KV_TEST_DECIMAL_SIGN, set by scripts/test-comma-locale.sh): this program
// run again as a child, in the locale each row gives.
#include "KvCommaLocale.h"
#include "KvTestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <clocale>
#include <gtest/gtest.h>

namespace {

// Only what the child runs: sets the C library's numbers back to C when its
// row asks, as a fixture that reset the locale would.
TEST(DecimalSignChild, sets_the_locale_back_when_asked)
{
    if (qEnvironmentVariableIsSet("KV_TEST_SET_LOCALE_BACK"))
        std::setlocale(LC_NUMERIC, "C");
}

struct MarkerCase {
    const char *name;
    const char *marker; // KV_TEST_DECIMAL_SIGN; unset when empty
    const char *locale; // LC_ALL
    bool setBack;       // the child's case sets the locale back
    bool passes;
    const char *told;   // in the child's errors when it fails
};

class DecimalSignMarker : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(DecimalSignMarker, a_run_not_in_the_locale_it_names_fails_loudly)
{
    const MarkerCase &c = GetParam();
    {
        kvtest::CommaDecimalLocale comma;
        ASSERT_TRUE(comma.active()) << kvtest::commaLocaleName() << " is not installed (scripts/setup.sh)";
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QLatin1String(c.locale));
    env.remove(QStringLiteral("KV_TEST_DECIMAL_SIGN"));
    if (*c.marker)
        env.insert(QStringLiteral("KV_TEST_DECIMAL_SIGN"), QLatin1String(c.marker));
    env.remove(QStringLiteral("KV_TEST_SET_LOCALE_BACK"));
    if (c.setBack)
        env.insert(QStringLiteral("KV_TEST_SET_LOCALE_BACK"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--kv_group=decimal_sign_marker_tests"), QStringLiteral("--kv_app=core"),
                 QStringLiteral("--kv_sources=tests/support/decimal_sign_marker_test.cpp"),
                 QStringLiteral("--gtest_filter=DecimalSignChild.*")});
    ASSERT_TRUE(child.waitForFinished(kvtest::deadlineMs(30000)));
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    if (c.passes) {
        EXPECT_EQ(child.exitCode(), 0) << errors.toStdString();
    } else {
        EXPECT_NE(child.exitCode(), 0);
        EXPECT_TRUE(errors.contains(QStringLiteral("KV_TEST_DECIMAL_SIGN is \",\""))) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QLatin1String(c.told))) << errors.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, DecimalSignMarker,
    ::testing::Values(MarkerCase{"comma_named_and_held", ",", "de_DE.UTF-8", false, true, ""},
                      MarkerCase{"comma_named_in_the_c_locale", ",", "C", false, false, "at the start of the group"},
                      MarkerCase{"comma_named_and_set_back_by_a_case", ",", "de_DE.UTF-8", true, false,
                                 "after DecimalSignChild.sets_the_locale_back_when_asked"},
                      MarkerCase{"none_named", "", "C", false, true, ""}),
    [](const ::testing::TestParamInfo<MarkerCase> &info) { return std::string(info.param.name); });

} // namespace
