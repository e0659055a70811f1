// Window scale helper: the proposed scale from screen size and density and
// the supported steps, as tables.
#include "RSizeWidget.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

struct ScreenCase {
    int width;
    int height;
    bool portrait;
    double dpi;
    double expected;
};

TEST(RSizeWidgetTest, proposed_scale_follows_screen_size_and_density)
{
    const ScreenCase cases[] = {
        {1920, 1080, false, 96, 1.0},
        {2560, 1440, false, 192, 1.0},
        {1280, 720, false, 96, 1.0},       // D stays 1.0; S below 800 gives D
        {1024, 768, false, 96, 0.75},      // 1024 / 1280 - 0.05
        {1280, 800, false, 144, 1.0},      // large enough: 1.0 whatever the density
        {1000, 700, false, 144, 1000.0 / 1280 - 0.05},
        {1080, 1920, true, 96, 1.0},       // portrait: L is the height
        {768, 1024, true, 96, 0.75},
        {1024, 1280, false, 96, 0.75},     // landscape by orientation, though taller
    };
    for (const ScreenCase &c : cases) {
        EXPECT_DOUBLE_EQ(RSizeWidget::proposedScale(QRect(0, 0, c.width, c.height), c.portrait, c.dpi), c.expected)
            << c.width << "x" << c.height << " portrait " << c.portrait << " dpi " << c.dpi;
    }
}

TEST(RSizeWidgetTest, requested_scale_maps_to_a_supported_step)
{
    const std::pair<double, double> cases[] = {
        {0.05, 1.0}, {0.1, 0.5}, {0.8, 0.5}, {0.999, 0.5}, {1.0, 1.0}, {1.5, 1.0}, {1.6, 1.5},
        {1.74, 1.5}, {1.75, 1.75}, {1.99, 1.75}, {2.0, 2.0}, {3.0, 2.0}, {-1.0, 1.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(RSizeWidget::scaleStep(c.first), c.second) << c.first;
}

TEST(RSizeWidgetTest, restart_command_line_quotes_the_program_and_uses_short_numbers)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/")
        + QCoreApplication::applicationName() + QStringLiteral(".exe");
    EXPECT_EQ(RSizeWidget::restartCommandLine(1.75), QStringLiteral("\"%1\" scale:1.75").arg(program));
    EXPECT_EQ(RSizeWidget::restartCommandLine(1.0), QStringLiteral("\"%1\" scale:1").arg(program));
    EXPECT_EQ(RSizeWidget::restartCommandLine(0.5), QStringLiteral("\"%1\" scale:0.5").arg(program));
}

TEST(RSizeWidgetTest, one_instance_and_the_primary_screen_proposal)
{
    RSizeWidget *instance = RSizeWidget::getInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(RSizeWidget::getInstance(), instance);
    QScreen *screen = QGuiApplication::screens().value(0);
    ASSERT_NE(screen, nullptr);
    EXPECT_DOUBLE_EQ(instance->resizeWnd(),
                     RSizeWidget::proposedScale(screen->geometry(), false, screen->logicalDotsPerInchY()));
}

} // namespace
