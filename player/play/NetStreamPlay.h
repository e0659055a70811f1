#pragma once
// Play instance of a network stream: bounded frame queue with its drop policy,
// live cushion and play modes, decoding and paced rendering on the task pool,
// sound, and local recording of the received frames.
#include "AudioPlay.h"
#include "PicturePool.h"
#include "PlayInstance.h"
#include "RecordingSpans.h"
#include "SyncPlay.h"
#include "TaskPool.h"
#include "VideoDecoder.h"

#include <atomic>
#include <mutex>
#include <condition_variable>
#include <thread>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBaseRecordFile;
namespace kv {
class VideoRenderer;
}

namespace kvplay {

// Render pacing of one instance, kept apart so the timing rules can be
// checked without threads. All times come from the monotonic clock.
struct PacerState {
    // A picture has been planned since the start (a file's first stamp may be 0).
    bool started = false;
    uint64_t render_clock_us = 0;
    uint64_t last_pts = 0;
    // The time stamp of that picture (the clock a window's list of
    // recordings is in, where its pts may count on another).
    uint64_t last_time = 0;
    bool last_key = false;
    int late_renders = 0;
    int prev_mode = 1;
    // The wait for the picture at the head, carried over a change of speed:
    // it is due at carried_due_us, what was left of it scaled to the new speed.
    bool carried = false;
    uint64_t carried_due_us = 0;
    // Paused or stepping: the wait is held. What was left of it in the
    // stream's own time, or the whole interval to the next picture when the
    // picture on screen was shown while paused (held_whole).
    bool held = false;
    bool held_whole = false;
    uint64_t held_left_us = 0;
    // Held as a place in the stream's own time instead (held_at_place): the
    // pictures at the head were gone through again from an earlier key frame,
    // and the first one past that place gets what is left of the wait.
    bool held_at_place = false;
    uint64_t held_place_us = 0;
    // The stream's own pace: the last interval between two pictures that was
    // waited out (0 until one was).
    uint64_t pace_us = 0;
    // The stream time the pictures after the first of those sharing the
    // last stamp were given (one default interval each, a stream stamped in
    // whole seconds): the step to the next stamp waits only what is left.
    uint64_t shared_stamp_us = 0;
};

struct PacerInput {
    // The picture's pts, which paces it, and its time stamp.
    uint64_t pts = 0;
    uint64_t time = 0;
    bool key = false;
    int64_t now_ms = 0;
    int mode = 1;
    bool reverse = false;
    int kind = 2;
    int cushion_ms = 0;
    bool frames_queued = false;
    uint64_t last_queued_pts = 0;
    // The recordings a recorder's stream plays (kind 1), when the window listed them.
    const RecordingSpans *recordings = nullptr;
};

enum class RenderAction { Now, Drop, TimerAt, Recheck };

struct RenderDecision {
    RenderAction action = RenderAction::Now;
    int64_t due_ms = 0;   // for TimerAt and Recheck
    uint64_t interval_us = 0;
};

// Speed factor of a play mode applied to the interval between two pictures.
uint64_t applyPlayModeSpeed(uint64_t interval_us, int mode);
// Decides when the next waiting picture is shown and updates the state.
RenderDecision planRender(PacerState &state, const PacerInput &in);
// A picture was shown while paused or by a single step: the next one waits
// its whole interval from it once play goes on.
void pacerShownWhilePaused(PacerState &state, uint64_t pts, uint64_t time, bool key);
// A new place (a seek): the next picture is a first picture.
void pacerLeavePlace(PacerState &state);
// The pacer paused where it stands, for a file moved back to the picture on
// screen and read again from there: what is left of the wait for the
// picture at the head (`head`, when one is queued; its now_ms, mode and kind
// are read always) is held as a place in the stream's own time.
PacerState pacerHeldForMove(const PacerState &state, const PacerInput &head, bool have_head);

} // namespace kvplay

// Hand-off to the renderer of the window, with fisheye and size reports.
class VideoRenderWrapper {
public:
    VideoRenderWrapper();
    ~VideoRenderWrapper();
    void SetPlayWnd(void *window, const _SetPlayWndParam_ *param);
    // 0 shown; 1 the render hook keeps the picture; -2 resources ran short.
    // due_us: when the pacing had the picture due (0: not paced).
    int Update(__Kv_PICTURE_S__ *picture, bool owned, uint64_t due_us = 0);
    void Stop();
    void GetPictureWidthAndHeight(int *w, int *h);
    void SetCallbackMessageEx(KvPlayMessageCallback cb, void *user);
    void SetCallbackMessageV1(const _SetCallbackMessageV1Param_ *p);
    int RegisterManyCallbacks(const _ManyCallbacksParam_ *p);
    void FishSetMode(int mode);
    void *GetPlayWnd() const { return m_window; }
    bool HasRenderer();
    // Pictures go to the callback as BMP images instead of a window; -1 for a null record.
    int RegisterPictureCallback(const PictureCallbackParam *p);
    // Loss and reset: the settings move to the spare renderer, the renderer goes.
    void LostPlay();
    // Forwarders to the renderer, under the wrapper lock; the fallback without
    // one. Called from inside a draw (the overlay callbacks run on the thread
    // that is drawing, which holds the lock), they reach the renderer directly.
    int SetOsdString(int slot, const __osd_info_t &item);
    int RemoveOsdstring(int slot);
    int GetAllOsdstring(__osd_info_t *items, bool *used);
    int RegisterDrawFun(KvPlayDrawCallback cb, void *user);
    int AdjustViewArea(int left, int right, int top, int bottom);
    int RenderActualProportion(int mode);
    int RegisterBeforeRenderCallback(KvPlayBeforeRenderCallback cb, void *user);
    int SetZoomCallback(const KvPlayZoomCallbackParam *p);
    int WindowInZoomStatus();
    int RegisterSdkwrapperDrawCallback(KvPlaySdkwrapperDrawCallback cb, void *user);
    int UploadPictureFromMemory(const char *data, int length);
    int DeletePicture(int id);
    int SetColor(const kv_color *color);
    int DrawLine(const kv_rect *rect, int count);
    int DrawRect(const kv_rect *rect, int count);
    int DrawSolidRect(const kv_rect *rect, int count, float alpha);
    int DrawHollowCircle(const kv_rect *rect, int count);
    int DrawText(const char *text, const kv_rect *rect);
    int DrawPicture(int id, const kv_rect *rect, float alpha);
    int FishControl(_FISH_CONTROL_REQ_S_ *req);
    int SurfaceChange(const _PlaySurfaceChangedParam_ *p);
    int SetScaleSize(int size);
    int VideoMouseEvent(float x, float y, float delta, int event);

private:
    void createRenderer();
    void *m_window = nullptr;
    std::string m_deviceKey;
    uint32_t m_channel = 0;
    int m_appliedFish = 41;
    int m_requestedFish = 41;
    std::mutex m_lock;
    // The thread inside m_renderer->update, which holds m_lock meanwhile.
    std::atomic<std::thread::id> m_drawingThread{};
    std::unique_ptr<kv::VideoRenderer> m_renderer;
    std::unique_ptr<kv::VideoRenderer> m_spare;  // settings only, while no renderer exists
    KvPlayMessageCallback m_msgCb = nullptr;
    void *m_msgUser = nullptr;
    bool m_lastFisheye = false;
    bool m_seenPicture = false;
    _SetCallbackMessageV1Param_ m_v1{};
    int m_lastW = 0;
    int m_lastH = 0;
    _ManyCallbacksParam_ m_callbacks{};
    void (*m_pictureCb)(PICTURE_RENDER_INFO *, void *) = nullptr;
    void *m_pictureUser = nullptr;
    bool m_registered = false;
};

class CNetStreamPlay : public CPlayInstance, public KvSyncMember {
public:
    // Free picture blocks an instance keeps: its queue, the picture on screen and one being filled.
    static constexpr size_t kPictureSpare = 6;

    CNetStreamPlay();
    ~CNetStreamPlay() override;

    int SetNetPlayBufNum(int count) override;
    int SetPlayWnd(void *window) override;
    int SetPlayWndEx(void *window, const _SetPlayWndParam_ *param) override;
    int StartPlay() override;
    int StopPlay() override;
    int InputNetFrame(__Kv_FRAME_S__ *frame, int size) override;
    int SetCushionRange(signed char cushion, int) override;
    int SetCallbackMessage(void *window, unsigned int message, void *user) override;
    int SetCallbackMessageEx(KvPlayMessageCallback cb, void *user) override;
    int SetCallbackMessageV1(const _SetCallbackMessageV1Param_ *p) override;
    int SetCrossDayCallbackMessageEx(KvPlayMessageCallback cb, void *user) override;
    int SetPlayMode(int mode, int source) override;
    int GetPlayMode() override;
    int GetPlayPicSize(int *w, int *h) override;
    uint64_t GetCurPlayedTime() override;
    int OpenSound() override;
    int CloseSound() override;
    int SetVolume_s(int v) override;
    int GetVolume_s() override;
    int SetMute_s(bool m) override;
    int GetMute_s() override;
    int GetPlayFileTimeRange(uint64_t &start, uint64_t &end) override;
    int StartlocalrecordFile(KvFILE_INFO *info) override;
    int StartlocalrecordFileEx(KvFILE_INFO_EX *info) override;
    int StopLocalRecord(uint64_t &start, uint64_t &end) override;
    int SwitchRecordFile(const _SwitchRecordFileParam_ *p) override;
    int FishSetMode(int mode) override;
    int FishControl(_FISH_CONTROL_REQ_S_ *req) override;
    int SetOsdString(int slot, const __osd_info_t &item) override;
    int RemoveOsdstring(int slot) override;
    int GetAllOsdstring(__osd_info_t *items, bool *used) override;
    int RegisterDrawFun(KvPlayDrawCallback cb, void *user, void *third) override;
    int AdjustViewArea(int left, int right, int top, int bottom) override;
    int RenderActualProportion(int mode) override;
    int RegisterBeforeRenderCallback(KvPlayBeforeRenderCallback cb, void *user) override;
    int SetZoomCallback(const KvPlayZoomCallbackParam *p) override;
    int WindowInZoomStatus() override;
    int RegisterSdkwrapperDrawCallback(KvPlaySdkwrapperDrawCallback cb, void *user) override;
    int UploadPictureFromMemory(const char *data, int length) override;
    int DeletePicture(int id) override;
    int SetColor(const kv_color *color) override;
    int DrawLine(const kv_rect *rect, int count) override;
    int DrawRect(const kv_rect *rect, int count) override;
    int DrawSolidRect(const kv_rect *rect, int count, float alpha) override;
    int DrawHollowCircle(const kv_rect *rect, int count) override;
    int DrawText(const char *text, const kv_rect *rect) override;
    int DrawPicture(int id, const kv_rect *rect, float alpha) override;
    int SurfaceChange(const _PlaySurfaceChangedParam_ *p) override;
    int SetScaleSize(int size) override;
    int VideoMouseEvent(float x, float y, float delta, int event) override;
    int SetCapturePictureCallback(KvPlayCapturePictureCallback cb, void *user, int format) override;
    int CapturePicture(const char *path) override;
    int CapturePictureBuf(KvPlayCaptureBufCallback cb, void *user, int format) override;
    int RegisterPictureCallback(const PictureCallbackParam *p) override;
    int CapturePictureEx(const _CapturePictureParamEx_ *) override { return -1; }
    int ClearFrameBuffer() override;
    int ClearTime() override;
    int ClearFlag(int) override { return 0; }
    int GetFrameRate() override;
    int GetBitRate() override;
    int GetFrameInfo(KvPlayFrameInfo *out) override;
    int GetNetFrameInfo(KvPlayFrameInfo *out) override;
    int RegisterManyCallbacks(const _ManyCallbacksParam_ *p) override;
    int GetNetPlayBufNum() override;
    int LostPlay(const _LostPlayParam_ *) override;
    int ResetPlay(const _ResetPlayParam_ *) override;
    int SetRecordingSpans(const uint64_t *spans_us, int count) override;

    // Takes the next frame for decoding; true when it cleared the buffer-full state.
    virtual bool GetFrame(__Kv_FRAME_S__ *&frame);
    // Called on the decoding thread for each frame taken, before it is
    // decoded (tests hold the decoder there). Set before play starts.
    static void (*s_frameTakenProbe)(CNetStreamPlay *play);

    bool KeyFramesOnly() const { return m_keyFramesOnly; }
    bool RealTime() const { return m_bRealTime; }
    bool Playing() const { return m_playing; }
    size_t QueuedBytes();

    static std::atomic<int> s_total_player;
    static std::atomic<int> s_lack_resource;
    static bool s_has_send_to_app;
    static std::mutex s_mutex_has_send_to_app;
    static int s_nDrawType;

    static long DecodeWorkItem(void *self);
    static long RenderWorkItem(void *self);
    static long RenderDropWorkItem(void *self);
    static int TimeLineRenderWorkItem(void *self);
    static long TimeLineRenderWithCurrentPictureWorkItem(void *self);
    static long TimeLineRenderWithBlackWorkItem(void *self);

    // Membership of synchronous playback: while an owner is set the instance
    // publishes its next picture's time instead of pacing itself.
    using CPlayInstance::DelSyncPlayInstance;
    KvSyncSlot &SyncSlot() override { return m_sync; }
    void SetSyncPlayInstance(CSyncPlay *owner) override;
    void DelSyncPlayInstance() override;
    int SyncStartPlay() override;
    int SyncStopPlay() override { return StopPlay(); }
    int SyncSetPlayMode(int mode, int value) override { return SetPlayMode(mode, value); }
    void SyncNotify(unsigned message) override { SendMessage(message); }
    void SyncPostRender(SyncRender what) override;
    void RenderWithBlack() override;
    kvplay::RecordingSpans::Gap SyncGap(uint64_t from, uint64_t to) override;

protected:
    // A lock of the instance held as a scope. What the instance tells its
    // owner meanwhile (messages, a recording's day change or split) goes out
    // on the same thread once the last lock of the instance this thread holds
    // is released: the owner's answer may take the owner's own locks and call
    // back in, while the owner may hold those locks when it calls in.
    class TellScope {
    public:
        TellScope(const TellScope &) = delete;
        TellScope &operator=(const TellScope &) = delete;

    protected:
        explicit TellScope(CNetStreamPlay &p) : m_p(p) {}
        void enter();
        // Out of this thread's scopes; what was told to it is returned.
        std::vector<std::function<void()>> leave();

        CNetStreamPlay &m_p;
        TellScope *m_outer = nullptr;
        std::vector<std::function<void()>> m_told;
        bool m_intake = false;  // the scope of the intake lock
        friend class CNetStreamPlay;
    };
    // The instance lock (m_lock).
    class TellingLock final : public TellScope {
    public:
        explicit TellingLock(CNetStreamPlay &p);
        ~TellingLock();
    };
    // The frame intake's lock (m_intakeLock), taken before the others; a
    // mode change takes it only for an instance fed from outside.
    class IntakeLock final : public TellScope {
    public:
        explicit IntakeLock(CNetStreamPlay &p) : TellScope(p) { m_intake = true; }
        ~IntakeLock();
        void lock();

    private:
        bool m_locked = false;
    };
    // The scopes this thread holds, innermost first.
    static thread_local TellScope *s_tellScopes;
    // The instances this thread is handing told things on for, innermost last
    // (a stop from inside the owner's callback does not wait for itself).
    static thread_local std::vector<CNetStreamPlay *> s_tellingFor;
    // This thread holds the intake lock (a mode change restarting the instance).
    bool HoldsIntake() const;
    // Calls `fn` now, or once this thread's scopes of this instance end.
    void TellOwner(std::function<void()> fn);
    // Hands on what a scope was told, counted in m_tellingNow (already
    // counted by the caller), with none of the instance's locks held.
    void TellNow(std::vector<std::function<void()>> &told);
    void Tidy();
    void SendMessage(unsigned code);
    void SendLackResourceOnce();
    int DecodeTrigger();   // instance lock held
    int RenderTrigger();   // instance lock held
    void Decode();
    // Decodes one frame and queues its pictures; false when the loop should
    // stop (also when a stop came since `run`).
    bool DecodeOneFrame(__Kv_FRAME_S__ *frame, unsigned run);
    // End of stream: the pictures the decoder still holds are queued.
    void DrainDecoder();
    // One decoded picture into a pool block, or to the capture callback.
    void TakePicture(const __Kv_DEC_FRAME_S__ &dec, const KvFrameHead &head);
    // Converts one picture and calls the capture callback with it, on the
    // decode item, in decoding order; false when no callback is registered.
    bool DeliverCapture(const __Kv_DEC_FRAME_S__ &dec, const KvFrameHead &head);
    // Instance lock held; true when the caller is to render the next picture itself.
    bool QueueDecodedWithoutLock();
    // At a stop: queued and drained pictures to the renderer at once, in
    // order, on a pool thread; the caller waits until they are shown.
    void ShowHeldPicturesAndWait();
    void ShowHeldPictures();
    static long ShowHeldPicturesWorkItem(void *job);
    // Hands the current picture to the renderer or hook; Update's result.
    int UpdateCurrent(__Kv_PICTURE_S__ *cur);
    // The placeholder as the current picture; picture lock held.
    int UpdatePlaceholder();
    void CountUpdateFail();
    void Render(bool drop);
    void RecordWithoutLock(__Kv_FRAME_S__ *frame);
    void RecordQueuedWithoutLock();
    int OpenRecordFile(const std::string &path, const char *password, bool withBackup,
                       std::unique_ptr<CBaseRecordFile> &out);
    void FreeQueues();
    // Until no work item is scheduled; with `tellingToo`, also until no
    // other thread hands on what it was told (the owner may go after a stop).
    // A call from inside a work item (the owner's answer to what it told, a
    // draw callback) does not wait for that item.
    void WaitIdle(bool tellingToo = false);
    // The calling thread runs the decode item or a render item.
    bool InOwnWork() const;
    // Whether the stop that ended the given run shows the pictures already
    // decoded (taken under the lock).
    bool StopShowsHeldAfter(unsigned run);
    // A sound frame taken from the queue, played when the sound is open
    // (after the instance's locks), then freed.
    void PlaySoundFrame(__Kv_FRAME_S__ *f);
    // A stop came since `run` was read (from inside the item that read it):
    // that item drops what it holds and touches nothing of the new run.
    bool StoppedSince(unsigned run) const { return m_runs != run; }
    void LiveSmoothing(const __Kv_FRAME_S__ *frame);
    void ReleasePicture(__Kv_PICTURE_S__ *p);
    // Makes next the current picture, releasing the old one unless it is the
    // placeholder; picture lock held.
    void ReplaceCurrent(__Kv_PICTURE_S__ *next);
    // A file, local or a device's, tells its end once its last picture has been shown.
    void TellFileEndOnceShownWithoutLock();
    // A copy of the picture on screen for a capture, or null (failText logs a short allocation).
    __Kv_PICTURE_S__ *CopyCurrentPicture(const char *failText);
    void PublishSyncWithoutLock();  // instance lock held
    // A recording left its place (a seek emptied the queues): the pacer and
    // the group start again at the next picture. Instance lock held.
    void LeavePlaceWithoutLock();
    // After a file was moved back to the picture on screen for a pause that
    // ended play by key frames only (stopped, before it starts again): the
    // pause and its held wait, and the pictures up to that one unseen.
    void HoldAcrossMove();
    // A file moved by time to `place` (set while stopped): the pictures
    // decoded from the key frame before it are shown from the place on, the
    // last one at or before it standing for it.
    void ShowFromPlace(uint64_t place);
    // The place sought was reached: its picture is queued first (decode item).
    void EndPlaceSought();
    // What the pacer is given for the picture at the head (null: none queued).
    kvplay::PacerInput PacerInputWithoutLock(const __Kv_PICTURE_S__ *head, int64_t now_ms) const;
    void RenderStill(bool black);
    void ClearSyncBusy();
    void WritePictureOfKeyFrame(__Kv_FRAME_S__ *frame);  // instance lock held

    KvSyncSlot m_sync;
    std::atomic<CSyncPlay *> m_syncOwner{nullptr};
    // The place was left since the last picture offered to the group (under
    // the instance lock): the next one offered restarts its schedule.
    bool m_syncRestartPending = false;
    uint64_t m_pictureLimit = 2;
    uint64_t m_frameLimit = 250;
    bool m_bRealTime = true;
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_lost{false};
    // The sound is open: set once it has started, under m_soundLock, which
    // guards m_audio too (the caller opens, closes and sets it while the
    // decode item plays its frames). Read without the lock only to pass a
    // sound frame on to the lock, which looks again. Recursive: the
    // owner's audio hooks run under it and may close the sound or stop.
    std::atomic<bool> m_soundOpen{false};
    std::recursive_mutex m_soundLock;
    int m_prevMode = 1;
    std::atomic<int> m_mode{1};
    std::atomic<bool> m_keyFramesOnly{false};  // set by the caller while the decode item reads it
    bool m_keyFramesOnlyUsed = false;
    VideoDecodeWrapper m_decoder;
    std::mutex m_lock;
    // Threads handing what they were told on to the owner after the lock
    // (m_lock): a stop waits for them, so that the owner may go once the stop
    // returns, as it could while the lock was held for it.
    int m_tellingNow = 0;
    // Held by InputNetFrame throughout and by a mode change while it restarts
    // the instance (taken before m_lock, m_timeLock and m_pictureLock), as an
    // IntakeLock: what is told meanwhile goes out once it is released.
    std::mutex m_intakeLock;
    std::deque<__Kv_FRAME_S__ *> m_frames;
    std::deque<__Kv_PICTURE_S__ *> m_pictures;
    std::atomic<bool> m_decodeScheduled{false};
    std::atomic<bool> m_renderScheduled{false};
    // The threads running the decode item and a render item (none: empty).
    std::atomic<std::thread::id> m_decodeThread{};
    std::atomic<std::thread::id> m_renderThread{};
    // Stops so far; a work item notes it when it starts.
    std::atomic<unsigned> m_runs{0};
    // The last stop shows the pictures already decoded or held by the
    // decoder (an instance showing pictures as they come, stopped from
    // outside its own work).
    bool m_stopShowsHeld = false;
    std::condition_variable m_idle;   // with m_lock: a work item cleared its flag
    bool m_drainPending = false;      // an end-of-stream mark was taken
    bool m_renderHere = false;        // RenderTrigger asked by the decode item, which can render itself
    bool m_renderHerePending = false; // ... and it should
    // Pictures of the decode item on their way into the queue; blocks come from the pool.
    std::vector<__Kv_PICTURE_S__ *> m_decoded;
    kvplay::PicturePool m_pool{kPictureSpare};
    bool m_timedRenderPending = false;
    std::atomic<bool> m_pictureDecoded{false};  // written by the decode item, read by captures
    bool m_bufferFull = false;
    bool m_endOfStream = false;
    // The stream's end has been told (message 11).
    bool m_endTold = false;
    // A recording's place was left (ClearFrameBuffer): the pictures the
    // decoder still holds are dropped before the next frame is decoded.
    bool m_forgetDecoded = false;
    // m_forgetDecoded as it was when the frame in decode was taken: a clear
    // after the take is of the next frame's decoder (m_lock).
    bool m_forgetAtTake = false;
    bool m_discardNext = false;
    bool m_singleStep = false;
    // Paused and emptied for a new place (a seek): the first picture of that
    // place is shown once, the player staying paused.
    bool m_showNextWhilePaused = false;
    kvplay::PacerState m_pacer;
    // A pause that moves the file back to the picture on screen (m_lock): the
    // pacer held where it stood and that picture's time, taken up once the
    // move is made.
    struct MoveHold {
        bool pending = false;
        uint64_t shown_time = 0;
        kvplay::PacerState pacer;
    } m_moveHold;
    // Pictures up to m_hideThrough are decoded but not shown (set while stopped;
    // the decode item ends it).
    std::atomic<bool> m_hiding{false};
    uint64_t m_hideThrough = 0;
    // A move by time (ShowFromPlace): set while stopped, ended by the decode
    // item, which holds the latest picture at or before the place meanwhile.
    std::atomic<bool> m_seekingPlace{false};
    uint64_t m_place = 0;
    __Kv_PICTURE_S__ *m_placePicture = nullptr;
    // The recordings a recorder's stream plays, as its window lists them (m_lock).
    kvplay::RecordingSpans m_recordings;
    // The picture the pacer planned last and when it had it due (monotonic
    // microseconds), under the instance lock; the due time of the picture on
    // screen (0 when it was not paced) goes to the renderer with it.
    const __Kv_PICTURE_S__ *m_plannedPicture = nullptr;
    uint64_t m_plannedDueUs = 0;
    std::atomic<uint64_t> m_currentDueUs{0};
    std::mutex m_timeLock;
    uint64_t m_playedTime = 0;
    int m_cushionMs = 0;
    std::mutex m_pictureLock;
    __Kv_PICTURE_S__ *m_current = nullptr;
    AudioRenderWrapper m_audio{false};
    VideoRenderWrapper m_render;
    void *m_msgWindow = nullptr;
    unsigned m_msgNumber = 0;
    void *m_msgUser = nullptr;
    KvPlayMessageCallback m_msgCb = nullptr;
    void *m_msgCbUser = nullptr;
    KvPlayMessageCallback m_crossDayCb = nullptr;
    void *m_crossDayUser = nullptr;
    uint32_t m_lastVideoFrameNo = 0;
    bool m_haveVideoFrameNo = false;
    __Kv_FRAME_S__ *m_lastKeyFrame = nullptr;
    __Kv_PICTURE_S__ *m_black = nullptr;
    __Kv_PICTURE_S__ *m_placeholder = nullptr;  // shown before the first picture
    int m_logChannel = -1;
    bool m_reverse = false;
    bool m_resync = false;
    // Image delivery of every decoded picture instead of the screen: the
    // decode item converts each picture and calls back before it decodes on.
    // The registration is read under m_lock.
    bool m_captureDelivering = false;                    // m_lock: the decode item is inside the callback
    std::thread::id m_captureThread;                     // m_lock: the thread that is
    std::vector<uint8_t> m_captureBuffer;                // the decode item's image, reused
    std::atomic<KvPlayCapturePictureCallback> m_captureCb{nullptr};  // also read by the decode item
    void *m_captureUser = nullptr;
    int m_captureFormat = 0;
    // recording
    std::unique_ptr<CBaseRecordFile> m_record;
    std::atomic<bool> m_recording{false}; // the intake reads these two without the lock
    bool m_switchPending = false;
    bool m_pictureWanted = true;
    std::string m_pendingPath;
    std::string m_pendingPassword;
    std::atomic<uint32_t> m_recordAtDecode{0};
    uint64_t m_splitBytes = 0;
    uint64_t m_bytesWritten = 0;
    std::string m_recordPath;
    std::string m_recordFilePath;      // the file open now: the path itself, or the part a split opened
    std::string m_pictureTemplate;     // picture of the first file; its folder and extension serve later ones
    std::string m_pendingPicturePath;  // picture of the next key frame that starts a file
    std::string m_recordPassword;
    std::vector<uint8_t> m_backupInfo;
    std::vector<uint8_t> m_recordBuffer;
    // statistics
    KvPlayFrameInfo m_renderStats{};
    KvPlayFrameInfo m_intakeStats{};
    int64_t m_renderWindowMs = 0;
    int m_renderCount = 0;
    int64_t m_renderBytes = 0;
    uint32_t m_lastCountedFrameNo = 0;
    uint8_t m_prevKeyType = 0;
    uint8_t m_lastKeyType = 0;
    int64_t m_intakeWindowMs = 0;
    int m_intakeCount = 0;
    int64_t m_intakeBytes = 0;
    int64_t m_queuedBytes = 0;
    bool m_firstPictureReported = false;
    // smoothing
    int64_t m_lastArrivalMs = -1;
    int64_t m_smoothWindowMs = 0;
    int64_t m_smoothed = 0;
    int64_t m_smoothMax = 0;
    // window and keys
    void *m_savedWindow = nullptr;
    _SetPlayWndParam_ m_savedParam{};
    bool m_haveSavedParam = false;
    std::string m_deviceKey;
    std::string m_streamKeyText;
    std::vector<uint8_t> m_streamKey;
};

class CNetFilePlay final : public CNetStreamPlay {
public:
    CNetFilePlay();
};

class CDecodePlay final : public CNetStreamPlay {
public:
    CDecodePlay();
};

namespace kvplay {
// Decrypts a 'B', 'C', 'J' or 'K' frame in place with the cloud key
// information; true (and the plain type letter) on success.
bool decryptCloudFrame(__Kv_FRAME_S__ *frame, const std::vector<uint8_t> &ki);
// RFC 4648 Base64; stops at the first byte outside the alphabet.
std::vector<uint8_t> base64Decode(const std::string &text);
} // namespace kvplay
