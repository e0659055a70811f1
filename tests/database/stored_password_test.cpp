// Stored form of device and account secrets.
#include "KvEquipmentTable.h"
#include "KvTestSupport.h"
#include "KvStoredPassword.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The openssl command line is the referee: AES-128-ECB without padding over
// the zero-filled 32-byte buffer, then Base64.
QString referee(const QByteArray &plain, const QByteArray &key)
{
    // Holds for texts of at most 32 UTF-8 bytes, which the callers keep to. "a" gets 31 zero bytes
    // behind it, a 32-byte text none. The buffer is thus two whole AES blocks, as -nopad needs.
    QByteArray buffer = plain;
    buffer.append(QByteArray(32 - plain.size(), '\0'));
    QProcess p;
    p.start("openssl", {"enc", "-aes-128-ecb", "-nopad", "-K", QString::fromLatin1(key.toHex()), "-base64", "-A"});
    p.write(buffer);
    // openssl reads until end of input, so without this the wait below would run into its time
    // limit.
    p.closeWriteChannel();
    // The marker is not Base64, so a missing or failing openssl shows up as a readable mismatch.
    if (!p.waitForFinished(kvtest::deadlineMs(10000)) || p.exitCode() != 0)
        return QStringLiteral("<openssl failed>");
    return QString::fromLatin1(p.readAllStandardOutput().trimmed());
}

struct Case {
    const char *name;
    QString text;
    bool storable;
};

class StoredPasswordCases : public ::testing::TestWithParam<Case>
{
};

TEST_P(StoredPasswordCases, encrypts_like_the_referee_and_decrypts_back)
{
    const Case &c = GetParam();
    const QString stored = KvEquipmentTable::MEncrypt(c.text);
    if (!c.storable) {
        // A text that cannot be stored gives a null string; isEmpty() alone would also accept an
        // empty, non-null one.
        EXPECT_TRUE(stored.isEmpty());
        EXPECT_TRUE(stored.isNull());
        return;
    }
    // 32 encrypted bytes make 11 groups of four Base64 characters, so 44. The last group holds two
    // bytes and ends in one '='.
    ASSERT_EQ(stored.size(), 44);
    EXPECT_TRUE(stored.endsWith('='));
    EXPECT_EQ(stored, referee(c.text.toUtf8(), KvStoredPassword::defaultKey()));
    EXPECT_EQ(KvEquipmentTable::MDecrypt(stored), c.text);
    // Deterministic: the same text always gives the same stored text.
    EXPECT_EQ(KvEquipmentTable::MEncrypt(c.text), stored);
}

// The limit counts UTF-8 bytes, not characters: ten three-byte characters make 30 bytes and fit,
// eleven make 33 and do not.
INSTANTIATE_TEST_SUITE_P(
    Texts, StoredPasswordCases,
    ::testing::Values(Case{"empty", QString(), false}, Case{"one byte", "a", true},
                      Case{"sixteen bytes", "0123456789abcdef", true},
                      Case{"thirty-two bytes", "0123456789abcdef0123456789ABCDEF", true},
                      Case{"thirty-three bytes", "0123456789abcdef0123456789ABCDEF!", false},
                      Case{"ten three-byte characters", QString::fromUtf8("\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d"), true},
                      Case{"eleven three-byte characters",
                           QString::fromUtf8("\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d"), false},
                      Case{"quotes", "it's \"x\"", true}),
    [](const ::testing::TestParamInfo<Case> &info) {
        // GoogleTest takes only letters, digits and underscores here: "one byte" becomes
        // "one_byte". Names must still differ after the replacement.
        std::string n = info.param.name;
        for (char &ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(StoredPassword, different_texts_differ_and_bad_input_decrypts_quietly)
{
    EXPECT_NE(KvEquipmentTable::MEncrypt("a"), KvEquipmentTable::MEncrypt("b"));
    EXPECT_TRUE(KvEquipmentTable::MDecrypt(QString()).isEmpty());
    EXPECT_TRUE(KvEquipmentTable::MDecrypt(QString(65, 'A')).isEmpty());
    QString damaged = KvEquipmentTable::MEncrypt("secret");
    // '*' is outside the Base64 alphabet. Only the return of the original text is ruled out; what
    // comes back instead is left open.
    damaged[20] = '*';
    EXPECT_NE(KvEquipmentTable::MDecrypt(damaged), "secret");
    EXPECT_NE(KvEquipmentTable::MDecrypt("not base64 at all!!"), "secret");
}

TEST(StoredPassword, key_setting_changes_the_form_and_the_default_reads_old_values)
{
    const QString withDefault = KvEquipmentTable::MEncrypt("secret");
    EXPECT_FALSE(KvStoredPassword::setKey("short"));
    const QByteArray other("0123456789abcdef");
    ASSERT_TRUE(KvStoredPassword::setKey(other));
    const QString withOther = KvEquipmentTable::MEncrypt("secret");
    EXPECT_NE(withOther, withDefault);
    EXPECT_EQ(withOther, referee("secret", other));
    EXPECT_EQ(KvEquipmentTable::MDecrypt(withOther), "secret");
    // The key is shared by the whole process, so later cases depend on the default being set
    // again.
    ASSERT_TRUE(KvStoredPassword::setKey(KvStoredPassword::defaultKey()));
    EXPECT_EQ(KvEquipmentTable::MDecrypt(withDefault), "secret");
}

} // namespace

#include "DataBaseWrap.h"
#include "GlobalArg.h"
#include "KvDbSettings.h"

#include <QSettings>
#include <QTemporaryDir>

namespace {

// Checks the order of precedence: an explicit password, then the settings file, then the default.
TEST(DatabaseSettings, settings_file_overrides_the_defaults)
{
    QTemporaryDir dir;
    const QString ini = dir.path() + "/client.ini";
    const QString savedPath = *GlobalArg::settingConfigPath();
    *GlobalArg::settingConfigPath() = ini;
    EXPECT_EQ(DataBaseWrap::databasePassword(), DataBaseWrap::defaultDatabasePassword());
    {
        // The inner block matters: QSettings writes its pending value to the file when destroyed,
        // before the password is read.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(KvDbSettings::kBasePasswordKey, "from settings");
    }
    EXPECT_EQ(DataBaseWrap::databasePassword(), "from settings");
    DataBaseWrap::setDatabasePassword("explicit");
    EXPECT_EQ(DataBaseWrap::databasePassword(), "explicit");
    // A null string withdraws the explicit password.
    DataBaseWrap::setDatabasePassword(QString());
    *GlobalArg::settingConfigPath() = savedPath;
    EXPECT_EQ(DataBaseWrap::databasePassword(), DataBaseWrap::defaultDatabasePassword());
}

} // namespace
