#pragma once
// Basic network settings (511): one object merged from three structures of
// the device, network base 511 (460 bytes), IPv6 600 (136 bytes, only its
// keys when the device answers) and RTSP 548 (88 bytes, three of its keys).
// A save sends 548, then 511, then 600 when the device reported IPv6 on; a
// refused 548 ends the save with 2 before anything else is sent. The
// credential texts written are chosen by the new "NetworkMode" or by
// "curPage" (1 PPPoE, 2 mobile network, 3 wireless).
#include "struct_page.h"

class NetBase : public kvparam::param_page {
public:
    NetBase();
    std::string QueryAll(bool dflt) override;
    int SaveAll(std::string text) override;

    static constexpr uint32_t message = 511;
    static constexpr uint32_t structure_size = 460;
    static constexpr uint32_t ipv6_message = 600;
    static constexpr uint32_t ipv6_size = 136;
    static constexpr uint32_t rtsp_message = 548;
    static constexpr uint32_t rtsp_size = 88;

private:
    // The device's buffer of one structure (slot 0, 1 or 2), sized.
    std::vector<uint8_t> &held(int slot, uint32_t size);
    // Zero-fills buffer, sets its size word and queries it in place.
    int query_in_place(uint32_t msg, std::vector<uint8_t> &buffer, bool dflt);
};
