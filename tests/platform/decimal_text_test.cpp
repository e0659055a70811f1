// Numbers read and written with a '.' whatever LC_NUMERIC says: every row
// runs with the C library in a comma-decimal locale, and its reading is
// compared with what strtod gives in the C locale.
#include "KvCommaLocale.h"
#include "KvDecimalText.h"

#include <QByteArray>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <thread>

namespace {

struct read_row {
    const char *name;
    const char *text;
    bool number;   // a number is read at all
    double value;  // its value
    int used;      // characters it takes, blanks before it included
};

class ReadDecimal : public ::testing::TestWithParam<read_row> {};

// strtod of the C locale, the reading every row must match.
double c_strtod(const char *text, int *used)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    char *end = nullptr;
    const double v = strtod_l(text, &end, c);
    *used = int(end - text);
    return v;
}

TEST_P(ReadDecimal, reads_as_strtod_in_the_c_locale_under_a_comma_locale)
{
    const read_row &c = GetParam();
    kvtest::CommaDecimalLocale de;
    ASSERT_TRUE(de.active()) << kvtest::commaLocaleName() << " is not installed: run scripts/setup.sh";
    const kvtext::decimal_read r = kvtext::read_decimal(c.text);
    EXPECT_EQ(r.stop - c.text, c.number ? c.used : 0);
    EXPECT_TRUE(r.in_range);
    if (c.number && std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(r.value));
    } else if (c.number) {
        EXPECT_EQ(r.value, c.value);
    }
    int used = 0;
    const double referee = c_strtod(c.text, &used);
    EXPECT_EQ(r.stop - c.text, used) << "strtod in the C locale";
    if (c.number && !std::isnan(c.value)) {
        EXPECT_EQ(r.value, referee) << "strtod in the C locale";
    }
    // The same over a bounded range that ends where the text does.
    const kvtext::decimal_read bounded = kvtext::read_decimal(c.text, c.text + std::strlen(c.text));
    EXPECT_EQ(bounded.stop, r.stop);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadDecimal,
    ::testing::Values(read_row{"whole", "25", true, 25, 2}, read_row{"fraction", "29.97", true, 29.97, 5},
                      read_row{"fraction_then_text", "0.5S", true, 0.5, 3},
                      read_row{"comma_is_no_decimal_sign", "1,5", true, 1, 1},
                      read_row{"negative", "-0.25", true, -0.25, 5}, read_row{"plus_sign", "+1.5", true, 1.5, 4},
                      read_row{"blanks_before", " \t2.5", true, 2.5, 5},
                      read_row{"exponent", "1e-3", true, 0.001, 4},
                      read_row{"exponent_without_digits", "2e", true, 2, 1},
                      read_row{"point_first", ".5", true, 0.5, 2}, read_row{"point_last", "5.", true, 5, 2},
                      read_row{"infinity", "INF", true, HUGE_VAL, 3},
                      read_row{"not_a_number", "NaN", true, std::nan(""), 3},
                      read_row{"letters", "abc", false, 0, 0}, read_row{"empty", "", false, 0, 0},
                      read_row{"blanks_only", "   ", false, 0, 0}, read_row{"sign_alone", "-", false, 0, 0},
                      read_row{"two_signs", "+-1", false, 0, 0}, read_row{"point_alone", ".", false, 0, 0},
                      read_row{"sign_then_blank", "+ 1", false, 0, 0}),
    [](const ::testing::TestParamInfo<read_row> &i) { return std::string(i.param.name); });

TEST(ReadDecimal, a_number_outside_a_double_s_range_is_read_but_told)
{
    for (const char *text : {"1e999", "-1e999"}) {
        const kvtext::decimal_read r = kvtext::read_decimal(text);
        EXPECT_EQ(r.stop, text + std::strlen(text)) << text;
        EXPECT_FALSE(r.in_range) << text;
        EXPECT_EQ(r.value, 0) << text;
    }
}

TEST(ReadDecimal, nothing_past_the_given_end_is_read)
{
    const char text[] = "12.75";
    const kvtext::decimal_read r = kvtext::read_decimal(text, text + 3);
    EXPECT_EQ(r.value, 12.0);
    EXPECT_EQ(r.stop, text + 3);
    EXPECT_EQ(kvtext::read_decimal(nullptr).stop, nullptr);
    EXPECT_EQ(kvtext::read_decimal(text, text).stop, text);
}

struct text_row {
    const char *name;
    double value;
    int digits;          // precision of the general form, decimals of the fixed one
    const char *general; // as "%.<digits>g" in the C locale
    const char *fixed;   // as "%.<digits>f" in the C locale
};

class DecimalText : public ::testing::TestWithParam<text_row> {};

TEST_P(DecimalText, writes_as_printf_in_the_c_locale_under_a_comma_locale)
{
    const text_row &c = GetParam();
    kvtest::CommaDecimalLocale de;
    ASSERT_TRUE(de.active()) << kvtest::commaLocaleName() << " is not installed: run scripts/setup.sh";
    EXPECT_EQ(kvtext::general_text(c.value, c.digits), c.general);
    EXPECT_EQ(kvtext::fixed_text(c.value, c.digits), c.fixed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecimalText,
    ::testing::Values(text_row{"half", 0.5, 6, "0.5", "0.500000"}, text_row{"whole", 100, 6, "100", "100.000000"},
                      text_row{"negative", -2.25, 2, "-2.2", "-2.25"},
                      text_row{"small", 1e-5, 6, "1e-05", "0.000010"},
                      text_row{"large", 1.5e7, 6, "1.5e+07", "15000000.000000"},
                      text_row{"rounded", 0.1234567, 6, "0.123457", "0.123457"},
                      text_row{"two_decimals", 1.005, 2, "1", "1.00"}, text_row{"zero", 0, 2, "0", "0.00"},
                      text_row{"infinite", HUGE_VAL, 6, "inf", "inf"}),
    [](const ::testing::TestParamInfo<text_row> &i) { return std::string(i.param.name); });

TEST(DecimalText, the_general_form_keeps_six_digits_by_default)
{
    EXPECT_EQ(kvtext::general_text(3.14159265), "3.14159");
    EXPECT_EQ(kvtext::general_text(-0.0), "-0");
}

// A library that prints its file's numbers writes them with a '.' inside the
// scope, on its own thread only, and the process's locale holds again after.
TEST(CNumbersScope, printf_writes_a_point_inside_on_this_thread_only)
{
    kvtest::CommaDecimalLocale de;
    ASSERT_TRUE(de.active()) << kvtest::commaLocaleName() << " is not installed: run scripts/setup.sh";
    auto printed = [] {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f", 0.5);
        return std::string(buf);
    };
    EXPECT_EQ(printed(), "0,5");
    {
        const kvtext::c_numbers_scope numbers;
        EXPECT_EQ(printed(), "0.5");
        std::string other;
        std::thread([&] { other = printed(); }).join();
        EXPECT_EQ(other, "0,5") << "another thread keeps the process's locale";
        {
            const kvtext::c_numbers_scope inner;
            EXPECT_EQ(printed(), "0.5");
        }
        EXPECT_EQ(printed(), "0.5");
        EXPECT_EQ(std::strtod("0.25", nullptr), 0.25);
    }
    EXPECT_EQ(printed(), "0,5");
}

// The readers and writers of numbers that the client's other code uses keep
// to the C locale's forms under a comma locale as well: Qt's texts and JSON
// (sizes, rates and percentages on screen and in requests) always write and
// read a '.', and the C library's integer readers take no form of the locale
// (no digit grouping), so "1.234" is 1 and "1234" is 1234 in every language.
// Log lines through QDebug keep the point too.
TEST(LibraryNumbers, qt_texts_and_json_keep_the_point_under_a_comma_locale)
{
    kvtest::CommaDecimalLocale de;
    ASSERT_TRUE(de.active()) << kvtest::commaLocaleName() << " is not installed: run scripts/setup.sh";
    EXPECT_EQ(QString::asprintf("%0.2fM", 1.5).toStdString(), "1.50M");
    EXPECT_EQ(QString::asprintf("%g", 0.25).toStdString(), "0.25");
    EXPECT_EQ(QString::number(1.5, 'f', 2).toStdString(), "1.50");
    EXPECT_EQ(QStringLiteral("%1").arg(2.5).toStdString(), "2.5");
    EXPECT_EQ(QStringLiteral("%1").arg(2.5, 0, 'f', 2).toStdString(), "2.50");
    EXPECT_EQ(QLocale::c().toString(2.5, 'f', 3).toStdString(), "2.500");
    EXPECT_EQ(QVariant(0.5).toString().toStdString(), "0.5");
    bool ok = false;
    EXPECT_EQ(QStringLiteral("2.5").toDouble(&ok), 2.5);
    EXPECT_TRUE(ok);
    QStringLiteral("2,5").toDouble(&ok);
    EXPECT_FALSE(ok) << "Qt reads no decimal comma";
    EXPECT_EQ(QByteArray("0.125").toDouble(&ok), 0.125);
    EXPECT_TRUE(ok);
    QString logged;
    QDebug(&logged).nospace() << 2.5 << ' ' << -0.125f;
    EXPECT_EQ(logged.toStdString(), "2.5 -0.125");
    const QByteArray json = QJsonDocument(QJsonArray{0.5, -1.25}).toJson(QJsonDocument::Compact);
    EXPECT_EQ(json.toStdString(), "[0.5,-1.25]");
    EXPECT_EQ(QJsonDocument::fromJson("[2.75]").array().at(0).toDouble(), 2.75);
}

struct integer_row {
    const char *text;
    long value; // what every integer reader takes from it
};

TEST(LibraryNumbers, c_integer_readers_take_no_locale_form_under_a_comma_locale)
{
    kvtest::CommaDecimalLocale de;
    ASSERT_TRUE(de.active()) << kvtest::commaLocaleName() << " is not installed: run scripts/setup.sh";
    const integer_row rows[] = {{"1234", 1234}, {"1.234", 1}, {"1,234", 1}, {"-12", -12}, {" 42x", 42}};
    for (const integer_row &r : rows) {
        EXPECT_EQ(std::strtol(r.text, nullptr, 10), r.value) << r.text;
        EXPECT_EQ(std::strtoll(r.text, nullptr, 10), r.value) << r.text;
        EXPECT_EQ(std::atoi(r.text), r.value) << r.text;
        EXPECT_EQ(std::atol(r.text), r.value) << r.text;
        EXPECT_EQ(std::stoi(r.text), r.value) << r.text;
        int scanned = 0;
        EXPECT_EQ(std::sscanf(r.text, "%d", &scanned), 1) << r.text;
        EXPECT_EQ(scanned, r.value) << r.text;
        if (r.value >= 0) {
            EXPECT_EQ(long(std::strtoul(r.text, nullptr, 10)), r.value) << r.text;
            EXPECT_EQ(long(std::strtoull(r.text, nullptr, 10)), r.value) << r.text;
            unsigned u = 0;
            EXPECT_EQ(std::sscanf(r.text, "%u", &u), 1) << r.text;
            EXPECT_EQ(long(u), r.value) << r.text;
        }
    }
    // Hexadecimal fields (an SSRC, a Digest nonce count, an AAC config).
    unsigned hex = 0;
    EXPECT_EQ(std::sscanf("1A2b.5", "%x", &hex), 1);
    EXPECT_EQ(hex, 0x1A2Bu);
    EXPECT_EQ(std::strtoul("00000a,1", nullptr, 16), 10ul);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d %ld %u %x", -1234, 5678L, 90u, 0xbeefu);
    EXPECT_STREQ(buf, "-1234 5678 90 beef");
}

} // namespace
