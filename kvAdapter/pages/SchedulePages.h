#pragma once
// Weekly plans per channel, one record per channel in delivery order:
//   PtzSchedule (868) 1560-byte records: per day and half-hour slot one word
//               whose bits 0..7 are the eight PTZ tasks ("PTZ0".."PTZ7", days
//               of {"PTZLo", "PTZHi"}); a save rebuilds each word from the
//               eight tasks (bits 8..31 end as zero);
//   FtpPlan     (866) 456-byte records: per day and slot one byte of trigger
//               bits (Normal, Motion, Alarm, Pir, Intelligent); a save keeps
//               bits 5..7 and "PageBit".
#include "struct_page.h"

class PtzSchedule : public kvparam::param_page {
public:
    PtzSchedule();
    static constexpr uint32_t message = 868;
    static constexpr uint32_t record_size = 1560;
};

class FtpPlan : public kvparam::param_page {
public:
    FtpPlan();
    static constexpr uint32_t message = 866;
    static constexpr uint32_t record_size = 456;
};
