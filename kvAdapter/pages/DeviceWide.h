#pragma once
// Pages of one device-wide structure:
//   IOAlarmManage (818) the arming switch of the sensors, which of the 16
//                 follow it, and their names (1056 bytes);
//   ZeroChannel   (601) the zero channel (352 bytes), queried with the
//                 structure itself as the condition and saved with its size
//                 word as queried.
#include "param_page.h"

class IOAlarmManage : public kvparam::param_page {
public:
    IOAlarmManage();
    static constexpr uint32_t message = 818;
    static constexpr uint32_t structure_size = 1056;
};

class ZeroChannel : public kvparam::param_page {
public:
    ZeroChannel();
    std::string QueryAll(bool dflt) override;
    int SaveAll(std::string text) override;
    static constexpr uint32_t message = 601;
    static constexpr uint32_t structure_size = 352;

protected:
    std::vector<uint8_t> condition_structure() override;
};
