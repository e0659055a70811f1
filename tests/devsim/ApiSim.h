#pragma once
// Device side of the parameter and transfer requests for tests: parameter
// replies in the line's layout, and scripted answers to the log query, the
// parameter export and the parameter import (which arrives in two messages).
#include "DeviceSim.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace devsim {

// A parameter reply: u32 payload length - 4, the record (its own length in
// its first u32), and when items are given the list: u32 list length, then
// per item u32 element length and the item.
std::vector<std::uint8_t> param_reply(const std::vector<std::uint8_t> &record,
                                      const std::vector<std::vector<std::uint8_t>> &items);

// A record of n bytes whose first u32 is n and whose other bytes are fill.
std::vector<std::uint8_t> sized_record(std::uint32_t n, std::uint8_t fill);

// Answers of the transfer requests (main 328, 414, 415), and what arrived.
class TransferSim {
public:
    explicit TransferSim(DeviceSim &sim);

    // The ack of the first answer of each request (0, or 50 busy ...).
    void set_open_ack(std::uint16_t ack);
    // The ack of the import's second answer.
    void set_block_ack(std::uint16_t ack);
    // Payload of the log and export answers.
    void set_payload(std::vector<std::uint8_t> payload);

    std::vector<Received> imports() const;

    // A log answer: the record count and size words, then the record bytes
    // as given (fewer or more than count x size for short and surplus
    // answers).
    static std::vector<std::uint8_t> log_payload(std::uint32_t count, std::uint32_t size,
                                                 const std::vector<std::uint8_t> &records);

private:
    DeviceSim &sim_;
    mutable std::mutex mutex_;
    std::uint16_t open_ack_ = 0;
    std::uint16_t block_ack_ = 0;
    std::vector<std::uint8_t> payload_;
    std::vector<Received> imports_;
};

} // namespace devsim
