#include "player_callbacks.h"

#include "KvPlayer.h"

namespace kvwrap {

void set_player_messages(void *play, void (*message)(unsigned int, void *), void (*text)(const char *, void *),
                         void *self)
{
    KvPlaySetCallbackMessageEx(play, message, self);
    _SetCallbackMessageV1Param_ v1{};
    v1.frame_info = text;
    v1.user = self;
    KvPlaySetCallbackMessageV1(play, &v1);
}

void set_player_draw(void *play, kv_draw_callback draw, void *user)
{
    if (draw)
        KvPlayRegisterSdkwrapperDrawCallback(play, reinterpret_cast<void (*)(SDKWRAPPER_DRAW_INFO *, void *)>(draw),
                                             user);
}

void set_player_zoom(void *play, void *zoomFn, void *self)
{
    KvPlayZoomCallbackParam zoom{};
    zoom.callback = zoomFn;
    zoom.user = self;
    KvPlaySetZoomCallback(play, &zoom);
}

void set_player_hooks(void *play, void *user, void *videoDecode, void *videoRender, void *audioDecode,
                      void *audioDecoded)
{
    if (!videoDecode && !videoRender && !audioDecode && !audioDecoded)
        return;
    _ManyCallbacksParam_ hooks{};
    hooks.user = user;
    hooks.video_decode = reinterpret_cast<decltype(hooks.video_decode)>(videoDecode);
    hooks.video_render = reinterpret_cast<decltype(hooks.video_render)>(videoRender);
    hooks.audio_decode = reinterpret_cast<decltype(hooks.audio_decode)>(audioDecode);
    hooks.audio_decoded = reinterpret_cast<decltype(hooks.audio_decoded)>(audioDecoded);
    KvPlayRegisterManyCallbacks(play, &hooks);
}

} // namespace kvwrap
