// Recording search, replay URIs and recording control: the steps of a search
// keep their tokens and results in the device record's search entry.
#include "onvif_search.h"

#include "onvif_frame_internal.h"
#include "onvif_text.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static_assert(kNvcSearchGivenUp == SOAP_NO_DATA, "the given-up result is the runtime's no-data code");

namespace {

constexpr int kFindRecordingsKeepAliveMs = 60000;
constexpr int kRecordingResultsWaitMs = 20000;
constexpr int kRecordingResultsMin = 1;
constexpr int kRecordingResultsMax = 500;
constexpr int kFindEventsMaxMatches = 114514;
constexpr int kFindEventsKeepAliveMs = 100000;
constexpr int kFindRecordingsEventsKeepAliveMs = 20000;
constexpr int kEventResultsMin = 2;
constexpr int kEventResultsMax = 1000;
constexpr int kEventResultsWaitMs = 50000;
constexpr int kEventPollMin = 114514;
constexpr int kEventPollMax = 1919810;
constexpr int kEventPollWaitMs = 100000;
// Recordings taken from one reply at most (a larger list is cut).
constexpr int kMaxRecordings = 4096;
// The events of recordings starting and stopping (they carry IsRecording),
// as a topic filter element of WS-BaseNotification.
const char *const kRecordingFilter =
    "<wsnt:TopicExpression xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\" "
    "xmlns:tns1=\"http://www.onvif.org/ver10/topics\" "
    "Dialect=\"http://www.onvif.org/ver10/tev/topicExpression/ConcreteSet\">"
    "tns1:RecordingHistory/Recording/State</wsnt:TopicExpression>";
// A search result request makes the device wait up to WaitTime for results:
// it is kept this far below the exchange time-out, so the answer comes in time.
constexpr int kWaitBelowTimeoutMs = 1000;
// The call frame's time-out of a record without one.
constexpr int kSearchTimeoutSeconds = 5;

enum { kStatusStarted = 0, kStatusMore = 1, kStatusOver = 2 };

NVC_Search_Capa_s *searchEntry(NVC_Dev_s *dev)
{
    return dev && dev->services ? dev->services->search : nullptr;
}

bool hasAddress(const char *address)
{
    return address && strnlen(address, 2) >= 2;
}

// The search entry when the device has a profile table and a search address;
// null (logged) otherwise.
NVC_Search_Capa_s *searchWithProfiles(NVC_Dev_s *dev, const char *fn, int line)
{
    NVC_Search_Capa_s *s = searchEntry(dev);
    if (!s || !dev->profiles || !hasAddress(s->address)) {
        printf("<%s>:(%d) no profile table or search service\n", fn, line);
        return nullptr;
    }
    return s;
}

const char *deviceAddress(NVC_Dev_s *dev)
{
    return dev && dev->services && dev->services->device ? dev->services->device->address : nullptr;
}

// The address of a service the device named (own), else the device service
// address as the last resort.
const char *serviceAddress(NVC_Dev_s *dev, const char *own)
{
    return hasAddress(own) ? own : deviceAddress(dev);
}

// WaitTime of a search result request: at most wantMs, and below the exchange time-out.
int waitTimeMs(const NVC_Dev_s *dev, int wantMs)
{
    const int timeoutMs = (dev->timeoutSeconds > 0 ? dev->timeoutSeconds : kSearchTimeoutSeconds) * 1000;
    return std::max(0, std::min(wantMs, timeoutMs - kWaitBelowTimeoutMs));
}

char *waitTimeText(soap *s, const NVC_Dev_s *dev, int wantMs)
{
    return nvc::durationText(s, waitTimeMs(dev, wantMs));
}

void waitTimeInto(const NVC_Dev_s *dev, int wantMs, char *out, size_t size)
{
    nvc::durationText(waitTimeMs(dev, wantMs), out, size);
}

int *intValue(soap *s, int v)
{
    int *p = static_cast<int *>(soap_malloc(s, sizeof(int)));
    if (p)
        *p = v;
    return p;
}

time_t *timeValue(soap *s, int64_t v)
{
    auto *p = static_cast<time_t *>(soap_malloc(s, sizeof(time_t)));
    if (p)
        *p = time_t(v);
    return p;
}

struct RecordingFound {
    std::string token;
    std::string source;
};

// One recording of a result list, once (a camera may list again what it
// listed before), at most kMaxRecordings. A recording whose token does not
// fit its field is left out (no replay could name it); a source that does
// not fit is none.
void gather(std::vector<RecordingFound> &found, const tt__RecordingInformation &r)
{
    if (!r.RecordingToken || found.size() >= size_t(kMaxRecordings))
        return;
    if (strlen(r.RecordingToken) >= size_t(kNvcTokenBytes)) {
        NVC_LOG("a recording token of %zu bytes is longer than %d: the recording is left out",
                strlen(r.RecordingToken), kNvcTokenBytes - 1);
        return;
    }
    for (const RecordingFound &f : found)
        if (f.token == r.RecordingToken)
            return;
    const tt__RecordingSourceInformation *src = r.Source;
    const char *source = src && src->VideoSourceToken && *src->VideoSourceToken ? src->VideoSourceToken
                         : src && src->SourceId                                  ? src->SourceId
                                                                                 : "";
    if (strlen(source) >= size_t(kNvcTokenBytes)) {
        NVC_LOG("the source of recording %s is %zu bytes long: taken as none", r.RecordingToken, strlen(source));
        source = "";
    }
    found.push_back({r.RecordingToken, source});
}

// The recordings of a completed search replace those of the last one.
int keepRecordings(NVC_Search_Capa_s *search, const std::vector<RecordingFound> &found)
{
    const size_t count = found.size();
    char(*tokens)[kNvcTokenBytes] = nullptr;
    char(*sources)[kNvcTokenBytes] = nullptr;
    if (count > 0) {
        tokens = static_cast<char(*)[kNvcTokenBytes]>(calloc(count, sizeof(*tokens)));
        sources = static_cast<char(*)[kNvcTokenBytes]>(calloc(count, sizeof(*sources)));
        if (!tokens || !sources) {
            free(tokens);
            free(sources);
            return -1;
        }
        // gather took only tokens and sources that fit.
        for (size_t i = 0; i < count; ++i) {
            nvc::copyWhole(tokens[i], sizeof(tokens[i]), found[i].token.c_str(), "recording token");
            nvc::copyWhole(sources[i], sizeof(sources[i]), found[i].source.c_str(), "recording source");
        }
    }
    free(search->recordings);
    free(search->recordingSources);
    search->recordings = tokens;
    search->recordingSources = sources;
    search->recordingCount = int32_t(count);
    return 0;
}

bool isState(const tt__FindEventResultList *list, const char *state)
{
    return list && list->SearchState && strcmp(list->SearchState, state) == 0;
}

// One FindEvents; the reply's SearchToken replaces eventSearchToken.
int findEvents(NVC_Dev_s *dev, NVC_Search_Capa_s *search, int64_t start, int64_t end, bool withFilter,
               const char *fn, int line)
{
    return nvc::callService(dev, search->address, fn, line, [&](soap *s, const char *url) {
        tt__SearchScope scope{};
        tt__EventFilter filter{};
        _tse__FindEvents req{};
        _tse__FindEventsResponse resp{};
        req.StartPoint = time_t(start);
        req.EndPoint = timeValue(s, end);
        req.Scope = &scope;
        if (withFilter) {
            filter.__any = soap_strdup(s, kRecordingFilter);
            req.SearchFilter = &filter;
            req.IncludeStartState = soap_strdup(s, "true");
            req.MaxMatches = intValue(s, kFindEventsMaxMatches);
            req.KeepAliveTime = nvc::durationText(s, kFindEventsKeepAliveMs);
        } else {
            req.SearchFilter = &filter;
            req.IncludeStartState = soap_strdup(s, "false");
            req.KeepAliveTime = nvc::durationText(s, kFindRecordingsEventsKeepAliveMs);
        }
        const int e = soap_call___tse__FindEvents(s, url, nullptr, &req, &resp);
        // A search token that does not fit is none: the results are not asked.
        if (e == SOAP_OK && resp.SearchToken)
            nvc::copyWhole(search->eventSearchToken, sizeof(search->eventSearchToken), resp.SearchToken,
                           "event search token");
        return e;
    });
}

} // namespace

int NVC_FindRecordings(NVC_Dev_s *dev)
{
    NVC_Search_Capa_s *search = searchWithProfiles(dev, __func__, __LINE__);
    if (!search)
        return -1;
    return nvc::callService(dev, search->address, __func__, __LINE__, [&](soap *s, const char *url) {
        tt__SearchScope scope{};
        _tse__FindRecordings req{};
        _tse__FindRecordingsResponse resp{};
        req.Scope = &scope;
        // Every channel's recordings: the replay picks the one of its channel.
        req.MaxMatches = intValue(s, kRecordingResultsMax);
        req.KeepAliveTime = nvc::durationText(s, kFindRecordingsKeepAliveMs);
        const int e = soap_call___tse__FindRecordings(s, url, nullptr, &req, &resp);
        if (e == SOAP_OK && resp.SearchToken) {
            memset(search->recordingSearchToken, 0, sizeof(search->recordingSearchToken));
            nvc::copyWhole(search->recordingSearchToken, sizeof(search->recordingSearchToken), resp.SearchToken,
                           "recording search token");
        }
        return e;
    });
}

int NVC_GetRecordResults(NVC_Dev_s *dev)
{
    NVC_Search_Capa_s *search = searchWithProfiles(dev, __func__, __LINE__);
    if (!search || !search->recordingSearchToken[0]) {
        NVC_LOG("no recording search");
        return -1;
    }
    // Results come while the camera searches (each reply may bring more, or
    // all it found so far); they are gathered until it has completed.
    std::vector<RecordingFound> found;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFindRecordingsKeepAliveMs);
    for (int poll = 1;; ++poll) {
        const char *state = nullptr;
        std::string stateText;
        const int rc = nvc::callService(dev, search->address, __func__, __LINE__, [&](soap *s, const char *url) {
            _tse__GetRecordingSearchResults req{};
            _tse__GetRecordingSearchResultsResponse resp{};
            req.SearchToken = search->recordingSearchToken;
            req.MinResults = intValue(s, kRecordingResultsMin);
            req.MaxResults = intValue(s, kRecordingResultsMax);
            req.WaitTime = waitTimeText(s, dev, kRecordingResultsWaitMs);
            const int e = soap_call___tse__GetRecordingSearchResults(s, url, nullptr, &req, &resp);
            const tt__FindRecordingResultList *list = resp.ResultList;
            if (e != SOAP_OK || !list || !list->SearchState)
                return e;
            stateText = list->SearchState;
            for (int i = 0; list->RecordingInformation && i < list->__sizeRecordingInformation; ++i)
                gather(found, list->RecordingInformation[i]);
            return e;
        });
        if (rc != 0)
            return rc;
        if (!stateText.empty())
            state = stateText.c_str();
        if (state && strcmp(state, "Completed") == 0)
            return keepRecordings(search, found);
        // Any other answer (Unknown, no result list) changes nothing.
        if (!state || (strcmp(state, "Searching") != 0 && strcmp(state, "Queued") != 0))
            return 0;
        if (poll >= kNvcSearchMaxPolls || std::chrono::steady_clock::now() >= deadline) {
            NVC_LOG("recording search still %s after %d polls: given up", state, poll);
            return kNvcSearchGivenUp;
        }
    }
}

namespace {

// One GetReplayUri for a recording token at the replay service (else the
// device service); the Uri into uri (kNvcUriBytes) when the reply names one
// that fits whole (a cut one would replay another stream).
int replayUriOf(NVC_Dev_s *dev, const char *address, const char *recording, char *uri, bool &got, const char *fn,
                int line)
{
    got = false;
    return nvc::callService(dev, address, fn, line, [&](soap *s, const char *url) {
        tt__Transport transport{};
        tt__StreamSetup setup{};
        _trp__GetReplayUri req{};
        _trp__GetReplayUriResponse resp{};
        transport.Protocol = soap_strdup(s, "RTSP");
        setup.Stream = soap_strdup(s, "RTP-Unicast");
        setup.Transport = &transport;
        req.StreamSetup = &setup;
        req.RecordingToken = const_cast<char *>(recording);
        const int e = soap_call___trp__GetReplayUri(s, url, nullptr, &req, &resp);
        if (e == SOAP_OK && resp.Uri && *resp.Uri)
            got = nvc::copyWhole(uri, kNvcUriBytes, resp.Uri, "replay URI");
        return e;
    });
}

const char *replayServiceAddress(NVC_Dev_s *dev)
{
    NVC_Search_Capa_s *search = searchEntry(dev);
    return search ? serviceAddress(dev, search->replayAddress) : nullptr;
}

} // namespace

int NVC_QueryRemotePlayback(NVC_Dev_s *dev, KvNetNewQueryRecordParamEx_t *query)
{
    NVC_Search_Capa_s *search = searchEntry(dev);
    const char *address = replayServiceAddress(dev);
    if (!query || !search || !hasAddress(address)) {
        NVC_LOG("missing query, search entry or device address");
        return -1;
    }
    free(search->replayUris);
    search->replayUris = nullptr;
    if (search->recordingCount <= 0 || !search->recordings)
        return 0;
    search->replayUris =
        static_cast<char(*)[kNvcUriBytes]>(calloc(size_t(search->recordingCount), sizeof(*search->replayUris)));
    if (!search->replayUris)
        return -1;
    int result = 0;
    for (int i = 0; i < search->recordingCount; ++i) {
        char uri[kNvcUriBytes] = {};
        bool got = false;
        const int rc = replayUriOf(dev, address, search->recordings[i], uri, got, __func__, __LINE__);
        if (rc == -1)
            return -1; // no context: nothing more can be sent
        if (rc != 0) {
            result = rc;
            continue;
        }
        ++search->replayUriCount;
        if (got)
            memcpy(search->replayUris[i], uri, sizeof(uri));
    }
    return result;
}

int NVC_QueryRecordingReplayUri(NVC_Dev_s *dev, int index, char *uri, size_t size)
{
    NVC_Search_Capa_s *search = searchEntry(dev);
    const char *address = replayServiceAddress(dev);
    if (!uri || size == 0 || !search || !hasAddress(address) || !search->recordings || index < 0 ||
        index >= search->recordingCount) {
        NVC_LOG("missing output, search entry, device address or recording %d", index);
        return -1;
    }
    uri[0] = 0;
    char text[kNvcUriBytes] = {};
    bool got = false;
    const int rc = replayUriOf(dev, address, search->recordings[index], text, got, __func__, __LINE__);
    if (rc != 0)
        return rc;
    ++search->replayUriCount;
    if (!got) {
        NVC_LOG("the camera names no replay address of recording %d", index);
        return -1;
    }
    // The caller's field takes the address whole or the call fails.
    return nvc::copyWhole(uri, size, text, "replay URI") ? 0 : -1;
}

namespace {

bool sameText(const char *a, const char *b) { return a && b && *a && strcmp(a, b) == 0; }

// True when a recording's source is one of a channel's video sources, or
// names one of its profiles (cameras that record a profile name it so).
bool recordedFrom(const NVC_Channel_s &channel, const char *source)
{
    for (int i = 0; channel.entries && i < channel.entryCount; ++i)
        if (sameText(source, channel.entries[i].vscSourceToken) || sameText(source, channel.entries[i].token))
            return true;
    return false;
}

} // namespace

int NVC_RecordingOfChannel(const NVC_Dev_s *dev, int channel)
{
    const NVC_Search_Capa_s *search = dev && dev->services ? dev->services->search : nullptr;
    const NVC_Device_Capa_s *device = dev && dev->services ? dev->services->device : nullptr;
    if (!search || !search->recordings || search->recordingCount <= 0 || channel < 0)
        return -1;
    const int channels = device ? device->channelCount : 0;
    if (search->recordingSources && device && device->channelProfiles && channel < channels)
        for (int i = 0; i < search->recordingCount; ++i)
            if (recordedFrom(device->channelProfiles[channel], search->recordingSources[i]))
                return i;
    // A camera of one channel records nothing else, whatever it names.
    return channels <= 1 && channel == 0 ? 0 : -1;
}

int NVC_GetRecordSummary(NVC_Dev_s *dev)
{
    NVC_Search_Capa_s *search = searchWithProfiles(dev, __func__, __LINE__);
    if (!search)
        return -1;
    // A search operation: at the search service, whatever the channels.
    return nvc::callService(dev, search->address, __func__, __LINE__, [&](soap *s, const char *url) {
        _tse__GetRecordingSummary req{};
        _tse__GetRecordingSummaryResponse resp{};
        const int e = soap_call___tse__GetRecordingSummary(s, url, nullptr, &req, &resp);
        if (e == SOAP_OK && resp.Summary) {
            search->dataFrom = int64_t(resp.Summary->DataFrom);
            search->dataUntil = int64_t(resp.Summary->DataUntil);
            search->numberRecordings = resp.Summary->NumberRecordings;
        }
        return e;
    });
}

int NVC_FindRecordEvents(NVC_Dev_s *dev, int64_t startTime, int64_t endTime)
{
    NVC_Search_Capa_s *search = searchEntry(dev);
    if (!search || !hasAddress(search->address)) {
        NVC_LOG("no search service");
        return -1;
    }
    return findEvents(dev, search, startTime, endTime, true, __func__, __LINE__);
}

int NVC_FindRecordingsEvents(NVC_Dev_s *dev, int64_t startTime, int64_t endTime)
{
    NVC_Search_Capa_s *search = searchWithProfiles(dev, __func__, __LINE__);
    if (!search)
        return -1;
    return findEvents(dev, search, startTime, endTime, false, __func__, __LINE__);
}

int NVC_GetRecordEventsResults(NVC_Dev_s *dev, __NVC_Search_Record *record)
{
    const char *const fn = __func__; // lambdas have their own
    NVC_Search_Capa_s *search = searchWithProfiles(dev, __func__, __LINE__);
    if (!record || !search || !search->eventSearchToken[0]) {
        NVC_LOG("missing record or event search");
        return -1;
    }
    char url[nvc::kUrlBytes];
    if (!nvc::serviceUrl(dev, search->address, url, __func__, __LINE__))
        return -1;
    nvc::Soap ctx(dev);
    if (!ctx)
        return -1;
    soap *s = ctx.get();
    auto status = [&](int code) {
        if (record->status)
            record->status(code, record->userData);
    };
    auto results = [&](tt__FindEventResult *items, int count) {
        if (record->results)
            record->results(items, count, record->userData);
    };
    // The request lives outside the context, which is emptied before each exchange.
    int minResults = kEventResultsMin;
    int maxResults = kEventResultsMax;
    // The request lives outside the context; its WaitTime text is made in
    // a context of its own that lives as long.
    char waitTime[32];
    waitTimeInto(dev, kEventResultsWaitMs, waitTime, sizeof(waitTime));
    _tse__GetEventSearchResults req{};
    req.SearchToken = search->eventSearchToken;
    req.MinResults = &minResults;
    req.MaxResults = &maxResults;
    req.WaitTime = waitTime;
    status(kStatusStarted);
    int result = 0;
    int withoutList = 0;
    while (dev->searchRunning) {
        soap_destroy(s);
        soap_end(s); // the previous reply, already handed out
        _tse__GetEventSearchResultsResponse resp{};
        const int rc = nvc::ladder(dev, s, fn, __LINE__, [&] {
            return soap_call___tse__GetEventSearchResults(s, url, nullptr, &req, &resp);
        });
        if (rc != 0) {
            result = rc;
            break;
        }
        const tt__FindEventResultList *list = resp.ResultList;
        if (!list || !list->SearchState) {
            // Not a state: ask again, but not for ever.
            if (++withoutList >= kNvcSearchPollsWithoutList) {
                NVC_LOG("no result list in %d replies: search given up", withoutList);
                status(kStatusOver);
                result = kNvcSearchGivenUp;
                break;
            }
            continue;
        }
        withoutList = 0;
        const int count = list->Result ? list->__sizeResult : 0;
        if (isState(list, "Searching")) {
            status(kStatusMore);
            results(list->Result, count);
            continue;
        }
        if (isState(list, "Completed")) {
            status(kStatusOver);
            results(list->Result, count);
            results(nullptr, 0);
            return 0;
        }
        status(kStatusOver); // Queued, Unknown
        break;
    }
    results(nullptr, 0);
    return result;
}

int NVC_GetRecordEventsResultsEvent(NVC_Dev_s *dev, void *, void *)
{
    const char *const fn = __func__; // lambdas have their own
    NVC_Search_Capa_s *search = searchEntry(dev);
    char url[nvc::kUrlBytes];
    if (!search || !hasAddress(search->address) || !nvc::serviceUrl(dev, search->address, url, fn, __LINE__)) {
        NVC_LOG("no search service");
        return -1;
    }
    nvc::Soap ctx(dev);
    if (!ctx)
        return -1;
    soap *s = ctx.get();
    int minResults = kEventPollMin;
    int maxResults = kEventPollMax;
    // The request lives outside the context; its WaitTime text is made in
    // a context of its own that lives as long.
    char waitTime[32];
    waitTimeInto(dev, kEventPollWaitMs, waitTime, sizeof(waitTime));
    _tse__GetEventSearchResults req{};
    req.SearchToken = search->eventSearchToken;
    req.MinResults = &minResults;
    req.MaxResults = &maxResults;
    req.WaitTime = waitTime;
    for (int poll = 0; poll < kNvcSearchMaxPolls; ++poll) {
        soap_destroy(s);
        soap_end(s); // the previous reply
        _tse__GetEventSearchResultsResponse resp{};
        const int rc = nvc::ladder(dev, s, fn, __LINE__, [&] {
            return soap_call___tse__GetEventSearchResults(s, url, nullptr, &req, &resp);
        });
        if (rc != 0)
            return rc;
        if (resp.ResultList && !isState(resp.ResultList, "Searching"))
            return 0;
    }
    NVC_LOG("search still running after %d polls: given up", kNvcSearchMaxPolls);
    return kNvcSearchGivenUp;
}

int NVC_GetRecordInformaton(NVC_Dev_s *dev)
{
    NVC_Search_Capa_s *search = searchEntry(dev);
    const char *address = search ? serviceAddress(dev, search->address) : nullptr;
    if (!search || !hasAddress(address)) {
        NVC_LOG("no search entry or device address");
        return -1;
    }
    if (search->recordingCount <= 0 || !search->recordings)
        return 0;
    int result = 0;
    for (int i = 0; i < search->recordingCount; ++i) {
        const int rc = nvc::callService(dev, address, __func__, __LINE__, [&](soap *s, const char *url) {
            _tse__GetRecordingInformation req{};
            _tse__GetRecordingInformationResponse resp{};
            req.RecordingToken = search->recordings[i];
            return soap_call___tse__GetRecordingInformation(s, url, nullptr, &req, &resp);
        });
        if (rc != 0)
            result = rc;
    }
    return result;
}

namespace {

// The token of the device's first storage (GetStorageConfigurations at the
// device service); empty when the device names none.
int firstStorageToken(NVC_Dev_s *dev, char *out, size_t size)
{
    out[0] = 0;
    return nvc::callService(dev, deviceAddress(dev), "NVC_ExportRecordData", __LINE__, [&](soap *s, const char *url) {
        _tds__GetStorageConfigurations req{};
        _tds__GetStorageConfigurationsResponse resp{};
        const int e = soap_call___tds__GetStorageConfigurations(s, url, nullptr, &req, &resp);
        for (int i = 0; e == SOAP_OK && resp.StorageConfigurations && i < resp.__sizeStorageConfigurations; ++i)
            if (resp.StorageConfigurations[i].token && *resp.StorageConfigurations[i].token) {
                nvc::copyWhole(out, size, resp.StorageConfigurations[i].token, "storage token");
                break;
            }
        return e;
    });
}

} // namespace

int NVC_ExportRecordData(NVC_Dev_s *dev, int64_t startTime, int64_t endTime, const char *fileFormat)
{
    NVC_Search_Capa_s *search = searchEntry(dev);
    const char *address = search ? serviceAddress(dev, search->recordingAddress) : nullptr;
    if (!hasAddress(address) || !fileFormat || !*fileFormat) {
        NVC_LOG("missing device address or file format");
        return -1;
    }
    // The export names where the data goes: the device's own storage.
    char storage[kNvcTokenBytes];
    const int rc = firstStorageToken(dev, storage, sizeof(storage));
    if (rc != 0)
        return rc;
    if (!storage[0]) {
        NVC_LOG("the device names no storage to export to");
        return -1;
    }
    return nvc::callService(dev, address, __func__, __LINE__, [&](soap *s, const char *url) {
        tt__SearchScope scope{}; // every recording
        tt__StorageReferencePath destination{};
        destination.StorageToken = storage;
        _trc__ExportRecordedData req{};
        _trc__ExportRecordedDataResponse resp{};
        req.StartPoint = timeValue(s, startTime);
        req.EndPoint = timeValue(s, endTime);
        req.SearchScope = &scope;
        req.FileFormat = soap_strdup(s, fileFormat);
        req.StorageDestination = &destination;
        return soap_call___trc__ExportRecordedData(s, url, nullptr, &req, &resp);
    });
}

int NVC_GetRemotePlayback(NVC_Dev_s *dev)
{
    if (!dev || !dev->services || !dev->services->media || !hasAddress(dev->services->media->address)
        || !hasAddress(deviceAddress(dev))) {
        NVC_LOG("no media service or device address");
        return -1;
    }
    NVC_Search_Capa_s *search = searchEntry(dev);
    const char *address = search ? serviceAddress(dev, search->replayAddress) : deviceAddress(dev);
    return nvc::callService(dev, address, __func__, __LINE__, [&](soap *s, const char *url) {
        _trp__GetReplayConfiguration req{};
        _trp__GetReplayConfigurationResponse resp{};
        return soap_call___trp__GetReplayConfiguration(s, url, nullptr, &req, &resp);
    });
}

namespace {

// The profile at index when the table has it; null (logged) otherwise.
const NVC_Profile_s *syncProfile(NVC_Dev_s *dev, int index, const char *address, const char *fn, int line)
{
    if (!dev || !dev->profiles || !hasAddress(address)) {
        printf("<%s>:(%d) no profile table or service address\n", fn, line);
        return nullptr;
    }
    if (index < 0 || index >= dev->profileCount) {
        printf("<%s>:(%d) stream type error\n", fn, line);
        return nullptr;
    }
    return &dev->profiles[index];
}

} // namespace

int NVC_Media_SetSynchronizationPoint(NVC_Dev_s *dev, int profileIndex)
{
    const char *address = dev && dev->services && dev->services->media ? dev->services->media->address : nullptr;
    const NVC_Profile_s *p = syncProfile(dev, profileIndex, address, __func__, __LINE__);
    if (!p)
        return -1;
    return nvc::callWithProfileToken<_trt__SetSynchronizationPoint, _trt__SetSynchronizationPointResponse>(
        dev, address, p->token, __func__, __LINE__,
        [](soap *s, const char *url, auto *req, auto *resp) {
            return soap_call___trt__SetSynchronizationPoint(s, url, nullptr, req, resp);
        },
        [](const auto &) {});
}

int NVC_Media2_SetSynchronizationPoint(NVC_Dev_s *dev, int profileIndex)
{
    const char *address = dev && dev->services && dev->services->media2 ? dev->services->media2->address : nullptr;
    const NVC_Profile_s *p = syncProfile(dev, profileIndex, address, __func__, __LINE__);
    if (!p)
        return -1;
    return nvc::callWithProfileToken<_tr2__SetSynchronizationPoint, _tr2__SetSynchronizationPointResponse>(
        dev, address, p->token2, __func__, __LINE__,
        [](soap *s, const char *url, auto *req, auto *resp) {
            return soap_call___tr2__SetSynchronizationPoint(s, url, nullptr, req, resp);
        },
        [](const auto &) {});
}

const char *NVC_SearchResult_RecordingToken(const tt__FindEventResult *results, int index)
{
    return results && index >= 0 ? results[index].RecordingToken : nullptr;
}

const char *NVC_SearchResult_Time(const tt__FindEventResult *results, int index)
{
    return results && index >= 0 ? results[index].Time : nullptr;
}
