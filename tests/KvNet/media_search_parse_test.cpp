// Request bodies and reply parsers of the record search over the HTTP API.
#include "kv_json.h"
#include "record_search.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kvnet;

namespace {

std::vector<std::string> ids()
{
    std::vector<std::string> v(256);
    v[0] = "a";
    v[1] = "b";
    v[2] = "c";
    return v;
}

struct ExtraTypesCase {
    std::uint32_t types[4];
    const char *expected; // compact JSON of "record_type_ex", or "" when absent
};

class DayBodyExtraTypes : public ::testing::TestWithParam<ExtraTypesCase> {};

TEST_P(DayBodyExtraTypes, sends_the_types_up_to_the_last_non_zero_one)
{
    KvNetQueryRecordFileByDayParam q{};
    q.channel = 1;
    std::memcpy(q.record_type_ex, GetParam().types, sizeof q.record_type_ex);
    std::string body;
    ASSERT_TRUE(build_day_body(q, ids(), body));
    Json::Value v;
    ASSERT_TRUE(parse_json(body, v));
    if (GetParam().expected[0] == 0) {
        EXPECT_FALSE(v["data"].isMember("record_type_ex"));
    } else {
        Json::StreamWriterBuilder wb;
        wb["indentation"] = "";
        EXPECT_EQ(Json::writeString(wb, v["data"]["record_type_ex"]), GetParam().expected);
    }
    EXPECT_EQ(v["data"]["channel"][0].asString(), "b");
}

INSTANTIATE_TEST_SUITE_P(Types, DayBodyExtraTypes,
                         ::testing::Values(ExtraTypesCase{{7, 0, 0, 0}, "[7]"}, ExtraTypesCase{{0, 9, 0, 0}, "[0,9]"},
                                           ExtraTypesCase{{0, 0, 0, 0}, ""}, ExtraTypesCase{{1, 2, 3, 4}, "[1,2,3,4]"}));

TEST(SearchBodies, unknown_stream_or_channel_builds_nothing)
{
    std::string body;
    KvNetQueryRecordFileByDayParam d{};
    d.stream = 2;
    EXPECT_FALSE(build_day_body(d, ids(), body));
    d.stream = 0;
    d.channel = 256;
    EXPECT_FALSE(build_day_body(d, ids(), body));
    d.channel = 3; // no identifier
    EXPECT_FALSE(build_day_body(d, ids(), body));
    KvNetQueryRecordFileByMonthParam m{};
    m.channel_mask[0] = 1;
    m.stream = 3;
    EXPECT_FALSE(build_month_body(m, ids(), body));
}

TEST(SearchBodies, month_body_lists_channels_in_bit_order)
{
    KvNetQueryRecordFileByMonthParam m{};
    m.channel_mask[0] = 0x5;
    m.start = KvNetRecordTime{2023, 12, 1, 0, 0, 0, 0};
    std::string body;
    ASSERT_TRUE(build_month_body(m, ids(), body));
    EXPECT_EQ(body, R"({"version":"1.0","data":{"channel":["a","c"],"start_date":"12/01/2023",)"
                    R"("stream_type":"Mainstream","search_type":"Record"}})");
}

TEST(SearchReplies, extra_entries_are_ignored_and_long_type_names_are_cut)
{
    const std::string body =
        R"({"data":{"record":[[{"start_date":"01/02/2024","start_time":"03:04:05","end_date":"01/02/2024",)"
        R"("end_time":"03:04:06","record_type_ex":[1,2,3,4,5,6],"new_record_type":"0123456789"}]]}})";
    std::vector<std::uint8_t> recs;
    std::size_t size = 0;
    std::vector<std::string> texts;
    ASSERT_EQ(parse_day_reply(200, body, 1, recs, size, texts), search_outcome::records);
    ASSERT_EQ(size, sizeof(KvNetRecordFile));
    ASSERT_EQ(recs.size(), size);
    KvNetRecordFile f;
    std::memcpy(&f, recs.data(), sizeof f);
    EXPECT_EQ(f.start.year, 2024);
    EXPECT_EQ(f.start.month, 1);
    EXPECT_EQ(f.start.day, 2);
    EXPECT_EQ(f.start.second, 5);
    EXPECT_EQ(f.record_type_ex[0], 1);
    EXPECT_EQ(f.record_type_ex[3], 4);
    EXPECT_EQ(std::memcmp(f.new_record_type, "01234567", 8), 0);
    EXPECT_EQ(f.lock, 0);
}

// jsoncpp throws when an integer is read beyond its range; the replies read
// flags and types of any integer.
TEST(SearchReplies, integers_beyond_the_signed_64_bit_range_are_read)
{
    const std::string day =
        R"({"data":{"record":[[{"start_date":"01/02/2024","start_time":"03:04:05","end_date":"01/02/2024",)"
        R"("end_time":"03:04:06","lock":18446744073709551615,"dst_flag":9223372036854775808}]]}})";
    std::vector<std::uint8_t> recs;
    std::size_t size = 0;
    std::vector<std::string> texts;
    ASSERT_EQ(parse_day_reply(200, day, 4, recs, size, texts), search_outcome::records);
    KvNetRecordFileEx ex;
    ASSERT_EQ(recs.size(), sizeof ex);
    std::memcpy(&ex, recs.data(), sizeof ex);
    EXPECT_EQ(ex.lock, 1);
    EXPECT_EQ(ex.dst_flag, 1);

    std::vector<KvNetRecordMonthDay> days;
    ASSERT_EQ(parse_month_reply(200, R"({"data":{"is_has_rec":[1,1],"record_type":[9223372036854775809,-255]}})", 2024,
                                2, days),
              search_outcome::records);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].record_type, 1);
    EXPECT_EQ(days[1].record_type, 1);
}

TEST(SearchReplies, refusals_are_told_apart)
{
    std::vector<KvNetRecordMonthDay> days;
    EXPECT_EQ(parse_month_reply(400, R"({"error_code":"no_permission"})", 2024, 1, days), search_outcome::no_permission);
    EXPECT_EQ(parse_month_reply(400, R"({"error_code":"no_permission "})", 2024, 1, days), search_outcome::refused);
    EXPECT_EQ(parse_month_reply(400, "<html>", 2024, 1, days), search_outcome::end);
    EXPECT_EQ(parse_month_reply(200, R"({"data":{"is_has_rec":[],"record_type":[]}})", 2024, 1, days),
              search_outcome::end);
}

} // namespace
