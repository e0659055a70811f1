// The e-map's small live window over the recording fake of the device SDK
// wrapper: alarm mode as the alarm screens use it, the fixed-size window,
// its control bar and the operation log entry when it closes.
#include "PreviewFixture.h"

#include "KvAlarmLiveView.h"
#include "KvEmapVideoScreen.h"
#include "KvPreviewVideoForEmap.h"
#include "PreviewVideo.h"
#include "kvChannelOperationLog.h"

#include <QCursor>
#include <QEvent>
#include <QLabel>

using namespace pvtest;

namespace {

class EmapLive : public Preview
{
protected:
    void TearDown() override
    {
        kvchlog::setSink(nullptr);
        KvAlarmLiveView::setMaker(nullptr);
        Preview::TearDown();
    }
    std::vector<kvChannelData *> channelsOf(int n)
    {
        DeviceIteminfo *dev = addDevice(7, 3, n);
        std::vector<kvChannelData *> out;
        for (int i = 0; i < n; ++i)
            out.push_back(addChannel(dev, quint64(i)));
        return out;
    }
    static void send(QWidget *w, QEvent::Type type)
    {
        QEvent e(type);
        QCoreApplication::sendEvent(w, &e);
    }
};

TEST_F(EmapLive, the_alarm_screens_get_a_live_window_that_follows_its_channel)
{
    const auto ch = channelsOf(2);
    KvPreviewVideoForEmap::installAsAlarmLiveView();
    std::unique_ptr<KvAlarmLiveView> view = KvAlarmLiveView::make();
    ASSERT_TRUE(view->hasVideoWindow());
    auto *window = qobject_cast<KvPreviewVideoForEmap *>(view->widget());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->titleLabel()->isVisibleTo(window));
    EXPECT_TRUE(starts().empty());

    view->setChannel(ch[0]);
    settleWorker();
    ASSERT_EQ(starts().size(), 1u);
    EXPECT_EQ(view->channel(), ch[0]);
    EXPECT_EQ(window->titleLabel()->text(), ch[0]->itemName());
    // The channel already shown keeps its stream.
    view->setChannel(ch[0]);
    settleWorker();
    EXPECT_EQ(starts().size(), 1u);
    view->setChannel(ch[1]);
    settleWorker();
    EXPECT_EQ(starts().size(), 2u);
    EXPECT_EQ(window->titleLabel()->text(), ch[1]->itemName());
    EXPECT_EQ(window->video()->channel(), ch[1]);
    window->resize(480, 320);
    window->show();
    QCoreApplication::processEvents();
    window->grab().save(kvtest::pictureDir() + QStringLiteral("/emap_live_alarm.png"));
    // A null channel stops the window, which then names no channel: a title
    // or a reported channel left over would name one that is not shown.
    view->setChannel(nullptr);
    settleWorker();
    EXPECT_EQ(view->channel(), nullptr);
    EXPECT_EQ(window->video()->channel(), nullptr);
    EXPECT_TRUE(window->titleLabel()->text().isEmpty());
    view->setChannel(ch[1]);
    settleWorker();
    EXPECT_EQ(starts().size(), 3u);
    EXPECT_EQ(window->titleLabel()->text(), ch[1]->itemName());

    view->setTitleVisible(false);
    EXPECT_FALSE(window->titleLabel()->isVisibleTo(window));
    view->stopPreview();
    EXPECT_EQ(view->channel(), nullptr);
    EXPECT_EQ(window->video()->channel(), nullptr);
    EXPECT_TRUE(window->titleLabel()->text().isEmpty());
}

TEST_F(EmapLive, the_alarm_screens_talk_opens_once_and_closes_with_the_windows_talk_close)
{
    DeviceIteminfo *dev = addDevice(7, 3, 2);
    QJsonObject reply{{"TalkMode", 1}};
    dev->m_paramWrap->init(4, reply, 0, false);
    kvChannelData *ch = addChannel(dev, 1);
    KvPreviewVideoForEmap::installAsAlarmLiveView();
    std::unique_ptr<KvAlarmLiveView> view = KvAlarmLiveView::make();
    auto *window = qobject_cast<KvPreviewVideoForEmap *>(view->widget());
    ASSERT_TRUE(window);
    view->setChannel(ch);
    settleWorker();
    ASSERT_TRUE(window->video()->isPlaying());

    view->openTalk();
    ASSERT_TRUE(window->video()->isTalkOpen());
    view->openTalk(); // already open: no second talk
    EXPECT_EQ(FakeSdk::instance().count("kv_start_talk_to_channel"), 1);
    view->closeTalk();
    EXPECT_FALSE(window->video()->isTalkOpen());
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_talk"), 1);
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
    view->closeTalk(); // closed: nothing more to stop
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_talk"), 1);
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
}

TEST_F(EmapLive, window_sizes_by_mode_and_enlarge_toggles_between_two_sizes)
{
    const struct {
        bool fixed;
        bool alarm;
        QSize size; // empty: free
    } rows[] = {
        {true, false, QSize(352, 288)},
        {false, false, QSize(400, 300)},
        {true, true, QSize(352, 288)},
        {false, true, QSize()},
    };
    for (const auto &row : rows) {
        KvPreviewVideoForEmap w(nullptr, nullptr, row.fixed, row.alarm);
        if (row.size.isEmpty()) {
            EXPECT_NE(w.minimumSize(), w.maximumSize());
        } else {
            EXPECT_EQ(w.minimumSize(), row.size);
            EXPECT_EQ(w.maximumSize(), row.size);
        }
        EXPECT_EQ(w.titleLabel()->isVisibleTo(&w), row.alarm);
    }
    KvPreviewVideoForEmap w(nullptr, nullptr, true, false);
    const QSize expected[] = {QSize(800, 600), QSize(400, 300), QSize(800, 600)};
    for (const QSize &size : expected) {
        w.enlargeWidget();
        EXPECT_EQ(w.maximumSize(), size);
    }
}

TEST_F(EmapLive, closing_a_window_that_shows_a_channel_logs_one_stop)
{
    const auto ch = channelsOf(1);
    QList<QPair<kvchlog::Operation, kvChannelData *>> logged;
    kvchlog::setSink([&](kvchlog::Operation op, kvChannelData *c) { logged.append(qMakePair(op, c)); });
    {
        KvPreviewVideoForEmap w(ch[0], nullptr, true, false);
        settleWorker();
        EXPECT_EQ(starts().size(), 1u);
    }
    settleWorker();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.first().first, kvchlog::Operation::StopNetworkPreview);
    EXPECT_EQ(logged.first().second, ch[0]);
    logged.clear();
    {
        KvPreviewVideoForEmap w(nullptr, nullptr, false, true);
        w.setChannel(ch[0]);
        settleWorker();
        w.stopPreview();
        settleWorker();
    }
    EXPECT_TRUE(logged.isEmpty());
}

TEST_F(EmapLive, the_control_bar_shows_over_the_picture_and_stays_when_the_pointer_moves_onto_it)
{
    const auto ch = channelsOf(1);
    KvPreviewVideoForEmap w(ch[0], nullptr, false, false);
    w.move(0, 0);
    w.show();
    QCoreApplication::processEvents();
    settleWorker();
    QWidget *video = w.video();
    EXPECT_FALSE(w.controlBar()->isVisible());
    send(video, QEvent::Enter);
    EXPECT_TRUE(w.controlBar()->isVisible());
    EXPECT_EQ(w.controlBar()->geometry().top(), w.height() - KvPreviewVideoForEmap::kBarHeight);
    w.grab().save(kvtest::pictureDir() + QStringLiteral("/emap_live_bar.png"));
    // Still over the picture (on the bar): the bar stays.
    QCursor::setPos(video->mapToGlobal(video->rect().center()));
    if (video->mapFromGlobal(QCursor::pos()) == video->rect().center()) {
        send(video, QEvent::Leave);
        EXPECT_TRUE(w.controlBar()->isVisible());
        QCursor::setPos(video->mapToGlobal(QPoint(-50, -50)));
    }
    send(video, QEvent::Leave);
    EXPECT_FALSE(w.controlBar()->isVisible());
    // Without a channel nothing shows.
    w.stopPreview();
    send(video, QEvent::Enter);
    EXPECT_FALSE(w.controlBar()->isVisible());
}

} // namespace
