// The smart playback page on a real X display with the whole stack against
// the simulated recorder, whose demo day holds two motion hits: one of 3 s at
// 09:45:00 in the top-left cell and one at 10:10:00 across the bottom row.
// The device logs the region of every smart day search.
#include "PlaybackXcbFixture.h"
#include "KvTestSupport.h"
#include "KvDevParamWrap.h"
#include "Widget_Playback_Smart.h"
#include "kvPlaybackWindowRules.h"
#include "widget_playback_SmartRect.h"

#include <QJsonObject>
#include <QTime>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kPlayWaitMs = 60000;

class SmartXcb : public pbxcb::PlaybackXcbStack {
protected:
    void SetUp() override
    {
        PlaybackXcbStack::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        catalog.add_demo_smart_hits(pbxcb::kChannels);
        // The recorder tells in its login reply that it searches smart (control bit 28).
        QJsonObject facts{{QStringLiteral("ControlBit"), double(1u << 28)}};
        sim.dev->m_paramWrap->init(1, facts, 0, false);
        smart = std::make_unique<Widget_Playback_Smart>();
        smart->setCheckedChannelSource([this] { return checked; });
        smart->resize(1200, 800);
        smart->move(0, 0);
        smart->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(smart.get(), kvtest::deadlineMs(5000)));
        smart->calendar()->setSelectDate(pbxcb::kDemoDay);
        QCoreApplication::processEvents();
    }
    void dropPage() override { smart.reset(); }
    bool searchesDone()
    {
        return wait([&] { return smart->outstandingSearches() == 0; });
    }
    // Start times of the hits drawn in the window's bar.
    QList<QTime> hitStarts() const
    {
        QList<QTime> out;
        if (const QList<_recfile_info_t> *files = smart->timeControl()->getAllRecFiles(0))
            for (const _recfile_info_t &f : *files)
                out << kvpbwin::constructRecordFileTime(f.detail.begin).time();
        return out;
    }

    std::unique_ptr<Widget_Playback_Smart> smart;
};

TEST_F(SmartXcb, whole_picture_hits_play_in_turn_and_an_area_search_finds_its_hit)
{
    checked << channel(0);
    smart->searchCalendarRecFilesByMonth();
    ASSERT_TRUE(searchesDone());
    ASSERT_TRUE(smart->calendar()->curMonthHasRecord());

    // The search button asks for the whole picture and gets both hits.
    smart->searchRecFilesByDay();
    ASSERT_TRUE(searchesDone());
    ASSERT_TRUE(wait([&] { return smart->timeControl()->getAllRecFilesCount(0) == 2; }));
    EXPECT_EQ(hitStarts(), (QList<QTime>{QTime(9, 45), QTime(10, 10)}));
    std::vector<devsim::SmartRegion> asked = catalog.smart_regions();
    ASSERT_EQ(asked.size(), 1u);
    for (std::uint32_t w : asked[0])
        EXPECT_EQ(w, 0xFFFFFFFFu);

    // Playing stays inside the hits: the first, then across the gap to the second.
    smart->playOrPause();
    Widget_Playback_Video *w = smart->window();
    ASSERT_TRUE(wait([&] { return playSecond(w) >= QTime(9, 45).msecsSinceStartOfDay() / 1000; }));
    const int second = QTime(10, 10).msecsSinceStartOfDay() / 1000;
    ASSERT_TRUE(kvtest::waitUntil([&] { return playSecond(w) >= second; }, kPlayWaitMs))
        << w->titleTime().toStdString();
    EXPECT_LE(playSecond(w), second + 30);

    // The operator marks the top-left cell and searches that area only.
    widget_playback_SmartRect *selector = w->smartRect();
    ASSERT_TRUE(selector && selector->isVisible());
    selector->mousePress(QPoint(1, 1));
    selector->mouseMove(QPoint(4, 4));
    selector->mouseRelease();
    smart->button(QStringLiteral("smarttoolbtn"))->click();
    ASSERT_TRUE(searchesDone());
    ASSERT_TRUE(wait([&] { return catalog.smart_regions().size() == 2; }));
    devsim::SmartRegion corner{};
    corner[0] = 1u;
    EXPECT_EQ(catalog.smart_regions().back(), corner);
    ASSERT_TRUE(wait([&] { return smart->timeControl()->getAllRecFilesCount(0) == 1; }));
    EXPECT_EQ(hitStarts(), QList<QTime>{QTime(9, 45)});

    saveWidget(smart.get(), QStringLiteral("playback_smart_xcb.png"));
}

} // namespace
