// The header text of the client database export file: every size the
// import takes is positive or zero, every picture entry has a name and a
// size above 0, and the fit check agrees with a sum that cannot overflow.
#include "KvDbExportFile.h"
#include "kv_fuzz_check.h"
#include "parser_fuzz_entries.h"

#include <QString>

int kvfuzz_export_header(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const kvdbexport::HeaderSizes sizes = kvdbexport::parseHeader(text);
    long double total = 0;
    for (qint64 s : {sizes.base, sizes.alarm, sizes.local, sizes.screen}) {
        kvfuzz::require(s >= 0, "a part size is never negative");
        total += s;
    }
    for (const auto &pic : sizes.pictures) {
        kvfuzz::require(!pic.name.isEmpty(), "a picture entry has a name");
        kvfuzz::require(pic.size > 0, "a picture entry has bytes");
        total += pic.size;
    }
    for (quint64 available : {quint64(0), quint64(1) << 20, ~quint64(0)})
        kvfuzz::require(kvdbexport::fitsIn(sizes, available) == (total <= (long double)available),
                        "the fit check matches the exact sum");
    return 0;
}
