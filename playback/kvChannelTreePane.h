#pragma once
// The channel tree of a playback search pane: the group model behind a
// filter proxy, one check box kind drawn by the playback delegate, filtered
// by a text and expanded or collapsed by a double click.
class KvTreeView;
class QModelIndex;
class QObject;
class QString;
class QWidget;
#include "kvTreeModelProxy.h"

namespace kvpb {

// The proxy kind of the search pages' channel trees: channels with the
// playback right in the edition that checks it, else every channel.
kvTreeModelProxy::rexType playbackTreeRexType();

// A tree over the group model (when there is one) whose delegate shows and
// toggles the channels' check state of `checkMode`; the proxy is made with
// `owner` as parent and returned through `proxy`.
KvTreeView *makeChannelTree(QWidget *parent, QObject *owner, int checkMode, kvTreeModelProxy **proxy);
// Shows the rows whose names hold `text` (any case) and their parents.
void filterChannelTree(kvTreeModelProxy *proxy, KvTreeView *tree, const QString &text);
// A double click: groups and devices open or close; channels and empty
// places do nothing.
void toggleTreeRow(kvTreeModelProxy *proxy, KvTreeView *tree, const QModelIndex &index);

} // namespace kvpb
