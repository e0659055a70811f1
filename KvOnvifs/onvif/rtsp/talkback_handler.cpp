#include "talkback_handler.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstring>

namespace rtsp {
namespace rtsp_client {

namespace {
constexpr uint64_t kBackChannelKeepaliveMs = 11000;
} // namespace

talkback_handler::talkback_handler(int32_t channel, int32_t stream_index, const client_types::connect_param &param,
                                   result_callback done)
    : m_context(param), m_keepalive(m_strand.context()), m_channel(channel), m_stream_index(stream_index),
      m_param(param), m_done(std::move(done))
{
    m_packets.sequence = static_cast<uint32_t>(std::time(nullptr)) & 0xFFFF;
}

void talkback_handler::start()
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self] { self->start(); });
        return;
    }
    if (m_stopped || m_connection)
        return;
    if (m_param.transport == 1 || m_param.transport == 2) {
        // The back-channel is plain RTSP on its own connection; a session that
        // reaches its camera through an HTTP tunnel has no address for it, and
        // sending the talk exchange there would put it on the HTTP port.
        stop(true);
        return;
    }
    m_connection = make_connection();
    m_connection->connect(m_param.host, m_param.port,
                          hl::strand::bind_member(self, &talkback_handler::on_connect), m_param.path);
}

boost::shared_ptr<connection> talkback_handler::make_connection()
{
    boost::weak_ptr<talkback_handler> weak = shared_from_this();
    auto on_timeout = hl::strand::bind<strand_tag>(m_strand, shared_from_this(), std::function<void()>([weak] {
                                                       if (auto s = weak.lock())
                                                           s->on_timeout();
                                                   }));
    return boost::make_shared<connection>(0, on_timeout, kTimeoutTicks);
}

void talkback_handler::reopen(void (talkback_handler::*then)())
{
    m_peer_closes = false;
    m_reopening = true;
    m_replies_on_conn = 0;
    m_connection->stop();
    m_connection = make_connection();
    auto self = shared_from_this();
    m_connection->connect(
        m_param.host, m_param.port,
        hl::strand::bind<strand_tag>(m_strand, self, std::function<void(boost::system::error_code, bool)>(
                                                         [self, then](boost::system::error_code ec, bool none) {
                                                             self->m_reopening = false;
                                                             if (!self->m_connection)
                                                                 return;
                                                             if (ec || none) {
                                                                 if (self->m_stopped)
                                                                     self->close_connection();
                                                                 else
                                                                     self->stop(true);
                                                                 return;
                                                             }
                                                             // A handler stopped meanwhile only ends its session.
                                                             if (self->m_stopped) {
                                                                 if (self->m_ending)
                                                                     self->write_teardown();
                                                                 return;
                                                             }
                                                             (self.get()->*then)();
                                                         })),
        m_param.path);
}

void talkback_handler::on_connect(boost::system::error_code ec, bool no_endpoint)
{
    if (m_stopped)
        return;
    if (ec || no_endpoint) {
        stop(true);
        return;
    }
    m_receive.assign(kReceiveSize, 0);
    m_step = options_sent;
    send_request(m_context.build_request(options, false));
}

void talkback_handler::send_request(const std::string &text)
{
    pending_write w;
    w.bytes.assign(text.begin(), text.end());
    w.request = true;
    if (m_step < talking) {
        m_request = w.bytes;
        m_request_resent = false;
    }
    m_writes.push_back(std::move(w));
    write_next();
}

bool talkback_handler::send_again_on_new_connection()
{
    if (m_step >= talking || m_replies_on_conn == 0 || m_request_resent || m_received > 0 || m_request.empty())
        return false;
    m_request_resent = true;
    m_peer_closes = true; // the request waits for the new connection
    pending_write w;
    w.bytes = m_request;
    w.request = true;
    m_writes.push_back(std::move(w));
    write_next();
    return true;
}

void talkback_handler::write_next()
{
    if (m_stopped || m_writing || m_reopening || m_writes.empty())
        return;
    if (m_peer_closes && m_writes.front().request) {
        reopen(&talkback_handler::write_next);
        return;
    }
    m_writing = true;
    auto self = shared_from_this();
    const pending_write &w = m_writes.front();
    m_connection->send(w.bytes.data(), w.bytes.size(), hl::strand::bind_member(self, &talkback_handler::on_written));
}

void talkback_handler::on_written(boost::system::error_code ec)
{
    if (m_stopped) {
        // The write in flight when the handler stopped: the TEARDOWN follows it.
        m_writing = false;
        if (m_ending && m_teardown.empty()) {
            if (ec)
                close_connection();
            else
                write_teardown();
        }
        return;
    }
    m_writing = false;
    const pending_write w = std::move(m_writes.front());
    m_writes.pop_front();
    if (ec) {
        if (w.audio) {
            auto done = m_done;
            hl::strand::invoke(done, client_types::talk_send_failed);
            stop(false);
        } else if (!(w.request && send_again_on_new_connection())) {
            stop(true);
        }
        return;
    }
    if (w.request)
        start_read();
    if (w.audio) {
        m_sending = false;
        if (m_caller_fed) {
            if (!m_queue.empty())
                m_queue.pop_front();
            send_next_queued();
        } else {
            read_next(); // one frame of the buffer in flight at a time
        }
    }
    write_next();
}

void talkback_handler::start_read()
{
    if (m_stopped || m_reading)
        return;
    if (m_step < talking)
        m_received = 0;
    read_more();
}

void talkback_handler::read_more()
{
    m_reading = true;
    // A stopped handler only looks for its TEARDOWN's answer, read by read.
    const std::size_t at = m_step < talking && !m_stopped ? m_received : 0;
    m_read_at = at;
    m_connection->receive(m_receive.data() + at, m_receive.size() - at,
                          hl::strand::bind_member(shared_from_this(), &talkback_handler::on_recv));
}

void talkback_handler::on_recv(boost::system::error_code ec, std::size_t n)
{
    if (m_stopped) {
        m_reading = false;
        if (!m_teardown.empty() && m_connection) { // not yet given up on by the teardown wait
            if (ec)
                close_connection(); // the camera closed
            else
                on_teardown_reply(n);
        }
        return;
    }
    m_reading = false;
    if (ec) {
        // A camera that closes the connection after a reply without saying
        // so ("Connection: close") finds the next request on the closed
        // connection: a close seen before the request's reply is the same
        // reason for a new connection as the header.
        if (send_again_on_new_connection())
            return;
        // The camera closed as its PLAY reply said: the back-channel
        // session's TEARDOWN goes on a new connection (no read is left on this one).
        if (m_close_said_at_play)
            m_peer_closes = true;
        stop(true);
        return;
    }
    if (m_step >= talking) {
        on_keepalive_reply(n);
        return;
    }
    m_received += n;
    const char *data = reinterpret_cast<const char *>(m_receive.data());
    // Framed as the session frames its replies: a Content-Length with a
    // trailing blank must not end the talk when the session accepts it.
    switch (helper::frame_reply(data, m_received, m_receive.size())) {
    case helper::reply_framing::too_large:
    case helper::reply_framing::not_rtsp:
        stop(true);
        return;
    case helper::reply_framing::need_more:
        read_more();
        return;
    case helper::reply_framing::complete:
        break;
    }
    const std::size_t head = helper::head_length(data, m_received);
    const std::size_t total = std::min(m_received, head + helper::content_length(data, head, m_receive.size()));
    if (m_context.parse_reply(data, total) < 0 || !m_context.cseq_matches()) {
        stop(true);
        return;
    }
    m_peer_closes = m_context.reply_closes_connection();
    ++m_replies_on_conn;
    on_reply();
}

void talkback_handler::on_reply()
{
    switch (m_step) {
    case options_sent: {
        const int v = m_context.check_options_reply();
        if (v == 2 && !m_retried_auth) {
            m_retried_auth = true;
            send_request(m_context.build_request(options, true));
            return;
        }
        if (v != 0) {
            stop(true);
            return;
        }
        m_retried_auth = false;
        m_step = describe_sent;
        send_request(m_context.build_backchannel_request("DESCRIBE", false));
        return;
    }
    case describe_sent: {
        const int v = m_context.check_backchannel_describe_reply();
        if (v == 2 && !m_retried_auth) {
            m_retried_auth = true;
            send_request(m_context.build_backchannel_request("DESCRIBE", true));
            return;
        }
        if (v != 0) {
            stop(true);
            return;
        }
        m_step = setup_sent;
        begin_request_step();
        // The request asks for 4-5; what the reply grants replaces it.
        m_context.audio_track.rtp_channel = kTalkChannel;
        send_request(m_context.build_backchannel_request("SETUP", false));
        return;
    }
    case setup_sent:
        // A server that matches URLs to the byte knows the back-channel of a
        // Content-Base without its trailing '/' by one reading only.
        if (m_context.status_code() == "404" && m_context.use_other_url_form()) {
            send_request(m_context.build_backchannel_request("SETUP", false));
            return;
        }
        if (answer_stale_nonce("SETUP"))
            return;
        if (m_context.check_setup_reply(false) != 0) {
            stop(true);
            return;
        }
        m_packets.ssrc = m_context.audio_track.ssrc;
        if (m_context.audio_track.rtp_channel >= 0 && m_context.audio_track.rtp_channel <= 255)
            m_packets.channel = static_cast<uint8_t>(m_context.audio_track.rtp_channel);
        m_step = play_sent;
        begin_request_step();
        send_request(m_context.build_backchannel_request("PLAY", false));
        return;
    case play_sent: {
        if (answer_stale_nonce("PLAY"))
            return;
        if (!helper::status_is_success(m_context.status_code())) {
            stop(true);
            return;
        }
        // "Connection: close" alone refuses nothing: a camera may say so and
        // take the talk all the same. The talk is interleaved on this
        // connection: it goes there, and fails when the connection really
        // closes, which a read kept open sees at once (the back-channel
        // session is then ended on a new connection).
        m_close_said_at_play = m_peer_closes;
        m_peer_closes = false;
        m_step = talking;
        {
            std::lock_guard<std::mutex> lock(m_codecs_mutex);
            m_codecs = m_context.description.backchannel_codecs;
        }
        auto done = m_done;
        hl::strand::invoke(done, client_types::talk_ready);
        if (m_stopped)
            return;
        arm_keepalive();
        if (m_close_said_at_play)
            start_read();
        if (m_caller_fed)
            send_next_queued();
        else
            open_reader();
        return;
    }
    default:
        return;
    }
}

// Each request gets its own answer to a stale nonce.
void talkback_handler::begin_request_step()
{
    m_answered_stale = false;
    m_context.begin_step();
}

// A 401 to SETUP or PLAY after credentials were answered, with a new
// challenge (a stale nonce): the request once more with the new nonce, once
// for another challenge, and for a stale nonce as often as the camera asks
// within the step's time (request_context::kStaleAnswerTime). A first
// challenge here stays a failure.
bool talkback_handler::answer_stale_nonce(const char *method)
{
    if (m_context.status_code() != "401" || !m_context.auth_required)
        return false;
    if (!m_context.take_challenge(m_context.reply->header("www-authenticate")))
        return false;
    if (m_answered_stale && !m_context.challenge_stale())
        return false;
    m_answered_stale = true;
    send_request(m_context.build_backchannel_request(method, false));
    return true;
}

// Bytes read while talk runs: a reply to the last keep-alive that calls its
// nonce stale is answered once with the new nonce, so that the camera keeps
// the back-channel session; anything else is dropped.
void talkback_handler::on_keepalive_reply(std::size_t n)
{
    const char *data = reinterpret_cast<const char *>(m_receive.data());
    if (n < 4 || std::memcmp(data, "RTSP", 4) != 0 || m_keepalive_cseq.empty())
        return;
    const std::size_t head = helper::head_length(data, n);
    helper::header_parser reply;
    std::size_t consumed = 0;
    if (head == 0 || reply.parse(data, head, true, consumed) != helper::header_parser::good)
        return;
    if (reply.header("cseq") != m_keepalive_cseq || reply.header("status_code") != "401")
        return;
    m_keepalive_cseq.clear();
    if (m_context.take_challenge(reply.header("www-authenticate")))
        send_keepalive();
}

void talkback_handler::send_keepalive()
{
    // Fault change: a camera that lists neither parameter method got no
    // keep-alive, and one that holds a session only for its time-out ended
    // the talk there; OPTIONS naming the back-channel session keeps it.
    const uint32_t m = m_context.keepalive_method;
    send_request(m_context.build_backchannel_request(m == 0 ? "SET_PARAMETER" : m == 1 ? "GET_PARAMETER" : "OPTIONS",
                                                     false));
    m_keepalive_cseq = std::to_string(m_context.cseq);
}

void talkback_handler::on_timeout()
{
    if (!m_stopped && m_step < talking)
        stop(true);
}

void talkback_handler::arm_keepalive()
{
    if (m_stopped)
        return;
    // Every 11 s; sooner only when the back-channel's own session time-out,
    // from its SETUP reply, is too short for that (half of it, as for every
    // session), so that a camera with a short time-out keeps the talk.
    m_keepalive.expires_after(std::chrono::milliseconds(
        std::min<uint64_t>(kBackChannelKeepaliveMs, keepalive_period_ms(m_context.session_timeout_s))));
    m_keepalive.async_wait(boost::asio::bind_executor(
        m_strand.native(), [self = shared_from_this()](const boost::system::error_code &ec) { self->on_keepalive(ec); }));
}

void talkback_handler::on_keepalive(const boost::system::error_code &ec)
{
    if (m_stopped || ec)
        return;
    m_context.begin_step();
    send_keepalive();
    arm_keepalive();
}

void talkback_handler::send(const hl::shared_buffer &frame, int payload_type)
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self, frame, payload_type] { self->send(frame, payload_type); });
        return;
    }
    if (m_stopped)
        return;
    m_queue.push_back({frame, payload_type});
    send_next_queued();
}

void talkback_handler::send_next_queued()
{
    while (!m_stopped && m_caller_fed && m_step >= talking && !m_sending && !m_queue.empty()) {
        const queued_frame &f = m_queue.front();
        const uint8_t pt = f.payload_type < 0 ? m_payload_type : static_cast<uint8_t>(f.payload_type & 0x7F);
        pending_write w;
        w.audio = true;
        switch (packetize_talk_frame(f.frame.data, f.frame.size, pt, m_packets, w.bytes)) {
        case talk_frame_result::empty:
            stop(false);
            return;
        case talk_frame_result::skipped:
            m_queue.pop_front();
            continue;
        case talk_frame_result::sent:
            m_sending = true;
            m_writes.push_back(std::move(w));
            write_next();
            return;
        }
    }
}

void talkback_handler::stop(bool notify)
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self, notify] { self->stop(notify); });
        return;
    }
    if (m_stopped)
        return;
    m_stopped = true;
    auto done = std::move(m_done);
    m_done.reset();
    if (notify)
        hl::strand::invoke(done, client_types::talk_failed);
    m_keepalive.cancel();
    // The stream's reader goes before the camera sees the connection close,
    // so a talk started once the camera has let go can read the channel.
    m_reader.stop();
    // Buffers handed to the connection stay with the handler until it goes.
    m_queue.clear();
    if (m_connection && m_step >= play_sent && !m_context.media_session_id.empty()) {
        end_session();
        return;
    }
    close_connection();
}

// The camera's back-channel session is ended there, as the media session
// is, so that a camera of few sessions takes the next talk at once. Best
// effort and bounded: after a write in flight, at most kTeardownWaitMs.
void talkback_handler::end_session()
{
    m_ending = true;
    if (m_writing)
        m_writes.erase(m_writes.begin() + 1, m_writes.end());
    else
        m_writes.clear();
    arm_teardown_wait();
    m_context.begin_step(); // the TEARDOWN's own answer to a stale nonce
    if (!m_writing)
        write_teardown();
}

void talkback_handler::write_teardown()
{
    if (!m_connection || m_reopening)
        return;
    if (m_peer_closes) {
        reopen(&talkback_handler::write_teardown);
        return;
    }
    m_teardown = m_context.build_backchannel_request("TEARDOWN", false);
    m_teardown_reply.expect(std::to_string(m_context.cseq));
    m_connection->send(reinterpret_cast<const uint8_t *>(m_teardown.data()), m_teardown.size(),
                       hl::strand::bind_member(shared_from_this(), &talkback_handler::on_teardown_written));
}

// The answer (on_teardown_reply), or none in time, ends the connection; a
// read already outstanding takes the first bytes after it.
void talkback_handler::on_teardown_written(boost::system::error_code ec)
{
    if (ec || !m_connection) {
        close_connection();
        return;
    }
    if (!m_reading) {
        m_received = 0;
        read_more();
    }
}

// The TEARDOWN's answer ends the connection, except a 401 with a new
// challenge (a stale nonce): the TEARDOWN goes out once more with the new
// nonce, as the media session's does, so that the camera frees its talk slot.
void talkback_handler::on_teardown_reply(std::size_t n)
{
    switch (m_teardown_reply.add(reinterpret_cast<const char *>(m_receive.data() + m_read_at), n)) {
    case helper::awaited_reply::need_more:
        read_more();
        return;
    case helper::awaited_reply::broken:
        close_connection();
        return;
    case helper::awaited_reply::found:
        break;
    }
    if (m_teardown_reply.status() == "401" && !m_teardown_answered &&
        m_context.take_challenge(m_teardown_reply.www_authenticate())) {
        m_teardown_answered = true;
        arm_teardown_wait();
        write_teardown();
        return;
    }
    close_connection();
}

void talkback_handler::arm_teardown_wait()
{
    m_teardown_timer = std::make_shared<boost::asio::steady_timer>(m_strand.context());
    m_teardown_timer->expires_after(std::chrono::milliseconds(kTeardownWaitMs));
    m_teardown_timer->async_wait(boost::asio::bind_executor(
        m_strand.native(), [self = shared_from_this()](const boost::system::error_code &ec) {
            if (!ec)
                self->close_connection();
        }));
}

void talkback_handler::close_connection()
{
    m_ending = false;
    if (m_teardown_timer)
        m_teardown_timer->cancel();
    if (m_connection)
        m_connection->stop();
    m_connection.reset();
}

std::vector<backchannel_codec> talkback_handler::backchannel_codecs() const
{
    std::lock_guard<std::mutex> lock(m_codecs_mutex);
    return m_codecs;
}

void talkback_handler::open_reader()
{
    // The talk stream of the channel, from its newest frame on.
    rapidjson::Document request;
    request.SetObject();
    auto &a = request.GetAllocator();
    rapidjson::Value id(rapidjson::kObjectType);
    id.AddMember("talkType", "cam-write", a);
    id.AddMember("channel", rapidjson::Value(static_cast<unsigned>(m_channel)), a);
    rapidjson::Value info(rapidjson::kObjectType);
    info.AddMember("reader", rapidjson::StringRef(kTalkReaderName), a);
    info.AddMember("before_time", 0, a);
    request.AddMember("type", "dualtalk", a);
    request.AddMember("id", id, a);
    request.AddMember("info", info, a);
    if (!m_reader.start(request, {kSkippedKind})) {
        // Another talk of this channel still reads the stream.
        stop(true);
        return;
    }
    m_step = talking_reader;
    read_next();
}

void talkback_handler::read_next()
{
    if (m_stopped || m_step != talking_reader)
        return;
    boost::weak_ptr<talkback_handler> weak = shared_from_this();
    m_reader.read([weak](const kv_buffer::weak_buffer &frame) {
        if (auto self = weak.lock())
            self->m_strand.post([self, frame] { self->on_read_data(frame); });
    });
}

void talkback_handler::on_read_data(const kv_buffer::weak_buffer &frame)
{
    if (m_stopped)
        return;
    // Held only while it is packetized: a slow camera never pins pool memory.
    const kv_buffer::shared_view bytes = kv_buffer::lock(frame.part1);
    if (!bytes.data) {
        read_next(); // overwritten before it was taken
        return;
    }
    pending_write w;
    w.audio = true;
    switch (packetize_talk_frame(bytes.data, bytes.size, m_payload_type, m_packets, w.bytes)) {
    case talk_frame_result::empty:
        stop(false);
        return;
    case talk_frame_result::skipped:
        read_next();
        return;
    case talk_frame_result::sent:
        m_sending = true;
        m_writes.push_back(std::move(w));
        write_next();
        return;
    }
}

} // namespace rtsp_client
} // namespace rtsp
