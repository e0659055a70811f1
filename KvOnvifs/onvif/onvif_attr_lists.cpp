// Readers of the attribute lists in encoder options.
#include "onvif_attr_lists.h"

#include "KvTextCut.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

bool listBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The whole number at the start of item (sign, digits); false when it
// starts with none or does not fit 32 bits.
bool listInt(const char *item, int32_t *out)
{
    errno = 0;
    char *end = nullptr;
    const long v = strtol(item, &end, 10);
    if (end == item || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = int32_t(v);
    return true;
}

} // namespace

namespace nvc {

void parseFrameRates(const char *text, std::vector<int32_t> &out)
{
    if (!text)
        return;
    const char *p = text;
    for (int items = 0; items < kFrameRateItems && *p; ++items) {
        char item[kFrameRateItemChars + 1] = {};
        size_t n = 0;
        for (; *p && !listBlank(*p); ++p)
            if (n < kFrameRateItemChars)
                item[n++] = *p;
        while (listBlank(*p)) // a run of blanks ends one item
            ++p;
        int32_t v = 0;
        if (item[0] && listInt(item, &v) && v > 0)
            out.push_back(v);
    }
}

int parseProfiles(const char *text, char *out, size_t fieldSize, int maxProfiles)
{
    if (!text || !out || fieldSize == 0)
        return 0;
    int count = 0;
    const char *p = text;
    while (*p && count < maxProfiles) {
        while (listBlank(*p))
            ++p;
        const char *start = p;
        while (*p && !listBlank(*p))
            ++p;
        const size_t len = size_t(p - start);
        if (len == 0)
            break;
        char *field = out + size_t(count) * fieldSize;
        kvtext::copy_cut(field, fieldSize, start, len);
        ++count;
    }
    return count;
}

bool parseIntRange(const char *text, int32_t *min, int32_t *max)
{
    if (!text)
        return false;
    const char *p = text;
    int32_t *targets[2] = {min, max};
    for (int i = 0; i < 2; ++i) {
        while (listBlank(*p))
            ++p;
        int32_t v = 0;
        if (!*p || !listInt(p, &v))
            return false;
        *targets[i] = v;
        while (*p && !listBlank(*p))
            ++p;
    }
    return true;
}

} // namespace nvc
