// The field engine of the parameter pages without a device: the number
// reader, the writer, each field kind and shape rendered and saved, the
// day-mask plane, the channel word of a one-channel refresh, and the page
// tables against their record sizes.
#include "pages/AlarmMotion.h"
#include "KvTestSupport.h"
#include "pages/RecPlan.h"
#include "param_fields.h"
#include "param_page.h"
#include "param_router.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace {

using namespace kvparam;

// EXPECT_TRUE is used because an ASSERT can only leave a function that returns void. A text that
// does not parse is therefore reported but the test goes on with whatever value was read.
Json::Value param_json(const std::string &text)
{
    Json::Value v;
    EXPECT_TRUE(kvparam::parse(text, v)) << text;
    return v;
}

TEST(ParamNumberReader, reads_integers_exactly_truncates_reals_and_refuses_other_types)
{
    struct Row {
        const char *text;
        bool ok;
        int64_t value;
    };
    // The refused rows split in two: 1e300 is a number but far outside 64 bits, while text, arrays
    // and objects have no number to give. 18446744073709551615 has all 64 bits set, which a signed
    // 64-bit integer reads as -1.
    const Row rows[] = {
        {"null", true, 0},
        {"true", true, 1},
        {"false", true, 0},
        {"-5", true, -5},
        {"4294967295", true, 4294967295LL}, // jsoncpp's asInt() throws on this one
        {"18446744073709551615", true, -1}, // unsigned 64-bit: bits kept
        {"3.9", true, 3},
        {"-3.9", true, -3},
        {"1e300", false, 0},
        {"\"7\"", false, 0},
        {"[1]", false, 0},
        {"{\"a\":1}", false, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        // No row expects 12345, so a reader that answers true without storing a number is caught.
        // After a refusal the variable is not looked at.
        int64_t out = 12345;
        EXPECT_EQ(read_number(param_json(row.text), out), row.ok);
        if (row.ok) {
            EXPECT_EQ(out, row.value);
        }
    }
}

TEST(ParamWriter, writes_compact_sorted_text_with_a_line_feed_and_keeps_8_bit_bytes)
{
    Json::Value v(Json::objectValue);
    v["b"] = 1;
    v["a"] = Json::Value(Json::arrayValue);
    v["a"].append(2);
    v["a"].append(3);
    // The length is given so that exactly these two bytes are stored. The keys are set in the
    // order b, a, Z and must come out by byte value: 'Z' is 0x5A, below 'a' at 0x61.
    v["Z"] = std::string("\xD6\xD0", 2); // GBK for the character "middle": not UTF-8
    EXPECT_EQ(kvparam::write(v), "{\"Z\":\"\xD6\xD0\",\"a\":[2,3],\"b\":1}\n");
    EXPECT_EQ(kvparam::write(Json::Value(Json::arrayValue)), "[]\n");
}

// A 64-byte structure carrying one field of every kind.
constexpr std::size_t kinds_size = 64;

// Bytes 0 to 3, 10, 11, 42, 43 and those from 50 on belong to no row. The u64 row is one field
// here but appears in JSON as two keys, "u64Lo" from bytes 24 to 27 and "u64Hi" from bytes 28 to
// 31.
const field kind_rows[] = {
    scalar("u8", 4, kind::u8),
    scalar("i8", 5, kind::i8),
    scalar("u16", 6, kind::u16),
    scalar("i16", 8, kind::i16),
    scalar("u32", 12, kind::u32),
    scalar("i32", 16, kind::i32),
    scalar("f32", 20, kind::f32),
    scalar("u64", 24, kind::u64),
    text("text", 32, 8),
    bits("nibble", 40, kind::nibble, 4),
    bits("bit", 41, kind::bit, 3),
    scalar("ip", 44, kind::ipv4),
    scalar("opt", 48, kind::u8, save::when_present),
    scalar("ro", 49, kind::u8, save::never),
};

// Stores one JSON object into a record filled beforehand and returns the record even when the
// store refuses it. The fill 0xAA is binary 10101010: both halves of a byte are non-zero and bit 3
// is set, so a field that should be kept can be told from one that was cleared.
std::vector<uint8_t> saved(const std::string &elem, bool *ok = nullptr, uint8_t fill = 0xAA)
{
    std::vector<uint8_t> rec(kinds_size, fill);
    context ctx;
    const bool r = store(kind_rows, sizeof kind_rows / sizeof kind_rows[0], param_json(elem), rec.data(), rec.size(), ctx);
    if (ok)
        *ok = r;
    return rec;
}

TEST(ParamFields, each_kind_renders_from_its_bytes)
{
    std::vector<uint8_t> rec(kinds_size, 0);
    rec[4] = 0xFF;                      // u8 255
    rec[5] = 0xFE;                      // i8 -2
    rec[6] = 0x34, rec[7] = 0x12;       // u16 0x1234
    rec[8] = 0xFE, rec[9] = 0xFF;       // i16 -2
    put_u32(&rec[12], 0xFFFFFFFFu);
    put_u32(&rec[16], 0xFFFFFFFEu);     // i32 -2
    const float f = 1.5f;
    std::memcpy(&rec[20], &f, 4);
    put_u32(&rec[24], 7);
    put_u32(&rec[28], 9);
    std::memcpy(&rec[32], "ABCDEFGH", 8); // fills the field: no terminator
    // The low half of 0xA5 is 5, so reading the wrong half would give 5 instead of 10.
    rec[40] = 0xA5;                      // nibble from bit 4: 10
    rec[41] = 0x08;                      // bit 3
    rec[44] = 192, rec[45] = 168, rec[46] = 1, rec[47] = 20;
    Json::Value obj(Json::objectValue);
    render(kind_rows, sizeof kind_rows / sizeof kind_rows[0], rec.data(), rec.size(), context(), obj);
    EXPECT_EQ(obj["u8"].asInt(), 255);
    EXPECT_EQ(obj["i8"].asInt(), -2);
    EXPECT_EQ(obj["u16"].asInt(), 0x1234);
    EXPECT_EQ(obj["i16"].asInt(), -2);
    // The type is checked before the value: a render that passed through a signed 32-bit number
    // would yield -1, which isUInt() refuses.
    EXPECT_TRUE(obj["u32"].isUInt());
    EXPECT_EQ(obj["u32"].asUInt(), 0xFFFFFFFFu);
    EXPECT_EQ(obj["i32"].asInt(), -2);
    EXPECT_DOUBLE_EQ(obj["f32"].asDouble(), 1.5);
    EXPECT_EQ(obj["u64Lo"].asUInt(), 7u);
    EXPECT_EQ(obj["u64Hi"].asUInt(), 9u);
    EXPECT_EQ(obj["text"].asString(), "ABCDEFGH");
    EXPECT_EQ(obj["nibble"].asInt(), 10);
    EXPECT_EQ(obj["bit"].asInt(), 1);
    EXPECT_EQ(obj["ip"].asString(), "192.168.1.20");
}

TEST(ParamFields, saving_keeps_the_low_bits_truncates_reals_and_honours_save_modes)
{
    struct Row {
        const char *name;
        const char *elem;
        std::size_t offset;
        std::vector<uint8_t> bytes;
    };
    // Whole numbers are cut to the width of the field: 511 is 0x1FF and leaves 0xFF, 65537 is
    // 0x10001 and leaves 1, and 4294967298 is 2^32 + 2 and leaves 2. For the packed fields the
    // fill shows through: nibble 3 turns 0xAA into 0x3A, and clearing bit 3 takes 0x08 away to
    // leave 0xA2.
    const Row rows[] = {
        {"u8 low bits", R"({"u8":511})", 4, {0xFF}},
        {"u8 real truncated", R"({"u8":7.9})", 4, {7}},
        {"u8 negative", R"({"u8":-1})", 4, {0xFF}},
        {"u8 missing reads 0", R"({})", 4, {0}},
        {"u8 bool", R"({"u8":true})", 4, {1}},
        {"u16 low bits", R"({"u16":65537})", 6, {1, 0}},
        {"u32 all bits", R"({"u32":4294967295})", 12, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"u32 real truncated", R"({"u32":4294967295.7})", 12, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"u32 beyond 32 bits", R"({"u32":4294967298})", 12, {2, 0, 0, 0}},
        {"u64 halves", R"({"u64Lo":1,"u64Hi":2})", 24, {1, 0, 0, 0, 2, 0, 0, 0}},
        {"text full width", R"({"text":"ABCDEFGHIJ"})", 32, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
        {"text short clears the rest", R"({"text":"ab"})", 32, {'a', 'b', 0, 0, 0, 0, 0, 0}},
        {"text GBK bytes as they are", "{\"text\":\"\xD6\xD0\"}", 32, {0xD6, 0xD0, 0, 0, 0, 0, 0, 0}},
        {"nibble keeps the other half", R"({"nibble":3})", 40, {0x3A}},
        {"bit keeps the other bits", R"({"bit":0})", 41, {0xA2}},
        {"ipv4", R"({"ip":"10.0.0.255"})", 44, {10, 0, 0, 255}},
        {"when present: absent keeps", R"({})", 48, {0xAA}},
        {"when present: null keeps", R"({"opt":null})", 48, {0xAA}},
        {"when present: present writes", R"({"opt":5})", 48, {5}},
        {"never written", R"({"ro":5})", 49, {0xAA}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        bool ok = false;
        const std::vector<uint8_t> rec = saved(row.elem, &ok);
        ASSERT_TRUE(ok);
        // Compares just the bytes the row names. The other plain fields are absent from the JSON
        // and have been saved as 0, so the rest of the record no longer holds the fill.
        EXPECT_EQ(std::vector<uint8_t>(rec.begin() + std::ptrdiff_t(row.offset),
                                       rec.begin() + std::ptrdiff_t(row.offset + row.bytes.size())),
                  row.bytes);
    }
}

TEST(ParamFields, real_saves_by_value)
{
    bool ok = false;
    const std::vector<uint8_t> rec = saved(R"({"f32":0.1})", &ok);
    ASSERT_TRUE(ok);
    float f;
    // The bytes are copied into a float rather than read through a cast pointer, which the
    // aliasing rules of C++ do not allow. 0.1 has no exact binary form, hence the comparison with
    // the float 0.1f and a small tolerance.
    std::memcpy(&f, &rec[20], 4);
    EXPECT_FLOAT_EQ(f, 0.1f);
}

TEST(ParamFields, a_value_of_the_wrong_type_refuses_the_element)
{
    const char *bad[] = {
        R"({"u8":"5"})",           // a string for a number
        R"({"u32":[1]})",
        R"({"i32":{"a":1}})",
        R"({"text":5})",
        R"({"ip":"300.1.1.1"})",
        R"({"ip":"1.2.3"})",
        R"({"f32":"1.5"})",
        R"([1,2])",                // not an object
    };
    for (const char *elem : bad) {
        SCOPED_TRACE(elem);
        // Starts as true so that the test passes only when the store reports a refusal. The
        // returned record is dropped: what may have been written before the bad value was met is
        // not pinned down here.
        bool ok = true;
        saved(elem, &ok);
        EXPECT_FALSE(ok);
    }
}

const field shape_members[] = {scalar("x", 0, kind::i16), scalar("y", 2, kind::i16)};

int three(const context &) { return 3; }

// An array with room for four entries whose length comes from a callback on the context. The
// callback answers 3, so the fourth byte, at offset 43, must be neither saved nor rendered.
field counted()
{
    field f = array("counted", 40, kind::u8, 4);
    f.count = three;
    return f;
}

// The rows take bytes 0-3, 4-7, 8-13, 16-27, 28-31, 32-37 and 40-43, which leaves gaps at 14-15
// and 38-39. A table element is 6 bytes apart from the next but its members cover 4, so two bytes
// of each element belong to no field.
const field shape_rows[] = {
    array("all", 0, kind::u8, 4),
    array("some", 4, kind::u8, 4, extent::json_length),
    grid("grid", 8, kind::u8, 2, 3),
    table("table", 16, 2, 6, shape_members),
    object("obj", 28, shape_members),
    items("items", 32, kind::i16, 3, save::always, 2),
    counted(),
};

TEST(ParamFields, shapes_save_within_their_bounds)
{
    // Four bytes longer than the last row needs, so a write past byte 43 would show up in the
    // comparison.
    std::vector<uint8_t> rec(48, 0xAA);
    const Json::Value elem = param_json(R"({
        "all": [1, 2],
        "some": [5, 6, 7, 8, 9, 10],
        "grid": [[1, 2, 3, 4], [5]],
        "table": [{"x": 1, "y": -1}, {"x": 2}, {"x": 99}],
        "obj": {"x": 3, "y": 4},
        "items": [{"item": -2}, {"item": 3}],
        "counted": [1, 2, 3, 4, 5]
    })");
    ASSERT_TRUE(store(shape_rows, sizeof shape_rows / sizeof shape_rows[0], elem, rec.data(), rec.size(), context()));
    // The expected bytes separate two rules: an entry missing inside a shape's own length becomes
    // 0, while bytes that belong to no entry keep 0xAA.
    const std::vector<uint8_t> want = {
        1, 2, 0, 0,                      // all: missing entries read 0
        5, 6, 7, 8,                      // some: at most n
        1, 2, 3, 5, 0, 0,                // grid: row 0 cut to 3 columns, row 1 padded
        0xAA, 0xAA,                      // untouched gap
        1, 0, 0xFF, 0xFF, 0xAA, 0xAA,    // table element 0 (stride 6)
        2, 0, 0, 0, 0xAA, 0xAA,          // table element 1; element 2 beyond n ignored
        3, 0, 4, 0,                      // obj
        0xFE, 0xFF, 3, 0, 0, 0,          // items
        0xAA, 0xAA,
        1, 2, 3, 0xAA,                   // counted: the device's 3 entries
        0xAA, 0xAA, 0xAA, 0xAA,
    };
    EXPECT_EQ(rec, want);

    Json::Value obj(Json::objectValue);
    // Rendering follows the shape and not the JSON that was saved. Two items were sent but three
    // come back, the last as 0, and row 1 of the grid comes back padded as [5,0,0].
    render(shape_rows, sizeof shape_rows / sizeof shape_rows[0], rec.data(), rec.size(), context(), obj);
    EXPECT_EQ(kvparam::write(obj["grid"]), "[[1,2,3],[5,0,0]]\n");
    EXPECT_EQ(kvparam::write(obj["table"]), "[{\"x\":1,\"y\":-1},{\"x\":2,\"y\":0}]\n");
    EXPECT_EQ(kvparam::write(obj["items"]), "[{\"item\":-2},{\"item\":3},{\"item\":0}]\n");
    EXPECT_EQ(obj["counted"].size(), 3u);
}

TEST(ParamFields, rows_outside_the_structure_are_never_touched)
{
    // The last row, "counted", starts at 40 and has room for 4, so the table needs 44 bytes. That
    // 43 is refused shows that the room counts here, not the 3 entries the callback reports.
    EXPECT_TRUE(fits(shape_rows, sizeof shape_rows / sizeof shape_rows[0], 44));
    EXPECT_FALSE(fits(shape_rows, sizeof shape_rows / sizeof shape_rows[0], 43));
    // A structure shorter than the table: the rows beyond it are skipped.
    std::vector<uint8_t> rec(10, 0xAA);
    // "grid" starts inside the 10 bytes but would end at 14. It is skipped as a whole, so bytes 8
    // and 9 keep the fill instead of taking a part of it.
    ASSERT_TRUE(store(shape_rows, sizeof shape_rows / sizeof shape_rows[0], param_json(R"({"all":[1,1,1,1]})"), rec.data(),
                      rec.size(), context()));
    // "some" is absent and writes nothing; "grid" would end beyond byte 10.
    EXPECT_EQ(rec, std::vector<uint8_t>({1, 1, 1, 1, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}));
}

// A plane "T" at offset 0.
day_plane plane(uint8_t slot_width, uint16_t day_stride, uint16_t days, uint8_t bit, bool rebuild)
{
    day_plane p;
    // The key names the array of days and is also the prefix inside each day: "TLo" holds slots 0
    // to 31 and "THi" slots 32 to 47.
    p.key = "T";
    p.slot_width = slot_width;
    // The stride is in bytes. With 48 slots a day it is 48 for slots of one byte and 192 for slots
    // of four.
    p.day_stride = day_stride;
    p.days = days;
    p.bit = bit;
    p.rebuild = rebuild;
    return p;
}

TEST(ParamDayPlane, masks_round_trip_and_only_the_planes_bit_changes)
{
    const day_plane p = plane(1, 48, 2, 1, false);
    // 0x81 has bits 0 and 7 set and bit 1 clear, so a slot switched on reads 0x83. The record is
    // carried from row to row, so each row must also clear the bits the row before it set.
    std::vector<uint8_t> rec(96, 0x81);
    struct Row {
        const char *name;
        const char *day0;
        uint64_t mask;
    };
    // THi counts from slot 32. 65535 fills slots 32 to 47, 65536 would be slot 48 and is dropped,
    // and 3.9 is cut to 3, which sets slots 32 and 33 next to slot 0 from TLo.
    const Row rows[] = {
        {"all of Lo", R"({"TLo":4294967295,"THi":0})", 0xFFFFFFFFull},
        {"all of Hi", R"({"TLo":0,"THi":65535})", 0xFFFF00000000ull},
        {"Hi above slot 47 ignored", R"({"TLo":0,"THi":65536})", 0},
        {"fractional Hi truncated", R"({"TLo":1,"THi":3.9})", 0x300000001ull},
        {"missing keys clear", R"({})", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Json::Value elem = param_json(std::string("{\"T\":[") + row.day0 + "]}");
        ASSERT_TRUE(store_plane(p, elem, rec.data()));
        for (int k = 0; k < 48; ++k) {
            const bool on = (row.mask >> k) & 1u;
            EXPECT_EQ(rec[std::size_t(k)], on ? 0x83 : 0x81) << "slot " << k;
            EXPECT_EQ(rec[48 + std::size_t(k)], 0x81) << "day 1 has no entry and clears only bit 1";
        }
        // The same record is rendered back, and the two halves must equal the mask the row
        // expects. A slot dropped on saving therefore must not reappear here.
        Json::Value obj(Json::objectValue);
        render_plane(p, rec.data(), obj);
        EXPECT_EQ(obj["T"][0]["TLo"].asUInt(), uint32_t(row.mask));
        EXPECT_EQ(obj["T"][0]["THi"].asUInt(), uint32_t(row.mask >> 32));
    }
    // A text in place of a number and a plain number in place of the array of days both refuse the
    // store.
    EXPECT_FALSE(store_plane(p, param_json(R"({"T":[{"TLo":"1"}]})"), rec.data()));
    EXPECT_FALSE(store_plane(p, param_json(R"({"T":7})"), rec.data()));
}

TEST(ParamDayPlane, rebuild_clears_the_slot_first)
{
    // With rebuild set a slot is zeroed before its bit is placed. From 0xFFFFFFFF slot 0 ends as 1
    // and slot 1 as 0; without it the other 31 bits would remain, as the test before expects of
    // its plane.
    const day_plane p = plane(4, 192, 1, 0, true);
    std::vector<uint8_t> rec(192, 0xFF);
    ASSERT_TRUE(store_plane(p, param_json(R"({"T":[{"TLo":1,"THi":0}]})"), rec.data()));
    EXPECT_EQ(get_u32(&rec[0]), 1u);
    EXPECT_EQ(get_u32(&rec[4]), 0u);
}

TEST(ParamChannelWord, names_one_channel_or_none)
{
    struct Row {
        uint32_t word;
        int channel;
    };
    // Two forms are read. With 0xFFFF in the upper half the lower half is the channel number, up
    // to 255: 0xFFFF0028 is 40. Otherwise one single set bit names the channel by its position:
    // 0x8 is 3. 0x28 alone has bits 3 and 5 set, so it names no single channel.
    const Row rows[] = {
        {0x00000001u, 0},  {0x00000008u, 3},  {0x80000000u, 31}, {0xFFFF0028u, 40}, {0xFFFF00FFu, 255},
        {0xFFFF0100u, -1}, {0x00000000u, -1}, {0x00000028u, -1}, {0xFFFFFFFFu, -1},
    };
    for (const Row &row : rows)
        EXPECT_EQ(channel_of_word(row.word), row.channel) << std::hex << row.word;
}

TEST(ParamPages, page_tables_fit_their_records)
{
    AlarmMotion motion;
    RecPlan plan;
    // The casts give both list entries one type, which a braced list in a range-for needs.
    for (const param_page *page : {static_cast<const param_page *>(&motion), static_cast<const param_page *>(&plan)}) {
        const page_spec &s = page->spec();
        SCOPED_TRACE(s.message);
        // Storing skips a row that does not fit its record without an error, so a wrong offset in
        // a page table would lose a field unnoticed. This check, and the one on the planes below,
        // turns that into a failing test.
        EXPECT_TRUE(fits(s.fields, s.field_count, s.record_size));
        for (std::size_t k = 0; k < s.plane_count; ++k)
            EXPECT_LE(s.planes[k].offset + plane_span(s.planes[k]), s.record_size);
    }
}

TEST(ParamPages, without_a_device_queries_answer_err_and_saves_fail)
{
    // m_device is left unset, so the calls have no device to reach and must still return an
    // answer.
    AlarmMotion motion;
    EXPECT_EQ(motion.QueryAll(false), "err");
    EXPECT_EQ(motion.QueryOne(0), "err");
    EXPECT_EQ(motion.SaveAll("[]"), 0);
    EXPECT_EQ(motion.QueryAll2(), "err"); // slots it does not serve keep the defaults
    EXPECT_EQ(motion.ModifyPassword("{}"), 1);
}

// A page whose every slot throws, as jsoncpp does on a conversion it cannot
// make; it also counts the devices it is told to forget.
class ThrowingPage : public CParamBase {
public:
    // The list belongs to the test and is held by pointer, so it must outlive the router that owns
    // the page.
    explicit ThrowingPage(std::vector<const CKvDevice *> *forgotten) : forgotten_(forgotten) {}
    // This slot throws a runtime_error and SaveAll a logic_error. Neither derives from the other,
    // so a guard that caught one of them alone would let the other escape from the router.
    std::string QueryAll(bool) override { throw std::runtime_error("conversion"); }
    int SaveAll(std::string) override { throw std::logic_error("conversion"); }
    void forget(const CKvDevice *device) override { forgotten_->push_back(device); }

private:
    std::vector<const CKvDevice *> *forgotten_;
};

TEST(ParamRouterGuard, a_throwing_page_fails_the_call_and_the_router_goes_on)
{
    std::vector<const CKvDevice *> forgotten;
    param_router router({{7, "ThrowingPage", [&] { return std::make_unique<ThrowingPage>(&forgotten); }}});
    int device_token = 0;
    // The pointer refers to an int and serves as an identity only. Nothing reached from this test
    // may dereference it.
    auto *device = reinterpret_cast<CKvDevice *>(&device_token);
    char buffer[16];
    EXPECT_EQ(router.query(device, R"({"message":7,"type":1000})", buffer, sizeof buffer), -1);
    EXPECT_EQ(router.set(device, R"({"message":7,"type":2000})", "[]"), -1);
    // Comes after two calls that threw, and shows that the router still answers rather than
    // staying locked or broken.
    EXPECT_EQ(router.query(device, R"({"message":7,"type":1100})", buffer, sizeof buffer), -1);
    router.forget(device);
    // The page is told exactly once, so the exceptions did not make the router drop it or create a
    // second one.
    EXPECT_EQ(forgotten, std::vector<const CKvDevice *>({device}));
}

// A page whose query blocks until the test opens its gate, as a page does
// while its device is slow to answer; it records the devices it forgets.
struct Gate {
    // Guards the three members below, which the test thread and the router's callers share.
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    // Counts the queries that have entered the page and is not lowered when they leave.
    int waiting = 0;
    std::vector<const CKvDevice *> forgotten;
};

class BlockingPage : public CParamBase {
public:
    explicit BlockingPage(Gate *gate) : gate_(gate) {}
    std::string QueryAll(bool) override
    {
        std::unique_lock<std::mutex> lock(gate_->mutex);
        ++gate_->waiting;
        // One condition variable serves both directions: the test waits on it for `waiting`, the
        // page for `open`. The wait below gives up the mutex while it sleeps, so the test and
        // forget() can still take it.
        gate_->cv.notify_all();
        gate_->cv.wait(lock, [this] { return gate_->open; });
        return "{}";
    }
    void forget(const CKvDevice *device) override
    {
        std::lock_guard<std::mutex> lock(gate_->mutex);
        gate_->forgotten.push_back(device);
    }

private:
    Gate *gate_;
};

TEST(ParamRouterDevices, forgetting_a_device_never_waits_for_another_devices_call_on_the_same_page)
{
    // Declared before the router so that it is destroyed after it: the pages hold a pointer to the
    // gate.
    Gate gate;
    param_router router({{9, "BlockingPage", [&] { return std::make_unique<BlockingPage>(&gate); }}});
    int tokens[2] = {};
    auto *slow = reinterpret_cast<CKvDevice *>(&tokens[0]);
    auto *other = reinterpret_cast<CKvDevice *>(&tokens[1]);
    // std::launch::async forces a thread of its own. A deferred call would not start until get(),
    // and the wait for `waiting` below would run out.
    std::future<int> slowCall = std::async(std::launch::async, [&] {
        char buffer[16];
        return router.query(slow, R"({"message":9,"type":1000})", buffer, sizeof buffer);
    });
    {
        std::unique_lock<std::mutex> lock(gate.mutex);
        ASSERT_TRUE(gate.cv.wait_for(lock, std::chrono::milliseconds(kvtest::deadlineMs(1000 * 30)), [&] { return gate.waiting == 1; }));
    }
    // The other device has used the page too, then logs out while the slow
    // device's call still waits.
    std::future<void> logout = std::async(std::launch::async, [&] { router.forget(other); });
    // Checked while the gate is still closed: if forget() needed a lock the slow call holds, it
    // could not finish in time. EXPECT rather than ASSERT lets the test go on to open the gate,
    // without which neither thread could end.
    EXPECT_EQ(logout.wait_for(std::chrono::milliseconds(kvtest::deadlineMs(1000 * 30))), std::future_status::ready);
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        // Set under the mutex, so the change cannot fall between the page's test of `open` and its
        // going to sleep, where the wake-up would be lost.
        gate.open = true;
    }
    gate.cv.notify_all();
    EXPECT_EQ(slowCall.get(), 0);
    logout.get();
    router.forget(slow);
    std::lock_guard<std::mutex> lock(gate.mutex);
    EXPECT_EQ(gate.forgotten, std::vector<const CKvDevice *>({slow})); // the other never had a page
}

TEST(ParamRouterDevices, each_device_has_its_own_page_and_a_forgotten_device_starts_afresh)
{
    int made = 0;
    std::vector<const CKvDevice *> forgotten;
    param_router router({{7, "ThrowingPage", [&] {
                              ++made;
                              return std::make_unique<ThrowingPage>(&forgotten);
                          }}});
    int tokens[2] = {};
    auto *a = reinterpret_cast<CKvDevice *>(&tokens[0]);
    auto *b = reinterpret_cast<CKvDevice *>(&tokens[1]);
    char buffer[16];
    // The results are ignored because the page throws; what counts is how often the factory runs.
    // The first query of `a` makes page 1, the second uses it again and `b` makes page 2.
    router.query(a, R"({"message":7,"type":1000})", buffer, sizeof buffer);
    router.query(a, R"({"message":7,"type":1000})", buffer, sizeof buffer);
    router.query(b, R"({"message":7,"type":1000})", buffer, sizeof buffer);
    EXPECT_EQ(made, 2);
    EXPECT_NE(router.query(a, R"({"message":8,"type":1000})", buffer, sizeof buffer), 0); // no such page
    EXPECT_EQ(made, 2);
    router.forget(a);
    EXPECT_EQ(forgotten, std::vector<const CKvDevice *>({a}));
    router.query(a, R"({"message":7,"type":1000})", buffer, sizeof buffer);
    // The forgotten device gets a new page, number 3, instead of the one it had before.
    EXPECT_EQ(made, 3);
}

} // namespace
