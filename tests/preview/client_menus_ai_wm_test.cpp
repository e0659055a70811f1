// The built client under a window manager (openbox) against two simulated
// recorders: the one of the live view, and one reached over its HTTP
// interface that reports AI abilities. The AI recorder's menus in the live
// tree and the device list offer the AI windows, and each entry of them is
// pressed once; each window shows on the screen, is pictured, stays open a
// while with the client alive, and is closed again.
#include "ClientMenuWalk.h"
#include "KvTestSupport.h"
#include "PreviewHttpPeer.h"

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace clientx;

const QString kAiRecorder = QStringLiteral("AI recorder");
const QStringList kAiWindows = {QStringLiteral("AI Setup"), QStringLiteral("AI Alarm Configuration")};

class AiRecorderMenusWalk : public ClientMenuWalk {
protected:
    void SetUp() override
    {
        ClientMenuWalk::SetUp();
    }
};

// A recorder reached over its HTTP interface that reports AI abilities is
// offered the AI windows in the live tree's menu and the device list's,
// and each opens against it.
TEST_F(AiRecorderMenusWalk, the_ai_windows_open_against_a_recorder_with_ai_abilities)
{
    pvtest::HttpDevicePeer peer(install.root() + QStringLiteral("/http_peer.log"), QString(), {QStringLiteral("--ai")});
    ASSERT_NE(peer.port(), 0);
    ASSERT_NO_FATAL_FAILURE(leaveFullScreen({QStringLiteral("--http-recorder"), QString::number(peer.port())}));
    // Its menu offers the AI windows once it has logged in.
    QList<Item> offered;
    const auto open = [&] {
        Item r;
        return row(QStringLiteral("PreviewTree"), kAiRecorder, &r) && rightClick(r.rect.center());
    };
    ASSERT_TRUE(waitFor([&] {
        QString menuWindow;
        offered = openMenu(open, &menuWindow);
        closeMenus();
        QStringList texts;
        for (const Item &e : offered)
            texts << e.text;
        return texts.contains(kAiWindows[0]) && texts.contains(kAiWindows[1]);
    })) << output().right(4000).constData();
    ASSERT_NO_FATAL_FAILURE(walkMenu(QStringLiteral("live tree AI recorder"), open, {}, {}, kAiWindows));

    ASSERT_NO_FATAL_FAILURE(openHomeTile(QStringLiteral("m_pBtnDeviceManege")));
    // The device table lists both recorders; the AI recorder's row is the one
    // whose menu offers the AI windows.
    QList<Item> rows;
    ASSERT_TRUE(waitFor([&] {
        rows = items([&](const Item &i) {
            return i.window == mainId && i.kind == QLatin1String("row") && i.cls == QLatin1String("QTableView");
        });
        return rows.size() >= 2;
    })) << output().right(4000).constData();
    QPoint aiRow;
    for (const Item &r : rows) {
        QString menuWindow;
        const QList<Item> entries = openMenu([&] { return rightClick(r.rect.center()); }, &menuWindow);
        closeMenus();
        for (const Item &e : entries)
            if (e.text == kAiWindows[0])
                aiRow = r.rect.center();
    }
    ASSERT_FALSE(aiRow.isNull());
    ASSERT_NO_FATAL_FAILURE(walkMenu(QStringLiteral("device list AI recorder"), [&] { return rightClick(aiRow); }));
    QStringList opened;
    for (const Outcome &o : outcomes)
        if (!o.windows.isEmpty())
            opened << o.menu + QStringLiteral(": ") + o.entry;
    for (const QString &menu : {QStringLiteral("live tree AI recorder"), QStringLiteral("device list AI recorder")})
        for (const QString &entry : kAiWindows)
            EXPECT_TRUE(opened.contains(menu + QStringLiteral(": ") + entry)) << opened.join(QLatin1Char(',')).toStdString();
}

} // namespace
