// The built client under a window manager (openbox) against the simulated
// recorder: every entry of a live cell's right-click menu is pressed once,
// its sub-menus' entries included. Each window an entry opens shows on the
// screen, is pictured, stays open a while with the client alive, and is
// closed again; the walk's report lists what each entry did.
#include "ClientMenuWalk.h"
#include "KvTestSupport.h"

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace clientx;

class LiveCellMenuWalk : public ClientMenuWalk {};

TEST_F(LiveCellMenuWalk, every_entry_of_the_live_cell_menu_opens_with_the_client_alive)
{
    ASSERT_NO_FATAL_FAILURE(leaveFullScreen());
    QList<QRect> cells;
    ASSERT_TRUE(waitFor([&] { return (cells = gridWindows()).size() == 4 && showsQuadrants(cells[0]); }))
        << output().right(4000).constData();
    const QPoint cell = cells[0].center();
    // Stopping the cell's video takes away what the other entries act on.
    ASSERT_NO_FATAL_FAILURE(walkMenu(
        QStringLiteral("live cell"), [&] { return rightClick(cell); }, {QStringLiteral("Stop")}, [&] { backToMain(); }));
    // The entries the simulated recorder's channel is offered (it has no
    // talk, no fisheye lens and no IP speaker): every one was walked.
    QStringList walked;
    for (const Outcome &o : outcomes)
        walked << o.entry;
    for (const char *entry : {"Stop", "Stream > Main stream", "Stream > Sub stream", "Snapshot", "Record",
                              "Video settings", "Previous page", "Next page", "Full screen"})
        EXPECT_TRUE(walked.contains(QLatin1String(entry))) << entry << " in " << walked.join(QLatin1Char(',')).toStdString();
}

} // namespace
