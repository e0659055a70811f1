// The stored form of account passwords and security answers, and the account
// login over a base.db holding forms of the earlier, reversible kind.
#include "DbTemplateKey.h"
#include "KvTestSupport.h"
#include "DbTestSupport.h"
#include "KvAccountSecret.h"
#include "KvStoredPassword.h"
#include "KvUser.h"
#include "KvUserPwdTable.h"

#include <QProcess>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kSecretIterations = 1000;

// Python's hashlib is the referee for PBKDF2-HMAC-SHA-256.
QByteArray refereeDigest(const QByteArray &secret, const QByteArray &salt, int iterations)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import hashlib,sys;print(hashlib.pbkdf2_hmac('sha256',bytes.fromhex(sys.argv[1]),"
                            "bytes.fromhex(sys.argv[2]),int(sys.argv[3])).hex())"),
             QString::fromLatin1(secret.toHex()), QString::fromLatin1(salt.toHex()), QString::number(iterations)});
    if (!p.waitForFinished(kvtest::deadlineMs(10000)) || p.exitCode() != 0)
        return QByteArray();
    return QByteArray::fromHex(p.readAllStandardOutput().trimmed());
}

class AccountSecret : public ::testing::Test {
protected:
    void SetUp() override { KvAccountSecret::setIterations(kSecretIterations); }
    void TearDown() override { KvAccountSecret::setIterations(0); }
};

TEST_F(AccountSecret, form_is_pbkdf2_with_a_fresh_salt_that_the_referee_reproduces)
{
    const QString secret = QStringLiteral("pässwort-33-bytes-long-xxxxxxxxx"); // 33 UTF-8 bytes
    ASSERT_EQ(secret.toUtf8().size(), 33);
    const QString a = KvAccountSecret::hash(secret);
    const QString b = KvAccountSecret::hash(secret);
    EXPECT_NE(a, b) << "every form has its own salt";
    const QStringList parts = a.split('$');
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], "pbkdf2-sha256");
    EXPECT_EQ(parts[1].toInt(), kSecretIterations);
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    EXPECT_EQ(salt.size(), KvAccountSecret::kSaltBytes);
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()), refereeDigest(secret.toUtf8(), salt, kSecretIterations));
    EXPECT_EQ(KvAccountSecret::verify(secret, a), KvAccountSecret::Verdict::Matched);
    EXPECT_FALSE(a.contains(secret));
}

TEST_F(AccountSecret, the_iterations_come_from_the_form_and_the_default_is_600000)
{
    KvAccountSecret::setIterations(0);
    EXPECT_EQ(KvAccountSecret::iterations(), 600000);
    KvAccountSecret::setIterations(1);
    const QString weak = KvAccountSecret::hash(QStringLiteral("pw"));
    KvAccountSecret::setIterations(kSecretIterations);
    EXPECT_EQ(KvAccountSecret::verify(QStringLiteral("pw"), weak), KvAccountSecret::Verdict::Matched);
}

struct VerifyCase {
    const char *name;
    QString secret;
    QString stored; // "@" + secret: the current form of that secret
    KvAccountSecret::Verdict expected;
};

class AccountSecretVerify : public AccountSecret, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(AccountSecretVerify, decides)
{
    const VerifyCase &c = GetParam();
    QString stored = c.stored;
    if (stored.startsWith('@'))
        stored = KvAccountSecret::hash(stored.mid(1));
    else if (stored.startsWith('%'))
        stored = KvStoredPassword::encrypt(stored.mid(1));
    EXPECT_EQ(KvAccountSecret::verify(c.secret, stored), c.expected) << qPrintable(stored);
}

using V = KvAccountSecret::Verdict;
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountSecretVerify,
    ::testing::Values(
        VerifyCase{"same_secret", "Secret1", "@Secret1", V::Matched},
        VerifyCase{"letter_case_differs", "secret1", "@Secret1", V::Refused},
        VerifyCase{"empty_entry", "", "@Secret1", V::Refused},
        VerifyCase{"empty_stored_form", "x", "", V::Refused},
        VerifyCase{"long_secret", QString(40, 'k'), "@" + QString(40, 'k'), V::Matched},
        VerifyCase{"long_secret_cut_at_32", QString(32, 'k'), "@" + QString(40, 'k'), V::Refused},
        VerifyCase{"earlier_form", "old-pw", "%old-pw", V::MatchedLegacy},
        VerifyCase{"earlier_form_other_case", "OLD-pw", "%old-pw", V::Refused},
        // The earlier form of every text over 32 bytes was the empty text.
        VerifyCase{"earlier_empty_form_and_long_entry", QString(33, 'z'), "%" + QString(33, 'z'), V::Refused},
        VerifyCase{"earlier_empty_form_and_empty_entry", "", "%", V::Refused},
        VerifyCase{"digest_changed", "pw", "pbkdf2-sha256$1000$AAAAAAAAAAAAAAAAAAAAAA==$"
                                             "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", V::Refused},
        VerifyCase{"iterations_beyond_the_bound", "pw", "pbkdf2-sha256$2000000000$AAAAAAAAAAAAAAAAAAAAAA==$"
                                                         "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", V::Refused},
        VerifyCase{"iterations_zero", "pw", "pbkdf2-sha256$0$AAAAAAAAAAAAAAAAAAAAAA==$"
                                            "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", V::Refused},
        VerifyCase{"salt_not_base64", "pw", "pbkdf2-sha256$1000$!!!!$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=",
                   V::Refused},
        VerifyCase{"digest_short", "pw", "pbkdf2-sha256$1000$AAAAAAAAAAAAAAAAAAAAAA==$AAAA", V::Refused},
        VerifyCase{"extra_part", "pw", "pbkdf2-sha256$1000$AAAAAAAAAAAAAAAAAAAAAA==$AAAA$x", V::Refused}),
    [](const ::testing::TestParamInfo<VerifyCase> &info) { return std::string(info.param.name); });

TEST_F(AccountSecret, the_empty_secret_has_no_form_and_upgrade_reads_the_earlier_form)
{
    EXPECT_TRUE(KvAccountSecret::hash(QString()).isEmpty());
    const QString upgraded = KvAccountSecret::upgrade(KvStoredPassword::encrypt(QStringLiteral("answer 7")));
    EXPECT_EQ(KvAccountSecret::verify(QStringLiteral("answer 7"), upgraded), V::Matched);
    EXPECT_EQ(KvAccountSecret::upgrade(upgraded), upgraded);
    EXPECT_TRUE(KvAccountSecret::upgrade(QString()).isEmpty());
}

// ---------------------------------------------------------------- login table

class AccountLogin : public AccountSecret {
protected:
    void SetUp() override
    {
        AccountSecret::SetUp();
        ASSERT_TRUE(dbs.ok()) << "the template copies did not open with the derived key";
    }
    static QStringList column(const QString &sql)
    {
        QStringList out;
        DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([&](kvDataBase *db) {
            QSqlQuery q(*db->getDB());
            if (!q.exec(sql))
                return;
            while (q.next())
                out << q.value(0).toString();
        });
        return out;
    }
    // An account row as the earlier client wrote it: both forms reversible.
    static qint64 addEarlier(const QString &name, int type, const QString &secret, bool loggedInSince = true)
    {
        KvUser u(name, type);
        u.setPassword(KvStoredPassword::encrypt(secret), secret.size());
        u.LastLoginPwd = loggedInSince ? u.Password : KvStoredPassword::encrypt(QStringLiteral("before"));
        KvUserTable table;
        EXPECT_TRUE(table.addUser(&u));
        return u.ID;
    }
    static qint64 addCurrent(const QString &name, const QString &secret)
    {
        KvUser u(name, 1);
        u.setPassword(KvAccountSecret::hash(secret), secret.size());
        KvUserTable table;
        EXPECT_TRUE(table.addUser(&u));
        return u.ID;
    }
    static std::unique_ptr<KvUser> login(const QString &name, const QString &secret)
    {
        return std::unique_ptr<KvUser>(KvUser::login(name, secret, false, true));
    }
    dbtest::Databases dbs{dbtest::templateRawKey()};
};

TEST_F(AccountLogin, names_are_exact_and_wrong_or_empty_entries_change_nothing)
{
    addCurrent(QStringLiteral("Admin"), QStringLiteral("pw-1"));
    EXPECT_EQ(login(QStringLiteral("admin"), QStringLiteral("pw-1")), nullptr);
    EXPECT_EQ(login(QStringLiteral("Admin"), QStringLiteral("PW-1")), nullptr);
    EXPECT_EQ(login(QStringLiteral("Admin"), QString()), nullptr);
    EXPECT_EQ(column(QStringLiteral("SELECT LoginTimes FROM TUser")), QStringList{"0"});
    auto user = login(QStringLiteral("Admin"), QStringLiteral("pw-1"));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->LoginTimes, 1u);
    KvUserTable table;
    EXPECT_TRUE(table.checkPwd(user.get()));
}

TEST_F(AccountLogin, a_password_over_32_bytes_opens_its_account_and_the_empty_entry_does_not)
{
    const QString longPw = QString(33, QLatin1Char('q'));
    addCurrent(QStringLiteral("long"), longPw);
    EXPECT_EQ(login(QStringLiteral("long"), QString()), nullptr);
    EXPECT_EQ(login(QStringLiteral("long"), longPw.left(32)), nullptr);
    EXPECT_TRUE(login(QStringLiteral("long"), longPw));
}

TEST_F(AccountLogin, an_earlier_form_logs_in_once_and_is_verified_in_the_current_form_after)
{
    addEarlier(QStringLiteral("admin"), 0, QStringLiteral("old secret"));
    const QString earlier = KvStoredPassword::encrypt(QStringLiteral("old secret"));
    auto first = login(QStringLiteral("admin"), QStringLiteral("old secret"));
    ASSERT_TRUE(first);
    const QStringList stored = column(QStringLiteral("SELECT Password FROM TUser WHERE Name = 'admin'"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(KvAccountSecret::isHashed(stored[0]));
    EXPECT_EQ(column(QStringLiteral("SELECT LastLoginPwd FROM TUser WHERE Name = 'admin'")), stored);
    // Rehashed once: the second login finds the current form and keeps it.
    auto second = login(QStringLiteral("admin"), QStringLiteral("old secret"));
    ASSERT_TRUE(second);
    EXPECT_EQ(column(QStringLiteral("SELECT Password FROM TUser WHERE Name = 'admin'")), stored);
    EXPECT_EQ(second->LoginTimes, 2u);
    // The earlier form no longer opens the account.
    EXPECT_EQ(login(QStringLiteral("admin"), earlier), nullptr);
}

TEST_F(AccountLogin, after_a_login_no_row_holds_a_typed_secret_or_its_earlier_form)
{
    addEarlier(QStringLiteral("admin"), 0, QStringLiteral("adm-pw"));
    addEarlier(QStringLiteral("guard"), 1, QStringLiteral("guard-pw"));
    addEarlier(QStringLiteral("night"), 1, QStringLiteral("night-pw"), false);
    KvUserPwdTable answers;
    answers.setSecurityAnswer({{1, KvStoredPassword::encrypt(QStringLiteral("dark-blue"))},
                               {2, KvStoredPassword::encrypt(QStringLiteral("Rex-the-dog"))}});
    ASSERT_TRUE(login(QStringLiteral("admin"), QStringLiteral("adm-pw")));

    // Six characters or more each, so that no salt or digest holds one by chance.
    const QStringList secrets{"adm-pw", "guard-pw", "night-pw", "before", "dark-blue", "Rex-the-dog"};
    const QStringList values = column(QStringLiteral("SELECT Password FROM TUser"))
                               + column(QStringLiteral("SELECT LastLoginPwd FROM TUser"))
                               + column(QStringLiteral("SELECT Answer FROM TUserPwdSecurity"));
    ASSERT_EQ(values.size(), 8);
    for (const QString &v : values) {
        EXPECT_TRUE(KvAccountSecret::isHashed(v)) << qPrintable(v);
        for (const QString &s : secrets) {
            EXPECT_FALSE(v.contains(s));
            EXPECT_NE(v, KvStoredPassword::encrypt(s));
        }
    }
    // The other accounts open with their own passwords; the remembered form
    // still tells whether the password changed since their last login.
    KvUserTable table;
    std::unique_ptr<KvUser> guard(table.getUser(QStringLiteral("guard")));
    std::unique_ptr<KvUser> night(table.getUser(QStringLiteral("night")));
    EXPECT_TRUE(table.checkPwd(guard.get()));
    EXPECT_FALSE(table.checkPwd(night.get()));
    EXPECT_TRUE(login(QStringLiteral("guard"), QStringLiteral("guard-pw")));
    EXPECT_TRUE(login(QStringLiteral("night"), QStringLiteral("night-pw")));
    const QList<SecurityAnswer> stored = answers.getSecurityAnswer();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(KvAccountSecret::verify(QStringLiteral("dark-blue"), stored[0].Answer), V::Matched);
    EXPECT_EQ(KvAccountSecret::verify(QStringLiteral("Rex-the-dog"), stored[1].Answer), V::Matched);
}

TEST_F(AccountLogin, a_remembered_login_needs_the_remember_flag_and_an_unchanged_password)
{
    addCurrent(QStringLiteral("guard"), QStringLiteral("g-pw"));
    EXPECT_EQ(KvUser::loginRemembered(QStringLiteral("guard"), false, true), nullptr) << "never logged in";
    std::unique_ptr<KvUser> first(KvUser::login(QStringLiteral("guard"), QStringLiteral("g-pw"), false, false));
    ASSERT_TRUE(first);
    EXPECT_EQ(KvUser::loginRemembered(QStringLiteral("guard"), false, true), nullptr) << "not remembered";
    first.reset(KvUser::login(QStringLiteral("guard"), QStringLiteral("g-pw"), false, true));
    std::unique_ptr<KvUser> again(KvUser::loginRemembered(QStringLiteral("guard"), true, true));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->LoginTimes, 3u);
    EXPECT_TRUE(again->AutoLogin);
    EXPECT_EQ(KvUser::loginRemembered(QStringLiteral("Guard"), false, true), nullptr);
    KvUserTable table;
    again->Password = KvAccountSecret::hash(QStringLiteral("new"));
    ASSERT_TRUE(table.modifyUser(*again));
    EXPECT_EQ(KvUser::loginRemembered(QStringLiteral("guard"), false, true), nullptr) << "changed since";
}

TEST_F(AccountLogin, an_earlier_empty_form_opens_nothing_and_remembers_nothing)
{
    addEarlier(QStringLiteral("cut"), 1, QString(40, 'c')); // the earlier client stored ""
    EXPECT_EQ(column(QStringLiteral("SELECT Password FROM TUser")), QStringList{""});
    EXPECT_EQ(login(QStringLiteral("cut"), QString()), nullptr);
    EXPECT_EQ(login(QStringLiteral("cut"), QString(40, 'c')), nullptr);
    KvUserTable table;
    std::unique_ptr<KvUser> cut(table.getUser(QStringLiteral("cut")));
    ASSERT_TRUE(cut);
    EXPECT_FALSE(table.checkPwd(cut.get())) << "no automatic login with the empty form";
}

} // namespace
