#pragma once
// Thumbnails of recordings and of channels, fetched over the media port into
// picture files of a folder.
#include "KvNetMediaTools.h"
#include "media_tools_common.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace kvnet {

constexpr std::size_t playback_descriptor_size = 76;
constexpr std::size_t channel_descriptor_size = 56;
constexpr std::size_t thumb_head_max = 140;
constexpr std::size_t channel_thumb_head_max = 40;

// Copies count descriptors read at the stride of the first one's size into
// slots of slot bytes; with widen, each slot's size field becomes slot. Empty
// when the list is missing or its size is 0, below 4 or above slot.
std::vector<std::uint8_t> copy_descriptors(const void *list, std::uint32_t count, std::size_t slot, bool widen);

class CThumbnailsConn : public media_tool_conn {
public:
    explicit CThumbnailsConn(DevConnection *connection);
    ~CThumbnailsConn() override;
    bool Start(const KvNetPlaybackThumbnailsParam &param);
    void Stop();
    static void RecvFun(void *session);
    static void DecodeFun(void *session);

private:
    struct entry {
        bool end = false;
        std::vector<std::uint8_t> head;
        std::vector<std::uint8_t> frame;
    };
    void run();
    void NetDecodeVideoFrame();
    bool pass(std::size_t &answered);
    void push(entry e);
    void store(const entry &e);

    std::vector<std::uint8_t> descriptors_;
    std::size_t count_ = 0;
    std::string folder_;
    KvNetPlaybackThumbnailsCallbackFun callback_ = nullptr;
    void *user_ = nullptr;
    std::mutex queue_mutex_;
    std::condition_variable queue_cv_;
    bool queue_signal_ = false;
    std::deque<entry> queue_;
    manual_event decode_done_;
    bool decode_started_ = false;
};

class CChannelThumbnailsConn : public media_tool_conn {
public:
    explicit CChannelThumbnailsConn(DevConnection *connection);
    bool Start(const KvNetChannelThumbnailsParam &param);
    void Stop();
    static void RecvFun(void *session);

private:
    void run();
    // false when the pass failed; end set when the device ended the answer.
    bool pass(std::size_t &answered, bool &end);
    void deliver(const std::uint8_t *head, std::size_t head_len, std::uint32_t result, const char *path);

    std::vector<std::uint8_t> descriptors_;
    std::size_t count_ = 0;
    std::string folder_;
    KvNetChannelThumbnailsCallbackFun callback_ = nullptr;
    void *user_ = nullptr;
};

} // namespace kvnet
