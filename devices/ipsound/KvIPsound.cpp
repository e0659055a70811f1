// The IP speaker library: one RTSP audio back-channel per talk connection,
// file plays decoded with FFmpeg into the codec the speaker offers and paced
// in real time. An intercom is a session that plays the speaker's sound track
// on this machine's loudspeaker and sends the microphone on the back-channel.
// Reports go to the caller's callback from the library's own
// threads, never after KvIPsoundStopTalk has returned. Neither the password
// nor the stream path (which carries the password's digest) is ever logged.
#include "KvIPsound.h"

#include "KvQtAudio.h"
#include "TalkAudio.h"
#include "client.h"
#include "hl_strand.h"
#include "session_description.h"
#include "talkback_handler.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <boost/make_shared.hpp>

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using rtsp::client_types;
using rtsp::rtsp_client::talkback_handler;

constexpr int kStatusConnected = 1;
constexpr int kStatusConnectFailed = 2;
constexpr int kStatusClosedByPeer = 3;
constexpr int kStatusPlayed = 100;
constexpr int kStatusProgress = 101;
constexpr int kStatusSendFailed = 102;
constexpr int kConnectTimeoutMs = 3000;
constexpr int kReadyTimeoutMs = 15000;
constexpr int kSampleRate = kvipsound::kTalkSampleRate;
constexpr int kFrameSamples = kvipsound::kTalkFrameSamples;
constexpr auto kFrameTime = std::chrono::milliseconds(20);
constexpr std::size_t kMaxDecodedSamples = std::size_t(kSampleRate) * 60 * 30; // 30 minutes

std::mutex &redirectLock()
{
    static std::mutex m;
    return m;
}
std::map<std::string, std::string> &redirects()
{
    static std::map<std::string, std::string> r;
    return r;
}

std::string effectivePort(const std::string &port)
{
    std::lock_guard<std::mutex> guard(redirectLock());
    auto it = redirects().find(port);
    return it == redirects().end() ? port : it->second;
}

hl::strand::global_strand &resultStrand()
{
    static hl::strand::global_strand *strand = new hl::strand::global_strand;
    return *strand;
}

// The intercom's microphone and loudspeaker: the desktop's sound system.
kv::AudioBackend &soundBackend()
{
    static kv::QtAudioBackend *backend = new kv::QtAudioBackend;
    return *backend;
}

// Whether a TCP connection to host:port opens within the bound.
bool reachable(const std::string &host, const std::string &port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
        return false;
    bool ok = false;
    for (addrinfo *a = found; a && !ok; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t len = sizeof error;
            ok = poll(&p, 1, kConnectTimeoutMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 &&
                 error == 0;
        }
        close(fd);
    }
    freeaddrinfo(found);
    return ok;
}

// Decodes a WAV or MP3 file to 8 kHz mono 16-bit samples; false when the
// file cannot be read as audio.
bool decodeFile(const std::string &path, std::vector<int16_t> &out)
{
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return false;
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext *)> formatGuard(
        format, [](AVFormatContext *f) { avformat_close_input(&f); });
    if (avformat_find_stream_info(format, nullptr) < 0)
        return false;
    const AVCodec *codec = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec)
        return false;
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext *)> decoder(avcodec_alloc_context3(codec),
                                                                      [](AVCodecContext *c) { avcodec_free_context(&c); });
    if (!decoder || avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return false;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    SwrContext *swr = nullptr;
    if (swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_S16, kSampleRate, &decoder->ch_layout, decoder->sample_fmt,
                            decoder->sample_rate, 0, nullptr) < 0 ||
        swr_init(swr) < 0) {
        swr_free(&swr);
        return false;
    }
    std::unique_ptr<SwrContext, void (*)(SwrContext *)> swrGuard(swr, [](SwrContext *s) { swr_free(&s); });
    std::unique_ptr<AVPacket, void (*)(AVPacket *)> packet(av_packet_alloc(), [](AVPacket *p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame *)> frame(av_frame_alloc(), [](AVFrame *f) { av_frame_free(&f); });
    auto convert = [&](const AVFrame *in) {
        const int room = swr_get_out_samples(swr, in ? in->nb_samples : 0);
        if (room <= 0)
            return true;
        std::vector<int16_t> chunk(static_cast<std::size_t>(room));
        uint8_t *dst = reinterpret_cast<uint8_t *>(chunk.data());
        const int got = swr_convert(swr, &dst, room, in ? const_cast<const uint8_t **>(in->extended_data) : nullptr,
                                    in ? in->nb_samples : 0);
        if (got < 0)
            return false;
        out.insert(out.end(), chunk.begin(), chunk.begin() + got);
        return out.size() <= kMaxDecodedSamples;
    };
    auto drain = [&] {
        int r;
        while ((r = avcodec_receive_frame(decoder.get(), frame.get())) == 0) {
            const bool ok = convert(frame.get());
            av_frame_unref(frame.get());
            if (!ok)
                return false;
        }
        return r == AVERROR(EAGAIN) || r == AVERROR_EOF;
    };
    while (av_read_frame(format, packet.get()) >= 0) {
        const bool mine = packet->stream_index == stream;
        // The decoder reads past the packet into the padding behind it, which
        // must be zero: the MP3 reader leaves the bytes it read ahead there.
        // Growing by nothing zeroes it (in a copy when the buffer is shared).
        const bool sent =
            !mine || (av_grow_packet(packet.get(), 0) >= 0 && avcodec_send_packet(decoder.get(), packet.get()) >= 0);
        av_packet_unref(packet.get());
        if (!sent || (mine && !drain()))
            return false;
    }
    avcodec_send_packet(decoder.get(), nullptr);
    if (!drain() || !convert(nullptr))
        return false;
    return !out.empty();
}

struct Talk : std::enable_shared_from_this<Talk> {
    std::string host;
    std::string port;
    std::string path;
    std::string user;
    std::string password;
    bool playFile = false;
    KvIPsoundStatusCallback callback = nullptr;
    void *userData = nullptr;

    boost::shared_ptr<talkback_handler> handler;
    std::mutex lock;
    std::condition_variable changed;
    bool ready = false;
    bool ended = false;
    bool stopping = false; // under lock: no report is made any more
    std::mutex reportLock;
    std::thread player;
    // Intercom: a session that plays the speaker's sound track and carries
    // the microphone on its back-channel, and the sound of this machine.
    boost::shared_ptr<rtsp::client> session;
    std::unique_ptr<kvipsound::IntercomAudio> audio;
    uint8_t intercomPayload = kvipsound::kPayloadPcmu; // under lock

    void report(int status, int value1 = 0)
    {
        std::lock_guard<std::mutex> guard(reportLock);
        {
            std::lock_guard<std::mutex> state(lock);
            if (stopping)
                return;
        }
        IPSoundResParam res;
        res.status = status;
        res.value1 = value1;
        callback(res, userData);
    }

    void onResult(client_types::talkback_result_type result)
    {
        bool wasReady = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            wasReady = ready;
            if (result == client_types::talk_ready)
                ready = true;
            else
                ended = true;
        }
        changed.notify_all();
        if (result == client_types::talk_ready)
            report(kStatusConnected);
        else if (result == client_types::talk_send_failed)
            report(kStatusSendFailed);
        else
            report(wasReady ? kStatusClosedByPeer : kStatusConnectFailed);
    }

    // Waits for the back-channel to run; false when it ended or is stopped.
    bool waitReady()
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, std::chrono::milliseconds(kReadyTimeoutMs),
                         [this] { return ready || ended || stopping; });
        return ready && !ended && !stopping;
    }

    // Sleeps until the moment, or less when the talk ends; false then.
    bool waitUntil(std::chrono::steady_clock::time_point when)
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_until(guard, when, [this] { return ended || stopping; });
        return !ended && !stopping;
    }

    void play(const std::string &file, int count)
    {
        std::vector<int16_t> samples;
        if (!decodeFile(file, samples)) {
            report(kStatusSendFailed);
            return;
        }
        if (!waitReady())
            return;
        std::vector<int32_t> offered;
        for (const auto &c : handler->backchannel_codecs())
            offered.push_back(c.payload_type);
        const uint8_t payloadType = kvipsound::chooseTalkPayload(offered);
        const std::size_t frames = (samples.size() + kFrameSamples - 1) / kFrameSamples;
        samples.resize(frames * kFrameSamples, 0);
        auto next = std::chrono::steady_clock::now();
        uint64_t ptsUs = 0;
        for (int done = 0; count < 0 || done < count;) {
            for (std::size_t f = 0; f < frames; ++f) {
                if (!waitUntil(next))
                    return;
                handler->send(kvipsound::makeTalkFrame(&samples[f * kFrameSamples], payloadType, ptsUs), payloadType);
                ptsUs += 20000;
                next += kFrameTime;
            }
            ++done;
            report(kStatusProgress, done);
        }
        // The last frame is out once its time has passed.
        if (waitUntil(next))
            report(kStatusPlayed);
    }

    void onIntercomFormats(const std::vector<rtsp::rtsp_client::backchannel_codec> &codecs)
    {
        std::vector<int32_t> offered;
        for (const auto &c : codecs)
            offered.push_back(c.payload_type);
        std::lock_guard<std::mutex> guard(lock);
        intercomPayload = kvipsound::chooseTalkPayload(offered);
    }

    void onIntercomStatus(int status)
    {
        bool wasReady = false;
        uint8_t payload = kvipsound::kPayloadPcmu;
        {
            std::lock_guard<std::mutex> guard(lock);
            wasReady = ready;
            payload = intercomPayload;
            if (status == client_types::talk_running)
                ready = true;
            else
                ended = true;
        }
        if (status == client_types::talk_running) {
            audio->startSending(payload);
            report(kStatusConnected);
        } else if (status == client_types::talk_auth_failed) {
            report(kStatusConnectFailed);
        } else {
            report(wasReady ? kStatusClosedByPeer : kStatusConnectFailed);
        }
    }

    void startIntercom(kv::AudioBackend &sound)
    {
        audio = std::make_unique<kvipsound::IntercomAudio>(sound);
        session = boost::make_shared<rtsp::client>();
        rtsp::client::connect_param_talk p;
        p.host = host;
        p.port = port;
        p.path = path;
        p.user = user;
        p.password = password;
        p.talk_option = kvipsound::kPayloadPcmu;
        std::weak_ptr<Talk> weak = shared_from_this();
        p.talk_status_callback = [weak](int status) {
            if (auto t = weak.lock())
                t->onIntercomStatus(status);
        };
        p.talk_formats_callback = [weak](const std::vector<rtsp::rtsp_client::backchannel_codec> &codecs) {
            if (auto t = weak.lock())
                t->onIntercomFormats(codecs);
        };
        kvipsound::IntercomAudio *sink = audio.get(); // closed in stop, before the session goes
        p.talk_audio_callback = [weak, sink](const rtsp::frame_views &frame) {
            if (auto t = weak.lock())
                sink->play(frame);
        };
        // The sender holds the session, not the talk: the last owner of the
        // talk is never the microphone's own thread.
        boost::shared_ptr<rtsp::client> out = session;
        audio->open([out](const hl::shared_buffer &frame, uint8_t payloadType) {
            out->talkonly_send(frame, payloadType);
        });
        session->connect_talkonly(p);
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> guard(reportLock);
            std::lock_guard<std::mutex> state(lock);
            stopping = true;
        }
        changed.notify_all();
        if (audio)
            audio->close();
        if (session)
            session->talkonly_stop();
        if (player.joinable())
            player.join();
        if (handler)
            handler->stop(false);
    }
};

struct Holder {
    std::shared_ptr<Talk> talk;
};

} // namespace

extern "C" {

void *KvIPsoundStartTalk(IPSoundTalkParam *param)
{
    if (!param || !param->address || !param->port || !param->callback)
        return nullptr;
    auto talk = std::make_shared<Talk>();
    talk->host = param->address;
    talk->port = effectivePort(param->port);
    talk->path = param->url ? param->url : "";
    talk->user = param->user ? param->user : "";
    talk->password = param->password ? param->password : "";
    talk->playFile = param->playFile;
    talk->callback = param->callback;
    talk->userData = param->userData;
    if (!reachable(talk->host, talk->port))
        return nullptr;
    if (!talk->playFile) {
        talk->startIntercom(soundBackend());
        return new Holder{talk};
    }
    client_types::connect_param connect;
    connect.host = talk->host;
    connect.port = talk->port;
    connect.path = talk->path;
    connect.user = talk->user;
    connect.password = talk->password;
    std::weak_ptr<Talk> weak = talk;
    auto done = hl::strand::bind<hl::strand::__global_tag>(
        resultStrand(), nullptr, std::function<void(client_types::talkback_result_type)>([weak](client_types::talkback_result_type r) {
            if (auto t = weak.lock())
                t->onResult(r);
        }));
    talk->handler = boost::make_shared<talkback_handler>(0, 0, connect, done);
    talk->handler->set_caller_fed(true);
    talk->handler->set_payload_type(kvipsound::kPayloadPcmu);
    talk->handler->start();
    return new Holder{talk};
}

int KvIPsoundSendPlayFile(void *handle, IPSoundPlayFileParam *param)
{
    auto *holder = static_cast<Holder *>(handle);
    if (!holder || !param || !param->filePath || !holder->talk->playFile || holder->talk->player.joinable())
        return -1;
    std::shared_ptr<Talk> talk = holder->talk;
    const std::string file = param->filePath;
    const int count = param->playCount;
    talk->player = std::thread([talk, file, count] { talk->play(file, count); });
    return 0;
}

int KvIPsoundStopTalk(void *handle)
{
    auto *holder = static_cast<Holder *>(handle);
    if (!holder)
        return -1;
    holder->talk->stop();
    delete holder;
    return 0;
}

void KvIPsoundRelease()
{
    // The library's executors: its own where its RTSP client is linked into
    // it (hidden, which the program's stop of its executors does not reach),
    // else the program's, whose stop runs once.
    hl::strand::stop_backends();
}

void KvIPsoundRedirectPort(const char *port, const char *to)
{
    if (!port)
        return;
    std::lock_guard<std::mutex> guard(redirectLock());
    if (to)
        redirects()[port] = to;
    else
        redirects().erase(port);
}

} // extern "C"
