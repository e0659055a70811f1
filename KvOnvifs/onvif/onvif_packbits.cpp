// TIFF 6.0 PackBits and the Base64 form of the cell motion detector's
// ActiveCells value.
#include "onvif_packbits.h"

#include "onvif_client.h"
#include "X25519EncDec.h"

#include <cstring>
#include <vector>

namespace {

// Longest packet of either kind. The header byte then holds 127 for a literal and -127 for a run,
// so -128 is never written.
constexpr int kPacketMax = 128;

struct Packet {
    bool run = false;
    int start = 0; // first input byte (literal) or the repeated byte's index (run)
    int length = 0;
};

int writePacket(const Packet &p, const uint8_t *in, uint8_t *out, int at)
{
    if (p.run) {
        out[at++] = uint8_t(int8_t(1 - p.length));
        out[at++] = in[p.start];
        return at;
    }
    out[at++] = uint8_t(p.length - 1);
    memcpy(out + at, in + p.start, size_t(p.length));
    return at + p.length;
}

} // namespace

// One greedy pass: cur describes the packet still growing and is written only when it ends. AA AA
// 01 02 gives FF AA, then 01 01 02. No output length is passed, so the caller must size out for
// the worst case plus the closing zero.
int tiff6_PackBits(const uint8_t *in, int len, uint8_t *out)
{
    if (!out)
        return 0;
    if (!in || len <= 0) { // the first byte always opens a packet
        out[0] = 0;
        out[1] = 0;
        out[2] = 0;
        return 2;
    }
    int at = 0;
    Packet cur{false, 0, 1};
    for (int i = 1; i < len; ++i) {
        const uint8_t last = in[cur.run ? cur.start : cur.start + cur.length - 1];
        // Tested before the byte is compared, so byte i opens a new packet even when it repeats:
        // 130 equal bytes become runs of 128 and 2.
        if (cur.length >= kPacketMax) {
            at = writePacket(cur, in, out, at);
            cur = Packet{false, i, 1};
        } else if (in[i] == last) {
            if (cur.run) {
                ++cur.length;
            } else if (cur.length == 1) {
                cur.run = true;
                cur.length = 2;
            } else {
                // The literal's last byte moves into the new run. The length was at least 2, so
                // the literal keeps a byte: 01 02 02 gives 00 01 FF 02.
                --cur.length;
                at = writePacket(cur, in, out, at);
                cur = Packet{true, i - 1, 2};
            }
        } else if (cur.run) {
            at = writePacket(cur, in, out, at);
            cur = Packet{false, i, 1};
        } else {
            ++cur.length;
        }
    }
    at = writePacket(cur, in, out, at);
    out[at] = 0;
    return at;
}

int tiff6_unPackBits(const uint8_t *in, int len, uint8_t *out, int capacity)
{
    if (!in || len <= 0)
        return 0;
    int pos = 0;
    int count = 0;
    // Without out, put only counts and capacity plays no part; with out, bytes beyond capacity are
    // dropped.
    auto put = [&](uint8_t b) {
        if (!out)
            ++count;
        else if (count < capacity)
            out[count++] = b;
    };
    while (pos < len) {
        const int header = int8_t(in[pos++]);
        if (header >= 0) {
            for (int i = 0; i <= header && pos < len; ++i)
                put(in[pos++]);
        } else if (header != -128) {
            if (pos >= len)
                break;
            const uint8_t b = in[pos++];
            for (int i = 0; i < 1 - header; ++i)
                put(b);
        }
    }
    return count;
}

namespace nvc {

std::string base64Encode(const uint8_t *data, size_t len)
{
    return X25519EncDec::base64_encode(std::string(reinterpret_cast<const char *>(data), len));
}

bool decodeActiveCells(const char *value, uint8_t (&grid)[256])
{
    memset(grid, 0, sizeof(grid));
    std::string packed;
    if (!value || !X25519EncDec::base64_decode(value, packed) || packed.empty()
        || packed.size() > kActiveCellsPackedMax)
        return false;
    tiff6_unPackBits(reinterpret_cast<const uint8_t *>(packed.data()), int(packed.size()), grid, int(sizeof(grid)));
    return true;
}

std::string encodeActiveCells(const uint8_t (&grid)[256], uint32_t columns, uint32_t rows)
{
    // In 32 bits 65536 x 65536 would wrap to 0; in 64 bits it meets the upper limit.
    const uint64_t cells = uint64_t(columns) * rows;
    if (cells == 0 || cells >= kActiveCellsMaxCells)
        return {};
    const int bytes = int((cells + 7) / 8);
    // A single byte followed by a pair costs 4 bytes for 3, the worst ratio; the 3 extra bytes
    // cover rounding, a last header and the closing zero.
    std::vector<uint8_t> packed(size_t(bytes) * 4 / 3 + 3);
    const int n = tiff6_PackBits(grid, bytes, packed.data());
    return base64Encode(packed.data(), size_t(n));
}

} // namespace nvc
