// Stream choices of the live view page: the switch of every playing window
// and its messages, and the per-channel switches with the stored stream of
// the channel (a battery camera keeps its stored main stream).
#include "PreviewFixture.h"

#include "KvPreview.h"
#include "KvVideoScreen.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"

using namespace pvtest;

namespace {

class Streams : public Preview {
protected:
    // Channels 0..n-1 of one recorder, open in the page's grid.
    QList<kvChannelData *> openChannels(KvPreview &page, int n)
    {
        dev = addDevice(1, 3, n);
        QJsonObject login{{QStringLiteral("ChannelNum"), n}};
        dev->m_paramWrap->init(3, login, 0, false);
        QList<kvChannelData *> chs;
        for (int i = 0; i < n; ++i)
            chs << addChannel(dev, quint64(i));
        page.grid()->openChannels(chs, -1, true);
        settleWorker();
        return chs;
    }
    static int switches() { return FakeSdk::instance().count("kv_switch_stream_type"); }
    DeviceIteminfo *dev = nullptr;
};

TEST_F(Streams, switching_every_window_tells_the_outcome_once_and_nothing_when_nothing_changes)
{
    KvPreview page;
    setSetting(QStringLiteral("gen/liveDefaultStream"), 1);
    const QList<kvChannelData *> chs = openChannels(page, 2);
    for (PreviewVideoFrame *f : page.grid()->windows().mid(0, 2))
        ASSERT_EQ(f->video()->streamType(), 1);

    // Every playing window already shows the sub stream: no message at all.
    clearMessage();
    int before = switches();
    page.switchStream(1);
    EXPECT_EQ(switches(), before);
    EXPECT_EQ(lastMessage(), QString());

    // The workstation is too busy for the main stream: no window takes it,
    // and the operator reads why once, for all windows.
    load.cpu = 99;
    clearMessage();
    before = switches();
    page.switchStream(0);
    EXPECT_EQ(switches(), before);
    EXPECT_EQ(lastMessage(), LoadStringFromID(2956) + LoadStringFromID(2952));
    // For one channel a failed switch says nothing more than the window did.
    clearMessage();
    page.switchStream(0, chs[0]);
    EXPECT_EQ(lastMessage(), LoadStringFromID(2956) + LoadStringFromID(2953));

    load.cpu = 0;
    clearMessage();
    page.switchStream(0);
    EXPECT_EQ(switches(), before + 2);
    EXPECT_EQ(lastMessage(), LoadStringFromID(2955));
    page.grid()->stopAllPreview();
    settleWorker();
}

TEST_F(Streams, a_channel_switch_stores_its_stream_and_a_battery_camera_keeps_main_stored)
{
    KvPreview page;
    setSetting(QStringLiteral("gen/liveDefaultStream"), 0);
    const QList<kvChannelData *> chs = openChannels(page, 2);
    PreviewVideo *first = page.grid()->windows()[0]->video();
    ASSERT_EQ(first->streamType(), 0);

    // A channel without a stored stream takes the main stream.
    chs[1]->setStreamType(-1);
    int writes = env.channelRowWrites;
    page.mainStream(chs[1]);
    EXPECT_EQ(chs[1]->getStreamType(), 0);
    EXPECT_EQ(env.channelRowWrites, writes + 1);

    // Battery powered: the sub stream is shown, the main stream is stored,
    // so a second sub stream click stores and switches again.
    ASSERT_GE(dev->m_paramWrap->m_chnInfoList.size(), 1);
    dev->m_paramWrap->m_chnInfoList[0]->wirelessIpcType = 1;
    ASSERT_TRUE(dev->m_paramWrap->isBatterypowered(0));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        writes = env.channelRowWrites;
        page.subStream(chs[0]);
        EXPECT_EQ(chs[0]->getStreamType(), 0);
        EXPECT_EQ(first->streamType(), 1);
        EXPECT_EQ(env.channelRowWrites, writes + 1);
    }
    page.grid()->stopAllPreview();
    settleWorker();
}

} // namespace
