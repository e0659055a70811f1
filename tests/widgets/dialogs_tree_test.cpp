// Device tree view and search box over a small tree model.
#include "ControlsFixture.h"
#include "KvTreeView.h"

#include <QAction>
#include <QDataStream>
#include <QDrag>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

namespace {

// Two groups; group 0 holds device "D1" with channels c1, c2 (device 7) and
// group 1 holds channel-like children under device "D2" (device 8, c1).
class TreeModel : public QStandardItemModel, public KvTreeViewModel {
public:
    // channel() also appends to channels, so the order of these calls fixes the indexes the tests
    // use: channels[0] is 7/1, channels[1] is 7/2 and channels[2] is 8/1.
    TreeModel()
    {
        auto *g0 = group("G-A", 100);
        auto *d1 = node("D1", 7);
        g0->appendRow(d1);
        d1->appendRow(channel("c1", 7, 1));
        d1->appendRow(channel("c2", 7, 2));
        auto *g1 = group("G-B", 200);
        auto *d2 = node("D2", 8);
        g1->appendRow(d2);
        d2->appendRow(channel("c1", 8, 1));
        appendRow(g0);
        appendRow(g1);
    }
    // This setter and the next only record what the view reports, for the hover test to compare.
    void setHoverIndex(const QModelIndex &i) override { hover = i; }
    void setHoverGroupState(int s) override { hoverGroupState = s; }
    int hoverOffset() const override { return 30; }
    int objectTypeFromIndex(const QModelIndex &i) const override { return i.data(TypeRole).toInt(); }
    // Leaves both outputs untouched when it returns false. Devices pass the check as well as
    // groups, because node() builds them through group() with the same kGroupType; only channels
    // are turned away.
    bool groupInfo(const QModelIndex &i, int *type, int *state) const override
    {
        if (objectTypeFromIndex(i) != kGroupType)
            return false;
        *type = 1;
        *state = 5;
        return true;
    }
    qint64 nodeId(const QModelIndex &i) const override { return i.data(IdRole).toLongLong(); }
    QString nodeName(const QModelIndex &i) const override { return i.data().toString(); }
    // Built anew from the items at each call, so a tick changed through setData() shows up the
    // next time. The entries are copies, and clearing a tick later does not alter a list already
    // handed out.
    QList<Channel> channelList() const override
    {
        QList<Channel> list;
        for (QStandardItem *c : channels) {
            Channel ch;
            ch.index = c->index();
            ch.checkState = c->data(kCheckRole).toInt();
            ch.deviceId = c->data(IdRole).toLongLong();
            ch.channelNo = c->data(NoRole).toLongLong();
            ch.name = c->text();
            list << ch;
        }
        return list;
    }
    // The new item has no owner until appendRow() hands it to a parent item or to the model, so
    // every caller must append it.
    QStandardItem *group(const char *name, qint64 id)
    {
        auto *g = new QStandardItem(QLatin1String(name));
        g->setData(kGroupType, TypeRole);
        g->setData(id, IdRole);
        return g;
    }
    QStandardItem *node(const char *name, qint64 id) { return group(name, id); }
    // IdRole holds the id of the device here, not one of the channel's own. The two channels
    // called c1 are told apart by the pair of device and number, 7/1 and 8/1.
    QStandardItem *channel(const char *name, qint64 device, qint64 no)
    {
        auto *c = new QStandardItem(QLatin1String(name));
        c->setData(kChannelType, TypeRole);
        c->setData(device, IdRole);
        c->setData(no, NoRole);
        c->setData(0, kCheckRole);
        channels << c;
        return c;
    }
    // Qt::UserRole is 256, so these are 257, 258 and 259. kCheckRole is stored on the same items
    // and must differ from all three.
    enum { TypeRole = Qt::UserRole + 1, IdRole, NoRole };
    // Plain pointers to items the model owns. They stay valid because no row is removed during a
    // test.
    QList<QStandardItem *> channels;
    QModelIndex hover;
    int hoverGroupState = 0;
};

// The view sits on a sorting proxy, not on the model itself, so one item has two different
// indexes. Tests name items through the model and convert with viewIndex() before they talk to the
// view.
class Tree : public EnglishWidgetsFixture {
protected:
    void SetUp() override
    {
        EnglishWidgetsFixture::SetUp();
        proxy.setSourceModel(&model);
        // Descending order shows G-B above G-A while model.item(0) is still G-A. Code that took a
        // proxy row for a source row would therefore hit the wrong item.
        proxy.sort(0, Qt::DescendingOrder);
        view.setModel(&proxy);
        view.setProxyModel(&proxy);
        view.resize(250, 300);
        // visualRect() is empty for an item inside a collapsed parent, and centre() needs a real
        // rectangle to aim the mouse at.
        view.expandAll();
        view.show();
    }
    void TearDown() override
    {
        // Both hooks are static and outlive the view. The tests' lambdas capture locals by
        // reference, so a hook left in place would reach dead variables in the next test.
        KvTreeView::setDragRunner(nullptr);
        KvTreeView::setChannelWriter(nullptr);
        EnglishWidgetsFixture::TearDown();
    }
    QModelIndex viewIndex(const QStandardItem *item) { return proxy.mapFromSource(item->index()); }
    QPoint centre(const QStandardItem *item) { return view.visualRect(viewIndex(item)).center(); }
    // Item views take mouse input on their viewport, and visualRect() uses the same coordinates. b
    // is the button that caused the event, NoButton for a move, while held lists those down during
    // it.
    void mouse(QEvent::Type t, QPoint at, Qt::MouseButton b, Qt::MouseButtons held)
    {
        QMouseEvent e(t, at, view.viewport()->mapToGlobal(at), b, held, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &e);
    }
    // Presses on the item and moves by `distance` with the left button held;
    // returns the payload of the drag that started, if any.
    QByteArray dragFrom(const QStandardItem *item, int distance)
    {
        QByteArray payload;
        // The runner copies the data out while the drag object is at hand. If no drag starts it is
        // not called, and the empty payload is what the tests read as a refusal.
        KvTreeView::setDragRunner([&](QDrag *d) { payload = d->mimeData()->data(QStringLiteral("DragedIndex")); });
        const QPoint at = centre(item);
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, at + QPoint(distance, 0), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at + QPoint(distance, 0), Qt::LeftButton, Qt::NoButton);
        return payload;
    }
    // Members are destroyed in reverse order: the view goes first, then the proxy it shows, then
    // the model behind both.
    TreeModel model;
    QSortFilterProxyModel proxy;
    KvTreeView view;
};

TEST_F(Tree, node_kinds_are_told_by_depth)
{
    QStandardItem *g = model.item(0);
    QStandardItem *d = g->child(0);
    QStandardItem *c = d->child(0);
    EXPECT_TRUE(KvTreeView::isGroup(viewIndex(g)));
    EXPECT_TRUE(KvTreeView::isDevice(viewIndex(d)));
    EXPECT_TRUE(KvTreeView::isChannel(viewIndex(c)));
    EXPECT_FALSE(KvTreeView::isChannel(viewIndex(d)));
    // An invalid index counts as a group but not as a device, so a true from isGroup() does not
    // prove that there is an item.
    EXPECT_TRUE(KvTreeView::isGroup(QModelIndex()));
    EXPECT_FALSE(KvTreeView::isDevice(QModelIndex()));
}

TEST_F(Tree, channel_drag_carries_kind_three_and_the_tree_node_through_the_proxy)
{
    view.setChannelDragEnabled(true);
    QStandardItem *c2 = model.item(0)->child(0)->child(1);
    const QByteArray payload = dragFrom(c2, 40);
    ASSERT_FALSE(payload.isEmpty());
    // The payload starts with a 32-bit kind followed by a 64-bit node. Reading with other widths
    // would shift everything after the first value.
    QDataStream in(payload);
    qint32 kind = 0;
    qint64 node = 0;
    in >> kind >> node;
    EXPECT_EQ(kind, 3);
    // The id is that of the source model's index, so the view has to map its own index back
    // through the proxy before writing.
    EXPECT_EQ(node, qint64(c2->index().internalId()));
}

TEST_F(Tree, no_drag_below_the_distance_or_for_a_forbidden_kind)
{
    view.setChannelDragEnabled(true);
    QStandardItem *device = model.item(0)->child(0);
    EXPECT_TRUE(dragFrom(model.item(0)->child(0)->child(0), 1).isEmpty());
    // Permission is given per kind: with only channels enabled, a device moved by the same 40
    // pixels starts nothing.
    EXPECT_TRUE(dragFrom(device, 40).isEmpty());
    view.setDeviceDragEnabled(true);
    const QByteArray payload = dragFrom(device, 40);
    QDataStream in(payload);
    qint32 kind = 0;
    in >> kind;
    EXPECT_EQ(kind, 2);
}

TEST_F(Tree, hover_follows_the_pointer_and_leaving_clears_it)
{
    view.setMouseTracking(true); // as the pages set it for hover buttons
    QStandardItem *g = model.item(1);
    mouse(QEvent::MouseMove, centre(g), Qt::NoButton, Qt::NoButton);
    // The pointer is over a proxy row, yet the model must be told its own index.
    EXPECT_EQ(model.hover, g->index());
    EXPECT_EQ(model.hoverGroupState, 5);
    QStandardItem *c = model.item(0)->child(0)->child(0);
    mouse(QEvent::MouseMove, centre(c), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(model.hover, c->index());
    // groupInfo() returns false for a channel, and the view then reports -1 instead of the 5 a
    // group gives.
    EXPECT_EQ(model.hoverGroupState, -1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(model.hover.isValid());
}

TEST_F(Tree, expand_group_opens_the_group_and_its_devices)
{
    view.collapseAll();
    QStandardItem *g = model.item(0);
    // The expand and collapse actions work on the current item, so it has to be set first.
    view.setCurrentIndex(viewIndex(g));
    view.expandAction()->trigger();
    EXPECT_TRUE(view.isExpanded(viewIndex(g)));
    EXPECT_TRUE(view.isExpanded(viewIndex(g->child(0))));
    view.collapseAction()->trigger();
    EXPECT_FALSE(view.isExpanded(viewIndex(g)));
}

TEST_F(Tree, add_child_channels_skips_present_ones_and_unticks_all)
{
    QList<KvTreeView::PendingChannels> written;
    KvTreeView::setChannelWriter([&](const KvTreeView::PendingChannels &p, QObject *) { written << p; });
    QSignalSpy waits(&view, &KvTreeView::StartWaitForDialg);
    // Device D1 holds 7/1 and 7/2; ticked: 7/2 (present) and 8/1 (new).
    model.channels[1]->setData(2, KvTreeViewModel::kCheckRole);
    model.channels[2]->setData(2, KvTreeViewModel::kCheckRole);
    // D1 is the target. Its id 7 and name come back as groupId and groupName in the request.
    view.setCurrentIndex(viewIndex(model.item(0)->child(0)));
    view.addChildChannels(nullptr);
    ASSERT_EQ(written.size(), 1);
    ASSERT_EQ(written[0].channels.size(), 1);
    EXPECT_EQ(written[0].channels[0].deviceId, 8);
    EXPECT_EQ(written[0].channels[0].checkState, 2) << "the copy carries its source's tick";
    EXPECT_EQ(written[0].groupId, 7);
    EXPECT_EQ(written[0].groupName, QStringLiteral("D1"));
    EXPECT_EQ(waits.count(), 1);
    // Every tick is cleared, including that of 7/2, which was skipped as already present.
    for (QStandardItem *c : model.channels)
        EXPECT_EQ(c->data(KvTreeViewModel::kCheckRole).toInt(), 0);

    // Nothing ticked: nothing written, nothing emitted.
    view.addChildChannels(nullptr);
    EXPECT_EQ(written.size(), 1);
    EXPECT_EQ(waits.count(), 1);

    // On a channel: nothing changes, nothing is unticked.
    model.channels[0]->setData(2, KvTreeViewModel::kCheckRole);
    view.setCurrentIndex(viewIndex(model.channels[2]));
    view.addChildChannels(nullptr);
    EXPECT_EQ(model.channels[0]->data(KvTreeViewModel::kCheckRole).toInt(), 2);
}

TEST_F(Tree, search_box_reports_non_empty_text_only)
{
    Widget_SearchBox box;
    QSignalSpy searched(&box, &Widget_SearchBox::searchRequest);
    box.searchAction()->trigger();
    ASSERT_EQ(searched.count(), 1);
    // A fresh box is not empty: searching at once reports the text of string 475.
    EXPECT_EQ(searched[0][0].toString(), LoadStringFromID(475));
    box.edit()->clear();
    box.searchAction()->trigger();
    EXPECT_EQ(searched.count(), 1);
    box.edit()->setText(QStringLiteral("cam"));
    box.searchAction()->trigger();
    EXPECT_EQ(searched.last()[0].toString(), QStringLiteral("cam"));
    applyThemeStyle();
    box.show();
    box.grab().save(kvtest::pictureDir() + QStringLiteral("/search_box.png"));
    view.grab().save(kvtest::pictureDir() + QStringLiteral("/device_tree_view.png"));
    // The style sheet belongs to the application and would carry over into later tests if it
    // stayed set.
    qApp->setStyleSheet(QString());
}

} // namespace
