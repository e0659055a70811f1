// Player settings: host facts, the cache folder and the fisheye attribute
// store in "fisheye_param.txt", read back by Python's json and base64.
#include "PlayTestUtil.h"

#include "KvPlayer.h"
#include "KvTestSupport.h"
#include "play/PlayInstance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <fstream>

namespace {

using kvplay::FisheyeAttrBytes;
using kvplay::global_config;

// Builds a record whose content is easy to tell apart: bytes rise by 7 from fill, wrapping at 256,
// and bytes 4 to 7 are then overwritten with the combination. With fill 1 the record starts 1, 8,
// 15, 22.
FisheyeAttrBytes attrsWithCombination(uint32_t comb, uint8_t fill)
{
    FisheyeAttrBytes a{};
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = uint8_t(fill + i * 7);
    std::memcpy(a.data() + 4, &comb, sizeof comb);
    return a;
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override { useFolder(m_dir.path().toStdString()); }
    // Runs before m_dir is destroyed, so the process-wide configuration does not keep pointing at
    // a deleted folder.
    void TearDown() override { useFolder(""); }
    // Switches the store to another folder. The cache reset is part of it: records held from the
    // previous folder would otherwise keep answering reads without the new file being opened.
    void useFolder(const std::string &folder)
    {
        KvPlayInitMoreInfoParam p{};
        p.cache_folder = folder.c_str();
        KvPlayInitMoreInfo(&p);
        global_config::instance().reset_fisheye_cache();
    }
    std::string file() const { return QDir(m_dir.path()).filePath("fisheye_param.txt").toStdString(); }
    // Python's view of the file: "name:length:hex of the first 16 bytes" per member.
    std::string refereeDump() const
    {
        // Sorting the keys makes the output independent of member order, and validate=True makes
        // Python reject characters outside the base64 alphabet instead of skipping them.
        const std::string script =
            "import json,base64,sys\n"
            "d=json.load(open(sys.argv[1]))\n"
            "for k in sorted(d):\n"
            "  b=base64.b64decode(d[k],validate=True)\n"
            "  print('%s:%d:%s'%(k,len(b),b[:16].hex()))\n";
        const std::string py = m_dir.filePath("dump.py").toStdString();
        // The temporary stream is destroyed at the end of this statement, so the script is flushed
        // and closed before Python opens it.
        std::ofstream(py) << script;
        return rectest::run(kvtest::systemPython().toStdString() + " '" + py + "' '" + file() + "'");
    }

    QTemporaryDir m_dir;
};

// Must produce the same text as Python's bytes.hex(): lower case, high half first, so 0x1f becomes
// "1f".
std::string hex16(const FisheyeAttrBytes &a)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 16; ++i) {
        s += digits[a[i] >> 4];
        s += digits[a[i] & 15];
    }
    return s;
}

TEST(PlayInfo, texts_need_all_three_and_the_flag_is_always_copied)
{
    auto &cfg = global_config::instance();
    KvPlayRegisterPlayInfoParam p{};
    p.text1 = "a";
    p.text2 = "b";
    p.text3 = "c";
    p.value = 7;
    p.hardware_render = 1;
    // Writes to the shared configuration without the fixture; the later checks in this test build
    // on the values stored here.
    KvPlayRegisterPlayInfo(&p);
    EXPECT_EQ(cfg.info[0], "a");
    EXPECT_EQ(cfg.info[2], "c");
    EXPECT_EQ(cfg.info_value, 7);
    EXPECT_TRUE(cfg.hardware_render);

    // text1 stays null and hardware_render stays 0. The value 9 must be dropped along with the
    // texts, while the 0 is still copied and turns the flag off.
    KvPlayRegisterPlayInfoParam partial{};
    partial.text2 = "x";
    partial.text3 = "y";
    partial.value = 9;
    KvPlayRegisterPlayInfo(&partial);  // first text missing: only the flag
    EXPECT_EQ(cfg.info[1], "b");
    EXPECT_EQ(cfg.info_value, 7);
    EXPECT_FALSE(cfg.hardware_render);

    KvPlayRegisterPlayInfo(nullptr);
    KvPlayInitMoreInfo(nullptr);
    // A null cache folder, unlike an empty one, leaves the configured folder as it is.
    KvPlayInitMoreInfoParam none{};
    const std::string before = cfg.cacheFolder();
    KvPlayInitMoreInfo(&none);
    EXPECT_EQ(cfg.cacheFolder(), before);
}

TEST_F(Settings, two_channels_are_two_members_python_decodes_to_the_stored_bytes)
{
    auto &cfg = global_config::instance();
    const FisheyeAttrBytes one = attrsWithCombination(3, 1);
    const FisheyeAttrBytes two = attrsWithCombination(5, 2);
    cfg.set_fisheye_param("devkey", 1, one);
    cfg.set_fisheye_param("devkey", 2, two);
    // Members are named key, underscore, channel. 3344 is the length of the whole record after
    // decoding.
    EXPECT_EQ(refereeDump(), "devkey_1:3344:" + hex16(one) + "\ndevkey_2:3344:" + hex16(two) + "\n");
    // The JSON library's default writer indents with tabs.
    QFile f(QString::fromStdString(file()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("\n\t\"devkey_1\""));

    // A new process (cache forgotten) reads the file back.
    cfg.reset_fisheye_cache();
    bool found = false;
    EXPECT_EQ(cfg.get_fisheye_param(found, "devkey", 2), two);
    EXPECT_TRUE(found);
    cfg.get_fisheye_param(found, "devkey", 9);
    EXPECT_FALSE(found);
}

TEST_F(Settings, refusals_and_damaged_files)
{
    auto &cfg = global_config::instance();
    // Starts as true so that the refusal has to clear it actively; the same variable is reused by
    // the checks below.
    bool found = true;
    EXPECT_EQ(cfg.get_fisheye_param(found, "", 1), FisheyeAttrBytes{});
    EXPECT_FALSE(found);

    // Nothing stored while the key or the cache folder is empty.
    cfg.set_fisheye_param("", 1, attrsWithCombination(3, 1));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file())));
    useFolder("");
    cfg.set_fisheye_param("k", 1, attrsWithCombination(3, 1));
    useFolder(m_dir.path().toStdString());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file())));
    // useFolder has dropped the cache, so this asks the real folder and confirms that the earlier
    // write was not kept for later.
    cfg.get_fisheye_param(found, "k", 1);
    EXPECT_FALSE(found);

    struct Case {
        const char *what;
        std::string content;
        bool found;
    };
    const FisheyeAttrBytes good = attrsWithCombination(3, 4);
    const FisheyeAttrBytes off = attrsWithCombination(kvplay::kFisheyeCombinationOff, 4);
    cfg.set_fisheye_param("k", 1, good);
    // Both records go into one file. The damaged-file cases read only k_1; k_2 waits for the
    // switched-off check at the end.
    cfg.set_fisheye_param("k", 2, off);
    std::string stored;
    {
        // The inner scope closes the reader before the loop truncates and rewrites the same file.
        std::ifstream in(file(), std::ios::binary);
        stored.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const Case cases[] = {
        {"as written", stored, true},
        {"truncated", stored.substr(0, stored.size() / 2), false},
        {"not json", "garbage {", false},
        {"an array", "[1,2]", false},
        {"member not a string", "{\"k_1\": 12}", false},
        {"bad base64", "{\"k_1\": \"@@@@\"}", false},
        {"short record", "{\"k_1\": \"AAEC\"}", true},
        {"empty file", "", false},
    };
    for (const Case &c : cases) {
        std::ofstream(file(), std::ios::binary | std::ios::trunc) << c.content;
        // Without this the record from the first case would be served from memory and every
        // damaged file would look intact.
        cfg.reset_fisheye_cache();
        const FisheyeAttrBytes got = cfg.get_fisheye_param(found, "k", 1);
        EXPECT_EQ(found, c.found) << c.what;
        if (std::string(c.what) == "as written") {
            EXPECT_EQ(got, good);
        }
        if (std::string(c.what) == "short record") {
            // "AAEC" decodes to the bytes 0, 1, 2, so index 1 holds 1 and index 3 is the first one
            // the file does not supply.
            EXPECT_EQ(got[1], 1);
            EXPECT_EQ(got[3], 0);  // the rest stays zero
        }
    }

    // De-warping switched off is reported as not found when read from the
    // file, but a record already held is returned as found.
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << stored;
    cfg.reset_fisheye_cache();
    // The bytes are returned although found is false, and this read also puts the record in the
    // cache, which is why the identical call below reports true.
    EXPECT_EQ(cfg.get_fisheye_param(found, "k", 2), off);
    EXPECT_FALSE(found);
    EXPECT_EQ(cfg.get_fisheye_param(found, "k", 2), off);
    EXPECT_TRUE(found);
}

} // namespace
