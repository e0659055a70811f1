#include "KvDecimalText.h"

#include <charconv>
#include <cstring>
#include <system_error>

namespace kvtext {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A number never needs more than this: 17 significant digits, the longest
// exponent, and the zeros of a fixed form of a double's whole range.
constexpr std::size_t kTextBytes = 352;

std::string written(double v, std::chars_format form, int precision)
{
    char buf[kTextBytes];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, form, precision);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

} // namespace

decimal_read read_decimal(const char *begin, const char *end)
{
    decimal_read out;
    out.stop = begin;
    if (!begin || begin >= end)
        return out;
    const char *p = begin;
    while (p < end && blank(*p))
        ++p;
    // from_chars takes a '-' but no '+'; strtod takes either, once.
    if (p < end && *p == '+') {
        ++p;
        if (p < end && (*p == '-' || *p == '+'))
            return out;
    }
    double v = 0;
    const std::from_chars_result r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ptr == p)
        return out;
    out.stop = r.ptr;
    if (r.ec == std::errc::result_out_of_range) {
        out.in_range = false;
        return out;
    }
    out.value = v;
    return out;
}

decimal_read read_decimal(const char *text)
{
    return text ? read_decimal(text, text + std::strlen(text)) : decimal_read{};
}

std::string general_text(double v, int precision) { return written(v, std::chars_format::general, precision); }

std::string fixed_text(double v, int decimals) { return written(v, std::chars_format::fixed, decimals); }

c_numbers_scope::c_numbers_scope()
{
    // The thread's locale as it is (letters, messages), with C numbers.
    locale_t base = duplocale(uselocale(static_cast<locale_t>(nullptr)));
    if (!base)
        return;
    m_numbers = newlocale(LC_NUMERIC_MASK, "C", base);
    if (!m_numbers) {
        freelocale(base);
        return;
    }
    m_before = uselocale(m_numbers);
}

c_numbers_scope::~c_numbers_scope()
{
    if (!m_numbers)
        return;
    uselocale(m_before);
    freelocale(m_numbers);
}

} // namespace kvtext
