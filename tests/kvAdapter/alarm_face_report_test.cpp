// The binary face and object report block: a builder writes blocks field by
// field, hostile sizes included, and the session's delivery rules are checked
// on a session that is active without a device.
#include "face_report.h"
#include "human_face_sessions.h"
#include "kv_wrapper_json.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

void w16(std::vector<uint8_t> &b, std::size_t off, uint16_t v)
{
    b[off] = uint8_t(v);
    b[off + 1] = uint8_t(v >> 8);
}
void w32(std::vector<uint8_t> &b, std::size_t off, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[off + i] = uint8_t(v >> (8 * i));
}
void wf(std::vector<uint8_t> &b, std::size_t off, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    w32(b, off, v);
}

struct Rec {
    uint32_t headLength = 112;
    uint32_t channel = 1;
    uint32_t snapId = 77;
    uint8_t kind = 0;
    uint8_t subKind = 0;
    uint8_t score = 90;
    uint8_t start[7] = {24, 0, 1, 15, 0, 0, 0};  // year offset (u16 low byte first), month, day, h, m, s
    uint8_t end[7] = {0, 0, 0, 0, 0, 0, 0};
    std::string pic1, pic2, feature, pic4;
    int32_t pic1Len = -1, pic2Len = -1, featureLen = -1, pic4Len = -1; // -1: the part's size
    float attrs[7] = {31.9f, 80.2f, -1.5f, 2.0f, 1.0f, 0.0f, 1.0f};    // age, beauty, race, expression, gender, glass, mask
};

int32_t len_of(int32_t given, const std::string &part) { return given == -1 ? int32_t(part.size()) : given; }

std::vector<uint8_t> record_bytes(const Rec &r, uint16_t version)
{
    std::vector<uint8_t> h(std::max<uint32_t>(r.headLength, 112), 0);
    w32(h, 0, r.headLength);
    w32(h, 4, r.channel);
    w32(h, 8, uint32_t(len_of(r.pic1Len, r.pic1)));
    w32(h, 12, uint32_t(len_of(r.pic2Len, r.pic2)));
    w32(h, 16, r.snapId);
    w16(h, 36, r.start[0]);
    std::memcpy(&h[38], &r.start[2], 5);
    w16(h, 44, r.end[0]);
    std::memcpy(&h[46], &r.end[2], 5);
    h[54] = r.kind;
    h[56] = r.score;
    h[57] = r.subKind;
    w32(h, 64, uint32_t(len_of(r.featureLen, r.feature)));
    w32(h, 68, uint32_t(len_of(r.pic4Len, r.pic4)));
    wf(h, 72, r.attrs[0]);
    wf(h, 76, r.attrs[1]);
    wf(h, 92, r.attrs[2]);
    wf(h, 96, r.attrs[3]);
    wf(h, 100, r.attrs[4]);
    wf(h, 104, r.attrs[5]);
    wf(h, 108, r.attrs[6]);
    h.resize(r.headLength);
    auto add = [&h](const std::string &s) { h.insert(h.end(), s.begin(), s.end()); };
    add(r.pic1);
    add(r.pic2);
    if (version >= 3)
        add(r.feature);
    if (version >= 4)
        add(r.pic4);
    return h;
}

std::vector<uint8_t> block(uint16_t version, const std::vector<Rec> &recs, const std::string *shared = nullptr)
{
    std::vector<uint8_t> b(16, 0);
    w32(b, 0, 16);
    w32(b, 4, uint32_t(recs.size() + (shared ? 1 : 0)));
    w16(b, 8, version);
    b[10] = shared ? 1 : 0;
    for (const Rec &r : recs) {
        const auto rb = record_bytes(r, version);
        b.insert(b.end(), rb.begin(), rb.end());
    }
    if (shared) {
        std::vector<uint8_t> h(16, 0);
        w32(h, 0, 16);
        w32(h, 8, uint32_t(shared->size()));
        b.insert(b.end(), h.begin(), h.end());
        b.insert(b.end(), shared->begin(), shared->end());
    }
    return b;
}

Json::Value parse_json(const std::string &text)
{
    Json::Value v;
    EXPECT_TRUE(kvwrap::parse_object(text.c_str(), v)) << text;
    return v;
}

std::string b64(const std::string &s) { return QByteArray::fromStdString(s).toBase64().toStdString(); }

bool parse(const std::vector<uint8_t> &b, face_report::result &r) { return face_report::parse(b.data(), b.size(), r); }

TEST(FaceReport, versions_decide_parts_and_attributes)
{
    Rec face;
    face.pic1 = "img2";
    face.pic2 = "img3";
    face.feature = "ABCDEFGHIJ";   // 10 bytes: two whole 32-bit values
    face.pic4 = "img4";
    face_report::result r;
    EXPECT_FALSE(parse(block(1, {face}), r)) << "version 1 is ignored";

    ASSERT_TRUE(parse(block(4, {face}), r));
    Json::Value f = parse_json(r.faces)["FaceInfo"][0];
    EXPECT_FALSE(f.isMember("FaceAttr"));
    EXPECT_EQ(f["Image2"].asString(), b64("img2"));
    EXPECT_EQ(f["Image3"].asString(), b64("img3"));
    EXPECT_EQ(f["Image4"].asString(), b64("img4"));
    EXPECT_EQ(f["Feature"].asString(), b64("ABCDEFGH"));
    EXPECT_EQ(f["SnapId"].asUInt(), 77u);
    EXPECT_EQ(f["Chn"].asUInt(), 1u);
    EXPECT_EQ(f["Score"].asUInt(), 90u);
    EXPECT_EQ(r.version, 4);

    ASSERT_TRUE(parse(block(2, {face}), r));
    f = parse_json(r.faces)["FaceInfo"][0];
    EXPECT_FALSE(f.isMember("Feature")) << "no feature block before version 3";
    EXPECT_FALSE(f.isMember("Image4"));

    ASSERT_TRUE(parse(block(5, {face}), r));
    const Json::Value a = parse_json(r.faces)["FaceInfo"][0]["FaceAttr"];
    EXPECT_EQ(a["Age"].asInt(), 31);
    EXPECT_EQ(a["Beauty"].asInt(), 80);
    EXPECT_EQ(a["Race"].asInt(), -1);
    EXPECT_EQ(a["Expression"].asInt(), 2);
    EXPECT_EQ(a["Gender"].asInt(), 1);
    EXPECT_EQ(a["GlassType"].asInt(), 0);
    EXPECT_EQ(a["MouthMask"].asInt(), 1);
    EXPECT_TRUE(a["bFAttr"].asBool());
}

TEST(FaceReport, times_are_utc_gregorian_seconds)
{
    struct Row {
        unsigned y, mo, d, h, mi, s;
        uint32_t want;
    } rows[] = {
        {24, 1, 15, 0, 0, 0, 1705276800u},   // 2024-01-15
        {24, 2, 29, 12, 0, 0, 1709208000u},  // leap day
        {24, 3, 1, 0, 0, 0, 1709251200u},
        {23, 3, 1, 0, 0, 0, 1677628800u},    // the day after 2023-02-28
        {0, 1, 1, 0, 0, 1, 946684801u},
        {24, 0, 1, 0, 0, 0, 0u},             // no month: no time
        {24, 13, 1, 0, 0, 0, 0u},
    };
    for (const Row &r : rows)
        EXPECT_EQ(face_report::utc_seconds(r.y, r.mo, r.d, r.h, r.mi, r.s), r.want) << r.y << "-" << r.mo << "-" << r.d;

    Rec face;
    face_report::result res;
    ASSERT_TRUE(parse(block(2, {face}), res));
    const Json::Value f = parse_json(res.faces)["FaceInfo"][0];
    EXPECT_EQ(f["StartTime"].asUInt(), 1705276800u);
    EXPECT_EQ(f["EndTime"].asUInt(), 1705276800u) << "an empty end time takes the start";
}

TEST(FaceReport, object_types_and_pictures_by_kind)
{
    struct Row {
        uint8_t kind, sub;
        int type;
        bool pictures;
    } rows[] = {
        {2, 1, 7, true}, {4, 2, 6, true}, {3, 1, 3, true}, {3, 2, 5, true}, {4, 1, 4, true},
        {1, 0, 1, true}, {6, 3, 7, true}, {9, 0, 9, false}, {7, 2, 7, false},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(face_report::object_type(row.kind, row.sub), row.type);
        Rec obj;
        obj.kind = row.kind;
        obj.subKind = row.sub;
        obj.pic1 = "obj";
        obj.pic2 = "never";
        obj.feature = "FEAT";
        obj.pic4 = "bg";
        face_report::result r;
        ASSERT_TRUE(parse(block(4, {obj}), r));
        EXPECT_EQ(r.face_count, 0u);
        const Json::Value o = parse_json(r.objects)["SnapedObjInfo"][0];
        EXPECT_EQ(o["Type"].asInt(), row.type) << int(row.kind) << "/" << int(row.sub);
        EXPECT_EQ(o.isMember("ObjectImage"), row.pictures);
        EXPECT_EQ(o.isMember("Background"), row.pictures);
        EXPECT_FALSE(o.isMember("Score"));
        if (row.pictures) {
            EXPECT_EQ(o["ObjectImage"].asString(), b64("obj"));
            EXPECT_EQ(o["Background"].asString(), b64("bg"));
        }
    }
}

TEST(FaceReport, short_record_heads_and_the_shared_picture)
{
    Rec shortHead;
    shortHead.headLength = 60;     // ends before kind 0's score and the attribute fields
    shortHead.pic1 = "p1";
    Rec own;
    own.pic4 = "mine";
    Rec object;
    object.kind = 1;
    const std::string shared = "SHARED";
    face_report::result r;
    ASSERT_TRUE(parse(block(5, {shortHead, own, object}, &shared), r));
    const Json::Value faces = parse_json(r.faces)["FaceInfo"];
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0]["Score"].asUInt(), 90u) << "offset 56 lies within a 60-byte head";
    EXPECT_EQ(faces[0]["Image2"].asString(), b64("p1"));
    EXPECT_EQ(faces[0]["Image4"].asString(), b64(shared));
    EXPECT_EQ(faces[0]["FaceAttr"]["Age"].asInt(), 0) << "fields beyond the head read as 0";
    EXPECT_EQ(faces[1]["Image4"].asString(), b64("mine"));
    const Json::Value objects = parse_json(r.objects)["SnapedObjInfo"];
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["Background"].asString(), b64(shared));
}

struct HostileCase {
    const char *name;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> with(std::vector<uint8_t> b, std::size_t off, uint32_t v)
{
    w32(b, off, v);
    return b;
}

Rec picture_face()
{
    Rec f;
    f.pic1 = "abc";
    f.pic4 = "xyz";
    return f;
}

const std::vector<uint8_t> good = block(4, {picture_face(), picture_face()});
constexpr std::size_t second_record = 16 + 112 + 3 + 3;

class FaceReportHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(FaceReportHostile, drops_the_whole_block)
{
    face_report::result r;
    EXPECT_FALSE(face_report::parse(GetParam().bytes.data(), GetParam().bytes.size(), r));
    EXPECT_EQ(r.face_count + r.object_count, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, FaceReportHostile,
    ::testing::Values(
        HostileCase{"shorter_than_its_head", {16, 0, 0, 0, 1}},
        HostileCase{"head_length_beyond_data", with(good, 0, 0xFFFFFFF0u)},
        HostileCase{"last_picture_runs_past_the_end", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        HostileCase{"record_head_length_zero", with(good, second_record, 0)},
        HostileCase{"record_head_length_beyond_data", with(good, second_record, 0x7FFFFFFF)},
        HostileCase{"picture_length_near_4GiB", with(good, second_record + 8, 0x7FFFFFFF)},
        HostileCase{"part_count_far_above_the_records", with(good, 4, 0xFFFFFFFFu)},
        HostileCase{"shared_flag_without_parts", [] {
                        auto b = good;
                        b[10] = 1;
                        return with(b, 4, 0);
                    }()},
        HostileCase{"shared_picture_missing", [] {
                        auto b = good;
                        b[10] = 1;
                        return with(b, 4, 3);
                    }()}),
    [](const ::testing::TestParamInfo<HostileCase> &i) { return std::string(i.param.name); });

TEST(FaceReport, negative_part_lengths_count_as_absent)
{
    Rec f;
    f.pic1Len = -5;
    f.pic4 = "p4";
    face_report::result r;
    ASSERT_TRUE(parse(block(4, {f}), r));
    const Json::Value face = parse_json(r.faces)["FaceInfo"][0];
    EXPECT_FALSE(face.isMember("Image2"));
    EXPECT_EQ(face["Image4"].asString(), b64("p4"));
}

// ---- session delivery ------------------------------------------------------

struct Delivered {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> items;   // data, head text
    std::vector<std::string> statuses;
    static void on_data(const char *data, int length, const char *json, void *user)
    {
        auto *d = static_cast<Delivered *>(user);
        std::lock_guard<std::mutex> lock(d->mutex);
        d->items.emplace_back(std::string(data, std::size_t(length)), json);
    }
    static void on_status(const char *json, void *user)
    {
        auto *d = static_cast<Delivered *>(user);
        std::lock_guard<std::mutex> lock(d->mutex);
        d->statuses.emplace_back(json);
    }
};

// A session whose start fails (no connection) keeps the caller's callbacks;
// a test subclass makes it active to drive the deliveries directly.
class ActiveReport : public human_face_alarm_report {
public:
    explicit ActiveReport(Delivered &d) : human_face_alarm_report(nullptr, "dev")
    {
        human_face_alarm_report_param p{};
        p.data_callback = &Delivered::on_data;
        p.status_callback = &Delivered::on_status;
        p.user = &d;
        start(nullptr, p);
        set_active(true);
    }
};

TEST(FaceReportSession, passes_types_1_2_6_7_converts_0_and_drops_the_rest)
{
    Delivered d;
    ActiveReport s(d);
    const std::string raw = "{\"plate\":1}";
    for (uint8_t type = 1; type <= 9; ++type) {
        KvReportHeadOut head{};
        head.report_type = type;
        head.version = 3;
        s.on_report(raw.data(), int(raw.size()), &head);
    }
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        ASSERT_EQ(d.items.size(), 4u);
        const int types[] = {1, 2, 6, 7};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(d.items[i].first, raw);
            const Json::Value h = parse_json(d.items[i].second);
            EXPECT_EQ(h["report type"].asInt(), types[i]);
            EXPECT_EQ(h["version"].asInt(), 3);
        }
        d.items.clear();
    }
    Rec face;
    Rec object;
    object.kind = 2;
    const auto b = block(5, {face, object});
    KvReportHeadOut head{};
    s.on_report(reinterpret_cast<const char *>(b.data()), int(b.size()), &head);
    const auto bad = std::vector<uint8_t>(b.begin(), b.end() - 1);
    s.on_report(reinterpret_cast<const char *>(bad.data()), int(bad.size()), &head);
    s.on_report(nullptr, 10, &head);
    std::lock_guard<std::mutex> lock(d.mutex);
    ASSERT_EQ(d.items.size(), 2u) << "faces, then objects; the truncated block delivers nothing";
    EXPECT_TRUE(parse_json(d.items[0].first).isMember("FaceInfo"));
    EXPECT_EQ(parse_json(d.items[0].second)["report type"].asInt(), 1);
    EXPECT_EQ(parse_json(d.items[0].second)["version"].asInt(), 5);
    EXPECT_TRUE(parse_json(d.items[1].first).isMember("SnapedObjInfo"));
    EXPECT_EQ(parse_json(d.items[1].second)["report type"].asInt(), 2);
}

TEST(FaceReportSession, status_codes_and_nothing_after_stop)
{
    Delivered d;
    ActiveReport s(d);
    s.on_status(1);
    s.on_status(2);
    s.on_status(3);
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        ASSERT_EQ(d.statuses.size(), 2u);
        EXPECT_EQ(d.statuses[0], "{\n\t\"status\" : \"success\"\n}");
        EXPECT_EQ(d.statuses[1], "{\n\t\"status\" : \"fail\"\n}");
    }
    EXPECT_EQ(s.stop(), 0);
    KvReportHeadOut head{};
    head.report_type = 1;
    s.on_report("x", 1, &head);
    s.on_status(1);
    std::lock_guard<std::mutex> lock(d.mutex);
    EXPECT_EQ(d.statuses.size(), 2u);
    EXPECT_TRUE(d.items.empty());
}

} // namespace
