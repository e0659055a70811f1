#include "MediaToolsSim.h"

#include "media_pack.h"

#include <cstring>

namespace devsim {

namespace {
constexpr std::uint16_t main_packaged = 5139;
constexpr std::uint16_t main_packaged_v2 = 729;
constexpr std::uint16_t main_cameras = 5140;
constexpr std::uint16_t main_plain = 730;
constexpr std::uint16_t sub_data = 761;
constexpr std::uint16_t sub_check = 762;
constexpr std::uint16_t sub_flash = 764;
constexpr std::uint16_t sub_flash_done = 765;
constexpr std::size_t plain_size_offset = 296;
} // namespace

Bytes stream_pack(std::uint8_t type, const Bytes &data)
{
    kvnet::PackHead h;
    h.PackType = type;
    h.PackNum = 1;
    h.PackNo = 0;
    h.PackSize = static_cast<std::uint16_t>(data.size());
    Bytes out(kvnet::pack_head_size);
    h.write(out.data());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes frame_packs(const Bytes &frame)
{
    Bytes out;
    kvnet::build_packs(frame.data(), frame.size(), [&out](const std::uint8_t *p, std::size_t n) {
        out.insert(out.end(), p, p + n);
        return true;
    });
    return out;
}

Bytes message(std::uint16_t main, std::uint16_t sub, std::uint32_t seq, std::uint16_t ack, const Bytes &payload)
{
    kvnet::MsgHeadWrap h;
    h.main = main;
    h.sub = sub;
    h.seq = seq;
    h.ack = ack;
    return kvnet::make_message(h, payload);
}

Bytes thumb_head(std::uint32_t picture_size, std::uint32_t type, const Bytes &entry)
{
    Bytes h(140, 0);
    kvnet::put_u32(h.data(), 140);
    kvnet::put_u32(h.data() + 4, picture_size);
    kvnet::put_u32(h.data() + 8, type);
    if (!entry.empty())
        std::memcpy(h.data() + 64, entry.data(), std::min<std::size_t>(entry.size(), 76));
    return h;
}

Bytes channel_thumb_head(std::uint32_t picture_size, std::uint8_t type)
{
    Bytes h(40, 0);
    kvnet::put_u32(h.data(), 40);
    kvnet::put_u32(h.data() + 12, picture_size);
    h[17] = type;
    return h;
}

UpgradeDevice::UpgradeDevice(DeviceSim &sim, UpgradeScript script) : sim_(sim), script_(std::move(script))
{
    for (std::uint16_t main : {main_packaged, main_packaged_v2, main_cameras, main_plain})
        sim_.on(main, [this](const Received &msg, Link &) { return handle(msg); });
}

Bytes UpgradeDevice::data() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return data_;
}

Action UpgradeDevice::handle(const Received &msg)
{
    const std::uint16_t main = msg.head.main;
    if (msg.head.sub == 0) {
        ++requests_;
        if (main == main_plain) {
            std::lock_guard<std::mutex> lock(mutex_);
            plain_expected_ = msg.payload.size() >= plain_size_offset + 4
                                  ? kvnet::get_u32(msg.payload.data() + plain_size_offset)
                                  : 0;
        }
        Bytes payload;
        if (main == main_packaged || main == main_packaged_v2) {
            payload.resize(8);
            kvnet::put_u32(payload.data(), script_.wanted_parts);
            kvnet::put_u32(payload.data() + 4, script_.wanted_bytes);
        }
        return Action::answer(msg, script_.request_ack, payload);
    }
    if (main == main_plain) {
        // The plain transfer: the test's file is itself a row of messages,
        // so every part of it arrives here; the whole message counts.
        std::lock_guard<std::mutex> lock(mutex_);
        const Bytes whole = message(msg.head.main, msg.head.sub, msg.head.seq, msg.head.ack, msg.payload);
        data_.insert(data_.end(), whole.begin(), whole.end());
        if (data_.size() < plain_expected_ || script_.silent_final)
            return Action::silence();
        Action a = Action::reply(message(main_plain, 0, 0, script_.final_ack, {}));
        return a;
    }
    if (msg.head.sub == sub_data) {
        std::lock_guard<std::mutex> lock(mutex_);
        data_.insert(data_.end(), msg.payload.begin(), msg.payload.end());
        return Action::silence();
    }
    if (msg.head.sub != sub_check)
        return Action::silence();
    Action a = Action::answer(msg, script_.check_ack, script_.check_payload);
    for (std::uint8_t p : script_.flash_progress)
        a.replies.push_back(message(main, sub_flash, 0, 0, {p}));
    for (const Bytes &reports : script_.camera_messages)
        a.replies.push_back(message(main, sub_flash, 0, 0, reports));
    if (main != main_cameras && script_.flash_done && !script_.flash_progress.empty())
        a.replies.push_back(message(main, sub_flash_done, 0, 0, {}));
    a.drop_after = script_.drop_after_progress;
    return a;
}

} // namespace devsim
