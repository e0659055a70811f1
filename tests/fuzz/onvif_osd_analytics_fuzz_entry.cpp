// Fuzz entries of the OSD, mask, analytics and relay calls: the input is the
// camera's reply to every exchange (served from memory, no network), read by
// the getters and edited and sent back by the setters; and the ActiveCells
// value's Base64 and PackBits readers.
#include "onvif_fuzz_entries.h"

#include "kv_fuzz_check.h"
#include "onvif/onvif_client.h"
#include "onvif/onvif_memory_replies.h"
#include "onvif/onvif_packbits.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A camera with a device, media and analytics service: the first exchange.
const char kCameraCapabilities[] =
    "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\nConnection: close\r\n\r\n"
    "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
    "xmlns:d=\"http://www.onvif.org/ver10/device/wsdl\" xmlns:t=\"http://www.onvif.org/ver10/schema\"><s:Body>"
    "<d:GetCapabilitiesResponse><d:Capabilities>"
    "<t:Analytics><t:XAddr>http://10.0.0.5/onvif/analytics</t:XAddr><t:RuleSupport>true</t:RuleSupport>"
    "<t:AnalyticsModuleSupport>true</t:AnalyticsModuleSupport></t:Analytics>"
    "<t:Device><t:XAddr>http://10.0.0.5/onvif/device_service</t:XAddr></t:Device>"
    "<t:Media><t:XAddr>http://10.0.0.5/onvif/Media</t:XAddr></t:Media>"
    "</d:Capabilities></d:GetCapabilitiesResponse></s:Body></s:Envelope>";

// Each text field is passed as an array reference, so N is its real size and a bare pointer would
// not compile. strnlen returns N when no zero byte is found: eight non-zero bytes in a char[8]
// give 8 < 8, and the check fails.
template <size_t N>
void endsInField(const char (&field)[N], const char *what)
{
    kvfuzz::require(strnlen(field, N) < N, what);
}

void checkOsd(const KvNet_OSD_s &o)
{
    endsInField(o.token, "OSD token ends in its field");
    endsInField(o.positionType, "position type ends in its field");
    endsInField(o.textType, "text type ends in its field");
    endsInField(o.dateFormat, "date format ends in its field");
    endsInField(o.timeFormat, "time format ends in its field");
    endsInField(o.plainText, "plain text ends in its field");
}

void osdCalls(NVC_Dev_s *dev)
{
    KvNet_OSDOpt_s opt{};
    NVC_Get_OSDOptions(dev, &opt);
    // These rows are read even when the options call fails; the struct starts zeroed, so an
    // untouched row counts as an empty text.
    for (const auto &row : opt.positionOptions)
        endsInField(row, "position option ends in its field");
    for (const auto &row : opt.dateFormats)
        endsInField(row, "date format option ends in its field");
    std::list<KvNet_OSD_s> osds;
    NVC_Get_OSDs(dev, &osds, 0);
    kvfuzz::require(osds.size() <= size_t(kNvcOsdListMax), "at most sixteen OSD items");
    for (const KvNet_OSD_s &o : osds)
        checkOsd(o);
    KvNet_OSD_s osd{};
    // The token is set before the read because it selects the item; the other fields start empty
    // and take what the reply holds.
    strcpy(osd.token, "OSD_1");
    NVC_Get_OSD(dev, &osd);
    checkOsd(osd);
    // The reply may name another token, but the caller's must survive, since the set calls below
    // receive this same struct.
    kvfuzz::require(strcmp(osd.token, "OSD_1") == 0, "a single read keeps the token");
    NVC_Set_OSD(dev, &osd, 1);
    NVC_Set_OSD(dev, &osd, 0);
    NVC_Cre_OSD(dev, &osd, 1);
    // The create call gets a writable struct and a reply of its own, so the fields are checked
    // again after it.
    checkOsd(osd);
}

void maskCalls(NVC_Dev_s *dev)
{
    KvNet_MaskOpt_s opt{};
    NVC_Get_MaskOptions(dev, &opt);
    for (const auto &row : opt.types)
        endsInField(row, "mask type option ends in its field");
    std::list<KvNet_Masks_s> masks;
    NVC_Get_Masks(dev, &masks);
    kvfuzz::require(masks.size() <= 99, "at most 99 masks");
    // The number of slots must not follow the reply: it stays the same whether the camera lists no
    // mask or far more than there are slots.
    kvfuzz::require(dev->maskTokens->size() == size_t(kNvcMaskTokens), "four mask token slots");
    // Keeps the last mask listed, so that the setter and the create call work on values taken from
    // the reply. With an empty list they get a zeroed mask instead.
    KvNet_Masks_s mask{};
    for (const KvNet_Masks_s &m : masks) {
        endsInField(m.token, "mask token ends in its field");
        endsInField(m.maskType, "mask type ends in its field");
        mask = m;
    }
    NVC_Set_Mask(dev, &mask);
    NVC_Cre_Mask(dev, &mask);
    endsInField(mask.token, "created mask token ends in its field");
}

void analyticsCalls(NVC_Dev_s *dev)
{
    t_Motion_alarm_s motion{};
    t_VideoCover_Alarm_s tamper{};
    NVC_Get_Motion_Cover_Param(dev, &motion, &tamper);
    // Both structs start zeroed, so this also holds when the read fails and leaves them as they
    // were.
    kvfuzz::require(tamper.enabled <= 1, "tamper enabled is a flag");
    // One of the two pointers is null in each call, so motion and tamper are edited separately and
    // the path that skips the other one is run too.
    NVC_Modify_Motion_Cover_Param(dev, &motion, nullptr);
    NVC_Modify_Motion_Cover_Param(dev, nullptr, &tamper);
    std::list<std::string> topics;
    NVC_Get_SupportedRules(dev, &topics);
    KvNet_RelayOutputs_s relay{};
    NVC_Get_RelayOutputs(dev, &relay);
    endsInField(dev->relayToken, "relay token ends in its field");
    // The delay comes from the reply and is sent back by the settings call below, so a negative
    // value must be stopped while reading.
    kvfuzz::require(relay.delayTime >= 0, "a relay delay is never negative");
    NVC_Set_RelayOutputSettings(dev, &relay);
    NVC_Set_RelayOutputState(dev, 0);
}

} // namespace

int kvfuzz_onvif_osd_analytics_reply(const std::uint8_t *data, std::size_t size)
{
    // The string is built with its size, so zero bytes inside the input stay part of the reply.
    NVC_Dev_s *dev =
        kvfuzz_open_from_memory(kCameraCapabilities, std::string(reinterpret_cast<const char *>(data), size));
    // The fixed capabilities name no Media2 service, so its address is filled in by hand, before
    // any call that may need it.
    strcpy(dev->services->media2->address, "http://10.0.0.5/onvif/Media2");
    // One profile is planted here instead of being fetched. It is zero-filled, so apart from the
    // two tokens below every field is empty.
    dev->profiles = static_cast<NVC_Profile_s *>(calloc(1, sizeof(NVC_Profile_s)));
    dev->profileCount = 1;
    strcpy(dev->profiles[0].vscToken, "VSC_0");
    strcpy(dev->profiles[0].vacToken, "VAC_0");
    osdCalls(dev);
    maskCalls(dev);
    analyticsCalls(dev);
    nvc_dev_close(dev);
    // The replies are held outside the device handle. Emptying them after the close keeps one
    // input's reply from reaching the next run.
    nvc::setMemoryReplies({});
    return 0;
}

int kvfuzz_onvif_active_cells(const std::uint8_t *data, std::size_t size)
{
    // The copy supplies the closing zero byte, which the raw input does not have.
    const std::string text(reinterpret_cast<const char *>(data), size); // cut at the first NUL by the reader
    uint8_t grid[256];
    nvc::decodeActiveCells(text.c_str(), grid);

    // The cap keeps the length within an int and bounds the work of one input.
    const int len = int(size > 4096 ? 4096 : size);
    uint8_t out[256];
    const int n = tiff6_unPackBits(data, len, out, int(sizeof(out)));
    kvfuzz::require(n >= 0 && n <= int(sizeof(out)), "unpacking stays within its capacity");
    // With no output and a capacity of 0 the call only counts. Three runs of 128 bytes unpack to
    // 384, more than the 256 of out, so the count may exceed n but must not be below it.
    kvfuzz::require(tiff6_unPackBits(data, len, nullptr, 0) >= n, "the count covers what was written");

    // Room grows with the input: 4096 bytes get 4096 * 4 / 3 + 3 = 5464. The check below wants p
    // smaller than that, so at least one byte stays unused.
    std::vector<uint8_t> packed(size_t(len) * 4 / 3 + 3);
    const int p = tiff6_PackBits(data, len, packed.data());
    kvfuzz::require(p >= 0 && size_t(p) < packed.size(), "packing stays within the stated room");
    // The extra byte shows an unpacking that runs too long, as u would then be len + 1. It also
    // leaves a capacity of 1 for an empty input.
    std::vector<uint8_t> back(size_t(len) + 1);
    const int u = tiff6_unPackBits(packed.data(), p, back.data(), int(back.size()));
    // Empty input is a case of its own: its packed form unpacks to one byte, so u must be 1, and
    // there is nothing to compare.
    kvfuzz::require(len == 0 ? u == 1 : (u == len && memcmp(back.data(), data, size_t(len)) == 0),
                    "packed bytes unpack to the input");
    return 0;
}
