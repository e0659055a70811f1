// The basic playback page over the shared device tree model: the tree lists
// the channels under their devices (so that they can be checked for
// playback) and the channel filter narrows it by name.
#include "PreviewTreeFixture.h"

#include "KvLineEditFades.h"

#include "kvBaseLineEdit.h"
#include "kvTreeModelProxy.h"
#include "widget_basic_playback.h"
#include "KvTreeView.h"
#include "kvItemData.h"
#include "kvPlayVideoBackupWidget.h"
#include "Widget_Playback_Smart.h"

using namespace pvtest;

namespace {

class PlaybackTree : public TreePage {
protected:
    void TearDown() override
    {
        if (playback)
            kvtest::settleClearButtonFades(playback.get());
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

// The backup page lists the same tree for its own check boxes: the filter
// narrows it, a double click opens or closes a device but not a channel,
// and the channels checked for backup are the ones its search asks for.
TEST_F(PlaybackTree, backup_page_tree_filters_folds_and_gives_the_backup_checked_channels)
{
    kvPlayVideoBackupWidget backup;
    ASSERT_NE(backup.treeView(), nullptr);
    auto *proxy = qobject_cast<kvTreeModelProxy *>(backup.treeView()->model());
    ASSERT_NE(proxy, nullptr);
    auto visible = [&](quint64 id) {
        return proxy->mapFromSource(model->getModelIndex(model->getmChannel().value(id))).isValid();
    };
    EXPECT_TRUE(visible(101) && visible(202));
    backup.filter()->setText(QStringLiteral("b2"));
    EXPECT_TRUE(visible(202));
    EXPECT_FALSE(visible(101));
    backup.filter()->clear();

    const QModelIndex channel = proxy->mapFromSource(model->getModelIndex(model->getmChannel().value(101)));
    const QModelIndex device = channel.parent();
    ASSERT_TRUE(device.isValid());
    ASSERT_TRUE(backup.treeView()->isExpanded(device));
    backup.onTreeViewDoubleClicked(channel);
    EXPECT_TRUE(backup.treeView()->isExpanded(device));
    backup.onTreeViewDoubleClicked(device);
    EXPECT_FALSE(backup.treeView()->isExpanded(device));
    backup.onTreeViewDoubleClicked(device);
    EXPECT_TRUE(backup.treeView()->isExpanded(device));
    backup.onTreeViewDoubleClicked(QModelIndex()); // nothing

    model->getmChannel().value(202)->setCheckState(kvTree::BackupPlaybackRole, 2);
    QList<kvChannelData *> checked;
    model->getBackupChList(checked);
    EXPECT_EQ(checked, QList<kvChannelData *>{model->getmChannel().value(202)});
    model->getmChannel().value(202)->setCheckState(kvTree::BackupPlaybackRole, 0);
    backup.resize(1243, 765);
    backup.show();
    backup.grab().save(kvtest::pictureDir() + QStringLiteral("/playback_backup_tree_pane.png"));
    kvtest::settleClearButtonFades(&backup);
}

// The smart page's tree has the same filter; a double click on a device row
// (through the tree) opens or closes it, one on a channel does nothing.
TEST_F(PlaybackTree, smart_page_tree_filters_and_folds_devices)
{
    Widget_Playback_Smart smart;
    auto *proxy = qobject_cast<kvTreeModelProxy *>(smart.treeView()->model());
    ASSERT_NE(proxy, nullptr);
    auto visible = [&](quint64 id) {
        return proxy->mapFromSource(model->getModelIndex(model->getmChannel().value(id))).isValid();
    };
    EXPECT_TRUE(visible(101) && visible(202));
    EXPECT_EQ(smart.filterField()->placeholderText(), LoadStringFromID(475));
    smart.filterField()->setText(QStringLiteral("b2"));
    EXPECT_TRUE(visible(202));
    EXPECT_FALSE(visible(101));
    smart.filterField()->clear();
    EXPECT_TRUE(visible(101));

    const QModelIndex channel = proxy->mapFromSource(model->getModelIndex(model->getmChannel().value(101)));
    const QModelIndex device = channel.parent();
    ASSERT_TRUE(device.isValid());
    ASSERT_TRUE(smart.treeView()->isExpanded(device));
    emit smart.treeView()->doubleClicked(channel);
    EXPECT_TRUE(smart.treeView()->isExpanded(device));
    emit smart.treeView()->doubleClicked(device);
    EXPECT_FALSE(smart.treeView()->isExpanded(device));
    emit smart.treeView()->doubleClicked(device);
    EXPECT_TRUE(smart.treeView()->isExpanded(device));
    kvtest::settleClearButtonFades(&smart);
}

} // namespace
