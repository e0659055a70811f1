// The first-run wizard: the password rules of page 1, the answers of page 2
// stored in the hashed form, and the administrator it lets start-up create.
#include "AccountTestAids.h"
#include "KvAccountSecret.h"
#include "KvAppSettings.h"
#include "KvUserPwdTable.h"
#include "KvWideLetters.h"
#include "Model_MsgHelper.h"
#include "Widget_SuperUser_register.h"
#include "kvAccountTableModel.h"
#include "KvToolTipClear.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>
#include <memory>

namespace {

class Wizard : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // Made after the language table: it takes its texts at construction.
        wizard = std::make_unique<Widget_SuperUser_register>();
    }
    void TearDown() override
    {
        wizard.reset();
        AccountTest::TearDown();
    }
    void passwords(const QString &p, const QString &c)
    {
        wizard->passwordField()->setText(p);
        wizard->confirmField()->setText(c);
        wizard->nextButton()->click();
    }
    void save(const char *name)
    {
        wizard->resize(wizard->minimumSize());
        wizard->show();
        QCoreApplication::processEvents();
        wizard->grab().save(kvtest::pictureDir() + QStringLiteral("/%1.png").arg(QLatin1String(name)));
    }

    std::unique_ptr<Widget_SuperUser_register> wizard;
};

TEST_F(Wizard, page_one_needs_eight_characters_typed_twice_and_at_most_32_bytes)
{
    passwords(QStringLiteral("short7!"), QStringLiteral("short7!"));
    EXPECT_EQ(wizard->currentPage(), 0);
    EXPECT_TRUE(wizard->password().isEmpty());
    passwords(QStringLiteral("LongEnough1"), QStringLiteral("longenough1"));
    EXPECT_EQ(wizard->currentPage(), 0);
    EXPECT_EQ(wizard->tip(0)->text(), LoadStringFromID(852));
    save("first_run_wizard_password");
    // Over 32 bytes in UTF-8 is refused, also in fewer characters.
    for (const QString &tooLong : {QString(33, QLatin1Char('W')), QString(17, QChar(0x00e9))}) {
        passwords(tooLong, tooLong);
        EXPECT_EQ(wizard->currentPage(), 0);
        EXPECT_EQ(wizard->tip(0)->text(), LoadStringFromID(4014));
        EXPECT_TRUE(wizard->password().isEmpty());
    }
    const QString longest = QString(32, QLatin1Char('W'));
    passwords(longest, longest);
    EXPECT_EQ(wizard->currentPage(), 1);
    EXPECT_EQ(wizard->password(), longest);
    EXPECT_EQ(wizard->passwordLength(), 32);
}

TEST_F(Wizard, page_two_stores_both_answers_hashed_and_refuses_missing_ones)
{
    passwords(QStringLiteral("Admin-pw-1"), QStringLiteral("Admin-pw-1"));
    ASSERT_EQ(wizard->currentPage(), 1);
    QSignalSpy done(wizard.get(), &Widget_DialogBase::doneRequest);
    KvUserPwdTable table;
    table.setSecurityAnswer({{3, KvAccountSecret::hash(QStringLiteral("kept"))}});

    wizard->finishButton()->click(); // no answer at all
    EXPECT_EQ(table.getSecurityAnswer().size(), 1) << "without a first answer the table stays untouched";
    wizard->answer(0)->setText(QStringLiteral("Rex"));
    wizard->finishButton()->click(); // the second is missing
    EXPECT_EQ(wizard->tip(1)->text(), LoadStringFromID(881));
    EXPECT_EQ(done.count(), 0);
    EXPECT_TRUE(table.getSecurityAnswer().isEmpty()) << "the table is emptied before the answers are checked";
    wizard->tip(1)->clear();
    // An answer is stored in one block of 32 bytes: the field takes no more
    // and says so, where a 33rd byte used to be told as a missing answer.
    kvtest::clearToolTip();
    wizard->answer(1)->setText(QString(33, QLatin1Char('B')));
    EXPECT_EQ(wizard->answer(1)->text(), QString(32, QLatin1Char('B')));
    EXPECT_TRUE(kvtest::waitUntil(
        [] { return QToolTip::isVisible() && QToolTip::text() == LoadStringFromID(4552).arg(32); }, 5000));
    EXPECT_EQ(done.count(), 0);
    EXPECT_TRUE(table.getSecurityAnswer().isEmpty());
    wizard->answer(1)->clear();
    kvtest::clearToolTip();

    // Only letters and digits are typed into an answer.
    QTest::keyClicks(wizard->answer(1), QStringLiteral("Blue 7!"));
    EXPECT_EQ(wizard->answer(1)->text(), QStringLiteral("Blue7"));
    wizard->question(0)->setCurrentIndex(2);
    wizard->question(1)->setCurrentIndex(4);
    save("first_run_wizard_questions");
    wizard->finishButton()->click();
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultAccepted);
    const QList<SecurityAnswer> stored = table.getSecurityAnswer();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].QuestionID, 2);
    EXPECT_EQ(stored[1].QuestionID, 9);
    EXPECT_EQ(KvAccountSecret::verify(QStringLiteral("Rex"), stored[0].Answer), KvAccountSecret::Verdict::Matched);
    EXPECT_EQ(KvAccountSecret::verify(QStringLiteral("Blue7"), stored[1].Answer), KvAccountSecret::Verdict::Matched);
    EXPECT_FALSE(stored[0].Answer.contains(QStringLiteral("Rex")));
}

// In the editions whose answers take any letter, an answer of 名 or 😀 of
// 31 or 32 bytes is taken whole and stored; one byte more is not taken at
// the field, which says so, and what is stored is what the field shows.
TEST_F(Wizard, an_answer_of_wide_letters_is_taken_up_to_the_32_bytes_it_is_stored_in)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    settings->isPlumvane = true;
    wizard = std::make_unique<Widget_SuperUser_register>();
    settings->isPlumvane = false;
    wizard->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.get(), kvtest::deadlineMs(5000)));
    passwords(QStringLiteral("Admin-pw-1"), QStringLiteral("Admin-pw-1"));
    ASSERT_EQ(wizard->currentPage(), 1);
    constexpr std::size_t room = 32;
    for (const std::string &letter : kvtest::wideLetters()) {
        for (std::size_t bytes : {room - 1, room, room + 1}) {
            SCOPED_TRACE(std::to_string(bytes) + " bytes of " + std::to_string(letter.size()) + "-byte letters");
            const QString kept = QString::fromStdString(kvtest::keptOf(bytes, letter, room));
            kvtest::clearToolTip();
            wizard->answer(0)->setText(QStringLiteral("Rex"));
            wizard->answer(1)->clear();
            wizard->answer(1)->insert(kvtest::lettersText(bytes, letter)); // as typed or pasted
            EXPECT_EQ(wizard->answer(1)->text(), kept);
            if (bytes > room)
                EXPECT_TRUE(kvtest::waitUntil(
                    [] { return QToolTip::isVisible() && QToolTip::text() == LoadStringFromID(4552).arg(32); }, 5000));
        }
    }
    QSignalSpy done(wizard.get(), &Widget_DialogBase::doneRequest);
    wizard->finishButton()->click();
    ASSERT_EQ(done.count(), 1);
    const QList<SecurityAnswer> stored = KvUserPwdTable().getSecurityAnswer();
    ASSERT_EQ(stored.size(), 2);
    const QString last = QString::fromStdString(kvtest::keptOf(room + 1, kvtest::wideLetters().back(), room));
    EXPECT_EQ(KvAccountSecret::verify(last, stored[1].Answer), KvAccountSecret::Verdict::Matched);
    kvtest::clearToolTip();
}

// Two answers of which no stored form can be made (the derivation gives
// nothing) are not called missing: the wizard stays open and says they were
// not stored, and the same finish takes them once the derivation works.
TEST_F(Wizard, answers_that_cannot_be_hashed_are_told_as_not_stored)
{
    struct RunnerReset {
        ~RunnerReset() { KvAccountSecret::setRunner(nullptr); }
    } reset;
    passwords(QStringLiteral("Admin-pw-1"), QStringLiteral("Admin-pw-1"));
    ASSERT_EQ(wizard->currentPage(), 1);
    QSignalSpy done(wizard.get(), &Widget_DialogBase::doneRequest);
    wizard->answer(0)->setText(QStringLiteral("Rex"));
    wizard->answer(1)->setText(QStringLiteral("Blue7"));
    KvAccountSecret::setRunner([](const std::function<void()> &) {});
    wizard->finishButton()->click();
    EXPECT_EQ(wizard->tip(1)->text(), LoadStringFromID(4422));
    EXPECT_EQ(done.count(), 0);
    KvUserPwdTable table;
    EXPECT_TRUE(table.getSecurityAnswer().isEmpty());
    KvAccountSecret::setRunner(nullptr);
    wizard->finishButton()->click();
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(table.getSecurityAnswer().size(), 2);
}

// Answers the database cannot store (another connection holds base.db past
// the client's wait, so the commit fails) keep the wizard open on its page
// with the reason: without them the password could never be reset. Once
// the file is free the same answers finish it.
TEST_F(Wizard, answers_whose_commit_fails_keep_the_wizard_open_and_say_so)
{
    passwords(QStringLiteral("Admin-pw-1"), QStringLiteral("Admin-pw-1"));
    ASSERT_EQ(wizard->currentPage(), 1);
    QSignalSpy done(wizard.get(), &Widget_DialogBase::doneRequest);
    wizard->answer(0)->setText(QStringLiteral("Rex"));
    wizard->answer(1)->setText(QStringLiteral("Blue7"));
    ASSERT_TRUE(dbtest::holdFile(dbs.basePath(), QStringLiteral("SQLITECIPHER"), DataBaseWrap::defaultDatabasePassword()));
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    wizard->finishButton()->click();
    dbtest::releaseHeldFile();
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(wizard->currentPage(), 1);
    ASSERT_TRUE(Msg()->popup());
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(3730));
    KvUserPwdTable table;
    EXPECT_TRUE(table.getSecurityAnswer().isEmpty());

    wizard->finishButton()->click();
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(table.getSecurityAnswer().size(), 2);
}

TEST_F(Wizard, start_up_makes_an_administrator_that_logs_in_with_the_typed_password)
{
    const QString pw = QStringLiteral("ädmin-pässwort-über-32");
    ASSERT_EQ(pw.toUtf8().size(), 25);
    passwords(pw, pw);
    wizard->loginBox()->setChecked(true);
    wizard->answer(0)->setText(QStringLiteral("a"));
    wizard->answer(1)->setText(QStringLiteral("b"));
    wizard->finishButton()->click();
    ASSERT_TRUE(wizard->loginRequested());

    // What start-up does with the results.
    installSeams();
    {
        kvAccountTableModel accounts;
        accounts.InitData();
        auto *admin = new KvUser(QStringLiteral("admin"), 0);
        admin->setPassword(KvAccountSecret::hash(wizard->password()), wizard->passwordLength());
        ASSERT_TRUE(accounts.addUser(admin));
        EXPECT_EQ(accounts.userlogin(QStringLiteral("admin"), QString(), false, false, false),
                  kvAccountTableModel::NoSuchAccount);
        EXPECT_EQ(accounts.userlogin(QStringLiteral("admin"), wizard->password(), false, false, false),
                  kvAccountTableModel::LoggedIn);
        ASSERT_NE(current, nullptr);
        EXPECT_TRUE(KvAccountSecret::isHashed(current->Password));
    }
}

} // namespace
