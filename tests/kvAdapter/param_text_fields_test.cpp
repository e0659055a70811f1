// Every text field the parameter pages write into a device record, from the
// pages' own descriptions: a text that fits its record (one byte short, or
// filling it) is written and read back whole; one byte more is cut before
// the letter the record cannot hold whole, never inside it, so no device
// record ever holds half a letter.
#include "param_text_rows.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <string>
#include <vector>

namespace {

using paramtext::TextRow;

// Writes `value` through the row alone into a record and reads it back.
std::string roundTrip(const TextRow &r, const std::string &value)
{
    kvparam::field f = r.row;
    f.count = nullptr;
    f.render_when = nullptr;
    f.save_when = nullptr;
    f.mode = kvparam::save::always;
    const std::size_t size = f.offset + kvparam::span(f);
    std::vector<uint8_t> record(size, 0xEE);
    Json::Value elem(Json::objectValue);
    const std::string name = f.key;
    switch (f.s) {
    case kvparam::shape::scalar: elem[name] = value; break;
    case kvparam::shape::array: elem[name].append(value); break;
    case kvparam::shape::items: elem[name].append(Json::Value(Json::objectValue))["item"] = value; break;
    default: ADD_FAILURE() << r.key << ": a text row of a shape this table does not know"; return std::string();
    }
    const kvparam::context ctx;
    EXPECT_TRUE(kvparam::store(&f, 1, elem, record.data(), record.size(), ctx)) << r.key;
    Json::Value back(Json::objectValue);
    kvparam::render(&f, 1, record.data(), record.size(), ctx, back);
    const Json::Value &v = f.s == kvparam::shape::scalar ? back[name]
                           : f.s == kvparam::shape::array ? back[name][0]
                                                          : back[name][0]["item"];
    return v.asString();
}

TEST(ParamTextFields, every_written_text_field_keeps_what_fits_whole_and_cuts_more_before_a_letter)
{
    const std::vector<TextRow> &rows = paramtext::textRows();
    // Device and channel names, users, servers, accounts, mail addresses ...
    ASSERT_GT(rows.size(), 50u);
    ASSERT_NE(paramtext::textRow(573, "ChnName"), nullptr);
    EXPECT_EQ(paramtext::textRow(573, "ChnName")->width, 40);
    ASSERT_NE(paramtext::textRow(502, "DeviceName"), nullptr);
    EXPECT_EQ(paramtext::textRow(502, "DeviceName")->width, 36);
    for (const TextRow &r : rows) {
        for (const std::string &letter : paramtext::wideLetters()) {
            SCOPED_TRACE(std::to_string(r.message) + " " + r.page + " " + r.key + " of " + std::to_string(r.width) +
                         " bytes, letters of " + std::to_string(letter.size()));
            ASSERT_GT(r.width, letter.size());
            for (std::size_t bytes : {std::size_t(r.width) - 1, std::size_t(r.width)}) {
                const std::string v = paramtext::lettersOf(bytes, letter);
                EXPECT_EQ(roundTrip(r, v), v) << bytes << " bytes";
            }
            const std::string over = paramtext::lettersOf(std::size_t(r.width) + 1, letter);
            EXPECT_EQ(roundTrip(r, over), over.substr(0, over.size() - letter.size())) << "one byte over";
        }
    }
}

} // namespace
