// The firmware upgrade's HTTP reply reader and its gzip body inflation.
// Byte 0 seeds the cut of the rest into socket reads; every reply taken is
// inflated as the upgrader does with a gzip answer, and the whole input is
// inflated too.
#include "KvHttpReplyReader.h"
#include "httpObj.h"
#include "kv_fuzz_check.h"
#include "parser_fuzz_entries.h"

namespace {
// The upgrader's bound on an inflated answer.
constexpr qint64 kMaxInflatedBytes = 64LL * 1024 * 1024;

void inflate(const QByteArray &body)
{
    kvhttp::InflateStatus status;
    const QByteArray out = kvhttp::inflateGzip(body, kMaxInflatedBytes, &status);
    kvfuzz::require(status == kvhttp::InflateStatus::Done || out.isEmpty(), "a failed inflation yields nothing");
    kvfuzz::require(out.size() <= kMaxInflatedBytes, "an inflated body keeps its bound");
}
} // namespace

int kvfuzz_upgrade_reply(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray wire(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    // A small generator from byte 0 gives read sizes of 1 to 64 bytes.
    unsigned seed = data[0] | 1u;
    KvHttpReplyReader reader;
    int fed = 0;
    int replies = 0;
    KvHttpReplyReader::State state = KvHttpReplyReader::NeedMore;
    while (fed < wire.size() && state != KvHttpReplyReader::Bad) {
        seed = seed * 1103515245u + 12345u;
        const int n = qMin(int(1 + (seed >> 16) % 64), wire.size() - fed);
        reader.feed(wire.mid(fed, n));
        fed += n;
        while ((state = reader.take()) == KvHttpReplyReader::Complete) {
            ++replies;
            kvfuzz::require(reader.status() >= 100 && reader.status() <= 999, "a taken reply has a status code");
            kvfuzz::require(reader.body().size() <= KvHttpReplyReader::kMaxBodyBytes, "a body keeps its bound");
            inflate(reader.body());
        }
    }
    kvfuzz::require(replies <= wire.size() / 4 + 1, "each reply takes bytes");
    inflate(wire);
    return 0;
}
