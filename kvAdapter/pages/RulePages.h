#pragma once
// Rule, occlusion, sound and meter pages:
//   LensShade            (592) 88-byte lens occlusion records, current
//                        values only, no "ch"; as many alarm outputs as the
//                        device has, at most the 17 the record holds;
//   PerimeterLine        (566) and PerimeterZone (703): 424-byte line rules;
//   PeopleCrossCounting  (707) 440-byte line rules of its own layout;
//   SoundAlarm           (861) 664-byte sound alarms with a weekly plan;
//   VoiceCtrl            (581) one 24-byte audio structure;
//   TypeMeterRecognition (724) 48-byte meter regions;
//   ShowIntell           (708) 288-byte display records, read only.
#include "rule_parts.h"

class LensShade : public kvparam::param_page {
public:
    LensShade();
    static constexpr uint32_t message = 592;
    static constexpr uint32_t record_size = 88;
};

class PerimeterRule : public kvparam::param_page {
public:
    PerimeterRule(uint32_t message, bool cross_counting);

protected:
    void render_extra(const uint8_t *record, int i, Json::Value &obj) override;
    bool store_extra(const Json::Value &elem, uint8_t *record, int j) override;
};

class PerimeterLine : public PerimeterRule {
public:
    PerimeterLine() : PerimeterRule(message, false) {}
    static constexpr uint32_t message = 566;
    static constexpr uint32_t record_size = 424;
};

class PerimeterZone : public PerimeterRule {
public:
    PerimeterZone() : PerimeterRule(message, false) {}
    static constexpr uint32_t message = 703;
    static constexpr uint32_t record_size = 424;
};

class PeopleCrossCounting : public PerimeterRule {
public:
    PeopleCrossCounting() : PerimeterRule(message, true) {}
    static constexpr uint32_t message = 707;
    static constexpr uint32_t record_size = 440;
};

class SoundAlarm : public kvparam::param_page {
public:
    SoundAlarm();
    static constexpr uint32_t message = 861;
    static constexpr uint32_t record_size = 664;
};

class VoiceCtrl : public kvparam::held_head_page {
public:
    VoiceCtrl();
    static constexpr uint32_t message = 581;
    static constexpr uint32_t structure_size = 24;
};

class TypeMeterRecognition : public kvparam::param_page {
public:
    TypeMeterRecognition();
    static constexpr uint32_t message = 724;
    static constexpr uint32_t record_size = 48;
};

class ShowIntell : public kvparam::param_page {
public:
    ShowIntell();
    // Read only: a save sends nothing and answers done.
    int SaveAll(std::string text) override { return CParamBase::SaveAll(text); }
    static constexpr uint32_t message = 708;
    static constexpr uint32_t record_size = 288;
};
