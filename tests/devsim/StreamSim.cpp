/*
 * Plays a streaming device on a loopback port: it cuts fixture files into numbered, timed frames
 * and serves them to clients as JSON messages with sealed parts. One acceptor thread gives each
 * connection its own worker, whose serve loop alternates between sending at most one frame and
 * reading what the client sent, so a socket has a single writer. Requests only set that loop's
 * local state, and the loop acts on it. Connections share the options, which are only read, some
 * counters and, under mutex_, the issued sessions and the received messages that wait_for and
 * received() show to a test.
 */
#include "StreamSim.h"
#include "KvTestSlowdown.h"

#include "gcm_seal.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

namespace devsim {

namespace {

constexpr std::uint32_t magic = 0x6754504D;
// Four little-endian words: magic, length of the JSON head, length of the body as sent, and length
// of all that follows these 16 bytes.
constexpr std::size_t head_size = 16;
// What sealing adds to a text: 64 plain bytes take 92 on the wire.
constexpr std::size_t seal = 28;
// Bounds an idle wait, and so how late an idle loop notices stop_.
constexpr int idle_poll_ms = 20;
constexpr int drain_ms = 300;
constexpr std::size_t frame_head = 40;
constexpr std::uint16_t fixture_width = 160;
constexpr std::uint16_t fixture_height = 120;
constexpr std::uint8_t fixture_fps = 10;

// Written byte by byte, so neither the host's byte order nor the alignment of p matters: 300
// becomes 2C 01 00 00.
void put32(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

void put64(std::uint8_t *p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

std::uint32_t get32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::string json_text(const Json::Value &v)
{
    Json::StreamWriterBuilder b;
    return Json::writeString(b, v);
}

// Accepts only an object, because callers index the result by name, which jsoncpp refuses on
// arrays and plain values. Empty input fails as well.
bool json_parse(const std::uint8_t *p, std::size_t n, Json::Value &out)
{
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    std::string err;
    const char *c = reinterpret_cast<const char *>(p);
    return r->parse(c, c + n, &out, &err) && out.isObject();
}

bool send_all(int fd, const std::uint8_t *p, std::size_t n)
{
    while (n > 0) {
        // Without MSG_NOSIGNAL a client that has already closed would raise SIGPIPE and end the
        // whole test process. A send may also take only part of the bytes, hence the loop.
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                pollfd pfd{fd, POLLOUT, 0};
                ::poll(&pfd, 1, idle_poll_ms);
                continue;
            }
            return false;
        }
        p += w;
        n -= std::size_t(w);
    }
    return true;
}

// "MM/DD/YYYY" and "hh:mm:ss" (UTC) to microseconds; 0 when malformed.
std::uint64_t request_time_us(const std::string &date, const std::string &time)
{
    std::tm tm{};
    // Fields missing from a request arrive as empty strings and give 0, which makes the stream
    // start at its first frame.
    if (std::sscanf(date.c_str(), "%d/%d/%d", &tm.tm_mon, &tm.tm_mday, &tm.tm_year) != 3 ||
        std::sscanf(time.c_str(), "%d:%d:%d", &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 3)
        return 0;
    // tm counts months from 0 and years from 1900: 03/05/2024 becomes tm_mon 2 and tm_year 124.
    tm.tm_mon -= 1;
    tm.tm_year -= 1900;
    return std::uint64_t(timegm(&tm)) * 1000000ull;
}

} // namespace

// Fills the head by fixed offsets; from byte 32 on the layout depends on the type, and a type
// other than 'A' gets the picture fields. Bytes not set here stay 0.
StreamFrame make_stream_frame(char type, std::uint8_t encode, std::uint32_t number, std::uint64_t time_us,
                              const std::uint8_t *data, std::size_t size)
{
    StreamFrame f;
    f.type = type;
    f.number = number;
    f.time_us = time_us;
    f.bytes.assign(frame_head, 0);
    std::memcpy(f.bytes.data(), "KvFm", 4);
    f.bytes[4] = std::uint8_t(type);
    f.bytes[5] = encode;
    put32(&f.bytes[8], number);
    put32(&f.bytes[12], std::uint32_t(size));
    put64(&f.bytes[16], time_us);
    if (type == 'A') {
        put32(&f.bytes[32], 8000);
        f.bytes[36] = 1;
        f.bytes[37] = 16; // the bits code of 8-bit G.711 (twice the bits)
        // One pack: the frame's data.
        f.bytes[38] = std::uint8_t(size);
        // This field has 16 bits, so a pack must stay below 65536 bytes.
        f.bytes[39] = std::uint8_t(size >> 8);
    } else {
        f.bytes[32] = std::uint8_t(fixture_width);
        f.bytes[33] = std::uint8_t(fixture_width >> 8);
        f.bytes[34] = std::uint8_t(fixture_height);
        f.bytes[35] = std::uint8_t(fixture_height >> 8);
        f.bytes[36] = fixture_fps;
    }
    f.bytes.insert(f.bytes.end(), data, data + size);
    return f;
}

// Gathers NAL units until a picture slice comes and makes them one frame, so parameter sets travel
// in front of the picture they precede. A second slice of the same picture would count as a new
// frame. Units after the last slice are dropped, and an unreadable file gives no frames.
std::vector<StreamFrame> load_annexb_fixture(const std::string &path, bool hevc, std::uint64_t start_us,
                                             std::uint32_t first_number, std::uint64_t interval_us)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Start-code positions.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i + 3 <= data.size(); ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            // A zero before 00 00 01 belongs to a four-byte start code, so the start moves back by
            // one; otherwise that zero would end up in the previous unit.
            starts.push_back(i > 0 && data[i - 1] == 0 ? i - 1 : i);
            i += 2;
        }
    // Each NAL unit is written with a four-byte start code, as the devices send them.
    std::vector<StreamFrame> frames;
    std::vector<std::uint8_t> unit;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const std::size_t s = starts[k];
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : data.size();
        std::size_t nal = s;
        while (data[nal] == 0)
            ++nal;
        ++nal; // past the 01
        // Two start codes back to back, or one at the end of the file, enclose no bytes, and
        // data[nal] would not belong to this unit.
        if (nal >= end)
            continue;
        static const std::uint8_t start_code[4] = {0, 0, 0, 1};
        unit.insert(unit.end(), start_code, start_code + 4);
        unit.insert(unit.end(), data.begin() + std::ptrdiff_t(nal), data.begin() + std::ptrdiff_t(end));
        bool vcl = false;
        bool key = false;
        if (hevc) {
            // The type is in bits 1 to 6: 0x40 gives 32, a parameter set, and 0x26 gives 19, a key
            // picture. Types 16 to 21 are those where decoding can start.
            const int t = (data[nal] >> 1) & 0x3F;
            vcl = t < 32;
            key = t >= 16 && t <= 21;
        } else {
            // The type is in the low five bits: 0x67 gives 7, a parameter set, and 0x65 gives 5, a
            // key slice.
            const int t = data[nal] & 0x1F;
            vcl = t >= 1 && t <= 5;
            key = t == 5;
        }
        if (!vcl)
            continue;
        // The size before the push is the new frame's index: with first_number 1, start_us 1000000
        // and interval_us 100000 the third frame gets number 3 and time 1200000.
        const std::uint32_t n = first_number + std::uint32_t(frames.size());
        frames.push_back(make_stream_frame(key ? 'I' : 'P', hevc ? stream_encode_h265 : stream_encode_h264, n,
                                           start_us + interval_us * frames.size(), unit.data(), unit.size()));
        unit.clear();
    }
    return frames;
}

std::vector<StreamFrame> load_g711_fixture(const std::string &path, std::size_t chunk, std::uint64_t start_us,
                                           std::uint64_t interval_us, sound_packs packs)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<StreamFrame> frames;
    std::vector<std::uint8_t> pack;
    // A tail shorter than chunk is dropped. chunk must be above 0, as it is also the loop's step.
    for (std::size_t at = 0; at + chunk <= data.size(); at += chunk) {
        pack.clear();
        if (packs == sound_packs::with_header) {
            // A chunk of 160 bytes is 80 words, so the header is 00 01 50 00 and the pack length
            // in the frame head becomes 164, header included.
            const std::size_t words = chunk / 2;
            pack = {0x00, 0x01, std::uint8_t(words), std::uint8_t(words >> 8)};
        }
        pack.insert(pack.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + chunk));
        frames.push_back(make_stream_frame('A', stream_encode_g711a, std::uint32_t(frames.size() + 1),
                                           start_us + interval_us * frames.size(), pack.data(), pack.size()));
    }
    return frames;
}

std::string stream_fixture_dir()
{
    const char *env = std::getenv("KV_TEST_SOURCE_DIR");
    return std::string(env ? env : ".") + "/devsim/fixtures";
}

StreamSim::StreamSim(Options options) : opt_(std::move(options))
{
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so simulators can run side by side; getsockname
    // reads the choice back.
    addr.sin_port = 0;
    ::bind(listen_fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(listen_fd_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr *>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because the thread uses listen_fd_ at once.
    acceptor_ = std::thread([this] { accept_loop(); });
}

StreamSim::~StreamSim()
{
    // The order matters: the flag first, then the acceptor is joined so that no worker can be
    // added, then the workers are joined.
    stop_ = true;
    ::shutdown(listen_fd_, SHUT_RDWR);
    if (acceptor_.joinable())
        acceptor_.join();
    ::close(listen_fd_);
    // Joined outside the lock: a worker takes mutex_ to record a message, so joining while holding
    // it could deadlock.
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        workers.swap(workers_);
    }
    for (auto &t : workers)
        t.join();
}

std::vector<StreamMsg> StreamSim::received() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

// pred runs with mutex_ held, so it must not call received(). It is tested before the first wait,
// and its last value is returned on a timeout.
bool StreamSim::wait_for(const std::function<bool(const std::vector<StreamMsg> &)> &pred, int timeout_ms) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, kvtest::scaledMs(timeout_ms), [&] { return pred(received_); });
}

void StreamSim::accept_loop()
{
    while (!stop_) {
        pollfd pfd{listen_fd_, POLLIN, 0};
        if (::poll(&pfd, 1, idle_poll_ms) <= 0)
            continue;
        const int fd = ::accept(listen_fd_, nullptr, nullptr);
        if (fd < 0)
            continue;
        // Indexes count from 0 in order of acceptance; drop_after_frames applies to index 0 alone.
        const int index = connections_++;
        std::lock_guard<std::mutex> lock(mutex_);
        workers_.emplace_back([this, fd, index] { serve(fd, index); });
    }
}

void StreamSim::serve(int fd, int index)
{
    std::vector<std::uint8_t> in;
    std::string session_id;
    std::string check_id;
    std::string pending_preamble;
    unsigned kind = 0;
    bool streaming = false;
    bool waiting_more = false;
    bool ended = false;
    bool hostile_sent = false;
    bool closing = false;
    std::size_t next = 0;
    int sent_here = 0;
    const std::vector<StreamFrame> *source = &opt_.frames;

    // Sends the fixed head, JSON head, body and payload, sealing the body and the first seal_n
    // payload bytes. The head's text goes into both seals, so it is serialised once and those same
    // bytes are sent. With a head of 14, a sealed body of 68 and a payload of 300 of which 64 are
    // sealed, the last length word is 14 + 68 + 328 = 410.
    auto send_msg = [&](const Json::Value &head, const Json::Value &body, const std::vector<std::uint8_t> &payload,
                        std::size_t seal_n) -> bool {
        const std::string h = json_text(head);
        std::string b = json_text(body);
        std::vector<std::uint8_t> msg(head_size);
        msg.insert(msg.end(), h.begin(), h.end());
        std::vector<std::uint8_t> body_bytes(b.begin(), b.end());
        if (!opt_.plain) {
            body_bytes.resize(b.size() + seal);
            kvnet::gcm_encrypt(opt_.key.data(), opt_.key.size(), reinterpret_cast<const std::uint8_t *>(b.data()),
                               b.size(), body_bytes.data(), body_bytes.size(),
                               {{reinterpret_cast<const std::uint8_t *>(h.data()), h.size()}});
        }
        msg.insert(msg.end(), body_bytes.begin(), body_bytes.end());
        if (seal_n > 0) {
            std::vector<std::uint8_t> sealed(seal_n + seal);
            kvnet::gcm_encrypt(opt_.key.data(), opt_.key.size(), payload.data(), seal_n, sealed.data(), sealed.size(),
                               {{reinterpret_cast<const std::uint8_t *>(h.data()), h.size()}});
            msg.insert(msg.end(), sealed.begin(), sealed.end());
            msg.insert(msg.end(), payload.begin() + std::ptrdiff_t(seal_n), payload.end());
        } else {
            msg.insert(msg.end(), payload.begin(), payload.end());
        }
        put32(&msg[0], magic);
        put32(&msg[4], std::uint32_t(h.size()));
        put32(&msg[8], std::uint32_t(body_bytes.size()));
        put32(&msg[12], std::uint32_t(msg.size() - head_size));
        return send_all(fd, msg.data(), msg.size());
    };
    auto simple = [&](unsigned type, Json::Value body) {
        Json::Value head(Json::objectValue);
        head["msg_type"] = type;
        return send_msg(head, body, {}, 0);
    };
    // Setting closing leads to the graceful close at the end of serve, so the client can still
    // read the refusal.
    auto refuse = [&](unsigned type, int result) {
        Json::Value head(Json::objectValue);
        head["msg_type"] = type;
        Json::Value body(Json::objectValue);
        body["result"] = result;
        send_msg(head, body, {}, 0);
        closing = true;
    };

    auto handle = [&](const StreamMsg &m) {
        switch (m.type) {
        case 10: {
            // Sessions are shared by all connections, so a client may resume on a new connection a
            // session issued on an earlier one. An unknown session gets 402, a wrong key id 401.
            if (m.head.isMember("session_id")) {
                bool known = false;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    for (const auto &s : sessions_)
                        known = known || s == m.head["session_id"].asString();
                }
                if (!known) {
                    refuse(10, 402);
                    return;
                }
                session_id = m.head["session_id"].asString();
            } else {
                if (m.head["key_id"].asString() != opt_.key_id) {
                    refuse(10, 401);
                    return;
                }
                std::lock_guard<std::mutex> lock(mutex_);
                session_id = "sess-" + std::to_string(next_session_++);
                sessions_.push_back(session_id);
            }
            check_id = "chk-" + std::to_string(index + 1);
            Json::Value body(Json::objectValue);
            body["check_id"] = check_id;
            body["session_id"] = session_id;
            simple(10, body);
            break;
        }
        case 1:
        case 2:
        case 3:
        case 11: {
            if (opt_.result != 200) {
                refuse(m.type, opt_.result);
                return;
            }
            kind = m.type;
            Json::Value body(Json::objectValue);
            body["result"] = 200;
            if (kind == 11)
                body["encrypt_length"] = opt_.talk_encrypt ? 1 : 0;
            simple(m.type, body);
            streaming = true;
            source = kind == 11 ? &opt_.talk_frames : &opt_.frames;
            next = 0;
            if (kind == 1 && m.body.isMember("index_time")) {
                // The frame at index_time itself is skipped: with frames at 0, 100000 and 200000,
                // an index_time of 100000 resumes at 200000. Playback and download below include a
                // frame exactly at their start time.
                const std::uint64_t t = m.body["index_time"].asUInt64();
                while (next < source->size() && (*source)[next].time_us <= t)
                    ++next;
            } else if (kind == 2 || kind == 3) {
                const std::uint64_t t =
                    request_time_us(m.body["start_date"].asString(), m.body["start_time"].asString());
                while (next < source->size() && (*source)[next].time_us < t)
                    ++next;
            }
            break;
        }
        case 5:
            waiting_more = false;
            break;
        case 9: {
            if (!opt_.answer_heartbeats)
                break;
            Json::Value body(Json::objectValue);
            body["check_id"] = check_id;
            simple(9, body);
            break;
        }
        // Other messages, such as talk data, need no answer but are still recorded after handle
        // returns.
        default:
            break;
        }
    };

    while (!stop_ && !closing) {
        bool busy = false;
        if (streaming && !waiting_more && !ended) {
            busy = true;
            // Sent raw, without a message head, and not counted as a frame.
            if (!opt_.hostile.empty() && !hostile_sent) {
                hostile_sent = true;
                send_all(fd, opt_.hostile.data(), opt_.hostile.size());
            } else if (next < source->size()) {
                const StreamFrame &f = (*source)[next++];
                Json::Value head(Json::objectValue);
                head["msg_type"] = 8;
                Json::Value body(Json::objectValue);
                // encrypt_length counts the sealed size: 64 leading bytes announce 92. With
                // nothing sealed it must be 0, not 28.
                const std::size_t n = opt_.plain ? 0 : std::min(opt_.seal_bytes, f.bytes.size());
                body["encrypt_length"] = Json::UInt(n ? n + seal : 0);
                if (kind == 1 && opt_.announce_index_time)
                    body["index_time"] = Json::UInt64(f.time_us);
                if (!send_msg(head, body, f.bytes, n))
                    break;
                ++frames_sent_;
                ++sent_here;
                // Only the first connection drops, so a client that reconnects gets the rest. The
                // default -1 cannot match, since sent_here is at least 1 here.
                if (index == 0 && opt_.drop_after_frames == sent_here)
                    break;
                // A pause can also follow the last frame: with 6 frames and pause_every 3, the end
                // message waits for a second request for more.
                if (kind == 2 && opt_.pause_every > 0 && sent_here % opt_.pause_every == 0) {
                    Json::Value b(Json::objectValue);
                    b["check_id"] = check_id;
                    simple(4, b);
                    ++pauses_sent_;
                    waiting_more = true;
                }
            } else if (kind == 2 || kind == 3) {
                Json::Value b(Json::objectValue);
                b["check_id"] = check_id;
                // Type 6 tells of an empty source. A start time after the last frame still gives
                // 7, as the source has frames.
                simple(next == 0 && source->empty() ? 6 : 7, b);
                ended = true;
            } else {
                // Live and talk have no end message; clearing busy makes the poll below wait
                // instead of spinning.
                busy = false;
            }
        }
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, busy ? 0 : idle_poll_ms);
        if (ready > 0) {
            std::uint8_t chunk[65536];
            const ssize_t r = ::recv(fd, chunk, sizeof chunk, 0);
            if (r <= 0)
                break;
            in.insert(in.end(), chunk, chunk + r);
        }
        // Relay preamble: "KvP2PMSG", a length, then the text.
        if (in.size() >= 12 && std::memcmp(in.data(), "KvP2PMSG", 8) == 0) {
            const std::uint32_t n = get32(&in[8]);
            // The rest is still on its way. A beginning shorter than 12 bytes is not taken for a
            // message either, as the loop below needs 16.
            if (in.size() < 12 + n)
                continue;
            // The last byte counted by n is left out of the text: n = 5 keeps 4 characters and
            // removes 17 bytes from the buffer.
            pending_preamble.assign(reinterpret_cast<const char *>(&in[12]), n ? n - 1 : 0);
            in.erase(in.begin(), in.begin() + 12 + n);
        }
        bool bad = false;
        while (in.size() >= head_size && !bad) {
            const std::uint32_t h = get32(&in[4]);
            const std::uint32_t b = get32(&in[8]);
            const std::uint32_t t = get32(&in[12]);
            // Added in 64 bits, because two large lengths could wrap in 32 and pass as small.
            if (get32(&in[0]) != magic || std::uint64_t(h) + b > t) {
                bad = true;
                break;
            }
            if (in.size() < head_size + t)
                break;
            StreamMsg m;
            m.connection = index;
            m.preamble = pending_preamble;
            pending_preamble.clear();
            m.body_len = b;
            // Points into in, so the message may be erased from the buffer only after body and
            // payload are copied out.
            const std::uint8_t *hp = &in[head_size];
            std::vector<std::uint8_t> body(hp + h, hp + h + b);
            if (!opt_.plain) {
                const int n = kvnet::gcm_decrypt(opt_.key.data(), opt_.key.size(), body.data(), body.size(), body.data(),
                                                 body.size(), {{hp, h}});
                if (n <= 0) {
                    bad = true;
                    break;
                }
                body.resize(std::size_t(n));
            }
            if (!json_parse(hp, h, m.head) || !json_parse(body.data(), body.size(), m.body)) {
                bad = true;
                break;
            }
            // Read through a const reference: the non-const operator would insert a null msg_type
            // into the head that tests see. A missing type reads as 0.
            m.type = static_cast<const Json::Value &>(m.head)["msg_type"].asUInt();
            std::vector<std::uint8_t> payload(hp + h + b, hp + t);
            const Json::Value &cbody = m.body;
            const std::uint32_t e = cbody["encrypt_length"].asUInt();
            // e covers the sealed bytes only: of a 328-byte payload with e = 92, 64 bytes are
            // opened and the 236 plain ones appended, giving 300.
            if (e > 0 && e <= payload.size()) {
                std::vector<std::uint8_t> plain(e);
                const int n = kvnet::gcm_decrypt(opt_.key.data(), opt_.key.size(), payload.data(), e, plain.data(),
                                                 plain.size(), {{hp, h}});
                if (n <= 0) {
                    bad = true;
                    break;
                }
                plain.resize(std::size_t(n));
                plain.insert(plain.end(), payload.begin() + e, payload.end());
                payload.swap(plain);
            }
            m.payload = std::move(payload);
            in.erase(in.begin(), in.begin() + std::ptrdiff_t(head_size + t));
            // Handled before it is recorded, so once wait_for sees a message its answer has been
            // sent. It also has to precede the move below.
            handle(m);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.push_back(std::move(m));
            }
            cv_.notify_all();
        }
        if (bad)
            break;
    }
    // Close gracefully so that what was sent still arrives.
    ::shutdown(fd, SHUT_WR);
    // Reading on until the client closes, or the time is up, matters: closing a TCP socket with
    // unread input can reset the connection and lose what was just sent.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(drain_ms);
    while (std::chrono::steady_clock::now() < until) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, idle_poll_ms) > 0) {
            std::uint8_t chunk[4096];
            if (::recv(fd, chunk, sizeof chunk, 0) <= 0)
                break;
        }
    }
    ::close(fd);
}

} // namespace devsim
