/*
 * Builds the panel on which the operator sets the password of an export, and hands the choices to
 * whoever runs the dialog around it. The panel closes nothing itself: OK and Cancel emit
 * doneRequest with a result code, and the caller then reads the database bits and the password
 * through the getters. The password is limited in two places, digits and greatest length while
 * typing, least length when OK is pressed. A caller should therefore use the password only after
 * an accepted result.
 */
#include "Widget_config_database.h"

#include "CXmlLanguage.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "kvLineEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace {

constexpr int kMinWidth = 400;
constexpr int kLineMinHeight = 30;
constexpr int kOptionsButtonMinWidth = 80;
constexpr int kOptionsButtonMinHeight = 30;
constexpr int kOptionsMessageMs = 3000;
constexpr int kTextBasic = 2882;
constexpr int kTextAlarm = 2883;
constexpr int kTextLocal = 2884;
constexpr int kTextPassword = 174;
constexpr int kTextPasswordRule = 2716;
constexpr int kTextOK = 715;
constexpr int kTextCancel = 28;

} // namespace

Widget_config_database::Widget_config_database(QWidget *parent) : Widget_DialogBase(parent)
{
    // Init creates the buttons, so it has to run before the connections; the other way round they
    // would be made on null pointers.
    Init();
    connect(m_pBtnOK, &QPushButton::clicked, this, &Widget_config_database::onOKClicked);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &Widget_config_database::onCancelClicked);
}

void Widget_config_database::Init()
{
    setObjectName(QStringLiteral("Widget_config_database"));
    setMinimumWidth(kMinWidth);
    auto *layout = new QVBoxLayout(this);

    auto *boxes = new QHBoxLayout;
    m_pChkBasic = new QCheckBox(LoadStringFromID(kTextBasic), this);
    m_pChkAlarm = new QCheckBox(LoadStringFromID(kTextAlarm), this);
    m_pChkLocal = new QCheckBox(LoadStringFromID(kTextLocal), this);
    for (QCheckBox *b : {m_pChkBasic, m_pChkAlarm, m_pChkLocal}) {
        // Checked and hidden, the boxes are out of the operator's reach, so getDatabaseType yields
        // 1 | 2 | 4 = 7 unless code changes one of them.
        b->setChecked(true);
        b->setVisible(false);
        boxes->addWidget(b);
    }
    m_pChkBasic->setEnabled(false);
    layout->addLayout(boxes);

    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(new QLabel(LoadStringFromID(kTextPassword), this));
    m_pLinePassword = new kvLineEdit(this);
    m_pLinePassword->setMinimumHeight(kLineMinHeight);
    m_pLinePassword->setEchoMode(QLineEdit::Password);
    // The validator matches the whole text, so letters and signs cannot be typed. It cannot
    // enforce the least length, since a number being typed has to pass through shorter states;
    // onOKClicked does that.
    m_pLinePassword->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[0-9]+$")), m_pLinePassword));
    m_pLinePassword->SetLength(kPasswordMaxLength);
    m_pLinePassword->m_bLengthLimit = true;
    m_pLinePassword->setMaxLength(kPasswordMaxLength);
    m_pLinePassword->setPlaceholderText(LoadStringFromID(kTextPasswordRule));
    // The line edit creates this action and owns it; m_eye only points to it, for the later change
    // of icon.
    m_eye = m_pLinePassword->addAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("login/Invisible"))),
                                       QLineEdit::TrailingPosition);
    connect(m_eye, &QAction::triggered, this, &Widget_config_database::ShowpassWord);
    passwordRow->addWidget(m_pLinePassword, 1);
    layout->addLayout(passwordRow);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_pBtnOK = new QPushButton(LoadStringFromID(kTextOK), this);
    m_pBtnCancel = new QPushButton(LoadStringFromID(kTextCancel), this);
    for (QPushButton *b : {m_pBtnOK, m_pBtnCancel}) {
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setMinimumSize(kOptionsButtonMinWidth, kOptionsButtonMinHeight);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
}

int Widget_config_database::getDatabaseType() const
{
    // Each checked box adds its own bit, so the sum tells the choice exactly: basic and local
    // alone give 1 | 4 = 5.
    return (m_pChkBasic->isChecked() ? kBasicBit : 0) | (m_pChkAlarm->isChecked() ? kAlarmBit : 0)
        | (m_pChkLocal->isChecked() ? kLocalBit : 0);
}

QString Widget_config_database::getDatabasePass() const { return m_pLinePassword->text(); }

void Widget_config_database::onOKClicked()
{
    // Four digits are refused and five pass; an empty field has size 0 and is refused too. The
    // panel stays open, as no doneRequest is sent, and the rule is shown again.
    if (m_pLinePassword->text().size() < kPasswordMinLength) {
        Msg()->setMsg(LoadStringFromID(kTextPasswordRule), false, 0, false, kOptionsMessageMs, true);
        return;
    }
    emit doneRequest(ResultAccepted, nullptr);
}

void Widget_config_database::onCancelClicked() { emit doneRequest(ResultCancelled, nullptr); }

void Widget_config_database::ShowpassWord()
{
    // The state is read before it is flipped, so hidden means "was hidden": both the echo mode and
    // the icon below are set to the opposite state and stay in step.
    const bool hidden = m_pLinePassword->echoMode() == QLineEdit::Password;
    m_pLinePassword->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    m_eye->setIcon(QIcon(ResFun::GetPngResUrlByName(hidden ? QStringLiteral("login/Visible")
                                                           : QStringLiteral("login/Invisible"))));
}
