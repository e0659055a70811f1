// The tool tip a test takes away is gone at once: neither shown nor read
// back, and a tip of the same text shown after it is read as a new one.
#include "KvTestSupport.h"
#include "KvToolTipClear.h"

#include <QTest>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr int kTipWaitMs = 5000;

bool tipShows(const QString &text)
{
    return kvtest::waitUntil([&] { return QToolTip::isVisible() && QToolTip::text() == text; }, kTipWaitMs);
}

TEST(ToolTipClear, a_cleared_tip_is_gone_at_once_and_the_same_text_shows_again_as_a_new_tip)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString refusal = QStringLiteral("refused");
    QToolTip::showText(window.mapToGlobal(QPoint(10, 10)), refusal, &window);
    ASSERT_TRUE(tipShows(refusal));

    kvtest::clearToolTip();
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QString()) << "the tip before is not read back";

    QToolTip::showText(window.mapToGlobal(QPoint(10, 10)), refusal, &window);
    EXPECT_TRUE(tipShows(refusal));
    kvtest::clearToolTip();
    // Cleared twice, or with no tip at all, nothing is left either.
    kvtest::clearToolTip();
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QString());
}

} // namespace
