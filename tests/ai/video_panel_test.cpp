// The video panel of the face scene page on a recorded session: its two
// layouts and their paging, the channel chooser (also when the tree drops a
// channel while it is open), the AI mark of the selected window and the
// frame pictures drawn around the video.
#include "Dialog_Base.h"
#include "KvDevParamWrap.h"
#include "KvDialogRunner.h"
#include "KvVideoScreenLayout.h"
#include "ResFun.h"
#include "SceneViewAids.h"
#include "ChooserRunAids.h"
#include "VHDVideoWidget.h"
#include "kvAISceneScreen.h"
#include "kvAlarmOutWidget.h"
#include "kvScenePreview.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>

using namespace sceneview;

namespace {

class VideoPanel : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        qRegisterMetaType<QList<kvChannelData *>>();
        makeDevice(6);
        panel = std::make_unique<VHDVideoWidget>();
        panel->resize(680, 474);
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        panel.reset();
        rec->device.m_paramWrap = nullptr;
        ViewTest::TearDown();
    }
    int shownWindows() const
    {
        int n = 0;
        for (kvScenePreview *w : panel->screen()->windows())
            n += w->isShownOnPage();
        return n;
    }
    QStringList icons() const
    {
        QStringList out;
        for (int b = 0; b < 4; ++b)
            out << panel->iconName(b);
        return out;
    }
    void chooseOnRun(const QStringList &names, int code, const std::function<void()> &whileOpen = {})
    {
        choosertest::chooseOnRun(&run, names, code, whileOpen);
    }
    static QString name(int channel) { return aitest::T(1051) + QString::number(channel + 1); }

    std::unique_ptr<VHDVideoWidget> panel;
    choosertest::ChooserRun run;
};

TEST_F(VideoPanel, it_starts_on_four_windows_with_its_buttons_and_the_ai_mark_disabled)
{
    EXPECT_EQ(icons(), (QStringList{"faceID/layout_1", "faceID/layout_4-on", "faceID/attendance_channel",
                                    "AIScene/aiMarkClose-disable"}));
    const int tips[] = {2740, 2741, 1631, 2746};
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(panel->button(b)->toolTip(), aitest::T(tips[b]));
        EXPECT_EQ(panel->button(b)->size(), QSize(40, 40));
        EXPECT_EQ(panel->button(b)->styleSheet(), ".QPushButton{background-color: #182028; border:none}");
    }
    EXPECT_FALSE(panel->button(3)->isEnabled());
    EXPECT_TRUE(panel->isLayout4());
    panel->setlistChn(rec->channels({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(shownWindows(), 4);
    EXPECT_EQ(rec->session->openChannels(), (QList<int>{0, 1, 2, 3}));

    struct Case {
        kvaiscene::Editions editions;
        const char *colour;
    };
    kvaiscene::Editions light, white, dark, quarn, slate, both;
    light.coral = true;
    white.jade = true;
    dark.graphite = true;
    quarn.quarn = true;
    slate.slate = true; // the slate edition keeps the default buttons
    both.graphite = both.quarn = true; // the first flag that is set wins
    for (const Case &c : {Case{light, "#f0f0f0"}, Case{white, "#ffffff"}, Case{dark, "#282828"},
                          Case{quarn, "#42545D"}, Case{slate, "#182028"}, Case{both, "#282828"}}) {
        kvaiscene::setEditionsOverride(&c.editions);
        VHDVideoWidget other;
        EXPECT_EQ(other.button(2)->styleSheet(),
                  QStringLiteral(".QPushButton{background-color: %1; border:none}").arg(c.colour));
    }
    kvaiscene::setEditionsOverride(nullptr);
}

TEST_F(VideoPanel, a_second_click_on_the_active_layout_pages_and_a_new_list_keeps_the_layout)
{
    panel->setlistChn(rec->channels({0, 1, 2, 3, 4, 5}));
    panel->button(1)->click(); // already four windows: the next four
    EXPECT_EQ(panel->screen()->pageStart(), 4);
    EXPECT_EQ(rec->session->openChannels(), (QList<int>{4, 5}));
    panel->button(0)->click();
    EXPECT_FALSE(panel->isLayout4());
    EXPECT_EQ(icons().mid(0, 2), (QStringList{"faceID/layout_1-on", "faceID/layout_4"}));
    EXPECT_EQ(shownWindows(), 1);
    const int first = panel->screen()->pageStart();
    panel->button(0)->click(); // one window: the next one
    EXPECT_EQ(panel->screen()->pageStart(), first + 1);
    EXPECT_EQ(shownWindows(), 1);

    panel->setlistChn(rec->channels({2, 3}));
    EXPECT_FALSE(panel->isLayout4());
    EXPECT_EQ(shownWindows(), 1);
    EXPECT_EQ(rec->session->openChannels(), QList<int>{2}) << "the first channel on show";
    panel->button(1)->click();
    EXPECT_TRUE(panel->isLayout4());
    EXPECT_EQ(icons().mid(0, 2), (QStringList{"faceID/layout_1", "faceID/layout_4-on"}));
    EXPECT_EQ(rec->session->openChannels(), (QList<int>{2, 3}));
}

TEST_F(VideoPanel, the_chooser_offers_the_device_channels_and_its_choice_is_saved_in_device_order)
{
    panel->button(2)->click();
    EXPECT_EQ(messages, QStringList{aitest::T(621)}) << "no device yet";

    panel->setCurDevice(&rec->device);
    panel->setlistChn(rec->channels({1, 3}));
    QSignalSpy saved(panel.get(), &VHDVideoWidget::saveCurChn);
    chooseOnRun({name(4), name(0)}, 1); // cancelled
    panel->button(2)->click();
    EXPECT_EQ(run.offered, (QStringList{name(0), name(1), name(2), name(3), name(4), name(5)}));
    EXPECT_EQ(run.preticked, (QStringList{name(1), name(3)}));
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(panel->listChn(), rec->channels({1, 3}));
    const QPoint button = panel->button(2)->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(run.position, QPoint(button.x() + 40, button.y()));

    panel->button(0)->click(); // one window
    chooseOnRun({name(4), name(0)}, 0);
    panel->button(2)->click();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.at(0).at(0).value<QList<kvChannelData *>>(), rec->channels({0, 4}));
    EXPECT_EQ(panel->listChn(), rec->channels({0, 4}));
    EXPECT_FALSE(panel->isLayout4());
    EXPECT_EQ(rec->session->openChannels(), QList<int>{0});
}

TEST_F(VideoPanel, a_channel_the_tree_drops_while_the_chooser_is_open_is_not_kept)
{
    panel->setCurDevice(&rec->device);
    panel->setlistChn(rec->channels({2}));
    QSignalSpy saved(panel.get(), &VHDVideoWidget::saveCurChn);
    chooseOnRun({name(2), name(5)}, 0, [this] {
        panel->setlistChn({}); // the page lets go of the node first, as the tree's owners do
        rec->nodes.erase(rec->nodes.begin() + 2);
    });
    panel->button(2)->click();
    ASSERT_EQ(saved.size(), 1);
    const auto chosen = saved.at(0).at(0).value<QList<kvChannelData *>>();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0], rec->nodes.back().get());
    EXPECT_EQ(rec->session->openChannels(), QList<int>{5});
}

TEST_F(VideoPanel, the_ai_mark_follows_the_selected_window_and_switches_its_stream)
{
    KvDevParamWrap wrap;
    wrap.m_bApiDev = true;
    for (int c = 0; c < 6; ++c) {
        auto *info = new ChnStatusInfo;
        info->substream = c != 1;
        wrap.m_chnInfoList << info;
    }
    rec->device.m_paramWrap = &wrap;
    panel->setlistChn(rec->channels({0, 1}));
    kvAISceneScreen *screen = panel->screen();

    screen->setSelectedVideo(screen->windows()[0]);
    EXPECT_FALSE(panel->aiMark());
    EXPECT_EQ(panel->iconName(3), "AIScene/aiMarkClose");
    EXPECT_TRUE(panel->button(3)->isEnabled());
    panel->button(3)->click();
    EXPECT_TRUE(panel->aiMark());
    EXPECT_EQ(panel->iconName(3), "AIScene/aiMarkOpen");
    EXPECT_EQ(screen->windows()[0]->streamType(), "main stream");
    EXPECT_EQ(rec->session->starts.last().type, "main stream");
    panel->button(3)->click();
    EXPECT_FALSE(panel->aiMark());
    EXPECT_EQ(screen->windows()[0]->streamType(), "sub stream");

    // A channel without sub stream plays its main stream; it cannot switch.
    screen->setSelectedVideo(screen->windows()[1]);
    EXPECT_TRUE(panel->aiMark());
    EXPECT_EQ(panel->iconName(3), "AIScene/aiMarkOpen-disable");
    EXPECT_FALSE(panel->button(3)->isEnabled());
    panel->onAiMarkClicked();
    EXPECT_TRUE(panel->aiMark()) << "the window refused: nothing changes";
    EXPECT_EQ(panel->iconName(3), "AIScene/aiMarkOpen-disable");

    screen->setSelectedVideo(nullptr);
    EXPECT_FALSE(panel->aiMark());
    EXPECT_EQ(panel->iconName(3), "AIScene/aiMarkClose-disable");
    EXPECT_FALSE(panel->button(3)->isEnabled());
    panel->onAiMarkClicked(); // nothing selected: nothing happens
    EXPECT_FALSE(panel->aiMark());
}

TEST_F(VideoPanel, the_bottom_panel_pictures_go_and_the_frame_above_stays)
{
    useEnglishTexts();
    VHDVideoWidget shown;
    shown.resize(680, 474);
    shown.setlistChn(rec->channels({0, 1, 2, 3}));
    const QColor line(0x2c, 0x4a, 0x66);
    const QColor panelColour =
        QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("AIScene/paneltopmid"))).toImage().pixelColor(4, 32);
    ASSERT_TRUE(panelColour.isValid());
    QImage with = shown.grab().toImage();
    savePicture(&shown, QStringLiteral("video_panel"));
    shown.setShowBottom(false);
    QImage without = shown.grab().toImage();
    savePicture(&shown, QStringLiteral("video_panel_no_bottom"));
    const int w = 680;
    const int h = 474;
    // The line under the video: 2 px above the 64 px panel, with or without it.
    for (const QImage *img : {&with, &without}) {
        EXPECT_EQ(img->pixelColor(w / 2, h - 66), line);
        EXPECT_EQ(img->pixelColor(w / 2, h - 65), line);
    }
    EXPECT_EQ(with.pixelColor(w / 2, h - 32), panelColour);
    EXPECT_EQ(with.pixelColor(w - 3, h - 32), panelColour) << "the right end";
    EXPECT_NE(without.pixelColor(w / 2, h - 32), panelColour);
    useNumberedTexts();
}

} // namespace
