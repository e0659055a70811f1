// Pages that read or write files on the client machine: certificate upload
// (823), HTTPS certificate and key (827) and the parameter file export and
// import (161121). Files live in a temporary folder; a FIFO stands for any
// file that would block the parameter worker on opening.
#include "param_net_util.h"

#include "ApiSim.h"
#include "KvSmallDisk.h"
#include "CKvDevice.h"
#include "pages/FilePages.h"
#include "wrap_test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace file_pages_test {

using namespace nettest;
using paramtest::bytes;
using paramtest::text_bytes;

constexpr uint32_t certificate = 823;
constexpr uint32_t https = 827;
constexpr uint32_t param_file = 161121;
// The answer the simulated device gives when it is told to refuse a transfer. The pages must
// report it as `no_right`, apart from the `failed` of a bad request.
constexpr uint16_t ack_busy = 50;

class FilePeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_NE(a.login(), nullptr);
        fifo = path("fifo");
        // No process opens the other end, so a page that simply opened this path for reading would
        // hang there. The tests that pass it expect a prompt refusal.
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    }
    std::string path(const char *name) const { return QDir(dir.path()).filePath(name).toStdString(); }
    // A file of n bytes counting from `first`.
    std::vector<uint8_t> make(const char *name, std::size_t n, uint8_t first = 1)
    {
        std::vector<uint8_t> content(n);
        // The bytes climb by 7 and wrap at 256: from 1 they run 1, 8, 15. As 7 is odd, the pattern
        // repeats only after 256 bytes, so content shifted by a few bytes does not compare equal.
        // Different values of `first` tell two files apart.
        for (std::size_t i = 0; i < n; ++i)
            content[i] = uint8_t(first + i * 7);
        QFile f(QString::fromStdString(path(name)));
        // Opening with WriteOnly cuts an existing file to nothing first, so a test can make the
        // same name again with a smaller size.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(content.data()), qint64(n));
        return content;
    }
    // Turns a path into a JSON string with its quotes and escapes, ready to be joined into a
    // request. The writer ends its text with a line feed, which pop_back() takes off.
    static std::string json_text(const std::string &s)
    {
        Json::Value v(s);
        std::string t = kvparam::write(v);
        t.pop_back();
        return t;
    }
    QTemporaryDir dir;
    ParamDevice a;
    std::string fifo;
};

// ---------------------------------------------------------------------------
// SendCertificate.

TEST_F(FilePeer, certificate_upload_sizes_and_refusals)
{
    struct Row {
        const char *name;
        std::size_t size;
        bool sent;
    };
    // The limit is inclusive, and an empty file is a valid upload with length 0, not an error.
    const Row rows[] = {{"exactly 5120", 5120, true}, {"5121 refused", 5121, false}, {"empty file", 0, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<uint8_t> content = make("cert.pem", row.size);
        // Taken before each save, so that a refused file can be shown to have sent nothing to the
        // device at all.
        const std::size_t before = a.store.sets(certificate).size();
        const int r =
            a.save(certificate, R"({"CerType":3,"bInstall":true,"filePath":)" + json_text(path("cert.pem")) + "}");
        if (!row.sent) {
            EXPECT_EQ(r, failed);
            EXPECT_EQ(a.store.sets(certificate).size(), before);
            continue;
        }
        ASSERT_EQ(r, 0);
        const std::vector<uint8_t> sent = a.last_head(certificate);
        // The block starts with its own size and the certificate type, 4 bytes each. The file area
        // of 5120 bytes follows from 8, and the file's real length stands right after it at 8 +
        // 5120 = 5128.
        ASSERT_EQ(sent.size(), 5144u);
        EXPECT_EQ(paramtest::u32_at(sent, 0), 5144u);
        EXPECT_EQ(paramtest::u32_at(sent, 4), 3u);
        EXPECT_EQ(paramtest::u32_at(sent, 5128), uint32_t(row.size));
        EXPECT_EQ(bytes(sent, 8, row.size), content);
        // The part of the area behind the file must be zero. For the file of 5120 bytes this range
        // is empty.
        EXPECT_EQ(bytes(sent, 8 + row.size, 5120 - row.size), repeat(5120 - row.size, 0));
    }
}

TEST_F(FilePeer, certificate_install_after_a_larger_one_carries_no_old_bytes)
{
    make("big.pem", 5000, 0x41);
    make("small.pem", 10, 0x42);
    ASSERT_EQ(a.save(certificate, R"({"CerType":0,"bInstall":true,"filePath":)" + json_text(path("big.pem")) + "}"), 0);
    ASSERT_EQ(
        a.save(certificate, R"({"CerType":1,"bInstall":true,"filePath":)" + json_text(path("small.pem")) + "}"), 0);
    const std::vector<uint8_t> sent = a.last_head(certificate);
    // The small file takes bytes 8 to 17, so the area from 18 holds 5120 - 10 = 5110 bytes that
    // must be zero. A buffer kept from the first upload would still show its bytes there.
    EXPECT_EQ(bytes(sent, 18, 5110), repeat(5110, 0));
}

TEST_F(FilePeer, certificate_remove_and_paths_that_are_refused)
{
    // On removal the path is not used, so one that does not exist does no harm. The file area and
    // the length behind it, 5120 + 4 = 5124 bytes, go out as zeros.
    ASSERT_EQ(a.save(certificate, R"({"CerType":2,"bInstall":false,"filePath":"/nonexistent/x"})"), 0);
    const std::vector<uint8_t> sent = a.last_head(certificate);
    EXPECT_EQ(paramtest::u32_at(sent, 4), 2u);
    EXPECT_EQ(bytes(sent, 8, 5124), repeat(5124, 0));
    make("cert.pem", 100);
    // Leaves the folder and comes back into it, so it leads to a file that does exist. The refusal
    // is then due to the ".." in the path and not to a missing file.
    const std::string dotted = std::string(dir.path().toStdString()) + "/../" +
                               QDir(dir.path()).dirName().toStdString() + "/cert.pem";
    const std::string refused[] = {
        R"({"CerType":0,"bInstall":true,"filePath":)" + json_text(path("missing.pem")) + "}",
        R"({"CerType":0,"bInstall":true,"filePath":)" + json_text(fifo) + "}", // would block on opening
        R"({"CerType":0,"bInstall":true,"filePath":"cert.pem"})",              // relative
        R"({"CerType":0,"bInstall":true,"filePath":)" + json_text(dotted) + "}",
        R"({"CerType":0,"bInstall":true,"filePath":)" + json_text(dir.path().toStdString()) + "}", // a folder
        R"({"CerType":0,"bInstall":true,"filePath":7})",
        "{",
    };
    // Counted after the removal above, which did reach the device. None of the refused requests
    // may add to it.
    const std::size_t before = a.store.sets(certificate).size();
    for (const std::string &text : refused)
        EXPECT_EQ(a.save(certificate, text), failed) << text;
    EXPECT_EQ(a.store.sets(certificate).size(), before);
    EXPECT_EQ(a.query(certificate, 1000), failed); // write-only page
}

// ---------------------------------------------------------------------------
// SXHTTPS.

TEST_F(FilePeer, https_files_together_at_most_10240_bytes)
{
    // The page is called directly because its own result codes matter here; a save through the
    // device object reduces them to a plain failure.
    SXHTTPS page;
    page.m_device = CKvDevice::get_device(a.handle);
    const std::vector<uint8_t> cer = make("cer.pem", 6000, 3);
    const std::vector<uint8_t> key = make("key.pem", 4240, 5);
    make("key_big.pem", 4241, 5);
    // Ends right after "KeyFile": so that each request can append the key path it wants to try.
    const std::string files = R"(,"CerFile":)" + json_text(path("cer.pem")) + R"(,"KeyFile":)";
    ASSERT_EQ(page.SaveAll(R"({"HttpsEnable":1,"FileType":2)" + files + json_text(path("key.pem")) + "}"),
              kvparam::save_done);
    const std::vector<uint8_t> sent = a.last_head(https);
    // 56 bytes of header and a shared file area of 10240. The certificate of 6000 bytes and the
    // key of 4240 fill the area to the last byte; a key one byte longer is the first case refused
    // below.
    ASSERT_EQ(sent.size(), 10296u);
    EXPECT_EQ(paramtest::u32_at(sent, 0), 10296u);
    EXPECT_EQ(bytes(sent, 4, 2), std::vector<uint8_t>({1, 2}));
    EXPECT_EQ(paramtest::u32_at(sent, 16), 6000u);
    EXPECT_EQ(paramtest::u32_at(sent, 20), 4240u);
    EXPECT_EQ(bytes(sent, 56, 10240), join(cer, key)); // no separator

    struct Row {
        const char *name;
        std::string text;
        int result;
    };
    // The codes tell two causes apart: files that are too large together, and a path that cannot
    // be used. A FIFO and a relative path count as not opened, the same as a missing file.
    const Row rows[] = {
        {"6000 and 4241", R"({"HttpsEnable":1)" + files + json_text(path("key_big.pem")) + "}",
         SXHTTPS::files_too_large},
        {"missing key", R"({"HttpsEnable":1)" + files + json_text(path("nokey.pem")) + "}", SXHTTPS::file_not_opened},
        {"FIFO as key", R"({"HttpsEnable":1)" + files + json_text(fifo) + "}", SXHTTPS::file_not_opened},
        {"relative key", R"({"HttpsEnable":1)" + files + R"("key.pem"})", SXHTTPS::file_not_opened},
        {"null", "null", kvparam::save_failed},
    };
    const std::size_t before = a.store.sets(https).size();
    for (const Row &row : rows)
        EXPECT_EQ(page.SaveAll(row.text), row.result) << row.name;
    EXPECT_EQ(a.store.sets(https).size(), before);
    // Through the dispatcher, 10 and 11 read as a failed set.
    EXPECT_EQ(a.save(https, rows[0].text), failed);
}

TEST_F(FilePeer, https_without_both_files_sends_an_empty_area)
{
    make("cer.pem", 100);
    // The second request names a certificate but no key. One file alone is not sent: the area and
    // the lengths must be as empty as in the first request, which names none.
    for (const std::string &text : {std::string(R"({"HttpsEnable":1,"FileExist":1})"),
                                   R"({"HttpsEnable":1,"CerFile":)" + json_text(path("cer.pem")) + "}"}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(a.save(https, text), 0);
        const std::vector<uint8_t> sent = a.last_head(https);
        ASSERT_EQ(sent.size(), 10296u);
        EXPECT_EQ(sent[4], 1);
        // Covers everything from offset 16 to the end, 16 + 10280 = 10296, and so the two file
        // lengths as well as the file area.
        EXPECT_EQ(bytes(sent, 16, 10280), repeat(10280, 0));
    }
    EXPECT_EQ(a.last_head(https)[6], 1); // FileExist only when present: kept
}

TEST_F(FilePeer, https_query_renders_the_file_area_as_text)
{
    Bytes h(10296);
    // The file area is filled to its last byte without a terminator, so the query must stop at the
    // width of the field. The bytes from 16, where a save puts two binary lengths, are read as
    // text here.
    h.u8(4, 1).u8(6, 1).text(16, "6000,4240").fill(56, 10240, 'f');
    a.store.set_head(https, h.b);
    const Json::Value v = a.query_json(https, 1000);
    EXPECT_EQ(v["Filebuff"].asString(), std::string(10240, 'f'));
    EXPECT_EQ(v["FileSize"], "6000,4240");
    EXPECT_EQ(v["FileExist"], 1);
    EXPECT_EQ(a.query_json(https, 1200), v); // the flag is ignored
    a.store.set_fault(https, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.query(https, 1000), no_right);
}

// ---------------------------------------------------------------------------
// CGetSetParam.

std::vector<uint8_t> file_block(const std::vector<uint8_t> &data, uint32_t claimed)
{
    // A header of 40 bytes and then the data: the total size at 0, the claimed data length at 4
    // and a name at 8. Six bytes of data give a total of 46. The claimed length is a parameter of
    // its own so that a test can let it disagree with the data.
    Bytes head(40, false);
    head.u32(0, uint32_t(data.size() + 40)).u32(4, claimed).text(8, "device.bin");
    return join(head.b, data);
}

class ParamFilePeer : public FilePeer {
protected:
    void SetUp() override
    {
        // The base comes first because it logs the device in; the transfer simulation is then
        // built on that device's simulator.
        FilePeer::SetUp();
        transfer = std::make_unique<devsim::TransferSim>(a.dev.sim());
    }
    std::string export_text(const std::string &folder, const std::string &name)
    {
        // For an export "filePath" is a folder and "fileName" the file to create in it. For an
        // import the same keys mean the file to read and the name to pass to the device.
        return R"({"filePath":)" + json_text(folder) + R"(,"fileName":)" + json_text(name) + "}";
    }
    std::string import_text(const std::string &file, const std::string &name)
    {
        return R"({"filePath":)" + json_text(file) + R"(,"fileName":)" + json_text(name) + "}";
    }
    std::vector<uint8_t> read(const std::string &p)
    {
        QFile f(QString::fromStdString(p));
        // A file that cannot be opened gives an empty result, just like an empty file. Tests that
        // need to know that no file was made therefore ask QFile::exists instead.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray b = f.readAll();
        return std::vector<uint8_t>(b.begin(), b.end());
    }
    // Built on the simulator of the base's device. As a member of the derived class it is
    // destroyed before that device.
    std::unique_ptr<devsim::TransferSim> transfer;
};

TEST_F(ParamFilePeer, export_writes_the_data_into_the_folder)
{
    // The zero in the middle shows that the data is copied by length: a copy that treated it as
    // text would stop after three bytes.
    const std::vector<uint8_t> data = {1, 2, 3, 0, 5, 6};
    transfer->set_payload(file_block(data, 6));
    std::string answer;
    ASSERT_EQ(query_with_data(a, param_file, export_text(dir.path().toStdString(), ""), &answer), 0);
    EXPECT_EQ(answer, "suc");
    EXPECT_EQ(read(path("ipcParamPage")), data); // an empty name: "ipcParamPage"
    ASSERT_EQ(query_with_data(a, param_file, export_text(dir.path().toStdString(), "mine.bin"), &answer), 0);
    EXPECT_EQ(read(path("mine.bin")), data);
    // A data length above what arrived writes what arrived.
    transfer->set_payload(file_block(data, 1000));
    ASSERT_EQ(query_with_data(a, param_file, export_text(dir.path().toStdString(), "short.bin")), 0);
    EXPECT_EQ(read(path("short.bin")), data);
}

TEST_F(ParamFilePeer, export_refusals_write_no_file)
{
    // The device has a valid file ready for all the rows, so each failure comes from the request
    // itself.
    transfer->set_payload(file_block({9, 9}, 2));
    struct Row {
        const char *name;
        std::string data;
        int code;
    };
    const Row rows[] = {
        {"missing folder", export_text(path("nofolder"), "x.bin"), failed},
        {"relative folder", export_text("relative", "x.bin"), failed},
        {"dotted folder", export_text(dir.path().toStdString() + "/../x", "x.bin"), failed},
        {"name with a slash", export_text(dir.path().toStdString(), "../x.bin"), failed},
        {"FIFO in the way", export_text(dir.path().toStdString(), "fifo"), failed},
        {"empty folder", export_text("", "x.bin"), failed},
        {"not JSON", "{", failed},
        {"folder not a text", R"({"filePath":5})", failed},
    };
    for (const Row &row : rows)
        EXPECT_EQ(query_with_data(a, param_file, row.data), row.code) << row.name;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("x.bin"))));
    // The device refuses: "no_right", and no empty file is written.
    transfer->set_open_ack(ack_busy);
    EXPECT_EQ(query_with_data(a, param_file, export_text(dir.path().toStdString(), "refused.bin")), no_right);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("refused.bin"))));
}

// An export over an earlier one onto a disk that cannot take it: with no room
// at all, and with room for a part of it only. The export fails, the file
// exported before stays as it was and nothing of the new one is left.
TEST_F(ParamFilePeer, an_export_the_disk_cannot_take_fails_and_keeps_the_file_before)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    struct Case {
        const char *name;
        qint64 left;
    };
    // The second case leaves 8192 bytes for an export of 65536, so the writing can begin and must
    // fail on the way. This is where a half-written file could be left behind.
    for (const Case &c : {Case{"no room", 0}, Case{"room for a part", 8 << 10}}) {
        SCOPED_TRACE(c.name);
        const QString disk = QDir(dir.path()).filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), '-'));
        QString error;
        ASSERT_TRUE(kvtest::mountSmallDisk(disk, 1 << 20, &error)) << error.toStdString();
        const std::vector<uint8_t> earlier(1000, 0x11);
        transfer->set_payload(file_block(earlier, uint32_t(earlier.size())));
        ASSERT_EQ(query_with_data(a, param_file, export_text(disk.toStdString(), "mine.bin")), 0);
        const std::string file = disk.toStdString() + "/mine.bin";
        ASSERT_EQ(read(file), earlier);
        // The disk is filled only after the first export is in place, because that export needs
        // room to succeed.
        ASSERT_TRUE(kvtest::fillDisk(disk, c.left));
        const std::vector<uint8_t> larger(64 << 10, 0x22);
        transfer->set_payload(file_block(larger, uint32_t(larger.size())));
        EXPECT_EQ(query_with_data(a, param_file, export_text(disk.toStdString(), "mine.bin")), failed);
        EXPECT_EQ(read(file), earlier);
        // Hidden files are listed too, so a temporary file left under a dotted name would be
        // found. Only the file that fills the disk and the earlier export may remain.
        EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), (QStringList{".filler", "mine.bin"}));
    }
}

TEST_F(ParamFilePeer, import_sizes_name_and_refusal)
{
    // The largest file accepted, 384 * 1024 bytes; "over.bin" is one byte longer.
    const std::vector<uint8_t> full = make("full.bin", 393216, 11);
    make("over.bin", 393217);
    ASSERT_EQ(a.save(param_file, import_text(path("full.bin"), "name-longer-than-thirty-two-bytes.bin")), 0);
    const auto imports = transfer->imports();
    ASSERT_EQ(imports.size(), 2u);
    // One import makes two transfers, and the second carries the block: a header of 40 bytes and
    // then the file, 393256 bytes in all.
    const std::vector<uint8_t> &block = imports[1].payload;
    ASSERT_EQ(block.size(), 393216u + 40u);
    EXPECT_EQ(paramtest::u32_at(block, 0), 393256u);
    EXPECT_EQ(paramtest::u32_at(block, 4), 393216u);
    // The name field holds 32 bytes and has no terminator when it is full, so the trailing "s.bin"
    // is cut off.
    EXPECT_EQ(bytes(block, 8, 32), text_bytes("name-longer-than-thirty-two-byte"));
    EXPECT_EQ(bytes(block, 40, 393216), full);

    const std::string refused[] = {import_text(path("over.bin"), "x"), import_text(fifo, "x"),
                                   import_text("over.bin", "x"), import_text(path("none.bin"), "x"), "{", "[1]"};
    for (const std::string &text : refused)
        EXPECT_EQ(a.save(param_file, text), failed) << text;
    // Still the two transfers of the successful import: the refused requests were turned down
    // before anything went to the device.
    EXPECT_EQ(transfer->imports().size(), 2u);
    transfer->set_open_ack(ack_busy);
    EXPECT_EQ(a.save(param_file, import_text(path("full.bin"), "n")), no_right);
}

TEST(ParamFileTwoDevices, an_import_without_a_file_sends_this_device_s_own_buffer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ParamDevice one;
    ParamDevice two;
    ASSERT_NE(one.login(), nullptr);
    ASSERT_NE(two.login(), nullptr);
    devsim::TransferSim t1(one.dev.sim());
    devsim::TransferSim t2(two.dev.sim());
    t1.set_payload(file_block({7, 7, 7}, 3));
    ASSERT_EQ(query_with_data(one, param_file, R"({"filePath":)" + std::string("\"") + dir.path().toStdString() +
                                                   R"(","fileName":"one.bin"})"),
              0);
    // With no path in the request the page sends the buffer it holds. This device has exported
    // nothing, so its block is the header of 40 bytes alone.
    ASSERT_EQ(two.save(param_file, "{}"), 0);
    ASSERT_EQ(t2.imports().size(), 2u);
    EXPECT_EQ(t2.imports()[1].payload.size(), 40u); // nothing of the first device's export
    // A "null" request is accepted here as an import without a file, where the HTTPS page refuses
    // it. The buffer still holds this device's own export, so 7, 7, 7 follow the header.
    ASSERT_EQ(one.save(param_file, "null"), 0);
    ASSERT_EQ(t1.imports().size(), 2u);
    EXPECT_EQ(bytes(t1.imports()[1].payload, 40, 3), std::vector<uint8_t>({7, 7, 7}));
}

} // namespace file_pages_test
