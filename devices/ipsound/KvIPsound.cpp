// The IP speaker library: one RTSP audio back-channel per talk connection,
// file plays decoded with FFmpeg into the codec the speaker offers and paced
// in real time. Reports go to the caller's callback from the library's own
// threads, never after KvIPsoundStopTalk has returned. Neither the password
// nor the stream path (which carries the password's digest) is ever logged.
#include "KvIPsound.h"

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
constexpr int kSampleRate = 8000;
constexpr int kFrameSamples = 160; // 20 ms
constexpr auto kFrameTime = std::chrono::milliseconds(20);
constexpr uint8_t kPayloadPcmu = 0;
constexpr uint8_t kPayloadPcma = 8;
constexpr std::size_t kFrameHeadSize = rtsp::rtsp_client::kTalkFrameHeadSize;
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

uint8_t linearToUlaw(int16_t pcm)
{
    constexpr int kBias = 0x84;
    constexpr int kClip = 32635;
    int sample = pcm;
    const int sign = (sample >> 8) & 0x80;
    if (sign)
        sample = -sample;
    if (sample > kClip)
        sample = kClip;
    sample += kBias;
    int exponent = 7;
    for (int mask = 0x4000; (sample & mask) == 0 && exponent > 0; mask >>= 1)
        --exponent;
    const int mantissa = (sample >> (exponent + 3)) & 0x0F;
    return static_cast<uint8_t>(~(sign | (exponent << 4) | mantissa));
}

uint8_t linearToAlaw(int16_t pcm)
{
    int sample = pcm >> 3;
    int mask = 0xD5;
    if (sample < 0) {
        mask = 0x55;
        sample = -sample - 1;
    }
    static const int kSegmentEnd[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
    int segment = 0;
    while (segment < 8 && sample > kSegmentEnd[segment])
        ++segment;
    if (segment >= 8)
        return static_cast<uint8_t>(0x7F ^ mask);
    int value = segment << 4;
    value |= segment < 2 ? (sample >> 1) & 0x0F : (sample >> segment) & 0x0F;
    return static_cast<uint8_t>(value ^ mask);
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
        const bool sent = !mine || avcodec_send_packet(decoder.get(), packet.get()) >= 0;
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
        uint8_t payloadType = kPayloadPcmu;
        for (const auto &c : handler->backchannel_codecs()) {
            if (c.payload_type == kPayloadPcmu || c.payload_type == kPayloadPcma) {
                payloadType = static_cast<uint8_t>(c.payload_type);
                break;
            }
        }
        const std::size_t frames = (samples.size() + kFrameSamples - 1) / kFrameSamples;
        samples.resize(frames * kFrameSamples, 0);
        auto next = std::chrono::steady_clock::now();
        uint64_t ptsUs = 0;
        for (int done = 0; count < 0 || done < count;) {
            for (std::size_t f = 0; f < frames; ++f) {
                if (!waitUntil(next))
                    return;
                auto bytes = boost::make_shared<std::vector<uint8_t>>(kFrameHeadSize + kFrameSamples, 0);
                uint8_t *head = bytes->data();
                std::memcpy(head, "KvFm", 4);
                head[4] = 'A';
                for (int i = 0; i < 8; ++i)
                    head[24 + i] = static_cast<uint8_t>(ptsUs >> (8 * i));
                head[38] = static_cast<uint8_t>(kFrameSamples);
                head[39] = static_cast<uint8_t>(kFrameSamples >> 8);
                for (int i = 0; i < kFrameSamples; ++i) {
                    const int16_t s = samples[f * kFrameSamples + std::size_t(i)];
                    head[kFrameHeadSize + std::size_t(i)] =
                        payloadType == kPayloadPcma ? linearToAlaw(s) : linearToUlaw(s);
                }
                hl::shared_buffer buffer;
                buffer.data = bytes->data();
                buffer.size = bytes->size();
                buffer.owner = bytes;
                handler->send(buffer, payloadType);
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

    void stop()
    {
        {
            std::lock_guard<std::mutex> guard(reportLock);
            std::lock_guard<std::mutex> state(lock);
            stopping = true;
        }
        changed.notify_all();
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
    talk->handler->set_payload_type(kPayloadPcmu);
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
