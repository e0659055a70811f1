#pragma once
// Fuzz entries of the ONVIF client (onvif_fuzz_entries.cpp).
#include <cstddef>
#include <cstdint>
#include <string>

struct NVC_Dev_s;

int kvfuzz_onvif_reply(const std::uint8_t *data, std::size_t size);
int kvfuzz_onvif_probe_matches(const std::uint8_t *data, std::size_t size);
int kvfuzz_onvif_text(const std::uint8_t *data, std::size_t size);
int kvfuzz_onvif_attr_lists(const std::uint8_t *data, std::size_t size);
int kvfuzz_onvif_osd_analytics_reply(const std::uint8_t *data, std::size_t size);
int kvfuzz_onvif_active_cells(const std::uint8_t *data, std::size_t size);
int kvfuzz_onvif_notify_request(const std::uint8_t *data, std::size_t size);
int kvfuzz_onvif_transfer_uri(const std::uint8_t *data, std::size_t size);
int kvfuzz_onvif_search_reply(const std::uint8_t *data, std::size_t size);
int kvfuzz_onvif_alarm_push(const std::uint8_t *data, std::size_t size);

// A camera opened on memory replies (capabilities first, then reply for every
// later exchange); close it with nvc_dev_close and restore the network with
// nvc::setMemoryReplies({}).
NVC_Dev_s *kvfuzz_open_from_memory(const char *capabilities, const std::string &reply);
