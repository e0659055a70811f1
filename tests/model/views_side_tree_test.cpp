// The side-panel device tree view of the playback, analysis and rights pages
// over the real tree model and its proxy: the hovered row and its group state
// reach the model (the delegates draw the login buttons from them), and the
// ticked channels are added to the current group without the ones it holds.
#include "KvTreeView.h"
#include "views_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

namespace {

class SideTreeTest : public ProxyViewFixture<KvTreeView> {
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        buildView(true); // as the playback pages build their channel trees
        showView();
    }
    void TearDown() override
    {
        KvTreeView::setChannelWriter(nullptr);
        ProxyViewFixture::TearDown();
    }
    // The channel-adding tree's source channels of the Lobby NVR (two).
    QList<kvChannelData *> lobbySources()
    {
        KvDeviceRecord record = m_env.m_devices.value(501)->stored();
        record.m_channelNum = 2;
        m_env.m_devices.value(501)->setStored(record);
        m_model->initDeviceModel();
        QList<kvChannelData *> out;
        for (kvChannelData *c : m_model->deviceChannels())
            if (c->getDeviceID() == 501)
                out << c;
        return out;
    }
    void hover(kvItemData *node)
    {
        QMouseEvent move(QEvent::MouseMove, centre(node), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &move);
    }
    QVariant hoverState(kvItemData *node) const
    {
        const QModelIndex i = m_model->getModelIndex(node);
        return i == m_model->listHoverRow() ? i.data(kvTree::ListHoverIntRole) : QVariant();
    }

};

struct HoverCase {
    const char *name;
    int node; // 0 Lobby NVR (online), 1 Yard Camera (offline), 2 channel Door, 3 custom group Floor 1
    int state;
};

class SideTreeHover : public SideTreeTest, public ::testing::WithParamInterface<HoverCase> {};

TEST_P(SideTreeHover, hovered_row_and_its_group_state_reach_the_model)
{
    kvItemData *nodes[] = {m_lobby, m_yard, m_door, m_floor1};
    kvItemData *node = nodes[GetParam().node];
    if (node == m_floor1)
        showCustomGroups();
    ASSERT_TRUE(at(node).isValid());
    hover(node);
    EXPECT_EQ(m_model->listHoverRow(), m_model->getModelIndex(node));
    EXPECT_EQ(hoverState(node), QVariant(GetParam().state));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_view.get(), &leave);
    EXPECT_FALSE(m_model->listHoverRow().isValid()) << "no row keeps a hover button";
}

const HoverCase kHoverCases[] = {
    {"online_device_group", 0, 0},
    {"offline_device_group", 1, 1},
    {"channel", 2, -1},
    {"custom_group", 3, -1},
};

INSTANTIATE_TEST_SUITE_P(Rows, SideTreeHover, ::testing::ValuesIn(kHoverCases),
                         [](const ::testing::TestParamInfo<HoverCase> &info) { return info.param.name; });

TEST_F(SideTreeTest, moving_to_another_row_moves_the_hover)
{
    hover(m_yard);
    hover(m_lobby);
    EXPECT_EQ(m_model->listHoverRow(), m_model->getModelIndex(m_lobby));
    EXPECT_EQ(hoverState(m_lobby), QVariant(0));
    EXPECT_FALSE(hoverState(m_yard).isValid());
}

TEST_F(SideTreeTest, ticked_channels_go_to_the_current_group_without_the_ones_it_holds)
{
    KvTreeView::PendingChannels written;
    QObject *writtenTo = nullptr;
    int writes = 0;
    KvTreeView::setChannelWriter([&](const KvTreeView::PendingChannels &p, QObject *receiver) {
        written = p;
        writtenTo = receiver;
        ++writes;
    });
    // Floor 1 holds channel 0 of the Lobby NVR already; both are ticked.
    const QList<kvChannelData *> sources = lobbySources();
    ASSERT_EQ(sources.size(), 2);
    for (kvChannelData *c : sources)
        ASSERT_TRUE(m_model->setData(m_model->getModelIndex(c), int(Qt::Checked), kvTree::PlaybackRole));
    showCustomGroups();
    m_view->setCurrentIndex(at(m_floor1));
    QSignalSpy wait(m_view.get(), &KvTreeView::StartWaitForDialg);
    QObject receiver;
    m_view->addChildChannels(&receiver);

    ASSERT_EQ(writes, 1);
    EXPECT_EQ(writtenTo, &receiver);
    EXPECT_EQ(written.groupId, 20);
    EXPECT_EQ(written.groupName, QStringLiteral("Floor 1"));
    ASSERT_EQ(written.channels.size(), 1);
    EXPECT_EQ(written.channels.first().deviceId, 501);
    EXPECT_EQ(written.channels.first().channelNo, 1);
    EXPECT_EQ(written.channels.first().name, sources[1]->itemName());
    EXPECT_EQ(wait.count(), 1);
    for (kvChannelData *c : sources)
        EXPECT_EQ(c->checkState(kvTree::PlaybackRole), 0);
}

TEST_F(SideTreeTest, only_channels_the_group_holds_already_writes_nothing)
{
    int writes = 0;
    KvTreeView::setChannelWriter([&](const KvTreeView::PendingChannels &, QObject *) { ++writes; });
    const QList<kvChannelData *> sources = lobbySources();
    ASSERT_EQ(sources.size(), 2);
    ASSERT_TRUE(m_model->setData(m_model->getModelIndex(sources[0]), int(Qt::Checked), kvTree::PlaybackRole));
    showCustomGroups();
    m_view->setCurrentIndex(at(m_floor1));
    QSignalSpy wait(m_view.get(), &KvTreeView::StartWaitForDialg);
    m_view->addChildChannels(nullptr);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(wait.count(), 0);
    EXPECT_EQ(sources[0]->checkState(kvTree::PlaybackRole), 0) << "the tick is reset all the same";
}

} // namespace
