// The shell and the AI scene window: page 20 opens one window of its own,
// shown maximised a moment later; opening it again brings the same window
// back with its state, and after a close the next opening builds a new one.
#include "CXmlLanguage.h"
#include "KvTestSupport.h"
#include "MainWindow.h"
#include "ShellTestInstall.h"
#include "kvAIScene.h"
#include "KvAppAttendanceScene.h"
#include "TitleBar.h"
#include "kvAISceneAttendance.h"
#include "kvAISceneScreen.h"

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

// The attendance scene shows its names and counter bars only while it is
// the page on screen, also after it went to a window of its own.
TEST_F(AiSceneShell, the_attendance_scene_shows_its_bars_only_while_it_is_the_page_on_screen)
{
    kvappattendancescene::install();
    MainWindow window;
    window.openSubWindow(kvAISceneAttendance::kPageNumber, true);
    auto *page = qobject_cast<kvAISceneAttendance *>(window.isPageExist(QStringLiteral("Face_Attendance")));
    ASSERT_NE(page, nullptr);
    const QVariant data = QVariant::fromValue(static_cast<void *>(page));
    EXPECT_TRUE(page->preview()->displayBarFlag());
    window.titleBar()->setCurrentIndex(0); // the home page
    EXPECT_FALSE(page->preview()->displayBarFlag());
    window.titleBar()->setCurrentByData(data);
    EXPECT_TRUE(page->preview()->displayBarFlag());

    // The page goes to a sub window, as a drop outside every title bar does.
    int index = -1;
    for (int i = 0; i < window.titleBar()->count(); ++i)
        if (window.titleBar()->getData(i) == data)
            index = i;
    ASSERT_TRUE(window.removeDragTab(index, false));
    QPointer<KvWindBase> sub = new KvWindBase(nullptr, true);
    sub->setSubWindowFlag();
    window.subWindows().append(sub);
    page->setParent(sub);
    sub->insertTab(0, page, QString(), QString(), QStringLiteral("attendance"), false);
    auto *other = new QWidget;
    other->setObjectName(QStringLiteral("Probe"));
    sub->insertTab(0, other, QString(), QString(), QStringLiteral("other"), false);
    ASSERT_EQ(sub->getCurrentWidget(), other);
    EXPECT_FALSE(page->preview()->displayBarFlag());
    sub->titleBar()->setCurrentByData(data);
    EXPECT_TRUE(page->preview()->displayBarFlag());
    sub->titleBar()->setCurrentByData(QVariant::fromValue(static_cast<void *>(other)));
    EXPECT_FALSE(page->preview()->displayBarFlag());
    sub->close();
    ASSERT_TRUE(wait([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return sub.isNull();
    }));
}

} // namespace
