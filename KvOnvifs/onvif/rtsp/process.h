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
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rtsp {
namespace rtsp_client {

// The session a server may still hold for an ended session: kept up to date
// on the session's strand, read by the owner when it starts the next session.
class left_session {
public:
    void set(const std::string &id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_id = id;
    }
    std::string get() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_id;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_id;
};

class process : public boost::enable_shared_from_this<process> {
public:
    using strand_tag = hl::strand::__cpu_tag;
    using report_callback = hl::strand::callback<void(error_type)>;

    static constexpr std::size_t kInitialBuffer = 0x32000; // 200 KiB
    static constexpr std::size_t kGrowStep = 0x100000;     // 1 MiB
    static constexpr std::size_t kMaxBuffer = 0x200000;    // 2 MiB
    static constexpr int kTickLimit = 10;
    // How long a closing session waits for its TEARDOWN to go out and be answered.
    static constexpr int kTeardownWaitMs = 2000;
    // After a time-out the server is not answering: the TEARDOWN only gets
    // this long to be written, and no answer is awaited.
    static constexpr int kTeardownWriteMs = 300;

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
    // Where the stream's loss counts are added up; called before start.
    void set_figures(std::shared_ptr<stream_figures> figures) { m_figures = std::move(figures); }
    // What earlier sessions of the stream learnt of the server, kept up to
    // date by this one; called before start.
    void set_server_facts(std::shared_ptr<server_facts> facts);
    // Replaces a running talk handler by a new one; talk_failed at once on a
    // session that has ended.
    void talk_start(const talk_callback &done);
    void talk_send(const hl::shared_buffer &frame, int payload_type);
    void talk_stop();

    // Sessions not yet destroyed, over all clients.
    static int live_count();
    ~process();

    // Figures for tests and statistics (read on the strand or after the end).
    uint32_t keepalive_count() const { return m_keepalive_count; }
    int stage() const { return m_stage; }
    // After a report of redirected: the URL to go to next.
    const std::string &redirect_target() const { return m_redirect; }
    // After a refusal: the seconds a 503 asked to wait (Retry-After), else 0.
    uint32_t retry_after_s() const { return m_retry_after_s; }
    // Before start: a session an earlier connection to the same server left
    // behind; it is torn down before this session's SETUP.
    void set_stale_session(const std::string &session_id) { m_ctx.stale_session_id = session_id; }
    // After a report: the session the server may still hold for this one
    // (its own, or the stale one it had not torn down yet); empty when none,
    // and emptied once the server answered the TEARDOWN of it.
    std::shared_ptr<const left_session> session_left_behind() const { return m_left; }

private:
    boost::shared_ptr<connection> make_connection();
    void on_connect(boost::system::error_code ec, bool no_endpoint);
    // A server that closes after a reply (Connection: close) gets the next
    // request on a new connection; the session and the Digest state stay.
    void reopen();
    void on_reopen(boost::system::error_code ec, bool no_endpoint);
    // A request that found the connection closed (a server that closes after
    // a reply without saying so) goes out once more on a new connection;
    // false when that does not apply (nothing came on the connection yet, the
    // request went out so already, or part of its reply came).
    bool send_again_on_new_connection(std::size_t unparsed);
    void send_request(method_type kind, bool with_auth);
    void on_send_request(method_type kind, bool flag, boost::system::error_code ec);
    void start_receive(std::size_t offset);
    void on_recv(std::size_t offset, boost::system::error_code ec, std::size_t bytes);
    void on_reply();
    bool answer_failure(int verdict);
    void on_play_reply(std::size_t lead, std::size_t used, std::size_t total);
    void keep_after_reply(std::size_t used, std::size_t total);
    std::size_t take_kept();
    void on_drain(boost::system::error_code ec, std::size_t offset, std::size_t bytes);
    void after_setup();
    void on_streaming_started();
    void run_stream(std::size_t total);
    void deliver_frame(std::size_t view);
    // The two waits the session bounds: for the packet after a picture's
    // possible last one, and for a packet missing from a track's sequence.
    enum wait_kind { picture_end, sequence_gap };
    struct bounded_wait {
        explicit bounded_wait(boost::asio::io_context &io) : timer(io) {}
        boost::asio::steady_timer timer;
        bool armed = false;
        uint32_t serial = 0;
    };
    void arm_waits();
    void arm_wait(wait_kind kind);
    bounded_wait &wait_of(wait_kind kind);
    bool handler_waits(wait_kind kind, uint32_t serial) const;
    void on_wait(wait_kind kind, uint32_t serial);
    void end_wait(wait_kind kind, uint32_t serial);
    void hand_off();
    void count_figures();
    void setup_heart_timer(bool first);
    void on_redirect(const std::string &location);
    void answer_server_requests();
    void answer_server_replies();
    void send_keepalive(method_type kind);
    void write_out(std::string bytes, std::function<void(boost::system::error_code)> done);
    void write_next();
    void send_teardown(bool await_answer);
    void write_teardown(bool await_answer);
    bool read_teardown_reply(std::size_t offset, std::size_t bytes);
    void forget_session();
    void drain_after_teardown();
    void finish_teardown();
    void arm_rtcp_timer();
    void send_rtcp_report(bool first_track);
    void on_talkonly_ret(client_types::talkback_result_type result);
    void note_left_session();

    hl::strand::cpu_strand m_strand;
    client_types::connect_param m_param;
    request_context m_ctx;
    stream_handler m_handler;
    boost::shared_ptr<connection> m_conn;
    report_callback m_report;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    std::shared_ptr<stream_figures> m_figures;
    std::shared_ptr<server_facts> m_facts;
    std::shared_ptr<left_session> m_left = std::make_shared<left_session>();
    uint64_t m_lost_seen = 0, m_late_seen = 0, m_dropped_seen = 0, m_by_wait_seen = 0;
    uint64_t m_units_seen = 0; // the stream's accepted units at the last parse
    boost::asio::steady_timer m_keepalive_timer;
    boost::asio::steady_timer m_rtcp_timer;
    bounded_wait m_end_wait;
    bounded_wait m_order_wait;

    bool m_closed = false;
    int m_stage = 0;
    method_type m_pending = options;
    bool m_describe_repeated = false;
    struct pending_write {
        std::shared_ptr<const std::string> bytes;
        std::function<void(boost::system::error_code)> done;
    };
    std::deque<pending_write> m_outbox; // requests, answers and reports go out one at a time
    bool m_writing = false;
    bool m_peer_closes = false; // the last reply said the server closes the connection (or it closed)
    bool m_reopening = false;   // the next request waits for a new connection
    int m_replies_on_conn = 0;  // replies read on the current connection
    std::string m_request;      // the request whose reply is awaited, as it went out
    method_type m_request_kind = options;
    bool m_request_resent = false; // it went out again on a new connection
    // The PLAY reply said the server closes the connection: the session is
    // taken for playing only once media came on it.
    bool m_connected_by_media = false;
    bool m_tearing_down = false;
    bool m_teardown_sent = false;
    bool m_teardown_answered = false; // a stale nonce on it was answered
    helper::awaited_reply m_teardown_reply;
    bool m_receiving = false;
    std::size_t m_receive_offset = 0; // where the pending read puts its bytes
    std::shared_ptr<boost::asio::steady_timer> m_teardown_timer;
    std::string m_redirect;
    uint32_t m_retry_after_s = 0;
    std::vector<uint8_t> m_rtcp_buffer;
    std::vector<uint8_t> m_buffer;
    std::size_t m_kept = 0; // interleaved bytes after a reply, kept for the next read
    std::size_t m_lead = 0; // interleaved bytes read ahead of the PLAY reply
    std::size_t m_shrink_to = 0;
    bool m_grown = false;
    frame_views m_frame;
    bool m_frame_taken = true;
    bool m_facts_pending = false;
    bool m_audio_announced = false;
    uint32_t m_keepalive_count = 0;
    method_type m_keepalive_kind = options;
    std::string m_keepalive_cseq; // of the keep-alive last sent, until its 401 is answered
    uint64_t m_bytes_received = 0;
    uint32_t m_frames_delivered = 0;
    boost::shared_ptr<talkback_handler> m_talk;
    client_types::connect_param_talk m_talk_param;
    bool m_talk_only = false;
};

} // namespace rtsp_client
} // namespace rtsp
