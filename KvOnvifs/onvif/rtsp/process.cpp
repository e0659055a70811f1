#include "process.h"

#include "kv_buffer.h"
#include "url_resolve.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace rtsp {
namespace rtsp_client {

namespace {
constexpr auto kRtcpPeriod = std::chrono::seconds(5);
constexpr uint16_t kChannelBits = 0x7F;
constexpr uint8_t kVideoFlagA = 0x02; // head byte 38
constexpr uint8_t kVideoFlagB = 0x20; // head byte 39
std::atomic<int> g_live_sessions{0};

} // namespace

process::process(const client_types::connect_param &param, report_callback report,
                 std::shared_ptr<std::atomic<bool>> cancelled)
    : m_param(param), m_ctx(param), m_handler(param), m_report(std::move(report)), m_cancelled(std::move(cancelled)),
      m_keepalive_timer(m_strand.context()), m_rtcp_timer(m_strand.context()), m_end_wait(m_strand.context()),
      m_order_wait(m_strand.context())
{
    ++g_live_sessions;
}

process::~process() { --g_live_sessions; }

int process::live_count() { return g_live_sessions.load(); }

void process::start()
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self] { self->start(); });
        return;
    }
    if (m_closed)
        return;
    m_conn = make_connection();
    m_conn->connect(m_param.host, m_param.port, hl::strand::bind_member(self, &process::on_connect), m_param.path);
}

boost::shared_ptr<connection> process::make_connection()
{
    auto self = shared_from_this();
    boost::weak_ptr<process> weak = self;
    auto on_timeout = hl::strand::bind<strand_tag>(m_strand, self, std::function<void()>([weak] {
                                                       if (auto s = weak.lock())
                                                           s->close(timeout);
                                                   }));
    auto conn = boost::make_shared<connection>(m_param.transport, on_timeout, kTickLimit);
    conn->set_credentials(m_param.user, m_param.password, !(m_param.session_flags & kFlagNoBasic));
    return conn;
}

void process::reopen()
{
    m_peer_closes = false;
    m_reopening = true;
    m_replies_on_conn = 0;
    m_conn->stop();
    m_conn = make_connection();
    m_conn->connect(m_param.host, m_param.port, hl::strand::bind_member(shared_from_this(), &process::on_reopen),
                    m_param.path);
}

void process::on_reopen(boost::system::error_code ec, bool no_endpoint)
{
    if (m_closed && !m_tearing_down)
        return;
    m_reopening = false;
    if (ec || no_endpoint) {
        if (m_tearing_down)
            finish_teardown();
        else
            close(io_error);
        return;
    }
    write_next();
}

bool process::send_again_on_new_connection(std::size_t unparsed)
{
    // Bytes of the reply (not interleaved data ahead of it) came: the server
    // answered, and closed in the middle.
    const bool reply_begun = unparsed > 0 && m_buffer[0] != '$';
    if (m_stage < 1 || m_stage > 6 || m_replies_on_conn == 0 || m_request_resent || reply_begun ||
        m_request.empty())
        return false;
    m_request_resent = true;
    m_peer_closes = true; // the request waits for the new connection
    m_kept = 0;
    const method_type kind = m_request_kind;
    auto self = shared_from_this();
    write_out(m_request, [self, kind](boost::system::error_code ec) { self->on_send_request(kind, false, ec); });
    return true;
}

void process::stop() { close(stopped); }

void process::close(error_type error)
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self, error] { self->close(error); });
        return;
    }
    if (m_closed)
        return;
    m_closed = true;
    note_left_session(); // before the owner hears of the end
    if (error <= buffer_overflow) {
        hl::strand::invoke(m_report, error);
        if (error == unauthorized)
            hl::strand::invoke(m_param.state_callback, client_types::auth_failed);
        else if (!(error == stream_error && (m_param.session_flags & kFlagQuickRetry)))
            hl::strand::invoke(m_param.state_callback, client_types::disconnected);
        if (m_talk_only && m_talk_param.talk_status_callback)
            m_talk_param.talk_status_callback(error == unauthorized ? client_types::talk_auth_failed
                                                                    : client_types::talk_ended);
    } else if (error == redirected) {
        hl::strand::invoke(m_report, error); // the owner follows it; the caller sees nothing
    }
    if (m_conn) {
        // A session the server set up is ended there too, so that a camera
        // with a session limit takes the next one at once: only dropping the
        // connection leaves the session counted until its time-out, and a
        // reconnect (or another stream) is refused until then.
        if (!m_ctx.media_session_id.empty()) {
            send_teardown(error != timeout);
        } else {
            m_conn->stop();
            m_conn.reset();
            // A stopped connection completes no write: the queued ones, whose
            // completions hold this session, are dropped with it.
            m_outbox.clear();
            m_writing = false;
        }
    }
    if (m_talk)
        m_talk->stop(false); // kept until the session goes
    m_keepalive_timer.cancel();
    m_rtcp_timer.cancel();
    m_end_wait.timer.cancel();
    m_order_wait.timer.cancel();
    m_report.reset();
    m_param.state_callback.reset();
    m_param.stream_callback.reset();
    m_param.frame_callback = nullptr;
    m_param.talk_frame_callback = nullptr;
}

void process::note_left_session()
{
    m_left->set(m_ctx.media_session_id.empty() ? m_ctx.stale_session_id : m_ctx.media_session_id);
}

void process::set_server_facts(std::shared_ptr<server_facts> facts)
{
    m_facts = std::move(facts);
    m_ctx.prefer_rfc_urls(m_facts && m_facts->rfc_track_urls.load());
}

void process::set_talk_param(const client_types::connect_param_talk &talk)
{
    m_talk_param = talk;
    m_talk_only = true;
}

void process::talk_start(const talk_callback &done)
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self, done] { self->talk_start(done); });
        return;
    }
    if (m_closed) {
        // Nothing would stop a handler started now.
        hl::strand::invoke(done, client_types::talk_failed);
        return;
    }
    if (m_talk)
        m_talk->stop(false);
    m_talk = boost::make_shared<talkback_handler>(m_param.channel, m_param.stream_index, m_param, done);
    if (m_talk_only) {
        m_talk->set_caller_fed(true);
        m_talk->set_payload_type(static_cast<uint8_t>(m_talk_param.talk_option & 0x7F));
    }
    m_talk->start();
}

void process::talk_send(const hl::shared_buffer &frame, int payload_type)
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self, frame, payload_type] { self->talk_send(frame, payload_type); });
        return;
    }
    if (m_talk)
        m_talk->send(frame, payload_type);
}

void process::talk_stop()
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self] { self->talk_stop(); });
        return;
    }
    if (m_talk) {
        m_talk->stop(false);
        m_talk.reset();
    }
}

void process::on_talkonly_ret(client_types::talkback_result_type result)
{
    if (m_closed)
        return;
    if (result == client_types::talk_ready) {
        if (m_talk_param.talk_formats_callback && m_talk)
            m_talk_param.talk_formats_callback(m_talk->backchannel_codecs());
        if (m_talk_param.talk_status_callback)
            m_talk_param.talk_status_callback(client_types::talk_running);
    } else if (result == client_types::talk_failed || result == client_types::talk_send_failed) {
        close(io_error);
    }
}

void process::on_connect(boost::system::error_code ec, bool no_endpoint)
{
    if (m_closed)
        return;
    if (ec || no_endpoint) {
        close(io_error);
        return;
    }
    m_buffer.assign(kInitialBuffer, 0);
    m_stage = 1;
    m_replies_on_conn = 0;
    m_ctx.begin_step();
    send_request(options, false);
}

void process::send_request(method_type kind, bool with_auth)
{
    if (m_closed)
        return;
    std::string text = m_ctx.build_request(kind, with_auth);
    if (text.empty()) {
        close(send_failed);
        return;
    }
    m_pending = kind;
    m_request = text;
    m_request_kind = kind;
    m_request_resent = false;
    auto self = shared_from_this();
    write_out(std::move(text), [self, kind](boost::system::error_code ec) { self->on_send_request(kind, false, ec); });
}

void process::write_out(std::string bytes, std::function<void(boost::system::error_code)> done)
{
    m_outbox.push_back({std::make_shared<const std::string>(std::move(bytes)), std::move(done)});
    write_next();
}

// One write at a time: a keep-alive, an answer to the server and a report
// must not interleave their bytes on the connection.
void process::write_next()
{
    if (m_writing || m_reopening || m_outbox.empty() || !m_conn || (m_closed && !m_tearing_down))
        return;
    if (m_peer_closes) {
        reopen();
        return;
    }
    m_writing = true;
    const std::shared_ptr<const std::string> bytes = m_outbox.front().bytes;
    auto self = shared_from_this();
    m_conn->send(reinterpret_cast<const uint8_t *>(bytes->data()), bytes->size(),
                 hl::strand::bind<strand_tag>(m_strand, self, std::function<void(boost::system::error_code)>(
                                                                  [self, bytes](boost::system::error_code ec) {
                                                                      self->m_writing = false;
                                                                      if (self->m_outbox.empty())
                                                                          return;
                                                                      pending_write w =
                                                                          std::move(self->m_outbox.front());
                                                                      self->m_outbox.pop_front();
                                                                      if (w.done)
                                                                          w.done(ec);
                                                                      self->write_next();
                                                                  })));
}

// Best effort and bounded: the TEARDOWN goes out after a write in progress,
// its answer is awaited at most kTeardownWaitMs, and nothing waits for it.
void process::send_teardown(bool await_answer)
{
    m_tearing_down = true;
    if (m_writing)
        m_outbox.erase(m_outbox.begin() + 1, m_outbox.end());
    else
        m_outbox.clear();
    m_teardown_timer = std::make_shared<boost::asio::steady_timer>(m_strand.context());
    m_ctx.begin_step(); // the TEARDOWN's own answer to a stale nonce
    write_teardown(await_answer);
}

void process::write_teardown(bool await_answer)
{
    auto self = shared_from_this();
    m_teardown_timer->expires_after(std::chrono::milliseconds(await_answer ? kTeardownWaitMs : kTeardownWriteMs));
    m_teardown_timer->async_wait(boost::asio::bind_executor(m_strand.native(), [self](const boost::system::error_code &ec) {
        if (!ec)
            self->finish_teardown();
    }));
    m_teardown_sent = false;
    std::string request = m_ctx.build_request(teardown, false);
    m_teardown_reply.expect(std::to_string(m_ctx.cseq));
    write_out(std::move(request), [self, await_answer](boost::system::error_code ec) {
        if (!self->m_tearing_down)
            return;
        if (ec) {
            self->finish_teardown();
            return;
        }
        if (!await_answer) {
            // A server gone silent: its answer is not awaited, yet the
            // request reached an open connection, so the next session does
            // not name this id again (it would only earn a 454).
            self->forget_session();
            self->finish_teardown();
            return;
        }
        self->m_teardown_sent = true;
        self->drain_after_teardown();
    });
}

void process::drain_after_teardown()
{
    if (!m_tearing_down || m_receiving || !m_conn || m_buffer.empty())
        return;
    start_receive(0);
}

void process::on_drain(boost::system::error_code ec, std::size_t offset, std::size_t bytes)
{
    if (ec) {
        finish_teardown();
        return;
    }
    if (m_teardown_sent && read_teardown_reply(offset, bytes))
        return;
    drain_after_teardown();
}

// The replies read after the TEARDOWN: its own ends the teardown, except a
// 401 with a new challenge (a stale nonce), answered once with the new nonce
// so that the server ends the session now. True when the drain is over or
// the TEARDOWN went out again.
bool process::read_teardown_reply(std::size_t offset, std::size_t bytes)
{
    switch (m_teardown_reply.add(reinterpret_cast<const char *>(m_buffer.data() + offset), bytes)) {
    case helper::awaited_reply::need_more:
        return false;
    case helper::awaited_reply::broken:
        finish_teardown();
        return true;
    case helper::awaited_reply::found:
        break;
    }
    const std::string status = m_teardown_reply.status();
    if (status == "401" && !m_teardown_answered && m_ctx.take_challenge(m_teardown_reply.www_authenticate())) {
        m_teardown_answered = true;
        write_teardown(true);
        return true;
    }
    // Ended, or already unknown there: no later session names it again.
    if (helper::status_is_success(status) || status == "454")
        forget_session();
    finish_teardown();
    return true;
}

// The server holds no session of this one any more.
void process::forget_session()
{
    m_ctx.media_session_id.clear();
    note_left_session();
}

void process::finish_teardown()
{
    if (!m_tearing_down)
        return;
    m_tearing_down = false;
    if (m_teardown_timer)
        m_teardown_timer->cancel();
    if (m_conn) {
        m_conn->stop();
        m_conn.reset();
    }
    m_outbox.clear();
}

void process::on_send_request(method_type kind, bool flag, boost::system::error_code ec)
{
    if (m_closed)
        return;
    if (ec) {
        // A server that closed the connection after its last reply, without
        // saying so, takes the request on a new one.
        if (kind == m_request_kind && send_again_on_new_connection(0))
            return;
        close(send_failed);
        return;
    }
    switch (kind) {
    case play:
        m_stage = 6; // the PLAY reply comes first, then the stream
        start_receive(take_kept());
        return;
    case get_parameter:
    case set_parameter:
        ++m_keepalive_count;
        return;
    case rtcp_report:
        ++m_keepalive_count;
        if (flag && m_param.with_audio && m_ctx.description.audio_present)
            send_rtcp_report(false);
        else
            arm_rtcp_timer();
        return;
    default:
        start_receive(take_kept());
        return;
    }
}

std::size_t process::take_kept()
{
    const std::size_t kept = m_kept;
    m_kept = 0;
    return kept;
}

void process::start_receive(std::size_t offset)
{
    if (m_closed && !m_tearing_down)
        return;
    if (m_tearing_down)
        offset = 0; // bytes after the TEARDOWN are only looked at for its answer
    if (offset == m_buffer.size()) {
        // A reply is small: one that fills the buffer is refused. Media sent
        // ahead of the PLAY reply may fill it, and is given room as a stream is.
        if (m_stage < 6 || (m_stage == 6 && m_lead == 0)) {
            close(request_refused);
            return;
        }
        if (m_buffer.size() >= kMaxBuffer) {
            close(buffer_overflow);
            return;
        }
        m_buffer.resize(m_buffer.size() > kGrowStep ? kMaxBuffer : m_buffer.size() * 2);
        m_grown = true;
    } else if (m_shrink_to != 0 && offset < kInitialBuffer) {
        // A grown buffer goes back to its first size once the bytes kept fit;
        // what is received and handed on is the same whatever its size.
        m_buffer.resize(kInitialBuffer);
        m_buffer.shrink_to_fit();
        m_shrink_to = 0;
    }
    auto self = shared_from_this();
    m_receiving = true;
    m_receive_offset = offset;
    m_conn->receive(m_buffer.data() + offset, m_buffer.size() - offset,
                    hl::strand::bind<strand_tag>(
                        m_strand, self,
                        std::function<void(boost::system::error_code, std::size_t)>(
                            [self, offset](boost::system::error_code ec, std::size_t n) { self->on_recv(offset, ec, n); })));
}

void process::on_recv(std::size_t offset, boost::system::error_code ec, std::size_t bytes)
{
    m_receiving = false;
    if (m_closed) {
        if (m_tearing_down)
            on_drain(ec, offset, bytes);
        return;
    }
    if (ec) {
        // A server that closes the connection after a reply without saying
        // so ("Connection: close") finds the next request on the closed
        // connection: a close seen before the request's reply is the same
        // reason for a new connection as the header.
        if (send_again_on_new_connection(offset))
            return;
        // A PLAY reply that said the connection closes, and it closed before
        // any media came: the session is refused, and its TEARDOWN goes on a
        // new connection (no read is left on this one).
        if (m_connected_by_media) {
            m_peer_closes = true;
            close(request_refused);
            return;
        }
        close(io_error);
        return;
    }
    std::size_t total = offset + bytes;
    m_bytes_received += bytes;
    if (m_stage > 6) {
        run_stream(total);
        return;
    }
    // Interleaved units may come ahead of any reply (an RTCP BYE of a session
    // just torn down, media started before PLAY is answered). Before PLAY
    // they belong to no stream and are dropped; ahead of the PLAY reply they
    // stay in front of it for the stream parser.
    bool partial = false;
    std::size_t lead = helper::leading_units(m_buffer.data(), total, partial);
    if (lead > 0 && m_stage < 6) {
        std::memmove(m_buffer.data(), m_buffer.data() + lead, total - lead);
        total -= lead;
        lead = 0;
    }
    m_lead = lead;
    if (partial || lead == total) {
        start_receive(total);
        return;
    }
    const char *text = reinterpret_cast<const char *>(m_buffer.data()) + lead;
    switch (helper::frame_reply(text, total - lead, m_buffer.size() - lead)) {
    case helper::reply_framing::too_large:
        if (lead > 0 && total == m_buffer.size()) {
            start_receive(total); // the media ahead of it filled the buffer
            return;
        }
        close(request_refused);
        return;
    case helper::reply_framing::not_rtsp:
        close(bad_reply);
        return;
    case helper::reply_framing::need_more:
        start_receive(total);
        return;
    case helper::reply_framing::complete:
        break;
    }
    const std::size_t head = helper::head_length(text, total - lead);
    const std::size_t used = std::min(total - lead, head + helper::content_length(text, head, m_buffer.size()));
    if (m_ctx.parse_reply(text, used) < 0) {
        close(bad_reply);
        return;
    }
    if (!m_ctx.cseq_matches()) {
        close(reply_mismatch);
        return;
    }
    // A busy camera's wait, for the owner's next try (see client_impl).
    m_retry_after_s = m_ctx.retry_after_s();
    m_peer_closes = m_ctx.reply_closes_connection();
    ++m_replies_on_conn;
    m_request_resent = false;
    if (m_stage == 6) {
        on_play_reply(lead, lead + used, total);
        return;
    }
    keep_after_reply(used, total);
    on_reply();
}

// What follows a reply in the same read is kept for the next one when it is
// interleaved data (a unit may end in the next read); anything else is no
// reply of a request yet sent and goes.
void process::keep_after_reply(std::size_t used, std::size_t total)
{
    m_kept = 0;
    if (used < total && m_buffer[used] == '$' && !m_peer_closes) {
        m_kept = total - used;
        std::memmove(m_buffer.data(), m_buffer.data() + used, m_kept);
    }
}

// PLAY must be accepted before the session counts as connected; the stream
// bytes that came before (lead) and behind the reply are kept for the parser.
void process::on_play_reply(std::size_t lead, std::size_t used, std::size_t total)
{
    if (m_ctx.drop_refused_replay()) {
        m_stage = 5;
        send_request(play, false);
        return;
    }
    const int v = m_ctx.check_play_reply();
    if (v == 2) {
        if (m_ctx.challenge_renewed()) {
            m_stage = 5;
            send_request(play, true);
        } else {
            close(m_ctx.stale_to_the_end() ? request_refused : unauthorized);
        }
        return;
    }
    if (v != 0) {
        close(request_refused);
        return;
    }
    if (m_peer_closes) {
        // The header alone refuses nothing: a server may say so and stream
        // on. The media is interleaved on this connection (the only
        // transport here): the session waits for it there, and is refused
        // when the connection really closes first (its TEARDOWN then goes on
        // a new connection), or ends by the silence watch when nothing comes.
        // A talk-only session sends its talk there, and waits for nothing.
        m_peer_closes = false;
        m_connected_by_media = !m_talk_only;
    }
    const std::size_t rest = total - used;
    std::memmove(m_buffer.data() + lead, m_buffer.data() + used, rest);
    m_stage = 7;
    on_streaming_started();
    if (m_closed)
        return;
    run_stream(lead + rest);
}

void process::on_redirect(const std::string &location)
{
    const std::string target = resolve_url(m_ctx.session_url, location);
    url_parts u;
    // Plain RTSP only: this client has no TLS transport for an rtsps target,
    // and any other scheme is no stream at all.
    if (!split_url(target, u) || u.scheme != "rtsp") {
        close(request_refused);
        return;
    }
    m_redirect = target;
    close(redirected);
}

// A reply's verdict other than 0: a challenge is answered with the same
// request, or ends the session as unauthorized when it cannot be (as
// refused, to be tried again, when only the step's time for stale nonces
// ran out); any other failure ends it as refused. True when the reply was
// dealt with so.
bool process::answer_failure(int verdict)
{
    if (verdict == 2) {
        if (m_ctx.challenge_renewed())
            send_request(m_pending, true);
        else
            close(m_ctx.stale_to_the_end() ? request_refused : unauthorized);
        return true;
    }
    if (verdict != 0) {
        close(request_refused);
        return true;
    }
    return false;
}

void process::on_reply()
{
    // A camera that moved its stream names the new URL in a 3xx to OPTIONS
    // or DESCRIBE; taken as a refusal, the old URL was asked for ever.
    std::string location;
    if ((m_pending == options || m_pending == describe) && m_ctx.redirect_location(location)) {
        on_redirect(location);
        return;
    }
    switch (m_pending) {
    case options: {
        if (answer_failure(m_ctx.check_options_reply()))
            return;
        m_stage = 2;
        m_ctx.begin_step();
        send_request(describe, false);
        return;
    }
    case describe: {
        const int r = m_ctx.check_describe_reply();
        if (m_describe_repeated && r != 0) {
            close(request_refused);
            return;
        }
        if (r == 2) {
            if (m_ctx.challenge_renewed())
                send_request(describe, true);
            else
                close(m_ctx.stale_to_the_end() ? request_refused : unauthorized);
            return;
        }
        if (r == 3) {
            m_describe_repeated = true;
            send_request(describe, false);
            return;
        }
        if (r != 0) {
            close(request_refused);
            return;
        }
        m_stage = 3;
        m_ctx.begin_step();
        if (m_talk_only) {
            after_setup(); // a talk-only session plays the audio track alone
            return;
        }
        // A server that kept the session of a connection it closed counts it
        // against its limit until it times out: it is ended first.
        if (!m_ctx.stale_session_id.empty()) {
            send_request(teardown, false);
            return;
        }
        send_request(setup_video, false);
        return;
    }
    case teardown:
        // Whatever the answer (the session may be gone already), SETUP follows.
        m_ctx.stale_session_id.clear();
        m_ctx.begin_step();
        send_request(setup_video, false);
        return;
    case setup_video:
    case setup_audio: {
        const bool first = m_pending == setup_video;
        if (m_ctx.drop_refused_replay()) {
            send_request(m_pending, false);
            return;
        }
        // A server that matches URLs to the byte knows a track of a Content-Base
        // without its trailing '/' by one reading only: the other is tried once.
        if (m_ctx.status_code() == "404" && m_ctx.use_other_url_form()) {
            send_request(m_pending, false);
            return;
        }
        // A stale nonce (or a first challenge here) is answered at once.
        if (answer_failure(m_ctx.check_setup_reply(first)))
            return;
        if (m_facts && m_ctx.url_forms_differ())
            m_facts->rfc_track_urls = m_ctx.rfc_url_form(); // the reading the server took
        m_ctx.begin_step();
        if (first) {
            m_stage = 4;
            after_setup();
        } else {
            m_stage = 5;
            send_request(play, false);
        }
        return;
    }
    default:
        close(reply_mismatch);
        return;
    }
}

void process::after_setup()
{
    if (m_param.with_audio && m_ctx.description.audio_present && m_pending != setup_audio) {
        send_request(setup_audio, false);
        return;
    }
    m_stage = 5;
    send_request(play, false);
}

void process::on_streaming_started()
{
    // Receiver reports keep a server alive that watches RTCP; one that
    // ignores RTCP dropped the session at its time-out when it got reports
    // only, so the RTSP keep-alive always goes on beside them.
    if (m_param.rtcp_keepalive != 0)
        arm_rtcp_timer();
    setup_heart_timer(true);
    // Bytes of packets the stream skips (another source, another payload
    // type) keep no session alive: a camera that sends only those is
    // silent, and the session ends by its silence watch.
    if (m_conn)
        m_conn->count_life_by_owner();
    m_stage = 8;
    if (!m_connected_by_media)
        hl::strand::invoke(m_param.state_callback, client_types::connected);
    if (m_talk_only)
        talk_start(hl::strand::bind_member(shared_from_this(), &process::on_talkonly_ret));
    m_handler.configure(m_ctx);
}

void process::run_stream(std::size_t total)
{
    std::size_t view = total;
    for (;;) {
        if (m_closed)
            return;
        const int r = m_handler.parse(m_buffer.data(), view, m_frame, m_frame_taken, m_facts_pending);
        if (m_handler.units_accepted != m_units_seen && m_conn) {
            m_units_seen = m_handler.units_accepted;
            m_conn->note_life();
            if (m_connected_by_media) {
                m_connected_by_media = false;
                hl::strand::invoke(m_param.state_callback, client_types::connected);
                if (m_closed)
                    return;
            }
        }
        if (!m_handler.server_replies.empty()) {
            answer_server_replies();
            if (m_closed)
                return;
        }
        if (!m_handler.server_requests.empty()) {
            answer_server_requests();
            if (m_closed)
                return;
        }
        count_figures();
        if (r < 0) {
            close(stream_error);
            return;
        }
        if (m_frame.empty()) {
            m_frame_taken = false;
            start_receive(static_cast<std::size_t>(r));
            arm_waits();
            return;
        }
        // A wait begins when its packet came: a frame handed over meanwhile
        // (a sound frame read with it, a slow frame callback) does not
        // lengthen it.
        arm_waits();
        deliver_frame(view);
    }
}

// A picture's last packet that waits for the next video packet is taken
// when the stream's bound on the wait has passed (see
// stream_handler::picture_end_wait_us): a camera that sends nothing after a
// picture (its first one, a still scene at a low rate, a pause) would
// otherwise hold it back until it sends again, or until the silence watch
// ends the session. Packets kept in a reorder window after a gap in the
// sequence are taken the same way when the bound on their wait for the
// missing one has passed (stream_handler::order_wait_us): a pause right
// after a gap held them until the window filled.
void process::arm_waits()
{
    arm_wait(picture_end);
    arm_wait(sequence_gap);
}

process::bounded_wait &process::wait_of(wait_kind kind) { return kind == picture_end ? m_end_wait : m_order_wait; }

bool process::handler_waits(wait_kind kind, uint32_t serial) const
{
    return kind == picture_end ? m_handler.video_waits() && m_handler.video_wait_serial() == serial
                               : m_handler.order_waits() && m_handler.order_wait_serial() == serial;
}

void process::arm_wait(wait_kind kind)
{
    const uint32_t serial = kind == picture_end ? m_handler.video_wait_serial() : m_handler.order_wait_serial();
    if (m_closed || !handler_waits(kind, serial))
        return;
    bounded_wait &w = wait_of(kind);
    if (w.armed && w.serial == serial)
        return; // packets that came meanwhile do not lengthen the wait
    w.armed = true;
    w.serial = serial;
    auto self = shared_from_this();
    const int64_t bound_us = kind == picture_end ? m_handler.picture_end_wait_us() : m_handler.order_wait_us();
    if (m_figures && kind == picture_end)
        m_figures->wait_bound_us = static_cast<uint64_t>(bound_us);
    w.timer.expires_after(std::chrono::microseconds(bound_us));
    w.timer.async_wait(
        boost::asio::bind_executor(m_strand.native(), [self, kind, serial](const boost::system::error_code &ec) {
            if (!ec)
                self->on_wait(kind, serial);
        }));
}

void process::on_wait(wait_kind kind, uint32_t serial)
{
    bounded_wait &w = wait_of(kind);
    if (serial != w.serial)
        return; // a later wait has its own time
    w.armed = false;
    if (m_closed || !m_receiving || !handler_waits(kind, serial) || !m_conn)
        return;
    // Bytes that came before the bound passed but have not been parsed (a
    // session that was not run meanwhile, on a busy machine) may be what
    // was waited for: the wait ends only where nothing came.
    auto self = shared_from_this();
    m_conn->ask_unread(hl::strand::bind<strand_tag>(
        m_strand, self, std::function<void(bool)>([self, kind, serial](bool unread) {
            if (unread) {
                self->arm_wait(kind); // the read under way ends this wait or parses into another one
                return;
            }
            self->end_wait(kind, serial);
        })));
}

void process::end_wait(wait_kind kind, uint32_t serial)
{
    // Only while a read is pending: the bytes before its offset are the ones parsed.
    if (m_closed || !m_receiving || !handler_waits(kind, serial) || wait_of(kind).armed)
        return;
    for (;;) {
        const int r = kind == picture_end ? m_handler.take_waiting_video(m_buffer.data(), m_receive_offset, m_frame,
                                                                          m_facts_pending, m_frame_taken)
                                          : m_handler.take_past_gaps(m_buffer.data(), m_receive_offset, m_frame,
                                                                     m_facts_pending, m_frame_taken);
        count_figures();
        if (r < 0) {
            close(stream_error);
            return;
        }
        if (m_frame.empty())
            break;
        deliver_frame(m_receive_offset);
        if (m_closed)
            return;
    }
    m_frame_taken = false;
    if (m_figures && kind == sequence_gap)
        ++m_figures->order_waits_ended;
    arm_waits(); // what was taken may wait anew (a picture after the gap whose end only the next packet tells)
}

void process::deliver_frame(std::size_t view)
{
    if (m_facts_pending && m_param.stream_callback) {
        client_types::stream_param facts;
        facts.kind = 0;
        facts.width = m_handler.width;
        facts.height = m_handler.height;
        facts.encoding_name = m_ctx.description.video_encoding;
        facts.packets_lost = m_handler.packets_lost;
        facts.frames_dropped = m_handler.frames_dropped;
        hl::strand::invoke(m_param.stream_callback, facts);
        m_facts_pending = false;
    }
    hand_off();
    if (m_grown) {
        m_shrink_to = view;
        m_grown = false;
    }
    m_frame_taken = true;
    m_frame.clear();
    ++m_frames_delivered;
    if (m_figures)
        ++m_figures->frames_delivered;
}

void process::count_figures()
{
    if (!m_figures)
        return;
    m_figures->packets_lost += m_handler.packets_lost - m_lost_seen;
    m_figures->packets_late += m_handler.packets_late - m_late_seen;
    m_figures->frames_dropped += m_handler.frames_dropped - m_dropped_seen;
    m_lost_seen = m_handler.packets_lost;
    m_late_seen = m_handler.packets_late;
    m_dropped_seen = m_handler.frames_dropped;
    m_figures->frames_by_wait += m_handler.frames_by_wait - m_by_wait_seen;
    m_by_wait_seen = m_handler.frames_by_wait;
}

void process::hand_off()
{
    if (m_cancelled && m_cancelled->load())
        return; // the owner closed from a callback: nothing more reaches the caller
    uint8_t *head = m_handler.frame_head();
    const uint16_t field = static_cast<uint16_t>((head[6] | (head[7] << 8)) & ~kChannelBits) |
                           (m_param.channel & kChannelBits);
    head[6] = static_cast<uint8_t>(field & 0xFF);
    head[7] = static_cast<uint8_t>(field >> 8);
    if (head[4] == 'A') {
        if (m_talk) {
            if (m_param.talk_frame_callback)
                m_param.talk_frame_callback(m_frame);
            else if (m_param.talk_writer)
                m_param.talk_writer->write(m_frame.data(), m_frame.size());
        }
        if (m_talk_only && m_talk_param.talk_audio_callback)
            m_talk_param.talk_audio_callback(m_frame);
        if (!m_audio_announced && m_param.stream_callback) {
            client_types::stream_param facts;
            facts.kind = 1;
            facts.has_audio = true;
            hl::strand::invoke(m_param.stream_callback, facts);
            m_audio_announced = true;
        }
    } else {
        head[36] = m_param.frame_rate;
        const uint16_t w = static_cast<uint16_t>(head[32] | (head[33] << 8));
        const uint16_t h = static_cast<uint16_t>(head[34] | (head[35] << 8));
        if (m_param.video_flag_b || w == h)
            head[39] |= kVideoFlagB;
        if (m_param.video_flag_a)
            head[38] |= kVideoFlagA;
    }
    if (m_param.frame_callback)
        m_param.frame_callback(m_frame);
    else if (m_param.main_writer)
        m_param.main_writer->write(m_frame.data(), m_frame.size());
}

void process::setup_heart_timer(bool first)
{
    if (m_closed)
        return;
    if (!first) {
        m_ctx.begin_step();
        // Fault change: a server that lists neither parameter method got no
        // keep-alive at all, and one that holds a session only for its
        // time-out dropped it every minute, losing seconds of video each
        // time. OPTIONS naming the session keeps it (RFC 2326 12.37).
        const uint32_t m = m_ctx.keepalive_method;
        send_keepalive(m == 0 ? set_parameter : m == 1 ? get_parameter : options);
    }
    const uint64_t period = keepalive_period_ms(m_ctx.session_timeout_s);
    auto self = shared_from_this();
    m_keepalive_timer.expires_after(std::chrono::milliseconds(period));
    m_keepalive_timer.async_wait(boost::asio::bind_executor(
        m_strand.native(), [self](const boost::system::error_code &) { self->setup_heart_timer(false); }));
}

void process::send_keepalive(method_type kind)
{
    m_keepalive_kind = kind;
    std::string text = m_ctx.build_request(kind, false);
    m_keepalive_cseq = std::to_string(m_ctx.cseq);
    auto self = shared_from_this();
    write_out(std::move(text), [self](boost::system::error_code ec) {
        if (self->m_closed)
            return;
        if (ec) {
            self->close(send_failed);
            return;
        }
        ++self->m_keepalive_count;
    });
}

// Replies to keep-alives arrive between packets. A 401 to one (a nonce the
// server now calls stale) is answered at once with the new nonce, so that
// the session does not expire. A challenge that is not new gets no second
// answer; the stream goes on as long as the server sends it. A 454 says the
// server has forgotten the session: no more media will come on it, and its
// answers to keep-alives close together would keep the silence check from
// ever ending it, so it ends (without a TEARDOWN of an id the server no
// longer knows) and the owner starts a new one.
void process::answer_server_replies()
{
    std::vector<stream_handler::server_reply> replies;
    replies.swap(m_handler.server_replies);
    for (const auto &r : replies) {
        if (m_closed)
            return;
        if (r.cseq != m_keepalive_cseq || m_keepalive_cseq.empty())
            continue;
        if (r.status == "454") {
            m_ctx.media_session_id.clear();
            close(request_refused);
            return;
        }
        if (r.status != "401")
            continue;
        m_keepalive_cseq.clear();
        if (m_ctx.take_challenge(r.www_authenticate))
            send_keepalive(m_keepalive_kind);
    }
}

void process::arm_rtcp_timer()
{
    if (m_closed)
        return;
    auto self = shared_from_this();
    m_rtcp_timer.expires_after(kRtcpPeriod);
    m_rtcp_timer.async_wait(boost::asio::bind_executor(m_strand.native(), [self](const boost::system::error_code &) {
        if (!self->m_closed)
            self->send_rtcp_report(true);
    }));
}

void process::send_rtcp_report(bool first_track)
{
    if (m_closed || !m_conn)
        return;
    m_handler.build_rtcp_rr_pack(m_rtcp_buffer, first_track);
    auto self = shared_from_this();
    write_out(std::string(m_rtcp_buffer.begin(), m_rtcp_buffer.end()),
              [self, first_track](boost::system::error_code ec) {
                  self->on_send_request(rtcp_report, first_track, ec);
              });
}

void process::answer_server_requests()
{
    std::vector<stream_handler::server_request> requests;
    requests.swap(m_handler.server_requests);
    std::string redirect_to;
    auto self = shared_from_this();
    for (const auto &r : requests) {
        // Every request is answered: a server that gets no answer ends the
        // session. A REDIRECT is followed as a redirect: answered 501 and
        // ignored, the camera that moved its stream was never played again.
        const bool known = r.method == "OPTIONS" || r.method == "GET_PARAMETER" || r.method == "SET_PARAMETER" ||
                           r.method == "REDIRECT";
        std::string cseq = r.cseq;
        cseq.erase(std::remove_if(cseq.begin(), cseq.end(), [](char c) { return c < '0' || c > '9'; }), cseq.end());
        std::string text = std::string("RTSP/1.0 ") + (known ? "200 OK" : "501 Not Implemented") +
                           "\r\nCSeq: " + cseq + "\r\n";
        if (!m_ctx.media_session_id.empty())
            text += "Session: " + m_ctx.media_session_id + "\r\n";
        if (r.method == "OPTIONS")
            text += "Public: OPTIONS, GET_PARAMETER, SET_PARAMETER, REDIRECT\r\n";
        text += "\r\n";
        write_out(std::move(text), [self](boost::system::error_code ec) {
            if (!self->m_closed && ec)
                self->close(send_failed);
        });
        if (r.method == "REDIRECT" && !r.location.empty())
            redirect_to = r.location;
    }
    if (!redirect_to.empty())
        on_redirect(redirect_to);
}

} // namespace rtsp_client
} // namespace rtsp
