#pragma once
// The device side of the short media-port requests (thumbnails, timing,
// capture, device pictures) and of the remote firmware upgrade, scripted per
// test on a DeviceSim.
#include "DeviceSim.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace devsim {

using Bytes = std::vector<std::uint8_t>;

// One stream pack of the given type carrying data.
Bytes stream_pack(std::uint8_t type, const Bytes &data);
// A frame (40-byte head and data) cut into data packs.
Bytes frame_packs(const Bytes &frame);
// A plain message with the given head fields.
Bytes message(std::uint16_t main, std::uint16_t sub, std::uint32_t seq, std::uint16_t ack, const Bytes &payload);

// Playback thumbnail response head (140 bytes): picture size at 4, type at 8;
// bytes 64 on hold the recording entry.
Bytes thumb_head(std::uint32_t picture_size, std::uint32_t type, const Bytes &entry = {});
// Channel thumbnail response head (40 bytes): size at 12, type at 17.
Bytes channel_thumb_head(std::uint32_t picture_size, std::uint8_t type);

// The scripted upgrade device: answers the request, collects the data
// messages, answers the checksum message and then sends the flash progress
// or the camera reports.
struct UpgradeScript {
    std::uint16_t request_ack = 0;
    std::uint32_t wanted_parts = 0xFFFFFFFF;
    std::uint32_t wanted_bytes = 0;
    std::uint16_t check_ack = 0;
    Bytes check_payload = {1};
    std::vector<std::uint8_t> flash_progress;   // sub 764 messages after the check answer
    bool flash_done = true;                     // sub 765 after the progress; else the link stays open
    bool drop_after_progress = false;           // close the link after the progress
    std::vector<Bytes> camera_messages;         // payloads of report messages (types 4 and 5)
    std::uint16_t final_ack = 0;                // type 7: answer after the whole file
    bool silent_final = false;                  // type 7: no final answer
};

class UpgradeDevice {
public:
    UpgradeDevice(DeviceSim &sim, UpgradeScript script);
    // Payload bytes of the data messages (sub 761) in arrival order, and the
    // bytes of the plain transfer of type 7.
    Bytes data() const;
    int requests() const { return requests_.load(); }

private:
    Action handle(const Received &msg);
    DeviceSim &sim_;
    UpgradeScript script_;
    mutable std::mutex mutex_;
    Bytes data_;
    std::uint32_t plain_expected_ = 0;
    std::atomic<int> requests_{0};
};

} // namespace devsim
