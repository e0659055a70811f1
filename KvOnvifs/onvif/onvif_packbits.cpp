// TIFF 6.0 PackBits and the Base64 form of the cell motion detector's
// ActiveCells value.
#include "onvif_packbits.h"

#include "onvif_client.h"

#include <cstring>
#include <vector>

namespace {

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

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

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
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((len + 2) / 3 * 4);
    for (size_t i = 0; i < len; i += 3) {
        const uint32_t n = uint32_t(data[i]) << 16 | (i + 1 < len ? uint32_t(data[i + 1]) << 8 : 0u)
                           | (i + 2 < len ? data[i + 2] : 0u);
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += i + 1 < len ? kAlphabet[n >> 6 & 63] : '=';
        out += i + 2 < len ? kAlphabet[n & 63] : '=';
    }
    return out;
}

int base64Decode(const char *text, uint8_t *out, size_t capacity)
{
    if (!text)
        return -1;
    size_t count = 0;
    uint32_t acc = 0;
    int bits = 0;
    bool padded = false;
    for (const char *p = text; *p; ++p) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        const int v = base64Value(c);
        if (v < 0 || padded) // a character after the padding is no Base64
            return -1;
        acc = (acc << 6 | uint32_t(v)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            if (count >= capacity)
                return -1;
            out[count++] = uint8_t(acc >> bits);
        }
    }
    return int(count);
}

bool decodeActiveCells(const char *value, uint8_t (&grid)[256])
{
    memset(grid, 0, sizeof(grid));
    uint8_t packed[kActiveCellsPackedMax];
    const int n = base64Decode(value, packed, sizeof(packed));
    if (n <= 0)
        return false;
    tiff6_unPackBits(packed, n, grid, int(sizeof(grid)));
    return true;
}

std::string encodeActiveCells(const uint8_t (&grid)[256], uint32_t columns, uint32_t rows)
{
    const uint64_t cells = uint64_t(columns) * rows;
    if (cells == 0 || cells >= kActiveCellsMaxCells)
        return {};
    const int bytes = int((cells + 7) / 8);
    std::vector<uint8_t> packed(size_t(bytes) * 4 / 3 + 3);
    const int n = tiff6_PackBits(grid, bytes, packed.data());
    return base64Encode(packed.data(), size_t(n));
}

} // namespace nvc
