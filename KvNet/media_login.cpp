#include "media_login.h"

#include "kv_line_constants.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

namespace kvnet {

namespace {

const std::uint16_t login_mains[login_type_count] = {617, 31,  619, 622, 31,  624, 627, 629,
                                                     31,  31,  637, 638, 641, 642, 645, 647};

constexpr std::uint32_t login_flags_default = 5;
constexpr std::uint32_t login_flags_index2 = 7;

void put_text(std::vector<std::uint8_t> &p, const std::string &s)
{
    std::uint8_t n[4];
    put_u32(n, static_cast<std::uint32_t>(s.size() + 1));
    p.insert(p.end(), n, n + 4);
    p.insert(p.end(), s.begin(), s.end());
    p.push_back(0);
}

// A NUL-terminated text starting at off; false when it runs past the payload.
bool text_at(const std::uint8_t *payload, std::size_t len, std::size_t off, std::string &out)
{
    if (off >= len)
        return false;
    const void *nul = std::memchr(payload + off, 0, len - off);
    if (!nul)
        return false;
    out.assign(reinterpret_cast<const char *>(payload + off),
               static_cast<const std::uint8_t *>(nul) - (payload + off));
    return true;
}

// A text whose length + 1 is the u32 at len_off and which starts right after it.
bool counted_text(const std::uint8_t *payload, std::size_t len, std::size_t len_off, std::string &out,
                  std::size_t &next)
{
    if (len_off + 4 > len)
        return false;
    const std::uint32_t n = get_u32(payload + len_off);
    const std::size_t start = len_off + 4;
    if (n == 0 || n > len - start || payload[start + n - 1] != 0)
        return false;
    out.assign(reinterpret_cast<const char *>(payload + start), n - 1);
    if (out.find('\0') != std::string::npos)
        return false;
    next = start + n;
    return true;
}

std::vector<std::uint8_t> srp_message(std::uint16_t sub, std::uint16_t ack, const std::vector<std::uint8_t> &p)
{
    MsgHeadWrap h;
    h.main = main_srp;
    h.sub = sub;
    h.ack = ack;
    return make_message(h, p);
}

} // namespace

std::uint16_t login_main_for_index(int index)
{
    if (index < 1 || index > login_type_count)
        return main_login_default;
    return login_mains[index - 1];
}

bool is_login_main(std::uint16_t main)
{
    return std::find(std::begin(login_mains), std::end(login_mains), main) != std::end(login_mains);
}

std::vector<std::uint8_t> capability_block()
{
    std::vector<std::uint8_t> b(capability_block_size, 0);
    put_u32(b.data(), capability_block_size);
    std::memcpy(b.data() + 4, "TEDD", 4);
    put_u32(b.data() + 8, capability_version);
    return b;
}

std::vector<std::uint8_t> build_login_request(const login_request &req, bool extended, bool blank_credentials)
{
    std::vector<std::uint8_t> p(login_basic_size, 0);
    if (!blank_credentials) {
        std::memcpy(p.data(), req.user.data(), std::min(req.user.size(), login_text_max));
        std::memcpy(p.data() + login_name_field, req.password.data(),
                    std::min(req.password.size(), login_text_max));
    }
    put_u32(p.data() + 72, req.login_value);
    const std::uint32_t flags = (req.login_type_index == 2 ? login_flags_index2 : login_flags_default) |
                                std::uint32_t(req.client_kind) << 24;
    put_u32(p.data() + 76, flags);
    if (extended) {
        const std::vector<std::uint8_t> cap = capability_block();
        p.insert(p.end(), cap.begin(), cap.end());
    }
    MsgHeadWrap h;
    h.main = login_main_for_index(req.login_type_index);
    return make_message(h, p);
}

bool login_reply_ok(const MsgHeadWrap &head, const std::uint8_t *payload, std::size_t len)
{
    return head.ack == 0 && payload && len <= login_reply_max_payload &&
           len >= login_reply_marker_offset + 2 && get_u16(payload + login_reply_marker_offset) == device_line_marker;
}

bool login_reply_srp_mode(const std::uint8_t *payload, std::size_t len, std::uint32_t &mode)
{
    if (!payload || len < login_reply_mode_offset + 4)
        return false;
    mode = get_u32(payload + login_reply_mode_offset);
    return true;
}

std::vector<std::uint8_t> build_srp_a(const std::string &a_text, const std::string &identity)
{
    std::vector<std::uint8_t> p(4);
    put_u32(p.data(), static_cast<std::uint32_t>(a_text.size() + identity.size() + 14));
    put_text(p, a_text);
    put_text(p, identity);
    return srp_message(sub_srp_exchange_a, 0, p);
}

bool parse_srp_a(const std::uint8_t *payload, std::size_t len, std::string &a_text, std::string &identity)
{
    std::size_t next = 0;
    return payload && counted_text(payload, len, 4, a_text, next) && counted_text(payload, len, next, identity, next);
}

std::vector<std::uint8_t> build_srp_b(const std::string &b_text, const std::string &salt_text, std::uint16_t ack)
{
    std::vector<std::uint8_t> p(4);
    put_u32(p.data(), static_cast<std::uint32_t>(b_text.size() + salt_text.size() + 14));
    put_text(p, b_text);
    put_text(p, salt_text);
    return srp_message(sub_srp_exchange_a, ack, p);
}

bool parse_srp_b(const std::uint8_t *payload, std::size_t len, std::string &b_text, std::string &salt_text)
{
    // B follows its count at 4; the salt starts 4 bytes after B's NUL.
    std::size_t next = 0;
    return payload && counted_text(payload, len, 4, b_text, next) && next <= len &&
           text_at(payload, len, next + 4, salt_text);
}

std::vector<std::uint8_t> build_srp_m1(const std::string &m1_text)
{
    std::vector<std::uint8_t> p(4);
    put_u32(p.data(), static_cast<std::uint32_t>(m1_text.size() + 9));
    put_text(p, m1_text);
    return srp_message(sub_srp_exchange_m, 0, p);
}

bool parse_srp_m1(const std::uint8_t *payload, std::size_t len, std::string &m1_text)
{
    std::size_t next = 0;
    return payload && counted_text(payload, len, 4, m1_text, next);
}

std::vector<std::uint8_t> build_srp_m2(const std::string &m2_text, std::uint16_t ack)
{
    std::vector<std::uint8_t> p(4);
    put_u32(p.data(), static_cast<std::uint32_t>(m2_text.size() + 9));
    put_text(p, m2_text);
    return srp_message(sub_srp_exchange_m, ack, p);
}

bool parse_srp_m2(const std::uint8_t *payload, std::size_t len, std::string &m2_text)
{
    return payload && text_at(payload, len, 8, m2_text);
}

std::string srp_identity_for_user(const std::string &user)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(user.data(), user.size(), digest, &n, EVP_sha256(), nullptr) != 1)
        return std::string();
    return hex_upper(digest, n);
}

std::vector<std::uint8_t> build_terminal_info(const std::string &text)
{
    std::vector<std::uint8_t> p(terminal_info_size, 0);
    put_u32(p.data(), terminal_info_size);
    std::memcpy(p.data() + 4, text.data(), std::min(text.size(), terminal_info_max));
    MsgHeadWrap h;
    h.main = main_terminal_info;
    return make_message(h, p);
}

std::vector<std::uint8_t> build_heartbeat()
{
    MsgHeadWrap h;
    h.main = main_heartbeat;
    return make_message(h, nullptr, 0);
}

std::vector<std::uint8_t> build_p2p_debug_message(const std::string &text)
{
    std::vector<std::uint8_t> m(p2p_debug_magic, p2p_debug_magic + 8);
    std::uint8_t n[4];
    put_u32(n, static_cast<std::uint32_t>(text.size() + 1));
    m.insert(m.end(), n, n + 4);
    m.insert(m.end(), text.begin(), text.end());
    m.push_back(0);
    return m;
}

} // namespace kvnet
