// The password rule record: the check with the reason it fails, the rule
// hint with its line breaks, and the ciphertext of a new password.
#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvMulticastExchange.h"
#include "KvTestSupport.h"
#include "PSW_Vertify_info.h"
#include "useRecoverPwdInfo.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

const char kRulesDevicePublic[] = "0YjhC+l05E15UwZsHPPqiwr4GH7Su43ah+hrWVqVzv2c=";

class PasswordRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (LoadStringFromID(1733).isEmpty())
            InitXmlLanguage(kvtest::programDir() + "/Language/ENU.xml");
        ASSERT_FALSE(LoadStringFromID(1733).isEmpty());
    }
    void TearDown() override { KvAppSettings::instance()->isTolva = false; }
    static QJsonObject json(const char *text) { return QJsonDocument::fromJson(text).object(); }
};

const char kRules816[] =
    R"({"min_length":8,"max_length":16,"character_combinations_num":2,"character_combinations":["digit","alpha","ALPHA"]})";

struct CheckCase {
    const char *name;
    const char *rules;
    const char *password;
    bool tolva;
    int text; // 0: passes
    QStringList args;
};

} // namespace

TEST_F(PasswordRules, check_gives_the_first_failing_rule)
{
    const CheckCase cases[] = {
        {"seven characters", kRules816, "abcdefg", false, 1733, {"8", "16"}},
        {"lower case only", kRules816, "abcdefgh", false, 1736, {"2", "3"}},
        {"lower case and digit", kRules816, "abcdefgh1", false, 0, {}},
        {"Tolva skips the count", kRules816, "abcdefgh", true, 0, {}},
        {"user name", R"({"min_length":5,"not_same_username":true})", "admin", false, 1734, {}},
        {"user name behind length", R"({"min_length":6,"max_length":9,"not_same_username":true})", "admin", false,
         1733, {"6", "9"}},
        {"denied", R"({"deny_password":["Abc12345","qwerty99"]})", "Abc12345", false, 1735, {}},
        {"denied differs in case", R"({"deny_password":["Abc12345","qwerty99"]})", "abc12345", false, 0, {}},
        {"Alpha lower", R"({"character_combinations_num":2,"character_combinations":["Alpha","digit"]})", "abcdefg1",
         false, 0, {}},
        {"Alpha upper", R"({"character_combinations_num":2,"character_combinations":["Alpha","digit"]})", "ABCDEFG1",
         false, 0, {}},
        {"Alpha without digit", R"({"character_combinations_num":2,"character_combinations":["Alpha","digit"]})",
         "ABCDEFGH", false, 1736, {"2", "2"}},
        {"special", R"({"character_combinations_num":2,"character_combinations":["special","digit"],"special":"#!"})",
         "abcd#123", false, 0, {}},
        {"non-ASCII counts in no class",
         R"({"character_combinations_num":1,"character_combinations":["alpha"]})", "ÄÖÜßÆØÅ", false, 1736, {"1", "1"}},
        {"no rules", "{}", "", false, 0, {}},
    };
    for (const CheckCase &c : cases) {
        KvAppSettings::instance()->isTolva = c.tolva;
        PSW_Vertify_info info;
        info.setPswObj(json(c.rules));
        info.setPassWord(QString::fromUtf8(c.password));
        QString message;
        const bool ok = info.isPassWordOk(message);
        EXPECT_EQ(ok, c.text == 0) << c.name;
        QString want;
        if (c.text == 1735)
            want = LoadStringFromID(1735) + QStringLiteral("Abc12345,qwerty99");
        else if (c.text != 0) {
            want = LoadStringFromID(c.text);
            for (const QString &a : c.args)
                want = want.arg(a);
        }
        EXPECT_EQ(message, want) << c.name;
    }
}

TEST_F(PasswordRules, lan_record_counts_letters_of_either_case_once)
{
    PSW_Vertify_info info;
    info.initRules(8, 16, {"ALLAlpha", "digit"}, 2, QString());
    info.setPassWord(QStringLiteral("aBcdefg1"));
    QString message;
    EXPECT_TRUE(info.isPassWordOk(message)) << message.toStdString();
    info.setPassWord(QStringLiteral("aBcdefgh"));
    EXPECT_FALSE(info.isPassWordOk(message));
    EXPECT_EQ(message, LoadStringFromID(1736).arg(2).arg(2));
    // The hint keeps the letter words for "ALLAlpha"; the recovery record does not know it.
    EXPECT_TRUE(info.getTips().remove('\n').contains(LoadStringFromID(1741)));
}

TEST_F(PasswordRules, found_device_record_gives_its_rules_and_keeps_the_others)
{
    DevinceInfo found;
    found.pwdMinLen = 9;
    found.pwdMaxLen = 14;
    found.pwdRuleCount = 3;
    found.pwdCharTypes = QStringList{"ALLAlpha", "digit", "special"};
    found.pwdSpecialChars = QStringLiteral("#!");
    PSW_Vertify_info info;
    info.setPswObj(json(R"({"not_same_username":true,"deny_password":["Admin#123"]})"));
    info.initData(&found);
    EXPECT_EQ(info.rules().minLength, 9);
    EXPECT_EQ(info.rules().maxLength, 14);
    EXPECT_EQ(info.rules().combinationsNeeded, 3u);
    EXPECT_TRUE(info.rules().lanLetter);
    EXPECT_FALSE(info.rules().letter);
    QString message;
    info.setPassWord(QStringLiteral("abcdefg1#"));
    EXPECT_TRUE(info.isPassWordOk(message)) << message.toStdString();
    info.setPassWord(QStringLiteral("abcdefgh1"));
    EXPECT_FALSE(info.isPassWordOk(message));
    EXPECT_EQ(message, LoadStringFromID(1736).arg(3).arg(3));
    info.setPassWord(QStringLiteral("abc1#"));
    EXPECT_FALSE(info.isPassWordOk(message));
    EXPECT_EQ(message, LoadStringFromID(1733).arg(9).arg(14));
    // The denied passwords of the earlier rules still hold.
    info.setPassWord(QStringLiteral("Admin#123"));
    EXPECT_FALSE(info.isPassWordOk(message));
    EXPECT_EQ(message, LoadStringFromID(1735) + QStringLiteral("Admin#123"));
    info.initData(nullptr); // no record: nothing changes
    EXPECT_EQ(info.rules().minLength, 9);
}

TEST_F(PasswordRules, hint_words_and_line_breaks)
{
    PSW_Vertify_info info;
    info.setPswObj(json(R"({"min_length":8,"max_length":16,"character_combinations_num":2,"character_combinations":["Alpha","digit"],"not_same_username":true})"));
    const QString hint = info.getTips();
    const QString flat = QString(hint).remove('\n');
    EXPECT_TRUE(flat.contains(LoadStringFromID(1741)));
    EXPECT_TRUE(flat.contains(LoadStringFromID(1742)));
    EXPECT_FALSE(flat.contains(LoadStringFromID(1744)));
    EXPECT_TRUE(flat.startsWith(LoadStringFromID(1737).arg(8).arg(16)));
    EXPECT_TRUE(flat.endsWith(LoadStringFromID(1740)));
    // A break after every 40 characters of the hint as first built.
    for (int i = 0; i < hint.size(); ++i)
        EXPECT_EQ(hint[i] == '\n', i % 41 == 40 && i <= 409) << i;

    struct BreakCase {
        int length;
        QList<int> breaks;
    };
    const BreakCase breaks[] = {{40, {}}, {41, {40}}, {100, {40, 81}}, {500, {40, 81, 122, 163, 204, 245, 286, 327, 368, 409}}};
    for (const BreakCase &b : breaks) {
        const QString text = KvPasswordRules::breakLines(QString(b.length, 'x'));
        QList<int> at;
        for (int i = 0; i < text.size(); ++i)
            if (text[i] == '\n')
                at << i;
        EXPECT_EQ(at, b.breaks) << b.length;
    }
    PSW_Vertify_info empty;
    EXPECT_TRUE(empty.getTips().isEmpty());
}

TEST_F(PasswordRules, recovery_record_rules_start_at_eight_and_ignore_the_edition)
{
    KvAppSettings::instance()->isTolva = true;
    useRecoverPwdInfo r;
    r.setPswObj(json(R"({"min_length":8,"max_length":15,"character_combinations_num":2,"character_combinations":["digit","alpha","ALPHA"]})"));
    QString message;
    r.m_password = QStringLiteral("abcdefgh");
    EXPECT_FALSE(r.isPasswordOk(message));
    EXPECT_EQ(message, LoadStringFromID(1736).arg(2).arg(3));
    r.m_password = QStringLiteral("abcdefg");
    EXPECT_FALSE(r.isPasswordOk(message));
    EXPECT_EQ(message, LoadStringFromID(1733).arg(8).arg(15));
    useRecoverPwdInfo fresh;
    fresh.m_password = QStringLiteral("short");
    EXPECT_FALSE(fresh.isPasswordOk(message)); // no rules: still 8 characters
}

TEST_F(PasswordRules, reset_copy_and_new_key_pair)
{
    PSW_Vertify_info info;
    info.setPswObj(json(kRules816));
    info.setPublicKeyAndSeq(kRulesDevicePublic, 5);
    const std::string own = info.getMypbk();
    PSW_Vertify_info copy(info);
    EXPECT_NE(copy.getMypbk(), own);
    EXPECT_EQ(copy.m_seq, 5);
    EXPECT_TRUE(copy.rulesReceived());
    info.reset();
    EXPECT_FALSE(info.rulesReceived());
    EXPECT_FALSE(info.rules().digit || info.rules().lowerCase || info.rules().upperCase);
    EXPECT_EQ(info.getMypbk(), own);
    info.resetNewPublic();
    EXPECT_NE(info.getMypbk(), own);
}

TEST_F(PasswordRules, failed_encryption_never_returns_an_earlier_cipher)
{
    PSW_Vertify_info info;
    EXPECT_TRUE(info.setPassWord(QStringLiteral("abcdefgh1")).isEmpty()); // no device key
    info.setPublicKeyAndSeq(kRulesDevicePublic, 1);
    const QString first = info.setPassWord(QStringLiteral("abcdefgh1"));
    EXPECT_EQ(first.size(), 1 + 4 * ((9 + 28 + 2) / 3));
    EXPECT_NE(info.setPassWord(QStringLiteral("abcdefgh1")), first);
    EXPECT_TRUE(info.setPassWord(QString()).isEmpty());
    info.reset(); // clears the device key
    EXPECT_TRUE(info.setPassWord(QStringLiteral("other-pw1")).isEmpty());
}
