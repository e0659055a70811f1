// The built client under a window manager (openbox) against the simulated
// recorder: every entry of the live tree's recorder menu and of the device
// list's menu is pressed once; a channel of the live tree has no menu. Each
// window an entry opens shows on the screen, is pictured, stays open a while
// with the client alive, and is closed again; the walk's report lists what
// each entry did.
#include "ClientMenuWalk.h"
#include "DevicePagesParams.h"
#include "KvTestSupport.h"

#include <algorithm>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace clientx;

const QString kRecorder = QStringLiteral("Simulated recorder");


class DeviceMenusWalk : public ClientMenuWalk {
protected:
    void SetUp() override
    {
        ClientMenuWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The recorder's settings pages read its information and disks.
        std::string error;
        params = pagesim::installDevicePageParams(device.sim(), &error);
        ASSERT_TRUE(params) << error;
    }
    std::shared_ptr<devsim::ParamStore> params;

    bool liveTreeShown() const
    {
        return !items([&](const Item &i) {
                    return i.window == mainId && i.kind == QLatin1String("row") && i.cls == QLatin1String("PreviewTree") &&
                           i.text == kRecorder;
                }).isEmpty();
    }
    // Back on the live view after an entry opened another page: its tab is
    // one of the title bar's tabs right of the home tab.
    void backToLive()
    {
        if (liveTreeShown())
            return;
        QList<Item> tabs = items([&](const Item &i) { return i.window == mainId && i.cls == QLatin1String("KvTab"); });
        std::sort(tabs.begin(), tabs.end(), [](const Item &a, const Item &b) { return a.rect.x() > b.rect.x(); });
        for (int t = 0; t + 1 < tabs.size() && !liveTreeShown(); ++t) {
            ASSERT_TRUE(click(tabs[t].rect.center()));
            waitFor([&] { return liveTreeShown(); }, kCloseMs);
        }
        ASSERT_TRUE(liveTreeShown()) << output().right(4000).constData();
    }
};

TEST_F(DeviceMenusWalk, every_entry_of_the_live_tree_s_recorder_menu_opens_with_the_client_alive)
{
    ASSERT_NO_FATAL_FAILURE(leaveFullScreen());
    Item recorder;
    ASSERT_TRUE(row(QStringLiteral("PreviewTree"), kRecorder, &recorder)) << output().right(4000).constData();
    // A channel's row opens no menu.
    Item channel;
    ASSERT_TRUE(row(QStringLiteral("PreviewTree"), QStringLiteral("Camera 1"), &channel));
    ASSERT_TRUE(rightClick(channel.rect.center()));
    EXPECT_TRUE(settled());
    EXPECT_TRUE(entries().isEmpty());

    const auto open = [&] {
        Item r;
        return row(QStringLiteral("PreviewTree"), kRecorder, &r) && rightClick(r.rect.center());
    };
    // Closing the channels takes away the live pictures of the windows the
    // others open.
    ASSERT_NO_FATAL_FAILURE(walkMenu(QStringLiteral("live tree recorder"), open, {QStringLiteral("Close all channels")},
                                     [&] { backToLive(); }));
    QStringList walked;
    for (const Outcome &o : outcomes)
        walked << o.entry;
    // What the simulated recorder (reached over the media port, without
    // talk) is offered; synchronising and device information are entries
    // the menu keeps hidden, the AI windows list recorders reached over HTTP.
    for (const char *entry :
         {"Open all channels", "Close all channels", "Remote Playback", "Remote configuration", "Serial Commands"})
        EXPECT_TRUE(walked.contains(QLatin1String(entry))) << entry << " in " << walked.join(QLatin1Char(',')).toStdString();
    // The settings pages read the recorder's information and disks, which
    // the simulator answers, so they are no longer waiting for it.
    EXPECT_GT(pagesim::queries(*params, pagesim::kDeviceInfo), 0);
    EXPECT_GT(pagesim::queries(*params, pagesim::kDisks), 0);
}

TEST_F(DeviceMenusWalk, every_entry_of_the_device_list_s_menu_opens_with_the_client_alive)
{
    ASSERT_NO_FATAL_FAILURE(leaveFullScreen());
    ASSERT_NO_FATAL_FAILURE(openHomeTile(QStringLiteral("m_pBtnDeviceManege")));
    // The device table's one row (the recorder).
    const auto recorderRow = [&](Item *found) {
        return waitForItem(
            [&](const Item &i) {
                return i.window == mainId && i.kind == QLatin1String("row") && i.cls == QLatin1String("QTableView");
            },
            found);
    };
    Item r;
    ASSERT_TRUE(recorderRow(&r)) << output().right(4000).constData();
    const auto open = [&] {
        Item now;
        return recorderRow(&now) && rightClick(now.rect.center());
    };
    ASSERT_NO_FATAL_FAILURE(walkMenu(QStringLiteral("device list"), open));
    QStringList walked;
    for (const Outcome &o : outcomes)
        walked << o.entry;
    for (const char *entry : {"Serial Commands"})
        EXPECT_TRUE(walked.contains(QLatin1String(entry))) << entry << " in " << walked.join(QLatin1Char(',')).toStdString();
}

} // namespace
