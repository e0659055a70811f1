// The custom layout file reader: the bytes are a screen.xml; every layout it
// takes must be a valid cell table, and a grid set from it is read back cell
// by cell as the live view reads it.
#include "KvCustomLayoutXml.h"
#include "kv_fuzz_check.h"
#include "parser_fuzz_entries.h"

#include <QBuffer>

namespace {
constexpr int kFirstId = 21;
constexpr int kLastId = 25;
} // namespace

int kvfuzz_screen_layouts(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QBuffer in(&bytes);
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    QList<KvCustomLayoutRecord> layouts;
    const bool read = kvReadCustomLayouts(&in, kFirstId, kLastId, &layouts);
    kvfuzz::require(read || layouts.isEmpty(), "a refused file yields no layouts");
    for (const KvCustomLayoutRecord &l : layouts) {
        kvfuzz::require(l.id >= 1 && l.id <= kLastId, "a layout id lies in the table");
        kvfuzz::require(KvVideoScreenLayout::isValidCustomTable(l.cells, l.rows, l.columns),
                        "a taken layout is a valid cell table");
        kvfuzz::require(l.cells.size() == size_t(l.rows) * size_t(l.columns), "one cell per grid place");
        KvVideoScreenLayout grid(quint8(l.rows), quint8(l.columns));
        grid.SetScreens(l.cells, l.rows, l.columns);
        for (int r = 0; r < l.rows; ++r)
            for (int c = 0; c < l.columns; ++c) {
                const int value = grid.getScreenValue(r, c);
                kvfuzz::require(value == 0 || value == 1, "a cell is a window or covered");
                if (value == 1)
                    kvfuzz::require(r + grid.getScreenRowSize(r, c) <= l.rows
                                        && c + grid.getScreencolumnSize(r, c) <= l.columns,
                                    "a window stays inside the grid");
            }
    }
    return 0;
}
