// Session-level calls on the picture, sound, local recording and drawing of a
// session's play instance. Each call takes the session handle, finds its play
// instance and hands the request to the player.
#include "base_instance.h"
#include "kv_sdk_wrapper.h"

#include "kv_wrapper_json.h"

#include "KvPlayer.h"
#include "fisheye/FishEyeTypes.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kNullSession = -5;
constexpr int kFailure = -1;
constexpr int kBadJson = -3;


void *play_of(void *ses) { return base_instance::is_live(ses) ? base_instance::from_handle(ses)->play_instance() : nullptr; }

std::string read_text(const Json::Value &v, const char *key) { return kvwrap::get_text(v, key); }

int32_t read_int(const Json::Value &v, const char *key) { return int32_t(kvwrap::get_int(v, key)); }

float read_float(const Json::Value &v, const char *key)
{
    const Json::Value &m = v[key];
    return m.isNumeric() ? m.asFloat() : 0.0f;
}

// 0 when the player answered 0, else -1.
int player_result(int r) { return r == 0 ? 0 : kFailure; }

// The common head of the calls that read a JSON request: -5, -1 or -3, else 0
// with the play instance and the parsed request.
int json_call(void *ses, const char *json, void *&play, Json::Value &req)
{
    if (!base_instance::is_live(ses))
        return kNullSession;
    play = play_of(ses);
    if (!play)
        return kFailure;
    if (!kvwrap::parse_object(json, req))
        return kBadJson;
    return 0;
}

// The common form of the calls that ask the player for an answer: -5 for a
// dead session, -1 without a play instance, else op(play).
template <class Op> int play_call(void *ses, Op op)
{
    if (!base_instance::is_live(ses))
        return kNullSession;
    void *play = play_of(ses);
    return play ? op(play) : kFailure;
}

// The common form of the drawing calls: -5 for a dead session, else 0 after
// op(play) when the session has a play instance.
template <class Op> int draw_call(void *ses, Op op)
{
    if (!base_instance::is_live(ses))
        return kNullSession;
    if (void *play = play_of(ses))
        op(play);
    return 0;
}

struct NamedCode {
    const char *name;
    int32_t code;
};

const NamedCode kProportions[] = {
    {"full window", 0},
    {"picture proportion", 1},
    {"4:3 proportion", 2},
    {"16:9 proportion", 3},
};

const NamedCode kMouseEvents[] = {
    {"mouse move", 0},
    {"mouse wheel", 1},
    {"mouse lbutton down", 2},
    {"mouse lbutton up", 3},
    {"mouse lbutton dbclick", 4},
    {"mouse rbutton dbclick", 5},
};

const NamedCode kFisheyePtzOperations[] = {
    {"left", 0},     {"right", 1},      {"up", 2},          {"down", 3},      {"up left", 4},   {"up right", 5},
    {"down left", 6}, {"down right", 7}, {"zoom in", 8},     {"zoom out", 9},  {"auto scan", 10},
};

template <size_t N> bool find_code(const NamedCode (&table)[N], const std::string &name, int32_t &code)
{
    for (const NamedCode &e : table) {
        if (name == e.name) {
            code = e.code;
            return true;
        }
    }
    return false;
}

constexpr int32_t kFisheyeZoomIn = 8;
constexpr int32_t kFisheyeZoomOut = 9;
constexpr float kFisheyeSpeedScale = 10.0f;

// The fisheye control calls: the command named by the request's key (-3 when
// the table does not know it), the rest of the request filled by fill.
template <size_t N, class Fill>
int fisheye_control(void *ses, const char *json, const NamedCode (&commands)[N], const char *key, Fill fill)
{
    void *play = nullptr;
    Json::Value req;
    if (int r = json_call(ses, json, play, req))
        return r;
    int32_t command = 0;
    if (!find_code(commands, read_text(req, key), command))
        return kBadJson;
    _FISH_CONTROL_REQ_S_ q;
    std::memset(&q, 0, sizeof q);
    fill(q, req, command);
    KvPlayFishControl(play, &q);
    return 0;
}

int stream_info(void *ses, char *buffer, int length, int (*query)(KvPlayHandle, KvPlayFrameInfo *))
{
    if (!base_instance::is_live(ses))
        return kNullSession;
    void *play = play_of(ses);
    if (!play || !buffer || length <= 0)
        return kFailure;
    KvPlayFrameInfo info{};
    query(play, &info);
    std::memset(buffer, 0, size_t(length));
    // snprintf never writes past length; a short buffer gets the text cut.
    std::snprintf(buffer, size_t(length), "{\"frame rate\": %d, \"bit rate\": %d}", info.frames_per_second,
                  info.bits_per_second);
    return 0;
}

} // namespace

extern "C" {

int kv_switch_stream_type(void *ses, const char *json)
{
    if (!base_instance::is_live(ses))
        return kNullSession;
    return base_instance::from_handle(ses)->switch_stream_type(json);
}

int kv_set_play_mode(void *ses, const char *json)
{
    if (!base_instance::is_live(ses))
        return kNullSession;
    return base_instance::from_handle(ses)->set_play_mode(json);
}

int kv_request_more_frame(void *ses)
{
    if (!base_instance::is_live(ses))
        return kNullSession;
    return base_instance::from_handle(ses)->request_more_frame();
}

int kv_open_sound(void *ses)
{
    return play_call(ses, [&](void *play) { return player_result(KvPlayOpenSound(play)); });
}

int kv_close_sound(void *ses)
{
    return play_call(ses, [&](void *play) { return player_result(KvPlayCloseSound(play)); });
}

int kv_set_volume(void *ses, int volume)
{
    return play_call(ses, [&](void *play) { return player_result(KvPlaySetPlayVolume_s(play, volume)); });
}

int kv_get_volume(void *ses)
{
    return play_call(ses, [&](void *play) { return KvPlayGetPlayVolume_s(play); });
}

int kv_set_mute_on(void *ses)
{
    return play_call(ses, [&](void *play) { return player_result(KvPlaySetMute_s(play, true)); });
}

int kv_set_mute_off(void *ses)
{
    return play_call(ses, [&](void *play) { return player_result(KvPlaySetMute_s(play, false)); });
}

int kv_start_record(void *ses, const char *json)
{
    void *play = nullptr;
    Json::Value req;
    if (int r = json_call(ses, json, play, req))
        return r;
    const std::string file = read_text(req, "file name");
    const std::string picture = read_text(req, "picture name");
    const std::string password = read_text(req, "password");
    KvFILE_INFO_EX info{};
    info.path = file.c_str();
    info.picture_path = picture.c_str();
    info.max_file_mib = read_int(req, "max single file size");
    info.backup_info = nullptr;
    info.password = password.empty() ? nullptr : password.c_str();
    return player_result(KvPlayStartlocalrecordFileEx(play, &info));
}

int kv_stop_record(void *ses)
{
    return play_call(ses, [](void *play) {
        uint64_t begin = 0;
        uint64_t end = 0;
        return player_result(KvPlayStoplocalrecord(play, &begin, &end));
    });
}

int kv_stop_record_ex(void *ses, record_ex_param *param)
{
    return play_call(ses, [&](void *play) {
        uint64_t begin = 0;
        uint64_t end = 0;
        return player_result(KvPlayStoplocalrecord(play, param ? &param->begin : &begin, param ? &param->end : &end));
    });
}

int kv_manual_switch_record(void *ses, const char *json)
{
    void *play = nullptr;
    Json::Value req;
    if (int r = json_call(ses, json, play, req))
        return r;
    const std::string file = read_text(req, "file name");
    const std::string password = read_text(req, "password");
    _SwitchRecordFileParam_ p{};
    p.path = file.c_str();
    p.value = 0;
    p.password = password.empty() ? nullptr : password.c_str();
    return player_result(KvPlaySwitchRecordFileV1(play, &p));
}

int kv_capture_picture(void *ses, const char *json)
{
    void *play = nullptr;
    Json::Value req;
    if (int r = json_call(ses, json, play, req))
        return r;
    const std::string picture = read_text(req, "picture name");
    return player_result(KvPlayCapturePicture(play, picture.c_str()));
}

int kv_capture_picture_to_buf(void *ses, capture_picture_buf_param *param)
{
    if (!base_instance::is_live(ses))
        return kNullSession;
    void *play = play_of(ses);
    if (!play || !param)
        return kFailure;
    return player_result(KvPlayCapturePictureToBuf(play, param->callback, param->user, param->format));
}

int kv_set_video_proportion(void *ses, const char *json)
{
    void *play = nullptr;
    Json::Value req;
    if (int r = json_call(ses, json, play, req))
        return r;
    int32_t code = 0;
    find_code(kProportions, read_text(req, "proportion"), code);
    KvPlayRenderActualProportion(play, code);
    return 0;
}

int kv_set_fishsye_mode(void *ses, kvFISHEYE_COMB_TYPE_E mode)
{
    return play_call(ses, [&](void *play) {
        KvPlayFishSetMode(play, int(mode));
        return 0;
    });
}

int kv_fisheye_mouse_control(void *ses, const char *json)
{
    return fisheye_control(ses, json, kMouseEvents, "mouse flag",
                           [](_FISH_CONTROL_REQ_S_ &q, const Json::Value &req, int32_t command) {
                               q.eReqType = KV_FISH_REQ_MOUSE;
                               q.mouse.eMouseEvent = command;
                               q.mouse.fX = read_float(req, "mouse x");
                               q.mouse.fY = read_float(req, "mouse y");
                               q.mouse.fDelta = read_float(req, "mouse delta");
                           });
}

int kv_fisheye_ptz_control(void *ses, const char *json)
{
    return fisheye_control(ses, json, kFisheyePtzOperations, "operation",
                           [](_FISH_CONTROL_REQ_S_ &q, const Json::Value &req, int32_t command) {
                               q.eReqType = KV_FISH_REQ_PTZ;
                               q.ptz.ePtzCmd = command;
                               q.ptz.fSpeed = float(read_int(req, "speed")) / kFisheyeSpeedScale;
                               q.ptz.fZoomDir = command == kFisheyeZoomIn    ? 1.0f
                                                : command == kFisheyeZoomOut ? -1.0f
                                                                             : 0.0f;
                               q.ptz.bStart = read_text(req, "flag") == "start" ? 1 : 0;
                           });
}

int kv_window_in_zoom_status(void *ses)
{
    void *play = play_of(ses);
    return play ? KvPlayWindowInZoomStatus(play) : 0;
}

int kv_set_color(void *ses, const kv_color *color)
{
    return draw_call(ses, [&](void *play) { KvPlaySetColor(play, color); });
}

int kv_draw_line(void *ses, const kv_rect *rect, int lineWidth)
{
    return draw_call(ses, [&](void *play) { KvPlayDrawLine(play, rect, lineWidth); });
}

int kv_draw_rect(void *ses, const kv_rect *rect, int lineWidth)
{
    return draw_call(ses, [&](void *play) { KvPlayDrawRect(play, rect, lineWidth); });
}

int kv_draw_solid_rect(void *ses, const kv_rect *rect, int lineWidth, float alpha)
{
    return draw_call(ses, [&](void *play) { KvPlayDrawSolidRect(play, rect, lineWidth, alpha); });
}

int kv_draw_hollow_circle(void *ses, const kv_rect *rect, int lineWidth)
{
    return draw_call(ses, [&](void *play) { KvPlayDrawHollowCircle(play, rect, lineWidth); });
}

int kv_draw_text(void *ses, const char *text, const kv_rect *rect)
{
    return draw_call(ses, [&](void *play) { KvPlayDrawText(play, text, rect); });
}

int kv_upload_picture_from_memory(void *ses, const char *bytes, int length)
{
    void *play = play_of(ses);
    if (!play)
        return 0;
    const int id = KvPlayUploadPictureFromMemory(play, bytes, length);
    return id > 0 ? id : 0;
}

int kv_delete_picture(void *ses, int picture)
{
    return draw_call(ses, [&](void *play) { KvPlayDeletePicture(play, picture); });
}

int kv_set_picture(void *ses, kv_draw_picture_callback cb, void *user)
{
    return draw_call(ses, [&](void *play) {
        KvPlayRegisterSdkwrapperDrawCallback(play, reinterpret_cast<void (*)(SDKWRAPPER_DRAW_INFO *, void *)>(cb),
                                             user);
    });
}

int kv_draw_picture(void *ses, int picture, const kv_rect *rect, float alpha)
{
    return draw_call(ses, [&](void *play) { KvPlayDrawPicture(play, picture, rect, alpha); });
}

int kv_get_frame_width_and_height(void *ses, int *width, int *height)
{
    return draw_call(ses, [&](void *play) { KvPlayGetPlayPicSize(play, width, height); });
}

int kv_adjust_render_frame_rect(void *ses, const kv_rect *rect)
{
    if (!base_instance::is_live(ses))
        return kNullSession;
    void *play = play_of(ses);
    if (!play || !rect)
        return 0;
    int width = 0;
    int height = 0;
    KvPlayGetPlayPicSize(play, &width, &height);
    if (width == 0 || height == 0)
        return 0;
    const float w = float(width);
    const float h = float(height);
    KvPlayAdjustViewArea(play, int(rect->left * w), int(rect->right * w), int(rect->top * h),
                         int(rect->bottom * h));
    return 0;
}

int kv_get_stream_info(void *ses, char *buffer, int length)
{
    return stream_info(ses, buffer, length, &KvPlayGetFrameInfo);
}

int kv_get_net_stream_info(void *ses, char *buffer, int length)
{
    return stream_info(ses, buffer, length, &KvPlayGetNetFrameInfo);
}

int kv_play_lost(void *ses, const char *)
{
    return draw_call(ses, [](void *play) {
        _LostPlayParam_ p{};
        KvPlayLostPlay(play, &p);
    });
}

int kv_play_reset(void *ses, const char *)
{
    return draw_call(ses, [](void *play) {
        _ResetPlayParam_ p{};
        KvPlayResetPlay(play, &p);
    });
}

} // extern "C"
