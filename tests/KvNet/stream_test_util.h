#pragma once
// Device-side message builder and a capturing client for the stream-protocol tests.
#include "gcm_seal.h"
#include "stream_kinds.h"

#include <json/json.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace streamtest {

inline std::vector<std::uint8_t> test_key()
{
    std::vector<std::uint8_t> k(32);
    for (std::size_t i = 0; i < k.size(); ++i)
        k[i] = std::uint8_t(0xA0 + i);
    return k;
}

inline std::string key_hex(const std::vector<std::uint8_t> &k)
{
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (auto b : k) {
        s += d[b >> 4];
        s += d[b & 15];
    }
    return s;
}

inline void put32(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

inline std::uint32_t get32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

inline std::string jtext(const Json::Value &v)
{
    Json::StreamWriterBuilder b;
    return Json::writeString(b, v);
}

// A device message: head, body (sealed unless key is empty), payload with its
// first seal_n bytes sealed.
inline std::vector<std::uint8_t> device_msg(const std::vector<std::uint8_t> &key, const std::string &head,
                                            const std::string &body, const std::vector<std::uint8_t> &payload = {},
                                            std::size_t seal_n = 0)
{
    std::vector<std::uint8_t> msg(16);
    msg.insert(msg.end(), head.begin(), head.end());
    std::vector<std::uint8_t> b(body.begin(), body.end());
    if (!key.empty()) {
        b.resize(body.size() + 28);
        kvnet::gcm_encrypt(key.data(), key.size(), reinterpret_cast<const std::uint8_t *>(body.data()), body.size(),
                           b.data(), b.size(), {{head.data(), head.size()}});
    }
    msg.insert(msg.end(), b.begin(), b.end());
    if (seal_n > 0) {
        std::vector<std::uint8_t> s(seal_n + 28);
        kvnet::gcm_encrypt(key.data(), key.size(), payload.data(), seal_n, s.data(), s.size(),
                           {{head.data(), head.size()}});
        msg.insert(msg.end(), s.begin(), s.end());
        msg.insert(msg.end(), payload.begin() + std::ptrdiff_t(seal_n), payload.end());
    } else {
        msg.insert(msg.end(), payload.begin(), payload.end());
    }
    put32(&msg[0], 0x6754504D);
    put32(&msg[4], std::uint32_t(head.size()));
    put32(&msg[8], std::uint32_t(b.size()));
    put32(&msg[12], std::uint32_t(msg.size() - 16));
    return msg;
}

inline std::vector<std::uint8_t> device_msg_json(const std::vector<std::uint8_t> &key, const Json::Value &head,
                                                 const Json::Value &body, const std::vector<std::uint8_t> &payload = {},
                                                 std::size_t seal_n = 0)
{
    return device_msg(key, jtext(head), jtext(body), payload, seal_n);
}

// A frame in the line's format with `size` data bytes.
inline std::vector<std::uint8_t> test_frame(char type, std::uint32_t number, std::uint64_t time_us, std::size_t size)
{
    std::vector<std::uint8_t> f(40 + size);
    std::memcpy(f.data(), "KvFm", 4);
    f[4] = std::uint8_t(type);
    put32(&f[8], number);
    put32(&f[12], std::uint32_t(size));
    for (int i = 0; i < 8; ++i)
        f[16 + i] = std::uint8_t(time_us >> (8 * i));
    for (std::size_t i = 0; i < size; ++i)
        f[40 + i] = std::uint8_t(i * 7 + number);
    return f;
}

// One outgoing message opened again (as the device would).
struct Opened {
    bool ok = false;
    std::string preamble;
    Json::Value head;
    Json::Value body;
    std::uint32_t h = 0, b = 0, t = 0;
    std::vector<std::uint8_t> payload;
};

inline Opened open_msg(const std::vector<std::uint8_t> &key, const std::uint8_t *p, std::size_t n, bool plain = false)
{
    Opened o;
    if (n >= 12 && std::memcmp(p, "KvP2PMSG", 8) == 0) {
        const std::uint32_t len = get32(p + 8);
        o.preamble.assign(reinterpret_cast<const char *>(p + 12), len ? len - 1 : 0);
        p += 12 + len;
        n -= 12 + len;
    }
    if (n < 16 || get32(p) != 0x6754504D)
        return o;
    o.h = get32(p + 4);
    o.b = get32(p + 8);
    o.t = get32(p + 12);
    if (n < 16 + std::size_t(o.t))
        return o;
    const std::uint8_t *hp = p + 16;
    std::vector<std::uint8_t> body(hp + o.h, hp + o.h + o.b);
    if (!plain) {
        const int m = kvnet::gcm_decrypt(key.data(), key.size(), body.data(), body.size(), body.data(), body.size(),
                                         {{hp, o.h}});
        if (m <= 0)
            return o;
        body.resize(std::size_t(m));
    }
    Json::CharReaderBuilder rb;
    std::unique_ptr<Json::CharReader> r(rb.newCharReader());
    std::string err;
    if (!r->parse(reinterpret_cast<const char *>(hp), reinterpret_cast<const char *>(hp + o.h), &o.head, &err) ||
        !r->parse(reinterpret_cast<const char *>(body.data()), reinterpret_cast<const char *>(body.data() + body.size()),
                  &o.body, &err))
        return o;
    std::vector<std::uint8_t> payload(hp + o.h + o.b, hp + o.t);
    const Json::Value &cbody = o.body;
    const std::uint32_t e = cbody["encrypt_length"].asUInt();
    if (e > 0 && !plain) {
        std::vector<std::uint8_t> out(e);
        const int m = kvnet::gcm_decrypt(key.data(), key.size(), payload.data(), e, out.data(), e, {{hp, o.h}});
        if (m <= 0)
            return o;
        out.resize(std::size_t(m));
        out.insert(out.end(), payload.begin() + e, payload.end());
        payload.swap(out);
    }
    o.payload = std::move(payload);
    o.ok = true;
    return o;
}

inline Opened open_buf(const std::vector<std::uint8_t> &key, kv::buffer &b, bool plain = false)
{
    return open_msg(key, b.read_ptr(), b.readable_bytes(), plain);
}

// Collects what the callbacks receive.
struct Sink {
    std::vector<std::string> statuses;
    std::vector<std::vector<std::uint8_t>> frames; // whole frames
    std::vector<std::vector<std::uint8_t>> starts; // 40-byte start records
    int ends = 0;
    bool accept = true;

    static void on_status(const char *json, void *user) { static_cast<Sink *>(user)->statuses.push_back(json); }
    static bool on_data(const char *bytes, int len, void *user)
    {
        auto *s = static_cast<Sink *>(user);
        if (!bytes)
            ++s->ends;
        else if (len == 0)
            s->starts.emplace_back(bytes, bytes + 40);
        else
            s->frames.emplace_back(bytes, bytes + len);
        return s->accept;
    }
    bool has_status(const std::string &text) const
    {
        for (const auto &s : statuses)
            if (s.find("\"" + text + "\"") != std::string::npos)
                return true;
        return false;
    }
};

// A stream context for direct tests of one kind.
class TestWrapper : public kv::base_client_wrapper {
public:
    int update_session_info(const char *) override { return 0; }
};

// A client of kind K whose outgoing messages are captured instead of written.
template <class K>
class Capture : public K {
public:
    Capture(kv::base_client_wrapper *w) : K(kv::net_io_pool::instance().context(), w) {}
    std::vector<kv::buffer> sent;
    using K::handle_request_more;
    kv::net_error_code beat(kv::buffer &b) { return this->heat_beat_packer(b); }
    kv::net_error_code send(kv::buffer b) { return this->send_data(std::move(b)); }

protected:
    void queue_msg(kv::buffer m) override { sent.push_back(std::move(m)); }
};

inline kv::net_error_code feed_bytes(kv::stream_client &c, const std::vector<std::uint8_t> &bytes)
{
    kv::buffer b;
    b.append(bytes.data(), bytes.size());
    return c.feed(b);
}

} // namespace streamtest
