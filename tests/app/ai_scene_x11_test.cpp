// The AI scene window on a real X server without a window manager (the test
// runs under Xvfb on the xcb platform): nothing answers its maximise request,
// and it still covers the screen's free area.
#include "KvTestSupport.h"
#include "MainWindow.h"
#include "ShellTestInstall.h"
#include "kvAIScene.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

constexpr int kSceneWindowKind = 20;

kvAIScene *shownSceneWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *scene = qobject_cast<kvAIScene *>(w))
            if (scene->isVisible())
                return scene;
    return nullptr;
}

TEST(AiSceneX11, the_window_covers_the_screen_without_a_window_manager)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    shelltest::useTestInstall();
    MainWindow window;
    window.openSubWindow(kSceneWindowKind, true);
    ASSERT_TRUE(kvtest::waitUntil([] { return shownSceneWindow() != nullptr; }, 10000));
    kvAIScene *scene = shownSceneWindow();
    const QRect screen = QApplication::desktop()->availableGeometry(scene);
    EXPECT_TRUE(kvtest::waitUntil([&] { return scene->frameGeometry() == screen; }, 10000))
        << "frame " << scene->frameGeometry().width() << "x" << scene->frameGeometry().height() << " on a screen "
        << screen.width() << "x" << screen.height();
    EXPECT_TRUE(scene->windowState() & Qt::WindowMaximized);
    scene->grab().save(kvtest::pictureDir() + QStringLiteral("/ai_scene_window_x11.png"));
    scene->close();
}

} // namespace
