#pragma once
// The alarm side of the simulated device: the AI report subscription (main
// 71 with report kind 5) after which the device pushes report frames on the
// link, and the alarm parameter channel (main 282 subscription, 283 JSON
// texts both ways, 32 heartbeats). AI requests on the parameter channel
// ("msgType" "AI_...") are answered from the catalogue that
// tests/devsim/http_ai_peer.py answers from over HTTP.
#include "DeviceSim.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <map>
#include <string>
#include <vector>

namespace devsim {

class AlarmDevice {
public:
    explicit AlarmDevice(DeviceSim &sim);

    // Answer of the report subscription (0 accepts).
    void set_report_ack(std::uint16_t ack) { report_ack_ = ack; }
    // Answer of the parameter subscription (0 accepts).
    void set_param_ack(std::uint16_t ack) { param_ack_ = ack; }
    // Whether the device answers each heartbeat with one.
    void set_echo_heartbeats(bool on) { echo_heartbeats_ = on; }

    // Links on which a subscription was accepted, in order.
    std::vector<int> report_links() const;
    std::vector<int> param_links() const;
    int report_requests() const { return report_requests_.load(); }
    int param_requests() const { return param_requests_.load(); }

    // A report frame: 40-byte frame head of the given type whose bytes 32 to
    // 39 are `head8`, then the data.
    static std::vector<std::uint8_t> report_frame(std::uint8_t type, std::uint32_t number, const std::uint8_t head8[8],
                                                  const std::vector<std::uint8_t> &data);
    // A JSON text (main 283) or any other message pushed on a link.
    bool push_json(int link, const std::string &text);
    bool push_message(int link, std::uint16_t main, const std::vector<std::uint8_t> &payload);
    // An unsolicited alarm report of a media-port device: main 890 with the
    // report kind in the sub number (binary records, or 65502 with the HTTP
    // alarm push text), on any link of sim.
    static bool push_alarm_record(DeviceSim &sim, int link, std::uint16_t kind, const std::vector<std::uint8_t> &record);

    // The catalogue file of the AI answers (its format is described in
    // http_ai_peer.py); empty: the file named by KV_AI_CATALOGUE. The file is
    // read again for every request. Searches are kept per link. Extra face
    // pictures (AI_getExtraFaces) come from "face_store"/"extra" (face id as
    // text -> the pictures), as http_ai_faces_peer.py reads them.
    void set_ai_catalogue(const std::string &path);
    // The AI request texts received, in order.
    std::vector<std::string> ai_requests() const;
    // The answer to one AI request text on a link; empty for a text that is
    // no AI request (it gets no answer).
    std::string answer_ai(int link, const std::string &request);
    // A version-2 binary face report block with one face per channel
    // number, snapshot ids from first_snap, dated 2024-01-15.
    static std::vector<std::uint8_t> face_block(const std::vector<std::uint32_t> &channels, std::uint32_t first_snap);
    // Pushes one face report frame (report type 0, binary) on a report link.
    bool push_face_report(int link, std::uint32_t number, const std::vector<std::uint8_t> &block);

private:
    DeviceSim &sim_;
    std::atomic<std::uint16_t> report_ack_{0};
    std::atomic<std::uint16_t> param_ack_{0};
    std::atomic<bool> echo_heartbeats_{false};
    std::atomic<int> report_requests_{0};
    std::atomic<int> param_requests_{0};
    mutable std::mutex mutex_;
    std::vector<int> report_links_;
    std::vector<int> param_links_;
    std::string ai_catalogue_;
    std::vector<std::string> ai_requests_;
    // (link, record kind) -> the records the last search found.
    std::map<std::pair<int, std::string>, std::vector<std::string>> ai_searches_;
};

} // namespace devsim
