// Remote firmware upgrade against the simulated device: the packaged,
// camera and plain exchanges, the device's refusals, the checksum (checked
// against vectors computed by an independent implementation) and the stop.
#include "KvNetMediaTools.h"
#include "MediaToolsSim.h"
#include "media_session_util.h"
#include "remote_upgrade.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>

KV_TEST_ENVIRONMENT(kvnettest::Env);

using devsim::Bytes;
using mediatest::Device;
using mediatest::LinkForm;
using mediatest::wait_until;

namespace {

// Bitwise CRC-32 (reflected 0xEDB88320), initial value 0, no final
// inversion: written apart from the SDK's table form.
std::uint32_t crc_bitwise(const Bytes &b, std::uint32_t crc = 0)
{
    for (std::uint8_t byte : b) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

Bytes text_bytes(const char *s) { return Bytes(s, s + std::strlen(s)); }

Bytes pattern(std::size_t n, std::uint8_t seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(i * 7 + seed);
    return b;
}

struct Part {
    std::uint32_t number;
    Bytes data;
};

// A packaged firmware file: 276-byte head, the part table, the parts; the
// checksum over bytes 0-3 and 8 to the end at offset 4.
Bytes make_package(const std::vector<Part> &parts, bool good_checksum = true)
{
    const std::size_t table_end = 276 + 92 * parts.size();
    Bytes file(table_end, 0);
    std::memcpy(file.data(), "KVPK", 4);
    kvnet::put_u32(file.data() + 12, std::uint32_t(parts.size()));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::uint8_t *e = file.data() + 276 + 92 * i;
        kvnet::put_u32(e + 8, std::uint32_t(file.size()));
        kvnet::put_u32(e + 12, std::uint32_t(parts[i].data.size()));
        kvnet::put_u32(e + 16, parts[i].number);
        file.insert(file.end(), parts[i].data.begin(), parts[i].data.end());
    }
    Bytes covered(file.begin(), file.begin() + 4);
    covered.insert(covered.end(), file.begin() + 8, file.end());
    kvnet::put_u32(file.data() + 4, crc_bitwise(covered) ^ (good_checksum ? 0u : 1u));
    return file;
}

struct Report {
    std::uint32_t code;
    std::uintptr_t value;
    std::int32_t channel;
    std::uint8_t state;
    std::uint8_t percent;
};

struct Reports {
    std::mutex mutex;
    std::vector<Report> list;
    static void on_status(uint32_t code, void *data, void *user)
    {
        auto *r = static_cast<Reports *>(user);
        Report rep{code, reinterpret_cast<std::uintptr_t>(data), -1, 0, 0};
        if (code == KvNetMsgRemoteUpgradeIPCPercent && data) {
            const auto *rec = static_cast<const std::uint8_t *>(data);
            rep.channel = std::int32_t(kvnet::get_u32(rec + 4));
            rep.state = rec[8];
            rep.percent = rec[9];
        }
        std::lock_guard<std::mutex> lock(r->mutex);
        r->list.push_back(rep);
    }
    std::vector<Report> all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return list;
    }
    std::vector<std::uint32_t> codes()
    {
        std::vector<std::uint32_t> c;
        for (const Report &r : all())
            c.push_back(r.code);
        return c;
    }
    bool has(std::uint32_t code)
    {
        for (const Report &r : all())
            if (r.code == code)
                return true;
        return false;
    }
    // The codes without the transfer's percentages (394 before 764).
    std::vector<std::uint32_t> outcome()
    {
        std::vector<std::uint32_t> c;
        bool flash = false;
        for (const Report &r : all()) {
            if (r.code == MsgRemoteUpgradeWriteFlashInProgress)
                flash = true;
            if (r.code == KvNetMsgRemoteUpgradePercent && !flash)
                continue;
            c.push_back(r.code);
        }
        return c;
    }
};

// Real time: every outcome here comes from the device's answers, which on the
// fast clock would have to arrive within 300 ms of a login or a request.
class UpgradeTest : public ::testing::Test {
    kvnettest::TimeScale real_time_; // first: set before the login, kept until the device is gone

protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(dev.login(LinkForm::Plain));
    }
    void TearDown() override { KvNetStopRemoteUpgrade(&handle); }

    std::string write(const std::string &name, const Bytes &content)
    {
        const std::string path = dir.path().toStdString() + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(content.data()),
                                                    std::streamsize(content.size()));
        return path;
    }
    // Session parameters reporting into `r`; `path` must outlive the session.
    static KvNetRemoteUpgradeParamEx param(const std::string &path, Reports &r, int type)
    {
        KvNetRemoteUpgradeParamEx p{};
        p.path = path.c_str();
        p.callback = Reports::on_status;
        p.user = &r;
        p.type = type;
        return p;
    }
    bool start(const std::string &path, int type, std::uint32_t channels = 0, const std::uint32_t *ex = nullptr,
               int pause_ms = 0)
    {
        path_ = path;
        KvNetRemoteUpgradeParamEx p = param(path_, reports, type);
        p.ipc_channels = channels;
        p.pause_ms = pause_ms;
        if (ex)
            std::memcpy(p.ipc_channels_ex, ex, sizeof p.ipc_channels_ex);
        handle = KvNetStartRemoteUpgradeEx(dev.handle, &p);
        return handle != nullptr;
    }
    // Waits for one of the codes that end an exchange.
    bool wait_code(std::uint32_t code) { return wait_until([&] { return reports.has(code); }); }
    // Stops the session, which waits for the worker: afterwards nothing more comes.
    void finish() { KvNetStopRemoteUpgrade(&handle); }

    QTemporaryDir dir;
    Device dev;
    Reports reports;
    void *handle = nullptr;
    std::string path_;
};

} // namespace

TEST(UpgradeCrc, matches_vectors_of_an_independent_implementation)
{
    // Computed with Python: zlib.crc32(data, 0xFFFFFFFF) ^ 0xFFFFFFFF.
    struct Row {
        Bytes data;
        std::uint32_t crc;
    };
    Bytes block;
    for (int i = 0; i < 16; ++i)
        for (int b = 0; b < 256; ++b)
            block.push_back(std::uint8_t(b));
    const Row rows[] = {
        {text_bytes("123456789"), 0x2dfd2d88u},
        {Bytes{}, 0u},
        {text_bytes("a"), 0x3ab551ceu},
        {block, 0x658d2093u},
        {Bytes(4, 0), 0u},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(kvnet::upgrade_crc32(0, r.data.data(), r.data.size()), r.crc);
        EXPECT_EQ(crc_bitwise(r.data), r.crc);
    }
    // Continues across pieces.
    const Bytes nine = text_bytes("123456789");
    EXPECT_EQ(kvnet::upgrade_crc32(kvnet::upgrade_crc32(0, nine.data(), 4), nine.data() + 4, 5), 0x2dfd2d88u);
}

TEST(UpgradeFile, package_checks)
{
    const Bytes good = make_package({{0, pattern(100, 1)}, {1, pattern(50, 2)}});
    EXPECT_TRUE(kvnet::package_valid(good.data(), good.size()));
    Bytes bad_sum = make_package({{0, pattern(100, 1)}}, false);
    EXPECT_FALSE(kvnet::package_valid(bad_sum.data(), bad_sum.size()));
    // A part reaching past the end, with a checksum that matches.
    Bytes outside = make_package({{0, pattern(100, 1)}});
    kvnet::put_u32(outside.data() + 276 + 12, 101);
    Bytes covered(outside.begin(), outside.begin() + 4);
    covered.insert(covered.end(), outside.begin() + 8, outside.end());
    kvnet::put_u32(outside.data() + 4, crc_bitwise(covered));
    EXPECT_FALSE(kvnet::package_valid(outside.data(), outside.size()));
    const Bytes tiny(5, 0);
    EXPECT_FALSE(kvnet::package_valid(tiny.data(), tiny.size()));
}

TEST(UpgradeFile, file_name_without_folders)
{
    EXPECT_EQ(kvnet::upgrade_file_name("/tmp/x/fw.bin"), "fw.bin");
    EXPECT_EQ(kvnet::upgrade_file_name("C:\\fw\\dev.sw"), "dev.sw");
    EXPECT_EQ(kvnet::upgrade_file_name("plain.bin"), "plain.bin");
}

TEST(UpgradeFile, read_at_end_of_file_succeeds_with_fewer_bytes)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/f";
    std::ofstream(path, std::ios::binary) << "abc";
    kvnet::CKvFile f;
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 4), 1);   // nothing open
    ASSERT_EQ(f.Create(path.c_str(), true), 0);
    std::uint64_t size = 0;
    ASSERT_EQ(f.GetSize(size), 0);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(f.Read(buf, 16), 0);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(f.Create((path + "/missing").c_str(), true), 1);
}

TEST_F(UpgradeTest, refuses_null_path_and_unknown_type)
{
    KvNetRemoteUpgradeParamEx p{};
    p.type = 3;
    EXPECT_EQ(KvNetStartRemoteUpgradeEx(dev.handle, &p), nullptr);
    p.path = "x";
    p.type = 9;
    EXPECT_EQ(KvNetStartRemoteUpgradeEx(dev.handle, &p), nullptr);
    EXPECT_EQ(KvNetStartRemoteUpgradeEx(nullptr, &p), nullptr);
    void *none = nullptr;
    KvNetStopRemoteUpgrade(&none);
    KvNetStopRemoteUpgrade(nullptr);
}

TEST_F(UpgradeTest, missing_file_reports_read_failure)
{
    ASSERT_TRUE(start(dir.path().toStdString() + "/none.bin", 3));
    ASSERT_TRUE(wait_code(KvNetMsgRemoteUpgradeReadFileFail));
    finish();
    EXPECT_EQ(reports.codes(), std::vector<std::uint32_t>{KvNetMsgRemoteUpgradeReadFileFail});
}

TEST_F(UpgradeTest, wrong_checksum_gives_invalid_file_and_sends_nothing)
{
    devsim::UpgradeDevice device(dev.sim, {});
    ASSERT_TRUE(start(write("fw.bin", make_package({{0, pattern(300, 3)}}, false)), 3));
    ASSERT_TRUE(wait_code(KvNetMsgRemoteUpgradeInvalidFile));
    finish();
    EXPECT_EQ(reports.codes(), std::vector<std::uint32_t>{KvNetMsgRemoteUpgradeInvalidFile});
    EXPECT_EQ(device.requests(), 0);
    EXPECT_TRUE(dev.messages(5139).empty());
}

TEST_F(UpgradeTest, sends_only_the_wanted_parts_with_their_checksum)
{
    const Part p0{0, pattern(5000, 1)}, p1{1, pattern(3000, 2)}, p2{2, pattern(4100, 3)};
    const Bytes file = make_package({p0, p1, p2});
    devsim::UpgradeScript script;
    script.wanted_parts = 0b101;
    script.wanted_bytes = std::uint32_t(p0.data.size() + p2.data.size());
    script.flash_progress = {30, 70};
    devsim::UpgradeDevice device(dev.sim, script);
    ASSERT_TRUE(start(write("fw.bin", file), 3));
    ASSERT_TRUE(wait_code(KvNetMsgRemoteUpgradeOK));
    finish();

    Bytes expected = p0.data;
    expected.insert(expected.end(), p2.data.begin(), p2.data.end());
    EXPECT_EQ(device.data(), expected);

    const auto req = dev.messages(5139);
    ASSERT_FALSE(req.empty());
    const Bytes &payload = req[0].payload;
    ASSERT_EQ(payload.size(), 92u * 3 + 536);
    EXPECT_EQ(req[0].head.seq, 0u);
    EXPECT_EQ(kvnet::get_u32(payload.data()), dev.conn()->Info().login_value);
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 276 + 92 * 3, payload.begin() + 4));
    EXPECT_STREQ(reinterpret_cast<const char *>(payload.data() + 4 + 276 + 92 * 3), "fw.bin");

    // Data pieces of at most 4096 bytes, numbered from 1; then 763 and 762.
    std::vector<std::uint32_t> seqs;
    const devsim::Received *check = nullptr;
    bool saw_end = false;
    for (const auto &m : req) {
        if (m.head.sub == 761) {
            EXPECT_LE(m.payload.size(), 4096u);
            seqs.push_back(m.head.seq);
        } else if (m.head.sub == 763) {
            saw_end = true;
        } else if (m.head.sub == 762) {
            check = &m;
        }
    }
    ASSERT_FALSE(seqs.empty());
    for (std::size_t i = 0; i < seqs.size(); ++i)
        EXPECT_EQ(seqs[i], i + 1);
    EXPECT_TRUE(saw_end);
    ASSERT_NE(check, nullptr);
    ASSERT_EQ(check->payload.size(), 4u);
    EXPECT_EQ(kvnet::get_u32(check->payload.data()), crc_bitwise(expected));
    EXPECT_EQ(check->head.seq, seqs.size() + 2);

    const std::vector<std::uint32_t> tail = {MsgRemoteUpgradeWriteFlashInProgress, KvNetMsgRemoteUpgradePercent,
                                             KvNetMsgRemoteUpgradePercent, KvNetMsgRemoteUpgradeOK};
    EXPECT_EQ(reports.outcome(), tail);
    // Transfer percentages grow, end at 100; the device's progress follows.
    std::vector<std::uintptr_t> percents;
    for (const Report &r : reports.all())
        if (r.code == KvNetMsgRemoteUpgradePercent)
            percents.push_back(r.value);
    ASSERT_GE(percents.size(), 3u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end() - 2));
    EXPECT_EQ(percents[percents.size() - 3], 100u);
    EXPECT_EQ(percents[percents.size() - 2], 30u);
    EXPECT_EQ(percents.back(), 70u);
}

TEST_F(UpgradeTest, type_6_uses_message_729)
{
    devsim::UpgradeScript script;
    script.check_payload = {};
    script.wanted_bytes = 10;
    devsim::UpgradeDevice device(dev.sim, script);
    const Part p0{0, pattern(10, 1)};
    ASSERT_TRUE(start(write("fw6.bin", make_package({p0})), 6));
    ASSERT_TRUE(wait_code(KvNetMsgRemoteUpgradeOK));
    finish();
    EXPECT_FALSE(dev.messages(729).empty());
    EXPECT_TRUE(dev.messages(5139).empty());
}

TEST_F(UpgradeTest, device_refusals_of_the_packaged_request)
{
    const struct {
        std::uint16_t ack;
        std::uint32_t code;
    } rows[] = {{60, KvNetMsgRemoteUpgrading},           {61, KvNetMsgRemoteUpgradeVerError},
                {63, KvNetMsgRemoteUpgradeVerSame},      {64, KvNetMsgRemoteUpgradeLanguageError},
                {67, KvNetMsgRemoteInUserInterface},     {5, KvNetMsgRemoteUpgradeClosed}};
    const std::string path = write("fw.bin", make_package({{0, pattern(64, 9)}}));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.ack);
        devsim::UpgradeScript script;
        script.request_ack = row.ack;
        devsim::UpgradeDevice device(dev.sim, script);
        Reports r;
        const KvNetRemoteUpgradeParamEx p = param(path, r, 3);
        void *h = KvNetStartRemoteUpgradeEx(dev.handle, &p);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(wait_until([&] { return !r.codes().empty(); }));
        KvNetStopRemoteUpgrade(&h);
        EXPECT_EQ(h, nullptr);
        EXPECT_EQ(r.codes(), std::vector<std::uint32_t>{row.code});
    }
}

TEST_F(UpgradeTest, check_answer_with_zero_byte_fails)
{
    devsim::UpgradeScript script;
    script.check_payload = {0};
    script.wanted_bytes = 64;
    devsim::UpgradeDevice device(dev.sim, script);
    ASSERT_TRUE(start(write("fw.bin", make_package({{0, pattern(64, 9)}})), 3));
    ASSERT_TRUE(wait_code(KvNetMsgRemoteUpgradeClosed));
    finish();
    EXPECT_EQ(reports.outcome(), std::vector<std::uint32_t>{KvNetMsgRemoteUpgradeClosed});
}

TEST_F(UpgradeTest, device_closing_during_flash_write_ends_with_ok)
{
    devsim::UpgradeScript script;
    script.wanted_bytes = 64;
    script.flash_progress = {50};
    script.flash_done = false;
    script.drop_after_progress = true;
    devsim::UpgradeDevice device(dev.sim, script);
    ASSERT_TRUE(start(write("fw.bin", make_package({{0, pattern(64, 9)}})), 3));
    ASSERT_TRUE(wait_code(KvNetMsgRemoteUpgradeOK));
    finish();
    const std::vector<std::uint32_t> want = {MsgRemoteUpgradeWriteFlashInProgress, KvNetMsgRemoteUpgradePercent,
                                             KvNetMsgRemoteUpgradeOK};
    EXPECT_EQ(reports.outcome(), want);
}

TEST_F(UpgradeTest, stop_during_flash_write_returns_and_silences_the_session)
{
    devsim::UpgradeScript script;
    script.wanted_bytes = 64;
    script.flash_progress = {10};
    script.flash_done = false;
    devsim::UpgradeDevice device(dev.sim, script);
    ASSERT_TRUE(start(write("fw.bin", make_package({{0, pattern(64, 9)}})), 3));
    const bool progressed = wait_until([&] { return reports.outcome().size() >= 2; });
    finish();
    ASSERT_TRUE(progressed);
    const auto codes = reports.codes();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(reports.codes(), codes);
    EXPECT_FALSE(reports.has(KvNetMsgRemoteUpgradeOK));
    EXPECT_FALSE(reports.has(KvNetMsgRemoteUpgradeClosed));
}

TEST_F(UpgradeTest, stop_mid_transfer_delivers_nothing_afterwards)
{
    devsim::UpgradeScript script;
    script.wanted_bytes = 40 * 4096;
    devsim::UpgradeDevice device(dev.sim, script);
    // A 20 ms pause after each piece keeps the transfer running for a while.
    ASSERT_TRUE(start(write("fw.bin", make_package({{0, pattern(40 * 4096, 4)}})), 3, 0, nullptr, 20));
    ASSERT_TRUE(wait_until([&] { return device.data().size() >= 4096; }));
    finish();
    const auto codes = reports.codes();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(reports.codes(), codes);
    EXPECT_LT(device.data().size(), 40u * 4096);
    EXPECT_FALSE(reports.has(KvNetMsgRemoteUpgradeOK));
}

TEST_F(UpgradeTest, camera_reports_end_when_every_camera_finished)
{
    auto record = [](std::uint32_t channel, std::uint8_t kind, std::uint8_t percent) {
        Bytes r(12, 0);
        kvnet::put_u32(r.data(), 12);
        kvnet::put_u32(r.data() + 4, channel);
        r[8] = kind;
        r[9] = percent;
        return r;
    };
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes b;
        for (const Bytes &p : parts)
            b.insert(b.end(), p.begin(), p.end());
        return b;
    };
    devsim::UpgradeScript script;
    Bytes hostile = record(3, 1, 0);
    kvnet::put_u32(hostile.data(), 0xFFFFFFF0u);   // a record size beyond the message: no records
    Bytes tiny = record(40, 1, 0);
    kvnet::put_u32(tiny.data(), 4);                // too short to hold its fields: no records
    script.camera_messages = {hostile, tiny, join({record(3, 0, 50)}), join({record(3, 1, 100), record(40, 0, 20)}),
                              join({record(40, 255, 0)}), join({record(7, 1, 0)})};
    devsim::UpgradeDevice device(dev.sim, script);
    const Bytes file = pattern(9000, 5);
    std::uint32_t ex[8] = {1u << 8};
    ASSERT_TRUE(start(write("ipc.bin", file), 5, 1u << 3, ex));
    ASSERT_TRUE(wait_until([&] {
        int n = 0;
        for (const Report &r : reports.all())
            n += r.code == KvNetMsgRemoteUpgradeIPCPercent;
        return n >= 4;
    }));
    finish();
    const auto req = dev.messages(5140);
    ASSERT_FALSE(req.empty());
    const Bytes &payload = req[0].payload;
    ASSERT_EQ(payload.size(), 304u);
    EXPECT_EQ(kvnet::get_u32(payload.data() + 4), file.size());
    EXPECT_EQ(kvnet::get_u32(payload.data() + 8), 1u << 3);
    EXPECT_STREQ(reinterpret_cast<const char *>(payload.data() + 16), "ipc.bin");
    EXPECT_EQ(kvnet::get_u32(payload.data() + 272), 1u << 8);
    EXPECT_EQ(device.data(), file);

    std::vector<Report> cams;
    for (const Report &r : reports.all())
        if (r.code == KvNetMsgRemoteUpgradeIPCPercent)
            cams.push_back(r);
    // The fourth message is never read: both cameras had finished.
    ASSERT_EQ(cams.size(), 4u);
    EXPECT_EQ(cams[0].channel, 3);
    EXPECT_EQ(cams[0].percent, 50);
    EXPECT_EQ(cams[1].state, 1);
    EXPECT_EQ(cams[2].channel, 40);
    EXPECT_EQ(cams[3].state, 255);
    const auto out = reports.outcome();
    EXPECT_EQ(out.front(), std::uint32_t(MsgRemoteUpgradeWriteFlashInProgress));
    EXPECT_EQ(out.back(), std::uint32_t(KvNetMsgRemoteUpgradeIPCPercent));
}

namespace {
// A type-7 file made of messages, so that the simulated device can follow
// the plain transfer.
Bytes plain_file()
{
    Bytes file;
    for (std::uint32_t i = 0; i < 5; ++i) {
        const Bytes m = devsim::message(730, 999, i + 1, 0, pattern(1500, std::uint8_t(i)));
        file.insert(file.end(), m.begin(), m.end());
    }
    return file;
}
} // namespace

TEST_F(UpgradeTest, plain_transfer_final_answers)
{
    const struct {
        std::uint16_t ack;
        std::uint32_t code;
    } rows[] = {{0, KvNetMsgRemoteUpgradeOK},       {1, KvNetMsgRemoteUpgradeClosed},
                {2, KvNetMsgRemoteUpgradeInvalidFile}, {3, KvNetMsgRemoteUpgradeVerSame},
                {60, KvNetMsgRemoteUpgrading},      {67, KvNetMsgRemoteInUserInterface},
                {99, KvNetMsgRemoteUpgradeClosed}};
    const Bytes file = plain_file();
    const std::string path = write("dev.sw", file);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.ack);
        devsim::UpgradeScript script;
        script.final_ack = row.ack;
        devsim::UpgradeDevice device(dev.sim, script);
        Reports r;
        const KvNetRemoteUpgradeParamEx p = param(path, r, 7);
        void *h = KvNetStartRemoteUpgradeEx(dev.handle, &p);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(wait_until([&] { return !r.outcome().empty(); }));
        KvNetStopRemoteUpgrade(&h);
        EXPECT_EQ(r.outcome(), std::vector<std::uint32_t>{row.code});
        EXPECT_EQ(device.data(), file);
    }
    const auto req = dev.messages(730);
    ASSERT_FALSE(req.empty());
    EXPECT_EQ(req[0].payload.size(), 328u);
    EXPECT_EQ(kvnet::get_u32(req[0].payload.data()), 328u);
    EXPECT_STREQ(reinterpret_cast<const char *>(req[0].payload.data() + 40), "dev.sw");
    EXPECT_EQ(kvnet::get_u32(req[0].payload.data() + 296), file.size());
}

TEST_F(UpgradeTest, plain_request_refused_before_any_data)
{
    devsim::UpgradeScript script;
    script.request_ack = 3;
    devsim::UpgradeDevice device(dev.sim, script);
    ASSERT_TRUE(start(write("dev.sw", plain_file()), 7));
    ASSERT_TRUE(wait_code(KvNetMsgRemoteUpgradeVerSame));
    finish();
    EXPECT_EQ(reports.codes(), std::vector<std::uint32_t>{KvNetMsgRemoteUpgradeVerSame});
    EXPECT_TRUE(device.data().empty());
}
