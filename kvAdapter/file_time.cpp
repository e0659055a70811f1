// File time and key frames of local record files: each call opens the file
// in a temporary local-file play instance that lives only for the call.
#include "local_playback.h"
#include "playback_util.h"

#include "KvPlayer.h"

#include <atomic>
#include <cstring>

namespace {

// Open failures of the file-time calls: a wrong password is not told apart here.
int map_file_time_open(int playerResult)
{
    switch (playerResult) {
    case -2: return -8;
    case -3: return -9;
    case -4: return -10;
    case -5: return -15;
    case -6: return -16;
    default: return -2;
    }
}

std::string file_time_text(uint64_t begin, uint64_t end)
{
    Json::Value v(Json::objectValue);
    v["begin time"] = pbutil::format_time_us(begin);
    v["end time"] = pbutil::format_time_us(end);
    v["begin time millisecond"] = Json::UInt64((begin + 500) / 1000);
    v["end time millisecond"] = Json::UInt64((end + 500) / 1000);
    return pbutil::write_styled(v);
}

// A file the player opened without a time range: it cannot be played (a
// range of 0 to 0 told as the file's had it played with nothing to move in).
constexpr int kNoTimeRange = -2;

// Reads the open file's range, closes and destroys the instance, writes the text.
int finish_file_time(void *player, char *out, int size)
{
    uint64_t begin = 0;
    uint64_t end = 0;
    const int range = KvPlayGetPlayFileTimeRange(player, &begin, &end);
    KvPlayClosePlayFile(player);
    KvPlayDestroyPlayInstance(player);
    if (range != 0)
        return kNoTimeRange;
    const std::string text = file_time_text(begin, end);
    if (text.empty() || !out || size <= 0 || text.size() >= size_t(size))
        return -6;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 0;
}

} // namespace

extern "C" int kv_get_file_time(const char *path, char *buf, int size)
{
    void *player = KvPlayCreatePlayInstance(0);
    if (!player)
        return -1;
    const int rc = KvPlayOpenPlayFile(player, path);
    if (rc != 0) {
        KvPlayDestroyPlayInstance(player);
        return map_file_time_open(rc);
    }
    return finish_file_time(player, buf, size);
}

extern "C" int kv_get_file_time_v1(get_file_time_v1_param *param)
{
    if (!param || !param->json)
        return -1;
    Json::Value req;
    if (!pbutil::parse_object(param->json, req))
        return -1;
    std::string path;
    for (const char *key : {"filename", "file_name", "file name"}) {
        path = pbutil::get_string(req, key);
        if (!path.empty())
            break;
    }
    void *player = KvPlayCreatePlayInstance(0);
    if (!player)
        return -1;
    PlayFileListInfoV1 entry;
    std::memset(&entry, 0, sizeof entry);
    if (const int r = pbutil::file_entry_texts(entry, path, pbutil::get_string(req, "password"), "get_file_time_v1")) {
        KvPlayDestroyPlayInstance(player);
        return r;
    }
    entry.open_mode = pbutil::get_int(req, "comv_index");
    KvPlayNewOpenPlayFileListExParamV1 list{&entry, 1, 0};
    const int rc = KvPlayNewOpenPlayFileListExV1(player, &list);
    if (rc != 0) {
        KvPlayDestroyPlayInstance(player);
        return map_file_time_open(rc);
    }
    return finish_file_time(player, param->out, param->size);
}

extern "C" int kv_repair_record_file(const char *path)
{
    return path ? KvPlayRepairRecordFile(path) : -1;
}

namespace {
// The player's callback has the same arguments with 64-bit times.
std::atomic<kv_record_split_callback> g_splitCallback{nullptr};

void forward_split(const char *recording, const char *ended, const char *next, uint64_t begin_us, uint64_t end_us,
                   void *user)
{
    if (kv_record_split_callback cb = g_splitCallback.load())
        cb(recording, ended, next, begin_us, end_us, user);
}
} // namespace

extern "C" void kv_set_record_split_callback(kv_record_split_callback cb, void *user)
{
    g_splitCallback = cb;
    KvPlaySetRecordSplitCallback(cb ? &forward_split : nullptr, user);
}

extern "C" int kv_get_file_key_frame_count(const char *path)
{
    void *player = KvPlayCreatePlayInstance(0);
    if (!player)
        return 0;
    if (KvPlayOpenPlayFile(player, path) != 0) {
        KvPlayDestroyPlayInstance(player);
        return 0;
    }
    const int count = KvPlayGetKeyFrameCount(player);
    KvPlayClosePlayFile(player);
    KvPlayDestroyPlayInstance(player);
    return count;
}

extern "C" int kv_seek_by_key_frame_index(void *ses, int index)
{
    if (!base_instance::is_live(ses))
        return -5;
    return static_cast<base_instance *>(ses)->seek_by_key_frame_index(index);
}
