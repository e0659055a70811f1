#pragma once
// Change of a device's network settings by datagram (messages 13 and 12):
// the bodies are plain functions over bytes; the change runs one thread per
// local address and form.
#include "KvNetLan.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvnet {

constexpr std::uint16_t main_modify_new = 13;
constexpr std::uint16_t main_modify_short = 12;
constexpr std::size_t modify_body_size = 744;
constexpr std::size_t modify_short_size = 116;
constexpr std::size_t modify_head_text = 16;
constexpr int modify_send_timeout_ms = 5000;

// The 116-byte body of the older message built from the 744-byte one.
std::vector<std::uint8_t> build_short_form(const KvNetNewDevInfo &info);
// The 744-byte body built from the older 120-byte record.
KvNetNewDevInfo new_form_from_old(const KvNetOldDevInfo &old);
// Older devices also get the short form when the user text has at most 9
// characters or the password text at most 13.
bool needs_short_form(const KvNetNewDevInfo &info);
// Whether an answer datagram confirms the request of (main, seq) carrying
// head: 1 confirmed (result code 0), 0 refused (another result code), -1 not
// an answer to this request.
int modify_answer_verdict(const std::uint8_t *data, std::size_t len, std::uint16_t main, std::uint32_t seq,
                          const char *head);

} // namespace kvnet
