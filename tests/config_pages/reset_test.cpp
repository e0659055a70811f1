// The administrator password reset: the security answers, the new password's
// rules, what is stored, and the login page's forgotten-password link.
#include "AccountTestAids.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvAccountForms.h"
#include "KvAppSettings.h"
#include "KvThemeResources.h"
#include "KvAccountSecret.h"
#include "KvUserPwdTable.h"
#include "Widget_ResetPwd.h"
#include "Widget_UserLogin.h"
#include "KvComboBox.h"
#include "kvAccountTableModel.h"
#include "kvLineEdit.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The administrator's password when a test begins. At ten characters it meets the length rule
// itself, so offering it as the new password can be refused only for being the old one.
const QString kOldPassword = QStringLiteral("Old-pass-1");

// The order in SetUp matters: the accounts and the stored answers are there before the page is
// built. A test that needs a page built under other settings calls make() again.
class Reset : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        addAccount(QStringLiteral("admin"), 0, kOldPassword);
        addAccount(QStringLiteral("guard"), 1, QStringLiteral("guard-pw"));
        KvUserPwdTable answers;
        // The answers are stored as hashes under the question numbers 2 and 9, not under their
        // positions 0 and 1. Their order counts, since the first answer field belongs to question
        // 2.
        answers.setSecurityAnswer({{2, KvAccountSecret::hash(QStringLiteral("Rex"))},
                                   {9, KvAccountSecret::hash(QStringLiteral("Blue7"))}});
        make();
    }
    void TearDown() override
    {
        // The page goes before the base class is torn down. The dialog runner is cleared too,
        // because the one set by the login page test refers to local variables that are gone by
        // now.
        page.reset();
        kvwidgets::setDialogRunner(nullptr);
        AccountTest::TearDown();
    }
    void make()
    {
        page = std::make_unique<Widget_ResetPwd>();
        // Each page gets its own spy, so after make() the count starts at 0 again.
        done = std::make_unique<QSignalSpy>(page.get(), &Widget_DialogBase::doneRequest);
    }
    // Clicks through the real button, which works without the page being shown. The outcome is not
    // returned: read currentPage(), or tip(0) after a refusal.
    void answers(const QString &a1, const QString &a2)
    {
        page->answer(0)->setText(a1);
        page->answer(1)->setText(a2);
        page->nextButton()->click();
    }
    // Needs page two to be open, so answers() with the right words comes first. A refusal shows in
    // tip(1), an acceptance in the spy.
    void passwords(const QString &p, const QString &c)
    {
        page->passwordField()->setText(p);
        page->confirmField()->setText(c);
        page->finishButton()->click();
    }
    // Tries a real login as the administrator, so it tells what is stored and not what the page
    // shows. A null user means the password was refused; otherwise the pointer frees the user.
    static bool opens(const QString &password)
    {
        std::unique_ptr<KvUser> u(KvUser::login(QStringLiteral("admin"), password, false, false));
        return bool(u);
    }
    // The page is shown at its minimum size, where a crowded layout shows first. Events are
    // processed before the grab so that layout and painting are up to date.
    void save(const char *name)
    {
        page->resize(page->minimumSize());
        page->show();
        QCoreApplication::processEvents();
        page->grab().save(kvtest::pictureDir() + QStringLiteral("/%1.png").arg(QLatin1String(name)));
        page->hide();
    }

    std::unique_ptr<Widget_ResetPwd> page;
    std::unique_ptr<QSignalSpy> done;
};

// One wrong pair of answers, in the order of the fields. The name becomes the end of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct AnswerCase {
    const char *name;
    QString a1;
    QString a2;
};

class ResetAnswers : public Reset, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ResetAnswers, are_refused_and_the_right_ones_still_open_page_two)
{
    const AnswerCase &c = GetParam();
    answers(c.a1, c.a2);
    EXPECT_EQ(page->currentPage(), 0);
    EXPECT_EQ(page->tip(0)->text(), LoadStringFromID(877));
    // The same page is used again, so a refusal must neither lock it nor spoil the next try.
    answers(QStringLiteral("Rex"), QStringLiteral("Blue7"));
    EXPECT_EQ(page->currentPage(), 1);
}

// The cases cover a difference in case alone, two right words under the wrong questions, and one
// empty field on either side. All of them get the same message as any wrong answer.
INSTANTIATE_TEST_SUITE_P(Cases, ResetAnswers,
                         ::testing::Values(AnswerCase{"other_case", "rex", "Blue7"},
                                           AnswerCase{"swapped", "Blue7", "Rex"},
                                           AnswerCase{"first_empty", "", "Blue7"},
                                           AnswerCase{"second_empty", "Rex", ""}),
                         [](const ::testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

TEST_F(Reset, shows_the_stored_questions_and_sets_a_new_password_by_the_rules)
{
    // The question's text number is 867 plus the stored question number: 867 + 2 = 869 and 867 + 9
    // = 876.
    EXPECT_EQ(page->questionField(0)->text(), LoadStringFromID(867 + 2));
    EXPECT_EQ(page->questionField(1)->text(), LoadStringFromID(867 + 9));
    save("admin_reset_answers");
    answers(QStringLiteral("Rex"), QStringLiteral("Blue7"));
    ASSERT_EQ(page->currentPage(), 1);
    // Seven characters and a different confirmation break two rules at once, so the message shows
    // which is checked first.
    passwords(QStringLiteral("Seven77"), QStringLiteral("other"));
    EXPECT_EQ(page->tip(1)->text(), LoadStringFromID(1212)) << "length before the confirmation";
    // Exactly eight characters pass the length rule, which leaves the last differing character as
    // the reason.
    passwords(QStringLiteral("Eight888"), QStringLiteral("Eight889"));
    EXPECT_EQ(page->tip(1)->text(), LoadStringFromID(852));
    passwords(kOldPassword, kOldPassword);
    EXPECT_EQ(page->tip(1)->text(), LoadStringFromID(2773));
    save("admin_reset_password");
    EXPECT_EQ(done->count(), 0);
    EXPECT_TRUE(opens(kOldPassword)) << "nothing written before the finish";

    // Over 32 bytes in UTF-8 is refused, also when fewer characters.
    const QString tooLong = QString(33, QLatin1Char('N'));
    // 33 one-byte letters are one byte over the limit. Both fields agree, so the confirmation
    // cannot be the reason.
    passwords(tooLong, tooLong);
    EXPECT_EQ(page->tip(1)->text(), LoadStringFromID(4014));
    const QString wide = QString(17, QChar(0x00e9));
    passwords(wide, wide);
    EXPECT_EQ(page->tip(1)->text(), LoadStringFromID(4014)) << "17 characters, 34 bytes";
    EXPECT_EQ(done->count(), 0);
    EXPECT_TRUE(opens(kOldPassword));

    // 32 one-byte letters are exactly the limit. That the first 31 do not open the account below
    // shows that the last character counts as well.
    const QString fresh = QString(32, QLatin1Char('N'));
    passwords(fresh, fresh);
    ASSERT_EQ(done->count(), 1);
    EXPECT_EQ(done->at(0).at(0).value<ResultType>(), ResultAccepted);
    EXPECT_TRUE(opens(fresh));
    EXPECT_FALSE(opens(kOldPassword));
    EXPECT_FALSE(opens(fresh.left(31)));

    // The answers stay: a second reset accepts them.
    make();
    answers(QStringLiteral("Rex"), QStringLiteral("Blue7"));
    EXPECT_EQ(page->currentPage(), 1);
}

// A valid new password of which no stored form can be made (the derivation
// gives nothing) is not taken: the page says it was not stored, the old
// password still opens, and the same finish takes it once the derivation
// works again.
TEST_F(Reset, a_password_that_cannot_be_hashed_is_told_and_the_old_one_kept)
{
    // Puts the normal runner back even when an ASSERT leaves the test early. The runner is shared
    // by the whole program, so later tests would otherwise be unable to make a hash.
    struct RunnerReset {
        ~RunnerReset() { KvAccountSecret::setRunner(nullptr); }
    } reset;
    answers(QStringLiteral("Rex"), QStringLiteral("Blue7"));
    ASSERT_EQ(page->currentPage(), 1);
    // This runner is handed the derivation and never calls it, so no hash comes out.
    KvAccountSecret::setRunner([](const std::function<void()> &) {});
    passwords(QStringLiteral("Eight888"), QStringLiteral("Eight888"));
    EXPECT_EQ(page->tip(1)->text(), LoadStringFromID(4375));
    EXPECT_EQ(done->count(), 0);
    // Restored before opens(), so that the login check runs with a working derivation.
    KvAccountSecret::setRunner(nullptr);
    EXPECT_TRUE(opens(kOldPassword));
    passwords(QStringLiteral("Eight888"), QStringLiteral("Eight888"));
    ASSERT_EQ(done->count(), 1);
    EXPECT_TRUE(opens(QStringLiteral("Eight888")));
}

// A stand-in meter: it shows the text it was last given.
QWidget *fakeMeter(QLineEdit *field, QWidget *parent)
{
    auto *meter = new QLabel(parent);
    meter->setObjectName(QStringLiteral("fakeMeter"));
    // The label follows whichever field the page hands to the maker, which lets the test tell the
    // two password fields apart.
    QObject::connect(field, &QLineEdit::textChanged, meter, &QLabel::setText);
    return meter;
}

TEST_F(Reset, the_new_password_has_its_meter_eye_actions_and_both_pages_their_info_icon)
{
    // The theme's pictures must be loaded before the page is built, or its information icons could
    // come out empty.
    kvInitThemeResources();
    // The maker is shared too, so it is set just for the building of this page. The meter already
    // made keeps working after the maker is removed.
    kvaccountforms::setStrengthMeterMaker(&fakeMeter);
    make();
    kvaccountforms::setStrengthMeterMaker(nullptr);
    auto *meter = qobject_cast<QLabel *>(page->strengthMeter());
    ASSERT_NE(meter, nullptr);
    page->passwordField()->setText(QStringLiteral("Eight888"));
    EXPECT_EQ(meter->text(), QStringLiteral("Eight888")) << "the meter follows the new-password field";
    page->confirmField()->setText(QStringLiteral("Eight8"));
    EXPECT_EQ(meter->text(), QStringLiteral("Eight888")) << "not the confirmation";
    for (QLineEdit *field : {page->passwordField(), page->confirmField()}) {
        auto *edit = qobject_cast<kvLineEdit *>(field);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        // An action's visibility is its own property, so this holds although the page has not been
        // shown.
        EXPECT_TRUE(edit->eyeAction()->isVisible());
        EXPECT_EQ(edit->size(), QSize(272, 38));
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(page->answer(i)->size(), QSize(350, 38));
        EXPECT_EQ(page->questionField(i)->size(), QSize(420, 38));
        EXPECT_FALSE(page->questionField(i)->isEnabled());
    }
    const QList<QLabel *> icons = page->findChildren<QLabel *>(QStringLiteral("infoIcon"));
    ASSERT_EQ(icons.size(), 2);
    for (QLabel *icon : icons)
        EXPECT_FALSE(icon->pixmap() == nullptr || icon->pixmap()->isNull()) << "the theme's information icon";
    EXPECT_GE(page->minimumHeight(), 450);
    EXPECT_GE(page->cancelButton()->minimumWidth(), 100);
    EXPECT_GE(page->finishButton()->minimumWidth(), 100);
    answers(QStringLiteral("Rex"), QStringLiteral("Blue7"));
    save("admin_reset_password_meter");
}

TEST_F(Reset, the_normal_edition_keeps_blanks_out_of_the_new_password)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    for (const bool normal : {true, false}) {
        SCOPED_TRACE(normal);
        // The edition is set only while the page is built and put back before typing, so the page
        // must settle its blank rule at construction. Typing "Ab c" then gives "Abc" in the normal
        // edition.
        settings->isNormal = normal;
        make();
        settings->isNormal = false;
        for (QLineEdit *field : {page->passwordField(), page->confirmField()}) {
            field->clear();
            QTest::keyClicks(field, QStringLiteral("Ab c"));
            EXPECT_EQ(field->text(), normal ? QStringLiteral("Abc") : QStringLiteral("Ab c"));
        }
    }
}

TEST_F(Reset, cancel_leaves_the_password)
{
    answers(QStringLiteral("Rex"), QStringLiteral("Blue7"));
    page->passwordField()->setText(QStringLiteral("Another-1"));
    page->cancelButton()->click();
    ASSERT_EQ(done->count(), 1);
    EXPECT_EQ(done->at(0).at(0).value<ResultType>(), ResultCancelled);
    EXPECT_TRUE(opens(kOldPassword));
}

TEST_F(Reset, the_login_page_offers_it_for_the_administrator_only)
{
    installSeams();
    {
        // Declared before the login page, which is given a pointer to it, so that it is destroyed
        // after that page.
        kvAccountTableModel accounts;
        accounts.InitData();
        Widget_UserLogin login(nullptr, false);
        login.setAccountLogin(&accounts);
        int asked = 0;
        // Takes the place of showing the dialog: it does what a user would and returns the result
        // the login page is to see. Any other dialog is answered as cancelled and not counted.
        kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
            auto *reset = qobject_cast<Widget_ResetPwd *>(dialog->contentWidget());
            if (!reset)
                return int(ResultCancelled);
            ++asked;
            reset->answer(0)->setText(QStringLiteral("Rex"));
            reset->answer(1)->setText(QStringLiteral("Blue7"));
            reset->nextButton()->click();
            reset->passwordField()->setText(QStringLiteral("Brand-new-1"));
            reset->confirmField()->setText(QStringLiteral("Brand-new-1"));
            int result = int(ResultCancelled);
            // The click runs the slot before it returns, so result is set by then. If the page
            // refused the password, no signal would come and the result would stay cancelled. The
            // connection is cut because it refers to a local variable.
            const QMetaObject::Connection answered = QObject::connect(
                reset, &Widget_DialogBase::doneRequest, [&](ResultType r, QObject *) { result = int(r); });
            reset->finishButton()->click();
            QObject::disconnect(answered);
            return result;
        });
        login.userList()->setEditText(QString());
        // Qt sends textEdited for typing and not for text set by code, so the test emits it with
        // the name as its argument.
        emit login.userList()->lineEdit()->textEdited(QStringLiteral("guard"));
        emit login.forgotLink()->linkActivated(QStringLiteral("reset"));
        EXPECT_EQ(login.tipLabel()->text(), LoadStringFromID(892));
        emit login.userList()->lineEdit()->textEdited(QStringLiteral("nobody"));
        emit login.forgotLink()->linkActivated(QStringLiteral("reset"));
        EXPECT_EQ(login.tipLabel()->text(), LoadStringFromID(891));
        // An existing account of another type and an unknown name get different messages, and
        // neither opens the reset.
        EXPECT_EQ(asked, 0);
        emit login.userList()->lineEdit()->textEdited(QStringLiteral("admin"));
        emit login.forgotLink()->linkActivated(QStringLiteral("reset"));
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(opens(QStringLiteral("Brand-new-1")));
    }
}

} // namespace
