#pragma once
// The device tree and the device model of a fake tree environment, loaded as
// the client loads them at start (alarm page and speaker tests).
#include "KvEquipmentModel.h"
#include "tree_fixture.h"

#include <memory>

namespace alarmtree {

// The stored groups and channels of env as the one tree model, each channel
// online with its device.
inline std::unique_ptr<kvTreeModel> loadTree(treetest::FakeEnv &env)
{
    auto tree = std::make_unique<kvTreeModel>();
    kvTreeModel::setGroupModel(tree.get());
    tree->InitData(nullptr);
    tree->copyGroupData(true);
    tree->copyChannelData();
    tree->initModel();
    for (kvChannelData *ch : tree->getmChannel())
        ch->setOnline(env.online.contains(ch->getDeviceID()));
    return tree;
}

// A device model holding env's devices.
inline std::unique_ptr<KvEquipmentModel> deviceModel(treetest::FakeEnv &env)
{
    auto equipment = std::make_unique<KvEquipmentModel>();
    for (auto &d : env.devs)
        equipment->addDeviceInfo(d.second.get(), false);
    return equipment;
}

} // namespace alarmtree
