#pragma once
// Channel display, channel information and factory-value pages:
//   ChLive       (573) 1696-byte on-screen display records: the channel names
//                the device object reads and renames, positions, time and
//                date modes, text lines, colours;
//   ChnInfo      (701) 160-byte read-only channel information with the
//                streams as texts;
//   Defaultparam (521) save only: a 24-byte block of the setting groups to
//                restore.
#include "param_page.h"

class ChLive : public kvparam::param_page {
public:
    ChLive();
    std::string QueryOne(int ch) override;

    static constexpr uint32_t message = 573;
    static constexpr uint32_t record_size = 1696;
};

class ChnInfo : public kvparam::param_page {
public:
    ChnInfo();
    int SaveAll(std::string text) override { return CParamBase::SaveAll(text); }

    static constexpr uint32_t message = 701;
    static constexpr uint32_t record_size = 160;

protected:
    void render_extra(const uint8_t *record, int i, Json::Value &obj) override;
};

class Defaultparam : public kvparam::param_page {
public:
    Defaultparam();
    std::string QueryAll(bool) override { return param_answer_err; }
    int SaveAll(std::string text) override;

    static constexpr uint32_t message = 521;
    static constexpr uint32_t block_size = 24;
};
