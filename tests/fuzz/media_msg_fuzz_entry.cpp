#include "media_msg_fuzz_entry.h"

#include "KvNetMsg.h"
#include "media_login.h"
#include "media_pack.h"
#include "media_param.h"

#include <cstring>
#include <vector>

namespace {

const int modes[4] = {kvnet::mode_plain, kvnet::mode_scrambled, kvnet::mode_srp_ofb, kvnet::mode_srp_gcm};

struct Keys {
    std::uint8_t key[1024];
    std::uint8_t iv[1024];
    Keys()
    {
        for (int i = 0; i < 1024; ++i) {
            key[i] = static_cast<std::uint8_t>(i * 31 + 7);
            iv[i] = static_cast<std::uint8_t>(i * 17 + 3);
        }
    }
};

const Keys &keys()
{
    static const Keys k;
    return k;
}

void sink(const void *, std::uint32_t, void *) {}

// Every parser that takes a payload from a device.
void parse_payload(const kvnet::MsgHeadWrap &head, const std::uint8_t *p, std::size_t n)
{
    kvnet::login_reply_ok(head, p, n);
    std::uint32_t mode = 0;
    kvnet::login_reply_srp_mode(p, n, mode);
    std::string a, b;
    kvnet::parse_srp_a(p, n, a, b);
    kvnet::parse_srp_b(p, n, a, b);
    kvnet::parse_srp_m1(p, n, a);
    kvnet::parse_srp_m2(p, n, a);
    std::vector<std::uint8_t> dest(56 + 4 + 64);
    kvnet::put_u32(dest.data() + 56, 64);
    kvnet::ParseRspData(p, n, dest.data(), 56, nullptr, 76, sink, nullptr, head.sub);
    kvnet::ParseRspData(p, n, nullptr, 12, sink, 84, sink, nullptr, 524);
    kvnet::ParseRspDataEx(p, n, dest.data(), 56, nullptr, 0, nullptr, nullptr);
    kvnet::ParseRspDataEx(p, n, nullptr, 72, sink, 0, nullptr, nullptr);
    kvnet::datagram_pack_valid(p, n);
    if (n >= kvnet::msg_head_size) {
        std::vector<std::uint8_t> body(p + kvnet::msg_head_size, p + n);
        kvnet::frame_envelope_view view;
        if (kvnet::open_frame_envelope(p, body.data(), body.size(), keys().key, view) == 0) {
            // What an opened envelope reports lies within the received bytes:
            // a whole frame for inner main 0, else an event without a frame
            // head whose payload fits.
            const std::size_t at = view.frame_offset;
            if (at > body.size())
                __builtin_trap();
            if (view.inner_main == 0) {
                if (view.frame_len < kvnet::frame_head_size || view.frame_len > body.size() - at ||
                    kvnet::frame_length(body.data() + at) != view.frame_len)
                    __builtin_trap();
            } else if (view.frame_len != 0 || view.inner_size > body.size() - at) {
                __builtin_trap();
            }
        }
    }
}

} // namespace

int kvfuzz_media_msg(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int mode = modes[data[0] & 3];
    const std::size_t chunk = 1 + data[1] % 64;
    data += 2;
    size -= 2;
    kvnet::media_codec codec;
    codec.set_mode(mode);
    codec.set_keys(keys().key, sizeof keys().key, keys().iv, sizeof keys().iv);
    kv::buffer in;
    // Feed in chunks, as a socket would deliver them.
    for (std::size_t off = 0; off < size; off += chunk) {
        const std::size_t n = size - off < chunk ? size - off : chunk;
        if (in.append(data + off, n) != kv::net_success)
            return 0;
        const int rc = codec.unpack(in, [](const std::uint8_t *m, std::size_t len) {
            const kvnet::MsgHeadWrap h = kvnet::MsgHeadWrap::read(m);
            const std::size_t at = kvnet::msg_head_size + h.ext_len();
            if (at > len)
                __builtin_trap(); // the codec must never deliver a message shorter than its head says
            parse_payload(h, m + at, len - at);
            return 0;
        });
        if (rc != 0)
            return 0;
    }
    // The whole input as one payload too.
    kvnet::MsgHeadWrap h;
    parse_payload(h, data, size);
    return 0;
}
