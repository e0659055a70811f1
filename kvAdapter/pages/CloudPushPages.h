#pragma once
// Cloud storage, Wi-Fi and push pages:
//   NormalCloSto       (563) cloud storage upload (496 bytes);
//   NormalCloStoEm     (564) its mail account (240 bytes);
//   TolvaWifi          (717) Wi-Fi channel and region (56 bytes);
//   TolvaCloSto        (805) new cloud storage: a 196-byte head shown in every
//                      record object, 164-byte records per channel; a save
//                      takes the head values from the element that "curCh"
//                      of element 0 names (a "curCh" naming no element
//                      refuses the save);
//   KvPush             (596) registers a phone with the push service: save
//                      only, built afresh from all seven texts (a missing
//                      one refuses the save); "time out" (ms) is clamped to
//                      1..60 s (0 or absent: the SDK's default), since one
//                      parameter worker serves every device;
//   KvPushSubscription (728) which alarms are pushed per channel (620 bytes,
//                      built afresh on save).
// A refusal for lack of rights is reported as 2 by the push pages too.
#include "struct_page.h"

class NormalCloSto : public kvparam::param_page {
public:
    NormalCloSto();
    static constexpr uint32_t message = 563;
    static constexpr uint32_t structure_size = 496;
};

class NormalCloStoEm : public kvparam::param_page {
public:
    NormalCloStoEm();
    static constexpr uint32_t message = 564;
    static constexpr uint32_t structure_size = 240;
};

class TolvaWifi : public kvparam::param_page {
public:
    TolvaWifi();
    static constexpr uint32_t message = 717;
    static constexpr uint32_t structure_size = 56;
};

class TolvaCloSto : public kvparam::param_page {
public:
    TolvaCloSto();
    int SaveAll(std::string text) override;
    static constexpr uint32_t message = 805;
    static constexpr uint32_t head_size = 196;
    static constexpr uint32_t record_size = 164;

protected:
    void render_extra(const uint8_t *record, int i, Json::Value &obj) override;
};

class KvPush : public CParamBase {
public:
    int SaveAll(std::string text) override;
    static constexpr uint32_t message = 596;
    static constexpr uint32_t structure_size = 1824;
    static constexpr uint32_t min_timeout_ms = 1000;
    static constexpr uint32_t max_timeout_ms = 60000;
    // The time-out of the set request from the save object: 0 when absent
    // or 0, else clamped to min..max; false when it is not a number.
    static bool timeout_ms(const Json::Value &root, uint32_t &out);
    // Whether the save object holds each of the seven text keys as a text.
    static bool texts_given(const Json::Value &root);
    // The time-out of the last set request sent (for tests).
    static uint32_t last_timeout_ms();
};

class KvPushSubscription : public kvparam::param_page {
public:
    KvPushSubscription();
    int SaveAll(std::string text) override;
    static constexpr uint32_t message = 728;
    static constexpr uint32_t structure_size = 620;
};
