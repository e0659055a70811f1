/*
 * Compares the exact text kvDebug::formatLine builds for each Qt message level, checks how the
 * three setDebug switches suppress lines, and ends with the installed handler writing to stdout.
 * The string tests go through line(), which supplies a fixed time and source position so whole
 * lines can be compared. The switches are global state, so the fixture turns them on before and
 * after each test.
 */
#include "kvDebug.h"

#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

const QDateTime kWhen(QDate(2026, 3, 4), QTime(5, 6, 7, 89));

QString line(QtMsgType type, const QString &msg, const char *file = "src/a.cpp", int lineNo = 42,
             const char *function = "void f()")
{
    QMessageLogContext ctx(file, lineNo, function, "default");
    return QString::fromLocal8Bit(kvDebug::formatLine(type, ctx, msg, kWhen));
}

class DebugHandler : public ::testing::Test {
protected:
    void SetUp() override { kvDebug::setDebug(true, true, true); }
    void TearDown() override { kvDebug::setDebug(true, true, true); }
};

} // namespace

TEST_F(DebugHandler, all_five_levels_print_before_switches_are_set)
{
    const QString esc(QChar(27));
    // Calling formatLine directly keeps the Fatal case harmless: the text is built without qFatal,
    // which would abort the process.
    EXPECT_EQ(line(QtDebugMsg, "hello"),
              esc + "[0m Debug:[2026-03-04 05:06:07.089] hello (src/a.cpp:42, void f())" + esc + "[0m\n");
    EXPECT_EQ(line(QtInfoMsg, "hello"),
              esc + "[31m Info:[2026-03-04 05:06:07.089] hello (src/a.cpp:42, void f())" + esc + "[0m\n");
    EXPECT_EQ(line(QtWarningMsg, "hello"), esc + "[33m Warning:[2026-03-04 05:06:07.089] hello" + esc + "[0m\n");
    EXPECT_EQ(line(QtCriticalMsg, "hello"), "Critical:[2026-03-04 05:06:07.089] hello\n");
    EXPECT_EQ(line(QtFatalMsg, "hello"), "Fatal:[2026-03-04 05:06:07.089] hello\n");
}

TEST_F(DebugHandler, switches_silence_their_level_only)
{
    kvDebug::setDebug(false, false, false);
    EXPECT_TRUE(line(QtDebugMsg, "x").isEmpty());
    EXPECT_TRUE(line(QtInfoMsg, "x").isEmpty());
    EXPECT_TRUE(line(QtWarningMsg, "x").isEmpty());
    EXPECT_EQ(line(QtCriticalMsg, "x"), "Critical:[2026-03-04 05:06:07.089] x\n");
    // Only the second argument is true and only Info prints, which pins the argument order.
    kvDebug::setDebug(false, true, false);
    EXPECT_FALSE(line(QtInfoMsg, "x").isEmpty());
    EXPECT_TRUE(line(QtDebugMsg, "x").isEmpty());
}

TEST_F(DebugHandler, percent_sequences_are_printed_literally)
{
    // Text passed on as a printf format or through a chained QString::arg would lose or replace
    // these sequences.
    EXPECT_EQ(line(QtCriticalMsg, "%s %n %1 %%"), "Critical:[2026-03-04 05:06:07.089] %s %n %1 %%\n");
    EXPECT_TRUE(line(QtDebugMsg, "%2").contains("] %2 (src/a.cpp"));
}

TEST_F(DebugHandler, missing_source_position_is_empty_with_line_zero)
{
    const QString esc(QChar(27));
    EXPECT_EQ(line(QtDebugMsg, "m", nullptr, 0, nullptr),
              esc + "[0m Debug:[2026-03-04 05:06:07.089] m (:0, )" + esc + "[0m\n");
}

TEST_F(DebugHandler, message_ends_at_its_first_nul)
{
    const QString msg = QString("before") + QChar(0) + QString("after");
    EXPECT_EQ(line(QtCriticalMsg, msg), "Critical:[2026-03-04 05:06:07.089] before\n");
}

TEST_F(DebugHandler, installed_handler_writes_one_line_to_stdout)
{
    QTemporaryFile out;
    ASSERT_TRUE(out.open());
    // Empties what stdio has buffered, so earlier test output does not end up in the temporary
    // file.
    fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_GE(dup2(out.handle(), STDOUT_FILENO), 0);

    kvDebug::initDebug();
    kvDebug::setDebug(false, false, false);
    qWarning("hidden warning");
    qCritical("shown %s", "critical");
    qInstallMessageHandler(nullptr);

    // Must run while descriptor 1 still leads to the file; after the dup2 below, buffered text
    // would go to the real stdout.
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);

    out.seek(0);
    const QByteArray text = out.readAll();
    EXPECT_FALSE(text.contains("hidden warning"));
    EXPECT_TRUE(text.startsWith("Critical:[")) << text.constData();
    EXPECT_TRUE(text.endsWith("] shown critical\n")) << text.constData();
    EXPECT_EQ(text.count('\n'), 1);
}
