// Capabilities, services, media profiles with their channel grouping and
// stream URIs, against the simulated camera.
#include "OnvifSim.h"

#include "onvif/onvif_client.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Connects a client to the simulator. The detailed result in ret is dropped, so a null return is
// the one sign of failure; callers hold the device in a DevCloser and check it before use.
NVC_Dev_s *open(const OnvifSim &sim)
{
    KvNet_Onvif_t req = sim.openRequest();
    KvNet_RetVal_t ret{};
    return nvc_dev_open(&req, &ret);
}

// Lists the tokens of one channel in stream order. An unused slot has an entryCount of 0 and gives
// an empty list without its entries being touched.
std::vector<std::string> channelTokens(const NVC_Channel_s &slot)
{
    std::vector<std::string> out;
    for (int i = 0; i < slot.entryCount; ++i)
        out.emplace_back(slot.entries[i].token);
    return out;
}

// Makes H.264 profiles that differ in their token alone, for tests where the size and encoding do
// not matter. No video source is given here.
QJsonArray profiles(std::initializer_list<const char *> tokens)
{
    QJsonArray out;
    for (const char *t : tokens)
        out.append(QJsonObject{{"token", t}, {"encoding", "H264"}, {"width", 1280}, {"height", 720}});
    return out;
}

// One camera's two answers and the counts expected from them. The answers are JSON values rather
// than objects so that a null can stand for an answer the camera does not give.
struct CountCase {
    QJsonValue io;
    QJsonValue deviceIo;
    int channels;
    int relays;
    const char *name;
};

class ChannelCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(ChannelCount, comes_from_device_io_or_from_the_io_connectors)
{
    const CountCase &c = GetParam();
    OnvifSim sim(QJsonObject{{"io", c.io}, {"device_io", c.deviceIo}});
    DevCloser d{open(sim)};
    ASSERT_NE(d.dev, nullptr);
    const NVC_Device_Capa_s *dev = d.dev->services->device;
    EXPECT_EQ(dev->channelCount, c.channels);
    EXPECT_EQ(dev->relayOutputCount, c.relays);
    // The two channel tables exist exactly when there is a channel; with a count of 0 both
    // pointers stay null, so code must check them before indexing.
    EXPECT_EQ(dev->channelProfiles != nullptr, c.channels > 0);
    EXPECT_EQ(dev->channelTokens != nullptr, c.channels > 0);
}

// Both counts come from the same answer. In the second case device_io has no video source, so its
// 5 relays are ignored too and the result is 2 channels and 1 relay, both from io.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelCount,
    ::testing::Values(
        CountCase{QJsonObject{{"InputConnectors", 2}, {"RelayOutputs", 3}}, QJsonObject{{"VideoSources", 4}, {"RelayOutputs", 1}},
                  4, 1, "device_io_wins"},
        CountCase{QJsonObject{{"InputConnectors", 2}, {"RelayOutputs", 1}}, QJsonObject{{"VideoSources", 0}, {"RelayOutputs", 5}},
                  2, 1, "io_when_no_video_sources"},
        CountCase{QJsonValue(), QJsonValue(), 0, 0, "neither"}),
    [](const ::testing::TestParamInfo<CountCase> &i) { return std::string(i.param.name); });

// The channel tables follow a changed count instead of keeping their old size.
TEST(Capabilities, a_later_answer_with_more_channels_makes_the_tables_again)
{
    // The first simulator announces two channels; the second uses its defaults, which give four.
    // One device is read from both in turn.
    OnvifSim two(QJsonObject{{"device_io", QJsonObject{{"VideoSources", 2}}}});
    OnvifSim four(QJsonObject{});
    DevCloser d{open(two)};
    ASSERT_NE(d.dev, nullptr);
    ASSERT_EQ(NVC_Get_profiles(d.dev), 0);
    // The flat profile table is released and its pointer cleared by hand before profiles are read
    // again. The tests below that read twice do the same.
    free(d.dev->profiles);
    d.dev->profiles = nullptr;
    // Changing the port sends the following requests to the other simulator while the device keeps
    // all it has learned, as if one camera had changed its answers.
    d.dev->httpPort = four.port();
    ASSERT_EQ(NVC_Get_Capabilities(d.dev), 0);
    NVC_Device_Capa_s *dev = d.dev->services->device;
    ASSERT_EQ(dev->channelCount, 4);
    // The new tables start out empty and unsorted, so the grouping of the old two channels is gone
    // until the next profile read fills it in.
    EXPECT_EQ(dev->channelsSorted, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dev->channelProfiles[i].entryCount, 0);
    ASSERT_EQ(NVC_Get_profiles(d.dev), 0);
    EXPECT_EQ(channelTokens(dev->channelProfiles[1]), (std::vector<std::string>{"Profile_2", "Profile_201"}));
}

TEST(Capabilities, service_addresses_and_flags_are_stored)
{
    OnvifSim sim(QJsonObject{});
    DevCloser d{open(sim)};
    ASSERT_NE(d.dev, nullptr);
    const NVC_Service_Table_s *t = d.dev->services;
    // The service addresses are kept as the camera writes them, although the requests reach the
    // simulator through the device's own connection settings.
    EXPECT_STREQ(t->device->address, "http://10.0.0.5:8080/onvif/device_service");
    EXPECT_STREQ(t->events->address, "http://10.0.0.5:8080/onvif/events");
    EXPECT_STREQ(t->imaging->address, "http://10.0.0.5:8080/onvif/imaging");
    EXPECT_STREQ(t->search->address, "http://10.0.0.5:8080/onvif/search");
    EXPECT_EQ(t->analytics->ruleSupport, 1);
    EXPECT_EQ(t->analytics->analyticsModuleSupport, 0);
    EXPECT_EQ(t->device->zeroConfiguration, 1);
    EXPECT_EQ(t->device->dynDns, 1);
    EXPECT_EQ(t->device->discoveryResolve, 1);
    EXPECT_EQ(t->device->systemLogging, 1);
    EXPECT_EQ(t->device->firmwareUpgrade, 1);
    EXPECT_EQ(t->device->httpFirmwareUpgrade, 0);
    // TLS 1.1 is off between two versions that are on, so flags stored in a neighbour's field
    // would show here.
    EXPECT_EQ(t->device->tls10, 1);
    EXPECT_EQ(t->device->tls11, 0);
    EXPECT_EQ(t->device->tls12, 1);
    EXPECT_EQ(t->events->wsPullPointSupport, 1);
    EXPECT_EQ(t->media->rtpTcp, 1);
    EXPECT_EQ(t->media->rtpMulticast, 0);
    EXPECT_EQ(t->ptz->ptzSupported, 1u);
    const QJsonObject sent = sim.requests(QStringLiteral("GetCapabilities")).first();
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("Category")), QStringLiteral("All"));
}

TEST(Capabilities, without_media_or_ptz_address_those_services_are_absent)
{
    OnvifSim sim(QJsonObject{{"media", false}, {"ptz_xaddr", false}});
    DevCloser d{open(sim)};
    ASSERT_NE(d.dev, nullptr);
    // The ptz record exists even without an address, and callers have to look at its flag instead
    // of testing the pointer.
    EXPECT_EQ(d.dev->services->ptz->ptzSupported, 0u);
    // Both calls below must fail before anything is sent: the count of requests is the same
    // afterwards.
    const int before = sim.requests().size();
    Service_capa_s capa{};
    EXPECT_EQ(NVC_Get_ServiceCapbility(d.dev, &capa), -1);
    EXPECT_EQ(NVC_Get_profiles(d.dev), -1);
    EXPECT_EQ(sim.requests().size(), before);
}

TEST(Services, media2_and_http_firmware_upgrade_are_found_and_never_cleared)
{
    // The first camera offers Media2 and firmware upgrade over HTTP, the second does not. Reading
    // the services from both in turn shows whether a later answer without them wipes what the
    // first one set.
    OnvifSim first(QJsonObject{{"media2", true}, {"http_firmware_upgrade_service", true}});
    OnvifSim second(QJsonObject{});
    DevCloser d{open(first)};
    ASSERT_NE(d.dev, nullptr);
    ASSERT_EQ(NVC_Get_Service(d.dev), 0);
    EXPECT_EQ(d.dev->media2, 1);
    EXPECT_STREQ(d.dev->services->media2->address, "http://10.0.0.5:8080/onvif/Media2");
    EXPECT_EQ(d.dev->services->device->httpFirmwareUpgrade, 1);
    EXPECT_EQ(OnvifSim::value(first.requests(QStringLiteral("GetServices")).last(), QStringLiteral("IncludeCapability")),
              QStringLiteral("true"));
    d.dev->httpPort = second.port();
    ASSERT_EQ(NVC_Get_Service(d.dev), 0);
    // The second answer lacks Media2, yet the flag and the address survive: a services read adds
    // to what is known and does not reset it.
    EXPECT_EQ(d.dev->media2, 1);
    EXPECT_STREQ(d.dev->services->media2->address, "http://10.0.0.5:8080/onvif/Media2");
}

TEST(Services, media_and_media2_capabilities_are_read)
{
    OnvifSim sim(QJsonObject{{"media2", true}, {"osd", true}, {"mask", false}});
    DevCloser d{open(sim)};
    ASSERT_NE(d.dev, nullptr);
    ASSERT_EQ(NVC_Get_Service(d.dev), 0);
    Service_capa_s capa{};
    ASSERT_EQ(NVC_Get_ServiceCapbility(d.dev, &capa), 0);
    EXPECT_EQ(capa.osd, 1);
    Media2Service_capa_s capa2{};
    // Set to 1 beforehand so that the 0 expected below can only come from the read; a field left
    // untouched would fail the test.
    capa2.mask = 1;
    ASSERT_EQ(NVC_Get_Media2ServiceCapbility(d.dev, &capa2), 0);
    EXPECT_EQ(capa2.osd, 1);
    EXPECT_EQ(capa2.mask, 0);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errors().join('\n').toStdString();
}

TEST(Profiles, are_grouped_by_channel_and_get_their_stream_uris)
{
    OnvifSim sim(QJsonObject{});
    DevCloser d{open(sim)};
    ASSERT_NE(d.dev, nullptr);
    ASSERT_EQ(NVC_Get_profiles(d.dev), 0);
    // The default camera lists Profile_1, Profile_2, Profile_101 and Profile_201 in this order.
    // The flat table keeps that order, while the channel table pairs the first with the third and
    // the second with the fourth.
    ASSERT_EQ(d.dev->profileCount, 4);
    EXPECT_EQ(d.dev->profileCount2, 4);
    // Two channels hold profiles although the tables have room for four; the slots behind them
    // stay unused.
    EXPECT_EQ(d.dev->useCount, 2);
    const NVC_Channel_s *ch = d.dev->services->device->channelProfiles;
    EXPECT_EQ(channelTokens(ch[0]), (std::vector<std::string>{"Profile_1", "Profile_101"}));
    EXPECT_EQ(channelTokens(ch[1]), (std::vector<std::string>{"Profile_2", "Profile_201"}));
    EXPECT_EQ(ch[2].used, 0);
    // The second stream of channel 0 is the third profile of the flat table, hence VSC_2: the
    // numbers count from 0 over the camera's list and not within the channel.
    EXPECT_STREQ(ch[0].entries[1].vscToken, "VSC_2");
    EXPECT_STREQ(ch[0].entries[1].vscSourceToken, "VideoSource_0");

    const NVC_Profile_s &p = d.dev->profiles[3];
    EXPECT_STREQ(p.token, "Profile_201");
    EXPECT_STREQ(p.vecToken, "VEC_3");
    EXPECT_STREQ(p.vecName, "VideoEncoder3");
    EXPECT_EQ(p.videoEncoding, 0); // JPEG
    EXPECT_EQ(d.dev->profiles[0].videoEncoding, 2);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 360);
    EXPECT_FLOAT_EQ(p.frameRateLimit, 25.0f);
    EXPECT_STREQ(p.vscName, "VideoSourceConfig3");

    // The addresses are written into the entries of the channel table, so the profiles must have
    // been read and grouped first.
    ASSERT_EQ(NVC_GetStreamUriNew(d.dev), 0);
    EXPECT_STREQ(ch[0].entries[0].uri, "rtsp://10.0.0.5:554/stream/Profile_1");
    EXPECT_STREQ(ch[1].entries[1].uri, "rtsp://10.0.0.5:554/stream/Profile_201");
    const QList<QJsonObject> calls = sim.requests(QStringLiteral("GetStreamUri"));
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(OnvifSim::value(calls[0], QStringLiteral("StreamSetup/Stream")), QStringLiteral("RTP-Unicast"));
    EXPECT_EQ(OnvifSim::value(calls[0], QStringLiteral("StreamSetup/Transport/Protocol")), QStringLiteral("RTSP"));
    // The second request is for Profile_101 and not for Profile_2: the addresses are fetched
    // channel by channel, not in the order of the flat table.
    EXPECT_EQ(OnvifSim::value(calls[1], QStringLiteral("ProfileToken")), QStringLiteral("Profile_101"));
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errors().join('\n').toStdString();
}

// An audio-only profile (no video encoder) listed first is kept in the flat
// table but is no stream of its channel: the video profiles are streams 0
// and 1, and every stream address is fetched, over Media and Media2. A
// camera whose profiles all lack the encoder keeps them all.
struct AudioProfileCase {
    const char *name;
    // Chooses the service used for both the profiles and the stream addresses.
    bool media2;
    // When set, no profile of the camera has a video encoder; otherwise two video profiles follow
    // the audio one.
    bool allAudio;
};
class AudioProfile : public ::testing::TestWithParam<AudioProfileCase> {};

TEST_P(AudioProfile, without_a_video_encoder_is_no_stream)
{
    const AudioProfileCase &c = GetParam();
    // The audio profile comes first on purpose: if it were grouped, it would become stream 0 and
    // push the video streams back by one.
    QJsonArray list{QJsonObject{{"token", "AudioProfile"}, {"audio_only", true}}};
    if (c.allAudio)
        list.append(QJsonObject{{"token", "AudioProfile2"}, {"audio_only", true}});
    else
        for (const QJsonValue &v : profiles({"Profile_1", "Profile_101"}))
            list.append(v);
    OnvifSim sim(QJsonObject{{"media2", c.media2},
                             {"device_io", QJsonObject{{"VideoSources", 1}, {"RelayOutputs", 0}}},
                             {"profiles", list}});
    DevCloser d{open(sim)};
    ASSERT_NE(d.dev, nullptr) << sim.errorText();
    // The services read is what stores the Media2 address, so it has to come before any Media2
    // call.
    if (c.media2)
        ASSERT_EQ(NVC_Get_Service(d.dev), 0);
    ASSERT_EQ(c.media2 ? NVC_Get_Profiles2(d.dev) : NVC_Get_profiles(d.dev), 0);
    ASSERT_EQ(d.dev->profileCount, list.size()) << "the flat table keeps every profile";
    // A Media2 read puts the token into token2, a Media read into token. The two are separate
    // fields, and the later requests of each service use their own.
    EXPECT_STREQ(c.media2 ? d.dev->profiles[0].token2 : d.dev->profiles[0].token, "AudioProfile");
    EXPECT_STREQ(d.dev->profiles[0].ascToken, "ASC_0");
    EXPECT_STREQ(d.dev->profiles[0].vecToken, "");
    const NVC_Channel_s *ch = d.dev->services->device->channelProfiles;
    if (c.allAudio) {
        EXPECT_EQ(channelTokens(ch[0]), (std::vector<std::string>{"AudioProfile", "AudioProfile2"}));
        // With audio profiles alone the grouping is all that is checked; no stream address is
        // asked for in this case.
        return;
    }
    EXPECT_EQ(channelTokens(ch[0]), (std::vector<std::string>{"Profile_1", "Profile_101"}));
    ASSERT_EQ(c.media2 ? NVC_Get_tr2_StreamUriNew(d.dev) : NVC_GetStreamUriNew(d.dev), 0);
    // The simulator writes a different path for each service, m2 or stream, which shows which of
    // the two answered.
    EXPECT_STREQ(ch[0].entries[0].uri, c.media2 ? "rtsp://10.0.0.5:554/m2/Profile_1"
                                                : "rtsp://10.0.0.5:554/stream/Profile_1");
    for (const QJsonObject &r : sim.requests(QStringLiteral("GetStreamUri")))
        EXPECT_NE(OnvifSim::value(r, QStringLiteral("ProfileToken")), QStringLiteral("AudioProfile"));
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioProfile,
                         ::testing::Values(AudioProfileCase{"media", false, false},
                                           AudioProfileCase{"media2", true, false},
                                           AudioProfileCase{"every_profile_audio_only", false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A Media 1 camera's H.265 main stream: Media 1 has no H.265 encoding, so
// the profile comes without a VideoEncoderConfiguration. It is its
// channel's main stream all the same, before the H.264 sub stream. A
// profile whose stream address the camera refuses (one of metadata only) is
// no stream and fails nothing; an audio-only profile is asked nothing.
TEST(Profiles, an_h265_main_profile_without_encoder_is_the_main_stream)
{
    // The profiles differ in what they lack: the first has audio alone, the second no encoder, and
    // the fourth has no encoder and is also refused when its address is asked for.
    const QJsonArray list{
        QJsonObject{{"token", "AudioProfile"}, {"audio_only", true}},
        QJsonObject{{"token", "Profile_1"}, {"encoder", false}, {"source", "VideoSource_0"}},
        QJsonObject{{"token", "Profile_2"}, {"encoding", "H264"}, {"width", 640}, {"height", 360}, {"source", "VideoSource_0"}},
        QJsonObject{{"token", "Profile_3"}, {"encoder", false}, {"uri_refused", true}, {"source", "VideoSource_0"}}};
    OnvifSim sim(QJsonObject{{"device_io", QJsonObject{{"VideoSources", 1}, {"RelayOutputs", 0}}}, {"profiles", list}});
    DevCloser d{open(sim)};
    ASSERT_NE(d.dev, nullptr) << sim.errorText();
    ASSERT_EQ(NVC_Get_profiles(d.dev), 0);
    ASSERT_EQ(d.dev->profileCount, 4);
    EXPECT_STREQ(d.dev->profiles[1].vecToken, "");
    EXPECT_STREQ(d.dev->profiles[1].vscSourceToken, "VideoSource_0");
    NVC_Channel_s *ch = d.dev->services->device->channelProfiles;
    // After the profile read Profile_3 still counts as a stream. Like Profile_1 it has a source
    // and no encoder, and nothing tells the two apart until their addresses are requested.
    EXPECT_EQ(channelTokens(ch[0]), (std::vector<std::string>{"Profile_1", "Profile_2", "Profile_3"}));
    ASSERT_EQ(NVC_GetStreamUriNew(d.dev), 0) << "a refused profile fails nothing";
    // The fetch removes the refused entry, so the channel shrinks from three streams to two. An
    // index or entry count taken before the fetch may no longer hold after it.
    EXPECT_EQ(channelTokens(ch[0]), (std::vector<std::string>{"Profile_1", "Profile_2"}));
    EXPECT_STREQ(ch[0].entries[0].uri, "rtsp://10.0.0.5:554/stream/Profile_1");
    EXPECT_STREQ(ch[0].entries[1].uri, "rtsp://10.0.0.5:554/stream/Profile_2");
    QStringList asked;
    for (const QJsonObject &r : sim.requests(QStringLiteral("GetStreamUri")))
        asked << OnvifSim::value(r, QStringLiteral("ProfileToken"));
    // Profile_3 was asked and refused, whereas the audio profile was left out before any request.
    EXPECT_EQ(asked, (QStringList{"Profile_1", "Profile_2", "Profile_3"}));
}

// Twelve profiles numbered Profile_1 ... Profile_12 over two video sources,
// each naming its source: the numbers count streams, not channels, so the
// profiles go with their source, six to a channel, in the camera's order.
TEST(Profiles, numbered_profiles_over_two_sources_are_grouped_by_source)
{
    QJsonArray list;
    std::vector<std::string> first;
    std::vector<std::string> second;
    for (int i = 1; i <= 12; ++i) {
        const std::string token = "Profile_" + std::to_string(i);
        // The camera lists its profiles source by source, the second's from Profile_7 on.
        const bool back = i >= 7;
        // Profiles 1 to 6 name VS_front and 7 to 12 name VS_back. The expected lists are built in
        // the same loop, so they follow the camera's order.
        list.append(QJsonObject{{"token", QString::fromStdString(token)},
                                {"source", back ? "VS_back" : "VS_front"},
                                {"encoding", "H264"},
                                {"width", 1280},
                                {"height", 720}});
        (back ? second : first).push_back(token);
    }
    // VS_front is listed first among the video sources, which makes it channel 0.
    OnvifSim sim(QJsonObject{{"profiles", list},
                             {"video_sources", QJsonArray{"VS_front", "VS_back"}},
                             {"device_io", QJsonObject{{"VideoSources", 2}, {"RelayOutputs", 0}}}});
    DevCloser d{open(sim)};
    ASSERT_NE(d.dev, nullptr) << sim.errorText();
    ASSERT_EQ(NVC_Get_profiles(d.dev), 0);
    const NVC_Device_Capa_s *dev = d.dev->services->device;
    EXPECT_EQ(channelTokens(dev->channelProfiles[0]), first);
    EXPECT_EQ(channelTokens(dev->channelProfiles[1]), second);
    EXPECT_STREQ(dev->channelProfiles[1].entries[0].vscSourceToken, "VS_back");
    ASSERT_EQ(NVC_GetStreamUriNew(d.dev), 0);
    // One request for each of the twelve profiles: six streams in a channel are all fetched, not
    // just a main and a sub stream.
    EXPECT_EQ(sim.requests(QStringLiteral("GetStreamUri")).size(), 12);
    // A later read groups the same way.
    free(d.dev->profiles);
    d.dev->profiles = nullptr;
    ASSERT_EQ(NVC_Get_profiles(d.dev), 0);
    // The first read filled channelProfiles; a read after that goes to channelTokens, and the
    // grouping in both is the same.
    EXPECT_EQ(channelTokens(dev->channelTokens[0]), first);
    EXPECT_EQ(channelTokens(dev->channelTokens[1]), second);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

TEST(Profiles, a_later_read_fills_the_second_table_and_keeps_the_grouping)
{
    OnvifSim sim(QJsonObject{{"profiles", profiles({"MediaProfile000", "MediaProfile001", "MediaProfile100",
                                                    "MediaProfile101"})},
                             {"device_io", QJsonObject{{"VideoSources", 2}}}});
    DevCloser d{open(sim)};
    ASSERT_NE(d.dev, nullptr);
    ASSERT_EQ(NVC_Get_profiles(d.dev), 0);
    NVC_Device_Capa_s *dev = d.dev->services->device;
    // The first of the three digits separates the channels and the last one the streams: 000 and
    // 001 belong together, as do 100 and 101.
    EXPECT_EQ(channelTokens(dev->channelProfiles[0]), (std::vector<std::string>{"MediaProfile000", "MediaProfile001"}));
    EXPECT_EQ(channelTokens(dev->channelProfiles[1]), (std::vector<std::string>{"MediaProfile100", "MediaProfile101"}));
    free(d.dev->profiles);
    d.dev->profiles = nullptr;
    ASSERT_EQ(NVC_Get_profiles(d.dev), 0);
    // Still two entries and not four: the second read neither adds to the first table nor empties
    // it.
    EXPECT_EQ(dev->channelProfiles[0].entryCount, 2);
    EXPECT_EQ(channelTokens(dev->channelTokens[0]), (std::vector<std::string>{"MediaProfile000", "MediaProfile001"}));
    EXPECT_EQ(channelTokens(dev->channelTokens[1]), (std::vector<std::string>{"MediaProfile100", "MediaProfile101"}));
}

// One camera's profiles and sources with the tokens expected on its two channels, in stream order.
// An empty list means that the channel gets no stream.
struct NamedCase {
    const char *name;
    std::vector<std::pair<const char *, const char *>> profiles; // token, video source
    std::vector<const char *> listed;                            // GetVideoSources, in order
    std::vector<std::string> channel0;
    std::vector<std::string> channel1;
};

class NamedTokens : public ::testing::TestWithParam<NamedCase> {};

// Profiles that all name their video source are grouped by it, its place
// in GetVideoSources (then in the order the profiles name sources) being the
// channel; every source is a channel. Otherwise the tokens decide, and a
// token that names no channel goes by its source all the same.
TEST_P(NamedTokens, are_grouped_by_their_video_source)
{
    const NamedCase &c = GetParam();
    QJsonArray list;
    for (const auto &[token, source] : c.profiles)
        list.append(QJsonObject{{"token", token}, {"source", source}, {"encoding", "H264"}, {"width", 1280},
                                {"height", 720}});
    QJsonArray listed;
    for (const char *t : c.listed)
        listed.append(QLatin1String(t));
    // Every case has two channels, so a camera with three sources is one source over the limit.
    OnvifSim sim(QJsonObject{{"profiles", list}, {"video_sources", listed}, {"device_io", QJsonObject{{"VideoSources", 2}}}});
    DevCloser d{open(sim)};
    ASSERT_NE(d.dev, nullptr);
    ASSERT_EQ(NVC_Get_profiles(d.dev), 0);
    const NVC_Device_Capa_s *dev = d.dev->services->device;
    EXPECT_EQ(channelTokens(dev->channelProfiles[0]), c.channel0);
    EXPECT_EQ(channelTokens(dev->channelProfiles[1]), c.channel1);
    EXPECT_EQ(NVC_GetStreamUriNew(d.dev), 0);
    // The list of sources is requested once at the most, over the profile read and the stream
    // fetch together.
    EXPECT_LE(sim.requests(QStringLiteral("GetVideoSources")).size(), 1);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

// In the hex case the first profile names src-2, yet 77be01 becomes channel 0 because the camera
// lists src-1 first. With three sources for two channels the sources are given up for all
// profiles, and Profile_101 joins Profile_1 by its token although the two name different sources.
INSTANTIATE_TEST_SUITE_P(
    Cameras, NamedTokens,
    ::testing::Values(
        // "ch1" counts from 1: its digits would put channel 1 first.
        NamedCase{"one_based_names",
                  {{"ch1_main", "VS_1"}, {"ch1_sub", "VS_1"}, {"ch2_main", "VS_2"}, {"ch2_sub", "VS_2"}},
                  {"VS_1", "VS_2"},
                  {"ch1_main", "ch1_sub"},
                  {"ch2_main", "ch2_sub"}},
        NamedCase{"names_without_digits",
                  {{"MainStream", "VS_A"}, {"SubStream", "VS_A"}, {"MainStreamB", "VS_B"}},
                  {"VS_A", "VS_B"},
                  {"MainStream", "SubStream"},
                  {"MainStreamB"}},
        // The camera's list of sources decides their order.
        NamedCase{"hex_tokens_in_the_order_of_the_sources",
                  {{"a1f03c", "src-2"}, {"77be01", "src-1"}, {"0c9d2e", "src-2"}},
                  {"src-1", "src-2"},
                  {"77be01"},
                  {"a1f03c", "0c9d2e"}},
        // A camera that lists no source: the order the profiles name them.
        NamedCase{"sources_in_the_order_the_profiles_name_them",
                  {{"main_b", "VS_b"}, {"main_a", "VS_a"}},
                  {},
                  {"main_b"},
                  {"main_a"}},
        // Known forms too: the main and sub stream of one source are one
        // channel, whatever their numbers.
        NamedCase{"known_forms_of_one_source",
                  {{"Profile_1", "VS_x"}, {"Profile_2", "VS_x"}},
                  {"VS_x"},
                  {"Profile_1", "Profile_2"},
                  {}},
        // A profile that names no source: the tokens decide for all.
        NamedCase{"known_forms_without_a_source",
                  {{"Profile_1", "VS_x"}, {"Profile_2", ""}},
                  {"VS_x"},
                  {"Profile_1"},
                  {"Profile_2"}},
        // A source beyond the channel count: the tokens decide for all.
        NamedCase{"more_sources_than_channels",
                  {{"Profile_1", "VS_a"}, {"Profile_2", "VS_b"}, {"Profile_101", "VS_c"}},
                  {"VS_a", "VS_b", "VS_c"},
                  {"Profile_1", "Profile_101"},
                  {"Profile_2"}}),
    [](const ::testing::TestParamInfo<NamedCase> &i) { return std::string(i.param.name); });

TEST(Profiles, h264_without_resolution_and_a_profile_without_token)
{
    QJsonArray list;
    // A null width stands for a profile whose encoder gives no resolution. It must still be read,
    // with both sizes as 0.
    list.append(QJsonObject{{"token", "Profile_1"}, {"encoding", "H264"}, {"width", QJsonValue()}});
    // This profile has an encoding and a size but no token, so the missing token is the sole
    // reason to leave it out.
    list.append(QJsonObject{{"token", QJsonValue()}, {"encoding", "H265"}, {"width", 8}, {"height", 8}});
    OnvifSim sim(QJsonObject{{"profiles", list}});
    DevCloser d{open(sim)};
    ASSERT_NE(d.dev, nullptr);
    ASSERT_EQ(NVC_Get_profiles(d.dev), 0);
    // The profile without a token is none of the client's: no request could name it.
    ASSERT_EQ(d.dev->profileCount, 1);
    // Profiles left out are counted here, so a short table can be told from a camera that has few
    // profiles.
    EXPECT_EQ(d.dev->profilesRefused, 1);
    EXPECT_STREQ(d.dev->profiles[0].token, "Profile_1");
    EXPECT_EQ(d.dev->profiles[0].videoEncoding, 2);
    EXPECT_EQ(d.dev->profiles[0].width, 0);
    EXPECT_EQ(d.dev->profiles[0].height, 0);
    EXPECT_EQ(d.dev->services->device->channelProfiles[0].entryCount, 1);
}

// Media 1 encodings: the enumeration, "H265" as many H.265 cameras write it,
// and any other text, none of which fails the profile read.
TEST(Profiles, media1_encodings_are_read_and_another_text_does_not_fail)
{
    const char *texts[] = {"JPEG", "MPEG4", "H264", "H265", "MPV4-ES"};
    // Pairs with the texts above by index. MPV4-ES is none of the four known names and becomes
    // 255, which keeps it apart from JPEG, whose number is 0.
    const int want[] = {0, 1, 2, 3, 255};
    QJsonArray list;
    for (int i = 0; i < 5; ++i)
        list.append(QJsonObject{{"token", QStringLiteral("P%1").arg(i)}, {"encoding", texts[i]}, {"width", 8}, {"height", 8}});
    OnvifSim sim(QJsonObject{{"profiles", list}, {"strict", false}}); // H265 is outside the Media 1 schema
    DevCloser d{open(sim)};
    ASSERT_NE(d.dev, nullptr);
    ASSERT_EQ(NVC_Get_profiles(d.dev), 0);
    ASSERT_EQ(d.dev->profileCount, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d.dev->profiles[i].videoEncoding, want[i]) << texts[i];
}

// One combination of token length, address length and service. Each case stretches one of the two
// lengths and keeps the other one harmless.
struct LongCase {
    const char *name;
    int tokenChars; // of the first profile
    int uriBytes;   // of every stream address (0: as the camera writes it)
    bool media2;
};

class LongTokensAndUris : public ::testing::TestWithParam<LongCase> {};

// A profile token of 64 characters (the most ONVIF allows) is grouped and
// asked for whole; a longer one is no stream (a cut one would name another
// profile). A stream address of more than 255 bytes is kept whole; one
// longer than its field is none, the stream stays without an address and the
// reading goes on; never is a cut address kept.
TEST_P(LongTokensAndUris, are_taken_whole_or_not_at_all)
{
    const LongCase &c = GetParam();
    // The leading P counts as one of the characters, so a length of 64 is P and 63 times t.
    const std::string token = "P" + std::string(size_t(c.tokenChars - 1), 't');
    OnvifSim sim(QJsonObject{{"media2", c.media2},
                             {"device_io", QJsonObject{{"VideoSources", 1}, {"RelayOutputs", 0}}},
                             {"profiles", profiles({token.c_str(), "Profile_101"})},
                             {"stream_uri_bytes", c.uriBytes}});
    DevCloser d{open(sim)};
    ASSERT_NE(d.dev, nullptr);
    if (c.media2)
        ASSERT_EQ(NVC_Get_Service(d.dev), 0);
    ASSERT_EQ(c.media2 ? NVC_Get_Profiles2(d.dev) : NVC_Get_profiles(d.dev), 0);
    // ONVIF's ReferenceToken holds 64 characters; a stream address field 1023 bytes.
    const bool tokenFits = c.tokenChars <= 64;
    // A reference into the device's table and not a copy, so the loop further down sees the
    // addresses that the fetch fills in.
    const NVC_Channel_s &ch = d.dev->services->device->channelProfiles[0];
    EXPECT_EQ(channelTokens(ch), tokenFits ? (std::vector<std::string>{token, "Profile_101"})
                                           : std::vector<std::string>{"Profile_101"});
    // A refused profile is left out of the profile table too.
    EXPECT_EQ(d.dev->profileCount, tokenFits ? 2 : 1);
    // Entries behind a refused profile move up: with a token of 65 characters, Profile_101 sits at
    // index 0 instead of 1.
    EXPECT_EQ(std::string(c.media2 ? d.dev->profiles[0].token2 : d.dev->profiles[0].token),
              tokenFits ? token : std::string("Profile_101"));
    // The result is 0 even when each address is too long for its field. A caller that needs an
    // address must therefore look for an empty uri, not just at the return value.
    EXPECT_EQ(c.media2 ? NVC_Get_tr2_StreamUriNew(d.dev) : NVC_GetStreamUriNew(d.dev), 0);
    QStringList asked;
    for (const QJsonObject &r : sim.requests(QStringLiteral("GetStreamUri")))
        asked << OnvifSim::value(r, QStringLiteral("ProfileToken"));
    EXPECT_EQ(asked, tokenFits ? (QStringList{QString::fromStdString(token), "Profile_101"})
                               : QStringList{"Profile_101"});
    // 1023 bytes still fit and 1024 do not; the cases below test both sides of this limit. A
    // length of 0 leaves the address as the camera writes it and counts as fitting.
    const bool uriFits = c.uriBytes <= 1023;
    for (int i = 0; i < ch.entryCount; ++i) {
        const std::string uri = ch.entries[i].uri;
        if (!uriFits) {
            EXPECT_EQ(uri, "") << i;
            continue;
        }
        // Searching backwards from position 0 can match at the start alone, so this tests for a
        // prefix. The rest of the address is the filling that brings it to the wanted length.
        EXPECT_EQ(uri.rfind(std::string("rtsp://10.0.0.5:554/") + (c.media2 ? "m2/" : "stream/") + ch.entries[i].token,
                            0),
                  0u)
            << uri;
        if (c.uriBytes > 0)
            EXPECT_EQ(uri.size(), size_t(c.uriBytes));
    }
    // The single request of a profile fails rather than hand out a cut address.
    NVC_Stream_Uri_s one{};
    // The index counts in the flat table, where Profile_101 has moved to 0 if the long token was
    // refused.
    one.streamIndex = tokenFits ? 1 : 0; // Profile_101
    // Unlike the fetch of all streams, the request for one address reports an oversized one as -1,
    // and the caller's uri stays empty.
    EXPECT_EQ(c.media2 ? NVC_Get_tr2_StreamUri(d.dev, &one) : NVC_GetStreamUri(d.dev, &one), uriFits ? 0 : -1);
    if (c.uriBytes > 0)
        EXPECT_EQ(strlen(one.uri), uriFits ? size_t(c.uriBytes) : 0u);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

// The lengths lie next to their limits where that matters: 64 and 65 characters for a token, 1023
// and 1024 bytes for an address. The 300-byte cases prove that an address is not cut at 255 bytes.
INSTANTIATE_TEST_SUITE_P(
    Lengths, LongTokensAndUris,
    ::testing::Values(LongCase{"profile_token_of_64", 64, 0, false}, LongCase{"profile_token_of_65", 65, 0, false},
                      LongCase{"media2_profile_token_of_64", 64, 0, true},
                      LongCase{"media2_profile_token_of_65", 65, 0, true},
                      LongCase{"stream_uri_of_300_bytes", 10, 300, false},
                      LongCase{"media2_stream_uri_of_300_bytes", 10, 300, true},
                      LongCase{"stream_uri_that_fills_its_field", 10, 1023, false},
                      LongCase{"stream_uri_one_byte_too_long", 10, 1024, false},
                      LongCase{"media2_stream_uri_too_long", 10, 1124, true}),
    [](const ::testing::TestParamInfo<LongCase> &i) { return std::string(i.param.name); });

// A camera whose only profile carries a token longer than 64 characters has
// no stream: the log says so, and why, rather than blame the record.
TEST(StreamUris, a_camera_whose_only_profile_token_is_refused_is_told_in_the_log)
{
    // P and 64 times t make 65 characters, one more than a token may have.
    const std::string token = "P" + std::string(64, 't');
    for (const bool media2 : {false, true}) {
        OnvifSim sim(QJsonObject{{"media2", media2},
                                 {"device_io", QJsonObject{{"VideoSources", 1}, {"RelayOutputs", 0}}},
                                 {"profiles", profiles({token.c_str()})}});
        DevCloser d{open(sim)};
        ASSERT_NE(d.dev, nullptr);
        if (media2)
            ASSERT_EQ(NVC_Get_Service(d.dev), 0);
        ASSERT_EQ(media2 ? NVC_Get_Profiles2(d.dev) : NVC_Get_profiles(d.dev), 0);
        // Capturing starts after the profile read, so the log holds what the two stream calls
        // print. Their results are kept in variables and checked after the capture ends, as
        // googletest's own failure messages go to stdout as well.
        testing::internal::CaptureStdout();
        const int all = media2 ? NVC_Get_tr2_StreamUriNew(d.dev) : NVC_GetStreamUriNew(d.dev);
        NVC_Stream_Uri_s one{};
        const int single = media2 ? NVC_Get_tr2_StreamUri(d.dev, &one) : NVC_GetStreamUri(d.dev, &one);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(all, -1) << media2;
        EXPECT_EQ(single, -1) << media2;
        const std::string kind = media2 ? "Media2" : "Media";
        // The message counts the refused profile among the camera's profiles although the flat
        // table no longer holds it, so the reason is still known at this point.
        EXPECT_NE(log.find("none of the camera's 1 " + kind + " profiles is a stream: 1 with a token longer than 64 "
                           "characters or none (refused, not cut), 0 without a video source"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("profile 0 has no token: the camera's is longer than 64 characters"), std::string::npos)
            << log;
        EXPECT_EQ(log.find("Invaild parameter"), std::string::npos) << log;
        EXPECT_TRUE(sim.requests(QStringLiteral("GetStreamUri")).isEmpty());
    }
}

// A profile refused for its token is left out of the profile table as out of
// the streams: the profile at index 0 is the first whole one, and no request
// is made for the refused one.
TEST(StreamUris, a_profile_refused_for_its_token_is_left_out_of_the_profile_table)
{
    const std::string token = "P" + std::string(64, 't');
    for (const bool media2 : {false, true}) {
        SCOPED_TRACE(media2 ? "Media2" : "Media");
        OnvifSim sim(QJsonObject{{"media2", media2},
                                 {"device_io", QJsonObject{{"VideoSources", 1}, {"RelayOutputs", 0}}},
                                 {"profiles", profiles({token.c_str(), "Profile_2"})}});
        DevCloser d{open(sim)};
        ASSERT_NE(d.dev, nullptr);
        if (media2)
            ASSERT_EQ(NVC_Get_Service(d.dev), 0);
        ASSERT_EQ(media2 ? NVC_Get_Profiles2(d.dev) : NVC_Get_profiles(d.dev), 0);
        ASSERT_EQ(d.dev->profileCount, 1);
        EXPECT_STREQ(media2 ? d.dev->profiles[0].token2 : d.dev->profiles[0].token, "Profile_2");
        // A zeroed request asks for index 0, which is now Profile_2, the second profile in the
        // camera's list.
        NVC_Stream_Uri_s one{};
        EXPECT_EQ(media2 ? NVC_Get_tr2_StreamUri(d.dev, &one) : NVC_GetStreamUri(d.dev, &one), 0);
        NVC_Stream_Uri_s past{};
        // The camera lists two profiles, but index 1 is past the end of the table because one of
        // them was left out. The call fails and sends nothing, which is why a single request is
        // counted below.
        past.streamIndex = 1;
        EXPECT_EQ(media2 ? NVC_Get_tr2_StreamUri(d.dev, &past) : NVC_GetStreamUri(d.dev, &past), -1);
        const QList<QJsonObject> asked = sim.requests(QStringLiteral("GetStreamUri"));
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(OnvifSim::value(asked[0], QStringLiteral("ProfileToken")), QStringLiteral("Profile_2"));
    }
}

TEST(StreamUris, a_reply_without_uri_fails_over_media_but_not_over_media2)
{
    OnvifSim sim(QJsonObject{{"media2", true}, {"no_uri", QJsonArray{"Profile_2"}}});
    DevCloser d{open(sim)};
    ASSERT_NE(d.dev, nullptr);
    ASSERT_EQ(NVC_Get_profiles(d.dev), 0);
    // One missing address makes the whole call return -1, but the streams behind it are still
    // fetched, so a caller can use the addresses it did get.
    EXPECT_EQ(NVC_GetStreamUriNew(d.dev), -1);
    EXPECT_EQ(sim.requests(QStringLiteral("GetStreamUri")).size(), 4) << "the other streams are still fetched";
    EXPECT_STREQ(d.dev->services->device->channelProfiles[1].entries[1].uri, "rtsp://10.0.0.5:554/stream/Profile_201");
    // The entry stays in its channel with an empty address. A reply without an address is not
    // treated like a refusal, which would have removed the entry.
    EXPECT_STREQ(d.dev->services->device->channelProfiles[1].entries[0].uri, "");

    ASSERT_EQ(NVC_Get_Service(d.dev), 0);
    for (int i = 0; i < d.dev->services->device->channelCount; ++i) {
        // The Media grouping is undone by hand before Media2 is read: entries freed, slots zeroed
        // and the sorted mark cleared. Without this the Media2 profiles would count as a later
        // read and go to the second table, while the addresses are checked in this one.
        free(d.dev->services->device->channelProfiles[i].entries);
        d.dev->services->device->channelProfiles[i] = NVC_Channel_s{};
    }
    d.dev->services->device->channelsSorted = 0;
    free(d.dev->profiles);
    d.dev->profiles = nullptr;
    ASSERT_EQ(NVC_Get_Profiles2(d.dev), 0);
    EXPECT_STREQ(d.dev->profiles[0].token2, "Profile_1");
    EXPECT_STREQ(d.dev->profiles[0].name, "main");
    EXPECT_STREQ(d.dev->profiles[0].vecEncodingName, "H264");
    EXPECT_STREQ(d.dev->profiles[3].vecEncodingName, "JPEG");
    // A rate with a fraction is kept as it is and not rounded to a whole number.
    EXPECT_FLOAT_EQ(d.dev->profiles[0].frameRateLimit, 12.5f);
    EXPECT_EQ(d.dev->profiles[0].bitrateLimit, 2048);
    EXPECT_EQ(d.dev->profiles[0].width, 1920);
    EXPECT_STREQ(d.dev->profiles[0].vscSourceToken, "VideoSource_0");
    EXPECT_EQ(OnvifSim::value(sim.requests(QStringLiteral("GetProfiles")).last(), QStringLiteral("Type")),
              QStringLiteral("All"));
    // Profile_2 has no address here either, but over Media2 the call still returns 0, so this
    // result does not promise an address for each stream.
    EXPECT_EQ(NVC_Get_tr2_StreamUriNew(d.dev), 0);
    EXPECT_STREQ(d.dev->services->device->channelProfiles[0].entries[0].uri, "rtsp://10.0.0.5:554/m2/Profile_1");
    EXPECT_EQ(OnvifSim::value(sim.requests(QStringLiteral("GetStreamUri")).last(), QStringLiteral("Protocol")),
              QStringLiteral("RTSP"));
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errors().join('\n').toStdString();
}

TEST(StreamUris, a_failing_fetch_reports_its_status_and_keeps_the_old_uris)
{
    OnvifSim sim(QJsonObject{{"faults", QJsonObject{{"GetStreamUri", "500"}}}});
    DevCloser d{open(sim)};
    ASSERT_NE(d.dev, nullptr);
    ASSERT_EQ(NVC_Get_profiles(d.dev), 0);
    // An address is planted by hand, since no fetch has succeeded yet, to see whether a failing
    // fetch overwrites or clears it.
    strcpy(d.dev->services->device->channelProfiles[0].entries[0].uri, "rtsp://old");
    const int r = NVC_GetStreamUriNew(d.dev);
    EXPECT_NE(r, 0);
    // The value is neither success nor the plain -1 that other failures give, so callers must test
    // for non-zero and not for -1 alone.
    EXPECT_NE(r, -1);
    EXPECT_STREQ(d.dev->services->device->channelProfiles[0].entries[0].uri, "rtsp://old");
    // An error of the device is no refusal of the profile: every entry stays.
    EXPECT_EQ(d.dev->services->device->channelProfiles[0].entryCount, 2);
    EXPECT_EQ(d.dev->services->device->channelProfiles[1].entryCount, 2);
    // The first error does not end the fetch: all four streams were tried.
    EXPECT_EQ(sim.requests(QStringLiteral("GetStreamUri")).size(), 4);
}

// A camera whose capabilities give no channel count: its profiles are
// grouped by their video sources all the same (each source a channel).
TEST(StreamUris, no_channel_count_groups_by_source_and_a_single_uri_checks_its_index)
{
    // Neither answer gives a count, so the device starts with no channel and with null tables.
    OnvifSim sim(QJsonObject{{"io", QJsonValue()}, {"device_io", QJsonValue()}});
    DevCloser d{open(sim)};
    ASSERT_NE(d.dev, nullptr);
    ASSERT_EQ(NVC_Get_profiles(d.dev), 0);
    // The profile read itself has made the table here, having found channels from the sources that
    // the profiles name.
    ASSERT_NE(d.dev->services->device->channelProfiles, nullptr);
    EXPECT_GE(d.dev->services->device->channelCount, 1);
    EXPECT_EQ(NVC_GetStreamUriNew(d.dev), 0);
    const qsizetype grouped = sim.requests(QStringLiteral("GetStreamUri")).size();
    EXPECT_EQ(grouped, 4); // every profile's stream

    NVC_Stream_Uri_s one{};
    // Four profiles have the indexes 0 to 3, so 4 is the first invalid one. It is turned down
    // before a request is made, which the unchanged count confirms.
    one.streamIndex = 4;
    EXPECT_EQ(NVC_GetStreamUri(d.dev, &one), -1);
    EXPECT_EQ(sim.requests(QStringLiteral("GetStreamUri")).size(), grouped);
    // Index 2 is Profile_101 in the flat table; counted through the channels it would have been
    // Profile_2.
    one.streamIndex = 2;
    // Over Media a stream type of 1 asks for RTP-Multicast and a protocol of 1 for TCP. The
    // structure left at zero would have asked for neither.
    one.streamType = 1;
    one.protocol = 1;
    ASSERT_EQ(NVC_GetStreamUri(d.dev, &one), 0);
    EXPECT_STREQ(one.uri, "rtsp://10.0.0.5:554/stream/Profile_101");
    const QJsonObject sent = sim.requests(QStringLiteral("GetStreamUri")).last();
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("StreamSetup/Stream")), QStringLiteral("RTP-Multicast"));
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("StreamSetup/Transport/Protocol")), QStringLiteral("TCP"));
}

} // namespace

namespace {

// The single-profile URI over Media2: the Protocol text of each protocol
// number, the profile's Media2 token, and the checks before any request.
TEST(StreamUris, a_single_media2_uri_names_its_protocol_and_profile)
{
    OnvifSim sim(QJsonObject{{"media2", true}});
    DevCloser d{open(sim)};
    ASSERT_NE(d.dev, nullptr);
    ASSERT_EQ(NVC_Get_Service(d.dev), 0);
    NVC_Stream_Uri_s one{};
    // Before the Media2 profiles are read no profile has a Media2 token.
    ASSERT_EQ(NVC_Get_profiles(d.dev), 0);
    // The Media profiles are there, but their token2 is still empty. The call fails instead of
    // sending an empty token or falling back to the Media one.
    EXPECT_EQ(NVC_Get_tr2_StreamUri(d.dev, &one), -1);
    EXPECT_TRUE(sim.requests(QStringLiteral("GetStreamUri")).isEmpty());
    free(d.dev->profiles);
    d.dev->profiles = nullptr;
    ASSERT_EQ(NVC_Get_Profiles2(d.dev), 0);

    // Each row gives the numbers put in and the texts expected in the request. Protocols 1 and 2
    // share the text RTSP, and the unknown 7 is sent as an empty text instead of being turned
    // down. The index changes along with the protocol, so a request that kept naming the first
    // profile would fail.
    const struct {
        uint32_t protocol;
        uint32_t index;
        const char *text;
        const char *token;
    } rows[] = {{0, 0, "RtspUnicast", "Profile_1"}, {1, 1, "RTSP", "Profile_2"}, {2, 2, "RTSP", "Profile_101"},
                {3, 3, "RtspOverHttp", "Profile_201"}, {7, 0, "", "Profile_1"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.protocol);
        // Cleared for each row, so that an address left from the row before cannot pass for a new
        // one.
        one = NVC_Stream_Uri_s{};
        one.protocol = r.protocol;
        one.streamIndex = r.index;
        ASSERT_EQ(NVC_Get_tr2_StreamUri(d.dev, &one), 0);
        EXPECT_EQ(QString::fromUtf8(one.uri), QStringLiteral("rtsp://10.0.0.5:554/m2/") + QLatin1String(r.token));
        const QJsonObject sent = sim.requests(QStringLiteral("GetStreamUri")).last();
        EXPECT_EQ(sent.value(QStringLiteral("service")).toString(), QStringLiteral("tr2"));
        EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("Protocol")), QLatin1String(r.text));
        EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("ProfileToken")), QLatin1String(r.token));
    }
    const qsizetype asked = sim.requests(QStringLiteral("GetStreamUri")).size();
    // An index past the four profiles and a null request are both turned down before anything is
    // sent, as the count of requests shows.
    one.streamIndex = 4;
    EXPECT_EQ(NVC_Get_tr2_StreamUri(d.dev, &one), -1);
    EXPECT_EQ(NVC_Get_tr2_StreamUri(d.dev, nullptr), -1);
    EXPECT_EQ(sim.requests(QStringLiteral("GetStreamUri")).size(), asked);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errors().join('\n').toStdString();
}

} // namespace
