#pragma once
// Pages read, and some saved, one channel at a time:
//   LiveParam  (715) 64-byte live parameters: the list with a data text, a
//              channel alone, saved one channel at a time;
//   VideoSet   (508) 96-byte colour records; the live view's colour panel
//              reads one channel and saves one value at a time by "key";
//   UserAF     (714) 32-byte lens focus records, current values only;
//   VideoCover (509) 308-byte privacy masks, a channel refreshed alone by
//              the delivered record's channel bits;
//   VideoRoi   (591) 208-byte regions of interest of three streams, shown
//              under "data".
// A single-channel save starts from the record this device's QueryOne of
// that channel delivered, else from that channel's record of its last list
// query; with neither it sends nothing and fails.
#include "rule_parts.h"

class LiveParam : public kvparam::channel_page {
public:
    LiveParam();
    std::string QueryAll(bool) override { return param_answer_err; }
    std::string QueryAll(std::string data) override;
    std::string QueryOne(int ch) override;
    int SaveAll(std::string text) override { return CParamBase::SaveAll(text); }
    int SaveOne(int ch, std::string text) override;
    static constexpr uint32_t message = 715;
    static constexpr uint32_t record_size = 64;
};

class VideoSet : public kvparam::channel_page {
public:
    VideoSet();
    std::string QueryOne(int ch) override;
    int SaveOne(int ch, std::string text) override;
    static constexpr uint32_t message = 508;
    static constexpr uint32_t record_size = 96;
};

class UserAF : public kvparam::channel_page {
public:
    UserAF();
    std::string QueryOne(int ch) override;
    int SaveOne(int ch, std::string text) override;
    static constexpr uint32_t message = 714;
    static constexpr uint32_t record_size = 32;
};

class VideoCover : public kvparam::channel_page {
public:
    VideoCover();
    std::string QueryOne(int ch) override;
    static constexpr uint32_t message = 509;
    static constexpr uint32_t record_size = 308;

protected:
    void render_extra(const uint8_t *record, int i, Json::Value &obj) override;
    bool store_extra(const Json::Value &elem, uint8_t *record, int j) override;
};

class VideoRoi : public kvparam::param_page {
public:
    VideoRoi();
    std::string QueryAll(bool dflt) override;
    int SaveAll(std::string text) override;
    static constexpr uint32_t message = 591;
    static constexpr uint32_t record_size = 208;

protected:
    std::vector<uint8_t> condition_structure() override;
};
