#pragma once
// Search of the device's log (registry number 160608): the condition text
// of a type-900 request becomes the 24-byte log condition, the device
// answers through the log query with a count, a record size and the
// records, and the page answers {"logArr": [...]} ("{}" for an answer
// without records, "suc" when the device sent nothing at all).
#include "CParamBase.h"

#include <cstdint>
#include <vector>

class Devlog : public CParamBase {
public:
    std::string QueryAll(std::string data) override;
    using CParamBase::QueryAll;

    // The answer store handed to the log query.
    static void KvSearchLogCallback(const void *data, uint32_t length, void *user);
    // The same store for a caller that holds an answer payload itself.
    void SearchLogProc(const void *data, uint32_t length);
    // Whole records of the last answer stored (0 before any).
    std::size_t storedRecords() const { return record_count_; }

    static constexpr uint32_t message = 160608;
    static constexpr std::size_t condition_size = 24;
    static constexpr std::size_t record_view = 64; // bytes of a record the page reads

private:
    void store(const uint8_t *payload, uint32_t length);

    bool stored_ = false;
    uint32_t record_size_ = 0;
    std::size_t record_count_ = 0;
    std::vector<uint8_t> reply_;
};
