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

    // The live view's tab. The title bar holds the home tab leftmost; a
    // page opened from the home page puts its tab next to the home tab, so
    // the live view's tab, there from the start, is the rightmost.
    bool liveTab(Item *tab) const
    {
        bool any = false;
        for (const Item &i : items())
            if (i.window == mainId && i.cls == QLatin1String("KvTab") && (!any || i.rect.x() > tab->rect.x())) {
                *tab = i;
                any = true;
            }
        return any;
    }
    bool allQuadrants(QString *seen)
    {
        const QList<QRect> cells = gridWindows();
        seen->clear();
        bool all = cells.size() == 4;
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
    Item live;
    ASSERT_TRUE(waitFor([&] { return liveTab(&live); }));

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
        if (byClose) {
            // The page's tab lies between the home tab and the live view's;
            // its close button shows while the pointer is over it.
            Item home;
            ASSERT_TRUE(homeTab(&home) && liveTab(&live));
            Item page;
            for (const Item &i : items())
                if (i.window == mainId && i.cls == QLatin1String("KvTab") && i.rect.x() > home.rect.x() &&
                    i.rect.x() < live.rect.x())
                    page = i;
            ASSERT_FALSE(page.rect.isEmpty());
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
        }
        ASSERT_TRUE(waitFor([&] { return liveTab(&live); }));
        ASSERT_TRUE(click(live.rect.center()));
        const bool playing = waitFor([&] { return allQuadrants(&seen); });
        saveScreen(QStringLiteral("live_page_change_back%1.png").arg(byClose ? 1 : 0), 0, 0, screenSize().width(),
                   screenSize().height());
        ASSERT_TRUE(playing) << seen.toStdString() << output().right(6000).constData();
    }
}

} // namespace
