// Recording search, replay URIs and recording control against the simulated
// camera: what each step keeps in the search entry, where it sends, and how
// the event-result loop reports and ends.
#include "OnvifSim.h"

#include "onvif/onvif_search.h"
#include "soapStub.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::string path(const QJsonObject &request)
{
    return request.value(QStringLiteral("path")).toString().toStdString();
}

NVC_Search_Capa_s *search(SimCamera &cam)
{
    return cam.d.dev->services->search;
}

TEST(RecordingSearch, find_results_and_replay_uris_fill_the_search_entry)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_EQ(NVC_FindRecordings(cam.d.dev), 0);
    EXPECT_STREQ(search(cam)->recordingSearchToken, "RecordingSearch_1");
    const QJsonObject find = cam.last("FindRecordings");
    // Every channel's recordings, so that a replay can pick its channel's.
    EXPECT_EQ(OnvifSim::value(find, QStringLiteral("MaxMatches")), QStringLiteral("500"));
    EXPECT_EQ(OnvifSim::value(find, QStringLiteral("KeepAliveTime")), QStringLiteral("PT60S"));
    EXPECT_EQ(path(find), "/onvif/search");

    ASSERT_EQ(NVC_GetRecordResults(cam.d.dev), 0);
    ASSERT_EQ(search(cam)->recordingCount, 2);
    EXPECT_STREQ(search(cam)->recordings[0], "Rec_1");
    EXPECT_STREQ(search(cam)->recordings[1], "Rec_2");
    const QJsonObject results = cam.last("GetRecordingSearchResults");
    EXPECT_EQ(OnvifSim::value(results, QStringLiteral("SearchToken")), QStringLiteral("RecordingSearch_1"));
    EXPECT_EQ(OnvifSim::value(results, QStringLiteral("MinResults")), QStringLiteral("1"));
    EXPECT_EQ(OnvifSim::value(results, QStringLiteral("MaxResults")), QStringLiteral("500"));
    // The camera may wait that long for results: below the 5 s exchange time-out.
    EXPECT_EQ(OnvifSim::value(results, QStringLiteral("WaitTime")), QStringLiteral("PT4S"));

    KvNetNewQueryRecordParamEx_t query{};
    ASSERT_EQ(NVC_QueryRemotePlayback(cam.d.dev, &query), 0);
    EXPECT_STREQ(search(cam)->replayUris[0], "rtsp://10.0.0.5:554/replay/Rec_1");
    EXPECT_STREQ(search(cam)->replayUris[1], "rtsp://10.0.0.5:554/replay/Rec_2");
    EXPECT_EQ(search(cam)->replayUriCount, 2);
    const QList<QJsonObject> uris = cam.sim.requests(QStringLiteral("GetReplayUri"));
    ASSERT_EQ(uris.size(), 2);
    EXPECT_EQ(path(uris[1]), "/onvif/replay"); // the replay service the camera names
    EXPECT_EQ(OnvifSim::value(uris[1], QStringLiteral("RecordingToken")), QStringLiteral("Rec_2"));
    EXPECT_EQ(OnvifSim::value(uris[1], QStringLiteral("StreamSetup/Stream")), QStringLiteral("RTP-Unicast"));
    EXPECT_EQ(OnvifSim::value(uris[1], QStringLiteral("StreamSetup/Transport/Protocol")), QStringLiteral("RTSP"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

// A search that never completes is asked a bounded number of times, then
// given up: the recordings of the last completed search stay.
TEST(RecordingSearch, a_search_still_running_keeps_the_earlier_recordings)
{
    SimCamera cam(QJsonObject{{"recording_states", QJsonArray{"Completed", "Searching"}}});
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_EQ(NVC_FindRecordings(cam.d.dev), 0);
    ASSERT_EQ(NVC_GetRecordResults(cam.d.dev), 0);
    char(*before)[kNvcTokenBytes] = search(cam)->recordings;
    EXPECT_EQ(NVC_GetRecordResults(cam.d.dev), kNvcSearchGivenUp);
    EXPECT_EQ(cam.sim.requests(QStringLiteral("GetRecordingSearchResults")).size(), 1 + kNvcSearchMaxPolls);
    EXPECT_EQ(search(cam)->recordings, before);
    ASSERT_EQ(search(cam)->recordingCount, 2);
    EXPECT_STREQ(search(cam)->recordings[1], "Rec_2");
}

struct PollCase {
    const char *handout; // onvif_sim_recording.py "recording_handout"
    const char *name;
};

class RecordingPolls : public ::testing::TestWithParam<PollCase> {};

// A camera that answers Searching twice before Completed is asked again until
// it completes; what each reply brought is gathered, each recording once.
TEST_P(RecordingPolls, go_on_until_the_search_completes)
{
    SimCamera cam(QJsonObject{{"recording_states", QJsonArray{"Searching", "Searching", "Completed"}},
                              {"recordings", QJsonArray{"Rec_1", "Rec_2", "Rec_3"}},
                              {"recording_handout", GetParam().handout}});
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_EQ(NVC_FindRecordings(cam.d.dev), 0);
    ASSERT_EQ(NVC_GetRecordResults(cam.d.dev), 0);
    EXPECT_EQ(cam.sim.requests(QStringLiteral("GetRecordingSearchResults")).size(), 3);
    ASSERT_EQ(search(cam)->recordingCount, 3);
    EXPECT_STREQ(search(cam)->recordings[0], "Rec_1");
    EXPECT_STREQ(search(cam)->recordings[2], "Rec_3");
    EXPECT_STREQ(search(cam)->recordingSources[1], "VideoSource_1");
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordingPolls,
                         ::testing::Values(PollCase{"incremental", "each_reply_brings_the_next"},
                                           PollCase{"all", "each_reply_lists_all_so_far"}),
                         [](const ::testing::TestParamInfo<PollCase> &i) { return std::string(i.param.name); });

struct ChannelCase {
    const char *name;
    int channels;
    QJsonArray recordings; // onvif_sim_recording.py "recordings"
    int ofChannel0;        // NVC_RecordingOfChannel
    int ofChannel1;
};

class RecordingOfChannel : public ::testing::TestWithParam<ChannelCase> {};

QJsonObject recordingOf(const char *token, const char *source, const char *in)
{
    return QJsonObject{{"token", token}, {"source", source}, {"source_in", in}};
}

// A camera of one or two channels (video sources VS_A, VS_B, one profile
// each): the recording of a channel is the one its video source recorded.
TEST_P(RecordingOfChannel, is_the_one_its_video_source_recorded)
{
    const ChannelCase &c = GetParam();
    QJsonArray profiles{QJsonObject{{"token", "MainA"}, {"name", "a"}, {"source", "VS_A"}}};
    if (c.channels == 2)
        profiles.append(QJsonObject{{"token", "MainB"}, {"name", "b"}, {"source", "VS_B"}});
    SimCamera cam(QJsonObject{{"device_io", QJsonObject{{"VideoSources", c.channels}, {"RelayOutputs", 0}}},
                              {"video_sources", c.channels == 2 ? QJsonArray{"VS_A", "VS_B"} : QJsonArray{"VS_A"}},
                              {"profiles", profiles},
                              {"recordings", c.recordings}});
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_EQ(cam.d.dev->services->device->channelCount, c.channels);
    EXPECT_EQ(NVC_RecordingOfChannel(cam.d.dev, 0), -1); // no search made yet
    ASSERT_EQ(NVC_FindRecordings(cam.d.dev), 0);
    ASSERT_EQ(NVC_GetRecordResults(cam.d.dev), 0);
    EXPECT_EQ(NVC_RecordingOfChannel(cam.d.dev, 0), c.ofChannel0);
    EXPECT_EQ(NVC_RecordingOfChannel(cam.d.dev, 1), c.ofChannel1);
    EXPECT_EQ(NVC_RecordingOfChannel(cam.d.dev, -1), -1);
    const int chosen = NVC_RecordingOfChannel(cam.d.dev, c.channels - 1);
    if (chosen < 0)
        return;
    char uri[256];
    ASSERT_EQ(NVC_QueryRecordingReplayUri(cam.d.dev, chosen, uri, sizeof uri), 0);
    EXPECT_EQ(std::string(uri), "rtsp://10.0.0.5:554/replay/" + std::string(search(cam)->recordings[chosen]));
    const QList<QJsonObject> asked = cam.sim.requests(QStringLiteral("GetReplayUri"));
    ASSERT_EQ(asked.size(), 1); // only the recording replayed
    EXPECT_EQ(OnvifSim::value(asked[0], QStringLiteral("RecordingToken")),
              QString::fromLatin1(search(cam)->recordings[chosen]));
    EXPECT_EQ(NVC_QueryRecordingReplayUri(cam.d.dev, search(cam)->recordingCount, uri, sizeof uri), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingOfChannel,
    ::testing::Values(
        // The first recording listed is the second channel's: a replay of the first must not take it.
        ChannelCase{"by_video_source_token", 2,
                    QJsonArray{recordingOf("RecB", "VS_B", "video"), recordingOf("RecA", "VS_A", "video")}, 1, 0},
        ChannelCase{"by_source_id", 2, QJsonArray{recordingOf("RecB", "VS_B", "id"), recordingOf("RecA", "VS_A", "id")},
                    1, 0},
        ChannelCase{"by_the_profile_it_recorded", 2,
                    QJsonArray{recordingOf("RecB", "MainB", "id"), recordingOf("RecA", "MainA", "id")}, 1, 0},
        ChannelCase{"naming_no_source_on_two_channels", 2,
                    QJsonArray{recordingOf("Rec1", "", "none"), recordingOf("Rec2", "", "none")}, -1, -1},
        ChannelCase{"one_channel_naming_another_source", 1, QJsonArray{recordingOf("Rec1", "elsewhere", "id")}, 0, -1}),
    [](const ::testing::TestParamInfo<ChannelCase> &i) { return std::string(i.param.name); });

// A recording token of 64 characters (the most ONVIF allows) is kept and
// replayed whole; one longer is left out (a cut one would replay another
// recording, or none), and so is a replay address too long for its field.
TEST(RecordingSearch, a_failing_replay_uri_is_reported_and_the_others_kept)
{
    const std::string token64(64, 'T');
    const std::string tooLong(65, 'U');
    SimCamera cam(QJsonObject{
        {"recordings", QJsonArray{"Rec_1", QString::fromStdString(tooLong), QString::fromStdString(token64)}},
        {"replay_faults", QJsonArray{"Rec_1"}}});
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_EQ(NVC_FindRecordings(cam.d.dev), 0);
    ASSERT_EQ(NVC_GetRecordResults(cam.d.dev), 0);
    ASSERT_EQ(search(cam)->recordingCount, 2);
    EXPECT_EQ(std::string(search(cam)->recordings[1]), token64);

    KvNetNewQueryRecordParamEx_t query{};
    EXPECT_GT(NVC_QueryRemotePlayback(cam.d.dev, &query), 0);
    EXPECT_STREQ(search(cam)->replayUris[0], "");
    EXPECT_EQ(std::string(search(cam)->replayUris[1]), "rtsp://10.0.0.5:554/replay/" + token64);
    EXPECT_EQ(search(cam)->replayUriCount, 1);
    QStringList asked;
    for (const QJsonObject &r : cam.sim.requests(QStringLiteral("GetReplayUri")))
        asked << OnvifSim::value(r, QStringLiteral("RecordingToken"));
    EXPECT_EQ(asked, (QStringList{"Rec_1", QString::fromStdString(token64)}));

    // The caller's field takes the address whole or the call fails.
    char small[32];
    EXPECT_EQ(NVC_QueryRecordingReplayUri(cam.d.dev, 1, small, sizeof(small)), -1);
    EXPECT_STREQ(small, "");
    char whole[kNvcUriBytes];
    EXPECT_EQ(NVC_QueryRecordingReplayUri(cam.d.dev, 1, whole, sizeof(whole)), 0);
    EXPECT_EQ(std::string(whole), "rtsp://10.0.0.5:554/replay/" + token64);
}

struct SummaryCase {
    int channels, relays;
    const char *path;
};

class RecordingSummary : public ::testing::TestWithParam<SummaryCase> {};

// A search operation: at the search service whatever the channels and relays
// (a camera refuses it at its device address).
TEST_P(RecordingSummary, goes_to_the_search_service_whatever_the_channels)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    NVC_Device_Capa_s *d = cam.d.dev->services->device;
    const int channels = d->channelCount;
    const int relays = d->relayOutputCount;
    d->channelCount = GetParam().channels;
    d->relayOutputCount = GetParam().relays;
    const int rc = NVC_GetRecordSummary(cam.d.dev);
    d->channelCount = channels; // the channel tables are sized by it
    d->relayOutputCount = relays;
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(path(cam.last("GetRecordingSummary")), GetParam().path);
    EXPECT_EQ(search(cam)->dataFrom, 1796083200); // 2026-12-01T00:00:00Z
    EXPECT_EQ(search(cam)->dataUntil, 1797329045); // 2026-12-15T10:04:05Z
    EXPECT_EQ(search(cam)->numberRecordings, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordingSummary,
                         ::testing::Values(SummaryCase{1, 1, "/onvif/search"},
                                           SummaryCase{1, 2, "/onvif/search"}, SummaryCase{4, 1, "/onvif/search"}));

// What the result loop reported, in order: "s<status>" and "r<count>" ("r-" for the end mark).
struct Reported {
    std::vector<std::string> calls;
    std::string firstToken;
    NVC_Dev_s *stopAfterFirstResults = nullptr;
};

void onResults(tt__FindEventResult *results, int count, void *user)
{
    auto *r = static_cast<Reported *>(user);
    r->calls.push_back(results ? "r" + std::to_string(count) : "r-");
    if (results && count > 0 && r->firstToken.empty() && NVC_SearchResult_RecordingToken(results, 0))
        r->firstToken = NVC_SearchResult_RecordingToken(results, 0);
    if (r->stopAfterFirstResults)
        r->stopAfterFirstResults->searchRunning = 0; // the adapter's stop
}

void onStatus(int status, void *user)
{
    static_cast<Reported *>(user)->calls.push_back("s" + std::to_string(status));
}

struct ResultsCase {
    const char *name;
    QJsonArray states;
    std::vector<std::string> calls;
    int result;
    int requests;
};

class EventResults : public ::testing::TestWithParam<ResultsCase> {};

TEST_P(EventResults, report_status_and_results_until_the_search_ends)
{
    SimCamera cam(QJsonObject{{"event_states", GetParam().states}});
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_EQ(NVC_FindRecordEvents(cam.d.dev, 1796083200, 1797329045), 0);
    EXPECT_STREQ(search(cam)->eventSearchToken, "EventSearch_1");
    cam.d.dev->searchRunning = 1;
    Reported r;
    __NVC_Search_Record record{onResults, onStatus, &r};
    EXPECT_EQ(NVC_GetRecordEventsResults(cam.d.dev, &record), GetParam().result);
    EXPECT_EQ(r.calls, GetParam().calls);
    const QList<QJsonObject> polls = cam.sim.requests(QStringLiteral("GetEventSearchResults"));
    EXPECT_EQ(polls.size(), GetParam().requests);
    if (!polls.isEmpty()) {
        EXPECT_EQ(OnvifSim::value(polls[0], QStringLiteral("MinResults")), QStringLiteral("2"));
        EXPECT_EQ(OnvifSim::value(polls[0], QStringLiteral("MaxResults")), QStringLiteral("1000"));
        // Below the 5 s exchange time-out, so that a camera that waits it out answers in time.
        EXPECT_EQ(OnvifSim::value(polls[0], QStringLiteral("WaitTime")), QStringLiteral("PT4S"));
        EXPECT_EQ(OnvifSim::value(polls[0], QStringLiteral("SearchToken")), QStringLiteral("EventSearch_1"));
    }
    if (r.calls.size() > 2 && r.calls[1] == "s1")
        EXPECT_EQ(r.firstToken, "Rec_1");
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventResults,
    ::testing::Values(
        ResultsCase{"searching_twice_then_completed", QJsonArray{"Searching", "Searching", "Completed"},
                    {"s0", "s1", "r2", "s1", "r2", "s2", "r2", "r-"}, 0, 3},
        ResultsCase{"queued", QJsonArray{"Queued"}, {"s0", "s2", "r-"}, 0, 1},
        // A reply without a result list is no state: asked again, a bounded number of times.
        ResultsCase{"one_reply_without_list", QJsonArray{"none", "Completed"}, {"s0", "s2", "r2", "r-"}, 0, 2},
        ResultsCase{"never_a_list", QJsonArray{"none"}, {"s0", "s2", "r-"}, kNvcSearchGivenUp,
                    kNvcSearchPollsWithoutList}),
    [](const ::testing::TestParamInfo<ResultsCase> &info) { return std::string(info.param.name); });

TEST(EventResultsStop, a_cleared_flag_ends_the_loop_after_that_reply)
{
    SimCamera cam(QJsonObject{{"event_states", QJsonArray{"Searching"}}});
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_EQ(NVC_FindRecordEvents(cam.d.dev, 0, 100), 0);
    cam.d.dev->searchRunning = 1;
    Reported r;
    r.stopAfterFirstResults = cam.d.dev;
    __NVC_Search_Record record{onResults, onStatus, &r};
    EXPECT_EQ(NVC_GetRecordEventsResults(cam.d.dev, &record), 0);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"s0", "s1", "r2", "r-"}));
    EXPECT_EQ(cam.sim.requests(QStringLiteral("GetEventSearchResults")).size(), 1);

    // Not running at all: started, ended, nothing sent.
    Reported idle;
    __NVC_Search_Record idleRecord{onResults, onStatus, &idle};
    EXPECT_EQ(NVC_GetRecordEventsResults(cam.d.dev, &idleRecord), 0);
    EXPECT_EQ(idle.calls, (std::vector<std::string>{"s0", "r-"}));
    EXPECT_EQ(cam.sim.requests(QStringLiteral("GetEventSearchResults")).size(), 1);
}

TEST(EventResultsStop, absent_callbacks_are_skipped)
{
    SimCamera cam(QJsonObject{{"event_states", QJsonArray{"Searching", "Completed"}}});
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_EQ(NVC_FindRecordEvents(cam.d.dev, 0, 100), 0);
    cam.d.dev->searchRunning = 1;
    __NVC_Search_Record none{nullptr, nullptr, nullptr};
    EXPECT_EQ(NVC_GetRecordEventsResults(cam.d.dev, &none), 0);
    EXPECT_EQ(cam.sim.requests(QStringLiteral("GetEventSearchResults")).size(), 2);
}

TEST(EventSearch, requests_carry_the_filter_and_limits_of_each_kind)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_EQ(NVC_FindRecordEvents(cam.d.dev, 1796083200, 1797329045), 0);
    const QJsonObject filtered = cam.last("FindEvents");
    EXPECT_EQ(OnvifSim::value(filtered, QStringLiteral("StartPoint")), QStringLiteral("2026-12-01T00:00:00Z"));
    EXPECT_EQ(OnvifSim::value(filtered, QStringLiteral("EndPoint")), QStringLiteral("2026-12-15T10:04:05Z"));
    // The filter is an element of the filter type: the topic of recording state events.
    EXPECT_EQ(OnvifSim::value(filtered, QStringLiteral("SearchFilter/TopicExpression")),
              QStringLiteral("tns1:RecordingHistory/Recording/State"));
    EXPECT_EQ(SimCamera::configChildren(filtered),
              QStringList{QStringLiteral("{http://docs.oasis-open.org/wsn/b-2}TopicExpression")});
    EXPECT_EQ(OnvifSim::value(filtered, QStringLiteral("IncludeStartState")), QStringLiteral("true"));
    EXPECT_EQ(OnvifSim::value(filtered, QStringLiteral("MaxMatches")), QStringLiteral("114514"));
    EXPECT_EQ(OnvifSim::value(filtered, QStringLiteral("KeepAliveTime")), QStringLiteral("PT100S"));

    ASSERT_EQ(NVC_FindRecordingsEvents(cam.d.dev, 1796083200, 1797329045), 0);
    const QJsonObject plain = cam.last("FindEvents");
    const QJsonObject values = plain.value(QStringLiteral("values")).toObject();
    EXPECT_EQ(OnvifSim::value(plain, QStringLiteral("SearchFilter")), QString());
    EXPECT_EQ(OnvifSim::value(plain, QStringLiteral("IncludeStartState")), QStringLiteral("false"));
    EXPECT_FALSE(values.contains(QStringLiteral("MaxMatches")));
    EXPECT_EQ(OnvifSim::value(plain, QStringLiteral("KeepAliveTime")), QStringLiteral("PT20S"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

TEST(EventSearch, the_poll_without_callbacks_is_bounded)
{
    SimCamera cam(QJsonObject{{"event_states", QJsonArray{"Searching"}}});
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_EQ(NVC_FindRecordEvents(cam.d.dev, 0, 100), 0);
    EXPECT_EQ(NVC_GetRecordEventsResultsEvent(cam.d.dev, nullptr, nullptr), kNvcSearchGivenUp);
    EXPECT_EQ(cam.sim.requests(QStringLiteral("GetEventSearchResults")).size(), kNvcSearchMaxPolls);
    const QJsonObject poll = cam.last("GetEventSearchResults");
    EXPECT_EQ(OnvifSim::value(poll, QStringLiteral("MinResults")), QStringLiteral("114514"));
    EXPECT_EQ(OnvifSim::value(poll, QStringLiteral("WaitTime")), QStringLiteral("PT4S"));
}

TEST(EventSearch, the_poll_ends_at_the_first_list_that_is_not_searching)
{
    SimCamera cam(QJsonObject{{"event_states", QJsonArray{"none", "Searching", "Completed"}}});
    ASSERT_NE(cam.d.dev, nullptr);
    EXPECT_EQ(NVC_GetRecordEventsResultsEvent(cam.d.dev, nullptr, nullptr), 0);
    EXPECT_EQ(cam.sim.requests(QStringLiteral("GetEventSearchResults")).size(), 3);
}

// A camera whose search finds its results slowly: each results call waits
// out its WaitTime (PT4S, below the exchange time-out) and the camera's clock
// runs 20 times faster than the real one, so that a search's results come in
// over longer than its KeepAliveTime. With restart each results call gives
// the search its KeepAliveTime again, as the search service has it; without,
// the camera ends the search KeepAliveTime after the Find and refuses later
// results calls as calls for an unknown token.
enum class SearchKind { Recordings, RecordEvents, RecordingsEvents, EventPoll };

struct KeepAliveCase {
    const char *name;
    SearchKind kind;
    bool restart;
    int keepAliveSeconds; // what the Find asks for
    int searching;        // results replies before the one that completes
};

void PrintTo(const KeepAliveCase &c, std::ostream *os) { *os << c.name; }

class SearchKeepAlive : public ::testing::TestWithParam<KeepAliveCase> {};

QJsonArray searchingThenCompleted(int searching, bool completedFirst)
{
    QJsonArray states;
    if (completedFirst)
        states.append("Completed");
    for (int i = 0; i < searching; ++i)
        states.append("Searching");
    states.append("Completed");
    return states;
}

// The logged records of a kind for one search token.
QList<QJsonObject> ofToken(const QList<QJsonObject> &records, const QString &token, const char *field)
{
    QList<QJsonObject> out;
    for (const QJsonObject &o : records)
        if (field ? OnvifSim::value(o, QLatin1String(field)) == token
                  : o.value(QStringLiteral("token")).toString() == token)
            out << o;
    return out;
}

TEST_P(SearchKeepAlive, results_coming_in_over_longer_than_the_keep_alive)
{
    const KeepAliveCase &c = GetParam();
    const bool recordings = c.kind == SearchKind::Recordings;
    QJsonObject config{{"search_sessions", QJsonObject{{"scale", 20}, {"restart", c.restart}, {"answer_after", 4}}}};
    if (recordings)
        config.insert("recording_states", searchingThenCompleted(c.searching, true));
    else
        config.insert("event_states", searchingThenCompleted(c.searching, false));
    SimCamera cam(config);
    ASSERT_NE(cam.d.dev, nullptr);
    NVC_Dev_s *dev = cam.d.dev;
    Reported r;
    __NVC_Search_Record record{onResults, onStatus, &r};
    char(*before)[kNvcTokenBytes] = nullptr;
    int rc = 0;
    switch (c.kind) {
    case SearchKind::Recordings:
        // A first search completes in its first reply; the second one takes long.
        ASSERT_EQ(NVC_FindRecordings(dev), 0);
        ASSERT_EQ(NVC_GetRecordResults(dev), 0);
        ASSERT_EQ(search(cam)->recordingCount, 2);
        before = search(cam)->recordings;
        ASSERT_EQ(NVC_FindRecordings(dev), 0);
        rc = NVC_GetRecordResults(dev);
        break;
    case SearchKind::RecordEvents:
        ASSERT_EQ(NVC_FindRecordEvents(dev, 1796083200, 1797329045), 0);
        dev->searchRunning = 1;
        rc = NVC_GetRecordEventsResults(dev, &record);
        break;
    case SearchKind::RecordingsEvents:
        ASSERT_EQ(NVC_FindRecordingsEvents(dev, 1796083200, 1797329045), 0);
        dev->searchRunning = 1;
        rc = NVC_GetRecordEventsResults(dev, &record);
        break;
    case SearchKind::EventPoll:
        ASSERT_EQ(NVC_FindRecordEvents(dev, 1796083200, 1797329045), 0);
        rc = NVC_GetRecordEventsResultsEvent(dev, nullptr, nullptr);
        break;
    }
    const QString token = QString::fromLatin1(recordings ? search(cam)->recordingSearchToken
                                                          : search(cam)->eventSearchToken);
    EXPECT_EQ(token, recordings ? QStringLiteral("RecordingSearch_2") : QStringLiteral("EventSearch_1"));
    EXPECT_EQ(OnvifSim::value(cam.last(recordings ? "FindRecordings" : "FindEvents"), QStringLiteral("KeepAliveTime")),
              QStringLiteral("PT%1S").arg(c.keepAliveSeconds));
    const QList<QJsonObject> polls = ofToken(
        cam.sim.requests(recordings ? QStringLiteral("GetRecordingSearchResults") : QStringLiteral("GetEventSearchResults")),
        token, "SearchToken");
    const QList<QJsonObject> answered = ofToken(cam.sim.ofKind("search_results"), token, nullptr);
    const QList<QJsonObject> ended = ofToken(cam.sim.ofKind("search_ended"), token, nullptr);
    ASSERT_FALSE(answered.isEmpty());
    if (c.restart) {
        EXPECT_EQ(rc, 0);
        EXPECT_TRUE(ended.isEmpty());
        EXPECT_EQ(answered.size(), c.searching + 1);
        // The last results came later after the Find than the keep-alive.
        EXPECT_GT(answered.last().value(QStringLiteral("age")).toDouble(), c.keepAliveSeconds);
    } else {
        // The camera's refusal (a fault of the request's sender) is the
        // search's result, a failure; nothing is asked after it.
        EXPECT_EQ(rc, SOAP_CLI_FAULT);
        ASSERT_EQ(ended.size(), 1);
        EXPECT_GE(ended[0].value(QStringLiteral("age")).toDouble(), c.keepAliveSeconds);
        EXPECT_LE(answered.size(), c.searching);
    }
    EXPECT_EQ(polls.size(), answered.size() + ended.size());
    if (recordings) {
        // A completed search replaces the recordings; a failed one leaves
        // those of the last completed search, not a part of its own.
        EXPECT_EQ(search(cam)->recordings == before, !c.restart);
        ASSERT_EQ(search(cam)->recordingCount, 2);
        EXPECT_STREQ(search(cam)->recordings[1], "Rec_2");
    }
    if (c.kind == SearchKind::RecordEvents || c.kind == SearchKind::RecordingsEvents) {
        // Every reply's results were handed on as they came, and the end once.
        std::vector<std::string> want{"s0"};
        for (int i = 0; i < answered.size(); ++i) {
            const bool last = c.restart && i == answered.size() - 1;
            want.insert(want.end(), {last ? "s2" : "s1", "r2"});
        }
        want.push_back("r-");
        EXPECT_EQ(r.calls, want);
    }
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchKeepAlive,
    ::testing::Values(
        KeepAliveCase{"recordings_restarted", SearchKind::Recordings, true, 60, 17},
        KeepAliveCase{"recordings_ended_after_the_find", SearchKind::Recordings, false, 60, 17},
        KeepAliveCase{"record_events_restarted", SearchKind::RecordEvents, true, 100, 27},
        KeepAliveCase{"record_events_ended_after_the_find", SearchKind::RecordEvents, false, 100, 27},
        KeepAliveCase{"recordings_events_restarted", SearchKind::RecordingsEvents, true, 20, 6},
        KeepAliveCase{"recordings_events_ended_after_the_find", SearchKind::RecordingsEvents, false, 20, 6},
        KeepAliveCase{"event_poll_restarted", SearchKind::EventPoll, true, 100, 27},
        KeepAliveCase{"event_poll_ended_after_the_find", SearchKind::EventPoll, false, 100, 27}),
    [](const ::testing::TestParamInfo<KeepAliveCase> &i) { return std::string(i.param.name); });

TEST(RecordingControl, export_sends_the_callers_format_to_the_recording_service)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_EQ(NVC_ExportRecordData(cam.d.dev, 1796083200, 1797329045, "MP4"), 0);
    const QJsonObject req = cam.last("ExportRecordedData");
    EXPECT_EQ(OnvifSim::value(req, QStringLiteral("FileFormat")), QStringLiteral("MP4"));
    EXPECT_EQ(OnvifSim::value(req, QStringLiteral("StartPoint")), QStringLiteral("2026-12-01T00:00:00Z"));
    EXPECT_EQ(path(req), "/onvif/recording");
    // The export goes to the camera's storage, which it names first.
    EXPECT_EQ(OnvifSim::value(req, QStringLiteral("StorageDestination/StorageToken")), QStringLiteral("SD_1"));
    EXPECT_EQ(path(cam.last("GetStorageConfigurations")), "/onvif/device_service");
    const int before = cam.sim.requests().size();
    EXPECT_EQ(NVC_ExportRecordData(cam.d.dev, 0, 1, ""), -1);
    EXPECT_EQ(NVC_ExportRecordData(cam.d.dev, 0, 1, nullptr), -1);
    EXPECT_EQ(cam.sim.requests().size(), before);
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

TEST(RecordingControl, export_without_a_storage_is_not_sent)
{
    SimCamera cam(QJsonObject{{"storages", QJsonArray{}}});
    ASSERT_NE(cam.d.dev, nullptr);
    EXPECT_EQ(NVC_ExportRecordData(cam.d.dev, 1796083200, 1797329045, "MP4"), -1);
    EXPECT_EQ(cam.sim.requests(QStringLiteral("GetStorageConfigurations")).size(), 1);
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("ExportRecordedData")).isEmpty());
}

// Search, replay and recording control each at the address the camera gives
// it, whether it names them in its capabilities or in its service list; the
// camera refuses every one of them anywhere else.
class SeparateServices : public ::testing::TestWithParam<const char *> {};

TEST_P(SeparateServices, recordings_are_found_replayed_and_exported_at_their_services)
{
    SimCamera cam(QJsonObject{{"service_paths", GetParam()}});
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_EQ(NVC_FindRecordings(cam.d.dev), 0);
    ASSERT_EQ(NVC_GetRecordResults(cam.d.dev), 0);
    ASSERT_EQ(search(cam)->recordingCount, 2);
    KvNetNewQueryRecordParamEx_t query{};
    ASSERT_EQ(NVC_QueryRemotePlayback(cam.d.dev, &query), 0);
    EXPECT_STREQ(search(cam)->replayUris[1], "rtsp://10.0.0.5:554/replay/Rec_2");
    EXPECT_EQ(NVC_GetRecordInformaton(cam.d.dev), 0);
    EXPECT_EQ(NVC_GetRemotePlayback(cam.d.dev), 0);
    EXPECT_EQ(NVC_ExportRecordData(cam.d.dev, 1796083200, 1797329045, "MP4"), 0);
    ASSERT_EQ(NVC_FindRecordEvents(cam.d.dev, 1796083200, 1797329045), 0);

    const std::map<std::string, std::string> where{
        {"FindRecordings", "/onvif/search_service"},   {"GetRecordingSearchResults", "/onvif/search_service"},
        {"GetReplayUri", "/onvif/replay_service"},     {"GetRecordingInformation", "/onvif/search_service"},
        {"GetReplayConfiguration", "/onvif/replay_service"}, {"ExportRecordedData", "/onvif/recording_service"},
        {"FindEvents", "/onvif/search_service"}};
    for (const auto &[op, want] : where) {
        const QList<QJsonObject> sent = cam.sim.requests(QString::fromStdString(op));
        ASSERT_FALSE(sent.isEmpty()) << op;
        for (const QJsonObject &r : sent)
            EXPECT_EQ(path(r), want) << op;
    }
    for (const QJsonObject &r : cam.sim.requests())
        EXPECT_NE(r.value(QStringLiteral("kind")).toString(), QStringLiteral("wrong_address")) << path(r);
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Named, SeparateServices, ::testing::Values("capabilities", "services"));

TEST(SeparateServices, a_call_at_the_wrong_address_is_refused)
{
    // The camera lists its services only in GetServices, and the record was
    // opened without reading them: the device address is the last resort,
    // and the camera refuses the operation there.
    SimCamera cam(QJsonObject{{"service_paths", "services"}}, false);
    ASSERT_NE(cam.d.dev, nullptr);
    KvNetNewQueryRecordParamEx_t query{};
    search(cam)->recordings = static_cast<char(*)[kNvcTokenBytes]>(calloc(1, kNvcTokenBytes));
    std::strcpy(search(cam)->recordings[0], "Rec_1");
    search(cam)->recordingCount = 1;
    EXPECT_NE(NVC_QueryRemotePlayback(cam.d.dev, &query), 0);
    EXPECT_EQ(path(cam.last("GetReplayUri")), "/onvif/device_service");
    // Refused as a camera refuses an operation where it does not serve it.
    bool refused = !cam.sim.ofKind("wrong_address").isEmpty();
    for (const QJsonObject &r : cam.sim.requests(QStringLiteral("GetReplayUri")))
        refused = refused || r.value(QStringLiteral("refusal")).toString() == QStringLiteral("ActionNotSupported");
    EXPECT_TRUE(refused);
}

TEST(RecordingControl, information_replay_configuration_and_synchronization_points)
{
    SimCamera cam(QJsonObject{{"media2", true}, {"information_faults", QJsonArray{"Rec_2"}}});
    ASSERT_NE(cam.d.dev, nullptr);
    EXPECT_EQ(NVC_GetRecordInformaton(cam.d.dev), 0); // no recordings yet: nothing to ask
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("GetRecordingInformation")).isEmpty());
    ASSERT_EQ(NVC_FindRecordings(cam.d.dev), 0);
    ASSERT_EQ(NVC_GetRecordResults(cam.d.dev), 0);
    EXPECT_GT(NVC_GetRecordInformaton(cam.d.dev), 0); // the second recording fails
    const QList<QJsonObject> info = cam.sim.requests(QStringLiteral("GetRecordingInformation"));
    ASSERT_EQ(info.size(), 2);
    EXPECT_EQ(path(info[0]), "/onvif/search"); // a search operation, at the search service

    EXPECT_EQ(NVC_GetRemotePlayback(cam.d.dev), 0);
    EXPECT_EQ(path(cam.last("GetReplayConfiguration")), "/onvif/replay");

    ASSERT_EQ(NVC_Media_SetSynchronizationPoint(cam.d.dev, 2), 0);
    const QJsonObject media = cam.last("SetSynchronizationPoint");
    EXPECT_EQ(media.value(QStringLiteral("service")).toString(), QStringLiteral("trt"));
    EXPECT_EQ(OnvifSim::value(media, QStringLiteral("ProfileToken")), QStringLiteral("Profile_101"));
    ASSERT_EQ(NVC_Media2_SetSynchronizationPoint(cam.d.dev, 0), 0);
    EXPECT_EQ(cam.last("SetSynchronizationPoint").value(QStringLiteral("service")).toString(), QStringLiteral("tr2"));

    const int before = cam.sim.requests().size();
    EXPECT_EQ(NVC_Media_SetSynchronizationPoint(cam.d.dev, cam.d.dev->profileCount), -1);
    EXPECT_EQ(NVC_Media2_SetSynchronizationPoint(cam.d.dev, -1), -1);
    EXPECT_EQ(cam.sim.requests().size(), before);
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

TEST(RecordingSearch, missing_preconditions_send_nothing)
{
    KvNetNewQueryRecordParamEx_t query{};
    __NVC_Search_Record record{onResults, onStatus, nullptr};
    EXPECT_EQ(NVC_FindRecordings(nullptr), -1);
    EXPECT_EQ(NVC_GetRecordResults(nullptr), -1);
    EXPECT_EQ(NVC_QueryRemotePlayback(nullptr, &query), -1);
    EXPECT_EQ(NVC_GetRecordSummary(nullptr), -1);
    EXPECT_EQ(NVC_FindRecordEvents(nullptr, 0, 1), -1);
    EXPECT_EQ(NVC_GetRecordEventsResults(nullptr, &record), -1);
    EXPECT_EQ(NVC_GetRecordEventsResultsEvent(nullptr, nullptr, nullptr), -1);

    SimCamera cam(QJsonObject{}, false); // opened, no profile table read
    ASSERT_NE(cam.d.dev, nullptr);
    const int before = cam.sim.requests().size();
    EXPECT_EQ(NVC_FindRecordings(cam.d.dev), -1);
    EXPECT_EQ(NVC_GetRecordSummary(cam.d.dev), -1);
    EXPECT_EQ(NVC_FindRecordingsEvents(cam.d.dev, 0, 1), -1);
    EXPECT_EQ(NVC_GetRecordResults(cam.d.dev), -1);
    EXPECT_EQ(NVC_QueryRemotePlayback(cam.d.dev, nullptr), -1);
    cam.d.dev->searchRunning = 1;
    EXPECT_EQ(NVC_GetRecordEventsResults(cam.d.dev, &record), -1); // no event search
    EXPECT_EQ(cam.sim.requests().size(), before);
}

} // namespace
