#pragma once
// Every entry of a right-click menu of the built client, pressed once: the
// menu is opened again for each entry (and for each entry of a sub-menu),
// the entry is clicked, and each window it opens is looked at, kept open a
// while with the client alive, and closed. What each entry did is kept for
// the test's report: the windows it opened, the messages it showed, or
// that it was disabled.
#include "ClientWindowWalk.h"

#include <QMap>
#include <functional>
#include <iostream>

namespace clientx {

// How long a window an entry opened stays open with the client alive.
constexpr int kKeepOpenMs = 10000;
constexpr int kMenuMs = 10000;
class ClientMenuWalk : public ClientWindowWalk {
protected:
    ClientMenuWalk() { picturePrefix = QStringLiteral("menu_walk"); }
    // The walk's report, also when a case stopped half-way.
    void TearDown() override
    {
        if (!outcomes.isEmpty())
            report();
        ClientWindowWalk::TearDown();
    }
    // What one entry did.
    struct Outcome {
        QString menu;
        QString entry;
        bool enabled = true;
        bool pressed = false;
        QStringList windows; // classes of the windows it opened
        QStringList messages; // texts of the messages it showed
    };

    // The row of the live tree (or the device table) that shows `text`.
    bool row(const QString &view, const QString &text, Item *found)
    {
        return waitForItem(
            [&](const Item &i) {
                return i.window == mainId && i.kind == QLatin1String("row") && i.cls == view && i.text == text;
            },
            found);
    }
    bool rightClick(const QPoint &p) { return moveTo(p) && xdo({QStringLiteral("click"), QStringLiteral("3")}); }
    // The main window framed again after an entry (full screen left).
    void backToMain()
    {
        if (window(mainId).kind.isEmpty()) {
            xdo({QStringLiteral("key"), QStringLiteral("Escape")});
            EXPECT_TRUE(waitFor([&] { return !window(mainId).kind.isEmpty(); })) << output().right(4000).constData();
        }
    }

    // The entries of the menus on the screen, by window.
    QList<Item> entries() const
    {
        return items([](const Item &i) { return i.kind == QLatin1String("action"); });
    }
    QStringList menuWindows() const
    {
        QStringList out;
        for (const Item &i : entries())
            if (!out.contains(i.window))
                out << i.window;
        return out;
    }
    // The menu that `open` brings up, once its entries hold still; its
    // entries top to bottom. Empty when no menu came.
    QList<Item> openMenu(const std::function<bool()> &open, QString *menuWindow)
    {
        const QStringList before = menuWindows();
        if (!open())
            return {};
        QList<Item> found;
        QByteArray last;
        int same = 0;
        waitFor(
            [&] {
                found.clear();
                QString text;
                for (const Item &i : entries())
                    if (!before.contains(i.window)) {
                        found << i;
                        *menuWindow = i.window;
                        text += i.text + QLatin1Char('|') + i.icon + QLatin1Char(';');
                    }
                same = !found.isEmpty() && text.toUtf8() == last ? same + 1 : 0;
                last = text.toUtf8();
                if (same < 3)
                    kvtest::waitUntil([] { return false; }, kSettlePollMs);
                return same >= 3;
            },
            kMenuMs);
        std::sort(found.begin(), found.end(), [](const Item &a, const Item &b) { return a.rect.top() < b.rect.top(); });
        return found;
    }
    void closeMenus()
    {
        for (int i = 0; i < 3 && !menuWindows().isEmpty(); ++i) {
            xdo({QStringLiteral("key"), QStringLiteral("Escape")});
            waitFor([&] { return menuWindows().isEmpty(); }, kCloseMs);
        }
    }
    static bool enabled(const Item &e) { return e.icon.startsWith(QLatin1String("enabled")); }
    static bool hasSubMenu(const Item &e) { return e.icon.contains(QLatin1String("menu")); }
    static const Item *byText(const QList<Item> &list, const QString &text, int place)
    {
        for (const Item &i : list)
            if (i.text == text)
                return &i;
        return place < list.size() ? &list[place] : nullptr;
    }
    // Windows that show on the way, not as an entry's answer: menus, and
    // the main window again after full screen.
    static QStringList notMessages()
    {
        return {QStringLiteral("QMenu"), QStringLiteral("kvPopMenuWidget"), QStringLiteral("MainWindow")};
    }
    QMap<QString, int> shownTimes() const
    {
        QMap<QString, int> out;
        for (const Item &i : items())
            if (i.kind == QLatin1String("shown"))
                out[i.cls + QLatin1Char('/') + i.name] = i.window.toInt();
        return out;
    }

    // Walks every entry of the menu that `open` brings up (or those named in
    // `only`). Entries named in `last` go last (they take away what the
    // others work on: stopping the video). `settle` runs after each entry:
    // it puts the page back as the next entry needs it.
    void walkMenu(const QString &menu, const std::function<bool()> &open, const QStringList &last = {},
                  const std::function<void()> &settle = {}, const QStringList &only = {})
    {
        QString menuWindow;
        QList<Item> first = openMenu(open, &menuWindow);
        ASSERT_FALSE(first.isEmpty()) << menu.toStdString() << ": no menu\n" << output().right(4000).constData();
        saveWholeScreen(QStringLiteral("%1_%2_menu_%3.png").arg(picturePrefix, pictureName(menu), sizeText()));
        closeMenus();
        // Entry places in the menu as first seen, in the order walked.
        QList<int> order;
        for (int i = 0; i < first.size(); ++i)
            if (!last.contains(first[i].text))
                order << i;
        for (int i = 0; i < first.size(); ++i)
            if (last.contains(first[i].text))
                order << i;
        for (int place : order) {
            const Item e = first[place];
            // (A walk of some of the entries, named in `only`.)
            if (!only.isEmpty() && !only.contains(e.text))
                continue;
            if (!hasSubMenu(e)) {
                ASSERT_NO_FATAL_FAILURE(pressEntry(menu, open, e.text, place, QString(), -1));
            } else {
                // The sub-menu's entries, each through its parent.
                QString top;
                QString sub;
                const QList<Item> now = openMenu(open, &top);
                const Item *parent = byText(now, e.text, place);
                const QList<Item> inner =
                    parent ? openMenu([&] { return moveTo(parent->rect.center()); }, &sub) : QList<Item>();
                saveWholeScreen(QStringLiteral("%1_%2_%3_menu_%4.png")
                                    .arg(picturePrefix, pictureName(menu), pictureName(e.text), sizeText()));
                closeMenus();
                if (inner.isEmpty()) {
                    Outcome o;
                    o.menu = menu;
                    o.entry = e.text;
                    o.enabled = enabled(e);
                    outcomes << o;
                }
                for (int j = 0; j < inner.size(); ++j)
                    ASSERT_NO_FATAL_FAILURE(pressEntry(menu, open, e.text, place, inner[j].text, j));
            }
            if (settle)
                settle();
        }
    }

    // Opens the menu, (the sub-menu of `entry`,) and presses the entry;
    // then looks at what it opened.
    void pressEntry(const QString &menu, const std::function<bool()> &open, const QString &entry, int place,
                    const QString &subEntry, int subPlace)
    {
        Outcome o;
        o.menu = menu;
        o.entry = subEntry.isEmpty() ? entry : entry + QStringLiteral(" > ") + subEntry;
        SCOPED_TRACE((menu + QStringLiteral(": ") + o.entry).toStdString());
        const QStringList before = windowIds();
        const QMap<QString, int> shownBefore = shownTimes();
        QString top;
        const QList<Item> now = openMenu(open, &top);
        ASSERT_FALSE(now.isEmpty()) << "the menu did not open again\n" << output().right(4000).constData();
        const Item *target = byText(now, entry, place);
        ASSERT_NE(target, nullptr);
        Item pressed = *target;
        if (!subEntry.isEmpty()) {
            QString sub;
            const QList<Item> inner = openMenu([&] { return moveTo(target->rect.center()); }, &sub);
            const Item *t = byText(inner, subEntry, subPlace);
            ASSERT_NE(t, nullptr) << "no sub-menu entry " << subEntry.toStdString();
            pressed = *t;
        }
        o.enabled = enabled(pressed);
        if (!o.enabled) {
            closeMenus();
            outcomes << o;
            return;
        }
        ASSERT_TRUE(click(pressed.rect.center()));
        o.pressed = true;
        waitFor([&] { return menuWindows().isEmpty(); }, kCloseMs);
        closeMenus();
        settled();
        const QString picture = pictureName(menu) + QLatin1Char('_') + pictureName(o.entry);
        for (const QString &id : openedSince(before)) {
            const Item w = window(id);
            o.windows << w.cls;
            look(picture, id);
            EXPECT_TRUE(aliveAfter(kKeepOpenMs)) << "the client ended or hangs with " << w.cls.toStdString() << " open\n"
                                                 << output().right(4000).constData();
            ASSERT_TRUE(running());
            // A full-screen window (no frame, the whole screen) is left with
            // Escape. It is read again here: the dump of the moment it opened
            // may show it before it took the screen.
            const Item shown = window(id);
            if (shown.rect.size() == screenSize() && cardinals(Window(id.toULongLong()), "_NET_FRAME_EXTENTS").isEmpty())
                escapeUntil([&] { return waitFor([&] { return window(id).kind.isEmpty(); }, kCloseMs); });
            if (!window(id).kind.isEmpty()) {
                EXPECT_TRUE(closeWindow(id)) << w.cls.toStdString();
            }
        }
        const QMap<QString, int> shownAfter = shownTimes();
        for (auto it = shownAfter.cbegin(); it != shownAfter.cend(); ++it)
            if (it.value() > shownBefore.value(it.key()) && !o.windows.contains(it.key().section(QLatin1Char('/'), 0, 0)) &&
                !notMessages().contains(it.key().section(QLatin1Char('/'), 0, 0))) {
                QString labels;
                timesShown(it.key().section(QLatin1Char('/'), 0, 0), &labels);
                o.messages << it.key().section(QLatin1Char('/'), 0, 0) + QStringLiteral(": ") + labels;
            }
        if (o.windows.isEmpty()) {
            // No window of its own: the client is still alive after it.
            EXPECT_TRUE(aliveAfter(0)) << output().right(4000).constData();
            saveWholeScreen(QStringLiteral("%1_%2_%3.png").arg(picturePrefix, picture, sizeText()));
        }
        ASSERT_TRUE(running()) << output().right(4000).constData();
        outcomes << o;
    }

    // The walk's report: one line per entry.
    void report()
    {
        int opened = 0;
        int refused = 0;
        int disabled = 0;
        for (const Outcome &o : outcomes) {
            QString what;
            if (!o.enabled) {
                what = QStringLiteral("disabled");
                ++disabled;
            } else if (!o.windows.isEmpty()) {
                what = QStringLiteral("opened ") + o.windows.join(QStringLiteral(", "));
                ++opened;
            } else if (!o.messages.isEmpty()) {
                what = QStringLiteral("message ") + o.messages.join(QStringLiteral(" / "));
                ++refused;
            } else {
                what = QStringLiteral("acted without a window");
            }
            if (!o.messages.isEmpty() && !o.windows.isEmpty())
                what += QStringLiteral("; message ") + o.messages.join(QStringLiteral(" / "));
            std::cout << "walk " << sizeText().toStdString() << ": " << o.menu.toStdString() << ": "
                      << o.entry.toStdString() << ": " << what.toStdString() << "\n";
        }
        std::cout << "walk " << sizeText().toStdString() << ": " << outcomes.size() << " entries, " << opened
                  << " opened a window, " << refused << " answered with a message, " << disabled << " disabled" << std::endl;
    }

    QList<Outcome> outcomes;
};

} // namespace clientx
