#pragma once
// Fuzz entries of the ONVIF client (onvif_fuzz_entries.cpp).
#include <cstddef>
#include <cstdint>

int kvfuzz_onvif_reply(const std::uint8_t *data, std::size_t size);
int kvfuzz_onvif_probe_matches(const std::uint8_t *data, std::size_t size);
int kvfuzz_onvif_text(const std::uint8_t *data, std::size_t size);
int kvfuzz_onvif_attr_lists(const std::uint8_t *data, std::size_t size);
int kvfuzz_onvif_notify_request(const std::uint8_t *data, std::size_t size);
int kvfuzz_onvif_transfer_uri(const std::uint8_t *data, std::size_t size);
int kvfuzz_onvif_search_reply(const std::uint8_t *data, std::size_t size);
