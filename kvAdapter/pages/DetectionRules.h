#pragma once
// Detection and analysis rule pages, one record per channel:
//   HumanDetection     (705) and FaceDetection (706): 440-byte records of
//                      alarm linkage, 16 rule rectangles and 16 lines and
//                      a tail each message reads its own way; the face page
//                      also answers the defaults of one face kind (873 or
//                      874 only);
//   GoodsLostLegacy    (568) 432-byte left-object rules with 32 rectangles;
//   IntrusionDetection (725) 200-byte polygon rules (at most 16 points) and
//                      tuning values shown to four decimals;
//   RedMantleDetection (726) 80-byte tuning records, shown the same way;
//   DovraneFD          (817) 96-byte face-capture records without "ch",
//                      always read as current values.
#include "rule_parts.h"

class HumanDetection : public kvparam::param_page {
public:
    HumanDetection();
    static constexpr uint32_t message = 705;
    static constexpr uint32_t record_size = 440;

protected:
    void render_extra(const uint8_t *record, int i, Json::Value &obj) override;
    bool store_extra(const Json::Value &elem, uint8_t *record, int j) override;
};

class FaceDetection : public kvparam::param_page {
public:
    FaceDetection();
    using param_page::QueryAll;
    std::string QueryAll(std::string data) override;
    static constexpr uint32_t message = 706;
    static constexpr uint32_t record_size = 440;
    // The messages of the face kinds' default values.
    static constexpr uint32_t frontal_defaults = 873;
    static constexpr uint32_t multi_angle_defaults = 874;

protected:
    void render_extra(const uint8_t *record, int i, Json::Value &obj) override;
    bool store_extra(const Json::Value &elem, uint8_t *record, int j) override;
};

class GoodsLostLegacy : public kvparam::param_page {
public:
    GoodsLostLegacy();
    static constexpr uint32_t message = 568;
    static constexpr uint32_t record_size = 432;

protected:
    void render_extra(const uint8_t *record, int i, Json::Value &obj) override;
    bool store_extra(const Json::Value &elem, uint8_t *record, int j) override;
};

class IntrusionDetection : public kvparam::param_page {
public:
    IntrusionDetection();
    static constexpr uint32_t message = 725;
    static constexpr uint32_t record_size = 200;
    static constexpr int max_points = 16;
    static double Round(double value, short digits) { return kvparam::Round(value, digits); }

protected:
    void render_extra(const uint8_t *record, int i, Json::Value &obj) override;
    bool store_extra(const Json::Value &elem, uint8_t *record, int j) override;
};

class RedMantleDetection : public kvparam::param_page {
public:
    RedMantleDetection();
    static constexpr uint32_t message = 726;
    static constexpr uint32_t record_size = 80;
    static double Round(double value, short digits) { return kvparam::Round(value, digits); }

protected:
    void render_extra(const uint8_t *record, int i, Json::Value &obj) override;
};

class DovraneFD : public kvparam::param_page {
public:
    DovraneFD();
    static constexpr uint32_t message = 817;
    static constexpr uint32_t record_size = 96;
};
