#pragma once
// kv::stream_client: the line's stream protocol above kv::tcp_client. Every
// message is a 16-byte binary head ("MPTg", head, body and total lengths), a
// JSON head, a JSON body sealed with AES-256-GCM under the login's session key,
// and an optional payload whose leading part may be sealed too.
// kv::base_client_wrapper is the stream context behind every kv_net_* handle.
#include "stream_transport.h"

#include <json/json.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

constexpr std::uint32_t stream_magic = 0x6754504D; // "MPTg"
constexpr std::size_t stream_head_size = 16;
constexpr std::uint32_t stream_max_message = 0xFFFFFF; // 16 + T must stay below
constexpr std::size_t stream_seal_overhead = 28;
constexpr std::size_t frame_head_size = 40;
constexpr std::size_t frame_min_size = frame_head_size + 1;
constexpr std::uint32_t frame_max_length = 0x1000000;
constexpr std::int32_t stream_result_ok = 200;
constexpr std::int32_t sealed_payload_all = 0x7fffffff;
constexpr char relay_magic[] = "KvP2PMSG";
constexpr std::size_t relay_text_max = 46;

enum stream_msg_type : unsigned {
    msg_live_request = 1,
    msg_playback_request = 2,
    msg_download_request = 3,
    msg_device_waiting = 4,
    msg_request_more = 5,
    msg_no_record = 6,
    msg_file_end = 7,
    msg_frame = 8,
    msg_heartbeat = 9,
    msg_key = 10,
    msg_talk = 11,
};

// Start-record values at offset 8 of the record the data callback gets first.
enum stream_start_mark : std::int32_t {
    start_mark_first_flag = 0,
    start_mark_second_flag = 1,
    start_mark_stream = 2,
};
constexpr std::int32_t start_mark_no_data = 1;

// Status texts of the codes reported to the status callback; null for codes
// that report nothing.
const char *stream_status_text(int code);
// Status code for a device result; 0 when the result reports nothing.
int stream_status_for_result(int result);

using stream_status_fn = void (*)(const char *json, void *user);
using stream_data_fn = bool (*)(const char *bytes, int length, void *user);

class stream_client;

class base_client_wrapper {
public:
    base_client_wrapper();
    virtual ~base_client_wrapper();
    base_client_wrapper(const base_client_wrapper &) = delete;
    base_client_wrapper &operator=(const base_client_wrapper &) = delete;

    virtual int update_session_info(const char *json) = 0;
    // Only the download wrapper closes an output file; -1 elsewhere.
    virtual int close_output() { return -1; }
    virtual void set_text(const char *text) { text_ = text ? text : ""; }

    // Copies the session keys that are present; always 0.
    int parse_session_param(const Json::Value &v, bool talk_to_device);
    // Hexadecimal text to the key bytes (old key wiped first).
    void set_key_hex(const std::string &hex);
    void reset_resume_state();
    void wipe_key();

    // Stops the client synchronously with msg and drops it; 0, or -1 without client.
    int stop_client(const char *msg);
    // Start of an update: parses json into v, stops and drops the client and
    // takes the session keys in for a new session; false for bad JSON.
    bool begin_update(const char *json, Json::Value &v);

    std::string id;
    std::vector<std::uint8_t> key;
    std::string ip;
    std::string log_tag;
    std::int32_t media_port = 0;
    std::int32_t channel = -1;
    std::uint32_t session_index = 0;
    bool relayed = false;
    bool analogue_channel = false;
    bool speaker_channel = false;
    bool plain_mode = false;
    std::string session_id;
    std::string check_id;
    stream_data_fn data_cb = nullptr;
    stream_status_fn status_cb = nullptr;
    void *user = nullptr;
    std::uint64_t index_time = 0;
    std::string stream_mode = "Mainstream";
    bool in_sync = true;
    char last_type = '0';
    std::uint64_t last_key_time_us = 0;
    std::uint64_t last_time_us = 0;
    std::uint32_t last_number = 0;

    // Playback and download request.
    std::string begin_date, begin_time, end_date, end_time;
    std::string orig_begin_date, orig_begin_time, orig_end_date, orig_end_time;
    std::uint32_t record_type = 0;
    std::int32_t request_frame_count = 0;
    std::int32_t speed = 0;
    bool first_frame_flag1 = false;
    bool first_frame_flag2 = false;
    std::int32_t dst_flag = 0;
    std::array<std::int32_t, 4> record_type_ex{};
    std::string record_type_arr;
    bool by_file = false;             // download of one record file
    std::uint32_t disk_event_id = 0;  // by-file download
    std::uint32_t record_id = 0;      // by-file download

    // "YYYY-MM-DD hh:mm:ss --- YYYY-MM-DD hh:mm:ss" of the request's span (log lines).
    std::string time_span_text() const;

    std::shared_ptr<stream_client> client;

protected:
    std::string text_;
};

// A JSON object text (null or anything else: false).
bool parse_stream_json(const char *text, Json::Value &out);
// Maps "main stream" ... "zero stream" to the protocol's stream modes.
std::string stream_mode_for(const std::string &stream_type);
// "YYYY-MM-DD hh:mm:ss" to "MM/DD/YYYY" and "hh:mm:ss"; false when malformed.
// An all-zero time gives two empty texts.
bool split_stream_time(const std::string &text, std::string &date, std::string &time, bool zero_is_empty);
// UTC "%04d-%02d-%02d %02d:%02d:%02d" of a time in microseconds.
std::string utc_text(std::uint64_t time_us);
// The "record_type_ex" array: values up to the last non-zero one, at least one.
Json::Value record_type_ex_json(const std::array<std::int32_t, 4> &v);
// Puts the "rec_type_arr" array read from text into body; nothing for an
// empty or malformed text.
void put_record_type_arr(Json::Value &body, const std::string &text);
void read_record_type_ex(const Json::Value &v, std::array<std::int32_t, 4> &out);
// Compact text of an array "record_type_arr", else "".
std::string compact_array_text(const Json::Value &v);

class stream_client : public tcp_client {
public:
    stream_client(io_context &ctx, int kind, base_client_wrapper *wrapper);
    ~stream_client() override;

    // I/O thread: answers a waiting device when the consumer accepts data or
    // the user asked for more.
    void handle_request_more(bool asked);
    void set_half_duplex(bool on) { half_duplex_ = on; }

    // Exposed for the frame-parser fuzz target and the tests.
    net_error_code feed(buffer &buf) { return unpacker(buf); }
    net_error_code build_first(buffer &buf) { return packer(buf); }

protected:
    net_error_code packer(buffer &buf) override;
    net_error_code unpacker(buffer &buf) override;
    net_error_code heat_beat_packer(buffer &buf) override;
    void handle_connect_status(int status) override;
    void reset_session() override;
    net_error_code send_data(buffer data) override;
    void detach_context() override { wrapper_ = nullptr; }

    virtual void packer_json_head(Json::Value &head) = 0;
    virtual void packer_json_body(Json::Value &body) = 0;

    base_client_wrapper *wrapper() const { return wrapper_; }
    std::uint32_t next_seq() { return ++sequence_; }

private:
    struct parsed {
        unsigned type = 0;
        bool has_type = false;
        std::int32_t result = stream_result_ok;
        std::uint32_t encrypt_length = 0;
    };

    net_error_code dispatch_msg(std::uint8_t *msg, std::uint32_t h, std::uint32_t b, std::uint32_t t);
    net_error_code parse_json(const char *text, std::size_t len, parsed &out);
    net_error_code decript(const std::uint8_t *head, std::uint32_t h, std::uint8_t *body, std::uint32_t b,
                           std::uint32_t &plain);
    net_error_code deliver_frame(const std::uint8_t *frame, std::size_t len, bool sealed);
    void deliver_end(unsigned type);
    void give_start_record(const std::uint8_t *frame, std::int32_t mark_if_plain);
    bool resync_accepts(char type, std::uint64_t time_us, std::uint32_t number);
    void note_frame(char type, std::uint64_t time_us, std::uint32_t number);
    void mark_established(std::int32_t result);
    net_error_code send_small_msg(unsigned type, buffer &out, const std::uint8_t *payload, std::size_t length);
    net_error_code encript(buffer &buf, std::size_t head_offset);
    // Appends the preamble (may be empty), the message head and the head and
    // body texts, sealed from the message head on; the first failure or success.
    net_error_code append_message(buffer &buf, const std::string &preamble, const std::string &head_text,
                                  const std::string &body_text);
    void report(int code);
    std::string relay_text() const;

    base_client_wrapper *wrapper_;
    std::uint32_t sequence_;
    bool first_packed_ = false;
    bool established_ = false;
    bool first_frame_seen_ = false;
    bool a01_logged_ = false;
    bool device_waiting_ = false;
    bool more_asked_ = false;
    bool consumer_refused_ = false;
    std::int32_t drop_count_ = 0;
    std::int32_t sealed_payload_limit_ = 0;
    bool half_duplex_ = false;
};

} // namespace kv
