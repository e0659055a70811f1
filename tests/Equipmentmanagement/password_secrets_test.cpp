// The two secret forms against python3-cryptography: known-answer vectors
// made by it (we open its cipher, our PBKDF2 digests equal hashlib's) and our
// ciphers opened by the account device's own decryption.
#include "CXmlLanguage.h"
#include "KvTestSupport.h"
#include "X25519EncDec.h"
#include "useRecoverPwdInfo.h"

#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Made with python3-cryptography: device private key sha256("device key"),
// client private key sha256("client key"); "Secret#2026" sealed by the
// device for the client with the nonce 100..111.
const char kDevicePrivateHex[] = "b69926778c0d3b2742a72024c46d663d0d5e86dde0f8cc9c18a24e8da092ce50";
const char kClientPrivateHex[] = "25c39bfd3e6f2f56b3fbe8d5e370bf8ddfab35a1675202f1b4643d72b419d879";
const char kDevicePublic[] = "0YjhC+l05E15UwZsHPPqiwr4GH7Su43ah+hrWVqVzv2c=";
const char kClientPublic[] = "0e/kpMLYLo8enVk2sPiHgzoTh0YfTuOf/kx5vBzd6THY=";
const char kDeviceCipher[] = "02PR7WggGH4rQJAtkZWZnaGlqa2xtbm9Vrg//ce8iNBDq5jHTvuvl";
// Bytes 1..32; hashlib.pbkdf2_hmac("sha256", "Pässwort1", salt, n, 32).
const char kSalt[] = "AQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyA=";
const char kDigest1000[] = "z6sGNy4Cb4g4ZefsjaouPQM1gdF0jJzkcsidPC9fZbY=";
const char kDigest7[] = "VXoOhOQNfXGRQWuYqD9XSwIeeBspB9JRqMhNDmXIZzY=";

std::string fromHex(const char *hex) { return QByteArray::fromHex(hex).toStdString(); }

// The account device's decryption of one cipher under the device key.
QString openedByDevice(const std::string &peerKey, const std::string &cipher)
{
    QProcess proc;
    proc.start(kvtest::systemPython(),
               {kvtest::sourceDir() + "/devsim/account_peer.py", "--open", kDevicePrivateHex,
                QString::fromStdString(peerKey), QString::fromStdString(cipher)});
    if (!proc.waitForFinished(kvtest::deadlineMs(30000)))
        return QStringLiteral("<no answer>");
    return QString::fromUtf8(proc.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(SecretForms, opens_a_cipher_sealed_by_python)
{
    X25519EncDec client;
    EXPECT_EQ(client.createPublicKeyFrom(fromHex(kClientPrivateHex), true), kClientPublic);
    std::string plain;
    ASSERT_TRUE(client.decrypt(kDevicePublic, kDeviceCipher, plain));
    EXPECT_EQ(plain, "Secret#2026");
}

TEST(SecretForms, salt_digest_matches_hashlib_for_each_iteration_count)
{
    useRecoverPwdInfo holder;
    holder.setSalt(kSalt, 4, 1000, true);
    EXPECT_EQ(holder.getSalt(), std::make_pair(fromHex("0102030405060708090a0b0c0d0e0f10"
                                                       "1112131415161718191a1b1c1d1e1f20"), 4));
    const std::string secret = QStringLiteral("Pässwort1").toStdString();
    EXPECT_EQ(holder.enc_salt(secret, true), kDigest1000);
    EXPECT_EQ(holder.enc_salt(secret, true), kDigest1000); // deterministic
    EXPECT_EQ(holder.enc_salt(secret, false).size(), 32u);
    holder.setSalt(kSalt, 4, 7, true);
    EXPECT_EQ(holder.enc_salt(secret, true), kDigest7);
}

TEST(SecretForms, unusable_salt_gives_no_digest)
{
    struct Case {
        const char *name;
        std::string key;
        int iter;
        bool decode;
    };
    const Case cases[] = {
        {"no salt", std::string(), 1000, false},
        {"short salt", std::string(31, 'x'), 1000, false},
        {"long salt", std::string(33, 'x'), 1000, false},
        {"text not a multiple of four", "AQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyA", 1000, true},
        {"iter 0", kSalt, 0, true},
        {"negative iter", kSalt, -3, true},
    };
    for (const Case &c : cases) {
        useRecoverPwdInfo holder;
        holder.setSalt(c.key, 1, c.iter, c.decode);
        EXPECT_TRUE(holder.enc_salt("secret", true).empty()) << c.name;
        EXPECT_TRUE(holder.enc_salt("secret", false).empty()) << c.name;
    }
}

TEST(SecretForms, fresh_holder_has_no_keys_and_its_own_public_key)
{
    useRecoverPwdInfo a;
    useRecoverPwdInfo b;
    EXPECT_EQ(a.getSalt(), std::make_pair(std::string(), 0));
    EXPECT_EQ(a.getBasex(), std::make_pair(std::string(), 0));
    EXPECT_EQ(a.getMyPbk().size(), 45u);
    EXPECT_EQ(a.getMyPbk()[0], '0');
    EXPECT_NE(a.getMyPbk(), b.getMyPbk());
    a.setBasex(kDevicePublic, 9);
    useRecoverPwdInfo copy(a);
    EXPECT_NE(copy.getMyPbk(), a.getMyPbk());
    EXPECT_EQ(copy.getBasex(), std::make_pair(std::string(kDevicePublic), 9));
    b = a;
    EXPECT_NE(b.getMyPbk(), a.getMyPbk());
}

TEST(SecretForms, base_x_cipher_lengths_and_refusals)
{
    useRecoverPwdInfo holder;
    EXPECT_TRUE(holder.enc_baseX("x").empty()); // no device key yet
    holder.setBasex(kDevicePublic, 3);
    EXPECT_EQ(holder.enc_baseX("x").size(), 41u);
    EXPECT_EQ(holder.enc_baseX("0123456789").size(), 53u);
    EXPECT_TRUE(holder.enc_baseX("").empty());
    std::string otherKind = kDevicePublic;
    otherKind[0] = '1';
    holder.setBasex(otherKind, 3);
    EXPECT_TRUE(holder.enc_baseX("x").empty());
    holder.setBasex("0AAAA", 3); // not 32 bytes
    EXPECT_TRUE(holder.enc_baseX("x").empty());
}

TEST(SecretForms, one_secret_sealed_twice_gives_two_ciphers_the_device_opens)
{
    useRecoverPwdInfo holder;
    holder.setBasex(kDevicePublic, 1);
    const std::string secret = QStringLiteral("Zürich-42").toStdString();
    const std::string first = holder.enc_baseX(secret);
    const std::string second = holder.enc_baseX(secret);
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second); // a fresh nonce per message
    EXPECT_EQ(openedByDevice(holder.getMyPbk(), first), QStringLiteral("Zürich-42"));
    EXPECT_EQ(openedByDevice(holder.getMyPbk(), second), QStringLiteral("Zürich-42"));
    // A cipher presented with another client key does not open.
    useRecoverPwdInfo other;
    EXPECT_EQ(openedByDevice(other.getMyPbk(), first), QStringLiteral("<refused>"));
}

// ---- recovery record ---------------------------------------------------

namespace {
QJsonObject json(const char *text) { return QJsonDocument::fromJson(text).object(); }
} // namespace

TEST(RecoveryRecord, fresh_record_defaults)
{
    useRecoverPwdInfo r;
    EXPECT_EQ(r.m_answerMax, 64);
    EXPECT_EQ(r.m_answerMin, 1);
    EXPECT_EQ(r.m_certMax, 128);
    EXPECT_EQ(r.m_certMin, 1);
    EXPECT_EQ(r.m_superMax, 16);
    EXPECT_EQ(r.m_superMin, 1);
    EXPECT_EQ(r.m_rules.maxLength, 15);
    EXPECT_EQ(r.m_rules.minLength, 8);
    EXPECT_EQ(r.m_userName, QStringLiteral("admin"));
    EXPECT_TRUE(r.m_bNeedKeys);
}

TEST(RecoveryRecord, range_reply_takes_answer_limits_from_enc_answers_first)
{
    struct Case {
        const char *reply;
        int max;
        int min;
    };
    const Case cases[] = {
        {R"({"data":{"enc_answers":{"items":[{"min_len":2,"max_len":30}]},"answers":{"items":[{"min_len":5,"max_len":9}]}}})", 30, 2},
        {R"({"data":{"answers":{"items":[{"min_len":5,"max_len":9}]}}})", 9, 5},
        {R"({"data":{"enc_answers":{"items":[]}}})", 64, 1},
    };
    for (const Case &c : cases) {
        useRecoverPwdInfo r;
        r.AnalysisAuthRange(json(c.reply));
        EXPECT_EQ(r.m_answerMax, c.max) << c.reply;
        EXPECT_EQ(r.m_answerMin, c.min) << c.reply;
        EXPECT_EQ(r.m_certMax, 0) << c.reply; // missing members read as 0
    }
    useRecoverPwdInfo r;
    r.AnalysisAuthRange(json(R"({"data":{"mode":{"items":["Answer","SuperPwd"]},"certificate":{"min_len":3,"max_len":99},"super_pwd":{"min_len":2,"max_len":12}}})"));
    EXPECT_EQ(r.m_modes, QStringList({"Answer", "SuperPwd"}));
    EXPECT_EQ(r.m_certMax, 99);
    EXPECT_EQ(r.m_certMin, 3);
    EXPECT_EQ(r.m_superMax, 12);
    EXPECT_EQ(r.m_superMin, 2);
}

TEST(RecoveryRecord, get_reply_with_fewer_questions_or_another_mode)
{
    useRecoverPwdInfo r;
    r.AnalysisAuthGet(json(R"({"data":{"mode":"Answer","questions":[4,9],"mac_address":"AA","system_time":"T"}})"));
    EXPECT_EQ(r.m_questionIds, QList<int>({4, 9}));
    EXPECT_EQ(r.m_mac, QStringLiteral("AA"));
    useRecoverPwdInfo lower;
    lower.AnalysisAuthGet(json(R"({"data":{"mode":"answer","questions":[1,2,3],"mac_address":"BB","system_time":"U"}})"));
    EXPECT_TRUE(lower.m_questionIds.isEmpty());
    EXPECT_EQ(lower.m_mac, QStringLiteral("BB"));
    EXPECT_EQ(lower.m_systemTime, QStringLiteral("U"));
    lower.AnalysisAuthGet(json(R"({"data":{}})"));
    EXPECT_TRUE(lower.m_mac.isEmpty());
}

TEST(RecoveryRecord, reset_keeps_keys_and_copy_keeps_rule_flags)
{
    useRecoverPwdInfo r;
    r.setSalt(kSalt, 2, 10, true);
    r.setPswObj(json(R"({"character_combinations":["ALPHA"],"min_length":9,"max_length":20})"));
    useRecoverPwdInfo copy = r;
    EXPECT_TRUE(copy.m_rules.upperCase);
    EXPECT_FALSE(copy.m_rules.letter);
    r.m_password = QStringLiteral("kept");
    r.reset();
    EXPECT_FALSE(r.m_rules.upperCase);
    EXPECT_EQ(r.m_rules.minLength, 8);
    EXPECT_EQ(r.getSalt().second, 2);
    EXPECT_EQ(r.m_password, QStringLiteral("kept"));
}
