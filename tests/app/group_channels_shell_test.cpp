// The device tree's "add channels" in the client: the ticked channels reach
// the group in base.db through the writer start-up installs, each under the
// item name it has in the tree, and the receiver gets the database's answer.
#include "../database/DbTestSupport.h"
#include "KvAppDeviceTrees.h"
#include "KvTestSupport.h"
#include "KvTreeView.h"

#include <QApplication>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

constexpr int kGroupStoreWaitMs = 20000;

// Group 10 "Hall" over device 501 with channels 0, 1 and 2.
class HallTree : public QStandardItemModel, public KvTreeViewModel {
public:
    HallTree()
    {
        hall = item("Hall", kGroupType, 10, 0);
        auto *device = item("Dev", kGroupType, 501, 0);
        hall->appendRow(device);
        for (int no = 0; no < 3; ++no) {
            QStandardItem *c = item(qPrintable(QStringLiteral("ch%1").arg(no + 1)), kChannelType, 501, no);
            c->setData(0, kCheckRole);
            device->appendRow(c);
            channels << c;
        }
        appendRow(hall);
    }
    void setHoverIndex(const QModelIndex &) override {}
    void setHoverGroupState(int) override {}
    int hoverOffset() const override { return 0; }
    int objectTypeFromIndex(const QModelIndex &i) const override { return i.data(TypeRole).toInt(); }
    bool groupInfo(const QModelIndex &, int *, int *) const override { return false; }
    qint64 nodeId(const QModelIndex &i) const override { return i.data(IdRole).toLongLong(); }
    QString nodeName(const QModelIndex &i) const override { return i.data().toString(); }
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
            ch.deviceName = QStringLiteral("Dev");
            list << ch;
        }
        return list;
    }
    QStandardItem *item(const char *name, int type, qint64 id, qint64 no)
    {
        auto *i = new QStandardItem(QString::fromUtf8(name));
        i->setData(type, TypeRole);
        i->setData(id, IdRole);
        i->setData(no, NoRole);
        return i;
    }
    enum { TypeRole = Qt::UserRole + 1, IdRole, NoRole };
    QStandardItem *hall = nullptr;
    QList<QStandardItem *> channels;
};

} // namespace

TEST(GroupChannelsShell, ticked_channels_are_stored_into_the_group_and_the_receiver_is_answered)
{
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    kvappdevicetrees::install(); // as start-up does
    HallTree model;
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    KvTreeView view;
    view.setModel(&proxy);
    view.setProxyModel(&proxy);
    view.expandAll();
    view.setCurrentIndex(proxy.mapFromSource(model.hall->index()));
    model.channels[0]->setData(int(Qt::Checked), KvTreeViewModel::kCheckRole);
    model.channels[2]->setData(int(Qt::Checked), KvTreeViewModel::kCheckRole);

    dbtest::Receiver receiver;
    view.addChildChannels(&receiver);
    ASSERT_TRUE(receiver.waitFor(1, kGroupStoreWaitMs));
    EXPECT_TRUE(receiver.replies.first().result);
    EXPECT_EQ(receiver.replies.first().text, QStringLiteral("10"));
    EXPECT_EQ(dbtest::baseRows(QStringLiteral("SELECT GroupID, DeviceID, NO, Name FROM TGroupChannel "
                                              "WHERE GroupID = 10 ORDER BY NO")),
              (QStringList{QStringLiteral("10 501 0 ch1"), QStringLiteral("10 501 2 ch3")}));
    // The records stay alive until the last job of the store has run.
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](kvDataBase *) {});
    KvTreeView::setChannelWriter(nullptr);
}
