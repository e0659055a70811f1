// Channels dropped on a picture map over a real device tree: the channel
// counts as placed only once its hot spot is stored, is placed once, and is
// free again when its hot spot is deleted.
#include "EmapTestSupport.h"

#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvEMapsModel.h"
#include "KvEditEmapWidget.h"
#include "KvEmapCanvasParts.h"
#include "KvEmapTreeView.h"
#include "tree_fixture.h"

#include <QDropEvent>
#include <QImage>
#include <QStandardItemModel>
#include <QMimeData>
#include <QSignalSpy>
#include <memory>

namespace {

using Canvas = emaptest::DropCanvas;


class EmapChannels : public emaptest::Fixture
{
protected:
    void SetUp() override
    {
        emaptest::Fixture::SetUp();
        qRegisterMetaType<DeviceIteminfo *>();
        kvTreeEnv::install(&env);
        env.addDevice(1, 10, QStringLiteral("NVR-A"));
        env.online << 1;
        env.storedGroups = {treetest::groupRow(1, QStringLiteral("Devices"), 0),
                            treetest::groupRow(10, QStringLiteral("NVR-A"), 1)};
        for (quint64 i = 0; i < 2; ++i)
            env.storedChannels.append(treetest::channelRow(101 + i, QStringLiteral("A%1").arg(i + 1), 10, 1, i));
        tree = std::make_unique<kvTreeModel>();
        tree->InitData(nullptr);
        tree->copyGroupData(true);
        tree->copyChannelData();
        tree->initModel();
        maps = std::make_unique<KvEMapsModel>();
        maps->setTreeModel(tree.get());
        map = new KvEmap(QStringLiteral("floor"), emapDir() + QStringLiteral("/floor.png"), maps->getRootItemEmap());
        map->setItemType(KvEmap::PictureMap);
        QDir().mkpath(emapDir());
        QImage img(840, 720, QImage::Format_RGB32);
        img.fill(Qt::white);
        ASSERT_TRUE(img.save(map->path));
        ASSERT_TRUE(maps->addEmap(map));
    }
    void TearDown() override
    {
        maps.reset();
        tree.reset();
        kvTreeEnv::install(nullptr);
        emaptest::Fixture::TearDown();
    }
    std::unique_ptr<Canvas> canvas()
    {
        auto c = std::make_unique<Canvas>(true, maps.get(), tree.get());
        c->source = &view;
        c->resize(840, 720);
        c->show();
        c->init(map, 840, 720);
        return c;
    }
    kvChannelData *channel(quint64 id) { return tree->getChForID(id, kvTreeModel::EveryChannel); }

    treetest::FakeEnv env;
    std::unique_ptr<kvTreeModel> tree;
    std::unique_ptr<KvEMapsModel> maps;
    KvEmap *map = nullptr;
    QStandardItemModel viewModel{1, 1};
    KvEmapTreeView view;
};

TEST_F(EmapChannels, a_channel_is_placed_once_and_only_after_its_hot_spot_is_stored)
{
    view.setModel(&viewModel);
    ASSERT_TRUE(view.currentIndex().isValid());
    ASSERT_TRUE(channel(101));
    // The on-map icon variants the device tree asks for (statuses 9 and 10).
    auto placedVariant = [this] {
        env.statusIconAsks.clear();
        channel(101)->icon(kvTree::EmapIconRole);
        return !env.statusIconAsks.isEmpty() && env.statusIconAsks.last().first >= 9;
    };
    EXPECT_FALSE(placedVariant());
    auto c = canvas();
    c->dropChannel(101, QPoint(420, 360));
    ASSERT_EQ(c->objectWidgets().size(), 1);
    EXPECT_TRUE(channel(101)->isOnMap());
    EXPECT_TRUE(maps->isExistChannel(101));
    EXPECT_EQ(c->objectWidgets()[0]->getEmapObject()->Name, "A1");
    EXPECT_TRUE(placedVariant());
    EXPECT_EQ(base("SELECT ChannelID || ':' || CoordinateX || ':' || CoordinateY FROM TEmapObject"),
              QStringList{"101:105.0:90.0"});
    // Placed already: a second drop adds nothing.
    c->dropChannel(101, QPoint(100, 100));
    EXPECT_EQ(c->objectWidgets().size(), 1);

    // A hot spot that cannot be stored leaves the channel free.
    base("ALTER TABLE TEmapObject RENAME TO TEmapObjectAway");
    c->dropChannel(102, QPoint(200, 200));
    EXPECT_FALSE(channel(102)->isOnMap());
    EXPECT_FALSE(maps->isExistChannel(102));
    EXPECT_EQ(c->objectWidgets().size(), 1);
    base("ALTER TABLE TEmapObjectAway RENAME TO TEmapObject");

    // Deleting the hot spot frees the channel and its row.
    c->objectWidgets()[0]->mousePress();
    emit c->objectWidgets()[0]->eMapObjectPress();
    ASSERT_EQ(c->selectedWidget(), c->objectWidgets()[0]);
    kvwidgets::setDialogRunner([](Dialog_Base *) { return int(ResultConfirmed); });
    c->deleteEmapObject();
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_TRUE(c->objectWidgets().isEmpty());
    EXPECT_FALSE(channel(101)->isOnMap());
    EXPECT_FALSE(placedVariant());
    EXPECT_FALSE(maps->isExistChannel(101));
    EXPECT_EQ(base("SELECT count(*) FROM TEmapObject"), QStringList{"0"});
}

// A hot spot whose row the base refuses to delete is still on the map: its
// widget stays shown and selected (hidden, it would read as deleted until the
// map is opened again), the channel stays placed and nothing is announced.
// Once the base lets the row go, the same question deletes it.
TEST_F(EmapChannels, a_hot_spot_whose_row_is_not_deleted_stays_shown_and_placed)
{
    view.setModel(&viewModel);
    auto c = canvas();
    c->dropChannel(101, QPoint(420, 360));
    ASSERT_EQ(c->objectWidgets().size(), 1);
    Widget_emap_Object *w = c->objectWidgets()[0];
    emit w->eMapObjectPress();
    ASSERT_EQ(c->selectedWidget(), w);
    ASSERT_EQ(base("CREATE TRIGGER keep_objects BEFORE DELETE ON TEmapObject "
                   "BEGIN SELECT RAISE(ABORT, 'kept'); END"),
              QStringList());
    QSignalSpy announced(maps.get(), &KvEMapsModel::updateEmapobjSig);
    QSignalSpy buttons(c.get(), &KvEditEmapWidget::showEditEmapObjectButton);
    kvwidgets::setDialogRunner([](Dialog_Base *) { return int(ResultConfirmed); });
    c->deleteEmapObject();
    EXPECT_EQ(c->objectWidgets(), QList<Widget_emap_Object *>{w});
    EXPECT_EQ(c->selectedWidget(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->parentWidget(), c.get());
    EXPECT_TRUE(channel(101)->isOnMap());
    EXPECT_TRUE(maps->isExistChannel(101));
    EXPECT_EQ(base("SELECT ChannelID FROM TEmapObject"), QStringList{"101"});
    EXPECT_EQ(announced.count(), 0);
    EXPECT_EQ(buttons.count(), 0);

    ASSERT_EQ(base("DROP TRIGGER keep_objects"), QStringList());
    c->deleteEmapObject();
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_TRUE(c->objectWidgets().isEmpty());
    EXPECT_EQ(c->selectedWidget(), nullptr);
    EXPECT_FALSE(channel(101)->isOnMap());
    EXPECT_EQ(base("SELECT count(*) FROM TEmapObject"), QStringList{"0"});
    EXPECT_EQ(announced.count(), 1);
    ASSERT_EQ(buttons.count(), 1);
    EXPECT_EQ(buttons.at(0).at(0).toBool(), true);
    EXPECT_EQ(buttons.at(0).at(1).toInt(), -1);
}

// Removing a hot spot takes its channel out of the channel lookup and frees
// the channel, also when a second hot spot of that channel lies on another
// map (whichever of the two is removed). A hot spot whose channel has left
// the device tree leaves the lookup too, so that the lookup never hands out
// a removed object (the caller frees it).
TEST_F(EmapChannels, removing_a_hot_spot_takes_its_channel_out_of_the_lookup)
{
    auto *second = new KvEmap(QStringLiteral("yard"), emapDir() + QStringLiteral("/yard.png"), maps->getRootItemEmap());
    second->setItemType(KvEmap::PictureMap);
    ASSERT_TRUE(maps->addEmap(second));
    struct Case {
        const char *name;
        quint64 channelId;
        bool removeFirst; // the first stored of two hot spots; else the one stored last
    };
    const Case cases[] = {
        {"earlier_of_two_hot_spots", 101, true},
        {"later_of_two_hot_spots", 101, false},
        {"channel_no_longer_in_the_tree", 999, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KvEmapObject *first = emaptest::Fixture::hotSpot(map->getID(), c.channelId);
        KvEmapObject *last = emaptest::Fixture::hotSpot(second->getID(), c.channelId);
        ASSERT_TRUE(maps->addemapObject(first));
        ASSERT_TRUE(maps->addemapObject(last));
        if (kvChannelData *ch = channel(c.channelId))
            ch->setOnMap(true);
        ASSERT_EQ(maps->getEmapObjBychID(c.channelId), last);
        KvEmapObject *removed = c.removeFirst ? first : last;
        KvEmapObject *kept = c.removeFirst ? last : first;
        ASSERT_TRUE(maps->removeemapObject(removed));
        EXPECT_FALSE(maps->isExistChannel(c.channelId));
        EXPECT_EQ(maps->getEmapObjBychID(c.channelId), nullptr);
        EXPECT_EQ(maps->getEmapByChID(c.channelId), nullptr);
        if (kvChannelData *ch = channel(c.channelId))
            EXPECT_FALSE(ch->isOnMap());
        EXPECT_FALSE(maps->getEmapObjectByEmapID(removed->EmapID).contains(removed));
        EXPECT_TRUE(maps->getEmapObjectByEmapID(kept->EmapID).contains(kept));
        EXPECT_EQ(base(QStringLiteral("SELECT count(*) FROM TEmapObject WHERE ID = %1").arg(removed->ID)),
                  QStringList{"0"});
        delete removed;
        ASSERT_TRUE(maps->removeemapObject(kept));
        delete kept;
    }
    EXPECT_EQ(base("SELECT count(*) FROM TEmapObject"), QStringList{"0"});
}

} // namespace
