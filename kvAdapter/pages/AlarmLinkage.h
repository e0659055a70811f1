#pragma once
// Alarm pages of PIR detection, the alarm week and PTZ linkage:
//   AlarmPIR  (723) 472-byte records, bytes 0..279 as the motion record;
//   AlarmPlan (716) 392-byte records of a week of slot bytes, one bit per
//             alarm kind;
//   AlarmPtz  (814) 112-byte records plus one 65544-byte structure, shown
//             as {"AllChData": [...], "NoChData": [[...]]}; saved from the
//             records' array alone, the structure never sent.
#include "param_page.h"

class AlarmPIR : public kvparam::param_page {
public:
    AlarmPIR();
    std::string QueryOne(int ch) override;

    static constexpr uint32_t message = 723;
    static constexpr uint32_t record_size = 472;
};

class AlarmPlan : public kvparam::param_page {
public:
    AlarmPlan();

    static constexpr uint32_t message = 716;
    static constexpr uint32_t record_size = 392;
};

class AlarmPtz : public kvparam::param_page {
public:
    AlarmPtz();
    int SaveAll(std::string text) override;

    static constexpr uint32_t message = 814;
    static constexpr uint32_t record_size = 112;
    static constexpr uint32_t structure_size = 65544;
};
