#pragma once
// The basic remote playback page on a real X display (Xvfb) with the whole
// stack against the simulated recorder whose catalogue holds the demo day
// 2024-03-05 on two channels, playing a 25 fps test pattern timed from the
// asked begin: the set-up shared by the page's display tests.
#include "CXmlLanguage.h"
#include "KvCalendars.h"
#include "KvClientSvgPushBtn.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "MediaSim.h"
#include "PreviewSimDevice.h"
#include "PreviewTestEnv.h"
#include "RecorderSim.h"
#include "Widget_Playback_TimeCtrl.h"
#include "Widget_Playback_Video.h"
#include "WrapperTestDevice.h"
#include "kvChannelData.h"
#include "kvDevThread.h"
#include "kvRecordBars.h"
#include "kvTimeControlItem.h"
#include "kvTimeHeadWidge.h"
#include "render/GlRendererFactory.h"
#include "widget_basic_playback.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <gtest/gtest.h>

#include "PreviewScreen.h"

#include <memory>

namespace pbxcb {

constexpr int kWaitMs = 20000;
constexpr int kChannels = 2;
const QDate kDemoDay(2024, 3, 5);

// The display, the simulated recorder logged in through the whole stack and
// the picture helpers; the pages' fixtures put their page on top.
class PlaybackXcbStack : public ::testing::Test {
protected:
    explicit PlaybackXcbStack(int channels = kChannels) : m_channels(channels), device{pvsim::recorderFacts(channels)} {}

    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !(m_x = XOpenDisplay(nullptr)))
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        parkPointer();
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        kv_render::installGlRenderers();
        kvTreeEnv::install(&env);
        const auto pattern = devsim::load_video_fixture(devsim::fixture_path("playback_25fps.h264"), false, 320, 240);
        ASSERT_EQ(pattern.size(), 50u);
        media.script_playback(pattern);
        // Sent four times as fast as recorded, so that a 4x play keeps up.
        media.set_playback_timing(40000, 10000);
        catalog.add_demo_day(std::uint32_t(m_channels));
        catalog.install(device.sim());
        media.set_playback_start(
            [this](std::uint32_t channel, std::int64_t begin_s) { return catalog.first_recorded_at(channel, begin_s); });
        ASSERT_TRUE(sim.login(device, m_channels, kWaitMs));
        env.devs[1] = sim.dev.get();
    }

    // The page goes before the device it shows.
    virtual void dropPage() {}

    void TearDown() override
    {
        if (!m_x)
            return;
        dropPage();
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        QCoreApplication::processEvents();
        sim.channels.clear();
        sim.dev.reset();
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        media.stop();
        kvTreeEnv::install(nullptr);
        XCloseDisplay(m_x);
    }

    // The pointer stays where the groups before left it on the shared
    // display. Over a playing window the window's tool bar rises over the
    // bottom of its picture as soon as another program's window crosses the
    // pointer, and covers what the picture shows there. The screen's far
    // corner lies outside every page shown here.
    void parkPointer()
    {
        const int screen = DefaultScreen(m_x);
        const Window fromAnywhere = 0;
        XWarpPointer(m_x, fromAnywhere, RootWindow(m_x, screen), 0, 0, 0, 0, DisplayWidth(m_x, screen) - 1,
                     DisplayHeight(m_x, screen) - 1);
        XSync(m_x, False);
    }

    kvChannelData *channel(int i) { return sim.channels[size_t(i)].get(); }
    static bool wait(const std::function<bool()> &pred) { return kvtest::waitUntil(pred, kWaitMs); }

    pvscreen::Rgb viewPixel(Widget_Playback_Video *w, double fx, double fy)
    {
        QWidget *view = w->videoView();
        const QPoint p = view->mapToGlobal(QPoint(int(view->width() * fx), int(view->height() * fy)));
        return pvscreen::rootPixel(m_x, p.x(), p.y());
    }
    // Play time of a window as seconds of the day (-1 when none yet).
    static int playSecond(Widget_Playback_Video *w)
    {
        const QDateTime t = QDateTime::fromString(w->titleTime(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        return t.isValid() ? t.time().msecsSinceStartOfDay() / 1000 : -1;
    }
    // Saves what the X display shows of a widget into the picture folder.
    void saveWidget(QWidget *w, const QString &name)
    {
        const QPoint o = w->mapToGlobal(QPoint(0, 0));
        XImage *img = XGetImage(m_x, DefaultRootWindow(m_x), o.x(), o.y(), unsigned(w->width()), unsigned(w->height()),
                                AllPlanes, ZPixmap);
        if (!img)
            return;
        QImage shot(w->width(), w->height(), QImage::Format_RGB32);
        for (int j = 0; j < w->height(); ++j)
            for (int i = 0; i < w->width(); ++i)
                shot.setPixel(i, j, QRgb(XGetPixel(img, i, j)) | 0xff000000u);
        XDestroyImage(img);
        shot.save(kvtest::pictureDir() + QLatin1Char('/') + name);
    }

    const int m_channels;
    Display *m_x = nullptr;
    pvtest::Env env;
    kvwraptest::WrapperTestDevice device;
    devsim::MediaDevice media{device.sim()};
    devsim::RecorderCatalog catalog;
    pvsim::SimDevice sim;
    QList<kvChannelData *> checked;
};

// The basic page at 1200 x 800 on the demo day (4 windows unless given).
class PlaybackXcb : public PlaybackXcbStack {
protected:
    explicit PlaybackXcb(int channels = kChannels, int windows = 4) : PlaybackXcbStack(channels), m_windows(windows) {}

    void SetUp() override
    {
        PlaybackXcbStack::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        page = std::make_unique<widget_basic_playback>(nullptr, m_windows);
        page->setCheckedChannelSource([this] { return checked; });
        page->resize(1200, 800);
        page->move(0, 0);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
        ASSERT_FALSE(page->frameGeometry().contains(QCursor::pos())) << "the pointer lies on the page: a screen smaller than it";
        page->calendar()->setSelectDate(kDemoDay);
        QCoreApplication::processEvents();
    }
    void dropPage() override { page.reset(); }

    // Checks channels, searches the demo day and waits for the record bars.
    void searchDay(QList<kvChannelData *> channels)
    {
        checked = channels;
        for (kvChannelData *c : channels)
            page->searchRecFilesByMonth(c, false);
        ASSERT_TRUE(wait([&] { return page->outstandingSearches() == 0; }));
        page->searchRecFilesByDay();
        ASSERT_TRUE(wait([&] {
            for (int i = 0; i < channels.size(); ++i)
                if (page->timeControl()->getAllRecFilesCount(i) < 2)
                    return false;
            return page->outstandingSearches() == 0;
        }));
    }

    void savePage(const QString &name) { saveWidget(page.get(), name); }
    // Releases the mouse on a window's bar at the column of a time; returns
    // the time the ruler reads at that column (a column spans some seconds).
    QTime releaseAt(int row, const QTime &t)
    {
        kvTimeControlItem *bar = page->timeControl()->getTimeItemWidget(row);
        const int x = kvTimeRuler::kOrigin + page->timeControl()->head()->ChangeTimeToPos(t.hour(), t.minute(), t.second());
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, 10));
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, 10));
        kvTimeRuler ruler = page->timeControl()->head()->ruler();
        QTime column(0, 0, 0);
        return ruler.posToTime(x, column) ? column : QTime();
    }

    // Zooms the ruler to units of 15 minutes from 08:00 (one pixel is 15
    // seconds) and releases on a window's bar at `t`: the begin the recorder
    // was asked to reopen the recording at (seconds of its wall-clock
    // fields), -1 when it was not asked.
    std::int64_t reopenAt(int row, const QTime &t)
    {
        for (int i = 0; i < 3; ++i)
            page->timeControl()->head()->btnZoomOut();
        EXPECT_EQ(page->timeControl()->head()->ruler().beginTime(), QTime(8, 0));
        const std::size_t opensBefore = media.playback_opens().size();
        releaseAt(row, t);
        if (!wait([&] { return media.playback_opens().size() > opensBefore; }))
            return -1;
        return media.playback_opens().back().begin_s;
    }

    const int m_windows;
    std::unique_ptr<widget_basic_playback> page;
};

} // namespace pbxcb
