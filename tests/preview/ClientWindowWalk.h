#pragma once
// The built client under the window manager, looked at window by window:
// waiting until a page holds still, the windows a click opened, where a
// window lies, a picture of the screen, and whether the client's event
// loop still answers. The screen size is the fixture's, or the one that
// KV_WM_SCREEN names ("1280x800"), so that one group runs at each size.
#include "ClientUnderWindowManager.h"
#include "KvTestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <functional>

namespace clientx {

// Windows narrower than this that come and go are tool tips and menus.
constexpr int kDialogMinW = 200;
constexpr int kCloseMs = 5000;
// The dump is written every 150 ms when it changes: a page counts as built
// once it stayed the same over this many reads in a row.
constexpr int kSettledReads = 8;
constexpr int kSettlePollMs = 150;
constexpr int kPingMs = 10000;
// On a loaded machine a press can go astray (the window not yet active, the
// control not yet where it is drawn): how often a control is pressed until
// it answers, and how often a value is typed until the field shows it.
constexpr int kFocusTries = 3;
constexpr int kTypeTries = 2;

class ClientWindowWalk : public ClientUnderWindowManager {
protected:
    QSize screenSize() const override
    {
        const QStringList wh = qEnvironmentVariable("KV_WM_SCREEN").split(QLatin1Char('x'));
        if (wh.size() == 2 && wh[0].toInt() > 0 && wh[1].toInt() > 0)
            return QSize(wh[0].toInt(), wh[1].toInt());
        return ClientUnderWindowManager::screenSize();
    }
    QString sizeText() const { return QStringLiteral("%1x%2").arg(screenSize().width()).arg(screenSize().height()); }

    QByteArray dumpText() const
    {
        QFile f(geometryPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Waits until the dump holds still: the page has laid itself out and
    // loaded what it asks the recorder for.
    bool settled()
    {
        QByteArray last;
        int same = 0;
        return waitFor([&] {
            const QByteArray now = dumpText();
            same = now == last ? same + 1 : 0;
            last = now;
            if (same < kSettledReads)
                kvtest::waitUntil([] { return false; }, kSettlePollMs);
            return same >= kSettledReads;
        });
    }
    Item window(const QString &id) const
    {
        for (const Item &i : items())
            if (i.kind == QLatin1String("window") && i.window == id)
                return i;
        return Item();
    }
    QStringList windowIds() const
    {
        QStringList out;
        for (const Item &i : items())
            if (i.kind == QLatin1String("window"))
                out << i.window;
        return out;
    }
    // The windows of at least dialog width that are not in `before`, menus
    // and tool tips left out (a tip of the control under the pointer shows
    // and goes on its own, the later on a loaded machine).
    QStringList openedSince(const QStringList &before) const
    {
        const QList<Item> all = items();
        QStringList menus;
        for (const Item &i : all)
            if (i.kind == QLatin1String("action") ||
                (i.kind == QLatin1String("window") &&
                 (i.cls == QLatin1String("QMenu") || i.cls == QLatin1String("kvPopMenuWidget") ||
                  i.cls == QLatin1String("QTipLabel"))))
                menus << i.window;
        QStringList out;
        for (const Item &i : all)
            if (i.kind == QLatin1String("window") && !before.contains(i.window) && !menus.contains(i.window) &&
                i.rect.width() >= kDialogMinW)
                out << i.window;
        return out;
    }
    // The widgets of window `id` whose part in view (scroll areas show a
    // part of what they hold) lies outside its rectangle.
    QStringList outside(const QString &id) const
    {
        const QRect bounds = window(id).rect;
        QStringList out;
        for (const Item &i : items())
            if (i.window == id && i.kind == QLatin1String("widget") && !i.inView.isEmpty() && !bounds.contains(i.inView))
                out << QStringLiteral("%1 %2 %3,%4 %5x%6")
                           .arg(i.cls, i.name)
                           .arg(i.rect.x())
                           .arg(i.rect.y())
                           .arg(i.rect.width())
                           .arg(i.rect.height());
        return out;
    }
    // Where the window `id` lies: a framed one with its whole frame on the
    // screen, a frameless one (the client's own dialogs) inside it.
    bool onScreen(const QString &id, QString *why)
    {
        const Window w = Window(id.toULongLong());
        if (cardinals(w, "_NET_FRAME_EXTENTS").size() == 4)
            return frameOnScreen(w, why);
        const QRect r = window(id).rect;
        *why = QStringLiteral("frameless %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        return QRect(QPoint(0, 0), screenSize()).contains(r);
    }
    // The client's event loop answers a window manager's ping sent to its
    // window `w` (the round trip the manager uses to find hung clients).
    bool answersPing(Window w)
    {
        static long stamp = 1000;
        const long mine = ++stamp;
        const Window root = DefaultRootWindow(m_x);
        // The answer goes to the root window with the structure mask.
        XSelectInput(m_x, root, StructureNotifyMask);
        const Atom protocols = XInternAtom(m_x, "WM_PROTOCOLS", False);
        const Atom ping = XInternAtom(m_x, "_NET_WM_PING", False);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(ping);
        e.xclient.data.l[1] = mine;
        e.xclient.data.l[2] = long(w);
        XSendEvent(m_x, w, False, NoEventMask, &e);
        XFlush(m_x);
        return waitFor(
            [&] {
                while (XPending(m_x)) {
                    XEvent got{};
                    XNextEvent(m_x, &got);
                    if (got.type == ClientMessage && got.xclient.message_type == protocols &&
                        Atom(got.xclient.data.l[0]) == ping && got.xclient.data.l[1] == mine)
                        return true;
                }
                return false;
            },
            kPingMs);
    }
    // The client still runs `ms` after now and then answers a ping on its
    // main window.
    bool aliveAfter(int ms)
    {
        kvtest::waitUntil([&] { return !running(); }, ms);
        return running() && answersPing(Window(mainId.toULongLong()));
    }
    // A picture of the whole screen once the windows hold still, and what
    // holds for every window: the main window's frame on the screen, the
    // window `id` on it and all its widgets inside it.
    void look(const QString &picture, const QString &id)
    {
        SCOPED_TRACE(picture.toStdString());
        EXPECT_TRUE(settled());
        saveWholeScreen(QStringLiteral("%1_%2_%3.png").arg(picturePrefix, picture, sizeText()));
        ++pictures;
        QString why;
        // (A full-screen window stands in for the main window while it shows.)
        if (!window(mainId).kind.isEmpty()) {
            EXPECT_TRUE(frameOnScreen(Window(mainId.toULongLong()), &why)) << why.toStdString();
        }
        EXPECT_TRUE(onScreen(id, &why)) << why.toStdString();
        const QStringList out = outside(id);
        EXPECT_TRUE(out.isEmpty()) << out.join(QLatin1Char('\n')).toStdString();
    }
    // Clicks at `p` until `done` holds, kTypeTries times at most: a press
    // that went astray is made again, once the first had a load-scaled while
    // to show its answer.
    bool pressUntil(const QPoint &p, const std::function<bool()> &done)
    {
        for (int tries = 0; tries < kTypeTries; ++tries)
            if (click(p) && waitFor(done, tries + 1 < kTypeTries ? kCloseMs : kPictureMs))
                return true;
        return false;
    }
    // Closes window `id` as the operator would: the frame's close, else Escape.
    bool closeWindow(const QString &id)
    {
        requestClose(id);
        if (waitFor([&] { return window(id).kind.isEmpty(); }, kCloseMs))
            return true;
        xdo({QStringLiteral("key"), QStringLiteral("Escape")});
        return waitFor([&] { return window(id).kind.isEmpty(); });
    }
    // Each window a click opened over the page (a dialog) is looked at and
    // closed again.
    void closeOpened(const QStringList &before, const QString &picture)
    {
        for (const QString &id : openedSince(before)) {
            look(picture + QStringLiteral("_dialog"), id);
            EXPECT_TRUE(closeWindow(id)) << picture.toStdString();
        }
    }
    // A name for a picture made of a control's text.
    static QString pictureName(QString text)
    {
        return text.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    }

    // The main window (`mainId`) out of full screen, framed on the screen.
    void leaveFullScreen(const QStringList &extra = {})
    {
        Framed framed;
        ASSERT_NO_FATAL_FAILURE(ClientUnderWindowManager::leaveFullScreen(&framed, extra));
        mainId = framed.main.window;
    }
    // The home tab: the leftmost tab of the main window's title bar.
    bool homeTab(Item *tab) const
    {
        bool any = false;
        for (const Item &i : items())
            if (i.window == mainId && i.cls == QLatin1String("KvTab") && (!any || i.rect.x() < tab->rect.x())) {
                *tab = i;
                any = true;
            }
        return any;
    }
    // The home page's tile named `name` pressed, from the home tab.
    void openHomeTile(const QString &name)
    {
        Item home;
        ASSERT_TRUE(waitFor([&] { return homeTab(&home); }));
        ASSERT_TRUE(click(home.rect.center()));
        Item tile;
        ASSERT_TRUE(waitForItem([&](const Item &i) { return i.window == mainId && i.name == name; }, &tile));
        ASSERT_TRUE(click(tile.rect.center()));
    }
    QList<Item> tiles() const
    {
        return items([&](const Item &i) {
            return i.window == mainId && i.kind == QLatin1String("widget") && i.cls == QLatin1String("HomeToolButton");
        });
    }

    QString mainId;
    // Pictures are named <prefix>_<what><width>x<height>.png.
    QString picturePrefix = QStringLiteral("client");
    int pictures = 0;
};

} // namespace clientx
