// Devices deleted on the device page and channels deleted in the device
// table take their hot spots off every map: off the map the e-map page shows
// (its editor drops the object) and off the maps it does not show (through the
// maps model and the database). The registry holds the real device tree and
// device model, as in the client.
#include "EmapTestSupport.h"
#include "EmapPageSupport.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvEmapObjectDialog.h"
#include "DeviceIteminfo.h"
#include "KvPlainDeviceHooks.h"
#include "KvEMapsModel.h"
#include "KvEditEmapWidget.h"
#include "KvEmapCanvasParts.h"
#include "KvEmapPage.h"
#include "KvEmapServices.h"
#include "KvEmapTreeModel.h"
#include "KvEquipmentModel.h"
#include "KvBaseToolBox.h"
#include "KvClientStyleSheet.h"
#include "KvEmapTreeView.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Model_ServiceLocator.h"
#include "KvControlEditions.h"
#include "kvCustomTreeWidget.h"
#include "kvDevTableModel.h"
#include "kvTreeModelProxy.h"
#include "tree_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>
#include <memory>

namespace {

// Tree: 1 "Devices" (and the empty custom root 2): 10 "NVR-A" (device 1, channels 101, 102), 11 "NVR-B" (device 2, 201, 202).
class EmapPageChannels : public emaptest::Fixture
{
protected:
    void SetUp() override
    {
        emaptest::Fixture::SetUp();
        emaptest::loadThemeAndTexts();
        qRegisterMetaType<DeviceIteminfo *>();
        Model_ServiceLocator::kv_nLoginType = 0;
        kvTreeEnv::install(&env);
        // The searchable trees filter through the device tree's proxy, as the client's start-up installs it.
        kvTreeModelProxy::installForTreeWidgets();
        env.addDevice(1, 10, QStringLiteral("NVR-A"));
        env.addDevice(2, 11, QStringLiteral("NVR-B"));
        using treetest::channelRow;
        using treetest::groupRow;
        // Both roots, as every stored tree has them: the tree lays out its groups only then.
        env.storedGroups = {groupRow(1, QStringLiteral("Devices"), 0), groupRow(2, QStringLiteral("Custom"), 0, 10),
                            groupRow(10, QStringLiteral("NVR-A"), 1), groupRow(11, QStringLiteral("NVR-B"), 1)};
        env.storedChannels = {channelRow(101, QStringLiteral("A1"), 10, 1, 0),
                              channelRow(102, QStringLiteral("A2"), 10, 1, 1),
                              channelRow(201, QStringLiteral("B1"), 11, 2, 0),
                              channelRow(202, QStringLiteral("B2"), 11, 2, 1)};
        Model_ServiceLocator::setDeviceModelHooks(&hooks);
        Model_ServiceLocator::setTreeModelMaker([](QObject *parent) {
            auto *m = new kvTreeModel(parent);
            return Model_ServiceLocator::TreeModelParts{m, m, m};
        });
        services = std::make_unique<Model_ServiceLocator>();
        services->createServices();
        tree = Model_ServiceLocator::getGroupModel();
        devices = Model_ServiceLocator::getDevicesModel();
        ASSERT_TRUE(tree && devices);
        tree->InitData(nullptr);
        tree->copyGroupData(true);
        tree->copyChannelData();
        tree->initModel();
        for (quint64 id : {1, 2})
            devices->addDeviceInfo(env.deviceById(id), false);

        maps = kvemap::installServices(nullptr);
        ASSERT_TRUE(maps);
        maps->getRootItemEmap();
        mapTree = Model_ServiceLocator::getEmapTreemodel();
        ASSERT_TRUE(mapTree);
        hall = addMap(QStringLiteral("Hall"));
        yard = addMap(QStringLiteral("Yard"));
        ASSERT_TRUE(hall && yard);
        // Hall: A1 and B1; Yard (not shown): A2 and B2.
        place(hall, 101);
        place(hall, 201);
        place(yard, 102);
        place(yard, 202);
    }
    void TearDown() override
    {
        // The registry's maps stay for the program; this test's maps go.
        for (KvEmap *m : {hall, yard})
            if (m)
                mapTree->updateTree(m, KvEmapTreeModel::TREE_DELETE, false, nullptr);
        for (quint64 id : {1, 2})
            if (DeviceIteminfo *d = env.deviceById(id))
                devices->deleteDeviceInfo(-1, nullptr, d);
        services.reset();
        Model_ServiceLocator::setTreeModelMaker(nullptr);
        Model_ServiceLocator::setDeviceModelHooks(nullptr);
        kvTreeEnv::install(nullptr);
        kvCustomTreeWidget::setProxyFactory({});
        kvSetControlEditionsOverride(nullptr);
        emaptest::Fixture::TearDown();
    }
    KvEmap *addMap(const QString &name)
    {
        QDir().mkpath(emapDir());
        const QString path = emapDir() + QLatin1Char('/') + name + QStringLiteral(".png");
        QImage img(800, 600, QImage::Format_RGB32);
        img.fill(QColor(230, 235, 240));
        if (!img.save(path))
            return nullptr;
        auto *m = new KvEmap(name, path);
        m->setItemType(KvEmap::PictureMap);
        if (!mapTree->updateTree(m, KvEmapTreeModel::TREE_ADD, false, nullptr)) {
            delete m;
            return nullptr;
        }
        return m;
    }
    void place(KvEmap *m, quint64 channelId)
    {
        KvEmapObject *spot = hotSpot(m->getID(), channelId, 40 + (channelId / 100) * 60, 40 + (channelId % 100) * 40);
        spot->setParent(maps);
        ASSERT_TRUE(maps->addemapObject(spot));
    }
    static QStringList storedSpots()
    {
        return base(QStringLiteral("SELECT EmapID || ':' || ChannelID FROM TEmapObject ORDER BY ChannelID"));
    }
    QStringList spot(KvEmap *m, quint64 channelId) const
    {
        return {QStringLiteral("%1:%2").arg(m->getID()).arg(channelId)};
    }
    // The page shown with the hall map (channels 101 and 201) open.
    void openHall(KvEmapPage &page)
    {
        page.resize(1200, 800);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, kvtest::deadlineMs(5000)));
        page.openSelEmap(hall);
        ASSERT_EQ(page.pictureEditor()->currentMap(), hall);
        ASSERT_EQ(shownChannels(page), (QList<quint64>{101, 201}));
    }
    QList<quint64> shownChannels(KvEmapPage &page) const
    {
        QList<quint64> ids;
        for (Widget_emap_Object *w : page.pictureEditor()->objectWidgets())
            ids << w->getEmapObject()->ChannelID;
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    treetest::FakeEnv env;
    kvtest::PlainDeviceHooks hooks;
    std::unique_ptr<Model_ServiceLocator> services;
    kvTreeModel *tree = nullptr;
    KvEquipmentModel *devices = nullptr;
    KvEMapsModel *maps = nullptr;
    KvEmapTreeModel *mapTree = nullptr;
    KvEmap *hall = nullptr;
    KvEmap *yard = nullptr;
};

} // namespace

TEST_F(EmapPageChannels, deleted_devices_and_table_channels_leave_shown_and_hidden_maps)
{
    KvEmapPage page;
    ASSERT_NO_FATAL_FAILURE(openHall(page));
    page.grab().save(kvtest::pictureDir() + QStringLiteral("/emap_page_two_devices_placed.png"));
    ASSERT_EQ(storedSpots(), spot(hall, 101) + spot(yard, 102) + spot(hall, 201) + spot(yard, 202));

    // The device page deletes NVR-A: its channels' hot spots leave both maps.
    ASSERT_TRUE(devices->deleteDeviceInfo(-1, nullptr, env.deviceById(1)));
    EXPECT_EQ(shownChannels(page), QList<quint64>{201});
    EXPECT_EQ(maps->getEmapObjBychID(101), nullptr);
    EXPECT_EQ(maps->getEmapObjBychID(102), nullptr);
    EXPECT_EQ(storedSpots(), spot(hall, 201) + spot(yard, 202));
    page.grab().save(kvtest::pictureDir() + QStringLiteral("/emap_page_device_deleted.png"));

    // The device table deletes the checked channel B2 only: it leaves the map not shown.
    kvDevTableModel *table = kvDevTableModel::getDevTableModel();
    ASSERT_TRUE(table);
    kvChannelData *b1 = tree->getChForID(201, kvTreeModel::EveryChannel);
    kvChannelData *b2 = tree->getChForID(202, kvTreeModel::EveryChannel);
    ASSERT_TRUE(b1 && b2);
    table->updataChannelInfo({b1, b2});
    b2->setTableCheckState(Qt::Checked);
    ASSERT_TRUE(table->deleteChannelsInfo(nullptr));
    EXPECT_EQ(maps->getEmapObjBychID(202), nullptr);
    EXPECT_NE(maps->getEmapObjBychID(201), nullptr);
    EXPECT_EQ(shownChannels(page), QList<quint64>{201});
    EXPECT_EQ(storedSpots(), spot(hall, 201));

    // Then B1, on the map the page shows: its editor drops the object.
    b1->setTableCheckState(Qt::Checked);
    ASSERT_TRUE(table->deleteChannelsInfo(nullptr));
    EXPECT_TRUE(shownChannels(page).isEmpty());
    EXPECT_EQ(maps->getEmapObjBychID(201), nullptr);
    EXPECT_TRUE(storedSpots().isEmpty());
    table->updataChannelInfo({});
}

TEST_F(EmapPageChannels, device_tree_lists_the_channels_in_names_readable_on_the_client_dark_style)
{
    const kvtest::ClientStyleSheet style;
    ASSERT_TRUE(style.ok());
    KvEmapPage page;
    page.resize(1200, 800);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, kvtest::deadlineMs(5000)));
    auto *box = page.findChild<KvBaseToolBox *>();
    ASSERT_NE(box, nullptr);
    box->openItem(1); // the devices
    KvEmapTreeView *view = page.deviceTree();
    view->expandAll();
    view->clearSelection();
    QTest::qWait(500); // the tree animates its opening
    ASSERT_TRUE(view->isVisible());
    page.grab().save(kvtest::pictureDir() + QStringLiteral("/emap_page_devices_client_style.png"));
    // The brightest pixel of each top row's name, right of its icon: light on
    // the dark tree, not the tree model's black node colour.
    const QImage shot = view->viewport()->grab().toImage();
    int rows = 0;
    for (QModelIndex index = view->model()->index(0, 0); index.isValid() && rows < 3;
         index = view->indexBelow(index), ++rows) {
        const QRect name = view->visualRect(index).adjusted(view->iconSize().width(), 1, 0, -1);
        EXPECT_GE(kvtest::brightestGray(shot, name), 160) << index.data().toString().toStdString();
    }
    EXPECT_GE(rows, 3);
    // The channels are there to be dragged onto a map.
    QStringList names;
    for (QModelIndex index = view->model()->index(0, 0); index.isValid(); index = view->indexBelow(index))
        names << index.data().toString();
    EXPECT_EQ(names, (QStringList{"Devices", "NVR-A", "A1", "A2", "NVR-B", "B1", "B2"}));
}

TEST_F(EmapPageChannels, a_pressed_hot_spot_and_a_double_clicked_channel_find_each_other)
{
    KvEmapPage page;
    page.resize(1200, 800);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, kvtest::deadlineMs(5000)));
    page.openSelEmap(hall);
    // Pressing a channel's hot spot opens the device tree on that channel.
    page.pressObjectResponse(KvEmapObject::HotSpot, 201);
    KvEmapTreeView *view = page.deviceTree();
    ASSERT_TRUE(view->currentIndex().isValid());
    EXPECT_EQ(view->currentIndex().data().toString(), "B1");
    EXPECT_TRUE(view->isExpanded(view->currentIndex().parent()));
    // Double-clicking a channel of the tree shows the map that holds it.
    QModelIndex b2;
    for (QModelIndex i = view->model()->index(0, 0); i.isValid(); i = view->indexBelow(i))
        if (i.data().toString() == QLatin1String("B2"))
            b2 = i;
    ASSERT_TRUE(b2.isValid());
    emit view->doubleClicked(b2);
    EXPECT_EQ(page.pictureEditor()->currentMap(), yard);
}

// The device tree is the client's searchable tree: the edition that opens
// trees fully opens it on the e-map page too, the others leave it closed.
TEST_F(EmapPageChannels, the_device_tree_opens_fully_in_the_edition_that_opens_trees)
{
    for (const bool tolva : {false, true}) {
        SCOPED_TRACE(tolva ? "opening edition" : "other editions");
        KvControlEditions editions;
        editions.tolva = tolva;
        kvSetControlEditionsOverride(&editions);
        KvEmapPage page;
        page.resize(1200, 800);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, kvtest::deadlineMs(5000)));
        ASSERT_NE(page.deviceTreeWidget(), nullptr);
        EXPECT_EQ(page.deviceTreeWidget()->filterKind(), 1);
        KvEmapTreeView *view = page.deviceTree();
        ASSERT_EQ(view, page.deviceTreeWidget()->getEmapDevTreeView());
        EXPECT_EQ(view->model(), page.deviceTreeWidget()->proxy());
        const QModelIndex root = view->model()->index(0, 0);
        ASSERT_TRUE(root.isValid());
        ASSERT_EQ(view->model()->rowCount(root), 2);
        for (const QModelIndex &group : {root, view->model()->index(0, 0, root), view->model()->index(1, 0, root)})
            EXPECT_EQ(view->isExpanded(group), tolva) << group.data().toString().toStdString();
        if (tolva) {
            auto *box = page.findChild<KvBaseToolBox *>();
            ASSERT_NE(box, nullptr);
            box->openItem(1);
            QTest::qWait(300); // the tool box animates its opening
            page.grab().save(kvtest::pictureDir() + QStringLiteral("/emap_page_devices_opened_edition.png"));
        }
    }
}

// The page's clear-alarms button puts out the alarm lights of every object of
// the picture map: every label empty, hidden and still, every blink stopped.
TEST_F(EmapPageChannels, the_clear_alarms_button_puts_out_the_lights_of_every_object)
{
    const kvtest::ClientStyleSheet style;
    ASSERT_TRUE(style.ok());
    KvEmapPage page;
    ASSERT_NO_FATAL_FAILURE(openHall(page));
    KvEditEmapWidget *canvas = page.pictureEditor();
    canvas->AlarmAnimation(KvEmapAlarm{0, true}, 101);  // motion
    canvas->AlarmAnimation(KvEmapAlarm{8, true}, 201);  // PIR
    canvas->AlarmAnimation(KvEmapAlarm{18, true}, 201); // an intelligent alarm
    for (Widget_emap_Object *w : canvas->objectWidgets()) {
        const QList<int> lit = w->getEmapObject()->ChannelID == 101 ? QList<int>{0} : QList<int>{8, 18};
        for (int type : lit) {
            ASSERT_TRUE(w->labelForType(type)->isVisible()) << type;
            ASSERT_TRUE(w->labelForType(type)->isFlickering()) << type;
        }
    }
    page.grab().save(kvtest::pictureDir() + QStringLiteral("/emap_page_alarms_lit.png"));

    QPushButton *clear = page.clearAlarmsButton();
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->text(), LoadStringFromID(KvEmapPage::kClearAlarmsText));
    EXPECT_GE(clear->width(), clear->fontMetrics().horizontalAdvance(clear->text()));
    EXPECT_EQ(clear->parentWidget(), page.createButton()->parentWidget());
    clear->click();
    for (Widget_emap_Object *w : canvas->objectWidgets()) {
        SCOPED_TRACE(w->getEmapObject()->ChannelID);
        EXPECT_FALSE(w->flickerTimer()->isActive());
        for (KvLabelForAlarm *l : w->alarmLabels()) {
            EXPECT_FALSE(l->isVisible()) << l->objectName().toStdString();
            EXPECT_FALSE(l->isFlickering()) << l->objectName().toStdString();
            EXPECT_TRUE(!l->pixmap() || l->pixmap()->isNull()) << l->objectName().toStdString();
        }
    }
    page.grab().save(kvtest::pictureDir() + QStringLiteral("/emap_page_alarms_cleared.png"));
}

// A device that logs in with fewer channels takes their hot spots off the map
// at once, also while the operator has the object's modify dialog or delete
// question open: when the dialog ends there is nothing left to touch.
TEST_F(EmapPageChannels, an_object_that_leaves_the_map_while_its_dialog_is_open_is_left_alone)
{
    KvEmapPage page;
    ASSERT_NO_FATAL_FAILURE(openHall(page));
    KvEditEmapWidget *canvas = page.pictureEditor();
    QSignalSpy announced(maps, &KvEMapsModel::updateEmapobjSig);
    struct Case {
        quint64 channel;
        bool modify;
        int result;
    };
    const Case cases[] = {{201, true, int(ResultCancelled)}, {101, true, int(ResultConfirmed)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.channel);
        Widget_emap_Object *w = nullptr;
        for (Widget_emap_Object *o : canvas->objectWidgets())
            if (o->getEmapObject()->ChannelID == c.channel)
                w = o;
        ASSERT_TRUE(w);
        emit w->eMapObjectPress();
        ASSERT_EQ(canvas->selectedWidget(), w);
        const QPointer<Widget_emap_Object> watched(w);
        announced.clear();
        kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
            if (auto *content = dialog->findChild<Widget_emap_modify_object *>()) {
                content->nameEdit()->setText(QStringLiteral("Renamed"));
                content->textColourBox()->setCurrentIndex(Widget_emap_modify_object::colourIndex("blue"));
            }
            tree->delChannel(c.channel);
            // The dialog's own event loop lets the removed object go.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return c.result;
        });
        canvas->modifyEmapObject();
        kvwidgets::setDialogRunner(nullptr);
        EXPECT_TRUE(watched.isNull());
        EXPECT_EQ(maps->getEmapObjBychID(c.channel), nullptr);
        // Only the removal was announced; nothing was written back.
        ASSERT_EQ(announced.size(), 1);
        EXPECT_EQ(announced.at(0).at(2).value<KvEMapsModel::UPDATEOBJ>(), KvEMapsModel::OBJ_DELETE);
        EXPECT_TRUE(base(QStringLiteral("SELECT Name FROM TEmapObject WHERE Name = 'Renamed'")).isEmpty());
    }
    EXPECT_TRUE(shownChannels(page).isEmpty());

    // The delete question, answered yes after the object has already gone.
    page.openSelEmap(yard);
    ASSERT_EQ(shownChannels(page), (QList<quint64>{102, 202}));
    Widget_emap_Object *w = canvas->objectWidgets().value(0);
    ASSERT_TRUE(w);
    const quint64 channel = w->getEmapObject()->ChannelID;
    emit w->eMapObjectPress();
    announced.clear();
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        tree->delChannel(channel);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return 0;
    });
    canvas->deleteEmapObject();
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_EQ(announced.size(), 1);
    EXPECT_EQ(shownChannels(page), QList<quint64>{channel == 102 ? 202u : 102u});
    EXPECT_EQ(canvas->selectedWidget(), nullptr);
}
