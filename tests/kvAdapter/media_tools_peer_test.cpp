// Playback thumbnails and the remote upgrade through a logged-in wrapper
// device (simulated), and local thumbnails of a record file.
#include "WrapperTestDevice.h"
#include "wrap_test_util.h"

#include "MediaSim.h"
#include "MediaToolsSim.h"
#include "remote_upgrade.h"
#include "PlayTestUtil.h"
#include "RecordTestUtil.h"

#include "KvPlayer.h"
#include "kv_sdk_wrapper.h"
#include "upgrade.h"
#include "CKvDevice.h"
#include "kv_connection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

KV_WRAPPER_TEST_ENVIRONMENTS();

using devsim::Bytes;
using kvwraptest::wait_until;

namespace {

using kvwraptest::read_json;

// Texts of a callback, nulls written as "(null)"; the upgrade's callback
// carries no data.
struct UpgradeTexts : kvwraptest::CallbackTexts {
    static void upgrade_cb(const char *json, void *data, void *user)
    {
        EXPECT_EQ(data, nullptr);
        cb(json, user);
    }
};

// A 76-byte new-form entry starting at hh:mm:ss of 2024-05-07, 60 s long.
Bytes entry(int h, int mi, int s, uint32_t type, uint32_t size)
{
    Bytes e(76, 0);
    kvnet::put_u32(e.data(), 76);
    auto put_time = [&](std::size_t at, int secs) {
        kvnet::put_u16(e.data() + at, 2024);
        e[at + 2] = 5;
        e[at + 3] = 7;
        e[at + 4] = uint8_t(secs / 3600);
        e[at + 5] = uint8_t(secs / 60 % 60);
        e[at + 6] = uint8_t(secs % 60);
    };
    put_time(4, h * 3600 + mi * 60 + s);
    put_time(12, h * 3600 + mi * 60 + s + 60);
    kvnet::put_u32(e.data() + 20, type);
    kvnet::put_u32(e.data() + 24, size);
    return e;
}

void append(Bytes &to, const Bytes &b) { to.insert(to.end(), b.begin(), b.end()); }

// The device side: a day answer of the entries and one JPEG picture for
// each requested descriptor, its head carrying the descriptor.
void script_thumbnail_device(devsim::DeviceSim &sim, const std::vector<Bytes> &entries)
{
    Bytes day;
    for (const Bytes &e : entries)
        append(day, e);
    sim.on(112, [day](const devsim::Received &msg, devsim::Link &) { return devsim::Action::answer(msg, 0, day); });
    sim.on(811, [](const devsim::Received &msg, devsim::Link &) {
        devsim::Action a = devsim::Action::answer(msg, 0);
        for (std::size_t off = 0; off + 76 <= msg.payload.size(); off += 76) {
            const Bytes desc(msg.payload.begin() + long(off), msg.payload.begin() + long(off + 76));
            const Bytes frame = devsim::make_frame('J', uint32_t(off / 76 + 1), 0, Bytes(32, uint8_t(off / 76)));
            append(a.raw, devsim::stream_pack(5, devsim::thumb_head(uint32_t(frame.size()), 1, desc)));
            append(a.raw, devsim::frame_packs(frame));
        }
        append(a.raw, devsim::stream_pack(3, {}));
        return a;
    });
}

std::string remote_request(const std::string &folder, bool reverse)
{
    Json::Value r;
    r["file directory"] = folder;
    r["picture type"] = "jpg";
    r["reverse callback"] = reverse;
    r["channel"] = 1;
    r["record type"] = 255;
    r["stream type"] = "main stream";
    r["count"] = 3;
    r["begin time"] = "2024-05-07 00:00:00";
    r["end time"] = "2024-05-07 23:59:59";
    return Json::writeString(Json::StreamWriterBuilder(), r);
}

} // namespace

TEST(RemoteThumbnails, day_answer_pictures_and_delete)
{
    kvwraptest::WrapperTestDevice dev;
    QTemporaryDir dir;
    // The second and third recordings begin in the same second.
    const std::vector<Bytes> entries = {entry(10, 0, 0, 1, 100), entry(11, 0, 0, 2, 200), entry(11, 0, 0, 4, 300)};
    script_thumbnail_device(dev.sim(), entries);
    dev.sim().on(426, [](const devsim::Received &msg, devsim::Link &) {
        // The device fails the second record it was asked to delete.
        Bytes answer = msg.payload;
        if (answer.size() >= 2 * 148)
            kvnet::put_u32(answer.data() + 148 + 4, 1);
        return devsim::Action::answer(msg, 0, answer);
    });
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    UpgradeTexts texts;
    const std::string folder = dir.path().toStdString() + "/thumbs";
    void *ses = kv_start_playback_thumbnails(h, remote_request(folder, false).c_str(), UpgradeTexts::cb, &texts);
    ASSERT_NE(ses, nullptr);
    ASSERT_TRUE(wait_until([&] { return !texts.all().empty() && texts.all().back() == "(null)"; }));

    const auto got = texts.all();
    ASSERT_EQ(got.size(), 5u);
    const Json::Value day = read_json(got[0]);
    EXPECT_EQ(day["callback type"].asString(), "day search");
    ASSERT_EQ(day["detail info"].size(), 3u);
    // The first day answer of the process numbers its recordings 11, 12, 13.
    EXPECT_EQ(day["detail info"][0]["index"].asUInt64(), 11u);
    EXPECT_EQ(day["detail info"][1]["index"].asUInt64(), 12u);
    EXPECT_EQ(day["detail info"][2]["index"].asUInt64(), 13u);
    EXPECT_EQ(day["detail info"][0]["time"].asString(), "2024-05-07 10:00:00 - 2024-05-07 10:01:00");
    EXPECT_EQ(day["detail info"][1]["size"].asUInt(), 200u);
    EXPECT_EQ(day["detail info"][2]["type"].asUInt(), 4u);
    EXPECT_NE(got[0].find("\n\t\"callback type\" : \"day search\""), std::string::npos);
    std::vector<uint64_t> picture_indexes;
    for (int i = 1; i <= 3; ++i) {
        const Json::Value pic = read_json(got[std::size_t(i)]);
        EXPECT_EQ(pic["callback type"].asString(), "thumbnail search");
        const std::string file = pic["file name"].asString();
        EXPECT_EQ(file.rfind(folder + "/", 0), 0u) << file;
        EXPECT_TRUE(std::ifstream(file).good()) << file;
        picture_indexes.push_back(pic["detail info"][0]["index"].asUInt64());
    }
    // Both recordings of 11:00:00 report the index of the first of them.
    EXPECT_EQ(picture_indexes, (std::vector<uint64_t>{11, 12, 12}));

    EXPECT_EQ(kv_delete_playback_thumbnails(ses, "{\"index\": [99]}"), -7);
    EXPECT_EQ(kv_delete_playback_thumbnails(ses, "{\"index\": []}"), -14);
    EXPECT_EQ(kv_delete_playback_thumbnails(ses, "{\"index\": [12, 99]}"), 0);
    ASSERT_TRUE(wait_until([&] { return texts.size() == 6; }));
    const auto asked = dev.sim().received();
    std::size_t records = 0;
    for (const auto &m : asked)
        if (m.head.main == 426)
            records = m.payload.size() / 148;
    EXPECT_EQ(records, 1u);
    const Json::Value del = read_json(texts.all()[5]);
    EXPECT_EQ(del["callback type"].asString(), "thumbnail delete");
    ASSERT_EQ(del["detail info"].size(), 1u);
    EXPECT_EQ(del["detail info"][0]["index"].asUInt64(), 12u);
    EXPECT_EQ(del["detail info"][0]["status"].asString(), "success");

    EXPECT_EQ(kv_delete_playback_thumbnails(ses, "{\"index\": [11, 13]}"), 0);
    ASSERT_TRUE(wait_until([&] { return texts.size() == 7; }));
    const Json::Value del2 = read_json(texts.all()[6]);
    ASSERT_EQ(del2["detail info"].size(), 2u);
    EXPECT_EQ(del2["detail info"][0]["status"].asString(), "success");
    EXPECT_EQ(del2["detail info"][1]["status"].asString(), "fail");

    EXPECT_EQ(kv_stop_playback_thumbnails(ses), 0);
    const std::size_t after = texts.size();

    // A later day answer, in another session, continues the numbering.
    UpgradeTexts reversed;
    void *ses2 = kv_start_playback_thumbnails(h, remote_request(folder, true).c_str(), UpgradeTexts::cb, &reversed);
    ASSERT_NE(ses2, nullptr);
    ASSERT_TRUE(wait_until([&] { return !reversed.all().empty() && reversed.all().back() == "(null)"; }));
    const Json::Value day2 = read_json(reversed.all()[0]);
    ASSERT_EQ(day2["detail info"].size(), 3u);
    // Reversed: the device's last recording first, indexes counting up along the list.
    EXPECT_EQ(day2["detail info"][0]["index"].asUInt64(), 14u);
    EXPECT_EQ(day2["detail info"][0]["size"].asUInt(), 300u);
    EXPECT_EQ(day2["detail info"][2]["size"].asUInt(), 100u);
    EXPECT_EQ(read_json(reversed.all()[1])["detail info"][0]["size"].asUInt(), 300u);
    EXPECT_EQ(kv_stop_playback_thumbnails(ses2), 0);
    EXPECT_EQ(texts.size(), after);
}

TEST(RemoteThumbnails, index_start_with_unknown_indexes_fails)
{
    kvwraptest::WrapperTestDevice dev;
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    UpgradeTexts texts;
    EXPECT_EQ(kv_start_playback_thumbnails_index(h, "{\"channel\": 0, \"index\": [5, 6]}", UpgradeTexts::cb, &texts),
              nullptr);
    EXPECT_EQ(kv_start_playback_thumbnails_index(h, "{\"channel\": 0, \"index\": []}", UpgradeTexts::cb, &texts), nullptr);
    EXPECT_EQ(kv_start_playback_thumbnails(h, "[]", UpgradeTexts::cb, &texts), nullptr);
    EXPECT_EQ(texts.size(), 0u);
}

namespace {

// A packaged firmware file whose checksum holds: 276-byte head, no parts.
void write_packaged_firmware(const std::string &path)
{
    Bytes file(276, 0);
    Bytes covered(file.begin(), file.begin() + 4);
    covered.insert(covered.end(), file.begin() + 8, file.end());
    kvnet::put_u32(file.data() + 4, kvnet::upgrade_crc32(0, covered.data(), covered.size()));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(file.data()), long(file.size()));
}

devsim::UpgradeScript answering(uint16_t requestAck)
{
    devsim::UpgradeScript script;
    script.request_ack = requestAck;
    return script;
}

} // namespace

TEST(WrapperUpgrade, device_refusal_reaches_the_caller_as_text)
{
    kvwraptest::WrapperTestDevice dev;
    devsim::UpgradeDevice device(dev.sim(), answering(63));
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/fw.bin";
    write_packaged_firmware(path);
    UpgradeTexts texts;
    const std::string req = "{\"file name\": \"" + path + "\", \"file type\": \"normal\", \"channel\": \"\"}";
    void *ses = kv_start_upgrade(h, req.c_str(), UpgradeTexts::upgrade_cb, &texts);
    ASSERT_NE(ses, nullptr);
    ASSERT_TRUE(wait_until([&] { return texts.size() == 1; }));
    EXPECT_EQ(texts.all()[0], "{\n\t\"status\" : \"version same\"\n}");
    EXPECT_EQ(kv_stop_upgrade(ses), 0);
    bool packaged = false;
    for (const auto &m : dev.sim().received())
        packaged |= m.head.main == 5139;
    EXPECT_TRUE(packaged);
}

TEST(WrapperUpgrade, camera_channels_reach_the_device)
{
    kvwraptest::WrapperTestDevice dev;
    devsim::UpgradeScript script;
    script.request_ack = 61;
    devsim::UpgradeDevice device(dev.sim(), script);
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/ipc.bin";
    std::ofstream(path, std::ios::binary) << std::string(5000, 'x');
    UpgradeTexts texts;
    const std::string req = "{\"file name\": \"" + path + "\", \"file type\": \"kv ipc\", \"channel\": \"0 5 33\"}";
    void *ses = kv_start_upgrade(h, req.c_str(), UpgradeTexts::upgrade_cb, &texts);
    ASSERT_NE(ses, nullptr);
    ASSERT_TRUE(wait_until([&] { return texts.size() == 1; }));
    EXPECT_EQ(texts.all()[0], "{\n\t\"status\" : \"version error\"\n}");
    EXPECT_EQ(kv_stop_upgrade(ses), 0);
    const devsim::Received *asked = nullptr;
    const auto all = dev.sim().received();
    for (const auto &m : all)
        if (m.head.main == 5140 && m.head.sub == 0)
            asked = &m;
    ASSERT_NE(asked, nullptr);
    ASSERT_EQ(asked->payload.size(), 304u);
    EXPECT_EQ(kvnet::get_u32(asked->payload.data() + 8), 0x21u);
    EXPECT_EQ(kvnet::get_u32(asked->payload.data() + 272), 0x2u);
    EXPECT_EQ(kvnet::get_u32(asked->payload.data() + 4), 5000u);
}

TEST(WrapperUpgrade, stop_ends_the_reports)
{
    kvwraptest::WrapperTestDevice dev;
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    UpgradeTexts texts;
    // A file that does not exist: the one report is "read file error".
    void *ses = kv_start_upgrade(h, "{\"file name\": \"/nonexistent/fw.bin\", \"file type\": \"98c\"}",
                                 UpgradeTexts::upgrade_cb, &texts);
    ASSERT_NE(ses, nullptr);
    ASSERT_TRUE(wait_until([&] { return texts.size() == 1; }));
    EXPECT_EQ(texts.all()[0], "{\n\t\"status\" : \"read file error\"\n}");
    EXPECT_EQ(kv_stop_upgrade(ses), 0);
    EXPECT_EQ(kv_start_upgrade(h, "{\"file name\": \"x\", \"file type\": \"quarn ipc\", \"channel\": \"all\"}",
                               UpgradeTexts::upgrade_cb, &texts),
              nullptr);
}

// The upgrade driven from code: the kind decides what the device is sent, one
// upgrade at a time, and nothing starts without a device.
TEST(WrapperUpgrade, code_driven_upgrade_sends_the_kind_and_channels_and_runs_one_at_a_time)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/fw.bin";
    write_packaged_firmware(path);
    CParamRemoteUpgrade noDevice;
    EXPECT_EQ(noDevice.StartRemoteUpgrade(path.c_str(), 0, 0, 0, nullptr), -1);
    {
        // The device itself without an "UpgradeType" in its login reply: kind
        // 0, which the network SDK refuses.
        kvwraptest::WrapperTestDevice dev;
        void *h = dev.login();
        ASSERT_NE(h, nullptr) << dev.status().joined();
        CParamRemoteUpgrade up;
        up.set_device(static_cast<CKvDevice *>(h));
        EXPECT_EQ(up.StartRemoteUpgrade(path.c_str(), 0, 0, 0, nullptr), -1);
        EXPECT_EQ(up.upgrade_handle(), nullptr);
    }

    const struct {
        long kind;
        uint8_t loginUpgradeType; // "UpgradeType" of the login reply
        uint16_t main;            // the message that starts the transfer on the device
        int upgradeType;          // 0 the device itself, 1 cameras
    } rows[] = {
        {0, 1, 5139, 0},
        {5, 0, 5140, 1},
    };
    for (const auto &row : rows) {
        kvwraptest::WrapperTestDevice dev;
        devsim::UpgradeDevice device(dev.sim(), answering(63));
        void *h = dev.login();
        ASSERT_NE(h, nullptr) << dev.status().joined();
        static_cast<CKvDevice *>(h)->connection_state().deviceInfo[224] = row.loginUpgradeType;
        CParamRemoteUpgrade up;
        up.set_device(static_cast<CKvDevice *>(h));
        const uint32_t words[8] = {0x2, 0, 0, 0, 0, 0, 0, 0};
        ASSERT_EQ(up.StartRemoteUpgrade(path.c_str(), 0x21, row.kind, 0, words), 0) << row.kind;
        EXPECT_EQ(up.upgrade_type(), row.upgradeType);
        EXPECT_EQ(up.StartRemoteUpgrade(path.c_str(), 0x21, row.kind, 0, words), -1) << "one upgrade at a time";
        const devsim::Received *asked = nullptr;
        ASSERT_TRUE(wait_until([&] {
            for (const auto &m : dev.sim().received())
                if (m.head.main == row.main)
                    return true;
            return false;
        })) << row.kind;
        const auto all = dev.sim().received();
        for (const auto &m : all)
            if (m.head.main == row.main && m.head.sub == 0)
                asked = &m;
        if (row.kind == 5) {
            ASSERT_NE(asked, nullptr);
            EXPECT_EQ(kvnet::get_u32(asked->payload.data() + 8), 0x21u);
            EXPECT_EQ(kvnet::get_u32(asked->payload.data() + 272), 0x2u);
        }
        EXPECT_EQ(up.RemoteUpgradeEventProcess(394, 57), 1);
        EXPECT_EQ(up.StopRemoteUpgrade(), 0);
        EXPECT_EQ(up.upgrade_handle(), nullptr);
    }
}

// ---------------------------------------------------------------------------
// Local thumbnails.

namespace {
struct Pictures {
    std::mutex m;
    std::vector<Bytes> pictures;
    std::vector<std::string> texts;
    static void cb(const char *bytes, int length, const char *json, void *user)
    {
        auto *p = static_cast<Pictures *>(user);
        std::lock_guard<std::mutex> g(p->m);
        if (bytes)
            p->pictures.emplace_back(bytes, bytes + length);
        if (json)
            p->texts.emplace_back(json);
        EXPECT_TRUE((bytes == nullptr) != (json == nullptr));
    }
    std::size_t count()
    {
        std::lock_guard<std::mutex> g(m);
        return pictures.size();
    }
};

std::string local_request(const std::string &file, const char *type)
{
    Json::Value r;
    r["file name"] = file;
    r["picture type"] = type;
    return Json::writeString(Json::StreamWriterBuilder(), r);
}
} // namespace

TEST(LocalThumbnails, pictures_of_a_record_file_in_the_asked_format)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    const std::string path = rectest::tempPath("media_tools_thumbs.264");
    ASSERT_TRUE(playtest::writeH264Record(path, rectest::kStart));
    const struct {
        const char *type;
        Bytes magic;
    } rows[] = {{"png", {0x89, 'P', 'N', 'G'}}, {"jpg", {}}};   // format 2: the player's encoding
    for (const auto &row : rows) {
        SCOPED_TRACE(row.type);
        Pictures pics;
        void *ses = kv_start_local_playback_thumbnails(local_request(path, row.type).c_str(), Pictures::cb, &pics);
        ASSERT_NE(ses, nullptr);
        // Milliseconds: the player is asked for the moment x 1000.
        EXPECT_EQ(kv_input_local_playback_time(ses, rectest::kStart / 1000), 0);
        EXPECT_EQ(kv_input_local_playback_time(ses, (rectest::kStart + 10 * rectest::kStep) / 1000), 0);
        ASSERT_TRUE(wait_until([&] { return pics.count() >= 2; }));
        EXPECT_EQ(kv_stop_local_playback_thumbnails(ses), 0);
        std::lock_guard<std::mutex> g(pics.m);
        for (const Bytes &p : pics.pictures) {
            ASSERT_GE(p.size(), row.magic.size());
            EXPECT_TRUE(std::equal(row.magic.begin(), row.magic.end(), p.begin()));
        }
    }
}

TEST(LocalThumbnails, files_that_cannot_be_opened)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    Pictures pics;
    EXPECT_EQ(kv_start_local_playback_thumbnails(local_request("/nonexistent/x.264", "jpg").c_str(), Pictures::cb,
                                                 &pics),
              nullptr);
    EXPECT_EQ(pics.count(), 0u);
}
