#pragma once
// Weekly record schedule of every channel (device message 520): 2268-byte
// records of eight day rows of 48 half-hour slots per record type, plus the
// per-day values of the smart schedule. The slot grid is the one later
// schedule pages share (planes()).
#include "param_page.h"

#include <set>

class RecPlan : public kvparam::param_page {
public:
    RecPlan();

    static constexpr uint32_t message = 520;
    static constexpr uint32_t record_size = 2268;
    static constexpr uint16_t week_days = 7;
    static constexpr uint16_t slot_count = 48;  // half-hour slots of a day
    // The slot grid: Normal, Motion, Alarm, Pir (bits 0, 1, 2, 7 of the slot
    // bytes at 348) and Intelligent (bit 0 of the slot words at 732).
    static const kvparam::day_plane *planes();
    static std::size_t plane_count();

    void forget(const CKvDevice *device) override;

protected:
    void render_extra(const uint8_t *record, int i, Json::Value &obj) override;
    bool store_extra(const Json::Value &elem, uint8_t *record, int j) override;

private:
    // Devices that have shown a smart record since they logged in: the smart
    // flag of the schedule, kept apart for each device.
    std::set<const CKvDevice *> m_smart;
};
