#pragma once
// Alarm and status messages of a logged-in device: how the connection's SDK
// callbacks turn reports into the caller's named JSON messages, and the login
// reply. Called by the connection session.
#include <cstddef>
#include <cstdint>
#include <string>

class CKvDevice;
struct connection_record;
struct RemoteChnStatusRpt;

namespace connection_messages {

// Alarm report kinds routed to named messages.
constexpr uint16_t kind_alarm_json = 287;
constexpr uint16_t kind_http_device_description = 65500;
constexpr uint16_t kind_http_channel_description = 65501;
constexpr uint16_t kind_http_alarm = 65502;
constexpr uint16_t kind_switch_alarm_status = 65503;
constexpr uint16_t kind_http_login_range = 65504;
constexpr uint16_t kind_video_loss = 189;
constexpr uint16_t kind_device_status = 190;
constexpr uint16_t kind_channel_status_report = 611;

// Zeroes the tables kept per login (at each login and whenever the device
// information is read again).
void reset_tables(connection_record &conn);
// Frees what the tables hold (logout).
void release_tables(connection_record &conn);
// One alarm report of the network SDK (kind, data, length), on an SDK thread.
void on_alarm_report(CKvDevice &device, uint16_t kind, const void *data, uint32_t length);
// Device and channel descriptions of an HTTP(S) login.
void on_http_login_info(CKvDevice &device, const char *deviceJson, const char *channelJson);

// Kind 101 (media-port login): every channel is online in both online tables.
void mark_all_online(connection_record &conn);

// The work of the calls above on the connection record alone.
void route_alarm_report(connection_record &conn, uint16_t kind, const void *data, uint32_t length);
void apply_http_login_info(connection_record &conn, const char *deviceJson, const char *channelJson);

// Connect state code of a channel description text (-1 for an unknown text).
int connect_state_code(const std::string &text);
// 4-bit device type of a device information record (bits 40 to 43).
int device_type_of(const uint8_t *deviceInfo);
// Copies the channel's status report entry (zeros when there is none).
void channel_status_report(const connection_record &conn, int channel, RemoteChnStatusRpt *out);

} // namespace connection_messages

namespace login_reply {
// The login reply JSON text of the connection's current records.
std::string build(const connection_record &conn);
} // namespace login_reply

namespace abilities {
// 1 when the user has the right / the device offers the function, else 0.
int has_authority(const connection_record &conn, const char *json);
int has_ability(const connection_record &conn, const char *json);
} // namespace abilities
