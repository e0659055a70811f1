#pragma once
// kv_* interface: the wrapper as a whole.
#include <cstdint>

// Result code of the wrapper (0 success, negative failure).
typedef int32_t kv_error_code;

// Standard callback: a JSON text (valid only during the call) and the user pointer.
typedef void (*kv_status_callback)(const char *json, void *user);

// Remote tests: the number reported by the test and its JSON result.
typedef void (*kv_remote_test_callback)(unsigned int type, const char *json, void *user);

// Overlay drawing and picture callbacks of the play sessions (opaque to the GUI).
typedef void (*kv_draw_callback)(void *drawInfo, void *user);

struct kv_rect {
    float left;
    float top;
    float right;
    float bottom;
};

struct kv_color {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t alpha;
};

enum kvFISHEYE_COMB_TYPE_E : int32_t {
    KV_FISHEYE_COMB_NONE = 0,
};
