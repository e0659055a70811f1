#pragma once
// Stream encoding pages, one 132-byte encoding record per channel, each page
// showing and saving its own subset of the record:
//   MainEncode   (570) main stream;
//   SubEncode    (571) sub stream;
//   MobileEncode (572) mobile stream, or (704) 160-byte area records on
//                devices whose PageControl has bit 4; the save uses the form
//                of the device's last query;
//   AlarmEncode  (815 and 570) the alarm stream beside the main stream; the
//                save sends 815 first and stops when it is refused.
#include "param_page.h"

class MainEncode : public kvparam::param_page {
public:
    MainEncode();
    static constexpr uint32_t message = 570;
    static constexpr uint32_t record_size = 132;
};

class SubEncode : public kvparam::param_page {
public:
    SubEncode();
    static constexpr uint32_t message = 571;
};

class MobileEncode : public kvparam::param_page {
public:
    MobileEncode();
    std::string QueryAll(bool dflt) override;
    int SaveAll(std::string text) override;

    static constexpr uint32_t message = 572;
    static constexpr uint32_t area_message = 704;
    static constexpr uint32_t area_record_size = 160;
    static constexpr uint32_t area_page_bit = 1u << 4;
};

class AlarmEncode : public kvparam::param_page {
public:
    AlarmEncode();
    std::string QueryAll(bool dflt) override;
    int SaveAll(std::string text) override;

    static constexpr uint32_t message = 815;
};
