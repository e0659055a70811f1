/*
 * Plays the device end of TCP links for tests: one I/O thread accepts links, decodes and records
 * what arrives, and answers through handlers a test has set. Input runs from read through consume
 * to handle and execute, and output leaves through queue and write_next; once a link carries
 * frames, consume_frames takes over its input. Connections belong to the I/O thread, so calls that
 * act on a link post a step there and wait a bounded time. Records and settings are shared with
 * the test threads under one mutex, whose condition variable wakes the waiting calls.
 */
#include "DeviceSim.h"
#include "KvTestSlowdown.h"

#include "devsim_srp.h"
#include "gcm_seal.h"
#include "media_login.h"
#include "media_pack.h"
#include "sync_media_socket.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <deque>
#include <future>
#include <optional>

namespace devsim {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {
constexpr std::size_t read_chunk = 65536;
// Bound on a test thread's wait for a step on the I/O thread, before scaledMs is applied. When it
// runs out the call reports failure, yet the posted step may still run later.
constexpr int control_wait_ms = 5000;
// Sent when the M1 proof is refused or does not parse, and for an SRP message whose sub number is
// neither of the two exchanges.
constexpr std::uint16_t ack_srp_failed = 10002;
// Sent when the A message does not parse or the SRP server does not start with the identity it
// carries.
constexpr std::uint16_t ack_srp_unknown_user = 10001;
// The same number marks a keep-alive in both framings: as PackType in a pack head, and as the main
// number of the message inside an envelope.
constexpr std::uint16_t keepalive_type = 6;
constexpr std::size_t gcm_key_bytes = 32;
} // namespace

// Echoes main, sub and seq of the request so that the answer pairs with it; the ack and payload
// are the caller's. The message is built plain here, and execute packs it in whatever mode the
// link has when the action runs.
Action Action::answer(const Received &req, std::uint16_t ack, const std::vector<std::uint8_t> &payload)
{
    kvnet::MsgHeadWrap h;
    h.main = req.head.main;
    h.sub = req.head.sub;
    h.seq = req.head.seq;
    h.ack = ack;
    return reply(kvnet::make_message(h, payload));
}

// Pins the mode: with mode_fixed_ set, consume no longer moves a plain link to the scrambled mode
// when a scrambled message arrives.
void Link::set_mode(int mode)
{
    codec_.set_mode(mode);
    mode_fixed_ = true;
}

// Keeps the key twice: the codec gets it for messages, and gcm_key_ holds the copy that the frame
// and flagged envelopes here use directly. The key must therefore have at least gcm_key_bytes
// readable bytes, besides the key_material_size that the codec is told of. The mode is left alone;
// set_mode changes it.
bool Link::set_keys(const std::uint8_t *key, const std::uint8_t *iv)
{
    std::memcpy(gcm_key_, key, gcm_key_bytes);
    has_key_ = true;
    return codec_.set_keys(key, kvsrp::key_material_size, iv, kvsrp::key_material_size);
}

// State and I/O steps of the simulator. The functions that touch a Conn run on the I/O thread. The
// mutex is not recursive and close() takes it, so no caller may hold it when a call can end in
// close().
struct DeviceSim::Impl {
    // One accepted link. Pending asynchronous operations hold it by shared_ptr, so it outlives a
    // close() until their completion handlers have gone.
    struct Conn {
        explicit Conn(asio::io_context &io) : sock(io) {}
        tcp::socket sock;
        kv::buffer rx;
        Link link;
        // Encoded messages in sending order. The front one is the buffer of the running write and
        // must stay in place until that write completes.
        std::deque<std::vector<std::uint8_t>> outq;
        bool writing = false;
        // Asks write_next to close the link once outq is empty, so that bytes already queued still
        // go out.
        bool close_after_write = false;
        bool closed = false;
        srp6_server srp;
        kvnet::FrameBuf frames;
        // Counter of the envelopes built here: flagged replies, frames and events share it. It is
        // raised before use, so the first one carries 1.
        std::uint32_t env_seq = 0;
    };

    asio::io_context io;
    // Keeps io.run() from returning when no operation is pending, for instance after the accept
    // chain has ended, so that posted steps still find a running thread.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    tcp::acceptor acceptor{io};
    std::thread thread;
    std::atomic<bool> running{false};  // also read by the scripted stream threads

    // Shared with test threads.
    mutable std::mutex mutex;
    // Notified after each change to the records or to closed_links; the wait calls check their own
    // condition again on each wake-up.
    mutable std::condition_variable cv;
    std::vector<Received> record;
    std::vector<int> errors;
    std::vector<ReceivedFrame> frame_record;
    std::map<int, int> keepalive_counts;
    // One entry for each link ever accepted, at the link's index, as in peer_ports. Entries turn
    // true but are not removed, so the size is the number of links accepted and an index stays
    // valid after its link closes.
    std::vector<bool> closed_links;
    std::vector<std::uint16_t> peer_ports;
    std::map<std::uint16_t, Handler> handlers;
    Handler default_handler;
    bool srp_enabled = false;
    std::string srp_user;
    std::string srp_password;
    std::string srp_salt;
    int srp_mode_after = kvnet::mode_srp_gcm;
    std::vector<std::uint8_t> srp_fixed_b;
    SrpFault srp_fault = SrpFault::None;
    int initial_mode = kvnet::mode_plain;
    bool drop_on_accept = false;

    // I/O thread only.
    std::vector<std::shared_ptr<Conn>> conns;

    // Keeps one accept pending and renews it from its own completion handler. An error, such as
    // the one that closing the acceptor causes, ends the chain.
    void accept_next()
    {
        auto conn = std::make_shared<Conn>(io);
        acceptor.async_accept(conn->sock, [this, conn](const boost::system::error_code &ec) {
            if (ec)
                return;
            bool drop_now = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // The index is the position the link is about to take in conns, so the third link
                // gets 2. It must be set before the push_back below, and closed_links and
                // peer_ports must grow in the same handler for the three to agree.
                conn->link.index_ = static_cast<int>(conns.size());
                // Starting mode and SRP account are taken here, once for each link. A test has to
                // set them before the client connects; a later change reaches later links only.
                conn->link.codec_.set_mode(initial_mode);
                if (srp_enabled) {
                    conn->srp.set_account(kvnet::srp_identity_for_user(srp_user), srp_password, srp_salt);
                    conn->srp.set_fixed_b(srp_fixed_b);
                }
                closed_links.push_back(false);
                boost::system::error_code pec;
                const auto peer = conn->sock.remote_endpoint(pec);
                // Port 0 stands for a peer whose address could not be read, for example because it
                // had already gone.
                peer_ports.push_back(pec ? 0 : peer.port());
                // Copied out so that close() runs after the lock is released; it locks the same
                // mutex and would deadlock inside this block.
                drop_now = drop_on_accept;
            }
            // A test thread may already see the link in connection_count() before this line runs.
            // Its posted step still finds the link, because the I/O thread takes up that step only
            // after this handler has returned.
            conns.push_back(conn);
            cv.notify_all();
            if (drop_now)
                close(conn);
            else
                read(conn);
            accept_next();
        });
    }

    // Can be called repeatedly: the first call does the work and later ones return at once.
    // Closing the socket makes a pending read or write complete with an error, and its handler
    // then calls close() again without effect.
    void close(const std::shared_ptr<Conn> &conn)
    {
        if (conn->closed)
            return;
        conn->closed = true;
        boost::system::error_code ignored;
        conn->sock.shutdown(tcp::socket::shutdown_both, ignored);
        conn->sock.close(ignored);
        {
            std::lock_guard<std::mutex> lock(mutex);
            closed_links[static_cast<std::size_t>(conn->link.index())] = true;
        }
        cv.notify_all();
    }

    // Keeps a single read pending on the link. The next one starts only after consume has used the
    // bytes, since consume works on pointers into rx that a growing buffer could invalidate.
    void read(const std::shared_ptr<Conn> &conn)
    {
        if (conn->closed || conn->rx.ensure_writeable_bytes(read_chunk) != kv::net_success)
            return;
        conn->sock.async_read_some(asio::buffer(conn->rx.write_ptr(), conn->rx.writeable_bytes()),
                                   [this, conn](const boost::system::error_code &ec, std::size_t n) {
                                       if (ec) {
                                           close(conn);
                                           return;
                                       }
                                       conn->rx.update_write_index(n);
                                       if (consume(conn))
                                           read(conn);
                                   });
    }

    // Decodes every complete message; false when the link was closed.
    bool consume(const std::shared_ptr<Conn> &conn)
    {
        kvnet::media_codec &codec = conn->link.codec_;
        while (!conn->closed && conn->rx.readable_bytes() >= kvnet::msg_head_size) {
            // Checked before each message, because the handler of the previous one may have
            // switched the link to frames. The bytes behind that message are then already packs or
            // frame envelopes and must not be read as messages.
            if (conn->link.input_frames_)
                return consume_frames(conn);
            const kvnet::MsgHeadWrap outer = kvnet::peek_head(conn->rx.read_ptr());
            int rc = 0;
            // The size is judged from the head alone, before waiting for the body; otherwise a
            // huge announced length would keep the link waiting and the buffer growing.
            if (outer.total() > kvnet::max_message_bytes)
                rc = kvnet::codec_err_too_big;
            else if (conn->rx.readable_bytes() < outer.total())
                return true;
            const bool scrambled = outer.scrambled();
            // A link that starts plain follows its client: the first scrambled message moves it to
            // the scrambled mode, and replies are packed that way from then on. This must come
            // before open_envelope, which decodes by the mode.
            if (!conn->link.mode_fixed_ && scrambled && codec.mode() == kvnet::mode_plain)
                codec.set_mode(kvnet::mode_scrambled);
            const std::uint8_t *plain = nullptr;
            std::size_t plain_len = 0;
            if (rc == 0)
                rc = codec.open_envelope(conn->rx.read_ptr(), static_cast<std::size_t>(outer.total()), &plain,
                                         &plain_len);
            if (rc != 0) {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    errors.push_back(rc);
                }
                cv.notify_all();
                close(conn);
                return false;
            }
            Received msg;
            msg.connection = conn->link.index();
            msg.head = kvnet::MsgHeadWrap::read(plain);
            // The decoded message is head, extension, payload. With an extension of 8 bytes in a
            // message of head + 108, ext takes the first 8 bytes after the head and payload the
            // remaining 100.
            msg.ext.assign(plain + kvnet::msg_head_size, plain + kvnet::msg_head_size + msg.head.ext_len());
            msg.payload.assign(plain + kvnet::msg_head_size + msg.head.ext_len(), plain + plain_len);
            msg.scrambled = scrambled;
            msg.envelope = outer.main == kvnet::main_envelope;
            msg.link_mode = codec.mode();
            // The read index moves only after ext and payload have been copied, as plain may point
            // into rx. It moves by the outer length, which can differ from plain_len.
            conn->rx.update_read_index(static_cast<std::size_t>(outer.total()));
            {
                std::lock_guard<std::mutex> lock(mutex);
                record.push_back(msg);
            }
            cv.notify_all();
            // The message is recorded before it is handled, so a test woken by wait_received may
            // run before the answer has been queued.
            handle(conn, msg);
        }
        // Reached when too few bytes for a message head are left. If the last message switched the
        // link to frames, the frame reader has to judge the rest by its own head sizes.
        if (conn->link.input_frames_ && !conn->closed)
            return consume_frames(conn);
        return !conn->closed;
    }

    // Records the code, then closes the link. The rest of rx is not looked at again, since message
    // boundaries are lost after a bad length or envelope.
    void input_error(const std::shared_ptr<Conn> &conn, int rc)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            errors.push_back(rc);
        }
        cv.notify_all();
        close(conn);
    }

    void record_frame(const std::shared_ptr<Conn> &conn, const std::uint8_t *frame, std::size_t len, bool sealed)
    {
        ReceivedFrame f;
        f.connection = conn->link.index();
        f.frame.assign(frame, frame + len);
        f.sealed = sealed;
        {
            std::lock_guard<std::mutex> lock(mutex);
            frame_record.push_back(std::move(f));
        }
        cv.notify_all();
    }

    void count_keepalive(const std::shared_ptr<Conn> &conn)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++keepalive_counts[conn->link.index()];
        }
        cv.notify_all();
    }

    // Input of a link that carries frames: packs, or frame envelopes on a
    // mode-4 link (a keep-alive is a pack or inner message of type 6).
    bool consume_frames(const std::shared_ptr<Conn> &conn)
    {
        while (!conn->closed) {
            const std::size_t avail = conn->rx.readable_bytes();
            const std::uint8_t *p = conn->rx.read_ptr();
            if (conn->link.codec_.mode() == kvnet::mode_srp_gcm) {
                if (avail < kvnet::msg_head_size)
                    return true;
                const kvnet::MsgHeadWrap h = kvnet::MsgHeadWrap::read(p);
                // Summed in 64 bits: a size field near the 32-bit limit would wrap to a small
                // total and pass the length checks.
                const std::uint64_t total = kvnet::msg_head_size + std::uint64_t(h.size);
                if (h.main != kvnet::main_envelope || total > kvnet::max_message_bytes ||
                    h.size < kvnet::envelope_block_gcm) {
                    input_error(conn, kvnet::codec_err_envelope);
                    return false;
                }
                if (avail < total)
                    return true;
                const std::uint8_t *body = p + kvnet::msg_head_size;
                const std::uint32_t block_len = kvnet::get_u32(body);
                const std::uint32_t enc = kvnet::get_u32(body + 8);
                // The order of the tests matters. Only once block_len is known to be at most
                // h.size can the subtraction not wrap below zero, and then enc bytes are sure to
                // lie inside the body.
                if (block_len < kvnet::envelope_block_gcm || block_len > h.size || enc > h.size - block_len) {
                    input_error(conn, kvnet::codec_err_envelope);
                    return false;
                }
                std::vector<std::uint8_t> inner;
                // A length of zero announces an inner message that is not sealed; the rest of the
                // body is then taken as it stands. This also sets the sealed flag of the recorded
                // frame.
                if (enc) {
                    inner.resize(enc);
                    // The outer head and the block go in as authenticated data, so a changed
                    // length or sequence number fails the decryption just as changed content does.
                    const int n = kvnet::gcm_decrypt(conn->link.gcm_key_, gcm_key_bytes, body + block_len, enc,
                                                     inner.data(), inner.size(),
                                                     {{p, kvnet::msg_head_size}, {body, kvnet::envelope_block_gcm}});
                    if (n <= 0) {
                        input_error(conn, kvnet::codec_err_envelope);
                        return false;
                    }
                    // Decryption yields fewer bytes than enc, which also covers the GCM overhead,
                    // so the buffer is cut to the real length before its size is checked.
                    inner.resize(std::size_t(n));
                } else {
                    inner.assign(body + block_len, body + h.size);
                }
                if (inner.size() < kvnet::msg_head_size) {
                    input_error(conn, kvnet::codec_err_envelope);
                    return false;
                }
                const kvnet::MsgHeadWrap ih = kvnet::MsgHeadWrap::read(inner.data());
                if (ih.main == keepalive_type) {
                    count_keepalive(conn);
                } else if (ih.main == 0 && inner.size() >= kvnet::msg_head_size + kvnet::frame_head_size) {
                    const std::uint8_t *frame = inner.data() + kvnet::msg_head_size;
                    // The frame states its own length. Bytes behind it are left out of the record,
                    // and a frame longer than its message is not recorded. Either way the whole
                    // envelope is consumed.
                    const std::uint64_t flen = kvnet::frame_length(frame);
                    if (flen <= inner.size() - kvnet::msg_head_size)
                        record_frame(conn, frame, std::size_t(flen), enc != 0);
                }
                conn->rx.update_read_index(std::size_t(total));
                continue;
            }
            if (avail < kvnet::pack_head_size)
                return true;
            const kvnet::PackHead ph = kvnet::PackHead::read(p);
            if (ph.PackSize > kvnet::pack_data_max) {
                input_error(conn, kvnet::codec_err_too_big);
                return false;
            }
            // A pack is head, extension and data. With 20 bytes of extension and a PackSize of
            // 1000, 1020 bytes must follow the head before the pack is used.
            const std::size_t total = kvnet::pack_head_size + ph.ext_len() + ph.PackSize;
            if (avail < total)
                return true;
            if (ph.PackType == keepalive_type) {
                count_keepalive(conn);
            } else if (ph.PackType == 0) {
                kvnet::PackBuf pb;
                pb.head = ph;
                pb.data.assign(p + kvnet::pack_head_size + ph.ext_len(), p + total);
                // Packs gather in the link's own FrameBuf, and a frame is recorded only when
                // addPack returns true; until then nothing is reported to the test.
                if (conn->frames.addPack(pb, false))
                    record_frame(conn, conn->frames.frame(), conn->frames.frame_length(), false);
            }
            conn->rx.update_read_index(total);
        }
        return false;
    }

    // A mode-4 reply whose block announces sealed frames (byte 28 set).
    std::vector<std::uint8_t> seal_with_flag(const std::shared_ptr<Conn> &conn, std::vector<std::uint8_t> inner)
    {
        // Only the bits in flags_ext_mask survive in the first byte of the inner head. The message
        // is taken by value, so the caller's copy stays unchanged.
        inner[0] &= kvnet::flags_ext_mask;
        const std::size_t enc = inner.size() + kvnet::gcm_overhead;
        std::vector<std::uint8_t> out(kvnet::msg_head_size + kvnet::envelope_block_gcm + enc, 0);
        const std::uint32_t seq = ++conn->env_seq;
        kvnet::MsgHeadWrap eh;
        eh.main = kvnet::main_envelope;
        eh.size = static_cast<std::uint32_t>(kvnet::envelope_block_gcm + enc);
        eh.seq = seq;
        eh.write(out.data());
        std::uint8_t *block = out.data() + kvnet::msg_head_size;
        kvnet::put_u32(block, kvnet::envelope_block_gcm);
        kvnet::put_u32(block + 4, seq);
        kvnet::put_u32(block + 8, static_cast<std::uint32_t>(enc));
        std::memcpy(block + kvnet::envelope_gcm_magic_offset, kvnet::envelope_gcm_magic, 8);
        kvnet::put_u32(block + kvnet::envelope_gcm_mode_offset, kvnet::mode_srp_gcm);
        // Head and block must be complete at this point, flag included: both are authenticated by
        // the encryption below, and a later change would make the receiver's check fail.
        block[kvnet::envelope_gcm_flag_offset] = 1;
        // Success means exactly enc bytes written. Otherwise the empty result makes execute skip
        // this reply.
        if (kvnet::gcm_encrypt(conn->link.gcm_key_, gcm_key_bytes, inner.data(), inner.size(),
                               block + kvnet::envelope_block_gcm, enc,
                               {{out.data(), kvnet::msg_head_size}, {block, kvnet::envelope_block_gcm}}) != int(enc))
            return {};
        return out;
    }

    // Returns the frame ready for queue(). In the SRP GCM mode it becomes one envelope, sealed
    // only if asked for and a key is set. In other modes it is cut into packs and seal has no
    // effect; the packs are joined in one buffer, so nothing else queued can come between them.
    std::vector<std::uint8_t> encode_frame(const std::shared_ptr<Conn> &conn, const std::vector<std::uint8_t> &frame,
                                           bool seal)
    {
        std::vector<std::uint8_t> out;
        if (conn->link.codec_.mode() == kvnet::mode_srp_gcm) {
            const std::uint8_t *key = seal && conn->link.has_key_ ? conn->link.gcm_key_ : nullptr;
            kvnet::build_frame_envelope(frame.data(), frame.size(), kvnet::mode_srp_gcm, key, ++conn->env_seq,
                                        kvnet::next_frame_inner_seq(), out);
            return out;
        }
        kvnet::build_packs(frame.data(), frame.size(), [&out](const std::uint8_t *pack, std::size_t n) {
            out.insert(out.end(), pack, pack + n);
            return true;
        });
        return out;
    }

    std::vector<std::uint8_t> encode_event(const std::shared_ptr<Conn> &conn, std::uint16_t event)
    {
        std::vector<std::uint8_t> out;
        if (conn->link.codec_.mode() == kvnet::mode_srp_gcm) {
            // As a device of the line sends it: the inner message carries the
            // event as its main number, size 0, and no frame head.
            const std::uint8_t *key = conn->link.has_key_ ? conn->link.gcm_key_ : nullptr;
            if (kvnet::build_event_envelope(event, kvnet::mode_srp_gcm, key, ++conn->env_seq,
                                            kvnet::next_frame_inner_seq(), out) != 0)
                return {};
            return out;
        }
        // Outside the SRP GCM mode an event is a bare pack head: all zero except byte 1, which
        // takes the low byte of the event. Event 5 gives a head with 5 at offset 1 and no data
        // behind it.
        out.assign(kvnet::pack_head_size, 0);
        out[1] = static_cast<std::uint8_t>(event);
        return out;
    }

    // With an SRP account set, SRP messages go to handle_srp and a handler for that main number is
    // not asked. Other messages go to their own handler or else the default one; with neither, the
    // message stays recorded but unanswered.
    void handle(const std::shared_ptr<Conn> &conn, const Received &msg)
    {
        Handler handler;
        bool srp = false;
        SrpFault fault = SrpFault::None;
        int mode_after = kvnet::mode_srp_gcm;
        {
            std::lock_guard<std::mutex> lock(mutex);
            srp = srp_enabled && msg.head.main == kvnet::main_srp;
            fault = srp_fault;
            mode_after = srp_mode_after;
            auto it = handlers.find(msg.head.main);
            // The handler is copied so that it runs without the lock and may itself call on() or
            // set_default(). It runs on the I/O thread, so it should answer by the Action it
            // returns: send() and its like would wait for the very thread they are called on.
            handler = it != handlers.end() ? it->second : default_handler;
        }
        if (srp) {
            handle_srp(conn, msg, fault, mode_after);
            return;
        }
        if (handler)
            execute(conn, handler(msg, conn->link));
    }

    // Server side of the login in two rounds: A is answered with B and the salt, then M1 with M2.
    // What start() leaves in conn->srp is needed by verify(), so the rounds belong to one link and
    // come in this order.
    void handle_srp(const std::shared_ptr<Conn> &conn, const Received &msg, SrpFault fault, int mode_after)
    {
        const std::uint8_t *p = msg.payload.data();
        const std::size_t n = msg.payload.size();
        kvnet::MsgHeadWrap rh;
        rh.main = kvnet::main_srp;
        rh.sub = msg.head.sub;
        rh.seq = msg.head.seq;
        if (msg.head.sub == kvnet::sub_srp_exchange_a) {
            if (fault == SrpFault::SilentAfterA)
                return;
            std::string a_text, identity, b_text, salt_text;
            if (!kvnet::parse_srp_a(p, n, a_text, identity) ||
                !conn->srp.start(a_text, identity, b_text, salt_text)) {
                execute(conn, Action::answer(msg, ack_srp_unknown_user));
                return;
            }
            std::vector<std::uint8_t> reply = kvnet::build_srp_b(b_text, salt_text);
            // The built reply has a head of its own, which is read back and rewritten so that it
            // carries the sequence number of the request.
            kvnet::MsgHeadWrap h = kvnet::MsgHeadWrap::read(reply.data());
            h.seq = msg.head.seq;
            h.write(reply.data());
            execute(conn, Action::reply(reply));
            return;
        }
        if (msg.head.sub == kvnet::sub_srp_exchange_m) {
            std::string m1_text, m2_text;
            if (fault == SrpFault::RefuseM1 || !kvnet::parse_srp_m1(p, n, m1_text) ||
                !conn->srp.verify(m1_text, m2_text)) {
                execute(conn, Action::answer(msg, ack_srp_failed));
                return;
            }
            // Changes the first character to one that surely differs: 'A' becomes 'B', anything
            // else becomes 'A'. The link still takes its keys and new mode below, as after a
            // correct answer.
            if (fault == SrpFault::WrongM2)
                m2_text[0] = m2_text[0] == 'A' ? 'B' : 'A';
            std::vector<std::uint8_t> reply = kvnet::build_srp_m2(m2_text);
            kvnet::MsgHeadWrap h = kvnet::MsgHeadWrap::read(reply.data());
            h.seq = msg.head.seq;
            h.write(reply.data());
            // execute packs the answer at once, in the mode the link still has. Setting keys or
            // mode before this call would send M2 in a mode the client has yet to enter.
            execute(conn, Action::reply(reply));
            // Everything after the M2 answer travels in the SRP mode.
            conn->link.set_keys(conn->srp.key(), conn->srp.iv());
            conn->link.set_mode(mode_after);
            return;
        }
        execute(conn, Action::answer(msg, ack_srp_failed));
    }

    // Carries out an action in a fixed order: replies, raw bytes, the switch to frame input, then
    // the close. Drop and Silence end it before anything is sent.
    void execute(const std::shared_ptr<Conn> &conn, const Action &action)
    {
        if (conn->closed)
            return;
        if (action.kind == Action::Kind::Drop) {
            close(conn);
            return;
        }
        if (action.kind == Action::Kind::Silence)
            return;
        for (const std::vector<std::uint8_t> &msg : action.replies) {
            // The flagged envelope needs the SRP GCM mode and a key; without both, the reply is
            // packed by the codec as usual. Replies sent this way are not subject to tamper.
            if (action.block_flag && conn->link.codec_.mode() == kvnet::mode_srp_gcm && conn->link.has_key_) {
                std::vector<std::uint8_t> sealed = seal_with_flag(conn, msg);
                if (!sealed.empty())
                    queue(conn, std::move(sealed));
                continue;
            }
            kv::buffer out;
            if (conn->link.codec_.pack(msg, out, nullptr, false) != 0)
                continue;
            std::vector<std::uint8_t> bytes(out.read_ptr(), out.read_ptr() + out.readable_bytes());
            // Flips the lowest bit of the last encoded byte, so 0x40 goes out as 0x41. Done after
            // packing, it damages what is on the wire and not the message before encoding.
            if (action.tamper && !bytes.empty())
                bytes.back() ^= 0x01;
            queue(conn, std::move(bytes));
        }
        if (!action.raw.empty())
            queue(conn, action.raw);
        if (action.receive_frames)
            conn->link.input_frames_ = true;
        if (action.drop_after) {
            // Replies queued above may still be on their way. The close is then left to
            // write_next, which performs it once the queue is empty.
            if (conn->writing || !conn->outq.empty())
                conn->close_after_write = true;
            else
                close(conn);
        }
    }

    // Starts a write only when none is running; otherwise the completion handler of the current
    // write picks the bytes up in turn.
    void queue(const std::shared_ptr<Conn> &conn, std::vector<std::uint8_t> bytes)
    {
        conn->outq.push_back(std::move(bytes));
        if (!conn->writing)
            write_next(conn);
    }

    void write_next(const std::shared_ptr<Conn> &conn)
    {
        if (conn->closed || conn->outq.empty()) {
            conn->writing = false;
            if (conn->close_after_write)
                close(conn);
            return;
        }
        conn->writing = true;
        // One write at a time, as two overlapping async_write calls could mix their bytes on the
        // stream. The buffer refers to the front element, which push_back on a deque does not
        // move.
        asio::async_write(conn->sock, asio::buffer(conn->outq.front()),
                          [this, conn](const boost::system::error_code &ec, std::size_t) {
                              if (!conn->outq.empty())
                                  conn->outq.pop_front();
                              if (ec) {
                                  conn->writing = false;
                                  close(conn);
                                  return;
                              }
                              write_next(conn);
                          });
    }

    // Runs step on the I/O thread and waits for it (bounded).
    bool run_on_io(std::function<void()> step)
    {
        // Held by shared_ptr because a packaged_task cannot be copied, and because the task must
        // survive when the wait below gives up. An exception in the step stays in the future and
        // does not reach the I/O thread.
        auto task = std::make_shared<std::packaged_task<void()>>(std::move(step));
        std::future<void> done = task->get_future();
        asio::post(io, [task] { (*task)(); });
        return done.wait_for(kvtest::scaledMs(control_wait_ms)) == std::future_status::ready;
    }

    std::shared_ptr<Conn> conn_at(int index)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= conns.size())
            return nullptr;
        return conns[static_cast<std::size_t>(index)];
    }

    // Runs step on the I/O thread for the link `connection` while it is
    // open; true when the step ran there and returned true. The step must
    // capture copies only: one that outlives the bounded wait must not
    // touch the caller's stack.
    bool on_open_link(int connection, std::function<bool(const std::shared_ptr<Conn> &)> step)
    {
        // Once the simulator has stopped, nobody runs posted steps, and the call would wait out
        // its whole time for nothing.
        if (!running)
            return false;
        // Shared with the step, which may write its result after this call has timed out and
        // returned. It stays false if the link is unknown or closed or the step throws.
        auto ok = std::make_shared<std::atomic<bool>>(false);
        const bool ran = run_on_io([this, connection, step = std::move(step), ok] {
            auto conn = conn_at(connection);
            if (conn && !conn->closed)
                *ok = step(conn);
        });
        return ran && *ok;
    }
};

DeviceSim::DeviceSim() : impl_(std::make_unique<Impl>()) {}

// Joins the I/O thread before impl_ goes, since the handlers use it.
DeviceSim::~DeviceSim() { stop(); }

bool DeviceSim::start()
{
    if (impl_->running)
        return true;
    boost::system::error_code ec;
    // The loopback address, or the one a test that runs in a network
    // namespace of its own names (where a device is given an address a
    // device can have and is reached at it).
    const char *bind = std::getenv("KV_DEVSIM_BIND_ADDRESS");
    const tcp::endpoint ep(asio::ip::make_address(bind && *bind ? bind : "127.0.0.1", ec), 0);
    if (ec)
        return false;
    impl_->acceptor.open(ep.protocol(), ec);
    if (!ec)
        impl_->acceptor.bind(ep, ec);
    if (!ec)
        impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return false;
    port_ = impl_->acceptor.local_endpoint().port();
    impl_->work.emplace(asio::make_work_guard(impl_->io));
    // The first accept is set up before the thread exists, so nothing else is using io and the
    // acceptor yet.
    impl_->accept_next();
    impl_->thread = std::thread([this] { impl_->io.run(); });
    impl_->running = true;
    return true;
}

void DeviceSim::stop()
{
    if (!impl_->running)
        return;
    // Cleared first, so that calls arriving from now on return at once and post no further steps.
    impl_->running = false;
    // Acceptor and sockets are closed on the I/O thread, which owns them, and each link is marked
    // closed, which wakes a test in wait_closed.
    impl_->run_on_io([this] {
        boost::system::error_code ignored;
        impl_->acceptor.close(ignored);
        for (auto &c : impl_->conns)
            impl_->close(c);
    });
    impl_->work.reset();
    impl_->io.stop();
    impl_->thread.join();
    // Safe to touch from this thread only after the join, when no handler can be using the list.
    impl_->conns.clear();
}

void DeviceSim::on(std::uint16_t main, Handler handler)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->handlers[main] = std::move(handler);
}

void DeviceSim::set_default(Handler handler)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->default_handler = std::move(handler);
}

// The account is given to links as they are accepted, so it has to be set before the client
// connects. mode_after is read again with each message, so a change to it still reaches a login
// under way.
void DeviceSim::set_srp_account(const std::string &user, const std::string &password, const std::string &salt_hex,
                                int mode_after)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->srp_enabled = true;
    impl_->srp_user = user;
    impl_->srp_password = password;
    impl_->srp_salt = salt_hex;
    impl_->srp_mode_after = mode_after;
}

void DeviceSim::set_srp_fixed_b(const std::vector<std::uint8_t> &b)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->srp_fixed_b = b;
}

// Read with each SRP message, so the fault can be set or cleared between the two rounds of one
// login.
void DeviceSim::set_srp_fault(SrpFault fault)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->srp_fault = fault;
}

void DeviceSim::set_initial_mode(int mode)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->initial_mode = mode;
}

void DeviceSim::set_drop_on_accept(bool on)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->drop_on_accept = on;
}

std::vector<Received> DeviceSim::received() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->record;
}

// Counts messages of all links since the simulator was created, not since this call: with 3
// already recorded, waiting for 3 returns at once and the next one is awaited with 4.
bool DeviceSim::wait_received(std::size_t n, int timeout_ms) const
{
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->cv.wait_for(lock, kvtest::scaledMs(timeout_ms),
                              [&] { return impl_->record.size() >= n; });
}

int DeviceSim::connection_count() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return static_cast<int>(impl_->closed_links.size());
}

std::vector<int> DeviceSim::decode_errors() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->errors;
}

std::uint16_t DeviceSim::peer_port(int connection) const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return connection >= 0 && static_cast<std::size_t>(connection) < impl_->peer_ports.size()
               ? impl_->peer_ports[static_cast<std::size_t>(connection)]
               : 0;
}

// An index not accepted yet counts as not closed, so the call can begin before the client
// connects. False means the time ran out.
bool DeviceSim::wait_closed(int connection, int timeout_ms) const
{
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->cv.wait_for(lock, kvtest::scaledMs(timeout_ms), [&] {
        return connection >= 0 && static_cast<std::size_t>(connection) < impl_->closed_links.size() &&
               impl_->closed_links[static_cast<std::size_t>(connection)];
    });
}

// The steps below capture copies only (see on_open_link).
bool DeviceSim::send(int connection, const std::vector<std::uint8_t> &plain_msg)
{
    Impl *impl = impl_.get();
    return impl_->on_open_link(connection, [impl, plain_msg](const std::shared_ptr<Impl::Conn> &conn) {
        impl->execute(conn, Action::reply(plain_msg));
        return true;
    });
}

bool DeviceSim::send_action(int connection, const Action &action)
{
    Impl *impl = impl_.get();
    return impl_->on_open_link(connection, [impl, action](const std::shared_ptr<Impl::Conn> &conn) {
        impl->execute(conn, action);
        return true;
    });
}

// Queues the bytes as given, without codec or envelope, behind whatever the link is still sending.
bool DeviceSim::send_raw(int connection, const std::vector<std::uint8_t> &bytes)
{
    Impl *impl = impl_.get();
    return impl_->on_open_link(connection, [impl, bytes](const std::shared_ptr<Impl::Conn> &conn) {
        impl->queue(conn, bytes);
        return true;
    });
}

bool DeviceSim::send_frame(int connection, const std::vector<std::uint8_t> &frame, bool seal)
{
    Impl *impl = impl_.get();
    return impl_->on_open_link(connection, [impl, frame, seal](const std::shared_ptr<Impl::Conn> &conn) {
        std::vector<std::uint8_t> bytes = impl->encode_frame(conn, frame, seal);
        if (bytes.empty())
            return false;
        impl->queue(conn, std::move(bytes));
        return true;
    });
}

bool DeviceSim::send_event(int connection, std::uint16_t event)
{
    Impl *impl = impl_.get();
    return impl_->on_open_link(connection, [impl, event](const std::shared_ptr<Impl::Conn> &conn) {
        std::vector<std::uint8_t> bytes = impl->encode_event(conn, event);
        if (bytes.empty())
            return false;
        impl->queue(conn, std::move(bytes));
        return true;
    });
}

// The step writes to a shared pair and not to the caller's references, which may be gone if it
// runs after the wait has ended. On false, mode and has_key keep their old values.
bool DeviceSim::link_state(int connection, int &mode, bool &has_key)
{
    auto out = std::make_shared<std::pair<int, int>>(-1, 0);
    const bool open = impl_->on_open_link(connection, [out](const std::shared_ptr<Impl::Conn> &conn) {
        out->first = conn->link.codec_.mode();
        out->second = conn->link.has_key_ ? 1 : 0;
        return true;
    });
    if (!open || out->first < 0)
        return false;
    mode = out->first;
    has_key = out->second != 0;
    return true;
}

std::vector<ReceivedFrame> DeviceSim::received_frames() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->frame_record;
}

bool DeviceSim::wait_frames(std::size_t n, int timeout_ms) const
{
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->cv.wait_for(lock, kvtest::scaledMs(timeout_ms),
                              [&] { return impl_->frame_record.size() >= n; });
}

int DeviceSim::keepalives(int connection) const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->keepalive_counts.find(connection);
    return it == impl_->keepalive_counts.end() ? 0 : it->second;
}

// With a small kernel buffer, a peer that stops reading holds up the running write sooner, and
// later messages collect in outq.
bool DeviceSim::set_send_buffer(int connection, int bytes)
{
    return impl_->on_open_link(connection, [bytes](const std::shared_ptr<Impl::Conn> &conn) {
        boost::system::error_code ec;
        conn->sock.set_option(asio::socket_base::send_buffer_size(bytes), ec);
        return !ec;
    });
}

// Closes at once: messages still waiting in outq are not sent. close_after_writes is the call that
// lets them go out first.
void DeviceSim::drop(int connection)
{
    if (!impl_->running)
        return;
    Impl *impl = impl_.get();
    impl_->run_on_io([impl, connection] {
        if (auto conn = impl->conn_at(connection))
            impl->close(conn);
    });
}

void DeviceSim::close_after_writes(int connection)
{
    if (!impl_->running)
        return;
    Impl *impl = impl_.get();
    impl_->run_on_io([impl, connection] {
        auto conn = impl->conn_at(connection);
        if (!conn)
            return;
        // The same choice as drop_after in execute: with output pending the close is left to
        // write_next, and an idle link, for which no write would complete, is closed here.
        if (conn->writing || !conn->outq.empty())
            conn->close_after_write = true;
        else
            impl->close(conn);
    });
}

} // namespace devsim
