#include "NetStreamPlay.h"

#include "KvClock.h"
#include "KvVideoSink.h"
#include "PictureWriter.h"
#include "StandardFrame.h"
#include "record/BaseRecordFile.h"
#include "record/FrameCipher.h"

#include <libyuv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

namespace {

constexpr uint64_t kDefaultIntervalUs = 40000;
// Live video: a gap longer than this between two pictures is a jump.
constexpr uint64_t kMaxIntervalUs = 1200000;
// Key frames of fast or reverse play, and the pictures of a recording: a
// recording keeps at least one key frame in this span, so a longer gap is
// a jump of its time line, not one of its still stretches.
constexpr uint64_t kMaxIntervalSeekUs = 20000000;
// A recorder's recording keeps its own pace when a gap between two pictures
// is no more than this many times the one before.
constexpr uint64_t kOwnPaceFactor = 2;
constexpr int64_t kRecheckAheadUs = 66666;
constexpr int64_t kTimerThresholdUs = 3000;
constexpr int64_t kLateThresholdUs = -5000;
constexpr int kRecheckMs = 40;
constexpr int kMaxLateDrops = 2;
constexpr int64_t kMaxQueuedBytes = 419430400; // 400 MiB
constexpr size_t kBufferFullFrames = 200;
constexpr size_t kResumeFrames = 100;
constexpr int kBlackSize = 32;
constexpr int kBlackIntervalMs = 30;
constexpr int kIdleRecheckMs = 100;
constexpr size_t kRecordBufferBytes = 2097192 + kvplay::kStandardTailBytes;

int64_t nowMs()
{
    return int64_t(kv::clock().monotonicMs());
}

constexpr uint64_t kMiB = 1048576u;

// Where a recording asked to split at `mib` MiB does so. A test aid,
// KV_RECORD_SPLIT_BYTES (a byte count), puts every such split that many
// bytes in, so that tests of the built client reach splits in seconds.
uint64_t splitBytesFor(int32_t mib)
{
    static const uint64_t kOverride = [] {
        const char *text = std::getenv("KV_RECORD_SPLIT_BYTES");
        char *end = nullptr;
        const unsigned long long v = text ? std::strtoull(text, &end, 10) : 0;
        return end && *end == '\0' ? uint64_t(v) : uint64_t(0);
    }();
    if (mib <= 0)
        return 0;
    return kOverride != 0 ? kOverride : uint64_t(mib) * kMiB;
}

bool knownType(uint8_t t)
{
    switch (t) {
    case 'A': case 'I': case 'P': case 'V': case 'B': case 'C': case 'J': case 'K':
        return true;
    default:
        return false;
    }
}

std::string hms(uint64_t time_us)
{
    const std::time_t t = std::time_t((time_us + 500000) / 1000000);
    std::tm tmv{};
    gmtime_r(&t, &tmv);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
    return buf;
}

int64_t frameBytes(const __Kv_FRAME_S__ *f)
{
    return f ? int64_t(f->head.FrameSize) + 40 : 0;
}

} // namespace

// ---- pacing ----

namespace kvplay {

uint64_t applyPlayModeSpeed(uint64_t d, int mode)
{
    switch (mode) {
    case 4: return d * 2;
    case 5: return d * 4;
    case 6: return d * 8;
    case 7: return d * 16;
    case 16: return d / 2;
    case 17: return d / 4;
    case 18: return d / 8;
    case 19: return d / 16;
    default: return d;
    }
}

namespace {

// Paused, or one step at a time: no picture comes by its time.
bool holdsPictures(int mode)
{
    return mode == 3 || mode == 48;
}

// The stream's own time a wait at that mode's speed stands for.
uint64_t streamTimeAtSpeed(uint64_t wall_us, int mode)
{
    switch (mode) {
    case 4: return wall_us / 2;
    case 5: return wall_us / 4;
    case 6: return wall_us / 8;
    case 7: return wall_us / 16;
    case 16: return wall_us * 2;
    case 17: return wall_us * 4;
    case 18: return wall_us * 8;
    case 19: return wall_us * 16;
    default: return wall_us;
    }
}

// The longest gap between two pictures that is waited out; a longer one is
// a jump, shown 40 ms after the picture before. A stamp that goes back is
// one always (d wraps round to a huge value).
uint64_t longestWaitedGap(const PacerState &s, const PacerInput &in, uint64_t d)
{
    const bool keyJump = in.reverse || (in.mode != 1 && s.last_key && in.key);
    // Live video: its pictures come as they are sent, and a camera's clock
    // step must not hold the view.
    if (in.kind == 2)
        return keyJump ? kMaxIntervalSeekUs : kMaxIntervalUs;
    // A recorder's recording streamed by time, and a list of files played
    // one after the other, run on from one recording to the next: the time
    // between two is a hole, gone through at once. Their list of recordings
    // tells a still stretch inside one from a hole.
    const RecordingSpans::Gap gap =
        in.recordings ? in.recordings->gap(s.last_time, in.time) : RecordingSpans::Gap::Unknown;
    if (gap == RecordingSpans::Gap::Hole && (in.kind == 0 || in.kind == 1))
        return kMaxIntervalUs;
    // A file's own gaps, its still stretches (a smart codec's still scene,
    // an event stream, one picture every few seconds), are paced by their
    // stamps; only a stamp past the 20 s within which a recording keeps a
    // key frame is a jump (a recording that was paused, a damaged stamp).
    if (in.kind != 1 || gap == RecordingSpans::Gap::Still)
        return kMaxIntervalSeekUs;
    // Without a list the stream's own pace tells them apart (a recording at
    // one picture every two seconds keeps that pace, one at ten pictures a
    // second that stops for seconds has reached a hole).
    if (keyJump)
        return kMaxIntervalSeekUs;
    const bool ownPace = s.pace_us == 0 || d <= kOwnPaceFactor * s.pace_us;
    return ownPace ? kMaxIntervalSeekUs : kMaxIntervalUs;
}

// A play mode's speed; live video (kind 2) has the cushion instead.
uint64_t wallAtSpeed(const PacerInput &in, uint64_t stream_us, int mode)
{
    return in.kind == 2 ? stream_us : applyPlayModeSpeed(stream_us, mode);
}

uint64_t streamOfWall(const PacerInput &in, uint64_t wall_us, int mode)
{
    return in.kind == 2 ? wall_us : streamTimeAtSpeed(wall_us, mode);
}

// The step between the stamps of the picture before and the one at the head
// (0 when they share one; a stamp that goes back in forward play wraps round
// to a huge step).
uint64_t stampStep(const PacerState &s, const PacerInput &in)
{
    if (in.reverse && in.pts < s.last_pts)
        return s.last_pts - in.pts;
    return in.pts - s.last_pts;
}

// The interval in the stream's own time from the picture before to the one
// at the head; a jump counts as one default interval. Pictures that share a
// stamp are one default interval apart, and the step to the next stamp
// waits only what they left of it (never less than nothing): 25 pictures a
// second stamped in whole seconds play a second a second, not two.
uint64_t intervalToHead(const PacerState &s, const PacerInput &in, bool &jump)
{
    const uint64_t step = stampStep(s, in);
    if (step == 0) {
        jump = false;
        return kDefaultIntervalUs;
    }
    jump = step > longestWaitedGap(s, in, step);
    if (jump)
        return kDefaultIntervalUs;
    return step - std::min(step, s.shared_stamp_us);
}

// The picture at the head is shown after an interval of `d` (a jump or not):
// what the pictures sharing its stamp have had of the step to the next.
void noteSharedStamp(PacerState &s, const PacerInput &in, uint64_t d)
{
    s.shared_stamp_us = stampStep(s, in) == 0 ? s.shared_stamp_us + d : 0;
}

// When the picture at the head was due before this call, at the speed it
// was planned at.
uint64_t dueBefore(const PacerState &s, const PacerInput &in, uint64_t d)
{
    return s.carried ? s.carried_due_us : s.render_clock_us + wallAtSpeed(in, d, s.prev_mode);
}

// What is left of the wait for the picture at the head while it runs, in
// the stream's own time.
uint64_t runningLeft(const PacerState &s, const PacerInput &in, uint64_t d)
{
    const uint64_t now = uint64_t(in.now_ms * 1000);
    const uint64_t due = dueBefore(s, in, d);
    return due > now ? streamOfWall(in, due - now, s.prev_mode) : 0;
}

// What is left of the wait for the picture at the head while it is held.
uint64_t heldLeft(const PacerState &s, const PacerInput &in, uint64_t d)
{
    if (s.held_whole)
        return d;
    if (s.held_at_place) {
        const bool ahead = in.reverse ? in.pts < s.held_place_us : in.pts > s.held_place_us;
        if (!ahead)
            return 0;
        return std::min(in.reverse ? s.held_place_us - in.pts : in.pts - s.held_place_us, d);
    }
    return std::min(s.held_left_us, d);
}

} // namespace

RenderDecision planRender(PacerState &s, const PacerInput &in)
{
    RenderDecision r;
    const int64_t nowUs = in.now_ms * 1000;
    const uint64_t now = uint64_t(nowUs);
    const bool holding = holdsPictures(in.mode);
    // The first picture: a recording whose time starts at 0 (a file of
    // another writer) has its second picture paced from the first too, and
    // so has one whose first picture came while the clock read 0.
    if (!s.started) {
        s.started = true;
        s.render_clock_us = now;
        s.last_pts = in.pts;
        s.last_time = in.time;
        s.last_key = in.key;
        s.prev_mode = in.mode;
        s.carried = false;
        s.held = holding;
        s.held_whole = holding;
        s.held_at_place = false;
        r.action = RenderAction::Now;
        return r;
    }
    bool jump = false;
    const uint64_t d = intervalToHead(s, in, jump);
    const auto atSpeed = [&](uint64_t stream_us, int mode) { return wallAtSpeed(in, stream_us, mode); };
    uint64_t interval = atSpeed(d, in.mode);
    if (in.kind == 2 && in.cushion_ms != 0 && in.frames_queued) {
        const int64_t span_ms = int64_t(in.last_queued_pts - s.last_pts) / 1000;
        if (span_ms >= in.cushion_ms)
            interval = d * 19 / 20;
    }
    r.interval_us = interval;
    if (holding) {
        // Paused: the wait stops where it is, in the stream's own time.
        if (!s.held) {
            s.held_left_us = runningLeft(s, in, d);
            s.held = true;
            s.held_whole = false;
            s.held_at_place = false;
            s.carried = false;
        }
        s.prev_mode = in.mode;
        // A step shows the picture at once (the player tells the pacer it did).
        if (in.mode == 48) {
            r.action = RenderAction::Now;
            return r;
        }
        r.action = RenderAction::Recheck;
        r.due_ms = in.now_ms + kRecheckMs;
        return r;
    }
    uint64_t due;
    if (s.held) {
        // Play goes on after a pause: what was left of the wait, at the new speed.
        due = now + atSpeed(heldLeft(s, in, d), in.mode);
        s.held = false;
        s.held_at_place = false;
        s.carried = true;
        s.carried_due_us = due;
        s.prev_mode = in.mode;
    } else if (in.mode != s.prev_mode) {
        // A new speed: what is left of the wait, rescaled; a picture already
        // late is shown now, the clock starting again from it.
        const uint64_t was = dueBefore(s, in, d);
        due = was > now ? now + atSpeed(runningLeft(s, in, d), in.mode) : now;
        s.carried = true;
        s.carried_due_us = due;
        s.prev_mode = in.mode;
    } else {
        due = s.carried ? s.carried_due_us : s.render_clock_us + interval;
    }
    const int64_t f = int64_t(due) - nowUs;
    if (f > kRecheckAheadUs) {
        r.action = RenderAction::Recheck;
        r.due_ms = in.now_ms + kRecheckMs;
        return r;
    }
    s.render_clock_us = due;
    s.carried = false;
    if (!jump) {
        const uint64_t step = stampStep(s, in);
        s.pace_us = step == 0 ? d : step;
    }
    noteSharedStamp(s, in, d);
    s.last_pts = in.pts;
    s.last_time = in.time;
    s.last_key = in.key;
    if (f > kTimerThresholdUs) {
        r.action = RenderAction::TimerAt;
        r.due_ms = int64_t(s.render_clock_us / 1000);
    } else if (f <= kLateThresholdUs && s.late_renders < kMaxLateDrops) {
        r.action = RenderAction::Drop;
    } else {
        if (s.late_renders >= kMaxLateDrops)
            s.render_clock_us = now;
        r.action = RenderAction::Now;
    }
    return r;
}

void pacerShownWhilePaused(PacerState &s, uint64_t pts, uint64_t time, bool key)
{
    PacerInput shown;
    shown.pts = pts;
    noteSharedStamp(s, shown, kDefaultIntervalUs);
    s.last_pts = pts;
    s.last_time = time;
    s.last_key = key;
    s.held = true;
    s.held_whole = true;
    s.held_at_place = false;
    s.carried = false;
}

PacerState pacerHeldForMove(const PacerState &s, const PacerInput &head, bool have_head)
{
    PacerState held = s;
    held.late_renders = 0;
    held.carried = false;
    held.prev_mode = 3;  // paused
    if (!s.started)
        return held;
    // The place reached: as much of the wait for the head as has run, or,
    // with no picture queued, as much time as has run since the picture on
    // screen was due.
    uint64_t place = s.last_pts;
    if (have_head) {
        bool jump = false;
        const uint64_t d = intervalToHead(s, head, jump);
        const uint64_t left = std::min(s.held ? heldLeft(s, head, d) : runningLeft(s, head, d), d);
        place = head.reverse ? head.pts + left : head.pts - left;
    } else if (!s.held && !s.carried) {
        const uint64_t now = uint64_t(head.now_ms * 1000);
        if (now > s.render_clock_us) {
            const uint64_t run = streamOfWall(head, now - s.render_clock_us, s.prev_mode);
            place = head.reverse ? s.last_pts - std::min(run, s.last_pts) : s.last_pts + run;
        }
    }
    held.held = true;
    held.held_whole = false;
    held.held_at_place = true;
    held.held_place_us = place;
    return held;
}

void pacerLeavePlace(PacerState &s)
{
    const int mode = s.prev_mode;
    s = PacerState{};
    s.prev_mode = mode;
}

std::vector<uint8_t> base64Decode(const std::string &text)
{
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else break;
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(acc >> bits));
        }
    }
    return out;
}

bool decryptCloudFrame(__Kv_FRAME_S__ *frame, const std::vector<uint8_t> &ki)
{
    const uint8_t t = frame->head.frame_type;
    const bool audio = t == 'B' || t == 'C';
    const bool video = t == 'J' || t == 'K';
    const uint32_t len = frame->head.FrameSize;
    if ((!audio && !video) || len == 0)
        return false;
    const int keyLen = (t == 'B' || t == 'J') ? 16 : 32;
    sl::crypto::frame::aes_cbc::aes_cbc_obj obj(ki.data(), ki.size(), keyLen, false);
    if (!obj.usable())
        return false;
    uint8_t *p = frame->payload();
    bool ok;
    if (video && len >= 256) {
        ok = obj.crypto(p, 256, p, frame->head.time_stamp);
    } else {
        const uint32_t skip = len % 16;
        ok = len - skip == 0 || obj.crypto(p + skip, len - skip, p + skip, frame->head.time_stamp);
    }
    if (ok)
        frame->head.frame_type = audio ? 'A' : 'I';
    return ok;
}

} // namespace kvplay

// ---- VideoRenderWrapper ----

namespace {
// The render type of the core-profile renderer, which de-warps by itself.
constexpr int kCoreProfileRenderKind = 4;
} // namespace

VideoRenderWrapper::VideoRenderWrapper() = default;
VideoRenderWrapper::~VideoRenderWrapper() = default;

void VideoRenderWrapper::createRenderer()
{
    m_renderer = kv::videoRendererFactory().create(m_window, m_requestedFish != 41);
}

void VideoRenderWrapper::SetPlayWnd(void *window, const _SetPlayWndParam_ *param)
{
    m_window = window;
    if (param && param->device_key) {
        m_deviceKey = param->device_key;
        m_channel = param->channel;
    }
    if (window) {
        std::lock_guard<std::mutex> g(m_lock);
        m_renderer.reset();
        createRenderer();
        if (m_renderer) {
            if (m_spare)
                m_renderer->copySettingsFrom(*m_spare);
            m_renderer->setDeviceKey(m_deviceKey, m_channel);
        }
    }
}

bool VideoRenderWrapper::HasRenderer()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_renderer != nullptr;
}

void VideoRenderWrapper::SetCallbackMessageEx(KvPlayMessageCallback cb, void *user)
{
    m_msgCb = cb;
    m_msgUser = user;
    std::lock_guard<std::mutex> g(m_lock);
    if (m_renderer)
        m_renderer->setMessageCallback(cb, user);
}

void VideoRenderWrapper::SetCallbackMessageV1(const _SetCallbackMessageV1Param_ *p)
{
    if (p)
        m_v1 = *p;
}

int VideoRenderWrapper::RegisterManyCallbacks(const _ManyCallbacksParam_ *p)
{
    if (p)
        m_callbacks = *p;
    return 0;
}

void VideoRenderWrapper::FishSetMode(int mode)
{
    std::lock_guard<std::mutex> g(m_lock);
    const int previous = m_requestedFish;
    m_requestedFish = mode;
    if (kvplay::global_config::instance().render_kind != kCoreProfileRenderKind) {
        // Here the plain and the de-warping view are two renderers: a change
        // between 41 and the other combinations replaces one by the other,
        // which takes over everything set on the window.
        if (m_renderer && m_window && (previous != 41) != (mode != 41)) {
            if (std::unique_ptr<kv::VideoRenderer> next = kv::videoRendererFactory().create(m_window, mode != 41)) {
                next->copySettingsFrom(*m_renderer);
                next->setDeviceKey(m_deviceKey, m_channel);
                m_renderer = std::move(next);
            }
        }
        if (m_renderer) {
            m_renderer->setFisheyeMode(mode);
            m_appliedFish = mode;
        }
        return;
    }
    if (m_renderer && m_appliedFish != 41) {
        m_renderer->setFisheyeMode(mode);
        m_appliedFish = mode;
    }
}

void VideoRenderWrapper::Stop()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_renderer.reset();
}

void VideoRenderWrapper::GetPictureWidthAndHeight(int *w, int *h)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_renderer)
        m_renderer->pictureSize(w, h);
}

void VideoRenderWrapper::LostPlay()
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_renderer) {
        if (!m_spare)
            m_spare = std::make_unique<kv::SettingsOnlyRenderer>();
        m_spare->copySettingsFrom(*m_renderer);
    }
    m_renderer.reset();
}

namespace {
const kv::RectF *rectsOf(const kv_rect *r)
{
    // Four floats, left, top, right, bottom, as the renderer takes them.
    return reinterpret_cast<const kv::RectF *>(r);
}
} // namespace

namespace {
// Locks the wrapper, except on the thread inside the renderer's draw: the
// overlay callbacks run there and that thread holds the lock already.
class DrawingGuard {
public:
    DrawingGuard(std::mutex &m, const std::atomic<std::thread::id> &drawing)
        : m_mutex(drawing.load() == std::this_thread::get_id() ? nullptr : &m)
    {
        if (m_mutex)
            m_mutex->lock();
    }
    ~DrawingGuard()
    {
        if (m_mutex)
            m_mutex->unlock();
    }
    DrawingGuard(const DrawingGuard &) = delete;
    DrawingGuard &operator=(const DrawingGuard &) = delete;

private:
    std::mutex *m_mutex;
};
} // namespace

#define KV_WITH_RENDERER(fallback, call)               \
    do {                                               \
        DrawingGuard g(m_lock, m_drawingThread);       \
        if (!m_renderer)                               \
            return (fallback);                         \
        return m_renderer->call;                       \
    } while (0)

int VideoRenderWrapper::SetOsdString(int slot, const __osd_info_t &item)
{
    static_assert(sizeof(kv::OsdText) == sizeof(__osd_info_t), "same on-screen text record");
    kv::OsdText t;
    std::memcpy(&t, &item, sizeof t);
    KV_WITH_RENDERER(0, setOsdString(slot, t));
}

int VideoRenderWrapper::RemoveOsdstring(int slot) { KV_WITH_RENDERER(0, removeOsdString(slot)); }

int VideoRenderWrapper::GetAllOsdstring(__osd_info_t *items, bool *used)
{
    DrawingGuard g(m_lock, m_drawingThread);
    if (!m_renderer)
        return 0;
    kv::OsdText texts[kv::kOsdSlots];
    m_renderer->allOsdStrings(texts, used);
    if (items)
        std::memcpy(items, texts, sizeof texts);
    return 0;
}

int VideoRenderWrapper::RegisterDrawFun(KvPlayDrawCallback cb, void *user)
{
    KV_WITH_RENDERER(0, registerDrawFunction(cb, user));
}

int VideoRenderWrapper::AdjustViewArea(int left, int right, int top, int bottom)
{
    KV_WITH_RENDERER(0, adjustViewArea(left, right, top, bottom));
}

int VideoRenderWrapper::RenderActualProportion(int mode) { KV_WITH_RENDERER(0, renderActualProportion(mode)); }

int VideoRenderWrapper::RegisterBeforeRenderCallback(KvPlayBeforeRenderCallback cb, void *user)
{
    DrawingGuard g(m_lock, m_drawingThread);
    if (!m_renderer)
        return 0;
    if (cb)
        m_registered = true;
    return m_renderer->registerBeforeRender(cb, user);
}

int VideoRenderWrapper::SetZoomCallback(const KvPlayZoomCallbackParam *p)
{
    if (!p)
        return 0;
    KV_WITH_RENDERER(0, setZoomCallback(p->callback, p->user));
}

int VideoRenderWrapper::WindowInZoomStatus() { KV_WITH_RENDERER(1, windowInZoomStatus() ? 1 : 0); }

int VideoRenderWrapper::RegisterSdkwrapperDrawCallback(KvPlaySdkwrapperDrawCallback cb, void *user)
{
    KV_WITH_RENDERER(-1, registerOverlayDraw(reinterpret_cast<kv::OverlayDrawCallback>(cb), user));
}

int VideoRenderWrapper::UploadPictureFromMemory(const char *data, int length)
{
    KV_WITH_RENDERER(-1, uploadPicture(data, length));
}

int VideoRenderWrapper::DeletePicture(int id) { KV_WITH_RENDERER(-1, deletePicture(id)); }
int VideoRenderWrapper::SetColor(const kv_color *color) { KV_WITH_RENDERER(-1, setColor(color)); }
int VideoRenderWrapper::DrawLine(const kv_rect *rect, int count) { KV_WITH_RENDERER(-1, drawLine(rectsOf(rect), count)); }
int VideoRenderWrapper::DrawRect(const kv_rect *rect, int count) { KV_WITH_RENDERER(-1, drawRect(rectsOf(rect), count)); }
int VideoRenderWrapper::DrawSolidRect(const kv_rect *rect, int count, float alpha)
{
    KV_WITH_RENDERER(-1, drawSolidRect(rectsOf(rect), count, alpha));
}
int VideoRenderWrapper::DrawHollowCircle(const kv_rect *rect, int count)
{
    KV_WITH_RENDERER(-1, drawHollowCircle(rectsOf(rect), count));
}
int VideoRenderWrapper::DrawText(const char *text, const kv_rect *rect) { KV_WITH_RENDERER(-1, drawText(text, rectsOf(rect))); }
int VideoRenderWrapper::DrawPicture(int id, const kv_rect *rect, float alpha)
{
    KV_WITH_RENDERER(-1, drawPicture(id, rectsOf(rect), alpha));
}

int VideoRenderWrapper::FishControl(_FISH_CONTROL_REQ_S_ *req)
{
    DrawingGuard g(m_lock, m_drawingThread);
    if (m_renderer && m_appliedFish != 41)
        m_renderer->fishControl(req);
    return 0;
}

int VideoRenderWrapper::SurfaceChange(const _PlaySurfaceChangedParam_ *p) { KV_WITH_RENDERER(-1, surfaceChange(p)); }
int VideoRenderWrapper::SetScaleSize(int size) { KV_WITH_RENDERER(-1, setScaleSize(size)); }
int VideoRenderWrapper::VideoMouseEvent(float x, float y, float delta, int event)
{
    KV_WITH_RENDERER(-1, mouseEvent(x, y, delta, event));
}

#undef KV_WITH_RENDERER

namespace {
struct PictureDelivery {
    void (*cb)(PICTURE_RENDER_INFO *, void *);
    void *user;
    bool delivered;
};
// The image lives only during the writer's delivery: hand it on from there.
void deliverBmp(void *data, int length, uint64_t time, void *user)
{
    auto *d = static_cast<PictureDelivery *>(user);
    PICTURE_RENDER_INFO info{};
    info.bmp = static_cast<const uint8_t *>(data);
    info.size = length;
    info.time = time;
    d->delivered = true;
    d->cb(&info, d->user);
}
} // namespace

int VideoRenderWrapper::RegisterPictureCallback(const PictureCallbackParam *p)
{
    if (!p)
        return -1;
    std::lock_guard<std::mutex> g(m_lock);
    m_pictureCb = p->callback;
    m_pictureUser = p->user;
    if (p->callback) {
        // A marker window: the instance decodes although nothing is drawn.
        if (!m_window)
            m_window = reinterpret_cast<void *>(1);
        m_registered = true;
    }
    return 0;
}

int VideoRenderWrapper::Update(__Kv_PICTURE_S__ *pic, bool owned, uint64_t due_us)
{
    // The caller's render hook takes the picture first, ahead of a picture callback.
    if (m_callbacks.video_render) {
        const int a = m_callbacks.video_render(pic, m_callbacks.user, owned);
        return a == 0 ? 0 : a == 1 ? 1 : -2;
    }
    PictureDelivery d{nullptr, nullptr, false};
    {
        std::lock_guard<std::mutex> g(m_lock);
        d.cb = m_pictureCb;
        d.user = m_pictureUser;
    }
    if (d.cb) {
        kvplay::_CAPTURE_CALLBACK_PARAM_ req;
        req.delivery = kvplay::kToCallback;
        req.target = reinterpret_cast<void *>(&deliverBmp);
        req.user = &d;
        req.format = kvplay::kBmp;
        req.time = pic->head.time_stamp;
        if (!kvplay::SaveImageWithoutLock(pic->dec, req) && !d.delivered) {
            PICTURE_RENDER_INFO empty{};
            d.cb(&empty, d.user);
        }
        return 0;
    }
    const bool fisheye = (pic->head.video.vflags & (1u << 13)) != 0;
    pic->dec.Channel = pic->head.channel;
    if (fisheye != m_lastFisheye) {
        m_lastFisheye = fisheye;
        if (m_msgCb)
            m_msgCb(fisheye ? 34 : 35, m_msgUser);
    }
    const int w = pic->head.video.width, h = pic->head.video.height;
    if (owned && m_v1.frame_info && (w != m_lastW || h != m_lastH)) {
        m_lastW = w;
        m_lastH = h;
        // The compact JSON text the frame-information callback expects.
        char text[96];
        std::snprintf(text, sizeof text, "{\"frame_info\":{\"height\":%d,\"width\":%d}}", h, w);
        m_v1.frame_info(text, m_v1.user);
    }
    m_seenPicture = true;
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_renderer)
        return 0;
    if (m_requestedFish != 41 && fisheye) {
        if (m_appliedFish != m_requestedFish)
            m_renderer->setFisheyeMode(m_requestedFish);
        m_appliedFish = m_requestedFish;
    } else if (m_appliedFish != 41) {
        m_renderer->setFisheyeMode(41);
        m_appliedFish = 41;
    }
    kv::VideoPicture v;
    v.width = int(pic->dec.Width);
    v.height = int(pic->dec.Height);
    v.y = pic->dec.PlaneY;
    v.u = pic->dec.PlaneU;
    v.v = pic->dec.PlaneV;
    v.stride_y = int(pic->dec.StrideY);
    v.stride_uv = int(pic->dec.StrideUV);
    v.time_us = pic->head.time_stamp;
    v.pts_us = pic->head.time_stamp2;
    v.due_us = due_us;
    v.channel = pic->head.channel;
    v.fisheye = fisheye;
    m_drawingThread.store(std::this_thread::get_id());
    const int drawn = m_renderer->update(v);
    m_drawingThread.store(std::thread::id());
    return drawn == -2 ? -2 : 0;
}

// ---- CNetStreamPlay ----

std::atomic<int> CNetStreamPlay::s_total_player{0};
std::atomic<int> CNetStreamPlay::s_lack_resource{0};
bool CNetStreamPlay::s_has_send_to_app = false;
std::mutex CNetStreamPlay::s_mutex_has_send_to_app;
int CNetStreamPlay::s_nDrawType = 0;

CNetStreamPlay::CNetStreamPlay()
{
    m_kind = 2;
    m_black = kvplay::allocPicture(kBlackSize, kBlackSize);
    if (m_black) {
        std::memcpy(m_black->head.magic, kvplay::kFrameTag, 4);
        m_black->head.frame_type = 'I';
        m_black->head.encode_type = 1;
        m_black->head.video.width = kBlackSize;
        m_black->head.video.height = kBlackSize;
        m_black->head.video.frame_rate = 25;
        std::memset(m_black->dec.PlaneU, 128, 2 * (kBlackSize / 2) * (kBlackSize / 2));
    }
    Tidy();
}

CNetStreamPlay::~CNetStreamPlay()
{
    StopPlay();
    if (Singleton<CSysMMTimerMngr>::exists())
        Singleton<CSysMMTimerMngr>::instance()->NotifyStopPlay(this);
    WaitIdle(true);
    Tidy();
    m_render.Stop();
    if (m_record)
        m_record->Close();
    m_record.reset();
    ReplaceCurrent(nullptr);
    kvplay::freePicture(m_black);
    kvplay::freePicture(m_placeholder);
}

int CNetStreamPlay::RegisterPictureCallback(const PictureCallbackParam *p)
{
    m_render.RegisterPictureCallback(p);
    std::lock_guard<std::mutex> g(m_pictureLock);
    if (m_current == m_placeholder)
        m_current = nullptr;
    kvplay::freePicture(m_placeholder);
    m_placeholder = nullptr;
    if (p && p->placeholder && p->placeholder_size > 0)
        m_placeholder = kvplay::pictureFromBmp(static_cast<const uint8_t *>(p->placeholder),
                                               size_t(p->placeholder_size));
    return 0;
}

void CNetStreamPlay::ReleasePicture(__Kv_PICTURE_S__ *p)
{
    kvplay::freePicture(p);
}

void CNetStreamPlay::ReplaceCurrent(__Kv_PICTURE_S__ *next)
{
    // The placeholder belongs to the registration, not to the screen.
    if (m_current != m_placeholder)
        ReleasePicture(m_current);
    m_current = next;
    m_currentDueUs = 0;
}

void CNetStreamPlay::FreeQueues()
{
    m_plannedPicture = nullptr;
    for (auto *f : m_frames)
        kvplay::freeFrame(f);
    m_frames.clear();
    for (auto *p : m_pictures)
        ReleasePicture(p);
    m_pictures.clear();
    m_queuedBytes = 0;
}

void CNetStreamPlay::Tidy()
{
    {
        TellingLock g(*this);
        FreeQueues();
        kvplay::freeFrame(m_lastKeyFrame);
        m_lastKeyFrame = nullptr;
    }
    m_renderStats = {};
    m_intakeStats = {};
    m_pictureLimit = 2;
    // A work item this thread is inside of (a stop from inside it) still
    // runs: it clears its own flag, and its capture image stays.
    const std::thread::id self = std::this_thread::get_id();
    if (m_decodeThread.load() != self)
        m_decodeScheduled = false;
    if (m_renderThread.load() != self)
        m_renderScheduled = false;
    m_drainPending = false;
    m_pool.trim();
    if (m_decodeThread.load() != self)
        std::vector<uint8_t>().swap(m_captureBuffer);  // no decode item runs now
    m_timedRenderPending = false;
    m_pictureDecoded = false;
    m_bufferFull = false;
    m_endOfStream = false;
    m_endTold = false;
    m_forgetDecoded = false;
    m_forgetAtTake = false;
    m_discardNext = false;
    m_singleStep = false;
    m_showNextWhilePaused = false;
    m_hiding = false;
    m_seekingPlace = false;
    if (m_placePicture)
        ReleasePicture(m_placePicture);
    m_placePicture = nullptr;
    {
        std::lock_guard<std::mutex> g(m_timeLock);
        m_playedTime = 0;
    }
    m_pacer = kvplay::PacerState{};
    m_plannedPicture = nullptr;
    m_mode = 1;
    m_prevMode = 1;
    m_soundOpen = false;
    m_keyFramesOnly = false;
    m_keyFramesOnlyUsed = false;
    m_lastVideoFrameNo = 0;
    m_logChannel = -1;
    m_reverse = false;
    m_splitBytes = 0;
    m_bytesWritten = 0;
    m_recordPath.clear();
    m_pictureTemplate.clear();
    m_pendingPicturePath.clear();
    m_backupInfo.clear();
    m_resync = false;
    m_queuedBytes = 0;
}

thread_local CNetStreamPlay::TellScope *CNetStreamPlay::s_tellScopes = nullptr;
thread_local std::vector<CNetStreamPlay *> CNetStreamPlay::s_tellingFor;
void (*CNetStreamPlay::s_frameTakenProbe)(CNetStreamPlay *) = nullptr;

void CNetStreamPlay::TellScope::enter()
{
    m_outer = s_tellScopes;
    s_tellScopes = this;
}

std::vector<std::function<void()>> CNetStreamPlay::TellScope::leave()
{
    // Scopes end in the order opposite to their start.
    s_tellScopes = m_outer;
    std::vector<std::function<void()>> told;
    told.swap(m_told);
    return told;
}

CNetStreamPlay::TellingLock::TellingLock(CNetStreamPlay &p) : TellScope(p)
{
    m_p.m_lock.lock();
    enter();
}

CNetStreamPlay::TellingLock::~TellingLock()
{
    std::vector<std::function<void()>> told = leave();
    if (told.empty()) {
        m_p.m_lock.unlock();
        return;
    }
    ++m_p.m_tellingNow;
    m_p.m_lock.unlock();
    m_p.TellNow(told);
}

void CNetStreamPlay::IntakeLock::lock()
{
    m_p.m_intakeLock.lock();
    m_locked = true;
    enter();
}

CNetStreamPlay::IntakeLock::~IntakeLock()
{
    if (!m_locked)
        return;
    std::vector<std::function<void()>> told = leave();
    if (!told.empty()) {
        std::lock_guard<std::mutex> g(m_p.m_lock);
        ++m_p.m_tellingNow;
    }
    m_p.m_intakeLock.unlock();
    if (!told.empty())
        m_p.TellNow(told);
}

void CNetStreamPlay::TellNow(std::vector<std::function<void()>> &told)
{
    s_tellingFor.push_back(this);
    for (auto &fn : told)
        fn();
    s_tellingFor.pop_back();
    // Woken under the lock: a stop that sees the count fall may destroy the
    // instance, its condition too, as soon as the lock is free.
    std::lock_guard<std::mutex> g(m_lock);
    --m_tellingNow;
    m_idle.notify_all();
}

bool CNetStreamPlay::HoldsIntake() const
{
    for (TellScope *l = s_tellScopes; l; l = l->m_outer)
        if (&l->m_p == this && l->m_intake)
            return true;
    return false;
}

void CNetStreamPlay::TellOwner(std::function<void()> fn)
{
    // Told once the outermost of this thread's scopes of this instance ends.
    TellScope *outermost = nullptr;
    for (TellScope *l = s_tellScopes; l; l = l->m_outer)
        if (&l->m_p == this)
            outermost = l;
    if (outermost)
        outermost->m_told.push_back(std::move(fn));
    else
        fn();
}

void CNetStreamPlay::SendMessage(unsigned code)
{
    if (m_msgWindow || !m_msgCb)
        return;
    TellOwner([this, code] {
        if (!m_msgWindow && m_msgCb)
            m_msgCb(code, m_msgCbUser);
    });
}

void CNetStreamPlay::SendLackResourceOnce()
{
    bool send = false;
    {
        std::lock_guard<std::mutex> g(s_mutex_has_send_to_app);
        if (!s_has_send_to_app) {
            s_has_send_to_app = true;
            send = true;
        }
    }
    if (send)
        SendMessage(21);
}

int CNetStreamPlay::SetNetPlayBufNum(int count)
{
    TellingLock g(*this);
    if (count > 250)
        m_frameLimit = uint64_t(count);
    return 0;
}

int CNetStreamPlay::GetNetPlayBufNum()
{
    TellingLock g(*this);
    return int(m_frames.size());
}

size_t CNetStreamPlay::QueuedBytes()
{
    TellingLock g(*this);
    return size_t(m_queuedBytes);
}

int CNetStreamPlay::SetPlayWnd(void *window)
{
    m_render.SetPlayWnd(window, nullptr);
    m_decoder.SetPlayWnd(window, nullptr);
    return 0;
}

int CNetStreamPlay::SetPlayWndEx(void *window, const _SetPlayWndParam_ *param)
{
    if (param && param != &m_savedParam) {
        m_savedWindow = window;
        m_savedParam = *param;
        m_haveSavedParam = true;
        m_deviceKey = param->device_key ? param->device_key : "";
        m_streamKeyText = param->stream_key ? param->stream_key : "";
        m_savedParam.device_key = m_deviceKey.c_str();
        m_savedParam.stream_key = m_streamKeyText.c_str();
        m_streamKey = m_streamKeyText.empty() ? std::vector<uint8_t>() : kvplay::base64Decode(m_streamKeyText);
    }
    m_render.SetPlayWnd(window, param);
    m_decoder.SetPlayWnd(window, param);
    return 0;
}

int CNetStreamPlay::StartPlay()
{
    m_decoder.SetConvertHW2SW(true);
    if (!m_playing.exchange(true))
        ++s_total_player;
    TellingLock g(*this);
    if (m_mode == 49) {
        RenderTrigger();
        return 0;
    }
    // Until the first picture the placeholder is on screen, redrawn by the
    // render cycle like a stalled stream's last picture.
    bool placeholder;
    {
        std::lock_guard<std::mutex> pg(m_pictureLock);
        placeholder = m_placeholder && !m_syncOwner;
        if (placeholder)
            ReplaceCurrent(m_placeholder);
    }
    if (placeholder)
        RenderTrigger();
    if (!m_frames.empty())
        DecodeTrigger();
    return 0;
}

void CNetStreamPlay::WaitIdle(bool tellingToo)
{
    // The work items clear their flag under the lock and wake this wait; the
    // bound only guards against a wake-up that a future path forgets.
    // A thread still handing on what it was told (a message, a split
    // report) is waited for too, but for this thread's own.
    const int own = tellingToo ? int(std::count(s_tellingFor.begin(), s_tellingFor.end(), this)) : 0;
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lk(m_lock);
    while ((m_decodeScheduled && m_decodeThread.load() != self) || (m_renderScheduled && m_renderThread.load() != self)
           || (tellingToo && m_tellingNow > own))
        m_idle.wait_for(lk, std::chrono::milliseconds(kIdleRecheckMs));
}

bool CNetStreamPlay::InOwnWork() const
{
    const std::thread::id self = std::this_thread::get_id();
    return m_decodeThread.load() == self || m_renderThread.load() == self;
}

bool CNetStreamPlay::StopShowsHeldAfter(unsigned run)
{
    TellingLock g(*this);
    return m_stopShowsHeld && m_runs == run + 1;
}

int CNetStreamPlay::StopPlay()
{
    if (!m_playing)
        return 0;
    bool showHeld;
    {
        // An instance that shows pictures as they come shows the last ones
        // too; a paced one stops where it is. Asked from inside its own
        // decode or draw (the owner's answer to a message, a draw callback)
        // it drops them: the decoder and the renderer are busy on this very
        // thread. Decided with the stop: a decode under way keeps what its
        // frame gives for the pictures shown below.
        TellingLock g(*this);
        showHeld = m_bRealTime && !InOwnWork();
        m_stopShowsHeld = showHeld;
        m_playing = false;
        ++m_runs;
    }
    if (Singleton<CSysMMTimerMngr>::exists())
        Singleton<CSysMMTimerMngr>::instance()->NotifyStopPlay(this);
    WaitIdle(true);
    if (showHeld)
        ShowHeldPicturesAndWait();
    CloseSound();
    {
        // What the frame intake reads is reset between two frames, not
        // during one that arrives meanwhile (a stop from a draw callback
        // while the stream still feeds).
        IntakeLock intake(*this);
        if (!HoldsIntake())
            intake.lock();
        Tidy();
    }
    {
        // A stop ends the place the instance played (a local file's seek
        // stops and starts it again): its group's schedule starts again too.
        TellingLock g(*this);
        m_syncRestartPending = true;
    }
    if (CSyncPlay *owner = m_syncOwner)
        owner->MemberLeftPlace();
    if (--s_total_player <= 0) {
        s_total_player = 0;
        s_lack_resource = 0;
        std::lock_guard<std::mutex> g(s_mutex_has_send_to_app);
        s_has_send_to_app = false;
    }
    return 0;
}

int CNetStreamPlay::SetCallbackMessage(void *window, unsigned int message, void *user)
{
    m_msgWindow = window;
    m_msgNumber = message;
    m_msgUser = user;
    return 0;
}

int CNetStreamPlay::SetCallbackMessageEx(KvPlayMessageCallback cb, void *user)
{
    m_msgCb = cb;
    m_msgCbUser = user;
    m_render.SetCallbackMessageEx(cb, user);
    return 0;
}

int CNetStreamPlay::SetCallbackMessageV1(const _SetCallbackMessageV1Param_ *p)
{
    m_render.SetCallbackMessageV1(p);
    return 0;
}

int CNetStreamPlay::SetCrossDayCallbackMessageEx(KvPlayMessageCallback cb, void *user)
{
    m_crossDayCb = cb;
    m_crossDayUser = user;
    return 0;
}

int CNetStreamPlay::SetCushionRange(signed char cushion, int)
{
    TellingLock g(*this);
    m_bRealTime = cushion == 0;
    return 0;
}

int CNetStreamPlay::GetPlayMode()
{
    return m_mode;
}

int CNetStreamPlay::SetPlayMode(int mode, int source)
{
    // A mode change that restarts the instance tidies what the frame intake
    // reads and writes; frames arriving meanwhile wait for it to end. A local
    // file instance feeds itself from a reader that its StopPlay stops and
    // waits for, so it restarts without the lock.
    IntakeLock intake(*this);
    const bool fedFromOutside = m_kind != 0 && m_kind != 7;
    if (mode == 49) {
        if (m_mode != 49) {
            if (m_playing) {
                if (fedFromOutside)
                    intake.lock();
                StopPlay();
                m_prevMode = m_mode;
                m_mode = 49;
                StartPlay();
            } else {
                m_mode = 49;
            }
        }
        return 0;
    }
    // Play modes pace pictures; an instance that shows them as they come has none.
    if (m_bRealTime)
        return -1;
    if (m_playing && mode != m_mode) {
        if (mode == 2 || mode == 50) {
            const bool sound = m_soundOpen;
            const bool kfo = m_keyFramesOnly, kfoUsed = m_keyFramesOnlyUsed;
            const int volume = GetVolume_s();
            const int mute = GetMute_s();
            const int before = m_mode;
            if (fedFromOutside)
                intake.lock();
            StopPlay();
            if (mode == 50)
                m_reverse = true;
            StartPlay();
            m_mode = before;
            m_keyFramesOnly = kfo;
            m_keyFramesOnlyUsed = kfoUsed;
            if (sound) {
                OpenSound();
                SetVolume_s(volume);
                SetMute_s(mute != 0);
            }
        } else if (mode == 3 && m_kind == 0 && m_keyFramesOnlyUsed) {
            // Played by its key frames only, a file is moved back to the
            // picture on screen, so that the frames after it decode again.
            // The pause holds the wait where it stands: the frames up to that
            // picture decode unseen, and the first picture past it gets what
            // was left of the wait when play goes on.
            uint64_t t;
            {
                std::lock_guard<std::mutex> g(m_timeLock);
                t = m_playedTime;
            }
            {
                TellingLock g(*this);
                const __Kv_PICTURE_S__ *head = m_pictures.empty() ? nullptr : m_pictures.front();
                m_moveHold.pacer = kvplay::pacerHeldForMove(m_pacer, PacerInputWithoutLock(head, nowMs()), head != nullptr);
                m_moveHold.shown_time = t;
                m_moveHold.pending = true;
            }
            SetCurPlayedTime(t);
            {
                // A move the file could not make left the play as it was: it
                // pauses as from any other speed.
                TellingLock g(*this);
                m_moveHold.pending = false;
            }
            m_mode = 3;
        } else {
            m_mode = mode;
            if (mode == 48)
                m_singleStep = true;
        }
    }
    const int cur = m_mode;
    const int from = source == 2 ? 18 : 17;
    if (source != 1 && cur >= from && cur <= 20) {
        m_keyFramesOnly = true;
        m_keyFramesOnlyUsed = true;
    } else {
        m_keyFramesOnly = false;
    }
    return 0;
}

int CNetStreamPlay::GetPlayPicSize(int *w, int *h)
{
    m_render.GetPictureWidthAndHeight(w, h);
    return 0;
}

uint64_t CNetStreamPlay::GetCurPlayedTime()
{
    std::lock_guard<std::mutex> g(m_pictureLock);
    return m_current ? m_current->head.time_stamp : 0;
}

int CNetStreamPlay::OpenSound()
{
    std::lock_guard<std::recursive_mutex> g(m_soundLock);
    if (m_soundOpen)
        return 0;
    if (m_audio.Start() != 0)
        return -1;
    m_soundOpen = true;
    return 0;
}

int CNetStreamPlay::CloseSound()
{
    std::lock_guard<std::recursive_mutex> g(m_soundLock);
    if (m_soundOpen) {
        m_soundOpen = false;
        m_audio.Stop();
    }
    return 0;
}

void CNetStreamPlay::PlaySoundFrame(__Kv_FRAME_S__ *f)
{
    {
        std::lock_guard<std::recursive_mutex> g(m_soundLock);
        if (m_soundOpen)
            m_audio.Update(f);
    }
    kvplay::freeFrame(f);
}

int CNetStreamPlay::SetVolume_s(int v)
{
    std::lock_guard<std::recursive_mutex> g(m_soundLock);
    return m_audio.SetVolume_s(v);
}

int CNetStreamPlay::GetVolume_s()
{
    std::lock_guard<std::recursive_mutex> g(m_soundLock);
    return m_audio.GetVolume_s();
}

int CNetStreamPlay::SetMute_s(bool m)
{
    std::lock_guard<std::recursive_mutex> g(m_soundLock);
    return m_audio.SetMute_s(m);
}

int CNetStreamPlay::GetMute_s()
{
    std::lock_guard<std::recursive_mutex> g(m_soundLock);
    return m_audio.GetMute_s();
}

int CNetStreamPlay::FishControl(_FISH_CONTROL_REQ_S_ *req) { return m_render.FishControl(req); }
int CNetStreamPlay::SetOsdString(int slot, const __osd_info_t &item)
{
    m_render.SetOsdString(slot, item);
    return 0;
}
int CNetStreamPlay::RemoveOsdstring(int slot)
{
    m_render.RemoveOsdstring(slot);
    return 0;
}
int CNetStreamPlay::GetAllOsdstring(__osd_info_t *items, bool *used)
{
    m_render.GetAllOsdstring(items, used);
    return 0;
}
int CNetStreamPlay::RegisterDrawFun(KvPlayDrawCallback cb, void *user, void *)
{
    m_render.RegisterDrawFun(cb, user);
    return 0;
}
int CNetStreamPlay::AdjustViewArea(int left, int right, int top, int bottom)
{
    m_render.AdjustViewArea(left, right, top, bottom);
    return 0;
}
int CNetStreamPlay::RenderActualProportion(int mode)
{
    m_render.RenderActualProportion(mode);
    return 0;
}
int CNetStreamPlay::RegisterBeforeRenderCallback(KvPlayBeforeRenderCallback cb, void *user)
{
    m_render.RegisterBeforeRenderCallback(cb, user);
    return 0;
}
int CNetStreamPlay::SetZoomCallback(const KvPlayZoomCallbackParam *p)
{
    m_render.SetZoomCallback(p);
    return 0;
}
int CNetStreamPlay::WindowInZoomStatus() { return m_render.WindowInZoomStatus(); }
int CNetStreamPlay::RegisterSdkwrapperDrawCallback(KvPlaySdkwrapperDrawCallback cb, void *user)
{
    return m_render.RegisterSdkwrapperDrawCallback(cb, user);
}
int CNetStreamPlay::UploadPictureFromMemory(const char *data, int length)
{
    return m_render.UploadPictureFromMemory(data, length);
}
int CNetStreamPlay::DeletePicture(int id) { return m_render.DeletePicture(id); }
int CNetStreamPlay::SetColor(const kv_color *color) { return m_render.SetColor(color); }
int CNetStreamPlay::DrawLine(const kv_rect *rect, int count) { return m_render.DrawLine(rect, count); }
int CNetStreamPlay::DrawRect(const kv_rect *rect, int count) { return m_render.DrawRect(rect, count); }
int CNetStreamPlay::DrawSolidRect(const kv_rect *rect, int count, float alpha)
{
    return m_render.DrawSolidRect(rect, count, alpha);
}
int CNetStreamPlay::DrawHollowCircle(const kv_rect *rect, int count) { return m_render.DrawHollowCircle(rect, count); }
int CNetStreamPlay::DrawText(const char *text, const kv_rect *rect) { return m_render.DrawText(text, rect); }
int CNetStreamPlay::DrawPicture(int id, const kv_rect *rect, float alpha) { return m_render.DrawPicture(id, rect, alpha); }
int CNetStreamPlay::SurfaceChange(const _PlaySurfaceChangedParam_ *p) { return m_render.SurfaceChange(p); }
int CNetStreamPlay::SetScaleSize(int size) { return m_render.SetScaleSize(size); }
int CNetStreamPlay::VideoMouseEvent(float x, float y, float delta, int event)
{
    return m_render.VideoMouseEvent(x, y, delta, event);
}

int CNetStreamPlay::FishSetMode(int mode)
{
    m_render.FishSetMode(mode);
    return 0;
}

int CNetStreamPlay::SetCapturePictureCallback(KvPlayCapturePictureCallback cb, void *user, int format)
{
    std::unique_lock<std::mutex> lk(m_lock);
    m_captureCb = cb;
    m_captureUser = user;
    m_captureFormat = format;
    // Once this returns the earlier registration is not called again, so its
    // user data may go; a call from inside the callback cannot wait for itself.
    while (m_captureDelivering && m_captureThread != std::this_thread::get_id())
        m_idle.wait_for(lk, std::chrono::milliseconds(kIdleRecheckMs));
    return 0;
}

__Kv_PICTURE_S__ *CNetStreamPlay::CopyCurrentPicture(const char *failText)
{
    if (!m_playing || !m_pictureDecoded)
        return nullptr;
    // Copy under the lock, encode outside it: rendering waits for one copy only.
    std::lock_guard<std::mutex> g(m_pictureLock);
    if (!m_current || m_current == m_placeholder)
        return nullptr;
    __Kv_PICTURE_S__ *copy = kvplay::allocPicture(m_current->dec.Width, m_current->dec.Height);
    if (!copy) {
        ++s_lack_resource;
        std::printf(failText, "null", m_logChannel, static_cast<void *>(this),
                    int(kvplay::pictureBlockBytes(m_current->dec.Width, m_current->dec.Height)));
        return nullptr;
    }
    // The picture on screen may share the decoder's frame, whose rows are padded.
    const __Kv_DEC_FRAME_S__ &d = m_current->dec;
    libyuv::I420Copy(d.PlaneY, int(d.StrideY), d.PlaneU, int(d.StrideUV), d.PlaneV, int(d.StrideUV), copy->dec.PlaneY,
                     int(copy->dec.StrideY), copy->dec.PlaneU, int(copy->dec.StrideUV), copy->dec.PlaneV,
                     int(copy->dec.StrideUV), int(d.Width), int(d.Height));
    copy->head = m_current->head;
    return copy;
}

int CNetStreamPlay::CapturePicture(const char *path)
{
    if (!path)
        return -1;
    __Kv_PICTURE_S__ *copy = CopyCurrentPicture("[%s ch:%d this:%p] ===vest [resources shortage] capture new fail, size:%d\n");
    if (!copy)
        return -1;
    kvplay::_CAPTURE_CALLBACK_PARAM_ req;
    req.delivery = kvplay::kToFile;
    req.target = const_cast<char *>(path);
    req.time = copy->head.time_stamp;
    const bool ok = kvplay::SaveImageWithoutLock(copy->dec, req);
    kvplay::freePicture(copy);
    return ok ? 0 : -1;
}

int CNetStreamPlay::CapturePictureBuf(KvPlayCaptureBufCallback cb, void *user, int format)
{
    if (!cb)
        return -1;
    __Kv_PICTURE_S__ *copy =
        CopyCurrentPicture("[%s ch:%d this:%p] ===vest [resources shortage] capture to buffer new fail, size:%d\n");
    if (!copy)
        return -1;
    kvplay::_CAPTURE_CALLBACK_PARAM_ req;
    req.delivery = kvplay::kToBuffer;
    req.target = reinterpret_cast<void *>(cb);
    req.user = user;
    req.format = format;
    req.time = copy->head.time_stamp;
    const bool ok = kvplay::SaveImageWithoutLock(copy->dec, req);
    kvplay::freePicture(copy);
    return ok ? 0 : -1;
}

int CNetStreamPlay::ClearFrameBuffer()
{
    TellingLock g(*this);
    FreeQueues();
    m_discardNext = true;
    m_bufferFull = false;
    // An end already taken belongs to the place left: the new place's
    // stream ends by its own mark.
    m_endOfStream = false;
    m_endTold = false;
    // A recording moved to another place (a seek): a decoder that reorders
    // pictures (B-frames) still holds some of the old one, which would come
    // out first and, paused, stand for the new place. Live video keeps its
    // decoder (a change of stream starts with its own key frame anyway).
    if (m_kind != 2) {
        m_forgetDecoded = true;
        m_hiding = false;
        LeavePlaceWithoutLock();
    }
    // A paused picture must not stand for a time it no longer shows: a seek
    // empties the queues, and the picture of the new place replaces it.
    if (m_mode == 3)
        m_showNextWhilePaused = true;
    return 0;
}

void CNetStreamPlay::HoldAcrossMove()
{
    TellingLock g(*this);
    if (!m_moveHold.pending)
        return;
    m_moveHold.pending = false;
    // Paused before the first frame of the new place is read: none of its
    // pictures is paced or shown by the speed the pause ended.
    m_mode = 3;
    m_keyFramesOnly = false;
    m_showNextWhilePaused = false;
    m_pacer = m_moveHold.pacer;
    m_hideThrough = m_moveHold.shown_time;
    m_hiding = true;
    std::lock_guard<std::mutex> tg(m_timeLock);
    m_playedTime = m_moveHold.shown_time;
}

void CNetStreamPlay::LeavePlaceWithoutLock()
{
    // The first picture of the new place is shown as a first picture: timed
    // from the old place's stamps, a seek ahead within the 20 s a recording's
    // own gaps may last left the old picture on screen for the distance
    // sought (the player is not stopped for a seek of a device's recording).
    // A picture the pacer planned is gone with the queues.
    kvplay::pacerLeavePlace(m_pacer);
    m_plannedPicture = nullptr;
    // A group schedules its members' pictures itself: the next picture this
    // member offers it starts that schedule again, and a wait for a picture
    // of the old place ends.
    m_syncRestartPending = true;
    if (CSyncPlay *owner = m_syncOwner)
        owner->MemberLeftPlace();
}

int CNetStreamPlay::ClearTime()
{
    std::lock_guard<std::mutex> g(m_timeLock);
    m_playedTime = 0;
    m_renderStats = {};
    m_intakeStats = {};
    return 0;
}

int CNetStreamPlay::GetFrameRate()
{
    std::lock_guard<std::mutex> g(m_timeLock);
    return m_renderStats.frames_per_second;
}

int CNetStreamPlay::GetBitRate()
{
    std::lock_guard<std::mutex> g(m_timeLock);
    return m_renderStats.bits_per_second;
}

int CNetStreamPlay::GetFrameInfo(KvPlayFrameInfo *out)
{
    if (!out)
        return -1;
    std::lock_guard<std::mutex> g(m_timeLock);
    *out = m_renderStats;
    return 0;
}

int CNetStreamPlay::GetNetFrameInfo(KvPlayFrameInfo *out)
{
    if (!out)
        return -1;
    std::lock_guard<std::mutex> g(m_timeLock);
    *out = m_intakeStats;
    return 0;
}

int CNetStreamPlay::RegisterManyCallbacks(const _ManyCallbacksParam_ *p)
{
    m_decoder.RegisterManyCallbacks(p);
    {
        std::lock_guard<std::recursive_mutex> g(m_soundLock);
        m_audio.RegisterManyCallbacks(p);
    }
    m_render.RegisterManyCallbacks(p);
    return 0;
}

void CNetStreamPlay::LiveSmoothing(const __Kv_FRAME_S__ *frame)
{
    if (m_kind != 2 || m_bRealTime || !frame || !kvplay::isVideoType(frame->head.frame_type))
        return;
    // Monotonic: a wall-clock step must not look like a long gap between frames.
    const int64_t now = nowMs();
    if (m_lastArrivalMs >= 0) {
        int64_t d = std::max<int64_t>(now - m_lastArrivalMs, 150);
        if (d < 5000) {
            if (m_smoothed < d) {
                m_smoothed = d;
                m_smoothWindowMs = now;
                m_smoothMax = 0;
                m_cushionMs = int(3 * d);
            } else {
                m_smoothMax = std::max(m_smoothMax, d);
                if (now - m_smoothWindowMs > 5000) {
                    m_smoothed = int64_t(double(m_smoothed) * 3 / 4 + double(m_smoothMax) / 4);
                    m_smoothWindowMs = now;
                    m_smoothMax = 0;
                    m_cushionMs = int(3 * m_smoothed);
                }
            }
        }
    }
    m_lastArrivalMs = now;
}

int CNetStreamPlay::InputNetFrame(__Kv_FRAME_S__ *frame, int size)
{
    // What the intake tells (21, a recording's 31 and 32, its day change or
    // split) goes out once the intake lock is released.
    IntakeLock intake(*this);
    intake.lock();
    if (frame && frame->head.FrameSize != 0 && size != 0 && !knownType(frame->head.frame_type)) {
        std::printf("[%s ch:%d this:%p] ===unknown_frame, type:%d, size:%d, ch:%d\n", "null", m_logChannel,
                    static_cast<void *>(this), frame->head.frame_type, int(frame->head.FrameSize), frame->head.channel);
        return 0;
    }
    if (m_mode == 49)
        return 0;
    if (frame) {
        if (frame->head.FrameSize >= kvplay::kMaxFrameSize) {
            std::printf("[%s ch:%d this:%p] ===vest frame_size_too_big, size:%d, ch:%d\n", "null", m_logChannel,
                        static_cast<void *>(this), int(frame->head.FrameSize), frame->head.channel);
            return 0;
        }
        // The caller's block must hold the payload its head declares.
        if (size > 0 && uint64_t(size) < uint64_t(frame->head.FrameSize) + 40) {
            std::printf("[%s ch:%d this:%p] ===vest frame shorter than declared, size:%d, frame_size:%d\n", "null",
                        m_logChannel, static_cast<void *>(this), size, int(frame->head.FrameSize));
            return -1;
        }
        if (!m_streamKey.empty())
            kvplay::decryptCloudFrame(frame, m_streamKey);
        if (frame->head.FrameSize == 0 || size == 0) {
            switch (frame->head.FrameNo) {
            case 0: {
                bool have;
                {
                    std::lock_guard<std::mutex> g(m_timeLock);
                    have = m_playedTime != 0;
                }
                if (!have) {
                    std::lock_guard<std::mutex> g(m_pictureLock);
                    have = m_current != nullptr && m_current != m_placeholder;
                }
                if (have)
                    m_resync = true;
            }
                [[fallthrough]];
            case 1: {
                TellingLock g(*this);
                {
                    // What the group was told to show lies before the new position.
                    std::lock_guard<std::mutex> sg(m_sync.lock);
                    m_sync.next_time = KvSyncSlot::kEnd;
                    m_sync.next_key = false;
                }
                // A recording the stream itself moved to a new place: its
                // first picture is shown as a first picture, as after a seek
                // (a resync, 0, goes on from the picture shown).
                if (frame->head.FrameNo == 1 && m_kind != 2)
                    LeavePlaceWithoutLock();
                m_firstPictureReported = false;
                break;
            }
            case 2:
                m_firstPictureReported = false;
                break;
            case 3:
                m_bufferFull = true;
                break;
            default:
                break;
            }
            return 0;
        }
        const uint8_t type = frame->head.frame_type;
        if (m_kind == 2 && type != 'A') {
            const int64_t now = nowMs();
            m_intakeBytes += frameBytes(frame);
            ++m_intakeCount;
            if (m_intakeWindowMs == 0)
                m_intakeWindowMs = now;
            if (now - m_intakeWindowMs > 1000) {
                std::lock_guard<std::mutex> g(m_timeLock);
                m_intakeStats.frames_per_second = m_intakeCount;
                m_intakeStats.bits_per_second = int(1000 * m_intakeBytes * 8 / (now - m_intakeWindowMs));
                m_intakeCount = 0;
                m_intakeBytes = 0;
                m_intakeWindowMs = now;
            }
        }
        if (m_resync) {
            uint64_t t = 0;
            {
                std::lock_guard<std::mutex> g(m_pictureLock);
                if (m_current && m_current != m_placeholder)
                    t = m_current->head.time_stamp;
            }
            if (t == 0) {
                std::lock_guard<std::mutex> g(m_timeLock);
                t = m_playedTime;
            }
            const uint64_t ft = frame->head.time_stamp;
            if (m_reverse ? ft > t : ft < t)
                return 0;
            m_resync = false;
        }
        if (kvplay::isVideoType(type)) {
            if (type == 'P' && frame->head.FrameNo != m_lastVideoFrameNo + 1)
                return 0;
            m_lastVideoFrameNo = frame->head.FrameNo;
            m_logChannel = frame->head.channel;
        }
        const bool recordAtIntake = m_recording && m_recordAtDecode == 0;
        if (recordAtIntake && !m_render.GetPlayWnd()) {
            TellingLock g(*this);
            RecordWithoutLock(frame);
            return 0;
        }
        if (s_lack_resource != 0) {
            SendLackResourceOnce();
            if (recordAtIntake) {
                TellingLock g(*this);
                RecordWithoutLock(frame);
            }
            return 0;
        }
    }
    // A member of a synchronous group that has not started takes no pictures
    // yet; only the end of its data is kept, for the group's loop.
    if (m_syncOwner && !m_playing) {
        if (!frame) {
            TellingLock g(*this);
            m_frames.push_back(nullptr);
        }
        return -2;
    }
    __Kv_FRAME_S__ *copy = nullptr;
    if (frame) {
        copy = kvplay::copyToStandardForm(frame);
        if (!copy) {
            ++s_lack_resource;
            std::printf("[%s ch:%d this:%p] ===vest [resources shortage] input net frame malloc fail, size:%d, ch:%d\n",
                        "null", m_logChannel, static_cast<void *>(this), int(frame->head.FrameSize), frame->head.channel);
            return -1;
        }
    }
    TellingLock g(*this);
    if (copy && m_recording && m_recordAtDecode == 0)
        RecordWithoutLock(copy);
    if (m_frames.size() >= m_frameLimit || m_queuedBytes > kMaxQueuedBytes) {
        const size_t before = m_frames.size();
        const int64_t bytesBefore = m_queuedBytes;
        uint64_t firstTime = 0, lastTime = 0;
        auto noteTime = [&](const __Kv_FRAME_S__ *f) {
            if (f && kvplay::isVideoType(f->head.frame_type)) {
                if (firstTime == 0)
                    firstTime = f->head.time_stamp;
                lastTime = f->head.time_stamp;
            }
        };
        auto take = [&]() {
            __Kv_FRAME_S__ *f = m_frames.front();
            m_frames.pop_front();
            m_queuedBytes = std::max<int64_t>(0, m_queuedBytes - frameBytes(f));
            noteTime(f);
            return f;
        };
        __Kv_FRAME_S__ *heldKey = nullptr;
        const size_t target = before / 2;
        while (m_frames.size() > target) {
            __Kv_FRAME_S__ *f = take();
            if (f && f->head.frame_type == 'I') {
                kvplay::freeFrame(heldKey);
                heldKey = f;
            } else {
                kvplay::freeFrame(f);
            }
        }
        while (!m_frames.empty() && !(m_frames.front() && kvframe::isKeyType(m_frames.front()->head.frame_type)))
            kvplay::freeFrame(take());
        if (heldKey && !m_frames.empty() && m_frames.front()->head.frame_type == 'V') {
            heldKey->head.flags |= kvframe::kReferenceOnlyFlag;
            m_frames.push_front(heldKey);
            m_queuedBytes += frameBytes(heldKey);
        } else {
            kvplay::freeFrame(heldKey);
        }
        std::printf("[%s ch:%d this:%p] ===vest drop frame channel:%d, time:(%s %s), frame_size(before, current):(%d, %d), max:%d, cache_bytes(before, current):(%d, %d), max_cache_size:%d\n",
                    "null", m_logChannel, static_cast<void *>(this), m_logChannel, hms(firstTime).c_str(),
                    hms(lastTime).c_str(), int(before), int(m_frames.size()), int(m_frameLimit), int(bytesBefore),
                    int(m_queuedBytes), int(kMaxQueuedBytes));
    }
    const size_t queuedBefore = m_frames.size();
    LiveSmoothing(copy);
    m_frames.push_back(copy);
    m_queuedBytes += frameBytes(copy);
    if (m_render.GetPlayWnd() || m_kind == 6) {
        DecodeTrigger();
    } else if (copy) {
        std::lock_guard<std::mutex> tg(m_timeLock);
        m_playedTime = copy->head.time_stamp;
    }
    if (queuedBefore > kBufferFullFrames) {
        m_bufferFull = true;
        return -1;
    }
    return 0;
}

bool CNetStreamPlay::GetFrame(__Kv_FRAME_S__ *&out)
{
    TellingLock g(*this);
    out = nullptr;
    while (!out && !m_frames.empty()) {
        __Kv_FRAME_S__ *f = m_frames.front();
        m_frames.pop_front();
        if (!f) {
            m_endOfStream = true;
            m_drainPending = true; // the decoder gives out what it holds before any later frame
            continue;
        }
        m_queuedBytes = std::max<int64_t>(0, m_queuedBytes - frameBytes(f));
        if (m_recording && m_recordAtDecode != 0)
            RecordWithoutLock(f);
        const uint8_t t = f->head.frame_type;
        if (t == 'A') {
            // Sound goes out through the owner's audio hooks: after the lock.
            if (m_soundOpen && m_mode == 1)
                TellOwner([this, f] { PlaySoundFrame(f); });
            else
                kvplay::freeFrame(f);
        } else if (t == 'I' || t == 'V' || (t == 'P' && !m_keyFramesOnly)) {
            out = f;
            m_forgetAtTake = m_forgetDecoded;
            m_forgetDecoded = false;
            // A frame taken after a clear is of the new place: its picture
            // stays (only the one in decode at the clear is of the old one;
            // kept to the next decoded picture, the flag threw away the first
            // picture of the new place, its key frame's).
            m_discardNext = false;
        } else {
            kvplay::freeFrame(f);
        }
    }
    bool cleared = false;
    if (m_bufferFull && m_frames.size() < kResumeFrames) {
        if (m_kind == 1)
            SendMessage(1);
        m_bufferFull = false;
        cleared = true;
    }
    TellFileEndOnceShownWithoutLock();
    return cleared;
}

void CNetStreamPlay::TellFileEndOnceShownWithoutLock()
{
    // Told when its end was only read, the player window closed the file
    // with its last pictures still waiting to be shown: the last seconds of
    // a slow or still recording, local or a device's, never showed. Nothing
    // decodes or waits any more once it is told (a stream that yields no
    // picture tells it at once). A member of synchronous playback tells its
    // end through its published time (the decode step publishes it once its
    // last picture is out); the group reports the end of all.
    if (m_syncOwner || !m_endOfStream || m_endTold || !m_frames.empty() || !m_pictures.empty() || m_drainPending
        || m_decodeScheduled)
        return;
    m_endTold = true;
    SendMessage(11);
}

int CNetStreamPlay::DecodeTrigger()
{
    if (!m_playing || m_lost || m_frames.empty() || m_pictures.size() >= m_pictureLimit || m_decodeScheduled)
        return -1;
    m_decodeScheduled = true;
    if (sl_task_add(&CNetStreamPlay::DecodeWorkItem, this) != 0)
        m_decodeScheduled = false;
    return 0;
}

long CNetStreamPlay::DecodeWorkItem(void *self)
{
    if (self)
        static_cast<CNetStreamPlay *>(self)->Decode();
    return 0;
}

long CNetStreamPlay::RenderWorkItem(void *self)
{
    if (self)
        static_cast<CNetStreamPlay *>(self)->Render(false);
    return 0;
}

long CNetStreamPlay::RenderDropWorkItem(void *self)
{
    if (self)
        static_cast<CNetStreamPlay *>(self)->Render(true);
    return 0;
}

int CNetStreamPlay::TimeLineRenderWorkItem(void *self)
{
    if (self)
        sl_task_add(&CNetStreamPlay::RenderWorkItem, self);
    return 0;
}

void CNetStreamPlay::Decode()
{
    // One work item decodes while frames wait and the picture queue has room:
    // no hand-off to another thread between two frames.
    // What the owner is told on the way may stop the instance from this
    // thread: the item then drops what it holds and only ends itself.
    const unsigned run = m_runs;
    const std::thread::id self = std::this_thread::get_id();
    m_decodeThread = self;
    bool more = true;
    bool idle = false;
    while (more) {
        __Kv_FRAME_S__ *frame = nullptr;
        GetFrame(frame);
        bool drain = false;
        if (!StoppedSince(run)) {
            TellingLock g(*this);
            drain = m_drainPending;
            m_drainPending = false;
        }
        if (drain)
            DrainDecoder();
        if (StoppedSince(run) && !(frame && StopShowsHeldAfter(run))) {
            kvplay::freeFrame(frame);
            break;
        }
        if (!frame) {
            idle = true;
            break;
        }
        if (s_frameTakenProbe)
            s_frameTakenProbe(this);
        // Decoded by the decoder of the place it was taken from: a clear made
        // since (a seek) resets the decoder at the next frame, the new
        // place's. Reset for this one, a reordering decoder held the old
        // frame's picture and gave it out after the seek.
        bool forget;
        {
            TellingLock g(*this);
            forget = m_forgetAtTake;
            m_forgetAtTake = false;
        }
        if (forget)
            m_decoder.UnInit();
        more = DecodeOneFrame(frame, run) && !StoppedSince(run);
    }
    TellingLock g(*this);
    m_decodeThread = std::thread::id();
    m_decodeScheduled = false;
    m_idle.notify_all();
    if (idle && m_syncOwner && !StoppedSince(run))
        PublishSyncWithoutLock();
    DecodeTrigger();
    TellFileEndOnceShownWithoutLock();
}

bool CNetStreamPlay::DecodeOneFrame(__Kv_FRAME_S__ *frame, unsigned run)
{
    {
        std::lock_guard<std::mutex> g(m_timeLock);
        if (m_playedTime == 0)
            m_playedTime = frame->head.time_stamp;
    }
    // Pictures for the capture callback are read where they lie; the others
    // share the decoder's frame or are converted once into a block of the pool.
    const bool capture = m_captureCb != nullptr;
    KvFrameHead head;
    __Kv_DEC_FRAME_S__ dec{};
    const int rc = m_decoder.DecodeVideoFrame(frame, &dec, true, &head, capture);
    if (rc == -2 && !(frame->head.flags & kvframe::kReferenceOnlyFlag)) {
        ++s_lack_resource;
        std::printf("[%s ch:%d this:%p] ===vest [resources shortage] decode return -2, w:%d, h:%d, ch:%d\n", "null",
                    m_logChannel, static_cast<void *>(this), frame->head.video.width, frame->head.video.height,
                    frame->head.channel);
        SendLackResourceOnce();
    } else if (rc == 0) {
        TakePicture(dec, head);
    }
    // A frame may release more than one picture (and B-frames none at first).
    while (m_decoder.NextPicture(&dec, &head, capture) == 0)
        TakePicture(dec, head);
    if (StoppedSince(run)) {
        // Stopped from inside the decode (its hook, the capture callback,
        // the answer to 21): the pictures are of the play that ended. A stop
        // from outside that shows the last pictures shows these too, before
        // those the decoder still holds.
        TellingLock g(*this);
        const bool show = m_stopShowsHeld && m_runs == run + 1;
        for (auto *pic : m_decoded) {
            if (show)
                m_pictures.push_back(pic);
            else
                ReleasePicture(pic);
        }
        m_decoded.clear();
        kvplay::freeFrame(frame);
        return false;
    }
    bool more;
    bool renderHere;
    {
        TellingLock g(*this);
        if (frame->head.frame_type == 'I') {
            kvplay::freeFrame(m_lastKeyFrame);
            m_lastKeyFrame = frame;
        } else {
            kvplay::freeFrame(frame);
        }
        renderHere = QueueDecodedWithoutLock();
        m_discardNext = false;
        more = m_playing && !m_lost && m_pictures.size() < m_pictureLimit;
    }
    if (renderHere)
        Render(false);
    return more;
}

void CNetStreamPlay::DrainDecoder()
{
    const bool capture = m_captureCb != nullptr;
    KvFrameHead head;
    __Kv_DEC_FRAME_S__ dec{};
    m_decoder.Drain();
    while (m_decoder.NextPicture(&dec, &head, capture) == 0)
        TakePicture(dec, head);
    // The file ended before a picture past the place sought: the last one
    // before it is the picture there.
    if (m_seekingPlace)
        EndPlaceSought();
    bool renderHere;
    {
        TellingLock g(*this);
        renderHere = QueueDecodedWithoutLock();
    }
    if (renderHere)
        Render(false);
}

void CNetStreamPlay::TakePicture(const __Kv_DEC_FRAME_S__ &dec, const KvFrameHead &head)
{
    // Reference-only frames are decoded for the frames after them, never shown.
    if ((head.flags & kvframe::kReferenceOnlyFlag) || dec.NoOutput || s_lack_resource != 0)
        return;
    // Read again up to the picture on screen: those pictures stay unseen
    // (they come out in their own order, so the first one past it ends this).
    if (m_hiding) {
        if (m_reverse ? head.time_stamp >= m_hideThrough : head.time_stamp <= m_hideThrough)
            return;
        m_hiding = false;
    }
    m_pictureDecoded = true;
    if (DeliverCapture(dec, head))
        return;
    __Kv_PICTURE_S__ *pic = m_decoder.MakePicture(dec, m_pool);
    if (!pic) {
        ++s_lack_resource;
        std::printf("[%s ch:%d this:%p] ===vest [resources shortage] after decode copy new fail, size:%d\n", "null",
                    m_logChannel, static_cast<void *>(this), int(kvplay::pictureBlockBytes(dec.Width, dec.Height)));
        return;
    }
    std::memcpy(&pic->head, &head, sizeof head);
    pic->head.flags &= uint8_t(~0x81u);
    pic->dec.Channel = head.channel;
    pic->dec.DecoderRenewed = dec.DecoderRenewed;
    if (m_seekingPlace) {
        // Decoded from the key frame before the place sought: the pictures
        // before it stay unseen but the last, the picture at that place,
        // stamped with it, so that the wait for the next one runs from there.
        if (!m_reverse && head.time_stamp <= m_place) {
            const uint64_t lead = m_place - head.time_stamp;
            pic->head.time_stamp += lead;
            pic->head.time_stamp2 += lead;
            if (m_placePicture)
                ReleasePicture(m_placePicture);
            m_placePicture = pic;
            return;
        }
        EndPlaceSought();
    }
    m_decoded.push_back(pic);
}

void CNetStreamPlay::EndPlaceSought()
{
    m_seekingPlace = false;
    if (m_placePicture)
        m_decoded.push_back(m_placePicture);
    m_placePicture = nullptr;
}

void CNetStreamPlay::ShowFromPlace(uint64_t place)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_placePicture)
        ReleasePicture(m_placePicture);
    m_placePicture = nullptr;
    m_place = place;
    m_seekingPlace = true;
}

bool CNetStreamPlay::DeliverCapture(const __Kv_DEC_FRAME_S__ &dec, const KvFrameHead &head)
{
    kvplay::_CAPTURE_CALLBACK_PARAM_ req;
    {
        TellingLock g(*this);
        req.target = reinterpret_cast<void *>(m_captureCb.load());
        if (!req.target)
            return false;
        req.user = m_captureUser;
        req.format = m_captureFormat;
        m_captureDelivering = true;
        m_captureThread = std::this_thread::get_id();
    }
    req.delivery = kvplay::kToCallback;
    req.time = head.time_stamp;
    req.buffer = &m_captureBuffer;
    if (dec.PlaneY) {
        kvplay::SaveImageWithoutLock(dec, req);
    } else if (__Kv_PICTURE_S__ *pic = m_decoder.MakePicture(dec, m_pool)) {
        // Decoded for the screen, before the callback came, and left unconverted.
        kvplay::SaveImageWithoutLock(pic->dec, req);
        ReleasePicture(pic);
    }
    TellingLock g(*this);
    m_captureDelivering = false;
    m_captureThread = std::thread::id();
    m_idle.notify_all();
    return true;
}

bool CNetStreamPlay::QueueDecodedWithoutLock()
{
    if (m_decoded.empty())
        return false;
    for (auto *pic : m_decoded) {
        if (m_discardNext)
            ReleasePicture(pic);
        else
            m_pictures.push_back(pic);
    }
    const bool queued = !m_discardNext;
    m_decoded.clear();
    if (!queued)
        return false;
    // A picture shown as it comes is shown by the decoding thread itself: a
    // render task would cost a thread wake-up for every picture.
    m_renderHere = true;
    RenderTrigger();
    m_renderHere = false;
    const bool here = m_renderHerePending;
    m_renderHerePending = false;
    return here;
}

namespace {
struct HeldPicturesJob {
    CNetStreamPlay *play;
    kv_event done{true, false};
};
} // namespace

long CNetStreamPlay::ShowHeldPicturesWorkItem(void *job)
{
    auto *j = static_cast<HeldPicturesJob *>(job);
    j->play->ShowHeldPictures();
    j->done.Set();
    return 0;
}

void CNetStreamPlay::ShowHeldPicturesAndWait()
{
    // On a pool thread like every other draw: the caller (often the GUI
    // thread) never draws itself. Without a thread the pictures are dropped.
    HeldPicturesJob job;
    job.play = this;
    if (sl_task_add(&CNetStreamPlay::ShowHeldPicturesWorkItem, &job) == 0)
        job.done.Wait(kv_event::kInfinite);
}

void CNetStreamPlay::ShowHeldPictures()
{
    // Pictures still inside the decoder belong to frames already taken: they
    // come out after those waiting in the queue, in order, without pacing.
    DrainDecoder();
    std::deque<__Kv_PICTURE_S__ *> held;
    {
        TellingLock g(*this);
        held.swap(m_pictures);
    }
    for (auto *pic : held) {
        {
            std::lock_guard<std::mutex> g(m_pictureLock);
            ReplaceCurrent(pic);
        }
        UpdateCurrent(pic);
    }
}

int CNetStreamPlay::UpdateCurrent(__Kv_PICTURE_S__ *cur)
{
    const int rc = m_render.Update(cur, true, m_currentDueUs);
    if (rc == 1) {
        std::lock_guard<std::mutex> g(m_pictureLock);
        if (m_current == cur)
            m_current = nullptr; // the render hook owns it now
    } else if (rc == -2) {
        CountUpdateFail();
    }
    return rc;
}

int CNetStreamPlay::UpdatePlaceholder()
{
    const int rc = m_render.Update(m_current, false);
    if (rc == 1) {
        m_current = nullptr; // the render hook kept it
        m_placeholder = nullptr;
    } else if (rc == -2) {
        CountUpdateFail();
    }
    return rc;
}

void CNetStreamPlay::CountUpdateFail()
{
    ++s_lack_resource;
    std::printf("[%s ch:%d this:%p] ===vest [resources shortage] update fail\n", "null", m_logChannel,
                static_cast<void *>(this));
}

kvplay::PacerInput CNetStreamPlay::PacerInputWithoutLock(const __Kv_PICTURE_S__ *head, int64_t now_ms) const
{
    kvplay::PacerInput in;
    if (head) {
        in.pts = head->head.time_stamp2;
        in.time = head->head.time_stamp;
        in.key = kvframe::isKeyType(head->head.frame_type);
    }
    in.now_ms = now_ms;
    in.mode = m_mode;
    in.reverse = m_reverse;
    in.kind = m_kind;
    in.cushion_ms = m_cushionMs;
    in.recordings = m_recordings.empty() ? nullptr : &m_recordings;
    const __Kv_FRAME_S__ *lastQueued = nullptr;
    for (auto it = m_frames.rbegin(); it != m_frames.rend() && !lastQueued; ++it)
        lastQueued = *it;
    in.frames_queued = lastQueued != nullptr;
    in.last_queued_pts = lastQueued ? lastQueued->head.time_stamp2 : 0;
    return in;
}

int CNetStreamPlay::RenderTrigger()
{
    if (!m_playing || m_lost)
        return -1;
    if (m_syncOwner) {
        PublishSyncWithoutLock();
        return 0;
    }
    auto *timer = Singleton<CSysMMTimerMngr>::instance();
    if (m_mode == 49) {
        m_renderScheduled = true;
        if (sl_task_add(&CNetStreamPlay::RenderWorkItem, this) != 0)
            m_renderScheduled = false;
        return 0;
    }
    if (m_renderScheduled)
        return 0;
    m_renderScheduled = true;
    m_timedRenderPending = false;
    const int64_t now = nowMs();
    if (!m_pictures.empty()) {
        __Kv_PICTURE_S__ *p = m_pictures.front();
        if (m_bRealTime) {
            if (m_renderHere)
                m_renderHerePending = true; // the caller renders on its own thread, as a render task would
            else if (sl_task_add(&CNetStreamPlay::RenderWorkItem, this) != 0)
                m_renderScheduled = false;
            return 0;
        }
        const kvplay::RenderDecision d = kvplay::planRender(m_pacer, PacerInputWithoutLock(p, now));
        if (d.action != kvplay::RenderAction::Recheck) {
            m_plannedPicture = p;
            m_plannedDueUs = m_pacer.render_clock_us;
        }
        switch (d.action) {
        case kvplay::RenderAction::Recheck:
            m_timedRenderPending = true;
            timer->AddTimer(uint64_t(d.due_ms), &CNetStreamPlay::TimeLineRenderWorkItem, this);
            break;
        case kvplay::RenderAction::TimerAt:
            timer->AddTimer(uint64_t(d.due_ms), &CNetStreamPlay::TimeLineRenderWorkItem, this);
            break;
        case kvplay::RenderAction::Drop:
            if (sl_task_add(&CNetStreamPlay::RenderDropWorkItem, this) != 0)
                m_renderScheduled = false;
            break;
        case kvplay::RenderAction::Now:
            if (sl_task_add(&CNetStreamPlay::RenderWorkItem, this) != 0)
                m_renderScheduled = false;
            break;
        }
        return 0;
    }
    bool haveCurrent;
    {
        std::lock_guard<std::mutex> g(m_pictureLock);
        haveCurrent = m_current != nullptr;
    }
    if (!haveCurrent || m_decodeScheduled) {
        m_renderScheduled = false;
    } else {
        // A stalled stream keeps its last picture on screen, redrawn every 40 ms.
        m_timedRenderPending = true;
        timer->AddTimer(uint64_t(now + kRecheckMs), &CNetStreamPlay::TimeLineRenderWorkItem, this);
    }
    return 0;
}

void CNetStreamPlay::Render(bool drop)
{
    // A draw (its callbacks, the render hook) may stop the instance from this
    // thread: the item then only ends itself.
    const unsigned run = m_runs;
    const std::thread::id self = std::this_thread::get_id();
    const std::thread::id outer = m_renderThread.exchange(self);
    const int mode = m_mode;
    bool lateDrop = false;
    {
        TellingLock g(*this);
        lateDrop = drop && m_kind != 2 && mode >= 16 && mode <= 20;
        m_pacer.late_renders = lateDrop ? m_pacer.late_renders + 1 : 0;
    }
    while (m_mode == 49 && m_playing) {
        if (m_black && m_render.Update(m_black, false) == -2)
            CountUpdateFail();
        std::this_thread::sleep_for(std::chrono::milliseconds(kBlackIntervalMs));
    }
    bool haveCurrent;
    {
        std::lock_guard<std::mutex> g(m_pictureLock);
        haveCurrent = m_current != nullptr;
    }
    bool holds;
    {
        TellingLock g(*this);
        holds = m_mode == 3 && haveCurrent && !m_showNextWhilePaused;
    }
    if (!holds) {
        __Kv_PICTURE_S__ *taken = nullptr;
        uint64_t due = 0;
        {
            TellingLock g(*this);
            if (m_playing && (!m_timedRenderPending || m_singleStep || m_showNextWhilePaused) && !m_pictures.empty()) {
                // A picture shown by a step or while paused is not paced.
                const bool paced = !m_singleStep && !m_showNextWhilePaused && mode != 3 && mode != 48;
                m_singleStep = false;
                m_showNextWhilePaused = false;
                taken = m_pictures.front();
                m_pictures.pop_front();
                if (paced && taken == m_plannedPicture)
                    due = m_plannedDueUs;
                if (!paced)
                    kvplay::pacerShownWhilePaused(m_pacer, taken->head.time_stamp2, taken->head.time_stamp,
                                                  kvframe::isKeyType(taken->head.frame_type));
                m_plannedPicture = nullptr;
                DecodeTrigger();
            }
        }
        if (taken) {
            std::lock_guard<std::mutex> g(m_pictureLock);
            ReplaceCurrent(taken);
            m_currentDueUs = due;
        }
    }
    if (m_mode == 48)
        m_mode = 3;
    int rc = 0;
    bool updated = false;
    // The placeholder is drawn under the picture lock: a new registration may free it.
    std::unique_lock<std::mutex> placeholderLock(m_pictureLock);
    __Kv_PICTURE_S__ *cur = m_current;
    const bool placeholder = cur && cur == m_placeholder;
    if (!placeholder)
        placeholderLock.unlock();
    if (cur) {
        {
            std::lock_guard<std::mutex> g(m_timeLock);
            if (m_playedTime != 0 && !placeholder)
                m_playedTime = cur->head.time_stamp;
            if (cur->head.FrameNo != m_lastCountedFrameNo) {
                m_lastCountedFrameNo = cur->head.FrameNo;
                ++m_renderCount;
                m_renderBytes += int64_t(cur->head.FrameSize) + 40;
                if (kvframe::isKeyType(cur->head.frame_type)) {
                    m_prevKeyType = m_lastKeyType;
                    m_lastKeyType = cur->head.frame_type;
                }
            }
            const int64_t now = nowMs();
            if (m_renderWindowMs == 0)
                m_renderWindowMs = now;
            if (now - m_renderWindowMs > 1000) {
                m_renderStats.frames_per_second = m_renderCount;
                m_renderStats.bits_per_second = int(1000 * m_renderBytes * 8 / (now - m_renderWindowMs));
                m_renderStats.width = cur->head.video.width;
                m_renderStats.height = cur->head.video.height;
                m_renderStats.encode_type = cur->head.encode_type;
                m_renderStats.v_frame = (m_prevKeyType == 'V' || m_lastKeyType == 'V') ? 1 : 0;
                m_renderCount = 0;
                m_renderBytes = 0;
                m_renderWindowMs = now;
            }
        }
        if (!lateDrop) {
            rc = placeholder ? UpdatePlaceholder() : UpdateCurrent(cur);
            updated = true;
        }
    }
    if (placeholderLock.owns_lock())
        placeholderLock.unlock();
    TellingLock g(*this);
    m_renderThread = outer;
    m_renderScheduled = false;
    m_idle.notify_all();
    if (StoppedSince(run))
        updated = false;
    if (updated && rc == 0 && !m_firstPictureReported) {
        m_firstPictureReported = true;
        SendMessage(40);
    }
    TellFileEndOnceShownWithoutLock();
    // Free for the owner first: the publication below is what it waits for.
    if (m_syncOwner)
        ClearSyncBusy();
    if (m_playing)
        RenderTrigger();
}

void CNetStreamPlay::PublishSyncWithoutLock()
{
    uint64_t t;
    bool key = false;
    if (!m_pictures.empty()) {
        t = m_pictures.front()->head.time_stamp;
        key = kvframe::isKeyType(m_pictures.front()->head.frame_type);
    } else if (m_endOfStream && m_frames.empty() && !m_decodeScheduled) {
        t = KvSyncSlot::kEnd;
    } else {
        return;
    }
    {
        // While a render is queued the head may be on its way out; that render
        // publishes the new head when it ends.
        std::lock_guard<std::mutex> g(m_sync.lock);
        if (m_sync.render_busy)
            return;
        m_sync.next_time = t;
        m_sync.next_key = key;
        // The first picture offered since the place was left.
        if (t != KvSyncSlot::kEnd && m_syncRestartPending) {
            m_sync.restart = true;
            m_syncRestartPending = false;
        }
    }
    m_sync.event.Set();
}

void CNetStreamPlay::ClearSyncBusy()
{
    std::lock_guard<std::mutex> g(m_sync.lock);
    m_sync.render_busy = false;
}

void CNetStreamPlay::SetSyncPlayInstance(CSyncPlay *owner)
{
    m_syncOwner = owner;
}

void CNetStreamPlay::DelSyncPlayInstance()
{
    InputNetFrame(nullptr, 0);
}

int CNetStreamPlay::SyncStartPlay()
{
    {
        std::lock_guard<std::mutex> g(m_sync.lock);
        m_sync.next_time = 0;
        m_sync.next_key = false;
        m_sync.render_busy = false;
        m_sync.restart = false;
    }
    m_sync.event.Reset();
    const int rc = StartPlay();
    TellingLock g(*this);
    PublishSyncWithoutLock();
    return rc;
}

void CNetStreamPlay::SyncPostRender(SyncRender what)
{
    {
        TellingLock g(*this);
        if (!m_playing || m_lost) {
            ClearSyncBusy();
            return;
        }
        m_renderScheduled = true;
    }
    long (*fn)(void *) = what == SyncRender::Next      ? &CNetStreamPlay::RenderWorkItem
                         : what == SyncRender::Current ? &CNetStreamPlay::TimeLineRenderWithCurrentPictureWorkItem
                                                       : &CNetStreamPlay::TimeLineRenderWithBlackWorkItem;
    if (sl_task_add(fn, this) != 0) {
        TellingLock g(*this);
        m_renderScheduled = false;
        m_idle.notify_all();
        ClearSyncBusy();
    }
}

long CNetStreamPlay::TimeLineRenderWithCurrentPictureWorkItem(void *self)
{
    if (self)
        static_cast<CNetStreamPlay *>(self)->RenderStill(false);
    return 0;
}

long CNetStreamPlay::TimeLineRenderWithBlackWorkItem(void *self)
{
    if (self)
        static_cast<CNetStreamPlay *>(self)->RenderStill(true);
    return 0;
}

void CNetStreamPlay::RenderWithBlack()
{
    if (m_black)
        m_render.Update(m_black, false);
}

void CNetStreamPlay::RenderStill(bool black)
{
    const unsigned run = m_runs;
    const std::thread::id outer = m_renderThread.exchange(std::this_thread::get_id());
    int rc = 0;
    bool drawn = false;
    __Kv_PICTURE_S__ *cur = nullptr;
    if (black) {
        if (m_black) {
            rc = m_render.Update(m_black, false);
            drawn = true;
        }
    } else {
        {
            std::lock_guard<std::mutex> g(m_pictureLock);
            cur = m_current;
            if (!cur && m_placeholder) {
                // Before the first picture the placeholder stands in; it is drawn under
                // the picture lock because a new registration may free it.
                rc = m_render.Update(m_placeholder, false);
                drawn = true;
            }
        }
        if (cur) {
            rc = UpdateCurrent(cur);
            drawn = true;
        }
    }
    if (rc == -2 && !cur)
        CountUpdateFail();
    TellingLock g(*this);
    m_renderThread = outer;
    m_renderScheduled = false;
    m_idle.notify_all();
    if (StoppedSince(run))
        drawn = false;
    if (drawn && rc == 0 && !m_firstPictureReported) {
        m_firstPictureReported = true;
        SendMessage(40);
    }
    ClearSyncBusy();
    if (m_playing && m_syncOwner)
        PublishSyncWithoutLock();
}

int CNetStreamPlay::LostPlay(const _LostPlayParam_ *)
{
    {
        TellingLock g(*this);
        m_lost = true;
    }
    if (Singleton<CSysMMTimerMngr>::exists())
        Singleton<CSysMMTimerMngr>::instance()->NotifyStopPlay(this);
    WaitIdle();
    m_render.LostPlay();
    m_decoder.UnInit();
    TellingLock g(*this);
    for (auto *p : m_pictures)
        ReleasePicture(p);
    m_pictures.clear();
    std::lock_guard<std::mutex> pg(m_pictureLock);
    ReplaceCurrent(nullptr);
    return 0;
}

kvplay::RecordingSpans::Gap CNetStreamPlay::SyncGap(uint64_t from, uint64_t to)
{
    TellingLock g(*this);
    return m_recordings.gap(from, to);
}

int CNetStreamPlay::SetRecordingSpans(const uint64_t *spans_us, int count)
{
    // Only a recorder's recording streamed by time and a list of files run
    // from one recording into the next; live video has no such list.
    if ((m_kind != 0 && m_kind != 1) || count < 0 || (count > 0 && !spans_us))
        return -1;
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    spans.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        spans.emplace_back(spans_us[2 * i], spans_us[2 * i + 1]);
    TellingLock g(*this);
    m_recordings.set(std::move(spans));
    return 0;
}

int CNetStreamPlay::ResetPlay(const _ResetPlayParam_ *)
{
    {
        TellingLock g(*this);
        m_lost = true;
    }
    if (Singleton<CSysMMTimerMngr>::exists())
        Singleton<CSysMMTimerMngr>::instance()->NotifyStopPlay(this);
    WaitIdle();
    m_render.LostPlay();
    m_decoder.UnInit();
    SetPlayWndEx(m_savedWindow, m_haveSavedParam ? &m_savedParam : nullptr);
    TellingLock g(*this);
    m_lost = false;
    for (auto *p : m_pictures)
        ReleasePicture(p);
    m_pictures.clear();
    {
        std::lock_guard<std::mutex> pg(m_pictureLock);
        ReplaceCurrent(nullptr);
    }
    RenderTrigger();
    if (!m_frames.empty())
        DecodeTrigger();
    return 0;
}

// ---- local recording ----

int CNetStreamPlay::OpenRecordFile(const std::string &path, const char *password, bool withBackup,
                                   std::unique_ptr<CBaseRecordFile> &out)
{
    out = CBaseRecordFile::CreateForPath(path.c_str());
    if (!out)
        return -1;
    const bool hasPassword = password && *password;
    const void *backup = withBackup && m_backupInfo.size() == size_t(kBackupInfoSize) ? m_backupInfo.data() : nullptr;
    return out->Open(path.c_str(), false, hasPassword ? password : nullptr, hasPassword, backup, false, 0, nullptr, 0);
}

int CNetStreamPlay::StartlocalrecordFile(KvFILE_INFO *info)
{
    if (!info || !info->path)
        return -1;
    {
        // The record step reads these on the feeding thread while a file is open.
        TellingLock g(*this);
        m_splitBytes = 0;
        m_bytesWritten = 0;
        m_recordPath.clear();
        m_pictureTemplate.clear();
        m_pendingPicturePath.clear();
        if (m_recording)
            return 0;
    }
    std::unique_ptr<CBaseRecordFile> f;
    const int rc = OpenRecordFile(info->path, nullptr, false, f);
    if (rc != 0) {
        TellingLock g(*this);
        m_record = std::move(f);
        return -1;
    }
    TellingLock g(*this);
    m_record = std::move(f);
    m_recordPath = info->path;
    m_recordFilePath = info->path;
    m_recordPassword.clear();
    m_recordAtDecode = info->record_at_decode;
    m_recording = true;
    m_pictureWanted = true;
    m_pictureTemplate = info->picture_path ? info->picture_path : "";
    m_pendingPicturePath = m_pictureTemplate;
    if (m_recordAtDecode == 0)
        RecordQueuedWithoutLock();
    return 0;
}

int CNetStreamPlay::StartlocalrecordFileEx(KvFILE_INFO_EX *info)
{
    if (!info || !info->path)
        return -1;
    {
        TellingLock g(*this);
        m_splitBytes = splitBytesFor(info->max_file_mib);
        m_bytesWritten = 0;
        m_recordPath.clear();
        m_pictureTemplate.clear();
        m_pendingPicturePath.clear();
        m_backupInfo.clear();
        if (info->backup_info) {
            const auto *b = static_cast<const uint8_t *>(info->backup_info);
            m_backupInfo.assign(b, b + kBackupInfoSize);
        }
        if (m_recording)
            return 0;
    }
    std::unique_ptr<CBaseRecordFile> f;
    const int rc = OpenRecordFile(info->path, info->password, true, f);
    TellingLock g(*this);
    m_record = std::move(f);
    if (rc != 0)
        return -1;
    m_recordPath = info->path;
    m_recordFilePath = info->path;
    m_recordPassword = info->password ? info->password : "";
    m_recordAtDecode = 0;
    m_recording = true;
    m_pictureWanted = true;
    m_pictureTemplate = info->picture_path ? info->picture_path : "";
    m_pendingPicturePath = m_pictureTemplate;
    RecordQueuedWithoutLock();
    return 0;
}

void CNetStreamPlay::RecordQueuedWithoutLock()
{
    // Frames already waiting go into the new file; without a window nobody
    // will play them, so they are dropped afterwards.
    for (auto *q : m_frames) {
        if (!q)
            break;
        RecordWithoutLock(q);
    }
    if (!m_render.GetPlayWnd()) {
        for (auto *q : m_frames)
            kvplay::freeFrame(q);
        m_frames.clear();
        m_queuedBytes = 0;
    }
}

int CNetStreamPlay::StopLocalRecord(uint64_t &start, uint64_t &end)
{
    bool closeFailed = false;
    if (m_recording) {
        TellingLock g(*this);
        if (!m_playing) {
            for (auto *q : m_frames)
                kvplay::freeFrame(q);
            m_frames.clear();
            m_queuedBytes = 0;
        }
        if (m_record) {
            // A file whose last data or index could not be written (a full
            // disk) is told like a failed frame write.
            closeFailed = m_record->Close() != 0;
            m_record->GetTimeRange(start, end);
            m_record.reset();
        }
        m_recording = false;
        m_recordBuffer.clear();
        m_recordBuffer.shrink_to_fit();
    }
    if (closeFailed)
        SendMessage(32);
    m_pictureWanted = true;
    m_splitBytes = 0;
    m_bytesWritten = 0;
    m_recordPath.clear();
    m_recordFilePath.clear();
    m_pictureTemplate.clear();
    m_pendingPicturePath.clear();
    return 0;
}

int CNetStreamPlay::SwitchRecordFile(const _SwitchRecordFileParam_ *p)
{
    if (!p)
        return -1;
    TellingLock g(*this);
    if (m_switchPending)
        return -1;
    m_pendingPath = p->path ? p->path : "";
    m_pendingPassword = p->password ? p->password : "";
    m_switchPending = true;
    return 0;
}

int CNetStreamPlay::GetPlayFileTimeRange(uint64_t &start, uint64_t &end)
{
    TellingLock g(*this);
    if (!m_record)
        return -1;
    m_record->GetTimeRange(start, end);
    return 0;
}

void CNetStreamPlay::RecordWithoutLock(__Kv_FRAME_S__ *frame)
{
    if (!m_recording || !m_record || !frame)
        return;
    const uint8_t type = frame->head.frame_type;
    const bool startsFile = type == 'I' || (type == 'V' && m_lastKeyFrame);
    if (m_switchPending && startsFile) {
        std::unique_ptr<CBaseRecordFile> f;
        if (OpenRecordFile(m_pendingPath, m_pendingPassword.c_str(), true, f) == 0) {
            m_record = std::move(f);
            m_bytesWritten = 0;
            m_recordPath = m_pendingPath;
            m_recordFilePath = m_pendingPath;
            m_recordPassword = m_pendingPassword;
            m_switchPending = false;
            m_pictureWanted = true;
        } else {
            SendMessage(31);
        }
    }
    auto write = [this](__Kv_FRAME_S__ *f) {
        if (m_recordBuffer.empty())
            m_recordBuffer.resize(kRecordBufferBytes);
        auto *buf = reinterpret_cast<__Kv_FRAME_S__ *>(m_recordBuffer.data());
        // A frame that would outgrow the buffer in standard form is written as it came.
        __Kv_FRAME_S__ *use = convert_to_standard_frame(buf, m_recordBuffer.size(), f, false);
        if (!use)
            use = f;
        int len = int(use->head.FrameSize) + 40;
        const int rc = m_record->WriteFrame(use, len);
        if (rc == 2) {
            if (m_crossDayCb)
                TellOwner([this] {
                    if (m_crossDayCb)
                        m_crossDayCb(0, m_crossDayUser);
                });
        } else if (rc < 0) {
            SendMessage(32);
        }
        m_bytesWritten += uint64_t(len > 0 ? len : 0);
    };
    // A key frame that opens a file is written once, below, with what it
    // needs before it: written here as well it would be stored twice, two
    // samples of one time at the head of the file.
    if (!(m_pictureWanted && startsFile))
        write(frame);
    if (m_splitBytes != 0 && m_bytesWritten > m_splitBytes && !m_recordPath.empty() && type == 'I') {
        const size_t dot = m_recordPath.rfind('.');
        if (dot != std::string::npos) {
            const std::time_t t = std::time_t((frame->head.time_stamp + 500000) / 1000000);
            std::tm tmv{};
            gmtime_r(&t, &tmv);
            char stamp[40];
            std::snprintf(stamp, sizeof stamp, "_%04d-%02d-%02d-%02d-%02d-%02d.", tmv.tm_year + 1900, tmv.tm_mon + 1,
                          tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
            const std::string name = m_recordPath.substr(0, dot) + stamp + m_recordPath.substr(dot + 1);
            std::unique_ptr<CBaseRecordFile> f;
            if (OpenRecordFile(name, m_recordPassword.c_str(), true, f) == 0) {
                // The file that ends is finished before it is told ended, with
                // the span it kept; one it could not finish (a full disk) is
                // told like a failed frame write.
                uint64_t endedStart = 0;
                uint64_t endedEnd = 0;
                if (m_record->Close() != 0)
                    SendMessage(32);
                m_record->GetTimeRange(endedStart, endedEnd);
                m_record = std::move(f);
                const std::string ended = m_recordFilePath;
                m_recordFilePath = name;
                m_bytesWritten = 0;
                m_pictureWanted = true;
                const size_t pdot = m_pictureTemplate.rfind('.');
                m_pendingPicturePath = pdot == std::string::npos
                                           ? std::string()
                                           : m_pictureTemplate.substr(0, pdot) + stamp + m_pictureTemplate.substr(pdot + 1);
                TellOwner([path = m_recordPath, ended, name, endedStart, endedEnd] {
                    CBaseRecordFile::ReportSplit({path.c_str(), ended.c_str(), name.c_str(), endedStart, endedEnd});
                });
            } else {
                SendMessage(31);
            }
        }
    }
    if (m_pictureWanted && startsFile) {
        // Every file begins with a decodable key frame.
        if (type == 'V' && m_lastKeyFrame)
            write(m_lastKeyFrame);
        write(frame);
        if (!m_pendingPicturePath.empty())
            WritePictureOfKeyFrame(frame);
        m_pendingPicturePath.clear();
        m_pictureWanted = false;
    }
}

void CNetStreamPlay::WritePictureOfKeyFrame(__Kv_FRAME_S__ *frame)
{
    // A decoder of its own: the one on screen must not see frames twice.
    VideoDecodeWrapper decoder;
    __Kv_DEC_FRAME_S__ dec{};
    if (frame->head.frame_type == 'V' && m_lastKeyFrame)
        decoder.DecodeVideoFrame(m_lastKeyFrame, &dec, true);
    dec = __Kv_DEC_FRAME_S__{};
    int rc = decoder.DecodeVideoFrame(frame, &dec, true);
    if (rc == -3) {
        // A decoder of a stream with reordered pictures (B-frames) holds the
        // key frame's picture back for the frames that follow: the end of
        // the stream gives it out.
        decoder.Drain();
        rc = decoder.NextPicture(&dec, nullptr);
    }
    if (rc == 0 && dec.PlaneY && !dec.NoOutput) {
        kvplay::_CAPTURE_CALLBACK_PARAM_ req;
        req.delivery = kvplay::kToFile;
        req.target = const_cast<char *>(m_pendingPicturePath.c_str());
        req.time = frame->head.time_stamp;
        kvplay::SaveImageWithoutLock(dec, req);
    }
    decoder.UnInit();
}

// ---- file and decode-only kinds ----

CNetFilePlay::CNetFilePlay()
{
    m_kind = 1;
    m_bRealTime = false;
    m_frameLimit = 10000;
    m_pictureLimit = 4;
}

CDecodePlay::CDecodePlay()
{
    m_kind = 6;
    m_bRealTime = false;
    m_frameLimit = 10000;
}
