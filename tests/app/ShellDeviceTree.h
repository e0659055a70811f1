#pragma once
// The device model and the device tree as start-up makes them in account
// mode: the tree environment and device model hooks installed, the service
// locator creating both; groups and channels placed without database rows.
#include "DeviceIteminfo.h"
#include "KvDeviceTreeEnv.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentModelHooks.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvTreeModel.h"

#include <memory>

namespace shelltest {

class DeviceTree {
public:
    DeviceTree()
    {
        KvEquipmentModelHooks::install();
        KvDeviceTreeEnv::install();
        Model_ServiceLocator::setTreeModelMaker([](QObject *parent) {
            auto *model = new kvTreeModel(parent);
            return Model_ServiceLocator::TreeModelParts{model, model, model};
        });
        m_services = std::make_unique<Model_ServiceLocator>();
        m_services->createServices();
    }
    ~DeviceTree()
    {
        m_services.reset();
        Model_ServiceLocator::setTreeModelMaker(nullptr);
    }
    KvEquipmentModel *devices() const { return Model_ServiceLocator::getDevicesModel(); }
    kvTreeModel *tree() const { return Model_ServiceLocator::getGroupModel(); }
    // A group node; the device root also becomes the tree's first row.
    kvGroupData *group(quint64 id, quint64 parent, const QString &name, int itemType) const
    {
        auto *g = new kvGroupData();
        g->setID(id);
        g->setParentID(parent);
        g->setTreeItemName(name);
        g->setGroupType(1);
        g->setTreeItemType(itemType);
        tree()->addGroup(g, false);
        if (itemType == kvTree::DeviceRoot)
            tree()->InitRootChild(g);
        return g;
    }
    // A device of the device model (owned by it) whose own group is groupId.
    DeviceIteminfo *device(quint64 id, quint64 groupId, const QString &name) const
    {
        auto *d = new DeviceIteminfo(devices());
        KvDeviceRecord record;
        record.m_id = id;
        record.m_groupId = groupId;
        record.m_name = name;
        d->setStored(record);
        devices()->addDeviceInfo(d, false);
        return d;
    }

private:
    std::unique_ptr<Model_ServiceLocator> m_services;
};

} // namespace shelltest
