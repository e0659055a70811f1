// The built client under a window manager (openbox): the client's dialogs
// and its full-screen grid bypass the manager, so the client itself keeps
// what the manager would. A dialog opened from the full-screen grid's menu
// gives the keyboard back when it closes (Escape still leaves full screen),
// and a file chooser asked from one of the client's dialogs shows centred
// over that dialog and above it in the screen's stacking order; the
// chooser's own message box shows above the chooser, and the local player's
// folder chooser above the player, while the client's dialog watch runs.
#include "ClientMenuWalk.h"
#include "KvTestSupport.h"

#include <algorithm>
#include <functional>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace clientx;

class DialogStacking : public ClientMenuWalk {
protected:
    DialogStacking() { picturePrefix = QStringLiteral("dialog_stacking"); }

    // The place of the window's top-level (its frame, for a managed one)
    // among the root window's children, bottom to top; -1 when not there.
    int stackPlace(const QString &id)
    {
        const Window top = frameOf(Window(id.toULongLong()));
        Window root = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned count = 0;
        int place = -1;
        if (XQueryTree(m_x, DefaultRootWindow(m_x), &root, &parent, &children, &count))
            for (unsigned i = 0; i < count; ++i)
                if (children[i] == top)
                    place = int(i);
        if (children)
            XFree(children);
        return place;
    }
    QString windowOfClass(const QString &cls) const
    {
        for (const Item &i : items())
            if (i.kind == QLatin1String("window") && i.cls == cls)
                return i.window;
        return QString();
    }
    // True when `holds` stays true over three turns of the client's dialog
    // watch (it raises its newest dialog every second while one is open):
    // false as soon as it fails.
    static bool holdsOverTheWatch(const std::function<bool()> &holds)
    {
        return !kvtest::waitUntil([&] { return !holds(); }, kWatchTurnsMs);
    }
    static constexpr int kWatchTurnsMs = 3000;
    // The e-map page's Create dialog (out of full screen), and the picture
    // chooser its picture button opens.
    void openMapPictureChooser(QString *dialog, QString *chooser)
    {
        ASSERT_NO_FATAL_FAILURE(leaveFullScreen());
        ASSERT_NO_FATAL_FAILURE(openHomeTile(QStringLiteral("m_pBtnEmap")));
        Item create;
        ASSERT_TRUE(widgetIn(mainId, QStringLiteral("tablebtn"), QStringLiteral("Create"), &create))
            << output().right(4000).constData();
        ASSERT_TRUE(settled());
        const QStringList before = windowIds();
        ASSERT_TRUE(click(create.rect.center()));
        QStringList opened;
        ASSERT_TRUE(waitFor([&] { return !(opened = openedSince(before)).isEmpty(); }))
            << output().right(4000).constData();
        *dialog = opened.first();
        Item picture;
        ASSERT_TRUE(widgetIn(*dialog, QStringLiteral("m_btnSel"), QString(), &picture));
        ASSERT_TRUE(settled());
        ASSERT_TRUE(click(picture.rect.center()));
        ASSERT_TRUE(waitFor([&] { return !(*chooser = windowOfClass(QStringLiteral("KvMacFileDialog"))).isEmpty(); }))
            << output().right(4000).constData();
        ASSERT_TRUE(settled());
    }
    bool widgetIn(const QString &id, const QString &name, const QString &text, Item *found)
    {
        return waitForItem(
            [&](const Item &i) {
                return i.window == id && i.kind == QLatin1String("widget") && i.name == name &&
                       (text.isEmpty() || i.text == text);
            },
            found);
    }
};

TEST_F(DialogStacking, escape_leaves_full_screen_after_a_dialog_of_the_grid_menu_closed)
{
    ASSERT_NO_FATAL_FAILURE(seedAndStart({QStringLiteral("--full-screen")}));
    const QRect first(0, 0, screenSize().width() / 2, screenSize().height() / 2);
    ASSERT_TRUE(waitFor([&] { return showsQuadrants(first); }, kStartMs + kPictureMs)) << output().right(4000).constData();
    QString grid;
    ASSERT_TRUE(waitFor([&] { return !(grid = windowOfClass(QStringLiteral("KvVideoScreen"))).isEmpty(); }));
    ASSERT_TRUE(settled());

    // The cell's menu: Video settings opens the channel's settings dialog.
    QString menu;
    const QList<Item> entries = openMenu([&] { return rightClick(first.center()); }, &menu);
    const auto colour = std::find_if(entries.begin(), entries.end(),
                                     [](const Item &e) { return e.text == QLatin1String("Video settings"); });
    ASSERT_NE(colour, entries.end()) << "no Video settings entry\n" << output().right(4000).constData();
    const QStringList before = windowIds();
    ASSERT_TRUE(click(colour->rect.center()));
    QStringList opened;
    ASSERT_TRUE(waitFor([&] { return !(opened = openedSince(before)).isEmpty(); })) << output().right(4000).constData();
    const QString dialog = opened.first();
    ASSERT_TRUE(settled());
    saveWholeScreen(QStringLiteral("%1_colour_over_full_screen_%2.png").arg(picturePrefix, sizeText()));

    // Closed with its own close button, as an operator closes it.
    Item close;
    ASSERT_TRUE(widgetIn(dialog, QStringLiteral("toolbutton"), QString(), &close));
    ASSERT_TRUE(click(close.rect.center()));
    ASSERT_TRUE(waitFor([&] { return window(dialog).kind.isEmpty(); }));
    ASSERT_FALSE(window(grid).kind.isEmpty()) << "the grid left full screen with the dialog";

    // Escape, with the pointer still over the grid, leaves full screen.
    const auto mainWindow = [](const Item &i) {
        return i.kind == QLatin1String("window") && i.cls == QLatin1String("MainWindow");
    };
    Item main;
    EXPECT_TRUE(escapeUntil([&] { return waitForItem(mainWindow, &main, kPictureMs / kEscapeTries); }))
        << "Escape after the dialog did not leave full screen" << shownWindows().toStdString();
}

TEST_F(DialogStacking, the_map_picture_chooser_shows_centred_above_the_create_dialog)
{
    QString dialog;
    QString chooser;
    ASSERT_NO_FATAL_FAILURE(openMapPictureChooser(&dialog, &chooser));
    saveWholeScreen(QStringLiteral("%1_map_picture_chooser_%2.png").arg(picturePrefix, sizeText()));
    const QRect asking = window(dialog).rect;
    const QRect shown = window(chooser).rect;
    const int dialogPlace = stackPlace(dialog);
    const int chooserPlace = stackPlace(chooser);
    ASSERT_GE(dialogPlace, 0);
    ASSERT_GE(chooserPlace, 0);
    EXPECT_GT(chooserPlace, dialogPlace) << "the chooser is stacked below the dialog that asked for it";
    const QRect screen(QPoint(0, 0), screenSize());
    EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                        << shown.height();
    // Centred over the dialog, as far as the screen lets it.
    const QRect centred = QRect(QPoint(), shown.size()).translated(asking.center() - QRect(QPoint(), shown.size()).center());
    if (screen.contains(centred)) {
        EXPECT_LE((shown.center() - asking.center()).manhattanLength(), 4);
    }

    // Escape goes to the chooser, which closes; the dialog is left. On a
    // loaded machine the chooser may take the keyboard a moment after it is
    // drawn: the operator presses Escape once it has it.
    ASSERT_TRUE(toFront(chooser)) << "the chooser never held the keyboard";
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(waitFor([&] { return window(chooser).kind.isEmpty(); })) << "the chooser had no keyboard";
    EXPECT_FALSE(window(dialog).kind.isEmpty());
}

// The chooser's own message (a typed file name that is not there) shows
// above the chooser with the keyboard, and stays there while the client's
// dialog watch runs: under the chooser it looked frozen.
TEST_F(DialogStacking, the_map_pictures_file_not_found_box_stays_above_the_chooser)
{
    QString dialog;
    QString chooser;
    ASSERT_NO_FATAL_FAILURE(openMapPictureChooser(&dialog, &chooser));
    ASSERT_TRUE(toFront(chooser)) << "the chooser never held the keyboard";

    // A name that is not there, confirmed with Return.
    ASSERT_TRUE(xdo({QStringLiteral("type"), QStringLiteral("no-such-map.png")}));
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Return")}));
    QString box;
    ASSERT_TRUE(waitFor([&] { return !(box = windowOfClass(QStringLiteral("QMessageBox"))).isEmpty(); }))
        << "no file-not-found box" << shownWindows().toStdString();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(waitFor([&] { return holdsKeyboard(box); })) << "the box never held the keyboard";
    QString broken;
    const auto stacked = [&] {
        if (stackPlace(box) <= stackPlace(chooser))
            broken = QStringLiteral("the box is stacked below the chooser that opened it");
        else if (stackPlace(chooser) <= stackPlace(dialog))
            broken = QStringLiteral("the chooser is stacked below the dialog that asked for it");
        else if (!holdsKeyboard(box))
            broken = QStringLiteral("the box lost the keyboard");
        return broken.isEmpty();
    };
    EXPECT_TRUE(holdsOverTheWatch(stacked)) << broken.toStdString();
    saveWholeScreen(QStringLiteral("%1_map_picture_not_found_%2.png").arg(picturePrefix, sizeText()));

    // Return closes the box; Escape then closes the chooser: neither hung.
    ASSERT_TRUE(toFront(box));
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(waitFor([&] { return window(box).kind.isEmpty(); })) << "the box kept its window";
    ASSERT_TRUE(toFront(chooser));
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(waitFor([&] { return window(chooser).kind.isEmpty(); }));
}

// The local video player's folder chooser shows above the player and keeps
// the keyboard while the client's dialog watch runs: the watch used to
// raise the player over it.
TEST_F(DialogStacking, the_local_players_folder_chooser_stays_above_the_player)
{
    ASSERT_NO_FATAL_FAILURE(leaveFullScreen());
    Item playerButton;
    ASSERT_TRUE(widgetIn(mainId, QStringLiteral("m_pPlayerBtn"), QString(), &playerButton))
        << output().right(4000).constData();
    ASSERT_TRUE(settled());
    QStringList before = windowIds();
    ASSERT_TRUE(click(playerButton.rect.center()));
    QStringList opened;
    ASSERT_TRUE(waitFor([&] { return !(opened = openedSince(before)).isEmpty(); })) << output().right(4000).constData();
    const QString player = opened.first();
    ASSERT_TRUE(settled());
    // The list's buttons share the slider's row, right of it: add files,
    // open a folder, clear the list, show or hide it.
    QList<Item> row;
    for (const Item &i : items())
        if (i.window == player && i.kind == QLatin1String("widget") && i.name == QLatin1String("previewCtrBtn"))
            row << i;
    ASSERT_FALSE(row.isEmpty()) << output().right(4000).constData();
    const int top = std::min_element(row.begin(), row.end(), [](const Item &a, const Item &b) {
                        return a.rect.top() < b.rect.top();
                    })->rect.top();
    row.erase(std::remove_if(row.begin(), row.end(), [top](const Item &i) { return i.rect.top() > top + 4; }), row.end());
    std::sort(row.begin(), row.end(), [](const Item &a, const Item &b) { return a.rect.left() < b.rect.left(); });
    ASSERT_GE(row.size(), 3); // the clear button shows once the list holds files
    const Item folder = row.at(1);
    ASSERT_TRUE(click(folder.rect.center()));
    QString chooser;
    ASSERT_TRUE(waitFor([&] { return !(chooser = windowOfClass(QStringLiteral("KvMacFileDialog"))).isEmpty(); }))
        << output().right(4000).constData();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(waitFor([&] { return holdsKeyboard(chooser); })) << "the chooser never held the keyboard";
    QString broken;
    const auto stacked = [&] {
        if (stackPlace(chooser) <= stackPlace(player))
            broken = QStringLiteral("the chooser is stacked below the player");
        else if (!holdsKeyboard(chooser))
            broken = QStringLiteral("the player took the keyboard from its chooser");
        return broken.isEmpty();
    };
    EXPECT_TRUE(holdsOverTheWatch(stacked)) << broken.toStdString();
    saveWholeScreen(QStringLiteral("%1_player_folder_chooser_%2.png").arg(picturePrefix, sizeText()));
    ASSERT_TRUE(toFront(chooser));
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(waitFor([&] { return window(chooser).kind.isEmpty(); }));
    EXPECT_FALSE(window(player).kind.isEmpty());
}

} // namespace
