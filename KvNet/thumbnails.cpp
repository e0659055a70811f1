#include "thumbnails.h"

#include "session_handle.h"
#include "task_pool.h"

#include "kv_net_log.h"
#include "record/WholeFile.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace kvnet {

namespace {
constexpr std::uint16_t main_playback_thumbnails = 811;
constexpr std::uint16_t main_channel_thumbnails = 812;
constexpr int thumb_attempts = 3;
constexpr std::uint8_t thumb_pack_type_end = 3;
constexpr std::uint8_t pack_type_head = 5;
constexpr std::size_t thumb_size_offset = 4;
constexpr std::size_t thumb_type_offset = 8;
constexpr std::size_t channel_size_offset = 12;
constexpr std::size_t channel_type_offset = 17;
constexpr std::uint32_t picture_jpeg = 1;
constexpr std::uint32_t picture_png = 2;
constexpr std::size_t folder_max_chars = 255;

std::atomic<int> g_thumb_file_counter{0};
std::mutex g_channel_name_mutex;
long long g_last_channel_ms = 0;

bool write_picture(const std::string &path, const std::uint8_t *frame, std::size_t frame_len)
{
    if (frame_len < frame_head_size)
        return false;
    std::size_t len = get_u32(frame + frame_head_length_offset);
    len = std::min(len, frame_len - frame_head_size);
    // Whole or not at all: a disk that fills leaves no cut picture.
    return kvrec::writeWholeFile(path, frame + frame_head_size, len);
}

// Milliseconds of the wall clock, made unique within the process so that two
// pictures of one millisecond do not overwrite each other.
long long unique_channel_ms()
{
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    std::lock_guard<std::mutex> lock(g_channel_name_mutex);
    g_last_channel_ms = now > g_last_channel_ms ? now : g_last_channel_ms + 1;
    return g_last_channel_ms;
}

// The folder as the 256-byte field keeps it; empty (logged) when it is longer:
// a cut path names another folder, which would be created and written into.
std::string folder_text(const char *folder)
{
    const std::size_t size = std::strlen(folder);
    if (size > folder_max_chars) {
        log_status(log_err, log_cat_remote, "thumbnail folder of %zu bytes is longer than %zu: refused\n", size,
                   folder_max_chars);
        return {};
    }
    return folder;
}

// A response head cut to `max` bytes, or padded with zeros up to it.
std::vector<std::uint8_t> padded_head(const PackBuf &pack, std::size_t max)
{
    std::vector<std::uint8_t> head(pack.data.begin(), pack.data.begin() + std::min(pack.data.size(), max));
    head.resize(max, 0);
    return head;
}
} // namespace

std::vector<std::uint8_t> copy_descriptors(const void *list, std::uint32_t count, std::size_t slot, bool widen)
{
    std::vector<std::uint8_t> out;
    if (!list || count == 0)
        return out;
    const auto *src = static_cast<const std::uint8_t *>(list);
    const std::size_t stride = get_u32(src);
    if (stride < 4 || stride > slot)
        return out;
    out.assign(std::size_t(count) * slot, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t *dst = out.data() + std::size_t(i) * slot;
        std::memcpy(dst, src + std::size_t(i) * stride, stride);
        if (widen)
            put_u32(dst, std::uint32_t(slot));
    }
    return out;
}

// ---------------------------------------------------------------------------

CThumbnailsConn::CThumbnailsConn(DevConnection *connection) : media_tool_conn(connection, "thumbnail") {}

CThumbnailsConn::~CThumbnailsConn() = default;

bool CThumbnailsConn::Start(const KvNetPlaybackThumbnailsParam &p)
{
    // The store task reports every picture: a start without a callback is refused.
    if (!p.folder || !p.callback)
        return false;
    descriptors_ = copy_descriptors(p.list_param, p.list_param_size, playback_descriptor_size, true);
    if (descriptors_.empty())
        return false;
    folder_ = folder_text(p.folder);
    if (folder_.empty() || !make_dirs(folder_))
        return false;
    count_ = p.list_param_size;
    callback_ = p.callback;
    user_ = p.user;
    running_ = true;
    if (task_add(DecodeFun, this) != 0) {
        running_ = false;
        return false;
    }
    decode_started_ = true;
    if (!start_worker(RecvFun)) {
        running_ = false;
        {
            std::lock_guard<std::mutex> lock(queue_mutex_);
            queue_signal_ = true;
        }
        queue_cv_.notify_all();
        decode_done_.wait(-1);
        return false;
    }
    return true;
}

void CThumbnailsConn::Stop()
{
    stop_worker(false);
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        queue_signal_ = true;
    }
    queue_cv_.notify_all();
    if (decode_started_)
        decode_done_.wait(-1);
}

void CThumbnailsConn::RecvFun(void *session) { static_cast<CThumbnailsConn *>(session)->run(); }

void CThumbnailsConn::DecodeFun(void *session)
{
    auto *self = static_cast<CThumbnailsConn *>(session);
    self->NetDecodeVideoFrame();
    self->decode_done_.set();
}

void CThumbnailsConn::push(entry e)
{
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        queue_.push_back(std::move(e));
        queue_signal_ = true;
    }
    queue_cv_.notify_all();
}

bool CThumbnailsConn::pass(std::size_t &answered)
{
    std::printf("===vest, thunmbails send :%d\n", int(answered));
    if (!request_accepted(main_playback_thumbnails, descriptors_.data() + answered * playback_descriptor_size,
                          (count_ - answered) * playback_descriptor_size))
        return false;
    FrameBuf frames;
    std::vector<std::uint8_t> current;
    PackBuf pack;
    while (running_ && connection_->logged_in() && socket_->RecvPack(pack)) {
        if (pack.head.PackType == pack_type_head) {
            std::vector<std::uint8_t> head = padded_head(pack, thumb_head_max);
            if (get_u32(head.data() + thumb_size_offset) != 0) {
                current = std::move(head);
            } else {
                entry e;
                e.head = std::move(head);
                push(std::move(e));
                ++answered;
            }
        } else if (pack.head.PackType == thumb_pack_type_end) {
            break;
        } else if (frames.addPack(pack, false)) {
            std::printf("===vest, thunmbails recv :%d\n", int(answered));
            // A frame without its response head names no recording: dropped.
            if (current.empty())
                continue;
            entry e;
            const std::size_t size = get_u32(current.data() + thumb_size_offset);
            // A frame whose length disagrees with its head is dropped; the
            // recording is reported without picture.
            if (size == frames.frame_length())
                e.frame.assign(frames.frame(), frames.frame() + size);
            e.head = std::move(current);
            current.clear();
            push(std::move(e));
            ++answered;
        }
        if (answered >= count_)
            return true;
    }
    return answered >= count_;
}

void CThumbnailsConn::run()
{
    std::size_t answered = 0;
    for (int attempt = 0; attempt < thumb_attempts && running_ && answered < count_; ++attempt) {
        if (!wait_login())
            break;
        if (pass(answered) || answered >= count_)
            break;
        if (attempt + 1 < thumb_attempts && !retry_pause())
            break;
    }
    entry end;
    end.end = true;
    push(std::move(end));
    finish();
}

void CThumbnailsConn::store(const entry &e)
{
    ThumbnailsDecode d{};
    d.head = e.head.data();
    std::string path;
    if (e.frame.empty()) {
        d.result = KvNetThumbNoPicture;
    } else {
        d.frame = e.frame.data();
        const std::uint32_t type = get_u32(e.head.data() + thumb_type_offset);
        if (type == picture_jpeg || type == picture_png) {
            char name[64];
            std::snprintf(name, sizeof name, "/%d%s", ++g_thumb_file_counter, type == picture_jpeg ? ".jpg" : ".png");
            path = folder_ + name;
            if (write_picture(path, e.frame.data(), e.frame.size())) {
                d.result = type == picture_jpeg ? KvNetThumbJpeg : KvNetThumbPng;
                d.path = path.c_str();
            } else {
                d.result = KvNetThumbWriteFail;
            }
        } else {
            d.result = KvNetThumbUnknownType;
        }
    }
    callback_(&d, user_);
}

void CThumbnailsConn::NetDecodeVideoFrame()
{
    for (;;) {
        std::deque<entry> batch;
        {
            std::unique_lock<std::mutex> lock(queue_mutex_);
            queue_cv_.wait(lock, [this] { return queue_signal_; });
            queue_signal_ = false;
            batch.swap(queue_);
        }
        bool ended = false;
        for (const entry &e : batch) {
            if (!running_)
                return;
            if (e.end) {
                callback_(nullptr, user_);
                ended = true;
                break;
            }
            store(e);
        }
        if (ended || !running_)
            return;
    }
}

// ---------------------------------------------------------------------------

CChannelThumbnailsConn::CChannelThumbnailsConn(DevConnection *connection)
    : media_tool_conn(connection, "channel_thumbnail")
{
}

bool CChannelThumbnailsConn::Start(const KvNetChannelThumbnailsParam &p)
{
    if (!p.folder)
        return false;
    descriptors_ = copy_descriptors(p.list_param, p.list_param_size, channel_descriptor_size, false);
    if (descriptors_.empty())
        return false;
    folder_ = folder_text(p.folder);
    if (folder_.empty() || !make_dirs(folder_))
        return false;
    count_ = p.list_param_size;
    callback_ = p.callback;
    user_ = p.user;
    return start_worker(RecvFun);
}

void CChannelThumbnailsConn::Stop() { stop_worker(false); }

void CChannelThumbnailsConn::RecvFun(void *session) { static_cast<CChannelThumbnailsConn *>(session)->run(); }

void CChannelThumbnailsConn::deliver(const std::uint8_t *head, std::size_t head_len, std::uint32_t result,
                                     const char *path)
{
    if (!callback_)
        return;
    std::uint8_t copy[channel_thumb_head_max] = {};
    std::memcpy(copy, head, std::min(head_len, channel_thumb_head_max));
    KvNetChannelThumbnail r{};
    r.head = copy;
    r.result = result;
    r.path = path;
    callback_(&r, user_);
}

bool CChannelThumbnailsConn::pass(std::size_t &answered, bool &end)
{
    std::printf("======send :%d\n", int(answered));
    if (!request_accepted(main_channel_thumbnails, descriptors_.data() + answered * channel_descriptor_size,
                          (count_ - answered) * channel_descriptor_size))
        return false;
    FrameBuf frames;
    std::vector<std::uint8_t> current;
    PackBuf pack;
    while (running_ && connection_->logged_in() && socket_->RecvPack(pack)) {
        if (pack.head.PackType == pack_type_head) {
            std::vector<std::uint8_t> head = padded_head(pack, channel_thumb_head_max);
            if (get_u32(head.data() + channel_size_offset) != 0) {
                current = std::move(head);
            } else {
                deliver(head.data(), head.size(), KvNetThumbNoPicture, nullptr);
                ++answered;
            }
        } else if (pack.head.PackType == thumb_pack_type_end) {
            std::printf("======recv file end\n");
            end = true;
            return true;
        } else if (frames.addPack(pack, false)) {
            std::printf("======recv :%d\n", int(answered));
            if (current.empty())
                continue;
            const bool png = current[channel_type_offset] == picture_png;
            char name[64];
            std::snprintf(name, sizeof name, "/%lld%s", unique_channel_ms(), png ? ".png" : ".jpg");
            const std::string path = folder_ + name;
            if (write_picture(path, frames.frame(), frames.frame_length()))
                deliver(current.data(), current.size(), png ? KvNetThumbPng : KvNetThumbJpeg, path.c_str());
            else
                deliver(current.data(), current.size(), KvNetThumbWriteFail, path.c_str());
            current.clear();
            ++answered;
        }
        if (answered >= count_)
            return true;
    }
    return answered >= count_;
}

void CChannelThumbnailsConn::run()
{
    std::size_t answered = 0;
    bool end = false;
    for (int attempts = thumb_attempts; attempts > 0 && running_ && answered < count_ && !end; --attempts) {
        if (!wait_login())
            break;
        if (pass(answered, end) || end)
            break;
        if (attempts <= 1 || !retry_pause())
            break;
    }
    if (callback_)
        callback_(nullptr, user_);
    finish();
}

} // namespace kvnet

using kvnet::CChannelThumbnailsConn;
using kvnet::CThumbnailsConn;

extern "C" void *KvNetStartGetPlaybackThumbnails(void *connection, const KvNetPlaybackThumbnailsParam *param)
{
    return kvnet::start_session<CThumbnailsConn>(connection, param);
}

extern "C" void KvNetStopGetPlaybackThumbnails(void **thumbnails) { kvnet::stop_session<CThumbnailsConn>(thumbnails); }

extern "C" void *KvNetStartGetChannelThumbnails(void *connection, const KvNetChannelThumbnailsParam *param)
{
    return kvnet::start_session<CChannelThumbnailsConn>(connection, param);
}

extern "C" void KvNetStopGetChannelThumbnails(void **thumbnails) { kvnet::stop_session<CChannelThumbnailsConn>(thumbnails); }
