#pragma once
// Report server, analogue channels, automatic upgrade and snapshot pages:
//   OVRAReport  (810) one 160-byte structure; a query for defaults reads the
//               current values;
//   AnalogCh    (597) 96-byte records, shown and saved up to the device's
//               analogue channel count;
//   AutoUpgrade (556) one 88-byte structure;
//   CaptureJh   (599) 396-byte records of a week of snapshot slot bytes;
//   CaptureSet  (598) 344-byte snapshot settings per channel.
#include "param_page.h"

class OVRAReport : public kvparam::param_page {
public:
    OVRAReport();
    static constexpr uint32_t message = 810;
    static constexpr uint32_t structure_size = 160;
};

class AnalogCh : public kvparam::param_page {
public:
    AnalogCh();
    static constexpr uint32_t message = 597;
    static constexpr uint32_t record_size = 96;

protected:
    std::size_t shown(const kvparam::device_state &s) const override;
};

class AutoUpgrade : public kvparam::param_page {
public:
    AutoUpgrade();
    static constexpr uint32_t message = 556;
    static constexpr uint32_t structure_size = 88;
};

class CaptureJh : public kvparam::param_page {
public:
    CaptureJh();
    static constexpr uint32_t message = 599;
    static constexpr uint32_t record_size = 396;
};

class CaptureSet : public kvparam::param_page {
public:
    CaptureSet();
    static constexpr uint32_t message = 598;
    static constexpr uint32_t record_size = 344;
};
