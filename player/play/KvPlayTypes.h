#pragma once
// Records that travel through the player: the compressed frame (head plus
// payload), the decoded frame and the picture waiting for rendering, and the
// parameter records of the KvPlay* calls.
#include "record/KvFrameHead.h"

#include <cstdint>

// A compressed frame: the 40-byte head immediately followed by FrameSize bytes.
struct __Kv_FRAME_S__ {
    KvFrameHead head;
    uint8_t *payload() { return reinterpret_cast<uint8_t *>(this) + sizeof(KvFrameHead); }
    const uint8_t *payload() const { return reinterpret_cast<const uint8_t *>(this) + sizeof(KvFrameHead); }
};
static_assert(sizeof(__Kv_FRAME_S__) == 40, "frame record starts with its 40-byte head");

#pragma pack(push, 1)
struct __Kv_DEC_FRAME_S__ {
    uint8_t *PlaneY;
    uint8_t *PlaneU;
    uint8_t *PlaneV;
    void *HwFrame;
    uint32_t Width;
    uint32_t Height;
    uint32_t StrideY;
    uint32_t StrideUV;
    uint8_t PixelFormat;
    uint8_t reserved1;
    uint8_t Channel;
    uint8_t DecoderRenewed;
    uint8_t reserved2;
    uint8_t NoOutput;
    uint8_t reserved3[2];
};

// One decoded picture: head copy, decoded record, then its own I420 pixels.
struct __Kv_PICTURE_S__ {
    KvFrameHead head;
    __Kv_DEC_FRAME_S__ dec;
};
#pragma pack(pop)
static_assert(sizeof(__Kv_DEC_FRAME_S__) == 56, "decoded frame record is 56 bytes");
static_assert(sizeof(__Kv_PICTURE_S__) == 96, "picture pixels start at byte 96");

namespace kvplay {
constexpr char kFrameTag[4] = {'K', 'v', 'F', 'm'};
constexpr int kStandardTailBytes = 64;            // zeroed bytes behind every standard-form payload
constexpr uint32_t kMaxFrameSize = 1u << 24;      // larger frames are ignored at intake
constexpr uint32_t kMaxPictureDimension = 16384;  // widest or tallest picture accepted
constexpr uint64_t kMaxPicturePixels = 8192ull * 8192ull;
constexpr int kPictureHeadBytes = 96;
constexpr int kPictureBlockExtra = 104;

inline bool isVideoType(uint8_t t) { return t == 'I' || t == 'P' || t == 'V'; }

// Bytes of an I420 picture block for the size, computed in 64 bits; 0 when the
// size is empty or beyond the caps (sizes come from frame heads and streams).
uint64_t pictureBlockBytes(uint64_t width, uint64_t height);
// Points the record's planes at packed I420 pixels right behind it (a block of
// pictureBlockBytes), sets size and strides; the other fields stay as they are.
void layOutPlanes(__Kv_PICTURE_S__ *picture, uint32_t width, uint32_t height);
// A new picture block for the size with the plane pointers laid out, or null.
__Kv_PICTURE_S__ *allocPicture(uint32_t width, uint32_t height);
void freePicture(__Kv_PICTURE_S__ *picture);
} // namespace kvplay

// Parameter records of the C interface (members in the order callers fill them).
typedef void (*KvPlayMessageCallback)(unsigned int code, void *user);

struct _SetPlayWndParam_ {
    uint32_t reserved0;
    uint8_t no_hardware_decode;
    const char *device_key;
    uint32_t channel;
    const char *stream_key;  // Base64 of the cloud key information
    uint8_t reserved[64];
};

struct _SetCallbackMessageV1Param_ {
    void (*frame_info)(const char *text, void *user);
    void *user;
    uint8_t reserved[64];
};

struct _ManyCallbacksParam_ {
    void *user;
    // Replaces the decoder: fills the picture block; 0 success.
    int (*video_decode)(__Kv_FRAME_S__ *frame, __Kv_PICTURE_S__ *block, void *user, void *wrapper);
    // Takes a picture instead of the renderer: 0 shown, 1 kept by the hook
    // (released later with KvPlayFreeFrame), else failure. Read the planes by
    // their strides: a picture may share the decoder's frame, whose rows are padded.
    int (*video_render)(__Kv_PICTURE_S__ *picture, void *user, bool owned);
    // Decodes one audio packet: input frame (head + code bytes), output block
    // (head, decoded length at byte 44, PCM from byte 48); 0 success.
    int (*audio_decode)(void *in, void *out, void *user, void *object);
    // Receives decoded PCM (head, length at byte 44, PCM from byte 48): 0 consumed, 1 play it.
    int (*audio_decoded)(void *block, void *user, int size, void *object);
    uint8_t reserved[64];
};

struct _LostPlayParam_ { uint8_t reserved[16]; };
struct _ResetPlayParam_ { uint8_t reserved[16]; };

struct AudioTalkConfig_Ex {
    int32_t sample_rate;
    int32_t bits_per_sample;
    int32_t codec;
    int32_t fourth;
    int32_t fifth;
    int32_t external_capture;
    int32_t talk_mode;
    int32_t talk_option;
};

struct KvPlayStartDualTalkParam {
    int32_t values[4];
};

struct KvFILE_INFO {
    void *reserved0;
    const char *path;
    const char *picture_path;
    uint8_t reserved[32];
    uint32_t record_at_decode;
};

struct KvFILE_INFO_EX {
    const char *path;
    const char *picture_path;
    int32_t max_file_mib;
    const void *backup_info;  // 512 bytes
    const char *password;
    uint8_t reserved[64];
};

struct _SwitchRecordFileParam_ {
    const char *path;
    uint32_t value;
    const char *password;
    uint8_t reserved[64];
};

// Statistics of GetFrameInfo / GetNetFrameInfo.
struct KvPlayFrameInfo {
    int32_t frames_per_second;
    int32_t bits_per_second;
    int32_t width;
    int32_t height;
    int32_t encode_type;
    int32_t v_frame;
};

// Records of Parts not built on this platform yet; passed through as opaque.
// One file of a local playback list.
struct PlayFileListInfoV1 {
    char path[1024];
    uint64_t start_time;
    uint64_t end_time;
    uint64_t value1;
    uint64_t value2;
    char password[64];
    int32_t open_mode;
    uint8_t reserved[236];
};

// Entry of the text form of a list (KvPlayOpenPlayFileListEx).
struct PlayFileListTextEntry {
    char path[280];
    uint64_t start_time;
    uint64_t end_time;
};

struct KvPlayNewOpenPlayFileListExParamEntry {
    char path[264];
    uint64_t start_time;
    uint64_t end_time;
    uint64_t value1;
    uint64_t value2;
    uint8_t unread[320];
};

struct KvPlayNewOpenPlayFileListExParam {
    const KvPlayNewOpenPlayFileListExParamEntry *entries;
    uint32_t count;
};

struct KvPlayNewOpenPlayFileListExParamV1 {
    const PlayFileListInfoV1 *entries;
    uint32_t count;
    uint32_t open_option;
};

struct _SetCurPlayedTimeV1Param_ {
    uint64_t time;
    uint32_t index;  // 0xFFFFFFFF: none
};

struct KvPlayGetFileInfoParam {
    char path[256];
    uint64_t start_time;
    uint64_t end_time;
    uint32_t unused;
    int32_t channel;
    uint64_t values[12];
    int32_t open_option;
};
// One on-screen text: font, size, colour, rectangle in view pixels and the text.
struct __osd_info_t {
    char font[24];
    int32_t font_size;
    int32_t unused;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t unused2;
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    char text[128];
};
static_assert(sizeof(__osd_info_t) == 180, "on-screen text record is 180 bytes");
struct _CapturePictureParamEx_;
// Source record file and the picture to write of its first moment.
struct KvFILE_INFOEx {
    const char *source_path;
    const char *picture_path;
};
struct _FISH_CONTROL_REQ_S_;
struct kv_color;
struct kv_rect;
struct SDKWRAPPER_DRAW_INFO;
// A picture handed to the picture callback as a BMP image (valid during the call).
struct PICTURE_RENDER_INFO {
    const uint8_t *bmp;
    int32_t size;
    uint64_t time;
    uint8_t reserved[64];
};
struct PictureCallbackParam {
    void (*callback)(PICTURE_RENDER_INFO *info, void *user);
    void *user;
    const void *placeholder;  // BMP file image shown before the first picture, or null
    int32_t placeholder_size;
};
// The zoom callback and its user pointer, kept for the renderer.
struct KvPlayZoomCallbackParam {
    void *callback;
    void *user;
    uint8_t reserved[64];
};
struct _PlaySurfaceChangedParam_;
// KvPlayRegisterPlayInfo: three texts and a number kept for the host, and the hardware-render flag.
struct KvPlayRegisterPlayInfoParam {
    const char *text1;
    const char *text2;
    const char *text3;
    int32_t value;
    uint8_t hardware_render;
    uint8_t reserved[63];
};
// KvPlayInitMoreInfo: the folder of the player's cache files.
struct KvPlayInitMoreInfoParam {
    const char *cache_folder;
    uint8_t reserved[64];
};
struct CreateRecordFileParam {
    const char *cloud_ki_base64;
    uint8_t reserved[64];
};
