// Rights of the logged-in user and abilities of the device, answered from
// what the device reported at login and afterwards; nothing is sent.
#include "connection_messages.h"

#include "CKvDevice.h"
#include "kv_connection.h"
#include "kv_wrapper_json.h"

#include <cstring>

namespace abilities {

namespace {

// Channels 0 to 31 share one 32-bit mask; channels from 32 up continue in eight further words per
// right, which ends the range at 32 + 256 - 1 = 287.
constexpr int64_t first_mask_channels = 32;
constexpr int64_t last_authority_channel = 287;
constexpr int64_t last_http_channel = 255;
constexpr int device_type_ipc_a = 3;
constexpr int device_type_ipc_b = 6;
constexpr int device_type_dvr = 4;

// Byte offsets into the deviceInfo record. They follow the record's binary layout, so a wrong
// value reads another field without any error.
constexpr std::size_t off_dualtalk_show_tag = 185;
constexpr std::size_t off_function_word = 228;
constexpr uint32_t ptz_hidden_bit = 1u << 9;
constexpr std::size_t off_fisheye = 420;
constexpr std::size_t off_page_control2 = 432;
constexpr std::size_t off_ptz_version = 452;
constexpr std::size_t off_talk_mode = 462;
constexpr std::size_t off_control_bit2 = 500;
constexpr std::size_t off_control_bit_array = 552;

// Ties a right's name to two offsets in deviceInfo: the mask of the first 32 channels and the
// start of its extended words. Neighbouring extended areas lie 32 bytes apart, exactly eight
// words.
struct authority_term {
    const char *term;
    std::size_t mask;
    std::size_t extended;
};
constexpr authority_term authority_terms[] = {
    {"preview", 124, 288},
    {"remote playback", 128, 320},
    {"download", 132, 352},
    {"ptz", 136, 384},
};

// Joins the bytes lowest first, so the result depends neither on the host's byte order nor on the
// alignment of the offset.
uint32_t rd32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool bit(uint32_t word, unsigned n) { return (word >> n) & 1u; }

// Fills both outputs only when the text parses as an object; on false they keep the caller's
// initial values.
bool read_request(const char *json, std::string &term, int64_t &channel)
{
    Json::Value req;
    if (!kvwrap::parse_object(json, req))
        return false;
    term = kvwrap::get_text(req, "term");
    channel = kvwrap::get_int(req, "channel");
    return true;
}

// Answers from the ability tables, under their mutex. The channel is checked before the term, so
// even device-wide terms such as "talk to device" give 0 when the channel lies outside 0 to 255.
int http_ability(const connection_record &conn, const std::string &term, int64_t c)
{
    if (c < 0 || c > last_http_channel)
        return 0;
    std::lock_guard<std::mutex> lock(conn.tables.mutex);
    const kv_channel_ability_table &t = conn.tables.abilities;
    const kv_channel_ability &f = t.channels[c];
    if (term == "main stream") return f.Mainstream != 0;
    if (term == "sub stream") return f.Substream != 0;
    if (term == "mobile stream") return f.Mobilestream != 0;
    if (term == "ptz") return f.Ptz != 0;
    if (term == "new ptz") return f.NewPtz != 0;
    if (term == "fisheye") return f.Fisheye != 0;
    if (term == "talk to channel half duplex") return f.TalkHalf != 0;
    if (term == "talk to channel full duplex") return f.TalkFull != 0;
    if (term == "talk to device") return t.talk_half != 0 || t.talk_full != 0;
    if (term == "human face alarm") return t.ai_pic_report != 0;
    if (term == "new record search") return t.new_rec_detail != 0;
    if (term == "new record download") return t.new_rec_download != 0;
    return 0;
}

// Answers from the login record and the channel's status report. Which source counts depends on
// the device type: the two ipc types use the report's ability bits for stream, ptz, fisheye and
// channel talk terms, while dvr mostly uses fields of the record.
int media_ability(const connection_record &conn, const std::string &term, int64_t c)
{
    uint8_t d[sizeof conn.deviceInfo];
    {
        // Copying the record under the lock gives every test below the same snapshot and releases
        // the mutex before the status report is fetched.
        std::lock_guard<std::mutex> lock(conn.infoMutex);
        std::memcpy(d, conn.deviceInfo, sizeof d);
    }
    const int type = connection_messages::device_type_of(d);
    const bool ipc = type == device_type_ipc_a || type == device_type_ipc_b;
    const bool dvr = type == device_type_dvr;
    RemoteChnStatusRpt rpt;
    // A channel that is negative or too large for int is passed as -1, so narrowing cannot turn it
    // into another channel's number.
    connection_messages::channel_status_report(conn, c >= 0 && c <= INT32_MAX ? int(c) : -1, &rpt);
    const uint32_t ab = rpt.Abilities;
    const uint8_t talk_mode = d[off_talk_mode];
    const uint32_t control2 = rd32(d + off_control_bit2);
    // Bit n sits in word n / 32 of the array: n = 24 reads the word at offset 552 and tests its
    // bit 24.
    auto control_array_bit = [&d](unsigned n) { return bit(rd32(d + off_control_bit_array + 4 * (n / 32)), n % 32); };

    if (term == "main stream") return ipc ? bit(ab, 0) : 1;
    if (term == "sub stream") return ipc ? bit(ab, 1) : 1;
    // For dvr the bit has the opposite sense: set means no mobile stream. The ptz line below
    // inverts its hidden bit likewise.
    if (term == "mobile stream") return ipc ? bit(ab, 2) : dvr ? !bit(rd32(d + off_page_control2), 6) : 1;
    if (term == "ptz") return ipc ? bit(ab, 10) : dvr ? !(rd32(d + off_function_word) & ptz_hidden_bit) : 0;
    if (term == "fisheye") return ipc ? bit(ab, 19) : dvr ? d[off_fisheye] != 0 : 0;
    // Talk mode 1 allows half duplex, 2 full duplex and 3 both, so 3 appears in this test and the
    // next.
    if (term == "talk to channel half duplex") return ipc ? bit(ab, 28) : dvr ? (talk_mode == 1 || talk_mode == 3) : 0;
    if (term == "talk to channel full duplex") return ipc ? bit(ab, 29) : dvr ? (talk_mode == 2 || talk_mode == 3) : 0;
    if (term == "channel wireless") return bit(ab, 25);
    if (term == "talk to device") return d[off_dualtalk_show_tag] != 0;
    if (term == "talk to device analogue audio") return d[off_dualtalk_show_tag] != 0 && talk_mode == 4;
    if (term == "reverse playback") return bit(control2, 1);
    if (term == "device wireless") return bit(control2, 3);
    if (term == "new record search") return bit(control2, 7);
    if (term == "new record download") return bit(control2, 8);
    // Type 4 keeps its face ability in a login extension word that nothing fills.
    if (term == "human face alarm") return dvr ? 0 : control_array_bit(6);
    if (term == "human face param") return dvr ? 0 : control_array_bit(7);
    if (term == "json hdd") return dvr ? 0 : control_array_bit(24);
    if (term == "new ptz") return dvr ? d[off_ptz_version] != 0 : 0;
    return 0;
}

} // namespace

int has_authority(const connection_record &conn, const char *json)
{
    std::string term;
    int64_t c = 0;
    if (!read_request(json, term, c))
        return 0;
    for (const authority_term &t : authority_terms) {
        if (term != t.term)
            continue;
        // Must precede the mask reads: a negative channel would give a bad shift, and one above
        // 287 would read beyond this right's words.
        if (c < 0 || c > last_authority_channel)
            return 0;
        std::lock_guard<std::mutex> lock(conn.infoMutex);
        if (c < first_mask_channels)
            return bit(rd32(conn.deviceInfo + t.mask), unsigned(c));
        // Channel 70 of "preview" gives word (70 - 32) / 32 = 1, read at 288 + 4 = 292, and bit 70
        // % 32 = 6. The plain remainder works because the first mask covers exactly 32 channels.
        const std::size_t word = std::size_t(c - first_mask_channels) / 32;
        return bit(rd32(conn.deviceInfo + t.extended + 4 * word), unsigned(c % 32));
    }
    return 0;
}

int has_ability(const connection_record &conn, const char *json)
{
    std::string term;
    int64_t c = 0;
    if (!read_request(json, term, c))
        return 0;
    // The state is read once, then selects the source: 1 and 2 use the ability tables, any other
    // value the login record.
    const int state = conn.loginState;
    if (state == 1 || state == 2)
        return http_ability(conn, term, c);
    return media_ability(conn, term, c);
}

} // namespace abilities

int CKvDevice::has_authority(const char *json) { return abilities::has_authority(connection_state(), json); }

int CKvDevice::has_ability(const char *json) { return abilities::has_ability(connection_state(), json); }

extern "C" int kv_has_authority(void *dev, const char *json)
{
    // A handle that yields no device answers 0, the same as a missing right.
    CKvDevice *device = CKvDevice::get_device(dev);
    return device ? device->has_authority(json) : 0;
}

extern "C" int kv_has_ability(void *dev, const char *json)
{
    CKvDevice *device = CKvDevice::get_device(dev);
    return device ? device->has_ability(json) : 0;
}
