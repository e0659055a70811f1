#pragma once
// Fuzz entries of the ONVIF client (onvif_fuzz_entries.cpp).
#include <cstddef>
#include <cstdint>

struct NVC_Dev_s;

// Opens a camera whose first exchange is answered by capabilities and every
// further one by data (memory replies, onvif_memory_replies.h); with a Media2 address.
NVC_Dev_s *kvfuzz_open_memory_camera(const char *capabilities, const std::uint8_t *data, std::size_t size);

int kvfuzz_onvif_reply(const std::uint8_t *data, std::size_t size);
int kvfuzz_onvif_probe_matches(const std::uint8_t *data, std::size_t size);
int kvfuzz_onvif_text(const std::uint8_t *data, std::size_t size);
int kvfuzz_onvif_attr_lists(const std::uint8_t *data, std::size_t size);
int kvfuzz_onvif_osd_analytics_reply(const std::uint8_t *data, std::size_t size);
int kvfuzz_onvif_active_cells(const std::uint8_t *data, std::size_t size);
