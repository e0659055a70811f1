#pragma once
// What the ONVIF adapter groups against the simulated camera share: the
// frame, status and alarm callbacks into Events, camera and recorder
// configurations, the alarm server's requests, and the fixture.
#include "OnvifSim.h"
#include "KvTestSupport.h"
#include "KvWideLetters.h"

#include "KvOnvif.h"
#include "OnvifAdapterEvents.h"
#include "kv_tls.h"
#include "onvif/adapter/alarm_server.h"
#include "onvif/adapter/adapter_text.h"
#include "onvif/adapter/alarm_text.h"
#include "onvif/adapter/onvif_handle.h"
#include "onvif/adapter/onvif_device_session.h"
#include "onvif/adapter/onvif_rtsp_live.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace onvif_adapter_peer {

using namespace onvif_adapter_test;

static_assert(kEventsRefusedNotice == kv_onvifs::kStatusEventsRefused, "the notice the waits leave aside");

inline void onLiveStatus(uint32_t code, void *user)
{
    auto *e = static_cast<Events *>(user);
    {
        std::lock_guard<std::recursive_mutex> lock(e->m);
        e->liveStatuses.push_back(code);
    }
    e->cv.notify_all();
}

inline void onFrame(const char *frame, uint32_t length, void *user)
{
    auto *e = static_cast<Events *>(user);
    uint32_t payload = 0;
    std::memcpy(&payload, frame + 12, sizeof payload);
    uint64_t time = 0; // the frame's time, microseconds of the local wall clock
    std::memcpy(&time, frame + 16, sizeof time);
    {
        std::lock_guard<std::recursive_mutex> lock(e->m);
        ++e->frames;
        if (frame[4] != 'A' && e->frameTimes.size() < 1000)
            e->frameTimes.push_back(time);
        e->frameHeadsConsistent = e->frameHeadsConsistent && length == payload + 40;
        if (frame[4] != 'A')
            e->lastVideoCodec = uint8_t(frame[5]);
    }
    e->cv.notify_all();
}

inline int onReplayFrame(const char *frame, uint32_t length, void *user)
{
    if (frame)
        onFrame(frame, length, user);
    return 0;
}

inline bool hasSequence(const std::vector<uint32_t> &v, const std::vector<uint32_t> &want)
{
    return v.size() >= want.size() && std::equal(want.begin(), want.end(), v.begin());
}

inline QJsonArray profiles(std::initializer_list<const char *> tokens)
{
    QJsonArray out;
    for (const char *t : tokens)
        out.append(QJsonObject{{"token", t}, {"name", t}, {"encoding", "H264"}, {"width", 1920}, {"height", 1080}});
    return out;
}


// One HTTP request to the alarm server; the whole answer.
inline std::string post(uint16_t port, const std::string &request) { return OnvifSim::exchange(port, request); }

inline std::string notifyRequest(const std::string &body)
{
    return "POST /onvif_notify_server HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/soap+xml\r\n"
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

inline std::string notifyMessage(const std::string &p, const char *topic)
{
    return "<" + p + "NotificationMessage><" + p + "Topic Dialect=\"x\">" + topic + "</" + p + "Topic><" + p +
           "Message><tt:Message UtcTime=\"2026-12-15T10:04:05Z\"><tt:Data><tt:SimpleItem Name=\"State\" "
           "Value=\"true\"/></tt:Data></tt:Message></" + p + "Message></" + p + "NotificationMessage>";
}

// A device object of the adapter, logged out when the case ends however it ends.
struct LoggedOutAtEnd {
    std::shared_ptr<kv_onvifs::device> dev = kv_onvifs::device::create();
    ~LoggedOutAtEnd() { dev->logout(); }
};

// Events off: no alarm thread, so only what a test asks for happens.
inline const QJsonObject kNoEvents{{"WSSubscriptionPolicySupport", "false"}, {"WSPullPointSupport", "false"}};

// A recorder of three channels whose profiles name the video source of
// their channel (Profile_1 the first, Profile_2 the second, Profile_3 and
// Profile_303 the third), as GetVideoSources lists all three.
inline const char *const kRecorderSources[] = {"VideoSource_0", "VideoSource_1", "VideoSource_2"};

inline QJsonArray recorderProfiles(std::initializer_list<const char *> tokens)
{
    QJsonArray out;
    for (const QJsonValue &v : profiles(tokens)) {
        QJsonObject p = v.toObject();
        const int channel = p.value("token").toString().mid(8, 1).toInt() - 1;
        p.insert("source", kRecorderSources[channel]);
        out.append(p);
    }
    return out;
}

inline QJsonObject recorder(int relays)
{
    return QJsonObject{{"device_io", QJsonObject{{"VideoSources", 3}, {"RelayOutputs", relays}}},
                       {"video_sources", QJsonArray{kRecorderSources[0], kRecorderSources[1], kRecorderSources[2]}},
                       {"event_caps", kNoEvents}};
}

// The camera of `config` made a recorder of three channels without relays,
// a profile each (Profile_1 to Profile_3); its events stay as they are.
inline void makeThreeChannelRecorder(QJsonObject &config)
{
    const QJsonObject three = recorder(0);
    config.insert("device_io", three.value("device_io"));
    config.insert("video_sources", three.value("video_sources"));
    config.insert("profiles", recorderProfiles({"Profile_1", "Profile_2", "Profile_3"}));
}

// A one-channel camera without events whose stream is served on 127.0.0.1.
inline QJsonObject rtspCamera()
{
    return QJsonObject{{"event_caps", kNoEvents},
                       {"device_io", QJsonObject{{"VideoSources", 1}, {"RelayOutputs", 0}}},
                       {"rtsp", QJsonObject{{"uri_host", "127.0.0.1"}}}};
}

// Starts the main stream of channel 0 into e's callbacks; the stream's number.
inline int startLive(void *handle, Events &e)
{
    KvNetPreviewParam live{};
    live.data_callback = onFrame;
    live.status_callback = onLiveStatus;
    live.user = &e;
    return KvOnvifStartPreview(handle, &live);
}

class OnvifAdapter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KvOnvifInit(); }
    static void TearDownTestSuite() { KvOnvifRelease(); }
};

} // namespace onvif_adapter_peer
