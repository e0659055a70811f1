// The stored-password encoding: FIPS-197 vector, fixtures made by an
// independent AES implementation (python3-cryptography, AES-128-ECB), round
// trips, the length limits and both Base64 codecs.
#include "KvAes.h"
#include "WidgetsFixture.h"

#include <cstring>

namespace {

class StoredPassword : public WidgetsFixture {
protected:
    void SetUp() override
    {
        WidgetsFixture::SetUp();
        ASSERT_TRUE(kv::initStoredPasswordCipher(kv::defaultStoredPasswordKey()));
    }
};

TEST(AesBlock, reproduces_fips197_appendix_c1)
{
    unsigned char key[16];
    for (int i = 0; i < 16; ++i)
        key[i] = static_cast<unsigned char>(i);
    QByteArray block = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    AES aes(key);
    aes.Cipher(reinterpret_cast<unsigned char *>(block.data()));
    EXPECT_EQ(block.toHex(), QByteArray("69c4e0d86a7b0430d8cdb78070b4c55a"));
    aes.InvCipher(reinterpret_cast<unsigned char *>(block.data()));
    EXPECT_EQ(block.toHex(), QByteArray("00112233445566778899aabbccddeeff"));
}

TEST(AesBlock, length_zero_encrypts_the_string_and_its_terminator_rounded_to_blocks)
{
    unsigned char key[16] = {};
    AES aes(key);
    char buffer[48];
    std::memset(buffer, 'q', sizeof(buffer));
    std::memcpy(buffer, "01234567890123456789", 21);
    QByteArray before(buffer, sizeof(buffer));
    aes.Cipher(buffer, 0);
    EXPECT_NE(QByteArray(buffer, 32), before.left(32));
    EXPECT_EQ(QByteArray(buffer + 32, 16), before.mid(32)); // third block untouched
    aes.InvCipher(buffer, 32);
    EXPECT_EQ(QByteArray(buffer, 48), before);
}

struct Fixture {
    const char *clear;
    const char *stored;
};
class KnownForms : public StoredPassword, public ::testing::WithParamInterface<Fixture> {};
TEST_P(KnownForms, encode_and_decode_match_the_reference)
{
    const QString clear = QString::fromUtf8(GetParam().clear);
    EXPECT_EQ(kv::encodeStoredPassword(clear), QString::fromLatin1(GetParam().stored));
    EXPECT_EQ(kv::decodeStoredPassword(QString::fromLatin1(GetParam().stored)), clear);
}
INSTANTIATE_TEST_SUITE_P(Reference, KnownForms,
                         ::testing::Values(Fixture{"admin", "Ka2/BVA6IF+2Sv9ygLh+E84fYSIIYxtFWUHd/0iZ4MQ="},
                                           Fixture{"123456", "F7cwG0lI7SUPm7gFlAXC0M4fYSIIYxtFWUHd/0iZ4MQ="},
                                           Fixture{"Pa$$w0rd-with-16", "ixgqE5KbhEVB0qxvWcgkHM4fYSIIYxtFWUHd/0iZ4MQ="},
                                           Fixture{"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                                                   "cjEs7CUF6ZcSNFTWSxspOnIxLOwlBemXEjRU1ksbKTo="},
                                           Fixture{"\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c",
                                                   "JVgMkAdR/pGdhM7yOcKJgs4fYSIIYxtFWUHd/0iZ4MQ="}));

TEST_F(StoredPassword, every_length_from_1_to_32_bytes_round_trips)
{
    for (int n = 1; n <= 32; ++n) {
        QString pw;
        for (int i = 0; i < n; ++i)
            pw.append(QChar(QLatin1Char(char('!' + (i * 7 + n) % 90))));
        const QString stored = kv::encodeStoredPassword(pw);
        ASSERT_EQ(stored.size(), 44) << n;
        ASSERT_TRUE(stored.endsWith(QLatin1Char('='))) << n;
        ASSERT_EQ(kv::decodeStoredPassword(stored), pw) << n;
    }
}

TEST_F(StoredPassword, empty_and_over_long_texts_have_no_stored_form)
{
    EXPECT_EQ(kv::encodeStoredPassword(QString()), QString());
    EXPECT_EQ(kv::decodeStoredPassword(QString()), QString());
    EXPECT_EQ(kv::encodeStoredPassword(QString(33, QLatin1Char('a'))), QString());
    EXPECT_EQ(kv::encodeStoredPassword(QString(11, QChar(0x4e2d))), QString()); // 11 x 3 UTF-8 bytes
    EXPECT_EQ(kv::decodeStoredPassword(QString(65, QLatin1Char('A'))), QString());
}

TEST_F(StoredPassword, blocks_are_independent)
{
    const QString a = kv::encodeStoredPassword(QStringLiteral("0123456789abcdefXYZ"));
    const QString b = kv::encodeStoredPassword(QStringLiteral("0123456789abcdef-other"));
    EXPECT_EQ(a.left(21), b.left(21));
    EXPECT_NE(a, b);
}

TEST_F(StoredPassword, garbage_or_other_key_decodes_to_something_without_crashing)
{
    const QString stored = kv::encodeStoredPassword(QStringLiteral("admin"));
    ASSERT_TRUE(kv::initStoredPasswordCipher(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")));
    EXPECT_NE(kv::decodeStoredPassword(stored), QStringLiteral("admin"));
    EXPECT_EQ(kv::encodeStoredPassword(QStringLiteral("admin")), QStringLiteral("oSHI4IYOw9Lzm0W9aObU+sahOzeHj1uCb0+BYqHI2Hk="));
    (void)kv::decodeStoredPassword(QStringLiteral("!!!not base64!!!"));
    (void)kv::decodeStoredPassword(QString(64, QLatin1Char('/')));
    EXPECT_FALSE(kv::initStoredPasswordCipher(QByteArray(15, 'k')));
}

TEST_F(StoredPassword, key_comes_from_the_setting_and_falls_back_to_the_default)
{
    EXPECT_EQ(kv::storedPasswordKeyFromSettings(), kv::defaultStoredPasswordKey());
    setSetting(QString::fromLatin1(kv::kStoredPasswordKeySetting), QStringLiteral("000102030405060708090a0b0c0d0e0f"));
    EXPECT_EQ(kv::storedPasswordKeyFromSettings().toHex(), QByteArray("000102030405060708090a0b0c0d0e0f"));
    setSetting(QString::fromLatin1(kv::kStoredPasswordKeySetting), QStringLiteral("0001zz"));
    EXPECT_EQ(kv::storedPasswordKeyFromSettings(), kv::defaultStoredPasswordKey());
}

TEST(Base64Pair, encoder_pads_and_terminates)
{
    unsigned char out[16];
    const unsigned char one[] = {'A'};
    base64_bits_to_64(out, one, 1);
    EXPECT_STREQ(reinterpret_cast<char *>(out), "QQ==");
    std::memset(out, 'x', sizeof(out));
    base64_bits_to_64(out, one, 0);
    EXPECT_EQ(out[0], 0);
    const unsigned char two[] = {'A', 'B'};
    base64_bits_to_64(out, two, 2);
    EXPECT_STREQ(reinterpret_cast<char *>(out), "QUI=");
}

struct DecodeCase {
    const char *text;
    int result;
};
class Base64Decoder : public ::testing::TestWithParam<DecodeCase> {};
TEST_P(Base64Decoder, reads_groups_until_end_pad_or_return)
{
    char out[16] = {};
    EXPECT_EQ(base64_64_to_bits(out, GetParam().text), GetParam().result) << GetParam().text;
    if (GetParam().result == 3) {
        EXPECT_EQ(QByteArray(out, 3), QByteArray("ABC"));
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, Base64Decoder,
                         ::testing::Values(DecodeCase{"QUJD", 3}, DecodeCase{"+ QUJD", 3}, DecodeCase{"QUJD\rjunk", 3},
                                           DecodeCase{"QUJ", -1}, DecodeCase{"\r", 0}, DecodeCase{"QQ==trailing", 1},
                                           DecodeCase{"QU\x80" "D", -1}, DecodeCase{"Q=JD", -1}, DecodeCase{"", -1}));

TEST(Base64Class, decode_skips_blanks_and_rejects_a_lonely_pad)
{
    const QByteArray abc = Base64::Encode(reinterpret_cast<const unsigned char *>("ABC"), 3);
    EXPECT_EQ(abc, QByteArray("QUJD"));
    EXPECT_EQ(Base64::Decode("QU JD", 5), QByteArray("ABC"));
    EXPECT_EQ(Base64::Decode("QU\nJD", 5), QByteArray("ABC"));
    EXPECT_EQ(Base64::Decode("Q=JD", 4), QByteArray());
    EXPECT_EQ(Base64::Decode("QU\xc3JD", 5), QByteArray("ABC"));
    EXPECT_EQ(Base64::Decode("QUJDRA==", 8), QByteArray("ABCD"));
    EXPECT_EQ(Base64::Encode(nullptr, 0), QByteArray());
    const QByteArray all = [] {
        QByteArray b;
        for (int i = 0; i < 256; ++i)
            b.append(char(i));
        return b;
    }();
    const QByteArray enc = Base64::Encode(reinterpret_cast<const unsigned char *>(all.constData()), all.size());
    EXPECT_EQ(enc, all.toBase64());
    EXPECT_EQ(Base64::Decode(enc.constData(), enc.size()), all);
}
} // namespace
