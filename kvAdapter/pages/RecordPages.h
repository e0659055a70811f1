#pragma once
// Recording pages beside the weekly record schedule:
//   IntelligentPlan    (registered as 522, sent as 520) the analysis bits of
//                      the record schedule: bit 3 of the slot bytes on
//                      recorders of type 6 whose UiType is neither '2' nor
//                      '4', else bit 0 of the slot words; the AI bits 1..3 of
//                      the slot words except on IP cameras;
//   IntelligentNewUser (826) 208-byte analysis tuning records;
//   RecPlanIPC         (registered as 160825, sent as 520) a camera's record
//                      schedule, saved from flat arrays of day values;
//   RecPlanSmart       (585) 392-byte smart schedule records;
//   RecConfig          (519) an 8-byte head of device-wide values and
//                      116-byte records; the head is saved from element
//                      "curCh" of the first element;
//   RecInfo            (702) 32-byte read-only record states.
#include "param_page.h"

class IntelligentPlan : public kvparam::param_page {
public:
    IntelligentPlan();
    static constexpr uint32_t message = 520;
    static constexpr uint32_t record_size = 2268;

protected:
    void render_extra(const uint8_t *record, int i, Json::Value &obj) override;
    bool store_extra(const Json::Value &elem, uint8_t *record, int j) override;
};

class IntelligentNewUser : public kvparam::param_page {
public:
    IntelligentNewUser();
    static constexpr uint32_t message = 826;
    static constexpr uint32_t record_size = 208;
};

class RecPlanIPC : public kvparam::param_page {
public:
    RecPlanIPC();
    static constexpr uint32_t message = 520;

protected:
    void render_extra(const uint8_t *record, int i, Json::Value &obj) override;
    bool store_extra(const Json::Value &elem, uint8_t *record, int j) override;
};

class RecPlanSmart : public kvparam::param_page {
public:
    RecPlanSmart();
    static constexpr uint32_t message = 585;
    static constexpr uint32_t record_size = 392;

protected:
    void render_extra(const uint8_t *record, int i, Json::Value &obj) override;
    bool store_extra(const Json::Value &elem, uint8_t *record, int j) override;
};

class RecConfig : public kvparam::param_page {
public:
    RecConfig();
    int SaveAll(std::string text) override;
    static constexpr uint32_t message = 519;
    static constexpr uint32_t head_size = 8;
    static constexpr uint32_t record_size = 116;

protected:
    void render_extra(const uint8_t *record, int i, Json::Value &obj) override;
};

class RecInfo : public kvparam::param_page {
public:
    RecInfo();
    int SaveAll(std::string text) override { return CParamBase::SaveAll(text); }
    static constexpr uint32_t message = 702;
    static constexpr uint32_t record_size = 32;

protected:
    void render_extra(const uint8_t *record, int i, Json::Value &obj) override;
};
