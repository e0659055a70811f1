#pragma once
// Device-wide system pages:
//   SysParamUSer   (505) user accounts (48-byte head, 272-byte users): a
//                  client kind that masks the passwords, checks of
//                  distinct and current passwords (21, 22), the first
//                  user's rights never written, the first user's password
//                  changed after a fresh query;
//   CSysInfBase    (502) the 700-byte information block, with the 208-byte
//                  extension block of 803 on request; a P2P identifier of
//                  other bytes than digits, letters and '-' is cleared in
//                  the held block;
//   CSystemID      (558) the system ID;
//   SysInfHdd      (503) disks and the disk settings block;
//   CSysMaintain   (525) the maintenance block;
//   SysParamDst    (524) clock, daylight saving, NTP and display formats;
//   SysParamPTZ    (510) PTZ serial settings per channel (duplicate
//                  addresses refused with 5 unless the interface type is
//                  50 or 52), tours and dwell times one channel at a time;
//   SysParamSerial (504) the device's serial port;
//   ProManage      (589) custom stream protocols;
//   VideoOutput    (807) the local video outputs.
#include "rule_parts.h"

class SysParamUSer : public kvparam::param_page {
public:
    SysParamUSer();
    using param_page::QueryAll;
    std::string QueryAll(std::string data) override;
    int SaveAll(std::string text) override;
    int ModifyPassword(std::string text) override;

    static constexpr uint32_t message = 505;
    static constexpr uint32_t head_size = 48;
    static constexpr uint32_t record_size = 272;
    static constexpr int masked_client = 165;
    static constexpr int same_password = 21;
    static constexpr int wrong_password = 22;

protected:
    void render_extra(const uint8_t *record, int i, Json::Value &obj) override;

private:
    int client_kind_ = -1;
};

class CSysInfBase : public kvparam::param_page {
public:
    CSysInfBase();
    std::string QueryAll(bool) override { return param_answer_err; }
    std::string QueryAll(std::string data) override;
    int SaveAll(std::string text) override;

    static constexpr uint32_t message = 502;
    static constexpr uint32_t block_size = 700;
    static constexpr uint32_t second_message = 803;
    static constexpr uint32_t second_size = 208;
};

class CSystemID : public kvparam::single_page {
public:
    CSystemID();
    static constexpr uint32_t message = 558;
    static constexpr uint32_t block_size = 24;
};

class SysInfHdd : public kvparam::param_page {
public:
    SysInfHdd();
    int SaveAll(std::string text) override;
    static constexpr uint32_t message = 503;
    static constexpr uint32_t head_size = 912;
    static constexpr uint32_t record_size = 48;

protected:
    void render_extra(const uint8_t *record, int i, Json::Value &obj) override;
};

class CSysMaintain : public kvparam::single_page {
public:
    CSysMaintain();
    static constexpr uint32_t message = 525;
    static constexpr uint32_t block_size = 400;
};

class SysParamDst : public kvparam::single_page {
public:
    SysParamDst();
    static constexpr uint32_t message = 524;
    static constexpr uint32_t block_size = 292;

protected:
    bool store_extra(const Json::Value &elem, uint8_t *record, int j) override;
};

class SysParamPTZ : public kvparam::channel_page {
public:
    SysParamPTZ();
    std::string QueryOne(int ch) override;
    int SaveAll(std::string text) override;
    int SaveOne(int ch, std::string text) override;
    static constexpr uint32_t message = 510;
    static constexpr uint32_t record_size = 1300;
    static constexpr int duplicate_addresses = 5;

protected:
    void render_extra(const uint8_t *record, int i, Json::Value &obj) override;
    bool store_extra(const Json::Value &elem, uint8_t *record, int j) override;
};

class SysParamSerial : public kvparam::single_page {
public:
    SysParamSerial();
    static constexpr uint32_t message = 504;
    static constexpr uint32_t block_size = 12;
};

class ProManage : public kvparam::param_page {
public:
    ProManage();
    static constexpr uint32_t message = 589;
    static constexpr uint32_t record_size = 284;
};

class VideoOutput : public kvparam::held_head_page {
public:
    VideoOutput();
    static constexpr uint32_t message = 807;
    static constexpr uint32_t block_size = 1216;
};
