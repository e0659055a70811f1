// The side record of an MP4 file being written, as the next start reads it
// after a crash: any bytes are read up to their first damaged or cut record,
// so a file cut shorter never yields more, or other, samples than the whole.
#include "kv_fuzz_check.h"
#include "mp4/mp4_journal.h"
#include "parser_fuzz_entries.h"

#include <QTemporaryDir>

#include <fstream>

namespace {

bool readBytes(const std::string &path, const std::uint8_t *data, std::size_t size, mp4_journal_contents &out)
{
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char *>(data), std::streamsize(size));
        if (!f)
            return false;
    }
    return mp4_journal::read(path, out);
}

} // namespace

int kvfuzz_mp4_journal(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        return 0;
    const std::string path = dir.filePath(QStringLiteral("cut.mp4.journal")).toStdString();
    mp4_journal_contents whole;
    if (!readBytes(path, data, size, whole))
        return 0;
    mp4_journal_contents cut;
    if (!readBytes(path, data, size / 2, cut))
        return 0;
    kvfuzz::require(cut.samples.size() <= whole.samples.size(), "a shorter journal holds no more samples");
    kvfuzz::require(cut.tracks.size() <= whole.tracks.size(), "a shorter journal holds no more tracks");
    for (std::size_t i = 0; i < cut.samples.size(); ++i)
        kvfuzz::require(cut.samples[i].position == whole.samples[i].position && cut.samples[i].size == whole.samples[i].size,
                        "a shorter journal's samples are the first of the whole");
    return 0;
}
