#pragma once
// Registration of a session's callbacks on its play instance, shared by the
// preview and the local and remote playback sessions.
#include "api/kv_api_types.h"

namespace kvwrap {

// The player's numbered messages and its text messages, both with the session
// as their user pointer.
void set_player_messages(void *play, void (*message)(unsigned int, void *), void (*text)(const char *, void *),
                         void *self);
// The caller's overlay draw callback; nothing when draw is null.
void set_player_draw(void *play, kv_draw_callback draw, void *user);
// The session's zoom report (a player zoom callback) with the session as its user pointer.
void set_player_zoom(void *play, void *zoomFn, void *self);
// The caller's four decode/render hooks; nothing when all of them are null.
void set_player_hooks(void *play, void *user, void *videoDecode, void *videoRender, void *audioDecode,
                      void *audioDecoded);

// The full set of a playback session: messages, draw, zoom (the caller's zoom
// callback is kept in zoomSlot) and hooks, in this order.
template <class Session, class Param>
void set_playback_callbacks(void *play, Session *self, const Param &param, kv_status_callback &zoomSlot)
{
    set_player_messages(play, &Session::PLAY_FUN_CALLBACK_FUN, &Session::PLAY_FUN_CALLBACK_V1_FUN, self);
    set_player_draw(play, param.draw_callback, param.user);
    if (param.zoom_callback) {
        zoomSlot = param.zoom_callback;
        set_player_zoom(play, reinterpret_cast<void *>(&Session::KvPLAY_ZOOM_CALLBACK_fun), self);
    }
    set_player_hooks(play, param.user, param.video_decode_hook, param.video_render_hook, param.audio_decode_hook,
                     param.audio_decoded_hook);
}

} // namespace kvwrap
