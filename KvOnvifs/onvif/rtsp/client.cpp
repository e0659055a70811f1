#include "client.h"

#include "process.h"
#include "url_resolve.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace rtsp {
namespace rtsp_client {

namespace {
constexpr char kDefaultPort[] = "554";

bool same_host(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}
} // namespace

client_impl::client_impl(std::shared_ptr<std::atomic<bool>> cancelled)
    : m_timer(m_strand.context()), m_cancelled(std::move(cancelled))
{
}

void client_impl::connect(const client_types::connect_param &param)
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self, param] { self->connect(param); });
        return;
    }
    if (m_closed)
        return;
    m_param = param;
    start_process();
}

void client_impl::connect_talkonly(const client_types::connect_param &param,
                                   const client_types::connect_param_talk &talk)
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self, param, talk] { self->connect_talkonly(param, talk); });
        return;
    }
    if (m_closed)
        return;
    m_talk_only = true;
    m_talk = talk;
    m_param = param;
    start_process();
}

void client_impl::talk_start(const hl::strand::callback<void(client_types::talkback_result_type)> &done)
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self, done] { self->talk_start(done); });
        return;
    }
    if (m_process)
        m_process->talk_start(done);
    else
        hl::strand::invoke(done, client_types::talk_failed);
}

void client_impl::talk_send(const hl::shared_buffer &frame, int payload_type)
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self, frame, payload_type] { self->talk_send(frame, payload_type); });
        return;
    }
    if (m_process)
        m_process->talk_send(frame, payload_type);
}

void client_impl::talk_stop()
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self] { self->talk_stop(); });
        return;
    }
    if (m_process)
        m_process->talk_stop();
}

void client_impl::start_process()
{
    auto self = shared_from_this();
    m_process = boost::make_shared<process>(m_param, hl::strand::bind_member(self, &client_impl::on_report),
                                            m_cancelled);
    if (m_talk_only)
        m_process->set_talk_param(m_talk);
    // Read now, not at the report: the ended session's TEARDOWN may have
    // been answered since.
    const std::string left = m_left_session ? m_left_session->get() : std::string();
    if (!left.empty() && same_host(m_left_host, m_param.host) && m_left_port == m_param.port)
        m_process->set_stale_session(left);
    m_left_session.reset();
    m_process->set_figures(m_figures);
    m_process->set_server_facts(m_facts);
    ++m_sessions;
    m_process->start();
}

void client_impl::close()
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self] { self->close(); });
        return;
    }
    if (m_closed)
        return;
    m_closed = true;
    m_closed_flag = true;
    if (m_process) {
        m_process->stop();
        m_process.reset();
    }
    m_timer.cancel();
}

void client_impl::on_report(error_type error)
{
    if (m_closed)
        return;
    if (error == unauthorized || error == stopped || m_talk_only) {
        close();
        return;
    }
    int delay = (error == stream_error && (m_param.session_flags & kFlagQuickRetry)) ? kQuickRetryDelayS
                                                                                     : kRetryDelayS;
    std::string target;
    if (m_process) {
        // A busy server's Retry-After sets the wait (the session capped it):
        // asked again after 5 s, a camera that said 30 refused every try.
        if (const uint32_t asked = m_process->retry_after_s())
            delay = static_cast<int>(asked);
        if (error == redirected)
            target = m_process->redirect_target();
        // A server that closed the connection may keep the session all the same.
        m_left_session = m_process->session_left_behind();
        m_left_host = m_param.host;
        m_left_port = m_param.port;
        m_process->stop();
        m_process.reset();
    }
    // A camera that moved its stream answers with its new URL; taken as a
    // failure and retried at the old URL, it was never played again.
    if (error == redirected) {
        if (follow_redirect(target)) {
            start_process();
            return;
        }
        // Too many hops: a failure like any other, tried again from the first URL.
        hl::strand::invoke(m_param.state_callback, client_types::disconnected);
    }
    // A failed HTTP tunnel is tried again, this time and every later one, as
    // plain RTSP on the RTSP port: the port the URL named is the tunnel's
    // HTTP port, on which a camera rarely also serves plain RTSP. A failed
    // HTTPS tunnel (a refused certificate included) is tried again over
    // HTTPS on its own port: falling back to plain RTSP would send the
    // credentials, and the stream, in clear.
    if (m_redirects > 0) {
        m_param = m_origin;
        m_redirects = 0;
    }
    if (m_param.transport == 1) {
        m_param.transport = 0;
        m_param.port = kDefaultPort;
    }
    m_retry_delay_s = delay;
    auto self = shared_from_this();
    m_timer.expires_after(std::chrono::seconds(delay));
    m_timer.async_wait(boost::asio::bind_executor(
        m_strand.native(), [self](const boost::system::error_code &ec) { self->on_timer(ec); }));
}

bool client_impl::follow_redirect(const std::string &target)
{
    url_parts u;
    if (m_redirects >= kMaxRedirects || !split_url(target, u))
        return false;
    if (m_redirects++ == 0)
        m_origin = m_param;
    // Credentials go only to the host they were given for: a redirect must
    // not hand the camera's password to another server.
    if (!same_host(u.host, m_param.host)) {
        m_param.user.clear();
        m_param.password.clear();
    }
    m_param.host = u.host;
    m_param.port = u.port.empty() ? kDefaultPort : u.port;
    m_param.path = u.path;
    return true;
}

void client_impl::on_timer(const boost::system::error_code &ec)
{
    if (m_closed || ec)
        return;
    start_process();
}

} // namespace rtsp_client

std::shared_ptr<std::atomic<bool>> client::renew_cancelled()
{
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_cancelled)
        m_cancelled->store(true);
    m_cancelled = cancelled;
    return cancelled;
}

void client::connect(const connect_param &param)
{
    auto cancelled = renew_cancelled();
    auto self = shared_from_this();
    if (m_strand.running_in_this_thread()) {
        do_connect(param, cancelled, nullptr);
        return;
    }
    m_strand.post([self, param, cancelled] { self->do_connect(param, cancelled, nullptr); });
}

void client::param_cp(const connect_param_talk &talk, connect_param &param)
{
    param.host = talk.host;
    param.port = talk.port;
    param.path = talk.path;
    param.user = talk.user;
    param.password = talk.password;
    param.channel = talk.channel;
    param.stream_index = talk.stream_index;
}

void client::connect_talkonly(const connect_param_talk &talk)
{
    connect_param param;
    param_cp(talk, param);
    param.transport = 0;
    param.frame_rate = 0;
    param.with_audio = true;
    param.talk_mark = 1;
    auto cancelled = renew_cancelled();
    auto copy = std::make_shared<connect_param_talk>(talk);
    auto self = shared_from_this();
    if (m_strand.running_in_this_thread()) {
        do_connect(param, cancelled, copy);
        return;
    }
    m_strand.post([self, param, cancelled, copy] { self->do_connect(param, cancelled, copy); });
}

void client::do_connect(const connect_param &param, std::shared_ptr<std::atomic<bool>> cancelled,
                        const std::shared_ptr<connect_param_talk> &talk)
{
    do_close();
    m_impl = boost::make_shared<rtsp_client::client_impl>(cancelled);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_impl_seen = m_impl;
    }
    if (talk)
        m_impl->connect_talkonly(param, *talk);
    else
        m_impl->connect(param);
}

void client::close()
{
    {
        // Set at once, so that a close from inside frame_callback stops the
        // hand-off of frames that the same read still holds.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_cancelled)
            m_cancelled->store(true);
    }
    auto self = shared_from_this();
    if (m_strand.running_in_this_thread()) {
        do_close();
        return;
    }
    m_strand.post([self] { self->do_close(); });
}

void client::do_close()
{
    if (m_impl) {
        m_impl->close();
        m_impl.reset();
    }
}

void client::talk_start(const hl::strand::callback<void(talkback_result_type)> &done)
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self, done] { self->talk_start(done); });
        return;
    }
    if (m_impl)
        m_impl->talk_start(done);
    else
        hl::strand::invoke(done, talk_failed);
}

void client::talk_stop()
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self] { self->talk_stop(); });
        return;
    }
    if (m_impl)
        m_impl->talk_stop();
}

void client::talkonly_send(const hl::shared_buffer &frame, int payload_type)
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self, frame, payload_type] { self->talkonly_send(frame, payload_type); });
        return;
    }
    if (m_impl)
        m_impl->talk_send(frame, payload_type);
}

void client::talkonly_stop()
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self] { self->talkonly_stop(); });
        return;
    }
    talk_stop();
    close();
}

boost::shared_ptr<rtsp_client::client_impl> client::owner() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_impl_seen;
}

} // namespace rtsp
