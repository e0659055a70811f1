// KvAppSettingItem<T>::value(): an absent key gives the default, stored text
// that is no T gives T's zero value (not the default), and a write through
// the shared handle is seen at once.
#include "ConfigTestFixture.h"

#include <QSize>
#include <QVariantList>

namespace {

// Each row of a table gives the text stored under one key, a default and the expected result; this
// tag carries the row's type to readAs, which turns it into the template argument of
// KvAppSettingItem. The parameterized test writes the settings file first and only then builds the
// item, so every row goes through real ini parsing. The later tests use the items directly and
// change values through the static settings() handle, not through the item.
enum class Kind { Bool, Int, UInt, Int64, String, List, Size };

struct ValueCase
{
    const char *name;
    Kind kind;
    // An empty string is not the same as nullptr: it writes the line "k=", so the key exists and
    // the default no longer applies.
    const char *stored; // the line's value in the file; nullptr: key absent
    QVariant defaultValue;
    QVariant expected;
};

// GoogleTest prints a failing parameter through this operator, found because it sits in the
// namespace of ValueCase; without it the struct would be shown as raw bytes.
std::ostream &operator<<(std::ostream &os, const ValueCase &c) { return os << c.name; }

// T must be known at compile time, so each case names its own instantiation and converts the
// default to that T before the item is built.
QVariant readAs(Kind kind, const QVariant &def)
{
    // Group "t" and name "k" must match the "[t]" and "k=" text that the parameterized test
    // writes, or each row would read as absent.
    const QString key = QStringLiteral("t/k");
    switch (kind) {
    case Kind::Bool:
        return KvAppSettingItem<bool>(key, def.toBool()).valueVariant();
    case Kind::Int:
        return KvAppSettingItem<int>(key, def.toInt()).valueVariant();
    case Kind::UInt:
        return KvAppSettingItem<uint>(key, def.toUInt()).valueVariant();
    case Kind::Int64:
        return KvAppSettingItem<qint64>(key, def.toLongLong()).valueVariant();
    case Kind::String:
        return KvAppSettingItem<QString>(key, def.toString()).valueVariant();
    case Kind::List:
        return KvAppSettingItem<QVariantList>(key, def.toList()).valueVariant();
    case Kind::Size:
        return KvAppSettingItem<QSize>(key, def.toSize()).valueVariant();
    }
    return QVariant();
}

// Not empty, so a row expecting an empty list can tell the zero value from the default.
const QVariantList kDefaultList{QStringLiteral("default")};

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class ItemValue : public ConfigFixture, public ::testing::WithParamInterface<ValueCase>
{
};

TEST_P(ItemValue, reads_default_value_or_zero_value)
{
    const ValueCase &c = GetParam();
    QByteArray text("[t]\n");
    // Tests the pointer, not the text: "42" gives "[t]\nk=42\n", while nullptr leaves the group
    // without a key.
    if (c.stored)
        text += QByteArray("k=") + c.stored + "\n";
    writeSettingsText(text);
    EXPECT_EQ(readAs(c.kind, c.defaultValue), c.expected);
}

// In every row with stored text the expected value differs from the default, so falling back to
// the default by mistake fails the row. The number rows sit at the edges of the type: 4294967295
// is the largest 32-bit uint and is kept, 4294967296 is one more and gives 0. QSettings itself
// decodes "@Size(1 2)" to a QSize, which converts to neither a string nor a list, and splits an
// unquoted "1, a" into two strings. Row names become test names, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Conversions, ItemValue,
    ::testing::Values(
        ValueCase{"bool_absent_gives_default", Kind::Bool, nullptr, true, true},
        ValueCase{"bool_true", Kind::Bool, "true", false, true},
        ValueCase{"bool_false_beats_default", Kind::Bool, "false", true, false},
        ValueCase{"bool_any_case", Kind::Bool, "TRUE", false, true},
        ValueCase{"bool_number_one", Kind::Bool, "1", false, true},
        ValueCase{"bool_number_zero", Kind::Bool, "0", true, false},
        ValueCase{"bool_garbage_gives_false_not_default", Kind::Bool, "abc", true, false},
        ValueCase{"bool_empty_gives_false", Kind::Bool, "", true, false},
        ValueCase{"int_absent_gives_default", Kind::Int, nullptr, 85, 85},
        ValueCase{"int_number", Kind::Int, "42", 85, 42},
        ValueCase{"int_negative", Kind::Int, "-7", 85, -7},
        ValueCase{"int_garbage_gives_zero", Kind::Int, "abc", 85, 0},
        ValueCase{"int_fraction_gives_zero", Kind::Int, "12.5", 85, 0},
        ValueCase{"int_empty_gives_zero", Kind::Int, "", 85, 0},
        ValueCase{"int_out_of_range_gives_zero", Kind::Int, "99999999999", 85, 0},
        ValueCase{"uint_absent_gives_default", Kind::UInt, nullptr, 1u, 1u},
        ValueCase{"uint_language_bit", Kind::UInt, "4194304", 1u, 4194304u},
        ValueCase{"uint_largest", Kind::UInt, "4294967295", 1u, 4294967295u},
        ValueCase{"uint_negative_gives_zero", Kind::UInt, "-1", 1u, 0u},
        ValueCase{"uint_too_large_gives_zero", Kind::UInt, "4294967296", 1u, 0u},
        ValueCase{"uint_garbage_gives_zero", Kind::UInt, "abc", 1u, 0u},
        ValueCase{"int64_absent_gives_default", Kind::Int64, nullptr, qint64(-1), qint64(-1)},
        ValueCase{"int64_large", Kind::Int64, "123456789012", qint64(-1), qint64(123456789012)},
        ValueCase{"int64_garbage_gives_zero", Kind::Int64, "abc", qint64(-1), qint64(0)},
        ValueCase{"string_absent_gives_default", Kind::String, nullptr, QStringLiteral("dflt"),
                  QStringLiteral("dflt")},
        ValueCase{"string_text", Kind::String, "hello", QStringLiteral("dflt"), QStringLiteral("hello")},
        ValueCase{"string_quoted_with_comma", Kind::String, "\"/x/a, b\"", QStringLiteral("dflt"),
                  QStringLiteral("/x/a, b")},
        ValueCase{"string_empty_beats_default", Kind::String, "", QStringLiteral("dflt"), QString()},
        ValueCase{"string_size_value_gives_empty", Kind::String, "@Size(1 2)", QStringLiteral("dflt"),
                  QString()},
        ValueCase{"list_absent_gives_default", Kind::List, nullptr, kDefaultList, kDefaultList},
        ValueCase{"list_values", Kind::List, "1, a", kDefaultList,
                  QVariantList{QStringLiteral("1"), QStringLiteral("a")}},
        ValueCase{"list_invalid_gives_empty", Kind::List, "@Invalid()", kDefaultList, QVariantList()},
        ValueCase{"list_size_value_gives_empty", Kind::List, "@Size(1 2)", kDefaultList, QVariantList()},
        ValueCase{"size_absent_gives_default", Kind::Size, nullptr, QSize(1024, 768), QSize(1024, 768)},
        ValueCase{"size_value", Kind::Size, "@Size(800 600)", QSize(1024, 768), QSize(800, 600)},
        ValueCase{"size_garbage_gives_invalid_size", Kind::Size, "abc", QSize(1024, 768), QSize()}),
    [](const ::testing::TestParamInfo<ValueCase> &info) { return std::string(info.param.name); });

using ItemWrites = ConfigFixture;

TEST_F(ItemWrites, write_through_shared_handle_is_seen_at_once)
{
    KvAppSettingItem<int> threshold(QStringLiteral("gen/cpuThreshold"), 85);
    KvAppSettingItem<bool> flag(QStringLiteral("gen/autolive"), false);
    // The items are built before these writes and are not told of them, so value() has to look the
    // key up again rather than keep what it had at construction.
    KvAppSettingItemBase::settings()->setValue(threshold.key, 60);
    KvAppSettingItemBase::settings()->setValue(flag.key, true);
    EXPECT_EQ(threshold.value(), 60);
    EXPECT_TRUE(flag.value());
    // An ini file holds text, hence the comparison with "60" and "true" rather than with an int
    // and a bool.
    EXPECT_EQ(valueOnDisk(threshold.key).toString(), QStringLiteral("60"));
    EXPECT_EQ(valueOnDisk(flag.key).toString(), QStringLiteral("true"));
}

TEST_F(ItemWrites, changed_default_leaves_stored_value_in_force)
{
    // The stored 2 equals the item's first default on purpose: after the default becomes 1 the
    // value must still be 2, so the key's presence decides, not a comparison with the default.
    writeSettingsText("[file]\nRecordType=2\n");
    KvAppSettingItem<int> stored(QStringLiteral("file/RecordType"), 2);
    KvAppSettingItem<int> absent(QStringLiteral("file/CaptureType"), 2);
    EXPECT_TRUE(stored.setDefaultVariant(1));
    EXPECT_TRUE(absent.setDefaultVariant(0));
    EXPECT_EQ(stored.value(), 2);
    EXPECT_EQ(absent.value(), 0);
    // "abc" does not convert to int, so the call must return false, and the default is still the 0
    // set above.
    EXPECT_FALSE(absent.setDefaultVariant(QStringLiteral("abc")));
    EXPECT_EQ(absent.defaultValue(), 0);
}

TEST_F(ItemWrites, missing_settings_file_reads_defaults_and_is_created_by_first_write)
{
    // The rest proves something only if the fixture starts without a file.
    ASSERT_FALSE(QFile::exists(settingsPath()));
    KvAppSettingItem<int> level(QStringLiteral("switch/level"), 0);
    EXPECT_EQ(level.value(), 0);
    KvAppSettingItemBase::settings()->setValue(level.key, 3);
    // The result is checked before the file is looked for, so a failed write shows up as such and
    // not just as a missing file.
    EXPECT_TRUE(KvAppSettingItemBase::writeSettings());
    EXPECT_TRUE(QFile::exists(settingsPath()));
}

} // namespace
