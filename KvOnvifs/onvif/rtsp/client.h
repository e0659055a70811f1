#pragma once
// The RTSP client facade: one stream of a camera. connect starts a session
// owner that runs one session at a time and starts a new one after most
// failures; close ends it. Every operation is queued on the client's strand
// and returns at once, so both may be called from any thread and from inside
// any of the client's callbacks.
#include "rtsp_types.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace rtsp {
namespace rtsp_client {

class process;
class left_session;

// The session owner: keeps the parameters, runs a session and reconnects.
class client_impl : public boost::enable_shared_from_this<client_impl> {
public:
    using strand_tag = hl::strand::__cpu_tag;
    static constexpr int kRetryDelayS = 5;
    static constexpr int kQuickRetryDelayS = 1;
    static constexpr int kMaxRedirects = 3;

    explicit client_impl(std::shared_ptr<std::atomic<bool>> cancelled);
    hl::strand::cpu_strand &strand() { return m_strand; }

    void connect(const client_types::connect_param &param);
    void connect_talkonly(const client_types::connect_param &param, const client_types::connect_param_talk &talk);
    void close();
    void on_report(error_type error);
    void talk_start(const hl::strand::callback<void(client_types::talkback_result_type)> &done);
    void talk_send(const hl::shared_buffer &frame, int payload_type);
    void talk_stop();
    // Sessions started so far (tests and statistics).
    int sessions_started() const { return m_sessions.load(); }
    // Loss and drop counts of all sessions of this owner.
    const stream_figures &figures() const { return *m_figures; }
    // True once the owner has stopped for good (closed, or refused credentials).
    bool closed_for_good() const { return m_closed_flag.load(); }
    // The wait before the last retry, in seconds (tests and statistics).
    int retry_delay_s() const { return m_retry_delay_s.load(); }

private:
    void start_process();
    void on_timer(const boost::system::error_code &ec);
    // Points the parameters at a redirect target; false beyond kMaxRedirects hops.
    bool follow_redirect(const std::string &target);

    hl::strand::cpu_strand m_strand;
    bool m_closed = false;
    boost::shared_ptr<process> m_process;
    client_types::connect_param m_param;
    client_types::connect_param m_origin; // before the first redirect: a failed session's retry starts here
    int m_redirects = 0;
    // The session the last ended one may have left on its server, and where.
    std::shared_ptr<const left_session> m_left_session;
    std::string m_left_host;
    std::string m_left_port;
    client_types::connect_param_talk m_talk;
    bool m_talk_only = false;
    boost::asio::steady_timer m_timer;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    std::atomic<int> m_sessions{0};
    std::shared_ptr<stream_figures> m_figures = std::make_shared<stream_figures>();
    std::shared_ptr<server_facts> m_facts = std::make_shared<server_facts>();
    std::atomic<bool> m_closed_flag{false};
    std::atomic<int> m_retry_delay_s{0};
};

} // namespace rtsp_client

class client : public client_types, public boost::enable_shared_from_this<client> {
public:
    client() = default;
    hl::strand::cpu_strand &strand() { return m_strand; }

    void connect(const connect_param &param);
    void close();
    // A session that plays the camera's audio track and sends the audio handed
    // to talkonly_send on the back-channel; status through talk_status_callback.
    void connect_talkonly(const connect_param_talk &talk);
    // Copies host, port, path, user, password, channel and stream_index.
    static void param_cp(const connect_param_talk &talk, connect_param &param);
    // Back-channel talk on the running session, reading the channel's talk
    // stream of the frame buffer; talk_failed at once without a session.
    void talk_start(const hl::strand::callback<void(talkback_result_type)> &done);
    void talk_stop();
    // One whole frame (frame head and blocks); payload_type -1 uses talk_option.
    void talkonly_send(const hl::shared_buffer &frame, int payload_type);
    void talkonly_stop();

    // The current session owner (tests).
    boost::shared_ptr<rtsp_client::client_impl> owner() const;

private:
    void do_connect(const connect_param &param, std::shared_ptr<std::atomic<bool>> cancelled,
                    const std::shared_ptr<connect_param_talk> &talk);
    std::shared_ptr<std::atomic<bool>> renew_cancelled();
    void do_close();

    hl::strand::cpu_strand m_strand;
    boost::shared_ptr<rtsp_client::client_impl> m_impl;
    mutable std::mutex m_mutex; // guards m_cancelled and the copy of m_impl for owner()
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    boost::shared_ptr<rtsp_client::client_impl> m_impl_seen;
};

} // namespace rtsp
