/*
 * Puts a flat C interface over the C++ play and record classes. A create call builds one kind of
 * CPlayInstance and hands out its address as an opaque handle; later calls cast the handle back
 * and pass their arguments on, many through KV_FORWARD, which answers -1 for a null handle. Record
 * files written frame by frame have a handle of another type, a RecordFileHandle; both travel as
 * void pointers with nothing to tell them apart, so the caller must keep them separate and end
 * each with its own destroy call. Library settings go to a shared config and to static members, so
 * they hold for the process, not for one instance.
 */
#include "KvPlayer.h"

#include "play/DualTalk.h"
#include "play/LocalFilePlay.h"
#include "play/NetStreamPlay.h"
#include "play/StandardFrame.h"
#include "play/SyncPlay.h"
#include "play/TaskPool.h"
#include "play/VideoDecoder.h"
#include "record/BaseRecordFile.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The create call turns a derived pointer straight into void *, and this cast takes the same
// address for a CPlayInstance. That works only while the CPlayInstance part sits at the very start
// of each class created there; a new kind with another base in front of it would break every call
// on its handle.
CPlayInstance *I(KvPlayHandle h)
{
    return static_cast<CPlayInstance *>(h);
}

// A record file opened through the C interface, with what its writes need.
struct RecordFileHandle {
    // Set and successfully opened before a handle leaves KvPlayCreateRecordFileV1, so the input
    // and destroy calls use it without a null test.
    std::unique_ptr<CBaseRecordFile> file;
    // Kept beside the file, not shared, so what is set on it at creation holds for the later
    // frames of this one file.
    kvplay::RecordFrameWriter writer;
};

} // namespace

// Returns from the enclosing function on both paths, so nothing written after it in a body would
// run. The call is pasted in as text and its arguments are evaluated only once the handle has
// passed the null test; h itself is evaluated twice, so pass a plain variable. Commas inside the
// call's own parentheses do not split the macro's arguments.
#define KV_FORWARD(h, call) \
    do {                    \
        if (!(h))           \
            return -1;      \
        return I(h)->call;  \
    } while (0)

// The answer is 0 whatever the two library loads come to, so it does not tell the caller whether
// the decoder libraries were found in libFolder.
int KvPlayInitPlayLib(int renderType, int drawType, const char *libFolder)
{
    auto &cfg = kvplay::global_config::instance();
    cfg.render_kind = renderType;
    cfg.platform_flag = true;
    // A static member: the draw type is one value shared by the whole process, not a setting of a
    // single stream instance.
    CNetStreamPlay::s_nDrawType = drawType;
    CFFmpegDecoderBase::LoadDll(libFolder);
    ffmpeg_load::LoadDll(libFolder);
    return 0;
}

// The timer manager goes first, while the decoder libraries are still loaded, and the trace is
// closed last, so the steps before it can still write to it.
int KvPlayDeinitPlayLib(void)
{
    Singleton<CSysMMTimerMngr>::destroy();
    CFFmpegDecoderBase::UnLoadDll();
    ffmpeg_load::UnLoadDll();
    KvPlayTraceClose();
    return 0;
}

void KvPlayRegisterPlayInfo(const KvPlayRegisterPlayInfoParam *info)
{
    if (!info)
        return;
    auto &cfg = kvplay::global_config::instance();
    std::lock_guard<std::mutex> g(cfg.mutex);
    // The three texts and the value change together or not at all. With text2 null, for example,
    // the former texts and value stay as they were, while the hardware-render flag below is still
    // taken over.
    if (info->text1 && info->text2 && info->text3) {
        cfg.info[0] = info->text1;
        cfg.info[1] = info->text2;
        cfg.info[2] = info->text3;
        cfg.info_value = info->value;
    }
    cfg.hardware_render = info->hardware_render != 0;
}

void KvPlayInitMoreInfo(const KvPlayInitMoreInfoParam *info)
{
    if (!info || !info->cache_folder)
        return;
    auto &cfg = kvplay::global_config::instance();
    // Same mutex as in KvPlayRegisterPlayInfo, so the folder string is not replaced while another
    // holder of the lock reads it.
    std::lock_guard<std::mutex> g(cfg.mutex);
    cfg.cache_folder = info->cache_folder;
}

void KvPlaySetStoreFailedCallback(void (*cb)(const char *file, int error, void *user), void *user)
{
    kvplay::global_config::instance().set_store_failed_listener(cb, user);
}

void KvPlayInitLog(const char *path)
{
    KvPlayTraceOpen(path);
}

int KvPlaySetMaxHardwareDecodeNumber(int number)
{
    return CFFmpegDecoderBase::SetMaxHardwareDecodeNumber(number);
}

// Bit 0 of flags decides only about s_lack_resource; the sent-to-app mark is reset for any value.
// So flags 1 resets both, and flags 2 or 0 resets just the mark.
int KvPlayClearFlag(int flags)
{
    if (flags & 1)
        CNetStreamPlay::s_lack_resource = 0;
    std::lock_guard<std::mutex> g(CNetStreamPlay::s_mutex_has_send_to_app);
    CNetStreamPlay::s_has_send_to_app = false;
    return 0;
}

// The buffer comes without a size: it must have room for at least 9 bytes, the 8 characters of the
// version and the closing zero.
int KvPlayGetSDKVesion(char *buffer)
{
    if (!buffer)
        return -1;
    std::strcpy(buffer, "1.0.2.48");
    return 0;
}

int KvPlayFreeFrame(__Kv_PICTURE_S__ *picture)
{
    // The hardware frame is reached through the picture, so it has to be released before
    // freePicture gives up the picture itself. A null picture skips this step, still goes to
    // freePicture, and the answer is 0.
    if (picture)
        CFFmpegDecoderBase::KvFreeAVFrame(static_cast<AVFrame *>(picture->dec.HwFrame));
    kvplay::freePicture(picture);
    return 0;
}

// The caller owns the returned instance and ends it with KvPlayDestroyPlayInstance. The nothrow
// form makes a failed allocation of the object come back as null, the same answer as for an
// unknown kind such as 5, so the caller cannot tell the two apart.
KvPlayHandle KvPlayCreatePlayInstance(unsigned int kind)
{
    switch (kind) {
    case 0: return new (std::nothrow) CLocalFilePlay();
    case 7: return new (std::nothrow) CLocalFileThumbnail();
    case 1: return new (std::nothrow) CNetFilePlay();
    case 2: return new (std::nothrow) CNetStreamPlay();
    case 3: return new (std::nothrow) CDualTalk();
    case 4: return new (std::nothrow) CSyncPlay();
    case 6: return new (std::nothrow) CDecodePlay();
    default: return nullptr;
    }
}

// The further arguments are accepted but not read. A negative kind is turned away before the cast,
// which would make 4294967295 out of -1.
KvPlayHandle KvPlayCreatePlayInstanceEx(int kind, ...)
{
    return kind < 0 ? nullptr : KvPlayCreatePlayInstance(unsigned(kind));
}

// Null is allowed and gives 0, unlike the -1 of the forwarding calls, since deleting a null
// pointer does nothing. The delete goes through the base class, so tearing down the derived part
// relies on a virtual destructor. The handle is invalid afterwards.
int KvPlayDestroyPlayInstance(KvPlayHandle h)
{
    delete I(h);
    return 0;
}

int KvPlaySetNetPlayBufNum(KvPlayHandle h, int count) { KV_FORWARD(h, SetNetPlayBufNum(count)); }
int KvPlayGetNetPlayBufNum(KvPlayHandle h) { KV_FORWARD(h, GetNetPlayBufNum()); }
int KvPlaySetPlayWnd(KvPlayHandle h, void *window) { KV_FORWARD(h, SetPlayWnd(window)); }
int KvPlaySetPlayWndEx(KvPlayHandle h, void *window, const _SetPlayWndParam_ *param) { KV_FORWARD(h, SetPlayWndEx(window, param)); }
int KvPlayGetPlayPicSize(KvPlayHandle h, int *w, int *hh) { KV_FORWARD(h, GetPlayPicSize(w, hh)); }
int KvPlayStartPlay(KvPlayHandle h) { KV_FORWARD(h, StartPlay()); }
int KvPlayStopPlay(KvPlayHandle h) { KV_FORWARD(h, StopPlay()); }
int KvPlayInputNetFrame(KvPlayHandle h, __Kv_FRAME_S__ *frame, int length) { KV_FORWARD(h, InputNetFrame(frame, length)); }
int KvPlaySetCushionRange(KvPlayHandle h, signed char range, int value) { KV_FORWARD(h, SetCushionRange(range, value)); }
// The third argument is dropped and the instance gets 0 in its place; KvPlaySetPlayModeEx is the
// call that hands the value on.
int KvPlaySetPlayMode(KvPlayHandle h, int mode, int) { KV_FORWARD(h, SetPlayMode(mode, 0)); }
int KvPlaySetPlayModeEx(KvPlayHandle h, int mode, int value) { KV_FORWARD(h, SetPlayMode(mode, value)); }
int KvPlayGetPlayMode(KvPlayHandle h) { KV_FORWARD(h, GetPlayMode()); }
// The result is unsigned and has no room for -1, so a null handle gives 0, which can also be a
// real position.
uint64_t KvPlayGetCurPlayedTime(KvPlayHandle h) { return h ? I(h)->GetCurPlayedTime() : 0; }
int KvPlaySetCurPlayedTime(KvPlayHandle h, uint64_t t) { KV_FORWARD(h, SetCurPlayedTime(t)); }
// The instance fills two references, so locals stand in for them and either pointer may be null.
// The outputs are written even when the result reports a failure; they then hold 0 unless the
// instance had already set them.
int KvPlayGetPlayFileTimeRange(KvPlayHandle h, uint64_t *begin, uint64_t *end)
{
    if (!h)
        return -1;
    uint64_t b = 0, e = 0;
    const int rc = I(h)->GetPlayFileTimeRange(b, e);
    if (begin)
        *begin = b;
    if (end)
        *end = e;
    return rc;
}
// A null handle counts as no key frames, 0, and not as a failure.
int KvPlayGetKeyFrameCount(KvPlayHandle h) { return h ? I(h)->GetKeyFrameCount() : 0; }
int KvPlaySeekByKeyFrameIndex(KvPlayHandle h, int index) { KV_FORWARD(h, SeekByKeyFrameIndex(index)); }
int KvPlayOpenPlayFile(KvPlayHandle h, const char *path) { KV_FORWARD(h, OpenPlayFile(path, nullptr, 0)); }
int KvPlaySetCurPlayedTimeEX(KvPlayHandle h, uint64_t t) { KV_FORWARD(h, SetCurPlayedTimeEx(t)); }
int KvPlaySetCurPlayedTimeV1(KvPlayHandle h, const _SetCurPlayedTimeV1Param_ *p) { KV_FORWARD(h, SetCurPlayedTimeV1(p)); }
int KvPlayOpenPlayFileListEx(KvPlayHandle h, const char *list, unsigned long count) { KV_FORWARD(h, OpenPlayFileList(list, count)); }
// This call and the V1 form below go to the same method name; the type of the parameter struct
// selects the overload.
int KvPlayNewOpenPlayFileListEx(KvPlayHandle h, const KvPlayNewOpenPlayFileListExParam *p) { KV_FORWARD(h, OpenPlayFileList(p)); }
int KvPlayNewOpenPlayFileListExV1(KvPlayHandle h, const KvPlayNewOpenPlayFileListExParamV1 *p) { KV_FORWARD(h, OpenPlayFileList(p)); }
// Works without a play instance, as the method behind it is static.
int KvPlayGetFileInfo(KvPlayGetFileInfoParam *p) { return CLocalFilePlay::GetFileInfo(p); }
int KvPlayCreatePicbylocalFile(KvPlayHandle h, KvFILE_INFOEx *info)
{
    if (!info)
        return -1;
    KV_FORWARD(h, CreatePicbylocalFile(info));
}
int KvPlayConvertFileStart(KvPlayHandle h, const char *source, const char *target, void *user,
                           void (*cb)(int, void *))
{
    KV_FORWARD(h, PlayConvertFileStart(source, target, user, cb));
}
int KvPlayConvertFileStop(KvPlayHandle h) { KV_FORWARD(h, PlayConvertFileStop()); }
// Another name for the KvPlayConvertFileStart path, with nothing specific to a format added. A
// conversion started under one name can therefore be stopped under the other.
int KvPlay264ToAviStart(KvPlayHandle h, const char *source, const char *target, void *user,
                        void (*cb)(int, void *))
{
    return KvPlayConvertFileStart(h, source, target, user, cb);
}
int KvPlay264ToAviStop(KvPlayHandle h) { return KvPlayConvertFileStop(h); }
// The order changes on the way: format comes second here but last in the instance's method. Keep
// this in mind when touching either signature.
int KvPlaySetCapturePictureCallback(KvPlayHandle h, int format, void (*cb)(void *, int, uint64_t, void *), void *user) { KV_FORWARD(h, SetCapturePictureCallback(cb, user, format)); }
int KvPlayClosePlayFile(KvPlayHandle h) { KV_FORWARD(h, ClosePlayFile()); }
int KvPlayGetFrameRate(KvPlayHandle h) { KV_FORWARD(h, GetFrameRate()); }
int KvPlayGetBitRate(KvPlayHandle h) { KV_FORWARD(h, GetBitRate()); }
// The output pointer is tested along with the handle, so a null one gives -1 and the instance is
// not called.
int KvPlayGetFrameInfo(KvPlayHandle h, KvPlayFrameInfo *out)
{
    if (!h || !out)
        return -1;
    return I(h)->GetFrameInfo(out);
}
int KvPlayGetNetFrameInfo(KvPlayHandle h, KvPlayFrameInfo *out)
{
    if (!h || !out)
        return -1;
    return I(h)->GetNetFrameInfo(out);
}
int KvPlayOpenSound(KvPlayHandle h) { KV_FORWARD(h, OpenSound()); }
int KvPlayCloseSound(KvPlayHandle h) { KV_FORWARD(h, CloseSound()); }
int KvPlaySetPlayVolume_s(KvPlayHandle h, int volume) { KV_FORWARD(h, SetVolume_s(volume)); }
int KvPlayGetPlayVolume_s(KvPlayHandle h) { KV_FORWARD(h, GetVolume_s()); }
int KvPlaySetMute_s(KvPlayHandle h, bool mute) { KV_FORWARD(h, SetMute_s(mute)); }
int KvPlayGetMute_s(KvPlayHandle h) { return h ? I(h)->GetMute_s() : 0; }
// The user pointer must be non-null even for a callback that has no use for it, otherwise the call
// answers -1 and registers nothing.
int KvPlayRegisterSetAudioDbCallback(KvPlayHandle h, void (*cb)(int, int, void *), void *user)
{
    if (!h || !cb || !user)
        return -1;
    return I(h)->RegisterSetAudioDbCallback(cb, user);
}
int KvPlayStartDualTalk(KvPlayHandle h, KvPlayStartDualTalkParam param)
{
    if (!h)
        return -1;
    // The four values are placed by position, and the empty braces zero whatever other fields the
    // config has. It lives on this stack frame, so its address is good only until StartDualTalk
    // returns.
    AudioTalkConfig_Ex c{};
    c.sample_rate = param.values[0];
    c.bits_per_sample = param.values[1];
    c.codec = param.values[2];
    c.fourth = param.values[3];
    return I(h)->StartDualTalk(&c);
}
int KvPlayStartDualTalk_V1(KvPlayHandle h, AudioTalkConfig_Ex *config) { KV_FORWARD(h, StartDualTalk(config)); }
int KvPlaySendDualTalkData(KvPlayHandle h, const char *data, int length) { KV_FORWARD(h, SendDualTalkData(data, length)); }
int KvPlayStopDualTalk(KvPlayHandle h) { KV_FORWARD(h, StopDualTalk()); }
int KvPlayRegisterSetDualCallback(KvPlayHandle h, void (*cb)(int, const char *, void *), void *user) { KV_FORWARD(h, RegisterSetDualCallback(cb, user)); }
// The member's address travels as an integer, which needs an unsigned long as wide as a pointer,
// as on 64-bit Linux and macOS. Only h is tested here; a null member reaches the instance as 0.
int KvPlayAddSyncPlayInstance(KvPlayHandle h, KvPlayHandle member) { KV_FORWARD(h, AddSyncPlayInstance(reinterpret_cast<unsigned long>(member))); }
int KvPlayDelSyncPlayInstance(KvPlayHandle h, KvPlayHandle member) { KV_FORWARD(h, DelSyncPlayInstance(reinterpret_cast<unsigned long>(member))); }
int KvPlaySetCallbackMessage(KvPlayHandle h, void *window, unsigned int message, void *user) { KV_FORWARD(h, SetCallbackMessage(window, message, user)); }
int KvPlaySetCallbackMessageEx(KvPlayHandle h, void (*cb)(unsigned int, void *), void *user) { KV_FORWARD(h, SetCallbackMessageEx(cb, user)); }
int KvPlaySetCallbackMessageV1(KvPlayHandle h, const _SetCallbackMessageV1Param_ *param) { KV_FORWARD(h, SetCallbackMessageV1(param)); }
int KvPlaySetCrossDayCallbackMessageEx(KvPlayHandle h, void (*cb)(unsigned int, void *), void *user) { KV_FORWARD(h, SetCrossDayCallbackMessageEx(cb, user)); }
int KvPlayRegisterManyCallbacks(KvPlayHandle h, const _ManyCallbacksParam_ *param) { KV_FORWARD(h, RegisterManyCallbacks(param)); }
int KvPlayClearFrameBuffer(KvPlayHandle h) { KV_FORWARD(h, ClearFrameBuffer()); }
int KvPlayClearTime(KvPlayHandle h) { KV_FORWARD(h, ClearTime()); }
void KvPlayClearFlagEx(KvPlayHandle h, int flag)
{
    if (h)
        I(h)->ClearFlag(flag);
}
int KvPlayLostPlay(KvPlayHandle h, const _LostPlayParam_ *param) { KV_FORWARD(h, LostPlay(param)); }
int KvPlayResetPlay(KvPlayHandle h, const _ResetPlayParam_ *param) { KV_FORWARD(h, ResetPlay(param)); }
int KvPlaySetRecordingSpans(KvPlayHandle h, const uint64_t *spans_us, int count)
{
    KV_FORWARD(h, SetRecordingSpans(spans_us, count));
}
// Builds a zeroed info on the stack and takes the same route as KvPlayStartlocalrecordFile. Of the
// two integers only b has an effect.
int KvPlayStartlocalrecord(KvPlayHandle h, const char *path, int a, int b)
{
    if (!h)
        return -1;
    KvFILE_INFO info{};
    info.path = path;
    // The two integers follow the path in the record's order.
    info.picture_path = nullptr;
    (void)a;
    info.record_at_decode = uint32_t(b);
    return I(h)->StartlocalrecordFile(&info);
}
int KvPlayStartlocalrecordFile(KvPlayHandle h, KvFILE_INFO *info)
{
    if (!h || !info)
        return -1;
    return I(h)->StartlocalrecordFile(info);
}
int KvPlayStartlocalrecordFileEx(KvPlayHandle h, KvFILE_INFO_EX *info)
{
    if (!h || !info)
        return -1;
    return I(h)->StartlocalrecordFileEx(info);
}
// Handles its outputs as KvPlayGetPlayFileTimeRange does: either pointer may be null, and begin
// and end are written whatever the result, so test the result before using them.
int KvPlayStoplocalrecord(KvPlayHandle h, uint64_t *begin, uint64_t *end)
{
    if (!h)
        return -1;
    uint64_t b = 0, e = 0;
    const int rc = I(h)->StopLocalRecord(b, e);
    if (begin)
        *begin = b;
    if (end)
        *end = e;
    return rc;
}
// The last argument is ignored. The other two are packed into a zeroed parameter struct, so this
// ends in the same method as KvPlaySwitchRecordFileV1, with any remaining fields at 0.
int KvPlaySwitchRecordFile(KvPlayHandle h, void *path, int value, int)
{
    if (!h)
        return -1;
    _SwitchRecordFileParam_ p{};
    p.path = static_cast<const char *>(path);
    p.value = uint32_t(value);
    return I(h)->SwitchRecordFile(&p);
}
int KvPlaySwitchRecordFileV1(KvPlayHandle h, const _SwitchRecordFileParam_ *param) { KV_FORWARD(h, SwitchRecordFile(param)); }
int KvPlayCapturePicture(KvPlayHandle h, const char *path) { KV_FORWARD(h, CapturePicture(path)); }
int KvPlayCapturePictureToBuf(KvPlayHandle h, void (*cb)(unsigned char *, unsigned int, int, void *), void *user,
                              int format)
{
    KV_FORWARD(h, CapturePictureBuf(cb, user, format));
}
int KvPlayRegisterPictureCallback(KvPlayHandle h, const PictureCallbackParam *param) { KV_FORWARD(h, RegisterPictureCallback(param)); }
int KvPlayCapturePictureEx(KvPlayHandle h, const _CapturePictureParamEx_ *param) { KV_FORWARD(h, CapturePictureEx(param)); }
int KvPlayFishSetMode(KvPlayHandle h, int mode) { KV_FORWARD(h, FishSetMode(mode)); }
int KvPlayFishControl(KvPlayHandle h, _FISH_CONTROL_REQ_S_ *req) { KV_FORWARD(h, FishControl(req)); }
int KvPlaySetOsdString(KvPlayHandle h, int index, const __osd_info_t *info)
{
    // Has to come before the forwarding, because the instance takes the text info by reference and
    // the pointer is dereferenced to pass it.
    if (!info)
        return -1;
    KV_FORWARD(h, SetOsdString(index, *info));
}
int KvPlayRemoveOsdstring(KvPlayHandle h, int index) { KV_FORWARD(h, RemoveOsdstring(index)); }
int KvPlayGetAllOsdstring(KvPlayHandle h, __osd_info_t *items, bool *used) { KV_FORWARD(h, GetAllOsdstring(items, used)); }
// Same registration as KvPlayRegisterDrawFun_s, with a null window in place of one named by the
// caller.
int KvPlayRegisterDrawFun(KvPlayHandle h, void (*cb)(void *, unsigned int, unsigned int, void *, unsigned int, unsigned int),
                          void *user)
{
    KV_FORWARD(h, RegisterDrawFun(cb, user, nullptr));
}
int KvPlayRegisterDrawFun_s(KvPlayHandle h,
                            void (*cb)(void *, unsigned int, unsigned int, void *, unsigned int, unsigned int),
                            void *user, void *window)
{
    KV_FORWARD(h, RegisterDrawFun(cb, user, window));
}
int KvPlayRegisterSdkwrapperDrawCallback(KvPlayHandle h, void (*cb)(SDKWRAPPER_DRAW_INFO *, void *), void *user)
{
    KV_FORWARD(h, RegisterSdkwrapperDrawCallback(cb, user));
}
int KvPlayRegisterBeforeRenderCallback(KvPlayHandle h, int (*cb)(void *, void *), void *user)
{
    KV_FORWARD(h, RegisterBeforeRenderCallback(cb, user));
}
int KvPlaySetColor(KvPlayHandle h, const kv_color *color) { KV_FORWARD(h, SetColor(color)); }
int KvPlayDrawLine(KvPlayHandle h, const kv_rect *rect, int count) { KV_FORWARD(h, DrawLine(rect, count)); }
int KvPlayDrawRect(KvPlayHandle h, const kv_rect *rect, int count) { KV_FORWARD(h, DrawRect(rect, count)); }
int KvPlayDrawHollowCircle(KvPlayHandle h, const kv_rect *rect, int count) { KV_FORWARD(h, DrawHollowCircle(rect, count)); }
int KvPlayDrawSolidRect(KvPlayHandle h, const kv_rect *rect, int count, float alpha)
{
    KV_FORWARD(h, DrawSolidRect(rect, count, alpha));
}
int KvPlayDrawText(KvPlayHandle h, const char *text, const kv_rect *rect) { KV_FORWARD(h, DrawText(text, rect)); }
int KvPlayUploadPictureFromMemory(KvPlayHandle h, const char *data, int length)
{
    KV_FORWARD(h, UploadPictureFromMemory(data, length));
}
int KvPlayDeletePicture(KvPlayHandle h, int id) { KV_FORWARD(h, DeletePicture(id)); }
int KvPlayDrawPicture(KvPlayHandle h, int id, const kv_rect *rect, float alpha) { KV_FORWARD(h, DrawPicture(id, rect, alpha)); }
int KvPlayAdjustViewArea(KvPlayHandle h, int left, int right, int top, int bottom)
{
    KV_FORWARD(h, AdjustViewArea(left, right, top, bottom));
}
void KvPlayRenderActualProportion(KvPlayHandle h, int mode)
{
    if (h)
        I(h)->RenderActualProportion(mode);
}
// Has no result, so a null handle or null param is passed over silently and whatever was
// registered before stays in place.
void KvPlaySetZoomCallback(KvPlayHandle h, const KvPlayZoomCallbackParam *param)
{
    if (h && param)
        I(h)->SetZoomCallback(param);
}
int KvPlaySurfaceChange(KvPlayHandle h, const _PlaySurfaceChangedParam_ *param) { KV_FORWARD(h, SurfaceChange(param)); }
int KvPlaySetScaleSize(KvPlayHandle h, int size) { KV_FORWARD(h, SetScaleSize(size)); }
int KvPlayVideoMouseEvent(KvPlayHandle h, float x, float y, float delta, int event)
{
    KV_FORWARD(h, VideoMouseEvent(x, y, delta, event));
}
// Only the lowest bit of the instance's status is given out: a status of 3 yields 1, a status of 2
// yields 0. A null handle reads as not zoomed.
int KvPlayWindowInZoomStatus(KvPlayHandle h) { return h ? (I(h)->WindowInZoomStatus() & 1) : 0; }
int KvPlayGetPosImage(KvPlayHandle h, void *a, void *b) { KV_FORWARD(h, GetPosImage(a, b)); }

// From here to KvPlaySetRenderStatus the handle is not looked at, so the answers are the same for
// a null handle and for a live one.
int KvPlayDelPlayWnd(KvPlayHandle) { return -1; }
// The volume and mute calls that do reach an instance are those ending in _s.
int KvPlaySetPlayVolume(KvPlayHandle, int) { return -1; }
int KvPlayGetPlayVolume(KvPlayHandle) { return -1; }
int KvPlaySetMute(KvPlayHandle, bool) { return -1; }
// Answers 0 and not -1, so a caller that treats the result as a flag does not take the refusal for
// a muted state.
int KvPlayGetMute(KvPlayHandle) { return 0; }
int KvPlaySetHardWareDecode(KvPlayHandle, int) { return -1; }
int KvPlayHardwareStretch(KvPlayHandle, int) { return -1; }
int KvPlayRefreshImage(KvPlayHandle) { return -1; }
int KvPlaySetPlayVolume_bysoft(KvPlayHandle, int) { return -1; }
int KvPlayRegisterDecCallback(KvPlayHandle, void *, void *) { return -1; }
int KvPlayImageCallback(KvPlayHandle, void *, void *) { return -1; }
int KvPlaySetRenderEffect(KvPlayHandle, int) { return -1; }
int KvPlayGetAudioCaptureInfo(KvPlayHandle, void *) { return -1; }
int KvPlayFishGetChnNums(KvPlayHandle) { return -1; }
int KvPlaySetPlayPicSize(KvPlayHandle, int, int) { return -1; }
int KvPlayGetPlayWnd(KvPlayHandle) { return -1; }
// Lists are opened through KvPlayOpenPlayFileListEx and the two KvPlayNewOpenPlayFileListEx calls.
int KvPlayOpenPlayFileList(KvPlayHandle, const char *, unsigned long) { return -1; }
int KvPlayGetImageiBpp(KvPlayHandle) { return -1; }
int KvPlayGetTotalFrames(KvPlayHandle) { return -1; }
int KvPlayGetListFrameNum(KvPlayHandle) { return -1; }
int KvPlaySetMicPlayVolume(KvPlayHandle, int) { return -1; }
int KvPlayGetMicPlayVolume(KvPlayHandle) { return -1; }
int KvPlaySetMicMute(KvPlayHandle, bool) { return -1; }
int KvPlayGetMicMute(KvPlayHandle) { return -1; }
int KvPlayCapturePictureBuf(KvPlayHandle, void *, int) { return -1; }
int KvPlayCapturePictureCallUser(KvPlayHandle, void *, void *) { return -1; }
int KvPlayGetLastError(void) { return -1; }
int KvPlayGetCurrentFrameNo(KvPlayHandle) { return -1; }
bool KvPlayRePaint(KvPlayHandle) { return false; }
// Reports success although nothing is repainted, in contrast to KvPlayRePaint above.
bool KvPlayNSynchroRePaint(KvPlayHandle) { return true; }
bool KvShowWaterMark(KvPlayHandle) { return false; }
void KvUseWaterMarkDecorder(bool) {}
void KvPlaySetRenderStatus(bool, bool) {}

// Returns a handle that the caller owns and must give to KvPlayDestroyRecordFile, or null when the
// file could not be made or opened. Until the release at the end the unique_ptr owns everything,
// so an early return frees the file object too.
void *KvPlayCreateRecordFileV1(const char *path, const CreateRecordFileParam *param)
{
    auto h = std::make_unique<RecordFileHandle>();
    h->file = CBaseRecordFile::CreateForPath(path);
    // The order of the test matters: with no file object the right-hand side is skipped, so Open
    // is not called on null. Any result of Open other than 0 counts as a failure.
    if (!h->file || h->file->Open(path, false, nullptr, true, nullptr, false, 0, nullptr, 0) != 0)
        return nullptr;
    // Set before the handle is given out, and so before the first frame can be written. Without a
    // param the writer stays as it was constructed.
    if (param)
        h->writer.SetCloudKI(param->cloud_ki_base64);
    return h.release();
}

void *KvPlayCreateRecordFile(const char *path)
{
    return KvPlayCreateRecordFileV1(path, nullptr);
}

// Hands one frame to the handle's writer, which writes it to the handle's file. A null handle, a
// null frame or a length of 0 gives -1 without touching the file; the last argument is ignored.
int KvPlayInputRecordFile(void *file, __Kv_FRAME_S__ *frame, int length, int)
{
    auto *h = static_cast<RecordFileHandle *>(file);
    if (!h || !frame || length == 0)
        return -1;
    // A positive length must cover the frame's stated size plus 40 bytes: with a FrameSize of
    // 1000, 1039 is refused and 1040 accepted. The sum is made in 64 bits so that a huge FrameSize
    // cannot wrap round to a small number and pass. A negative length skips this comparison and
    // goes on to the writer.
    if (length > 0 && uint64_t(length) < uint64_t(frame->head.FrameSize) + 40)
        return -1;
    int len = length;
    return h->writer.WriteFrameBase(*h->file, frame, len);
}

int KvPlayRepairRecordFile(const char *path)
{
    return CBaseRecordFile::RepairUnfinished(path);
}

namespace {
// Atomic because it is set on the installing thread and read on the thread of whichever writer
// splits its file.
std::atomic<KvPlayRecordSplitCallback> g_recordSplitCallback{nullptr};

// Adapter between the C++ notice and the C callback: it spreads the notice's fields over plain
// arguments. The user pointer arrives from CBaseRecordFile, which was given it at installation.
void forwardRecordSplit(const CBaseRecordFile::SplitNotice &n, void *user)
{
    // Loaded once into a local, so the pointer tested is the pointer called even if another thread
    // sets it to null in between.
    if (KvPlayRecordSplitCallback callback = g_recordSplitCallback.load())
        callback(n.recording, n.ended, n.next, n.ended_start_us, n.ended_end_us, user);
}
} // namespace

void KvPlaySetRecordSplitCallback(KvPlayRecordSplitCallback callback, void *user)
{
    // Stored before the forwarder is installed, so the first split already finds the callback.
    // When null is passed, a forwarder that has already been entered but has not yet loaded the
    // pointer finds null and calls nothing. The user pointer is kept elsewhere, by
    // CBaseRecordFile, so the two do not change as one step; that is why installing belongs at
    // start-up, before anything records.
    g_recordSplitCallback = callback;
    CBaseRecordFile::SetSplitCallback(callback ? &forwardRecordSplit : nullptr, user);
}

// The handle is freed even when the result is -1, so a failed close cannot be retried with it.
int KvPlayDestroyRecordFile(void *file)
{
    auto *h = static_cast<RecordFileHandle *>(file);
    int rc = 0;
    if (h) {
        // A file whose last data or index did not reach the disk (a full
        // disk at the close, after every frame was taken) is no whole file.
        if (h->file->Close() != 0)
            rc = -1;
        // Runs whether or not the file closed properly; the failure is already kept in rc and does
        // not cut the clean-up short.
        h->writer.Close();
    }
    delete h;
    return rc;
}
