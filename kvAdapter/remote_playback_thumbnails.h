#pragma once
// Thumbnails of recordings kept on a device: a day search of one channel,
// then one picture file per recording, each reported with its file name; and
// the deletion of chosen thumbnails on the device.
#include "base_instance.h"
#include "kv_sdk_wrapper.h"

#include "KvNetLan.h"
#include "KvNetMediaTools.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class record_info;

constexpr std::size_t thumb_entry_size = 76;
using thumb_entry = std::array<uint8_t, thumb_entry_size>;

// Next process-wide recording index (the first is 11).
uint64_t next_thumbnail_index();

class remote_playback_thumbnails final : public base_instance {
public:
    remote_playback_thumbnails(CKvDevice *owner, const char *deviceName, void *connection, record_info *index);
    ~remote_playback_thumbnails() override;

    // Start steps: 0 on success; -3 bad request, -14 no index, -7 no known
    // index, -1 refused by the network SDK.
    int start(const char *json, kv_status_callback cb, void *user);
    int start_index(const char *json, kv_status_callback cb, void *user);
    int stop() override;
    int delete_playback_thumbnails(const char *json) override;

    // Network SDK callbacks; user is the session.
    static void KvNetNewQueryRecordDetailThumbnailsCallbackFunEx(const void *entries, int count, void *user);
    static void KvNetPlaybackThumbnailsCallbackFun(const ThumbnailsDecode *decode, void *user);
    static void KvRemoteTestCallbackFun(uint16_t type, const char *data, uint32_t length, void *user);

    // The "time" text of an entry: begin and end.
    static std::string time_text(const uint8_t *entry);
    // Begin time of an entry in seconds since 1970, read as UTC.
    static int64_t begin_seconds(const uint8_t *entry);

    void *thumbnail_handle() const { return thumbs_; }

private:
    void day_answer(const void *entries, int count);
    void picture(const ThumbnailsDecode *decode);
    void delete_answer(uint16_t type, const char *data, uint32_t length);
    bool start_thumbnails(const std::vector<thumb_entry> &list);
    // The fetch request of a thumbnail list; flat receives the entries end to
    // end and must outlive the request.
    KvNetPlaybackThumbnailsParam thumbnails_param(const std::vector<thumb_entry> &list,
                                                  std::vector<uint8_t> &flat);
    uint64_t index_of(int64_t seconds) const;
    void send(const std::string &text);
    void send_null();

    void *connection_ = nullptr;
    void *dayQuery_ = nullptr;
    std::string folder_;
    uint32_t pictureType_ = 5;
    bool reverse_ = false;
    void *thumbs_ = nullptr;
    kv_status_callback callback_ = nullptr;
    void *user_ = nullptr;
    std::map<int64_t, uint64_t> timeMap_;
    std::map<uint64_t, thumb_entry> entryMap_;
    uint32_t channel_ = 0;
    uint32_t deleteId_ = 0;
    record_info *recordIndex_ = nullptr;
};
