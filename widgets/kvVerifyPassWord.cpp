/*
 * Builds a one-line password form and judges its text when OK or Enter is pressed. onOKClicked
 * runs its checks in a fixed order, reports the first one that fails and leaves the form open;
 * when they pass it stores the text and emits doneRequest. setPassword and setLimitInputNum decide
 * which checks apply, so they belong before the user's first OK. The eye action switches echo mode
 * and icon together.
 */
#include "kvVerifyPassWord.h"

#include "CXmlLanguage.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "kvLineEdit.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegExpValidator>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
constexpr int kFormWidth = 399;
constexpr int kFormHeight = 122;
constexpr int kMessageMs = 3000;
constexpr int kTextPassword = 1671;
constexpr int kTextOk = 715;
constexpr int kTextKeyRule = 2716;
constexpr int kTextWrongPassword = 853;

void failure(int text)
{
    // Without a message helper the failure stays silent, but the input is still refused because
    // the callers return here.
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(LoadStringFromID(text), false, 0, false, kMessageMs, true);
}
} // namespace

kvVerifyPassWord::kvVerifyPassWord(QWidget *parent, int kind) : Widget_DialogBase(parent), m_kind(kind)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("kvVerifyPassWord"));
    resize(kFormWidth, kFormHeight);
    setWindowTitle(tr("Form"));
    auto *grid = new QGridLayout(this);
    auto *rows = new QVBoxLayout;
    auto *first = new QHBoxLayout;
    m_pLabPassword = new QLabel(LoadStringFromID(kTextPassword), this);
    m_pLabPassword->setMinimumSize(176, 24);
    m_pLabPassword->setWordWrap(true); // long translations take two lines
    m_pLinePassword = new kvLineEdit(this);
    m_pLinePassword->setMinimumHeight(30);
    m_pLinePassword->setEchoMode(QLineEdit::Password);
    first->addWidget(m_pLabPassword);
    first->addWidget(m_pLinePassword);
    auto *second = new QHBoxLayout;
    second->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBtnOK = new QPushButton(LoadStringFromID(kTextOk), this);
    m_pBtnOK->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnOK->setMinimumSize(80, 30);
    second->addWidget(m_pBtnOK);
    rows->addLayout(first);
    rows->addLayout(second);
    grid->addLayout(rows, 0, 0);

    // The icon name starts as the "Invisible" one from the header and has to agree with the
    // Password echo mode set above; ShowpassWord changes both from then on.
    m_eye = m_pLinePassword->addAction(QIcon(ResFun::GetPngResUrlByName(m_eyeIcon, true, QStringLiteral("svg"))),
                                       QLineEdit::TrailingPosition);
    connect(m_eye, &QAction::triggered, this, &kvVerifyPassWord::ShowpassWord);
    connect(m_pBtnOK, &QPushButton::clicked, this, &kvVerifyPassWord::onOKClicked);
}

kvVerifyPassWord::~kvVerifyPassWord() = default;

// Since empty text is skipped, this can't clear an expected password that was set earlier.
void kvVerifyPassWord::setPassword(const QString &password)
{
    if (!password.isEmpty())
        m_password = password;
}

void kvVerifyPassWord::setLimitInputNum()
{
    m_limitKey = true;
    // The validator and the maximum length stop wrong characters and a ninth digit while typing.
    // The lower limit can't be enforced that way, as each key starts out short, so onOKClicked
    // checks it through m_limitKey.
    m_pLinePassword->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[0-9]+$")), m_pLinePassword));
    m_pLinePassword->SetLength(kKeyMaxLength);
    m_pLinePassword->setMaxLength(kKeyMaxLength);
    m_pLinePassword->setToolTip(LoadStringFromID(kTextKeyRule));
}

void kvVerifyPassWord::onOKClicked()
{
    const QString text = m_pLinePassword->text();
    if (text.isEmpty())
        return failure(kTextPassword);
    // Tested before the comparison, so a four-digit entry gets the key rule message even when an
    // expected password is set.
    if (m_limitKey && text.size() < kKeyMinLength)
        return failure(kTextKeyRule);
    if (!m_password.isEmpty() && text != m_password)
        return failure(kTextWrongPassword);
    // Text and flag are set before the signal so that its receivers can read both. In entry use
    // the typed text now becomes the expected password, and another OK on this object is compared
    // with it.
    m_password = text;
    m_bAccepted = true;
    emit doneRequest(ResultAccepted, nullptr);
}

void kvVerifyPassWord::ShowpassWord()
{
    // The icon names the state the field is in; other echo modes are left alone.
    const QLineEdit::EchoMode mode = m_pLinePassword->echoMode();
    if (mode != QLineEdit::Password && mode != QLineEdit::Normal)
        return;
    const bool show = mode == QLineEdit::Password;
    m_eyeIcon = show ? QStringLiteral("login/Visible") : QStringLiteral("login/Invisible");
    m_eye->setIcon(QIcon(ResFun::GetPngResUrlByName(m_eyeIcon, true, QStringLiteral("svg"))));
    m_pLinePassword->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
}

void kvVerifyPassWord::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        onOKClicked();
    // Ignored for every key, Enter included, so the parent widget receives it as well.
    event->ignore();
}
