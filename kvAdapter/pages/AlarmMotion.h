#pragma once
// Motion detection alarm of every channel (device message 516): 440-byte
// records, one per channel; the one-channel refresh replaces the record
// its channel word names.
#include "param_page.h"

#include <vector>

class AlarmMotion : public kvparam::param_page {
public:
    AlarmMotion();
    std::string QueryOne(int ch) override;

    static constexpr uint32_t message = 516;
    static constexpr uint32_t record_size = 440;
    // The rows of bytes 0..279, which the PIR alarm record shares.
    static std::vector<kvparam::field> shared_rows();
};
