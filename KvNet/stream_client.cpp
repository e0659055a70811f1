#include "stream_client.h"

#include "gcm_seal.h"
#include "kv_json.h"
#include "kv_net_log.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace kv {

namespace {

std::atomic<std::uint32_t> g_sequence{0};

constexpr std::size_t status_json_size = 128;
constexpr int status_first_mapped_result = 400;
constexpr int status_last_mapped_result = 416;
constexpr int status_result_offset = 389;
constexpr int result_silent = 407;
constexpr std::uint8_t start_record_flag_bits = 0x81;
constexpr std::size_t start_mark_offset = 8;

std::uint32_t get_le32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint64_t get_le64(const std::uint8_t *p)
{
    return std::uint64_t(get_le32(p)) | std::uint64_t(get_le32(p + 4)) << 32;
}

void put_le32(std::uint8_t *p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

std::string write_json(const Json::Value &v)
{
    Json::StreamWriterBuilder builder;
    return Json::writeString(builder, v);
}

bool read_json(const char *text, std::size_t len, Json::Value &out)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(text, text + len, &out, &errors))
        return false;
    return out.isObject();
}

// Integral members; a member of another type reads as `fallback`.
std::int64_t jint(const Json::Value &o, const char *k, std::int64_t fallback)
{
    const Json::Value &x = o[k];
    if (x.isInt64())
        return x.asInt64();
    if (x.isUInt64())
        return static_cast<std::int64_t>(x.asUInt64());
    return fallback;
}

std::uint64_t juint64(const Json::Value &o, const char *k)
{
    const Json::Value &x = o[k];
    if (x.isUInt64())
        return x.asUInt64();
    return 0;
}

std::string jstring(const Json::Value &o, const char *k)
{
    const Json::Value &x = o[k];
    return x.isString() ? x.asString() : std::string();
}

const char *kind_name(int kind)
{
    switch (kind) {
    case stream_kind_live: return "preview";
    case stream_kind_remote_playback: return "playback";
    case stream_kind_download: return "download";
    case stream_kind_talk: return "talk";
    default: return nullptr;
    }
}

} // namespace

const char *stream_status_text(int code)
{
    switch (code) {
    case 2: return "start open stream";
    case 4: return "network closed";
    case 6: return "open stream success";
    case 7: return "open stream failed";
    case 8: return "network frame arrieved";
    case 9: return "file net end";
    case 10: return "record no data";
    case 11:
    case 12:
    case 13: return "id not found";
    case 14: return "json format invalid";
    case 15: return "get frame error";
    case 16: return "decrypt faild";
    case 17: return "msg type error";
    case 19: return "no authority";
    case 20: return "no resource";
    case 21: return "close direct";
    case 22: return "talk busy";
    case 23: return "talk fail";
    case 24: return "not enough bandwidth";
    case 25: return "device playback";
    case 26: return "four eye authority failed";
    case 27: return "in_ECO_mode";
    default: return nullptr;
    }
}

int stream_status_for_result(int result)
{
    if (result < status_first_mapped_result || result > status_last_mapped_result || result == result_silent)
        return 0;
    return result - status_result_offset;
}

bool parse_stream_json(const char *text, Json::Value &out)
{
    if (!text)
        return false;
    return read_json(text, std::strlen(text), out);
}

std::string stream_mode_for(const std::string &stream_type)
{
    if (stream_type == "sub stream")
        return "Substream";
    if (stream_type == "mobile stream")
        return "Mobilestream";
    if (stream_type == "fourth stream")
        return "Fourthstream";
    if (stream_type == "zero stream")
        return "Zerostream";
    return "Mainstream";
}

bool split_stream_time(const std::string &text, std::string &date, std::string &time, bool zero_is_empty)
{
    static const char seps[6] = {'-', '-', ' ', ':', ':', '\0'};
    long parts[6] = {};
    const char *p = text.c_str();
    for (int i = 0; i < 6; ++i) {
        char *end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p)
            return false;
        if (i < 5 && *end != seps[i])
            return false;
        parts[i] = v;
        p = (i < 5) ? end + 1 : end;
    }
    bool all_zero = true;
    for (long v : parts)
        all_zero = all_zero && v == 0;
    if (all_zero && zero_is_empty) {
        date.clear();
        time.clear();
        return true;
    }
    char d[32];
    char t[32];
    const int nd = std::snprintf(d, sizeof d, "%02ld/%02ld/%04ld", parts[1], parts[2], parts[0]);
    const int nt = std::snprintf(t, sizeof t, "%02ld:%02ld:%02ld", parts[3], parts[4], parts[5]);
    if (nd <= 0 || nd >= int(sizeof d) || nt <= 0 || nt >= int(sizeof t))
        return false;
    date = d;
    time = t;
    return true;
}

std::string utc_text(std::uint64_t time_us)
{
    const std::time_t secs = static_cast<std::time_t>(time_us / 1000000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

Json::Value record_type_ex_json(const std::array<std::int32_t, 4> &v)
{
    std::size_t n = 1;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] != 0)
            n = i + 1;
    Json::Value arr(Json::arrayValue);
    for (std::size_t i = 0; i < n; ++i)
        arr.append(v[i]);
    return arr;
}

void put_record_type_arr(Json::Value &body, const std::string &text)
{
    if (text.empty())
        return;
    Json::Value arr;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (reader->parse(text.data(), text.data() + text.size(), &arr, &errors))
        body["rec_type_arr"] = arr;
}

void read_record_type_ex(const Json::Value &v, std::array<std::int32_t, 4> &out)
{
    out.fill(0);
    const Json::Value &a = v["record_type_ex"];
    if (!a.isArray())
        return;
    for (Json::ArrayIndex i = 0; i < a.size() && i < out.size(); ++i)
        out[i] = a[i].isInt() ? a[i].asInt() : 0;
}

std::string compact_array_text(const Json::Value &v)
{
    const Json::Value &a = v["record_type_arr"];
    if (!a.isArray())
        return std::string();
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["commentStyle"] = "None";
    return Json::writeString(builder, a);
}

// ---- base_client_wrapper ----

base_client_wrapper::base_client_wrapper() = default;

base_client_wrapper::~base_client_wrapper() { wipe_key(); }

void base_client_wrapper::wipe_key()
{
    if (!key.empty())
        OPENSSL_cleanse(key.data(), key.size());
    key.clear();
}

void base_client_wrapper::set_key_hex(const std::string &hex)
{
    wipe_key();
    auto nibble = [](char c) -> std::uint8_t {
        if (c >= '0' && c <= '9')
            return std::uint8_t(c - '0');
        return std::uint8_t((static_cast<unsigned char>(c) & 0x0F) + 9);
    };
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        key.push_back(std::uint8_t(nibble(hex[i]) << 4 | (nibble(hex[i + 1]) & 0x0F)));
}

int base_client_wrapper::parse_session_param(const Json::Value &v, bool talk_to_device)
{
    if (!v.isObject())
        return 0;
    if (v.isMember("media port"))
        media_port = static_cast<std::int32_t>(jint(v, "media port", 0));
    if (v.isMember("ip")) {
        ip = jstring(v, "ip");
        log_tag = masked_log_tag(ip, media_port);
    }
    if (v.isMember("log_dev"))
        log_tag = jstring(v, "log_dev");
    if (v.isMember("id"))
        id = jstring(v, "id");
    if (v.isMember("key")) {
        std::string text = jstring(v, "key");
        set_key_hex(text);
        // The session key must not linger in freed memory.
        if (!text.empty())
            OPENSSL_cleanse(&text[0], text.size());
    }
    if (talk_to_device)
        channel = -1;
    else if (v.isMember("channel"))
        channel = static_cast<std::int32_t>(jint(v, "channel", channel));
    if (v.isMember("version") && jstring(v, "version") == "v1")
        plain_mode = true;
    if (v.isMember("session_index"))
        session_index = static_cast<std::uint32_t>(jint(v, "session_index", 0));
    if (v.isMember("login_type_kv_p2p"))
        relayed = kvnet::jbool(v, "login_type_kv_p2p");
    if (v.isMember("analogy_channel"))
        analogue_channel = kvnet::jbool(v, "analogy_channel");
    if (v.isMember("speaker_channel"))
        speaker_channel = kvnet::jbool(v, "speaker_channel");
    return 0;
}

namespace {

std::string span_part(const std::string &date, const std::string &time)
{
    if (date.size() != 10)
        return date + " " + time;
    return date.substr(6, 4) + "-" + date.substr(0, 2) + "-" + date.substr(3, 2) + " " + time;
}

} // namespace

std::string base_client_wrapper::time_span_text() const
{
    return span_part(begin_date, begin_time) + " --- " + span_part(end_date, end_time);
}

void base_client_wrapper::reset_resume_state()
{
    in_sync = true;
    last_type = '0';
    last_key_time_us = 0;
    last_time_us = 0;
    last_number = 0;
}

int base_client_wrapper::stop_client(const char *msg)
{
    if (!client)
        return -1;
    std::shared_ptr<stream_client> c = std::move(client);
    c->stop_sync(msg);
    return 0;
}

bool base_client_wrapper::begin_update(const char *json, Json::Value &v)
{
    if (!parse_stream_json(json, v))
        return false;
    stop_client("net_update_session_info");
    parse_session_param(v, false);
    session_id.clear();
    check_id.clear();
    return true;
}

// ---- stream_client ----

stream_client::stream_client(io_context &ctx, int kind, base_client_wrapper *wrapper)
    : tcp_client(ctx, kind), wrapper_(wrapper), sequence_(g_sequence.fetch_add(1))
{
}

stream_client::~stream_client() = default;

void stream_client::report(int code)
{
    if (!wrapper_ || !wrapper_->status_cb)
        return;
    char json[status_json_size] = {};
    if (code == stream_status_connected) {
        const unsigned port = local_port();
        if (port == 0)
            return;
        if (wrapper_->session_index != 0)
            std::snprintf(json, sizeof json, "{\"local_tcp_port\":%u,\"session_index\":%u}", port,
                          wrapper_->session_index);
        else
            std::snprintf(json, sizeof json, "{\"local_tcp_port\":%u}", port);
    } else {
        const char *text = stream_status_text(code);
        if (!text)
            return;
        char copy[strcpy_s_dest_size] = {};
        if (strcpy_s(copy, text) != 0)
            return;
        if (wrapper_->session_index != 0)
            std::snprintf(json, sizeof json, "{\"status\":\"%s\",\"session_index\":%u}", copy,
                          wrapper_->session_index);
        else
            std::snprintf(json, sizeof json, "{\"status\":\"%s\"}", copy);
    }
    wrapper_->status_cb(json, wrapper_->user);
    log_line(kvnet::log_info, "<handle_connect_status>, %s\n", json);
}

void stream_client::handle_connect_status(int status) { report(status); }

void stream_client::reset_session()
{
    first_packed_ = false;
    established_ = false;
    first_frame_seen_ = false;
    a01_logged_ = false;
    device_waiting_ = false;
    more_asked_ = false;
    consumer_refused_ = false;
    sealed_payload_limit_ = 0;
}

std::string stream_client::relay_text() const
{
    char text[64];
    const char *name = kind_name(kind());
    if (name)
        std::snprintf(text, sizeof text, "[stream] %s_ch_%d", name, wrapper_->channel);
    else
        std::snprintf(text, sizeof text, "unknown_%d", kind());
    std::string s = text;
    if (s.size() > relay_text_max)
        s.resize(relay_text_max);
    return s;
}

net_error_code stream_client::encript(buffer &buf, std::size_t head_offset)
{
    if (wrapper_->plain_mode)
        return net_success;
    std::uint8_t *head = buf.read_ptr() + head_offset;
    const std::uint32_t h = get_le32(head + 4);
    const std::uint32_t b = get_le32(head + 8);
    std::uint8_t *body = head + stream_head_size + h;
    if (buf.writeable_bytes() < stream_seal_overhead)
        return net_encript_error;
    const int n = kvnet::gcm_encrypt(wrapper_->key.data(), wrapper_->key.size(), body, b, body,
                                     b + stream_seal_overhead, {{head + stream_head_size, h}});
    if (n != int(b + stream_seal_overhead))
        return net_encript_error;
    buf.update_write_index(stream_seal_overhead);
    put_le32(head + 8, b + stream_seal_overhead);
    return net_success;
}

net_error_code stream_client::packer(buffer &buf)
{
    if (!wrapper_)
        return net_fail;
    base_client_wrapper &w = *wrapper_;
    if (!first_packed_) {
        first_packed_ = true;
        drop_count_ = 0;
        const bool resumable = kind() == stream_kind_remote_playback || kind() == stream_kind_download;
        if (resumable && w.last_number != 0 && w.last_key_time_us != 0) {
            w.in_sync = false;
        } else {
            w.in_sync = true;
            w.last_type = '0';
            w.last_number = 0;
            w.last_time_us = 0;
        }
        if (w.session_id.empty() && w.id.empty()) {
            log_line(kvnet::log_err, "<packer> first err, id or session_id is empty\n");
            return net_fail;
        }
        const bool use_session = !w.session_id.empty();
        Json::Value head(Json::objectValue);
        if (use_session)
            head["session_id"] = w.session_id;
        else
            head["key_id"] = w.id;
        head["msg_type"] = msg_key;
        Json::Value body(Json::objectValue);
        body["seq"] = next_seq();
        const std::string head_text = write_json(head);
        const std::string body_text = write_json(body);
        if (head_text.empty() || body_text.empty()) {
            log_line(kvnet::log_err, "<packer> first err, json_head or json_body is empty\n");
            return net_fail;
        }
        std::string preamble;
        if (w.relayed) {
            const std::string text = relay_text();
            std::uint8_t len[4];
            put_le32(len, static_cast<std::uint32_t>(text.size() + 1));
            preamble.assign(relay_magic, 8);
            preamble.append(reinterpret_cast<const char *>(len), 4);
            preamble.append(text.c_str(), text.size() + 1);
        }
        const net_error_code rc = append_message(buf, preamble, head_text, body_text);
        if (rc != net_success) {
            log_line(kvnet::log_err, "<packer> first err, %s, use_session_id:%d, version:%d\n", net_error_text(rc),
                     use_session ? 1 : 0, w.plain_mode ? 1 : 0);
            return net_fail;
        }
        log_line(kvnet::log_info, "<packer> first success, use_session_id:%d, version:%d\n", use_session ? 1 : 0,
                 w.plain_mode ? 1 : 0);
        return net_success;
    }

    if (w.session_id.empty() || w.check_id.empty()) {
        log_line(kvnet::log_err, "<packer> second err, session_id or check_id is empty\n");
        return net_fail;
    }
    Json::Value head(Json::objectValue);
    head["session_id"] = w.session_id;
    packer_json_head(head);
    Json::Value body(Json::objectValue);
    body["check_id"] = w.check_id;
    body["seq"] = next_seq();
    packer_json_body(body);
    const std::string head_text = write_json(head);
    const std::string body_text = write_json(body);
    if (head_text.empty() || body_text.empty()) {
        log_line(kvnet::log_err, "<packer> second err, json_head or json_body is empty\n");
        return net_fail;
    }
    const net_error_code rc = append_message(buf, std::string(), head_text, body_text);
    if (rc != net_success) {
        log_line(kvnet::log_err, "<packer> second err, %s\n", net_error_text(rc));
        return net_fail;
    }
    log_line(kvnet::log_info, "<packer> second success\n");
    return net_success;
}

net_error_code stream_client::append_message(buffer &buf, const std::string &preamble, const std::string &head_text,
                                             const std::string &body_text)
{
    net_error_code rc = buf.ensure_writeable_bytes(preamble.size() + stream_head_size + head_text.size() +
                                                   body_text.size() + stream_seal_overhead);
    const std::size_t head_offset = buf.readable_bytes() + preamble.size();
    std::uint8_t mh[stream_head_size];
    put_le32(mh, stream_magic);
    put_le32(mh + 4, std::uint32_t(head_text.size()));
    put_le32(mh + 8, std::uint32_t(body_text.size()));
    put_le32(mh + 12, std::uint32_t(head_text.size() + body_text.size()));
    if (rc == net_success)
        rc = buf.append(preamble.data(), preamble.size());
    if (rc == net_success)
        rc = buf.append(mh, sizeof mh);
    if (rc == net_success)
        rc = buf.append(head_text.data(), head_text.size());
    if (rc == net_success)
        rc = buf.append(body_text.data(), body_text.size());
    if (rc == net_success)
        rc = encript(buf, head_offset);
    if (rc != net_success)
        return rc;
    // The total length follows the sealed head and body sizes.
    std::uint8_t *head_bytes = buf.read_ptr() + head_offset;
    put_le32(head_bytes + 12, get_le32(head_bytes + 4) + get_le32(head_bytes + 8));
    return net_success;
}

net_error_code stream_client::send_small_msg(unsigned type, buffer &out, const std::uint8_t *payload,
                                             std::size_t length)
{
    if (!wrapper_ || !established_)
        return net_success;
    base_client_wrapper &w = *wrapper_;
    if (w.session_id.empty() || w.check_id.empty()) {
        log_line(kvnet::log_err, "<send_small_msg> err, session_id or check_id is empty\n");
        return net_fail;
    }
    Json::Value head(Json::objectValue);
    head["session_id"] = w.session_id;
    head["msg_type"] = type;
    Json::Value body(Json::objectValue);
    body["check_id"] = w.check_id;
    body["seq"] = next_seq();
    std::size_t d = 0;
    if (payload && length > 0) {
        if (sealed_payload_limit_ != 0) {
            d = std::min<std::size_t>(length, std::size_t(sealed_payload_limit_));
            body["encrypt_length"] = Json::UInt64(d + stream_seal_overhead);
        } else {
            body["encrypt_length"] = 0;
        }
        if (!a01_logged_) {
            a01_logged_ = true;
            log_line(kvnet::log_info, "<send_from_out>, send A01 encrypt_frame:%d\n", sealed_payload_limit_ != 0);
            std::printf("<send_from_out>, send A01 encrypt_frame:%d\n", sealed_payload_limit_ != 0);
        }
    } else {
        length = 0;
    }
    const std::string head_text = write_json(head);
    const std::string body_text = write_json(body);
    if (head_text.empty() || body_text.empty()) {
        log_line(kvnet::log_err, "<send_small_msg> err, json_head or json_body is empty\n");
        return net_fail;
    }
    const bool sealed = !w.plain_mode;
    net_error_code rc = out.ensure_writeable_bytes(stream_head_size + head_text.size() + body_text.size() +
                                                   2 * stream_seal_overhead + length);
    const std::size_t head_offset = out.readable_bytes();
    std::uint8_t mh[stream_head_size];
    put_le32(mh, stream_magic);
    put_le32(mh + 4, std::uint32_t(head_text.size()));
    put_le32(mh + 8, std::uint32_t(body_text.size()));
    put_le32(mh + 12, 0);
    if (rc == net_success)
        rc = out.append(mh, sizeof mh);
    if (rc == net_success)
        rc = out.append(head_text.data(), head_text.size());
    if (rc == net_success)
        rc = out.append(body_text.data(), body_text.size());
    if (rc == net_success)
        rc = encript(out, head_offset);
    bool payload_sealed = false;
    if (rc == net_success && d > 0) {
        const std::size_t at = out.readable_bytes();
        rc = out.append(payload, d);
        if (rc == net_success && sealed) {
            // encript_frame: the leading d payload bytes, head as additional data.
            rc = out.ensure_writeable_bytes(stream_seal_overhead);
            if (rc == net_success) {
                std::uint8_t *hb = out.read_ptr() + head_offset;
                std::uint8_t *p = out.read_ptr() + at;
                const int n = kvnet::gcm_encrypt(w.key.data(), w.key.size(), p, d, p, d + stream_seal_overhead,
                                                 {{hb + stream_head_size, head_text.size()}});
                if (n != int(d + stream_seal_overhead))
                    rc = net_encript_error;
                else
                    out.update_write_index(stream_seal_overhead);
                payload_sealed = rc == net_success;
            }
        }
    }
    if (rc == net_success && length > d)
        rc = out.append(payload + d, length - d);
    if (rc != net_success) {
        log_line(kvnet::log_err, "<send_small_msg> err, %s\n", net_error_text(rc));
        out.clear();
        return net_fail;
    }
    if (type == msg_heartbeat)
        out.set_heartbeat(true);
    std::uint8_t *hb = out.read_ptr() + head_offset;
    const std::uint32_t total = get_le32(hb + 4) + get_le32(hb + 8) + std::uint32_t(length) +
                                (payload_sealed ? std::uint32_t(stream_seal_overhead) : 0u);
    put_le32(hb + 12, total);
    if (type == msg_heartbeat && gEnableHttpStreamHeartBeatStatus)
        log_line(kvnet::log_info, "<send_heat_beat>, type:%u, head size:%zu, body size:%zu\n", type,
                 head_text.size(), body_text.size());
    return net_success;
}

net_error_code stream_client::heat_beat_packer(buffer &buf) { return send_small_msg(msg_heartbeat, buf, nullptr, 0); }

net_error_code stream_client::send_data(buffer data)
{
    buffer msg;
    const net_error_code rc = send_small_msg(msg_frame, msg, data.read_ptr(), data.readable_bytes());
    if (rc == net_success && msg.readable_bytes() > 0)
        queue_msg(std::move(msg));
    return rc;
}

void stream_client::handle_request_more(bool asked)
{
    if (!wrapper_)
        return;
    if (asked)
        more_asked_ = true;
    if (device_waiting_ && (more_asked_ || !consumer_refused_)) {
        buffer msg;
        const net_error_code rc = send_small_msg(msg_request_more, msg, nullptr, 0);
        log_line(kvnet::log_info, "<handle_request_more>, result:%s\n", net_error_text(rc));
        if (rc == net_success && msg.readable_bytes() > 0)
            queue_msg(std::move(msg));
        device_waiting_ = false;
        more_asked_ = false;
        consumer_refused_ = false;
    }
}

net_error_code stream_client::unpacker(buffer &buf)
{
    while (buf.readable_bytes() >= stream_head_size) {
        std::uint8_t *p = buf.read_ptr();
        const std::uint32_t h = get_le32(p + 4);
        const std::uint32_t b = get_le32(p + 8);
        const std::uint32_t t = get_le32(p + 12);
        net_error_code rc = net_success;
        if (std::uint64_t(t) + stream_head_size > stream_max_message)
            rc = net_head_size_too_big;
        else if (h == 0 || b == 0 || std::uint64_t(h) + b > t)
            rc = net_frame_head_size_incorrect;
        else if (buf.readable_bytes() < stream_head_size + t)
            return net_success;
        else
            rc = dispatch_msg(p, h, b, t);
        if (rc != net_success) {
            log_line(kvnet::log_err, "<unpacker> err, %s\n", net_error_text(rc));
            return rc;
        }
        // A callback may have stopped the client; its buffer is then not ours to walk.
        if (stopped() || !wrapper_)
            return net_fail;
        buf.update_read_index(stream_head_size + t);
    }
    return net_success;
}

net_error_code stream_client::decript(const std::uint8_t *head, std::uint32_t h, std::uint8_t *body, std::uint32_t b,
                                      std::uint32_t &plain)
{
    plain = b;
    if (wrapper_->plain_mode)
        return net_success;
    if (b <= stream_seal_overhead)
        return net_decript_error;
    const int n = kvnet::gcm_decrypt(wrapper_->key.data(), wrapper_->key.size(), body, b, body, b, {{head, h}});
    if (n <= 0)
        return net_decript_error;
    plain = std::uint32_t(n);
    return net_success;
}

void stream_client::mark_established(std::int32_t result)
{
    if (established_)
        return;
    established_ = true;
    report(result == stream_result_ok ? 6 : 7);
}

net_error_code stream_client::parse_json(const char *text, std::size_t len, parsed &out)
{
    Json::Value v;
    if (!read_json(text, len, v))
        return net_json_error;
    if (v.isMember("msg_type")) {
        out.has_type = true;
        out.type = static_cast<unsigned>(juint64(v, "msg_type"));
        out.result = v.isMember("result") ? static_cast<std::int32_t>(jint(v, "result", -1)) : stream_result_ok;
        return net_success;
    }
    const bool live = kind() == stream_kind_live;
    if (v.isMember("encrypt_length") || (live && v.isMember("index_time"))) {
        if (v.isMember("encrypt_length"))
            out.encrypt_length = static_cast<std::uint32_t>(std::min<std::uint64_t>(juint64(v, "encrypt_length"),
                                                                                    0xFFFFFFFFu));
        if (live && v.isMember("index_time"))
            wrapper_->index_time = juint64(v, "index_time");
        if (!v.isMember("result")) {
            out.result = stream_result_ok;
        } else {
            out.result = static_cast<std::int32_t>(jint(v, "result", -1));
            mark_established(out.result);
        }
        return net_success;
    }
    if (v.isMember("check_id")) {
        wrapper_->check_id = jstring(v, "check_id");
        if (v.isMember("session_id"))
            wrapper_->session_id = jstring(v, "session_id");
        out.result = stream_result_ok;
        return net_success;
    }
    if (!v.isMember("result")) {
        log_line(kvnet::log_err, "<parse_json> err, not found \"msg_type\" or \"check_id\" or \"result\"\n");
        return net_fail;
    }
    out.result = static_cast<std::int32_t>(jint(v, "result", -1));
    mark_established(out.result);
    return net_success;
}

void stream_client::give_start_record(const std::uint8_t *frame, std::int32_t mark)
{
    std::uint8_t record[frame_head_size] = {};
    std::int32_t value = mark;
    if (frame && kind() == stream_kind_remote_playback && (wrapper_->first_frame_flag1 || wrapper_->first_frame_flag2)) {
        std::memcpy(record, frame, 7);
        record[7] = frame[7] & start_record_flag_bits;
        if (wrapper_->first_frame_flag1) {
            value = start_mark_first_flag;
            wrapper_->first_frame_flag1 = false;
        } else {
            value = start_mark_second_flag;
            wrapper_->first_frame_flag2 = false;
        }
    }
    std::memcpy(record + start_mark_offset, &value, sizeof value);
    if (wrapper_->data_cb)
        wrapper_->data_cb(reinterpret_cast<const char *>(record), 0, wrapper_->user);
}

void stream_client::note_frame(char type, std::uint64_t time_us, std::uint32_t number)
{
    if (type == 'A')
        return;
    if (type != 'P')
        wrapper_->last_key_time_us = time_us;
    wrapper_->last_type = type;
    wrapper_->last_time_us = time_us;
    wrapper_->last_number = number;
}

bool stream_client::resync_accepts(char type, std::uint64_t time_us, std::uint32_t number)
{
    const base_client_wrapper &w = *wrapper_;
    if (w.last_number == 0 || w.last_time_us == 0)
        return true;
    if (kind() == stream_kind_remote_playback) {
        if (type != 'V' && type != 'I')
            return false;
        return w.speed < 0 ? time_us < w.last_time_us : time_us > w.last_time_us;
    }
    if (kind() == stream_kind_download) {
        if (type != 'I' && type != 'P' && type != 'V')
            return false;
        return number > w.last_number && time_us > w.last_key_time_us;
    }
    log_line(kvnet::log_err, "<dispatch_msg> err, need check last frame but type is not right\n");
    return false;
}

net_error_code stream_client::deliver_frame(const std::uint8_t *frame, std::size_t len, bool sealed)
{
    device_waiting_ = false;
    if (len < frame_min_size)
        return net_frame_body_size_error;
    const std::uint32_t declared = get_le32(frame + 12);
    if (std::memcmp(frame, "KvFm", 4) != 0 || declared > frame_max_length)
        return net_frame_tag_error_or_size_too_big;
    // The consumers read the payload by the declared length.
    if (frame_head_size + std::uint64_t(declared) > len)
        return net_frame_body_size_error;
    const char type = static_cast<char>(frame[4]);
    const std::uint32_t number = get_le32(frame + 8);
    const std::uint64_t time_us = get_le64(frame + 16);
    base_client_wrapper &w = *wrapper_;
    if (!first_frame_seen_) {
        first_frame_seen_ = true;
        if (!half_duplex_)
            report(8);
        const std::string when = utc_text(time_us);
        log_line(kvnet::log_info,
                 "<dispatch_msg>, receive first cur_type:%c, cur_time:%s, cur_no:%d, recv A01 encrypt_frame:%d\n", type,
                 when.c_str(), int(number), sealed ? 1 : 0);
        std::printf("<dispatch_msg>, receive first cur_type:%c, cur_time:%s, cur_no:%d, recv A01 encrypt_frame:%d\n",
                    type, when.c_str(), int(number), sealed ? 1 : 0);
        give_start_record(frame, start_mark_stream);
        if (!wrapper_)
            return net_success;
    }
    if (!w.in_sync) {
        ++drop_count_;
        if (!resync_accepts(type, time_us, number))
            return net_success;
        w.in_sync = true;
        --drop_count_;
        const std::string now = utc_text(time_us);
        const std::string last = utc_text(w.last_time_us);
        log_line(kvnet::log_info,
                 "<dispatch_msg>, receive right cur_type:%c, cur_time:%s, cur_no:%d, last_type:%c, last_time:%s, "
                 "last_no:%d, drop:%d\n",
                 type, now.c_str(), int(number), w.last_type, last.c_str(), int(w.last_number), drop_count_);
    }
    note_frame(type, time_us, number);
    if (w.data_cb && !w.data_cb(reinterpret_cast<const char *>(frame), int(len), w.user))
        consumer_refused_ = true;
    return net_success;
}

void stream_client::deliver_end(unsigned type)
{
    base_client_wrapper &w = *wrapper_;
    if (!first_frame_seen_)
        give_start_record(nullptr, start_mark_no_data);
    report(type == msg_no_record ? 10 : 9);
    w.last_time_us = 0;
    w.last_number = 0;
    if (w.data_cb && !w.data_cb(nullptr, 0, w.user))
        consumer_refused_ = true;
}

net_error_code stream_client::dispatch_msg(std::uint8_t *msg, std::uint32_t h, std::uint32_t b, std::uint32_t t)
{
    if (!wrapper_)
        return net_fail;
    std::uint8_t *head = msg + stream_head_size;
    std::uint8_t *body = head + h;
    std::uint32_t plain = 0;
    net_error_code rc = decript(head, h, body, b, plain);
    if (rc != net_success)
        return rc;
    parsed p;
    rc = parse_json(reinterpret_cast<const char *>(head), h, p);
    if (rc == net_success)
        rc = parse_json(reinterpret_cast<const char *>(body), plain, p);
    if (rc != net_success)
        return rc;
    if (!wrapper_)
        return net_fail;

    const std::uint8_t *frame = nullptr;
    std::size_t frame_len = 0;
    if (p.type == msg_frame) {
        std::uint8_t *payload = body + b;
        const std::uint32_t r = t - h - b;
        const std::uint32_t e = p.encrypt_length;
        if (e == 0) {
            frame = payload;
            frame_len = r;
        } else if (wrapper_->plain_mode) {
            return net_device_version_error;
        } else if (e > r) {
            return net_decript_error;
        } else {
            const int l = kvnet::gcm_decrypt(wrapper_->key.data(), wrapper_->key.size(), payload, e, payload, e,
                                             {{head, h}});
            if (l <= 0)
                return net_decript_error;
            if (e < r) {
                std::memmove(payload + stream_seal_overhead, payload, std::size_t(l));
                frame = payload + stream_seal_overhead;
                frame_len = r - stream_seal_overhead;
            } else {
                frame = payload;
                frame_len = std::size_t(l);
            }
        }
    }

    if (p.result != stream_result_ok) {
        const int code = stream_status_for_result(p.result);
        if (code != 0)
            report(code);
        log_line(kvnet::log_err, "<parse_json> err, result(%d) is not equal to 200\n", p.result);
        if (kind() == stream_kind_talk)
            set_auto_reconnect(false);
        return net_fail;
    }

    switch (p.type) {
    case msg_device_waiting:
        device_waiting_ = true;
        handle_request_more(false);
        break;
    case msg_heartbeat:
        handle_request_more(false);
        break;
    case msg_no_record:
    case msg_file_end:
        deliver_end(p.type);
        break;
    case msg_frame:
        rc = deliver_frame(frame, frame_len, p.encrypt_length != 0);
        if (rc != net_success)
            return rc;
        break;
    case msg_key: {
        buffer request;
        rc = packer(request);
        if (rc != net_success)
            return rc;
        if (request.readable_bytes() > 0)
            queue_msg(std::move(request));
        break;
    }
    case msg_talk:
        sealed_payload_limit_ = p.encrypt_length != 0 ? sealed_payload_all : 0;
        if (half_duplex_)
            report(8);
        break;
    default:
        break;
    }
    if (p.type != msg_frame && p.type != msg_heartbeat)
        log_line(kvnet::log_info, "<dispatch_msg>, type:%u, head size:%u, body size:%u, result:%d\n", p.type, h, b,
                 p.result);
    else if (p.type == msg_heartbeat && gEnableHttpStreamHeartBeatStatus)
        log_line(kvnet::log_info, "<recv_heat_beat>, type:%u, head size:%u, body size:%u, result:%d\n", p.type, h, b,
                 p.result);
    return net_success;
}

} // namespace kv
