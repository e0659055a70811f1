#include "onvif_rtsp_live.h"

#include "adapter_text.h"
#include "onvif_device_session.h"

#include <cstdio>
#include <cstring>

namespace kv_onvifs {

namespace {

// The stream whose caller's callback runs on this thread.
thread_local const rtsp_live *t_in_stream_callback = nullptr;

constexpr int kIndexFirst = 0;
constexpr int kIndexSecond = 1;

int index_of(int w)
{
    return w == 0 ? kIndexFirst : kIndexSecond;
}

} // namespace

rtsp_live::rtsp_live(std::weak_ptr<device> dev) : m_device(std::move(dev)) {}

rtsp_live::~rtsp_live()
{
    m_running = false;
    close_connections();
}

bool rtsp_live::enter()
{
    std::lock_guard<std::mutex> lock(m_calls_mutex);
    if (!m_running)
        return false;
    ++m_calls;
    return true;
}

void rtsp_live::leave()
{
    std::lock_guard<std::mutex> lock(m_calls_mutex);
    if (--m_calls == 0)
        m_calls_idle.notify_all();
}

void rtsp_live::close_connections()
{
    boost::shared_ptr<rtsp::client> clients[2];
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int i = 0; i < 2; ++i) {
            clients[i] = std::move(m_conn[i].client);
            m_conn[i].client.reset();
            m_conn[i].won = false;
        }
    }
    for (auto &c : clients)
        if (c)
            c->close();
}

void rtsp_live::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_calls_mutex);
        m_running = false;
    }
    m_connected = false;
    close_connections();
    std::unique_lock<std::mutex> lock(m_calls_mutex);
    const int own = t_in_stream_callback == this ? 1 : 0;
    m_calls_idle.wait(lock, [&] { return m_calls <= own; });
}

int rtsp_live::set_command(const rtsp_play_control *control)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return control && m_running && m_conn[kIndexFirst].client ? 1 : 0;
}

int rtsp_live::connection_count()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return (m_conn[0].client ? 1 : 0) + (m_conn[1].client ? 1 : 0);
}

bool rtsp_live::has_winner()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_conn[0].won || m_conn[1].won;
}

void rtsp_live::connect(which w, const std::string &host, const std::string &port, const std::string &target,
                        bool no_basic)
{
    auto dev = m_device.lock();
    if (!dev)
        return;
    auto client = boost::make_shared<rtsp::client>();
    rtsp::client::connect_param p;
    p.host = host;
    p.port = port;
    p.path = target;
    p.user = dev->user_name();
    p.password = dev->password();
    p.transport = 0;
    p.frame_rate = kStreamFrameRate;
    p.channel = static_cast<uint8_t>(m_live.channel & 0x7f);
    p.stream_index = m_live.stream_type;
    p.with_audio = true;
    // An address without times leaves them to the PLAY Range alone.
    p.replay_range_required = m_replay && !m_play_range.empty();
    // Credentials never go in clear to a host that only the camera named.
    if (no_basic)
        p.session_flags |= rtsp::kFlagNoBasic;
    if (m_replay) {
        // The recording by its clock times (UTC, as the replay URL names them).
        auto clock = [](const KvNetRecordTime &t) {
            char text[24];
            std::snprintf(text, sizeof text, "%04u%02u%02uT%02u%02u%02uZ", unsigned(t.year) % 10000u,
                          unsigned(t.month) % 100u, unsigned(t.day) % 100u, unsigned(t.hour) % 100u,
                          unsigned(t.minute) % 100u, unsigned(t.second) % 100u);
            return std::string(text);
        };
        p.replay_start = clock(m_play.begin);
        if (m_play.end.year != 0)
            p.replay_end = clock(m_play.end);
    }
    auto self = shared_from_this();
    boost::shared_ptr<const void> keep(static_cast<const void *>(this), [self](const void *) {});
    p.state_callback = hl::strand::bind<hl::strand::__global_tag, rtsp::client_types::connect_state>(
        m_strand, keep,
        std::function<void(rtsp::client_types::connect_state)>(
            [self, w](rtsp::client_types::connect_state s) { self->state_cb(w, s); }),
        true);
    p.stream_callback = hl::strand::bind<hl::strand::__global_tag, rtsp::client_types::stream_param>(
        m_strand, keep,
        std::function<void(rtsp::client_types::stream_param)>(
            [self, w](rtsp::client_types::stream_param) { self->stream_info_cb(w); }),
        true);
    p.frame_callback = [self, w](const rtsp::frame_views &views) { self->write_cb(w, views); };
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_conn[index_of(static_cast<int>(w))].client = client;
        m_conn[index_of(static_cast<int>(w))].played_once = false;
    }
    m_running = true;
    client->connect(p);
}

bool rtsp_live::address_parts(std::shared_ptr<device> &dev, rtsp_address &parts)
{
    dev = m_device.lock();
    if (!dev)
        return false;
    if (m_address.empty() && !m_replay)
        m_address = dev->get_rtsp_url(m_live);
    return !m_address.empty() && split_rtsp_address(m_address, parts);
}

void rtsp_live::start(const KvNetPreviewParam &param)
{
    stop();
    if (!m_stored)
        m_live = param;
    m_stored = true;
    m_replay = false;
    std::shared_ptr<device> dev;
    rtsp_address a;
    if (!address_parts(dev, a)) {
        // No stream address (none given, or one the client refused as too
        // long for its field): the window says the stream did not open
        // instead of waiting without a word.
        // Told at once, on the caller's thread: the stream has not started,
        // so no stop can come between.
        if (dev && m_live.status_callback) {
            fprintf(stderr, "channel %u stream %u has no stream address: not opened\n", unsigned(m_live.channel),
                    unsigned(m_live.stream_type));
            m_live.status_callback(kLiveClosed, m_live.user);
        }
        return;
    }
    const std::string devHost = dev->address();
    const bool same = !a.host.empty() && a.host == devHost;
    if (!same)
        m_second_wanted = true;
    connect(which::first, devHost, a.port, a.target, false);
    // Fault change: an address without a host opens no second connection;
    // an empty host resolves to this computer, whose own RTSP service would
    // get the camera's credentials and could win with another stream.
    if (m_second_wanted && !a.host.empty() && !same)
        connect(which::second, a.host, a.port, a.target, true);
}

void rtsp_live::start(const KvNetPreviewParam &param, const std::string &address)
{
    stop();
    if (!m_stored)
        m_live = param;
    m_stored = true;
    m_replay = false;
    m_announce = true;
    m_address = address;
    std::shared_ptr<device> dev;
    rtsp_address a;
    if (!address_parts(dev, a))
        return;
    const std::string host = a.host.empty() ? dev->address() : a.host;
    const int port = dev->port();
    const std::string portText = port < 0 ? std::string("554") : std::to_string(port);
    if (m_live.status_callback)
        m_live.status_callback(kLiveAnnounce, m_live.user);
    connect(which::first, host, portText, a.target, false);
}

void rtsp_live::start(const KvNetRecordPlayParamEx &param, const std::string &address, const std::string &range)
{
    stop();
    if (!m_stored)
        m_play = param;
    m_stored = true;
    m_replay = true;
    if (m_address.empty()) {
        m_address = address;
        m_play_range = range;
    }
    std::shared_ptr<device> dev;
    rtsp_address a;
    if (!address_parts(dev, a))
        return;
    connect(which::first, dev->address(), a.port, a.target, false);
}

template <class Fn> void rtsp_live::call_out(Fn &&fn)
{
    if (!enter())
        return;
    const rtsp_live *outer = t_in_stream_callback;
    t_in_stream_callback = this;
    fn();
    t_in_stream_callback = outer;
    leave();
}

void rtsp_live::report(uint32_t code, bool live)
{
    call_out([&] {
        if (live && m_live.status_callback)
            m_live.status_callback(code, m_live.user);
        else if (!live && m_play.status_callback)
            m_play.status_callback(code, m_play.user);
    });
}

void rtsp_live::state_cb(which w, rtsp::client_types::connect_state state)
{
    const int i = index_of(static_cast<int>(w));
    bool won;
    bool anyWon;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running || !m_conn[i].client)
            return;
        won = m_conn[i].won;
        anyWon = m_conn[0].won || m_conn[1].won;
    }
    if (m_replay && !m_play.status_callback && !m_play.data_callback)
        return;
    struct codes {
        uint32_t playing;
        uint32_t refused;
        uint32_t closed;
        uint32_t other;
    };
    const codes c = m_replay ? codes{kReplayPlaying, kReplayRefused, kReplayClosed, kReplayOther}
                             : codes{kLivePlaying, kLiveRefused, kLiveClosed, kLiveOther};
    uint32_t code = c.other;
    bool replayEnded = false;
    switch (state) {
    case rtsp::client_types::connected:
        m_connected = true;
        m_conn[i].played_once = true;
        code = c.playing;
        break;
    case rtsp::client_types::auth_failed:
        code = c.refused;
        break;
    case rtsp::client_types::disconnected:
        if (m_replay || !m_second_wanted)
            m_connected = false;
        replayEnded = m_replay && m_conn[i].played_once;
        if (replayEnded)
            m_conn[i].played_once = false;
        code = c.closed;
        break;
    }
    if (m_replay) {
        if (replayEnded && m_play.data_callback)
            call_out([&] { m_play.data_callback(nullptr, 0, m_play.user); }); // end of the replay
        report(code, false);
        return;
    }
    // Fault change: refused credentials are reported even before any frame
    // (once): the client gives up for good, and a live view whose start
    // succeeded would otherwise stay black without a word.
    if (won) {
        report(code, true);
    } else if (code == kLiveRefused && !anyWon) {
        bool first;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            first = !m_refused_reported;
            m_refused_reported = true;
        }
        if (first)
            report(code, true);
    }
}

void rtsp_live::stream_info_cb(which w)
{
    bool won;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const conn &c = m_conn[index_of(static_cast<int>(w))];
        if (!m_running || !c.client)
            return;
        won = c.won;
    }
    // A live view hears nothing before its stream's first frame, like the states.
    if (!m_replay && m_live.status_callback && won)
        report(kLiveOther, true);
    else if (m_replay && m_play.status_callback)
        report(kReplayStreamInfo, false);
}

void rtsp_live::write_cb(which w, const rtsp::frame_views &views)
{
    std::size_t total = 0;
    for (const hl::buffer_view &v : views)
        total += v.size;
    if (total == 0 || total > UINT32_MAX)
        return;
    // Only this connection's client thread writes its buffer.
    std::vector<uint8_t> &buf = m_conn[index_of(static_cast<int>(w))].buffer;
    if (buf.size() < total)
        buf.assign(total, 0);
    std::size_t at = 0;
    for (const hl::buffer_view &v : views) {
        if (v.size)
            std::memcpy(buf.data() + at, v.data, v.size);
        at += v.size;
    }
    frame_callback(w, buf.data(), total);
}

void rtsp_live::frame_callback(which w, const uint8_t *frame, std::size_t size)
{
    const int i = index_of(static_cast<int>(w));
    boost::shared_ptr<rtsp::client> loser;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_conn[0].won && !m_conn[1].won && m_conn[i].client) {
            m_conn[i].won = true;
            loser = std::move(m_conn[1 - i].client);
            m_conn[1 - i].client.reset();
        }
        if (!m_running || !m_conn[i].client || !m_conn[i].won)
            return;
    }
    if (loser)
        loser->close();
    if (!m_connected || size < kFrameHeadBytes)
        return;
    uint32_t payload = 0;
    std::memcpy(&payload, frame + kFramePayloadLengthOffset, sizeof payload);
    // A head that claims more than was received is not handed on.
    if (payload > size - kFrameHeadBytes)
        return;
    const uint32_t length = payload + static_cast<uint32_t>(kFrameHeadBytes);
    const char *data = reinterpret_cast<const char *>(frame);
    call_out([&] {
        if (!m_replay && m_live.data_callback)
            m_live.data_callback(data, length, m_live.user);
        else if (m_replay && m_play.data_callback)
            m_play.data_callback(data, length, m_play.user);
    });
}

} // namespace kv_onvifs
