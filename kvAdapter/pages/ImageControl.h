#pragma once
// Camera image pages:
//   ImgCtrl    (587) 104-byte image-control records per channel; with a data
//              text the 336-byte camera-mode records of message 712 (a mode
//              and three image-control blocks), chosen by "isDefault"; the
//              save's text shape picks the list: a "mode" key the camera
//              modes, one element the record its "ch" names alone, more
//              elements the whole image list;
//   FishEye    (711) one 80-byte fisheye structure, current values only;
//   FloodLight (838) 624-byte flood-light records with a weekly plan and a
//              region read as blocks or as four rectangles by "MbRow".
#include "rule_parts.h"

class ImgCtrl : public kvparam::channel_page {
public:
    ImgCtrl();
    using param_page::QueryAll;
    std::string QueryAll(std::string data) override;
    std::string QueryOne(int ch) override;
    int SaveAll(std::string text) override;

    static constexpr uint32_t message = 587;
    static constexpr uint32_t record_size = 104;
    static constexpr uint32_t mode_message = 712;
    static constexpr uint32_t mode_record_size = 336;

private:
    int save_modes(const Json::Value &list);
    int save_one(const Json::Value &elem);
};

class FishEye : public kvparam::held_head_page {
public:
    FishEye();
    static constexpr uint32_t message = 711;
    static constexpr uint32_t structure_size = 80;
};

class FloodLight : public kvparam::param_page {
public:
    FloodLight();
    static constexpr uint32_t message = 838;
    static constexpr uint32_t record_size = 624;
};
