#pragma once
// The audio back-channel of a camera: on a connection of its own the handler
// runs OPTIONS, DESCRIBE with the back-channel Require tag, SETUP of the
// back-channel track (interleaved 4-5) and PLAY, then writes the audio frames
// handed to send (caller-fed) or read from the channel's talk stream of the
// frame buffer as RTP packets on channel 4. Requests and audio leave through
// one write queue, one buffer at a time, and at most one read is outstanding.
#include "connection.h"
#include "kv_buffer.h"
#include "request_context.h"
#include "talk_packets.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rtsp {
namespace rtsp_client {

class talkback_handler : public boost::enable_shared_from_this<talkback_handler> {
public:
    using strand_tag = hl::strand::__cpu_tag;
    using result_callback = hl::strand::callback<void(client_types::talkback_result_type)>;
    static constexpr int kTimeoutTicks = 10;
    static constexpr std::size_t kReceiveSize = 4096;
    static constexpr uint8_t kDefaultPayloadType = 8; // PCMA
    static constexpr const char *kTalkReaderName = "onvif_talk";
    static constexpr char kSkippedKind = 'O';
    // How long a stopped handler gives its TEARDOWN to go out and be answered.
    static constexpr int kTeardownWaitMs = 2000;

    talkback_handler(int32_t channel, int32_t stream_index, const client_types::connect_param &param,
                     result_callback done);
    hl::strand::cpu_strand &strand() { return m_strand; }

    // Frames handed in with payload type -1 use this one; set before start.
    void set_payload_type(uint8_t pt) { m_payload_type = pt; }
    // Caller-fed: audio comes through send; otherwise it is read from the
    // frame buffer's talk stream of the channel. Set before start.
    void set_caller_fed(bool on) { m_caller_fed = on; }
    // The back-channel codecs of the camera's description, once talk runs.
    std::vector<backchannel_codec> backchannel_codecs() const;

    void start();
    // One whole stored frame (40-byte head and payload); payload_type -1 means
    // the handler's own. Frames wait in order until the back-channel runs.
    void send(const hl::shared_buffer &frame, int payload_type);
    void stop(bool notify);


private:
    enum step_type { idle = 0, options_sent, describe_sent, setup_sent, play_sent, talking, talking_reader };

    void on_connect(boost::system::error_code ec, bool no_endpoint);
    void send_request(const std::string &text);
    void on_written(boost::system::error_code ec);
    void start_read();
    void read_more();
    void on_recv(boost::system::error_code ec, std::size_t n);
    void on_reply();
    void on_timeout();
    void arm_keepalive();
    void on_keepalive(const boost::system::error_code &ec);
    void send_keepalive();
    void on_keepalive_reply(std::size_t n);
    bool answer_stale_nonce(const char *method);
    void begin_request_step();
    void send_next_queued();
    void open_reader();
    void read_next();
    void on_read_data(const kv_buffer::weak_buffer &frame);
    void write_next();
    std::string backchannel_request(const std::string &method, bool with_auth);
    void end_session();
    void write_teardown();
    void on_teardown_written(boost::system::error_code ec);
    void on_teardown_reply(std::size_t n);
    void arm_teardown_wait();
    void close_connection();
    boost::shared_ptr<connection> make_connection();
    // A camera that closes after a reply (Connection: close) gets the next
    // request on a new connection; then() runs once it is connected.
    void reopen(void (talkback_handler::*then)());
    // A request of the exchange that found the connection closed (a camera
    // that closes after a reply without saying so) goes out once more on a
    // new connection; false when that does not apply (nothing came on the
    // connection yet, the request went out so already, or its reply began).
    bool send_again_on_new_connection();

    struct queued_frame {
        hl::shared_buffer frame;
        int payload_type;
    };
    struct pending_write {
        std::vector<uint8_t> bytes;
        bool audio = false;  // the last buffer of a queued frame
        bool request = false; // a request whose reply is read
    };

    hl::strand::cpu_strand m_strand;
    bool m_stopped = false;
    step_type m_step = idle;
    bool m_retried_auth = false;
    bool m_answered_stale = false;  // the request of this step was sent again for a stale nonce
    std::string m_keepalive_cseq;   // of the keep-alive last sent, until its reply is read
    boost::shared_ptr<connection> m_connection;
    bool m_peer_closes = false; // the last reply said the camera closes the connection (or it closed)
    bool m_reopening = false;
    int m_replies_on_conn = 0;        // replies read on the current connection
    std::vector<uint8_t> m_request;   // the request of the exchange whose reply is awaited
    bool m_request_resent = false;    // it went out again on a new connection
    bool m_close_said_at_play = false; // the PLAY reply said the camera closes the connection
    bool m_ending = false;   // stopped, the TEARDOWN of the back-channel session still to go out
    std::string m_teardown;  // its bytes, kept until the write completes
    std::shared_ptr<boost::asio::steady_timer> m_teardown_timer;
    helper::awaited_reply m_teardown_reply;
    bool m_teardown_answered = false; // a stale nonce on it was answered
    std::vector<uint8_t> m_receive;
    std::size_t m_received = 0;
    std::size_t m_read_at = 0; // where the read in flight puts its bytes
    bool m_reading = false;
    std::deque<pending_write> m_writes;
    bool m_writing = false;
    bool m_sending = false;
    bool m_caller_fed = false;
    uint8_t m_payload_type = kDefaultPayloadType;
    std::deque<queued_frame> m_queue;
    request_context m_context;
    talk_packet_state m_packets;
    boost::asio::steady_timer m_keepalive;
    int32_t m_channel;
    int32_t m_stream_index;
    client_types::connect_param m_param;
    result_callback m_done;
    kv_buffer::asyn_read m_reader; // callbacks on the frame buffer's own thread
    mutable std::mutex m_codecs_mutex;
    std::vector<backchannel_codec> m_codecs;
};

} // namespace rtsp_client
} // namespace rtsp
