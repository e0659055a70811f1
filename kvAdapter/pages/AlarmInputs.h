#pragma once
// Alarm pages of the device's abnormities and alarm inputs:
//   AlarmAbnormity (517) six 128-byte abnormity records asked as one block,
//                  objects 0 and 2 showing buffer items 2 and 0;
//   AlarmBlock     (582) a placeholder that neither queries nor saves;
//   AlarmIO        (518, or 531 on IP cameras) 136-byte input records;
//   AlarmNewIO     (808) 3632-byte items of three input records each.
#include "param_page.h"

class AlarmAbnormity : public kvparam::param_page {
public:
    AlarmAbnormity();
    std::string QueryAll(bool dflt) override;
    int SaveAll(std::string text) override;

    static constexpr uint32_t message = 517;
    static constexpr uint32_t record_size = 128;
    static constexpr std::size_t records = 6;
};

class AlarmBlock : public CParamBase {
public:
    std::string QueryAll(bool) override { return param_answer_err; }
    int SaveAll(std::string) override { return kvparam::save_failed; }
};

class AlarmIO : public kvparam::param_page {
public:
    AlarmIO();

    static constexpr uint32_t message = 518;
    static constexpr uint32_t camera_message = 531;
    static constexpr uint32_t record_size = 136;

protected:
    uint32_t message_now() const override;
};

class AlarmNewIO : public kvparam::param_page {
public:
    AlarmNewIO();
    std::string QueryAll(bool dflt) override;
    int SaveAll(std::string text) override;

    static constexpr uint32_t message = 808;
    static constexpr uint32_t record_size = 3632;
    static constexpr int inputs_per_item = 3;
};
