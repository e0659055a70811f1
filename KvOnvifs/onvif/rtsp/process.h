#pragma once
// One RTSP session from connect to end: OPTIONS, DESCRIBE, SETUP (one or two
// tracks), PLAY, keep-alive, the receive loop and the hand-off of frames.
// Every step runs on the session's strand; the session reports its end once.
#include "connection.h"
#include "request_context.h"
#include "rtsp_types.h"
#include "stream_handler.h"
#include "talkback_handler.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace rtsp {
namespace rtsp_client {

// Seconds between keep-alive requests for a SETUP time-out of t seconds:
// a third of it from 33 s on, else 11 s.
uint32_t keepalive_period_s(uint32_t session_timeout_s);

class process : public boost::enable_shared_from_this<process> {
public:
    using strand_tag = hl::strand::__cpu_tag;
    using report_callback = hl::strand::callback<void(error_type)>;

    static constexpr std::size_t kInitialBuffer = 0x32000; // 200 KiB
    static constexpr std::size_t kGrowStep = 0x100000;     // 1 MiB
    static constexpr std::size_t kMaxBuffer = 0x200000;    // 2 MiB
    static constexpr int kTickLimit = 10;

    // cancelled: set by the owner from any thread; no frame is handed over once it is.
    process(const client_types::connect_param &param, report_callback report,
            std::shared_ptr<std::atomic<bool>> cancelled);
    hl::strand::cpu_strand &strand() { return m_strand; }

    using talk_callback = hl::strand::callback<void(client_types::talkback_result_type)>;

    void start();
    void stop();
    void close(error_type error);

    // Makes this a talk-only session; called by the owner before start.
    void set_talk_param(const client_types::connect_param_talk &talk);
    // Replaces a running talk handler by a new one; talk_failed at once on a
    // session that has ended.
    void talk_start(const talk_callback &done);
    void talk_send(const hl::shared_buffer &frame, int payload_type);
    void talk_stop();

    // Figures for tests and statistics (read on the strand or after the end).
    uint32_t keepalive_count() const { return m_keepalive_count; }
    int stage() const { return m_stage; }

private:
    void on_connect(boost::system::error_code ec, bool no_endpoint);
    void send_request(method_type kind, bool with_auth);
    void on_send_request(method_type kind, bool flag, boost::system::error_code ec);
    void start_receive(std::size_t offset);
    void on_recv(std::size_t offset, boost::system::error_code ec, std::size_t bytes);
    void on_reply();
    void after_setup();
    void on_streaming_started();
    void run_stream(std::size_t total);
    void hand_off();
    void setup_heart_timer(bool first);
    void arm_rtcp_timer();
    void send_rtcp_report(bool first_track);
    void on_talkonly_ret(client_types::talkback_result_type result);

    hl::strand::cpu_strand m_strand;
    client_types::connect_param m_param;
    request_context m_ctx;
    stream_handler m_handler;
    boost::shared_ptr<connection> m_conn;
    report_callback m_report;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    boost::asio::steady_timer m_keepalive_timer;
    boost::asio::steady_timer m_rtcp_timer;

    bool m_closed = false;
    int m_stage = 0;
    method_type m_pending = options;
    bool m_describe_repeated = false;
    std::string m_request_text;
    std::vector<uint8_t> m_rtcp_buffer;
    std::vector<uint8_t> m_buffer;
    std::size_t m_shrink_to = 0;
    bool m_grown = false;
    frame_views m_frame;
    bool m_frame_taken = true;
    bool m_facts_pending = false;
    bool m_audio_announced = false;
    uint32_t m_keepalive_count = 0;
    uint64_t m_bytes_received = 0;
    uint32_t m_frames_delivered = 0;
    boost::shared_ptr<talkback_handler> m_talk;
    client_types::connect_param_talk m_talk_param;
    bool m_talk_only = false;
};

} // namespace rtsp_client
} // namespace rtsp
