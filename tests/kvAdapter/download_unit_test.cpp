// Record download in the wrapper without a logged-in device: the status
// texts, the source records of both requests, refused requests, and the
// delivery rule around stop (on a connection that never logs in, so the
// SDK's download waits and the test drives the callbacks itself).
#include "DevConnection.h"
#include "download_record.h"
#include "kv_sdk_wrapper.h"
#include "record_info.h"
#include "wrap_test_util.h"

#include "KvNetDownload.h"

#include "KvWideLetters.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kvwraptest::read_json;

// The entry is a plain byte array whose fields are reached by offset, so the value is copied out
// rather than read through a cast pointer, which could be misaligned. It comes out in host byte
// order, just as extern_copy writes it.
uint32_t u32_at(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

TEST(DownloadStatus, every_code_has_its_text_and_the_rest_are_unknown_errors)
{
    // 293, 300 and 309 sit between known codes, so a lookup by range instead of by exact number
    // would fail here.
    const std::vector<std::pair<uint32_t, const char *>> table = {
        {290, "download close"},     {291, "download ok"},       {292, "no file"},
        {294, "storage record file err"}, {295, "download percent"}, {306, "device playback"},
        {307, "hdd format"},         {308, "not enough bandwidth"}, {310, "no authority"},
        {311, "modify hdd"},         {293, "unknown error"},     {300, "unknown error"},
        {309, "unknown error"},      {0, "unknown error"},
        // The network SDK's refusal it keeps asking after: the device refused it.
        {312, KV_STATUS_DOWNLOAD_REFUSED},
    };
    // The percent is 7 with every code, which shows that it is reported even when the status is an
    // unknown error.
    for (const auto &row : table) {
        const Json::Value v = read_json(download_status_json(row.first, 7));
        EXPECT_EQ(v["status"].asString(), row.second) << row.first;
        EXPECT_EQ(v["percent"].asUInt(), 7u) << row.first;
    }
}

TEST(DownloadStatus, is_written_with_the_default_writer_percent_first)
{
    // The comparison is on the text and not on parsed values, so tabs, the space before the colon
    // and the key order all count. The writer sorts object keys, which puts percent before status.
    EXPECT_EQ(download_status_json(295, 40), "{\n\t\"percent\" : 40,\n\t\"status\" : \"download percent\"\n}");
}

// Builds a copy of form 3 with a different value in each field, so a field read at a wrong offset
// shows up: size at 0, type at 20, id at 28 and four new types from 48 to 63 of the 84 bytes.
record_copy extern_copy()
{
    record_copy c;
    c.channel = 5;
    c.streamType = 0x101;
    c.form = 3;
    c.entry.assign(84, 0);
    const uint32_t size = 84, type = 9, id = 77, nt[4] = {1, 2, 3, 4};
    std::memcpy(c.entry.data(), &size, 4);
    std::memcpy(c.entry.data() + 20, &type, 4);
    std::memcpy(c.entry.data() + 28, &id, 4);
    std::memcpy(c.entry.data() + 48, nt, sizeof nt);
    c.text = "{\"record_type_arr\":[7]}";
    return c;
}

TEST(DownloadSource, an_extern_copy_keeps_its_own_text_and_reads_as_new_form_with_flag_2)
{
    const record_copy c = extern_copy();
    download_source s;
    // The flag equals the copy's own form here, so the text is expected to come over together with
    // the entry.
    ASSERT_TRUE(download_source_from_copy(c, 3, s));
    EXPECT_EQ(s.channel, 5u);
    EXPECT_EQ(s.streamType, 0x101u);
    EXPECT_EQ(s.form, 3);
    EXPECT_EQ(s.text, c.text);
    EXPECT_EQ(u32_at(s.entry + 28), 77u);

    // s is reused and still holds the text of the call before, so an empty text proves that form 2
    // clears it instead of leaving it alone.
    ASSERT_TRUE(download_source_from_copy(c, 2, s));
    EXPECT_EQ(s.form, 2);
    EXPECT_TRUE(s.text.empty());
    EXPECT_EQ(std::memcmp(s.entry, c.entry.data(), 76), 0);
    for (int i = 76; i < 84; ++i)
        EXPECT_EQ(s.entry[i], 0) << i;

    // A 56-byte copy read in a longer form leaves the rest zero.
    record_copy old = c;
    // The cut at 56 falls inside the new types: the values 1 and 2 at 48 and 52 stay, 3 and 4 at
    // 56 and 60 go. The call before left 3 and 4 in s, so the zeros also prove that old bytes are
    // cleared.
    old.entry.resize(56);
    ASSERT_TRUE(download_source_from_copy(old, 3, s));
    EXPECT_EQ(u32_at(s.entry + 48), 1u);
    for (int i = 56; i < 84; ++i)
        EXPECT_EQ(s.entry[i], 0) << i;

    // 0 and 4 lie just outside the forms 1 to 3 that these tests use, and -1 covers a negative
    // flag.
    for (int flag : {0, 4, -1})
        EXPECT_FALSE(download_source_from_copy(c, flag, s)) << flag;
}

TEST(DownloadSource, by_time_takes_four_new_types_at_the_forms_offset)
{
    download_source s;
    // Form 1 keeps its types from byte 28, so four of them fill 28 to 43. A fifth would land at
    // 44, which is why that word is checked for zero below.
    ASSERT_TRUE(download_source_for_time(
        read_json("{\"channel\":2,\"streamtype\":1,\"union flag\":1,\"type\":4,\"New Type\":[1,2,3,4,5,6]}"), s));
    EXPECT_EQ(s.channel, 2u);
    EXPECT_EQ(s.streamType, 1u);
    EXPECT_EQ(u32_at(s.entry + 20), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(u32_at(s.entry + 28 + 4 * i), uint32_t(i + 1));
    EXPECT_EQ(u32_at(s.entry + 44), 0u); // the fifth value is ignored

    // Form 3 moves the types to byte 48 and is the form that carries the array as text. It is
    // written compactly, so the space in "[1, 2]" is gone from the result.
    ASSERT_TRUE(download_source_for_time(
        read_json("{\"union flag\":3,\"New Type\":[8],\"record type arr\":[1, 2]}"), s));
    EXPECT_EQ(u32_at(s.entry + 48), 8u);
    EXPECT_EQ(s.text, "[1,2]");

    // The same array is given with form 2. s still holds "[1,2]" from the form 3 call, so the text
    // has to be emptied, not just left unset.
    ASSERT_TRUE(download_source_for_time(read_json("{\"union flag\":2,\"record type arr\":[1]}"), s));
    EXPECT_TRUE(s.text.empty());
}

TEST(DownloadSource, by_time_refuses_an_unknown_form_or_a_mistyped_key)
{
    download_source s;
    // 4294967298 is 2^32 + 2: cut to 32 bits it would pass as form 2, so the number must be
    // checked before it is narrowed. The empty object shows that the form has no default.
    for (const char *text : {"{\"union flag\":0}", "{\"union flag\":4}", "{}",
                             "{\"union flag\":2,\"channel\":\"one\"}", "{\"union flag\":2,\"type\":-1}",
                             "{\"union flag\":2,\"New Type\":[\"x\"]}", "{\"union flag\":4294967298}"})
        EXPECT_FALSE(download_source_for_time(read_json(text), s)) << text;
}

// ---------------------------------------------------------------------------

struct Caller {
    // Taken by both callbacks, so calls arriving on different threads cannot change the vectors at
    // the same time.
    std::mutex mutex;
    std::vector<std::string> texts;
    std::vector<uint32_t> blocks;
    // The value on_data hands back; a test changes it to see whether the session passes the
    // caller's answer on.
    int result = 0;
    static void on_status(const char *json, void *user)
    {
        auto *c = static_cast<Caller *>(user);
        std::lock_guard<std::mutex> lock(c->mutex);
        c->texts.emplace_back(json);
    }
    // Keeps the length of a block and not its bytes, which is enough to tell which calls got
    // through and in which order.
    static int on_data(const char *, uint32_t length, void *user)
    {
        auto *c = static_cast<Caller *>(user);
        std::lock_guard<std::mutex> lock(c->mutex);
        c->blocks.push_back(length);
        return c->result;
    }
};

// Valid in every key, and used both as the text given to start and, parsed, as the input of the
// source record. Tests that need a bad request replace or alter it.
const char *time_request =
    "{\"channel\":1,\"streamtype\":0,\"union flag\":2,\"type\":255,\"begin time\":\"2024-05-07 10:00:00\","
    "\"end time\":\"2024-05-07 11:00:00\",\"file name\":\"/tmp/kvwrap_never.avi\",\"Size\":1000}";

TEST(DownloadSession, delivers_while_active_and_nothing_after_stop)
{
    kvnet::DevConnection conn; // never logs in: the SDK's worker waits
    Caller c;
    // Declared after conn and c, so it is destroyed before them and does not outlive the
    // connection or the caller its callbacks point to.
    download_record s(nullptr, "dev", &conn);
    download_source src;
    ASSERT_TRUE(download_source_for_time(read_json(time_request), src));
    ASSERT_EQ(s.start(time_request, true, src, 1000, &Caller::on_status, &Caller::on_data, &c), 0);
    EXPECT_TRUE(s.is_active());

    // Of these four calls three must reach the caller: 295 with its percent, 300 as an unknown
    // error, and the ready-made JSON unchanged. The one with a null user has no session to deliver
    // to.
    download_record::KvNetDownloadRecordStatusCallbackExFun(295, 40, 0, &s);
    download_record::KvNetDownloadRecordStatusCallbackExFun(300, 3, 0, &s);
    download_record::KvNetDownloadRecordHttpStatusCallbackExFun("{\"status\":\"p2p mode\"}", &s);
    download_record::KvNetDownloadRecordStatusCallbackExFun(295, 1, 0, nullptr);
    EXPECT_EQ(download_record::KvNetDownloadRecordDataCallbackFun("abc", 3, &s), 0);
    c.result = 1;
    // The caller's 1 comes back as the result, yet the block was delivered, so its length 4 is in
    // the list at the end.
    EXPECT_EQ(download_record::KvNetDownloadRecordDataCallbackFun("abcd", 4, &s), 1);
    // Null data gives 1 without reaching the caller: the list ends as 3, 4 and has no second 4.
    EXPECT_EQ(download_record::KvNetDownloadRecordDataCallbackFun(nullptr, 4, &s), 1);

    EXPECT_EQ(s.stop(), 0);
    EXPECT_FALSE(s.is_active());
    // Back to 0, so that the 1 expected from the data callback after stop can only come from the
    // session itself.
    c.result = 0;
    download_record::KvNetDownloadRecordStatusCallbackExFun(290, 0, 0, &s);
    download_record::KvNetDownloadRecordHttpStatusCallbackExFun("{\"status\":\"late\"}", &s);
    EXPECT_EQ(download_record::KvNetDownloadRecordDataCallbackFun("abc", 3, &s), 1);
    // Stopping a second time is allowed and gives 0 again.
    EXPECT_EQ(s.stop(), 0);

    // Counted after the late callbacks, so a status delivered after stop would appear as a fourth
    // text.
    ASSERT_EQ(c.texts.size(), 3u);
    EXPECT_EQ(read_json(c.texts[0])["status"].asString(), "download percent");
    EXPECT_EQ(read_json(c.texts[0])["percent"].asUInt(), 40u);
    EXPECT_EQ(read_json(c.texts[1])["status"].asString(), "unknown error");
    EXPECT_EQ(c.texts[2], "{\"status\":\"p2p mode\"}");
    EXPECT_EQ(c.blocks, (std::vector<uint32_t>{3, 4}));
}

TEST(DownloadSession, refused_requests_leave_it_inactive)
{
    kvnet::DevConnection conn;
    download_source src;
    ASSERT_TRUE(download_source_for_time(read_json(time_request), src));
    struct Row {
        const char *json;
        bool byTime;
        void *connection;
        int want;
    };
    // Text that is no JSON object gives -3. An object with a missing, empty or mistyped file name,
    // or a missing or unreadable begin time, gives -1, as does a refusal by the SDK. src is valid
    // in every row, so it is not the cause.
    const std::vector<Row> rows = {
        {"not json", true, &conn, -3},
        {"[1]", true, &conn, -3},
        {"{\"begin time\":\"2024-05-07 10:00:00\",\"end time\":\"2024-05-07 11:00:00\"}", true, &conn, -1},
        {"{\"file name\":\"\",\"begin time\":\"2024-05-07 10:00:00\",\"end time\":\"2024-05-07 11:00:00\"}", true,
         &conn, -1},
        {"{\"file name\":\"/tmp/x.avi\",\"end time\":\"2024-05-07 11:00:00\"}", true, &conn, -1},
        {"{\"file name\":\"/tmp/x.avi\",\"begin time\":\"yesterday\",\"end time\":\"2024-05-07 11:00:00\"}", true,
         &conn, -1},
        {"{\"file name\":7,\"begin time\":\"2024-05-07 10:00:00\",\"end time\":\"2024-05-07 11:00:00\"}", true, &conn,
         -1},
        {time_request, true, nullptr, -1}, // the SDK refuses a null connection
        {"{\"file name\":\"/tmp/x.avi\"}", false, nullptr, -1},
    };
    for (const Row &row : rows) {
        Caller c;
        // A new session for each row, so the inactive state is the result of this start and not
        // left from an earlier one.
        download_record s(nullptr, "dev", row.connection);
        EXPECT_EQ(s.start(row.json, row.byTime, src, 0, &Caller::on_status, nullptr, &c), row.want) << row.json;
        EXPECT_FALSE(s.is_active()) << row.json;
    }
}

// The target path goes into a field of 255 bytes: a path of wide letters of
// 254 or 255 bytes starts the download; one byte more is refused, as cut it
// would name another file and could end in half a letter.
TEST(DownloadSession, a_file_name_longer_than_its_255_byte_field_is_refused_not_cut)
{
    kvnet::DevConnection conn;
    for (const std::string &letter : kvtest::wideLetters()) {
        for (std::size_t bytes : {std::size_t(254), std::size_t(255), std::size_t(256)}) {
            SCOPED_TRACE(std::to_string(bytes) + " bytes of " + std::to_string(letter.size()) + "-byte letters");
            Json::Value req = read_json(time_request);
            // "/tmp/" takes 5 bytes, so 250 bytes of letters make a path of 255. The assertion
            // below makes sure the length is met exactly, as the case depends on a single byte.
            req["file name"] = "/tmp/" + kvtest::lettersOf(bytes - 5, letter);
            ASSERT_EQ(req["file name"].asString().size(), bytes);
            Json::StreamWriterBuilder w;
            const std::string text = Json::writeString(w, req);
            download_source src;
            ASSERT_TRUE(download_source_for_time(req, src));
            download_record s(nullptr, "dev", &conn);
            EXPECT_EQ(s.start(text.c_str(), true, src, 0, nullptr, nullptr, nullptr), bytes > 255 ? -1 : 0);
            s.stop();
        }
    }
}

TEST(DownloadEntries, refuse_null_handles_and_unknown_record_copies)
{
    EXPECT_EQ(kv_start_download_by_file(nullptr, "{}", nullptr, nullptr), nullptr);
    EXPECT_EQ(kv_start_download_by_time(nullptr, "{}", nullptr, nullptr), nullptr);
    EXPECT_EQ(kv_start_download_by_file_v1(nullptr), nullptr);
    EXPECT_EQ(kv_start_download_by_time_v1(nullptr), nullptr);
    download_by_file_param fp{};
    download_by_time_param tp{};
    EXPECT_EQ(kv_start_download_by_file_v1(&fp), nullptr);
    EXPECT_EQ(kv_start_download_by_time_v1(&tp), nullptr);
    // The start calls answer a null handle with a null pointer, while stop has a number to return
    // and gives -5.
    EXPECT_EQ(kv_stop_download(nullptr), -5);
    // No search has given out these numbers.
    record_copy unused;
    EXPECT_FALSE(find_record_copy(0x7FFF0001ull, unused));
}

} // namespace
