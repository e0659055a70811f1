#pragma once
// Address filter (547): a switch in an 8-byte head and a list of 16-byte
// address entries. The query shows the entries before the first empty one
// (first address byte 0); a save edits the held entries in order, empties
// those the text leaves out by zeroing their first address byte only, and
// never lengthens the device's list. The data-text query picks channels
// 0..15 ("ch" 0) or all channels ("ch" non-zero).
#include "struct_page.h"

class IPFilter : public kvparam::param_page {
public:
    IPFilter();
    std::string QueryAll(bool dflt) override;
    std::string QueryAll(std::string data) override;
    int SaveAll(std::string text) override;

    static constexpr uint32_t message = 547;
    static constexpr uint32_t head_size = 8;
    static constexpr uint32_t record_size = 16;

protected:
    std::vector<uint8_t> condition_structure() override;

private:
    std::string query(bool first_sixteen);
    bool first_sixteen_ = false;
};
