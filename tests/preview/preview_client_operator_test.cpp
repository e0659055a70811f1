// The built client on the X display, driven from outside as an operator
// drives it: X pointer and keyboard input through xdotool at the places the
// client's geometry dump names, results read back from the screen's pixels,
// the dump and the files the client leaves behind. The simulated recorder
// runs in this test.
#include "ClientUnderX.h"

#include "CXmlLanguage.h"

#include <QDomDocument>
#include <QFile>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace clientx;

// The tree's hover buttons are squares of this side at the right end of a
// row: the right one refreshes names, the one left of it logs in or out.
constexpr int kHoverButton = 30;
// String ids of the controls the operator clicks.
constexpr int kTextAdd = 720;
constexpr int kTextMerge = 1178;
constexpr int kTextSave = 221;
// OK of the name box, Yes of the confirmation box.
constexpr int kTextOk = 312;
const QString kLayoutName = QStringLiteral("Top2");

std::string rects(const QList<QRect> &list)
{
    QString out;
    for (const QRect &r : list)
        out += QStringLiteral("(%1,%2 %3x%4) ").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return out.toStdString();
}

bool isWidget(const Item &i, const char *cls) { return i.kind == QLatin1String("widget") && i.cls == QLatin1String(cls); }

class ClientOperator : public ClientUnderXTexts {
protected:
    // A row of the live view's device tree by its text.
    bool waitForRow(const QString &text, Item *row)
    {
        return waitForItem(
            [&](const Item &i) {
                return i.kind == QLatin1String("row") && i.cls == QLatin1String("PreviewTree") && i.text == text;
            },
            row);
    }
    // A button of the top-level window that holds a widget of class `owner`, by its text.
    bool waitForButton(const char *owner, const QString &text, Item *button)
    {
        return waitForItem(
            [&](const Item &i) {
                return i.kind == QLatin1String("widget") && i.text == text && i.window == windowOf(QLatin1String(owner));
            },
            button);
    }
    bool clickButton(const char *owner, const QString &text)
    {
        Item b;
        if (!waitForButton(owner, text, &b)) {
            ADD_FAILURE() << "no button \"" << text.toStdString() << "\" in the window of " << owner;
            return false;
        }
        return click(b.rect.center());
    }
    bool waitForWindowCount(int n, QList<QRect> *windows)
    {
        return waitFor([&] {
            *windows = gridWindows();
            return windows->size() == n;
        });
    }
    std::string windowLines()
    {
        QString out;
        for (const Item &i : items([](const Item &i) { return i.kind == QLatin1String("window"); }))
            out += i.window + QLatin1Char(' ') + i.cls + QLatin1Char(' ') + i.name + QLatin1Char('\n');
        return out.toStdString();
    }
    std::string tail() { return output().right(4000).toStdString(); }
};

// The recorder starts logged out; the operator logs it in with the hover
// button of its row, opens one channel by double click and drags another
// onto another window. Both windows play the fixture's picture.
TEST_F(ClientOperator, logs_the_device_in_from_the_tree_and_opens_channels_by_double_click_and_drag)
{
    ASSERT_NO_FATAL_FAILURE(seedAndStart({QStringLiteral("--logged-out"), QStringLiteral("--empty-grid")}));
    Item root;
    ASSERT_TRUE(waitForRow(QStringLiteral("All Devices"), &root)) << tail();
    Item recorder;
    if (items([](const Item &i) { return i.kind == QLatin1String("row") && i.text == QLatin1String("Simulated recorder"); })
            .isEmpty())
        ASSERT_TRUE(doubleClick(root.rect.center()));
    ASSERT_TRUE(waitForRow(QStringLiteral("Simulated recorder"), &recorder)) << tail();
    // Logged out, its row shows another picture than the (online) root's.
    ASSERT_NE(recorder.icon, root.icon);

    QList<QRect> windows;
    ASSERT_TRUE(waitForWindowCount(4, &windows)) << tail();
    const pvscreen::Rgb empty = pixel(windows[0].center());
    for (const QRect &w : windows)
        ASSERT_FALSE(showsQuadrants(w)) << "a window plays before any channel was opened";

    // The pointer over the row brings up its buttons; the login button is
    // the left one.
    ASSERT_TRUE(moveTo(recorder.rect.center()));
    const QPoint login(recorder.rect.right() - kHoverButton - kHoverButton / 2, recorder.rect.center().y());
    ASSERT_TRUE(moveTo(login));
    saveScreen(QStringLiteral("client_operator_tree_login_button.png"), 0, recorder.rect.top() - 40, 300, 100);
    ASSERT_TRUE(click(login));
    // Online, the row takes the root's picture.
    EXPECT_TRUE(waitFor([&] {
        return !items([&](const Item &i) {
                    return i.kind == QLatin1String("row") && i.text == recorder.text && i.icon == root.icon;
                }).isEmpty();
    })) << tail();

    // Its channels under it.
    Item camera1;
    if (items([](const Item &i) { return i.kind == QLatin1String("row") && i.text == QLatin1String("Camera 1"); }).isEmpty())
        ASSERT_TRUE(doubleClick(recorder.rect.center()));
    ASSERT_TRUE(waitForRow(QStringLiteral("Camera 1"), &camera1)) << tail();
    Item camera2;
    ASSERT_TRUE(waitForRow(QStringLiteral("Camera 2"), &camera2)) << tail();

    // Double click: the first window plays.
    ASSERT_TRUE(doubleClick(camera1.rect.center()));
    QString seen;
    EXPECT_TRUE(waitFor([&] { return showsQuadrants(windows[0], &seen); }))
        << "empty fill (" << empty.r << "," << empty.g << "," << empty.b << "), now " << seen.toStdString() << "\n"
        << tail();

    // A drag onto the last window: it plays there too, the others stay as they were. On a loaded
    // display a hand's drag can be lost before the client's drag loop takes the pointer (nothing
    // starts then); the operator would drag again, and so does the test, from the row where it is now.
    bool dropped = false;
    constexpr int kDragAttempts = 3;
    constexpr int kDragWaitMs = 12000;
    for (int attempt = 0; attempt < kDragAttempts && !dropped; ++attempt) {
        ASSERT_TRUE(waitForRow(QStringLiteral("Camera 2"), &camera2)) << tail();
        ASSERT_TRUE(drag(camera2.rect.center(), windows[3].center()));
        dropped = waitFor([&] { return showsQuadrants(windows[3], &seen); }, kDragWaitMs);
    }
    EXPECT_TRUE(dropped) << seen.toStdString() << "\n" << tail();
    saveScreen(QStringLiteral("client_operator_tree_opened.png"));
    EXPECT_TRUE(showsQuadrants(windows[0], &seen)) << seen.toStdString();
    for (int w : {1, 2})
        EXPECT_FALSE(showsQuadrants(windows[w], &seen)) << w << ": " << seen.toStdString();
    EXPECT_TRUE(running()) << tail();
}

// The operator picks another layout from the page's tool bar, then makes a
// custom layout whose top-left window spans two cells, uses it, closes the
// client and starts it again: it comes back in that layout.
TEST_F(ClientOperator, switches_layouts_and_a_custom_layout_survives_a_restart)
{
    ASSERT_NO_FATAL_FAILURE(seedAndStart({}));
    QList<QRect> windows;
    ASSERT_TRUE(waitForWindowCount(4, &windows)) << tail();
    // The restored grid plays the four channels.
    auto playsFirst = [&](int n, QString *seen) {
        return waitFor([&] {
            for (int w = 0; w < n; ++w)
                if (!showsQuadrants(windows[w], seen))
                    return false;
            return true;
        });
    };
    QString seen;
    ASSERT_TRUE(playsFirst(4, &seen)) << seen.toStdString() << "\n" << tail();
    Item layoutButton;
    ASSERT_TRUE(waitForItem([](const Item &i) { return isWidget(i, "KvClientSvgPushBtn") && i.name == QLatin1String("m_pBtnLayout"); },
                            &layoutButton));

    // A built-in layout: nine windows in three rows of three.
    ASSERT_TRUE(click(layoutButton.rect.center()));
    ASSERT_TRUE(clickButton("KvVideoScreenLayoutMenu", QStringLiteral("9")));
    ASSERT_TRUE(waitForWindowCount(9, &windows)) << tail();
    EXPECT_LE(std::abs(windows[0].width() - windows[4].width()), 2);
    EXPECT_EQ(windows[0].top(), windows[2].top());
    EXPECT_LT(windows[2].top(), windows[3].top());
    // The channels stay in the first four windows; the new ones are empty.
    EXPECT_TRUE(playsFirst(4, &seen)) << seen.toStdString();
    EXPECT_FALSE(showsQuadrants(windows[8], &seen)) << seen.toStdString();
    // The menu closes and the window it covered is painted again.
    EXPECT_TRUE(waitFor([&] {
        const pvscreen::Rgb under = pixel(windows[6].center());
        const pvscreen::Rgb empty = pixel(windows[8].center());
        return windowOf(QStringLiteral("KvVideoScreenLayoutMenu")).isEmpty() && under.r == empty.r &&
               under.g == empty.g && under.b == empty.b;
    }));
    saveScreen(QStringLiteral("client_operator_layout_9.png"));

    // The editor from the menu's edit button (the one without a window count).
    ASSERT_TRUE(click(layoutButton.rect.center()));
    Item edit;
    ASSERT_TRUE(waitForItem(
        [&](const Item &i) {
            bool number = false;
            i.text.toInt(&number);
            return isWidget(i, "QToolButton") && !number && i.window == windowOf(QStringLiteral("KvVideoScreenLayoutMenu"));
        },
        &edit));
    ASSERT_TRUE(click(edit.rect.center()));
    ASSERT_TRUE(clickButton("kvcustomcutwidget", LoadStringFromID(kTextAdd)));
    Item name;
    ASSERT_TRUE(waitForItem([](const Item &i) { return i.kind == QLatin1String("widget") && i.name == QLatin1String("LayName"); },
                            &name));
    ASSERT_TRUE(click(name.rect.center()));
    ASSERT_TRUE(type(kLayoutName));
    ASSERT_TRUE(waitFor([&] {
        return !items([](const Item &i) { return i.name == QLatin1String("LayName") && i.text == kLayoutName; }).isEmpty();
    })) << "the name did not reach the edit";
    ASSERT_TRUE(clickButton("KvAddCustomLayout", LoadStringFromID(kTextOk)));

    // In the 3 x 3 surface, a drag over the first two cells of the top row, then Merge and Save.
    Item surface;
    ASSERT_TRUE(waitForItem([](const Item &i) { return isWidget(i, "kvCustomScreen"); }, &surface));
    ASSERT_TRUE(waitFor([&] {
        return items([](const Item &i) { return isWidget(i, "KvAddCustomLayout"); }).isEmpty();
    }));
    const QRect s = surface.rect;
    ASSERT_TRUE(drag(s.topLeft() + QPoint(s.width() / 6, s.height() / 6), s.topLeft() + QPoint(s.width() / 2, s.height() / 6)));
    ASSERT_TRUE(clickButton("kvcustomcutwidget", LoadStringFromID(kTextMerge)));
    saveScreen(QStringLiteral("client_operator_custom_editor.png"), s.left() - 220, s.top() - 120, s.width() + 230,
               s.height() + 170);
    ASSERT_TRUE(clickButton("kvcustomcutwidget", LoadStringFromID(kTextSave)));
    // The file is written; the note that says so goes away by itself.
    EXPECT_TRUE(waitFor([&] { return QFile::exists(install.appDir() + QStringLiteral("/screen.xml")); }));
    const QString editorWindow = windowOf(QStringLiteral("kvcustomcutwidget"));
    const QString mainWindow = windowOf(QStringLiteral("KvPreview"));
    EXPECT_TRUE(waitFor([&] {
        return items([&](const Item &i) {
                   return i.kind == QLatin1String("window") && i.window != editorWindow && i.window != mainWindow;
               }).isEmpty();
    })) << windowLines();
    // Closing the editor applies the stored layouts.
    Item close;
    ASSERT_TRUE(waitForItem(
        [&](const Item &i) { return i.window == editorWindow && isWidget(i, "QToolButton"); }, &close));
    ASSERT_TRUE(click(close.rect.center()));
    ASSERT_TRUE(waitFor([&] { return windowOf(QStringLiteral("kvcustomcutwidget")).isEmpty(); })) << tail();

    // The custom layout from the menu: eight windows, the first as wide as two.
    ASSERT_TRUE(click(layoutButton.rect.center()));
    ASSERT_TRUE(clickButton("KvVideoScreenLayoutMenu", kLayoutName));
    auto mergedLayout = [&](QList<QRect> *w) {
        return waitFor([&] {
            *w = gridWindows();
            // Cells share the grid's pixels out, so sizes differ by a pixel.
            return w->size() == 8 && w->at(0).width() > w->at(1).width() * 3 / 2 && w->at(0).top() == w->at(1).top() &&
                   std::abs(w->at(0).height() - w->at(2).height()) <= 2;
        });
    };
    ASSERT_TRUE(mergedLayout(&windows)) << rects(windows) << "\n" << tail();
    saveScreen(QStringLiteral("client_operator_custom_layout.png"));

    // Closed as a window manager closes it, confirmed in the client's box.
    requestClose(windowOf(QStringLiteral("KvPreview")));
    ASSERT_TRUE(clickButton("Widget_ConfirmBox", LoadStringFromID(kTextOk))) << tail();
    ASSERT_TRUE(client.waitForFinished(kvtest::deadlineMs(kStartMs))) << tail();
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit) << tail();

    // The layout is in screen.xml beside the settings.
    QFile xml(install.appDir() + QStringLiteral("/screen.xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(&xml));
    const QDomElement stored = doc.documentElement().firstChildElement(QStringLiteral("screenName"));
    EXPECT_EQ(stored.attribute(QStringLiteral("name")), kLayoutName);
    EXPECT_EQ(stored.attribute(QStringLiteral("ScreenID")), QStringLiteral("21"));

    // Started again on the same folders, it comes up in the custom layout,
    // the wide window playing its restored channel.
    ASSERT_NO_FATAL_FAILURE(start());
    const bool restored = mergedLayout(&windows) && waitFor([&] {
        return items([](const Item &i) { return i.kind == QLatin1String("window") && i.cls == QLatin1String("QSplashScreen"); })
                   .isEmpty() &&
               showsQuadrants(windows[0], &seen);
    });
    saveScreen(QStringLiteral("client_operator_custom_layout_restarted.png"));
    EXPECT_TRUE(restored) << rects(windows) << " " << seen.toStdString() << "\n" << tail();
}

} // namespace
