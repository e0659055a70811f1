// The built client on a 1280 x 800 screen that a window manager (openbox)
// runs, against the simulated recorder: out of full screen, each tile of the
// home page is opened in turn, and each tab of a page that has tabs. Every
// page and tab leaves a picture of the whole screen, the main window's frame
// on the screen and every widget of the page inside its window. A live
// snapshot's notice shows at the screen's bottom right, clear of its buttons.
#include "ClientWindowWalk.h"
#include "KvTestSupport.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace clientx;

constexpr int kSmallScreenW = 1280;
constexpr int kSmallScreenH = 800;
// The tiles the simulated recorder's installation shows at least.
constexpr int kLeastTiles = 12;
// Pages and tabs: the 14 tiles' pages and their tabs, 62 at this writing.
constexpr int kLeastPictures = 50;

class HomePagesUnderWindowManager : public ClientWindowWalk {
protected:
    QSize screenSize() const override { return QSize(kSmallScreenW, kSmallScreenH); }
    void SetUp() override
    {
        picturePrefix = QStringLiteral("home_page");
        ClientWindowWalk::SetUp();
    }

    // The controls of window `id` that switch what a page shows: the tabs
    // of its tab bars, the side buttons of the AI pages and the AI scene's
    // scene and sub-page buttons.
    QList<Item> tabsOf(const QString &id) const
    {
        static const QStringList kSceneButtons = {QStringLiteral("m_pBtnCCScene"), QStringLiteral("m_pBtnFaceScene"),
                                                  QStringLiteral("m_pBtnFaceAttendance")};
        return items([&](const Item &i) {
            return i.window == id &&
                   (i.kind == QLatin1String("tab") ||
                    (i.kind == QLatin1String("widget") &&
                     (i.name == QLatin1String("tabbutton") || i.cls == QLatin1String("KvFaceDevBtn") ||
                      kSceneButtons.contains(i.name))));
        });
    }
    static QString keyOf(const Item &t)
    {
        return QStringLiteral("%1/%2/%3/%4,%5").arg(t.cls, t.name, t.text).arg(t.rect.x()).arg(t.rect.y());
    }
    // A picture's name for tab `t` of `all`: its text, else its object name
    // where no other of `all` has it, else that name (or "tab") and its place
    // among its like, top to bottom, left to right.
    static QString labelOf(const Item &t, const QList<Item> &all)
    {
        QString label = t.text;
        label.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
        if (!label.isEmpty())
            return label;
        int place = 1;
        int alike = 0;
        for (const Item &o : all)
            if (o.kind == t.kind && o.cls == t.cls && o.name == t.name) {
                ++alike;
                if (o.rect.top() < t.rect.top() || (o.rect.top() == t.rect.top() && o.rect.left() < t.rect.left()))
                    ++place;
            }
        QString name = t.name == QLatin1String("tabbutton") ? QString() : t.name;
        name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
        if (!name.isEmpty() && alike == 1)
            return name;
        return (name.isEmpty() ? QStringLiteral("tab") : name) + QString::number(place);
    }
    void clickTab(const Item &t, const QString &picture, const QString &id)
    {
        const QStringList before = windowIds();
        ASSERT_TRUE(click(t.rect.center()));
        look(picture, id);
        closeOpened(before, picture);
    }
    // Each tab of the page in window `id`, and each tab that one of them
    // shows in its turn.
    void visitTabs(const QString &tile, const QString &id)
    {
        QSet<QString> seen;
        QList<Item> top = tabsOf(id);
        // Controls lower on the page switch a part of what those above them
        // show (the AI scene's sub-pages under its scene buttons, side
        // buttons under a tab bar): they go first, while that part shows.
        std::stable_sort(top.begin(), top.end(), [](const Item &a, const Item &b) {
            return a.rect.top() != b.rect.top() ? a.rect.top() > b.rect.top() : a.rect.left() < b.rect.left();
        });
        for (const Item &t : top)
            seen << keyOf(t);
        for (int i = 0; i < top.size(); ++i) {
            const Item &t = top[i];
            const QString picture = tile + QLatin1Char('_') + labelOf(t, top);
            bool shown = false;
            for (const Item &now : tabsOf(id))
                shown = shown || keyOf(now) == keyOf(t);
            if (!shown)
                continue;
            // The tab shown first is in the page's own picture.
            if (t.icon != QLatin1String("current"))
                ASSERT_NO_FATAL_FAILURE(clickTab(t, picture, id));
            QList<Item> inner;
            for (const Item &u : tabsOf(id))
                if (!seen.contains(keyOf(u)))
                    inner << u;
            for (const Item &u : inner)
                seen << keyOf(u);
            for (int j = 0; j < inner.size(); ++j)
                ASSERT_NO_FATAL_FAILURE(clickTab(inner[j], picture + QLatin1Char('_') + labelOf(inner[j], inner), id));
        }
    }
};

TEST_F(HomePagesUnderWindowManager, every_home_page_and_tab_lies_inside_the_framed_window)
{
    ASSERT_NO_FATAL_FAILURE(leaveFullScreen());

    Item home;
    ASSERT_TRUE(waitFor([&] { return homeTab(&home); }));
    ASSERT_TRUE(click(home.rect.center()));
    ASSERT_TRUE(waitFor([&] { return !tiles().isEmpty(); })) << output().right(4000).constData();
    look(QStringLiteral("home"), mainId);
    QList<Item> all = tiles();
    std::sort(all.begin(), all.end(), [](const Item &a, const Item &b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
    });
    QStringList names;
    for (const Item &t : all)
        names << t.name;
    // The demo's recorder shows every tile but those its edition leaves out.
    EXPECT_GE(names.size(), kLeastTiles) << names.join(QLatin1Char(' ')).toStdString();

    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(waitFor([&] { return homeTab(&home); }));
        ASSERT_TRUE(click(home.rect.center()));
        Item tile;
        ASSERT_TRUE(waitForItem([&](const Item &i) { return i.window == mainId && i.name == name; }, &tile));
        const QStringList before = windowIds();
        ASSERT_TRUE(click(tile.rect.center()));
        // The page replaces the tiles in the main window, or opens a window
        // of its own (the AI scene), or first asks for what it needs (local
        // recording: a record folder).
        QString own;
        ASSERT_TRUE(waitFor([&] {
            for (const QString &id : openedSince(before))
                own = id;
            return !own.isEmpty() || tiles().isEmpty();
        })) << output().right(4000).constData();
        if (!own.isEmpty() && !items([&](const Item &i) { return i.window == own && i.cls == QLatin1String("kvLocalSetRecPath"); })
                                   .isEmpty()) {
            look(name + QStringLiteral("_folder"), own);
            // The offered folder is chosen and saved; the page opens then.
            Item row;
            Item save;
            ASSERT_TRUE(waitForItem([&](const Item &i) { return i.window == own && i.kind == QLatin1String("row"); }, &row));
            ASSERT_TRUE(waitForItem([&](const Item &i) { return i.window == own && i.text == QLatin1String("Save"); }, &save));
            ASSERT_TRUE(click(row.rect.center()));
            ASSERT_TRUE(click(save.rect.center()));
            ASSERT_TRUE(waitFor([&] { return window(own).kind.isEmpty() && tiles().isEmpty(); }))
                << output().right(4000).constData();
            own.clear();
        }
        const QString id = own.isEmpty() ? mainId : own;
        look(name, id);
        ASSERT_NO_FATAL_FAILURE(visitTabs(name, id));
        if (!own.isEmpty()) {
            requestClose(own);
            EXPECT_TRUE(waitFor([&] { return window(own).kind.isEmpty(); }));
        }
    }
    // Every tile's page and the tabs of the pages that have them.
    EXPECT_GE(pictures, kLeastPictures);
}

// The snapshot notice's case runs the client at its own pace: at the walk's
// hundredfold pace the notice's three seconds are 30 ms, gone before the
// picture of the screen is taken.
class SnapshotNoticeUnderWindowManager : public HomePagesUnderWindowManager {
protected:
    void SetUp() override
    {
        m_scale = qgetenv("KV_TIME_SCALE");
        m_hadScale = qEnvironmentVariableIsSet("KV_TIME_SCALE");
        qputenv("KV_TIME_SCALE", "1");
        HomePagesUnderWindowManager::SetUp();
    }
    void TearDown() override
    {
        HomePagesUnderWindowManager::TearDown();
        if (m_hadScale)
            qputenv("KV_TIME_SCALE", m_scale);
        else
            qunsetenv("KV_TIME_SCALE");
    }

private:
    QByteArray m_scale;
    bool m_hadScale = false;
};

// The notice of a live snapshot (its file's path) shows at the bottom right
// of the screen's free area, at its right edge, and above the framed main
// window's buttons it would cover there.
TEST_F(SnapshotNoticeUnderWindowManager, the_snapshot_notice_lies_at_the_screens_bottom_right_clear_of_the_buttons)
{
    ASSERT_NO_FATAL_FAILURE(leaveFullScreen());
    QList<QRect> cells;
    ASSERT_TRUE(waitFor([&] { return (cells = gridWindows()).size() == 4 && showsQuadrants(cells[0]); }))
        << output().right(4000).constData();
    // A click the bar misses while it comes up is given again.
    QRect button;
    const bool noticed = waitFor([&] {
        moveTo(cells[0].center());
        if (!kvtest::waitUntil([&] { return snapshotButton(cells[0], &button); }, clientWaitMs(3000)) ||
            !click(button.center()))
            return false;
        return kvtest::waitUntil([&] { return timesShown(QStringLiteral("Widget_Popup")) > 0; }, clientWaitMs(3000));
    });
    saveWholeScreen(QStringLiteral("client_openbox_snapshot_notice_%1x%2.png").arg(kSmallScreenW).arg(kSmallScreenH));
    ASSERT_TRUE(noticed) << output().right(4000).constData();
    const QList<Item> shown = items([](const Item &i) {
        return i.kind == QLatin1String("shown") && i.cls == QLatin1String("Widget_Popup");
    });
    ASSERT_EQ(shown.size(), 1);
    const QRect placed = shown.first().rect;
    const QRect screen(0, 0, kSmallScreenW, kSmallScreenH);
    EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                         << placed.height();
    // Its top-left at W - w - 1 across: its right edge one pixel off the
    // screen's.
    EXPECT_EQ(placed.x(), kSmallScreenW - placed.width() - 1) << placed.x() << "," << placed.y();
    EXPECT_TRUE(shown.first().text.contains(QStringLiteral("Camera"))) << shown.first().text.toStdString();
    // It covers none of the window's buttons (the page's next and last page
    // buttons and the status bar's at the bottom right).
    for (const Item &i : items()) {
        const bool button = i.cls.contains(QLatin1String("Button")) || i.cls.contains(QLatin1String("Btn"));
        if (i.window == mainId && i.kind == QLatin1String("widget") && button && !i.inView.isEmpty()) {
            EXPECT_FALSE(i.inView.intersects(shown.first().rect))
                << i.cls.toStdString() << " " << i.name.toStdString() << " at " << i.inView.x() << "," << i.inView.y();
        }
    }
}

} // namespace
