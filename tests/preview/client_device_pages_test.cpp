// The built client opens a recorder's settings from the live view's device
// tree ("Remote configuration"): the settings window loads the client's own
// device pages from its resources, and those pages read the device's
// information and disks from the simulator through the client. Run as root
// without a sandbox switch in the environment, the client sets it itself.
#include "ClientUnderX.h"
#include "DevicePagesParams.h"

#include <algorithm>
#include <unistd.h>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace clientx;

using pagesim::kDeviceInfo;
using pagesim::kDisks;

class ClientDevicePages : public ClientUnderX {
protected:
    void SetUp() override
    {
        ClientUnderX::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string error;
        params = pagesim::installDevicePageParams(device.sim(), &error);
        ASSERT_TRUE(params) << error;
        // The client decides about the web engine's sandbox itself.
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    }

    bool waitForRow(const QString &cls, const QString &text, Item *found)
    {
        return waitForItem(
            [&](const Item &i) { return i.kind == QLatin1String("row") && i.cls == cls && i.text == text; }, found);
    }

    std::shared_ptr<devsim::ParamStore> params;
};

TEST_F(ClientDevicePages, remote_configuration_from_the_tree_opens_the_devices_own_pages)
{
    ASSERT_NO_FATAL_FAILURE(seedAndStart({}));
    Item recorder;
    ASSERT_TRUE(waitForRow(QStringLiteral("PreviewTree"), QStringLiteral("Simulated recorder"), &recorder))
        << output().right(4000).constData();
    // The recorder is logged in before its menu offers the settings.
    ASSERT_TRUE(waitFor([&] { return device.sim().connection_count() >= 1; }));
    // The device's menu: its entries are, top to bottom, open all, close all,
    // remote playback and, once the device is online with its session,
    // remote configuration (the fourth), then the recorder's own windows.
    auto entries = [&] {
        const QString menu = windowOf(QStringLiteral("kvPopMenuWidget"));
        QList<QRect> out;
        for (const Item &i : items())
            if (!menu.isEmpty() && i.window == menu && i.cls == QLatin1String("KvWidgetActionWidget"))
                out << i.rect;
        std::sort(out.begin(), out.end(), [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
        return out;
    };
    QList<QRect> menu;
    const bool offered = waitFor(
        [&] {
            xdo({QStringLiteral("key"), QStringLiteral("Escape")}); // a menu of an earlier try
            if (!moveTo(recorder.rect.center()) || !xdo({QStringLiteral("click"), QStringLiteral("3")}))
                return false;
            return kvtest::waitUntil([&] { return (menu = entries()).size() >= 4; }, 3000);
        },
        kStartMs);
    ASSERT_TRUE(offered) << menu.size() << " entries\n" << output().right(4000).constData();
    // What the client asked by itself at login is not the pages' doing.
    const int infoBefore = pagesim::queries(*params, kDeviceInfo);
    const int disksBefore = pagesim::queries(*params, kDisks);
    ASSERT_TRUE(click(menu.at(3).center()));
    // The pages, loaded from the client's resources, ask for both through the client.
    const bool read = waitFor(
        [&] {
            return pagesim::queries(*params, kDeviceInfo) > infoBefore && pagesim::queries(*params, kDisks) > disksBefore;
        },
        kStartMs);
    // The answers are shown: the section list is drawn, its current entry
    // on its own pale background, and rows of text fill the part below the
    // section's title that stays empty while the pages wait.
    const QString window = windowOf(QStringLiteral("KvWebEngineView"));
    QRect page;
    for (const Item &i : items())
        if (i.kind == QLatin1String("widget") && i.cls == QLatin1String("KvWebEngineView"))
            page = i.rect;
    const pvscreen::Rgb current{223, 230, 238};
    EXPECT_FALSE(window.isEmpty());
    // The current entry lies under the first group's title.
    const auto currentShown = [&] {
        for (int y = page.top() + 50; y < page.top() + 140; y += 2)
            if (pvscreen::near(pixel(page.left() + 100, y), current))
                return true;
        return false;
    };
    EXPECT_TRUE(waitFor(currentShown));
    auto rowsShown = [&] {
        for (int y = page.top() + 125; y < page.top() + 165; y += 2)
            for (int x = page.left() + 290; x < page.left() + 520; x += 2) {
                const pvscreen::Rgb c = pixel(x, y);
                if (c.r + c.g + c.b < 3 * 140)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(waitFor(rowsShown));
    saveScreen(QStringLiteral("client_device_pages.png"));
    EXPECT_TRUE(read) << "queries 502: " << pagesim::queries(*params, kDeviceInfo) << ", 503: " << pagesim::queries(*params, kDisks)
                      << "\n" << output().right(4000).constData();
    EXPECT_TRUE(running());
    if (geteuid() == 0)
        EXPECT_TRUE(output().contains("the web engine's sandbox is off"));
}

} // namespace
