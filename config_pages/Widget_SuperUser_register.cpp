#include "Widget_SuperUser_register.h"

#include "CXmlLanguage.h"
#include "KvAccountForms.h"
#include "KvAccountSecret.h"
#include "KvAppSettings.h"
#include "KvUserPwdTable.h"
#include "Model_MsgHelper.h"
#include "Widget_Register_Wizard.h"

#include "KvXPComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int kWizardPasswordText = 174;
constexpr int kConfirmText = 837;
constexpr int kMismatchText = 852;
constexpr int kTooLongText = 4014;
constexpr int kNextText = 860;
constexpr int kFinishText = 861;
constexpr int kQuestionText = 863;
constexpr int kAnswerText = 864;
constexpr int kSetPasswordText = 878;
constexpr int kLoginAfterText = 879;
constexpr int kSetQuestionsText = 880;
constexpr int kAnswersNeededText = 881;
constexpr int kTooShortText = 1212;
constexpr int kFirstAnswerText = 1691;
constexpr int kAnswersNotStoredText = 3730;
constexpr int kAnswersNotHashedText = 4422;
constexpr int kWizardMessageMs = 3000;
constexpr int kStrengthText = 866;
constexpr int kTolvaHintText = 2613;
constexpr int kWizardMinWidth = 640;
constexpr int kWizardMinHeight = 520;
constexpr int kTolvaMaxHeight = 530;
constexpr int kIndicatorHeight = 100;
constexpr int kPage1RowSpacing = 32;
constexpr int kPage2RowSpacing = 20;
constexpr int kWizardFieldWidth = 272;
constexpr int kAnswerWidth = 350;
constexpr int kListWidth = 450;
constexpr int kLabelColumn = 138;
constexpr int kButtonMinWidth = 96;
constexpr int kButtonMinHeight = 24;

QComboBox *questions(int first, QWidget *parent)
{
    auto *list = new KvXPComboBox(parent);
    list->setFixedSize(kListWidth, kvaccountforms::kFieldHeight);
    for (int id = first; id < first + Widget_SuperUser_register::kQuestionsPerList; ++id)
        list->addItem(kvaccountforms::questionText(id), id);
    list->setCurrentIndex(0);
    return list;
}

bool tolvaEdition()
{
    const KvAppSettings *s = KvAppSettings::instance();
    return s && s->isTolva;
}

Widget_Register_Wizard *indicator(int step, QWidget *parent)
{
    auto *w = new Widget_Register_Wizard(parent);
    w->setMinimumSize(kWizardMinWidth, kIndicatorHeight);
    w->setStep(step);
    return w;
}

} // namespace

void Widget_SuperUser_register::setStrengthMeterMaker(StrengthMeterMaker maker)
{
    kvaccountforms::setStrengthMeterMaker(std::move(maker));
}

Widget_SuperUser_register::Widget_SuperUser_register(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    setMinimumSize(kWizardMinWidth, kWizardMinHeight);
    const bool tolva = tolvaEdition();
    if (tolva)
        setMaximumHeight(kTolvaMaxHeight);
    auto *outer = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    auto *page1 = new QWidget(m_pages);
    auto *v1 = new QVBoxLayout(page1);
    m_step1 = indicator(0, page1);
    v1->addWidget(m_step1);
    v1->addLayout(kvaccountforms::infoRow(kSetPasswordText, page1));
    auto *grid1 = new QGridLayout;
    grid1->setVerticalSpacing(kPage1RowSpacing);
    grid1->setColumnMinimumWidth(0, kLabelColumn);
    grid1->setColumnStretch(2, 1);
    m_pEdtPwd = kvaccountforms::passwordField(kWizardFieldWidth, page1);
    m_pEdtPwdConfirm = kvaccountforms::passwordField(kWizardFieldWidth, page1);
    grid1->addWidget(new QLabel(LoadStringFromID(kWizardPasswordText), page1), 0, 0);
    grid1->addWidget(m_pEdtPwd, 0, 1);
    m_hint = new QLabel(LoadStringFromID(kTolvaHintText), page1);
    m_hint->setWordWrap(true);
    m_hint->setVisible(tolva);
    grid1->addWidget(m_hint, 1, 1);
    m_meter = kvaccountforms::strengthMeter(m_pEdtPwd, page1);
    if (m_meter) {
        grid1->addWidget(new QLabel(LoadStringFromID(kStrengthText), page1), 2, 0);
        grid1->addWidget(m_meter, 2, 1);
    }
    grid1->addWidget(new QLabel(LoadStringFromID(kConfirmText), page1), 3, 0);
    grid1->addWidget(m_pEdtPwdConfirm, 3, 1);
    m_login = new QCheckBox(LoadStringFromID(kLoginAfterText), page1);
    grid1->addWidget(m_login, 4, 1);
    v1->addLayout(grid1);
    m_tip1 = kvaccountforms::redTip(page1);
    v1->addWidget(m_tip1);
    v1->addStretch();
    m_next = kvaccountforms::button(kNextText, page1);
    v1->addWidget(m_next, 0, Qt::AlignRight);
    m_pages->addWidget(page1);

    auto *page2 = new QWidget(m_pages);
    auto *v2 = new QVBoxLayout(page2);
    m_step2 = indicator(1, page2);
    v2->addWidget(m_step2);
    v2->addLayout(kvaccountforms::infoRow(kSetQuestionsText, page2));
    auto *grid2 = new QGridLayout;
    grid2->setVerticalSpacing(kPage2RowSpacing);
    grid2->setColumnMinimumWidth(0, kLabelColumn);
    grid2->setColumnStretch(2, 1);
    m_pComQ1 = questions(0, page2);
    m_pComQ2 = questions(kQuestionsPerList, page2);
    m_answer1 = kvaccountforms::answerField(kAnswerWidth, page2);
    m_answer2 = kvaccountforms::answerField(kAnswerWidth, page2);
    grid2->addWidget(new QLabel(LoadStringFromID(kQuestionText) + QStringLiteral(" 1"), page2), 0, 0);
    grid2->addWidget(m_pComQ1, 0, 1);
    grid2->addWidget(new QLabel(LoadStringFromID(kAnswerText), page2), 1, 0);
    grid2->addWidget(m_answer1, 1, 1);
    grid2->addWidget(new QLabel(LoadStringFromID(kQuestionText) + QStringLiteral(" 2"), page2), 2, 0);
    grid2->addWidget(m_pComQ2, 2, 1);
    grid2->addWidget(new QLabel(LoadStringFromID(kAnswerText), page2), 3, 0);
    grid2->addWidget(m_answer2, 3, 1);
    v2->addLayout(grid2);
    m_tip2 = kvaccountforms::redTip(page2);
    v2->addWidget(m_tip2);
    v2->addStretch();
    m_finish = kvaccountforms::button(kFinishText, page2);
    v2->addWidget(m_finish, 0, Qt::AlignRight);
    m_pages->addWidget(page2);

    if (tolva)
        for (QComboBox *list : {m_pComQ1, m_pComQ2})
            if (list->lineEdit())
                list->lineEdit()->installEventFilter(this);
    for (QPushButton *b : {m_next, m_finish})
        b->setMinimumSize(kButtonMinWidth, kButtonMinHeight);
    setTabOrder(m_pEdtPwd, m_pEdtPwdConfirm);
    setTabOrder(m_pEdtPwdConfirm, m_login);
    setTabOrder(m_login, m_next);
    setTabOrder(m_next, m_pComQ1);
    setTabOrder(m_pComQ1, m_answer1);
    setTabOrder(m_answer1, m_pComQ2);
    setTabOrder(m_pComQ2, m_answer2);
    setTabOrder(m_answer2, m_finish);
    connect(m_next, &QPushButton::clicked, this, &Widget_SuperUser_register::onNext);
    connect(m_finish, &QPushButton::clicked, this, &Widget_SuperUser_register::onFinish);
}

bool Widget_SuperUser_register::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        for (QComboBox *list : {m_pComQ1, m_pComQ2})
            if (list->lineEdit() == watched)
                list->showPopup();
    return Widget_DialogBase::eventFilter(watched, event);
}

bool Widget_SuperUser_register::loginRequested() const { return m_login->isChecked(); }
int Widget_SuperUser_register::currentPage() const { return m_pages->currentIndex(); }

void Widget_SuperUser_register::onNext()
{
    const QString typed = m_pEdtPwd->text();
    if (typed.size() < kvaccountforms::kMinPasswordChars) {
        Msg()->setMsg(LoadStringFromID(kTooShortText), kWizardMessageMs);
        return;
    }
    if (m_pEdtPwdConfirm->text() != typed) {
        m_tip1->setText(LoadStringFromID(kMismatchText));
        return;
    }
    if (kvaccountforms::tooLong(typed)) {
        m_tip1->setText(LoadStringFromID(kTooLongText));
        return;
    }
    m_password = typed;
    m_tip1->clear();
    m_pages->setCurrentIndex(1);
}

void Widget_SuperUser_register::onFinish()
{
    const QString a1 = m_answer1->text();
    const QString a2 = m_answer2->text();
    if (a1.isEmpty()) {
        Msg()->setMsg(LoadStringFromID(kFirstAnswerText), kWizardMessageMs);
        return;
    }
    // No super user exists while the wizard runs: earlier answers belong to
    // nobody and go before the new ones are checked.
    KvUserPwdTable table;
    table.clearData();
    if (a2.isEmpty()) {
        m_tip2->setText(LoadStringFromID(kAnswersNeededText));
        return;
    }
    // The fields take no more than the stored block holds; an answer set
    // longer by other means is told as too long, not as missing.
    if (kvaccountforms::tooLong(a1) || kvaccountforms::tooLong(a2)) {
        m_tip2->setText(LoadStringFromID(kvaccountforms::kAnswerBytesText).arg(kvaccountforms::kMaxSecretBytes));
        return;
    }
    const QString e1 = KvAccountSecret::hash(a1);
    const QString e2 = KvAccountSecret::hash(a2);
    // Two answers given of which no stored form could be made: they are not
    // missing, they were not stored.
    if (e1.isEmpty() || e2.isEmpty()) {
        m_tip2->setText(LoadStringFromID(kAnswersNotHashedText));
        return;
    }
    // The wizard ends only once the answers are on disk: without them the
    // password could never be reset.
    if (!table.setSecurityAnswer({{m_pComQ1->currentData().toInt(), e1}, {m_pComQ2->currentData().toInt(), e2}})) {
        Msg()->setMsg(LoadStringFromID(kAnswersNotStoredText), kWizardMessageMs);
        return;
    }
    emit doneRequest(ResultAccepted, nullptr);
}
