/*
 * Feeds the input's records to a stream player as network frames, then drains its queue and
 * decodes a standard-form copy of each frame. Intake ends before draining starts, so frames pile
 * up and the queue's limits are tried as well.
 */
#include "frame_intake_fuzz_entry.h"

#include "play/NetStreamPlay.h"
#include "play/StandardFrame.h"
#include "play/VideoDecoder.h"

#include <cstring>
#include <vector>

int kvfuzz_frame_intake(const std::uint8_t *data, std::size_t size)
{
    CNetStreamPlay play;
    std::size_t at = 0;
    int records = 0;
    while (at + 2 <= size && records < 64) {
        // Bytes 05 01 mean 5 + 256 = 261; a length beyond the input is cut to what is left.
        const std::size_t length = std::size_t(data[at]) | (std::size_t(data[at + 1]) << 8);
        at += 2;
        const std::size_t take = std::min(length, size - at);
        // The intake reads at least a head; give it a buffer of the stated
        // length, zero-filled past the input, as a network reader would.
        std::vector<std::uint8_t> frame(std::max<std::size_t>(take, sizeof(__Kv_FRAME_S__)), 0);
        if (take)
            std::memcpy(frame.data(), data + at, take);
        at += take;
        play.InputNetFrame(reinterpret_cast<__Kv_FRAME_S__ *>(frame.data()), int(take));
        ++records;
    }
    VideoDecodeWrapper decoder;
    for (;;) {
        __Kv_FRAME_S__ *queued = nullptr;
        play.GetFrame(queued);
        // The pointer is reset each round, so null means the queue is empty.
        if (!queued)
            break;
        if (__Kv_FRAME_S__ *copy = kvplay::copyToStandardForm(queued)) {
            __Kv_DEC_FRAME_S__ out{};
            decoder.DecodeVideoFrame(copy, &out, true);
            kvplay::freeFrame(copy);
        }
        kvplay::freeFrame(queued);
    }
    return 0;
}
