#include "KvAppDeviceTrees.h"

#include "KvAlarmConfigDelege.h"
#include "KvOnlineDevicesDelegate.h"
#include "KvPlayBackModelDelege.h"
#include "KvRoleCheckDelegate.h"
#include "KvTableView.h"

#include <QAbstractItemView>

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
    KvTableView::setCursorRestorer([](QAbstractItemDelegate *delegate) {
        return qobject_cast<KvOnlineDevicesDelegate *>(delegate) && KvOnlineDevicesDelegate::restoreCursor();
    });
}

} // namespace kvappdevicetrees
