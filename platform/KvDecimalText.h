#pragma once
// Numbers in the texts peers read and write (XML values, SDP lines, RTSP
// headers, ISO 8601 durations): always with a '.' decimal point. The C
// library's strtod and printf follow LC_NUMERIC, which the operator's
// language sets (a comma in German, French, Russian): these never do.
#include <cstddef>
#include <locale.h>
#include <string>

namespace kvtext {

struct decimal_read {
    double value = 0;
    const char *stop = nullptr; // after the number; the start of the text when there is none
    bool in_range = true;       // false (value 0) when the number lies outside a double's range
};

// The decimal number at the start of [begin, end), read as strtod reads it in
// the C locale: blanks before it skipped, one sign, digits with a '.'
// fraction and an exponent, "inf" and "nan". Hexadecimal forms are no number here.
decimal_read read_decimal(const char *begin, const char *end);
decimal_read read_decimal(const char *text); // a NUL-terminated text; null reads as none

// v as printf's "%.<precision>g" writes it in the C locale ("0.5", "1e-05").
std::string general_text(double v, int precision = 6);
// v as printf's "%.<decimals>f" writes it in the C locale ("1.50"); empty for
// a text longer than 350 bytes (a huge value with many decimals).
std::string fixed_text(double v, int decimals);

// For its lifetime, the numbers of this thread's C library calls in the C
// locale, whatever locale the process runs in; the thread's locale is put
// back at its end. For libraries that write their files' numbers through
// printf (libxlsxwriter writes its XML so): a comma there damages the file.
class c_numbers_scope {
public:
    c_numbers_scope();
    ~c_numbers_scope();
    c_numbers_scope(const c_numbers_scope &) = delete;
    c_numbers_scope &operator=(const c_numbers_scope &) = delete;

private:
    locale_t m_numbers = nullptr; // null when it could not be made: nothing changed
    locale_t m_before = nullptr;
};

} // namespace kvtext
