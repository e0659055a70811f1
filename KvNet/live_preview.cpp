#include "live_preview.h"

#include "global_config.h"
#include "kv_json.h"
#include "kv_net_log.h"
#include "media_session_common.h"
#include "media_stream_bridge.h"
#include "media_stream_run.h"
#include "private_key.h"
#include "session_conn.h"
#include "task_pool.h"

#include <json/json.h>
#include <sys/socket.h>

#include <cstdio>
#include <map>

namespace kvnet {

namespace {
constexpr std::uint16_t ack_max_previews = 65;
constexpr std::uint16_t ack_device_playback = 322;
constexpr std::uint16_t ack_no_bandwidth = 68;
constexpr std::uint16_t ack_no_preview_right = 408;
constexpr std::uint16_t ack_no_right = 50;
constexpr std::uint16_t ack_activate_failed = 409;
constexpr std::uint8_t flag_reference_only = 0x01;
constexpr std::uint32_t key_frame_gap = 2;
constexpr std::size_t status_print_max = 127;
} // namespace

std::uint32_t preview_refusal_status(std::uint16_t ack)
{
    switch (ack) {
    case ack_max_previews: return KvNetMsgPreviewMaxPrevNumErr;
    case ack_device_playback: return KvNetMsgRecordPlayDevicePlayback;
    case ack_no_bandwidth: return KvNetMsgNoBandWidth;
    case ack_no_preview_right:
    case ack_no_right: return KvNetMsgNoPreviewAuth;
    case ack_activate_failed: return KvMetMsgPreviewActivateFaile;
    default: return 0;
    }
}

const char *preview_stream_type_text(std::uint8_t t)
{
    switch (t) {
    case 0: return "main stream";
    case 1: return "sub stream";
    case 2: return "mobile stream";
    case 4: return "zero stream";
    case 6: return "fourth stream";
    default: return "sub stream";
    }
}

DevPreview::DevPreview(DevConnection *connection, const std::string &tag)
    : connection_(connection), tag_(tag), key_(std::make_shared<GetPrivateKey>(connection))
{
    key_->set_status_sink([this](std::uint32_t kind, const std::string &json) {
        if (kind == class_preview)
            NotifyHttpStatus(json.c_str());
    });
}

DevPreview::~DevPreview()
{
    key_->set_status_sink(nullptr);
    key_->stop();
    std::lock_guard<std::mutex> lock(socket_mutex_);
    socket_.reset();
}

bool DevPreview::IsSameParam(const KvNetPreviewParam &p) const
{
    return p.channel == channel_ && p.stream_type == stream_type_ && p.content == content_ &&
           p.time_position == time_position_ && p.protocol == protocol_ && (p.auto_reconnect != 0) == auto_reconnect_;
}

bool DevPreview::Owns(void *handle)
{
    std::lock_guard<std::mutex> lock(request_mutex_);
    for (const auto &r : requests_)
        if (&r->param == handle)
            return true;
    return false;
}

std::size_t DevPreview::request_count()
{
    std::lock_guard<std::mutex> lock(request_mutex_);
    return requests_.size();
}

void *DevPreview::Start(const KvNetPreviewParam &param)
{
    log_status(log_info, log_cat_important, "[%s ch:%d this:%p] user call start preview\n", tag(), int(param.channel),
               static_cast<void *>(this));
    // The datagram form of the stream is not carried: such a request is refused.
    if (param.protocol != 0)
        return nullptr;
    void *handle = nullptr;
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(request_mutex_);
        auto r = std::make_unique<request>();
        r->param = param;
        r->wait_key_frame = true;
        r->late_join = !requests_.empty();
        first = requests_.empty();
        handle = &r->param;
        requests_.push_back(std::move(r));
    }
    if (!first)
        return handle;
    key_->set_channel(int(param.channel));
    refusal_told_ = false;
    protocol_ = param.protocol;
    channel_ = param.channel;
    stream_type_ = param.stream_type;
    content_ = param.content;
    time_position_ = param.time_position;
    auto_reconnect_ = param.auto_reconnect != 0;
    if (task_add([](void *s) { PreviewFun(s); }, this) != 0) {
        // Without a worker the session would never run: refuse the request.
        std::lock_guard<std::mutex> lock(request_mutex_);
        requests_.clear();
        return nullptr;
    }
    worker_started_ = true;
    return handle;
}

void *DevPreview::Join(const KvNetPreviewParam &param)
{
    std::lock_guard<std::mutex> lock(request_mutex_);
    if (ended_ || requests_.empty())
        return nullptr;
    log_status(log_info, log_cat_important, "[%s ch:%d this:%p] user call start preview\n", tag(), int(param.channel),
               static_cast<void *>(this));
    auto r = std::make_unique<request>();
    r->param = param;
    r->wait_key_frame = true;
    r->late_join = true;
    void *handle = &r->param;
    requests_.push_back(std::move(r));
    return handle;
}

bool DevPreview::serve_late_joiners()
{
    std::lock_guard<std::mutex> lock(request_mutex_);
    for (const auto &r : requests_)
        if (r->late_join)
            return true;
    ended_ = true;
    return false;
}

bool DevPreview::Stop(void *handle)
{
    log_status(log_info, log_cat_important, "[%s ch:%d this:%p] user call stop preview\n", tag(), int(channel_),
               static_cast<void *>(this));
    {
        std::lock_guard<std::mutex> lock(request_mutex_);
        for (auto it = requests_.begin(); it != requests_.end(); ++it)
            if (&(*it)->param == handle) {
                requests_.erase(it);
                break;
            }
        if (!requests_.empty())
            return false;
    }
    auto_reconnect_ = false;
    stop_event_.set();
    Interrupt();
    if (worker_started_)
        finished_event_.wait(-1);
    pixel_count_ = 0;
    return true;
}

void DevPreview::Interrupt()
{
    key_->stop();
    std::lock_guard<std::mutex> lock(socket_mutex_);
    if (socket_)
        socket_->KillSocket(__LINE__);
}

int DevPreview::PreviewFun(void *session)
{
    static_cast<DevPreview *>(session)->Preview();
    return 0;
}

bool DevPreview::waitForStopEvent()
{
    while (!connection_->logged_in()) {
        if (stop_event_.wait(scaled(login_wait_slice_ms)))
            return false;
    }
    return !stop_event_.is_set();
}

void DevPreview::Preview()
{
    do {
        if (!connection_->logged_in())
            NotifyStatus(KvNetMsgPreviewWaitLogin, "KvNetMsgPreviewWaitLogin");
        if (!waitForStopEvent())
            break;
        log_status(log_info, log_cat_important, "[%s ch:%d this:%p] start preview by auto_reconnect\n", tag(),
                   int(channel_), static_cast<void *>(this));
        if (connection_->IsMediaConnection()) {
            NotifyStatus(KvNetMsgPreviewOpenStream, "KvNetMsgPreviewOpenStream");
            if (OpenStream()) {
                log_status(log_info, log_cat_important, "[%s ch:%d this:%p] open stream success\n", tag(),
                           int(channel_), static_cast<void *>(this));
                NotifyStatus(KvNetMsgPreviewOpenStreamSuccess, "KvNetMsgPreviewOpenStreamSuccess");
                RecvStream();
                NotifyStatus(KvNetMsgPreviewStreamClosed, "KvNetMsgPreviewStreamClosed");
            } else {
                NotifyStatus(KvNetMsgPreviewOpenStreamFail, "KvNetMsgPreviewOpenStreamFail");
                if (auto_reconnect_)
                    stop_event_.wait(scaled(preview_fail_pause_ms));
            }
        } else {
            http_pass();
        }
        key_->unregister_p2p_mode_listen(this);
    } while (!stop_event_.is_set() && (auto_reconnect_ || serve_late_joiners()));
    {
        std::lock_guard<std::mutex> lock(request_mutex_);
        ended_ = true;
    }
    if (client_) {
        stream_bridge::stop_preview(client_);
        client_ = nullptr;
    }
    finished_event_.set();
}

bool DevPreview::OpenStream()
{
    frame_arrived_ = false;
    KvSyncSocketWrapper *sock = nullptr;
    {
        std::lock_guard<std::mutex> lock(socket_mutex_);
        if (!connection_->logged_in() || stop_event_.is_set())
            return false;
        const login_info info = connection_->Info();
        socket_ = std::make_unique<KvSyncSocketWrapper>(connection_, "preview");
        if (!socket_->Socket(info.ip.c_str(), static_cast<std::uint16_t>(info.port), tag(), protocol_ != 1)) {
            socket_.reset();
            return false;
        }
        sock = socket_.get();
    }
    const login_info info = connection_->Info();
    const int recv_ms = global_config::instance().edition_code() == slow_answer_edition ? preview_recv_timeout_slow_ms
                                                                                       : preview_recv_timeout_ms;
    bool ok = sock->SetSendTimeout(scaled(stream_send_timeout_ms)) && sock->SetRecvTimeout(scaled(recv_ms)) &&
              sock->SetSockOpt(SO_RCVBUF, preview_rcvbuf_bytes, SOL_SOCKET) &&
              sock->ConnectTimeout(scaled(stream_connect_timeout_ms));
    if (ok && connection_->logged_in()) {
        MsgHeadWrap h;
        h.main = main_preview_open;
        h.size = preview_open_payload_size;
        h.seq = next_stream_msg_seq();
        h.flags = info.head_flags & flags_coding_mask;
        std::uint8_t payload[preview_open_payload_size] = {};
        put_u32(payload, channel_);
        payload[4] = stream_type_;
        payload[5] = content_;
        payload[6] = time_position_;
        put_u32(payload + 8, info.login_value);
        char dbg[64];
        std::snprintf(dbg, sizeof dbg, "[stream] preview_ch_%u", channel_);
        MsgBuf answer;
        const bool answered = sock->SendAndRecvMsg(h, payload, answer, true,
                                                   connection_login_type(connection_) == kv_route_login_type, dbg);
        if (answered && answer.head.main == h.main && answer.head.sub == h.sub && answer.head.seq == h.seq &&
            answer.head.ack == 0) {
            refusal_told_ = false;
            return true;
        }
        if (answered && answer.head.ack != 0) {
            std::uint32_t code = preview_refusal_status(answer.head.ack);
            // A code no status names still reaches the operator: once, until
            // an open is accepted again; the attempts go on.
            if (!code) {
                log_net_error("%s preview of channel %u refused with ack %u\n", tag(), channel_,
                              unsigned(answer.head.ack));
                if (!refusal_told_)
                    code = KvNetMsgPreviewRefused;
                refusal_told_ = true;
            }
            if (code)
                NotifyStatus(code, "refused");
            if (auto_reconnect_)
                stop_event_.wait(scaled(preview_refused_pause_ms));
        }
    }
    std::lock_guard<std::mutex> lock(socket_mutex_);
    if (socket_)
        socket_->CloseSocket(__LINE__);
    return false;
}

void DevPreview::RecvStream()
{
    KvSyncSocketWrapper *sock = nullptr;
    {
        std::lock_guard<std::mutex> lock(socket_mutex_);
        sock = socket_.get();
    }
    lost_ = true;
    last_number_ = 0;
    if (sock) {
        if (connection_->Info().encrypt_mode == std::uint32_t(mode_srp_gcm))
            RecvFrames(*sock);
        else
            RecvPacks(*sock);
    }
    std::lock_guard<std::mutex> lock(socket_mutex_);
    if (socket_)
        socket_->CloseSocket(__LINE__);
}

bool DevPreview::watch(std::uint8_t *frame)
{
    const std::uint8_t type = frame_type(frame);
    const std::uint32_t no = frame_number(frame);
    bool ultra_hd = false;
    if (type == 'P') {
        if (lost_ || no != last_number_ + 1) {
            lost_ = true;
            if (gEnablePreviewStatus)
                log_net_error("%s ======lost frame: preview=%p channel:%u FrameNo:%u", tag(), static_cast<void *>(this),
                              channel_, no);
        }
        last_number_ = no;
    } else if (type == 'I') {
        last_number_ = no;
        const std::uint32_t pixels =
            std::uint32_t(get_u16(frame + frame_width_offset)) * std::uint32_t(get_u16(frame + frame_height_offset));
        if (pixels != pixel_count_) {
            pixel_count_ = pixels;
            ultra_hd = pixels >= ultra_hd_pixels;
        }
        lost_ = false;
    }
    return ultra_hd;
}

void DevPreview::fan_out(const std::uint8_t *frame, std::size_t len, bool ultra_hd, bool log_late_join)
{
    std::lock_guard<std::mutex> lock(request_mutex_);
    for (auto &r : requests_) {
        const KvNetPreviewParam &p = r->param;
        const bool statuses = p.status_suppression == 0 && p.status_callback;
        if (r->late_join) {
            r->late_join = false;
            if (statuses) {
                p.status_callback(KvNetMsgPreviewOpenStreamSuccess, p.user);
                p.status_callback(KvNetMsgPreviewNetworkFrameArrive, p.user);
            }
            if (log_late_join)
                log_status(log_info, log_cat_important, "[%s ch:%d this:%p] network frame arrieved\n", tag(),
                           int(channel_), static_cast<void *>(this));
        }
        if (ultra_hd && statuses)
            p.status_callback(KvNetMsgPreviewUltraHd, p.user);
        if (!p.data_callback)
            continue;
        if (r->wait_key_frame) {
            if (frame_type(frame) != 'I')
                continue;
            r->wait_key_frame = false;
        }
        p.data_callback(reinterpret_cast<const char *>(frame), static_cast<std::uint32_t>(len), p.user);
    }
}

void DevPreview::RecvFrames(KvSyncSocketWrapper &sock)
{
    FrameBuf fb;
    bool printed = false;
    while (!stop_event_.is_set() && connection_->logged_in()) {
        std::uint16_t inner_main = 0;
        std::uint32_t encrypted = 0;
        if (!sock.RecvFrameV1(fb, &inner_main, &encrypted))
            break;
        if (inner_main != 0)
            continue;
        if (!printed) {
            printed = true;
            char line[status_print_max + 1];
            std::snprintf(line, sizeof line, "[%s ch:%d this:%p] [normal]preview_ch_%u, recv encrypt_frame:%d\n", tag(),
                          int(channel_), static_cast<void *>(this), channel_, encrypted ? 1 : 0);
            std::fputs(line, stdout);
        }
        std::uint8_t *frame = fb.frame();
        const std::size_t len = fb.frame_length();
        if (!has_frame_magic(frame, len))
            continue;
        if (!frame_arrived_) {
            frame_arrived_ = true;
            NotifyStatus(KvNetMsgPreviewNetworkFrameArrive, "KvNetMsgPreviewNetworkFrameArrive");
            log_status(log_info, log_cat_important, "[%s ch:%d this:%p] network frame arrieved\n", tag(), int(channel_),
                       static_cast<void *>(this));
        }
        const bool ultra_hd = watch(frame);
        fan_out(frame, len, ultra_hd, false);
    }
}

void DevPreview::RecvPacks(KvSyncSocketWrapper &sock)
{
    FrameBuf fb;
    PackBuf pack;
    bool pending = false;
    while (!stop_event_.is_set() && connection_->logged_in()) {
        if (!sock.RecvPack(pack))
            break;
        const bool starts_frame = pack.head.PackType == 0 && pack.head.PackSize >= frame_head_size &&
                                  has_frame_magic(pack.data.data(), pack.data.size());
        if (pending && starts_frame) {
            std::uint8_t *frame = fb.frame();
            const std::size_t len = fb.frame_length();
            // A key frame followed by a distant second-kind key frame is marked
            // reference-only before delivery.
            if (frame_type(frame) == 'I' && frame_type(pack.data.data()) == 'V' &&
                frame_number(pack.data.data()) >= frame_number(frame) + key_frame_gap)
                frame[frame_flags_offset] |= flag_reference_only;
            if (!frame_arrived_) {
                frame_arrived_ = true;
                NotifyStatus(KvNetMsgPreviewNetworkFrameArrive, "KvNetMsgPreviewNetworkFrameArrive");
            }
            const bool ultra_hd = watch(frame);
            fan_out(frame, len, ultra_hd, true);
        }
        pending = fb.addPack(pack, true);
    }
    fb.release();
}

void DevPreview::http_pass()
{
    std::string id, key;
    bool version_flag = false;
    int login_type = 0;
    if (key_->get_private_key(id, key, version_flag, login_type)) {
        log_status(log_info, log_cat_important, "[%s ch:%d this:%p] get private_key success\n", tag(), int(channel_),
                   static_cast<void *>(this));
        const std::uint32_t index = begin_stream_run(stream_mutex_, session_index_, stream_running_);
        Json::Value j = stream_client_request(id, key, connection_->Info(), index, login_type, tag_);
        // The loop restarts the stream itself: a dropped client only reports
        // "network closed", which ends the wait below.
        j["auto connect"] = false;
        // The stream client is touched by this worker only; no lock is held
        // around its calls, whose stop waits for the I/O thread that runs
        // the status callback.
        bool running = false;
        {
            if (!client_) {
                j["version"] = version_flag ? "v0" : "v1";
                j["channel"] = Json::UInt(channel_);
                j["stream type"] = preview_stream_type_text(stream_type_);
                const std::string text = Json::writeString(Json::StreamWriterBuilder(), j);
                const stream_start_record rec = make_start_record(
                    text.c_str(), &DevPreview::http_status_callback_fun, &DevPreview::http_data_callback_fun, this);
                client_ = stream_bridge::start_preview(&rec);
                running = client_ != nullptr;
            } else {
                const std::string text = Json::writeString(Json::StreamWriterBuilder(), j);
                running = stream_bridge::update_session_info(client_, text.c_str()) == 0;
            }
        }
        if (!running) {
            // No stream client: report the failed open and try again later.
            stream_running_ = false;
            NotifyStatus(KvNetMsgPreviewOpenStreamFail, "KvNetMsgPreviewOpenStreamFail");
            stop_event_.wait(scaled(preview_fail_pause_ms));
        }
        wait_stream_run(stop_event_, stream_running_, connection_);
    }
    NotifyStatus(KvNetMsgPreviewStreamClosed, "KvNetMsgPreviewStreamClosed");
}

void DevPreview::http_status_callback_fun(const char *text, void *session)
{
    auto *self = static_cast<DevPreview *>(session);
    Json::Value v;
    if (!self || !text || !parse_json(text, v) || !v.isObject())
        return;
    const std::string status = jtext(v, "status");
    if (status == "network closed") {
        end_stream_run(v, self->stream_mutex_, self->session_index_, self->stream_running_);
    } else if (status == "network frame arrieved") {
        log_status(log_info, log_cat_important, "[%s ch:%d this:%p] network frame arrieved\n", self->tag(),
                   int(self->channel_), session);
    }
    if (v.isMember("local_tcp_port"))
        self->key_->register_p2p_mode_listen(self, static_cast<std::uint16_t>(juint(v, "local_tcp_port")),
                                             class_preview);
    else
        self->NotifyHttpStatus(text);
}

bool DevPreview::http_data_callback_fun(const char *bytes, int length, void *session)
{
    auto *self = static_cast<DevPreview *>(session);
    if (!self || !bytes || length <= 0)
        return true;
    std::lock_guard<std::mutex> lock(self->request_mutex_);
    for (auto &r : self->requests_)
        if (r->param.data_callback)
            r->param.data_callback(bytes, static_cast<std::uint32_t>(length), r->param.user);
    return true;
}

void DevPreview::NotifyStatus(std::uint32_t code, const char *text)
{
    if (gEnablePreviewStatus)
        log_net_error("%s preview=%p protocol=%u, channel=%u, type=%u, content=%u, timepos:%u, autoreconnect=%d %s\n",
                      tag(), static_cast<void *>(this), protocol_, channel_, unsigned(stream_type_), unsigned(content_),
                      unsigned(time_position_), auto_reconnect_ ? 1 : 0, text ? text : "");
    std::lock_guard<std::mutex> lock(request_mutex_);
    for (auto &r : requests_) {
        r->late_join = false;
        const KvNetPreviewParam &p = r->param;
        if (p.status_suppression != 0)
            continue;
        if (p.status_callback)
            p.status_callback(code, p.user);
        else
            report_to_connection(connection_, code);
    }
}

void DevPreview::NotifyHttpStatus(const char *text)
{
    if (gEnablePreviewStatus)
        log_net_error("%s preview=%p protocol=%u, channel=%u, type=%u, content=%u, timepos:%u, autoreconnect=%d %s\n",
                      tag(), static_cast<void *>(this), protocol_, channel_, unsigned(stream_type_), unsigned(content_),
                      unsigned(time_position_), auto_reconnect_ ? 1 : 0, text ? text : "");
    std::lock_guard<std::mutex> lock(request_mutex_);
    for (auto &r : requests_)
        if (r->param.json_status_callback)
            r->param.json_status_callback(text, r->param.user);
}

// ---------------------------------------------------------------------------
// The previews of each connection.

namespace {

struct connection_previews {
    std::mutex mutex;
    std::list<std::unique_ptr<DevPreview>> sessions;
    int preview_count = 0;
};

std::mutex g_registry_mutex;
std::map<DevConnection *, std::shared_ptr<connection_previews>> g_registry;

std::shared_ptr<connection_previews> previews_of(DevConnection *c, bool create)
{
    std::lock_guard<std::mutex> lock(g_registry_mutex);
    auto it = g_registry.find(c);
    if (it != g_registry.end())
        return it->second;
    if (!create)
        return nullptr;
    auto entry = std::make_shared<connection_previews>();
    g_registry[c] = entry;
    return entry;
}

void drop_if_empty(DevConnection *c, const std::shared_ptr<connection_previews> &entry)
{
    std::lock_guard<std::mutex> lock(g_registry_mutex);
    auto it = g_registry.find(c);
    if (it != g_registry.end() && it->second == entry && entry->sessions.empty() && entry->preview_count <= 0)
        g_registry.erase(it);
}

} // namespace

} // namespace kvnet

using kvnet::DevConnection;
using kvnet::DevPreview;

extern "C" {

void *KvNetStartPreviewV1(void *connection, const KvNetPreviewParam *param)
{
    if (!connection || !param)
        return nullptr;
    auto *conn = static_cast<DevConnection *>(connection);
    auto entry = kvnet::previews_of(conn, true);
    void *handle = nullptr;
    {
        std::lock_guard<std::mutex> lock(entry->mutex);
        // A request joins a running session of the same stream; one whose run
        // has ended (refused, no reconnection) would never report to it.
        for (auto &s : entry->sessions)
            if (s->IsSameParam(*param) && (handle = s->Join(*param)) != nullptr)
                break;
        if (!handle) {
            auto fresh = std::make_unique<DevPreview>(conn, conn->log_tag());
            handle = fresh->Start(*param);
            if (handle)
                entry->sessions.push_back(std::move(fresh));
        }
        if (handle)
            ++entry->preview_count;
    }
    if (!handle)
        kvnet::drop_if_empty(conn, entry);
    return handle;
}

void KvNetStopPreview(void *connection, void **preview)
{
    if (!preview)
        return;
    if (!connection || !*preview) {
        *preview = nullptr;
        return;
    }
    auto *conn = static_cast<DevConnection *>(connection);
    auto entry = kvnet::previews_of(conn, false);
    if (entry) {
        std::lock_guard<std::mutex> lock(entry->mutex);
        for (auto it = entry->sessions.begin(); it != entry->sessions.end(); ++it) {
            if (!(*it)->Owns(*preview))
                continue;
            if ((*it)->Stop(*preview))
                entry->sessions.erase(it);
            --entry->preview_count;
            break;
        }
    }
    if (entry)
        kvnet::drop_if_empty(conn, entry);
    *preview = nullptr;
}

} // extern "C"
