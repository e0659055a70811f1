#include "Widget_ResetPwd.h"

#include "CXmlLanguage.h"
#include "KvAccountForms.h"
#include "KvAccountSecret.h"
#include "KvAppSettings.h"
#include "KvUser.h"
#include "kvLineEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr int kResetCancelText = 28;
constexpr int kResetPasswordText = 174;
constexpr int kResetConfirmText = 837;
constexpr int kResetMismatchText = 852;
constexpr int kResetNextText = 860;
constexpr int kResetFinishText = 861;
constexpr int kAnswerQuestionsText = 862;
constexpr int kResetQuestionText = 863;
constexpr int kResetAnswerText = 864;
constexpr int kNewPasswordInfoText = 865;
constexpr int kWrongAnswersText = 877;
constexpr int kResetTooShortText = 1212;
constexpr int kUnchangedText = 2773;
constexpr int kResetTooLongText = 4014;
constexpr int kResetNotStoredText = 4375;
constexpr int kResetMinWidth = 640;
constexpr int kResetMinHeight = 450;
constexpr int kResetAnswersSpacing = 20;
constexpr int kResetPasswordSpacing = 16;
constexpr int kResetButtonMinWidth = 100;
constexpr int kResetButtonMinHeight = 24;
constexpr int kResetStrengthText = 866;
// The NORMAL edition keeps white space out of passwords.
const char kNoBlanksPattern[] = "^[^\\s]*$";
constexpr int kQuestionWidth = 420;
constexpr int kResetAnswerWidth = 350;
constexpr int kResetFieldWidth = 272;

bool matches(const QString &typed, const QList<SecurityAnswer> &answers, int i)
{
    return i < answers.size()
           && KvAccountSecret::verify(typed, answers[i].Answer) != KvAccountSecret::Verdict::Refused;
}
} // namespace

Widget_ResetPwd::Widget_ResetPwd(QWidget *parent) : Widget_DialogBase(parent)
{
    KvUserPwdTable table;
    m_answers = table.getSecurityAnswer();
    setMinimumSize(kResetMinWidth, kResetMinHeight);
    auto *outer = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    auto *page1 = new QWidget(m_pages);
    auto *v1 = new QVBoxLayout(page1);
    v1->addLayout(kvaccountforms::infoRow(kAnswerQuestionsText, page1));
    auto *grid1 = new QGridLayout;
    grid1->setVerticalSpacing(kResetAnswersSpacing);
    grid1->setColumnStretch(2, 1);
    m_question1 = new kvLineEdit(page1);
    m_question2 = new kvLineEdit(page1);
    m_question1->setText(kvaccountforms::questionText(m_answers.value(0, SecurityAnswer{-1, {}}).QuestionID));
    m_question2->setText(kvaccountforms::questionText(m_answers.value(1, SecurityAnswer{-1, {}}).QuestionID));
    m_answer1 = kvaccountforms::answerField(kResetAnswerWidth, page1);
    m_answer2 = kvaccountforms::answerField(kResetAnswerWidth, page1);
    for (QLineEdit *q : {m_question1, m_question2}) {
        q->setEnabled(false);
        q->setFixedSize(kQuestionWidth, kvaccountforms::kFieldHeight);
    }
    grid1->addWidget(new QLabel(LoadStringFromID(kResetQuestionText) + QStringLiteral(" 1"), page1), 0, 0);
    grid1->addWidget(m_question1, 0, 1);
    grid1->addWidget(new QLabel(LoadStringFromID(kResetAnswerText), page1), 1, 0);
    grid1->addWidget(m_answer1, 1, 1);
    grid1->addWidget(new QLabel(LoadStringFromID(kResetQuestionText) + QStringLiteral(" 2"), page1), 2, 0);
    grid1->addWidget(m_question2, 2, 1);
    grid1->addWidget(new QLabel(LoadStringFromID(kResetAnswerText), page1), 3, 0);
    grid1->addWidget(m_answer2, 3, 1);
    v1->addLayout(grid1);
    m_tip1 = kvaccountforms::redTip(page1);
    v1->addWidget(m_tip1);
    v1->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = kvaccountforms::button(kResetCancelText, page1);
    m_next = kvaccountforms::button(kResetNextText, page1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_next);
    v1->addLayout(buttons);
    m_pages->addWidget(page1);

    auto *page2 = new QWidget(m_pages);
    auto *v2 = new QVBoxLayout(page2);
    v2->addLayout(kvaccountforms::infoRow(kNewPasswordInfoText, page2));
    auto *grid2 = new QGridLayout;
    grid2->setVerticalSpacing(kResetPasswordSpacing);
    grid2->setColumnStretch(2, 1);
    m_pwd = kvaccountforms::passwordField(kResetFieldWidth, page2);
    m_confirm = kvaccountforms::passwordField(kResetFieldWidth, page2);
    const KvAppSettings *settings = KvAppSettings::instance();
    if (settings && settings->isNormal)
        for (QLineEdit *f : {m_pwd, m_confirm})
            if (auto *edit = qobject_cast<kvLineEdit *>(f))
                edit->setLimitFormet(QLatin1String(kNoBlanksPattern));
    grid2->addWidget(new QLabel(LoadStringFromID(kResetPasswordText), page2), 0, 0);
    grid2->addWidget(m_pwd, 0, 1);
    m_meter = kvaccountforms::strengthMeter(m_pwd, page2);
    if (m_meter) {
        grid2->addWidget(new QLabel(LoadStringFromID(kResetStrengthText), page2), 1, 0);
        grid2->addWidget(m_meter, 1, 1);
    }
    grid2->addWidget(new QLabel(LoadStringFromID(kResetConfirmText), page2), 2, 0);
    grid2->addWidget(m_confirm, 2, 1);
    v2->addLayout(grid2);
    m_tip2 = kvaccountforms::redTip(page2);
    v2->addWidget(m_tip2);
    v2->addStretch();
    m_finish = kvaccountforms::button(kResetFinishText, page2);
    v2->addWidget(m_finish, 0, Qt::AlignRight);
    m_pages->addWidget(page2);

    for (QPushButton *b : {m_cancel, m_next, m_finish})
        b->setMinimumSize(kResetButtonMinWidth, kResetButtonMinHeight);
    connect(m_next, &QPushButton::clicked, this, &Widget_ResetPwd::onNext);
    connect(m_finish, &QPushButton::clicked, this, &Widget_ResetPwd::onFinish);
    connect(m_cancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
}

int Widget_ResetPwd::currentPage() const { return m_pages->currentIndex(); }

void Widget_ResetPwd::onNext()
{
    // Each answer against its own question's; an empty answer matches nothing.
    if (!matches(m_answer1->text(), m_answers, 0) || !matches(m_answer2->text(), m_answers, 1)) {
        m_tip1->setText(LoadStringFromID(kWrongAnswersText));
        return;
    }
    m_tip1->clear();
    m_pages->setCurrentIndex(1);
}

void Widget_ResetPwd::onFinish()
{
    const QString typed = m_pwd->text();
    if (typed.size() < kvaccountforms::kMinPasswordChars) {
        m_tip2->setText(LoadStringFromID(kResetTooShortText));
        return;
    }
    if (kvaccountforms::tooLong(typed)) {
        m_tip2->setText(LoadStringFromID(kResetTooLongText));
        return;
    }
    if (m_confirm->text() != typed) {
        m_tip2->setText(LoadStringFromID(kResetMismatchText));
        return;
    }
    KvUserTable table;
    std::unique_ptr<KvUser> admin(table.getSuperUser());
    const QString current = m_current.isEmpty() && admin ? admin->Password : m_current;
    if (KvAccountSecret::verify(typed, current) != KvAccountSecret::Verdict::Refused) {
        m_tip2->setText(LoadStringFromID(kUnchangedText));
        return;
    }
    if (!admin)
        return;
    const QString stored = KvAccountSecret::hash(typed);
    // A valid password of which no stored form could be made: the page says
    // so and keeps the old password.
    if (stored.isEmpty()) {
        m_tip2->setText(LoadStringFromID(kResetNotStoredText));
        return;
    }
    admin->setPassword(stored, typed.size());
    table.modifyUser(*admin);
    emit doneRequest(ResultAccepted, nullptr);
}
