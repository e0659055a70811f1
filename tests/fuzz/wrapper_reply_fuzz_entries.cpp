// What the device SDK wrapper decodes from a device: the login reply with the
// HTTP login's descriptions, the channel status records, face reports and
// LAN search answers. Every JSON text the wrapper hands its caller must parse.
#include "connection_messages.h"
#include "face_report.h"
#include "kv_connection.h"
#include "kv_fuzz_check.h"
#include "kv_wrapper_json.h"
#include "parser_fuzz_entries.h"
#include "search_device.h"
#include "search_modify.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Stops the run with the given property as its message if the text does not parse as an object.
// Parsing goes through c_str(), so it sees the text up to its first zero byte.
void requireObject(const std::string &text, const char *property)
{
    Json::Value v;
    kvfuzz::require(kvwrap::parse_object(text.c_str(), v), property);
}

// Installed as the alarm callback, so messages sent while a report is routed are checked on the
// spot. A null text is turned into an empty one, as a std::string must not be built from null.
void checkMessage(const char *, const char *json, void *)
{
    requireObject(json ? json : "", "a channel message is a JSON object");
}

// Taken from the member's type, so the split of the input follows any change to the field's size.
constexpr std::size_t kDeviceInfoSize = sizeof(connection_record::deviceInfo);

} // namespace

// The input is the device info bytes, then the device description up to a zero byte, then the
// channel descriptions. After the info bytes, "A", zero, "B" gives device "A" and channels "B";
// without a zero the channel text is empty. A short input fills just the start of deviceInfo.
int kvfuzz_login_reply(const std::uint8_t *data, std::size_t size)
{
    connection_record conn;
    conn.open = true;
    conn.alarmCallback = checkMessage;
    const std::size_t info = std::min(size, kDeviceInfoSize);
    std::memcpy(conn.deviceInfo, data, info);
    const std::string rest(reinterpret_cast<const char *>(data) + info, size - info);
    const std::size_t zero = rest.find('\0');
    const std::string device = rest.substr(0, zero);
    const std::string channels = zero == std::string::npos ? std::string() : rest.substr(zero + 1);
    connection_messages::apply_http_login_info(conn, device.c_str(), channels.c_str());
    {
        // The inner block releases the mutex before login_reply::build runs; a std::mutex must not
        // be locked twice by one thread.
        std::lock_guard<std::mutex> lock(conn.statusMutex);
        conn.lastStatus["info"]["isApiDev"] = true;
        conn.lastStatus["info"]["device_info"] = device;
    }
    requireObject(login_reply::build(conn), "the login reply is a JSON object");
    return 0;
}

// Bytes 0 to 3 set the connection's state; the records follow, each a kind byte, a two-byte length
// with the low byte first, and that many bytes of body.
int kvfuzz_channel_status(const std::uint8_t *data, std::size_t size)
{
    if (size < 4)
        return 0;
    static const uint16_t kinds[] = {connection_messages::kind_channel_status_report, connection_messages::kind_video_loss,
                                     connection_messages::kind_device_status};
    connection_record conn;
    conn.open = true;
    conn.alarmCallback = checkMessage;
    conn.deviceInfo[5] = data[0] & 0x0F;
    conn.channelCount = data[1];
    conn.deviceInfo[245] = data[2];
    conn.deviceInfo[247] = data[3];
    // Each record sends a message of every channel (up to 256), so a long
    // input of empty records cost thousands of messages; a few dozen records
    // reach every table and their interplay.
    constexpr int kMaxRecords = 48;
    std::size_t at = 4;
    // With at + 3 <= size the header is readable and size - at - 3 cannot wrap below zero.
    for (int records = 0; records < kMaxRecords && at + 3 <= size; ++records) {
        const uint16_t kind = kinds[data[at] % 3];
        // Length bytes 0x02 0x01 ask for 258 bytes; if 10 are left after the header, the record
        // gets 10.
        const std::size_t length = std::min<std::size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
        connection_messages::route_alarm_report(conn, kind, data + at + 3, uint32_t(length));
        at += 3 + length;
    }
    RemoteChnStatusRpt entry;
    // Goes one past each end on purpose: with 4 channels it asks for -1 to 4, where 0 to 3 exist.
    for (int c = -1; c <= int(conn.channelCount); ++c)
        connection_messages::channel_status_report(conn, c, &entry);
    return 0;
}

int kvfuzz_face_report(const std::uint8_t *data, std::size_t size)
{
    face_report::result r;
    if (!face_report::parse(data, size, r))
        return 0;
    Json::Value v;
    if (r.face_count) {
        // The parse comes first in the condition, so the member lookup is made on an object. The
        // count kept beside the text must equal the array's length.
        kvfuzz::require(kvwrap::parse_object(r.faces.c_str(), v) && v["FaceInfo"].size() == r.face_count,
                        "the faces text lists every face");
    }
    if (r.object_count) {
        kvfuzz::require(kvwrap::parse_object(r.objects.c_str(), v) && v["SnapedObjInfo"].size() == r.object_count,
                        "the objects text lists every object");
    }
    return 0;
}

int kvfuzz_lan_search(const std::uint8_t *data, std::size_t size)
{
    // The test for an empty input has to come first, as size - 1 would wrap around at 0.
    if (size < 1 || size - 1 > kvnet::lan_receive_buffer)
        return 0; // the search client drops a longer datagram
    SearchDevRsp rsp;
    // Byte 0 supplies one flag through its lowest bit and is not part of the datagram, which
    // starts at byte 1.
    if (!kvnet::read_search_answer(data + 1, size - 1, kvnet::search_command_default, (data[0] & 1) != 0, 1, rsp))
        return 0;
    const Json::Value report = search_modify::device_report(rsp);
    // The bound includes the full field size, which allows for a field filled to its last byte
    // with no terminating zero.
    kvfuzz::require(report["ip"].asString().size() <= sizeof rsp.ip && report["mac addr"].asString().size() <= sizeof rsp.mac_addr,
                    "texts stay within their fields");
    requireObject(kvwrap::write_styled(report), "the search report is a JSON object");
    return 0;
}
