#pragma once
// A bounded MSB-first bit reader with Exp-Golomb codes, over a copy of a
// parameter set with its emulation-prevention bytes removed.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rtsp {
namespace codec {

// Drops every 03 that follows two zero bytes (H.264 and H.265 7.4.2).
std::vector<uint8_t> strip_emulation_prevention(const uint8_t *data, std::size_t size);

class bit_reader {
public:
    bit_reader(const uint8_t *data, std::size_t size) : m_data(data), m_bits(size * 8) {}
    bool ok() const { return !m_overrun; }
    uint32_t bits(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (m_pos >= m_bits) {
                m_overrun = true;
                return 0;
            }
            v = (v << 1) | ((m_data[m_pos / 8] >> (7 - m_pos % 8)) & 1u);
            ++m_pos;
        }
        return v;
    }
    void skip(std::size_t n)
    {
        if (m_bits - m_pos < n) {
            m_pos = m_bits;
            m_overrun = true;
            return;
        }
        m_pos += n;
    }
    // ue(v); values past 32 bits mark the reader as overrun.
    uint32_t ue()
    {
        int zeros = 0;
        while (bits(1) == 0) {
            if (!ok() || ++zeros > 31) {
                m_overrun = true;
                return 0;
            }
        }
        const uint32_t rest = bits(zeros);
        return static_cast<uint32_t>((1ull << zeros) - 1 + rest);
    }
    int32_t se()
    {
        const uint32_t k = ue();
        return (k & 1) ? static_cast<int32_t>((k + 1) / 2) : -static_cast<int32_t>(k / 2);
    }

private:
    const uint8_t *m_data;
    std::size_t m_bits;
    std::size_t m_pos = 0;
    bool m_overrun = false;
};

} // namespace codec
} // namespace rtsp
