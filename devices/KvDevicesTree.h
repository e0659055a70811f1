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
