#pragma once
// Login, SRP-6 exchange, terminal information, heartbeat, capability block and
// P2P debug record of the media-port protocol. Builders return plain messages
// (head and payload) for media_codec::pack; parsers take a payload and its
// length and never read past it.
#include "KvNetMsg.h"

#include <string>

namespace kvnet {

constexpr std::size_t login_name_field = 36;
constexpr std::size_t login_text_max = 35;
constexpr std::size_t login_basic_size = 80;
constexpr std::size_t login_extended_size = 352;
constexpr std::size_t capability_block_size = 272;
constexpr std::uint32_t capability_version = 7;
constexpr std::size_t login_reply_max_payload = 2048;
constexpr std::size_t login_reply_marker_offset = 6;
constexpr std::size_t login_reply_mode_offset = 4;
constexpr std::uint16_t ack_srp_required = 10000;
constexpr std::size_t terminal_info_size = 324;
constexpr std::size_t terminal_info_max = 63;
constexpr char p2p_debug_magic[] = "KvP2PMSG";
constexpr int login_type_count = 16;

// main of a login request for a login-type index (1..16); 31 for any other.
std::uint16_t login_main_for_index(int index);
// True for the mains of the login family.
bool is_login_main(std::uint16_t main);

struct login_request {
    std::string user;
    std::string password;
    std::uint32_t login_value = 0;
    int login_type_index = 1;
    std::uint8_t client_kind = 0;
};

// Basic form (80 bytes) or extended form with the capability block (352). The
// SRP offer is the extended form with blank_credentials.
std::vector<std::uint8_t> build_login_request(const login_request &req, bool extended,
                                              bool blank_credentials = false);
std::vector<std::uint8_t> capability_block();

// A successful login reply: ack 0, at most 2048 payload bytes, marker at 6.
bool login_reply_ok(const MsgHeadWrap &head, const std::uint8_t *payload, std::size_t len);
// The mode a device asks for with ack 10000 (u32 at offset 4); false when short.
bool login_reply_srp_mode(const std::uint8_t *payload, std::size_t len, std::uint32_t &mode);

// SRP-6 exchange payloads (numbers as upper-case hexadecimal texts).
std::vector<std::uint8_t> build_srp_a(const std::string &a_text, const std::string &identity);
bool parse_srp_a(const std::uint8_t *payload, std::size_t len, std::string &a_text, std::string &identity);
std::vector<std::uint8_t> build_srp_b(const std::string &b_text, const std::string &salt_text,
                                      std::uint16_t ack = 0);
bool parse_srp_b(const std::uint8_t *payload, std::size_t len, std::string &b_text, std::string &salt_text);
std::vector<std::uint8_t> build_srp_m1(const std::string &m1_text);
bool parse_srp_m1(const std::uint8_t *payload, std::size_t len, std::string &m1_text);
std::vector<std::uint8_t> build_srp_m2(const std::string &m2_text, std::uint16_t ack = 0);
bool parse_srp_m2(const std::uint8_t *payload, std::size_t len, std::string &m2_text);

// The identity a client gives SRP: upper-case hexadecimal SHA-256 of the user.
std::string srp_identity_for_user(const std::string &user);

std::vector<std::uint8_t> build_terminal_info(const std::string &text);
std::vector<std::uint8_t> build_heartbeat();
// Record sent ahead of the first message on a relayed link.
std::vector<std::uint8_t> build_p2p_debug_message(const std::string &text);

} // namespace kvnet
