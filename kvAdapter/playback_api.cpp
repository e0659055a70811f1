// kv_* calls that work on any playback session: seeks and the played time.
#include "base_instance.h"
#include "playback_util.h"

#include "api/kv_api_playback.h"

#include "KvPlayer.h"

#include <cstring>

extern "C" int kv_seek_by_time(void *ses, const char *json)
{
    if (!base_instance::is_live(ses))
        return -5;
    return static_cast<base_instance *>(ses)->seek_by_time(json);
}

extern "C" int kv_seek_by_time_v1(void *ses, const char *json)
{
    if (!base_instance::is_live(ses))
        return -5;
    return static_cast<base_instance *>(ses)->seek_by_time_v1(json);
}

extern "C" int kv_get_current_time(void *ses, char *buf, int size)
{
    if (!base_instance::is_live(ses))
        return -5;
    void *player = static_cast<base_instance *>(ses)->play_instance();
    if (!player)
        return -1;
    const uint64_t t = KvPlayGetCurPlayedTime(player);
    if (t == 0)
        return -1;
    const std::string text = pbutil::format_time_us(t);
    // The text and its terminating zero must fit.
    if (!buf || size <= 0 || text.size() >= size_t(size))
        return -6;
    std::memset(buf, 0, size_t(size));
    std::memcpy(buf, text.c_str(), text.size());
    return 0;
}

extern "C" unsigned long long kv_get_current_time_millisecond(void *ses)
{
    if (!base_instance::is_live(ses))
        return 0;
    void *player = static_cast<base_instance *>(ses)->play_instance();
    if (!player)
        return 0;
    const uint64_t t = KvPlayGetCurPlayedTime(player);
    return t == 0 ? 0 : (t + 500) / 1000;
}
