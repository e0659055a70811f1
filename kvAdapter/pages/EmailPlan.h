#pragma once
// E-mail schedule (578): a 1924-byte common structure with the device-wide
// event week, and 392-byte records of a week of slot bytes per channel, one
// bit per trigger kind. Every record object shows the common "Event" week;
// a save takes it from the first element.
#include "param_page.h"

class EmailPlan : public kvparam::param_page {
public:
    EmailPlan();
    int SaveAll(std::string text) override;

    static constexpr uint32_t message = 578;
    static constexpr uint32_t structure_size = 1924;
    static constexpr uint32_t record_size = 392;

protected:
    void render_extra(const uint8_t *record, int i, Json::Value &obj) override;
};
