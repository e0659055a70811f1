#pragma once
// Network service pages of one device structure each, shown as one object
// with the keys at top level and sent back whole:
//   FTP          (549) FTP upload: an 8800-byte head and one 12-byte record
//                      whose byte 9 is "ReqTypeMask";
//   GB28181      (722) SIP registration with a video platform (4348 bytes);
//   HttpSet      (804) HTTP event push, nine event entries (1028 bytes);
//   IEEEX        (819) IEEE 802.1X identity (104 bytes, head of a list query);
//   RTSP         (548) the RTSP server (88 bytes);
//   PlatformSet  (529) management platform registration (88 bytes);
//   SwitchSet    (713) the built-in PoE switch segment (48 bytes, queried
//                      with the structure itself as the condition);
//   NetDNS       (512) dynamic DNS (304 bytes);
//   SNMP         (825) the SNMP agent and its two v3 users (296 bytes);
//   NetEmail     (514) and NewNetEmail (813): the device's mail account
//                      (264 and 912 bytes);
//   SSL          (822) the HTTPS service switch, type and port (16 bytes);
//   NetVPN       (872) the VPN client (392 bytes);
//   IPFilterList (863) black and white lists of address ranges (5136 bytes);
//   NetFilter    (809) up to 16 filter rows (304 bytes).
#include "struct_page.h"

class FTP : public kvparam::param_page {
public:
    FTP();
    std::string QueryAll(bool dflt) override;
    int SaveAll(std::string text) override;
    static constexpr uint32_t message = 549;
    static constexpr uint32_t structure_size = 8800;
    static constexpr uint32_t record_size = 12;
};

class GB28181 : public kvparam::param_page {
public:
    GB28181();
    static constexpr uint32_t message = 722;
    static constexpr uint32_t structure_size = 4348;
};

class HttpSet : public kvparam::param_page {
public:
    HttpSet();
    static constexpr uint32_t message = 804;
    static constexpr uint32_t structure_size = 1028;
};

class IEEEX : public kvparam::head_page {
public:
    IEEEX();
    static constexpr uint32_t message = 819;
    static constexpr uint32_t structure_size = 104;
};

class RTSP : public kvparam::param_page {
public:
    RTSP();
    static constexpr uint32_t message = 548;
    static constexpr uint32_t structure_size = 88;
};

class PlatformSet : public kvparam::param_page {
public:
    PlatformSet();
    static constexpr uint32_t message = 529;
    static constexpr uint32_t structure_size = 88;
};

class SwitchSet : public kvparam::head_page {
public:
    SwitchSet();
    static constexpr uint32_t message = 713;
    static constexpr uint32_t structure_size = 48;

protected:
    std::vector<uint8_t> condition_structure() override;
    bool store_extra(const Json::Value &elem, uint8_t *record, int j) override;
};

class NetDNS : public kvparam::param_page {
public:
    NetDNS();
    static constexpr uint32_t message = 512;
    static constexpr uint32_t structure_size = 304;
};

class SNMP : public kvparam::head_page {
public:
    SNMP();
    static constexpr uint32_t message = 825;
    static constexpr uint32_t structure_size = 296;
};

class NetEmail : public kvparam::param_page {
public:
    NetEmail();
    static constexpr uint32_t message = 514;
    static constexpr uint32_t structure_size = 264;
};

class NewNetEmail : public kvparam::param_page {
public:
    NewNetEmail();
    static constexpr uint32_t message = 813;
    static constexpr uint32_t structure_size = 912;
};

class SSL : public kvparam::head_page {
public:
    SSL();
    static constexpr uint32_t message = 822;
    static constexpr uint32_t structure_size = 16;
};

class NetVPN : public kvparam::head_page {
public:
    NetVPN();
    static constexpr uint32_t message = 872;
    static constexpr uint32_t structure_size = 392;
};

class IPFilterList : public kvparam::param_page {
public:
    IPFilterList();
    static constexpr uint32_t message = 863;
    static constexpr uint32_t structure_size = 5136;
};

// The structure has room for 16 rows: "RowNum" is shown bounded to 0..16 with
// as many "RowsData" rows, and a save of more than 16 rows is refused
// (nothing is dropped silently).
class NetFilter : public kvparam::param_page {
public:
    NetFilter();
    static constexpr uint32_t message = 809;
    static constexpr uint32_t structure_size = 304;
    static constexpr uint32_t rows = 16;

protected:
    void render_extra(const uint8_t *record, int i, Json::Value &obj) override;
    bool store_extra(const Json::Value &elem, uint8_t *record, int j) override;
};
