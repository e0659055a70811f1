// The basic playback page over the shared device tree model: the tree lists
// the channels under their devices (so that they can be checked for
// playback) and the channel filter narrows it by name.
#include "PreviewTreeFixture.h"

#include "kvBaseLineEdit.h"
#include "kvTreeModelProxy.h"
#include "widget_basic_playback.h"

using namespace pvtest;

namespace {

class PlaybackTree : public TreePage {
protected:
    void TearDown() override
    {
        playback.reset();
        TreePage::TearDown();
    }
    bool shown(quint64 channelId) const
    {
        return playback->treeProxy()->mapFromSource(model->getModelIndex(model->getmChannel().value(channelId)))
            .isValid();
    }
    std::unique_ptr<widget_basic_playback> playback;
};

TEST_F(PlaybackTree, channels_are_listed_and_the_filter_narrows_them_by_name)
{
    playback = std::make_unique<widget_basic_playback>(nullptr, 4);
    for (quint64 id : {101, 104, 201, 202})
        EXPECT_TRUE(shown(id)) << id;
    playback->channelFilter()->setText(QStringLiteral("b2"));
    EXPECT_TRUE(shown(202));
    EXPECT_FALSE(shown(101));
    EXPECT_FALSE(shown(201));
    EXPECT_EQ(playback->treeProxy()->regExp().patternSyntax(), QRegExp::FixedString);
    playback->channelFilter()->setText(QStringLiteral("A1")); // case-insensitive, fixed text
    EXPECT_TRUE(shown(101));
    EXPECT_FALSE(shown(202));
    playback->channelFilter()->clear();
    EXPECT_TRUE(shown(202) && shown(101));
}

} // namespace
