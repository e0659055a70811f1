// The language file reader: the bytes become a file it reads.
#include "CXmlLanguage.h"
#include "kv_fuzz_check.h"
#include "parser_fuzz_entries.h"

#include <QTemporaryFile>

// One temporary file is reused by all inputs; an input that cannot be written in full is skipped.
int kvfuzz_language_xml(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryFile file;
    if (!file.isOpen() && !file.open())
        return 0;
    // Emptying the file first keeps a longer earlier input's tail out, and the flush makes the
    // bytes visible to ReadXml, which gets only the name.
    if (!file.resize(0) || !file.seek(0)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size) || !file.flush())
        return 0;
    CXmlLanguage language;
    language.ReadXml(file.fileName());
    kvfuzz::require(language.LoadStringFromID(-1).isEmpty() && language.LoadStringFromID(language.count()).isEmpty(),
                    "ids outside the table have no text");
    for (int id = 0; id < language.count(); ++id)
        (void)language.LoadStringFromID(id).size();
    return 0;
}
