/*
 * Encodes a list of equally sized images as one GIF89a byte array, looping when there is more than
 * one frame. encodeGif first scans the frames to build one shared colour table, writes the header,
 * then maps each frame's pixels to table indices, which lzwEncode compresses through a BitPacker.
 * Index 0 is reserved for transparency, so alpha is reduced to either opaque or transparent. The
 * colour precision settled in the scan must be reused for the mapping, because the table is looked
 * up by the reduced colour.
 */
#include "GifWriter.h"

#include <QHash>

#include <map>
#include <vector>

namespace kvpic {

namespace {

constexpr int kTransparentIndex = 0;
constexpr int kMaxColours = 255;          // plus the transparent entry
constexpr int kMaxCodes = 4096;           // GIF's LZW code space (12 bits)
constexpr int kAlphaThreshold = 128;
constexpr int kSubBlockBytes = 255;

// Low byte first, as GIF stores its numbers: 300 (0x012c) becomes 2c 01.
void put16(QByteArray *out, int v)
{
    out->append(static_cast<char>(v & 0xff));
    out->append(static_cast<char>((v >> 8) & 0xff));
}

// Packs variable-width codes least significant bit first into 255-byte
// sub-blocks, as GIF wants them.
class BitPacker {
public:
    void put(int code, int bits)
    {
        // New bits go above those still pending. At most 7 bits wait between calls, so a 12-bit
        // code needs 19 bits and fits the accumulator.
        m_acc |= static_cast<quint32>(code) << m_count;
        m_count += bits;
        while (m_count >= 8) {
            m_bytes.append(static_cast<char>(m_acc & 0xff));
            m_acc >>= 8;
            m_count -= 8;
        }
    }
    QByteArray finish()
    {
        if (m_count > 0)
            m_bytes.append(static_cast<char>(m_acc & 0xff));
        QByteArray out;
        for (int i = 0; i < m_bytes.size(); i += kSubBlockBytes) {
            const int n = std::min(kSubBlockBytes, static_cast<int>(m_bytes.size()) - i);
            out.append(static_cast<char>(n));
            out.append(m_bytes.mid(i, n));
        }
        // A zero-length block ends the data, so it is written even when there are no codes.
        out.append('\0');
        return out;
    }

private:
    QByteArray m_bytes;
    quint32 m_acc = 0;
    int m_count = 0;
};

// Every index must be below 2^minCodeSize, because the next two codes mean clear and end.
QByteArray lzwEncode(const std::vector<quint8> &indices, int minCodeSize)
{
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    BitPacker out;
    QHash<quint32, int> dict;   // (prefix code << 8 | next index) -> code
    int codeSize = minCodeSize + 1;
    int nextCode = endCode + 1;
    out.put(clearCode, codeSize);
    if (indices.empty()) {
        out.put(endCode, codeSize);
        return out.finish();
    }
    int prefix = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        const quint8 k = indices[i];
        const quint32 key = (static_cast<quint32>(prefix) << 8) | k;
        const auto it = dict.constFind(key);
        if (it != dict.constEnd()) {
            prefix = it.value();
            continue;
        }
        // The code goes out before the width check below, as the decoder's table runs one entry
        // behind. With minCodeSize 2 the first new entry is 6; the third code is still 3 bits
        // wide, and adding entry 8 makes the following one 4 bits.
        out.put(prefix, codeSize);
        if (nextCode < kMaxCodes - 1) {
            // The decoder widens its codes once the table reaches 2^size.
            if (nextCode == (1 << codeSize) && codeSize < 12)
                ++codeSize;
            dict.insert(key, nextCode++);
        } else {
            // Entry 4094 is the last one assigned; after that the clear code makes the decoder
            // restart its table together with this one.
            out.put(clearCode, codeSize);
            dict.clear();
            codeSize = minCodeSize + 1;
            nextCode = endCode + 1;
        }
        prefix = k;
    }
    out.put(prefix, codeSize);
    // The decoder adds an entry for the last code too and may widen before
    // it reads the end code.
    if (nextCode == (1 << codeSize) && codeSize < 12)
        ++codeSize;
    out.put(endCode, codeSize);
    return out.finish();
}

quint32 opaqueKey(QRgb px, int keepBits)
{
    // Keeps the top bits of a channel: with keepBits 5 the mask is 0xf8, so 0x9d becomes 0x98.
    const quint32 mask = (0xffu << (8 - keepBits)) & 0xffu;
    return ((static_cast<quint32>(qRed(px)) & mask) << 16) | ((static_cast<quint32>(qGreen(px)) & mask) << 8)
           | (static_cast<quint32>(qBlue(px)) & mask);
}

} // namespace

QByteArray encodeGif(const QList<QImage> &input, int delayMs)
{
    if (input.isEmpty())
        return QByteArray();
    const QSize size = input.first().size();
    QList<QImage> frames;
    for (const QImage &f : input) {
        if (f.size() != size)
            return QByteArray();
        frames << f.convertToFormat(QImage::Format_ARGB32);
    }

    // Palette: the exact colours when they fit, otherwise fewer bits per
    // channel until they do. Sorted keys keep the output the same on every run.
    std::map<quint32, int> palette;
    int keepBits = 8;
    for (;; --keepBits) {
        palette.clear();
        bool fits = true;
        for (const QImage &f : frames) {
            for (int y = 0; y < size.height() && fits; ++y) {
                const QRgb *line = reinterpret_cast<const QRgb *>(f.constScanLine(y));
                for (int x = 0; x < size.width(); ++x) {
                    if (qAlpha(line[x]) < kAlphaThreshold)
                        continue;
                    // The 0 is a placeholder; indices are given out once the set of colours is
                    // final.
                    palette.emplace(opaqueKey(line[x], keepBits), 0);
                    if (static_cast<int>(palette.size()) > kMaxColours) {
                        fits = false;
                        break;
                    }
                }
            }
        }
        // At 1 bit per channel at most 8 colours remain, so the loop always ends with a palette
        // that fits.
        if (fits || keepBits == 1)
            break;
    }
    int index = 1;
    for (auto &p : palette)
        p.second = index++;
    // Here index counts the colours plus the transparent entry: 4 colours give 5, hence 3 bits and
    // a table of 8, its unused entries left black.
    int tableBits = 1;
    while ((1 << tableBits) < index)
        ++tableBits;
    const int tableSize = 1 << tableBits;

    QByteArray out("GIF89a");
    put16(&out, size.width());
    put16(&out, size.height());
    out.append(static_cast<char>(0x80 | ((tableBits - 1) << 4) | (tableBits - 1)));
    out.append(static_cast<char>(kTransparentIndex));
    out.append('\0');
    QByteArray table(tableSize * 3, '\0');
    for (const auto &p : palette) {
        table[p.second * 3] = static_cast<char>((p.first >> 16) & 0xff);
        table[p.second * 3 + 1] = static_cast<char>((p.first >> 8) & 0xff);
        table[p.second * 3 + 2] = static_cast<char>(p.first & 0xff);
    }
    out.append(table);

    if (frames.size() > 1) {
        // NETSCAPE2.0 application extension: loop forever.
        out.append("\x21\xff\x0b", 3);
        out.append("NETSCAPE2.0");
        // The explicit length is needed because the data contains zero bytes.
        out.append("\x03\x01\x00\x00\x00", 5);
    }
    // GIF counts delays in hundredths of a second; this rounds to the nearest, so 44 ms gives 4
    // and 45 ms gives 5.
    const int delayCs = (delayMs + 5) / 10;
    // GIF requires at least 2 here, even for a two-entry table.
    const int minCodeSize = std::max(2, tableBits);
    for (const QImage &f : frames) {
        // Graphic control: restore to background after each frame, index 0
        // transparent, the frame delay.
        out.append("\x21\xf9\x04", 3);
        out.append(static_cast<char>((2 << 2) | 0x01));
        put16(&out, delayCs);
        out.append(static_cast<char>(kTransparentIndex));
        out.append('\0');
        out.append('\x2c');
        put16(&out, 0);
        put16(&out, 0);
        put16(&out, size.width());
        put16(&out, size.height());
        out.append('\0');
        std::vector<quint8> indices;
        indices.reserve(static_cast<size_t>(size.width()) * static_cast<size_t>(size.height()));
        for (int y = 0; y < size.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(f.constScanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                if (qAlpha(line[x]) < kAlphaThreshold)
                    indices.push_back(kTransparentIndex);
                else
                    indices.push_back(static_cast<quint8>(palette.at(opaqueKey(line[x], keepBits))));
            }
        }
        out.append(static_cast<char>(minCodeSize));
        out.append(lzwEncode(indices, minCodeSize));
    }
    out.append('\x3b');
    return out;
}

} // namespace kvpic
