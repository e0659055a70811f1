#include "talk_session.h"

#include "KvNet.h"
#include "kv_json.h"
#include "kv_net_log.h"
#include "media_stream_bridge.h"
#include "media_stream_run.h"
#include "private_key.h"
#include "task_pool.h"

#include <json/json.h>

#include <chrono>
#include <cstdio>

namespace kvnet {

namespace {
constexpr std::size_t talk_payload_long = 16;
constexpr std::size_t talk_payload_short = 4;
constexpr int sender_wake_on_stop = 5;

std::int64_t wall_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

talk_kind talk_kind_of(const KvNetDualtalkParam &p)
{
    if (p.analog_channel)
        return talk_kind::analog;
    if (p.new_protocol)
        return p.full_duplex ? talk_kind::full_duplex : talk_kind::half_duplex;
    return talk_kind::old_mode;
}

std::uint16_t talk_open_main(talk_kind kind)
{
    switch (kind) {
    case talk_kind::analog: return main_talk_analog;
    case talk_kind::full_duplex: return main_talk_full_duplex;
    case talk_kind::half_duplex: return main_talk_half_duplex;
    default: return main_talk_old;
    }
}

DevDualtalkWrapper::DevDualtalkWrapper(DevConnection *connection)
    : connection_(connection), tag_(connection ? connection->log_tag() : std::string()),
      key_(std::make_shared<GetPrivateKey>(connection))
{
}

DevDualtalkWrapper::~DevDualtalkWrapper()
{
    key_->stop();
    std::lock_guard<std::mutex> lock(socket_mutex_);
    socket_.reset();
}

bool DevDualtalkWrapper::Start(const KvNetDualtalkParam &p)
{
    data_callback_ = p.data_callback;
    user_ = p.user;
    status_gate_ = p.status_gate;
    kind_ = talk_kind_of(p);
    speaker_channel_ = p.speaker_channel != 0;
    channel_ = p.channel;
    status_callback_ = p.status_callback;
    json_status_callback_ = p.json_status_callback;
    key_->set_channel(int(p.channel));
    if (task_add([](void *s) { SendFun(s); }, this) != 0)
        return false;
    sender_started_ = true;
    if (task_add([](void *s) { RecvFun(s); }, this) != 0) {
        stopped_ = true;
        stop_event_.set();
        sem_.post(sender_wake_on_stop);
        sender_finished_.wait(-1);
        return false;
    }
    recv_started_ = true;
    return true;
}

int DevDualtalkWrapper::SendData(const std::uint8_t *frame)
{
    if (!frame)
        return 0;
    const std::uint32_t data_len = get_u32(frame + frame_head_length_offset);
    if (data_len > sync_recv_max)
        return 0;
    const std::size_t len = frame_head_size + data_len;
    if (connection_->IsMediaConnection()) {
        std::vector<std::uint8_t> copy(frame, frame + len);
        {
            std::lock_guard<std::mutex> lock(queue_mutex_);
            // Frames given before the link is open are dropped, not sent later.
            if (!talking_)
                return 0;
            queue_.push_back(std::move(copy));
        }
        sem_.post();
        return 1;
    }
    if (!frames_flowing_)
        return 0;
    std::lock_guard<std::mutex> lock(stream_mutex_);
    return client_ && stream_bridge::send_talk_data(client_, reinterpret_cast<const char *>(frame), int(len)) == 0 ? 1
                                                                                                                    : 0;
}

void DevDualtalkWrapper::Stop()
{
    frames_flowing_ = false;
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        talking_ = false;
    }
    stopped_ = true;
    stop_event_.set();
    key_->stop();
    {
        std::lock_guard<std::mutex> lock(socket_mutex_);
        if (socket_)
            socket_->KillSocket(__LINE__);
    }
    sem_.post(sender_wake_on_stop);
    if (sender_started_)
        sender_finished_.wait(-1);
    if (recv_started_)
        recv_finished_.wait(-1);
    std::lock_guard<std::mutex> lock(queue_mutex_);
    queue_.clear();
}

void DevDualtalkWrapper::notify(std::uint32_t code, const char *text)
{
    if (gEnableDualtalkStatus)
        log_net_error("%s dualtalk=%p %s\n", tag(), static_cast<void *>(this), text);
    if (status_callback_) {
        status_callback_(code, user_);
        return;
    }
    if (stopped_ || !connection_->logged_in())
        return;
    if (code == KvNetMsgDualtalkClosed && status_gate_ != 0)
        return;
    report_to_connection(connection_, code);
}

int DevDualtalkWrapper::RecvFun(void *session)
{
    static_cast<DevDualtalkWrapper *>(session)->Recv();
    return 0;
}

int DevDualtalkWrapper::SendFun(void *session)
{
    static_cast<DevDualtalkWrapper *>(session)->Sender();
    return 0;
}

bool DevDualtalkWrapper::waitForStopEvent()
{
    while (!connection_->logged_in()) {
        if (stopped_ || stop_event_.wait(scaled(login_wait_slice_ms)))
            return false;
    }
    return !stopped_ && !stop_event_.is_set() && connection_->logged_in();
}

void DevDualtalkWrapper::Recv()
{
    if (waitForStopEvent()) {
        if (connection_->IsMediaConnection()) {
            const login_info info = connection_->Info();
            MsgHeadWrap h;
            h.main = talk_open_main(kind_);
            h.seq = next_stream_msg_seq();
            h.flags = info.head_flags & flags_coding_mask;
            std::uint8_t payload[talk_payload_long] = {};
            if (kind_ == talk_kind::old_mode) {
                h.size = talk_payload_short;
                put_u32(payload, info.login_value);
            } else {
                h.size = talk_payload_long;
                put_u32(payload, talk_payload_long);
                put_u32(payload + 4, info.login_value);
                put_u32(payload + 8, channel_);
            }
            KvSyncSocketWrapper *sock = nullptr;
            {
                std::lock_guard<std::mutex> lock(socket_mutex_);
                if (!stopped_) {
                    socket_ = std::make_unique<KvSyncSocketWrapper>(connection_, "talk");
                    if (socket_->Socket(info.ip.c_str(), static_cast<std::uint16_t>(info.port), tag(), true))
                        sock = socket_.get();
                }
            }
            if (sock && sock->SetSendTimeout(scaled(talk_open_send_timeout_ms)) &&
                sock->SetRecvTimeout(scaled(talk_open_recv_timeout_ms)) &&
                sock->ConnectTimeout(scaled(stream_connect_timeout_ms)) && connection_->logged_in()) {
                char dbg[64];
                std::snprintf(dbg, sizeof dbg, "[stream] talk_ch_%u", channel_);
                MsgBuf answer;
                bool block_flag = false;
                const bool answered =
                    sock->SendAndRecvMsg(h, payload, answer, true,
                                         connection_login_type(connection_) == kv_route_login_type, dbg, &block_flag);
                if (answered && answer.head.main == h.main && answer.head.sub == h.sub && answer.head.seq == h.seq &&
                    answer.head.ack == 0) {
                    sock->SetSendTimeout(scaled(talk_send_timeout_ms));
                    sock->SetRecvTimeout(scaled(talk_recv_timeout_ms));
                    {
                        std::lock_guard<std::mutex> lock(queue_mutex_);
                        encrypted_ = block_flag;
                        frame_form_ = connection_->Info().encrypt_mode == std::uint32_t(mode_srp_gcm);
                        talking_ = !stopped_;
                    }
                    receive_media(*sock);
                } else if (answered && answer.head.ack == ack_talk_busy) {
                    notify(KvNetEDualtalkBusy, "KvNetEDualtalkBusy");
                }
            }
            {
                std::lock_guard<std::mutex> lock(queue_mutex_);
                talking_ = false;
            }
            notify(KvNetMsgDualtalkClosed, "KvNetMsgDualtalkClosed");
        } else {
            http_pass();
        }
    }
    void *client = nullptr;
    {
        std::lock_guard<std::mutex> lock(stream_mutex_);
        client = client_;
        client_ = nullptr;
    }
    if (client)
        stream_bridge::stop_talk(client);
    recv_finished_.set();
}

void DevDualtalkWrapper::receive_media(KvSyncSocketWrapper &sock)
{
    const bool half = kind_ == talk_kind::half_duplex;
    bool frame_form = false;
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        frame_form = frame_form_;
    }
    FrameBuf fb;
    PackBuf pack;
    bool printed = false;
    while (!stopped_ && connection_->logged_in()) {
        if (frame_form) {
            std::uint16_t inner_main = 0;
            std::uint32_t encrypted = 0;
            if (!sock.RecvFrameV1(fb, &inner_main, &encrypted))
                break;
            if (half) {
                if (inner_main == talk_keepalive_type)
                    std::printf("======recv TalkPassthroughHeart\n");
                continue;
            }
            if (inner_main != 0 || !data_callback_)
                continue;
            if (!printed) {
                printed = true;
                std::printf("[%s ch:%d this:%p] [normal]talk_ch_%u, recv encrypt_frame:%d\n", tag(), int(channel_),
                            static_cast<void *>(this), channel_, encrypted ? 1 : 0);
            }
            data_callback_(reinterpret_cast<const char *>(fb.frame()), static_cast<std::uint32_t>(fb.frame_length()),
                           user_);
        } else {
            if (!sock.RecvPack(pack))
                break;
            if (half) {
                if (pack.head.PackType == talk_keepalive_type)
                    std::printf("======recv TalkPassthroughHeart\n");
                continue;
            }
            if (fb.addPack(pack, true) && data_callback_)
                data_callback_(reinterpret_cast<const char *>(fb.frame()),
                               static_cast<std::uint32_t>(fb.frame_length()), user_);
        }
    }
    std::lock_guard<std::mutex> lock(socket_mutex_);
    if (socket_)
        socket_->KillSocket(__LINE__);
}

void DevDualtalkWrapper::Sender()
{
    std::int64_t last_keepalive = wall_ms();
    bool printed = false;
    while (!stopped_) {
        const bool woke = sem_.wait(scaled(talk_sender_wait_ms));
        std::vector<std::uint8_t> frame;
        bool talking = false;
        bool frame_form = false;
        bool encrypted = false;
        {
            std::lock_guard<std::mutex> lock(queue_mutex_);
            if (woke && !queue_.empty()) {
                frame = std::move(queue_.front());
                queue_.pop_front();
            }
            talking = talking_;
            frame_form = frame_form_;
            encrypted = encrypted_;
        }
        if (stopped_)
            break;
        KvSyncSocketWrapper *sock = nullptr;
        {
            std::lock_guard<std::mutex> lock(socket_mutex_);
            sock = socket_.get();
        }
        if (!frame.empty() && sock) {
            bool ok;
            if (frame_form) {
                if (!printed) {
                    printed = true;
                    std::printf("[%s ch:%d this:%p] [normal]talk_ch_%u, send encrypt_frame:%d\n", tag(), int(channel_),
                                static_cast<void *>(this), channel_, encrypted ? 1 : 0);
                }
                ok = sock->SendFrameV1(frame.data(), encrypted);
            } else {
                ok = sock->SendFrame(frame.data());
            }
            if (!ok)
                break;
        }
        if (kind_ == talk_kind::half_duplex && talking && !stopped_ && sock &&
            wall_ms() - last_keepalive >= scaled(talk_keepalive_ms)) {
            last_keepalive = wall_ms();
            bool ok;
            if (frame_form) {
                MsgHeadWrap h;
                h.main = talk_keepalive_type;
                ok = sock->SendMsg(h, nullptr, true);
            } else {
                std::uint8_t head[pack_head_size] = {};
                head[1] = static_cast<std::uint8_t>(talk_keepalive_type);
                ok = sock->Send(head, sizeof head);
            }
            if (!ok)
                break;
        }
    }
    sender_finished_.set();
}

void DevDualtalkWrapper::http_pass()
{
    frames_flowing_ = false;
    std::string id, key;
    bool version_flag = false;
    int login_type = 0;
    if (key_->get_private_key(id, key, version_flag, login_type)) {
        const std::uint32_t index = begin_stream_run(stream_mutex_, session_index_, stream_running_);
        Json::Value j = stream_client_request(id, key, connection_->Info(), index, login_type, tag_);
        j["half duplex"] = kind_ == talk_kind::half_duplex;
        void *client = nullptr;
        {
            std::lock_guard<std::mutex> lock(stream_mutex_);
            client = client_;
        }
        bool running = false;
        if (client) {
            const std::string text = Json::writeString(Json::StreamWriterBuilder(), j);
            running = stream_bridge::update_session_info(client, text.c_str()) == 0;
        } else {
            j["version"] = version_flag ? "v0" : "v1";
            j["channel"] = Json::UInt(channel_);
            if (kind_ == talk_kind::analog)
                j["analogy_channel"] = 1;
            else if (speaker_channel_)
                j["speaker_channel"] = 1;
            const std::string text = Json::writeString(Json::StreamWriterBuilder(), j);
            const stream_start_record rec =
                make_start_record(text.c_str(), &DevDualtalkWrapper::http_status_callback_fun,
                                  &DevDualtalkWrapper::http_data_callback_fun, this);
            client = kind_ == talk_kind::old_mode && !speaker_channel_ ? stream_bridge::start_talk_to_device(&rec)
                                                                        : stream_bridge::start_talk_to_channel(&rec);
            std::lock_guard<std::mutex> lock(stream_mutex_);
            client_ = client;
            running = client != nullptr;
        }
        // Without a stream client the talk ends at once (350 below).
        if (!running)
            stream_running_ = false;
        wait_stream_run(stop_event_, stream_running_, connection_);
    }
    notify(KvNetMsgDualtalkClosed, "KvNetMsgDualtalkClosed");
}

void DevDualtalkWrapper::http_status_callback_fun(const char *text, void *session)
{
    auto *self = static_cast<DevDualtalkWrapper *>(session);
    Json::Value v;
    if (!self || !text || !parse_json(text, v) || !v.isObject())
        return;
    const std::string status = jtext(v, "status");
    if (status == "network closed") {
        self->frames_flowing_ = false;
        end_stream_run(v, self->stream_mutex_, self->session_index_, self->stream_running_);
    } else if (status == "network frame arrieved") {
        self->frames_flowing_ = true;
    }
    if (v.isMember("local_tcp_port"))
        return;
    if (gEnableDualtalkStatus)
        log_net_error("%s dualtalk=%p %s\n", self->tag(), session, text);
    if (self->json_status_callback_)
        self->json_status_callback_(text, self->user_);
}

bool DevDualtalkWrapper::http_data_callback_fun(const char *bytes, int length, void *session)
{
    auto *self = static_cast<DevDualtalkWrapper *>(session);
    if (self && bytes && length > 0 && self->data_callback_)
        self->data_callback_(bytes, static_cast<std::uint32_t>(length), self->user_);
    return true;
}

} // namespace kvnet

using kvnet::DevConnection;
using kvnet::DevDualtalkWrapper;

static_assert(offsetof(KvNetDualtalkParam, new_protocol) == 28 && offsetof(KvNetDualtalkParam, channel) == 32 &&
                  offsetof(KvNetDualtalkParam, status_callback) == 40 &&
                  offsetof(KvNetDualtalkParam, json_status_callback) == 48 &&
                  offsetof(KvNetDualtalkParam, speaker_channel) == 56,
              "talk request layout");

extern "C" {

void *KvNetStartDualtalk(void *connection, const KvNetDualtalkParam *param)
{
    if (!connection || !param)
        return nullptr;
    auto *s = new DevDualtalkWrapper(static_cast<DevConnection *>(connection));
    if (!s->Start(*param)) {
        delete s;
        return nullptr;
    }
    return s;
}

int KvNetSendDualtalkData(void *session, const char *frame)
{
    if (!session || !frame)
        return 0;
    return static_cast<DevDualtalkWrapper *>(session)->SendData(reinterpret_cast<const std::uint8_t *>(frame));
}

void KvNetStopDualtalk(void **session)
{
    if (!session || !*session)
        return;
    auto *s = static_cast<DevDualtalkWrapper *>(*session);
    s->Stop();
    delete s;
    *session = nullptr;
}

} // extern "C"
