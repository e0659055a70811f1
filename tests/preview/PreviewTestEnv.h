#pragma once
// The device tree's view of the devices a live view test makes.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Model_ServiceLocator.h"
#include "kvTreeEnv.h"

#include <map>

namespace pvtest {

class Env : public kvTreeEnv {
public:
    std::map<quint64, DeviceIteminfo *> devs;
    DeviceIteminfo *direct = nullptr;
    DeviceIteminfo *deviceById(quint64 id) override
    {
        auto it = devs.find(id);
        return it == devs.end() ? nullptr : it->second;
    }
    // The device of each device group (the tree's device menu acts on it).
    std::map<quint64, DeviceIteminfo *> groupDevs;
    DeviceIteminfo *deviceByGroupId(quint64 groupId) override
    {
        auto it = groupDevs.find(groupId);
        return it == groupDevs.end() ? nullptr : it->second;
    }
    QList<DeviceIteminfo *> devices() override
    {
        QList<DeviceIteminfo *> out;
        for (const auto &d : devs)
            out << d.second;
        return out;
    }
    int loginMode() override { return Model_ServiceLocator::kv_nLoginType; }
    DeviceIteminfo *directLoginDevice() override { return direct; }
    QString text(int id) override { return LoadStringFromID(id); }
    // The channel table: whether a write of a channel row succeeds.
    // The channel name limit the tree reports (-1: none); 31 as the client's.
    int nameLimit = 31;
    int nameMax(const DeviceIteminfo *, int) override { return nameLimit; }
    bool channelRowsWritable = true;
    int channelRowWrites = 0;
    bool dbModChannel(kvChannelData &) override
    {
        ++channelRowWrites;
        return channelRowsWritable;
    }
};

} // namespace pvtest
