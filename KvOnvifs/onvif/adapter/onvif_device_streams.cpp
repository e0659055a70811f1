// Live and replay streams of an ONVIF device: the stream registry, stream
// addresses and the replay address of a recording.
#include "onvif_device_session.h"

#include "adapter_text.h"
#include "onvif_rtsp_live.h"
#include "onvif/onvif_search.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace kv_onvifs {

namespace {

constexpr int32_t kGivenAddressHandle = 1;
constexpr int kDefaultRtspPort = 554;

} // namespace

void device::stop_registered_streams(bool drop)
{
    std::vector<std::shared_ptr<rtsp_live>> streams;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto &entry : streams_)
            streams.push_back(entry.second);
        if (drop)
            streams_.clear();
    }
    // Stopped outside the device mutex: a stop waits for the stream's callbacks in flight.
    for (auto &s : streams)
        s->stop();
}

// A new stream object (null when memory is short).
std::shared_ptr<rtsp_live> device::new_stream()
{
    try {
        return std::make_shared<rtsp_live>(self_);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

int device::register_stream(const std::shared_ptr<rtsp_live> &s)
{
    const int32_t handle = ++stream_counter_;
    std::lock_guard<std::mutex> lock(mutex_);
    streams_[handle] = s;
    return handle;
}

int device::start_live(const KvNetPreviewParam &param)
{
    auto s = new_stream();
    if (!s)
        return 0;
    s->start(param);
    return register_stream(s);
}

bool device::stop_live(int handle)
{
    if (handle <= 0)
        return false;
    std::shared_ptr<rtsp_live> s;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = streams_.find(handle);
        if (it != streams_.end()) {
            s = it->second;
            streams_.erase(it);
        }
    }
    if (s)
        s->stop();
    return true;
}

bool device::stop_play_record(int handle)
{
    return stop_live(handle);
}

std::string device::get_rtsp_url(const KvNetPreviewParam &param)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!dev_ || !dev_->services || !dev_->services->device)
        return {};
    const NVC_Device_Capa_s *d = dev_->services->device;
    const int channels = d->channelCount != 0 ? d->channelCount : d->relayOutputCount;
    const int channel = static_cast<int>(param.channel & 0xff);
    // The channel table has channelCount slots.
    if (channel >= channels || channel >= d->channelCount || !d->channelProfiles)
        return {};
    const NVC_Channel_s &slot = d->channelProfiles[channel];
    if (!slot.entries || param.stream_type >= slot.entryCount)
        return {};
    return slot.entries[param.stream_type].uri;
}

bool device::play_rtsp(const _Onvif_rtsp_live_ *param)
{
    if (!param)
        return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        user_ = param->user ? param->user : "";
        password_ = param->password ? param->password : "";
        if (param->port != 0)
            port_ = param->port;
    }
    KvNetPreviewParam live{};
    live.channel = param->channel;
    live.stream_type = param->stream_type;
    live.data_callback = param->frame_callback;
    live.status_callback = param->status_callback;
    live.user = param->user_data;
    auto s = new_stream();
    if (!s)
        return false;
    s->start(live, param->url ? param->url : "");
    bool kept;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        kept = streams_.emplace(kGivenAddressHandle, s).second;
    }
    if (!kept)
        s->stop();
    return true;
}

bool device::stop_rtsp()
{
    stop_registered_streams(true);
    return true;
}

int device::get_rtsp_port()
{
    std::lock_guard<std::mutex> lock(mutex_);
    int port = 0;
    for (const address_entry &e : addresses_) {
        port = kDefaultRtspPort;
        std::string text = e.address;
        const std::size_t scheme = text.find("://");
        if (scheme != std::string::npos)
            text = text.substr(scheme + 3);
        const std::size_t colon = text.find(':');
        const std::size_t slash = colon == std::string::npos ? std::string::npos : text.find('/', colon);
        if (slash != std::string::npos)
            port = std::atoi(text.substr(colon + 1, slash - colon - 1).c_str());
    }
    return port;
}

int device::play_record_by_time(const KvNetRecordPlayParamEx *param)
{
    if (!param)
        return 0;
    std::string uri;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!dev_ || NVC_FindRecordings(dev_) != 0 || NVC_GetRecordResults(dev_) != 0)
            return 0;
        // The recording of the requested channel, never another one's.
        const int recording = NVC_RecordingOfChannel(dev_, static_cast<int>(param->channel));
        if (recording < 0) {
            fprintf(stderr, "no recording of channel %u among the camera's\n", param->channel);
            return 0;
        }
        char text[kNvcUriBytes];
        if (NVC_QueryRecordingReplayUri(dev_, recording, text, sizeof text) != 0)
            return 0;
        uri = text;
    }
    if (uri.size() <= 2)
        return 0;
    std::string address = replay_address(uri, param->begin, param->end);
    std::string range;
    // The ONVIF form names no times in the address: the PLAY Range does.
    if (address.empty() && uri.find("starttime") == std::string::npos && uri.find("endtime") == std::string::npos) {
        address = uri;
        range = replay_clock_range(param->begin, param->end);
    }
    if (address.empty())
        return 0;
    auto s = new_stream();
    if (!s)
        return 0;
    s->start(*param, address, range);
    return register_stream(s);
}

int device::set_RTSP_play_command(const rtsp_play_control *control)
{
    if (!control)
        return 0;
    std::vector<std::shared_ptr<rtsp_live>> streams;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto &entry : streams_)
            streams.push_back(entry.second);
    }
    for (auto &s : streams)
        s->set_command(control);
    return 1;
}

} // namespace kv_onvifs
