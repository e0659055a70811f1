// System pages end to end (device users, device information, system ID,
// disks, maintenance, date and time, PTZ and serial port, stream protocols,
// video outputs) against simulated devices whose stores are filled from
// fixtures typed from the offsets.
#include "CKvDevice.h"
#include "ParamStore.h"
#include "pages/SystemPages.h"
#include "param_settings_test_util.h"
#include "param_test_device.h"

#include "KvWideLetters.h"

#include <gtest/gtest.h>

// Tests the system pages with queries and saves against a simulated device and compares the sent
// bytes with offsets in the records. Some pages send a head block with records behind it, read
// back with last_payload, and others only a single block, read with last_head. A save changes the
// block or records an earlier query delivered, so most tests query first; the password change is
// the exception and queries by itself. Beyond the field layout, the tests fix which saves are
// refused, such as equal passwords or shared PTZ addresses, and check by the count of sets that
// these send nothing.
KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace paramtest;

constexpr uint32_t users = 505;
constexpr uint32_t info = 502;
constexpr uint32_t info_ext = 803;
constexpr uint32_t system_id = 558;
constexpr uint32_t hdd = 503;
constexpr uint32_t maintain = 525;
constexpr uint32_t general = 524;
constexpr uint32_t ptz = 510;
constexpr uint32_t serial = 504;
constexpr uint32_t protocols = 589;
constexpr uint32_t outputs = 807;
// A save type, not a message: with it the text is the new password itself and not JSON.
constexpr int set_password = 800;

// Reads a fixed-width text field up to its first zero. A field filled to the last byte has no
// zero; find then gives npos and the whole width is returned. The record must reach at least to at
// + width, as nothing here checks it.
std::string text_at(const std::vector<uint8_t> &r, std::size_t at, std::size_t width)
{
    std::string s(r.begin() + std::ptrdiff_t(at), r.begin() + std::ptrdiff_t(at + width));
    return s.substr(0, s.find('\0'));
}

// ---------------------------------------------------------------------------
// Device users.

TEST(SysParamUSerPeer, plain_form_and_save)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("users.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(users, 1000);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0]["Password"].asString(), "admin1");
    EXPECT_EQ(v[0]["c32Password"].asString(), "LongAdminPw");
    EXPECT_EQ(v[0]["UserRtsp"].asInt(), 0);
    EXPECT_EQ(v[0]["PreviewChannel_EX"][0], kvwraptest::parse(R"({"item":3})"));
    EXPECT_EQ(v[0]["HaveUser"].asInt(), 1);
    EXPECT_EQ(v[0]["UserStatus"].asInt(), 2);
    // IsHavePsw belongs to the masked form only.
    EXPECT_FALSE(v[0].isMember("IsHavePsw"));

    // The texts are longer than their fields on purpose: 12 letters for a name field of 10 bytes
    // and for a short password field of 8. The second user gets only some keys, and the third no
    // element at all.
    ASSERT_EQ(a.save(users, R"([{"UserName":"0123456789ab","HaveUser":1,"UserSetRight":0,"UserPreview":0,"Password":"abcdefghijkl",
                                 "c32Password":"abcdefghijkl"},
                                {"UserName":"guest","UserSetRight":7,"UserRtsp":1,"c32Password":"guestpw",
                                 "PlayBackChannel_EX":[{"item":4294967295}]}])"),
              0);
    std::vector<uint8_t> head;
    Records sent;
    a.last_payload(users, head, sent);
    ASSERT_EQ(head.size(), 48u);
    EXPECT_EQ(u32_at(head, 4), 77u);
    ASSERT_EQ(sent.size(), 3u);
    // The name is cut at 10 bytes, and the next two bytes are 0 and 1, so the letters a and b
    // didn't spill over.
    EXPECT_EQ(bytes(sent[0], 24, 12), text_bytes(std::string("0123456789") + '\0' + '\x01')); // 10 bytes, no zero
    EXPECT_EQ(text_at(sent[0], 8, 8), "abcdefgh");
    // The second short password is missing in the text and is therefore cleared.
    EXPECT_EQ(text_at(sent[0], 16, 8), "");
    EXPECT_EQ(text_at(sent[0], 80, 32), "abcdefghijkl");
    // The text asks for UserSetRight 0 here, while for the second user below the same key is
    // written.
    EXPECT_EQ(u32_at(sent[0], 40), 0xFFFFFFFFu); // the first user's rights never change
    EXPECT_EQ(sent[0][60], 1);
    EXPECT_EQ(u32_at(sent[1], 40), 7u);
    // UserRtsp is a single bit in byte 64, so setting it must not disturb its neighbours.
    EXPECT_EQ(sent[1][64], 0xFF); // bit 4 set, the others kept
    EXPECT_EQ(u32_at(sent[1], 176), 0xFFFFFFFFu);
    EXPECT_EQ(sent[1][38], 165);
    EXPECT_EQ(text_at(sent[2], 24, 10), "op"); // no element: as queried
    EXPECT_EQ(sent[2][66], 165);
}

TEST(SysParamUSerPeer, masked_form_keeps_the_passwords)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("users.json"));
    ASSERT_NE(a.login(), nullptr);
    std::string text;
    // This data text switches the page to the masked form, which then also holds for later plain
    // queries.
    ASSERT_EQ(query_with_data(a, users, R"({"nClient":165})", &text), 0);
    const Json::Value v = kvwraptest::parse(text);
    // The stars don't follow the password's length: the plain form showed six letters here and
    // eleven in the long field, and the masks have 8 and 13.
    EXPECT_EQ(v[0]["Password"].asString(), "********");
    EXPECT_EQ(v[0]["c32Password"].asString(), "*************");
    EXPECT_EQ(v[0]["IsHavePsw"].asInt(), 1);
    // The third user has no long password, so it is shown as empty and not as stars.
    EXPECT_EQ(v[2]["IsHavePsw"].asInt(), 0);
    EXPECT_EQ(v[2]["c32Password"].asString(), "");
    EXPECT_EQ(v[0]["bChangedPsw"].asInt(), 0);
    EXPECT_EQ(a.query_json(users, 1000)[1]["Password2"].asString(), "********"); // the kind stays

    // Sends the masked answer straight back, as a client does that changed nothing. The stars must
    // not be stored; since bChangedPsw is 0, the real passwords stay in the records.
    ASSERT_EQ(a.save(users, text), 0);
    const Records sent = a.last_set(users);
    EXPECT_EQ(text_at(sent[0], 8, 8), "admin1");
    EXPECT_EQ(text_at(sent[0], 16, 8), "admin1");
    EXPECT_EQ(text_at(sent[0], 80, 32), "LongAdminPw");
    EXPECT_EQ(text_at(sent[1], 80, 32), "guestpw");

    ASSERT_EQ(query_with_data(a, users, "{}"), 0); // another kind: plain texts again
    EXPECT_EQ(a.query_json(users, 1000)[0]["Password"].asString(), "admin1");
    EXPECT_EQ(query_with_data(a, users, "{"), -1);
}

TEST(SysParamUSerPeer, password_checks_refuse_before_sending)
{
    // The simulated device's login password, needed to build one text with the right current
    // password and one that misses it by the last byte.
    const std::string login = kvwraptest::WrapperTestDevice::password();
    // A row keeps two results, because the dispatcher turns both refusals into -1 while the page
    // gives each its own code.
    struct Row {
        const char *name;
        std::string text;
        int page;   // the page's own result
        int code;   // what the caller of the dispatcher sees
    };
    // Equal new passwords are refused only when needCheckPswSame is given, and then an unchanged
    // user's password counts too: guestpw is already the second user's. CheckCurPsw is compared
    // with the login password. The near miss swaps the last byte for x, so it works only while the
    // real password doesn't end in x.
    const Row rows[] = {
        {"two changed users with one new password",
         R"([{"needCheckPswSame":1,"bChangedPsw":1,"c32Password":"same"},{"bChangedPsw":1,"c32Password":"same"}])",
         SysParamUSer::same_password, -1},
        {"a changed password equal to an unchanged user's",
         R"([{"needCheckPswSame":1,"bChangedPsw":1,"c32Password":"guestpw"},{"bChangedPsw":0}])",
         SysParamUSer::same_password, -1},
        {"same passwords without the check", R"([{"bChangedPsw":1,"c32Password":"s"},{"bChangedPsw":1,"c32Password":"s"}])",
         1, 0},
        {"distinct passwords with the check",
         R"([{"needCheckPswSame":true,"bChangedPsw":1,"c32Password":"a"},{"bChangedPsw":1,"c32Password":"b"}])", 1, 0},
        {"current password one byte off", R"([{"CheckCurPsw":")" + login.substr(0, login.size() - 1) + R"(x"}])",
         SysParamUSer::wrong_password, -1},
        {"current password right", R"([{"CheckCurPsw":")" + login + R"("}])", 1, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ParamDevice a;
        ASSERT_TRUE(a.load("users.json"));
        ASSERT_NE(a.login(), nullptr);
        // The comparison with unchanged users and the save itself need the delivered records.
        ASSERT_EQ(a.query(users, 1000), 0);
        EXPECT_EQ(a.save(users, row.text), row.code);
        // An accepted text makes exactly one set, a refused one none.
        EXPECT_EQ(a.store.sets(users).size(), row.code == 0 ? 1u : 0u);

        // The page's own code tells the two refusals apart.
        SysParamUSer page;
        page.m_device = CKvDevice::get_device(a.handle);
        // The page object is new and holds nothing, so it has to query before SaveAll has records
        // to check and change.
        ASSERT_NE(page.QueryAll(false), "err");
        // The page reports success as 1, where the dispatcher above answers 0.
        EXPECT_EQ(page.SaveAll(row.text), row.page);
    }
}

TEST(SysParamUSerPeer, modify_password_refreshes_first)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("users.json"));
    ASSERT_NE(a.login(), nullptr);
    // Counted beforehand so that the save itself can be shown to make one query. The test never
    // queries the users on its own.
    const int before = a.store.queries(users);
    ASSERT_EQ(a.save(users, "newpassword1", set_password), 0);
    EXPECT_EQ(a.store.queries(users), before + 1);
    const Records sent = a.last_set(users);
    ASSERT_EQ(sent.size(), 3u);
    // The twelve letters are cut to eight in both short fields and stay whole in the long one.
    EXPECT_EQ(text_at(sent[0], 8, 8), "newpassw");
    EXPECT_EQ(text_at(sent[0], 16, 8), "newpassw");
    EXPECT_EQ(text_at(sent[0], 80, 32), "newpassword1");
    EXPECT_EQ(text_at(sent[1], 80, 32), "guestpw");

    // The refresh now finds no users, so there is no record to put the password in and the count
    // of sets stays at 1.
    a.store.set_records(users, {});
    EXPECT_EQ(a.save(users, "x", set_password), -1); // no users: nothing sent
    EXPECT_EQ(a.store.sets(users).size(), 1u);
    ParamDevice fresh;
    ASSERT_NE(fresh.login(), nullptr);
    EXPECT_EQ(fresh.save(users, "[{}]"), -1); // nothing queried
}

// The new password goes whole into the long field of 32 bytes and its start
// into the two short fields of 8: with 名 and 😀 the short fields keep the
// letters that fit whole (7, 8 and 9 bytes given), never half of one; a
// password of 31 or 32 bytes goes whole into the long field, one of 33 is
// not sent at all, as it would be another password cut. The users page's
// save refuses such a long password the same way.
TEST(SysParamUSerPeer, a_new_password_never_leaves_half_a_letter_and_one_the_long_field_cannot_keep_is_refused)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("users.json"));
    ASSERT_NE(a.login(), nullptr);
    for (const std::string &letter : kvtest::wideLetters()) {
        // The sizes lie around the two field widths: 7, 8 and 9 about the short 8 bytes, 31, 32
        // and 33 about the long 32.
        for (std::size_t bytes : {std::size_t(7), std::size_t(8), std::size_t(9), std::size_t(31), std::size_t(32),
                                  std::size_t(33)}) {
            SCOPED_TRACE(std::to_string(bytes) + " bytes of " + std::to_string(letter.size()) + "-byte letters");
            const std::string pw = kvtest::lettersOf(bytes, letter);
            // Taken anew in each round, because the accepted passwords before it have raised the
            // count.
            const std::size_t sets = a.store.sets(users).size();
            if (bytes > 32) {
                EXPECT_EQ(a.save(users, pw, set_password), -1);
                EXPECT_EQ(a.store.sets(users).size(), sets) << "sent anyway";
                // The same password by the other way in, the JSON save of the users page.
                const std::string save = R"([{"bChangedPsw":1,"c32Password":")" + pw + R"("}])";
                EXPECT_EQ(a.save(users, save), -1);
                EXPECT_EQ(a.store.sets(users).size(), sets) << "sent anyway";
                continue;
            }
            ASSERT_EQ(a.save(users, pw, set_password), 0);
            const Records sent = a.last_set(users);
            // A three-byte letter fits twice into 8 bytes, and a third would need 9. The field
            // must then end after the last whole letter, not in the middle of the next.
            EXPECT_EQ(text_at(sent[0], 8, 8), kvtest::keptOf(bytes, letter, 8));
            EXPECT_EQ(text_at(sent[0], 16, 8), kvtest::keptOf(bytes, letter, 8));
            // At exactly 32 bytes the field has no terminating zero, and text_at returns its full
            // width.
            EXPECT_EQ(text_at(sent[0], 80, 32), pw);
        }
    }
}

// ---------------------------------------------------------------------------
// Device information and system ID.

TEST(CSysInfBasePeer, information_block_extension_and_p2p_clean_up)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("sys_info.json"));
    // Two fixtures, because the page joins two device messages: 502 for the information block and
    // 803 for the extension.
    ASSERT_TRUE(a.load("sys_info_ext.json"));
    ASSERT_NE(a.login(), nullptr);
    EXPECT_EQ(a.query(info, 1000), -1); // only the data form is served
    std::string text;
    // bQuerySecondParam makes the page fetch the 803 block as well; DeviceIDEx and P2PSwitch come
    // from it.
    ASSERT_EQ(query_with_data(a, info, R"({"bQuerySecondParam":true})", &text), 0);
    Json::Value v = kvwraptest::parse(text);
    EXPECT_EQ(v["DeviceName"].asString(), "NVR-Lobby");
    EXPECT_EQ(v["DeviceType"].asString(), "NVR-8");
    EXPECT_EQ(v["SoftwareVer"].asString(), "V4.2.1");
    EXPECT_EQ(v["GateWay"].asString(), "192.168.001.001");
    EXPECT_TRUE(v["IsQIVDDNS"].asBool());
    // Given as the number of the character, 111 for 'o', not as a text.
    EXPECT_EQ(v["DdnsHostStatusFirst"].asInt(), 'o');
    EXPECT_EQ(v["StructSize"].asUInt(), 700u);
    EXPECT_EQ(v["P2pUID"].asString(), "AB12_cd"); // as received by this answer
    EXPECT_EQ(v["DeviceIDEx"].asString(), "EXT-ID");
    EXPECT_EQ(v["P2PSwitch"].asInt(), 1);
    EXPECT_EQ(v["NVRVersion"].asString(), "NVR9");

    // One text for both blocks: DeviceName goes to 502 and P2PSwitch to 803, so a set of each is
    // expected.
    ASSERT_EQ(a.save(info, R"({"DeviceName":")" + std::string(40, 'n') + R"(","P2PSwitch":0})"), 0);
    const std::vector<uint8_t> block = a.last_head(info);
    ASSERT_EQ(block.size(), 700u);
    // The name has 36 bytes from offset 4, so 40 letters are cut. The byte behind, 0x0C, is the
    // low byte of DeviceID 12 and must not be overwritten.
    EXPECT_EQ(bytes(block, 4, 37), text_bytes(std::string(36, 'n') + '\x0C'));
    // The answer above still showed AB12_cd, but the block sent back has the 40 bytes of this
    // field as zeros.
    EXPECT_EQ(bytes(block, 340, 40), std::vector<uint8_t>(40, 0)); // the malformed identifier cleared
    EXPECT_EQ(block[380], 165);
    EXPECT_EQ(u32_at(block, 40), 12u); // DeviceID absent: kept
    const std::vector<uint8_t> ext = a.last_head(info_ext);
    ASSERT_EQ(ext.size(), 208u);
    // P2PSwitch sits at byte 56 of the extension.
    EXPECT_EQ(ext[56], 0);
    EXPECT_EQ(ext[200], 165);

    // Without the second block a save with only P2PSwitch sends nothing.
    ASSERT_EQ(query_with_data(a, info, "{}", &text), 0);
    EXPECT_FALSE(kvwraptest::parse(text).isMember("DeviceIDEx"));
    const std::size_t sets_502 = a.store.sets(info).size();
    const std::size_t sets_803 = a.store.sets(info_ext).size();
    // The save is answered with 0 although neither block has anything to send.
    EXPECT_EQ(a.save(info, R"({"P2PSwitch":1})"), 0);
    EXPECT_EQ(a.store.sets(info).size(), sets_502);
    EXPECT_EQ(a.store.sets(info_ext).size(), sets_803);
    // With it, P2PSwitch alone sends only 803.
    ASSERT_EQ(query_with_data(a, info, R"({"bQuerySecondParam":true})"), 0);
    ASSERT_EQ(a.save(info, R"({"P2PSwitch":1})"), 0);
    EXPECT_EQ(a.store.sets(info).size(), sets_502);
    EXPECT_EQ(a.store.sets(info_ext).size(), sets_803 + 1);
    EXPECT_EQ(query_with_data(a, info, "{"), -1);
}

TEST(CSysInfBasePeer, save_needs_a_delivered_block)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("sys_info.json"));
    ASSERT_NE(a.login(), nullptr);
    // No query has been made, so there is no block to change. The store does hold one, but the
    // save doesn't fetch it.
    EXPECT_EQ(a.save(info, R"({"DeviceName":"x"})"), -1);
    EXPECT_TRUE(a.store.sets(info).empty());
}

TEST(CSystemIDPeer, one_number)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("system_id.json"));
    ASSERT_NE(a.login(), nullptr);
    EXPECT_EQ(a.query_json(system_id, 1000), kvwraptest::parse(R"({"systemID":4242})"));
    EXPECT_EQ(a.query_json(system_id, 1200)["systemID"].asUInt(), 4242u);
    ASSERT_EQ(a.save(system_id, R"({"systemID":4294967295})"), 0);
    const std::vector<uint8_t> sent = a.last_head(system_id);
    // Size word 24, then the number in four bytes; the largest value must pass unsigned. The 165
    // behind it is kept.
    EXPECT_EQ(bytes(sent, 0, 9), (std::vector<uint8_t>{24, 0, 0, 0, 255, 255, 255, 255, 165}));
}

// ---------------------------------------------------------------------------
// Disks and maintenance.

TEST(SysInfHddPeer, disks_with_settings_and_settings_only_saved)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("hdd.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(hdd, 1000);
    ASSERT_EQ(v.size(), 2u);
    // Sizes are shown shifted down by 10 bits: 2000000000 >> 10 is 1953125.
    EXPECT_EQ(v[0]["HddTotalSize"].asUInt(), 1953125u);
    EXPECT_EQ(v[0]["HddFreeSize"].asUInt(), 5u);
    // 2^32 doesn't fit in 32 bits, so the two halves of the size have to be joined before the
    // shift, or this would be 0.
    EXPECT_EQ(v[1]["HddTotalSize"].asUInt(), 4194304u); // 2^32 >> 10
    // OverWrite and the other settings exist once in the head, yet the answer repeats them with
    // the disks.
    EXPECT_EQ(v[0]["OverWrite"].asInt(), 1);
    EXPECT_EQ(v[1]["RecordState"].asInt(), 2);
    EXPECT_EQ(v[0]["OverWriteList"][1].asString(), "slot1");
    EXPECT_EQ(v[0]["OverWriteList"].size(), 24u);
    EXPECT_EQ(v[0]["HddFreeRecord_Min"].asInt(), 3);
    ASSERT_EQ(a.save(hdd, "[]"), 0);
    std::vector<uint8_t> head;
    Records disks;
    a.last_payload(hdd, head, disks);
    // Disks are only shown. The save sends the 912-byte head with no disk records behind it.
    EXPECT_TRUE(disks.empty());
    ASSERT_EQ(head.size(), 912u);
    // The size word is 0x390, or 912.
    EXPECT_EQ(bytes(head, 0, 8), (std::vector<uint8_t>{0x90, 3, 0, 0, 0, 2, 165, 0}));
    EXPECT_EQ(head[100], 165);
}

TEST(CSysMaintainPeer, writable_bytes_only)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("maintain.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(maintain, 1000);
    EXPECT_EQ(v["UserName_0"].asString(), "alice");
    EXPECT_EQ(v["UserName_6"].asString(), "gina");
    EXPECT_EQ(v["IRLed"].asInt(), 3);
    EXPECT_EQ(v["TimeFormat"].asInt(), 6);
    // UserName_0 is in the text to show that it is ignored: the sent block still has alice.
    ASSERT_EQ(a.save(maintain, R"({"time_0":9,"EnableUser":0,"UserName_0":"bob","defaultuserid":4})"), 0);
    const std::vector<uint8_t> sent = a.last_head(maintain);
    ASSERT_EQ(sent.size(), 400u);
    // Byte 4 takes time_0 and byte 11 defaultuserid. Byte 7 has no key and keeps 165.
    EXPECT_EQ(bytes(sent, 4, 11), (std::vector<uint8_t>{9, 0, 0, 165, 0, 0, 0, 4, 4, 5, 6}));
    EXPECT_EQ(text_at(sent, 16, 32), "alice");
    EXPECT_EQ(bytes(sent, 272, 2), (std::vector<uint8_t>{0, 165})); // IRLed absent: 0
}

// ---------------------------------------------------------------------------
// Date and time.

TEST(SysParamDstPeer, start_date_years_and_sub_block_sizes)
{
    struct Row {
        const char *name;
        const char *dst;
        std::vector<uint8_t> start;
    };
    // A year above 255 is stored as years since 2000, in one byte: 2025 gives 25, and 256 gives
    // -1744, whose low byte is 48. Up to 255 the number is stored as it is, and -1 becomes 255.
    // Missing entries give 0, and a fourth entry is ignored, so the fourth byte stays 0xEE.
    const Row rows[] = {
        {"2025 keeps the years since 2000", R"({"StartDate":[2025,3,30]})", {25, 3, 30, 0xEE}},
        {"256 stores 48", R"({"StartDate":[256,0,0]})", {48, 0, 0, 0xEE}},
        {"255 stores 255", R"({"StartDate":[255]})", {255, 0, 0, 0xEE}},
        {"-1 stores 255", R"({"StartDate":[-1,-1,-1,7]})", {255, 255, 255, 0xEE}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ParamDevice a;
        ASSERT_TRUE(a.load("dst.json"));
        ASSERT_NE(a.login(), nullptr);
        ASSERT_EQ(a.query(general, 1000), 0);
        ASSERT_EQ(a.save(general, std::string(R"({"DSTSet":)") + row.dst + "}"), 0);
        const std::vector<uint8_t> sent = a.last_head(general);
        ASSERT_EQ(sent.size(), 292u);
        EXPECT_EQ(bytes(sent, 32, 4), row.start);
        // The sub-blocks carry their own sizes. The first starts at 4 with 44 bytes, so the second
        // starts at 48, with 20.
        EXPECT_EQ(u32_at(sent, 4), 44u);
        EXPECT_EQ(u32_at(sent, 48), 20u);
    }
}

TEST(SysParamDstPeer, nested_answer_and_conditional_keys)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("dst.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(general, 1000);
    EXPECT_EQ(v["DSTSet"]["Year"].asInt(), 2024);
    EXPECT_EQ(v["DSTSet"]["StartDate"], kvwraptest::parse("[25,3,30]"));
    EXPECT_EQ(v["NtpSet"]["SyncPeriod"].asUInt(), 0u);
    EXPECT_EQ(v["NtpServAddr"].asString(), "pool.ntp.org");
    EXPECT_EQ(v["SiteNumber"].asUInt(), 33u);
    EXPECT_EQ(v["PageBit"].asInt(), 5);
    EXPECT_FALSE(v.isMember("bIEChangeTime"));
    // ServiceUrl without SiteNumber has no effect, as the two are written only together. The
    // server name of 70 letters is longer than its field.
    ASSERT_EQ(a.save(general, R"({"ServiceUrl":"other","NtpServAddr":")" + std::string(70, 'h') + R"("})"), 0);
    std::vector<uint8_t> sent = a.last_head(general);
    EXPECT_EQ(u32_at(sent, 160), 33u); // no SiteNumber: both kept
    EXPECT_EQ(text_at(sent, 164, 128), "svc");
    EXPECT_EQ(sent[83], 5);  // no PageBit: kept
    EXPECT_EQ(sent[82], 0);  // no bIEChangeTime: 0
    EXPECT_EQ(sent[80], 1);  // never written
    EXPECT_EQ(sent[75], 165);
    // 64 letters are stored and the byte after them is 0, so the text stays terminated.
    EXPECT_EQ(bytes(sent, 88, 65), text_bytes(std::string(64, 'h') + '\0'));
    EXPECT_EQ(u32_at(sent, 0), 292u);
    // With SiteNumber present, the address is now written too.
    ASSERT_EQ(a.save(general, R"({"SiteNumber":1,"ServiceUrl":"new"})"), 0);
    sent = a.last_head(general);
    EXPECT_EQ(u32_at(sent, 160), 1u);
    EXPECT_EQ(text_at(sent, 164, 128), "new");
}

// ---------------------------------------------------------------------------
// PTZ and serial port.

TEST(SysParamPTZPeer, duplicate_addresses_by_interface_type)
{
    // ui is the device's interface type, which decides whether the address check applies, and code
    // is the expected result of the save.
    struct Row {
        const char *name;
        const char *text;
        int ui;
        int code;
    };
    // A save is refused when two cruising channels share an address. Address 0 is exempt, and a
    // channel without EnablePtzCruise doesn't count: in the row with addresses 1, 1, 2 and 3 the
    // second 1 is not cruising. Interface types 50 and 52 skip the check.
    const Row rows[] = {
        {"channels 0 and 3 share address 1", "[{},{},{},{}]", 0, -1},
        {"the same on interface type 50", "[{},{},{},{}]", 50, 0},
        {"the same on interface type 52", "[{},{},{},{}]", 52, 0},
        {"three channels with one address",
         R"([{"EnablePtzCruise":1,"Number":4},{"EnablePtzCruise":1,"Number":4},{"EnablePtzCruise":1,"Number":4},{}])", 0,
         -1},
        {"two channels with address 0", R"([{"EnablePtzCruise":1},{"EnablePtzCruise":1},{},{}])", 0, 0},
        {"a channel without cruise never counts",
         R"([{"EnablePtzCruise":1,"Number":1},{"Number":1},{"EnablePtzCruise":1,"Number":2},{"EnablePtzCruise":1,"Number":3}])",
         0, 0},
        {"distinct addresses", R"([{"EnablePtzCruise":1,"Number":1},{},{},{"EnablePtzCruise":1,"Number":2}])", 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        kvwraptest::DeviceFacts f;
        // Matches the four elements in the texts.
        f.analog_channels = 4;
        f.ui_type = row.ui;
        ParamDevice a(f);
        ASSERT_TRUE(a.load("ptz.json"));
        ASSERT_NE(a.login(), nullptr);
        ASSERT_EQ(a.query(ptz, 1000), 0);
        // Channels 0 and 3 cruise at address 1 as delivered; the first rows
        // save them back.
        const std::string text = std::string(row.text) == "[{},{},{},{}]"
                                     ? R"([{"EnablePtzCruise":1,"Number":1},{},{"EnablePtzCruise":1,"Number":2},
                                          {"EnablePtzCruise":1,"Number":1}])"
                                     : row.text;
        EXPECT_EQ(a.save(ptz, text), row.code);
        EXPECT_EQ(a.store.sets(ptz).size(), row.code == 0 ? 1u : 0u);
    }
}

TEST(SysParamPTZPeer, signal_bits_tours_and_channel_selector)
{
    kvwraptest::DeviceFacts f;
    f.analog_channels = 4;
    ParamDevice a(f);
    ASSERT_TRUE(a.load("ptz.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(ptz, 1000);
    EXPECT_EQ(v[0]["SignalType"].asInt(), 0);
    EXPECT_EQ(v[0]["FocusMode"].asInt(), 0);
    EXPECT_EQ(v[0]["StructSize"].asUInt(), 1300u);
    // Tours are left out of the list and only given for a single channel.
    EXPECT_FALSE(v[0].isMember("Tour"));
    ASSERT_EQ(a.save(ptz, R"([{"SignalType":2,"FocusMode":1,"Protocol":3}])"), 0);
    EXPECT_EQ(a.last_set(ptz)[0][15], 0xBF);

    ASSERT_TRUE(a.load("ptz.json"));
    const Json::Value one = a.query_json(ptz, 3);
    // 256 dwell times fill bytes 20 to 275. The tours follow from 276 with 8 tours of 32 steps of
    // 4 bytes, which ends at 1300, the StructSize above.
    ASSERT_EQ(one["ChnCruiseTime"].size(), 256u);
    EXPECT_EQ(one["ChnCruiseTime"][0].asInt(), 8);
    ASSERT_EQ(one["Tour"].size(), 8u);
    ASSERT_EQ(one["Tour"][0].size(), 32u);
    // Only the first step of the first tour is given and ChnCruiseTime is missing, to see which of
    // the two is cleared.
    ASSERT_EQ(a.save(ptz, R"({"Tour":[[{"preset":9,"speed":8,"delay":7,"reservel":6}]]})", 3), 0);
    const Records sent = a.last_set(ptz);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(u32_at(sent[0], 4), 8u);
    EXPECT_EQ(sent[0][20], 8); // channel 3's dwell time, as its query delivered
    // The step is stored as preset, speed, delay and reservel. The next step is not in the text
    // and becomes 0, while the dwell times above were kept.
    EXPECT_EQ(bytes(sent[0], 276, 8), (std::vector<uint8_t>{9, 8, 7, 6, 0, 0, 0, 0}));
    EXPECT_EQ(a.save(ptz, "{}", 5), -1); // channel 5 never read, no list record
    ASSERT_TRUE(a.load("ptz.json"));
    ASSERT_EQ(a.query(ptz, 1000), 0);
    ASSERT_EQ(a.save(ptz, "{}", 0), 0); // channel 0 from the list
    // The mask for channel 0 is 1 << 0 = 1, set by the save for this single channel.
    EXPECT_EQ(u32_at(a.last_set(ptz)[0], 4), 1u);
    EXPECT_EQ(a.last_set(ptz)[0][20], 5);
    EXPECT_EQ(a.last_set(ptz)[0][276], 0); // tours absent: 0
}

TEST(SysParamSerialPeer, seven_bytes)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("serial.json"));
    ASSERT_NE(a.login(), nullptr);
    EXPECT_EQ(a.query_json(serial, 1000),
              kvwraptest::parse(R"({"Protocol":1,"Baudrate":2,"DataBit":3,"StopBit":4,"Check":5,"KbSwitch":6,"FlowCtrl":7})"));
    ASSERT_EQ(a.save(serial, R"({"FlowCtrl":257,"Protocol":9})"), 0);
    // Size word 12, then the seven bytes from 4 to 10. Missing keys write 0, FlowCtrl 257 keeps
    // its low byte 1, and the last byte has no key.
    EXPECT_EQ(a.last_head(serial), (std::vector<uint8_t>{12, 0, 0, 0, 9, 0, 0, 0, 0, 0, 1, 165}));
}

// ---------------------------------------------------------------------------
// Stream protocols and video outputs.

TEST(ProManagePeer, texts_cut_and_cleared)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("pro_manage.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(protocols, 1000);
    EXPECT_EQ(v[0]["ProtocolName"].asString(), "RTSP-A");
    EXPECT_EQ(v[0]["MainPort"].asUInt(), 554u);
    EXPECT_EQ(v[1]["ch"].asInt(), 1);
    // The name field is 16 bytes from 12 and may be filled without a terminating zero. Within a
    // given element a missing path is cleared, but a record with no element at all keeps its path,
    // here /b. The size word 0x1C, 1 is 0x11C, or 284.
    const SavedBytes rows[] = {
        {"a 20-byte name keeps 16", R"([{"ProtocolName":"0123456789abcdefghij"}])", 0, 12,
         text_bytes("0123456789abcdef")},
        {"missing path cleared", R"([{}])", 0, 36, {0, 0}},
        {"no element: as queried", R"([{}])", 1, 36, text_bytes("/b")},
        {"unmapped bytes kept", R"([{}])", 0, 9, {165}},
        {"size word", R"([{}])", 0, 0, {0x1C, 1, 0, 0}},
    };
    expect_saved_bytes(a, protocols, 284, "pro_manage.json", rows);
}

TEST(VideoOutputPeer, masks_never_written_rows_filled)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("video_output.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(outputs, 1000);
    EXPECT_EQ(v["UseMask"][0].asUInt(), 15u);
    EXPECT_EQ(v["OutputDevFlag"].asUInt(), 3u);
    ASSERT_EQ(v["VideoIndex"].size(), 4u);
    EXPECT_EQ(v["VideoIndex"][0][3].asInt(), 3);
    EXPECT_EQ(v["SpotPollFlag"].size(), 8u);
    EXPECT_EQ(v["SpotOutSplitModeMode"].size(), 2u);
    EXPECT_EQ(a.query_json(outputs, 1200), v);
    // Tries to set the two masks to 0 and gives only the start of the arrays, so the sent block
    // shows what is refused and what is filled up.
    ASSERT_EQ(a.save(outputs, R"({"UseMask":[0,0,0,0],"OutputDevFlag":0,"VideoIndex":[[5,6]],"resolution":[9]})"), 0);
    const std::vector<uint8_t> sent = a.last_head(outputs);
    ASSERT_EQ(sent.size(), 1216u);
    // Both masks stay as delivered, 15 and 3, although the text gave 0 for them.
    EXPECT_EQ(u32_at(sent, 4), 15u);
    EXPECT_EQ(u32_at(sent, 52), 3u);
    // Array positions the text lacks are written as 0, in the row given and also further on at
    // 384. This differs from the single bytes below, which keep their value when the key is
    // absent.
    EXPECT_EQ(bytes(sent, 128, 4), (std::vector<uint8_t>{5, 6, 0, 0}));
    EXPECT_EQ(bytes(sent, 384, 2), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(bytes(sent, 76, 2), (std::vector<uint8_t>{9, 0}));
    EXPECT_EQ(sent[85], 1);   // HideNCD absent: kept
    EXPECT_EQ(sent[1160], 1); // IsSpot absent: kept
    EXPECT_EQ(sent[1161], 165);
}

} // namespace
