#pragma once
// A device of the line on the loopback interface, for tests: it accepts
// media-port connections, decodes what it receives with the protocol's codec,
// records every message, answers through scripted handlers, runs the device
// side of the SRP-6 exchange, and injects faults on request (silence,
// malformed bytes, refusals, bad authentication, dropped connections).
#include "KvNetMsg.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devsim {

// One decoded message as the simulator received it.
struct Received {
    int connection = 0;             // index of the link, from 0 in accept order
    kvnet::MsgHeadWrap head;        // plain head (inner head of an envelope)
    std::vector<std::uint8_t> ext;
    std::vector<std::uint8_t> payload;
    bool scrambled = false;         // came in mode-1 form
    bool envelope = false;          // came in an SRP envelope
    int link_mode = 0;              // the link's mode when it arrived
};

// What the simulator does with a message.
struct Action {
    enum class Kind { Reply, Silence, Drop };
    Kind kind = Kind::Silence;
    std::vector<std::vector<std::uint8_t>> replies; // plain messages, packed in the link's mode
    std::vector<std::uint8_t> raw;                  // bytes sent as they are, after the replies
    bool tamper = false;                            // flip the last byte of each packed reply
    bool drop_after = false;                        // close the link after sending
    bool block_flag = false;                        // mode-4 replies: block byte 28 set (frames sealed)
    bool receive_frames = false;                    // the link carries frames from now on (packs or envelopes)

    static Action silence() { return Action{}; }
    static Action drop()
    {
        Action a;
        a.kind = Kind::Drop;
        return a;
    }
    static Action reply(std::vector<std::uint8_t> msg)
    {
        Action a;
        a.kind = Kind::Reply;
        a.replies.push_back(std::move(msg));
        return a;
    }
    static Action raw_bytes(std::vector<std::uint8_t> bytes)
    {
        Action a;
        a.kind = Kind::Reply;
        a.raw = std::move(bytes);
        return a;
    }
    // A reply to req (same main, sub and seq) with the given ack and payload.
    static Action answer(const Received &req, std::uint16_t ack, const std::vector<std::uint8_t> &payload = {});
};

// Per-link control for handlers (runs on the simulator's thread).
class Link {
public:
    int index() const { return index_; }
    int mode() const { return codec_.mode(); }
    // Sets the link's mode (fixed from then on).
    void set_mode(int mode);
    bool set_keys(const std::uint8_t *key, const std::uint8_t *iv);
    kvnet::media_codec &codec() { return codec_; }
    bool has_key() const { return has_key_; }
    const std::uint8_t *gcm_key() const { return gcm_key_; }

private:
    friend class DeviceSim;
    int index_ = 0;
    bool mode_fixed_ = false;
    kvnet::media_codec codec_;
    bool has_key_ = false;
    std::uint8_t gcm_key_[32] = {};
    bool input_frames_ = false;
};

// A frame the simulator received on a link that carries frames.
struct ReceivedFrame {
    int connection = 0;
    std::vector<std::uint8_t> frame;    // 40-byte frame head and data
    bool sealed = false;                // came in a sealed frame envelope
};

using Handler = std::function<Action(const Received &msg, Link &link)>;

enum class SrpFault {
    None,
    WrongM2,        // answer M1 with a wrong M2
    RefuseM1,       // answer M1 with ack 10002
    SilentAfterA,   // never answer the A message
};

class DeviceSim {
public:
    DeviceSim();
    ~DeviceSim();
    DeviceSim(const DeviceSim &) = delete;
    DeviceSim &operator=(const DeviceSim &) = delete;

    // Listens on 127.0.0.1 on a port the system picks; false when it cannot.
    bool start();
    // Closes every link and stops the thread; idempotent.
    void stop();
    std::uint16_t port() const { return port_; }

    // Scripts the answer to every message of one main number (replaces the
    // previous handler). Messages without a handler get the default one,
    // which stays silent unless set.
    void on(std::uint16_t main, Handler handler);
    void set_default(Handler handler);

    // The built-in SRP-6 exchange (main 10000): the account, and the mode the
    // link takes after a successful exchange (2 or 4).
    void set_srp_account(const std::string &user, const std::string &password, const std::string &salt_hex,
                         int mode_after);
    void set_srp_fixed_b(const std::vector<std::uint8_t> &b);
    void set_srp_fault(SrpFault fault);
    // Mode new links start in (0 plain, 1 scrambled); a link whose first
    // message is scrambled answers scrambled.
    void set_initial_mode(int mode);
    // Closes every new link at once.
    void set_drop_on_accept(bool on);

    // What arrived, in order.
    std::vector<Received> received() const;
    // Waits (bounded) until at least n messages arrived. Every wait of the
    // simulator takes timeout_ms times the suite's KV_TEST_SLOWDOWN.
    bool wait_received(std::size_t n, int timeout_ms) const;
    // Links accepted so far, and links whose input could not be decoded (the
    // codec error of each).
    int connection_count() const;
    std::vector<int> decode_errors() const;
    bool wait_closed(int connection, int timeout_ms) const;
    // The client's port of a link (its local port), 0 for an unknown link.
    std::uint16_t peer_port(int connection) const;

    // Unsolicited traffic to a link.
    bool send(int connection, const std::vector<std::uint8_t> &plain_msg);
    bool send_raw(int connection, const std::vector<std::uint8_t> &bytes);
    // What a handler would have returned, done later (an answer held back).
    bool send_action(int connection, const Action &action);
    void drop(int connection);
    // The link's socket keeps at most about this many bytes unsent
    // (SO_SNDBUF, which the kernel doubles): a recorder that writes less
    // than a segment at a time.
    bool set_send_buffer(int connection, int bytes);
    // Closes the link once what was queued for it has been written.
    void close_after_writes(int connection);

    // Stream traffic of a link in the link's form: packs on plain and
    // scrambled links, frame envelopes (sealed when `seal` and the link has an
    // SRP key) on mode-4 links. An event is a pack of that type, or an
    // envelope (sealed when the link has an SRP key) whose inner message has
    // that main number, size 0 and no frame head.
    bool send_frame(int connection, const std::vector<std::uint8_t> &frame, bool seal = true);
    bool send_event(int connection, std::uint16_t event);
    // The link's mode and whether it holds an SRP key; false for a closed link.
    bool link_state(int connection, int &mode, bool &has_key);

    // Frames and keep-alives that arrived on links carrying frames.
    std::vector<ReceivedFrame> received_frames() const;
    bool wait_frames(std::size_t n, int timeout_ms) const;
    int keepalives(int connection) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::uint16_t port_ = 0;
};

} // namespace devsim
