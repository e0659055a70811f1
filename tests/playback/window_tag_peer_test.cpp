// Record tags of a playback window reach the device role of http_peers.py
// on loopback as "/API/Playback/Tag/Set" requests: a quick tag named "Tag"
// without a dialog, a named one after the dialog, none after a cancel.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FakeSdk.h"
#include "PlaybackFakeDevice.h"
#include "KvDevParamWrap.h"
#include "KvDialogRunner.h"
#include "KvTagWidget.h"
#include "KvTestSupport.h"
#include "Model_ServiceLocator.h"
#include "PreviewHttpPeer.h"
#include "Widget_Playback_TimeCtrl.h"
#include "Widget_Playback_Video.h"
#include "devBase.h"
#include "kvChannelData.h"

#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Used as the filter on the peer's log, so requests the window sends to other paths do not disturb
// the counts.
constexpr const char *kTagPath = "/API/Playback/Tag/Set";

class TagPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        device.setUp(1, 2);
        dev = device.dev.get();
        channel = device.channel();
        // Lends the fixture's own network manager to the shared HTTP code for one test; TearDown
        // takes it back before the member is destroyed.
        kvhttp::setSharedManager(&manager);
        ASSERT_TRUE(dir.isValid());
        logPath = dir.filePath(QStringLiteral("peer.log"));
        peer = std::make_unique<pvtest::HttpDevicePeer>(logPath);
        // A port of 0 ends the test here, before attach() could point the device at it.
        ASSERT_NE(peer->port(), 0);
        pvtest::HttpDevicePeer::attach(dev, peer->port());
        win.build(channel, 1);
        timeCtrl = win.timeCtrl;
        window = win.window;
        // Puts window 0 at 08:07:09. No session plays in this fixture, so the pointer is what
        // gives a tag its time, and the test expects the same digits back in Tag_time.
        timeCtrl->SetPointerPos(0, 8, 7, 9, false);
    }
    // The windows go first, while the device and the peer they talk to still exist; the shared
    // manager is cleared last, when no widget is left to use it.
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        win.host.reset();
        device.tearDown();
        peer.reset();
        kvhttp::setSharedManager(nullptr);
    }
    // Reads the log anew on every call, so waitUntil can poll it until the request has arrived.
    QList<QJsonObject> tags() const { return pvtest::HttpDevicePeer::logged(logPath, QLatin1String(kTagPath)); }

    pbtest::FakeDevice device;
    QNetworkAccessManager manager;
    QTemporaryDir dir;
    QString logPath;
    std::unique_ptr<pvtest::HttpDevicePeer> peer;
    pbtest::WindowHost win;
    DeviceIteminfo *dev = nullptr;
    kvChannelData *channel = nullptr;
    Widget_Playback_TimeCtrl *timeCtrl = nullptr;
    Widget_Playback_Video *window = nullptr;
};

TEST_F(TagPeer, quick_and_named_tags_are_posted_and_a_cancel_posts_nothing)
{
    struct Case {
        const char *name;
        bool quick;
        int dialogResult; // what the operator answers the tag dialog
        const char *typed;
        const char *posted; // null: nothing is posted
    };
    // The cancelled row comes first on purpose of the counts: a request it sent would make the
    // later sizes or the last body differ from what is expected.
    const Case cases[] = {
        {"cancelled dialog", false, ResultCancelled, "ignored", nullptr},
        {"quick tag", true, ResultCancelled, nullptr, "Tag"},
        {"named tag", false, ResultConfirmed, "back door", "back door"},
    };
    int expected = 0;
    for (const Case &c : cases) {
        int dialogs = 0;
        kvwidgets::setDialogRunner([&](Dialog_Base *d) {
            ++dialogs;
            auto *tag = qobject_cast<KvTagWidget *>(d->contentWidget());
            // The name is typed before the answer is given, also for the cancelled row, so a
            // posted "ignored" would show up.
            if (tag && c.typed)
                tag->nameEdit()->setText(QLatin1String(c.typed));
            return c.dialogResult;
        });
        window->AddTagPlayRecord(c.quick);
        EXPECT_EQ(dialogs, c.quick ? 0 : 1) << c.name;
        if (!c.posted)
            continue;
        ++expected;
        // Has to be fatal: last() below must not be called on an empty list.
        ASSERT_TRUE(kvtest::waitUntil([&] { return tags().size() == expected; }, pvtest::kPeerWaitMs)) << c.name;
        const QJsonObject body = pvtest::HttpDevicePeer::body(tags().last());
        const QJsonObject data = body.value(QStringLiteral("data")).toObject();
        EXPECT_EQ(body.value(QStringLiteral("version")).toString(), QStringLiteral("1.0")) << c.name;
        EXPECT_EQ(data.value(QStringLiteral("channel")).toArray(), QJsonArray{dev->getBoardChName(2)}) << c.name;
        EXPECT_EQ(data.value(QStringLiteral("Tag_name")).toString(), QLatin1String(c.posted)) << c.name;
        // The day 2024-03-05 is posted with the month first, and the time below is the pointer's,
        // padded to two digits.
        EXPECT_EQ(data.value(QStringLiteral("Tag_date")).toString(), QStringLiteral("03/05/2024")) << c.name;
        EXPECT_EQ(data.value(QStringLiteral("Tag_time")).toString(), QStringLiteral("08:07:09")) << c.name;
    }
    // The cancelled dialog left no request behind the others.
    EXPECT_EQ(tags().size(), 2);
}

} // namespace
