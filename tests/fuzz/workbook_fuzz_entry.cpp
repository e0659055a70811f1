// The device list workbook reader: the bytes become a file it reads, then
// every cell of every sheet's range is read back.
#include "KvWorkbook.h"
#include "kv_fuzz_check.h"
#include "parser_fuzz_entries.h"

#include <QTemporaryFile>

int kvfuzz_workbook(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryFile file;
    if (!file.isOpen() && !file.open())
        return 0;
    if (!file.resize(0) || !file.seek(0)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size) || !file.flush())
        return 0;
    KvWorkbook book;
    const bool loaded = book.load(file.fileName());
    kvfuzz::require(loaded || book.sheetNames().isEmpty(), "a refused file leaves no sheets");
    for (const QString &name : book.sheetNames()) {
        if (!book.selectSheet(name))
            continue;
        const KvWorkbook::Range r = book.dimension();
        // Bounded walk: a declared range may be huge; the cells read stay few.
        for (qint64 row = r.firstRow; row <= r.lastRow && row < qint64(r.firstRow) + 64; ++row)
            for (qint64 col = r.firstColumn; col <= r.lastColumn && col < qint64(r.firstColumn) + 64; ++col)
                (void)book.read(int(row), int(col)).toString().size();
    }
    return 0;
}
