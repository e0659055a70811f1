// The shell and the AI scene window: page 20 opens one window of its own,
// shown maximised a moment later; opening it again brings the same window
// back with its state, and after a close the next opening builds a new one.
#include "CXmlLanguage.h"
#include "KvTestSupport.h"
#include "MainWindow.h"
#include "ShellTestInstall.h"
#include "kvAIScene.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

constexpr int kAiScenePage = 20;
constexpr int kAiSceneTitle = 1531;

QList<kvAIScene *> sceneWindows()
{
    QList<kvAIScene *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *scene = qobject_cast<kvAIScene *>(w))
            out << scene;
    return out;
}

bool oneShownScene()
{
    const QList<kvAIScene *> scenes = sceneWindows();
    return scenes.size() == 1 && scenes.front()->isVisible();
}

class AiSceneShell : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shelltest::useTestInstall(); }
    static bool wait(const std::function<bool()> &pred) { return kvtest::waitUntil(pred, 10000); }
};

TEST_F(AiSceneShell, page_20_opens_one_window_and_a_fresh_one_after_a_close)
{
    MainWindow window;
    window.openSubWindow(kAiScenePage, true);
    ASSERT_TRUE(wait(oneShownScene));
    QPointer<kvAIScene> first = sceneWindows().front();
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(first->windowTitle(), LoadStringFromID(kAiSceneTitle));
    EXPECT_TRUE(first->windowState() & Qt::WindowMaximized);

    first->tabButton(1)->click();
    first->showNormal();
    // The test screen is 800 pixels wide: the picture is taken at the window's
    // own starting width and more.
    first->resize(1100, 700);
    first->grab().save(kvtest::pictureDir() + QStringLiteral("/ai_scene_window.png"));
    window.openSubWindow(kAiScenePage, true);
    ASSERT_TRUE(wait([&] { return first && (first->windowState() & Qt::WindowMaximized); }));
    EXPECT_EQ(sceneWindows().size(), 1);
    EXPECT_EQ(first->tabs()->currentIndex(), 1);

    // Its own close button ends it; the main window lets it go.
    first->closeButton()->click();
    ASSERT_TRUE(wait([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return first.isNull();
    }));
    EXPECT_TRUE(sceneWindows().isEmpty());
    window.openSubWindow(kAiScenePage, true);
    ASSERT_TRUE(wait(oneShownScene));
    kvAIScene *second = sceneWindows().front();
    EXPECT_EQ(second->tabs()->currentIndex(), 0);
    EXPECT_EQ(second->currentDevice(), nullptr);
}

} // namespace
