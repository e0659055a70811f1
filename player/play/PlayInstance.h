#pragma once
// Base of every play instance: one table of operations that the KvPlay* calls
// forward to; an operation a kind does not implement answers -1 (or 0 for the
// played time and the few noted below).
#include "KvPlayTypes.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

typedef void (*KvPlayCaptureBufCallback)(unsigned char *, unsigned int, int, void *);
typedef void (*KvPlayDrawCallback)(void *, unsigned int, unsigned int, void *, unsigned int, unsigned int);
typedef int (*KvPlayBeforeRenderCallback)(void *, void *);
typedef void (*KvPlayCapturePictureCallback)(void *, int, uint64_t, void *);
typedef void (*KvPlayConvertCallback)(int, void *);
typedef void (*KvPlaySdkwrapperDrawCallback)(SDKWRAPPER_DRAW_INFO *, void *);
typedef void (*KvPlayAudioDbCallback)(int, int, void *);
typedef void (*KvPlayDualCallback)(int, const char *, void *);

class CPlayInstance {
public:
    CPlayInstance() = default;
    virtual ~CPlayInstance() = default;
    CPlayInstance(const CPlayInstance &) = delete;
    CPlayInstance &operator=(const CPlayInstance &) = delete;

    int kind() const { return m_kind; }

    virtual int SetNetPlayBufNum(int) { return -1; }
    virtual int SetPlayWnd(void *) { return -1; }
    virtual int StartPlay() { return -1; }
    virtual int StopPlay() { return -1; }
    virtual int InputNetFrame(__Kv_FRAME_S__ *, int) { return -1; }
    virtual int SetCushionRange(signed char, int) { return -1; }
    virtual int SetCallbackMessage(void *, unsigned int, void *) { return -1; }
    virtual int SetCallbackMessageEx(KvPlayMessageCallback, void *) { return -1; }
    virtual int SetCallbackMessageV1(const _SetCallbackMessageV1Param_ *) { return -1; }
    virtual int SetCrossDayCallbackMessageEx(KvPlayMessageCallback, void *) { return -1; }
    virtual int SetPlayMode(int, int) { return -1; }
    virtual int GetPlayMode() { return -1; }
    virtual int GetPlayPicSize(int *, int *) { return -1; }
    virtual int CapturePicture(const char *) { return -1; }
    virtual int CapturePictureBuf(KvPlayCaptureBufCallback, void *, int) { return -1; }
    virtual int CapturePictureEx(const _CapturePictureParamEx_ *) { return -1; }
    virtual uint64_t GetCurPlayedTime() { return 0; }
    virtual int SetCurPlayedTime(uint64_t) { return -1; }
    virtual int SetCurPlayedTimeEx(uint64_t) { return -1; }
    virtual int SetCurPlayedTimeV1(const _SetCurPlayedTimeV1Param_ *) { return -1; }
    virtual int OpenSound() { return -1; }
    virtual int CloseSound() { return -1; }
    virtual int SetVolume_s(int) { return -1; }
    virtual int GetVolume_s() { return -1; }
    virtual int SetMute_s(bool) { return -1; }
    virtual int GetMute_s() { return -1; }
    virtual int OpenPlayFile(const char *, const char *, int) { return -1; }
    virtual int OpenPlayFileList(const char *, unsigned long) { return -1; }
    virtual int OpenPlayFileList(const KvPlayNewOpenPlayFileListExParam *) { return -1; }
    virtual int OpenPlayFileList(const KvPlayNewOpenPlayFileListExParamV1 *) { return -1; }
    virtual int ClosePlayFile() { return -1; }
    virtual int GetPlayFileTimeRange(uint64_t &, uint64_t &) { return -1; }
    virtual int StartDualTalk(AudioTalkConfig_Ex *) { return -1; }
    virtual int StopDualTalk() { return -1; }
    virtual int RegisterSetDualCallback(KvPlayDualCallback, void *) { return -1; }
    virtual int SendDualTalkData(const char *, int) { return -1; }
    virtual int AddSyncPlayInstance(unsigned long) { return -1; }
    virtual int DelSyncPlayInstance(unsigned long) { return -1; }
    virtual int SetOsdString(int, const __osd_info_t &) { return -1; }
    virtual int RemoveOsdstring(int) { return -1; }
    virtual int GetAllOsdstring(__osd_info_t *, bool *) { return -1; }
    virtual int RegisterDrawFun(KvPlayDrawCallback, void *, void *) { return -1; }
    virtual int AdjustViewArea(int, int, int, int) { return -1; }
    virtual int RenderActualProportion(int) { return -1; }
    virtual int StartlocalrecordFile(KvFILE_INFO *) { return -1; }
    virtual int StartlocalrecordFileEx(KvFILE_INFO_EX *) { return -1; }
    virtual int CreatePicbylocalFile(KvFILE_INFOEx *) { return -1; }
    virtual int StopLocalRecord(uint64_t &, uint64_t &) { return -1; }
    virtual int SwitchRecordFile(const _SwitchRecordFileParam_ *) { return -1; }
    virtual int GetPosImage(void *, void *) { return -1; }
    virtual int PlayConvertFileStart(const char *, const char *, void *, KvPlayConvertCallback) { return -1; }
    virtual int PlayConvertFileStop() { return -1; }
    virtual int SetCapturePictureCallback(KvPlayCapturePictureCallback, void *, int) { return -1; }
    virtual int GetFrameRate() { return -1; }
    virtual int GetBitRate() { return -1; }
    virtual int FishSetMode(int) { return -1; }
    virtual int FishControl(_FISH_CONTROL_REQ_S_ *) { return -1; }
    virtual int ClearFrameBuffer() { return -1; }
    virtual int ClearTime() { return -1; }
    virtual int ClearFlag(int) { return -1; }
    virtual int RegisterBeforeRenderCallback(KvPlayBeforeRenderCallback, void *) { return -1; }
    virtual int WindowInZoomStatus() { return 0; }
    virtual int GetKeyFrameCount() { return 0; }
    virtual int SeekByKeyFrameIndex(int) { return -1; }
    virtual int RegisterSdkwrapperDrawCallback(KvPlaySdkwrapperDrawCallback, void *) { return -1; }
    virtual int UploadPictureFromMemory(const char *, int) { return -1; }
    virtual int DeletePicture(int) { return -1; }
    virtual int SetColor(const kv_color *) { return -1; }
    virtual int DrawLine(const kv_rect *, int) { return -1; }
    virtual int DrawRect(const kv_rect *, int) { return -1; }
    virtual int DrawSolidRect(const kv_rect *, int, float) { return -1; }
    virtual int DrawHollowCircle(const kv_rect *, int) { return -1; }
    virtual int DrawText(const char *, const kv_rect *) { return -1; }
    virtual int DrawPicture(int, const kv_rect *, float) { return -1; }
    virtual int RegisterPictureCallback(const PictureCallbackParam *) { return -1; }
    virtual int SetZoomCallback(const KvPlayZoomCallbackParam *) { return -1; }
    virtual int RegisterSetAudioDbCallback(KvPlayAudioDbCallback, void *) { return -1; }
    virtual int GetFrameInfo(KvPlayFrameInfo *) { return -1; }
    virtual int GetNetFrameInfo(KvPlayFrameInfo *) { return -1; }
    virtual int RegisterManyCallbacks(const _ManyCallbacksParam_ *) { return -1; }
    virtual int SetPlayWndEx(void *, const _SetPlayWndParam_ *) { return -1; }
    virtual int GetNetPlayBufNum() { return -1; }
    virtual void NotifyScreenChange() {}
    virtual int LostPlay(const _LostPlayParam_ *) { return -1; }
    virtual int ResetPlay(const _ResetPlayParam_ *) { return -1; }
    // The recordings a recorder's stream plays: count (begin, end) pairs in
    // microseconds of the frames' clock.
    virtual int SetRecordingSpans(const uint64_t *, int) { return -1; }
    virtual int SurfaceChange(const _PlaySurfaceChangedParam_ *) { return -1; }
    virtual int SetScaleSize(int) { return -1; }
    virtual int VideoMouseEvent(float, float, float, int) { return -1; }

protected:
    int m_kind = -1;
};

namespace kvplay {
// Fisheye attributes of one window and channel, kept byte for byte.
constexpr size_t kFisheyeAttrBytes = 3344;
constexpr uint32_t kFisheyeCombinationOff = 41;  // combination that turns de-warping off
using FisheyeAttrBytes = std::array<uint8_t, kFisheyeAttrBytes>;

// The player's process-wide settings.
struct global_config {
    int render_kind = 0;
    std::string info[3];
    int info_value = 1;
    bool hardware_render = false;
    bool platform_flag = false;
    std::string cache_folder;
    std::mutex mutex;
    static global_config &instance();

    // Fisheye attributes per "<key>_<channel>", persisted in the cache folder's
    // "fisheye_param.txt"; found is false for unknown entries and for a stored
    // combination that turns de-warping off.
    FisheyeAttrBytes get_fisheye_param(bool &found, const std::string &key, unsigned int channel);
    // False when the file could not take the attributes (they are held for
    // this run, and the file keeps the ones stored before): the listener of
    // set_store_failed_listener hears of it, with the file and errno.
    bool set_fisheye_param(const std::string &key, unsigned int channel, const FisheyeAttrBytes &attrs);
    using StoreFailed = void (*)(const char *file, int error, void *user);
    void set_store_failed_listener(StoreFailed listener, void *user);
    // Forgets the loaded file and the cached entries (the next lookup reads the file again).
    void reset_fisheye_cache();
    // What KvPlayInitMoreInfo stored, read under the settings mutex.
    std::string cacheFolder();

private:
    std::string fisheyeFile() const;
    std::map<std::string, FisheyeAttrBytes> m_fisheye;
    std::map<std::string, std::string> m_fisheyeDoc;  // entry name -> Base64 text, as in the file
    StoreFailed m_storeFailed = nullptr;
    void *m_storeFailedUser = nullptr;
};
} // namespace kvplay
