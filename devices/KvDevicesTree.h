#pragma once
// The device tree the device pages work on: the tree model's own instance
// when one is set, else the service registry's.
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvTreeModel.h"

namespace kvdevices {
inline kvTreeModel *groupTree()
{
    kvTreeModel *tree = kvTreeModel::getGroupModel();
    return tree ? tree : Model_ServiceLocator::getGroupModel();
}

// What a device list file carries of the tree: every group but the custom
// ones (by ID), and the channels the tree lists outside custom groups.
inline QList<kvGroupData *> listGroups()
{
    QList<kvGroupData *> out;
    if (kvTreeModel *tree = groupTree()) {
        for (kvGroupData *g : tree->groups())
            if (g && !g->isCustomGroup())
                out << g;
    }
    return out;
}

// The channels a store job of the device pages wrote: those the database
// kept (they have a row id) become nodes of the tree (and go to *kept), the
// others are freed, as they would be gone at the next start. Returns the id
// of the text that tells the operator that some or all were not kept, 0
// when all were.
constexpr int kChannelsNotStoredText = 3731;
constexpr int kSomeChannelsNotStoredText = 3732;
inline int addStoredChannels(const QList<kvChannelData *> &channels, QList<kvChannelData *> *kept = nullptr)
{
    QList<kvChannelData *> stored;
    for (kvChannelData *c : channels) {
        if (c && c->getID() != 0)
            stored << c;
        else
            delete c;
    }
    if (kvTreeModel *tree = groupTree())
        if (!stored.isEmpty())
            tree->addChannel(stored);
    if (kept)
        *kept = stored;
    if (stored.size() == channels.size())
        return 0;
    return stored.isEmpty() ? kChannelsNotStoredText : kSomeChannelsNotStoredText;
}

inline QList<kvChannelData *> listChannels()
{
    QList<kvChannelData *> out;
    if (kvTreeModel *tree = groupTree()) {
        for (kvChannelData *c : tree->getAllChannel(kvTreeModel::chType(2)))
            if (c && !c->isCustomGroupChannel())
                out << c;
    }
    return out;
}
} // namespace kvdevices
