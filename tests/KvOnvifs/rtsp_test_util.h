#pragma once
// What the RTSP client's tests share: interleaved RTP packets built in memory,
// a frame collector, and a Python peer started on loopback and ended by PID.
#include "KvTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client.h"

#include <algorithm>

namespace rtsptest {

using bytes = std::vector<uint8_t>;

inline bytes from_hex(const char *hex)
{
    bytes out;
    for (const char *p = hex; p[0] && p[1];) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}

struct rtp_packet {
    int channel = 0;
    int pt = 96;
    uint16_t seq = 0;
    uint32_t ts = 0;
    uint32_t ssrc = 0x11223344;
    bool marker = false;
    bytes payload;
};

// The ONVIF replay header extension: NTP time, then C/E/D flags, CSeq and padding.
inline bytes replay_extension(uint64_t ntp, uint8_t flags = 0x80, uint8_t cseq = 0)
{
    bytes e = {0xAB, 0xAC, 0x00, 0x03};
    for (int i = 7; i >= 0; --i)
        e.push_back(static_cast<uint8_t>(ntp >> (8 * i)));
    e.push_back(flags);
    e.push_back(cseq);
    e.push_back(0);
    e.push_back(0);
    return e;
}

// '$', channel, length, then the RTP packet; extension: a whole header
// extension (profile, length, words), empty for none.
inline bytes interleave(const rtp_packet &p, const bytes &extension = {})
{
    bytes rtp = {static_cast<uint8_t>(extension.empty() ? 0x80 : 0x90), static_cast<uint8_t>((p.marker ? 0x80 : 0) | (p.pt & 0x7F)),
                 static_cast<uint8_t>(p.seq >> 8), static_cast<uint8_t>(p.seq),
                 static_cast<uint8_t>(p.ts >> 24), static_cast<uint8_t>(p.ts >> 16),
                 static_cast<uint8_t>(p.ts >> 8), static_cast<uint8_t>(p.ts),
                 static_cast<uint8_t>(p.ssrc >> 24), static_cast<uint8_t>(p.ssrc >> 16),
                 static_cast<uint8_t>(p.ssrc >> 8), static_cast<uint8_t>(p.ssrc)};
    rtp.insert(rtp.end(), extension.begin(), extension.end());
    rtp.insert(rtp.end(), p.payload.begin(), p.payload.end());
    bytes out = {0x24, static_cast<uint8_t>(p.channel), static_cast<uint8_t>(rtp.size() >> 8),
                 static_cast<uint8_t>(rtp.size())};
    out.insert(out.end(), rtp.begin(), rtp.end());
    return out;
}

inline void append(bytes &to, const bytes &b) { to.insert(to.end(), b.begin(), b.end()); }

// An H.264 stream of pictures, each cut into FU-A fragments, one packet each:
// what was sent (each picture in Annex B form, as the client hands it on) and
// the interleaved packets in order.
struct fu_stream {
    struct picture {
        bytes annexb;
        bool key = false;
    };
    std::vector<picture> pictures;
    std::vector<bytes> packets;
    std::vector<int> picture_of; // the picture of each packet
};

// frames pictures, a key frame every gop, fragments packets each; pictures
// whose index is in non_reference carry nal_ref_idc 0. Every picture's bytes
// are its own (its index in them), so a merged or partial one shows.
// marked: the last packet of each picture carries the RTP marker bit.
inline fu_stream make_fu_stream(int frames, int gop, int fragments, uint16_t first_seq = 0,
                                const std::vector<int> &non_reference = {}, int fragment_bytes = 40,
                                bool marked = true)
{
    fu_stream s;
    uint16_t seq = first_seq;
    for (int i = 0; i < frames; ++i) {
        const bool key = i % gop == 0;
        const bool ref = std::find(non_reference.begin(), non_reference.end(), i) == non_reference.end();
        const uint8_t nri = ref ? 0x60 : 0x00;
        const uint8_t type = key ? 5 : 1;
        fu_stream::picture pic;
        pic.key = key;
        pic.annexb = {0, 0, 0, 1, static_cast<uint8_t>(nri | type)};
        for (int f = 0; f < fragments; ++f) {
            bytes body;
            for (int b = 0; b < fragment_bytes; ++b)
                body.push_back(static_cast<uint8_t>((i * 31 + f * 7 + b) | 1)); // no zero bytes: no start codes
            // First byte: first_mb_in_slice 0 (its ue(v) bit 1) and the picture's index.
            body[0] = static_cast<uint8_t>(0x80 | (i & 0x7F));
            body[1] = static_cast<uint8_t>(0x80 | ((i >> 7) & 0x7F));
            append(pic.annexb, body);
            const uint8_t fu_header = static_cast<uint8_t>((f == 0 ? 0x80 : 0) | (f == fragments - 1 ? 0x40 : 0) | type);
            bytes payload = {static_cast<uint8_t>(nri | 28), fu_header};
            append(payload, body);
            s.packets.push_back(interleave({0, 96, seq++, 3000u * static_cast<uint32_t>(i), 0x1234,
                                            marked && f == fragments - 1, payload}));
            s.picture_of.push_back(i);
        }
        s.pictures.push_back(pic);
    }
    return s;
}

// A stream of key pictures alone (H.264 IDR or H.265 IDR_W_RADL), each in
// fragments packets (one: a single NAL unit packet), its last one marked, at
// 25 pictures a second. pairs_share: pictures 2k and 2k + 1 carry one RTP
// timestamp, as a server whose media clock rounds sends them. Every picture's
// bytes are its own and begin its picture (first_mb_in_slice 0, or the first
// slice flag).
inline fu_stream make_key_stream(bool h265, int frames, int fragments, bool pairs_share = false)
{
    fu_stream s;
    const bytes header = h265 ? bytes{0x26, 0x01} : bytes{0x65};
    const uint8_t type = h265 ? 19 : 5;
    for (int i = 0; i < frames; ++i) {
        bytes body;
        for (int b = 0; b < 12 * fragments; ++b)
            body.push_back(static_cast<uint8_t>((i * 37 + b * 5) | 1)); // no zero bytes: no start codes
        body[0] = static_cast<uint8_t>(0x80 | (i & 0x7F));
        fu_stream::picture pic;
        pic.key = true;
        pic.annexb = {0, 0, 0, 1};
        append(pic.annexb, header);
        append(pic.annexb, body);
        const uint32_t ts = 3600u * static_cast<uint32_t>(pairs_share ? i / 2 * 2 : i);
        for (int f = 0; f < fragments; ++f) {
            bytes payload;
            if (fragments == 1) {
                payload = header;
            } else {
                const uint8_t fu = static_cast<uint8_t>((f == 0 ? 0x80 : 0) | (f == fragments - 1 ? 0x40 : 0) | type);
                payload = h265 ? bytes{0x62, 0x01, fu} : bytes{0x7C, fu};
            }
            payload.insert(payload.end(), body.begin() + 12 * f, body.begin() + 12 * (f + 1));
            s.packets.push_back(interleave({0, 96, static_cast<uint16_t>(s.packets.size()), ts, 0x1234,
                                            f == fragments - 1, payload}));
            s.picture_of.push_back(i);
        }
        s.pictures.push_back(pic);
    }
    return s;
}

// One delivered frame, copied out of its views.
struct frame {
    bytes head;
    bytes payload;
    // when a client handed it over, on the steady clock (CLOCK_MONOTONIC, as
    // the scripted server's times), in microseconds; 0 when copied by hand
    int64_t arrived_us = 0;
    char type() const { return static_cast<char>(head[4]); }
    int codec() const { return head[5]; }
    uint32_t u32(int at) const
    {
        uint32_t v = 0;
        std::memcpy(&v, head.data() + at, 4);
        return v;
    }
    uint64_t u64(int at) const
    {
        uint64_t v = 0;
        std::memcpy(&v, head.data() + at, 8);
        return v;
    }
    uint16_t u16(int at) const
    {
        uint16_t v = 0;
        std::memcpy(&v, head.data() + at, 2);
        return v;
    }
};

inline frame copy_frame(const rtsp::frame_views &views)
{
    frame f;
    f.head.assign(views[0].data, views[0].data + views[0].size);
    for (std::size_t i = 1; i < views.size(); ++i)
        if (views[i].size)
            f.payload.insert(f.payload.end(), views[i].data, views[i].data + views[i].size);
    return f;
}

// Thread-safe record of what a client reported.
struct collector {
    std::mutex mutex;
    std::vector<frame> frames;
    std::vector<int> states;
    std::vector<rtsp::client::stream_param> facts;

    std::size_t frame_count()
    {
        std::lock_guard<std::mutex> l(mutex);
        return frames.size();
    }
    std::vector<int> state_list()
    {
        std::lock_guard<std::mutex> l(mutex);
        return states;
    }
    // The states told, once at least n were or the wait ran out: a state goes
    // out on the backend's strand and may come after the first frames.
    std::vector<int> states_told(std::size_t n, int wait_ms = 15000)
    {
        kvtest::waitUntil([&] { return state_list().size() >= n; }, wait_ms);
        return state_list();
    }
    std::vector<frame> frame_list()
    {
        std::lock_guard<std::mutex> l(mutex);
        return frames;
    }
};

// Parameters whose callbacks record into c; the state and stream callbacks run
// on the single-threaded global backend, as the ONVIF adapter binds them. The
// callbacks share the collector: a callback that is running when the client is
// closed may still finish after the test has let go of it.
inline rtsp::client::connect_param make_param(const std::shared_ptr<collector> &c, const std::string &port,
                                              const std::string &path, const std::string &user = {},
                                              const std::string &password = {})
{
    static hl::strand::global_strand callbacks;
    rtsp::client::connect_param p;
    p.host = "127.0.0.1";
    p.port = port;
    p.path = path;
    p.user = user;
    p.password = password;
    p.frame_rate = 25;
    p.with_audio = true;
    std::shared_ptr<collector> cp = c;
    p.state_callback = hl::strand::bind<hl::strand::__global_tag>(
        callbacks, nullptr, std::function<void(rtsp::client::connect_state)>([cp](rtsp::client::connect_state s) {
            std::lock_guard<std::mutex> l(cp->mutex);
            cp->states.push_back(s);
        }));
    p.stream_callback = hl::strand::bind<hl::strand::__global_tag>(
        callbacks, nullptr, std::function<void(rtsp::client::stream_param)>([cp](rtsp::client::stream_param s) {
            std::lock_guard<std::mutex> l(cp->mutex);
            cp->facts.push_back(s);
        }));
    p.frame_callback = [cp](const rtsp::frame_views &v) {
        frame f = copy_frame(v);
        f.arrived_us = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
        std::lock_guard<std::mutex> l(cp->mutex);
        cp->frames.push_back(std::move(f));
    };
    return p;
}

// One reply of the scripted RTSP server (rtsp_script_server.py).
inline QJsonObject make_reply(const char *status, const QJsonObject &headers = {}, const QString &body = {})
{
    QJsonObject r;
    r["status"] = status;
    r["headers"] = headers;
    if (!body.isEmpty())
        r["body"] = body;
    return r;
}

// A Python peer on loopback: started with its arguments, it prints "PORT n";
// every later stdout line is kept. Ended by its PID when the object goes.
class py_peer {
public:
    bool start(const QString &script, const QStringList &args)
    {
        m_proc.setProgram(kvtest::systemPython());
        m_proc.setArguments(QStringList{kvtest::sourceDir() + QStringLiteral("/KvOnvifs/") + script} + args);
        m_proc.setProcessChannelMode(QProcess::SeparateChannels);
        m_proc.start();
        if (!m_proc.waitForStarted(kvtest::deadlineMs(5000)))
            return false;
        return kvtest::waitUntil(
            [this] {
                read();
                return m_port != 0 || m_proc.state() == QProcess::NotRunning;
            },
            20000) &&
               m_port != 0;
    }
    ~py_peer()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.terminate();
            if (!m_proc.waitForFinished(kvtest::deadlineMs(3000))) {
                m_proc.kill();
                m_proc.waitForFinished(kvtest::deadlineMs(3000));
            }
        }
    }
    std::string port() const { return std::to_string(m_port); }
    QStringList lines()
    {
        read();
        return m_lines;
    }
    QString errors() { return QString::fromUtf8(m_proc.readAllStandardError()); }
    // The JSON lines printed so far whose "event" is kind.
    std::vector<QJsonObject> events(const char *kind)
    {
        std::vector<QJsonObject> out;
        for (const QString &line : lines()) {
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
            if (o["event"].toString() == kind)
                out.push_back(o);
        }
        return out;
    }

private:
    void read()
    {
        // What the peer printed may still lie in the pipe: QProcess takes it
        // in only when the event loop or a wait looks. A line printed before
        // the peer sent something the test has already received must be seen
        // now, so the pipe is emptied here without waiting.
        while (m_proc.state() == QProcess::Running && m_proc.waitForReadyRead(0)) {
        }
        m_buffer += m_proc.readAllStandardOutput();
        int nl;
        while ((nl = m_buffer.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_buffer.left(nl));
            m_buffer.remove(0, nl + 1);
            if (m_port == 0 && line.startsWith(QStringLiteral("PORT ")))
                m_port = line.mid(5).toInt();
            else
                m_lines << line;
        }
    }
    QProcess m_proc;
    QByteArray m_buffer;
    int m_port = 0;
    QStringList m_lines;
};

} // namespace rtsptest
