/*
 * Feeds arbitrary bytes to one of four stream clients as if they came from the network. Byte 0
 * picks the client and plain mode, byte 1 the read size, and the rest is appended piece by piece
 * to one buffer passed to feed. The wrapper supplies key, callbacks and resume point; it is
 * declared before the client that points to it, so it is destroyed after it.
 */
#include "stream_frame_fuzz_entry.h"

#include "stream_kinds.h"

#include <algorithm>
#include <memory>

namespace {

const std::uint8_t fuzz_key[32] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA,
                                   0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5,
                                   0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF};

class FuzzWrapper : public kv::base_client_wrapper {
public:
    int update_session_info(const char *) override { return 0; }
};

// Frames are read to their end so that an over-long length shows up under ASan.
bool touch(const char *bytes, int length, void *user)
{
    unsigned sum = 0;
    for (int i = 0; bytes && i < length; ++i)
        sum += static_cast<unsigned char>(bytes[i]);
    *static_cast<unsigned *>(user) += sum;
    // The parity of the bytes decides the result, so the caller meets both answers.
    return (sum & 1) == 0;
}

void status(const char *json, void *user)
{
    for (const char *p = json; *p; ++p)
        *static_cast<unsigned *>(user) += static_cast<unsigned char>(*p);
}

template <class K>
class Quiet : public K {
public:
    explicit Quiet(kv::base_client_wrapper *w) : K(kv::net_io_pool::instance().context(), w) {}

protected:
    // Drops outgoing messages, so a client can react to its input without a connection.
    void queue_msg(kv::buffer) override {}
};

template <class K>
std::shared_ptr<kv::stream_client> make(kv::base_client_wrapper *w)
{
    return std::make_shared<Quiet<K>>(w);
}

} // namespace

const std::uint8_t *kvfuzz_stream_key() { return fuzz_key; }

int kvfuzz_stream_frame(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    unsigned sink = 0;
    FuzzWrapper w;
    w.id = "key-1";
    w.key.assign(fuzz_key, fuzz_key + sizeof fuzz_key);
    w.plain_mode = (data[0] & 4) != 0;
    w.channel = 1;
    w.status_cb = &status;
    w.data_cb = &touch;
    w.user = &sink;
    // Playback and download resume from a known point so that resynchronisation runs.
    w.last_number = 5;
    w.last_key_time_us = 5000000;
    w.last_time_us = 5000000;
    std::shared_ptr<kv::stream_client> c;
    switch (data[0] & 3) {
    case 0: c = make<kv::live_client>(&w); break;
    case 1: c = make<kv::remote_playback_client>(&w); break;
    case 2: c = make<kv::download_client>(&w); break;
    default: c = make<kv::talk_client>(&w); break;
    }
    kv::buffer first;
    // The opening message is built before any input is fed, as in a real exchange.
    c->build_first(first);
    const std::size_t step = data[1] ? data[1] : size;
    kv::buffer in;
    for (std::size_t at = 2; at < size; at += step) {
        const std::size_t n = std::min(step, size - at);
        in.append(data + at, n);
        // What feed leaves in the buffer is joined by the next read; any result but success ends
        // the run.
        if (c->feed(in) != kv::net_success)
            break;
    }
    return 0;
}
