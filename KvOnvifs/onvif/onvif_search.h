#pragma once
// Recording search, replay URIs and recording control of the ONVIF client.
// The state of a search (tokens, recordings, replay URIs, summary) lives in
// the search entry of the device record (NVC_Search_Capa_s), so that the
// steps of one search can be made by separate calls:
//   NVC_FindRecordings -> NVC_GetRecordResults (polls while the camera
//   searches) -> NVC_RecordingOfChannel -> NVC_QueryRecordingReplayUri
//   (or NVC_QueryRemotePlayback for every recording)
//   NVC_FindRecordEvents -> NVC_GetRecordEventsResults (while searchRunning)
// Results follow the layer's status rule: 0 success, -1 missing argument,
// service address or profile table (nothing sent), 401 credentials refused,
// else the SOAP runtime's code. Tokens and URIs of replies go into their
// fields whole (64 characters for tokens, 1023 bytes for URIs) or not at
// all: a recording whose token does not fit is left out, a URI that does not
// fit is none.
#include "onvif_client.h"

#include <cstddef>
#include <cstdint>

struct tt__FindEventResult;

// (the reply's result items, their count, user); a null array with count 0
// marks the end of the search. The items live only during the call.
typedef void (*NVC_SearchResultsCallback)(tt__FindEventResult *results, int count, void *user);
// (0 started, 1 more results coming, 2 over; user).
typedef void (*NVC_SearchStatusCallback)(int status, void *user);

struct __NVC_Search_Record {
    NVC_SearchResultsCallback results; // may be null
    NVC_SearchStatusCallback status;   // may be null
    void *userData;
};

// The query of a replay search; only required to be given.
struct KvNetNewQueryRecordParamEx_t {
    int32_t channel;
    int64_t startTime;
    int64_t endTime;
};

// The result of a poll given up (the SOAP runtime's SOAP_NO_DATA).
constexpr int kNvcSearchGivenUp = 14;
// A device that answers without a result list this many times in a row has
// ended the search as far as the client is concerned (kNvcSearchGivenUp).
constexpr int kNvcSearchPollsWithoutList = 8;
// NVC_GetRecordEventsResultsEvent stops after this many polls in all (kNvcSearchGivenUp).
constexpr int kNvcSearchMaxPolls = 256;

int NVC_FindRecordings(NVC_Dev_s *dev);
int NVC_GetRecordResults(NVC_Dev_s *dev);
int NVC_QueryRemotePlayback(NVC_Dev_s *dev, KvNetNewQueryRecordParamEx_t *query);
// The replay address of one recording of the last search (index into
// recordings) into uri, whole; -1 when there is no such recording, the
// camera names no address or it does not fit size; replayUriCount grows by
// one when the camera answered.
int NVC_QueryRecordingReplayUri(NVC_Dev_s *dev, int index, char *uri, size_t size);
// The recording of a channel among those of the last completed search: the
// first whose source is one of the channel's video sources or names one of
// its profiles; on a camera of one channel the first recording. -1 when no
// recording is the channel's.
int NVC_RecordingOfChannel(const NVC_Dev_s *dev, int channel);
int NVC_GetRecordSummary(NVC_Dev_s *dev);
int NVC_FindRecordEvents(NVC_Dev_s *dev, int64_t startTime, int64_t endTime);
int NVC_FindRecordingsEvents(NVC_Dev_s *dev, int64_t startTime, int64_t endTime);
int NVC_GetRecordEventsResults(NVC_Dev_s *dev, __NVC_Search_Record *record);
int NVC_GetRecordEventsResultsEvent(NVC_Dev_s *dev, void *unused1, void *unused2);
int NVC_GetRecordInformaton(NVC_Dev_s *dev);
// fileFormat: the export format the device offers (e.g. "MP4"); -1 when empty.
int NVC_ExportRecordData(NVC_Dev_s *dev, int64_t startTime, int64_t endTime, const char *fileFormat);
int NVC_GetRemotePlayback(NVC_Dev_s *dev);
int NVC_Media_SetSynchronizationPoint(NVC_Dev_s *dev, int profileIndex);
int NVC_Media2_SetSynchronizationPoint(NVC_Dev_s *dev, int profileIndex);

// Readers of one result item for callers without the SOAP declarations;
// null or 0 when the item or member is missing.
const char *NVC_SearchResult_RecordingToken(const tt__FindEventResult *results, int index);
const char *NVC_SearchResult_Time(const tt__FindEventResult *results, int index);
