// The built client on an X display that a window manager (openbox) runs,
// at a screen size other than the test display's: the main window is mapped
// and managed, and a restored full-screen grid shows its pictures. A window
// first mapped through the manager and then turned into one that bypasses it
// used to stay unmapped here, leaving a black screen after the splash. The
// main window's frame, whose close button is the client's only close, lies on
// the screen when the grid leaves full screen and when the window is
// maximised and restored; the frame's close asks to end the client.
#include "ClientUnderWindowManager.h"
#include "KvTestSupport.h"

#include <QDir>
#include <QFileInfo>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace clientx;

TEST_F(ClientUnderWindowManager, the_main_window_is_mapped_and_managed)
{
    ASSERT_NO_FATAL_FAILURE(seedAndStart({}));
    const bool mapped = waitFor([&] { return managedViewable() >= 1; }, kStartMs + kPictureMs);
    saveWholeScreen(QStringLiteral("client_under_openbox.png"));
    EXPECT_TRUE(mapped) << output().right(4000).constData();
}

TEST_F(ClientUnderWindowManager, a_restored_full_screen_grid_shows_its_pictures)
{
    ASSERT_NO_FATAL_FAILURE(seedAndStart({QStringLiteral("--full-screen")}));
    const QRect first(0, 0, kWmScreenW / 2, kWmScreenH / 2);
    const QRect last(kWmScreenW / 2, kWmScreenH / 2, kWmScreenW / 2, kWmScreenH / 2 - 40);
    QString seen;
    const bool shown = waitFor([&] { return showsQuadrants(first, &seen) && showsQuadrants(last); },
                               kStartMs + kPictureMs);
    saveWholeScreen(QStringLiteral("client_full_screen_under_openbox.png"));
    EXPECT_TRUE(shown) << seen.toStdString() << "\n" << output().right(4000).constData();
}

// The same at the main window's smallest size (the screen leaves no room for
// the frame's bottom edge) and at a common one.
class ClientUnderWindowManagerSized : public ClientUnderWindowManager, public ::testing::WithParamInterface<QSize> {
protected:
    QSize screenSize() const override { return GetParam(); }
    QString sizeSuffix() const { return QStringLiteral("_%1x%2").arg(screenSize().width()).arg(screenSize().height()); }
};

TEST_P(ClientUnderWindowManagerSized, the_frames_close_stays_on_screen_out_of_full_screen_maximised_and_restored)
{
    Framed w;
    ASSERT_NO_FATAL_FAILURE(leaveFullScreen(&w));
    const QString size = sizeSuffix();
    QString why;
    // The picture once the window has painted its title bar.
    waitFor([&] { return !pvscreen::near(pixel(w.bar.rect.center()), pvscreen::Rgb{0, 0, 0}); });
    saveWholeScreen(QStringLiteral("client_openbox_after_escape") + size + QStringLiteral(".png"));

    // A double click on the client's title bar maximises through the manager.
    ASSERT_TRUE(doubleClick(w.bar.rect.center()));
    EXPECT_TRUE(waitFor([&] { return maximised(w.client) && frameOnScreen(w.client, &why); })) << why.toStdString();
    saveWholeScreen(QStringLiteral("client_openbox_maximised") + size + QStringLiteral(".png"));

    // Restored by the manager (the frame's own button): still on the screen.
    askMaximised(w.client, false);
    EXPECT_TRUE(waitFor([&] { return !maximised(w.client) && frameOnScreen(w.client, &why); })) << why.toStdString();
    saveWholeScreen(QStringLiteral("client_openbox_restored") + size + QStringLiteral(".png"));

    // The frame's close button, at the right end of its title bar, asks
    // whether to end the client.
    const int asked = timesShown(QStringLiteral("Dialog_Base"));
    ASSERT_TRUE(click(closeOf(w.client)));
    QString labels;
    EXPECT_TRUE(waitFor([&] { return timesShown(QStringLiteral("Dialog_Base"), &labels) > asked; }))
        << "no close question after a click on the frame's close";
    saveWholeScreen(QStringLiteral("client_openbox_close_asked") + size + QStringLiteral(".png"));
}

// The title bar's window size presets place the window as restoring does: a
// preset larger than the screen leaves the frame, its close button and the
// client's own top right buttons on the screen.
TEST_P(ClientUnderWindowManagerSized, a_window_size_preset_keeps_the_frame_and_the_title_bar_on_screen)
{
    Framed w;
    ASSERT_NO_FATAL_FAILURE(leaveFullScreen(&w));
    const QString size = sizeSuffix();
    QString why;
    // The view button is the first of the bar's buttons at its right end;
    // its menu lists 1280 x 800, then 1920 x 1080.
    QList<QRect> right;
    for (const Item &i : items())
        if (i.window == w.main.window && i.cls == QLatin1String("KvClientSvgPushBtn")
            && w.bar.rect.contains(i.rect.center()) && i.rect.center().x() > w.bar.rect.center().x())
            right << i.rect;
    ASSERT_FALSE(right.isEmpty());
    std::sort(right.begin(), right.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    // The menu's entry (moves down from the top) and the size it asks for.
    const struct {
        const char *name;
        int downs;
        QSize asked;
    } steps[] = {{"1920", 2, QSize(1900, 1080)}, {"1280", 1, QSize(1280, 800)}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(click(right.first().center()));
        for (int i = 0; i < step.downs; ++i)
            ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Down")}));
        ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Return")}));
        const QSize asked = step.asked;
        const QRect screen(QPoint(0, 0), screenSize());
        // The window takes the preset where the screen has room for it, else
        // all the room there is.
        EXPECT_TRUE(waitFor([&] {
            const QRect frame = rootRect(frameOf(w.client));
            const bool sized = asked.width() < screen.width() ? rootRect(w.client).width() == asked.width()
                                                              : frame.width() == screen.width();
            return sized && frameOnScreen(w.client, &why);
        })) << why.toStdString();
        Item now;
        ASSERT_TRUE(waitForItem(
            [&](const Item &i) { return i.window == w.main.window && i.cls == QLatin1String("TitleBar"); }, &now));
        EXPECT_TRUE(screen.contains(now.rect)) << now.rect.x() << "," << now.rect.y() << " " << now.rect.width();
        saveWholeScreen(QStringLiteral("client_openbox_preset_") + QLatin1String(step.name) + size + QStringLiteral(".png"));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ClientUnderWindowManagerSized, ::testing::Values(QSize(1600, 1000), QSize(1280, 800)),
                         [](const ::testing::TestParamInfo<QSize> &i) {
                             return std::to_string(i.param.width()) + "x" + std::to_string(i.param.height());
                         });

} // namespace
