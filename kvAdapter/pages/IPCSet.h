#pragma once
// IP channels of a recorder (530): 768-byte channel records naming the camera
// bound to each channel. Queries: the channel records (current values also
// for a defaults query), the held records again (GetAll), and the cameras
// the recorder finds on its network that no enabled channel binds (search,
// 408-byte records of temporary parameter 310). Saves: {"type", "data"} with
// 0 add, 1 modify, 2 delete (release) and 3 a camera's own network settings
// (message 848, one 832-byte record).
#include "param_page.h"

#include <map>
#include <set>

class IPCSet : public kvparam::param_page {
public:
    IPCSet();
    std::string QueryAll(bool dflt) override;
    std::string GetAll() override;
    std::string QueryAll2() override;
    int SaveAll(std::string text) override;
    void forget(const CKvDevice *device) override;

    int AddIpc(const Json::Value &data);
    int ModifyIPCInfo(const Json::Value &data);
    int DeleteIpc(const Json::Value &data);
    int setRemoteIpcNet(const Json::Value &data);

    static constexpr uint32_t message = 530;
    static constexpr uint32_t record_size = 768;
    static constexpr uint32_t search_command = 310;
    static constexpr uint32_t search_record_size = 408;
    static constexpr uint32_t network_message = 848;
    static constexpr uint32_t network_record_size = 832;
    // The selector word of a channel: 1 << c below 32, else 0xFFFF0000 + c.
    static uint32_t selector(int channel);

private:
    std::map<const CKvDevice *, std::set<std::string>> enabled_;
};
