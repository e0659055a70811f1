#pragma once
// The C library's numbers in a locale whose decimal sign is a comma (German),
// for the span of one test case: what printf and strtod do in a client that
// took the operator's locale, as every Qt application does at its start.
// scripts/setup.sh generates the locale.
#include <clocale>
#include <string>

namespace kvtest {

inline const char *commaLocaleName() { return "de_DE.UTF-8"; }

class CommaDecimalLocale {
public:
    CommaDecimalLocale()
    {
        const char *now = std::setlocale(LC_NUMERIC, nullptr);
        m_before = now ? now : "C";
        m_active = std::setlocale(LC_NUMERIC, commaLocaleName()) != nullptr
                   && std::localeconv()->decimal_point[0] == ',';
    }
    ~CommaDecimalLocale() { std::setlocale(LC_NUMERIC, m_before.c_str()); }
    CommaDecimalLocale(const CommaDecimalLocale &) = delete;
    CommaDecimalLocale &operator=(const CommaDecimalLocale &) = delete;

    // False when the locale is not installed (run scripts/setup.sh): a case
    // that needs it fails then rather than pass in the C locale.
    bool active() const { return m_active; }

private:
    std::string m_before;
    bool m_active = false;
};

} // namespace kvtest
