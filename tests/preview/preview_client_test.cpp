// The built client in a throw-away installation that an operator left with
// one recorder and a full-screen live view of its four channels: at start it
// logs the recorder in (the simulator runs in this test), restores the page
// and its grid full screen, and the four windows show the fixture's four
// colours on the X display.
#include "ClientUnderX.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace clientx;

// The live window's control bar (Widget_Video_Controlbar::kHeight).
constexpr int kBarHeight = 30;

class ClientLiveView : public ClientUnderX {
protected:
    // Seeds a full-screen live view (`extra`: more options of seed_install)
    // and starts the client.
    void seedAndStart(const QStringList &extra)
    {
        ClientUnderX::seedAndStart(QStringList{QStringLiteral("--full-screen")} + extra);
    }

    // Every window of the full-screen 2 x 2 grid shows the four quadrants.
    bool gridShowsQuadrants(QString *seen)
    {
        const int ww = kScreenW / 2;
        const int wh = kScreenH / 2;
        bool all = true;
        seen->clear();
        for (int w = 0; w < 4; ++w) {
            const int ox = (w % 2) * ww;
            const int oy = (w / 2) * wh;
            for (int q = 0; q < 4; ++q) {
                const int x = ox + ww / 4 + (q % 2) * ww / 2;
                const int y = oy + wh / 4 + (q / 2) * wh / 2;
                const pvscreen::Rgb c = pixel(x, y);
                *seen += QStringLiteral("(%1,%2,%3) ").arg(c.r).arg(c.g).arg(c.b);
                all = all && pvscreen::near(c, pvscreen::kQuadrants[q]);
            }
        }
        return all;
    }
};

TEST_F(ClientLiveView, restored_full_screen_grid_shows_the_four_colours)
{
    ASSERT_NO_FATAL_FAILURE(seedAndStart({}));
    QString seen;
    QByteArray out;
    const bool shown = kvtest::waitUntil(
        [&] {
            out.append(client.readAll());
            return client.state() == QProcess::NotRunning || gridShowsQuadrants(&seen);
        },
        kPictureMs);
    EXPECT_TRUE(shown && client.state() == QProcess::Running)
        << seen.toStdString() << "\n" << out.right(4000).constData();
    // The pointer over the first window brings up its control bar over the
    // bottom of the picture (the blue quadrant there).
    XWarpPointer(m_x, pvscreen::kXNone, DefaultRootWindow(m_x), 0, 0, 0, 0, kScreenW / 4, kScreenH / 4);
    XFlush(m_x);
    const int barY = kScreenH / 2 - 1 - kBarHeight / 2;
    pvscreen::Rgb under{};
    const bool bar = kvtest::waitUntil(
        [&] {
            out.append(client.readAll());
            under = pixel(kScreenW / 8, barY);
            return !pvscreen::near(under, pvscreen::kQuadrants[2]);
        },
        kPictureMs);
    saveScreen(QStringLiteral("client_live_controlbar.png"), 0, kScreenH / 2 - 3 * kBarHeight, kScreenW / 2, 3 * kBarHeight);
    EXPECT_TRUE(bar) << under.r << "," << under.g << "," << under.b;
    // Above the bar the picture goes on (read until the window's repaint after the bar's arrival is done).
    pvscreen::Rgb above{};
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            above = pixel(kScreenW / 8, barY - 2 * kBarHeight);
            return pvscreen::near(above, pvscreen::kQuadrants[2]);
        },
        kPictureMs))
        << above.r << "," << above.g << "," << above.b;
    // The recorder was logged in and asked for the four channels.
    int opens = 0;
    for (const auto &m : device.sim().received())
        opens += m.head.main == 71 ? 1 : 0;
    EXPECT_GE(opens, 4);
}

// The first Escape after start puts the restored grid back into the main
// window: each of the four cells then draws the whole picture at its new,
// smaller size. A cell still drawing the full-screen-size picture shows its
// top left part only: the red quadrant reaches past the cell's middle.
TEST_F(ClientLiveView, the_first_exit_from_the_restored_full_screen_draws_each_cell_whole)
{
    ASSERT_NO_FATAL_FAILURE(seedAndStart({}));
    QString seen;
    ASSERT_TRUE(waitFor([&] { return gridShowsQuadrants(&seen); }, kStartMs + kPictureMs))
        << seen.toStdString() << "\n" << output().right(4000).constData();
    const QSize fullCell(kScreenW / 2, kScreenH / 2);
    QList<QRect> cells;
    const auto attached = [&] {
        cells = gridWindows();
        return cells.size() == 4 && std::all_of(cells.begin(), cells.end(), [&](const QRect &c) {
                   return c.width() < fullCell.width() && c.height() < fullCell.height();
               });
    };
    // The key goes to the grid once it has the focus; a key lost before that is pressed again.
    bool back = false;
    for (int tries = 0; tries < 3 && !back; ++tries)
        back = xdo({QStringLiteral("key"), QStringLiteral("Escape")}) && waitFor(attached, kPictureMs / 3);
    ASSERT_TRUE(back) << cells.size() << " cells\n" << output().right(4000).constData();

    // The four quadrants just either side of the cell's middle: a picture
    // drawn at the full-screen cell's size shows red at all four.
    const auto whole = [&](const QRect &cell, QString *text) {
        constexpr double kNear = 0.42;
        constexpr double kFar = 0.58;
        bool all = true;
        for (int q = 0; q < 4; ++q) {
            const pvscreen::Rgb c = pixel(cell.left() + int(cell.width() * (q % 2 ? kFar : kNear)),
                                          cell.top() + int(cell.height() * (q / 2 ? kFar : kNear)));
            *text += QStringLiteral("(%1,%2,%3) ").arg(c.r).arg(c.g).arg(c.b);
            all = all && pvscreen::near(c, pvscreen::kQuadrants[q]);
        }
        return all;
    };
    // A cell may show its old picture until its next one is drawn, a frame
    // or two: longer than this is a cell left at the full-screen size.
    const int stillCutMs = clientWaitMs(1000);
    QVector<qint64> cutSince(cells.size(), -1);
    qint64 longestCut = 0;
    QElapsedTimer clock;
    clock.start();
    const bool drawn = waitFor([&] {
        bool all = true;
        seen.clear();
        for (int c = 0; c < cells.size(); ++c) {
            QString text;
            const bool ok = whole(cells[c], &text);
            seen += QStringLiteral("cell %1: %2\n").arg(c).arg(text);
            const pvscreen::Rgb mid = pixel(cells[c].left() + cells[c].width() * 58 / 100,
                                            cells[c].top() + cells[c].height() * 58 / 100);
            if (!ok && pvscreen::near(mid, pvscreen::kQuadrants[0])) {
                if (cutSince[c] < 0)
                    cutSince[c] = clock.elapsed();
                longestCut = std::max(longestCut, clock.elapsed() - cutSince[c]);
            } else {
                cutSince[c] = -1;
            }
            all = all && ok;
        }
        return all;
    });
    saveScreen(QStringLiteral("client_live_first_exit.png"));
    EXPECT_TRUE(drawn) << seen.toStdString() << output().right(4000).constData();
    EXPECT_LT(longestCut, stillCutMs) << "a cell drew the full-screen-size picture for " << longestCut << " ms";
}

} // namespace

namespace {

// The operator left the full-screen grid on a custom layout: a 2 x 2 grid
// whose top row is one window. At start the client reads screen.xml before it
// restores the page, so the first channel fills the whole top half.
TEST_F(ClientLiveView, restored_custom_layout_from_screen_xml)
{
    QFile xml(install.appDir() + QStringLiteral("/screen.xml"));
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write("<customScreenConfig>\n"
              "    <screenName name=\"Top\" row=\"2\" colum=\"2\" ScreenID=\"21\">\n"
              "        <elementScreen value=\"1\" rowSpan=\"1\" columnSpan=\"2\" right_line=\"1\" buttom_line=\"0\"/>\n"
              "        <elementScreen value=\"0\" rowSpan=\"1\" columnSpan=\"1\" right_line=\"0\" buttom_line=\"0\"/>\n"
              "        <elementScreen value=\"1\" rowSpan=\"1\" columnSpan=\"1\" right_line=\"0\" buttom_line=\"0\"/>\n"
              "        <elementScreen value=\"1\" rowSpan=\"1\" columnSpan=\"1\" right_line=\"0\" buttom_line=\"0\"/>\n"
              "        <elementSelScreen SelRect_left_top=\"0\" SelRect_right_bottom=\"1\"/>\n"
              "    </screenName>\n"
              "</customScreenConfig>\n");
    xml.close();
    ASSERT_NO_FATAL_FAILURE(seedAndStart({QStringLiteral("--layout"), QStringLiteral("21")}));
    // The top window spans the screen's width: its four quadrants lie at the
    // quarter points of the top half.
    const int w = kScreenW;
    const int h = kScreenH / 2;
    QString seen;
    QByteArray out;
    auto topWindowShowsQuadrants = [&] {
        bool all = true;
        seen.clear();
        for (int q = 0; q < 4; ++q) {
            const pvscreen::Rgb c = pixel(w / 4 + (q % 2) * w / 2, h / 4 + (q / 2) * h / 2);
            seen += QStringLiteral("(%1,%2,%3) ").arg(c.r).arg(c.g).arg(c.b);
            all = all && pvscreen::near(c, pvscreen::kQuadrants[q]);
        }
        return all;
    };
    const bool shown = kvtest::waitUntil(
        [&] {
            out.append(client.readAll());
            return client.state() == QProcess::NotRunning || topWindowShowsQuadrants();
        },
        kPictureMs);
    EXPECT_TRUE(shown && client.state() == QProcess::Running)
        << seen.toStdString() << "\n" << out.right(4000).constData();
}

} // namespace
