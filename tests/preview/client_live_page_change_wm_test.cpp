// The built client under a window manager, against the simulated recorder:
// the live view's windows pause while the operator is on another page and
// play again when the live view tab is shown once more.
#include "ClientWindowWalk.h"
#include "KvTestSupport.h"

#include <algorithm>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace clientx;

class LivePageChange : public ClientWindowWalk {
protected:
    LivePageChange() { picturePrefix = QStringLiteral("live_page_change"); }

    // The main window's tabs left to right, once the strip is laid out:
    // `count` tabs, each in its slot, one pitch from the one before. A dump
    // written while a page opens or closes may list a tab between slots or
    // one slot off; a tab read from it is pressed where another one stands.
    bool strip(int count, QList<Item> *tabs) const
    {
        QList<Item> t = items([&](const Item &i) { return i.window == mainId && i.cls == QLatin1String("KvTab"); });
        std::sort(t.begin(), t.end(), [](const Item &a, const Item &b) { return a.rect.x() < b.rect.x(); });
        if (t.size() != count)
            return false;
        for (int k = 0; k < t.size(); ++k)
            if (t[k].rect.topLeft() != origin + QPoint(k * pitch, 0))
                return false;
        *tabs = t;
        return true;
    }
    // The strip as the start left it: the home tab leftmost and the live
    // view's tab, there from the start, rightmost. A page opened from the
    // home page puts its tab next to the home tab.
    bool startStrip(QList<Item> *tabs)
    {
        if (!settled())
            return false;
        QList<Item> t = items([&](const Item &i) { return i.window == mainId && i.cls == QLatin1String("KvTab"); });
        std::sort(t.begin(), t.end(), [](const Item &a, const Item &b) { return a.rect.x() < b.rect.x(); });
        if (t.size() < 2)
            return false;
        origin = t[0].rect.topLeft();
        pitch = t[1].rect.x() - t[0].rect.x();
        startTabs = t.size();
        return pitch > 0 && strip(startTabs, tabs);
    }
    QPoint origin;
    int pitch = 0;
    int startTabs = 0;

    // The device management page open, its table showing the recorder's row.
    void openDevicePage(Item *row)
    {
        ASSERT_NO_FATAL_FAILURE(openHomeTile(QStringLiteral("m_pBtnDeviceManege")));
        ASSERT_TRUE(waitForItem(
            [&](const Item &i) {
                return i.window == mainId && i.kind == QLatin1String("row") && i.cls == QLatin1String("QTableView");
            },
            row))
            << output().right(4000).constData();
    }
    // The row's Edit button: the first of the buttons its last column draws
    // side by side, centred, the first thing drawn there from the left.
    bool editButton(const Item &row, QPoint *at)
    {
        Item buttons;
        for (const Item &i : items())
            if (i.window == row.window && i.kind == QLatin1String("column") && i.cls == row.cls &&
                i.name == row.name && (buttons.rect.isEmpty() || i.rect.x() > buttons.rect.x()))
                buttons = i;
        if (buttons.rect.isEmpty())
            return false;
        const int y = row.rect.center().y();
        const QImage line = grabRect(QRect(buttons.rect.left(), y, buttons.rect.width(), 1));
        if (line.isNull())
            return false;
        const QRgb ground = line.pixel(1, 0);
        for (int x = 2; x < line.width(); ++x) {
            const QRgb p = line.pixel(x, 0);
            if (!pvscreen::near({qRed(p), qGreen(p), qBlue(p)}, {qRed(ground), qGreen(ground), qBlue(ground)})) {
                *at = QPoint(buttons.rect.left() + x, y);
                return true;
            }
        }
        return false;
    }
    // Edit Device on the row, the address typed over when one is given, and
    // Save: the device is logged out and logged in again on a new session.
    void editDevice(const Item &row, const QString &address)
    {
        QString dialog;
        ASSERT_TRUE(waitFor([&] {
            QPoint edit;
            if (!editButton(row, &edit) || !click(edit))
                return false;
            return waitFor([&] { return !(dialog = windowOf(QStringLiteral("Widget_Device_Add"))).isEmpty(); },
                           kCloseMs);
        })) << output().right(4000).constData();
        if (!address.isEmpty()) {
            Item field;
            ASSERT_TRUE(waitForItem(
                [&](const Item &i) { return i.window == dialog && i.name == QLatin1String("m_pIpAddress"); }, &field));
            ASSERT_TRUE(doubleClick(field.rect.center()));
            ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
            ASSERT_TRUE(type(address));
            ASSERT_TRUE(waitForItem(
                [&](const Item &i) { return i.window == dialog && i.name == QLatin1String("m_pIpAddress") && i.text == address; },
                &field));
        }
        // Save is the first of the dialog's two buttons, Cancel the other.
        Item save;
        ASSERT_TRUE(waitFor([&] {
            const QList<Item> buttons = items([&](const Item &i) {
                return i.window == dialog && i.kind == QLatin1String("widget") && i.name == QLatin1String("tablebtn");
            });
            if (buttons.size() != 2)
                return false;
            save = buttons[0].rect.x() < buttons[1].rect.x() ? buttons[0] : buttons[1];
            return true;
        }));
        const int from = output().size();
        ASSERT_TRUE(pressUntil(save.rect.center(), [&] { return windowOf(QStringLiteral("Widget_Device_Add")).isEmpty(); }));
        // The session logged out and a new one logged in, at the address
        // typed when one was (the old one ends on the device worker: the
        // two lines come in either order).
        const QByteArray host = address.isEmpty() ? QByteArray() : "[" + address.toLatin1() + ':';
        ASSERT_TRUE(waitFor([&] {
            const QList<QByteArray> lines = output().mid(from).split('\n');
            const bool out = std::any_of(lines.begin(), lines.end(), [](const QByteArray &l) { return l.contains("user call logout"); });
            return out && std::any_of(lines.begin(), lines.end(), [&](const QByteArray &l) {
                       return l.contains("login success") && l.contains(host);
                   });
        })) << output().right(4000).constData();
    }
    // The client started on the seed's options (not full screen), its main
    // window framed on the screen.
    void startFramed(const QStringList &extra)
    {
        ASSERT_NO_FATAL_FAILURE(seedAndStart(extra));
        Item main;
        ASSERT_TRUE(waitForItem(
            [](const Item &i) { return i.kind == QLatin1String("window") && i.cls == QLatin1String("MainWindow"); },
            &main))
            << output().right(4000).constData();
        mainId = main.window;
        QString why;
        ASSERT_TRUE(waitFor([&] { return frameOnScreen(Window(mainId.toULongLong()), &why); })) << why.toStdString();
    }
    // Lines of the client's output from `from` on that hold every one of `parts`.
    int linesWith(int from, const QList<QByteArray> &parts)
    {
        int n = 0;
        for (const QByteArray &l : output().mid(from).split('\n'))
            n += std::all_of(parts.begin(), parts.end(), [&](const QByteArray &p) { return l.contains(p); }) ? 1 : 0;
        return n;
    }
    // The grid's `count` shown cells each show the recorder's four quadrants.
    bool allQuadrants(QString *seen, int count = 4)
    {
        const QList<QRect> cells = gridWindows();
        seen->clear();
        bool all = cells.size() == count;
        for (const QRect &c : cells) {
            QString one;
            all = showsQuadrants(c, &one) && all;
            *seen += one + QLatin1Char('\n');
        }
        return all;
    }
};

// The operator goes back to the live view by its tab, with the device
// management page left open and after closing that page's tab.
TEST_F(LivePageChange, the_live_windows_play_again_on_return_from_device_management)
{
    ASSERT_NO_FATAL_FAILURE(leaveFullScreen());
    QString seen;
    ASSERT_TRUE(waitFor([&] { return allQuadrants(&seen); })) << seen.toStdString() << output().right(4000).constData();
    QList<Item> tabs;
    ASSERT_TRUE(startStrip(&tabs));

    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "closing the page's tab" : "the live view's tab");
        ASSERT_NO_FATAL_FAILURE(openHomeTile(QStringLiteral("m_pBtnDeviceManege")));
        // The device table's row shows: the page is the current one.
        Item row;
        ASSERT_TRUE(waitForItem(
            [&](const Item &i) {
                return i.window == mainId && i.kind == QLatin1String("row") && i.cls == QLatin1String("QTableView");
            },
            &row))
            << output().right(4000).constData();
        // The page's tab lies between the home tab and the live view's.
        ASSERT_TRUE(waitFor([&] { return strip(startTabs + 1, &tabs); })) << output().right(4000).constData();
        if (byClose) {
            // Its close button shows while the pointer is over it.
            const Item page = tabs[1];
            Item close;
            ASSERT_TRUE(waitFor([&] {
                moveTo(page.rect.center());
                return waitForItem(
                    [&](const Item &i) {
                        return i.window == mainId && i.cls == QLatin1String("KvPushButton") &&
                               page.rect.contains(i.rect.center());
                    },
                    &close, clientWaitMs(2000));
            }));
            ASSERT_TRUE(click(close.rect.center()));
            // The title bar then shows the home page; the live windows stay
            // paused until their page shows again.
            ASSERT_TRUE(waitFor([&] { return !tiles().isEmpty(); })) << output().right(4000).constData();
            ASSERT_TRUE(waitFor([&] { return strip(startTabs, &tabs); })) << output().right(4000).constData();
        }
        const Item live = tabs.last();
        ASSERT_TRUE(click(live.rect.center()));
        const bool playing = waitFor([&] { return allQuadrants(&seen); });
        saveScreen(QStringLiteral("live_page_change_back%1.png").arg(byClose ? 1 : 0), 0, 0, screenSize().width(),
                   screenSize().height());
        ASSERT_TRUE(playing) << seen.toStdString() << output().right(6000).constData();
    }
}

// Edit Device and Save on the device management page log the recorder out
// and in again while the live windows are paused: back on the live view,
// they play on its new session. Saved as it was, and with the address
// written another way (the same recorder at a new address).
TEST_F(LivePageChange, the_live_windows_play_again_after_their_device_is_edited)
{
    ASSERT_NO_FATAL_FAILURE(leaveFullScreen());
    QString seen;
    ASSERT_TRUE(waitFor([&] { return allQuadrants(&seen); })) << seen.toStdString() << output().right(4000).constData();
    QList<Item> tabs;
    ASSERT_TRUE(startStrip(&tabs));
    for (const QString &address : {QString(), QStringLiteral("localhost")}) {
        SCOPED_TRACE(address.isEmpty() ? "nothing changed" : "a new address");
        Item row;
        ASSERT_NO_FATAL_FAILURE(openDevicePage(&row));
        ASSERT_TRUE(waitFor([&] { return strip(startTabs + 1, &tabs); })) << output().right(4000).constData();
        ASSERT_NO_FATAL_FAILURE(editDevice(row, address));
        ASSERT_TRUE(click(tabs.last().rect.center()));
        const bool playing = waitFor([&] { return allQuadrants(&seen); });
        saveScreen(QStringLiteral("live_page_change_edited%1.png").arg(address.isEmpty() ? 0 : 1), 0, 0,
                   screenSize().width(), screenSize().height());
        ASSERT_TRUE(playing) << seen.toStdString() << output().right(6000).constData();
    }
}

// Four channels in a one-window grid: one plays, the three others wait
// paused on the grid's other pages. Edit Device and Save log the recorder
// out and in again while the page is away: back on the live view the shown
// window plays on the new session, and each other page of the grid, turned
// to by its button, plays its channel too (they had been emptied for good).
TEST_F(LivePageChange, every_page_of_a_one_window_grid_plays_again_after_its_device_is_edited)
{
    ASSERT_NO_FATAL_FAILURE(startFramed({QStringLiteral("--layout"), QStringLiteral("0")}));
    QString seen;
    ASSERT_TRUE(waitFor([&] { return allQuadrants(&seen, 1); })) << seen.toStdString() << output().right(4000).constData();
    QList<Item> tabs;
    ASSERT_TRUE(startStrip(&tabs));
    Item row;
    ASSERT_NO_FATAL_FAILURE(openDevicePage(&row));
    ASSERT_TRUE(waitFor([&] { return strip(startTabs + 1, &tabs); })) << output().right(4000).constData();
    const int from = output().size();
    ASSERT_NO_FATAL_FAILURE(editDevice(row, QString()));
    ASSERT_TRUE(click(tabs.last().rect.center()));
    // The page of the grid the page box names.
    const auto shownPage = [&] {
        for (const Item &i : items())
            if (i.window == mainId && i.name == QLatin1String("m_pEditPage"))
                return i.text.toInt();
        return 0;
    };
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        if (page > 0) {
            Item next;
            ASSERT_TRUE(waitForItem([&](const Item &i) { return i.window == mainId && i.name == QLatin1String("m_pBtnNext"); },
                                    &next));
            ASSERT_TRUE(pressUntil(next.rect.center(), [&] { return shownPage() == page + 1; }))
                << "the grid has no page " << page + 1 << ", it shows " << shownPage() << "\n"
                << output().right(4000).constData();
        }
        // The page's channel started on a session after the edit, and shows.
        const QByteArray channel = "ch:" + QByteArray::number(page) + " ";
        ASSERT_TRUE(waitFor([&] { return linesWith(from, {channel, "user call start preview"}) > 0; }))
            << output().mid(from).right(6000).constData();
        const bool playing = waitFor([&] { return allQuadrants(&seen, 1); });
        saveScreen(QStringLiteral("live_page_change_one_window_page%1.png").arg(page + 1), 0, 0, screenSize().width(),
                   screenSize().height());
        ASSERT_TRUE(playing) << seen.toStdString() << output().right(6000).constData();
    }
}

// The live view in a sub window of its own, Device Management in the main
// window in front of it: Edit Device and Save replace the recorder's
// session while the live page stays shown. The four windows start again on
// the new session once it is logged in (they had been emptied for good).
TEST_F(LivePageChange, the_live_windows_beside_device_management_play_on_the_edited_devices_new_session)
{
    ASSERT_NO_FATAL_FAILURE(startFramed({QStringLiteral("--live-in-sub-window")}));
    QString seen;
    ASSERT_TRUE(waitFor([&] { return allQuadrants(&seen); })) << seen.toStdString() << output().right(4000).constData();
    const QString live = windowOf(QStringLiteral("KvPreview"));
    ASSERT_FALSE(live.isEmpty());
    ASSERT_NE(live, mainId);
    // The main window in front, with Device Management; the live view's
    // window stays open behind it.
    ASSERT_TRUE(xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainId}));
    ASSERT_TRUE(settled());
    Item row;
    ASSERT_NO_FATAL_FAILURE(openDevicePage(&row));
    ASSERT_TRUE(settled());
    const int from = output().size();
    ASSERT_NO_FATAL_FAILURE(editDevice(row, QString()));
    ASSERT_TRUE(waitFor([&] { return linesWith(from, {"user call start preview"}) >= 4; }))
        << output().mid(from).right(6000).constData();
    ASSERT_TRUE(xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), live}));
    const bool playing = waitFor([&] { return allQuadrants(&seen); });
    saveScreen(QStringLiteral("live_page_change_beside_device_management.png"), 0, 0, screenSize().width(),
               screenSize().height());
    ASSERT_TRUE(playing) << seen.toStdString() << output().right(6000).constData();
}

} // namespace
