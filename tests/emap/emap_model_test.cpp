// The maps model and the map tree on a real encrypted base.db: the start-up
// load builds the tree from parent IDs, deletes take objects, link spots and
// whole branches with them, the search filter keeps ancestors, drags carry
// IDs, and everything stored comes back after a restart.
#include "EmapTestSupport.h"

#include "KvEMapsModel.h"
#include "KvEmapTreeModel.h"
#include "KvEmapTreeProxy.h"
#include "KvEmapTreeView.h"
#include "DataBaseWrap.h"
#include "KvTestSupport.h"

#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <memory>

namespace {

// Plays the registry's part of the start-up load.
class Loader : public QObject
{
public:
    explicit Loader(KvEMapsModel *model) : m_model(model) {}
    bool done = false;

protected:
    void customEvent(QEvent *event) override
    {
        auto *e = dynamic_cast<QDataBaseEvent *>(event);
        if (!e || e->operation() != DBOperationCode::Load)
            return;
        if (int(event->type()) == CustomEventType::EmapsLoaded)
            m_model->createList();
        if (int(event->type()) == CustomEventType::EmapObjectsLoaded) {
            m_model->initChMap();
            done = true;
        }
    }

private:
    KvEMapsModel *m_model;
};

class EmapModel : public emaptest::Fixture
{
protected:
    // A model loaded from the database as at a start.
    static std::unique_ptr<KvEMapsModel> loaded()
    {
        auto model = std::make_unique<KvEMapsModel>();
        Loader loader(model.get());
        model->init(&loader);
        // Only bounds a hang: opening the encrypted file again derives its key
        // anew, which takes over 20 s under the address sanitizer.
        EXPECT_TRUE(kvtest::waitUntil([&] { return loader.done; }, 60000));
        return model;
    }
    static quint64 insertMap(const QString &name, quint64 parent)
    {
        std::unique_ptr<KvEmap> m(map(name, parent));
        EXPECT_TRUE(KvEmapTable().addEmapForPath(m.get()));
        return m->getID();
    }
    // A top-level map added through the tree; null when it was refused.
    static KvEmap *addTop(KvEmapTreeModel &tree, const QString &name)
    {
        KvEmap *m = map(name);
        if (tree.updateTree(m, KvEmapTreeModel::TREE_ADD, false, nullptr))
            return m;
        delete m;
        return nullptr;
    }
    static QStringList names(const KvEmap *parent)
    {
        QStringList out;
        for (int i = 0; i < parent->childCount(); ++i)
            out << parent->child(i)->getItemName();
        return out;
    }
};

TEST_F(EmapModel, start_up_builds_the_tree_from_parent_ids_in_id_order)
{
    const quint64 first = insertMap("first", 0);
    const quint64 second = insertMap("second", 0);
    const quint64 sub = insertMap("sub", first);
    const quint64 orphan = insertMap("orphan", 9999);
    std::unique_ptr<KvEmapObject> spot(hotSpot(sub, 31));
    std::unique_ptr<KvEmapObject> link(linkSpot(first, second));
    ASSERT_TRUE(KvEmapObjectTable().addEmapObject(spot.get()));
    ASSERT_TRUE(KvEmapObjectTable().addEmapObject(link.get()));

    auto model = loaded();
    KvEmap *root = model->getRootItemEmap();
    EXPECT_EQ(names(root), (QStringList{"first", "second"}));
    EXPECT_EQ(names(root->child(0)), QStringList{"sub"});
    EXPECT_EQ(root->child(0)->child(0)->getParentItem(), root->child(0));
    // A map whose parent is gone is known but hangs nowhere.
    EXPECT_TRUE(model->toList().contains(orphan));
    EXPECT_EQ(model->toList().value(orphan)->getParentItem(), nullptr);
    // The lookups of channels and links.
    EXPECT_TRUE(model->isExistChannel(31));
    EXPECT_EQ(model->getEmapByChID(31)->getID(), sub);
    EXPECT_EQ(model->getEmapByChID(32), nullptr);
    EXPECT_TRUE(model->isExistLinkEmapSpotInCurEmap(second, first));
    EXPECT_FALSE(model->isExistLinkEmapSpotInCurEmap(first, second));
    EXPECT_TRUE(model->checkEmapNameDul("second"));
    EXPECT_FALSE(model->checkEmapNameDul("Second"));

    // The shared tree model hides the root; a dialog's shows it.
    KvEmapTreeModel shared(nullptr, false, model.get());
    EXPECT_EQ(shared.rowCount(), 2);
    EXPECT_FALSE(shared.parent(shared.index(0, 0)).isValid());
    EXPECT_EQ(shared.data(shared.index(0, 0, shared.index(0, 0)), Qt::DisplayRole).toString(), "sub");
    KvEmapTreeModel dialog(nullptr, true, model.get());
    EXPECT_EQ(dialog.rowCount(), 1);
    EXPECT_EQ(dialog.objectFromIndex(dialog.index(0, 0)), root);
    EXPECT_EQ(dialog.rowCount(dialog.index(0, 0)), 2);
    EXPECT_EQ(dialog.objectFromIndex(dialog.parent(dialog.index(1, 0, dialog.index(0, 0)))), root);
}

TEST_F(EmapModel, objects_are_stored_then_registered_and_unknown_types_refused)
{
    auto model = loaded();
    KvEmapTreeModel tree(nullptr, false, model.get());
    KvEmap *a = addTop(tree, "a");
    KvEmap *b = addTop(tree, "b");
    ASSERT_TRUE(a && b);

    auto *odd = linkSpot(a->getID(), b->getID());
    odd->Type = 2;
    EXPECT_FALSE(model->addemapObject(odd));
    EXPECT_TRUE(model->getEmapObjectByEmapID(a->getID()).isEmpty());
    delete odd;

    auto *link = linkSpot(a->getID(), b->getID());
    ASSERT_TRUE(model->addemapObject(link));
    EXPECT_TRUE(model->isExistLinkEmapSpotInCurEmap(b->getID(), a->getID()));
    ASSERT_TRUE(model->removeemapObject(link));
    EXPECT_FALSE(model->isExistLinkEmapSpotInCurEmap(b->getID(), a->getID()));
    EXPECT_TRUE(model->getEmapObjectByEmapID(a->getID()).isEmpty());
    EXPECT_EQ(base("SELECT count(*) FROM TEmapObject"), QStringList{"0"});
    delete link;
}

// Link spots on other maps that open the removed map go with it: left behind
// they would lead nowhere, in memory and in the table.
TEST_F(EmapModel, deleting_a_map_takes_its_objects_and_the_link_spots_that_open_it)
{
    auto model = loaded();
    KvEmapTreeModel tree(nullptr, false, model.get());
    KvEmap *a = addTop(tree, "a");
    KvEmap *b = addTop(tree, "b");
    ASSERT_TRUE(a && b);
    const quint64 aId = a->getID();
    const quint64 bId = b->getID();
    // The model owns what it lists; a removal frees the objects it takes out.
    const QPointer<KvEmapObject> spot(hotSpot(bId, 7));
    const QPointer<KvEmapObject> toB(linkSpot(aId, bId));
    const QPointer<KvEmapObject> toA(linkSpot(bId, aId));
    ASSERT_TRUE(model->addemapObject(spot));
    ASSERT_TRUE(model->addemapObject(toB));
    ASSERT_TRUE(model->addemapObject(toA));

    QList<KvEmapObject *> gone;
    QObject::connect(model.get(), &KvEMapsModel::updateEmapobjSig,
                     [&gone](KvEmap *, KvEmapObject *o, KvEMapsModel::UPDATEOBJ kind) {
                         EXPECT_EQ(kind, KvEMapsModel::OBJ_DELETE);
                         gone << o;
                     });
    ASSERT_TRUE(tree.updateTree(b, KvEmapTreeModel::TREE_DELETE, false, nullptr));
    EXPECT_EQ(gone.size(), 3);
    EXPECT_TRUE(gone.contains(toB.data())) << "the link spot on map a that opened b";
    // The views had the announcement; the objects go after it.
    EXPECT_TRUE(spot && toB && toA);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(spot || toB || toA) << "objects of a removed map are freed";
    EXPECT_FALSE(model->isExistChannel(7));
    EXPECT_FALSE(model->isExistLinkEmapSpotInCurEmap(bId, aId));
    EXPECT_TRUE(model->getEmapObjectByEmapID(aId).isEmpty());
    EXPECT_EQ(base("SELECT count(*) FROM TEmapObject"), QStringList{"0"});
    EXPECT_EQ(base("SELECT Name FROM TEmap"), QStringList{"a"});
    // A map no longer known is refused.
    KvEmap stranger;
    stranger.setID(bId);
    EXPECT_FALSE(model->removeEMap(&stranger));
}

TEST_F(EmapModel, deleting_a_sibling_makes_the_next_one_current)
{
    struct Case {
        int deleted;
        QString next;
        QStringList left;
    };
    const Case cases[] = {
        {0, "m1", {"m1", "m2"}},
        {1, "m2", {"m0", "m2"}},
        {2, "m1", {"m0", "m1"}},
    };
    for (const Case &c : cases) {
        base("DELETE FROM TEmap");
        auto model = loaded();
        KvEmapTreeModel tree(nullptr, false, model.get());
        auto *parent = map("parent");
        ASSERT_TRUE(tree.updateTree(parent, KvEmapTreeModel::TREE_ADD, false, nullptr));
        QList<KvEmap *> kids;
        for (int i = 0; i < 3; ++i) {
            kids << map(QStringLiteral("m%1").arg(i), parent->getID());
            ASSERT_TRUE(tree.updateTree(kids.last(), KvEmapTreeModel::TREE_ADD, false, parent));
        }
        QSignalSpy current(&tree, &KvEmapTreeModel::ChangeCurEmap);
        ASSERT_TRUE(tree.updateTree(kids[c.deleted], KvEmapTreeModel::TREE_DELETE, false, nullptr));
        ASSERT_EQ(current.size(), 1) << c.deleted;
        EXPECT_EQ(current[0][0].value<KvEmap *>()->getItemName(), c.next) << c.deleted;
        EXPECT_TRUE(current[0][1].toBool());
        EXPECT_EQ(names(parent), c.left) << c.deleted;
    }
    // The last child gone: its parent becomes current.
    base("DELETE FROM TEmap");
    auto model = loaded();
    KvEmapTreeModel tree(nullptr, false, model.get());
    auto *parent = map("parent");
    auto *only = map("only");
    ASSERT_TRUE(tree.updateTree(parent, KvEmapTreeModel::TREE_ADD, false, nullptr));
    ASSERT_TRUE(tree.updateTree(only, KvEmapTreeModel::TREE_ADD, false, parent));
    QSignalSpy current(&tree, &KvEmapTreeModel::ChangeCurEmap);
    ASSERT_TRUE(tree.updateTree(only, KvEmapTreeModel::TREE_DELETE, false, nullptr));
    ASSERT_EQ(current.size(), 1);
    EXPECT_EQ(current[0][0].value<KvEmap *>(), parent);
}

TEST_F(EmapModel, deleting_a_branch_removes_sub_maps_deepest_first)
{
    auto model = loaded();
    KvEmapTreeModel tree(nullptr, false, model.get());
    auto *top = map("top");
    ASSERT_TRUE(tree.updateTree(top, KvEmapTreeModel::TREE_ADD, false, nullptr));
    auto *mid = map("mid");
    ASSERT_TRUE(tree.updateTree(mid, KvEmapTreeModel::TREE_ADD, false, top));
    auto *deep = map("deep");
    ASSERT_TRUE(tree.updateTree(deep, KvEmapTreeModel::TREE_ADD, false, mid));
    auto *keep = map("keep");
    ASSERT_TRUE(tree.updateTree(keep, KvEmapTreeModel::TREE_ADD, false, nullptr));
    const quint64 midId = mid->getID();
    const quint64 deepId = deep->getID();
    const QPointer<KvEmapObject> onMid(hotSpot(midId, 1));
    const QPointer<KvEmapObject> onDeep(hotSpot(deepId, 2));
    ASSERT_TRUE(model->addemapObject(onMid));
    ASSERT_TRUE(model->addemapObject(onDeep));

    QSignalSpy removed(model.get(), &KvEMapsModel::updateEmapobjSig);
    ASSERT_TRUE(tree.updateTree(top, KvEmapTreeModel::TREE_DELETE, false, nullptr));
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed[0][1].value<KvEmapObject *>(), onDeep.data());
    EXPECT_EQ(removed[1][1].value<KvEmapObject *>(), onMid.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(onMid || onDeep);
    EXPECT_EQ(model->toList().keys(), QList<quint64>{keep->getID()});
    EXPECT_EQ(tree.objectFromID(midId), nullptr);
    EXPECT_EQ(tree.objectFromID(deepId), nullptr);
    EXPECT_EQ(base("SELECT Name FROM TEmap"), QStringList{"keep"});
    EXPECT_EQ(base("SELECT count(*) FROM TEmapObject"), QStringList{"0"});
    EXPECT_EQ(tree.rowCount(), 1);
}

TEST_F(EmapModel, a_refused_modify_restores_the_parent_and_a_move_reparents)
{
    auto model = loaded();
    KvEmapTreeModel tree(nullptr, false, model.get());
    KvEmap *a = addTop(tree, "a");
    KvEmap *b = addTop(tree, "b");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(tree.updateTree(b, KvEmapTreeModel::TREE_MODIFY, true, a));
    EXPECT_EQ(b->getParentItem(), a);
    EXPECT_EQ(base(QStringLiteral("SELECT Reserve1 FROM TEmap WHERE ID = %1").arg(b->getID())),
              QStringList{QString::number(a->getID())});
    EXPECT_EQ(tree.rowCount(), 1);
    KvEmap stranger;
    stranger.setID(4242);
    EXPECT_FALSE(tree.updateTree(&stranger, KvEmapTreeModel::TREE_MODIFY, false, a));
    EXPECT_EQ(stranger.getParentID(), 0u);
    EXPECT_FALSE(tree.updateTree(a, 7, false, nullptr));
}

TEST_F(EmapModel, search_keeps_the_ancestors_of_a_match)
{
    const quint64 top = insertMap("Building", 0);
    const quint64 floor = insertMap("Floor 1", top);
    insertMap("Lobby camera", floor);
    insertMap("Stairs", floor);
    insertMap("Roof", top);
    insertMap("Parking", 0);
    auto model = loaded();
    KvEmapTreeModel tree(nullptr, false, model.get());
    KvEmapTreeProxy proxy;
    proxy.setSourceModel(&tree);
    auto visible = [&proxy] {
        QStringList out;
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int r = 0; r < proxy.rowCount(parent); ++r) {
                const QModelIndex i = proxy.index(r, 0, parent);
                out << i.data().toString();
                walk(i);
            }
        };
        walk(QModelIndex());
        return out;
    };
    const struct {
        const char *text;
        QStringList shown;
    } cases[] = {
        {"LOBBY", {"Building", "Floor 1", "Lobby camera"}},
        {"floor", {"Building", "Floor 1"}},
        {"ar", {"Parking"}},
        {"", {"Building", "Floor 1", "Lobby camera", "Stairs", "Roof", "Parking"}},
        {"nothing", {}},
    };
    for (const auto &c : cases) {
        proxy.setRegExp(QRegExp(QLatin1String(c.text), Qt::CaseInsensitive, QRegExp::FixedString));
        proxy.update();
        EXPECT_EQ(visible(), c.shown) << c.text;
    }
}

TEST_F(EmapModel, map_drags_carry_the_map_id_and_only_whole_ids_decode)
{
    const quint64 id = insertMap("a", 0);
    auto model = loaded();
    KvEmapTreeModel tree(nullptr, false, model.get());
    KvEmapTreeView view;
    view.setModel(&tree);
    view.resize(200, 200);
    view.show();
    EXPECT_EQ(view.currentIndex(), tree.index(0, 0));
    std::unique_ptr<QMimeData> mime(view.dragDataAt(view.visualRect(tree.index(0, 0)).center(), nullptr));
    ASSERT_TRUE(mime);
    ASSERT_TRUE(mime->hasFormat(KvEmapTreeView::mapMime()));
    quint64 read = 0;
    ASSERT_TRUE(KvEmapTreeView::decodeId(mime->data(KvEmapTreeView::mapMime()), &read));
    EXPECT_EQ(read, id);
    // Eight big-endian bytes, nothing else.
    EXPECT_EQ(KvEmapTreeView::encodeId(0x0102030405060708ull), QByteArray::fromHex("0102030405060708"));
    EXPECT_FALSE(KvEmapTreeView::decodeId(QByteArray::fromHex("01020304"), &read));
    EXPECT_FALSE(KvEmapTreeView::decodeId(QByteArray(9, '\0'), &read));
    EXPECT_EQ(view.dragDataAt(QPoint(5, 190), nullptr), nullptr);
}

TEST_F(EmapModel, maps_and_objects_survive_a_restart)
{
    {
        auto model = loaded();
        KvEmapTreeModel tree(nullptr, false, model.get());
        auto *a = map("a");
        ASSERT_TRUE(tree.updateTree(a, KvEmapTreeModel::TREE_ADD, false, nullptr));
        auto *b = map("b", a->getID());
        ASSERT_TRUE(tree.updateTree(b, KvEmapTreeModel::TREE_ADD, false, a));
        a->zoomRate = 1.5;
        a->width = 840;
        a->height = 720;
        ASSERT_TRUE(model->modifyEmap(a));
        auto *spot = hotSpot(b->getID(), 12, 105, 90);
        spot->setParent(model.get());
        spot->ipcAngle = 45;
        spot->bgColor = QStringLiteral("blue");
        ASSERT_TRUE(model->addemapObject(spot));
    }
    // The end of the client: the connections close.
    dbtest::releaseConnections();
    // An independent connection reads the encrypted file back.
    ASSERT_TRUE(dbtest::openDirect("referee", "SQLITECIPHER", dbs->basePath(), DataBaseWrap::defaultDatabasePassword()));
    EXPECT_EQ(dbtest::column("referee", "SELECT Name || ':' || Reserve1 || ':' || Width FROM TEmap ORDER BY ID").size(), 2);
    EXPECT_EQ(dbtest::column("referee", "SELECT Reserve4 || ':' || Reserve5 || ':' || CoordinateX FROM TEmapObject"),
              QStringList{"blue:45:105.0"});
    dbtest::closeDirect("referee");

    // The next start opens the same file.
    DataBaseWrap *baseDb = DataBaseWrap::getSqlDB(QStringLiteral("base"));
    baseDb->setPwdExist(false);
    baseDb->setDBpath(dbs->basePath());
    auto model = loaded();
    KvEmap *root = model->getRootItemEmap();
    ASSERT_EQ(names(root), QStringList{"a"});
    KvEmap *a = root->child(0);
    EXPECT_EQ(a->zoomRate, 1.5);
    EXPECT_EQ(a->width, 840);
    ASSERT_EQ(names(a), QStringList{"b"});
    KvEmap *b = a->child(0);
    const QList<KvEmapObject *> objects = model->getEmapObjectByEmapID(b->getID());
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(objects[0]->ChannelID, 12u);
    EXPECT_EQ(objects[0]->CoordinateX, 105);
    EXPECT_EQ(objects[0]->ipcAngle, 45);
    EXPECT_EQ(model->getEmapByChID(12), b);
    // The loaded objects belong to the model: they go with it.
    const QPointer<KvEmapObject> loadedObject(objects[0]);
    model.reset();
    EXPECT_TRUE(loadedObject.isNull());
}

// The delegate's option for an index, as it paints it.
class OpenDelegate : public KvEmapModelDelege
{
public:
    QStyleOptionViewItem optionFor(const QModelIndex &index) const
    {
        QStyleOptionViewItem option;
        option.decorationSize = QSize(21, 21);
        option.state = QStyle::State_Enabled;
        initStyleOption(&option, index);
        return option;
    }
};

TEST(EmapDelegate, the_icon_comes_from_the_emap_role_when_there_is_one)
{
    QPixmap red(21, 21);
    red.fill(Qt::red);
    QPixmap green(21, 21);
    green.fill(Qt::green);
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), QIcon(green), Qt::DecorationRole);
    model.setData(model.index(0, 0), QIcon(red), 368);
    model.setData(model.index(1, 0), QIcon(green), Qt::DecorationRole);
    const OpenDelegate delegate;
    const QImage placed = delegate.optionFor(model.index(0, 0)).icon.pixmap(21, 21).toImage();
    EXPECT_EQ(placed.pixelColor(10, 10), QColor(Qt::red));
    // Without e-map role data the usual decoration stays.
    const QImage plain = delegate.optionFor(model.index(1, 0)).icon.pixmap(21, 21).toImage();
    EXPECT_EQ(plain.pixelColor(10, 10), QColor(Qt::green));
}

} // namespace

TEST_F(EmapModel, the_loaded_records_live_on_the_models_thread_and_a_load_outliving_its_model_writes_nothing)
{
    const quint64 mapId = insertMap(QStringLiteral("floor"), 0);
    {
        std::unique_ptr<KvEmapObject> spot(hotSpot(mapId, 3));
        ASSERT_TRUE(KvEmapObjectTable().addEmapObject(spot.get()));
    }
    {
        // The model's own thread frees and schedules them, not the SQL worker's.
        auto model = loaded();
        ASSERT_EQ(model->getEmapObjectByEmapID(mapId).size(), 1);
        EXPECT_EQ(model->getEmapObjectByEmapID(mapId)[0]->thread(), model->thread());
        EXPECT_EQ(model->emapFromID(mapId)->thread(), model->thread());
    }
    // The worker is held until the model that asked has gone: the records
    // read afterwards are freed, never put into the dead model's lists.
    QSemaphore started;
    QSemaphore release;
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->postSqlexec([&](kvDataBase *) {
        started.release();
        release.acquire();
    });
    ASSERT_TRUE(started.tryAcquire(1, 5000));
    dbtest::Receiver receiver;
    auto model = std::make_unique<KvEMapsModel>();
    model->init(&receiver);
    model.reset();
    release.release();
    ASSERT_TRUE(receiver.waitFor(2, 60000));
    EXPECT_TRUE(receiver.replies[0].result && receiver.replies[1].result);
}
