#pragma once
// C interface of the player library: play instances behind opaque handles
// (the instance's address), integer results (0 success, negative failure).
#include "play/KvPlayTypes.h"

#include <cstdint>

typedef void *KvPlayHandle;

#ifdef __cplusplus
extern "C" {
#endif

// Library set-up: render kind, draw type and an unused folder. Returns 0.
int KvPlayInitPlayLib(int renderType, int drawType, const char *libFolder);
int KvPlayDeinitPlayLib(void);
void KvPlayInitLog(const char *path);
int KvPlaySetMaxHardwareDecodeNumber(int number);
int KvPlayClearFlag(int flags);
int KvPlayGetSDKVesion(char *buffer);
// Host facts (texts copied only when all three are given) and the hardware-render flag.
void KvPlayRegisterPlayInfo(const KvPlayRegisterPlayInfoParam *info);
// The cache folder (fisheye attributes are kept there); ignored when null.
void KvPlayInitMoreInfo(const KvPlayInitMoreInfoParam *info);
// Called (on the thread that stored them, a renderer's) with the file and
// errno when a window's fisheye attributes could not be stored in the cache
// folder's file; null stops it.
void KvPlaySetStoreFailedCallback(void (*cb)(const char *file, int error, void *user), void *user);
int KvPlayFreeFrame(__Kv_PICTURE_S__ *picture);

// Kinds: 0 local file, 1 network file, 2 network stream, 3 talk, 4 synchronous
// playback, 6 decode only, 7 thumbnails; null for any other kind.
KvPlayHandle KvPlayCreatePlayInstance(unsigned int kind);
KvPlayHandle KvPlayCreatePlayInstanceEx(int kind, ...);
int KvPlayDestroyPlayInstance(KvPlayHandle handle);

int KvPlaySetNetPlayBufNum(KvPlayHandle h, int count);
int KvPlayGetNetPlayBufNum(KvPlayHandle h);
int KvPlaySetPlayWnd(KvPlayHandle h, void *window);
int KvPlaySetPlayWndEx(KvPlayHandle h, void *window, const _SetPlayWndParam_ *param);
int KvPlayGetPlayPicSize(KvPlayHandle h, int *width, int *height);
int KvPlayStartPlay(KvPlayHandle h);
int KvPlayStopPlay(KvPlayHandle h);
int KvPlayInputNetFrame(KvPlayHandle h, __Kv_FRAME_S__ *frame, int length);
int KvPlaySetCushionRange(KvPlayHandle h, signed char range, int value);
int KvPlaySetPlayMode(KvPlayHandle h, int mode, int ignored);
int KvPlaySetPlayModeEx(KvPlayHandle h, int mode, int value);
int KvPlayGetPlayMode(KvPlayHandle h);
uint64_t KvPlayGetCurPlayedTime(KvPlayHandle h);
int KvPlaySetCurPlayedTime(KvPlayHandle h, uint64_t time);
int KvPlayGetPlayFileTimeRange(KvPlayHandle h, uint64_t *begin, uint64_t *end);
int KvPlayGetKeyFrameCount(KvPlayHandle h);
int KvPlaySeekByKeyFrameIndex(KvPlayHandle h, int index);
int KvPlayOpenPlayFile(KvPlayHandle h, const char *path);
int KvPlayClosePlayFile(KvPlayHandle h);
int KvPlaySetCurPlayedTimeEX(KvPlayHandle h, uint64_t time);
int KvPlaySetCurPlayedTimeV1(KvPlayHandle h, const _SetCurPlayedTimeV1Param_ *param);
int KvPlayOpenPlayFileListEx(KvPlayHandle h, const char *list, unsigned long count);
int KvPlayNewOpenPlayFileListEx(KvPlayHandle h, const KvPlayNewOpenPlayFileListExParam *param);
int KvPlayNewOpenPlayFileListExV1(KvPlayHandle h, const KvPlayNewOpenPlayFileListExParamV1 *param);
int KvPlayGetFileInfo(KvPlayGetFileInfoParam *param);
int KvPlayCreatePicbylocalFile(KvPlayHandle h, KvFILE_INFOEx *info);
// Record-file conversion on a local file instance; progress in tenths (0..100) to cb.
int KvPlayConvertFileStart(KvPlayHandle h, const char *source, const char *target, void *user,
                           void (*cb)(int, void *));
int KvPlayConvertFileStop(KvPlayHandle h);
int KvPlay264ToAviStart(KvPlayHandle h, const char *source, const char *target, void *user,
                        void (*cb)(int, void *));
int KvPlay264ToAviStop(KvPlayHandle h);
int KvPlaySetCapturePictureCallback(KvPlayHandle h, int format, void (*cb)(void *, int, uint64_t, void *), void *user);
int KvPlayGetFrameRate(KvPlayHandle h);
int KvPlayGetBitRate(KvPlayHandle h);
int KvPlayGetFrameInfo(KvPlayHandle h, KvPlayFrameInfo *out);
int KvPlayGetNetFrameInfo(KvPlayHandle h, KvPlayFrameInfo *out);
int KvPlayOpenSound(KvPlayHandle h);
int KvPlayCloseSound(KvPlayHandle h);
int KvPlaySetPlayVolume_s(KvPlayHandle h, int volume);
int KvPlayGetPlayVolume_s(KvPlayHandle h);
int KvPlaySetMute_s(KvPlayHandle h, bool mute);
int KvPlayGetMute_s(KvPlayHandle h);
int KvPlayRegisterSetAudioDbCallback(KvPlayHandle h, void (*cb)(int, int, void *), void *user);
int KvPlayStartDualTalk(KvPlayHandle h, KvPlayStartDualTalkParam param);
int KvPlayStartDualTalk_V1(KvPlayHandle h, AudioTalkConfig_Ex *config);
int KvPlaySendDualTalkData(KvPlayHandle h, const char *data, int length);
int KvPlayStopDualTalk(KvPlayHandle h);
int KvPlayRegisterSetDualCallback(KvPlayHandle h, void (*cb)(int, const char *, void *), void *user);
int KvPlayAddSyncPlayInstance(KvPlayHandle h, KvPlayHandle member);
int KvPlayDelSyncPlayInstance(KvPlayHandle h, KvPlayHandle member);
int KvPlaySetCallbackMessage(KvPlayHandle h, void *window, unsigned int message, void *user);
int KvPlaySetCallbackMessageEx(KvPlayHandle h, void (*cb)(unsigned int, void *), void *user);
int KvPlaySetCallbackMessageV1(KvPlayHandle h, const _SetCallbackMessageV1Param_ *param);
int KvPlaySetCrossDayCallbackMessageEx(KvPlayHandle h, void (*cb)(unsigned int, void *), void *user);
int KvPlayRegisterManyCallbacks(KvPlayHandle h, const _ManyCallbacksParam_ *param);
int KvPlayClearFrameBuffer(KvPlayHandle h);
int KvPlayClearTime(KvPlayHandle h);
void KvPlayClearFlagEx(KvPlayHandle h, int flag);
int KvPlayLostPlay(KvPlayHandle h, const _LostPlayParam_ *param);
int KvPlayResetPlay(KvPlayHandle h, const _ResetPlayParam_ *param);
// The recordings a network-file instance (kind 1) or a local file list
// (kind 0) plays, as the caller found them: `count` (begin, end) pairs in
// microseconds of the frames' clock (the list replaces the former one; count
// 0 forgets it). A gap between two pictures inside one recording is waited
// out as a still stretch, one that reaches into the time between two is gone
// through at once. -1 for another kind or a null list with a count.
int KvPlaySetRecordingSpans(KvPlayHandle h, const uint64_t *spans_us, int count);
int KvPlayStartlocalrecord(KvPlayHandle h, const char *path, int a, int b);
int KvPlayStartlocalrecordFile(KvPlayHandle h, KvFILE_INFO *info);
int KvPlayStartlocalrecordFileEx(KvPlayHandle h, KvFILE_INFO_EX *info);
int KvPlayStoplocalrecord(KvPlayHandle h, uint64_t *begin, uint64_t *end);
int KvPlaySwitchRecordFile(KvPlayHandle h, void *path, int value, int password);
int KvPlaySwitchRecordFileV1(KvPlayHandle h, const _SwitchRecordFileParam_ *param);
int KvPlayCapturePicture(KvPlayHandle h, const char *path);
int KvPlayCapturePictureToBuf(KvPlayHandle h, void (*cb)(unsigned char *, unsigned int, int, void *), void *user,
                              int format);
int KvPlayCapturePictureEx(KvPlayHandle h, const _CapturePictureParamEx_ *param);
int KvPlayRegisterPictureCallback(KvPlayHandle h, const PictureCallbackParam *param);
int KvPlayFishSetMode(KvPlayHandle h, int mode);
int KvPlayFishControl(KvPlayHandle h, _FISH_CONTROL_REQ_S_ *req);
int KvPlaySetOsdString(KvPlayHandle h, int index, const __osd_info_t *info);
int KvPlayRemoveOsdstring(KvPlayHandle h, int index);
int KvPlayGetAllOsdstring(KvPlayHandle h, __osd_info_t *items, bool *used);
int KvPlayRegisterDrawFun(KvPlayHandle h, void (*cb)(void *, unsigned int, unsigned int, void *, unsigned int, unsigned int),
                          void *user);
int KvPlayRegisterDrawFun_s(KvPlayHandle h,
                            void (*cb)(void *, unsigned int, unsigned int, void *, unsigned int, unsigned int),
                            void *user, void *window);
int KvPlayRegisterSdkwrapperDrawCallback(KvPlayHandle h, void (*cb)(SDKWRAPPER_DRAW_INFO *, void *), void *user);
int KvPlayRegisterBeforeRenderCallback(KvPlayHandle h, int (*cb)(void *, void *), void *user);
int KvPlaySetColor(KvPlayHandle h, const kv_color *color);
int KvPlayDrawLine(KvPlayHandle h, const kv_rect *rect, int count);
int KvPlayDrawRect(KvPlayHandle h, const kv_rect *rect, int count);
int KvPlayDrawHollowCircle(KvPlayHandle h, const kv_rect *rect, int count);
int KvPlayDrawSolidRect(KvPlayHandle h, const kv_rect *rect, int count, float alpha);
int KvPlayDrawText(KvPlayHandle h, const char *text, const kv_rect *rect);
int KvPlayUploadPictureFromMemory(KvPlayHandle h, const char *data, int length);
int KvPlayDeletePicture(KvPlayHandle h, int id);
int KvPlayDrawPicture(KvPlayHandle h, int id, const kv_rect *rect, float alpha);
int KvPlayAdjustViewArea(KvPlayHandle h, int left, int right, int top, int bottom);
void KvPlayRenderActualProportion(KvPlayHandle h, int mode);
void KvPlaySetZoomCallback(KvPlayHandle h, const KvPlayZoomCallbackParam *param);
int KvPlaySurfaceChange(KvPlayHandle h, const _PlaySurfaceChangedParam_ *param);
int KvPlaySetScaleSize(KvPlayHandle h, int size);
int KvPlayVideoMouseEvent(KvPlayHandle h, float x, float y, float delta, int event);
int KvPlayWindowInZoomStatus(KvPlayHandle h);
int KvPlayGetPosImage(KvPlayHandle h, void *a, void *b);

// Fixed answers of calls this platform does not use.
int KvPlayDelPlayWnd(KvPlayHandle h);
int KvPlaySetPlayVolume(KvPlayHandle h, int volume);
int KvPlayGetPlayVolume(KvPlayHandle h);
int KvPlaySetMute(KvPlayHandle h, bool mute);
int KvPlayGetMute(KvPlayHandle h);
int KvPlayHardwareStretch(KvPlayHandle h, int on);
int KvPlayRefreshImage(KvPlayHandle h);
int KvPlaySetPlayVolume_bysoft(KvPlayHandle h, int volume);
int KvPlayRegisterDecCallback(KvPlayHandle h, void *cb, void *user);
int KvPlayImageCallback(KvPlayHandle h, void *cb, void *user);
int KvPlaySetRenderEffect(KvPlayHandle h, int effect);
int KvPlayGetAudioCaptureInfo(KvPlayHandle h, void *info);
int KvPlayFishGetChnNums(KvPlayHandle h);
// Calls nothing in this client makes: each refuses with -1 and does nothing.
int KvPlaySetPlayPicSize(KvPlayHandle h, int width, int height);
int KvPlayGetPlayWnd(KvPlayHandle h);
int KvPlayOpenPlayFileList(KvPlayHandle h, const char *list, unsigned long count);
int KvPlayGetImageiBpp(KvPlayHandle h);
int KvPlayGetTotalFrames(KvPlayHandle h);
int KvPlayGetListFrameNum(KvPlayHandle h);
int KvPlaySetMicPlayVolume(KvPlayHandle h, int volume);
int KvPlayGetMicPlayVolume(KvPlayHandle h);
int KvPlaySetMicMute(KvPlayHandle h, bool mute);
int KvPlayGetMicMute(KvPlayHandle h);
int KvPlayCapturePictureBuf(KvPlayHandle h, void *buffer, int size);
int KvPlayCapturePictureCallUser(KvPlayHandle h, void *cb, void *user);
int KvPlayGetLastError(void);
int KvPlayGetCurrentFrameNo(KvPlayHandle h);
int KvPlaySetHardWareDecode(KvPlayHandle h, int on);
bool KvPlayRePaint(KvPlayHandle h);
bool KvPlayNSynchroRePaint(KvPlayHandle h);
bool KvShowWaterMark(KvPlayHandle h);
void KvUseWaterMarkDecorder(bool use);
void KvPlaySetRenderStatus(bool a, bool b);

// Record files written frame by frame (private format, AVI or MP4 by extension).
void *KvPlayCreateRecordFile(const char *path);
void *KvPlayCreateRecordFileV1(const char *path, const CreateRecordFileParam *param);
int KvPlayInputRecordFile(void *file, __Kv_FRAME_S__ *frame, int length, int ignored);
// Closes and frees the file: -1 when it could not be finished (its last data
// or its index did not reach the disk), else 0 (also for null).
int KvPlayDestroyRecordFile(void *file);
// Finishes a record file whose writer never closed it (a crash, a kill, a
// power loss) so that it plays what reached the disk: 0 finished, 1 nothing
// to do (a finished file, or a format that needs nothing), 2 nothing whole
// had reached the disk (the file is left empty), -1 failure.
int KvPlayRepairRecordFile(const char *path);

// A recording that a size split carries on in a further file (any writer of
// the process: stream recordings and downloads): `ended` is closed with the
// span given (microseconds), `next` is being written, `recording` is the
// path the recording was started with. Called on the writer's thread.
typedef void (*KvPlayRecordSplitCallback)(const char *recording, const char *ended, const char *next,
                                          uint64_t ended_start_us, uint64_t ended_end_us, void *user);
// Installed once at start-up; null stops the calls.
void KvPlaySetRecordSplitCallback(KvPlayRecordSplitCallback callback, void *user);

#ifdef __cplusplus
}
#endif
