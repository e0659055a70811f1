// Fuzz entry of the replies read by the recording search and the event
// subscriptions (served from memory, no network): one reply answers every
// exchange after the capabilities, and the copies into the search entry and
// the subscription address must stay within their fields.
#include "onvif_fuzz_entries.h"

#include "kv_fuzz_check.h"
#include "onvif/onvif_client.h"
#include "onvif/onvif_memory_replies.h"
#include "onvif/onvif_search.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kSearchCapabilities[] =
    "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\nConnection: close\r\n\r\n"
    "<?xml version=\"1.0\"?><e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" "
    "xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" xmlns:tt=\"http://www.onvif.org/ver10/schema\"><e:Body>"
    "<tds:GetCapabilitiesResponse><tds:Capabilities>"
    "<tt:Device><tt:XAddr>http://10.0.0.5/onvif/device_service</tt:XAddr></tt:Device>"
    "<tt:Events><tt:XAddr>http://10.0.0.5/onvif/events</tt:XAddr></tt:Events>"
    "<tt:Media><tt:XAddr>http://10.0.0.5/onvif/Media</tt:XAddr></tt:Media>"
    "<tt:Extension><tt:Search><tt:XAddr>http://10.0.0.5/onvif/search</tt:XAddr></tt:Search></tt:Extension>"
    "</tds:Capabilities></tds:GetCapabilitiesResponse></e:Body></e:Envelope>";

// Results handed out before the search is stopped (the reply repeats).
constexpr int kResultCalls = 3;

// State handed to the result callback through its user pointer: the device whose search it stops,
// and how many times it has been called.
struct SearchLoop {
    NVC_Dev_s *dev;
    int calls;
};

// Runs once per batch of results, inside NVC_GetRecordEventsResults. It checks that the count and
// the array agree before it reads a token at each index.
void onSearchResults(tt__FindEventResult *results, int count, void *user)
{
    auto *loop = static_cast<SearchLoop *>(user);
    kvfuzz::require(count >= 0 && (results || count == 0), "a count belongs to an array");
    for (int i = 0; i < count; ++i)
        NVC_SearchResult_RecordingToken(results, i);
    // The third call clears the running flag. The same reply answers every poll, so without this
    // the search could go on for as long as the reply reports more results.
    if (++loop->calls >= kResultCalls)
        loop->dev->searchRunning = 0;
}

// Fails when no zero byte lies within the N bytes of the field, which is what an overlong copy
// from the reply would leave.
template <size_t N>
void requireFieldEnds(const char (&field)[N], const char *what)
{
    kvfuzz::require(strnlen(field, N) < N, what);
}

} // namespace

int kvfuzz_onvif_search_reply(const std::uint8_t *data, std::size_t size)
{
    NVC_Dev_s *dev =
        kvfuzz_open_from_memory(kSearchCapabilities, std::string(reinterpret_cast<const char *>(data), size));
    // The profile is zeroed, so its tokens are empty; the count of 1 makes channel 0, asked for
    // below, a channel that exists.
    dev->profiles = static_cast<NVC_Profile_s *>(calloc(1, sizeof(NVC_Profile_s)));
    dev->profileCount = 1;
    NVC_Search_Capa_s *search = dev->services->search;

    NVC_FindRecordings(dev);
    requireFieldEnds(search->recordingSearchToken, "search token ends in its field");
    if (!search->recordingSearchToken[0])
        strcpy(search->recordingSearchToken, "S");
    NVC_GetRecordResults(dev);
    // Checked before the loop, which trusts this count as the index limit of both arrays.
    kvfuzz::require(search->recordingCount >= 0 && search->recordingCount <= 4096, "recordings bounded");
    for (int i = 0; i < search->recordingCount; ++i) {
        requireFieldEnds(search->recordings[i], "recording token ends in its field");
        requireFieldEnds(search->recordingSources[i], "recording source ends in its field");
    }
    // A result of -1 means that no recording belongs to the channel. It is passed on to the replay
    // query unfiltered, so that call has to cope with it.
    const int ofChannel = NVC_RecordingOfChannel(dev, 0);
    kvfuzz::require(ofChannel >= -1 && ofChannel < search->recordingCount, "a channel's recording is one found");
    char uri[256];
    // The buffer is not initialised, so it is looked at only after the call reports success.
    if (NVC_QueryRecordingReplayUri(dev, ofChannel, uri, sizeof uri) == 0)
        requireFieldEnds(uri, "replay URI ends in its field");
    KvNetNewQueryRecordParamEx_t query{};
    NVC_QueryRemotePlayback(dev, &query);
    // The array of replay addresses may be absent after the query, hence the null test; when
    // present it has an entry for each recording found.
    for (int i = 0; search->replayUris && i < search->recordingCount; ++i)
        requireFieldEnds(search->replayUris[i], "replay URI ends in its field");
    NVC_GetRecordSummary(dev);
    NVC_FindRecordEvents(dev, 0, 1);
    requireFieldEnds(search->eventSearchToken, "event token ends in its field");
    if (!search->eventSearchToken[0])
        strcpy(search->eventSearchToken, "E");
    // Must be set before the results are fetched, because onSearchResults ends the search by
    // clearing it.
    dev->searchRunning = 1;
    SearchLoop loop{dev, 0};
    __NVC_Search_Record record{onSearchResults, nullptr, &loop};
    NVC_GetRecordEventsResults(dev, &record);

    KvNet_EvnetInfo_s info{};
    strcpy(info.localIp, "127.0.0.1");
    info.localPort = 8080;
    // Both ways of subscribing fill the same two fields of the device, so the checks are made
    // after each call; a single check at the end would miss what the first one wrote.
    NVC_Event_SubscribeProcess(dev, &info);
    requireFieldEnds(dev->subscriptionAddress, "subscription address ends in its field");
    requireFieldEnds(dev->referenceHeaders, "echoed reference parameters end in their field");
    NVC_Event_PullPointSubscription(dev, 0);
    requireFieldEnds(dev->subscriptionAddress, "subscription address ends in its field");
    requireFieldEnds(dev->referenceHeaders, "echoed reference parameters end in their field");

    // The search pointer belongs to the device and is not used past this call. The shared replies
    // are emptied last, ready for the next input.
    nvc_dev_close(dev);
    nvc::setMemoryReplies({});
    return 0;
}
