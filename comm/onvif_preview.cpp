/*
 * Runs a live view by joining two parties reached through onvif_gui_calls: the adapter, which
 * delivers the camera's stream, and the player, which decodes and draws it. start builds the play
 * instance, opens s_live_gate and then asks for the stream; from there frames go through
 * data_callback into the player and status codes through status_callback to the GUI as JSON. The
 * remaining methods act on that play instance and refuse or do nothing without one. stop takes
 * everything down in the reverse direction, gate first. The snapshot class at the end needs no
 * session, only a device handle.
 */
#include "onvif_preview.h"

#include "onvif_callback_gate.h"
#include "onvif_gui_calls.h"

#include "KvTextCut.h"
#include "kv_wrapper_json.h"

#include <json/json.h>

#include <QDebug>

#include <cstring>

namespace {

constexpr unsigned kPlayKindNetStream = 2;
constexpr signed char kCushionLow = 1;
constexpr int kCushionHigh = 200;
constexpr int kClearFlagStreamSwitch = 1;
// A picture path longer than the capture record's 259 bytes.
constexpr int kCapturePathTooLong = -22;
constexpr uint64_t kCaptureRequestValue = 8;

// Live sessions that the adapter's stream callbacks may reach: the running
// sessions' play instances and GUI callbacks are read under the gate's lock,
// and stopping a session waits for the callbacks that passed.
onvif_callback_gate s_live_gate;

} // namespace

uint8_t onvif_preview::stream_type_of(const std::string &text)
{
    if (text == "sub stream")
        return 1;
    if (text == "mobile stream")
        return 2;
    return 0;
}

const char *onvif_preview::status_text(uint32_t code)
{
    switch (code) {
    case 201: return "start open stream";
    case 202: return "open stream success";
    case 203: return "open stream failed";
    case 204: return "preivew closed";
    case 208: return "max preivew number";
    case 209: return "network frame arrieved";
    case 306: return "device playback";
    case 308: return "not enough bandwidth";
    case 309: return "no authority";
    case 323: return "preview active failed";
    // The camera refused the stream's credentials: the window says so
    // instead of waiting for a picture that never comes.
    case 104: return "no authority";
    // Codes without a text are dropped by status_callback before it asks the gate.
    default: return nullptr;
    }
}

onvif_preview::onvif_preview(void *owner, void *deviceHandle) : onvif_base_instance(owner), device_(deviceHandle) {}

onvif_preview::~onvif_preview()
{
    // Must run before the members go, since the adapter holds this object's address as its
    // callback user. After an earlier stop it finds no stream and no play instance and releases
    // nothing twice.
    stop();
}

void onvif_preview::data_callback(const char *frame, uint32_t length, void *user)
{
    KvPlayHandle play = nullptr;
    // The handle is copied under the gate's lock, but the player is fed outside it. The pass
    // object lives to the end of the function, which keeps stop from destroying the play instance
    // during play_input.
    onvif_callback_gate::pass pass(s_live_gate, user, [user, &play] {
        auto *self = static_cast<onvif_preview *>(user);
        play = self->play_;
        return self->running_.load() && play != nullptr;
    });
    if (pass.ok())
        onvif_gui_calls::current().play_input(play, frame, int(length));
}

void onvif_preview::status_callback(uint32_t code, void *user)
{
    const char *text = status_text(code);
    if (!text)
        return;
    kv_status_callback cb = nullptr;
    void *guiUser = nullptr;
    onvif_callback_gate::pass pass(s_live_gate, user, [user, &cb, &guiUser] {
        auto *self = static_cast<onvif_preview *>(user);
        cb = self->gui_status_;
        guiUser = self->gui_user_;
        // A null user pointer silences the reports just as a null callback does.
        return self->running_.load() && cb && guiUser;
    });
    if (!pass.ok())
        return;
    Json::Value status(Json::objectValue);
    status["status"] = text;
    // The text is a temporary that ends with this call, so the GUI's callback must copy what it
    // wants to keep.
    cb(kvwrap::write_styled(status).c_str(), guiUser);
}

int onvif_preview::start(const _preview_param_ *param)
{
    // The previous session ends even if the new request then fails with -3, and the play instance
    // created below never replaces one still held.
    stop();
    Json::Value req;
    if (!param || !kvwrap::parse_object(param->json, req))
        return -3;
    onvif_gui_calls &calls = onvif_gui_calls::current();
    KvPlayHandle play = calls.play_create(kPlayKindNetStream);
    // Without a play instance the stream is still requested; data_callback then drops the frames
    // and the GUI gets no status texts.
    if (play) {
        if (param->window)
            calls.play_set_window(play, param->window);
        calls.play_set_cushion(play, kCushionLow, kCushionHigh);
        if (param->draw_callback)
            calls.play_register_draw(play, reinterpret_cast<void (*)(SDKWRAPPER_DRAW_INFO *, void *)>(param->draw_callback),
                                     param->user);
        PictureCallbackParam picture{};
        picture.callback = reinterpret_cast<void (*)(PICTURE_RENDER_INFO *, void *)>(param->picture_callback);
        picture.user = param->user;
        picture.placeholder = param->picture_bytes;
        picture.placeholder_size = param->picture_length;
        calls.play_register_picture(play, &picture);
        // The player runs before the stream is requested, so it is ready for the first frame.
        calls.play_start(play);
    }

    // Kept as a member because switch_stream_type starts the next stream from the same record and
    // changes only its stream type.
    std::memset(&param_, 0, sizeof param_);
    param_.channel = uint32_t(kvwrap::get_int(req, "channel"));
    param_.stream_type = stream_type_of(kvwrap::get_text(req, "stream type"));
    param_.auto_reconnect = kvwrap::get_bool(req, "auto connect") ? 1 : 0;
    param_.data_callback = &onvif_preview::data_callback;
    param_.user = this;
    param_.status_callback = &onvif_preview::status_callback;

    // Reachable before the stream starts: its first reports may come before
    // the adapter's call returns. Callbacks pass only while running.
    s_live_gate.open(this, [this, play, param] {
        play_ = play;
        owner_play_ = play;
        gui_status_ = play ? param->status_callback : nullptr;
        gui_user_ = play ? param->user : nullptr;
        running_ = true;
    });
    const int stream = calls.start_preview(device_, &param_);
    // The result settles what was assumed when the gate opened. With 0 the callbacks are shut out
    // again, while the play instance stays until the next start, stop or destruction.
    s_live_gate.locked([this, stream] {
        stream_ = stream;
        running_ = stream != 0;
    });
    return stream ? 0 : -1;
}

int onvif_preview::stop()
{
    // Closed first: once it returns no stream callback uses this session.
    s_live_gate.close(this, [this] { running_ = false; });
    onvif_gui_calls &calls = onvif_gui_calls::current();
    // The stream ends before the play instance it feeds is destroyed. Zeroing both handles makes a
    // repeated stop harmless.
    if (stream_) {
        calls.stop_preview(device_, stream_);
        stream_ = 0;
    }
    if (play_) {
        calls.play_stop(play_);
        calls.play_destroy(play_);
        play_ = nullptr;
        owner_play_ = nullptr;
    }
    gui_status_ = nullptr;
    gui_user_ = nullptr;
    recording_ = false;
    sound_open_ = false;
    return 0;
}

// Replaces only the stream; the play instance stays, and with it the window, the sound and
// recording flags and the GUI's callback.
int onvif_preview::switch_stream_type(const char *json)
{
    if (!play_ || stream_ < 0)
        return -1;
    Json::Value req;
    if (!kvwrap::parse_object(json, req))
        return -3;
    const uint8_t type = stream_type_of(kvwrap::get_text(req, "stream type"));
    // Asking for the current type is refused and leaves the stream alone. With type 1 running,
    // "sub stream" gives -1, while an unknown text maps to 0 and switches to the main stream.
    if (type == param_.stream_type)
        return -1;
    onvif_gui_calls &calls = onvif_gui_calls::current();
    param_.stream_type = type;
    if (stream_) {
        calls.stop_preview(device_, stream_);
        stream_ = 0;
    }
    // Done after the old stream is stopped and before the new one starts, so that buffered data of
    // the two does not mix.
    calls.play_clear_buffer(play_);
    calls.play_clear_flag(play_, kClearFlagStreamSwitch);
    // running_ may be false here after a failed start or switch; without setting it, the new
    // stream's first frames would be dropped.
    s_live_gate.open(this, [this] { running_ = true; });
    const int stream = calls.start_preview(device_, &param_);
    s_live_gate.locked([this, stream] {
        stream_ = stream;
        running_ = stream != 0;
    });
    return stream ? 0 : -1;
}

int onvif_preview::capture_picture(const char *json)
{
    if (!play_)
        return -1;
    Json::Value req;
    if (!kvwrap::parse_object(json, req))
        return -3;
    const std::string path = kvwrap::get_text(req, "picture name");
    return onvif_gui_calls::current().play_capture(play_, path.c_str()) == 0 ? 0 : -1;
}

int onvif_preview::adjust_render_frame_rect(const kv_rect *rect)
{
    if (!play_ || !rect)
        return 0;
    onvif_gui_calls &calls = onvif_gui_calls::current();
    int width = 0;
    int height = 0;
    calls.play_picture_size(play_, &width, &height);
    // The rectangle holds fractions of the picture, and the player takes pixels. At 1920 x 1080,
    // left 0.25 and right 0.75 become 480 and 1440, and bottom 0.5 becomes 540. While the size is
    // still 0 the view area stays as it is, and the answer is 0 all the same.
    if (width && height)
        calls.play_view_area(play_, int(rect->left * float(width)), int(rect->right * float(width)),
                             int(rect->top * float(height)), int(rect->bottom * float(height)));
    return 0;
}

int onvif_preview::set_color(const kv_color *color)
{
    // Without a running stream the request is skipped but still answered with 0, unlike the sound
    // methods, which answer -1.
    if (running_ && play_)
        onvif_gui_calls::current().play_set_color(play_, color);
    return 0;
}

int onvif_preview::draw_rect(const kv_rect *rect, int count)
{
    if (running_ && play_)
        onvif_gui_calls::current().play_draw_rect(play_, rect, count);
    return 0;
}

int onvif_preview::open_sound()
{
    if (!running_ || !play_)
        return -1;
    // A repeated open succeeds without reaching the player. The flag changes only after the player
    // agreed, so a failed call can be tried again; close_sound keeps the same rule.
    if (sound_open_)
        return 0;
    if (onvif_gui_calls::current().play_open_sound(play_) != 0)
        return -1;
    sound_open_ = true;
    return 0;
}

int onvif_preview::close_sound()
{
    if (!running_ || !play_)
        return -1;
    if (!sound_open_)
        return 0;
    if (onvif_gui_calls::current().play_close_sound(play_) != 0)
        return -1;
    sound_open_ = false;
    return 0;
}

int onvif_preview::start_record(const char *json)
{
    if (recording_ || !play_)
        return -1;
    Json::Value req;
    if (!kvwrap::parse_object(json, req))
        return -3;
    const std::string file = kvwrap::get_text(req, "file name");
    const std::string picture = kvwrap::get_text(req, "picture name");
    KvFILE_INFO_EX info{};
    // The record only points into the two local strings, so both must live until play_start_record
    // returns.
    info.path = file.c_str();
    info.picture_path = picture.c_str();
    info.max_file_mib = int32_t(kvwrap::get_int(req, "max single file size"));
    qDebug() << "onvif record:" << file.c_str() << picture.c_str() << info.max_file_mib;
    if (onvif_gui_calls::current().play_start_record(play_, &info) != 0)
        return -1;
    recording_ = true;
    return 0;
}

int onvif_preview::stop_record(record_ex_param *param)
{
    if (!recording_ || !play_)
        return -1;
    // Cleared before the player answers: even when stopping fails, a new recording can be started.
    // The caller's begin and end are written only on success.
    recording_ = false;
    uint64_t begin = 0;
    uint64_t end = 0;
    if (onvif_gui_calls::current().play_stop_record(play_, &begin, &end) != 0)
        return -1;
    if (param) {
        param->begin = begin;
        param->end = end;
    }
    return 0;
}

int onvif_capture_from_device::operator()(const char *json, void *deviceHandle)
{
    Json::Value req;
    if (!kvwrap::parse_object(json, req))
        return -3;
    if (!deviceHandle)
        return -13;
    KvNetDevCaptureParam capture{};
    capture.channel = uint32_t(kvwrap::get_int(req, "channel"));
    const std::string path = kvwrap::get_text(req, "picture name");
    // Cut, the path would name another file: one longer than the record's
    // field is refused as the client's own devices refuse it.
    if (!kvtext::copy_whole(capture.path, path))
        return kCapturePathTooLong;
    capture.request_value = kCaptureRequestValue;
    // Requests turned down earlier with -3, -13 or the path error do not touch result_, so
    // last_result still tells of the last request that reached the adapter.
    result_ = onvif_gui_calls::current().async_capture(deviceHandle, &capture) ? 1 : 0;
    return result_ ? 0 : -1;
}
