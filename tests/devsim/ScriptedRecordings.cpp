#include "ScriptedRecordings.h"

#include "media_pack.h"


namespace devsim {

namespace scripted {
constexpr std::size_t number_offset = 8;
constexpr std::size_t time_offset = 16;
constexpr std::size_t pts_offset = 24;
} // namespace scripted

std::uint64_t ScriptedRecording::last_us() const
{
    if (pictures == 0)
        return begin_us;
    std::uint64_t t = begin_us + std::uint64_t(pictures - 1) * interval_us;
    if (still_us != 0 && still_after + 1 < pictures)
        t += still_us - interval_us;
    return t;
}

std::vector<Frame> scripted_recordings(const std::vector<Frame> &fixture, const std::vector<ScriptedRecording> &recordings,
                                       std::uint64_t pts_origin)
{
    std::vector<Frame> out;
    std::size_t first_key = 0;
    while (first_key < fixture.size() && fixture[first_key][4] != 'I')
        ++first_key;
    if (first_key == fixture.size())
        return out;
    std::uint32_t number = 0;
    for (const ScriptedRecording &r : recordings) {
        std::uint64_t t = r.begin_us;
        for (std::size_t i = 0, f = first_key; i < r.pictures; ++i) {
            Frame frame = fixture[f];
            kvnet::put_u32(frame.data() + scripted::number_offset, ++number);
            kvnet::put_u64(frame.data() + scripted::time_offset, t);
            kvnet::put_u64(frame.data() + scripted::pts_offset, t - pts_origin);
            out.push_back(std::move(frame));
            t += (r.still_us != 0 && i == r.still_after) ? r.still_us : r.interval_us;
            // Round the fixture again from its key picture.
            if (++f == fixture.size())
                f = first_key;
        }
    }
    return out;
}

} // namespace devsim
