#pragma once
// Records shared by the fisheye corrector, its drawing, its interaction object
// and the views that drive it. kvFISHEYE_ATTR_S is stored byte for byte by the
// player (Base64 per device and channel), so its layout is fixed, padding included.
#include <cstddef>
#include <cstdint>

// The display combination; defined with its values by the SDK wrapper header.
// Here only the type is needed, the values are the constants below.
enum kvFISHEYE_COMB_TYPE_E : int32_t;

namespace kvfish {
constexpr int32_t kCombCount = 41;     // combinations 0..40 have an attribute block
constexpr int32_t kCombNone = 41;      // no de-warping
constexpr int32_t kModelCount = 11;
constexpr int32_t kMaxSubViews = 9;
constexpr int32_t kProgramCount = 7;
constexpr int32_t kNoOverviewChn = 9;
constexpr int32_t kNoOverviewModel = 11;
constexpr int32_t kSnapPathBytes = 256;
// pi as the fisheye arithmetic uses it (single precision, slightly below pi)
constexpr float kPi = 3.1415925f;
} // namespace kvfish

enum kvFISHEYE_MOUNT_MODE_E : int32_t {
    KV_FISH_MOUNT_CEILING = 0,
    KV_FISH_MOUNT_DESKTOP = 1,
    KV_FISH_MOUNT_WALL = 2,
    KV_FISH_MOUNT_TILT = 3,
    KV_FISH_MOUNT_INVALID = 4,
};

enum kvFISHEYE_MODEL_E : int32_t {
    KV_FISH_MODEL_PTZ = 0,
    KV_FISH_MODEL_PANORAMA_180 = 1,
    KV_FISH_MODEL_PANORAMA_360 = 2,
    KV_FISH_MODEL_CYLINDER = 3,
    KV_FISH_MODEL_VR = 4,
    KV_FISH_MODEL_CIRCLE = 5,
    KV_FISH_MODEL_RANGE = 6,     // footprint band of a PTZ window
    KV_FISH_MODEL_FRAME = 7,     // sub-view frame
    KV_FISH_MODEL_RESERVED = 8,
    KV_FISH_MODEL_FLIP = 9,      // mirrored circle quad
    KV_FISH_MODEL_EXTERNAL = 10, // external-image quad
};

enum kvFISH_PROGRAM_E : int32_t {
    KV_FISH_PROG_DEWARP = 0,
    KV_FISH_PROG_RANGE_CIRCLE = 1,
    KV_FISH_PROG_RANGE_360 = 2,
    KV_FISH_PROG_RANGE_180 = 3,
    KV_FISH_PROG_FRAME = 4,
    KV_FISH_PROG_FLIP = 5,
    KV_FISH_PROG_EXTERNAL = 6,
};

// A snapshot kind passed through from the caller; not interpreted here.
enum kvFISH_SNAPSHOT_E : int32_t {
    KV_FISH_SNAP_DEFAULT = 0,
};

enum kvFISH_PTZ_CMD_E : int32_t {
    KV_FISH_PTZ_LEFT = 0,
    KV_FISH_PTZ_RIGHT = 1,
    KV_FISH_PTZ_UP = 2,
    KV_FISH_PTZ_DOWN = 3,
    KV_FISH_PTZ_UP_LEFT = 4,
    KV_FISH_PTZ_UP_RIGHT = 5,
    KV_FISH_PTZ_DOWN_LEFT = 6,
    KV_FISH_PTZ_DOWN_RIGHT = 7,
    KV_FISH_PTZ_ZOOM_IN = 8,
    KV_FISH_PTZ_ZOOM_OUT = 9,
    KV_FISH_PTZ_AUTO_SCAN = 10,
};

// Orthographic projection: left, right, bottom, top, near, far.
struct kvOrthoProjInfo_S {
    float l;
    float r;
    float b;
    float t;
    float n;
    float f;
};

struct kvFISH_ROAM_PARA_S {
    float fPan;
    float fTilt;
    float fZoom;
    uint8_t bFullScreen;  // for the VR model: request to restart the view animation
    uint8_t bCruise;
    uint8_t pad[2];
    uint8_t reserved[4];
};
static_assert(sizeof(kvFISH_ROAM_PARA_S) == 20, "roam record is 20 bytes");

struct kvFISHEYE_CHN_S {
    int32_t eModel;  // kvFISHEYE_MODEL_E
    kvFISH_ROAM_PARA_S stRoam;
    // viewport as fractions of the drawing area, origin at the bottom left
    float fX;
    float fY;
    float fW;
    float fH;
    uint8_t viewportReserved[4];  // moves with the viewport
    kvOrthoProjInfo_S stOrtho;
    float fRotate;
    uint8_t reserved[4];
};
static_assert(sizeof(kvFISHEYE_CHN_S) == 76, "sub-view record is 76 bytes");
static_assert(offsetof(kvFISHEYE_CHN_S, fX) == 24, "viewport offset");
static_assert(offsetof(kvFISHEYE_CHN_S, stOrtho) == 44, "projection offset");

struct kvFISH_MOVE_S {
    int32_t ePtzCmd;  // kvFISH_PTZ_CMD_E
    uint8_t reserved0[8];
    float fZoomStep;
    float fStep;
    uint8_t reserved1[12];
    int8_t s8CruiseChn;  // 1 + cruising sub-view; 0 none
    int8_t s8PtzChn;     // 1 + sub-view moved by the PTZ command; 0 none
    uint8_t bMouseHold;
    uint8_t pad;
};
static_assert(sizeof(kvFISH_MOVE_S) == 36, "move record is 36 bytes");
static_assert(offsetof(kvFISH_MOVE_S, s8CruiseChn) == 32, "cruise channel offset");

struct kvFISHEYE_DYNAMIC_S {
    kvFISHEYE_CHN_S stFrom;
    kvFISHEYE_CHN_S stTo;
    float fProgress;
    uint8_t bModeSwitch;
    uint8_t bActive;
    uint8_t pad[2];
};
static_assert(sizeof(kvFISHEYE_DYNAMIC_S) == 160, "animation record is 160 bytes");

struct kvFISHEYE_CHN_EVENT_S {
    char szSnapPath[kvfish::kSnapPathBytes];
    int32_t eSnapType;  // kvFISH_SNAPSHOT_E
    uint8_t bSnapReq;
    uint8_t bPreview;
    uint8_t pad[2];
};
static_assert(sizeof(kvFISHEYE_CHN_EVENT_S) == 264, "event record is 264 bytes");

struct kvFISH_TIMESTAMP_S {
    int64_t sec;
    int32_t usec;
    uint8_t pad[4];
};
static_assert(sizeof(kvFISH_TIMESTAMP_S) == 16, "time stamp is 16 bytes");

struct kvFISHEYE_ATTR_S {
    int32_t eMountMode;  // kvFISHEYE_MOUNT_MODE_E
    int32_t eCombType;   // kvFISHEYE_COMB_TYPE_E
    uint8_t u8ChnNum;
    uint8_t u8CurChn;
    uint8_t pad0[2];
    kvFISHEYE_CHN_S astChn[kvfish::kMaxSubViews];
    kvFISH_MOVE_S stMove;
    uint8_t pad1[4];
    int32_t eRangeProgram;  // kvFISH_PROGRAM_E
    uint8_t bShowRange;
    uint8_t pad2[3];
    int32_t eOverviewModel;  // 1, 2, 5, or 11 for none
    uint8_t pad3[4];
    kvFISH_TIMESTAMP_S stLastTouch;
    uint8_t bHasOverview;
    uint8_t u8SelChn;
    uint8_t u8OverviewChn;  // 9 for none
    uint8_t pad4[5];
    kvFISHEYE_DYNAMIC_S stDynamic;
    kvFISHEYE_CHN_EVENT_S astChnEvent[kvfish::kMaxSubViews];
    uint8_t reserved[32];
};
static_assert(sizeof(kvFISHEYE_ATTR_S) == 3344, "attribute block is 3344 bytes");
static_assert(offsetof(kvFISHEYE_ATTR_S, astChn) == 12, "sub-views offset");
static_assert(offsetof(kvFISHEYE_ATTR_S, stMove) == 696, "move offset");
static_assert(offsetof(kvFISHEYE_ATTR_S, eRangeProgram) == 736, "range program offset");
static_assert(offsetof(kvFISHEYE_ATTR_S, bShowRange) == 740, "show range offset");
static_assert(offsetof(kvFISHEYE_ATTR_S, eOverviewModel) == 744, "overview model offset");
static_assert(offsetof(kvFISHEYE_ATTR_S, stLastTouch) == 752, "last touch offset");
static_assert(offsetof(kvFISHEYE_ATTR_S, bHasOverview) == 768, "overview flag offset");
static_assert(offsetof(kvFISHEYE_ATTR_S, stDynamic) == 776, "animation offset");
static_assert(offsetof(kvFISHEYE_ATTR_S, astChnEvent) == 936, "events offset");

// Wall calibration overlay; the rectangle is in pixels, y from the top.
struct kvFISHEYE_INITANGLE_S {
    uint8_t bEnable;
    float fX;
    float fY;
    float fW;
    float fH;
    float fAngle;        // rotation of wall and tilt pictures, degrees
    int32_t eMountMode;
};

// Lens parameters given at initialisation; only fAngle is used.
struct kvFISH_INTRIC_PARA_S {
    float f0;
    float f1;
    float f2;
    float fAngle;
    int32_t reserved;
};

// Drawing area of the view in pixels.
struct kvFISH_RENDER_RANGE_S {
    float x;
    float y;
    float w;
    float h;
};

// Drawing surface. The view owns the context; only the framebuffer, the
// size and the window height are used here.
struct kvEGL_INFO_S {
    uint32_t framebuffer;    // read back for snapshots
    void *nativeWindow;      // not used on this platform
    void *reserved0;
    void *reserved1;
    int32_t width;
    int32_t height;
    int32_t x;
    int32_t y;
    void *display;
    void *surface;
    void *context;
};

struct kvIMAGE_S {
    int32_t ePixFormat;
    int32_t eFrameFormat;
    void *pDataAddr[3];
    uint32_t u32PhyAddr[3];
    int32_t width[3];
    int32_t height[3];
    int32_t stride[3];
    int32_t timeRef;
    void *pPrivate;
    char resvd[4];
};

struct kvFISH_OUT_INFO_S {
    int32_t imgNum;
    kvIMAGE_S stFishImgOut[kvfish::kMaxSubViews];
    uint8_t bSnap;  // read the drawn frame back into stFishImgOut[0]
    char resvd[3];
};

enum kvFISH_REQ_TYPE_E : int32_t {
    KV_FISH_REQ_PTZ = 0,
    KV_FISH_REQ_MOUSE = 1,
    KV_FISH_REQ_EVENT = 2,
};

enum kvFISH_MOUSE_EVENT_E : int32_t {
    KV_FISH_MOUSE_MOVE = 0,
    KV_FISH_MOUSE_WHEEL = 1,
    KV_FISH_MOUSE_LEFT_DOWN = 2,
    KV_FISH_MOUSE_LEFT_UP = 3,
    KV_FISH_MOUSE_LEFT_DBLCLICK = 4,
    KV_FISH_MOUSE_RIGHT_DBLCLICK = 5,
};

enum kvFISH_EVENT_E : int32_t {
    KV_FISH_EVENT_SNAPSHOT = 0,
    KV_FISH_EVENT_PREVIEW = 1,
    KV_FISH_EVENT_CHN_SELECT = 2,
};

// One request from the player to a corrector. The second and third fields of
// the three forms overlay each other (fSpeed/fX/bFlag, fZoomDir/fY/eSnapType).
struct _FISH_CONTROL_REQ_S_ {
    int32_t nChn;
    int32_t eReqType;  // kvFISH_REQ_TYPE_E
    int32_t nWinW;     // filled in by the corrector
    int32_t nWinH;
    union {
        struct {
            int32_t ePtzCmd;
            float fSpeed;    // 0.1 .. 1.0
            float fZoomDir;  // +1 zoom in, -1 zoom out
            uint8_t bStart;
        } ptz;
        struct {
            int32_t eMouseEvent;  // kvFISH_MOUSE_EVENT_E
            float fX;             // fraction of the drawing width
            float fY;             // fraction of the drawing height, from the top
            float fDelta;         // wheel factor
        } mouse;
        struct {
            int32_t eEvent;  // kvFISH_EVENT_E
            uint8_t bFlag;
            int32_t eSnapType;
            char szPath[kvfish::kSnapPathBytes];
            uint8_t u8Chn;  // answer of a channel select
        } event;
    };
};
static_assert(offsetof(_FISH_CONTROL_REQ_S_, ptz.fSpeed) == offsetof(_FISH_CONTROL_REQ_S_, mouse.fX),
              "second fields overlay");
static_assert(offsetof(_FISH_CONTROL_REQ_S_, ptz.fZoomDir) == offsetof(_FISH_CONTROL_REQ_S_, event.eSnapType),
              "third fields overlay");

// What an interaction handler receives.
struct kvFISHEYE_CTRL_INFO_S {
    float fWinW;
    float fWinH;
    float fX;      // pixels
    float fY;      // pixels, from the top
    float fDelta;  // wheel factor
    int32_t nChn;
    bool bPress;
    bool bDblClick;
    int32_t eCombType;
    kvFISHEYE_INITANGLE_S stInitAngle;
};
