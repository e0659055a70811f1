#include "KvAppDeviceTrees.h"

#include "KvAlarmConfigDelege.h"
#include "KvOnlineDevicesDelegate.h"
#include "KvPlayBackModelDelege.h"
#include "KvRoleCheckDelegate.h"
#include "KvTableView.h"
#include "KvTreeView.h"
#include "KvDbRecords.h"
#include "kvaddChannelTreeView.h"

#include <QAbstractItemView>

#include <memory>

namespace kvappdevicetrees {

namespace {

constexpr int kBasicPlaybackList = 1;

} // namespace

void install()
{
    kvdevices::setCheckDelegateFactory(kvdevices::CheckTree::CustomGroupSource, [](QAbstractItemView *view) {
        auto *delegate = new KvAlarmConfigDelege(KvAlarmConfigDelege::CustomGroup, view);
        if (view)
            QObject::connect(delegate, &KvAlarmConfigDelege::UpDateCustomGroupView, view->viewport(),
                             [view] { view->viewport()->update(); });
        return delegate;
    });
    // No proxy: the dialog's tree offers no login buttons on its device rows.
    kvdevices::setCheckDelegateFactory(kvdevices::CheckTree::ImportChannelsSource, [](QAbstractItemView *view) {
        return new KvPlayBackModelDelege(kBasicPlaybackList, view);
    });
    // The online device list takes back its pointing hand when the pointer
    // leaves the table over a button.
    // The channels ticked for a group go to the database like the import
    // dialog's; the records live until the database is done with them.
    KvTreeView::setChannelWriter([](const KvTreeView::PendingChannels &pending, QObject *receiver) {
        auto records = std::make_shared<QList<KvChannelRecord *>>();
        for (const KvTreeViewModel::Channel &c : pending.channels) {
            auto *r = new KvChannelRecord;
            r->m_deviceId = quint64(c.deviceId);
            r->m_no = quint64(c.channelNo);
            r->m_groupId = quint64(pending.groupId);
            // The group's channel keeps the item name it has in the tree.
            r->m_name = c.name;
            *records << r;
        }
        kvaddChannelTreeView::storeNewChannels(*records, receiver, [records] { qDeleteAll(*records); });
    });
    KvTableView::setCursorRestorer([](QAbstractItemDelegate *delegate) {
        return qobject_cast<KvOnlineDevicesDelegate *>(delegate) && KvOnlineDevicesDelegate::restoreCursor();
    });
}

} // namespace kvappdevicetrees
